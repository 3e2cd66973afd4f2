// Wire images of the records whose conversion is easy to get wrong, typed from the record
// layouts: asymmetric, 64-bit and double fields, selector unions, sub-record arrays, keys with
// rules of their own, the counted search list and values cut short.
#include <gtest/gtest.h>

#include <cstring>

#include "sdk/api/sdk_data_xlat.h"
#include "xlat_test_util.h"

namespace {

constexpr size_t guard = 16;

// Runs an opcode's converter over a buffer and compares every byte, guard bytes included.
void expect_image(uint32_t opcode, bool to_net, uint32_t key_len, uint32_t value_len, bytes in,
                  const bytes &want) {
    ASSERT_EQ(in.size(), want.size());
    in.resize(in.size() + guard, 0xEE);
    const sdk_xlat_pair &p = g_sdk_xlat_table[opcode];
    (to_net ? p.hton : p.ntoh)(in.data(), key_len, value_len);
    bytes w = want;
    w.resize(w.size() + guard, 0xEE);
    EXPECT_EQ(dump(in), dump(w)) << "opcode " << opcode << (to_net ? " hton" : " ntoh");
}

struct patterned {
    uint32_t opcode;
    bool to_net;
    uint32_t key_len;
    uint32_t value_len;
    std::vector<std::pair<size_t, uint8_t>> set; // value bytes set before converting
    std::vector<swap_at> key_swaps;
    std::vector<swap_at> value_swaps;
    size_t room = 0; // bytes behind the value length that must stay as they are
    std::vector<std::pair<size_t, uint8_t>> key_set = {};
};

void expect_patterned(const patterned &c) {
    bytes in = pattern(c.key_len, c.value_len + c.room);
    for (auto [off, v] : c.set) in[c.key_len + off] = v;
    for (auto [off, v] : c.key_set) in[off] = v;
    bytes want = reversed(in, 0, c.key_swaps);
    want = reversed(want, c.key_len, c.value_swaps);
    SCOPED_TRACE(testing::Message() << "opcode " << c.opcode);
    expect_image(c.opcode, c.to_net, c.key_len, c.value_len, in, want);
}

const std::vector<swap_at> no_swaps;

std::vector<swap_at> fib_at(size_t o) {
    return {{o + 2, 2}, {o + 16, 2}, {o + 20, 2}};
}

// Classifier key at o: byte 0 == 1 reads the fields at 40 and 60 as eight u16 each.
std::vector<swap_at> cls_key_at(size_t o, bool wide) {
    std::vector<swap_at> v = {{o + 4, 4},  {o + 28, 2}, {o + 30, 2}, {o + 80, 2}, {o + 82, 2},
                              {o + 84, 2}, {o + 86, 2}, {o + 92, 4}, {o + 96, 4}};
    if (wide) return join({v, every(o + 40, 2, 8, 2), every(o + 60, 2, 8, 2)});
    return join({v, {{o + 40, 4}, {o + 60, 4}}});
}

TEST(XlatGolden, PtpLatchAnswerWidensEachSlotAndItsRequestConvertsNoValue) {
    expect_image(301, false, 0, 8, hex("12 34 56 78 AB CD EF 01"), hex("34 12 00 00 CD AB 00 00"));
    expect_image(301, true, 0, 8, hex("12 34 56 78 AB CD EF 01"), hex("12 34 56 78 AB CD EF 01"));
}

TEST(XlatGolden, PtpPonCfgCarriesDoubleAndU64MostSignificantFirst) {
    // 1.5 at 32 as a double, 1,500,000 at 40 as a u64, host order (little-endian).
    bytes in(8 + 48, 0);
    in[0] = 2;                    // PON port
    std::memset(&in[4], 0xFF, 4); // mask -1
    const double d = 1.5;
    const uint64_t u = 1500000;
    std::memcpy(&in[8 + 32], &d, 8);
    std::memcpy(&in[8 + 40], &u, 8);
    bytes want(8 + 48, 0);
    want[3] = 2;
    std::memset(&want[4], 0xFF, 4);
    bytes wire = hex("3F F8 00 00 00 00 00 00 00 00 00 00 00 16 E3 60");
    std::copy(wire.begin(), wire.end(), want.begin() + 8 + 32);
    expect_image(287, true, 8, 48, in, want);

    // Every other field: four u32, two u16, and the bytes between left alone.
    expect_patterned({287,
                      true,
                      8,
                      48,
                      {},
                      every(0, 4, 2, 4),
                      join({every(0, 4, 4, 4), {{24, 2}, {26, 2}, {32, 8}, {40, 8}}})});
}

TEST(XlatGolden, DoubleSwapReversesItsEightBytes) {
    const double r = __cs_hton_double(1.5);
    uint8_t b[8];
    std::memcpy(b, &r, 8);
    EXPECT_EQ(dump(bytes(b, b + 8)), "3F F8 00 00 00 00 00 00");
    EXPECT_EQ(__cs_hton_double(r), 1.5);
}

TEST(XlatGolden, StatisticsCountersKeepTheirWidthsAndGaps) {
    // GE port: 33 u32, four bytes left alone at 132-135, three u64.
    expect_patterned(
        {76, false, 0, 160, {}, no_swaps, join({every(0, 4, 33, 4), every(136, 8, 3, 8)})});
    // PON port: two u64 among u32 counters.
    expect_patterned({63,
                      false,
                      0,
                      152,
                      {},
                      no_swaps,
                      join({every(0, 4, 6, 4),
                            {{24, 8}},
                            every(32, 4, 15, 4),
                            {{92, 8}},
                            every(100, 4, 13, 4)})});
    // TE port counters: 21 pairs of u64, 336 bytes.
    expect_patterned({238, false, 0, 336, {}, no_swaps, every(0, 8, 42, 8)});
    // LLID counters: u64, six u32, u64, eight u32.
    expect_patterned({38,
                      false,
                      0,
                      80,
                      {},
                      no_swaps,
                      join({{{0, 8}}, every(8, 4, 6, 4), {{32, 8}}, every(40, 4, 8, 4)})});

    // A whole 64-bit counter: wire 01..08 is the host value 0x0102030405060708.
    bytes v(160, 0);
    bytes w = hex("01 02 03 04 05 06 07 08");
    std::copy(w.begin(), w.end(), v.begin() + 136);
    g_sdk_xlat_table[76].ntoh(v.data(), 0, 160);
    uint64_t c;
    std::memcpy(&c, &v[136], 8);
    EXPECT_EQ(c, 0x0102030405060708u);
}

TEST(XlatGolden, ClassifierRuleKindsChooseTheirBody) {
    // Kind 2: sixteen VLAN entries; bytes 196-203 travel as they are; two FIB entries.
    expect_patterned({180,
                      true,
                      16,
                      260,
                      {{1, 2}},
                      every(0, 4, 4, 4),
                      join({every(8, 4, 16, 12), every(14, 2, 16, 12), fib_at(204), fib_at(232)})});
    // Kind 4: only the FIB entries.
    expect_patterned(
        {182, true, 8, 260, {{1, 4}}, every(0, 4, 2, 4), join({fib_at(204), fib_at(232)})});
    // Kind 1: two keys; the first reads its 16-byte fields as u16, the second as one u32.
    expect_patterned(
        {181,
         false,
         0,
         260,
         {{1, 1}, {4, 1}, {104, 0}},
         no_swaps,
         join({cls_key_at(4, true), cls_key_at(104, false), fib_at(204), fib_at(232)})});
    // Kind 0: one key, here with its 16-byte fields as u16.
    expect_patterned({179,
                      false,
                      0,
                      260,
                      {{1, 0}, {4, 1}},
                      no_swaps,
                      join({cls_key_at(4, true), fib_at(204), fib_at(232)})});
    // Kind 3: one key, bytes 104-203 left alone; the mset form with its five key words.
    expect_patterned({259,
                      true,
                      20,
                      260,
                      {{1, 3}, {4, 7}},
                      every(0, 4, 5, 4),
                      join({cls_key_at(4, false), fib_at(204), fib_at(232)})});
}

TEST(XlatGolden, ClassifierKeySubRecordByItself) {
    bytes in = pattern(0, 100);
    in[0] = 1;
    bytes want = reversed(in, 0, cls_key_at(0, true));
    olt_cs_cls_key_hton(in.data());
    EXPECT_EQ(dump(in), dump(want));
}

TEST(XlatGolden, SchedulerRecordsEndWithTheirLastSubScheduler) {
    expect_patterned({165,
                      true,
                      8,
                      32,
                      {},
                      every(0, 4, 2, 4),
                      {{4, 2}, {6, 2}, {16, 2}, {18, 2}, {20, 4}, {24, 2}, {26, 2}, {28, 4}}});
    // ONU scheduler: shaper at 4, u16 at 14, 32 sub-schedulers of 20 bytes from 16, the last at
    // 636-655 (u16 at 636, shaper at 640-647, 648-655 left alone).
    std::vector<swap_at> subs;
    for (size_t i = 0; i < 32; i++) {
        size_t b = 16 + 20 * i;
        subs.insert(subs.end(), {{b, 2}, {b + 4, 2}, {b + 6, 2}, {b + 8, 4}});
    }
    expect_patterned({167,
                      true,
                      8,
                      656,
                      {},
                      every(0, 4, 2, 4),
                      join({{{4, 2}, {6, 2}, {8, 4}, {14, 2}}, subs})});
}

TEST(XlatGolden, UpstreamRuleTypes) {
    // Type 1 exchanges bytes 5 and 6 and leaves 4 and 7.
    expect_patterned(
        {208, true, 4, 24, {{12, 1}}, {{0, 4}}, {{2, 2}, {5, 2}, {8, 4}, {20, 2}, {22, 2}}});
    expect_patterned({207,
                      false,
                      0,
                      24,
                      {{12, 3}},
                      no_swaps,
                      {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {20, 2}, {22, 2}}});
    expect_patterned({207, false, 0, 24, {{12, 9}}, no_swaps, {{20, 2}, {22, 2}}});
    expect_patterned({207, false, 0, 24, {{12, 0}}, no_swaps, {{0, 2}, {20, 2}, {22, 2}}});
    expect_patterned(
        {208, true, 4, 24, {{12, 2}}, {{0, 4}}, {{2, 2}, {6, 2}, {10, 2}, {20, 2}, {22, 2}}});
}

TEST(XlatGolden, DownstreamRuleTypesAndKeys) {
    // Type 7 converts only its u16 at 26.
    expect_patterned({211, true, 4, 28, {{17, 7}}, {{0, 4}}, {{26, 2}}});
    expect_patterned({212,
                      true,
                      4,
                      28,
                      {{17, 1}},
                      {{0, 4}},
                      {{0, 2}, {2, 2}, {6, 2}, {8, 2}, {12, 4}, {26, 2}}});
    expect_patterned(
        {213, false, 0, 28, {{17, 3}}, no_swaps, join({every(0, 2, 6, 2), {{26, 2}}})});
    expect_patterned(
        {214, false, 0, 28, {{17, 0}}, no_swaps, {{0, 2}, {2, 2}, {4, 2}, {12, 4}, {26, 2}}});
    expect_patterned({211,
                      true,
                      4,
                      28,
                      {{17, 2}},
                      {{0, 4}},
                      {{0, 2}, {2, 2}, {8, 2}, {10, 2}, {14, 2}, {26, 2}}});
    // Lookup key: a word, then a rule typed at key byte 21, without the rule's u16 at 26; key
    // bytes 32-115 left alone.
    expect_patterned(
        {213, true, 116, 0, {}, {{0, 4}, {4, 2}, {6, 2}, {8, 2}, {16, 4}}, no_swaps, 0, {{21, 0}}});
    expect_patterned({214,
                      true,
                      32,
                      0,
                      {},
                      {{0, 4}, {4, 2}, {6, 2}, {12, 2}, {14, 2}, {18, 2}},
                      no_swaps,
                      28,
                      {{21, 2}}});
    // Add and delete: exactly one key word, whatever the key length.
    expect_patterned({211, true, 8, 0, {}, {{0, 4}}, no_swaps});
}

TEST(XlatGolden, SubscriberVlanRuleAsKeyAndAsValue) {
    const std::vector<swap_at> rule = {{2, 2}, {4, 2}, {8, 2}, {10, 2}};
    expect_patterned({215, true, 48, 12, {}, rule, rule});
    expect_patterned({216, true, 0, 12, {}, no_swaps, rule});
    expect_patterned({218, true, 12, 0, {}, rule, no_swaps, 12});
}

TEST(XlatGolden, ForwardingTableKeys) {
    const std::vector<swap_at> entry = {{8, 2}, {12, 2}, {22, 2}};
    // A word and a MAC address: the MAC travels as it is.
    expect_patterned({139, true, 10, 24, {}, {{0, 4}}, entry});
    expect_patterned({139, true, 14, 0, {}, {{0, 4}, {4, 4}}, no_swaps});
    expect_patterned({139, true, 9, 0, {}, no_swaps, no_swaps});
    // An entry as the key: its u16 at 8, 12 and 22, not six words.
    expect_patterned({140, true, 24, 24, {}, entry, entry});
}

TEST(XlatGolden, SearchListCountEdges) {
    const std::vector<swap_at> head = {{0, 2}, {2, 2}};
    auto entries = [](size_t n) {
        std::vector<swap_at> v;
        for (size_t i = 0; i < n; i++) {
            size_t b = 4 + 24 * i;
            v.insert(v.end(), {{b + 8, 2}, {b + 12, 2}, {b + 22, 2}});
        }
        return v;
    };
    // Wire count 0: only the two u16.
    expect_patterned({257, false, 0, 52, {{2, 0}, {3, 0}}, no_swaps, head});
    // Wire count 2 in a value with room for 3.
    expect_patterned({257, false, 0, 76, {{2, 0}, {3, 2}}, no_swaps, join({head, entries(2)})});
    // Host count 5, room for 2: only the two that fit.
    expect_patterned({257, false, 0, 52, {{2, 0}, {3, 5}}, no_swaps, join({head, entries(2)})});
    expect_patterned(
        {257, true, 8, 52, {{2, 5}, {3, 0}}, every(0, 4, 2, 4), join({head, entries(2)})});
    // A value cut inside the second entry converts the first alone.
    expect_patterned({257, true, 0, 38, {{2, 2}, {3, 0}}, no_swaps, join({head, entries(1)})});
}

TEST(XlatGolden, RecordsWithoutFieldsTravelUnchanged) {
    // Byte strings, bitmaps, keys, MAC addresses and the QoS maps whatever their count: only
    // the key words move.
    struct plain {
        uint32_t opcode, key_len, value_len;
    };
    const plain cases[] = {
        {3, 4, 12},     {9, 0, 8},       {17, 4, 4},    {14, 8, 6},   {19, 12, 60}, {23, 4, 128},
        {37, 8, 64},    {67, 8, 8},      {71, 8, 12},   {81, 8, 4},   {104, 4, 3},  {106, 12, 32},
        {108, 8, 4},    {110, 12, 1472}, {114, 12, 64}, {120, 8, 16}, {118, 4, 1},  {146, 4, 1},
        {147, 4, 6},    {148, 4, 6},     {149, 4, 6},   {150, 4, 6},  {162, 4, 20}, {175, 4, 4},
        {183, 8, 2},    {189, 4, 10},    {210, 4, 2},   {221, 8, 12}, {227, 4, 32}, {237, 8, 20},
        {253, 16, 255}, {256, 0, 4},     {277, 12, 16}, {284, 8, 1},  {289, 8, 6},  {290, 4, 768},
        {296, 0, 4},
    };
    for (const plain &c : cases)
        expect_patterned({c.opcode,
                          true,
                          c.key_len,
                          c.value_len,
                          {},
                          every(0, 4, c.key_len / 4, 4),
                          no_swaps,
                          8});
}

TEST(XlatGolden, StridedAndLongArrays) {
    // QinQ upstream: nine u16, one every 4 bytes from 2.
    expect_patterned({56, true, 12, 36, {}, every(0, 4, 3, 4), every(2, 2, 9, 4)});
    // Multicast default ids: four u16, one every 6 bytes from 4.
    expect_patterned({88, false, 0, 28, {}, no_swaps, every(4, 2, 4, 6), 4});
    // LLID ingress behaviour and its mset form: four u16, one every 4 bytes from 10.
    expect_patterned({40, true, 12, 24, {}, every(0, 4, 3, 4), every(10, 2, 4, 4)});
    expect_patterned({258, true, 20, 24, {}, every(0, 4, 5, 4), every(10, 2, 4, 4)});
    // IPv4 group: u32, three u16 (8-9 left alone), 128 u32 from 12, 128 u16 from 524: 780 bytes.
    expect_patterned(
        {99,
         false,
         0,
         800,
         {},
         no_swaps,
         join({{{0, 4}, {4, 2}, {6, 2}, {10, 2}}, every(12, 4, 128, 4), every(524, 2, 128, 2)})});
    // IPv6 group: ten u16, bytes 20-21 left alone, 577 u16 from 22: 1176 bytes.
    expect_patterned(
        {101, false, 0, 1200, {}, no_swaps, join({every(0, 2, 10, 2), every(22, 2, 577, 2)})});
    // Chip memory: 256 u32 words.
    expect_patterned({233, true, 8, 1024, {}, every(0, 4, 2, 4), every(0, 4, 256, 4), 8});
    // Egress buffer configuration: u16 at 6 and 8, 41 u16 from 12.
    expect_patterned(
        {157, true, 0, 100, {}, no_swaps, join({{{6, 2}, {8, 2}}, every(12, 2, 41, 2)})});
    // Port rate: 21 policers of 8 bytes; mirror rate: 5.
    std::vector<swap_at> police;
    for (size_t i = 0; i < 21; i++)
        police.insert(police.end(), {{8 * i, 2}, {8 * i + 2, 2}, {8 * i + 4, 4}});
    expect_patterned({24, false, 0, 168, {}, no_swaps, police, 8});
    police.resize(15);
    expect_patterned({29, true, 4, 40, {}, {{0, 4}}, police, 8});
}

TEST(XlatGolden, KeysShorterThanTheirRule) {
    // A forwarding-table entry key of 10 bytes: its u16 at 8 alone; the value behind it is not
    // touched by the key's conversion.
    expect_patterned({140, true, 10, 0, {}, {{8, 2}}, no_swaps, 24});
    // A downstream rule key that ends before its type byte (key byte 21): the word alone.
    expect_patterned({214, true, 20, 0, {{1, 0}}, {{0, 4}}, no_swaps, 12});
    expect_patterned({213, true, 21, 0, {{0, 1}}, {{0, 4}}, no_swaps, 12});
    // A VLAN rule key of 6 bytes: the u16 at 2 and 4.
    expect_patterned({215, true, 6, 0, {}, {{2, 2}, {4, 2}}, no_swaps, 12});
    // The one key word of a downstream rule add needs four bytes.
    expect_patterned({211, true, 3, 0, {}, no_swaps, no_swaps, 8});
}

TEST(XlatGolden, KeyWordsAndValueLengths) {
    // A 6-byte key converts one word; a 3-byte key nothing.
    expect_patterned({2, true, 6, 0, {}, {{0, 4}}, no_swaps});
    expect_patterned({2, true, 3, 0, {}, no_swaps, no_swaps});
    // A get request converts the key alone, however much room follows it.
    expect_patterned({68, true, 4, 0, {}, {{0, 4}}, no_swaps, 36});
    // A value cut short: the u16 at 2 fits in 5 bytes, the one at 4 does not.
    expect_patterned({12, true, 8, 5, {}, every(0, 4, 2, 4), {{2, 2}}});
    // Packet send converts neither key nor value.
    expect_patterned({236, true, 8, 16, {}, no_swaps, no_swaps});
    // System control: the set carries its key word only, the get answers one u32.
    expect_patterned({304, true, 4, 0, {}, {{0, 4}}, no_swaps, 4});
    expect_patterned({303, false, 0, 4, {}, no_swaps, {{0, 4}}});
}

TEST(XlatGolden, RequestImagesFromTheFamilies) {
    // PON MAC set for port 2 with mask 0x10000.
    bytes in = hex("02 00 00 00 00 00 01 00");
    in.resize(8 + 36, 0);
    bytes want = hex("00 00 00 02 00 01 00 00");
    want.resize(8 + 36, 0);
    expect_image(69, true, 8, 36, in, want);
    // Laser-always-on mode for PON port 3: the value begins with the u32 1.
    expect_image(196, true, 4, 16,
                 hex("03 00 00 00 01 00 00 00 00 00 34 12 00 00 00 00 00 00 00 00"),
                 hex("00 00 00 03 00 00 00 01 00 00 12 34 00 00 00 00 00 00 00 00"));
    // Downstream QinQ range 100, 200, 300, 400.
    expect_image(54, true, 4, 8, hex("01 00 00 00 64 00 C8 00 2C 01 90 01"),
                 hex("00 00 00 01 00 64 00 C8 01 2C 01 90"));
    // Mask -1 stays FF FF FF FF; a black-list MAC travels as it is.
    expect_image(149, true, 4, 6, hex("01 00 00 00 00 11 22 33 44 55"),
                 hex("00 00 00 01 00 11 22 33 44 55"));
    expect_image(3, true, 4, 12, hex("FF FF FF FF 00 01 02 03 04 05 06 07 08 09 0A 0B"),
                 hex("FF FF FF FF 00 01 02 03 04 05 06 07 08 09 0A 0B"));
}

TEST(XlatGolden, OnuRegistrationEvent) {
    bytes p = hex("00 03 11 22 33 44 55 66 00 05 01 F4 AA BB CC DD 00 00 00 01 00 00 00 02");
    g_evt_xlat_table[6].ntoh(p.data(), uint32_t(p.size()));
    uint16_t port, llid, rtt;
    uint32_t status, reason;
    std::memcpy(&port, &p[0], 2);
    std::memcpy(&llid, &p[8], 2);
    std::memcpy(&rtt, &p[10], 2);
    std::memcpy(&status, &p[16], 4);
    std::memcpy(&reason, &p[20], 4);
    EXPECT_EQ(port, 3);
    EXPECT_EQ(dump(bytes(&p[2], &p[8])), "11 22 33 44 55 66");
    EXPECT_EQ(llid, 5);
    EXPECT_EQ(rtt, 500);
    EXPECT_EQ(dump(bytes(&p[12], &p[16])), "AA BB CC DD");
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(reason, 2u);
}

TEST(XlatGolden, EventPayloadsOfMixedWidths) {
    const std::vector<swap_at> entry = {{8, 2}, {12, 2}, {22, 2}};
    struct ev {
        uint32_t id, len;
        std::vector<swap_at> swaps;
    };
    const ev cases[] = {
        {0, 4, {{0, 4}}},
        {2, 28, join({entry, {{24, 4}}})},
        {3, 32, join({entry, {{24, 4}, {28, 4}}})},
        {5, 48, {{8, 2}, {12, 2}, {22, 2}, {32, 2}, {36, 2}, {46, 2}}},
        {7, 48, {{0, 2}, {8, 2}, {12, 4}}}, // remote OAM information at 32-47 left alone
        {8, 18, {{0, 2}, {8, 2}, {10, 2}, {12, 2}, {16, 2}}},
        {9, 28, join({{{0, 2}, {4, 2}, {6, 2}}, every(8, 4, 5, 4)})},
        {11, 4, {{0, 2}, {2, 2}}},
        {12, 24, every(0, 4, 6, 4)},
        {13, 3, {{0, 2}}},
        {14, 28, join({{{0, 2}, {8, 2}}, every(12, 4, 4, 4)})},
        {15, 20, join({{{0, 2}}, every(4, 4, 4, 4)})},
        {16, 4, {{0, 4}}},
        {47, 4, {{0, 4}}},
        {48, 8, {{0, 2}, {2, 2}, {4, 4}}},
        {49, 16, every(0, 4, 4, 4)},
        {52, 4, {{0, 2}, {2, 2}}},
        {53, 8, {{0, 4}, {4, 4}}},
        {55, 12, {{0, 4}, {4, 2}, {10, 2}}}, // bytes 6-8 left alone
    };
    for (const ev &c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.id);
        EXPECT_EQ(g_evt_payload_size[c.id], c.len);
        for (bool to_net : {true, false}) {
            bytes in = pattern(0, c.len + guard);
            bytes want = reversed(in, 0, c.swaps);
            (to_net ? g_evt_xlat_table[c.id].hton : g_evt_xlat_table[c.id].ntoh)(in.data(), c.len);
            EXPECT_EQ(dump(in), dump(want));
        }
    }
}

TEST(XlatGolden, EventPayloadsWithEmbeddedEntriesAndByteFields) {
    // Forwarding-table collision: two entries, each converting only aging, vid and port_id.
    bytes in = pattern(0, 48);
    bytes want = reversed(in, 0, {{8, 2}, {12, 2}, {22, 2}, {32, 2}, {36, 2}, {46, 2}});
    g_evt_xlat_table[4].hton(in.data(), 48);
    EXPECT_EQ(dump(in), dump(want));
    // Blocked ONU: status, reason and MAC address are bytes.
    in = hex("00 01 00 07 01 01 00 11 22 33 44 55");
    g_evt_xlat_table[54].ntoh(in.data(), 12);
    EXPECT_EQ(dump(in), "01 00 07 00 01 01 00 11 22 33 44 55");
    // A payload cut short: the u32 at 4 of the port link event does not fit in 6 bytes.
    in = hex("00 02 00 00 00 00 00 01");
    g_evt_xlat_table[1].ntoh(in.data(), 6);
    EXPECT_EQ(dump(in), "02 00 00 00 00 00 00 01");
}

} // namespace
