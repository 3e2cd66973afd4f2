// The answer time of `show board` on one vty session while N other sessions each wait on a silent
// chip, against the same command on the idle box, with the real daemon in front of boardsim on
// its real time-outs (time scale 1).
//
// Each loaded round makes chip 0 silent for the first request of an optical measurement, lets N
// sessions type `show pon-port ddm-info` for its ports at once (each then waits out the
// request's time-out), and times `show board` again and again while all N still wait; a sample
// that ended after one of them had its answer does not count. The chip answers again between
// rounds. Reported: the median and spread of both, and the ratio of the medians (goal <= 1.5).
//
//   bench_frontend [--sessions N] [--rounds R] [--samples S] [--keep]
//     N waiting sessions (8); R loaded rounds (3); S idle samples and samples a round at most
//     (40); --keep leaves the runtime root with the logs.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_box.h"
#include "platform/lyr/lyr_sys.h"
#include "sim/boardsim/boardsim.h"

namespace {

constexpr int kMeasureOpcode = 193; // the request that starts an optical measurement

std::string g_bin, g_root;
bool g_keep = false;
std::vector<pid_t> g_pids;

void stop_all() {
    for (auto it = g_pids.rbegin(); it != g_pids.rend(); ++it) {
        kill(*it, SIGTERM);
        waitpid(*it, nullptr, 0);
    }
    g_pids.clear();
}

[[noreturn]] void die(const std::string &why) {
    fprintf(stderr, "frontend: %s\n", why.c_str());
    stop_all();
    if (!g_root.empty()) fprintf(stderr, "frontend: runtime root kept in %s\n", g_root.c_str());
    exit(1);
}

using benchbox::free_tcp_port;
using benchbox::slurp;

pid_t spawn(const std::string &name, std::vector<std::string> argv,
            const std::vector<std::pair<std::string, std::string>> &env) {
    return benchbox::spawn(g_root, g_pids, name, std::move(argv), env);
}

using benchbox::Ctl;
using benchbox::Vty;

struct Spread {
    double median = 0, low = 0, high = 0;
    size_t n = 0;
};

Spread spread_of(std::vector<double> v) {
    Spread s;
    s.n = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.low = v.front();
    s.high = v.back();
    return s;
}

// One `show board`, in microseconds; 0 when it did not answer.
double show_board_us(Vty &v) {
    uint64_t from = lyr_now_us();
    std::string r = v.cmd("show board");
    uint64_t to = lyr_now_us();
    if (r.find("Slot-ID") == std::string::npos) return 0;
    return double(to - from);
}

bool module_answers(Vty &v) {
    return v.cmd("show pon-port ddm-info pon0/1").find("Temperature(C)") != std::string::npos;
}

} // namespace

