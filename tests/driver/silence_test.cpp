// The silence table and its aging, ONU auto-aging and the ONU automatic update, on the real
// authorisation and LLID tables; the chip requests, the deregistrations, the worker pool and
// the ONU upgrade they reach are recorded.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "driver/eponCmdId.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "driver/epon_drv_onu_db_silence.h"
#include "driver/hwAdapter.h"
#include "driver/epon_drv_onu_upgrade.h"
#include "platform/lyr/lyr_sys.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"
#include "tests/driver/profile_stores.h"
#include "tests/own_process.h"

namespace {

std::mutex g_mu;
std::vector<std::string> g_calls; // chip and ONU steps, in order
uint32_t g_now = 1000;
bool g_upgrading = false;
std::vector<onu_load_job> g_loads;

// The gate of the chip's black-list write: armed by a test, closed by the next write, opened
// again by the test.
std::mutex g_gate_mu;
std::condition_variable g_gate_cv;
bool g_hold_add = false, g_add_held = false;

uint32_t test_clock() {
    return g_now;
}

std::string hex(const uint8_t *mac) {
    char b[16];
    snprintf(b, sizeof b, "%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
             mac[5]);
    return b;
}

void note(const std::string &s) {
    std::lock_guard<std::mutex> lk(g_mu);
    g_calls.push_back(s);
}

std::vector<std::string> calls() {
    std::lock_guard<std::mutex> lk(g_mu);
    return g_calls;
}

bool has_call(const std::string &s) {
    auto v = calls();
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Polls for a step another thread (the onu_db_aging pass) may be the one to take.
bool eventually_call(const std::string &s) {
    uint64_t end = lyr_now_ms() + 10000;
    while (!has_call(s)) {
        if (lyr_now_ms() > end) return false;
        lyr_sleep_ms(10);
    }
    return true;
}

} // namespace

extern "C" {
int32_t __wrap_epon_device_id_find_by_index(uint32_t index) {
    return int32_t(0x100 + index);
}
int32_t __wrap_olt_auth_blacklist_add(uint32_t device, uint32_t pon, const uint8_t *mac) {
    {
        // A test may hold the chip's answer to the next black-list write.
        std::unique_lock<std::mutex> lk(g_gate_mu);
        if (g_hold_add) {
            g_hold_add = false;
            g_add_held = true;
            g_gate_cv.notify_all();
            g_gate_cv.wait(lk, [] { return !g_add_held; });
        }
    }
    note("black+ " + std::to_string(device - 0x100) + "-" + std::to_string(pon) + " " + hex(mac));
    return 0;
}
int32_t __wrap_olt_auth_blacklist_del(uint32_t device, uint32_t pon, const uint8_t *mac) {
    note("black- " + std::to_string(device - 0x100) + "-" + std::to_string(pon) + " " + hex(mac));
    return 0;
}
int __wrap_qel_pon_thread_pool_add_worker(thread_pool *, thread_pool_func, uint32_t type,
                                          uint32_t key, void *) {
    note("job " + std::to_string(type) + " " + std::to_string(key));
    return 0;
}
int __wrap_qel_pon_thread_pool_clear_worker(thread_pool *, uint32_t key) {
    note("cancel " + std::to_string(key));
    return 0;
}
// The ONU life cycle's steps (wrapped) and the ONU upgrade, which is not built yet.
uint32_t __wrap_qel_epon_drv_llid_do_dereg_by_mac(uint8_t dev, uint8_t pon, const uint8_t *mac,
                                                  const char *, uint32_t) {
    note("dereg " + std::to_string(dev) + "-" + std::to_string(pon) + " " + hex(mac));
    return 0;
}
// The aging pass runs only when a test calls it (silence.cmake wraps the thread's body).
void *__wrap_qel_epon_drv_onu_db_aging_handle(void *) {
    return nullptr;
}
void __wrap_qel_epon_drv_llid_record_flush(uint8_t dev, uint8_t pon, uint8_t llid) {
    note("flush " + std::to_string(dev) + "-" + std::to_string(pon) + "-" + std::to_string(llid));
}
uint32_t __wrap_qel_epon_drv_onu_upgrade_status(onu_load_job *out) {
    memset(out, 0, sizeof *out);
    std::lock_guard<std::mutex> lk(g_mu);
    out->in_progress = g_upgrading;
    return 0;
}
uint32_t __wrap_qel_epon_drv_onu_upgrade_handle(onu_load_job *req) {
    std::lock_guard<std::mutex> lk(g_mu);
    g_loads.push_back(*req);
    return 0;
}
}

// A table that was never set up cannot be read: the MAC address counts as silenced. (Runs in a
// process of its own, before any test sets the table up.)
// Before the table is made; the other tests of this binary make it, so this one runs in a child
// process of its own, whatever ran before it (the child's results go to its standard error).
static void check_fails_closed() {
    const uint8_t mac[6] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(1u, qel_pon_drv_onu_db_onu_silence_tbl_check_silence(0, 0, mac, 3));
    EXPECT_EQ(4u, qel_pon_drv_onu_db_onu_silence_tbl_add(0, 0, 3, mac, 10));
}

TEST(SilenceUnset, CheckFailsClosed) {
    in_own_process(check_fails_closed);
}

namespace {

std::string g_root;

class Silence : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static bool once = [] {
            char tmpl[] = "/tmp/pon-silence-XXXXXX";
            g_root = mkdtemp(tmpl);
            setenv("PON_ROOT", g_root.c_str(), 1);
            mkdir((g_root + "/tmp").c_str(), 0755);
            mkdir((g_root + "/tmp/onu").c_str(), 0755);
            onu_db_uptime = test_clock;
            start_profiles_and_db();
            qel_epon_drv_onu_db_onu_silence_tbl_init(8, 64);
            qel_epon_drv_onu_db_llid_info_tbl_init(2, 4, 64);
            qel_epon_drv_onu_db_auth_info_tbl_init(8, 64);
            qel_epon_hw_api_func_init();
            return true;
        }();
        (void)once;
    }
    static void TearDownTestSuite() {
        if (!g_root.empty()) (void)!system(("rm -rf '" + g_root + "'").c_str());
    }
    void SetUp() override {
        // Every test starts from an empty table: statics flushed, timed entries aged away.
        g_now = 1000;
        for (uint8_t dev = 0; dev < 2; dev++)
            for (uint8_t pon = 0; pon < 4; pon++) {
                uint32_t n = 0;
                qel_pon_drv_onu_db_onu_silence_tbl_flush_static(dev, pon, &n);
            }
        g_now = 0xFFFFFFF0u;
        qel_pon_drv_onu_db_onu_silence_tbl_check_aging();
        g_now = 1000;
        for (uint8_t port = 0; port < 8; port++) {
            qel_epon_drv_db_port_auth_mode_set(port, PORT_AUTH_MODE_ADAPTIVE);
            for (uint8_t id = 0; id < 64; id++)
                qel_pon_drv_onu_db_onu_auth_info_tbl_del(port, id, 1);
        }
        for (uint32_t i = 0; i < 2u * 4 * 64; i++) p_llid_info_tbl->recs[i].info = llid_info{};
        qel_pon_drv_onu_db_onu_auto_aging_set(OLT_SET_ONU_AUTO_AGING_1, 0);
        std::lock_guard<std::mutex> lk(g_mu);
        g_calls.clear();
        g_loads.clear();
        g_upgrading = false;
    }
    static void mac_of(uint32_t n, uint8_t mac[6]) {
        mac[0] = 0x00;
        mac[1] = 0x11;
        mac[2] = uint8_t(n >> 24);
        mac[3] = uint8_t(n >> 16);
        mac[4] = uint8_t(n >> 8);
        mac[5] = uint8_t(n);
    }
};

