// The ONU life cycle's logic over the real ONU tables: what the chip events store and queue,
// the ranges they check first, the retries of the LLID operations, the optical check's limit
// arithmetic and its unanswered read, and the configuration state steps. Chip requests, the
// OAM optical read and the worker pool come from recorders through the linker's --wrap.
#include <gtest/gtest.h>

#include <string.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "driver/epon_drv_onu_db_silence.h"
#include "driver/hwAdapter.h"
#include "oam/olt_oam.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"
#include "tests/driver/profile_stores.h"

namespace {

std::mutex g_mu;
std::vector<std::string> g_steps; // chip requests, jobs, pauses and alarms, in order
uint32_t g_now = 1000;
int g_refusals = 0;   // chip requests still to refuse
int32_t g_opm_rc = 0; // result of the optical read
// The worker pool's queue as the recorder keeps it: a cancel marks the queued items of its key,
// run_queued() runs the others in order.
struct QueuedJob {
    thread_pool_func fn;
    uint32_t key;
    void *arg;
    bool cancelled;
};
std::vector<QueuedJob> g_queue;
uint32_t g_rx = 10000; // received power it reports (0.1 microwatt)
uint32_t g_limit = 0;  // the port's power limit
// A discovery job started on a thread of its own where its LLID's queued work is cancelled (the
// chip going down meanwhile); its first version offer waits until the test releases it, then
// fails as offers to a rebooting chip do.
uint32_t g_disc_at_cancel = UINT32_MAX;
std::thread g_disc;
std::condition_variable g_cv;
bool g_offering = false, g_released = false;

void note(const std::string &s) {
    std::lock_guard<std::mutex> lk(g_mu);
    g_steps.push_back(s);
}
uint32_t test_clock() {
    return g_now;
}
void test_sleep(uint32_t us) {
    note("pause " + std::to_string(us));
}
int32_t chip_answer(const std::string &what) {
    note(what);
    if (g_refusals > 0) {
        g_refusals--;
        return 1;
    }
    return 0;
}
uint32_t record_alarm(uint32_t port, uint32_t onu, uint32_t id, uint32_t clear, uint32_t sub,
                      uint32_t value) {
    char b[80];
    snprintf(b, sizeof b, "alarm %u/%u %08x %u %x %x", port, onu, id, clear, sub, value);
    note(b);
    return 0;
}

} // namespace

extern "C" {
int32_t __wrap_epon_device_id_find_by_index(uint32_t index) {
    return int32_t(index + 1);
}
int32_t __wrap_olt_mpcp_dereg_llid_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t flag) {
    return chip_answer("dereg " + std::to_string(dev) + "-" + std::to_string(pon) + "-" +
                       std::to_string(llid) + " flag " + std::to_string(flag));
}
int32_t __wrap_olt_llid_ingress_behavior_set(uint32_t, uint32_t, uint32_t llid, uint32_t mask,
                                             const uint8_t *rec) {
    char b[64];
    snprintf(b, sizeof b, "ingress %u mask %x %u%u", llid, mask, rec[6], rec[21]);
    return chip_answer(b);
}
int32_t __wrap_olt_mpcp_mac_llid_set(uint32_t, uint32_t, uint32_t llid, const uint8_t *) {
    return chip_answer("bind " + std::to_string(llid));
}
int __wrap_qel_pon_thread_pool_add_worker(thread_pool *, thread_pool_func fn, uint32_t,
                                          uint32_t key, void *arg) {
    const char *name = fn == qel_epon_drv_llid_disc_handle        ? "disc"
                       : fn == qel_epon_drv_llid_lost_handle      ? "lost"
                       : fn == qel_epon_drv_llid_rogue_handle     ? "rogue"
                       : fn == qel_epon_drv_llid_desilence_handle ? "desilence"
                       : fn == _qel_pon_onucfg_worker_cb_auth     ? "cfg-auth"
                       : fn == _qel_pon_onucfg_worker_cb_register ? "cfg-reg"
                       : fn == _qel_pon_onucfg_worker_cb_dereg    ? "cfg-dereg"
                                                                  : "other";
    note(std::string("job ") + name + " " + std::to_string(key) + " " +
         std::to_string(reinterpret_cast<uintptr_t>(arg)));
    std::lock_guard<std::mutex> lk(g_mu);
    g_queue.push_back({fn, key, arg, false});
    return 0;
}
int __wrap_qel_pon_thread_pool_clear_worker(thread_pool *, uint32_t key) {
    note("cancel " + std::to_string(key));
    std::unique_lock<std::mutex> lk(g_mu);
    for (QueuedJob &j : g_queue)
        if (j.key == key) j.cancelled = true;
    if (key == g_disc_at_cancel) {
        g_disc_at_cancel = UINT32_MAX;
        g_disc = std::thread([key] {
            qel_epon_drv_llid_disc_handle(key, nullptr);
            std::lock_guard<std::mutex> done(g_mu);
            g_offering = true; // or ended without an offer
            g_cv.notify_all();
        });
        g_cv.wait(lk, [] { return g_offering; });
    }
    return 0;
}
int32_t __wrap_qel_epon_onu_ctc_ver_nego(uint32_t, uint32_t, uint32_t, const uint8_t *, uint8_t,
                                         uint8_t *) {
    std::unique_lock<std::mutex> lk(g_mu);
    g_offering = true;
    g_cv.notify_all();
    g_cv.wait(lk, [] { return g_released; });
    return -1;
}
int32_t __wrap_ctc_epon_onu_opm_diag_get(uint32_t, uint32_t, uint32_t, onu_opm_diag *r) {
    r->rx_power = g_opm_rc == 0 ? g_rx : 0;
    return g_opm_rc;
}
int32_t __wrap_qel_epon_onu_ctc_auth_proc(uint32_t, uint32_t, uint32_t, uint32_t type, uint8_t,
                                          onu_loid_info *out) {
    if (type != 1 || !out) return 0;
    memset(out, 0, sizeof *out);
    strcpy(out->loid, "lo id\tx\x7f");
    strcpy(out->password, "p w\r");
    return 0;
}
uint32_t __wrap_qel_epon_drv_db_port_powerlimit_get(uint8_t, uint32_t *limit) {
    *limit = g_limit;
    return 0;
}
} // extern "C"

