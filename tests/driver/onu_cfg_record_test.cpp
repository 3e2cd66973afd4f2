// Whole-record operations on an ONU's configuration image: a fresh record's pending words, what
// init, default and restore keep, and what default gives back (profile, VLAN-pool bindings).
#include <gtest/gtest.h>

#include <string.h>

#include "driver/eponCmdId.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu_cfg_record.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "driver/epon_drv_vlanpool.h"
#include "driver/hwAdapter.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"
#include "tests/driver/profile_stores.h"

namespace {

const uint8_t kMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

class OnuCfgRecord : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        start_profiles_and_db();
        qel_epon_drv_onu_db_llid_info_tbl_init(2, 4, 64);
        qel_epon_drv_onu_db_auth_info_tbl_init(8, 64);
        qel_epon_drv_vlanpool_init();
        qel_epon_drv_onu_cfg_record_cmd_init();
        qel_epon_hw_api_func_init();
    }
    void SetUp() override {
        // The table and the pools live as long as the suite, so whatever the preceding test left
        // is removed first. The results are ignored because before the first test there is nothing
        // to delete. Without this the add below would meet an existing entry.
        qel_pon_drv_onu_db_onu_auth_info_tbl_del(2, 9, 1);
        qel_epon_drv_vlanpool_del(3);
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(2, 9, kMac, 0, 0, 0, 0));
    }
    // The index is port times 64 plus ONU, here 2 * 64 + 9 = 137, and the 64 has to match the ONU
    // count given to the table's init. Nothing tests the pointer, so the entry must exist.
    static onu_cfg_record &rec() { return p_auth_info_tbl->index[2 * 64 + 9]->cfg; }
};

TEST_F(OnuCfgRecord, InitGivesTheDefaultPendingWordsAndKeepsStateAndProfiles) {
    onu_cfg_record &c = rec();
    c.busy = 1;
    c.ar_state = 3;
    c.sla_profile_id = 4;
    c.alarm_profile_id = 5;
    c.fec = 1;
    c.eth[2].speed_duplex = 3;
    // Own bits planted on the CATV block and on one POTS block would turn up as pending bits if
    // init worked out the pending words before wiping the own words.
    c.catv.own_items = 1;
    c.pots[1].own_items = 4;
    ASSERT_EQ(0u, qel_epon_drv_onu_db_onu_cfg_init(2, 9));
    // Pending is the union of the two words below: 0x1000C08 | 0x4011E0 = 0x1401DE8. The two share
    // no bit, so a default item comes either from the ONU's own values or from its profiles.
    EXPECT_EQ(0x1401DE8u, c.pending_items);
    EXPECT_EQ(0x1000C08u, c.own_items);
    EXPECT_EQ(0x4011E0u, c.profile_items);
    for (const onu_eth_port_cfg &p : c.eth) {
        EXPECT_EQ(0xCFC2u, p.pending_items);
        EXPECT_EQ(ONU_POOL_NONE, p.vlan.alloc_pool_id);
        EXPECT_EQ(ONU_POOL_VLAN_NONE, p.vlan.alloc_vlan);
    }
    EXPECT_EQ(0, c.catv.pending_items) << "own words are zeroed first";
    EXPECT_EQ(0, c.pots[1].pending_items);
    EXPECT_EQ(127, c.mc_mode);
    EXPECT_EQ(300, c.mac_aging);
    EXPECT_EQ(1, c.ring_check);
    EXPECT_EQ(1, c.ring_auto_shutdown);
    EXPECT_EQ(0, c.fec);
    EXPECT_EQ(0, c.eth[2].speed_duplex);
    EXPECT_EQ(1, c.busy);
    EXPECT_EQ(3, c.ar_state);
    EXPECT_EQ(4, c.sla_profile_id);
    EXPECT_EQ(5, c.alarm_profile_id);
    // Port 8 and ONU 64 lie just past the 8 by 64 table and give 4, while ONU 10 is in range but
    // has no entry and gives 19.
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_init(8, 9));
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_init(2, 64));
    EXPECT_EQ(19u, qel_epon_drv_onu_db_onu_cfg_init(2, 10));
}

