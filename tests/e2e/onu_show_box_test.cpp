// The ONU information and record shows as the operator reads them over telnet: boardsim ONUs of
// pon0/1 online, one authorised by LOID that never came, one that went away and came back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "box_fixture.h"

namespace {

using e2e::count;
using e2e::has;

// The line of `text` that begins with `start`, empty when none does.
std::string line_of(const std::string &text, const std::string &start) {
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        std::string l = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (l.rfind(start, 0) == 0) return l;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return "";
}

class OnuShowBox : public testing::Test {
  protected:
    void SetUp() override {
        box.start();
        ASSERT_FALSE(HasFatalFailure());
        auto s = box.cli({"configure terminal", "interface pon0/1",
                          "ont add 1 mac-auth " + e2e::onu_dotted_mac(1),
                          "ont add 2 mac-auth " + e2e::onu_dotted_mac(2),
                          "ont authmode mac-or-loid-password",
                          "ont add 3 loid-auth LOIDX password-auth secret1",
                          "ont description 1 abcdefghijkl", "ont port vlan 1 eth 1 transparent",
                          "ont port attribute 1 eth 1 up-policing cir 640 cbs 640 ebs 2000"});
        ASSERT_TRUE(s.ok) << s.transcript;
        for (size_t i = 2; i < s.out.size(); i++) EXPECT_EQ(s.out[i], "") << s.transcript;
        ASSERT_EQ(box.ctl(e2e::onu_attach(1)), "ok");
        ASSERT_EQ(box.ctl(e2e::onu_attach(2)), "ok");
        ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000))
            << box.diagnostics();
        // The configuration pushed: both ONUs in config state success once each has received
        // a set. An online ONU whose push has not begun reads "success" as well; once a set has
        // arrived the push runs, and the state reads "config" until it is over.
        ASSERT_TRUE(e2e::eventually(
            [&] {
                if (e2e::sets_of(box, 1).empty() || e2e::sets_of(box, 2).empty()) return false;
                auto r = box.cli({"show ont info pon0/1 all"});
                return r.out.size() == 1 && count(r.out[0], " success ") == 2;
            },
            60000))
            << box.cli({"show ont info pon0/1 all"}).transcript << e2e::sets(box, 1)
            << e2e::sets(box, 2);
    }
    e2e::Box box;
};

TEST_F(OnuShowBox, ListsShowOnlineAndOfflineOnusOfThePort) {
    auto s = box.cli({"show ont info pon0/1 all", "show ont basic-info pon0/1 all",
                      "show ont version pon0/1 all", "show ont optical-info pon0/1 all",
                      "show ont info pon0/2 all", "show ont version pon0/9 all"});
    ASSERT_EQ(s.out.size(), 6u) << s.transcript;
    EXPECT_TRUE(has(s.out[0],
                    "PORT   ONT MAC            Control  Run     Config  Match    Desc\n"
                    "       ID                 flag     state   state   state\n"
                    "====== === ============== ======== ======= ======= ======== ======\n"
                    "pon0/1 1   0011.2233.4401 active   online  success match    abcdefghij.\n"
                    "pon0/1 2   0011.2233.4402 active   online  success match    \n"
                    "pon0/1 3   --                active   offline initial initial  \n"))
        << s.out[0];
    EXPECT_TRUE(has(s.out[0], "Total: 3, online 2\n")) << s.out[0];
    // Type, distance, time online and extended model of the online ONUs; the offline one "--".
    EXPECT_TRUE(has(s.out[1], "=== ============== ======= ======== =========== ========\n"))
        << s.out[1];
    EXPECT_TRUE(has(line_of(s.out[1], "1   "), "1   0011.2233.4401 HGU     ")) << s.out[1];
    EXPECT_TRUE(has(line_of(s.out[1], "1   "), " 00:00:")) << s.out[1];
    EXPECT_EQ(line_of(s.out[1], "3   "), "3   --                --") << s.out[1];
    EXPECT_TRUE(has(s.out[1], "Total: 3, online 2\n")) << s.out[1];
    EXPECT_TRUE(has(s.out[2], "=== ============== ======== ========== ======== ==========\n"
                              "1   0011.2233.4401 BSIM     0x4f4e5531 HW-1.0   SW-1.0.0  \n"
                              "2   0011.2233.4402 BSIM     0x4f4e5531 HW-1.0   SW-1.0.0  \n"
                              "3   --\n"
                              "==========================================================\n"))
        << s.out[2];
    EXPECT_TRUE(has(line_of(s.out[3], "1    0011.2233.4401  "), "3.28      ")) << s.out[3];
    EXPECT_EQ(line_of(s.out[3], "3    "), "3    0000.0000.0000") << s.out[3];
    EXPECT_TRUE(has(s.out[3], "====\n")) << s.out[3];
    EXPECT_TRUE(has(s.out[4], "Error: There is no ONT available.\n")) << s.out[4];
    EXPECT_TRUE(has(s.out[5], "% Can't find interface pon0/9")) << s.out[5];
}

