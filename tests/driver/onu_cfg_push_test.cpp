// The push's merge and retry rule and its handling of a capability it cannot read, against the
// real authorisation table, configuration store and profile stores: an item that keeps failing
// is pended again after its first two failures and then left failed; failed bits not taken at a
// checkout survive its merge, taken bits that went out leave it; when the ONU's capability
// cannot be read nothing is sent and every item taken, the ONU-wide ones included, is failed.
#include <gtest/gtest.h>

#include "core/ponStart.h"
#include "core/utilities.h"
#include "driver/eponDrvDim.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_llid_cfg.h"
#include "driver/epon_drv_onu_cfg_disp.h"
#include "driver/epon_drv_onu_db_internal.h"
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

constexpr uint8_t kPort = 2, kOnu = 5, kLlid = 12;

onu_cfg_record &rec() {
    return p_auth_info_tbl->index[kPort * p_auth_info_tbl->port_onus + kOnu]->cfg;
}

struct Taken {
    uint32_t onu = 0, eth[ONU_CFG_ETH_NUM] = {};
    uint8_t catv = 0, pots[ONU_CFG_POTS_NUM] = {};
    onu_cfg_record copy{};
    uint32_t checkout() {
        return qel_epon_drv_onu_db_onu_cfg_checkout(kPort, kOnu, &onu, eth, &catv, pots, &copy);
    }
    void merge() { qel_epon_drv_onu_db_onu_cfg_merge(kPort, kOnu, onu, eth, catv, pots, &copy); }
};

class Push : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        start_profiles_and_db();
        qel_epon_drv_onu_db_llid_info_tbl_init(2, 4, 64);
        qel_epon_drv_onu_db_auth_info_tbl_init(8, 64);
        ASSERT_TRUE(p_auth_info_tbl);
    }
    void SetUp() override {
        qel_pon_drv_onu_db_onu_auth_info_tbl_del(kPort, kOnu, 1);
        uint8_t mac[6] = {0, 0x10, 0x20, 0x30, kPort, kOnu};
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(kPort, kOnu, mac, 0, 0, 0, 0));
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(kPort, kOnu, kLlid, 1));
        onu_cfg_record &c = rec();
        c.pending_items = c.failed_items = c.retry_count = 0;
        for (auto &p : c.eth) p.pending_items = p.failed_items = p.retry_count = 0;
        c.catv.pending_items = c.catv.failed_items = c.catv.retry_count = 0;
        for (auto &p : c.pots) p.pending_items = p.failed_items = p.retry_count = 0;
    }
    void TearDown() override { qel_pon_drv_onu_db_onu_auth_info_tbl_del(kPort, kOnu, 1); }
};

TEST_F(Push, AnItemThatKeepsFailingIsTriedThreeTimesThenLeftFailed) {
    rec().pending_items = ONU_ITEM_MAC_AGING;
    rec().eth[1].pending_items = PORT_ITEM_SPEED_DUPLEX;
    struct Step {
        uint8_t retry;
        uint32_t pending_after;
    } steps[] = {{1, ONU_ITEM_MAC_AGING}, {2, ONU_ITEM_MAC_AGING}, {3, 0}};
    for (const Step &s : steps) {
        Taken t;
        ASSERT_EQ(0u, t.checkout()) << int(s.retry);
        EXPECT_EQ(t.onu, ONU_ITEM_MAC_AGING);
        // Every item taken failed in this push.
        t.merge();
        EXPECT_EQ(rec().retry_count, s.retry);
        EXPECT_EQ(rec().failed_items, ONU_ITEM_MAC_AGING);
        EXPECT_EQ(rec().pending_items, s.pending_after) << int(s.retry);
        EXPECT_EQ(rec().eth[1].failed_items, PORT_ITEM_SPEED_DUPLEX);
        EXPECT_EQ(rec().eth[1].pending_items, s.pending_after ? PORT_ITEM_SPEED_DUPLEX : 0u);
    }
    Taken t;
    EXPECT_EQ(8u, t.checkout()) << "after the third failure nothing is pending";
    EXPECT_EQ(rec().failed_items, ONU_ITEM_MAC_AGING) << "and the item stays failed";
}

