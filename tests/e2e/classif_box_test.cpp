// The ONT classification commands as an operator types them (installed with PON_ACL_COMMANDS=1):
// every form reaches its handler in the daemon - none is unknown or unserved.
#include <gtest/gtest.h>
#include <signal.h>

#include "box_fixture.h"

namespace {

TEST(ClassifBox, CommandsReachTheirHandlers) {
    e2e::Box box;
    e2e::BoxOptions o;
    o.pon_env = {{"PON_ACL_COMMANDS", "1"}};
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    auto s = box.cli({"show acl 9000", "show ont port classification 1 eth 1",
                      "show ont port classification 1 eth all", "configure terminal",
                      "ont access-list 100", "rule 1 match cos equal 3", "no rule all", "exit",
                      "no acl 9000", "interface pon0/1",
                      "ont port classification 1 eth 1 acl 9000 rule 1", "ont access-list ?"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 12u) << s.transcript;
    for (size_t i = 0; i < s.out.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.out[i].find("% Unknown command"), std::string::npos) << s.transcript;
        EXPECT_EQ(s.out[i].find("Not support"), std::string::npos) << s.transcript;
    }
    EXPECT_NE(s.out[11].find("<1-5000>"), std::string::npos) << s.out[11];
    EXPECT_TRUE(kill(box.pon_pid(), 0) == 0) << box.diagnostics();
}

} // namespace
