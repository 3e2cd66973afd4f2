// The silence table: 512 entries moved between a free queue and 256 chains keyed by the MAC
// address's last byte, one semaphore for all of it, and the aging pass that frees expired timed
// entries and hands their LLIDs back. Static entries are the ports' black lists, which the chip
// keeps too.
#include "driver/epon_drv_onu_db_silence.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "core/ponDaemon.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "driver/hwAdapter.h"
#include "driver/epon_drv_onu.h"
#include "driver/epon_drv_onu_cfg_disp.h"
#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"
#include "sdk/api/sc_api.h"
#include "sdk/link/link.h"

extern "C" {
// Rows are indexed by (slot * 8 + port) * 64 + ONU, so 512 rows cover the 8 ports of slot 0 with
// 64 ONUs each.
uint8_t onu_port_info[512][16];
}

namespace {

// Once the table is set up, each pool entry is linked in exactly one queue, either the free queue
// or the chain of its MAC address. The semaphore covers the links, the entries and the static
// counts.
struct silence_tbl {
    uint32_t entries;
    uint32_t buckets;
    // Works as a remainder only while buckets is a power of two: 256 buckets, mask 255.
    uint32_t bucket_mask;
    lyr::mutex sem LYR_ACQUIRED_AFTER(p_llid_info_tbl->recs->sem);
    drv_queue free_queue;
    uint8_t ports;
    // Must equal the number of static entries of the port, because the add checks its limit
    // against this count without walking the table.
    uint8_t *static_count; // per port
    silence_entry *pool;
    drv_queue *chains;
};
// Null until the setup has fully succeeded. The other functions take null as "no table" and each
// answers in its own way.
silence_tbl *p_silence_tbl;

// Orders the chip's black-list writes with the table changes they follow: a static change and
// its chip request, or a chip's whole rewrite from the table, run one at a time, so that the
// chip's list ends as the table does. Taken before the table's semaphore, never inside it.
lyr::wait_mutex g_blacklist_mu LYR_ACQUIRED_BEFORE(p_auth_info_tbl->sem){"g_blacklist_mu"};

// Holds the table's semaphore for a scope. Users must test ok first, since without a table nothing
// is locked and there is nothing to read.
struct LYR_SCOPED_CAPABILITY SilenceLock {
    bool ok;
    SilenceLock() LYR_ACQUIRE(p_silence_tbl->sem) LYR_NO_THREAD_SAFETY_ANALYSIS
        : ok(p_silence_tbl != nullptr) {
        if (ok) p_silence_tbl->sem.lock();
    }
    ~SilenceLock() LYR_RELEASE() LYR_NO_THREAD_SAFETY_ANALYSIS { release(); }
    // Early: the analysis goes on taking it as held to the end of the scope.
    void release() LYR_NO_THREAD_SAFETY_ANALYSIS {
        if (ok) p_silence_tbl->sem.unlock();
        // Clearing ok keeps the destructor from unlocking a second time after an early release.
        ok = false;
    }
    SilenceLock(const SilenceLock &) = delete;
    SilenceLock &operator=(const SilenceLock &) = delete;
};

// A copy of an entry made under the semaphore, so that chip and LLID calls can follow after it is
// released, when the entry itself may already be in use for another ONU.
struct Noted {
    uint8_t mac[6];
    uint8_t dev, pon, llid;
};

bool tbl_debug() {
    return qel_epon_drv_debug_info_check(DRV_DEBUG_SYSTEM, 0, 0, 0) != 0;
}

bool llid_debug(uint8_t dev, uint8_t pon, uint8_t llid) {
    return qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, dev, pon, llid) != 0;
}

uint32_t device(uint8_t dev) {
    // Keeps the low 16 bits of the looked-up id; a result of -1, for example, would become 65535.
    return uint32_t(epon_device_id_find_by_index(dev)) & 0xFFFF;
}

// The port's index among the static counts: chip x PONs per chip + PON.
uint32_t port_index(uint8_t dev, uint8_t pon) {
    return PON_ID_TO_PORT_ID(dev, pon);
}

bool ids_ok(uint8_t dev, uint8_t pon) {
    // The PON is checked on its own because a high one would run into the next chip's ports. With
    // 8 PONs per chip, chip 0 PON 8 would give index 8, which is chip 1 PON 0.
    return p_silence_tbl && pon < qel_epon_drv_db_dev_max_pon_num_get() &&
           port_index(dev, pon) < p_silence_tbl->ports;
}

