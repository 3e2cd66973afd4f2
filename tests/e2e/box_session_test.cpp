// The operator's session through the shared fixture: lines typed over telnet reach pon's
// command tree, help answers without running anything, and what `write` saved is there again
// after pon restarts while boardsim and the NSM peer stay up.
#include <gtest/gtest.h>

#include "box_fixture.h"

namespace {

TEST(BoxSession, TypedLinesHelpWriteAndRestart) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());

    auto s = box.cli({"configure terminal", "dba-profile profile-id 7", "type4 max 2000", "commit",
                      "exit", "wri?", "write", "show running-config"});
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.out.size(), 8u) << s.transcript;
    EXPECT_NE(s.out[5].find("write"), std::string::npos) << s.out[5];
    EXPECT_NE(s.out[6].find("[OK]"), std::string::npos) << s.out[6];
    EXPECT_NE(s.out[7].find("dba-profile profile-id 7"), std::string::npos) << s.out[7];
    EXPECT_NE(box.file("etc/pon.conf").find("dba-profile profile-id 7"), std::string::npos);

    box.restart_pon();
    ASSERT_FALSE(HasFatalFailure());
    auto again = box.cli({"show running-config"});
    ASSERT_EQ(again.out.size(), 1u) << again.transcript;
    EXPECT_EQ(again.out[0], s.out[7]);
}

} // namespace
