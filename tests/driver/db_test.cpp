// OLT configuration database and dispatcher: setters, getters and lists on the real database;
// the dispatcher on its real thread and the real per-chip worker pool, with the chip operations
// recorded by a stand-in.
#include "core/pon_thread_pool.h"
#include "driver/epon_drv_onu_auth.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_db_internal.h"
#include "driver/epon_drv_olc4.h"
#include "db_chip_double.h"
#include "platform/lyr/lyr_sys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

constexpr uint64_t kDeadlineMs = 60000; // generous: a loaded machine under the sanitizers

// Polls every 2 ms on the calling thread. No lock is held around the predicate, so it takes
// whatever lock its data needs.
bool wait_until(const std::function<bool()> &pred) {
    uint64_t end = lyr_now_ms() + kDeadlineMs;
    while (lyr_now_ms() < end) {
        if (pred()) return true;
        lyr_sleep_ms(2);
    }
    // One last look, so a condition that came true during the final sleep still counts.
    return pred();
}

// Returns a copy made under the lock. Fields of one copy belong together, while two calls may see
// the record before and after a dispatcher job.
olt_port_cfg port(int id) {
    DbLock lk;
    return p_olt_cfg->port_cfg[id];
}

// The copied ports pointer still leads to the live port records, so following it needs the lock
// again.
olt_dev_cfg dev(int id) {
    DbLock lk;
    return p_olt_cfg->dev_cfg[id];
}

// Writes the records directly, past the setters: no range check, no pending bit and no retry reset
// unless the callback does it.
template <typename F> void edit(F f) {
    DbLock lk;
    f(*p_olt_cfg);
}

void set_state(int d, uint8_t state) {
    ASSERT_EQ(qel_epon_drv_db_dev_state_set(static_cast<uint8_t>(d), state), 0u);
}

// Waits until no item of the chip is pending and no apply job of it runs.
bool settled(int d) {
    return wait_until([d] {
        DbLock lk;
        const olt_dev_cfg &r = p_olt_cfg->dev_cfg[d];
        // Busy and pending are read under one lock. A failed job can leave its item pending for
        // another try, so neither flag alone shows that the chip is done.
        if (r.busy || r.pending) return false;
        for (int p = 0; p < p_olt_cfg->pons_per_dev; p++)
            if (r.ports[p].pending) return false;
        return true;
    });
}

class Db : public ::testing::Test {
  protected:
    void SetUp() override {
        static bool started = [] {
            // The scale divides the nominal period: 1000 ms / 50 = 20 ms. It is set before the
            // database starts so the first passes run at this speed too.
            setenv("PON_TIME_SCALE", "50", 1); // a dispatcher pass every 20 ms
            // Two chips and eight ports give four PONs per chip: port 6 is chip 1, PON 2. The
            // cases use chip 2, PON 4 and port 8 as the first values out of range.
            EXPECT_EQ(qel_epon_drv_db_init(1, 2, 8, 0), 0u);
            qel_pon_thread_pool_init(&dev_key_thread_pool, 2);
            qel_pon_thread_pool_worker_type_set_limit(&dev_key_thread_pool, 0, 2);
            return true;
        }();
        ASSERT_TRUE(started);
        // A fresh database for every case (cases may share one process).
        set_state(0, OLT_DEV_STATE_LINK_DOWN);
        set_state(1, OLT_DEV_STATE_LINK_DOWN);
        // Link down keeps new jobs from starting, and this waits for the running ones. Otherwise a
        // late job could merge its result into the records wiped below.
        ASSERT_TRUE(wait_until([] { return !dev(0).busy && !dev(1).busy; }));
        edit([](olt_sys_cfg &s) {
            for (int i = 0; i < s.ports; i++) s.port_cfg[i] = olt_port_cfg{};
            for (int i = 0; i < s.devs; i++) {
                // The pointer into port_cfg is kept across the wipe; a zeroed record would lose
                // the chip's link to its ports.
                olt_port_cfg *ports = s.dev_cfg[i].ports;
                s.dev_cfg[i] = olt_dev_cfg{};
                s.dev_cfg[i].ports = ports;
            }
            // Without this, a slot plugged in or reported by an earlier case would count in the
            // next one.
            s.slot_cfg[0].plug_in_time = 0;
            s.slot_cfg[0].abnormal_count = 0;
            s.aging_timer = 0;
            s.conflict_check = s.laser_control = s.spec_pkt_capture = 0;
            for (auto &r : s.autoauth_rule) r = autoauth_rule{};
        });
        // Defaults go in after the wipe and leave items pending on both chips, which is why many
        // cases call clear_pending first.
        ASSERT_EQ(qel_epon_drv_db_sys_cfg_default(), 0u);
        // Comes last, when no job is running, so calls from the previous case cannot land in the
        // fresh record.
        g_chip.clear();
    }