// A MAC address ending in 1A goes to chain 26. The port plays no part, so one chain can hold
// entries of several ports.
drv_queue &chain_of(const uint8_t *mac) {
    return p_silence_tbl->chains[mac[5] & p_silence_tbl->bucket_mask];
}

// The caller must hold the semaphore. Chip and PON are compared too, as the same MAC address may
// be silenced on more than one port.
silence_entry *find(const uint8_t *mac, uint8_t dev, uint8_t pon) {
    for (drv_queue_node *n = chain_of(mac).head; n; n = n->next) {
        // The cast relies on links being the first member of silence_entry.
        auto *e = reinterpret_cast<silence_entry *>(n);
        if (e->dev == dev && e->pon == pon && memcmp(e->mac, mac, 6) == 0) return e;
    }
    return nullptr;
}

void free_entry(silence_entry *e) {
    // The chain is found from the entry's MAC address, so the address must still be the one it was
    // filed under.
    delete_entry_from_queue(&chain_of(e->mac), &e->links);
    add_entry_to_queue(&p_silence_tbl->free_queue, &e->links);
    // The pool walks go by expire and not by queue, so this mark is what makes them pass over a
    // free entry.
    e->expire = SILENCE_EXPIRE_FREE;
}

void static_count_down(uint8_t dev, uint8_t pon) {
    uint8_t &n = p_silence_tbl->static_count[port_index(dev, pon)];
    // Stops at zero, because the 8-bit count would otherwise wrap to 255.
    if (n) n--;
}

// A timed entry silences until its expiry second has passed.
bool silences(const silence_entry &e, uint32_t now) {
    // An entry with expiry 100 still silences at second 100 and no longer at 101. The aging pass
    // uses the exact opposite test, so it does not free an entry that still silences.
    return e.expire == SILENCE_EXPIRE_STATIC || e.expire >= now;
}

// The ONU steps of a static add, after the table is released and the chip's list written.
void static_add_follow_up(uint8_t dev, uint8_t pon, const uint8_t *mac) {
    uint8_t llid = 0;
    llid_info info;
    // A MAC address with a known LLID has that LLID's record flushed; one without is deregistered
    // by its address.
    if (qel_pon_drv_onu_db_llid_info_tbl_get_by_mac(dev, pon, mac, &llid, &info) == 0)
        qel_epon_drv_llid_record_flush(dev, pon, llid);
    else
        qel_epon_drv_llid_do_dereg_by_mac(dev, pon, mac, __func__, __LINE__);
    uint8_t port = PON_ID_TO_PORT_ID(dev, pon);
    uint16_t unit = 0;
    // No ONU is registered under this address, so there is no authentication record to delete.
    if (qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_mac(port, mac, &unit) != 0) return;
    uint8_t onu = ONU_UNIT_2_ONU_ID(unit);
    if (qel_pon_drv_onu_db_onu_auth_info_tbl_del(port, onu, 1) != 0) return;
    uint32_t slot = PORT_ID_TO_SLOT_ID(port) + qel_epon_drv_db_visual_slot_id_offset();
    // Slot 0, port 2, ONU 5 gives (0 * 8 + 2) * 64 + 5 = 133. Slot 1 starts at 512, which the
    // bounds check below leaves out.
    uint32_t index = (slot * 8 + PORT_ID_TO_SLOT_PORT(port)) * 64 + onu;
    if (index < sizeof onu_port_info / sizeof onu_port_info[0])
        memset(onu_port_info[index], 0, sizeof onu_port_info[index]);
}

// Callers hold g_blacklist_mu but have released the table's semaphore. The ONU is deregistered
// first and then taken off the chip's list.
void remove_from_chip(const std::vector<Noted> &removed) {
    for (const Noted &n : removed) {
        qel_epon_drv_llid_do_dereg_by_mac(n.dev, n.pon, n.mac, "silence_tbl_del_static", __LINE__);
        olt_auth_blacklist_del(device(n.dev), n.pon, n.mac);
    }
}

} // namespace

