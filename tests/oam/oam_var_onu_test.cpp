// The OAM variable builders through the OAM stack, the chip link and two boardsim chips to an
// emulated ONU with its variable store: every set comes back through a get of the same
// variable, the named gets read back what their sets wrote, and refusals and silence come back
// as the builders' results.
#include <string.h>

#include <functional>

#include "driver/epon_drv_onu_db.h"
#include "oam/oam_var.h"
#include "oam/olt_oam.h"
#include "oam/olt_oam_internal.h"
#include "profiles/lineProfile.h"
#include "profiles/slaProfile.h"
#include "tests/sdk/link/harness.h"

using namespace harness;

namespace {

constexpr int kChip = 0;
constexpr uint16_t kPon = 1, kLlid = 3;
const boardsim::Mac kMac = {0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x21};

Bench bench;
boardsim::Board &board() {
    return *bench.board;
}

// Chips up, the OAM stack started on the real link, one ONU attached and marked discovered in
// the driver's LLID table (discovery itself is not what is tested here).
struct Up {
    explicit Up(uint8_t ver) {
        boardsim::Options o;
        o.hello_ms = 100;
        o.rrq_ms = 200;
        o.evt_retx_ms = 100;
        bench.start(10, o);
        bench.bring_up();
        EXPECT_EQ(qel_epon_drv_onu_db_llid_info_tbl_init(2, 4, 64), 0u);
        EXPECT_EQ(qel_olt_oam_init(EPON_SYS_LLID_NUM), 0);
        EXPECT_EQ(board().attach_onu(kChip, kPon, kLlid, kMac), 0);
        EXPECT_TRUE(g_drv->wait([] { return !g_drv->oam.empty(); }));
        qel_pon_drv_onu_db_llid_info_tbl_set_status(kChip, kPon, kLlid, LLID_STATUS_DISCOVERED);
        qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(kChip, kPon, kLlid, ver);
        qel_pon_drv_onu_db_llid_info_tbl_set_mac(kChip, kPon, kLlid, kMac.data());
    }
};
void up(uint8_t ver = 0x21) {
    static Up u(ver);
}

boardsim::Bytes last_to_onu() {
    boardsim::Bytes b;
    board().with_onu(kChip, kPon, kLlid, [&](const boardsim::Onu &o) {
        if (!o.received.empty()) b = o.received.back();
    });
    return b;
}

// A get of one variable through the OAM stack, with the set's OUI, instance and, for the keyed
// alarm variables, the alarm id as selector; the value, or the verdict byte alone.
boardsim::Bytes raw_get(const uint8_t *oui, const boardsim::Bytes &inst, uint8_t branch,
                        uint16_t leaf, const boardsim::Bytes &selector) {
    uint32_t unit = LLID_2_PHY_UNIT(kChip, kPon, kLlid);
    EXPECT_EQ(qel_olt_oam_req_lock(unit), 0);
    oam_tx_entry *e = gax_oam_msg_create_and_init_header(unit, 0xFE, 0x01, branch, leaf, 3);
    boardsim::Bytes out;
    if (e) {
        uint8_t *f = e->msg.frame;
        qel_epon_build_org_spec_ctc_oam_header(kChip, kPon, 0x01, f);
        memcpy(f + 18, oui, 3);
        oam_writer w{f, 22};
        w.bytes(inst.data(), (uint32_t)inst.size());
        w.container(branch, leaf, selector.empty() ? -1 : (int)selector.size());
        w.bytes(selector.data(), (uint32_t)selector.size());
        e->msg.len = w.len;
        uint32_t var = 22 + (uint32_t)inst.size();
        if (qel_olt_oam_me_info_operate(unit, e) == 0) {
            const ONU_OAM_CLASS *u = olt_oam.units[unit];
            if (u->rx_len > var + 3) {
                uint8_t wb = u->rx[var + 3];
                if (wb & 0x80)
                    out = {wb};
                else if (var + 4u + wb <= u->rx_len)
                    out.assign(u->rx + var + 4, u->rx + var + 4 + wb);
            }
        }
    }
    qel_olt_oam_req_unlock(unit);
    return out;
}

// Every container of the set frame the ONU got last comes back through a get.
void expect_read_back(const char *what) {
    SCOPED_TRACE(what);
    boardsim::Bytes f = last_to_onu();
    ASSERT_GT(f.size(), 25u);
    ASSERT_EQ(f[21], 0x03);
    boardsim::Bytes inst;
    size_t p = 22;
    if (f[22] == 0x37) {
        inst.assign(f.begin() + 22, f.begin() + 30);
        p = 30;
    }
    int n = 0;
    while (p + 4 <= f.size()) {
        uint8_t branch = f[p], w = f[p + 3];
        uint16_t leaf = uint16_t(f[p + 1] << 8 | f[p + 2]);
        ASSERT_LE(p + 4 + w, f.size());
        boardsim::Bytes value(f.begin() + long(p + 4), f.begin() + long(p + 4 + w));
        boardsim::Bytes sel;
        if (branch == 0xC7 && (leaf == 0x0081 || leaf == 0x0082))
            sel.assign(value.begin(), value.begin() + 2);
        EXPECT_EQ(raw_get(f.data() + 18, inst, branch, leaf, sel), value)
            << std::hex << int(branch) << "/" << leaf;
        p += 4 + w;
        n++;
    }
    EXPECT_GT(n, 0);
}

struct SetCase {
    oam_var_id id;
    std::function<int32_t()> set;
};

TEST(OamVarOnu, EverySetComesBackThroughAGetOfItsVariable) {
    up();
    static onu_snmp_cfg snmp{0x0A000001, 161, 162, "sec", "pub", "priv"};
    static onu_ctc_ip_cfg ip{0xC0A80102, 0xFFFFFF00, 0xC0A80101, 100, 200, 5};
    static const uint16_t strip_pairs[4] = {10, 20, 11, 21};
    static onu_tag_strip_cfg strip{2, 2, strip_pairs};
    static onu_storm_cfg storm{1, 2, 0x123456};
    static sla_profile_cfg sla{};
    sla.sched_mode = 1, sla.cycle_length = 1000, sla.services_num = 2;
    sla.service[1].fix_bw = 2560;
    static const uint16_t mvlans[3] = {100, 200, 300};
    const uint32_t d = kChip, p = kPon, l = kLlid;
    const SetCase cases[] = {
        {VAR_ETH_MC_TAGSTRIP, [=] { return qel_epon_onu_eth_mc_tagstrip(d, p, l, 1, &strip); }},
        {VAR_ETH_DISABLE_LOOP_DETECT,
         [=] { return qel_epon_onu_disable_loop_detect(d, p, l, 1, 2); }},
        {VAR_ETH_LOOP_DETECT, [=] { return qel_epon_onu_loop_detect(d, p, l, 1, 1); }},
        {VAR_ETH_DS_POLICING,
         [=] { return qel_epon_onu_eth_ds_policing(d, p, l, 1, 1, 1000, 2000); }},
        {VAR_ETH_UP_POLICING, [=] { return qel_epon_onu_eth_up_policing(d, p, l, 1, 1, 1, 2, 3); }},
        {VAR_ETH_NSCRTV_LEARNED_MAC_CLEAR,
         [=] { return qel_epon_onu_eth_nscrtv_learned_mac_clear(d, p, l, 1, 1); }},
        {VAR_ETH_STORM_CTRL,
         [=] { return qel_epon_onu_eth_storm_ctrl_config(d, p, l, 1, &storm); }},
        {VAR_ETH_NSCRTV_MAX_MAC_COUNT,
         [=] { return qel_epon_onu_nscrtv_eth_max_mac_count(d, p, l, 1, 20); }},
        {VAR_ETH_MAX_MAC_COUNT, [=] { return qel_epon_onu_eth_max_mac_count(d, p, l, 1, 10); }},
        {VAR_ETH_SPEED_DUPLEX, [=] { return qel_epon_onu_eth_speed_duplex(d, p, l, 1, 3); }},
        {VAR_ETH_NEG_ADMIN, [=] { return qel_epon_onu_eth_neg_admin(d, p, l, 1, 2); }},
        {VAR_ETH_OP_STATE, [=] { return qel_epon_onu_eth_op_state_config(d, p, l, 1, 1); }},
        {VAR_ETH_MAXGRP, [=] { return qel_epon_onu_eth_maxgrp_set(d, p, l, 1, 8); }},
        {VAR_ETH_FLOW_CTRL, [=] { return qel_epon_onu_eth_flow_ctrl(d, p, l, 1, 1); }},
        {VAR_CATV_ADMIN, [=] { return qel_epon_onu_catv_admin(d, p, l, 0); }},
        {VAR_CTC_FEC, [=] { return qel_epon_onu_ctc_fec(d, p, l, 1); }},
        {VAR_PORT_ISOLATE, [=] { return qel_epon_onu_port_isolate(d, p, l, 1); }},
        {VAR_NSCRTV_PORT_ISOLATE, [=] { return qel_epon_onu_nscrtv_port_isolate(d, p, l, 1); }},
        {VAR_MC_FAST_LEAVE, [=] { return qel_epon_onu_ctc_mc_fast_leave(d, p, l, 1); }},
        {VAR_MC_MODE, [=] { return qel_epon_onu_ctc_mc_mode(d, p, l, 1); }},
        {VAR_SNMP_CONFIG, [=] { return qel_epon_onu_ctc_snmp_config(d, p, l, &snmp); }},
        {VAR_MAC_AGING, [=] { return qel_epon_onu_ctc_mac_aging(d, p, l, 300); }},
        {VAR_IPCONFIG, [=] { return qel_epon_onu_ctc_ipconfig(d, p, l, &ip); }},
        {VAR_ALARM_STATE_SET,
         [=] { return qel_epon_onu_port_alarm_config(d, p, l, 1, 0x0306, 2, 0); }},
        {VAR_ALARM_THRESHOLD_SET,
         [=] { return qel_epon_onu_port_alarm_threshold_set(d, p, l, 0, 0x0115, 9, 4, 1); }},
        {VAR_PM_PERIOD_SET, [=] { return qel_epon_onu_ctc_pm_period_set(d, p, l, 1, 900, 0); }},
        {VAR_PORT_VLAN_SET, [=] { return qel_epon_onu_eth_vlan_tag(d, p, l, 0, 100); }},
        {VAR_PORT_MC_VLAN_SET,
         [=] { return qel_epon_onu_port_mc_vlan_set(d, p, l, 1, 0, 3, mvlans); }},
        {VAR_SLA_SET, [=] { return qel_epon_onu_ctc_sla_set(d, p, l, &sla); }},
    };
    for (const SetCase &c : cases) {
        const oam_var_desc &v = oam_var_table[c.id];
        // The ONU's refusal of the variable is the builder's result; then the same set is
        // accepted and stored.
        boardsim::OnuKnob k;
        k.kind = 0x03, k.branch = v.branch, k.leaf = v.leaf, k.refuse = c.id % 2 ? 0x86 : 0x87;
        ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, k));
        // (The VLAN mode wrappers collapse every failure to 1.)
        EXPECT_EQ(c.set(), c.id == VAR_PORT_VLAN_SET ? 1 : k.refuse) << v.builder;
        ASSERT_TRUE(board().clear_onu_knobs(kChip, kPon, kLlid));
        ASSERT_EQ(c.set(), 0) << v.builder;
        expect_read_back(v.builder);
    }
}