namespace {

const uint8_t kMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const uint8_t kMac2[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x66};

// The chip's converted payloads.
std::vector<uint8_t> oam_event(uint16_t pon, uint16_t llid, const uint8_t *mac, bool up,
                               uint8_t remote = 0x5A) {
    std::vector<uint8_t> p(48, 0);
    memcpy(&p[0], &pon, 2);
    memcpy(&p[2], mac, 6);
    memcpy(&p[8], &llid, 2);
    uint32_t st = up;
    memcpy(&p[12], &st, 4);
    memset(&p[32], remote, 16);
    return p;
}
std::vector<uint8_t> reg_event(uint8_t pon, uint8_t llid, const uint8_t *mac, uint16_t rtt,
                               uint32_t status, uint32_t reason) {
    std::vector<uint8_t> p(24, 0);
    p[0] = pon;
    memcpy(&p[2], mac, 6);
    p[8] = llid;
    memcpy(&p[10], &rtt, 2);
    memcpy(&p[16], &status, 4);
    memcpy(&p[20], &reason, 4);
    return p;
}

class OnuLifeCycle : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static bool once = [] {
            onu_db_uptime = test_clock;
            onu_life_usleep = test_sleep;
            start_profiles_and_db();
            qel_epon_drv_onu_db_llid_info_tbl_init(2, 4, 64);
            qel_epon_drv_onu_db_onu_silence_tbl_init(8, 64);
            qel_epon_drv_onu_db_auth_info_tbl_init(8, 64);
            return true;
        }();
        (void)once;
    }
    void SetUp() override {
        for (uint8_t port = 0; port < 8; port++)
            for (uint8_t id = 0; id < 64; id++)
                qel_pon_drv_onu_db_onu_auth_info_tbl_del(port, id, 1);
        for (uint32_t i = 0; i < 2u * 4 * 64; i++) p_llid_info_tbl->recs[i].info = llid_info{};
        qel_epon_hw_api_func_init();
        qel_epon_hw_assign_msg_handle(nullptr, record_alarm, PON_MSG_TYPE_ALARM, nullptr);
        g_now = 1000;
        g_refusals = 0;
        g_opm_rc = 0;
        g_rx = 10000;
        g_limit = 0;
        steps();
        std::lock_guard<std::mutex> lk(g_mu);
        g_queue.clear();
        g_offering = false;
        g_released = true;
    }
    // Runs the queued jobs that were not cancelled in order, those they queue included, or only
    // the first `jobs` of them (the pool's workers busy with others meanwhile).
    static void run_queued(size_t jobs = SIZE_MAX) {
        for (; jobs > 0; jobs--) {
            QueuedJob j;
            {
                std::lock_guard<std::mutex> lk(g_mu);
                if (g_queue.empty()) return;
                j = g_queue.front();
                g_queue.erase(g_queue.begin());
            }
            if (!j.cancelled) j.fn(j.key, j.arg);
        }
    }
    static std::vector<std::string> steps() {
        std::lock_guard<std::mutex> lk(g_mu);
        std::vector<std::string> s;
        s.swap(g_steps);
        return s;
    }
    static void discovered(uint8_t pon, uint8_t llid, const uint8_t *mac) {
        qel_pon_drv_onu_db_llid_info_tbl_set_mac(0, pon, llid, mac);
        qel_pon_drv_onu_db_llid_info_tbl_set_status(0, pon, llid, LLID_STATUS_DISCOVERED);
    }
    // An authorised ONU of port 1 (chip 0 PON 1) online on the LLID.
    static void online(uint8_t onu, uint8_t llid, const uint8_t *mac) {
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, onu, mac, 0, 0, 0, 0));
        discovered(1, llid, mac);
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(1, onu, llid, 1));
    }
};