    // Clears every pending byte so a case sees only its own items.
    static void clear_pending() {
        // Touches the pending bytes alone: settings, retry counts and failed bits stay as they
        // are.
        edit([](olt_sys_cfg &s) {
            for (int i = 0; i < s.ports; i++) s.port_cfg[i].pending = 0;
            for (int i = 0; i < s.devs; i++) s.dev_cfg[i].pending = 0;
        });
    }
};

TEST_F(Db, FreshDatabaseHoldsTheDefaults) {
    for (int i = 0; i < 8; i++) {
        olt_port_cfg p = port(i);
        // Five item bits are set: the defaults are treated as settings that still have to reach
        // the chip.
        EXPECT_EQ(p.pending, 0x1F) << i;
        EXPECT_EQ(p.auth_mode, PORT_AUTH_MODE_AUTO);
        EXPECT_EQ(p.key_update_time, 100u);
        EXPECT_EQ(p.autofind, 1);
        EXPECT_EQ(p.autoauth, 1);
        EXPECT_EQ(p.alarm_dg, 1);
        EXPECT_EQ(p.shutdown, 0);
    }
    for (int d = 0; d < 2; d++) {
        EXPECT_EQ(dev(d).pending, OLT_DEV_ITEM_MAC_TBL);
        EXPECT_EQ(dev(d).mac_learning, 1);
        EXPECT_EQ(dev(d).mac_aging_time, 300u);
        // Chip 0 starts at port_cfg[0] and chip 1 at port_cfg[4].
        EXPECT_EQ(p_olt_cfg->dev_cfg[d].ports, &p_olt_cfg->port_cfg[d * 4]);
    }
    uint16_t aging = 0;
    EXPECT_EQ(qel_epon_drv_db_sys_autofind_aging_get(&aging), 0u);
    EXPECT_EQ(aging, 300);
    autoauth_mode m{};
    EXPECT_EQ(qel_epon_drv_db_sys_autoauth_mode_get(&m), 0u);
    EXPECT_EQ(m.policy, AUTOAUTH_POLICY_ALL);
}

TEST_F(Db, SettersMarkOnlyWhatChanged) {
    // The rows run in order and build on each other. Encrypt mode changes 0 to 1 and keeps the
    // default time of 100; encrypt time then keeps mode 1 and changes 100 to 300, so each field is
    // shown to mark the item by itself.
    struct Case {
        const char *name;
        std::function<uint32_t()> set;
        uint8_t bit;
    } cases[] = {
        {"shutdown", [] { return qel_epon_drv_db_port_shutdown_set(3, 1); }, OLT_PORT_ITEM_ENABLE},
        {"p2p", [] { return qel_epon_drv_db_port_p2p_set(3, 1); }, OLT_PORT_ITEM_P2P},
        {"encrypt mode", [] { return qel_epon_drv_db_port_encrypt_set(3, 1, 100); },
         OLT_PORT_ITEM_ENCRYPT},
        {"encrypt time", [] { return qel_epon_drv_db_port_encrypt_set(3, 1, 300); },
         OLT_PORT_ITEM_ENCRYPT},
        {"dying gasp", [] { return qel_epon_drv_db_port_alarm_dg_set(3, 0); },
         OLT_PORT_ITEM_ALARM_DG},
        {"measure", [] { return qel_epon_drv_db_port_auto_measure_switch_set(3, 1); },
         OLT_PORT_ITEM_AUTO_MEASURE},
        // Stored only: no item.
        {"autofind", [] { return qel_epon_drv_db_port_autofind_sw_set(3, 0); }, 0},
        {"power limit", [] { return qel_epon_drv_db_port_powerlimit_set(3, 7); }, 0},
        {"autoauth", [] { return qel_epon_drv_db_sys_autoauth_sw_set(1); }, 0},
    };
    for (auto &c : cases) {
        edit([](olt_sys_cfg &s) {
            s.port_cfg[3].pending = 0;
            // A nonzero count makes the reset visible: a setter that queues an item must give it a
            // fresh set of tries.
            s.port_cfg[3].retry = 2;
        });
        EXPECT_EQ(c.set(), 0u) << c.name;
        EXPECT_EQ(port(3).pending, c.bit) << c.name;
        if (c.bit) {
            EXPECT_EQ(port(3).retry, 0) << c.name;
        }
        // Cleared before the same value is set again, so a needless second mark would show. An
        // unchanged value answers 8 and queues nothing.
        edit([](olt_sys_cfg &s) { s.port_cfg[3].pending = 0; });
        EXPECT_EQ(c.set(), 8u) << c.name << " again";
        EXPECT_EQ(port(3).pending, 0) << c.name << " again";
    }
    EXPECT_EQ(qel_epon_drv_db_port_shutdown_set(8, 1), 4u);
    EXPECT_EQ(qel_epon_drv_db_port_autofind_sw_set(8, 1), 4u);

    clear_pending();
    // The defaults are already learning 1 and aging 300, so this is no change. Switching learning
    // off afterwards marks both chips, since the setting belongs to the slot.
    EXPECT_EQ(qel_epon_drv_db_slot_mac_tbl_cfg_set(0, 1, 300), 8u);
    EXPECT_EQ(qel_epon_drv_db_slot_mac_tbl_cfg_set(0, 0, 300), 0u);
    EXPECT_EQ(dev(0).pending, OLT_DEV_ITEM_MAC_TBL);
    EXPECT_EQ(dev(1).pending, OLT_DEV_ITEM_MAC_TBL);
    EXPECT_EQ(qel_epon_drv_db_slot_mac_tbl_cfg_set(1, 0, 300), 4u);
}

