// The ONU authorisation table and the LLID table: keys and their buckets, ONU ids, the online
// state machine, expiry, deletes and key changes with their chip steps, profile marking, the
// auto-find list, model capability learning, and accessors racing on the one semaphore.
#include <gtest/gtest.h>

#include <semaphore.h>
#include <string.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/epon_drv_onu.h"
#include "driver/epon_drv_onu_cfg_disp.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "driver/epon_drv_onu_db_silence.h"
#include "driver/hwAdapter.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"
#include "tests/driver/profile_stores.h"

namespace {

std::vector<std::string> g_chip; // chip-side steps, in order
// One string for each alarm message, built by record_event as "port/onu id clear sub value". The
// id has eight hex digits, sub and value are hex without a prefix, and the rest is decimal.
std::vector<std::string> g_events;
// The uptime in seconds that the tables see. A test moves it by hand, so ages and timestamps come
// out as exact numbers.
uint32_t g_now = 1000;
// Counts calls of test_clock. SetUp does not reset it, so a test that checks it has to zero it
// first.
int g_clock_reads = 0;
// Stays false once one chip step has found the semaphore taken, until the next SetUp. It means
// something only in a test with one thread, because elsewhere another thread may be the holder.
bool g_sem_free_at_chip_step = true;
std::mutex g_rec_mutex; // the recorders are called from the racing threads too

uint32_t test_clock() {
    g_clock_reads++;
    return g_now;
}

// Records a chip step and probes whether the caller still holds the table's semaphore: try_lock
// succeeds only if nobody holds it. The semaphore is given back before g_rec_mutex is taken, so
// this function never holds both.
void note_chip(const std::string &s) {
    bool is_free = false;
    if (p_auth_info_tbl->sem.try_lock()) {
        is_free = true;
        p_auth_info_tbl->sem.unlock();
    }
    std::lock_guard<std::mutex> lk(g_rec_mutex);
    if (!is_free) g_sem_free_at_chip_step = false; // a chip step under the table's semaphore
    g_chip.push_back(s);
}

// Receives the alarm messages once SetUp has registered it with the adapter, and turns each into
// one comparable string. Returning 0 reports the message as handled.
uint32_t record_event(uint32_t port, uint32_t onu, uint32_t id, uint32_t clear, uint32_t sub,
                      uint32_t value) {
    // The longest text needs 59 characters: three decimals of up to 10 digits, three hex numbers
    // of 8 and five separators, so 80 bytes hold it with the terminator.
    char b[80];
    snprintf(b, sizeof b, "%u/%u %08x %u %x %x", port, onu, id, clear, sub, value);
    std::lock_guard<std::mutex> lk(g_rec_mutex);
    g_events.push_back(b);
    return 0;
}

} // namespace

// Doubles of the chip-side steps of the ONU life cycle (onu_db.cmake wraps them).
extern "C" uint32_t __wrap_qel_epon_drv_llid_do_dereg(uint8_t dev, uint8_t pon, uint8_t llid,
                                                      const char *, uint32_t) {
    // The chip and PON are recorded beside the LLID, so a test can see that port 1 was mapped to
    // chip 0 PON 1: LLID 9 there gives "dereg 0-1-9".
    note_chip("dereg " + std::to_string(dev) + "-" + std::to_string(pon) + "-" +
              std::to_string(llid));
    return 0;
}
extern "C" uint32_t __wrap_qel_epon_drv_llid_traffic_enable(uint8_t, uint8_t, uint8_t llid) {
    note_chip("enable " + std::to_string(llid));
    return 0;
}
extern "C" uint32_t __wrap_qel_epon_drv_llid_traffic_disable(uint8_t, uint8_t, uint8_t llid) {
    note_chip("disable " + std::to_string(llid));
    return 0;
}
// Flush, silence and auth are recorded without probing the semaphore, so they never change
// g_sem_free_at_chip_step. Only the dereg, enable and disable doubles go through note_chip.
extern "C" void __wrap_qel_epon_drv_llid_record_flush(uint8_t, uint8_t, uint8_t llid) {
    std::lock_guard<std::mutex> lk(g_rec_mutex);
    g_chip.push_back("flush " + std::to_string(llid));
}
// The silence table is recorded here (onu_db.cmake wraps its add).
extern "C" uint32_t __wrap_qel_pon_drv_onu_db_onu_silence_tbl_add(uint8_t, uint8_t, uint8_t llid,
                                                                  const uint8_t *,
                                                                  uint32_t expire) {
    // The expiry is recorded as the absolute uptime passed in, not as a duration: one second of
    // silence at uptime 1000 appears as 1001.
    std::lock_guard<std::mutex> lk(g_rec_mutex);
    g_chip.push_back("silence " + std::to_string(llid) + " " + std::to_string(expire));
    return 0;
}
extern "C" uint32_t __wrap__qel_pon_onucfg_onu_auth_hook(uint8_t port, uint8_t onu, uint8_t llid) {
    std::lock_guard<std::mutex> lk(g_rec_mutex);
    g_chip.push_back("auth " + std::to_string(port) + "/" + std::to_string(onu) + " " +
                     std::to_string(llid));
    return 0;
}

