// The pon daemon as a process: its options, and its start-up against boardsim and the NSM peer
// (chip image and registration, the Link-Up configuration, the wait for the first chip, the pid
// file, the configuration-restored signal and the end on SIGTERM).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "box_fixture.h"
#include "platform/lyr/lyr_sys.h"
#include "sim/boardsim/boardsim.h"
#include "tests/temp_dir.h"

namespace {

using e2e::build_path;
using e2e::slurp;

void write_file(const std::string &path, const boardsim::Bytes &b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
}

std::string make_root(const char *tag) {
    return make_test_dir(tag);
}

// Starts a program with PON_ROOT and extra settings; its output goes to files in the root, its
// sanitizer reports too (box_fixture.h).
pid_t spawn(const std::string &root, const std::string &out, std::vector<std::string> argv,
            std::vector<std::pair<std::string, std::string>> env = {}) {
    for (auto &e : e2e::sanitizer_env(root, out, env)) env.push_back(e);
    pid_t pid = fork();
    if (pid == 0) {
        setenv("PON_ROOT", root.c_str(), 1);
        for (auto &e : env) setenv(e.first.c_str(), e.second.c_str(), 1);
        int o = open((root + "/" + out + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open((root + "/" + out + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char *> args;
        for (auto &a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

bool eventually(const std::function<bool()> &f, int ms) {
    uint64_t end = lyr_now_ms() + uint64_t(ms);
    while (lyr_now_ms() < end) {
        if (f()) return true;
        lyr_sleep_ms(50);
    }
    return f();
}

// Connects to the vty and returns what it sent within ms (its prompt once the loop runs).
std::string vty_greeting(uint16_t port, int ms) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    std::string got;
    if (connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0) {
        timeval tv{0, 100000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        uint64_t end = lyr_now_ms() + uint64_t(ms);
        char b[256];
        while (lyr_now_ms() < end && got.find('#') == std::string::npos) {
            ssize_t n = read(fd, b, sizeof b);
            if (n > 0) got.append(b, size_t(n));
            if (n == 0) break;
        }
    }
    close(fd);
    return got;
}

TEST(PonOptions, HelpVersionAndRefusedOptions) {
    std::string root = make_root("boot_opts");
    std::string pon = build_path("core/pon");
    const std::string try_line = "Try `pon --help' for more information.\n";
    struct Case {
        const char *opt;
        int status;
        const char *out; // expected in standard output
        bool try_on_stderr;
    } cases[] = {
        {"-h", 0, "Usage : pon [OPTION...]\nDaemon which manages PON \n\n-d, --daemon", false},
        {"--help", 0, "-h, --help         Display this help and exit\n\nReport bugs to ", false},
        {"-v", 0, "pon version ", false},
        {"-r", 1, "", true},
        {"-x", 1, "", true},
        {"--vty_port", 1, "", true}, // missing argument
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opt);
        pid_t pid = spawn(root, "opt", {pon, c.opt});
        e2e::SanitizerReports reports;
        reports.watch(root);
        e2e::expect_clean_end(reports, "opt", e2e::wait_status(pid, 30000), c.status,
                              root + "/opt.err");
        EXPECT_NE(slurp(root + "/opt.out").find(c.out), std::string::npos)
            << slurp(root + "/opt.out");
        std::string err = slurp(root + "/opt.err");
        EXPECT_EQ(err.find(try_line) != std::string::npos, c.try_on_stderr) << err;
    }
    std::filesystem::remove_all(root);
}

// nsmpeer, boardsim with its control socket, then pon on a free vty port.
struct Box {
    std::string root;
    pid_t nsm = -1, board = -1, pon = -1;
    int ctl = -1;
    uint16_t port = 0;
    size_t image_size = 0;
    std::string port_suffix; // typed after the digits of -P
    e2e::SanitizerReports reports;

    // `before_pon` runs once boardsim answers, before pon starts; `bad_image` offers the chips an
    // image they refuse; "$ROOT" in a value of `env` stands for the runtime root.
    void start(const std::function<void(Box &)> &before_pon = {}, bool bad_image = false,
               std::vector<std::pair<std::string, std::string>> env = {}) {
        root = make_root("boot_e2e");
        reports.watch(root);
        for (const char *d : {"/mnt/app", "/var/run", "/tmp", "/dev"})
            std::filesystem::create_directories(root + d);
        boardsim::Bytes img = boardsim::Board::make_test_image(6000, 3);
        boardsim::Bytes cfg(700);
        for (size_t i = 0; i < cfg.size(); i++) cfg[i] = uint8_t(i * 7);
        if (bad_image) img[39] ^= 1; // the length inside the image no longer fits its header
        write_file(root + "/mnt/app/olc4_img_4.2.7.58.mif", img);
        write_file(root + "/mnt/app/cfg_ge64_320M", cfg);
        image_size = img.size() + 24 + cfg.size();

        std::string src = PON_SOURCE_DIR;
        nsm = spawn(root, "nsmpeer",
                    {build_path("sim/nsmpeer/nsmpeer"), "-r", root + "/nsm.record",
                     src + "/sim/nsmpeer/box.script"});
        board = spawn(root, "boardsim",
                      {build_path("sim/boardsim/boardsim"), "--hello-ms", "200", "--rrq-ms", "100",
                       "--log", root + "/frames.log"});
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        snprintf(sa.sun_path, sizeof sa.sun_path, "%s/var/run/boardsim.ctl", root.c_str());
        ASSERT_TRUE(eventually(
            [&] {
                int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                if (connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0) {
                    ctl = fd;
                    return true;
                }
                close(fd);
                return false;
            },
            30000))
            << "boardsim did not open its control socket";
        if (before_pon) before_pon(*this);
        port = e2e::free_tcp_port();
        ASSERT_NE(port, 0);
        env.insert(env.begin(), {{"PON_TIME_SCALE", "4"}, {"PON_LOG_FILE", root + "/pon.log"}});
        for (auto &e : env)
            if (e.second.rfind("$ROOT", 0) == 0) e.second = root + e.second.substr(5);
        pon = spawn(root, "pon", {build_path("core/pon"), "-P", std::to_string(port) + port_suffix},
                    env);
    }
    std::string cmd(const std::string &line) {
        std::string l = line + "\n", out;
        lyr_write_all(ctl, l.data(), l.size());
        char c;
        while (lyr_read(ctl, &c, 1) == 1 && c != '\n') out += c;
        return out;
    }
    int requests(int chip, int opcode) {
        std::string r = cmd("requests " + std::to_string(chip) + " " + std::to_string(opcode));
        return r.rfind("ok ", 0) == 0 ? atoi(r.c_str() + 3) : -1;
    }
    // "enabled" or "image" of boardsim's state line.
    long field(int chip, const std::string &name) {
        std::string s = cmd("state " + std::to_string(chip));
        size_t at = s.find(" " + name + " ");
        return at == std::string::npos ? -1 : atol(s.c_str() + at + name.size() + 2);
    }
    // Ends a program with SIGTERM (signalled already when `signalled`); fails the test when it
    // does not end with status 0 and without a sanitizer report.
    void stop(pid_t &pid, const std::string &name, bool signalled = false) {
        if (pid <= 0) return;
        e2e::expect_clean_stop(reports, name, pid, root + "/" + name + ".err", signalled);
        pid = -1;
    }
    ~Box() {
        if (ctl >= 0) close(ctl);
        stop(pon, "pon");
        for (pid_t p : {board, nsm})
            if (p > 0) kill(p, SIGTERM);
        stop(board, "boardsim", true);
        stop(nsm, "nsmpeer", true);
        std::string rest = reports.take();
        if (!rest.empty()) ADD_FAILURE() << "sanitizer reports\n" << rest;
        if (!root.empty() && !::testing::Test::HasFailure()) std::filesystem::remove_all(root);
    }
};

TEST(PonBoot, ChipsComeUpThenRestoreAndTerminate) {
    Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());

    // The vty answers only once the event loop runs, after the first chip was configured.
    ASSERT_TRUE(eventually(
        [&] { return vty_greeting(box.port, 500).find('#') != std::string::npos; }, 120000))
        << slurp(box.root + "/pon.err") << slurp(box.root + "/pon.log");
    bool configured = false;
    for (int c = 0; c < 2; c++)
        configured |= box.requests(c, 269) >= 1 && box.requests(c, 169) >= 4;
    EXPECT_TRUE(configured) << "the vty answered before any chip was configured";

    // Both chips got the image with the board configuration appended, registered, and were
    // given the Link-Up configuration; their systems stay disabled until the restore.
    for (int c = 0; c < 2; c++) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(
            eventually([&] { return box.field(c, "image") == long(box.image_size); }, 60000))
            << box.cmd("state " + std::to_string(c));
        EXPECT_TRUE(eventually([&] { return box.field(c, "registered") == 1; }, 60000));
        EXPECT_TRUE(eventually(
            [&] {
                return box.requests(c, 269) >= 1 && box.requests(c, 128) >= 1 &&
                       box.requests(c, 189) >= 1 && box.requests(c, 12) >= 4 &&
                       box.requests(c, 146) >= 4 && box.requests(c, 235) >= 4 &&
                       box.requests(c, 169) >= 4;
            },
            60000));
        EXPECT_EQ(box.field(c, "enabled"), 0);
        EXPECT_EQ(box.requests(c, 270), 0);
    }

    // The pid file names the daemon, mode 0644 whatever the file-creation mask.
    std::string pid_file = box.root + "/var/run/pon.pid";
    EXPECT_EQ(slurp(pid_file), std::to_string(box.pon) + "\n");
    struct stat st {};
    ASSERT_EQ(stat(pid_file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // PON MAC (69), laser (81) and protection switching (169) writes of the chip configuration.
    int mac_before[2], laser_before[2], psg_before[2];
    for (int c = 0; c < 2; c++) {
        mac_before[c] = box.requests(c, 69);
        laser_before[c] = box.requests(c, 81);
        psg_before[c] = box.requests(c, 169);
    }

    // SIGCONT: both chips are asked to enable their systems, and each of their four PON ports
    // is restored: its MAC and laser enabled and its protection switching set in two writes.
    ASSERT_EQ(kill(box.pon, SIGCONT), 0);
    for (int c = 0; c < 2; c++) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(eventually([&] { return box.field(c, "enabled") == 1; }, 60000));
        EXPECT_GE(box.requests(c, 270), 1);
        EXPECT_TRUE(eventually(
            [&] {
                // At least: a chip that came up again meanwhile is configured again too.
                return box.requests(c, 69) >= mac_before[c] + 4 &&
                       box.requests(c, 81) >= laser_before[c] + 4 &&
                       box.requests(c, 169) >= psg_before[c] + 8;
            },
            60000))
            << box.requests(c, 69) << " " << box.requests(c, 81) << " " << box.requests(c, 169);
    }

    // SIGTERM ends the daemon at once with status 0.
    box.stop(box.pon, "pon");
    EXPECT_NE(slurp(box.root + "/pon.log").find("Terminating on signal"), std::string::npos);
}

size_t count_of(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// Chips that refuse their image: each request for it is served, later each time, every reload
// is logged, and the daemon says now and then that it waits for the first chip and why.
TEST(PonBoot, RefusedImageIsLoadedAgainWithAGrowingPause) {
    Box box;
    box.start({}, true);
    ASSERT_FALSE(HasFatalFailure());
    uint64_t t0 = lyr_now_ms();
    std::string log;
    ASSERT_TRUE(eventually(
        [&] {
            log = slurp(box.root + "/pon.log");
            return log.find("loading it in 2000 ms") != std::string::npos &&
                   log.find("waiting for the first chip: chip 0 ") != std::string::npos;
        },
        120000))
        << log << slurp(box.root + "/pon.err");
    uint64_t elapsed_s = (lyr_now_ms() - t0) / 1000;
    // Chip 0's loads in order, each held back at least as long as the one before, from 250 ms
    // (time scale 4: 1 s) doubling (a request repeated while a load runs may repeat a pause).
    std::vector<std::pair<int, int>> loads; // (load number, pause ms)
    for (size_t at = log.find("chip 0 asks for its image again"); at != std::string::npos;
         at = log.find("chip 0 asks for its image again", at + 1)) {
        int n = 0, ms = 0;
        size_t l = log.find("(load ", at);
        if (l != std::string::npos &&
            sscanf(log.c_str() + l, "(load %d); loading it in %d ms", &n, &ms) == 2)
            loads.emplace_back(n, ms);
    }
    ASSERT_GE(loads.size(), 4u) << log;
    EXPECT_EQ(loads.front().second, 250) << log;
    for (size_t i = 1; i < loads.size(); i++) {
        EXPECT_GT(loads[i].first, loads[i - 1].first) << log;
        EXPECT_GE(loads[i].second, loads[i - 1].second) << log;
        EXPECT_LE(loads[i].second, 2 * loads[i - 1].second) << log;
    }
    // Each refusal is logged; the chips are not loaded in a tight loop.
    EXPECT_GE(count_of(log, "refused its image (reason 1)"), 4u) << log;
    long boots = box.field(0, "boots") + box.field(1, "boots");
    EXPECT_LE(boots, 20) << "the chips are loaded in a tight loop";
    EXPECT_NE(log.find("waiting for the first chip: chip 0 "), std::string::npos) << log;
    EXPECT_LE(count_of(log, "waiting for the first chip"), elapsed_s / 5 + 1);
    EXPECT_EQ(box.field(0, "registered"), 0);
    // No chip comes up, yet the operator can log in once the normal start-up time has passed.
    EXPECT_TRUE(eventually(
        [&] { return vty_greeting(box.port, 500).find('#') != std::string::npos; }, 60000));
}

// A chip whose transfer stops is noticed: the block is sent again and that is logged; the wait
// for the first chip says how far the transfer got. The pid file path is a link, which is not
// followed, and that is said on standard error and in the log.
TEST(PonBoot, StoppedDownloadAndRefusedPidFileAreLogged) {
    Box box;
    std::string outside;
    box.start([&](Box &b) {
        EXPECT_EQ(b.cmd("loader 0 stopacks"), "ok");
        EXPECT_EQ(b.cmd("loader 1 stopacks"), "ok");
        outside = b.root + "/elsewhere";
        std::filesystem::create_symlink(outside, b.root + "/var/run/pon.pid");
    });
    ASSERT_FALSE(HasFatalFailure());
    std::string log;
    EXPECT_TRUE(eventually(
        [&] {
            log = slurp(box.root + "/pon.log");
            return log.find("does not answer image block 1; sending it again") !=
                       std::string::npos &&
                   log.find("loading its image, block 1") != std::string::npos;
        },
        90000))
        << log;
    EXPECT_FALSE(std::filesystem::exists(outside)) << "the pid file link was followed";
    EXPECT_NE(slurp(box.root + "/pon.err").find("can't write the pid file"), std::string::npos);
    EXPECT_NE(log.find("can't write the pid file"), std::string::npos);
}

// A log file that cannot be opened (a link) is said on standard error, where the log then goes.
TEST(PonBoot, RefusedLogFileIsReportedOnStandardError) {
    Box box;
    std::string outside;
    box.start(
        [&](Box &b) {
            outside = b.root + "/elsewhere.log";
            std::filesystem::create_symlink(outside, b.root + "/linked.log");
        },
        false, {{"PON_LOG_FILE", "$ROOT/linked.log"}});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(eventually(
        [&] {
            std::string err = slurp(box.root + "/pon.err");
            return err.find("can't open the log file " + box.root + "/linked.log") !=
                       std::string::npos &&
                   err.find("logging to standard error") != std::string::npos;
        },
        60000))
        << slurp(box.root + "/pon.err");
    EXPECT_FALSE(std::filesystem::exists(outside));
}

volatile sig_atomic_t g_monitor_signals = 0;
void on_monitor_signal(int) {
    g_monitor_signals = g_monitor_signals + 1;
}

// The test stands as the daemon's parent named "monitor" (its program path, as the daemon reads
// it under the runtime root): the daemon signals it once the first chip is up. The chips get the
// reset record at start; -P takes the digits before anything else; each configuration-restored
// signal runs the restore again.
TEST(PonBoot, MonitorIsSignalledAndEveryRestoreSignalIsServed) {
    struct sigaction sa {};
    sa.sa_handler = on_monitor_signal;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGRTMIN, &sa, nullptr), 0);
    g_monitor_signals = 0;
    Box box;
    box.port_suffix = "x9";
    long boots_before[2] = {-1, -1};
    box.start([&](Box &b) {
        std::string proc = b.root + "/proc/" + std::to_string(getpid());
        std::filesystem::create_directories(proc);
        std::ofstream(proc + "/cmdline", std::ios::binary)
            << std::string("/usr/sbin/monitor\0-d\0", 20);
        for (int c = 0; c < 2; c++) boots_before[c] = b.field(c, "boots");
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(eventually(
        [&] { return vty_greeting(box.port, 500).find('#') != std::string::npos; }, 120000))
        << "no vty on the digits of -P " << box.port << box.port_suffix
        << slurp(box.root + "/pon.err");
    EXPECT_TRUE(eventually([&] { return g_monitor_signals >= 1; }, 60000));
    for (int c = 0; c < 2; c++) EXPECT_GT(box.field(c, "boots"), boots_before[c]) << c;

    for (int round = 1; round <= 2; round++) {
        SCOPED_TRACE(round);
        ASSERT_EQ(kill(box.pon, SIGCONT), 0);
        for (int c = 0; c < 2; c++)
            EXPECT_TRUE(eventually([&] { return box.requests(c, 270) >= round; }, 60000))
                << box.requests(c, 270);
    }
    EXPECT_EQ(g_monitor_signals, 1);
    EXPECT_EQ(waitpid(box.pon, nullptr, WNOHANG), 0) << "pon ended";
    signal(SIGRTMIN, SIG_DFL);
}

// With debug=1 on the kernel command line the wait for the first chip is bounded: the daemon
// says so and goes on to serve the vty without a chip.
TEST(PonBoot, DebugOneBoundsTheWaitForTheFirstChip) {
    Box box;
    box.start(
        [&](Box &b) {
            std::filesystem::create_directories(b.root + "/proc");
            std::ofstream(b.root + "/proc/cmdline") << "console=ttyS0 debug=1 quiet\n";
        },
        true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(eventually(
        [&] {
            return slurp(box.root + "/pon.log").find("time out, maybe the device error!!") !=
                   std::string::npos;
        },
        150000))
        << slurp(box.root + "/pon.log");
    EXPECT_TRUE(eventually(
        [&] { return vty_greeting(box.port, 500).find('#') != std::string::npos; }, 60000));
    EXPECT_EQ(box.field(0, "registered"), 0);
}

} // namespace
