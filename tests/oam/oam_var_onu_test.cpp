// The OAM variable builders through the OAM stack, the chip link and two boardsim chips to an
// emulated ONU with its variable store: every set comes back through a get of the same
// variable, the named gets read back what their sets wrote, and refusals and silence come back
// as the builders' results.
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "driver/epon_drv_onu_db.h"
#include "oam/oam_var.h"
#include "oam/olt_oam.h"
#include "oam/olt_oam_internal.h"
#include "onu/classif.h"
#include "profiles/lineProfile.h"
#include "profiles/slaProfile.h"
#include "tests/sdk/link/harness.h"

using namespace harness;

namespace {

// The tests in this file talk to one ONU at this chip, PON port and LLID, so what one test stores
// in the ONU or leaves as a knob is still there for the next one.
constexpr int kChip = 0;
constexpr uint16_t kPon = 1, kLlid = 3;
const boardsim::Mac kMac = {0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x21};

// One bench serves the whole test program run; Up starts it, and board() is valid only after that,
// because it dereferences the pointer the bench holds.
Bench bench;
boardsim::Board &board() {
    return *bench.board;
}

// Chips up, the OAM stack started on the real link, one ONU attached and marked discovered in
// the driver's LLID table (discovery itself is not what is tested here).
struct Up {
    // The order matters. The LLID table and the OAM stack are set up before the ONU is attached,
    // and the wait holds until the driver object has recorded OAM traffic. Only then are status,
    // CTC version and MAC written into the table entry by hand, in place of a discovery run. The
    // checks are EXPECTs, so a failed step is reported but the constructor goes on.
    explicit Up(uint8_t ver) {
        start_quick(bench);
        EXPECT_EQ(qel_epon_drv_onu_db_llid_info_tbl_init(2, 4, 64), 0u);
        EXPECT_EQ(qel_olt_oam_init(EPON_SYS_LLID_NUM), 0);
        EXPECT_EQ(board().attach_onu(kChip, kPon, kLlid, kMac), 0);
        EXPECT_TRUE(g_drv->wait([] { return !g_drv->oam.empty(); }));
        qel_pon_drv_onu_db_llid_info_tbl_set_status(kChip, kPon, kLlid, LLID_STATUS_DISCOVERED);
        qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(kChip, kPon, kLlid, ver);
        qel_pon_drv_onu_db_llid_info_tbl_set_mac(kChip, kPon, kLlid, kMac.data());
    }
};
// Each test calls this first. It brings the bench up once and then waits until the ONU is
// registered, which matters after a test that ended with a reset.
void up(uint8_t ver = 0x21) {
    // A function-local static is built on the first call only, so the version passed by that first
    // call is the one written to the table; a different version in a later call would have no
    // effect.
    static Up u(ver);
    // An ONU reset by an earlier test registers again before it answers.
    bool back = eventually([] {
        // The flag starts false on each poll, so a poll counts as success only if the callback ran
        // and saw a registered ONU.
        bool reg = false;
        board().with_onu(kChip, kPon, kLlid, [&](const boardsim::Onu &o) { reg = o.registered; });
        return reg;
    });
    EXPECT_TRUE(back);
}

// Returns a copy of the newest frame the ONU has received, or an empty value if there is none. The
// copy is taken inside the with_onu callback, so callers can go on using it while further frames
// arrive; they must check the size before indexing.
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
    // The unit's request lock is held from building the request until the reply has been copied
    // out, because the reply is read from the unit's own receive buffer. The check is an EXPECT
    // because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(qel_olt_oam_req_lock(unit), 0);
    oam_tx_entry *e = gax_oam_msg_create_and_init_header(unit, 0xFE, 0x01, branch, leaf, 3);
    boardsim::Bytes out;
    if (e) {
        uint8_t *f = e->msg.frame;
        qel_epon_build_org_spec_ctc_oam_header(kChip, kPon, 0x01, f);
        // The header builder is the CTC one; the three OUI bytes at offset 18 are then overwritten
        // with those of the set frame, so that an NSCRTV variable is asked for under the OUI it
        // was set with.
        memcpy(f + 18, oui, 3);
        // Writing starts at offset 22: bytes 18 to 20 hold the OUI and byte 21 the operation code,
        // so the optional instance comes next and then the variable's container.
        oam_writer w{f, 22};
        w.bytes(inst.data(), (uint32_t)inst.size());
        // A get without a selector passes -1 as the width, which is distinct from a width of 0;
        // with a selector the width is its size and the selector bytes follow as the container's
        // value.
        w.container(branch, leaf, selector.empty() ? -1 : (int)selector.size());
        w.bytes(selector.data(), (uint32_t)selector.size());
        e->msg.len = w.len;
        // The reply is read at the same place as the request: the variable's container is expected
        // behind the same instance. With an 8-byte instance that is offset 30, without one 22.
        uint32_t var = 22 + (uint32_t)inst.size();
        if (qel_olt_oam_me_info_operate(unit, e) == 0) {
            const ONU_OAM_CLASS *u = olt_oam.units[unit];
            // The width byte is three bytes into the container, after branch and leaf, so the
            // reply must reach beyond it before it is read. A shorter reply leaves the result
            // empty.
            if (u->rx_len > var + 3) {
                // With the top bit set this byte is a verdict and is returned as a one-byte
                // result. Otherwise it is the value's width, and the value is copied only if it
                // lies wholly inside the reply: with the container at 22 and a width of 2, the
                // reply must have at least 28 bytes.
                uint8_t wb = u->rx[var + 3];
                if (wb & 0x80)
                    out = {wb};
                else if (var + 4u + wb <= u->rx_len)
                    out.assign(u->rx + var + 4, u->rx + var + 4 + wb);
            }
        }
    }
    // There is no early return above, so the lock is released on each path, including the one
    // where no message entry was obtained.
    qel_olt_oam_req_unlock(unit);
    return out;
}

