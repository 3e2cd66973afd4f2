// The ONU configuration commands as the operator types them: ONUs of boardsim authorised on
// pon0/1 and online, then rebooted, made to register again, their transmitter switched, their
// UNI ports and VLANs set in the PON interface node and by the flat forms of the configure node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "box_fixture.h"

namespace {

using e2e::count;
using e2e::has;
using e2e::lacks;
using e2e::prints;
using e2e::says;
using e2e::sets;
using e2e::sets_of;
using e2e::two_online;

TEST(OnuCmdBox, TransmitterRebootAndReRegisterReachTheOnus) {
    e2e::Box box;
    two_online(box);
    ASSERT_FALSE(HasFatalFailure());
    const std::string all_tx = "  Configure all ONT TX power supply success",
                      absent = "The ONT is not exist";
    auto s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont tx-power-supply 1,2 disable 30",
         says("  Configure ONT TX power supply, success: 2, failed: 0")},
        {.line = "ont tx-power-supply 1 enable",
         .out = prints(""),
         .why = "one ONU listed prints nothing"},
        {"ont tx-power-supply 2 disable forever", prints("")},
        {"ont tx-power-supply 1,5 enable",
         says("  Configure ONT TX power supply, success: 1, failed: 1")},
        {"ont tx-power-supply 1-99 enable", says("Error: Invalid ONT list.")},
        {"ont tx-power-supply all disable 65534", says(all_tx)},
        {"ont tx-power-supply all enable", says(all_tx)},
        {"ont reboot 5", says(absent)},
        {"ont re-register 7", says(absent)},
        {"ont default-setting 9", says(absent)},
        {"ont default-setting 2", prints("")},
    });
    ASSERT_TRUE(s.ok);
    // The laser word each ONU got, its time first: 30 s, on, forever; then on again (ONU 1).
    std::string one = sets(box, 1), two = sets(box, 2);
    EXPECT_TRUE(has(one, "C7/00A1=001e001122334401")) << one;
    EXPECT_EQ(count(one, "C7/00A1=0000001122334401"), 2u) << one;
    EXPECT_TRUE(has(two, "C7/00A1=001e001122334402")) << two;
    EXPECT_TRUE(has(two, "C7/00A1=ffff001122334402")) << two;

    // Reboot resets ONU 1 (it drops and comes back); re-register makes ONU 2 register again.
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont reboot 1", prints("")},
        {"ont re-register 2", prints("")},
    });
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(has(sets(box, 1), "C9/0001=")) << sets(box, 1);
    EXPECT_TRUE(e2e::eventually([&] { return has(box.pon_log(), " 1  2 is offline"); }, 20000))
        << box.pon_log();
    EXPECT_TRUE(e2e::eventually([&] { return has(box.pon_log(), " 1  1 is offline"); }, 20000))
        << box.pon_log();
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000))
        << box.diagnostics();
    EXPECT_EQ(count(box.pon_log(), " 1  2 is online"), 2u) << box.pon_log();
    EXPECT_EQ(count(box.pon_log(), " 1  1 is online"), 2u) << box.pon_log();

    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont re-register all", says("Number of ONTs that can be re-register: 2, success: 2")},
        {"ont default-setting all",
         says("Number of ONTs that can be restore default: 2, success: 2")},
    });
    ASSERT_TRUE(s.ok);
    // Both have registered again before the reboot: one sent while an ONU is still away is lost.
    ASSERT_TRUE(e2e::eventually(
        [&] {
            std::string log = box.pon_log();
            return count(log, " 1  1 is online") >= 3 && count(log, " 1  2 is online") >= 3 &&
                   e2e::reg_stats(box).online == 2;
        },
        60000))
        << box.pon_log() << box.diagnostics();
    box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont reboot all", says("Number of ONTs that can be reboot: 2, success: 2")},
    });
    EXPECT_TRUE(e2e::eventually([&] { return count(sets(box, 2), "C9/0001=") == 1; }, 20000))
        << sets(box, 2);
}

