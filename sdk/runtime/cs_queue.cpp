// OSAL queues: message queues (in-process, with the System V message contract) and priority
// queues on pool blocks, in the one queue table.
#include "sdk/runtime/cs_osal.h"
#include "sdk/runtime/cs_mempool.h"
#include "sdk/runtime/runtime_internal.h"
#include "sdk/runtime/cs_spin.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

// Keeps two kinds of queue in one table, told apart by the record's `kind`. A message queue owns
// an osal_msg_store, a ring under its own mutex with a condition variable for each direction of
// waiting. A priority queue instead links pool blocks into one list per priority, each under an
// OSAL mutex, and counts the stored items in one semaphore. In both, a put stores the item first
// and signals afterwards, and a get waits first and then removes. The table mutex covers creating
// and deleting, not the traffic. osal_queue_table_init has to run before the first create.
osal_queue_rec osal_queue_table[CS_OSAL_MAX_QUEUE];
pthread_mutex_t osal_queue_table_mut = PTHREAD_MUTEX_INITIALIZER;

// The message store behind a message queue: a ring of `depth` messages, each a type word and
// up to item size text bytes. Waits are condition variables on the monotonic clock.
// The mutex spins a little before it sleeps: a consumer that watches the count sees a new
// message while its producer still holds the mutex for a few instructions, and sleeping there
// would cost both sides a futex round trip. Wake-ups are signalled after the mutex is released,
// so a woken thread never runs straight into the mutex its waker still holds.
struct osal_msg_store {
    pthread_mutex_t mu;
    pthread_cond_t not_empty;
    pthread_cond_t not_full;
    uint32_t depth;
    uint32_t item;
    // Index of the oldest message. The next free place is (head + n) % depth, so no tail index has
    // to be kept in step.
    uint32_t head = 0;
    // Changed only under mu, but a spinning consumer reads it without the mutex; that is why put
    // and get store it atomically.
    uint32_t n = 0;
    // The three arrays run in parallel: message i has its type in types[i], its length in lens[i]
    // and its text at text[i * item]. The fixed stride means a short message still uses a full
    // place.
    std::vector<long> types;
    std::vector<uint32_t> lens;
    std::vector<char> text;

