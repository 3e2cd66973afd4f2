// The switch services against a boardsim chip over the emulated link: each call's requests as
// the chip receives them (opcode, key words and value bytes), compared with images typed from
// the record layouts.
#include <stdio.h>
#include <string.h>

#include <string>

#include "sdk/api/ess.h"
#include "sdk/api/sc_api_internal.h"
#include "tests/sdk/link/harness.h"

using namespace harness;
using namespace harness::shared;
using boardsim::be32;
using boardsim::FrameRecord;

namespace {

// Every case gets this id, the first device's, cut to the 16 bits that the ess calls take.
uint16_t dev0() {
    return uint16_t(epon_device_id_find_by_index(0));
}

// One request as the chip saw it: opcode, key and value bytes (wire order).
struct Req {
    // The opcode is the one the frame record carries, while key and value are copied out of the
    // frame's raw bytes, so a Req stays valid on its own.
    uint32_t opcode;
    Bytes key, value;
};

// The argument is compared with each frame's t_ms, so it is a time in milliseconds and not a
// sequence number; 0 takes the whole log.
std::vector<Req> requests_since(uint64_t seq0) {
    std::vector<Req> out;
    // The filter keeps what goes towards the chip, with this one type, message and port, so
    // replies and other traffic don't count as requests.
    auto fr = board().frames([&](const FrameRecord &r) {
        return !r.to_host && r.type == 3 && r.msg == 0x04000001 && r.port == 5002 && r.t_ms >= seq0;
    });
    for (auto &r : fr) {
        const auto &f = r.frame;
        // The two big-endian lengths at 56 and 60 tell where the key ends and the value begins:
        // with a key length of 8, the key is bytes 64 to 71 and the value starts at 72.
        uint32_t kl = be32(&f[56]), vl = be32(&f[60]);
        out.push_back({r.opcode, Bytes(f.begin() + 64, f.begin() + 64 + kl),
                       Bytes(f.begin() + 64 + kl, f.begin() + 64 + kl + vl)});
    }
    return out;
}

// Parses "01 02 ..." (blanks ignored).
Bytes hex(const char *s) {
    // Digits must come in pairs, with blanks only between pairs: "00000064 01" gives five bytes,
    // but a lone digit would pair up with whatever follows it. An empty string gives no bytes,
    // which is how an empty key is written.
    Bytes b;
    for (; *s; s++) {
        if (*s == ' ' || *s == '\n') continue;
        b.push_back(uint8_t(strtoul(std::string(s, 2).c_str(), nullptr, 16)));
        // The second digit of the pair is skipped here, the first by the loop's own step.
        s++;
    }
    return b;
}

// A record of n bytes, zero but for the runs given at their offsets.
Bytes img(size_t n, std::vector<std::pair<size_t, const char *>> runs = {}) {
    // Whatever no run covers is expected to be zero, so a stray nonzero byte in a request fails
    // the comparison too. Runs are applied in order, a later one overwriting an earlier one where
    // they overlap.
    Bytes b(n, 0);
    for (auto &[off, h] : runs) {
        Bytes r = hex(h);
        EXPECT_LE(off + r.size(), n);
        std::copy(r.begin(), r.end(), b.begin() + long(off));
    }
    return b;
}

// Sixteen bytes go on a line, so that a failed string comparison in gtest can show the differing
// rows of a long record instead of one endless line.
std::string hexs(const Bytes &b) {
    std::string s;
    char t[4];
    for (size_t i = 0; i < b.size(); i++) {
        snprintf(t, sizeof t, "%02X", b[i]);
        if (i) s += (i % 16 == 0) ? "\n" : " ";
        s += t;
    }
    return s;
}

// The key stays hex text and is parsed at the comparison; the value is already bytes, and an empty
// one means that the request must carry no value at all.
struct Want {
    uint32_t opcode;
    const char *key;
    Bytes value;
};

// The call must return 0 and send exactly the wanted requests, in this order, with none extra.
struct Case {
    const char *what;
    std::function<int(uint16_t)> call;
    std::vector<Want> want;
};

// Serves as a mark in the log: the count taken before a call is the index of that call's first
// request.
size_t request_count() {
    return requests_since(0).size();
}

void expect_case(const Case &c, uint16_t dev) {
    SCOPED_TRACE(c.what);
    // A count is used and not a time, because a request of the previous case sent within the same
    // millisecond would pass a time filter.
    size_t before = request_count();
    EXPECT_EQ(c.call(dev), 0);
    auto all = requests_since(0);
    std::vector<Req> got(all.begin() + long(before), all.end());
    std::string ops;
    for (auto &r : got) ops += std::to_string(r.opcode) + " ";
    // This must be an ASSERT: it leaves the function on a count mismatch, so the loop below can't
    // index past the end of want. The opcodes that did arrive are printed, and the remaining cases
    // still run.
    ASSERT_EQ(got.size(), c.want.size()) << ops;
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE(testing::Message() << "request " << i << " opcode " << got[i].opcode);
        EXPECT_EQ(got[i].opcode, c.want[i].opcode);
        EXPECT_EQ(hexs(got[i].key), hexs(hex(c.want[i].key)));
        EXPECT_EQ(hexs(got[i].value), hexs(c.want[i].value));
    }
}

