// The saved configuration as the box meets it: lines its handlers refuse are counted and logged
// (a bounded number of them, every byte printable), a file that is not a regular file is named
// and passed over at start-up, and `write` under a file-size limit fails as a full disk does.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "box_fixture.h"

namespace {

using e2e::count;
using e2e::has;

// The log's records with a tag.
std::vector<std::string> records(const std::string &log, const std::string &tag) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        std::string line = log.substr(at, end == std::string::npos ? end : end - at);
        if (has(line, tag)) out.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

// Every byte printable ASCII, or a tab or line end.
bool printable(const std::string &s) {
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c >= 0x7f) return false;
    return true;
}

// The files of a directory, in name order.
std::vector<std::string> names_in(const std::string &dir) {
    std::vector<std::string> out;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                out.push_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SavedConfigBox, RefusedLinesAreCountedAndLoggedBoundedAndPrintable) {
    e2e::Box box;
    e2e::BoxOptions o;
    // Refusals of every form a handler gives: "Error: ...", "  Error, check ...", a bare result
    // text, a "%" message echoing the file's raw bytes; then a flood of broken lines.
    o.config = "dba-profile profile-id 3\n"
               " type3 assure 600 max 512\n"                     // line 2: "Error: ..."
               "interface pon0/1\n"                              // line 3
               " ont authmode mac\n"                             // line 4
               " ont add 5 mac-auth 0011.2233.4405\n"            // line 5
               " ont add 6 loid-auth L1. password-auth SECRET\n" // line 6: "  Error, check ..."
               " ont description 9 nobody\n"                     // line 7: a bare result text
               "!\n"
               "interface pon\xc3\xff\x9b\n"; // line 9: "% Can't find interface ..."
    constexpr int kFlood = 3000;
    for (int i = 0; i < kFlood; i++) o.config += std::string("bogus \x07\x9b line\n");
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    std::string log = box.pon_log();
    auto refusals = records(log, "WARN: config " + box.config_path() + " line ");
    ASSERT_GE(refusals.size(), 4u) << log;
    EXPECT_TRUE(has(refusals[0], "line 2: Error: The max bandwidth is less than the assured"))
        << refusals[0];
    EXPECT_TRUE(has(refusals[1], "line 6:   Error, check inputauth_cfg_info.loid")) << refusals[1];
    EXPECT_TRUE(has(refusals[2], "line 7: The ONT")) << refusals[2];
    EXPECT_TRUE(has(refusals[3], "line 9: % Can't find interface pon\\xc3\\xff\\x9b"))
        << refusals[3];
    // The first refusals in full, then their number once at the end.
    EXPECT_EQ(refusals.size(), 20u) << log;
    const int refused = 4 + kFlood;
    EXPECT_EQ(count(log, "more refused lines not logged"), 1u) << log;
    EXPECT_TRUE(has(log, std::to_string(refused - 20) + " more refused lines not logged")) << log;
    EXPECT_TRUE(has(log, "read " + std::to_string(9 + kFlood) + " lines of " + box.config_path() +
                             ", " + std::to_string(refused) + " refused"))
        << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_TRUE(printable(log));
    EXPECT_FALSE(has(log, "SECRET"));
    // The accepted lines took effect.
    auto s = box.steps({{"show running-config", has(" ont add 5 mac-auth 0011.2233.4405")}});
    ASSERT_TRUE(s.ok);
}

TEST(SavedConfigBox, AFileThatIsNotRegularIsNamedAndStartUpGoesOnWithTheDefaults) {
    struct Case {
        const char *kind;
        // Puts the odd file in place of the saved configuration at path.
        bool (*make)(const std::string &path);
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string &p) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"a character device",
         [](const std::string &p) { return symlink("/dev/zero", p.c_str()) == 0; }},
        {"a directory", [](const std::string &p) { return mkdir(p.c_str(), 0700) == 0; }},
    };
    e2e::Box box;
    e2e::BoxOptions o;
    o.config = "interface pon0/2\n shutdown\n!\n";
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        box.stop_pon();
        ASSERT_EQ(unlink(box.config_path().c_str()) == 0 || rmdir(box.config_path().c_str()) == 0,
                  true);
        ASSERT_TRUE(c.make(box.config_path()));
        size_t before = box.pon_log().size();
        box.start_pon(); // fails the test when the vty does not come up
        ASSERT_FALSE(HasFatalFailure());
        std::string log = box.pon_log().substr(before);
        EXPECT_TRUE(has(log, "ERROR: vty: the configuration file " + box.config_path() + " is " +
                                 c.kind + ": not read, starting with the defaults"))
            << log;
        auto s = box.steps({{"show running-config", e2e::lacks("interface pon0/2\n shutdown")}});
        ASSERT_TRUE(s.ok);
    }
    rmdir(box.config_path().c_str());
}

TEST(SavedConfigBox, WriteBeyondTheFileSizeLimitFailsAndLeavesTheOldFile) {
    e2e::Box box;
    e2e::BoxOptions o;
    o.config = "interface pon0/2\n shutdown\n!\n";
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    const std::string path = box.config_path();
    const std::string dir = path.substr(0, path.rfind('/'));
    const std::string old = e2e::slurp(path);
    // A temporary file an earlier save left when it died, and the operator's own copy.
    const std::string stale = dir + "/.pon.conf.save-Ab12Cd";
    {
        FILE *f = fopen((path + ".backup").c_str(), "w");
        ASSERT_TRUE(f);
        fputs("mine", f);
        fclose(f);
    }
    {
        FILE *f = fopen(stale.c_str(), "w");
        ASSERT_TRUE(f);
        fputs("half", f);
        fclose(f);
    }

    // Every write from now on beyond 16 bytes fails; the running configuration is longer.
    struct rlimit small = {16, RLIM_INFINITY};
    ASSERT_EQ(prlimit(box.pon_pid(), RLIMIT_FSIZE, &small, nullptr), 0);
    auto s = box.steps({
        {"configure terminal"},
        {"interface pon0/3"},
        {"shutdown"},
        {"end"},
        {"write", e2e::prints("% Can't save the configuration to " + path + ": File too large\n")},
    });
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(e2e::slurp(path), old);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"pon.conf", "pon.conf.backup"}));

    // The daemon lives on; with the limit lifted the save succeeds.
    struct rlimit none = {RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(prlimit(box.pon_pid(), RLIMIT_FSIZE, &none, nullptr), 0);
    {
        FILE *f = fopen(stale.c_str(), "w");
        ASSERT_TRUE(f);
        fputs("half", f);
        fclose(f);
    }
    s = box.steps({{"write", e2e::prints("[OK]\n")}});
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(has(e2e::slurp(path), "interface pon0/3")) << e2e::slurp(path);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"pon.conf", "pon.conf.backup"}));
}

} // namespace
