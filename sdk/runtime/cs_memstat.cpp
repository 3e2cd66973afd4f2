// Memory accounting per SDK module and call site, and the pool and module prints.
#include "sdk/runtime/cs_log.h"
#include "sdk/runtime/cs_mempool.h"
#include "sdk/runtime/cs_osal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Counts the memory held by each SDK module and by each call site, and prints these figures along
// with the state of the pools. cs_sys_pool_malloc and cs_sys_pool_free report blocks to
// cs_updata_module_cfg, which updates the module's size classes, bytes and pool counter under
// sys_module_cfg_mutex and calls cs_updata_mem_stat inside that lock. Call sites live in mem_stat;
// a hash index finds a site's entry, and a bitmap finds a free one. cs_mem_account_init must run
// after the system pools exist, and updates are dropped until it has finished.
module_mem_cfg sys_module_cfg[CS_MOD_NUM];
mem_stat_entry mem_stat[CS_MEM_STAT_ENTRIES];
static uint32_t sys_module_cfg_mutex = 0;
static uint32_t mem_stat_mutex = 0;
static bool account_ready = false;

namespace {

#define POOL_DBG(...)                                                                              \
    do {                                                                                           \
        if (mempool_debug) cs_printf(__VA_ARGS__);                                                 \
    } while (0)

// Upper bounds, inclusive, for all classes but the last, which takes whatever is larger. They must
// stay in step with class_label.
const uint32_t class_top[CS_MEM_SIZE_CLASSES - 1] = {64, 128, 256, 512, 1024, 2048, 4096, 8192};
const char *const class_label[CS_MEM_SIZE_CLASSES] = {
    "[0   ~       64]", "[65  ~      128]", "[129 ~      256]",
    "[257 ~      512]", "[513 ~     1024]", "[1k  ~       2k]",
    "[2k  ~       4k]", "[4k  ~       8k]", "[8k  ~ Infinite]"};

// Size 64 gives class 0, 65 gives class 1, 1600 gives class 5 and 9000 falls through to class 8.
int size_class(uint32_t size) {
    for (int i = 0; i < CS_MEM_SIZE_CLASSES - 1; ++i)
        if (size <= class_top[i]) return i;
    return CS_MEM_SIZE_CLASSES - 1;
}

// 0xFFFF matches no real module, since cs_updata_module_cfg turns away numbers from CS_MOD_NUM up.
void clear_stat(mem_stat_entry &e) {
    memset(&e, 0, sizeof e);
    e.module = 0xFFFF;
}

// Index of the live call-site entries by (module, caller, line), so that an allocation does
// not scan the whole table; the table itself stays as it is, first free entry first.
constexpr uint32_t kSiteSlots = 2048; // a power of two above the 1024 entries
// Holds a position in mem_stat, or -1 for an empty slot. With twice as many slots as entries, at
// least half stay empty, so each probe loop is sure to meet an empty slot and stop.
int16_t site_index[kSiteSlots];
uint8_t stat_free_map[CS_MEM_STAT_ENTRIES / 8]; // 1 = entry free

// Mixes the address of the caller string, not its text, so equal names at different addresses are
// different sites. Module and line fill separate 16-bit halves before mixing. The shift takes high
// product bits, which depend on all lower input bits, and the mask works only while kSiteSlots is
// a power of two.
uint32_t site_slot(uint16_t module, const char *caller, uint16_t line) {
    uint64_t h = reinterpret_cast<uintptr_t>(caller) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<uint64_t>(module) << 16 | line) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<uint32_t>(h >> 40) & (kSiteSlots - 1);
}

// Slot of the entry for a key, or of the empty slot where it would go.
uint32_t site_find(uint16_t module, const char *caller, uint16_t line) {
    // The search ends at the first empty slot, so a run must never have a gap between an entry's
    // home slot and its place. site_erase keeps it that way.
    uint32_t i = site_slot(module, caller, line);
    while (site_index[i] >= 0) {
        const mem_stat_entry &e = mem_stat[site_index[i]];
        if (e.module == module && e.caller == caller && e.line == line) return i;
        i = (i + 1) & (kSiteSlots - 1);
    }
    return i;
}