TEST_F(Push, FailedBitsNotTakenSurviveTakenBitsThatWentOutLeave) {
    rec().failed_items = ONU_ITEM_FEC | ONU_ITEM_SNMP; // failed before, given up
    rec().pending_items = ONU_ITEM_FEC | ONU_ITEM_MAC_AGING;
    Taken t;
    ASSERT_EQ(0u, t.checkout());
    t.copy.pending_items = ONU_ITEM_MAC_AGING; // FEC went out, MAC aging failed
    for (auto &p : t.copy.eth) p.pending_items = 0;
    t.merge();
    EXPECT_EQ(rec().failed_items, uint32_t(ONU_ITEM_SNMP | ONU_ITEM_MAC_AGING));
    EXPECT_EQ(rec().pending_items, uint32_t(ONU_ITEM_SNMP | ONU_ITEM_MAC_AGING));
}

TEST_F(Push, AnUnreadableCapabilityFailsEveryItemTakenTheOnuWideOnesToo) {
    // The LLID record holds no discovered ONU, so its capability cannot be read.
    rec().pending_items = ONU_ITEM_MAC_AGING | ONU_ITEM_PORT_ISOLATE;
    rec().eth[0].pending_items = PORT_ITEM_OP_STATE;
    rec().pots[1].pending_items = POTS_ITEM_ADMIN;
    // A scratch entry of the test's own (the LLID pool has no workers here).
    static onu_cfg_record copy;
    static srv_profile_cfg srv;
    static dba_bw_cfg dba;
    static line_profile_cfg line;
    static sla_profile_cfg sla;
    static optical_alarm_thresholds optical;
    static alarm_profile_thresholds alarm;
    static port_up_policing_cfg up;
    static port_dn_policing_cfg dn;
    static traffic_rate traffic;
    onu_cfg_entry entry{&copy, &srv, &dba, &line, &sla, &optical, &alarm, &up, &dn, &traffic};
    onu_cfg_entry *e = &entry;
    Taken t;
    ASSERT_EQ(0u, t.checkout());
    // Every profile the push reads first is there: the capability is what stops it.
    const onu_cfg_record &c = t.copy;
    ASSERT_EQ(0u, gax_gpon_srvprofile_get(c.srv_profile_id, nullptr, nullptr, &srv));
    ASSERT_EQ(0u, gax_gpon_lineprofile_get(c.line_profile_id, nullptr, nullptr, &line));
    ASSERT_EQ(0u, gax_gpon_dbaprofile_get(line.dba_profile_id, nullptr, nullptr, &dba));
    ASSERT_EQ(0u, qel_epon_slaprofile_get(c.sla_profile_id, nullptr, nullptr, &sla));
    ASSERT_EQ(0u, qel_epon_optical_alarmprofile_get(c.optical_alarm_profile_id, nullptr, nullptr,
                                                    &optical));
    ASSERT_EQ(0u, qel_epon_alarmprofile_get(c.alarm_profile_id, nullptr, nullptr, &alarm));
    *e->copy = t.copy;
    EXPECT_EQ(1u, qel_epon_drv_onu_db_onu_cfg_handle(kPort, kOnu, kLlid, e));
    t.copy = *e->copy;
    t.merge();
    EXPECT_EQ(rec().failed_items, uint32_t(ONU_ITEM_MAC_AGING | ONU_ITEM_PORT_ISOLATE));
    EXPECT_EQ(rec().pending_items, uint32_t(ONU_ITEM_MAC_AGING | ONU_ITEM_PORT_ISOLATE));
    EXPECT_EQ(rec().eth[0].failed_items, uint32_t(PORT_ITEM_OP_STATE));
    EXPECT_EQ(rec().pots[1].failed_items, uint8_t(POTS_ITEM_ADMIN));
}

// ---- LLID setting operations that refuse before anything is sent ----