TEST(OnuCmdBox, UniPortAndVlanFormsOfTheInterfaceAndConfigureNodes) {
    e2e::Box box;
    two_online(box);
    ASSERT_FALSE(HasFatalFailure());
    const std::string restored = "Restore to the profile configuration successfully";
    auto s = box.steps({
        {"configure terminal"},
        {"vlan-pool add 3 start-vid 100 end-vid 200"},
        {"interface pon0/1"},
        {"ont port attribute 1 eth 1 speed 1000 duplex half", prints("")},
        {"ont port attribute 1 eth 2 speed 100 duplex full", prints("")},
        {"ont port attribute 1 eth 2 auto-neg", prints("")},
        {"ont port attribute 1 eth 1 flow-control on", prints("")},
        {"ont port attribute 1 eth 1 operational-state off", prints("")},
        {"ont port attribute 1 eth 1 max-mac-count unlimited", prints("")},
        {"ont port attribute 1 eth 1 storm-ctrl admin enable type bcmc rate 800", prints("")},
        {"ont port attribute 1 eth 1 up-policing cir 640 cbs 640 ebs 2000", prints("")},
        {"ont port attribute 1 eth 1 ds-policing cir 640 pir 1280", prints("")},
        {"ont port attribute 1 eth 1 multicast-tagstrip translation 10 20", prints("")},
        {"ont port attribute 1 eth 1 multicast-max-group-num 8", prints("")},
        {"no ont port attribute 1 eth 1 up-policing", says(restored)},
        {"no ont port attribute 1 eth 1 max-mac-count", says(restored)},
        {"ont port attribute 9 eth 1 flow-control on", says("The ONT is not exist")},
        {"ont port vlan 1 eth 1-2 translation 100 3 user-vlan 200 4", prints("")},
        {"ont port vlan 1 eth 3 transparent", prints("")},
        {"ont port vlan 1 eth 1,5 transparent", says("Error: Invalid port list.")},
        {"ont port vlan 1 eth 4 vlan-pool 3", prints("")},
        {"ont port vlan 1 eth 4 vlan-pool 9", says("Error: The VLAN pool does not exists")},
        {"ont port native-vlan 1 eth 1 vlan 10 priority 5", prints("")},
        {.line = "no ont port vlan 1 eth 1-4 ",
         .out = says(restored),
         .why = "clearing UNIs 1-4 restores them all to the profile"},
        {.line = "ont port vlan 9 eth 1,2 300",
         .out = says(" Port 1: The ONT is not exist Port 2: The ONT is not exist"),
         .why = "each UNI of the list reports its own failure"},
    });
    ASSERT_TRUE(s.ok);

    auto f = box.steps({
        {"configure terminal"},
        {"epon port 1 onu 1 eth 1 config flow-control off", prints("")},
        {"epon port 1 onu 1 eth 1 config speed 100 duplex full", prints("")},
        {"epon port 1 onu 1 eth 2 config auto-neg disable", prints("")},
        {"epon port 1 onu 1 eth 1 config max-mac-count no-learning", prints("")},
        {"epon port 1 onu 1 eth 1 config up-policing cir 64 cbs 64 ebs 2000", prints("")},
        {"epon port 1 onu 1 eth 1 config ds-policing cir 64 pir 128", prints("")},
        {"epon port 1 onu 1 eth 1,2 vlan trunk 100", prints("")},
        {"epon port 1 onu 1 eth 3 vlan translation 30 user-vlan 31", prints("")},
        {"epon port 1 onu 1 eth 1-2 vlan transparent", prints("")},
        {.line = "epon port 1 onu 1 eth 1 native 10",
         .out = says("Error: conflict with the port vlan mode!"),
         .why = "a native VLAN does not go with a transparent UNI"},
        {"epon port 1 onu 9 eth 1 config flow-control on", says("The ONT is not exist")},
        {"epon port 1 onu 1 eth 1,7 vlan transparent", says("Error: Invalid port list.")},
        {"epon port 2 onu 1 eth 1 vlan trunk 5", says(" Port 1: The ONT is not exist")},
    });
    ASSERT_TRUE(f.ok);

    auto v = box.steps({
        // What the store holds, until the ONU is sent it: UNI 1 switched off in the interface
        // node, then 100 Mbit/s full duplex, flow control off and no learning by the flat forms;
        // UNI 2's auto-negotiation disabled.
        {"show ont port attribute pon0/1 1 eth all",
         {has("  1   1    Disable  100    Full   off    off     no-learning \n"),
          has("  1   2    Disable  Auto   Full   on     off     unlimited   \n")}},
        // UNI 3 holds its own translation (starred); UNI 4, cleared, follows the service profile.
        {"show ont port vlan pon0/1 1 eth 3",
         has("  Translation  1     1      0     30     -     31     -     *\n")},
        {"show ont port vlan pon0/1 1 eth 4",
         {has("  Service Profile ID     : 0\n"),
          has("  Transparent  -     -      -     -      -     -      -\n")}},
        {"show ont port vlan pon0/9 1 eth 4", says("% Can't find interface pon0/9")},
        // UNI 1's own policing (the flat forms' rates, starred); UNI 2 follows the profile.
        {"show ont port attribute pon0/1 1 eth 1 policing",
         {has("  UP policing cir(kbps)  : 64 *\n  UP policing cbs(kbyte) : 64 *\n"
              "  UP policing ebs(kbyte) : 2000 *\n"),
          has("  DN policing cir(kbps)  : 64 *\n  DN policing pir(kbps)  : 128 *\n")}},
        {"show ont port attribute pon0/1 1 eth 2 policing",
         {has("  UP policing            : unconcern\n"),
          has("  DN policing            : unconcern\n")}},
        // UNI 1's multicast translation; UNI 2 keeps the profile's tag.
        {"show ont port attribute pon0/1 1 eth 1 multicast-tagstrip",
         {has("  Tag strip mode         : translation\n"), has("  10            20\n")}},
        {"show ont port attribute pon0/1 1 eth 2 multicast-tagstrip",
         {has("  Service Profile ID     : 0\n"), has("  Tag strip mode         : tag\n")}},
    });
    ASSERT_TRUE(v.ok);
}

