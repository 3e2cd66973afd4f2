// Switch services against a recording chip: index lists, the resource partition, and the
// read-modify-write of the bridge, QoS, VLAN, key-exchange and classification services.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "sdk/api/ess.h"
#include "sdk/api/ess_internal.h"
#include "sdk/api/sc_api.h"
#include "sdk/api/sc_fields.h"
#include "tests/sdk/api/ess_fake_chip.h"

using ess::get16;
using ess::get32;
using ess::put16;
using ess::put32;

namespace {

constexpr uint16_t kDev = 1;
constexpr uint32_t kAll = 0xFFFFFFFFu;

// The index header comes first because the list writes the index it assigns into the caller's
// record there.
struct rec {
    ess_index_entry h;
    uint32_t payload;
};

// Returns what f prints. Expectations inside f still count, and calls must not be nested, because
// one stdout capture can be active at a time.
std::string console(const std::function<void()> &f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// A port whose MPCP configuration announces m LLIDs.
void set_max_llid(uint16_t port, uint8_t m_minus_1, uint8_t first = 0) {
    // The count comes out as last - first + 1, so tests pass m - 1: 63 with first 0 gives m = 64.
    auto &c = g_fake.rec(13, {port}, 32);
    c[16] = m_minus_1;
    c[17] = first;
}

class EssTest : public testing::Test {
  protected:
    void SetUp() override {
        g_fake.reset();
        // The services are initialised once per process, while their per-device lists are created
        // in SetUp and dropped in TearDown. Those lists are outside g_fake, so without the
        // removal, indices taken by one test would shift those that the next one expects.
        static bool once = [] {
            ess_qos_init();
            ess_vlan_init();
            return true;
        }();
        (void)once;
        // Several tests expect an empty log without clearing it first, which relies on these two
        // calls sending no requests.
        ess_qos_add_device(kDev);
        ess_vlan_add_device(kDev);
    }
    void TearDown() override { ess_remove_device(kDev); }
};

// The list hands out the lowest free index in a range but keeps its entries in the order they were
// added. The steps build on each other, so a change to one moves the indices expected later.
TEST(EssIndexList, LowestFreeIndexExhaustionAndOrder) {
    ess_index_list l;
    ASSERT_EQ(ess_index_list_init(&l, "t_list"), 0);
    rec r{};
    for (uint32_t want : {10u, 11u, 12u, 13u}) {
        ASSERT_EQ(ess_index_list_add(&l, 10, 20, &r, sizeof r), 0);
        EXPECT_EQ(r.h.index, want);
    }
    ess_index_list_del(&l, 12);
    ess_index_list_del(&l, 11);
    uint32_t idx = 0;
    // The query reserves nothing: the add that follows gets the same 11.
    EXPECT_EQ(ess_index_list_avail_index_get(&l, 10, 20, &idx), 0);
    EXPECT_EQ(idx, 11u); // 10, 13 held
    ASSERT_EQ(ess_index_list_add(&l, 10, 20, &r, sizeof r), 0);
    EXPECT_EQ(r.h.index, 11u);
    // full range: -1, the caller's record keeps its index word
    r.h.index = 777;
    // 10 and 11 are both held again, so this range is full even though 12 is free just outside it.
    EXPECT_EQ(ess_index_list_add(&l, 10, 11, &r, sizeof r), -1);
    EXPECT_EQ(r.h.index, 777u);
    // A reversed range is refused by both calls, but differently: add returns -1, while the query
    // below returns 2 and prints an assert line.
    EXPECT_EQ(ess_index_list_add(&l, 5, 4, &r, sizeof r), -1);
    std::string out =
        console([&] { EXPECT_EQ(ess_index_list_avail_index_get(&l, 5, 4, &idx), 2); });
    EXPECT_NE(out.find("ess_index_list_avail_index_get() _"), std::string::npos);
    EXPECT_NE(out.find("_: assert fail\n"), std::string::npos);
    // insertion order, not index order: 10, 13, 11
    rec got{};
    // ESS_INDEX_NONE starts the walk; after that the caller passes the index it got last.
    ASSERT_EQ(ess_index_list_get_next(&l, &got, sizeof got, ESS_INDEX_NONE), 0);
    EXPECT_EQ(got.h.index, 10u);
    ASSERT_EQ(ess_index_list_get_next(&l, &got, sizeof got, 10), 0);
    EXPECT_EQ(got.h.index, 13u);
    ASSERT_EQ(ess_index_list_get_next(&l, &got, sizeof got, 13), 0);
    EXPECT_EQ(got.h.index, 11u);
    // 3 means that nothing follows. An index that is not in the list gives the same code, so a
    // walk ends if its current entry is deleted.
    EXPECT_EQ(ess_index_list_get_next(&l, &got, sizeof got, 11), 3);
    EXPECT_EQ(ess_index_list_get_next(&l, &got, sizeof got, 99), 3);
    // The exact lookup reports a missing index as -1, not as the walk's 3.
    EXPECT_EQ(ess_index_list_get(&l, &got, sizeof got, 99), -1);
    EXPECT_EQ(ess_index_list_del(&l, 99), 0);
    // range delete over the first entry keeps the others in order
    ess_index_list_add(&l, 30, 30, &r, sizeof r);
    // The list is 10, 13, 11, 30 here, so the range takes out the head and an entry from the
    // middle, leaving 13 and 30.
    EXPECT_EQ(ess_index_list_range_del(&l, 10, 11), 0);
    ASSERT_EQ(ess_index_list_get_next(&l, &got, sizeof got, ESS_INDEX_NONE), 0);
    EXPECT_EQ(got.h.index, 13u);
    ASSERT_EQ(ess_index_list_get_next(&l, &got, sizeof got, 13), 0);
    EXPECT_EQ(got.h.index, 30u);
    EXPECT_EQ(ess_index_list_get_next(&l, &got, sizeof got, 30), 3);
    ess_index_list_free(&l);
}

TEST(EssIndexList, EmptyListAndShortReads) {
    ess_index_list l;
    ASSERT_EQ(ess_index_list_init(&l, "t_empty"), 0);
    rec got{};
    EXPECT_EQ(ess_index_list_get_next(&l, &got, sizeof got, ESS_INDEX_NONE), 3);
    uint32_t idx = 0;
    // With no entries the low end of the range is the answer.
    EXPECT_EQ(ess_index_list_avail_index_get(&l, 7, 9, &idx), 0);
    EXPECT_EQ(idx, 7u);
    // a read larger than the entry copies the entry and zero-fills the rest
    rec r{};
    ess_index_list_add(&l, 7, 9, &r, 20);
    uint8_t big[64];
    memset(big, 0xAA, sizeof big);
    EXPECT_EQ(ess_index_list_get(&l, big, sizeof big, 7), 0);
    // Byte 40 lies beyond the 20 bytes stored, so 0 in place of 0xAA shows the fill.
    EXPECT_EQ(big[40], 0);
    ess_index_list_free(&l);
}

TEST(EssIndexList, DeviceLists) {
    static ess_dev_index_list d;
    std::string out = console([&] {
        // A null list must not crash; the add that follows reports it with code 2 and an assert
        // line.
        ess_dev_index_list_init(nullptr, "x");
        EXPECT_EQ(ess_dev_index_list_add_device(nullptr, 1), 2);
    });
    EXPECT_NE(out.find("ess_dev_index_list_add_device() _"), std::string::npos);
    // 28 characters and the "_mtx" suffix make 32, or 33 with the terminator. The result is not
    // checked here; the same object must still accept a short name on the next line.
    console([&] { ess_dev_index_list_init(&d, "a_name_of_exactly_28_chars__"); });
    ASSERT_EQ(ess_dev_index_list_init(&d, "dlist"), 0);
    EXPECT_STREQ(d.name, "dlist_mtx");
    ASSERT_EQ(ess_dev_index_list_add_device(&d, 3), 0);
    rec r{};
    ASSERT_EQ(ess_dev_index_list_add(&d, 3, 1, 5, &r, sizeof r), 0);
    // Adding a device twice is refused without replacing its list: the entry at index 1 is still
    // found below.
    EXPECT_EQ(ess_dev_index_list_add_device(&d, 3), -1); // keeps the first list
    rec got{};
    EXPECT_EQ(ess_dev_index_list_get(&d, 3, &got, sizeof got, 1), 0);
    // Device 9 was never added. The calls answer 3 for that, which a caller can tell from the -1
    // of a missing index in a known list.
    EXPECT_EQ(ess_dev_index_list_add(&d, 9, 1, 5, &r, sizeof r), 3);
    EXPECT_EQ(ess_dev_index_list_get(&d, 9, &got, sizeof got, 1), 3);
    EXPECT_EQ(ess_dev_index_list_get_next(&d, 9, &got, sizeof got, ESS_INDEX_NONE), 3);
    EXPECT_EQ(ess_dev_index_list_del(&d, 9, 1), 3);
    EXPECT_EQ(ess_dev_index_list_range_del(&d, 9, 1, 2), 3);
    EXPECT_EQ(ess_dev_index_list_remove_device(&d, 3), 0);
    EXPECT_EQ(ess_dev_index_list_get(&d, 3, &got, sizeof got, 1), 3);
    EXPECT_EQ(ess_dev_index_list_remove_device(&d, 3), 3);
}

// Resources are divided by position: an LLID's block starts at (m * port + llid) * block size. For
// port 2, LLID 5 and m = 64 the position is 133.
TEST(EssPartition, PerLlidBlocks) {
    uint16_t first = 0;
    uint8_t count = 0;
    uint32_t lo = 0, hi = 0;
    ess_llid_up_cls_range_get(2, 5, 64, &first, &count);
    // 133 * 4 = 532.
    EXPECT_EQ(first, 532);
    EXPECT_EQ(count, 4);
    ess_llid_domain_range_get(2, 5, 64, &first, &count);
    // 133 * 16 = 2128; the upstream VLAN rules below use the same start and size, ending at 2143.
    EXPECT_EQ(first, 2128);
    EXPECT_EQ(count, 16);
    ess_vlan_cross_rule_id_range_get(2, 5, 64, &lo, &hi);
    // Three rules per LLID: 133 * 3 = 399, up to 401.
    EXPECT_EQ(lo, 399u);
    EXPECT_EQ(hi, 401u);
    ess_vlan_up_rule_id_range_get(2, 5, 64, &lo, &hi);
    EXPECT_EQ(lo, 2128u);
    EXPECT_EQ(hi, 2143u);
    struct {
        uint16_t m;
        uint8_t count;
    } rows[] = {{32, 8}, {33, 4}, {64, 4}, {65, 2}, {128, 2}};
    for (auto &row : rows) {
        ess_llid_up_cls_range_get(0, 0, row.m, &first, &count);
        EXPECT_EQ(count, row.count) << row.m;
    }
    count = 99;
    // 129 is beyond the largest count, so the call prints an assert line and leaves the caller's
    // count at 99.
    std::string out = console([&] { ess_llid_up_cls_range_get(0, 0, 129, &first, &count); });
    EXPECT_NE(out.find("ess_llid_up_cls_range_get() _"), std::string::npos);
    EXPECT_EQ(count, 99);
    ess_subid_up_cls_range_get(2, 0, 0, 64, &first, &count);
    EXPECT_EQ(count, 8);
    ess_subid_dn_cls_range_get(2, 1, 3, 64, &first, &count);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(first, (64 + 3) * 8);
    ess_subid_up_cls_range_get(4, 1, 3, 64, &first, &count);
    // Here the outputs are overwritten with zeros, so an unsupported first argument reads as an
    // empty block and not as the caller's old values.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(first, 0);
    uint16_t len = 7;
    // 48 is not handled and leaves the caller's 7 in place, so callers need a sensible value in
    // len beforehand.
    ess_cls_length_per_llid(48, &len);
    EXPECT_EQ(len, 7);
    ess_cls_length_per_llid(64, &len);
    EXPECT_EQ(len, 32);
}

TEST_F(EssTest, LlidInitWithoutTheLlidCountTouchesNothing) {
    // The limits are tested from both sides: a last LLID of 31 means 32 LLIDs, so 31 runs and 32
    // does not. Last 3 with first 9 gives 3 - 9 + 1 = -5, which is 65531 in 16 bits. LLID 3 would
    // fit within that, so the upper limit of 128 has to stop it.
    struct Case {
        const char *what;
        bool read_fails;
        uint8_t m_minus_1, first;
        uint16_t llid;
        bool runs;
    } cases[] = {
        {"the count cannot be read", true, 0, 0, 3, false},
        {"an LLID beyond the count", false, 31, 0, 32, false},
        {"an LLID within the count", false, 31, 0, 31, true},
        {"the largest count", false, 127, 0, 127, true},
        {"a count above 128", false, 128, 0, 3, false},
        {"first LLID after the last: a count near 65535", false, 3, 9, 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A planned failure would otherwise carry over into the next case.
        g_fake.reset();
        if (c.read_fails)
            g_fake.fail[13] = 5;
        else
            set_max_llid(2, c.m_minus_1, c.first);
        size_t before = g_fake.log.size();
        console([&] { ess_llid_init(kDev, 2, c.llid); });
        // Only the count's read itself when refused.
        EXPECT_EQ(c.runs, g_fake.log.size() > before + 1) << g_fake.log.size() - before;
    }
}

TEST_F(EssTest, EtherTypeSlots) {
    auto &cfg = g_fake.rec(177, {}, 64);
    // Slots are 16-bit words, so slot n sits at byte 2 * n and slot 7 at 14.
    put16(cfg.data(), 14, 0x8100); // slot 7
    EXPECT_EQ(ess_ether_type_id_get(kDev, 0x8100), 7);
    // A type already in the table is found without a write.
    EXPECT_EQ(g_fake.count(178), 0u);
    for (int i = 0; i < 3; ++i) put16(g_fake.rec(177, {}, 64).data(), 2 * i, uint16_t(0x100 + i));
    // Slots 0 to 2 are taken and 3 is the first that holds zero, so the new type is written there,
    // at byte 6.
    EXPECT_EQ(ess_ether_type_id_get(kDev, 0x0800), 3);
    auto w = g_fake.sets(178);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].keys, std::vector<uint32_t>{1});
    EXPECT_EQ(get16(w[0].value.data(), 6), 0x0800);
    for (int i = 0; i < 31; ++i) put16(g_fake.rec(177, {}, 64).data(), 2 * i, uint16_t(0x200 + i));
    // Slots run from 0 to 30, and 31 means that none was available. A failed read below gives 31
    // as well, so a caller cannot tell the two apart.
    EXPECT_EQ(ess_ether_type_id_get(kDev, 0x0806), 31);
    g_fake.fail[177] = 5;
    EXPECT_EQ(ess_ether_type_id_get(kDev, 0x0806), 31);
}

TEST_F(EssTest, PortMtuIsReadModifyWrite) {
    auto &mac = g_fake.rec(68, {2}, 36);
    mac[30] = 0x5A; // another field of the record keeps its value
    std::string out = console([&] { EXPECT_EQ(ess_port_mtu_set(kDev, 2, 1517), 2); });
    EXPECT_EQ(out, "ess_port_mtu_set()  check mtu failed, mtu = 1517, valid range(1518 - 2047)\n");
    console([&] { EXPECT_EQ(ess_port_mtu_set(kDev, 2, 2048), 2); });
    // The range is checked before the record is read, so refused values cause no traffic at all.
    EXPECT_TRUE(g_fake.log.empty());
    EXPECT_EQ(ess_port_mtu_set(kDev, 2, 2047), 0);
    ASSERT_EQ(g_fake.log.size(), 2u);
    EXPECT_EQ(g_fake.log[0].opcode, 68u);
    EXPECT_EQ(g_fake.log[1].opcode, 69u);
    // The last key word is the mask; all ones writes the whole record, which is why the read has
    // to come first.
    EXPECT_EQ(g_fake.log[1].keys, (std::vector<uint32_t>{2, kAll}));
    EXPECT_EQ(get16(g_fake.log[1].value.data(), 0), 2047);
    EXPECT_EQ(g_fake.log[1].value[30], 0x5A);
    // a failed read writes nothing and passes the code on
    g_fake.reset();
    g_fake.fail[68] = 5;
    EXPECT_EQ(ess_port_mtu_set(kDev, 2, 1600), 5);
    EXPECT_EQ(g_fake.count(69), 0u);
    out = console([&] { EXPECT_EQ(ess_port_lb_set(kDev, 3, 1), 2); });
    EXPECT_EQ(out,
              "ess_port_lb_set()  check parameter port failed, port = 3, valid range(4 - 7)\n");
}

TEST_F(EssTest, PortEnableAndBridgeMode) {
    EXPECT_EQ(ess_port_enable_set(kDev, 1, 1), 0);
    uint8_t en = 9;
    EXPECT_EQ(ess_port_enable_get(kDev, 1, &en), 0);
    // The set call does not touch the byte that the get call reports, so enabling a port does not
    // read back as enabled until the chip says so.
    EXPECT_EQ(en, 0); // byte 21 is the chip's
    g_fake.rec(68, {1}, 36)[21] = 1;
    EXPECT_EQ(ess_port_enable_get(kDev, 1, &en), 0);
    EXPECT_EQ(en, 1);
    struct {
        uint8_t learn, stored;
    } rows[] = {{1, 0}, {0, 1}, {5, 0}};
    for (auto &row : rows) {
        g_fake.log.clear();
        ASSERT_EQ(ess_bdg_mode_set(kDev, 1, row.learn, 300), 0);
        auto w = g_fake.sets(128);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].keys, std::vector<uint32_t>{kAll});
        EXPECT_EQ(w[0].value[2], row.stored);
        EXPECT_EQ(get32(w[0].value.data(), 16), 300u);
        auto ms = g_fake.sets(261);
        ASSERT_EQ(ms.size(), 1u);
        EXPECT_EQ(ms[0].keys, (std::vector<uint32_t>{0, 2047, 0, 1024}));
        EXPECT_EQ(ms[0].value[19], 1);
    }
    struct {
        uint8_t a, b, c, mode;
    } sys[] = {{1, 2, 0, 4}, {2, 0, 3, 8}, {3, 0, 0, 77}};
    // 77 is a marker: in the third row the call still returns 0 but leaves mode as it was, so
    // callers should set it beforehand.
    for (auto &s : sys) {
        auto &cfg = g_fake.rec(2, {}, 12);
        cfg[2] = s.a, cfg[0] = s.b, cfg[5] = s.c;
        uint8_t mode = 77, move, learn;
        uint32_t age;
        ASSERT_EQ(ess_bdg_mode_get(kDev, &mode, &move, &learn, &age), 0);
        EXPECT_EQ(mode, s.mode);
    }
}

