// The keyed worker pool on real threads: key exclusion, order, type limits, release callbacks,
// cancelling and the refusals with their lines.
#include "core/pon_thread_pool.h"
#include "core/pon_thread_pool_internal.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
constexpr auto kDeadline = 20s; // a hang fails the test

// Records what happened, in order, and lets a test wait for a condition with a deadline.
struct Journal {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> events;
    std::set<uint32_t> open_gates;

    void add(const std::string &e) {
        std::lock_guard<std::mutex> lk(m);
        events.push_back(e);
        cv.notify_all();
    }
    template <class Pred> bool wait_for(Pred p) {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, kDeadline, [&] { return p(); });
    }
    bool has(const std::string &e) {
        for (auto &x : events)
            if (x == e) return true;
        return false;
    }
    size_t index(const std::string &e) {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == e) return i;
        return SIZE_MAX;
    }
    void open(uint32_t gate) {
        std::lock_guard<std::mutex> lk(m);
        open_gates.insert(gate);
        cv.notify_all();
    }
    // Blocks the calling work item until its gate is opened (or the deadline passes).
    void pass(uint32_t gate) {
        std::unique_lock<std::mutex> lk(m);
        cv.wait_for(lk, kDeadline, [&] { return open_gates.count(gate) > 0; });
    }
};

Journal *g_journal;

// Work argument: a name and a gate. Records "<name>+" on start and "<name>-" on return.
struct Item {
    std::string name;
    uint32_t gate;
};

int gated(uint32_t, void *arg) {
    auto *it = static_cast<Item *>(arg);
    g_journal->add(it->name + "+");
    g_journal->pass(it->gate);
    g_journal->add(it->name + "-");
    return 0;
}

struct PoolTest : ::testing::Test {
    thread_pool pool{};
    Journal journal;
    std::deque<Item> held; // outlive a failed assertion: TearDown lets their items end first
    void SetUp() override { g_journal = &journal; }
    void TearDown() override {
        // Let everything still gated finish, then stop the workers.
        for (uint32_t g = 0; g < 64; ++g) journal.open(g);
        qel_pon_thread_pool_destory(&pool);
        g_journal = nullptr;
    }
    size_t count(const std::string &suffix) {
        size_t n = 0;
        for (auto &e : journal.events)
            if (e.size() >= suffix.size() &&
                e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
                ++n;
        return n;
    }
};

TEST_F(PoolTest, WorkersAreNamedAndCounted) {
    qel_pon_thread_pool_init(&pool, 8);
    EXPECT_EQ(8, qel_pon_thread_pool_get_max_thread_num(&pool));
    std::set<std::string> names;
    auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (names.size() < 8 && std::chrono::steady_clock::now() < deadline) {
        names.clear();
        if (DIR *d = opendir("/proc/self/task")) {
            while (dirent *e = readdir(d)) {
                std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/comm");
                std::string n;
                if (std::getline(f, n) && n.rfind("thread_pool_", 0) == 0) names.insert(n);
            }
            closedir(d);
        }
    }
    std::set<std::string> want;
    for (int i = 0; i < 8; ++i) want.insert("thread_pool_" + std::to_string(i));
    EXPECT_EQ(want, names);

    testing::internal::CaptureStdout();
    qel_pon_thread_pool_init(&pool, 3);
    EXPECT_EQ("Error: init worker pool repeatedly.\r\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(8, qel_pon_thread_pool_get_max_thread_num(&pool));
}

TEST_F(PoolTest, SameKeyWaitsOtherKeysOvertake) {
    qel_pon_thread_pool_init(&pool, 8);
    Item x{"X", 1}, y{"Y", 2}, z{"Z", 3};
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 0, 1, &x));
    ASSERT_TRUE(journal.wait_for([&] { return journal.has("X+"); }));
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 0, 1, &y));
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 0, 2, &z));
    journal.open(3);
    // Z (key 2) runs to its end while X still holds key 1; Y stays queued behind X.
    ASSERT_TRUE(journal.wait_for([&] { return journal.has("Z-"); }));
    {
        std::lock_guard<std::mutex> lk(journal.m);
        EXPECT_FALSE(journal.has("Y+"));
    }
    journal.open(1);
    journal.open(2);
    ASSERT_TRUE(journal.wait_for([&] { return journal.has("Y-"); }));
    EXPECT_LT(journal.index("X-"), journal.index("Y+"));
    EXPECT_LT(journal.index("Z+"), journal.index("Y+"));
}

