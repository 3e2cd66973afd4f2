// PON port operations: switching a PON on and off, isolation, encryption, MAC learning, the
// port LED, and reading, searching and flushing a chip's forwarding table; and the adapter's
// OLT cases of the link.
#include "core/log.h"
#include "core/ponDaemon.h"
#include "driver/eponCmdId.h"
#include "driver/eponDrv.h"
#include "driver/epon_drv_link.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/hwAdapter.h"
#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/frontend_turn.h"
#include "platform/lyr/lyr.h"
#include "pon/poncfg.h"
#include "sdk/api/ess.h"
#include "sdk/api/sc_api.h"
#include "sdk/api/sc_fields.h"
#include "sdk/link/link.h"
#include "core/onuAlarm.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Turns a chip index and PON number into SDK calls, mostly by filling a zeroed byte record at
// named offsets and sending it with a mask of the fields to apply. Forwarding-table reads have two
// layers: one call sets the chip's search range and fetches a batch, and a walk repeats it, drops
// unusable entries and feeds the rest to either the filtered listing or the search by address.
// Both hold the chip's mutex for the whole walk. A table of small adapters at the end ties command
// numbers to these operations, and the init function registers it.
constexpr uint32_t kPonShutdownEvent = ONU_ALARM_PON_SHUTDOWN;
constexpr uint32_t kLogModPcfg = 6;
namespace fe = scf::fdb_entry;
constexpr size_t kFdbCfgLen = scf::fdb_cfg::size;
constexpr size_t kFlushLen = scf::fdb_flush::size;

// The search range and the batch read are two requests: walks of one chip go one at a time.
lyr::wait_mutex g_walk_mu[EPON_DEV_NUM];

uint32_t device(uint8_t dev) {
    return static_cast<uint32_t>(epon_device_id_find_by_index(dev));
}

bool dbg(uint32_t kind, uint32_t a, uint32_t b = 0) {
    return qel_epon_drv_debug_info_check(kind, a, b, 0) != 0;
}

// Fields sit at arbitrary byte offsets, so they are copied with memcpy; a cast pointer could break
// alignment and aliasing rules. The value is taken in host byte order.
template <typename T> T get(const uint8_t *p, size_t off) {
    T v;
    memcpy(&v, p + off, sizeof v);
    return v;
}

// Callers name T because it sets how many bytes are written: put<uint16_t>(p, off, 0) writes two,
// while a bare 0 would deduce int and write four, over the next field.
template <typename T> void put(uint8_t *p, size_t off, T v) {
    memcpy(p + off, &v, sizeof v);
}

// A failed read gives 0, which makes fill_entry report age 0 and lets the listing go on.
uint32_t aging_time(uint32_t d) {
    uint8_t cfg[kFdbCfgLen] = {};
    if (olt_l2_fdb_cfg_get(d, cfg) != 0) return 0;
    return get<uint32_t>(cfg, scf::fdb_cfg::age);
}

void table_header() {
    zlog_debug(ponm, "[DRV ]  Index    MAC                    VLAN    Aging-Status");
    zlog_debug(ponm, "[DRV ] -----------------------------------------------------------");
}

void table_footer() {
    zlog_debug(ponm, "[DRV ] -----------------------------------------------------------");
}

// An entry is used only when gone is 0 and valid is exactly 1; any other value in either byte
// drops it from the walk.
bool entry_counts(const uint8_t *e) {
    return e[fe::gone] == 0 && e[fe::valid] == 1;
}

// index is the position within the current batch, so it starts again at 0 with the next batch. The
// age shown is the raw value, not the scaled one of fill_entry.
void log_row(uint32_t index, const uint8_t *e) {
    char row[96];
    const uint8_t *m = e + fe::mac;
    snprintf(row, sizeof row, " %-4d     %02X:%02X:%02X:%02X:%02X:%02X      %-4d    %-d",
             static_cast<int>(index), m[0], m[1], m[2], m[3], m[4], m[5], get<uint16_t>(e, fe::vid),
             get<uint16_t>(e, fe::age));
    zlog_debug(ponm, "[DRV ] %s", row);
}

