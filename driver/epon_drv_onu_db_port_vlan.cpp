// The UNI port VLAN and multicast settings of the ONU configuration store: port VLAN mode with
// its tagged entries or VLAN-pool binding, native VLAN, multicast VLAN list, multicast tag
// handling, and the VLAN-pool advance the push runs before each checkout.
#include <string.h>

#include "core/log.h"
#include "core/ponDaemon.h"
#include "core/ponStart.h"
#include "core/utilities.h"
#include "driver/epon_drv_onu_db_cfg_internal.h"
#include "driver/hwAdapter.h"
#include "driver/epon_drv_llid_cfg.h"
#include "driver/epon_drv_vlanpool.h"
#include "platform/lyr/lyr.h"
#include "profiles/srvProfile.h"
#include "core/onuAlarm.h"

using namespace onu_cfg;

namespace {

// As a user priority this marks an entry that names none. set_tagged uses it to keep one user VLAN
// from having entries both with and without a priority.
constexpr uint8_t kPriorityNone = 255;
constexpr uint32_t kEvPoolExhausted = ONU_ALARM_VLAN_POOL_EXHAUST;
constexpr uint32_t kPcfgLog = 6; // the debug log's module of these lines

// qel_epon_drv_onu_db_onu_port_cfg_set_vlan treats any requested value other than 0 and 2 as
// tagged, and the delete treats any value other than 2 that way.
enum : uint8_t { MODE_TRANSPARENT = 0, MODE_TAGGED = 1, MODE_POOL = 2 };

// Runs f on the Ethernet port block: 4 for a port index above 3, else as with_record.
template <typename F> uint32_t with_port(uint8_t port, uint8_t onu, uint8_t uni, F f) {
    // The check comes before the record is looked up, because uni indexes e.cfg.eth directly
    // inside the callback.
    if (uni >= ONU_CFG_ETH_NUM) return APP_INVALID_PARAM;
    return with_record(port, onu, [&](onu_auth_entry &e, Lock &lk) -> uint32_t {
        return f(e, e.cfg.eth[uni], words_of(e.cfg, ETH, uni), lk);
    });
}

// A zero user_vlan marks a free slot, so a port has tagged entries as long as one slot is
// non-zero.
bool any_entry(const port_vlan_cfg &v) {
    for (const port_vlan_entry &x : v.entry)
        if (x.user_vlan) return true;
    return false;
}

// The initialisation is positional: these four values must stay in the order in which
// port_vlan_entry declares its fields.
port_vlan_entry entry_of(const port_vlan_req &r) {
    return port_vlan_entry{r.svlan, r.svlan_priority, r.user_vlan, r.user_priority};
}

// Leaves tagged or pool mode, or makes transparent the port's own setting where it had none. A
// port that is already transparent by its own setting gets APP_CONFIG_REPEATED.
uint32_t set_transparent(onu_eth_port_cfg &p, Words &w, const port_vlan_req &r) {
    port_vlan_cfg &v = p.vlan;
    if (v.mode == MODE_TRANSPARENT) {
        if (w.has_own(PORT_ITEM_VLAN)) return APP_CONFIG_REPEATED;
        // The mode does not change here. The request goes into the first free slot, and set_tagged
        // wipes all slots when it later takes the port out of transparent mode.
        for (port_vlan_entry &x : v.entry)
            if (!x.user_vlan) {
                x = entry_of(r);
                break;
            }
        return 0;
    }
    // Zeroing user_vlan is what frees a slot. The priorities may stay behind because entry_of
    // overwrites the whole entry when the slot is used again.
    for (port_vlan_entry &x : v.entry)
        if (x.user_vlan) x.user_vlan = x.svlan = 0;
    // This must run before the mode is overwritten, since the old mode is what tells whether
    // pool_id holds a counted binding.
    if (v.mode == MODE_POOL) qel_epon_drv_vlanpool_bind_minus(v.pool_id);
    v.mode = MODE_TRANSPARENT;
    // Zero stands for no native VLAN, so the next change to tagged mode starts again from its
    // default.
    p.native_vlan = 0;
    return 0;
}

// Adds or replaces one tagged entry. A port bound to a pool is refused, so the binding has to be
// deleted first and its count cannot be left behind.
uint32_t set_tagged(uint8_t uni, onu_eth_port_cfg &p, const port_vlan_req &r) {
    port_vlan_cfg &v = p.vlan;
    if (v.mode == MODE_POOL) return APP_CONFIG_CONFLICT;
    if (v.mode == MODE_TRANSPARENT) {
        v.mode = MODE_TAGGED;
        // Transparent mode can hold recorded entries, so the first tagged entry starts from an
        // empty list.
        memset(v.entry, 0, sizeof v.entry);
        v.entry[0] = entry_of(r);
        // A native VLAN that is already set survives the change of mode.
        if (p.native_vlan == 0) p.native_vlan = 1; // VID 1, priority 0
        return 0;
    }
    port_vlan_entry *slot = nullptr, *free_slot = nullptr;
    // The scan covers all slots even after a free one is found, because a repeated or conflicting
    // entry may sit behind a gap left by a delete.
    for (port_vlan_entry &x : v.entry) {
        if (!x.user_vlan) {
            if (!free_slot) free_slot = &x;
            continue;
        }
        if (x.user_vlan != r.user_vlan) continue;
        if (x.user_priority == r.user_priority && x.svlan == r.svlan &&
            x.svlan_priority == r.svlan_priority)
            return APP_CONFIG_REPEATED;
        // One user VLAN is matched either with priorities or without. If VLAN 100 is stored with
        // priority 255, a request for VLAN 100 with priority 3 makes the two sides true and false
        // and is refused.
        if ((x.user_priority == kPriorityNone) != (r.user_priority == kPriorityNone))
            return APP_CONFIG_REPEATED;
        // With the same user VLAN and priority but another service side, the entry is replaced in
        // place. With VLAN 100 priority 3 mapped to 200, a request for 300 overwrites that slot,
        // while VLAN 100 priority 5 takes a free one.
        if (x.user_priority == r.user_priority && !slot) slot = &x;
    }
    if (!slot) slot = free_slot;
    // No matching entry and no free slot: the stored list is still unchanged at this point.
    if (!slot) {
        zlog_err(ponm, "Error: The port VLAN number of the ONT port %d reaches the upper limit.",
                 uni + 1);
        return 1;
    }
    *slot = entry_of(r);
    return 0;
}

// Binds the port to a VLAN pool or moves it to another one. Here only the binding count and the
// stored pool change; the VLAN itself is requested later by
// qel_epon_drv_onu_db_onu_cfg_vlanpool_adv.
uint32_t set_pool(onu_eth_port_cfg &p, const port_vlan_req &r) {
    port_vlan_cfg &v = p.vlan;
    if (v.mode == MODE_TAGGED) return APP_CONFIG_CONFLICT;
    if (v.mode == MODE_POOL && v.pool_id == r.pool_id) return APP_CONFIG_REPEATED;
    // The new pool's binding first, so a refused pool leaves the port as it was.
    if (uint32_t rc = qel_epon_drv_vlanpool_bind_plus(r.pool_id)) return rc;
    // Each port in pool mode holds one binding, so the old pool gives up its own once the new one
    // is secured.
    if (v.mode == MODE_POOL) qel_epon_drv_vlanpool_bind_minus(v.pool_id);
    v.mode = MODE_POOL;
    // alloc_pool_id is left alone: the difference between it and pool_id tells the next advance to
    // release the VLAN of the former pool.
    v.pool_id = r.pool_id;
    return 0;
}

// Deleting a VLAN leaves a zero in place without moving the others, so every slot has to be looked
// at.
bool mvlan_empty(const onu_eth_port_cfg &p) {
    for (uint16_t m : p.mvlan)
        if (m) return false;
    return true;
}

// Returns the first slot holding the VLAN, or -1. Called with 0 it finds the first free slot, so
// callers must keep a requested VLAN 0 apart from a real one.
int mvlan_slot(const onu_eth_port_cfg &p, uint16_t vlan) {
    for (int i = 0; i < ONU_CFG_MVLAN_NUM; i++)
        if (p.mvlan[i] == vlan) return i;
    return -1;
}

// The change of an online ONU goes out at once; the LLID operation runs without the table lock,
// whose holder the OAM retransmission scan may be waiting for.
struct LiveChange {
    // Stays false when the callback fails or never runs, which keeps mvlan_change from sending
    // anything.
    bool online = false;
    uint8_t dev = 0, pon = 0, llid = 0;
};

// Must be called while the record is locked. It copies what the LLID operation needs, because the
// entry may not be used after with_port returns.
LiveChange note_live(const onu_auth_entry &e, uint8_t port) {
    LiveChange c;
    c.online = e.cfg.ar_state == AR;
    c.dev = PORT_ID_TO_DEV_ID(port);
    c.pon = PORT_ID_TO_PON_ID(port);
    c.llid = e.ident.llid;
    return c;
}

// Updates the stored list under the lock, then sends the change to an online ONU after the lock is
// dropped. The result is 0 only if both steps that apply succeed.
uint32_t mvlan_change(uint8_t port, uint8_t onu, uint8_t uni, uint16_t vlan, bool add) {
    LiveChange live_change;
    uint32_t rc = with_port(
        port, onu, uni, [&](onu_auth_entry &e, onu_eth_port_cfg &p, Words w, Lock &) -> uint32_t {
            int at = mvlan_slot(p, vlan);
            if (add) {
                // VLAN 0 is never stored: it matches a free slot here and is answered as repeated,
                // or meets a full list and fails below.
                if (at >= 0) return APP_CONFIG_REPEATED;
                at = mvlan_slot(p, 0);
                if (at < 0) return APP_INNER_ERROR;
                p.mvlan[at] = vlan;
            } else {
                // Without the test for 0, a delete of VLAN 0 would match a free slot and report
                // success.
                if (vlan == 0 || at < 0) return APP_CONFIG_CONFLICT;
                p.mvlan[at] = 0;
            }
            live_change = note_live(e, port);
            // For an online ONU the item is only marked as the port's own, since the change itself
            // is sent at the end of this function. Offline it goes through stored().
            if (live_change.online)
                w.set(w.own, PORT_ITEM_MVLAN, true);
            else
                w.stored(PORT_ITEM_MVLAN);
            // Mode 2, translation, does not outlast the last multicast VLAN. The tag item is
            // marked as well, because this delete has changed a second setting.
            if (!add && mvlan_empty(p) && p.mc_vlan.mode == 2) {
                p.mc_vlan.mode = 0;
                w.stored(PORT_ITEM_MC_TAG);
            }
            return 0;
        });
    if (rc != 0 || !live_change.online) return rc;
    // The list carries just the VLAN being changed, not the port's whole list; the argument before
    // it tells adding (1) from deleting (0).
    uint16_t list[ONU_CFG_MVLAN_NUM] = {vlan, 0, 0, 0};
    // The table already holds the change by now. A failure here is reported to the caller but does
    // not undo the stored list.
    return qel_epon_drv_llid_port_set_mvlan(live_change.dev, live_change.pon, live_change.llid, uni,
                                            add ? 1 : 0, list) == 0
               ? 0
               : APP_INNER_ERROR;
}

} // namespace