TEST(OamVarOnu, NamedGetsReadBackWhatTheirSetsWrote) {
    up();
    const uint32_t d = kChip, p = kPon, l = kLlid;
    onu_snmp_cfg snmp{0x0A000001, 161, 162, "sec", "pub", "priv"};
    ASSERT_EQ(qel_epon_onu_ctc_snmp_config(d, p, l, &snmp), 0);
    onu_snmp_cfg got{};
    ASSERT_EQ(ctc_epon_onu_snmp_config_get(d, p, l, &got), 0);
    EXPECT_EQ(got.trap_host, snmp.trap_host);
    EXPECT_EQ(got.snmp_port, 161);
    EXPECT_EQ(got.trap_port, 162);
    EXPECT_EQ(memcmp(got.read_community + 29, "pub", 3), 0) << "right-aligned as sent";

    onu_ctc_ip_cfg ip{0xC0A80102, 0xFFFFFF00, 0xC0A80101, 100, 200, 5}, ip2{};
    ASSERT_EQ(qel_epon_onu_ctc_ipconfig(d, p, l, &ip), 0);
    ASSERT_EQ(ctc_epon_onu_ipconfig_get(d, p, l, &ip2), 0);
    EXPECT_EQ(ip2.ip, ip.ip);
    EXPECT_EQ(ip2.mask, ip.mask);
    EXPECT_EQ(ip2.gateway, ip.gateway);
    EXPECT_EQ(ip2.cvlan, 100);
    EXPECT_EQ(ip2.svlan, 200);
    EXPECT_EQ(ip2.priority, 5);

    uint8_t mode = 0;
    ASSERT_EQ(qel_epon_onu_ctc_mc_mode(d, p, l, 2), 0);
    ASSERT_EQ(ctc_epon_onu_mc_mode_get(d, p, l, &mode), 0);
    EXPECT_EQ(mode, 2);

    uint8_t catv[2] = {};
    ASSERT_EQ(qel_epon_onu_catv_admin(d, p, l, 0), 0);
    ASSERT_EQ(qel_epon_onu_catv_admin_get(d, p, l, catv), 0);
    EXPECT_EQ(catv[0], 1) << "value 0 reads as enabled";

    ASSERT_EQ(qel_epon_onu_ctc_pm_period_set(d, p, l, 0, 900, 1), 0);
    uint8_t st[8] = {0, 1};
    ASSERT_EQ(qel_epon_onu_ctc_pm_status_get(d, p, l, st), 0);
    uint32_t period;
    memcpy(&period, st + 4, 4);
    EXPECT_EQ(period, 900u);

    uint32_t trunk[1 + 3] = {3, 10, 20, 30};
    ASSERT_EQ(qel_epon_onu_eth_vlan_trunk(d, p, l, 0, 7, trunk), 0);
    uint32_t vlan[ONU_PORT_VLAN_WORDS];
    ASSERT_EQ(qel_epon_onu_port_vlan_ctc_get(d, p, l, 0, vlan), 0);
    EXPECT_EQ(vlan[0], 17u);
    EXPECT_EQ(vlan[1], 0x81000007u);
    EXPECT_EQ(vlan[2], 3u);
    EXPECT_EQ(vlan[5], 0x8100001Eu);

    // Alarm tables in both encodings: what the set wrote, the get reads.
    uint32_t tbl[1 + 3 * 32] = {}, back[1 + 3 * 32] = {};
    for (int i = 0; i < 20; i += 3)
        tbl[1 + 3 * i] = 1, tbl[2 + 3 * i] = 1000 + i, tbl[3 + 3 * i] = 500 + i;
    ASSERT_EQ(qel_epon_onu_optical_alarm_config_set_v21_all(d, p, l, 0, tbl), 0);
    ASSERT_EQ(qel_epon_onu_optical_alarm_threshold_set_v21_all(d, p, l, 0, tbl), 0);
    ASSERT_EQ(qel_epon_onu_optical_alarm_config_get_v21_all(d, p, l, 0, back), 0);
    ASSERT_EQ(qel_epon_onu_optical_alarm_threshold_get_v21_all(d, p, l, 0, back), 0);
    for (int i = 0; i < 20; i += 3) {
        EXPECT_EQ(back[1 + 3 * i], 1u) << i;
        EXPECT_EQ(back[2 + 3 * i], 1000u + i) << i;
    }
    memset(back, 0, sizeof back);
    ASSERT_EQ(qel_epon_onu_port_alarm_config_set_v3_all(d, p, l, 1, tbl), 0);
    ASSERT_EQ(qel_epon_onu_port_alarm_threshold_set_v3_all(d, p, l, 1, tbl), 0);
    ASSERT_EQ(qel_epon_onu_port_alarm_config_get_v3_all(d, p, l, 1, back), 0);
    ASSERT_EQ(qel_epon_onu_port_alarm_threshold_get_v3_all(d, p, l, 1, back), 0);
    for (int i = 0; i < 20; i += 3) {
        EXPECT_EQ(back[1 + 3 * i], 1u) << i;
        EXPECT_EQ(back[3 + 3 * i], 500u + i) << i;
    }

    // Multicast control: an added entry is listed.
    onu_mc_ctrl_one one{};
    one.action = 1, one.type = 0, one.count = 1, one.entry.user_id = 1, one.entry.vlan = 55;
    memcpy(one.entry.mac, kMac.data(), 6);
    ASSERT_EQ(qel_epon_onu_ctc_mc_ctrl_set(d, p, l, &one), 0);
    auto list = std::make_unique<onu_mc_ctrl_list>();
    ASSERT_EQ(qel_epon_onu_mc_ctrl_get(d, p, l, list.get()), 0);
    ASSERT_GE(list->count, 1);
    EXPECT_EQ(list->entry[list->count - 1].vlan, 55);

    // Performance counters: a reset, then the current and the history counters.
    onu_pm_data pm{};
    pm.number = 0, pm.object = 0, pm.current = 1;
    EXPECT_EQ(qel_epon_onu_ctc_pm_reset(d, p, l, &pm), 0);
    EXPECT_EQ(qel_epon_onu_ctc_pm_data_get(d, p, l, &pm), 0);
    pm.current = 0;
    EXPECT_EQ(qel_epon_onu_ctc_pm_data_get(d, p, l, &pm) & ~1, 0) << "history: counters or refused";

    // Reads the ONU answers from its identity.
    onu_opm_diag diag{};
    EXPECT_EQ(ctc_epon_onu_opm_diag_get(d, p, l, &diag), 0);
    EXPECT_NE(diag.temperature | diag.voltage | diag.rx_power, 0u);
    onu_port_phy_info info{};
    EXPECT_EQ(qel_epon_onu_port_info_ctc_get(d, p, l, 0, &info) & ~1, 0);
    EXPECT_EQ(qel_epon_onu_phy_info_ctc_get(d, p, l, 0, &info) & ~1, 0);
    std::vector<uint8_t> macs(ONU_MAC_TABLE_LEN);
    EXPECT_EQ(qel_epon_onu_port_mac_table_get(d, p, l, 0, macs.data()) & ~1, 0);
    line_queue_set qs[4] = {};
    qs[0].queue_mask = 1, qs[0].threshold[0] = 100;
    EXPECT_EQ(qel_epon_onu_set_dba_threshold(d, p, l, qs), 0);
    EXPECT_EQ(qel_epon_onu_get_dba_threshold(d, p, l, nullptr), 0);
}