TEST(EssQos, RateConversionsAndWeights) {
    struct {
        uint32_t rate, units, scale;
    } rows[] = {{0, 0, 1},       {500, 2, 1}, {375, 3, 2},
                {100, 100, 250}, {7, 7, 250}, {65001, 64741, 249}};
    for (auto &r : rows) {
        uint32_t u = 0, s = 0;
        ess_te_calc_parameter(r.rate, &u, &s);
        EXPECT_EQ(u, r.units) << r.rate;
        EXPECT_EQ(s, r.scale) << r.rate;
    }
    uint32_t u = 42, s = 9;
    ess_te_calc_parameter(1000000, &u, &s);
    // A rate that cannot be expressed gives scale 0 and leaves the units alone, so the scale has
    // to be checked before the units are used.
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(u, 42u);
    struct {
        uint32_t rate, units, scale;
    } gax[] = {{51250, 128, 1}, {51299, 128, 1}, {800, 2, 1}, {300, 3, 4}, {130, 130, 250}};
    for (auto &r : gax) {
        u = s = 0;
        gax_te_calc_parameter(r.rate, &u, &s);
        EXPECT_EQ(u, r.units) << r.rate;
        EXPECT_EQ(s, r.scale) << r.rate;
    }
    struct {
        uint32_t w;
        uint8_t level;
    } wr[] = {{10, 0}, {24, 0}, {25, 1}, {128, 7}, {247, 14}, {248, 15}, {300, 15}};
    for (auto &r : wr) EXPECT_EQ(ess_qos_weight_ratio_get(kDev, r.w), r.level) << r.w;
}

