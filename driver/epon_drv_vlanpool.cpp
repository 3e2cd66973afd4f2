// VLAN pools: the pool table and one 4096-bit allocation bitmap per (PON port, pool), least
// significant bit first, all under one semaphore.
#include "driver/epon_drv_vlanpool.h"

#include <semaphore.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/log.h"
#include "driver/eponCmdId.h"
#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/lyr_sys.h"
#include "core/eponDevError.h"

extern "C" {
// Hands out VLAN indexes from configured ranges, separately for each PON port, and keeps the pool
// records in step with the bitmaps of what is handed out. Start-up allocates the table, then
// registers the commands through which the adapter reaches add, delete, modify, bind and get;
// index request and release are called directly. An operation first checks its arguments, then
// takes PoolLock and tests its ok flag, and only then touches the table. The bind count ties the
// operations together: while it is not 0, modify and delete are refused.
struct vlan_pool_entry *vlanPool;
// A set bit means the index is handed out. The row is port * VLANPOOL_NUM + pool, so port 2 with
// pool 5 uses row 261.
uint8_t useBitMap[VLANPOOL_PORT_NUM * VLANPOOL_NUM][VLANPOOL_VID_NUM / 8];
lyr::mutex bitMapSem{"bitMapSem"};
}

namespace {

constexpr uint32_t kLogModule = 6;
// Set once the table exists and not reset afterwards. Until then PoolLock does not lock, and the
// operations return APP_INNER_ERROR.
bool g_ready;

// Taken only once the pools are made, which the analysis does not follow.
struct LYR_SCOPED_CAPABILITY PoolLock {
    // Remembers whether the constructor locked, so the destructor unlocks in exactly that case
    // even if g_ready has changed in between.
    bool ok;
    PoolLock() LYR_ACQUIRE(bitMapSem) LYR_NO_THREAD_SAFETY_ANALYSIS : ok(g_ready) {
        if (ok) bitMapSem.lock();
    }
    ~PoolLock() LYR_RELEASE() LYR_NO_THREAD_SAFETY_ANALYSIS {
        if (ok) bitMapSem.unlock();
    }
    PoolLock(const PoolLock &) = delete;
    PoolLock &operator=(const PoolLock &) = delete;
};

uint8_t *bitmap(uint8_t port, uint8_t pool) {
    return useBitMap[port * VLANPOOL_NUM + pool];
}

// Clears the pool's row on each PON port. Add, modify and delete call it with the lock held, so no
// mark made under an old range survives into a new one.
void clear_bitmaps(uint8_t pool) {
    for (uint8_t port = 0; port < VLANPOOL_PORT_NUM; port++)
        memset(bitmap(port, pool), 0, VLANPOOL_VID_NUM / 8);
}

// The comparison of start and end is strict, so a pool spans at least two indexes: 10 to 11 is
// accepted, 10 to 10 is not.
bool range_ok(const vlan_pool_entry *e) {
    return e->pool < VLANPOOL_NUM && e->start_vid < VLANPOOL_VID_NUM &&
           e->end_vid < VLANPOOL_VID_NUM && e->start_vid < e->end_vid;
}

void trace(const char *fn, int line) {
    printf("[%s:%d]\r\n", fn, line);
    fflush(stdout);
}

void bound_line(const char *fn, int line, uint8_t pool) {
    // Reads the table, so it must be called while the lock is held and after the pool number has
    // been checked.
    qellog_debug(kLogModule, "[PCFG] [%s:%d]vlanpool %d bound %d\r\n", fn, line, pool,
                 int(vlanPool[pool].bind_count));
}

uint8_t u8_of(const hw_olt_req *r) {
    return *static_cast<const uint8_t *>(r->buf);
}

} // namespace

