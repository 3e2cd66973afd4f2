// The chip SDK's own CTC OAM layer over the real chip link against boardsim's ONUs: its receive
// dispatcher is the OAM hook, every request builder of the descriptor table reaches the ONU with
// the bytes it should and is matched to its answer (or expires), the ONU software upgrade runs
// with its fault knobs, and the LOID authentication admits and refuses, failing closed.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "sdk/link/ctc_oam_requests.h"
#include "tests/sdk/link/harness.h"

using namespace harness;
using boardsim::Bytes;
using boardsim::Onu;

namespace {

// Shared by all tests in this program. board() dereferences bench.board, so each test calls up()
// before it touches the simulator.
Bench bench;
boardsim::Board &board() {
    return *bench.board;
}
// The reply is the simulator's own text; the tests compare it with "ok" for commands and search it
// for state queries such as onustate.
std::string ctl(const std::string &line) {
    return board().control(line);
}

boardsim::Options options() {
    boardsim::Options o;
    o.hello_ms = 100;
    o.rrq_ms = 200;
    o.evt_retx_ms = 100;
    o.rereg_ms = 300;
    o.repeat_ms = 200;
    return o;
}

// Time scale 2: a command expires after 500 ms, an upgrade request after 1.5 s, the LOID tick
// comes every 500 ms.
uint16_t g_dev; // device id of chip 0

// The board and the chip link start once per process, for the first test that needs them; the
// tests use ONUs of their own.
void up() {
    // An ASSERT_ macro returns from the function it stands in, so a failure here ends up() and is
    // recorded against the running test. Later calls check no more than that the chip's slot still
    // exists.
    static bool started = false;
    if (started) {
        ASSERT_NE(cs_ctc_oam_find_device(g_dev), nullptr);
        return;
    }
    // Set before the work starts, so a bring-up that failed is not run a second time in the same
    // process; the next test then fails on the slot check above.
    started = true;
    bench.start(2, options());
    // The SDK's receive dispatcher is hooked in before bring_up(), so it is in place when the
    // first OAM frames come up from the chip.
    ASSERT_EQ(qel_olt_oam_receive_packet_func_reg(oam_proc_all_oam), 0);
    bench.bring_up();
    // The device id can be looked up only now, after the bring-up. All later calls into the SDK
    // name the chip by this id, while the simulator's console names it by its index 0.
    g_dev = uint16_t(epon_device_id_find_by_index(0));
    ASSERT_NE(cs_ctc_oam_find_device(g_dev), nullptr) << "the chip's slot is added at its hello";
}

// Address prefix of the simulator's console lines: chip 0, PON, LLID. words(3, 4) gives "0 3 4".
std::string words(uint32_t pon, uint32_t llid) {
    return "0 " + std::to_string(pon) + " " + std::to_string(llid);
}

// The value is copied out inside the callback. If the callback is not run, reg keeps its false and
// a polling caller simply goes on waiting.
bool onu_registered(uint32_t pon, uint32_t llid) {
    bool reg = false;
    board().with_onu(0, uint16_t(pon), uint16_t(llid), [&](const Onu &o) { reg = o.registered; });
    return reg;
}

// The last two MAC octets are the PON and the LLID in hex, so each pair gets its own address: PON
// 1, LLID 20 gives 00:10:94:00:01:14. extra carries further attach options such as versions= or
// loid=. It returns once the ONU shows as registered, because requests sent earlier would have no
// receiver.
void attach(uint32_t pon, uint32_t llid, const std::string &extra = "") {
    char mac[32];
    snprintf(mac, sizeof mac, "00:10:94:00:%02x:%02x", pon, llid);
    ASSERT_EQ(ctl("attach " + words(pon, llid) + " " + mac + " " + extra), "ok");
    ASSERT_TRUE(eventually([&] { return onu_registered(pon, llid); }));
}

// The chip link's ONU record carries the CTC OAM version the SDK's discovery agreed.
void link_record(uint32_t pon, uint32_t llid, uint8_t version) {
    // Writes the version straight into the record in place of a discovery run. A test that wants
    // the long instance form calls this before its first request; with no such record the builders
    // use the short form.
    sc_olt_record *r = epon_olt_record_find_by_device_id(g_dev);
    ASSERT_NE(r, nullptr);
    sc_onu_record *o = epon_onu_record_alloc(r);
    ASSERT_NE(o, nullptr);
    o->port = uint16_t(pon);
    o->llid = uint16_t(llid);
    o->ctc_ver = version;
}

// A snapshot, with the newest frame at the back. Two calls return two separate vectors, so
// iterators that belong together must come from one call.
std::vector<Bytes> received(uint32_t pon, uint32_t llid) {
    std::vector<Bytes> v;
    board().with_onu(0, uint16_t(pon), uint16_t(llid),
                     [&](const Onu &o) { v.assign(o.received.begin(), o.received.end()); });
    return v;
}

// Commands still waiting for their answer, of one PON (all: -1) and its LLIDs from..to.
size_t outstanding(int pon = -1, uint16_t from = 0, uint16_t to = 0xFFFF) {
    // With the defaults every command in use counts. outstanding(1, 20, 22) counts those of LLIDs
    // 20, 21 and 22 on PON 1; the LLID bounds are inclusive and are ignored when pon is -1.
    // Without a device slot the result is 0.
    ctc_oam_device_slot *s = cs_ctc_oam_find_device(g_dev);
    size_t n = 0;
    if (s)
        for (auto &c : s->cmd)
            n += c.in_use && (pon < 0 || (c.pon == pon && c.llid >= from && c.llid <= to));
    return n;
}
// The same table as text, for failure messages: it shows which command is still held, not just
// that one is.
std::string outstanding_list() {
    ctc_oam_device_slot *s = cs_ctc_oam_find_device(g_dev);
    std::string out;
    if (s)
        for (auto &c : s->cmd)
            if (c.in_use)
                out += std::to_string(c.pon) + "/" + std::to_string(c.llid) + " type " +
                       std::to_string(c.cmd_type) + " leaf " + std::to_string(c.leaf) + "\n";
    return out;
}

// Frames from the ONU with this extended opcode.
size_t answers(uint32_t pon, uint32_t llid, const std::string &what) {
    // Matches by substring of the frame's summary. An empty string is found in any text, so
    // answers(pon, llid, "") counts all frames from that ONU.
    size_t n = 0;
    for (auto &f : board().onu_frames(0, uint16_t(pon), uint16_t(llid), 0, false))
        n += f.summary.find(what) != std::string::npos;
    return n;
}

// The last two summaries at most. The size test guards the unsigned subtraction: with one frame,
// size() - 2 would wrap round to a huge start index.
std::string from_onu_summary(uint32_t pon, uint32_t llid) {
    auto v = board().onu_frames(0, uint16_t(pon), uint16_t(llid), 0, false);
    std::string s;
    for (size_t i = v.size() > 2 ? v.size() - 2 : 0; i < v.size(); i++) s += v[i].summary + "\n";
    return s;
}

// Console lines of the SDK (cs_printf writes stdout) while f runs.
template <typename F> std::string console(F f) {
    // The capture works on the process's stdout, so lines printed by the SDK's other threads are
    // caught too, time-out messages among them. Google Test allows one stdout capture at a time,
    // so calls must not be nested. An ASSERT_ that fails inside f leaves just f, and the capture
    // is still ended below.
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// A numeric builder argument; pointer and length stay empty.
ctc_arg N(uint32_t n) {
    return ctc_arg{n, nullptr, 0};
}
// A pointer argument. The struct holds the address and not the data, so the buffer has to live
// until the request call returns. len may stay 0 where the builder is not told a length.
ctc_arg P(const void *p, uint32_t len = 0) {
    return ctc_arg{0, p, len};
}

// One request of the table-driven test: args are in the order the builder takes them, and index is
// the port or instance, which the test looks for in the frame when the descriptor's scope is not
// the whole ONU.
struct Case {
    const char *name;
    uint32_t index;
    std::vector<ctc_arg> args;
    int len;       // frame length sent; 0 when nothing is sent
    bool answered; // the ONU's answer releases the command (else its time-out does)
};

// The PON sits above the low eight bits and the LLID in them: word(2, 9) is 0x209. An LLID of 256
// or more would run into the PON's bits.
uint32_t word(uint32_t pon, uint32_t llid) {
    return pon << 8 | llid;
}

// Records the cases use (host byte order where the builders convert).
struct Records {
    uint8_t mac[6] = {0x00, 0x10, 0x94, 0xAA, 0xBB, 0xCC};
    uint8_t two[2] = {0x12, 0x34};
    uint8_t v6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // Seven head bytes, then two entries of ten bytes, at offsets 7 and 17. Byte 5 is the control
    // type: 0 is accepted here, and 5 is refused in the exact-bytes test.
    uint8_t mc[7 + 20] = {0, 0, 0, 0, 1, 0, 2};
    uint8_t sla[20] = {};
    uint8_t dba[1 + 17] = {1, 0x03};
    uint8_t key[3] = {0xA1, 0xA2, 0xA3};
    uint8_t tid_begin[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    uint16_t vlans[3] = {100, 200, 300};
    uint16_t pairs[4] = {10, 20, 30, 40};
    // Nine head bytes and room for 16 translation entries of 8 bytes each.
    uint8_t vlan[9 + 128] = {};
    uint8_t cls[6 + 37] = {};
    uint8_t cls6[6 + 77] = {};
    // Eight records of four bytes: a 16-bit queue id and a 16-bit weight.
    uint8_t queues[32] = {};
    Bytes digits = Bytes(200, '1');
    Records() {
        // The records are packed, with 16-bit fields at odd offsets such as 5 and 7. memcpy writes
        // them without a misaligned access.
        uint16_t tag = 0x8100, vid = 42;
        memcpy(vlan + 5, &tag, 2);
        memcpy(vlan + 7, &vid, 2);
        cls[4] = 1, cls[5] = 1;
        cls[6] = 1, cls[7] = 0, cls[8] = 2, cls[9] = 5, cls[10] = 1; // one rule, one entry
        cls[11] = 8;                                                 // field
        uint32_t ip = 0x0A000001;
        memcpy(cls + 12, &ip, 4);
        cls[18] = 1;
        cls6[4] = 1, cls6[5] = 1;
        // cls6[7] and the entry bytes from cls6[11] on keep the zeros of the initialiser.
        cls6[6] = 1, cls6[8] = 2, cls6[9] = 5, cls6[10] = 1;
        // Queue ids run from 0 to 7, the highest id the builder takes.
        for (uint32_t i = 0; i < 8; i++) {
            uint16_t q = uint16_t(i), w = 10;
            memcpy(queues + 4 * i, &q, 2);
            memcpy(queues + 4 * i + 2, &w, 2);
        }
        // 7 goes into the first field of both entries (offsets 7 and 17); 100 goes into the second
        // field of the first entry, at offset 9.
        uint16_t u = 7, v = 100;
        memcpy(mc + 7, &u, 2);
        memcpy(mc + 9, &v, 2);
        memcpy(mc + 17, &u, 2);
        sla[0] = 1;
        uint16_t bw = 1000;
        memcpy(sla + 3, &bw, 2);
        uint16_t th = 0x0102;
        memcpy(dba + 2, &th, 2);
        memcpy(dba + 4, &th, 2);
    }
};

// The cases point into r, so r must outlive the returned vector. The lengths count from the
// destination MAC and hold for an ONU with no agreed version. The body starts at byte 22: an ONU
// get is 22 + 3 (branch and leaf) = 25, a port get is 22 + 5 (short instance) + 3 = 30. The long
// instance takes 8 bytes, so the same requests are 3 bytes longer in the tests that agree a
// version.
std::vector<Case> cases(Records &r) {
    const char *sip = "account";
    const char *pw = "voice-pw";
    return {
        {"epon_request_nscrtv_onu_eth_max_mac_cnt_set", 0, {P(r.two)}, 28, true},
        {"epon_request_nscrtv_onu_eth_mac_tbl_set", 0, {P(r.two)}, 28, true},
        {"epon_request_nscrtv_onu_isolate_mode_set", 0, {N(1)}, 27, true},
        {"epon_request_nscrtv_onu_get", 0, {N(0xC7), N(0x2001)}, 25, true},
        {"epon_request_gax_onu_isolate_mode_set", 0, {N(1)}, 27, true},
        {"epon_request_gax_onu_catv_admin_ctrl_set", 0, {N(1)}, 27, true},
        {"epon_request_gax_onu_get", 0, {N(0xC7), N(0x0101)}, 25, true},
        {"epon_request_ctc_onu_get", 0, {N(0xC7), N(0x0002)}, 25, true},
        {"epon_request_ctc_onuinfo_get", 0, {N(0x21)}, 34, true},
        {"epon_request_ctc_onu_mac_aging_old_set", 0, {N(300)}, 30, true},
        {"epon_request_ctc_onu_mac_aging_set", 0, {N(300)}, 30, true},
        {"epon_request_ctc_onu_active_pon_set", 0, {N(1)}, 27, true},
        {"epon_request_ctc_onu_holdover_config_set", 0, {N(1), N(200)}, 34, true},
        {"epon_request_ctc_onu_laser_control_set", 0, {N(1), P(r.mac), N(0)}, 40, false},
        {"epon_request_ctc_onu_laser_control_set_v3", 0, {N(1), P(r.mac), N(0)}, 38, false},
        {"epon_request_ctc_onu_alarm_config_set", 0, {N(0x0001), N(1)}, 32, true},
        {"epon_request_ctc_onu_alarm_config_get", 0, {N(0x0001)}, 28, true},
        {"epon_request_ctc_onu_alarm_threshold_set", 0, {N(0x0001), N(9), N(3)}, 36, true},
        {"epon_request_ctc_onu_alarm_threshold_get", 0, {N(0x0001)}, 28, true},
        {"epon_request_ctc_onu_mc_switch_set", 0, {N(1)}, 27, true},
        {"epon_request_ctc_onu_mc_ctrl_set", 0, {P(r.mc, sizeof r.mc)}, 49, true},
        {"epon_request_ctc_onu_mc_ctrl_get", 0, {}, 27, true},
        {"epon_request_ctc_onu_mdu_snmp_set",
         0,
         {N(2), N(0x0A000001), N(162), N(161), P("sec"), P("public"), P("private")},
         131,
         true},
        {"epon_request_ctc_onu_mdu_snmp_set_v6",
         0,
         {N(2), P(r.v6), N(162), N(161), P("sec"), P("public"), P("private")},
         143,
         true},
        {"epon_request_ctc_onu_glb_ip_param_set",
         0,
         {N(0x0A000002), N(0xFFFFFF00), N(0x0A000001), N(10), N(20), N(3)},
         43,
         true},
        {"epon_request_ctc_onu_glb_ip_param_set_v6",
         0,
         {P(r.v6), P(r.v6), P(r.v6), N(10), N(20), N(3)},
         79,
         true},
        {"epon_request_ctc_onu_sla_set", 0, {N(1), N(0), N(0x10), P(r.sla, 2)}, 54, true},
        {"epon_request_ctc_onu_fec_mode_set", 0, {N(2)}, 30, true},
        {"epon_request_ctc_onu_llid_ctrl", 0, {N(1)}, 30, true},
        {"epon_request_ctc_onu_fast_leave_admin_ctrl", 0, {N(1)}, 30, true},
        {"epon_request_ctc_onu_iad_oper_set", 0, {N(1)}, 30, true},
        // the card is named by a TLV the engine does not take for an instance: its time-out
        // releases the command
        {"epon_request_ctc_mtu_mdu_card_reset", 0, {N(2)}, 38, false},
        {"epon_request_ctc_onu_voip_global_param_config_set",
         0,
         {N(1), N(0x0A000003), N(0xFFFFFF00), N(0x0A000001), N(1), P("pppoe-user"), P("pppoe-pw"),
          N(1), N(10), N(20), N(5)},
         110,
         true},
        {"epon_request_ctc_onu_h248_param_config_set",
         0,
         {N(2944), N(0x0A000004), N(2944), N(0), N(0), N(1), N(0), P("mid"), N(1), N(60), N(3)},
         110,
         true},
        {"epon_request_ctc_onu_h248_rtp_tid_info_config_set",
         0,
         {N(4), P("RTP/"), P(r.tid_begin), N(0), N(4)},
         53,
         true},
        {"epon_request_ctc_onu_sip_param_config_set",
         0,
         {N(5060), N(0x0A000005), N(5060), N(0), N(0), N(0x0A000005), N(0x0A000006), N(5060), N(0),
          N(0), N(0), N(0), N(3600), N(1), N(60), N(3)},
         71,
         true},
        {"epon_request_ctc_onu_fax_modem_config_set", 0, {N(1), N(0)}, 28, true},
        {"epon_request_ctc_sip_digit_map_set",
         0,
         {N(1), N(1), P(r.digits.data(), uint32_t(r.digits.size()))},
         1052,
         true},
        {"epon_request_ctc_onu_dba_get", 0, {}, 23, true},
        {"epon_request_ctc_onu_dba_set", 0, {P(r.dba, sizeof r.dba)}, 29, true},
        // churning answers are never matched: the time-out releases the command
        {"epon_request_ctc_onu_churning_set", 0, {N(1), N(1), P(r.key)}, 51, false},
        {"epon_request_ctc_onu_port_get", 2, {N(0xC7), N(0x0011)}, 30, true},
        {"epon_request_nscrtv_onu_port_get", 2, {N(0xC7), N(0x2001)}, 30, true},
        {"epon_request_gax_onu_port_get", 2, {N(0xC7), N(0x0101)}, 30, true},
        {"epon_request_ctc_onu_voip_port_get", 1, {N(0xC7), N(0x0064)}, 30, true},
        {"epon_request_ctc_onu_llid_get", 0, {N(0xC7), N(0x0051)}, 0, false},
        {"epon_request_ctc_onu_phyinfo_get", 2, {}, 39, true},
        {"epon_request_ctc_onu_portinfo_get", 2, {}, 42, true},
        {"epon_request_ctc_onu_portinfo_set",
         3,
         {N(1), N(1), N(1000), N(2000), N(3000), N(1), N(8), N(1), N(2)},
         72,
         true},
        {"epon_request_ctc_onu_eth_pause_set", 2, {N(1)}, 32, true},
        {"epon_request_ctc_onu_eth_policy_set", 2, {N(1), N(1000), N(2000), N(3000)}, 41, true},
        {"epon_request_ctc_onu_eth_ds_rate_limit_set", 2, {N(1), N(1000), N(2000)}, 38, true},
        {"epon_request_ctc_onu_voip_set", 2, {N(1)}, 36, true},
        {"epon_request_ctc_onu_e1_set", 2, {N(1)}, 36, true},
        {"epon_request_ctc_onu_loopdetect_set", 2, {N(1)}, 39, true},
        {"epon_request_ctc_onu_disable_looped_set", 2, {N(0)}, 39, true},
        {"epon_request_ctc_onu_eth_max_mac_cnt_set", 2, {N(64)}, 33, true},
        {"epon_request_gax_onu_eth_storm_ctrl_set", 2, {N(1), N(2), N(3), N(4), N(5000)}, 36, true},
        {"epon_request_ctc_onu_neg_restart_set", 2, {}, 31, true},
        {"epon_request_ctc_onu_neg_admin_ctrl_set", 2, {N(2)}, 35, true},
        {"epon_request_ctc_onu_phy_admin_ctrl_set", 2, {N(2)}, 35, true},
        {"epon_request_ctc_onu_port_alarm_config_set", 2, {N(0x0101), N(1), N(0)}, 37, true},
        {"epon_request_ctc_onu_port_alarm_config_get", 2, {N(0x0101), N(0)}, 33, true},
        {"epon_request_ctc_onu_port_alarm_threshold_set",
         1,
         {N(0x0101), N(9), N(3), N(1)},
         41,
         true},
        {"epon_request_ctc_onu_port_alarm_threshold_get", 1, {N(0x0101), N(1)}, 33, true},
        {"epon_request_ctc_onu_mc_vlan_set", 2, {N(1), P(r.vlans, 3)}, 38, true},
        {"epon_request_ctc_onu_mc_tagstrip_set", 2, {N(2), P(r.pairs, 2)}, 42, true},
        {"epon_request_ctc_onu_mc_maxgrp_set", 2, {N(16)}, 32, true},
        {"epon_request_ctc_onu_vlan_set", 2, {N(1), P(r.vlan, sizeof r.vlan)}, 36, true},
        {"epon_request_ctc_onu_classif_set", 3, {P(r.cls, sizeof r.cls)}, 46, true},
        {"epon_request_ctc_onu_classif_set_v6", 4, {P(r.cls6, sizeof r.cls6)}, 56, true},
        {"epon_request_ctc_onu_llid_queue_config_set", 0, {P(r.queues)}, 0, false},
        {"epon_request_ctc_onu_h248_user_tid_info_set", 1, {P("user-tid")}, 63, true},
        {"epon_request_ctc_onu_sip_user_config_set", 1, {P(sip), P("name"), P(pw)}, 95, true},
    };
}

TEST(SdkCtcOam, EveryBuilderReachesTheOnuAndIsMatchedToItsAnswerOrExpires) {
    up();
    const uint32_t pon = 1, llid = 5; // no link record: the short instance form
    attach(pon, llid);
    Records r;
    // r is declared first and stays alive for the whole test, since the argument lists keep
    // addresses of its members.
    std::vector<Case> all = cases(r);
    // Every builder of the table has its case.
    std::set<std::string> covered;
    for (auto &c : all) covered.insert(c.name);
    covered.insert("epon_request_ctc_onu_reset"); // below: it restarts the ONU
    // A builder added to the table without a case fails here. The other direction, a case whose
    // name is not in the table, is caught by the ASSERT on ctc_req_find in the loop.
    for (size_t i = 0; i < ctc_req_count; i++)
        EXPECT_TRUE(covered.count(ctc_req_table[i].name)) << ctc_req_table[i].name;

    for (auto &c : all) {
        SCOPED_TRACE(c.name);
        const ctc_req_desc *d = ctc_req_find(c.name);
        ASSERT_NE(d, nullptr);
        // Taken before the request, so that the growth of the list, or its absence, can be put
        // down to this case.
        size_t before = received(pon, llid).size();
        std::string out;
        int rc = 0;
        out = console([&] {
            // Called inside the capture because a refusal is reported on the console as well as by
            // the return value.
            rc = epon_request_ctc(d, 0x11, 0x22, g_dev, word(pon, llid), c.index, c.args.data(),
                                  c.args.size());
        });
        if (!c.len) { // the long form is needed and this ONU has none
            EXPECT_EQ(rc, -1);
            EXPECT_NE(out.find("inv CTC version"), std::string::npos);
            // nothing went out; the registered command expires
            std::string exp = console([&] {
                // The command was registered before the builder refused, so it holds its key until
                // it expires, 500 ms at this time scale. The 5000 ms limit leaves room for a slow
                // machine.
                EXPECT_TRUE(eventually([&] { return outstanding(pon, llid, llid) == 0; }, 5000));
            });
            EXPECT_NE(exp.find("Timeout: command_type"), std::string::npos);
            // Checked after the expiry, so a frame sent late or sent by the time-out would be
            // noticed too.
            EXPECT_EQ(received(pon, llid).size(), before);
            continue;
        }
        ASSERT_EQ(rc, 0);
        // The count has to grow before back() is read; otherwise the frame of the previous case
        // would be compared.
        ASSERT_TRUE(eventually([&] { return received(pon, llid).size() > before; }));
        Bytes f = received(pon, llid).back();
        ASSERT_EQ(int(f.size()), c.len);
        // The multicast address of the IEEE slow protocols, to which OAM frames are sent.
        const uint8_t dst[6] = {0x01, 0x80, 0xC2, 0x00, 0x00, 0x02};
        EXPECT_EQ(0, memcmp(f.data(), dst, 6));
        EXPECT_EQ(0, memcmp(f.data() + 6, pon_mac_addr[0][pon], 6)) << "source: the PON's MAC";
        // Frame layout the offsets rely on: EtherType 0x8809 at 12, subtype at 14, flags at 15 and
        // 16, code at 17 (0xFE is organisation specific), OUI at 18 to 20, extended opcode at 21,
        // and the body from 22.
        EXPECT_EQ(f[12], 0x88);
        EXPECT_EQ(f[17], 0xFE);
        EXPECT_EQ(f[21], d->opcode);
        // The descriptor names the OUI family; whatever is neither NSCRTV nor GAX is expected to
        // carry the CTC OUI.
        const uint8_t *oui = d->oui == CTC_REQ_OUI_NSCRTV ? sdk_oui_nscrtv
                             : d->oui == CTC_REQ_OUI_GAX  ? sdk_oui_gax
                                                          : sdk_oui_ctc;
        EXPECT_EQ(0, memcmp(f.data() + 18, oui, 3));
        if (d->scope != CTC_SCOPE_ONU) {
            // The short instance form takes bytes 22 to 26: 0x36 first and the index last. It is
            // used here because this ONU has no agreed version.
            EXPECT_EQ(f[22], 0x36);
            EXPECT_EQ(f[26], c.index);
        }
        // The answer (or the time-out) releases the command before the next one.
        std::string wait = console([&] {
            // Two commands with the same key cannot be open together, and several cases share a
            // builder's leaf, so the table must be empty for this ONU before the next case.
            EXPECT_TRUE(eventually([&] { return outstanding(pon, llid, llid) == 0; }, 5000));
        });
        // Both an answer and an expiry empty the table; the time-out line on the console tells
        // them apart. The comparison below works both ways, so an answer matched where none is
        // expected fails as well.
        bool timed_out = wait.find("Timeout: command_type") != std::string::npos;
        EXPECT_EQ(timed_out, !c.answered) << wait << from_onu_summary(pon, llid);
    }
    // The reset is not registered: it can go any number of times, and the ONU restarts.
    const ctc_req_desc *reset = ctc_req_find("epon_request_ctc_onu_reset");
    ASSERT_NE(reset, nullptr);
    // The second reset follows at once. A registered command with the same key would be refused
    // with 1, so two results of 0 show that no entry is taken.
    EXPECT_EQ(epon_request_ctc(reset, 0, 0, g_dev, word(pon, llid), 0, nullptr, 0), 0);
    EXPECT_EQ(epon_request_ctc(reset, 0, 0, g_dev, word(pon, llid), 0, nullptr, 0), 0);
    EXPECT_EQ(outstanding(pon, llid, llid), 0u);
    ASSERT_TRUE(eventually([&] {
        // The list is tested for empty because back() on an empty vector is undefined. The frame
        // is the 22-byte head plus 4 bytes, with branch 0xC9 at 22 and the low byte of the leaf at
        // 24.
        Bytes f = received(pon, llid).empty() ? Bytes() : received(pon, llid).back();
        return f.size() == 26 && f[22] == 0xC9 && f[24] == 0x01;
    }));
}

TEST(SdkCtcOam, ExactBytesLongInstanceFormsAndTheBuildersOwnRefusals) {
    up();
    const uint32_t pon = 2, llid = 9;
    attach(pon, llid);
    link_record(pon, llid, 0x30); // the long instance form
    // Sends with this test's ONU and fixed first arguments. The argument vector is taken by value,
    // so it lives until the call returns.
    auto send = [&](const char *name, uint32_t index, std::vector<ctc_arg> a) {
        return epon_request_ctc(ctc_req_find(name), 1, 2, g_dev, word(pon, llid), index, a.data(),
                                a.size());
    };
    auto last = [&] { return received(pon, llid).back(); };
    // One copy is taken first, so that both iterators belong to the same vector. The caller has to
    // know that the frame is at least from + n bytes long.
    auto body = [&](size_t from, size_t n) {
        Bytes f = last();
        return Bytes(f.begin() + long(from), f.begin() + long(from + n));
    };
    // An answer and an expiry both satisfy this. It frees the command's key for the next send and
    // is no proof that an answer was matched.
    auto quiet = [&] {
        return eventually([&] { return outstanding(pon, llid, llid) == 0; }, 5000);
    };

    // An alarm threshold on PON index 1 and on port 3.
    ASSERT_EQ(send("epon_request_ctc_onu_port_alarm_threshold_set", 1,
                   {N(0x0101), N(0x01020304), N(0x0A0B0C0D), N(1)}),
              0);
    ASSERT_TRUE(eventually([&] { return last().size() == 44; }));
    // The first 8 bytes are the instance, ending in index 1. Then come branch C7 and leaf 0082,
    // and a width of 0x0A = 2 + 4 + 4 for the alarm id and the two values, most significant byte
    // first. 22 of head and 22 of body make the 44 bytes awaited above.
    EXPECT_EQ(body(22, 22),
              (Bytes{0x37, 0x00, 0x04, 0x04, 0x00, 0x00, 0x00, 0x01, 0xC7, 0x00, 0x82,
                     0x0A, 0x01, 0x01, 0x01, 0x02, 0x03, 0x04, 0x0A, 0x0B, 0x0C, 0x0D}));
    ASSERT_TRUE(quiet());
    ASSERT_EQ(
        send("epon_request_ctc_onu_port_alarm_threshold_set", 3, {N(0x0101), N(1), N(2), N(0)}), 0);
    // The last argument picks the kind of instance: 1 gave 00 04 and a zero fifth byte, 0 gives 00
    // 01 and a one there. Both frames are 44 bytes long, so the wait looks at the content and not
    // at the size.
    ASSERT_TRUE(eventually(
        [&] { return body(22, 8) == Bytes{0x37, 0x00, 0x01, 0x04, 0x01, 0x00, 0x00, 0x03}; }));
    ASSERT_TRUE(quiet());

    // LLID queues need the long form, and queue ids of 7 at most.
    uint8_t q[32] = {};
    ASSERT_EQ(send("epon_request_ctc_onu_llid_queue_config_set", 1, {P(q)}), 0);
    // 22 of head + 8 of instance + 3 for branch and leaf + 1 width byte + 33 = 67. The width 33 is
    // one count byte (8) plus eight queue records of 4 bytes.
    ASSERT_TRUE(eventually([&] { return last().size() == 67; }));
    EXPECT_EQ(body(22, 13),
              (Bytes{0x37, 0x00, 0x03, 0x04, 0x01, 0x00, 0x00, 0x01, 0xC7, 0x00, 0x51, 33, 8}));
    ASSERT_TRUE(quiet());
    // Makes the first queue id 8 on a little-endian host, one above the highest accepted.
    q[0] = 8;
    size_t n = received(pon, llid).size();
    EXPECT_EQ(send("epon_request_ctc_onu_llid_queue_config_set", 1, {P(q)}), -1);
    ASSERT_TRUE(quiet()); // the registered command expires
    EXPECT_EQ(received(pon, llid).size(), n);

    // VLAN translation with 16 entries sends width 133; an empty first entry width 5.
    uint8_t rec[9 + 8 * 16] = {};
    for (uint32_t i = 0; i < 16; i++)
        for (uint32_t k = 0; k < 4; k++) {
            // Entry i holds 100 + i in all four of its 16-bit fields, so no entry is empty and all
            // 16 have to be sent.
            uint16_t v = uint16_t(100 + i);
            memcpy(rec + 9 + 8 * i + 2 * k, &v, 2);
        }
    ASSERT_EQ(send("epon_request_ctc_onu_vlan_set", 1, {N(2), P(rec, sizeof rec)}), 0);
    // 8 is the long instance and 26 the head, branch, leaf and width byte. The width itself stands
    // at 22 + 8 + 3 = 33 and is 5 + 16 * 8 = 133.
    ASSERT_TRUE(eventually([&] { return last().size() == 8 + 26 + 133u; }));
    EXPECT_EQ(last()[33], 133);
    ASSERT_TRUE(quiet());
    // Clearing just the first entry is enough to shrink the width to 5, although the 15 entries
    // behind it are still filled: the list ends at the first empty entry.
    memset(rec + 9, 0, 8);
    ASSERT_EQ(send("epon_request_ctc_onu_vlan_set", 1, {N(2), P(rec, sizeof rec)}), 0);
    ASSERT_TRUE(eventually([&] { return last().size() == 8 + 26 + 5u; }));
    ASSERT_TRUE(quiet());
    // VLAN mode 5 and a multicast control type 5 are refused after the registration.
    std::string out = console([&] {
        // These refusals return 1, while the version and queue-id refusals return -1. Each of the
        // three requests uses another builder, so none of them is turned away for a key that is
        // already in use.
        EXPECT_EQ(send("epon_request_ctc_onu_vlan_set", 1, {N(5), P(rec, sizeof rec)}), 1);
        uint8_t mc[7] = {0, 0, 0, 0, 1, 5, 0};
        EXPECT_EQ(send("epon_request_ctc_onu_mc_ctrl_set", 0, {P(mc, 7)}), 1);
        EXPECT_EQ(send("epon_request_ctc_onu_loopdetect_set", 1, {N(3)}), 1);
    });
    EXPECT_NE(out.find("invalid vlan mode 5"), std::string::npos);
    EXPECT_NE(out.find("invalid mc type 5"), std::string::npos);
    EXPECT_NE(out.find("inv status 3 (1/2)"), std::string::npos);
    // The three refused commands were registered and get no answer, so this waits for their
    // expiry.
    ASSERT_TRUE(quiet());

    // The digit map is cut to 125 bytes in a 1052-byte frame; churning without a key is 48.
    Bytes map(200, '5');
    ASSERT_EQ(send("epon_request_ctc_sip_digit_map_set", 0,
                   {N(1), N(1), P(map.data(), uint32_t(map.size()))}),
              0);
    ASSERT_TRUE(eventually([&] { return last().size() == 1052; }));
    // The width byte follows branch and leaf at 22 + 3 = 25. It counts the 125 digits kept and two
    // bytes more, 127 in all, while the frame keeps its 1052 bytes.
    EXPECT_EQ(last()[25], 127);
    ASSERT_TRUE(quiet());
    // The key pointer is left off the argument list. The frame is 3 bytes shorter than the 51
    // bytes of the case with a key.
    ASSERT_EQ(send("epon_request_ctc_onu_churning_set", 0, {N(0), N(1)}), 0);
    ASSERT_TRUE(eventually([&] { return last().size() == 48 && last()[21] == 0x09; }));
    ASSERT_TRUE(quiet());
    // The ONU-info get asks for C7/0004 below version 0x21.
    ASSERT_EQ(send("epon_request_ctc_onuinfo_get", 0, {N(0x20)}), 0);
    // The frame is 34 bytes long for either version, so the last byte, the low byte of the leaf,
    // shows which one was asked for.
    ASSERT_TRUE(eventually([&] { return last().size() == 34 && last()[33] == 0x04; }));
    ASSERT_TRUE(quiet());

    // A raw organisation-specific frame: the caller's body from byte 18, nothing registered.
    const uint8_t raw[] = {0x11, 0x11, 0x11, 0x01, 0xC7, 0x00, 0x02};
    out = console([&] {
        EXPECT_EQ(epon_request_iop_onu_ctrl(g_dev, pon, llid, nullptr, 7), 1);
        // The length claims far more than raw holds, so the size has to be refused before any byte
        // is copied.
        EXPECT_EQ(epon_request_iop_onu_ctrl(g_dev, pon, llid, raw, 1377), 1);
        ASSERT_EQ(epon_request_iop_onu_ctrl(g_dev, pon, llid, raw, sizeof raw), 0);
    });
    EXPECT_NE(out.find("invalid oam ptr"), std::string::npos);
    EXPECT_NE(out.find("invalid OAM size 1377"), std::string::npos);
    // 18 bytes up to the OUI plus the 7 bytes of raw make 25.
    ASSERT_TRUE(eventually([&] { return last().size() == 25 && last()[24] == 0x02; }));
    EXPECT_EQ(body(12, 13), (Bytes{0x88, 0x09, 0x03, 0x00, 0x50, 0xFE, 0x11, 0x11, 0x11, 0x01, 0xC7,
                                   0x00, 0x02}));
    EXPECT_EQ(outstanding(pon, llid, llid), 0u);

    // A second command with the same key while the first is unanswered is refused; after the
    // first one's time-out the key is free again.
    ASSERT_EQ(ctl("knob " + words(pon, llid) + " op=set leaf=0xA4 silence next=1"), "ok");
    EXPECT_EQ(send("epon_request_ctc_onu_mac_aging_set", 0, {N(1)}), 0);
    EXPECT_EQ(send("epon_request_ctc_onu_mac_aging_set", 0, {N(1)}), 1);
    out = console([&] { EXPECT_TRUE(quiet()); });
    // The message prints leaf and address in hex: 209 is word(2, 9), PON 2 and LLID 9.
    EXPECT_NE(out.find("Timeout: command_type 1; leaf a4; llid 209."), std::string::npos) << out;
    EXPECT_EQ(send("epon_request_ctc_onu_mac_aging_set", 0, {N(1)}), 0);
    ASSERT_TRUE(quiet());

    // Answers split into several containers, one past 127 bytes, an event notification with a
    // TLV of length 0, and an answer with the debug dump on: all walked within their bounds.
    ASSERT_EQ(ctl("knob " + words(pon, llid) + " op=get leaf=0x31 split=2 next=1"), "ok");
    cs_ctc_oam_debug_set(1);
    EXPECT_EQ(g_ctc_oam_debug, 1);
    ASSERT_EQ(send("epon_request_ctc_onu_port_get", 3, {N(0xC7), N(0x0031)}), 0);
    ASSERT_TRUE(quiet());
    ASSERT_EQ(ctl("store " + words(pon, llid) + " ctc 0xC7 0x31 01000003 " + std::string(300, 'c')),
              "ok");
    ASSERT_EQ(send("epon_request_ctc_onu_port_get", 3, {N(0xC7), N(0x0031)}), 0);
    ASSERT_TRUE(quiet());
    ASSERT_EQ(ctl("store " + words(pon, llid) + " ctc 0xC7 0x44 - " + std::string(600, 'e')), "ok");
    ASSERT_EQ(send("epon_request_ctc_onu_mc_ctrl_get", 0, {}), 0);
    ASSERT_TRUE(quiet());
    // All frames of the ONU are counted, whatever their kind, so the wait below needs just one
    // more of them.
    size_t before = answers(pon, llid, "");
    ASSERT_EQ(ctl("onuevent " + words(pon, llid) + " 1 0 0x0101 1 00000001 evtzero"), "ok");
    ASSERT_TRUE(eventually([&] { return answers(pon, llid, "") > before; }));
    // The SNMP communities read back are not dumped.
    ASSERT_EQ(send("epon_request_ctc_onu_mdu_snmp_set", 0,
                   {N(2), N(1), N(162), N(161), P("sec"), P("qqqqqq"), P("qqqqqq")}),
              0);
    ASSERT_TRUE(quiet());
    // stderr is captured alongside stdout, and the two are joined below, so the checks hold
    // whichever stream a dump line goes to.
    testing::internal::CaptureStderr();
    std::string dump = console([&] {
        ASSERT_EQ(send("epon_request_ctc_onu_get", 0, {N(0xC7), N(0x000A)}), 0);
        ASSERT_TRUE(quiet());
    });
    dump += testing::internal::GetCapturedStderr();
    EXPECT_NE(dump.find("Recv"), std::string::npos);
    EXPECT_NE(dump.find("73 65 63"), std::string::npos) << dump; // the security name "sec"
    EXPECT_EQ(dump.find("71 71"), std::string::npos) << dump;
    // The switch is global to the process; left on, it would add dumps to the console output of
    // later tests.
    cs_ctc_oam_debug_set(0);
    EXPECT_EQ(outstanding(pon, llid, llid), 0u);
}

// ---- the ONU software upgrade -------------------------------------------------------------

int upgrade_state(uint32_t pon, uint32_t llid) {
    // As the tests use it: -1 means no upgrade record, 4 means activated and waiting for the
    // commit.
    return ctc_upgrade_state_of(g_dev, uint16_t(pon), uint16_t(llid));
}

Bytes onu_image(uint32_t pon, uint32_t llid) {
    Bytes v;
    board().with_onu(0, uint16_t(pon), uint16_t(llid), [&](const Onu &o) { v = o.image; });
    return v;
}

// The 16-bit sub-opcode stands at bytes 27 and 28, high byte first; the size test comes first so
// that a short frame is not read past its end. With opcode 0x06 the tests count 3 for data blocks
// and 6 for end requests.
size_t sent_with(uint32_t pon, uint32_t llid, uint8_t opcode, uint16_t sub) {
    size_t n = 0;
    for (auto &f : received(pon, llid))
        n += f.size() > 28 && f[21] == opcode && (f[27] << 8 | f[28]) == sub;
    return n;
}

TEST(SdkCtcUpgrade, ImageInBlocksActivationCommitAndTheFaultKnobs) {
    up();
    const uint32_t pon = 3, llid = 4;
    attach(pon, llid);
    const uint32_t w = word(pon, llid);

    // Storing: the limit is exactly 20 MiB.
    Bytes big(CTC_ONU_IMAGE_MAX + 1, 0x5A);
    EXPECT_EQ(epon_request_ctc_onu_upgrade_image_set(big.data(), CTC_ONU_IMAGE_MAX), 0);
    EXPECT_EQ(epon_request_ctc_onu_upgrade_image_set(big.data(), CTC_ONU_IMAGE_MAX + 1), 6);
    // A missing file name is refused with the same code, before any upgrade record is needed.
    EXPECT_EQ(epon_request_ctc_onu_upgrade(0, 0, g_dev, w, nullptr), 6);

    // A 1401-byte image: two blocks of 1400 and 1, then the end request after one "still
    // writing", activation (the ONU restarts), commit.
    Bytes img(1401);
    // Neighbouring bytes differ, so a shifted or repeated block would show in the comparison with
    // the ONU's image.
    for (size_t i = 0; i < img.size(); i++) img[i] = uint8_t(i * 7);
    ASSERT_EQ(epon_request_ctc_onu_upgrade_image_set(img.data(), uint32_t(img.size())), 0);
    ASSERT_EQ(ctl("knob " + words(pon, llid) + " op=swdl leaf=6 busy=1 next=1"), "ok");
    std::string out = console([&] {
        ASSERT_EQ(epon_request_ctc_onu_upgrade(7, 8, g_dev, w, "onu-v2.bin"), 0);
        // While the upgrade runs, a second start, a new image and a commit are each refused with
        // 1. They follow the start directly, inside the capture, because the refused commit also
        // prints a line that is checked below.
        EXPECT_EQ(epon_request_ctc_onu_upgrade(7, 8, g_dev, w, "onu-v2.bin"), 1);
        EXPECT_EQ(epon_request_ctc_onu_upgrade_image_set(img.data(), 10), 1);
        EXPECT_EQ(epon_request_ctc_onu_upgrade_commit(0, 0, g_dev, w), 1); // not activated
        ASSERT_TRUE(eventually([&] { return upgrade_state(pon, llid) == 4; }, 30000));
    });
    EXPECT_NE(out.find("CTC ONU(0x4) upgrade start... Wait."), std::string::npos);
    EXPECT_NE(out.find("ONU is still writing to flash"), std::string::npos);
    EXPECT_NE(out.find("Activate image request/response successful"), std::string::npos);
    EXPECT_NE(out.find("recv commit req in status"), std::string::npos);
    EXPECT_EQ(onu_image(pon, llid), img);
    // 1401 bytes at 1400 a block: exactly two data frames, hence no resend in an undisturbed run.
    EXPECT_EQ(sent_with(pon, llid, 0x06, 3), 2u);
    // write request: data type 1, length 14 + name, TID = LLID, name, 0, "Octet", 0
    for (auto &f : received(pon, llid))
        if (f.size() > 28 && f[21] == 0x06 && f[28] == 2) {
            // The 14 are type 1, length 2, TID 2, sub-opcode 2, the name's terminating zero 1, and
            // "Octet" with its zero 6. The name has 10 characters, so the length field reads 24
            // and the frame has 46 bytes.
            EXPECT_EQ(f.size(), 22u + 14 + 10);
            EXPECT_EQ(f[22], 1);
            EXPECT_EQ(f[23] << 8 | f[24], 24);
            EXPECT_EQ(f[25] << 8 | f[26], int(llid));
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(f.data() + 29)), "onu-v2.bin");
            // The name starts at 29, its zero is at 29 + 10 = 39, and the mode text follows at 40.
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(f.data() + 40)), "Octet");
        }
    // A new image may be stored once the upgrade is activated.
    EXPECT_EQ(epon_request_ctc_onu_upgrade_image_set(img.data(), uint32_t(img.size())), 0);
    // The activation restarted the ONU; a commit sent before it is registered again would not
    // reach it.
    ASSERT_TRUE(eventually([&] { return onu_registered(pon, llid); }));
    out = console([&] {
        ASSERT_EQ(epon_request_ctc_onu_upgrade_commit(0, 0, g_dev, w), 0);
        // A completed commit frees the record, which is what -1 reports.
        ASSERT_TRUE(eventually([&] { return upgrade_state(pon, llid) == -1; }, 10000));
    });
    EXPECT_NE(out.find("Commit image request/response successful"), std::string::npos);

    // A wrong block acknowledgement changes nothing; the time-out sends the block again.
    ASSERT_TRUE(eventually([&] { return onu_registered(pon, llid); }));
    ASSERT_EQ(ctl("knob " + words(pon, llid) + " op=swdl leaf=3 wrongblock next=1"), "ok");
    // The count is cumulative over the test, so the blocks of the first upgrade have to be taken
    // off.
    size_t blocks = sent_with(pon, llid, 0x06, 3);
    out = console([&] {
        ASSERT_EQ(epon_request_ctc_onu_upgrade(0, 0, g_dev, w, "b.bin"), 0);
        ASSERT_TRUE(eventually([&] { return upgrade_state(pon, llid) >= 3; }, 30000));
    });
    EXPECT_NE(out.find("epon_ctc_oam_proc_upgrade_rsp recv block"), std::string::npos) << out;
    EXPECT_NE(out.find("epon_ctc_onu_ugprade_timeout: count=3"), std::string::npos);
    // Two blocks and at least one resend. It is a lower bound, since a slow run may time out and
    // send again more than once.
    EXPECT_GE(sent_with(pon, llid, 0x06, 3), blocks + 3);
    // This upgrade is left activated and uncommitted; the start that follows is expected to be
    // accepted all the same.
    ASSERT_TRUE(eventually([&] { return upgrade_state(pon, llid) == 4; }, 30000));
    ASSERT_TRUE(eventually([&] { return onu_registered(pon, llid); }));

    // An error answer ends the upgrade.
    ASSERT_EQ(ctl("knob " + words(pon, llid) + " op=swdl error=3 next=1"), "ok");
    out = console([&] {
        ASSERT_EQ(epon_request_ctc_onu_upgrade(0, 0, g_dev, w, "c.bin"), 0);
        ASSERT_TRUE(eventually([&] { return upgrade_state(pon, llid) == -1; }, 10000));
    });
    EXPECT_NE(out.find("Error message received with code 3"), std::string::npos) << out;

    // An ONU that is still writing for ever: six more end requests, 3 s apart, then given up.
    ASSERT_EQ(ctl("knob " + words(pon, llid) + " op=swdl leaf=6 busy=100 next=1"), "ok");
    size_t ends = sent_with(pon, llid, 0x06, 6);
    out = console([&] {
        ASSERT_EQ(epon_request_ctc_onu_upgrade(0, 0, g_dev, w, "d.bin"), 0);
        ASSERT_TRUE(eventually([&] { return upgrade_state(pon, llid) == -1; }, 60000));
    });
    EXPECT_NE(out.find("free record"), std::string::npos);
    // The first end request and the six repeats. Here the count is exact, because giving up after
    // the sixth is what is being tested.
    EXPECT_EQ(sent_with(pon, llid, 0x06, 6), ends + 7);
    // The ONU was told to stay busy for 100 answers and far fewer were used, so the rest has to be
    // removed before the next upgrade.
    ASSERT_EQ(ctl("knob " + words(pon, llid) + " clear"), "ok");

    // A refused activation still leaves the record for the commit.
    ASSERT_EQ(ctl("knob " + words(pon, llid) + " op=swdl leaf=8 code=2 next=1"), "ok");
    out = console([&] {
        ASSERT_EQ(epon_request_ctc_onu_upgrade(0, 0, g_dev, w, "e.bin"), 0);
        // State 4 is reached although the ONU answered the activation with an error code; the
        // console line alone tells the two outcomes apart.
        ASSERT_TRUE(eventually([&] { return upgrade_state(pon, llid) == 4; }, 30000));
    });
    EXPECT_NE(out.find("Activate image response received with bad parameters error code"),
              std::string::npos);
}

