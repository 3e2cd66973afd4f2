// The ONU configuration store through the adapter's ONU, ONU-port and OLT identifiers, against
// the real authorisation table and profile stores: every item's set, get back, clear and the
// pending marks the push reads; the special forms; the bind counts of profile moves; the UNI port
// VLAN and multicast settings and the VLAN-pool advance.
#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/ponStart.h"
#include "core/utilities.h"
#include "driver/eponCmdId.h"
#include "driver/eponDrvProfile.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "driver/hwAdapter.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"
#include "tests/driver/profile_stores.h"

// Doubles of the neighbours the store calls and that are not built yet here: the VLAN pools,
// the LLID multicast VLAN operation and the record's restore. They record each call.
namespace {
// Tests compare the whole vector, so a missing call, an extra call and a wrong order all fail. The
// text of each entry is therefore part of what the tests expect, and a changed format in a double
// means changed expectations.
std::vector<std::string> g_calls;
// Answers the doubles give for a VLAN request, a pool binding and the multicast VLAN operation. A
// test sets one to a non-zero value to play a refusal, and SetUp puts all three back to 0. Giving
// back a binding or a VLAN cannot be made to fail here.
uint32_t g_request_rc = 0, g_plus_rc = 0, g_mvlan_rc = 0;
// SetUp does not reset this value, so a test that depends on the VLAN handed out sets it itself,
// as the pool advance test does with 55.
uint16_t g_next_vlan = 100;
struct Raised {
    uint32_t port, onu, id, clear, sub, value;
};
std::vector<Raised> g_raised;
// Stands in as the handler of alarm messages, registered once in SetUpTestSuite. It keeps the
// arguments as they come and answers 0, so a test can count the messages and look at their fields.
uint32_t raise_record(uint32_t port, uint32_t onu, uint32_t id, uint32_t clear, uint32_t sub,
                      uint32_t value) {
    g_raised.push_back({port, onu, id, clear, sub, value});
    return 0;
}
void call(const std::string &s) {
    g_calls.push_back(s);
}
} // namespace

extern "C" {
// The linker's wrap option redirects references to the unprefixed name to this function. The
// prefix, the C linkage and the signature therefore have to stay in step with the wrapped
// function, and each double needs its own option in the build.
uint32_t __wrap_qel_epon_drv_vlanpool_bind_plus(uint8_t pool) {
    call("plus " + std::to_string(pool));
    return g_plus_rc;
}
uint32_t __wrap_qel_epon_drv_vlanpool_bind_minus(uint8_t pool) {
    call("minus " + std::to_string(pool));
    return 0;
}
uint32_t __wrap_qel_epon_drv_vlanpool_vid_request(uint8_t port, uint8_t pool, uint16_t *vlan) {
    call("request " + std::to_string(port) + " " + std::to_string(pool));
    // A refused request leaves the caller's variable untouched, so a caller that used it after a
    // failure would be working with whatever it held before.
    if (g_request_rc == 0) *vlan = g_next_vlan;
    return g_request_rc;
}
uint32_t __wrap_qel_epon_drv_vlanpool_vid_release(uint8_t port, uint8_t pool, uint16_t vlan) {
    call("release " + std::to_string(port) + " " + std::to_string(pool) + " " +
         std::to_string(vlan));
    return 0;
}
// Only the first VLAN of the list goes into the log, which is enough for the single-VLAN changes
// tested here. An op of 1 appears for an added VLAN and 0 for a deleted one.
uint32_t __wrap_qel_epon_drv_llid_port_set_mvlan(uint8_t dev, uint8_t pon, uint8_t llid,
                                                 uint8_t uni, uint8_t op, const uint16_t *list) {
    call("mvlan " + std::to_string(dev) + "-" + std::to_string(pon) + "-" + std::to_string(llid) +
         " uni " + std::to_string(uni) + " op " + std::to_string(op) + " vlan " +
         std::to_string(list[0]));
    return g_mvlan_rc;
}
// The double leaves the record alone. A test can see that a restore was asked for, but not its
// effect on the pending words, which the whole-record tests check.
void __wrap_qel_epon_drv_onu_db_onu_cfg_restore(uint8_t port, uint8_t onu) {
    call("restore " + std::to_string(port) + " " + std::to_string(onu));
}
}

namespace {

// Profiles 5, 6, 3 and 2 are made in SetUpTestSuite, while optical alarm profile 4 is left out on
// purpose of the absent-profile check. UNI 1 suits both port kinds of the item table: it exists
// among the four Ethernet and among the two POTS ports, which an index of 2 would not.
constexpr uint16_t kLine = 5, kSrv = 6, kSla = 3, kAlarm = 2, kOptical = 4;
constexpr uint8_t kPort = 3, kOnu = 7, kUni = 1;

// The null pointers leave out the outputs that are not wanted. The return code is dropped and the
// count starts at 0, so a lookup that fails without writing reads as no bindings rather than as an
// error. The three counters below work the same way.
uint32_t count_line(uint16_t n) {
    uint32_t c = 0;
    gax_gpon_lineprofile_get(n, nullptr, &c, nullptr);
    return c;
}
uint32_t count_srv(uint16_t n) {
    uint32_t c = 0;
    gax_gpon_srvprofile_get(n, nullptr, &c, nullptr);
    return c;
}
uint32_t count_sla(uint16_t n) {
    uint32_t c = 0;
    qel_epon_slaprofile_get(n, nullptr, &c, nullptr);
    return c;
}
uint32_t count_alarm(uint16_t n) {
    uint32_t c = 0;
    qel_epon_alarmprofile_get(n, nullptr, &c, nullptr);
    return c;
}

// The record of a live entry, for setting up states the store's forms start from.
onu_cfg_record &rec(uint8_t port, uint8_t onu) {
    // Entries lie port by port: port 3, ONU 7 with 64 ONUs per port is index 3 * 64 + 7 = 199. The
    // pointer is followed without a test, so the entry must be live. The reference goes straight
    // into the table, and writes through it bypass the checks of the store.
    return p_auth_info_tbl->index[port * p_auth_info_tbl->port_onus + onu]->cfg;
}

// What the push would read: the record copy of ONU get 205.
onu_cfg_record copy(uint8_t port, uint8_t onu) {
    // The record starts zeroed, so a failed read yields zeros and not stack contents. The check
    // has to be an EXPECT, because a fatal googletest assertion can only be used in a function
    // that returns void.
    onu_cfg_record c{};
    EXPECT_EQ(0u, qel_epon_hw_onu_get(port, onu, ONU_GET_CFG_RECORD, &c));
    return c;
}

// Output buffers for one checkout, with widths that follow its pointer arguments: 32-bit words for
// the ONU and the Ethernet ports, 8-bit words for CATV and POTS. The zero defaults make a word
// that checkout did not write read as nothing pending.
struct Pending {
    uint32_t onu = 0, eth[4] = {};
    uint8_t catv = 0, pots[2] = {};
    onu_cfg_record copy{};
};
// This read is destructive: it hands out the pending words and empties them in the record. A test
// therefore calls it once to drain earlier changes, and again to see what the step under test
// marked.
uint32_t checkout(uint8_t port, uint8_t onu, Pending &p) {
    return qel_epon_drv_onu_db_onu_cfg_checkout(port, onu, &p.onu, p.eth, &p.catv, p.pots, &p.copy);
}

class Store : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        start_profiles_and_db();
        // The two tables have to agree in size, because a port number is turned into a device and
        // a PON for the first and used directly in the second: 2 * 4 gives the 8 ports, with 64
        // entries on each.
        qel_epon_drv_onu_db_llid_info_tbl_init(2, 4, 64);
        qel_epon_drv_onu_db_auth_info_tbl_init(8, 64);
        qel_epon_hw_api_func_init();
        qel_epon_drv_onu_db_cfg_cmd_init();
        qel_epon_hw_assign_msg_handle(nullptr, raise_record, PON_MSG_TYPE_ALARM, nullptr);
        uint16_t n = kLine;
        gax_gpon_lineprofile_enter(&n, nullptr);
        n = kSrv;
        gax_gpon_srvprofile_enter(&n, nullptr);
        n = kSla;
        qel_epon_slaprofile_enter(&n, nullptr);
        qel_epon_alarmprofile_add_by_id_and_name(kAlarm, "alarm2");
        // The ONUs follow service profile 0: four Ethernet, two POTS and one CATV port.
        srv_profile_cfg prof{};
        // The profile is read first so that only its capability changes when it is written back.
        // The change lasts for the whole suite, and the adapter's port checks rely on it for ONUs
        // that follow profile 0.
        gax_gpon_srvprofile_get(0, nullptr, nullptr, &prof);
        prof.cap = srv_profile_cap{1, 0, 4, 0, 2, 0};
        gax_gpon_srvprofile_set(0, &prof);
    }
    void SetUp() override {
        // The comparison passes only when the existence query answers non-zero. It stops a test
        // early if another one removed a shared profile, since a fatal failure in SetUp keeps the
        // test body from running.
        ASSERT_EQ(0u, gax_gpon_lineprofile_is_exist(kLine) == 0 ? 1u : 0u);
        ASSERT_EQ(0u, gax_gpon_srvprofile_is_exist(kSrv) == 0 ? 1u : 0u);
        fresh(kPort, kOnu);
        // The logs are emptied after the entry is made, so any call that deleting or adding it
        // causes is not taken for one made by the test.
        g_calls.clear();
        g_raised.clear();
        g_request_rc = g_plus_rc = g_mvlan_rc = 0;
        gax_customer_code = 0;
        // Zero means that the saved configuration is still being replayed, a state that relaxes
        // the native VLAN rules. Both globals outlive a test, so they are put back here for tests
        // that change them.
        g_ulapp_config_restore_complete = 0;
    }
    // Only the standard ONU is removed here. A test that adds another one, such as ONU 9 or 20,
    // has to delete it itself, or later tests that walk the live ONUs of the port would find it.
    void TearDown() override { qel_pon_drv_onu_db_onu_auth_info_tbl_del(kPort, kOnu, 1); }
    // An authorised, offline ONU whose record holds what the record's init leaves.
    void fresh(uint8_t port, uint8_t onu) {
        // The entry is removed before it is added so that nothing of an earlier record survives.
        // The result is ignored because there may be no entry yet. Tests with a table of cases
        // call this between rows for the same reason.
        qel_pon_drv_onu_db_onu_auth_info_tbl_del(port, onu, 1);
        // The last two bytes are the port and the ONU, which gives each entry its own MAC. Two
        // ONUs of one test can then be authorised side by side.
        uint8_t mac[6] = {0, 0x10, 0x20, 0x30, port, onu};
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_add_mac(port, onu, mac, 0, 0, 0, 0));
        onu_cfg_record &c = rec(port, onu);
        // Only the non-zero defaults are written by hand. Unlike the real init this marks nothing
        // pending, so a checkout of a fresh entry answers 8. The two pool marks say that no VLAN
        // is allocated, which keeps the pool advance from releasing one that was not taken.
        c.mc_mode = 127;
        for (onu_eth_port_cfg &p : c.eth) {
            p.vlan.alloc_pool_id = ONU_POOL_NONE;
            p.vlan.alloc_vlan = ONU_POOL_VLAN_NONE;
        }
    }
    // Needs an entry that already exists. The online flag ties the ONU to an LLID, which
    // operations sent to the device use later, and the state is written by hand because no
    // registration runs here.
    void online(uint8_t port, uint8_t onu, uint8_t llid) {
        ASSERT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_online_flag(port, onu, llid, 1));
        rec(port, onu).ar_state = AR;
    }
};

// ---- Wiring ----