extern "C" {

// The lambdas capture nothing and so convert to plain function pointers; each casts the untyped
// buffer to what its operation takes.
static const struct {
    uint32_t table, cmd;
    hw_olt_case fn;
} kVlanPoolCases[] = {
    {HW_OLT_SET, OLT_SET_VLANPOOL_ADD,
     [](const hw_olt_req *r) {
         return qel_epon_drv_vlanpool_add(static_cast<const vlan_pool_entry *>(r->buf));
     }},
    {HW_OLT_SET, OLT_SET_VLANPOOL_DEL,
     [](const hw_olt_req *r) { return qel_epon_drv_vlanpool_del(u8_of(r)); }},
    {HW_OLT_SET, OLT_SET_VLANPOOL_MODIFY,
     [](const hw_olt_req *r) {
         return qel_epon_drv_vlanpool_modefy(static_cast<const vlan_pool_entry *>(r->buf));
     }},
    {HW_OLT_SET, OLT_SET_VLANPOOL_BIND_PLUS,
     [](const hw_olt_req *r) { return qel_epon_drv_vlanpool_bind_plus(u8_of(r)); }},
    {HW_OLT_SET, OLT_SET_VLANPOOL_BIND_MINUS,
     [](const hw_olt_req *r) { return qel_epon_drv_vlanpool_bind_minus(u8_of(r)); }},
    {HW_OLT_GET, OLT_GET_VLANPOOL,
     [](const hw_olt_req *r) {
         return qel_epon_drv_vlanpool_get(static_cast<vlan_pool_entry *>(r->buf));
     }},
};

// Index 100 lands in byte 12 (100 >> 3), bit 4 (100 & 7). The index must be below 4096 to stay
// within the row; neither this nor the clear function checks it or locks.
void _VlanPool_VlanBitMap_Set(uint8_t port, uint8_t pool, uint16_t v) {
    bitmap(port, pool)[v >> 3] |= uint8_t(1u << (v & 7));
}

void _VlanPool_VlanBitMap_Clr(uint8_t port, uint8_t pool, uint16_t v) {
    bitmap(port, pool)[v >> 3] &= uint8_t(~(1u << (v & 7)));
}

// Searches upwards, so the lowest free index wins. On exhaustion it returns 1 and leaves *out
// unchanged.
uint32_t _VlanPool_VlanBitMap_GetUnused(uint8_t port, uint8_t pool, uint16_t *out) {
    const vlan_pool_entry &p = vlanPool[pool];
    const uint8_t *m = bitmap(port, pool);
    for (uint32_t byte = p.start_vid >> 3; byte <= uint32_t(p.end_vid >> 3); byte++) {
        // A full byte has nothing free, so its eight bit tests are skipped.
        if (m[byte] == 0xFF) continue;
        for (uint32_t bit = 0; bit < 8; bit++) {
            uint32_t v = byte * 8 + bit;
            // The first and last bytes may reach beyond the pool. For 10 to 20 the loop reads
            // bytes 1 and 2, which cover 8 to 23, and this drops 8, 9 and 21 to 23.
            if (v < p.start_vid || v > p.end_vid) continue;
            if (!(m[byte] & (1u << bit))) {
                *out = uint16_t(v);
                return 0;
            }
        }
    }
    return 1;
}

uint32_t qel_epon_drv_vlanpool_init(void) {
    if (g_ready) return 0;
    vlanPool = static_cast<vlan_pool_entry *>(calloc(VLANPOOL_NUM, sizeof *vlanPool));
    // On failure g_ready stays false and no command is registered; a later call may try again.
    if (!vlanPool) return 1;
    memset(useBitMap, 0, sizeof useBitMap);
    // Set before the cases are registered, so a command arriving through one of them finds the
    // table ready.
    g_ready = true;
    for (const auto &k : kVlanPoolCases) qel_epon_hw_olt_case_set(k.table, k.cmd, k.fn);
    return 0;
}

uint32_t qel_epon_drv_vlanpool_add(const struct vlan_pool_entry *entry) {
    if (!entry || !range_ok(entry)) return APP_INVALID_PARAM;
    PoolLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    vlan_pool_entry &p = vlanPool[entry->pool];
    // An existing pool is not overwritten; changing one goes through modify.
    if (p.in_use) return APP_VLAN_POOL_EXIST;
    p.pool = entry->pool;
    p.in_use = 1;
    p.reuse = entry->reuse;
    p.start_vid = entry->start_vid;
    p.end_vid = entry->end_vid;
    // The caller's bind_count is ignored: a new pool starts unbound.
    p.bind_count = 0;
    clear_bitmaps(entry->pool);
    return 0;
}

uint32_t qel_epon_drv_vlanpool_modefy(const struct vlan_pool_entry *entry) {
    if (!entry || !range_ok(entry)) return APP_INVALID_PARAM;
    PoolLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    vlan_pool_entry &p = vlanPool[entry->pool];
    if (!p.in_use) return APP_VLAN_POOL_NOT_EXIST;
    // The new range comes with emptied bitmaps, so a bound pool is refused before either is
    // touched.
    if (p.bind_count != 0) {
        bound_line(__func__, __LINE__, entry->pool);
        return APP_VLAN_POOL_IN_USE;
    }
    p.start_vid = entry->start_vid;
    p.end_vid = entry->end_vid;
    p.reuse = entry->reuse;
    p.in_use = 1;
    p.bind_count = 0;
    clear_bitmaps(entry->pool);
    return 0;
}

uint32_t qel_epon_drv_vlanpool_del(uint8_t pool) {
    if (pool >= VLANPOOL_NUM) return APP_INVALID_PARAM;
    PoolLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    vlan_pool_entry &p = vlanPool[pool];
    if (!p.in_use) return APP_VLAN_POOL_NOT_EXIST;
    if (p.bind_count != 0) {
        bound_line(__func__, __LINE__, pool);
        return APP_VLAN_POOL_IN_USE;
    }
    // Zeroes the whole record, in_use included, so the number can be added again.
    p = vlan_pool_entry{};
    clear_bitmaps(pool);
    return 0;
}

uint32_t qel_epon_drv_vlanpool_get(struct vlan_pool_entry *entry) {
    // entry->pool is the input that selects the pool; on success the whole record is overwritten,
    // on an error it is left as it was.
    if (!entry || entry->pool >= VLANPOOL_NUM) return APP_INVALID_PARAM;
    PoolLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    const vlan_pool_entry &p = vlanPool[entry->pool];
    if (!p.in_use) return APP_VLAN_POOL_NOT_EXIST;
    *entry = p;
    return 0;
}

uint32_t qel_epon_drv_vlanpool_bind_plus(uint8_t pool) {
    if (pool >= VLANPOOL_NUM) return APP_INVALID_PARAM;
    PoolLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    if (!vlanPool[pool].in_use) return APP_VLAN_POOL_NOT_EXIST;
    // Counts users only; no index is reserved here.
    vlanPool[pool].bind_count++;
    bound_line(__func__, __LINE__, pool);
    return 0;
}

uint32_t qel_epon_drv_vlanpool_bind_minus(uint8_t pool) {
    if (pool >= VLANPOOL_NUM) return APP_INVALID_PARAM;
    PoolLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    if (!vlanPool[pool].in_use) return APP_VLAN_POOL_NOT_EXIST;
    // The callers pair binds and unbinds; an unpaired unbind leaves the count at 0.
    if (vlanPool[pool].bind_count) vlanPool[pool].bind_count--;
    bound_line(__func__, __LINE__, pool);
    return 0;
}

// Search, marking and the write to *vid happen under one lock, so two callers cannot be given the
// same free bit.
uint32_t qel_epon_drv_vlanpool_vid_request(uint8_t port_id, uint8_t pool, uint16_t *vid) {
    if (pool >= VLANPOOL_NUM || port_id >= VLANPOOL_PORT_NUM || !vid) return APP_INVALID_PARAM;
    PoolLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    if (!vlanPool[pool].in_use) {
        trace(__func__, __LINE__);
        return APP_VLAN_POOL_NOT_EXIST;
    }
    uint16_t v = 0;
    if (_VlanPool_VlanBitMap_GetUnused(port_id, pool, &v) != 0) {
        if (!vlanPool[pool].reuse) {
            trace(__func__, __LINE__);
            return 1;
        }
        // Only this port's row starts again. With a reuse pool of 10 to 12, the fourth request
        // finds nothing free, clears the row and returns 10, whoever still holds it.
        memset(bitmap(port_id, pool), 0, VLANPOOL_VID_NUM / 8);
        if (_VlanPool_VlanBitMap_GetUnused(port_id, pool, &v) != 0) {
            trace(__func__, __LINE__);
            return 1;
        }
    }
    _VlanPool_VlanBitMap_Set(port_id, pool, v);
    *vid = v;
    // The messages count from 1: port 0, pool 0, index 99 prints as PON 1, VLANPOOL 1, VLAN 100.
    qellog_debug(kLogModule, "[PCFG] PON %d VLANPOOL %d VLAN %d request success.", port_id + 1,
                 pool + 1, v + 1);
    printf("PON %d VLANPOOL %d VLAN %d request success.\r\n", port_id + 1, pool + 1, v + 1);
    fflush(stdout);
    return 0;
}

uint32_t qel_epon_drv_vlanpool_vid_release(uint8_t port_id, uint8_t pool, uint16_t vid) {
    // The limit on vid keeps the byte index inside the row: 4095 >> 3 is 511, its last byte.
    if (pool >= VLANPOOL_NUM || vid >= VLANPOOL_VID_NUM || port_id >= VLANPOOL_PORT_NUM)
        return APP_INVALID_PARAM;
    PoolLock lk;
    if (!lk.ok) return APP_INNER_ERROR;
    if (!vlanPool[pool].in_use) return APP_VLAN_POOL_NOT_EXIST;
    // Clearing a bit that is already clear changes nothing, so a repeated release also returns 0.
    _VlanPool_VlanBitMap_Clr(port_id, pool, vid);
    qellog_debug(kLogModule, "[PCFG] PON %d VLANPOOL %d VLAN %d release success.", port_id + 1,
                 pool + 1, vid + 1);
    printf("PON %d VLANPOOL %d VLAN %d release success.\r\n", port_id + 1, pool + 1, vid + 1);
    fflush(stdout);
    return 0;
}

} // extern "C"