TEST(OnuCmdBox, VlanPoolsAndTheFormsEachNodeLists) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    const std::string frame =
        "==================================================================\n";
    const std::string table = frame + "  VLAN-Pool  Start-VID  End-VID" + frame,
                      pool_3 = table + "  3          100        300    " + frame,
                      no_pool = "The VLAN pool does not exists";
    auto s = box.steps({
        {"show vlan-pool all", prints(frame)},
        {"configure terminal"},
        {"vlan-pool add 3 start-vid 100 end-vid 200", prints("")},
        {"vlan-pool add 7 start-vid 10 end-vid 20 reused", prints("")},
        {"vlan-pool modify 3 start-vid 100 end-vid 300 no-reused", prints("")},
        {"vlan-pool modify 9 start-vid 1 end-vid 2", says(no_pool)},
        {"no vlan-pool 7", prints("")},
        {"no vlan-pool 7", says(no_pool)},
        {"exit"},
        {"show vlan-pool 3", prints(pool_3)},
        {"show vlan-pool all", prints(pool_3)},
        {"show vlan-pool 7", says(no_pool)},
    });
    ASSERT_TRUE(s.ok);

    auto h = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont ?",
         {has("reboot "), has("re-register "), has("default-setting "), has("tx-power-supply ")}},
        {"ont port ?",
         {has("attribute "), has("vlan "), has("native-vlan "), has("learned-mac-clear ")}},
        {"ont port vlan 1 eth 1 ?",
         {has("translation "), has("transparent "), has("vlan-pool "), has("<1-4094> ")}},
        {"ont tx-power-supply ?", {has("all "), has("ONT-LIST ")}},
        {"ont tx-power-supply 1 disable ?", {has("forever "), has("<1-65534> ")}},
        {"exit"},
        {"vlan-pool ?", {has("add "), has("modify ")}},
        {"epon port 1 onu 1 eth 1 ?", {has("native "), has("vlan "), has("config ")}},
        {"epon port 1 onu 1 eth 1 config ?",
         {has("auto-neg "), has("speed "), has("flow-control "), has("operational-state "),
          has("max-mac-count "), has("up-policing "), has("ds-policing ")}},
    });
    ASSERT_TRUE(h.ok);
}

} // namespace

