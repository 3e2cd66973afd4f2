// The NSM bridge mirror. Ports are reference counted: one for the bridge's port list and one per
// VLAN membership, so a port leaves its bridge with its last VLAN.
#include "core/pon_main.h"

#include "core/pon_nsm.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

namespace {

// Copies at most EPON_NAMSIZ - 1 characters and always ends the result with a zero byte. A longer
// name is cut without an error, and a null source gives an empty name. The array reference keeps
// the size known, so a plain pointer can't be passed by mistake.
void copy_name(char (&dst)[EPON_NAMSIZ], const char *src) {
    snprintf(dst, sizeof dst, "%s", src ? src : "");
}

// Compares rather than subtracts, because the indexes are unsigned 32-bit: 1 minus 4294967295
// would wrap to 2 and put the larger index first. Here that pair gives -1.
int port_cmp(void *a, void *b) {
    uint32_t x = static_cast<epon_bridge_port *>(a)->ifindex;
    uint32_t y = static_cast<epon_bridge_port *>(b)->ifindex;
    return x < y ? -1 : x > y ? 1 : 0;
}

// Used for both the bridge and the VLAN port lists, so that listnode_add_sort keeps either one in
// ifindex order. Returns null when the list can't be allocated, which callers must check.
struct list *port_list_new() {
    struct list *l = list_new();
    if (l) l->cmp = port_cmp;
    return l;
}

void vid_prefix(struct prefix *p, uint32_t vid) {
    memset(p, 0, sizeof *p);
    p->family = AF_INET;
    p->prefixlen = 32;
    p->u.prefix4.s_addr = htonl(vid);
}

// Guards each use of the protocol number as an index into vr->proto. The number must be set in the
// context before the first master is created, as pon_start does.
bool slot_ok(const struct lyr_ctx *lc) {
    return lc && lc->protocol >= 0 && lc->protocol < LYR_PROTO_MAX;
}

// Linear search by ifindex. It relies on the list holding an index no more than once, which the
// add functions ensure by looking before they insert.
struct epon_bridge_port *find_port(struct list *l, uint32_t ifindex) {
    struct listnode *n;
    struct epon_bridge_port *port;
    LIST_LOOP(l, port, n) {
        if (port->ifindex == ifindex) return port;
    }
    return nullptr;
}

} // namespace

