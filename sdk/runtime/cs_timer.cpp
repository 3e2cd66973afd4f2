// Software timers: one list under one mutex, counted down by the timer thread every tick.
#include "sdk/runtime/cs_timer.h"
#include "sdk/runtime/cs_mempool.h"
#include "sdk/runtime/cs_osal.h"
#include "sdk/runtime/runtime_internal.h"
#include "platform/lyr/lyr_sys.h"

#include <cstring>

// Nonzero turns on the TIMER_DBG lines; while it is 0 their arguments are not even evaluated.
uint32_t cs_timers_debug = 0;
uint32_t timer_pool_id = 0;
// Passes made by the timer thread, not the number of timers; cs_timer_count gives the latter.
uint32_t timer_count = 0;

namespace {

#define TIMER_DBG(...)                                                                             \
    do {                                                                                           \
        if (cs_timers_debug) cs_printf(__VA_ARGS__);                                               \
    } while (0)

// Chooses what an expiry does: custom calls back with the handle, plain calls back with the
// application's argument, msg posts a stored word to a queue, and ex posts the timer's own handle
// to a queue.
enum class Kind : uint16_t { custom, plain, msg, ex };

// One timer, a block of the "Timer-pool".
struct sdk_timer {
    // Must stay the first member: the list links these nodes, and each walk casts a node pointer
    // straight back to sdk_timer.
    cs_node node;
    // Full length in ticks, loaded into remaining on a restart and after each expiry of a circle
    // timer.
    uint32_t period;
    int32_t remaining;
    cs_timer_expiry_t expiry; // custom timers (cs_timer_create)
    uint32_t arg;             // message word or ex argument
    void *app_arg;            // plain timers: the application argument
    cs_timer_app_func_t app;
    uint16_t circle;
    // -1 for timers that post to no queue; cs_timer_show tells the message timers by it.
    int32_t queue;
    cs_timer_fail_func_t fail;
    // Set on a linked record that was destroyed; the next pass that meets it unlinks and releases
    // it.
    uint16_t deleted;
    // The record stays linked with its count frozen until a start clears this.
    uint16_t stopped;
    Kind kind;
    // Tells cs_destroy_timer whether the record may be released at once or must be left to a pass,
    // and cs_start_timer whether to link it.
    uint16_t in_list;
    cs_timer_t handle;
};

struct cs_timers_t {
    uint32_t thread_id;
    uint32_t mutex_id;
    // Ticks the last pass took, expiries included. The next pass takes them off every running
    // timer, besides the one tick of sleep between passes.
    uint32_t delta;
    cs_lst list;
    cs_lst done;
    uint32_t msg_errors;
    uint32_t expiries;
    uint32_t total_delta;
    // Most records linked at one time, stopped and deleted ones included.
    uint32_t peak;
    uint32_t longest;
    // Callback of the longest expiry; null when that was not a plain timer, as only those set app.
    cs_timer_app_func_t longest_fn;
} cs_timers;

bool timers_ready = false;
// Generation of each record slot: a handle carries the one it was made with.
uint16_t timer_gen[CS_TIMER_MAX];
// Refuses a handle between its record's release and the slot's next use, while the generation
// still matches.
bool timer_live[CS_TIMER_MAX];

struct Lock {
    Lock() { cs_mutex_lock(cs_timers.mutex_id); }
    ~Lock() { cs_mutex_unlock(cs_timers.mutex_id); }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;
};

// The pool keeps its header directly in front of the data it hands out; the header's index is the
// slot number used for timer_gen and timer_live.
pool_block_header *hdr(void *data) {
    return reinterpret_cast<pool_block_header *>(static_cast<char *>(data) -
                                                 sizeof(pool_block_header));
}

// The live timer of a handle, or null (mutex held).
sdk_timer *lookup(cs_timer_t h) {
    // The low half holds the slot plus one, the high half the generation: 0x00030005 is slot 4,
    // generation 3. A low half of 0 wraps to 0xFFFFFFFF here and is refused by the range check.
    uint32_t idx = (h & 0xFFFF) - 1;
    if (!timers_ready || h == 0 || idx >= CS_TIMER_MAX) return nullptr;
    if (!timer_live[idx] || timer_gen[idx] != (h >> 16)) return nullptr;
    // Pool ids count from 1, the table from 0.
    mempool_rec &p = sys_mem_pool[timer_pool_id - 1];
    if (idx >= p.block_count) return nullptr;
    return reinterpret_cast<sdk_timer *>(reinterpret_cast<char *>(p.blocks[idx]) +
                                         sizeof(pool_block_header));
}

// Returns a record to the pool; its handle is void from here on (mutex held).
void release(sdk_timer *t) {
    // The index is read from the header before the block goes back, since afterwards the block may
    // belong to another caller.
    timer_live[hdr(t)->index] = false;
    cs_mem_free_imp(t, __func__, __LINE__);
}

// Takes a block and clears it before the mutex is held: no handle leads to the slot until it is
// marked live below. The clearing also leaves every flag off and every callback null.
sdk_timer *timer_alloc() {
    if (!timers_ready) return nullptr;
    auto *t = static_cast<sdk_timer *>(cs_mem_malloc_imp(timer_pool_id, __func__, __LINE__));
    if (!t) {
        TIMER_DBG("\r\n timer memory alloc failed");
        return nullptr;
    }
    memset(t, 0, sizeof *t);
    uint16_t idx = hdr(t)->index;
    Lock l;
    // The new generation voids the handles of the slot's earlier users. After 65535 the count goes
    // on at 1, so 0 is never a live generation; the first timer in slot 0 gets 0x00010001.
    if (++timer_gen[idx] == 0) timer_gen[idx] = 1;
    timer_live[idx] = true;
    t->handle = (static_cast<uint32_t>(timer_gen[idx]) << 16) | (idx + 1u);
    return t;
}

// Makes a record that is not yet linked, so it does not count down until cs_start_timer. The
// trigger is only checked for its sign and not kept; a zero or negative timeout is refused.
sdk_timer *timer_new(Kind kind, int32_t trigger, int32_t timeout_ms) {
    if (trigger < 0 || timeout_ms <= 0) {
        TIMER_DBG("\r\n cs_timer_create failed , cause some parameter is null");
        return nullptr;
    }
    sdk_timer *t = timer_alloc();
    if (!t) return nullptr;
    t->period = cs_milli_to_ticks(static_cast<uint32_t>(timeout_ms));
    t->remaining = static_cast<int32_t>(t->period);
    t->queue = -1;
    t->kind = kind;
    return t;
}

// Maps a length beyond the signed range to -1, which timer_new refuses: 0x80000000 ms yields no
// timer rather than a wrapped length.
int32_t ms_arg(uint32_t ms) {
    return ms > 0x7fffffffu ? -1 : static_cast<int32_t>(ms);
}

// Runs with the mutex released, so it can take the lock itself to count a failed post. A priority
// queue gets the word as a 4-byte body at its highest priority; any other queue gets it as the
// message type.
void msg_expiry(int32_t queue, uint32_t word) {
    int rc;
    if (cs_queue_type_get(static_cast<uint32_t>(queue)) == CS_OSAL_PRI_QUEUE) {
        rc = cs_pri_queue_put(static_cast<uint32_t>(queue), &word, 4, 0,
                              static_cast<int32_t>(cs_pri_queue_max_priority(queue)));
    } else {
        cs_queue_msg m{};
        m.mtype = static_cast<long>(word);
        rc = cs_queue_put(static_cast<uint32_t>(queue), &m, 4, 0);
    }
    if (rc != CS_E_OSAL_OK) {
        Lock l;
        cs_timers.msg_errors++;
    }
}

// The message carries the handle twice, as its type and in the first four bytes of the text; arg
// goes only to the fail callback.
void ex_expiry(cs_timer_t h, int32_t queue, uint32_t arg, cs_timer_fail_func_t fail) {
    struct {
        long mtype;
        char text[8];
    } m{};
    m.mtype = static_cast<long>(h);
    memcpy(m.text, &h, 4);
    if (cs_queue_put(static_cast<uint32_t>(queue), &m, 8, 0) != CS_E_OSAL_OK) {
        if (fail) fail(arg);
        // Takes the mutex itself, so it must come before the Lock below. The record is still
        // linked and is only marked here; cs_timer_process frees it.
        cs_destroy_timer(h);
        Lock l;
        cs_timers.msg_errors++;
    }
}

void cs_timer_task_entry(void *) {
    lyr_thread_set_name("cs_timer_task");
    for (;;) {
        timer_count++;
        cs_timer_process();
        cs_thread_delay(1);
    }
}

} // namespace

