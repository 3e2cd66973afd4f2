// Whole-record operations on an ONU's configuration image: init, default and restore.
#include "driver/epon_drv_onu_cfg_record.h"

#include <stddef.h>
#include <string.h>

#include "core/ponDaemon.h"
#include "driver/eponCmdId.h"
#include "driver/epon_drv_onu_db_internal.h"
#include "driver/epon_drv_vlanpool.h"
#include "driver/epon_drv_onu.h"
#include "driver/epon_drv_onu_cfg_disp.h"
#include "onu/classif.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"
#include "profiles/alarmProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"

namespace {

// The VLAN mode in which a port counts as a user of vlan.pool_id. That count is separate from a
// VID taken out of a pool, which alloc_pool_id and alloc_vlan record.
constexpr uint8_t kVlanModePool = 2;

// Runs f on the live entry of (port, ONU) under the table's semaphore; the failures are logged
// with port and ONU numbered from 1.
template <typename F> uint32_t with_entry(uint8_t port, uint8_t onu, F f) {
    onu_auth_tbl *t = p_auth_info_tbl;
    if (!t || port >= t->ports || onu >= t->port_onus) {
        zlog_err(ponm, "Error: PON %d ONU %d Param error!!!", port + 1, onu + 1);
        return APP_INVALID_PARAM;
    }
    t->sem.lock();
    // The slots lie port after port: with 64 ONUs per port, port 2 and ONU 5 give slot 133. The
    // range test above keeps the index inside the table.
    onu_auth_entry *e = t->index[port * t->port_onus + onu];
    if (!e || qel_pon_drv_onu_db_onu_auth_info_tbl_check_expire(e)) {
        zlog_err(ponm, "Error: PON %d ONU %d %p expire!!!", port + 1, onu + 1,
                 static_cast<void *>(e));
        t->sem.unlock();
        return APP_ONT_NOT_EXIST;
    }
    // f runs with the semaphore held, so it sees and changes the record as one step. It has no
    // result of its own: 0 means that the entry was found and f ran.
    f(e->cfg);
    t->sem.unlock();
    return 0;
}

// Clears from profile_items to the end of the record. Members laid out before it keep their
// values, so the member order of onu_cfg_record decides what a reset wipes.
void zero_settings(onu_cfg_record &c) {
    auto *base = reinterpret_cast<uint8_t *>(&c);
    memset(base + offsetof(onu_cfg_record, profile_items), 0,
           sizeof c - offsetof(onu_cfg_record, profile_items));
}

} // namespace

