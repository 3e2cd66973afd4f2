// The deferred queues: the wrapper's refusals and lines, capacity, the timed get, and the two
// consumer threads (strict order, wrong kinds dropped).
#include "core/eponDevQueue.h"
#include "core/eponDevQueue_internal.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>
#include "tests/own_process.h"

namespace {

using namespace std::chrono_literals;
constexpr auto kDeadline = 20s;

onu_queue_msg make(uint32_t kind, uint32_t alarm_id) {
    onu_queue_msg m;
    memset(&m, 0, sizeof m);
    m.mtype = 1;
    m.body.slot = 0;
    m.body.pon = 3;
    m.body.onu_id = 17;
    m.body.kind = kind;
    m.body.alarm_id = alarm_id;
    return m;
}

std::string captured(const std::function<int()> &call, int *rc) {
    testing::internal::CaptureStdout();
    *rc = call();
    return testing::internal::GetCapturedStdout();
}

TEST(Queue, CreateRefusalsAndTheirLines) {
    int id = -1, rc;
    EXPECT_EQ("Create queue failed cause some parameter is NULL.\r\n",
              captured([] { return gax_queue_create(nullptr, 5, 100); }, &rc));
    EXPECT_EQ(-1, rc);
    EXPECT_EQ("Create queue with queue size 0.\r\n",
              captured([&] { return gax_queue_create(&id, 5, 0); }, &rc));
    EXPECT_EQ(-1, rc);
    EXPECT_EQ("Create queue with sub key 14 failed cause wrong key or recreating. \r\n",
              captured([&] { return gax_queue_create(&id, 14, 100); }, &rc));
    EXPECT_EQ(-1, rc);
    EXPECT_EQ(-1, id);
    EXPECT_EQ("", captured([&] { return gax_queue_create(&id, 5, 100); }, &rc));
    EXPECT_EQ(0, rc);
    int again = -1;
    EXPECT_EQ("Create queue with sub key 5 failed cause wrong key or recreating. \r\n",
              captured([&] { return gax_queue_create(&again, 5, 100); }, &rc));
    EXPECT_EQ(-1, rc);
    EXPECT_EQ(-1, again);
}

TEST(Queue, PutAndGetRefusals) {
    int id;
    ASSERT_EQ(0, gax_queue_create(&id, 6, 360));
    int rc;
    uint32_t len = 99;
    onu_queue_msg m = make(1, 1);
    EXPECT_EQ("Can not put NULL msg into the queue. \r\n",
              captured([&] { return gax_queue_put(id, nullptr, 36, 0); }, &rc));
    EXPECT_EQ(-1, rc);
    // Key 13: no test of this binary makes that queue (key 7 is the timed test's).
    EXPECT_EQ("Send msg failed.\r\n", captured([&] { return gax_queue_put(13, &m, 36, 0); }, &rc));
    EXPECT_EQ(-1, rc); // a queue that was never made
    m.mtype = 0;
    EXPECT_EQ("Send msg failed.\r\n", captured([&] { return gax_queue_put(id, &m, 36, 0); }, &rc));
    EXPECT_EQ(-1, rc); // type words must be positive
    EXPECT_EQ("Get msg failed cause some parameter is NULL.\r\n",
              captured([&] { return gax_queue_get(id, 0, nullptr, 36, 0, &len); }, &rc));
    EXPECT_EQ(-1, rc);
    EXPECT_EQ("Get msg failed cause some parameter is NULL.\r\n",
              captured([&] { return gax_queue_get(id, 0, &m, 36, 0, nullptr); }, &rc));
    EXPECT_EQ(-1, rc);
    // Nothing queued: a single try and a bad time-out fail quietly with length 0.
    EXPECT_EQ("", captured([&] { return gax_queue_get(id, 0, &m, 36, 0, &len); }, &rc));
    EXPECT_EQ(-1, rc);
    EXPECT_EQ(0u, len);
    EXPECT_EQ("", captured([&] { return gax_queue_get(id, 0, &m, 36, -2, &len); }, &rc));
    EXPECT_EQ(-1, rc);
}

TEST(Queue, PostBeforeCreationFailsCleanly) {
    onu_queue_msg m = make(1, 1);
    EXPECT_EQ(-1, gOnuExtraMsg);
    EXPECT_EQ(-1, gOnuCoreMsg);
    testing::internal::CaptureStdout();
    EXPECT_EQ(1, gax_onu_extra_rx_handle(&m));
    EXPECT_EQ(1, gax_onu_core_rx_handle(&m));
    EXPECT_EQ("Send msg failed.\r\nSend msg failed.\r\n", testing::internal::GetCapturedStdout());
}

TEST(Queue, FullQueueRefusesAtOnceAndTakesAgainWhenDrained) {
    int id;
    ASSERT_EQ(0, gax_queue_create(&id, 4, ONU_QUEUE_BYTES));
    for (uint32_t i = 0; i < 8192; ++i) {
        onu_queue_msg m = make(1, i);
        ASSERT_EQ(0, gax_queue_put(id, &m, ONU_QUEUE_MSG_BODY_SIZE, 0)) << i;
    }
    onu_queue_msg extra = make(1, 8192);
    int rc;
    EXPECT_EQ("Send msg failed.\r\n",
              captured([&] { return gax_queue_put(id, &extra, ONU_QUEUE_MSG_BODY_SIZE, 0); }, &rc));
    EXPECT_EQ(-1, rc);
    // A waiting put is let in as soon as a get makes room.
    std::atomic<bool> put_done{false};
    std::thread waiter([&] {
        EXPECT_EQ(0, gax_queue_put(id, &extra, ONU_QUEUE_MSG_BODY_SIZE, 1));
        put_done = true;
    });
    onu_queue_msg got;
    uint32_t len = 0;
    ASSERT_EQ(0, gax_queue_get(id, 0, &got, ONU_QUEUE_MSG_BODY_SIZE, -1, &len));
    waiter.join();
    EXPECT_TRUE(put_done);
    EXPECT_EQ(36u, len);
    EXPECT_EQ(0u, got.body.alarm_id);
    // Strict order: everything comes out as it went in, the late one last.
    for (uint32_t i = 1; i <= 8192; ++i) {
        ASSERT_EQ(0, gax_queue_get(id, 0, &got, ONU_QUEUE_MSG_BODY_SIZE, 0, &len)) << i;
        ASSERT_EQ(i, got.body.alarm_id);
        ASSERT_EQ(3, got.body.pon);
        ASSERT_EQ(17, got.body.onu_id);
    }
    EXPECT_EQ(-1, gax_queue_get(id, 0, &got, ONU_QUEUE_MSG_BODY_SIZE, 0, &len));
}

std::atomic<int> g_sleeps;
std::atomic<int> g_post_on_sleep; // post a message during this sleep (1-based), 0 never
int g_timed_queue;

void counting_sleep(uint64_t ms) {
    EXPECT_EQ(100u, ms);
    int n = ++g_sleeps;
    if (n == g_post_on_sleep) {
        onu_queue_msg m = make(1, 42);
        gax_queue_put(g_timed_queue, &m, 36, 0);
    }
}

TEST(Queue, TimedGetTriesEveryHundredMilliseconds) {
    ASSERT_EQ(0, gax_queue_create(&g_timed_queue, 7, 3600));
    gax_queue_poll_sleep = counting_sleep;
    onu_queue_msg got;
    uint32_t len = 5;
    struct {
        int timeout, post_on_sleep, result, sleeps;
    } cases[] = {
        {250, 0, -1, 3}, // tries at 0, 100, 200 ms, each followed by a pause
        {100, 0, -1, 1}, {300, 0, -1, 3}, {301, 0, -1, 4},
        {0, 0, -1, 0},   {250, 2, 0, 2}, // arrives during the second pause, taken by the third try
        {250, 3, -1, 3},                 // arrives after the last try: left queued
    };
    for (auto &c : cases) {
        while (gax_queue_get(g_timed_queue, 0, &got, 36, 0, &len) == 0) {
        }
        g_sleeps = 0;
        g_post_on_sleep = c.post_on_sleep;
        EXPECT_EQ(c.result, gax_queue_get(g_timed_queue, 0, &got, 36, c.timeout, &len))
            << c.timeout << "/" << c.post_on_sleep;
        EXPECT_EQ(c.sleeps, g_sleeps.load()) << c.timeout << "/" << c.post_on_sleep;
        EXPECT_EQ(c.result == 0 ? 36u : 0u, len);
    }
    // With the real pause the call lasts at least the three pauses.
    gax_queue_poll_sleep = [](uint64_t ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    while (gax_queue_get(g_timed_queue, 0, &got, 36, 0, &len) == 0) {
    }
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(-1, gax_queue_get(g_timed_queue, 0, &got, 36, 250, &len));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 300ms);
}

TEST(Queue, TypeSelectionAndEmptyBodies) {
    int id;
    ASSERT_EQ(0, gax_queue_create(&id, 8, 3600));
    onu_queue_msg a = make(1, 1), b = make(1, 2), c = make(1, 3);
    a.mtype = 5;
    b.mtype = 2;
    c.mtype = 3;
    ASSERT_EQ(0, gax_queue_put(id, &a, 36, 0));
    ASSERT_EQ(0, gax_queue_put(id, &b, 36, 0));
    ASSERT_EQ(0, gax_queue_put(id, &c, 36, 0));
    onu_queue_msg got;
    uint32_t len;
    ASSERT_EQ(0, gax_queue_get(id, 3, &got, 36, 0, &len)); // that type only
    EXPECT_EQ(3u, got.body.alarm_id);
    ASSERT_EQ(0, gax_queue_get(id, -4, &got, 36, 0, &len)); // lowest type up to 4
    EXPECT_EQ(2u, got.body.alarm_id);
    EXPECT_EQ(-1, gax_queue_get(id, 9, &got, 36, 0, &len));
    EXPECT_EQ(-1, gax_queue_get(id, 0, &got, 20, 0, &len)); // does not fit: stays queued
    ASSERT_EQ(0, gax_queue_get(id, 0, &got, 36, 0, &len));
    EXPECT_EQ(1u, got.body.alarm_id);
    // An empty body is no message, also for a blocking get.
    ASSERT_EQ(0, gax_queue_put(id, &a, 0, 0));
    EXPECT_EQ(-1, gax_queue_get(id, 0, &got, 36, -1, &len));
    EXPECT_EQ(0u, len);
    // A blocking get wakes for a message posted later.
    std::thread poster([&] {
        std::this_thread::sleep_for(20ms);
        gax_queue_put(id, &c, 36, 0);
    });
    EXPECT_EQ(0, gax_queue_get(id, 0, &got, 36, -1, &len));
    poster.join();
    EXPECT_EQ(3u, got.body.alarm_id);
}

// A post wakes the receiver that takes its type, even when a receiver of another type waits
// longer on the same queue.
TEST(Queue, PostWakesTheReceiverOfItsType) {
    int id;
    ASSERT_EQ(0, gax_queue_create(&id, 9, 3600));
    auto receive = [id](long type) {
        onu_queue_msg got;
        uint32_t len = 0;
        int rc = gax_queue_get(id, type, &got, 36, -1, &len);
        return rc == 0 ? got.body.alarm_id : 0u;
    };
    auto first = std::async(std::launch::async, receive, 2L);
    std::this_thread::sleep_for(50ms); // the type-2 receiver waits first
    auto second = std::async(std::launch::async, receive, 3L);
    std::this_thread::sleep_for(50ms);
    onu_queue_msg m = make(1, 33);
    m.mtype = 3;
    ASSERT_EQ(0, gax_queue_put(id, &m, 36, 0));
    bool woke = second.wait_for(kDeadline) == std::future_status::ready;
    EXPECT_TRUE(woke);
    m.mtype = 2;
    m.body.alarm_id = 22;
    ASSERT_EQ(0, gax_queue_put(id, &m, 36, 0));
    if (!woke) { // let it end
        m.mtype = 3;
        ASSERT_EQ(0, gax_queue_put(id, &m, 36, 0));
    }
    EXPECT_EQ(33u, second.get());
    EXPECT_EQ(22u, first.get());
}

// Recorders for the two consumers.
std::mutex g_m;
std::condition_variable g_cv;
std::vector<onu_queue_msg_body> g_alarms, g_deletes;

int record_alarm(onu_queue_msg_body *body) {
    std::lock_guard<std::mutex> lk(g_m);
    g_alarms.push_back(*body);
    g_cv.notify_all();
    return 0;
}

uint32_t record_delete(uint8_t slot, uint8_t pon, uint8_t onu_id) {
    onu_queue_msg_body b{};
    b.slot = slot;
    b.pon = pon;
    b.onu_id = onu_id;
    std::lock_guard<std::mutex> lk(g_m);
    g_deletes.push_back(b);
    g_cv.notify_all();
    return 0;
}

std::set<std::string> thread_names() {
    std::set<std::string> names;
    if (DIR *d = opendir("/proc/self/task")) {
        while (dirent *e = readdir(d)) {
            std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string n;
            if (std::getline(f, n)) names.insert(n);
        }
        closedir(d);
    }
    return names;
}

// The deferred queues and their consumers are made once per process: a test that makes them
// runs in_own_process.

void consumers_take_their_kind_in_order() {
    gax_onu_extra_process = record_alarm;
    gax_onu_core_delete = record_delete;
    ASSERT_EQ(0, qel_epon_dev_queue_init());
    EXPECT_NE(-1, gOnuExtraMsg);
    EXPECT_NE(-1, gOnuCoreMsg);
    EXPECT_NE(gOnuExtraMsg, gOnuCoreMsg);
    // The consumers name themselves once running; give them a moment.
    auto names = thread_names();
    for (int i = 0; i < 200 && !(names.count("onu_extra") && names.count("onu_core")); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        names = thread_names();
    }
    EXPECT_TRUE(names.count("onu_extra"));
    EXPECT_TRUE(names.count("onu_core"));

    constexpr uint32_t kAlarms = 200;
    for (uint32_t i = 0; i < kAlarms; ++i) {
        onu_queue_msg m = make(ONU_QUEUE_MSG_ALARM, 0x01010000u + i);
        m.body.clear_flag = i & 1;
        m.body.sub_index = i;
        m.body.value = ~i;
        ASSERT_EQ(0, gax_onu_extra_rx_handle(&m));
        if (i % 50 == 0) {
            onu_queue_msg wrong = make(ONU_QUEUE_MSG_AUTH_DEL, 0xdead);
            ASSERT_EQ(0, gax_onu_extra_rx_handle(&wrong)); // wrong kind for this queue
            onu_queue_msg other = make(7, 0xbeef);
            ASSERT_EQ(0, gax_onu_extra_rx_handle(&other));
        }
    }
    onu_queue_msg wrong_del = make(ONU_QUEUE_MSG_ALARM, 0xdead);
    ASSERT_EQ(0, gax_onu_core_rx_handle(&wrong_del));
    onu_queue_msg del = make(ONU_QUEUE_MSG_AUTH_DEL, 0);
    del.body.pon = 5;
    del.body.onu_id = 63;
    ASSERT_EQ(0, gax_onu_core_rx_handle(&del));
    // A marker behind everything: once it is processed, everything before it has been seen.
    onu_queue_msg marker = make(ONU_QUEUE_MSG_ALARM, 0xffffffffu);
    ASSERT_EQ(0, gax_onu_extra_rx_handle(&marker));

    std::unique_lock<std::mutex> lk(g_m);
    ASSERT_TRUE(g_cv.wait_for(lk, kDeadline, [] {
        return !g_alarms.empty() && g_alarms.back().alarm_id == 0xffffffffu && !g_deletes.empty();
    }));
    ASSERT_EQ(kAlarms + 1, g_alarms.size());
    for (uint32_t i = 0; i < kAlarms; ++i) {
        EXPECT_EQ(0x01010000u + i, g_alarms[i].alarm_id);
        EXPECT_EQ(i & 1, g_alarms[i].clear_flag);
        EXPECT_EQ(i, g_alarms[i].sub_index);
        EXPECT_EQ(~i, g_alarms[i].value);
        EXPECT_EQ(3, g_alarms[i].pon);
        EXPECT_EQ(17, g_alarms[i].onu_id);
    }
    ASSERT_EQ(1u, g_deletes.size());
    EXPECT_EQ(0, g_deletes[0].slot);
    EXPECT_EQ(5, g_deletes[0].pon);
    EXPECT_EQ(63, g_deletes[0].onu_id);
    lk.unlock();

    // The queues are made once per process.
    testing::internal::CaptureStdout();
    EXPECT_EQ(-1, qel_epon_dev_queue_init());
    EXPECT_EQ("Create queue with sub key 4 failed cause wrong key or recreating. \r\n",
              testing::internal::GetCapturedStdout());
}

// A full queue drops by rank: the lowest rank queued, its oldest message, and only ranks up to
// the new message's own; online and offline events (the top rank) are never dropped and go in
// beyond the capacity when nothing else can make room.
TEST(Queue, FullQueueDropsTheLeastImportantFirstAndKeepsTheTopRank) {
    int id = -1;
    ASSERT_EQ(0, gax_queue_create(&id, 11, 4 * ONU_QUEUE_MSG_BODY_SIZE));
    const uint8_t D = ONU_QUEUE_RANK_DEBUG, N = ONU_QUEUE_RANK_DEFAULT, A = ONU_QUEUE_RANK_ACTION,
                  K = ONU_QUEUE_RANK_KEEP;
    struct Step {
        uint8_t rank;
        uint32_t alarm_id;
        int rc;
        uint32_t dropped;
    } steps[] = {
        {D, 1, 0, 0},   {N, 2, 0, 0},  {A, 3, 0, 0}, {N, 4, 0, 0}, // full
        {K, 10, 0, 1},                                             // the debug report goes
        {D, 11, -1, 1},                                            // nothing below it: itself
        {N, 12, 0, 1},                                             // the oldest default (2)
        {A, 13, 0, 1},                                             // the lowest: default 4
        {K, 14, 0, 1},                                             // default 12
        {K, 15, 0, 1},  {K, 16, 0, 1},                             // the actions 3 and 13
        {K, 17, 0, 0},                                             // only events: beyond
        {A, 18, -1, 1},                                            // nothing it may push out
    };
    testing::internal::CaptureStdout();
    for (const Step &st : steps) {
        onu_queue_msg m = make(ONU_QUEUE_MSG_ALARM, st.alarm_id);
        uint32_t dropped = 99;
        EXPECT_EQ(st.rc, gax_queue_put_ranked(id, &m, ONU_QUEUE_MSG_BODY_SIZE, st.rank, &dropped))
            << st.alarm_id;
        EXPECT_EQ(st.dropped, dropped) << st.alarm_id;
    }
    EXPECT_EQ("", testing::internal::GetCapturedStdout()); // the caller counts, no line a drop
    std::vector<uint32_t> got;
    onu_queue_msg out;
    uint32_t len = 0;
    while (gax_queue_get(id, 0, &out, sizeof out.body, 0, &len) == 0)
        got.push_back(out.body.alarm_id);
    EXPECT_EQ((std::vector<uint32_t>{10, 14, 15, 16, 17}), got);
    // Drained, the queue takes its capacity again, by either call.
    onu_queue_msg m = make(ONU_QUEUE_MSG_ALARM, 20);
    for (int i = 0; i < 4; i++) EXPECT_EQ(0, gax_queue_put(id, &m, ONU_QUEUE_MSG_BODY_SIZE, 0));
    uint32_t dropped = 0;
    EXPECT_EQ(0, gax_queue_put_ranked(id, &m, ONU_QUEUE_MSG_BODY_SIZE, N, &dropped));
    EXPECT_EQ(1u, dropped);
}

// Every report the alarm queue cannot take is counted, and the log gets the first of a burst at
// once and then counts, at most a line a second, however many go.
TEST(Queue, AlarmDropsAreCountedAndLoggedAtMostOnceASecond) {
    if (gOnuExtraMsg != -1) GTEST_SKIP() << "the alarm queue of this process is already made";
    std::string dir = make_test_dir("pon_queue_log");
    ASSERT_FALSE(dir.empty());
    std::string path = dir + "/log";
    ASSERT_EQ(0, zlog_set_sink(path.c_str()));
    const uint64_t before = gax_onu_extra_dropped();
    const uint64_t t0 = lyr_now_ms();
    constexpr uint32_t kPosts = 20000;
    onu_queue_msg m = make(ONU_QUEUE_MSG_ALARM, 0x01010302);
    for (uint32_t i = 0; i < kPosts; i++)
        EXPECT_EQ(1, gax_onu_extra_rx_handle_ranked(&m, ONU_QUEUE_RANK_KEEP));
    // One more once a second has passed since the last line could have been written: it brings
    // out the rest of the count.
    const uint64_t t1 = lyr_now_ms();
    while (lyr_now_ms() - t1 < 1100) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(1, gax_onu_extra_rx_handle_ranked(&m, ONU_QUEUE_RANK_DEBUG));
    const uint64_t elapsed = lyr_now_ms() - t0;
    zlog_set_sink(nullptr);
    EXPECT_EQ(before + kPosts + 1, gax_onu_extra_dropped());

    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        if (l.find("Fail to send the alarm message to the queue!") != std::string::npos)
            lines.push_back(l);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_LE(lines.size(), 2 + elapsed / 1000);
    // The counts add up to what went: the first line stands for one.
    uint64_t counted = 0;
    for (const std::string &l : lines) {
        size_t at = l.find("queue! ");
        counted += at == std::string::npos ? 1 : strtoull(l.c_str() + at + 7, nullptr, 10);
    }
    EXPECT_EQ(uint64_t(kPosts) + 1, counted) << lines.front() << "\n" << lines.back();
    EXPECT_NE(std::string::npos, lines.back().find("reports dropped, the least important first"))
        << lines.back();
}

std::atomic<int> g_thread_starts;
int fail_onu_core(pthread_t *tid, const char *name, int priority, size_t stack, void *(*fn)(void *),
                  void *arg) {
    g_thread_starts++;
    if (strcmp(name, "onu_core") == 0) return EAGAIN;
    return lyr_rt_thread_create(tid, name, priority, stack, fn, arg);
}

TEST(DeferredQueues, ConsumersTakeTheirKindInOrderAndDropTheRest) {
    in_own_process(consumers_take_their_kind_in_order);
}

void thread_that_cannot_start_gives_five() {
    zlog_set_sink(nullptr); // standard error
    gax_onu_extra_process = record_alarm;
    gax_queue_thread_create = fail_onu_core;
    testing::internal::CaptureStderr();
    EXPECT_EQ(5, qel_epon_dev_queue_init());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("Error: Start onu alarm thread failed")) << err;
    EXPECT_EQ(2, g_thread_starts.load()); // onu_extra was started and keeps running
    // The queues were made and onu_extra, started first, serves its queue.
    onu_queue_msg m = make(ONU_QUEUE_MSG_ALARM, 0x77);
    EXPECT_EQ(0, gax_onu_core_rx_handle(&m));
    ASSERT_EQ(0, gax_onu_extra_rx_handle(&m));
    std::unique_lock<std::mutex> lk(g_m);
    ASSERT_TRUE(g_cv.wait_for(lk, kDeadline, [] { return !g_alarms.empty(); }));
    EXPECT_EQ(0x77u, g_alarms[0].alarm_id);
}

TEST(DeferredQueues, ThreadThatCannotStartGivesFiveWithItsLine) {
    in_own_process(thread_that_cannot_start_gives_five);
}

} // namespace
