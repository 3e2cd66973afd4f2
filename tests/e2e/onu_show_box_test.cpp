// The ONU information and record shows as the operator reads them over telnet: boardsim ONUs of
// pon0/1 online, one authorised by LOID that never came, one that went away and came back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "box_fixture.h"

namespace {

using e2e::count;
using e2e::has;
using e2e::lacks;
using e2e::prints;

// The line of `text` that begins with `start`, empty when none does.
std::string line_of(const std::string &text, const std::string &start) {
    // The walk goes from line start to line start and ends once `at` reaches the size, so empty
    // text is never entered and a closing newline makes no extra empty line. For "a\nbc\n", of
    // size 5, `at` takes the values 0 and 2 and the loop stops at 5.
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        std::string l = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Searching backwards from position 0 can only match at position 0, which makes this a
        // prefix test. Leading blanks count: "1   " does not find a row that begins with "  1   ".
        // The first matching line wins, so `start` must be long enough to single out the row
        // meant.
        if (l.rfind(start, 0) == 0) return l;
        // A last line without a newline has to leave here: npos + 1 wraps to 0, and the walk would
        // begin again without end.
        if (end == std::string::npos) break;
        at = end + 1;
    }
    // A line matched by a non-empty `start` is itself never empty, so callers can read an empty
    // result as "no such line".
    return "";
}

// A line of the output that begins with `start`: holding `part`, being `text` exactly, there at
// all, or not there.
e2e::Expect line_has(const std::string &start, const std::string &part) {
    // Captured by value because the check runs after this function has returned, while `start` and
    // `part` may be temporaries made from literals.
    return e2e::Expect::that("the line of " + start + " to hold " + part,
                             [=](const std::string &o) { return has(line_of(o, start), part); });
}
// Trailing blanks count, so this also shows that nothing follows the expected text. A missing line
// compares as empty and fails against any non-empty `text`.
e2e::Expect line_is(const std::string &start, const std::string &text) {
    return e2e::Expect::that("the line of " + start + " to be " + text,
                             [=](const std::string &o) { return line_of(o, start) == text; });
}
e2e::Expect a_line(const std::string &start) {
    return e2e::Expect::that("a line of " + start,
                             [=](const std::string &o) { return !line_of(o, start).empty(); });
}
// Output that is empty or unrelated passes this check too, so the tests pair it with one that
// needs a row to be present.
e2e::Expect no_line(const std::string &start) {
    return e2e::Expect::that("no line of " + start,
                             [=](const std::string &o) { return line_of(o, start).empty(); });
}

// The state each test starts from: ONUs 1 and 2 online and configured on pon0/1, and ONU 3
// configured but never attached. gtest builds a new fixture for each test, so the box is set up
// again each time and a test may detach or reconfigure ONUs. The expected rows, totals and starred
// settings in the tests rest on the commands given here.
class OnuShowBox : public testing::Test {
  protected:
    void SetUp() override {
        box.start();
        // A fatal gtest assertion returns only from the function it stands in, so one raised
        // inside start() has to be looked for here before the setup goes on.
        ASSERT_FALSE(HasFatalFailure());
        // The ONUs are added before any is attached, so they are already known when they register.
        // The description has 12 characters on purpose, to show the list cutting it while the
        // record prints it whole. ONU 1's VLAN and policing are the port settings that the record
        // test expects to see starred.
        auto s = box.steps({
            {"configure terminal"},
            {"interface pon0/1"},
            {"ont add 1 mac-auth " + e2e::onu_dotted_mac(1), prints("")},
            {"ont add 2 mac-auth " + e2e::onu_dotted_mac(2), prints("")},
            {"ont authmode mac-or-loid-password", prints("")},
            {"ont add 3 loid-auth LOIDX password-auth secret1", prints("")},
            {"ont description 1 abcdefghijkl", prints("")},
            {"ont port vlan 1 eth 1 transparent", prints("")},
            {"ont port attribute 1 eth 1 up-policing cir 640 cbs 640 ebs 2000", prints("")},
        });
        ASSERT_TRUE(s.ok);
        ASSERT_EQ(box.ctl(e2e::onu_attach(1)), "ok");
        ASSERT_EQ(box.ctl(e2e::onu_attach(2)), "ok");
        // The "ok" of an attach does not yet mean online, hence the wait. The count is exactly 2
        // because ONU 3 is never attached.
        ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000))
            << box.diagnostics();
        // The configuration pushed: both ONUs in config state success once each has received
        // a set. An online ONU whose push has not begun reads "success" as well; once a set has
        // arrived the push runs, and the state reads "config" until it is over.
        ASSERT_TRUE(e2e::eventually(
            [&] {
                if (e2e::sets_of(box, 1).empty() || e2e::sets_of(box, 2).empty()) return false;
                auto r = box.cli({"show ont info pon0/1 all"});
                // One command must give one output; a session that gave none counts as "not yet"
                // and is tried again, and the size test keeps the index valid. The blanks around
                // the word match it as a column of its own, once for each of the two online ONUs.
                return r.out.size() == 1 && count(r.out[0], " success ") == 2;
            },
            60000))
            << box.cli({"show ont info pon0/1 all"}).transcript << e2e::sets(box, 1)
            << e2e::sets(box, 2);
    }
    e2e::Box box;
};

