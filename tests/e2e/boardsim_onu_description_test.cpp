// The boardsim program's ONUs: a description file, the per-ONU control commands and queries,
// and secrets of the descriptions kept out of its output and logs.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "box_fixture.h"
#include "platform/lyr/lyr_sys.h"
#include "tests/temp_dir.h"

namespace {

using e2e::slurp;

// Runs the boardsim program as a child process in a fresh test directory and talks to it over its
// Unix control socket. The constructor writes the input files, forks, and retries the connection
// until the socket answers or the child ends; cmd then sends one line and returns one reply line.
// The destructor stops a child that still runs and checks how it ended. One test walks through the
// control commands and the other starts from a bad description, and both search the output for the
// passwords, which share the word Hush so that one search finds them.
struct Program {
    std::string root;
    pid_t pid = -1;
    int ctl = -1;

    // Runs boardsim with the given description and script lines; output goes to out.txt.
    explicit Program(const std::string &onus, const std::string &script = "") {
        root = make_test_dir("boardsim_onu");
        // The unnamed stream is destroyed at the end of the statement, so the file is complete
        // before the child starts.
        std::ofstream(root + "/onus.txt") << onus;
        std::ofstream(root + "/script.txt") << script;
        std::string bin = std::string(getenv("PON_BUILD_DIR")) + "/sim/boardsim/boardsim";
        reports.watch(root);
        auto san = e2e::sanitizer_env(root, "boardsim");
        pid = fork();
        if (pid == 0) {
            // Set after the fork, so the environment of the test process stays as it was.
            setenv("PON_ROOT", root.c_str(), 1);
            for (auto &e : san) setenv(e.first.c_str(), e.second.c_str(), 1);
            std::string out = root + "/out.txt", log = root + "/frames.log";
            freopen(out.c_str(), "w", stdout);
            freopen(out.c_str(), "a", stderr);
            execl(bin.c_str(), "boardsim", "--onus", (root + "/onus.txt").c_str(), "--script",
                  (root + "/script.txt").c_str(), "--log", log.c_str(), "--pon-pcap",
                  (root + "/pon.pcap").c_str(), (char *)nullptr);
            // Reached only if execl fails. _exit ends the child without running the exit handlers
            // or flushing the stdio buffers it copied from the test process.
            _exit(127);
        }
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        snprintf(sa.sun_path, sizeof(sa.sun_path), "%s/var/run/boardsim.ctl", root.c_str());
        // The socket appears some time after the fork, so connecting is tried up to 1000 times, 10
        // ms apart, about 10 seconds. A child that has already ended stops the wait early and
        // leaves ctl at -1, which a test must check before calling cmd.
        for (int i = 0; i < 1000 && ctl < 0 && !exited(); i++) {
            int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            if (connect(fd, (sockaddr *)&sa, sizeof(sa)) == 0) {
                ctl = fd;
            } else {
                close(fd);
                lyr_sleep_ms(10);
            }
        }
    }
    // status stays -1 until the child has been reaped; wait_status keeps the raw value for the
    // final check.
    int status = -1, wait_status = -1;
    e2e::SanitizerReports reports;
    bool exited() {
        if (status >= 0) return true;
        // A child can be reaped only once, so the result is kept and later calls return early.
        // Death by a signal is stored as 128, which keeps status from staying negative.
        if (waitpid(pid, &wait_status, WNOHANG) == pid)
            status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128;
        return status >= 0;
    }
    ~Program() {
        if (ctl >= 0) close(ctl);
        int expected = -1; // the test looks at a status of its own
        if (!exited()) {
            kill(pid, SIGTERM);
            // A child stopped here is expected to end with 0 after SIGTERM.
            wait_status = e2e::wait_status(pid, 30000);
            expected = 0;
        }
        e2e::expect_clean_end(reports, "boardsim", wait_status, expected, root + "/out.txt");
    }
    std::string cmd(const std::string &line) {
        std::string l = line + "\n", out;
        // The reply is read byte by byte up to its newline, which is not returned. If the
        // connection closes first, the text so far comes back, possibly empty.
        lyr_write_all(ctl, l.data(), l.size());
        char c;
        while (lyr_read(ctl, &c, 1) == 1 && c != '\n') out += c;
        return out;
    }
};

TEST(BoardsimOnus, DescriptionFileControlCommandsAndNoSecretInTheOutput) {
    // Two ONUs on different chips, with a comment line ahead of them. The script changes the first
    // one's password, so its echo in the output can be checked for masking.
    Program p("# chip pon llid mac identity\n"
              "0 1 5 00:10:94:00:01:05 loid=loid-15 password=Hush-15 versions=30,21 ge=2\n"
              "1 3 63 00:10:94:01:03:3f loid=loid-1363 password=Hush-1363 noctc\n",
              "onu 0 1 5 password=Hush-new fw=FW-9\nstore 0 1 5 ctc 0xC7 0x90 - 4875736821\n"
              "sets 0 1 5\n");
    ASSERT_GE(p.ctl, 0) << slurp(p.root + "/out.txt");
    // No host has booted the chips: the ONUs wait for them to run.
    EXPECT_NE(p.cmd("state 0").find("onus 1 events 0"), std::string::npos);
    EXPECT_NE(p.cmd("state 1").find("onus 1"), std::string::npos);
    std::string st = p.cmd("onustate 0 1 5");
    // rfind with position 0 matches only at the start, so the fields after this prefix are free to
    // vary.
    EXPECT_EQ(st.rfind("ok registered 0 version 0x00 auth -1", 0), 0u) << st;
    EXPECT_EQ(st.find("Hush"), std::string::npos);
    // LLID 6 on this port is not in the description.
    EXPECT_EQ(p.cmd("onustate 0 1 6"), "err no such onu");
    EXPECT_EQ(p.cmd("sets 0 1 5"), "ok 0");
    EXPECT_EQ(p.cmd("onuframes 0 1 5 0"), "ok 0");
    EXPECT_EQ(p.cmd("knob 0 1 5 op=get leaf=7 drop=2 next=1"), "ok");
    EXPECT_EQ(p.cmd("knob 0 1 5 bogus=1"), "err knob bogus=1");
    EXPECT_EQ(p.cmd("knob 0 1 5 clear"), "ok");
    EXPECT_EQ(p.cmd("store 0 1 5 ctc 0xC7 0x11 01000001 05"), "ok");
    EXPECT_EQ(p.cmd("store 0 1 5 other 0xC7 0x11 - 05"), "err arguments");
    EXPECT_EQ(p.cmd("macs 0 1 5 40"), "ok");
    EXPECT_EQ(p.cmd("onuevent 0 1 5 1 1 0x0302 1 0000"), "err arguments");
    EXPECT_EQ(p.cmd("alert 0 1 5 1"), "ok");
    EXPECT_EQ(p.cmd("lao 1 3"), "ok");
    EXPECT_EQ(p.cmd("overlap 1 3 63"), "ok");
    EXPECT_EQ(p.cmd("fibrecut 1 3 on"), "ok");
    EXPECT_EQ(p.cmd("fibrecut 1 3 sideways"), "err arguments");
    // LLID 5 is already taken by the described ONU.
    EXPECT_EQ(p.cmd("attach 0 1 5 00:10:94:00:01:05"), "err full, taken or out of range");
    // A bad secret is named by its key only.
    EXPECT_EQ(p.cmd("attach 0 1 7 00:10:94:00:01:07 password=Hush-far-too-long"),
              "err identity password");
    EXPECT_NE(p.cmd("now").rfind("ok ", 0), std::string::npos);
    EXPECT_EQ(p.cmd("quit"), "ok bye");
    ASSERT_TRUE([&] {
        // The reply to quit arrives before the process is gone, so its end is polled for up to 5
        // seconds.
        for (int i = 0; i < 500; i++) {
            if (p.exited()) return true;
            lyr_sleep_ms(10);
        }
        return false;
    }());
    std::string out = slurp(p.root + "/out.txt");
    EXPECT_NE(out.find("boardsim: 2 ONUs described"), std::string::npos) << out;
    // Only the password is masked; the firmware value next to it stays readable.
    EXPECT_NE(out.find("onu 0 1 5 password=*** fw=FW-9 -> ok"), std::string::npos) << out;
    EXPECT_NE(out.find("sets 0 1 5 -> ok 0\n"), std::string::npos) << out;
    for (const char *f : {"/out.txt", "/frames.log"})
        EXPECT_EQ(slurp(p.root + f).find("Hush"), std::string::npos) << f;
}

TEST(BoardsimOnus, ABadDescriptionLineStopsTheProgramWithoutShowingItsSecret) {
    // The password is the fault in this line: the constructor's wait ends with the child, and no
    // control connection is needed.
    Program p("0 1 5 00:10:94:00:01:05 loid=x password=Hush-Hush-Hush-Hush\n");
    ASSERT_TRUE([&] {
        for (int i = 0; i < 500; i++) {
            if (p.exited()) return true;
            lyr_sleep_ms(10);
        }
        return false;
    }());
    // 1 is the program's own refusal; a failed exec would give 127 and a signal 128.
    EXPECT_EQ(p.status, 1);
    std::string out = slurp(p.root + "/out.txt");
    // The message gives the line number and the key, which is enough to find the fault without
    // repeating the value.
    EXPECT_NE(out.find("ONU description line 1: err identity password"), std::string::npos) << out;
    EXPECT_EQ(out.find("Hush"), std::string::npos);
}

} // namespace