namespace {

// The two addresses differ in the last byte alone, so a comparison that stopped short would take
// one for the other.
const uint8_t kMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const uint8_t kMac2[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x66};

// A LOID and password in the fixed-width form the table takes: the text at the front and zeros up
// to the full length. The constructor copies strlen bytes without a bound, so the literals must
// fit the arrays.
struct Loid {
    uint8_t loid[ONU_AUTH_KEY_LEN] = {};
    uint8_t pw[ONU_PASSWORD_LEN] = {};
    Loid(const char *l, const char *p) {
        memcpy(loid, l, strlen(l));
        memcpy(pw, p, strlen(p));
    }
};

// Fixture over the process-wide tables. They are built once for the whole run, and SetUp brings
// them back to an empty state before each test, so no test depends on what another left behind.
class OnuDb : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // A function-local static runs its initialiser once, even if the suite is set up again in
        // a repeated run, so the tables are not initialised a second time. The test clock goes in
        // before them so that no init reads the real uptime.
        static bool once = [] {
            onu_db_uptime = test_clock;
            // The profile stores the table's deletes release bindings in.
            start_profiles_and_db();
            // Two chips of 4 PONs with 64 LLIDs each give 8 ports, the same 8 ports of 64 ONUs
            // that the authorisation table gets below. Port 1 is chip 0 PON 1, the one most tests
            // use.
            qel_epon_drv_onu_db_llid_info_tbl_init(2, 4, 64);
            qel_epon_drv_onu_db_onu_model_cap_init();
            qel_epon_drv_onu_db_auth_info_tbl_init(8, 64);
            return true;
        }();
        (void)once;
    }
    void SetUp() override {
        // A fatal check, because the code below and the tests dereference the table pointer.
        ASSERT_NE(p_auth_info_tbl, nullptr);
        // Aging has to be off before the deletes: an expired entry answers 19 to a delete and
        // keeps its slot, so entries from an earlier test could survive into this one.
        onu_auto_aging_switch = 0;
        for (uint8_t port = 0; port < 8; port++) {
            // Adaptive mode accepts MAC, LOID and LOID-with-password keys, which later tests mix
            // on one port. It also undoes the mode a previous test may have set.
            qel_epon_drv_db_port_auth_mode_set(port, PORT_AUTH_MODE_ADAPTIVE);
            for (uint8_t id = 0; id < 64; id++)
                qel_pon_drv_onu_db_onu_auth_info_tbl_del(port, id, 1);
        }
        llid_info_tbl *t = p_llid_info_tbl;
        // Going back to a default llid_info clears the status, and with it the registration: the
        // getters answer 16 for such a record.
        for (uint32_t i = 0; i < 2u * 4 * 64; i++) t->recs[i].info = llid_info{};
        for (uint32_t i = 0; i < ONU_MODEL_CAP_NUM; i++) onu_model_cap_tbl.entries[i] = {};
        // With the uptime at 1000 this puts the auto-find threshold at 700, so the stamp of 990
        // used in the confirm-all test is fresh.
        qel_epon_drv_db_sys_autofind_aging_set(300);
        qel_epon_hw_api_func_init();
        qel_epon_hw_assign_msg_handle(nullptr, record_event, PON_MSG_TYPE_ALARM, nullptr);
        // Cleared after the deletes above, which can themselves record chip steps and events. Done
        // earlier, those would show up in the test's expected lists.
        g_chip.clear();
        g_events.clear();
        g_now = 1000;
        g_sem_free_at_chip_step = true;
    }
    // A registered LLID of chip 0 PON 1 (port 1) with a MAC address.
    static void discover(uint8_t llid, const uint8_t *mac) {
        // The setters store whatever the record's status is, so the MAC can go in first. The
        // getters start to answer once the status is set.
        qel_pon_drv_onu_db_llid_info_tbl_set_mac(0, 1, llid, mac);
        qel_pon_drv_onu_db_llid_info_tbl_set_status(0, 1, llid, LLID_STATUS_DISCOVERED);
    }
    // Direct access to an entry for checking or setting its fields. The index is port * 64 + id,
    // the same number the lookups return as the unit. It takes no semaphore, so it belongs in
    // single-threaded tests, after the ONU has been added.
    static onu_auth_entry *entry(uint8_t port, uint8_t id) {
        return p_auth_info_tbl->index[port * 64 + id];
    }
};

TEST_F(OnuDb, PortModesDecideWhichKeysAnAddAccepts) {
    // Bit m set: mode m accepts the key type.
    const uint8_t accepts[3] = {0x75 /* MAC: all but 1, 3 */, 0x19 /* LOID: 0, 3, 4 */,
                                0x07 /* LOID and password: 0, 1, 2 */};
    Loid l("LOID-A", "pw");
    for (uint8_t mode = 0; mode <= PORT_AUTH_MODE_AUTO; mode++) {
        // Results 0 and 8 both pass, since 8 & ~8 is 0. Any other code keeps a bit and stops the
        // test.
        ASSERT_EQ(0u, qel_epon_drv_db_port_auth_mode_set(2, mode) & ~8u);
        for (uint8_t type = 0; type < 3; type++) {
            // Type 0 needs the MAC call, because the LOID call rejects type 0 as an argument
            // error.
            uint32_t rc = type == 0
                              ? qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(2, 5, kMac, 0, 0, 0, 0)
                              : qel_pon_drv_onu_db_onu_auth_info_tbl_add_loid(2, 5, type, l.loid,
                                                                              l.pw, 0, 0, 0, 0);
            // The shift binds tighter than the mask. For LOID keys, 0x19 >> 3 & 1 is 1, so mode 3
            // must accept with 0, while 0x19 >> 1 & 1 is 0, so mode 1 must refuse with 27.
            EXPECT_EQ((accepts[type] >> mode & 1) ? 0u : 27u, rc)
                << "mode " << +mode << " type " << +type;
            // Frees the slot for the next combination, which would otherwise get 20 for an
            // occupied slot. After a refused add there is nothing to delete, so the result is
            // ignored.
            qel_pon_drv_onu_db_onu_auth_info_tbl_del(2, 5, 1);
        }
    }
    // Argument checks come first.
    Loid empty("", "");
    EXPECT_EQ(4u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_loid(2, 5, 1, empty.loid, empty.pw, 0, 0,
                                                                0, 0));
    EXPECT_EQ(4u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_loid(2, 5, 0, l.loid, l.pw, 0, 0, 0, 0));
    // Port 8 and ONU 64 are each one past the last valid value.
    EXPECT_EQ(4u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(8, 5, kMac, 0, 0, 0, 0));
    EXPECT_EQ(4u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(2, 64, kMac, 0, 0, 0, 0));
}

// Three entries on port 3, one of each key type, are taken through add, lookup, check and delete.
// The lookups only find an entry, whereas a check also marks it authenticated.
TEST_F(OnuDb, AddFindCheckAndDeleteByEachKey) {
    Loid a("LOID-A", "secret"), b("LOID-B", "");
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(3, 7, kMac, 0, 60, 1, 2));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_loid(3, 8, 2, a.loid, a.pw, 0, 0, 0, 0));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_loid(3, 9, 1, b.loid, b.pw, 0, 0, 0, 0));
    // Occupied slot, duplicates (the LOID duplicate ignores the password and the type).
    EXPECT_EQ(20u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(3, 7, kMac2, 0, 0, 0, 0));
    EXPECT_EQ(21u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(3, 10, kMac, 0, 0, 0, 0));
    Loid a2("LOID-A", "other");
    EXPECT_EQ(21u,
              qel_pon_drv_onu_db_onu_auth_info_tbl_add_loid(3, 10, 1, a2.loid, a2.pw, 0, 0, 0, 0));
    // Duplicates are judged within one port, so a MAC already used on port 3 is accepted on port
    // 4.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(4, 7, kMac, 0, 0, 0, 0)); // port 4

    uint16_t unit = 0;
    uint8_t type = 0;
    // The unit combines port and ONU as port * 64 + id, so ONU 7 of port 3 is 199.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_mac(3, kMac, &unit));
    EXPECT_EQ(3 * 64 + 7, unit);
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_loid(3, b.loid, &unit));
    EXPECT_EQ(3 * 64 + 9, unit);
    // The address exists on ports 3 and 4, but the lookup looks no further than the port it is
    // given.
    EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_mac(5, kMac, &unit));

    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_check_mac(3, kMac, &unit));
    EXPECT_EQ(1, entry(3, 7)->ident.authed);
    // A type 2 entry compares the password too, so the right LOID with "other" instead of "secret"
    // is not found.
    EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_check_loid(3, a.loid, a2.pw, &type, &unit));
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_check_loid(3, a.loid, a.pw, &type, &unit));
    EXPECT_EQ(2, type);
    EXPECT_EQ(3 * 64 + 8, unit);
    // A type 1 entry ignores the password: LOID-B was added without one and still passes with
    // "secret".
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_check_loid(3, b.loid, a.pw, &type, &unit));
    EXPECT_EQ(1, type);

    uint32_t autofind, authed, online;
    EXPECT_EQ(0u,
              qel_pon_drv_onu_db_onu_auth_info_tbl_get_statistics(3, &autofind, &authed, &online));
    // ONUs 7, 8 and 9 are counted; the entry on port 4 is not. Passing a check does not make an
    // ONU online, so that count stays 0.
    EXPECT_EQ(3u, authed);
    EXPECT_EQ(0u, online);

    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_del(3, 7, 0));
    EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_del(3, 7, 0));
    EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_check_mac(3, kMac, &unit));
    EXPECT_TRUE(g_chip.empty()); // an offline ONU's delete reaches no chip
    // Deleting an entry posts the port-full alarm with clear set to 1, even though the port was
    // never full. It concerns the port, so its ONU field is 0 and not 7. The refused adds and the
    // failed second delete post nothing.
    EXPECT_EQ(std::vector<std::string>{"3/0 06060017 1 0 0"}, g_events);
}