TEST_F(OnuLifeCycle, RegistrationStoresDistanceAndARefusalRaisesTheAutofindEvent) {
    const struct {
        uint16_t rtt;
        uint16_t distance;
    } cases[] = {{0, 5}, {99, 5}, {100, 6}, {1000, 1482}, {12000, 19514}};
    for (const auto &c : cases) {
        discovered(1, 7, kMac);
        auto p = reg_event(1, 7, kMac, c.rtt, 1, 0);
        qel_epon_drv_llid_reg_event_handle(0, p.data());
        llid_info info;
        ASSERT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_get(0, 1, 7, &info));
        EXPECT_EQ(info.distance, c.distance) << "rtt " << c.rtt;
        EXPECT_EQ(info.rtt, c.rtt);
    }
    EXPECT_TRUE(steps().empty()) << "a registration queues and cancels nothing";

    // Deregistered: the LLID's queued work goes; refused (reason 4) also raises the event.
    auto p = reg_event(1, 7, kMac, 0, 0, 4);
    qel_epon_drv_llid_reg_event_handle(0, p.data());
    EXPECT_EQ(steps(),
              (std::vector<std::string>{"cancel 71", "alarm 1/255 06050003 0 4455 112233"}));
    p = reg_event(1, 7, kMac, 0, 0, 2);
    qel_epon_drv_llid_reg_event_handle(0, p.data());
    EXPECT_EQ(steps(), (std::vector<std::string>{"cancel 71"}));
    // After the OAM link's loss its lost job is queued again behind the cancel.
    auto lost = oam_event(1, 7, kMac, false);
    qel_epon_drv_llid_oam_event_handle(0, lost.data());
    qel_epon_drv_llid_reg_event_handle(0, p.data());
    EXPECT_EQ(steps(), (std::vector<std::string>{"cancel 71", "job lost 71 0", "cancel 71",
                                                 "job lost 71 0"}));
}

TEST_F(OnuLifeCycle, PayloadsOutOfRangeTouchNothing) {
    const uint8_t group[6] = {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};
    const uint8_t zero[6] = {};
    struct {
        uint16_t chip, pon, llid;
        const uint8_t *mac;
    } cases[] = {{2, 0, 1, kMac},   {0, 4, 1, kMac},  {0, 0, 64, kMac},
                 {0, 0, 300, kMac}, {0, 0, 1, group}, {0, 0, 1, zero}};
    for (const auto &c : cases) {
        auto p = oam_event(c.pon, c.llid, c.mac, true);
        qel_epon_drv_llid_oam_event_handle(c.chip, p.data());
        auto r = reg_event(uint8_t(c.pon), uint8_t(c.llid), c.mac, 500, 0, 4);
        if (c.pon < 256 && c.llid < 256 && c.mac == kMac)
            qel_epon_drv_llid_reg_event_handle(c.chip, r.data());
    }
    EXPECT_TRUE(steps().empty());
    for (uint8_t pon = 0; pon < 4; pon++)
        for (uint8_t llid = 0; llid < 64; llid++) {
            uint8_t st = 9;
            qel_pon_drv_onu_db_llid_info_tbl_get_status(0, pon, llid, &st);
            EXPECT_EQ(st, 0) << int(pon) << "-" << int(llid);
        }
}

TEST_F(OnuLifeCycle, OamLinkEventsMoveTheStatusAndQueueOnce) {
    auto up = oam_event(2, 9, kMac, true, 0x11);
    qel_epon_drv_llid_oam_event_handle(1, up.data());
    qel_epon_drv_llid_oam_event_handle(1, up.data()); // discovered again: nothing
    uint32_t unit = LLID_2_PHY_UNIT(1, 2, 9);
    EXPECT_EQ(steps(), (std::vector<std::string>{"job disc " + std::to_string(unit) + " 0"}));
    llid_info info;
    ASSERT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_get(1, 2, 9, &info));
    EXPECT_EQ(info.status, LLID_STATUS_DISCOVERED);
    EXPECT_EQ(info.remote_info[0], 0x11);

    auto lost = oam_event(2, 9, kMac, false);
    qel_epon_drv_llid_oam_event_handle(1, lost.data());
    qel_epon_drv_llid_oam_event_handle(1, lost.data()); // lost again: nothing
    EXPECT_EQ(steps(), (std::vector<std::string>{"cancel " + std::to_string(unit),
                                                 "job lost " + std::to_string(unit) + " 0"}));

    // The same MAC again keeps the record's remote information and auto-find stamp.
    qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(1, 2, 9, 777);
    steps();
    auto again = oam_event(2, 9, kMac, true, 0x22);
    qel_epon_drv_llid_oam_event_handle(1, again.data());
    ASSERT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_get(1, 2, 9, &info));
    EXPECT_EQ(info.remote_info[0], 0x11);
    EXPECT_EQ(info.autofind_ts, 777u);
}

