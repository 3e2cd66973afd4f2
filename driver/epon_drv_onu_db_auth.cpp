// The ONU authorisation table: 512 entries moved between a free queue and the 256 hash chains
// of their keys, an index by PON port and ONU id, and the per-port counts. One semaphore guards
// the table, every entry and every embedded configuration record.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include "core/pon_thread_pool.h"
#include "core/ponDaemon.h"
#include "core/utilities.h"
#include "driver/epon_drv_onu.h"
#include "driver/epon_drv_onu_cfg_disp.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_dba.h"
#include "driver/epon_drv_link.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "driver/epon_drv_onu_db_silence.h"
#include "driver/epon_drv_vlanpool.h"
#include "driver/hwAdapter.h"
#include "onu/classif.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"
#include "profiles/alarmProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"
#include "core/onuAlarm.h"

extern "C" {
// Null until set-up has built the whole table, then not changed again here. AuthLock and port_ok
// test it, so calls made too early return an error.
struct onu_auth_tbl *p_auth_info_tbl;
struct predetermine_profile_entry *p_predetermine_profile;
pthread_t onu_auto_aging_tid;
pthread_t onu_auto_update_tid;
}

namespace {

constexpr uint32_t kEvOnline = ONU_ALARM_ONLINE;
constexpr uint32_t kEvOffline = ONU_ALARM_OFFLINE;
constexpr uint32_t kEvOfflineByDelete = ONU_ALARM_DEREGISTERED; // customer mode 4
constexpr uint32_t kEvPortFull = ONU_ALARM_LLID_EXCEEDED;
// The ceiling that confirm_all applies to the running sum of bw_used and bw_per_onu.
constexpr uint32_t kBwLimit = 1000000;

// Holds the table's semaphore for a scope; ok is false when there is no table, and then nothing
// was locked. Callers test it before using the table.
struct LYR_SCOPED_CAPABILITY AuthLock {
    bool ok;
    AuthLock() LYR_ACQUIRE(p_auth_info_tbl->sem) LYR_NO_THREAD_SAFETY_ANALYSIS
        : ok(p_auth_info_tbl != nullptr) {
        if (ok) p_auth_info_tbl->sem.lock();
    }
    ~AuthLock() LYR_RELEASE() LYR_NO_THREAD_SAFETY_ANALYSIS {
        if (ok) p_auth_info_tbl->sem.unlock();
    }
    // Early: the analysis goes on taking it as held to the end of the scope.
    void release() LYR_NO_THREAD_SAFETY_ANALYSIS {
        if (ok) p_auth_info_tbl->sem.unlock();
        // Clearing ok keeps the destructor from unlocking a second time. After release() the
        // entries must not be touched.
        ok = false;
    }
    AuthLock(const AuthLock &) = delete;
    AuthLock &operator=(const AuthLock &) = delete;
};

// Runs before the semaphore is taken. That works because ports and port_onus are set before the
// table is published and stay as they are.
bool port_ok(uint32_t port) {
    return p_auth_info_tbl && port < p_auth_info_tbl->ports;
}

bool ids_ok(uint32_t port, uint32_t onu) {
    return port_ok(port) && onu < p_auth_info_tbl->port_onus;
}

// Returns a reference into the index, so the same call reads a slot, fills it in add_entry and
// clears it in free_slot. Callers check the ids first.
onu_auth_entry *&slot(uint32_t port, uint32_t onu) {
    return p_auth_info_tbl->index[port * p_auth_info_tbl->port_onus + onu];
}

// Port and id are decoded from onu_unit, which add_entry writes. entry_init does not clear that
// field, so both stay readable while an entry is being freed.
uint8_t port_of(const onu_auth_entry *e) {
    return ONU_UNIT_2_PORT_ID(e->onu_unit);
}

uint8_t onu_of(const onu_auth_entry *e) {
    return ONU_UNIT_2_ONU_ID(e->onu_unit);
}

// The uptime of the thread's clock pass: taken at its first use, dropped when the pass ends.
struct ClockPass {
    // Counts nested passes, so an inner pass ending does not drop the time an outer one still
    // uses.
    int depth = 0;
    bool taken = false;
    uint32_t now = 0;
};
thread_local ClockPass clock_pass;

// Inside a pass, repeated expiry tests share one uptime reading, so a scan over a port judges its
// entries at the same moment and reads the clock once. Outside a pass the clock is read for each
// call.
uint32_t expiry_now() {
    ClockPass &p = clock_pass;
    if (!p.depth) return onu_db_uptime();
    if (!p.taken) {
        p.now = onu_db_uptime();
        p.taken = true;
    }
    return p.now;
}

bool expired(const onu_auth_entry *e) {
    return qel_pon_drv_onu_db_onu_auth_info_tbl_check_expire(e) != 0;
}

// An expired entry is treated as absent although it still holds its slot, its id and its place in
// the chain until the aging scan or a full-port check deletes it.
onu_auth_entry *live(uint32_t port, uint32_t onu) {
    onu_auth_entry *e = slot(port, onu);
    return e && !expired(e) ? e : nullptr;
}

// The chain depends on the key's contents, so an entry must leave its old chain before its key is
// changed or zeroed.
drv_queue &chain_of(const onu_auth_key &key) {
    return p_auth_info_tbl->hash[auth_key_to_hash(reinterpret_cast<const uint8_t *>(&key)) &
                                 p_auth_info_tbl->bucket_mask];
}

template <typename F> onu_auth_entry *find_in_chain(const onu_auth_key &key, F pred) {
    for (drv_queue_node *n = chain_of(key).head; n; n = n->next) {
        // The queue node is cast straight to the entry, so links has to stay the first member of
        // onu_auth_entry.
        auto *e = reinterpret_cast<onu_auth_entry *>(n);
        // Chains mix ports and keys that share a bucket, so the predicate must compare the port
        // and the key itself. The first match ends the walk, and a predicate may also return true
        // just to stop it.
        if (pred(e)) return e;
    }
    return nullptr;
}

onu_auth_key mac_key(const uint8_t *mac) {
    // The key starts zeroed because whole keys are hashed and stored: leftover bytes behind the
    // 6-byte address could otherwise lead to another chain.
    onu_auth_key k{};
    k.type = AUTH_KEY_TYPE_MAC;
    memcpy(k.key, mac, 6);
    return k;
}

onu_auth_key loid_key(uint8_t type, const uint8_t *loid, const uint8_t *password) {
    onu_auth_key k{};
    k.type = type;
    // Copies the full key length whatever the text length, so the caller's buffer must be that
    // long and padded the same way as the stored LOIDs.
    memcpy(k.key, loid, ONU_AUTH_KEY_LEN);
    // The password is kept for the combined type only; a plain LOID key leaves it zero.
    if (type == AUTH_KEY_TYPE_LOID_PASSWORD && password)
        memcpy(k.password, password, ONU_PASSWORD_LEN);
    return k;
}

// The port is part of the match, so the same address may be authorised on two ports.
bool same_mac_key(const onu_auth_entry *e, uint8_t port, const uint8_t *mac) {
    return e->ident.key.type == AUTH_KEY_TYPE_MAC && port_of(e) == port &&
           memcmp(e->ident.key.key, mac, 6) == 0;
}

// Both LOID types match whatever the password. A plain LOID and a LOID with password therefore
// clash on one port when the LOID is the same.
bool same_loid_key(const onu_auth_entry *e, uint8_t port, const uint8_t *loid) {
    return (e->ident.key.type == AUTH_KEY_TYPE_LOID ||
            e->ident.key.type == AUTH_KEY_TYPE_LOID_PASSWORD) &&
           port_of(e) == port && memcmp(e->ident.key.key, loid, ONU_AUTH_KEY_LEN) == 0;
}

// MAC keys pass in all modes but the two pure LOID ones, while LOID keys need a mode that names
// them. Example: PORT_AUTH_MODE_MAC_OR_LOID_PWD takes a MAC or a LOID with password but refuses a
// plain LOID.
bool mode_accepts(uint8_t mode, uint8_t type) {
    switch (type) {
    case AUTH_KEY_TYPE_MAC:
        return mode != PORT_AUTH_MODE_LOID_PASSWORD && mode != PORT_AUTH_MODE_LOID;
    case AUTH_KEY_TYPE_LOID:
        return mode == PORT_AUTH_MODE_ADAPTIVE || mode == PORT_AUTH_MODE_LOID ||
               mode == PORT_AUTH_MODE_MAC_OR_LOID;
    case AUTH_KEY_TYPE_LOID_PASSWORD:
        return mode == PORT_AUTH_MODE_ADAPTIVE || mode == PORT_AUTH_MODE_LOID_PASSWORD ||
               mode == PORT_AUTH_MODE_MAC_OR_LOID_PWD;
    default: return false;
    }
}

int disp_slot(uint8_t port) {
    return PORT_ID_TO_SLOT_ID(port) + qel_epon_drv_db_visual_slot_id_offset();
}

// Ports, like ONU ids in the log texts, are shown counting from 1.
int disp_port(uint8_t port) {
    return PORT_ID_TO_SLOT_PORT(port) + 1;
}

void onu_debug_authed(const onu_auth_entry *e) {
    if (qel_epon_drv_debug_info_check(DRV_DEBUG_ONU, port_of(e), onu_of(e), 0))
        zlog_debug(ponm, "[DRV ] onu(%d-%d) authed", port_of(e), onu_of(e));
}

void push_history(onu_auth_entry *e) {
    onu_auth_ident &id = e->ident;
    // Moves the records down one place and drops the oldest, so index 0 is the latest session.
    // memmove is needed because source and destination overlap.
    memmove(&id.history[1], &id.history[0], sizeof id.history[0] * (ONU_AUTH_HISTORY_NUM - 1));
    id.history[0] = onu_auth_history{};
    id.history[0].online_ts = id.online_ts;
    id.history[0].offline_ts = id.offline_ts;
    // This is the reason the entry holds at this moment. When the real one is reported later,
    // set_offline_reason corrects the record.
    id.history[0].offline_reason = id.offline_reason;
}

// offline_ts is set before push_history, which copies it. The LLID is cleared here, so a caller
// that still needs it saves it first. The port's online count is left to online_count_down.
void take_offline(onu_auth_entry *e, uint32_t now) {
    e->ident.online = 0;
    e->ident.llid = EPON_LLID_NONE;
    e->ident.offline_count++;
    e->ident.offline_ts = now;
    push_history(e);
}

// The port's online count less one; the LED goes off with the last one.
void online_count_down(uint8_t port, bool record_link_time) {
    uint8_t &n = p_auth_info_tbl->online_count[port];
    // Stops at zero, since the 8-bit count would otherwise wrap to 255.
    if (n) n--;
    if (n == 0) {
        qel_epon_drv_port_led_set(port, 0);
        if (record_link_time) qel_epon_drv_db_port_link_time_set(port, 0);
    }
    qel_epon_drv_dba_dynamic_set(PORT_ID_TO_DEV_ID(port), PORT_ID_TO_PON_ID(port), n, 0);
}

// Needs the key intact, so it runs before free_slot. The entry is then on the free queue with its
// contents still readable; the semaphore, held until free_slot is done, keeps add_entry from
// reusing it meanwhile.
void unlink_entry(onu_auth_entry *e) {
    delete_entry_from_queue(&chain_of(e->ident.key), &e->links);
    add_entry_to_queue(&p_auth_info_tbl->free_queue, &e->links);
}

// Frees an unlinked entry's slot after releasing what it holds.
void free_slot(onu_auth_entry *e) {
    uint8_t port = port_of(e), onu = onu_of(e);
    qel_pon_drv_onu_db_onu_auth_info_tbl_entry_init(e);
    slot(port, onu) = nullptr;
    if (p_auth_info_tbl->authed_count[port]) p_auth_info_tbl->authed_count[port]--;
}

// A clear of 0 raises the alarm and 1 clears it, as the port-full calls in add_entry show.
void raise(uint8_t port, uint8_t onu, uint32_t id, uint32_t clear) {
    qel_epon_hw_onu_alarm_process(port, onu, id, clear, 0, 0);
}

// Add and confirm after their argument checks. onu_id < 0: choose the id.
uint32_t add_entry(uint8_t port, int onu_id, const onu_auth_key &key, uint8_t time_mode,
                   uint32_t aging, uint16_t line, uint16_t srv, uint8_t *out_id) {
    uint8_t mode = 0;
    if (uint32_t rc = qel_epon_drv_db_port_auth_mode_get(port, &mode)) return rc;
    if (!mode_accepts(mode, key.type)) return APP_PORT_AUTH_MODE_CONFLICT;
    // On a full port this may delete offline entries to make room. It locks the semaphore itself,
    // so it must come before the AuthLock below.
    if (uint32_t rc = qel_pon_drv_onu_auto_aging_check(port)) return rc;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    onu_auth_tbl &t = *p_auth_info_tbl;
    if (onu_id >= 0) {
        // The slot is tested, not live(), so an expired entry that has not been deleted yet still
        // occupies its id.
        if (slot(port, static_cast<uint32_t>(onu_id))) return APP_ONT_ID_OCCUPIED;
    } else {
        // Takes the lowest free id: with 0, 1 and 3 in use the new ONU gets 2.
        for (uint32_t id = 0; id < t.port_onus && onu_id < 0; id++)
            if (!slot(port, id)) onu_id = static_cast<int>(id);
        if (onu_id < 0) {
            lk.release();
            raise(port, 0, kEvPortFull, 0);
            return APP_NO_FREE_ONU_ID;
        }
        raise(port, 0, kEvPortFull, 1);
    }
    // Expired entries do not count as duplicates, so an aged-out ONU can be authorised again
    // before the scan removes its old entry.
    bool dup = key.type == AUTH_KEY_TYPE_MAC
                   ? find_in_chain(key,
                                   [&](const onu_auth_entry *e) {
                                       return same_mac_key(e, port, key.key) && !expired(e);
                                   }) != nullptr
                   : find_in_chain(key, [&](const onu_auth_entry *e) {
                         return same_loid_key(e, port, key.key) && !expired(e);
                     }) != nullptr;
    if (dup) return APP_ONT_ALREADY_EXIST;
    auto *e = reinterpret_cast<onu_auth_entry *>(get_entry_from_queue(&t.free_queue));
    if (!e) return APP_AUTH_TABLE_FULL;
    uint32_t now = onu_db_uptime();
    // Only the identity is cleared here. The configuration record is already zero, from the fresh
    // pool or from entry_init when the entry was last freed.
    memset(&e->ident, 0, sizeof e->ident);
    e->onu_unit = ONU_ID_2_ONU_UNIT(port, static_cast<uint32_t>(onu_id));
    e->ident.llid = EPON_LLID_NONE;
    e->ident.key = key;
    e->cfg.line_profile_id = line;
    e->cfg.srv_profile_id = srv;
    e->ident.time_mode = time_mode;
    e->ident.auth_ts = now;
    // Stored for readers of the entry. The expiry test works from offline_ts or auth_ts and the
    // aging setting, not from this field.
    e->ident.expire_time = now + aging;
    // The entry starts as not authenticated; check_mac, check_loid or set_authed_flag sets the
    // flag later.
    e->ident.authed = 0;
    // The entry goes into its chain, the index and the count in one hold of the semaphore, as
    // lookups by key, lookups by id and the full-port check each rely on one of them.
    add_entry_to_queue(&chain_of(key), &e->links);
    slot(port, static_cast<uint32_t>(onu_id)) = e;
    t.authed_count[port]++;
    if (out_id) *out_id = static_cast<uint8_t>(onu_id);
    return 0;
}

// Runs f on the live entry under the semaphore: 4, 5, 19 or f's result.
template <typename F> uint32_t with_live(uint32_t port, uint32_t onu, F f) {
    if (!ids_ok(port, onu)) return APP_INVALID_PARAM;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    onu_auth_entry *e = live(port, onu);
    if (!e) return APP_ONT_NOT_EXIST;
    // f runs with the semaphore held. It must not call a function that takes it again, nor keep a
    // reference to the entry after it returns.
    return f(*e);
}

void copy_out(const onu_auth_entry &e, onu_auth_ident *ident, onu_auth_profile_ids *ids,
              void *settings) {
    // Null outputs are skipped, so callers ask for just the parts they need. The settings buffer
    // must hold ONU_CFG_GLOBAL_LEN bytes.
    if (ident) memcpy(ident, &e.ident, sizeof *ident);
    if (ids)
        *ids =
            onu_auth_profile_ids{e.cfg.line_profile_id, e.cfg.srv_profile_id, e.cfg.sla_profile_id,
                                 e.cfg.alarm_profile_id, e.cfg.optical_alarm_profile_id};
    if (settings)
        memcpy(settings, reinterpret_cast<const uint8_t *>(&e.cfg) + ONU_CFG_GLOBAL_OFFSET,
               ONU_CFG_GLOBAL_LEN);
}

// The caller holds the semaphore. Expired entries are visited too, so an f that should ignore them
// tests for that itself.
template <typename F> void for_each_entry(F f) {
    onu_auth_tbl &t = *p_auth_info_tbl;
    for (uint32_t i = 0; i < static_cast<uint32_t>(t.ports) * t.port_onus; i++)
        if (t.index[i]) f(*t.index[i]);
}

// With by_mode false the first live entry is taken. Otherwise a nonzero match asks for entries of
// key_type and a zero match for entries of another type.
struct DeleteFirst {
    bool by_mode;
    uint8_t match, key_type;
};

// The cursor gives the id to start from and returns the id deleted, so a caller can repeat the
// call until APP_ONT_NOT_EXIST. Example: start at 3, a MAC entry at 4 and a LOID entry at 6;
// key_type MAC deletes 4 with match 1 and 6 with match 0.
uint32_t del_first(uint8_t port, uint8_t *cursor, DeleteFirst how) {
    if (!port_ok(port) || !cursor) return APP_INVALID_PARAM;
    onu_auth_clock_pass pass;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    onu_auth_entry *e = nullptr;
    uint32_t id = *cursor;
    for (; id < p_auth_info_tbl->port_onus; id++) {
        e = live(port, id);
        if (!e) continue;
        if (!how.by_mode) break;
        bool eq = e->ident.key.type == how.key_type;
        if (how.match ? eq : !eq) break;
        // A rejected entry is forgotten, so that reaching the end of the loop leaves e null and
        // not pointing at the last one seen.
        e = nullptr;
    }
    if (!e) return APP_ONT_NOT_EXIST;
    *cursor = static_cast<uint8_t>(id);
    // Takes the entry off its chain while its key is still there; its LLID is read below before
    // free_slot zeroes it.
    unlink_entry(e);
    if (e->ident.online) {
        uint8_t dev = PORT_ID_TO_DEV_ID(port), pon = PORT_ID_TO_PON_ID(port);
        uint8_t llid = e->ident.llid, mac[6];
        // A second later the silence aging has the LLID deregistered.
        if (qel_pon_drv_onu_db_llid_info_tbl_get_mac(dev, pon, llid, mac) == 0)
            qel_pon_drv_onu_db_onu_silence_tbl_add(dev, pon, llid, mac, onu_db_uptime() + 1);
        if (how.by_mode) {
            zlog_err(ponm, "ONU 0/%d %d %2d is offline", disp_slot(port), disp_port(port),
                     static_cast<int>(id) + 1);
            raise(port, static_cast<uint8_t>(id), kEvOffline, 0);
        } else {
            zlog_debug(ponm, "[DRV ] ONU 0/%d %d %2d is offline", disp_slot(port), disp_port(port),
                       static_cast<int>(id) + 1);
            raise(port, static_cast<uint8_t>(id),
                  gax_customer_code == 4 ? kEvOfflineByDelete : kEvOffline, 0);
        }
        online_count_down(port, false);
    }
    free_slot(e);
    raise(port, 0, kEvPortFull, 1);
    return 0;
}

// The pool, zeroed and never freed. Adding an ONU fills its entry's configuration record, over
// 5 KB: on small pages a saved configuration of a full box takes a fault for every page on its
// first add. The whole huge pages the pool fills are asked for as such (where the system gives
// them); the rest stays on small pages, so no huge page is taken for a part of it.
onu_auth_entry *alloc_pool(uint32_t entries) {
    constexpr size_t kHugePage = size_t{2} << 20;
    // With no entries, room for one is still asked for, so the size does not become zero.
    size_t bytes = size_t{entries ? entries : 1u} * sizeof(onu_auth_entry);
    // Room to start on a huge-page boundary; the room left over is only address space.
    void *p = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
    // An anonymous mapping is zero-filled, and add_entry depends on that for the configuration
    // record of an entry used for the first time.
    if (p == MAP_FAILED) return nullptr;
    // Rounds up to the next 2 MB boundary: 0x7f0000123000 becomes 0x7f0000200000. The extra 2 MB
    // in the mapping keep the pool inside it after the shift.
    uintptr_t at = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    // Example: a pool of 5,000,000 bytes has two whole huge pages, so 4,194,304 bytes are advised
    // and the other 805,696 stay on small pages. The call is a hint, so its result is not needed.
    if (size_t whole = bytes / kHugePage * kHugePage)
        madvise(reinterpret_cast<void *>(at), whole, MADV_HUGEPAGE);
    return reinterpret_cast<onu_auth_entry *>(at);
}

} // namespace

