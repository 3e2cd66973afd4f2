// Chip request round trips through the whole link against boardsim in another process, next
// to bare datagram ping-pongs between two processes on the same socket type (the floor).
//
// All are measured in one run, in alternating batches, so that all see the same machine. The
// board runs at one real-time level, as the chip it stands for is hardware of its own and never
// waits for the host's processors. Three bare ping-pongs are measured: one whose ends run at
// that level too, one whose ends keep the default policy, and one whose default-policy ends
// share one processor. Which is fastest depends on the machine (a real-time wake-up may cost
// more than an ordinary one on a virtual machine's processor, and a wake-up on another processor
// more than a hand-over on the same one); the floor of each run is the fastest of them, the
// fastest bare round trip the machine gives.
//
// --ordinary-board keeps the board at the default policy, as the end-to-end tests run it.
// --busy N keeps N default-policy processes spinning (every processor when N is 0) while
// measuring: the round trip with every core busy.
#include <benchmark/benchmark.h>
#include <ctype.h>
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
#include <filesystem>
#include <string>
#include <utility>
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
std::vector<pid_t> g_busy;
std::string g_root;
int g_ping = -1, g_plain_ping = -1, g_shared_ping = -1;
pid_t g_shared_echo = -1;
int g_shared_cpu = -1; // the processor both ends of the shared ping-pong run on
bool g_real_time = true, g_ordinary_board = false;

struct RunResult {
    double link_us, floor_us, plain_us, shared_us;
    double fastest() const { return std::min({floor_us, plain_us, shared_us}); }
};
std::vector<RunResult> g_runs;
std::vector<double> g_all_link, g_all_floor, g_all_plain, g_all_shared;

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

// The value that the fraction q of v does not exceed.
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    size_t at = std::min(v.size() - 1, size_t(double(v.size()) * q));
    std::nth_element(v.begin(), v.begin() + long(at), v.end());
    return v[at];
}