// Linear-probing removal: later entries of the run move up into the gap.
void site_erase(uint32_t i) {
    // Example: A (home 5), B (home 5) and C (home 7) sit in slots 5, 6 and 7. Erasing A moves B
    // from 6 to 5, as both distances are 1, and the gap becomes 6. C has distance 0 from its home
    // against 1 from the gap, so it stays, and empty slot 8 ends the loop.
    site_index[i] = -1;
    for (uint32_t j = (i + 1) & (kSiteSlots - 1); site_index[j] >= 0;
         j = (j + 1) & (kSiteSlots - 1)) {
        const mem_stat_entry &e = mem_stat[site_index[j]];
        uint32_t home = site_slot(e.module, e.caller, e.line);
        // Move j into the gap at i when its home is not in (i, j].
        if (((j - home) & (kSiteSlots - 1)) >= ((j - i) & (kSiteSlots - 1))) {
            site_index[i] = site_index[j];
            site_index[j] = -1;
            i = j;
        }
    }
}

const char *const kEq =
    "\r\n===============================================================================";
const char *const kDash = "\r\n ------------------------------------------------------";
const char *const kDiamonds = "\r\n <><><><><><><><><><><><><><><><><><><><><><><><><><><><><>";

} // namespace

// Called by cs_mempool_init once sys_pool_ex_list is filled. If any step fails, account_ready
// stays false and later updates do nothing.
int cs_mem_account_init(void) {
    if (cs_mutex_init(&sys_module_cfg_mutex, "sys_module_mut", 0) != CS_E_OSAL_OK) {
        POOL_DBG("\r\n initialize sys_module_cfg_mutex failed ");
        return -1;
    }
    for (uint32_t m = 0; m < CS_MOD_NUM; ++m) {
        module_mem_cfg &c = sys_module_cfg[m];
        memset(&c, 0, sizeof c);
        c.module_id = sys_mod_desc[m].module_id;
        c.pool_counters = static_cast<module_pool_counter *>(
            calloc(CS_SYS_POOL_NUM, sizeof(module_pool_counter)));
        if (!c.pool_counters) {
            POOL_DBG("\r\n create module's poolcounter failed");
            return -1;
        }
        // Counter i belongs to system pool i, found later by comparing pool ids.
        for (uint32_t i = 0; i < sys_pool_ex_num; ++i)
            c.pool_counters[i].pool_id = static_cast<uint16_t>(sys_pool_ex_list[i]);
    }
    if (cs_mutex_init(&mem_stat_mutex, "mem_stat_mutex", 0) != CS_E_OSAL_OK) {
        POOL_DBG("\r\n create mem_stat_mutex failed ");
        return -1;
    }
    for (auto &e : mem_stat) clear_stat(e);
    // Zero would name entry 0, so the zeroed static array would look completely full and site_find
    // would not find an empty slot.
    for (auto &x : site_index) x = -1;
    memset(stat_free_map, 0xff, sizeof stat_free_map);
    // Set only after all tables are ready, because both update functions test it before they touch
    // them.
    account_ready = true;
    return 0;
}

