// The boardsim program: its control socket, frame log, pcap capture and the chip reset FIFO.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "box_fixture.h"
#include "platform/lyr/lyr_sys.h"
#include "tests/temp_dir.h"

namespace {

// Runs the boardsim binary as a child process in a temporary root of its own and tests it from
// outside, through its control socket, its output files, its exit status and its entries in /proc.
// The constructor forks, executes and connects; cmd() then sends one line and takes one line back;
// the destructor closes the connection and stops the child. Tests that use the struct check ctl
// first, since a failed start shows only as ctl still being -1. The option test forks the binary
// itself, because there the program is expected to end before anything could connect.
struct Boardsim {
    std::string root;
    pid_t pid = -1;
    int ctl = -1;
    e2e::SanitizerReports reports;

    Boardsim() {
        root = make_test_dir("link_boardsim");
        std::string bin = std::string(getenv("PON_BUILD_DIR")) + "/sim/boardsim/boardsim";
        reports.watch(root);
        auto san = e2e::sanitizer_env(root, "boardsim");
        std::string err = root + "/boardsim.err";
        pid = fork();
        if (pid == 0) {
            // Set after the fork, so only the child sees this root and the test process keeps its
            // own environment.
            setenv("PON_ROOT", root.c_str(), 1);
            e2e::child_reports_to(err, san);
            std::string log = root + "/frames.log", pcap = root + "/frames.pcap";
            execl(bin.c_str(), "boardsim", "--rrq-ms", "50", "--log", log.c_str(), "--pcap",
                  pcap.c_str(), (char *)nullptr);
            // Reached only when execl fails. _exit skips the exit handlers and stdio buffers
            // copied from the test process, which exit would run and flush a second time.
            _exit(127);
        }
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        snprintf(sa.sun_path, sizeof(sa.sun_path), "%s/var/run/boardsim.ctl", root.c_str());
        // The child needs time to create its socket, so connecting is retried up to 1000 times
        // with 10 ms between tries, about 10 s in all. Each try takes a new socket, because one
        // whose connect failed can't be relied on for another.
        for (int i = 0; i < 1000 && ctl < 0; i++) {
            int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            if (connect(fd, (sockaddr *)&sa, sizeof(sa)) == 0)
                ctl = fd;
            else {
                close(fd);
                lyr_sleep_ms(10);
            }
        }
    }
    ~Boardsim() {
        if (ctl >= 0) close(ctl);
        if (pid > 0) {
            e2e::expect_clean_stop(reports, "boardsim", pid, root + "/boardsim.err");
        }
    }
    // Reads one byte at a time so that nothing past the newline is consumed and the next call
    // starts at its own reply. The newline is not returned; if the stream ends or fails first,
    // whatever came so far is returned, possibly nothing.
    std::string cmd(const std::string &line) {
        std::string l = line + "\n", out;
        lyr_write_all(ctl, l.data(), l.size());
        char c;
        while (lyr_read(ctl, &c, 1) == 1 && c != '\n') out += c;
        return out;
    }
};

TEST(BoardsimProgram, ControlSocketLogCaptureAndResetFifo) {
    Boardsim b;
    ASSERT_GE(b.ctl, 0) << "boardsim did not open its control socket";
    EXPECT_EQ(b.cmd("state 0").substr(0, 9), "ok loader");
    EXPECT_EQ(b.cmd("state 2"), "err chip");
    EXPECT_EQ(b.cmd("policy 0 264 drop=-1 delay=5"), "ok");
    EXPECT_EQ(b.cmd("policy 0 264 bogus"), "err arguments");
    EXPECT_EQ(b.cmd("frobnicate"), "err unknown command");

    // Read requests go out (nobody listens) and are logged and captured.
    ASSERT_TRUE([&] {
        // Polls for at most 500 rounds of 10 ms, about 5 s, until the reply is no longer "ok 0".
        for (int i = 0; i < 500; i++) {
            if (b.cmd("frames 2") != "ok 0") return true;
            lyr_sleep_ms(10);
        }
        return false;
    }());
    std::ifstream log(b.root + "/frames.log");
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_NE(line.find("board>host port 5002 l2ftp opcode 1"), std::string::npos) << line;
    std::ifstream pcap(b.root + "/frames.pcap", std::ios::binary);
    uint32_t magic = 0;
    // Read in the host's byte order: a capture written in the opposite order would give 0xd4c3b2a1
    // and fail the comparison.
    pcap.read(reinterpret_cast<char *>(&magic), 4);
    EXPECT_EQ(magic, 0xa1b2c3d4u);
    // A frame dissector reads the capture as Ethernet frames of EtherType 0xffff.
    if (system("command -v tshark >/dev/null 2>&1") == 0) {
        std::string cmd =
            "tshark -r '" + b.root + "/frames.pcap' -T fields -e eth.type 2>/dev/null";
        FILE *t = popen(cmd.c_str(), "r");
        ASSERT_NE(t, nullptr);
        char out[64] = {};
        ASSERT_NE(fgets(out, sizeof(out), t), nullptr) << "tshark read no frame";
        pclose(t);
        // fgets keeps the line's newline, so the expected text has one too.
        EXPECT_EQ(std::string(out), "0xffff\n");
    } else {
        printf("tshark not installed: capture not dissected\n");
    }

    // The switch driver's reset record reboots both chips.
    int before = atoi(b.cmd("state 1").substr(b.cmd("state 1").find("boots") + 6).c_str());
    // With O_NONBLOCK, opening a FIFO for writing fails at once when no process has it open for
    // reading, instead of blocking the test.
    int fd = open((b.root + "/dev/hsl_debug").c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // The record is 264 bytes: the integer 1 in host order at offset 0, the zero-terminated name
    // at offset 4, and zeros after it.
    uint8_t rec[264] = {};
    uint32_t one = 1;
    memcpy(rec, &one, 4);
    strcpy(reinterpret_cast<char *>(rec + 4), "reset_8pon_olc4");
    ASSERT_EQ(write(fd, rec, sizeof(rec)), 264);
    close(fd);
    bool rebooted = false;
    for (int i = 0; i < 500 && !rebooted; i++) {
        std::string s = b.cmd("state 1");
        // Adding 6 skips the five letters of "boots" and the separator, so "boots 3" gives 3. The
        // count is compared with the one taken before the write, as the chip may have booted any
        // number of times by then.
        rebooted = atoi(s.substr(s.find("boots") + 6).c_str()) > before;
        lyr_sleep_ms(10);
    }
    EXPECT_TRUE(rebooted);
}

// The chips' stand-in is never kept waiting by the daemon's real-time threads (the highest
// of them at 88), where the system grants real-time scheduling; elsewhere it runs as usual.
TEST(BoardsimProgram, ItsThreadsRunAboveTheDaemonsWhereRealTimeIsGranted) {
    bool granted = false;
    // Tried in a thread that ends at once, so the test's own thread keeps its normal policy;
    // otherwise the boardsim forked below would inherit real-time scheduling and the check would
    // prove nothing.
    std::thread([&] {
        sched_param sp{};
        sp.sched_priority = 1;
        granted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp) == 0;
    }).join();
    Boardsim b;
    ASSERT_GE(b.ctl, 0) << "boardsim did not open its control socket";
    EXPECT_EQ(b.cmd("state 0").substr(0, 9), "ok loader");
    std::string dir = "/proc/" + std::to_string(b.pid) + "/task";
    DIR *d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    int threads = 0;
    while (dirent *e = readdir(d)) {
        // Skips "." and ".."; the other entries are named by thread id, which the Linux scheduler
        // calls accept in place of a process id.
        if (e->d_name[0] == '.') continue;
        pid_t tid = atoi(e->d_name);
        sched_param sp{};
        ASSERT_EQ(sched_getparam(tid, &sp), 0);
        threads++;
        if (granted) {
            EXPECT_EQ(sched_getscheduler(tid), SCHED_FIFO) << "thread " << tid;
            // A higher number wins under SCHED_FIFO, and equal ones don't preempt each other, so
            // 89 is the lowest that passes.
            EXPECT_GT(sp.sched_priority, 88) << "thread " << tid;
        } else {
            EXPECT_EQ(sched_getscheduler(tid), SCHED_OTHER) << "thread " << tid;
        }
    }
    closedir(d);
    EXPECT_GE(threads, 2); // the control thread and the board's own
}

// A count option given something other than a whole number it can hold stops the program
// before it opens the link, saying which option and what it was given.
TEST(BoardsimProgram, ACountOptionThatIsNoWholeNumberStopsItBeforeTheLinkOpens) {
    struct Case {
        const char *option, *value, *wants;
    };
    // Covers text, a trailing unit, a negative number, zero and overflow: 4294967296 is 2^32, one
    // more than 32 unsigned bits hold, and the twenty nines exceed 64 bits.
    const Case cases[] = {
        {"--hello-ms", "fast", "milliseconds"},
        {"--rrq-ms", "50ms", "milliseconds"},
        {"--watch-us", "-1", "microseconds"},
        {"--seed", "4294967296", "a number"},
        {"--log-cap", "0", "a count of frames"},
        {"--boot-ms", "", "milliseconds"},
        {"--log-cap", "99999999999999999999", "a count of frames"},
    };
    std::string bin = std::string(getenv("PON_BUILD_DIR")) + "/sim/boardsim/boardsim";
    for (const Case &c : cases) {
        std::string root = make_test_dir("boardsim_options");
        e2e::SanitizerReports reports;
        reports.watch(root);
        auto san = e2e::sanitizer_env(root, "boardsim");
        std::string err = root + "/boardsim.err";
        pid_t pid = fork();
        if (pid == 0) {
            setenv("PON_ROOT", root.c_str(), 1);
            e2e::child_reports_to(err, san);
            execl(bin.c_str(), "boardsim", c.option, c.value, (char *)nullptr);
            _exit(127);
        }
        // It ends at once; a board that took the value runs until it is killed.
        int status = e2e::wait_status(pid, 10000);
        e2e::expect_clean_end(reports, "boardsim", status, 1, err);
        std::string said = e2e::slurp(err);
        // For the second case this is: boardsim: --rrq-ms wants milliseconds, not "50ms".
        std::string expected = std::string("boardsim: ") + c.option + " wants " + c.wants +
                               ", not \"" + c.value + "\"";
        EXPECT_NE(said.find(expected), std::string::npos) << c.option << ": " << said;
        // A nonzero result means the path can't be found, so the program ended without leaving a
        // link socket there.
        EXPECT_NE(access((root + "/var/run/olt_mgmt.board").c_str(), F_OK), 0) << c.option;
    }
}

} // namespace
