// ONU discovery: the OAM link event, the discovery job (silence check, CTC version negotiation,
// identity, LOID and optical reads, authentication and automatic authorisation) and the LLID
// initialisation of an accepted ONU.
#include <ctype.h>
#include <math.h>
#include <string.h>

#include <array>

#include "core/ponDaemon.h"
#include "core/storedText.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu.h"
#include "driver/epon_drv_onu_life_internal.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "driver/epon_drv_onu_db_silence.h"
#include "driver/hwAdapter.h"
#include "oam/olt_oam.h"
#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/lyr.h"
#include "profiles/lineProfile.h"
#include "profiles/srvProfile.h"
#include "sdk/api/ess.h"
#include "sdk/api/sc_api.h"
#include "sdk/link/link.h"
#include "core/onuAlarm.h"

// Discovery, loss and initialisation jobs of the LLIDs are queued on this pool under the LLID's
// PHY unit, and the lost event clears pending work by that same unit.
extern "C" thread_pool phy_key_thread_pool;

namespace {

// Both periods are added to onu_db_uptime() to give the expiry of a silence entry, so they count
// uptime seconds and not wall clock time: a refusal at uptime 100 is silenced until 160, a failure
// until 110.
const uint32_t kRefuseSilence = 60; // s, after a refusal or for a deactivated ONU
const uint32_t kFailSilence = 10;   // s, on the failure tail

// An ONU's MAC address must name one station: not zero, not a group address.
bool unicast_mac(const uint8_t *mac) {
    static const uint8_t zero[6] = {};
    // The lowest bit of the first octet marks a group address, so ff:ff:ff:ff:ff:ff and
    // 01:00:5e:00:00:01 are both turned away by the first test. The zero address has that bit
    // clear and needs the comparison.
    return (mac[0] & 1) == 0 && memcmp(mac, zero, 6) != 0;
}

// The unit is the job's argument, from which the handler gets back device, PON and LLID, and also
// the value by which the LLID's pending jobs can be cleared.
void queue_llid_job(thread_pool_func fn, uint32_t unit) {
    qel_pon_thread_pool_add_worker(&phy_key_thread_pool, fn, 0, unit, nullptr);
}

// The silence entry is made before the deregistration, so that it is already in place when the ONU
// tries to register again. Without it the ONU would go straight through another full discovery.
void failure_tail(uint8_t dev, uint8_t pon, uint8_t llid, const uint8_t *mac) {
    LLID_DEBUG("disc failed, silence about %ds and dereg", int(kFailSilence));
    qel_pon_drv_onu_db_onu_silence_tbl_add(dev, pon, llid, mac, onu_db_uptime() + kFailSilence);
    qel_epon_drv_llid_do_dereg(dev, pon, llid, __func__, __LINE__);
}

// Run at the start of a discovery job: an ONU being heard means that the fiber carries light
// again. The restore is reported once per cut, however many ONUs come back on the port.
void fiber_restore(uint8_t dev, uint8_t pon) {
    uint8_t port = PON_ID_TO_PORT_ID(dev, pon);
    // Discovery jobs of several LLIDs on one port may run together. The atomic exchange hands the
    // set flag to one of them and the others read 0 and return. Ports past the end of the array
    // are left alone.
    if (port >= sizeof fiber_cut || !__atomic_exchange_n(&fiber_cut[port], 0, __ATOMIC_ACQ_REL))
        return;
    if (qel_epon_drv_debug_info_check(DRV_DEBUG_PON, dev, pon, 0))
        zlog_debug(ponm, "[DRV ] pon(%d-%d) pon restore", dev, pon);
    int32_t dev_id = epon_device_id_find_by_index(dev);
    // The PSG call needs a device id. Without one it is skipped, and the loss-of-signal alarm of
    // the port is still cleared.
    if (dev_id >= 0) olt_psg_pon_restore(uint32_t(dev_id), pon);
    qel_epon_hw_onu_alarm_process(port, EPON_PORT_ALL_ONU, ONU_ALARM_PON_LOS_CLEAR, 0, 0, 0);
}

// The refusal: the ONU is told, enters the auto-find list when the port keeps one, and is
// silenced and refused at MPCP level.
void refuse(uint8_t dev, uint8_t pon, uint8_t llid, const uint8_t *mac) {
    LLID_DEBUG("auth failed");
    qel_epon_onu_ctc_auth_proc(dev, pon, llid, 4, 1, nullptr);
    // Starts at 0, so a switch that cannot be read counts as off and the ONU is not listed.
    uint8_t autofind = 0;
    qel_epon_drv_db_port_autofind_sw_get_by_dev_pon(dev, pon, &autofind);
    if (autofind) {
        uint32_t ts = onu_db_uptime();
        if (ts == 0) ts = 1; // 0 means "not in the list"
        qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(dev, pon, llid, ts);
        LLID_DEBUG("add to autofind, autofind_ts:%d", int(ts));
    } else {
        LLID_DEBUG("do not add to autofind due to switch is off");
    }
    LLID_DEBUG("disc failed, silence about %ds and dereg nack", int(kRefuseSilence));
    uint32_t rc = qel_pon_drv_onu_db_onu_silence_tbl_add(dev, pon, llid, mac,
                                                         onu_db_uptime() + kRefuseSilence);
    qel_epon_drv_llid_do_dereg_nack(dev, pon, llid, __func__, __LINE__);
    // When the long silence could not be recorded, the failure tail tries once more with the short
    // one and deregisters the LLID as well.
    if (rc != 0) failure_tail(dev, pon, llid, mac);
}

// Every other PON port's authorisation of this MAC goes when the conflict check is on.
void conflict_check(uint8_t port, const uint8_t *mac) {
    uint8_t on = 0;
    if (qel_epon_drv_db_sys_conflict_check_get(&on) != 0 || !on) return;
    for (uint8_t other = 0; other < g_drv_dim.auth_port_num; other++) {
        if (other == port) continue;
        uint16_t unit = 0;
        // A failed lookup means that this port has no entry to delete for the MAC, and the search
        // goes on with the next port.
        if (qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_mac(other, mac, &unit) != 0)
            continue;
        uint8_t onu = ONU_UNIT_2_ONU_ID(unit);
        uint32_t rc = qel_pon_drv_onu_db_onu_auth_info_tbl_del(other, onu, 0);
        if (qel_epon_drv_debug_info_check(DRV_DEBUG_ONU, other, onu, 0))
            zlog_debug(ponm, "[DRV ] onu(%d-%d) delete due to conflict check, ret %d", other, onu,
                       int(rc));
    }
}

} // namespace

