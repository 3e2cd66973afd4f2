// The vty's line as Debian's telnet delivers it to pon: ^W erases the word before the cursor,
// blanks behind it included, and a line ended with CR LF is one line, not a line and an empty
// one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_fixture.h"

namespace {

TEST(VtyLineEdit, EraseWordAndCrLfLineEnds) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());

    // Each typed line, once edited, is "show dba-profile all".
    const std::vector<std::string> typed = {
        "show dba-profile all",
        "show dba-profile bogus\x17"
        "all",
        "show dba-profile bogus   \x17"
        "all",
        "show dba-profile  bogus  \x17"
        "all",
        "show dba-profile all bogus more  \x17\x17",
        "show dba-profile x\x17\x17"
        "dba-profile all",
    };
    auto s = box.cli(typed);
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), typed.size()) << s.transcript;
    ASSERT_TRUE(e2e::has(s.out[0], "dba-profile_0")) << s.out[0];
    for (size_t i = 1; i < typed.size(); i++)
        EXPECT_EQ(s.out[i], s.out[0]) << "line " << i << "\n" << s.transcript;

    // With CR LF line ends every line gets one prompt: the LF is no empty line of its own.
    s = box.cli({"!crlf", "configure terminal", "dba-profile profile-id 3", "exit", "exit"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_EQ(e2e::count(s.transcript, "(config)# "), 2u) << s.transcript;
    EXPECT_EQ(e2e::count(s.transcript, "(config-dba-profile)# "), 1u) << s.transcript;
    for (size_t i = 1; i < s.out.size(); i++) EXPECT_EQ(s.out[i], "") << s.transcript;
}

} // namespace
