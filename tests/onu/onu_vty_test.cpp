// The helpers every ONU configuration command shares: how UNI lists and ONU lists are read and
// refused, and the speed and duplex code the UNI speed commands store.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "onu/onuVtyInternal.h"

// C linkage carries no parameter types, so the linker will not notice when this declaration and
// the definition part ways.
extern "C" uint32_t speed_duplex_val_convert(uint32_t speed, uint32_t half);

namespace {

__attribute__((format(printf, 2, 3))) int collect(void *val, const char *fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    // The result is the length of the whole text, so for output beyond 511 characters it is larger
    // than what is appended below.
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    *static_cast<std::string *>(val) += buf;
    return n;
}

struct Out {
    std::string text;
    cli_context cli{};
    // The context points into this object, so an Out must not be copied: the copy's output would
    // still go to the first one's text.
    Out() {
        cli.out_func = collect;
        cli.out_val = &text;
    }
};

TEST(OnuVtyLists, UniListsAreSortedWithoutDuplicatesAndRefusedBeyondFourPorts) {
    struct Case {
        const char *text;
        bool ok;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"4,2,2", true, {2, 4}}, {"1-4", true, {1, 2, 3, 4}},
        {"3", true, {3}},        {"1,5", false, {}},
        {"0", false, {}},        {"a", false, {}},
    };
    for (const Case &c : cases) {
        Out o;
        uint32_t ids[onuvty::kPortListCap] = {}, count = 0;
        bool ok = onuvty::port_list(&o.cli, c.text, ids, count);
        EXPECT_EQ(ok, c.ok) << c.text;
        // After a refusal the ids and the count are not looked at, just the message.
        if (ok) {
            EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), c.ids) << c.text;
            EXPECT_EQ(o.text, "") << c.text;
        } else {
            EXPECT_EQ(o.text, "Error: Invalid port list.\r\n") << c.text;
        }
    }
}

TEST(OnuVtyLists, OnuListsTakeOneToSixtyFourAndOverlongTextIsAPortListError) {
    Out o;
    uint32_t ids[onuvty::kOntListCap] = {}, count = 0;
    ASSERT_TRUE(onuvty::ont_list(&o.cli, "64,1-3", ids, count));
    EXPECT_EQ(std::vector<uint32_t>(ids, ids + count), (std::vector<uint32_t>{1, 2, 3, 64}));
    EXPECT_FALSE(onuvty::ont_list(&o.cli, "1-65", ids, count));
    EXPECT_EQ(o.text, "Error: Invalid ONT list.\r\n");
    o.text.clear();
    // 256 digits get the port list message from the same call that answered 1-65 with the ONT list
    // message, so overlong text is told apart from a bad id.
    std::string longer(256, '1');
    EXPECT_FALSE(onuvty::ont_list(&o.cli, longer.c_str(), ids, count));
    EXPECT_EQ(o.text, "Error: Invalid port list.\r\n");
}

TEST(OnuVtySpeed, SpeedAndDuplexCodes) {
    struct Case {
        uint32_t speed, half, code;
    } cases[] = {{10, 0, 1}, {100, 0, 2}, {1000, 0, 3}, {1000, 1, 0x13}, {10, 1, 0x11}, {5, 0, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(speed_duplex_val_convert(c.speed, c.half), c.code) << c.speed << " " << c.half;
}

TEST(OnuVtyErrors, RestoreMessageOnlyOnSuccess) {
    Out o;
    onuvty::print_restore(&o.cli, 0);
    EXPECT_EQ(o.text, "Restore to the profile configuration successfully");
    o.text.clear();
    onuvty::print_restore(&o.cli, 19);
    EXPECT_EQ(o.text, "The ONT is not exist");
}

} // namespace
