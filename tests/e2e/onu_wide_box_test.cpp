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
using e2e::said;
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
    auto s = box.cli({"configure terminal",
                      "interface pon0/1",
                      "ont multicast-mode 1 ctc",
                      "ont port multicast-vlan 1 eth 1,5 100",
                      "ont port multicast-vlan 1 eth 1-2 100",
                      "ont multicast-mode 1 igmp-snooping",
                      "ont port multicast-vlan 1 eth 1-2 100",
                      "ont port multicast-vlan 1 eth 1 200",
                      "no ont port multicast-vlan 1 eth 2 100",
                      "ont port multicast-vlan 9 eth 1-2 100",
                      "ont multicast fast-leave 1 enable",
                      "ont multicast fast-leave 2 disable",
                      "no ont multicast fast-leave 2",
                      "ont multicast-mode 2 transparent",
                      "end",
                      "show ont multicast-mode pon0/1 1",
                      "show ont multicast-mode pon0/1 2",
                      "show ont port multicast-vlan pon0/1 1 eth 1",
                      "show ont port multicast-vlan pon0/1 1 eth 2",
                      "show ont port multicast-vlan pon0/1 2 eth 1",
                      "show ont multicast-group pon0/1 1",
                      "show ont multicast-mode pon0/9 1"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 22u) << s.transcript;
    for (int i : {2, 5, 6, 7, 8, 10, 11}) EXPECT_EQ(s.out[i], "") << i << s.transcript;
    EXPECT_TRUE(said(s.out[3], "Error: Invalid port list.")) << s.out[3];
    // While the ONU is CTC-controlled no UNI takes a multicast VLAN, whatever the list.
    EXPECT_TRUE(said(s.out[4], "Error: Currnet multicast mode is not igmp-snooping, can't "
                               "configure the multicast VLANs."))
        << s.out[4];
    EXPECT_TRUE(said(s.out[9], "The ONT is not exist")) << s.out[9];
    EXPECT_TRUE(said(s.out[12], "Restore to the profile configuration successfully"));
    // Transparent is the mode an ONU starts with.
    EXPECT_TRUE(said(s.out[13], "Make configuration repeatedly")) << s.out[13];
    EXPECT_EQ(s.out[15], kFrame +
                             "  Frame/Slot         : 0/0\n  Port               : 1\n"
                             "  ONT-ID             : 1\n  Multicast mode     : "
                             "IGMP/MLD Snooping\n" +
                             kFrame)
        << s.out[15];
    EXPECT_TRUE(has(s.out[16], "  ONT-ID             : 2\n  Multicast mode     : Transparent\n"))
        << s.out[16];
    // Each VLAN with its comma, then the backspace that takes the last comma back (the
    // session writes control characters as \xNN).
    EXPECT_EQ(s.out[17], kFrame +
                             "  Frame/Slot           : 0/0\n  Port                 : 1\n"
                             "  ONT-ID               : 1\n  Port ID              : 1\n"
                             "  Multicast vlan       : 100,200,\\x08\n" +
                             kFrame)
        << s.out[17];
    EXPECT_TRUE(has(s.out[18], "  Multicast vlan       : none\n")) << s.out[18];
    EXPECT_TRUE(said(s.out[19], "Error: Currnet multicast mode is not igmp-snooping, can't show "
                                "the multicast VLAN(s)."))
        << s.out[19];
    EXPECT_EQ(s.out[20], kFrame + "  Total Group : 2\n" + kFrame +
                             "  ID  UNI   Multicast-Group-Mac   Vid\n" + kFrame +
                             "  1   1     01:00:5E:00:00:01     100\n"
                             "  2   2     01:00:5E:00:00:02     --\n" +
                             kFrame)
        << s.out[20];
    EXPECT_TRUE(said(s.out[21], "% Can't find interface pon0/9")) << s.out[21];

    // ONU 1 snoops IGMP, leaves at once and has VLANs 100 and 200 on UNI 1, none on UNI 2.
    EXPECT_TRUE(holds(box, 1, "ctc:C7/0043", "00")) << box.ctl("sets 0 0 1");
    EXPECT_TRUE(holds(box, 1, "ctc:C9/0048", "00000002")) << box.ctl("sets 0 0 1");
    EXPECT_TRUE(holds(box, 1, "ctc:C7/0041@01000001", "01006400c8")) << box.ctl("sets 0 0 1");
    EXPECT_TRUE(holds(box, 1, "ctc:C7/0041@01000002", "02")) << box.ctl("sets 0 0 1");
    // ONU 2 is back to its profile's fast leave (disabled).
    EXPECT_TRUE(holds(box, 2, "ctc:C9/0048", "00000001")) << box.ctl("sets 0 0 2");

    // The same by number in the configuration node, on ONU 2.
    auto f = box.cli({"configure terminal", "epon port 1 onu 2 multicast-mode ctc",
                      "epon port 1 onu 2 eth 1 multicast-vlan 300",
                      "epon port 1 onu 2 multicast-mode igmp-snooping",
                      "epon port 1 onu 2 eth 1,2 multicast-vlan 300",
                      "epon port 1 onu 2 eth 2 multicast-vlan 301",
                      "epon port 1 onu 2 multicast fast-leave enable",
                      "epon port 1 onu 2 eth 1 config multicast-tagstrip untag",
                      "epon port 1 onu 2 eth 2 config multicast-tagstrip translation 300 30",
                      "epon port 1 onu 2 eth 1 config multicast-max-group-num 16",
                      "epon port 1 onu 2 eth 1,7 multicast-vlan 300",
                      "epon port 2 onu 2 multicast-mode ctc"});
    ASSERT_TRUE(f.ok) << f.transcript;
    ASSERT_EQ(f.out.size(), 12u) << f.transcript;
    for (int i : {1, 3, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(f.out[i], "") << i << f.transcript;
    EXPECT_TRUE(has(f.out[2], "Error: Currnet multicast mode is not igmp-snooping")) << f.out[2];
    EXPECT_TRUE(said(f.out[10], "Error: Invalid port list.")) << f.out[10];
    EXPECT_TRUE(said(f.out[11], "The ONT is not exist")) << f.out[11];
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0043", "00")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(holds(box, 2, "ctc:C9/0048", "00000002")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0041@01000001", "01012c")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0041@01000002", "01012c012d")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0042@01000001", "01")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0042@01000002", "0201012c001e")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0045@01000001", "10")) << box.ctl("sets 0 0 2");

    auto h = box.cli({"configure terminal", "interface pon0/1", "ont multicast ?",
                      "ont multicast-mode 1 ?", "exit", "epon port 1 onu 1 eth 1 config ?",
                      "epon port 1 onu 1 ?", "show ont ?"});
    ASSERT_TRUE(h.ok) << h.transcript;
    EXPECT_TRUE(has(h.out[2], "fast-leave ")) << h.out[2];
    for (const char *w : {"igmp-snooping ", "ctc ", "transparent "})
        EXPECT_TRUE(has(h.out[3], w)) << w << h.out[3];
    for (const char *w : {"multicast-tagstrip ", "multicast-max-group-num "})
        EXPECT_TRUE(has(h.out[5], w)) << w << h.out[5];
    for (const char *w : {"multicast-mode ", "multicast ", "sla ", "fec ", "encrypt ", "mac-aging ",
                          "service-sla "})
        EXPECT_TRUE(has(h.out[6], w)) << w << h.out[6];
    for (const char *w : {"multicast-mode ", "multicast-group ", "sla ", "service-sla ",
                          "alarm-config ", "optical-alarm-profile "})
        EXPECT_TRUE(has(h.out[7], w)) << w << h.out[7];
}

