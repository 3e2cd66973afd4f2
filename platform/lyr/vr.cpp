// Virtual routers, interfaces, Ethernet addresses, the host name and address parsing.
#include "platform/lyr/lyr_if.h"
#include "platform/lyr/lyr_priv.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>
#include <arpa/inet.h>
#include <unistd.h>

namespace {

// More virtual routers than any box runs; NSM cannot make the library grow without bound.
constexpr size_t kMaxVrs = 256;

// Hangs on lc->lyr_private and owns the routers in vrs. hooks is indexed by LYR_VR_CB_CREATE and
// LYR_VR_CB_DELETE.
struct VrState {
    std::unordered_map<uint32_t, struct lyr_vr *> vrs; // by id, the privileged one included
    std::vector<lyr_vr_cb> hooks[2];
};

VrState *state_of(struct lyr_ctx *lc) {
    return lc ? static_cast<VrState *>(lc->lyr_private) : nullptr;
}

// Compares instead of subtracting, since a difference of two 32-bit unsigned indexes may not fit
// an int.
int by_ifindex(void *a, void *b) {
    uint32_t x = static_cast<struct interface *>(a)->ifindex;
    uint32_t y = static_cast<struct interface *>(b)->ifindex;
    return x < y ? -1 : x > y ? 1 : 0;
}

// The list has no del: an interface sits in two such lists at once, the group's and its router's,
// so neither may free it.
struct list *if_list_new() {
    struct list *l = list_new();
    if (l) l->cmp = by_ifindex;
    return l;
}

// Builds a router with an empty interface list but does not register it; the caller does that.
// Null when memory runs out, with nothing left allocated.
struct lyr_vr *vr_new(struct lyr_ctx *lc, uint32_t id, const char *name) {
    auto *vr = static_cast<struct lyr_vr *>(calloc(1, sizeof(struct lyr_vr)));
    if (!vr) return nullptr;
    vr->ifm = if_list_new();
    if (!vr->ifm) {
        free(vr);
        return nullptr;
    }
    vr->id = id;
    vr->lc = lc;
    snprintf(vr->name, sizeof vr->name, "%s", name ? name : "");
    return vr;
}

// Frees a virtual router and every interface it holds.
void vr_free(struct lyr_ctx *lc, struct lyr_vr *vr) {
    struct listnode *n;
    struct interface *ifp;
    LIST_LOOP(vr->ifm, ifp, n) {
        // The group's list holds the same pointer, so it is unlinked there before the interface is
        // freed. That is a different list from the one being walked, so the loop is not disturbed.
        if (lc->ifg) listnode_delete(lc->ifg->if_list, ifp);
        free(ifp);
    }
    // The nodes still hold freed pointers here, which is harmless as the list has no del to follow
    // them.
    list_delete(vr->ifm);
    free(vr);
}

// Guards the two variables below, as the host name may be read and set from different threads.
std::mutex g_host_mu;
std::string g_host_name;
bool g_host_name_read = false;

} // namespace

int lyr_vr_state_init(struct lyr_ctx *lc) {
    auto *st = new VrState;
    lc->lyr_private = st;
    lc->ifg = static_cast<struct if_group *>(calloc(1, sizeof(struct if_group)));
    if (lc->ifg) lc->ifg->if_list = if_list_new();
    lc->vr_privileged = vr_new(lc, 0, "default");
    if (!lc->ifg || !lc->ifg->if_list || !lc->vr_privileged) {
        lyr_vr_state_free(lc);
        return -1;
    }
    // The privileged router goes into the map as id 0, so lookups find it and lyr_vr_state_free
    // releases it with the others.
    st->vrs[0] = lc->vr_privileged;
    return 0;
}

void lyr_vr_state_free(struct lyr_ctx *lc) {
    VrState *st = state_of(lc);
    if (st) {
        // The group list must still exist here, because vr_free takes each interface out of it.
        // That is why lc->ifg is freed last.
        for (auto &e : st->vrs) vr_free(lc, e.second);
        delete st;
    } else if (lc->vr_privileged) {
        vr_free(lc, lc->vr_privileged);
    }
    lc->lyr_private = nullptr;
    lc->vr_privileged = nullptr;
    if (lc->ifg) list_delete(lc->ifg->if_list);
    free(lc->ifg);
    lc->ifg = nullptr;
}

struct lyr_vr *lyr_vr_get_privileged(struct lyr_ctx *lc) {
    return lc ? lc->vr_privileged : nullptr;
}

struct lyr_vr *lyr_vr_lookup_by_id(struct lyr_ctx *lc, uint32_t id) {
    VrState *st = state_of(lc);
    // Without the private state only the privileged router can be found, under id 0.
    if (!st) return id == 0 ? lyr_vr_get_privileged(lc) : nullptr;
    auto it = st->vrs.find(id);
    return it == st->vrs.end() ? nullptr : it->second;
}