// Builds pool, mutex and thread in that order, and a failure undoes what was already built.
// Without start_thread the caller has to run cs_timer_process itself, one tick apart, for the
// counts to hold.
int cs_timer_init_common(bool start_thread) {
    memset(&cs_timers, 0, sizeof cs_timers);
    cs_lst_init(&cs_timers.list, nullptr);
    cs_lst_init(&cs_timers.done, nullptr);
    uint32_t elem = sizeof(sdk_timer) < 44 ? 44 : sizeof(sdk_timer);
    if (cs_mempool_create(&timer_pool_id, "Timer-pool", elem, CS_TIMER_MAX) != 0) {
        TIMER_DBG("\r\n create timer pool failed");
        return -1;
    }
    int rc = cs_mutex_init(&cs_timers.mutex_id, "timer_thread_mutex", 0);
    if (rc != CS_E_OSAL_OK) {
        TIMER_DBG("\r\n cs_timer mutex create failed(%d)", rc);
        cs_mempool_destroy(timer_pool_id);
        return -1;
    }
    // Set before the thread starts, because a pass that finds it false does nothing.
    timers_ready = true;
    if (start_thread && cs_thread_create(&cs_timers.thread_id, "Timer Thread", cs_timer_task_entry,
                                         nullptr, 8192, 5) != CS_E_OSAL_OK) {
        TIMER_DBG("\r\n Iros-timer thread creat failed.");
        timers_ready = false;
        cs_mutex_destroy(cs_timers.mutex_id);
        cs_mempool_destroy(timer_pool_id);
        return -1;
    }
    return 0;
}