const uint8_t kMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const uint8_t kOther[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x66};

TEST_F(Silence, TimedEntrySilencesThroughItsExpirySecondThenAges) {
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(0, 1, 5, kMac, g_now));
    EXPECT_EQ(1u, qel_pon_drv_onu_db_onu_silence_tbl_check_silence(0, 1, kMac, 255));
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_check_silence(0, 2, kMac, 255));
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_check_silence(1, 1, kMac, 255));
    g_now++;
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_check_silence(0, 1, kMac, 255));
    qel_pon_drv_onu_db_onu_silence_tbl_check_aging();
    // LLID 5 holds no such MAC address: the address is deregistered.
    EXPECT_TRUE(eventually_call("dereg 0-1 " + hex(kMac)));
    EXPECT_FALSE(has_call("job 0 69"));
}

TEST_F(Silence, AgedEntryHandsItsLlidBackOnlyWhenTheLlidStillHoldsTheMac) {
    struct Case {
        uint8_t llid;            // the LLID the entry recorded
        const uint8_t *llid_mac; // what the LLID record holds now (null: nothing)
        bool job;                // desilence job, else a deregistration by MAC
    } cases[] = {{7, kMac, true}, {8, kOther, false}, {255, kMac, false}, {9, nullptr, false}};
    for (const Case &c : cases) {
        SetUp();
        if (c.llid_mac) {
            uint8_t l = c.llid == 255 ? 7 : c.llid;
            qel_pon_drv_onu_db_llid_info_tbl_set_mac(1, 2, l, c.llid_mac);
            qel_pon_drv_onu_db_llid_info_tbl_set_status(1, 2, l, LLID_STATUS_DISCOVERED);
        }
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(1, 2, 255, kMac, g_now + 10));
        // A check while the ONU registers again records its LLID.
        EXPECT_EQ(1u, qel_pon_drv_onu_db_onu_silence_tbl_check_silence(1, 2, kMac, c.llid));
        g_now += 11;
        qel_pon_drv_onu_db_onu_silence_tbl_check_aging();
        uint32_t unit = LLID_2_PHY_UNIT(1, 2, c.llid);
        if (c.job) {
            EXPECT_TRUE(eventually_call("job 0 " + std::to_string(unit))) << +c.llid;
            auto v = calls();
            auto cancel = std::find(v.begin(), v.end(), "cancel " + std::to_string(unit));
            auto job = std::find(v.begin(), v.end(), "job 0 " + std::to_string(unit));
            EXPECT_TRUE(cancel < job) << "queued work of the LLID is cancelled first";
            EXPECT_FALSE(has_call("dereg 1-2 " + hex(kMac)));
        } else {
            EXPECT_TRUE(eventually_call("dereg 1-2 " + hex(kMac))) << +c.llid;
            EXPECT_FALSE(has_call("job 0 " + std::to_string(unit))) << +c.llid;
        }
    }
}