// Returns the existing router when the id is taken; its name is then left alone and no hook runs.
// Null means no state, no memory or the limit reached.
struct lyr_vr *lyr_vr_create(struct lyr_ctx *lc, uint32_t id, const char *name) {
    VrState *st = state_of(lc);
    if (!st) return nullptr;
    if (struct lyr_vr *vr = lyr_vr_lookup_by_id(lc, id)) return vr;
    // The privileged router counts too, so 255 others fit.
    if (st->vrs.size() >= kMaxVrs) return nullptr;
    struct lyr_vr *vr = vr_new(lc, id, name);
    if (!vr) return nullptr;
    // Registered before the hooks run, so a hook can already look the router up by its id.
    st->vrs[id] = vr;
    // A copy: a hook may register further hooks.
    std::vector<lyr_vr_cb> hooks = st->hooks[LYR_VR_CB_CREATE];
    for (lyr_vr_cb cb : hooks) cb(vr);
    return vr;
}

// The privileged router, id 0, can't be deleted. The hooks run while the router and its interfaces
// are still in place and registered; only then is it erased and freed.
int lyr_vr_delete(struct lyr_ctx *lc, uint32_t id) {
    VrState *st = state_of(lc);
    if (!st || id == 0) return -1;
    struct lyr_vr *vr = lyr_vr_lookup_by_id(lc, id);
    if (!vr) return -1;
    std::vector<lyr_vr_cb> hooks = st->hooks[LYR_VR_CB_DELETE];
    for (lyr_vr_cb cb : hooks) cb(vr);
    st->vrs.erase(id);
    vr_free(lc, vr);
    return 0;
}

// A hook sees only later creations or deletions, not routers that exist already. The same function
// added twice runs twice.
int lyr_vr_add_callback(struct lyr_ctx *lc, int kind, lyr_vr_cb cb) {
    VrState *st = state_of(lc);
    if (!st || !cb || (kind != LYR_VR_CB_CREATE && kind != LYR_VR_CB_DELETE)) return -1;
    // kind is the array index, which the check above keeps to the two known values.
    st->hooks[kind].push_back(cb);
    return 0;
}

/* ---------------------------------------------------------------------------------------------
 * Interfaces */

struct interface *ifg_lookup_by_index(struct if_group *ifg, uint32_t ifindex) {
    if (!ifg) return nullptr;
    struct listnode *n;
    struct interface *ifp;
    // A linear search through the interfaces of all routers; the group's list is sorted by
    // ifindex, but the search does not depend on it.
    LIST_LOOP(ifg->if_list, ifp, n) {
        if (ifp->ifindex == ifindex) return ifp;
    }
    return nullptr;
}

struct interface *if_lookup_by_name(struct list *ifm, const char *name) {
    if (!name) return nullptr;
    struct listnode *n;
    struct interface *ifp;
    LIST_LOOP(ifm, ifp, n) {
        if (strcmp(ifp->name, name) == 0) return ifp;
    }
    return nullptr;
}

struct interface *ifg_get_by_name(struct if_group *ifg, const char *name) {
    return ifg ? if_lookup_by_name(ifg->if_list, name) : nullptr;
}

// Creates an interface or updates the one already known. A match by name wins over one by index,
// and an index of 0 is not searched for, so several interfaces can carry 0. The pointer stays the
// same across an update, so holders of it see the new name, index and router.
struct interface *if_create(struct lyr_ctx *lc, uint32_t vr_id, const char *name,
                            uint32_t ifindex) {
    if (!lc || !lc->ifg || !name || !*name || strlen(name) > INTERFACE_NAMSIZ) return nullptr;
    struct lyr_vr *vr = lyr_vr_lookup_by_id(lc, vr_id);
    if (!vr) return nullptr;
    struct interface *ifp = ifg_get_by_name(lc->ifg, name);
    if (!ifp && ifindex) ifp = ifg_lookup_by_index(lc->ifg, ifindex);
    if (ifp) {
        // Announced again (possibly renamed, renumbered or moved): update in place and re-sort.
        listnode_delete(lc->ifg->if_list, ifp);
        // Must run before vr_id is overwritten below, as the old router is found through it.
        if (struct lyr_vr *old = lyr_vr_lookup_by_id(lc, ifp->vr_id))
            listnode_delete(old->ifm, ifp);
    } else {
        ifp = static_cast<struct interface *>(calloc(1, sizeof(struct interface)));
        if (!ifp) return nullptr;
    }
    // Shared by the new and the updated case. By now the interface is in neither list, and the
    // sorted inserts below place it by its new index.
    snprintf(ifp->name, sizeof ifp->name, "%s", name);
    ifp->ifindex = ifindex;
    ifp->vr_id = vr_id;
    listnode_add_sort(lc->ifg->if_list, ifp);
    listnode_add_sort(vr->ifm, ifp);
    return ifp;
}

