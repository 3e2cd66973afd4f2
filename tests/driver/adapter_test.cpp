// Dimensions, conversions, the debug filter, the queue and the key hash; the adapter's entry
// functions, case tables and shared checks, and its upward path.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu_db.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"
#include "tests/driver/profile_stores.h"

namespace {

// Puts an ONU of the real authorisation table into the state its LLID lookup answers: 19 no
// entry, 18 authorised and offline, 0 online with the LLID.
void authorise(uint8_t port, uint8_t onu, uint32_t state, uint8_t llid = 0) {
    // The stores and tables are built on the first call and then shared by the tests of this
    // process. They must exist before the delete below.
    static bool once = [] {
        start_profiles_and_db(); // the stores a delete releases bindings in
        qel_epon_drv_onu_db_llid_info_tbl_init(2, 4, 64);
        qel_epon_drv_onu_db_auth_info_tbl_init(8, 64);
        return true;
    }();
    (void)once;
    // Starting from a delete makes the outcome independent of what an earlier test left behind.
    // There may be no entry to delete, so the result is not checked.
    qel_pon_drv_onu_db_onu_auth_info_tbl_del(port, onu, 1);
    if (state == 19) return;
    // Port and ONU number are part of the address, so two ONUs never share one.
    uint8_t mac[6] = {0, 1, 2, 3, port, onu};
    // A failed ASSERT leaves only this helper; the calling test goes on with the ONU in the wrong
    // state.
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(port, onu, mac, 0, 0, 0, 0));
    if (state == 0) {
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(port, onu, llid, 1));
    }
}

// The dimensions are 2 chips of 4 PONs with 64 LLIDs each. Port 5 is 1 * 4 + 1, so chip 1, PON 1.
// Unit 511 is 7 * 64 + 63, so port 7, number 63, and 2 * 4 * 64 gives the 512 LLIDs of the system.
TEST(DriverDim, ConversionsFollowTheSystemDimensions) {
    EXPECT_EQ(1, PORT_ID_TO_DEV_ID(5));
    EXPECT_EQ(1, PORT_ID_TO_PON_ID(5));
    EXPECT_EQ(0, PORT_ID_TO_SLOT_ID(5));
    EXPECT_EQ(5, PORT_ID_TO_SLOT_PORT(5));
    EXPECT_EQ(5, PON_ID_TO_PORT_ID(1, 1));
    EXPECT_EQ(5, PON_ID_TO_SLOT_PORT(1, 1));
    EXPECT_EQ(1, SLOT_DEV_TO_DEV_ID(0, 1));
    EXPECT_EQ(0, DEV_ID_TO_SLOT_ID(1));
    EXPECT_EQ(511, ONU_ID_2_ONU_UNIT(7, 63));
    EXPECT_EQ(63, ONU_UNIT_2_ONU_ID(511));
    EXPECT_EQ(7, ONU_UNIT_2_PORT_ID(511));
    EXPECT_EQ(511, LLID_2_PHY_UNIT(1, 3, 63));
    EXPECT_EQ(511, PHY_ID_2_PHY_UNIT(7, 63));
    EXPECT_EQ(LLID_PORT_2_PHY_UNIT(5, 9), LLID_2_PHY_UNIT(1, 1, 9));
    EXPECT_EQ(1, PHY_UNIT_2_DEV_ID(511));
    EXPECT_EQ(3, PHY_UNIT_2_PON_ID(511));
    EXPECT_EQ(7, PHY_UNIT_2_PORT_ID(511));
    EXPECT_EQ(63, PHY_UNIT_2_LLID(511));
    EXPECT_EQ(512, qel_pon_drv_onu_db_sys_max_llid_num());
    EXPECT_EQ(64, qel_epon_hw_pon_max_llid_num());
    EXPECT_EQ(4, qel_epon_drv_db_dev_max_pon_num_get());
    EXPECT_EQ(2, qel_epon_drv_db_slot_max_dev_num_get());
}

