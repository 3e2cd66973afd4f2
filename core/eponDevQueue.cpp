// Deferred message queues. The queues are in-process, bounded by body bytes like the kernel's
// message queues, with the same calls, results and printed lines.
#include "core/eponDevQueue.h"
#include "core/eponDevQueue_internal.h"
#include "core/ponDaemon.h"
#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"
#include "pon/onura.h"
#include "core/eponDevError.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

namespace {

constexpr int kSubKeys = 14;
constexpr int kPollMs = 100;
constexpr int kConsumerPauseMs = 5;
constexpr int kConsumerPriority = 64;

struct Message {
    long type;
    uint8_t rank; // what a full queue drops first: the lowest rank, the oldest of it
    std::vector<unsigned char> body;
};

struct Queue {
    lyr::mutex m{"queue"};
    std::condition_variable_any data; // a message arrived
    std::condition_variable_any room; // bytes were freed
    std::deque<Message> msgs;
    size_t bytes = 0;
    size_t capacity = 0;
    size_t ranked[ONU_QUEUE_RANKS] = {}; // queued messages of each rank
    bool live = false;
};

// Never destroyed: the consumers wait on these until the process ends, and destroying a
// condition variable that has waiters blocks the exit.
Queue *const g_queues = new Queue[kSubKeys];
lyr::mutex g_create_lock{"g_create_lock"};
unsigned char queue_used_flag[kSubKeys];

Queue *queue_of(int qid) {
    if (qid < 0 || qid >= kSubKeys) return nullptr;
    Queue *q = &g_queues[qid];
    lyr::lock_guard lk(q->m);
    return q->live ? q : nullptr;
}

// The kernel's selection rule: 0 the first message, > 0 the first of that type, < 0 the first
// of the lowest type not above -type.
std::deque<Message>::iterator pick(std::deque<Message> &msgs, long type) {
    if (type == 0) return msgs.begin();
    if (type > 0) {
        for (auto it = msgs.begin(); it != msgs.end(); ++it)
            if (it->type == type) return it;
        return msgs.end();
    }
    auto best = msgs.end();
    for (auto it = msgs.begin(); it != msgs.end(); ++it)
        if (it->type <= -type && (best == msgs.end() || it->type < best->type)) best = it;
    return best;
}

enum class Take { ok, none, too_big };

// Under q->m: takes one message into buf, or reports why not.
Take take_locked(Queue *q, long type, void *buf, uint32_t size, uint32_t *len) {
    auto it = pick(q->msgs, type);
    if (it == q->msgs.end()) return Take::none;
    if (it->body.size() > size) return Take::too_big; // stays queued, as without MSG_NOERROR
    auto *out = static_cast<onu_queue_msg *>(buf);
    out->mtype = it->type;
    if (!it->body.empty())
        memcpy(reinterpret_cast<unsigned char *>(buf) + offsetof(onu_queue_msg, body),
               it->body.data(), it->body.size());
    *len = static_cast<uint32_t>(it->body.size());
    q->bytes -= it->body.size();
    q->ranked[it->rank]--;
    q->msgs.erase(it);
    q->room.notify_all();
    return Take::ok;
}

void default_poll_sleep(uint64_t ms) {
    lyr_sleep_ms(ms);
}

int default_extra_process(onu_queue_msg_body *body) {
    return Onu_Alarm_Adepter(body);
}

uint32_t default_core_delete(uint8_t slot, uint8_t pon, uint8_t onu_id) {
    return qel_epon_onura_onu_auth_del(slot, pon, onu_id);
}

// Reports the alarm queue dropped: the first of a burst is logged at once, the rest are counted
// and their number logged at most once a second, by the poster or by onu_extra, whichever
// comes first.
struct DropLog {
    lyr::mutex m{"alarm queue drop log"};
    uint64_t last_ms = 0; // the last line, 0 before the first
    uint32_t pending = 0; // dropped since that line
    uint64_t total = 0;
};
DropLog g_drops;

void log_drops(DropLog &d, uint32_t newly) {
    lyr::lock_guard lk(d.m);
    d.total += newly;
    d.pending += newly;
    if (!d.pending) return;
    uint64_t now = lyr_now_ms();
    if (d.last_ms && now - d.last_ms < 1000) return;
    bool quiet = !d.last_ms || now - d.last_ms >= 2000;
    if (quiet && d.pending == 1)
        zlog_err(ponm, "Fail to send the alarm message to the queue!");
    else
        zlog_err(ponm,
                 "Fail to send the alarm message to the queue! %u reports dropped, the least "
                 "important first (%llu in all)",
                 d.pending, static_cast<unsigned long long>(d.total));
    d.pending = 0;
    d.last_ms = now;
}

// Under q->m: makes room for a message of `size` bytes and `rank` by dropping queued messages
// of a lower or equal rank, lowest and oldest first; a message of the top rank is never dropped
// and is queued beyond the capacity when nothing else can go. False when the new message
// itself is to be dropped; *dropped counts what went.
bool make_room_locked(Queue *q, uint32_t size, uint8_t rank, uint32_t *dropped) {
    const uint8_t top = ONU_QUEUE_RANKS - 1;
    while (q->bytes + size > q->capacity) {
        int victim = -1;
        for (int r = 0; r <= (rank == top ? top - 1 : rank) && victim < 0; r++)
            if (q->ranked[r]) victim = r;
        if (victim < 0) return rank == top;
        auto it = q->msgs.begin();
        while (it->rank != victim) ++it;
        q->bytes -= it->body.size();
        q->ranked[victim]--;
        q->msgs.erase(it);
        (*dropped)++;
    }
    return true;
}

// One consumer: a 5-ms pause, then a blocking receive, one message at a time.
void consume(int *qid, uint32_t want_kind, void (*handle)(onu_queue_msg &)) {
    for (;;) {
        lyr_sleep_ms(kConsumerPauseMs);
        onu_queue_msg msg;
        memset(&msg, 0, sizeof msg);
        uint32_t len = 0;
        if (gax_queue_get(*qid, 0, &msg, sizeof msg.body, -1, &len) != 0) continue;
        if (*qid == gOnuExtraMsg) log_drops(g_drops, 0);
        if (msg.body.kind != want_kind) continue; // not this queue's kind: dropped
        handle(msg);
    }
}

} // namespace