// The upgrade's time-out and its last answer on two threads: whichever comes first ends the
// upgrade and frees its record; the other finds none and touches nothing of it.
TEST(SdkCtcUpgrade, TheTimeOutAndTheLastAnswerNeverBothTakeTheRecord) {
    up();
    const uint32_t pon = 2, llid = 6;
    attach(pon, llid);
    const uint32_t w = word(pon, llid);
    // The ONU never answers: the answers are the test's own.
    ASSERT_EQ(ctl("knob " + words(pon, llid) + " op=swdl silence"), "ok");
    Bytes img(3000, 0x3C);
    ASSERT_EQ(epon_request_ctc_onu_upgrade_image_set(img.data(), uint32_t(img.size())), 0);
    // A hand-made answer, laid out like the frames above: the low byte of the sub-opcode at 28,
    // the low byte of the error code at 30, and the text from 31. The zeros behind the 'x' end the
    // text.
    Bytes error(40, 0);
    error[28] = 0x05; // error answer, code 3, a text
    error[30] = 0x03;
    error[31] = 'x';
    std::string out = console([&] {
        for (int i = 0; i < 2000; i++) {
            // A start succeeds only when no upgrade is running for the ONU, so each new round also
            // shows that the round before gave its record back.
            ASSERT_EQ(epon_request_ctc_onu_upgrade(0, 0, g_dev, w, "race.bin"), 0) << i;
            std::atomic<bool> go{false};
            std::thread timer([&] {
                // The thread spins instead of sleeping, so that the time-out and the answer start
                // as close together as possible once go is set.
                while (!go.load()) {
                }
                for (uint16_t gen = 0; gen < 4; gen++)
                    epon_ctc_onu_ugprade_timeout(g_dev, uint16_t(pon), uint16_t(llid), gen);
            });
            go = true;
            cs_ctc_oam_proc_upgrade_rsp(g_dev, uint16_t(pon), uint16_t(llid), error.data(),
                                        uint32_t(error.size()));
            // The thread uses go by reference, so it must be finished before the round's variables
            // go away. The join also stands before the ASSERT: leaving the lambda with a joinable
            // std::thread would end the process.
            timer.join();
            ASSERT_EQ(upgrade_state(pon, llid), -1) << i;
        }
    });
    // Needs the answer to have come first in at least one of the 2000 rounds.
    EXPECT_NE(out.find("Error message received with code 3"), std::string::npos);
    EXPECT_EQ(outstanding(pon, llid, llid), 0u) << outstanding_list();
    ASSERT_EQ(ctl("knob " + words(pon, llid) + " clear"), "ok");
}