// Splits a forwarding key into PON (bits 9 and up) and LLID (low byte): key 1029 gives PON 2 and
// LLID 5. The result is 255 when no ONU is found, whatever the failed lookup left in onu_id.
uint8_t onu_of_key(uint8_t dev, uint16_t key) {
    uint8_t onu_id = 255;
    if (qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(
            PON_ID_TO_PORT_ID(dev, key >> 9), static_cast<uint8_t>(key & 0xFF), &onu_id) != 0)
        onu_id = 255;
    return onu_id;
}

// The raw age counts in 255ths of the aging time: with aging 300, a raw 128 gives 300 * 128 / 255
// = 150 and 255 gives the full 300. The product comes first to keep the precision of the division.
// The result is capped at 65535 to fit r.age, and onu_id is left to the caller.
void fill_entry(mac_table_entry &r, const uint8_t *e, uint32_t aging) {
    memcpy(r.mac, e + fe::mac, 6);
    r.vlan = get<uint16_t>(e, fe::vid);
    r.type = e[fe::type];
    uint32_t age = aging * get<uint16_t>(e, fe::age) / 255;
    r.age = static_cast<uint16_t>(age > 0xFFFF ? 0xFFFF : age);
}

// Runs fn(entry) over every counted entry of the walk, batch by batch; stops when fn says so.
template <typename F> void walk(uint8_t dev, uint8_t pon, const mac_table_filter *filter, F fn) {
    // One buffer serves all batches, so fn must copy out what it wants to keep.
    uint8_t buf[MAC_TABLE_BATCH * FDB_ENTRY_LEN];
    uint16_t start = 0;
    for (;;) {
        uint16_t next = 0, n = 0;
        if (_qel_epon_drv_mac_table_traverse(dev, pon, filter, start, &next, &n, buf) != 0 ||
            n == 0)
            return;
        // The second bound keeps a count above the batch size from carrying the read past buf.
        for (uint16_t i = 0; i < n && i < MAC_TABLE_BATCH; i++) {
            const uint8_t *e = buf + i * FDB_ENTRY_LEN;
            if (!entry_counts(e)) continue;
            log_row(i, e);
            if (!fn(e)) return;
        }
        // A short batch is the last one. When the total is an exact multiple of the batch size,
        // one more request is needed, which ends the walk with n at 0.
        if (n < MAC_TABLE_BATCH) return;
        start = next;
    }
}

uint32_t send_flush(uint32_t d, uint32_t mask, const uint8_t *cfg) {
    return olt_l2_fdb_flush_set(d, mask, cfg) == 0 ? 0 : APP_GENERAL_ERROR;
}

} // namespace