extern "C" {

int gOnuExtraMsg = -1;
int gOnuCoreMsg = -1;

void (*gax_queue_poll_sleep)(uint64_t ms) = default_poll_sleep;
int (*gax_onu_extra_process)(onu_queue_msg_body *body) = default_extra_process;
uint32_t (*gax_onu_core_delete)(uint8_t, uint8_t, uint8_t) = default_core_delete;
int (*gax_queue_thread_create)(pthread_t *, const char *, int, size_t, void *(*)(void *),
                               void *) = lyr_rt_thread_create;

int gax_queue_create(int *qid, int subkey, uint32_t bytes) {
    if (!qid) {
        printf("Create queue failed cause some parameter is NULL.\r\n");
        return -1;
    }
    if (bytes == 0) {
        printf("Create queue with queue size %d.\r\n", static_cast<int>(bytes));
        return -1;
    }
    lyr::lock_guard create(g_create_lock);
    if (subkey < 0 || subkey >= kSubKeys || queue_used_flag[subkey]) {
        printf("Create queue with sub key %d failed cause wrong key or recreating. \r\n", subkey);
        return -1;
    }
    queue_used_flag[subkey] = 1;
    // A fresh queue: nothing from before survives.
    Queue *q = &g_queues[subkey];
    {
        lyr::lock_guard lk(q->m);
        q->msgs.clear();
        q->bytes = 0;
        for (size_t &n : q->ranked) n = 0;
        q->capacity = bytes;
        q->live = true;
    }
    *qid = subkey;
    return 0;
}

int gax_queue_put(int qid, const void *msg, uint32_t size, int wait) {
    if (!msg) {
        printf("Can not put NULL msg into the queue. \r\n");
        return -1;
    }
    Queue *q = queue_of(qid);
    const auto *m = static_cast<const onu_queue_msg *>(msg);
    if (!q || m->mtype <= 0) {
        printf("Send msg failed.\r\n");
        return -1;
    }
    lyr::unique_lock lk(q->m);
    if (size > q->capacity) {
        printf("Send msg failed.\r\n");
        return -1;
    }
    if (q->bytes + size > q->capacity) {
        if (wait == 0) {
            printf("Send msg failed.\r\n");
            return -1;
        }
        q->room.wait(lk, [&] { return q->bytes + size <= q->capacity; });
    }
    const auto *body = reinterpret_cast<const unsigned char *>(msg) + offsetof(onu_queue_msg, body);
    q->msgs.push_back(
        Message{m->mtype, ONU_QUEUE_RANK_DEFAULT, std::vector<unsigned char>(body, body + size)});
    q->bytes += size;
    q->ranked[ONU_QUEUE_RANK_DEFAULT]++;
    q->data.notify_all(); // receivers of different types may wait
    return 0;
}

int gax_queue_get(int qid, long type, void *buf, uint32_t size, int timeout, uint32_t *len) {
    if (!buf || !len) {
        printf("Get msg failed cause some parameter is NULL.\r\n");
        return -1;
    }
    *len = 0;
    if (timeout < -1) return -1;
    Queue *q = queue_of(qid);
    if (!q) return -1;
    if (timeout == -1) {
        lyr::unique_lock lk(q->m);
        q->data.wait(lk, [&] { return pick(q->msgs, type) != q->msgs.end(); });
        if (take_locked(q, type, buf, size, len) != Take::ok) return -1;
        return *len ? 0 : -1; // an empty body counts as no message
    }
    int remaining = timeout;
    for (;;) {
        remaining -= kPollMs;
        {
            lyr::lock_guard lk(q->m);
            Take t = take_locked(q, type, buf, size, len);
            if (t == Take::ok && *len) return 0;
            *len = 0;
        }
        if (timeout == 0) return -1; // a single try
        gax_queue_poll_sleep(kPollMs);
        if (remaining <= 0) return -1;
    }
}

int gax_onu_extra_rx_handle(onu_queue_msg *msg) {
    return gax_queue_put(gOnuExtraMsg, msg, sizeof msg->body, 0) == 0 ? 0 : 1;
}

int gax_queue_put_ranked(int qid, const void *msg, uint32_t size, uint8_t rank, uint32_t *dropped) {
    uint32_t gone = 0;
    bool queued = false;
    Queue *q = msg && rank < ONU_QUEUE_RANKS ? queue_of(qid) : nullptr;
    const auto *m = static_cast<const onu_queue_msg *>(msg);
    if (q && m->mtype > 0) {
        lyr::lock_guard lk(q->m);
        if (size <= q->capacity && make_room_locked(q, size, rank, &gone)) {
            const auto *body =
                reinterpret_cast<const unsigned char *>(msg) + offsetof(onu_queue_msg, body);
            q->msgs.push_back(
                Message{m->mtype, rank, std::vector<unsigned char>(body, body + size)});
            q->bytes += size;
            q->ranked[rank]++;
            q->data.notify_all();
            queued = true;
        }
    }
    if (!queued) gone++;
    if (dropped) *dropped = gone;
    return queued ? 0 : -1;
}

int gax_onu_extra_rx_handle_ranked(onu_queue_msg *msg, uint8_t rank) {
    uint32_t dropped = 0;
    int rc = gax_queue_put_ranked(gOnuExtraMsg, msg, sizeof msg->body, rank, &dropped);
    if (dropped) log_drops(g_drops, dropped);
    return rc == 0 ? 0 : 1;
}

uint64_t gax_onu_extra_dropped(void) {
    lyr::lock_guard lk(g_drops.m);
    return g_drops.total;
}

int gax_onu_core_rx_handle(onu_queue_msg *msg) {
    return gax_queue_put(gOnuCoreMsg, msg, sizeof msg->body, 0) == 0 ? 0 : 1;
}

void *gax_onu_extra_rx_thread(void *) {
    lyr_thread_set_name("onu_extra");
    consume(&gOnuExtraMsg, ONU_QUEUE_MSG_ALARM,
            [](onu_queue_msg &m) { gax_onu_extra_process(&m.body); });
    return nullptr;
}

void *gax_onu_core_rx_thread(void *) {
    lyr_thread_set_name("onu_core");
    consume(&gOnuCoreMsg, ONU_QUEUE_MSG_AUTH_DEL,
            [](onu_queue_msg &m) { gax_onu_core_delete(m.body.slot, m.body.pon, m.body.onu_id); });
    return nullptr;
}

int qel_epon_dev_queue_init(void) {
    if (gax_queue_create(&gOnuExtraMsg, 4, ONU_QUEUE_BYTES) != 0) return -1;
    if (gax_queue_create(&gOnuCoreMsg, 3, ONU_QUEUE_BYTES) != 0) return -1;
    static const struct {
        const char *name;
        void *(*fn)(void *);
    } threads[] = {{"onu_extra", gax_onu_extra_rx_thread}, {"onu_core", gax_onu_core_rx_thread}};
    for (const auto &t : threads) {
        pthread_t tid;
        if (gax_queue_thread_create(&tid, t.name, kConsumerPriority, 0, t.fn, nullptr) != 0) {
            zlog_err(ponm, "Error: Start onu alarm thread failed");
            return APP_INNER_ERROR;
        }
        pthread_detach(tid);
    }
    return 0;
}

} // extern "C"
