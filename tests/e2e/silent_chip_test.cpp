// A chip that stops answering: the shows say that what they could not read is not known, the
// first unanswered request costs its three sends and the ones behind it fail at once, and once
// the chip answers again the shows are whole again.
#include <gtest/gtest.h>

#include "box_fixture.h"

namespace {

using e2e::has;

TEST(SilentChip, ShowsSayWhatTheyCouldNotReadAndTheChipIsFoundAgain) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    // Both chips answer once the second one is configured too.
    std::string healthy;
    EXPECT_TRUE(e2e::eventually(
        [&] {
            auto r = box.cli({"show pon-port state all"});
            healthy = r.out.empty() ? "" : r.out[0];
            return r.out.size() == 1 && healthy.find("did not answer") == std::string::npos;
        },
        60000))
        << healthy;

    for (int chip : {0, 1})
        ASSERT_EQ(box.ctl("policy " + std::to_string(chip) + " any drop=-1"), "ok");
    auto s = box.steps({
        {"show pon-port state all",
         has("The chip did not answer for port(s) 1 2 3 4 5 6 7 8: their state is "
             "not known.")},
        {"show pon-port state pon0/1",
         {has("Optical Module status            : Unknown"),
          has("The chip did not answer for this port")}},
    });
    ASSERT_TRUE(s.ok);

    for (int chip : {0, 1}) ASSERT_EQ(box.ctl("policy " + std::to_string(chip) + " clear"), "ok");
    EXPECT_TRUE(e2e::eventually(
        [&] {
            auto r = box.cli({"show pon-port state all"});
            return r.out.size() == 1 && r.out[0].find("did not answer") == std::string::npos;
        },
        60000));
}

} // namespace