TEST_F(OnuDb, KeysOfEveryKindShareBucketsButNeverMatchEachOther) {
    // A LOID whose 24 key bytes equal the MAC key's bytes.
    Loid same("", "pw");
    memcpy(same.loid, kMac + 1, 5); // a first byte that is not 0
    uint8_t mac[6] = {};
    // The address becomes 11:22:33:44:55:00. Padded with zeros to the key width it equals the LOID
    // byte for byte, so the key type alone keeps the two apart.
    memcpy(mac, same.loid, 6);
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 0, mac, 0, 0, 0, 0));
    uint16_t unit;
    uint8_t type;
    EXPECT_EQ(19u,
              qel_pon_drv_onu_db_onu_auth_info_tbl_check_loid(1, same.loid, same.pw, &type, &unit));
    // The MAC entry goes first, so that the second half tests the opposite direction: a LOID entry
    // on its own must not answer a MAC check.
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_del(1, 0, 1));
    ASSERT_EQ(
        0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_loid(1, 1, 1, same.loid, same.pw, 0, 0, 0, 0));
    EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_check_mac(1, mac, &unit));

    // A key change follows the add's rule: an entry of either LOID type with the same LOID
    // refuses it, whatever the type and password asked for (the entry with the new key could
    // never authenticate beside the other).
    Loid x("LOID-X", "right"), wrong("LOID-X", "wrong");
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_loid(1, 2, 2, x.loid, x.pw, 0, 0, 0, 0));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 3, kMac2, 0, 0, 0, 0));
    onu_auth_key k{};
    memcpy(k.key, x.loid, sizeof k.key);
    for (uint8_t t : {AUTH_KEY_TYPE_LOID, AUTH_KEY_TYPE_LOID_PASSWORD}) {
        k.type = t;
        memcpy(k.password, wrong.pw, sizeof k.password);
        // ONU 3 holds a MAC key and asks for the LOID of ONU 2. Both LOID types are refused,
        // although the password differs.
        EXPECT_EQ(21u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_key(1, 3, &k)) << +t;
    }
    // The refused changes must leave the holder as it was: ONU 2 still passes with its old
    // password and is unit 66.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_check_loid(1, x.loid, x.pw, &type, &unit));
    EXPECT_EQ(1 * 64 + 2, unit);
    // The entry's own LOID with another password is a change, not a clash.
    memcpy(k.password, wrong.pw, sizeof k.password);
    k.type = AUTH_KEY_TYPE_LOID_PASSWORD;
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_key(1, 2, &k));
    EXPECT_EQ(0u,
              qel_pon_drv_onu_db_onu_auth_info_tbl_check_loid(1, x.loid, wrong.pw, &type, &unit));
    memcpy(k.password, x.pw, sizeof k.password);
    // Puts "right" back, so that the last clash below meets an entry with exactly this LOID and
    // password.
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_key(1, 2, &k));
    // Key change clashes: the same MAC (even its own), the same LOID type and password.
    onu_auth_key m{};
    memcpy(m.key, kMac2, 6);
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 4, kMac, 0, 0, 0, 0));
    memcpy(m.key, kMac, 6);
    // ONU 4 already has this MAC. Unlike a LOID change, a MAC change does not pass over the
    // entry's own key.
    EXPECT_EQ(21u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_key(1, 4, &m));
    k.type = AUTH_KEY_TYPE_LOID_PASSWORD;
    memcpy(k.password, x.pw, sizeof k.password);
    EXPECT_EQ(21u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_key(1, 4, &k));
}

// Confirm picks the ONU id itself. The test makes a gap at id 1, sees it reused, fills the port to
// 64 entries and then asks for one more.
TEST_F(OnuDb, ConfirmChoosesTheLowestFreeIdAndReportsAFullPort) {
    uint8_t id = 99, mac[6] = {2, 0, 0, 0, 0, 0};
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_mac(0, mac, 0, 0, 0, 0, &id));
    EXPECT_EQ(0, id);
    for (uint8_t i = 1; i < 3; i++) {
        mac[5] = i;
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_mac(0, mac, 0, 0, 0, 0, &id));
    }
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_del(0, 1, 1));
    mac[5] = 9;
    // Ids 0 and 2 are taken, so the gap at 1 is chosen before 3.
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_mac(0, mac, 0, 0, 0, 0, &id));
    EXPECT_EQ(1, id);
    for (uint8_t i = 3; i < 64; i++) {
        // Last bytes 13 to 73 avoid the 0, 2 and 9 already in use, so no confirm fails as a
        // duplicate.
        mac[5] = static_cast<uint8_t>(10 + i);
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_mac(0, mac, 0, 0, 0, 0, &id));
        EXPECT_EQ(i, id);
    }
    // Drops the alarm-clear event of the delete above, leaving just what the full port reports.
    g_events.clear();
    mac[5] = 200;
    // Byte 200 is a new address, so the refusal must come from the lack of a free id (23) and not
    // from a duplicate (21). The alarm is raised with clear 0, the counterpart of the clear that a
    // delete posts.
    EXPECT_EQ(23u, qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_mac(0, mac, 0, 0, 0, 0, &id));
    EXPECT_EQ(std::vector<std::string>{"0/0 06060017 0 0 0"}, g_events);
}

