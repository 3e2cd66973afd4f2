// The ONU multicast, ONU-wide, bandwidth and profile binding commands as the operator types them
// into pon over telnet, against boardsim's ONUs: each setting reaches the ONU (boardsim's variable
// store, its alarm table, the chip requests) or the stored setting the shows print; refusals
// print their texts; the PON port's bandwidth budget holds on every path; ONUs bound to profiles
// get them when they come online, and a binding changed at the CLI arrives within one pass.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "box_fixture.h"
#include "web_client.h"

namespace {

using e2e::has;
using e2e::prints;
using e2e::says;
using e2e::sets_of;

const std::string kFrame = "==================================================================\n";

// The last value the ONU stored for a key ("ctc:C7/0043"), or "".
std::string last_value(e2e::Box &box, int llid, const std::string &key) {
    std::string v;
    for (const std::string &w : sets_of(box, llid))
        if (w.rfind(key + "=", 0) == 0) v = w.substr(key.size() + 1);
    return v;
}
// Waits (bounded) until the ONU's last value for `key` is `value`.
bool holds(e2e::Box &box, int llid, const std::string &key, const std::string &value) {
    return e2e::eventually([&] { return last_value(box, llid, key) == value; }, 15000);
}
int requests(e2e::Box &box, int opcode) {
    return box.requests(0, opcode);
}

// ONUs 1 and 2 of pon0/1 authorised by MAC, with two Ethernet UNIs each, online and configured.
void two_configured(e2e::Box &box) {
    box.start();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    auto s = box.cli({"configure terminal", "interface pon0/1",
                      "ont add 1 mac-auth " + e2e::onu_dotted_mac(1),
                      "ont add 2 mac-auth " + e2e::onu_dotted_mac(2)});
    ASSERT_TRUE(s.ok) << s.transcript;
    for (int llid : {1, 2}) {
        ASSERT_EQ(box.ctl(e2e::onu_attach(llid, "ge=2 fe=0")), "ok");
        // The first push ends with the second UNI's classification.
        ASSERT_TRUE(e2e::eventually(
            [&] { return last_value(box, llid, "ctc:C7/0031@01000002") != ""; }, 60000))
            << box.ctl("sets 0 0 " + std::to_string(llid)) << box.diagnostics();
    }
}

TEST(OnuWideBox, MulticastModeFastLeaveAndUniVlans) {
    e2e::Box box;
    two_configured(box);
    ASSERT_FALSE(HasFatalFailure());
    // Two groups ONU 1 has learned: UNI 1 in VLAN 100, UNI 2 without a VLAN.
    ASSERT_EQ(box.ctl("store 0 0 1 ctc 199 68 - "
                      "000002"
                      "0001006401005e000001"
                      "0002000001005e000002"),
              "ok");
    const std::string not_snooping = "Error: Currnet multicast mode is not igmp-snooping, can't ";
    auto s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont multicast-mode 1 ctc", prints("")},
        {"ont port multicast-vlan 1 eth 1,5 100", says("Error: Invalid port list.")},
        {.line = "ont port multicast-vlan 1 eth 1-2 100",
         .out = says(not_snooping + "configure the multicast VLANs."),
         .why = "while the ONU is CTC-controlled no UNI takes a multicast VLAN, whatever the "
                "list"},
        {"ont multicast-mode 1 igmp-snooping", prints("")},
        {"ont port multicast-vlan 1 eth 1-2 100", prints("")},
        {"ont port multicast-vlan 1 eth 1 200", prints("")},
        {"no ont port multicast-vlan 1 eth 2 100", prints("")},
        {"ont port multicast-vlan 9 eth 1-2 100", says("The ONT is not exist")},
        {"ont multicast fast-leave 1 enable", prints("")},
        {"ont multicast fast-leave 2 disable", prints("")},
        {"no ont multicast fast-leave 2",
         says("Restore to the profile configuration successfully")},
        {.line = "ont multicast-mode 2 transparent",
         .out = says("Make configuration repeatedly"),
         .why = "transparent is the mode an ONU starts with"},
        {"end"},
        {"show ont multicast-mode pon0/1 1",
         prints(kFrame +
                "  Frame/Slot         : 0/0\n  Port               : 1\n"
                "  ONT-ID             : 1\n  Multicast mode     : "
                "IGMP/MLD Snooping\n" +
                kFrame)},
        {"show ont multicast-mode pon0/1 2",
         has("  ONT-ID             : 2\n  Multicast mode     : Transparent\n")},
        // Each VLAN with its comma, then the backspace that takes the last comma back (the
        // session writes control characters as \xNN).
        {"show ont port multicast-vlan pon0/1 1 eth 1",
         prints(kFrame +
                "  Frame/Slot           : 0/0\n  Port                 : 1\n"
                "  ONT-ID               : 1\n  Port ID              : 1\n"
                "  Multicast vlan       : 100,200,\\x08\n" +
                kFrame)},
        {"show ont port multicast-vlan pon0/1 1 eth 2", has("  Multicast vlan       : none\n")},
        {"show ont port multicast-vlan pon0/1 2 eth 1",
         says(not_snooping + "show the multicast VLAN(s).")},
        {"show ont multicast-group pon0/1 1",
         prints(kFrame + "  Total Group : 2\n" + kFrame +
                "  ID  UNI   Multicast-Group-Mac   Vid\n" + kFrame +
                "  1   1     01:00:5E:00:00:01     100\n"
                "  2   2     01:00:5E:00:00:02     --\n" +
                kFrame)},
        {"show ont multicast-mode pon0/9 1", says("% Can't find interface pon0/9")},
    });
    ASSERT_TRUE(s.ok);

    // ONU 1 snoops IGMP, leaves at once and has VLANs 100 and 200 on UNI 1, none on UNI 2.
    EXPECT_TRUE(holds(box, 1, "ctc:C7/0043", "00")) << box.ctl("sets 0 0 1");
    EXPECT_TRUE(holds(box, 1, "ctc:C9/0048", "00000002")) << box.ctl("sets 0 0 1");
    EXPECT_TRUE(holds(box, 1, "ctc:C7/0041@01000001", "01006400c8")) << box.ctl("sets 0 0 1");
    EXPECT_TRUE(holds(box, 1, "ctc:C7/0041@01000002", "02")) << box.ctl("sets 0 0 1");
    // ONU 2 is back to its profile's fast leave (disabled).
    EXPECT_TRUE(holds(box, 2, "ctc:C9/0048", "00000001")) << box.ctl("sets 0 0 2");

    // The same by number in the configuration node, on ONU 2.
    auto f = box.steps({
        {"configure terminal"},
        {"epon port 1 onu 2 multicast-mode ctc", prints("")},
        {"epon port 1 onu 2 eth 1 multicast-vlan 300",
         has("Error: Currnet multicast mode is not igmp-snooping")},
        {"epon port 1 onu 2 multicast-mode igmp-snooping", prints("")},
        {"epon port 1 onu 2 eth 1,2 multicast-vlan 300", prints("")},
        {"epon port 1 onu 2 eth 2 multicast-vlan 301", prints("")},
        {"epon port 1 onu 2 multicast fast-leave enable", prints("")},
        {"epon port 1 onu 2 eth 1 config multicast-tagstrip untag", prints("")},
        {"epon port 1 onu 2 eth 2 config multicast-tagstrip translation 300 30", prints("")},
        {"epon port 1 onu 2 eth 1 config multicast-max-group-num 16", prints("")},
        {"epon port 1 onu 2 eth 1,7 multicast-vlan 300", says("Error: Invalid port list.")},
        {"epon port 2 onu 2 multicast-mode ctc", says("The ONT is not exist")},
    });
    ASSERT_TRUE(f.ok);
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0043", "00")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(holds(box, 2, "ctc:C9/0048", "00000002")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0041@01000001", "01012c")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0041@01000002", "01012c012d")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0042@01000001", "01")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0042@01000002", "0201012c001e")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0045@01000001", "10")) << box.ctl("sets 0 0 2");

    auto h = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont multicast ?", has("fast-leave ")},
        {"ont multicast-mode 1 ?", {has("igmp-snooping "), has("ctc "), has("transparent ")}},
        {"exit"},
        {"epon port 1 onu 1 eth 1 config ?",
         {has("multicast-tagstrip "), has("multicast-max-group-num ")}},
        {"epon port 1 onu 1 ?",
         {has("multicast-mode "), has("multicast "), has("sla "), has("fec "), has("encrypt "),
          has("mac-aging "), has("service-sla ")}},
        {"show ont ?",
         {has("multicast-mode "), has("multicast-group "), has("sla "), has("service-sla "),
          has("alarm-config "), has("optical-alarm-profile ")}},
    });
    ASSERT_TRUE(h.ok);
}

