// The ONU configuration push: the dispatcher thread onu_cfg_disp queues a push job for every
// online ONU with pending items, the job checks the record out, applies the pending items through
// the LLID setting operations (each waiting for the ONU's or the chip's answer, with no table lock
// held) and merges what failed back into the store, where it is tried again at most three times
// in a row. A small pool of scratch entries, one per worker of the LLID pool, holds the copy and
// the profile blocks, so that a push allocates nothing.
#include "driver/epon_drv_onu_cfg_disp.h"

#include <semaphore.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <initializer_list>
#include <type_traits>

#include "core/pon_thread_pool.h"
#include "core/ponDaemon.h"
#include "driver/eponDrv.h"
#include "driver/eponDrvDim.h"
#include "driver/epon_drv_llid_cfg.h"
#include "driver/epon_drv_onu_db_cfg_internal.h"
#include "driver/epon_drv_onu_upgrade.h"
#include "oam/olt_oam.h"
#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/lyr.h"
#include "profiles/lineProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"

// The push jobs run on this pool, and its maximum thread count also sizes the scratch pool below,
// so each worker can hold one entry at a time.
extern "C" thread_pool phy_key_thread_pool;

using namespace onu_cfg;

namespace {

// in_use[i] guards entries[i]: 1 means lent out or not usable, 0 means free. The mutex covers the
// scan and change of in_use; an entry's contents belong to whoever was handed it and are used
// without the mutex.
struct EntryPool {
    lyr::mutex sem{"push scratch pool"};
    uint32_t count = 0;
    onu_cfg_entry *entries = nullptr;
    uint8_t *in_use = nullptr;
};
EntryPool g_pool;

// Only a filter naming this very ONU prints the per-ONU lines.
bool onu_dbg(uint8_t port, uint8_t onu) {
    const drv_debug_filter &f = drv_debug_info;
    return f.onu_on && f.onu_port_id == port && f.onu_id == onu;
}

// Needs port_id and onu_id in the calling scope, as locals or as members. The other arguments are
// evaluated only when the filter matches, so they must have no side effects.
#define ONU_DEBUG(fmt, ...)                                                                        \
    do {                                                                                           \
        if (onu_dbg(port_id, onu_id))                                                              \
            zlog_debug(ponm, "[DRV ] onu(%d-%d) " fmt, port_id, onu_id, ##__VA_ARGS__);            \
    } while (0)

// The block is zeroed raw memory and no constructor runs, so T must be a plain struct. Returns
// null when memory is short.
template <typename T> T *alloc_one() {
    return static_cast<T *>(calloc(1, sizeof(T)));
}

// The && chain stops at the first failed allocation, which leaves the later pointers null. That is
// why an entry is usable only when this returns true.
bool build_entry(onu_cfg_entry &e) {
    return (e.copy = alloc_one<onu_cfg_record>()) && (e.srv = alloc_one<srv_profile_cfg>()) &&
           (e.dba = alloc_one<dba_bw_cfg>()) && (e.line = alloc_one<line_profile_cfg>()) &&
           (e.sla = alloc_one<sla_profile_cfg>()) &&
           (e.optical = alloc_one<optical_alarm_thresholds>()) &&
           (e.alarm = alloc_one<alarm_profile_thresholds>()) &&
           (e.up_policing = alloc_one<port_up_policing_cfg>()) &&
           (e.dn_policing = alloc_one<port_dn_policing_cfg>()) &&
           (e.traffic = alloc_one<traffic_rate>());
}

// The ONU's port counts from its capability and the service profile; false when the
// capability cannot be read.
struct Ports {
    uint32_t eth, pots, catv;
};
// Each count is the smallest of what the ONU reports, what the service profile allows and the size
// of the record's array. An ONU with 4 GE and 0 FE ports under a profile of 2 gives eth = 2. CATV
// asks only the profile and is capped at one port.
bool port_counts(uint8_t dev, uint8_t pon, uint8_t llid, const srv_profile_cfg &srv, Ports &p) {
    ctc_onu_base_info info;
    // The getter is given a pointer into the middle of info and not to its start. The capability
    // fields read below must therefore lie at or after this offset.
    uint8_t *cap = reinterpret_cast<uint8_t *>(&info) + CTC_BASE_INFO_CAP_OFFSET;
    if (qel_pon_drv_onu_db_llid_info_tbl_get_cap(dev, pon, llid, cap) != 0) return false;
    auto min = [](uint32_t a, uint32_t b) { return a < b ? a : b; };
    p.eth = min(min((uint32_t)info.ge_num + info.fe_num, srv.cap.eth_count), ONU_CFG_ETH_NUM);
    p.pots = min(min(srv.cap.pots_count, info.pots_num), ONU_CFG_POTS_NUM);
    p.catv = min(srv.cap.catv_count, 1);
    return true;
}

// The settings of one push, sent to one ONU. c is the record e.copy points to, and failures are
// reported by setting bits in its pending words, so the caller must save and clear those words
// before calling a method.
struct Push {
    uint8_t port_id, onu_id, llid, dev, pon;
    onu_cfg_entry &e;
    onu_cfg_record &c;

    void onu_wide(uint32_t taken, const Ports &ports);
    void eth_port(uint8_t uni, uint32_t taken);
    uint32_t port_vlan(uint8_t uni);
};

// Sends the taken ONU-wide items in a fixed order. A failed item only sets its bit and the rest
// are still sent, so one refused setting does not hold up the others.
void Push::onu_wide(uint32_t taken, const Ports &ports) {
    uint32_t &failed = c.pending_items;
    // Where a setting has two sources, the own bit picks the value stored for this ONU; without it
    // the value comes from the profile block read by the handler.
    auto own = [&](uint32_t bit) { return (c.own_items & bit) != 0; };
    auto run = [&](uint32_t bit, uint32_t fail_bit, auto op) {
        if ((taken & bit) && op() != 0) failed |= fail_bit;
    };
    auto acl = [&] { return qel_epon_drv_llid_set_acl(dev, pon, llid, c.acl); };
    auto access = [&] {
        return qel_epon_drv_llid_set_vlan_access(dev, pon, llid, onu_id, c.vlan_access);
    };
    // Sending the ACL is followed by the VLAN access setting when that is not zero. Its failure is
    // marked under its own bit even if that item was not taken, so the retry then covers the
    // access setting too.
    if (taken & ONU_ITEM_ACL) {
        if (acl() != 0) failed |= ONU_ITEM_ACL;
        if (c.vlan_access != 0 && access() != 0) failed |= ONU_ITEM_VLAN_ACCESS;
    }
    // The ACL goes out again before the mode. If only the ACL fails, only ONU_ITEM_ACL is marked,
    // and the retry enters through the ACL branch above without sending the mode again.
    if (taken & ONU_ITEM_VLAN_MODE) {
        if (acl() != 0) failed |= ONU_ITEM_ACL;
        if (qel_epon_drv_llid_set_vlan_mode(dev, pon, llid, onu_id, c.vlan_mode, c.prev_vlan_mode))
            failed |= ONU_ITEM_VLAN_MODE;
    }
    // This also sends the ACL first, so a push that takes ACL, mode and access together sends the
    // ACL three times.
    if (taken & ONU_ITEM_VLAN_ACCESS) {
        if (acl() != 0) failed |= ONU_ITEM_ACL;
        if (access() != 0) failed |= ONU_ITEM_VLAN_ACCESS;
    }
    run(ONU_ITEM_VLAN_AGG, ONU_ITEM_VLAN_AGG,
        [&] { return qel_epon_drv_llid_set_vlan_agg(dev, pon, llid, onu_id, c.vlan_agg); });
    run(ONU_ITEM_IP, ONU_ITEM_IP,
        [&] { return qel_epon_drv_llid_set_ipconfig(dev, pon, llid, &c.ip_cfg); });
    run(ONU_ITEM_SNMP, ONU_ITEM_SNMP,
        [&] { return qel_epon_drv_llid_set_snmp(dev, pon, llid, &c.snmp_cfg); });
    run(ONU_ITEM_MC_MODE, ONU_ITEM_MC_MODE,
        [&] { return qel_epon_drv_llid_set_mc_mode(dev, pon, llid, c.mc_mode); });
    run(ONU_ITEM_SLA, ONU_ITEM_SLA,
        [&] { return qel_epon_drv_llid_set_sla(dev, pon, llid, e.sla); });
    run(ONU_ITEM_DBA, ONU_ITEM_DBA, [&] {
        return qel_epon_drv_llid_set_dba(dev, pon, llid, own(ONU_ITEM_DBA) ? &c.dba : e.dba);
    });
    // The ONU's own bandwidth wins; otherwise the line profile names a traffic profile. Id 5 with
    // a pir of 100000 sends 100000, id 0 sends 0, and an id above 256 marks the item failed
    // without sending.
    if (taken & ONU_ITEM_DN_BW) {
        uint32_t bw = 0;
        bool ok = true;
        if (own(ONU_ITEM_DN_BW)) {
            bw = c.dn_bw;
        } else if (e.line->traffic_profile_id > 256) {
            ok = false; // names no traffic profile: nothing can be sent
        } else if (e.line->traffic_profile_id != 0) {
            ok = gax_gpon_trafficprofile_get(e.line->traffic_profile_id, nullptr, nullptr,
                                             e.traffic) == 0;
            bw = e.traffic->pir;
        }
        // The order of the test matters: when the profile read failed, ok is false and the ||
        // skips the call, so a left-over pir in the scratch block is not sent.
        if (!ok || qel_epon_drv_llid_set_dn_bw(dev, pon, llid, bw) != 0) failed |= ONU_ITEM_DN_BW;
    }
    run(ONU_ITEM_FEC, ONU_ITEM_FEC, [&] {
        return qel_epon_drv_llid_set_fec(dev, pon, llid, own(ONU_ITEM_FEC) ? c.fec : e.line->fec);
    });
    run(ONU_ITEM_DBA_THRESHOLD, ONU_ITEM_DBA_THRESHOLD, [&]() -> uint32_t {
        // The cast below treats the record's queue sets as the profile's type. The assert compares
        // sizes only, so the field order of the two structs has to be kept equal by hand.
        static_assert(sizeof(dba_queue_set) == sizeof(line_queue_set), "queue sets");
        const line_queue_set *sets = own(ONU_ITEM_DBA_THRESHOLD)
                                         ? reinterpret_cast<const line_queue_set *>(c.dba_threshold)
                                         : e.line->queue_set;
        return (uint32_t)qel_epon_onu_set_dba_threshold(dev, pon, llid, sets);
    });
    if (taken & ONU_ITEM_RING_CHECK) {
        uint8_t check = own(ONU_ITEM_RING_CHECK) ? c.ring_check : e.srv->ring_check;
        uint8_t shut = own(ONU_ITEM_RING_CHECK) ? c.ring_auto_shutdown : e.srv->ring_check;
        // The item has one bit for all ports. A single failing port marks it, and the retry then
        // sends to every port again; with no Ethernet port nothing is sent and nothing fails.
        for (uint8_t p = 0; p < ports.eth; p++)
            if (qel_epon_drv_llid_set_ring_check(dev, pon, llid, p, check, shut) != 0)
                failed |= ONU_ITEM_RING_CHECK;
    }
    run(ONU_ITEM_ENCRYPT, ONU_ITEM_ENCRYPT, [&] {
        return qel_epon_drv_llid_set_encrypt(dev, pon, llid,
                                             own(ONU_ITEM_ENCRYPT) ? c.encrypt : e.line->encrypt);
    });
    // The result is not taken up, so once sent this item does not enter the failed word and is not
    // retried.
    if (taken & ONU_ITEM_PORT_ISOLATE)
        qel_epon_drv_llid_set_port_isolate(dev, pon, llid, c.port_isolate);
    run(ONU_ITEM_MAC_AGING, ONU_ITEM_MAC_AGING,
        [&] { return qel_epon_drv_llid_set_mac_aging(dev, pon, llid, c.mac_aging); });
    run(ONU_ITEM_MAC_LIMIT, ONU_ITEM_MAC_LIMIT,
        [&] { return qel_epon_drv_llid_mac_limit_set(dev, pon, llid, c.mac_limit); });
    run(ONU_ITEM_MC_FAST_LEAVE, ONU_ITEM_MC_FAST_LEAVE, [&] {
        return qel_epon_drv_llid_set_mc_fast_leave(
            dev, pon, llid, own(ONU_ITEM_MC_FAST_LEAVE) ? c.mc_fast_leave : e.srv->mc_fast_leave);
    });
    run(ONU_ITEM_PM_PERIOD, ONU_ITEM_PM_PERIOD,
        [&] { return qel_epon_drv_llid_set_pm_period(dev, pon, llid, c.pm_period); });
    run(ONU_ITEM_OPTICAL_ALARM, ONU_ITEM_OPTICAL_ALARM, [&] {
        return qel_epon_drv_llid_set_optical_alarm(
            dev, pon, llid, own(ONU_ITEM_OPTICAL_ALARM) ? &c.optical_alarm : e.optical);
    });
    run(ONU_ITEM_STAT_ALARM, ONU_ITEM_STAT_ALARM, [&] {
        return qel_epon_drv_llid_pon_set_alarm(dev, pon, llid,
                                               own(ONU_ITEM_STAT_ALARM) ? &c.stat_alarm : e.alarm);
    });
    run(ONU_ITEM_SPEC_PKT, ONU_ITEM_SPEC_PKT,
        [&] { return qel_epon_drv_llid_set_spec_pkt_capture(dev, pon, llid); });
    // The return ends the method, so an item that does not depend on voice ports must be placed
    // above this line, or it would be lost on ONUs without them.
    if (ports.pots == 0) return; // no voice port: the VoIP items are dropped
    run(ONU_ITEM_VOIP_FAX_MODEM, ONU_ITEM_VOIP_FAX_MODEM,
        [&] { return qel_epon_drv_llid_set_fax_modem(dev, pon, llid, &c.voip_fax_modem); });
    run(ONU_ITEM_VOIP_RTP_TID, ONU_ITEM_VOIP_RTP_TID,
        [&] { return qel_epon_drv_llid_set_h248_rtp_rid(dev, pon, llid, &c.voip_rtp_tid); });
    run(ONU_ITEM_VOIP_H248, ONU_ITEM_VOIP_H248,
        [&] { return qel_epon_drv_llid_set_h248_para(dev, pon, llid, &c.voip_h248); });
    run(ONU_ITEM_VOIP_GLOBAL, ONU_ITEM_VOIP_GLOBAL,
        [&] { return qel_epon_drv_llid_set_global_para(dev, pon, llid, &c.voip_global); });
    run(ONU_ITEM_VOIP_SIP, ONU_ITEM_VOIP_SIP,
        [&] { return qel_epon_drv_llid_set_sip_para(dev, pon, llid, &c.voip_sip); });
    run(ONU_ITEM_DIGIT_MAP, ONU_ITEM_DIGIT_MAP,
        [&] { return qel_epon_drv_llid_set_sip_digit_map(dev, pon, llid, c.voip_digit_map); });
}

// Three sources in order of rank: the port's own VLAN setting, the first policy of the service
// profile whose ONU and port ranges both match, then the profile's port VLAN. The first match
// decides, even when its VLAN turns out to be out of range.
uint32_t Push::port_vlan(uint8_t uni) {
    onu_eth_port_cfg &p = c.eth[uni];
    if (p.own_items & PORT_ITEM_VLAN)
        return qel_epon_drv_llid_port_set_vlan(dev, pon, llid, uni, p.native_vlan, &p.vlan);
    // The policy ranges count from 1 while the ids here count from 0: onu_id 0 is compared as ONU
    // 1 and uni 0 as port 1.
    uint32_t onu_no = onu_id + 1u, port_no = uni + 1u;
    for (const srv_vlan_policy &v : e.srv->vlan_policy) {
        if (!v.valid || onu_no < v.ont_first || onu_no > v.ont_last || port_no < v.eth_first ||
            port_no > v.eth_last)
            continue;
        // With vlan_first 100, ont_first 1 and ports 1 to 4, ONU 3 port 2 gets 100 + 2 = 102 when
        // eth_same is set, as all ports of an ONU share one VLAN. Otherwise each ONU takes a block
        // of four, and the port gets 100 + 2 * 4 + 1 = 109.
        uint16_t vid = v.eth_same
                           ? (uint16_t)(v.vlan_first + (onu_no - v.ont_first))
                           : (uint16_t)(v.vlan_first +
                                        (onu_no - v.ont_first) * (v.eth_last - v.eth_first + 1u) +
                                        (port_no - v.eth_first));
        // Continuing the example, a vlan_last of 108 rejects 109. Nothing is sent, and the 1 makes
        // the caller mark the port's VLAN item as failed.
        if (vid > v.vlan_last) {
            ONU_DEBUG("llid %d port %d vlan policy vid %d but end_vid %d.", llid, uni, vid,
                      v.vlan_last);
            return 1;
        }
        uint32_t ret;
        if (v.trunk) {
            uint32_t empty[1] = {0};
            ret = (uint32_t)qel_epon_onu_eth_vlan_trunk(dev, pon, llid, uni, vid, empty);
        } else {
            ret = (uint32_t)qel_epon_onu_eth_vlan_tag(dev, pon, llid, uni, vid);
        }
        ONU_DEBUG("llid %d port %d vlan policy vid %d mode %s.", llid, uni, vid,
                  v.trunk ? "trunk" : "tag");
        return ret;
    }
    // No policy: the profile's port VLAN with the port's own pool allocation.
    const srv_eth_port &sp = e.srv->eth_port[uni];
    // Starts zeroed, so that any field not filled from the profile or the record below goes out as
    // 0.
    port_vlan_cfg v{};
    v.mode = sp.vlan_mode;
    for (int i = 0; i < ONU_CFG_VLAN_NUM; i++) {
        v.entry[i].svlan = sp.vlan_entry[i].svlan;
        v.entry[i].svlan_priority = sp.vlan_entry[i].svlan_priority;
        v.entry[i].user_vlan = sp.vlan_entry[i].user_vlan;
        v.entry[i].user_priority = sp.vlan_entry[i].user_priority;
    }
    v.pool_id = sp.vlan_pool;
    v.alloc_pool_id = p.vlan.alloc_pool_id;
    v.alloc_vlan = p.vlan.alloc_vlan;
    return qel_epon_drv_llid_port_set_vlan(dev, pon, llid, uni, sp.native_vlan, &v);
}

// Works like onu_wide for one Ethernet port, with that port's own pending word collecting the
// failures. uni indexes both the record's and the profile's port array, so it must be below
// ONU_CFG_ETH_NUM.
void Push::eth_port(uint8_t uni, uint32_t taken) {
    onu_eth_port_cfg &p = c.eth[uni];
    const srv_eth_port &sp = e.srv->eth_port[uni];
    uint32_t &failed = p.pending_items;
    auto own = [&](uint32_t bit) { return (p.own_items & bit) != 0; };
    auto run = [&](uint32_t bit, auto op) {
        if ((taken & bit) && op() != 0) failed |= bit;
    };
    run(PORT_ITEM_VLAN, [&] { return port_vlan(uni); });
    run(PORT_ITEM_SPEED_DUPLEX,
        [&] { return qel_epon_drv_llid_port_set_speed(dev, pon, llid, uni, p.speed_duplex); });
    run(PORT_ITEM_FLOW_CTRL, [&] {
        return qel_epon_drv_llid_port_set_flow_control(dev, pon, llid, uni, p.flow_control);
    });
    run(PORT_ITEM_OP_STATE,
        [&] { return qel_epon_drv_llid_port_set_op_state(dev, pon, llid, uni, p.admin_off); });
    if (taken & PORT_ITEM_STORM_CTRL)
        qel_epon_drv_llid_port_set_storm_control(dev, pon, llid, uni, &p.storm_ctrl);
    // In any other multicast mode these two items are neither sent nor marked failed, so they are
    // dropped from this push.
    bool snooping = c.mc_mode == 0; // the multicast VLAN and group limit serve IGMP snooping only
    if (snooping)
        run(PORT_ITEM_MVLAN, [&] {
            return qel_epon_drv_llid_port_set_mvlan(dev, pon, llid, uni, 1,
                                                    own(PORT_ITEM_MVLAN) ? p.mvlan : sp.mc_vlan);
        });
    run(PORT_ITEM_MC_TAG, [&] {
        // Starts from the record's block even when the profile decides: only the mode and the VLAN
        // pairs are replaced, and any other field keeps the record's value.
        port_mc_vlan_cfg m = p.mc_vlan;
        if (!own(PORT_ITEM_MC_TAG)) {
            m.mode = sp.mc_tag_strip;
            for (int i = 0; i < ONU_CFG_MVLAN_NUM; i++) {
                m.translation[i].mc_vlan = sp.mc_translation[i].mc_vlan;
                m.translation[i].user_vlan = sp.mc_translation[i].user_vlan;
            }
        }
        return qel_epon_drv_llid_port_set_mc_tag_mode(dev, pon, llid, uni, &m);
    });
    if (snooping)
        run(PORT_ITEM_MC_MAX_GROUP, [&] {
            return qel_epon_drv_llid_port_set_max_group(
                dev, pon, llid, uni,
                own(PORT_ITEM_MC_MAX_GROUP) ? p.mc_max_group : sp.group_num_max);
        });
    if (taken & PORT_ITEM_MAX_MAC)
        qel_epon_drv_llid_port_set_max_mac(dev, pon, llid, uni,
                                           own(PORT_ITEM_MAX_MAC) ? p.max_mac : sp.max_mac_count);
    // Profile id 0 sends an all-zero block. A profile with cir 10000 and cbs 64 sends {1, 10000,
    // 64, 2000}. The braces fill the struct by position, so a change to its member order must be
    // carried over here.
    run(PORT_ITEM_UP_POLICING, [&]() -> uint32_t {
        port_up_policing_cfg &u = *e.up_policing;
        if (own(PORT_ITEM_UP_POLICING)) {
            u = p.up_policing;
        } else if (sp.up_traffic_profile == 0) {
            u = port_up_policing_cfg{};
        } else {
            // e.traffic is shared by the downstream bandwidth and both policing items, and each
            // read overwrites the last. Its values must be copied out before the next read.
            if (gax_gpon_trafficprofile_get(sp.up_traffic_profile, nullptr, nullptr, e.traffic))
                return 1;
            u = port_up_policing_cfg{1, e.traffic->cir, e.traffic->cbs, 2000};
        }
        return qel_epon_drv_llid_port_set_up_policing(dev, pon, llid, uni, &u);
    });
    // Same choice of source as upstream, but the block takes cir and pir from the traffic profile
    // and no burst size.
    run(PORT_ITEM_DN_POLICING, [&]() -> uint32_t {
        port_dn_policing_cfg &d = *e.dn_policing;
        if (own(PORT_ITEM_DN_POLICING)) {
            d = p.dn_policing;
        } else if (sp.down_traffic_profile == 0) {
            d = port_dn_policing_cfg{};
        } else {
            if (gax_gpon_trafficprofile_get(sp.down_traffic_profile, nullptr, nullptr, e.traffic))
                return 1;
            d = port_dn_policing_cfg{1, e.traffic->cir, e.traffic->pir};
        }
        return qel_epon_drv_llid_port_set_dn_policing(dev, pon, llid, uni, &d);
    });
    run(PORT_ITEM_PM_PERIOD,
        [&] { return qel_epon_drv_llid_port_set_pm_period(dev, pon, llid, uni, p.pm_period); });
    run(PORT_ITEM_STAT_ALARM,
        [&] { return qel_epon_drv_llid_port_set_alarm(dev, pon, llid, uni, &p.stat_alarm); });
    // The port's own setting passes its id together with its rules; the profile passes only a
    // classification id, with 0 in place of the rules.
    run(PORT_ITEM_CLASSIF, [&] {
        return own(PORT_ITEM_CLASSIF)
                   ? qel_epon_drv_llid_port_set_classif(dev, pon, llid, uni, p.classif_id,
                                                        p.classif_rules)
                   : qel_epon_drv_llid_port_set_classif(dev, pon, llid, uni, sp.classification, 0);
    });
    // The item carries no value of its own: the same three ids are sent, one call each, whatever
    // the record or the profile holds. The results are not taken up.
    if (taken & PORT_ITEM_ALARM_ENABLE) {
        for (uint16_t id : {0x0302, 0x0301, 0x0304}) {
            llid_alarm_admin a{id, 1, {0, 0}};
            qel_epon_drv_llid_port_alarm_admin(dev, pon, llid, uni, &a, 0);
        }
    }
}

} // namespace

extern "C" {

// Must finish before any job runs, since it fills the pool without taking the mutex. Returns 0
// even if some entries could not be built; the pool is then just smaller.
uint32_t qel_epon_drv_onu_db_onu_cfg_entry_mem_pool_init(void) {
    EntryPool &p = g_pool;
    p.count = qel_pon_thread_pool_get_max_thread_num(&phy_key_thread_pool);
    // A count of 0 still asks for one element, because calloc of size 0 may return null and would
    // be mistaken for a lack of memory.
    p.entries = static_cast<onu_cfg_entry *>(calloc(p.count ? p.count : 1, sizeof(onu_cfg_entry)));
    p.in_use = static_cast<uint8_t *>(calloc(p.count ? p.count : 1, 1));
    // Either array may be the one that failed, and free accepts null, so both are freed. The null
    // entries pointer then tells the alloc and free functions that there is no pool.
    if (!p.entries || !p.in_use) {
        free(p.entries);
        free(p.in_use);
        p.entries = nullptr;
        p.in_use = nullptr;
        p.count = 0;
        return APP_NO_MEMORY;
    }
    for (uint32_t i = 0; i < p.count; i++) {
        p.in_use[i] = 1;
        // An entry that cannot be built stays marked in use and is never handed out.
        if (build_entry(p.entries[i])) p.in_use[i] = 0;
    }
    return 0;
}

// Hands out the first free entry, or null when there is no pool or all are in use; it does not
// wait. The blocks still hold the data of the previous push, and the entry must go back through
// the free function.
onu_cfg_entry *qel_epon_drv_onu_db_onu_cfg_entry_mem_pool_alloc(void) {
    EntryPool &p = g_pool;
    if (!p.entries) return nullptr;
    p.sem.lock();
    onu_cfg_entry *out = nullptr;
    for (uint32_t i = 0; i < p.count && !out; i++)
        if (!p.in_use[i]) p.in_use[i] = 1, out = &p.entries[i];
    p.sem.unlock();
    return out;
}

// Clears only the mark; the blocks stay allocated for the next push. The entry is found by its
// address, so null or a pointer from elsewhere changes nothing.
uint32_t qel_epon_drv_onu_db_onu_cfg_entry_mem_pool_free(onu_cfg_entry *entry) {
    EntryPool &p = g_pool;
    if (!p.entries) return 0;
    p.sem.lock();
    for (uint32_t i = 0; i < p.count; i++)
        if (&p.entries[i] == entry) p.in_use[i] = 0;
    p.sem.unlock();
    return 0;
}

// Expects the copy's pending words to hold the items taken, and leaves in them the items that
// failed. A return of 0 means that the push ran through, not that every item was accepted.
uint32_t qel_epon_drv_onu_db_onu_cfg_handle(uint8_t port_id, uint8_t onu_id, uint8_t llid,
                                            onu_cfg_entry *e) {
    if (!e) return APP_INVALID_PARAM;
    // In the reads below the line profile has to come before the DBA profile, whose id is taken
    // from the line profile just read.
    onu_cfg_record &c = *e->copy;
    // A profile that cannot be read stops the push before anything is sent: the copy's pending
    // words stay, so every item taken counts as failed in the merge.
    if (gax_gpon_srvprofile_get(c.srv_profile_id, nullptr, nullptr, e->srv) != 0 ||
        gax_gpon_lineprofile_get(c.line_profile_id, nullptr, nullptr, e->line) != 0 ||
        gax_gpon_dbaprofile_get(e->line->dba_profile_id, nullptr, nullptr, e->dba) != 0 ||
        qel_epon_slaprofile_get(c.sla_profile_id, nullptr, nullptr, e->sla) != 0 ||
        qel_epon_optical_alarmprofile_get(c.optical_alarm_profile_id, nullptr, nullptr,
                                          e->optical) != 0 ||
        qel_epon_alarmprofile_get(c.alarm_profile_id, nullptr, nullptr, e->alarm) != 0)
        return 1;

    Push push{port_id, onu_id, llid, PORT_ID_TO_DEV_ID(port_id), PORT_ID_TO_PON_ID(port_id), *e, c};
    // From here the copy's pending word changes its meaning from items to send to items that
    // failed. The taken bits live on only in this local.
    uint32_t taken = c.pending_items;
    c.pending_items = 0;
    Ports ports;
    if (!port_counts(push.dev, push.pon, llid, *e->srv, ports)) {
        // Nothing was sent: every item taken, the ONU-wide ones included, counts as failed.
        c.pending_items = taken;
        return 1;
    }
    qel_epon_drv_onu_upgrade_commit_auto(port_id, onu_id);

    if (taken) {
        // The mask keeps the low 28 bits. A taken word of 0x10000001 reaches onu_wide as
        // 0x00000001, and the bits cut off are not marked failed.
        push.onu_wide(taken & 0x0FFFFFFF, ports);
        ONU_DEBUG("llid %d, process cfg %#08x %#08x.", llid, taken, c.pending_items);
    }
    // Runs over every port slot of the record and not just those the ONU has, because each pending
    // word must be cleared or it would be merged back as a failure.
    for (uint8_t uni = 0; uni < ONU_CFG_ETH_NUM; uni++) {
        onu_eth_port_cfg &p = c.eth[uni];
        uint32_t word = p.pending_items;
        p.pending_items = 0; // also the ports beyond the count: their items are dropped
        if (uni >= ports.eth || word == 0) continue;
        push.eth_port(uni, word);
        ONU_DEBUG("llid %d port %d, process cfg %#08x %#08x.", llid, uni, word, p.pending_items);
    }
    {
        uint8_t word = c.catv.pending_items;
        c.catv.pending_items = 0;
        // Without a CATV port the item is dropped, as its word has already been cleared. There is
        // at most one such port, hence the fixed index 0.
        if (ports.catv > 0 && (word & CATV_ITEM_OP_STATE) &&
            qel_epon_drv_llid_port_set_catv_op_state(push.dev, push.pon, llid, 0,
                                                     c.catv.admin_off) != 0)
            c.catv.pending_items |= CATV_ITEM_OP_STATE;
    }
    for (uint8_t i = 0; i < ONU_CFG_POTS_NUM; i++) {
        onu_pots_port_cfg &p = c.pots[i];
        uint8_t word = p.pending_items;
        p.pending_items = 0;
        // Voice ports beyond the count lose their items the same way: cleared, not sent and not
        // marked failed.
        if (i >= ports.pots) continue;
        if ((word & POTS_ITEM_ADMIN) &&
            qel_epon_drv_llid_pots_set_op(push.dev, push.pon, llid, i, p.admin) != 0)
            p.pending_items |= POTS_ITEM_ADMIN;
        if ((word & POTS_ITEM_H248_USER) && qel_epon_drv_llid_pots_set_h248_user_tid(
                                                push.dev, push.pon, llid, i, p.h248_user_tid) != 0)
            p.pending_items |= POTS_ITEM_H248_USER;
        if ((word & POTS_ITEM_SIP_USER) &&
            qel_epon_drv_llid_pots_set_sip_user_para(push.dev, push.pon, llid, i, &p.sip_user) != 0)
            p.pending_items |= POTS_ITEM_SIP_USER;
    }
    return 0;
}

// Takes the table lock for the first time since the checkout, so the ONU is looked up anew; if it
// is gone, the results are discarded. The pending words of copy must hold the failures left by the
// handler.
void qel_epon_drv_onu_db_onu_cfg_merge(uint8_t port_id, uint8_t onu_id, uint32_t onu_taken,
                                       const uint32_t *eth_taken, uint8_t catv_taken,
                                       const uint8_t *pots_taken, const onu_cfg_record *copy) {
    if (!copy || !eth_taken || !pots_taken || !ids_ok(port_id, onu_id)) return;
    Lock lk;
    if (!lk.ok) return;
    onu_auth_entry *entry = live(port_id, onu_id);
    if (!entry) return;
    onu_cfg_record &c = entry->cfg;
    // Generic because the words differ in width between ONU, Ethernet, CATV and voice records.
    // Each block has its own failed word, pending word and retry count, so a failing port does not
    // use up the tries of another.
    auto merge = [](auto &live_failed, auto &live_pending, uint8_t &retry, uint32_t copy_failed,
                    uint32_t taken, uint32_t failed_now) -> bool {
        retry++;
        // Old failures that were not part of this push are kept, and those taken are replaced by
        // the new result. With old 0x6, taken 0x5 and now failed 0x1, the word is (0x6 & ~0x5) |
        // 0x1 = 0x3.
        uint32_t word = (copy_failed & ~taken) | failed_now;
        live_failed = static_cast<std::remove_reference_t<decltype(live_failed)>>(word);
        if (word == 0) return false;
        // From a count of 0, the first and second failure put the items back for another push;
        // after the third they stay only in the failed word. The OR preserves items that were set
        // in the store while the push was running.
        if (retry <= 2)
            live_pending |= static_cast<std::remove_reference_t<decltype(live_pending)>>(word);
        return true;
    };
    if (merge(c.failed_items, c.pending_items, c.retry_count, copy->failed_items, onu_taken,
              copy->pending_items))
        ONU_DEBUG("failed cfg %#08x retry %#08x %d times.", c.failed_items, c.pending_items,
                  c.retry_count);
    for (int i = 0; i < ONU_CFG_ETH_NUM; i++) {
        onu_eth_port_cfg &p = c.eth[i];
        if (merge(p.failed_items, p.pending_items, p.retry_count, copy->eth[i].failed_items,
                  eth_taken[i], copy->eth[i].pending_items))
            ONU_DEBUG("eth %d failed cfg %#08x retry %#08x %d times.", i, p.failed_items,
                      p.pending_items, p.retry_count);
    }
    if (merge(c.catv.failed_items, c.catv.pending_items, c.catv.retry_count,
              copy->catv.failed_items, catv_taken, copy->catv.pending_items))
        ONU_DEBUG("catv %d failed cfg %#08x retry %#08x %d times.", 0, c.catv.failed_items,
                  c.catv.pending_items, c.catv.retry_count);
    for (int i = 0; i < ONU_CFG_POTS_NUM; i++) {
        onu_pots_port_cfg &p = c.pots[i];
        if (merge(p.failed_items, p.pending_items, p.retry_count, copy->pots[i].failed_items,
                  pots_taken[i], copy->pots[i].pending_items))
            ONU_DEBUG("pots %d failed cfg %#08x retry %#08x %d times.", i, p.failed_items,
                      p.pending_items, p.retry_count);
    }
}

// One push job, run by a pool worker: claim the ONU, borrow scratch memory, check out, send, merge
// and release the claim. It returns 0 in every case; failures show only in the store.
int qel_epon_drv_onu_cfg_process(uint32_t phy_unit, void *arg) {
    uint32_t unit = (uint32_t)(uintptr_t)arg;
    uint8_t port_id = ONU_UNIT_2_PORT_ID(unit), onu_id = ONU_UNIT_2_ONU_ID(unit);
    uint8_t llid = PHY_UNIT_2_LLID(phy_unit);
    ONU_DEBUG("start to process onu cfg");
    // The ids were unpacked from the job argument and index the table below, so they are checked
    // first.
    if (!ids_ok(port_id, onu_id)) return 0;
    {
        Lock lk;
        if (!lk.ok) return 0;
        onu_auth_entry *e = p_auth_info_tbl->index[port_id * p_auth_info_tbl->port_onus + onu_id];
        // The dispatcher tests busy but does not set it, so one ONU can be queued twice before its
        // first job starts. Test and set under one lock let only one job through at a time.
        if (e && e->cfg.busy) return 0; // another job pushes this ONU
        if (e) e->cfg.busy = 1;
    }
    onu_cfg_entry *entry = qel_epon_drv_onu_db_onu_cfg_entry_mem_pool_alloc();
    // Nothing has been checked out yet, so the pending items remain in the store and a later
    // dispatcher pass queues the ONU again.
    if (!entry) {
        ONU_DEBUG("stop process onu cfg due to malloc cfg entry");
    } else {
        // Comes before the checkout, so that anything it changes in the stored record is already
        // in the copy. It is lent the service profile block, which the handler reads afresh later.
        qel_epon_drv_onu_db_onu_cfg_vlanpool_adv(port_id, onu_id, entry->srv);
        uint32_t onu_taken = 0, eth_taken[ONU_CFG_ETH_NUM] = {};
        uint8_t catv_taken = 0, pots_taken[ONU_CFG_POTS_NUM] = {};
        if (qel_epon_drv_onu_db_onu_cfg_checkout(port_id, onu_id, &onu_taken, eth_taken,
                                                 &catv_taken, pots_taken, entry->copy) == 0) {
            onu_cfg_record &c = *entry->copy;
            // The copy's pending words are those taken; the copy holds the record before.
            c.pending_items = onu_taken;
            for (int i = 0; i < ONU_CFG_ETH_NUM; i++) c.eth[i].pending_items = eth_taken[i];
            c.catv.pending_items = catv_taken;
            for (int i = 0; i < ONU_CFG_POTS_NUM; i++) c.pots[i].pending_items = pots_taken[i];
            ONU_DEBUG("llid %d, start to process cfg %#08x.", llid, c.pending_items);
            // The return value is not needed: when the handler stops early, the copy's pending
            // words still name the items taken, and the merge treats them as failed.
            qel_epon_drv_onu_db_onu_cfg_handle(port_id, onu_id, llid, entry);
            qel_epon_drv_onu_db_onu_cfg_merge(port_id, onu_id, onu_taken, eth_taken, catv_taken,
                                              pots_taken, &c);
            ONU_DEBUG("llid %d, process cfg done %#08x.", llid, c.pending_items);
        }
        qel_epon_drv_onu_db_onu_cfg_entry_mem_pool_free(entry);
    }
    // Reached with or without a scratch entry, since busy must be cleared on both paths or the
    // dispatcher would skip this ONU from then on. The entry is fetched again because the table
    // was unlocked in between.
    Lock lk;
    if (!lk.ok) return 0;
    onu_auth_entry *e = p_auth_info_tbl->index[port_id * p_auth_info_tbl->port_onus + onu_id];
    if (e) e->cfg.busy = 0;
    return 0;
}

// Only queues jobs for one port and sends nothing itself, so the table lock is held just for the
// scan. Does nothing while the table does not exist or the port is out of range.
void qel_epon_drv_onu_cfg_dispatch_pass(uint8_t port_id) {
    onu_auth_tbl *t = p_auth_info_tbl;
    if (!t || port_id >= t->ports) return;
    Lock lk;
    if (!lk.ok) return;
    for (uint8_t onu_id = 0; onu_id < t->port_onus; onu_id++) {
        onu_auth_entry *e = t->index[port_id * t->port_onus + onu_id];
        if (!e) continue;
        const onu_cfg_record &c = e->cfg;
        ONU_DEBUG("state:%d busy:%d cfg:%#x", c.ar_state, c.busy, c.pending_items);
        if (!e->ident.online || c.busy) continue;
        // An ONU-wide item is reason enough for a job. Otherwise the first block with a pending
        // item is searched in the order Ethernet, CATV, voice; block and word serve only to find
        // and print it, as the job takes all blocks.
        if (c.pending_items == 0) {
            int block = -1;
            uint32_t word = 0;
            for (int i = 0; i < ONU_CFG_ETH_NUM && block < 0; i++)
                if (c.eth[i].pending_items) block = i, word = c.eth[i].pending_items;
            if (block < 0 && c.catv.pending_items) block = 0, word = c.catv.pending_items;
            for (int i = 0; i < ONU_CFG_POTS_NUM && block < 0; i++)
                if (c.pots[i].pending_items) block = i, word = c.pots[i].pending_items;
            if (block < 0) continue;
            ONU_DEBUG("port %d cfg:%#x", block, word);
        }
        ONU_DEBUG("decide to process onu cfg");
        // Both arguments are packed numbers, so there is nothing to allocate or free. The LLID is
        // the one valid at this moment, and the job uses it as passed. The pending words are left
        // alone here, so an ONU whose job did not run is found again in a later pass.
        qel_pon_thread_pool_add_worker(&phy_key_thread_pool, qel_epon_drv_onu_cfg_process, 0,
                                       LLID_PORT_2_PHY_UNIT(port_id, e->ident.llid),
                                       (void *)(uintptr_t)ONU_ID_2_ONU_UNIT(port_id, onu_id));
    }
}

// Thread body that visits the ports in turn and does not return.
void *qel_epon_drv_onu_cfg_dispatch_handle(void *) {
    lyr_thread_set_name("onu_cfg_disp");
    for (uint8_t port_id = 0;; port_id++) {
        // Read again in every round, so the thread may start before the table exists. Until then
        // it counts one port, and at least 1 also keeps the division below valid.
        uint8_t ports = p_auth_info_tbl ? p_auth_info_tbl->ports : 1;
        if (ports == 0) ports = 1;
        if (port_id >= ports) port_id = 0;
        // With 8 ports it sleeps 250000 microseconds before each one, so the time between two
        // visits to the same port stays about the same whatever the port count.
        usleep(2000000 / ports); // one pass over all ports takes 2 s
        qel_epon_drv_onu_cfg_dispatch_pass(port_id);
    }
    return nullptr;
}

} // extern "C"
