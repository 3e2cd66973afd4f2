// The adapter's live ONU and ONU-port cases of the OAM variables, through the driver's own
// tables, the OAM stack and the chip link to a boardsim ONU: the version rule of laser control
// and alarm settings, the optical read and its stored copy, the port reads behind the reported
// capability checks.
#include <string.h>

#include "core/ponStart.h"
#include "core/utilities.h"
#include "driver/eponCmdId.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/hwAdapter.h"
#include "oam/olt_oam.h"
#include "tests/sdk/link/harness.h"

using namespace harness;

// The store's capability read is replaced (through the linker's --wrap) by the
// configured port counts (four Ethernet ports, one CATV port, two POTS ports).
extern "C" uint32_t __wrap_qel_epon_drv_onu_db_onu_cfg_get_cap(uint8_t, uint8_t,
                                                               struct onu_port_cap *c) {
    *c = onu_port_cap{1, 4, 0, 2, 0, 1, 0};
    return 0;
}

namespace {

constexpr int kChip = 0;
constexpr uint16_t kPon = 1, kLlid = 3;
constexpr uint8_t kPort = 1, kOnu = 5; // port id of chip 0, PON 1
const boardsim::Mac kMac = {0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x31};

Bench bench;
boardsim::Board &board() {
    return *bench.board;
}

void up() {
    static bool done = [] {
        start_quick(bench);
        epon_adapter_init();
        EXPECT_EQ(qel_olt_oam_init(EPON_SYS_LLID_NUM), 0);
        EXPECT_EQ(board().attach_onu(kChip, kPon, kLlid, kMac), 0);
        EXPECT_TRUE(g_drv->wait([] { return !g_drv->oam.empty(); }));
        // What discovery leaves behind: the LLID discovered with its version, MAC and
        // capability, the ONU authorised and online on it.
        qel_pon_drv_onu_db_llid_info_tbl_set_status(kChip, kPon, kLlid, LLID_STATUS_DISCOVERED);
        qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(kChip, kPon, kLlid, 0x21);
        qel_pon_drv_onu_db_llid_info_tbl_set_mac(kChip, kPon, kLlid, kMac.data());
        ctc_onu_base_info b{};
        b.ge_num = 1, b.fe_num = 1, b.catv_num = 1;
        qel_pon_drv_onu_db_llid_info_tbl_set_base_info(kChip, kPon, kLlid, &b);
        EXPECT_EQ(
            qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(kPort, kOnu, kMac.data(), 0, 0, 0, 0), 0u);
        EXPECT_EQ(qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(kPort, kOnu, kLlid, 1), 0u);
        return true;
    }();
    ASSERT_TRUE(done);
    // An ONU reset by an earlier test registers again before it answers.
    EXPECT_TRUE(eventually([] {
        bool reg = false;
        board().with_onu(kChip, kPon, kLlid, [&](const boardsim::Onu &o) { reg = o.registered; });
        return reg;
    }));
}

boardsim::Bytes last_to_onu() {
    boardsim::Bytes b;
    board().with_onu(kChip, kPon, kLlid, [&](const boardsim::Onu &o) {
        if (!o.received.empty()) b = o.received.back();
    });
    return b;
}

TEST(OamVarAdapterOnu, OnuCasesAskTheOnuByItsVersion) {
    up();
    alignas(8) uint8_t buf[4096] = {};
    ASSERT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_ONLINE, buf), 0u);

    // The optical read answers from the ONU and replaces the stored copy.
    onu_opm_diag d{};
    ASSERT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_OPM_DIAG, &d), 0u);
    EXPECT_NE(d.temperature | d.voltage | d.bias | d.tx_power | d.rx_power, 0u);
    uint8_t stored[24];
    ASSERT_EQ(qel_pon_drv_onu_db_optical_get(kPort, kOnu, stored), 0u);
    EXPECT_EQ(memcmp(stored, &d, sizeof d), 0);

    // Laser control of one ONU: the form of the ONU's version, with its own MAC address.
    uint16_t action = 65535;
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_LASER_CONTROL, &action), 0u);
    EXPECT_TRUE(eventually([] {
        boardsim::Bytes f = last_to_onu();
        return f.size() == 40 && f[25] == 14 && memcmp(&f[30], kMac.data(), 6) == 0;
    }));
    qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(kChip, kPon, kLlid, 0x30);
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_LASER_CONTROL, &action), 0u);
    EXPECT_TRUE(eventually([] {
        boardsim::Bytes f = last_to_onu();
        return f.size() == 38 && f[25] == 12 && memcmp(&f[28], kMac.data(), 6) == 0;
    }));

    // Alarm settings: the bulk format for 3.0, the CTC containers before it; both reads run.
    uint32_t tbl[1 + 3 * 32] = {};
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_OPTICAL_ALARM_CFG, tbl), 0u);
    EXPECT_EQ(last_to_onu()[21], 0xFF);
    EXPECT_EQ(last_to_onu()[22], 0x04) << "the threshold read follows the switch read";
    qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(kChip, kPon, kLlid, 0x21);
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_PON_ALARM_CFG, tbl), 0u);
    boardsim::Bytes f = last_to_onu();
    ASSERT_GE(f.size(), 33u);
    EXPECT_EQ(f[21], 0x01);
    EXPECT_EQ(f[31], 0x00);
    EXPECT_EQ(f[32], 0x82);

    // Counters, multicast control, DBA thresholds.
    onu_pm_data pm{};
    pm.current = 1;
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_PM_RESET, &pm), 0u);
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_PM_DATA, &pm), 0u);
    onu_mc_ctrl_one one{};
    one.action = 1, one.count = 1, one.entry.user_id = 2, one.entry.vlan = 77;
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_MC_CTRL, &one), 0u);
    auto list = std::make_unique<onu_mc_ctrl_list>();
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_MC_CTRL, list.get()), 0u);
    EXPECT_GE(list->count, 1);
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_DBA_THRESHOLD, buf), 0u);
    uint32_t fast[7] = {};
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_FASTLEAVE_ABILITY, fast), 0u);

    // An ONU that is not online is not asked.
    size_t n = 0;
    board().with_onu(kChip, kPon, kLlid, [&](const boardsim::Onu &o) { n = o.received.size(); });
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu + 1, ONU_GET_OPM_DIAG, &d), 19u);
    size_t after = 0;
    board().with_onu(kChip, kPon, kLlid,
                     [&](const boardsim::Onu &o) { after = o.received.size(); });
    EXPECT_EQ(after, n);

    // The reset last: the ONU reboots.
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_RESET, nullptr), 0u);
    EXPECT_TRUE(eventually([] {
        boardsim::Bytes g = last_to_onu();
        return g.size() == 25 && g[22] == 0xC9 && g[24] == 0x01;
    }));
}

