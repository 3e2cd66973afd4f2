// The adapter's live ONU and ONU-port cases of the OAM variables, through the driver's own
// tables, the OAM stack and the chip link to a boardsim ONU: the version rule of laser control
// and alarm settings, the optical read and its stored copy, the port reads behind the reported
// capability checks.
#include <string.h>

#include "core/ponStart.h"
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
        boardsim::Options o;
        o.hello_ms = 100;
        o.rrq_ms = 200;
        o.evt_retx_ms = 100;
        bench.start(10, o);
        bench.bring_up();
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

} // namespace
