// OS abstraction: thread, semaphore and mutex tables, time base, console print, status names.
#include "sdk/runtime/cs_osal.h"
#include "sdk/runtime/cs_log.h"
#include "sdk/runtime/cs_mempool.h"
#include "sdk/runtime/cs_timer.h"
#include "sdk/runtime/runtime_internal.h"
#include "platform/lyr/lyr_sys.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/time.h>

// Gives threads, semaphores and mutexes small numeric ids backed by fixed tables, and adds the
// tick time base, wall-clock access, console output and status names. A creation checks its
// arguments, claims a slot under the table's mutex, makes the pthread or POSIX object with that
// mutex released, then takes it again to record name and creator; if the object cannot be made,
// the slot is given back. Later calls test the slot's atomic `free` flag without the table mutex
// and then work on the object directly. cs_osal_core_init has to run before the first creation,
// because it marks the slots free.
uint32_t osal_debug = 0;
// Ticks per second and microseconds per tick have to multiply to one second (100 * 10000 =
// 1000000), or cs_current_time would jump or repeat at second boundaries. cs_milli_to_ticks and
// osal_mono_ticks have the 10 ms tick written in and do not follow a change here.
uint32_t system_tick = 100;
uint32_t tick_nsec = 10000;

// In all three tables a slot is claimed by clearing `free` under the table mutex, and is released
// by setting it again.
osal_thread_rec osal_thread_table[CS_OSAL_MAX_THREAD];
osal_sem_rec osal_count_sem_table[CS_OSAL_MAX_COUNT_SEM];
osal_mutex_rec osal_mut_table[CS_OSAL_MAX_MUTEX];

// Added to the result of both osal_mono_ticks and cs_current_time, so changing it shifts the two
// together.
std::atomic<uint32_t> osal_tick_offset{0};
// Non-zero stops osal_mono_ticks from following the clock: the offset alone is then the tick
// count. cs_current_time does not look at this flag.
std::atomic<uint32_t> osal_tick_manual{0};

// These guard the bookkeeping in the records, not the use of the semaphores and mutexes
// themselves. No two of the three are held at once; keep it so, or an order between them becomes
// necessary.
pthread_mutex_t osal_thread_table_mut = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t osal_count_sem_table_mut = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t osal_mut_table_mut = PTHREAD_MUTEX_INITIALIZER;

namespace {

// Lowest free slot of a table, taken; -1 when none.
template <typename Rec> int take_slot(Rec *table, int n, pthread_mutex_t *guard) {
    // Search and claim form one critical section, so two creators cannot end up with the same
    // index. Filling in the rest of the record is left to the caller.
    Guard g(guard);
    for (int i = 0; i < n; ++i)
        if (table[i].free.load()) {
            table[i].free.store(0);
            return i;
        }
    return -1;
}

// A slot counts from the moment it is claimed, so an object still being created is included.
template <typename Rec> int count_used(Rec *table, int n, pthread_mutex_t *guard) {
    Guard g(guard);
    int c = 0;
    for (int i = 0; i < n; ++i)
        if (!table[i].free.load()) ++c;
    return c;
}

// The destination needs room for CS_OSAL_MAX_NAME + 1 = 33 bytes; longer text is cut and still
// terminated.
void copy_name(char *dst, const char *src) {
    snprintf(dst, CS_OSAL_MAX_NAME + 1, "%s", src);
}

// Carries the start parameters to the new thread on the heap, since the creator's stack frame may
// be gone when the thread reads them. Once the thread exists it owns the record; the creator
// deletes it only when the creation failed.
struct ThreadStart {
    cs_thread_entry_t entry;
    void *arg;
    uint32_t slot;
};

// Copies the record and frees it before calling the entry, because an entry function may run for
// the life of the program and never come back here.
void *osal_thread_start(void *p) {
    ThreadStart s = *static_cast<ThreadStart *>(p);
    delete static_cast<ThreadStart *>(p);
    {
        // Known to the table before the entry runs, so its own creations find their creator.
        Guard g(&osal_thread_table_mut);
        osal_thread_table[s.slot].handle = pthread_self();
    }
    s.entry(s.arg);
    return nullptr;
}

} // namespace

