// VLAN pools: range checks, allocation per PON port lowest index first, release, exhaustion with
// and without reuse, bindings that lock a pool, and the adapter's cases.
#include <gtest/gtest.h>

#include "driver/eponCmdId.h"
#include "driver/epon_drv_vlanpool.h"
#include "driver/hwAdapter.h"

namespace {

// Drives the VLAN pool store through its driver calls, and in the last test through the adapter's
// set and get commands. The store outlives a single test: it is initialised once for the suite, so
// SetUp empties it before each test and pool ids can be used again. A test adds a pool, requests
// or releases VIDs per PON port, and uses the bind count to lock the pool against modify and del.
// Expected results are plain numbers: 4 for an argument out of range, 115 for an id already in
// use, 116 for a pool that is not there, 117 for a bound pool and 1 for exhaustion.
class VlanPool : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(0u, qel_epon_drv_vlanpool_init());
        qel_epon_hw_api_func_init();
    }
    void SetUp() override {
        // The counter is a uint8_t, so VLANPOOL_NUM must stay at 255 or below for this loop to
        // end.
        for (uint8_t p = 0; p < VLANPOOL_NUM; p++) {
            // A bound pool refuses deletion with 117, so its bindings are taken off one by one
            // first. Reading the count back ends the loop at zero, whatever bind_minus returns
            // there.
            while (qel_epon_drv_vlanpool_bind_minus(p) == 0) {
                vlan_pool_entry e{};
                e.pool = p;
                qel_epon_drv_vlanpool_get(&e);
                if (e.bind_count == 0) break;
            }
            // The result is ignored because an id that holds no pool answers 116.
            qel_epon_drv_vlanpool_del(p);
        }
    }
    static vlan_pool_entry pool(uint8_t id, uint16_t start, uint16_t end, uint8_t reuse = 0) {
        vlan_pool_entry e{};
        e.pool = id;
        e.start_vid = start;
        e.end_vid = end;
        e.reuse = reuse;
        return e;
    }
};

TEST_F(VlanPool, RangesAndIdsAreChecked) {
    // A range needs its start below its end: 10 to 10 is refused just like 11 to 10, so the
    // smallest pool has two VIDs. 4095 is the last VID and 127 the last pool id accepted.
    struct Case {
        uint8_t id;
        uint16_t start, end;
        uint32_t rc;
    } cases[] = {{0, 0, 4095, 0},    {1, 10, 10, 4}, {2, 11, 10, 4}, {3, 0, 4096, 4},
                 {4, 4096, 4097, 4}, {127, 1, 2, 0}, {128, 1, 2, 4}, {200, 1, 2, 4}};
    for (const Case &c : cases) {
        vlan_pool_entry e = pool(c.id, c.start, c.end);
        EXPECT_EQ(c.rc, qel_epon_drv_vlanpool_add(&e)) << +c.id;
    }
    // Pool 0 exists from the first row, so a valid range still gives 115.
    vlan_pool_entry again = pool(0, 5, 6);
    EXPECT_EQ(115u, qel_epon_drv_vlanpool_add(&again));
    vlan_pool_entry free_slot = pool(9, 0, 0);
    EXPECT_EQ(116u, qel_epon_drv_vlanpool_get(&free_slot));
    // An id out of range gives 4, whereas the unused id 9 gives 116.
    vlan_pool_entry big = pool(200, 0, 0);
    EXPECT_EQ(4u, qel_epon_drv_vlanpool_get(&big));
    EXPECT_EQ(116u, qel_epon_drv_vlanpool_del(9));
    EXPECT_EQ(4u, qel_epon_drv_vlanpool_bind_plus(128));
    EXPECT_EQ(116u, qel_epon_drv_vlanpool_bind_plus(9));
}

TEST_F(VlanPool, AllocatesPerPortLowestFirstAndReleases) {
    vlan_pool_entry e = pool(5, 99, 109);
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_add(&e));
    uint16_t v = 0;
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_vid_request(0, 5, &v));
    EXPECT_EQ(99, v);
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_vid_request(0, 5, &v));
    EXPECT_EQ(100, v);
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_vid_request(1, 5, &v));
    EXPECT_EQ(99, v) << "each PON port has its own allocation";
    // Port 0 holds 99 and 100. Releasing 99 opens a gap below 100, so the next two requests give
    // 99 and then 101.
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_vid_release(0, 5, 99));
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_vid_request(0, 5, &v));
    EXPECT_EQ(99, v);
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_vid_request(0, 5, &v));
    EXPECT_EQ(101, v);
    // Bounds of every argument; the store's "none" (0xFFFF) is refused by release.
    EXPECT_EQ(4u, qel_epon_drv_vlanpool_vid_request(8, 5, &v));
    EXPECT_EQ(4u, qel_epon_drv_vlanpool_vid_request(255, 5, &v));
    EXPECT_EQ(4u, qel_epon_drv_vlanpool_vid_request(0, 128, &v));
    EXPECT_EQ(116u, qel_epon_drv_vlanpool_vid_request(0, 6, &v));
    EXPECT_EQ(4u, qel_epon_drv_vlanpool_vid_release(0, 5, 0xFFFF));
    EXPECT_EQ(4u, qel_epon_drv_vlanpool_vid_release(0, 5, 4096));
    EXPECT_EQ(4u, qel_epon_drv_vlanpool_vid_release(8, 5, 99));
    EXPECT_EQ(116u, qel_epon_drv_vlanpool_vid_release(0, 6, 99));
}