TEST_F(EssTest, QosChecksAndWrites) {
    // The third field is up_pir, set one below its minimum of 512.
    ess_llid_sla_cfg c{0, 0, 511, 1, 1, 0, 0};
    std::string out = console([&] { EXPECT_EQ(ess_llid_sla_set(kDev, 0, 1, &c), 2); });
    EXPECT_EQ(out, "ess_llid_sla_set()  check parameter cfg->up_pir failed, cfg->up_pir = 511, "
                   "valid range(512 - 1000000)\n");
    c.up_pir = 1000;
    out = console([&] { EXPECT_EQ(ess_llid_sla_set(kDev, 0, 65535, &c), 2); });
    // LLID 65535 is refused without a message, unlike the bad rate above.
    EXPECT_EQ(out, "");
    EXPECT_EQ(ess_qos_mode_set(kDev, 0, 1, 0, 0, 4), 2);
    // None of the three refused calls reached the chip.
    EXPECT_TRUE(g_fake.log.empty());
    EXPECT_EQ(ess_qos_mode_set(kDev, 5, 3, 1, 2, 3), 0);
    auto w = g_fake.sets(65);
    ASSERT_EQ(w.size(), 1u);
    // The mask 0x7C selects bits 2 to 6, so the other fields of the record are not written.
    EXPECT_EQ(w[0].keys, (std::vector<uint32_t>{5, 0x7C}));
    EXPECT_EQ(w[0].value[5], 1);  // cos code of mode 1
    EXPECT_EQ(w[0].value[8], 1);  // DSCP code of mode 3
    EXPECT_EQ(w[0].value[7], 14); // and its level
    uint16_t mc = 9, mp = 9, md = 9;
    // Reading back has to turn the stored codes into the same three modes that were passed in.
    EXPECT_EQ(ess_qos_mode_get(kDev, 5, 3, &mc, &mp, &md), 0);
    EXPECT_EQ(mc, 1);
    EXPECT_EQ(mp, 2);
    EXPECT_EQ(md, 3);
    static ess_qos_map_cfg map{};
    // The bad value is in the last entry, so the whole map must be checked before the first write;
    // otherwise part of it would already be on the chip.
    map.dn_tc[255] = 9;
    g_fake.log.clear();
    console([&] { EXPECT_EQ(ess_qos_map_set(kDev, &map), 2); });
    EXPECT_TRUE(g_fake.log.empty());
    const uint8_t weights[8] = {10, 20, 0, 40, 50, 60, 70, 80};
    EXPECT_EQ(ess_port_sched_set(kDev, 5, 0, weights), 0);
    w = g_fake.sets(165);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].keys, (std::vector<uint32_t>{5, 32}));
    // The first zero weight ends the list: 40 to 80 come after it and are written as zeros.
    const uint8_t want[8] = {10, 20, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(w[0].value.data() + 8, want, 8), 0);
}