extern "C" {

void qel_epon_drv_onu_cfg_record_apply_defaults(struct onu_cfg_record *c) {
    c->own_items = ONU_CFG_OWN_ITEMS_DEF;
    c->profile_items = ONU_CFG_PROFILE_ITEMS_DEF;
    // Pending bits are added, not replaced: with nothing pending before, the result is 0x1000C08 |
    // 0x4011E0 = 0x1401DE8.
    c->pending_items |= c->own_items | c->profile_items;
    c->mc_mode = 127;
    c->dn_bw = 0;
    c->ring_check = 1;
    c->ring_auto_shutdown = 1;
    c->port_isolate = 0;
    c->mac_aging = 300;
    c->retry_count = 0;
    for (onu_eth_port_cfg &p : c->eth) {
        p.speed_duplex = 0;
        p.flow_control = 0;
        p.admin_off = 0;
        // Marks the port as holding no VID; the return to default tests this value before it
        // releases one.
        p.vlan.alloc_pool_id = ONU_POOL_NONE;
        p.vlan.alloc_vlan = ONU_POOL_VLAN_NONE;
        p.own_items |= PORT_CFG_OWN_ITEMS_DEF;
        p.profile_items |= PORT_CFG_PROFILE_ITEMS_DEF;
        // Starting from zeroed items this gives 0x8000 | 0x4FC2 = 0xCFC2.
        p.pending_items |= p.own_items | p.profile_items;
        p.retry_count = 0;
    }
    c->catv.admin_off = 0;
    c->catv.pending_items |= c->catv.own_items;
    c->catv.retry_count = 0;
    for (onu_pots_port_cfg &p : c->pots) {
        p.pending_items |= p.own_items;
        p.retry_count = 0;
    }
}

// Touches no profile, pool or rule counter, so bindings of an earlier configuration must already
// have been released.
uint32_t qel_epon_drv_onu_db_onu_cfg_init(uint8_t port_id, uint8_t onu_id) {
    return with_entry(port_id, onu_id, [](onu_cfg_record &c) {
        zero_settings(c);
        qel_epon_drv_onu_cfg_record_apply_defaults(&c);
    });
}

uint32_t qel_epon_drv_onu_db_onu_cfg_default(uint8_t port_id, uint8_t onu_id) {
    return with_entry(port_id, onu_id, [port_id](onu_cfg_record &c) {
        // All releases come before the reset, because they read the item bits and ids that it
        // wipes.
        if (c.own_items & ONU_ITEM_SLA) gax_gpon_slaprofile_counter_minus(c.sla_profile_id);
        if (c.profile_items & ONU_ITEM_OPTICAL_ALARM)
            gax_gpon_optical_alarmprofile_counter_minus(c.optical_alarm_profile_id);
        // Profile 0 is counted up before the old profiles are counted down, so an ONU already on
        // profile 0 takes its count from 1 to 2 and back to 1, never through 0.
        gax_gpon_lineprofile_counter_plus(0);
        gax_gpon_srvprofile_counter_plus(0);
        gax_gpon_lineprofile_counter_minus(c.line_profile_id);
        gax_gpon_srvprofile_counter_minus(c.srv_profile_id);
        if (c.profile_items & ONU_ITEM_STAT_ALARM)
            gax_gpon_alarmprofile_counter_minus(c.alarm_profile_id);
        for (onu_eth_port_cfg &p : c.eth) {
            if (p.vlan.alloc_pool_id != ONU_POOL_NONE)
                qel_epon_drv_vlanpool_vid_release(port_id, p.vlan.alloc_pool_id, p.vlan.alloc_vlan);
            if (p.vlan.mode == kVlanModePool) qel_epon_drv_vlanpool_bind_minus(p.vlan.pool_id);
            // Bit n - 1 of classif_rules stands for rule n: 0x05 gives back rules 1 and 3.
            if (p.own_items & PORT_ITEM_CLASSIF)
                for (uint8_t n = 1; n <= 8; n++)
                    if (p.classif_rules & (1u << (n - 1)))
                        qel_epon_classif_rule_counter_minus(p.classif_id, n);
        }
        // Matches the counts taken on profile 0 above.
        c.line_profile_id = 0;
        c.srv_profile_id = 0;
        zero_settings(c);
        qel_epon_drv_onu_cfg_record_apply_defaults(&c);
    });
}

// Keeps the settings and only marks items pending; the push itself is left to the dispatcher. An
// absent or expired entry is passed over silently.
void qel_epon_drv_onu_db_onu_cfg_restore(uint8_t port_id, uint8_t onu_id) {
    onu_auth_tbl *t = p_auth_info_tbl;
    if (!t || port_id >= t->ports || onu_id >= t->port_onus) return;
    t->sem.lock();
    onu_auth_entry *e = t->index[port_id * t->port_onus + onu_id];
    if (e && !qel_pon_drv_onu_db_onu_auth_info_tbl_check_expire(e)) {
        onu_cfg_record &c = e->cfg;
        c.profile_items |= ONU_CFG_PROFILE_ITEMS_DEF;
        c.own_items |= ONU_CFG_OWN_ITEMS_DEF;
        // Follows the two lines that add the default items, so those become pending too.
        c.pending_items |= c.profile_items | c.own_items;
        c.retry_count = 0;
        for (onu_eth_port_cfg &p : c.eth) {
            p.own_items |= PORT_CFG_OWN_ITEMS_DEF;
            p.profile_items |= PORT_CFG_PROFILE_ITEMS_DEF;
            p.pending_items |= p.profile_items | p.own_items;
            p.retry_count = 0;
        }
        c.catv.pending_items |= c.catv.own_items;
        c.catv.retry_count = 0;
        for (onu_pots_port_cfg &p : c.pots) {
            p.pending_items |= p.own_items;
            p.retry_count = 0;
        }
    }
    t->sem.unlock();
}

void qel_epon_drv_onu_cfg_record_cmd_init(void) {
    // The ids go on as received, since the default checks their range itself.
    qel_epon_hw_onu_case_set(HW_ONU_SET, ONU_SET_CFG_DEFAULT, [](const hw_onu_req *r) {
        return qel_epon_drv_onu_db_onu_cfg_default(r->port_id, r->onu_id);
    });
}

} // extern "C"