// Defined in cs_queue.cpp with C++ linkage, so this declaration has to stay outside the extern "C"
// block below.
void osal_queue_table_init(void);

// Time in 10 ms ticks plus the offset, wrapping modulo 2^32: 12345 ms with an offset of 5 gives
// 1234 + 5 = 1239. Compare two values by their unsigned difference, not by which is larger.
uint32_t osal_mono_ticks(void) {
    if (osal_tick_manual.load()) return osal_tick_offset.load();
    return static_cast<uint32_t>(lyr_now_ms() / 10) + osal_tick_offset.load();
}

extern "C" {

// Takes the table mutexes one after another, never nested, and then has the queue table reset as
// well. Ids handed out before this call mean nothing afterwards.
void cs_osal_core_init(void) {
    {
        Guard g(&osal_thread_table_mut);
        for (auto &r : osal_thread_table) {
            r.free.store(1);
            r.handle = pthread_t{};
            r.name[0] = 0;
            r.creator = 0;
            r.stack_size = 0;
            r.priority = 0;
        }
    }
    {
        Guard g(&osal_count_sem_table_mut);
        for (auto &r : osal_count_sem_table) {
            r.free.store(1);
            r.name[0] = 0;
            r.creator = 0;
        }
    }
    {
        Guard g(&osal_mut_table_mut);
        for (auto &r : osal_mut_table) {
            r.free.store(1);
            r.name[0] = 0;
            r.creator = 0;
        }
    }
    osal_queue_table_init();
    cs_sys_mod_init();
}

// Compares the calling thread with the handle of each taken slot; a free slot is skipped because
// its handle means nothing. It takes the thread table mutex itself, so a caller must not already
// hold it. The creation functions therefore call it before they lock a table to fill in the
// record.
uint32_t cs_creator_find(void) {
    pthread_t self = pthread_self();
    Guard g(&osal_thread_table_mut);
    for (uint32_t i = 0; i < CS_OSAL_MAX_THREAD; ++i)
        if (!osal_thread_table[i].free.load() && pthread_equal(osal_thread_table[i].handle, self))
            return i;
    return CS_OSAL_MAX_THREAD;
}

int cs_thread_create(uint32_t *id, const char *name, cs_thread_entry_t entry, void *arg,
                     uint32_t stack_size, uint32_t priority) {
    if (!id || !name || !entry) {
        OSAL_DBG("\r\n thread create failed , cause some parameter is NULL");
        return CS_E_OSAL_INVALID_POINTER;
    }
    // Exactly 32 characters are still accepted: with the terminator they fill the 33 bytes that
    // copy_name writes.
    if (strlen(name) > CS_OSAL_MAX_NAME) {
        OSAL_DBG("\r\n thread name is too long");
        return CS_E_OSAL_ERR_NAME_TOO_LONG;
    }
    if (priority > 61) {
        OSAL_DBG("\r\n thread priority is out of range");
        return CS_E_OSAL_ERR_INVALID_PRIORITY;
    }
    // The slot is needed before the thread exists, because the start record tells the new thread
    // which handle to fill in. From here on each failure has to give it back.
    int slot = take_slot(osal_thread_table, CS_OSAL_MAX_THREAD, &osal_thread_table_mut);
    if (slot < 0) {
        OSAL_DBG("\r\n no free thread can be allocate");
        return CS_E_OSAL_ERR_NO_FREE_IDS;
    }
    uint32_t creator = cs_creator_find();
    // Turns the order around: caller priority 0 becomes system priority 61, 11 becomes 50 and 60
    // becomes 1. The value 61 passes the range check above but maps to 0, so it ends in the EINVAL
    // branch and the call returns CS_E_OSAL_ERR.
    int sys_prio = 61 - static_cast<int>(priority);
    int rc;
    if (sys_prio < 1) {
        // Round-robin scheduling has no priority 0.
        rc = EINVAL;
    } else {
        auto *start = new ThreadStart{entry, arg, static_cast<uint32_t>(slot)};
        pthread_t tid;
        // The entry function names its thread itself.
        rc = lyr_rt_thread_create(&tid, "", sys_prio, 0, osal_thread_start, start);
        if (rc != 0) {
            delete start;
        } else {
            // The new thread stores the same handle in osal_thread_start. Either side may come
            // first, and both write under the mutex.
            Guard g(&osal_thread_table_mut);
            osal_thread_table[slot].handle = tid;
        }
    }
    if (rc != 0) {
        // Nothing was started, so the slot goes back on offer and the caller's id is left
        // unwritten.
        osal_thread_table[slot].free.store(1);
        cs_printf("pthread_create error in cs_thread_create, Task ID = %d\n", slot);
        return CS_E_OSAL_ERR;
    }
    *id = static_cast<uint32_t>(slot);
    Guard g(&osal_thread_table_mut);
    osal_thread_rec &r = osal_thread_table[slot];
    copy_name(r.name, name);
    r.creator = creator;
    // The size is only recorded here; it is not among the arguments of the create call above.
    r.stack_size = stack_size;
    // Holds the converted system priority, not the number the caller passed.
    r.priority = sys_prio;
    return CS_E_OSAL_OK;
}

int cs_thread_number(void) {
    return count_used(osal_thread_table, CS_OSAL_MAX_THREAD, &osal_thread_table_mut);
}

// Semaphores

int cs_semaphore_init(uint32_t *id, const char *name, uint32_t initial_count) {
    if (!id || !name) {
        OSAL_DBG("\r\n semaphore create failed cause some NULL parameter");
        return CS_E_OSAL_INVALID_POINTER;
    }
    if (strlen(name) > CS_OSAL_MAX_NAME) {
        OSAL_DBG("\r\n semaphore name is too long");
        return CS_E_OSAL_ERR_NAME_TOO_LONG;
    }
    int slot = take_slot(osal_count_sem_table, CS_OSAL_MAX_COUNT_SEM, &osal_count_sem_table_mut);
    if (slot < 0) {
        OSAL_DBG("\r\n no free semaphore slot");
        return CS_E_OSAL_ERR_NO_FREE_IDS;
    }
    // The second argument 0 makes the semaphore private to this process, shared by its threads
    // only.
    if (sem_init(&osal_count_sem_table[slot].sem, 0, initial_count) != 0) {
        // Saved at once, because the print below may itself change errno.
        int e = errno;
        osal_count_sem_table[slot].free.store(1);
        cs_printf("Error Creating semaphore in cs_semaphore_init! errno = %d\n", e);
        return CS_E_OSAL_ERR;
    }
    *id = static_cast<uint32_t>(slot);
    // Looked up before the guard, so the thread table mutex is never taken inside the semaphore
    // table mutex.
    uint32_t creator = cs_creator_find();
    Guard g(&osal_count_sem_table_mut);
    copy_name(osal_count_sem_table[slot].name, name);
    osal_count_sem_table[slot].creator = creator;
    return CS_E_OSAL_OK;
}

// The range test comes first and keeps the index inside the table. The answer is true only for the
// moment it is read, so all users must be finished with an id before it is destroyed.
static bool sem_valid(uint32_t id) {
    return id < CS_OSAL_MAX_COUNT_SEM && !osal_count_sem_table[id].free.load();
}

int cs_semaphore_wait(uint32_t id, int32_t timeout_ms) {
    if (!sem_valid(id)) {
        OSAL_DBG("\r\n wait an invalid semaphore");
        return CS_E_OSAL_ERR_INVALID_ID;
    }
    sem_t *s = &osal_count_sem_table[id].sem;
    // One try only: an unavailable semaphore gives CS_E_OSAL_ERR here, not the time-out code.
    if (timeout_ms == CS_OSAL_NO_WAIT) return sem_trywait(s) == 0 ? CS_E_OSAL_OK : CS_E_OSAL_ERR;
    if (timeout_ms == CS_OSAL_WAIT_FOREVER)
        return lyr_sem_wait(s) == 0 ? CS_E_OSAL_OK : CS_E_OSAL_ERR;
    // Has to follow the test for -1, which means forever; what is left below it, such as -2,
    // counts as already expired.
    if (timeout_ms < -1) return CS_E_OSAL_SEM_TIMEOUT;
    // A real timed wait: a post is seen at once, not at the next poll.
    if (lyr_sem_timedwait_ms(s, static_cast<uint64_t>(timeout_ms)) == 0) return CS_E_OSAL_OK;
    // errno tells an expired wait from other failures, so no call may be put between the wait and
    // this line.
    return errno == ETIMEDOUT ? CS_E_OSAL_SEM_TIMEOUT : CS_E_OSAL_ERR;
}

int cs_semaphore_post(uint32_t id) {
    if (!sem_valid(id)) {
        OSAL_DBG("\r\n can not post an invalid semaphore");
        return CS_E_OSAL_ERR_INVALID_ID;
    }
    return sem_post(&osal_count_sem_table[id].sem) == 0 ? CS_E_OSAL_OK : CS_E_OSAL_SEM_FAILURE;
}

// The POSIX object goes first; if that fails, the slot stays taken and the id stays valid. `free`
// is set last, when the record has already been emptied for its next owner.
int cs_semaphore_destroy(uint32_t id) {
    if (!sem_valid(id)) {
        OSAL_DBG("\r\n can not destroy an invalid semaphore");
        return CS_E_OSAL_ERR_INVALID_ID;
    }
    if (sem_destroy(&osal_count_sem_table[id].sem) != 0) {
        OSAL_DBG("\r\n Destroy semaphore(%d) failed", id);
        return CS_E_OSAL_SEM_FAILURE;
    }
    Guard g(&osal_count_sem_table_mut);
    osal_count_sem_table[id].name[0] = 0;
    osal_count_sem_table[id].creator = 0;
    osal_count_sem_table[id].free.store(1);
    return CS_E_OSAL_OK;
}

int cs_semaphore_number(void) {
    return count_used(osal_count_sem_table, CS_OSAL_MAX_COUNT_SEM, &osal_count_sem_table_mut);
}

// Mutexes

int cs_mutex_init(uint32_t *id, const char *name, uint32_t) {
    if (!id || !name) {
        OSAL_DBG("\r\n Create mutex failed cause some parameter is NULL");
        return CS_E_OSAL_INVALID_POINTER;
    }
    if (strlen(name) > CS_OSAL_MAX_NAME) {
        OSAL_DBG("\r\n Mutex name is too long");
        return CS_E_OSAL_ERR_NAME_TOO_LONG;
    }
    int slot = take_slot(osal_mut_table, CS_OSAL_MAX_MUTEX, &osal_mut_table_mut);
    if (slot < 0) {
        OSAL_DBG("\r\n no free mutex slot");
        return CS_E_OSAL_ERR_NO_FREE_IDS;
    }
    // Default attributes give a mutex that is not recursive: a thread that already holds it must
    // not lock it again.
    int rc = pthread_mutex_init(&osal_mut_table[slot].mutex, nullptr);
    if (rc != 0) {
        osal_mut_table[slot].free.store(1);
        cs_printf("Error: Mutex could not be created. ID = %d, rtn:%d\n", slot, rc);
        return CS_E_OSAL_ERR;
    }
    *id = static_cast<uint32_t>(slot);
    uint32_t creator = cs_creator_find();
    Guard g(&osal_mut_table_mut);
    copy_name(osal_mut_table[slot].name, name);
    osal_mut_table[slot].creator = creator;
    return CS_E_OSAL_OK;
}

static bool mutex_valid(uint32_t id) {
    return id < CS_OSAL_MAX_MUTEX && !osal_mut_table[id].free.load();
}

// Mutex calls have no failure code of their own, so a pthread error is reported as
// CS_E_OSAL_SEM_FAILURE. The same holds for unlock, trylock and destroy.
int cs_mutex_lock(uint32_t id) {
    if (!mutex_valid(id)) {
        OSAL_DBG("\r\n lock an invalid mutex");
        return CS_E_OSAL_ERR_INVALID_ID;
    }
    return pthread_mutex_lock(&osal_mut_table[id].mutex) == 0 ? CS_E_OSAL_OK
                                                              : CS_E_OSAL_SEM_FAILURE;
}

int cs_mutex_unlock(uint32_t id) {
    if (!mutex_valid(id)) {
        OSAL_DBG("\r\n unlock an invalid mutex");
        return CS_E_OSAL_ERR_INVALID_ID;
    }
    return pthread_mutex_unlock(&osal_mut_table[id].mutex) == 0 ? CS_E_OSAL_OK
                                                                : CS_E_OSAL_SEM_FAILURE;
}

int cs_mutex_trylock(uint32_t id) {
    if (!mutex_valid(id)) {
        OSAL_DBG("\r\n trylock an invalid mutex");
        return CS_E_OSAL_ERR_INVALID_ID;
    }
    return pthread_mutex_trylock(&osal_mut_table[id].mutex) == 0 ? CS_E_OSAL_OK
                                                                 : CS_E_OSAL_SEM_FAILURE;
}

int cs_mutex_destroy(uint32_t id) {
    if (!mutex_valid(id)) {
        OSAL_DBG("\r\n can not destroy an invalid mutex");
        return CS_E_OSAL_ERR_INVALID_ID;
    }
    // Destroying a held mutex is undefined: a held one is refused like a failed destroy.
    pthread_mutex_t *m = &osal_mut_table[id].mutex;
    // The try-lock fails for a mutex held by any thread, the caller included. The short-circuit
    // order matters: unlock runs only after a successful lock, and destroy only on an unlocked
    // mutex.
    if (pthread_mutex_trylock(m) != 0 || pthread_mutex_unlock(m) != 0 ||
        pthread_mutex_destroy(m) != 0) {
        OSAL_DBG("\r\n delete mutex failed");
        return CS_E_OSAL_SEM_FAILURE;
    }
    Guard g(&osal_mut_table_mut);
    osal_mut_table[id].name[0] = 0;
    osal_mut_table[id].creator = 0;
    osal_mut_table[id].free.store(1);
    return CS_E_OSAL_OK;
}

int cs_mutex_number(void) {
    return count_used(osal_mut_table, CS_OSAL_MAX_MUTEX, &osal_mut_table_mut);
}

// Time base

uint32_t cs_tick_to_micros(void) {
    return tick_nsec;
}

uint32_t cs_milli_to_ticks(uint32_t ms) {
    // Adding 9999 rounds up: 15 ms gives 24999 / 10000 = 2 ticks and 10 ms gives 19999 / 10000 =
    // 1. The 64-bit product keeps large ms values from overflowing, and 0 ms is lifted to 1 below.
    uint64_t t = (static_cast<uint64_t>(ms) * 1000 + 9999) / 10000;
    return t < 1 ? 1 : static_cast<uint32_t>(t);
}

int cs_thread_delay(uint32_t ms) {
    // Retried across signals: a delay always lasts its time.
    lyr_sleep_ms(ms < 10 ? 10 : ms);
    return CS_E_OSAL_OK;
}

uint64_t cs_current_time(void) {
    timeval tv;
    gettimeofday(&tv, nullptr);
    // Unsigned arithmetic makes the result wrap modulo 2^32 instead of overflowing. One second
    // past the base with 250000 microseconds gives 1 * 100 + 25 = 125 ticks. The value follows the
    // wall clock, so cs_local_time_set moves it too.
    uint32_t secs = static_cast<uint32_t>(tv.tv_sec) - 1185252800u;
    uint32_t ticks = secs * system_tick + static_cast<uint32_t>(tv.tv_usec) / tick_nsec;
    return static_cast<uint32_t>(ticks + osal_tick_offset.load());
}

// Yields an absolute CLOCK_REALTIME time, so it fits waits on that clock and not the monotonic
// ones in cs_queue.cpp. The sum is split so that tv_nsec stays below one second: 900000000 ns plus
// 250 ms is 1150000000, which carries 1 s and leaves 150000000 ns.
int osal_comp_abs_delayed_time(uint32_t ms, struct timespec *deadline) {
    if (!deadline) return CS_E_OSAL_INVALID_POINTER;
    clock_gettime(CLOCK_REALTIME, deadline);
    uint64_t ns = static_cast<uint64_t>(deadline->tv_nsec) + static_cast<uint64_t>(ms) * 1000000u;
    deadline->tv_sec += static_cast<time_t>(ns / 1000000000u);
    deadline->tv_nsec = static_cast<long>(ns % 1000000000u);
    return CS_E_OSAL_OK;
}

int cs_local_time_get(cs_time_val *t) {
    if (!t) return CS_E_OSAL_ERR;
    timeval tv;
    if (gettimeofday(&tv, nullptr) != 0) return CS_E_OSAL_ERR;
    t->seconds = static_cast<uint32_t>(tv.tv_sec);
    t->usecs = static_cast<uint32_t>(tv.tv_usec);
    return CS_E_OSAL_OK;
}

// Sets the clock of the whole system, which needs the privilege to do so; without it the call
// fails with CS_E_OSAL_ERR.
int cs_local_time_set(const cs_time_val *t) {
    if (!t) return CS_E_OSAL_ERR;
    timeval tv{static_cast<time_t>(t->seconds), static_cast<suseconds_t>(t->usecs)};
    return settimeofday(&tv, nullptr) == 0 ? CS_E_OSAL_OK : CS_E_OSAL_ERR;
}

// Console print and status names

void cs_printf(const char *fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    // Output longer than 1023 characters is cut, not written past the buffer.
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // The finished text goes through "%s", so a percent sign in it is not taken for a format
    // again. The flush shows lines at once even though many messages here begin with the line
    // break instead of ending with it.
    printf("%s", buf);
    fflush(stdout);
}

int cs_err_name_get(int32_t code, char *name) {
    // The order has to match the status codes, shifted by one because they start at -1: code -1
    // reads entry 0, and code 18 reads entry 19, the last one. A new code needs its name here and
    // a new upper bound in the check below.
    static const char *const names[] = {"CS_E_OSAL_ERR",
                                        "CS_E_OSAL_OK",
                                        "CS_E_OSAL_INVALID_POINTER",
                                        "OSAL_ADDRESS_MISALIGNED",
                                        "CS_E_OSAL_ERR_TIMEOUT",
                                        "CS_E_OSAL_INVALID_INT_NUM",
                                        "CS_E_OSAL_SEM_FAILURE",
                                        "CS_E_OSAL_SEM_TIMEOUT",
                                        "CS_E_OSAL_QUEUE_EMPTY",
                                        "CS_E_OSAL_QUEUE_FULL",
                                        "CS_E_OSAL_QUEUE_TIMEOUT",
                                        "CS_E_OSAL_QUEUE_INVALID_SIZE",
                                        "CS_E_OSAL_QUEUE_ID_ERROR",
                                        "CS_E_OSAL_ERR_NAME_TOO_LONG",
                                        "CS_E_OSAL_ERR_NO_FREE_IDS",
                                        "CS_E_OSAL_ERR_NAME_TAKEN",
                                        "CS_E_OSAL_ERR_INVALID_ID",
                                        "CS_E_OSAL_ERR_NAME_NOT_FOUND",
                                        "CS_E_OSAL_ERR_SEM_NOT_FULL",
                                        "CS_E_OSAL_ERR_INVALID_PRIORITY"};
    if (!name) return CS_E_OSAL_ERR;
    if (code < -1 || code > CS_E_OSAL_ERR_INVALID_PRIORITY) {
        strcpy(name, "ERROR_UNKNOWN");
        return CS_E_OSAL_ERR;
    }
    strcpy(name, names[code + 1]);
    return CS_E_OSAL_OK;
}

// Each count locks its own table in turn, so the lines are not one common snapshot. The queue line
// counts message queues only; priority queues are left out by cs_queue_number.
void cs_sys_capability_show(void) {
    cs_printf("\r\n============================================");
    cs_printf("\r\n%-12s %-15s %-15s", "Type", "Max-number", "Current-number");
    cs_printf("\r\n--------------------------------------------");
    cs_printf("\r\n%-12s %-15d %-15d", "Thread", CS_OSAL_MAX_THREAD, cs_thread_number());
    cs_printf("\r\n%-12s %-15d %-15d", "Semaphore", CS_OSAL_MAX_COUNT_SEM, cs_semaphore_number());
    cs_printf("\r\n%-12s %-15d %-15d", "Mutex", CS_OSAL_MAX_MUTEX, cs_mutex_number());
    cs_printf("\r\n%-12s %-15d %-15d", "Queue", CS_OSAL_MAX_QUEUE, cs_queue_number());
    cs_printf("\r\n%-12s %-15d %-15d", "Timer", CS_TIMER_MAX, cs_timer_count());
    cs_printf("\r\n%-12s %-15d %-15d", "Mempool", static_cast<int>(sys_mempool_num),
              cs_pool_number());
    cs_printf("\r\n============================================\r\n");
}

} // extern "C"