TEST(DriverDim, ConversionsReadTheDimensionsTheTablesSet) {
    // The dimensions are global and other tests count on the usual ones, so they are put back at
    // the end.
    drv_dim saved = g_drv_dim;
    // The chips and PONs are divided out of the totals: 4 chips over 2 slots give 2 per slot, and
    // 16 ports over 4 chips give 4 PONs per chip. Port 9 is then chip 2, PON 1, the second port of
    // slot 1, which has 8 ports.
    ASSERT_EQ(0u, qel_epon_drv_dim_olt_set(2, 4, 16, 1)); // 2 slots of 2 chips of 4 PONs
    ASSERT_EQ(0u, qel_epon_drv_dim_llid_set(4, 4, 32));
    EXPECT_EQ(1, PORT_ID_TO_SLOT_ID(9));
    EXPECT_EQ(1, PORT_ID_TO_SLOT_PORT(9));
    EXPECT_EQ(2, PORT_ID_TO_DEV_ID(9));
    EXPECT_EQ(4 + 1, PON_ID_TO_SLOT_PORT(3, 1));
    EXPECT_EQ(1, qel_epon_drv_db_visual_slot_id_offset());
    // Chip 2, PON 1 is port 2 * 4 + 1 = 9, and each port now spans 32 units, so LLID 5 is unit
    // 293.
    EXPECT_EQ(32 * 9 + 5, LLID_2_PHY_UNIT(2, 1, 5));
    EXPECT_EQ(512, qel_pon_drv_onu_db_sys_max_llid_num());
    // A count that would make a divisor 0 is refused and changes nothing.
    EXPECT_EQ(4u, qel_epon_drv_dim_olt_set(2, 1, 16, 0));
    EXPECT_EQ(4u, qel_epon_drv_dim_llid_set(4, 0, 32));
    // One chip over 2 slots would give 1 / 2 = 0 chips per slot. The 2 left here comes from the
    // accepted call above.
    EXPECT_EQ(2, g_drv_dim.slot_dev_num);
    g_drv_dim = saved;
}

TEST(DriverDebug, FilterKindsAndWildcards) {
    drv_debug_filter req{};
    req.kinds = DRV_DEBUG_PON;
    req.pon_on = 1;
    req.pon_dev_id = 0;
    // 255 stands for any PON of the chip, so PON 3 matches below, while chip 1 does not.
    req.pon_id = 255;
    req.sys_on = 1; // not carried: byte 0 names only the PON kind
    ASSERT_EQ(0u, qel_epon_drv_debug_info_set(&req));
    EXPECT_EQ(1u, qel_epon_drv_debug_info_check(DRV_DEBUG_PON, 0, 3, 0));
    EXPECT_EQ(0u, qel_epon_drv_debug_info_check(DRV_DEBUG_PON, 1, 3, 0));
    EXPECT_EQ(0u, qel_epon_drv_debug_info_check(DRV_DEBUG_SYSTEM, 0, 0, 0));

    req = {};
    // A request changes only the kinds it names, so the PON filter set before stays in force, and
    // the stored kinds are the union of both requests.
    req.kinds = DRV_DEBUG_LLID | DRV_DEBUG_ONU;
    req.llid_on = 1;
    req.llid_dev_id = 1;
    req.llid_pon_id = 2;
    // 255 matches any LLID, but chip and PON are still compared.
    req.llid = 255;
    req.onu_on = 1;
    req.onu_port_id = 6;
    req.onu_id = 9;
    ASSERT_EQ(0u, qel_epon_drv_debug_info_set(&req));
    EXPECT_EQ(1u, qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, 1, 2, 40));
    EXPECT_EQ(0u, qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, 1, 3, 40)); // PON must match
    EXPECT_EQ(1u, qel_epon_drv_debug_info_check(DRV_DEBUG_ONU, 6, 9, 0));
    EXPECT_EQ(0u, qel_epon_drv_debug_info_check(DRV_DEBUG_ONU, 6, 8, 0));
    EXPECT_EQ(1u, qel_epon_drv_debug_info_check(DRV_DEBUG_PON, 0, 1, 0)); // kept
    EXPECT_EQ(0u, qel_epon_drv_debug_info_check(3, 0, 0, 0));
    EXPECT_EQ(DRV_DEBUG_PON | DRV_DEBUG_LLID | DRV_DEBUG_ONU, drv_debug_info.kinds);

    // The PON bit with the on flag 0 switches the kind off whatever it carries.
    req = {};
    // pon_on stays 0 from the reset above, and that outweighs the wildcard in pon_id.
    req.kinds = DRV_DEBUG_PON;
    req.pon_id = 255;
    ASSERT_EQ(0u, qel_epon_drv_debug_info_set(&req));
    EXPECT_EQ(0u, qel_epon_drv_debug_info_check(DRV_DEBUG_PON, 0, 1, 0));
    // The filter is global, so it is cleared for the tests that follow.
    drv_debug_info = {};
}

