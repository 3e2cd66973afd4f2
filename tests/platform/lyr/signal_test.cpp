// Signals reach the daemon's function outside signal context: on the library's dispatch
// thread before the event loop runs, inside the loop afterwards. The crash handler reports
// and dies by the same signal.
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

namespace {

struct Seen {
    std::vector<int> signos;
    std::vector<pthread_t> threads;
    std::vector<bool> blocked; // was the signal blocked where the function ran (signal context)
    std::vector<bool> in_call; // was the loop inside thread_call
    char thread_name[16] = "";
};
Seen g_seen;
std::atomic<bool> g_in_call{false};
sem_t g_sem;
thread_master *g_m;

void on_sig(int signo) {
    sigset_t cur;
    pthread_sigmask(SIG_BLOCK, nullptr, &cur);
    g_seen.signos.push_back(signo);
    g_seen.threads.push_back(pthread_self());
    g_seen.blocked.push_back(sigismember(&cur, signo) == 1);
    g_seen.in_call.push_back(g_in_call.load());
    pthread_getname_np(pthread_self(), g_seen.thread_name, sizeof g_seen.thread_name);
    sem_post(&g_sem);
    if (signo == SIGUSR2 && g_m) thread_master_stop(g_m);
}

// Raises the signals on a thread of its own, so a handler that ran the function directly
// would run it there and not on the loop.
int raise_elsewhere(thread *) {
    std::thread([] {
        pthread_kill(pthread_self(), SIGUSR1);
        pthread_kill(pthread_self(), SIGUSR2);
    }).join();
    return 0;
}

// Runs the loop until stopped; a 30 s backstop timer fails the test instead of hanging it.
void run_loop(thread_master *m) {
    static bool backstop_fired;
    backstop_fired = false;
    thread *backstop = thread_add_timer(
        m, [](thread *) { return backstop_fired = true, 0; }, nullptr, 30);
    thread t;
    while (!backstop_fired && thread_fetch(m, &t)) {
        g_in_call = true;
        thread_call(&t);
        g_in_call = false;
    }
    EXPECT_FALSE(backstop_fired) << "the signals never reached the loop";
    if (!backstop_fired) thread_cancel(backstop);
}

} // namespace

TEST(LyrSignal, FunctionRunsInsideTheLoopNotInSignalContext) {
    sem_init(&g_sem, 0, 0);
    lyr_ctx *lc = lib_start();
    ASSERT_NE(nullptr, lc);
    lc->master = g_m = thread_master_create();
    ASSERT_EQ(0, pal_signal_init(lc));
    ASSERT_EQ(0, pal_signal_set(SIGUSR1, on_sig));
    ASSERT_EQ(0, pal_signal_set(SIGUSR2, on_sig));
    struct sigaction sa;
    sigaction(SIGUSR1, nullptr, &sa);
    EXPECT_EQ(0, sa.sa_flags & SA_RESTART) << "blocking calls must see EINTR";

    g_seen = {};
    thread_add_event(lc->master, raise_elsewhere, nullptr, 0);
    run_loop(lc->master);
    ASSERT_EQ((std::vector<int>{SIGUSR1, SIGUSR2}), g_seen.signos) << "in the order they came";
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(pthread_equal(pthread_self(), g_seen.threads[i])) << "not on the loop thread";
        EXPECT_FALSE(g_seen.blocked[i]) << "ran inside the signal handler";
        EXPECT_TRUE(g_seen.in_call[i]) << "ran outside the loop's dispatch";
    }
    lib_stop(lc);
    thread_master_free(g_m);
    g_m = nullptr;
}

TEST(LyrSignal, BeforeTheLoopTheDispatchThreadRunsItThenTheLoopTakesOver) {
    sem_init(&g_sem, 0, 0);
    lyr_ctx *lc = lib_start();
    ASSERT_NE(nullptr, lc);
    ASSERT_EQ(0, pal_signal_init(lc)); // no master yet, as at the daemon's start
    ASSERT_EQ(0, pal_signal_set(SIGHUP, on_sig));
    g_seen = {};
    raise(SIGHUP);
    ASSERT_EQ(0, lyr_sem_timedwait_ms(&g_sem, 30000)) << "the function never ran";
    ASSERT_EQ(1u, g_seen.signos.size());
    EXPECT_EQ(SIGHUP, g_seen.signos[0]);
    EXPECT_FALSE(pthread_equal(pthread_self(), g_seen.threads[0]));
    EXPECT_STREQ("lyr_signal", g_seen.thread_name);

    // The master appears: from the first pass on, functions run inside the loop.
    lc->master = g_m = thread_master_create();
    ASSERT_EQ(0, pal_signal_set(SIGUSR1, on_sig));
    ASSERT_EQ(0, pal_signal_set(SIGUSR2, on_sig));
    g_seen = {};
    thread_add_event(lc->master, raise_elsewhere, nullptr, 0);
    run_loop(lc->master);
    ASSERT_EQ((std::vector<int>{SIGUSR1, SIGUSR2}), g_seen.signos);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(pthread_equal(pthread_self(), g_seen.threads[i]));
        EXPECT_TRUE(g_seen.in_call[i]);
    }
    lib_stop(lc);
    thread_master_free(g_m);
    g_m = nullptr;
}

TEST(LyrSignalDeathTest, CrashHandlerWritesBacktraceAndDiesBySameSignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    compile_info_init("/usr/sbin/pon", 30, "2024-01-02", "03:04:05", 20240102);
    EXPECT_EXIT(
        {
            pal_signal_segvcatch();
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "pon: caught SIGSEGV \\(11\\), backtrace:");
    EXPECT_EXIT(
        {
            pal_signal_segvcatch();
            abort();
        },
        ::testing::KilledBySignal(SIGABRT), "caught SIGABRT");
}
