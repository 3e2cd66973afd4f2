// Fixed-block memory pools, the nine system pools and the general allocation with fallback to
// the system allocator.
#include "sdk/runtime/cs_mempool.h"
#include "sdk/runtime/cs_log.h"
#include "sdk/runtime/cs_osal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Hands out guarded memory blocks from preallocated pools and passes requests that no system pool
// can serve to malloc. cs_mempool_init must run first: it builds the pool table, then the system
// pools, then the module accounting that copies their ids. cs_sys_pool_malloc takes a block
// through cs_mem_malloc_imp and fills its header; cs_sys_pool_free reads that header to choose
// between pool_return and free. A pool id is its table slot plus one, and id 0 marks a malloc
// block. Each pool's mutex covers its bitmap and free count; sys_mempool_mutex covers creating and
// destroying pools.
mempool_rec *sys_mem_pool = nullptr;
uint32_t sys_mempool_num = 0;
uint32_t sys_mempool_mutex = 0;
uint32_t sys_pool_ex_list[CS_SYS_POOL_NUM];
uint32_t sys_pool_ex_num = 0;
uint8_t sys_pool_ex_more_flag = 0;
cs_lst g_mem_list;
uint32_t mempool_debug = 0;
uint32_t g_mem_trace = 0;
// While this is 0, malloc blocks are not linked into g_mem_list and the call-site monitor counts
// stand still.
uint32_t sys_init_done = 0;

static uint32_t mem_list_mutex = 0;

int cs_mem_account_init(void);