extern "C" {

int cs_timer_init(void) {
    return cs_timer_init_common(true);
}

// One pass over the whole list. The mutex is dropped around each expiry, so callbacks may add,
// start, stop or destroy timers, their own included. Only a pass unlinks records, which keeps the
// saved next pointer valid meanwhile; a record inserted just before next waits for the following
// pass.
void cs_timer_process(void) {
    if (!timers_ready) return;
    uint32_t start = osal_mono_ticks();
    cs_mutex_lock(cs_timers.mutex_id);
    cs_lst_init(&cs_timers.done, nullptr);
    cs_node *next;
    for (cs_node *e = cs_timers.list.first; e; e = next) {
        next = e->next;
        auto *t = reinterpret_cast<sdk_timer *>(e);
        if (t->deleted) {
            cs_lst_delete(&cs_timers.list, e);
            release(t);
            continue;
        }
        if (t->stopped) continue;
        // Each pass costs a timer the last pass's delta plus one tick for the sleep. With delta 0,
        // a remaining of 5 goes 4, 3, 2, 1, 0 and fires on the fifth pass; with delta 2, a
        // remaining of 10 goes to 7, and one of 3 or less fires now. The sums are 64-bit so that a
        // large unsigned delta cannot turn negative.
        int64_t d = cs_timers.delta;
        int64_t r = t->remaining;
        bool fire;
        if (r < d) {
            t->remaining = 0;
            fire = true;
        } else if (r - d >= 1) {
            t->remaining = static_cast<int32_t>(r - d - 1);
            fire = t->remaining == 0;
        } else {
            t->remaining = 0;
            fire = true;
        }
        if (!fire) continue;
        // Everything the expiry needs is copied: it runs with the mutex released.
        Kind kind = t->kind;
        cs_timer_t h = t->handle;
        cs_timer_app_func_t app = t->app;
        void *app_arg = t->app_arg;
        uint32_t arg = t->arg;
        int32_t queue = t->queue;
        cs_timer_fail_func_t fail = t->fail;
        cs_timer_expiry_t expiry = t->expiry;
        uint32_t t0 = osal_mono_ticks();
        cs_mutex_unlock(cs_timers.mutex_id);
        switch (kind) {
        case Kind::plain:
            if (app) app(app_arg);
            break;
        case Kind::msg: msg_expiry(queue, arg); break;
        case Kind::ex: ex_expiry(h, queue, arg, fail); break;
        case Kind::custom:
            if (expiry) expiry(h);
            break;
        }
        cs_mutex_lock(cs_timers.mutex_id);
        uint32_t run = osal_mono_ticks() - t0;
        // The record stays linked (and so valid) until a pass releases it.
        if (t->circle) {
            t->remaining = static_cast<int32_t>(t->period);
        } else if (t->remaining == 0) {
            cs_lst_delete(&cs_timers.list, e);
            release(t);
        }
        if (run > cs_timers.longest) {
            cs_timers.longest = run;
            cs_timers.longest_fn = app;
        }
        cs_timers.expiries++;
    }
    // Modulo 2^32: a wrap of the tick counter is a short pass like any other. Written under
    // the mutex, which the print reads them under.
    cs_timers.delta = osal_mono_ticks() - start;
    cs_timers.total_delta += cs_timers.delta;
    cs_mutex_unlock(cs_timers.mutex_id);
}

// The timer does not run until it is started. The expiry can be set without the mutex because
// nobody else has the handle yet.
cs_timer_t cs_timer_create(cs_timer_expiry_t expiry, int32_t trigger, int32_t timeout_ms) {
    if (!expiry) {
        TIMER_DBG("\r\n cs_timer_create failed , cause some parameter is null");
        return 0;
    }
    sdk_timer *t = timer_new(Kind::custom, trigger, timeout_ms);
    if (!t) return 0;
    t->expiry = expiry;
    return t->handle;
}

// Creates a one-shot, not yet started, that posts its handle to the queue. If the post fails, fail
// is called with arg and the timer is destroyed.
cs_timer_t cs_timer_create_ex(uint32_t queue, int32_t trigger, int32_t timeout_ms, uint32_t arg,
                              cs_timer_fail_func_t fail) {
    if (trigger < 0 || timeout_ms <= 0) {
        TIMER_DBG("\r\n You are creating a timer with tiggle(%d) and timeout(%d)", trigger,
                  timeout_ms);
        return 0;
    }
    sdk_timer *t = timer_new(Kind::ex, trigger, timeout_ms);
    if (!t) {
        TIMER_DBG("\r\n cs_timer_create_ex alloc NULL memory");
        return 0;
    }
    t->queue = static_cast<int32_t>(queue);
    t->arg = arg;
    t->fail = fail;
    return t->handle;
}

int cs_start_timer(cs_timer_t h) {
    Lock l;
    sdk_timer *t = lookup(h);
    if (!t) return -1;
    t->deleted = 0;
    t->stopped = 0;
    // Already linked: it gets its full period again, also after a stop, and keeps its place. The
    // list is therefore only roughly in order of time, which does no harm as a pass visits every
    // record.
    if (t->in_list) {
        t->remaining = static_cast<int32_t>(t->period);
        return 0;
    }
    // Goes in before the first record with more time left, or at the end if there is none: into 5,
    // 9 a new 7 goes between, and a new 9 goes last.
    cs_node *prev = cs_timers.list.last;
    for (cs_node *e = cs_timers.list.first; e; e = e->next)
        if (reinterpret_cast<sdk_timer *>(e)->remaining > t->remaining) {
            prev = e->prev;
            break;
        }
    cs_lst_insert(&cs_timers.list, prev, &t->node);
    t->in_list = 1;
    if (cs_timers.list.count > cs_timers.peak) cs_timers.peak = cs_timers.list.count;
    return 0;
}

// Start, restart, stop and delete each have this outer form, which adds only a debug line for a
// zero handle; lookup would refuse that handle anyway.
int cs_timer_start(cs_timer_t h) {
    if (!h) {
        TIMER_DBG("\r\n start a NULL timer.");
        return -1;
    }
    return cs_start_timer(h);
}

int cs_restart_timer(cs_timer_t h) {
    return cs_start_timer(h);
}

int cs_timer_restart(cs_timer_t h) {
    if (!h) {
        TIMER_DBG("\r\n restart a NULL timer");
        return -1;
    }
    return cs_restart_timer(h);
}

// Only sets a mark, which the next pass heeds. An expiry already under way still completes, and a
// later start counts the whole period, not the rest of it.
int cs_stop_timer(cs_timer_t h) {
    Lock l;
    sdk_timer *t = lookup(h);
    if (!t) return -1;
    t->stopped = 1;
    return 0;
}

int cs_timer_stop(cs_timer_t h) {
    if (!h) {
        TIMER_DBG("\r\n stop a NULL timer");
        return -1;
    }
    return cs_stop_timer(h);
}

// A linked record is only marked, since a pass may be holding a pointer to it while its expiry
// runs unlocked; one never started is released at once. The call does not wait for an expiry under
// way, which goes on with its copied arguments.
int cs_destroy_timer(cs_timer_t h) {
    Lock l;
    sdk_timer *t = lookup(h);
    if (!t) return -1; // a released timer: its record may already be another's
    if (t->in_list) {
        t->deleted = 1;
        t->arg = 0;
        t->app_arg = nullptr;
    } else {
        release(t);
    }
    return 0;
}

int cs_timer_del(cs_timer_t h) {
    if (!h) {
        TIMER_DBG("\r\n Delete a NULL timer ?");
        return -1;
    }
    return cs_destroy_timer(h);
}

// Counts linked records, so stopped ones and destroyed ones awaiting a pass are included, and
// timers created but never started are not.
int cs_timer_count(void) {
    if (!timers_ready) return 0;
    Lock l;
    return static_cast<int>(cs_timers.list.count);
}

static cs_timer_t add_started(sdk_timer *t) {
    // Read before the start: once linked, the timer may fire and its record be released at any
    // moment.
    cs_timer_t h = t->handle;
    cs_start_timer(h);
    return h;
}

// Adds a one-shot that is already running; its handle goes void once it has fired, unless the
// callback restarts it. A length of 0 or above 0x7fffffff ms gives 0.
cs_timer_t cs_timer_add(uint32_t timeout_ms, cs_timer_app_func_t fn, void *arg) {
    if (!fn) {
        TIMER_DBG("\r\n create timer with null callback function");
        return 0;
    }
    sdk_timer *t = timer_new(Kind::plain, 0, ms_arg(timeout_ms));
    if (!t) {
        TIMER_DBG("\r\n Create timer failed");
        return 0;
    }
    t->app = fn;
    t->app_arg = arg;
    return add_started(t);
}

// Runs until stopped or destroyed; the last argument is ignored.
cs_timer_t cs_circle_timer_add(uint32_t period_ms, cs_timer_app_func_t fn, void *arg, uint32_t) {
    if (!fn) {
        TIMER_DBG("\r\n create timer with null callback function");
        return 0;
    }
    sdk_timer *t = timer_new(Kind::plain, 0, ms_arg(period_ms));
    if (!t) {
        TIMER_DBG("\r\n Create circle timer faileds");
        return 0;
    }
    t->app = fn;
    t->app_arg = arg;
    t->circle = 1;
    return add_started(t);
}

// On expiry msg is posted to the queue; a failed post is only counted in msg_errors, not tried
// again.
cs_timer_t cs_msg_timer_add(uint32_t queue, uint32_t timeout_ms, uint32_t msg, uint32_t) {
    sdk_timer *t = timer_new(Kind::msg, 0, ms_arg(timeout_ms));
    if (!t) {
        TIMER_DBG("\r\n create msg timer failed");
        return 0;
    }
    t->queue = static_cast<int32_t>(queue);
    t->arg = msg;
    return add_started(t);
}

cs_timer_t cs_msg_circle_timer_add(uint32_t queue, uint32_t period_ms, uint32_t msg, uint32_t) {
    sdk_timer *t = timer_new(Kind::msg, 0, ms_arg(period_ms));
    if (!t) {
        TIMER_DBG("\r\n Create msg circle timer failed");
        return 0;
    }
    t->queue = static_cast<int32_t>(queue);
    t->arg = msg;
    t->circle = 1;
    return add_started(t);
}

void cs_timer_show(void) {
    const char *eq = "\r\n========================================================================";
    cs_printf("%s", eq);
    cs_printf("\r\n%-10s   %-8s %-8s %-8s %-9s %-11s %-8s", "Timer-ID", "Remain", "Triggle",
              "O-Remain", "O-Triggle", "Circle-Type", "Msg-Type");
    cs_printf("\r\n------------------------------------------------------------------------");
    // Stays all zero, and is printed so, when the timers are not set up.
    cs_timers_t st{};
    if (timers_ready) {
        Lock l;
        for (cs_node *e = cs_timers.list.first; e; e = e->next) {
            auto *t = reinterpret_cast<sdk_timer *>(e);
            // Printed with the mutex held, so passes wait until the list is out. The two trigger
            // columns are constant 0, as no trigger is stored.
            cs_printf("\r\n0x%08x   %-8d %-8d %-8d %-9d %-11s %-8s", t->handle, t->remaining, 0,
                      t->period, 0, t->circle ? "circle" : "once", t->queue == -1 ? "No" : "Yes");
        }
        st = cs_timers; // the figures of one moment, as the timer thread changes them
    }
    cs_printf("%s", eq);
    cs_printf("\r\n Total Timer : %d", st.list.count);
    cs_printf("\r\n Total Delta : %d Ticks", st.total_delta);
    cs_printf("\r\n Timer Peek  : %d Timers", st.peak);
    cs_printf("\r\n Total Timeout Timer: %d Timers", st.expiries);
    cs_printf("\r\n Current delta  : %d Ticks", st.delta);
    cs_printf("\r\n Callback Info      : %d ticks  cb=0x%08lx", st.longest,
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(st.longest_fn)));
    cs_printf("\r\n Msg Timer Error    : %d", st.msg_errors);
    cs_printf("\r\n");
}