int main(int argc, char **argv) {
    int sessions = 8, rounds = 3, samples = 40;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--sessions" && i + 1 < argc)
            sessions = std::clamp(atoi(argv[++i]), 1, 32);
        else if (a == "--rounds" && i + 1 < argc)
            rounds = std::clamp(atoi(argv[++i]), 1, 20);
        else if (a == "--samples" && i + 1 < argc)
            samples = std::clamp(atoi(argv[++i]), 5, 1000);
        else if (a == "--keep")
            g_keep = true;
        else
            die("usage: bench_frontend [--sessions N] [--rounds R] [--samples S] [--keep]");
    }
    g_bin = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string();
    char t[] = "/tmp/pon_frontend.XXXXXX";
    if (!mkdtemp(t)) die("no runtime root");
    g_root = t;
    for (const char *d : {"/mnt/app", "/var/run", "/tmp/onu", "/dev", "/etc"})
        std::filesystem::create_directories(g_root + d);
    boardsim::Bytes img = boardsim::Board::make_test_image(65536, 1);
    std::ofstream(g_root + "/mnt/app/olc4_img_4.2.7.58.mif", std::ios::binary)
        .write(reinterpret_cast<const char *>(img.data()), std::streamsize(img.size()));
    std::ofstream(g_root + "/mnt/app/cfg_ge64_320M", std::ios::binary) << std::string(2048, 'Z');
    std::string config = g_root + "/etc/pon.conf";
    std::ofstream(config) << "!\n";

    spawn("nsmpeer",
          {g_bin + "/sim/nsmpeer/nsmpeer", "-r", g_root + "/nsm.record",
           std::string(PON_SOURCE_DIR) + "/sim/nsmpeer/box.script"},
          {});
    spawn("boardsim", {g_bin + "/sim/boardsim/boardsim", "--hello-ms", "1000"}, {});
    Ctl ctl;
    uint64_t end = lyr_now_ms() + 10000;
    while (!ctl.open_to(g_root + "/var/run/boardsim.ctl")) {
        if (lyr_now_ms() > end) die("boardsim did not open its control socket");
        lyr_sleep_ms(20);
    }
    uint16_t port = free_tcp_port();
    pid_t pon = spawn("pon", {g_bin + "/core/pon", "-P", std::to_string(port), "-f", config},
                      {{"PON_LOG_FILE", g_root + "/pon.log"}, {"PON_VTY_SESSIONS", "64"}});
    Vty vty;
    end = lyr_now_ms() + 120000;
    while (!vty.open_to(port)) {
        if (lyr_now_ms() > end || waitpid(pon, nullptr, WNOHANG) == pon)
            die("pon did not answer on its vty:\n" + slurp(g_root + "/pon.out"));
        lyr_sleep_ms(50);
    }
    kill(pon, SIGCONT);
    end = lyr_now_ms() + 120000;
    while (!module_answers(vty)) {
        if (lyr_now_ms() > end) die("the optical module of pon0/1 does not answer");
        lyr_sleep_ms(200);
    }

    std::vector<double> idle;
    for (int i = 0; i < samples; i++)
        if (double us = show_board_us(vty)) idle.push_back(us);

    std::vector<double> loaded;
    for (int r = 0; r < rounds; r++) {
        if (ctl("policy 0 " + std::to_string(kMeasureOpcode) + " drop=-1") != "ok")
            die("boardsim refused the policy");
        long before = ctl.requests(0, kMeasureOpcode);
        std::vector<std::unique_ptr<Vty>> waiting;
        for (int i = 0; i < sessions; i++) {
            auto v = std::make_unique<Vty>();
            if (!v->open_to(port)) die("a waiting session did not open");
            waiting.push_back(std::move(v));
        }
        std::atomic<int> answered{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < sessions; i++) {
            waiters.emplace_back([&, i] {
                // All four ports of chip 0, in turn.
                waiting[size_t(i)]->send_line("show pon-port ddm-info pon0/" +
                                              std::to_string(1 + i % 4));
                waiting[size_t(i)]->until_prompt(60000);
                answered++;
            });
        }
        // Every waiting session has asked the chip.
        end = lyr_now_ms() + 30000;
        while (ctl.requests(0, kMeasureOpcode) < before + sessions && lyr_now_ms() < end)
            lyr_sleep_ms(5);
        size_t taken = 0;
        for (int i = 0; i < samples && answered.load() == 0; i++) {
            double us = show_board_us(vty);
            if (us && answered.load() == 0) {
                loaded.push_back(us);
                taken++;
            }
        }
        for (auto &w : waiters) w.join();
        printf("round %d: %zu samples while %d sessions waited\n", r + 1, taken, sessions);
        ctl("policy 0 clear");
        // The chip is found again (its next probe) before the next round.
        end = lyr_now_ms() + 60000;
        while (!module_answers(vty)) {
            if (lyr_now_ms() > end) die("chip 0 was not found again");
            lyr_sleep_ms(200);
        }
    }

    Spread a = spread_of(idle), b = spread_of(loaded);
    printf("show board, idle box:                     median %8.0f us (%.0f..%.0f, %zu samples)\n",
           a.median, a.low, a.high, a.n);
    printf("show board, %2d sessions wait on a chip:   median %8.0f us (%.0f..%.0f, %zu samples)\n",
           sessions, b.median, b.low, b.high, b.n);
    if (a.n && b.n)
        printf("ratio %.2f (goal <= 1.50)\n", b.median / a.median);
    else
        printf("ratio: no samples\n");
    stop_all();
    if (g_keep)
        printf("runtime root kept in %s\n", g_root.c_str());
    else
        std::filesystem::remove_all(g_root);
    return a.n && b.n ? 0 : 1;
}
