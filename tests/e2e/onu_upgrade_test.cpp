// ONU software loads through the adapter (OLT set 90, OLT get 91, ONU set 102) against
// boardsim's emulated ONUs over the real chip link and OAM stack: eight ONUs loaded with seven
// at once, each reassembling the exact image, restarting into it and committed; an ONU that is
// still writing its flash, one that answers with an error, one that acknowledges the wrong
// block, one that disappears mid-transfer and activations answered by a restart, refused or
// unanswered, each ending with its state, its alarm and the pool free; file
// names and sizes refused before any ONU is touched. The driver's LLID table follows the chip's
// OAM link events here as the ONU life cycle would keep it.
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "driver/eponCmdId.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/epon_drv_onu_upgrade.h"
#include "driver/hwAdapter.h"
#include "oam/olt_oam.h"
#include "tests/sdk/link/harness.h"

using namespace harness;

namespace {

constexpr uint8_t kPort = 0; // chip 0, PON 0
constexpr const char *kName = "onu-v2.bin";

Bench bench;
boardsim::Board &board() {
    return *bench.board;
}

struct Alarm {
    uint32_t port, onu, id, clear;
};
std::mutex g_amu;
std::vector<Alarm> g_alarms;

uint32_t on_alarm(uint32_t port, uint32_t onu, uint32_t id, uint32_t clear, uint32_t, uint32_t) {
    std::lock_guard<std::mutex> g(g_amu);
    g_alarms.push_back({port, onu, id, clear});
    return 0;
}

int alarms_of(uint32_t onu, uint32_t id) {
    std::lock_guard<std::mutex> g(g_amu);
    int n = 0;
    for (auto &a : g_alarms) n += a.port == kPort && a.onu == onu && a.id == id && a.clear == 0;
    return n;
}

// The OAM link event as the driver keeps it; a lost link releases the LLID's pending request.
void on_oam_event(uint16_t chip, void *p) {
    record(g_drv->oam, chip, p, 48);
    auto *b = static_cast<uint8_t *>(p);
    uint16_t pon, llid;
    uint32_t st;
    memcpy(&pon, b, 2);
    memcpy(&llid, b + 8, 2);
    memcpy(&st, b + 12, 4);
    if (st == 1) {
        qel_pon_drv_onu_db_llid_info_tbl_set_remote_info(uint8_t(chip), uint8_t(pon), uint8_t(llid),
                                                         b + 32);
        qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(uint8_t(chip), uint8_t(pon), uint8_t(llid),
                                                     0x21);
        qel_pon_drv_onu_db_llid_info_tbl_set_status(uint8_t(chip), uint8_t(pon), uint8_t(llid),
                                                    LLID_STATUS_DISCOVERED);
    } else {
        qel_pon_drv_onu_db_llid_info_tbl_set_status(uint8_t(chip), uint8_t(pon), uint8_t(llid),
                                                    LLID_STATUS_LOST);
        qel_olt_oam_packet_clear(LLID_2_PHY_UNIT(chip, pon, llid));
    }
}

boardsim::Mac mac_of(uint16_t llid) {
    return {0x00, 0x10, 0x94, 0x00, 0x00, uint8_t(llid)};
}

// Time scale 15: the end-of-download steps come 2 s apart, OAM retransmissions 100 ms apart.
// Each test starts the board, the link and the OAM stack: each runs in a process of its own.
void up() {
    boardsim::Options o;
    o.hello_ms = 100;
    o.rrq_ms = 200;
    o.evt_retx_ms = 100;
    o.rereg_ms = 300;
    o.repeat_ms = 150;
    bench.start(15, o);
    sdk_drv_hooks h{};
    h.olt_status_change_proc = on_status;
    h.llid_reg_event_handle = [](uint16_t c, void *p) { record(g_drv->reg, c, p, 24); };
    h.llid_oam_event_handle = on_oam_event;
    h.llid_oam_alert_event_handle = [](uint16_t c, void *p) { record(g_drv->alert, c, p, 18); };
    h.llid_lao_event_handle = [](uint16_t c, void *p) { record(g_drv->lao, c, p, 4); };
    h.llid_lol_event_handle = [](uint16_t c, void *p) { record(g_drv->lol, c, p, 4); };
    h.fiber_cut_event_handle = [](uint16_t, uint16_t, uint8_t) {};
    sdk_drv_hooks_set(&h);
    bench.bring_up();
    epon_adapter_init();
    ASSERT_EQ(qel_olt_oam_init(EPON_SYS_LLID_NUM), 0);
    qel_epon_hw_assign_msg_handle(nullptr, on_alarm, PON_MSG_TYPE_ALARM, nullptr);
}

uint8_t llid_status(uint16_t llid) {
    uint8_t st = 0;
    qel_pon_drv_onu_db_llid_info_tbl_get_status(0, kPort, uint8_t(llid), &st);
    return st;
}

// ONU `onu` of port 0 on LLID onu + 1, authorised and online.
void attach(uint8_t onu, const std::string &extra = "") {
    uint16_t llid = onu + 1;
    auto m = mac_of(llid);
    char mac[32];
    snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
    ASSERT_EQ(board().control("attach 0 0 " + std::to_string(llid) + " " + mac +
                              (extra.empty() ? "" : " " + extra)),
              "ok");
    ASSERT_TRUE(eventually([&] { return llid_status(llid) == LLID_STATUS_DISCOVERED; }))
        << "the OAM link of ONU " << int(onu) << " never came up";
    qel_pon_drv_onu_db_llid_info_tbl_set_mac(0, kPort, uint8_t(llid), m.data());
    ASSERT_EQ(qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(kPort, onu, m.data(), 0, 0, 0, 0), 0u);
    ASSERT_EQ(qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(kPort, onu, uint8_t(llid), 1),
              0u);
}

std::vector<uint8_t> write_image(const char *name, size_t size) {
    std::vector<uint8_t> img(size);
    std::mt19937 rng{uint32_t(size)};
    for (auto &b : img) b = uint8_t(rng());
    std::string dir = bench.root + "/tmp/onu";
    mkdir((bench.root + "/tmp").c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char *>(img.data()), std::streamsize(img.size()));
    return img;
}

onu_load_job status() {
    onu_load_job j{};
    EXPECT_EQ(qel_epon_hw_olt_get(255, OLT_GET_ONU_UPGRADE_STATUS, &j), 0u);
    return j;
}

// Selects the ONUs (state 1 each, as the front ends mark them) and starts the load.
uint32_t load(const std::vector<uint8_t> &onus, const char *file, uint8_t commit_mode = 0) {
    onu_load_job sel{};
    sel.operation = 0;
    for (uint8_t n : onus) {
        sel.selection[kPort * 8 + n / 8] |= uint8_t(0x80 >> (n % 8));
        sel.state[kPort * 64 + n] = ONU_LOAD_WAITING;
    }
    uint32_t rc = qel_epon_hw_olt_set(255, OLT_SET_ONU_UPGRADE, &sel);
    if (rc != 0) return rc;
    onu_load_job start{};
    start.operation = 1;
    start.commit_mode = commit_mode;
    snprintf(start.file, sizeof start.file, "%s", file);
    return qel_epon_hw_olt_set(255, OLT_SET_ONU_UPGRADE, &start);
}

uint8_t state_of(uint8_t onu) {
    return status().state[kPort * 64 + onu];
}

bool load_done(int ms) {
    return eventually([] { return status().in_progress == 0; }, ms);
}

// The pool still runs work of the upgrade's worker type, without a limit left behind.
void expect_pool_free() {
    static std::atomic<int> ran{0};
    int before = ran.load();
    thread_pool_func f = [](uint32_t, void *) {
        ran++;
        return 0;
    };
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(qel_pon_thread_pool_add_worker(&phy_key_thread_pool, f, 1, 400 + i, nullptr), 0);
    EXPECT_TRUE(eventually([&] { return ran.load() == before + 8; }, 20000)) << "a stuck worker";
    pthread_mutex_lock(&phy_key_thread_pool.mutex);
    uint16_t limit = phy_key_thread_pool.types[1].limit;
    pthread_mutex_unlock(&phy_key_thread_pool.mutex);
    EXPECT_EQ(limit, 0);
}

int frames_with(uint16_t llid, const std::string &what) {
    int n = 0;
    for (auto &f : board().onu_frames(0, 0, llid, 0, true))
        n += f.tx == 1 && f.summary.find(what) != std::string::npos;
    return n;
}

// A block goes out in up to five sends of three transmissions each before the load fails.
constexpr int kBlockSends = 5, kBlockTransmissions = 3;

// The data frames to an ONU by block number: how many of each boardsim saw.
std::map<int, int> block_sends(uint16_t llid) {
    std::map<int, int> n;
    for (auto &f : board().onu_frames(0, 0, llid, 0, true)) {
        size_t at = f.summary.find(" op 3 block ");
        if (at != std::string::npos) n[atoi(f.summary.c_str() + at + 12)]++;
    }
    return n;
}

// Whether each block first went out after the one before it.
bool blocks_in_order(uint16_t llid) {
    int last = 0;
    for (auto &f : board().onu_frames(0, 0, llid, 0, true)) {
        size_t at = f.summary.find(" op 3 block ");
        if (at == std::string::npos) continue;
        int b = atoi(f.summary.c_str() + at + 12);
        if (b > last + 1 || b < last) return false;
        last = b;
    }
    return true;
}

LINK_TEST(OnuUpgrade, EightOnusSevenAtOnceExactImageRestartAndCommit) {
    up();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    std::vector<uint8_t> onus;
    for (uint8_t n = 0; n < 8; n++) {
        attach(n);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        onus.push_back(n);
    }
    auto img = write_image(kName, 300 * 1024 + 77);
    ASSERT_EQ(load(onus, kName), 0u);
    // A second start while the load runs is refused.
    onu_load_job again{};
    again.operation = 1;
    snprintf(again.file, sizeof again.file, "%s", kName);
    EXPECT_EQ(qel_epon_hw_olt_set(255, OLT_SET_ONU_UPGRADE, &again), 39u);

    // Transfers in flight (loading and not all sent) never exceed seven; the eighth waits.
    int most = 0;
    bool eighth_waited = false;
    uint64_t deadline = lyr_now_ms() + 120000;
    while (status().in_progress && lyr_now_ms() < deadline) {
        auto j = status();
        int running = 0, waiting = 0, sent = 0;
        for (uint8_t n : onus) {
            uint8_t s = j.state[n], p = j.progress[n];
            running += s == ONU_LOAD_LOADING && p < 100;
            waiting += s == ONU_LOAD_WAITING;
            sent += (s == ONU_LOAD_LOADING && p == 100) || s == ONU_LOAD_WAIT_COMMIT;
        }
        most = std::max(most, running);
        if (running == 7 && waiting == 1 && sent == 0) eighth_waited = true;
        lyr_sleep_ms(1);
    }
    ASSERT_EQ(status().in_progress, 0) << "the load never finished";
    EXPECT_EQ(most, 7);
    EXPECT_TRUE(eighth_waited);

    for (uint8_t n : onus) {
        uint16_t llid = n + 1;
        EXPECT_EQ(state_of(n), ONU_LOAD_WAIT_COMMIT) << int(n);
        // Activated: the success alarm, also when the restart into the new image took the link
        // down before the activation's answer arrived.
        EXPECT_EQ(alarms_of(n, ONU_ALARM_UPGRADE_SUCCESS), 1) << int(n);
        EXPECT_EQ(alarms_of(n, ONU_ALARM_UPGRADE_FAILED), 0) << int(n);
        // Every block went out, in order, and none more often than the driver's sends times the
        // OAM stack's transmissions allow: a block sent again is a retransmission of a late
        // answer (on a loaded machine), never a loop. The ONU holds the image.
        auto sends = block_sends(llid);
        int blocks = int((img.size() + 1399) / 1400), most_sends = 0;
        for (auto &b : sends) most_sends = std::max(most_sends, b.second);
        EXPECT_EQ(int(sends.size()), blocks) << int(n);
        if (!sends.empty()) {
            EXPECT_EQ(sends.begin()->first, 1) << int(n);
            EXPECT_EQ(sends.rbegin()->first, blocks) << int(n);
        }
        EXPECT_LE(most_sends, kBlockSends * kBlockTransmissions) << int(n);
        EXPECT_TRUE(blocks_in_order(llid)) << int(n);
        board().with_onu(0, 0, llid, [&](const boardsim::Onu &o) {
            EXPECT_EQ(o.file, kName);
            EXPECT_EQ(o.image_size, img.size());
            EXPECT_TRUE(o.image == img) << "ONU " << int(n) << " reassembled another image";
            EXPECT_TRUE(o.activated);
        });
    }
    // The ONUs restart into the new image and come back with it as their software version.
    for (uint8_t n : onus) {
        uint16_t llid = n + 1;
        EXPECT_TRUE(eventually(
            [&] {
                bool back = false;
                board().with_onu(0, 0, llid, [&](const boardsim::Onu &o) {
                    back = o.registered && o.id.sw == kName;
                });
                return back && llid_status(llid) == LLID_STATUS_DISCOVERED;
            },
            30000))
            << int(n);
        auto m = mac_of(llid);
        EXPECT_EQ(qel_epon_drv_onu_upgrade_wait_commit_check(LLID_2_PHY_UNIT(0, 0, llid), m.data()),
                  0u);
    }
    // The configuration push commits them in automatic mode; ONU set 102 commits by hand.
    for (uint8_t n = 0; n < 7; n++) qel_epon_drv_onu_upgrade_commit_auto(kPort, n);
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, 7, ONU_SET_UPGRADE_COMMIT, nullptr), 0u);
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, 7, ONU_SET_UPGRADE_COMMIT, nullptr), 45u);
    for (uint8_t n : onus) {
        EXPECT_EQ(state_of(n), ONU_LOAD_SUCCESS) << int(n);
        board().with_onu(0, 0, n + 1, [&](const boardsim::Onu &o) { EXPECT_TRUE(o.committed); });
        EXPECT_EQ(alarms_of(n, ONU_ALARM_COMMIT_FAILED), 0);
    }
    expect_pool_free();
}