extern "C" {

// One flag per PON port, indexed by port id. Nonzero means a cut whose restore has not been
// reported yet; fiber_restore takes the flag back to 0 atomically, so other accesses must be
// atomic too.
uint8_t fiber_cut[8];

// Turns a link event into a status change and a queued job, and does no OAM exchange itself. The
// fields used from the payload are the PON at offset 0, the MAC at 2 to 7, the LLID at 8, the up
// or down word at 12 and the remote information from 32, so the buffer must reach beyond offset
// 32.
void qel_epon_drv_llid_oam_event_handle(uint16_t chip, void *payload) {
    if (!payload) return;
    const uint8_t *p = static_cast<const uint8_t *>(payload);
    // Kept in 32 bits until ids_ok has checked the range. Narrowed first, a PON of 256 would
    // become 0 and pass as a valid one.
    uint32_t pon32 = u16_at(p, 0), llid32 = u16_at(p, 8);
    const uint8_t *mac = p + 2;
    if (!ids_ok(chip, pon32, llid32) || !unicast_mac(mac)) {
        zlog_err(ponm, "%s param error.", __func__);
        return;
    }
    uint8_t dev = uint8_t(chip), pon = uint8_t(pon32), llid = uint8_t(llid32);
    bool up = u32_at(p, 12) != 0;
    uint8_t status = 0;
    if (qel_pon_drv_onu_db_llid_info_tbl_get_status(dev, pon, llid, &status) != 0) return;
    LLID_DEBUG("oam evt, mac %02x%02x%02x%02x%02x%02x %s, record_status %x.", mac[0], mac[1],
               mac[2], mac[3], mac[4], mac[5], up ? "disc" : "lost", status);
    uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
    if (up) {
        // The earlier event has already queued the job for this LLID; a second one would run the
        // whole discovery twice.
        if (status & LLID_STATUS_DISCOVERED) {
            LLID_DEBUG("oam evt proc abort due to disc again.");
            return;
        }
        // The record is rewritten when the LLID has no MAC yet or now belongs to another ONU. The
        // same ONU coming back keeps its auto-find time, so a refused ONU stays in the list across
        // its retries.
        uint8_t old[6];
        if (qel_pon_drv_onu_db_llid_info_tbl_get_mac(dev, pon, llid, old) != 0 ||
            memcmp(old, mac, 6) != 0) {
            LLID_DEBUG("first discovered, update llid db");
            qel_pon_drv_onu_db_llid_info_tbl_set_mac(dev, pon, llid, mac);
            qel_pon_drv_onu_db_llid_info_tbl_set_remote_info(dev, pon, llid, p + 32);
            qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(dev, pon, llid, 0);
        }
        LLID_DEBUG("oam evt proc done, set status to %x and call disc handle",
                   LLID_STATUS_DISCOVERED);
        // Must come before the queueing: the discovery job gives up when it finds the status 0 or
        // lost.
        qel_pon_drv_onu_db_llid_info_tbl_set_status(dev, pon, llid, LLID_STATUS_DISCOVERED);
        queue_llid_job(qel_epon_drv_llid_disc_handle, unit);
    } else {
        if (status & LLID_STATUS_LOST) {
            LLID_DEBUG("oam evt proc abort due to lost again.");
            return;
        }
        LLID_DEBUG("oam evt proc done, set status to %x, clear work and call lost handle",
                   LLID_STATUS_LOST);
        // The order of these three steps matters. With the status set to lost first, a discovery
        // job that starts regardless stops at its status check. The lost job is queued after the
        // clearing, since it carries the same unit and would otherwise be cleared along with the
        // rest.
        qel_pon_drv_onu_db_llid_info_tbl_set_status(dev, pon, llid, LLID_STATUS_LOST);
        qel_pon_thread_pool_clear_worker(&phy_key_thread_pool, unit);
        queue_llid_job(qel_epon_drv_llid_lost_handle, unit);
    }
}

// Offers three versions at once and returns the outcome in ver. The discovery job falls back to
// the single-version offer below when this one fails.
uint32_t qel_epon_drv_llid_ctc_ver_nego(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t *ver) {
    if (!ids_ok(dev, pon, llid) || !ver) return APP_INVALID_PARAM;
    static const uint8_t offer[3] = {0x30, 0x21, 0x20};
    return qel_epon_onu_ctc_ver_nego(dev, pon, llid, offer, 3, ver) == 0 ? 0 : APP_GENERAL_ERROR;
}

// The second attempt, with 0x20 alone, for an ONU that did not settle on anything from the longer
// offer.
uint32_t qel_epon_drv_llid_ctc_ver20_nego(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t *ver) {
    if (!ids_ok(dev, pon, llid) || !ver) return APP_INVALID_PARAM;
    static const uint8_t offer[1] = {0x20};
    return qel_epon_onu_ctc_ver_nego(dev, pon, llid, offer, 1, ver) == 0 ? 0 : APP_GENERAL_ERROR;
}

// Confirms the negotiated version by offering just that one. An echo of 0 counts as a refusal, and
// what goes into the LLID record is the ONU's echo, not the value asked for.
uint32_t qel_epon_drv_llid_ctc_ver_ack(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t ver) {
    if (!ids_ok(dev, pon, llid)) return APP_INVALID_PARAM;
    uint8_t echo = 0;
    if (qel_epon_onu_ctc_ver_nego(dev, pon, llid, &ver, 1, &echo) != 0 || echo == 0)
        return APP_GENERAL_ERROR;
    return qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(dev, pon, llid, echo);
}

// Collects the ONU's identity in a local structure and stores it in one go, so a failed required
// read leaves the LLID record as it was. Automatic authorisation later takes vendor, model and
// versions from that record.
uint32_t qel_epon_drv_llid_base_info_get(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t ver) {
    if (!ids_ok(dev, pon, llid)) return APP_INVALID_PARAM;
    ctc_onu_base_info info;
    memset(&info, 0, sizeof info);
    int32_t rc = qel_epon_onu_ctc_onu_base_info_get(dev, pon, llid, &info);
    if (rc != 0) return uint32_t(rc);
    // Versions above 0x20, such as 0x21 and 0x30, are also asked for their further capabilities,
    // written into the same structure at the capability offset. The second capability read is
    // required; the third is optional and its result is not looked at.
    if (ver > 0x20) {
        uint8_t *cap = reinterpret_cast<uint8_t *>(&info) + CTC_BASE_INFO_CAP_OFFSET;
        rc = qel_epon_onu_ctc_onu_cap2_get(dev, pon, llid, cap);
        if (rc != 0) return uint32_t(rc);
        qel_epon_onu_ctc_onu_cap3_get(dev, pon, llid, cap);
    }
    return qel_pon_drv_onu_db_llid_info_tbl_set_base_info(dev, pon, llid, &info);
}

// Reads LOID and password from the ONU into the LLID record, where the authorisation check picks
// them up. A failed read returns before the store and leaves the record's LOID unchanged, which is
// why the discovery job does not take such an ONU online.
uint32_t qel_epon_drv_llid_loid_info_get(uint8_t dev, uint8_t pon, uint8_t llid) {
    if (!ids_ok(dev, pon, llid)) return APP_INVALID_PARAM;
    onu_loid_info loid;
    memset(&loid, 0, sizeof loid);
    int32_t rc = qel_epon_onu_ctc_auth_proc(dev, pon, llid, 1, 0, &loid);
    if (rc != 0) return uint32_t(rc);
    // The LOID reaches the saved configuration as one command word, the log and the shows:
    // stored as the typed command would take it.
    stored_text_clean(STORED_TEXT_LOID, loid.loid, sizeof loid.loid);
    stored_text_clean(STORED_TEXT_PASSWORD, loid.password, sizeof loid.password);
    return qel_pon_drv_onu_db_llid_info_tbl_set_loid(dev, pon, llid, &loid);
}

namespace {

// The ONU last told about on each LLID for an optical read that failed under a power limit: an
// ONU that keeps refusing the read is never admitted, and the operator is told once, not at
// every retry. A read that succeeds forgets it.
lyr::mutex g_unread_mu{"g_unread_mu"};
// Indexed by PHY unit and guarded by g_unread_mu. Six zero bytes mean that nobody was told about;
// no real entry can look like that, since unread_power ignores MACs that are not unicast.
std::array<std::array<uint8_t, 6>, EPON_SYS_LLID_NUM> g_unread_told{};

void unread_power(uint8_t dev, uint8_t pon, uint8_t llid, int32_t limit) {
    uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
    uint8_t mac[6] = {};
    if (unit >= g_unread_told.size() ||
        qel_pon_drv_onu_db_llid_info_tbl_get_mac(dev, pon, llid, mac) != 0 || !unicast_mac(mac))
        return;
    {
        // Compare and store happen under one hold of the lock, so two callers cannot both report
        // the same ONU. The lock is released before the notice is written. A different ONU on the
        // same LLID replaces the entry and is reported in its turn.
        lyr::lock_guard g(g_unread_mu);
        if (memcmp(g_unread_told[unit].data(), mac, 6) == 0) return;
        memcpy(g_unread_told[unit].data(), mac, 6);
    }
    zlog_notice(ponm,
                "llid(%d-%d-%d) ONU %02x%02x.%02x%02x.%02x%02x not admitted: its optical power "
                "cannot be read and the port's power limit is %d dBm",
                dev, pon, llid, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5], int(limit));
}

void power_read(uint8_t dev, uint8_t pon, uint8_t llid) {
    uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
    if (unit >= g_unread_told.size()) return;
    lyr::lock_guard g(g_unread_mu);
    g_unread_told[unit] = {};
}

} // namespace