TEST_F(Db, GettersCopyTheStoredValues) {
    qel_epon_drv_db_port_encrypt_set(5, 2, 300);
    qel_epon_drv_db_port_powerlimit_set(5, 27);
    qel_epon_drv_db_port_link_time_set(5, 1);
    pon_port_cfg_info info{};
    ASSERT_EQ(qel_epon_drv_db_port_cfg_get(5, &info), 0u);
    EXPECT_EQ(info.encrypt_mode, 2);
    EXPECT_EQ(info.key_update_time, 300u);
    EXPECT_EQ(info.power_limit, 27u);
    EXPECT_EQ(info.auth_mode, PORT_AUTH_MODE_AUTO);
    // The setter is given no time value, so the stored field is the reference here.
    EXPECT_EQ(info.link_up_time, port(5).link_up_time);
    olt_port_encrypt enc{};
    ASSERT_EQ(qel_epon_drv_db_port_encrypt_get(5, &enc), 0u);
    EXPECT_EQ(enc.mode, 2);
    EXPECT_EQ(enc.key_update_time, 300u);

    // Port 7 is read back as chip 1, PON 3 (1 * 4 + 3). The 9 in v shows that the getter really
    // wrote its result.
    qel_epon_drv_db_port_autofind_sw_set(7, 0);
    uint8_t v = 9;
    EXPECT_EQ(qel_epon_drv_db_port_autofind_sw_get_by_dev_pon(1, 3, &v), 0u);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(qel_epon_drv_db_port_autofind_sw_get_by_dev_pon(2, 0, &v), 4u);
    // PON has its own range check: without it, chip 0 PON 4 would come out as port 4, which
    // belongs to chip 1.
    EXPECT_EQ(qel_epon_drv_db_port_autofind_sw_get_by_dev_pon(0, 4, &v), 4u);
    EXPECT_EQ(qel_epon_drv_db_port_shutdown_get(5, nullptr), 4u);
    EXPECT_EQ(qel_epon_drv_db_port_shutdown_get(8, &v), 4u);

    autoauth_rule r{};
    // The index is an input and comes back unchanged. 20 is outside the rule table; 3 is inside,
    // and a rule not yet set reads as type 0.
    r.index = 20;
    EXPECT_EQ(qel_epon_drv_db_sys_autoauth_rule_get(&r), 4u);
    r.index = 3;
    EXPECT_EQ(qel_epon_drv_db_sys_autoauth_rule_get(&r), 0u);
    EXPECT_EQ(r.index, 3);
    EXPECT_EQ(r.type, 0);

    set_state(0, OLT_DEV_STATE_DOWNLOAD);
    set_state(1, OLT_DEV_STATE_LINK_UP);
    // Ready is reached from link up: chip 1 moves on, while chip 0 is still downloading and keeps
    // its state. One such chip is enough to make the slot not ready.
    qel_epon_drv_db_dev_state_try_set_ready(0);
    qel_epon_drv_db_dev_state_try_set_ready(1);
    EXPECT_EQ(dev(0).state, OLT_DEV_STATE_DOWNLOAD);
    EXPECT_EQ(qel_epon_drv_db_dev_state_is_ready(1), 1u);
    EXPECT_EQ(qel_epon_drv_db_slot_is_ready(0), 0u);
    olt_slot_state st{};
    ASSERT_EQ(qel_epon_drv_db_slot_state_get(0, &st), 0u);
    EXPECT_EQ(st.image_version, 0x0402073Au);
    EXPECT_EQ(st.all_ready, 0);
    EXPECT_EQ(st.dev_state[0], OLT_DEV_STATE_DOWNLOAD);
    EXPECT_EQ(st.dev_state[1], OLT_DEV_STATE_READY);
    set_state(0, OLT_DEV_STATE_LINK_DOWN);
    set_state(1, OLT_DEV_STATE_LINK_DOWN);
}