// ---- LOID authentication --------------------------------------------------------------------

int auth_result(uint32_t pon, uint32_t llid, int *cause = nullptr) {
    // Stays -1 while the ONU is unknown to the simulator. cause is written together with the
    // result, so both come from the same moment.
    int r = -1;
    board().with_onu(0, uint16_t(pon), uint16_t(llid), [&](const Onu &o) {
        r = o.auth_result;
        if (cause) *cause = o.auth_cause;
    });
    return r;
}

void register_onu(uint32_t pon, uint32_t llid) {
    // Tells the authentication layer directly that an ONU has registered. It creates the record in
    // which olt_auth_onu_state then finds state 1.
    onu_reg_info info{};
    info.port = uint16_t(pon);
    info.llid = uint16_t(llid);
    info.registered = 1;
    info.kind = 0;
    olt_auth_onu_register_manage(g_dev, &info);
}

void start_auth(uint32_t pon, uint32_t llid) {
    // PON at offset 4 and LLID at offset 6, both 16 bits in host order; the first four bytes stay
    // zero. The ONU must have been given to register_onu() before.
    uint8_t msg[8] = {};
    uint16_t p = uint16_t(pon), l = uint16_t(llid);
    memcpy(msg + 4, &p, 2);
    memcpy(msg + 6, &l, 2);
    olt_auth_process(g_dev, msg);
}