TEST_F(Store, EveryStoreIdentifierHasItsCase) {
    // The store identifiers of the four ONU tables and the OLT ones the store serves.
    const std::vector<uint32_t> onu_set = {
        103, 104, 106, 107, 109, 113, 114, 116, 118, 119, 120, 122, 123, 124, 125, 127,
        128, 129, 130, 132, 133, 134, 135, 137, 139, 141, 142, 143, 144, 185, 187, 191,
        207, 208, 209, 211, 212, 213, 215, 217, 219, 274, 275, 276, 277, 279, 283, 285};
    const std::vector<uint32_t> onu_get = {103, 105, 108, 110, 115, 117, 121, 126, 136, 138, 140,
                                           186, 192, 201, 202, 210, 214, 216, 218, 220, 267};
    const std::vector<uint32_t> port_set = {146, 147, 149, 150, 151, 153, 154, 156, 157, 158,
                                            159, 160, 161, 162, 164, 166, 167, 168, 170, 171,
                                            173, 174, 194, 195, 196, 197, 222, 280, 281, 282};
    const std::vector<uint32_t> port_get = {148, 163, 165, 172, 175, 198, 200, 223};
    online(kPort, kOnu, 30);
    // The same buffer serves as input and output, so it has to hold the largest answer of the
    // identifiers listed. It is zeroed before each call to keep one answer from becoming the next
    // request.
    static uint8_t buf[8192];
    for (uint32_t id : onu_set) {
        memset(buf, 0, sizeof buf);
        // Answer 6 means that no case exists for the identifier. Other errors are accepted,
        // because a zeroed buffer is not a valid request for each item and this test looks only at
        // the wiring.
        EXPECT_NE(6u, qel_epon_hw_onu_set(kPort, kOnu, id, buf)) << "ONU set " << id;
    }
    for (uint32_t id : onu_get) {
        memset(buf, 0, sizeof buf);
        EXPECT_NE(6u, qel_epon_hw_onu_get(kPort, kOnu, id, buf)) << "ONU get " << id;
    }
    for (uint32_t id : port_set) {
        memset(buf, 0, sizeof buf);
        // UNI port 0 exists for Ethernet, POTS and CATV alike, so one index serves the whole list.
        EXPECT_NE(6u, qel_epon_hw_onu_port_set(kPort, kOnu, 0, id, buf)) << "port set " << id;
    }
    for (uint32_t id : port_get) {
        memset(buf, 0, sizeof buf);
        EXPECT_NE(6u, qel_epon_hw_onu_port_get(kPort, kOnu, 0, id, buf)) << "port get " << id;
    }
    for (uint32_t id : {OLT_GET_PREDETERMINE_PROFILE, OLT_GET_ONU_BW_FIRST, OLT_GET_ONU_BW}) {
        memset(buf, 0, sizeof buf);
        EXPECT_NE(6u, qel_epon_hw_olt_get(kPort, id, buf)) << "OLT get " << id;
    }
    memset(buf, 0, sizeof buf);
    EXPECT_NE(6u, qel_epon_hw_olt_set(kPort, OLT_SET_PREDETERMINE_PROFILE, buf));
}

// ---- Every row of the store ----

enum Blk { B_ONU, B_ETH, B_CATV, B_POTS };
// How a set treats a value that is already stored. COMMON answers 8 only if the item's own bit is
// set as well, so a value equal to the default can still be made the ONU's own. VALUE compares the
// value alone and answers 8 even without the own bit. ALWAYS stores again, answers 0 and starts a
// new retry series.
enum SetTest { COMMON, VALUE, ALWAYS };
// What a get does after the item was cleared. With G_OWN it answers 10 because the ONU has no
// value of its own, G_OWN_ZERO also writes zero to the buffer, and for G_NONE the test makes no
// such check.
enum GetTest { G_NONE, G_OWN, G_OWN_ZERO };

// One row describes an item well enough for a single test to drive it: the identifiers that reach
// it, where its bytes lie inside its block, its bit in the item words and how set, get and clear
// answer in the special cases. A bit of 0 means that the value is stored but has no item word to
// mark, so a checkout finds nothing to hand out.
struct Item {
    const char *name;
    uint8_t set_table;
    uint32_t set_cmd, clear_cmd; // clear 0: none
    uint32_t get_cmd;            // 0: none (ONU-wide get in the ONU-get table, port get in PG)
    uint8_t get_table;
    Blk blk;
    size_t off, size;
    uint32_t bit;
    SetTest test;
    GetTest get_test;
    uint32_t clear_miss; // clear of an item not configured
};

// Each of these macros fills two members of a row, the offset and the size, which is why a row
// shows one column fewer than the struct has members. Taking both from the record type keeps the
// table right when a field moves or grows.
#define ONU_F(f)  offsetof(onu_cfg_record, f), sizeof(onu_cfg_record::f)
#define ETH_F(f)  offsetof(onu_eth_port_cfg, f), sizeof(onu_eth_port_cfg::f)
#define POTS_F(f) offsetof(onu_pots_port_cfg, f), sizeof(onu_pots_port_cfg::f)

constexpr uint8_t S = HW_ONU_SET, G = HW_ONU_GET, PS = HW_ONU_PORT_SET, PG = HW_ONU_PORT_GET;

// A new compare-and-store item needs a row here and no code. The two ring rows with bit 0x200
// share one item, so a change of either value sends both out under the same bit. Items with rules
// of their own, such as lists, profile bindings and operational states, have separate tests
// further down.
const Item kItems[] = {
    {"fec", S, 127, 128, 0, 0, B_ONU, ONU_F(fec), 0x80, COMMON, G_NONE, 8},
    {"encrypt", S, 132, 133, 134, S, B_ONU, ONU_F(encrypt), 0x100, COMMON, G_NONE, 8},
    {"ring check", S, 135, 0, 136, G, B_ONU, ONU_F(ring_check), 0x200, COMMON, G_NONE, 8},
    {"ring shutdown", S, 137, 0, 138, G, B_ONU, ONU_F(ring_auto_shutdown), 0x200, COMMON, G_NONE,
     8},
    {"ring deactivate", S, 139, 0, 140, G, B_ONU, ONU_F(ring_auto_deactivate), 0, VALUE, G_NONE, 8},
    {"port isolate", S, 141, 0, 0, 0, B_ONU, ONU_F(port_isolate), 0x400, COMMON, G_NONE, 8},
    {"mac aging", S, 142, 0, 0, 0, B_ONU, ONU_F(mac_aging), 0x800, COMMON, G_NONE, 8},
    {"fast leave", S, 143, 144, 0, 0, B_ONU, ONU_F(mc_fast_leave), 0x1000, COMMON, G_NONE, 8},
    {"dn bw", S, 124, 125, 126, G, B_ONU, ONU_F(dn_bw), 0x40, COMMON, G_OWN, 10},
    {"dba", S, 122, 123, 0, 0, B_ONU, ONU_F(dba), 0x20, COMMON, G_NONE, 8},
    {"snmp", S, 106, 107, 108, G, B_ONU, ONU_F(snmp_cfg), 0x4, COMMON, G_OWN, 8},
    {"mac limit", S, 285, 0, 0, 0, B_ONU, ONU_F(mac_limit), 0x2000000, VALUE, G_NONE, 8},
    {"optical alarm", S, 191, 0, 192, G, B_ONU, ONU_F(optical_alarm), 0x8000, COMMON, G_NONE, 8},
    {"stat alarm", S, 219, 0, 220, G, B_ONU, ONU_F(stat_alarm), 0x4000, ALWAYS, G_NONE, 8},
    {"fax modem", S, 274, 0, 0, 0, B_ONU, ONU_F(voip_fax_modem), 0x20000, COMMON, G_NONE, 8},
    {"voip global", S, 275, 0, 0, 0, B_ONU, ONU_F(voip_global), 0x40000, COMMON, G_NONE, 8},
    {"h248", S, 276, 0, 0, 0, B_ONU, ONU_F(voip_h248), 0x80000, COMMON, G_NONE, 8},
    {"rtp tid", S, 277, 0, 0, 0, B_ONU, ONU_F(voip_rtp_tid), 0x100000, COMMON, G_NONE, 8},
    {"sip", S, 279, 0, 0, 0, B_ONU, ONU_F(voip_sip), 0x200000, COMMON, G_NONE, 8},
    {"digit map", S, 283, 0, 0, 0, B_ONU, ONU_F(voip_digit_map), 0x800000, ALWAYS, G_NONE, 8},
    {"speed duplex", PS, 154, 0, 0, 0, B_ETH, ETH_F(speed_duplex), 0x8, VALUE, G_NONE, 8},
    {"flow control", PS, 156, 0, 0, 0, B_ETH, ETH_F(flow_control), 0x10, VALUE, G_NONE, 8},
    {"max mac", PS, 167, 168, 0, 0, B_ETH, ETH_F(max_mac), 0x200, COMMON, G_NONE, 8},
    {"mc max group", PS, 164, 166, 165, PG, B_ETH, ETH_F(mc_max_group), 0x100, COMMON, G_OWN_ZERO,
     8},
    {"up policing", PS, 170, 171, 172, PG, B_ETH, ETH_F(up_policing), 0x400, COMMON, G_OWN, 8},
    {"dn policing", PS, 173, 174, 175, PG, B_ETH, ETH_F(dn_policing), 0x800, COMMON, G_OWN, 8},
    {"storm control", PS, 159, 0, 0, 0, B_ETH, ETH_F(storm_ctrl), 0x20, VALUE, G_NONE, 8},
    {"classification", PS, 194, 0, 198, PG, B_ETH, ETH_F(classif_id), 0x4000, COMMON, G_NONE, 8},
    {"port stat alarm", PS, 222, 0, 223, PG, B_ETH, ETH_F(stat_alarm), 0x2000, ALWAYS, G_NONE, 8},
    {"pots admin", PS, 280, 0, 0, 0, B_POTS, POTS_F(admin), 0x1, COMMON, G_NONE, 8},
    {"h248 user tid", PS, 281, 0, 0, 0, B_POTS, POTS_F(h248_user_tid), 0x2, COMMON, G_NONE, 8},
    {"sip user", PS, 282, 0, 0, 0, B_POTS, POTS_F(sip_user), 0x4, COMMON, G_NONE, 8},
};

// The UNI port is passed only for the port table, since an ONU-wide identifier has no port
// argument.
uint32_t set_cmd(uint8_t table, uint32_t cmd, void *buf) {
    return table == S ? qel_epon_hw_onu_set(kPort, kOnu, cmd, buf)
                      : qel_epon_hw_onu_port_set(kPort, kOnu, kUni, cmd, buf);
}
// Reading goes through the set dispatcher for rows whose read identifier sits in the ONU-set
// table, as with encrypt, where set command 134 fills the buffer instead of storing it.
uint32_t get_cmd(uint8_t table, uint32_t cmd, void *buf) {
    switch (table) {
    case S: return qel_epon_hw_onu_set(kPort, kOnu, cmd, buf);
    case G: return qel_epon_hw_onu_get(kPort, kOnu, cmd, buf);
    default: return qel_epon_hw_onu_port_get(kPort, kOnu, kUni, cmd, buf);
    }
}

