// The catalogue registered for each customer variant, and the dormant alarm/event list.
#include "alarm_doubles.h"

#include "core/eponAlarm.h"
#include "core/utilities.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The variant must be set before qel_epon_alarm_init(), whose registrations depend on it. The
// first take_registrations() result is dropped so that earlier records stay out of the list, and
// the code goes back to 0 for later tests.
std::vector<std::string> registered(uint32_t variant) {
    install_report_recorder();
    take_registrations();
    gax_customer_code = variant;
    qel_epon_alarm_init();
    gax_customer_code = 0;
    return take_registrations();
}

// rfind() from position 0 matches only at the start of the string. The prefix "alarm 0x" therefore
// leaves out "alarm-recovers 0x", and a space after a full id keeps longer ids from matching.
size_t count_prefix(const std::vector<std::string> &v, const std::string &p) {
    return size_t(std::count_if(v.begin(), v.end(),
                                [&](const std::string &s) { return s.rfind(p, 0) == 0; }));
}

bool has(const std::vector<std::string> &v, const std::string &s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Compared as a whole with the end of the variant 0 list, so the order of these 13 entries matters
// as well as their text.
const std::vector<std::string> kCorrelations = {
    "event-recovers 0x80030001 0x30009",
    "event-recovers 0x80030001 0x30014",
    "event-recovers 0x80030001 0x230004",
    "event-recovers 0x80030002 0x30003",
    "event-recovers 0x80030002 0x3000a",
    "event-recovers 0x80030002 0x3000b",
    "event-recovers 0x80030002 0x3000c",
    "event-recovers 0x80030002 0x3000d",
    "event-recovers 0x80030002 0x40001",
    "event-recovers 0x80030002 0x40003",
    "event-recovers 0x80030002 0x40002",
    "alarm-recovers 0x20004 0x20005",
    "subordination 0x20004",
};

} // namespace

// The order is part of the check: alarms at 0-28, events at 29-31, correlations from 32 on, 45
// entries in all.
TEST(AlarmCatalogue, RunningDaemonRegistersTwentyNineAlarmsAndThreeEvents) {
    auto r = registered(0);
    EXPECT_EQ(29u, count_prefix(r, "alarm 0x"));
    EXPECT_EQ(3u, count_prefix(r, "event 0x"));
    // Stops the test here if the list is too short, before the fixed indexes below could run past
    // its end.
    ASSERT_GE(r.size(), 32u + kCorrelations.size());
    EXPECT_EQ("alarm 0x2000d \"Pon los alarm raise\" \"Pon los alarm clear\" 2 202", r[0]);
    EXPECT_EQ("alarm 0x20004 \"pon port link down\" \"pon port link up\" 2 204", r[1]);
    EXPECT_EQ("alarm 0x20005 \"The number of register llid is exceeded\" \"The number of register "
              "llid recovers to the normal range\" 4 205",
              r[2]);
    EXPECT_EQ("alarm 0x30009 \"onu power down\" \"onu power on\" 4 310", r[12]);
    EXPECT_EQ("alarm 0x240004 \"The performance statistics upper crossed\" \"The performance "
              "statistics upper canceled\" 1 315",
              r[27]);
    EXPECT_EQ("event 0x80030003 \"deviceReset\" 4 10001", r[29]);
    EXPECT_EQ("event 0x80030001 \"onu is online\" 4 13001", r[30]);
    EXPECT_EQ("event 0x80030002 \"onu is offline\" 4 13002", r[31]);
    EXPECT_EQ(kCorrelations, std::vector<std::string>(r.begin() + 32, r.end()));
    EXPECT_EQ(0u, count_prefix(r, "event 0x8002"));
}

// Variant 3 reports the port's link and los changes as four events at the front of the list
// instead of as alarms.
TEST(AlarmCatalogue, VariantsChangeOnlyTheirEntries) {
    auto v3 = registered(3);
    EXPECT_FALSE(has(v3, "alarm 0x2000d \"Pon los alarm raise\" \"Pon los alarm clear\" 2 202"));
    EXPECT_EQ(0u, count_prefix(v3, "alarm 0x20004 "));
    EXPECT_EQ(0u, count_prefix(v3, "alarm 0x20002 "));
    ASSERT_GE(v3.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{"event 0x80020001 \"pon port link up\" 4 100001",
                                        "event 0x80020002 \"pon port link down\" 4 100002",
                                        "event 0x80020005 \"pon port los raise\" 4 100005",
                                        "event 0x80020006 \"pon port los clear\" 4 100006"}),
              std::vector<std::string>(v3.begin(), v3.begin() + 4));
    // This correlation is still registered, although the alarm 0x20004 it names is not.
    EXPECT_TRUE(has(v3, "alarm-recovers 0x20004 0x20005"));

    auto v1 = registered(1);
    // The text and numbers are those variant 0 gives 0x2000d; only the id differs.
    EXPECT_EQ("alarm 0x20002 \"Pon los alarm raise\" \"Pon los alarm clear\" 2 202", v1[0]);
    EXPECT_EQ(0u, count_prefix(v1, "alarm 0x2000d "));

    auto v4 = registered(4);
    EXPECT_TRUE(has(v4, "event 0x80030001 \"onu is registered\" 4 13001"));
    EXPECT_TRUE(has(v4, "event 0x80030002 \"onu is deregistered\" 4 13002"));
}

// With every hook empty, the registration calls must still return 0. The two report calls have no
// result to check; they pass by returning.
TEST(AlarmCatalogue, EmptyHooksKeepNothing) {
    gax_alarm_hook_table = gax_alarm_hooks{};
    EXPECT_EQ(0, gax_alarm_registration_create(1, "a", "b", 1, 1));
    EXPECT_EQ(0, gax_event_registration_create(2, "c", 4, 2));
    EXPECT_EQ(0, gax_event_register_correlation_recover(2, 1));
    EXPECT_EQ(0, gax_alarm_register_correlation_recover(1, 3));
    EXPECT_EQ(0, gax_alarm_register_subordination_clear(1));
    alarm_source src{};
    gax_alarm(1, 1, &src);
    gax_event_additionText(2, &src, nullptr, 0);

    EXPECT_EQ(nullptr, alarm_event_get_by_id(7));
    alarm_event_entry a{}, b{};
    a.id = 7;
    b.id = 9;
    EXPECT_EQ(0, alarm_event_reg(&a));
    EXPECT_EQ(0, alarm_event_reg(&b));
    // The newest entry becomes the head, and the older one must still be found by its id behind
    // it.
    EXPECT_EQ(&b, alarm_event_head);
    EXPECT_EQ(&a, alarm_event_get_by_id(7));
    EXPECT_EQ(nullptr, alarm_event_get_by_id(8));
    // a and b are locals, so the global list must let go of them before the test returns.
    alarm_event_head = nullptr;
}
