// Internals of the chip SDK runtime shared by its files and its tests.
#ifndef PON_SDK_RUNTIME_RUNTIME_INTERNAL_H
#define PON_SDK_RUNTIME_RUNTIME_INTERNAL_H

#include "sdk/runtime/cs_osal.h"
#include "sdk/runtime/cs_lst.h"

#include <atomic>

#include "sdk/runtime/cs_spin.h"
#include <pthread.h>
#include <semaphore.h>

struct osal_msg_store;

// A diagnostic line, printed only while osal_debug is set.
#define OSAL_DBG(...)                                                                              \
    do {                                                                                           \
        if (osal_debug) cs_printf(__VA_ARGS__);                                                    \
    } while (0)

// Holds a table mutex for a scope.
struct Guard {
    explicit Guard(pthread_mutex_t *m) : m_(m) { pthread_mutex_lock(m_); }
    ~Guard() { pthread_mutex_unlock(m_); }
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;
    pthread_mutex_t *m_;
};

struct osal_thread_rec {
    std::atomic<uint32_t> free;
    pthread_t handle;
    char name[CS_OSAL_MAX_NAME + 1];
    uint32_t creator;
    uint32_t stack_size;
    int32_t priority;
};

struct osal_sem_rec {
    std::atomic<uint32_t> free;
    sem_t sem;
    char name[CS_OSAL_MAX_NAME + 1];
    uint32_t creator;
};

struct osal_mutex_rec {
    std::atomic<uint32_t> free;
    pthread_mutex_t mutex;
    char name[CS_OSAL_MAX_NAME + 1];
    uint32_t creator;
};

struct osal_queue_rec {
    std::atomic<uint32_t> free;
    int32_t sys_id;
    char name[CS_OSAL_MAX_NAME + 1];
    uint32_t creator;
    uint32_t pool_id;
    uint32_t item_size;
    uint32_t depth;
    uint32_t kind;
    int32_t pri_count;
    uint32_t sem_id;
    cs_lst lists[CS_OSAL_MAX_PRIORITY];
    uint32_t mutex_ids[CS_OSAL_MAX_PRIORITY];
    uint32_t pri_peak[CS_OSAL_MAX_PRIORITY];
    uint32_t count;
    // Statistics: callers on every thread raise them, a priority queue's under different list
    // mutexes, so they are atomic words rather than lock-protected ones.
    std::atomic<uint32_t> peak;
    std::atomic<uint32_t> put_err, put_full, put_timeout, put_nodata, put_toolong;
    std::atomic<uint32_t> get_err, get_timeout, get_nodata, get_toolong;
    std::atomic<uint32_t> held; // priority queue: items over all lists
    cs_spin_place spin{0};      // message queue: its consumer's watch before sleeping
    osal_msg_store *store;      // the in-process stand-in of the system queue
};

extern osal_thread_rec osal_thread_table[CS_OSAL_MAX_THREAD];
extern osal_sem_rec osal_count_sem_table[CS_OSAL_MAX_COUNT_SEM];
extern osal_mutex_rec osal_mut_table[CS_OSAL_MAX_MUTEX];
extern osal_queue_rec osal_queue_table[CS_OSAL_MAX_QUEUE];

// Added to every SDK tick reading; tests move the clock next to its 32-bit wrap with it.
extern std::atomic<uint32_t> osal_tick_offset;
// Non-zero: the SDK tick stands still at the offset, so tests step the clock themselves.
extern std::atomic<uint32_t> osal_tick_manual;
// Monotonic 10 ms ticks modulo 2^32 (with the offset): the timer thread's clock, which a
// change of the time of day does not move.
uint32_t osal_mono_ticks(void);

// Timer set-up without the timer thread: tests run the passes themselves.
int cs_timer_init_common(bool start_thread);

#endif
