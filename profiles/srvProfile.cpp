// The service profile store: records, entry, commit with its reference moves and change bits,
// deletion.
#include "profiles/srvProfile.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "driver/eponDrvSrvProfile.h"
#include "onu/classif.h"
#include "onu/vlanpool.h"
#include "profiles/profileStore.h"
#include "profiles/srvProfileInternal.h"
#include "profiles/trafficProfile.h"

using srv_record = profile_record_noid<srv_profile_cfg>;

// Guards the records: code here holds it through profile::guard while it reads or changes one.
// Traffic and classification counters are moved while it is held, whereas VLAN pool and driver
// calls wait until it is released.
sem_t srv_profile_sem;
srv_record **ppSrvProfileTable;

namespace {

// default_prefix is also read by gax_gpon_srvprofile0_alter, so changing it changes which name of
// profile 0 counts as unaltered.
const profile::store_kind kSrvKind = {
    "service", SRV_PROFILE_NUM, "srvprofile_", 53, 54, 55, 0, 57, 56, 3, 4};
profile::store<srv_record> g_store(kSrvKind, srv_profile_sem, ppSrvProfileTable);

constexpr app_return_code kAbsent = 54;

// Zero means no policing, so callers may pass a port's field straight in, and the commit may pass
// 0 for a port that held nothing.
void traffic_plus(uint16_t n) {
    if (n) gax_gpon_trafficprofile_counter_plus(n);
}
void traffic_minus(uint16_t n) {
    if (n) gax_gpon_trafficprofile_counter_minus(n);
}

// Slots are compared by position, so the same translations in another order count as a change. The
// strip mode is included because it shares one change bit with the table.
bool same_translations(const srv_eth_port &a, const srv_eth_port &b) {
    if (a.mc_tag_strip != b.mc_tag_strip) return false;
    for (int i = 0; i < SRV_MC_VLAN_NUM; ++i)
        if (a.mc_translation[i].mc_vlan != b.mc_translation[i].mc_vlan ||
            a.mc_translation[i].user_vlan != b.mc_translation[i].user_vlan)
            return false;
    return true;
}

bool same_mc_vlans(const srv_eth_port &a, const srv_eth_port &b) {
    for (int i = 0; i < SRV_MC_VLAN_NUM; ++i)
        if (a.mc_vlan[i] != b.mc_vlan[i]) return false;
    return true;
}

// Compares field by field because srv_vlan_entry may carry padding that memcmp would see. The pool
// number and the entries count in every mode, even where the current mode does not use them.
bool same_vlan_group(const srv_eth_port &a, const srv_eth_port &b) {
    if (a.vlan_mode != b.vlan_mode || a.vlan_pool != b.vlan_pool) return false;
    for (int i = 0; i < SRV_VLAN_ENTRY_NUM; ++i) {
        const srv_vlan_entry &x = a.vlan_entry[i], &y = b.vlan_entry[i];
        if (x.reserved != y.reserved || x.svlan != y.svlan ||
            x.svlan_priority != y.svlan_priority || x.user_vlan != y.user_vlan ||
            x.user_priority != y.user_priority)
            return false;
    }
    return true;
}

// Ranges are compared even for policies whose valid is 0, so a leftover value in an unused slot
// still counts as a difference.
bool same_policies(const srv_profile_cfg &a, const srv_profile_cfg &b) {
    for (int i = 0; i < SRV_VLAN_POLICY_NUM; ++i) {
        const srv_vlan_policy &x = a.vlan_policy[i], &y = b.vlan_policy[i];
        if (x.valid != y.valid || x.eth_same != y.eth_same || x.trunk != y.trunk ||
            x.ont_first != y.ont_first || x.ont_last != y.ont_last || x.eth_first != y.eth_first ||
            x.eth_last != y.eth_last || x.vlan_first != y.vlan_first || x.vlan_last != y.vlan_last)
            return false;
    }
    return true;
}

// Ports a block counts: its references (policing, classification, VLAN pool) are held by these
// only. Bounded by the table so that a block from the web cannot reach past it.
unsigned counted_ports(const srv_profile_cfg &c) {
    return std::min<unsigned>(c.cap.eth_count, SRV_ETH_PORT_NUM);
}

// Returns -1 for no pool, since the field stores the pool number less one and 0 is therefore a
// real pool. A pool left in the field after a change of mode is not held.
int held_pool(const srv_profile_cfg &c, unsigned p) {
    const srv_eth_port &e = c.eth_port[p];
    return p < counted_ports(c) && e.vlan_mode == SRV_VLAN_POOL ? e.vlan_pool : -1;
}

// Returns 0 for a port past the count, which lets the commit treat a dropped port like one whose
// classification was cleared.
uint16_t held_classif(const srv_profile_cfg &c, unsigned p) {
    return p < counted_ports(c) ? c.eth_port[p].classification : 0;
}

} // namespace

