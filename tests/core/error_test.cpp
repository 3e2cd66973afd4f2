// Result-code texts: every code has its own entry, the shared texts are shared, anything else is
// unknown.
#include "core/eponDevError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(ReturnCodes, TextsAndUnknownCodes) {
    struct {
        app_return_code code;
        const char *text;
    } cases[] = {
        {0, "Success"},
        {3, "No enought memory"},
        {6, "Not support"},
        {8, "Make configuration repeatedly"},
        {27, "Confilct with the port authentication mode"},
        {95, "The acl id is invalid"},
        {102, "The acl id is invalid"},
        {116, "The VLAN pool does not exists"},
        {124, "The ONT does not online,the configure will be sent after the ONT online"},
        {125, "Failed to configure the vlan aggregation type"},
        {126, "Unknown return code"},
        {static_cast<app_return_code>(-1), "Unknown return code"},
        {0x80000000u, "Unknown return code"},
    };
    // Code 125 still has its own text and 126 gets the fallback, which pins the upper end. The
    // last two codes would be negative as signed 32-bit numbers, so they catch a signed bounds
    // check.
    for (auto &c : cases) EXPECT_STREQ(c.text, gax_gpon_errorcode_print(c.code)) << c.code;
}

TEST(ReturnCodes, OnlyTheSixListedCodesRepeatAText) {
    std::set<std::pair<int, int>> repeats;
    // Each later index i is compared with the smaller ones, so a repeat is stored as {later,
    // earlier}: codes 95 and 102 share a text and give {102, 95}. A new accidental duplicate adds
    // a pair and fails the comparison.
    for (int i = 0; i < APP_RETURN_CODE_COUNT; ++i) {
        ASSERT_NE(nullptr, errorMsg[i]);
        for (int j = 0; j < i; ++j)
            if (strcmp(errorMsg[i], errorMsg[j]) == 0) repeats.insert({i, j});
    }
    std::set<std::pair<int, int>> want = {{102, 95}, {103, 96},  {109, 97},
                                          {112, 99}, {113, 100}, {114, 101}};
    EXPECT_EQ(want, repeats);
}
