// The LLID table (one record per chip, PON and LLID, each with its own semaphore) and the ONU
// model capability table.
#include <string.h>

#include "core/ponDaemon.h"
#include "driver/epon_drv_onu_ext_model.h"
#include "driver/epon_drv_onu.h"
#include "driver/epon_drv_onu_cfg_disp.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_dba.h"
#include "driver/epon_drv_link.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "driver/hwAdapter.h"
#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"
#include "core/onuAlarm.h"

namespace {

constexpr uint32_t kAutofindEvent = ONU_ALARM_AUTOFIND;
constexpr uint32_t kModelCapAge = 300; // s after which a model's learning is forgotten
constexpr uint8_t kFailLimit = 9;      // the bit is set at the failure after ten in a row

// The records lie flat with the LLID running fastest: with 4 PONs per chip and 64 LLIDs per PON,
// chip 1, PON 2, LLID 5 is record (1 x 4 + 2) x 64 + 5 = 389. The result is nullptr before the
// table exists or when an index is out of range, so a single test of it covers all the checks.
llid_info_rec *rec_of(uint32_t dev, uint32_t pon, uint32_t llid) {
    llid_info_tbl *t = p_llid_info_tbl;
    if (!t || dev >= t->devs || pon >= t->dev_pons || llid >= t->pon_llids) return nullptr;
    return &t->recs[(dev * t->dev_pons + pon) * t->pon_llids + llid];
}

// Scans over a PON call this first: their loops read pon_llids straight from the table and use
// rec_of without testing its result, which holds only once the table exists and both indexes are
// in range.
bool port_ok(uint32_t dev, uint32_t pon) {
    llid_info_tbl *t = p_llid_info_tbl;
    return t && dev < t->devs && pon < t->dev_pons;
}

// Holds one record's semaphore for a scope, so that an early return out of a scan or a getter
// still releases it. The pointer must have been checked before, because the constructor
// dereferences it.
struct LYR_SCOPED_CAPABILITY RecLock {
    llid_info_rec *r;
    bool ok;
    explicit RecLock(llid_info_rec *rec) LYR_ACQUIRE(rec->sem) : r(rec), ok(true) { r->sem.lock(); }
    ~RecLock() LYR_RELEASE() { r->sem.unlock(); }
    RecLock(const RecLock &) = delete;
    RecLock &operator=(const RecLock &) = delete;
};

// Runs f on the record of a registered LLID under its semaphore: 4, 5, 16 or f's result.
template <typename F> uint32_t with_registered(uint8_t dev, uint8_t pon, uint8_t llid, F f) {
    llid_info_rec *r = rec_of(dev, pon, llid);
    if (!r) return APP_INVALID_PARAM;
    RecLock lk(r);
    if (!lk.ok) return APP_INNER_ERROR;
    if (r->info.status == LLID_STATUS_NONE) return APP_LLID_NOT_REGISTERED;
    // f hands its data out through what it captures; its own return value is not used. It runs
    // with the semaphore held, so everything it copies belongs to one state of the record.
    f(r->info);
    return 0;
}

// The same walk without the registration test. The setters need it, since a record is filled, and
// its status moved off LLID_STATUS_NONE, while it still counts as unregistered.
template <typename F> uint32_t with_any(uint8_t dev, uint8_t pon, uint8_t llid, F f) {
    llid_info_rec *r = rec_of(dev, pon, llid);
    if (!r) return APP_INVALID_PARAM;
    RecLock lk(r);
    if (!lk.ok) return APP_INNER_ERROR;
    f(r->info);
    return 0;
}

// The auto-find threshold, read once per call: now - aging, or 0 (every non-zero stamp).
uint32_t autofind_threshold() {
    uint32_t now = onu_db_uptime();
    uint16_t aging = 300;
    qel_epon_drv_db_sys_autofind_aging_get(&aging);
    // With an uptime of 1000 and an aging time of 300 the threshold is 700: a stamp of 701 is
    // still listed, one of 700 is not. The comparison with now also keeps the unsigned subtraction
    // from wrapping shortly after a start.
    return aging != 0 && now >= aging ? now - aging : 0;
}

// The caller holds the record's semaphore. The comparison is strict, so a stamp of 0 fails even
// against a threshold of 0, which makes 0 the mark for a record that is not on the list.
bool on_autofind(const llid_info &i, uint32_t threshold) {
    return i.status != LLID_STATUS_NONE && i.autofind_ts > threshold;
}

bool llid_debug(uint8_t dev, uint8_t pon, uint8_t llid) {
    return qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, dev, pon, llid) != 0;
}