extern "C" {

// Switches the MAC first and the laser only if that succeeded. A nonzero shutdown means off, so
// the enable byte is its inverse. report asks for the LED and alarm of a shutdown and has no
// effect when switching on.
uint32_t qel_epon_drv_link_enable_set(uint8_t dev, uint8_t pon, uint8_t shutdown, uint8_t report) {
    uint32_t d = device(dev);
    uint8_t mac[scf::pon_mac::size] = {};
    mac[scf::pon_mac::enable] = shutdown ? 0 : 1;
    int32_t rc = olt_port_pon_mac_set(d, pon, scf::pon_mac::MB_ENABLE, mac);
    if (rc == 0) {
        static_assert(scf::pon_laser::tx == 0); // the first byte, the rest zero
        // The braces set only byte 0, which is why the assertion above pins tx to offset 0.
        uint8_t laser[scf::pon_laser::size] = {shutdown ? scf::pon_laser::OFF : scf::pon_laser::ON};
        rc = olt_port_pon_laser_set(d, pon, scf::pon_laser::MB_TX, laser);
    }
    if (dbg(DRV_DEBUG_PON, dev, pon))
        zlog_debug(ponm, "[DRV ] pon(%d-%d) %s, ret %d", dev, pon,
                   shutdown ? "shutdown" : "no shutdown", rc);
    if (!shutdown) {
        namespace pf = scf::psg_pon;
        // The zeroed record goes out first under the mode bit, then is filled with mode 2, enable
        // 1 and timer 30 and sent under M_ENABLE. Both calls share psg, so their order matters.
        // Their answers do not enter rc.
        uint8_t psg[pf::size] = {};
        olt_psg_pon_cfg_set(d, pon, pf::MB_MODE, psg);
        psg[pf::mode] = 2;
        psg[pf::enable] = 1;
        psg[pf::timer] = 30;
        olt_psg_pon_cfg_set(d, pon, pf::M_ENABLE, psg);
    }
    // Done last, so that the LED goes dark and the alarm is raised only for a shutdown that both
    // the MAC and the laser accepted.
    if (report && rc == 0 && shutdown) {
        uint8_t port_id = PON_ID_TO_PORT_ID(dev, pon);
        qel_epon_drv_port_led_set(port_id, 0);
        qel_epon_hw_onu_alarm_process(port_id, 0, kPonShutdownEvent, 0, 0, 0);
    }
    return rc == 0 ? 0 : APP_GENERAL_ERROR;
}

// One byte holds an isolation bit per PON, so it is read, changed in one bit and written back:
// isolating PON 3 sets 0x08 and keeps the other seven. A failed read returns early, because
// writing the zeroed record would clear the other PONs' bits. pon must be below 8.
uint32_t qel_epon_drv_link_p2p_set(uint8_t dev, uint8_t pon, uint8_t isolate) {
    uint32_t d = device(dev);
    const char *text = isolate ? "disable" : "enable";
    uint8_t cfg[scf::p2p_cfg::size] = {};
    int32_t rc = olt_p2p_cfg_get(d, cfg);
    if (rc != 0) {
        if (dbg(DRV_DEBUG_PON, dev, pon))
            zlog_debug(ponm, "[DRV ] pon(%d-%d) p2p %s, get cur cfg failed, ret %d", dev, pon, text,
                       rc);
        return APP_GENERAL_ERROR;
    }
    uint8_t &bits = cfg[scf::p2p_cfg::isolate];
    if (isolate)
        bits = static_cast<uint8_t>(bits | 1u << pon);
    else
        bits = static_cast<uint8_t>(bits & ~(1u << pon));
    rc = olt_p2p_cfg_set(d, scf::p2p_cfg::MB_ISOLATE, cfg);
    if (dbg(DRV_DEBUG_PON, dev, pon))
        zlog_debug(ponm, "[DRV ] pon(%d-%d) p2p %s, ret %d", dev, pon, text, rc);
    return rc == 0 ? 0 : APP_GENERAL_ERROR;
}

// Any nonzero mode becomes enable 1; the mode itself is only logged. The rekey time travels in the
// same call, also when encryption is turned off.
uint32_t qel_epon_drv_link_encrypt_set(uint8_t dev, uint8_t pon, uint8_t mode,
                                       uint32_t key_update_ms) {
    namespace cf = scf::crypto_pon;
    uint8_t cfg[cf::size] = {};
    cfg[cf::enable] = mode ? 1 : 0;
    put<uint32_t>(cfg, cf::rekey_ms, key_update_ms);
    int rc = ess_crypto_pon_cfg_set(static_cast<uint16_t>(device(dev)), pon,
                                    cf::MB_ENABLE | cf::MB_REKEY, cfg);
    if (dbg(DRV_DEBUG_PON, dev, pon))
        zlog_debug(ponm, "[DRV ] pon(%d-%d) set encrypt mode %d time %d, ret %d", dev, pon, mode,
                   static_cast<int>(key_update_ms), rc);
    return rc == 0 ? 0 : APP_GENERAL_ERROR;
}

uint32_t qel_epon_drv_link_mac_table_set(uint8_t dev, uint8_t learning, uint32_t aging_time) {
    int rc = ess_bdg_mode_set(static_cast<uint16_t>(device(dev)), 1, learning, aging_time);
    if (dbg(DRV_DEBUG_CHIP, dev))
        zlog_debug(ponm, "[DRV ] dev(%d) set mac-learning %d aging-time %d, ret %d", dev, learning,
                   static_cast<int>(aging_time), rc);
    return rc == 0 ? 0 : APP_GENERAL_ERROR;
}

void qel_epon_drv_port_led_set(uint8_t port_id, uint8_t state) {
    qel_epon_poncfg_led_set(port_id, state);
    uint8_t dev = PORT_ID_TO_DEV_ID(port_id), pon = PORT_ID_TO_PON_ID(port_id);
    if (dbg(DRV_DEBUG_PON, dev, pon))
        qellog_debug(kLogModPcfg, "[PCFG] pon(%d-%d) Set if %d led %d", dev, pon, port_id, state);
}

// Fetches one batch from position start after setting the chip's search range from the PON and the
// filter, which may be null. The range is set again on each call, so a walk resumes with next
// alone. No lock is taken here; the walkers hold the chip's mutex. The MAC and the type value are
// not passed to the chip, so the caller must compare them itself.
uint32_t _qel_epon_drv_mac_table_traverse(uint8_t dev, uint8_t pon,
                                          const struct mac_table_filter *filter, uint16_t start,
                                          uint16_t *next, uint16_t *count, uint8_t *entries) {
    bool by_onu = filter && (filter->flags & MAC_FILTER_ONU);
    if (dev >= qel_epon_drv_db_sys_max_dev_num_get() || !next || !count || !entries)
        return APP_INVALID_PARAM;
    if (by_onu && pon == MAC_TABLE_ALL_PONS) return APP_INVALID_PARAM;
    namespace sf = scf::fdb_srch;
    uint8_t cfg[sf::size] = {};
    cfg[sf::by_type] = filter && (filter->flags & MAC_FILTER_TYPE) ? 2 : 0;
    cfg[sf::scope] = 3;
    bool by_vlan = filter && (filter->flags & MAC_FILTER_VLAN);
    // A VLAN filter narrows the range to one VID; otherwise it spans 0 to 0x0FFF, the whole 12-bit
    // range.
    put<uint16_t>(cfg, sf::vid_lo, by_vlan ? filter->vlan : 0);
    put<uint16_t>(cfg, sf::vid_hi, by_vlan ? filter->vlan : 0x0FFF);
    put<uint16_t>(cfg, sf::port_map, 0x03FF);
    if (pon == MAC_TABLE_ALL_PONS) {
        put<uint16_t>(cfg, sf::pon_hi,
                      static_cast<uint16_t>(qel_epon_drv_db_dev_max_pon_num_get() - 1));
        put<uint16_t>(cfg, sf::key_hi, 2047);
    } else {
        // Each PON owns 512 keys: PON 2 covers 1024 to 1535. An ONU filter collapses both ends to
        // one key, so LLID 5 on that PON searches 1029 to 1029.
        uint16_t lo = static_cast<uint16_t>(pon * 512), hi = static_cast<uint16_t>(lo + 511);
        if (by_onu) {
            uint8_t llid = 0;
            if (qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(PON_ID_TO_PORT_ID(dev, pon),
                                                              filter->onu_id, &llid) != 0)
                return 1;
            lo = hi = static_cast<uint16_t>(lo + llid);
        }
        put<uint16_t>(cfg, sf::pon_lo, pon);
        put<uint16_t>(cfg, sf::pon_hi, pon);
        put<uint16_t>(cfg, sf::key_lo, lo);
        put<uint16_t>(cfg, sf::key_hi, hi);
    }
    uint32_t d = device(dev);
    int32_t rc = olt_l2_fdb_srch_set(d, cfg);
    if (rc != 0) {
        if (dbg(DRV_DEBUG_PON, dev, pon))
            zlog_debug(ponm, "[DRV ] pon(%d-%d) set fdb search cfg failed, ret %d", dev, pon, rc);
        return APP_GENERAL_ERROR;
    }
    rc = olt_l2_fdb_srch_entry_get(d, start, MAC_TABLE_BATCH, next, count, entries);
    if (rc != 0) {
        if (dbg(DRV_DEBUG_PON, dev, pon))
            zlog_debug(ponm, "[DRV ] pon(%d-%d) get fdb entry failed, ret %d", dev, pon, rc);
        return APP_GENERAL_ERROR;
    }
    return 0;
}

// Collects matching entries in an array grown by one batch at a time. The array comes from realloc
// and passes to the caller, who releases it with free. The return is 0 on every path, so only
// count tells whether rows were found.
uint32_t qel_epon_drv_link_mac_table_get(uint8_t dev, uint8_t pon, struct mac_table_query *query) {
    zlog_debug(ponm, "[DRV ] ------------- DEV %d PON %d MAC Address Table -------------", dev,
               pon);
    table_header();
    // Cleared before the early return, so that the caller gets an empty table and no stale
    // pointer.
    query->count = 0;
    query->entries = nullptr;
    if (dev >= EPON_DEV_NUM) {
        table_footer();
        return 0;
    }
    // Taken only after the range check, as dev indexes the mutex array, and held across the aging
    // read and all batches.
    lyr::frontend_turn_guard<lyr::wait_mutex> lk(g_walk_mu[dev]);
    uint32_t aging = aging_time(device(dev));
    const mac_table_filter &f = query->filter;
    uint32_t cap = 0;
    walk(dev, pon, &f, [&](const uint8_t *e) {
        if ((f.flags & MAC_FILTER_VLAN) && get<uint16_t>(e, fe::vid) != f.vlan) return true;
        if ((f.flags & MAC_FILTER_MAC) && memcmp(e + fe::mac, f.mac, 6) != 0) return true;
        if ((f.flags & MAC_FILTER_TYPE) && e[fe::type] != f.type) return true;
        if (query->count == cap) {
            // On failure realloc leaves the old block in place; query->entries keeps it and the
            // walk stops with the rows gathered so far.
            void *grown =
                realloc(query->entries, (cap + MAC_TABLE_BATCH) * sizeof(mac_table_entry));
            if (!grown) return false;
            query->entries = static_cast<mac_table_entry *>(grown);
            cap += MAC_TABLE_BATCH;
        }
        mac_table_entry &r = query->entries[query->count++];
        r = mac_table_entry{};
        fill_entry(r, e, aging);
        // With an ONU filter the search covered only that ONU's key, so no lookup is needed.
        r.onu_id =
            (f.flags & MAC_FILTER_ONU) ? f.onu_id : onu_of_key(dev, get<uint16_t>(e, fe::key));
        return true;
    });
    table_footer();
    return 0;
}

// Takes entry->mac as the search key and fills the same record from the first match, trying the
// chips in index order. Returns 1 and leaves entry unchanged when no chip yields the address.
uint32_t qel_epon_drv_link_mac_table_find(struct mac_table_entry *entry) {
    for (uint8_t dev = 0; dev < qel_epon_drv_db_sys_max_dev_num_get() && dev < EPON_DEV_NUM;
         dev++) {
        zlog_debug(ponm, "[DRV ] ------------- DEV %d MAC Address Table -------------", dev);
        table_header();
        lyr::frontend_turn_guard<lyr::wait_mutex> lk(g_walk_mu[dev]);
        uint32_t aging = aging_time(device(dev));
        bool found = false;
        walk(dev, MAC_TABLE_ALL_PONS, nullptr, [&](const uint8_t *e) {
            if (memcmp(e + fe::mac, entry->mac, 6) != 0) return true;
            fill_entry(*entry, e, aging);
            entry->onu_id = onu_of_key(dev, get<uint16_t>(e, fe::key));
            found = true;
            return false;
        });
        table_footer();
        if (found) return 0;
    }
    return 1;
}

// Flushes the 512 keys of one PON: PON 1 gives 512 to 1023. A chip that is not ready is refused
// before a record is built.
uint32_t qel_epon_drv_link_mac_table_flush(uint8_t dev, uint8_t pon) {
    if (!qel_epon_drv_db_dev_state_is_ready(dev)) {
        if (dbg(DRV_DEBUG_PON, dev, pon))
            zlog_debug(ponm, "[DRV ] pon(%d-%d) mac table flush failed, device is not online.", dev,
                       pon);
        return APP_PON_NOT_READY;
    }
    uint8_t cfg[kFlushLen] = {};
    put<uint16_t>(cfg, scf::fdb_flush::key_last, static_cast<uint16_t>(pon * 512 + 511));
    put<uint16_t>(cfg, scf::fdb_flush::key_first, static_cast<uint16_t>(pon * 512));
    uint32_t rc = send_flush(device(dev), scf::fdb_flush::MB_KEYS, cfg);
    if (dbg(DRV_DEBUG_PON, dev, pon))
        zlog_debug(ponm, "[DRV ] pon(%d-%d) mac table flush, ret %d", dev, pon, rc);
    return rc;
}

// Builds one flush record from the mode and sends it to each ready chip of the slot. An unknown
// mode returns before any chip is touched; otherwise the result is 0, also when chips were
// skipped.
uint32_t qel_epon_drv_slot_mac_table_flush(uint8_t slot, const struct mac_flush_req *req) {
    bool on = dbg(DRV_DEBUG_SYSTEM, slot);
    uint8_t cfg[kFlushLen] = {};
    uint32_t mask = 0;
    switch (req->mode) {
    case 0:
    case 1:
        mask = scf::fdb_flush::MB_PORTS;
        // Mode 0 is mode 1 with the fixed range 0 to 7; the request's first and last are then
        // ignored.
        put<uint16_t>(cfg, scf::fdb_flush::port_last, req->mode == 0 ? 7 : req->last);
        put<uint16_t>(cfg, scf::fdb_flush::port_first, req->mode == 0 ? 0 : req->first);
        if (on && req->mode == 0) zlog_debug(ponm, "[DRV ] slot(%d) mac table flush all.", slot);
        if (on && req->mode == 1)
            zlog_debug(ponm, "[DRV ] slot(%d) mac table flush port %d-%d.", slot, req->first,
                       req->last);
        break;
    case 2:
    case 3:
        mask = scf::fdb_flush::MB_STATIC;
        cfg[scf::fdb_flush::is_static] = req->mode == 3 ? 1 : 0;
        if (on)
            zlog_debug(ponm, "[DRV ] slot(%d) mac table flush %s.", slot,
                       req->mode == 3 ? "static" : "dynamic");
        break;
    case 4:
        mask = scf::fdb_flush::MB_VIDS;
        put<uint16_t>(cfg, scf::fdb_flush::vid_last, req->last);
        put<uint16_t>(cfg, scf::fdb_flush::vid_first, req->first);
        if (on)
            zlog_debug(ponm, "[DRV ] slot(%d) mac table flush vlan %d-%d.", slot, req->first,
                       req->last);
        break;
    default:
        if (on) zlog_debug(ponm, "[DRV ] slot(%d) mac table unknown flush mode.", slot);
        return APP_INVALID_PARAM;
    }
    for (uint8_t i = 0; i < qel_epon_drv_db_slot_max_dev_num_get(); i++) {
        uint8_t dev = SLOT_DEV_TO_DEV_ID(slot, i);
        if (!qel_epon_drv_db_dev_state_is_ready(dev)) {
            if (dbg(DRV_DEBUG_CHIP, dev))
                zlog_debug(ponm, "[DRV ] dev(%d) mac table flush failed, device is not ready.",
                           dev);
            continue;
        }
        send_flush(device(dev), mask, cfg);
    }
    return 0;
}

} // extern "C"

