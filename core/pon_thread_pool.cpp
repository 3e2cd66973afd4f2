// Keyed worker pool. One mutex guards the queue, the current keys and the type counts; work
// functions and release callbacks run without it.
#include "core/pon_thread_pool.h"
#include "core/ponDaemon.h"
#include "core/pon_thread_pool_internal.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"

#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct PoolLock {
    explicit PoolLock(thread_pool *p) : pool(p) { pthread_mutex_lock(&pool->mutex); }
    ~PoolLock() { pthread_mutex_unlock(&pool->mutex); }
    PoolLock(const PoolLock &) = delete;
    PoolLock &operator=(const PoolLock &) = delete;
    thread_pool *pool;
};

bool key_busy(const thread_pool *pool, uint32_t key) {
    for (uint16_t i = 0; i < pool->thread_count; ++i)
        if (pool->current_keys[i] == key) return true;
    return false;
}

bool may_run(const thread_pool *pool, const thread_pool_work *w) {
    const thread_pool_type &t = pool->types[w->worker_type];
    return !key_busy(pool, w->key) && (t.limit == 0 || t.running < t.limit);
}

// Forget what is known about the head of the queue: a type slot was freed, or a limit changed.
void invalidate_mark(thread_pool *pool) {
    pool->scan_mark = nullptr;
    pool->mark_stale = 0;
}

// The first runnable item of the queue, and the item before it (null at the head). The queue is
// scanned from its head as always, but the known-blocked prefix up to scan_mark is only looked
// at for items of a key freed since, so a queue full of one busy key is not walked per item.
thread_pool_work *find_runnable(thread_pool *pool, thread_pool_work **prev) {
    thread_pool_work *before = nullptr;
    thread_pool_work *w = pool->queue;
    if (pool->scan_mark) {
        if (pool->mark_stale) {
            for (; w && before != pool->scan_mark; before = w, w = w->next) {
                if (w->key == pool->stale_key && may_run(pool, w)) {
                    *prev = before;
                    return w;
                }
            }
            pool->mark_stale = 0;
        }
        before = pool->scan_mark;
        w = before->next;
    }
    pool->mark_stale = 0;
    for (; w; before = w, w = w->next) {
        if (may_run(pool, w)) {
            *prev = before;
            return w;
        }
        pool->scan_mark = w;
    }
    return nullptr;
}

void unlink(thread_pool *pool, thread_pool_work *prev, thread_pool_work *w) {
    (prev ? prev->next : pool->queue) = w->next;
    if (pool->tail == w) pool->tail = prev;
    if (pool->scan_mark == w) pool->scan_mark = prev;
    w->next = nullptr;
}

// Under the mutex: one waiting worker is to be woken when runnable work may wait for it and no
// wake is on its way already (the woken worker passes it on if it leaves more runnable work).
bool claim_wake(thread_pool *pool) {
    if (pool->idle == 0 || pool->wakes != 0) return false;
    pool->wakes++;
    return true;
}

bool more_runnable(thread_pool *pool) {
    thread_pool_work *prev;
    return find_runnable(pool, &prev) != nullptr;
}

int worker_index(thread_pool *pool) {
    pthread_t self = pthread_self();
    for (uint16_t i = 0; i < pool->thread_count; ++i)
        if (pool->thread_started[i] && pthread_equal(pool->thread_ids[i], self)) return i;
    return -1;
}

} // namespace

