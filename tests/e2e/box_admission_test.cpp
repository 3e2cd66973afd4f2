// ONU admission as an operator meets it on the box: entries added by MAC and by LOID reach the
// driver's authorisation table, are written, and are there again after pon restarts on the file
// it wrote; the OAM debug selector reaches the OAM stack.
#include <gtest/gtest.h>

#include "box_fixture.h"

namespace {

using e2e::has;

TEST(BoxAdmission, AddedOntsAreWrittenAndBackAfterRestart) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());

    auto s = box.cli({"configure terminal", "interface pon0/1", "ont authmode mac-or-loid",
                      "ont add 1 mac-auth 0011.2233.4455", "ont add 2 loid-auth loid-two",
                      "ont add 3 mac-auth 0011.2233.4455", "exit", "exit",
                      "show ont register-statistics pon0/1", "show running-config", "write"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 11u) << s.transcript;
    EXPECT_EQ(s.out[2], "") << s.transcript;
    EXPECT_EQ(s.out[3], "") << s.transcript;
    EXPECT_EQ(s.out[4], "") << s.transcript;
    EXPECT_FALSE(has(s.out[3], "Not support")) << s.out[3];
    EXPECT_NE(s.out[5], "") << "the same MAC twice is refused";
    EXPECT_TRUE(has(s.out[8], "2  ")) << s.out[8];
    EXPECT_TRUE(has(s.out[9], " ont add 1 mac-auth 0011.2233.4455")) << s.out[9];
    EXPECT_TRUE(has(s.out[9], " ont add 2 loid-auth loid-two")) << s.out[9];
    EXPECT_FALSE(has(s.out[9], " ont add 3 ")) << s.out[9];
    EXPECT_TRUE(has(s.out[10], "[OK]")) << s.out[10];
    EXPECT_TRUE(has(box.file("etc/pon.conf"), " ont add 2 loid-auth loid-two"));

    box.restart_pon();
    ASSERT_FALSE(HasFatalFailure());
    auto again = box.cli({"show running-config", "show ont register-statistics pon0/1"});
    ASSERT_EQ(again.out.size(), 2u) << again.transcript;
    EXPECT_TRUE(has(again.out[0], " ont add 1 mac-auth 0011.2233.4455")) << again.out[0];
    EXPECT_TRUE(has(again.out[0], " ont add 2 loid-auth loid-two")) << again.out[0];
    EXPECT_TRUE(has(again.out[0], " ont authmode mac-or-loid")) << again.out[0];
    EXPECT_EQ(again.out[1], s.out[8]);
}

TEST(BoxAdmission, OamDebugSelectorIsAccepted) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    auto s = box.cli({"oam debug llid 1 1 1", "oam debug llid 0 2 all console"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 2u) << s.transcript;
    EXPECT_FALSE(has(s.out[0], "Not support")) << s.out[0];
    EXPECT_EQ(s.out[0], "") << s.transcript;
    EXPECT_EQ(s.out[1], "") << s.transcript;
}

} // namespace