// Runs one ONU through ten online periods. Period p starts at 1000 + 100 * p and lasts 50 seconds,
// so each history record can be recognised by its times.
TEST_F(OnuDb, OnlineOfflineStateMachineAndHistory) {
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 2, kMac, 0, 0, 0, 0));
    discover(5, kMac);
    uint8_t llid = 0, id = 0;
    // The codes tell two cases apart: 18 for an entry that is offline, with the LLID output set to
    // 255, and 19 for a slot without an entry.
    EXPECT_EQ(18u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(1, 2, &llid));
    EXPECT_EQ(255, llid);
    EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(1, 3, &llid));
    for (uint32_t period = 1; period <= 10; period++) {
        g_now = 1000 + period * 100;
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(1, 2, 5, 1));
        if (period == 1) {
            size_t events = g_events.size();
            EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(1, 2, 5, 1));
            EXPECT_EQ(events, g_events.size()); // the second call changes nothing
            EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(1, 2, &llid));
            EXPECT_EQ(5, llid);
            EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(1, 5, &id));
            EXPECT_EQ(2, id);
            EXPECT_EQ(0, memcmp(entry(1, 2)->ident.mac, kMac, 6)); // from the LLID record
            uint16_t unit;
            // An entry that is already online is not admitted again: a check with its own MAC
            // answers 19.
            EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_check_mac(1, kMac, &unit));
            pon_port_cfg_info info{};
            ASSERT_EQ(0u, qel_epon_drv_db_port_cfg_get(1, &info));
            EXPECT_NE(0u, info.link_up_time); // the first online ONU records it
        }
        // A reason while online changes only the entry's field.
        EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_reason(1, 2, 7));
        g_now += 50;
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(1, 2, 5, 0));
        // The reason arriving after the offline transition reaches that period's record.
        EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_reason(1, 2, period));
    }
    // A reference into the live entry, valid as long as the ONU is not deleted.
    const onu_auth_ident &ident = entry(1, 2)->ident;
    EXPECT_EQ(10u, ident.online_count);
    EXPECT_EQ(10u, ident.offline_count);
    EXPECT_EQ(255, ident.llid);
    for (int i = 0; i < ONU_AUTH_HISTORY_NUM; i++) { // newest first, the oldest period dropped
        // Record i belongs to period 10 - i. Record 0 is period 10, online at 2000 and offline at
        // 2050 with reason 10.
        EXPECT_EQ(1000u + (10 - i) * 100, ident.history[i].online_ts) << i;
        EXPECT_EQ(1050u + (10 - i) * 100, ident.history[i].offline_ts) << i;
        EXPECT_EQ(10 - i, ident.history[i].offline_reason) << i;
    }
    // The online event comes first, so neither the add nor the discovery posted one.
    EXPECT_EQ("1/2 06050005 0 0 0", g_events.front());
    EXPECT_EQ("1/2 06050006 0 0 0", g_events.back());
}

TEST_F(OnuDb, ExpiredEntriesAnswerNineteenButKeepTheirSlot) {
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(6, 1, kMac, 0, 0, 0, 0));
    onu_auto_aging_switch = 1;
    // The entry was added at 1000, so 30 days of 86400 seconds end at 2593000. One second earlier
    // it still counts as present and offline, hence 18.
    g_now = 1000 + 30 * 86400 - 1;
    uint8_t llid;
    EXPECT_EQ(18u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(6, 1, &llid));
    g_now++;
    EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(6, 1, &llid));
    EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_desc(6, 1, "x"));
    EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_del(6, 1, 0));
    // The slot is still occupied for an add, even though the accessors above no longer see the
    // entry.
    EXPECT_EQ(20u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(6, 1, kMac2, 0, 0, 0, 0));
    uint16_t unit;
    // The lookup by key does not judge expiry, so it still finds the entry that the accessors
    // refuse.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_mac(6, kMac, &unit));
    // An expired entry does not block a new entry with its key.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(6, 2, kMac, 0, 0, 0, 0));
    onu_auto_aging_switch = 0;
}

TEST_F(OnuDb, AWalkJudgesExpiryAtOneInstantAndTheNextLooksAgain) {
    for (uint8_t id = 1; id <= 3; id++) {
        const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x45, id};
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(6, id, mac, 0, 0, 0, 0));
    }
    onu_auto_aging_switch = 1;
    // Counts the entries bound to line profile 0 and service profile 0. All three use both, so the
    // two counters must agree. EXPECT is used because a fatal ASSERT cannot stand in a lambda that
    // returns a value.
    auto bound = [] {
        uint16_t line = 0, srv = 0;
        EXPECT_EQ(0u,
                  qel_pon_drv_onu_db_onu_auth_info_tbl_get_profile_bind_counter(0, 0, &line, &srv));
        EXPECT_EQ(line, srv);
        return line;
    };
    g_now = 1000 + 30 * 86400 - 1; // the last second before all three expire
    g_clock_reads = 0;
    EXPECT_EQ(3, bound());
    EXPECT_EQ(1, g_clock_reads); // one reading for the three offline entries
    // The walk's reading ends with it: the next walk sees the entries expire.
    g_now++;
    // All three expire at the same second, so the count drops from 3 to 0 at once. A walk that
    // read the clock for each entry could give a mixture.
    EXPECT_EQ(0, bound());
    EXPECT_EQ(2, g_clock_reads);
    // An outer pass holds its instant over the walks within it, and only over those.
    g_now--;
    {
        // While this object lives, the walks inside the block share one instant. Its destructor
        // ends that, so the block's closing brace matters to the checks that follow.
        onu_auth_clock_pass outer;
        EXPECT_EQ(3, bound());
        g_now++;
        // The clock has already passed the expiry, but the outer pass still holds the earlier
        // second.
        EXPECT_EQ(3, bound());
        uint8_t cursor = 0;
        EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_first(6, &cursor, nullptr, nullptr,
                                                                     nullptr));
        EXPECT_EQ(1, cursor);
    }
    // The outer pass is gone, so the clock is read again and the three entries count as expired.
    EXPECT_EQ(0, bound());
    uint8_t cursor = 0;
    EXPECT_EQ(
        19u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_first(6, &cursor, nullptr, nullptr, nullptr));
    onu_auto_aging_switch = 0;
}

