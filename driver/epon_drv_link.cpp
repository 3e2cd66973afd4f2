// PON link monitoring: PON counters, transceiver optical data and identity, rogue-ONU detection
// and the `auto_measure` thread, and the port-list and VLAN-type synchronisation.
#include "driver/epon_drv_link.h"

#include "core/ponDaemon.h"
#include "driver/eponCmdId.h"
#include "driver/eponDrv.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/hwAdapter.h"
#include "pon/acl.h"
#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/frontend_turn.h"
#include "platform/lyr/lyr_sys.h"
#include "sdk/api/ess.h"
#include "sdk/api/sc_api.h"
#include "sdk/api/sc_fields.h"
#include "sdk/link/link.h"
#include "core/onuAlarm.h"

#include <math.h>
#include <pthread.h>
#include <string.h>

extern "C" {
// Polls and measures PON ports. Counter reads add the chip's figures to gOlc4Stats under a
// per-port mutex. Optical reads go through measure, which runs a measurement on the chip, and
// qel_epon_drv_ddm_convert, which scales the raw record. The auto_measure thread refreshes
// gSfpInfo and ddmInfo through the hardware adapter before its rogue pass, which reads ddmInfo to
// decide which ports to skip. The list synchronisation flushes a port's chip entries, adds them
// again from a configuration copy and records the new indexes in the database.
struct olc4_port_stats gOlc4Stats[EPON_PORT_NUM];
struct pon_sfp_info gSfpInfo[EPON_PORT_NUM];
struct pon_ddm_info ddmInfo[EPON_PORT_NUM];
}