TEST_F(Db, VlanAggregationList) {
    auto entry = [](uint16_t svlan, uint16_t s, uint16_t e) {
        vlan_agg_entry v{};
        v.cfg.svlan = svlan;
        v.cfg.cvlan_start = s;
        v.cfg.cvlan_end = e;
        return v;
    };
    auto used = [] {
        // Counts occupied slots, whether stored or already installed.
        int n = 0;
        for (auto &s : port(2).vlan_agg) n += s.state != OLT_LIST_SLOT_EMPTY;
        return n;
    };
    clear_pending();
    vlan_agg_entry a = entry(100, 10, 20);
    EXPECT_EQ(qel_epon_drv_db_port_vlan_agg_set(0, 2, &a), 0u);
    EXPECT_EQ(port(2).pending, OLT_PORT_ITEM_VLAN_AGG);
    // An identical entry is refused with 120, whereas the same range with another svlan replaces
    // the old one in place: one slot stays in use and slot 0 now holds 200.
    EXPECT_EQ(qel_epon_drv_db_port_vlan_agg_set(0, 2, &a), 120u);
    vlan_agg_entry b = entry(200, 10, 20);
    EXPECT_EQ(qel_epon_drv_db_port_vlan_agg_set(0, 2, &b), 0u);
    EXPECT_EQ(used(), 1);
    EXPECT_EQ(port(2).vlan_agg[0].svlan, 200);
    // 15 to 30 overlaps the stored 10 to 20 without being equal to it, which is refused with 122.
    vlan_agg_entry c = entry(300, 15, 30);
    EXPECT_EQ(qel_epon_drv_db_port_vlan_agg_set(0, 2, &c), 122u);
    // Nineteen disjoint ranges, from 110-115 to 290-295, join the one in slot 0 and fill all 20
    // slots. They share one svlan, which is allowed.
    for (uint16_t i = 1; i < 20; i++) {
        vlan_agg_entry e =
            entry(400, static_cast<uint16_t>(100 + i * 10), static_cast<uint16_t>(105 + i * 10));
        ASSERT_EQ(qel_epon_drv_db_port_vlan_agg_set(0, 2, &e), 0u) << i;
    }
    // This range overlaps nothing, so 119 can come from the full list alone.
    vlan_agg_entry full = entry(500, 1000, 1001);
    EXPECT_EQ(qel_epon_drv_db_port_vlan_agg_set(0, 2, &full), 119u);

    vlan_agg_entry get{};
    get.index = 25;
    EXPECT_EQ(qel_epon_drv_db_port_vlan_agg_get(2, &get), 123u);
    get.index = 0;
    EXPECT_EQ(qel_epon_drv_db_port_vlan_agg_get(2, &get), 0u);
    EXPECT_EQ(get.cfg.svlan, 200);

    clear_pending();
    vlan_agg_entry missing = entry(9, 9, 9);
    // Deleting an entry that is not there still succeeds and still queues the item.
    EXPECT_EQ(qel_epon_drv_db_port_vlan_agg_del(2, &missing), 0u);
    EXPECT_EQ(port(2).pending, OLT_PORT_ITEM_VLAN_AGG);
    EXPECT_EQ(qel_epon_drv_db_port_vlan_agg_del(2, &b), 0u);
    EXPECT_EQ(used(), 19);
    // Deleting b emptied slot 0 and the other entries did not move up. Slot 1 can therefore be
    // marked installed, while the empty slot 0 answers 1.
    EXPECT_EQ(qel_epon_drv_db_port_vlan_agg_set_entry(2, 1, 77), 0u);
    EXPECT_EQ(port(2).vlan_agg[1].state, OLT_LIST_SLOT_INSTALLED);
    EXPECT_EQ(qel_epon_drv_db_port_vlan_agg_set_entry(2, 0, 77), 1u);
    EXPECT_EQ(qel_epon_drv_db_port_vlan_agg_del_all(2, &get), 0u);
    EXPECT_EQ(used(), 0);
}

