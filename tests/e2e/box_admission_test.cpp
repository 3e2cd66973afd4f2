// ONU admission as an operator meets it on the box: entries added by MAC and by LOID reach the
// driver's authorisation table, are written, and are there again after pon restarts on the file
// it wrote; the OAM debug selector reaches the OAM stack.
#include <gtest/gtest.h>

#include "box_fixture.h"

namespace {

using e2e::has;
using e2e::lacks;
using e2e::prints;
using e2e::prints_something;

TEST(BoxAdmission, AddedOntsAreWrittenAndBackAfterRestart) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());

    auto s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont authmode mac-or-loid", prints("")},
        {"ont add 1 mac-auth 0011.2233.4455", {prints(""), lacks("Not support")}},
        {"ont add 2 loid-auth loid-two", prints("")},
        {.line = "ont add 3 mac-auth 0011.2233.4455",
         .out = prints_something(),
         .why = "the same MAC twice is refused"},
        {"exit"},
        {"exit"},
        {"show ont register-statistics pon0/1", has("2  ")},
        {"show running-config",
         {has(" ont add 1 mac-auth 0011.2233.4455"), has(" ont add 2 loid-auth loid-two"),
          lacks(" ont add 3 ")}},
        {"write", has("[OK]")},
    });
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(has(box.file("etc/pon.conf"), " ont add 2 loid-auth loid-two"));

    box.restart_pon();
    ASSERT_FALSE(HasFatalFailure());
    auto again = box.steps({
        {"show running-config",
         {has(" ont add 1 mac-auth 0011.2233.4455"), has(" ont add 2 loid-auth loid-two"),
          has(" ont authmode mac-or-loid")}},
        {"show ont register-statistics pon0/1", prints(s.out.at(8))},
    });
    ASSERT_TRUE(again.ok);
}

TEST(BoxAdmission, OamDebugSelectorIsAccepted) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    auto s = box.steps({
        {"oam debug llid 1 1 1", {lacks("Not support"), prints("")}},
        {"oam debug llid 0 2 all console", prints("")},
    });
    ASSERT_TRUE(s.ok);
}

} // namespace