TEST(DriverQueue, AppendTakeAndUnlink) {
    drv_queue q{};
    // The links are inside the elements and the queue points at the caller's own objects, so an
    // element must outlive its time in the queue.
    drv_queue_node a{}, b{}, c{};
    EXPECT_EQ(nullptr, get_entry_from_queue(&q));
    add_entry_to_queue(&q, &a);
    add_entry_to_queue(&q, &b);
    add_entry_to_queue(&q, &c);
    // Taking out the middle element joins its neighbours in both directions and clears its own
    // links, which is how a second delete can tell that it is no longer queued.
    delete_entry_from_queue(&q, &b);
    EXPECT_EQ(&a, q.head);
    EXPECT_EQ(&c, q.tail);
    EXPECT_EQ(&c, a.next);
    EXPECT_EQ(&a, c.prev);
    EXPECT_EQ(nullptr, b.next);
    // Deleting an element that is no longer queued leaves the queue alone.
    delete_entry_from_queue(&q, &b);
    EXPECT_EQ(&a, q.head);
    EXPECT_EQ(&a, get_entry_from_queue(&q));
    // Taking the head makes c the new head, whose back link must not point at the element just
    // handed out.
    EXPECT_EQ(nullptr, c.prev);
    // With one element left, head and tail both have to be cleared, or the next append would link
    // to an element that is gone.
    delete_entry_from_queue(&q, &c); // the only element
    EXPECT_EQ(nullptr, q.head);
    EXPECT_EQ(nullptr, q.tail);
}

// Byte 0 is the type and is skipped. The bytes after it enter as h = h * 131 + byte, so a byte
// weighs 131 times as much as the one behind it.
TEST(DriverHash, TypeByteDoesNotEnterTheHash) {
    uint8_t key[1 + ONU_AUTH_KEY_LEN] = {};
    EXPECT_EQ(0, auth_key_to_hash(key));
    key[0] = 2;
    EXPECT_EQ(0, auth_key_to_hash(key));
    key[ONU_AUTH_KEY_LEN] = 7; // last byte only: h = 7
    EXPECT_EQ(7, auth_key_to_hash(key));
    key[ONU_AUTH_KEY_LEN - 1] = 1; // 1 * 131 + 7 = 138
    EXPECT_EQ(138, auth_key_to_hash(key));
}

// Test cases record what they were called with. The driver's own threads (the authorisation
// table starts them) reach the adapter too: they find no case.
std::vector<std::string> g_calls;
// Set during static initialisation, on the thread that later runs the tests.
const std::thread::id g_test_thread = std::this_thread::get_id();

uint32_t olt_case(const hw_olt_req *r) {
    // g_calls has no lock, so other threads must leave before touching it. 6 is also what the
    // adapter answers for an identifier without a case.
    if (std::this_thread::get_id() != g_test_thread) return 6;
    g_calls.push_back("olt " + std::to_string(r->cmd) + " port " + std::to_string(r->port_id) +
                      " dev " + std::to_string(r->dev_id) + " pon " + std::to_string(r->pon_id) +
                      (r->buf ? "" : " nobuf"));
    // The command is part of the result, so a caller sees both which case ran and that the adapter
    // passed its answer on unchanged.
    return 100 + r->cmd;
}

