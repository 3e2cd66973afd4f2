// The ONT classification commands as an operator types them (installed with PON_ACL_COMMANDS=1):
// every form reaches its handler in the daemon - none is unknown or unserved.
#include <gtest/gtest.h>
#include <signal.h>

#include "box_fixture.h"

namespace {

using e2e::has;
using e2e::lacks;

TEST(ClassifBox, CommandsReachTheirHandlers) {
    e2e::Box box;
    e2e::BoxOptions o;
    o.pon_env = {{"PON_ACL_COMMANDS", "1"}};
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    // Every line reaches a handler of its own: none is unknown or unsupported.
    const e2e::Expect handled = {lacks("% Unknown command"), lacks("Not support")};
    auto s = box.steps({
        {"show acl 9000", handled},
        {"show ont port classification 1 eth 1", handled},
        {"show ont port classification 1 eth all", handled},
        {"configure terminal", handled},
        {"ont access-list 100", handled},
        {"rule 1 match cos equal 3", handled},
        {"no rule all", handled},
        {"exit", handled},
        {"no acl 9000", handled},
        {"interface pon0/1", handled},
        {"ont port classification 1 eth 1 acl 9000 rule 1", handled},
        {"ont access-list ?", {handled, has("<1-5000>")}},
    });
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(kill(box.pon_pid(), 0) == 0) << box.diagnostics();
}

} // namespace