TEST_F(Db, AclList) {
    auto req = [](uint16_t acl, uint8_t dir, uint8_t keep = 0) {
        olt_acl_req r{};
        r.binding.acl_id = acl;
        r.binding.direction = dir;
        r.binding.keep = keep;
        return r;
    };
    // The same ACL id may be bound once per direction; repeating it in one direction gives 99.
    olt_acl_req up = req(8000, 0), down = req(8000, 1);
    EXPECT_EQ(qel_epon_drv_db_port_acl_set(1, &up), 0u);
    EXPECT_EQ(qel_epon_drv_db_port_acl_set(1, &up), 99u);
    EXPECT_EQ(qel_epon_drv_db_port_acl_set(1, &down), 0u);
    // Direction 0 uses slots 0 to 19 and direction 1 starts at slot 20.
    EXPECT_EQ(port(1).acl[20].state, OLT_LIST_SLOT_STORED);
    for (uint16_t i = 1; i < 20; i++) {
        // Fills the rest of direction 0 with 8001 to 8019; 8005 carries the keep flag.
        olt_acl_req r = req(static_cast<uint16_t>(8000 + i), 0, i == 5);
        ASSERT_EQ(qel_epon_drv_db_port_acl_set(1, &r), 0u);
    }
    olt_acl_req extra = req(8100, 0);
    // Refused although direction 1 has free slots: each direction has its own limit of 20.
    EXPECT_EQ(qel_epon_drv_db_port_acl_set(1, &extra), 98u);
    olt_acl_req get{};
    // 45 is past the table and answers 4, 21 is a valid but empty slot and answers 100, and 20
    // holds the direction 1 binding.
    get.index = 45;
    EXPECT_EQ(qel_epon_drv_db_port_acl_get(1, &get), 4u);
    get.index = 21;
    EXPECT_EQ(qel_epon_drv_db_port_acl_get(1, &get), 100u);
    get.index = 20;
    EXPECT_EQ(qel_epon_drv_db_port_acl_get(1, &get), 0u);
    EXPECT_EQ(get.binding.acl_id, 8000);

    // Clears the direction named in the request and spares bindings with the keep flag; direction
    // 1 is untouched.
    EXPECT_EQ(qel_epon_drv_db_port_acl_del_all(1, &up), 0u);
    int left = 0;
    for (int i = 0; i < 20; i++) left += port(1).acl[i].state != OLT_LIST_SLOT_EMPTY;
    EXPECT_EQ(left, 1); // the kept one
    EXPECT_EQ(port(1).acl[20].state, OLT_LIST_SLOT_STORED);
}

TEST_F(Db, VlanTypeTableFullRefusesTheSetting) {
    clear_pending();
    // VLAN v lands in slot v - 1, so 32 entries fill the chip's table and VLAN 7 sits in slot 6.
    for (uint16_t v = 1; v <= 32; v++)
        ASSERT_EQ(qel_epon_drv_db_slot_vlan_type_cfg_set(1, v, 2), 0u) << v;
    EXPECT_EQ(dev(1).pending, OLT_DEV_ITEM_VLAN_TYPE);
    // Nothing is kept, so it must not be reported as done.
    EXPECT_EQ(qel_epon_drv_db_slot_vlan_type_cfg_set(1, 33, 2), 2u);
    EXPECT_EQ(qel_epon_drv_db_slot_vlan_type_cfg_set(2, 33, 2), 4u);
    vlan_type_entry accepted{1, 7, 2};
    // Writing back the entry for VLAN 7 frees slot 6, and VLAN 33, refused a moment ago, now takes
    // that place.
    EXPECT_EQ(qel_epon_drv_db_slot_vlan_type_entry_set(1, &accepted), 0u);
    EXPECT_EQ(dev(1).vlan_type[6].used, 0);
    EXPECT_EQ(qel_epon_drv_db_slot_vlan_type_cfg_set(1, 33, 2), 0u);
    EXPECT_EQ(dev(1).vlan_type[6].vlan_id, 33);
}