TEST_F(OnuDb, AnAgedAuthorisationAdmitsItsOnuByNoKey) {
    Loid loid("LOID-AGED", ""), with_pw("LOID-AGED-PW", "secret");
    // One row for each key type, with its add and its check as callables. The LOID rows capture by
    // reference, so both Loid objects must outlive the table, as they do here.
    struct Key {
        const char *what;
        std::function<uint32_t()> add, check;
    } keys[] = {
        {"MAC", [] { return qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(6, 1, kMac, 0, 0, 0, 0); },
         [] {
             uint16_t unit;
             return qel_pon_drv_onu_db_onu_auth_info_tbl_check_mac(6, kMac, &unit);
         }},
        {"LOID",
         [&] {
             return qel_pon_drv_onu_db_onu_auth_info_tbl_add_loid(6, 1, AUTH_KEY_TYPE_LOID,
                                                                  loid.loid, loid.pw, 0, 0, 0, 0);
         },
         [&] {
             uint16_t unit;
             uint8_t type;
             return qel_pon_drv_onu_db_onu_auth_info_tbl_check_loid(6, loid.loid, loid.pw, &type,
                                                                    &unit);
         }},
        {"LOID and password",
         [&] {
             return qel_pon_drv_onu_db_onu_auth_info_tbl_add_loid(
                 6, 1, AUTH_KEY_TYPE_LOID_PASSWORD, with_pw.loid, with_pw.pw, 0, 0, 0, 0);
         },
         [&] {
             uint16_t unit;
             uint8_t type;
             return qel_pon_drv_onu_db_onu_auth_info_tbl_check_loid(6, with_pw.loid, with_pw.pw,
                                                                    &type, &unit);
         }},
    };
    for (const Key &k : keys) {
        SCOPED_TRACE(k.what);
        // Aging goes off and the clock goes back before the delete. Otherwise the expired entry of
        // the previous key would keep slot 1, and the next add would get 20.
        onu_auto_aging_switch = 0;
        g_now = 1000;
        qel_pon_drv_onu_db_onu_auth_info_tbl_del(6, 1, 1);
        ASSERT_EQ(0u, k.add());
        onu_auto_aging_switch = 1;
        g_now = 1000 + 30 * 86400 - 1; // the last second of the default 30 days
        EXPECT_EQ(0u, k.check());
        // The passing check above set the flag. Clearing it by hand lets the last line prove that
        // a refused check does not mark the entry.
        entry(6, 1)->ident.authed = 0; // back to not yet authenticated
        g_now++;
        EXPECT_EQ(19u, k.check());
        EXPECT_EQ(0, entry(6, 1)->ident.authed);
    }
    onu_auto_aging_switch = 0;
}

// ONU 4 goes through deactivation, key change and delete while online, and each must cause one
// chip step with the semaphore free. ONU 5 is deleted with the flag that spares its LLID.
TEST_F(OnuDb, DeleteKeyChangeAndDeactivationReachTheChipAfterRelease) {
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 4, kMac, 0, 0, 0, 0));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 5, kMac2, 0, 0, 0, 0));
    // Setting the value the entry already holds answers 8.
    EXPECT_EQ(8u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_deactive(1, 4, 0));
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_deactive(1, 4, 1)); // offline: stored
    EXPECT_EQ(1u, qel_pon_drv_onu_db_onu_auth_info_tbl_should_deactive(1, 4));
    EXPECT_TRUE(g_chip.empty());
    // Reactivating an offline ONU is also just stored: no "enable" step appears in the list below.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_deactive(1, 4, 0));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(1, 4, 9, 1));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(1, 5, 10, 1));
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_deactive(1, 4, 1));
    onu_auth_key k{};
    // Builds 00:11:22:33:44:77, which neither ONU uses. The zero-initialised type makes it a MAC
    // key.
    memcpy(k.key, kMac2, 6);
    k.key[5] = 0x77;
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_key(1, 4, &k));
    uint16_t unit;
    // The entry must answer to the new key and no longer to the old one, which shows that it moved
    // to the new key's bucket.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_mac(1, k.key, &unit));
    EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_mac(1, kMac, &unit));
    g_events.clear();
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_del(1, 4, 0));
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_del(1, 5, 1)); // keeps the LLID
    // In order: the deactivation, the key change and the delete of ONU 4. LLID 10 does not appear,
    // because ONU 5 was deleted with the keep flag.
    std::vector<std::string> chip = {"disable 9", "dereg 0-1-9", "dereg 0-1-9"};
    EXPECT_EQ(chip, g_chip);
    EXPECT_TRUE(g_sem_free_at_chip_step);
    // ONU 4 still reports going offline, so the key change had left it online. Each delete posts
    // the offline event first and then the port's alarm clear.
    std::vector<std::string> ev = {"1/4 06050006 0 0 0", "1/0 06060017 1 0 0", "1/5 06050006 0 0 0",
                                   "1/0 06060017 1 0 0"};
    EXPECT_EQ(ev, g_events);
    uint32_t autofind, authed, online;
    qel_pon_drv_onu_db_onu_auth_info_tbl_get_statistics(1, &autofind, &authed, &online);
    EXPECT_EQ(0u, authed);
    EXPECT_EQ(0u, online);
}

// Slots 0 and 6 hold MAC keys and slot 3 a LOID. The cursor is both the first id to look at and
// the id that was deleted, so the starting point decides which entry goes.
TEST_F(OnuDb, DeleteFirstSilencesOnlineOnusAndModePurgeMatchesKeyTypes) {
    Loid a("LOID-A", "");
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 0, kMac, 0, 0, 0, 0));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_loid(1, 3, 1, a.loid, a.pw, 0, 0, 0, 0));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 6, kMac2, 0, 0, 0, 0));
    // Gives LLID 12 a registered record with the ONU's MAC before the ONU goes online on it.
    discover(12, kMac2);
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(1, 6, 12, 1));
    uint8_t cursor = 1;
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_del_first_by_auth_mode(1, 1, 0, &cursor));
    EXPECT_EQ(6, cursor); // the first MAC entry from 1 on
    // The online ONU is silenced for one second from uptime 1000, and no dereg step is recorded.
    EXPECT_EQ(std::vector<std::string>{"silence 12 1001"}, g_chip);
    cursor = 0;
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_del_first_by_auth_mode(1, 0, 0, &cursor));
    EXPECT_EQ(3, cursor); // the first entry that is not a MAC key
    cursor = 1;
    // Only ONU 0 is left. The search starts at 1 and does not wrap round, so it finds nothing.
    EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_del_first(1, &cursor));
    cursor = 0;
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_del_first(1, &cursor));
    EXPECT_EQ(0, cursor);
}