extern "C" {

// Builds the table once; further calls return at once. If memory runs out, p_silence_tbl stays
// null and the silence check then reports every ONU as silenced.
void qel_epon_drv_onu_db_onu_silence_tbl_init(uint8_t ports, uint8_t port_onus) {
    if (p_silence_tbl) return;
    auto *t = static_cast<silence_tbl *>(calloc(1, sizeof(silence_tbl)));
    uint32_t entries = uint32_t(ports) * port_onus;
    if (t) {
        t->entries = entries;
        t->buckets = 256;
        t->bucket_mask = 255;
        t->ports = ports;
        // At least one element is requested, because calloc may return null for a size of zero and
        // that would look like a lack of memory.
        t->pool = static_cast<silence_entry *>(calloc(entries ? entries : 1, sizeof *t->pool));
        t->static_count = static_cast<uint8_t *>(calloc(ports ? ports : 1, 1));
    }
    if (!t || !t->pool || !t->static_count) {
        if (tbl_debug()) zlog_debug(ponm, "[DRV ] can not get memory for silence tbl");
        if (t) {
            free(t->pool);
            free(t->static_count);
        }
        free(t);
        return;
    }
    t->chains = static_cast<drv_queue *>(calloc(t->buckets, sizeof *t->chains));
    if (!t->chains) {
        if (tbl_debug()) zlog_debug(ponm, "[DRV ] can not get memory for silence hash tbl");
        free(t->pool);
        free(t->static_count);
        free(t);
        return;
    }
    // The block comes from calloc, which runs no constructor, so the mutex has to be constructed
    // in place before its first use.
    new (&t->sem) lyr::mutex("silence table sem");
    // The zeroed queue heads are empty; this loop puts every entry into the free queue with the
    // marks of an unused one.
    for (uint32_t i = 0; i < entries; i++) {
        silence_entry &e = t->pool[i];
        e.expire = SILENCE_EXPIRE_FREE;
        e.dev = e.pon = 0xFF;
        e.llid = EPON_LLID_NONE;
        add_entry_to_queue(&t->free_queue, &e.links);
    }
    // Set last, since a non-null pointer is what tells the other functions that pool, chains and
    // semaphore are ready.
    p_silence_tbl = t;
    qel_epon_drv_onu_db_silence_cmd_init();
}

// Takes the black-list lock for a static entry only, which the analysis does not follow.
LYR_NO_THREAD_SAFETY_ANALYSIS
uint32_t qel_pon_drv_onu_db_onu_silence_tbl_add(uint8_t dev, uint8_t pon, uint8_t llid,
                                                const uint8_t *mac, uint32_t expire) {
    if (!mac || !ids_ok(dev, pon)) return APP_INVALID_PARAM;
    if (llid_debug(dev, pon, llid))
        zlog_debug(
            ponm, "[DRV ] llid(%d-%d-%d) add %02x%02x%02x%02x%02x%02x to silence tbl, expire_at %d",
            dev, pon, llid, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5], int(expire));
    bool is_static = expire == SILENCE_EXPIRE_STATIC;
    // Taken up front for a static entry, because the lock order puts it before the table's
    // semaphore. Timed entries do not reach the chip's list and need no such lock.
    lyr::unique_lock chip_list(g_blacklist_mu, std::defer_lock);
    if (is_static) chip_list.lock();
    {
        SilenceLock lk;
        if (!lk.ok) return APP_INNER_ERROR;
        uint8_t &statics = p_silence_tbl->static_count[port_index(dev, pon)];
        // Checked before anything is taken from the free queue, so a refusal changes nothing.
        if (is_static && statics >= SILENCE_STATIC_MAX) return APP_BLACKLIST_FULL;
        silence_entry *e = find(mac, dev, pon);
        if (e) {
            // A static entry stays static: a timed add for the same address refreshes its LLID and
            // leaves expiry and count alone. A timed entry that becomes static is counted here.
            if (e->expire != SILENCE_EXPIRE_STATIC) {
                e->expire = expire;
                if (is_static) statics++;
            }
            e->llid = llid;
        } else {
            e = reinterpret_cast<silence_entry *>(get_entry_from_queue(&p_silence_tbl->free_queue));
            if (!e) return APP_SILENCE_TABLE_FULL;
            memcpy(e->mac, mac, 6);
            e->dev = dev;
            e->pon = pon;
            e->llid = llid;
            e->expire = expire;
            // The key fields are filled in before the entry joins the chain that is chosen by its
            // MAC address.
            add_entry_to_queue(&chain_of(mac), &e->links);
            if (is_static) statics++;
        }
    }
    if (is_static) {
        olt_auth_blacklist_add(device(dev), pon, mac);
        // The chip's list is settled by now, so the slower ONU steps do not hold up other
        // black-list changes.
        chip_list.unlock();
        static_add_follow_up(dev, pon, mac);
    }
    return 0;
}

