// The chip status machine: each status report against the chip record, with the chip's
// requests and the configuration steps recorded (the linker's --wrap), on the real OLT
// database, authorisation and LLID tables and the per-chip worker pool.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/pon_thread_pool.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_olc4.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "platform/lyr/lyr_sys.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"
#include "tests/driver/profile_stores.h"

namespace {

// Guards g_steps, because the wrapped calls can run on pool threads while the test thread reads.
// The counters are atomic and need no lock.
std::mutex g_mu;
std::vector<std::string> g_steps;
std::atomic<int> g_configs{0}, g_downloads{0};

void note(const std::string &s) {
    std::lock_guard<std::mutex> lk(g_mu);
    g_steps.push_back(s);
}

} // namespace

extern "C" {
// Chip i gets device id 0x100 + i, so chip 1 is 257, the number the link-down test expects in its
// remove step.
int32_t __wrap_epon_device_id_find_by_index(uint32_t index) {
    return int32_t(0x100 + index);
}
int32_t __wrap_olt_mgmt_download(uint32_t, const uint8_t *, uint32_t) {
    g_downloads++;
    return 0;
}
void __wrap_ess_init_device(uint32_t) {}
void __wrap_ess_remove_device(uint16_t device) {
    note("remove " + std::to_string(device));
}
// Stands for one configuration run: this is the step that raises g_configs, so the count shows how
// often a chip was configured.
int32_t __wrap_olt_mgmt_sys_disable(uint32_t) {
    g_configs++;
    return 0;
}
int32_t __wrap_olt_mgmt_sys_enable(uint32_t) {
    return 0;
}
// From here on the steps do nothing and report success, so a configuration run meets no error from
// them.
int32_t __wrap_olt_l2_fdb_cfg_set(uint32_t, uint32_t, const uint8_t *) {
    return 0;
}
int32_t __wrap_olt_p2p_cfg_set(uint32_t, uint32_t, const uint8_t *) {
    return 0;
}
int __wrap_ess_bdg_mode_set(uint16_t, uint8_t, uint8_t, uint32_t) {
    return 0;
}
int __wrap_ess_cls_flush_all(uint16_t) {
    return 0;
}
int32_t __wrap_olt_mpcp_cfg_set(uint32_t, uint32_t, uint32_t, const uint8_t *) {
    return 0;
}
int32_t __wrap_olt_auth_whitelist_mode_set(uint32_t, uint32_t, uint32_t) {
    return 0;
}
int32_t __wrap_olt_dba_cfg_set(uint32_t, uint32_t, const uint8_t *) {
    return 0;
}
int32_t __wrap_olt_psg_pon_cfg_set(uint32_t, uint32_t, uint32_t, const uint8_t *) {
    return 0;
}
uint32_t __wrap_qel_epon_drv_link_enable_set(uint8_t, uint8_t, uint8_t, uint8_t) {
    return 0;
}
uint32_t __wrap_qel_epon_drv_db_dev_cfg_restore(uint8_t) {
    return 0;
}
int __wrap_qel_epon_drv_db_dev_cfg_process(uint32_t, void *) {
    return 0;
}
// Leaves the state byte alone, so a finished configuration cannot move the chip on to ready and
// the tests still find link up.
uint32_t __wrap_qel_epon_drv_db_dev_state_try_set_ready(uint8_t) {
    return 0;
}
void __wrap_pt_epon_drv_db_port_restore(uint8_t, uint8_t) {}
uint32_t __wrap_qel_epon_drv_llid_do_dereg(uint8_t, uint8_t, uint8_t, const char *, uint32_t) {
    return 0;
}
} // extern "C"

namespace {

// Runs on the chip's key after whatever was queued there before it.
int mark(uint32_t, void *arg) {
    // The argument points to a flag on the caller's stack, so the caller has to wait for the item
    // before it returns.
    static_cast<std::atomic<bool> *>(arg)->store(true);
    return 0;
}
// Waits until the work queued so far for one chip is done, by queueing a marker under the chip's
// key and polling its flag. A failed ASSERT here leaves this helper, not the test that called it.
void drain(uint32_t dev) {
    std::atomic<bool> done{false};
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&dev_key_thread_pool, mark, 0, dev, &done));
    uint64_t end = lyr_now_ms() + 30000;
    while (!done && lyr_now_ms() < end) lyr_sleep_ms(2);
    ASSERT_TRUE(done.load());
}

// Outlives a single test, so it must be set back to false before a blocker is queued.
std::atomic<bool> g_release{false};
// Raises its flag to show that it is running, then occupies the chip's key until g_release, which
// keeps later items of that key waiting.
int blocker(uint32_t, void *arg) {
    static_cast<std::atomic<bool> *>(arg)->store(true);
    while (!g_release) lyr_sleep_ms(2);
    return 0;
}

class ChipStatus : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The static makes this run once per process even when the suite is repeated; the tables
        // and chip states therefore carry over between tests.
        static bool once = [] {
            start_profiles_and_db();
            // Both tables describe the same layout: 2 chips with 4 PONs make 8 ports, and port p
            // is PON p % 4 of chip p / 4.
            qel_epon_drv_onu_db_llid_info_tbl_init(2, 4, 64);
            qel_epon_drv_onu_db_auth_info_tbl_init(8, 64);
            qel_pon_thread_pool_init(&dev_key_thread_pool, 2);
            return true;
        }();
        (void)once;
    }
    // The counts and steps are each test's own.
    void SetUp() override {
        g_configs = 0;
        g_downloads = 0;
        std::lock_guard<std::mutex> lk(g_mu);
        g_steps.clear();
    }
    // The raw byte: tests mask it with 3 to compare the link status, or compare it whole to show
    // that nothing changed.
    static uint8_t state(uint32_t dev) { return p_olt_cfg->dev_cfg[dev].state; }
};