namespace {

// The arguments are evaluated only when mempool_debug is set, so they must have no side effects
// that the code relies on.
#define POOL_DBG(...)                                                                              \
    do {                                                                                           \
        if (mempool_debug) cs_printf(__VA_ARGS__);                                                 \
    } while (0)

struct sys_pool_cfg_t {
    uint32_t elem_size;
    int32_t count;
};
// Rows rise in element size. cs_sys_pool_malloc walks the pools in this order and takes the first
// that fits, so a row out of order would let small requests use up large blocks.
const sys_pool_cfg_t sys_pool_cfg[CS_SYS_POOL_NUM] = {{64, 800},  {128, 800},  {256, 200},
                                                      {512, 100}, {1024, 200}, {1600, 200},
                                                      {4096, 4},  {8192, 2},   {16384, 2}};

constexpr size_t kHead = sizeof(pool_block_header);
constexpr size_t kTail = sizeof(uint32_t);
// Largest request served at all: keeps the block size computation far from overflow.
constexpr int32_t kMaxAlloc = 0x7fffffff - 256;

// The header lies exactly kHead bytes before the data, so ptr must be a pointer that data_of
// produced, not one into the middle of a block.
pool_block_header *header_of(void *ptr) {
    return reinterpret_cast<pool_block_header *>(static_cast<char *>(ptr) - kHead);
}
void *data_of(pool_block_header *h) {
    return reinterpret_cast<char *>(h) + kHead;
}
uint32_t get_u32(const void *p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
void put_u32(void *p, uint32_t v) {
    memcpy(p, &v, 4);
}

// Rounds the bitmap up to whole 32-bit words, because the bit search reads words: 800 blocks need
// 100 bytes, and 50 blocks need 8 bytes rather than 7.
uint32_t map_bytes(uint32_t count) {
    return count % 32 == 0 ? count / 8 : (count / 32 + 1) * 4;
}

// Frees what a pool record holds; the record goes back to free.
void pool_release(mempool_rec &p) {
    // Also used on half-built pools: block pointers that were never filled are null from calloc,
    // and free ignores null.
    if (p.blocks)
        for (uint32_t i = 0; i < p.block_count; ++i) free(p.blocks[i]);
    free(p.blocks);
    free(p.free_map);
    // The id is tied to the table slot, so it must survive the wipe. Clearing the rest also clears
    // in_use, which makes the slot available again.
    uint16_t id = p.pool_id;
    memset(&p, 0, sizeof p);
    p.pool_id = id;
}

// The pool a data pointer was handed out from, checked against its pool's records; the block
// is put back only when it is a block of that pool that is in use now.
enum class Verdict { ok, refused, gone };

// Checks go from cheap to exact: head guard, id range, pool in use, and then, under the pool
// mutex, index, block address and free bit. A refused pointer leaves the pool unchanged.
// Accounting is left to the caller, who gets the header through copy when that is not null.
Verdict pool_return(void *ptr, pool_block_header *copy, const char *caller, uint32_t line) {
    pool_block_header *h = header_of(ptr);
    if (h->head_guard != CS_MEM_HEAD_GUARD) {
        cs_printf("Memory Block head maybe be wrong func[%s] Line[%d]\n", caller, line);
        return Verdict::refused;
    }
    uint32_t id = h->pool_id;
    if (id < 1 || id > sys_mempool_num) {
        cs_printf("\r\n %s %d free a invalid pool(%d)", caller, line, id);
        return Verdict::refused;
    }
    mempool_rec &p = sys_mem_pool[id - 1];
    if (!p.in_use) {
        POOL_DBG("\r\n return the free memory to an invalid pool");
        return Verdict::refused;
    }
    cs_mutex_lock(p.mutex_id);
    uint32_t idx = h->index;
    // The index comes from the block itself, so it is bounded before use, and the pool's own
    // pointer at that index must then equal this header.
    if (idx >= p.block_count || p.blocks[idx] != h) {
        cs_mutex_unlock(p.mutex_id);
        cs_printf("\r\n %s %d free a block that is not of pool(%d)", caller, line, id);
        return Verdict::refused;
    }
    // A pool block keeps its head guard after it is returned, so a double return shows only here,
    // in the bitmap.
    if (cs_bit_tst(p.free_map, static_cast<int32_t>(idx)) || p.free_count >= p.block_count) {
        cs_mutex_unlock(p.mutex_id);
        cs_printf("\r\n %s %d free a free block of pool(%d) again", caller, line, id);
        return Verdict::refused;
    }
    // A damaged tail is only reported; the block still goes back, and cs_mem_malloc_imp writes a
    // fresh tail guard at the next hand-out.
    if (get_u32(static_cast<char *>(ptr) + p.data_size) != CS_MEM_TAIL_GUARD)
        cs_printf("Memory Block tail maybe be wrong pool id %d func [%s] line [%d]\n", id, caller,
                  line);
    // The header is copied before the free bit is set and the mutex released, since another thread
    // may then take the block and overwrite its header.
    if (copy) *copy = *h;
    p.free_count++;
    cs_bit_set(p.free_map, static_cast<int32_t>(idx));
    cs_mutex_unlock(p.mutex_id);
    return Verdict::ok;
}

} // namespace

extern "C" {

int cs_mempool_init(int32_t pool_slots) {
    if (pool_slots <= 0) return -1;
    if (cs_mutex_init(&sys_mempool_mutex, "sys_pool_mutex", 0) != CS_E_OSAL_OK) {
        POOL_DBG("\r\n initialize system pool mutex failed ");
        return -1;
    }
    auto *table = static_cast<mempool_rec *>(calloc(pool_slots, sizeof(mempool_rec)));
    if (!table) {
        cs_mutex_destroy(sys_mempool_mutex);
        return -1;
    }
    for (int32_t i = 0; i < pool_slots; ++i) table[i].pool_id = static_cast<uint16_t>(i + 1);
    sys_mem_pool = table;
    sys_mempool_num = static_cast<uint32_t>(pool_slots);
    // The table must be in place by now, because cs_mempool_create looks for its slots there.
    // Fewer than nine slots make this step fail, and the pools already made are destroyed; none
    // has a block out yet, so cs_mempool_destroy accepts them.
    if (sys_pool_ex_init(1) != 0) {
        POOL_DBG("\r\n initialize system pool failed ");
        for (uint32_t i = 0; i < sys_mempool_num; ++i)
            if (sys_mem_pool[i].in_use) cs_mempool_destroy(i + 1);
        free(sys_mem_pool);
        sys_mem_pool = nullptr;
        sys_mempool_num = 0;
        cs_mutex_destroy(sys_mempool_mutex);
        return -1;
    }
    // Must follow the system pools: the accounting copies their ids out of sys_pool_ex_list.
    if (cs_mem_account_init() != 0) return -1;
    if (cs_mutex_init(&mem_list_mutex, "mem_list_mutex", 0) != CS_E_OSAL_OK) {
        POOL_DBG("\r\n create mem_list_mutex failed ");
        return -1;
    }
    cs_lst_init(&g_mem_list, nullptr);
    return 0;
}

int sys_pool_ex_init(uint8_t more_flag) {
    sys_pool_ex_num = CS_SYS_POOL_NUM;
    for (uint32_t i = 0; i < CS_SYS_POOL_NUM; ++i) {
        char name[16];
        snprintf(name, sizeof name, "sys_pool_%u", i + 1);
        if (cs_mempool_create(&sys_pool_ex_list[i], name, sys_pool_cfg[i].elem_size,
                              sys_pool_cfg[i].count) != 0) {
            cs_printf("\r\n Create %d bytes pool which total num is %d failed",
                      sys_pool_cfg[i].elem_size, sys_pool_cfg[i].count);
            return -1;
        }
    }
    sys_pool_ex_more_flag = more_flag;
    return 0;
}

// Builds a pool in the first unused slot while holding sys_mempool_mutex throughout, so two
// callers cannot pick the same slot. *id is written before the pool is complete, so it means
// something only when 0 is returned.
int cs_mempool_create(uint32_t *id, const char *name, uint32_t elem_size, int32_t count) {
    if (!id || !name) {
        POOL_DBG("\r\n cs_mempool_create failed , cause some parameter is null");
        return -1;
    }
    // Bounded before the block size is computed.
    if (count <= 0 || count > 0xffff || elem_size == 0 || elem_size > (1u << 24)) return -1;
    if (!sys_mem_pool) return -1;
    cs_mutex_lock(sys_mempool_mutex);
    mempool_rec *p = nullptr;
    for (uint32_t i = 0; i < sys_mempool_num; ++i)
        if (!sys_mem_pool[i].in_use) {
            p = &sys_mem_pool[i];
            break;
        }
    if (!p) {
        cs_mutex_unlock(sys_mempool_mutex);
        POOL_DBG("\r\n there is no free mempool");
        return -1;
    }
    *id = p->pool_id;
    char mname[32];
    snprintf(mname, sizeof mname, "pool_mutex_%d", p->pool_id);
    if (cs_mutex_init(&p->mutex_id, mname, 0) != CS_E_OSAL_OK) {
        cs_mutex_unlock(sys_mempool_mutex);
        POOL_DBG("\r\n mempool's mutex create failed");
        return -1;
    }
    uint32_t n = static_cast<uint32_t>(count);
    // Rounds up to a multiple of 4 so that the tail guard follows on a 4-byte boundary: 5 becomes
    // 8, while 64 stays 64.
    uint32_t data_size = (elem_size + 3) & ~3u;
    p->blocks = static_cast<pool_block_header **>(calloc(n, sizeof(pool_block_header *)));
    p->free_map = static_cast<uint8_t *>(calloc(map_bytes(n), 1));
    if (!p->blocks || !p->free_map) {
        POOL_DBG("\r\n pool %d ptr list allocate failed", p->pool_id);
        cs_mutex_destroy(p->mutex_id);
        pool_release(*p);
        cs_mutex_unlock(sys_mempool_mutex);
        return -1;
    }
    p->block_count = n; // so that a failure below releases the blocks made so far
    for (uint32_t i = 0; i < n; ++i) {
        cs_bit_set(p->free_map, static_cast<int32_t>(i));
        auto *h = static_cast<pool_block_header *>(calloc(1, kHead + data_size + kTail));
        if (!h) {
            POOL_DBG("\r\n Fail to alloc mem for pool %d, elem %d, No. %d", p->pool_id, elem_size,
                     i);
            cs_mutex_destroy(p->mutex_id);
            pool_release(*p);
            cs_mutex_unlock(sys_mempool_mutex);
            return -1;
        }
        // Index and pool id are written once here and stay for the life of the pool; pool_return
        // finds its way back by them. The index field has 16 bits, hence the limit of 0xffff
        // blocks.
        h->index = static_cast<uint16_t>(i);
        h->pool_id = p->pool_id;
        h->module = 0xFFFF;
        p->blocks[i] = h;
    }
    p->elem_size = elem_size;
    p->data_size = data_size;
    p->free_count = n;
    p->peak = 0;
    snprintf(p->name, sizeof p->name, "%s", name);
    // Set last, because cs_mem_malloc_imp and pool_return test in_use without taking
    // sys_mempool_mutex.
    p->in_use = 1;
    cs_mutex_unlock(sys_mempool_mutex);
    return 0;
}

// Destroying an unused slot counts as success. A pool with a block still out is refused, because
// pool_release frees every block, including those held by callers.
int cs_mempool_destroy(uint32_t id) {
    if (id == 0 || id > sys_mempool_num) {
        POOL_DBG("\r\n can not destroy a invalid pool(%d)", id);
        return -1;
    }
    cs_mutex_lock(sys_mempool_mutex);
    mempool_rec &p = sys_mem_pool[id - 1];
    if (!p.in_use) {
        cs_mutex_unlock(sys_mempool_mutex);
        return 0;
    }
    if (p.free_count != p.block_count) {
        cs_mutex_unlock(sys_mempool_mutex);
        POOL_DBG("\r\n If just one memory is allocated from pool, you cann't destroy it");
        return -1;
    }
    cs_mutex_destroy(p.mutex_id);
    pool_release(p);
    cs_mutex_unlock(sys_mempool_mutex);
    return 0;
}

// Takes one block and returns null when the pool is exhausted, without trying another pool. The
// data is not cleared, so a reused block still holds its former contents. Nothing is accounted
// here.
void *cs_mem_malloc_imp(uint32_t id, const char *caller, uint32_t line) {
    if (id == 0 || id > sys_mempool_num) {
        cs_printf("\r\n mem alloc failed, cause pool_id is invalid(%d) %s %d", id, caller, line);
        return nullptr;
    }
    mempool_rec &p = sys_mem_pool[id - 1];
    if (!p.in_use) {
        cs_printf("\r\n memory pool which id is pool_id is free %s %d\n", caller, line);
        return nullptr;
    }
    cs_mutex_lock(p.mutex_id);
    // The count spares a search of an exhausted pool. Bitmap bits past block_count were never set,
    // so the padding cannot yield an index.
    int32_t idx = p.free_count ? cs_bit_get_1(p.free_map, static_cast<int32_t>(p.block_count)) : -1;
    if (idx < 0) {
        cs_mutex_unlock(p.mutex_id);
        if (g_mem_trace)
            cs_printf("\r\n no memory is free in the pool(%d) %s %d", id, caller, line);
        return nullptr;
    }
    cs_bit_clr(p.free_map, idx);
    pool_block_header *h = p.blocks[idx];
    h->head_guard = CS_MEM_HEAD_GUARD;
    h->module = 0xFFFF;
    void *data = data_of(h);
    put_u32(static_cast<char *>(data) + p.data_size, CS_MEM_TAIL_GUARD);
    p.free_count--;
    // Highest number of blocks out at once: in a pool of 4, a second block taken while the first
    // is out leaves 2 free and raises the peak to 2. Returns do not lower it.
    if (p.block_count - p.free_count > p.peak) p.peak = p.block_count - p.free_count;
    cs_mutex_unlock(p.mutex_id);
    return data;
}

// Counterpart of cs_mem_malloc_imp, with no accounting. Malloc blocks carry pool id 0 and are
// refused by pool_return, so they must go through cs_sys_pool_free.
void cs_mem_free_imp(void *ptr, const char *caller, uint32_t line) {
    if (!ptr) {
        cs_printf("\r\n %s %d try tofree a NULL pointer \n", caller, line);
        return;
    }
    pool_return(ptr, nullptr, caller, line);
}

// Tries each system pool whose elements are large enough, then malloc. A request for 100 bytes
// skips the 64-byte pool, takes from the 128-byte pool, and moves on to 256 and above when that
// one is empty; 20000 bytes exceed every system pool and go straight to malloc.
void *cs_sys_pool_malloc(uint32_t module, int32_t size, const char *caller, uint32_t line,
                         uint32_t account) {
    if (module >= CS_MOD_NUM || size <= 0 || size > kMaxAlloc) {
        POOL_DBG("\r\n cs_sys_pool_malloc failed(%d , %d)", module, size);
        return nullptr;
    }
    for (uint32_t i = 0; i < sys_pool_ex_num; ++i) {
        uint32_t id = sys_pool_ex_list[i];
        if (sys_mem_pool[id - 1].elem_size < static_cast<uint32_t>(size)) continue;
        void *data = cs_mem_malloc_imp(id, caller, line);
        if (!data) continue;
        pool_block_header *h = header_of(data);
        h->module = static_cast<uint16_t>(module);
        h->line = static_cast<uint16_t>(line);
        // Pool blocks record the bytes asked for, whereas malloc blocks below record the whole
        // block. The accounting adds and later subtracts this same field, so it must not change
        // while the block is out.
        h->size = static_cast<uint32_t>(size);
        h->caller = caller;
        if (account) cs_updata_module_cfg(h, 1);
        return data;
    }
    if (!sys_pool_ex_more_flag) {
        POOL_DBG("\r\n sys_pool_ex_more_flag is %d", sys_pool_ex_more_flag);
        return nullptr;
    }
    // For 20001 bytes the data is padded to 20004, then header and 4-byte tail are added. The tail
    // guard thus sits in the last 4 bytes, where is_block_good looks for it.
    size_t total = ((static_cast<size_t>(size) + 3) & ~static_cast<size_t>(3)) + kHead + kTail;
    auto *h = static_cast<pool_block_header *>(malloc(total));
    if (!h) return nullptr;
    // Clears the list links too; cs_sys_pool_free relies on null links to recognise a block that
    // was never listed.
    memset(h, 0, kHead);
    h->head_guard = CS_MEM_HEAD_GUARD;
    h->start = h;
    h->line = static_cast<uint16_t>(line);
    h->module = static_cast<uint16_t>(module);
    h->pool_id = 0;
    h->size = static_cast<uint32_t>(total);
    h->caller = caller;
    h->alloc_time = cs_current_time();
    put_u32(reinterpret_cast<char *>(h) + total - kTail, CS_MEM_TAIL_GUARD);
    if (sys_init_done) {
        cs_mutex_lock(mem_list_mutex);
        cs_lst_add(&g_mem_list, &h->node);
        cs_mutex_unlock(mem_list_mutex);
    }
    if (account) cs_updata_module_cfg(h, 1);
    return data_of(h);
}

// Valid only for malloc blocks, whose size field covers header, data and tail. The minimum size is
// checked first, so that the tail is never looked for inside the header.
int is_block_good(void *ptr) {
    if (!ptr) return 0;
    pool_block_header *h = header_of(ptr);
    uint32_t tail = 0;
    bool ok = h->head_guard == CS_MEM_HEAD_GUARD && h->size >= kHead + kTail;
    if (ok) {
        tail = get_u32(reinterpret_cast<char *>(h) + h->size - kTail);
        ok = tail == CS_MEM_TAIL_GUARD;
    }
    if (!ok)
        cs_printf("Head sig %08x Tail sig %08x pHead %p act_ptr %p\n", h->head_guard, tail,
                  static_cast<void *>(h), h->start);
    return ok ? 1 : 0;
}

void cs_sys_pool_free(void *ptr, const char *caller, uint32_t line, uint32_t account) {
    if (!ptr) return;
    pool_block_header *h = header_of(ptr);
    if (h->head_guard != CS_MEM_HEAD_GUARD) {
        // The header cannot be trusted: the block is leaked, never put back.
        cs_printf("Memory Block head maybe be wrong func[%s] Line[%d]\n", caller, line);
        return;
    }
    if (h->pool_id != 0) {
        pool_block_header copy;
        // Counters change only when the block really went back, and they use the copied header
        // because the block may already have a new owner.
        if (pool_return(ptr, &copy, caller, line) == Verdict::ok && account)
            cs_updata_module_cfg(&copy, 0);
        return;
    }
    // A failed check is reported on both outputs, and the block is still unlinked, accounted and
    // freed below.
    if (!is_block_good(ptr)) {
#define CORRUPT_LINES(out)                                                                         \
    out("***malloc block maybe corrupted***\n");                                                   \
    out("  malloc caller : module %d %s:%d\n", h->module, h->caller, h->line);                     \
    out("  act ptr/size  : %p/0x%08x\n", h->start, h->size);                                       \
    out("  free   caller : %s %d\n", caller, line);                                                \
    out("    ptr         : %p\n", ptr)
        CORRUPT_LINES(cs_printf);
        CORRUPT_LINES(cs_sys_log);
#undef CORRUPT_LINES
    }
    cs_mutex_lock(mem_list_mutex);
    // Blocks made before sys_init_done was set are in no list and must not be unlinked. The
    // comparison with first covers a sole element whose links are both null.
    if (h->node.prev || h->node.next || g_mem_list.first == &h->node)
        cs_lst_delete(&g_mem_list, &h->node);
    cs_mutex_unlock(mem_list_mutex);
    if (account) cs_updata_module_cfg(h, 0);
    h->head_guard = 0; // a second return of the same block is then refused
    free(h);
}

int cs_pool_number(void) {
    int c = 0;
    for (uint32_t i = 0; i < sys_mempool_num; ++i)
        if (sys_mem_pool[i].in_use) ++c;
    return c;
}

uint32_t cs_pool_element_size_get(uint32_t id) {
    if (id == 0 || id > sys_mempool_num || !sys_mem_pool[id - 1].in_use) return 0;
    return sys_mem_pool[id - 1].elem_size;
}

// Points into the pool table, so the text changes when the slot is reused. An unused slot gives an
// empty string; null means the id is out of range.
const char *cs_pool_name_get(uint32_t id) {
    if (id == 0 || id > sys_mempool_num) return nullptr;
    return sys_mem_pool[id - 1].name;
}

} // extern "C"