namespace {

constexpr uint32_t kRogueAlarm = ONU_ALARM_ROGUE_ONU;
constexpr uint32_t kSfpPageLen = 255;
constexpr uint32_t kSfpI2cAddr = 0x50;
constexpr uint32_t kStatsLen = OLC4_PORT_STATS_WORDS * 4;
constexpr uint32_t kPonMacLen = scf::pon_mac::size;
constexpr uint32_t kOpmStatusLen = scf::opm_status::size;
namespace os = scf::opm_status;
constexpr uint64_t kAutoMeasurePeriodMs = 60000;

// A statistics read adds its delta to the totals in one step.
lyr::wait_mutex g_stats_mu[EPON_PORT_NUM];

bool pon_dbg(uint8_t dev, uint8_t pon) {
    return qel_epon_drv_debug_info_check(DRV_DEBUG_PON, dev, pon, 0) != 0;
}

uint32_t device(uint8_t dev) {
    return static_cast<uint32_t>(epon_device_id_find_by_index(dev));
}

// The statistics calls test this before they compute a port id, because that id then indexes the
// mutex and totals arrays.
bool port_ok(uint8_t dev, uint8_t pon) {
    return dev < EPON_DEV_NUM && pon < EPON_DEV_PON_NUM;
}

template <typename T> T get(const uint8_t *p, size_t off) {
    T v;
    memcpy(&v, p + off, sizeof v);
    return v;
}

template <typename T> void put(uint8_t *p, size_t off, T v) {
    memcpy(p + off, &v, sizeof v);
}

// Joins two words, low one first: words 0 and 1 give 4294967296. set_u64 is the inverse.
uint64_t u64(const uint32_t *w, int i) {
    return static_cast<uint64_t>(w[i]) | static_cast<uint64_t>(w[i + 1]) << 32;
}

void set_u64(uint32_t *w, int i, uint64_t v) {
    w[i] = static_cast<uint32_t>(v);
    w[i + 1] = static_cast<uint32_t>(v >> 32);
}

// Stops at the first zero byte and fills the rest with zeros up to and including dst[n], so dst
// needs n + 1 bytes and is always terminated. Padding blanks in the source are kept.
void copy_text(char *dst, const uint8_t *src, size_t n) {
    size_t i = 0;
    for (; i < n && src[i]; i++) dst[i] = static_cast<char>(src[i]);
    for (; i <= n; i++) dst[i] = 0;
}

// 0 read, else the chip's result; page untouched on failure.
int32_t read_sfp_page(uint8_t dev, uint8_t pon, uint8_t *page) {
    return olt_mgmt_i2c_read(device(dev), pon, kSfpI2cAddr, 0, kSfpPageLen, page);
}

// A page that reads as all ones is taken as an empty slot; one other byte is enough to count as a
// transceiver.
bool page_blank(const uint8_t *page) {
    for (uint32_t i = 0; i < kSfpPageLen; i++)
        if (page[i] != 0xFF) return false;
    return true;
}

// A transmit power in dBm from a raw value in 0.1 uW; no light reads as 0 dBm.
double power_dbm(double raw) {
    // Raw 10000 is 1 mW and gives 0 dBm, raw 1 gives -40 dBm. The test keeps zero and negative
    // values away from log10, which has no finite result for them.
    return raw > 0 ? 10.0 * log10(raw / 10000.0) : 0.0;
}

// Runs one measurement on an LLID and leaves the raw record in status, which must hold
// kOpmStatusLen bytes and is meaningful only when 0 is returned. The opening cancel also ends a
// run that an earlier call left behind by returning before its closing cancel.
uint32_t measure(uint8_t dev, uint8_t pon, uint16_t llid, bool wait, uint8_t *status) {
    uint32_t d = device(dev);
    if (olt_om_opm_cancel_set(d, pon) != 0) return APP_GENERAL_ERROR;
    namespace ot = scf::opm_trigger;
    uint8_t trigger[ot::size] = {};
    put<uint16_t>(trigger, ot::llid, llid);
    put<uint16_t>(trigger, ot::period, 20);
    trigger[ot::mode] = 3;
    put<uint32_t>(trigger, ot::window, 25);
    put<uint16_t>(trigger, ot::start, 50);
    put<uint16_t>(trigger, ot::length, 25);
    if (olt_om_opm_trigger_set(d, pon, trigger) != 0) return APP_GENERAL_ERROR;
    // Gives the measurement time to finish before the status is read; without wait the status is
    // read right after the trigger.
    if (wait) frontend_turn_sleep_ms(500);
    memset(status, 0, kOpmStatusLen);
    if (olt_om_opm_status_get(d, pon, status) != 0) return APP_GENERAL_ERROR;
    // A failed cancel fails the whole call, although status has been filled by then.
    if (olt_om_opm_cancel_set(d, pon) != 0) return APP_GENERAL_ERROR;
    return 0;
}

// Converting a double outside the int32_t range is undefined in C++, hence the test, which is
// negated so that NaN fails it too. The fraction is dropped toward zero: -301.03 becomes -301.
int32_t trunc32(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return 0; // NaN or out of range
    return static_cast<int32_t>(v);
}

void rogue_detect_port(uint8_t port_id) {
    uint8_t dev = PORT_ID_TO_DEV_ID(port_id), pon = PORT_ID_TO_PON_ID(port_id);
    // Cleared before detection is armed: an old flag would end this pass early, and clearing it
    // later could erase a result that had just come in.
    qel_epon_drv_db_port_lao_detect_set(port_id, 0);
    qel_epon_drv_onu_lao_detect(dev, pon);
    lyr_sleep_ms(200);
    uint8_t lao = 0;
    qel_epon_drv_db_port_lao_detect_get(port_id, &lao);
    if (lao) return; // the laser-always-on handler took care of the port
    qel_epon_hw_onu_alarm_process(port_id, 0, kRogueAlarm, 1, 0, 0);
    // Walks the LLIDs in groups of three, with mask 3 so that all three are used. The last LLID
    // gets a request of its own after the loop: with 64 LLIDs, for instance, the groups end at
    // 60-62 and 63 goes alone.
    for (uint16_t llid = 0; llid + 2 < EPON_PON_LLID_NUM; llid = static_cast<uint16_t>(llid + 3)) {
        qel_epon_drv_onu_lol_detect(dev, pon, llid, static_cast<uint16_t>(llid + 1),
                                    static_cast<uint16_t>(llid + 2), 3);
        lyr_sleep_ms(50);
    }
    qel_epon_drv_onu_lol_detect(dev, pon, EPON_PON_LLID_NUM - 1, 0, 0, 0);
    lyr_sleep_ms(50);
}

} // namespace