extern "C" {

int (*thread_pool_thread_create)(pthread_t *tid, const char *name, int priority, size_t stack_size,
                                 void *(*fn)(void *), void *arg) = lyr_rt_thread_create;

void *qel_pon_thread_pool_thread_routine(void *arg) {
    auto *pool = static_cast<thread_pool *>(arg);
    int index;
    {
        // The creator holds the mutex until every handle is stored.
        PoolLock lk(pool);
        index = worker_index(pool);
    }
    if (index < 0) return nullptr;
    pthread_mutex_lock(&pool->mutex);
    for (;;) {
        if (pool->shutdown) break;
        thread_pool_work *prev = nullptr;
        thread_pool_work *w = find_runnable(pool, &prev);
        if (!w) {
            pool->idle++;
            pthread_cond_wait(&pool->cond, &pool->mutex);
            pool->idle--;
            if (pool->wakes) pool->wakes--;
            continue;
        }
        unlink(pool, prev, w);
        pool->current_keys[index] = w->key;
        pool->types[w->worker_type].running++;
        // The key is busy again: what the freed key had unblocked before the mark is blocked.
        pool->mark_stale = 0;
        // A finish can free a key and a type slot at once: if more work became runnable than
        // this worker takes, wake another rather than leave it behind a long job.
        bool wake = pool->idle != 0 && pool->wakes == 0 && more_runnable(pool) && claim_wake(pool);
        pthread_mutex_unlock(&pool->mutex);
        if (wake) pthread_cond_signal(&pool->cond);

        if (!w->cancelled) w->function(w->key, w->arg);
        uint8_t type = w->worker_type;
        uint32_t key = w->key;
        free(w);

        pthread_mutex_lock(&pool->mutex);
        pool->current_keys[index] = THREAD_POOL_IDLE_KEY;
        thread_pool_type &t = pool->types[type];
        if (t.limit != 0 && t.running >= t.limit)
            invalidate_mark(pool); // a slot of a full type: any item of the type may run now
        else if (pool->mark_stale && pool->stale_key != key)
            invalidate_mark(pool); // two keys freed since the last scan
        else if (pool->scan_mark) {
            pool->stale_key = key;
            pool->mark_stale = 1;
        }
        t.running--;
        t.outstanding--;
        if (t.outstanding == 0 && t.release_cb) {
            thread_pool_release_cb release = t.release_cb;
            pthread_mutex_unlock(&pool->mutex);
            release();
            pthread_mutex_lock(&pool->mutex);
        }
        // Back to the scan with the mutex held: this worker looks for more work itself.
    }
    pthread_mutex_unlock(&pool->mutex);
    return nullptr;
}

void qel_pon_thread_pool_init(thread_pool *pool, uint16_t thread_count) {
    if (!pool) return;
    if (pool->thread_count != 0) {
        printf("Error: init worker pool repeatedly.\r\n");
        return;
    }
    pool->queue = nullptr;
    pool->tail = nullptr;
    pool->idle = 0;
    pool->wakes = 0;
    invalidate_mark(pool);
    pthread_mutex_init(&pool->mutex, nullptr);
    pthread_cond_init(&pool->cond, nullptr);
    pool->shutdown = 0;
    memset(pool->types, 0, sizeof pool->types);
    pool->thread_ids =
        static_cast<pthread_t *>(calloc(thread_count ? thread_count : 1, sizeof(pthread_t)));
    pool->thread_started = static_cast<uint8_t *>(calloc(thread_count ? thread_count : 1, 1));
    pool->current_keys =
        static_cast<uint32_t *>(calloc(thread_count ? thread_count : 1, sizeof(uint32_t)));
    if (!pool->thread_ids || !pool->thread_started || !pool->current_keys) {
        zlog_err(ponm, "worker pool: no memory for %u workers", thread_count);
        free(pool->thread_ids);
        free(pool->thread_started);
        free(pool->current_keys);
        pool->thread_ids = nullptr;
        pool->thread_started = nullptr;
        pool->current_keys = nullptr;
        return;
    }
    PoolLock lk(pool);
    pool->thread_count = thread_count;
    for (uint16_t i = 0; i < thread_count; ++i) pool->current_keys[i] = THREAD_POOL_IDLE_KEY;
    for (uint16_t i = 0; i < thread_count; ++i) {
        char name[24];
        snprintf(name, sizeof name, "thread_pool_%d", i);
        int rc = thread_pool_thread_create(&pool->thread_ids[i], name, THREAD_POOL_PRIORITY,
                                           THREAD_POOL_STACK_SIZE,
                                           qel_pon_thread_pool_thread_routine, pool);
        if (rc != 0) {
            // The entry stays in the count; the pool runs with one worker fewer.
            printf("rc=%d %s\r\n", rc, strerror(rc));
            zlog_err(ponm, "worker pool: cannot start %s: %s", name, strerror(rc));
            continue;
        }
        pool->thread_started[i] = 1;
    }
}

int qel_pon_thread_pool_add_worker(thread_pool *pool, thread_pool_func function,
                                   uint32_t worker_type, uint32_t key, void *arg) {
    if (key == THREAD_POOL_IDLE_KEY) {
        printf("Add worker failed due to invalid key.\r\n");
        return -1;
    }
    if (worker_type >= THREAD_POOL_WORKER_TYPES) {
        printf("Add worker failed due to invalid worker type.\r\n");
        return -1;
    }
    if (!pool || !function) return -1;
    auto *w = static_cast<thread_pool_work *>(malloc(sizeof(thread_pool_work)));
    if (!w) {
        printf("Malloc worker memory for key %d failed.\r\n", static_cast<int>(key));
        return -1;
    }
    *w = thread_pool_work{nullptr, function, key, arg, static_cast<uint8_t>(worker_type), 0};
    bool wake;
    {
        PoolLock lk(pool);
        if (pool->thread_count == 0 || pool->shutdown) {
            // No worker will ever take it: refuse rather than report a lost item as queued.
            free(w);
            return -1;
        }
        if (pool->tail)
            pool->tail->next = w;
        else
            pool->queue = w;
        pool->tail = w;
        pool->types[worker_type].outstanding++;
        // An item that cannot run yet is taken by the worker that unblocks it; waking an idle
        // one for it would only make that one scan and wait again.
        wake = may_run(pool, w) && claim_wake(pool);
    }
    if (wake) pthread_cond_signal(&pool->cond);
    return 0;
}

int qel_pon_thread_pool_clear_worker(thread_pool *pool, uint32_t key) {
    if (!pool) return 0;
    PoolLock lk(pool);
    for (thread_pool_work *w = pool->queue; w; w = w->next)
        if (w->key == key) w->cancelled = 1;
    return 0;
}

int qel_pon_thread_pool_clear_type_worker(thread_pool *pool, uint32_t worker_type) {
    if (!pool) return 0;
    PoolLock lk(pool);
    for (thread_pool_work *w = pool->queue; w; w = w->next)
        if (w->worker_type == worker_type) w->cancelled = 1;
    return 0;
}

int qel_pon_thread_pool_worker_type_set_limit(thread_pool *pool, uint32_t worker_type,
                                              uint32_t limit) {
    if (!pool) {
        printf("Invalid thread pool.\r\n");
        return 1;
    }
    if (worker_type >= THREAD_POOL_WORKER_TYPES) {
        printf("set worker type limit failed due to invalid worker type.\r\n");
        return -1;
    }
    PoolLock lk(pool);
    if (limit > pool->thread_count) {
        printf("set worker type limit failed due to invalid limit number.\r\n");
        return -1;
    }
    pool->types[worker_type].limit = static_cast<uint16_t>(limit);
    invalidate_mark(pool);
    // A raised limit can make queued items runnable while every worker that could take them
    // sleeps.
    bool wake = pool->idle != 0 && pool->wakes == 0 && more_runnable(pool) && claim_wake(pool);
    if (wake) pthread_cond_signal(&pool->cond);
    return 0;
}

int qel_pon_thread_pool_worker_type_set_release_cb(thread_pool *pool, uint32_t worker_type,
                                                   thread_pool_release_cb cb) {
    if (!pool) {
        printf("Invalid thread pool.\r\n");
        return -1;
    }
    if (worker_type >= THREAD_POOL_WORKER_TYPES) {
        printf("set worker type limit failed due to invalid worker type.\r\n");
        return -1;
    }
    PoolLock lk(pool);
    pool->types[worker_type].release_cb = cb;
    return 0;
}

uint16_t qel_pon_thread_pool_get_max_thread_num(thread_pool *pool) {
    if (!pool) return 0;
    PoolLock lk(pool);
    return pool->thread_count;
}

int qel_pon_thread_pool_destory(thread_pool *pool) {
    if (!pool) return -1;
    if (pool->shutdown) return -1;
    if (pool->thread_count == 0) return 0;
    {
        PoolLock lk(pool);
        pool->shutdown = 1;
        pthread_cond_broadcast(&pool->cond);
    }
    // Workers finish the item they run, then see the flag.
    for (uint16_t i = 0; i < pool->thread_count; ++i)
        if (pool->thread_started[i]) pthread_join(pool->thread_ids[i], nullptr);
    free(pool->thread_ids);
    free(pool->thread_started);
    free(pool->current_keys);
    pool->thread_ids = nullptr;
    pool->thread_started = nullptr;
    pool->current_keys = nullptr;
    for (thread_pool_work *w = pool->queue; w;) {
        thread_pool_work *next = w->next;
        free(w);
        w = next;
    }
    pool->queue = nullptr;
    pool->tail = nullptr;
    invalidate_mark(pool);
    for (auto &t : pool->types)
        if (t.release_cb) t.release_cb();
    pool->thread_count = 0;
    // Made anew: the pool is a long-lived object, and a later call on it must find a valid
    // mutex rather than a destroyed one.
    pthread_mutex_destroy(&pool->mutex);
    pthread_cond_destroy(&pool->cond);
    pthread_mutex_init(&pool->mutex, nullptr);
    pthread_cond_init(&pool->cond, nullptr);
    return 0;
}

int get_thread_policy(pthread_attr_t *attr) {
    int policy = SCHED_OTHER;
    if (attr) pthread_attr_getschedpolicy(attr, &policy);
    return policy;
}

int set_thread_policy(pthread_attr_t *attr, int policy) {
    if (!attr) return -1;
    pthread_attr_setschedpolicy(attr, policy);
    return get_thread_policy(attr);
}

void show_thread_priority(pthread_attr_t *attr, int policy) {
    (void)attr;
    (void)sched_get_priority_max(policy);
    (void)sched_get_priority_min(policy);
}

} // extern "C"
