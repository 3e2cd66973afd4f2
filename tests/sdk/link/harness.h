// The chip bring-up of the EPON driver, run against two boardsim chips in this process.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/lyr/lyr_sys.h"
#include "sdk/link/link.h"
#include "sim/boardsim/boardsim.h"
#include "tests/own_process.h"
#include "tests/sdk/link/bringup.h"

namespace harness {

using boardsim::Bytes;

struct Status {
    uint32_t chip, state;
};

// Recording stand-in for the driver's handlers; the status change answers a download
// request with the image and a Link-Up with the per-chip start-up on a worker thread.
struct Driver {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Status> status;
    std::vector<std::pair<uint16_t, Bytes>> reg, oam, alert, lao, lol;
    std::vector<std::pair<uint16_t, uint16_t>> fiber;
    std::vector<uint32_t> inited; // device ids that finished ess_init_device
    Bytes image;
    int cur[2] = {-1, -1};
    std::deque<uint32_t> work;
    bool stop = false;
    std::thread worker;

    template <typename P> bool wait(P pred, int ms = 60000) {
        std::unique_lock<std::mutex> g(mu);
        return cv.wait_for(g, std::chrono::milliseconds(ms), pred);
    }
    int count_status(uint32_t chip, uint32_t state) {
        int n = 0;
        for (auto &s : status) n += s.chip == chip && s.state == state;
        return n;
    }
};

inline Driver *g_drv;

inline void record(std::vector<std::pair<uint16_t, Bytes>> &v, uint16_t chip, void *p, size_t n) {
    std::lock_guard<std::mutex> g(g_drv->mu);
    auto *b = static_cast<uint8_t *>(p);
    v.emplace_back(chip, Bytes(b, b + n));
    g_drv->cv.notify_all();
}

inline void on_status(uint32_t chip, uint32_t state) {
    {
        std::lock_guard<std::mutex> g(g_drv->mu);
        g_drv->status.push_back({chip, state});
        // As the driver: a state equal to the stored one changes nothing (except 2).
        bool same = chip < 2 && state != 2 && g_drv->cur[chip] == int(state);
        if (chip < 2) g_drv->cur[chip] = int(state);
        if (state == 1 && !same) g_drv->work.push_back(chip);
        g_drv->cv.notify_all();
    }
    if (state == 2) {
        int32_t dev = epon_device_id_find_by_index(chip);
        if (dev >= 0)
            olt_mgmt_download(uint32_t(dev) & 0xFFFF, g_drv->image.data(),
                              uint32_t(g_drv->image.size()));
    }
}

inline void worker_loop() {
    std::unique_lock<std::mutex> g(g_drv->mu);
    for (;;) {
        g_drv->cv.wait(g, [] { return g_drv->stop || !g_drv->work.empty(); });
        if (g_drv->stop) return;
        uint32_t chip = g_drv->work.front();
        g_drv->work.pop_front();
        g.unlock();
        int32_t dev = epon_device_id_find_by_index(chip);
        if (dev >= 0) ess_init_device(uint32_t(dev));
        g.lock();
        if (dev >= 0) g_drv->inited.push_back(uint32_t(dev));
        g_drv->cv.notify_all();
    }
}

// One runtime root, time scale and board per test process (the link is process-wide).
struct Bench {
    std::string root;
    boardsim::Board *board = nullptr;

    void start(unsigned time_scale, boardsim::Options o = boardsim::Options(),
               size_t image = 2500) {
        root = make_test_dir("link_test");
        setenv("PON_ROOT", root.c_str(), 1);
        setenv("PON_TIME_SCALE", std::to_string(time_scale).c_str(), 1);
        o.reset_fifo = false;
        board = new boardsim::Board(o);
        ASSERT_EQ(board->start(), 0);
        g_drv = new Driver;
        g_drv->image = boardsim::Board::make_test_image(image, 7);
        // The configuration file is appended as the driver does.
        Bytes cfg(100, 0x5A);
        g_drv->image.resize(g_drv->image.size() + 24 + cfg.size());
        uint32_t n = cs_mif_add_tlv(g_drv->image.data(), uint32_t(g_drv->image.size() - 124),
                                    0x80000, 0, uint32_t(cfg.size()), cfg.data());
        ASSERT_NE(n, 0u);
        g_drv->worker = std::thread(worker_loop);
        sdk_drv_hooks h{};
        h.olt_status_change_proc = on_status;
        h.llid_reg_event_handle = [](uint16_t c, void *p) { record(g_drv->reg, c, p, 24); };
        h.llid_oam_event_handle = [](uint16_t c, void *p) { record(g_drv->oam, c, p, 48); };
        h.llid_oam_alert_event_handle = [](uint16_t c, void *p) { record(g_drv->alert, c, p, 18); };
        h.llid_lao_event_handle = [](uint16_t c, void *p) { record(g_drv->lao, c, p, 4); };
        h.llid_lol_event_handle = [](uint16_t c, void *p) { record(g_drv->lol, c, p, 4); };
        h.fiber_cut_event_handle = [](uint16_t c, uint16_t port, uint8_t) {
            std::lock_guard<std::mutex> g(g_drv->mu);
            g_drv->fiber.emplace_back(c, port);
            g_drv->cv.notify_all();
        };
        sdk_drv_hooks_set(&h);

        // The driver's chip bring-up order.
        driver_bring_up_order();
    }

    // Both chips loaded, registered, confirmed and configured. The limits only end a hung
    // test: a loaded machine may take long over the image download.
    void bring_up() {
        ASSERT_TRUE(g_drv->wait([] { return g_drv->inited.size() >= 2; }, 180000))
            << "chips did not come up";
        for (int c = 0; c < 2; c++)
            ASSERT_TRUE(board->wait_chip(
                c, [](const boardsim::Chip &x) { return x.registered && x.ctrl_done; }, 180000));
    }
};

inline bool eventually(std::function<bool()> f, int ms = 60000) {
    uint64_t end = lyr_now_ms() + uint64_t(ms);
    while (lyr_now_ms() < end) {
        if (f()) return true;
        lyr_sleep_ms(5);
    }
    return f();
}

// The board and the link start once per process and keep threads of their own: a test that
// starts them runs in_own_process.
using ::in_own_process;

// Starts the board and the link on b with chips that answer quickly (hello every 100 ms, loader
// requests every 200 ms, events resent after 100 ms), at time scale 10, and brings the chips up.
inline void start_quick(Bench &b) {
    boardsim::Options o;
    o.hello_ms = 100;
    o.rrq_ms = 200;
    o.evt_retx_ms = 100;
    b.start(10, o);
    b.bring_up();
}

// The same, once for the whole binary.
inline void bring_up_once(Bench &b) {
    static bool up = [&b] {
        start_quick(b);
        return true;
    }();
    (void)up;
}

// The quick board that all tests of one binary share: `using namespace harness::shared;` gives
// them board() and up(), which starts it on first use.
namespace shared {
inline Bench &bench() {
    static Bench b;
    return b;
}
inline boardsim::Board &board() {
    return *bench().board;
}
inline void up() {
    bring_up_once(bench());
}
} // namespace shared

} // namespace harness

// A test whose body runs in a child process of its own (see harness::in_own_process).
#define LINK_TEST(suite, name)                                                                     \
    void suite##_##name##_body();                                                                  \
    TEST(suite, name) {                                                                            \
        harness::in_own_process(suite##_##name##_body);                                            \
    }                                                                                              \
    void suite##_##name##_body()
