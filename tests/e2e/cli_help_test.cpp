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
using e2e::has;
using e2e::matches;
using e2e::prints;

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

// What a help list must hold: a word with exactly this help, a word listed at all, a word not
// offered, the words in order, a part of the words, and every word but <cr> with its help.
e2e::Expect help_is(const std::string &word, const std::string &help) {
    return e2e::Expect::that(word + " with the help \"" + help + "\"",
                             [=](const std::string &o) { return help_of(o, word) == help; });
}
e2e::Expect listed(const std::string &word) {
    return e2e::Expect::that(
        word + " listed", [=](const std::string &o) { return help_of(o, word) != "(not listed)"; });
}
e2e::Expect not_offered(const std::string &word) {
    return e2e::Expect::that(word + " not offered", [=](const std::string &o) {
        return (" " + words(o) + " ").find(" " + word + " ") == std::string::npos;
    });
}
e2e::Expect words_are(const std::string &all) {
    return e2e::Expect::that("the words " + all,
                             [=](const std::string &o) { return words(o) == all; });
}
e2e::Expect words_have(const std::string &part) {
    return e2e::Expect::that("words holding " + part, [=](const std::string &o) {
        return words(o).find(part) != std::string::npos;
    });
}
e2e::Expect words_lack(const std::string &part) {
    return e2e::Expect::that("no word holding " + part, [=](const std::string &o) {
        return words(o).find(part) == std::string::npos;
    });
}
e2e::Expect all_helped() {
    return e2e::Expect::that("a list, each word with its help", [](const std::string &o) {
        auto list = items(o);
        if (list.empty()) return false;
        for (auto &[w, h] : list)
            if (w != "<cr>" && h.empty()) return false;
        return true;
    });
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
    static e2e::Session steps(const std::vector<e2e::Step> &steps,
                              const char *file = __builtin_FILE(), int line = __builtin_LINE()) {
        auto s = box_->steps(steps, 60, file, line);
        EXPECT_TRUE(s.ok) << s.transcript;
        return s;
    }
    static inline e2e::Box *box_ = nullptr;
    static inline uint64_t started_ms_ = 0;
};

TEST_F(CliHelp, QuestionMarkListsOnlyWhatTheLineCanBecomeEachWithItsHelp) {
    // No word of any list is without its help.
    steps({
        // "ont" is complete: the words of ont-slaprofile, ont-lineprofile and ont-srvprofile are
        // not offered, and a line with one of them is unknown rather than ambiguous.
        {"show ont ?",
         {not_offered("current"), not_offered("profile-id"), not_offered("epon"),
          listed("autofind"), listed("black-list"), listed("policy-auth"), listed("moving-check"),
          all_helped()}},
        {"show ont current", prints("% Unknown command at word 3 \"current\".\n")},
        {"show ont-slaprofile ?", {words_are("current profile-id all"), all_helped()}},
        // The word being typed still completes to every keyword it begins.
        {"show ont?", {words_have("ont-slaprofile"), all_helped()}},
        {"configure terminal"},
        {"ont ?", {words_lack("profile-id"), words_have("policy-auth"), all_helped()}},
        {"ont-lineprofile profile-name ?",
         {help_is("PROFILE-NAME", "Name of the profile, up to 16 characters"), all_helped()}},
        {"interface pon0/1"},
        {"ont ?",
         {listed("add"), listed("confirm"), listed("delete"), listed("modify"), listed("authmode"),
          listed("autofind"), listed("black-list"), listed("policy-auth"), words_lack("profile-id"),
          all_helped()}},
        {"ont add 1 loid-auth ?", {help_is("LOID", "LOID, up to 24 characters"), all_helped()}},
        {"ont add 1 loid-auth L1 password-auth ?",
         {help_is("PASSWORD", "Password of the LOID, up to 12 characters"), all_helped()}},
        {"ont confirm ?", {help_is("all", "Every auto-found ONT"), all_helped()}},
        {"ont black-list add ?", {help_is("MAC", "MAC address, HHHH.HHHH.HHHH"), all_helped()}},
        {"ont policy-auth policy model-swver-auth 0x01020304 ?",
         {help_is("SOFTWARE-VER", "ONT software version, up to 16 characters"), all_helped()}},
    });
}

