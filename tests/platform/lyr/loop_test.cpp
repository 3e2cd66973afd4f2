// The event loop: timer order, descriptor readiness, cancellation inside a pass and
// registrations from other threads.
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <tuple>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Loop : ::testing::Test {
    thread_master *m = thread_master_create();
    void TearDown() override { thread_master_free(m); }
    // Runs until nothing is registered; returns the number of handlers called.
    int run() {
        thread t;
        int n = 0;
        while (thread_fetch(m, &t)) {
            thread_call(&t);
            ++n;
        }
        return n;
    }
};

struct Fired {
    std::vector<int> order;
    std::vector<uint64_t> when, at;
};
Fired *g_fired;
int g_ids[64];

int record(thread *t) {
    g_fired->order.push_back(*static_cast<int *>(THREAD_ARG(t)));
    g_fired->when.push_back(t->when_ms);
    g_fired->at.push_back(lyr_now_ms());
    return 0;
}

} // namespace

TEST_F(Loop, TimersFireInDeadlineOrderAndNeverEarly) {
    Fired f;
    g_fired = &f;
    const long delays[] = {40, 0, 20, 0, 20, 5, 0, 40, 5, 20};
    std::vector<thread *> regs;
    for (int i = 0; i < 10; ++i) {
        g_ids[i] = i;
        regs.push_back(thread_add_timer_msec(m, record, &g_ids[i], delays[i]));
    }
    // Expected: by deadline, equal deadlines in the order they were registered.
    std::vector<std::tuple<uint64_t, int>> want;
    for (int i = 0; i < 10; ++i) want.emplace_back(regs[i]->when_ms, i);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(10, run());
    ASSERT_EQ(10u, f.order.size());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(std::get<1>(want[i]), f.order[i]) << "position " << i;
        EXPECT_GE(f.at[i], f.when[i]) << "timer " << f.order[i] << " fired early";
    }
}

TEST_F(Loop, DescriptorReadinessAndHangUp) {
    int p[2];
    ASSERT_EQ(0, pipe2(p, O_NONBLOCK));
    struct Ctx {
        int rfd, wfd;
        std::string got;
        int writes = 0, reads = 0, eofs = 0;
    } c{p[0], p[1], {}};
    auto on_write = [](thread *t) {
        auto *cx = static_cast<Ctx *>(THREAD_ARG(t));
        ++cx->writes;
        EXPECT_EQ(1, write(THREAD_FD(t), "x", 1));
        return 0;
    };
    auto on_read = [](thread *t) {
        auto *cx = static_cast<Ctx *>(THREAD_ARG(t));
        char buf[16];
        ssize_t n = read(THREAD_FD(t), buf, sizeof buf);
        if (n > 0) {
            ++cx->reads;
            cx->got.append(buf, static_cast<size_t>(n));
            close(cx->wfd); // the next read sees the hang-up
            thread_add_read(t->master, t->func, cx, THREAD_FD(t));
        } else if (n == 0) {
            ++cx->eofs;
        }
        return 0;
    };
    // Nothing to read yet: only the write may fire first.
    thread_add_read(m, on_read, &c, p[0]);
    thread_add_write(m, on_write, &c, p[1]);
    EXPECT_EQ(3, run());
    EXPECT_EQ(1, c.writes);
    EXPECT_EQ(1, c.reads);
    EXPECT_EQ(1, c.eofs);
    EXPECT_EQ("x", c.got);
    close(p[0]);
}