// The lost job ends the ONU's session whether the link is still lost or came back before the
// job ran (the new discovery is queued behind it and must not find the ONU online); an LLID
// without a record has nothing to end.
TEST_F(OnuLifeCycle, LostJobTakesTheOnuOfflineAlsoWhenTheLinkCameBack) {
    uint32_t unit = LLID_2_PHY_UNIT(0, 1, 12);
    online(4, 12, kMac);
    auto again = [] {
        discovered(1, 12, kMac);
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(1, 4, 12, 1));
    };
    for (uint8_t status : {LLID_STATUS_LOST, LLID_STATUS_DISCOVERED}) {
        SCOPED_TRACE(int(status));
        if (status == LLID_STATUS_DISCOVERED) again();
        steps();
        qel_pon_drv_onu_db_llid_info_tbl_set_status(0, 1, 12, status);
        qel_epon_drv_llid_lost_handle(unit, nullptr);
        // The deregistration step runs within the job, nothing is queued (its state move:
        // AResetOnuHasItsConfigurationPushedAgainOnItsNextRegistration).
        EXPECT_EQ(steps(),
                  (std::vector<std::string>{"alarm 1/4 06050006 0 0 0", "ingress 12 mask 420 00"}));
        uint8_t onu = 0;
        EXPECT_NE(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(1, 12, &onu));
    }
    again();
    steps();
    qel_pon_drv_onu_db_llid_info_tbl_set_status(0, 1, 12, 0);
    qel_epon_drv_llid_lost_handle(unit, nullptr);
    EXPECT_TRUE(steps().empty());
}

TEST_F(OnuLifeCycle, LlidOperationsRetryAsTheirTriesAllow) {
    struct {
        const char *name;
        uint32_t (*op)(uint8_t, uint8_t, uint8_t);
        int refusals;
        uint32_t rc;
        std::vector<std::string> steps;
    } cases[] = {
        {"enable refused three times",
         qel_epon_drv_llid_traffic_enable,
         3,
         2,
         {"ingress 5 mask 420 11", "pause 50000", "ingress 5 mask 420 11", "pause 50000",
          "ingress 5 mask 420 11"}},
        {"enable on the second try",
         qel_epon_drv_llid_traffic_enable,
         1,
         0,
         {"ingress 5 mask 420 11", "pause 50000", "ingress 5 mask 420 11"}},
        {"disable refused twice",
         qel_epon_drv_llid_traffic_disable,
         5,
         2,
         {"ingress 5 mask 420 00", "pause 50000", "ingress 5 mask 420 00"}},
        {"dereg refused twice",
         [](uint8_t d, uint8_t p, uint8_t l) {
             return qel_epon_drv_llid_do_dereg(d, p, l, "t", 1);
         },
         5,
         2,
         {"dereg 1-3-5 flag 2", "pause 5000", "dereg 1-3-5 flag 2"}},
        {"dereg nack",
         [](uint8_t d, uint8_t p, uint8_t l) {
             return qel_epon_drv_llid_do_dereg_nack(d, p, l, "t", 1);
         },
         0,
         0,
         {"dereg 1-3-5 flag 4"}},
    };
    for (const auto &c : cases) {
        g_refusals = c.refusals;
        EXPECT_EQ(c.rc, c.op(0, 3, 5)) << c.name;
        EXPECT_EQ(steps(), c.steps) << c.name;
        EXPECT_EQ(4u, c.op(0, 3, 64)) << c.name;
        EXPECT_EQ(4u, c.op(2, 0, 0)) << c.name;
        EXPECT_TRUE(steps().empty()) << c.name;
    }
    // The flush clears the binding, then deregisters; a refused binding stops it.
    qel_epon_drv_llid_record_flush(0, 3, 5);
    EXPECT_EQ(steps(), (std::vector<std::string>{"bind 5", "dereg 1-3-5 flag 2"}));
    g_refusals = 2;
    qel_epon_drv_llid_record_flush(0, 3, 5);
    EXPECT_EQ(steps(), (std::vector<std::string>{"bind 5", "pause 1", "bind 5"}));
}

TEST_F(OnuLifeCycle, AlertsAndLaserEventsFindTheirOnu) {
    online(2, 8, kMac);
    steps();
    std::vector<uint8_t> alert(20, 0);
    alert[0] = 1;
    alert[8] = 9; // no ONU holds LLID 9
    alert[10] = 1;
    qel_epon_drv_llid_oam_alert_event_handle(0, alert.data());
    EXPECT_TRUE(steps().empty());
    alert[8] = 8;
    qel_epon_drv_llid_oam_alert_event_handle(0, alert.data());
    EXPECT_EQ(steps(), (std::vector<std::string>{"alarm 1/2 0306000d 0 0 0"}));
    onu_auth_ident ident;
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get(1, 2, &ident, nullptr, nullptr));
    EXPECT_EQ(ident.offline_reason, 1);
    EXPECT_EQ(ident.dying_gasp_ts, 1000u);

    std::vector<uint8_t> laser(4, 0);
    laser[0] = 1;
    laser[2] = 0xFF; // the whole PON: a line only
    qel_epon_drv_llid_lao_event_handle(0, laser.data());
    EXPECT_TRUE(steps().empty());
    laser[2] = 30; // an LLID whose MAC cannot be read: the rogue job, no alarm
    qel_epon_drv_llid_lol_event_handle(0, laser.data());
    uint32_t unit30 = LLID_2_PHY_UNIT(0, 1, 30);
    EXPECT_EQ(steps(), (std::vector<std::string>{"job rogue " + std::to_string(unit30) + " 0"}));
    laser[2] = 8;
    qel_epon_drv_llid_lao_event_handle(0, laser.data());
    uint32_t unit8 = LLID_2_PHY_UNIT(0, 1, 8);
    EXPECT_EQ(steps(), (std::vector<std::string>{"alarm 1/2 0606001a 0 0 0",
                                                 "job rogue " + std::to_string(unit8) + " 0"}));
    uint8_t lao = 0;
    qel_epon_drv_db_port_lao_detect_get(1, &lao);
    EXPECT_EQ(lao, 1);

    // Fibre cut: the PON's loss of signal; the restore waits for the next discovery.
    qel_epon_drv_fiber_cut_event_handle(0, 1, 1);
    EXPECT_EQ(steps(), (std::vector<std::string>{"alarm 1/255 03060002 0 0 0"}));
    EXPECT_EQ(fiber_cut[1], 1);
    fiber_cut[1] = 0;
}

