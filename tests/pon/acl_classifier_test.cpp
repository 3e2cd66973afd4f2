// Classifier programming: the key type a request's matches need, the class indexes of its port
// or LLID, the chip rule written with key and action, and what a failure gives back.
#include <gtest/gtest.h>

#include <cstring>

#include "pon/acl.h"
#include "sdk/api/sc_api.h"
#include "tests/sdk/api/ess_fake_chip.h"

extern "C" {
// The ACL table's bindings go through the adapter, which these tests do not need.
uint32_t qel_epon_hw_olt_set(uint8_t, uint32_t, void *) {
    // The four stubs give the same nonzero code and leave the caller's buffer as it was.
    return 6;
}
uint32_t qel_epon_hw_olt_get(uint8_t, uint32_t, void *) {
    return 6;
}
uint32_t qel_epon_hw_onu_set(uint8_t, uint8_t, uint32_t, void *) {
    return 6;
}
uint32_t qel_epon_hw_onu_get(uint8_t, uint8_t, uint32_t, void *) {
    return 6;
}
}

namespace {

constexpr uint16_t kDev = 1;
// Plays two parts below: the last key word of a rule write, and the result of an add that finds no
// room left.
constexpr uint32_t kFull = 0xFFFFFFFFu;

// Copies instead of casting because the offset need not be aligned for a 32-bit read. The value
// comes out in host byte order, and the caller must keep at + 4 within the vector.
uint32_t u32(const std::vector<uint8_t> &v, size_t at) {
    uint32_t x;
    memcpy(&x, v.data() + at, 4);
    return x;
}
// As u32, for two bytes.
uint16_t u16(const std::vector<uint8_t> &v, size_t at) {
    uint16_t x;
    memcpy(&x, v.data() + at, 2);
    return x;
}

// Each test starts with a reset fake chip and a newly added device, and removes the device
// afterwards, so class indexes taken by one test are free in the next. Tests read the chip writes
// back from g_fake by command number, and make a command fail by putting a code in g_fake.fail.
class AclClassifier : public testing::Test {
  protected:
    void SetUp() override {
        g_fake.reset();
        // A function-local static runs its initialiser once per process, while the device is added
        // and removed around each test.
        static bool once = [] {
            ess_qos_init();
            return true;
        }();
        (void)once;
        ess_qos_add_device(kDev);
        // Port 1 has 64 LLIDs: 32 class indexes each.
        g_fake.rec(13, {1}, 32)[16] = 63;
    }
    void TearDown() override { ess_qos_remove_device(kDev); }

