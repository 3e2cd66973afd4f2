// The ONU configuration push through pon against boardsim: an ONU that comes online receives its
// stored configuration and its profiles in the order the push applies them, a change typed at the
// CLI reaches it within one dispatcher pass, an item the ONU refuses is tried exactly three times
// and then left failed, and an ONU that was reset gets its whole configuration again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_fixture.h"

namespace {

using e2e::count;
using e2e::sets_of;

// What the push sends to a fresh ONU with two GE ports bound to the default profiles, in order:
// the ONU-wide items (multicast mode, which first clears each port's multicast VLANs; FEC; port
// isolation; MAC aging; fast leave), then each Ethernet port (VLAN, multicast tag handling, MAC
// learning limit, upstream and downstream policing, the classification cleared).
const std::vector<std::string> kFirstPush = {
    "ctc:C7/0041@01000001=02", "ctc:C7/0041@01000002=02", "ctc:C7/0043=7f",
    "ctc:07/013A=00000003",    "nscrtv:C7/2001=00",       "ctc:C7/00A4=0000012c",
    "ctc:C9/0048=00000001",    "ctc:C7/0021@01000001=00", "ctc:C7/0042@01000001=00",
    "nscrtv:C7/2003=01ff",     "ctc:C7/0013@01000001=00", "ctc:C7/0016@01000001=00",
    "ctc:C7/0031@01000001=02", "ctc:C7/0021@01000002=00", "ctc:C7/0042@01000002=00",
    "nscrtv:C7/2003=02ff",     "ctc:C7/0013@01000002=00", "ctc:C7/0016@01000002=00",
    "ctc:C7/0031@01000002=02",
};

struct OnuOnline : ::testing::Test {
    e2e::Box box;
    void SetUp() override {
        box.start();
        ASSERT_FALSE(HasFatalFailure());
        auto s = box.cli(
            {"configure terminal", "interface pon0/1", "ont add 1 mac-auth 0011.2233.4401"});
        ASSERT_TRUE(s.ok) << s.transcript;
        ASSERT_EQ(box.ctl("attach 0 0 1 00:11:22:33:44:01 ge=2 fe=0"), "ok");
        ASSERT_TRUE(
            e2e::eventually([&] { return sets_of(box, 1).size() >= kFirstPush.size(); }, 60000))
            << box.ctl("sets 0 0 1") << box.diagnostics();
    }
};

TEST_F(OnuOnline, ReceivesEveryItemInTheOrderOfThePush) {
    std::vector<std::string> got = sets_of(box, 1);
    got.resize(kFirstPush.size());
    EXPECT_EQ(got, kFirstPush) << box.ctl("sets 0 0 1");
}

TEST_F(OnuOnline, AProfileChangeAtTheCliArrivesWithinOnePass) {
    size_t before = sets_of(box, 1).size();
    auto s = box.cli(
        {"configure terminal", "ont-lineprofile profile-id 0", "fec enable", "commit", "exit"});
    ASSERT_TRUE(s.ok) << s.transcript;
    // A pass over the ports takes 2 s; the FEC switch is the line profile's only change.
    ASSERT_TRUE(e2e::eventually(
        [&] {
            auto v = sets_of(box, 1);
            return v.size() > before && v.back().rfind("ctc:07/013A=", 0) == 0 &&
                   v.back() != "ctc:07/013A=00000003";
        },
        10000))
        << box.ctl("sets 0 0 1");
    std::vector<std::string> v = sets_of(box, 1);
    EXPECT_EQ(v.size(), before + 1) << box.ctl("sets 0 0 1");
}

TEST_F(OnuOnline, ResetPushesEverythingAgainAndARefusedItemIsTriedThreeTimes) {
    // The ONU refuses MAC aging from now on; a reset makes it register again.
    ASSERT_EQ(box.ctl("knob 0 0 1 op=set branch=0xC7 leaf=0x00A4 refuse=0x86"), "ok");
    std::string since = box.ctl("now").substr(3);
    ASSERT_EQ(box.ctl("onureset 0 0 1"), "ok");
    // The whole configuration again, without the refused item.
    ASSERT_TRUE(
        e2e::eventually([&] { return sets_of(box, 1).size() >= 2 * kFirstPush.size() - 1; }, 60000))
        << box.ctl("sets 0 0 1") << box.diagnostics();
    std::vector<std::string> v = sets_of(box, 1);
    std::vector<std::string> again(v.begin() + (long)kFirstPush.size(), v.end());
    std::vector<std::string> want = kFirstPush;
    want.erase(want.begin() + 5); // MAC aging
    again.resize(want.size());
    EXPECT_EQ(again, want) << box.ctl("sets 0 0 1");
    // Tried in three pushes, then left failed: nothing more after a further pass.
    auto tries = [&] { return count(box.ctl("onuframes 0 0 1 " + since), "C7/00A4"); };
    ASSERT_TRUE(e2e::eventually([&] { return tries() >= 3; }, 30000))
        << box.ctl("onuframes 0 0 1 " + since);
    ASSERT_FALSE(e2e::eventually([&] { return tries() > 3; }, 7000))
        << box.ctl("onuframes 0 0 1 " + since);
    EXPECT_EQ(tries(), 3u) << box.ctl("onuframes 0 0 1 " + since);
}

// The last value boardsim's ONU stored for a variable key ("ctc:C7/0021@01000001"), or "".
std::string last_value(e2e::Box &box, const std::string &key) {
    std::string v;
    for (const std::string &w : sets_of(box, 1))
        if (w.rfind(key + "=", 0) == 0) v = w.substr(key.size() + 1);
    return v;
}

TEST_F(OnuOnline, TheServiceProfilesTrafficProfilesReachThePortsPolicing) {
    // Every rate of the profile differs, so a field taken for another shows in the ONU's value.
    auto s = box.cli({"configure terminal",
                      "traffic-profile profile-id 9 profile-name rates cir 2000 pir 3000 cbs 4000 "
                      "pbs 5000",
                      "ont-srvprofile profile-id 0", "port eth 1 up-policing 9 ds-policing 9",
                      "commit", "exit", "exit"});
    ASSERT_TRUE(s.ok) << s.transcript;
    for (const std::string &out : s.out) ASSERT_EQ(out, "") << s.transcript;
    // Upstream: on, CIR 2000 (0x0007D0), CBS 4000 (0x000FA0), EBS 2000; downstream: on,
    // CIR 2000, PIR 3000 (0x000BB8); three bytes each.
    const std::string up = "ctc:C7/0013@01000001", down = "ctc:C7/0016@01000001";
    EXPECT_TRUE(e2e::eventually(
        [&] {
            return last_value(box, up) == "010007d0000fa00007d0" &&
                   last_value(box, down) == "010007d0000bb8";
        },
        10000))
        << box.ctl("sets 0 0 1");
}

TEST_F(OnuOnline, TheServiceProfilesPortVlansChooseTheOnusVlanMode) {
    // The CTC VLAN modes: 2 translation, 3 N:1 aggregation, 4 trunk.
    struct Case {
        std::vector<std::string> lines;
        std::string mode;
    } cases[] = {
        {{"port vlan eth 1 translation 100 user-vlan 10",
          "port vlan eth 1 translation 200 user-vlan 20"},
         "02"},
        {{"port vlan eth 1 translation 100 user-vlan 10",
          "port vlan eth 1 translation 100 user-vlan 20"},
         "03"},
        {{"port vlan eth 1 100", "port vlan eth 1 200"}, "04"},
    };
    const std::string key = "ctc:C7/0021@01000001";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines[1]);
        std::vector<std::string> lines = {"configure terminal", "ont-srvprofile profile-id 0",
                                          "port vlan eth 1 transparent"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.insert(lines.end(), {"commit", "exit", "exit"});
        size_t before = sets_of(box, 1).size();
        auto s = box.cli(lines);
        ASSERT_TRUE(s.ok) << s.transcript;
        EXPECT_TRUE(e2e::eventually(
            [&] {
                return sets_of(box, 1).size() > before &&
                       last_value(box, key).rfind(c.mode, 0) == 0;
            },
            10000))
            << s.transcript << box.ctl("sets 0 0 1");
    }
}

} // namespace