// Returns 0 when the ONU may go on, 1 when its power could not be read under a limit, and -1 when
// the power is too low and the ONU is to be blocked. The caller must keep 1 and -1 apart: the
// first leads to a short silence and a retry, the second to an entry without a timed expiry.
// optical, when given, must hold 24 bytes.
int32_t qel_epon_drv_llid_ddm_info(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t *optical) {
    uint32_t limit_raw = 0;
    qel_epon_drv_db_port_powerlimit_get(PON_ID_TO_PORT_ID(dev, pon), &limit_raw);
    // The limit is stored unsigned but is a signed dBm value: 0xFFFFFFEC reads as -20. A limit of
    // 0 means that no limit is set.
    int32_t limit = int32_t(limit_raw);
    uint32_t values[6] = {};
    onu_opm_diag diag;
    memset(&diag, 0, sizeof diag);
    int32_t rc = ctc_epon_onu_opm_diag_get(dev, pon, llid, &diag);
    // The structure is viewed as six 32-bit words and must not be larger than these 24 bytes. The
    // copy is made before the result is looked at, so without a limit a failed read still lets the
    // ONU pass.
    memcpy(values, &diag, sizeof diag);
    if (optical) memcpy(optical, values, sizeof values);
    if (limit == 0) return 0;
    // Under a limit an unanswered read says nothing about the power: the step fails and the ONU
    // is tried again, rather than being black-listed for a lost frame.
    if (rc != 0) {
        unread_power(dev, pon, llid, limit);
        return 1;
    }
    power_read(dev, pon, llid);
    // The value counts tenths of a microwatt, so 10000 is 1 mW or 0 dBm. A reading of 50 gives 10
    // * log10(0.005), about -23 dBm, which fails a limit of -20; 1000 gives -10 dBm and passes.
    // Zero has no logarithm and is replaced by a value far below a usable limit.
    double dbm = values[4] ? 10.0 * log10(double(values[4]) / 10000.0) : -1000.0;
    if (dbm >= double(limit)) return 0;
    if (qel_epon_drv_debug_info_check(DRV_DEBUG_PON, dev, pon, 0))
        zlog_debug(ponm, "[DRV ] pon(%d-%d) %d too low rx power!", dev, pon, llid);
    uint8_t mac[6];
    if (qel_pon_drv_onu_db_llid_info_tbl_get_mac(dev, pon, llid, mac) == 0)
        qel_pon_drv_onu_db_onu_silence_tbl_add(dev, pon, EPON_LLID_NONE, mac,
                                               SILENCE_EXPIRE_STATIC);
    else
        LLID_DEBUG("abort, get record mac failed");
    return -1;
}

