// The driver's classification rules of one LLID block: what they refuse before the chip is
// asked, the key type a cfg's matches need, and the rule slot they write or mark unused, the
// other slot of the block left as the chip held it.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "driver/epon_drv_llid_cfg.h"
#include "sdk/api/ess.h"
#include "sdk/api/sc_fields.h"

namespace {

namespace rf = scf::cls_rule;
namespace kf = scf::cls_key;
namespace af = scf::cls_fib;

// One recorded call of the set stub. The rule bytes are copied into a vector, so they can be
// checked after the driver's own buffer is gone.
struct Write {
    uint32_t dev, sub, dir, index, mask;
    std::vector<uint8_t> rule;
};

struct Chip {
    uint8_t block[rf::size];
    int32_t get_rc = 0, set_rc = 0;
    uint8_t ether_slot = 7;
    std::vector<std::vector<uint32_t>> reads; // dev, sub, dir, index
    std::vector<Write> writes;
    std::string console;
    void reset() {
        // No filler byte is zero: they run from 0xA0 to 0xAF, so byte 17 holds 0xA1. A zero found
        // later in a written rule was therefore put there by the driver, and an untouched byte is
        // recognisable.
        for (uint32_t i = 0; i < rf::size; i++) block[i] = static_cast<uint8_t>(0xA0 + i % 16);
        get_rc = set_rc = 0;
        ether_slot = 7;
        reads.clear();
        writes.clear();
        console.clear();
    }
} g;

// The fields are copied out with memcpy because their offsets in the byte block need not be
// aligned; the value is read in the host's byte order.
uint16_t get16(const uint8_t *r, uint32_t at) {
    uint16_t v;
    memcpy(&v, r + at, 2);
    return v;
}
uint32_t get32(const uint8_t *r, uint32_t at) {
    uint32_t v;
    memcpy(&v, r + at, 4);
    return v;
}

// Every match and action left out.
ess_cls_cfg absent() {
    ess_cls_cfg c{};
    // 255 marks a match as not wanted. Zero cannot serve for that, since 0 is a real kind:
    // mac_match = 0 already asks for a MAC match.
    c.mac_match = c.tag_num = c.vlan_match = c.pri_match = 255;
    c.ethtype_flag = c.dscp_flag = c.proto_flag = 255;
    c.extra_match_1 = c.extra_match_2 = c.extra_match_3 = c.extra_match_4 = 255;
    c.ip_match = c.l4_match = 255;
    c.act_prio = c.set_8021p = 255;
    c.act_code = 255;
    c.flow_flag = 255;
    c.vid_act_top = c.vid_act_inner = 255;
    // This field is left out with 256, not 255.
    c.act_value = 256;
    // The VLAN id must lie in 1 to 4094 even when no VLAN action is asked for, so the zero from
    // c{} would get every cfg refused.
    c.set_vlan_id = 1;
    return c;
}

} // namespace