namespace srvprofile {

void init_block(srv_profile_cfg *c, bool profile0) {
    // Clears padding too, which matters because blocks are compared whole with memcmp in the
    // commit and in gax_gpon_srvprofile0_alter.
    memset(c, 0, sizeof *c);
    // In field order: 1 CATV, 4 Ethernet and 2 POTS ports, each flagged adaptive. Other profiles
    // keep zero counts from the memset.
    if (profile0) c->cap = {1, 1, 4, 1, 2, 1};
    c->ring_check = 1;
    c->ring_auto_shutdown = 1;
    // All four ports are set whatever the count is. Native VLAN stays 0 outside profile 0;
    // reset_port is what gives a port VLAN 1.
    for (srv_eth_port &p : c->eth_port) {
        p.group_num_max = 64;
        p.vlan_mode = SRV_VLAN_TRANSPARENT;
        p.native_vlan = profile0 ? 1 : 0;
    }
}

void reset_port(srv_eth_port *p) {
    memset(p, 0, sizeof *p);
    p->native_vlan = 1;
    p->group_num_max = 64;
    p->vlan_mode = SRV_VLAN_TRANSPARENT;
}

} // namespace srvprofile

extern "C" {

app_return_code gax_gpon_srvprofile_create_profile_0(void) {
    profile::guard g(g_store.sem());
    if (!g.held()) return APP_INNER_ERROR;
    // An existing profile 0 is left as it is, so calling this again does not reset its settings.
    if (g_store.at(0)) return APP_SRV_PROFILE_EXIST;
    app_return_code rc = g_store.create(0, nullptr);
    if (rc != 0) return rc;
    if (auto *e = g_store.at(0)) srvprofile::init_block(&e->cfg, true);
    return rc;
}

app_return_code gax_gpon_srvprofile_module_init(void) {
    app_return_code rc = g_store.init();
    if (rc == APP_ERROR) qellog_err("Create srv profile sem failed");
    if (rc) return rc;
    // Runs after the store is up, as it needs the semaphore and the table. Its result is not
    // passed on.
    gax_gpon_srvprofile_create_profile_0();
    return 0;
}

app_return_code gax_gpon_srvprofile_get(uint16_t number, char *name, uint32_t *count,
                                        srv_profile_cfg *block) {
    return g_store.get(number, name, count, block);
}

app_return_code gax_gpon_srvprofile_get_cap(uint16_t number, srv_profile_cap *cap) {
    if (!g_store.in_table(number) || !cap) return APP_INVALID_PARAM;
    profile::guard g(g_store.sem());
    if (!g.held()) return APP_INNER_ERROR;
    srv_record *r = g_store.at(number);
    if (!r) {
        qellog_err("Service profile %d does not exist.\r\n", number);
        return kAbsent;
    }
    *cap = r->cfg.cap;
    return 0;
}

app_return_code gax_gpon_srvprofile_counter_plus_val(uint16_t number, uint32_t n) {
    return g_store.counter_plus(number, n);
}
app_return_code gax_gpon_srvprofile_counter_minus_val(uint16_t number, uint32_t n) {
    return g_store.counter_minus(number, n);
}
app_return_code gax_gpon_srvprofile_counter_plus(uint16_t number) {
    return g_store.counter_plus(number, 1);
}
app_return_code gax_gpon_srvprofile_counter_minus(uint16_t number) {
    return g_store.counter_minus(number, 1);
}

app_return_code gax_gpon_srvprofile_find_by_name(const char *name, uint16_t *number) {
    return g_store.find_by_name(name, number);
}

app_return_code gax_gpon_srvprofile_is_exist(uint16_t number) {
    return g_store.is_exist(number);
}

app_return_code gax_gpon_srvprofile_is_same(uint16_t number, const srv_profile_cfg *block) {
    return g_store.is_same(number, block);
}

// A newly created record gets the start-up state of an ordinary profile: no ports counted, ring
// check and its auto-shutdown on.
app_return_code gax_gpon_srvprofile_enter(uint16_t *number, const char *name) {
    return g_store.enter(number, name, 1,
                         [](srv_record *r, uint32_t) { srvprofile::init_block(&r->cfg, false); });
}

// Works in two stages: under the semaphore it moves counters, collects change bits and stores the
// block; after release it moves VLAN pool bindings and calls the driver.
app_return_code gax_gpon_srvprofile_set(uint16_t number, const srv_profile_cfg *block) {
    if (!g_store.in_table(number) || !block) {
        qellog_err("ERROR: %s invalid param.\r\n", __func__);
        return APP_INVALID_PARAM;
    }
    srv_cfg_change_bits bits{};
    // Pool moves are only noted under the semaphore and carried out later; -1 means nothing to do
    // for that port.
    int unbind[SRV_ETH_PORT_NUM], bind[SRV_ETH_PORT_NUM];
    std::fill(std::begin(unbind), std::end(unbind), -1);
    std::fill(std::begin(bind), std::end(bind), -1);
    {
        profile::guard g(g_store.sem());
        if (!g.held()) return APP_INNER_ERROR;
        srv_record *r = g_store.at(number);
        if (!r) {
            qellog_err("Service profile %d does not exist.\r\n", number);
            return kAbsent;
        }
        // old refers to the live record, so every comparison and release has to happen before the
        // memcpy at the end of this scope.
        const srv_profile_cfg &old = r->cfg, &nw = *block;
        // An identical block ends here, with no counter moved and the driver not called.
        if (memcmp(&old, &nw, sizeof old) == 0) return 0;
        const unsigned oc = counted_ports(old), nc = counted_ports(nw);
        bits.port_count = nw.cap.eth_count;

        // Classification uses first: a raise that fails refuses the commit before anything moved,
        // so that no use is ever released that was not taken.
        uint16_t raised[SRV_ETH_PORT_NUM];
        unsigned nraised = 0;
        // Covers all ports, not just the counted ones. With ports 1 and 2 swapping 9001 and 9002,
        // both are raised here before either is lowered below, so neither use count dips in
        // between.
        for (unsigned p = 0; p < SRV_ETH_PORT_NUM; ++p) {
            uint16_t was = held_classif(old, p), now = held_classif(nw, p);
            if (!now || now == was) continue;
            uint32_t rc = qel_epon_classif_counter_plus(now);
            if (rc) {
                while (nraised) qel_epon_classif_counter_minus(raised[--nraised]);
                qellog_err("Service profile %d: classification %d can't be used.\r\n", number, now);
                return rc;
            }
            raised[nraised++] = now;
        }
        // Also handles ports that are no longer counted: their new value reads as 0, so the old
        // classification is released.
        for (unsigned p = 0; p < SRV_ETH_PORT_NUM; ++p) {
            uint16_t was = held_classif(old, p), now = held_classif(nw, p);
            if (was && was != now) qel_epon_classif_counter_minus(was);
        }

        // Ports the new capability no longer counts give their policing back.
        for (unsigned p = nc; p < oc; ++p) {
            // Going from 4 ports to 2 releases indexes 2 and 3, using the old values. The per-port
            // loop below stops at the new count and would miss them.
            traffic_minus(old.eth_port[p].up_traffic_profile);
            traffic_minus(old.eth_port[p].down_traffic_profile);
        }

        if (old.mc_fast_leave != nw.mc_fast_leave) bits.onu_bits |= SRV_ONU_BIT_FAST_LEAVE;
        if (old.ring_check != nw.ring_check) bits.onu_bits |= SRV_ONU_BIT_RING_CHECK;
        // Shares the ring check bit, so a change of either setting has the same effect on the
        // driver call.
        if (old.ring_auto_shutdown != nw.ring_auto_shutdown)
            bits.onu_bits |= SRV_ONU_BIT_RING_CHECK;
        // Policies belong to the whole profile but have no bit of their own, so a change marks the
        // VLAN bit of every counted port.
        if (!same_policies(old, nw))
            for (unsigned p = 0; p < nc; ++p) bits.port_bits[p] |= SRV_PORT_BIT_VLAN;

        for (unsigned p = 0; p < nc; ++p) {
            const srv_eth_port &o = old.eth_port[p], &n = nw.eth_port[p];
            uint32_t &b = bits.port_bits[p];
            // A port counted only now held nothing before.
            const bool held = p < oc;
            if (o.max_mac_count != n.max_mac_count) b |= SRV_PORT_BIT_MAC_LIMIT;
            if (o.group_num_max != n.group_num_max) b |= SRV_PORT_BIT_GROUP_NUM;
            // A port dropped earlier may still carry profile 7 in its block although its use was
            // released. When it is counted again with 7, the old holding must read as 0 so that 7
            // is raised again.
            uint16_t was = held ? o.up_traffic_profile : 0;
            if (n.up_traffic_profile != was) {
                traffic_plus(n.up_traffic_profile);
                traffic_minus(was);
            }
            if (o.up_traffic_profile != n.up_traffic_profile) b |= SRV_PORT_BIT_US_POLICING;
            was = held ? o.down_traffic_profile : 0;
            if (n.down_traffic_profile != was) {
                traffic_plus(n.down_traffic_profile);
                traffic_minus(was);
            }
            if (o.down_traffic_profile != n.down_traffic_profile) b |= SRV_PORT_BIT_DS_POLICING;
            if (!same_translations(o, n)) b |= SRV_PORT_BIT_MC_TAGSTRIP;
            if (!same_mc_vlans(o, n)) b |= SRV_PORT_BIT_MC_VLAN;
            if (!same_vlan_group(o, n)) b |= SRV_PORT_BIT_VLAN;
            if (o.native_vlan != n.native_vlan) b |= SRV_PORT_BIT_VLAN;
            if (o.classification != n.classification) b |= SRV_PORT_BIT_CLASSIF;
        }
        // A port leaving pool mode gives was >= 0 and now -1, so it is only unbound. Moving from
        // stored pool 0 to 3 notes both an unbind of 0 and a bind of 3.
        for (unsigned p = 0; p < SRV_ETH_PORT_NUM; ++p) {
            int was = held_pool(old, p), now = held_pool(nw, p);
            if (was != now) {
                unbind[p] = was;
                bind[p] = now;
            }
        }
        memcpy(&r->cfg, block, sizeof r->cfg);
    }
    // The VLAN pool facade and the driver take their own locks, which come before ours.
    for (unsigned p = 0; p < SRV_ETH_PORT_NUM; ++p) {
        if (unbind[p] >= 0) qel_epon_poncfg_vlanpool_no_bind(static_cast<uint8_t>(unbind[p]));
        if (bind[p] >= 0) qel_epon_poncfg_vlanpool_bind(static_cast<uint8_t>(bind[p]));
    }
    // The block is already stored at this point; the driver's result becomes the commit's result
    // without undoing it.
    return qel_pon_drv_onu_db_onu_auth_info_tbl_set_srv_profile_cfg_bit(number, &bits);
}

// Builds the start-up name and block and compares them with the record. Returns 0 as well when
// memory, the semaphore or the record is not available, and the configuration writer then leaves
// profile 0 out.
int gax_gpon_srvprofile0_alter(void) {
    // Zeroed because the whole array is compared, including the bytes after the terminator.
    char name[PROFILE_NAME_SIZE] = {};
    profile::default_name(name, sizeof name, kSrvKind.default_prefix, 0);
    srv_profile_cfg *image = static_cast<srv_profile_cfg *>(malloc(sizeof(srv_profile_cfg)));
    if (!image) return 0;
    srvprofile::init_block(image, true);
    int differs = 0;
    {
        profile::guard g(g_store.sem());
        srv_record *r = g.held() ? g_store.at(0) : nullptr;
        if (r)
            differs = memcmp(r->name, name, sizeof name) != 0 ||
                      memcmp(&r->cfg, image, sizeof *image) != 0;
    }
    free(image);
    return differs;
}

app_return_code gax_gpon_srvprofile_delete_by_id(uint16_t number) {
    if (!g_store.in_table(number)) {
        qellog_err("ERROR: %s invalid param.\r\n", __func__);
        return APP_INVALID_PARAM;
    }
    // Profile 0 is created at start-up and stays for good, so it is refused before the store is
    // asked.
    if (number == 0) {
        qellog_err("ERROR: Service profile %d can't be deleted.\r\n", number);
        return APP_INVALID_PARAM;
    }
    // Filled by the callback and unbound after the store call returns, as the pool facade's lock
    // must come before ours. If the callback does not run, the -1 values leave all bindings alone.
    int pools[SRV_ETH_PORT_NUM];
    std::fill(std::begin(pools), std::end(pools), -1);
    app_return_code rc = g_store.delete_by_id(number, [&](srv_record *r) {
        // Everything the profile holds goes back, not only its policing.
        for (unsigned p = 0; p < counted_ports(r->cfg); ++p) {
            const srv_eth_port &e = r->cfg.eth_port[p];
            traffic_minus(e.up_traffic_profile);
            traffic_minus(e.down_traffic_profile);
            if (e.classification) qel_epon_classif_counter_minus(e.classification);
            pools[p] = held_pool(r->cfg, p);
        }
    });
    for (int pool : pools)
        if (pool >= 0) qel_epon_poncfg_vlanpool_no_bind(static_cast<uint8_t>(pool));
    return rc;
}

} // extern "C"