TEST_F(EssTest, VlanTranslationTakesLlidIndices) {
    // With m = 64 an LLID owns 32 indices, so port 1 and LLID 3 start at (64 * 1 + 3) * 32 = 2144.
    set_max_llid(1, 63); // m = 64
    ess_vlan_op_cfg c{1, 3, 34, 100, 200, 0x0800, 5, 0, 300, 65535, 0};
    uint32_t got[3];
    for (int i = 0; i < 3; ++i) {
        g_fake.log.clear();
        ASSERT_EQ(ess_vlan_op_trans_add(kDev, &c), 0);
        got[i] = c.index;
        auto w = g_fake.sets(180);
        ASSERT_EQ(w.size(), 1u);
        // Two neighbouring indices share a chip entry: 2144 and 2145 both go to entry 0, and 2146
        // goes to entry 1.
        EXPECT_EQ(w[0].keys, (std::vector<uint32_t>{515, 0, (c.index - 2144) / 2, kAll}));
        // The even index uses the key at byte 4 and the odd one the key at byte 104.
        const uint8_t *key = w[0].value.data() + 4 + 100 * (c.index & 1);
        EXPECT_EQ(key[0], 2);
        EXPECT_EQ(get32(key, 4), 4u);
        EXPECT_EQ(get16(key, 30), 100);
    }
    EXPECT_EQ(got[0], 2144u);
    EXPECT_EQ(got[1], 2145u);
    EXPECT_EQ(got[2], 2146u);
    // no free Ethertype slot: -1 and no entry
    for (int i = 0; i < 31; ++i) put16(g_fake.rec(177, {}, 64).data(), 2 * i, uint16_t(0x200 + i));
    // A type that is not in the table yet, so the add needs a slot and finds none.
    c.ether_type = 0x88A8;
    EXPECT_EQ(ess_vlan_op_trans_add(kDev, &c), -1);
    ess_vlan_op_cfg out;
    // This call returns the entry after the given index. 2146 was the last one added, so 3 shows
    // that the failed add left nothing behind.
    EXPECT_EQ(ess_vlan_op_get(kDev, 2146, &out), 3);
    ess_vlan_op_cfg match{};
    // With selector 128 the all-zero match fits no entry: nothing is removed, yet the result is 0.
    // Selector 0 further down compares no field and so removes them all.
    EXPECT_EQ(ess_vlan_op_flush(kDev, 128, &match), 0);
    EXPECT_EQ(ess_vlan_op_get(kDev, ESS_INDEX_NONE, &out), 0);
    EXPECT_EQ(ess_vlan_op_flush(kDev, 0, &match), 0);
    EXPECT_EQ(ess_vlan_op_get(kDev, ESS_INDEX_NONE, &out), 3);
}

