// The CLI as an operator meets it over telnet: `?` lists what the line can still become, each
// word with its help; a complete keyword is not read as an abbreviation of a longer one; values
// outside the ranges the help gives are refused, a rounded bandwidth says what it became; the
// shows that printed nothing or broke their rows; history on ^P and ^N; and what the log says of
// the configuration-restored signal and of the missing SNMP master agent. Texts the box has
// always printed, odd as some look, stay as they are.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "box_fixture.h"
#include "platform/lyr/lyr_sys.h"

namespace {

using e2e::count;

// The items of a help list: word and help text, one per line "  word   help".
std::vector<std::pair<std::string, std::string>> items(const std::string &out) {
    std::vector<std::pair<std::string, std::string>> r;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("  ", 0) != 0) continue;
        size_t b = line.find_first_not_of(' ');
        size_t e = line.find(' ', b);
        std::string word = line.substr(b, e == std::string::npos ? e : e - b);
        size_t h = e == std::string::npos ? e : line.find_first_not_of(' ', e);
        r.emplace_back(word, h == std::string::npos ? "" : line.substr(h));
    }
    return r;
}

std::string words(const std::string &out) {
    std::string s;
    for (auto &[w, h] : items(out)) s += (s.empty() ? "" : " ") + w;
    return s;
}

std::string help_of(const std::string &out, const std::string &word) {
    for (auto &[w, h] : items(out))
        if (w == word) return h;
    return "(not listed)";
}

class CliHelp : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        box_ = new e2e::Box;
        box_->start();
        started_ms_ = lyr_now_ms();
    }
    static void TearDownTestSuite() {
        delete box_;
        box_ = nullptr;
    }
    void SetUp() override {
        if (!box_ || box_->pon_pid() <= 0) GTEST_SKIP() << "the box did not start";
    }
    static e2e::Session cli(const std::vector<std::string> &lines) {
        auto s = box_->cli(lines);
        EXPECT_TRUE(s.ok) << s.transcript;
        EXPECT_EQ(s.out.size(), lines.size()) << s.transcript;
        s.out.resize(lines.size());
        return s;
    }
    static inline e2e::Box *box_ = nullptr;
    static inline uint64_t started_ms_ = 0;
};

TEST_F(CliHelp, QuestionMarkListsOnlyWhatTheLineCanBecomeEachWithItsHelp) {
    auto s = cli({"show ont ?", "show ont current", "show ont-slaprofile ?", "show ont?",
                  "configure terminal", "ont ?", "ont-lineprofile profile-name ?",
                  "interface pon0/1", "ont ?", "ont add 1 loid-auth ?",
                  "ont add 1 loid-auth L1 password-auth ?", "ont confirm ?", "ont black-list add ?",
                  "ont policy-auth policy model-swver-auth 0x01020304 ?"});
    // "ont" is complete: the words of ont-slaprofile, ont-lineprofile and ont-srvprofile are
    // not offered, and a line with one of them is unknown rather than ambiguous.
    std::string exec_ont = words(s.out[0]);
    for (const char *other : {"current", "profile-id", "epon"})
        EXPECT_EQ(std::string::npos, (" " + exec_ont + " ").find(std::string(" ") + other + " "))
            << other << " in: " << s.out[0];
    for (const char *mine : {"autofind", "black-list", "policy-auth", "moving-check"})
        EXPECT_NE("(not listed)", help_of(s.out[0], mine)) << s.out[0];
    EXPECT_EQ("% Unknown command at word 3 \"current\".\n", s.out[1]);
    EXPECT_EQ("current profile-id all", words(s.out[2]));
    // The word being typed still completes to every keyword it begins.
    EXPECT_NE(std::string::npos, words(s.out[3]).find("ont-slaprofile")) << s.out[3];

    std::string config_ont = words(s.out[5]);
    EXPECT_EQ(std::string::npos, config_ont.find("profile-id")) << s.out[5];
    EXPECT_NE(std::string::npos, config_ont.find("policy-auth")) << s.out[5];
    EXPECT_EQ("Name of the profile, up to 16 characters", help_of(s.out[6], "PROFILE-NAME"));

    std::string port_ont = words(s.out[8]);
    for (const char *admission : {"add", "confirm", "delete", "modify", "authmode", "autofind",
                                  "black-list", "policy-auth"})
        EXPECT_NE("(not listed)", help_of(s.out[8], admission)) << s.out[8];
    EXPECT_EQ(std::string::npos, port_ont.find("profile-id")) << s.out[8];
    EXPECT_EQ("LOID, up to 24 characters", help_of(s.out[9], "LOID"));
    EXPECT_EQ("Password of the LOID, up to 12 characters", help_of(s.out[10], "PASSWORD"));
    EXPECT_EQ("Every auto-found ONT", help_of(s.out[11], "all"));
    EXPECT_EQ("MAC address, HHHH.HHHH.HHHH", help_of(s.out[12], "MAC"));
    EXPECT_EQ("ONT software version, up to 16 characters", help_of(s.out[13], "SOFTWARE-VER"));

    // No word of any list is without its help.
    for (size_t i : {0u, 2u, 3u, 5u, 6u, 8u, 9u, 10u, 11u, 12u, 13u}) {
        ASSERT_FALSE(items(s.out[i]).empty()) << i << ": " << s.out[i];
        for (auto &[w, h] : items(s.out[i]))
            EXPECT_TRUE(w == "<cr>" || !h.empty()) << w << " in: " << s.out[i];
    }
}