onu_auth_clock_pass::onu_auth_clock_pass() {
    clock_pass.depth++;
}

onu_auth_clock_pass::~onu_auth_clock_pass() {
    // The outermost pass drops the reading, so the next pass on this thread takes a fresh time.
    if (--clock_pass.depth == 0) clock_pass.taken = false;
}

extern "C" {

/* Set-up. */

void qel_epon_drv_onu_db_auth_info_tbl_init(uint8_t ports, uint8_t port_onus) {
    // A second call changes nothing: the first table, its dimensions and its threads stay in use.
    if (p_auth_info_tbl) {
        zlog_err(ponm, "auth info tbl already init.");
        return;
    }
    qel_epon_drv_dim_auth_set(ports, port_onus);
    auto *t = static_cast<onu_auth_tbl *>(calloc(1, sizeof(onu_auth_tbl)));
    if (!t) {
        zlog_err(ponm, "malloc memory for auth info tbl failed.");
        return;
    }
    // calloc gives raw memory, so the semaphore has to be constructed in place before it can be
    // locked.
    new (&t->sem) lyr::mutex("onu_auth_tbl::sem");
    t->entries = static_cast<uint32_t>(ports) * port_onus;
    t->pool = alloc_pool(t->entries);
    if (!t->pool) {
        zlog_err(ponm, "malloc memory for auth pool failed.");
        return;
    }
    t->ports = ports;
    t->port_onus = port_onus;
    t->buckets = ONU_AUTH_HASH_MASK + 1;
    t->bucket_mask = ONU_AUTH_HASH_MASK;
    t->port_scope = 1;
    // A zeroed queue is an empty one, so the chains and the free queue need no further set-up.
    t->hash = static_cast<drv_queue *>(calloc(t->buckets, sizeof *t->hash));
    if (!t->hash) {
        zlog_err(ponm, "malloc memory for auth hash pool failed.");
        return;
    }
    // The free queue starts with the whole pool, one entry per port and ONU id.
    for (uint32_t i = 0; i < t->entries; i++) add_entry_to_queue(&t->free_queue, &t->pool[i].links);
    t->authed_count = static_cast<uint8_t *>(calloc(ports ? ports : 1, 1));
    t->online_count = static_cast<uint8_t *>(calloc(ports ? ports : 1, 1));
    t->index =
        static_cast<onu_auth_entry **>(calloc(t->entries ? t->entries : 1, sizeof *t->index));
    if (!t->authed_count || !t->online_count || !t->index) return;
    p_predetermine_profile = static_cast<predetermine_profile_entry *>(
        calloc(t->entries ? t->entries : 1, sizeof *p_predetermine_profile));
    if (!p_predetermine_profile) return;
    p_auth_info_tbl = t; // usable from here on, whatever the threads do
    qel_epon_drv_onu_db_cmd_init();
    if (qel_epon_drv_onu_db_onu_cfg_entry_mem_pool_init() != 0) return;

    // The threads start after the table is published, because they take its semaphore. A null tid
    // means that the thread's id is not kept.
    struct Thread {
        int prio;
        const char *name;
        void *(*fn)(void *);
        pthread_t *tid;
    } threads[] = {
        {65, "pon", qel_pon_drv_onu_auto_aging_handle, &onu_auto_aging_tid},
        {66, "pon", qel_pon_drv_onu_auto_update_handle, &onu_auto_update_tid},
        {64, "onu_db_aging", qel_epon_drv_onu_db_aging_handle, nullptr},
        {63, "onu_cfg_disp", qel_epon_drv_onu_cfg_dispatch_handle, nullptr},
        {62, "auto_measure", gax_gpon_poncfg_auto_measure_routine, nullptr},
    };
    for (const Thread &th : threads) {
        pthread_t tid;
        // The 1024-byte stack once asked for is below the minimum: the default applies.
        if (lyr_rt_thread_create(&tid, th.name, th.prio, 0, th.fn, nullptr) != 0) {
            zlog_err(ponm, th.fn == qel_epon_drv_onu_db_aging_handle
                               ? "Error: Start onu db aging thread failed."
                               : "Start onu cfg thread failed.");
            // A failed start ends the loop, so the threads listed after it are not started either.
            return;
        }
        pthread_detach(tid);
        if (th.tid) *th.tid = tid;
    }
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_check_expire(const struct onu_auth_entry *e) {
    // With aging switched off nothing expires, and an online ONU does not expire however old its
    // times are. These tests come first, so the clock is read only when its value matters.
    if (!e || !onu_auto_aging_switch || e->ident.online) return 0;
    // The same choice as in the aging scan. The two must agree, or lookups would hide entries that
    // the scan does not delete.
    uint32_t t = e->ident.offline_ts ? e->ident.offline_ts : e->ident.auth_ts;
    uint32_t now = expiry_now();
    // Days in 64 bits: an aging time above 49,710 days would overflow 32.
    if (!qel_pon_drv_onu_auto_aging_expired(t, now, onu_auto_aging_time)) return 0;
    if (qel_epon_drv_debug_info_check(DRV_DEBUG_ONU, port_of(e), onu_of(e), 0))
        zlog_debug(ponm,
                   "[DRV ] onu(%d-%d) authed_flag:%d offline_ts:%d auth_ts:%d now:%d expire:%d\r\n",
                   port_of(e), onu_of(e), e->ident.authed, static_cast<int>(e->ident.offline_ts),
                   static_cast<int>(e->ident.auth_ts), static_cast<int>(now), 1);
    return 1;
}

/* Lookups. */

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_mac(uint8_t port_id,
                                                                  const uint8_t *mac,
                                                                  uint16_t *unit) {
    if (!port_ok(port_id) || !mac || !unit) return APP_INVALID_PARAM;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    // The expiry test is not applied here, so an aged-out entry is still found until it is
    // deleted.
    onu_auth_entry *e = find_in_chain(
        mac_key(mac), [&](const onu_auth_entry *x) { return same_mac_key(x, port_id, mac); });
    if (!e) return APP_ONT_NOT_EXIST;
    *unit = static_cast<uint16_t>(e->onu_unit);
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_loid(uint8_t port_id,
                                                                   const uint8_t *loid,
                                                                   uint16_t *unit) {
    if (!port_ok(port_id) || !loid || !unit || loid[0] == 0) return APP_INVALID_PARAM;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    // The search key has the plain LOID type and no password but is meant to find both LOID types,
    // so it relies on auth_key_to_hash giving the two the same chain.
    onu_auth_entry *e =
        find_in_chain(loid_key(AUTH_KEY_TYPE_LOID, loid, nullptr), [&](const onu_auth_entry *x) {
            return port_of(x) == port_id && memcmp(x->ident.key.key, loid, ONU_AUTH_KEY_LEN) == 0 &&
                   !expired(x);
        });
    if (!e) return APP_ONT_NOT_EXIST;
    *unit = static_cast<uint16_t>(e->onu_unit);
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_mac_no_check_expire(uint8_t port_id,
                                                                                const uint8_t *mac,
                                                                                uint8_t *onu_id) {
    if (!port_ok(port_id) || !mac || !onu_id) return APP_INVALID_PARAM;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    for (uint32_t id = 0; id < p_auth_info_tbl->port_onus; id++) {
        onu_auth_entry *e = slot(port_id, id);
        // Compares the address seen when the ONU last came online, not the authorisation key, so
        // ONUs authorised by LOID are found too. That address is in no chain, hence the walk over
        // the port's slots.
        if (e && memcmp(e->ident.mac, mac, 6) == 0) {
            *onu_id = static_cast<uint8_t>(id);
            return 0;
        }
    }
    return APP_ONT_NOT_EXIST;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(uint8_t port_id, uint8_t llid,
                                                                 uint8_t *onu_id) {
    if (!port_ok(port_id) || !onu_id) return APP_INVALID_PARAM;
    onu_auth_clock_pass pass;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    for (uint32_t id = 0; id < p_auth_info_tbl->port_onus; id++) {
        onu_auth_entry *e = live(port_id, id);
        // Offline entries hold EPON_LLID_NONE, so the lookup is meaningful for a real LLID.
        if (e && e->ident.llid == llid) {
            *onu_id = static_cast<uint8_t>(id);
            return 0;
        }
    }
    return APP_ONT_NOT_EXIST;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(uint8_t port_id, uint8_t onu_id,
                                                       uint8_t *llid) {
    if (!llid) return APP_INVALID_PARAM;
    *llid = EPON_LLID_NONE;
    return with_live(port_id, onu_id, [&](onu_auth_entry &e) -> uint32_t {
        *llid = e.ident.llid;
        // An entry without a valid LLID gives APP_ONT_OFFLINE, which tells an offline ONU from a
        // missing one. On the other errors past the null check the output stays at EPON_LLID_NONE.
        return e.ident.llid < EPON_PON_LLID_NUM ? 0 : APP_ONT_OFFLINE;
    });
}

/* Authentication checks. */

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_check_mac(uint8_t port_id, const uint8_t *mac,
                                                        uint16_t *unit) {
    if (!port_ok(port_id) || !mac || !unit) return APP_INVALID_PARAM;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    onu_auth_entry *e = find_in_chain(
        mac_key(mac), [&](const onu_auth_entry *x) { return same_mac_key(x, port_id, mac); });
    // An ONU that is already online is refused like an unknown one, so a second device with the
    // same address cannot take over its entry.
    if (!e || e->ident.online || expired(e)) return APP_ONT_NOT_EXIST;
    *unit = static_cast<uint16_t>(e->onu_unit);
    e->ident.authed = 1;
    onu_debug_authed(e);
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_check_loid(uint8_t port_id, const uint8_t *loid,
                                                         const uint8_t *password, uint8_t *key_type,
                                                         uint16_t *unit) {
    if (!port_ok(port_id) || !loid || !password || !key_type || !unit || loid[0] == 0)
        return APP_INVALID_PARAM;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    onu_auth_entry *match = nullptr;
    bool stop = false;
    // The walk ends in one of three ways: a match, a stop that refuses the ONU, or the end of the
    // chain. Entries of another port or LOID are passed over.
    find_in_chain(loid_key(AUTH_KEY_TYPE_LOID, loid, nullptr), [&](onu_auth_entry *x) {
        if (port_of(x) != port_id || memcmp(x->ident.key.key, loid, ONU_AUTH_KEY_LEN) != 0)
            return false;
        // The assignment also yields true, which ends the walk: a LOID that is already online is
        // refused.
        if (x->ident.online) return stop = true;
        // For a plain LOID entry the password the ONU sent is ignored.
        if (x->ident.key.type == AUTH_KEY_TYPE_LOID) {
            match = x;
            return true;
        }
        if (x->ident.key.type == AUTH_KEY_TYPE_LOID_PASSWORD) {
            // A wrong password ends the search instead of trying later entries, and the caller
            // gets the same code as for an unknown LOID.
            if (memcmp(x->ident.key.password, password, ONU_PASSWORD_LEN) == 0)
                match = x;
            else
                stop = true;
            return true;
        }
        return false;
    });
    if (stop || !match || expired(match)) return APP_ONT_NOT_EXIST;
    *key_type = match->ident.key.type;
    *unit = static_cast<uint16_t>(match->onu_unit);
    match->ident.authed = 1;
    onu_debug_authed(match);
    return 0;
}

/* Adding entries. */

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(uint8_t port_id, uint8_t onu_id,
                                                      const uint8_t *mac, uint8_t time_mode,
                                                      uint32_t aging, uint16_t line_profile,
                                                      uint16_t srv_profile) {
    if (!ids_ok(port_id, onu_id) || !mac) return APP_INVALID_PARAM;
    // A real id is never negative, so add_entry uses exactly this one and fails if it is taken.
    // The confirm functions pass -1 to have an id chosen.
    return add_entry(port_id, onu_id, mac_key(mac), time_mode, aging, line_profile, srv_profile,
                     nullptr);
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_add_loid(uint8_t port_id, uint8_t onu_id,
                                                       uint8_t key_type, const uint8_t *loid,
                                                       const uint8_t *password, uint8_t time_mode,
                                                       uint32_t aging, uint16_t line_profile,
                                                       uint16_t srv_profile) {
    // A LOID with an empty first byte counts as missing. The password pointer is required even for
    // the plain LOID type, which does not store it.
    if (!ids_ok(port_id, onu_id) || !loid || !password || loid[0] == 0) return APP_INVALID_PARAM;
    if (key_type != AUTH_KEY_TYPE_LOID && key_type != AUTH_KEY_TYPE_LOID_PASSWORD)
        return APP_INVALID_PARAM;
    return add_entry(port_id, onu_id, loid_key(key_type, loid, password), time_mode, aging,
                     line_profile, srv_profile, nullptr);
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_mac(uint8_t port_id, const uint8_t *mac,
                                                          uint8_t time_mode, uint32_t aging,
                                                          uint16_t line_profile,
                                                          uint16_t srv_profile, uint8_t *onu_id) {
    if (!port_ok(port_id) || !mac || !onu_id) return APP_INVALID_PARAM;
    return add_entry(port_id, -1, mac_key(mac), time_mode, aging, line_profile, srv_profile,
                     onu_id);
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_loid(uint8_t port_id, uint8_t key_type,
                                                           const uint8_t *loid,
                                                           const uint8_t *password,
                                                           uint8_t time_mode, uint32_t aging,
                                                           uint16_t line_profile,
                                                           uint16_t srv_profile, uint8_t *onu_id) {
    if (!port_ok(port_id) || !loid || !password || !onu_id || loid[0] == 0)
        return APP_INVALID_PARAM;
    if (key_type != AUTH_KEY_TYPE_LOID && key_type != AUTH_KEY_TYPE_LOID_PASSWORD)
        return APP_INVALID_PARAM;
    return add_entry(port_id, -1, loid_key(key_type, loid, password), time_mode, aging,
                     line_profile, srv_profile, onu_id);
}

// Authorises the automatically found ONUs of a port one LLID at a time. The return is 0 even when
// some fail: the outcome is in the two counters, which are added to and not reset, so the caller
// sets them first.
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_all(uint8_t port_id, uint8_t key_type,
                                                          uint8_t time_mode, uint32_t aging,
                                                          uint16_t line_profile,
                                                          uint16_t srv_profile, uint32_t bw_used,
                                                          uint32_t bw_per_onu, uint32_t *confirmed,
                                                          uint32_t *failed) {
    if (!port_ok(port_id) || !confirmed || !failed) return APP_INVALID_PARAM;
    if (key_type > AUTH_KEY_TYPE_LOID_PASSWORD) return APP_INVALID_PARAM;
    uint8_t mode = 0;
    if (uint32_t rc = qel_epon_drv_db_port_auth_mode_get(port_id, &mode)) return rc;
    if (!mode_accepts(mode, key_type)) return APP_PORT_AUTH_MODE_CONFLICT;
    uint8_t dev = PORT_ID_TO_DEV_ID(port_id), pon = PORT_ID_TO_PON_ID(port_id);
    uint32_t now = onu_db_uptime();
    for (uint8_t llid = 0; llid < EPON_PON_LLID_NUM; llid++) {
        llid_info info;
        if (qel_pon_drv_onu_db_llid_info_tbl_get_autofind(dev, pon, llid, &info) != 0) continue;
        // Example: from 999,000 with 600 per ONU, the first reaches 999,600 and is tried; the
        // second would reach 1,000,200 and is counted as failed. The sum no longer grows then, so
        // the rest fail as well.
        if (bw_used + bw_per_onu > kBwLimit) {
            (*failed)++;
            continue;
        }
        uint32_t rc;
        uint8_t onu_id = 0;
        if (key_type == AUTH_KEY_TYPE_MAC) {
            // An address on the static blacklist is not authorised, even by a bulk confirm.
            if (qel_pon_drv_onu_db_onu_silence_tbl_is_static(dev, pon, info.mac)) {
                (*failed)++;
                bw_used += bw_per_onu;
                continue;
            }
            rc = qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_mac(
                port_id, info.mac, time_mode, aging, line_profile, srv_profile, &onu_id);
        } else {
            uint8_t loid[ONU_AUTH_KEY_LEN] = {}, password[ONU_PASSWORD_LEN] = {};
            memcpy(loid, info.loid.loid, sizeof loid);
            memcpy(password, info.loid.password, sizeof password);
            rc = qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_loid(
                port_id, key_type, loid, password, time_mode, aging, line_profile, srv_profile,
                &onu_id);
        }
        if (rc != 0) {
            (*failed)++;
        } else {
            uint8_t mac[6];
            // The LLID may have passed to another ONU since it was read, so its autofind mark is
            // cleared only if it still belongs to the same address.
            if (qel_pon_drv_onu_db_llid_info_tbl_get_mac(dev, pon, llid, mac) == 0 &&
                memcmp(mac, info.mac, 6) == 0)
                qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(dev, pon, llid, 0);
            // The same one-second silence entry as in del_first, which gets the LLID deregistered.
            qel_pon_drv_onu_db_onu_silence_tbl_add(dev, pon, llid, info.mac, now + 1);
            (*confirmed)++;
            _qel_pon_onucfg_onu_auth_hook(port_id, onu_id, llid);
        }
        bw_used += bw_per_onu;
    }
    return 0;
}

/* Deleting entries. */

void qel_pon_drv_onu_db_onu_auth_info_tbl_entry_init(struct onu_auth_entry *e) {
    if (!e) return;
    onu_cfg_record &c = e->cfg;
    // The counters and pool references are given back first, because the ids and flags that name
    // them are in the record zeroed at the end.
    gax_gpon_lineprofile_counter_minus(c.line_profile_id);
    gax_gpon_srvprofile_counter_minus(c.srv_profile_id);
    // These profiles are released only where a flag says the entry uses them, while the line and
    // service profiles are released for every entry.
    if (c.own_items & ONU_ITEM_SLA) gax_gpon_slaprofile_counter_minus(c.sla_profile_id);
    if (c.profile_items & ONU_ITEM_OPTICAL_ALARM)
        gax_gpon_optical_alarmprofile_counter_minus(c.optical_alarm_profile_id);
    if (c.profile_items & ONU_ITEM_STAT_ALARM)
        gax_gpon_alarmprofile_counter_minus(c.alarm_profile_id);
    for (onu_eth_port_cfg &p : c.eth) {
        if (p.vlan.alloc_pool_id != ONU_POOL_NONE)
            qel_epon_drv_vlanpool_vid_release(port_of(e), p.vlan.alloc_pool_id, p.vlan.alloc_vlan);
        if (p.own_items & PORT_ITEM_VLAN) qel_epon_drv_vlanpool_bind_minus(p.vlan.pool_id);
        p.vlan.alloc_pool_id = ONU_POOL_NONE;
        if (p.own_items & PORT_ITEM_CLASSIF)
            for (uint8_t n = 1; n <= 8; n++)
                if (p.classif_rules & (1u << (n - 1)))
                    qel_epon_classif_rule_counter_minus(p.classif_id, n);
    }
    // Only the identity and the configuration are cleared; onu_unit, the queue links and the
    // optical record are left, and free_slot relies on the links staying intact.
    memset(&e->ident, 0, sizeof e->ident);
    memset(&e->cfg, 0, sizeof e->cfg);
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_del(uint8_t port_id, uint8_t onu_id,
                                                  uint8_t keep_llid) {
    if (!ids_ok(port_id, onu_id)) return APP_INVALID_PARAM;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    onu_auth_entry *e = live(port_id, onu_id);
    if (!e) return APP_ONT_NOT_EXIST;
    unlink_entry(e);
    bool online = e->ident.online != 0;
    uint8_t dev = PORT_ID_TO_DEV_ID(port_id), pon = PORT_ID_TO_PON_ID(port_id);
    // Saved now because free_slot zeroes the entry, while the LLID is still needed after the
    // semaphore is released.
    uint8_t llid = e->ident.llid;
    if (online) {
        qel_pon_thread_pool_clear_worker(&phy_key_thread_pool, LLID_2_PHY_UNIT(dev, pon, llid));
        zlog_debug(ponm, "[DRV ] ONU 0/%d %d %2d is offline", disp_slot(port_id),
                   disp_port(port_id), onu_id + 1);
        online_count_down(port_id, false);
    }
    free_slot(e);
    // Deregistration and alarms run without the semaphore, so they work on the copies taken above
    // and not on the entry.
    lk.release();
    if (online && !keep_llid) qel_epon_drv_llid_do_dereg(dev, pon, llid, __func__, __LINE__);
    if (online) raise(port_id, onu_id, gax_customer_code == 4 ? kEvOfflineByDelete : kEvOffline, 0);
    // A deletion frees an id, so the port-full alarm is cleared whether or not it was raised.
    raise(port_id, 0, kEvPortFull, 1);
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_del_first(uint8_t port_id, uint8_t *onu_id) {
    return del_first(port_id, onu_id, DeleteFirst{false, 0, 0});
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_del_first_by_auth_mode(uint8_t port_id, uint8_t match,
                                                                     uint8_t key_type,
                                                                     uint8_t *onu_id) {
    return del_first(port_id, onu_id, DeleteFirst{true, match, key_type});
}

/* Online state. */

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(uint8_t port_id, uint8_t onu_id,
                                                              uint8_t llid, uint8_t online) {
    if (!ids_ok(port_id, onu_id)) return APP_INVALID_PARAM;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    onu_auth_entry *e = live(port_id, onu_id);
    // Reduced to 0 or 1 so that it can be compared with the stored flag. Asking for the state the
    // entry already has returns APP_ONT_NOT_EXIST and leaves the counts alone, so a repeated
    // report is not counted twice.
    uint8_t want = online ? 1 : 0;
    if (!e || e->ident.online == want) return APP_ONT_NOT_EXIST;
    uint8_t dev = PORT_ID_TO_DEV_ID(port_id), pon = PORT_ID_TO_PON_ID(port_id);
    uint8_t &count = p_auth_info_tbl->online_count[port_id];
    uint32_t now = onu_db_uptime();
    if (want) {
        e->ident.online = 1;
        e->ident.llid = llid;
        e->ident.online_count++;
        e->ident.online_ts = now;
        llid_info info;
        // The address comes from the LLID table, which has it for LOID ONUs too. If the lookup
        // fails, the earlier address is kept.
        if (qel_pon_drv_onu_db_llid_info_tbl_get(dev, pon, llid, &info) == 0)
            memcpy(e->ident.mac, info.mac, sizeof e->ident.mac);
        count++;
        if (count <= 3) qel_epon_drv_port_led_set(port_id, 1);
        // The link time is recorded for the first ONU up here and for the last one down in
        // online_count_down.
        if (count == 1) qel_epon_drv_db_port_link_time_set(port_id, 1);
        qel_epon_drv_dba_dynamic_set(dev, pon, count, 1);
    } else {
        if (qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, dev, pon, llid))
            zlog_debug(ponm, "[DRV ] llid(%d-%d-%d) onu %d offline", dev, pon, llid, onu_id);
        take_offline(e, now);
        online_count_down(port_id, true);
    }
    // The log and the alarm need only local values, so they run after the release.
    lk.release();
    zlog_info(ponm, "ONU 0/%d %d %2d is %s", disp_slot(port_id), disp_port(port_id), onu_id + 1,
              want ? "online" : "offline");
    raise(port_id, onu_id, want ? kEvOnline : kEvOffline, 0);
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_flag_all(uint8_t port_id) {
    if (!port_ok(port_id)) return APP_INVALID_PARAM;
    onu_auth_clock_pass pass;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    uint8_t dev = PORT_ID_TO_DEV_ID(port_id), pon = PORT_ID_TO_PON_ID(port_id);
    // One time for the whole port, so ONUs lost together carry the same offline time.
    uint32_t now = onu_db_uptime();
    for (uint32_t id = 0; id < p_auth_info_tbl->port_onus; id++) {
        onu_auth_entry *e = live(port_id, id);
        if (!e || !e->ident.online) continue;
        // Read before take_offline, which resets it to EPON_LLID_NONE.
        uint8_t llid = e->ident.llid;
        qel_pon_thread_pool_clear_worker(&phy_key_thread_pool, LLID_2_PHY_UNIT(dev, pon, llid));
        qel_pon_drv_onu_db_llid_info_tbl_set_status(dev, pon, llid, LLID_STATUS_LOST);
        take_offline(e, now);
        e->cfg.ar_state = ANR;
        online_count_down(port_id, false);
        zlog_err(ponm, "ONU 0/%d %d %2d is offline", disp_slot(port_id), disp_port(port_id),
                 static_cast<int>(id) + 1);
        raise(port_id, static_cast<uint8_t>(id), kEvOffline, 0);
    }
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_reason(uint32_t port_id, uint32_t onu_id,
                                                                 uint8_t reason) {
    return with_live(port_id, onu_id, [&](onu_auth_entry &e) -> uint32_t {
        e.ident.offline_reason = reason;
        // The reason arrives after the session was recorded, so its record is found by both times.
        // Example: a session from 100 to 250 is corrected while the entry still holds those times;
        // once the ONU is back online at 300, no record matches and the history stays as it is.
        for (onu_auth_history &h : e.ident.history)
            if (h.online_ts && h.offline_ts && h.online_ts == e.ident.online_ts &&
                h.offline_ts == e.ident.offline_ts) {
                h.offline_reason = reason;
                break;
            }
        return 0;
    });
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_dying_gasp_ts(uint8_t port_id, uint8_t onu_id) {
    return with_live(port_id, onu_id, [&](onu_auth_entry &e) -> uint32_t {
        e.ident.dying_gasp_ts = onu_db_uptime();
        return 0;
    });
}

/* Entry settings and reads. */

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_key(uint8_t port_id, uint8_t onu_id,
                                                      const struct onu_auth_key *key) {
    if (!ids_ok(port_id, onu_id) || !key || key->type > AUTH_KEY_TYPE_LOID_PASSWORD)
        return APP_INVALID_PARAM;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    onu_auth_entry *e = live(port_id, onu_id);
    if (!e) return APP_ONT_NOT_EXIST;
    // Works on a copy, whose unused bytes are zeroed below, so the stored key hashes and compares
    // like one built by mac_key or loid_key.
    onu_auth_key k = *key;
    if (k.type == AUTH_KEY_TYPE_MAC) {
        memset(k.key + 6, 0, sizeof k.key - 6);
        memset(k.password, 0, sizeof k.password);
        // The entry itself is not left out of this search, so setting the MAC address it already
        // has is refused as well.
        if (find_in_chain(k,
                          [&](const onu_auth_entry *x) { return same_mac_key(x, port_id, k.key); }))
            return APP_ONT_ALREADY_EXIST;
    } else {
        if (k.type == AUTH_KEY_TYPE_LOID) memset(k.password, 0, sizeof k.password);
        // The add's rule: another entry of either LOID type with this LOID would leave one of
        // the two unable ever to authenticate.
        if (find_in_chain(k, [&](const onu_auth_entry *y) {
                // Leaving out the entry itself allows a change of password or LOID type under the
                // same LOID.
                return y != e && same_loid_key(y, port_id, k.key) && !expired(y);
            }))
            return APP_ONT_ALREADY_EXIST;
    }
    // The old key must still be in place here, as it names the chain to leave. Relinking under the
    // new key keeps later lookups and deletions on the right chain.
    delete_entry_from_queue(&chain_of(e->ident.key), &e->links);
    e->ident.key = k;
    add_entry_to_queue(&chain_of(k), &e->links);
    bool online = e->ident.online != 0;
    uint8_t llid = e->ident.llid;
    lk.release();
    // The ONU registers again and is authenticated with the new key.
    if (online)
        qel_epon_drv_llid_do_dereg(PORT_ID_TO_DEV_ID(port_id), PORT_ID_TO_PON_ID(port_id), llid,
                                   __func__, __LINE__);
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_desc(uint8_t port_id, uint8_t onu_id,
                                                       const char *text) {
    if (!text) return APP_INVALID_PARAM;
    return with_live(port_id, onu_id, [&](onu_auth_entry &e) -> uint32_t {
        // The buffer has one byte more than strncpy may write and starts zeroed, so a text cut at
        // ONU_AUTH_DESC_LEN is still terminated. Copying the whole buffer also wipes the rest of a
        // longer old text.
        char desc[ONU_AUTH_DESC_LEN + 1] = {};
        strncpy(desc, text, ONU_AUTH_DESC_LEN);
        memcpy(e.ident.desc, desc, sizeof desc);
        return 0;
    });
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_deactive(uint8_t port_id, uint8_t onu_id,
                                                           uint8_t flag) {
    // Filled inside the lambda and used after the semaphore is released. It stays EPON_LLID_NONE
    // for an offline ONU, where the flag is just stored and no traffic call is made.
    uint8_t llid = EPON_LLID_NONE;
    uint32_t rc = with_live(port_id, onu_id, [&](onu_auth_entry &e) -> uint32_t {
        // An unchanged flag returns APP_CONFIG_REPEATED, and the traffic state is not touched
        // again.
        if (e.ident.deactive == flag) return APP_CONFIG_REPEATED;
        e.ident.deactive = flag;
        llid = e.ident.llid;
        return 0;
    });
    if (rc != 0 || llid == EPON_LLID_NONE) return rc;
    uint8_t dev = PORT_ID_TO_DEV_ID(port_id), pon = PORT_ID_TO_PON_ID(port_id);
    if (flag)
        qel_epon_drv_llid_traffic_disable(dev, pon, llid);
    else
        qel_epon_drv_llid_traffic_enable(dev, pon, llid);
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_deactive(uint8_t port_id, uint8_t onu_id,
                                                           uint8_t *flag) {
    if (!flag) return APP_INVALID_PARAM;
    return with_live(port_id, onu_id, [&](onu_auth_entry &e) -> uint32_t {
        *flag = e.ident.deactive;
        return 0;
    });
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_should_deactive(uint8_t port_id, uint8_t onu_id) {
    uint8_t flag = 0;
    // A missing or expired entry answers 0, the same as one that is not deactivated.
    return qel_pon_drv_onu_db_onu_auth_info_tbl_get_deactive(port_id, onu_id, &flag) == 0 && flag
               ? 1
               : 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_authed_flag(uint8_t port_id, uint8_t onu_id) {
    return with_live(port_id, onu_id, [&](onu_auth_entry &e) -> uint32_t {
        e.ident.authed = 1;
        onu_debug_authed(&e);
        return 0;
    });
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_ar_state(uint8_t port_id, uint8_t onu_id,
                                                           uint8_t state) {
    return with_live(port_id, onu_id, [&](onu_auth_entry &e) -> uint32_t {
        e.cfg.ar_state = state;
        return 0;
    });
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_cfg_state(uint8_t port_id, uint8_t onu_id,
                                                            uint8_t *state) {
    if (!state) return APP_INVALID_PARAM;
    return with_live(port_id, onu_id, [&](onu_auth_entry &e) -> uint32_t {
        *state = e.cfg.ar_state;
        return 0;
    });
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get(uint8_t port_id, uint8_t onu_id,
                                                  struct onu_auth_ident *ident,
                                                  struct onu_auth_profile_ids *ids,
                                                  void *settings) {
    return with_live(port_id, onu_id, [&](onu_auth_entry &e) -> uint32_t {
        copy_out(e, ident, ids, settings);
        return 0;
    });
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_first(uint8_t port_id, uint8_t *onu_id,
                                                        struct onu_auth_ident *ident,
                                                        struct onu_auth_profile_ids *ids,
                                                        void *settings) {
    if (!port_ok(port_id) || !onu_id) return APP_INVALID_PARAM;
    onu_auth_clock_pass pass;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    // The search includes the given id, so a caller listing a port adds 1 to the returned id
    // before the next call. When nothing is found the id is left unchanged.
    for (uint32_t id = *onu_id; id < p_auth_info_tbl->port_onus; id++)
        if (onu_auth_entry *e = live(port_id, id)) {
            *onu_id = static_cast<uint8_t>(id);
            copy_out(*e, ident, ids, settings);
            return 0;
        }
    return APP_ONT_NOT_EXIST;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_first_online(uint8_t port_id, uint8_t *onu_id,
                                                               struct onu_auth_ident *ident) {
    if (!port_ok(port_id) || !onu_id) return APP_INVALID_PARAM;
    onu_auth_clock_pass pass;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    for (uint32_t id = *onu_id; id < p_auth_info_tbl->port_onus; id++) {
        onu_auth_entry *e = live(port_id, id);
        if (e && e->ident.online) {
            *onu_id = static_cast<uint8_t>(id);
            copy_out(*e, ident, nullptr, nullptr);
            return 0;
        }
    }
    return APP_ONT_NOT_EXIST;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_cfg_info(uint8_t port_id, uint8_t onu_id,
                                                           struct onu_cfg_record *record) {
    if (!record) return APP_INVALID_PARAM;
    return with_live(port_id, onu_id, [&](onu_auth_entry &e) -> uint32_t {
        *record = e.cfg;
        return 0;
    });
}

// The optical record belongs to the slot, so it needs no live entry.
uint32_t qel_pon_drv_onu_db_optical_store(uint8_t port_id, uint8_t onu_id, const uint8_t *optical) {
    // Store and get both look the entry up with live(), so a missing or expired ONU gives
    // APP_ONT_NOT_EXIST. The caller's buffer must be as long as the entry's optical record.
    if (!ids_ok(port_id, onu_id) || !optical) return APP_INVALID_PARAM;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    onu_auth_entry *e = live(port_id, onu_id);
    if (!e) return APP_ONT_NOT_EXIST;
    memcpy(e->optical, optical, sizeof e->optical);
    return 0;
}

uint32_t qel_pon_drv_onu_db_optical_get(uint8_t port_id, uint8_t onu_id, uint8_t *optical) {
    if (!ids_ok(port_id, onu_id) || !optical) return APP_INVALID_PARAM;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    onu_auth_entry *e = live(port_id, onu_id);
    if (!e) return APP_ONT_NOT_EXIST;
    memcpy(optical, e->optical, sizeof e->optical);
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_statistics(uint8_t port_id, uint32_t *autofind,
                                                             uint32_t *authed, uint32_t *online) {
    if (!port_ok(port_id) || !autofind || !authed || !online) return APP_INVALID_PARAM;
    {
        // The inner scope ends the hold before the LLID table is asked, so the autofind number may
        // be slightly newer than the two counts. The authorised count includes expired entries not
        // yet deleted.
        AuthLock lk;
        if (!lk.ok) return APP_INNER_ERROR;
        *authed = p_auth_info_tbl->authed_count[port_id];
        *online = p_auth_info_tbl->online_count[port_id];
    }
    *autofind = qel_pon_drv_onu_db_llid_info_tbl_get_autofind_num(PORT_ID_TO_DEV_ID(port_id),
                                                                  PORT_ID_TO_PON_ID(port_id));
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_profile_bind_counter(uint16_t line_profile,
                                                                       uint16_t srv_profile,
                                                                       uint16_t *line_count,
                                                                       uint16_t *srv_count) {
    if (!line_count || !srv_count) return APP_INVALID_PARAM;
    onu_auth_clock_pass pass;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    *line_count = *srv_count = 0;
    for_each_entry([&](onu_auth_entry &e) {
        // Expired entries are left out, as they are in the lookups by id.
        if (expired(&e)) return;
        if (e.cfg.line_profile_id == line_profile) (*line_count)++;
        if (e.cfg.srv_profile_id == srv_profile) (*srv_count)++;
    });
    return 0;
}

/* Profile marking: only the items the ONU does not override. */

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_line_profile_cfg_bit(uint16_t line_profile,
                                                                       uint32_t change_bits) {
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    for_each_entry([&](onu_auth_entry &e) {
        if (e.cfg.line_profile_id != line_profile) return;
        // Items the ONU sets for itself are masked out. Example: change bits 0110 with own items
        // 0010 add only 0100. Bits already pending are kept.
        e.cfg.pending_items |= change_bits & ~e.cfg.own_items;
        // The retry count starts again, so earlier failures do not count against the new change.
        e.cfg.retry_count = 0;
    });
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_srv_profile_cfg_bit(
    uint16_t srv_profile, const struct srv_cfg_change_bits *bits) {
    if (!bits) return APP_INVALID_PARAM;
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    for_each_entry([&](onu_auth_entry &e) {
        if (e.cfg.srv_profile_id != srv_profile) return;
        e.cfg.pending_items |= bits->onu_bits & ~e.cfg.own_items;
        e.cfg.retry_count = 0;
        // Bounded by both the caller's port count and the size of the record's port array. Each
        // port masks with its own items.
        for (uint32_t i = 0; i < bits->port_count && i < ONU_CFG_ETH_NUM; i++) {
            onu_eth_port_cfg &p = e.cfg.eth[i];
            p.pending_items |= bits->port_bits[i] & ~p.own_items;
            p.retry_count = 0;
        }
    });
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_dba_profile_cfg_bit(uint16_t dba_profile) {
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    for_each_entry([&](onu_auth_entry &e) {
        // An ONU with its own DBA setting does not follow the line profile, so a change of the DBA
        // profile does not concern it.
        if (e.cfg.own_items & ONU_ITEM_DBA) return;
        uint16_t dba = 0;
        // The DBA profile is reached through the line profile; an entry whose line profile cannot
        // be read is skipped.
        if (gax_gpon_lineprofile_get_dba_profile_id(e.cfg.line_profile_id, &dba) != 0 ||
            dba != dba_profile)
            return;
        e.cfg.pending_items |= ONU_ITEM_DBA;
        e.cfg.retry_count = 0;
    });
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_spec_pkt_capture_cfg_bit(void) {
    AuthLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    for_each_entry([&](onu_auth_entry &e) {
        // Marked for each entry without looking at own_items, unlike the profile changes above.
        e.cfg.pending_items |= ONU_ITEM_SPEC_PKT;
        e.cfg.retry_count = 0;
    });
    return 0;
}

} // extern "C"