TEST_F(OnuShowBox, ListsShowOnlineAndOfflineOnusOfThePort) {
    // The description "abcdefghijkl" comes out as its first ten characters and a dot. Whole tables
    // are compared, padding included, where each value is fixed; rows with readings that vary are
    // checked in parts. The time online is matched up to its seconds, so basic-info has to run
    // within the first minute of ONU 1's stay. The offline ONU has "--" for its MAC in most lists
    // but zeros in optical-info. pon0/2 exists without ONUs and pon0/9 does not exist, which gives
    // two different errors.
    auto s = box.steps({
        {"show ont info pon0/1 all",
         {has("PORT   ONT MAC            Control  Run     Config  Match    Desc\n"
              "       ID                 flag     state   state   state\n"
              "====== === ============== ======== ======= ======= ======== ======\n"
              "pon0/1 1   0011.2233.4401 active   online  success match    abcdefghij.\n"
              "pon0/1 2   0011.2233.4402 active   online  success match    \n"
              "pon0/1 3   --                active   offline initial initial  \n"),
          has("Total: 3, online 2\n")}},
        // Type, distance, time online and extended model of the online ONUs; the offline one
        // "--".
        {"show ont basic-info pon0/1 all",
         {has("=== ============== ======= ======== =========== ========\n"),
          line_has("1   ", "1   0011.2233.4401 HGU     "), line_has("1   ", " 00:00:"),
          line_is("3   ", "3   --                --"), has("Total: 3, online 2\n")}},
        {"show ont version pon0/1 all",
         has("=== ============== ======== ========== ======== ==========\n"
             "1   0011.2233.4401 BSIM     0x4f4e5531 HW-1.0   SW-1.0.0  \n"
             "2   0011.2233.4402 BSIM     0x4f4e5531 HW-1.0   SW-1.0.0  \n"
             "3   --\n"
             "==========================================================\n")},
        {"show ont optical-info pon0/1 all",
         {line_has("1    0011.2233.4401  ", "3.28      "), line_is("3    ", "3    0000.0000.0000"),
          has("====\n")}},
        {"show ont info pon0/2 all", has("Error: There is no ONT available.\n")},
        {"show ont version pon0/9 all", has("% Can't find interface pon0/9")},
    });
    ASSERT_TRUE(s.ok);
}