LINK_TEST(OnuUpgrade, FaultsEndWithTheirAlarmAndNoStuckWorker) {
    up();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // 0: still writing three times; 1: an error answer to the data; 2: the wrong block
    // acknowledged; 3: gone mid-transfer; 4: not online at the start.
    attach(0, "");
    attach(1, "");
    attach(2, "");
    attach(3, "");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_EQ(board().control("knob 0 0 1 op=swdl leaf=6 busy=3"), "ok");
    ASSERT_EQ(board().control("knob 0 0 2 op=swdl leaf=3 error=2"), "ok");
    ASSERT_EQ(board().control("knob 0 0 3 op=swdl leaf=3 wrongblock"), "ok");
    // Slow enough to be caught in the middle of its transfer.
    ASSERT_EQ(board().control("knob 0 0 4 op=swdl leaf=3 delay=20"), "ok");
    auto img = write_image(kName, 200 * 1024);
    // In manual mode: nothing is committed until the operator says so.
    ASSERT_EQ(load({0, 1, 2, 3, 4}, kName, 1), 0u);
    EXPECT_EQ(state_of(4), ONU_LOAD_FAILED);
    ASSERT_TRUE(eventually([] { return status().progress[3] > 20; }, 60000));
    ASSERT_LT(status().progress[3], 100);
    board().detach_onu(0, 0, 4);
    ASSERT_TRUE(load_done(120000)) << "the load never finished";

    EXPECT_EQ(state_of(0), ONU_LOAD_WAIT_COMMIT);
    // The alarms are raised as each job ends, a moment behind the end of the load.
    EXPECT_TRUE(eventually([] { return alarms_of(0, ONU_ALARM_UPGRADE_SUCCESS) == 1; }, 10000));
    for (uint8_t n : {1, 2, 3})
        EXPECT_TRUE(eventually([n] { return alarms_of(n, ONU_ALARM_UPGRADE_FAILED) >= 1; }, 10000));
    EXPECT_EQ(frames_with(1, "op 6"), 4); // three "still writing", then done
    for (uint8_t n : {1, 2, 3}) {
        EXPECT_EQ(state_of(n), ONU_LOAD_FAILED) << int(n);
        EXPECT_EQ(alarms_of(n, ONU_ALARM_UPGRADE_FAILED), 1) << int(n);
        EXPECT_EQ(alarms_of(n, ONU_ALARM_UPGRADE_SUCCESS), 0) << int(n);
        EXPECT_EQ(frames_with(n + 1, "op 6"), 0) << int(n); // no end of download
    }
    // The first block is sent five times against the error and the wrong block, then the ONU
    // is given up.
    EXPECT_EQ(frames_with(2, "op 3"), 5);
    EXPECT_EQ(frames_with(3, "op 3"), 5);
    board().with_onu(0, 0, 1, [&](const boardsim::Onu &o) { EXPECT_TRUE(o.image == img); });
    EXPECT_EQ(alarms_of(3, ONU_ALARM_UPGRADE_FAILED), 1);

    // Manual commit: only an ONU waiting for it.
    EXPECT_EQ(qel_epon_hw_onu_set(kPort, 1, ONU_SET_UPGRADE_COMMIT, nullptr), 45u);
    qel_epon_drv_onu_upgrade_commit_auto(kPort, 0); // the push commits nothing in manual mode
    EXPECT_EQ(state_of(0), ONU_LOAD_WAIT_COMMIT);
    ASSERT_TRUE(eventually([] { return llid_status(1) == LLID_STATUS_DISCOVERED; }, 30000));
    ASSERT_TRUE(eventually(
        [] { return qel_epon_hw_onu_set(kPort, 0, ONU_SET_UPGRADE_COMMIT, nullptr) == 0; }, 30000));
    EXPECT_EQ(state_of(0), ONU_LOAD_SUCCESS);
    expect_pool_free();
}