TEST_F(OnuLifeCycle, OpticalCheckAgainstThePortsLimit) {
    discovered(1, 3, kMac);
    uint8_t optical[24];
    struct {
        uint32_t limit, rx;
        int32_t opm_rc, want;
    } cases[] = {
        {0, 0, 0, 0},                 // no limit: whatever the ONU reports
        {0, 0, -1, 0},                // no limit: the read's result is not looked at
        {uint32_t(-28), 16, 0, 0},    // about -27.96 dBm
        {uint32_t(-28), 10000, 0, 0}, // 0 dBm
        {uint32_t(-28), 15, 0, -1},   // about -28.2 dBm: black-listed
        {uint32_t(-28), 0, -1, 1},    // unanswered: a failed step, not a power of zero
        {uint32_t(-28), 0, 0, -1},    // a power of zero answered
    };
    for (const auto &c : cases) {
        g_limit = c.limit;
        g_rx = c.rx;
        g_opm_rc = c.opm_rc;
        qel_pon_drv_onu_db_onu_silence_tbl_del_static(0, 1, kMac);
        EXPECT_EQ(c.want, qel_epon_drv_llid_ddm_info(0, 1, 3, optical))
            << "limit " << int32_t(c.limit) << " rx " << c.rx << " rc " << c.opm_rc;
        EXPECT_EQ(c.want == -1 ? 1u : 0u,
                  qel_pon_drv_onu_db_onu_silence_tbl_check_silence(0, 1, kMac, EPON_LLID_NONE))
            << "rx " << c.rx << " rc " << c.opm_rc;
    }
    qel_pon_drv_onu_db_onu_silence_tbl_del_static(0, 1, kMac);
}

TEST_F(OnuLifeCycle, TheReportedLoidBecomesOneWordOfPrintableCharacters) {
    discovered(1, 3, kMac);
    ASSERT_EQ(0u, qel_epon_drv_llid_loid_info_get(0, 1, 3));
    onu_loid_info loid;
    ASSERT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_get_loid(0, 1, 3, &loid));
    EXPECT_STREQ(loid.loid, "lo_id_x_");
    EXPECT_STREQ(loid.password, "p_w_");
}

TEST_F(OnuLifeCycle, AuthenticationByTheTableOrThePortsMode) {
    // An ONU not in the table: a port in "auto" admits it by MAC under the first free id with
    // profiles 0 and 0; a port in "mac" refuses it.
    discovered(1, 3, kMac);
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 0, kMac2, 0, 0, 0, 0));
    ASSERT_EQ(0u, qel_epon_drv_db_port_auth_mode_set(1, PORT_AUTH_MODE_MAC));
    uint8_t onu = 99;
    EXPECT_EQ(1u, qel_epon_drv_llid_auth_check(0, 1, 3, &onu));
    EXPECT_EQ(onu, 99);
    ASSERT_EQ(0u, qel_epon_drv_db_port_auth_mode_set(1, PORT_AUTH_MODE_AUTO));
    steps();
    EXPECT_EQ(0u, qel_epon_drv_llid_auth_check(0, 1, 3, &onu));
    EXPECT_EQ(onu, 1);
    onu_auth_ident ident;
    onu_auth_profile_ids ids;
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get(1, 1, &ident, &ids, nullptr));
    EXPECT_EQ(ident.key.type, AUTH_KEY_TYPE_MAC);
    EXPECT_EQ(0, memcmp(ident.key.key, kMac, 6));
    EXPECT_EQ(ids.line_profile_id, 0);
    EXPECT_EQ(ids.srv_profile_id, 0);
    auto jobs = [] {
        std::vector<std::string> j;
        for (const auto &s : steps())
            if (s.rfind("job ", 0) == 0) j.push_back(s);
        return j;
    };
    EXPECT_EQ(jobs(), (std::vector<std::string>{"job cfg-auth 65535 " +
                                                std::to_string(ONU_ID_2_ONU_UNIT(1, 1))}));
    // Found in the table now, and not admitted twice.
    ASSERT_EQ(0u, qel_epon_drv_db_port_auth_mode_set(1, PORT_AUTH_MODE_MAC));
    EXPECT_EQ(0u, qel_epon_drv_llid_auth_check(0, 1, 3, &onu));
    EXPECT_EQ(onu, 1);
    EXPECT_TRUE(jobs().empty());
    ASSERT_EQ(0u, qel_epon_drv_db_port_auth_mode_set(1, PORT_AUTH_MODE_AUTO));
}

