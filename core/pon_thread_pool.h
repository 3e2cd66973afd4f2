/* Keyed worker pool: work items run on a fixed set of real-time workers; two items with the
 * same key never run at once, and each of two worker types can be limited to a number of items
 * running at once. Otherwise items run in the order they were added. */
#ifndef PON_CORE_PON_THREAD_POOL_H
#define PON_CORE_PON_THREAD_POOL_H

#include <pthread.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define THREAD_POOL_IDLE_KEY     0xFFFFFFFEu /* -2: marks an idle worker, cannot be added */
#define THREAD_POOL_WORKER_TYPES 2
#define THREAD_POOL_PRIORITY     51
#define THREAD_POOL_STACK_SIZE   (1024 * 1024)

/* A work function; its result is ignored. */
typedef int (*thread_pool_func)(uint32_t key, void *arg);
typedef void (*thread_pool_release_cb)(void);

typedef struct thread_pool_work {
    struct thread_pool_work *next;
    thread_pool_func function;
    uint32_t key;
    void *arg;
    uint8_t worker_type; /* 0 or 1 */
    uint8_t cancelled;   /* 1 once cancelled: taken like any item, but not run */
} thread_pool_work;

typedef struct thread_pool_type {
    thread_pool_release_cb release_cb; /* called when outstanding drops to 0 */
    uint16_t running;                  /* items of this type running now */
    uint16_t limit;                    /* most running at once, 0 = no limit */
    uint32_t outstanding;              /* added and not yet finished */
} thread_pool_type;

/* Owned by the caller (usually a global, zero-initialised); everything below is guarded by
 * `mutex`. */
typedef struct thread_pool {
    thread_pool_work *queue; /* FIFO head */
    thread_pool_work *tail;
    pthread_mutex_t mutex;
    pthread_cond_t cond;   /* signalled when an item may have become runnable */
    uint16_t thread_count; /* 0 while not initialised */
    pthread_t *thread_ids;
    uint8_t *thread_started; /* 1 where the worker could be created */
    uint32_t *current_keys;  /* key each worker runs, THREAD_POOL_IDLE_KEY when idle */
    thread_pool_type types[THREAD_POOL_WORKER_TYPES];
    uint8_t shutdown;
    /* Wake bookkeeping: workers waiting on `cond`, and signals not yet taken up by one. */
    uint16_t idle;
    uint16_t wakes;
    /* Every item from the head through scan_mark is known not runnable (none when null), except
     * possibly items of stale_key when mark_stale is set: its worker finished since. */
    thread_pool_work *scan_mark;
    uint32_t stale_key;
    uint8_t mark_stale;
} thread_pool;

/* Starts thread_count workers "thread_pool_<i>". A pool already initialised is left alone. */
void qel_pon_thread_pool_init(thread_pool *pool, uint16_t thread_count);
/* Queues one item; 0, or -1 for an invalid key or type or no memory. */
int qel_pon_thread_pool_add_worker(thread_pool *pool, thread_pool_func function,
                                   uint32_t worker_type, uint32_t key, void *arg);
/* Cancel every queued item with the key / of the type (running items are not affected). 0. */
int qel_pon_thread_pool_clear_worker(thread_pool *pool, uint32_t key);
int qel_pon_thread_pool_clear_type_worker(thread_pool *pool, uint32_t worker_type);
/* 0; 1 for no pool; -1 for a type above 1 or a limit above the thread count. */
int qel_pon_thread_pool_worker_type_set_limit(thread_pool *pool, uint32_t worker_type,
                                              uint32_t limit);
/* 0; -1 for no pool or a type above 1. */
int qel_pon_thread_pool_worker_type_set_release_cb(thread_pool *pool, uint32_t worker_type,
                                                   thread_pool_release_cb cb);
uint16_t qel_pon_thread_pool_get_max_thread_num(thread_pool *pool);
/* Stops the workers (running items finish), frees what is queued without running it, calls
 * both release callbacks. 0 (also for a pool never initialised), -1 when already shut down. */
int qel_pon_thread_pool_destory(thread_pool *pool);
/* The body of every worker (argument: the pool); it finds its index in thread_ids. */
void *qel_pon_thread_pool_thread_routine(void *pool);

/* Attribute helpers: no effect beyond the attribute. */
int get_thread_policy(pthread_attr_t *attr);
int set_thread_policy(pthread_attr_t *attr, int policy);
void show_thread_priority(pthread_attr_t *attr, int policy);

#ifdef __cplusplus
}
#endif

#endif