TEST_F(Db, AuthModeChangePurgesWhatTheModeNoLongerAdmits) {
    EXPECT_EQ(qel_epon_drv_db_port_auth_mode_set(4, PORT_AUTH_MODE_MAC), 0u);
    // Filled after the first mode change, so the three ids are there for the changes that follow.
    g_chip.onus = {2, 5, 9};
    EXPECT_EQ(qel_epon_drv_db_port_auth_mode_set(4, PORT_AUTH_MODE_AUTO), 0u);
    // The count runs from SetUp, so it covers the earlier change from auto to MAC as well.
    EXPECT_EQ(g_chip.count("purge"), 0u) << "mac to auto purges nothing";
    EXPECT_EQ(qel_epon_drv_db_port_auth_mode_set(4, PORT_AUTH_MODE_LOID), 0u);
    auto calls = g_chip.of("purge");
    ASSERT_EQ(calls.size(), 4u);
    // Each purge call starts at a cursor and returns the first ONU id at or above it; the next
    // starts one higher. 0 finds 2, 3 finds 5, 6 finds 9, and 10 finds nothing, which ends the
    // loop.
    uint32_t cursors[] = {0, 3, 6, 10};
    for (size_t i = 0; i < calls.size(); i++) {
        EXPECT_EQ(calls[i].dev, 4u);
        // For a purge the record holds the port in dev, the cursor in pon, the match flag in a and
        // the key type in b.
        EXPECT_EQ(calls[i].pon, cursors[i]);
        EXPECT_EQ(calls[i].a, 0u);
        EXPECT_EQ(calls[i].b, AUTH_KEY_TYPE_LOID);
    }
    EXPECT_TRUE(g_chip.onus.empty());
    EXPECT_EQ(qel_epon_drv_db_port_auth_mode_set(4, PORT_AUTH_MODE_LOID), 8u);
    // A mode outside the range is refused, and the read below shows that LOID stayed stored.
    EXPECT_EQ(qel_epon_drv_db_port_auth_mode_set(4, 7), 4u);
    uint8_t mode = 0;
    qel_epon_drv_db_port_auth_mode_get(4, &mode);
    EXPECT_EQ(mode, PORT_AUTH_MODE_LOID);
}

// The job's steps run by hand (chips not ready, so the dispatcher stays out).
TEST_F(Db, FailedItemIsTriedThreeTimesAndRevivedByASetter) {
    clear_pending();
    g_chip.encrypt_rc = 2;
    ASSERT_EQ(qel_epon_drv_db_port_encrypt_set(2, 1, 300), 0u);
    auto run_until_quiet = [] {
        // One round does what a dispatcher job does: check out the pending items with a copy of
        // the port, apply them from the copy, and merge the outcome back. Ten rounds bound the
        // loop if an item never settles.
        for (int round = 0; round < 10; round++) {
            uint8_t pending = 0;
            olt_port_cfg copy;
            ASSERT_EQ(qel_epon_drv_db_port_cfg_checkout(0, 2, &pending, &copy), 0u);
            if (!pending) return;
            qel_epon_drv_port_cfg_handle(0, 2, &copy);
            qel_epon_drv_db_port_cfg_merge(0, 2, pending, &copy);
        }
        FAIL() << "still pending after 10 rounds";
    };
    run_until_quiet();
    // Three refused rounds use up the tries; the item then leaves pending and remains in failed,
    // which ends the loop.
    EXPECT_EQ(g_chip.count("encrypt"), 3u);
    EXPECT_EQ(port(2).failed, OLT_PORT_ITEM_ENCRYPT);
    EXPECT_EQ(port(2).retry, 3);
    auto c = g_chip.of("encrypt").back();
    EXPECT_EQ(c.a, 1u);
    EXPECT_EQ(c.b, 300000u); // milliseconds

    // Another setting of the port revives the failed item: both are applied again.
    ASSERT_EQ(qel_epon_drv_db_port_p2p_set(2, 1), 0u);
    run_until_quiet();
    // The new item succeeds at once, while encryption gets two further tries (3 + 2 = 5) and ends
    // up failed again.
    EXPECT_EQ(g_chip.count("p2p"), 1u);
    EXPECT_EQ(g_chip.of("p2p")[0].a, 0u); // P2P allowed: not isolated
    EXPECT_EQ(g_chip.count("encrypt"), 5u);
    EXPECT_EQ(port(2).failed, OLT_PORT_ITEM_ENCRYPT);

    g_chip.encrypt_rc = 0;
    // One accepted call is enough to clear the failed bit: 5 + 1 = 6.
    ASSERT_EQ(qel_epon_drv_db_port_encrypt_set(2, 0, 300), 0u);
    run_until_quiet();
    EXPECT_EQ(port(2).failed, 0);
    EXPECT_EQ(g_chip.count("encrypt"), 6u);
}