namespace {

// printf into a string, for the padded columns of a show.
std::string fmt(const char *f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *f, ...) {
    char b[512];
    va_list ap;
    va_start(ap, f);
    vsnprintf(b, sizeof b, f, ap);
    va_end(ap);
    return b;
}

// ONU 1 (two GE ports, one CATV port) and ONU 2 (one GE port, no CATV) online on pon0/1 with
// service profile 0 giving four Ethernet ports, two POTS and one CATV port; ONU 3 authorised
// with service profile 1 (one Ethernet port, nothing else) and away. Returns once the push has
// given both online ONUs their first configuration.
void three_onus(e2e::Box &box) {
    box.start();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    auto s = box.cli({"configure terminal", "ont-srvprofile profile-id 0",
                      "ont-port eth 4 pots 2 catv 1", "commit", "exit",
                      "ont-srvprofile profile-id 1", "ont-port eth 1 pots 0 catv 0", "commit",
                      "exit", "interface pon0/1", "ont add 1 mac-auth " + e2e::onu_dotted_mac(1),
                      "ont add 2 mac-auth " + e2e::onu_dotted_mac(2),
                      "ont add 3 mac-auth " + e2e::onu_dotted_mac(3) +
                          " ont-lineprofile-id 0 ont-srvprofile-id 1"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(box.ctl(e2e::onu_attach(1, "ge=2 fe=0 catv=1")), "ok");
    ASSERT_EQ(box.ctl(e2e::onu_attach(2)), "ok");
    // The last item of a first push is the classification of the ONU's last port.
    ASSERT_TRUE(e2e::eventually(
        [&] {
            return has(sets(box, 1), "ctc:C7/0031@01000002=") &&
                   has(sets(box, 2), "ctc:C7/0031@01000001=");
        },
        60000))
        << sets(box, 1) << sets(box, 2) << box.diagnostics();
}

TEST(OnuCmdBox, UniSettingsReachTheOnuByThePush) {
    e2e::Box box;
    three_onus(box);
    ASSERT_FALSE(HasFatalFailure());
    size_t before = sets_of(box, 1).size();
    const std::string no_eth = "The ONT ethernet port does not exist";
    auto s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont port attribute 1 eth 1 speed 1000 duplex half", prints("")},
        {"ont port attribute 1 eth 1 flow-control on", prints("")},
        {"ont port attribute 1 eth 2 operational-state off", prints("")},
        {"ont port attribute 1 eth 1 storm-ctrl admin enable type bcmc rate 800", prints("")},
        {"ont port attribute 1 eth 1 max-mac-count 8", prints("")},
        {"ont port attribute 1 eth 1 multicast-tagstrip translation 10 20", prints("")},
        {"ont port attribute 1 eth 1 up-policing cir 640 cbs 640 ebs 2000", prints("")},
        {"ont port attribute 1 eth 1 ds-policing cir 640 pir 1280", prints("")},
        {"ont port attribute 1 catv 1 operational-state off", prints("")},
        {"ont port attribute 1 eth 2 auto-neg restart", prints("")},
        {"ont port learned-mac-clear 1 eth 1 ", prints("")},
        {"ont port vlan 1 eth 1 translation 100 3 user-vlan 200 4", prints("")},
        {"ont port vlan 1 eth 2 300", prints("")},
        {"ont port native-vlan 1 eth 2 vlan 300 priority 5", prints("")},
        // UNI numbers the grammar takes and the ONU's profile has not
        {"ont port attribute 1 eth 5 flow-control on", says(no_eth)},
        {"ont port attribute 1 eth 24 max-mac-count 8", says(no_eth)},
        // ONU 3 is away: its settings are stored, within its profile's ports
        {"ont port attribute 3 eth 1 flow-control on", prints("")},
        {"ont port attribute 3 eth 2 flow-control on", says(no_eth)},
        {"ont port attribute 3 catv 1 operational-state off",
         says("The ONT catv port does not exist")},
        {"ont port attribute 3 eth 1 auto-neg restart", says("The ONT is offline")},
        {"exit"},
        {"epon port 1 onu 2 eth 1 config flow-control on", prints("")},
    });
    ASSERT_TRUE(s.ok);

    // Each setting as the ONU got it, by the next passes of the push; the restart and the MAC
    // clearing were sent at once.
    const std::vector<std::string> want = {
        "ctc:09/000B@01000002=",                           // auto-negotiation restart
        "nscrtv:C7/2002=0101",                             // learned MACs cleared
        "ctc:09/000C@01000001=00000001",                   // auto-negotiation off ...
        "maker:C7/0104@01000001=05",                       // ... for 1000 Mbit/s half duplex
        "ctc:C7/0012@01000001=01",                         // flow control
        "ctc:09/0005@01000002=00000001",                   // UNI 2 switched off
        "maker:C7/0013@01000001=4003000320",               // storm control, 800 kbit/s
        "nscrtv:C7/2003=0108",                             // at most 8 MAC addresses
        "ctc:C7/0042@01000001=0201000a0014",               // multicast VLAN 10 as 20
        "ctc:C7/0013@01000001=010002800002800007d0",       // upstream policing
        "ctc:C7/0016@01000001=01000280000500",             // downstream policing
        "ctc:C7/0021@01000001=0281000001810080c881006064", // translation 200/4 to 100/3
        "ctc:C7/0021@01000002=018100a12c",                 // tagged, VLAN 300 priority 5
        "nscrtv:C7/004B=02",                               // CATV off
    };
    std::vector<std::string> got;
    auto arrived = [&] {
        auto all = sets_of(box, 1);
        got.assign(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
        for (const std::string &w : want)
            if (std::find(got.begin(), got.end(), w) == got.end()) return false;
        return true;
    };
    ASSERT_TRUE(e2e::eventually(arrived, 20000)) << sets(box, 1);
    for (const std::string &w : got)
        EXPECT_NE(std::find(want.begin(), want.end(), w), want.end()) << "unasked: " << w;
    EXPECT_TRUE(
        e2e::eventually([&] { return has(sets(box, 2), "ctc:C7/0012@01000001=01"); }, 20000))
        << sets(box, 2);

    // Cleared items go back to the service profile's values, a pool gives UNI 1 its first VLAN.
    before = sets_of(box, 1).size();
    const std::string restored = "Restore to the profile configuration successfully";
    s = box.steps({
        {"configure terminal"},
        {"vlan-pool add 3 start-vid 100 end-vid 200"},
        {"interface pon0/1"},
        {"no ont port attribute 1 eth 1 up-policing", says(restored)},
        {"no ont port attribute 1 eth 1 ds-policing", says(restored)},
        {"no ont port attribute 1 eth 1 max-mac-count", says(restored)},
        {"no ont port attribute 1 eth 1 multicast-tagstrip", says(restored)},
        {"no ont port vlan 1 eth 2 ", says(restored)},
        // a tagged UNI takes no pool: it goes transparent first
        {"ont port vlan 1 eth 1 transparent", prints("")},
        {"ont port vlan 1 eth 1 vlan-pool 3", prints("")},
        {"exit"},
        {"epon port 1 onu 1 catv enable", prints("")},
    });
    ASSERT_TRUE(s.ok);
    const std::vector<std::string> again = {
        "ctc:C7/0013@01000001=00", "ctc:C7/0016@01000001=00", "nscrtv:C7/2003=01ff",
        "ctc:C7/0042@01000001=00", "ctc:C7/0021@01000002=00", "ctc:C7/0021@01000001=0181000064",
        "nscrtv:C7/004B=01"};
    auto arrived_again = [&] {
        auto all = sets_of(box, 1);
        got.assign(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
        for (const std::string &w : again)
            if (std::find(got.begin(), got.end(), w) == got.end()) return false;
        return true;
    };
    EXPECT_TRUE(e2e::eventually(arrived_again, 20000)) << sets(box, 1);

    // ONU 3 comes: it gets what was stored for it while away.
    ASSERT_EQ(box.ctl(e2e::onu_attach(3)), "ok");
    EXPECT_TRUE(
        e2e::eventually([&] { return has(sets(box, 3), "ctc:C7/0012@01000001=01"); }, 60000))
        << sets(box, 3) << box.diagnostics();
}

TEST(OnuCmdBox, WhatTheOnuReportsOfItsUnis) {
    e2e::Box box;
    three_onus(box);
    ASSERT_FALSE(HasFatalFailure());
    auto s = box.cli(
        {"configure terminal", "interface pon0/1", "ont port attribute 1 eth 1 flow-control on",
         "ont port attribute 1 eth 1 max-mac-count 8",
         "ont port attribute 1 eth 1 up-policing cir 640 cbs 640 ebs 2000",
         "ont port attribute 1 eth 1 ds-policing cir 640 pir 1280",
         "ont port vlan 1 eth 1 translation 100 3 user-vlan 200 4", "ont port vlan 1 eth 2 300",
         "ont port native-vlan 1 eth 2 vlan 300 priority 5"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_TRUE(e2e::eventually(
        [&] { return has(sets(box, 1), "ctc:C7/0021@01000002=018100a12c"); }, 20000))
        << sets(box, 1);
    // What boardsim's ONU 1 holds beyond what the push gave it: UNI 1's link, PHY switches and
    // abilities, two learned MAC addresses, its CATV receiver on at class 3.
    const std::string onu1 = "store 0 0 1 ";
    for (const char *v :
         {"ctc 0xC7 0x0011 01000001 01", "ctc 0x07 0x0025 01000001 00000002",
          "ctc 0x07 0x004F 01000001 00000002", "ctc 0x07 0x0052 01000001 0000000100000028",
          "ctc 0x07 0x0053 01000001 0000000100000028", "maker 0xC7 0x0101 - 0103"})
        ASSERT_EQ(box.ctl(onu1 + v), "ok") << v;
    // A byte, the count, then 16-byte entries with the MAC address at 4-9.
    auto entry = [](const char *mac) { return fmt("00000000%s000000000000", mac); };
    ASSERT_EQ(box.ctl(onu1 + "maker 0xC7 0x0103 01000001 0002" + entry("0a0b0c0d0e01") +
                      entry("0a0b0c0d0eff")),
              "ok");

    const std::string frame =
        "==================================================================\n";
    const std::string uni_head = frame + "  Frame/Slot             : 0/0\n"
                                         "  Port                   : 1\n"
                                         "  ONT ID                 : 1\n";
    const std::string no_eth = "The ONT ethernet port does not exist";
    auto v = box.steps({
        {"show ont port state pon0/1 1 eth 1",
         prints(frame +
                "  Frame/Slot                      : 0/0\n"
                "  Port                            : 1\n"
                "  ONT ID                          : 1\n"
                "  Port ID                         : 1\n"
                "  ONT Port-type                   : eth\n"
                "  ONT port switch                 : on\n"
                "  ONT port flow control           : on\n"
                " \n"
                "  UP-Policing switch              : on\n"
                "  UP-Policing CIR(kbps)           : 640\n"
                "  UP-Policing CBS(bytes)          : 640\n"
                "  UP-Policing EBS(bytes)          : 2000\n"
                " \n"
                "  Ds-policing switch              : on\n"
                "  Ds-policing CIR(kbps)           : 640\n"
                "  Ds-policing PIR(kbps)           : 1280\n"
                " \n"
                "  ONT port max mac count          : 8\n"
                "  ONT port auto-neg               : enable\n" +
                frame)},
        {.line = "show ont port state pon0/1 1 eth all",
         .out = prints(
             frame + "  Port Type Port-switch Link     Flow-control Auto-neg Max-MAC\n" + frame +
             fmt("  %-4d %-4s %-7s     %-8s      %-7s %-8s", 1, "eth", "on", "on", "on", "enable") +
             " 8      \n" +
             fmt("  %-4d %-4s %-7s     %-8s      %-7s %-8s %s", 2, "eth", "--", "--", "--", "--",
                 "--") +
             frame),
         .why = "UNI 2 reports no link state: its row has no values"},
        {"show ont port learned-mac pon0/1 1 eth 1",
         prints(frame + "  Index  MAC\n" + frame + "  1      0A:0B:0C:0D:0E:01\n" +
                "  2      0A:0B:0C:0D:0E:FF\n" + frame)},
        {"show ont port learned-mac pon0/1 1 eth 2", says("There is not any MAC address record!")},
        {"show ont port state pon0/1 1 catv 1",
         prints(frame + "  Port  Type  Operational-State  Rx-Power\n" + frame +
                "  1     CATV  On                 P0>=0dBm\n" + frame)},
        // The VLAN settings the push gave the ONU, as it reports them.
        {"show ont port vlan remote pon0/1 1 eth 1",
         prints(uni_head + "  Port ID                : 1\n" + frame +
                "  VLAN type              : Translation\n"
                "  Default VLAN TPID      : 0x8100\n"
                "  Default VLAN PRI       : 0\n"
                "  Default VLAN CFI       : 0\n"
                "  Default VLAN VID       : 1\n" +
                frame + "  Index  S-VLAN                   C-VLAN" +
                "         TPID   PRI  CFI  VID     TPID    PRI  CFI  VID\n" + frame +
                "  1      0x8100 3    0    100     0x8100  4    0    200\n" + frame)},
        {"show ont port vlan remote pon0/1 1 eth 2",
         prints(uni_head + "  Port ID                : 2\n" + frame +
                "  VLAN type              : Tag\n"
                "  Default VLAN TPID      : 0x8100\n"
                "  Default VLAN PRI       : 5\n"
                "  Default VLAN CFI       : 0\n"
                "  Default VLAN VID       : 300\n" +
                frame)},
        // UNI 3 is in the profile, not in the ONU; ONU 2 has one GE port and no CATV receiver;
        // ONU 3 is away, ONU 9 not authorised.
        {"show ont port vlan remote pon0/1 1 eth 3", says(no_eth)},
        {"show ont port state pon0/1 2 eth 2", says(no_eth)},
        {"show ont port state pon0/1 2 catv 1", says("The ONT catv port does not exist")},
        {"show ont port state pon0/1 3 eth 1", says("The ONT is offline")},
        {"show ont port state pon0/1 9 eth 1", says("The ONT is not exist")},
        {"show ont port state pon0/9 1 eth 1", says("% Can't find interface pon0/9")},
        {"show ont port state pon0/1 1 eth 5", says(no_eth)},
    });
    ASSERT_TRUE(v.ok);

    auto h = box.steps({
        {"show ont port ?", {has("state "), has("learned-mac "), has("vlan "), has("attribute ")}},
        {"show ont port state pon0/1 1 ?", {has("eth "), has("catv ")}},
        {"show ont port vlan ?", {has("remote "), has("IFNAME ")}},
    });
    ASSERT_TRUE(h.ok);

    // What is stored is read while the ONU is away (ONU 3's profile has one Ethernet port);
    // what acts at once needs the ONU online, and the whole port counts only the authorised.
    auto a = box.steps({
        {"show ont port attribute pon0/1 3 eth all",
         {has("\n  3   1    Enable "), lacks("\n  3   2 ")}},
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont reboot 3", says("The ONT is offline")},
        {"ont default-setting 3", prints("")},
        {"ont reboot all", says("Number of ONTs that can be reboot: 3, success: 2")},
    });
    ASSERT_TRUE(a.ok);
    EXPECT_TRUE(has(sets(box, 1), "ctc:C9/0001=")) << sets(box, 1);
    EXPECT_TRUE(has(sets(box, 2), "ctc:C9/0001=")) << sets(box, 2);
}

} // namespace
