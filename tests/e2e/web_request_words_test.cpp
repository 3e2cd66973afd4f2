// Web requests whose arguments go into command lines, through pon against boardsim: an argument
// is one word of the line or the request is refused, so no argument can add words of its own to
// the command it fills; and the DBA profile write takes the types' limits as the node does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "box_fixture.h"
#include "web_box.h"

namespace {

class WebRequestWords : public e2e::WebBoxTest {
  protected:
    void SetUp() override { start_web({"pon0/1"}); }
    // The row of a profile in a web list (719 DBA, 739 traffic), "" when there is none.
    std::string row(uint16_t list, int id) {
        std::string text = "\n" + ask(list).text, key = "\n" + std::to_string(id) + ",";
        size_t at = text.find(key);
        if (at == std::string::npos) return "";
        return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    }
};

TEST_F(WebRequestWords, AnArgumentWithBlanksAddsNoWordsToItsCommand) {
    ASSERT_EQ(0, ask(740, {"7", "webtp", "1000", "2000", "3000", "4000"}).status);
    const std::string tp7 = row(739, 7);
    ASSERT_NE("", tp7) << ask(739).text;

    // Each, split at its blanks, would be a command of its own that the CLI takes.
    struct Case {
        const char *what;
        uint16_t code;
        std::vector<std::string> args;
    } cases[] = {
        {"auto-find timeout behind the switch word", 695, {"pon0/1", "timeout 150"}},
        {"the same with a tab", 695, {"pon0/1", "timeout\t150"}},
        {"a second traffic member behind the value", 741, {"7", "cir", "1500 pir 9000"}},
        {"a profile name of two words", 720, {"11", "two words", "type4", "2000"}},
        {"a trailing line end", 741, {"7", "pir", "9000\n"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(0, ask(c.code, c.args).status);
    }
    auto s = box.steps({{"show running-config", e2e::lacks("ont autofind timeout")}});
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(tp7, row(739, 7)) << "traffic profile 7 unchanged";
    EXPECT_EQ("", row(719, 11)) << "no DBA profile 11";
    // One word each, the same requests do what they say.
    EXPECT_EQ(0, ask(741, {"7", "pir", "9000"}).status);
    EXPECT_NE(tp7, row(739, 7));
    EXPECT_EQ(0, ask(720, {"11", "oneword", "type4", "2000"}).status);
    EXPECT_EQ("11,oneword,4,0,0,2000,0", row(719, 11));
}

TEST_F(WebRequestWords, DbaTypeFiveWriteTakesMaxEqualToFixPlusAssure) {
    EXPECT_EQ(0, ask(720, {"12", "webfive", "type5", "100", "412", "512"}).status);
    EXPECT_EQ("12,webfive,5,100,412,512,0", row(719, 12));
    EXPECT_NE(0, ask(720, {"12", "webfive", "type5", "100", "413", "512"}).status);
    EXPECT_EQ("12,webfive,5,100,412,512,0", row(719, 12)) << "the refused write stored nothing";
    EXPECT_EQ(0, ask(720, {"12", "webfive", "type5", "300000", "200000", "500000"}).status);
    EXPECT_EQ("12,webfive,5,300000,200000,500000,0", row(719, 12));
    // The node shows and saves what the web stored.
    auto s = box.steps({{"show running-config",
                         e2e::has("dba-profile profile-id 12 profile-name webfive\n type5 fix "
                                  "300000 assure 200000 max 500000\n commit\n")}});
    ASSERT_TRUE(s.ok);
}

} // namespace