TEST_F(Db, DispatcherAppliesOnlyOnReadyChips) {
    clear_pending();
    set_state(0, OLT_DEV_STATE_LINK_UP);
    set_state(1, OLT_DEV_STATE_READY);
    // Ports 0 and 4 are both PON 0, each on its own chip, so the different times 10 and 20 tell
    // the two calls apart.
    ASSERT_EQ(qel_epon_drv_db_port_encrypt_set(0, 1, 10), 0u);
    ASSERT_EQ(qel_epon_drv_db_port_encrypt_set(4, 1, 20), 0u);
    ASSERT_TRUE(wait_until([] { return g_chip.count("encrypt") >= 1; }));
    // The call is recorded before the job has merged its result, so the chip must also settle
    // before the counts are final.
    ASSERT_TRUE(settled(1));
    auto calls = g_chip.of("encrypt");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].dev, 1u);
    EXPECT_EQ(calls[0].pon, 0u);
    EXPECT_EQ(calls[0].b, 20000u);
    EXPECT_EQ(port(0).pending, OLT_PORT_ITEM_ENCRYPT) << "waits for its chip";

    // Becoming ready is enough: the stored item goes out without a new setter call.
    ASSERT_EQ(qel_epon_drv_db_dev_state_try_set_ready(0), 0u);
    ASSERT_TRUE(settled(0));
    calls = g_chip.of("encrypt");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].dev, 0u);
    EXPECT_EQ(calls[1].b, 10000u);
}

TEST_F(Db, PortEnableWaitsForTheRestore) {
    // Port not ready: the enable item is consumed without reaching the chip.
    set_state(0, OLT_DEV_STATE_READY);
    ASSERT_TRUE(settled(0));
    EXPECT_EQ(g_chip.count("enable"), 0u);
    // The default items are still pending here, so the MAC table goes out once for the chip.
    EXPECT_EQ(g_chip.count("mac"), 1u);
    // The default P2P items were applied too, so later checks count from this number.
    size_t p2p_before = g_chip.count("p2p");

    // A setting pending at restore time survives it; the restore applies the stored state.
    set_state(0, OLT_DEV_STATE_LINK_UP);
    // A job still running could take the next settings with it, and the restore would then not
    // find them pending.
    ASSERT_TRUE(wait_until([] { return !dev(0).busy; }));
    ASSERT_EQ(qel_epon_drv_db_port_p2p_set(1, 1), 0u);
    ASSERT_EQ(qel_epon_drv_db_port_shutdown_set(1, 1), 0u);
    // The port has to be marked ready before the restore; otherwise the enable would again not
    // reach the chip.
    qel_epon_drv_db_port_ready_set(0, 1, 1);
    pt_epon_drv_db_port_restore(0, 1);
    auto en = g_chip.of("enable");
    ASSERT_EQ(en.size(), 1u);
    EXPECT_EQ(en[0].pon, 1u);
    EXPECT_EQ(en[0].a, 1u); // shut, as stored
    EXPECT_EQ(en[0].b, 1u); // reported
    // The restore settled the enable item and left the P2P item for the dispatcher.
    EXPECT_EQ(port(1).pending, OLT_PORT_ITEM_P2P);

    // Once ready, later enable changes go through the dispatcher.
    ASSERT_EQ(qel_epon_drv_db_port_shutdown_set(1, 0), 0u);
    set_state(0, OLT_DEV_STATE_READY);
    ASSERT_TRUE(settled(0));
    // Exactly one more call: the setting that survived the restore is applied once.
    EXPECT_EQ(g_chip.count("p2p"), p2p_before + 1);
    en = g_chip.of("enable");
    ASSERT_EQ(en.size(), 2u);
    EXPECT_EQ(en[1].a, 0u);

    // A restore the chip refused is tried again rather than lost.
    set_state(0, OLT_DEV_STATE_LINK_UP);
    ASSERT_TRUE(wait_until([] { return !dev(0).busy; }));
    g_chip.enable_rc = 2;
    qel_epon_drv_db_port_ready_set(0, 2, 1);
    pt_epon_drv_db_port_restore(0, 2);
    // A refused restore leaves the item both failed and pending, so a later pass picks it up.
    EXPECT_EQ(port(2).pending & OLT_PORT_ITEM_ENABLE, OLT_PORT_ITEM_ENABLE);
    EXPECT_EQ(port(2).failed, OLT_PORT_ITEM_ENABLE);
}