TEST_F(Push, OperationsRefuseAnAddressOutOfRangeOrAMissingRecord) {
    ASSERT_EQ(2, qel_epon_drv_db_sys_max_dev_num_get());
    ASSERT_EQ(4, qel_epon_drv_db_dev_max_pon_num_get());
    ASSERT_EQ(64, qel_pon_drv_onu_db_pon_max_llid_num());
    port_vlan_cfg vlan{};
    port_dn_policing_cfg dn{};
    struct Addr {
        uint8_t dev, pon, llid;
    } bad[] = {{2, 0, 0}, {0, 4, 0}, {0, 0, 64}};
    for (const Addr &a : bad) {
        SCOPED_TRACE(testing::Message() << int(a.dev) << "-" << int(a.pon) << "-" << int(a.llid));
        EXPECT_EQ(4u, qel_epon_drv_llid_set_fec(a.dev, a.pon, a.llid, 1));
        EXPECT_EQ(4u, qel_epon_drv_llid_set_encrypt(a.dev, a.pon, a.llid, 1));
        EXPECT_EQ(4u, qel_epon_drv_llid_set_dn_bw(a.dev, a.pon, a.llid, 1000));
        EXPECT_EQ(4u, qel_epon_drv_llid_port_set_vlan(a.dev, a.pon, a.llid, 0, 100, &vlan));
        EXPECT_EQ(4u, qel_epon_drv_llid_port_set_dn_policing(a.dev, a.pon, a.llid, 0, &dn));
        uint32_t limit;
        EXPECT_EQ(4u, qel_epon_drv_llid_mac_limit_get(a.dev, a.pon, a.llid, &limit));
        EXPECT_EQ(4u, qel_epon_drv_llid_set_wlan_sw(a.dev, a.pon, a.llid, 1));
        EXPECT_EQ(4u, qel_epon_drv_llid_ssid_set_max_user(a.dev, a.pon, a.llid, 0, 8));
    }
    EXPECT_EQ(4u, qel_epon_drv_llid_port_set_vlan(0, 0, 0, 0, 100, nullptr));
    EXPECT_EQ(4u, qel_epon_drv_llid_set_dba(0, 0, 0, nullptr));
    EXPECT_EQ(4u, qel_epon_drv_llid_mac_limit_get(0, 0, 0, nullptr));
    EXPECT_EQ(4u, qel_epon_drv_llid_set_wan_conn_para(0, 0, 0, nullptr));
    EXPECT_EQ(4u, qel_epon_drv_llid_ssid_set_ssid_para(0, 0, 0, 0, nullptr));
}

TEST_F(Push, ValuesThatCannotBeSentAreRefusedOrLeftAlone) {
    // A pool port without a VLAN from its pool has nothing to send.
    port_vlan_cfg pool{};
    pool.mode = 2;
    pool.alloc_vlan = ONU_POOL_VLAN_NONE;
    EXPECT_EQ(4u, qel_epon_drv_llid_port_set_vlan(0, 0, 1, 0, 0, &pool));
    // Translation of multicast tags without a multicast VLAN.
    port_mc_vlan_cfg mc{};
    mc.mode = 2;
    EXPECT_EQ(4u, qel_epon_drv_llid_port_set_mc_tag_mode(0, 0, 1, 0, &mc));
    // Adding an empty multicast VLAN list sends nothing and succeeds.
    const uint16_t none[ONU_CFG_MVLAN_NUM] = {};
    EXPECT_EQ(0u, qel_epon_drv_llid_port_set_mvlan(0, 0, 1, 0, 1, none));
    // Customer variant 1 knows only its own speed codes.
    gax_customer_code = 1;
    EXPECT_EQ(4u, qel_epon_drv_llid_port_set_speed(0, 0, 1, 0, 5));
    gax_customer_code = 0;
    // Nothing calls these; they refuse.
    EXPECT_EQ(4u, qel_epon_drv_llid_port_set_pvlan(0, 0, 1, 0));
    EXPECT_EQ(4u, qel_epon_drv_llid_do_reset(0, 0, 1));
}

} // namespace