// Looks for an existing authorisation, first by MAC and then by LOID and password, so a MAC entry
// wins when both would match. It creates nothing. key_type may be null, and is set only on a
// match.
uint32_t qel_epon_drv_llid_auth_process_handle(uint8_t port_id, const uint8_t *mac,
                                               const onu_loid_info *loid, uint16_t *onu_unit,
                                               uint8_t *key_type) {
    if (qel_pon_drv_onu_db_onu_auth_info_tbl_check_mac(port_id, mac, onu_unit) == 0) {
        if (key_type) *key_type = AUTH_KEY_TYPE_MAC;
        return 0;
    }
    // The lookup gets zero-padded copies. strnlen keeps the copy inside a field that is filled to
    // its end without a terminator, and bytes after a terminator do not take part.
    uint8_t l[ONU_LOID_LEN] = {}, pw[ONU_PASSWORD_LEN] = {};
    memcpy(l, loid->loid, strnlen(loid->loid, ONU_LOID_LEN));
    memcpy(pw, loid->password, strnlen(loid->password, ONU_PASSWORD_LEN));
    uint8_t kt = 0;
    uint32_t rc = qel_pon_drv_onu_db_onu_auth_info_tbl_check_loid(port_id, l, pw, &kt, onu_unit);
    if (rc == 0 && key_type) *key_type = kt;
    return rc;
}

