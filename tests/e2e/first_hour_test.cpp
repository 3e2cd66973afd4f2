// The README's "Your first hour", run as a newcomer types it: the steps are read from the README
// itself, so the two cannot drift. Lines typed into the CLI go over telnet to pon against
// boardsim with the sample ONUs; shell lines run from the source tree, against this box's root.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "box_fixture.h"
#include "tests/platform/lyr/snmp_master.h"

namespace {

const std::string kSource = PON_SOURCE_DIR;

struct Step {
    bool cli = false;               // typed into one CLI session, else one shell command
    std::vector<std::string> lines; // what is typed or run
    std::vector<std::vector<std::string>> expect; // per line: what it prints, in order
    int at = 0;                                   // the README line of the step's first line
};

std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

// The steps of the README's section: indented blocks, a prompt line ("vm...# LINE") typed, a
// "$ " line run, every other line printed by the command above it.
std::vector<Step> first_hour_steps() {
    std::ifstream f(kSource + "/README.md");
    std::vector<Step> steps;
    bool in = false, block = false;
    int n = 0;
    static const std::regex prompt("^vm[^ #]*# (.*)$");
    for (std::string line; std::getline(f, line);) {
        n++;
        if (line.rfind("## ", 0) == 0) {
            in = line == "## Your first hour";
            continue;
        }
        if (!in) continue;
        if (line.rfind("    ", 0) != 0) {
            block = false;
            continue;
        }
        std::string body = rtrim(line.substr(4));
        std::smatch m;
        if (std::regex_match(body, m, prompt)) {
            if (!block || steps.empty() || !steps.back().cli) steps.push_back({true, {}, {}, n});
            steps.back().lines.push_back(m[1]);
            steps.back().expect.emplace_back();
        } else if (body.rfind("$ ", 0) == 0) {
            steps.push_back({false, {body.substr(2)}, {{}}, n});
        } else if (!steps.empty() && block) {
            steps.back().expect.back().push_back(body);
        }
        block = true;
    }
    return steps;
}

// Whether one line matches a pattern in which "..." stands for any text.
bool line_matches(const std::string &line, const std::string &pattern) {
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        size_t d = pattern.find("...", at);
        parts.push_back(pattern.substr(at, d == std::string::npos ? std::string::npos : d - at));
        if (d == std::string::npos) break;
        at = d + 3;
    }
    if (parts.size() == 1) return line == pattern;
    if (line.compare(0, parts.front().size(), parts.front()) != 0) return false;
    size_t at = parts.front().size();
    for (size_t i = 1; i + 1 < parts.size(); i++) {
        at = line.find(parts[i], at);
        if (at == std::string::npos) return false;
        at += parts[i].size();
    }
    const std::string &last = parts.back();
    return line.size() >= at + last.size() &&
           line.compare(line.size() - last.size(), last.size(), last) == 0;
}

// Empty when the output holds every expected line in order (lines of "..." alone skipped), else
// the first line missing.
std::string missing(const std::string &output, const std::vector<std::string> &expect) {
    std::vector<std::string> got;
    std::istringstream in(output);
    for (std::string l; std::getline(in, l);) got.push_back(rtrim(l));
    size_t at = 0;
    for (const std::string &e : expect) {
        if (e == "...") continue;
        while (at < got.size() && !line_matches(got[at], e)) at++;
        if (at == got.size()) return e;
        at++;
    }
    return "";
}

