// boardsim with 512 ONUs from a description file, behind the whole chip link: the time until
// every ONU's registration and OAM link event has reached the host, then boardsim's CPU use
// while the board idles (hellos only).
#include <benchmark/benchmark.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "platform/lyr/lyr_sys.h"
#include "sdk/link/link.h"
#include "sim/boardsim/boardsim.h"
#include "tests/sdk/link/bringup.h"

namespace {

std::vector<uint8_t> g_image;
pid_t g_board = -1;
std::string g_root;
// Raised by the SDK's event hooks and polled by main, hence atomic. They count events, not
// distinct ONUs, so a second event for one ONU counts again.
std::atomic<int> g_regs{0}, g_links{0};
double g_attach_ms = 0;

void on_status(uint32_t chip, uint32_t state) {
    // Only state 2 asks for the image. g_image must be filled before this hook is installed, as
    // main does.
    if (state != 2) return;
    int32_t dev = epon_device_id_find_by_index(chip);
    if (dev >= 0) olt_mgmt_download(uint32_t(dev), g_image.data(), uint32_t(g_image.size()));
}

// Clock ticks of CPU the process used (user and system).
uint64_t cpu_ticks(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), {});
    // The command name stands in parentheses and may itself hold spaces or a ')', so splitting
    // starts after the last one. Skipping ") " makes w[0] the state, field 3 of the line, so w[11]
    // and w[12] are fields 14 and 15.
    size_t p = s.rfind(')');
    if (p == std::string::npos) return 0;
    std::vector<std::string> w;
    size_t a = p + 2;
    for (size_t b; (b = s.find(' ', a)) != std::string::npos; a = b + 1)
        w.push_back(s.substr(a, b - a));
    // Fields from the state on: utime and stime are the 12th and 13th.
    return w.size() > 12 ? std::stoull(w[11]) + std::stoull(w[12]) : 0;
}

void BM_BoardsimIdleWith512Onus(benchmark::State &state) {
    double pct = 0;
    for (auto _ : state) {
        uint64_t c0 = cpu_ticks(g_board), t0 = lyr_now_ms();
        lyr_sleep_ms(10000);
        uint64_t c1 = cpu_ticks(g_board), t1 = lyr_now_ms();
        // Ticks over ticks per second give CPU seconds, then a share of the wall time: 20 ticks at
        // 100 a second over 10 s is 2%.
        pct = 100.0 * double(c1 - c0) / double(sysconf(_SC_CLK_TCK)) / (double(t1 - t0) / 1000.0);
        state.SetIterationTime(double(t1 - t0) / 1000.0);
    }
    state.counters["idle_cpu_pct"] = pct;
    state.counters["attach_512_ms"] = g_attach_ms;
    printf("boardsim with 512 ONUs: idle %.2f%% of a core; all registered at the host in %.0f ms\n",
           pct, g_attach_ms);
}
BENCHMARK(BM_BoardsimIdleWith512Onus)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    char t[] = "/tmp/onu_bench.XXXXXX";
    g_root = mkdtemp(t);
    setenv("PON_ROOT", g_root.c_str(), 1);
    // 64 ONUs on each of the eight PONs.
    std::string onus = g_root + "/onus.txt";
    {
        // The inner scope closes the stream, so the whole file is written out before boardsim is
        // started to read it.
        std::ofstream f(onus);
        for (int chip = 0; chip < 2; chip++)
            for (int pon = 0; pon < 4; pon++)
                for (int llid = 0; llid < 64; llid++) {
                    char line[160];
                    // Chip, PON and LLID keep each address unique: chip 1, PON 2, LLID 10 gives
                    // 00:30:01:02:0a:5a, onu-1-2-10 and pw10.
                    snprintf(line, sizeof(line),
                             "%d %d %d 00:30:%02x:%02x:%02x:%02x loid=onu-%d-%d-%d password=pw%d\n",
                             chip, pon, llid, chip, pon, llid, 0x5A, chip, pon, llid, llid);
                    f << line;
                }
    }
    char self[PATH_MAX] = {};
    // readlink adds no terminator, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string();
    dir = dir.substr(0, dir.rfind('/'));
    std::string bin = dir + "/../sim/boardsim/boardsim";
    // Taken before the fork, so the attach time includes boardsim's start and the driver's
    // bring-up.
    uint64_t start = lyr_now_ms();
    if ((g_board = fork()) == 0) {
        execl(bin.c_str(), "boardsim", "--rrq-ms", "200", "--onus", onus.c_str(), (char *)nullptr);
        // Reached only when execl fails; the parent then notices only through missing events at
        // its deadline.
        _exit(127);
    }
    g_image = boardsim::Board::make_test_image(4000, 3);
    sdk_drv_hooks h{};
    h.olt_status_change_proc = on_status;
    h.llid_reg_event_handle = [](uint16_t, void *) { g_regs++; };
    h.llid_oam_event_handle = [](uint16_t, void *) { g_links++; };
    sdk_drv_hooks_set(&h);
    harness::driver_bring_up_order();
    uint64_t end = lyr_now_ms() + 120000;
    while ((g_regs < 512 || g_links < 512) && lyr_now_ms() < end) lyr_sleep_ms(20);
    if (g_regs < 512 || g_links < 512) {
        fprintf(stderr, "only %d registrations and %d OAM link events arrived\n", int(g_regs),
                int(g_links));
        kill(g_board, SIGKILL);
        waitpid(g_board, nullptr, 0);
        return 1;
    }
    // The loop above looks every 20 ms, so the figure can be late by about that much.
    g_attach_ms = double(lyr_now_ms() - start);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The board must live until the benchmark has run, which reads its CPU ticks from /proc.
    kill(g_board, SIGTERM);
    waitpid(g_board, nullptr, 0);
    benchmark::Shutdown();
    return 0;
}