// A classifier rule of 260 bytes: valid and used, key 0 at 4, key 1 at 104, actions at 204.
const size_t kRule = 260;

// These outlive the single calls because later cases need them: the two deletes take their index
// from here, and the second translation starts as a copy of g_trans.
ess_vlan_op_cfg g_qinq, g_trans;
ess_vlan_cross_cfg g_cross;

// The order of the list matters, since the cases run against the same chip and build on each
// other. The QinQ push puts 88 A8 in the first Ethertype slot, so the first translation's table
// reads 88 A8 91 00, even though the push was deleted in between.
const std::vector<Case> &cases() {
    static const std::vector<Case> c = {
        {"bridge mode: learning off, aging 300 s, MAC move on",
         [](uint16_t d) { return ess_bdg_mode_set(d, 1, 0, 300); },
         {{127, "", {}},
          {128, "FFFFFFFF", img(44, {{1, "01 01"}, {16, "00 00 01 2C"}})},
          {261, "00000000 000007FF 00000000 00000400", img(52, {{19, "01"}})}}},
        {"PON port 2 enabled: MAC byte 20 and both laser bytes",
         [](uint16_t d) { return ess_port_enable_set(d, 2, 1); },
         {{68, "00000002", {}},
          {69, "00000002 FFFFFFFF", img(36, {{20, "01"}})},
          {80, "00000002", {}},
          {81, "00000002 FFFFFFFF", hex("03 03 00 00")}}},
        {"network port 5 forwarding: ingress byte 34, egress byte 5",
         [](uint16_t d) { return ess_port_stp_set(d, 5, 3); },
         {{64, "00000005", {}},
          {66, "00000005", {}},
          // bytes 16-18: the port's classifier block of the device programming (32 from 160)
          {65, "00000005 FFFFFFFF", img(54, {{16, "01 20 A0"}, {34, "03"}})},
          {67, "00000005 FFFFFFFF", img(8, {{5, "01"}})}}},
        {"QoS mode of LLID 3 on PON 1: cos 1, 802.1p 2, DSCP 3",
         [](uint16_t d) { return ess_qos_mode_set(d, 1, 3, 1, 2, 3); },
         {{202, "00000203 0003E000", img(52, {{22, "00 01 0F 00 01 0E 00 02"}, {31, "00 1F"}})}}},
        {"ingress policer of port 4 off, burst 256",
         [](uint16_t d) { return ess_port_rate_ingress_set(d, 4, 0, 256); },
         {{25, "00000004 00000001", img(168, {{0, "00 00 00 80"}})}}},
        {"VLAN 100 of type 3",
         [](uint16_t d) { return ess_vlan_type_set(d, 100, 3); },
         {{45, "00000064 00000001", {}},
          {46, "00000064 00000001 FFFFFFFF",
           img(26, {{0, "01 00 00 03 00 04 01 01 03 01 01 02 00 00 00 64"}})}}},
        {"QinQ push on the whole PON port 1: index 0, global rule 0, Ethertype slot 0",
         [](uint16_t d) {
             // Clearing first makes each field not set below go in as zero.
             g_qinq = {};
             g_qinq.port = 1;
             // 65535 stands for the whole port here: the rule goes out through 181 and 182 with a
             // global key, where the translation with LLID 3 uses 179 and 180 with a subscriber
             // key.
             g_qinq.llid = 65535;
             g_qinq.op_code = 1;
             g_qinq.vid_start = 100;
             g_qinq.vid_end = 150;
             g_qinq.ether_type = 0x88A8;
             // 200 shows up as 00 C8 at bytes 206 and 207 of the rule, and priority 5 at bytes 212
             // and 214.
             g_qinq.new_vid = 200;
             g_qinq.new_priority = 5;
             int r = ess_vlan_op_qinq_add(d, &g_qinq);
             // The index comes back through the struct and is in none of the compared requests as
             // such, so it is checked here; the delete case depends on it.
             EXPECT_EQ(g_qinq.index, 0u);
             return r;
         },
         {{181, "00000000", {}},
          {177, "", {}},
          {178, "00000001", img(64, {{0, "88 A8"}})},
          {182, "00000000 FFFFFFFF",
           img(kRule, {{0, "01 01"},
                       {4, "02 00 03"},
                       {8, "00 00 00 04"},
                       {29, "01 01 00 00 64 00 64 01 00 00 00"},
                       {104, "05"},
                       {204, "01 01 00 C8 01 01 00 00 05 00 05 01 00 01 00 00 00 00 00 00"
                             "00 00 01 03 01"}})}}},
        {"QinQ push deleted: its key back to kind 5",
         [](uint16_t d) { return ess_vlan_op_del(d, g_qinq.index); },
         {{181, "00000000", {}},
          {182, "00000000 FFFFFFFF",
           img(kRule, {{0, "01 01"},
                       {4, "05 00 03"},
                       {8, "00 00 00 04"},
                       {29, "01 01 00 00 64 00 64 01 00 00 00"},
                       {104, "05"},
                       {204, "01 01 00 C8 01 01 00 00 05 00 05 01 00 01 00 00 00 00 00 00"
                             "00 00 01 03 01"}})}}},
        {"translation on LLID 3 of PON 1: index 2144, subscriber 515 rule 0, slot 1",
         [](uint16_t d) {
             g_trans = {};
             g_trans.port = 1;
             // Port 1 and LLID 3 give the subscriber key 00000203, which is 2 * 256 + 3 = 515.
             g_trans.llid = 3;
             g_trans.op_code = 34;
             // The range 10 to 20 appears in the key with its end first, 00 14 00 0A at bytes 32
             // to 35.
             g_trans.vid_start = 10;
             g_trans.vid_end = 20;
             g_trans.ether_type = 0x9100;
             g_trans.priority = 2;
             g_trans.new_vid = 30;
             // With 65535 the action holds 07 at bytes 212 and 214 and 00 at 215; a given
             // priority, as in the QinQ push, puts its value there and 01 at 215.
             g_trans.new_priority = 65535;
             int r = ess_vlan_op_trans_add(d, &g_trans);
             EXPECT_EQ(g_trans.index, 2144u);
             return r;
         },
         {{13, "00000001", {}}, // the LLID count, for the range and for the rule
          {13, "00000001", {}},
          {179, "00000203 00000000 00000000", {}},
          {177, "", {}},
          {178, "00000001", img(64, {{0, "88 A8 91 00"}})},
          {180, "00000203 00000000 00000000 FFFFFFFF",
           img(kRule, {{0, "01 01"},
                       {4, "02 00 03"},
                       {8, "00 00 00 04"},
                       {29, "01 01 00 00 14 00 0A 01 02 02 01"},
                       {104, "05"},
                       {204, "01 01 00 1E 03 01 03 00 07 00 07 00 00 00 00 00 00 00 00 00"
                             "00 00 01 03 01"}})}}},
        {"a second translation takes the next index: the other key of the same rule",
         [](uint16_t d) {
             // A copy, so that g_trans keeps its own index. Port, LLID and VLAN range carry over,
             // which leads to the same subscriber rule: the written image still holds the first
             // key and action, and adds the second key at 104 and its action at 232, 28 bytes
             // after the first.
             ess_vlan_op_cfg t = g_trans;
             t.op_code = 35;
             // This Ethertype is already in slot 1 from the case before, so 177 is sent but no 178
             // follows.
             t.ether_type = 0x9100;
             t.new_vid = 31;
             t.new_priority = 1;
             int r = ess_vlan_op_trans_add(d, &t);
             EXPECT_EQ(t.index, 2145u);
             return r;
         },
         {{13, "00000001", {}}, // the LLID count, for the range and for the rule
          {13, "00000001", {}},
          {179, "00000203 00000000 00000000", {}},
          {177, "", {}},
          {180, "00000203 00000000 00000000 FFFFFFFF",
           img(kRule, {{0, "01 01"},
                       {4, "02 00 03"},
                       {8, "00 00 00 04"},
                       {29, "01 01 00 00 14 00 0A 01 02 02 01"},
                       {104, "02 00 03"},
                       {108, "00 00 00 04"},
                       {129, "01 01 00 00 14 00 14 01 02 02 01"},
                       {204, "01 01 00 1E 03 01 03 00 07 00 07 00 00 00 00 00 00 00 00 00"
                             "00 00 01 03 01"},
                       {232, "01 01 00 1F 03 00 03 01 01 00 01 01 00 01 00 00 00 00 00 00"
                             "00 00 01 03 01"}})}}},
        {"cross connection LLID 2 of PON 0 to port 4, VLAN 300: index 6, zone 2",
         [](uint16_t d) {
             g_cross = {};
             g_cross.src_port = 0;
             g_cross.src_llid = 2;
             g_cross.dst_port = 4;
             // 300 is 01 2C, found at byte 10 of the zone record and byte 6 of the record sent
             // with 208.
             g_cross.top_vlan = 300;
             int r = ess_vlan_cross_add(d, &g_cross);
             // Index 6 is also the key of 207 and 208, while the zone, 2, is the key of 211 and
             // later of 212.
             EXPECT_EQ(g_cross.index, 6u);
             return r;
         },
         {{13, "00000000", {}},
          {211, "00000002",
           img(28, {{2, "00 04"}, {10, "01 2C 01 00 00 00 01 02 00 01 01 01 01 00 01 00 00 02"}})},
          {207, "00000006", {}},
          {208, "00000006",
           img(24, {{0, "08 00 00 00 00 00 01 2C 01 00 00 00 02 01 00 01 01 01 01 01 00 80"}})}}},
        {"cross connection removed from its zone",
         [](uint16_t d) { return ess_vlan_cross_del(d, g_cross.index); },
         {{212, "00000002", img(28, {{2, "00 04"}, {10, "01 2C 01"}, {17, "02"}})},
          {207, "00000006", {}},
          {208, "00000006",
           img(24, {{0, "08 00 00 00 01 00 01 2C 01 00 00 00 02 00 01 00 01 01 01 01 00 80"}})}}},
    };
    return c;
}

// One test holds the whole list, since up() runs once and the cases can't be run alone or
// reordered without changing indices, slots and images.
TEST(EssBoardGolden, EachServiceCallSendsTheRequestsOfItsRecordLayouts) {
    up();
    uint16_t dev = dev0();
    for (const Case &c : cases()) expect_case(c, dev);
}

} // namespace