// Seconds wrapper

void iros_timer_callback(void *record) {
    auto *r = static_cast<epon_timer *>(record);
    if (r && r->callback) r->callback(r);
}

cs_timer_t epon_timer_add(epon_timer *record, epon_timer_cb_t cb, uint32_t seconds) {
    if (!record) return 0;
    // Stored before the timer is added, because the timer thread may fire it before cs_timer_add
    // returns.
    record->callback = cb;
    // Multiplied in 64 bits, as 4294968 seconds would already overflow 32 bits in milliseconds.
    // The result is then held to 0x7fffffff ms, about 24.8 days, since ms_arg would turn anything
    // longer into a refusal.
    uint64_t ms = lyr_scaled(static_cast<uint64_t>(seconds) * 1000u, 10);
    if (ms > 0x7fffffffu) ms = 0x7fffffffu;
    record->timer = cs_timer_add(static_cast<uint32_t>(ms), iros_timer_callback, record);
    return record->timer;
}

cs_timer_t epon_timer_add_with_jitter(epon_timer *record, epon_timer_cb_t cb, uint32_t seconds,
                                      uint32_t) {
    return epon_timer_add(record, cb, seconds);
}

// After the timer has fired, the stored handle is stale and this gives -1, even if another timer
// has its slot by then. The record itself is not freed.
int epon_timer_del(epon_timer *record) {
    if (!record) return -1;
    return cs_timer_del(record->timer);
}

} // extern "C"