TEST_F(OnuShowBox, OneOnuShowsItsVersionsReadingsAndCapabilities) {
    auto s = box.cli({"show ont version pon0/1 1", "show ont optical-info pon0/1 2",
                      "show ont capability pon0/1 1", "show ont config-capability pon0/1 1",
                      "show ont version pon0/1 3", "show ont capability pon0/1 5"});
    ASSERT_EQ(s.out.size(), 6u) << s.transcript;
    EXPECT_TRUE(has(s.out[0], "  Port                       : pon0/1\n"
                              "  ONT-ID                     : 1\n"
                              "  Vendor-ID                  : BSIM(BSIM)\n"
                              "  OUI Version                : CTC3.0\n"
                              "  ONT model                  : ONU1(0x4f4e5531)\n"))
        << s.out[0];
    EXPECT_TRUE(has(s.out[0], "  ONT mac address            : 0011.2233.4401\n"
                              "  ONT hardware version       : HW-1.0\n"
                              "  ONT software version       : SW-1.0.0\n"
                              "  ONT chipset vendor ID      : BS\n"))
        << s.out[0];
    EXPECT_TRUE(has(s.out[0], "  ONT firmware version       : 0x46572d312e302e30\n")) << s.out[0];
    EXPECT_TRUE(has(s.out[1], "  ONT-MAC                    : 0011.2233.4402\n"
                              "  Voltage(V)                 : 3.28\n"))
        << s.out[1];
    EXPECT_TRUE(has(s.out[2], "  Type                           : HGU\n")) << s.out[2];
    EXPECT_TRUE(has(s.out[2], "  Number of ETH ports            : 1(0FE+1GE)\n"
                              "  Number of POTS ports           : 2\n"))
        << s.out[2];
    EXPECT_TRUE(has(s.out[2], "  Fast leave ability             : non-fast-leave in snooping mode\n"
                              "                                   fast-leave in snooping mode\n"))
        << s.out[2];
    EXPECT_TRUE(has(s.out[3], "  Number of ETH ports            : adaptive\n"
                              "  Number of POTS ports           : adaptive\n"
                              "  Number of CATV ports           : adaptive\n"))
        << s.out[3];
    EXPECT_TRUE(has(s.out[4], "The ONT is offline")) << s.out[4];
    EXPECT_TRUE(has(s.out[5], "The ONT is not exist")) << s.out[5];
}

TEST_F(OnuShowBox, RecordShowsOwnSettingsMarkedAndNoSecret) {
    auto s = box.cli({"show ont info pon0/1 1", "show ont info pon0/1 3"});
    ASSERT_EQ(s.out.size(), 2u) << s.transcript;
    const std::string &one = s.out[0], &three = s.out[1];
    EXPECT_TRUE(has(one, "  Port                 : pon0/1\n  ONT-ID               : 1\n"
                         "  Control flag         : active\n  Run state            : online\n"
                         "  Config state         : success\n  Match state          : match\n"))
        << one;
    EXPECT_TRUE(has(one, "  Discovery mode       : always\n  Auth mode            : mac-auth\n"
                         "  MAC                  : 0011.2233.4401\n"))
        << one;
    EXPECT_TRUE(has(one, "  Description          : abcdefghijkl\n")) << one;
    EXPECT_TRUE(has(one, "  Multicast mode       : Transparent *\n")) << one;
    EXPECT_TRUE(has(one, "  Mac aging(s)         : 300 *\n")) << one;
    EXPECT_TRUE(has(one, "  Line profile ID      : 0\n")) << one;
    EXPECT_TRUE(has(one, "  Service profile ID  : 0\n")) << one;
    EXPECT_TRUE(has(one, "  ETH             adaptive\n")) << one;
    // UNI 1's own policing and VLAN are starred; UNI 2 follows the profile.
    EXPECT_TRUE(has(one, "  ETH   1    cir:640 cbs:640 ebs:2000 *             unconcern\n")) << one;
    EXPECT_TRUE(has(one, "  ETH   2    unconcern                              unconcern\n")) << one;
    EXPECT_TRUE(
        has(one, "  ETH   1    Transparent  -     -      -     -      -     -      -      *\n"))
        << one;
    EXPECT_TRUE(has(one, "  Service sla profile ID   : 0\n")) << one;
    EXPECT_TRUE(
        has(one, "  Note:  * means private configurations, @ means remote configurations\n"))
        << one;
    EXPECT_FALSE(has(one, "Failed reason")) << one;
    // The LOID ONU that never came: no MAC, initial states, the password masked.
    EXPECT_TRUE(has(three, "  Run state            : offline\n  Config state         : initial\n"
                           "  Match state          : initial\n  LLID                 : -\n"
                           "  ONT distance         : -\n"))
        << three;
    EXPECT_FALSE(has(three, "  MAC  ")) << three;
    EXPECT_TRUE(has(three, "  Auth mode            : loid-password-auth\n"
                           "  Loid                 : LOIDX\n"
                           "  Password             : ******\n"))
        << three;
    EXPECT_FALSE(has(three, "secret1")) << three;
}

