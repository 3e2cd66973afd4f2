// The watch before a blocking wait: when a thread may watch, and how many threads of the
// process may watch at once.
#include "sdk/runtime/cs_spin.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

TEST(SdkSpin, WatchWhileTheOwnWatchersLeaveHalfTheProcessorsTheSenderShortlyOnAFullMachine) {
    constexpr uint32_t kFull = kCsSpinRoundTripUs, kShort = kCsSpinPassingOnFullUs;
    struct Case {
        bool passes_on;
        int cpus, own, running;
        uint32_t now_us, watch_us;
        const char *why;
    } cases[] = {
        {false, 1, 0, 1, kFull, 0, "a single processor"},
        {true, 1, 0, 1, kFull, 0, "a single processor"},
        {false, 15, 0, 3, kFull, kFull, "a quiet machine"},
        {true, 15, 2, 3, kFull, kFull, "a quiet machine"},
        {false, 15, 3, 18, kFull, kFull, "every processor taken by ordinary work"},
        {false, 15, 0, 40, kFull, kFull, "more ordinary work than processors"},
        {true, 15, 3, 18, kFull, kShort, "the sender's watch with no processor free"},
        {true, 15, 0, 15, kFull, kShort, "the sender's watch with no processor free"},
        {true, 15, 0, 15, kShort - 5, kShort - 5, "a sender's watch already shorter"},
        {true, 15, 0, 14, kFull, kFull, "the sender's watch with one processor free"},
        {true, 15, 0, -1, kFull, kFull, "the machine's count unreadable"},
        {false, 15, 7, 3, kFull, 0, "the own watchers already hold half the processors"},
        {true, 15, 7, 3, kFull, 0, "the own watchers already hold half the processors"},
        {true, 15, 7, 30, kFull, 0, "the own watchers already hold half the processors"},
        {false, 15, 6, 3, kFull, kFull, "one more own watcher fits"},
        {false, 2, 1, 1, kFull, 0, "two processors: one watcher at most"},
        {false, 2, 0, 2, kFull, kFull, "two processors: one watcher at most"},
    };
    for (const Case &c : cases) {
        int asked = 0;
        uint32_t watch = cs_spin_watch_us(c.passes_on, c.cpus, c.own, c.now_us, [&] {
            ++asked;
            return c.running;
        });
        EXPECT_EQ(watch, c.watch_us)
            << c.why << " (passes on " << c.passes_on << ", cpus " << c.cpus << ", own " << c.own
            << ", running " << c.running << ")";
        if (!c.passes_on) {
            EXPECT_EQ(asked, 0) << "only the sender's watch reads the machine";
        }
    }
}

TEST(SdkSpin, RequestersLeaveTheStagesUpToHalfTheWatchersTheProcessorsAllow) {
    struct Case {
        int cpus, requesters;
    } cases[] = {
        {1, 0}, {2, 1}, {3, 1}, {4, 1}, {8, 2}, {15, 4}, {20, 5}, {32, 11},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cs_spin_requesters_cap(c.cpus), c.requesters) << c.cpus << " processors";
}

bool wait_for(const std::atomic<int> &v, int want) {
    for (int i = 0; i < 20000 && v.load() != want; ++i) usleep(1000);
    return v.load() == want;
}

// Looks made by a watch; the condition holds from the n-th look on.
struct Looks {
    int calls = 0, ready_from;
    explicit Looks(int n) : ready_from(n) {}
    bool operator()() { return ++calls >= ready_from; }
};

// n threads watching at one place, each kept inside its look until the holders go.
class Holders {
  public:
    Holders(cs_spin_place &p, int n) : n_(n) {
        for (int i = 0; i < n; ++i)
            threads_.emplace_back([this, &p] {
                bool first = true;
                cs_spin_wait(p, [&] {
                    if (first) inside_.fetch_add(1);
                    first = false;
                    for (int t = 0; t < 20000 && !release_.load(); ++t) usleep(1000);
                    return true;
                });
            });
    }
    ~Holders() {
        release_.store(1);
        for (auto &t : threads_) t.join();
    }
    bool all_inside() const { return wait_for(inside_, n_); }

  private:
    int n_;
    std::atomic<int> inside_{0}, release_{0};
    std::vector<std::thread> threads_;
};

TEST(SdkSpin, WatchersOfTheProcessTakeAtMostHalfItsProcessors) {
    int cpus = cs_spin_cpus();
    static cs_spin_place held(kCsSpinRoundTripUs), other(kCsSpinRoundTripUs);
    if (cpus < 2) {
        Looks once(1000);
        EXPECT_FALSE(cs_spin_wait(other, std::ref(once)));
        EXPECT_EQ(once.calls, 1) << "a single processor is never watched on";
        return;
    }
    // Every watcher the process may have, each kept inside its look until released.
    int cap = cpus / 2;
    {
        Holders h(held, cap);
        ASSERT_TRUE(h.all_inside());
        EXPECT_EQ(cs_spin_watchers().load(), cap);
        Looks refused(1000);
        EXPECT_FALSE(cs_spin_wait(other, std::ref(refused)));
        EXPECT_EQ(refused.calls, 1) << "no processor left for one more watcher: one look only";
    }
    EXPECT_EQ(cs_spin_watchers().load(), 0);

    // With the processors given back the next waiter watches again, until the condition holds
    // or its watch runs out, and is counted only while it watches.
    int seen_inside = -1;
    Looks found(5);
    EXPECT_TRUE(cs_spin_wait(other, [&] {
        if (found.calls == 0) seen_inside = cs_spin_watchers().load();
        return found();
    }));
    EXPECT_EQ(found.calls, 5);
    EXPECT_EQ(seen_inside, 1);
    Looks never(1 << 30);
    EXPECT_FALSE(cs_spin_wait(other, std::ref(never)));
    EXPECT_GT(never.calls, 1);
    EXPECT_EQ(cs_spin_watchers().load(), 0);
}

// Requesters waiting for their answers hold only their share of the watchers; a stage of the
// request path still finds one while they all watch.
TEST(SdkSpin, AStageStillWatchesWhileEveryRequesterWatchAllowedIsTaken) {
    int cpus = cs_spin_cpus(), requesters = cs_spin_requesters_cap(cpus);
    if (requesters < 1 || requesters >= cpus / 2) GTEST_SKIP() << "no watch kept for the stages";
    static cs_spin_place asked(kCsSpinRoundTripUs, true), more(kCsSpinRoundTripUs, true),
        stage(kCsSpinRoundTripUs);
    {
        Holders h(asked, requesters);
        ASSERT_TRUE(h.all_inside());
        EXPECT_EQ(cs_spin_requesters_watching().load(), requesters);
        Looks refused(1000);
        EXPECT_FALSE(cs_spin_wait(more, std::ref(refused)));
        EXPECT_EQ(refused.calls, 1) << "a requester beyond its share looks once and sleeps";
        Looks found(5);
        EXPECT_TRUE(cs_spin_wait(stage, std::ref(found)));
        EXPECT_EQ(found.calls, 5) << "the stage watches";
    }
    EXPECT_EQ(cs_spin_requesters_watching().load(), 0);
    EXPECT_EQ(cs_spin_watchers().load(), 0);
    Looks again(5);
    EXPECT_TRUE(cs_spin_wait(more, std::ref(again)));
    EXPECT_EQ(again.calls, 5) << "the share is free again";
}

} // namespace