TEST(OnuWideBox, OnuWideSettingsBandwidthAndTheBudget) {
    e2e::Box box;
    two_configured(box);
    ASSERT_FALSE(HasFatalFailure());
    int dba = requests(box, 198), shaping = requests(box, 167), crypt = requests(box, 184);
    auto s = box.cli({"configure terminal", "interface pon0/1", "ont mac-aging 1 aging-time 600",
                      "ont port-isolate 1 enable", "ont ring check 1 enable",
                      "ont ring check 1 auto-shutdown no-recovery",
                      "ont ring check 1 auto-deactivate enable", "ont encrypt 1 enable",
                      "ont fec 1 enable", "ont dba-threshold 1 1 q1 100 q3 300",
                      "ont dba-threshold 1 3 q1 1", "ont dba-threshold 1 2 q8 65535"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 12u) << s.transcript;
    for (int i : {2, 3, 4, 5, 6, 7, 8, 9, 11}) EXPECT_EQ(s.out[i], "") << i << s.transcript;
    EXPECT_TRUE(said(s.out[10], "Error: The previous DBA queue set does not exist.")) << s.out[10];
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

    s = box.cli({"configure terminal", "interface pon0/1", "no ont dba-threshold 1 1",
                 "no ont dba-threshold 1 2", "no ont dba-threshold 1", "no ont encrypt 1",
                 "ont sla 1 upstream fix 100 assure 50", "ont sla 1 upstream assure 700 max 600",
                 "ont sla 1 upstream max 600", "ont sla 1 upstream fix 600000",
                 "ont sla 2 upstream fix 100000 assure 300001 max 1000000",
                 "ont sla 2 upstream fix 100000 assure 300000 max 1000000",
                 "ont sla 1 downstream max 20000", "no ont sla 2 downstream",
                 "ont sla 9 upstream fix 10", "ont mac-aging 9 aging-time 60",
                 "ont sla 1 upstream fix 300000 assure 400000 max 500000",
                 "ont sla 1 upstream fix 300000 max 500000"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 18u) << s.transcript;
    // A maximum below fix + assure (given, or assure taken as much as fix) is refused too.
    EXPECT_TRUE(said(s.out[16], "ERROR: Invalid parameter")) << s.out[16];
    EXPECT_TRUE(said(s.out[17], "ERROR: Invalid parameter")) << s.out[17];
    for (int i : {3, 8, 9, 11, 12}) EXPECT_EQ(s.out[i], "") << i << s.transcript;
    EXPECT_TRUE(said(s.out[2], "Error: The next DBA queue set already exists.")) << s.out[2];
    EXPECT_TRUE(said(s.out[4], "Restore to the profile configuration successfully"));
    EXPECT_TRUE(said(s.out[5], "Restore to the profile configuration successfully"));
    // Assure below fix, and assure above max.
    EXPECT_TRUE(said(s.out[6], "ERROR: Invalid parameter")) << s.out[6];
    EXPECT_TRUE(said(s.out[7], "ERROR: Invalid parameter")) << s.out[7];
    // ONU 1 holds 600000 of its own: 400001 more takes the port past 1000000; 400000 fits.
    EXPECT_TRUE(said(s.out[10], "Error: port 0/0 1 has no enought bandwidth.")) << s.out[10];
    EXPECT_TRUE(said(s.out[13], "ERROR: The configuration does not exist")) << s.out[13];
    EXPECT_TRUE(said(s.out[14], "ERROR: The ONT is not exist")) << s.out[14];
    EXPECT_TRUE(said(s.out[15], "The ONT is not exist")) << s.out[15];
    // The ONU follows its line profile's queue sets again; encryption goes back to the
    // profile's (off); its own upstream and downstream bandwidth went to the chip.
    EXPECT_TRUE(
        e2e::eventually([&] { return box.ctl("dba 0 0 1").rfind(own_sets, 0) != 0; }, 15000))
        << box.ctl("dba 0 0 1");
    EXPECT_TRUE(e2e::eventually([&] { return requests(box, 184) > crypt + 1; }, 15000));
    EXPECT_TRUE(e2e::eventually([&] { return requests(box, 198) > dba; }, 15000));
    EXPECT_TRUE(e2e::eventually([&] { return requests(box, 167) > shaping; }, 15000));

    auto v = box.cli({"show ont sla pon0/1 1 upstream", "show ont sla pon0/1 2 upstream",
                      "show ont sla pon0/1 1 downstream", "show ont sla pon0/1 2 downstream",
                      "show ont sla pon0/9 2 downstream"});
    ASSERT_TRUE(v.ok) << v.transcript;
    const std::string head1 = kFrame +
                              "  Frame/Slot         : 0/0\n  Port               : 1\n"
                              "  ONT-ID             : 1\n" +
                              kFrame;
    const std::string cols = "  Fix(kbps)       Assure(kbps)    Max(kbps)      \n" + kFrame;
    EXPECT_EQ(v.out[0],
              head1 + cols + "  600000          0               0              \n" + kFrame)
        << v.out[0];
    EXPECT_TRUE(has(v.out[1], "  100000          300000          1000000        \n")) << v.out[1];
    EXPECT_EQ(v.out[2], kFrame +
                            "  Frame/Slot           : 0/0\n  Port                 : 1\n"
                            "  ONT-ID               : 1\n  Max bandwidth(kbps)  : 20000 *\n" +
                            kFrame)
        << v.out[2];
    // Without a value of its own the ONU follows its line profile's traffic profile (none).
    EXPECT_TRUE(has(v.out[3], "  ONT-ID               : 2\n  Traffic CAR ID       : --\n"))
        << v.out[3];
    EXPECT_TRUE(said(v.out[4], "% Can't find interface pon0/9")) << v.out[4];

    // By number in the configuration node.
    auto f =
        box.cli({"configure terminal", "epon port 1 onu 1 sla upstream fix 600001",
                 "epon port 1 onu 1 sla upstream fix 300000 max 900000",
                 "epon port 1 onu 1 sla downstream max 30000", "epon port 1 onu 2 fec enable",
                 "epon port 1 onu 2 encrypt enable", "epon port 1 onu 2 mac-aging aging-time 0",
                 "epon port 1 onu 9 fec enable", "epon port 1 onu 9 sla downstream max 64",
                 "epon port 1 onu 2 sla upstream assure 1000 max 900",
                 "epon port 1 onu 2 sla upstream fix 1000 assure 2000", "end",
                 "show ont sla pon0/1 1 upstream", "show ont sla pon0/1 1 downstream",
                 "show ont sla pon0/1 2 upstream"});
    ASSERT_TRUE(f.ok) << f.transcript;
    ASSERT_EQ(f.out.size(), 15u) << f.transcript;
    EXPECT_EQ(f.out[10], "") << f.transcript;
    // Fix and assure: the maximum is their sum.
    EXPECT_TRUE(has(f.out[14], "  1000            2000            3000           \n")) << f.out[14];
    EXPECT_TRUE(said(f.out[1], "Error: port 0/0 1 has no enought bandwidth.")) << f.out[1];
    for (int i : {2, 3, 4, 5, 6}) EXPECT_EQ(f.out[i], "") << i << f.transcript;
    EXPECT_TRUE(said(f.out[7], "The ONT is not exist")) << f.out[7];
    EXPECT_TRUE(said(f.out[8], "ERROR: The ONT is not exist")) << f.out[8];
    EXPECT_TRUE(said(f.out[9], "ERROR: Invalid parameter")) << f.out[9];
    // Fix and max: assure takes the fixed value.
    EXPECT_TRUE(has(f.out[12], "  300000          300000          900000         \n")) << f.out[12];
    EXPECT_TRUE(has(f.out[13], "  Max bandwidth(kbps)  : 30000 *\n")) << f.out[13];
    EXPECT_TRUE(holds(box, 2, "ctc:07/013A", "00000002")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(holds(box, 2, "ctc:C7/00A4", "00000000")) << box.ctl("sets 0 0 2");

    // Fix and assure alone reach the chip: their maximum is no less than their sum.
    int before = requests(box, 198);
    s = box.cli(
        {"configure terminal", "interface pon0/1", "ont sla 2 upstream fix 2000 assure 3000"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_EQ(s.out[2], "") << s.transcript;
    EXPECT_TRUE(e2e::eventually([&] { return requests(box, 198) > before; }, 15000));

    // Its own FEC cleared, ONU 1 follows its line profile's again.
    s = box.cli({"configure terminal", "interface pon0/1", "no ont fec 1"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_TRUE(said(s.out[2], "Restore to the profile configuration successfully"))
        << s.transcript;
    EXPECT_TRUE(
        e2e::eventually([&] { return last_value(box, 1, "ctc:07/013A") != "00000002"; }, 15000))
        << box.ctl("sets 0 0 1");

    // The help of the forms.
    auto h = box.cli({"configure terminal", "interface pon0/1", "ont sla 1 ?", "ont ring check 1 ?",
                      "ont dba-threshold 1 1 ?", "exit", "epon port 1 onu 1 sla ?"});
    ASSERT_TRUE(h.ok) << h.transcript;
    EXPECT_TRUE(has(h.out[2], "upstream ") && has(h.out[2], "downstream ")) << h.out[2];
    for (const char *w : {"auto-shutdown ", "auto-deactivate ", "enable ", "disable "})
        EXPECT_TRUE(has(h.out[3], w)) << w << h.out[3];
    EXPECT_TRUE(has(h.out[4], "q1 ") && has(h.out[4], "q8 ")) << h.out[4];
    EXPECT_TRUE(has(h.out[6], "upstream ") && has(h.out[6], "downstream ")) << h.out[6];
}

// An ONU bound to SLA, alarm and optical-alarm profiles before it registers is
// sent them when it comes online, and a binding changed at the CLI arrives within one pass.
TEST(OnuWideBox, BoundProfilesArePushedAndABindingChangeArrivesWithinOnePass) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    auto s =
        box.cli({"configure terminal",
                 "ont-slaprofile profile-id 3",
                 "cycle-length 4000",
                 "commit",
                 "exit",
                 "ont-slaprofile profile-id 4",
                 "cycle-length 8000",
                 "commit",
                 "exit",
                 "alarm-profile epon profile-id 5 profile-name al5 rx-dropevents-alarm 7 3",
                 "optical-alarm-profile profile-id 2 profile-name op2 rx-power-high-alarm -5 -6",
                 "interface pon0/1",
                 "ont add 1 mac-auth " + e2e::onu_dotted_mac(1),
                 "ont add 2 mac-auth " + e2e::onu_dotted_mac(2),
                 "ont service-sla 1 profile-id 3",
                 "ont alarm-config 1 alarm-profile profile-id 5",
                 "ont optical-alarm-profile 1 profile-id 2",
                 "ont alarm-config 2 alarm-profile profile-id 9",
                 "no ont alarm-config 2",
                 "no ont service-sla 2",
                 "ont service-sla 9 profile-id 3",
                 "end",
                 "show ont service-sla pon0/1 1",
                 "show ont alarm-config pon0/1 1",
                 "show ont optical-alarm-profile pon0/1 1",
                 "show ont service-sla pon0/1 2",
                 "show ont alarm-config pon0/9 1"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 27u) << s.transcript;
    for (int i = 1; i <= 16; i++) EXPECT_EQ(s.out[i], "") << i << s.transcript;
    EXPECT_TRUE(said(s.out[17], "The alarm profile does not exist")) << s.out[17];
    // A binding that is not there to clear.
    EXPECT_TRUE(said(s.out[18], "Make configuration repeatedly")) << s.out[18];
    EXPECT_TRUE(said(s.out[19], "Make configuration repeatedly")) << s.out[19];
    EXPECT_TRUE(said(s.out[20], "The ONT is not exist")) << s.out[20];
    EXPECT_EQ(s.out[22], kFrame +
                             "  Frame/Slot         : 0/0\n  Port               : 1\n"
                             "  ONT-ID             : 1\n  Profile-ID         : 3\n"
                             "  Profile-name       : sla_3\n" +
                             kFrame)
        << s.out[22];
    EXPECT_EQ(s.out[23], kFrame +
                             "  Port               : pon0/1\n  ONT-ID             : 1\n"
                             "  Profile-ID         : 5\n  Profile-name       : al5\n" +
                             kFrame)
        << s.out[23];
    EXPECT_TRUE(has(s.out[24], "  Profile-ID         : 2\n  Profile-name       : op2\n"))
        << s.out[24];
    EXPECT_TRUE(said(s.out[25], "The configuration does not exist")) << s.out[25];
    EXPECT_TRUE(said(s.out[26], "% Can't find interface pon0/9")) << s.out[26];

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
    s = box.cli({"configure terminal", "interface pon0/1", "ont service-sla 1 profile-id 4"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_EQ(s.out[2], "");
    ASSERT_TRUE(holds(box, 1, "ctc:C7/0006", "01000000001f4000")) << box.ctl("sets 0 0 1");
    auto v = sets_of(box, 1);
    EXPECT_EQ(v.size(), before + 1) << box.ctl("sets 0 0 1");

    // The whole port, ONU 2 online too: "all" binds both and counts both; a profile that does
    // not exist is refused for each ONU.
    ASSERT_EQ(box.ctl(e2e::onu_attach(2, "ge=2 fe=0")), "ok");
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000));
    EXPECT_FALSE(has(box.ctl("alarms 0 0 2"), "=1/7/3")) << box.ctl("alarms 0 0 2");
    s = box.cli({"configure terminal", "interface pon0/1", "ont service-sla all profile-id 3",
                 "ont alarm-config all alarm-profile profile-id 5",
                 "ont optical-alarm-profile all profile-id 2 ",
                 "ont alarm-config all alarm-profile profile-id 9", "end",
                 "show ont service-sla pon0/1 2"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 8u) << s.transcript;
    for (int i : {2, 3, 4})
        EXPECT_TRUE(said(s.out[i], "Number of ONTs that can be set: 2, success: 2"))
            << i << s.out[i];
    EXPECT_TRUE(said(s.out[5], "Number of ONTs that can be set: 2, success: 0")) << s.out[5];
    EXPECT_TRUE(has(s.out[7], "  Profile-ID         : 3\n  Profile-name       : sla_3\n"))
        << s.out[7];
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0006", "01000000000fa000")) << box.ctl("sets 0 0 2");
    EXPECT_TRUE(e2e::eventually(
        [&] { return has(box.ctl("alarms 0 0 2"), " 0004/00000000/0115=1/7/3"); }, 15000))
        << box.ctl("alarms 0 0 2");

    // Cleared for the whole port: the ONUs follow the default profiles again.
    s = box.cli({"configure terminal", "interface pon0/1", "no ont alarm-config all",
                 "no ont optical-alarm-profile all", "no ont service-sla all",
                 "no ont optical-alarm-profile 1", "end", "show ont service-sla pon0/1 2",
                 "show ont optical-alarm-profile pon0/1 1"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 9u) << s.transcript;
    for (int i : {2, 3, 4})
        EXPECT_TRUE(said(s.out[i], "Number of ONTs that can be set: 2, success: 2"))
            << i << s.out[i];
    EXPECT_TRUE(said(s.out[5], "Make configuration repeatedly")) << s.out[5];
    EXPECT_TRUE(said(s.out[7], "The configuration does not exist")) << s.out[7];
    EXPECT_TRUE(said(s.out[8], "The configuration does not exist")) << s.out[8];
    EXPECT_TRUE(e2e::eventually([&] { return !has(box.ctl("alarms 0 0 2"), "=1/7/3"); }, 15000))
        << box.ctl("alarms 0 0 2");

    // By number: an SLA profile by id or by name; an unknown one, a long name, one absent.
    auto f = box.cli({"configure terminal", "epon port 1 onu 2 service-sla profile-name sla_4",
                      "epon port 1 onu 2 service-sla profile-id 77",
                      "epon port 1 onu 2 service-sla profile-name abcdefghijklmnopq",
                      "epon port 1 onu 2 service-sla profile-name nosuch",
                      "epon port 1 onu all service-sla profile-id 3",
                      "epon port 1 onu 9 service-sla profile-id 3", "end",
                      "show ont service-sla pon0/1 1"});
    ASSERT_TRUE(f.ok) << f.transcript;
    ASSERT_EQ(f.out.size(), 9u) << f.transcript;
    EXPECT_EQ(f.out[1], "") << f.transcript;
    EXPECT_TRUE(said(f.out[2], "Error: The SLA profile does not exist.")) << f.out[2];
    EXPECT_TRUE(said(f.out[3], "ERROR: Profile name too long")) << f.out[3];
    EXPECT_TRUE(said(f.out[4], "ERROR: The sla profile does not exist")) << f.out[4];
    EXPECT_TRUE(said(f.out[5], "  Bind sla profile, success: 2, failed: 0")) << f.out[5];
    EXPECT_TRUE(said(f.out[6], "The ONT is not exist")) << f.out[6];
    EXPECT_TRUE(has(f.out[8], "  Profile-ID         : 3\n  Profile-name       : sla_3\n"))
        << f.out[8];
    EXPECT_TRUE(holds(box, 2, "ctc:C7/0006", "01000000000fa000")) << box.ctl("sets 0 0 2");

    // Profile 0 is the SLA store's default profile, bound like any other.
    s = box.cli({"configure terminal", "interface pon0/1", "ont service-sla 2 profile-id 0", "end",
                 "show ont service-sla pon0/1 2"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_EQ(s.out[2], "") << s.transcript;
    EXPECT_TRUE(has(s.out[4], "  Profile-ID         : 0\n  Profile-name       : sla_0\n"))
        << s.out[4];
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
    s = box.cli({"show dba-profile profile-id 0", "configure terminal", "interface pon0/1",
                 "ont sla 1 upstream fix 500001", "ont sla 1 upstream fix 100000 assure 400000"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_TRUE(has(s.out[0], "  Type          :  1\n  Fix(kbps)     :  500000\n")) << s.out[0];
    EXPECT_TRUE(said(s.out[3], "Error: port 0/0 1 has no enought bandwidth.")) << s.out[3];
    EXPECT_EQ(s.out[4], "") << s.transcript;
}