TEST_F(OnuShowBox, KeyLookupsFindTheOnuOnAnyPort) {
    auto s = box.cli({"show ont info by-mac " + e2e::onu_dotted_mac(2),
                      "show ont info by-loid LOIDX", "show ont info by-mac 0011.2233.44ff",
                      "show ont info by-mac 01zz.2233.4455", "show ont info by-loid NOSUCH"});
    ASSERT_EQ(s.out.size(), 5u) << s.transcript;
    EXPECT_TRUE(has(s.out[0], "p1     2   0011.2233.4402 active    online   success  match     \n"))
        << s.out[0];
    EXPECT_TRUE(has(s.out[0], "Total: 1, online 1\n")) << s.out[0];
    EXPECT_TRUE(
        has(s.out[1], "   p1 3   --                active    offline  initial  initial   \n"))
        << s.out[1];
    EXPECT_TRUE(has(s.out[1], "  Total: 1, online 0\n")) << s.out[1];
    EXPECT_TRUE(has(s.out[2], "Error: There is no ONT available.\n")) << s.out[2];
    EXPECT_TRUE(has(s.out[3], "% Unable to translate mac address")) << s.out[3];
    EXPECT_TRUE(has(s.out[4], "Error: There is no ONT available.\n")) << s.out[4];
}

TEST_F(OnuShowBox, HistoryNumbersRowsFromNowWhileOnline) {
    // ONU 2 goes away and comes back: its earlier stay is row 2 while it is online, row 1 after
    // it went away again.
    ASSERT_EQ(box.ctl("detach 0 0 2"), "ok");
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 1; }, 60000));
    ASSERT_EQ(box.ctl(e2e::onu_attach(2)), "ok");
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000));
    auto s = box.cli({"show ont up-down-log pon0/1 2", "show ont offline-list pon0/1 all"});
    ASSERT_EQ(s.out.size(), 2u) << s.transcript;
    const std::string &log = s.out[0];
    EXPECT_TRUE(has(log, "  The current time   : 20")) << log;
    EXPECT_TRUE(has(log, "  Seq  Up Time              Down Time            Down Reason\n")) << log;
    const std::string now = line_of(log, "  1    20"), before = line_of(log, "  2    20");
    EXPECT_EQ(now.size(), 2 + 3 + 2 + 19 + 2 + 19 + 2 + 11u) << log;
    EXPECT_FALSE(before.empty()) << log;
    EXPECT_TRUE(line_of(log, "  3    ").empty()) << log;
    const std::string &all = s.out[1];
    EXPECT_TRUE(has(all, "  Ont  id : 2  Mac : 00:11:22:33:44:02\n")) << all;
    EXPECT_TRUE(has(all, "  Ont  id : 3  Mac : 00:00:00:00:00:00\n"
                         "  Seq  Up Time              Down Time            Down Reason\n"
                         "==========================================================\n"))
        << all;
    ASSERT_EQ(box.ctl("detach 0 0 2"), "ok");
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 1; }, 60000));
    auto off = box.cli({"show ont up-down-log pon0/1 2", "show ont info pon0/1 2"});
    ASSERT_EQ(off.out.size(), 2u) << off.transcript;
    EXPECT_FALSE(line_of(off.out[0], "  1    20").empty()) << off.out[0];
    EXPECT_FALSE(line_of(off.out[0], "  2    20").empty()) << off.out[0];
    EXPECT_TRUE(line_of(off.out[0], "  3    ").empty()) << off.out[0];
    // Offline, an ONU authorised by MAC still shows its MAC.
    EXPECT_TRUE(has(off.out[1], "  MAC                  : 0011.2233.4402\n")) << off.out[1];
    EXPECT_TRUE(has(off.out[1], "  Last down time       : 20")) << off.out[1];
}

