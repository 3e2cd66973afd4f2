/* OS abstraction of the chip SDK: numbered threads, semaphores, mutexes and queues in fixed
 * tables, the 10 ms time base, the console print and the status-code names. */
#ifndef PON_SDK_RUNTIME_CS_OSAL_H
#define PON_SDK_RUNTIME_CS_OSAL_H

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes of every OSAL call. */
#define CS_E_OSAL_ERR                  (-1)
#define CS_E_OSAL_OK                   0
#define CS_E_OSAL_INVALID_POINTER      1
#define OSAL_ADDRESS_MISALIGNED        2
#define CS_E_OSAL_ERR_TIMEOUT          3
#define CS_E_OSAL_INVALID_INT_NUM      4
#define CS_E_OSAL_SEM_FAILURE          5
#define CS_E_OSAL_SEM_TIMEOUT          6
#define CS_E_OSAL_QUEUE_EMPTY          7
#define CS_E_OSAL_QUEUE_FULL           8
#define CS_E_OSAL_QUEUE_TIMEOUT        9
#define CS_E_OSAL_QUEUE_INVALID_SIZE   10
#define CS_E_OSAL_QUEUE_ID_ERROR       11
#define CS_E_OSAL_ERR_NAME_TOO_LONG    12
#define CS_E_OSAL_ERR_NO_FREE_IDS      13
#define CS_E_OSAL_ERR_NAME_TAKEN       14
#define CS_E_OSAL_ERR_INVALID_ID       15
#define CS_E_OSAL_ERR_NAME_NOT_FOUND   16
#define CS_E_OSAL_ERR_SEM_NOT_FULL     17
#define CS_E_OSAL_ERR_INVALID_PRIORITY 18

/* Table sizes; an object's id is its index. */
#define CS_OSAL_MAX_THREAD    20
#define CS_OSAL_MAX_COUNT_SEM 50
#define CS_OSAL_MAX_MUTEX     60
#define CS_OSAL_MAX_QUEUE     10
#define CS_OSAL_MAX_PRI_QUEUE 2  /* priority queues live in queue slots 0 and 1 only */
#define CS_OSAL_MAX_NAME      32 /* characters of a name, without the NUL */
#define CS_OSAL_MAX_PRIORITY  8  /* priorities of a priority queue */

/* Queue kinds (cs_queue_type_get). */
#define CS_OSAL_MSG_QUEUE 0
#define CS_OSAL_PRI_QUEUE 1

/* Wait forever / do not wait (semaphore and queue time-outs in ms). */
#define CS_OSAL_WAIT_FOREVER (-1)
#define CS_OSAL_NO_WAIT      0

extern uint32_t osal_debug;  /* diagnostic lines; 0, set by nothing */
extern uint32_t system_tick; /* ticks per second: 100 */
extern uint32_t tick_nsec;   /* microseconds per tick: 10000 */

/* Marks every slot of the tables free and initialises the module table. Runs first. */
void cs_osal_core_init(void);

/* Threads. The entry function runs with `arg`; it names itself. Priority p runs at system
 * priority 61 - p (SCHED_RR where the system allows it). */
typedef void (*cs_thread_entry_t)(void *arg);
int cs_thread_create(uint32_t *id, const char *name, cs_thread_entry_t entry, void *arg,
                     uint32_t stack_size, uint32_t priority);
int cs_thread_number(void);
uint32_t cs_creator_find(void); /* CS_OSAL_MAX_THREAD for a thread the OSAL did not make */

/* Counting semaphores. Wait time-out: -1 forever, 0 one try (0 or -1), t > 0 a timed wait of
 * t ms (0 or CS_E_OSAL_SEM_TIMEOUT), t < -1 CS_E_OSAL_SEM_TIMEOUT at once. */
int cs_semaphore_init(uint32_t *id, const char *name, uint32_t initial_count);
int cs_semaphore_wait(uint32_t id, int32_t timeout_ms);
int cs_semaphore_post(uint32_t id);
int cs_semaphore_destroy(uint32_t id);
int cs_semaphore_number(void);