    // Memory for the full depth is taken here, so a put never allocates. If a vector throws, the
    // body has not run yet and no pthread object is left behind.
    osal_msg_store(uint32_t d, uint32_t sz)
        : depth(d), item(sz), types(d), lens(d), text(static_cast<size_t>(d) * sz) {
        pthread_mutexattr_t ma;
        pthread_mutexattr_init(&ma);
        pthread_mutexattr_settype(&ma, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(&mu, &ma);
        pthread_mutexattr_destroy(&ma);
        pthread_condattr_t ca;
        pthread_condattr_init(&ca);
        // With the monotonic clock, setting the wall clock neither shortens nor stretches a timed
        // wait. deadline_in has to read the same clock.
        pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
        pthread_cond_init(&not_empty, &ca);
        pthread_cond_init(&not_full, &ca);
        pthread_condattr_destroy(&ca);
    }
    // No thread may hold the mutex or wait on either condition any more.
    ~osal_msg_store() {
        pthread_cond_destroy(&not_empty);
        pthread_cond_destroy(&not_full);
        pthread_mutex_destroy(&mu);
    }
};

namespace {

// Absolute monotonic time `ms` from now, with nanoseconds carried into seconds: 999000000 ns plus
// 5 ms is 1004000000, so tv_sec grows by 1 and tv_nsec becomes 4000000.
timespec deadline_in(uint32_t ms) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ns = static_cast<uint64_t>(ts.tv_nsec) + static_cast<uint64_t>(ms) * 1000000u;
    ts.tv_sec += static_cast<time_t>(ns / 1000000000u);
    ts.tv_nsec = static_cast<long>(ns % 1000000000u);
    return ts;
}

// Waits on cv until pred() holds; false when the deadline passed first (null: no deadline).
template <typename Pred>
bool wait_until(pthread_cond_t *cv, pthread_mutex_t *mu, const timespec *dl, Pred pred) {
    // The caller holds mu, and the wait releases it while asleep. The condition is tested again
    // after each wake-up, since a wake-up may be spurious or another thread may have been quicker.
    while (!pred()) {
        if (!dl) {
            pthread_cond_wait(cv, mu);
        } else if (pthread_cond_timedwait(cv, mu, dl) == ETIMEDOUT) {
            // One last look after the deadline, so that a message which arrived just then is taken
            // and not reported as a time-out.
            return pred();
        }
    }
    return true;
}

// The kind test matters for slots 0 and 1, which either kind may occupy: a priority queue has no
// store, so the message functions must not accept its id.
bool msg_queue_valid(uint32_t id) {
    return id < CS_OSAL_MAX_QUEUE && !osal_queue_table[id].free.load() &&
           osal_queue_table[id].kind == CS_OSAL_MSG_QUEUE;
}

bool pri_queue_valid(uint32_t id) {
    return id < CS_OSAL_MAX_PRI_QUEUE && !osal_queue_table[id].free.load() &&
           osal_queue_table[id].kind == CS_OSAL_PRI_QUEUE;
}

// Priority-queue item on a pool block.
struct pri_item {
    // Has to stay the first member: cs_pri_queue_get casts the node pointer from the list straight
    // back to the item.
    cs_node node;
    uint32_t length;
    // Start of the payload, not its size: the pool block is made large enough for item_size bytes
    // from here.
    char data[4];
};
// The offset is used and not sizeof, so the placeholder bytes and any padding after them are not
// counted on top of item_size.
constexpr uint32_t kPriItemHead = offsetof(pri_item, data);

// Leaves `free` alone, so the caller decides when the slot is on offer. It drops the store pointer
// without deleting it; whoever calls this must have dealt with the store before.
void clear_rec(osal_queue_rec &r) {
    r.sys_id = -1;
    r.name[0] = 0;
    r.creator = 0;
    r.pool_id = 0;
    r.item_size = 0;
    r.depth = 0;
    r.kind = 0;
    r.pri_count = 0;
    r.sem_id = 0;
    for (int p = 0; p < CS_OSAL_MAX_PRIORITY; ++p) {
        cs_lst_init(&r.lists[p], nullptr);
        r.mutex_ids[p] = 0;
        r.pri_peak[p] = 0;
    }
    r.count = r.peak = 0;
    r.put_err = r.put_full = r.put_timeout = r.put_nodata = r.put_toolong = 0;
    r.get_err = r.get_timeout = r.get_nodata = r.get_toolong = 0;
    r.held = 0;
    r.spin.max_us = 0;
    r.spin.now_us = 0;
    r.spin.passes_on = false;
    r.store = nullptr;
}

} // namespace

// Deletes stores left in the table before clearing their records, so no thread may still be using
// a queue. Deleting a null store does nothing.
void osal_queue_table_init(void) {
    Guard g(&osal_queue_table_mut);
    for (auto &r : osal_queue_table) {
        delete r.store;
        clear_rec(r);
        r.free.store(1);
    }
}

