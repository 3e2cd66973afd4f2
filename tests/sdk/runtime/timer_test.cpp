// Software timers, pass by pass on a clock the test steps: firing passes, message timers,
// deletes from expiry functions, exhaustion, stale handles and the 32-bit tick wrap.
#include "runtime_fixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

int g_pass = 0;
std::vector<std::pair<intptr_t, int>> g_fired; // (tag, pass)

void record_fire(void *tag) {
    g_fired.emplace_back(reinterpret_cast<intptr_t>(tag), g_pass);
}

void run_passes(int n) {
    for (int i = 0; i < n; ++i) {
        ++g_pass;
        cs_timer_process();
    }
}

class SdkTimer : public ::testing::Test {
  protected:
    void SetUp() override {
        runtime_start(false);
        // A pass releases the timers a test before deleted: each test starts on an empty table.
        cs_timer_process();
        ASSERT_EQ(cs_timer_count(), 0) << "a test before left a timer running";
        g_pass = 0;
        g_fired.clear();
    }
};

int fire_pass(intptr_t tag) {
    for (auto &f : g_fired)
        if (f.first == tag) return f.second;
    return -1;
}

TEST_F(SdkTimer, PeriodsAreWholeTicksRoundedUp) {
    struct Case {
        uint32_t ms;
        int pass;
    } cases[] = {{10, 1}, {15, 2}, {1, 1}, {1000, 100}, {25, 3}};
    intptr_t tag = 1;
    for (const Case &c : cases) {
        g_pass = 0;
        ASSERT_NE(cs_timer_add(c.ms, record_fire, reinterpret_cast<void *>(tag)), 0u);
        run_passes(c.pass + 5);
        EXPECT_EQ(fire_pass(tag), c.pass) << c.ms << " ms";
        ++tag;
    }
    EXPECT_EQ(cs_timer_count(), 0); // once timers are gone after firing
    EXPECT_EQ(cs_timer_add(0, record_fire, nullptr), 0u);
    EXPECT_EQ(cs_timer_add(10, nullptr, nullptr), 0u);
}

TEST_F(SdkTimer, CircleMessageTimerPostsEveryPeriod) {
    uint32_t q;
    ASSERT_EQ(cs_queue_create(&q, "ess", 16, 4, 0), 0);
    cs_timer_t t = cs_msg_circle_timer_add(q, 1000, 0x55, 0);
    ASSERT_NE(t, 0u);
    run_passes(99);
    EXPECT_EQ(cs_queue_count(q), 0);
    run_passes(1);
    EXPECT_EQ(cs_queue_count(q), 1);
    run_passes(200);
    EXPECT_EQ(cs_queue_count(q), 3);
    cs_queue_msg m{};
    uint32_t len = 0;
    ASSERT_EQ(cs_queue_get(q, &m, 4, &len, 0), 0);
    EXPECT_EQ(m.mtype, 0x55);
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(cs_timer_del(t), 0);
    run_passes(1);
    EXPECT_EQ(cs_timer_count(), 0);
}

TEST_F(SdkTimer, FullQueueCountsMessageErrorsAndTheTimerGoesOn) {
    uint32_t q;
    ASSERT_EQ(cs_queue_create(&q, "small", 1, 4, 0), 0);
    cs_timer_t t = cs_msg_circle_timer_add(q, 10, 9, 0);
    testing::internal::CaptureStdout();
    run_passes(5);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(cs_queue_count(q), 1);
    testing::internal::CaptureStdout();
    cs_timer_show();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\r\n Msg Timer Error    : 4"), std::string::npos) << out;
    char row[96];
    snprintf(row, sizeof row, "\r\n0x%08x   %-8d %-8d %-8d %-9d %-11s %-8s", t, 1, 0, 1, 0,
             "circle", "Yes");
    EXPECT_NE(out.find(row), std::string::npos) << out;
    cs_timer_del(t);
}

cs_timer_t g_self = 0;
int g_self_fired = 0;
void delete_self(void *) {
    ++g_self_fired;
    cs_timer_del(g_self);
}

TEST_F(SdkTimer, DeleteFromItsOwnExpiry) {
    g_self_fired = 0;
    g_self = cs_timer_add(10, delete_self, nullptr);
    run_passes(1);
    EXPECT_EQ(g_self_fired, 1);
    EXPECT_EQ(cs_timer_count(), 0); // a once timer goes at the end of that firing

    g_self_fired = 0;
    g_self = cs_circle_timer_add(10, delete_self, nullptr, 0);
    run_passes(1);
    EXPECT_EQ(g_self_fired, 1);
    EXPECT_EQ(cs_timer_count(), 1); // a circle timer on the next pass
    run_passes(5);
    EXPECT_EQ(g_self_fired, 1);
    EXPECT_EQ(cs_timer_count(), 0);
}