// "adaptive": the policy admits an ONU only with both switches on and a rule matching its
// identity, under the key type the policy names.
TEST_F(OnuLifeCycle, PolicyAuthorisationNeedsBothSwitchesAndAMatchingRule) {
    discovered(2, 4, kMac);
    ctc_onu_base_info base{};
    memcpy(base.vendor_id, "BSIM", 4);
    memcpy(base.onu_model, "ONU1", 4);
    ASSERT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_set_base_info(0, 2, 4, &base));
    onu_loid_info loid{};
    strcpy(loid.loid, "policy-loid");
    ASSERT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_set_loid(0, 2, 4, &loid));
    ASSERT_EQ(0u, qel_epon_drv_db_port_auth_mode_set(2, PORT_AUTH_MODE_ADAPTIVE));
    autoauth_mode mode{AUTOAUTH_POLICY_MODEL, AUTH_KEY_TYPE_LOID, 0};
    qel_epon_drv_db_sys_autoauth_mode_set(&mode);
    autoauth_rule rule{};
    rule.type = AUTOAUTH_POLICY_MODEL;
    memcpy(rule.model_id, "ONU2", 4);
    ASSERT_EQ(0u, qel_epon_drv_db_sys_autoauth_rule_add(&rule));
    uint8_t onu = 99;
    struct {
        uint8_t sys, port;
        uint32_t rc;
    } off[] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}; // the last: no rule for ONU1 yet
    for (const auto &c : off) {
        qel_epon_drv_db_sys_autoauth_sw_set(c.sys);
        qel_epon_drv_db_port_autoauth_sw_set(2, c.port);
        EXPECT_EQ(c.rc, qel_epon_drv_llid_auth_check(0, 2, 4, &onu)) << int(c.sys) << int(c.port);
    }
    memcpy(rule.model_id, "ONU1", 4);
    rule.index = 1;
    ASSERT_EQ(0u, qel_epon_drv_db_sys_autoauth_rule_add(&rule));
    EXPECT_EQ(0u, qel_epon_drv_llid_auth_check(0, 2, 4, &onu));
    EXPECT_EQ(onu, 0);
    onu_auth_ident ident;
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get(2, 0, &ident, nullptr, nullptr));
    EXPECT_EQ(ident.key.type, AUTH_KEY_TYPE_LOID);
    EXPECT_STREQ(reinterpret_cast<const char *>(ident.key.key), "policy-loid");
    qel_epon_drv_db_sys_autoauth_sw_set(0);
    qel_epon_drv_db_port_autoauth_sw_set(2, 0);
    qel_epon_drv_db_sys_autoauth_rule_clear();
    ASSERT_EQ(0u, qel_epon_drv_db_port_auth_mode_set(2, PORT_AUTH_MODE_AUTO));
}