    // Fills in the place, direction and precedence over the initialised defaults. No match group
    // is set, so each test adds just the matches it is about.
    static ess_cls_cfg req(uint16_t port, uint16_t llid, uint8_t dir) {
        ess_cls_cfg c;
        qel_epon_ess_cls_cfg_init(&c);
        c.bind_port = port;
        c.bind_llid = llid;
        c.direction = dir;
        c.precedence = 6;
        return c;
    }
    // Just the result code matters: reading an index that no rule holds fails.
    static bool taken(uint32_t index) {
        ess_cls_cfg got;
        return ess_qos_cls_get(kDev, index, &got) == 0;
    }
};

TEST_F(AclClassifier, KeyTypeFollowsTheMatches) {
    // fits is the expected result and type the expected key type. A match value of 0 is a real
    // match, as in the mac row, because the initialiser marks an unused group with another value.
    struct {
        const char *what;
        void (*set)(ess_cls_cfg &);
        int fits;
        uint8_t type;
    } cases[] = {
        {"no match", [](ess_cls_cfg &) {}, 1, 9},
        {"mac", [](ess_cls_cfg &c) { c.mac_match = 0; }, 1, 2},
        {"vlan", [](ess_cls_cfg &c) { c.vlan_match = 1; }, 1, 2},
        {"ip range", [](ess_cls_cfg &c) { c.ip_match = 1; }, 1, 3},
        {"ip destination", [](ess_cls_cfg &c) { c.ip_match = 5; }, 1, 4},
        {"dscp", [](ess_cls_cfg &c) { c.dscp_flag = 1; }, 1, 4},
        {"mac and dscp", [](ess_cls_cfg &c) { c.mac_match = 1, c.dscp_flag = 1; }, 0, 9},
        {"ip destination and ports", [](ess_cls_cfg &c) { c.ip_match = 5, c.l4_match = 1; }, 0, 9},
        {"vlan and ip range", [](ess_cls_cfg &c) { c.vlan_match = 0, c.ip_match = 2; }, 1, 3},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        ess_cls_cfg r = req(0, 0, 0);
        c.set(r);
        // 9 is a marker. It stays both when there is no match and when the matches share no key,
        // so the result code alone tells those two apart.
        uint8_t key[1] = {9};
        EXPECT_EQ(qel_epon_acl_ess_cls_type_judge(&r, key), c.fits);
        EXPECT_EQ(key[0], c.type);
    }
}

TEST_F(AclClassifier, RefusedRequestsSendNothingAndKeepNothing) {
    ess_cls_cfg vlan0 = req(1, 3, 1);
    vlan0.set_vlan_id = 0; // checked though no tag action uses it
    ess_cls_cfg mixed = req(1, 3, 1);
    // MAC and DSCP need different key types, so no single rule can hold both.
    mixed.mac_match = 0;
    mixed.dscp_flag = 1;
    ess_cls_cfg port8 = req(8, 65535, 0);
    // SetUp gave port 1 64 LLIDs, so 200 is past the end.
    ess_cls_cfg llid200 = req(1, 200, 0);
    ess_cls_cfg dir2 = req(1, 3, 2);
    for (ess_cls_cfg *c : {&vlan0, &mixed, &port8, &llid200, &dir2}) {
        // Keeps whatever a refusal prints out of the test output.
        testing::internal::CaptureStdout();
        EXPECT_EQ(qel_epon_ess_cls_add(kDev, c), 2u);
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(qel_epon_ess_cls_add(kDev, nullptr), 2u);
    EXPECT_EQ(g_fake.count(179) + g_fake.count(180), 0u);
    ess_cls_cfg got;
    // The walk starts before the first index, so a failure here means that no index is held at
    // all.
    EXPECT_NE(ess_qos_cls_get_next(kDev, ESS_INDEX_NONE, &got), 0) << "no index stays taken";
}

TEST_F(AclClassifier, NniPortRuleIsAWholePortRule) {
    ess_cls_cfg c = req(5, 3, 0);
    c.vlan_match = 1;
    // Equal ends make the range a single VLAN.
    c.vid_high = c.vid_low = 100;
    c.vid_act_top = 1;
    c.set_vlan_id = 200;
    ASSERT_EQ(qel_epon_ess_cls_add(kDev, &c), 0u);
    // The request named LLID 3, but on this port the add rewrites the caller's own structure to
    // the whole-port value.
    EXPECT_EQ(c.bind_llid, 65535);
    EXPECT_EQ(c.index, 8512u);
    auto w = g_fake.sets(182);
    ASSERT_EQ(w.size(), 1u);
    // Two class indexes share one chip rule, so the offset is halved: (8512 - 8192) / 2 = 160.
    EXPECT_EQ(w[0].keys, (std::vector<uint32_t>{(8512 - 8192) / 2, kFull}));
    const auto &r = w[0].value;
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 1);
    EXPECT_EQ(r[4], 2) << "key type";
    EXPECT_EQ(r[6], 6) << "precedence";
    EXPECT_EQ(u32(r, 8), 0x4u) << "VLAN match only";
    EXPECT_EQ(r[104], 5) << "the other half holds no key";
    // The action part of the rule starts at byte 204; the offsets added to it count from there.
    EXPECT_EQ(u16(r, 204 + 2), 200);
    EXPECT_EQ(r[204 + 4], 1) << "add a top tag";
    EXPECT_EQ(r[204 + 5], 1);
    EXPECT_EQ(r[204 + 22], 1) << "forward";
}

TEST_F(AclClassifier, DoubleWidthKeysTakeAnEvenIndexAndItsPartner) {
    ess_cls_cfg a = req(1, 2, 1); // downstream block of LLID 2: base (64 * 1 + 2) * 32
    // 32 indexes for each LLID: (64 + 2) * 32 = 2112.
    const uint32_t base = (64 + 2) * 32;
    a.vlan_match = 1;
    ASSERT_EQ(qel_epon_ess_cls_add(kDev, &a), 0u);
    EXPECT_EQ(a.index, base);
    ess_cls_cfg b = req(1, 2, 1);
    b.ip_match = 1;
    ASSERT_EQ(qel_epon_ess_cls_add(kDev, &b), 0u);
    // base + 1 is free, but a double-width key must start on an even index and take the next one
    // too, so it skips to base + 2 and base + 3.
    EXPECT_EQ(b.index, base + 2);
    EXPECT_TRUE(taken(base + 3));
    EXPECT_FALSE(taken(base + 1)) << "the odd index stays free";
    auto w = g_fake.sets(180);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[1].keys, (std::vector<uint32_t>{2 + 512, 1, 1, kFull}));
    EXPECT_EQ(w[1].value[4], 3);
    EXPECT_EQ(w[1].value[104], 5);
    // A third type-2 rule fills the odd index beside the first.
    ess_cls_cfg c = req(1, 2, 1);
    c.tag_num = 1;
    ASSERT_EQ(qel_epon_ess_cls_add(kDev, &c), 0u);
    EXPECT_EQ(c.index, base + 1);
    // A write carries both halves of a chip rule, so adding the second half has to send the first
    // one's key again or it would be lost.
    EXPECT_EQ(g_fake.sets(180).back().value[4], 2) << "first half kept";
    EXPECT_EQ(g_fake.sets(180).back().value[104], 2);
}