size_t auth_pdus(uint32_t pon, uint32_t llid, uint8_t code) {
    // Extended opcode 0x05 carries the authentication, with its code at byte 22. The tests count
    // code 1, the request, and code 3, the success notice.
    size_t n = 0;
    for (auto &f : received(pon, llid)) n += f.size() > 22 && f[21] == 0x05 && f[22] == code;
    return n;
}

TEST(SdkLoidAuth, AdmitsTheConfiguredLoidAndFailsClosedOnEveryOtherAnswer) {
    up();
    const uint32_t pon = 0;
    auth_loid_record good{"loid-0001", "pw-0001"};
    // Setting the same mode again is accepted, while mode 3 is refused and leaves mode 4 in force:
    // the ONUs registered below report kind 4.
    ASSERT_EQ(olt_auth_mode_set(g_dev, pon, 4), 0); // the chip answers the whitelist mode
    EXPECT_EQ(olt_auth_mode_set(g_dev, pon, 4), 0);
    EXPECT_EQ(olt_auth_mode_set(g_dev, pon, 3), -1);
    ASSERT_EQ(olt_auth_loid_entry_add(g_dev, pon, &good), 0);
    olt_auth_olt_register_manage(g_dev, 1);

    // Cause 2 stands for a wrong password. Cause 1 covers an unknown LOID and also the ONUs that
    // answer nothing usable, so a missing answer is told to the ONU as a failure.
    struct Onu_ {
        uint32_t llid;
        std::string ident;
        std::string knob; // ONU fault
        int result;       // what the ONU is told: 3 success, 4 failure
        int cause;
    };
    const std::vector<Onu_> onus = {
        {1, "loid=loid-0001 password=pw-0001", "", 3, 0},
        {2, "loid=loid-0001 password=wrong", "", 4, 2},
        {3, "loid=loid-9999 password=pw-0001", "", 4, 1},
        {4, "loid=loid-0001 password=pw-0001", "op=auth silence", 4, 1},  // no answer
        {5, "loid=loid-0001 password=pw-0001", "op=auth trunc=40", 4, 1}, // short answer
        {6, "loid=loid-0001 password=pw-0001", "op=auth dup=1", 3, 0},    // answered twice
    };
    // All six authentications are started before any result is looked at, so they run side by side
    // and the slow ones, which wait for a tick, overlap.
    for (auto &o : onus) {
        attach(pon, o.llid, o.ident);
        if (!o.knob.empty()) {
            // The fault is set after the ONU is attached and before the request goes out, so the
            // one answer it applies to is the authentication's.
            ASSERT_EQ(ctl("knob " + words(pon, o.llid) + " " + o.knob + " next=1"), "ok");
        }
        register_onu(pon, o.llid);
        uint32_t kind = 0;
        EXPECT_EQ(olt_auth_onu_state(g_dev, uint16_t(pon), uint16_t(o.llid), &kind), 1);
        EXPECT_EQ(kind, 4u);
        start_auth(pon, o.llid);
    }
    for (auto &o : onus) {
        SCOPED_TRACE(o.llid);
        int cause = -1;
        ASSERT_TRUE(eventually([&] { return auth_result(pon, o.llid, &cause) == o.result; }))
            << auth_result(pon, o.llid);
        // Exactly one request, also for the ONU that stayed silent: it is refused without being
        // asked again.
        EXPECT_EQ(auth_pdus(pon, o.llid, 1), 1u);
        if (o.result == 4) {
            EXPECT_EQ(cause, o.cause);
            // a refused ONU is deregistered and forgotten
            EXPECT_TRUE(eventually([&] {
                return olt_auth_onu_state(g_dev, uint16_t(pon), uint16_t(o.llid), nullptr) == -1;
            }));
        } else {
            uint32_t kind = 0;
            // State 3 is an admitted ONU, state 1 was one that had just registered. The success
            // notice is counted as one even for LLID 6, whose answer came twice.
            EXPECT_EQ(olt_auth_onu_state(g_dev, uint16_t(pon), uint16_t(o.llid), &kind), 3);
            EXPECT_EQ(auth_pdus(pon, o.llid, 3), 1u);
        }
    }
    // An answer nobody asked for changes nothing.
    ASSERT_EQ(ctl("onusend " + words(pon, 1) + " auth"), "ok");
    // Something that must not happen cannot be polled for, so the test waits a fixed time and then
    // checks that count and state are as before.
    lyr_sleep_ms(50);
    EXPECT_EQ(auth_pdus(pon, 1, 3), 1u);
    EXPECT_EQ(olt_auth_onu_state(g_dev, uint16_t(pon), 1, nullptr), 3);

    // Deleting the entry the ONU authenticated with deregisters it.
    EXPECT_EQ(olt_auth_loid_entry_del(g_dev, pon, &good), 0);
    EXPECT_EQ(olt_auth_onu_state(g_dev, uint16_t(pon), 1, nullptr), -1);
    EXPECT_EQ(olt_auth_loid_entry_del(g_dev, pon, &good), 1);
    // A PON port going down clears its records; a chip going down clears all.
    register_onu(pon, 6);
    EXPECT_EQ(olt_pon_port_down(g_dev, uint16_t(pon)), 0);
    EXPECT_EQ(olt_auth_onu_state(g_dev, uint16_t(pon), 6, nullptr), -1);
    EXPECT_EQ(olt_pon_port_down(0x7777, 0), -1);

    // With the debug switch on every received frame is dumped, the password zeroed.
    attach(pon, 7, "loid=loid-0007 password=zzzzzzzzzzzz");
    cs_ctc_oam_debug_set(1);
    testing::internal::CaptureStderr();
    std::string dump = console([&] {
        ASSERT_EQ(ctl("onusend " + words(pon, 7) + " auth"), "ok");
        ASSERT_TRUE(eventually([&] { return answers(pon, 7, "auth") > 0; }));
        // The wait above ends when the simulator has recorded the frame; the SDK receives and
        // dumps it a little later on its own thread.
        lyr_sleep_ms(100);
    });
    dump += testing::internal::GetCapturedStderr();
    cs_ctc_oam_debug_set(0);
    EXPECT_NE(dump.find("Recv"), std::string::npos);
    // Shows that the frame with the LOID really was dumped. Without this the missing password
    // below would prove nothing.
    EXPECT_NE(dump.find("6c 6f 69 64"), std::string::npos) << dump; // "loid"
    EXPECT_EQ(dump.find("7a 7a"), std::string::npos) << dump;
}

