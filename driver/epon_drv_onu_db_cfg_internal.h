/* Inside the ONU configuration store: the locked walk to one ONU's record and the item words of
 * one block of it, shared by the store's table, its special forms and the UNI port VLAN and
 * multicast settings. */
#ifndef PON_DRIVER_EPON_DRV_ONU_DB_CFG_INTERNAL_H
#define PON_DRIVER_EPON_DRV_ONU_DB_CFG_INTERNAL_H

#include "driver/epon_drv_onu_db_internal.h"
#include "platform/lyr/lyr_sys.h"

namespace onu_cfg {

// The groups of a record that keep their own item words.
enum Block : uint8_t { ONU, ETH, CATV, POTS };

// Blocks of a kind: the UNI port index must be below it.
inline uint8_t block_count(Block b) {
    return b == ETH ? ONU_CFG_ETH_NUM : b == POTS ? ONU_CFG_POTS_NUM : 1;
}

// The item words of one block; CATV and POTS keep 8-bit words and no profile word.
struct Words {
    uint8_t *base;
    void *own, *pending;
    uint32_t *profile; // nullptr for CATV and POTS
    uint8_t *retry;
    bool wide;

    bool has_own(uint32_t bit) const {
        return wide ? (*static_cast<uint32_t *>(own) & bit) != 0
                    : (*static_cast<uint8_t *>(own) & bit) != 0;
    }
    void set(void *word, uint32_t bit, bool on) {
        if (wide) {
            uint32_t &w = *static_cast<uint32_t *>(word);
            w = on ? (w | bit) : (w & ~bit);
        } else {
            uint8_t &w = *static_cast<uint8_t *>(word);
            w = static_cast<uint8_t>(on ? (w | bit) : (w & ~bit));
        }
    }
    // A setter's marks: own and pending, a new series of tries.
    void stored(uint32_t bit) {
        if (bit) {
            set(own, bit, true);
            set(pending, bit, true);
        }
        *retry = 0;
    }
    // A clear's marks: the profile (or reset) value goes out.
    void cleared(uint32_t bit) {
        set(own, bit, false);
        set(pending, bit, true);
        *retry = 0;
    }
};

inline Words words_of(onu_cfg_record &c, Block b, uint8_t uni) {
    switch (b) {
    case ETH: {
        onu_eth_port_cfg &p = c.eth[uni];
        return {reinterpret_cast<uint8_t *>(&p),
                &p.own_items,
                &p.pending_items,
                &p.profile_items,
                &p.retry_count,
                true};
    }
    case CATV:
        return {reinterpret_cast<uint8_t *>(&c.catv),
                &c.catv.own_items,
                &c.catv.pending_items,
                nullptr,
                &c.catv.retry_count,
                false};
    case POTS: {
        onu_pots_port_cfg &p = c.pots[uni];
        return {reinterpret_cast<uint8_t *>(&p),
                &p.own_items,
                &p.pending_items,
                nullptr,
                &p.retry_count,
                false};
    }
    default:
        return {reinterpret_cast<uint8_t *>(&c),
                &c.own_items,
                &c.pending_items,
                &c.profile_items,
                &c.retry_count,
                true};
    }
}

// The authorisation table's semaphore for one transaction.
struct LYR_SCOPED_CAPABILITY Lock {
    bool ok;
    Lock() LYR_ACQUIRE(p_auth_info_tbl->sem) LYR_NO_THREAD_SAFETY_ANALYSIS
        : ok(p_auth_info_tbl != nullptr) {
        if (ok) p_auth_info_tbl->sem.lock();
    }
    ~Lock() LYR_RELEASE() LYR_NO_THREAD_SAFETY_ANALYSIS { release(); }
    // Early: the analysis goes on taking it as held to the end of the scope.
    void release() LYR_NO_THREAD_SAFETY_ANALYSIS {
        if (ok) p_auth_info_tbl->sem.unlock();
        ok = false;
    }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;
};

inline bool ids_ok(uint32_t port, uint32_t onu) {
    return p_auth_info_tbl && port < p_auth_info_tbl->ports && onu < p_auth_info_tbl->port_onus;
}

// The live entry of (port, ONU id) under the held semaphore, or none.
inline onu_auth_entry *live(uint32_t port, uint32_t onu) {
    onu_auth_entry *e = p_auth_info_tbl->index[port * p_auth_info_tbl->port_onus + onu];
    return e && !qel_pon_drv_onu_db_onu_auth_info_tbl_check_expire(e) ? e : nullptr;
}

// Runs f on the live entry's record under the semaphore: 4, 5, 19 or f's result. f may release
// the lock it is handed to do work outside it.
template <typename F> uint32_t with_record(uint32_t port, uint32_t onu, F f) {
    if (!ids_ok(port, onu)) return APP_INVALID_PARAM;
    Lock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    onu_auth_entry *e = live(port, onu);
    if (!e) return APP_ONT_NOT_EXIST;
    return f(*e, lk);
}

} // namespace onu_cfg

#endif