TEST_F(PoolTest, KeyBackToBackRunsOneAfterTheOther) {
    qel_pon_thread_pool_init(&pool, 8);
    Item a{"A", 1}, b{"B", 1};
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 0, 65535, &a));
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 0, 65535, &b));
    ASSERT_TRUE(journal.wait_for([&] { return journal.has("A+"); }));
    std::this_thread::sleep_for(50ms); // seven idle workers had their chance at B
    {
        std::lock_guard<std::mutex> lk(journal.m);
        EXPECT_FALSE(journal.has("B+"));
    }
    journal.open(1);
    ASSERT_TRUE(journal.wait_for([&] { return journal.has("B-"); }));
    EXPECT_EQ((std::vector<std::string>{"A+", "A-", "B+", "B-"}), journal.events);
}

std::atomic<int> g_released;
std::atomic<size_t> g_finished_at_release;
Journal *g_release_journal;

void count_release() {
    std::lock_guard<std::mutex> lk(g_release_journal->m);
    size_t ends = 0;
    for (auto &e : g_release_journal->events)
        if (e.back() == '-') ++ends;
    g_finished_at_release = ends;
    g_released++;
    g_release_journal->cv.notify_all();
}

TEST_F(PoolTest, TypeLimitOfSevenAndOneReleaseAfterTheLast) {
    g_released = 0;
    g_release_journal = &journal;
    qel_pon_thread_pool_init(&pool, 8);
    ASSERT_EQ(0, qel_pon_thread_pool_worker_type_set_limit(&pool, 1, 7));
    ASSERT_EQ(0, qel_pon_thread_pool_worker_type_set_release_cb(&pool, 1, count_release));
    std::vector<Item> items;
    for (int i = 0; i < 10; ++i) items.push_back({"U" + std::to_string(i), 1});
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 1, 100 + i, &items[i]));
    ASSERT_TRUE(journal.wait_for([&] { return count("+") == 7; }));
    // A type-0 item still gets the eighth worker while the upgrades are held at seven.
    Item other{"O", 5};
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 0, 7, &other));
    journal.open(5);
    ASSERT_TRUE(journal.wait_for([&] { return journal.has("O-"); }));
    {
        std::lock_guard<std::mutex> lk(journal.m);
        EXPECT_EQ(7u, count("+") - 1);
    }
    journal.open(1);
    ASSERT_TRUE(journal.wait_for([&] { return g_released.load() == 1; }));
    // Never more than seven type-1 items between their start and end.
    int running = 0, most = 0;
    for (auto &e : journal.events) {
        if (e[0] != 'U') continue;
        running += e.back() == '+' ? 1 : -1;
        most = std::max(most, running);
    }
    EXPECT_EQ(7, most);
    EXPECT_EQ(11u, g_finished_at_release.load()); // ten upgrades and the type-0 item
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(1, g_released.load());
}

TEST_F(PoolTest, CancelledItemsAreNotRunButCount) {
    g_released = 0;
    g_release_journal = &journal;
    qel_pon_thread_pool_init(&pool, 4);
    ASSERT_EQ(0, qel_pon_thread_pool_worker_type_set_release_cb(&pool, 1, count_release));
    Item first{"F", 1}, by_key{"K", 1}, by_type{"T", 1}, kept{"Z", 1};
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 1, 9, &first));
    ASSERT_TRUE(journal.wait_for([&] { return journal.has("F+"); }));
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 1, 9, &by_key));
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 0, 9, &kept));
    EXPECT_EQ(0, qel_pon_thread_pool_clear_worker(&pool, 9));
    // Added after the cancel: runs. Then cancelled by type while its key is busy.
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 0, 9, &kept));
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 1, 9, &by_type));
    EXPECT_EQ(0, qel_pon_thread_pool_clear_type_worker(&pool, 1));
    journal.open(1);
    ASSERT_TRUE(journal.wait_for([&] { return g_released.load() == 1 && journal.has("Z-"); }));
    // The running item was not affected; cancelled ones never started.
    EXPECT_TRUE(journal.has("F-"));
    EXPECT_FALSE(journal.has("K+"));
    EXPECT_FALSE(journal.has("T+"));
    EXPECT_EQ(1u, count("Z+")); // the first Z was cancelled with key 9, the second ran
}