// Field bytes and the item words of the item's block in a record copy.
struct View {
    // Points into the record that was passed to view, so that record has to live as long as the
    // bytes are read. The words and the retry count are plain copies.
    const uint8_t *base;
    uint32_t own, pending;
    uint8_t retry;
};
// Brings the three block types to one shape so that the test can treat the rows alike. The
// narrower POTS words widen to 32 bits without loss, and each pointer is the start of the block
// that the row's offset was measured from.
View view(const onu_cfg_record &c, Blk b) {
    switch (b) {
    case B_ETH: {
        const onu_eth_port_cfg &p = c.eth[kUni];
        return {reinterpret_cast<const uint8_t *>(&p), p.own_items, p.pending_items, p.retry_count};
    }
    case B_POTS: {
        const onu_pots_port_cfg &p = c.pots[kUni];
        return {reinterpret_cast<const uint8_t *>(&p), p.own_items, p.pending_items, p.retry_count};
    }
    default:
        return {reinterpret_cast<const uint8_t *>(&c), c.own_items, c.pending_items, c.retry_count};
    }
}
// Gives a pointer into the live record rather than a copy, so the test can plant a count and then
// see whether a set resets it. Passing a copy would change nothing the store can see.
uint8_t *retry_of(onu_cfg_record &c, Blk b) {
    return b == B_ETH    ? &c.eth[kUni].retry_count
           : b == B_POTS ? &c.pots[kUni].retry_count
                         : &c.retry_count;
}
// Has no POTS case, so a POTS row would get the ONU-wide word. The caller keeps such rows out.
uint32_t *own_of(onu_cfg_record &c, Blk b) {
    return b == B_ETH ? &c.eth[kUni].own_items : &c.own_items;
}
uint32_t pending_of(const Pending &p, Blk b) {
    return b == B_ETH ? p.eth[kUni] : b == B_POTS ? p.pots[kUni] : p.onu;
}

TEST_F(Store, EveryItemSetsGetsBackClearsAndMarksItsPendingBit) {
    for (const Item &it : kItems) {
        SCOPED_TRACE(it.name);
        // Each row starts from a new entry. Otherwise rows that share a bit, or values left by an
        // earlier row, could make a first set look like a repeat and answer 8.
        fresh(kPort, kOnu);
        Pending drained;
        checkout(kPort, kOnu, drained);
        uint8_t val[1100];
        // The pattern runs from 0x41 to 0x41 + 22 = 0x57 and holds no zero byte, so it differs
        // from a fresh field in every byte and text fields are filled to the end. The buffer has
        // to be at least as long as the largest item.
        for (size_t i = 0; i < sizeof val; i++) val[i] = static_cast<uint8_t>(0x41 + i % 23);
        // The store keeps the last byte of this text as a terminator. An unterminated pattern
        // would come back different in that byte and fail the comparison below.
        if (it.set_cmd == ONU_SET_SIP_DIGIT_MAP) val[it.size - 1] = 0; // a text ends in a NUL
        *retry_of(rec(kPort, kOnu), it.blk) = 2;

        // A set that changes something does four things together: it stores the bytes, marks the
        // item as the ONU's own, marks it pending and resets the retry count, here from 2 to 0, so
        // the new value gets a full series of attempts.
        ASSERT_EQ(0u, set_cmd(it.set_table, it.set_cmd, val));
        onu_cfg_record c = copy(kPort, kOnu);
        View v = view(c, it.blk);
        EXPECT_EQ(0, memcmp(v.base + it.off, val, it.size)) << "stored value";
        EXPECT_EQ(it.bit, v.own & it.bit);
        EXPECT_EQ(it.bit, v.pending & it.bit);
        EXPECT_EQ(0, v.retry);

        // The same value again: already configured, nothing moves.
        *retry_of(rec(kPort, kOnu), it.blk) = 1;
        EXPECT_EQ(it.test == ALWAYS ? 0u : 8u, set_cmd(it.set_table, it.set_cmd, val));
        // The planted count of 1 tells the two outcomes apart: a set answered with 8 leaves it,
        // while one that stores again brings it to 0.
        EXPECT_EQ(it.test == ALWAYS ? 0 : 1, view(copy(kPort, kOnu), it.blk).retry);
        // A row without an item bit has no own mark to remove, and the POTS words are not
        // reachable through own_of, so both are skipped.
        if (it.bit && it.blk != B_POTS) {
            // Without its own bit a common item is stored again; a value item is not.
            *own_of(rec(kPort, kOnu), it.blk) &= ~it.bit;
            EXPECT_EQ(it.test == VALUE ? 8u : 0u, set_cmd(it.set_table, it.set_cmd, val));
        }

        if (it.get_cmd) {
            uint8_t out[1100] = {};
            ASSERT_EQ(0u, get_cmd(it.get_table, it.get_cmd, out));
            EXPECT_EQ(0, memcmp(out, val, it.size)) << "read back";
        }

        Pending p;
        // The checkout also empties the pending word before the clear is tried. Without that step
        // the pending bit seen after the clear could be the one left by the set.
        ASSERT_EQ(it.bit ? 0u : 8u, checkout(kPort, kOnu, p)) << "a value without an item bit";
        EXPECT_EQ(it.bit, pending_of(p, it.blk) & it.bit) << "handed to the push";
        EXPECT_EQ(0u, view(copy(kPort, kOnu), it.blk).pending) << "taken out of the record";
        if (it.bit) {
            EXPECT_EQ(8u, checkout(kPort, kOnu, p)) << "nothing left";
        }

        if (it.clear_cmd) {
            // A clear takes no value, so the buffer may be null. It undoes the own mark and zeroes
            // the field but still marks the item pending, because the device must be sent the
            // value that applies now.
            ASSERT_EQ(0u, set_cmd(it.set_table, it.clear_cmd, nullptr));
            c = copy(kPort, kOnu);
            v = view(c, it.blk);
            std::vector<uint8_t> zero(it.size, 0);
            EXPECT_EQ(0, memcmp(v.base + it.off, zero.data(), it.size)) << "reset value";
            EXPECT_EQ(0u, v.own & it.bit);
            EXPECT_EQ(it.bit, v.pending & it.bit) << "the profile value goes out";
            // A second clear finds no own bit. The answer is 8 for each row except the downstream
            // bandwidth, where it is 10.
            EXPECT_EQ(it.clear_miss, set_cmd(it.set_table, it.clear_cmd, nullptr));
            if (it.get_cmd && it.get_test != G_NONE) {
                uint8_t out[1100];
                // The filler is non-zero so that a zero in the first byte can only have been
                // written by the get.
                memset(out, 0xEE, sizeof out);
                EXPECT_EQ(10u, get_cmd(it.get_table, it.get_cmd, out));
                if (it.get_test == G_OWN_ZERO) {
                    EXPECT_EQ(0, out[0]);
                }
            }
        }
    }
}

TEST_F(Store, TextsAreStoredWithoutWhatFollowsTheirEnd) {
    // A text that fills the field without a terminator is accepted, and its last character gives
    // way to the NUL. The stored length is therefore one less than the field.
    std::vector<char> map(sizeof(onu_cfg_record::voip_digit_map), 'x');
    ASSERT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_SIP_DIGIT_MAP, map.data()));
    onu_cfg_record c = copy(kPort, kOnu);
    EXPECT_EQ(map.size() - 1, strnlen(c.voip_digit_map, sizeof c.voip_digit_map));
    onu_snmp_cfg snmp;
    // The text takes bytes 0 to 5 and its terminator byte 6, so from byte 7 on the filler would
    // show through if the store copied the whole field. Those bytes have to be zero in the record.
    memset(&snmp, 0x7E, sizeof snmp); // what the caller's buffer held before
    strcpy(snmp.read_community, "public");
    ASSERT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_SNMP, &snmp));
    c = copy(kPort, kOnu);
    EXPECT_STREQ("public", c.snmp_cfg.read_community);
    for (size_t i = 7; i < sizeof c.snmp_cfg.read_community; i++)
        EXPECT_EQ(0, c.snmp_cfg.read_community[i]) << i;
    EXPECT_EQ(0x7E, c.snmp_cfg.security_name[32]) << "a full-length text is kept";
    char tid[32];
    // The same rule for a port text: "user1" ends at byte 5, and both the byte after the
    // terminator and the last byte must have been cleared of the filler.
    memset(tid, 0x55, sizeof tid);
    strcpy(tid, "user1");
    ASSERT_EQ(0u, qel_epon_hw_onu_port_set(kPort, kOnu, 1, ONU_PORT_SET_POTS_H248_USER_TID, tid));
    c = copy(kPort, kOnu);
    EXPECT_EQ(0, c.pots[1].h248_user_tid[6]);
    EXPECT_EQ(0, c.pots[1].h248_user_tid[31]);
}

TEST_F(Store, OperationalStatesStoreTheInverseAndCatvNeverAnswersEight) {
    // The record holds an "off" flag while the caller gives an "on" state. State 0 is stored as 1,
    // and both 1 and 7 are stored as 0, so any non-zero state counts as on.
    struct {
        uint8_t state, stored;
    } cases[] = {{0, 1}, {1, 0}, {7, 0}};
    for (auto c : cases) {
        fresh(kPort, kOnu);
        // A value that is neither 0 nor 1 makes the first set a change in each row. On a fresh
        // record state 1 would store the 0 that is already there.
        rec(kPort, kOnu).eth[kUni].admin_off = 9;
        EXPECT_EQ(0u, qel_epon_hw_onu_port_set(kPort, kOnu, kUni, 157, &c.state));
        EXPECT_EQ(c.stored, copy(kPort, kOnu).eth[kUni].admin_off);
        EXPECT_EQ(8u, qel_epon_hw_onu_port_set(kPort, kOnu, kUni, 157, &c.state));
        EXPECT_EQ(0u, qel_epon_hw_onu_port_set(kPort, kOnu, 0, 158, &c.state));
        EXPECT_EQ(0u, qel_epon_hw_onu_port_set(kPort, kOnu, 0, 158, &c.state));
        onu_cfg_record r = copy(kPort, kOnu);
        EXPECT_EQ(c.stored, r.catv.admin_off);
        EXPECT_EQ(CATV_ITEM_OP_STATE, r.catv.pending_items);
    }
}

// ---- Forms beyond compare-and-store ----

TEST_F(Store, MulticastModeComparesTheValueAloneAndEmptiesThePortLists) {
    // A fresh record already holds mode 127, so this set is answered 8 although the ONU has no
    // value of its own. An item with the COMMON rule would have been stored.
    uint8_t mode = 127;
    EXPECT_EQ(8u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_MC_MODE, &mode)); // own bit clear
    // A VLAN is planted in a middle slot of each port, but only port 1 gets the own mark. The
    // checks below then show that a change of mode empties and pends the lists of all ports,
    // whether or not they were configured, and leaves each own word as it was.
    for (onu_eth_port_cfg &p : rec(kPort, kOnu).eth) p.mvlan[2] = 300;
    rec(kPort, kOnu).eth[1].own_items = PORT_ITEM_MVLAN;
    mode = 0;
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_MC_MODE, &mode));
    onu_cfg_record c = copy(kPort, kOnu);
    for (const onu_eth_port_cfg &p : c.eth) {
        EXPECT_EQ(0, p.mvlan[2]);
        EXPECT_EQ(PORT_ITEM_MVLAN, p.pending_items & PORT_ITEM_MVLAN);
    }
    EXPECT_EQ(PORT_ITEM_MVLAN, c.eth[1].own_items); // the ports' own words stay
    uint8_t out = 9;
    EXPECT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_MC_MODE, &out));
    EXPECT_EQ(0, out);
}

TEST_F(Store, IpConfigurationMustKeepTheGatewayInTheSubnet) {
    // Packed, this is 4 + 4 + 4 + 2 + 2 + 1 = 17 bytes. Without the attribute it would be padded
    // to 20, and the comparison of the bytes read back would cover padding that the get does not
    // fill.
    struct Ip {
        uint32_t ip, mask, gw;
        uint16_t vlan, reserved;
        uint8_t prio;
    } __attribute__((packed));
    struct {
        Ip ip;
        uint32_t rc;
    } cases[] = {
        {{0xC0A80102, 0xFFFFFF00, 0xC0A80101, 100, 0, 5}, 0},
        {{0xC0A80102, 0xFFFFFF00, 0xC0A80101, 100, 0, 5}, 8}, // the same again: 8 first
        {{0xC0A80102, 0xFFFFFF00, 0xC0A80201, 100, 0, 5}, 4}, // gateway in another subnet
        {{0xC0A80102, 0xFFFFFF00, 0xC0A80102, 100, 0, 5}, 4}, // gateway = address
        {{0x0A000005, 0xFF000000, 0x0A0000FE, 7, 0, 1}, 0},
    };
    // The rows build on each other, as the second is a repeat only because the first was stored.
    // In the third, address and mask give 0xC0A80100 but gateway and mask give 0xC0A80200, so it
    // is refused. In the last, both give 0x0A000000 and the new values replace the old ones.
    for (auto &c : cases)
        EXPECT_EQ(c.rc, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_IPCONFIG, &c.ip));
    Ip out{};
    EXPECT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_IPCONFIG, &out));
    EXPECT_EQ(0, memcmp(&out, &cases[4].ip, sizeof out));
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_IPCONFIG_CLEAR, nullptr));
    EXPECT_EQ(8u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_IPCONFIG_CLEAR, nullptr));
    EXPECT_EQ(10u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_IPCONFIG, &out));
    EXPECT_EQ(0u, copy(kPort, kOnu).ip_cfg.ip);
}