uint32_t onu_case(const hw_onu_req *r) {
    if (std::this_thread::get_id() != g_test_thread) return 6;
    // The record keeps the LLID and the lookup result that the adapter worked out, not just what
    // the test passed in. The direction is not recorded.
    g_calls.push_back("onu " + std::to_string(r->cmd) + " " + std::to_string(r->port_id) + "/" +
                      std::to_string(r->onu_id) + " uni " + std::to_string(r->uni) + " llid " +
                      std::to_string(r->llid) + " lookup " + std::to_string(r->lookup));
    return 0;
}

class Adapter : public ::testing::Test {
  protected:
    void SetUp() override {
        // The table is global. Clearing it puts each test back to the state before start-up, in
        // which the entry functions answer 6.
        memset(&gPonAlHwApiFunc, 0, sizeof gPonAlHwApiFunc);
        g_calls.clear();
        // These two ONUs are shared by several tests, so both start as unknown.
        authorise(6, 4, 19);
        authorise(0, 1, 19);
    }
    void fill() {
        // The table is filled first, and the recording cases are then laid over it.
        qel_epon_hw_api_func_init();
        // The loops try the whole identifier range. Identifiers without a case, and those with a
        // built-in one, are refused with 4, and that result is ignored here.
        for (uint32_t t : {HW_OLT_GET, HW_OLT_SET})
            for (uint32_t id = 0; id < OLT_CMD_NUM; id++) qel_epon_hw_olt_case_set(t, id, olt_case);
        for (uint32_t t : {HW_ONU_GET, HW_ONU_SET, HW_ONU_PORT_GET, HW_ONU_PORT_SET})
            for (uint32_t id = 0; id < ONU_CMD_NUM; id++) qel_epon_hw_onu_case_set(t, id, onu_case);
    }
    uint8_t buf_[64] = {};
};

