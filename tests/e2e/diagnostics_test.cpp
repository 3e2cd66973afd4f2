// What the box logs about its chips: the registration lines of each chip, and the answers a chip
// sends through the wrong port dropped with a line in the log at a limited rate.
#include <gtest/gtest.h>

#include "box_fixture.h"
#include "platform/lyr/lyr_sys.h"

namespace {

size_t count_of(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST(Diagnostics, RegistrationLinesOfEachChipAndWrongSendersLoggedAtALimitedRate) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    std::string log = box.pon_log();
    // A chip's registration is said when its record is made and again when its first
    // confirming hello comes; a third time only after its record went (the transfer frees it,
    // or the chip left).
    for (const char *id : {"0x00000001", "0x00000002"}) {
        const std::string reg = std::string("OLT registration: Device ID ") + id;
        size_t at = log.find(reg);
        EXPECT_NE(at, std::string::npos) << log;
        int in_life = 0;
        size_t prev = std::string::npos;
        for (; at != std::string::npos; prev = at, at = log.find(reg, at + 1)) {
            if (prev != std::string::npos) {
                std::string between = log.substr(prev, at - prev);
                if (between.find("free olt") != std::string::npos ||
                    between.find("deregistration") != std::string::npos)
                    in_life = 0;
            }
            EXPECT_LE(++in_life, 2) << "registration of " << id << " said too often:\n" << log;
        }
    }
    // The registration lines are in the log, not on standard output.
    EXPECT_EQ(box.file("pon.out").find("OLT registration"), std::string::npos)
        << box.file("pon.out");

    // Reading the forwarding table writes nothing to the log.
    size_t before = box.pon_log().size();
    auto r = box.cli({"show mac-address port epon pon0/1 with-ont-location"});
    EXPECT_TRUE(r.ok) << r.transcript;
    EXPECT_EQ(box.pon_log().substr(before).find("FDB"), std::string::npos)
        << box.pon_log().substr(before);

    ASSERT_EQ(box.ctl("policy 0 any otherport"), "ok");
    uint64_t t0 = lyr_now_ms();
    for (int i = 0; i < 3; ++i) box.cli({"show pon-port state all"});
    ASSERT_TRUE(e2e::eventually(
        [&] { return box.pon_log().find("sdk: drop ") != std::string::npos; }, 60000))
        << box.pon_log();
    uint64_t seconds = (lyr_now_ms() - t0) / 1000;
    log = box.pon_log();
    EXPECT_LE(count_of(log, "sdk: drop "), seconds + 2) << log;
    ASSERT_EQ(box.ctl("policy 0 clear"), "ok");
}

} // namespace
