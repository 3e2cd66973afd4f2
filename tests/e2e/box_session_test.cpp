// The operator's session through the shared fixture: lines typed over telnet reach pon's
// command tree, help answers without running anything, and what `write` saved is there again
// after pon restarts while boardsim and the NSM peer stay up. The steps of a table are each
// checked against their own line's output, and a failure names the step.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "box_fixture.h"

namespace {

using e2e::anything;
using e2e::has;
using e2e::lacks;
using e2e::matches;
using e2e::prints;
using e2e::prints_something;
using e2e::says;

TEST(BoxSession, TypedLinesHelpWriteAndRestart) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());

    auto s = box.steps({
        {"configure terminal"},
        {"dba-profile profile-id 7"},
        {"type4 max 2000"},
        {"commit"},
        {"exit"},
        {"wri?", has("write")},
        {"write", has("[OK]")},
        {"show running-config", has("dba-profile profile-id 7")},
    });
    ASSERT_TRUE(s.ok);
    EXPECT_NE(box.file("etc/pon.conf").find("dba-profile profile-id 7"), std::string::npos);

    box.restart_pon();
    ASSERT_FALSE(HasFatalFailure());
    auto again = box.steps({{"show running-config", prints(s.out.back())}});
    ASSERT_TRUE(again.ok);
}

// What each check of a step takes and refuses.
TEST(BoxSession, StepChecks) {
    struct Case {
        e2e::Expect expect;
        std::string out;
        bool passes;
    };
    const Case cases[] = {
        {prints("ok\n"), "ok\n", true},
        {prints("ok\n"), "ok", false},
        {prints("ok"), "ok\n", false},
        {prints(""), "", true},
        {prints(""), "\n", false},
        {says("ok"), "ok", true},
        {says("ok"), "ok\n", true},
        {says("ok"), "ok\n\n", false},
        {says("ok"), " ok\n", false},
        {has("b c"), "a b c d", true},
        {has("b c"), "a b  c d", false},
        {lacks("x"), "a b c", true},
        {lacks("b"), "a b c", false},
        {matches("^a [bx] c$"), "a b c", true},
        {matches("^b"), "a b c", false},
        {{has("a"), lacks("z")}, "a b c", true},
        {{has("a"), has("z"), has("b")}, "a b c", false},
        {prints_something(), "\n", true},
        {prints_something(), "", false},
        {anything(), "whatever", true},
        {e2e::Expect::that("two lines",
                           [](const std::string &o) { return e2e::count(o, "\n") == 2; }),
         "a\nb\n", true},
    };
    for (size_t i = 0; i < std::size(cases); i++)
        EXPECT_EQ(cases[i].expect.fault(cases[i].out).empty(), cases[i].passes)
            << "case " << i << ": " << cases[i].expect.fault(cases[i].out);
    // A failure names what it missed, not what it found.
    std::string fault = e2e::Expect{has("a"), has("z"), has("b")}.fault("a b c");
    EXPECT_TRUE(has(fault, "\"z\"") && !has(fault, "\"a\"") && !has(fault, "\"b\"")) << fault;
}

// Each step is checked against what its own line printed, and only the steps that fail fail the
// test, each named by its number and line; steps a session ended before fail too.
TEST(BoxSession, StepsNameTheOneThatFails) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    const std::string frame =
        "==================================================================\n";
    testing::TestPartResultArray failed;
    {
        testing::ScopedFakeTestPartResultReporter catcher(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failed);
        box.steps({
            {"show vlan-pool all", prints(frame)},
            {"configure terminal", prints("")},
            {"vlan-pool modify 9 start-vid 1 end-vid 2", prints("")},
            {.line = "vlan-pool modify 8 start-vid 1 end-vid 2",
             .out = has("no such answer"),
             .why = "its own reason"},
            {"vlan-pool modify 7 start-vid 1 end-vid 2", says("The VLAN pool does not exists")},
        });
    }
    ASSERT_EQ(failed.size(), 2);
    EXPECT_TRUE(has(failed.GetTestPartResult(0).message(),
                    "step 3 of 5, \"vlan-pool modify 9 start-vid 1 end-vid 2\":\n"
                    "  wanted exactly \"\"\n"
                    "  it printed \"The VLAN pool does not exists\\n\""))
        << failed.GetTestPartResult(0).message();
    EXPECT_TRUE(has(failed.GetTestPartResult(1).message(),
                    "step 4 of 5, \"vlan-pool modify 8 start-vid 1 end-vid 2\" (its own reason)"))
        << failed.GetTestPartResult(1).message();
    for (int i = 0; i < failed.size(); i++)
        EXPECT_TRUE(failed.GetTestPartResult(i).nonfatally_failed());

    // The session ends with the vty's exit: the step after it was never typed.
    testing::TestPartResultArray unreached;
    {
        testing::ScopedFakeTestPartResultReporter catcher(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &unreached);
        box.steps({{"exit"}, {"show vlan-pool all", prints(frame)}});
    }
    ASSERT_EQ(unreached.size(), 1);
    EXPECT_TRUE(has(unreached.GetTestPartResult(0).message(),
                    "step 2 of 2, \"show vlan-pool all\": the session ended before it"))
        << unreached.GetTestPartResult(0).message();
}

} // namespace