TEST_F(OnuShowBox, OneOnuShowsItsVersionsReadingsAndCapabilities) {
    // The model is printed as text and as the hex of the same four characters: 4f 4e 55 31 is
    // "ONU1". The port count is the sum of its two kinds, 0 + 1 = 1. For the same ONU, capability
    // gives numbers where config-capability says "adaptive". The last two steps keep two refusals
    // apart: ONU 3 is configured but offline, ONU 5 was never added.
    auto s = box.steps({
        {"show ont version pon0/1 1",
         {has("  Port                       : pon0/1\n"
              "  ONT-ID                     : 1\n"
              "  Vendor-ID                  : BSIM(BSIM)\n"
              "  OUI Version                : CTC3.0\n"
              "  ONT model                  : ONU1(0x4f4e5531)\n"),
          has("  ONT mac address            : 0011.2233.4401\n"
              "  ONT hardware version       : HW-1.0\n"
              "  ONT software version       : SW-1.0.0\n"
              "  ONT chipset vendor ID      : BS\n"),
          has("  ONT firmware version       : 0x46572d312e302e30\n")}},
        {"show ont optical-info pon0/1 2", has("  ONT-MAC                    : 0011.2233.4402\n"
                                               "  Voltage(V)                 : 3.28\n")},
        {"show ont capability pon0/1 1",
         {has("  Type                           : HGU\n"),
          has("  Number of ETH ports            : 1(0FE+1GE)\n"
              "  Number of POTS ports           : 2\n"),
          has("  Fast leave ability             : non-fast-leave in snooping mode\n"
              "                                   fast-leave in snooping mode\n")}},
        {"show ont config-capability pon0/1 1",
         has("  Number of ETH ports            : adaptive\n"
             "  Number of POTS ports           : adaptive\n"
             "  Number of CATV ports           : adaptive\n")},
        {"show ont version pon0/1 3", has("The ONT is offline")},
        {"show ont capability pon0/1 5", has("The ONT is not exist")},
    });
    ASSERT_TRUE(s.ok);
}

TEST_F(OnuShowBox, RecordShowsOwnSettingsMarkedAndNoSecret) {
    // The record is checked in pieces, which leaves out values that differ between runs, such as
    // the time online. For the LOID ONU the MAC row must be missing altogether, not just blank.
    // Its mask has six stars for a password of seven characters, so it does not give the length
    // away, and the plain text may not appear anywhere in the output.
    auto s = box.steps({
        {"show ont info pon0/1 1",
         {has("  Port                 : pon0/1\n  ONT-ID               : 1\n"
              "  Control flag         : active\n  Run state            : online\n"
              "  Config state         : success\n  Match state          : match\n"),
          has("  Discovery mode       : always\n  Auth mode            : mac-auth\n"
              "  MAC                  : 0011.2233.4401\n"),
          has("  Description          : abcdefghijkl\n"),
          has("  Multicast mode       : Transparent *\n"), has("  Mac aging(s)         : 300 *\n"),
          has("  Line profile ID      : 0\n"), has("  Service profile ID  : 0\n"),
          has("  ETH             adaptive\n"),
          // UNI 1's own policing and VLAN are starred; UNI 2 follows the profile.
          has("  ETH   1    cir:640 cbs:640 ebs:2000 *             unconcern\n"),
          has("  ETH   2    unconcern                              unconcern\n"),
          has("  ETH   1    Transparent  -     -      -     -      -     -      -      *\n"),
          has("  Service sla profile ID   : 0\n"),
          has("  Note:  * means private configurations, @ means remote configurations\n"),
          lacks("Failed reason")}},
        // The LOID ONU that never came: no MAC, initial states, the password masked.
        {"show ont info pon0/1 3",
         {has("  Run state            : offline\n  Config state         : initial\n"
              "  Match state          : initial\n  LLID                 : -\n"
              "  ONT distance         : -\n"),
          lacks("  MAC  "),
          has("  Auth mode            : loid-password-auth\n"
              "  Loid                 : LOIDX\n"
              "  Password             : ******\n"),
          lacks("secret1")}},
    });
    ASSERT_TRUE(s.ok);
}

TEST_F(OnuShowBox, KeyLookupsFindTheOnuOnAnyPort) {
    // Shared by the MAC and the LOID lookup: a well-formed key that matches nothing gets this
    // answer, while a MAC with "zz" in it is turned down as unreadable.
    const std::string none = "Error: There is no ONT available.\n";
    // No port is named in these commands; the row itself tells where the ONU was found. The totals
    // count the matches, so they read 1 although the port has three ONUs. The two lookups lay out
    // their rows differently, "p1     2" against "   p1 3", so each needs its own expected text.
    auto s = box.steps({
        {"show ont info by-mac " + e2e::onu_dotted_mac(2),
         {has("p1     2   0011.2233.4402 active    online   success  match     \n"),
          has("Total: 1, online 1\n")}},
        {"show ont info by-loid LOIDX",
         {has("   p1 3   --                active    offline  initial  initial   \n"),
          has("  Total: 1, online 0\n")}},
        {"show ont info by-mac 0011.2233.44ff", has(none)},
        {"show ont info by-mac 01zz.2233.4455", has("% Unable to translate mac address")},
        {"show ont info by-loid NOSUCH", has(none)},
    });
    ASSERT_TRUE(s.ok);
}