TEST_F(EssTest, VlanTypeModeAndCross) {
    // Types run from 0 to 4, as the loop below shows.
    EXPECT_EQ(ess_vlan_type_set(kDev, 10, 5), 2);
    std::string out = console([&] { EXPECT_EQ(ess_vlan_type_set(kDev, 4095, 1), 2); });
    EXPECT_NE(out.find("check parameter vid failed, vid = 4095"), std::string::npos);
    for (uint16_t t = 0; t <= 4; ++t) {
        ASSERT_EQ(ess_vlan_type_set(kDev, 10, t), 0);
        uint16_t back = 99;
        ASSERT_EQ(ess_vlan_type_get(kDev, 10, &back), 0);
        EXPECT_EQ(back, t);
    }
    ASSERT_EQ(ess_vlan_llid_mode_set(kDev, 0, 4, 1, 100, 0), 0);
    // A second call for the same LLID replaces the first setting and does not add another.
    ASSERT_EQ(ess_vlan_llid_mode_set(kDev, 0, 4, 2, 200, 0), 0);
    uint16_t mode, pvid, arg;
    ASSERT_EQ(ess_vlan_llid_mode_get(kDev, 0, 4, &mode, &pvid, &arg), 0);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(pvid, 200);
    // LLID 5 was never given a mode, which is an error and not a default.
    EXPECT_EQ(ess_vlan_llid_mode_get(kDev, 0, 5, &mode, &pvid, &arg), -1);
    // the first zone is full: the rule goes to the second, and is deleted from there
    set_max_llid(0, 31);
    g_fake.fail[211] = 1;
    // One failure only, so the second attempt goes through.
    g_fake.fail_times[211] = 1;
    ess_vlan_cross_cfg x{0, 2, 4, 100, 0, 0};
    g_fake.log.clear();
    ASSERT_EQ(ess_vlan_cross_add(kDev, &x), 0);
    // Both attempts are in the log, as the fake records a request before it fails it.
    auto adds = g_fake.sets(211);
    ASSERT_EQ(adds.size(), 2u);
    EXPECT_EQ(adds[0].keys, std::vector<uint32_t>{2});
    EXPECT_EQ(adds[1].keys, std::vector<uint32_t>{3});
    // The rule index follows from the LLID and not from the zone that took the rule, so the zone
    // has to be remembered for the delete.
    EXPECT_EQ(x.index, 14u); // (32 * 0 + 2) * 7
    ASSERT_EQ(ess_vlan_cross_del(kDev, x.index), 0);
    auto dels = g_fake.sets(212);
    ASSERT_EQ(dels.size(), 1u);
    EXPECT_EQ(dels[0].keys, std::vector<uint32_t>{3});
    // The rule is gone after the first delete, and a repeat reports 3.
    EXPECT_EQ(ess_vlan_cross_del(kDev, x.index), 3);
}