// Every container of the set frame the ONU got last comes back through a get.
void expect_read_back(const char *what) {
    // The helper is shared by many table cases, so the builder's name is attached to each failure
    // reported below.
    SCOPED_TRACE(what);
    boardsim::Bytes f = last_to_onu();
    // The fixed part is 22 bytes and a container header 4, so 26 bytes is the shortest frame that
    // can hold a variable. The ASSERTs here leave this helper only; the caller's loop continues
    // with its next case.
    ASSERT_GT(f.size(), 25u);
    // Byte 21 is the operation code. It must be the set's 0x03: if another request had reached the
    // ONU after the set, the walk below would be comparing the wrong frame.
    ASSERT_EQ(f[21], 0x03);
    boardsim::Bytes inst;
    size_t p = 22;
    // A leading 0x37 container names the instance the variables belong to. Its 8 bytes, header
    // included, are kept as they are and put in front of each get, so that the same port is asked;
    // the variables then start at offset 30 instead of 22.
    if (f[22] == 0x37) {
        inst.assign(f.begin() + 22, f.begin() + 30);
        p = 30;
    }
    int n = 0;
    // Walks the containers one after the other: one branch byte, two leaf bytes with the high byte
    // first, one width byte, then the value. The walk ends when fewer than four bytes remain.
    while (p + 4 <= f.size()) {
        uint8_t branch = f[p], w = f[p + 3];
        uint16_t leaf = uint16_t(f[p + 1] << 8 | f[p + 2]);
        // The DHCP server's width byte does not cover its 27 bytes at fixed places.
        if (branch == 0xC7 && leaf == 0x0A02) w = 27;
        // Checked before the value is sliced, since a width running past the end of the frame
        // would put the iterators out of range.
        ASSERT_LE(p + 4 + w, f.size());
        boardsim::Bytes value(f.begin() + long(p + 4), f.begin() + long(p + 4 + w));
        boardsim::Bytes sel;
        // Keyed variables: the alarm id, the WAN name (NSCRTV), the SSID index (NSCRTV).
        bool nscrtv = f[18] == 0x01 && f[19] == 0x74 && f[20] == 0x09;
        // The number of leading value bytes that pick the record, 0 for a variable without a key.
        // The OUI has to be part of the choice because the same branch and leaf can mean different
        // things under the two OUIs. For leaf 0x1001 under the NSCRTV OUI the first 32 bytes
        // become the selector.
        size_t key = branch != 0xC7                                  ? 0
                     : !nscrtv && (leaf == 0x0081 || leaf == 0x0082) ? 2
                     : nscrtv && (leaf == 0x1001 || leaf == 0x1002)  ? 32
                     : nscrtv && leaf == 0x100C                      ? 1
                                                                     : 0;
        // The key stays part of the value as well, so the comparison below expects the reply to
        // repeat it. The minimum keeps the slice in range when the value is shorter than its key.
        if (key) sel.assign(value.begin(), value.begin() + long(std::min(key, value.size())));
        // What is compared is the bytes the ONU received and the bytes it gives back. This shows
        // that the set was stored under the right variable, not that the builder encoded its
        // arguments correctly; the tests that use the named gets cover fields.
        EXPECT_EQ(raw_get(f.data() + 18, inst, branch, leaf, sel), value)
            << std::hex << int(branch) << "/" << leaf;
        p += 4 + w;
        n++;
    }
    // Without this, a frame with no container at all would pass with nothing compared.
    EXPECT_GT(n, 0);
}

// Pairs a row of oam_var_table with a call of its builder. The call is run twice, first refused
// and then accepted, so it must be repeatable and must not depend on state changed by its first
// run.
struct SetCase {
    oam_var_id id;
    std::function<int32_t()> set;
};

TEST(OamVarOnu, EverySetComesBackThroughAGetOfItsVariable) {
    up();
    // The parameter structures are static, so the lambdas below refer to them directly instead of
    // capturing copies; their addresses stay valid however the lambdas are copied into
    // std::function.
    static onu_snmp_cfg snmp{0x0A000001, 161, 162, "sec", "pub", "priv"};
    static onu_ctc_ip_cfg ip{0xC0A80102, 0xFFFFFF00, 0xC0A80101, 100, 200, 5};
    // The strip configuration holds a pointer to these pairs, not the pairs themselves, so the
    // array must live as long as the configuration does.
    static const uint16_t strip_pairs[4] = {10, 20, 11, 21};
    static onu_tag_strip_cfg strip{2, 2, strip_pairs};
    static onu_storm_cfg storm{1, 2, 0x123456};
    static sla_profile_cfg sla{};
    sla.sched_mode = 1, sla.cycle_length = 1000, sla.services_num = 2;
    sla.service[1].fix_bw = 2560;
    static const uint16_t mvlans[3] = {100, 200, 300};
    // Short names for the address of the ONU, captured by value in the lambdas.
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
        // The descriptor supplies the branch and leaf for the refusal and the builder's name for
        // messages, so the id in a case must belong to the builder that its lambda calls.
        const oam_var_desc &v = oam_var_table[c.id];
        // The ONU's refusal of the variable is the builder's result; then the same set is
        // accepted and stored.
        boardsim::OnuKnob k;
        // The refusal code alternates with the id, 0x86 for odd and 0x87 for even, so a builder
        // that returned one fixed failure code would be caught. An id of 4, for instance, must
        // give 0x87.
        k.kind = 0x03, k.branch = v.branch, k.leaf = v.leaf, k.refuse = c.id % 2 ? 0x86 : 0x87;
        ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, k));
        // (The VLAN mode wrappers collapse every failure to 1.)
        EXPECT_EQ(c.set(), c.id == VAR_PORT_VLAN_SET ? 1 : k.refuse) << v.builder;
        // The knob stays in force until it is cleared; left in place it would refuse the second
        // set too.
        ASSERT_TRUE(board().clear_onu_knobs(kChip, kPon, kLlid));
        ASSERT_EQ(c.set(), 0) << v.builder;
        // Relies on the set just accepted being the newest frame at the ONU, so nothing else may
        // be sent between the two.
        expect_read_back(v.builder);
    }
}

