// The ONU up/down log: line format, the trim past 1 MiB and the files it refuses to follow.
#include "alarm_doubles.h"

#include "core/onuAlarm.h"
#include "platform/lyr/lyr_sys.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string root() {
    static std::string r = make_private_root();
    return r;
}

std::string log_path() {
    return root() + "/tmp/onu_updown.log";
}

std::string read_file(const std::string &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string &p, const std::string &s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << s;
}

std::vector<std::string> tmp_entries() {
    std::vector<std::string> names;
    DIR *d = opendir((root() + "/tmp").c_str());
    while (dirent *e = d ? readdir(d) : nullptr)
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    if (d) closedir(d);
    return names;
}

const std::regex
    kLine(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (\d+/\d+/\d+ onu is (online|offline)!)\n)");

} // namespace

TEST(OnuUpdownLog, FirstLineCreatesTheLog) {
    unlink(log_path().c_str());
    ASSERT_EQ(0, gax_write_onu_runstate_to_updownlog(0, 1, 5, "online"));
    ASSERT_EQ(0, gax_write_onu_runstate_to_updownlog(0, 8, 64, "offline"));
    std::string s = read_file(log_path());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(s, m, kLine));
    EXPECT_EQ(0, m.position(0));
    EXPECT_EQ("0/1/5 onu is online!", m[1].str());
    EXPECT_EQ(41, m.length(0));
    std::string rest = m.suffix();
    ASSERT_TRUE(std::regex_match(rest, m, kLine));
    EXPECT_EQ("0/8/64 onu is offline!", m[1].str());
    struct stat st;
    ASSERT_EQ(0, stat(log_path().c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777);
}

// A fixture whose line at the keep offset is cut one character in: its 42-character remainder
// would pass as a line if the trim read pieces, but only whole lines may survive.
TEST(OnuUpdownLog, TrimPastOneMebibyteKeepsTheWholeLinesFromTheOffset) {
    const std::string l41 = "2026-01-01 00:00:00 0/1/1 onu is online!\n";
    const std::string l43 = "2026-01-01 00:00:00 0/8/64 onu is offline!\n";
    ASSERT_EQ(41u, l41.size());
    ASSERT_EQ(43u, l43.size());
    const size_t keep = ONU_UPDOWN_LOG_KEEP_OFF, max = ONU_UPDOWN_LOG_MAX;

    std::string f = "leftover of a line.\n"; // 20: puts a line start at keep - 1
    while (f.size() + l41.size() <= keep - 1) f += l41;
    ASSERT_EQ(keep - 1, f.size());
    size_t cut_line = f.size();
    // Fill so that the next 41-character append lands exactly on the limit.
    size_t rest = max - 41 - f.size();
    size_t longs = 0;
    while ((rest - 43 * longs) % 41 != 0) ++longs;
    for (size_t i = 0; i < longs; ++i) f += l43;
    while (f.size() < max - 41) f += l41;
    ASSERT_EQ(max - 41, f.size());
    write_file(log_path(), f);

    ASSERT_EQ(0, gax_write_onu_runstate_to_updownlog(0, 1, 5, "online"));
    std::string at_limit = read_file(log_path());
    ASSERT_EQ(max, at_limit.size()); // at the limit: not trimmed
    EXPECT_EQ(f, at_limit.substr(0, f.size()));

    ASSERT_EQ(0, gax_write_onu_runstate_to_updownlog(0, 1, 5, "offline"));
    std::string after = read_file(log_path());
    std::string before = at_limit + after.substr(after.size() - 42);
    size_t first_kept = cut_line + l43.size(); // the cut line was a 43-character one
    ASSERT_EQ('\n', before[first_kept - 1]);
    EXPECT_EQ(before.substr(first_kept), after);
    EXPECT_LE(after.size(), max - keep);
    EXPECT_TRUE(std::regex_match(after.substr(0, 43), kLine));
    EXPECT_EQ(std::vector<std::string>{"onu_updown.log"}, tmp_entries()); // no temporary left
}

TEST(OnuUpdownLog, ASymbolicLinkIsNotFollowed) {
    std::string target = root() + "/elsewhere";
    write_file(target, "keep me\n");
    unlink(log_path().c_str());
    ASSERT_EQ(0, symlink(target.c_str(), log_path().c_str()));
    log_capture_start(root() + "/zlog-symlink");
    EXPECT_EQ(-1, gax_write_onu_runstate_to_updownlog(0, 1, 5, "online"));
    EXPECT_EQ("keep me\n", read_file(target));
    EXPECT_EQ(std::vector<std::string>{"ERROR: Open onu_updown.log failed."}, take_log());
    unlink(log_path().c_str());
    unlink(target.c_str());
}