TEST_F(Store, DbaQueueSetsAreUsedFromTheFirstWithoutGaps) {
    // Indexes count from 0 while the notes in the table count sets from 1, so index 2 is set 3. A
    // queue mask of 0 means that the set is not in use.
    auto qs = [](uint8_t index, uint8_t mask) {
        dba_threshold_req r{};
        r.index = index;
        r.set.queue_mask = mask;
        r.set.threshold[0] = 1000;
        return r;
    };
    struct {
        dba_threshold_req r;
        uint32_t rc;
    } steps[] = {
        {qs(2, 1), 9}, // set 3 while set 2 is not in use
        {qs(0, 1), 0}, {qs(1, 3), 0}, {qs(1, 3), 8}, {qs(0, 0), 9}, // set 1 while set 2 is in use
        {qs(3, 0), 0}, // disabling the last set always passes the rule
        {qs(4, 1), 4}, // no fifth set
        {qs(1, 0), 0}, {qs(0, 0), 0},
    };
    // The sets form a run from the first one on. A set can be enabled only if the one before it is
    // in use, and disabled only if the one after it is not. That is why the steps enable index 0
    // and then 1, but give them up in the order 1 and then 0.
    for (auto &s : steps) EXPECT_EQ(s.rc, qel_epon_hw_onu_set(kPort, kOnu, 129, &s.r));
    dba_threshold_req r = qs(0, 1);
    // The steps above ended with both sets disabled, so one is enabled again to give the clear
    // something to remove. The second clear then answers 8.
    ASSERT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, 129, &r));
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_DBA_THRESHOLD_CLEAR, nullptr));
    EXPECT_EQ(8u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_DBA_THRESHOLD_CLEAR, nullptr));
    onu_cfg_record c = copy(kPort, kOnu);
    EXPECT_EQ(0, c.dba_threshold[0].queue_mask);
    EXPECT_EQ(ONU_ITEM_DBA_THRESHOLD, c.pending_items & ONU_ITEM_DBA_THRESHOLD);
}

TEST_F(Store, StatisticsPeriodsOfOneOnuAndOfTheWholePort) {
    // The first member is the UNI port and the second selects the ONU-wide period instead. {2, 0,
    // 900} goes to Ethernet port 2 and {0, 1, 60} to the ONU, and each marks the item in its own
    // block. Port 4 is refused because the ports run from 0 to 3.
    pm_cfg_req r{2, 0, 900};
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_PM_CFG, &r));
    EXPECT_EQ(8u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_PM_CFG, &r));
    r = {0, 1, 60};
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_PM_CFG, &r));
    r = {4, 0, 1};
    EXPECT_EQ(4u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_PM_CFG, &r));
    pm_cfg_req out{2, 0, 0};
    EXPECT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_PM_CFG, &out));
    EXPECT_EQ(900u, out.period);
    out = {0, 1, 0};
    EXPECT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_PM_CFG, &out));
    EXPECT_EQ(60u, out.period);
    onu_cfg_record c = copy(kPort, kOnu);
    EXPECT_EQ(ONU_ITEM_PM_PERIOD, c.pending_items & ONU_ITEM_PM_PERIOD);
    EXPECT_EQ(PORT_ITEM_PM_PERIOD, c.eth[2].own_items);

    // Every port of every live ONU of the PON port, never 8.
    fresh(kPort, 9);
    // ONU 255 is not an entry of the table. This identifier works on the PON port and walks its
    // ONUs, so the usual bound on the ONU id does not apply, while the port is still checked and 8
    // is refused.
    uint32_t all = 300;
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, 255, ONU_SET_PM_ALL, &all));
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, 255, ONU_SET_PM_ALL, &all));
    EXPECT_EQ(4u, qel_epon_hw_onu_set(8, 255, ONU_SET_PM_ALL, &all));
    for (uint8_t onu : {kOnu, uint8_t(9)})
        for (const onu_eth_port_cfg &p : copy(kPort, onu).eth) {
            EXPECT_EQ(300u, p.pm_period);
            EXPECT_EQ(PORT_ITEM_PM_PERIOD, p.pending_items & PORT_ITEM_PM_PERIOD);
        }
    qel_pon_drv_onu_db_onu_auth_info_tbl_del(kPort, 9, 1);
}

TEST_F(Store, ClassificationRulesOneToEightOnly) {
    struct Rule {
        uint16_t id, rule;
    };
    struct {
        uint32_t cmd;
        Rule r;
        uint32_t rc;
        uint16_t id;
        uint8_t rules;
    } steps[] = {
        {195, {9001, 0}, 4, 0, 0},       {195, {9001, 9}, 4, 0, 0},
        {195, {9001, 40}, 4, 0, 0},      {195, {9001, 3}, 0, 9001, 0x4},
        {195, {9001, 8}, 0, 9001, 0x84}, {195, {9001, 8}, 0, 9001, 0x84}, // never 8
        {197, {9001, 3}, 0, 9001, 0x80}, {197, {9001, 8}, 0, 0, 0},
        {197, {9001, 0}, 4, 0, 0},
    };
    // Rule n is stored as bit n - 1, so rule 3 gives 0x04, and adding rule 8 gives 0x04 | 0x80 =
    // 0x84. Numbers outside 1 to 8 are refused before they reach the mask. Removing rule 3 leaves
    // 0x80, and removing the last rule also drops the classification id, so the port is unbound.
    // The rows depend on their order.
    for (auto &s : steps) {
        EXPECT_EQ(s.rc, qel_epon_hw_onu_port_set(kPort, kOnu, 0, s.cmd, &s.r)) << s.r.rule;
        onu_cfg_record c = copy(kPort, kOnu);
        EXPECT_EQ(s.id, c.eth[0].classif_id);
        EXPECT_EQ(s.rules, c.eth[0].classif_rules);
    }
    // Removing the last rule drops the id but not the own mark, so the port still counts as
    // configured.
    EXPECT_EQ(PORT_ITEM_CLASSIF, copy(kPort, kOnu).eth[0].own_items & PORT_ITEM_CLASSIF);
    uint16_t id = 9002;
    EXPECT_EQ(0u, qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_CLASSIFICATION, &id));
    EXPECT_EQ(0u, qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_CLASSIF_UNBIND, nullptr));
    EXPECT_EQ(0, copy(kPort, kOnu).eth[0].classif_id);
}

TEST_F(Store, SlaAndAlarmBindingsKeepTheBindCountsRight) {
    // The profile stores are shared by the whole suite and other tests can leave bindings behind,
    // so each check compares with the count read at the start instead of a fixed number.
    uint32_t sla0 = count_sla(kSla), alarm0 = count_alarm(kAlarm);
    uint16_t id = 77; // no such SLA profile
    EXPECT_EQ(66u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_SLA, &id));
    EXPECT_EQ(0u, copy(kPort, kOnu).own_items & ONU_ITEM_SLA);
    id = kSla;
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_SLA, &id));
    EXPECT_EQ(8u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_SLA, &id));
    EXPECT_EQ(sla0 + 1, count_sla(kSla));
    id = 77;
    // The new profile has to be bound before the old one is given back. A failure then leaves both
    // the stored id and the old profile's count as they were.
    EXPECT_EQ(66u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_SLA, &id)); // the old binding stays
    EXPECT_EQ(sla0 + 1, count_sla(kSla));
    uint16_t out = 0;
    EXPECT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_SLA, &out));
    EXPECT_EQ(kSla, out);
    Pending p;
    // Drains the mark left by the SLA set, so that the checkout after the clear shows only what
    // the clear did.
    checkout(kPort, kOnu, p);
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_SLA_CLEAR, nullptr));
    EXPECT_EQ(sla0, count_sla(kSla));
    EXPECT_EQ(8u, checkout(kPort, kOnu, p)) << "the SLA clear marks nothing pending";
    EXPECT_EQ(8u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_SLA_CLEAR, nullptr));
    EXPECT_EQ(10u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_SLA, &out));

    id = kAlarm;
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_ALARM, &id));
    EXPECT_EQ(alarm0 + 1, count_alarm(kAlarm));
    // An alarm profile marks its item in the word for values that come from profiles, not in the
    // own word. The alarm clear marks the item pending, unlike the SLA clear above.
    EXPECT_EQ(ONU_ITEM_STAT_ALARM, copy(kPort, kOnu).profile_items & ONU_ITEM_STAT_ALARM);
    EXPECT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_ALARM, &out));
    EXPECT_EQ(kAlarm, out);
    id = 0; // the stores' profile 0
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_ALARM, &id));
    EXPECT_EQ(alarm0, count_alarm(kAlarm)) << "the new binding is taken, the old one given back";
    checkout(kPort, kOnu, p);
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_ALARM_CLEAR, nullptr));
    ASSERT_EQ(0u, checkout(kPort, kOnu, p));
    EXPECT_EQ(ONU_ITEM_STAT_ALARM, p.onu & ONU_ITEM_STAT_ALARM);
    EXPECT_EQ(10u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_ALARM, &out));
    // Two refusals with different causes: 51 is outside the accepted ids and gives 4, while 4 is
    // accepted as an id but no such profile exists and gives 78. Neither leaves a binding, so the
    // clear finds nothing and answers 8.
    id = 51;
    EXPECT_EQ(4u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_OPTICAL_ALARM, &id));
    id = kOptical; // absent
    EXPECT_EQ(78u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_OPTICAL_ALARM, &id));
    EXPECT_EQ(8u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_OPTICAL_ALARM_CLEAR, nullptr));
}