// A profile change must mark the changed items as pending on each ONU bound to that profile,
// except those the ONU sets for itself. ONU a uses profile 0 with its own settings, and ONU b uses
// profile 1 as the control.
TEST_F(OnuDb, ProfileMarkingSetsOnlyTheItemsTheOnuDoesNotOverride) {
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(2, 0, kMac, 0, 0, 0, 0));
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(2, 1, kMac2, 0, 0, 1, 1));
    onu_cfg_record &a = entry(2, 0)->cfg, &b = entry(2, 1)->cfg;
    a.own_items = ONU_ITEM_FEC;
    a.eth[1].own_items = PORT_ITEM_MVLAN;
    // Non-zero counts, so the checks below can tell that marking new work resets the retries.
    a.retry_count = a.eth[0].retry_count = 2;
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_line_profile_cfg_bit(
                      0, ONU_ITEM_FEC | ONU_ITEM_ENCRYPT));
    // FEC and ENCRYPT were asked for, but a sets FEC itself, so ENCRYPT alone becomes pending.
    EXPECT_EQ(uint32_t(ONU_ITEM_ENCRYPT), a.pending_items);
    EXPECT_EQ(0, a.retry_count);
    EXPECT_EQ(0u, b.pending_items); // bound to line profile 1
    srv_cfg_change_bits bits{};
    bits.onu_bits = ONU_ITEM_RING_CHECK;
    // The bits are filled in for all ports although port_count is 2, so that port 2 staying clear
    // proves the count is obeyed.
    for (uint32_t &p : bits.port_bits) p = PORT_ITEM_MVLAN | PORT_ITEM_MAX_MAC;
    bits.port_count = 2;
    EXPECT_EQ(4u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_srv_profile_cfg_bit(0, nullptr));
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_srv_profile_cfg_bit(0, &bits));
    // New bits are added to the pending ones: ENCRYPT from the line profile change is still there.
    EXPECT_EQ(uint32_t(ONU_ITEM_ENCRYPT | ONU_ITEM_RING_CHECK), a.pending_items);
    EXPECT_EQ(uint32_t(PORT_ITEM_MVLAN | PORT_ITEM_MAX_MAC), a.eth[0].pending_items);
    EXPECT_EQ(0, a.eth[0].retry_count);
    // Port 1 sets MVLAN itself, so just MAX_MAC is marked there, while port 0 gets both.
    EXPECT_EQ(uint32_t(PORT_ITEM_MAX_MAC), a.eth[1].pending_items);
    EXPECT_EQ(0u, a.eth[2].pending_items); // beyond the port count
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_spec_pkt_capture_cfg_bit());
    // This marking is not tied to a profile, so b, which the profile 0 changes passed over, gets
    // it too.
    EXPECT_TRUE(a.pending_items & ONU_ITEM_SPEC_PKT);
    EXPECT_TRUE(b.pending_items & ONU_ITEM_SPEC_PKT);
    // DBA: line profile 0 uses DBA profile 0 from start-up; an own DBA setting is left alone.
    uint16_t dba = 99;
    ASSERT_EQ(0u, gax_gpon_lineprofile_get_dba_profile_id(0, &dba));
    b.own_items = 0;
    a.own_items = ONU_ITEM_DBA;
    a.pending_items = 0;
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_dba_profile_cfg_bit(dba));
    EXPECT_EQ(0u, a.pending_items);
    a.own_items = 0;
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_dba_profile_cfg_bit(dba));
    EXPECT_EQ(uint32_t(ONU_ITEM_DBA), a.pending_items);
}

// Three ONUs on the auto-find list meet three outcomes: LLID 2 is authorised, LLID 4 fails as a
// duplicate of ONU 0 and LLID 7 fails for bandwidth.
TEST_F(OnuDb, ConfirmAllAuthorisesTheAutoFindList) {
    uint8_t m1[6] = {0, 1, 2, 3, 4, 5}, m2[6] = {0, 1, 2, 3, 4, 6}, m3[6] = {0, 1, 2, 3, 4, 7};
    discover(2, m1);
    discover(4, m2);
    discover(7, m3);
    qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(0, 1, 2, 990);
    qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(0, 1, 4, 990);
    qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(0, 1, 7, 990);
    ASSERT_EQ(0u,
              qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(1, 0, m2, 0, 0, 0, 0)); // a duplicate
    g_chip.clear();
    uint32_t ok = 0, failed = 0;
    // Room for two ONUs' bandwidth: the third LLID fails for bandwidth.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_all(1, 0, 0, 0, 0, 0, 700000, 150000,
                                                                   &ok, &failed));
    EXPECT_EQ(1u, ok);
    EXPECT_EQ(2u, failed);
    // ONU 0 is taken, so LLID 2 gets id 1. The silence entry is made before the auth hook runs,
    // and the two failed LLIDs cause no step.
    std::vector<std::string> chip = {"silence 2 1001", "auth 1/1 2"};
    EXPECT_EQ(chip, g_chip);
    llid_info info;
    // The authorised LLID has left the auto-find list, while the one refused for bandwidth stays
    // on it and can be confirmed later.
    EXPECT_EQ(16u, qel_pon_drv_onu_db_llid_info_tbl_get_autofind(0, 1, 2, &info));
    EXPECT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_get_autofind(0, 1, 7, &info));
    qel_epon_drv_db_port_auth_mode_set(1, PORT_AUTH_MODE_MAC);
    // The second argument is the key type. Type 1 is valid but refused by a MAC-only port with 27,
    // whereas type 3 is outside 0 to 2 and answers 4.
    EXPECT_EQ(27u, qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_all(1, 1, 0, 0, 0, 0, 0, 0, &ok,
                                                                    &failed));
    EXPECT_EQ(
        4u, qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_all(1, 3, 0, 0, 0, 0, 0, 0, &ok, &failed));
}

/* LLID table. */

