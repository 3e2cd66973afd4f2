// Chip request round trips through the whole link against boardsim in another process, next
// to a bare datagram ping-pong between two processes on the same socket type (the floor).
#include <benchmark/benchmark.h>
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

std::vector<uint8_t> g_image;
pid_t g_board = -1, g_echo = -1;
double g_median_link_us, g_median_floor_us;
std::string g_root;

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

double median(std::vector<double> &v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_LinkRequestRoundTrip(benchmark::State &state) {
    std::vector<double> lat;
    uint16_t v;
    for (auto _ : state) {
        uint64_t t0 = lyr_now_us();
        if (mdio_get(1, &v) != 0) {
            state.SkipWithError("request failed");
            break;
        }
        lat.push_back(double(lyr_now_us() - t0));
    }
    g_median_link_us = median(lat);
    state.counters["median_us"] = g_median_link_us;
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_LinkRequestRoundTrip)->UseRealTime()->MinTime(2.0);

sockaddr_un addr(const char *name) {
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    snprintf(sa.sun_path, sizeof(sa.sun_path), "%s/%s", g_root.c_str(), name);
    return sa;
}

void BM_BareDatagramPingPong(benchmark::State &state) {
    int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un me = addr("ping"), peer = addr("pong");
    unlink(me.sun_path);
    bind(fd, (sockaddr *)&me, sizeof(me));
    uint8_t buf[1600] = {};
    std::vector<double> lat;
    for (auto _ : state) {
        uint64_t t0 = lyr_now_us();
        // A request-sized datagram out, a response-sized one back, as the link's frames.
        sendto(fd, buf, 16 + 58, 0, (sockaddr *)&peer, sizeof(peer));
        if (recv(fd, buf, sizeof(buf), 0) < 0) {
            state.SkipWithError("echo failed");
            break;
        }
        lat.push_back(double(lyr_now_us() - t0));
    }
    close(fd);
    g_median_floor_us = median(lat);
    state.counters["median_us"] = g_median_floor_us;
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_BareDatagramPingPong)->UseRealTime()->MinTime(2.0);

void echo_main() {
    int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un me = addr("pong"), peer = addr("ping");
    unlink(me.sun_path);
    bind(fd, (sockaddr *)&me, sizeof(me));
    uint8_t buf[1600];
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n > 0) sendto(fd, buf, size_t(16 + 14 + 50), 0, (sockaddr *)&peer, sizeof(peer));
    }
}

} // namespace

int main(int argc, char **argv) {
    char t[] = "/tmp/link_bench.XXXXXX";
    g_root = mkdtemp(t);
    setenv("PON_ROOT", g_root.c_str(), 1);
    setenv("PON_TIME_SCALE", "10", 1);
    // The board and the echo peer are other processes, forked before any thread exists.
    if ((g_board = fork()) == 0) {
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
        echo_main();
        _exit(0);
    }
    g_image = boardsim::Board::make_test_image(4000, 3);
    sdk_drv_hooks h{};
    h.olt_status_change_proc = on_status;
    sdk_drv_hooks_set(&h);
    harness::driver_bring_up_order();
    uint16_t v;
    uint64_t end = lyr_now_ms() + 30000;
    while ((epon_device_id_find_by_index(0) < 0 || mdio_get(1, &v) != 0) && lyr_now_ms() < end)
        lyr_sleep_ms(50);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_median_floor_us > 0)
        printf("link round trip median %.1f us, bare ping-pong median %.1f us, ratio %.2f\n",
               g_median_link_us, g_median_floor_us, g_median_link_us / g_median_floor_us);
    kill(g_board, SIGKILL);
    kill(g_echo, SIGKILL);
    waitpid(g_board, nullptr, 0);
    waitpid(g_echo, nullptr, 0);
    benchmark::Shutdown();
    return 0;
}