TEST(SdkLoidAuth, TableChecksPagesAndTheMaskedShow) {
    up();
    // "(*)" is no password; a LOID starting or ending with a refused character is refused.
    auth_loid_record none{"loid-a", "(*)"}, empty{"loid-a", ""};
    EXPECT_EQ(olt_auth_loid_entry_add(g_dev, 1, &none), 0);
    // Both spellings compare equal, so a single entry exists and the one delete below, made with
    // the empty form, removes it.
    EXPECT_EQ(olt_auth_loid_entry_add(g_dev, 1, &empty), 0); // the same entry
    // A space, '@', '.' or '?' at either end. The accepted entry further down has a space, '@' and
    // '.' inside the LOID, where they are allowed.
    const char *bad[] = {" lead", "trail ", "@at", "dot.", "q?"};
    for (const char *b : bad) {
        auth_loid_record r{};
        strcpy(r.loid, b);
        EXPECT_EQ(olt_auth_loid_entry_add(g_dev, 1, &r), -1) << b;
    }
    auth_loid_record mid{"mi d@x.y", "p w"};
    EXPECT_EQ(olt_auth_loid_entry_add(g_dev, 1, &mid), 0);
    EXPECT_EQ(olt_auth_loid_entry_add(g_dev, 4, &mid), -1);
    // PON 1 has to end up empty here: the message test at the end expects its own entry to be the
    // single one.
    EXPECT_EQ(olt_auth_loid_entry_del(g_dev, 1, &empty), 0);
    EXPECT_EQ(olt_auth_loid_entry_del(g_dev, 1, &mid), 0);

    // 25 entries read in pages of 20.
    for (int i = 0; i < 25; i++) {
        auth_loid_record r{};
        snprintf(r.loid, sizeof r.loid, "loid-%02d", i);
        strcpy(r.passwd, "secret-pw");
        ASSERT_EQ(olt_auth_loid_entry_add(g_dev, 2, &r), 0);
    }
    auth_loid_record page[25];
    uint32_t count = 0, total = 0;
    EXPECT_EQ(olt_auth_loid_table_get(g_dev, 2, 0, page, &count, &total), 0);
    EXPECT_EQ(count, 20u);
    // Cleared so that the 20 of the first page cannot pass for the result of the second.
    count = 0;
    // -1 means that nothing follows this page and not that the read failed: count and entries are
    // valid, here 25 - 20 = 5. An empty table gives -1 with a count of 0.
    EXPECT_EQ(olt_auth_loid_table_get(g_dev, 2, 20, page, &count, &total), -1);
    EXPECT_EQ(count, 5u);
    // The show never prints a password.
    std::string out = console([&] { EXPECT_EQ(olt_auth_loid_table_show(g_dev, 2), 0); });
    EXPECT_NE(out.find("password=*********"), std::string::npos);
    EXPECT_EQ(out.find("secret-pw"), std::string::npos);
    // PON 3 has no entries, and the show reports that with -1.
    EXPECT_EQ(olt_auth_loid_table_show(g_dev, 3), -1);
    EXPECT_EQ(olt_auth_loid_table_clear(g_dev, 2), 0);
    count = total = 0;
    EXPECT_EQ(olt_auth_loid_table_get(g_dev, 2, 0, page, &count, &total), -1);
    EXPECT_EQ(count, 0u);

    // Commands arrive as application messages on ESS_APP.
    uint8_t cmd[4 + 12 + 4 + sizeof(auth_loid_record)] = {};
    uint32_t c = 101, d = g_dev;
    uint16_t port = 1;
    memcpy(cmd, &c, 4);
    memcpy(cmd + 4, &d, 4);
    memcpy(cmd + 14, &port, 2);
    auth_loid_record viamsg{"via-message", "pw"};
    memcpy(cmd + 16, &viamsg, sizeof viamsg);
    ASSERT_EQ(olt_auth_cmd_send(0, cmd, sizeof cmd), 0);
    // The send only queues the message and the ESS_APP side handles it later, hence the polling.
    // The return value of the table read is ignored because it is -1 on a last page even when the
    // entry is there.
    ASSERT_TRUE(eventually([&] {
        uint32_t n = 0, t = 0;
        olt_auth_loid_table_get(g_dev, 1, 0, page, &n, &t);
        return n == 1 && strcmp(page[0].loid, "via-message") == 0;
    }));
}