// Builds a classification that matches on nothing. Filling with 0xFF marks the items as absent,
// because a flag of 0 is what switches an item on; tests then clear the flags they need. The
// remaining assignments replace 0xFF where a field needs a usable value.
ess_cls_cfg absent_cls(uint16_t port, uint16_t llid, uint8_t dir) {
    ess_cls_cfg c;
    memset(&c, 0xFF, sizeof c);
    c.bind_port = port;
    c.bind_llid = llid;
    c.direction = dir;
    c.precedence = 1;
    c.act_value = 256;
    c.act_code = 255;
    c.set_vlan_id = 1;
    return c;
}

TEST_F(EssTest, ClassificationIndicesAndKinds) {
    set_max_llid(1, 63);
    ess_cls_cfg c = absent_cls(1, 3, 1);
    c.dscp_flag = 0;
    c.dscp = 46;
    ASSERT_EQ(ess_cls_add(kDev, &c), 0);
    // (64 * 1 + 3) * 32 = 2144 is the first index of this LLID's block, which direction 1 fills
    // from the bottom.
    EXPECT_EQ(c.index, 2144u);
    auto w = g_fake.sets(180);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].keys, (std::vector<uint32_t>{515, 1, 0, kAll}));
    EXPECT_EQ(w[0].value[4], 4);                       // kind 4
    EXPECT_EQ(get32(w[0].value.data(), 4 + 4), 0x20u); // DSCP item only
    ess_cls_cfg up = absent_cls(1, 3, 0);
    ASSERT_EQ(ess_cls_add(kDev, &up), 0);
    // Direction 0 starts halfway through the same block: 2144 + 16 = 2160.
    EXPECT_EQ(up.index, 2160u);
    ess_cls_cfg pon = absent_cls(2, 65535, 0);
    ASSERT_EQ(ess_cls_add(kDev, &pon), 0);
    // LLID 65535 binds to the whole port. Such entries are numbered above the per-LLID blocks: for
    // port 3 and LLID 63 the block would end at (64 * 3 + 63) * 32 + 31 = 8191.
    EXPECT_EQ(pon.index, 8352u);
    EXPECT_EQ(g_fake.sets(182).back().keys, (std::vector<uint32_t>{80, kAll}));
    ess_cls_cfg nni = absent_cls(4, 7, 0);
    ASSERT_EQ(ess_cls_add(kDev, &nni), 0);
    EXPECT_EQ(nni.index, 8448u);
    // The LLID passed in was 7. For this port the call turns it into 65535 in the caller's own
    // record.
    EXPECT_EQ(nni.bind_llid, 65535);
    // a layer-2 match with a layer-3 item is refused and leaves no entry
    ess_cls_cfg bad = absent_cls(1, 3, 1);
    bad.vlan_match = 1;
    bad.dscp_flag = 0;
    EXPECT_EQ(ess_cls_add(kDev, &bad), 2);
    ess_cls_cfg got;
    // 2145 is the index the refused entry would have taken, next to 2144 in the same half of the
    // block.
    EXPECT_EQ(ess_qos_cls_get(kDev, 2145, &got), -1);
    // flushing the port leaves the LLID's classifications
    EXPECT_EQ(ess_cls_flush_port(kDev, 2), 0);
    EXPECT_EQ(ess_qos_cls_get(kDev, 8352, &got), -1);
    EXPECT_EQ(ess_qos_cls_get(kDev, 2144, &got), 0);
    EXPECT_EQ(ess_cls_flush_all(kDev), 0);
    EXPECT_EQ(ess_cls_get(kDev, ESS_INDEX_NONE, &got), 3);
    // Flushing an empty list succeeds, so callers need not check first.
    EXPECT_EQ(ess_cls_flush_all(kDev), 0);
}