// Creates an authorisation for an ONU that has none, if the port's mode allows it. A return of 0
// means that the entry exists and onu_unit is set; otherwise the ONU is not accepted and the
// profile counters are back where they were.
uint32_t qel_epon_drv_llid_autoauth_process_handle(uint8_t port_id, uint8_t llid,
                                                   const uint8_t *mac, const onu_loid_info *loid,
                                                   const uint8_t *vendor_id, const uint8_t *model,
                                                   const char *sw_version, const char *hw_version,
                                                   uint16_t *onu_unit) {
    uint8_t mode = 0;
    uint32_t rc = qel_epon_drv_db_port_auth_mode_get(port_id, &mode);
    if (rc != 0) return rc;
    uint8_t key_type = AUTH_KEY_TYPE_MAC, time_mode = 0;
    uint16_t line = 0, srv = 0;
    if (mode == PORT_AUTH_MODE_AUTO) {
        // a MAC key, always, profiles 0 and 0
    } else if (mode == PORT_AUTH_MODE_ADAPTIVE) {
        // Both switches start at 0, so one that cannot be read counts as off and the ONU is
        // refused.
        uint8_t sys_on = 0, port_on = 0;
        autoauth_mode am{};
        qel_epon_drv_db_sys_autoauth_sw_get(&sys_on);
        qel_epon_drv_db_port_autoauth_sw_get(port_id, &port_on);
        qel_epon_drv_db_sys_autoauth_mode_get(&am);
        if (!sys_on || !port_on || am.policy == 0) return 1;
        // The match on vendor, model and versions also selects the line and service profiles for
        // the new entry. No match refuses the ONU.
        rc = qel_epon_drv_db_sys_autoauth_check(vendor_id, model,
                                                reinterpret_cast<const uint8_t *>(sw_version),
                                                hw_version, &line, &srv);
        if (rc != 0) return rc;
        // A key type no front end gives refuses the ONU.
        if (am.key_type > AUTH_KEY_TYPE_LOID_PASSWORD) return 1;
        key_type = am.key_type;
        time_mode = am.time_mode;
    } else {
        return 1;
    }
    // The profiles are counted as used before the entry that refers to them exists. Each later
    // failure must give back what was taken by then: the line profile alone if the service profile
    // fails, both if the entry cannot be made.
    rc = gax_gpon_lineprofile_counter_plus(line);
    if (rc != 0) return rc;
    rc = gax_gpon_srvprofile_counter_plus(srv);
    if (rc != 0) {
        gax_gpon_lineprofile_counter_minus(line);
        return rc;
    }
    uint8_t onu_id = 0;
    if (key_type == AUTH_KEY_TYPE_MAC) {
        rc = qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_mac(port_id, mac, time_mode, 0, line, srv,
                                                              &onu_id);
    } else {
        uint8_t l[ONU_LOID_LEN] = {}, pw[ONU_PASSWORD_LEN] = {};
        memcpy(l, loid->loid, strnlen(loid->loid, ONU_LOID_LEN));
        // With a key of LOID alone the password stays all zero in the new entry, whatever the ONU
        // sent.
        if (key_type == AUTH_KEY_TYPE_LOID_PASSWORD)
            memcpy(pw, loid->password, strnlen(loid->password, ONU_PASSWORD_LEN));
        rc = qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_loid(port_id, key_type, l, pw, time_mode,
                                                               0, line, srv, &onu_id);
    }
    if (rc != 0) {
        gax_gpon_srvprofile_counter_minus(srv);
        gax_gpon_lineprofile_counter_minus(line);
        return rc;
    }
    _qel_pon_onucfg_onu_auth_hook(port_id, onu_id, llid);
    *onu_unit = ONU_ID_2_ONU_UNIT(port_id, onu_id);
    return 0;
}

