// Chip request round trips through the whole link against boardsim in another process, next
// to bare datagram ping-pongs between two processes (the floor, bench/bare_round_trip.h: every
// kind it knows, the floor of each run the fastest of them).
//
// All are measured in one run, in alternating batches, so that all see the same machine. The
// board runs at one real-time level and watches its link for a while after each frame, as the
// chip it stands for is hardware of its own that is always receiving and never waits for the
// host's processors.
//
// --ordinary-board keeps the board at the default policy and blocking, as the end-to-end tests
// run it. --busy N
// keeps N default-policy processes spinning (every processor when N is 0) while measuring: the
// round trip with every core busy.
#include <benchmark/benchmark.h>
#include <ctype.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/bare_round_trip.h"
#include "platform/lyr/lyr_sys.h"
#include "sdk/link/link.h"
#include "sim/boardsim/boardsim.h"
#include "tests/sdk/link/bringup.h"

namespace {

namespace bare = bare_round_trip;

// Round trips of one kind in a row before the other kind takes over.
constexpr int kBatch = 100;
constexpr int kBatchesPerRun = 40;
constexpr int kRuns = 10;
// The link and every bare kind.
constexpr int kKinds = 1 + bare::kKinds;

std::vector<uint8_t> g_image;
pid_t g_board = -1;
std::vector<pid_t> g_busy;
std::string g_root;
bare::PingPong *g_bare[bare::kKinds];
bool g_real_time = true, g_ordinary_board = false;

struct RunResult {
    double link_us;
    double bare_us[bare::kKinds];
    double fastest() const {
        double f = 0;
        for (double b : bare_us)
            if (b > 0 && (f == 0 || b < f)) f = b;
        return f;
    }
};
std::vector<RunResult> g_runs;
std::vector<double> g_all[kKinds];

// The bare ends' real-time level for the calling thread; threads it starts later inherit it.
void set_end_class() {
    if (!bare::set_policy(true)) g_real_time = false;
}

void set_default_class() {
    bare::set_policy(false);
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

using bare::median;

bool batch_of(int kind, std::vector<double> &lat) {
    if (kind > 0) return g_bare[kind - 1]->batch(kBatch, lat);
    uint16_t v;
    for (int i = 0; i < kBatch; ++i) {
        // In nanoseconds, as the bare kinds are timed: whole microseconds would round the
        // median to an integer.
        uint64_t t0 = bare::now_ns();
        if (mdio_get(1, &v) != 0) return false;
        lat.push_back(double(bare::now_ns() - t0) / 1000.0);
    }
    return true;
}

// One run: batches of link round trips and of every bare kind in turn, each kind first in
// one turn of every kKinds so that none always follows another.
void BM_LinkAgainstFloor(benchmark::State &state) {
    std::vector<double> kinds[kKinds];
    for (auto &k : kinds) k.reserve(kBatch * kBatchesPerRun);
    int first = 0;
    for (auto _ : state) {
        for (int i = 0; i < kKinds; ++i) {
            int k = (first + i) % kKinds;
            if (!batch_of(k, kinds[k])) {
                state.SkipWithError("round trip failed");
                return;
            }
        }
        first = (first + 1) % kKinds;
    }
    RunResult r{median(kinds[0]), {}};
    for (int k = 0; k < bare::kKinds; ++k) r.bare_us[k] = median(kinds[k + 1]);
    g_runs.push_back(r);
    for (int k = 0; k < kKinds; ++k)
        g_all[k].insert(g_all[k].end(), kinds[k].begin(), kinds[k].end());
    state.counters["link_us"] = r.link_us;
    state.counters["floor_us"] = r.fastest();
    state.counters["ratio"] = r.fastest() > 0 ? r.link_us / r.fastest() : 0;
    static const char *const names[bare::kKinds] = {"rt_us", "default_us", "shared_us", "watch_us",
                                                    "watch_rt_us"};
    for (int k = 0; k < bare::kKinds; ++k) state.counters[names[k]] = r.bare_us[k];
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

// min, median and max of the ratios of the link's median to each run's figure `of`.
template <class Of> void print_ratios(const char *what, Of of) {
    std::vector<double> r;
    for (const RunResult &run : g_runs)
        if (of(run) > 0) r.push_back(run.link_us / of(run));
    if (r.empty()) return;
    std::sort(r.begin(), r.end());
    printf("  ratio %s of each of %zu runs: min %.2f, median %.2f, max %.2f\n", what, r.size(),
           r.front(), r[r.size() / 2], r.back());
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
    // The board and the echo peers are other processes, forked before any thread exists.
    if ((g_board = fork()) == 0) {
        if (!g_ordinary_board) set_end_class();
        boardsim::Options o;
        o.hello_ms = 100;
        o.rrq_ms = 200;
        o.reset_fifo = false;
        if (!g_ordinary_board) o.watch_us = boardsim::kWatchUs;
        o.log_cap = boardsim::kBenchLogCap;
        boardsim::Board b(o);
        if (b.start() != 0) _exit(1);
        pause();
        _exit(0);
    }
    for (int k = 0; k < bare::kKinds; ++k) g_bare[k] = new bare::PingPong(k);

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
    if (g_ordinary_board) printf("the board ran with the default policy and blocking\n");
    if (!g_runs.empty()) {
        double l = median(g_all[0]);
        printf("link round trip median %.1f us\n", l);
        // A watch that held the board up would show in the slowest round trips first.
        printf("link round trip 90th percentile %.1f us, 99th %.1f us\n", quantile(g_all[0], 0.9),
               quantile(g_all[0], 0.99));
        for (int k = 0; k < bare::kKinds; ++k) {
            double b = median(g_all[k + 1]);
            printf("bare ping-pong, %s%s: median %.1f us, ratio %.2f\n", bare::kind_text(k),
                   bare::real_time(k) && !g_bare[k]->granted() ? " (refused: default policy)" : "",
                   b, b > 0 ? l / b : 0.0);
            print_ratios("against it", [k](const RunResult &r) { return r.bare_us[k]; });
        }
        std::vector<double> fastest;
        for (const RunResult &r : g_runs) fastest.push_back(r.fastest());
        double ff = median(fastest);
        printf("floor: the fastest bare ping-pong of each run, median %.1f us\n", ff);
        print_ratios("against the floor", [](const RunResult &r) { return r.fastest(); });
        std::vector<double> fr;
        for (const RunResult &r : g_runs)
            if (r.fastest() > 0) fr.push_back(r.link_us / r.fastest());
        std::sort(fr.begin(), fr.end());
        if (!fr.empty())
            printf("summary: chip request round trip%s | %.1f us | %.1f us | %.2f x | %s\n",
                   busy_run ? ", every core busy" : "", l, ff, fr[fr.size() / 2],
                   busy_run ? "<= 3x" : "<= 2x");
    }
    for (bare::PingPong *p : g_bare) delete p;
    g_busy.push_back(g_board);
    for (pid_t p : g_busy) {
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(g_root);
    return 0;
}