namespace {

// buf is untyped, so T must be the type that belongs to the command. Flush requests use it as
// input, the get commands mostly as output.
template <typename T> T *out(const hw_olt_req *r) {
    return static_cast<T *>(r->buf);
}

struct OltCase {
    uint32_t table, cmd;
    hw_olt_case fn;
};

// Lambdas without captures convert to the plain function pointer in OltCase. Clearing the port
// statistics stands in the GET table, so its caller must use that table.
const OltCase kCases[] = {
    {HW_OLT_GET, OLT_GET_LINK_STATUS,
     [](const hw_olt_req *r) {
         return qel_epon_drv_link_status_get(r->dev_id, r->pon_id, out<uint8_t>(r));
     }},
    {HW_OLT_GET, OLT_GET_LINK_DDM_INFO,
     [](const hw_olt_req *r) {
         return qel_epon_drv_link_ddm_info_get(r->dev_id, r->pon_id, out<pon_ddm_info>(r));
     }},
    {HW_OLT_GET, OLT_GET_LINK_DDM_INFO_REMOTE,
     [](const hw_olt_req *r) {
         return qel_epon_drv_link_ddm_info_remote_get(r->dev_id, r->pon_id, out<pon_ddm_info>(r));
     }},
    {HW_OLT_GET, OLT_GET_LINK_SFP_INFO,
     [](const hw_olt_req *r) {
         return qel_epon_drv_link_sfp_info_get(r->dev_id, r->pon_id, out<pon_sfp_info>(r));
     }},
    {HW_OLT_GET, OLT_GET_PORT_STATS,
     [](const hw_olt_req *r) {
         return qel_epon_drv_port_olc4_stats_get(r->dev_id, r->pon_id, out<olc4_port_stats>(r));
     }},
    {HW_OLT_GET, OLT_GET_PORT_STATS_CLEAR,
     [](const hw_olt_req *r) { return qel_epon_drv_port_olc4_stats_clear(r->dev_id, r->pon_id); }},
    {HW_OLT_GET, OLT_GET_LINK_TRX_WORK_PARAM,
     [](const hw_olt_req *r) {
         return qel_epon_drv_link_trx_work_param_get(r->dev_id, r->pon_id, r->buf);
     }},
    {HW_OLT_GET, OLT_GET_DEV_VLAN_TYPE,
     [](const hw_olt_req *r) { return qel_epon_dev_vlan_type_get(r->dev_id, out<uint16_t>(r)); }},
    {HW_OLT_GET, OLT_GET_LINK_MAC_TABLE,
     [](const hw_olt_req *r) {
         return qel_epon_drv_link_mac_table_get(r->dev_id, r->pon_id, out<mac_table_query>(r));
     }},
    {HW_OLT_GET, OLT_GET_LINK_MAC_TABLE_FIND,
     [](const hw_olt_req *r) { return qel_epon_drv_link_mac_table_find(out<mac_table_entry>(r)); }},
    {HW_OLT_SET, OLT_SET_LINK_MAC_TABLE_FLUSH,
     [](const hw_olt_req *r) { return qel_epon_drv_link_mac_table_flush(r->dev_id, r->pon_id); }},
    {HW_OLT_SET, OLT_SET_SLOT_MAC_TABLE_FLUSH,
     [](const hw_olt_req *r) {
         return qel_epon_drv_slot_mac_table_flush(r->slot_id, out<mac_flush_req>(r));
     }},
    {HW_OLT_SET, OLT_SET_ROGUE_MANUAL_DETECT,
     [](const hw_olt_req *r) { return qel_epon_drv_rogue_manual_detect(r->port_id); }},
};

} // namespace

extern "C" void qel_epon_drv_link_cmd_init(void) {
    for (const auto &c : kCases) qel_epon_hw_olt_case_set(c.table, c.cmd, c.fn);
}
