// The front-end turn on the event loop: a front end's handler that waits gives the turn up and
// the loop goes on, handlers never run at once, a session's next registration waits for its
// handler in flight, and a registration cancelled by a handler thread while the loop polls it is
// neither run nor freed under the loop.
#include "platform/lyr/frontend_turn.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_priv.h"
#include "platform/lyr/lyr_sys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <semaphore.h>
#include <unistd.h>

namespace {

std::mutex g_mu;
std::vector<std::string> g_log;
std::atomic<int> g_inside{0}, g_overlaps{0};
sem_t g_answer, g_lock;
int g_a, g_b; // the front ends' arguments

void note(const std::string &s) {
    std::lock_guard<std::mutex> lk(g_mu);
    g_log.push_back(s);
}

// Counts a handler that starts while another one runs.
void in() {
    if (g_inside.fetch_add(1) != 0) g_overlaps++;
}
void out() {
    g_inside.fetch_sub(1);
}

// A wait on the board as the link makes it: the turn is given up around it.
int timed_wait_for_answer() {
    out();
    int t = frontend_turn_release();
    int rc = lyr_sem_timedwait_ms(&g_answer, 30000);
    frontend_turn_reacquire(t);
    in();
    return rc;
}

int asks(thread *) {
    in();
    note("A asks");
    note(timed_wait_for_answer() == 0 ? "A answered" : "A timed out");
    out();
    return 0;
}

int answers(thread *) {
    in();
    note("B answers");
    sem_post(&g_answer);
    out();
    return 0;
}

int again(thread *) {
    in();
    note("A again");
    out();
    return 0;
}

int takes_lock(thread *) {
    in();
    note("A takes the lock");
    out();
    frontend_turn_sem_wait(&g_lock);
    in();
    note("A has the lock");
    out();
    return 0;
}

int gives_lock(thread *) {
    in();
    note("B gives the lock");
    sem_post(&g_lock);
    out();
    return 0;
}

int keeps_turn(thread *) {
    // Anything but a front end holds the turn through its waits.
    note(frontend_turn_release() == 0 && frontend_turn_held() ? "kept" : "released");
    return 0;
}

struct FrontendTurn : ::testing::Test {
    thread_master *m = thread_master_create();
    void SetUp() override {
        reset();
        lyr_loop_frontend(m, &g_a, 1);
        lyr_loop_frontend(m, &g_b, 1);
    }
    void reset() {
        g_log.clear();
        g_overlaps = 0;
        sem_init(&g_answer, 0, 0);
        sem_init(&g_lock, 0, 0);
    }
    void TearDown() override {
        thread_master_free(m);
        sem_destroy(&g_answer);
        sem_destroy(&g_lock);
    }
    void run() {
        thread t;
        while (thread_fetch(m, &t)) thread_call(&t);
    }
    std::vector<std::string> log() {
        std::lock_guard<std::mutex> lk(g_mu);
        return g_log;
    }
};

TEST_F(FrontendTurn, AWaitingFrontEndLetsTheLoopGoOnAndItsNextRegistrationWaits) {
    // A second registration of A's session, then another front end and a plain handler: the
    // other two run while A waits, A's own next one after A has ended.
    struct Case {
        const char *name;
        void *answerer_arg;
    };
    bool first = true;
    for (Case c : {Case{"front end answers", &g_b}, Case{"plain handler answers", nullptr}}) {
        if (!first) {
            sem_destroy(&g_answer);
            sem_destroy(&g_lock);
            reset();
        }
        first = false;
        ASSERT_NE(thread_add_event(m, asks, &g_a, 0), nullptr);
        ASSERT_NE(thread_add_event(m, again, &g_a, 0), nullptr);
        ASSERT_NE(thread_add_event(m, answers, c.answerer_arg, 0), nullptr);
        run();
        EXPECT_EQ(log(), (std::vector<std::string>{"A asks", "B answers", "A answered", "A again"}))
            << c.name;
        EXPECT_EQ(g_overlaps.load(), 0) << c.name;
    }
}

TEST_F(FrontendTurn, ALockTakenElsewhereIsWaitedForWithoutTheTurn) {
    ASSERT_NE(thread_add_event(m, takes_lock, &g_a, 0), nullptr);
    ASSERT_NE(thread_add_event(m, gives_lock, &g_b, 0), nullptr);
    run();
    EXPECT_EQ(log(),
              (std::vector<std::string>{"A takes the lock", "B gives the lock", "A has the lock"}));
    EXPECT_EQ(g_overlaps.load(), 0);
}

TEST_F(FrontendTurn, HandlersOfOtherKindsKeepTheTurnThroughTheirWaits) {
    ASSERT_NE(thread_add_event(m, keeps_turn, nullptr, 0), nullptr);
    run();
    EXPECT_EQ(log(), std::vector<std::string>{"kept"});
    // Outside any handler there is no turn to give up.
    EXPECT_EQ(frontend_turn_release(), 0);
    EXPECT_EQ(frontend_turn_held(), 0);
}

int g_pipe[2];
thread *g_polled;
std::atomic<int> g_polled_ran{0};

int polled(thread *) {
    g_polled_ran++;
    return 0;
}

int cancels_polled(thread *) {
    // Answered once the loop polls again; then the registration the loop polls is cancelled
    // and its descriptor made ready at once.
    std::thread later([] {
        usleep(100000);
        sem_post(&g_answer);
    });
    int rc = timed_wait_for_answer();
    later.join();
    thread_cancel(g_polled);
    EXPECT_EQ(write(g_pipe[1], "x", 1), 1);
    note(rc == 0 ? "cancelled" : "timed out");
    return 0;
}

TEST_F(FrontendTurn, ARegistrationCancelledByAHandlerThreadWhileThePollHoldsItNeverRuns) {
    ASSERT_EQ(pipe(g_pipe), 0);
    g_polled = thread_add_read(m, polled, nullptr, g_pipe[0]);
    ASSERT_NE(g_polled, nullptr);
    in(); // the waiter's own count
    ASSERT_NE(thread_add_event(m, cancels_polled, &g_a, 0), nullptr);
    run();
    out();
    EXPECT_EQ(log(), std::vector<std::string>{"cancelled"});
    EXPECT_EQ(g_polled_ran.load(), 0);
    close(g_pipe[0]);
    close(g_pipe[1]);
}

} // namespace