TEST_F(Adapter, EveryEntryAnswersSixUntilTheTableIsFilled) {
    EXPECT_EQ(6u, qel_epon_hw_olt_get(0, OLT_GET_LINK_STATUS, buf_));
    // The missing buffer does not turn the answer into 4: whether the table is filled is checked
    // before the arguments.
    EXPECT_EQ(6u, qel_epon_hw_olt_set(0, OLT_SET_PORT_SHUTDOWN, nullptr));
    EXPECT_EQ(6u, qel_epon_hw_onu_get(0, 0, ONU_GET_ONLINE, buf_));
    EXPECT_EQ(6u, qel_epon_hw_onu_set(0, 0, ONU_SET_SLA, buf_));
    EXPECT_EQ(6u, qel_epon_hw_onu_port_get(0, 0, 0, ONU_PORT_GET_ETH_CFG, buf_));
    EXPECT_EQ(6u, qel_epon_hw_onu_port_set(0, 0, 0, ONU_PORT_SET_VLAN_CLEAR, nullptr));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(Adapter, OltIdentifiersBuffersAndDirections) {
    fill();
    // rc is 100 + cmd when the recording case ran, 4 when a needed buffer is missing and 6 when
    // the identifier has no case in that direction.
    struct Case {
        bool set;
        uint8_t port;
        uint32_t cmd;
        bool buf;
        uint32_t rc;
    } cases[] = {
        {true, 255, 142, false, 242}, // rule clear takes no buffer
        {true, 2, 0, false, 100},     {true, 2, 11, false, 4},
        {true, 5, 179, false, 279}, // manual rogue detection without a buffer
        {true, 5, 179, true, 279},    {false, 5, 17, false, 117}, // counter clear takes no buffer
        {false, 5, 16, false, 4},     {true, 0, 2, true, 6},      // a get identifier sent to set
        {false, 0, 8, true, 6},                                   // a set identifier sent to get
        {true, 0, 180, true, 6},      {false, 0, 1, true, 6},
        {true, 0, 180, false, 4}, // the buffer is checked before the identifier
        {false, 0, 10, true, 110},    {false, 0, 137, true, 237},
    };
    for (const Case &c : cases) {
        uint32_t rc = c.set ? qel_epon_hw_olt_set(c.port, c.cmd, c.buf ? buf_ : nullptr)
                            : qel_epon_hw_olt_get(c.port, c.cmd, c.buf ? buf_ : nullptr);
        EXPECT_EQ(c.rc, rc) << (c.set ? "set " : "get ") << c.cmd;
    }
    // Stops the test before g_calls[0] is read from an empty list.
    ASSERT_FALSE(g_calls.empty());
    // The port is not range-checked on this path: 255 / 4 gives chip 63 and 255 % 4 gives PON 3.
    EXPECT_EQ("olt 142 port 255 dev 63 pon 3 nobuf", g_calls[0]);
    // This is the fourth row but the third record, as the row with command 11 was refused before
    // it reached a case.
    EXPECT_EQ("olt 179 port 5 dev 1 pon 1 nobuf", g_calls[2]);
    // Only identifiers the lists give a case can be filled.
    EXPECT_EQ(4u, qel_epon_hw_olt_case_set(HW_OLT_SET, 2, olt_case));
    EXPECT_EQ(4u, qel_epon_hw_olt_case_set(HW_OLT_GET, 180, olt_case));
    // The table must also be of the right kind: an OLT case is refused for an ONU table, and an
    // ONU case for an OLT table.
    EXPECT_EQ(4u, qel_epon_hw_olt_case_set(HW_ONU_GET, 3, olt_case));
    EXPECT_EQ(4u, qel_epon_hw_onu_case_set(HW_ONU_SET, 3, onu_case));
    EXPECT_EQ(4u, qel_epon_hw_onu_case_set(HW_ONU_PORT_GET, 178, onu_case));
    EXPECT_EQ(4u, qel_epon_hw_onu_case_set(HW_OLT_SET, 71, onu_case));
    // The debug filter and the online query are answered by the adapter's own cases, which cannot
    // be replaced.
    EXPECT_EQ(4u, qel_epon_hw_olt_case_set(HW_OLT_SET, OLT_SET_DEBUG_INFO, olt_case));
    EXPECT_EQ(4u, qel_epon_hw_onu_case_set(HW_ONU_GET, ONU_GET_ONLINE, onu_case));
}

TEST_F(Adapter, BuiltInOltCases) {
    // Only the plain fill is wanted here, without the recording cases, so the answers come from
    // the adapter itself.
    qel_epon_hw_api_func_init();
    EXPECT_EQ(0xFFFFFFFFu, qel_epon_hw_olt_get(0, OLT_GET_ONU_BY_DESC, buf_));
    EXPECT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_SLOT_OPERATE, buf_));
    drv_debug_filter f{};
    f.kinds = DRV_DEBUG_SYSTEM;
    f.sys_on = 1;
    EXPECT_EQ(0u, qel_epon_hw_olt_set(0, OLT_SET_DEBUG_INFO, &f));
    // The request went through to the filter: the system kind now matches.
    EXPECT_EQ(1u, qel_epon_drv_debug_info_check(DRV_DEBUG_SYSTEM, 0, 0, 0));
    drv_debug_info = {};
}