// Works from the LLID record, so MAC, identity and LOID must have been stored before. An existing
// authorisation is used first; automatic authorisation is tried when there is none. onu_id is
// written only on success.
uint32_t qel_epon_drv_llid_auth_check(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t *onu_id) {
    llid_info info;
    uint32_t rc = qel_pon_drv_onu_db_llid_info_tbl_get(dev, pon, llid, &info);
    if (rc != 0) return rc;
    uint8_t port = PON_ID_TO_PORT_ID(dev, pon);
    uint16_t unit = 0;
    if (qel_epon_drv_llid_auth_process_handle(port, info.mac, &info.loid, &unit, nullptr) != 0) {
        const ctc_onu_base_info &b = info.base_info;
        rc = qel_epon_drv_llid_autoauth_process_handle(port, llid, info.mac, &info.loid,
                                                       b.vendor_id, b.onu_model, b.sw_version,
                                                       b.hw_version, &unit);
        if (rc != 0) return rc;
        // Reached just for an entry made a moment ago by automatic authorisation; one that was
        // found is not marked here.
        qel_pon_drv_onu_db_onu_auth_info_tbl_set_authed_flag(port, ONU_UNIT_2_ONU_ID(unit));
    }
    // The lookup returns a unit that includes the port, and the match may belong to another port.
    // The caller treats this error like any other refusal.
    if (ONU_UNIT_2_PORT_ID(unit) != port) {
        LLID_DEBUG("authed as onu(%d-%d), expect port is %d", ONU_UNIT_2_PORT_ID(unit),
                   ONU_UNIT_2_ONU_ID(unit), port);
        return APP_ONT_AUTH_IN_OTHER_PORT;
    }
    *onu_id = ONU_UNIT_2_ONU_ID(unit);
    return 0;
}