extern "C" {

// Creates the master and stores it in the router's slot for this protocol. A filled slot counts as
// success, so the direct call at start-up and the create callback can both reach the same router
// without replacing its bridges.
int epon_master_init(struct lyr_vr *vr) {
    if (!vr || !slot_ok(vr->lc)) return -1;
    if (vr->proto[vr->lc->protocol]) return 0;
    auto *m = static_cast<epon_master *>(mfh_calloc(MTYPE_EPON_MASTER, sizeof(epon_master)));
    if (!m) return -1;
    m->vr = vr;
    m->lc = vr->lc;
    m->bridge_list = list_new();
    if (!m->bridge_list) {
        pal_mem_free(MTYPE_EPON_MASTER, m);
        return -1;
    }
    // Stored last, so a failed allocation above leaves the slot empty and a later call can try
    // again.
    vr->proto[vr->lc->protocol] = m;
    return 0;
}

// Undoes epon_master_init. The bridges go first because deleting them needs the master's list;
// clearing the slot at the end stops later lookups from returning freed memory and lets the router
// be initialised again.
int epon_master_finish(struct lyr_vr *vr) {
    if (!vr || !slot_ok(vr->lc)) return 0;
    auto *m = static_cast<epon_master *>(vr->proto[vr->lc->protocol]);
    if (!m) return 0;
    epon_bridge_clean(m);
    list_delete(m->bridge_list);
    pal_mem_free(MTYPE_EPON_MASTER, m);
    vr->proto[vr->lc->protocol] = nullptr;
    return 0;
}

// Null covers three cases: a protocol number out of range, an unknown router, and a router that
// has no master yet.
struct epon_master *epon_master_lookup_by_id(struct lyr_ctx *lc, uint32_t vr_id) {
    if (!slot_ok(lc)) return nullptr;
    struct lyr_vr *vr = lyr_vr_lookup_by_id(lc, vr_id);
    return vr ? static_cast<epon_master *>(vr->proto[lc->protocol]) : nullptr;
}

void epon_initialize(struct lyr_ctx *lc) {
    epon_nsm_init(lc);
    lyr_vr_add_callback(lc, LYR_VR_CB_CREATE, epon_master_init);
    lyr_vr_add_callback(lc, LYR_VR_CB_DELETE, epon_master_finish);
}

/* Bridges */

struct epon_bridge *epon_bridge_lookup(struct epon_master *master, const char *name) {
    if (!master || !name) return nullptr;
    struct listnode *n;
    struct epon_bridge *br;
    LIST_LOOP(master->bridge_list, br, n) {
        if (strcmp(br->name, name) == 0) return br;
    }
    return nullptr;
}

// Null means either a failure or that a bridge of that name already exists; the existing bridge is
// not returned. Callers that want it must use epon_bridge_lookup.
struct epon_bridge *epon_bridge_add(struct epon_master *master, const char *name, uint8_t type) {
    if (!master || !name) return nullptr;
    char cut[EPON_NAMSIZ];
    copy_name(cut, name);
    // The stored name is the cut one, so that is what must be unique.
    if (epon_bridge_lookup(master, cut)) return nullptr;
    auto *br = static_cast<epon_bridge *>(mfh_calloc(MTYPE_EPON_BRIDGE, sizeof(epon_bridge)));
    if (!br) return nullptr;
    memcpy(br->name, cut, sizeof cut);
    br->type = type;
    br->vlan_table = route_table_init();
    br->port_list = port_list_new();
    if (!br->vlan_table || !br->port_list) {
        if (br->vlan_table) route_table_finish(br->vlan_table);
        list_delete(br->port_list);
        pal_mem_free(MTYPE_EPON_BRIDGE, br);
        return nullptr;
    }
    listnode_add_sort(master->bridge_list, br);
    return br;
}

// Returns 0 for an unknown name too, so deleting twice is harmless to the caller.
int epon_bridge_del(struct epon_master *master, const char *name) {
    struct epon_bridge *br = epon_bridge_lookup(master, name);
    if (br) epon_bridge_delete(master, br);
    return 0;
}

int epon_bridge_delete(struct epon_master *master, struct epon_bridge *bridge) {
    if (!master || !bridge) return 0;
    // Unlinked before its contents are torn down, so a lookup by name can't return a half-deleted
    // bridge.
    listnode_delete(master->bridge_list, bridge);
    // Must come before the port loop: VLAN lists hold pointers to the same port records, and
    // freeing a port first would leave those pointers dangling.
    epon_bridge_vlan_clean(master, bridge);
    // Every port left with its last VLAN; anything still listed goes with the list.
    struct listnode *n, *nn;
    struct epon_bridge_port *port;
    LIST_LOOP_DEL(bridge->port_list, port, n, nn) {
        epon_bridge_port_delete(master, bridge, port);
    }
    list_delete(bridge->port_list);
    route_table_finish(bridge->vlan_table);
    pal_mem_free(MTYPE_EPON_BRIDGE, bridge);
    return 0;
}

// Uses the deleting form of the loop because epon_bridge_delete removes the current node from the
// list being walked. The master and its now empty list remain usable.
int epon_bridge_clean(struct epon_master *master) {
    if (!master) return 0;
    struct listnode *n, *nn;
    struct epon_bridge *br;
    LIST_LOOP_DEL(master->bridge_list, br, n, nn) {
        epon_bridge_delete(master, br);
    }
    return 0;
}

/* VLANs */

struct epon_bridge_vlan *epon_bridge_vlan_lookup(struct epon_bridge *bridge, uint32_t vid) {
    if (!bridge || !bridge->vlan_table) return nullptr;
    struct prefix p;
    vid_prefix(&p, vid);
    struct route_node *rn = route_node_lookup(bridge->vlan_table, &p);
    if (!rn) return nullptr;
    auto *vlan = static_cast<epon_bridge_vlan *>(rn->info);
    route_unlock_node(rn); // the lookup's own lock
    return vlan;
}

// Adds an empty VLAN; members come later through epon_vlan_port_add. Null is returned for a VLAN
// number already present as well as for a failed allocation, and the existing VLAN keeps its name.
struct epon_bridge_vlan *epon_bridge_vlan_add(struct epon_master *master,
                                              struct epon_bridge *bridge, uint32_t vid,
                                              const char *name, int flag) {
    (void)flag; // passed on by NSM, not kept
    if (!master || !bridge || !bridge->vlan_table) return nullptr;
    if (epon_bridge_vlan_lookup(bridge, vid)) return nullptr;
    struct prefix p;
    vid_prefix(&p, vid);
    struct route_node *rn = route_node_get(bridge->vlan_table, &p);
    if (!rn) return nullptr;
    if (rn->info) {
        // Gives back the lock route_node_get just took; the VLAN already stored there has its own.
        route_unlock_node(rn);
        return nullptr;
    }
    auto *vlan =
        static_cast<epon_bridge_vlan *>(mfh_calloc(MTYPE_EPON_VLAN, sizeof(epon_bridge_vlan)));
    struct list *members = vlan ? port_list_new() : nullptr;
    if (!vlan || !members) {
        // Without this the empty node would stay locked in the table for good.
        if (vlan) pal_mem_free(MTYPE_EPON_VLAN, vlan);
        route_unlock_node(rn);
        return nullptr;
    }
    vlan->rn = rn;
    vlan->bridge = bridge;
    copy_name(vlan->name, name);
    vlan->vid = vid;
    vlan->port_list = members;
    rn->info = vlan; // the node keeps route_node_get's lock while it holds the VLAN
    return vlan;
}

// Unlike epon_bridge_vlan_delete, which accepts a null VLAN and returns 0, this reports an unknown
// VLAN number as -1.
int epon_bridge_vlan_del(struct epon_master *master, struct epon_bridge *bridge, uint32_t vid) {
    struct epon_bridge_vlan *vlan = epon_bridge_vlan_lookup(bridge, vid);
    if (!master || !vlan) return -1;
    return epon_bridge_vlan_delete(master, bridge, vlan);
}

int epon_bridge_vlan_delete(struct epon_master *master, struct epon_bridge *bridge,
                            struct epon_bridge_vlan *vlan) {
    if (!vlan) return 0;
    if (vlan->rn) {
        // Cleared before the unlock, since giving up the lock held for the VLAN may free the node.
        // From here on epon_bridge_vlan_lookup no longer finds this VLAN.
        vlan->rn->info = nullptr;
        route_unlock_node(vlan->rn);
        vlan->rn = nullptr;
    }
    // Runs while vlan->bridge and the member list are still valid: each member's reference is
    // dropped through them, and ports left without a VLAN leave the bridge as well.
    epon_vlan_port_clean(master, vlan);
    list_delete(vlan->port_list);
    pal_mem_free(MTYPE_EPON_VLAN, vlan);
    return 0;
}

// Empties the table but keeps it, so the bridge can take new VLANs afterwards.
int epon_bridge_vlan_clean(struct epon_master *master, struct epon_bridge *bridge) {
    if (!bridge || !bridge->vlan_table) return 0;
    // The walk's own lock keeps each node alive while its VLAN is deleted.
    for (struct route_node *rn = route_top(bridge->vlan_table); rn; rn = route_next(rn)) {
        if (rn->info)
            epon_bridge_vlan_delete(master, bridge, static_cast<epon_bridge_vlan *>(rn->info));
    }
    return 0;
}

/* Ports and memberships */

struct epon_bridge_port *epon_bridge_port_lookup(struct epon_bridge *bridge, uint32_t ifindex) {
    return bridge ? find_port(bridge->port_list, ifindex) : nullptr;
}

struct epon_bridge_port *epon_vlan_port_lookup(struct epon_bridge_vlan *vlan, uint32_t ifindex) {
    return vlan ? find_port(vlan->port_list, ifindex) : nullptr;
}

// A port already on the bridge is returned unchanged: the new name, kind and words are ignored and
// its reference count does not rise.
struct epon_bridge_port *epon_bridge_port_add(struct epon_master *master,
                                              struct epon_bridge *bridge, uint32_t ifindex,
                                              const char *name, uint32_t kind, uint32_t word1,
                                              uint32_t word2) {
    if (!master || !bridge) return nullptr;
    struct epon_bridge_port *port = epon_bridge_port_lookup(bridge, ifindex);
    if (port) return port;
    port = static_cast<epon_bridge_port *>(mfh_calloc(MTYPE_EPON_PORT, sizeof(epon_bridge_port)));
    if (!port) return nullptr;
    port->list = list_new();
    if (!port->list) {
        pal_mem_free(MTYPE_EPON_PORT, port);
        return nullptr;
    }
    copy_name(port->name, name);
    port->ifindex = ifindex;
    port->kind = kind;
    // The bridge list's own reference. Joining VLANs 10 and 20 raises it to 3; leaving 10 gives 2
    // and the port stays, leaving 20 gives 1 and epon_bridge_port_del frees it.
    port->refcnt = 1;
    port->word1 = word1;
    port->word2 = word2;
    listnode_add_sort(bridge->port_list, port);
    return port;
}

struct epon_bridge_port *epon_bridge_port_get(struct epon_master *master,
                                              struct epon_bridge *bridge, uint32_t ifindex,
                                              const char *name, uint32_t kind, uint32_t word1,
                                              uint32_t word2) {
    struct epon_bridge_port *port = epon_bridge_port_lookup(bridge, ifindex);
    return port ? port : epon_bridge_port_add(master, bridge, ifindex, name, kind, word1, word2);
}

// Puts the port on the bridge first if it isn't there, then shares that one record with the VLAN.
// Null is also the answer when the port is already a member, so a repeated add can't count the
// same membership twice.
struct epon_bridge_port *epon_vlan_port_add(struct epon_master *master,
                                            struct epon_bridge_vlan *vlan, uint32_t ifindex,
                                            const char *name, uint32_t kind, uint32_t word1,
                                            uint32_t word2) {
    if (!master || !vlan) return nullptr;
    struct epon_bridge_port *port =
        epon_bridge_port_get(master, vlan->bridge, ifindex, name, kind, word1, word2);
    if (!port || epon_vlan_port_lookup(vlan, ifindex)) return nullptr;
    listnode_add_sort(vlan->port_list, port);
    port->refcnt++;
    return port;
}

// Checks membership as well as presence on the bridge; otherwise a port that belongs only to other
// VLANs would lose a reference this VLAN never held.
int epon_vlan_port_del(struct epon_master *master, struct epon_bridge_vlan *vlan,
                       uint32_t ifindex) {
    if (!master || !vlan) return -1;
    struct epon_bridge_port *port = epon_bridge_port_lookup(vlan->bridge, ifindex);
    if (!port || !epon_vlan_port_lookup(vlan, ifindex)) return -1;
    return epon_vlan_port_delete(master, vlan, port);
}

// The port may be freed by the time this returns, so callers must not use the pointer afterwards.
// It must be a member of this VLAN, which is not checked here.
int epon_vlan_port_delete(struct epon_master *master, struct epon_bridge_vlan *vlan,
                          struct epon_bridge_port *port) {
    if (!vlan || !port) return 0;
    listnode_delete(vlan->port_list, port);
    if (port->refcnt > 0) port->refcnt--;
    epon_bridge_port_del(master, vlan->bridge, port->ifindex);
    return 0;
}

// Removes the port only when no VLAN membership is left. With members remaining it does nothing
// and still returns 0, so the result doesn't tell whether the port went.
int epon_bridge_port_del(struct epon_master *master, struct epon_bridge *bridge, uint32_t ifindex) {
    struct epon_bridge_port *port = epon_bridge_port_lookup(bridge, ifindex);
    if (port && port->refcnt <= 1) epon_bridge_port_delete(master, bridge, port);
    return 0;
}

// Frees the port whatever its reference count, so it must already be out of every VLAN list.
// epon_bridge_port_del checks the count first; epon_bridge_delete empties the VLANs first.
int epon_bridge_port_delete(struct epon_master *master, struct epon_bridge *bridge,
                            struct epon_bridge_port *port) {
    if (!bridge || !port) return 0;
    listnode_delete(bridge->port_list, port);
    list_delete(port->list);
    pal_mem_free(MTYPE_EPON_PORT, port);
    return 0;
}

int epon_vlan_port_clean(struct epon_master *master, struct epon_bridge_vlan *vlan) {
    if (!vlan) return 0;
    struct listnode *n, *nn;
    struct epon_bridge_port *port;
    // The next node is fetched before the body runs, because each pass unlinks the current node
    // and may free its port.
    LIST_LOOP_DEL(vlan->port_list, port, n, nn) {
        epon_vlan_port_delete(master, vlan, port);
    }
    return 0;
}

} // extern "C"
