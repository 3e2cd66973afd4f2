// The records the driver sends when ONUs come up and are configured, as a boardsim chip receives
// them over the emulated link: each request's key and value bytes compared with images written
// out by hand from the record layouts (every converted field big-endian at its offset and
// width, every other byte as the caller left it), and the record read back in host order.
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "sdk/api/sc_api.h"
#include "tests/sdk/link/harness.h"

using namespace harness;
using namespace harness::shared;
using boardsim::be32;
using boardsim::FrameRecord;

namespace {

// The id is looked up afresh on each call and cast to uint32_t, the type the request functions
// take it as.
uint32_t dev0() {
    return uint32_t(epon_device_id_find_by_index(0));
}

// Parses "01 02 ..." (blanks ignored).
Bytes hex(const char *s) {
    Bytes b;
    // A byte takes two characters: one step at the foot of the body and one in the loop header.
    // Blanks may stand between bytes but not inside one, and digits have to come in pairs, since a
    // lone last digit would carry the second step past the terminator.
    for (; *s; s++) {
        if (*s == ' ' || *s == '\n') continue;
        // The two digits are copied out first because strtoul would otherwise run on through a
        // word such as 00000205, which is written without blanks and has to become 00 00 02 05.
        b.push_back(uint8_t(strtoul(std::string(s, 2).c_str(), nullptr, 16)));
        s++;
    }
    return b;
}

// Text makes a failed EXPECT_EQ print both images as readable rows of 16 bytes. The separator goes
// in front of a byte: none before byte 0, a line break before bytes 16, 32 and so on, a space
// before the others.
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

// A host record of n bytes: zero but for byte runs and fields in host order.
struct Put {
    size_t at;
    int width; // 8, 16 or 32
    // Cut to its low bits where the field is narrower than 32.
    uint32_t v;
};
// memcpy lays the fields down in the machine's own byte order, as a caller's struct would hold
// them: 70000 (0x00011170) at width 32 becomes 70 11 01 00 on a little-endian host. Of two fields
// that overlap, the later one wins.
Bytes host(size_t n, const std::vector<Put> &fields) {
    Bytes b(n, 0);
    for (const Put &f : fields) {
        EXPECT_LE(f.at + size_t(f.width / 8), n);
        if (f.width == 8) b[f.at] = uint8_t(f.v);
        if (f.width == 16) {
            // Narrowed before copying, so that the two bytes taken are the low half whichever byte
            // order the host has.
            uint16_t v = uint16_t(f.v);
            memcpy(&b[f.at], &v, 2);
        }
        if (f.width == 32) memcpy(&b[f.at], &f.v, 4);
    }
    return b;
}

// The last request of an opcode to chip 0: key and value as they travelled.
struct Sent {
    Bytes key, value;
};
Sent last_request(uint32_t opcode) {
    auto fr = board().frames([&](const FrameRecord &r) {
        return !r.to_host && r.type == 3 && r.msg == 0x04000001 && r.port == 5002 &&
               r.opcode == opcode;
    });
    // With no match the empty key and value make the test's comparisons fail with a readable
    // difference; back() of an empty list would be undefined.
    if (fr.empty()) return {};
    const auto &f = fr.back().frame;
    // Both lengths are big-endian, the key starts at byte 64 and the value follows without a gap.
    // The upstream SLA, with 8 bytes of key and 16 of value, fills bytes 64-71 and 72-87.
    uint32_t kl = be32(&f[56]), vl = be32(&f[60]);
    return {Bytes(f.begin() + 64, f.begin() + 64 + kl),
            Bytes(f.begin() + 64 + kl, f.begin() + 64 + kl + vl)};
}

// One record with its set and get. Both have to name the same PON, LLID, flow or subscriber,
// because the get is expected to return what the set stored.
struct Case {
    const char *record;
    uint32_t set_opcode;
    Bytes rec; // host order
    std::function<int32_t(uint32_t, const uint8_t *)> set;
    std::function<int32_t(uint32_t, uint8_t *)> get;
    // Hex text of the set's key, mask included where there is one; the get's key is not compared.
    const char *key;
    Bytes wire;
};

// The LLID scheduler: mode, weight and two bytes, the shaper at 4, bytes 12-13, the queue
// switch at 14, then 32 sub-schedulers of 20 bytes (u16 at 0, bytes 2-3, a shaper at 4, eight
// queue codes at 12).
void sched_images(Bytes &rec, Bytes &wire) {
    rec = host(656, {{0, 8, 1},
                     {1, 8, 2},
                     {2, 8, 3},
                     {3, 8, 4},
                     {4, 16, 0x0004},
                     {6, 16, 0x0080},
                     {8, 32, 0x00001F40},
                     {12, 8, 0x0D},
                     {13, 8, 0x0E},
                     {14, 16, 0x00FF}});
    wire = hex("01 02 03 04 00 04 00 80 00 00 1F 40 0D 0E 00 FF");
    wire.resize(656);
    for (uint32_t i = 0; i < 32; i++) {
        // The head takes 16 bytes, so the last sub-scheduler, i = 31, starts at 636 and ends at
        // 656, the size of the record.
        size_t o = 16 + 20 * i;
        Bytes r = host(20, {{0, 16, 0x0100 + i},
                            {2, 8, i},
                            {3, 8, 0x80},
                            {4, 16, 0x0001},
                            {6, 16, 0x0040 + i},
                            {8, 32, 0x00010000 + i}});
        for (int q = 0; q < 8; q++) r[12 + size_t(q)] = uint8_t(q == 0 ? 0x80 : q);
        std::copy(r.begin(), r.end(), rec.begin() + long(o));
        // Spelled out byte by byte rather than derived from r, so that a mistake in host() cannot
        // cancel itself out. For i = 31 the u16 at 6 is 0x005F and travels as 00 5F, the u32 at 8
        // is 0x0001001F and travels as 00 01 00 1F.
        const uint8_t w[20] = {
            0x01, uint8_t(i), uint8_t(i), 0x80,       0x00, 0x01, 0x00, uint8_t(0x40 + i),
            0x00, 0x01,       0x00,       uint8_t(i), 0x80, 1,    2,    3,
            4,    5,          6,          7};
        std::copy(w, w + 20, wire.begin() + long(o));
    }
}

// A missed swap shows because converted values read differently backwards: 200000 is 0x00030D40
// and travels as 00 03 0D 40. Where a 32-bit entry covers unconverted bytes, as 0x04030201 at the
// start of the LLID ingress record, the word is shorthand for the bytes 01 02 03 04 on a
// little-endian host, and the wire image has them in that same order.
std::vector<Case> cases() {
    Bytes sched_rec, sched_wire;
    sched_images(sched_rec, sched_wire);
    return {
        {"upstream SLA of LLID 5 on PON 1: fixed 70000, assured 200000, maximum 1000000, weight 4",
         198,
         host(16,
              {{0, 32, 70000}, {4, 32, 200000}, {8, 32, 1000000}, {12, 16, 4}, {14, 16, 0x0102}}),
         [](uint32_t d, const uint8_t *r) { return olt_dba_upstream_sla_cfg_set(d, 1, 5, r); },
         [](uint32_t d, uint8_t *r) { return olt_dba_upstream_sla_cfg_get(d, 1, 5, r); },
         "00000001 00000005", hex("00 01 11 70 00 03 0D 40 00 0F 42 40 00 04 01 02")},
        {"DBA setting of PON 2: four single bytes, the cycle and the grant", 235,
         host(12, {{0, 8, 1}, {1, 8, 2}, {2, 8, 3}, {3, 8, 4}, {4, 32, 0x1234}, {8, 32, 0xABCDEF}}),
         [](uint32_t d, const uint8_t *r) { return olt_dba_cfg_set(d, 2, r); },
         [](uint32_t d, uint8_t *r) { return olt_dba_cfg_get(d, 2, r); }, "00000002",
         hex("01 02 03 04 00 00 12 34 00 AB CD EF")},
        {"LLID ingress of LLID 5 on PON 1: four VLAN ids one every 4 bytes from 10", 40,
         host(24, {{0, 32, 0x04030201},
                   {4, 32, 0x08070605},
                   {8, 8, 9},
                   {9, 8, 10},
                   {10, 16, 100},
                   {12, 8, 0xAA},
                   {13, 8, 0xBB},
                   {14, 16, 200},
                   {16, 8, 0xCC},
                   {17, 8, 0xDD},
                   {18, 16, 300},
                   {20, 8, 0xEE},
                   {21, 8, 0xFF},
                   {22, 16, 4095}}),
         [](uint32_t d, const uint8_t *r) {
             // The mask of all ones travels as a third key word behind PON and LLID, so 12 key
             // bytes are expected.
             return olt_llid_ingress_behavior_set(d, 1, 5, 0xFFFFFFFF, r);
         },
         [](uint32_t d, uint8_t *r) { return olt_llid_ingress_behavior_get(d, 1, 5, r); },
         "00000001 00000005 FFFFFFFF",
         hex("01 02 03 04 05 06 07 08 09 0A 00 64 AA BB 00 C8 CC DD 01 2C EE FF 0F FF")},
        {"two-rate policer of flow 33: committed and peak police settings", 35,
         host(16, {{0, 16, 4},
                   {2, 16, 0x80},
                   {4, 32, 0x12345},
                   {8, 16, 2},
                   {10, 16, 0x100},
                   {12, 32, 0xABCDE}}),
         [](uint32_t d, const uint8_t *r) { return olt_te_flow_trtcm_set(d, 33, r); },
         [](uint32_t d, uint8_t *r) { return olt_te_flow_trtcm_get(d, 33, r); }, "00000021",
         hex("00 04 00 80 00 01 23 45 00 02 01 00 00 0A BC DE")},
        {"LLID scheduler of LLID 5 on PON 1: its shaper and 32 sub-schedulers", 167, sched_rec,
         [](uint32_t d, const uint8_t *r) { return olt_sched_onu_cfg_set(d, 1, 5, r); },
         [](uint32_t d, uint8_t *r) { return olt_sched_onu_cfg_get(d, 1, 5, r); },
         "00000001 00000005", sched_wire},
        {"subscriber ingress of subscriber 0x205: u16 at 2, 14, 38 and 50", 202,
         host(52, {{0, 8, 0x11},
                   {1, 8, 0x12},
                   {2, 16, 0x0203},
                   {4, 32, 0x07060504},
                   {14, 16, 0x0E0F},
                   {16, 8, 0x33},
                   {38, 16, 0x2627},
                   {40, 8, 0x44},
                   {50, 16, 0x3233}}),
         [](uint32_t d, const uint8_t *r) {
             return olt_sub_ingress_behavior_set(d, 0x205, 0xFFFFFFFF, r);
         },
         [](uint32_t d, uint8_t *r) { return olt_sub_ingress_behavior_get(d, 0x205, r); },
         "00000205 FFFFFFFF",
         hex("11 12 02 03 04 05 06 07 00 00 00 00 00 00 0E 0F 33 00 00 00 00 00 00 00 00 00 "
             "00 00 00 00 00 00 00 00 00 00 00 00 26 27 44 00 00 00 00 00 00 00 00 00 32 33")},
    };
}

TEST(RecordsOnTheWire, EachRecordTravelsInItsLayoutAndReadsBackInHostOrder) {
    up();
    uint32_t dev = dev0();
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.record);
        ASSERT_EQ(c.rec.size(), c.wire.size());
        // The set works on a copy, so c.rec remains the reference for the later comparisons even
        // if the call were to convert in place.
        Bytes rec = c.rec;
        ASSERT_EQ(c.set(dev, rec.data()), 0);
        EXPECT_EQ(hexs(rec), hexs(c.rec)) << "the caller's record stays in host order";
        Sent s = last_request(c.set_opcode);
        EXPECT_EQ(hexs(s.key), hexs(hex(c.key)));
        EXPECT_EQ(hexs(s.value), hexs(c.wire));
        // The records hold many zero bytes, so a get that left some unwritten could go unnoticed
        // in a zeroed buffer.
        Bytes back(c.rec.size(), 0x5A);
        ASSERT_EQ(c.get(dev, back.data()), 0);
        EXPECT_EQ(hexs(back), hexs(c.rec));
    }
}

} // namespace