TEST(OnuWideBox, OnuWideSettingsBandwidthAndTheBudget) {
    e2e::Box box;
    two_configured(box);
    ASSERT_FALSE(HasFatalFailure());
    int dba = requests(box, 198), shaping = requests(box, 167), crypt = requests(box, 184);
    auto s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont mac-aging 1 aging-time 600", prints("")},
        {"ont port-isolate 1 enable", prints("")},
        {"ont ring check 1 enable", prints("")},
        {"ont ring check 1 auto-shutdown no-recovery", prints("")},
        {"ont ring check 1 auto-deactivate enable", prints("")},
        {"ont encrypt 1 enable", prints("")},
        {"ont fec 1 enable", prints("")},
        {"ont dba-threshold 1 1 q1 100 q3 300", prints("")},
        {"ont dba-threshold 1 3 q1 1", says("Error: The previous DBA queue set does not exist.")},
        {"ont dba-threshold 1 2 q8 65535", prints("")},
    });
    ASSERT_TRUE(s.ok);
    // The switches reached ONU 1; its two queue sets went in a DBA exchange (two sets and the
    // closing one: queues 1 and 3 at 100 and 300, queue 8 at 65535); encryption went to the
    // chip.
    EXPECT_TRUE(holds(box, 1, "ctc:C7/00A4", "00000258")) << box.ctl("sets 0 0 1");
    EXPECT_TRUE(holds(box, 1, "nscrtv:C7/2001", "01")) << box.ctl("sets 0 0 1");
    EXPECT_TRUE(holds(box, 1, "ctc:C7/0017@01000001", "00000002")) << box.ctl("sets 0 0 1");
    EXPECT_TRUE(holds(box, 1, "ctc:07/013A", "00000002")) << box.ctl("sets 0 0 1");
    const std::string own_sets = "ok 03050064012c80ffff";
    EXPECT_TRUE(
        e2e::eventually([&] { return box.ctl("dba 0 0 1").rfind(own_sets, 0) == 0; }, 15000))
        << box.ctl("dba 0 0 1");
    EXPECT_TRUE(e2e::eventually([&] { return requests(box, 184) > crypt; }, 15000));

    const std::string invalid = "ERROR: Invalid parameter",
                      restored = "Restore to the profile configuration successfully";
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"no ont dba-threshold 1 1", says("Error: The next DBA queue set already exists.")},
        {"no ont dba-threshold 1 2", prints("")},
        {"no ont dba-threshold 1", says(restored)},
        {"no ont encrypt 1", says(restored)},
        // Assure below fix, and assure above max.
        {"ont sla 1 upstream fix 100 assure 50", says(invalid)},
        {"ont sla 1 upstream assure 700 max 600", says(invalid)},
        {"ont sla 1 upstream max 600", prints("")},
        {"ont sla 1 upstream fix 600000", prints("")},
        // ONU 1 holds 600000 of its own: 400001 more takes the port past 1000000; 400000 fits.
        {"ont sla 2 upstream fix 100000 assure 300001 max 1000000",
         says("Error: port 0/0 1 has no enought bandwidth.")},
        {"ont sla 2 upstream fix 100000 assure 300000 max 1000000", prints("")},
        {"ont sla 1 downstream max 20000", prints("")},
        {"no ont sla 2 downstream", says("ERROR: The configuration does not exist")},
        {"ont sla 9 upstream fix 10", says("ERROR: The ONT is not exist")},
        {"ont mac-aging 9 aging-time 60", says("The ONT is not exist")},
        // A maximum below fix + assure (given, or assure taken as much as fix) is refused too.
        {"ont sla 1 upstream fix 300000 assure 400000 max 500000", says(invalid)},
        {"ont sla 1 upstream fix 300000 max 500000", says(invalid)},
    });
    ASSERT_TRUE(s.ok);
    // The ONU follows its line profile's queue sets again; encryption goes back to the
    // profile's (off); its own upstream and downstream bandwidth went to the chip.
    EXPECT_TRUE(
        e2e::eventually([&] { return box.ctl("dba 0 0 1").rfind(own_sets, 0) != 0; }, 15000))
        << box.ctl("dba 0 0 1");
    EXPECT_TRUE(e2e::eventually([&] { return requests(box, 184) > crypt + 1; }, 15000));
    EXPECT_TRUE(e2e::eventually([&] { return requests(box, 198) > dba; }, 15000));
    EXPECT_TRUE(e2e::eventually([&] { return requests(box, 167) > shaping; }, 15000));

    const std::string head1 = kFrame +
                              "  Frame/Slot         : 0/0\n  Port               : 1\n"
                              "  ONT-ID             : 1\n" +
                              kFrame;
    const std::string cols = "  Fix(kbps)       Assure(kbps)    Max(kbps)      \n" + kFrame;
    auto v = box.steps({
        {"show ont sla pon0/1 1 upstream",
         prints(head1 + cols + "  600000          0               0              \n" + kFrame)},
        {"show ont sla pon0/1 2 upstream",
         has("  100000          300000          1000000        \n")},
        {"show ont sla pon0/1 1 downstream",
         prints(kFrame +
                "  Frame/Slot           : 0/0\n  Port                 : 1\n"
                "  ONT-ID               : 1\n  Max bandwidth(kbps)  : 20000 *\n" +
                kFrame)},
        // Without a value of its own the ONU follows its line profile's traffic profile (none).
        {"show ont sla pon0/1 2 downstream",
         has("  ONT-ID               : 2\n  Traffic CAR ID       : --\n")},
        {"show ont sla pon0/9 2 downstream", says("% Can't find interface pon0/9")},
    });
    ASSERT_TRUE(v.ok);

    // By number in the configuration node.
    auto f = box.steps({
        {"configure terminal"},
        {"epon port 1 onu 1 sla upstream fix 600001",
         says("Error: port 0/0 1 has no enought bandwidth.")},
        {"epon port 1 onu 1 sla upstream fix 300000 max 900000", prints("")},
        {"epon port 1 onu 1 sla downstream max 30000", prints("")},
        {"epon port 1 onu 2 fec enable", prints("")},
        {"epon port 1 onu 2 encrypt enable", prints("")},
        {"epon port 1 onu 2 mac-aging aging-time 0", prints("")},
        {"epon port 1 onu 9 fec enable", says("The ONT is not exist")},
        {"epon port 1 onu 9 sla downstream max 64", says("ERROR: The ONT is not exist")},
        {"epon port 1 onu 2 sla upstream assure 1000 max 900", says("ERROR: Invalid parameter")},
        {"epon port 1 onu 2 sla upstream fix 1000 assure 2000", prints("")},
        {"end"},
        // Fix and max: assure takes the fixed value.
        {"show ont sla pon0/1 1 upstream",
         has("  300000          300000          900000         \n")},
        {"show ont sla pon0/1 1 downstream", has("  Max bandwidth(kbps)  : 30000 *\n")},
        // Fix and assure: the maximum is their sum.
        {"show ont sla pon0/1 2 upstream",
         has("  1000            2000            3000           \n")},
    });
    ASSERT_TRUE(f.ok);
    EXPECT_TRUE(holds(box, 2, "ctc:07/013A", "00000002")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(holds(box, 2, "ctc:C7/00A4", "00000000")) << box.ctl("sets 0 0 2");

    // Fix and assure alone reach the chip: their maximum is no less than their sum.
    int before = requests(box, 198);
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont sla 2 upstream fix 2000 assure 3000", prints("")},
    });
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(e2e::eventually([&] { return requests(box, 198) > before; }, 15000));

    // Its own FEC cleared, ONU 1 follows its line profile's again.
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"no ont fec 1", says("Restore to the profile configuration successfully")},
    });
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(
        e2e::eventually([&] { return last_value(box, 1, "ctc:07/013A") != "00000002"; }, 15000))
        << box.ctl("sets 0 0 1");

    // The help of the forms.
    auto h = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont sla 1 ?", {has("upstream "), has("downstream ")}},
        {"ont ring check 1 ?",
         {has("auto-shutdown "), has("auto-deactivate "), has("enable "), has("disable ")}},
        {"ont dba-threshold 1 1 ?", {has("q1 "), has("q8 ")}},
        {"exit"},
        {"epon port 1 onu 1 sla ?", {has("upstream "), has("downstream ")}},
    });
    ASSERT_TRUE(h.ok);
}