// Forms that extend a shorter one by a word or a group: `?` after the shorter line offers the
// longer form's words with their own help.
TEST_F(CliHelp, TheWordsALongerFormAddsAreOfferedWithTheirHelp) {
    const std::string console = "Dump frames on the console";
    steps({
        {"oam debug llid 0 0 1 ?", {help_is("console", console), listed("<cr>")}},
        {"oam debug llid 0 0 1 console ?", {help_is("detail", "With details"), listed("<cr>")}},
        {"oam debug llid 0 0 all ?", {help_is("console", console), listed("<cr>")}},
        {"configure terminal"},
        {"interface pon0/1"},
        {"vlan aggregation ont 1 cvlan-range 10 20 100 ?",
         {help_is("<0-7>", "Priority"), listed("<cr>")}},
        {"vlan aggregation pon-port cvlan-range 10 20 100 ?",
         {help_is("<0-7>", "Priority"), listed("<cr>")}},
        {"exit"},
        {"ont-srvprofile profile-id 12"},
        {"vlan-policy add ont-range 1 2 eth-range 1 2 "
         "vlan-range 10 20 ?",
         {help_is("tag", "Tag the frames"), help_is("eth-same", "One VLAN for all ports"),
          listed("<cr>")}},
        {"vlan-policy modefy 1 ont-range 1 2 eth-range 1 2 vlan-range 10 20 ?",
         {help_is("trunk", "Trunk the frames"), help_is("eth-create", "Create a VLAN per port"),
          listed("<cr>")}},
    });
}

TEST_F(CliHelp, ValuesOutsideTheHelpRangesAreRefusedAndRoundingIsTold) {
    const std::string refused = "ERROR: input params error.\n";
    steps({
        {"configure terminal"},
        {"optical-alarm-profile profile-id 7 profile-name hi rx-power-high-alarm 100.01 5",
         prints(refused)},
        {"optical-alarm-profile profile-id 7 profile-name hi rx-power-low-alarm -99.01 5",
         prints(refused)},
        {"optical-alarm-profile profile-id 7 profile-name hi bias-high-alarm 10000.01 5",
         prints(refused)},
        {"optical-alarm-profile profile-id 7 profile-name hi bias-low-alarm 5 -1", prints(refused)},
        // A refused add leaves no profile behind; the bounds themselves are taken.
        {"show optical-alarm-profile profile-id 7", matches("^ERROR: ")},
        {"optical-alarm-profile profile-id 7 profile-name hi rx-power-high-alarm 100.00 "
         "-99.00 bias-high-alarm 10000 0",
         prints("")},
        {"show optical-alarm-profile profile-id 7", {has(": 100.00"), has(": 10000.00")}},
        {"ont-slaprofile profile-id 9"},
        {"services-num 1"},
        {"service 1 fix 0 300 guarante 512 best-effort 1000 wrr-weight 0",
         prints("Note: The fix bandwidth 300 kbps is rounded down to 256 kbps (a multiple of "
                "256).\n"
                "Note: The best-effort bandwidth 1000 kbps is rounded down to 768 kbps (a "
                "multiple of 256).\n")},
        {"service 1 fix 0 256 guarante 512 best-effort 768 wrr-weight 0", prints("")},
    });
}

TEST_F(CliHelp, ShowsSayWhyTheyShowNothingAndKeepTheirRows) {
    steps({
        {"show pon-port state ge1",
         prints("% ge1 is not a PON interface: only PON ports have a PON port state.\n")},
        {"show pon-port state pon0/2", has("Port                             : 2")},
        {"configure terminal"},
        {"ont policy-auth mode model-auth to mac-auth always"},
        {"ont policy-auth policy model-auth 0x0A0B0C0D ont-lineprofile-id 0 "
         "ont-srvprofile-id 0"},
        // The rule row: index, vendor, model, version and both profiles on one line.
        {"show ont policy-auth", has("  1       *       0x0A0B0C0D *              0  ")},
        {"no ont policy-auth policy all"},
    });
}

TEST_F(CliHelp, TextsTheBoxHasAlwaysPrintedStayAsTheyAre) {
    steps({
        {"show dba-profile profile-id 0 bound-info", prints("")},
        {"configure terminal"},
        {"dba-profile profile-id 11"},
        {"type1 fix 1000"},
        {"commit"},
        {"exit"},
        {"interface pon0/3"},
        {"ont add 1 mac-auth 0100.5e00.0001", prints("% Invalid mac address \n")},
        {"ont add 1 loid-auth @L1",
         prints("  Error, check inputauth_cfg_info.loid parameter value error, aborting\n")},
        {"ont alarm dying-gasp disable"},
        {"end"},
        {"write"},
        {"show running-config", {has("dba-profile profile-id 11"), has("\n!\n")}},
    });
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