TEST_F(Adapter, OnuLiveAndStoreIdentifiers) {
    fill();
    authorise(6, 4, 18); // authorised, offline
    // Reset and multicast control act on the ONU itself and need it online, so the lookup's 18 is
    // returned. The SLA below is kept in a store, so being authorised is enough and its case runs
    // with LLID 255.
    EXPECT_EQ(18u, qel_epon_hw_onu_set(6, 4, ONU_SET_RESET, nullptr));
    EXPECT_EQ(18u, qel_epon_hw_onu_set(6, 4, ONU_SET_MC_CTRL, buf_));
    EXPECT_TRUE(g_calls.empty()); // nothing reaches an offline ONU
    EXPECT_EQ(0u, qel_epon_hw_onu_set(6, 4, ONU_SET_SLA, buf_));
    // The online query returns the lookup result itself, 18, 19 or 0, and leaves no record.
    EXPECT_EQ(18u, qel_epon_hw_onu_get(6, 4, ONU_GET_ONLINE, buf_));
    EXPECT_EQ(18u, qel_epon_hw_onu_get(6, 4, ONU_GET_OPM_DIAG, buf_));
    authorise(6, 4, 19);
    EXPECT_EQ(19u, qel_epon_hw_onu_get(6, 4, ONU_GET_ONLINE, buf_));
    // LLID 12 turns up in the records below, which shows that it was taken from the table.
    authorise(6, 4, 0, 12);
    EXPECT_EQ(0u, qel_epon_hw_onu_get(6, 4, ONU_GET_ONLINE, buf_));
    EXPECT_EQ(0u, qel_epon_hw_onu_set(6, 4, ONU_SET_RESET, nullptr));
    // 102 and 103 reach different cases by direction.
    EXPECT_EQ(0u, qel_epon_hw_onu_set(6, 4, ONU_SET_UPGRADE_COMMIT, nullptr));
    EXPECT_EQ(4u, qel_epon_hw_onu_get(6, 4, ONU_GET_OPM_DIAG, nullptr));
    EXPECT_EQ(0u, qel_epon_hw_onu_get(6, 4, ONU_GET_OPM_DIAG, buf_));
    EXPECT_EQ(4u, qel_epon_hw_onu_set(6, 4, ONU_SET_IPCONFIG, nullptr));
    // Identifiers the facades send but no dispatcher has a case for, and ranges.
    EXPECT_EQ(6u, qel_epon_hw_onu_set(6, 4, ONU_GET_RING_CHECK_SW, buf_));
    EXPECT_EQ(6u, qel_epon_hw_onu_get(6, 4, 188, buf_));
    EXPECT_EQ(6u, qel_epon_hw_onu_set(6, 4, 291, buf_));
    // There are 8 ports of 64 ONUs, numbered from 0, so port 8 and ONU 64 are the first ones
    // outside.
    EXPECT_EQ(4u, qel_epon_hw_onu_set(8, 4, ONU_SET_SLA, buf_));
    EXPECT_EQ(4u, qel_epon_hw_onu_get(6, 64, ONU_GET_SLA, buf_));
    // The calls refused with 4, 6, 18 or 19 are absent. The two records of 102 look alike but
    // stand for the upgrade commit on set and the optical diagnosis on get.
    std::vector<std::string> want = {
        "onu 113 6/4 uni 0 llid 255 lookup 18", "onu 71 6/4 uni 0 llid 12 lookup 0",
        "onu 102 6/4 uni 0 llid 12 lookup 0", "onu 102 6/4 uni 0 llid 12 lookup 0"};
    EXPECT_EQ(want, g_calls);
}