TEST_F(Store, ProfileMovesTakeTheNewBindingsAndGiveBackTheOld) {
    uint32_t line0 = count_line(0), srv0 = count_srv(0), line5 = count_line(kLine),
             srv6 = count_srv(kSrv);
    // The entry was added bound to profiles 0 and 0 (by admission); it moves to 5 and 6.
    gax_gpon_lineprofile_counter_plus(0);
    // These two calls are balanced by the two at the end of the test. For the line profile the
    // count goes from line0 to line0 + 1 here, to line0 when the ONU leaves profile 0, to line0 +
    // 1 when it comes back, and to line0 again with the last call.
    gax_gpon_srvprofile_counter_plus(0);
    // Each profile id is preceded by a flag that says whether to move it. An id whose flag is 0 is
    // ignored, so the 999 further down does no harm and that call is a plain repeat answered with
    // 8.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_profile(kPort, kOnu, 1, kLine, 1, kSrv));
    EXPECT_EQ(line0, count_line(0));
    EXPECT_EQ(srv0, count_srv(0));
    EXPECT_EQ(line5 + 1, count_line(kLine));
    EXPECT_EQ(srv6 + 1, count_srv(kSrv));
    EXPECT_EQ(8u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_profile(kPort, kOnu, 1, kLine, 0, 999));
    // A service profile that does not exist: the line binding taken first is given back.
    EXPECT_EQ(54u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_profile(kPort, kOnu, 1, 0, 1, 400));
    EXPECT_EQ(line0, count_line(0));
    EXPECT_EQ(line5 + 1, count_line(kLine));
    EXPECT_EQ(60u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_profile(kPort, kOnu, 1, 700, 0, 0));
    // Only the service profile moves; the offline ONU is not pended again.
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_profile(kPort, kOnu, 0, 0, 1, 0));
    EXPECT_EQ(srv6, count_srv(kSrv));
    EXPECT_EQ(line5 + 1, count_line(kLine));
    // The entry's record was changed several times by now, but for an offline ONU no restore is
    // asked for. Once it is online, a move asks for exactly one, since the device has to be given
    // the new profile's values.
    EXPECT_TRUE(g_calls.empty());
    online(kPort, kOnu, 11);
    EXPECT_EQ(0u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_profile(kPort, kOnu, 1, 0, 0, 0));
    EXPECT_EQ(std::vector<std::string>{"restore 3 7"}, g_calls);
    onu_cfg_record c = copy(kPort, kOnu);
    EXPECT_EQ(0, c.line_profile_id);
    EXPECT_EQ(0, c.srv_profile_id);
    EXPECT_EQ(line5, count_line(kLine));
    EXPECT_EQ(4u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_profile(8, 0, 1, 0, 1, 0));
    EXPECT_EQ(19u, qel_pon_drv_onu_db_onu_auth_info_tbl_set_profile(kPort, 60, 1, 0, 1, 0));
    gax_gpon_lineprofile_counter_minus(0);
    gax_gpon_srvprofile_counter_minus(0);
}

TEST_F(Store, PredeterminedProfilesBindAndReadBackThroughTheOltIdentifiers) {
    uint32_t line0 = count_line(0), srv0 = count_srv(0), line5 = count_line(kLine),
             srv6 = count_srv(kSrv);
    // The request names the ONU, then a flag for each of the two profiles, then the two ids. It
    // works on a table of its own, so ONU 12 needs no authorisation entry.
    predetermine_profile_req r{12, 1, 1, kLine, kSrv};
    EXPECT_EQ(0u, qel_epon_hw_olt_set(kPort, OLT_SET_PREDETERMINE_PROFILE, &r));
    EXPECT_EQ(8u, qel_epon_hw_olt_set(kPort, OLT_SET_PREDETERMINE_PROFILE, &r));
    // A table entry never set held no binding on profiles 0 to give back.
    EXPECT_EQ(line0, count_line(0));
    EXPECT_EQ(srv0, count_srv(0));
    EXPECT_EQ(line5 + 1, count_line(kLine));
    EXPECT_EQ(srv6 + 1, count_srv(kSrv));
    predetermine_profile_req out{12, 0, 0, 0, 0};
    EXPECT_EQ(0u, qel_epon_hw_olt_get(kPort, OLT_GET_PREDETERMINE_PROFILE, &out));
    EXPECT_EQ(kLine, out.line_profile_id);
    EXPECT_EQ(kSrv, out.srv_profile_id);
    // The line flag is 0, so the absent line profile 999 is not looked up, and the answer 54 comes
    // from service profile 400. The bindings made above stay.
    r = {12, 0, 1, 999, 400};
    EXPECT_EQ(54u, qel_epon_hw_olt_set(kPort, OLT_SET_PREDETERMINE_PROFILE, &r));
    EXPECT_EQ(line5 + 1, count_line(kLine));
    r = {12, 1, 1, 0, 0}; // back to 0 and 0: the bindings move
    EXPECT_EQ(0u, qel_epon_hw_olt_set(kPort, OLT_SET_PREDETERMINE_PROFILE, &r));
    EXPECT_EQ(line5, count_line(kLine));
    EXPECT_EQ(srv6, count_srv(kSrv));
    // This time the entry held bindings and took new ones on profiles 0. They stay after the test,
    // because TearDown removes only the authorisation entry, so other tests cannot expect fixed
    // counts on profile 0.
    EXPECT_EQ(line0 + 1, count_line(0));
    r = {64, 1, 1, 0, 0};
    EXPECT_EQ(4u, qel_epon_hw_olt_set(kPort, OLT_SET_PREDETERMINE_PROFILE, &r));
    out.onu_id = 64;
    EXPECT_EQ(4u, qel_epon_hw_olt_get(kPort, OLT_GET_PREDETERMINE_PROFILE, &out));
    EXPECT_EQ(4u, qel_epon_hw_olt_get(8, OLT_GET_PREDETERMINE_PROFILE, &out));
}

TEST_F(Store, AclSlotsPerDirection) {
    auto req = [](uint16_t acl, uint8_t dir) {
        olt_acl_req r{};
        r.binding.acl_id = acl;
        r.binding.direction = dir;
        return r;
    };
    // Four ACLs fill slots 0 to 3, the slots of direction 0. Direction 1 has slots 4 to 7, so it
    // still has room when the first four are taken.
    for (uint16_t a = 8000; a < 8004; a++) {
        olt_acl_req r = req(a, 0);
        EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_ACL, &r));
    }
    olt_acl_req r = req(8004, 0);
    EXPECT_EQ(98u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_ACL, &r));
    // All four slots are full at this point, yet the answer is 99 and not 98, so a repeated ACL is
    // recognised before the lack of a free slot.
    r = req(8002, 0);
    EXPECT_EQ(99u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_ACL, &r));
    r = req(8002, 1); // the same ACL downstream goes to slot 4
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_ACL, &r));
    olt_acl_req out{};
    out.index = 4;
    EXPECT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_ACL, &out));
    EXPECT_EQ(8002, out.binding.acl_id);
    EXPECT_EQ(1, out.binding.state);
    // Recording the hardware rule moves the binding from state 1 to state 3 and keeps the rule's
    // index. The slot number is bounded, so 8 is refused.
    EXPECT_EQ(0u, qel_epon_drv_onu_db_onu_cfg_set_acl_entry(kPort, kOnu, 4, 77));
    EXPECT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_ACL, &out));
    EXPECT_EQ(3, out.binding.state);
    EXPECT_EQ(77u, out.binding.rule_index);
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_set_acl_entry(kPort, kOnu, 8, 1));
    // Slot 5 exists but is empty and the others are out of range, and a reader gets the same
    // answer for both. The last value shows that the full 32-bit index is checked.
    for (uint32_t i : {5u, 8u, 200u, 0xFFFFFFFFu}) {
        out.index = i;
        EXPECT_EQ(100u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_ACL, &out)) << i;
    }
    r = req(8001, 0);
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_ACL_DEL, &r));
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_ACL_DEL, &r)); // nothing matched: 0
    out.index = 1;
    EXPECT_EQ(100u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_ACL, &out));
    // The request still carries direction 0, which limits the removal to that half of the slots.
    // The binding in slot 4 has to survive.
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_ACL_DEL_ALL, &r));
    out.index = 0;
    EXPECT_EQ(100u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_ACL, &out));
    out.index = 4;
    EXPECT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_ACL, &out)); // downstream kept
    Pending p;
    ASSERT_EQ(0u, checkout(kPort, kOnu, p));
    EXPECT_EQ(ONU_ITEM_ACL, p.onu);
    // The own bit is clear although slot 4 is still in use, so whether an ONU has ACLs has to be
    // read from the slots and not from the own word.
    EXPECT_EQ(0u, p.copy.own_items & ONU_ITEM_ACL);
}

TEST_F(Store, VlanAggregationRules) {
    // Builds a rule that maps the customer VLANs from first to last to one service VLAN. The
    // fields not named here are zero, which includes the chip that the store fills in.
    auto agg = [](uint16_t svlan, uint16_t first, uint16_t last, uint16_t prio = 0) {
        vlan_agg_entry e{};
        e.cfg.svlan = svlan;
        e.cfg.cvlan_start = first;
        e.cfg.cvlan_end = last;
        e.cfg.priority = prio;
        return e;
    };
    struct {
        vlan_agg_entry e;
        uint32_t rc;
    } steps[] = {
        {agg(100, 10, 20), 0},   {agg(100, 10, 20), 120}, // identical
        {agg(200, 15, 30), 122},                          // overlaps the first range
        {agg(300, 10, 20), 0}, // same range, new S-VLAN: replaces the first rule
        {agg(101, 30, 30), 0},   {agg(102, 40, 40), 0},   {agg(103, 50, 50), 0},
        {agg(104, 60, 60), 0},   {agg(105, 70, 70), 0},   {agg(106, 80, 80), 0},
        {agg(107, 90, 90), 0},   {agg(108, 99, 99), 119}, // a ninth rule
    };
    // The table is one sequence. 15 to 30 is refused because it shares 15 to 20 with the first
    // range, while exactly the same range with another S-VLAN replaces the rule in place. That
    // leaves one rule, the seven from 101 to 107 make eight, and 108 finds no room.
    for (auto &s : steps)
        EXPECT_EQ(s.rc, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_VLAN_AGG, &s.e)) << s.e.cfg.svlan;
    vlan_agg_entry out{};
    out.index = 0;
    EXPECT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_VLAN_AGG, &out));
    EXPECT_EQ(300, out.cfg.svlan);
    // The request left the chip at 0. The value read back has to be the device of the PON port, so
    // it is derived from the port and not taken from the caller.
    EXPECT_EQ(PORT_ID_TO_DEV_ID(kPort), out.cfg.chip);
    out.index = 8;
    EXPECT_EQ(123u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_VLAN_AGG, &out));
    vlan_agg_entry del = agg(300, 10, 20);
    // Deleting empties slot 0 without moving later rules down, which is why the next read of index
    // 0 finds nothing. Index 8 is past the last slot and gets the same answer as an empty one.
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_VLAN_AGG_DEL, &del));
    out.index = 0;
    EXPECT_EQ(123u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_VLAN_AGG, &out));
    // This request has to come with a buffer even though it removes all the rules, unlike the
    // clears that accept null.
    EXPECT_EQ(4u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_VLAN_AGG_DEL_ALL, nullptr));
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_VLAN_AGG_DEL_ALL, &del));
    out.index = 1;
    EXPECT_EQ(123u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_VLAN_AGG, &out));
    Pending p;
    ASSERT_EQ(0u, checkout(kPort, kOnu, p));
    EXPECT_EQ(ONU_ITEM_VLAN_AGG, p.onu);
}

TEST_F(Store, VlanModeAndAccessValue) {
    // The first word is the mode and the second asks for a push. With 0 in the second the mode is
    // stored but no item is marked pending.
    uint32_t mode[2] = {3, 0};
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_VLAN_MODE, mode));
    Pending p;
    EXPECT_EQ(8u, checkout(kPort, kOnu, p)) << "no push asked";
    mode[0] = 4;
    mode[1] = 1;
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_VLAN_MODE, mode));
    // Besides answering 0, the repeat must not move the current mode into the previous one. Done
    // twice, that would leave 4 as the previous mode and lose the 3 expected below.
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_VLAN_MODE, mode)); // unchanged: 0
    ASSERT_EQ(0u, checkout(kPort, kOnu, p));
    EXPECT_EQ(ONU_ITEM_VLAN_MODE, p.onu);
    EXPECT_EQ(4u, p.copy.vlan_mode);
    EXPECT_EQ(3u, p.copy.prev_vlan_mode);
    uint32_t got = 0;
    EXPECT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_VLAN_MODE, &got));
    EXPECT_EQ(4u, got);
    uint16_t access = 55;
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_VLAN_ACCESS, &access));
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_VLAN_ACCESS, &access));
    ASSERT_EQ(0u, checkout(kPort, kOnu, p));
    EXPECT_EQ(ONU_ITEM_VLAN_ACCESS, p.onu);
    // Writes the access VLAN directly, without a pending mark, so the value can be recorded
    // without being sent out again.
    EXPECT_EQ(0u, qel_epon_drv_onu_db_onu_cfg_set_vlan_access_value(kPort, kOnu, 66));
    EXPECT_EQ(8u, checkout(kPort, kOnu, p));
    uint16_t a = 0;
    EXPECT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_VLAN_ACCESS, &a));
    EXPECT_EQ(66, a);
}