TEST_F(Silence, StaticAndTimedAddsOfOneAddress) {
    // Timed, then static: the entry becomes static, reaches the chip and takes the ONU's MAC-key
    // authorisation with it.
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 4, kMac, 0, 0, 0, 0));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(0, 1, 3, kMac, g_now + 60));
    EXPECT_TRUE(calls().empty()) << "a timed add makes no chip request";
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(0, 1, 255, kMac, 0));
    EXPECT_EQ((std::vector<std::string>{"black+ 0-1 " + hex(kMac), "dereg 0-1 " + hex(kMac)}),
              calls());
    uint16_t unit;
    EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_mac(1, kMac, &unit));
    // Static, then timed: it stays static and silences long after the timed expiry.
    g_calls.clear();
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(0, 1, 9, kMac, g_now + 1));
    EXPECT_TRUE(calls().empty());
    g_now += 100000;
    qel_pon_drv_onu_db_onu_silence_tbl_check_aging();
    EXPECT_EQ(1u, qel_pon_drv_onu_db_onu_silence_tbl_check_silence(0, 1, kMac, 255));
    blacklist_entry b{};
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_get_first_static(0, 1, &b));
    EXPECT_EQ(0, memcmp(b.mac, kMac, 6));
    // A registered LLID with the address is flushed instead of deregistering by MAC.
    qel_pon_drv_onu_db_llid_info_tbl_set_mac(0, 2, 6, kOther);
    qel_pon_drv_onu_db_llid_info_tbl_set_status(0, 2, 6, LLID_STATUS_DISCOVERED);
    g_calls.clear();
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(0, 2, 255, kOther, 0));
    EXPECT_EQ((std::vector<std::string>{"black+ 0-2 " + hex(kOther), "flush 0-2-6"}), calls());
}

