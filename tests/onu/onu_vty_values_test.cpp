// The value texts of the ONU commands: CATV decimals with one place carried as ten times the
// value, and the model ids of the software load selection.
#include <gtest/gtest.h>

#include <cstdint>

extern "C" int parseFloatStrTo10xInt(const char *text, int32_t *out);
// Unlike the function above, this one has C++ linkage; declared inside the unnamed namespace below
// it would name another function without a definition.
int _str_to_model_id(const char *text, uint32_t *id);

namespace {

// A text passes when printing the value gives it back: 12.50 would print as 12.5 and -0 as 0. The
// upper bound is the int32_t: 214748364 times 10 is 2147483640 and fits, 214748365 times 10 does
// not.
TEST(OnuVtyValues, DecimalsAreTakenOnlyAsTheyPrintThemselves) {
    struct Case {
        const char *text;
        int rc;
        int32_t tenfold;
    } cases[] = {
        {"12", 0, 120},
        {"-3", 0, -30},
        {"12.5", 0, 125},
        {"-0.5", 0, -5},
        {"0", 0, 0},
        {"1.9", 0, 19},
        {"-3.5", 0, -35},
        {"214748364", 0, 2147483640},
        {"12.50", -1, 0},
        {"+5", -1, 0},
        {"1e1", -1, 0},
        {"abc", -1, 0},
        {"", -1, 0},
        {"12.", -1, 0},
        {".5", -1, 0},
        {"-0", -1, 0},
        {" 12", -1, 0},
        {"12 ", -1, 0},
        {"0x10", -1, 0},
        {"214748365", -1, 0},
        {"99999999999", -1, 0},
    };
    for (const Case &c : cases) {
        // 77 is no row's result, so a write on refusal shows.
        int32_t v = 77;
        EXPECT_EQ(parseFloatStrTo10xInt(c.text, &v), c.rc) << c.text;
        EXPECT_EQ(v, c.rc == 0 ? c.tenfold : 77) << c.text << ": nothing stored on refusal";
    }
}

TEST(OnuVtyValues, ModelIdsAreZeroXAndEightHexDigits) {
    uint32_t id = 0;
    EXPECT_EQ(_str_to_model_id("0x0000123a", &id), 0);
    EXPECT_EQ(id, 0x123au);
    EXPECT_EQ(_str_to_model_id("0xFFFFFFFF", &id), 0);
    EXPECT_EQ(id, 0xFFFFFFFFu);
    for (const char *bad : {"0000123a", "0x0000123", "0x0000123ab", "0x0000123g", "0X0000123a",
                            "1x0000123a", "", "0x 000123a"}) {
        // Set anew in each round, so a write by one bad text cannot hide the next.
        id = 5;
        EXPECT_EQ(_str_to_model_id(bad, &id), -1) << bad;
        EXPECT_EQ(id, 5u) << bad;
    }
}

} // namespace