TEST_F(OnuCfgRecord, RestorePendsEverythingAgainWithoutChangingValues) {
    ASSERT_EQ(0u, qel_epon_drv_onu_db_onu_cfg_init(2, 9));
    onu_cfg_record &c = rec();
    c.own_items &= ~ONU_ITEM_MAC_AGING; // an operator's clear
    c.own_items |= ONU_ITEM_FEC;
    c.fec = 1;
    // With the pending words emptied and the retry counts raised, the checks below can tell that
    // restore rebuilds the words from the configured items and starts a new retry series.
    c.pending_items = 0;
    c.retry_count = 2;
    c.eth[1].pending_items = 0;
    c.eth[1].own_items |= PORT_ITEM_SPEED_DUPLEX;
    c.catv.own_items = CATV_ITEM_OP_STATE;
    c.pots[0].own_items = POTS_ITEM_SIP_USER;
    c.pots[0].retry_count = 3;
    qel_epon_drv_onu_db_onu_cfg_restore(2, 9);
    EXPECT_EQ(0x1401DE8u | ONU_ITEM_FEC, c.pending_items);
    EXPECT_TRUE(c.own_items & ONU_ITEM_MAC_AGING) << "the default bits come back";
    EXPECT_EQ(1, c.fec);
    EXPECT_EQ(0, c.retry_count);
    EXPECT_EQ(0xCFC2u | PORT_ITEM_SPEED_DUPLEX, c.eth[1].pending_items);
    EXPECT_EQ(CATV_ITEM_OP_STATE, c.catv.pending_items);
    EXPECT_EQ(POTS_ITEM_SIP_USER, c.pots[0].pending_items);
    EXPECT_EQ(0, c.pots[0].retry_count);
    qel_epon_drv_onu_db_onu_cfg_restore(2, 10); // no entry: nothing happens
}

TEST_F(OnuCfgRecord, DefaultGivesBackPoolVlansBindingsAndProfiles) {
    vlan_pool_entry pool{};
    pool.pool = 3;
    pool.start_vid = 10;
    pool.end_vid = 20;
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_add(&pool));
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_bind_plus(3));
    uint16_t v = 0;
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_vid_request(2, 3, &v));
    ASSERT_EQ(10, v);
    // Init has to run before the fields below are filled, because it resets the Ethernet blocks
    // and would wipe the mode and the allocated VLAN.
    ASSERT_EQ(0u, qel_epon_drv_onu_db_onu_cfg_init(2, 9));
    onu_cfg_record &c = rec();
    // The record is made to match what the pool handed out above, one binding and VLAN 10 of pool
    // 3, so that default has something real to give back.
    c.eth[0].vlan.mode = 2;
    c.eth[0].vlan.pool_id = 3;
    c.eth[0].vlan.alloc_pool_id = 3;
    c.eth[0].vlan.alloc_vlan = 10;
    c.dn_bw = 5000;
    c.own_items |= ONU_ITEM_DN_BW;
    ASSERT_EQ(0u, qel_epon_hw_onu_set(2, 9, ONU_SET_CFG_DEFAULT, nullptr)) << "needs no buffer";
    EXPECT_EQ(0u, c.dn_bw);
    EXPECT_EQ(0x1401DE8u, c.pending_items);
    EXPECT_EQ(0, c.line_profile_id);
    EXPECT_EQ(0, c.srv_profile_id);
    EXPECT_EQ(0, c.eth[0].vlan.mode);
    vlan_pool_entry got{};
    got.pool = 3;
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_get(&got));
    EXPECT_EQ(0u, got.bind_count) << "the binding is given back";
    // A second request can return VLAN 10 only if default released it, since a VLAN still held
    // would not be handed out twice.
    ASSERT_EQ(0u, qel_epon_drv_vlanpool_vid_request(2, 3, &v));
    EXPECT_EQ(10, v) << "the VLAN is free again";
    EXPECT_EQ(19u, qel_epon_hw_onu_set(2, 10, ONU_SET_CFG_DEFAULT, nullptr));
}

} // namespace