extern "C" {

// Searches by id, as the row number need not equal the module id. Rows without pool counters have
// not been set up and are passed over.
module_mem_cfg *cs_module_get_by_id(uint32_t module) {
    for (auto &c : sys_module_cfg)
        if (c.pool_counters && c.module_id == module) return &c;
    return nullptr;
}

// An id that belongs to no system pool, such as that of a private pool, gives 0.
uint32_t cs_module_pool_counter(module_mem_cfg *mod, uint32_t pool_id) {
    if (!mod || !mod->pool_counters || sys_pool_ex_num == 0) return 0;
    for (uint32_t i = 0; i < sys_pool_ex_num; ++i)
        if (mod->pool_counters[i].pool_id == pool_id) return mod->pool_counters[i].blocks;
    return 0;
}

// Takes no lock of its own: cs_updata_module_cfg calls it with sys_module_cfg_mutex held, which
// also keeps slot valid from the lookup to the insertion at the end.
void cs_updata_mem_stat(pool_block_header *h, uint32_t allocate) {
    if (!account_ready) return;
    uint32_t slot = site_find(h->module, h->caller, h->line);
    if (site_index[slot] >= 0) {
        uint32_t k = static_cast<uint32_t>(site_index[slot]);
        mem_stat_entry &e = mem_stat[k];
        if (allocate) {
            e.blocks++;
            // monitor_count counts only what came after sys_init_done. With 3 blocks taken before
            // and 2 after, blocks is 5 and monitor_count 2.
            if (sys_init_done) e.monitor_count++;
        } else {
            if (e.blocks) {
                e.blocks--;
                // The block returned may predate sys_init_done, so the count is held at 0 instead
                // of wrapping.
                if (sys_init_done && e.monitor_count) e.monitor_count--;
            }
            // The last block of a site gives up its entry. Index, entry and bitmap must change
            // together, or a reused entry would be reachable under its old key.
            if (e.blocks == 0) {
                site_erase(slot);
                clear_stat(e);
                cs_bit_set(stat_free_map, static_cast<int32_t>(k));
            }
        }
        return;
    }
    if (!allocate) {
        POOL_DBG("\r\n no alloc , but you try to free");
        return;
    }
    int32_t k = cs_bit_get_1(stat_free_map, CS_MEM_STAT_ENTRIES);
    // With 1024 live sites a new one is left out of this table, but its block still counts in the
    // module totals.
    if (k < 0) {
        POOL_DBG("\r\n no free mem_stat slot");
        return;
    }
    cs_bit_clr(stat_free_map, k);
    mem_stat_entry &e = mem_stat[k];
    e.in_use = 1;
    e.module = h->module;
    e.line = h->line;
    e.caller = h->caller;
    e.blocks = 1;
    e.monitor_count = sys_init_done ? 1 : 0;
    site_index[slot] = static_cast<int16_t>(k);
}

// Must see the same module, size, pool id, caller and line at allocation and at return, because
// the return subtracts what the allocation added. For that reason cs_sys_pool_free passes a header
// copy for pool blocks and reports malloc blocks before freeing them. Both callers have released
// their pool and list mutexes by then.
void cs_updata_module_cfg(pool_block_header *h, uint32_t allocate) {
    if (!h || h->module >= CS_MOD_NUM) {
        POOL_DBG("\r\n can not update an invalid module's counter");
        return;
    }
    if (!account_ready) return;
    cs_mutex_lock(sys_module_cfg_mutex);
    module_mem_cfg *m = cs_module_get_by_id(h->module);
    if (!m) {
        cs_mutex_unlock(sys_module_cfg_mutex);
        return;
    }
    // For a malloc block the size includes header and tail, so it may land in a higher class than
    // the bytes asked for.
    int c = size_class(h->size);
    if (allocate) {
        m->size_class[c]++;
        m->bytes += h->size;
    } else {
        m->size_class[c]--;
        m->bytes -= h->size;
    }
    cs_updata_mem_stat(h, allocate);
    // Malloc blocks have pool id 0 and count only in the size classes and bytes.
    if (h->pool_id != 0 && m->pool_counters)
        for (uint32_t i = 0; i < sys_pool_ex_num; ++i)
            if (m->pool_counters[i].pool_id == h->pool_id) {
                if (allocate)
                    m->pool_counters[i].blocks++;
                else
                    m->pool_counters[i].blocks--;
                break;
            }
    cs_mutex_unlock(sys_module_cfg_mutex);
}

// Id 0 prints every pool in use. An id beyond the table prints nothing, and an unused slot prints
// only the heading.
void cs_pool_show(uint32_t id) {
    if (id > sys_mempool_num) return;
    cs_printf("%s", kEq);
    cs_printf("\r\n Pid = pool id , E-n = element number , E-s = element size");
    cs_printf("\r\n Used = used number , Free = free number , Peek = peek value");
    cs_printf("\r\n Addr-B = start address , Addr-E = end address , Name = pool's name");
    cs_printf("%s", kEq);
    cs_printf("\r\n %-5s%-16s%-8s%-6s%-6s%-6s%-6s%-13s%-13s", "Pid", "Name", "E-s", "E-n", "Free",
              "Used", "Peek", "Addr-B", "Addr-E");
    for (uint32_t i = 1; i <= sys_mempool_num; ++i) {
        if (id != 0 && i != id) continue;
        mempool_rec &p = sys_mem_pool[i - 1];
        if (!p.in_use) {
            if (id != 0) return;
            continue;
        }
        char b[24], e[24];
        auto start = reinterpret_cast<uintptr_t>(p.blocks);
        snprintf(b, sizeof b, "0x%08lx", static_cast<unsigned long>(start));
        snprintf(e, sizeof e, "0x%08lx", static_cast<unsigned long>(start + 4 * p.block_count));
        cs_printf("\r\n %-5d%-16s%-8d%-6d%-6d%-6d%-6d%-13s%-13s", p.pool_id, p.name, p.elem_size,
                  p.block_count, p.free_count, p.block_count - p.free_count, p.peak, b, e);
    }
    cs_printf("%s", kEq);
    cs_printf("\r\n\r\n");
}

// Lists only the modules that hold blocks of this pool. Private pools have no module counters, so
// they show just the title line.
void cs_sys_pool_show_cmd(uint32_t id) {
    if (id == 0 || id > sys_mempool_num) return;
    mempool_rec &p = sys_mem_pool[id - 1];
    cs_printf("\r\n --> %s (id:%d elem_size:%d elem_num:%d)", p.name, id, p.elem_size,
              p.block_count);
    cs_printf("%s", kDash);
    for (uint32_t m = 0; m < CS_MOD_NUM; ++m) {
        uint32_t n = cs_module_pool_counter(&sys_module_cfg[m], id);
        if (n)
            cs_printf("\r\n  %20s(%2d) : %-10d", sys_mod_desc[m].name, sys_mod_desc[m].module_id,
                      n);
    }
    cs_printf("\r\n");
}

void cs_sys_pool_show(uint32_t id) {
    cs_printf("\r\n System mempool's information:");
    cs_printf("%s", kEq);
    if (sys_pool_ex_num == 0) {
        cs_printf("\r\n !!There isn't any system pool for current system");
        return;
    }
    if (id != 0) {
        cs_sys_pool_show_cmd(id);
        return;
    }
    for (uint32_t i = 0; i < sys_pool_ex_num; ++i) {
        cs_sys_pool_show_cmd(sys_pool_ex_list[i]);
        cs_thread_delay(10);
    }
}

// Walks the whole table instead of the hash index, since the index needs caller and line as well
// as the module.
void cs_module_mem_stat_show(uint32_t module) {
    for (auto &e : mem_stat)
        if (e.in_use && e.module == module)
            cs_printf("\r\n   %32s(%-5d) : %-8d %-8d", e.caller ? e.caller : "", e.line, e.blocks,
                      e.monitor_count);
}

void cs_sys_module_show(uint32_t module) {
    cs_printf("%s", kEq);
    cs_printf("\r\n system module memory information");
    cs_printf("%s", kEq);
    bool all = module == 0xFFFF;
    for (uint32_t m = 0; m < CS_MOD_NUM; ++m) {
        module_mem_cfg &c = sys_module_cfg[m];
        // With 0xFFFF, modules holding no bytes are skipped; a module asked for by id is shown
        // even when it holds nothing.
        if (all ? c.bytes == 0 : c.module_id != module) continue;
        const char *name = cs_sys_mod_desc_get(c.module_id);
        cs_printf("%s", kDiamonds);
        if (all)
            cs_printf("\r\n [%s(%d) Totally used %d bytes]", name, c.module_id, c.bytes);
        else
            cs_printf("\r\n [%s(%d)Totally used %d bytes]", name, c.module_id, c.bytes);
        cs_printf("%s", kDash);
        int section = 1;
        if (sys_pool_ex_num) {
            // The number advances only when this part is printed, so the length details become 2
            // with system pools and 1 without.
            cs_printf("\r\n  %d. Allocation in SYS-POOL Overview", section++);
            for (uint32_t i = 0; i < sys_pool_ex_num; ++i) {
                uint32_t id = sys_pool_ex_list[i];
                // Shows element size beside block count. Their product can exceed the module's
                // bytes: a 100-byte request from the 128-byte pool adds one block here but only
                // 100 to the total.
                cs_printf("\r\n   %20s(%10d bytes) : %-20d", cs_pool_name_get(id),
                          cs_pool_element_size_get(id), cs_module_pool_counter(&c, id));
            }
        }
        cs_printf("%s", kDash);
        cs_printf("\r\n  %d. Allocation Length Details (bytes)", section++);
        for (int k = 0; k < CS_MEM_SIZE_CLASSES; ++k) {
            cs_printf("\r\n  %20s : %d", class_label[k], c.size_class[k]);
            if (all && (k == 3 || k == CS_MEM_SIZE_CLASSES - 1)) cs_thread_delay(20);
        }
        cs_printf("%s", kDash);
        if (all)
            cs_printf("\r\n  %d. Allocation Details -  function(line) : count  monitor_count",
                      section);
        else
            cs_printf("\r\n  %d. Allocation Details -  function(line) : count", section);
        cs_module_mem_stat_show(c.module_id);
        cs_printf("\r\n <><><><><><><><><><><><><><><><><><><><><><><><><><><><><>\r\n");
        if (all) cs_thread_delay(20);
    }
}

} // extern "C"