// Returns 1 if the ONU is to be kept out and 0 if it may go on. An expired entry that the aging
// pass has not freed yet counts as not silenced.
uint32_t qel_pon_drv_onu_db_onu_silence_tbl_check_silence(uint8_t dev, uint8_t pon,
                                                          const uint8_t *mac, uint8_t llid) {
    if (!mac) return 1;
    SilenceLock lk;
    if (!lk.ok) {
        // Fail closed: an ONU that cannot be checked is not served this time round.
        if (tbl_debug()) zlog_debug(ponm, "[DRV ] take silence tbl sem failed");
        return 1;
    }
    silence_entry *e = find(mac, dev, pon);
    if (!e || !silences(*e, onu_db_uptime())) return 0;
    // Remembers the LLID the ONU was last seen on, which the aging pass needs to hand it back.
    // EPON_LLID_NONE keeps the earlier one.
    if (llid != EPON_LLID_NONE) e->llid = llid;
    return 1;
}

uint32_t qel_pon_drv_onu_db_onu_silence_tbl_del_static(uint8_t dev, uint8_t pon,
                                                       const uint8_t *mac) {
    if (!mac || !ids_ok(dev, pon)) return APP_INVALID_PARAM;
    std::vector<Noted> removed;
    // Held until the chip is updated, so that an add of the same address cannot slip in between
    // and have its chip entry removed.
    lyr::lock_guard chip_list(g_blacklist_mu);
    {
        SilenceLock lk;
        if (!lk.ok) return APP_INNER_ERROR;
        silence_entry *e = find(mac, dev, pon);
        // A timed entry is not touched here; it is answered as if the address were absent.
        if (!e || e->expire != SILENCE_EXPIRE_STATIC) return APP_ONT_NOT_IN_SILENCE;
        free_entry(e);
        static_count_down(dev, pon);
        Noted n{};
        memcpy(n.mac, mac, 6);
        n.dev = dev;
        n.pon = pon;
        removed.push_back(n);
    }
    remove_from_chip(removed);
    return 0;
}

// Adds the number of removed entries to *count without resetting it, so the caller sets the start
// value.
uint32_t qel_pon_drv_onu_db_onu_silence_tbl_flush_static(uint8_t dev, uint8_t pon,
                                                         uint32_t *count) {
    if (!count || !ids_ok(dev, pon)) return APP_INVALID_PARAM;
    std::vector<Noted> removed;
    lyr::lock_guard chip_list(g_blacklist_mu);
    {
        SilenceLock lk;
        if (!lk.ok) return APP_INNER_ERROR;
        // A port's entries are spread over the chains, so the pool is walked by index. Freeing an
        // entry relinks it but does not disturb such a walk.
        for (uint32_t i = 0; i < p_silence_tbl->entries; i++) {
            silence_entry &e = p_silence_tbl->pool[i];
            if (e.expire != SILENCE_EXPIRE_STATIC || e.dev != dev || e.pon != pon) continue;
            Noted n{};
            memcpy(n.mac, e.mac, 6);
            n.dev = dev;
            n.pon = pon;
            removed.push_back(n);
            free_entry(&e);
            static_count_down(dev, pon);
            (*count)++;
        }
    }
    remove_from_chip(removed);
    return 0;
}

// Searches from out->cursor onwards, so a first call needs a cursor of 0.
uint32_t qel_pon_drv_onu_db_onu_silence_tbl_get_first_static(uint8_t dev, uint8_t pon,
                                                             struct blacklist_entry *out) {
    if (!out || !ids_ok(dev, pon)) return APP_INVALID_PARAM;
    SilenceLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    for (uint32_t i = out->cursor; i < p_silence_tbl->entries; i++) {
        const silence_entry &e = p_silence_tbl->pool[i];
        if (e.expire != SILENCE_EXPIRE_STATIC || e.dev != dev || e.pon != pon) continue;
        memcpy(out->mac, e.mac, 6);
        out->expiry = 0;
        // The cursor stays on the entry that was found; a caller wanting the next one has to raise
        // it by one.
        out->cursor = i;
        return 0;
    }
    // With the cursor at the end, a repeated call finds nothing at once.
    out->cursor = p_silence_tbl->entries;
    return APP_ONT_NOT_IN_SILENCE;
}

// Bad arguments or a lacking table give 0, unlike the silence check, which answers 1 when it
// cannot tell.
uint32_t qel_pon_drv_onu_db_onu_silence_tbl_is_static(uint8_t dev, uint8_t pon,
                                                      const uint8_t *mac) {
    if (!mac || !ids_ok(dev, pon)) return 0;
    SilenceLock lk;
    if (!lk.ok) return 0;
    // A port holds one entry a MAC address: its chain tells what a walk of the port's static
    // entries would.
    const silence_entry *e = find(mac, dev, pon);
    return e && e->expire == SILENCE_EXPIRE_STATIC ? 1 : 0;
}

