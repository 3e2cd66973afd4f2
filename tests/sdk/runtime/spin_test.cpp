// The watch before a blocking wait: when a thread may watch, and that a watch takes its place
// among the process's watchers only while it lasts.
#include "sdk/runtime/cs_spin.h"

#include <gtest/gtest.h>

namespace {

TEST(SdkSpin, WatchOnlyWhileAProcessorIsFreeBesidesTheOwnWatchers) {
    struct Case {
        bool passes_on;
        int cpus, running, own;
        bool watch;
        const char *why;
    } cases[] = {
        {false, 1, 1, 0, false, "a single processor"},
        {true, 1, 1, 0, false, "a single processor"},
        {false, 15, 3, 0, true, "a quiet machine"},
        {true, 15, 3, 2, true, "a quiet machine"},
        {false, 15, 14, 0, true, "every processor but one taken"},
        {false, 15, 18, 3, true, "the processors beyond one taken by the own watchers"},
        {false, 15, 19, 3, false, "every processor taken by other work"},
        {false, 15, 40, 0, false, "a machine with more work than processors"},
        {true, 15, 18, 3, false, "the sender's watch with no processor left"},
        {true, 15, 14, 0, true, "the sender's watch with one processor left"},
        {false, 15, 3, 7, false, "the own watchers already hold half the processors"},
        {false, 15, 3, 6, true, "one more own watcher fits"},
        {false, 2, 1, 1, false, "two processors: one watcher at most"},
        {false, 2, 2, 0, true, "two processors: one watcher at most"},
        {false, 15, -1, 0, true, "the machine's count unreadable"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cs_spin_may_watch(c.passes_on, c.cpus, c.running, c.own), c.watch)
            << c.why << " (passes on " << c.passes_on << ", cpus " << c.cpus << ", running "
            << c.running << ", own " << c.own << ")";
}

// Looks made by a watch; the condition holds from the n-th look on.
struct Looks {
    int calls = 0, ready_from;
    explicit Looks(int n) : ready_from(n) {}
    bool operator()() { return ++calls >= ready_from; }
};

TEST(SdkSpin, AWatcherIsCountedWhileItWatchesOnly) {
    static cs_spin_place place(kCsSpinRoundTripUs);
    int seen_inside = -1;
    Looks found(5);
    bool held = cs_spin_wait(place, [&] {
        if (found.calls == 0) seen_inside = cs_spin_watchers().load();
        return found();
    });
    EXPECT_EQ(cs_spin_watchers().load(), 0);
    // Whether it watched depends on the machine's load at the moment: a watch counts itself
    // and looks until the condition holds, no watch makes one look only.
    if (found.calls == 1) {
        EXPECT_FALSE(held);
        EXPECT_EQ(seen_inside, 0);
    } else {
        EXPECT_TRUE(held);
        EXPECT_EQ(found.calls, 5);
        EXPECT_EQ(seen_inside, 1);
    }

    Looks never(1 << 30);
    EXPECT_FALSE(cs_spin_wait(place, std::ref(never)));
    EXPECT_EQ(cs_spin_watchers().load(), 0);
}

} // namespace