// ---- the SDK's own CTC discovery ------------------------------------------------------------

sc_onu_record *link_onu(uint32_t pon, uint32_t llid) {
    // Null when the link has no record of this ONU, as after a status 0, so callers that poll test
    // the pointer first.
    return epon_onu_record_find_by_olt_port(g_dev, uint16_t(pon), uint16_t(llid));
}

void status(uint32_t pon, uint32_t llid, uint32_t st) {
    // Hands the handler the status message for one ONU: 1 starts the discovery and 0 frees the
    // record.
    onu_status_msg m{};
    m.port = uint16_t(pon);
    m.llid = uint16_t(llid);
    m.status = st;
    m.oam_info[0] = 0x01;
    m.oam_info[1] = 0x10;
    oam_onu_status_handler(g_dev, &m);
}

TEST(SdkCtcDiscovery, AgreesTheHighestCommonVersionWhichPicksTheInstanceForm) {
    up();
    attach(1, 20);                   // offers 0x30, 0x21, 0x20
    attach(1, 21, "versions=21,13"); // 0x21 in common
    attach(1, 22, "versions=13");    // nothing in common
    for (uint32_t llid : {20u, 21u, 22u}) status(1, llid, 1);
    // Each record is tested for null before its state is read, since it appears only while the
    // discovery runs. LLID 22 is left out because it never gets to the done state.
    ASSERT_TRUE(eventually([&] {
        return link_onu(1, 20) && link_onu(1, 20)->ctc_state == CTC_DISC_DONE && link_onu(1, 21) &&
               link_onu(1, 21)->ctc_state == CTC_DISC_DONE;
    }));
    EXPECT_EQ(link_onu(1, 20)->ctc_ver, 0x30);
    EXPECT_EQ(link_onu(1, 21)->ctc_ver, 0x21);
    EXPECT_NE(ctl("onustate " + words(1, 20)).find("version 0x30"), std::string::npos);
    // The offer lists the versions highest first, each with the CTC OUI.
    Bytes offer;
    // Takes the last information frame (code 0x00) whose TLV at byte 50 is longer than 7 bytes,
    // which means that it carries a version list.
    for (auto &f : received(1, 20))
        if (f.size() > 56 && f[17] == 0x00 && f[51] > 7) offer = f;
    // The TLV has 2 bytes of type and length, 3 of OUI, 2 more, and 4 for each of the three
    // versions: 7 + 12 = 19, which ends the frame at 50 + 19 = 69. If no offer was found the size
    // is 0 and the test stops before the iterators are used.
    ASSERT_EQ(offer.size(), 57u + 12);
    EXPECT_EQ(Bytes(offer.begin() + 50, offer.end()),
              (Bytes{0xFE, 19, 0x11, 0x11, 0x11, 0x01, 0x30, 0x11, 0x11, 0x11, 0x30, 0x11, 0x11,
                     0x11, 0x21, 0x11, 0x11, 0x11, 0x20}));
    // Waits for the discovery's own commands on all three ONUs, so that LLID 22 has had its full
    // chance before its state is checked.
    ASSERT_TRUE(eventually([&] { return outstanding(1, 20, 22) == 0; }, 5000))
        << outstanding_list();
    EXPECT_NE(link_onu(1, 22)->ctc_state, CTC_DISC_DONE);
    EXPECT_EQ(link_onu(1, 22)->ctc_ver, 0);

    // An agreed ONU gets the long instance form, an undiscovered one the short.
    const ctc_req_desc *pause = ctc_req_find("epon_request_ctc_onu_eth_pause_set");
    ctc_arg on = N(1);
    ASSERT_EQ(epon_request_ctc(pause, 0, 0, g_dev, word(1, 21), 2, &on, 1), 0);
    ASSERT_EQ(epon_request_ctc(pause, 0, 0, g_dev, word(1, 22), 2, &on, 1), 0);
    ASSERT_TRUE(eventually([&] {
        // The same request differs by the instance alone: 8 bytes for the agreed ONU and 5 for the
        // other, so 35 against 32.
        return received(1, 21).back().size() == 35 && received(1, 22).back().size() == 32;
    }));
    EXPECT_EQ(received(1, 21).back()[22], 0x37);
    EXPECT_EQ(received(1, 22).back()[22], 0x36);

    // A status 0 frees the record; an unknown chip or status is refused.
    status(1, 20, 0);
    EXPECT_EQ(link_onu(1, 20), nullptr);
    std::string out = console([&] {
        onu_status_msg m{};
        // First a valid status from a device id that does not exist, then a bad status from the
        // real chip, so each message has a single cause.
        m.status = 1;
        oam_onu_status_handler(0x7777, &m);
        m.status = 5;
        oam_onu_status_handler(g_dev, &m);
    });
    EXPECT_NE(out.find("oam_onu_status_handler event from unknown OLT"), std::string::npos);
    EXPECT_NE(out.find("oam_ess_thread recv unknown status 5."), std::string::npos);
}

} // namespace
