// ONU software download throughput: a 1 MiB image loaded through the adapter (OLT set 90) to
// boardsim ONUs behind the chip link and the OAM stack, for one ONU and for seven at once
// (the most the upgrade runs together). Time from the start until every transfer has been
// acknowledged; the end-of-download step that follows 30 s later is not counted.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/eponCmdId.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/epon_drv_onu_upgrade.h"
#include "driver/hwAdapter.h"
#include "oam/olt_oam.h"
#include "platform/lyr/lyr_sys.h"
#include "sdk/link/link.h"
#include "sim/boardsim/boardsim.h"
#include "tests/sdk/link/bringup.h"

namespace {

// Measures a simulated ONU software load from end to end. setup() runs once: it starts the board,
// installs the two driver hooks, waits until two chips are initialised, then attaches and
// authorises seven ONUs. The hooks feed it from outside: on_status hands chips to a detached
// worker thread through g_work, the worker reports back through g_inited, and on_oam_event marks
// links as discovered, which setup() polls for. Each benchmark round then writes the image file,
// selects ONUs, starts the load, polls its status, stops it and waits for its jobs to drain before
// the next round.
constexpr uint32_t kImage = 1024 * 1024;

boardsim::Board *g_board;
// Filled completely before the hooks are installed, because on_status passes its raw pointer and
// size to the download; resizing it later could move the buffer.
std::vector<uint8_t> g_chip_image;
// Never destroyed: the bring-up thread still waits on them when the program exits, and
// destroying a condition variable with a waiter blocks the exit for good.
std::mutex &g_mu = *new std::mutex;
std::condition_variable &g_cv = *new std::condition_variable;
// g_work and g_inited are both guarded by g_mu and signalled through g_cv.
std::deque<uint32_t> g_work;
std::vector<uint32_t> g_inited;
std::string g_root;

void on_status(uint32_t chip, uint32_t state) {
    int32_t dev = epon_device_id_find_by_index(chip);
    if (dev < 0) return;
    if (state == 2)
        olt_mgmt_download(uint32_t(dev), g_chip_image.data(), uint32_t(g_chip_image.size()));
    // Only queues the device: ess_init_device runs on the worker, so the caller of this hook is
    // not held up for its duration.
    if (state == 1) {
        std::lock_guard<std::mutex> g(g_mu);
        g_work.push_back(uint32_t(dev));
        // The worker and setup() wait on the same condition variable for different things, so
        // waking just one could pick the wrong waiter.
        g_cv.notify_all();
    }
}

void on_oam_event(uint16_t chip, void *p) {
    auto *b = static_cast<uint8_t *>(p);
    uint16_t pon, llid;
    uint32_t st;
    // The event is a raw byte block: port at offset 0, LLID at 8, state at 12. memcpy reads the
    // fields without relying on the buffer's alignment.
    memcpy(&pon, b, 2);
    memcpy(&llid, b + 8, 2);
    memcpy(&st, b + 12, 4);
    if (st == 1) {
        // The version is written before the status, since setup() moves on as soon as it sees
        // DISCOVERED.
        qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(uint8_t(chip), uint8_t(pon), uint8_t(llid),
                                                     0x21);
        qel_pon_drv_onu_db_llid_info_tbl_set_status(uint8_t(chip), uint8_t(pon), uint8_t(llid),
                                                    LLID_STATUS_DISCOVERED);
    }
}

bool setup() {
    char t[] = "/tmp/upgrade_bench.XXXXXX";
    g_root = mkdtemp(t);
    setenv("PON_ROOT", g_root.c_str(), 1);
    boardsim::Options o;
    o.hello_ms = 100;
    o.rrq_ms = 200;
    o.reset_fifo = false;
    g_board = new boardsim::Board(o);
    if (g_board->start() != 0) return false;
    g_chip_image = boardsim::Board::make_test_image(2500, 7);
    std::vector<uint8_t> cfg(100, 0x5A);
    // Makes room for one TLV at the end: 24 bytes plus the 100 of cfg, so it starts at the new
    // size minus 124. That literal must change together with the size of cfg.
    g_chip_image.resize(g_chip_image.size() + 24 + cfg.size());
    cs_mif_add_tlv(g_chip_image.data(), uint32_t(g_chip_image.size() - 124), 0x80000, 0,
                   uint32_t(cfg.size()), cfg.data());
    std::thread([] {
        for (;;) {
            std::unique_lock<std::mutex> g(g_mu);
            g_cv.wait(g, [] { return !g_work.empty(); });
            uint32_t dev = g_work.front();
            g_work.pop_front();
            // The lock is dropped during the initialisation so that on_status can still queue
            // another chip meanwhile.
            g.unlock();
            ess_init_device(dev);
            g.lock();
            g_inited.push_back(dev);
            g_cv.notify_all();
        }
    }).detach();
    sdk_drv_hooks h{};
    h.olt_status_change_proc = on_status;
    h.llid_oam_event_handle = on_oam_event;
    // The hooks go in before the bring-up, whose status changes drive the worker; the wait below
    // depends on them.
    sdk_drv_hooks_set(&h);
    harness::driver_bring_up_order();
    {
        std::unique_lock<std::mutex> g(g_mu);
        if (!g_cv.wait_for(g, std::chrono::seconds(60), [] { return g_inited.size() >= 2; }))
            return false;
    }
    epon_adapter_init();
    if (qel_olt_oam_init(EPON_SYS_LLID_NUM) != 0) return false;
    // n is the 0-based ONU index and the LLID is n + 1, so indexes 0 to 6 use LLIDs 1 to 7.
    for (uint8_t n = 0; n < 7; n++) {
        uint8_t llid = n + 1;
        boardsim::Mac m = {0x00, 0x10, 0x94, 0x00, 0x00, llid};
        if (g_board->attach_onu(0, 0, llid, m) != 0) return false;
        uint64_t end = lyr_now_ms() + 20000;
        uint8_t st = 0;
        // The comma expression refreshes st before each comparison; the deadline limits the wait
        // to 20 s per ONU.
        while ((qel_pon_drv_onu_db_llid_info_tbl_get_status(0, 0, llid, &st), st) !=
                   LLID_STATUS_DISCOVERED &&
               lyr_now_ms() < end)
            lyr_sleep_ms(5);
        qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(0, n, m.data(), 0, 0, 0, 0);
        qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(0, n, llid, 1);
    }
    mkdir((g_root + "/tmp").c_str(), 0755);
    mkdir((g_root + "/tmp/onu").c_str(), 0755);
    return true;
}

void BM_OnuDownload(benchmark::State &state) {
    // A static local, so the board is brought up once and shared by both the one-ONU and seven-ONU
    // runs; a failed result is kept too.
    static bool ok = setup();
    if (!ok) {
        state.SkipWithError("board did not come up");
        return;
    }
    int onus = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh file each round: a stop deletes the image it loaded.
        std::vector<char> img(kImage, 0x3C);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the load is started.
        std::ofstream(g_root + "/tmp/onu/bench.bin", std::ios::binary).write(img.data(), kImage);
        onu_load_job sel{};
        for (int n = 0; n < onus; n++) {
            // The selection is a bitmap with the first ONU in the top bit: n = 0 sets 0x80, n = 6
            // sets 0x02, and seven ONUs give 0xFE in byte 0.
            sel.selection[n / 8] |= uint8_t(0x80 >> (n % 8));
            sel.state[n] = ONU_LOAD_WAITING;
        }
        qel_epon_hw_olt_set(255, OLT_SET_ONU_UPGRADE, &sel);
        onu_load_job start{};
        start.operation = 1;
        snprintf(start.file, sizeof start.file, "bench.bin");
        state.ResumeTiming();
        uint64_t t0 = lyr_now_us();
        if (qel_epon_hw_olt_set(255, OLT_SET_ONU_UPGRADE, &start) != 0) {
            state.SkipWithError("start refused");
            return;
        }
        for (;;) {
            onu_load_job j{};
            qel_epon_hw_olt_get(255, OLT_GET_ONU_UPGRADE_STATUS, &j);
            int sent = 0;
            // Each ONU adds 0 or 1: it counts as done at progress 100 or once its state has
            // reached 3, whichever a poll sees first.
            for (int n = 0; n < onus; n++) sent += j.progress[n] == 100 || j.state[n] >= 3;
            if (sent == onus) break;
            lyr_sleep_ms(1);
        }
        // Microseconds to seconds: 2,500,000 becomes 2.5. With UseManualTime this is the time
        // reported, including up to about one polling sleep.
        state.SetIterationTime(double(lyr_now_us() - t0) / 1e6);
        state.PauseTiming();
        onu_load_job stop{};
        stop.operation = 2;
        qel_epon_hw_olt_set(255, OLT_SET_ONU_UPGRADE, &stop);
        // The stopped load finishes once no job of it is left.
        for (;;) {
            // Both counters are read under the pool's mutex so that they belong to the same
            // moment.
            pthread_mutex_lock(&phy_key_thread_pool.mutex);
            bool done = phy_key_thread_pool.types[1].outstanding == 0 &&
                        phy_key_thread_pool.types[1].limit == 0;
            pthread_mutex_unlock(&phy_key_thread_pool.mutex);
            if (done) break;
            lyr_sleep_ms(5);
        }
        state.ResumeTiming();
    }
    // The 64-bit cast comes first, so the whole product is 64-bit: 3 rounds of 7 ONUs give
    // 22,020,096 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * onus * kImage);
}
BENCHMARK(BM_OnuDownload)
    ->Arg(1)
    ->Arg(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