extern "C" {

int cs_queue_create(uint32_t *id, const char *name, uint32_t depth, uint32_t item_size, uint32_t) {
    if (!id || !name) {
        OSAL_DBG("\r\n Create queue failed cause some parameter is NULL");
        return CS_E_OSAL_INVALID_POINTER;
    }
    if (depth == 0 || item_size == 0) {
        OSAL_DBG("\r\n Create queue with queue_depth %d and data_size %d", depth, item_size);
        return CS_E_OSAL_ERR;
    }
    if (strlen(name) > CS_OSAL_MAX_NAME) {
        OSAL_DBG("\r\n queue name is too long");
        return CS_E_OSAL_ERR_NAME_TOO_LONG;
    }
    int slot = -1;
    {
        Guard g(&osal_queue_table_mut);
        // Takes the lowest free slot, which may be 0 or 1, the only two a priority queue can use.
        // Message queues created first can therefore leave no place for priority queues.
        for (int i = 0; i < CS_OSAL_MAX_QUEUE; ++i)
            if (osal_queue_table[i].free.load()) {
                slot = i;
                osal_queue_table[i].free.store(0);
                break;
            }
    }
    if (slot < 0) {
        OSAL_DBG("\r\n no free queue slot");
        return CS_E_OSAL_ERR_NO_FREE_IDS;
    }
    // A new queue starts empty, whatever an earlier user of the slot left.
    osal_msg_store *store = nullptr;
    // Limits the text to 2^30 bytes. The 64-bit product is needed because 65536 * 65536 would wrap
    // to 0 in 32 bits and pass the test.
    if (static_cast<uint64_t>(depth) * item_size <= (1u << 30)) {
        try {
            store = new osal_msg_store(depth, item_size);
        } catch (...) {
            store = nullptr;
        }
    }
    if (!store) {
        printf("%s msgget failed\n", name);
        printf("msgget\n");
        // The slot was claimed before the store was built, so it has to be given back here.
        osal_queue_table[slot].free.store(1);
        return CS_E_OSAL_ERR;
    }
    *id = static_cast<uint32_t>(slot);
    uint32_t creator = cs_creator_find();
    Guard g(&osal_queue_table_mut);
    osal_queue_rec &r = osal_queue_table[slot];
    // Wipes the counters and settings of the slot's earlier user. It also nulls the store pointer,
    // so the new store can only be attached after it.
    clear_rec(r);
    r.store = store;
    r.sys_id = slot;
    snprintf(r.name, sizeof r.name, "%s", name);
    r.creator = creator;
    r.item_size = item_size;
    r.depth = depth;
    r.kind = CS_OSAL_MSG_QUEUE;
    return CS_E_OSAL_OK;
}

// Copies the message into the ring, so the caller may reuse its buffer on return. `size` counts
// the text only; the type word in front of it is always read.
int cs_queue_put(uint32_t id, const void *msg, uint32_t size, uint32_t wait) {
    if (!msg_queue_valid(id)) {
        OSAL_DBG("\r\n can not put msg into an invalid queue");
        return CS_E_OSAL_ERR_INVALID_ID;
    }
    osal_queue_rec &r = osal_queue_table[id];
    osal_msg_store *s = r.store;
    if (!msg) {
        OSAL_DBG("\r\n can not put NULL msg into the queue");
        // The counters of a message queue are changed under the store's mutex, even on the paths
        // that never touch the ring.
        Guard g(&s->mu);
        r.put_err++;
        r.put_nodata++;
        return CS_E_OSAL_INVALID_POINTER;
    }
    if (size > r.item_size) {
        OSAL_DBG("\r\n data size is greater than the queue's size");
        Guard g(&s->mu);
        r.put_err++;
        r.put_toolong++;
        return CS_E_OSAL_ERR;
    }
    long type;
    memcpy(&type, msg, sizeof type);
    {
        Guard g(&s->mu);
        // A type word of 0 or less is handled like a full queue: the put returns
        // CS_E_OSAL_QUEUE_FULL at once, even when `wait` asks it to block.
        bool room = type > 0;
        // There is no deadline here: the producer sleeps until a get frees a place.
        if (room && wait)
            wait_until(&s->not_full, &s->mu, nullptr, [s] { return s->n < s->depth; });
        else if (room)
            room = s->n < s->depth;
        if (!room) {
            printf("msgsnd failed\n");
            printf("%s\n", r.name);
            r.put_err++;
            r.put_full++;
            return CS_E_OSAL_QUEUE_FULL;
        }
        // Wraps around the ring: with depth 4, head 3 and two messages stored in places 3 and 0,
        // the new one goes to (3 + 2) % 4 = 1.
        uint32_t at = (s->head + s->n) % s->depth;
        s->types[at] = type;
        s->lens[at] = size;
        memcpy(&s->text[static_cast<size_t>(at) * s->item],
               static_cast<const char *>(msg) + sizeof(long), size);
        r.count++;
        if (r.count >= r.peak) r.peak = r.count;
        // Last, so that a watching consumer finds the mutex all but free.
        __atomic_store_n(&s->n, s->n + 1, __ATOMIC_RELEASE);
    }
    // One message can satisfy one consumer, so waking a single waiter is enough.
    pthread_cond_signal(&s->not_empty);
    return CS_E_OSAL_OK;
}

// Optionally watches the count without the lock, then waits and removes under the mutex, and
// finally wakes a producer. Removal happens before the size check, so a message that does not fit
// is gone as well.
int cs_queue_get(uint32_t id, void *buf, uint32_t size, uint32_t *len, int32_t timeout_ms) {
    if (!msg_queue_valid(id)) {
        OSAL_DBG("\r\n can not get msg from an invalid queue");
        return CS_E_OSAL_ERR_INVALID_ID;
    }
    osal_queue_rec &r = osal_queue_table[id];
    osal_msg_store *s = r.store;
    // A queue on the request path is watched a while before its consumer sleeps.
    uint64_t slept_from = 0;
    // Watching is worth it only for a call that would sleep: a time-out of 0 returns at once and
    // values below -1 are refused later.
    if (r.spin.max_us && timeout_ms != CS_OSAL_NO_WAIT && timeout_ms >= -1) {
        uint64_t from = cs_spin_clock_us();
        // The result is only a hint, since another consumer may take the message before the mutex
        // is held; the count is checked again there. A failed watch keeps its start time in
        // slept_from, and 0 means there is nothing to report.
        if (!cs_spin_wait(r.spin, [s] { return __atomic_load_n(&s->n, __ATOMIC_ACQUIRE) != 0; }))
            slept_from = from;
    }
    bool took = false; // a slot was freed: a producer waiting for room is woken after unlock
    // In a lambda so that every return drops the guard first; the wake-up for the producer then
    // follows with the mutex released.
    int rc = [&] {
        Guard g(&s->mu);
        if (!buf || !len) {
            OSAL_DBG("\r\n get msg failed cause some parameter is NULL");
            r.get_err++;
            r.get_nodata++;
            return CS_E_OSAL_INVALID_POINTER;
        }
        if (timeout_ms < -1) {
            r.get_err++;
            r.get_timeout++;
            return CS_E_OSAL_QUEUE_TIMEOUT;
        }
        auto have = [s] { return s->n > 0; };
        if (timeout_ms == CS_OSAL_NO_WAIT) {
            // An empty queue is a normal answer to a try, so it sets the length to 0 and raises no
            // error counter.
            if (!have()) {
                *len = 0;
                return CS_E_OSAL_QUEUE_EMPTY;
            }
        } else if (timeout_ms == CS_OSAL_WAIT_FOREVER) {
            wait_until(&s->not_empty, &s->mu, nullptr, have);
        } else {
            timespec dl = deadline_in(static_cast<uint32_t>(timeout_ms));
            if (!wait_until(&s->not_empty, &s->mu, &dl, have)) {
                r.get_err++;
                r.get_timeout++;
                return CS_E_OSAL_QUEUE_TIMEOUT;
            }
        }
        // Reached only with a message at hand; a wait that timed out has returned already and is
        // not reported to the spin logic.
        if (slept_from) cs_spin_waited(r.spin, slept_from);
        uint32_t at = s->head;
        uint32_t n = s->lens[at];
        long type = s->types[at];
        // The place is given up before its text is copied further down. That works because the
        // mutex is held until the lambda returns, so no producer can overwrite it in between.
        s->head = (s->head + 1) % s->depth;
        __atomic_store_n(&s->n, s->n - 1, __ATOMIC_RELEASE);
        // The record's own count follows the store's and is kept from wrapping below zero.
        if (r.count) r.count--;
        took = true;
        // For example, 12 bytes of text with room for 8: the caller gets CS_E_OSAL_ERR and *len is
        // not written. `took` is already set, so a waiting producer still learns of the free
        // place.
        if (n > size) {
            // Larger than the caller's buffer: dropped rather than left to block the queue.
            r.get_err++;
            r.get_toolong++;
            return CS_E_OSAL_ERR;
        }
        memcpy(buf, &type, sizeof type);
        memcpy(static_cast<char *>(buf) + sizeof(long), &s->text[static_cast<size_t>(at) * s->item],
               n);
        *len = n;
        return CS_E_OSAL_OK;
    }();
    if (took) pthread_cond_signal(&s->not_full);
    return rc;
}

// Unread messages are discarded with the store. No thread may be inside a put or get of this
// queue, because their mutex is destroyed here. Ids of priority queues are refused by the kind
// check.
int cs_queue_delete(uint32_t id) {
    if (!msg_queue_valid(id)) {
        OSAL_DBG("\r\n can not delete an invalid queue");
        return CS_E_OSAL_ERR_INVALID_ID;
    }
    Guard g(&osal_queue_table_mut);
    osal_queue_rec &r = osal_queue_table[id];
    delete r.store;
    r.store = nullptr;
    r.name[0] = 0;
    r.creator = 0;
    r.sys_id = -1;
    r.free.store(1);
    return CS_E_OSAL_OK;
}

namespace {

int spin_set(uint32_t id, uint32_t us, bool passes_on) {
    if (!msg_queue_valid(id)) return CS_E_OSAL_ERR_INVALID_ID;
    Guard g(&osal_queue_table[id].store->mu);
    // A maximum of 0 switches the watch off, as cs_queue_get tests this field first. The current
    // value starts at the maximum.
    osal_queue_table[id].spin.max_us = us;
    osal_queue_table[id].spin.now_us.store(us, std::memory_order_relaxed);
    osal_queue_table[id].spin.passes_on = passes_on;
    return CS_E_OSAL_OK;
}

} // namespace

int cs_queue_spin_set(uint32_t id, uint32_t us) {
    return spin_set(id, us, false);
}

int cs_queue_spin_set_passing_on(uint32_t id, uint32_t us) {
    return spin_set(id, us, true);
}

// Read without the mutex, so the number may be out of date when the caller uses it. An invalid id
// gives -1, which no real count can be.
int32_t cs_queue_count(uint32_t id) {
    if (!msg_queue_valid(id)) return -1;
    return static_cast<int32_t>(osal_queue_table[id].count);
}

// The 0 for an unused or out-of-range id is also CS_OSAL_MSG_QUEUE, so the answer means something
// only for an id known to be in use.
uint32_t cs_queue_type_get(uint32_t id) {
    if (id >= CS_OSAL_MAX_QUEUE || osal_queue_table[id].free.load()) return 0;
    return osal_queue_table[id].kind;
}

// Priority queues share the table but are not counted here; cs_pri_queue_number does that.
int cs_queue_number(void) {
    Guard g(&osal_queue_table_mut);
    int c = 0;
    for (auto &r : osal_queue_table)
        if (!r.free.load() && r.kind == CS_OSAL_MSG_QUEUE) ++c;
    return c;
}

// Priority queues

int cs_pri_queue_create(uint32_t *id, const char *name, uint32_t depth, uint32_t item_size,
                        uint32_t priorities) {
    if (!id || !name) {
        OSAL_DBG("\r\n Create pri queue failed cause some parameter is NULL");
        return CS_E_OSAL_INVALID_POINTER;
    }
    if (depth == 0 || item_size == 0) {
        OSAL_DBG("\r\n Create pri queue with queue_depth %d and data_size %d", depth, item_size);
        return CS_E_OSAL_ERR;
    }
    if (priorities < 1 || priorities > CS_OSAL_MAX_PRIORITY) {
        OSAL_DBG("\r\n priority is out of range");
        return CS_E_OSAL_ERR;
    }
    // At most 31 characters here, one fewer than for the other objects.
    if (strlen(name) > CS_OSAL_MAX_NAME - 1) {
        OSAL_DBG("\r\n pri queue name is too long");
        return CS_E_OSAL_ERR_NAME_TOO_LONG;
    }
    // The number of pool blocks, depth times priorities, is passed on as a signed 32-bit value, so
    // the product is checked in 64 bits first.
    if (static_cast<uint64_t>(depth) * priorities > 0x7fffffff || item_size > 0x7fffffff - 12)
        return CS_E_OSAL_ERR;
    // The guard is held across the pool, semaphore and mutex creation.
    Guard g(&osal_queue_table_mut);
    // The slot is only chosen here and not yet marked as taken. The guard keeps others away, so
    // the error returns need not give it back. The pool, semaphore, mutex and thread look-ups lock
    // their own tables inside this guard; code holding one of those must not ask for the queue
    // table mutex.
    int slot = -1;
    for (int i = 0; i < CS_OSAL_MAX_PRI_QUEUE; ++i)
        if (osal_queue_table[i].free.load()) {
            slot = i;
            break;
        }
    if (slot < 0) {
        OSAL_DBG("\r\n no free queue slot");
        return CS_E_OSAL_ERR_NO_FREE_IDS;
    }
    // Cuts the derived names to 31 characters, which keeps them within the OSAL name limit even
    // when `name` is long.
    char nm[32];
    uint32_t pool = 0, sem = 0;
    snprintf(nm, sizeof nm, "pq_%s", name);
    // One pool serves all priorities and has a block for each possible item, so every list can be
    // full at once: depth 16 with 4 priorities makes 64 blocks.
    if (cs_mempool_create(&pool, nm, item_size + kPriItemHead,
                          static_cast<int32_t>(depth * priorities)) != 0) {
        OSAL_DBG("\r\n create queue memory pool failed");
        return CS_E_OSAL_ERR;
    }
    snprintf(nm, sizeof nm, "pq_sem_%d", slot);
    // Starts at 0 because its count stands for the items stored in all lists together.
    if (cs_semaphore_init(&sem, nm, 0) != CS_E_OSAL_OK) {
        cs_mempool_destroy(pool);
        return CS_E_OSAL_ERR;
    }
    osal_queue_rec &r = osal_queue_table[slot];
    clear_rec(r);
    for (uint32_t p = 0; p < priorities; ++p) {
        snprintf(nm, sizeof nm, "mx_%s_%u", name, p);
        if (cs_mutex_init(&r.mutex_ids[p], nm, 0) != CS_E_OSAL_OK) {
            // Only the mutexes before p exist: a failure at p = 2 destroys 0 and 1. The semaphore
            // and the pool follow, and the slot was never marked as taken.
            for (uint32_t q = 0; q < p; ++q) cs_mutex_destroy(r.mutex_ids[q]);
            cs_semaphore_destroy(sem);
            cs_mempool_destroy(pool);
            clear_rec(r);
            return CS_E_OSAL_ERR;
        }
    }
    r.sys_id = slot;
    snprintf(r.name, sizeof r.name, "%s", name);
    r.creator = cs_creator_find();
    r.pool_id = pool;
    r.item_size = item_size;
    r.depth = depth;
    r.kind = CS_OSAL_PRI_QUEUE;
    r.pri_count = static_cast<int32_t>(priorities);
    r.sem_id = sem;
    // Comes after all other fields, because pri_queue_valid reads the flag without the table mutex
    // and must not accept a half-filled record.
    r.free.store(0);
    *id = static_cast<uint32_t>(slot);
    return CS_E_OSAL_OK;
}

// Never waits for room: a full list is an error at once, and the unnamed flags parameter has no
// effect. The data is copied into a pool block, which belongs to the queue until a get frees it.
int cs_pri_queue_put(uint32_t id, const void *data, uint32_t length, uint32_t, int32_t priority) {
    if (!pri_queue_valid(id)) {
        OSAL_DBG("\r\n can not put msg into an invalid queue");
        return CS_E_OSAL_ERR_INVALID_ID;
    }
    osal_queue_rec &r = osal_queue_table[id];
    if (!data) {
        OSAL_DBG("\r\n can not put NULL msg into the queue");
        // The counters are atomic, so they can be raised here before any priority mutex is held.
        r.put_err++;
        r.put_nodata++;
        return CS_E_OSAL_INVALID_POINTER;
    }
    if (length > r.item_size) {
        OSAL_DBG("\r\n data size is greater than the queue's size");
        r.put_err++;
        r.put_toolong++;
        return CS_E_OSAL_ERR;
    }
    if (priority < 0 || priority >= r.pri_count) {
        r.put_err++;
        return CS_E_OSAL_ERR;
    }
    // One mutex per priority, so producers of different priorities do not hold each other up.
    uint32_t mx = r.mutex_ids[priority];
    cs_mutex_lock(mx);
    // The depth applies to each priority by itself: a full low list does not stop a put of higher
    // priority.
    if (r.lists[priority].count >= r.depth) {
        r.put_err++;
        r.put_full++;
        cs_mutex_unlock(mx);
        return CS_E_OSAL_ERR;
    }
    auto *it = static_cast<pri_item *>(cs_mem_malloc_imp(r.pool_id, __func__, __LINE__));
    if (!it) {
        r.put_err++;
        cs_mutex_unlock(mx);
        return CS_E_OSAL_ERR;
    }
    it->length = length;
    memcpy(it->data, data, length);
    cs_lst_add(&r.lists[priority], &it->node);
    if (r.lists[priority].count > r.pri_peak[priority])
        r.pri_peak[priority] = r.lists[priority].count;
    // The other lists are under their own mutexes: the total is kept beside them.
    uint32_t total = r.held.fetch_add(1) + 1;
    // Raises the peak without a common lock. With a total of 7 and a peak of 5, the exchange
    // stores 7; if another producer has set 8 meanwhile, the failed exchange reloads 8 and the
    // loop ends.
    uint32_t peak = r.peak.load();
    while (total > peak && !r.peak.compare_exchange_weak(peak, total)) {
    }
    cs_mutex_unlock(mx);
    // Posted only after the item is in its list, so a consumer that gets past the semaphore has an
    // item to find. Posting after the unlock spares it from running into this mutex.
    cs_semaphore_post(r.sem_id);
    return CS_E_OSAL_OK;
}

int cs_pri_queue_get(uint32_t id, void *buf, uint32_t size, uint32_t *len, int32_t timeout_ms) {
    if (!pri_queue_valid(id)) {
        OSAL_DBG("\r\n can not get msg from an invalid queue");
        return CS_E_OSAL_ERR_INVALID_ID;
    }
    osal_queue_rec &r = osal_queue_table[id];
    if (!buf || !len) {
        OSAL_DBG("\r\n get msg failed cause some parameter is NULL");
        r.get_err++;
        r.get_nodata++;
        return CS_E_OSAL_INVALID_POINTER;
    }
    // Passing the semaphore entitles the caller to one item. A time-out, an empty queue on a
    // single try and a real failure all come back as CS_E_OSAL_ERR.
    if (cs_semaphore_wait(r.sem_id, timeout_ms) != CS_E_OSAL_OK) {
        r.get_err++;
        return CS_E_OSAL_ERR;
    }
    // Goes from the highest number down: with three priorities the order is 2, 1, 0, and a lower
    // list is reached only when those above it were empty.
    for (int p = r.pri_count - 1; p >= 0; --p) {
        cs_mutex_lock(r.mutex_ids[p]);
        auto *it = reinterpret_cast<pri_item *>(cs_lst_get(&r.lists[p]));
        if (it) r.held.fetch_sub(1);
        cs_mutex_unlock(r.mutex_ids[p]);
        if (!it) continue;
        *len = it->length;
        int rc = CS_E_OSAL_OK;
        // The item has already left its list, so one that is too long is dropped. Unlike
        // cs_queue_get, *len then holds its full length, which tells the caller what size was
        // needed.
        if (it->length > size) {
            r.get_err++;
            r.get_toolong++;
            rc = CS_E_OSAL_ERR;
        } else {
            memcpy(buf, it->data, it->length);
        }
        // Has to come after the copy, since the payload lies in the block that is being returned
        // to the pool.
        cs_mem_free_imp(it, __func__, __LINE__);
        return rc;
    }
    // Reached only if the semaphore let the caller through and yet each list was empty when it was
    // looked at.
    return CS_E_OSAL_ERR;
}

// Reads the running total, so no priority mutex is needed; the value is a snapshot.
int32_t cs_pri_queue_count(uint32_t id) {
    if (!pri_queue_valid(id)) return -1;
    return static_cast<int32_t>(osal_queue_table[id].held.load());
}

// An invalid id gives 0, which is also the answer for a valid queue with a single priority.
uint32_t cs_pri_queue_max_priority(uint32_t id) {
    if (!pri_queue_valid(id)) return 0;
    return static_cast<uint32_t>(osal_queue_table[id].pri_count - 1);
}

int cs_pri_queue_number(void) {
    int c = 0;
    for (uint32_t i = 0; i < CS_OSAL_MAX_PRI_QUEUE; ++i)
        if (pri_queue_valid(i)) ++c;
    return c;
}

// Prints

void cs_queue_show_specific(uint32_t id) {
    if (!msg_queue_valid(id)) return;
    osal_queue_rec &r = osal_queue_table[id];
    // "Used" is the record's count and "NumInQ" the store's own. Both are read without the store's
    // mutex, so they can differ briefly while messages move.
    cs_printf("\r\n%-3d %-16s %-5d %-4d %-5d %-6d %-5d %-8d", id, r.name, r.depth, r.item_size,
              r.count, r.store ? r.store->n : 0, r.peak.load(), r.put_err.load());
}

void cs_queue_show(uint32_t id) {
    cs_printf("\r\n==========================================================");
    cs_printf("\r\n%-3s %-16s %-5s %-4s %-5s %-6s %-5s %-8s", "Id", "Name", "Depth", "Size", "Used",
              "NumInQ", "Peek", "PutFail");
    cs_printf("\r\n----------------------------------------------------------");
    // The value -1 prints a line for each message queue, and a single valid id adds its error
    // counters. Any other id leaves just the headings.
    if (id == static_cast<uint32_t>(-1)) {
        for (uint32_t i = 0; i < CS_OSAL_MAX_QUEUE; ++i) cs_queue_show_specific(i);
        cs_printf("\r\n==========================================================");
    } else if (msg_queue_valid(id)) {
        osal_queue_rec &r = osal_queue_table[id];
        cs_queue_show_specific(id);
        cs_printf("\r\n====================================================");
        cs_printf("\r\n>Details:");
        cs_printf("\r\n Put Error       : %d", r.put_err.load());
        cs_printf("\r\n   Full          : %d", r.put_full.load());
        cs_printf("\r\n   Timeout       : %d", r.put_timeout.load());
        cs_printf("\r\n   Data-is-NULL  : %d", r.put_nodata.load());
        cs_printf("\r\n   Size-too-long : %d", r.put_toolong.load());
        cs_printf("\r\n Get Error       : %d", r.get_err.load());
        cs_printf("\r\n   Timeout       : %d", r.get_timeout.load());
        cs_printf("\r\n   Data-is-NULL  : %d", r.get_nodata.load());
        cs_printf("\r\n   Size-too-long : %d", r.get_toolong.load());
    }
    cs_printf("\r\n");
}

void cs_pri_queue_show(uint32_t id) {
    cs_printf("\r\n=============================================================");
    cs_printf("\r\n%-3s %-16s %-5s %-4s %-7s %-7s %-5s %-10s", "Id", "Name", "Depth", "Size",
              "Pri-Cnt", "Current", "Peek", "PutFail");
    cs_printf("\r\n-------------------------------------------------------------");
    for (uint32_t i = 0; i < CS_OSAL_MAX_PRI_QUEUE; ++i) {
        // As in cs_queue_show, -1 selects all; another id matches at most one of the two slots.
        if (id != static_cast<uint32_t>(-1) && id != i) continue;
        if (!pri_queue_valid(i)) continue;
        osal_queue_rec &r = osal_queue_table[i];
        cs_printf("\r\n%-3d %-16s %-5d %-4d %-7d %-7d %-5d %-10d", i, r.name, r.depth, r.item_size,
                  r.pri_count, cs_pri_queue_count(i), r.peak.load(), r.put_err.load());
        // One further line per priority, with the items now in its list and the most it has held.
        for (int p = 0; p < r.pri_count; ++p)
            cs_printf("\r\n%-3s %-16s %-5s %-4s :%-6d %-7d %-5d %-10s", "", "", "", "", p,
                      r.lists[p].count, r.pri_peak[p], "");
    }
    cs_printf("\r\n=============================================================\r\n");
}

} // extern "C"