TEST_F(AclClassifier, ThePortsBudgetIsCheckedBeforeTheChipIsAsked) {
    // A PON port's whole-port range holds 20 indexes: ten double-width rules.
    for (int i = 0; i < 10; i++) {
        ess_cls_cfg c = req(2, 65535, 0);
        c.proto_flag = 1;
        c.proto = uint8_t(i);
        ASSERT_EQ(qel_epon_ess_cls_add(kDev, &c), 0u) << i;
        // The range starts at 8224 + 128 = 8352. The tenth rule gets 8370 with partner 8371, which
        // uses up the 20 indexes.
        EXPECT_EQ(c.index, 8224u + 128 + 2 * i);
    }
    size_t sent = g_fake.log.size();
    ess_cls_cfg more = req(2, 65535, 0);
    more.proto_flag = 1;
    // Running out of indexes answers kFull, unlike the 2 of a malformed request.
    EXPECT_EQ(qel_epon_ess_cls_add(kDev, &more), kFull);
    EXPECT_EQ(g_fake.log.size(), sent) << "nothing sent for a rule that cannot fit";
}

TEST_F(AclClassifier, AFailedRequestGivesBackWhatItTook) {
    // The rule write fails: indexes and the flow go back.
    ess_cls_cfg c = req(0, 65535, 0);
    c.ip_match = 2;
    c.flow_flag = 0;
    c.cir = 1000;
    // The fake answers the port rule write with 7, and that code must reach the caller unchanged.
    g_fake.fail[182] = 7;
    EXPECT_EQ(qel_epon_ess_cls_add(kDev, &c), 7u);
    EXPECT_FALSE(taken(8224)) << "first index";
    EXPECT_FALSE(taken(8225)) << "partner";
    g_fake.fail.clear();

    // The policer write fails after the rule was written: the rule goes back to what the chip
    // held, so no rule stays on the chip without an index behind it.
    g_fake.fail[35] = 7; // the policer write
    ess_cls_cfg d = req(0, 65535, 0);
    d.vlan_match = 1;
    d.flow_flag = 0;
    d.cir = 1000;
    uint32_t rc = qel_epon_ess_cls_add(kDev, &d);
    g_fake.fail.clear();
    // The log still holds the refused write of the first request, which is why three writes are
    // expected and the second request's begin at w[1].
    auto w = g_fake.sets(182);
    EXPECT_EQ(rc, 7u);
    ASSERT_EQ(w.size(), 3u) << "the refused write, the rule, the rule as it was";
    EXPECT_EQ(w[1].value[4], 2);
    EXPECT_EQ(w[2].value[4], 0) << "the rule as it was before";
    EXPECT_FALSE(taken(8224));
}

