// Optical-alarm profiles through the commands: add, modify and delete with their refusals, the
// decimal input, the show, and the running configuration read back to the same store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "profiles/opticalAlarmProfile.h"
#include "tests/profiles/profile_cli_fixture.h"

namespace {

class OpticalAlarm : public profile_test {};

// A failed get is a non-fatal failure, so the caller still receives a block; it is zeroed first so
// that its fields then read as 0 and not as whatever the stack held. The two null pointers leave
// the name and the count unasked for.
optical_alarm_thresholds block(uint16_t n) {
    optical_alarm_thresholds b;
    memset(&b, 0, sizeof b);
    EXPECT_EQ(0u, qel_epon_optical_alarmprofile_get(n, nullptr, nullptr, &b));
    return b;
}

// Values are kept as hundredths in an integer. 0.29 has to give 29, where a double product 0.29 *
// 100 cut to an integer would give 28. A third decimal, a leading zero, an exponent, a plus sign
// or a bare point is refused, as is a number too large for the result.
TEST(OpticalAlarmParse, TextsThatPrintBackAlikeAreTakenExactly) {
    struct {
        const char *text;
        int rc;
        int32_t value;
    } cases[] = {
        {"12", 0, 1200},        {"-3.5", 0, -350}, {"0.25", 0, 25},  {"0.29", 0, 29},
        {"-25.50", 0, -2550},   {"0", 0, 0},       {"-0.0", 0, 0},   {"10000", 0, 1000000},
        {"1.", -1, 0},          {"+1", -1, 0},     {"1.234", -1, 0}, {"01", -1, 0},
        {"1e2", -1, 0},         {"-0", -1, 0},     {".5", -1, 0},    {"", -1, 0},
        {"99999999999", -1, 0},
    };
    for (auto &c : cases) {
        // 7 is a value that no accepted case expects, so a call that returns 0 without writing its
        // result is noticed.
        int32_t v = 7;
        EXPECT_EQ(c.rc, parseFloatStrTo100xInt(c.text, &v)) << c.text;
        // After a refusal only the return code is checked; what v then holds is left open.
        if (c.rc == 0) {
            EXPECT_EQ(c.value, v) << c.text;
        }
    }
}

TEST_F(OpticalAlarm, AddModifyDeleteAndTheirRefusals) {
    isolated([](profile_env &e) {
        // The name ends in 4, so number 3 is refused it, while number 4 takes it in the next step.
        EXPECT_EQ("ERROR: The optical alarm profile name is invalid\r\n",
                  e.run("optical-alarm-profile profile-id 3 profile-name optical-alarm-profile_4"));
        EXPECT_EQ("", e.run("optical-alarm-profile profile-id 4 profile-name "
                            "optical-alarm-profile_4 rx-power-high-alarm -25.5 -26"));
        // Entry 0 is the rx-power-high-alarm pair in hundredths: -25.5 is stored as -2550 and the
        // restore value -26 as -2600.
        EXPECT_EQ(-2550, block(4).entry[0].threshold);
        EXPECT_EQ(-2600, block(4).entry[0].restore);
        EXPECT_EQ(1u, block(4).entry[0].enabled);
        // Forms without members are no tie: add and modify read them.
        EXPECT_EQ("", e.run("optical-alarm-profile profile-id 2 profile-name two"));
        EXPECT_EQ("", e.run("optical-alarm-profile modify profile-id 2"));
        EXPECT_EQ("ERROR: The optical alarm profile name is invalid\r\n",
                  e.run("optical-alarm-profile profile-id 5 profile-name two"));
        // The first pair, 10 and 9, is readable, but 1.234 has a third decimal. An add is all or
        // nothing, so the good pair must not leave a profile 5 behind.
        EXPECT_EQ("ERROR: input params error.\r\n",
                  e.run("optical-alarm-profile profile-id 5 profile-name five bias-high-warning 10 "
                        "9 bias-low-warning 1.234 1"));
        EXPECT_EQ(78u, qel_epon_optical_alarmprofile_is_exist(5));
        // A name longer than the field is refused, never cut into another profile's name.
        EXPECT_EQ(
            "ERROR: The profile name is too long.\r\n",
            e.run("optical-alarm-profile profile-id 10 profile-name optical-alarm-profile_10"));
        // The refused name has 24 characters, one more than the 23 accepted below. Cut to 23 it
        // would read optical-alarm-profile_1, a name of the form that belongs to number 1.
        EXPECT_EQ(78u, qel_epon_optical_alarmprofile_is_exist(10));
        EXPECT_EQ("ERROR: The profile name is too long.\r\n",
                  e.run("optical-alarm-profile modify profile-id 4 profile-name " +
                        std::string(24, 'n') + " bias-high-alarm 10 9"));
        EXPECT_EQ(0u, block(4).entry[4].enabled); // nothing of the refused line is applied
        EXPECT_EQ(
            "", e.run("optical-alarm-profile profile-id 11 profile-name " + std::string(23, 'n')));
        // Bias above 655.35 mA is kept whole.
        EXPECT_EQ("", e.run("optical-alarm-profile modify profile-id 2 profile-name deux "
                            "bias-high-alarm 1000 900.5"));
        // 1000 mA is 100000 hundredths, which a 16-bit field, ending at 65535, could not hold.
        EXPECT_EQ(100000, block(2).entry[4].threshold);
        EXPECT_EQ(90050, block(2).entry[4].restore);
        // Unlike an add, a modify works through its options in the order of the line: the
        // low-alarm pair 3 2 is stored before the x in the high-alarm pair stops it.
        EXPECT_EQ("ERROR: input params error.\r\n",
                  e.run("optical-alarm-profile modify profile-id 2 voltage-low-alarm 3 2 "
                        "voltage-high-alarm 5 x"));
        EXPECT_EQ(1u, block(2).entry[7].enabled); // kept what came before the faulty value
        EXPECT_EQ(0u, block(2).entry[6].enabled);

        EXPECT_EQ(4u, qel_epon_optical_alarmprofile_delete_by_id(0));
        // A raised count makes profile 2 a bound one. Until it is lowered again, changes and
        // deletion are refused, and the refused modify must leave its entry disabled.
        ASSERT_EQ(0u, gax_gpon_optical_alarmprofile_counter_plus(2));
        EXPECT_EQ("ERROR: The optical alarm profile has been bound\r\n",
                  e.run("optical-alarm-profile modify profile-id 2 temperature-low-alarm 1 2"));
        EXPECT_EQ(0u, block(2).entry[9].enabled);
        EXPECT_EQ("ERROR: The optical alarm profile has been bound\r\n",
                  e.run("no optical-alarm-profile profile-id 2"));
        // The setter makes the bound check itself, so callers that do not come through the command
        // are held to it too. 79 stands for a bound profile and 78, after the deletion, for a
        // missing one.
        EXPECT_EQ(79u, qel_epon_optical_alarmprofile_modify_temp_wl(2, 1, 2));
        ASSERT_EQ(0u, gax_gpon_optical_alarmprofile_counter_minus(2));
        EXPECT_EQ("", e.run("no optical-alarm-profile profile-id 2"));
        EXPECT_EQ("ERROR: The optical alarm profile does not exist\r\n",
                  e.run("no optical-alarm-profile profile-id 2"));
        EXPECT_EQ(78u, qel_epon_optical_alarmprofile_modify_temp_wl(2, 1, 2));
    });
}

TEST_F(OpticalAlarm, ShowListsEveryThreshold) {
    isolated([](profile_env &e) {
        e.quiet({"optical-alarm-profile profile-id 1 profile-name one temperature-high-alarm "
                 "70 65.25"});
        const std::string R =
            "=====================================================================\r\n";
        std::string want = R +
                           "  Profile-ID    : 1\r\n  Profile-name  : one\r\n"
                           "  Binding times : 0\r\n" +
                           R;
        const char *q[] = {"Rx optical power", "Tx optical power", "Bias current",
                           "Supply voltage"};
        const char *lv[] = {"high alarm", "low alarm", "high warning", "low warning"};
        // Quantity outside and level inside gives the sixteen disabled entries in the order in
        // which the show prints them.
        for (const char *x : q)
            for (const char *l : lv) {
                // The label is padded to 54 characters so that the colons line up: "Bias current
                // low alarm" has 22 and gets 32 blanks.
                std::string head = std::string(x) + " " + l;
                want += "  " + head + std::string(54 - head.size(), ' ') + ": disable\r\n";
            }
        // An enabled threshold takes two lines, value and restore value, each with two decimals; a
        // disabled one takes a single line.
        want += "  Temperature high alarm threshold (C)                  : 70.00\r\n"
                "  Temperature high alarm retore threshold (C)           : 65.25\r\n"
                "  Temperature low alarm                                 : disable\r\n"
                "  Temperature high warning                              : disable\r\n"
                "  Temperature low warning                               : disable\r\n" +
                R + R;
        EXPECT_EQ(want, e.run("show optical-alarm-profile profile-id 1"));
        EXPECT_EQ("", e.run("show optical-alarm-profile profile-id 1 bound-info"));
        EXPECT_EQ("ERROR: The optical alarm profile does not exist\r\n",
                  e.run("show optical-alarm-profile profile-id 9"));
    });
}

TEST_F(OpticalAlarm, RunningConfigurationReadsBackToTheSameStore) {
    // Writes each existing profile as number, name and the raw bytes of its thresholds. Missing
    // numbers are skipped, so which profiles exist is compared as well.
    auto snapshot = [] {
        std::string s;
        for (uint16_t n = 0; n < OPTICAL_ALARM_PROFILE_NUM; ++n) {
            char name[OPTICAL_PROFILE_NAME_SIZE];
            optical_alarm_thresholds b;
            if (qel_epon_optical_alarmprofile_get(n, name, nullptr, &b) != 0) continue;
            s += std::to_string(n) + ":" + name + ":";
            // The length is passed because the bytes contain zeros, at which a plain string append
            // would stop.
            s.append(reinterpret_cast<const char *>(&b), sizeof b);
        }
        return s;
    };
    round_trip(snapshot, [&](profile_env &e) {
        // A fresh store writes nothing, although profile 0 is already there to be modified.
        EXPECT_EQ("", e.running());
        e.quiet({"optical-alarm-profile modify profile-id 0 profile-name zero rx-power-low-alarm "
                 "-30 -29.5",
                 "optical-alarm-profile modify profile-id 0 tx-power-high-warning 5 4",
                 "optical-alarm-profile profile-id 3 profile-name both voltage-high-alarm 3.6 3.5 "
                 "bias-low-alarm 0.29 1",
                 "optical-alarm-profile modify profile-id 3 rx-power-high-warning -8 -9",
                 "optical-alarm-profile profile-id 7 profile-name warn temperature-low-warning "
                 "-10 -5",
                 "optical-alarm-profile profile-id 9 profile-name bare"});
        std::string text = e.running();
        // The order is the store's and not that of the input: profile 3 was given voltage before
        // bias and comes out with bias first. Alarms share the line with the name and warnings
        // follow on a modify line, but profile 7, which has only a warning, carries it on its
        // first line.
        EXPECT_EQ("optical-alarm-profile modify profile-id 0 profile-name zero rx-power-low-alarm "
                  "-30.00 -29.50 \n"
                  "optical-alarm-profile modify profile-id 0 tx-power-high-warning 5.00 4.00 \n"
                  "!\n"
                  "optical-alarm-profile profile-id 3 profile-name both bias-low-alarm 0.29 1.00 "
                  "voltage-high-alarm 3.60 3.50 \n"
                  "optical-alarm-profile modify profile-id 3 rx-power-high-warning -8.00 -9.00 \n"
                  "!\n"
                  "optical-alarm-profile profile-id 7 profile-name warn temperature-low-warning "
                  "-10.00 -5.00 \n"
                  "!\n"
                  "optical-alarm-profile profile-id 9 profile-name bare \n"
                  "!\n",
                  text);
        return text;
    });
}

} // namespace