TEST_F(Store, CheckoutHandsOutEveryPendingWordAndStartsNewSeries) {
    Pending p;
    EXPECT_EQ(8u, checkout(kPort, kOnu, p));
    onu_cfg_record &c = rec(kPort, kOnu);
    // Each kind of block gets a different pending word, so a word delivered to the wrong output
    // would show. The retry counts are non-zero to reveal which of them a checkout resets.
    c.pending_items = 0x80;
    c.retry_count = 3;
    c.eth[2].pending_items = 0x2;
    c.eth[2].retry_count = 2;
    c.catv.pending_items = 1;
    c.catv.retry_count = 5;
    c.pots[1].pending_items = 4;
    ASSERT_EQ(0u, checkout(kPort, kOnu, p));
    EXPECT_EQ(0x80u, p.onu);
    EXPECT_EQ(0x2u, p.eth[2]);
    EXPECT_EQ(1, p.catv);
    EXPECT_EQ(4, p.pots[1]);
    EXPECT_EQ(0x80u, p.copy.pending_items) << "the copy holds the words as they were";
    onu_cfg_record after = copy(kPort, kOnu);
    EXPECT_EQ(0, after.retry_count);
    // The ONU-wide and the CATV count start over with a checkout, but the count of an Ethernet
    // port keeps its value.
    EXPECT_EQ(2, after.eth[2].retry_count);
    EXPECT_EQ(0, after.catv.retry_count);
    EXPECT_EQ(8u, checkout(kPort, kOnu, p));
    EXPECT_EQ(19u, checkout(kPort, 8, p));
    EXPECT_EQ(4u, checkout(kPort, 64, p));
}

TEST_F(Store, ProcessingState) {
    uint8_t st = 9;
    EXPECT_EQ(0u, qel_epon_drv_onu_db_onu_cfg_get_proc_state(kPort, kOnu, &st));
    EXPECT_EQ(ONU_CFG_OFFLINE, st);
    online(kPort, kOnu, 5);
    // A row gives a whole state and the answer for it. Busy reads as configuring. Failed items
    // read as configuring while the block's retry count is below 3 and as failed once it reaches
    // 3. A count without failed items has no effect, as the last row shows with 5 and 4.
    struct {
        uint8_t busy;
        uint32_t onu_failed;
        uint8_t onu_retry;
        uint32_t eth_failed;
        uint8_t eth_retry;
        uint8_t catv_failed, catv_retry, pots_failed;
        uint8_t want;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, ONU_CFG_CONFIGURED},
        {1, 0, 0, 0, 0, 0, 0, 0, ONU_CFG_CONFIGURING},
        {0, 0x80, 3, 0, 0, 0, 0, 0, ONU_CFG_FAILED},
        {0, 0x80, 1, 0, 0, 0, 0, 0, ONU_CFG_CONFIGURING},
        {0, 0, 0, 0x2, 3, 0, 0, 0, ONU_CFG_FAILED},
        {0, 0, 0, 0, 0, 1, 3, 0, ONU_CFG_FAILED},
        {0, 0, 0, 0, 0, 1, 2, 0, ONU_CFG_CONFIGURING},
        {0, 0, 0, 0, 0, 0, 0, 1, ONU_CFG_CONFIGURED}, // POTS failures are not counted
        {0, 0, 5, 0, 4, 0, 0, 0, ONU_CFG_CONFIGURED},
    };
    // Each row writes every field it depends on, so nothing carries over from the row before. The
    // POTS count is held at 3 throughout, which would turn the POTS row into a failure if that
    // block were looked at.
    for (auto &k : cases) {
        onu_cfg_record &c = rec(kPort, kOnu);
        c.busy = k.busy;
        c.failed_items = k.onu_failed;
        c.retry_count = k.onu_retry;
        c.eth[3].failed_items = k.eth_failed;
        c.eth[3].retry_count = k.eth_retry;
        c.catv.failed_items = k.catv_failed;
        c.catv.retry_count = k.catv_retry;
        c.pots[0].failed_items = k.pots_failed;
        c.pots[0].retry_count = 3;
        EXPECT_EQ(0u, qel_epon_drv_onu_db_onu_cfg_get_proc_state(kPort, kOnu, &st));
        EXPECT_EQ(k.want, st);
    }
    EXPECT_EQ(19u, qel_epon_drv_onu_db_onu_cfg_get_proc_state(kPort, 0, &st));
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_get_proc_state(kPort, kOnu, nullptr));
}

TEST_F(Store, BandwidthViewsWalkTheLiveOnus) {
    fresh(kPort, 20);
    dba_bw_cfg dba{3, {0, 0, 0}, 100, 2000, 5000};
    EXPECT_EQ(0u, qel_epon_hw_onu_set(kPort, 20, ONU_SET_DBA, &dba));
    // This ONU has no bandwidth of its own, so the view has to name the line profile its bandwidth
    // comes from. The number is only written into the record and no binding is made.
    rec(kPort, kOnu).line_profile_id = 12;
    llid_bw_info info{};
    std::vector<int> seen;
    // The call looks for the first live ONU at or after the given id and writes its number back,
    // so adding one moves past it. Starting at 0 it finds 7, from 8 it finds 20, and from 21 it
    // finds none, which ends the loop. Without the increment it would return ONU 7 forever.
    for (info.onu_id = 0; qel_epon_hw_olt_get(kPort, OLT_GET_ONU_BW_FIRST, &info) == 0;
         info.onu_id++) {
        seen.push_back(info.onu_id);
        if (info.onu_id == kOnu) {
            EXPECT_EQ(0, info.own_dba);
            EXPECT_EQ(12, info.line_profile_id);
        } else {
            EXPECT_EQ(1, info.own_dba);
            EXPECT_EQ(2000u, info.dba.assure);
        }
    }
    EXPECT_EQ((std::vector<int>{kOnu, 20}), seen);
    info = {};
    info.onu_id = 20;
    EXPECT_EQ(0u, qel_epon_hw_olt_get(kPort, OLT_GET_ONU_BW, &info));
    EXPECT_EQ(5000u, info.dba.max);
    info.onu_id = 21;
    EXPECT_EQ(19u, qel_epon_hw_olt_get(kPort, OLT_GET_ONU_BW, &info));
    info.onu_id = 64;
    EXPECT_EQ(4u, qel_epon_hw_olt_get(kPort, OLT_GET_ONU_BW, &info));
    // For the walk a start past the last ONU is just the end of the search and gives 19, while the
    // direct read above refuses id 64 as out of range with 4.
    info.onu_id = 200;
    EXPECT_EQ(19u, qel_epon_hw_olt_get(kPort, OLT_GET_ONU_BW_FIRST, &info));
    EXPECT_EQ(4u, qel_epon_hw_olt_get(8, OLT_GET_ONU_BW_FIRST, &info));
    qel_pon_drv_onu_db_onu_auth_info_tbl_del(kPort, 20, 1);
}

TEST_F(Store, ConfiguredCapabilityComesFromTheServiceProfile) {
    srv_profile_cfg prof{};
    ASSERT_EQ(0u, gax_gpon_srvprofile_get(kSrv, nullptr, nullptr, &prof));
    // The two Ethernet ports given here differ from the four of profile 0, so the result cannot
    // come from the profile the ONU started with.
    prof.cap = srv_profile_cap{1, 0, 2, 1, 1, 0};
    ASSERT_EQ(0u, gax_gpon_srvprofile_set(kSrv, &prof));
    rec(kPort, kOnu).srv_profile_id = kSrv;
    onu_port_cap cap{};
    EXPECT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_CFG_CAP, &cap));
    EXPECT_EQ(1, cap.valid);
    EXPECT_EQ(2, cap.eth_num);
    EXPECT_EQ(1, cap.eth_adaptive);
    EXPECT_EQ(1, cap.pots_num);
    EXPECT_EQ(0, cap.pots_adaptive);
    EXPECT_EQ(1, cap.catv_num);
    // The adapter's port checks use it: a third Ethernet port does not exist.
    uint8_t v = 1;
    EXPECT_EQ(29u, qel_epon_hw_onu_port_set(kPort, kOnu, 2, ONU_PORT_SET_FLOW_CONTROL_SW, &v));
    EXPECT_EQ(0u, qel_epon_hw_onu_port_set(kPort, kOnu, 1, ONU_PORT_SET_FLOW_CONTROL_SW, &v));
    // The id is written past the checks on purpose. The record then names a profile that cannot be
    // read, and the store has to pass on the error of the profile store.
    rec(kPort, kOnu).srv_profile_id = 500; // a profile that does not exist
    EXPECT_EQ(54u, qel_epon_drv_onu_db_onu_cfg_get_cap(kPort, kOnu, &cap));
    EXPECT_EQ(19u, qel_epon_drv_onu_db_onu_cfg_get_cap(kPort, 0, &cap));
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_get_cap(8, 0, &cap));
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_get_cap(kPort, 64, &cap));
    rec(kPort, kOnu).srv_profile_id = 0;
}

TEST_F(Store, IndexesFromOutsideAreBounded) {
    uint8_t buf[64] = {};
    // Port, ONU and UNI port beyond the dimensions, straight into the store.
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_run(S, ONU_SET_FEC_SW, 8, 0, 0, buf));
    // The arguments are the table, the identifier, the port, the ONU, the UNI port and the buffer.
    // Calling the store directly skips the adapter's own checks, so each refusal here has to come
    // from the store itself.
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_run(S, ONU_SET_FEC_SW, 255, 0, 0, buf));
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_run(S, ONU_SET_FEC_SW, kPort, 64, 0, buf));
    // The limit depends on the block the identifier belongs to. The first bad index is 4 for
    // Ethernet, 2 for POTS and 1 for CATV, and each is tried below.
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_run(PS, ONU_PORT_SET_MAX_MAC, kPort, kOnu, 4, buf));
    EXPECT_EQ(4u,
              qel_epon_drv_onu_db_onu_cfg_run(PS, ONU_PORT_SET_POTS_ADMIN, kPort, kOnu, 2, buf));
    EXPECT_EQ(4u,
              qel_epon_drv_onu_db_onu_cfg_run(PS, ONU_PORT_SET_CATV_OP_STATE, kPort, kOnu, 1, buf));
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_run(PS, ONU_PORT_SET_VLAN, kPort, kOnu, 4, buf));
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_run(PS, ONU_PORT_SET_MVLAN, kPort, kOnu, 200, buf));
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_run(S, ONU_SET_FEC_SW, kPort, kOnu, 0, nullptr));
    // The buffer and the indexes are valid here, so the answer 6 says that the store does not
    // serve this identifier.
    EXPECT_EQ(6u, qel_epon_drv_onu_db_onu_cfg_run(S, ONU_SET_RESET, kPort, kOnu, 0, buf));
    EXPECT_EQ(19u, qel_epon_drv_onu_db_onu_cfg_run(S, ONU_SET_FEC_SW, kPort, 0, 0, buf));
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_set_vlan_agg_entry(kPort, kOnu, 8, 0));
    EXPECT_EQ(4u, qel_epon_drv_onu_db_onu_cfg_vlanpool_adv(kPort, 64, buf));
    // The adapter's port dispatchers bound the ids as given, before narrowing them.
    EXPECT_EQ(29u, qel_epon_hw_onu_port_set_process(kPort, kOnu, 256, ONU_PORT_SET_MAX_MAC, buf));
    // Cut to 8 bits, 257 would become 1, a port that exists, and the read would succeed on the
    // wrong port. In the same way 256 + 7 below would become ONU 7, and 256 + 3 would become port
    // 3.
    EXPECT_EQ(29u, qel_epon_hw_onu_port_get_process(kPort, kOnu, 257, ONU_PORT_GET_ETH_CFG, buf));
    EXPECT_EQ(4u,
              qel_epon_hw_onu_port_set_process(kPort, 256 + kOnu, 0, ONU_PORT_SET_MAX_MAC, buf));
    EXPECT_EQ(4u,
              qel_epon_hw_onu_port_get_process(256 + kPort, kOnu, 0, ONU_PORT_GET_ETH_CFG, buf));
    EXPECT_EQ(4u, qel_epon_hw_onu_set(kPort, 64, ONU_SET_FEC_SW, buf));
}