TEST_F(SdkTimer, StoppedTimerIsFrozenAndADeleteReleasesItNextPass) {
    cs_timer_t t = cs_timer_add(100, record_fire, reinterpret_cast<void *>(7));
    run_passes(5);
    EXPECT_EQ(cs_timer_stop(t), 0);
    run_passes(50);
    EXPECT_EQ(fire_pass(7), -1);
    EXPECT_EQ(cs_timer_start(t), 0); // a start after a stop restarts the full period
    run_passes(9);
    EXPECT_EQ(fire_pass(7), -1);
    run_passes(1);
    EXPECT_EQ(fire_pass(7), 65);

    cs_timer_t s = cs_circle_timer_add(10, record_fire, reinterpret_cast<void *>(8), 0);
    cs_timer_stop(s);
    cs_timer_del(s);
    EXPECT_EQ(cs_timer_count(), 1);
    run_passes(1);
    EXPECT_EQ(cs_timer_count(), 0);
    EXPECT_EQ(fire_pass(8), -1);
    EXPECT_EQ(cs_timer_del(0), -1);
    EXPECT_EQ(cs_timer_start(0), -1);
    EXPECT_EQ(cs_timer_stop(0), -1);
    EXPECT_EQ(cs_timer_restart(0), -1);
}

TEST_F(SdkTimer, FiveHundredThirteenthTimerIsRefused) {
    std::vector<cs_timer_t> all;
    for (int i = 0; i < CS_TIMER_MAX; ++i) {
        cs_timer_t t = cs_timer_add(100000, record_fire, nullptr);
        ASSERT_NE(t, 0u) << i;
        all.push_back(t);
    }
    EXPECT_EQ(cs_timer_add(100000, record_fire, nullptr), 0u);
    EXPECT_EQ(cs_msg_timer_add(0, 10, 1, 0), 0u);
    EXPECT_EQ(cs_timer_count(), CS_TIMER_MAX);
    for (cs_timer_t t : all) cs_timer_del(t);
    run_passes(1);
    EXPECT_EQ(cs_timer_count(), 0);
}

TEST_F(SdkTimer, StaleHandleOfAFiredOnceTimerIsIgnored) {
    cs_timer_t a = cs_timer_add(10, record_fire, reinterpret_cast<void *>(1));
    run_passes(1);
    ASSERT_EQ(fire_pass(1), 1);
    // The next timer takes the same record.
    cs_timer_t b = cs_timer_add(30, record_fire, reinterpret_cast<void *>(2));
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a & 0xFFFF, b & 0xFFFF);
    EXPECT_EQ(cs_timer_del(a), -1);
    EXPECT_EQ(cs_timer_stop(a), -1);
    EXPECT_EQ(cs_timer_restart(a), -1);
    run_passes(3);
    EXPECT_EQ(fire_pass(2), 4); // b ran its own course
    EXPECT_EQ(cs_timer_del(b), -1);
}

struct Rec {
    epon_timer t;
    int fired = 0;
};

TEST_F(SdkTimer, SecondsWrapperCallsBackWithTheRecord) {
    Rec r;
    ASSERT_NE(epon_timer_add(
                  &r.t, [](epon_timer *t) { reinterpret_cast<Rec *>(t)->fired++; }, 90),
              0u);
    run_passes(8999);
    EXPECT_EQ(r.fired, 0);
    run_passes(1);
    EXPECT_EQ(r.fired, 1);
    EXPECT_EQ(epon_timer_del(&r.t), -1); // fired and released: ignored
}

// A slow expiry function moves the clock one tick per pass, so every pass has a duration and
// the passes cross the 32-bit wrap of the tick counter.
void slow_expiry(void *) {
    osal_tick_offset.fetch_add(1);
}

TEST_F(SdkTimer, TimersFireInOrderAcrossTheTickWrap) {
    osal_tick_offset.store(0xFFFFFFF8u);
    cs_timer_t slow = cs_circle_timer_add(10, slow_expiry, nullptr, 0);
    ASSERT_NE(cs_timer_add(50, record_fire, reinterpret_cast<void *>(50)), 0u);
    ASSERT_NE(cs_timer_add(100, record_fire, reinterpret_cast<void *>(100)), 0u);
    ASSERT_NE(cs_timer_add(200, record_fire, reinterpret_cast<void *>(200)), 0u);
    run_passes(30);
    EXPECT_LT(osal_tick_offset.load(), 0x100u); // the clock wrapped
    int p50 = fire_pass(50), p100 = fire_pass(100), p200 = fire_pass(200);
    ASSERT_GT(p50, 0);
    EXPECT_LT(p50, p100);
    EXPECT_LT(p100, p200);
    // Each pass counts its duration (1 tick) plus one: 5, 10 and 20 ticks take about 3, 5 and
    // 10 passes, never all at once.
    EXPECT_GE(p200, 9);
    EXPECT_LE(p200, 12);
    cs_timer_del(slow);
    run_passes(1);
    osal_tick_offset.store(0);
}

} // namespace