double median(std::vector<double> v) {
    return quantile(std::move(v), 0.5);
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

// Both ends at the default policy on one processor, where a wake-up hands the processor over
// at once: on a virtual machine often the fastest of all.
bool shared_floor_batch(std::vector<double> &lat) {
    cpu_set_t all, one;
    if (g_shared_cpu < 0 || sched_getaffinity(0, sizeof all, &all) != 0) return true;
    CPU_ZERO(&one);
    CPU_SET(g_shared_cpu, &one);
    set_default_class();
    sched_setaffinity(0, sizeof one, &one);
    bool ok = ping_pong(g_shared_ping, "shared_pong", lat);
    sched_setaffinity(0, sizeof all, &all);
    set_end_class();
    return ok;
}

// One run: batches of link round trips and of the floors in turn, each kind first in every
// fourth turn so that none always follows another.
void BM_LinkAgainstFloor(benchmark::State &state) {
    constexpr int kKinds = 4;
    std::vector<double> kinds[kKinds];
    for (auto &k : kinds) k.reserve(kBatch * kBatchesPerRun);
    bool (*const batch[kKinds])(std::vector<double> &) = {link_batch, floor_batch,
                                                          plain_floor_batch, shared_floor_batch};
    int first = 0;
    for (auto _ : state) {
        for (int i = 0; i < kKinds; ++i) {
            int k = (first + i) % kKinds;
            if (!batch[k](kinds[k])) {
                state.SkipWithError("round trip failed");
                return;
            }
        }
        first = (first + 1) % kKinds;
    }
    double shared = kinds[3].empty() ? 1e9 : median(kinds[3]);
    RunResult r{median(kinds[0]), median(kinds[1]), median(kinds[2]), shared};
    g_runs.push_back(r);
    g_all_link.insert(g_all_link.end(), kinds[0].begin(), kinds[0].end());
    g_all_floor.insert(g_all_floor.end(), kinds[1].begin(), kinds[1].end());
    g_all_plain.insert(g_all_plain.end(), kinds[2].begin(), kinds[2].end());
    g_all_shared.insert(g_all_shared.end(), kinds[3].begin(), kinds[3].end());
    state.counters["link_us"] = r.link_us;
    state.counters["floor_us"] = r.floor_us;
    state.counters["ratio"] = r.floor_us > 0 ? r.link_us / r.floor_us : 0;
    state.counters["plain_floor_us"] = r.plain_us;
    state.counters["plain_ratio"] = r.plain_us > 0 ? r.link_us / r.plain_us : 0;
    state.counters["shared_floor_us"] = kinds[3].empty() ? 0 : shared;
    state.counters["fastest_ratio"] = r.fastest() > 0 ? r.link_us / r.fastest() : 0;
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

// Takes "--name" (and its value when `value`) out of argv; true when it was there.
bool take_option(int &argc, char **argv, const char *name, const char **value = nullptr) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], name) != 0) continue;
        int n = value && i + 1 < argc && isdigit((unsigned char)argv[i + 1][0]) ? 2 : 1;
        if (value) *value = n == 2 ? argv[i + 1] : "0";
        for (int j = i; j + n <= argc; ++j) argv[j] = argv[j + n];
        argc -= n;
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv) {
    g_ordinary_board = take_option(argc, argv, "--ordinary-board");
    const char *busy = nullptr;
    bool busy_run = take_option(argc, argv, "--busy", &busy);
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
    {
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            for (int c = CPU_SETSIZE - 1; c >= 0; --c)
                if (CPU_ISSET(c, &set)) {
                    g_shared_cpu = c;
                    break;
                }
    }
    if (g_shared_cpu >= 0 && (g_shared_echo = fork()) == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(g_shared_cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        echo_main("shared_pong", "shared_ping");
        _exit(0);
    }
    g_ping = bound_socket("ping");
    g_plain_ping = bound_socket("plain_ping");
    g_shared_ping = bound_socket("shared_ping");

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
    if (busy_run) {
        long n = atol(busy);
        if (n <= 0) n = sysconf(_SC_NPROCESSORS_ONLN);
        for (long i = 0; i < n; ++i) {
            pid_t p = fork();
            if (p == 0) {
                set_default_class();
                for (;;) __asm__ volatile("" ::: "memory");
            }
            if (p > 0) g_busy.push_back(p);
        }
        printf("%zu default-policy processes spin meanwhile\n", g_busy.size());
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!g_real_time)
        printf("real-time scheduling refused: the ends ran with the default policy\n");
    if (g_ordinary_board) printf("the board ran with the default policy\n");
    if (!g_runs.empty()) {
        double l = median(g_all_link), f = median(g_all_floor), p = median(g_all_plain);
        std::vector<double> ratios, plain_ratios, fastest_ratios, fastest;
        for (const RunResult &r : g_runs) {
            if (r.floor_us > 0) ratios.push_back(r.link_us / r.floor_us);
            if (r.plain_us > 0) plain_ratios.push_back(r.link_us / r.plain_us);
            if (r.fastest() > 0) fastest_ratios.push_back(r.link_us / r.fastest());
            fastest.push_back(r.fastest());
        }
        std::sort(ratios.begin(), ratios.end());
        std::sort(plain_ratios.begin(), plain_ratios.end());
        std::sort(fastest_ratios.begin(), fastest_ratios.end());
        printf("link round trip median %.1f us, real-time bare ping-pong median %.1f us, ratio "
               "%.2f\n",
               l, f, f > 0 ? l / f : 0.0);
        // A watch that held the board up would show in the slowest round trips first.
        printf("link round trip 90th percentile %.1f us, 99th %.1f us\n", quantile(g_all_link, 0.9),
               quantile(g_all_link, 0.99));
        if (!ratios.empty())
            printf("ratio of each of %zu runs: min %.2f, median %.2f, max %.2f\n", ratios.size(),
                   ratios.front(), ratios[ratios.size() / 2], ratios.back());
        printf("ordinary ping-pong (default policy at both ends) median %.1f us, ratio %.2f\n", p,
               p > 0 ? l / p : 0.0);
        if (!plain_ratios.empty())
            printf("ratio against it of each of %zu runs: min %.2f, median %.2f, max %.2f\n",
                   plain_ratios.size(), plain_ratios.front(), plain_ratios[plain_ratios.size() / 2],
                   plain_ratios.back());
        if (!g_all_shared.empty())
            printf("ping-pong of two default-policy ends on one processor median %.1f us, ratio "
                   "%.2f\n",
                   median(g_all_shared), l / median(g_all_shared));
        if (!fastest_ratios.empty()) {
            double fr = fastest_ratios[fastest_ratios.size() / 2], ff = median(fastest);
            printf("against the fastest bare ping-pong of each run (median %.1f us): min %.2f, "
                   "median %.2f, max %.2f\n",
                   ff, fastest_ratios.front(), fr, fastest_ratios.back());
            printf("summary: chip request round trip%s | %.1f us | %.1f us | %.2f x | %s\n",
                   busy_run ? ", every core busy" : "", l, ff, fr, busy_run ? "<= 3x" : "<= 2x");
        }
    }
    close(g_ping);
    close(g_plain_ping);
    close(g_shared_ping);
    g_busy.insert(g_busy.end(), {g_board, g_echo, g_plain_echo});
    if (g_shared_echo > 0) g_busy.push_back(g_shared_echo);
    for (pid_t p : g_busy) {
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(g_root);
    return 0;
}