extern "C" {
// The linker sends the driver's chip calls to these __wrap_ functions; C linkage keeps their names
// as the linker expects them. On a nonzero get_rc the caller's buffer is left unfilled.
int32_t __wrap_olt_cls_s_rule_get(uint32_t dev, uint32_t sub, uint32_t dir, uint32_t index,
                                  uint8_t *rule) {
    g.reads.push_back({dev, sub, dir, index});
    if (g.get_rc == 0) memcpy(rule, g.block, rf::size);
    return g.get_rc;
}
// The write is only logged and never copied into g.block, so after a call g.block still shows what
// the slot held before and can be compared with the written rule.
int32_t __wrap_olt_cls_s_rule_set(uint32_t dev, uint32_t sub, uint32_t dir, uint32_t index,
                                  uint32_t mask, const uint8_t *rule) {
    g.writes.push_back({dev, sub, dir, index, mask, std::vector<uint8_t>(rule, rule + rf::size)});
    return g.set_rc;
}
// Both arguments are ignored: the slot handed out is whatever the test put in g.ether_slot.
uint8_t __wrap_ess_ether_type_id_get(uint16_t, uint16_t) {
    return g.ether_slot;
}
__attribute__((format(printf, 1, 2))) void __wrap_cs_printf(const char *fmt, ...) {
    char b[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(b, sizeof b, fmt, ap);
    va_end(ap);
    // Output is appended, so console holds everything printed since the last reset, and an exact
    // comparison also catches an extra message.
    g.console += b;
}
}

// Some matches fit the half key, others need one of the two whole keys. A pair with no key in
// common is refused: MAC kind 0 alone gives T_HALF and DSCP alone T_WHOLE_B, so MAC kind 0 with
// the protocol match returns 0.
TEST(LlidCls, TheKeyTypeFollowsTheMatches) {
    struct Case {
        const char *name;
        void (*set)(ess_cls_cfg &);
        int ok;
        uint8_t type;
    } cases[] = {
        {"nothing matched", [](ess_cls_cfg &) {}, 1, kf::T_HALF},
        {"MAC kind 0", [](ess_cls_cfg &c) { c.mac_match = 0; }, 1, kf::T_HALF},
        {"MAC kind 3", [](ess_cls_cfg &c) { c.mac_match = 3; }, 1, kf::T_WHOLE_B},
        {"VLAN kind 1", [](ess_cls_cfg &c) { c.vlan_match = 1; }, 1, kf::T_HALF},
        {"802.1p kind 3", [](ess_cls_cfg &c) { c.pri_match = 3; }, 1, kf::T_WHOLE_B},
        {"IP kind 1", [](ess_cls_cfg &c) { c.ip_match = 1; }, 1, kf::T_WHOLE_A},
        {"IP kind 6", [](ess_cls_cfg &c) { c.ip_match = 6; }, 1, kf::T_WHOLE_B},
        {"port kind 2 and IP kind 0", [](ess_cls_cfg &c) { c.l4_match = 2, c.ip_match = 0; }, 1,
         kf::T_WHOLE_A},
        {"DSCP", [](ess_cls_cfg &c) { c.dscp_flag = 0; }, 1, kf::T_WHOLE_B},
        {"last match field", [](ess_cls_cfg &c) { c.extra_match_4 = 3; }, 1, kf::T_WHOLE_B},
        {"MAC kind 0 and protocol", [](ess_cls_cfg &c) { c.mac_match = 0, c.proto_flag = 0; }, 0,
         0},
        {"MAC kind 1 and IP kind 2", [](ess_cls_cfg &c) { c.mac_match = 1, c.ip_match = 2; }, 0, 0},
        {"VLAN kind 0 and 802.1p kind 3", [](ess_cls_cfg &c) { c.vlan_match = 0, c.pri_match = 3; },
         0, 0},
    };
    for (const Case &k : cases) {
        ess_cls_cfg c = absent();
        k.set(c);
        uint8_t type = 0;
        EXPECT_EQ(qel_epon_drv_llid_cls_type_judge(&c, &type), k.ok) << k.name;
        // The type is compared only on success; the 0 in the refused rows is a filler.
        if (k.ok) {
            EXPECT_EQ(type, k.type) << k.name;
        }
    }
    uint8_t type = 0;
    EXPECT_EQ(qel_epon_drv_llid_cls_type_judge(nullptr, &type), 0);
}

// Each refusal returns 2 and leaves both the read and write logs empty. Range errors print one
// exact line, while a set of matches that no key type can hold is refused without a message.
TEST(LlidCls, RefusedCfgsNeverReachTheChip) {
    struct Case {
        const char *name;
        void (*set)(ess_cls_cfg &);
        uint32_t slot;
        const char *line;
    } cases[] = {
        {"port 8", [](ess_cls_cfg &c) { c.bind_port = 8; }, 0,
         "qel_epon_drv_llid_cls_add()  check parameter cfg->bind_port failed, cfg->bind_port = 8, "
         "valid range(0 - 7)\n"},
        {"LLID 128", [](ess_cls_cfg &c) { c.bind_llid = 128; }, 0,
         "qel_epon_drv_llid_cls_add() check parameter cfg->bind_llid failed, cfg->bind_llid = 128 "
         ",valid range (0 - 127) \n"},
        {"LLID 65534", [](ess_cls_cfg &c) { c.bind_llid = 65534; }, 0,
         "qel_epon_drv_llid_cls_add() check parameter cfg->bind_llid failed, cfg->bind_llid = "
         "65534 ,valid range (0 - 127) \n"},
        {"VLAN 0", [](ess_cls_cfg &c) { c.set_vlan_id = 0; }, 0,
         "qel_epon_drv_llid_cls_add()  check parameter cfg->set_vlan_id failed, cfg->set_vlan_id = "
         "0, valid range(1 - 4094)\n"},
        {"VLAN 4095", [](ess_cls_cfg &c) { c.set_vlan_id = 4095; }, 0,
         "qel_epon_drv_llid_cls_add()  check parameter cfg->set_vlan_id failed, cfg->set_vlan_id = "
         "4095, valid range(1 - 4094)\n"},
        {"direction 2", [](ess_cls_cfg &c) { c.direction = 2; }, 0,
         "qel_epon_drv_llid_cls_add() check parameter cfg->direction failed, cfg->direction = 2 "
         ",valid vlaue [1, 0] \n"},
        // a third slot would lie past the block's two rules
        {"slot 2", [](ess_cls_cfg &) {}, 2,
         "qel_epon_drv_llid_cls_add()  check parameter slot failed, slot = 2, valid range(0 - "
         "1)\n"},
        {"matches no key holds", [](ess_cls_cfg &c) { c.mac_match = 0, c.dscp_flag = 0; }, 0, ""},
    };
    for (const Case &k : cases) {
        g.reset();
        ess_cls_cfg c = absent();
        // A valid port and LLID go in before the case's own change, so that the one bad value is
        // the only cause of the refusal.
        c.bind_port = 1;
        c.bind_llid = 5;
        k.set(c);
        EXPECT_EQ(qel_epon_drv_llid_cls_add(3, 9, k.slot, &c), 2) << k.name;
        EXPECT_EQ(g.console, k.line) << k.name;
        EXPECT_TRUE(g.reads.empty() && g.writes.empty()) << k.name;
    }
    g.reset();
    EXPECT_EQ(qel_epon_drv_llid_cls_add(3, 9, 0, nullptr), 2);
    // Only the start and end of the assert message are fixed; the text between the two underscores
    // is not compared.
    EXPECT_EQ(g.console.find("qel_epon_drv_llid_cls_add() _"), 0u) << g.console;
    EXPECT_NE(g.console.find("_: assert fail\n"), std::string::npos) << g.console;
}

// Slot 1 is filled from a cfg with three matches and three actions, then the single block written
// is checked field by field. The driver reads the block first, because a write carries both slots.
TEST(LlidCls, AddFillsOneSlotOfTheBlock) {
    g.reset();
    ess_cls_cfg c = absent();
    c.bind_port = 2;
    c.bind_llid = 17;
    c.direction = 1;
    c.precedence = 6;
    c.mac_match = 1;
    const uint8_t mac_a[6] = {0, 0x11, 0x22, 0x33, 0x44, 0x55},
                  mac_b[6] = {0xff, 0xff, 0xff, 0, 0, 0};
    memcpy(c.mac_addr_a, mac_a, 6);
    memcpy(c.mac_addr_b, mac_b, 6);
    c.vlan_match = 0;
    c.vlan_opt1 = 1;
    c.vlan_opt2 = 0;
    c.vid_high = 300;
    c.vid_low = 200;
    c.ethtype_flag = 0;
    c.ethtype = 0x0806;
    c.set_8021p = 5;
    c.act_value = 46;
    c.vid_act_top = 3;
    c.set_vlan_id = 300;
    // A failed ASSERT ends the test here, which keeps the later g.writes[0] from indexing an empty
    // vector.
    ASSERT_EQ(qel_epon_drv_llid_cls_add(4, 11, 1, &c), 0);
    ASSERT_EQ(g.reads.size(), 1u);
    // The second number joins port and LLID: port 2 and LLID 17 give 2 * 512 + 17 = 1041.
    EXPECT_EQ(g.reads[0], (std::vector<uint32_t>{4, (2u << 9) + 17, 1, 11}));
    ASSERT_EQ(g.writes.size(), 1u);
    const Write &w = g.writes[0];
    EXPECT_EQ(w.dev, 4u);
    EXPECT_EQ(w.sub, (2u << 9) + 17);
    EXPECT_EQ(w.dir, 1u);
    EXPECT_EQ(w.index, 11u);
    EXPECT_EQ(w.mask, 0xFFFFFFFFu);
    // Slot 0's rule and action and the block's head stay as the chip held them.
    for (uint32_t at : {0u, 1u, 2u, 3u}) EXPECT_EQ(w.rule[at], g.block[at]) << at;
    EXPECT_EQ(memcmp(w.rule.data() + rf::key_at(0), g.block + rf::key_at(0), rf::key_size), 0);
    EXPECT_EQ(memcmp(w.rule.data() + rf::fib_at(0), g.block + rf::fib_at(0), rf::fib_size), 0);

    const uint8_t *key = w.rule.data() + rf::key_at(1);
    EXPECT_EQ(key[kf::type], kf::T_HALF);
    EXPECT_EQ(key[kf::precedence], 6);
    // Exactly the three requested matches set a mask bit; the fields left at 255 add none.
    EXPECT_EQ(get32(key, kf::mask), kf::M_MAC | kf::M_VLAN | kf::M_ETHER);
    EXPECT_EQ(key[kf::mac_kind], 1);
    EXPECT_EQ(memcmp(key + kf::mac1, mac_a, 6), 0);
    EXPECT_EQ(memcmp(key + kf::mac2, mac_b, 6), 0);
    EXPECT_EQ(key[kf::vlan_kind], 0);
    EXPECT_EQ(key[kf::vlan_flag1], 1);
    EXPECT_EQ(get16(key, kf::vid_top), 300);
    EXPECT_EQ(get16(key, kf::vid_inner), 200);
    // The key holds the slot number returned by the ethertype stub, 7, and not the ethertype
    // 0x0806 itself.
    EXPECT_EQ(key[kf::ether_slot], 7);
    const uint8_t *act = w.rule.data() + rf::fib_at(1);
    EXPECT_EQ(act[af::valid], 1);
    EXPECT_EQ(act[af::pri], 5);
    EXPECT_EQ(act[af::pri_en], 1);
    EXPECT_EQ(act[af::dscp], 46);
    EXPECT_EQ(act[af::dscp_en], 1);
    // What the slot held before is gone: no class remark, no inner VLAN action, no policer.
    for (uint32_t at : {af::cos_en, af::inner_en, af::fwd_en, af::flow_en, af::flow_en2})
        EXPECT_EQ(act[at], 0) << at;
    // tag_num was left out, so its byte must be cleared and not keep the filler.
    EXPECT_EQ(key[kf::tag_count], 0);
    // An act_code of 255 lets the frame pass; 254, tried below, clears this byte.
    EXPECT_EQ(act[af::pass], 1);
    EXPECT_EQ(act[af::top_act], 3);
    EXPECT_EQ(act[af::top_en], 1);
    EXPECT_EQ(get16(act, af::set_vid), 300);

    // A discarding rule; a chip's refusal comes back as it is.
    g.reset();
    // Set after reset(), which would put it back to 0.
    g.set_rc = 7;
    ess_cls_cfg d = absent();
    d.act_code = 254;
    EXPECT_EQ(qel_epon_drv_llid_cls_add(4, 11, 0, &d), 7);
    ASSERT_EQ(g.writes.size(), 1u);
    EXPECT_EQ(g.writes[0].rule[rf::fib_at(0) + af::pass], 0);
    // With every match left out the mask is zero, though the filler had bits set there.
    EXPECT_EQ(get32(g.writes[0].rule.data() + rf::key_at(0), kf::mask), 0u);
}

TEST(LlidCls, AddStopsWithoutABlockOrAnEthertypeSlot) {
    g.reset();
    g.get_rc = 5;
    ess_cls_cfg c = absent();
    // A failed read comes back from add as -1 and not as the chip's 5; delete, tested below, hands
    // the 5 through.
    EXPECT_EQ(qel_epon_drv_llid_cls_add(1, 0, 0, &c), -1);
    EXPECT_TRUE(g.writes.empty());

    // reset() also clears get_rc, so the read now succeeds and only the ethertype slot can cause
    // the -1.
    g.reset();
    g.ether_slot = 31; // every slot taken
    c.ethtype_flag = 0;
    c.ethtype = 0x8863;
    EXPECT_EQ(qel_epon_drv_llid_cls_add(1, 0, 0, &c), -1);
    EXPECT_TRUE(g.writes.empty());

    // A rule of the whole port is built and read, but no LLID block takes it.
    g.reset();
    ess_cls_cfg p = absent();
    p.bind_port = 3;
    // 65535 is accepted as the whole-port value, whereas 65534 is refused as out of range.
    p.bind_llid = 65535;
    EXPECT_EQ(qel_epon_drv_llid_cls_add(1, 2, 0, &p), 0);
    ASSERT_EQ(g.reads.size(), 1u);
    // 65535 does not fit in the nine bits below the port, so the sum carries: 1536 + 65535 =
    // 67071. Joining the two with an or would give 65535.
    EXPECT_EQ(g.reads[0][1], (3u << 9) + 65535);
    EXPECT_TRUE(g.writes.empty());
}

// Delete also reads the block, changes it and writes it back whole. Its arguments run device,
// port, LLID, direction, index, slot, and its range checks come before the read.
TEST(LlidCls, DeleteMarksTheSlotUnused) {
    struct Refusal {
        uint32_t pon, llid, dir, slot;
        const char *line;
    } refusals[] = {
        {8, 0, 0, 0,
         "qel_epon_drv_llid_cls_delete()  check parameter pon_id failed, pon_id = 8, valid "
         "range(0 - 7)\n"},
        {0, 128, 0, 0,
         "qel_epon_drv_llid_cls_delete() check parameter llid_id failed, llid_id = 128 ,valid "
         "range (0 - 127) \n"},
        {0, 0, 2, 0,
         "qel_epon_drv_llid_cls_delete() check parameter direction failed, direction = 2 ,valid "
         "vlaue [1, 0] \n"},
        {0, 0, 0, 2,
         "qel_epon_drv_llid_cls_delete()  check parameter slot failed, slot = 2, valid range(0 - "
         "1)\n"},
    };
    for (const Refusal &r : refusals) {
        g.reset();
        EXPECT_EQ(qel_epon_drv_llid_cls_delete(1, r.pon, r.llid, r.dir, 4, r.slot), 2) << r.line;
        EXPECT_EQ(g.console, r.line);
        EXPECT_TRUE(g.reads.empty() && g.writes.empty());
    }

    g.reset();
    // Port 7 and LLID 127 are the highest values accepted, giving 7 * 512 + 127 = 3711.
    EXPECT_EQ(qel_epon_drv_llid_cls_delete(1, 7, 127, 1, 4, 1), 0);
    ASSERT_EQ(g.writes.size(), 1u);
    const Write &w = g.writes[0];
    EXPECT_EQ(w.sub, (7u << 9) + 127);
    EXPECT_EQ(w.dir, 1u);
    EXPECT_EQ(w.index, 4u);
    EXPECT_EQ(w.mask, 0xFFFFFFFFu);
    // The expected block is the chip's own with one byte changed, the type of slot 1's key.
    // Comparing it whole shows that the rest of that key, its action and slot 0 stay as they were.
    std::vector<uint8_t> want(g.block, g.block + rf::size);
    want[rf::key_at(1) + kf::type] = kf::T_NONE;
    EXPECT_EQ(w.rule, want);

    g.reset();
    g.get_rc = 5;
    EXPECT_EQ(qel_epon_drv_llid_cls_delete(1, 0, 0, 0, 4, 0), 5);
    EXPECT_TRUE(g.writes.empty());
    g.reset();
    g.set_rc = 3;
    // A refused write is returned unchanged too, so the caller sees the chip's own code from
    // either step.
    EXPECT_EQ(qel_epon_drv_llid_cls_delete(1, 0, 0, 0, 4, 0), 3);
}
