// ONU admission operations on the real authorisation and LLID tables and profile stores: the
// bindings every refusal gives back, the bandwidth bound, the black list, the key rules of the
// port modes, the rediscovery an admission asks for, the auto-find reads and the ONU views. The
// bandwidth figures and the silence table come from recorders (the linker's --wrap), the
// authorisation hook and the deregistration from strong definitions over their placeholders.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "driver/eponCmdId.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu_auth.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "driver/hwAdapter.h"
#include "driver/epon_drv_onu.h"
#include "driver/epon_drv_onu_cfg_disp.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"
#include "tests/driver/profile_stores.h"

namespace {

// What the recorders below hand to the code under test. SetUp puts the two bandwidths back to 0
// and the clock to 5000, so the found times 4900 and 4901 used by the tests lie just before now.
uint32_t g_profile_bw = 0, g_port_bw = 0, g_now = 5000;
// Calls in the order they happened, one line of text each, so a test can compare sequence and
// arguments in a single check.
std::vector<std::string> g_steps;
std::vector<std::array<uint8_t, 6>> g_black; // the port's static black list

// Replaces the database's uptime source, which makes expiry times exact numbers instead of
// depending on when the test runs.
uint32_t test_clock() {
    return g_now;
}

} // namespace

extern "C" {
// With --wrap=name the linker sends calls of name to __wrap_name. C linkage is needed for the
// names to match.
app_return_code __wrap_gax_gpon_lineprofile_calculate_bw(uint16_t number, uint16_t *,
                                                         uint32_t *bw) {
    // Only the figure is invented. Whether the profile exists is asked of the real store, so an
    // unknown number such as 77 still gives 60, and bw is then left unwritten.
    uint32_t count = 0;
    if (gax_gpon_lineprofile_get(number, nullptr, &count, nullptr) != 0) return 60;
    *bw = g_profile_bw;
    return 0;
}
app_return_code __wrap_qel_epon_epon_port_bw_calculate_without_sem(uint32_t, uint32_t *bw) {
    *bw = g_port_bw;
    return 0;
}
uint32_t __wrap_qel_pon_drv_onu_db_onu_silence_tbl_add(uint8_t dev, uint8_t pon, uint8_t llid,
                                                       const uint8_t *, uint32_t expire) {
    // The expiry is noted relative to the clock: 5001 at time 5000 becomes "+1". Nothing is
    // stored, so no ONU is really silenced.
    g_steps.push_back("silence " + std::to_string(dev) + "-" + std::to_string(pon) + "-" +
                      std::to_string(llid) + " +" + std::to_string(expire - g_now));
    return 0;
}
uint32_t __wrap_qel_pon_drv_onu_db_onu_silence_tbl_is_static(uint8_t, uint8_t, const uint8_t *mac) {
    // Chip and PON are ignored, so an entry applies to whichever port is asked about.
    for (const auto &b : g_black)
        if (memcmp(b.data(), mac, 6) == 0) return 1;
    return 0;
}
// The double underscore is right: the wrapped symbol itself starts with one.
uint32_t __wrap__qel_pon_onucfg_onu_auth_hook(uint8_t port, uint8_t onu, uint8_t llid) {
    g_steps.push_back("auth " + std::to_string(port) + "/" + std::to_string(onu) + " " +
                      std::to_string(llid));
    return 0;
}
// Reports success without a note in g_steps, so deregistrations don't show in the expected
// sequences.
uint32_t __wrap_qel_epon_drv_llid_do_dereg(uint8_t, uint8_t, uint8_t, const char *, uint32_t) {
    return 0;
}
} // extern "C"