// An ONU bound to SLA, alarm and optical-alarm profiles before it registers is
// sent them when it comes online, and a binding changed at the CLI arrives within one pass.
TEST(OnuWideBox, BoundProfilesArePushedAndABindingChangeArrivesWithinOnePass) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    const std::string repeated = "Make configuration repeatedly";
    auto s = box.steps({
        {"configure terminal"},
        {"ont-slaprofile profile-id 3", prints("")},
        {"cycle-length 4000", prints("")},
        {"commit", prints("")},
        {"exit", prints("")},
        {"ont-slaprofile profile-id 4", prints("")},
        {"cycle-length 8000", prints("")},
        {"commit", prints("")},
        {"exit", prints("")},
        {"alarm-profile epon profile-id 5 profile-name al5 rx-dropevents-alarm 7 3", prints("")},
        {"optical-alarm-profile profile-id 2 profile-name op2 rx-power-high-alarm -5 -6",
         prints("")},
        {"interface pon0/1", prints("")},
        {"ont add 1 mac-auth " + e2e::onu_dotted_mac(1), prints("")},
        {"ont add 2 mac-auth " + e2e::onu_dotted_mac(2), prints("")},
        {"ont service-sla 1 profile-id 3", prints("")},
        {"ont alarm-config 1 alarm-profile profile-id 5", prints("")},
        {"ont optical-alarm-profile 1 profile-id 2", prints("")},
        {"ont alarm-config 2 alarm-profile profile-id 9", says("The alarm profile does not exist")},
        // A binding that is not there to clear.
        {"no ont alarm-config 2", says(repeated)},
        {"no ont service-sla 2", says(repeated)},
        {"ont service-sla 9 profile-id 3", says("The ONT is not exist")},
        {"end"},
        {"show ont service-sla pon0/1 1",
         prints(kFrame +
                "  Frame/Slot         : 0/0\n  Port               : 1\n"
                "  ONT-ID             : 1\n  Profile-ID         : 3\n"
                "  Profile-name       : sla_3\n" +
                kFrame)},
        {"show ont alarm-config pon0/1 1",
         prints(kFrame +
                "  Port               : pon0/1\n  ONT-ID             : 1\n"
                "  Profile-ID         : 5\n  Profile-name       : al5\n" +
                kFrame)},
        {"show ont optical-alarm-profile pon0/1 1",
         has("  Profile-ID         : 2\n  Profile-name       : op2\n")},
        {"show ont service-sla pon0/1 2", says("The configuration does not exist")},
        {"show ont alarm-config pon0/9 1", says("% Can't find interface pon0/9")},
    });
    ASSERT_TRUE(s.ok);

    // ONU 1 comes online: its SLA (cycle length 4000), its alarm thresholds (drop events 7,
    // clear 3) and its optical thresholds arrive with the first push.
    ASSERT_EQ(box.ctl(e2e::onu_attach(1, "ge=2 fe=0")), "ok");
    ASSERT_TRUE(holds(box, 1, "ctc:C7/0006", "01000000000fa000")) << box.ctl("sets 0 0 1");
    // The drop-events alarm (0x0115) raised at 7, cleared at 3; the received-power alarm
    // (0x0101) at -5 dBm, cleared at -6 dBm, in 0.1 uW.
    EXPECT_TRUE(e2e::eventually(
        [&] { return has(box.ctl("alarms 0 0 1"), " 0004/00000000/0115=1/7/3"); }, 15000))
        << box.ctl("alarms 0 0 1");
    EXPECT_TRUE(has(box.ctl("alarms 0 0 1"), " 0004/00000000/0101=1/3163/2512"))
        << box.ctl("alarms 0 0 1");

    // A binding changed at the CLI arrives within one dispatcher pass (2 s), once. The first
    // push ends with the second UNI's classification.
    ASSERT_TRUE(
        e2e::eventually([&] { return last_value(box, 1, "ctc:C7/0031@01000002") != ""; }, 15000))
        << box.ctl("sets 0 0 1");
    size_t before = sets_of(box, 1).size();
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont service-sla 1 profile-id 4", prints("")},
    });
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(holds(box, 1, "ctc:C7/0006", "01000000001f4000")) << box.ctl("sets 0 0 1");
    auto v = sets_of(box, 1);
    EXPECT_EQ(v.size(), before + 1) << box.ctl("sets 0 0 1");

    // The whole port, ONU 2 online too: "all" binds both and counts both; a profile that does
    // not exist is refused for each ONU.
    ASSERT_EQ(box.ctl(e2e::onu_attach(2, "ge=2 fe=0")), "ok");
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000));
    EXPECT_FALSE(has(box.ctl("alarms 0 0 2"), "=1/7/3")) << box.ctl("alarms 0 0 2");
    const std::string both = "Number of ONTs that can be set: 2, success: 2";
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont service-sla all profile-id 3", says(both)},
        {"ont alarm-config all alarm-profile profile-id 5", says(both)},
        {"ont optical-alarm-profile all profile-id 2 ", says(both)},
        {"ont alarm-config all alarm-profile profile-id 9",
         says("Number of ONTs that can be set: 2, success: 0")},
        {"end"},
        {"show ont service-sla pon0/1 2",
         has("  Profile-ID         : 3\n  Profile-name       : sla_3\n")},
    });
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0006", "01000000000fa000")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(e2e::eventually(
        [&] { return has(box.ctl("alarms 0 0 2"), " 0004/00000000/0115=1/7/3"); }, 15000))
        << box.ctl("alarms 0 0 2");

    // Cleared for the whole port: the ONUs follow the default profiles again.
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"no ont alarm-config all", says(both)},
        {"no ont optical-alarm-profile all", says(both)},
        {"no ont service-sla all", says(both)},
        {"no ont optical-alarm-profile 1", says("Make configuration repeatedly")},
        {"end"},
        {"show ont service-sla pon0/1 2", says("The configuration does not exist")},
        {"show ont optical-alarm-profile pon0/1 1", says("The configuration does not exist")},
    });
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(e2e::eventually([&] { return !has(box.ctl("alarms 0 0 2"), "=1/7/3"); }, 15000))
        << box.ctl("alarms 0 0 2");

    // By number: an SLA profile by id or by name; an unknown one, a long name, one absent.
    auto f = box.steps({
        {"configure terminal"},
        {"epon port 1 onu 2 service-sla profile-name sla_4", prints("")},
        {"epon port 1 onu 2 service-sla profile-id 77",
         says("Error: The SLA profile does not exist.")},
        {"epon port 1 onu 2 service-sla profile-name abcdefghijklmnopq",
         says("ERROR: Profile name too long")},
        {"epon port 1 onu 2 service-sla profile-name nosuch",
         says("ERROR: The sla profile does not exist")},
        {"epon port 1 onu all service-sla profile-id 3",
         says("  Bind sla profile, success: 2, failed: 0")},
        {"epon port 1 onu 9 service-sla profile-id 3", says("The ONT is not exist")},
        {"end"},
        {"show ont service-sla pon0/1 1",
         has("  Profile-ID         : 3\n  Profile-name       : sla_3\n")},
    });
    ASSERT_TRUE(f.ok);
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0006", "01000000000fa000")) << box.ctl("sets 0 0 2");

    // Profile 0 is the SLA store's default profile, bound like any other.
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont service-sla 2 profile-id 0", prints("")},
        {"end"},
        {"show ont service-sla pon0/1 2",
         has("  Profile-ID         : 0\n  Profile-name       : sla_0\n")},
    });
    ASSERT_TRUE(s.ok);
}

} // namespace