// Here values go through both the set's encoding and the named get's decoding, so a field that the
// two place differently shows up, which the byte comparison of the table tests cannot show.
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
    // The three characters are expected in bytes 29 to 31, the end of the field, so the string
    // cannot be compared from the field's start.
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

    // The value read is not the value set: 0 goes in and 1 comes out.
    uint8_t catv[2] = {};
    ASSERT_EQ(qel_epon_onu_catv_admin(d, p, l, 0), 0);
    ASSERT_EQ(qel_epon_onu_catv_admin_get(d, p, l, catv), 0);
    EXPECT_EQ(catv[0], 1) << "value 0 reads as enabled";

    ASSERT_EQ(qel_epon_onu_ctc_pm_period_set(d, p, l, 0, 900, 1), 0);
    // The record goes in with 0 and 1 in its first two bytes, the same numbers the set was given
    // around its period, and comes back with the period at byte 4. It is copied out with memcpy
    // because a byte array must not be read through a uint32_t pointer.
    uint8_t st[8] = {0, 1};
    ASSERT_EQ(qel_epon_onu_ctc_pm_status_get(d, p, l, st), 0);
    uint32_t period;
    memcpy(&period, st + 4, 4);
    EXPECT_EQ(period, 900u);

    // The first word is the number of VLANs and the VLANs follow it, so the array needs one word
    // more than its count.
    uint32_t trunk[1 + 3] = {3, 10, 20, 30};
    ASSERT_EQ(qel_epon_onu_eth_vlan_trunk(d, p, l, 0, 7, trunk), 0);
    uint32_t vlan[ONU_PORT_VLAN_WORDS];
    ASSERT_EQ(qel_epon_onu_port_vlan_ctc_get(d, p, l, 0, vlan), 0);
    EXPECT_EQ(vlan[0], 17u);
    // A VLAN word holds the 802.1Q tag type 0x8100 in its upper half and the VLAN in its lower
    // half: 0x81000007 is the port's VLAN 7, and 0x8100001E below is 30, the last of the trunk
    // list.
    EXPECT_EQ(vlan[1], 0x81000007u);
    EXPECT_EQ(vlan[2], 3u);
    EXPECT_EQ(vlan[5], 0x8100001Eu);

    // Alarm tables in both encodings: what the set wrote, the get reads.
    uint32_t tbl[1 + 3 * 32] = {}, back[1 + 3 * 32] = {};
    // Entry i takes the three words from 1 + 3 * i: a flag and two thresholds. For i = 3 these are
    // tbl[10] = 1, tbl[11] = 1003 and tbl[12] = 503. Only entries 0, 3, up to 18 are filled, and
    // the values depend on i, so an entry read back at the wrong index is noticed.
    for (int i = 0; i < 20; i += 3)
        tbl[1 + 3 * i] = 1, tbl[2 + 3 * i] = 1000 + i, tbl[3 + 3 * i] = 500 + i;
    ASSERT_EQ(qel_epon_onu_optical_alarm_config_set_v21_all(d, p, l, 0, tbl), 0);
    ASSERT_EQ(qel_epon_onu_optical_alarm_threshold_set_v21_all(d, p, l, 0, tbl), 0);
    // The two gets fill the same table, one the flags and the other the thresholds. The checks
    // after them rely on the second get leaving the flags in place.
    ASSERT_EQ(qel_epon_onu_optical_alarm_config_get_v21_all(d, p, l, 0, back), 0);
    ASSERT_EQ(qel_epon_onu_optical_alarm_threshold_get_v21_all(d, p, l, 0, back), 0);
    for (int i = 0; i < 20; i += 3) {
        EXPECT_EQ(back[1 + 3 * i], 1u) << i;
        EXPECT_EQ(back[2 + 3 * i], 1000u + i) << i;
    }
    // Cleared because the same numbers are expected again; values left over from the first
    // encoding would otherwise satisfy the second round of checks.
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
    // Must stop the test when the list is empty, since the next line indexes count - 1. The new
    // entry is looked for at the end because the ONU may already hold others.
    ASSERT_GE(list->count, 1);
    EXPECT_EQ(list->entry[list->count - 1].vlan, 55);

    // Performance counters: a reset, then the current and the history counters.
    onu_pm_data pm{};
    pm.number = 0, pm.object = 0, pm.current = 1;
    EXPECT_EQ(qel_epon_onu_ctc_pm_reset(d, p, l, &pm), 0);
    EXPECT_EQ(qel_epon_onu_ctc_pm_data_get(d, p, l, &pm), 0);
    pm.current = 0;
    // Masking out bit 0 accepts both 0 and 1 and nothing else: silence, 0xFF, becomes 0xFE and
    // still fails. The reads further down use the same form where a refusal is acceptable.
    EXPECT_EQ(qel_epon_onu_ctc_pm_data_get(d, p, l, &pm) & ~1, 0) << "history: counters or refused";

    // Reads the ONU answers from its identity.
    onu_opm_diag diag{};
    EXPECT_EQ(ctc_epon_onu_opm_diag_get(d, p, l, &diag), 0);
    // The structure starts as zeros, so a nonzero bit in one of the three readings is enough to
    // show that the reply was decoded into it.
    EXPECT_NE(diag.temperature | diag.voltage | diag.rx_power, 0u);
    onu_port_phy_info info{};
    EXPECT_EQ(qel_epon_onu_port_info_ctc_get(d, p, l, 0, &info) & ~1, 0);
    EXPECT_EQ(qel_epon_onu_phy_info_ctc_get(d, p, l, 0, &info) & ~1, 0);
    std::vector<uint8_t> macs(ONU_MAC_TABLE_LEN);
    EXPECT_EQ(qel_epon_onu_port_mac_table_get(d, p, l, 0, macs.data()) & ~1, 0);
    line_queue_set qs[4] = {};
    qs[0].queue_mask = 1, qs[0].threshold[0] = 100;
    EXPECT_EQ(qel_epon_onu_set_dba_threshold(d, p, l, qs), 0);
    // A null output pointer is accepted here; the call then gives only the result of the exchange.
    EXPECT_EQ(qel_epon_onu_get_dba_threshold(d, p, l, nullptr), 0);
}