// The activation: an ONU that restarts into its new image before it answers has taken it, as
// one that answers; one that stays up and refuses or never answers it has failed. Each ends in
// its state with one alarm, and the load finishes.
LINK_TEST(OnuUpgrade, ActivationRestartedIntoIsTakenRefusedOrUnansweredFails) {
    up();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const struct {
        const char *knob;
        uint8_t state;
        uint32_t alarm, not_alarm;
    } cases[] = {
        {"restart", ONU_LOAD_WAIT_COMMIT, ONU_ALARM_UPGRADE_SUCCESS, ONU_ALARM_UPGRADE_FAILED},
        {"code=2", ONU_LOAD_FAILED, ONU_ALARM_UPGRADE_FAILED, ONU_ALARM_UPGRADE_SUCCESS},
        {"silence", ONU_LOAD_FAILED, ONU_ALARM_UPGRADE_FAILED, ONU_ALARM_UPGRADE_SUCCESS},
    };
    std::vector<uint8_t> onus;
    for (uint8_t n = 0; n < 3; n++) {
        attach(n);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_EQ(board().control("knob 0 0 " + std::to_string(n + 1) + " op=swdl leaf=8 " +
                                  cases[n].knob),
                  "ok");
        onus.push_back(n);
    }
    auto img = write_image(kName, 5000);
    ASSERT_EQ(load(onus, kName), 0u);
    ASSERT_TRUE(load_done(120000)) << "the load never finished";
    for (uint8_t n : onus) {
        SCOPED_TRACE(cases[n].knob);
        EXPECT_TRUE(eventually([&] { return alarms_of(n, cases[n].alarm) == 1; }, 10000));
        EXPECT_EQ(alarms_of(n, cases[n].not_alarm), 0);
        EXPECT_EQ(state_of(n), cases[n].state);
        EXPECT_GE(frames_with(n + 1, "op 8"), 1);
        board().with_onu(0, 0, n + 1, [&](const boardsim::Onu &o) {
            EXPECT_TRUE(o.image == img);
            EXPECT_EQ(o.activated, n == 0);
        });
    }
    // The one that restarted comes back with the new image as its software version.
    EXPECT_TRUE(eventually(
        [&] {
            bool back = false;
            board().with_onu(
                0, 0, 1, [&](const boardsim::Onu &o) { back = o.registered && o.id.sw == kName; });
            return back && llid_status(1) == LLID_STATUS_DISCOVERED;
        },
        30000));
    expect_pool_free();
}

