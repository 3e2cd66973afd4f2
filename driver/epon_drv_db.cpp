// OLT configuration database: records, setters (compare, store, mark pending), getters, lists,
// chip and slot state, and automatic authorisation.
#include "driver/epon_drv_db.h"

#include "core/pon_thread_pool.h"
#include "core/ponDaemon.h"
#include "core/utilities.h"
#include "driver/epon_drv_onu_auth.h"
#include "driver/eponDrvDim.h"
#include "driver/epon_drv_db_internal.h"
#include "driver/epon_drv_olc4.h"
#include "driver/epon_drv_onu_db.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"
#include "profiles/lineProfile.h"
#include "profiles/srvProfile.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" {
// Keeps the OLT's wanted configuration in one heap record and notes which items still have to
// reach the chips. A typical setter checks its index, takes the record's semaphore through DbLock,
// compares and stores the value, then sets a pending bit and restarts the retry count.
// Initialisation publishes the record, fills in the defaults and starts the dispatch thread, so it
// has to run first; until then calls are refused or answer "not ready". Getters copy values out,
// most of them under the same semaphore. Automatic authorisation rules live here too, and each
// stored rule holds a counted reference on its line and service profiles.
struct olt_sys_cfg *p_olt_cfg;
// A variable and not a constant, because initialisation lowers it to 30 for customer code 1. Both
// the chip defaults and the restore comparison read it, so they agree on what the default is.
uint32_t GAX_OLT_DEF_MAC_AGING_TIME = OLT_DEF_MAC_AGING_TIME;
}

namespace {

// Items marked whenever a chip goes back to its defaults, whether or not the values changed. The
// VLAN aggregation and ACL items are absent because the defaults leave those lists alone.
constexpr uint8_t kPortDefaultPending = OLT_PORT_ITEM_ENABLE | OLT_PORT_ITEM_P2P |
                                        OLT_PORT_ITEM_ENCRYPT | OLT_PORT_ITEM_ALARM_DG |
                                        OLT_PORT_ITEM_AUTO_MEASURE;
// Adding a rule compares this many bytes, and a check copies no more than this from the version an
// ONU reports.
constexpr size_t kHwKeyLen = 9; // bytes of the hardware version in a rule's match key

// Also false before initialisation, so callers may use the record's arrays once it has returned
// true.
bool port_ok(uint32_t port_id) {
    return p_olt_cfg && port_id < p_olt_cfg->ports;
}

bool dev_ok(uint32_t dev) {
    return p_olt_cfg && dev < p_olt_cfg->devs;
}

bool slot_ok(uint32_t slot) {
    return p_olt_cfg && slot < p_olt_cfg->slots;
}

// Runs f on the port record under the semaphore: 4 for a bad port, 5 when the wait fails.
template <typename F> uint32_t with_port(uint32_t port_id, F f) {
    // The range is checked before the semaphore is taken; that works because initialisation fills
    // in the counts before it publishes the record. The callback then runs with the semaphore held
    // until its result is returned, so it must not call a function that takes the semaphore again.
    if (!port_ok(port_id)) return APP_INVALID_PARAM;
    DbLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    return f(p_olt_cfg->port_cfg[port_id]);
}

// The system-wide counterpart of with_port: 4 before initialisation, otherwise the callback's own
// result, with the semaphore held while it runs.
template <typename F> uint32_t with_sys(F f) {
    if (!p_olt_cfg) return APP_INVALID_PARAM;
    DbLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    return f(*p_olt_cfg);
}

// The value is converted to the field's type before the comparison, so what is compared is exactly
// what would be stored. Storing 1 over 1 gives 8 and writes nothing; storing 0 over 1 gives 0.
template <typename T, typename V> uint32_t store(T &field, V value) {
    if (field == static_cast<T>(value)) return APP_CONFIG_REPEATED;
    field = static_cast<T>(value);
    return 0;
}

// The bit is set only after a real change, so repeating a setting causes no new work for the chip.
// The semaphore must be held, since the value and its bit have to change together.
template <typename T, typename V>
uint32_t store_pending(olt_port_cfg &p, T &field, V value, uint8_t bit) {
    // An unchanged value is result 8, shown as an error; sweeps count it as done (ARCHITECTURE.md).
    if (store(field, value) != 0) return APP_CONFIG_REPEATED;
    p.pending |= bit;
    p.retry = 0;
    return 0;
}

// For setters that compare or edit several fields themselves. It adds to bits already waiting and
// starts the retry count afresh for the new change. The caller holds the semaphore.
void mark_port(olt_port_cfg &p, uint8_t bit) {
    p.pending |= bit;
    p.retry = 0;
}

// Compares all four identification fields whatever the policy is. Two rules with the same model
// but different vendors therefore count as different and take two slots, even when the policy
// looks at the model alone. The hardware version counts only in its first 9 bytes.
bool rule_key_equal(const autoauth_rule &a, const autoauth_rule &b) {
    return memcmp(a.model_id, b.model_id, sizeof a.model_id) == 0 &&
           memcmp(a.vendor_id, b.vendor_id, sizeof a.vendor_id) == 0 &&
           memcmp(a.sw_version, b.sw_version, sizeof a.sw_version) == 0 &&
           memcmp(a.hw_version, b.hw_version, kHwKeyLen) == 0;
}

// Gives back the two references taken when the rule was added. It must run exactly once for each
// rule that is dropped, replaced or refused after both were taken, and before the slot is
// overwritten, because the profile numbers are read from it.
void release_rule_profiles(const autoauth_rule &r) {
    gax_gpon_lineprofile_counter_minus(r.line_profile_id);
    gax_gpon_srvprofile_counter_minus(r.srv_profile_id);
}

// Writes the defaults and marks them pending. The caller has checked the chip number and holds the
// semaphore. The port lists, power limit and link times are not touched.
void dev_default_locked(uint8_t dev) {
    olt_dev_cfg &d = p_olt_cfg->dev_cfg[dev];
    d.mac_learning = 1;
    d.mac_aging_time = GAX_OLT_DEF_MAC_AGING_TIME;
    d.pending |= OLT_DEV_ITEM_MAC_TBL;
    for (uint8_t pon = 0; pon < p_olt_cfg->pons_per_dev; pon++) {
        olt_port_cfg &p = d.ports[pon];
        p.pending |= kPortDefaultPending;
        p.auth_mode = PORT_AUTH_MODE_AUTO;
        // Ports start enabled except for customer code 3, where they stay shut down until a setter
        // opens them.
        p.shutdown = gax_customer_code == 3 ? 1 : 0;
        p.p2p = 0;
        p.encrypt_mode = 0;
        p.key_update_time = 100;
        p.autofind = 1;
        p.autoauth = 1;
        p.laser_always_on = 0;
        p.alarm_dg = 1;
        p.auto_measure = 0;
    }
}

} // namespace