TEST(OamVarOnu, RefusalsAndSilenceComeBackAsTheBuildersResults) {
    up();
    const uint32_t d = kChip, p = kPon, l = kLlid;
    boardsim::OnuKnob k;
    // A knob applies to one operation code, branch and leaf. Kind 0x03 matches sets and 0x01 gets,
    // so the knobs added one after the other below can stay in force together.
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
    // Unlike the sets, which hand back the ONU's refusal code, this get turns the 0x87 into a
    // plain 1.
    EXPECT_EQ(ctc_epon_onu_opm_diag_get(d, p, l, &diag), 1);
    g.leaf = 0x0021, g.refuse = 0x86;
    ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, g));
    uint32_t vlan[ONU_PORT_VLAN_WORDS];
    EXPECT_EQ(qel_epon_onu_port_vlan_ctc_get(d, p, l, 0, vlan), 0) << "a refused VLAN read is 0";
    // The array was not initialised, so a zero here was written by the call itself: on a refusal
    // the length word says that nothing follows.
    EXPECT_EQ(vlan[0], 0u);

    // Silence: 0xFF after one transmission (1.5 s) and after three (4.5 s).
    boardsim::OnuKnob s;
    s.kind = 0x01, s.branch = 0xC7, s.leaf = 0x0101, s.silence = true;
    ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, s));
    uint8_t catv[2];
    EXPECT_EQ(qel_epon_onu_catv_admin_get(d, p, l, catv), 0xFF);
    // The same knob object is turned into one for a set; the silence flag stays on and a second,
    // separate knob is added.
    s.kind = 0x03, s.leaf = 0x0045;
    ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, s));
    EXPECT_EQ(qel_epon_onu_eth_maxgrp_set(d, p, l, 1, 4), 0xFF);
    // Removes the refusals and silences added so far, so that the MAC table case below meets only
    // its own knob.
    EXPECT_TRUE(board().clear_onu_knobs(kChip, kPon, kLlid));

    // The learned-MAC table of an ONU that does not answer the ordinary query: the other
    // maker's paged query gathers 21 entries in two pages and keeps the 5 of UNI port 0 (port
    // map 0x02).
    ASSERT_TRUE(board().onu_macs(kChip, kPon, kLlid, 21));
    boardsim::OnuKnob m;
    // Silencing the ordinary query's variable is what makes the builder fall back to the paged
    // query; the result is still 0, since the fallback succeeds.
    m.kind = 0x01, m.branch = 0xC7, m.leaf = 0x0103, m.silence = true;
    ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, m));
    std::vector<uint8_t> rec(ONU_MAC_TABLE_LEN);
    EXPECT_EQ(qel_epon_onu_port_mac_table_get(d, p, l, 0, rec.data()), 0);
    EXPECT_EQ(rec[0], 5);
    EXPECT_EQ(rec[2 + 15], 0x02);
    EXPECT_TRUE(board().clear_onu_knobs(kChip, kPon, kLlid));

    // Sent without an answer: 0 at once, and the ONU got them.
    auto got_last = [](uint8_t branch, uint16_t leaf) {
        // Looks at the first container, at offset 22. This works for sets addressed to the ONU as
        // a whole; a set for a port has the 0x37 instance at that place and would not match.
        boardsim::Bytes f = last_to_onu();
        return f.size() > 24 && f[22] == branch && f[23] == (leaf >> 8) && f[24] == (leaf & 0xFF);
    };
    // With mode 127 the builder does not wait for a reply, unlike modes 1 and 2 used earlier. Its
    // 0 therefore says nothing about delivery, and the arrival is polled for at the ONU instead.
    EXPECT_EQ(qel_epon_onu_ctc_mc_mode(d, p, l, 127), 0);
    EXPECT_TRUE(eventually([&] { return got_last(0xC7, 0x0043); }));
    EXPECT_EQ(qel_epon_onu_laser_control_set_v3(d, p, l, 1, kMac.data(), 0), 0);
    EXPECT_TRUE(eventually([&] { return got_last(0xC7, 0x00A1); }));
    // Kept last because the ONU has to register again after a reset; the next test's call of up()
    // waits for that.
    EXPECT_EQ(qel_epon_onu_ctc_reset(d, p, l), 0);
    EXPECT_TRUE(eventually([&] { return got_last(0xC9, 0x0001); }));
}