// Forms that extend a shorter one by a word or a group: `?` after the shorter line offers the
// longer form's words with their own help.
TEST_F(CliHelp, TheWordsALongerFormAddsAreOfferedWithTheirHelp) {
    auto s = cli({"oam debug llid 0 0 1 ?", "oam debug llid 0 0 1 console ?",
                  "oam debug llid 0 0 all ?", "configure terminal", "interface pon0/1",
                  "vlan aggregation ont 1 cvlan-range 10 20 100 ?",
                  "vlan aggregation pon-port cvlan-range 10 20 100 ?", "exit",
                  "ont-srvprofile profile-id 12",
                  "vlan-policy add ont-range 1 2 eth-range 1 2 "
                  "vlan-range 10 20 ?",
                  "vlan-policy modefy 1 ont-range 1 2 eth-range 1 2 vlan-range 10 20 ?"});
    struct Want {
        size_t line;
        const char *word, *help;
    };
    static const Want wants[] = {
        {0, "console", "Dump frames on the console"},
        {1, "detail", "With details"},
        {2, "console", "Dump frames on the console"},
        {5, "<0-7>", "Priority"},
        {6, "<0-7>", "Priority"},
        {9, "tag", "Tag the frames"},
        {9, "eth-same", "One VLAN for all ports"},
        {10, "trunk", "Trunk the frames"},
        {10, "eth-create", "Create a VLAN per port"},
    };
    for (const Want &w : wants) {
        EXPECT_EQ(w.help, help_of(s.out[w.line], w.word)) << w.word << " in: " << s.out[w.line];
        EXPECT_NE("(not listed)", help_of(s.out[w.line], "<cr>")) << s.out[w.line];
    }
}

TEST_F(CliHelp, ValuesOutsideTheHelpRangesAreRefusedAndRoundingIsTold) {
    auto s =
        cli({"configure terminal",
             "optical-alarm-profile profile-id 7 profile-name hi rx-power-high-alarm 100.01 5",
             "optical-alarm-profile profile-id 7 profile-name hi rx-power-low-alarm -99.01 5",
             "optical-alarm-profile profile-id 7 profile-name hi bias-high-alarm 10000.01 5",
             "optical-alarm-profile profile-id 7 profile-name hi bias-low-alarm 5 -1",
             "show optical-alarm-profile profile-id 7",
             "optical-alarm-profile profile-id 7 profile-name hi rx-power-high-alarm 100.00 "
             "-99.00 bias-high-alarm 10000 0",
             "show optical-alarm-profile profile-id 7", "ont-slaprofile profile-id 9",
             "services-num 1", "service 1 fix 0 300 guarante 512 best-effort 1000 wrr-weight 0",
             "service 1 fix 0 256 guarante 512 best-effort 768 wrr-weight 0"});
    for (int i = 1; i <= 4; ++i) EXPECT_EQ("ERROR: input params error.\n", s.out[i]) << i;
    // A refused add leaves no profile behind; the bounds themselves are taken.
    EXPECT_EQ(0u, s.out[5].rfind("ERROR: ", 0)) << s.out[5];
    EXPECT_EQ("", s.out[6]);
    EXPECT_NE(std::string::npos, s.out[7].find(": 100.00")) << s.out[7];
    EXPECT_NE(std::string::npos, s.out[7].find(": 10000.00")) << s.out[7];
    EXPECT_EQ("Note: The fix bandwidth 300 kbps is rounded down to 256 kbps (a multiple of 256).\n"
              "Note: The best-effort bandwidth 1000 kbps is rounded down to 768 kbps (a multiple "
              "of 256).\n",
              s.out[10]);
    EXPECT_EQ("", s.out[11]);
}