void if_delete(struct lyr_ctx *lc, struct interface *ifp) {
    if (!lc || !ifp) return;
    // Comes first, while the pointer and the name are still valid: sessions standing in the
    // interface's node are moved out of it, and the name goes into the message they get.
    lyr_vty_interface_gone(lc, ifp, ifp->name);
    if (lc->ifg) listnode_delete(lc->ifg->if_list, ifp);
    // Both lists must drop the pointer before the free.
    if (struct lyr_vr *vr = lyr_vr_lookup_by_id(lc, ifp->vr_id)) listnode_delete(vr->ifm, ifp);
    free(ifp);
}

/* ---------------------------------------------------------------------------------------------
 * Ethernet addresses */

namespace {

int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at s into v; false when any is not hex.
bool hex_run(const char *s, int digits, unsigned &v) {
    v = 0;
    for (int i = 0; i < digits; ++i) {
        int h = hexval(s[i]);
        // A terminator is no hex digit either, so a short string stops here and is not read past
        // its end.
        if (h < 0) return false;
        v = (v << 4) | static_cast<unsigned>(h);
    }
    return true;
}

} // namespace

// Takes the two forms below and nothing else, in either letter case. The result is gathered in
// out, so mac is unchanged when -1 is returned.
int l2_convert_ether_addr(const char *text, uint8_t mac[6]) {
    if (!text || !mac) return -1;
    uint8_t out[6];
    size_t len = strlen(text);
    unsigned v;
    if (len == 14 && text[4] == '.' && text[9] == '.') { // HHHH.HHHH.HHHH
        for (int g = 0; g < 3; ++g) {
            // Groups start every 5 characters. In 0012.3456.789a the second one begins at offset
            // 5, reads as 0x3456 and gives the bytes 0x34 and 0x56.
            if (!hex_run(text + g * 5, 4, v)) return -1;
            out[g * 2] = static_cast<uint8_t>(v >> 8);
            out[g * 2 + 1] = static_cast<uint8_t>(v);
        }
    } else if (len == 17) { // hh:hh:hh:hh:hh:hh
        for (int i = 0; i < 6; ++i) {
            // Each pair takes 3 characters with its colon; the sixth has none after it.
            if (i < 5 && text[i * 3 + 2] != ':') return -1;
            if (!hex_run(text + i * 3, 2, v)) return -1;
            out[i] = static_cast<uint8_t>(v);
        }
    } else {
        return -1;
    }
    memcpy(mac, out, sizeof out);
    return 0;
}

// Tells whether the address can belong to a single station: 1 for a unicast address that is not
// all zero, else 0.
int l2_is_valid_ether_addr(const uint8_t mac[6]) {
    if (!mac) return 0;
    if (mac[0] & 0x01) return 0; // multicast, broadcast included
    for (int i = 0; i < 6; ++i)
        if (mac[i]) return 1;
    return 0;
}

/* ---------------------------------------------------------------------------------------------
 * Host name: kept by the library (the prompt and the MIB read it); the system's own host name
 * is not changed. */

int host_name_get(char *buf, size_t len) {
    // Returns -1 when the name with its terminator does not fit, and then writes nothing: the name
    // pon needs a len of at least 4.
    if (!buf || len == 0) return -1;
    std::lock_guard<std::mutex> lk(g_host_mu);
    // The system's name is read once, on the first call, unless host_name_set came earlier.
    if (!g_host_name_read) {
        g_host_name_read = true;
        char sys[256] = "";
        // One byte less is offered, so the zeroed last byte terminates a name that fills the
        // buffer.
        if (gethostname(sys, sizeof sys - 1) == 0 && sys[0])
            g_host_name = sys;
        else
            g_host_name = "pon";
    }
    if (g_host_name.size() >= len) return -1;
    memcpy(buf, g_host_name.c_str(), g_host_name.size() + 1);
    return 0;
}

int host_name_set(const char *name) {
    // The name ends up in the saved configuration as one word: no blank or control character.
    if (!name || !*name || strlen(name) > 63) return -1;
    for (const char *p = name; *p; ++p)
        if (!isgraph(static_cast<unsigned char>(*p))) return -1;
    std::lock_guard<std::mutex> lk(g_host_mu);
    g_host_name = name;
    // Keeps a later host_name_get from replacing the name with the system's.
    g_host_name_read = true;
    return 0;
}

int pal_inet_pton(int family, const char *text, void *dst) {
    // 0 is also what inet_pton returns for text that is no address, so callers need no extra case
    // for null.
    if (!text || !dst) return 0;
    return inet_pton(family, text, dst);
}