namespace {

// The two addresses differ in the last byte only, so a comparison that stops short would mix them
// up.
const uint8_t kMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const uint8_t kMac2[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x66};

// The store's own count of bindings to a profile. Tests read it before and after an operation and
// compare the difference, so they don't depend on what earlier tests left bound.
uint32_t line_binds(uint16_t n) {
    uint32_t c = 0;
    gax_gpon_lineprofile_get(n, nullptr, &c, nullptr);
    return c;
}
uint32_t srv_binds(uint16_t n) {
    uint32_t c = 0;
    gax_gpon_srvprofile_get(n, nullptr, &c, nullptr);
    return c;
}

onu_auth_add_req mac_req(uint8_t id, const uint8_t *mac) {
    // Zeroing also selects line profile 0 and service profile 0, the ones whose bindings the tests
    // count.
    onu_auth_add_req r{};
    r.onu_id = id;
    r.key_type = AUTH_KEY_TYPE_MAC;
    memcpy(r.mac, mac, 6);
    return r;
}
onu_auth_add_req loid_req(uint8_t id, const char *loid, const char *pw = nullptr) {
    onu_auth_add_req r{};
    r.onu_id = id;
    r.key_type = pw ? AUTH_KEY_TYPE_LOID_PASSWORD : AUTH_KEY_TYPE_LOID;
    // Copies without the terminator, which the zeroed request supplies. The text has to be shorter
    // than the field.
    memcpy(r.loid, loid, strlen(loid));
    if (pw) memcpy(r.password, pw, strlen(pw));
    return r;
}

class Admission : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The static makes the set-up run once per process, even when the suite is repeated. The
        // clock is installed before the database starts. The sizes belong together: 2 chips of 4
        // PONs make the 8 ports, each with 64 ids.
        static bool once = [] {
            onu_db_uptime = test_clock;
            start_profiles_and_db();
            qel_epon_drv_onu_db_llid_info_tbl_init(2, 4, 64);
            qel_epon_drv_onu_db_auth_info_tbl_init(8, 64);
            qel_epon_hw_cases_init();
            return true;
        }();
        (void)once;
    }
    // Also called by hand between the rows of a case table, so it must work on a used state as
    // well as on a fresh one.
    void SetUp() override {
        for (uint8_t port = 0; port < 8; port++) {
            qel_epon_drv_db_port_auth_mode_set(port, PORT_AUTH_MODE_ADAPTIVE);
            for (uint8_t id = 0; id < 64; id++)
                qel_pon_drv_onu_db_onu_auth_info_tbl_del(port, id, 1);
        }
        // The bound repeats the sizes given to the table's init, 512 records in all, and has to
        // change with them.
        for (uint32_t i = 0; i < 2u * 4 * 64; i++) p_llid_info_tbl->recs[i].info = llid_info{};
        qel_epon_drv_db_sys_autofind_aging_set(300);
        qel_epon_hw_api_func_init();
        g_profile_bw = g_port_bw = 0;
        g_now = 5000;
        // Comes after the tables are emptied, so steps recorded by that clean-up are dropped.
        g_steps.clear();
        g_black.clear();
    }
    // A registered LLID of chip 0 PON 1 (port 1).
    static void discover(uint8_t llid, const uint8_t *mac, const char *loid = "",
                         const char *pw = "") {
        // Fills the record through the real setters. It sets no auto-find time itself; tests that
        // need a chosen one do so afterwards.
        qel_pon_drv_onu_db_llid_info_tbl_set_mac(0, 1, llid, mac);
        qel_pon_drv_onu_db_llid_info_tbl_set_status(0, 1, llid, LLID_STATUS_DISCOVERED);
        onu_loid_info l{};
        strncpy(l.loid, loid, ONU_LOID_LEN);
        strncpy(l.password, pw, ONU_PASSWORD_LEN);
        qel_pon_drv_onu_db_llid_info_tbl_set_loid(0, 1, llid, &l);
    }
};