TEST_F(VlanPool, ExhaustionWithAndWithoutReuse) {
    // The pool holds 300 and 301, so the third request decides: without reuse it fails with 1 and
    // leaves the output alone, with reuse it succeeds and hands out 300 again.
    struct Case {
        uint8_t reuse;
        uint32_t third_rc;
        uint16_t third_vid;
    } cases[] = {{0, 1, 0xBEEF}, {1, 0, 300}};
    for (const Case &c : cases) {
        // Both rows add pool 7; without emptying the store in between, the second add would return
        // 115.
        SetUp();
        vlan_pool_entry e = pool(7, 300, 301, c.reuse);
        ASSERT_EQ(0u, qel_epon_drv_vlanpool_add(&e));
        uint16_t v = 0;
        ASSERT_EQ(0u, qel_epon_drv_vlanpool_vid_request(3, 7, &v));
        ASSERT_EQ(0u, qel_epon_drv_vlanpool_vid_request(3, 7, &v));
        // 0xBEEF lies outside the VID range, so a failed request that wrote to its output would
        // show.
        v = 0xBEEF;
        EXPECT_EQ(c.third_rc, qel_epon_drv_vlanpool_vid_request(3, 7, &v)) << +c.reuse;
        EXPECT_EQ(c.third_vid, v) << +c.reuse;
        // Another port of the exhausted pool is untouched.
        ASSERT_EQ(0u, qel_epon_drv_vlanpool_vid_request(4, 7, &v));
        EXPECT_EQ(300, v);
    }
    // The widest pool hands out all 4096 indexes of a port, then is exhausted.
    vlan_pool_entry wide = pool(8, 0, 4095);
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_add(&wide));
    uint16_t v = 0;
    for (uint32_t i = 0; i < 4096; i++) {
        ASSERT_EQ(0u, qel_epon_drv_vlanpool_vid_request(2, 8, &v)) << i;
        ASSERT_EQ(i, v);
    }
    EXPECT_EQ(1u, qel_epon_drv_vlanpool_vid_request(2, 8, &v));
}

TEST_F(VlanPool, BoundPoolsCannotChangeAndChangesForgetAllocations) {
    vlan_pool_entry e = pool(10, 20, 29);
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_add(&e));
    uint16_t v = 0;
    // Takes VID 20 before the change of range, so that the later request can show whether this
    // allocation was dropped.
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_vid_request(0, 10, &v));
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_bind_plus(10));
    vlan_pool_entry m = pool(10, 40, 49, 1);
    EXPECT_EQ(117u, qel_epon_drv_vlanpool_modefy(&m));
    EXPECT_EQ(117u, qel_epon_drv_vlanpool_del(10));
    vlan_pool_entry got{};
    got.pool = 10;
    // Reads the pool back to prove that the refused modify and del left it as it was, with start
    // 20 and not 40.
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_get(&got));
    EXPECT_EQ(1u, got.bind_count);
    EXPECT_EQ(1, got.in_use);
    EXPECT_EQ(20, got.start_vid);
    // Removing the only binding unlocks the pool, and the same modify that gave 117 now succeeds.
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_bind_minus(10));
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_modefy(&m));
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_vid_request(0, 10, &v));
    EXPECT_EQ(40, v) << "the new range, allocations forgotten";
    // The pool is unbound here, so the 4 comes from the reversed range and not from a lock.
    vlan_pool_entry bad = pool(10, 50, 40);
    EXPECT_EQ(4u, qel_epon_drv_vlanpool_modefy(&bad));
    vlan_pool_entry missing = pool(11, 1, 2);
    EXPECT_EQ(116u, qel_epon_drv_vlanpool_modefy(&missing));
    EXPECT_EQ(0u, qel_epon_drv_vlanpool_del(10));
    EXPECT_EQ(116u, qel_epon_drv_vlanpool_get(&got));
}

TEST_F(VlanPool, AdapterCasesReachThePools) {
    vlan_pool_entry e = pool(12, 1, 9);
    EXPECT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_VLANPOOL_ADD, &e));
    // The bind and delete commands take a pointer to the bare pool id, while add, modify and get
    // take a whole vlan_pool_entry.
    uint8_t id = 12;
    EXPECT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_VLANPOOL_BIND_PLUS, &id));
    // Only the start differs, 2 instead of 1, which is enough for the later get to tell that the
    // modify went through.
    vlan_pool_entry m = pool(12, 2, 9);
    EXPECT_EQ(117u, qel_epon_hw_olt_set(255, OLT_SET_VLANPOOL_MODIFY, &m));
    EXPECT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_VLANPOOL_BIND_MINUS, &id));
    EXPECT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_VLANPOOL_MODIFY, &m));
    vlan_pool_entry got{};
    got.pool = 12;
    EXPECT_EQ(0u, qel_epon_hw_olt_get(255, OLT_GET_VLANPOOL, &got));
    EXPECT_EQ(2, got.start_vid);
    EXPECT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_VLANPOOL_DEL, &id));
    // The driver's 116 comes back through the adapter unchanged, as 117 did above.
    EXPECT_EQ(116u, qel_epon_hw_olt_get(255, OLT_GET_VLANPOOL, &got));
}

} // namespace