TEST_F(Silence, TheBlackListLookupAnswersAsTheWalkOfThePortsStaticEntries) {
    auto walk = [](uint8_t dev, uint8_t pon, const uint8_t *mac) {
        blacklist_entry b{};
        for (; qel_pon_drv_onu_db_onu_silence_tbl_get_first_static(dev, pon, &b) == 0; b.cursor++)
            if (memcmp(b.mac, mac, 6) == 0) return 1u;
        return 0u;
    };
    struct Step {
        const char *what;
        std::function<void()> change;
        std::vector<std::pair<uint8_t, const uint8_t *>> listed; // (PON of chip 0, address)
    } steps[] = {
        {"a timed entry",
         [] { qel_pon_drv_onu_db_onu_silence_tbl_add(0, 1, 3, kMac, g_now + 60); },
         {}},
        {"made static",
         [] { qel_pon_drv_onu_db_onu_silence_tbl_add(0, 1, 255, kMac, 0); },
         {{1, kMac}}},
        {"another port's",
         [] { qel_pon_drv_onu_db_onu_silence_tbl_add(0, 2, 255, kOther, 0); },
         {{1, kMac}, {2, kOther}}},
        {"a timed add on a static entry",
         [] { qel_pon_drv_onu_db_onu_silence_tbl_add(0, 2, 7, kOther, g_now + 1); },
         {{1, kMac}, {2, kOther}}},
        {"deleted",
         [] { qel_pon_drv_onu_db_onu_silence_tbl_del_static(0, 1, kMac); },
         {{2, kOther}}},
        {"flushed",
         [] {
             uint32_t n = 0;
             qel_pon_drv_onu_db_onu_silence_tbl_flush_static(0, 2, &n);
         },
         {}},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.what);
        st.change();
        for (uint8_t pon = 0; pon < 4; pon++)
            for (const uint8_t *mac : {kMac, kOther}) {
                uint32_t want = 0;
                for (const auto &l : st.listed)
                    if (l.first == pon && l.second == mac) want = 1;
                EXPECT_EQ(want, qel_pon_drv_onu_db_onu_silence_tbl_is_static(0, pon, mac))
                    << int(pon);
                EXPECT_EQ(want, walk(0, pon, mac)) << int(pon);
            }
    }
}

TEST_F(Silence, ThirtyTwoStaticEntriesAPortThenDeleteAndFlush) {
    uint8_t mac[6];
    for (uint32_t i = 0; i < SILENCE_STATIC_MAX; i++) {
        mac_of(i, mac);
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(1, 3, 255, mac, 0)) << i;
    }
    mac_of(100, mac);
    EXPECT_EQ(15u, qel_pon_drv_onu_db_onu_silence_tbl_add(1, 3, 255, mac, 0));
    mac_of(5, mac);
    EXPECT_EQ(15u, qel_pon_drv_onu_db_onu_silence_tbl_add(1, 3, 255, mac, 0))
        << "the limit holds for a refresh too";
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(1, 2, 255, mac, 0)) << "another port";
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(1, 3, 4, mac, g_now + 5))
        << "a timed add is not a static one";
    // The black list read walks the port's 32 entries by cursor.
    blacklist_entry b{};
    int n = 0;
    uint32_t last = 0;
    for (b.cursor = 0; qel_pon_drv_onu_db_onu_silence_tbl_get_first_static(1, 3, &b) == 0;
         b.cursor++) {
        EXPECT_TRUE(n == 0 || b.cursor > last);
        EXPECT_EQ(0u, b.expiry);
        last = b.cursor;
        n++;
    }
    EXPECT_EQ(32, n);
    // Delete one, and another add fits again; deleting a timed or missing entry gives 14.
    g_calls.clear();
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_del_static(1, 3, mac));
    EXPECT_EQ((std::vector<std::string>{"dereg 1-3 " + hex(mac), "black- 1-3 " + hex(mac)}),
              calls());
    EXPECT_EQ(14u, qel_pon_drv_onu_db_onu_silence_tbl_del_static(1, 3, mac));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(1, 1, 4, mac, g_now + 5));
    EXPECT_EQ(14u, qel_pon_drv_onu_db_onu_silence_tbl_del_static(1, 1, mac));
    mac_of(100, mac);
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(1, 3, 255, mac, 0));
    // Flush counts what it removed; a port without statics leaves the counter alone.
    uint32_t count = 3;
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_flush_static(1, 3, &count));
    EXPECT_EQ(35u, count);
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_flush_static(0, 0, &count));
    EXPECT_EQ(35u, count);
    b.cursor = 0;
    EXPECT_EQ(14u, qel_pon_drv_onu_db_onu_silence_tbl_get_first_static(1, 3, &b));
}