TEST_F(OnuShowBox, HistoryNumbersRowsFromNowWhileOnline) {
    // ONU 2 goes away and comes back: its earlier stay is row 2 while it is online, row 1 after
    // it went away again.
    ASSERT_EQ(box.ctl("detach 0 0 2"), "ok");
    // The departure must have been noticed before the ONU is attached again. Otherwise the count
    // could still be 2 from the first stay, the next wait would pass at once, and there might be
    // no finished stay to show.
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 1; }, 60000));
    ASSERT_EQ(box.ctl(e2e::onu_attach(2)), "ok");
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000));
    // The row of the present stay: up time, no down time yet, no reason.
    auto present_row = e2e::Expect::that("row 1 of the present stay", [](const std::string &o) {
        // The widths follow the header: a blank margin of 2, the number in 3, two times of 19 and
        // the reason in 11, with gaps of 2, which makes 60. The row is therefore expected to keep
        // its padding to the end. A missing row has size 0 and fails.
        return line_of(o, "  1    20").size() == 2 + 3 + 2 + 19 + 2 + 19 + 2 + 11u;
    });
    // ONU 2 is in the offline list although it is online now, because it has a finished stay. ONU
    // 3 is listed as well, but its header is followed directly by the closing rule, as it has no
    // stays at all.
    auto s = box.steps({
        {"show ont up-down-log pon0/1 2",
         {has("  The current time   : 20"),
          has("  Seq  Up Time              Down Time            Down Reason\n"), present_row,
          a_line("  2    20"), no_line("  3    ")}},
        {"show ont offline-list pon0/1 all",
         {has("  Ont  id : 2  Mac : 00:11:22:33:44:02\n"),
          has("  Ont  id : 3  Mac : 00:00:00:00:00:00\n"
              "  Seq  Up Time              Down Time            Down Reason\n"
              "==========================================================\n")}},
    });
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(box.ctl("detach 0 0 2"), "ok");
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 1; }, 60000));
    // Still two rows: the second departure completes the present stay's row and adds no third one.
    auto off = box.steps({
        {"show ont up-down-log pon0/1 2",
         {a_line("  1    20"), a_line("  2    20"), no_line("  3    ")}},
        // Offline, an ONU authorised by MAC still shows its MAC.
        {"show ont info pon0/1 2",
         {has("  MAC                  : 0011.2233.4402\n"), has("  Last down time       : 20")}},
    });
    ASSERT_TRUE(off.ok);
}