TEST_F(Adapter, OnuPortChecksTheConfiguredPortCounts) {
    fill();
    authorise(0, 1, 0, 3);
    // The ONU's service profile gives four Ethernet ports, two POTS and one CATV port.
    srv_profile_cfg prof{};
    ASSERT_EQ(0u, gax_gpon_srvprofile_get(0, nullptr, nullptr, &prof));
    // The profile store is shared by the whole process, so the old content is kept and written
    // back before the test ends.
    const srv_profile_cfg saved = prof;
    prof.cap = srv_profile_cap{1, 0, 4, 0, 2, 0};
    ASSERT_EQ(0u, gax_gpon_srvprofile_set(0, &prof));
    // Ports are numbered from 0, so with one CATV port number 1 is already outside. Each kind has
    // its own answer: 31 for CATV, 34 for POTS, 29 for Ethernet.
    EXPECT_EQ(31u, qel_epon_hw_onu_port_set(0, 1, 1, ONU_PORT_SET_CATV_OP_STATE, buf_));
    EXPECT_EQ(0u, qel_epon_hw_onu_port_set(0, 1, 0, ONU_PORT_SET_CATV_OP_STATE, buf_));
    EXPECT_EQ(34u, qel_epon_hw_onu_port_set(0, 1, 2, ONU_PORT_SET_POTS_ADMIN, buf_));
    EXPECT_EQ(0u, qel_epon_hw_onu_port_set(0, 1, 1, ONU_PORT_SET_POTS_SIP_USER_PARA, buf_));
    EXPECT_EQ(29u, qel_epon_hw_onu_port_set(0, 1, 4, ONU_PORT_SET_VLAN, buf_));
    EXPECT_EQ(29u, qel_epon_hw_onu_port_get(0, 1, 4, ONU_PORT_GET_ETH_CFG, buf_));
    // Port 0 exists, so the 4 is for the missing buffer. Clearing the VLAN below takes none.
    EXPECT_EQ(4u, qel_epon_hw_onu_port_set(0, 1, 0, ONU_PORT_SET_VLAN, nullptr));
    EXPECT_EQ(0u, qel_epon_hw_onu_port_set(0, 1, 3, ONU_PORT_SET_VLAN_CLEAR, nullptr));
    EXPECT_EQ(6u, qel_epon_hw_onu_port_get(0, 1, 0, 178, buf_));
    // The port numbers are valid here, so the 18 comes from the ONU being offline.
    authorise(0, 1, 18);
    EXPECT_EQ(18u, qel_epon_hw_onu_port_set(0, 1, 0, ONU_PORT_SET_CATV_ADMIN, buf_));
    EXPECT_EQ(18u, qel_epon_hw_onu_port_get(0, 1, 0, ONU_PORT_GET_POTS_STATUS, buf_));
    authorise(0, 1, 19); // unknown ONU: the capability read's failure comes first
    EXPECT_EQ(19u, qel_epon_hw_onu_port_set(0, 1, 0, ONU_PORT_SET_VLAN, buf_));
    EXPECT_EQ(4u, qel_epon_hw_onu_port_set(8, 1, 0, ONU_PORT_SET_VLAN, buf_));
    // EXPECT lets the test go on after a failure, so the profile is restored even if one of the
    // port checks above failed.
    ASSERT_EQ(0u, gax_gpon_srvprofile_set(0, &saved));
    std::vector<std::string> want = {"onu 158 0/1 uni 0 llid 3 lookup 0",
                                     "onu 282 0/1 uni 1 llid 3 lookup 0",
                                     "onu 151 0/1 uni 3 llid 3 lookup 0"};
    EXPECT_EQ(want, g_calls);
}

TEST_F(Adapter, OnuPortRangeComesFirstAndLiveReadsCheckTheReportedPorts) {
    fill();
    srv_profile_cfg prof{};
    ASSERT_EQ(0u, gax_gpon_srvprofile_get(0, nullptr, nullptr, &prof));
    const srv_profile_cfg saved = prof;
    prof.cap = srv_profile_cap{1, 0, 4, 0, 2, 0}; // configured: four Ethernet, two POTS, one CATV
    ASSERT_EQ(0u, gax_gpon_srvprofile_set(0, &prof));
    // No entry was made for these ONUs in this test. The answer is still 4 and not 19, so the
    // range is checked before the authorisation table is asked.
    struct Range {
        uint32_t port, onu;
    } ranges[] = {{8, 1}, {255, 1}, {0, 64}, {3, 200}};
    for (const Range &r : ranges) {
        EXPECT_EQ(4u, qel_epon_hw_onu_port_set(r.port, r.onu, 0, ONU_PORT_SET_VLAN, buf_))
            << r.port << "/" << r.onu;
        EXPECT_EQ(4u, qel_epon_hw_onu_port_get(r.port, r.onu, 0, ONU_PORT_GET_ETH_CFG, buf_))
            << r.port << "/" << r.onu;
    }
    EXPECT_TRUE(g_calls.empty());

    // What the ONU itself reported (one GE and one FE port, no POTS, no CATV).
    authorise(0, 1, 0, 3);
    ctc_onu_base_info b{};
    b.ge_num = 1;
    b.fe_num = 1;
    // Chip 0, PON 0 is port 0, and LLID 3 is the one just given to ONU 1, so this is the record a
    // live read of 0/1 finds.
    ASSERT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_set_base_info(0, 0, 3, &b));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_set_status(0, 0, 3, LLID_STATUS_DISCOVERED));
    // The ONU reported 1 + 1 = 2 Ethernet ports. Number 1 passes, while number 2 is refused with
    // 29 although the profile allows four. POTS port 0 gets 34 and CATV port 0 gets 31, as the ONU
    // reported neither.
    struct Live {
        uint32_t cmd;
        uint8_t uni;
        uint32_t want;
    } live[] = {
        {ONU_PORT_GET_PORT_INFO, 1, 0},    {ONU_PORT_GET_PORT_INFO, 2, 29},
        {ONU_PORT_GET_POTS_STATUS, 0, 34}, {232, 0, 31},
        {ONU_PORT_GET_ETH_CFG, 3, 0}, // a store read: the configured counts only
    };
    for (const Live &l : live)
        EXPECT_EQ(l.want, qel_epon_hw_onu_port_get(0, 1, l.uni, l.cmd, buf_)) << l.cmd;
    // The refused reads never reached a case. Port 3 is there because a store read does not look
    // at the reported counts.
    std::vector<std::string> want = {"onu 177 0/1 uni 1 llid 3 lookup 0",
                                     "onu 200 0/1 uni 3 llid 3 lookup 0"};
    EXPECT_EQ(want, g_calls);
    prof = saved;
    ASSERT_EQ(0u, gax_gpon_srvprofile_set(0, &prof));
}