// A stop ends the running transfers at their next block and drops the pending end-of-download
// steps: nothing is activated, every state is cleared and the image file is deleted.
LINK_TEST(OnuUpgrade, StopEndsTransfersAndActivatesNothing) {
    up();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    attach(0);
    attach(1);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_EQ(board().control("knob 0 0 2 op=swdl leaf=3 delay=20"), "ok");
    write_image(kName, 100 * 1024);
    ASSERT_EQ(load({0, 1}, kName), 0u);
    ASSERT_TRUE(eventually(
        [] {
            auto j = status();
            return j.progress[0] == 100 && j.progress[1] > 10;
        },
        60000));
    onu_load_job stop{};
    stop.operation = 2;
    EXPECT_EQ(qel_epon_hw_olt_set(255, OLT_SET_ONU_UPGRADE, &stop), 0u);
    auto j = status();
    EXPECT_EQ(j.in_progress, 0);
    EXPECT_EQ(j.state[0] | j.state[1] | j.progress[1] | j.selection[0], 0);
    struct stat st;
    EXPECT_NE(stat((bench.root + "/tmp/onu/" + kName).c_str(), &st), 0);
    // The finish ends once the jobs are gone; no end of download or activation followed.
    ASSERT_TRUE(eventually(
        [] {
            pthread_mutex_lock(&phy_key_thread_pool.mutex);
            bool done = phy_key_thread_pool.types[1].outstanding == 0 &&
                        phy_key_thread_pool.types[1].limit == 0;
            pthread_mutex_unlock(&phy_key_thread_pool.mutex);
            return done;
        },
        60000));
    for (uint16_t llid : {1, 2}) {
        EXPECT_EQ(frames_with(llid, "op 6"), 0) << llid;
        EXPECT_EQ(frames_with(llid, "op 8"), 0) << llid;
        board().with_onu(0, 0, llid, [&](const boardsim::Onu &o) { EXPECT_FALSE(o.activated); });
    }
    EXPECT_LT(frames_with(2, "op 3"), 100 * 1024 / 1400);
    EXPECT_EQ(alarms_of(0, ONU_ALARM_UPGRADE_SUCCESS) + alarms_of(1, ONU_ALARM_UPGRADE_FAILED), 0);
    expect_pool_free();
}