TEST_F(AclClassifier, EthertypeSlotsRunOut) {
    ess_cls_cfg c = req(0, 65535, 0);
    c.ethtype_flag = 1;
    c.ethtype = 0x88a8;
    ASSERT_EQ(qel_epon_ess_cls_add(kDev, &c), 0u);
    EXPECT_EQ(u32(g_fake.sets(182).back().value, 8), 0x10u);
    EXPECT_EQ(g_fake.sets(182).back().value[4 + 35], 0) << "the first free slot";
    // With the 31 slots in use a 32nd Ethertype fails and leaves nothing taken.
    auto &slots = g_fake.rec(177, {}, 64);
    // Fills slots 0 to 30 with 0x0600 to 0x061E, two bytes each. None equals 0x9100, so the next
    // request cannot share a slot.
    for (int i = 0; i < 31; i++) {
        uint16_t v = uint16_t(0x0600 + i);
        memcpy(&slots[2 * i], &v, 2);
    }
    ess_cls_cfg d = req(0, 65535, 0);
    d.ethtype_flag = 1;
    d.ethtype = 0x9100;
    EXPECT_EQ(qel_epon_ess_cls_add(kDev, &d), kFull);
    // The first rule holds 8224, so 8225 is the index this request would have had.
    EXPECT_FALSE(taken(8225));
}

TEST_F(AclClassifier, BuildCopiesTheRuleAndTheActions) {
    acl_entry e{};
    qel_epon_acl_entry_matching_init(&e);
    e.vlan_match = 1;
    e.vlan_flag1 = e.vlan_flag2 = 1;
    e.vid1 = 300;
    e.vid2 = 200;
    e.l4_match = 1;
    e.dport_high = 90;
    e.dport_low = 80;
    e.extra_match1 = 1; // no command sets it; never copied
    // The build finds the rule by the binding's acl_id, so it has to be in the table first.
    ASSERT_EQ(qel_epon_acl_entry_set(8042, &e), 0u);
    acl_binding b{};
    qel_epon_init_action_param(&b);
    b.acl_id = 8042;
    b.direction = 1;
    b.precedence = 5;
    b.remark_8021p = 4;
    b.top_tag_act = 3;
    b.vlan_id = 77;
    ess_cls_cfg c;
    ASSERT_EQ(qel_epon_ess_cls_cfg_build(&b, &c), 0u);
    EXPECT_EQ(c.direction, 1);
    EXPECT_EQ(c.precedence, 5);
    // The first VLAN ID and the high port land in the upper fields: 300 over 200, and 90 before
    // 80.
    EXPECT_EQ(c.vid_high, 300);
    EXPECT_EQ(c.vid_low, 200);
    EXPECT_EQ(c.l4_ports[0], 90);
    EXPECT_EQ(c.l4_ports[1], 80);
    EXPECT_EQ(c.extra_match_1, 255);
    EXPECT_EQ(c.set_8021p, 4);
    EXPECT_EQ(c.vid_act_top, 3);
    EXPECT_EQ(c.set_vlan_id, 77);
    EXPECT_EQ(c.act_value, 256);
    EXPECT_EQ(c.flow_flag, 255);
    // One below the table's first ID, so the lookup fails.
    b.acl_id = 7999;
    ess_cls_cfg untouched;
    // A fill pattern shows that a failed build leaves the caller's structure alone.
    memset(&untouched, 0xAB, sizeof untouched);
    EXPECT_EQ(qel_epon_ess_cls_cfg_build(&b, &untouched), 95u);
    EXPECT_EQ(untouched.precedence, 0xAB);
    // The rule table is not part of the fixture and would carry this rule into later tests.
    qel_epon_acl_entry_init(8042);
}

} // namespace