TEST_F(Store, WholeViewsAndTheVoiceReadThatNeedsReportedPots) {
    uint8_t fec = 1;
    ASSERT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_FEC_SW, &fec));
    // The buffer is exactly as long as the view, which is a stretch of the record starting at a
    // fixed offset. Comparing it with the same stretch of a full copy shows that the view is a
    // plain cut and not a rebuilt structure.
    std::vector<uint8_t> wide(ONU_CFG_GLOBAL_LEN);
    ASSERT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_CFG, wide.data()));
    onu_cfg_record c = copy(kPort, kOnu);
    EXPECT_EQ(0, memcmp(wide.data(), reinterpret_cast<const uint8_t *>(&c) + ONU_CFG_GLOBAL_OFFSET,
                        ONU_CFG_GLOBAL_LEN));
    uint8_t flow = 1;
    ASSERT_EQ(0u, qel_epon_hw_onu_port_set(kPort, kOnu, 3, ONU_PORT_SET_FLOW_CONTROL_SW, &flow));
    onu_eth_port_cfg port{};
    ASSERT_EQ(0u, qel_epon_hw_onu_port_get(kPort, kOnu, 3, ONU_PORT_GET_ETH_CFG, &port));
    EXPECT_EQ(1, port.flow_control);
    EXPECT_EQ(PORT_ITEM_FLOW_CTRL, port.pending_items);

    // The RTP termination ids are read only from an online ONU that reports voice ports.
    voip_rtp_tid_cfg tid{};
    tid.count = 3;
    // Setting the ids works while the ONU is offline. Only the read has conditions, and the test
    // meets them one at a time.
    ASSERT_EQ(0u, qel_epon_hw_onu_set(kPort, kOnu, ONU_SET_VOIP_H248_RIP_TID, &tid));
    voip_rtp_tid_cfg out{};
    EXPECT_EQ(18u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_VOIP_H248_RIP_TID, &out));
    const uint8_t dev = PORT_ID_TO_DEV_ID(kPort), pon = PORT_ID_TO_PON_ID(kPort), llid = 9;
    online(kPort, kOnu, llid);
    ctc_onu_base_info base{};
    ASSERT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_set_base_info(dev, pon, llid, &base));
    ASSERT_EQ(0u,
              qel_pon_drv_onu_db_llid_info_tbl_set_status(dev, pon, llid, LLID_STATUS_DISCOVERED));
    // The ONU is online now, but its reported base information still has no POTS ports, so the
    // answer changes from 18 to 34. With two ports reported, the value stored while offline is
    // returned.
    EXPECT_EQ(34u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_VOIP_H248_RIP_TID, &out));
    base.pots_num = 2;
    ASSERT_EQ(0u, qel_pon_drv_onu_db_llid_info_tbl_set_base_info(dev, pon, llid, &base));
    EXPECT_EQ(0u, qel_epon_hw_onu_get(kPort, kOnu, ONU_GET_VOIP_H248_RIP_TID, &out));
    EXPECT_EQ(3, out.count);
}

// ---- UNI port VLAN and multicast settings ----

port_vlan_req vreq(uint8_t mode, uint16_t svlan, uint16_t user, uint8_t upri = 255,
                   uint8_t spri = 255, uint8_t pool = 0) {
    // The parameters are not in the order of the struct, so that short calls can name just the
    // mode and the two VLANs. A priority of 255 means that none is given.
    return port_vlan_req{mode, svlan, spri, user, upri, pool};
}

TEST_F(Store, PortVlanModesMoveAsTheEntriesCome) {
    // Calls the store function directly, so the return codes are its own and no port check of the
    // adapter comes first. Modes are 0 for transparent, 1 for tagged and 2 for a pool.
    auto set = [](port_vlan_req r) {
        return qel_epon_drv_onu_db_onu_port_cfg_set_vlan(kPort, kOnu, 0, &r);
    };
    auto del = [](port_vlan_req r) {
        return qel_epon_drv_onu_db_onu_port_cfg_del_vlan(kPort, kOnu, 0, &r);
    };
    auto port = [] { return copy(kPort, kOnu).eth[0]; };
    EXPECT_EQ(0u, set(vreq(1, 100, 100)));
    EXPECT_EQ(1, port().vlan.mode);
    EXPECT_EQ(1, port().native_vlan) << "the first entry brings native VLAN 1";
    EXPECT_EQ(8u, set(vreq(1, 100, 100)));
    // The stored entry has user priority 255, which matches any other. The request with priority 3
    // therefore counts as the same user side, and with the same S-VLAN nothing changes.
    EXPECT_EQ(8u, set(vreq(1, 100, 100, 3))) << "one of the two user priorities is none";
    EXPECT_EQ(0u, set(vreq(1, 200, 100))) << "another network side overwrites";
    // The entry is found by its user side, so the new S-VLAN goes into slot 0 instead of taking a
    // second slot. With 101, 102 and 103 the four slots are then full.
    EXPECT_EQ(200, port().vlan.entry[0].svlan);
    EXPECT_EQ(0u, set(vreq(1, 101, 101)));
    EXPECT_EQ(0u, set(vreq(1, 102, 102)));
    EXPECT_EQ(0u, set(vreq(1, 103, 103)));
    EXPECT_EQ(1u, set(vreq(1, 104, 104))) << "a fifth tagged entry";
    EXPECT_EQ(9u, set(vreq(2, 0, 0, 255, 255, 3))) << "pool request in tagged mode";
    // A delete looks for the user VLAN, and the S-VLAN of the request stays 0 in each of these
    // calls. Both an unknown VLAN and VLAN 0 answer 10.
    EXPECT_EQ(10u, del(vreq(1, 0, 555)));
    EXPECT_EQ(10u, del(vreq(1, 0, 0)));
    for (uint16_t u : {100, 101, 102}) EXPECT_EQ(0u, del(vreq(1, 0, u)));
    EXPECT_EQ(1, port().vlan.mode);
    EXPECT_EQ(0u, del(vreq(1, 0, 103)));
    EXPECT_EQ(0, port().vlan.mode) << "the last entry gone: transparent";
    EXPECT_EQ(0, port().native_vlan);
    EXPECT_EQ(9u, del(vreq(1, 0, 103)));

    // Pool mode: a refused pool changes nothing; a new pool is bound before the old is freed.
    g_plus_rc = 116;
    EXPECT_EQ(116u, set(vreq(2, 0, 0, 255, 255, 3)));
    EXPECT_EQ(0, port().vlan.mode);
    g_plus_rc = 0;
    EXPECT_EQ(0u, set(vreq(2, 0, 0, 255, 255, 3)));
    EXPECT_EQ(8u, set(vreq(2, 0, 0, 255, 255, 3)));
    // A move from pool to pool needs no step through transparent mode, unlike a change between
    // tagged and pool mode, which is refused in both directions.
    EXPECT_EQ(0u, set(vreq(2, 0, 0, 255, 255, 4)));
    EXPECT_EQ(9u, set(vreq(1, 100, 100))) << "tagged entry in pool mode";
    EXPECT_EQ(9u, del(vreq(1, 0, 100)));
    EXPECT_EQ(0u, set(vreq(0, 0, 0)));
    EXPECT_EQ(8u, set(vreq(0, 0, 0)));
    EXPECT_EQ(9u, del(vreq(2, 0, 0)));
    // The first call is the refused binding, the second the accepted one. The move to pool 4 binds
    // it before giving back 3, and the return to transparent gives back 4. Repeats and refused
    // requests add no call, which keeps each binding matched by one release.
    EXPECT_EQ((std::vector<std::string>{"plus 3", "plus 3", "plus 4", "minus 3", "minus 4"}),
              g_calls);
    EXPECT_EQ(PORT_ITEM_VLAN, port().own_items & PORT_ITEM_VLAN);
    EXPECT_EQ(PORT_ITEM_VLAN, port().pending_items & PORT_ITEM_VLAN);
}

TEST_F(Store, ClearingAPoolPortDropsTheBindingAndLeavesTheAllocationToTheAdvance) {
    port_vlan_req r = vreq(2, 0, 0, 255, 255, 6);
    EXPECT_EQ(8u, qel_epon_drv_onu_db_onu_port_cfg_clear_vlan(kPort, kOnu, 1));
    ASSERT_EQ(0u, qel_epon_drv_onu_db_onu_port_cfg_set_vlan(kPort, kOnu, 1, &r));
    onu_cfg_record &c = rec(kPort, kOnu);
    // Written by hand to stand for an earlier pool advance, so that the port holds VLAN 41 of pool
    // 6.
    c.eth[1].vlan.alloc_pool_id = 6;
    c.eth[1].vlan.alloc_vlan = 41;
    EXPECT_EQ(0u, qel_epon_drv_onu_db_onu_port_cfg_clear_vlan(kPort, kOnu, 1));
    onu_eth_port_cfg p = copy(kPort, kOnu).eth[1];
    EXPECT_EQ(0, p.vlan.mode);
    EXPECT_EQ(6, p.vlan.alloc_pool_id);
    EXPECT_EQ(41, p.vlan.alloc_vlan);
    EXPECT_EQ(0u, p.own_items & PORT_ITEM_VLAN);
    uint8_t scratch[sizeof(srv_profile_cfg)];
    // The clear gave back the binding but left the VLAN in the record. The advance finds a port
    // that no longer works from a pool and releases it, and if these two fields had been wiped by
    // the clear, VLAN 41 could not be returned. The scratch buffer is where the advance reads the
    // service profile, so it has that size.
    EXPECT_EQ(0u, qel_epon_drv_onu_db_onu_cfg_vlanpool_adv(kPort, kOnu, scratch));
    EXPECT_EQ((std::vector<std::string>{"plus 6", "minus 6", "release 3 6 41"}), g_calls);
    EXPECT_EQ(ONU_POOL_NONE, copy(kPort, kOnu).eth[1].vlan.alloc_pool_id);
}

TEST_F(Store, NativeVlanSwitchesTheModeOnlyDuringTheReplay) {
    auto native = [](uint8_t uni, uint16_t v) {
        return qel_epon_drv_onu_db_onu_port_cfg_set_native_vlan(kPort, kOnu, uni, v);
    };
    // A native VLAN normally needs a tagged port. During the replay the settings may arrive before
    // the mode, so a transparent port is switched to tagged instead of being refused.
    EXPECT_EQ(0u, native(0, 0x2000 | 300)); // replay: mode 0 becomes 1
    EXPECT_EQ(1, copy(kPort, kOnu).eth[0].vlan.mode);
    EXPECT_EQ(8u, native(0, 0x2000 | 300));
    g_ulapp_config_restore_complete = 1;
    EXPECT_EQ(9u, native(1, 300)) << "transparent port after the replay";
    EXPECT_EQ(0u, native(0, 301)) << "tagged port";
    // For this customer code the value is stored on a transparent port and the port's mode stays
    // 0. The code is put back right after, since the refusal on the pool port below depends on it.
    gax_customer_code = 1;
    EXPECT_EQ(0u, native(1, 300)) << "customer 1 skips the mode rule";
    EXPECT_EQ(0, copy(kPort, kOnu).eth[1].vlan.mode);
    gax_customer_code = 0;
    port_vlan_req r = vreq(2, 0, 0, 255, 255, 9);
    ASSERT_EQ(0u, qel_epon_drv_onu_db_onu_port_cfg_set_vlan(kPort, kOnu, 2, &r));
    EXPECT_EQ(9u, native(2, 5));
    g_ulapp_config_restore_complete = 0;
    // Removes the call that bound pool 9, so that the log shows only what the native VLAN does.
    g_calls.clear();
    EXPECT_EQ(0u, native(2, 5)) << "a pool port during the replay gives its binding back";
    EXPECT_EQ(std::vector<std::string>{"minus 9"}, g_calls);
    EXPECT_EQ(1, copy(kPort, kOnu).eth[2].vlan.mode);
}