extern "C" {

// Hands the request to the handler of its mode. The handlers check before they modify, so a
// refusal leaves the port's settings as they were.
uint32_t qel_epon_drv_onu_db_onu_port_cfg_set_vlan(uint8_t port_id, uint8_t onu_id, uint8_t uni,
                                                   const struct port_vlan_req *req) {
    if (!req) return APP_INVALID_PARAM;
    port_vlan_req r = *req;
    return with_port(port_id, onu_id, uni,
                     [&](onu_auth_entry &, onu_eth_port_cfg &p, Words w, Lock &) -> uint32_t {
                         uint32_t rc = r.mode == MODE_TRANSPARENT ? set_transparent(p, w, r)
                                       : r.mode == MODE_POOL      ? set_pool(p, r)
                                                                  : set_tagged(uni, p, r);
                         // The item is marked only after success; a refused or repeated request
                         // must not trigger another push.
                         if (rc == 0) w.stored(PORT_ITEM_VLAN);
                         return rc;
                     });
}

// Removes the pool binding or one tagged entry, and the request's mode has to agree with the
// port's. The port turns transparent when nothing is left.
uint32_t qel_epon_drv_onu_db_onu_port_cfg_del_vlan(uint8_t port_id, uint8_t onu_id, uint8_t uni,
                                                   const struct port_vlan_req *req) {
    if (!req) return APP_INVALID_PARAM;
    port_vlan_req r = *req;
    return with_port(port_id, onu_id, uni,
                     [&](onu_auth_entry &, onu_eth_port_cfg &p, Words w, Lock &) -> uint32_t {
                         port_vlan_cfg &v = p.vlan;
                         if (r.mode == MODE_POOL) {
                             if (v.mode != MODE_POOL) return APP_CONFIG_CONFLICT;
                             // The stored pool counts here; the pool_id in the request is not
                             // compared with it.
                             qel_epon_drv_vlanpool_bind_minus(v.pool_id);
                             v.mode = MODE_TRANSPARENT;
                         } else {
                             if (v.mode != MODE_TAGGED) return APP_CONFIG_CONFLICT;
                             port_vlan_entry *x = nullptr;
                             // Only the user VLAN is compared, and the last match wins. If VLAN
                             // 100 is stored with priorities 3 and 5, one call removes the later
                             // slot and a second call the other. VLAN 0 matches nothing.
                             for (port_vlan_entry &y : v.entry)
                                 if (r.user_vlan && y.user_vlan == r.user_vlan) x = &y;
                             if (!x) return APP_CONFIG_NOT_EXIST;
                             *x = port_vlan_entry{};
                             // Tagged mode ends with its last entry, and the native VLAN goes with
                             // it.
                             if (!any_entry(v)) {
                                 v.mode = MODE_TRANSPARENT;
                                 p.native_vlan = 0;
                             }
                         }
                         w.stored(PORT_ITEM_VLAN);
                         return 0;
                     });
}

// Drops the port's own VLAN settings, after which the advance takes mode and pool from the service
// profile again.
uint32_t qel_epon_drv_onu_db_onu_port_cfg_clear_vlan(uint8_t port_id, uint8_t onu_id, uint8_t uni) {
    return with_port(port_id, onu_id, uni,
                     [&](onu_auth_entry &, onu_eth_port_cfg &p, Words w, Lock &) -> uint32_t {
                         // A port that follows its profile has nothing of its own to drop.
                         if (!w.has_own(PORT_ITEM_VLAN)) return APP_CONFIG_REPEATED;
                         port_vlan_cfg &v = p.vlan;
                         if (v.mode == MODE_POOL) qel_epon_drv_vlanpool_bind_minus(v.pool_id);
                         // The allocation stays for the next VLAN-pool advance to give back.
                         v.mode = MODE_TRANSPARENT;
                         memset(v.entry, 0, sizeof v.entry);
                         v.pool_id = 0;
                         p.native_vlan = 0;
                         w.cleared(PORT_ITEM_VLAN);
                         return 0;
                     });
}

uint32_t qel_epon_drv_onu_db_onu_port_cfg_set_native_vlan(uint8_t port_id, uint8_t onu_id,
                                                          uint8_t uni, uint16_t vlan) {
    return with_port(port_id, onu_id, uni,
                     [&](onu_auth_entry &, onu_eth_port_cfg &p, Words w, Lock &) -> uint32_t {
                         // An equal value counts as repeated only if the port owns the item.
                         // Otherwise the request still has to be recorded as the port's own.
                         if (w.has_own(PORT_ITEM_VLAN) && p.native_vlan == vlan)
                             return APP_CONFIG_REPEATED;
                         port_vlan_cfg &v = p.vlan;
                         if (gax_customer_code != 1 && v.mode != MODE_TAGGED) {
                             // Only the replay of the saved configuration may switch the mode.
                             if (g_ulapp_config_restore_complete == 1) return APP_CONFIG_CONFLICT;
                             // A pool binding must not outlive the pool mode.
                             if (v.mode == MODE_POOL) qel_epon_drv_vlanpool_bind_minus(v.pool_id);
                             // The entries are not wiped here, so set_tagged will look for a slot
                             // among them instead of starting a new list.
                             v.mode = MODE_TAGGED;
                         }
                         p.native_vlan = vlan;
                         w.stored(PORT_ITEM_VLAN);
                         return 0;
                     });
}

uint32_t qel_epon_drv_onu_db_onu_port_cfg_set_mvlan(uint8_t port_id, uint8_t onu_id, uint8_t uni,
                                                    uint16_t vlan) {
    return mvlan_change(port_id, onu_id, uni, vlan, true);
}

uint32_t qel_epon_drv_onu_db_onu_port_cfg_del_mvlan(uint8_t port_id, uint8_t onu_id, uint8_t uni,
                                                    uint16_t vlan) {
    return mvlan_change(port_id, onu_id, uni, vlan, false);
}

// Modes 0 and 1 replace the whole setting. Mode 2 adds or changes one translation pair per call.
uint32_t qel_epon_drv_onu_db_onu_port_cfg_set_mc_vlan(uint8_t port_id, uint8_t onu_id, uint8_t uni,
                                                      const struct port_mc_vlan_req *req) {
    if (!req) return APP_INVALID_PARAM;
    port_mc_vlan_req r = *req;
    if (r.mode > 2) return APP_INVALID_PARAM; // keep, strip or translate
    return with_port(port_id, onu_id, uni,
                     [&](onu_auth_entry &, onu_eth_port_cfg &p, Words w, Lock &) -> uint32_t {
                         port_mc_vlan_cfg &m = p.mc_vlan;
                         if (r.mode != 2) {
                             if (w.has_own(PORT_ITEM_MC_TAG) && m.mode == r.mode)
                                 return APP_CONFIG_REPEATED;
                             // Translation pairs mean nothing outside mode 2, and clearing them
                             // makes a later change to mode 2 start empty.
                             memset(m.translation, 0, sizeof m.translation);
                             m.mode = r.mode;
                         } else {
                             decltype(&m.translation[0]) slot = nullptr, free_slot = nullptr;
                             // A multicast VLAN has one user VLAN. With 1000 to 10 stored, a
                             // request for 1000 to 20 rewrites that slot, while the same pair
                             // again is reported as repeated.
                             for (auto &t : m.translation) {
                                 if (t.mc_vlan == 0) {
                                     if (!free_slot) free_slot = &t;
                                 } else if (t.mc_vlan == r.mc_vlan) {
                                     if (t.user_vlan == r.user_vlan) return APP_CONFIG_REPEATED;
                                     slot = &t;
                                 }
                             }
                             if (!slot) slot = free_slot;
                             if (!slot) return APP_GENERAL_ERROR;
                             // The mode changes only after a slot is found, so a full table leaves
                             // the port in its former mode.
                             m.mode = 2;
                             slot->mc_vlan = r.mc_vlan;
                             slot->user_vlan = r.user_vlan;
                         }
                         w.stored(PORT_ITEM_MC_TAG);
                         return 0;
                     });
}

// Removes one translation pair, which requires that the port has its own tag setting and that it
// is in mode 2.
uint32_t qel_epon_drv_onu_db_onu_port_cfg_del_mc_vlan(uint8_t port_id, uint8_t onu_id, uint8_t uni,
                                                      uint16_t mc_vlan) {
    return with_port(port_id, onu_id, uni,
                     [&](onu_auth_entry &, onu_eth_port_cfg &p, Words w, Lock &) -> uint32_t {
                         port_mc_vlan_cfg &m = p.mc_vlan;
                         if (!w.has_own(PORT_ITEM_MC_TAG)) return APP_CONFIG_NOT_EXIST;
                         if (m.mode != 2) return APP_CONFIG_CONFLICT;
                         decltype(&m.translation[0]) hit = nullptr;
                         // A zero mc_vlan marks a free slot, so a request for 0 must not match.
                         for (auto &t : m.translation)
                             if (mc_vlan && t.mc_vlan == mc_vlan) hit = &t;
                         if (!hit) return APP_CONFIG_NOT_EXIST;
                         hit->mc_vlan = hit->user_vlan = 0;
                         // The fallback to mode 0 depends on the multicast VLAN list, as in
                         // mvlan_change. While VLANs are listed, the port stays in mode 2 even
                         // after its last pair is gone.
                         if (mvlan_empty(p)) m.mode = 0;
                         w.stored(PORT_ITEM_MC_TAG);
                         return 0;
                     });
}

// Brings each port's pool allocation into line with its effective mode and pool. The caller's
// scratch must be large enough and aligned for a srv_profile_cfg, and it is overwritten.
uint32_t qel_epon_drv_onu_db_onu_cfg_vlanpool_adv(uint8_t port_id, uint8_t onu_id, void *scratch) {
    if (!scratch) return APP_INVALID_PARAM;
    auto *prof = static_cast<srv_profile_cfg *>(scratch);
    return with_record(port_id, onu_id, [&](onu_auth_entry &e, Lock &) -> uint32_t {
        // Without the profile the effective mode of a port that has no setting of its own is
        // unknown, so the call stops before touching any allocation.
        if (uint32_t rc = gax_gpon_srvprofile_get(e.cfg.srv_profile_id, nullptr, nullptr, prof))
            return rc;
        const int pon = port_id + 1, onu = onu_id + 1;
        for (uint8_t i = 0; i < ONU_CFG_ETH_NUM; i++) {
            onu_eth_port_cfg &p = e.cfg.eth[i];
            // Ports without a pending VLAN change keep the VLAN they hold.
            if (!(p.pending_items & PORT_ITEM_VLAN)) continue;
            port_vlan_cfg &v = p.vlan;
            bool own = (p.own_items & PORT_ITEM_VLAN) != 0;
            // The port's own setting takes precedence over the profile, for the mode and the pool
            // alike.
            uint8_t mode = own ? v.mode : prof->eth_port[i].vlan_mode;
            uint8_t pool = own ? v.pool_id : prof->eth_port[i].vlan_pool;
            if (mode != MODE_POOL) {
                // A VLAN may still be held from an earlier pool mode, since the setters leave the
                // allocation in place. It is returned to the pool that gave it, not to the one now
                // configured.
                if (v.alloc_pool_id != ONU_POOL_NONE) {
                    qellog_debug(kPcfgLog,
                                 "[PCFG] PON %d ONU %d VLANPOOL %d VLAN %d release becase the VP "
                                 "mode change.",
                                 pon, onu, v.alloc_pool_id + 1, v.alloc_vlan + 1);
                    qel_epon_drv_vlanpool_vid_release(port_id, v.alloc_pool_id, v.alloc_vlan);
                    v.pool_id = ONU_POOL_NONE;
                    v.alloc_pool_id = ONU_POOL_NONE;
                }
                continue;
            }
            // The VLAN is kept when the pool is the same, so repeated pushes do not move the port
            // to another VLAN.
            if (v.alloc_pool_id == pool) {
                qellog_debug(kPcfgLog, "[PCFG] PON %d ONU %d VLANPOOL %d VLAN %d has been alloc.",
                             pon, onu, pool + 1, v.alloc_vlan + 1);
                continue;
            }
            // After a change from pool 2 to pool 5 the VLAN goes back to pool 2 first. If pool 5
            // then has none to give, the port holds no VLAN and a later advance can try again.
            if (v.alloc_pool_id != ONU_POOL_NONE) {
                qellog_debug(kPcfgLog, "[PCFG] PON %d ONU %d VLANPOOL %d change, release VLAN %d.",
                             pon, onu, v.alloc_pool_id + 1, v.alloc_vlan + 1);
                qel_epon_drv_vlanpool_vid_release(port_id, v.alloc_pool_id, v.alloc_vlan);
                v.alloc_pool_id = ONU_POOL_NONE;
            }
            uint16_t vlan = 0;
            uint32_t rc = qel_epon_drv_vlanpool_vid_request(port_id, pool, &vlan);
            // Pool and VLAN are recorded together, and the exhaustion alarm is reported with state
            // 1, the counterpart of the 0 sent when the pool is empty.
            if (rc == 0) {
                v.alloc_pool_id = pool;
                v.alloc_vlan = vlan;
                qel_epon_hw_onu_alarm_process(port_id, onu_id, kEvPoolExhausted, 1, i + 1u,
                                              pool + 1u);
                qellog_debug(kPcfgLog, "[PCFG] PON %d ONU %d VLANPOOL %d request VLAN %d.", pon,
                             onu, pool + 1, vlan + 1);
            } else if (rc == APP_ERROR) {
                // alloc_pool_id is already ONU_POOL_NONE here, so nothing will be released for
                // this port later.
                v.alloc_vlan = ONU_POOL_VLAN_NONE;
                qel_epon_hw_onu_alarm_process(port_id, onu_id, kEvPoolExhausted, 0, i + 1u,
                                              pool + 1u);
                qellog_debug(kPcfgLog,
                             "[PCFG] VLANPOOL %d is exhaust, PON %d ONU %d request VLAN error.",
                             pool + 1, pon, onu);
            } else {
                qellog_debug(kPcfgLog, "[PCFG] PON %d ONU %d VLANPOOL %d request error.", pon, onu,
                             pool + 1);
            }
        }
        // A failed request on one port neither stops the others nor fails the call; it shows in
        // the alarm or the log.
        return 0;
    });
}

} // extern "C"