TEST_F(OnuLifeCycle, ConfigurationStateSteps) {
    // The ONU online on LLID 20; each step runs with that LLID's key.
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 6, kMac, 0, 0, 0, 0));
    discovered(1, 20, kMac);
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(1, 6, 20, 1));
    const uint32_t llid_key = PHY_ID_2_PHY_UNIT(1, 20);
    steps();
    uint32_t unit = ONU_ID_2_ONU_UNIT(1, 6);
    void *arg = reinterpret_cast<void *>(uintptr_t(unit));
    auto state = [&] {
        uint8_t s = 99;
        qel_pon_drv_onu_db_onu_auth_info_tbl_get_cfg_state(1, 6, &s);
        return s;
    };
    struct {
        int (*step)(uint32_t, void *);
        uint8_t from, to;
    } cases[] = {
        {_qel_pon_onucfg_worker_cb_auth, NANR, ANR},
        {_qel_pon_onucfg_worker_cb_auth, NAR, AR},
        {_qel_pon_onucfg_worker_cb_auth, ANR, ANR},
        {_qel_pon_onucfg_worker_cb_auth, AR, AR},
        {_qel_pon_onucfg_worker_cb_register, ANR, AR},
        {_qel_pon_onucfg_worker_cb_register, NANR, NANR},
        {_qel_pon_onucfg_worker_cb_register, NAR, NAR},
        {_qel_pon_onucfg_worker_cb_register, AR, AR},
        {_qel_pon_onucfg_worker_cb_dereg, NAR, NANR},
        {_qel_pon_onucfg_worker_cb_dereg, AR, ANR},
        {_qel_pon_onucfg_worker_cb_dereg, ANR, ANR},
        {_qel_pon_onucfg_worker_cb_dereg, NANR, NANR},
        {_qel_pon_onucfg_worker_cb_auth, AR_PENDING, AR_PENDING},
        {_qel_pon_onucfg_worker_cb_register, PROCESSING, PROCESSING},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_ar_state(1, 6, c.from));
        c.step(c.step == _qel_pon_onucfg_worker_cb_auth ? ONU_CFG_AUTH_KEY : llid_key, arg);
        EXPECT_EQ(state(), c.to) << p_onu_state_name[c.from];
    }
    // A registration step of an ended session (another LLID's, or the ONU offline) changes
    // nothing.
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_ar_state(1, 6, ANR));
    _qel_pon_onucfg_worker_cb_register(PHY_ID_2_PHY_UNIT(1, 21), arg);
    EXPECT_EQ(state(), ANR);
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(1, 6, 20, 0));
    _qel_pon_onucfg_worker_cb_register(llid_key, arg);
    EXPECT_EQ(state(), ANR);
    steps();

    // The hooks: authorisation on the common key whatever the LLID; registration and
    // deregistration on the LLID's key, nothing without an LLID.
    EXPECT_EQ(0u, _qel_pon_onucfg_onu_auth_hook(1, 6, 255));
    EXPECT_EQ(0u, _qel_pon_onucfg_onu_register_hook(1, 6, 20));
    EXPECT_EQ(0u, _qel_pon_onucfg_onu_deregister_hook(1, 6, 20));
    EXPECT_EQ(4u, _qel_pon_onucfg_onu_register_hook(1, 6, 255));
    EXPECT_EQ(4u, _qel_pon_onucfg_onu_deregister_hook(1, 6, 255));
    std::string u = std::to_string(unit), key = std::to_string(PHY_ID_2_PHY_UNIT(1, 20));
    EXPECT_EQ(steps(),
              (std::vector<std::string>{"job cfg-auth 65535 " + u, "job cfg-reg " + key + " " + u,
                                        "job cfg-dereg " + key + " " + u}));
}

} // namespace

namespace {

TEST_F(OnuLifeCycle, WhatIsStoredRightAfterTheAuthorisationSurvivesItsStateStep) {
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 7, kMac, 0, 0, 0, 0));
    // The hook makes the record fresh at once; a setting stored before the worker's step runs
    // (the next line of a saved configuration) is still there after it.
    ASSERT_EQ(0u, _qel_pon_onucfg_onu_auth_hook(1, 7, 255));
    onu_cfg_record c{};
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_cfg_info(1, 7, &c));
    EXPECT_EQ(c.mc_mode, 127);
    EXPECT_EQ(c.mac_aging, 300);
    ASSERT_EQ(0u, qel_epon_drv_onu_db_onu_cfg_set_dn_bw(1, 7, 5000));
    _qel_pon_onucfg_worker_cb_auth(ONU_CFG_AUTH_KEY,
                                   reinterpret_cast<void *>(uintptr_t(ONU_ID_2_ONU_UNIT(1, 7))));
    uint8_t state = 99;
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_cfg_state(1, 7, &state));
    EXPECT_EQ(state, ANR);
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_cfg_info(1, 7, &c));
    EXPECT_EQ(c.dn_bw, 5000u);
    EXPECT_TRUE(c.own_items & ONU_ITEM_DN_BW);
    qel_pon_drv_onu_db_onu_auth_info_tbl_del(1, 7, 1);
}

// An ONU that resets: its OAM link is lost, then the chip reports the MPCP deregistration, which
// cancels the LLID's queued work, before or after the lost job ran; or the link is lost while the
// discovery job still runs, so that the lost job is queued ahead of the registration step of the
// session it ends. Its configuration state still ends deregistered, so that its next
// registration pends its whole configuration again.
TEST_F(OnuLifeCycle, AResetOnuHasItsConfigurationPushedAgainOnItsNextRegistration) {
    const uint8_t llid = 12;
    auto state = [] {
        uint8_t s = 99;
        qel_pon_drv_onu_db_onu_auth_info_tbl_get_cfg_state(1, 5, &s);
        return s;
    };
    // What a push would take now (and takes it, as the push does).
    auto pushed = [] {
        uint32_t onu = 0, eth[ONU_CFG_ETH_NUM] = {};
        uint8_t catv = 0, pots[ONU_CFG_POTS_NUM] = {};
        onu_cfg_record copy{};
        if (qel_epon_drv_onu_db_onu_cfg_checkout(1, 5, &onu, eth, &catv, pots, &copy) != 0)
            return 0u;
        return onu;
    };
    auto registers = [&] {
        discovered(1, llid, kMac);
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(1, 5, llid, 1));
        ASSERT_EQ(0u, _qel_pon_onucfg_onu_register_hook(1, 5, llid));
        run_queued();
    };
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 5, kMac, 0, 0, 0, 0));
    ASSERT_EQ(0u, _qel_pon_onucfg_onu_auth_hook(1, 5, 255));
    run_queued();
    registers();
    ASSERT_EQ(state(), AR);
    const uint32_t full = pushed();
    ASSERT_NE(full, 0u);

    auto lost = oam_event(1, llid, kMac, false);
    auto dereg = reg_event(1, llid, kMac, 0, 0, 4);
    enum { kLostJobRan, kLostJobQueued, kLostDuringDiscovery };
    for (int order : {kLostJobRan, kLostJobQueued, kLostDuringDiscovery}) {
        SCOPED_TRACE(order);
        if (order == kLostDuringDiscovery) {
            // The session ends; the next discovery job takes the ONU online again, and the link
            // is lost again before that job queues its registration step.
            qel_epon_drv_llid_oam_event_handle(0, lost.data());
            qel_epon_drv_llid_reg_event_handle(0, dereg.data());
            run_queued();
            ASSERT_EQ(state(), ANR);
            discovered(1, llid, kMac);
            ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(1, 5, llid, 1));
        }
        qel_epon_drv_llid_oam_event_handle(0, lost.data());
        if (order == kLostJobRan) run_queued(1);
        qel_epon_drv_llid_reg_event_handle(0, dereg.data());
        if (order == kLostDuringDiscovery) {
            ASSERT_EQ(0u, _qel_pon_onucfg_onu_register_hook(1, 5, llid));
            run_queued();
            // A push of that session, run on the LLID after the ONU went offline, takes what
            // is pending.
            pushed();
        }
        run_queued();
        EXPECT_EQ(state(), ANR);
        uint8_t onu = 0;
        EXPECT_NE(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(1, llid, &onu));
        registers();
        EXPECT_EQ(state(), AR);
        EXPECT_EQ(pushed(), full);
    }
    qel_pon_drv_onu_db_onu_auth_info_tbl_del(1, 5, 1);
}

