// The watch before a blocking wait: how many threads of the process may watch at once.
#include "sdk/runtime/cs_spin.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

bool wait_for(const std::atomic<int> &v, int want) {
    for (int i = 0; i < 20000 && v.load() != want; ++i) usleep(1000);
    return v.load() == want;
}

// Looks counted by a place's watch; the ready condition holds from the n-th look on.
struct Looks {
    int calls = 0, ready_from;
    explicit Looks(int n) : ready_from(n) {}
    bool operator()() { return ++calls >= ready_from; }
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
    std::atomic<int> inside{0}, release{0};
    std::vector<std::thread> holders;
    for (int i = 0; i < cap; ++i)
        holders.emplace_back([&] {
            bool first = true;
            cs_spin_wait(held, [&] {
                if (first) inside.fetch_add(1);
                first = false;
                for (int t = 0; t < 20000 && !release.load(); ++t) usleep(1000);
                return true;
            });
        });
    ASSERT_TRUE(wait_for(inside, cap));
    EXPECT_EQ(cs_spin_watchers().load(), cap);

    Looks refused(1000);
    EXPECT_FALSE(cs_spin_wait(other, std::ref(refused)));
    EXPECT_EQ(refused.calls, 1) << "no processor left for one more watcher: one look only";

    release.store(1);
    for (auto &t : holders) t.join();
    EXPECT_EQ(cs_spin_watchers().load(), 0);

    // With the processors given back the next waiter watches again, whether its watch finds
    // the condition or runs out.
    Looks found(5);
    EXPECT_TRUE(cs_spin_wait(other, std::ref(found)));
    EXPECT_EQ(found.calls, 5);
    Looks never(1 << 30);
    EXPECT_FALSE(cs_spin_wait(other, std::ref(never)));
    EXPECT_GT(never.calls, 1);
    EXPECT_EQ(cs_spin_watchers().load(), 0);
}

} // namespace
