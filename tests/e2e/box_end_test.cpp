// The end check of the programs the tests run (box_fixture.h): a sanitizer's report or end, a
// signal or a wrong exit status is a fault, told with what shows it; a clean end is none. Against
// a program with faults on demand, and against the box with its programs made to crash.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "box_fixture.h"

namespace {

using e2e::has;

using e2e::build_path;

// Runs the fault program as the tests run their programs, for up to ms; returns its wait status.
int run_fault(const std::string &dir, const std::string &mode, int ms = 60000,
              std::string *stacks = nullptr) {
    std::string prog = build_path("tests/sanitizer_fault"), err = dir + "/fault.err";
    auto env = e2e::sanitizer_env(dir, "fault");
    pid_t pid = fork();
    if (pid == 0) {
        e2e::child_reports_to(err, env);
        execl(prog.c_str(), prog.c_str(), mode.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return e2e::wait_status(pid, ms, stacks);
}

TEST(ProgramEnd, EachFaultIsToldWithWhatShowsIt) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "built without the sanitizers";
#endif
    struct Case {
        const char *mode;
        std::vector<std::string> said; // empty: no fault
    } cases[] = {
        {"clean", {}},
        {"use-after-free",
         {"fault was ended by a sanitizer (status 86)",
          "ERROR: AddressSanitizer: heap-use-after-free", "freed by thread",
          "previously allocated by thread", "use_after_free", "    ...\n",
          "SUMMARY: AddressSanitizer: heap-use-after-free"}},
        {"leak",
         {"fault was ended by a sanitizer (status 86)",
          "ERROR: LeakSanitizer: detected memory leaks", "in leak", "byte(s) leaked"}},
        // Written to standard error, whatever the settings: found there as a report.
        {"overflow",
         {"fault was ended by a sanitizer (status 86)", "/fault.err\n",
          "runtime error: signed integer overflow", "in overflow ", "sanitizer_fault.cpp:"}},
        // Children of the program that report, while the program itself ends well.
        {"child-overflow", {"fault ended, but a sanitizer reported", "signed integer overflow"}},
        {"child-leak", {"fault ended, but a sanitizer reported", "ERROR: LeakSanitizer"}},
        {"abort", {"fault died of signal 6", "about to abort"}},
        {"status", {"fault ended with status 3, not 0", "ending with status 3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        char t[] = "/tmp/program_end.XXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        std::string dir = t;
        int st = run_fault(dir, c.mode);
        ASSERT_NE(st, -1) << "the fault program did not end";
        e2e::SanitizerReports reports;
        reports.watch(dir);
        std::string text = e2e::end_fault(reports, "fault", st, 0, dir + "/fault.err");
        if (c.said.empty()) {
            EXPECT_EQ(text, "");
        }
        for (auto &s : c.said) EXPECT_TRUE(has(text, s)) << s << " not in:\n" << text;
        // Trimmed: no shadow memory map, no frame beyond the first ones of a stack.
        EXPECT_FALSE(has(text, "Shadow byte")) << text;
        EXPECT_FALSE(has(text, "#12 ")) << text;
        // A report is told once.
        EXPECT_EQ(reports.take(), "");
        EXPECT_EQ(reports.take_from(dir + "/fault.err"), "");
        std::filesystem::remove_all(dir);
    }
}

// A program that does not end is killed; where it hung is shown when gdb is there.
TEST(ProgramEnd, AHangIsToldWithTheStacks) {
    char t[] = "/tmp/program_end.XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    std::string dir = t, stacks;
    int st = run_fault(dir, "hang", 1000, &stacks);
    e2e::SanitizerReports reports;
    reports.watch(dir);
    std::string text = e2e::end_fault(reports, "fault", st, 0, dir + "/fault.err");
    EXPECT_TRUE(has(text, "fault did not end in time and was killed")) << text;
    EXPECT_TRUE(has(text, "hanging")) << text;
    if (system("command -v gdb >/dev/null") == 0) {
        // The frame's form differs with and without debugging information; its name does not.
        EXPECT_TRUE(has(stacks, "::hang")) << stacks;
    }
    std::filesystem::remove_all(dir);
}

bool zombie(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s;
    std::getline(in, s);
    size_t at = s.rfind(')');
    return at != std::string::npos && at + 2 < s.size() && s[at + 2] == 'Z';
}

// The failures a step of the box adds, caught instead of failing this test.
std::vector<std::string> failures_of(const std::function<void()> &step) {
    testing::TestPartResultArray caught;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
        step();
    }
    std::vector<std::string> out;
    for (int i = 0; i < caught.size(); i++) out.push_back(caught.GetTestPartResult(i).message());
    return out;
}

TEST(BoxEnd, ACrashOfPonOrBoardsimFailsTheNextStop) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());

    // pon crashes: its restart says so, with pon's own account of the crash.
    pid_t pon = box.pon_pid();
    ASSERT_EQ(kill(pon, SIGSEGV), 0);
    ASSERT_TRUE(e2e::eventually([&] { return zombie(pon); }, 30000));
    auto f = failures_of([&] { box.restart_pon(); });
    ASSERT_EQ(f.size(), 1u) << testing::PrintToString(f);
    EXPECT_TRUE(has(f[0], "pon died of signal 11")) << f[0];
    EXPECT_TRUE(has(f[0], "caught SIGSEGV")) << f[0];
    ASSERT_GT(box.pon_pid(), 0) << "pon did not start again";

    // boardsim is ended by its sanitizer: the next stop says so, with the report.
    pid_t board = box.boardsim_pid();
    ASSERT_EQ(kill(board, SIGSEGV), 0);
    ASSERT_TRUE(e2e::eventually([&] { return zombie(board); }, 30000));
    f = failures_of([&] { box.stop_pon(); });
    ASSERT_EQ(f.size(), 1u) << testing::PrintToString(f);
    EXPECT_TRUE(has(f[0], "boardsim ended while the box ran")) << f[0];
#ifdef __SANITIZE_ADDRESS__
    EXPECT_TRUE(has(f[0], "boardsim was ended by a sanitizer")) << f[0];
    EXPECT_TRUE(has(f[0], "ERROR: AddressSanitizer: SEGV")) << f[0];
#endif
    // The end of the box finds nothing more: each fault is told once.
}

} // namespace