TEST_F(Silence, FullTableRefusesNewAddressesButRefreshesOld) {
    uint8_t mac[6];
    for (uint32_t i = 0; i < 512; i++) {
        mac_of(i, mac);
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(uint8_t(i % 2), uint8_t(i % 4), 1, mac,
                                                             g_now + 100))
            << i;
    }
    mac_of(1000, mac);
    EXPECT_EQ(13u, qel_pon_drv_onu_db_onu_silence_tbl_add(0, 0, 1, mac, g_now + 100));
    mac_of(6, mac);
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(0, 2, 1, mac, g_now + 500));
    g_now += 200;
    EXPECT_EQ(1u, qel_pon_drv_onu_db_onu_silence_tbl_check_silence(0, 2, mac, 255));
    mac_of(7, mac);
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_check_silence(1, 3, mac, 255));
}

TEST_F(Silence, BlackListIsWrittenAgainForTheChipThatCameUp) {
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(1, 0, 255, kMac, 0));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(1, 3, 255, kOther, 0));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(0, 3, 255, kOther, 0));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(1, 2, 4, kMac, g_now + 9)); // timed
    g_calls.clear();
    qel_pon_drv_onu_db_onu_silence_tbl_blacklist_write(1);
    auto v = calls();
    std::sort(v.begin(), v.end());
    EXPECT_EQ((std::vector<std::string>{"black+ 1-0 " + hex(kMac), "black+ 1-3 " + hex(kOther)}),
              v);
}

// A chip that comes up rewrites its black list from the table while the operator deletes an
// entry: whichever runs second must see the other's result, so the chip's list ends without the
// deleted address.
TEST_F(Silence, BlackListDeleteRacingAChipLinkUpLeavesTheAddressOffTheChip) {
    const struct {
        const char *what;
        std::function<void()> remove;
    } cases[] = {
        {"delete",
         [] { EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_del_static(1, 2, kMac)); }},
        {"flush",
         [] {
             uint32_t n = 0;
             EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_flush_static(1, 2, &n));
             EXPECT_EQ(1u, n);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_silence_tbl_add(1, 2, 255, kMac, 0));
        {
            std::lock_guard<std::mutex> lk(g_mu);
            g_calls.clear();
        }
        {
            std::lock_guard<std::mutex> lk(g_gate_mu);
            g_hold_add = true;
        }
        std::thread link_up([] { qel_pon_drv_onu_db_onu_silence_tbl_blacklist_write(1); });
        bool held;
        {
            // The rewrite has read the table and waits for the chip.
            std::unique_lock<std::mutex> lk(g_gate_mu);
            held = g_gate_cv.wait_for(lk, std::chrono::seconds(60), [] { return g_add_held; });
            g_hold_add = false;
        }
        EXPECT_TRUE(held) << "the rewrite wrote nothing";
        std::thread remove(c.remove);
        // Give the removal every chance to run past the rewrite before the chip answers.
        for (int i = 0; i < 100 && !has_call("black- 1-2 " + hex(kMac)); i++) lyr_sleep_ms(2);
        {
            std::lock_guard<std::mutex> lk(g_gate_mu);
            g_add_held = false;
            g_gate_cv.notify_all();
        }
        link_up.join();
        remove.join();
        std::string last;
        for (const std::string &call : calls())
            if (call.find(hex(kMac)) != std::string::npos && call.rfind("black", 0) == 0)
                last = call;
        EXPECT_EQ(last, "black- 1-2 " + hex(kMac)) << "the chip's list keeps a deleted address";
        blacklist_entry b{};
        EXPECT_EQ(14u, qel_pon_drv_onu_db_onu_silence_tbl_get_first_static(1, 2, &b));
    }
}