// A discovery that starts while its chip goes down reads its record still live; its offers
// then fail, once the chip's loss is over. That failure says nothing about the ONU, which
// registers again in the chip's new session: it is neither silenced nor refused, whether it is
// authorised or not.
TEST_F(OnuLifeCycle, ADiscoveryBegunAsItsChipWentDownNeitherSilencesNorRefusesTheOnu) {
    const uint8_t llid = 20;
    const uint32_t unit = LLID_2_PHY_UNIT(0, 1, llid);
    fiber_cut[1] = 0;
    uint8_t mode = 0;
    ASSERT_EQ(0u, qel_epon_drv_db_port_auth_mode_get(1, &mode));
    ASSERT_EQ(0u, qel_epon_drv_db_port_auth_mode_set(1, PORT_AUTH_MODE_MAC));
    for (bool authorised : {true, false}) {
        SCOPED_TRACE(authorised);
        if (authorised) {
            ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 6, kMac, 0, 0, 0, 0));
        } else {
            ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_del(1, 6, 1));
        }
        discovered(1, llid, kMac);
        {
            std::lock_guard<std::mutex> lk(g_mu);
            g_offering = g_released = false;
            g_disc_at_cancel = unit;
        }
        steps();
        qel_epon_drv_llid_chip_down(0);
        {
            std::lock_guard<std::mutex> lk(g_mu);
            g_released = true;
        }
        g_cv.notify_all();
        g_disc.join();
        EXPECT_EQ(steps(), (std::vector<std::string>{"cancel " + std::to_string(unit)}))
            << "no deregistration";
        EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_check_silence(0, 1, kMac, 255));
        uint8_t status = 0;
        ASSERT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_get_status(0, 1, llid, &status));
        EXPECT_EQ(status, LLID_STATUS_LOST);
    }
    ASSERT_EQ(0u, qel_epon_drv_db_port_auth_mode_set(1, mode));
}

// At a silence's end the ONU is deregistered so that it registers and is discovered afresh;
// until the chip takes that deregistration the ONU stays registered and unserved, and no event
// will come for it. So the end is tried again at every aging pass until the chip takes it.
TEST_F(OnuLifeCycle, ASilencesEndIsTriedAgainUntilTheChipTakesTheDeregistration) {
    const uint8_t llid = 21;
    const std::string unit = std::to_string(LLID_2_PHY_UNIT(0, 1, llid));
    discovered(1, llid, kMac);
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(0, 1, llid, kMac, g_now + 1));
    auto aging_pass = [] {
        g_now += 2;
        steps();
        qel_pon_drv_onu_db_onu_silence_tbl_check_aging();
        run_queued();
        return steps();
    };
    const std::vector<std::string> ended = {"cancel " + unit, "job desilence " + unit + " 0",
                                            "dereg 1-1-21 flag 2"};
    std::vector<std::string> refused = ended;
    refused.insert(refused.end(), {"pause 5000", "dereg 1-1-21 flag 2"});
    for (int round = 0; round < 2; round++) {
        g_refusals = 2; // both tries
        EXPECT_EQ(aging_pass(), refused) << round;
        EXPECT_EQ(1u, qel_pon_drv_onu_db_onu_silence_tbl_check_silence(0, 1, kMac, 255)) << round;
    }
    EXPECT_EQ(aging_pass(), ended);
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_check_silence(0, 1, kMac, 255));
    EXPECT_TRUE(aging_pass().empty()) << "taken: nothing more";
}

} // namespace