TEST_F(EssTest, ClassificationFlowAndUndo) {
    ess_cls_cfg c = absent_cls(5, 0, 0);
    // Switches the flow item on, which makes the add reserve a flow number and program its rates.
    c.flow_flag = 0;
    c.cir = 500;
    c.cbs = 10;
    c.pir = 1000;
    c.pbs = 20;
    ASSERT_EQ(ess_cls_add(kDev, &c), 0);
    auto t = g_fake.sets(35);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].keys, std::vector<uint32_t>{1}); // first flow number
    EXPECT_EQ(get16(t[0].value.data(), 0), 1);      // scale of 500
    // cbs is 10 in the request and 10 * 4 = 40 in the record.
    EXPECT_EQ(get16(t[0].value.data(), 2), 40);     // cbs x 4
    ASSERT_EQ(ess_cls_del(kDev, c.index), 0);
    // The delete writes the flow's record a second time, so no old rates stay behind for the
    // number's next user.
    EXPECT_EQ(g_fake.sets(35).size(), 2u); // cleared
    uint16_t flow = 0;
    // Asks for the lowest free number from 1 to 2047. Getting 1 shows that the delete released it.
    EXPECT_EQ(ess_qos_flow_add(kDev, &flow, 1, 2047), 0);
    EXPECT_EQ(flow, 1); // given back
    // Ethertype slots full: -1 and no entry
    for (int i = 0; i < 31; ++i) put16(g_fake.rec(177, {}, 64).data(), 2 * i, uint16_t(0x200 + i));
    ess_cls_cfg e = absent_cls(5, 0, 0);
    e.ethtype_flag = 0;
    e.ethtype = 0x88CC;
    EXPECT_EQ(ess_cls_add(kDev, &e), -1);
    ess_cls_cfg got;
    // Starting the walk finds nothing, so the failed add was undone completely.
    EXPECT_EQ(ess_cls_get(kDev, ESS_INDEX_NONE, &got), 3);
}

} // namespace