// Taken only when there is a database, which the analysis does not follow.
LYR_NO_THREAD_SAFETY_ANALYSIS DbLock::DbLock() : ok(p_olt_cfg != nullptr) {
    // Blocks until the semaphore is free. Callers must still test ok, because without a database
    // nothing is locked and there is no record to use.
    if (ok) p_olt_cfg->sem.lock();
}

LYR_NO_THREAD_SAFETY_ANALYSIS DbLock::~DbLock() {
    // Tests the flag stored at construction and not the pointer again, so each unlock pairs with a
    // lock that was really taken.
    if (ok) p_olt_cfg->sem.unlock();
}

extern "C" {

// Builds the whole record privately and publishes it only when it is complete. Each failed
// allocation frees the earlier ones in reverse order, so p_olt_cfg stays as it was.
uint32_t qel_epon_drv_db_init(uint8_t slots, uint8_t devs, uint8_t ports,
                              uint8_t visual_slot_offset) {
    if (slots == 0 || devs == 0 || ports == 0) {
        zlog_err(ponm, "Error: invalid param");
        return APP_INVALID_PARAM;
    }
    // The zeroed memory matters: a rule of type 0 is a free slot, so the rule table starts out
    // empty without further work.
    auto *sys = static_cast<olt_sys_cfg *>(calloc(1, sizeof(olt_sys_cfg)));
    if (!sys) {
        zlog_err(ponm, "Error: cannot malloc memory for olt cfg");
        return APP_NO_MEMORY;
    }
    sys->port_cfg = static_cast<olt_port_cfg *>(calloc(ports, sizeof(olt_port_cfg)));
    if (!sys->port_cfg) {
        zlog_err(ponm, "Error: cannot malloc memory for olt port cfg");
        free(sys);
        return APP_NO_MEMORY;
    }
    sys->dev_cfg = static_cast<olt_dev_cfg *>(calloc(devs, sizeof(olt_dev_cfg)));
    if (!sys->dev_cfg) {
        zlog_err(ponm, "Error: cannot malloc memory for olt dev cfg");
        free(sys->port_cfg);
        free(sys);
        return APP_NO_MEMORY;
    }
    sys->slot_cfg = static_cast<olt_slot_cfg *>(calloc(slots, sizeof(olt_slot_cfg)));
    if (!sys->slot_cfg) {
        zlog_err(ponm, "Error: cannot malloc memory for olt slot cfg");
        free(sys->dev_cfg);
        free(sys->port_cfg);
        free(sys);
        return APP_NO_MEMORY;
    }
    sys->slots = slots;
    sys->devs = devs;
    sys->ports = ports;
    // With 1 slot, 2 chips and 8 ports this gives 2 chips per slot, 8 ports per slot and 4 PONs
    // per chip. Remainders are dropped.
    sys->devs_per_slot = static_cast<uint8_t>(devs / slots);
    sys->ports_per_slot = static_cast<uint8_t>(ports / slots);
    sys->pons_per_dev = static_cast<uint8_t>(ports / devs);
    sys->visual_slot_offset = visual_slot_offset;
    // Chips do not own port records but point into the one port array. With 4 PONs per chip, chip
    // 1 starts at port 4, so its PON 2 and port 6 are the same record and a change through either
    // path is seen by both.
    for (uint8_t d = 0; d < devs; d++)
        sys->dev_cfg[d].ports = &sys->port_cfg[d * sys->pons_per_dev];
    for (uint8_t s = 0; s < slots; s++)
        sys->slot_cfg[s].devs = &sys->dev_cfg[s * sys->devs_per_slot];
    // The memory came from calloc, so no constructor has run. The semaphore has to be constructed
    // in place before the record is published, as the first DbLock would use it.
    new (&sys->sem) lyr::mutex("p_olt_cfg->sem");
    qel_epon_drv_dim_olt_set(slots, devs, ports, visual_slot_offset);
    // Has to come before the defaults below, which copy this value into every chip record.
    if (gax_customer_code == 1) GAX_OLT_DEF_MAC_AGING_TIME = 30;
    // Publishing comes before the defaults because they go through with_sys and dev_ok, which
    // refuse a null record. The thread starts last, when the record is already filled.
    p_olt_cfg = sys;
    qel_epon_drv_db_sys_cfg_default();
    qel_epon_drv_db_cmd_init();

    pthread_t tid;
    if (lyr_rt_thread_create(&tid, "db_dev_cfg_disp", 65, 0, qel_epon_drv_db_dev_cfg_dispatch,
                             nullptr) != 0) {
        zlog_err(ponm, "Error: Start pon cfg thread failed");
        return APP_INNER_ERROR;
    }
    // Nobody joins the thread, so detaching lets its resources be freed when it ends.
    pthread_detach(tid);
    return 0;
}

uint32_t qel_epon_drv_db_sys_cfg_default(void) {
    // The semaphore is released again before the chips are reset, since the chip function takes it
    // for itself, once per chip. Another thread can therefore run between two chips. Stored rules
    // are not removed here.
    uint32_t rc = with_sys([](olt_sys_cfg &s) {
        s.autofind_aging_time = 300;
        s.autoauth = 0;
        s.autoauth_mode = autoauth_mode{AUTOAUTH_POLICY_ALL, AUTH_KEY_TYPE_MAC, 0};
        return 0u;
    });
    if (rc != 0) return rc;
    for (uint8_t d = 0; d < p_olt_cfg->devs; d++) qel_epon_drv_db_dev_cfg_default(d);
    return 0;
}

uint32_t qel_epon_drv_db_dev_cfg_default(uint8_t dev) {
    if (!dev_ok(dev)) return APP_INVALID_PARAM;
    DbLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    dev_default_locked(dev);
    return 0;
}

// Marks again what differs from an idle chip while leaving the stored values as they are, unlike
// the default function, which overwrites them. Bits already pending stay set, and items at their
// idle value are not added.
uint32_t qel_epon_drv_db_dev_cfg_restore(uint8_t dev) {
    if (!dev_ok(dev)) return APP_INVALID_PARAM;
    DbLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    olt_dev_cfg &d = p_olt_cfg->dev_cfg[dev];
    // The MAC table settings are one item, so a difference in either learning or aging time marks
    // both.
    if (d.mac_learning != 1 || d.mac_aging_time != GAX_OLT_DEF_MAC_AGING_TIME)
        d.pending |= OLT_DEV_ITEM_MAC_TBL;
    for (uint8_t pon = 0; pon < p_olt_cfg->pons_per_dev; pon++) {
        olt_port_cfg &p = d.ports[pon];
        if (!p.shutdown) p.pending |= OLT_PORT_ITEM_ENABLE;
        if (p.p2p) p.pending |= OLT_PORT_ITEM_P2P;
        // An update time alone is enough: with the default mode 0 and time 100 the item is still
        // marked.
        if (p.encrypt_mode || p.key_update_time) p.pending |= OLT_PORT_ITEM_ENCRYPT;
        if (p.alarm_dg) p.pending |= OLT_PORT_ITEM_ALARM_DG;
        if (p.auto_measure) p.pending |= OLT_PORT_ITEM_AUTO_MEASURE;
    }
    return 0;
}

/* Setters with a pending bit. */

uint32_t qel_epon_drv_db_port_shutdown_set(uint8_t port_id, uint8_t shutdown) {
    return with_port(port_id, [=](olt_port_cfg &p) {
        return store_pending(p, p.shutdown, shutdown, OLT_PORT_ITEM_ENABLE);
    });
}

uint32_t qel_epon_drv_db_port_p2p_set(uint8_t port_id, uint8_t p2p) {
    return with_port(
        port_id, [=](olt_port_cfg &p) { return store_pending(p, p.p2p, p2p, OLT_PORT_ITEM_P2P); });
}

// Mode and update time share one pending item, so they are compared and stored as a pair. Changing
// only the time from 100 to 200 still marks the item, while repeating both values gives 8.
uint32_t qel_epon_drv_db_port_encrypt_set(uint8_t port_id, uint8_t mode, uint32_t key_update_time) {
    return with_port(port_id, [=](olt_port_cfg &p) {
        // The wrapper gives the code the same type as the 0u below; a lambda without a declared
        // return type needs all its returns to agree.
        if (p.encrypt_mode == mode && p.key_update_time == key_update_time)
            return app_return_code(APP_CONFIG_REPEATED);
        p.encrypt_mode = mode;
        p.key_update_time = key_update_time;
        mark_port(p, OLT_PORT_ITEM_ENCRYPT);
        return 0u;
    });
}

uint32_t qel_epon_drv_db_port_alarm_dg_set(uint8_t port_id, uint8_t on) {
    return with_port(port_id, [=](olt_port_cfg &p) {
        return store_pending(p, p.alarm_dg, on, OLT_PORT_ITEM_ALARM_DG);
    });
}

uint32_t qel_epon_drv_db_port_auto_measure_switch_set(uint8_t port_id, uint8_t on) {
    return with_port(port_id, [=](olt_port_cfg &p) {
        return store_pending(p, p.auto_measure, on, OLT_PORT_ITEM_AUTO_MEASURE);
    });
}

// Applies one MAC table setting to all chips of the slot under a single hold of the semaphore, so
// no reader sees the slot half changed.
uint32_t qel_epon_drv_db_slot_mac_tbl_cfg_set(uint8_t slot, uint8_t learning, uint32_t aging_time) {
    if (!slot_ok(slot)) return APP_INVALID_PARAM;
    DbLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    // Starts as "repeated" and becomes 0 once one chip differs. With two chips of which one
    // already has the values, only the other is marked and the result is 0.
    uint32_t rc = 8;
    olt_slot_cfg &s = p_olt_cfg->slot_cfg[slot];
    for (uint8_t i = 0; i < p_olt_cfg->devs_per_slot; i++) {
        olt_dev_cfg &d = s.devs[i];
        if (d.mac_learning == learning && d.mac_aging_time == aging_time) continue;
        d.mac_learning = learning;
        d.mac_aging_time = aging_time;
        d.pending |= OLT_DEV_ITEM_MAC_TBL;
        d.retry = 0;
        rc = 0;
    }
    return rc;
}

/* Setters without a pending bit. */

uint32_t qel_epon_drv_db_sys_autoauth_sw_set(uint8_t on) {
    return with_sys([=](olt_sys_cfg &s) { return store(s.autoauth, on); });
}

uint32_t qel_epon_drv_db_sys_laser_control_set(uint8_t value) {
    return with_sys([=](olt_sys_cfg &s) { return store(s.laser_control, value); });
}

uint32_t qel_epon_drv_db_sys_conflict_check_set(uint8_t on) {
    return with_sys([=](olt_sys_cfg &s) { return store(s.conflict_check, on); });
}

uint32_t qel_epon_drv_db_sys_aging_timer_set(uint16_t value) {
    return with_sys([=](olt_sys_cfg &s) { return store(s.aging_timer, value); });
}

uint32_t qel_epon_drv_db_sys_autofind_aging_set(uint16_t seconds) {
    return with_sys([=](olt_sys_cfg &s) { return store(s.autofind_aging_time, seconds); });
}

uint32_t qel_epon_drv_db_port_autoauth_sw_set(uint8_t port_id, uint8_t on) {
    return with_port(port_id, [=](olt_port_cfg &p) { return store(p.autoauth, on); });
}

uint32_t qel_epon_drv_db_port_lao_detect_set(uint8_t port_id, uint8_t on) {
    return with_port(port_id, [=](olt_port_cfg &p) { return store(p.laser_always_on, on); });
}

uint32_t qel_epon_drv_db_port_predetermine_sw_set(uint8_t port_id, uint8_t on) {
    return with_port(port_id, [=](olt_port_cfg &p) { return store(p.predetermine, on); });
}

uint32_t qel_epon_drv_db_port_powerlimit_set(uint8_t port_id, uint32_t limit) {
    return with_port(port_id, [=](olt_port_cfg &p) { return store(p.power_limit, limit); });
}

uint32_t qel_epon_drv_db_port_autofind_sw_set(uint8_t port_id, uint8_t on) {
    return with_port(port_id, [=](olt_port_cfg &p) { return store(p.autofind, on); });
}

/* Single system settings, read without the semaphore (single fields). */

uint32_t qel_epon_drv_db_sys_laser_control_get(uint8_t *value) {
    if (!value || !p_olt_cfg) return APP_INVALID_PARAM;
    *value = p_olt_cfg->laser_control;
    return 0;
}

uint32_t qel_epon_drv_db_sys_conflict_check_get(uint8_t *value) {
    if (!value || !p_olt_cfg) return APP_INVALID_PARAM;
    *value = p_olt_cfg->conflict_check;
    return 0;
}

uint32_t qel_epon_drv_db_sys_aging_timer_get(uint16_t *value) {
    if (!value || !p_olt_cfg) return APP_INVALID_PARAM;
    *value = p_olt_cfg->aging_timer;
    return 0;
}

uint8_t qel_epon_drv_db_sys_spec_pkt_capture_cfg_get(void) {
    // Only kinds 0 to 2 are reported. A stored value of 0x0A, kinds 1 and 3, reads as 2; without a
    // database the answer is 0.
    return p_olt_cfg ? static_cast<uint8_t>(p_olt_cfg->spec_pkt_capture & 0x07) : 0;
}

/* Getters. */

#define DB_SYS_GET(out, expr)                                                                      \
    do {                                                                                           \
        if (!(out)) return APP_INVALID_PARAM;                                                      \
        return with_sys([&](olt_sys_cfg &s) {                                                      \
            *(out) = (expr);                                                                       \
            return 0u;                                                                             \
        });                                                                                        \
    } while (0)

// Expands to the whole body of a getter, including its return. The expression is evaluated inside
// the lambda, where p names the port record, so the copy is made with the semaphore held. On an
// error the output is left untouched.
#define DB_PORT_GET(port_id, out, expr)                                                            \
    do {                                                                                           \
        if (!(out)) return APP_INVALID_PARAM;                                                      \
        return with_port(port_id, [&](olt_port_cfg &p) {                                           \
            *(out) = (expr);                                                                       \
            return 0u;                                                                             \
        });                                                                                        \
    } while (0)

uint32_t qel_epon_drv_db_sys_autoauth_sw_get(uint8_t *on) {
    DB_SYS_GET(on, s.autoauth);
}

uint32_t qel_epon_drv_db_sys_autofind_aging_get(uint16_t *seconds) {
    DB_SYS_GET(seconds, s.autofind_aging_time);
}

uint32_t qel_epon_drv_db_sys_autoauth_mode_get(struct autoauth_mode *mode) {
    DB_SYS_GET(mode, s.autoauth_mode);
}

uint32_t qel_epon_drv_db_sys_autoauth_rule_get(struct autoauth_rule *rule) {
    if (!rule || rule->index >= OLT_AUTOAUTH_RULE_NUM) return APP_INVALID_PARAM;
    // The request's index is saved first because copying the stored rule overwrites the whole
    // structure.
    uint8_t index = rule->index;
    return with_sys([&](olt_sys_cfg &s) {
        *rule = s.autoauth_rule[index];
        // Puts the requested index back, so the caller gets its own slot number whatever the
        // stored rule carries. A free slot is returned as it is, with type 0, and is not an error.
        rule->index = index;
        return 0u;
    });
}

uint32_t qel_epon_drv_db_port_cfg_get(uint8_t port_id, struct pon_port_cfg_info *info) {
    if (!info) return APP_INVALID_PARAM;
    // The initialiser is positional: its order must follow the fields of pon_port_cfg_info, and a
    // field inserted there needs its value inserted at the same place here.
    return with_port(port_id, [&](olt_port_cfg &p) {
        *info = pon_port_cfg_info{p.shutdown,  p.p2p,          p.encrypt_mode,   p.key_update_time,
                                  p.autofind,  p.autoauth,     p.alarm_dg,       p.auto_measure,
                                  p.auth_mode, p.link_up_time, p.link_down_time, p.power_limit};
        return 0u;
    });
}

uint32_t qel_epon_drv_db_port_auth_mode_get(uint8_t port_id, uint8_t *mode) {
    DB_PORT_GET(port_id, mode, p.auth_mode);
}

uint32_t qel_epon_drv_db_port_autoauth_sw_get(uint8_t port_id, uint8_t *on) {
    DB_PORT_GET(port_id, on, p.autoauth);
}

uint32_t qel_epon_drv_db_port_lao_detect_get(uint8_t port_id, uint8_t *on) {
    DB_PORT_GET(port_id, on, p.laser_always_on);
}

uint32_t qel_epon_drv_db_port_auto_measure_switch_get(uint8_t port_id, uint8_t *on) {
    DB_PORT_GET(port_id, on, p.auto_measure);
}

uint32_t qel_epon_drv_db_port_alarm_dg_get(uint8_t port_id, uint8_t *on) {
    DB_PORT_GET(port_id, on, p.alarm_dg);
}

uint32_t qel_epon_drv_db_port_encrypt_get(uint8_t port_id, struct olt_port_encrypt *enc) {
    // The extra parentheses keep the comma inside the braces from being read as another macro
    // argument.
    DB_PORT_GET(port_id, enc, (olt_port_encrypt{p.encrypt_mode, p.key_update_time}));
}

uint32_t qel_epon_drv_db_port_p2p_get(uint8_t port_id, uint8_t *p2p) {
    DB_PORT_GET(port_id, p2p, p.p2p);
}

uint32_t qel_epon_drv_db_port_shutdown_get(uint8_t port_id, uint8_t *shutdown) {
    DB_PORT_GET(port_id, shutdown, p.shutdown);
}

uint32_t qel_epon_drv_db_port_predetermine_sw_get(uint8_t port_id, uint8_t *on) {
    DB_PORT_GET(port_id, on, static_cast<uint8_t>(p.predetermine));
}

uint32_t qel_epon_drv_db_port_powerlimit_get(uint8_t port_id, uint32_t *limit) {
    DB_PORT_GET(port_id, limit, p.power_limit);
}

uint32_t qel_epon_drv_db_port_autofind_sw_get(uint8_t port_id, uint8_t *on) {
    DB_PORT_GET(port_id, on, p.autofind);
}

uint32_t qel_epon_drv_db_port_autofind_sw_get_by_dev_pon(uint8_t dev, uint8_t pon, uint8_t *on) {
    // The order of the tests matters: dev_ok rejects a missing database before pons_per_dev is
    // read from it.
    if (!on || !dev_ok(dev) || pon >= p_olt_cfg->pons_per_dev) return APP_INVALID_PARAM;
    DbLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    *on = p_olt_cfg->dev_cfg[dev].ports[pon].autofind;
    return 0;
}

uint32_t qel_epon_drv_db_port_ddm_info_get(uint8_t port_id, struct pon_ddm_info *info) {
    DB_PORT_GET(port_id, info, p.ddm);
}

uint32_t qel_epon_drv_db_port_vlan_agg_get(uint8_t port_id, struct vlan_agg_entry *entry) {
    if (!entry) return APP_INVALID_PARAM;
    return with_port(port_id, [&](olt_port_cfg &p) {
        // The index is tested before the array is touched. An index past the end and an empty slot
        // give the same answer, while the ACL getter below tells the two apart.
        if (entry->index >= OLT_PORT_VLAN_AGG_NUM) return app_return_code(APP_VLAN_AGGR_NOT_EXIST);
        const vlan_agg_cfg &slot = p.vlan_agg[entry->index];
        if (slot.state == OLT_LIST_SLOT_EMPTY) return app_return_code(APP_VLAN_AGGR_NOT_EXIST);
        entry->cfg = slot;
        return 0u;
    });
}

uint32_t qel_epon_drv_db_port_acl_get(uint8_t port_id, struct olt_acl_req *req) {
    if (!req) return APP_INVALID_PARAM;
    return with_port(port_id, [&](olt_port_cfg &p) {
        // The index runs over both directions: the first OLT_PORT_ACL_DIR_NUM slots belong to
        // direction 0, the next ones to the other.
        if (req->index >= OLT_PORT_ACL_NUM) return app_return_code(APP_INVALID_PARAM);
        const acl_binding &slot = p.acl[req->index];
        if (slot.state == OLT_LIST_SLOT_EMPTY) return app_return_code(APP_ACL_NOT_INSTALLED);
        req->binding = slot;
        return 0u;
    });
}

/* Chip and slot state. */

uint32_t qel_epon_drv_db_dev_state_set(uint8_t dev, uint8_t state) {
    if (!dev_ok(dev)) return APP_INVALID_PARAM;
    DbLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    p_olt_cfg->dev_cfg[dev].state = state;
    return 0;
}

uint32_t qel_epon_drv_db_dev_state_get(uint8_t dev, uint8_t *state) {
    if (!state || !dev_ok(dev)) return APP_INVALID_PARAM;
    DbLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    *state = p_olt_cfg->dev_cfg[dev].state;
    return 0;
}

// Moves a chip to ready only from link up, testing and setting in one hold of the semaphore. A
// call that arrives after the link went down therefore changes nothing, and it still returns 0.
uint32_t qel_epon_drv_db_dev_state_try_set_ready(uint8_t dev) {
    if (!dev_ok(dev)) return APP_INVALID_PARAM;
    DbLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    olt_dev_cfg &d = p_olt_cfg->dev_cfg[dev];
    if (d.state == OLT_DEV_STATE_LINK_UP) d.state = OLT_DEV_STATE_READY;
    return 0;
}

// Returns a flag and not an error code: a bad chip number or a missing database reads as 0, not
// ready.
uint32_t qel_epon_drv_db_dev_state_is_ready(uint8_t dev) {
    if (!dev_ok(dev)) return 0;
    DbLock lk;
    if (!lk.ok) return 0;
    return p_olt_cfg->dev_cfg[dev].state == OLT_DEV_STATE_READY ? 1 : 0;
}

uint32_t qel_epon_drv_db_slot_is_ready(uint8_t slot) {
    if (!slot_ok(slot)) return 0;
    DbLock lk;
    if (!lk.ok) return 0;
    // All chips are looked at under one hold, so the answer describes a single moment. The first
    // chip that is not ready decides it.
    const olt_slot_cfg &s = p_olt_cfg->slot_cfg[slot];
    for (uint8_t i = 0; i < p_olt_cfg->devs_per_slot; i++)
        if (s.devs[i].state != OLT_DEV_STATE_READY) return 0;
    return 1;
}

uint32_t qel_epon_drv_db_slot_state_get(uint8_t slot, struct olt_slot_state *state) {
    // The last test keeps the loop below inside the caller's array, which holds one byte per chip.
    // It comes after slot_ok because it reads the database.
    if (!state || !slot_ok(slot) || p_olt_cfg->devs_per_slot > sizeof state->dev_state)
        return APP_INVALID_PARAM;
    DbLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    const olt_slot_cfg &s = p_olt_cfg->slot_cfg[slot];
    *state = olt_slot_state{0, OLT_CHIP_IMAGE_VERSION, 1, 0, {0, 0}};
    for (uint8_t i = 0; i < p_olt_cfg->devs_per_slot; i++) {
        state->dev_state[i] = s.devs[i].state;
        if (s.devs[i].state != OLT_DEV_STATE_READY) state->all_ready = 0;
    }
    // More than five counts as abnormal: a count of 5 still gives 0, a count of 6 gives 1.
    // Plugging or unplugging the slot resets the count.
    state->abnormal = s.abnormal_count > 5 ? 1 : 0;
    return 0;
}

// Plugging in only records the time and clears the abnormal count. Unplugging also runs the
// link-down handling for each chip of the slot and flags the ONUs of its ports offline.
uint32_t qel_epon_drv_db_slot_plugged_in_set(uint8_t slot, uint8_t plugged) {
    if (!slot_ok(slot)) return APP_INVALID_PARAM;
    {
        // The inner block ends the hold before the calls into the thread pool, the status handling
        // and the ONU table, so none of them runs with this semaphore taken.
        DbLock lk;
        if (!lk.ok) return APP_INNER_ERROR;
        olt_slot_cfg &s = p_olt_cfg->slot_cfg[slot];
        s.plug_in_time = plugged ? lyr_uptime_s() : 0;
        s.abnormal_count = 0;
    }
    if (plugged) return 0;
    // Turns the slot into system-wide chip numbers: with 2 chips per slot, slot 1 covers chips 2
    // and 3. The port number below follows the same pattern, so PON 2 of chip 3 with 4 PONs per
    // chip is port 14.
    uint8_t first = static_cast<uint8_t>(slot * p_olt_cfg->devs_per_slot);
    for (uint8_t i = 0; i < p_olt_cfg->devs_per_slot; i++) {
        uint8_t dev = static_cast<uint8_t>(first + i);
        // The chip's queued work is cleared before its link-down is processed, so the new state is
        // not followed by work queued for the old one.
        qel_pon_thread_pool_clear_worker(&dev_key_thread_pool, dev);
        printf("[%s:%d]\r\n", __func__, __LINE__);
        qel_epon_drv_olt_status_change_proc(dev, OLT_DEV_STATE_LINK_DOWN);
        for (uint8_t pon = 0; pon < p_olt_cfg->pons_per_dev; pon++)
            qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_flag_all(
                static_cast<uint8_t>(dev * p_olt_cfg->pons_per_dev + pon));
    }
    return 0;
}

// Reports no result: bad numbers are silently ignored. The third argument is not used, and the
// flag is only ever set here, not cleared.
void qel_epon_drv_db_port_ready_set(uint8_t dev, uint8_t pon, uint32_t) {
    if (!dev_ok(dev) || pon >= p_olt_cfg->pons_per_dev) return;
    DbLock lk;
    if (lk.ok) p_olt_cfg->dev_cfg[dev].ports[pon].ready = 1;
}

/* Link times and optical data. */

uint32_t qel_epon_drv_db_port_link_time_set(uint8_t port_id, uint8_t up) {
    // The time is read before waiting for the semaphore, so a long wait does not shift it. Only
    // one of the two stamps changes, which keeps the last link-up and the last link-down side by
    // side.
    uint32_t now = lyr_uptime_s();
    return with_port(port_id, [=](olt_port_cfg &p) {
        (up ? p.link_up_time : p.link_down_time) = now;
        return 0u;
    });
}

// Stores the optical data for any port, and also moves the chip's polling position on when the
// data came from the PON it points at.
uint32_t qel_epon_drv_db_port_ddm_info_set(uint8_t port_id, const struct pon_ddm_info *info) {
    if (!info) return APP_INVALID_PARAM;
    return with_port(port_id, [&](olt_port_cfg &p) {
        p.ddm = *info;
        olt_dev_cfg &d = p_olt_cfg->dev_cfg[port_id / p_olt_cfg->pons_per_dev];
        // With 4 PONs per chip, port 6 is PON 2 of chip 1. If the cursor is 2 it moves to 3 and
        // the tick restarts; from 3 it wraps to 0. Data from another PON is kept but leaves the
        // cursor alone.
        if (d.ddm_cursor == port_id % p_olt_cfg->pons_per_dev) {
            d.ddm_cursor = static_cast<uint8_t>((d.ddm_cursor + 1) % p_olt_cfg->pons_per_dev);
            d.ddm_tick = 0;
        }
        return 0u;
    });
}

/* Lists. */

uint32_t qel_epon_drv_db_port_vlan_agg_set(uint8_t dev, uint8_t port_id,
                                           const struct vlan_agg_entry *entry) {
    if (!entry) return APP_INVALID_PARAM;
    return with_port(port_id, [&](olt_port_cfg &p) {
        // The full list is scanned before anything is written, so a refusal leaves it unchanged.
        // An entry with the same customer range is replaced, otherwise the first empty slot is
        // used.
        const vlan_agg_cfg &e = entry->cfg;
        vlan_agg_cfg *candidate = nullptr;
        bool replacing = false;
        for (auto &slot : p.vlan_agg) {
            if (slot.state == OLT_LIST_SLOT_EMPTY) {
                if (!candidate) candidate = &slot;
                continue;
            }
            if (slot.cvlan_start == e.cvlan_start && slot.cvlan_end == e.cvlan_end) {
                if (slot.svlan == e.svlan && slot.priority == e.priority)
                    return app_return_code(APP_VLAN_AGGR_CONFIGURED);
                // A slot with the same range takes precedence over an empty one seen earlier;
                // filling the empty one would leave the range in the list twice.
                if (!replacing) candidate = &slot;
                replacing = true;
            } else if (e.cvlan_start <= slot.cvlan_end && slot.cvlan_start <= e.cvlan_end) {
                // Two ranges overlap when each starts no later than the other ends. With 100-200
                // stored, 150-250 is refused, while 201-300 passes because 201 is above 200.
                return app_return_code(APP_CVLAN_RANGE_OVERLAP);
            }
        }
        if (!candidate) return app_return_code(APP_VLAN_AGGR_FULL);
        *candidate = e;
        // The chip and the state are set after the copy, so whatever the request carried in those
        // fields is overwritten.
        candidate->chip = dev;
        candidate->state = OLT_LIST_SLOT_STORED;
        mark_port(p, OLT_PORT_ITEM_VLAN_AGG);
        return 0u;
    });
}

// An entry goes only when its service VLAN and both ends of its range match. The item is marked
// and 0 returned even when nothing matched, so deleting twice is not an error.
uint32_t qel_epon_drv_db_port_vlan_agg_del(uint8_t port_id, const struct vlan_agg_entry *entry) {
    if (!entry) return APP_INVALID_PARAM;
    return with_port(port_id, [&](olt_port_cfg &p) {
        for (auto &slot : p.vlan_agg)
            if (slot.state != OLT_LIST_SLOT_EMPTY && slot.svlan == entry->cfg.svlan &&
                slot.cvlan_start == entry->cfg.cvlan_start &&
                slot.cvlan_end == entry->cfg.cvlan_end)
                slot = vlan_agg_cfg{};
        mark_port(p, OLT_PORT_ITEM_VLAN_AGG);
        return 0u;
    });
}

uint32_t qel_epon_drv_db_port_vlan_agg_del_all(uint8_t port_id, const void *buf) {
    if (!buf) return APP_INVALID_PARAM;
    return with_port(port_id, [&](olt_port_cfg &p) {
        // Unlike the single delete, an already empty list marks nothing.
        bool any = false;
        for (auto &slot : p.vlan_agg) {
            if (slot.state == OLT_LIST_SLOT_EMPTY) continue;
            slot = vlan_agg_cfg{};
            any = true;
        }
        if (any) mark_port(p, OLT_PORT_ITEM_VLAN_AGG);
        return 0u;
    });
}

uint32_t qel_epon_drv_db_port_vlan_agg_set_entry(uint8_t port_id, uint32_t slot, uint32_t rule) {
    if (slot >= OLT_PORT_VLAN_AGG_NUM) return APP_INVALID_PARAM;
    return with_port(port_id, [=](olt_port_cfg &p) {
        vlan_agg_cfg &s = p.vlan_agg[slot];
        // The slot may have been emptied since the rule was requested. Result 1 tells the caller
        // that the rule number was not recorded, so a deleted entry does not come back as
        // installed.
        if (s.state == OLT_LIST_SLOT_EMPTY) return 1u;
        s.rule = rule;
        s.state = OLT_LIST_SLOT_INSTALLED;
        return 0u;
    });
}

uint32_t qel_epon_drv_db_port_acl_set(uint8_t port_id, const struct olt_acl_req *req) {
    if (!req) return APP_INVALID_PARAM;
    return with_port(port_id, [&](olt_port_cfg &p) {
        // Each direction has its own half of the array, so the same ACL may be bound once in each
        // direction and a full half does not affect the other.
        acl_binding *first = &p.acl[req->binding.direction ? OLT_PORT_ACL_DIR_NUM : 0];
        acl_binding *empty = nullptr;
        for (int i = 0; i < OLT_PORT_ACL_DIR_NUM; i++) {
            acl_binding &slot = first[i];
            if (slot.state == OLT_LIST_SLOT_EMPTY) {
                if (!empty) empty = &slot;
            } else if (slot.acl_id == req->binding.acl_id) {
                // The ACL number alone decides: binding it again in the same direction is refused
                // even if other fields differ, so a change needs a delete first.
                return app_return_code(APP_ACL_INSTALLED);
            }
        }
        if (!empty) return app_return_code(APP_ACL_INSTALL_FULL);
        *empty = req->binding;
        empty->state = OLT_LIST_SLOT_STORED;
        mark_port(p, OLT_PORT_ITEM_ACL);
        return 0u;
    });
}

uint32_t qel_epon_drv_db_port_acl_del(uint8_t port_id, const struct olt_acl_req *req) {
    if (!req) return APP_INVALID_PARAM;
    return with_port(port_id, [&](olt_port_cfg &p) {
        acl_binding *first = &p.acl[req->binding.direction ? OLT_PORT_ACL_DIR_NUM : 0];
        for (int i = 0; i < OLT_PORT_ACL_DIR_NUM; i++)
            if (first[i].state != OLT_LIST_SLOT_EMPTY && first[i].acl_id == req->binding.acl_id)
                first[i] = acl_binding{};
        // Marked whether or not a binding was found, as with the VLAN aggregation delete.
        mark_port(p, OLT_PORT_ITEM_ACL);
        return 0u;
    });
}

uint32_t qel_epon_drv_db_port_acl_del_all(uint8_t port_id, const struct olt_acl_req *req) {
    if (!req) return APP_INVALID_PARAM;
    return with_port(port_id, [&](olt_port_cfg &p) {
        acl_binding *first = &p.acl[req->binding.direction ? OLT_PORT_ACL_DIR_NUM : 0];
        bool any = false;
        for (int i = 0; i < OLT_PORT_ACL_DIR_NUM; i++) {
            // Bindings with the keep flag survive a delete-all; only the delete by ACL number
            // removes them. If nothing but kept bindings is left, the item is not marked.
            if (first[i].state == OLT_LIST_SLOT_EMPTY || first[i].keep) continue;
            first[i] = acl_binding{};
            any = true;
        }
        if (any) mark_port(p, OLT_PORT_ITEM_ACL);
        return 0u;
    });
}

uint32_t qel_epon_drv_db_port_acl_set_entry(uint8_t port_id, uint32_t slot, uint32_t rule) {
    if (slot >= OLT_PORT_ACL_NUM) return APP_INVALID_PARAM;
    return with_port(port_id, [=](olt_port_cfg &p) {
        acl_binding &s = p.acl[slot];
        // Same rule as for the VLAN aggregation slots: an emptied slot refuses the rule number
        // with 1.
        if (s.state == OLT_LIST_SLOT_EMPTY) return 1u;
        s.rule_index = rule;
        s.state = OLT_LIST_SLOT_INSTALLED;
        return 0u;
    });
}

// Queues one VLAN type for the chip in the first free entry. Entries are not compared, so the same
// setting sent twice takes two of them until qel_epon_drv_db_slot_vlan_type_entry_set frees them.
uint32_t qel_epon_drv_db_slot_vlan_type_cfg_set(uint8_t dev, uint16_t vlan_id, uint16_t vlan_type) {
    if (!dev_ok(dev)) return APP_INVALID_PARAM;
    DbLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    olt_dev_cfg &d = p_olt_cfg->dev_cfg[dev];
    for (auto &e : d.vlan_type) {
        if (e.used) continue;
        e = vlan_type_entry{1, vlan_id, vlan_type};
        d.pending |= OLT_DEV_ITEM_VLAN_TYPE;
        d.retry = 0;
        return 0;
    }
    return APP_GENERAL_ERROR; // every entry still waits for the chip: the setting is not kept
}

uint32_t qel_epon_drv_db_slot_vlan_type_entry_set(uint8_t dev,
                                                  const struct vlan_type_entry *entry) {
    if (!entry || !dev_ok(dev)) return APP_INVALID_PARAM;
    DbLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    // The caller may pass an entry of a checked-out copy: the waiting entry is found by content.
    for (auto &e : p_olt_cfg->dev_cfg[dev].vlan_type) {
        // Frees one entry per call and stops, so a second identical request keeps waiting for its
        // own turn. Finding none is not an error.
        if (e.used && e.vlan_id == entry->vlan_id && e.vlan_type == entry->vlan_type) {
            e = vlan_type_entry{};
            break;
        }
    }
    return 0;
}

/* Authentication and automatic authorisation. */

uint32_t qel_epon_drv_db_port_auth_mode_set(uint8_t port_id, uint8_t mode) {
    uint8_t prev = 0;
    uint32_t rc = with_port(port_id, [&](olt_port_cfg &p) {
        // A mode above the highest one is refused before it is stored, so the switch below only
        // sees values that passed this check.
        if (p.auth_mode == mode) return app_return_code(APP_CONFIG_REPEATED);
        if (mode > PORT_AUTH_MODE_AUTO) return app_return_code(APP_INVALID_PARAM);
        prev = p.auth_mode;
        p.auth_mode = mode;
        return 0u;
    });
    if (rc != 0) return rc;

    // Entries the new mode no longer admits: (match, key type); none after the listed modes.
    bool purge = true;
    uint8_t match = 0, key_type = 0;
    switch (mode) {
    case PORT_AUTH_MODE_ADAPTIVE: purge = false; break;
    case PORT_AUTH_MODE_LOID_PASSWORD: match = 0, key_type = AUTH_KEY_TYPE_LOID_PASSWORD; break;
    case PORT_AUTH_MODE_MAC_OR_LOID_PWD:
        purge = !(prev == 1 || prev == 5 || prev == 6);
        match = 1, key_type = AUTH_KEY_TYPE_LOID;
        break;
    case PORT_AUTH_MODE_LOID: match = 0, key_type = AUTH_KEY_TYPE_LOID; break;
    case PORT_AUTH_MODE_MAC_OR_LOID:
        purge = !(prev == 3 || prev == 5 || prev == 6);
        match = 1, key_type = AUTH_KEY_TYPE_LOID_PASSWORD;
        break;
    // MAC and automatic mode select the same entries, so switching between these two in either
    // direction deletes nothing. Coming from another mode, the deletion runs.
    case PORT_AUTH_MODE_MAC:
        purge = prev != PORT_AUTH_MODE_AUTO;
        match = 0, key_type = AUTH_KEY_TYPE_MAC;
        break;
    case PORT_AUTH_MODE_AUTO:
        purge = prev != PORT_AUTH_MODE_MAC;
        match = 0, key_type = AUTH_KEY_TYPE_MAC;
        break;
    }
    if (!purge) return 0;
    // The cursor is wider than the ONU number on purpose. After ONU 3 the search goes on from 4,
    // and after ONU 255 the cursor becomes 256 and ends the loop, where an 8-bit counter would
    // wrap to 0 and start again.
    for (uint32_t cursor = 0; cursor <= UINT8_MAX;) {
        uint8_t onu = static_cast<uint8_t>(cursor);
        if (qel_epon_drv_onu_auth_del_first_by_auth_mode(port_id, match, key_type, &onu) != 0)
            break;
        cursor = onu + 1u;
    }
    return 0;
}

uint32_t qel_epon_drv_db_sys_autoauth_mode_set(const struct autoauth_mode *mode) {
    if (!mode) return APP_INVALID_PARAM;
    return with_sys([&](olt_sys_cfg &s) {
        autoauth_mode &m = s.autoauth_mode;
        if (m.policy == mode->policy && m.key_type == mode->key_type &&
            m.time_mode == mode->time_mode)
            return app_return_code(APP_CONFIG_REPEATED);
        // The policy cannot change while a rule is stored, because rules are added with the type
        // of the policy in force. Key type and time mode may change at any time. To switch policy,
        // clear the rules first.
        if (m.policy != mode->policy)
            for (const auto &r : s.autoauth_rule)
                if (r.type != 0) return app_return_code(APP_AUTO_AUTH_RULE_EXIST);
        m = *mode;
        return 0u;
    });
}

uint32_t qel_epon_drv_db_sys_autoauth_rule_add(const struct autoauth_rule *rule) {
    if (!rule) return APP_INVALID_PARAM;
    if (!p_olt_cfg) return APP_INVALID_PARAM;
    // Both references are taken before the rule is stored, and each path that refuses the rule
    // gives them back. A missing profile is thus reported before the table is touched. If only the
    // second one fails, the first is returned here.
    uint32_t rc = gax_gpon_lineprofile_counter_plus(rule->line_profile_id);
    if (rc != 0) return rc;
    rc = gax_gpon_srvprofile_counter_plus(rule->srv_profile_id);
    if (rc != 0) {
        gax_gpon_lineprofile_counter_minus(rule->line_profile_id);
        return rc;
    }
    DbLock lk;
    if (!lk.ok) {
        release_rule_profiles(*rule);
        return APP_INNER_ERROR;
    }
    olt_sys_cfg &s = *p_olt_cfg;
    uint8_t policy = s.autoauth_mode.policy;
    // The policy is read under the semaphore, so it cannot change between this test and the store
    // below.
    if (rule->type != policy) {
        release_rule_profiles(*rule);
        return APP_AUTO_AUTH_MODE_CONFLICT;
    }
    // This policy uses slot 0 alone, so a new rule replaces the old one. The new references were
    // counted before the old ones are released: a profile used by both goes from 1 to 2 and back
    // to 1, and never drops to 0 in between.
    if (policy == AUTOAUTH_POLICY_ALL) {
        autoauth_rule &slot = s.autoauth_rule[0];
        if (slot.type != 0) release_rule_profiles(slot);
        slot = *rule;
        slot.index = 0;
        return 0;
    }
    if (policy < AUTOAUTH_POLICY_MODEL || policy > AUTOAUTH_POLICY_MODEL_VENDOR_HWVER) {
        release_rule_profiles(*rule);
        return 0;
    }
    // An equal key is looked for in the whole table before a free slot is taken; otherwise a gap
    // ahead of the existing rule would lead to a duplicate.
    for (auto &slot : s.autoauth_rule) {
        if (slot.type != 0 && rule_key_equal(slot, *rule)) {
            release_rule_profiles(slot);
            slot = *rule;
            return 0;
        }
    }
    for (uint8_t i = 0; i < OLT_AUTOAUTH_RULE_NUM; i++) {
        autoauth_rule &slot = s.autoauth_rule[i];
        if (slot.type != 0) continue;
        slot = *rule;
        slot.index = i;
        return 0;
    }
    // The table is full and the rule was not stored, so its references must not remain counted.
    release_rule_profiles(*rule);
    return APP_AUTO_AUTH_RULE_FULL;
}

uint32_t qel_epon_drv_db_sys_autoauth_rule_del(uint16_t slot) {
    if (slot >= OLT_AUTOAUTH_RULE_NUM) return APP_INVALID_PARAM;
    return with_sys([=](olt_sys_cfg &s) {
        autoauth_rule &r = s.autoauth_rule[slot];
        // Deleting a free slot succeeds without touching the profile counters, so repeating a
        // delete cannot release a reference twice.
        if (r.type != 0) {
            release_rule_profiles(r);
            r = autoauth_rule{};
        }
        return 0u;
    });
}

uint32_t qel_epon_drv_db_sys_autoauth_rule_clear(void) {
    // Releases and empties all rules in one hold, after which the policy can be changed again.
    return with_sys([](olt_sys_cfg &s) {
        for (auto &r : s.autoauth_rule) {
            if (r.type == 0) continue;
            release_rule_profiles(r);
            r = autoauth_rule{};
        }
        return 0u;
    });
}

uint32_t qel_epon_drv_db_sys_autoauth_check(const uint8_t *vendor_id, const uint8_t *model_id,
                                            const uint8_t *sw_version, const char *hw_version,
                                            uint16_t *line_profile_id, uint16_t *srv_profile_id) {
    // Result 1 stands for every kind of "no": a missing argument, no database or no matching rule.
    // The two outputs are written only when a rule matches.
    if (!vendor_id || !model_id || !sw_version || !hw_version || !line_profile_id ||
        !srv_profile_id)
        return 1;
    // Zero-filled and longer than the copied part, so a short version is padded with zeros and the
    // text stays terminated.
    char hw[kHwKeyLen + 2] = {};
    memcpy(hw, hw_version, strnlen(hw_version, kHwKeyLen));
    DbLock lk;
    if (!lk.ok) return 1;
    const olt_sys_cfg &s = *p_olt_cfg;
    uint8_t policy = s.autoauth_mode.policy;
    const autoauth_rule *match = nullptr;
    if (policy == AUTOAUTH_POLICY_ALL) {
        if (s.autoauth_rule[0].type == AUTOAUTH_POLICY_ALL) match = &s.autoauth_rule[0];
    } else if (policy >= AUTOAUTH_POLICY_MODEL && policy <= AUTOAUTH_POLICY_MODEL_VENDOR_HWVER) {
        for (const auto &r : s.autoauth_rule) {
            // Rules are tried in slot order and the first match wins. Where two rules share a
            // model under the model policy, the one in the lower slot supplies the profiles.
            if (r.type != policy) continue;
            bool model = memcmp(r.model_id, model_id, sizeof r.model_id) == 0;
            bool vendor = memcmp(r.vendor_id, vendor_id, sizeof r.vendor_id) == 0;
            bool ok = false;
            switch (policy) {
            case AUTOAUTH_POLICY_MODEL: ok = model; break;
            case AUTOAUTH_POLICY_VENDOR: ok = vendor; break;
            case AUTOAUTH_POLICY_MODEL_SWVER:
                ok = model && memcmp(r.sw_version, sw_version, sizeof r.sw_version) == 0;
                break;
            default: {
                // Compares over the length of the rule's text, which makes it a prefix match: a
                // rule for "V1" also accepts an ONU reporting "V1.2", but a rule for "V1.2" does
                // not accept "V1".
                size_t n = strnlen(r.hw_version, sizeof r.hw_version);
                ok = model && vendor && memcmp(r.hw_version, hw, n) == 0;
            }
            }
            if (ok) {
                match = &r;
                break;
            }
        }
    }
    if (!match) return 1;
    *line_profile_id = match->line_profile_id;
    *srv_profile_id = match->srv_profile_id;
    return 0;
}

uint32_t qel_epon_drv_db_sys_spec_pkt_capture_cfg_set(uint8_t kind, uint8_t on) {
    // The kind is a bit position in one byte, so 7 is the highest. Kind 2 uses the value 4.
    if (kind > 7) return APP_INVALID_PARAM;
    uint32_t rc = with_sys([=](olt_sys_cfg &s) {
        uint8_t bit = static_cast<uint8_t>(1u << kind);
        // Both sides are reduced to true or false, so any non-zero argument means on. Turning on a
        // kind that is already on gives 8, and the ONUs are not marked again.
        if (((s.spec_pkt_capture & bit) != 0) == (on != 0))
            return app_return_code(APP_CONFIG_REPEATED);
        if (on)
            s.spec_pkt_capture |= bit;
        else
            s.spec_pkt_capture &= static_cast<uint8_t>(~bit);
        return 0u;
    });
    if (rc != 0) return rc;
    // Reached only after a real change, with the semaphore already released.
    qel_pon_drv_onu_db_onu_auth_info_tbl_set_spec_pkt_capture_cfg_bit();
    return 0;
}

} // extern "C"