TEST_F(Store, MulticastVlanListOfflineAndOnline) {
    // Takes the VLAN by value so that the request can point to the parameter, which lives until
    // the call returns.
    auto add = [](uint16_t v) {
        return qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_MVLAN, &v);
    };
    auto del = [](uint16_t v) {
        return qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_MVLAN_DEL, &v);
    };
    uint16_t list[4];
    EXPECT_EQ(10u, qel_epon_hw_onu_port_get(kPort, kOnu, 0, ONU_PORT_GET_MVLAN, list));
    for (uint16_t v : {10, 11, 12, 13}) EXPECT_EQ(0u, add(v));
    EXPECT_EQ(8u, add(11));
    // A full list is reported with 5, and a VLAN already in it with 8. Deleting one that is not in
    // the list gives 9.
    EXPECT_EQ(5u, add(14)) << "a fifth multicast VLAN";
    EXPECT_EQ(0u, qel_epon_hw_onu_port_get(kPort, kOnu, 0, ONU_PORT_GET_MVLAN, list));
    EXPECT_EQ(13, list[3]);
    EXPECT_EQ(9u, del(99));
    EXPECT_EQ(0u, del(11));
    Pending p;
    // Takes out the mark left by the offline changes. Only then does the empty checkout after the
    // online add prove that a change sent at once leaves nothing pending.
    ASSERT_EQ(0u, checkout(kPort, kOnu, p));
    EXPECT_EQ(PORT_ITEM_MVLAN, p.eth[0]);

    // Online: the change goes out at once and nothing is left pending.
    online(kPort, kOnu, 21);
    EXPECT_EQ(0u, add(11));
    EXPECT_EQ(8u, checkout(kPort, kOnu, p));
    g_mvlan_rc = 1;
    EXPECT_EQ(5u, del(12)) << "the LLID operation's failure";
    // VLAN 12 was still in slot 2, so the earlier delete of 11 emptied slot 1 without moving the
    // others, and the later add used that gap. The list is changed before the LLID operation runs
    // and is not rolled back when it fails.
    EXPECT_EQ(0, copy(kPort, kOnu).eth[0].mvlan[2]) << "the record already changed";
    std::string dev = std::to_string(PORT_ID_TO_DEV_ID(kPort)),
                pon = std::to_string(PORT_ID_TO_PON_ID(kPort));
    // Only the two changes made online reach the device, addressed by LLID 21 from online(). The
    // offline adds and the offline delete must not appear here.
    EXPECT_EQ((std::vector<std::string>{"mvlan " + dev + "-" + pon + "-21 uni 0 op 1 vlan 11",
                                        "mvlan " + dev + "-" + pon + "-21 uni 0 op 0 vlan 12"}),
              g_calls);
}

TEST_F(Store, MulticastTagHandling) {
    auto set = [](uint32_t mode, uint16_t mc, uint16_t user) {
        port_mc_vlan_req r{mode, mc, user};
        return qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_MC_VLAN, &r);
    };
    auto del = [](uint16_t mc) {
        return qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_MC_VLAN_DEL, &mc);
    };
    // With no setting at all the delete answers 10. Once a mode is set that does not translate,
    // the same delete answers 9.
    EXPECT_EQ(10u, del(5));
    EXPECT_EQ(0u, set(1, 0, 0));
    EXPECT_EQ(8u, set(1, 0, 0));
    EXPECT_EQ(9u, del(5)) << "not translating";
    EXPECT_EQ(4u, set(3, 0, 0)) << "no fourth mode";
    EXPECT_EQ(0u, set(2, 100, 10));
    EXPECT_EQ(8u, set(2, 100, 10));
    // A translation is found by its multicast VLAN, so the new user VLAN goes into the same slot.
    // The pairs for 101, 102 and 103 then fill the four slots, and 104 is refused.
    EXPECT_EQ(0u, set(2, 100, 11)) << "same multicast VLAN: overwritten";
    EXPECT_EQ(0u, set(2, 101, 12));
    EXPECT_EQ(0u, set(2, 102, 13));
    EXPECT_EQ(0u, set(2, 103, 14));
    EXPECT_EQ(2u, set(2, 104, 15)) << "a fifth translation";
    port_mc_vlan_cfg m{};
    EXPECT_EQ(0u, qel_epon_hw_onu_port_get(kPort, kOnu, 0, ONU_PORT_GET_MC_VLAN, &m));
    EXPECT_EQ(2u, m.mode);
    EXPECT_EQ(11, m.translation[0].user_vlan);
    EXPECT_EQ(10u, del(99));
    // Three translations remain after this delete, yet the mode falls back to 0. What decides is
    // the port's multicast VLAN list, which is empty because none was added.
    EXPECT_EQ(0u, del(100));
    EXPECT_EQ(0u, copy(kPort, kOnu).eth[0].mc_vlan.mode) << "the multicast VLAN list is empty";

    // The last multicast VLAN deleted from a translating port ends the translation.
    EXPECT_EQ(0u, set(2, 100, 10));
    uint16_t v = 100;
    EXPECT_EQ(0u, qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_MVLAN, &v));
    Pending p;
    checkout(kPort, kOnu, p);
    EXPECT_EQ(0u, qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_MVLAN_DEL, &v));
    ASSERT_EQ(0u, checkout(kPort, kOnu, p));
    EXPECT_EQ(0u, p.copy.eth[0].mc_vlan.mode);
    // The delete of the multicast VLAN also changed the tag handling, so both items have to go
    // out. The checkout before it makes sure that neither mark is an older one.
    EXPECT_EQ(PORT_ITEM_MVLAN | PORT_ITEM_MC_TAG, p.eth[0]);
    EXPECT_EQ(0u, qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_MC_VLAN_CLEAR, nullptr));
    EXPECT_EQ(8u, qel_epon_hw_onu_port_set(kPort, kOnu, 0, ONU_PORT_SET_MC_VLAN_CLEAR, nullptr));
    EXPECT_EQ(10u, qel_epon_hw_onu_port_get(kPort, kOnu, 0, ONU_PORT_GET_MC_VLAN, &m));
    // The buffer still held mode 2 from the earlier read, so the 0 can only come from this failed
    // get.
    EXPECT_EQ(0u, m.mode) << "the buffer is cleared";
}

TEST_F(Store, VlanPoolAdvanceKeepsOneVlanOfTheRightPool) {
    // The ONU follows service profile 6, whose port 0 works from pool 8 and port 1 is tagged.
    srv_profile_cfg prof{};
    ASSERT_EQ(0u, gax_gpon_srvprofile_get(kSrv, nullptr, nullptr, &prof));
    prof.eth_port[0].vlan_mode = SRV_VLAN_POOL;
    prof.eth_port[0].vlan_pool = 8;
    prof.eth_port[1].vlan_mode = SRV_VLAN_POOL;
    prof.eth_port[1].vlan_pool = 8;
    ASSERT_EQ(0u, gax_gpon_srvprofile_set(kSrv, &prof));
    onu_cfg_record &c = rec(kPort, kOnu);
    c.srv_profile_id = kSrv;
    // Working space for the service profile, supplied by the caller so that the advance does not
    // need it on its own stack.
    uint8_t scratch[sizeof(srv_profile_cfg)];
    auto adv = [&] { return qel_epon_drv_onu_db_onu_cfg_vlanpool_adv(kPort, kOnu, scratch); };

    EXPECT_EQ(0u, adv());
    EXPECT_TRUE(g_calls.empty()) << "no port VLAN item pending";
    // Marks one port only, which is enough for the advance to go on to the profile and look at all
    // the ports, including port 1.
    c.eth[0].pending_items |= PORT_ITEM_VLAN;
    // Port 1 has its own tagged settings and an old pool VLAN: released, none requested.
    port_vlan_req r = vreq(1, 30, 30);
    ASSERT_EQ(0u, qel_epon_drv_onu_db_onu_port_cfg_set_vlan(kPort, kOnu, 1, &r));
    c.eth[1].vlan.alloc_pool_id = 8;
    c.eth[1].vlan.alloc_vlan = 7;
    g_next_vlan = 55;
    EXPECT_EQ(0u, adv());
    // Port 0 follows the profile and gets a VLAN of pool 8. Port 1 has its own tagged entry, which
    // takes precedence over the profile's pool, so its old VLAN 7 goes back and none is requested.
    EXPECT_EQ((std::vector<std::string>{"request 3 8", "release 3 8 7"}), g_calls);
    EXPECT_EQ(8, c.eth[0].vlan.alloc_pool_id);
    EXPECT_EQ(55, c.eth[0].vlan.alloc_vlan);
    EXPECT_EQ(ONU_POOL_NONE, c.eth[1].vlan.alloc_pool_id);
    // A message is sent for the port that made a request. A successful request clears the alarm
    // even though none had been raised in this test.
    ASSERT_EQ(1u, g_raised.size());
    EXPECT_EQ(0x0606001Bu, g_raised[0].id);
    EXPECT_EQ(1u, g_raised[0].clear);
    EXPECT_EQ(1u, g_raised[0].sub);
    EXPECT_EQ(9u, g_raised[0].value);

    g_calls.clear();
    // The port VLAN item is still pending, so the advance does look at the ports again. The
    // allocated pool already equals the profile's pool 8, and the port keeps VLAN 55.
    EXPECT_EQ(0u, adv());
    EXPECT_TRUE(g_calls.empty()) << "the right pool is already allocated";

    // The profile's pool changes: the old VLAN goes back, the pool is exhausted.
    prof.eth_port[0].vlan_pool = 2;
    ASSERT_EQ(0u, gax_gpon_srvprofile_set(kSrv, &prof));
    c.eth[0].pending_items |= PORT_ITEM_VLAN;
    // The old VLAN is released before the new pool is asked, so a refusal leaves the port with no
    // VLAN at all, and both fields have to go back to their "none" marks. The advance itself still
    // answers 0 and reports the exhaustion by an alarm.
    g_request_rc = 1;
    g_raised.clear();
    EXPECT_EQ(0u, adv());
    EXPECT_EQ((std::vector<std::string>{"release 3 8 55", "request 3 2"}), g_calls);
    EXPECT_EQ(ONU_POOL_VLAN_NONE, c.eth[0].vlan.alloc_vlan);
    EXPECT_EQ(ONU_POOL_NONE, c.eth[0].vlan.alloc_pool_id);
    ASSERT_EQ(1u, g_raised.size());
    EXPECT_EQ(0u, g_raised[0].clear) << "exhaustion raised";
    EXPECT_EQ(3u, g_raised[0].value);

    c.srv_profile_id = 900;
    EXPECT_EQ(54u, adv()) << "the profile read's failure";
    c.srv_profile_id = 0;
    // The profile is shared by the suite, so its two ports are made transparent again and later
    // tests that follow it do not meet a pool.
    prof.eth_port[0].vlan_mode = prof.eth_port[1].vlan_mode = SRV_VLAN_TRANSPARENT;
    ASSERT_EQ(0u, gax_gpon_srvprofile_set(kSrv, &prof));
}

} // namespace