// Each row spoils one thing in an otherwise valid request. The bandwidth rows show that the limit
// is inclusive: 400000 + 600000 = 1000000 is admitted, and 1000001 is refused with 28.
TEST_F(Admission, EveryRefusalGivesBackTheBindingsItTook) {
    struct Case {
        const char *what;
        uint32_t profile_bw, port_bw;
        bool black;
        uint8_t key_type;
        uint16_t line, srv;
        uint32_t want;
    } cases[] = {
        {"the bound itself", 400000, 600000, false, 0, 0, 0, 0},
        {"one above the bound", 400001, 600000, false, 0, 0, 0, 28},
        {"black-listed MAC", 0, 0, true, 0, 0, 0, 26},
        {"unknown key type", 0, 0, false, 3, 0, 0, 24},
        {"no such line profile", 0, 0, false, 0, 77, 0, 60},
        {"no such service profile", 0, 0, false, 0, 0, 77, 0 /* filled below */},
        {"the MAC is taken", 0, 0, false, 0, 0, 0, 21},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        // Must precede the assignments below, as it resets the figures and the black list. It also
        // removes the ONU that the first row admits.
        SetUp();
        g_profile_bw = c.profile_bw;
        g_port_bw = c.port_bw;
        if (c.black) g_black.push_back({0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
        // The first holder is admitted before the counts are read, so its bindings are part of the
        // baseline.
        if (c.want == 21) {
            onu_auth_add_req first = mac_req(9, kMac);
            ASSERT_EQ(0u, qel_epon_drv_onu_auth_add(1, &first));
        }
        uint32_t line0 = line_binds(0), srv0 = srv_binds(0);
        onu_auth_add_req r = mac_req(3, kMac);
        r.key_type = c.key_type;
        r.line_profile_id = c.line;
        r.srv_profile_id = c.srv;
        uint32_t rc = qel_epon_drv_onu_auth_add(1, &r);
        // Here a refusal is enough and its code is left open. What matters is that line profile 0,
        // which is valid in this row, ends with no extra binding.
        if (c.srv == 77) {
            EXPECT_NE(0u, rc);
        } else {
            EXPECT_EQ(c.want, rc);
        }
        // Success keeps one binding on each profile and a refusal keeps none, so one formula
        // serves all rows.
        uint32_t taken = rc == 0 ? 1 : 0;
        EXPECT_EQ(line0 + taken, line_binds(0));
        EXPECT_EQ(srv0 + taken, srv_binds(0));
    }
}

TEST_F(Admission, ConfirmChoosesTheIdAndARegisteredOnuIsRediscovered) {
    discover(7, kMac);
    discover(8, kMac2, "LOID-B", "pw");
    qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(0, 1, 7, 4900);
    // Id 99 lies outside the 64 ids of a port, so a result of 0 shows that the confirmation writes
    // its own choice into the request.
    onu_auth_add_req byMac = mac_req(99, kMac);
    ASSERT_EQ(0u, qel_epon_hw_olt_set(1, OLT_SET_ONU_AUTH_CONFIRM, &byMac));
    EXPECT_EQ(0, byMac.onu_id) << "the lowest free id";
    // The key has no password although the ONU reported one. Id 0 is taken by now, so the next
    // free one is 1.
    onu_auth_add_req byLoid = loid_req(99, "LOID-B");
    ASSERT_EQ(0u, qel_epon_hw_olt_set(1, OLT_SET_ONU_AUTH_CONFIRM, &byLoid));
    EXPECT_EQ(1, byLoid.onu_id);
    // Each admission runs the authorisation hook first, with LLID 255 because the ONU isn't online
    // yet, and then silences the LLID that holds the key until one tick from now.
    std::vector<std::string> want = {"auth 1/0 255", "silence 0-1-7 +1", "auth 1/1 255",
                                     "silence 0-1-8 +1"};
    EXPECT_EQ(want, g_steps);
    llid_info l;
    ASSERT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_get(0, 1, 7, &l));
    EXPECT_EQ(0u, l.autofind_ts) << "awake takes it off the auto-find list";

    // An add for a key no LLID holds asks nothing of any ONU.
    g_steps.clear();
    // Unlike a confirmation, an add takes the id from the request, here 5.
    onu_auth_add_req other = loid_req(5, "LOID-C", "pw");
    ASSERT_EQ(0u, qel_epon_hw_olt_set(1, OLT_SET_ONU_AUTH_ADD, &other));
    EXPECT_EQ(std::vector<std::string>{"auth 1/5 255"}, g_steps);
}

TEST_F(Admission, KeyChangesFollowThePortMode) {
    onu_auth_add_req r = loid_req(4, "LOID-OLD");
    ASSERT_EQ(0u, qel_epon_drv_onu_auth_add(1, &r));
    discover(9, kMac2, "LOID-N");
    // Masking out bit 3 accepts a result of 0 or 8 and still fails on others.
    ASSERT_EQ(0u, qel_epon_drv_db_port_auth_mode_set(1, PORT_AUTH_MODE_LOID) & ~8u);
    onu_auth_add_req k = mac_req(4, kMac2);
    EXPECT_EQ(27u, qel_epon_hw_olt_set(1, OLT_SET_ONU_AUTH_MODIFY_AUTH_KEY, &k));
    k = loid_req(4, "LOID-N", "pw");
    EXPECT_EQ(27u, qel_epon_hw_olt_set(1, OLT_SET_ONU_AUTH_MODIFY_AUTH_KEY, &k));
    // An unknown key type gives 4 here, not the 27 of a known type that the port mode forbids, and
    // not the 24 that an add returns.
    k.key_type = 3;
    EXPECT_EQ(4u, qel_epon_hw_olt_set(1, OLT_SET_ONU_AUTH_MODIFY_AUTH_KEY, &k));
    // Drops the hook call of the first add. The key change then leaves one step, the silence of
    // LLID 9, which reported the new LOID.
    g_steps.clear();
    k = loid_req(4, "LOID-N");
    EXPECT_EQ(0u, qel_epon_hw_olt_set(1, OLT_SET_ONU_AUTH_MODIFY_AUTH_KEY, &k));
    EXPECT_EQ(std::vector<std::string>{"silence 0-1-9 +1"}, g_steps);

    onu_auth_info v{};
    // The id is the input of this read, and the rest of the structure is filled from the tables.
    v.onu_id = 4;
    ASSERT_EQ(0u, qel_epon_hw_olt_get(1, OLT_GET_ONU_AUTH, &v));
    EXPECT_EQ(AUTH_KEY_TYPE_LOID, v.key_type);
    EXPECT_EQ(0xFF, v.llid) << "not online under this id";
    EXPECT_STREQ("LOID-N", v.loid);
    EXPECT_EQ(0, v.rtt);
}

TEST_F(Admission, ConfirmAllKeepsOnlyTheBindingsItUsed) {
    discover(3, kMac);
    discover(4, kMac2);
    qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(0, 1, 3, 4900);
    qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(0, 1, 4, 4900);
    uint32_t line0 = line_binds(0), srv0 = srv_binds(0);
    onu_auth_confirm_all_req r{};
    ASSERT_EQ(0u, qel_epon_hw_olt_set(1, OLT_SET_ONU_AUTH_CONFIRM_ALL, &r));
    // One request admits both listed ONUs, and each holds its own binding to the two profiles.
    EXPECT_EQ(2u, r.authorised);
    EXPECT_EQ(line0 + 2, line_binds(0));
    EXPECT_EQ(srv0 + 2, srv_binds(0));
    // A failure before the table: the second count is the auto-find list's length.
    discover(5, kMac2);
    r = {};
    r.line_profile_id = 77;
    // Replaces the MAC given just above, which now belongs to an admitted ONU, by one that no ONU
    // holds.
    qel_pon_drv_onu_db_llid_info_tbl_set_mac(0, 1, 5, (const uint8_t[6]){0, 1, 2, 3, 4, 5});
    qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(0, 1, 5, 4900);
    EXPECT_EQ(60u, qel_epon_hw_olt_set(1, OLT_SET_ONU_AUTH_CONFIRM_ALL, &r));
    // LLID 5 is the one entry left. LLIDs 3 and 4 went off the list when they were confirmed.
    EXPECT_EQ(1u, r.left_over);
    EXPECT_EQ(line0 + 2, line_binds(0));
}

TEST_F(Admission, AutoFindReadsStatisticsAndViews) {
    discover(6, kMac, "LOID-F", "pwf");
    ctc_onu_base_info b{};
    memcpy(b.vendor_id, "VEND", 4);
    memcpy(b.hw_version, "HW-1", 4);
    memcpy(b.sw_version, "SW-2", 4);
    memcpy(b.mac, kMac, 6);
    qel_pon_drv_onu_db_llid_info_tbl_set_base_info(0, 1, 6, &b);
    qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(0, 1, 6, 4901);
    onu_autofind_info a{};
    ASSERT_EQ(0u, qel_epon_hw_olt_get(1, OLT_GET_AUTOFIND_FIRST, &a));
    EXPECT_EQ(6, a.llid);
    EXPECT_EQ(0, memcmp(a.mac, kMac, 6));
    EXPECT_STREQ("LOID-F", a.loid);
    EXPECT_STREQ("pwf", a.password);
    // Compared by length, so the check doesn't depend on a terminator after the four vendor bytes.
    EXPECT_EQ(0, memcmp(a.vendor_id, "VEND", 4));
    EXPECT_STREQ("HW-1", a.hw_version);
    EXPECT_STREQ("SW-2", a.sw_version);
    EXPECT_EQ(0, memcmp(a.onu_mac, kMac, 6));
    EXPECT_EQ(4901u, a.found_time);
    onu_autofind_info m{};
    memcpy(m.mac, kMac, 6);
    ASSERT_EQ(0u, qel_epon_hw_olt_get(1, OLT_GET_AUTOFIND_BY_MAC, &m));
    EXPECT_EQ(6, m.llid);
    onu_autofind_info byLlid{};
    // LLID 7 was not discovered, so the read gives 16 although the list has an entry.
    byLlid.llid = 7;
    EXPECT_EQ(16u, qel_epon_hw_olt_get(1, OLT_GET_AUTOFIND_BY_LLID, &byLlid));
    // Takes chip and PON instead of a port. The tables were sized for chips 0 and 1.
    EXPECT_EQ(4u, qel_epon_drv_onu_autofind_get_first(2, 0, &a)) << "no third chip";

    // No LLID holds this MAC, so the ONU counts as authorised but not online, and LLID 6 stays the
    // one auto-find entry.
    onu_auth_add_req r = mac_req(2, kMac2);
    ASSERT_EQ(0u, qel_epon_drv_onu_auth_add(1, &r));
    onu_reg_statistics s{};
    ASSERT_EQ(0u, qel_epon_hw_olt_get(1, OLT_GET_ONU_REG_STATISTICS, &s));
    EXPECT_EQ(1, s.autofind);
    EXPECT_EQ(1, s.authorised);
    EXPECT_EQ(0, s.online);
    onu_auth_info v{};
    ASSERT_EQ(0u, qel_epon_hw_olt_get(1, OLT_GET_ONU_AUTH_FIRST, &v));
    EXPECT_EQ(2, v.onu_id);
    EXPECT_EQ(0, memcmp(v.mac, kMac2, 6));
    // The id is where the search begins: from 0 it finds ONU 2, and from 3, past the last one, it
    // gives 19.
    v.onu_id = 3;
    EXPECT_EQ(19u, qel_epon_hw_olt_get(1, OLT_GET_ONU_AUTH_FIRST, &v));
    // The deletion writes the id it removed back into the cursor. Deleting that id again gives 19,
    // which shows that it is gone.
    uint8_t cursor = 0;
    EXPECT_EQ(0u, qel_epon_hw_olt_set(1, OLT_SET_ONU_AUTH_DEL_FIRST, &cursor));
    EXPECT_EQ(2, cursor);
    EXPECT_EQ(19u, qel_epon_hw_olt_set(1, OLT_SET_ONU_AUTH_DEL, &cursor));
}

} // namespace