LINK_TEST(OnuUpgrade, FileRefusedBeforeAnyOnuIsTouched) {
    up();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    attach(0);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    write_image("small.bin", 1023);
    write_image("real.bin", 4096);
    std::string dir = bench.root + "/tmp/onu";
    ASSERT_EQ(symlink((dir + "/real.bin").c_str(), (dir + "/link.bin").c_str()), 0);
    mkdir((dir + "/sub").c_str(), 0755);
    mkfifo((dir + "/fifo").c_str(), 0600);
    write_image("../outside.bin", 4096);
    write_image("huge.bin", 20971521);
    const struct {
        const char *name;
        uint32_t rc;
    } cases[] = {
        {"small.bin", 47},      {"huge.bin", 47},        {"link.bin", 46}, {"sub", 46},
        {"fifo", 46},           {"missing", 46},         {"", 47},         {"..", 47},
        {"../outside.bin", 47}, {"sub/../real.bin", 47},
    };
    for (auto &c : cases) {
        EXPECT_EQ(load({0}, c.name), c.rc) << c.name;
        EXPECT_EQ(status().in_progress, 0) << c.name;
        EXPECT_EQ(frames_with(1, "swdl"), 0) << c.name;
    }
    struct stat st;
    EXPECT_EQ(stat((dir + "/real.bin").c_str(), &st), 0) << "the link's target was removed";
    EXPECT_EQ(stat((bench.root + "/tmp/outside.bin").c_str(), &st), 0);
    // A stop without a load; a 1024-byte image loads.
    onu_load_job stop{};
    stop.operation = 2;
    EXPECT_EQ(qel_epon_hw_olt_set(255, OLT_SET_ONU_UPGRADE, &stop), 40u);
    write_image("min.bin", 1024);
    ASSERT_EQ(load({0}, "min.bin"), 0u);
    ASSERT_TRUE(load_done(60000));
    EXPECT_EQ(state_of(0), ONU_LOAD_WAIT_COMMIT);
    EXPECT_EQ(frames_with(1, "op 3"), 1);
}

} // namespace