/* Mutexes (not recursive). */
int cs_mutex_init(uint32_t *id, const char *name, uint32_t options);
int cs_mutex_lock(uint32_t id);
int cs_mutex_unlock(uint32_t id);
int cs_mutex_trylock(uint32_t id); /* CS_E_OSAL_SEM_FAILURE when the mutex is held */
int cs_mutex_destroy(uint32_t id);
int cs_mutex_number(void);

/* Message queues. A message is a type word (a long, which must be > 0) followed by `size`
 * text bytes; sizes count the text only. Fixed-size users carry their item (a pointer) in the
 * type word. `depth` messages of at most `item_size` text bytes fit. */
typedef struct cs_queue_msg {
    long mtype;
    char mtext[4];
} cs_queue_msg;

int cs_queue_create(uint32_t *id, const char *name, uint32_t depth, uint32_t item_size,
                    uint32_t flags);
/* wait non-zero blocks while the queue is full; 0 gives CS_E_OSAL_QUEUE_FULL at once. */
int cs_queue_put(uint32_t id, const void *msg, uint32_t size, uint32_t wait);
/* Receives the first message into buf (type word + at most `size` text bytes), stores the text
 * length. timeout -1 blocks, 0 gives CS_E_OSAL_QUEUE_EMPTY when empty, t > 0 waits at most t ms
 * and gives CS_E_OSAL_QUEUE_TIMEOUT. */
int cs_queue_get(uint32_t id, void *buf, uint32_t size, uint32_t *len, int32_t timeout_ms);
int cs_queue_delete(uint32_t id);
/* A consumer of the queue about to sleep on it first watches it up to `us` microseconds (0, the
 * default: it sleeps at once). */
int cs_queue_spin_set(uint32_t id, uint32_t us);
/* The same for a queue whose consumer sends each item on to another process: while no
 * processor of the machine is free it keeps only a short watch (cs_spin.h). */
int cs_queue_spin_set_passing_on(uint32_t id, uint32_t us);
int32_t cs_queue_count(uint32_t id);
uint32_t cs_queue_type_get(uint32_t id);
int cs_queue_number(void);

/* Priority queues (slots 0 and 1): `depth` items of at most `item_size` bytes per priority;
 * the highest priority number is served first. */
int cs_pri_queue_create(uint32_t *id, const char *name, uint32_t depth, uint32_t item_size,
                        uint32_t priorities);
int cs_pri_queue_put(uint32_t id, const void *data, uint32_t length, uint32_t flags,
                     int32_t priority);
int cs_pri_queue_get(uint32_t id, void *buf, uint32_t size, uint32_t *len, int32_t timeout_ms);
int32_t cs_pri_queue_count(uint32_t id);
uint32_t cs_pri_queue_max_priority(uint32_t id);
int cs_pri_queue_number(void);

/* Time base: one tick is 10 ms. */
uint32_t cs_tick_to_micros(void);
uint32_t cs_milli_to_ticks(uint32_t ms); /* rounded up, at least 1 */
int cs_thread_delay(uint32_t ms);        /* at least one tick */
/* Ticks since 2007-07-24 04:53:20 UTC, modulo 2^32 (upper half 0). */
uint64_t cs_current_time(void);
/* Time of day plus ms. */
int osal_comp_abs_delayed_time(uint32_t ms, struct timespec *deadline);

typedef struct cs_time_val {
    uint32_t seconds;
    uint32_t usecs;
} cs_time_val;
int cs_local_time_get(cs_time_val *t);
int cs_local_time_set(const cs_time_val *t);

/* Console print through a 1024-byte buffer. */
void cs_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* Name of a status code (buffer of at least 31 bytes): 0, or -1 and "ERROR_UNKNOWN". */
int cs_err_name_get(int32_t code, char *name);

void cs_sys_capability_show(void);
void cs_queue_show(uint32_t id); /* (uint32_t)-1: all */
void cs_queue_show_specific(uint32_t id);
void cs_pri_queue_show(uint32_t id);

#ifdef __cplusplus
}
#endif

#endif