TEST_F(Loop, CancellingWhatIsReadyInThisPassKeepsItFromRunning) {
    // Two readable pipes become ready in the same pass; whichever runs first cancels the other.
    int a[2], b[2];
    ASSERT_EQ(0, pipe(a));
    ASSERT_EQ(0, pipe(b));
    ASSERT_EQ(1, write(a[1], "a", 1));
    ASSERT_EQ(1, write(b[1], "b", 1));
    static thread *reg[2];
    static int ran[2];
    ran[0] = ran[1] = 0;
    auto h = [](thread *t) {
        int me = *static_cast<int *>(THREAD_ARG(t));
        ++ran[me];
        thread_cancel(reg[1 - me]);
        reg[1 - me] = nullptr;
        return 0;
    };
    static int ids[2] = {0, 1};
    reg[0] = thread_add_read(m, h, &ids[0], a[0]);
    reg[1] = thread_add_read(m, h, &ids[1], b[0]);
    EXPECT_EQ(1, run());
    EXPECT_EQ(1, ran[0] + ran[1]);

    // An event and a due timer share a pass; the event runs first and cancels the timer.
    static thread *timer;
    static int timer_ran;
    timer_ran = 0;
    timer = thread_add_timer_msec(
        m, [](thread *) { return ++timer_ran; }, nullptr, 0);
    lyr_sleep_ms(5);
    thread_add_event(
        m, [](thread *) { return thread_cancel(timer), 0; }, nullptr, 0);
    EXPECT_EQ(1, run());
    EXPECT_EQ(0, timer_ran);

    // thread_cancel_arg in a pass drops every ready registration with that argument.
    static int victim, kept;
    static int victim_ran, kept_ran;
    victim_ran = kept_ran = 0;
    thread_add_event(
        m, [](thread *t) { return thread_cancel_arg(t->master, &victim), 0; }, nullptr, 0);
    thread_add_event(
        m, [](thread *) { return ++victim_ran; }, &victim, 0);
    thread_add_timer_msec(
        m, [](thread *) { return ++victim_ran; }, &victim, 0);
    thread_add_event(
        m, [](thread *) { return ++kept_ran; }, &kept, 0);
    lyr_sleep_ms(2);
    EXPECT_EQ(2, run());
    EXPECT_EQ(0, victim_ran);
    EXPECT_EQ(1, kept_ran);

    // A handler that cleans up its own registration (as on a disconnect) while it runs.
    static thread *self;
    static int self_ran;
    self_ran = 0;
    self = thread_add_event(
        m,
        [](thread *t) {
            ++self_ran;
            thread_cancel(self);
            thread_cancel(t);
            thread_cancel_arg(t->master, &self);
            return 0;
        },
        &self, 0);
    EXPECT_EQ(1, run());
    EXPECT_EQ(1, self_ran);
    for (int fd : {a[0], a[1], b[0], b[1]}) close(fd);
}

TEST_F(Loop, RegistrationFromAnotherThreadWakesTheLoop) {
    // The loop sleeps on a 30 s timer; an event added by another thread must end the sleep.
    static std::atomic<int> which{0};
    which = 0;
    thread *backstop = thread_add_timer(
        m, [](thread *) { return which = 2, 0; }, nullptr, 30);
    auto fut = std::async(std::launch::async, [this] {
        lyr_sleep_ms(50); // let the loop reach poll
        thread_add_event(
            m, [](thread *) { return which = 1, 0; }, nullptr, 0);
    });
    thread t;
    ASSERT_NE(nullptr, thread_fetch(m, &t));
    thread_call(&t);
    fut.get();
    EXPECT_EQ(1, which.load());
    thread_cancel(backstop);

    // Many threads registering at once: every event runs exactly once.
    static std::atomic<int> count{0};
    count = 0;
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::thread> ts;
    for (int i = 0; i < kThreads; ++i)
        ts.emplace_back([this] {
            for (int j = 0; j < kEach; ++j)
                thread_add_event(
                    m, [](thread *) { return ++count, 0; }, nullptr, j);
        });
    thread *guard = thread_add_timer(
        m, [](thread *) { return 0; }, nullptr, 30);
    while (count.load() < kThreads * kEach && thread_fetch(m, &t)) {
        ASSERT_NE(THREAD_TIMER, t.type) << "loop slept through registrations";
        thread_call(&t);
    }
    for (auto &th : ts) th.join();
    EXPECT_EQ(kThreads * kEach, count.load());
    thread_cancel(guard);
}

TEST_F(Loop, StopEndsTheLoopFromAnotherThread) {
    thread t;
    EXPECT_EQ(nullptr, thread_fetch(m, &t)) << "nothing registered";
    thread *backstop = thread_add_timer(
        m, [](thread *) { return 0; }, nullptr, 30);
    std::thread stopper([this] {
        lyr_sleep_ms(50);
        thread_master_stop(m);
    });
    EXPECT_EQ(nullptr, thread_fetch(m, &t));
    stopper.join();
    thread_cancel(backstop);
}