// The set-up of one LLID touches the same records in several steps. Each step has to build on what
// the previous one wrote without reading the chip again, and must keep the fields it does not own.
// Both are checked from the request log.
TEST_F(EssTest, LlidSetUpReadsNoRecordTwiceAndBuildsOnWhatItWrote) {
    set_max_llid(2, 63);
    // A field the set-up does not touch keeps the chip's value through every write.
    g_fake.rec(39, {2, 5}, 24)[0] = 0x5A;
    console([&] { ess_llid_init(kDev, 2, 5); });
    std::map<std::pair<uint32_t, std::vector<uint32_t>>, int> reads;
    for (const fake_req &r : g_fake.log) {
        if (r.set) continue;
        // Counted by opcode and key words together, so reading the same kind of record for another
        // key is allowed.
        int n = ++reads[std::make_pair(r.opcode, r.keys)];
        EXPECT_EQ(n, 1) << "read twice: " << r.opcode;
    }
    // The LLID record is written whole twice: the second write, made from what the first
    // wrote, still carries the first one's domain block and the chip's own field.
    std::vector<fake_req> w;
    for (const fake_req &r : g_fake.sets(40))
        if (r.keys.back() == kAll) w.push_back(r);
    ASSERT_EQ(w.size(), 2u);
    using namespace scf::llid_ingress;
    EXPECT_EQ(w[0].value[domain_count], 16);
    // (64 * 2 + 5) * 16 = 2128, the block that the partition test expects for the same port and
    // LLID.
    EXPECT_EQ(get16(w[0].value.data(), domain_first), (64 * 2 + 5) * 16);
    for (const fake_req &r : w) {
        EXPECT_EQ(r.value[0], 0x5A);
        EXPECT_EQ(r.value[domain_count], w[0].value[domain_count]);
        EXPECT_EQ(get16(r.value.data(), domain_first), get16(w[0].value.data(), domain_first));
    }
    // The subscriber record: the classifier block is added to what the VLAN mode wrote.
    std::vector<fake_req> s = g_fake.sets(202);
    ASSERT_GE(s.size(), 2u);
    // A second write built on stale data would bring back the chip's zero here and lose the 1 that
    // the first write set.
    EXPECT_EQ(get16(s[1].value.data(), scf::sub_ingress::pvid),
              get16(s[0].value.data(), scf::sub_ingress::pvid));
    EXPECT_EQ(get16(s[0].value.data(), scf::sub_ingress::pvid), 1);
}