TEST(OamVarAdapterOnu, PortCasesCheckTheReportedCapability) {
    up();
    alignas(8) uint8_t buf[4096] = {};
    // UNI ports 0 and 1 are Ethernet by the ONU's report (one GE, one FE); port 2 is not.
    auto info = std::make_unique<onu_port_phy_info>();
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 1, ONU_PORT_GET_PORT_INFO, info.get()) & ~1u,
              0u);
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 2, ONU_PORT_GET_PORT_INFO, info.get()), 29u);
    uint32_t vlan[ONU_PORT_VLAN_WORDS];
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 0, ONU_PORT_GET_VLAN_CTC, vlan), 0u);
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 2, ONU_PORT_GET_VLAN_CTC, vlan), 29u);
    // One CATV port reported.
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 0, ONU_PORT_GET_CATV_ADMIN_CTC, buf) & ~1u, 0u);
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 1, ONU_PORT_GET_CATV_ADMIN_CTC, buf), 31u);
    uint32_t tbl[1 + 3 * 32] = {};
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 0, ONU_PORT_GET_ALARM_CFG, tbl), 0u);
    std::vector<uint8_t> macs(ONU_MAC_TABLE_LEN);
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 0, ONU_PORT_GET_MAC_TABLE, macs.data()) & ~1u,
              0u);

    // Auto-negotiation restart of UNI port 0 asks the ONU about its port 1.
    EXPECT_EQ(qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_NEG_RESTART, nullptr), 0u);
    boardsim::Bytes f = last_to_onu();
    ASSERT_EQ(f.size(), 33u);
    EXPECT_EQ(f[29], 1);
    EXPECT_EQ(f[30], 0x09);
    // Learned MACs are cleared only with the NSCRTV flavour.
    pon_customer_mode = 0;
    EXPECT_EQ(qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_LEARNED_MAC_CLEAR, nullptr),
              6u);
    pon_customer_mode = 2;
    EXPECT_EQ(qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_LEARNED_MAC_CLEAR, nullptr),
              0u);
    f = last_to_onu();
    ASSERT_EQ(f.size(), 28u);
    EXPECT_EQ(memcmp(&f[18], "\x01\x74\x09", 3), 0);
    EXPECT_EQ(f[26], 1) << "UNI port 0 is port 1 on the wire";
}