TEST_F(Silence, AdapterCasesReachTheTable) {
    uint8_t mac[6];
    memcpy(mac, kMac, 6);
    ASSERT_EQ(0u, qel_epon_hw_olt_set(5, OLT_SET_BLACKLIST_ADD, mac));
    blacklist_entry b{};
    ASSERT_EQ(0u, qel_epon_hw_olt_get(5, OLT_GET_BLACKLIST_FIRST, &b));
    EXPECT_EQ(0, memcmp(b.mac, kMac, 6));
    EXPECT_TRUE(has_call("black+ 1-1 " + hex(kMac))) << "port 5 is chip 1, PON 1";
    ASSERT_EQ(0u, qel_epon_hw_olt_set(5, OLT_SET_BLACKLIST_DEL, mac));
    EXPECT_EQ(14u, qel_epon_hw_olt_set(5, OLT_SET_BLACKLIST_DEL, mac));
    uint32_t count = 0;
    EXPECT_EQ(0u, qel_epon_hw_olt_set(5, OLT_SET_BLACKLIST_FLUSH, &count));
    EXPECT_EQ(0u, count);
}

/* ---- ONU auto-aging ---- */

TEST(AutoAgingDays, SixtyFourBitDayArithmetic) {
    struct Case {
        uint32_t t, now;
        uint16_t days;
        int expired;
    } cases[] = {
        {0, 5000000, 1, 0},                   // no time stamp
        {1000, 1000 + 30 * 86400 - 1, 30, 0}, // a second short
        {1000, 1000 + 30 * 86400, 30, 1},     // exactly the aging time
        {2000, 1000, 1, 0},                   // a stamp later than now
        {1, 0xFFFFFFFFu, 49710, 1},           // the longest uptime, 49,710 days
        {1, 0xFFFFFFFFu, 49711, 0},           // 32-bit seconds would wrap here
        {1, 1 + 86400u * 745, 65535, 0},      // the largest setting never ages early
        {1, 100000, 49711, 0},                // 49,711 days is not 64,104 seconds
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expired, qel_pon_drv_onu_auto_aging_expired(c.t, c.now, c.days))
            << c.t << " " << c.now << " " << c.days;
}

TEST_F(Silence, AutoAgingSettingsRefuseZeroAndResetWhenSwitchedOff) {
    uint16_t v = 0;
    EXPECT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_AGING_1, &(v = 1)));
    EXPECT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_AGING_2, &(v = 3)));
    EXPECT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_AGING_3, &(v = 49711)));
    EXPECT_EQ(4u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_AGING_2, &(v = 0)));
    EXPECT_EQ(4u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_AGING_3, &(v = 0)));
    struct {
        uint32_t cmd;
        uint16_t want;
    } gets[] = {{OLT_GET_ONU_AUTO_AGING_1, 1},
                {OLT_GET_ONU_AUTO_AGING_2, 3},
                {OLT_GET_ONU_AUTO_AGING_3, 49711}};
    for (auto g : gets) {
        EXPECT_EQ(0u, qel_epon_hw_olt_get(255, g.cmd, &v));
        EXPECT_EQ(g.want, v) << g.cmd;
    }
    EXPECT_EQ(1u, qel_pon_drv_onu_db_onu_auto_aging_set(OLT_SET_ONU_AUTO_AGING_1 + 1, 1));
    EXPECT_EQ(1u, qel_pon_drv_onu_db_onu_auto_aging_get(OLT_SET_ONU_AUTO_AGING_1, &v));
    EXPECT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_AGING_1, &(v = 0)));
    EXPECT_EQ(7, onu_auto_aging_scan);
    EXPECT_EQ(30, onu_auto_aging_time);
}