// Frees the expired timed entries under the semaphore and deals with their LLIDs afterwards from
// copies.
void qel_pon_drv_onu_db_onu_silence_tbl_check_aging(void) {
    std::vector<Noted> aged;
    {
        SilenceLock lk;
        if (!lk.ok) return;
        for (uint32_t i = 0; i < p_silence_tbl->entries; i++) {
            silence_entry &e = p_silence_tbl->pool[i];
            // Static entries end only by a delete or flush, and free ones are already in the free
            // queue.
            if (e.expire == SILENCE_EXPIRE_STATIC || e.expire == SILENCE_EXPIRE_FREE) continue;
            if (e.expire >= onu_db_uptime()) continue;
            if (llid_debug(e.dev, e.pon, e.llid))
                zlog_debug(ponm, "[DRV ] llid(%d-%d-%d) %02x%02x%02x%02x%02x%02x silence aged",
                           e.dev, e.pon, e.llid, e.mac[0], e.mac[1], e.mac[2], e.mac[3], e.mac[4],
                           e.mac[5]);
            Noted n{};
            memcpy(n.mac, e.mac, 6);
            n.dev = e.dev;
            n.pon = e.pon;
            n.llid = e.llid;
            aged.push_back(n);
            free_entry(&e);
        }
    }
    // The LLID table's semaphore comes before this table's in the lock order, so the lookups below
    // must wait until this one is released.
    for (const Noted &n : aged) {
        uint8_t mac[6];
        // The LLID may have gone to another ONU during the silence. It is handed back only if it
        // still belongs to the same MAC address; otherwise the address is deregistered.
        if (n.llid != EPON_LLID_NONE &&
            qel_pon_drv_onu_db_llid_info_tbl_get_mac(n.dev, n.pon, n.llid, mac) == 0 &&
            memcmp(mac, n.mac, 6) == 0) {
            uint32_t unit = LLID_2_PHY_UNIT(n.dev, n.pon, n.llid);
            // Work still queued for this LLID is cleared first, so the desilence job does not run
            // behind older jobs.
            qel_pon_thread_pool_clear_worker(&phy_key_thread_pool, unit);
            qel_pon_thread_pool_add_worker(&phy_key_thread_pool, qel_epon_drv_llid_desilence_handle,
                                           0, unit, nullptr);
        } else {
            qel_epon_drv_llid_do_dereg_by_mac(n.dev, n.pon, n.mac, "silence_tbl_check_aging",
                                              __LINE__);
        }
    }
}

// Writes a chip's whole black list again from the static entries of all its PONs.
void qel_pon_drv_onu_db_onu_silence_tbl_blacklist_write(uint8_t dev) {
    std::vector<Noted> statics;
    // Covers both the copying and the writing. A delete running in between would otherwise have
    // its address written back to the chip from the older copy.
    lyr::lock_guard chip_list(g_blacklist_mu);
    {
        SilenceLock lk;
        if (!lk.ok) return;
        for (uint32_t i = 0; i < p_silence_tbl->entries; i++) {
            const silence_entry &e = p_silence_tbl->pool[i];
            if (e.expire != SILENCE_EXPIRE_STATIC || e.dev != dev) continue;
            Noted n{};
            memcpy(n.mac, e.mac, 6);
            n.dev = dev;
            n.pon = e.pon;
            statics.push_back(n);
        }
    }
    for (const Noted &n : statics) {
        int32_t rc = olt_auth_blacklist_add(device(dev), n.pon, n.mac);
        // One failed write is logged and the remaining addresses are still written.
        if (rc != 0)
            zlog_err(ponm,
                     "dev(%d) pon %d black list %02x%02x%02x%02x%02x%02x write failed, ret %d", dev,
                     n.pon, n.mac[0], n.mac[1], n.mac[2], n.mac[3], n.mac[4], n.mac[5], int(rc));
    }
}

// Thread body that runs for the life of the process, making one aging pass per round.
void *qel_epon_drv_onu_db_aging_handle(void *) {
    lyr_thread_set_name("onu_db_aging");
    for (;;) {
        // Expiry counts in seconds, so a pass each second frees an entry soon after it runs out.
        // The silence check compares the time itself and does not depend on this delay.
        lyr_sleep_ms(1000);
        qel_pon_drv_onu_db_onu_silence_tbl_check_aging();
    }
    return nullptr;
}

} // extern "C"