std::string replace_all(std::string s, const std::string &from, const std::string &to) {
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

// Runs a command of the README with the shell, from the source tree; its output and error.
std::string shell(const std::string &cmd,
                  const std::vector<std::pair<std::string, std::string>> &env, int *status) {
    std::string all;
    for (const auto &e : env) all += e.first + "='" + e.second + "' ";
    std::string out;
    FILE *p = popen(("cd '" + kSource + "' && " + all + "bash -c '" +
                     replace_all(cmd, "'", "'\\''") + "' 2>&1 </dev/null")
                        .c_str(),
                    "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    *status = pclose(p);
    return out;
}

const char *const kMakeRun = "make run";

TEST(FirstHour, TheReadmeStepsPrintWhatTheReadmeSays) {
    std::vector<Step> steps = first_hour_steps();
    ASSERT_GE(steps.size(), 8u) << "the README's first-hour section has too few steps";
    ASSERT_FALSE(steps[0].cli);
    ASSERT_EQ(steps[0].lines[0], kMakeRun);

    char tmp[] = "/tmp/pon_first_hour.XXXXXX";
    ASSERT_NE(mkdtemp(tmp), nullptr);
    const std::string pcap = std::string(tmp) + "/pon.pcap";
    e2e::BoxOptions o;
    o.config = e2e::slurp(kSource + "/sim/boardsim/sample-pon.conf");
    o.boardsim_args = {"--onus", kSource + "/sim/boardsim/sample-onus", "--pon-pcap", pcap};
    o.pon_env = {{"PON_WEB_USER", std::to_string(getuid())}};
    e2e::Box box;
    snmptest::Master master;
    bool started = false;
    for (const Step &s : steps) {
        SCOPED_TRACE("README.md line " + std::to_string(s.at));
        if (!s.cli && s.lines[0] == kMakeRun) {
            if (!started) {
                box.start(o);
                ASSERT_FALSE(testing::Test::HasFatalFailure());
                std::string dir = box.root() + "/var/agentx";
                std::filesystem::create_directories(dir);
                ASSERT_TRUE(master.start(box.root(), dir + "/master"));
                std::ofstream env(box.root() + "/snmp.env");
                env << "SNMP_AGENT=127.0.0.1:" << master.port << "\nSNMP_RO=testrw\n";
                started = true;
            } else {
                box.restart_pon();
                ASSERT_FALSE(testing::Test::HasFatalFailure());
            }
            continue;
        }
        ASSERT_TRUE(started) << "a step before make run";
        bool read_only = !s.cli;
        if (s.cli) {
            read_only = true;
            for (const std::string &l : s.lines) read_only = read_only && l.rfind("show ", 0) == 0;
        }
        // What only reads is asked again until it shows what the README says (ONUs take their
        // time to register, be refused and come online); what changes the box runs once.
        std::string why, printed;
        auto attempt = [&] {
            why.clear();
            printed.clear();
            if (s.cli) {
                e2e::Session r = box.cli(s.lines);
                printed = r.transcript;
                if (!r.ok || r.out.size() != s.lines.size()) {
                    why = "the session did not answer every line";
                    return false;
                }
                for (size_t i = 0; i < s.lines.size() && why.empty(); i++)
                    if (std::string m = missing(r.out[i], s.expect[i]); !m.empty())
                        why = "\"" + s.lines[i] + "\" did not print \"" + m + "\"";
                return why.empty();
            }
            std::string cmd = replace_all(s.lines[0], "build/run-root/pon.pcap", pcap);
            cmd = replace_all(cmd, "build/run-root", box.root());
            int status = -1;
            printed =
                shell(cmd, {{"PON_RUN_BUILD", e2e::build_path("")}, {"PON_RUN_ROOT", box.root()}},
                      &status);
            if (status != 0)
                why = "\"" + s.lines[0] + "\" ended with " + std::to_string(status);
            else if (std::string m = missing(printed, s.expect[0]); !m.empty())
                why = "\"" + s.lines[0] + "\" did not print \"" + m + "\"";
            return why.empty();
        };
        bool ok = read_only ? e2e::eventually(attempt, 60000) : attempt();
        ASSERT_TRUE(ok) << why << "\n--- printed:\n" << printed << box.diagnostics();
    }
    master.stop();
    std::filesystem::remove_all(tmp);
}

// `make run` started with no standard input: the sample ONUs are answered (and so wait in
// auto-find), the CLI session ends at once and everything the script started stops.
TEST(FirstHour, MakeRunWithoutInputBringsTheSampleOnusAndStopsCleanly) {
    std::vector<Step> steps = first_hour_steps();
    ASSERT_FALSE(steps.empty());
    ASSERT_EQ(steps[0].lines[0], kMakeRun);
    char tmp[] = "/tmp/pon_make_run.XXXXXX";
    ASSERT_NE(mkdtemp(tmp), nullptr);
    const std::string root = std::string(tmp) + "/root";
    int status = -1;
    std::string out = shell("scripts/run",
                            {{"PON_RUN_BUILD", e2e::build_path("")},
                             {"PON_RUN_ROOT", root},
                             {"PON_RUN_CONFIG", std::string(tmp) + "/pon.conf"},
                             {"PON_RUN_PORT", std::to_string(e2e::free_tcp_port())}},
                            &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(missing(out, steps[0].expect[0]), "") << out;
    // The first run started from the sample configuration, with its mode 0600.
    EXPECT_EQ(e2e::slurp(std::string(tmp) + "/pon.conf"),
              e2e::slurp(kSource + "/sim/boardsim/sample-pon.conf"));
    EXPECT_EQ(std::filesystem::status(std::string(tmp) + "/pon.conf").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Every program it started is gone: pon, and boardsim behind its control socket.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("pon \\(pid ([0-9]+)\\)"))) << out;
    pid_t pon = std::stoi(m[1]);
    EXPECT_TRUE(e2e::eventually([&] { return kill(pon, 0) != 0 && errno == ESRCH; }, 20000));
    int again = -1;
    std::string ctl =
        shell("scripts/boardsim-ctl now",
              {{"PON_RUN_BUILD", e2e::build_path("")}, {"PON_RUN_ROOT", root}}, &again);
    EXPECT_NE(again, 0) << ctl;
    // No program of the run left a sanitizer's report in its output.
    for (const char *f : {"pon.out", "boardsim.out", "nsmpeer.out", "pon2700.out"})
        EXPECT_FALSE(e2e::has(e2e::slurp(root + "/" + f), "Sanitizer")) << f;
    std::filesystem::remove_all(tmp);
}

} // namespace