TEST_F(Silence, ExpiryCountsFromTheOfflineTimeInSixtyFourBits) {
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(2, 1, kMac, 0, 0, 0, 0));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(2, 1, 3, 1));
    g_now = 5000;
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(2, 1, 3, 0));
    qel_pon_drv_onu_db_onu_auto_aging_set(OLT_SET_ONU_AUTO_AGING_1, 1);
    uint8_t llid;
    g_now = 5000 + 30 * 86400 - 1; // 30 days from going offline, not from the authorisation
    EXPECT_EQ(18u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(2, 1, &llid));
    g_now++;
    EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(2, 1, &llid));
    // 49,711 days no longer wraps into "expired after 64,104 seconds".
    qel_pon_drv_onu_db_onu_auto_aging_set(OLT_SET_ONU_AUTO_AGING_3, 49711);
    EXPECT_EQ(18u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(2, 1, &llid));
    g_now = 0xFFFFFFF0u;
    EXPECT_EQ(18u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(2, 1, &llid));
}

TEST_F(Silence, ScanDeletesAgedOfflineEntriesOnly) {
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(3, 0, kMac, 0, 0, 0, 0));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(3, 1, kOther, 0, 0, 0, 0));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(3, 1, 2, 1));
    g_now = 1000 + 40 * 86400;
    qel_pon_drv_onu_db_onu_auto_aging_set(OLT_SET_ONU_AUTO_AGING_1, 1);
    EXPECT_EQ(0u, qel_pon_drv_onu_auto_aging_proc());
    qel_pon_drv_onu_db_onu_auto_aging_set(OLT_SET_ONU_AUTO_AGING_1, 0);
    EXPECT_EQ(nullptr, p_auth_info_tbl->index[3 * 64 + 0]);
    EXPECT_NE(nullptr, p_auth_info_tbl->index[3 * 64 + 1]) << "online";
    EXPECT_EQ(1, p_auth_info_tbl->authed_count[3]);
    // The freed slot takes a new entry.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(3, 0, kMac, 0, 0, 0, 0));
}

TEST_F(Silence, FullPortFreesTheOldestOfflineEntries) {
    uint8_t mac[6];
    for (uint8_t id = 0; id < 64; id++) {
        mac_of(id, mac);
        g_now = 1000 + id;
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(4, id, mac, 0, 0, 0, 0)) << +id;
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(4, id, id, 1));
    }
    qel_pon_drv_onu_db_onu_auto_aging_set(OLT_SET_ONU_AUTO_AGING_1, 1);
    EXPECT_EQ(22u, qel_pon_drv_onu_auto_aging_check(4)) << "all 64 online";
    mac_of(200, mac);
    uint8_t id = 0;
    EXPECT_EQ(22u, qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_mac(4, mac, 0, 0, 0, 0, &id));
    // ONUs 10 and 20 go offline, 20 first: 20 is the oldest offline one and goes.
    g_now = 2000;
    qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(4, 20, 20, 0);
    g_now = 2001;
    qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(4, 10, 10, 0);
    EXPECT_EQ(0u, qel_pon_drv_onu_auto_aging_check(4));
    EXPECT_EQ(nullptr, p_auth_info_tbl->index[4 * 64 + 20]);
    EXPECT_NE(nullptr, p_auth_info_tbl->index[4 * 64 + 10]);
    EXPECT_EQ(63, p_auth_info_tbl->authed_count[4]);
    EXPECT_EQ(0u, qel_pon_drv_onu_auto_aging_check(4)) << "room already";
    qel_pon_drv_onu_db_onu_auto_aging_set(OLT_SET_ONU_AUTO_AGING_1, 0);
}

/* ---- ONU automatic update ---- */