TEST(Pool, RefusalsPrintTheirLines) {
    thread_pool pool{};
    qel_pon_thread_pool_init(&pool, 8);
    auto noop = [](uint32_t, void *) { return 0; };
    struct Case {
        const char *what;
        std::function<int()> call;
        int result;
        const char *line;
    } cases[] = {
        {"key -2",
         [&] { return qel_pon_thread_pool_add_worker(&pool, noop, 0, 0xFFFFFFFEu, nullptr); }, -1,
         "Add worker failed due to invalid key.\r\n"},
        {"type 2", [&] { return qel_pon_thread_pool_add_worker(&pool, noop, 2, 1, nullptr); }, -1,
         "Add worker failed due to invalid worker type.\r\n"},
        {"limit, no pool", [] { return qel_pon_thread_pool_worker_type_set_limit(nullptr, 0, 1); },
         1, "Invalid thread pool.\r\n"},
        {"limit, type 2", [&] { return qel_pon_thread_pool_worker_type_set_limit(&pool, 2, 1); },
         -1, "set worker type limit failed due to invalid worker type.\r\n"},
        {"limit 9 of 8", [&] { return qel_pon_thread_pool_worker_type_set_limit(&pool, 1, 9); }, -1,
         "set worker type limit failed due to invalid limit number.\r\n"},
        {"limit 8 of 8", [&] { return qel_pon_thread_pool_worker_type_set_limit(&pool, 1, 8); }, 0,
         ""},
        {"limit 0", [&] { return qel_pon_thread_pool_worker_type_set_limit(&pool, 1, 0); }, 0, ""},
        {"release, no pool",
         [] { return qel_pon_thread_pool_worker_type_set_release_cb(nullptr, 0, nullptr); }, -1,
         "Invalid thread pool.\r\n"},
        {"release, type 2",
         [&] { return qel_pon_thread_pool_worker_type_set_release_cb(&pool, 2, nullptr); }, -1,
         "set worker type limit failed due to invalid worker type.\r\n"},
        {"key 65535",
         [&] { return qel_pon_thread_pool_add_worker(&pool, noop, 0, 65535, nullptr); }, 0, ""},
    };
    for (auto &c : cases) {
        testing::internal::CaptureStdout();
        int rc = c.call();
        EXPECT_EQ(c.result, rc) << c.what;
        EXPECT_EQ(c.line, testing::internal::GetCapturedStdout()) << c.what;
    }
    EXPECT_EQ(0, qel_pon_thread_pool_destory(&pool));
    EXPECT_EQ(-1, qel_pon_thread_pool_destory(&pool));
    // No worker would ever take an item of a pool shut down or not yet made.
    EXPECT_EQ(0, qel_pon_thread_pool_get_max_thread_num(&pool));
    EXPECT_EQ(-1, qel_pon_thread_pool_add_worker(&pool, noop, 0, 1, nullptr));
    thread_pool never{};
    EXPECT_EQ(-1, qel_pon_thread_pool_add_worker(&never, noop, 0, 1, nullptr));
    EXPECT_EQ(0, qel_pon_thread_pool_destory(&never));
}

std::atomic<int> g_destroy_released[2];

