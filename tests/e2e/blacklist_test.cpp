// The static black list as an operator meets it: entries typed at the PON interface reach the
// chip's black list, and a chip that is reset has its black list written again when it comes
// back up. The ONU auto-aging settings are set, shown, written and read back after a restart.
#include <gtest/gtest.h>

#include <string>

#include "box_fixture.h"

namespace {

using e2e::has;
using e2e::lacks;
using e2e::prints;

std::string chip_list(e2e::Box &box, int chip, int pon) {
    return box.ctl("blacklist " + std::to_string(chip) + " " + std::to_string(pon));
}

long writes(const std::string &reply) {
    size_t at = reply.find("writes ");
    return at == std::string::npos ? -1 : atol(reply.c_str() + at + 7);
}

const char kMacA[] = "00:11:22:33:44:55";
const char kMacB[] = "00:11:22:33:44:66";

TEST(BlackList, EntriesReachTheChipAndComeBackAfterAChipReset) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    // pon0/6 is chip 1, PON 1.
    auto s = box.steps({
        {"configure terminal"},
        {"interface pon0/6"},
        {"ont black-list add 0011.2233.4455", prints("")},
        {"ont black-list add 0011.2233.4466"},
        {"end"},
        {"show ont black-list pon0/6 all", {has("00:11:22:33:44:55"), has("Total: 2")}},
    });
    ASSERT_TRUE(s.ok);
    std::string r;
    ASSERT_TRUE(e2e::eventually(
        [&] {
            r = chip_list(box, 1, 1);
            return r.find(kMacA) != std::string::npos && r.find(kMacB) != std::string::npos;
        },
        60000))
        << r << "\n"
        << box.diagnostics();
    EXPECT_EQ(std::string::npos, chip_list(box, 0, 1).find(kMacA)) << "the other chip";

    // A reset chip loses its list; once it is up again the driver has written it back.
    long before = writes(chip_list(box, 1, 1));
    ASSERT_EQ(0, box.ctl("reset 1").rfind("ok", 0));
    EXPECT_EQ(std::string::npos, chip_list(box, 1, 1).find(kMacA)) << "the reset emptied it";
    ASSERT_TRUE(e2e::eventually(
        [&] {
            r = chip_list(box, 1, 1);
            return r.find(kMacA) != std::string::npos && r.find(kMacB) != std::string::npos;
        },
        120000))
        << r << "\n"
        << box.diagnostics();
    EXPECT_GE(writes(r), before + 2);

    // A deleted entry leaves the chip's list too.
    s = box.cli({"configure terminal", "interface pon0/6", "ont black-list del 0011.2233.4455"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_TRUE(e2e::eventually(
        [&] {
            r = chip_list(box, 1, 1);
            return r.find(kMacA) == std::string::npos && r.find(kMacB) != std::string::npos;
        },
        60000))
        << r;
}

TEST(AutoAging, SettingsAreShownWrittenAndReadBack) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    auto s = box.steps({
        {"show ont auto-aging info", has("Auto-aging switch: OFF")},
        {"configure terminal"},
        {"ont auto-aging switch on"},
        {"ont auto-aging time 45"},
        {"ont auto-aging scan-interval 3"},
        {.line = "ont auto-aging time 0",
         .out = has("%"),
         .why = "0 days is outside the command's range"},
        {"end"},
        {"show ont auto-aging info",
         {has("Auto-aging switch: ON"), has("Auto-aging time: 45 day(s)"),
          has("Auto-aging scan-interval: 3 day(s)")}},
        {"write"},
    });
    ASSERT_TRUE(s.ok);
    std::string saved = box.file("etc/pon.conf");
    EXPECT_NE(saved.find("ont auto-aging switch on\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ont auto-aging scan-interval 3\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ont auto-aging time 45\n"), std::string::npos) << saved;

    box.restart_pon();
    ASSERT_FALSE(HasFatalFailure());
    auto again = box.steps({
        {"show ont auto-aging info", prints(s.out.at(7))},
        {"configure terminal"},
        {"ont auto-aging switch off"},
        {"end"},
        {"show ont auto-aging info", has("Auto-aging switch: OFF")},
        {"show running-config", lacks("auto-aging")},
    });
    ASSERT_TRUE(again.ok);
}

} // namespace