TEST_F(CliHelp, ShowsSayWhyTheyShowNothingAndKeepTheirRows) {
    auto s = cli({"show pon-port state ge1", "show pon-port state pon0/2", "configure terminal",
                  "ont policy-auth mode model-auth to mac-auth always",
                  "ont policy-auth policy model-auth 0x0A0B0C0D ont-lineprofile-id 0 "
                  "ont-srvprofile-id 0",
                  "show ont policy-auth", "no ont policy-auth policy all"});
    EXPECT_EQ("% ge1 is not a PON interface: only PON ports have a PON port state.\n", s.out[0]);
    EXPECT_NE(std::string::npos, s.out[1].find("Port                             : 2")) << s.out[1];
    // The rule row: index, vendor, model, version and both profiles on one line.
    EXPECT_NE(std::string::npos, s.out[5].find("  1       *       0x0A0B0C0D *              0  "))
        << s.out[4] << s.out[5];
}

TEST_F(CliHelp, TextsTheBoxHasAlwaysPrintedStayAsTheyAre) {
    auto s =
        cli({"show dba-profile profile-id 0 bound-info", "configure terminal",
             "dba-profile profile-id 11", "type1 fix 1000", "commit", "exit", "interface pon0/3",
             "ont add 1 mac-auth 0100.5e00.0001", "ont add 1 loid-auth @L1",
             "ont alarm dying-gasp disable", "end", "write", "show running-config"});
    EXPECT_EQ("", s.out[0]);
    EXPECT_EQ("% Invalid mac address \n", s.out[7]);
    EXPECT_EQ("  Error, check inputauth_cfg_info.loid parameter value error, aborting\n", s.out[8]);
    EXPECT_NE(std::string::npos, s.out[12].find("dba-profile profile-id 11")) << s.out[12];
    EXPECT_NE(std::string::npos, s.out[12].find("\n!\n")) << s.out[12];
    // The interface's sub-writers end their lines with CR LF, in the saved file as well.
    EXPECT_NE(std::string::npos,
              box_->file("etc/pon.conf").find(" ont alarm dying-gasp disable\r\n"))
        << box_->file("etc/pon.conf");
}

TEST_F(CliHelp, CtrlPAndCtrlNWalkTheHistoryAsTheArrowsDo) {
    auto s = cli({"show pon-port state ge1", "show ont autofind time", "\x10\x10",
                  "\x10\x10\x10\x0e", "\x1b[A\x1b[A\x1b[B"});
    ASSERT_FALSE(s.out[0].empty());
    ASSERT_NE(s.out[0], s.out[1]);
    EXPECT_EQ(s.out[0], s.out[2]); // two back: the first line
    EXPECT_EQ(s.out[1], s.out[3]); // three back and one forward: the second
    EXPECT_EQ(s.out[1], s.out[4]); // the arrows alike
}

TEST_F(CliHelp, LogSaysTheRestoreSignalCameAndItsWorkIsDoneAndTheMissingMasterOnce) {
    EXPECT_TRUE(e2e::eventually(
        [] {
            return box_->pon_log().find("Configuration restored: the chips are enabled") !=
                   std::string::npos;
        },
        60000))
        << box_->diagnostics();
    std::string log = box_->pon_log();
    size_t got = log.find("Configuration restored signal received");
    size_t done = log.find("Configuration restored: the chips are enabled");
    ASSERT_NE(std::string::npos, got) << log;
    EXPECT_LT(got, done);

    // The sub-agent tries the master again every few seconds; after several attempts the log
    // still holds the one warning.
    const std::string missing = "Failed to connect to the agentx master agent";
    ASSERT_TRUE(e2e::eventually([&] { return count(box_->pon_log(), missing) > 0; }, 30000))
        << box_->pon_log();
    e2e::eventually([] { return lyr_now_ms() - started_ms_ > 50000; }, 60000);
    EXPECT_EQ(1u, count(box_->pon_log(), missing)) << box_->pon_log();
}

} // namespace