TEST(Pool, ShutdownFreesQueuedItemsAndCallsBothReleases) {
    thread_pool pool{};
    qel_pon_thread_pool_init(&pool, 1);
    static std::atomic<int> ran;
    static std::atomic<bool> hold;
    ran = 0;
    hold = true;
    g_destroy_released[0] = g_destroy_released[1] = 0;
    qel_pon_thread_pool_worker_type_set_release_cb(&pool, 0, [] { g_destroy_released[0]++; });
    qel_pon_thread_pool_worker_type_set_release_cb(&pool, 1, [] { g_destroy_released[1]++; });
    auto slow = [](uint32_t, void *) {
        ran++;
        while (hold) std::this_thread::sleep_for(1ms);
        return 0;
    };
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, slow, 0, 1, nullptr));
    auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (ran.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(1, ran.load());
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, slow, 1, 2, nullptr));
    std::thread releaser([] {
        std::this_thread::sleep_for(50ms);
        hold = false;
    });
    EXPECT_EQ(0, qel_pon_thread_pool_destory(&pool)); // waits for the running item
    releaser.join();
    EXPECT_EQ(1, ran.load()); // the queued item was freed, not run
    EXPECT_EQ(0, qel_pon_thread_pool_get_max_thread_num(&pool));
    // Type 0 once when its item finished, once more at shutdown; type 1 at shutdown.
    EXPECT_EQ(2, g_destroy_released[0].load());
    EXPECT_EQ(1, g_destroy_released[1].load());
}

// Work left runnable must not wait behind a long job while a worker is idle: a finish that frees
// a key and a type slot at once starts both waiting items, and a raised limit starts what it held.
TEST_F(PoolTest, EverythingMadeRunnableStartsWhileAnotherHolds) {
    struct Case {
        const char *what;
        uint32_t new_limit; // after the first item started; 1 keeps the limit, UINT32_MAX unused
        bool finish_first;  // the first item finishes (it frees key 1 and the type-1 slot)
    } cases[] = {
        {"finish frees a key and a slot", UINT32_MAX, true},
        {"limit removed", 0, false},
        {"limit raised", 2, false},
    };
    qel_pon_thread_pool_init(&pool, 3);
    uint32_t gate = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0, qel_pon_thread_pool_worker_type_set_limit(&pool, 1, 1));
        std::string p = std::to_string(gate);
        // A holds key 1 and the only type-1 slot; B waits for the key, C for the slot.
        Item &a = held.emplace_back(Item{"A" + p, gate});
        Item &b = held.emplace_back(Item{"B" + p, gate + 1});
        Item &cc = held.emplace_back(Item{"C" + p, gate + 2});
        ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 1, 1, &a));
        ASSERT_TRUE(journal.wait_for([&] { return journal.has(a.name + "+"); }));
        ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 0, 1, &b));
        ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&pool, gated, 1, 2, &cc));
        journal.open(cc.gate); // C ends as soon as it starts
        if (c.finish_first)
            journal.open(a.gate);
        else
            ASSERT_EQ(0, qel_pon_thread_pool_worker_type_set_limit(&pool, 1, c.new_limit));
        // C runs to its end while B (or A) still holds its worker; after A's finish B starts
        // too (perhaps just after C ended).
        ASSERT_TRUE(journal.wait_for([&] {
            return journal.has(cc.name + "-") && (!c.finish_first || journal.has(b.name + "+"));
        }));
        {
            std::lock_guard<std::mutex> lk(journal.m);
            EXPECT_FALSE(journal.has(b.name + "-"));
            EXPECT_EQ(c.finish_first, journal.has(b.name + "+"));
        }
        journal.open(a.gate);
        journal.open(b.gate);
        ASSERT_TRUE(journal.wait_for([&] { return journal.has(b.name + "-"); }));
        gate += 3;
    }
}

std::atomic<int> g_creations;
int fail_second_worker(pthread_t *tid, const char *name, int priority, size_t stack,
                       void *(*fn)(void *), void *arg) {
    if (g_creations++ == 1) return EAGAIN;
    return lyr_rt_thread_create(tid, name, priority, stack, fn, arg);
}