TEST_F(OnuDb, LlidRecordsAnswerByStatusAndRange) {
    uint8_t buf[64], status = 9;
    llid_info info;
    onu_ver_info ver;
    onu_loid_info loid;
    // Never registered: every getter 16, the status read 0, the version byte itself.
    EXPECT_EQ(16u, qel_pon_drv_onu_db_llid_info_tbl_get(0, 0, 3, &info));
    EXPECT_EQ(16u, qel_pon_drv_onu_db_llid_info_tbl_get_model(0, 0, 3, buf));
    EXPECT_EQ(16u, qel_pon_drv_onu_db_llid_info_tbl_get_ver_info(0, 0, 3, &ver));
    EXPECT_EQ(16u, qel_pon_drv_onu_db_llid_info_tbl_get_cap(0, 0, 3, buf));
    EXPECT_EQ(16u, qel_pon_drv_onu_db_llid_info_tbl_get_loid(0, 0, 3, &loid));
    EXPECT_EQ(16u, qel_pon_drv_onu_db_llid_info_tbl_get_mac(0, 0, 3, buf));
    // Unlike the other getters, this one succeeds on an unregistered record, because the status
    // itself is the answer.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_get_status(0, 0, 3, &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver(0, 0, 3));
    // Out of range.
    struct {
        uint8_t dev, pon, llid;
    } bad[] = {{2, 0, 0}, {0, 4, 0}, {0, 0, 64}};
    // Each row puts one of chip, PON and LLID one past its end and keeps the others valid, so each
    // bound is tested alone.
    for (auto b : bad) {
        EXPECT_EQ(4u, qel_pon_drv_onu_db_llid_info_tbl_get(b.dev, b.pon, b.llid, &info));
        EXPECT_EQ(4u, qel_pon_drv_onu_db_llid_info_tbl_get_status(b.dev, b.pon, b.llid, &status));
        EXPECT_EQ(4u, qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(b.dev, b.pon, b.llid, 0x30));
        EXPECT_EQ(4u, qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver(b.dev, b.pon, b.llid));
    }
    EXPECT_EQ(4u, qel_pon_drv_onu_db_llid_info_tbl_get_autofind_num(2, 0));
    // Setters store whatever the status; the version check reads the byte.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_set_ctc_ver(1, 3, 63, CTC_VER_NONE));
    // The version check returns the stored byte itself, 0xFF here, and does so before the record
    // has a status.
    EXPECT_EQ(0xFFu, qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver(1, 3, 63));
    ctc_onu_base_info base{};
    memcpy(base.onu_model, "M123", 4);
    base.onu_type = 7;
    EXPECT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_set_base_info(1, 3, 63, &base));
    // A lost link still counts as registered for the getters, so the base information stored above
    // becomes readable.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_set_status(1, 3, 63, LLID_STATUS_LOST));
    EXPECT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_get_model(1, 3, 63, buf));
    EXPECT_EQ(0, memcmp(buf, "M123", 4));
    EXPECT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_get_cap(1, 3, 63, buf));
    EXPECT_EQ(7, buf[0]);
    EXPECT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_get_ver_info(1, 3, 63, &ver));
    // Storing the base information did not overwrite the version byte set before it.
    EXPECT_EQ(0xFF, ver.ctc_ver);
}

// Covers the auto-find list of one PON: the event a new stamp posts, aging, the different starting
// points of the searches, and deletes that flush the record.
TEST_F(OnuDb, AutoFindListEventsAndDeletions) {
    discover(1, kMac);
    discover(9, kMac2);
    g_events.clear();
    qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(0, 1, 1, 0); // no event for 0
    EXPECT_TRUE(g_events.empty());
    qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(0, 1, 1, 800);
    // ONU 255 stands for an LLID without an ONU id. The MAC is split over the last two fields, its
    // last two bytes first as 4455 and then the first four, where 00112233 prints without its
    // leading zeros.
    EXPECT_EQ(std::vector<std::string>{"1/255 06050003 0 4455 112233"}, g_events);
    qel_pon_drv_onu_db_llid_info_tbl_set_autofind_ts(0, 1, 9, 600);
    // Aging 300 at uptime 1000: threshold 700.
    EXPECT_EQ(1u, qel_pon_drv_onu_db_llid_info_tbl_get_autofind_num(0, 1));
    qel_epon_drv_db_sys_autofind_aging_set(0);
    // An aging time of 0 switches aging off, so both stamps count.
    EXPECT_EQ(2u, qel_pon_drv_onu_db_llid_info_tbl_get_autofind_num(0, 1));
    qel_epon_drv_db_sys_autofind_aging_set(300);
    g_now = 100; // uptime below the aging time: every non-zero stamp counts
    EXPECT_EQ(2u, qel_pon_drv_onu_db_llid_info_tbl_get_autofind_num(0, 1));
    // A lost link stays on the list.
    qel_pon_drv_onu_db_llid_info_tbl_set_status(0, 1, 9, LLID_STATUS_LOST);
    uint8_t llid = 5;
    llid_info info;
    EXPECT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_get_first_autofind(0, 1, &llid, &info));
    // The search starts at the LLID passed in and returns the match through the same variable.
    EXPECT_EQ(9, llid);
    llid = 10;
    EXPECT_EQ(16u, qel_pon_drv_onu_db_llid_info_tbl_get_first_autofind(0, 1, &llid, &info));
    // A search without a match leaves the variable at 64, one past the last LLID, where a loop
    // over the list would end.
    EXPECT_EQ(64, llid);
    llid = 40; // ignored: the MAC search starts at 0
    EXPECT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_get_autofind_by_mac(0, 1, kMac, &llid, nullptr));
    EXPECT_EQ(1, llid);
    llid = 2;
    // This MAC search does start at the LLID given, so from 2 it misses the record at 1.
    EXPECT_EQ(16u, qel_pon_drv_onu_db_llid_info_tbl_get_by_mac(0, 1, kMac, &llid, nullptr));
    EXPECT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_del_autofind_by_mac(0, 1, kMac));
    // The delete by MAC has already taken LLID 1 off the list, so a second delete finds nothing.
    EXPECT_EQ(16u, qel_pon_drv_onu_db_llid_info_tbl_del_autofind_by_llid(0, 1, 1));
    llid = 0;
    EXPECT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_del_first_autofind(0, 1, &llid));
    EXPECT_EQ(9, llid);
    EXPECT_EQ((std::vector<std::string>{"flush 1", "flush 9"}), g_chip);
    uint8_t status = 9;
    qel_pon_drv_onu_db_llid_info_tbl_get_status(0, 1, 9, &status);
    // Taking an LLID off the list also resets its status, here from lost to 0.
    EXPECT_EQ(0, status);
}

TEST_F(OnuDb, LlidLookupByLoidComparesThePasswordOnlyWhenGiven) {
    onu_loid_info l{};
    memcpy(l.loid, "LOID-Q", 6);
    memcpy(l.password, "pw", 2);
    qel_pon_drv_onu_db_llid_info_tbl_set_loid(0, 2, 20, &l);
    qel_pon_drv_onu_db_llid_info_tbl_set_status(0, 2, 20, LLID_STATUS_DISCOVERED);
    char loid[ONU_LOID_LEN] = "LOID-Q", none[ONU_PASSWORD_LEN] = {}, wrong[ONU_PASSWORD_LEN] = "x";
    uint8_t llid = 0;
    EXPECT_EQ(0u,
              qel_pon_drv_onu_db_llid_info_tbl_get_first_by_loid(0, 2, loid, none, &llid, nullptr));
    EXPECT_EQ(20, llid);
    // The variable now holds 20 from the first search, so it is set back to start again from the
    // beginning.
    llid = 0;
    EXPECT_EQ(
        16u, qel_pon_drv_onu_db_llid_info_tbl_get_first_by_loid(0, 2, loid, wrong, &llid, nullptr));
}