// The web service commits DBA profiles straight into the store: the store refuses a raise that
// takes a PON port beyond its budget there too, and the ONU's own bandwidth is held to the same
// budget at the CLI.
TEST(OnuWideBox, TheBudgetHoldsForTheWebServicesCommitToo) {
    e2e::Box box;
    e2e::BoxOptions o;
    o.pon_env = {{"PON_WEB_USER", std::to_string(getuid())}};
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    auto s = box.cli({"configure terminal", "interface pon0/1",
                      "ont add 1 mac-auth " + e2e::onu_dotted_mac(1),
                      "ont add 2 mac-auth " + e2e::onu_dotted_mac(2)});
    ASSERT_TRUE(s.ok) << s.transcript;
    e2e::WebClient web(box.root() + "/tmp/pon_web");
    ASSERT_TRUE(e2e::eventually([&] { return web.connect(); }, 30000)) << box.diagnostics();
    // Both ONUs follow DBA profile 0 (through line profile 0): 2 x 500001 is too much.
    auto r = web.request(720, {"0", "", "type1", "500001"});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.status, 28) << r.text;
    r = web.request(720, {"0", "", "type1", "500000"});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.status, 0) << r.text;
    s = box.steps({
        {"show dba-profile profile-id 0", has("  Type          :  1\n  Fix(kbps)     :  500000\n")},
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont sla 1 upstream fix 500001", says("Error: port 0/0 1 has no enought bandwidth.")},
        {"ont sla 1 upstream fix 100000 assure 400000", prints("")},
    });
    ASSERT_TRUE(s.ok);
}
