// Keyed worker pool. One mutex guards the queue, the current keys and the type counts; work
// functions and release callbacks run without it.
#include "core/pon_thread_pool.h"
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

// The first runnable item of the queue, and the item before it (null at the head).
thread_pool_work *find_runnable(thread_pool *pool, thread_pool_work **prev) {
    thread_pool_work *before = nullptr;
    for (thread_pool_work *w = pool->queue; w; before = w, w = w->next) {
        if (may_run(pool, w)) {
            if (prev) *prev = before;
            return w;
        }
    }
    return nullptr;
}

void unlink(thread_pool *pool, thread_pool_work *prev, thread_pool_work *w) {
    (prev ? prev->next : pool->queue) = w->next;
    if (pool->tail == w) pool->tail = prev;
    w->next = nullptr;
}

int worker_index(thread_pool *pool) {
    pthread_t self = pthread_self();
    for (uint16_t i = 0; i < pool->thread_count; ++i)
        if (pool->thread_started[i] && pthread_equal(pool->thread_ids[i], self)) return i;
    return -1;
}

} // namespace

extern "C" {

void *qel_pon_thread_pool_thread_routine(void *arg) {
    auto *pool = static_cast<thread_pool *>(arg);
    int index;
    {
        // The creator holds the mutex until every handle is stored.
        PoolLock lk(pool);
        index = worker_index(pool);
    }
    if (index < 0) return nullptr;
    for (;;) {
        thread_pool_work *w = nullptr;
        {
            PoolLock lk(pool);
            for (;;) {
                if (pool->shutdown) return nullptr;
                thread_pool_work *prev = nullptr;
                w = find_runnable(pool, &prev);
                if (w) {
                    unlink(pool, prev, w);
                    break;
                }
                pthread_cond_wait(&pool->cond, &pool->mutex);
            }
            pool->current_keys[index] = w->key;
            pool->types[w->worker_type].running++;
            // A finish can free a key and a type slot at once: if more work became runnable
            // than this worker takes, wake another rather than leave it behind a long job.
            if (find_runnable(pool, nullptr)) pthread_cond_signal(&pool->cond);
        }
        if (!w->cancelled) w->function(w->key, w->arg);
        uint8_t type = w->worker_type;
        free(w);
        thread_pool_release_cb release = nullptr;
        {
            PoolLock lk(pool);
            pool->current_keys[index] = THREAD_POOL_IDLE_KEY;
            thread_pool_type &t = pool->types[type];
            t.running--;
            t.outstanding--;
            if (t.outstanding == 0) release = t.release_cb;
        }
        if (release) release();
    }
}

void qel_pon_thread_pool_init(thread_pool *pool, uint16_t thread_count) {
    if (!pool) return;
    if (pool->thread_count != 0) {
        printf("Error: init worker pool repeatedly.\r\n");
        return;
    }
    pool->queue = nullptr;
    pool->tail = nullptr;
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
        zlog_err(nullptr, "worker pool: no memory for %u workers", thread_count);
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
        int rc =
            lyr_rt_thread_create(&pool->thread_ids[i], name, THREAD_POOL_PRIORITY,
                                 THREAD_POOL_STACK_SIZE, qel_pon_thread_pool_thread_routine, pool);
        if (rc != 0) {
            // The entry stays in the count; the pool runs with one worker fewer.
            printf("rc=%d %s\r\n", rc, strerror(rc));
            zlog_err(nullptr, "worker pool: cannot start %s: %s", name, strerror(rc));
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
    {
        PoolLock lk(pool);
        if (pool->tail)
            pool->tail->next = w;
        else
            pool->queue = w;
        pool->tail = w;
        pool->types[worker_type].outstanding++;
    }
    pthread_cond_signal(&pool->cond);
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
    for (auto &t : pool->types)
        if (t.release_cb) t.release_cb();
    pool->thread_count = 0;
    pthread_mutex_destroy(&pool->mutex);
    pthread_cond_destroy(&pool->cond);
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