// An operation counts as supported for an ONU model until more than ten failures have been
// reported for it. One success restores it, and after enough time the model is forgotten.
TEST_F(OnuDb, ModelCapabilityLearning) {
    ctc_onu_base_info base{};
    memcpy(base.onu_model, "HG8X", 4);
    qel_pon_drv_onu_db_llid_info_tbl_set_base_info(0, 0, 1, &base);
    qel_pon_drv_onu_db_llid_info_tbl_set_status(0, 0, 1, LLID_STATUS_DISCOVERED);
    uint8_t ok = 9;
    EXPECT_EQ(16u, qel_epon_drv_onu_db_onu_is_oam_support(0, 0, 2, 0, &ok));
    // The lookup fails for an LLID without a record, but the output is still set to supported.
    EXPECT_EQ(1, ok);
    for (int i = 0; i < 10; i++) qel_epon_drv_onu_db_onu_set_oam_support(0, 0, 1, 0, 0);
    EXPECT_EQ(0u, qel_epon_drv_onu_db_onu_is_oam_support(0, 0, 1, 0, &ok));
    EXPECT_EQ(1, ok); // ten failures leave it supported
    // The eleventh failure in a row is the one that turns the operation off.
    qel_epon_drv_onu_db_onu_set_oam_support(0, 0, 1, 0, 0);
    EXPECT_EQ(0u, qel_epon_drv_onu_db_onu_is_oam_support(0, 0, 1, 0, &ok));
    EXPECT_EQ(0, ok);
    EXPECT_EQ(0u, qel_epon_drv_onu_db_onu_is_oam_support(0, 0, 1, 1, &ok));
    EXPECT_EQ(1, ok); // the other operation
    // A single success is enough to undo the eleven failures.
    qel_epon_drv_onu_db_onu_set_oam_support(0, 0, 1, 0, 1);
    EXPECT_EQ(0u, qel_epon_drv_onu_db_onu_is_oam_support(0, 0, 1, 0, &ok));
    EXPECT_EQ(1, ok);
    // Makes the operation unsupported again, so that a later answer of 1 can come only from
    // forgetting the model.
    for (int i = 0; i < 11; i++) qel_epon_drv_onu_db_onu_set_oam_support(0, 0, 1, 0, 0);
    g_now += 301; // the next query forgets the model
    EXPECT_EQ(0u, qel_epon_drv_onu_db_onu_is_oam_support(0, 0, 1, 0, &ok));
    EXPECT_EQ(1, ok);
    EXPECT_EQ(0, onu_model_cap_tbl.entries[0].in_use);
}

// Each of the four threads works on its own port, so its results are predictable, while all of
// them share the entries, the free queue and the semaphore.
TEST_F(OnuDb, AccessorsOfManyThreadsKeepTheTableConsistent) {
    std::vector<std::thread> threads;
    for (uint8_t port = 0; port < 4; port++)
        threads.emplace_back([port] {
            for (int round = 0; round < 50; round++) {
                // The port number is part of the address, so the threads never use the same key.
                uint8_t mac[6] = {2, port, 0, 0, 0, 0}, id = 0;
                for (uint8_t i = 0; i < 8; i++) {
                    mac[5] = i;
                    // Each round ends with its ONUs deleted, so confirm finds ids 0 to 7 free
                    // again and must succeed.
                    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_confirm_mac(port, mac, 0, 0,
                                                                                   0, 0, &id));
                    uint16_t unit;
                    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_check_mac(port, mac, &unit));
                    qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(port, id, i, 1);
                }
                // This walk covers the whole table, so it touches entries that the other threads
                // are adding and deleting.
                qel_pon_drv_onu_db_onu_auth_info_tbl_set_line_profile_cfg_bit(0, ONU_ITEM_FEC);
                // Takes the ONUs offline together, so the deletes that follow meet offline entries
                // and the online count must already have gone down.
                qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_flag_all(port);
                for (uint8_t i = 0; i < 8; i++)
                    qel_pon_drv_onu_db_onu_auth_info_tbl_del(port, i, 1);
            }
        });
    // The checks below read the table without the semaphore, so all threads must have ended first.
    for (auto &t : threads) t.join();
    for (uint8_t port = 0; port < 4; port++) {
        EXPECT_EQ(0, p_auth_info_tbl->authed_count[port]);
        EXPECT_EQ(0, p_auth_info_tbl->online_count[port]);
    }
    uint32_t free_entries = 0;
    // Walks the free queue by hand. All 8 * 64 = 512 entries must be back in it; a lost entry
    // would make the count too small and a doubly returned one would spoil the list.
    for (drv_queue_node *n = p_auth_info_tbl->free_queue.head; n; n = n->next) free_entries++;
    EXPECT_EQ(512u, free_entries);
}

// Sends the same operations through the generic adapter calls, to check that the buffers are laid
// out as the tables expect and that error codes come back unchanged.
TEST_F(OnuDb, AdapterCasesReachTheTables) {
    ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(5, 9, kMac, 0, 0, 3, 4));
    // The request carries the port in byte 0 and the MAC in bytes 5 to 10. The answer is written
    // into the same buffer, with the port in byte 2 and the ONU id in byte 3.
    uint8_t b[40] = {5};
    memcpy(b + 5, kMac, 6);
    EXPECT_EQ(0u, qel_epon_hw_olt_get(5, OLT_GET_ONU_BY_MAC, b));
    EXPECT_EQ(5, b[0]);
    EXPECT_EQ(0, b[1]);
    EXPECT_EQ(5, b[2]);
    EXPECT_EQ(9, b[3]);
    uint8_t miss[40] = {4};
    memcpy(miss + 5, kMac, 6);
    EXPECT_EQ(19u, qel_epon_hw_olt_get(4, OLT_GET_ONU_BY_MAC, miss));
    EXPECT_EQ(0, miss[3]); // nothing written on a failure
    char desc[100];
    // Fills 99 characters with a terminator at the very end, so the text is longer than the entry
    // can store. It must be cut to 64 characters and still end properly for strlen.
    memset(desc, 'd', sizeof desc);
    desc[99] = 0;
    EXPECT_EQ(0u, qel_epon_hw_onu_set(5, 9, ONU_SET_DESC, desc));
    EXPECT_EQ(64u, strlen(entry(5, 9)->ident.desc));
    uint8_t flag = 1;
    EXPECT_EQ(0u, qel_epon_hw_onu_set(5, 9, ONU_SET_DEACTIVE, &flag));
    // Cleared so that the 1 checked below must come from the get and not from the earlier set.
    flag = 0;
    EXPECT_EQ(0u, qel_epon_hw_onu_get(5, 9, ONU_GET_DEACTIVE, &flag));
    EXPECT_EQ(1, flag);
    onu_auth_profile_ids ids{};
    EXPECT_EQ(0u, qel_epon_hw_onu_get(5, 9, ONU_GET_PROFILE_BINDINGS, &ids));
    EXPECT_EQ(3, ids.line_profile_id);
    EXPECT_EQ(4, ids.srv_profile_id);
    EXPECT_EQ(19u, qel_epon_hw_onu_get(5, 10, ONU_GET_PROFILE_BINDINGS, &ids));
}

} // namespace