TEST(OamVarOnu, EveryVoipGatewayAndCatvSetComesBackThroughAGetOfItsVariable) {
    up();
    const uint32_t d = kChip, p = kPon, l = kLlid;
    static voip_sip_user_cfg sip{"1001", "alice", "sippw"};
    static voip_rtp_tid_cfg rtp{8, "rtp/", {0, 0, 0, 0, 0, 0, 0, 1}, 1, 4};
    static voip_h248_cfg h248{2944, 0x0A000001, 2944, 0x0A000002, 2945, 1, 2, "mg1", 1, 60, 3};
    static voip_sip_cfg sipp{5060, 0x0A000003, 5060, 0, 0,    1, 0x0A000004, 5060,
                             0,    0,          0,    0, 3600, 1, 30,         3};
    static voip_global_cfg glob{};
    glob.ip_mode = 2, glob.pppoe_auth = 1, glob.voice_cvlan = 300;
    strcpy(glob.pppoe_user, "voice"), strcpy(glob.pppoe_password, "voicepw");
    static voip_fax_modem_cfg fax{1, 2};
    // The lease is given as four bytes, high byte first: 0x00015180 is 86400. The set of this
    // structure is the one whose width byte expect_read_back replaces by 27.
    static onu_dhcp_server_cfg dhcp{0x7F,       1,          {0, 1, 0x51, 0x80},
                                    0xC0A80164, 0xC0A801C8, {0x08080808, 0, 0}};
    static onu_dhcp_lan_cfg lan{0xC0A80101, 0xFFFFFF00};
    static onu_wan_conn_cfg wan{};
    strcpy(wan.name, "INTERNET_R_VID_100"), wan.vlan_id = 100, wan.addr_mode = 3;
    strcpy(wan.pppoe_user, "sub"), strcpy(wan.pppoe_password, "subpw");
    static onu_wan_mtu mtu{};
    strcpy(mtu.name, "INTERNET_R_VID_100"), mtu.mtu = 1492;
    static char del[32] = "OLD_WAN";
    static onu_gw_upgrade upg{0, 0, "gw.bin", 0x0A000005, 21, "ftp", "ftppw"};
    static onu_ssid_maxsta maxsta{3, 0, 32};
    static onu_wifi_ssid_cfg ssid{};
    ssid.ssid = 2, ssid.admin = 1, ssid.encryption = 3;
    strcpy(ssid.name, "guest"), strcpy(ssid.key, "wifikey");
    static onu_wifi_info radio{};
    radio.channel = 6, radio.standard = 4, radio.bandwidth = 1, radio.power_mode = 2;
    static onu_catv_gain_ctrl gain{1, -20, 50, 0};
    static onu_catv_thresholds thr{1, 2, 3, 4, 5, 6, 7, 8};
    static classif_entry ce{};
    // The entry is sent for port 1, and it is rule[1] that is filled; the later classification
    // test uses port 0 and rule[0] in the same way.
    ce.valid = 1, ce.port_rule_mask = 0x03;
    ce.rule[1] = {1, 2, 4, 10, 1, {}};
    ce.rule[1].match[0] = {1, 0, {0, 1, 2, 3, 4, 5}, 1};
    // The digit map is a flat record whose text length is stored inside it at a fixed offset. 200
    // of the filler characters count as text. The length is copied in with memcpy, in host byte
    // order, as the offset need not be aligned.
    static std::vector<uint8_t> map(ONU_DIGIT_MAP_RECORD, 'x');
    uint32_t map_len = 200;
    memcpy(map.data() + ONU_DIGIT_MAP_LEN_OFFSET, &map_len, 4);
    const SetCase cases[] = {
        {VAR_POTS_H248_USER_TID_SET,
         [=] { return qel_epon_onu_voip_pots_h248_user_tid_set(d, p, l, 1, "user-tid"); }},
        {VAR_POTS_SIP_USER_SET,
         [=] { return qel_epon_onu_voip_pots_sip_user_para(d, p, l, 0, &sip); }},
        {VAR_POTS_ADMIN_SET, [=] { return qel_epon_onu_voip_pots_admin(d, p, l, 1, 1); }},
        {VAR_H248_RTP_TID_SET,
         [=] { return qel_epon_onu_voip_h248_rip_tid_config(d, p, l, &rtp); }},
        {VAR_H248_PARA_SET, [=] { return qel_epon_onu_voip_h248_para_config(d, p, l, &h248); }},
        {VAR_SIP_PARA_SET, [=] { return qel_epon_onu_voip_sip_para_config(d, p, l, &sipp); }},
        {VAR_SIP_DIGIT_MAP, [=] { return qel_epon_onu_voip_sip_digit_map(d, p, l, map.data()); }},
        {VAR_IAD_OP, [=] { return qel_epon_onu_voip_iad_op(d, p, l, 2); }},
        {VAR_VOIP_GLOBAL_SET, [=] { return qel_epon_onu_voip_global_para(d, p, l, &glob); }},
        {VAR_FAX_MODEM_SET, [=] { return qel_epon_onu_voip_fax_modem(d, p, l, &fax); }},
        {VAR_DHCP_SERVER_SET, [=] { return qel_epon_onu_dhcp_server_info_set(d, p, l, &dhcp); }},
        {VAR_DHCP_LAN_SET, [=] { return qel_epon_onu_dhcp_server_lan_info_set(d, p, l, &lan); }},
        {VAR_WAN_CONN_SET, [=] { return qel_epon_onu_wifi_nscrtv_wan_conn_config(d, p, l, &wan); }},
        {VAR_WAN_MTU_SET, [=] { return qel_epon_onu_wifi_nscrtv_wan_mtu_config(d, p, l, &mtu); }},
        {VAR_WAN_DEL, [=] { return qel_epon_onu_wifi_nscrtv_wan_del_by_name(d, p, l, del); }},
        {VAR_WAN_UPGRADE, [=] { return qel_epon_onu_wifi_nscrtv_wan_upgrade(d, p, l, &upg); }},
        {VAR_WIFI_ADMIN_SET, [=] { return qel_epon_onu_wifi_nscrtv_admin(d, p, l, 1); }},
        {VAR_SSID_MAXSTA_SET,
         [=] { return qel_epon_onu_wifi_nscrtv_ssid_maxsta_set(d, p, l, &maxsta); }},
        {VAR_SSID_SET, [=] { return qel_epon_onu_wifi_nscrtv_ssid_config(d, p, l, &ssid); }},
        {VAR_WIFI_PARA_SET, [=] { return qel_epon_onu_wifi_nscrtv_para_set(d, p, l, &radio); }},
        {VAR_NSCRTV_CATV_ADMIN_SET, [=] { return qel_epon_onu_nscrtv_catv_admin(d, p, l, 1); }},
        {VAR_NSCRTV_CATV_GAIN_SET,
         [=] { return qel_epon_onu_nscrtv_catv_gain_ctrl(d, p, l, &gain); }},
        {VAR_NSCRTV_CATV_THRESH_SET,
         [=] { return qel_epon_onu_nscrtv_catv_alarm_threshold_set(d, p, l, &thr); }},
        {VAR_PORT_CLASSIF_SET, [=] { return qel_epon_onu_port_classif_set(d, p, l, 1, 1, &ce); }},
        {VAR_PORT_SPEED_DUPLEX_V1,
         [=] { return ctc_epon_onu_port_kadrel_speed_duplex_set(d, p, l, 3, 2, 1); }},
        // actions without a value: refused and accepted, nothing to read back
        {VAR_WIFI_RESTORE, [=] { return qel_epon_onu_wifi_nscrtv_cfg_restore(d, p, l); }},
        {VAR_WAN_CLEAR_ALL, [=] { return qel_epon_onu_wifi_nscrtv_wan_clear_all(d, p, l); }},
    };
    for (const SetCase &c : cases) {
        const oam_var_desc &v = oam_var_table[c.id];
        boardsim::OnuKnob k;
        k.kind = 0x03, k.branch = v.branch, k.leaf = v.leaf, k.refuse = c.id % 2 ? 0x86 : 0x87;
        ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, k));
        // No case in this table goes through the VLAN mode wrappers, so the refusal code is
        // expected unchanged from each builder.
        EXPECT_EQ(c.set(), k.refuse) << v.builder;
        ASSERT_TRUE(board().clear_onu_knobs(kChip, kPon, kLlid));
        ASSERT_EQ(c.set(), 0) << v.builder;
        // A variable without a value has no bytes to compare, so for those the accepted result is
        // the whole check.
        if (v.enc != ENC_NONE) expect_read_back(v.builder);
    }
}