uint32_t g_slot_calls[8];
// Each N makes a separate function with its own counter, so a slot can be checked by address and a
// call traced to the slot it came through.
template <int N>
uint32_t recorder(uint32_t port, uint32_t onu, uint32_t id, uint32_t clear, uint32_t sub,
                  uint32_t value) {
    g_slot_calls[N]++;
    g_calls.push_back(std::to_string(port) + " " + std::to_string(onu) + " " + std::to_string(id) +
                      " " + std::to_string(clear) + " " + std::to_string(sub) + " " +
                      std::to_string(value));
    return 1;
}

TEST_F(Adapter, HandlerSlotsAndTheUpwardPath) {
    qel_epon_hw_api_func_init();
    memset(g_slot_calls, 0, sizeof g_slot_calls);
    qel_epon_hw_onu_alarm_process(1, 2, 0x06050005, 0, 0, 0); // dropped: no handler
    // Type 5 is answered with 0 but registers nothing: slot 5 is still empty in the loop below.
    EXPECT_EQ(0u, qel_epon_hw_assign_msg_handle(nullptr, recorder<5>, 5, nullptr));
    // The table's own pointer does the same registration as the function; this type lands in slot
    // 7.
    EXPECT_EQ(0u, gPonAlHwApiFunc.assign_msg(nullptr, recorder<7>, PON_MSG_TYPE_OTHER, nullptr));
    for (int i = 0; i < PON_MSG_HANDLER_SLOTS; i++)
        EXPECT_EQ(i == 7 ? recorder<7> : nullptr, g_ponMsgHandler[i]) << i;
    EXPECT_EQ(0u, qel_epon_hw_assign_msg_handle(nullptr, recorder<4>, PON_MSG_TYPE_ALARM, buf_));
    // 0x0606000F is 101056527 in decimal, the form in which the recorder writes it.
    qel_epon_hw_onu_alarm_process(7, 255, 0x0606000F, 1, 2, 3);
    EXPECT_EQ(1u, g_slot_calls[4]);
    // An alarm goes to the alarm slot alone, even though slot 7 has a handler too.
    EXPECT_EQ(0u, g_slot_calls[7]);
    // A single record also shows that the alarm raised before registration was not kept and
    // delivered later.
    EXPECT_EQ(std::vector<std::string>{"7 255 101056527 1 2 3"}, g_calls);
    // Filling the table again empties the slots: a handler must register after it.
    qel_epon_hw_api_func_init();
    EXPECT_EQ(nullptr, g_ponMsgHandler[4]);
}

} // namespace
