/* Fixed-block memory pools of the chip SDK: nine guarded system pools behind
 * cs_sys_pool_malloc (with fallback to the system allocator), private pools, and the per-module
 * memory accounting with its prints. */
#ifndef PON_SDK_RUNTIME_CS_MEMPOOL_H
#define PON_SDK_RUNTIME_CS_MEMPOOL_H

#include "sdk/runtime/cs_lst.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CS_MEM_HEAD_GUARD   0x12345678u
#define CS_MEM_TAIL_GUARD   0x87654321u
#define CS_SYS_POOL_NUM     9    /* system pools */
#define CS_MEMPOOL_SLOTS    30   /* pool table of this system */
#define CS_MEM_STAT_ENTRIES 1024 /* call-site statistics */
#define CS_MEM_SIZE_CLASSES 9
#define CS_POOL_NAME_LEN    15

/* Header in front of every block's data; the tail guard follows the data. */
typedef struct pool_block_header {
    uint32_t head_guard;
    cs_node node;     /* tracking list of system-allocator blocks */
    void *start;      /* system-allocator blocks: start of the block; 0 in pool blocks */
    uint16_t index;   /* block index in its pool */
    uint16_t line;    /* caller's line */
    uint16_t module;  /* 0-21; 0xFFFF until cs_sys_pool_malloc sets it */
    uint16_t pool_id; /* 0: block from the system allocator */
    uint32_t size;    /* size asked for (pool block) or whole block (system allocator) */
    const char *caller;
    uint64_t alloc_time; /* SDK ticks (system-allocator blocks) */
} pool_block_header;

/* One pool of the table. */
typedef struct mempool_rec {
    uint16_t pool_id;
    uint16_t in_use;
    uint32_t block_count;
    uint32_t elem_size;
    uint32_t data_size; /* element size rounded up to 4 */
    uint32_t free_count;
    uint32_t peak;
    uint32_t mutex_id;
    char name[CS_POOL_NAME_LEN + 1];
    pool_block_header **blocks; /* block addresses */
    uint8_t *free_map;          /* one bit per block, 1 = free */
} mempool_rec;

/* Per-pool counter of a module. */
typedef struct module_pool_counter {
    uint16_t pool_id;
    uint32_t blocks;
} module_pool_counter;

/* Memory use of one SDK module. */
typedef struct module_mem_cfg {
    uint32_t module_id;
    module_pool_counter *pool_counters; /* one per system pool, in sys_pool_ex_list order */
    uint32_t size_class[CS_MEM_SIZE_CLASSES];
    uint32_t bytes;
} module_mem_cfg;

/* Blocks held from one call site. */
typedef struct mem_stat_entry {
    uint32_t in_use;
    uint16_t module; /* 0xFFFF in a free entry */
    uint16_t line;
    const char *caller; /* compared as a pointer */
    uint32_t blocks;
    uint32_t monitor_count;
} mem_stat_entry;

extern mempool_rec *sys_mem_pool;
extern uint32_t sys_mempool_num;
extern uint32_t sys_mempool_mutex;
extern uint32_t sys_pool_ex_list[CS_SYS_POOL_NUM];
extern uint32_t sys_pool_ex_num;
extern uint8_t sys_pool_ex_more_flag;
extern cs_lst g_mem_list;
extern module_mem_cfg sys_module_cfg[];
extern mem_stat_entry mem_stat[CS_MEM_STAT_ENTRIES];
extern uint32_t mempool_debug; /* switches: 0, set by nothing */
extern uint32_t g_mem_trace;
extern uint32_t sys_init_done;

int cs_mempool_init(int32_t pool_slots);
int sys_pool_ex_init(uint8_t more_flag);
int cs_mempool_create(uint32_t *id, const char *name, uint32_t elem_size, int32_t count);
int cs_mempool_destroy(uint32_t id);
void *cs_mem_malloc_imp(uint32_t id, const char *caller, uint32_t line);
void cs_mem_free_imp(void *ptr, const char *caller, uint32_t line);
/* `caller` must be a static string; `account` of the free must equal the allocation's. */
void *cs_sys_pool_malloc(uint32_t module, int32_t size, const char *caller, uint32_t line,
                         uint32_t account);
void cs_sys_pool_free(void *ptr, const char *caller, uint32_t line, uint32_t account);
int is_block_good(void *ptr);
int cs_pool_number(void);
uint32_t cs_pool_element_size_get(uint32_t id);
const char *cs_pool_name_get(uint32_t id);

/* Accounting and diagnostics. */
void cs_updata_module_cfg(pool_block_header *hdr, uint32_t allocate);
void cs_updata_mem_stat(pool_block_header *hdr, uint32_t allocate);
module_mem_cfg *cs_module_get_by_id(uint32_t module);
uint32_t cs_module_pool_counter(module_mem_cfg *mod, uint32_t pool_id);
void cs_pool_show(uint32_t id);     /* 0: all */
void cs_sys_pool_show(uint32_t id); /* 0: all system pools */
void cs_sys_pool_show_cmd(uint32_t id);
void cs_sys_module_show(uint32_t module); /* 0xFFFF: every module that holds bytes */
void cs_module_mem_stat_show(uint32_t module);

#ifdef __cplusplus
}
#endif

#endif