TEST(OamVarOnu, VoipGatewayAndCatvGetsReadBackWhatTheirSetsWrote) {
    up();
    const uint32_t d = kChip, p = kPon, l = kLlid;
    // WAN connections by name: two of them, each read back by its own name.
    const char *names[2] = {"INTERNET_R_VID_100", "VOIP_R_VID_200"};
    // Both connections are written before either is read. Their fields differ, VLAN 100 against
    // 200 and interfaces 0x11 against 0x22, so a get that ignored the name would give the same
    // record twice and fail for one of them.
    for (int i = 0; i < 2; i++) {
        onu_wan_conn_cfg w{};
        strcpy(w.name, names[i]);
        w.vlan_id = (uint16_t)(100 + 100 * i), w.addr_mode = (uint8_t)(i ? 2 : 3);
        w.bound_ifs = 0x11u << i, w.ip = 0x0A000010u + i;
        snprintf(w.pppoe_user, sizeof w.pppoe_user, "user%d", i);
        snprintf(w.pppoe_password, sizeof w.pppoe_password, "secret%d", i);
        ASSERT_EQ(qel_epon_onu_wifi_nscrtv_wan_conn_config(d, p, l, &w), 0);
        onu_wan_mtu m{};
        strcpy(m.name, names[i]);
        m.mtu = (uint16_t)(1400 + i);
        ASSERT_EQ(qel_epon_onu_wifi_nscrtv_wan_mtu_config(d, p, l, &m), 0);
    }
    for (int i = 1; i >= 0; i--) {
        SCOPED_TRACE(names[i]);
        onu_wan_conn_cfg w{};
        // The name is input: it tells the get which connection to ask for, and the rest of the
        // structure is filled from the reply.
        strcpy(w.name, names[i]);
        ASSERT_EQ(qel_epon_onu_wifi_nscrtv_wan_conn_get(d, p, l, &w), 0);
        EXPECT_EQ(w.vlan_id, 100 + 100 * i);
        EXPECT_EQ(w.addr_mode, i ? 2 : 3);
        EXPECT_EQ(w.bound_ifs, 0x11u << i);
        EXPECT_EQ(w.ip, 0x0A000010u + i);
        EXPECT_EQ(std::string(w.pppoe_user), "user" + std::to_string(i));
        EXPECT_EQ(std::string(w.pppoe_password), "secret" + std::to_string(i));
        onu_wan_mtu m{};
        strcpy(m.name, names[i]);
        ASSERT_EQ(qel_epon_onu_wifi_nscrtv_wan_mtu_get(d, p, l, &m), 0);
        EXPECT_EQ(m.mtu, 1400 + i);
    }
    onu_wan_conn_cfg unknown{};
    strcpy(unknown.name, "NO_SUCH_WAN");
    EXPECT_EQ(qel_epon_onu_wifi_nscrtv_wan_conn_get(d, p, l, &unknown), 1);

    // The name list and the status, as the ONU reports them.
    boardsim::Bytes list = {2};
    for (const char *n : names) {
        // A name takes a fixed 32 bytes, padded with zeros. With the leading count byte the list
        // is 1 + 2 * 32 = 65 bytes long.
        boardsim::Bytes f(32, 0);
        memcpy(f.data(), n, strlen(n));
        list.insert(list.end(), f.begin(), f.end());
    }
    // Written straight into the emulated ONU's store, under OUI, branch, leaf and an empty
    // selector, because this is a report and not something a set in this test could have produced.
    ASSERT_TRUE(
        board().onu_store(kChip, kPon, kLlid, {boardsim::kOuiNscrtv, 0xC7, 0x1003, {}}, list));
    auto got = std::make_unique<onu_wan_name_list>();
    ASSERT_EQ(qel_epon_onu_wifi_nscrtv_wan_conn_get_all(d, p, l, got.get()), 0);
    EXPECT_EQ(got->count, 2);
    EXPECT_STREQ(got->name[1], names[1]);
    boardsim::Bytes status(56, 0);
    // The first 32 bytes are the name's place, so the status fields start at 32. Byte 33 is the
    // connected flag and byte 35 the PPPoE error; byte 39 is the lowest byte of the address, which
    // is why the address reads as 9.
    status[32] = 3, status[33] = 1, status[35] = 0x2A, status[39] = 9;
    ASSERT_TRUE(
        board().onu_store(kChip, kPon, kLlid, {boardsim::kOuiNscrtv, 0xC7, 0x100A, {}}, status));
    onu_wan_status st{};
    strcpy(st.name, names[0]);
    ASSERT_EQ(qel_epon_onu_wifi_nscrtv_wan_conn_status_get(d, p, l, &st), 0);
    EXPECT_EQ(st.connected, 1);
    EXPECT_EQ(st.pppoe_error, 0x2A);
    EXPECT_EQ(st.ip, 9u);
    // With byte 32 at zero the exchange still succeeds, but the get reports 33 instead of 0.
    status[32] = 0;
    ASSERT_TRUE(
        board().onu_store(kChip, kPon, kLlid, {boardsim::kOuiNscrtv, 0xC7, 0x100A, {}}, status));
    EXPECT_EQ(qel_epon_onu_wifi_nscrtv_wan_conn_status_get(d, p, l, &st), 33);

    // The four SSIDs, each read back by its index.
    for (uint8_t s = 1; s <= 4; s++) {
        onu_wifi_ssid_cfg c{};
        // The broadcast flag alternates 1, 0, 1, 0 and the encryption equals the index, so
        // neighbouring SSIDs differ in each field that is checked.
        c.ssid = s, c.admin = 1, c.broadcast = (uint8_t)(s & 1), c.encryption = s;
        snprintf(c.name, sizeof c.name, "ssid-%d", s);
        snprintf(c.key, sizeof c.key, "key-of-ssid-%d", s);
        ASSERT_EQ(qel_epon_onu_wifi_nscrtv_ssid_config(d, p, l, &c), 0);
    }
    // Counting down with an unsigned byte is fine here because the loop stops at 0, before a wrap
    // to 255 could occur.
    for (uint8_t s = 4; s >= 1; s--) {
        SCOPED_TRACE(int(s));
        onu_wifi_ssid_cfg c{};
        c.ssid = s;
        ASSERT_EQ(qel_epon_onu_wifi_nscrtv_ssid_get(d, p, l, &c), 0);
        EXPECT_EQ(c.ssid, s);
        EXPECT_EQ(c.broadcast, s & 1);
        EXPECT_EQ(c.encryption, s);
        EXPECT_EQ(std::string(c.name), "ssid-" + std::to_string(s));
        EXPECT_EQ(std::string(c.key), "key-of-ssid-" + std::to_string(s));
    }
    onu_ssid_maxsta ms{2, 0, 20};
    ASSERT_EQ(qel_epon_onu_wifi_nscrtv_ssid_maxsta_set(d, p, l, &ms), 0);
    onu_ssid_maxsta_list msl{};
    ASSERT_EQ(qel_epon_onu_wifi_nscrtv_ssid_maxsta_get(d, p, l, &msl), 0);
    // Four entries come back although this test set a limit for SSID 2 alone. Entry s - 1 belongs
    // to SSID s, so entry[1] holds index 2 and, in its third byte, the limit 20.
    EXPECT_EQ(msl.count, 4);
    EXPECT_EQ(msl.entry[1][0], 2);
    EXPECT_EQ(msl.entry[1][2], 20);
    onu_wifi_info wi{};
    wi.channel = 11, wi.standard = 3, wi.bandwidth = 2, wi.power_mode = 1;
    ASSERT_EQ(qel_epon_onu_wifi_nscrtv_para_set(d, p, l, &wi), 0);
    ASSERT_EQ(qel_epon_onu_wifi_nscrtv_admin(d, p, l, 1), 0);
    onu_wifi_info back{};
    // Two gets fill one structure: this one the radio settings, the next one the admin state. The
    // second must not disturb what the first has written.
    ASSERT_EQ(qel_epon_onu_wifi_nscrtv_para_get(d, p, l, &back), 0);
    ASSERT_EQ(qel_epon_onu_wifi_nscrtv_admin_get(d, p, l, &back), 0);
    EXPECT_EQ(back.admin, 1);
    EXPECT_EQ(back.channel, 11);
    EXPECT_EQ(back.power_mode, 1);

    // VoIP: per POTS port and ONU-wide.
    for (uint32_t pots = 0; pots < 2; pots++) {
        voip_sip_user_cfg u{};
        // Port 0 gets account 100 and port 1 gets 101, with admin values 1 and 2. Both ports are
        // written before the reads, so a mix-up of the port instance would show.
        snprintf(u.account, sizeof u.account, "10%u", pots);
        snprintf(u.password, sizeof u.password, "pw%u", pots);
        ASSERT_EQ(qel_epon_onu_voip_pots_sip_user_para(d, p, l, pots, &u), 0);
        ASSERT_EQ(qel_epon_onu_voip_pots_admin(d, p, l, pots, (uint8_t)(pots + 1)), 0);
    }
    for (uint32_t pots = 0; pots < 2; pots++) {
        voip_sip_user_cfg u{};
        ASSERT_EQ(qel_epon_onu_voip_pots_sip_user_para_get(d, p, l, pots, &u), 0);
        EXPECT_EQ(std::string(u.account), "10" + std::to_string(pots));
        EXPECT_EQ(std::string(u.password), "pw" + std::to_string(pots));
        uint8_t admin = 0;
        ASSERT_EQ(qel_epon_onu_voip_pots_admin_get(d, p, l, pots, &admin), 0);
        EXPECT_EQ(admin, pots + 1);
    }
    ASSERT_EQ(qel_epon_onu_voip_pots_h248_user_tid_set(d, p, l, 0, "A0"), 0);
    // Left uninitialised, so the string comparison also depends on the get writing the terminating
    // zero.
    char tid[32];
    ASSERT_EQ(qel_epon_onu_voip_pots_h248_user_tid_get(d, p, l, 0, tid), 0);
    EXPECT_STREQ(tid, "A0");
    voip_global_cfg g{}, g2{};
    g.ip_mode = 2, g.pppoe_auth = 1, g.voice_svlan = 77, g.voice_priority = 6;
    strcpy(g.pppoe_user, "voice"), strcpy(g.pppoe_password, "voicepw");
    ASSERT_EQ(qel_epon_onu_voip_global_para(d, p, l, &g), 0);
    ASSERT_EQ(qel_epon_onu_voip_global_para_get(d, p, l, &g2), 0);
    EXPECT_EQ(g2.ip_mode, 2);
    EXPECT_STREQ(g2.pppoe_password, "voicepw");
    EXPECT_EQ(g2.voice_svlan, 77);
    voip_h248_cfg h{2944, 0x0A000001, 2944, 0, 0, 1, 2, "mg-id", 1, 60, 3}, h2{};
    ASSERT_EQ(qel_epon_onu_voip_h248_para_config(d, p, l, &h), 0);
    ASSERT_EQ(qel_epon_onu_voip_h248_para_get(d, p, l, &h2), 0);
    EXPECT_EQ(h2.mgc_ip, h.mgc_ip);
    EXPECT_STREQ(h2.mid, "mg-id");
    EXPECT_EQ(h2.heartbeat_cycle, 60);
    voip_sip_cfg s{}, s2{};
    // The two bytes of 0x0102 differ, so a swapped byte order would read back as 0x0201 and fail.
    s.proxy_ip = 0x0A000003, s.reg_interval = 3600, s.heartbeat_count = 0x0102;
    ASSERT_EQ(qel_epon_onu_voip_sip_para_config(d, p, l, &s), 0);
    ASSERT_EQ(qel_epon_onu_voip_sip_para_get(d, p, l, &s2), 0);
    EXPECT_EQ(s2.proxy_ip, s.proxy_ip);
    EXPECT_EQ(s2.reg_interval, 3600u);
    EXPECT_EQ(s2.heartbeat_count, 0x0102);
    voip_fax_modem_cfg fm{1, 2}, fm2{};
    ASSERT_EQ(qel_epon_onu_voip_fax_modem(d, p, l, &fm), 0);
    ASSERT_EQ(qel_epon_onu_voip_fax_modem_get(d, p, l, &fm2), 0);
    EXPECT_EQ(fm2.modem, 2);

    // DHCP server: what is set is what is read, the addresses in host order both ways.
    onu_dhcp_server_cfg ds{0x7F,       1,          {0, 0, 0x0E, 0x10},
                           0xC0A80164, 0xC0A801C8, {0x08080808, 0x01010101, 0x09090909}},
        ds2{};
    ASSERT_EQ(qel_epon_onu_dhcp_server_info_set(d, p, l, &ds), 0);
    ASSERT_EQ(qel_epon_onu_dhcp_server_info_get(d, p, l, &ds2), 0);
    EXPECT_EQ(ds2.state, 1);
    EXPECT_EQ(memcmp(ds2.lease, ds.lease, 4), 0);
    EXPECT_EQ(ds2.start, ds.start);
    EXPECT_EQ(ds2.end, ds.end);
    EXPECT_EQ(ds2.dns[2], ds.dns[2]);
    onu_dhcp_lan_cfg lan{0xC0A80101, 0xFFFFFF00}, lan2{};
    ASSERT_EQ(qel_epon_onu_dhcp_server_lan_info_set(d, p, l, &lan), 0);
    ASSERT_EQ(qel_epon_onu_dhcp_server_lan_info_get(d, p, l, &lan2), 0);
    EXPECT_EQ(lan2.ip, lan.ip);
    EXPECT_EQ(lan2.mask, lan.mask);

    // CATV receiver.
    onu_catv_gain_ctrl gc{1, -25, 80, 0}, gc2{};
    // The upper limit is negative, which checks that its sign survives the way to the ONU and
    // back.
    ASSERT_EQ(qel_epon_onu_nscrtv_catv_gain_ctrl(d, p, l, &gc), 0);
    ASSERT_EQ(qel_epon_onu_nscrtv_catv_gain_ctrl_get(d, p, l, &gc2), 0);
    EXPECT_EQ(gc2.type, 1);
    EXPECT_EQ(gc2.agc_upper, -25);
    EXPECT_EQ(gc2.agc_range, 80u);
    onu_catv_thresholds t{10, 20, 30, 40, 50, 60, 70, 80}, t2{};
    ASSERT_EQ(qel_epon_onu_nscrtv_catv_alarm_threshold_set(d, p, l, &t), 0);
    ASSERT_EQ(qel_epon_onu_nscrtv_catv_alarm_threshold_get(d, p, l, &t2), 0);
    // The values 10 to 80 are all different and the two checked are the smallest and the largest,
    // so thresholds shifted by one place would be noticed.
    EXPECT_EQ(t2.temp_low, 80u);
    EXPECT_EQ(t2.rx_power_low, 10u);
    // Starts at 9, which is neither of the two states, so a get that returned 0 without writing
    // the result would fail.
    uint8_t catv = 9;
    ASSERT_EQ(qel_epon_onu_nscrtv_catv_admin(d, p, l, 1), 0);
    ASSERT_EQ(qel_epon_onu_nscrtv_catv_admin_get(d, p, l, &catv), 0);
    EXPECT_EQ(catv, 0) << "1 on the wire reads as 0";

    // Classification: the rules go to the port, the list read gives the exchange's status.
    classif_entry ce{};
    ce.valid = 1, ce.port_rule_mask = 0x01;
    ce.rule[0] = {1, 2, 4, 10, 1, {}};
    ce.rule[0].match[0] = {1, 0, {0, 1, 2, 3, 4, 5}, 1};
    // Action 2 is sent with a null entry, so the builder must not touch the entry for it; action 1
    // then carries the rules.
    ASSERT_EQ(qel_epon_onu_port_classif_set(d, p, l, 0, 2, nullptr), 0);
    ASSERT_EQ(qel_epon_onu_port_classif_set(d, p, l, 0, 1, &ce), 0);
    EXPECT_EQ(qel_epon_onu_port_classif_get(d, p, l, 0, nullptr), 0);

    // System performance, little-endian as the ONU holds it; refused: 0 and untouched.
    ASSERT_TRUE(
        board().onu_store(kChip, kPon, kLlid, {boardsim::kOuiCtc, 0xC7, 0x8001, {}}, {0x34, 0x12}));
    // The stored bytes 0x34, 0x12 have the low byte first and must therefore read as 0x1234.
    uint16_t perf = 0;
    ASSERT_EQ(ctc_epon_onu_kadrel_sys_perf_get(d, p, l, &perf), 0);
    EXPECT_EQ(perf, 0x1234);
    boardsim::OnuKnob k;
    k.kind = 0x01, k.branch = 0xC7, k.leaf = 0x8001, k.refuse = 0x86;
    ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, k));
    // A new value that the stored reading cannot give, so the check below tells an untouched
    // output from one written again.
    perf = 5;
    EXPECT_EQ(ctc_epon_onu_kadrel_sys_perf_get(d, p, l, &perf), 0);
    EXPECT_EQ(perf, 5);
    // Only the leaf changes; kind and the refusal code 0x86 stay. For this get the refusal becomes
    // a 1, where the performance get above returned 0.
    k.leaf = 0x0054;
    ASSERT_TRUE(board().add_onu_knob(kChip, kPon, kLlid, k));
    EXPECT_EQ(qel_epon_onu_nscrtv_catv_gain_ctrl_get(d, p, l, &gc2), 1);
    // Knobs belong to the shared board and would otherwise act on whichever test runs next.
    EXPECT_TRUE(board().clear_onu_knobs(kChip, kPon, kLlid));
}

} // namespace