TEST(OamVarOnu, RefusalsAndSilenceComeBackAsTheBuildersResults) {
    up();
    const uint32_t d = kChip, p = kPon, l = kLlid;
    boardsim::OnuKnob k;
    k.kind = 0x03, k.branch = 0xC7, k.leaf = 0x0012, k.refuse = 0x86;
    ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, k));
    EXPECT_EQ(qel_epon_onu_eth_flow_ctrl(d, p, l, 1, 1), 0x86);
    k.leaf = 0x00A4, k.refuse = 0x87;
    ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, k));
    EXPECT_EQ(qel_epon_onu_ctc_mac_aging(d, p, l, 300), 0x87);
    boardsim::OnuKnob g;
    g.kind = 0x01, g.branch = 0xC7, g.leaf = 0x0005, g.refuse = 0x87;
    ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, g));
    onu_opm_diag diag{};
    EXPECT_EQ(ctc_epon_onu_opm_diag_get(d, p, l, &diag), 1);
    g.leaf = 0x0021, g.refuse = 0x86;
    ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, g));
    uint32_t vlan[ONU_PORT_VLAN_WORDS];
    EXPECT_EQ(qel_epon_onu_port_vlan_ctc_get(d, p, l, 0, vlan), 0) << "a refused VLAN read is 0";
    EXPECT_EQ(vlan[0], 0u);

    // Silence: 0xFF after one transmission (1.5 s) and after three (4.5 s).
    boardsim::OnuKnob s;
    s.kind = 0x01, s.branch = 0xC7, s.leaf = 0x0101, s.silence = true;
    ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, s));
    uint8_t catv[2];
    EXPECT_EQ(qel_epon_onu_catv_admin_get(d, p, l, catv), 0xFF);
    s.kind = 0x03, s.leaf = 0x0045;
    ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, s));
    EXPECT_EQ(qel_epon_onu_eth_maxgrp_set(d, p, l, 1, 4), 0xFF);
    EXPECT_TRUE(board().clear_onu_knobs(kChip, kPon, kLlid));

    // The learned-MAC table of an ONU that does not answer the ordinary query: the other
    // maker's paged query gathers 21 entries in two pages and keeps the 5 of UNI port 0 (port
    // map 0x02).
    ASSERT_TRUE(board().onu_macs(kChip, kPon, kLlid, 21));
    boardsim::OnuKnob m;
    m.kind = 0x01, m.branch = 0xC7, m.leaf = 0x0103, m.silence = true;
    ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, m));
    std::vector<uint8_t> rec(ONU_MAC_TABLE_LEN);
    EXPECT_EQ(qel_epon_onu_port_mac_table_get(d, p, l, 0, rec.data()), 0);
    EXPECT_EQ(rec[0], 5);
    EXPECT_EQ(rec[2 + 15], 0x02);
    EXPECT_TRUE(board().clear_onu_knobs(kChip, kPon, kLlid));

    // Sent without an answer: 0 at once, and the ONU got them.
    auto got_last = [](uint8_t branch, uint16_t leaf) {
        boardsim::Bytes f = last_to_onu();
        return f.size() > 24 && f[22] == branch && f[23] == (leaf >> 8) && f[24] == (leaf & 0xFF);
    };
    EXPECT_EQ(qel_epon_onu_ctc_mc_mode(d, p, l, 127), 0);
    EXPECT_TRUE(eventually([&] { return got_last(0xC7, 0x0043); }));
    EXPECT_EQ(qel_epon_onu_laser_control_set_v3(d, p, l, 1, kMac.data(), 0), 0);
    EXPECT_TRUE(eventually([&] { return got_last(0xC7, 0x00A1); }));
    EXPECT_EQ(qel_epon_onu_ctc_reset(d, p, l), 0);
    EXPECT_TRUE(eventually([&] { return got_last(0xC9, 0x0001); }));
}

} // namespace
