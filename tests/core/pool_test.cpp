// The keyed worker pool on real threads: key exclusion, order, type limits, release callbacks,
// cancelling and the refusals with their lines.
#include "core/pon_thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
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
    thread_pool never{};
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