// Runs on the pool after the OAM event has set the status to discovered. Each stage ends in one of
// four ways: go on, stop quietly because the link or chip session is gone, fail with a short
// silence, or refuse with a long one. The ONU goes online only when all of them have passed.
int qel_epon_drv_llid_disc_handle(uint32_t unit, void *) {
    uint8_t dev = PHY_UNIT_2_DEV_ID(unit), pon = PHY_UNIT_2_PON_ID(unit),
            llid = PHY_UNIT_2_LLID(unit);
    if (!ids_ok(dev, pon, llid)) {
        zlog_err(ponm, "%s param error.", __func__);
        return 0;
    }
    uint8_t port = PON_ID_TO_PORT_ID(dev, pon);
    // Taken before the first OAM exchange, so a chip loss at any later point shows up as a
    // different value.
    const uint32_t session = qel_epon_drv_llid_chip_session(dev);
    fiber_restore(dev, pon);
    LLID_DEBUG("start to handle disc");
    uint8_t status = 0;
    // Read again here because the ONU may have been lost between the event and the start of this
    // job.
    if (qel_pon_drv_onu_db_llid_info_tbl_get_status(dev, pon, llid, &status) != 0 || status == 0 ||
        (status & LLID_STATUS_LOST)) {
        LLID_DEBUG("disc abort, record status is %x", status);
        return 0;
    }
    uint8_t mac[6];
    if (qel_pon_drv_onu_db_llid_info_tbl_get_mac(dev, pon, llid, mac) != 0) {
        LLID_DEBUG("abort, get record mac failed");
        return 0;
    }
    LLID_DEBUG("get record mac:%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
               mac[5]);
    if (qel_pon_drv_onu_db_onu_silence_tbl_check_silence(dev, pon, mac, llid)) return 0;
    // A step that failed because the chip went down meanwhile says nothing about the ONU: it is
    // not silenced, and registers again in the chip's new session.
    auto failed = [&] {
        if (qel_epon_drv_llid_chip_session(dev) != session) {
            LLID_DEBUG("disc abort, the chip went down meanwhile");
            return;
        }
        failure_tail(dev, pon, llid, mac);
    };

    // A missing CTC OAM or LOID answer is carried to the end of the job.
    bool no_ctc = false, no_loid = false;
    uint8_t ver = 0;
    // The chain stops at the first branch that applies. Both offers failing is not fatal yet, as
    // the ONU still goes through authorisation; a version that was agreed but then not confirmed,
    // or a failed identity read, ends the job.
    if (qel_epon_drv_llid_ctc_ver_nego(dev, pon, llid, &ver) != 0 &&
        qel_epon_drv_llid_ctc_ver20_nego(dev, pon, llid, &ver) != 0) {
        LLID_DEBUG("ctc ver nego failed");
        zlog_info(ponm, "\ncannot support ctc!");
        qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(dev, pon, llid, CTC_VER_NONE);
        no_ctc = true;
    } else if (qel_epon_drv_llid_ctc_ver_ack(dev, pon, llid, ver) != 0) {
        LLID_DEBUG("ctc ver nego ack failed");
        failed();
        return 0;
    } else if (qel_epon_drv_llid_base_info_get(dev, pon, llid, ver) != 0) {
        LLID_DEBUG("get base info failed");
        failed();
        return 0;
    }
    if (!no_ctc && qel_epon_drv_llid_loid_info_get(dev, pon, llid) != 0) {
        LLID_DEBUG("get loid info failed");
        no_loid = true;
    }
    // Stays all zero for an ONU without CTC OAM, whose power is not asked for.
    uint8_t optical[24] = {};
    if (!no_ctc) {
        int32_t ddm = qel_epon_drv_llid_ddm_info(dev, pon, llid, optical);
        if (ddm == -1) {
            zlog_info(ponm, "\nllid(%d-%d-%d) add to blacklist for low optical-power", dev, pon,
                      llid);
            // No failure tail here: the ONU has been black-listed by its MAC already, and a 10 s
            // entry would say something different.
            qel_epon_drv_llid_do_dereg(dev, pon, llid, __func__, __LINE__);
            return 0;
        }
        if (ddm != 0) {
            LLID_DEBUG("get optical info failed");
            failed();
            return 0;
        }
    }

    uint8_t onu_id = 0;
    if (qel_epon_drv_llid_auth_check(dev, pon, llid, &onu_id) != 0) {
        // Without its answers (the chip went down) the ONU may be refused for a LOID it never
        // got to send.
        if (no_ctc && qel_epon_drv_llid_chip_session(dev) != session) {
            LLID_DEBUG("disc abort, the chip went down meanwhile");
            return 0;
        }
        refuse(dev, pon, llid, mac);
        if (no_ctc) failed();
        return 0;
    }
    LLID_DEBUG("auth successfully");
    // The reading can be kept only now, since it is filed under the ONU id that authorisation has
    // just given. Clearing the time in the next step takes the ONU off the auto-find list.
    qel_pon_drv_onu_db_optical_store(port, onu_id, optical);
    qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(dev, pon, llid, 0);
    // An ONU can be authorised and still be switched off by the configuration. It is turned away
    // like a refused one, but without entering the auto-find list.
    if (qel_pon_drv_onu_db_onu_auth_info_tbl_should_deactive(port, onu_id)) {
        LLID_DEBUG("disc abort, set to be deactived, silence about %ds and dereg llid",
                   int(kRefuseSilence));
        qel_epon_onu_ctc_auth_proc(dev, pon, llid, 4, 1, nullptr);
        qel_pon_drv_onu_db_onu_silence_tbl_add(dev, pon, llid, mac,
                                               onu_db_uptime() + kRefuseSilence);
        qel_epon_drv_llid_do_dereg(dev, pon, llid, __func__, __LINE__);
        return 0;
    }
    // An ONU without CTC OAM or without a LOID answer is not taken online: it could not be
    // configured, and its identity is unsure.
    if (no_ctc || no_loid) {
        failed();
        return 0;
    }
    // The chip went down while the ONU was being discovered: the session the answers came from
    // is over, and the ONU registers again in the chip's new one. Looked at again after the ONU
    // is online, since the chip's loss may have taken its ONUs offline just before.
    if (qel_epon_drv_llid_chip_session(dev) != session) {
        LLID_DEBUG("disc abort, the chip went down meanwhile");
        return 0;
    }
    qel_epon_onu_ctc_auth_proc(dev, pon, llid, 3, 0, nullptr);
    qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(port, onu_id, llid, 1);
    if (qel_epon_drv_llid_chip_session(dev) != session) {
        LLID_DEBUG("disc abort, the chip went down meanwhile");
        qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(port, onu_id, llid, 0);
        return 0;
    }
    // The register hook and the conflict check come after the last session check, so an ONU whose
    // session has ended neither triggers the hook nor costs another port its authorisation.
    _qel_pon_onucfg_onu_register_hook(port, onu_id, llid);
    conflict_check(port, mac);
    // Queued under the same unit, so a lost event that arrives before it starts clears it with the
    // LLID's other pending work.
    queue_llid_job(qel_epon_drv_llid_init_handle, unit);
    return 0;
}

int qel_epon_drv_llid_init_handle(uint32_t unit, void *) {
    uint8_t dev = PHY_UNIT_2_DEV_ID(unit), pon = PHY_UNIT_2_PON_ID(unit),
            llid = PHY_UNIT_2_LLID(unit);
    if (!ids_ok(dev, pon, llid)) return 0;
    int32_t dev_id = epon_device_id_find_by_index(dev);
    if (dev_id >= 0) ess_llid_init(uint16_t(dev_id), pon, llid);
    // Comes last, so that traffic starts after the LLID has been set up. It is also done when no
    // device id was found and the set-up was skipped.
    qel_epon_drv_llid_traffic_enable(dev, pon, llid);
    return 0;
}

} // extern "C"