// Takes the record off the auto-find list; the chip flush follows after the release.
uint32_t del_autofind_at(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t threshold,
                         const uint8_t *mac) {
    // The pointer is not tested here: callers must have checked the indexes, by rec_of or by
    // port_ok and the loop bound.
    llid_info_rec *r = rec_of(dev, pon, llid);
    {
        RecLock lk(r);
        if (!lk.ok) return APP_INNER_ERROR;
        // The tests and the removal share one hold of the semaphore, so the record that is checked
        // is the one that is removed. A nullptr mac accepts whatever address the record has.
        if (!on_autofind(r->info, threshold)) return APP_LLID_NOT_REGISTERED;
        if (mac && memcmp(r->info.mac, mac, 6) != 0) return APP_LLID_NOT_REGISTERED;
        // Both fields change together: the zero stamp ends the listing, and the status makes the
        // whole record unregistered for the getters as well.
        r->info.autofind_ts = 0;
        r->info.status = LLID_STATUS_NONE;
    }
    qel_epon_drv_llid_record_flush(dev, pon, llid);
    return 0;
}

} // namespace

extern "C" {

struct llid_info_tbl *p_llid_info_tbl;
struct onu_model_cap_tbl_t onu_model_cap_tbl;
uint32_t (*onu_db_uptime)(void) = lyr_uptime_s;
// Guards the model capability table. The OAM functions copy the model out of the LLID record first
// and lock this after that record's semaphore is released, so they do not hold the two together.
static lyr::mutex g_model_cap_mutex{"g_model_cap_mutex"};

uint32_t qel_epon_drv_onu_db_llid_info_tbl_init(uint8_t devs, uint8_t dev_pons, uint8_t pon_llids) {
    // A repeated call keeps the existing table with its records and ignores the dimensions it is
    // given.
    if (p_llid_info_tbl) return 0;
    qel_epon_drv_dim_llid_set(devs, dev_pons, pon_llids);
    auto *t = static_cast<llid_info_tbl *>(calloc(1, sizeof(llid_info_tbl)));
    if (!t) return APP_NO_MEMORY;
    size_t n = static_cast<size_t>(devs) * dev_pons * pon_llids;
    // calloc may return nullptr for zero elements, which would look like a lack of memory, so at
    // least one record is requested.
    t->recs = static_cast<llid_info_rec *>(calloc(n ? n : 1, sizeof(llid_info_rec)));
    if (!t->recs) {
        free(t);
        return APP_NO_MEMORY;
    }
    t->devs = devs;
    t->dev_pons = dev_pons;
    t->pon_llids = pon_llids;
    // calloc runs no constructors, so each semaphore is built in place. The global pointer is set
    // only after that: until then rec_of finds no table and the lookups answer with an invalid
    // parameter instead of locking an unbuilt semaphore.
    for (size_t i = 0; i < n; i++) new (&t->recs[i].sem) lyr::mutex("llid_info_rec::sem");
    p_llid_info_tbl = t;
    return 0;
}

void qel_epon_drv_onu_db_onu_model_cap_init(void) {
    lyr::lock_guard lk(g_model_cap_mutex);
    if (onu_model_cap_tbl.entries) return;
    onu_model_cap_tbl.entries =
        static_cast<onu_model_cap_entry *>(calloc(ONU_MODEL_CAP_NUM, sizeof(onu_model_cap_entry)));
    if (!onu_model_cap_tbl.entries) {
        if (qel_epon_drv_debug_info_check(DRV_DEBUG_SYSTEM, 0, 0, 0))
            zlog_debug(ponm, "[DRV ] can not get memory for onu model cap tbl");
        return;
    }
    // Set only once the entries exist. After a failed allocation the count stays 0, so the
    // searches below do not touch the null pointer: outcomes go unrecorded and operations are
    // reported as supported.
    onu_model_cap_tbl.count = ONU_MODEL_CAP_NUM;
}

/* Getters. */

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get(uint8_t dev, uint8_t pon, uint8_t llid,
                                              struct llid_info *info) {
    if (!info) return APP_INVALID_PARAM;
    return with_registered(dev, pon, llid, [&](const llid_info &i) { *info = i; });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_model(uint8_t dev, uint8_t pon, uint8_t llid,
                                                    uint8_t *model) {
    if (!model) return APP_INVALID_PARAM;
    return with_registered(dev, pon, llid, [&](const llid_info &i) {
        // The caller's buffer must take the whole onu_model field; the OAM functions below pass
        // four bytes.
        memcpy(model, i.base_info.onu_model, sizeof i.base_info.onu_model);
    });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_ext_model(uint8_t dev, uint8_t pon, uint8_t llid,
                                                        uint8_t *ext_model) {
    if (!ext_model) return APP_INVALID_PARAM;
    return with_registered(dev, pon, llid, [&](const llid_info &i) {
        memcpy(ext_model, i.ext_model, sizeof i.ext_model);
    });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_ver_info(uint8_t dev, uint8_t pon, uint8_t llid,
                                                       struct onu_ver_info *ver) {
    if (!ver) return APP_INVALID_PARAM;
    return with_registered(dev, pon, llid, [&](const llid_info &i) {
        const ctc_onu_base_info &b = i.base_info;
        memcpy(ver->vendor_id, b.vendor_id, sizeof ver->vendor_id);
        memcpy(ver->onu_model, b.onu_model, sizeof ver->onu_model);
        memcpy(ver->hw_version, b.hw_version, sizeof ver->hw_version);
        memcpy(ver->sw_version, b.sw_version, sizeof ver->sw_version);
        memcpy(ver->mac, b.mac, sizeof ver->mac);
        // The CTC version comes from the record itself and the other fields from its base
        // information; one hold of the semaphore covers both.
        ver->ctc_ver = i.ctc_ver;
        memcpy(ver->fw_version, b.fw_version, sizeof ver->fw_version);
        memcpy(ver->chip_vendor_id, b.chip_vendor_id, sizeof ver->chip_vendor_id);
        memcpy(ver->chip_model, b.chip_model, sizeof ver->chip_model);
        ver->chip_revision = b.chip_revision;
        memcpy(ver->chip_date, b.chip_date, sizeof ver->chip_date);
    });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_cap(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  uint8_t *cap) {
    if (!cap) return APP_INVALID_PARAM;
    return with_registered(dev, pon, llid, [&](const llid_info &i) {
        // Copies the tail of the base information, from the capability offset to the end of the
        // structure, so the caller's buffer must hold the structure's size less that offset.
        memcpy(cap, reinterpret_cast<const uint8_t *>(&i.base_info) + CTC_BASE_INFO_CAP_OFFSET,
               sizeof i.base_info - CTC_BASE_INFO_CAP_OFFSET);
    });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_ctc_ver(uint8_t dev, uint8_t pon, uint8_t llid,
                                                      uint8_t *ver) {
    if (!ver) return APP_INVALID_PARAM;
    return with_registered(dev, pon, llid, [&](const llid_info &i) { *ver = i.ctc_ver; });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_remote_info(uint8_t dev, uint8_t pon, uint8_t llid,
                                                          uint8_t *info) {
    if (!info) return APP_INVALID_PARAM;
    return with_registered(dev, pon, llid, [&](const llid_info &i) {
        memcpy(info, i.remote_info, sizeof i.remote_info);
    });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_loid(uint8_t dev, uint8_t pon, uint8_t llid,
                                                   struct onu_loid_info *loid) {
    if (!loid) return APP_INVALID_PARAM;
    return with_registered(dev, pon, llid, [&](const llid_info &i) { *loid = i.loid; });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_mac(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  uint8_t *mac) {
    if (!mac) return APP_INVALID_PARAM;
    return with_registered(dev, pon, llid,
                           [&](const llid_info &i) { memcpy(mac, i.mac, sizeof i.mac); });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_status(uint8_t dev, uint8_t pon, uint8_t llid,
                                                     uint8_t *status) {
    // Reads one byte without the semaphore, so a caller does not wait for a holder. Unlike the
    // getters built on with_registered it accepts an unregistered record and returns that status
    // as the answer.
    llid_info_rec *r = rec_of(dev, pon, llid);
    if (!r || !status) return APP_INVALID_PARAM;
    *status = __atomic_load_n(&r->info.status, __ATOMIC_RELAXED);
    return 0;
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_rogue_flag(uint8_t dev, uint8_t pon, uint8_t llid,
                                                         uint8_t *flag) {
    // Read without the semaphore like the status, which is why set_rogue_flag stores the byte
    // atomically. The LLID need not be registered.
    llid_info_rec *r = rec_of(dev, pon, llid);
    if (!r || !flag) return APP_INVALID_PARAM;
    *flag = __atomic_load_n(&r->info.rogue_flag, __ATOMIC_RELAXED);
    return 0;
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver(uint8_t dev, uint8_t pon, uint8_t llid) {
    uint8_t ver = 0;
    // An unregistered LLID is no error here: the version held in its record is returned as it
    // stands.
    uint32_t rc = with_any(dev, pon, llid, [&](const llid_info &i) { ver = i.ctc_ver; });
    return rc ? rc : ver;
}

/* Setters. */

uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_status(uint8_t dev, uint8_t pon, uint8_t llid,
                                                     uint8_t status) {
    return with_any(dev, pon, llid, [&](llid_info &i) {
        if (llid_debug(dev, pon, llid))
            zlog_debug(ponm, "[DRV ] llid(%d-%d-%d) set status form %d to %d", dev, pon, llid,
                       i.status, status);
        // Atomic although the semaphore is held, because get_status and the scan in get_by_mac
        // read this byte without it. Relaxed order is enough, as get_by_mac takes the semaphore
        // before it looks at other fields.
        __atomic_store_n(&i.status, status, __ATOMIC_RELAXED);
    });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(uint8_t dev, uint8_t pon, uint8_t llid,
                                                      uint8_t ver) {
    return with_any(dev, pon, llid, [&](llid_info &i) { i.ctc_ver = ver; });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_distance(uint8_t dev, uint8_t pon, uint8_t llid,
                                                       uint32_t distance) {
    // The value is kept in 16 bits, so it must not exceed 65535; the same holds for the round trip
    // value in the next setter.
    return with_any(dev, pon, llid,
                    [&](llid_info &i) { i.distance = static_cast<uint16_t>(distance); });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_rtt(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  uint32_t rtt) {
    return with_any(dev, pon, llid, [&](llid_info &i) { i.rtt = static_cast<uint16_t>(rtt); });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_mac(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  const uint8_t *mac) {
    if (!mac) return APP_INVALID_PARAM;
    return with_any(dev, pon, llid, [&](llid_info &i) { memcpy(i.mac, mac, sizeof i.mac); });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_remote_info(uint8_t dev, uint8_t pon, uint8_t llid,
                                                          const uint8_t *info) {
    if (!info) return APP_INVALID_PARAM;
    return with_any(dev, pon, llid,
                    [&](llid_info &i) { memcpy(i.remote_info, info, sizeof i.remote_info); });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_loid(uint8_t dev, uint8_t pon, uint8_t llid,
                                                   const struct onu_loid_info *loid) {
    if (!loid) return APP_INVALID_PARAM;
    return with_any(dev, pon, llid, [&](llid_info &i) { i.loid = *loid; });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_base_info(uint8_t dev, uint8_t pon, uint8_t llid,
                                                        const struct ctc_onu_base_info *info) {
    if (!info) return APP_INVALID_PARAM;
    return with_any(dev, pon, llid, [&](llid_info &i) {
        i.base_info = *info;
        // The extended model is worked on in the same hold of the semaphore as the base
        // information it is given, so a getter cannot see the new one beside the old other.
        qel_pon_drv_onu_ext_model_identify(&i.base_info, i.ext_model);
    });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_rogue_flag(uint8_t dev, uint8_t pon, uint8_t llid,
                                                         uint8_t flag) {
    return with_any(dev, pon, llid, [&](llid_info &i) {
        if (llid_debug(dev, pon, llid))
            zlog_debug(ponm, "[DRV ] llid(%d-%d-%d) set rogue_flag form %d to %d", dev, pon, llid,
                       i.rogue_flag, flag);
        __atomic_store_n(&i.rogue_flag, flag, __ATOMIC_RELAXED);
    });
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(uint8_t dev, uint8_t pon, uint8_t llid,
                                                          uint32_t ts) {
    return with_any(dev, pon, llid, [&](llid_info &i) {
        // A stamp of 0 takes the record off the list without an alarm; any other value raises one,
        // also when the record was listed already.
        if (ts != 0) {
            // The event path only queues, so raising it under the record's semaphore is safe.
            uint32_t sub = static_cast<uint32_t>(i.mac[4]) << 8 | i.mac[5];
            // The six address bytes travel in two numbers: bytes 1, 2, 3, 4, 5, 6 give value
            // 0x01020304 and sub 0x0506. They are read from the record, so the MAC address has to
            // be set before the stamp.
            uint32_t value = static_cast<uint32_t>(i.mac[0]) << 24 |
                             static_cast<uint32_t>(i.mac[1]) << 16 |
                             static_cast<uint32_t>(i.mac[2]) << 8 | i.mac[3];
            qel_epon_hw_onu_alarm_process(PON_ID_TO_PORT_ID(dev, pon), EPON_PORT_ALL_ONU,
                                          kAutofindEvent, 0, sub, value);
        }
        i.autofind_ts = ts;
    });
}

/* Auto-find list. */

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_autofind(uint8_t dev, uint8_t pon, uint8_t llid,
                                                       struct llid_info *info) {
    llid_info_rec *r = rec_of(dev, pon, llid);
    if (!r) return APP_INVALID_PARAM;
    uint32_t threshold = autofind_threshold();
    RecLock lk(r);
    if (!lk.ok) return APP_INNER_ERROR;
    if (!on_autofind(r->info, threshold)) return APP_LLID_NOT_REGISTERED;
    // Without a destination the call still tells by its return code whether the LLID is listed.
    if (info) *info = r->info;
    return 0;
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_first_autofind(uint8_t dev, uint8_t pon,
                                                             uint8_t *llid,
                                                             struct llid_info *info) {
    if (!port_ok(dev, pon) || !llid || !info) return APP_INVALID_PARAM;
    uint32_t threshold = autofind_threshold();
    // The scan starts at the caller's *llid, so passing the found LLID plus 1 continues the walk
    // through the list.
    for (uint32_t l = *llid; l < p_llid_info_tbl->pon_llids; l++) {
        llid_info_rec *r = rec_of(dev, pon, l);
        RecLock lk(r);
        if (!lk.ok) return APP_INNER_ERROR;
        if (on_autofind(r->info, threshold)) {
            *info = r->info;
            *llid = static_cast<uint8_t>(l);
            return 0;
        }
    }
    *llid = p_llid_info_tbl->pon_llids;
    // *llid is now one past the last LLID, for example 64 on a PON of 64, so a further call with
    // it finds nothing either.
    return APP_LLID_NOT_REGISTERED;
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_autofind_by_mac(uint8_t dev, uint8_t pon,
                                                              const uint8_t *mac, uint8_t *llid,
                                                              struct llid_info *info) {
    if (!port_ok(dev, pon) || !mac || !llid) return APP_INVALID_PARAM;
    uint32_t threshold = autofind_threshold();
    *llid = 0;
    // The search covers the whole PON whatever *llid held on entry. After a failure *llid is 0,
    // which is also a valid LLID, so only the return code tells whether a record was found.
    for (uint32_t l = 0; l < p_llid_info_tbl->pon_llids; l++) {
        llid_info_rec *r = rec_of(dev, pon, l);
        RecLock lk(r);
        if (!lk.ok) return APP_INNER_ERROR;
        if (on_autofind(r->info, threshold) && memcmp(r->info.mac, mac, 6) == 0) {
            *llid = static_cast<uint8_t>(l);
            if (info) *info = r->info;
            return 0;
        }
    }
    return APP_LLID_NOT_REGISTERED;
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_autofind_num(uint8_t dev, uint8_t pon) {
    if (!port_ok(dev, pon)) return APP_INVALID_PARAM;
    uint32_t threshold = autofind_threshold();
    uint32_t n = 0;
    for (uint32_t l = 0; l < p_llid_info_tbl->pon_llids; l++) {
        llid_info_rec *r = rec_of(dev, pon, l);
        RecLock lk(r);
        // Records are locked one at a time, so entries may come and go during the count; the
        // threshold is the same for all of them.
        if (lk.ok && on_autofind(r->info, threshold)) n++;
    }
    return n;
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_del_first_autofind(uint8_t dev, uint8_t pon,
                                                             uint8_t *llid) {
    if (!port_ok(dev, pon) || !llid) return APP_INVALID_PARAM;
    uint32_t threshold = autofind_threshold();
    for (uint32_t l = *llid; l < p_llid_info_tbl->pon_llids; l++) {
        uint32_t rc = del_autofind_at(dev, pon, static_cast<uint8_t>(l), threshold, nullptr);
        // An LLID that is not listed moves the scan on, while another error ends it. *llid is
        // written only after a removal, so on failure it still holds the starting point.
        if (rc == APP_LLID_NOT_REGISTERED) continue;
        if (rc == 0) *llid = static_cast<uint8_t>(l);
        return rc;
    }
    return APP_LLID_NOT_REGISTERED;
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_del_autofind_by_llid(uint8_t dev, uint8_t pon,
                                                               uint8_t llid) {
    // This test is needed because del_autofind_at uses the record pointer unchecked.
    if (!rec_of(dev, pon, llid)) return APP_INVALID_PARAM;
    return del_autofind_at(dev, pon, llid, autofind_threshold(), nullptr);
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_del_autofind_by_mac(uint8_t dev, uint8_t pon,
                                                              const uint8_t *mac) {
    if (!port_ok(dev, pon) || !mac) return APP_INVALID_PARAM;
    uint32_t threshold = autofind_threshold();
    for (uint32_t l = 0; l < p_llid_info_tbl->pon_llids; l++) {
        // The address is compared inside the call, under the semaphore, and not looked up
        // beforehand, so the record cannot change between match and removal. The first match ends
        // the scan, and further records with the same address stay.
        uint32_t rc = del_autofind_at(dev, pon, static_cast<uint8_t>(l), threshold, mac);
        if (rc != APP_LLID_NOT_REGISTERED) return rc;
    }
    return APP_LLID_NOT_REGISTERED;
}

/* Registered records. */

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_by_mac(uint8_t dev, uint8_t pon, const uint8_t *mac,
                                                     uint8_t *llid, struct llid_info *info) {
    if (!port_ok(dev, pon) || !mac || !llid) return APP_INVALID_PARAM;
    // The start is the caller's *llid, so it must be set before the call, 0 for the whole PON. It
    // keeps that value when nothing matches.
    for (uint32_t l = *llid; l < p_llid_info_tbl->pon_llids; l++) {
        llid_info_rec *r = rec_of(dev, pon, l);
        // A record not registered cannot match: its status byte is read as the status read does,
        // so that a port's unused LLIDs cost no semaphore each.
        if (__atomic_load_n(&r->info.status, __ATOMIC_RELAXED) == LLID_STATUS_NONE) continue;
        RecLock lk(r);
        if (!lk.ok) return APP_INNER_ERROR;
        // The status is tested again because the first read was made without the semaphore and the
        // record may have been removed since.
        if (r->info.status != LLID_STATUS_NONE && memcmp(r->info.mac, mac, 6) == 0) {
            *llid = static_cast<uint8_t>(l);
            if (info) *info = r->info;
            return 0;
        }
    }
    return APP_LLID_NOT_REGISTERED;
}

uint32_t qel_pon_drv_onu_db_llid_info_tbl_get_first_by_loid(uint8_t dev, uint8_t pon,
                                                            const char *loid, const char *password,
                                                            uint8_t *llid, struct llid_info *info) {
    if (!port_ok(dev, pon) || !loid || !password || !llid) return APP_INVALID_PARAM;
    for (uint32_t l = *llid; l < p_llid_info_tbl->pon_llids; l++) {
        llid_info_rec *r = rec_of(dev, pon, l);
        RecLock lk(r);
        if (!lk.ok) return APP_INNER_ERROR;
        const llid_info &i = r->info;
        // The comparison runs over the full field width, so the caller's loid must be a buffer of
        // ONU_LOID_LEN bytes, padded in the same way as the stored one.
        if (i.status == LLID_STATUS_NONE || memcmp(i.loid.loid, loid, ONU_LOID_LEN) != 0) continue;
        // A password that starts with a zero byte means that the LOID alone decides; otherwise all
        // ONU_PASSWORD_LEN bytes must match.
        if (password[0] != 0 && memcmp(i.loid.password, password, ONU_PASSWORD_LEN) != 0) continue;
        *llid = static_cast<uint8_t>(l);
        if (info) *info = i;
        return 0;
    }
    return APP_LLID_NOT_REGISTERED;
}

/* Model capability learning. */

uint32_t qel_epon_drv_onu_db_onu_set_oam_support(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t op,
                                                 uint8_t success) {
    uint8_t raw[4];
    uint32_t rc = qel_pon_drv_onu_db_llid_info_tbl_get_model(dev, pon, llid, raw);
    if (rc) return rc;
    // op serves both as the index into fail_count and as the bit number in unsupported, so just 0
    // and 1 are let through.
    if (op > 1) return APP_INVALID_PARAM;
    uint32_t model;
    // The four bytes are compared as one number. memcpy avoids an unaligned read, and as the
    // lookup below converts them in the same way, the byte order does not matter.
    memcpy(&model, raw, sizeof model);
    uint32_t now = onu_db_uptime();
    lyr::lock_guard lk(g_model_cap_mutex);
    onu_model_cap_entry *e = nullptr, *free_e = nullptr, *old_e = nullptr;
    for (uint32_t k = 0; k < onu_model_cap_tbl.count; k++) {
        onu_model_cap_entry &c = onu_model_cap_tbl.entries[k];
        // An entry of the same model ends the search and takes precedence over a free or aged one
        // noted on the way, so a model does not get a second entry.
        if (c.in_use && c.model == model) {
            e = &c;
            break;
        }
        if (!c.in_use && !free_e) free_e = &c;
        // An entry last updated at 1000 is kept up to 1300 and may be taken over from 1301. The
        // first such entry is noted, not the oldest.
        if (c.in_use && !old_e && now > c.last_update + kModelCapAge) old_e = &c;
    }
    if (!e && free_e) e = free_e;
    // Taken over only when no entry is free, as this drops what was learned about another model.
    // The entry is cleared first, or the failure counts of the old model would be charged to the
    // new one.
    if (!e && old_e) {
        *old_e = onu_model_cap_entry{};
        e = old_e;
    }
    if (!e) return 0; // full: the outcome is not recorded
    e->model = model;
    e->in_use = 1;
    // A success and a failure both restart the aging time, so a model that keeps reporting
    // outcomes keeps its entry.
    e->last_update = now;
    if (success) {
        // One success is enough to undo the verdict: for op 1 the mask removes bit value 2, so 3
        // becomes 1 and op 0 keeps its own state. The count restarts, so only failures in a row
        // add up.
        e->unsupported = static_cast<uint16_t>(e->unsupported & ~(1u << op));
        e->fail_count[op] = 0;
    } else if (e->fail_count[op] > kFailLimit) {
        // Ten failures bring the count from 0 to 10, since a count of 9 still takes the other
        // branch; the eleventh finds 10 above the limit and sets the bit. The count then stays at
        // 10 until a success.
        e->unsupported = static_cast<uint16_t>(e->unsupported | 1u << op);
    } else {
        e->fail_count[op]++;
    }
    return 0;
}

uint32_t qel_epon_drv_onu_db_onu_is_oam_support(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t op,
                                                uint8_t *supported) {
    if (!supported) return APP_INVALID_PARAM;
    *supported = 1;
    uint8_t raw[4];
    uint32_t rc = qel_pon_drv_onu_db_llid_info_tbl_get_model(dev, pon, llid, raw);
    // The answer has been set to 1 by now, so an unregistered LLID, an op out of range or a model
    // without an entry leaves the operation marked as supported; the first two also return an
    // error.
    if (rc) return rc;
    if (op > 1) return APP_INVALID_PARAM;
    uint32_t model;
    memcpy(&model, raw, sizeof model);
    uint32_t now = onu_db_uptime();
    lyr::lock_guard lk(g_model_cap_mutex);
    for (uint32_t k = 0; k < onu_model_cap_tbl.count; k++) {
        onu_model_cap_entry &c = onu_model_cap_tbl.entries[k];
        if (!c.in_use || c.model != model) continue;
        // An aged entry is freed by the lookup itself and the answer stays 1, so an operation once
        // ruled out for this model counts as supported again until new failures add up.
        if (now > c.last_update + kModelCapAge) {
            c = onu_model_cap_entry{};
            break;
        }
        *supported = (c.unsupported >> op & 1u) ? 0 : 1;
    }
    return 0;
}

} // extern "C"