TEST_F(Db, DispatcherGivesUpAfterThreeTries) {
    g_chip.encrypt_rc = 2;
    clear_pending();
    // With a blank ID page an optical-data job still makes its read, so counting those reads shows
    // that passes go by.
    g_chip.sfp_exist = 0;
    set_state(0, OLT_DEV_STATE_READY);
    ASSERT_EQ(qel_epon_drv_db_port_encrypt_set(2, 1, 50), 0u);
    ASSERT_TRUE(wait_until([] { return port(2).retry == 3; }));
    ASSERT_TRUE(settled(0));
    EXPECT_EQ(g_chip.count("encrypt"), 3u);
    // Two more optical-data jobs: more than twenty further passes, and no further try.
    size_t polls = g_chip.count("sfp_exist");
    ASSERT_TRUE(wait_until([polls] { return g_chip.count("sfp_exist") >= polls + 2; }));
    EXPECT_EQ(g_chip.count("encrypt"), 3u);
    EXPECT_EQ(port(2).failed, OLT_PORT_ITEM_ENCRYPT);
}

TEST_F(Db, OpticalDataJobsCycleThroughThePons) {
    clear_pending();
    // Makes the ID page not blank, so the jobs go on to read the optical status.
    g_chip.sfp_exist = 1;
    set_state(1, OLT_DEV_STATE_READY);
    ASSERT_TRUE(wait_until([] { return g_chip.count("ddm") >= 5; }));
    auto ddm = g_chip.of("ddm");
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(ddm[i].dev, 1u);
        // The PONs come in the order 0, 1, 2, 3, 0. Chip 0 is link down and gets no job.
        EXPECT_EQ(ddm[i].pon, i % 4);
    }
    EXPECT_EQ(g_chip.count("encrypt") + g_chip.count("enable") + g_chip.count("mac"), 0u);
    // The read is recorded before its values are stored, so the stored record needs a wait of its
    // own.
    ASSERT_TRUE(wait_until([] { return port(6).ddm.valid == 1; }));
    EXPECT_EQ(port(6).ddm.temperature, 252);
    pon_ddm_info info{};
    EXPECT_EQ(qel_epon_drv_db_port_ddm_info_get(6, &info), 0u);
    EXPECT_EQ(info.temperature, 252);
}

TEST_F(Db, SetterRacingPassesLosesNothing) {
    clear_pending();
    set_state(0, OLT_DEV_STATE_READY);
    constexpr uint32_t kRounds = 400;
    std::thread setter([] {
        for (uint32_t i = 1; i <= kRounds; i++) {
            // The time differs from the round before, so each call is a real change, and its last
            // digit names the PON.
            for (uint8_t p = 0; p < 4; p++) qel_epon_drv_db_port_encrypt_set(p, 1, i * 10 + p);
            if (i % 16 == 0) lyr_sleep_ms(1); // let passes interleave
        }
    });
    // Settling means something only after the last setter call, so the thread is joined first.
    setter.join();
    ASSERT_TRUE(settled(0));
    auto calls = g_chip.of("encrypt");
    for (uint32_t p = 0; p < 4; p++) {
        uint32_t last = 0;
        for (auto &c : calls)
            if (c.pon == p) last = c.b;
        // Passes may skip values in between, but the last one applied must be the last one set:
        // PON 2 ends at 4002 s, or 4002000 ms. A merge that dropped a newer setting would leave an
        // older value here.
        EXPECT_EQ(last, (kRounds * 10 + p) * 1000) << "pon " << p;
    }
}

TEST_F(Db, SlotWatchReportsAStuckSlotOnce) {
    // Both chips are link down, so the plugged-in slot cannot become ready and the watch has
    // something to report.
    ASSERT_EQ(qel_epon_drv_db_slot_plugged_in_set(0, 1), 0u);
    ASSERT_TRUE(wait_until([] { return g_chip.count("slot_abnormal") == 1; }));
    // Ten more pass periods: still one report.
    lyr_sleep_ms(lyr_scaled(10000, 1));
    // The scaled sleep lasts 10000 / 50 = 200 ms, ten passes of 20 ms, in which a repeated report
    // would have shown up.
    EXPECT_EQ(g_chip.count("slot_abnormal"), 1u);
    olt_slot_state st{};
    ASSERT_EQ(qel_epon_drv_db_slot_state_get(0, &st), 0u);
    EXPECT_EQ(st.abnormal, 1);
    // Unplugged again, so the dispatcher thread, which outlives this case, stops watching the
    // slot.
    ASSERT_EQ(qel_epon_drv_db_slot_plugged_in_set(0, 0), 0u);
}

} // namespace