TEST_F(PoolTest, WorkerThatCannotStartIsLoggedAndThePoolRunsWithout) {
    zlog_set_sink(nullptr); // standard error
    g_creations = 0;
    thread_pool_thread_create = fail_second_worker;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    qel_pon_thread_pool_init(&pool, 3);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    thread_pool_thread_create = lyr_rt_thread_create;
    EXPECT_EQ(std::string("rc=11 ") + strerror(EAGAIN) + "\r\n", out);
    EXPECT_NE(std::string::npos, err.find("thread_pool_1")) << err;
    EXPECT_EQ(3, qel_pon_thread_pool_get_max_thread_num(&pool)); // the entry stays counted
    // The two started workers run two keys at once.
    ASSERT_EQ(0,
              qel_pon_thread_pool_add_worker(&pool, gated, 0, 1, &held.emplace_back(Item{"X", 1})));
    ASSERT_EQ(0,
              qel_pon_thread_pool_add_worker(&pool, gated, 0, 2, &held.emplace_back(Item{"Y", 1})));
    ASSERT_EQ(0,
              qel_pon_thread_pool_add_worker(&pool, gated, 0, 3, &held.emplace_back(Item{"Z", 2})));
    ASSERT_TRUE(journal.wait_for([&] { return journal.has("X+") && journal.has("Y+"); }));
    journal.open(2);
    journal.open(1);
    ASSERT_TRUE(journal.wait_for([&] { return journal.has("Z-"); }));
}

// Many short rounds, each waited out: a wake lost at the end of a round leaves its items queued
// with every worker asleep, and the round's deadline fails the test. Rounds mix hot and spread
// keys, both types under changing limits, adders on several threads, limits raised mid-round and
// release callbacks that give up the mutex while others finish.
struct Rounds {
    std::mutex m;
    std::condition_variable cv;
    int done = 0;
    std::atomic<int> active[6]{};
    std::atomic<int> type_running[2]{};
    std::atomic<int> limit[2]{};
    std::atomic<int> violations{0};
    std::atomic<int> releases{0};
};
Rounds *g_rounds;

