// pon restarted on a live box, and a chip reset behind its back: the chips are configured
// again without a request timing out, enabled, their ports restored, and the PON interfaces'
// saved settings are back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "box_fixture.h"

namespace {

using e2e::has;

constexpr int kSysEnable = 270; // opcodes boardsim counts
constexpr int kSysDisable = 269;
constexpr int kLaserSet = 81;

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// Both chips went through a Link-Up configuration since the counts were taken and are enabled.
bool configured_since(e2e::Box &box, const int disable0[2]) {
    for (int chip = 0; chip < 2; chip++)
        if (box.requests(chip, kSysDisable) <= disable0[chip] || box.field(chip, "enabled") != 1)
            return false;
    return true;
}

TEST(BoxRestart, PonRestartedOnALiveBoxConfiguresBothChipsAgain) {
    e2e::Box box;
    e2e::BoxOptions o;
    o.config = "interface pon0/2\n"
               " shutdown\n"
               " ont authmode mac\n"
               " ont add 5 mac-auth 0011.2233.4466\n"
               "!\n"
               "interface pon0/6\n"
               " shutdown\n"
               "!\n";
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    int before[2] = {0, 0};
    ASSERT_TRUE(e2e::eventually([&] { return configured_since(box, before); }, 60000))
        << box.diagnostics();
    auto first =
        box.steps({{"show running-config",
                    {has("interface pon0/2"), has(" ont authmode mac"),
                     has(" ont add 5 mac-auth 0011.2233.4466"), has("interface pon0/6")}}});
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(count(box.pon_log(), "refused"), count(box.pon_log(), ", 0 refused"))
        << box.pon_log();

    int disable0[2] = {box.requests(0, kSysDisable), box.requests(1, kSysDisable)};
    box.restart_pon();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(e2e::eventually([&] { return configured_since(box, disable0); }, 60000))
        << box.diagnostics();
    std::string said = box.diagnostics();
    EXPECT_FALSE(has(said, " ret 5")) << "a request timed out\n" << said;
    EXPECT_FALSE(has(said, "error(5)")) << said;
    auto again = box.steps({{"show running-config", e2e::prints(first.out.at(0))}});
    ASSERT_TRUE(again.ok);
}

TEST(BoxRestart, AChipResetAfterTheRestoreIsEnabledAndItsPortsRestored) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    int none[2] = {0, 0};
    ASSERT_TRUE(e2e::eventually([&] { return configured_since(box, none); }, 60000))
        << box.diagnostics();
    // Resets at several moments after the restore signal, so that some land while its work or
    // the chip's own Link-Up work runs.
    for (int delay_ms : {0, 20, 60, 150, 400}) {
        SCOPED_TRACE(delay_ms);
        int enable0 = box.requests(1, kSysEnable), laser0 = box.requests(1, kLaserSet);
        box.stop_pon();
        box.start_pon(); // sends the restore signal once the vty answers
        ASSERT_FALSE(HasFatalFailure());
        if (delay_ms) usleep(useconds_t(delay_ms) * 1000);
        int disable0[2] = {box.requests(0, kSysDisable), box.requests(1, kSysDisable)};
        ASSERT_EQ(box.ctl("reset 1"), "ok");
        ASSERT_TRUE(e2e::eventually(
            [&] {
                return box.requests(1, kSysDisable) > disable0[1] && box.field(1, "enabled") == 1 &&
                       box.requests(1, kSysEnable) > enable0 &&
                       box.requests(1, kLaserSet) >= laser0 + 8;
            },
            60000))
            << box.ctl("state 1") << "\n"
            << box.diagnostics();
    }
}

} // namespace
