// LOIDs and passwords as ONUs report them, with characters the typed commands refuse: confirmed
// from the auto-find list, they are kept as the commands would take them ('_' for each such
// character), the ONUs come online, and the saved lines read back after a restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_fixture.h"

namespace {

using e2e::has;

TEST(OnuSentText, ReportedLoidsAreKeptAsTheirCommandReadsThem) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        std::string loid, password; // as the ONU reports them
        std::string kept;           // the words of the saved line
    } cases[] = {
        {"!bang", "pw?", "loid-auth _bang password-auth pw_ "},
        {".dot.", "ok", "loid-auth _dot_ password-auth ok "},
        {"in!side", "#hash#", "loid-auth in!side password-auth #hash# "},
        {"ctl\x01x", "p\xe9w", "loid-auth ctl_x password-auth p_w "},
    };
    auto s = box.cli({"configure terminal", "interface pon0/1", "ont authmode loid-password"});
    ASSERT_TRUE(s.ok) << s.transcript;
    int llid = 1;
    for (const auto &c : cases)
        EXPECT_EQ(box.ctl(e2e::onu_attach(llid++, "loid=" + c.loid + " password=" + c.password)),
                  "ok");
    const int n = static_cast<int>(std::size(cases));
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).autofind == n; }, 60000))
        << box.diagnostics();
    s = box.cli(
        {"configure terminal", "interface pon0/1", "ont confirm all loid-auth password-auth"});
    ASSERT_EQ(s.out.size(), 3u) << s.transcript;
    EXPECT_TRUE(has(s.out[2], "success: " + std::to_string(n))) << s.out[2];
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == n; }, 60000))
        << box.diagnostics();

    e2e::SavedRestart rt = e2e::write_and_restart(box);
    ASSERT_FALSE(HasFatalFailure());
    for (const auto &c : cases) EXPECT_TRUE(has(rt.before, c.kept)) << c.kept << "\n" << rt.before;
    EXPECT_EQ(rt.after, rt.before);
    // Every line was taken, and the ONUs are admitted again by what was saved.
    EXPECT_EQ(rt.refused, "") << box.pon_log();
    EXPECT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == n; }, 60000))
        << box.diagnostics();
}

} // namespace