extern "C" {

// Shared with the tests: the conversion of one optical status record.
void qel_epon_drv_ddm_convert(const uint8_t *status, struct pon_ddm_info *info) {
    uint16_t t = get<uint16_t>(status, os::temperature), v = get<uint16_t>(status, os::supply),
             b = get<uint16_t>(status, os::bias), tx = get<uint16_t>(status, os::tx_power),
             rx = get<uint16_t>(status, os::rx_power);
    // The raw temperature is signed, in 1/256 degree: 6400 is 25.0 and 0xFF00 is -1.0. It must be
    // read as int16_t, or values below zero would come out near 255.
    float temp = static_cast<int16_t>(t) / 256.0f;
    float volt = v / 10000.0f;
    float bias = b / 500.0f;
    float txp = static_cast<float>(power_dbm(tx));
    double x = rx;
    // Received power is a fourth-degree polynomial of the raw reading, with the coefficients taken
    // from the same status record. It is summed in double because the fourth power of a 16-bit
    // reading can reach about 1.8e19.
    double p = get<float>(status, os::rx_c4) * x * x * x * x +
               get<float>(status, os::rx_c3) * x * x * x + get<float>(status, os::rx_c2) * x * x +
               get<float>(status, os::rx_c1) * x + get<float>(status, os::rx_c0);
    // A polynomial that comes out at or below zero means no light, as zero does.
    float rxp = static_cast<float>(power_dbm(static_cast<float>(p)));
    // Four fields of all ones are not a real reading. Temperature is then set to the top of the
    // unsigned scale, 65535 / 256, instead of the -1/256 that the signed reading gives.
    if (t == 0xFFFF && v == 0xFFFF && b == 0xFFFF && tx == 0xFFFF) {
        temp = 255.99609375f;
        volt = 6.5535f;
        bias = 131.07f;
        // With the receive reading all ones as well, every value becomes 0.
        // qel_epon_drv_rogue_scan skips a port whose temperature, voltage and bias are all 0.
        if (rx == 0xFFFF) temp = volt = bias = txp = rxp = 0;
    }
    // The scales differ: temperature is stored in tenths, bias in whole units, voltage and both
    // powers in hundredths. Raw 6400 gives 250, a supply of 32500 gives 325, a bias of 6400 is
    // 12.8 and is stored as 12, and a transmit power of 5000 gives -301.
    info->temperature = trunc32(static_cast<double>(temp) * 10);
    info->voltage = trunc32(static_cast<double>(volt) * 100);
    info->bias = trunc32(bias);
    info->tx_power = trunc32(static_cast<double>(txp) * 100);
    info->rx_power = trunc32(static_cast<double>(rxp) * 100);
    // Set for the all-zero result too, so once cached, qel_epon_drv_link_ddm_info_get serves it
    // like any other reading.
    info->valid = 1;
}

uint32_t qel_epon_drv_olc4_stats_init(uint32_t n) {
    // The second bound keeps a larger n inside the arrays. Each port is locked by itself, so the
    // ports are not reset as one step.
    for (uint32_t i = 0; i < n && i < EPON_PORT_NUM; i++) {
        lyr::lock_guard lk(g_stats_mu[i]);
        gOlc4Stats[i] = olc4_port_stats{};
    }
    return 0;
}

uint32_t qel_epon_drv_port_olc4_stats_get(uint8_t dev, uint8_t pon, struct olc4_port_stats *out) {
    if (!out || !port_ok(dev, pon)) return APP_INVALID_PARAM;
    uint8_t port_id = PON_ID_TO_PORT_ID(dev, pon);
    // Held across the chip request as well as the addition, so two readers of one port cannot add
    // to the same old totals and lose one of the two deltas.
    lyr::frontend_turn_guard<lyr::wait_mutex> lk(g_stats_mu[port_id]);
    uint8_t raw[kStatsLen] = {};
    int32_t rc = olt_port_pon_stats_get(device(dev), pon, raw);
    // On failure neither out nor the stored totals have been changed.
    if (rc != 0) {
        if (pon_dbg(dev, pon))
            zlog_debug(ponm, "[DRV ] pon(%d-%d) read statistics info failed, ret %d", dev, pon, rc);
        return APP_GENERAL_ERROR;
    }
    uint32_t *w = out->word;
    memcpy(w, raw, kStatsLen);
    // Words 22 and 37 are worked out from this read alone, replacing what the response held there,
    // and are then added to the totals like the other words. With word 8 at 100, words 10 and 11
    // at 5, word 17 at 10 and the rest 0, word 22 becomes 100.
    w[22] = w[8] + w[10] + w[11] - w[17] - w[18] - w[19] - w[20] - w[21];
    w[37] = w[25] + w[27] + w[28] - w[32] - w[33] - w[34] - w[35] - w[36];
    const uint32_t *t = gOlc4Stats[port_id].word;
    for (int i = 0; i < OLC4_PORT_STATS_WORDS; i++) {
        // The two 64-bit counters are added as a pair so that a carry reaches the high word. The
        // extra i++ steps over that high word, which would otherwise be added a second time. The
        // other totals are 32 bits wide and wrap.
        if (i == 6 || i == 23) {
            set_u64(w, i, u64(w, i) + u64(t, i));
            i++;
        } else {
            w[i] += t[i];
        }
    }
    gOlc4Stats[port_id] = *out;
    return 0;
}

uint32_t qel_epon_drv_port_olc4_stats_clear(uint8_t dev, uint8_t pon) {
    if (!port_ok(dev, pon)) return APP_INVALID_PARAM;
    uint8_t port_id = PON_ID_TO_PORT_ID(dev, pon);
    lyr::frontend_turn_guard<lyr::wait_mutex> lk(g_stats_mu[port_id]);
    uint8_t mac[kPonMacLen] = {};
    int32_t rc = olt_port_pon_mac_get(device(dev), pon, mac);
    if (rc != 0) {
        if (pon_dbg(dev, pon))
            zlog_debug(ponm, "[DRV ] pon(%d-%d) read port\x92s mac configurations failed, ret %d",
                       dev, pon, rc);
        return APP_GENERAL_ERROR;
    }
    // Hands back the record just read together with the mask, which is why a failed read ends the
    // call before this point.
    rc = olt_port_pon_mac_set(device(dev), pon, scf::pon_mac::MB_CLEAR_COUNTERS, mac);
    if (rc != 0) {
        if (pon_dbg(dev, pon))
            zlog_debug(ponm, "[DRV ] pon(%d-%d) set port\x92s mac configurations failed, ret %d",
                       dev, pon, rc);
        return APP_GENERAL_ERROR;
    }
    // The totals are zeroed only after the chip has accepted the request. If they were zeroed
    // earlier and the request failed, they would be lost while the chip kept its counts.
    gOlc4Stats[port_id] = olc4_port_stats{};
    return 0;
}

uint32_t qel_epon_drv_link_status_get(uint8_t dev, uint8_t pon, uint8_t *status) {
    uint8_t phy[scf::pon_phy::size] = {};
    *status = olt_port_pon_phy_get(device(dev), pon, phy) == 0 ? phy[scf::pon_phy::link] : 0;
    return 0;
}

uint32_t _qel_epon_drv_link_ddm_info_get(uint8_t dev, uint8_t pon, struct pon_ddm_info *info) {
    if (pon_dbg(dev, pon)) zlog_debug(ponm, "[DRV ] pon(%d-%d) start to get ddm info", dev, pon);
    if (!port_ok(dev, pon) || !qel_epon_drv_db_dev_state_is_ready(dev)) return APP_PON_NOT_READY;
    uint8_t onu_id = 0;
    onu_auth_ident identity{};
    // LLID 0 is measured when the port has no ONU online; otherwise the first online ONU supplies
    // the LLID.
    uint16_t llid = 0;
    if (qel_pon_drv_onu_db_onu_auth_info_tbl_get_first_online(PON_ID_TO_PORT_ID(dev, pon), &onu_id,
                                                              &identity) == 0)
        llid = identity.llid;
    uint8_t status[kOpmStatusLen];
    if (measure(dev, pon, llid, true, status) != 0) return APP_GENERAL_ERROR;
    qel_epon_drv_ddm_convert(status, info);
    if (pon_dbg(dev, pon))
        zlog_debug(ponm, "[DRV ] pon(%d-%d) start to get ddm info done", dev, pon);
    return 0;
}

uint32_t qel_epon_drv_llid_ddm_info_get(uint8_t dev, uint8_t pon, uint8_t llid,
                                        struct pon_ddm_info *info) {
    if (!port_ok(dev, pon) || !qel_epon_drv_db_dev_state_is_ready(dev)) return APP_PON_NOT_READY;
    uint8_t status[kOpmStatusLen];
    if (measure(dev, pon, llid, false, status) != 0) return APP_GENERAL_ERROR;
    pon_ddm_info m{};
    qel_epon_drv_ddm_convert(status, &m);
    // Hundredths throughout: temperature and bias carry one more digit here.
    float temp = static_cast<int16_t>(get<uint16_t>(status, os::temperature)) / 256.0f;
    // Taken from the raw record again because the converted values have already lost their digits:
    // a raw temperature of 6420 is 25.078, stored as 2507 here but as 250 by the conversion.
    float bias = get<uint16_t>(status, os::bias) / 500.0f;
    info->temperature = trunc32(static_cast<double>(temp) * 100);
    info->voltage = m.voltage;
    info->bias = trunc32(static_cast<double>(bias) * 100);
    info->tx_power = m.tx_power;
    info->rx_power = m.rx_power;
    return 0;
}

uint32_t qel_epon_drv_link_ddm_info_get(uint8_t dev, uint8_t pon, struct pon_ddm_info *info) {
    uint8_t port_id = PON_ID_TO_PORT_ID(dev, pon);
    pon_ddm_info cached{};
    // A valid cache entry is returned without asking whether the chip is ready and without the
    // measuring delay. Its age is not examined here.
    if (qel_epon_drv_db_port_ddm_info_get(port_id, &cached) == 0 && cached.valid == 1) {
        *info = cached;
        return 0;
    }
    uint32_t rc = _qel_epon_drv_link_ddm_info_get(dev, pon, info);
    // Only a successful measurement reaches the cache, and a failed store does not change the
    // result the caller gets.
    if (rc == 0) qel_epon_drv_db_port_ddm_info_set(port_id, info);
    return rc;
}

uint32_t qel_epon_drv_link_ddm_info_remote_get(uint8_t dev, uint8_t pon,
                                               struct pon_ddm_info *info) {
    return _qel_epon_drv_link_ddm_info_get(dev, pon, info);
}

uint32_t qel_epon_drv_link_sfp_info_get(uint8_t dev, uint8_t pon, struct pon_sfp_info *info) {
    if (!port_ok(dev, pon) || !qel_epon_drv_db_dev_state_is_ready(dev)) return APP_PON_NOT_READY;
    *info = pon_sfp_info{};
    uint8_t page[kSfpPageLen];
    int32_t rc = read_sfp_page(dev, pon, page);
    if (rc != 0) {
        if (pon_dbg(dev, pon))
            zlog_debug(ponm, "[DRV ] pon(%d-%d) read i2c failed, ret %d", dev, pon, rc);
        return APP_GENERAL_ERROR;
    }
    // An empty slot is a success with present left at 0, so callers have to test present and not
    // just the result.
    if (page_blank(page)) return 0;
    info->present = 1;
    copy_text(info->vendor_name, page + 20, 16);
    memcpy(info->vendor_oui, page + 37, 3);
    copy_text(info->part_number, page + 40, 16);
    copy_text(info->revision, page + 56, 4);
    copy_text(info->serial_number, page + 68, 16);
    copy_text(info->date_code, page + 84, 7);
    return 0;
}

uint32_t qel_epon_drv_link_is_sfp_exist(uint8_t dev, uint8_t pon) {
    if (!port_ok(dev, pon) || !qel_epon_drv_db_dev_state_is_ready(dev)) return 0;
    uint8_t page[kSfpPageLen];
    // A failed read gives the same answer as an empty slot, so 0 does not prove that the
    // transceiver is missing.
    if (read_sfp_page(dev, pon, page) != 0) return 0;
    return page_blank(page) ? 0 : 1;
}

uint32_t qel_epon_drv_link_trx_work_param_get(uint8_t, uint8_t, void *) {
    return 0;
}

uint32_t qel_epon_drv_port_vlan_agg_sync(uint8_t dev, uint8_t pon, struct olt_port_cfg *copy) {
    uint16_t d = static_cast<uint16_t>(device(dev));
    uint8_t port_id = PON_ID_TO_PORT_ID(dev, pon);
    // The port is emptied first and rebuilt from the copy, so an entry dropped from the
    // configuration also disappears from the chip.
    ess_vlan_op_flush_port(d, pon);
    uint32_t rc = 0;
    for (uint32_t i = 0; i < OLT_PORT_VLAN_AGG_NUM; i++) {
        const vlan_agg_cfg &s = copy->vlan_agg[i];
        if (s.state != OLT_LIST_SLOT_STORED && s.state != OLT_LIST_SLOT_INSTALLED) continue;
        ess_vlan_op_cfg op{};
        op.port = pon;
        op.llid = 0xFFFF; // the whole port
        op.op_code = 0x0022;
        op.vid_start = s.cvlan_start;
        op.vid_end = s.cvlan_end;
        op.ether_type = 0x0800;
        op.new_vid = s.svlan;
        op.new_priority = s.priority;
        // The index exists only once the add has succeeded, so the order of the two calls matters.
        // A failure of either is remembered in rc, and the remaining slots are still tried.
        if (ess_vlan_op_trans_add(d, &op) != 0 ||
            qel_epon_drv_db_port_vlan_agg_set_entry(port_id, i, op.index) != 0)
            rc = 2;
    }
    return rc;
}

uint32_t qel_epon_drv_port_acl_sync(uint8_t dev, uint8_t pon, struct olt_port_cfg *copy) {
    uint32_t d = device(dev);
    uint8_t port_id = PON_ID_TO_PORT_ID(dev, pon);
    ess_cls_flush_port(static_cast<uint16_t>(d), pon);
    // Bindings with direction 1 are attached to port pon + 4, the others to pon, so both have to
    // be flushed: PON 2 uses ports 2 and 6.
    ess_cls_flush_port(static_cast<uint16_t>(d), static_cast<uint16_t>(pon + 4));
    bool failed = false;
    for (uint32_t i = 0; i < OLT_PORT_ACL_NUM; i++) {
        const acl_binding &b = copy->acl[i];
        if (b.state != OLT_LIST_SLOT_STORED && b.state != OLT_LIST_SLOT_INSTALLED) continue;
        ess_cls_cfg cfg{};
        // A binding that cannot be turned into a chip rule is passed over without making the
        // result a failure.
        if (qel_epon_ess_cls_cfg_build(&b, &cfg) != 0) continue;
        cfg.bind_port = static_cast<uint16_t>(b.direction == 1 ? pon + 4 : pon);
        cfg.bind_llid = 0xFFFF;
        if (qel_epon_ess_cls_add(d, &cfg) != 0) {
            failed = true;
            continue;
        }
        // After a failure later rules are still added to the chip, but their indexes are no longer
        // recorded; the call reports an error in either case.
        if (!failed && qel_epon_drv_db_port_acl_set_entry(port_id, i, cfg.index) != 0)
            failed = true;
    }
    return failed ? APP_GENERAL_ERROR : 0;
}

uint32_t qel_epon_dev_vlan_type_set(uint8_t dev, struct olt_dev_cfg *copy) {
    uint16_t d = static_cast<uint16_t>(device(dev));
    for (const vlan_type_entry &e : copy->vlan_type) {
        if (!e.used) continue;
        if (ess_vlan_type_set(d, e.vlan_id, static_cast<uint16_t>(e.vlan_type & 0xFFFF)) != 0)
            continue; // stays waiting
        // Recorded only after the chip has accepted the type, so the database does not show a
        // refused entry as applied.
        qel_epon_drv_db_slot_vlan_type_entry_set(dev, &e);
        zlog_debug(ponm, "[DRV ] dev(%d) vlan(%d) type(%d) set", dev, e.vlan_id,
                   static_cast<int>(e.vlan_type));
    }
    return 0;
}

uint32_t qel_epon_dev_vlan_type_get(uint8_t dev, uint16_t *buf) {
    uint16_t type = 0;
    int rc = ess_vlan_type_get(static_cast<uint16_t>(device(dev)), buf[0], &type);
    // On failure buf[1] keeps the caller's value, which the log line below prints all the same, so
    // the caller should set it beforehand.
    if (rc == 0) buf[1] = type;
    zlog_debug(ponm, "[DRV ] dev(%d) vlan(%d) type(%d) get, ret %d", dev, buf[0], buf[1], rc);
    return rc == 0 ? 0 : APP_GENERAL_ERROR;
}

uint32_t qel_epon_drv_onu_lao_detect(uint8_t dev, uint8_t pon) {
    using namespace scf::lao_mode;
    uint8_t mode[size] = {};
    mode[on_count] = 7;
    mode[off_count] = 4;
    mode[window_a] = 16;
    mode[window_b] = 16;
    mode[threshold] = 48;
    return olt_om_lao_mode_set(device(dev), pon, 1, mode) == 0 ? 0 : APP_GENERAL_ERROR;
}

uint32_t qel_epon_drv_onu_lol_detect(uint8_t dev, uint8_t pon, uint16_t llid_a, uint16_t llid_b,
                                     uint16_t llid_c, uint8_t mask) {
    using namespace scf::lol_mode;
    uint8_t entries[entry * entries_max] = {};
    uint32_t n = 0;
    put<uint16_t>(entries, entry * n++ + llid, llid_a);
    // Entries are packed without gaps, and n tells the chip how many are in use: mask 2 puts LLID
    // c in the second slot, directly behind a, with n = 2.
    if (mask & 1) put<uint16_t>(entries, entry * n++ + llid, llid_b);
    if (mask & 2) put<uint16_t>(entries, entry * n++ + llid, llid_c);
    return olt_om_lol_mode_set(device(dev), pon, 1, n, entries) == 0 ? 0 : APP_GENERAL_ERROR;
}

void qel_epon_drv_rogue_scan(void) {
    for (uint8_t port_id = 0; port_id < EPON_PORT_NUM; port_id++) {
        uint8_t on = 0;
        // A switch that cannot be read counts as off.
        if (qel_epon_drv_db_port_auto_measure_switch_get(port_id, &on) != 0 || !on) continue;
        const pon_ddm_info &m = ddmInfo[port_id];
        if (m.temperature == 0 && m.voltage == 0 && m.bias == 0) continue; // no transceiver
        // Blocks for at least 200 ms per port, and for much longer when the LLIDs have to be
        // walked, so the ports are handled one after another.
        rogue_detect_port(port_id);
    }
}

// Ignores the automatic-measurement switch and needs only a transceiver that reads as present. The
// result is 0 whether or not a detection ran, and the caller waits for the whole pass.
uint32_t qel_epon_drv_rogue_manual_detect(uint8_t port_id) {
    pon_sfp_info sfp{};
    if (qel_epon_hw_olt_get(port_id, OLT_GET_LINK_SFP_INFO, &sfp) == 0 && sfp.present)
        rogue_detect_port(port_id);
    return 0;
}

uint32_t qel_epon_drv_direct_hw_reset(void) {
    return 0;
}

uint32_t qel_epon_drv_all_hw_reset(void) {
    return 0;
}

void *gax_gpon_poncfg_auto_measure_routine(void *) {
    lyr_thread_set_name("auto_measure");
    uint32_t n = 0;
    for (;;) {
        for (uint8_t port_id = 0; port_id < EPON_PORT_NUM; port_id++) {
            qel_epon_hw_olt_get(port_id, OLT_GET_LINK_SFP_INFO, &gSfpInfo[port_id]);
            if (gSfpInfo[port_id].present)
                qel_epon_hw_olt_get(port_id, OLT_GET_LINK_DDM_INFO, &ddmInfo[port_id]);
        }
        // The scan runs in the first round, after the tables above have been filled, and then once
        // every 15 rounds: n goes from 0 to 1 with the scan, climbs through 14 rounds without it,
        // and returns to 0 on reaching 15. At an unscaled 60 s per round that is about a quarter
        // of an hour.
        if (n == 0) {
            qel_epon_drv_rogue_scan();
            n = 1;
            lyr_sleep_ms(lyr_scaled(kAutoMeasurePeriodMs, 1));
        } else {
            n++;
            lyr_sleep_ms(lyr_scaled(kAutoMeasurePeriodMs, 1));
            if (n > 14) n = 0;
        }
    }
    return nullptr;
}

} // extern "C"