TEST_F(OnuShowBox, FlatSwitchFormsReachTheRecordAndTheRunningConfiguration) {
    auto s = box.cli(
        {"configure terminal", "epon port 1 onu 1 loopback detect enable",
         "epon port 1 onu all loopback detect auto-shutdown enable",
         "epon port 1 onu 2 port-isolate enable", "epon port 1 onu 2 eth 1,2 vlan-pool 3",
         "vlan-pool add 3 start-vid 100 end-vid 200", "epon port 1 onu 2 eth 1,5 vlan-pool 3",
         "epon port 1 onu 2 eth 1,2 vlan-pool 3", "epon port 1 onu 9 loopback detect enable",
         "epon port 1 onu 9 port-isolate enable"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 10u) << s.transcript;
    for (int i : {1, 2, 3, 5, 7}) EXPECT_EQ(s.out[i], "") << i << s.transcript;
    EXPECT_TRUE(has(s.out[4], "Error: The VLAN pool does not exists")) << s.out[4];
    EXPECT_TRUE(has(s.out[6], "Error: Invalid port list.")) << s.out[6];
    EXPECT_TRUE(has(s.out[8], "The ONT is not exist")) << s.out[8];
    EXPECT_TRUE(has(s.out[9], "The ONT is not exist")) << s.out[9];
    auto r = box.cli({"show ont info pon0/1 1", "show ont info pon0/1 2", "show running-config"});
    ASSERT_EQ(r.out.size(), 3u) << r.transcript;
    EXPECT_TRUE(has(r.out[0], "  Ring check switch           : enable *\n"
                              "  Ring check auto-shutdown    : enable *\n"))
        << r.out[0];
    EXPECT_TRUE(has(r.out[1], "  Port isolate         : enable *\n")) << r.out[1];
    // The switch it had from its profile becomes its own beside the auto-shutdown.
    EXPECT_TRUE(has(r.out[1], "  Ring check switch           : enable *\n"
                              "  Ring check auto-shutdown    : enable *\n"))
        << r.out[1];
    EXPECT_TRUE(has(r.out[1],
                    "  ETH   2    VlanPool(3)  -     -      -     -      -     -      -      *\n"))
        << r.out[1];
    const std::string &run = r.out[2];
    EXPECT_TRUE(has(run, "    ont ring check 1 enable\n    ont ring check 1 auto-shutdown enable\n"
                         "    ont ring check 1 auto-deactivate disable\n"))
        << run;
    EXPECT_TRUE(has(run, " ont port-isolate 2 enable\n")) << run;
    EXPECT_TRUE(
        has(run, "    ont port vlan 2 eth 1 vlan-pool 3\n    ont port vlan 2 eth 2 vlan-pool 3\n"))
        << run;
    EXPECT_TRUE(has(run, "vlan-pool add 3 start-vid 100 end-vid 200\n")) << run;
}

TEST_F(OnuShowBox, RecordNamesTheItemsTheOnuRefusedAndTheTimeLeftOfAOnceAgingOnu) {
    // ONU 1 refuses MAC aging from now on and registers again: the item is given up after its
    // tries and the record names it.
    ASSERT_EQ(box.ctl("knob 0 0 1 op=set branch=0xC7 leaf=0x00A4 refuse=0x86"), "ok");
    ASSERT_EQ(box.ctl("onureset 0 0 1"), "ok");
    std::string record;
    EXPECT_TRUE(e2e::eventually(
        [&] {
            auto r = box.cli({"show ont info pon0/1 1"});
            record = r.out.empty() ? "" : r.out[0];
            return has(record, "  Config state         : failed\n");
        },
        60000))
        << record;
    EXPECT_TRUE(has(record, "  Service sla profile name : sla_0\n"
                            "   Failed reason   ONU    : mac-aging,"))
        << record;
    // The backspace and blank that cover the last comma (the session shows the backspace
    // escaped).
    EXPECT_TRUE(has(record, "mac-aging,\b =====") || has(record, "mac-aging,\\x08 ====="))
        << record;
    auto s = box.cli({"configure terminal", "interface pon0/1",
                      "ont add 4 mac-auth 0011.2233.4409 ont-lineprofile-id 0 ont-srvprofile-id 0 "
                      "once-aging 10",
                      "end", "show ont info pon0/1 4", "show ont info pon0/1 2"});
    ASSERT_EQ(s.out.size(), 6u) << s.transcript;
    EXPECT_EQ(s.out[2], "") << s.transcript;
    EXPECT_TRUE(has(s.out[4], "  Discovery mode       : once-aging\n")) << s.out[4];
    const std::string remain = line_of(s.out[4], "  Discovery remain     : ");
    ASSERT_FALSE(remain.empty()) << s.out[4];
    EXPECT_GT(atoi(remain.substr(25).c_str()), 0) << remain;
    EXPECT_EQ(remain.back(), 's') << remain;
    // An ONU whose configuration all arrived shows no failed items.
    EXPECT_FALSE(has(s.out[5], "Failed reason")) << s.out[5];
    EXPECT_FALSE(has(s.out[5], "Discovery remain")) << s.out[5];
}

} // namespace
