// Chip request round trips through the whole link against boardsim in another process, next
// to a bare datagram ping-pong between two processes on the same socket type (the floor).
//
// Both are measured in one run, in alternating batches, so that both see the same machine.
// The ends of both run at one real-time level: the caller, as the driver's threads that make
// chip requests in the daemon, and the peer (the board, the echo), because the chip it stands
// for is hardware of its own and never waits for the host's processors. Without that a busy
// host would slow the stand-in for the chip, which the product does not have, and the floor's
// ends would not be scheduled as the link's. A second floor, a ping-pong whose ends keep the
// default policy, is measured in the same batches: it is what an ordinary pair of processes
// gets from the same machine.
//
// --ordinary-board keeps the board at the default policy, as the end-to-end tests run it.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/lyr/lyr_sys.h"
#include "sdk/link/link.h"
#include "sim/boardsim/boardsim.h"
#include "tests/sdk/link/bringup.h"

namespace {

// The level of the link's own receive thread (the lowest of the request path).
constexpr int kEndPriority = 52;
// Round trips of one kind in a row before the other kind takes over.
constexpr int kBatch = 100;
constexpr int kBatchesPerRun = 40;
constexpr int kRuns = 10;

std::vector<uint8_t> g_image;
pid_t g_board = -1, g_echo = -1;
pid_t g_plain_echo = -1;
std::string g_root;
int g_ping = -1, g_plain_ping = -1;
bool g_real_time = true, g_ordinary_board = false;

struct RunResult {
    double link_us, floor_us, plain_us;
};
std::vector<RunResult> g_runs;
std::vector<double> g_all_link, g_all_floor, g_all_plain;

// For the calling thread; threads it starts later inherit it.
void set_end_class() {
    sched_param sp{};
    sp.sched_priority = kEndPriority;
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &sp) != 0) g_real_time = false;
}

void set_default_class() {
    sched_param sp{};
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &sp);
}

void on_status(uint32_t chip, uint32_t state) {
    if (state != 2) return;
    int32_t dev = epon_device_id_find_by_index(chip);
    if (dev >= 0) olt_mgmt_download(uint32_t(dev), g_image.data(), uint32_t(g_image.size()));
}

int32_t mdio_get(uint32_t dev, uint16_t *v) {
    uint8_t buf[12] = {};
    buf[0] = 1;
    int32_t rc = cs_ess_sdk_request_ex("bench", dev, 0, 264, 8, 2, buf);
    memcpy(v, buf + 8, 2);
    return rc;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

sockaddr_un addr(const char *name) {
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    snprintf(sa.sun_path, sizeof(sa.sun_path), "%s/%s", g_root.c_str(), name);
    return sa;
}

bool link_batch(std::vector<double> &lat) {
    uint16_t v;
    for (int i = 0; i < kBatch; ++i) {
        uint64_t t0 = lyr_now_us();
        if (mdio_get(1, &v) != 0) return false;
        lat.push_back(double(lyr_now_us() - t0));
    }
    return true;
}

bool ping_pong(int fd, const char *peer_name, std::vector<double> &lat) {
    sockaddr_un peer = addr(peer_name);
    uint8_t buf[1600] = {};
    for (int i = 0; i < kBatch; ++i) {
        uint64_t t0 = lyr_now_us();
        // A request-sized datagram out, a response-sized one back, as the link's frames.
        sendto(fd, buf, 16 + 58, 0, (sockaddr *)&peer, sizeof(peer));
        if (recv(fd, buf, sizeof(buf), 0) < 0) return false;
        lat.push_back(double(lyr_now_us() - t0));
    }
    return true;
}

bool floor_batch(std::vector<double> &lat) {
    return ping_pong(g_ping, "pong", lat);
}

// Both ends at the default policy: this thread for the batch, and its own echo process.
bool plain_floor_batch(std::vector<double> &lat) {
    set_default_class();
    bool ok = ping_pong(g_plain_ping, "plain_pong", lat);
    set_end_class();
    return ok;
}

// One run: batches of link round trips and of both floors in turn, each kind first in every
// third turn so that none always follows another.
void BM_LinkAgainstFloor(benchmark::State &state) {
    std::vector<double> kinds[3];
    for (auto &k : kinds) k.reserve(kBatch * kBatchesPerRun);
    bool (*const batch[3])(std::vector<double> &) = {link_batch, floor_batch, plain_floor_batch};
    int first = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            int k = (first + i) % 3;
            if (!batch[k](kinds[k])) {
                state.SkipWithError("round trip failed");
                return;
            }
        }
        first = (first + 1) % 3;
    }
    RunResult r{median(kinds[0]), median(kinds[1]), median(kinds[2])};
    g_runs.push_back(r);
    g_all_link.insert(g_all_link.end(), kinds[0].begin(), kinds[0].end());
    g_all_floor.insert(g_all_floor.end(), kinds[1].begin(), kinds[1].end());
    g_all_plain.insert(g_all_plain.end(), kinds[2].begin(), kinds[2].end());
    state.counters["link_us"] = r.link_us;
    state.counters["floor_us"] = r.floor_us;
    state.counters["ratio"] = r.floor_us > 0 ? r.link_us / r.floor_us : 0;
    state.counters["plain_floor_us"] = r.plain_us;
    state.counters["plain_ratio"] = r.plain_us > 0 ? r.link_us / r.plain_us : 0;
}
BENCHMARK(BM_LinkAgainstFloor)
    ->UseRealTime()
    ->Iterations(kBatchesPerRun)
    ->Repetitions(kRuns)
    ->ComputeStatistics("min",
                        [](const std::vector<double> &v) {
                            return *std::min_element(v.begin(), v.end());
                        })
    ->ComputeStatistics("max", [](const std::vector<double> &v) {
        return *std::max_element(v.begin(), v.end());
    });