TEST_F(OnuShowBox, FlatSwitchFormsReachTheRecordAndTheRunningConfiguration) {
    const std::string absent = "The ONT is not exist";
    // These forms name port and ONU in one command, without entering the interface first. The
    // order matters for the pool: the same command is refused before pool 3 exists and accepted
    // after it is added, and the bad port list is tried in between, so that its error can only
    // come from the list. "onu all" is what gives ONU 2 its auto-shutdown.
    auto s = box.steps({
        {"configure terminal"},
        {"epon port 1 onu 1 loopback detect enable", prints("")},
        {"epon port 1 onu all loopback detect auto-shutdown enable", prints("")},
        {"epon port 1 onu 2 port-isolate enable", prints("")},
        {"epon port 1 onu 2 eth 1,2 vlan-pool 3", has("Error: The VLAN pool does not exists")},
        {"vlan-pool add 3 start-vid 100 end-vid 200", prints("")},
        {"epon port 1 onu 2 eth 1,5 vlan-pool 3", has("Error: Invalid port list.")},
        {"epon port 1 onu 2 eth 1,2 vlan-pool 3", prints("")},
        {"epon port 1 onu 9 loopback detect enable", has(absent)},
        {"epon port 1 onu 9 port-isolate enable", has(absent)},
    });
    ASSERT_TRUE(s.ok);
    // Expected of both ONUs, though only ONU 1 was given the switch by a command of its own.
    const std::string ring = "  Ring check switch           : enable *\n"
                             "  Ring check auto-shutdown    : enable *\n";
    // The running configuration is written in the interface's own command forms, not as typed:
    // "eth 1,2" becomes one line for each port, and the auto-deactivate line appears although
    // nobody entered it.
    auto r = box.steps({
        {"show ont info pon0/1 1", has(ring)},
        {"show ont info pon0/1 2",
         {has("  Port isolate         : enable *\n"),
          // The switch it had from its profile becomes its own beside the auto-shutdown.
          has(ring),
          has("  ETH   2    VlanPool(3)  -     -      -     -      -     -      -      *\n")}},
        {"show running-config",
         {has("    ont ring check 1 enable\n    ont ring check 1 auto-shutdown enable\n"
              "    ont ring check 1 auto-deactivate disable\n"),
          has(" ont port-isolate 2 enable\n"),
          has("    ont port vlan 2 eth 1 vlan-pool 3\n    ont port vlan 2 eth 2 vlan-pool 3\n"),
          has("vlan-pool add 3 start-vid 100 end-vid 200\n")}},
    });
    ASSERT_TRUE(r.ok);
}

TEST_F(OnuShowBox, RecordNamesTheItemsTheOnuRefusedAndTheTimeLeftOfAOnceAgingOnu) {
    // ONU 1 refuses MAC aging from now on and registers again: the item is given up after its
    // tries and the record names it.
    ASSERT_EQ(box.ctl("knob 0 0 1 op=set branch=0xC7 leaf=0x00A4 refuse=0x86"), "ok");
    // The refusal is set before the reset, so the configuration sent after the new registration
    // meets it.
    ASSERT_EQ(box.ctl("onureset 0 0 1"), "ok");
    // Kept outside the wait so that the checks below read the very output in which "failed" was
    // seen, and so that a timeout can print the last one. The "success" left by the setup cannot
    // end the wait early.
    std::string record;
    EXPECT_TRUE(e2e::eventually(
        [&] {
            auto r = box.cli({"show ont info pon0/1 1"});
            record = r.out.empty() ? "" : r.out[0];
            return has(record, "  Config state         : failed\n");
        },
        60000))
        << record;
    // The item directly after the label is the first, and the check below expects the closing rule
    // right after it, so together they show that mac-aging is the only item named.
    EXPECT_TRUE(has(record, "  Service sla profile name : sla_0\n"
                            "   Failed reason   ONU    : mac-aging,"))
        << record;
    // The backspace and blank that cover the last comma (the session shows the backspace
    // escaped).
    EXPECT_TRUE(has(record, "mac-aging,\b =====") || has(record, "mac-aging,\\x08 ====="))
        << record;
    // A time left in seconds, more than none.
    auto time_left =
        e2e::Expect::that("a discovery time left in seconds", [](const std::string &o) {
            const std::string remain = line_of(o, "  Discovery remain     : ");
            // The label with its colon and blank is 25 characters long, so the number starts at
            // 25, and atoi stops at the unit: "42s" gives 42. The empty test has to come first,
            // since substr(25) throws on an empty string.
            return !remain.empty() && atoi(remain.substr(25).c_str()) > 0 && remain.back() == 's';
        });
    // ONU 4 is only configured, never attached, so its discovery time is still running when the
    // record is read. ONU 2 shows that the refusal stays with ONU 1 and that an ONU without
    // once-aging has no time left to show.
    auto s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont add 4 mac-auth 0011.2233.4409 ont-lineprofile-id 0 ont-srvprofile-id 0 "
         "once-aging 10",
         prints("")},
        {"end"},
        {"show ont info pon0/1 4", {has("  Discovery mode       : once-aging\n"), time_left}},
        // An ONU whose configuration all arrived shows no failed items.
        {"show ont info pon0/1 2", {lacks("Failed reason"), lacks("Discovery remain")}},
    });
    ASSERT_TRUE(s.ok);
}

} // namespace