TEST(OamVarAdapterOnu, GatewayVoipDhcpAndCatvCasesAskTheOnu) {
    up();
    // Home gateway: a WAN connection set and read back by its name, Wi-Fi and an SSID.
    onu_wan_conn_cfg wan{};
    strcpy(wan.name, "TR069_R_VID_46");
    wan.vlan_id = 46, wan.service_type = 5;
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_WIFI_WAN_CONN, &wan), 0u);
    onu_wan_conn_cfg wan2{};
    strcpy(wan2.name, "TR069_R_VID_46");
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_WIFI_WAN_CONN, &wan2), 0u);
    EXPECT_EQ(wan2.vlan_id, 46);
    EXPECT_EQ(wan2.service_type, 5);
    onu_wan_mtu mtu{};
    strcpy(mtu.name, "TR069_R_VID_46");
    mtu.mtu = 1480;
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_WIFI_WAN_MTU, &mtu), 0u);
    mtu.mtu = 0;
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_WIFI_WAN_MTU, &mtu), 0u);
    EXPECT_EQ(mtu.mtu, 1480);
    uint8_t on = 1;
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_WIFI_ADMIN, &on), 0u);
    onu_wifi_info wi{};
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_WIFI_ADMIN, &wi), 0u);
    EXPECT_EQ(wi.admin, 1);
    uint8_t wifi_on = 0; // the state alone: nothing is written beyond it
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_WIFI_ADMIN, &wifi_on), 0u);
    EXPECT_EQ(wifi_on, 1);
    wi.channel = 3;
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_WIFI_PARA, &wi), 0u);
    wi.channel = 0;
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_WIFI_PARA, &wi), 0u);
    EXPECT_EQ(wi.channel, 3);
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_WIFI_VER, &wi), 1u) << "never set: refused";
    onu_wifi_ssid_cfg ssid{};
    ssid.ssid = 4, ssid.encryption = 2;
    strcpy(ssid.key, "k4");
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_WIFI_SSID, &ssid), 0u);
    onu_wifi_ssid_cfg ssid2{};
    ssid2.ssid = 4;
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_WIFI_SSID, &ssid2), 0u);
    EXPECT_STREQ(ssid2.key, "k4");
    onu_ssid_maxsta ms{4, 0, 16};
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_WIFI_SSID_MAXSTA, &ms), 0u);
    onu_ssid_maxsta_list msl{};
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_WIFI_SSID_MAXSTA, &msl), 0u);
    EXPECT_EQ(msl.entry[3][2], 16);
    auto names = std::make_unique<onu_wan_name_list>();
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_WIFI_WAN_CONN_ALL, names.get()), 1u);
    onu_wan_status st{};
    strcpy(st.name, "TR069_R_VID_46");
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_WIFI_WAN_CONN_STATUS, &st), 1u);
    onu_gw_upgrade upg{1, 1, "cfg.xml", 0x0A000001, 21, "u", "p"};
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_WIFI_WAN_UPGRADE, &upg), 0u);
    char del[32] = "TR069_R_VID_46";
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_WIFI_WAN_DEL_BY_NAME, del), 0u);
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_WIFI_WAN_CLEAR_ALL, nullptr), 0u);
    EXPECT_EQ(last_to_onu()[24], 0x08);
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_WIFI_CFG_RESTORE, nullptr), 0u);
    EXPECT_EQ(last_to_onu()[24], 0x04);

    // DHCP server and its LAN address.
    onu_dhcp_server_cfg ds{0x07, 1, {0, 0, 0x1C, 0x20}, 0xC0A80102, 0, {}}, ds2{};
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_DHCP_SERVER_INFO, &ds), 0u);
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_DHCP_SERVER_INFO, &ds2), 0u);
    EXPECT_EQ(ds2.start, 0xC0A80102u);
    onu_dhcp_lan_cfg lan{0xC0A80101, 0xFFFFFF00}, lan2{};
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_DHCP_SERVER_LAN_INFO, &lan), 0u);
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_DHCP_SERVER_LAN_INFO, &lan2), 0u);
    EXPECT_EQ(lan2.mask, 0xFFFFFF00u);

    // VoIP: the IAD operation and the digit map go; the reads need reported POTS ports.
    uint8_t op = 1;
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_VOIP_IAD_OP, &op), 0u);
    std::vector<uint8_t> map(ONU_DIGIT_MAP_RECORD, '1');
    uint32_t len = 130;
    memcpy(map.data() + ONU_DIGIT_MAP_LEN_OFFSET, &len, 4);
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_SIP_DIGIT_MAP_RESTORE, map.data()), 0u);
    EXPECT_EQ(last_to_onu()[27], 1) << "the second of two blocks last";
    alignas(8) uint8_t buf[4096] = {};
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_VOIP_SIP_PARA, buf), 34u);
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 0, ONU_PORT_GET_POTS_ADMIN, buf), 34u);
    ctc_onu_base_info b{};
    b.ge_num = 1, b.fe_num = 1, b.catv_num = 1, b.pots_num = 2;
    qel_pon_drv_onu_db_llid_info_tbl_set_base_info(kChip, kPon, kLlid, &b);
    voip_fax_modem_cfg fax{};
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_VOIP_FAX_MODEM, &fax), 1u) << "never set";
    for (uint32_t cmd :
         {ONU_GET_VOIP_H248_IAD_OP, ONU_GET_VOIP_IAD_INFO, ONU_GET_VOIP_GLOBAL_PARA,
          ONU_GET_VOIP_H248_PARA, ONU_GET_VOIP_H248_RTP_TID_INFO, ONU_GET_VOIP_SIP_PARA})
        EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, cmd, buf) & ~1u, 0u) << cmd;
    for (uint32_t cmd : {ONU_PORT_GET_POTS_H248_USER_TID, ONU_PORT_GET_POTS_SIP_USER_PARA,
                         ONU_PORT_GET_POTS_STATUS, ONU_PORT_GET_POTS_ADMIN}) {
        EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 1, cmd, buf) & ~1u, 0u) << cmd;
        boardsim::Bytes f = last_to_onu();
        ASSERT_GE(f.size(), 30u);
        EXPECT_EQ(f[26], 0x02) << "a VoIP port instance";
        EXPECT_EQ(f[29], 2) << "UNI port 1 is POTS port 2 on the wire";
    }

    // CATV receiver: the sets go, the reads need the reported CATV port.
    uint8_t catv = 1;
    EXPECT_EQ(qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_CATV_ADMIN, &catv), 0u);
    onu_catv_gain_ctrl gc{2, 0, 0, 35};
    EXPECT_EQ(qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_CATV_GAIN_CTRL, &gc), 0u);
    onu_catv_thresholds th{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_CATV_ALARM_THRESH, &th), 0u);
    uint8_t admin = 9;
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 0, ONU_PORT_GET_CATV_ADMIN, &admin), 0u);
    EXPECT_EQ(admin, 0);
    onu_catv_gain_ctrl gc2{};
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 0, ONU_PORT_GET_CATV_GAIN_CTRL, &gc2), 0u);
    EXPECT_EQ(gc2.mgc_atten, 35u);
    onu_catv_thresholds th2{};
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 0, ONU_PORT_GET_CATV_ALARM_THRESH, &th2), 0u);
    EXPECT_EQ(th2.temp_low, 8u);
    onu_catv_info ci{};
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 0, ONU_PORT_GET_CATV_INFO, &ci), 1u);
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 1, ONU_PORT_GET_CATV_INFO, &ci), 31u);
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 1, ONU_PORT_GET_CATV_ADMIN, &admin), 31u);

    // The classification list of UNI port 1: asked of the ONU's port 2.
    EXPECT_EQ(qel_epon_hw_onu_port_get(kPort, kOnu, 1, ONU_PORT_GET_CLASSIF_LIVE, buf), 0u);
    boardsim::Bytes f = last_to_onu();
    ASSERT_GE(f.size(), 35u);
    EXPECT_EQ(f[29], 2);
    EXPECT_EQ(f[34], 0x03);

    // System performance only for customer variant 1; otherwise nothing is asked.
    uint16_t perf = 7;
    uint32_t code = gax_customer_code;
    gax_customer_code = 0;
    size_t n = 0, after = 0;
    board().with_onu(kChip, kPon, kLlid, [&](const boardsim::Onu &o) { n = o.received.size(); });
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_SYS_PERF, &perf), 0u);
    board().with_onu(kChip, kPon, kLlid,
                     [&](const boardsim::Onu &o) { after = o.received.size(); });
    EXPECT_EQ(after, n);
    gax_customer_code = 1;
    ASSERT_TRUE(
        board().onu_store(kChip, kPon, kLlid, {boardsim::kOuiCtc, 0xC7, 0x8001, {}}, {0x02, 0x01}));
    EXPECT_EQ(qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_SYS_PERF, &perf), 0u);
    EXPECT_EQ(perf, 0x0102);
    gax_customer_code = code;
}

} // namespace