TEST_F(ChipStatus, LinkUpOnceDownloadEveryTimeAndNoThirdChip) {
    static uint8_t image[64];
    // The image is static because epon_image_g keeps the pointer after the test ends.
    epon_image_g.image = image;
    epon_image_g.length = sizeof image;
    qel_epon_drv_olt_status_change_proc(0, OLT_STATUS_LINK_UP);
    drain(0);
    EXPECT_EQ(1, g_configs.load());
    EXPECT_EQ(OLT_STATUS_LINK_UP, state(0) & 3);
    qel_epon_drv_olt_status_change_proc(0, OLT_STATUS_LINK_UP); // reported again
    drain(0);
    EXPECT_EQ(1, g_configs.load()) << "no second configuration";
    for (int i = 1; i <= 3; i++) {
        qel_epon_drv_olt_status_change_proc(1, OLT_STATUS_DOWNLOAD);
        // Checked without a drain, so the download has to be issued before the status call
        // returns.
        EXPECT_EQ(i, g_downloads.load());
    }
    // Index 2 is one past the last chip. Its reports must change neither the counts nor the state
    // of the two real chips.
    uint8_t before[2] = {state(0), state(1)};
    qel_epon_drv_olt_status_change_proc(2, OLT_STATUS_DOWNLOAD);
    qel_epon_drv_olt_status_change_proc(2, OLT_STATUS_LINK_UP);
    drain(0);
    drain(1);
    EXPECT_EQ(3, g_downloads.load());
    EXPECT_EQ(1, g_configs.load());
    EXPECT_EQ(before[0], state(0));
    EXPECT_EQ(before[1], state(1));
}

TEST_F(ChipStatus, LinkDownTakesTheChipsOnusOfflineAndCancelsItsWork) {
    qel_epon_drv_olt_status_change_proc(1, OLT_STATUS_LINK_UP);
    drain(1);
    // ONUs online on two PONs of chip 1 (ports 4 and 7) and one of chip 0.
    const uint8_t ports[3] = {4, 7, 1};
    // Port 4 is chip 1 PON 0, port 7 is chip 1 PON 3 and port 1 is chip 0 PON 1, which serves as
    // the control. ONU 3 uses LLID 9 on each of them.
    for (uint8_t i = 0; i < 3; i++) {
        uint8_t mac[6] = {2, 0, 0, 0, 0, i};
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(ports[i], 3, mac, 0, 0, 0, 0));
        uint8_t dev = ports[i] / 4, pon = ports[i] % 4;
        qel_pon_drv_onu_db_llid_info_tbl_set_mac(dev, pon, 9, mac);
        qel_pon_drv_onu_db_llid_info_tbl_set_status(dev, pon, 9, LLID_STATUS_DISCOVERED);
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(ports[i], 3, 9, 1));
    }
    // Work of chip 1 waiting behind a running item.
    std::atomic<bool> running{false}, later{false};
    g_release = false;
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&dev_key_thread_pool, blocker, 0, 1, &running));
    ASSERT_EQ(0, qel_pon_thread_pool_add_worker(&dev_key_thread_pool, mark, 0, 1, &later));
    uint64_t end = lyr_now_ms() + 30000;
    while (!running && lyr_now_ms() < end) lyr_sleep_ms(2);
    // The blocker must have started before the link goes down; still queued, it could be cancelled
    // itself and would hold nothing back.
    ASSERT_TRUE(running.load());

    qel_epon_drv_olt_status_change_proc(1, OLT_STATUS_LINK_DOWN);
    // Released after the report: earlier, the waiting item could run before the cancellation
    // reached it.
    g_release = true;
    // This marker is queued behind the cancelled item's place, so once it has run, a surviving
    // item would have run too.
    drain(1);
    EXPECT_FALSE(later.load()) << "the chip's queued work was cancelled";
    EXPECT_EQ(OLT_STATUS_LINK_DOWN, state(1) & 3);
    for (uint8_t i = 0; i < 3; i++) {
        uint8_t llid = 0;
        uint32_t rc = qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(ports[i], 3, &llid);
        uint8_t status = 0;
        qel_pon_drv_onu_db_llid_info_tbl_get_status(ports[i] / 4, ports[i] % 4, 9, &status);
        if (ports[i] / 4 == 1) {
            // 18 is the answer for an ONU that is known but not online.
            EXPECT_EQ(18u, rc) << "port " << +ports[i] << " offline";
            EXPECT_EQ(LLID_STATUS_LOST, status);
        } else {
            EXPECT_EQ(0u, rc) << "the other chip's ONU stays";
            EXPECT_EQ(LLID_STATUS_DISCOVERED, status);
        }
    }
    // Registering again finds an offline entry, not one still marked online.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(4, 3, 9, 1));
    std::lock_guard<std::mutex> lk(g_mu);
    // The whole list is compared, so a second removal or one for chip 0 (256) would fail as well.
    EXPECT_EQ(std::vector<std::string>{"remove 257"}, g_steps);
}

} // namespace