// A datagram socket bound to its name under the runtime root.
int bound_socket(const char *name) {
    int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un me = addr(name);
    unlink(me.sun_path);
    bind(fd, (sockaddr *)&me, sizeof(me));
    return fd;
}

void echo_main(const char *me_name, const char *peer_name) {
    int fd = bound_socket(me_name);
    sockaddr_un peer = addr(peer_name);
    uint8_t buf[1600];
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n > 0) sendto(fd, buf, size_t(16 + 14 + 50), 0, (sockaddr *)&peer, sizeof(peer));
    }
}

} // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "--ordinary-board") == 0) {
            g_ordinary_board = true;
            for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    char t[] = "/tmp/link_bench.XXXXXX";
    g_root = mkdtemp(t);
    setenv("PON_ROOT", g_root.c_str(), 1);
    setenv("PON_TIME_SCALE", "10", 1);
    // The board and the echo peer are other processes, forked before any thread exists.
    if ((g_board = fork()) == 0) {
        if (!g_ordinary_board) set_end_class();
        boardsim::Options o;
        o.hello_ms = 100;
        o.rrq_ms = 200;
        o.reset_fifo = false;
        boardsim::Board b(o);
        if (b.start() != 0) _exit(1);
        pause();
        _exit(0);
    }
    if ((g_echo = fork()) == 0) {
        set_end_class();
        echo_main("pong", "ping");
        _exit(0);
    }
    if ((g_plain_echo = fork()) == 0) {
        echo_main("plain_pong", "plain_ping");
        _exit(0);
    }
    g_ping = bound_socket("ping");
    g_plain_ping = bound_socket("plain_ping");

    g_image = boardsim::Board::make_test_image(4000, 3);
    sdk_drv_hooks h{};
    h.olt_status_change_proc = on_status;
    sdk_drv_hooks_set(&h);
    harness::driver_bring_up_order();
    uint16_t v;
    uint64_t end = lyr_now_ms() + 30000;
    while ((epon_device_id_find_by_index(0) < 0 || mdio_get(1, &v) != 0) && lyr_now_ms() < end)
        lyr_sleep_ms(50);
    // After bring-up, so that no thread the link starts inherits it.
    set_end_class();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!g_real_time)
        printf("real-time scheduling refused: the ends ran with the default policy\n");
    if (g_ordinary_board) printf("the board ran with the default policy\n");
    if (!g_runs.empty()) {
        double l = median(g_all_link), f = median(g_all_floor), p = median(g_all_plain);
        std::vector<double> ratios, plain_ratios;
        for (const RunResult &r : g_runs) {
            if (r.floor_us > 0) ratios.push_back(r.link_us / r.floor_us);
            if (r.plain_us > 0) plain_ratios.push_back(r.link_us / r.plain_us);
        }
        std::sort(ratios.begin(), ratios.end());
        std::sort(plain_ratios.begin(), plain_ratios.end());
        printf("link round trip median %.1f us, bare ping-pong median %.1f us, ratio %.2f\n", l, f,
               f > 0 ? l / f : 0.0);
        if (!ratios.empty())
            printf("ratio of each of %zu runs: min %.2f, median %.2f, max %.2f\n", ratios.size(),
                   ratios.front(), ratios[ratios.size() / 2], ratios.back());
        printf("ordinary ping-pong (default policy at both ends) median %.1f us, ratio %.2f\n", p,
               p > 0 ? l / p : 0.0);
        if (!plain_ratios.empty())
            printf("ratio against it of each of %zu runs: min %.2f, median %.2f, max %.2f\n",
                   plain_ratios.size(), plain_ratios.front(), plain_ratios[plain_ratios.size() / 2],
                   plain_ratios.back());
    }
    close(g_ping);
    close(g_plain_ping);
    for (pid_t p : {g_board, g_echo, g_plain_echo}) {
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
    }
    benchmark::Shutdown();
    return 0;
}