TEST_F(Silence, AutomaticUpdateRefusalsAndBareFileNames) {
    onu_auto_update_req r{};
    r.sw = 0;
    EXPECT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_UPDATE_FIRST, &r)) << "unchanged";
    r.sw = 1;
    r.timer = 0;
    EXPECT_EQ(1u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_UPDATE_FIRST + 1, &r)) << "timer 0";
    r.sw = 0;
    for (uint32_t cmd = OLT_SET_ONU_AUTO_UPDATE_FIRST + 1; cmd <= OLT_SET_ONU_AUTO_UPDATE_LAST;
         cmd++) {
        r.timer = 5;
        EXPECT_EQ(1u, qel_epon_hw_olt_set(255, cmd, &r)) << "the request's switch is off " << cmd;
    }
    // Files: a bare name of a regular file directly in /tmp/onu/.
    std::string dir = g_root + "/tmp/onu/";
    FILE *f = fopen((dir + "image.bin").c_str(), "w");
    ASSERT_NE(nullptr, f);
    fputs("image", f);
    fclose(f);
    mkdir((dir + "sub").c_str(), 0755);
    ASSERT_EQ(0, symlink((dir + "image.bin").c_str(), (dir + "link.bin").c_str()));
    struct {
        const char *name;
        uint32_t rc;
    } files[] = {{"image.bin", 0},
                 {"", 1},
                 {"..", 1},
                 {".", 1},
                 {"../image.bin", 1},
                 {"sub", 1},
                 {"sub/image.bin", 1},
                 {"link.bin", 1},
                 {"missing.bin", 1},
                 {"bad\nname", 1}};
    r.sw = 1;
    for (auto &c : files) {
        memset(r.file, 0, sizeof r.file);
        strncpy(r.file, c.name, sizeof r.file - 1);
        EXPECT_EQ(c.rc, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_UPDATE_FIRST + 2, &r)) << c.name;
    }
    memset(r.file, 'a', sizeof r.file); // no terminating zero
    EXPECT_EQ(1u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_UPDATE_FIRST + 2, &r));
    // While an upgrade runs nothing changes.
    g_upgrading = true;
    EXPECT_EQ(1u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_UPDATE_FIRST, &r));
    EXPECT_EQ(1u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_UPDATE_FIRST + 4, &r));
    g_upgrading = false;
}

// The update thread sleeps a year; the timer command wakes it through its condition variable,
// and the run hands the selection and then the named file to the ONU upgrade.
TEST_F(Silence, TimerWakesTheUpdateThreadWhichStartsTheLoad) {
    std::string dir = g_root + "/tmp/onu/";
    FILE *f = fopen((dir + "next.bin").c_str(), "w");
    ASSERT_NE(nullptr, f);
    fclose(f);
    onu_auto_update_req r{};
    r.sw = 1;
    ASSERT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_UPDATE_FIRST, &r));
    strcpy(r.file, "next.bin");
    ASSERT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_UPDATE_FIRST + 2, &r));
    r.bitmap[0] = 0x80;
    r.status[0] = 1;
    ASSERT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_UPDATE_LAST, &r));
    r.timer = 1;
    ASSERT_EQ(0u, qel_epon_hw_olt_set(255, OLT_SET_ONU_AUTO_UPDATE_FIRST + 1, &r));
    uint64_t end = lyr_now_ms() + 20000;
    for (;;) {
        {
            std::lock_guard<std::mutex> lk(g_mu);
            if (g_loads.size() >= 2) break;
        }
        ASSERT_LT(lyr_now_ms(), end) << "the update never ran";
        lyr_sleep_ms(20);
    }
    std::lock_guard<std::mutex> lk(g_mu);
    EXPECT_EQ(0, g_loads[0].operation);
    EXPECT_EQ(0x80, g_loads[0].selection[0]);
    EXPECT_EQ(1, g_loads[0].state[0]);
    EXPECT_EQ(1, g_loads[1].operation);
    EXPECT_EQ(0, g_loads[1].commit_mode);
    EXPECT_STREQ("next.bin", g_loads[1].file);
}

} // namespace