// Runs without the pool mutex, so other workers finish and scan meanwhile.
void round_release() {
    if (g_rounds->releases++ % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

int round_work(uint32_t key, void *arg) {
    Rounds &r = *g_rounds;
    int type = static_cast<int>(reinterpret_cast<uintptr_t>(arg) & 1);
    int spin = static_cast<int>(reinterpret_cast<uintptr_t>(arg) >> 1);
    if (r.active[key].fetch_add(1) != 0) r.violations++;
    int lim = r.limit[type].load();
    if (r.type_running[type].fetch_add(1) >= lim && lim != 0) r.violations++;
    if (spin % 5 == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(spin));
    else
        for (int i = 0; i < spin * 10; ++i) asm volatile("" ::: "memory");
    r.type_running[type]--;
    r.active[key]--;
    std::lock_guard<std::mutex> lk(r.m);
    r.done++;
    r.cv.notify_all();
    return 0;
}

TEST(Pool, ShortRoundsNeverLeaveWorkAsleep) {
    Rounds r;
    g_rounds = &r;
    thread_pool pool{};
    qel_pon_thread_pool_init(&pool, 8);
    ASSERT_EQ(0, qel_pon_thread_pool_worker_type_set_release_cb(&pool, 0, round_release));
    ASSERT_EQ(0, qel_pon_thread_pool_worker_type_set_release_cb(&pool, 1, round_release));
    std::mt19937 rng(2024);
    int added = 0;
    for (int round = 0; round < 400; ++round) {
        // Limits only go up within a round, so a running count above the limit is a fault.
        int lim1 = static_cast<int>(rng() % 4);
        r.limit[1] = lim1; // nothing runs between rounds
        ASSERT_EQ(0, qel_pon_thread_pool_worker_type_set_limit(&pool, 1, lim1));
        uint32_t keys = 1 + rng() % 6;
        int n = 1 + static_cast<int>(rng() % 24);
        int adders = 1 + static_cast<int>(rng() % 3);
        std::vector<std::vector<uintptr_t>> plan(adders);
        std::vector<std::vector<uint32_t>> plan_keys(adders);
        for (int i = 0; i < n; ++i) {
            uintptr_t type = rng() % 3 == 0;
            uintptr_t spin = rng() % 100;
            plan[i % adders].push_back(type | (spin << 1));
            plan_keys[i % adders].push_back(rng() % keys);
        }
        std::vector<std::thread> threads;
        for (int a = 0; a < adders; ++a)
            threads.emplace_back([&, a] {
                for (size_t i = 0; i < plan[a].size(); ++i)
                    EXPECT_EQ(0, qel_pon_thread_pool_add_worker(
                                     &pool, round_work, static_cast<uint32_t>(plan[a][i] & 1),
                                     plan_keys[a][i], reinterpret_cast<void *>(plan[a][i])));
            });
        if (lim1 != 0 && rng() % 4 == 0) {
            // Raised while items may be held by the old limit.
            r.limit[1] = 0;
            ASSERT_EQ(0, qel_pon_thread_pool_worker_type_set_limit(&pool, 1, 0));
        }
        for (auto &t : threads) t.join();
        added += n;
        std::unique_lock<std::mutex> lk(r.m);
        if (!r.cv.wait_for(lk, kDeadline, [&] { return r.done == added; })) {
            ADD_FAILURE() << "round " << round << ": " << added - r.done << " items left queued";
            break;
        }
    }
    EXPECT_EQ(0, r.violations.load());
    EXPECT_EQ(0, qel_pon_thread_pool_destory(&pool));
}

// Randomized: many items over few keys and both types with a limit; no key ever runs twice at
// once, no type exceeds its limit, items of one key and type run in the order they were added, and
// every item runs exactly once.
struct Stress {
    static constexpr int kKeys = 12, kItems = 20000;
    std::atomic<int> active[kKeys]{};
    std::atomic<int> type1_running{0};
    std::atomic<int> violations{0};
    std::atomic<int> done{0};
    std::mutex order_m;
    std::vector<int> last_seq = std::vector<int>(kKeys * 2, -1);
    std::atomic<int> out_of_order{0};
};
Stress *g_stress;

struct StressItem {
    int key, seq, type, spin;
};

int stress_work(uint32_t key, void *arg) {
    auto *it = static_cast<StressItem *>(arg);
    Stress &s = *g_stress;
    if (s.active[key].fetch_add(1) != 0) s.violations++;
    if (it->type == 1 && s.type1_running.fetch_add(1) >= 3) s.violations++;
    {
        std::lock_guard<std::mutex> lk(s.order_m);
        int &last = s.last_seq[key * 2 + it->type];
        if (it->seq <= last) s.out_of_order++;
        last = it->seq;
    }
    for (int i = 0; i < it->spin; ++i) asm volatile("" ::: "memory");
    if (it->spin % 7 == 0) std::this_thread::yield();
    if (it->type == 1) s.type1_running--;
    s.active[key]--;
    s.done++;
    return 0;
}

TEST(Pool, RandomizedStressKeepsKeysExclusive) {
    Stress s;
    g_stress = &s;
    thread_pool pool{};
    qel_pon_thread_pool_init(&pool, 8);
    ASSERT_EQ(0, qel_pon_thread_pool_worker_type_set_limit(&pool, 1, 3));
    std::mt19937 rng(12345);
    std::vector<StressItem> items(Stress::kItems);
    std::vector<int> next_seq(Stress::kKeys * 2, 0);
    // Two adders at once, each with its own half of the keys so per-key order is defined.
    std::vector<std::thread> adders;
    for (int i = 0; i < Stress::kItems; ++i) {
        int key = static_cast<int>(rng() % Stress::kKeys);
        int type = static_cast<int>(rng() % 4 == 0);
        items[i] = {key, next_seq[key * 2 + type]++, type, static_cast<int>(rng() % 2000)};
    }
    for (int half = 0; half < 2; ++half)
        adders.emplace_back([&, half] {
            for (auto &it : items)
                if (it.key % 2 == half)
                    qel_pon_thread_pool_add_worker(&pool, stress_work, it.type, it.key, &it);
        });
    for (auto &t : adders) t.join();
    auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (s.done.load() < Stress::kItems && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    EXPECT_EQ(Stress::kItems, s.done.load());
    EXPECT_EQ(0, s.violations.load());
    EXPECT_EQ(0, s.out_of_order.load());
    EXPECT_EQ(0, qel_pon_thread_pool_destory(&pool));
}

} // namespace
