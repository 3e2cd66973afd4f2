// An ACL bound to a PON port programs the chip's classifier; unbinding takes the rule off the
// chip; the saved configuration brings the same bindings and rules back after a restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_fixture.h"

namespace {

using e2e::has;
using e2e::lacks;
using e2e::prints;

// The decoded classifier rules of both chips.
std::string rules(e2e::Box &box) {
    return box.ctl("cls 0") + " || " + box.ctl("cls 1");
}

long rule_writes(e2e::Box &box) {
    return box.requests(0, 182) + box.requests(1, 182);
}

TEST(AclBox, BoundRulesReachTheChipLeaveItAndComeBackAfterRestart) {
    e2e::Box box;
    e2e::BoxOptions o;
    o.pon_env = {{"PON_ACL_COMMANDS", "1"}};
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());

    auto s = box.steps({
        {"configure terminal"},
        {"acl 8000"},
        {"vlan-id top-vid 100"},
        {"8021p top-8021p 3"},
        {"show current", {has(" vlan-id top-vid 100 "), has(" 8021p top-8021p 3 ")}},
        {"exit"},
        {"acl 8001"},
        {"ip dst-ip 10.0.0.1 to 10.0.0.9"},
        {"exit"},
        {"interface pon0/1"},
        {"traffic-modify pon-port upstream precedence 7 acl 8000 add-top-vlan 200", prints("")},
        {"traffic-modify pon-port downstream precedence 5 acl 8001 deny", prints("")},
        {.line = "traffic-modify pon-port upstream precedence 6 acl 8001 8021p 9",
         .out = has("% "),
         .why = "802.1p 9 is out of range"},
    });
    ASSERT_TRUE(s.ok);

    // The upstream rule holds a one-half key (VLAN and 802.1p), the downstream IP range (high
    // address first) a
    // two-half one; both carry their actions.
    std::string on_chip;
    EXPECT_TRUE(e2e::eventually(
        [&] {
            on_chip = rules(box);
            return has(on_chip, "type 2 prec 7") && has(on_chip, "type 3 prec 5");
        },
        60000))
        << on_chip << box.diagnostics();
    EXPECT_TRUE(has(on_chip, "vlan 1 100-100 8021p 1 3-3 -> forward top 1 vid 200")) << on_chip;
    EXPECT_TRUE(has(on_chip, "ip 1 10.0.0.9/32 10.0.0.1/32 -> drop")) << on_chip;
    EXPECT_TRUE(has(box.file("frames.log"), "opcode 182 result 0 rlen 8 vlen 260 rule h0 type 2"))
        << "the frame log shows the rule writes decoded";

    box.steps({
        {"show traffic-modify all",
         {has("traffic-modify pon-port 0/0 1 upstream precedence 7 acl 8000 "
              "add-top-vlan 200  "),
          has("traffic-modify pon-port 0/0 1 downstream precedence 5 acl "
              "8001 deny  ")}},
        {"show acl 8000", has("Bind to pon port:  0/0/1,")},
    });

    // In use, the rule cannot change; unbound, its chip rule goes.
    box.steps({
        {"configure terminal"},
        {"acl 8000", has("The acl is in use and can not be modified")},
        {"interface pon0/1"},
        {"no traffic-modify pon-port upstream 8000"},
    });
    EXPECT_TRUE(e2e::eventually(
        [&] {
            on_chip = rules(box);
            return !has(on_chip, "type 2 prec 7") && has(on_chip, "type 3 prec 5");
        },
        60000))
        << on_chip;

    auto saved = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"traffic-modify pon-port upstream precedence 7 acl 8000 add-top-vlan 200"},
        {"end"},
        {"write"},
        {"show running-config",
         {has("acl 8000\n vlan-id top-vid 100 \n 8021p top-8021p 3 \n"),
          has("traffic-modify pon-port 0/0 1 downstream precedence 5 acl 8001")}},
    });
    ASSERT_TRUE(saved.ok);
    const std::string running = saved.out.back();
    ASSERT_TRUE(e2e::eventually([&] { return has(rules(box), "type 2 prec 7"); }, 60000));
    const std::string before = rules(box);
    const long writes = rule_writes(box);

    box.restart_pon();
    ASSERT_FALSE(HasFatalFailure());
    auto again = box.steps({{"show running-config", prints(running)}});
    ASSERT_TRUE(again.ok);
    // The restarted daemon writes the rules again, and they are the same.
    EXPECT_TRUE(e2e::eventually([&] { return rule_writes(box) >= writes + 3; }, 60000))
        << box.diagnostics();
    EXPECT_TRUE(e2e::eventually([&] { return rules(box) == before; }, 60000)) << rules(box) << "\n"
                                                                              << before;
}

// Matches that the chip cannot key together are refused as the operator types them: the rule
// keeps what it had, and what is bound is what the chip holds.
TEST(AclBox, MatchesTheChipCannotHoldTogetherAreRefusedWhereTyped) {
    e2e::Box box;
    e2e::BoxOptions o;
    o.pon_env = {{"PON_ACL_COMMANDS", "1"}};
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    const std::string apart = "Error: Such parameter can not coexist in one acl!";
    auto s = box.steps({
        {"configure terminal"},
        {"acl 8002"},
        {"mac dst-mac 0000.1111.2222"},
        {"ip dst-ip 10.0.0.1 to 10.0.0.9", has(apart)},
        {"ip src-ip 10.0.0.7", has(apart)},
        {"show current", {has(" mac dst-mac 0000.1111.2222 "), lacks(" ip ")}},
        {"exit"},
        {"interface pon0/1"},
        {"traffic-modify pon-port upstream precedence 4 acl "
         "8002 deny",
         prints("")},
    });
    ASSERT_TRUE(s.ok);
    std::string on_chip;
    EXPECT_TRUE(e2e::eventually(
        [&] {
            on_chip = rules(box);
            return has(on_chip, "type 2 prec 4");
        },
        60000))
        << on_chip << box.diagnostics();
    EXPECT_FALSE(has(on_chip, "ip 1 ")) << on_chip;
}

} // namespace
