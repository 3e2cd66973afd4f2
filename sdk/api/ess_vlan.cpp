// VLAN service: VLAN translations and QinQ pushes as classifier keys and actions, VLAN cross
// connections as subscriber rules, VLAN types, LLID VLAN domains and the LLID VLAN modes.
#include <stdlib.h>

#include "sdk/api/ess_internal.h"
#include "sdk/api/sc_api.h"
#include "sdk/api/sc_fields.h"

using namespace ess;
using namespace scf;

// Each operation or cross connection gets an index from a per-device list, and that index decides
// which hardware rule it occupies. Adding reserves the index and programs the rule, while deleting
// undoes the hardware first and releases the index last, so the lists stay the record of what is
// programmed. Get and flush calls walk those lists. VLAN types and LLID ranges have no software
// copy and are edited directly in device tables by reading, changing and writing back. LLID modes
// go to the ingress tables and are also remembered in a mutex-protected list, from which they are
// read back. ess_vlan_init sets up the lists and the mutex.
ess_dev_index_list g_vlan_op_list;
ess_dev_index_list g_vlan_cross_list;

namespace {

struct vlan_op_entry {
    // The list stores the assigned index in h. The index inside cfg is whatever the caller passed
    // before the add, so readers must take h.index instead.
    ess_index_entry h;
    ess_vlan_op_cfg cfg;
};

struct vlan_cross_entry {
    ess_index_entry h;
    // Zone that accepted the downstream rule. The add may fall back to a second zone, so the
    // delete cannot work this out from cfg alone.
    uint16_t zone;
    ess_vlan_cross_cfg cfg;
};

struct ess_vlan_mode_entry {
    // Must stay the first member, because mode_find casts a list node pointer straight to the
    // entry.
    cs_node node;
    // device, port and llid form the key, with one entry per combination. mode, pvid and mode_arg
    // are overwritten when the mode is set again.
    uint16_t device, port, llid, mode, pvid, mode_arg;
};

cs_lst g_vlan_mode_list;
// Guards g_vlan_mode_list and the contents of its entries. It exists only while g_vlan_mode_ready
// is true, so the flag is tested before locking.
uint32_t g_vlan_mode_mutex;
bool g_vlan_mode_ready;

// Returns true when v lies outside lo to hi, both ends included, and reports the failure itself.
// Callers chain these checks with ||, so only the first bad argument is reported. It serves VLAN
// IDs as well as ports.
bool port_bad(const char *fn, const char *name, uint32_t v, uint32_t lo, uint32_t hi) {
    if (v >= lo && v <= hi) return false;
    ESS_RANGE_FAIL(fn, name, v, lo, hi);
    return true;
}

bool llid_arg_bad(const char *fn, const char *name, uint16_t llid) {
    if (!llid_bad(llid)) return false;
    ESS_LLID_FAIL(fn, name, llid);
    return true;
}

// Per-LLID classification geometry; false when the port's LLID count has no defined length.
bool llid_geometry(uint16_t device, uint16_t port, uint16_t *m, uint16_t *len) {
    *m = ess_max_llid_num_get(device, port);
    *len = 0;
    // The length was cleared beforehand and is tested afterwards, so a call that leaves it unset
    // is treated as failure.
    ess_cls_length_per_llid(*m, len);
    return *len != 0;
}

// Which rule an operation's index lives in.
struct rule_ref {
    // True for operations on a whole port, which live in the global rules. In that case sub is
    // filled in but not used.
    bool global;
    uint32_t sub, rule;
};

// Callers read the complete rule before changing it, because one rule holds two keys and the other
// key may belong to a different operation.
int rule_read(uint16_t device, const rule_ref &r, uint8_t *rule) {
    return r.global ? olt_cls_g_rule_get(device, r.rule, rule)
                    : olt_cls_s_rule_get(device, r.sub, 0, r.rule, rule);
}

// Writes with kMaskAll, so the buffer must hold a full rule obtained from rule_read and not just
// the changed fields.
int rule_write(uint16_t device, const rule_ref &r, const uint8_t *rule) {
    return r.global ? olt_cls_g_rule_set(device, r.rule, kMaskAll, rule)
                    : olt_cls_s_rule_set(device, r.sub, 0, r.rule, kMaskAll, rule);
}

bool is_qinq(uint16_t op_code) {
    return op_code >= 1 && op_code <= 8;
}

// The rule of a stored operation: translations by the classification index layout, QinQ
// pushes by index / 2.
bool op_rule(uint16_t device, const ess_vlan_op_cfg &c, uint32_t index, rule_ref *r) {
    // The add and the delete both locate the rule here, so this arithmetic must stay the inverse
    // of the index ranges chosen in op_add.
    r->global = c.llid == kWholePort;
    r->sub = (uint32_t(c.port) << 9) + c.llid;
    if (is_qinq(c.op_code) && (!r->global || index < 8192)) {
        r->rule = index / 2;
        return true;
    }
    if (r->global) {
        // Whole-port translations are numbered from 8192. For port 1 the first index is 8192 + 64
        // + 12 = 8268, which gives global rule 76 / 2 = 38.
        r->rule = (index - 8192) / 2;
        return true;
    }
    uint16_t m, len;
    if (!llid_geometry(device, c.port, &m, &len)) return false;
    // Removes the base of this LLID's index block, leaving a rule number local to the subscriber.
    // With m = 128 and len = 16, port 1 and LLID 2 start at index 2080, so index 2083 gives (2083
    // - 2048 - 32) / 2 = 1.
    r->rule = (index - uint32_t(c.port) * m * len - uint32_t(c.llid) * len) / 2;
    return true;
}

// Returns a reference into the rule buffer, so callers can both test and overwrite the type of
// either key slot.
uint8_t &key_kind(uint8_t *rule, uint32_t slot) {
    return rule[cls_rule::key_at(slot) + cls_key::type];
}

// Reserves an index first, since the rule and the key slot are derived from it, then edits a local
// copy of the rule and writes it back in one go. Each failure after the reservation releases the
// index again. c->index is set before the hardware is touched, so it is meaningful only when the
// result is 0.
int op_add(uint16_t device, ess_vlan_op_cfg *c, bool qinq) {
    const char *fn = qinq ? "ess_vlan_op_qinq_add" : "ess_vlan_op_trans_add";
    if (!c) {
        ESS_ASSERT_FAIL(fn);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (llid_arg_bad(fn, "cfg->llid", c->llid) || port_bad(fn, "cfg->port", c->port, 0, 3))
        return SDK_LINK_BAD_ARGUMENT;
    uint32_t lo, hi;
    if (c->llid == kWholePort) {
        // Each port owns a block of 64 indexes and translations use offsets 12 to 31 of it. Port 0
        // gets 8204 to 8223 and port 1 gets 8268 to 8287.
        lo = qinq ? 0 : 8192 + 64u * c->port + 12;
        hi = qinq ? 0 : 8192 + 64u * c->port + 31;
    } else {
        uint16_t m, len;
        if (!llid_geometry(device, c->port, &m, &len)) return -1;
        if (qinq) {
            ess_vlan_up_rule_id_range_get(c->port, c->llid, m, &lo, &hi);
        } else {
            lo = (uint32_t(c->port) * m + c->llid) * len;
            // Translations take the first quarter of the LLID's block. With len = 16 that is 4
            // indexes, or two rules of two keys each.
            hi = lo + len / 4 - 1;
        }
    }
    vlan_op_entry e{};
    e.cfg = *c;
    int rc = ess_dev_index_list_add(&g_vlan_op_list, device, lo, hi, &e, sizeof e);
    if (rc != 0) return rc;
    // The list picked a free index in the range and put it in the entry header, which was zero
    // before the call.
    uint32_t index = e.h.index;
    c->index = index;
    rule_ref ref;
    if (!op_rule(device, e.cfg, index, &ref)) {
        ess_dev_index_list_del(&g_vlan_op_list, device, index);
        return -1;
    }
    uint8_t rule[cls_rule::size];
    rc = rule_read(device, ref, rule);
    if (rc != 0) {
        ess_dev_index_list_del(&g_vlan_op_list, device, index);
        return rc;
    }
    // Two consecutive indexes share a rule: the even one uses slot 0 and the odd one slot 1.
    uint32_t s = index & 1;
    rule[cls_rule::valid] = 1;
    rule[cls_rule::two_keys] = 1;
    // A half key in the other slot belongs to the neighbouring index and must survive. Any other
    // type there is reset to none, so that leftover contents do not count as a key once the rule
    // is marked as holding two.
    if (key_kind(rule, s ^ 1) != cls_key::T_HALF) key_kind(rule, s ^ 1) = cls_key::T_NONE;
    uint8_t *key = rule + cls_rule::key_at(s);
    uint8_t *act = rule + cls_rule::fib_at(s);
    key[cls_key::type] = cls_key::T_HALF;
    key[cls_key::precedence] = 3;
    using cls_key::M_ETHER, cls_key::M_PRI, cls_key::M_VLAN;
    if (qinq) {
        // Indexed directly by op_code from 1 to 8, so entry 0 is only a filler.
        static const uint8_t mask[9] = {0,
                                        M_VLAN,
                                        M_VLAN,
                                        M_ETHER,
                                        M_PRI,
                                        M_VLAN | M_ETHER,
                                        M_VLAN | M_PRI,
                                        M_VLAN | M_ETHER,
                                        M_VLAN | M_PRI};
        if (c->op_code >= 1 && c->op_code <= 8) {
            put32(key, cls_key::mask, mask[c->op_code]);
            // Codes 2, 7 and 8 match the inner VID against vid_end and the other codes against
            // vid_start. The top VID of a push is vid_start in every case.
            bool end = c->op_code == 2 || c->op_code == 7 || c->op_code == 8;
            put16(key, cls_key::vid_inner, end ? c->vid_end : c->vid_start);
        }
    } else if (c->op_code >= 33 && c->op_code <= 40) {
        static const uint8_t mask[8] = {M_VLAN,         M_VLAN,           M_VLAN,
                                        M_VLAN,         M_VLAN | M_ETHER, M_VLAN | M_ETHER,
                                        M_VLAN | M_PRI, M_VLAN | M_PRI};
        // Turns codes 33 to 40 into table positions 0 to 7. Code 36, for example, gives i = 3: an
        // inner VID of vid_start, and a rewrite of the inner tag because i is not below 2.
        uint32_t i = c->op_code - 33u;
        put32(key, cls_key::mask, mask[i]);
        put16(key, cls_key::vid_inner, (i & 1) ? c->vid_start : c->vid_end);
        // The first two codes rewrite the top tag and the remaining six the inner tag. Both tags
        // get the swap action further down, so these enables alone decide which one changes.
        act[cls_fib::top_en] = i < 2 ? 1 : 0;
        act[cls_fib::inner_en] = i < 2 ? 0 : 1;
    }
    key[cls_key::vlan_kind] = 1;
    key[cls_key::vlan_flag1] = 1;
    put16(key, cls_key::vid_top, qinq ? c->vid_start : c->vid_end);
    key[cls_key::pri_kind] = 1;
    key[cls_key::pri_top] = key[cls_key::pri_inner] = c->priority;
    uint8_t slot = ess_ether_type_id_get(device, c->ether_type);
    // Slot 31 means that no ether type ID could be obtained. So far only the local buffer has
    // changed, so releasing the index is all the cleanup needed.
    if (slot == 31) {
        ess_dev_index_list_del(&g_vlan_op_list, device, index);
        return -1;
    }
    key[cls_key::ether_slot] = slot;
    act[cls_fib::valid] = act[cls_fib::enable] = 1;
    put16(act, cls_fib::set_vid, c->new_vid);
    if (qinq) {
        // A push adds a new top tag carrying new_vid and leaves the existing inner tag alone.
        act[cls_fib::top_act] = cls_fib::A_ADD;
        act[cls_fib::top_en] = 1;
        act[cls_fib::inner_en] = 0;
    } else {
        act[cls_fib::top_act] = act[cls_fib::inner_act] = cls_fib::A_SWAP;
    }
    act[cls_fib::pri] = act[cls_fib::cos] = uint8_t(c->new_priority & 7);
    // A new_priority of 65535 means keep the priority. The masking above then yields 7, but with
    // both enables at 0 that value is not applied. A value of 5 is written as 5 with the enables
    // on.
    act[cls_fib::pri_en] = act[cls_fib::cos_en] = c->new_priority != 65535;
    act[cls_fib::fwd_en] = 0;
    act[cls_fib::flow_en2] = 0;
    act[cls_fib::pass] = 1;
    act[cls_fib::tail_a] = 3;
    act[cls_fib::tail_b] = 1;
    rc = rule_write(device, ref, rule);
    if (rc != 0) ess_dev_index_list_del(&g_vlan_op_list, device, index);
    return rc;
}

// Each mask bit adds one comparison, and all selected ones must agree. Mask 5 compares port and
// op_code, bit 8 covers both ends of the VID range, and bit 16 covers priority together with
// spare. A mask of 0 selects every operation.
bool op_matches(const ess_vlan_op_cfg &c, uint32_t mask, const ess_vlan_op_cfg &m) {
    // A nonzero mask with none of the seven known bits, such as 128, selects nothing; without this
    // test it would pass all comparisons and select everything.
    if (mask != 0 && !(mask & 64) && !(mask & 0x3F)) return false;
    if ((mask & 1) && c.port != m.port) return false;
    if ((mask & 2) && c.llid != m.llid) return false;
    if ((mask & 4) && c.op_code != m.op_code) return false;
    if ((mask & 8) && (c.vid_start != m.vid_start || c.vid_end != m.vid_end)) return false;
    if ((mask & 16) && (c.priority != m.priority || c.spare != m.spare)) return false;
    if ((mask & 32) && c.new_vid != m.new_vid) return false;
    if ((mask & 64) && c.new_priority != m.new_priority) return false;
    return true;
}

// Deletes the operations `pick` selects. stop_on_fail: the first failing deletion ends the
// walk with its code; otherwise a failing entry is passed over.
template <typename Pick> int op_walk_delete(uint16_t device, bool stop_on_fail, Pick pick) {
    // The cursor names the last entry that was kept, and ESS_INDEX_NONE starts at the beginning.
    // After a successful deletion it stays put, since the next lookup already yields the following
    // entry.
    uint32_t prev = ESS_INDEX_NONE;
    for (;;) {
        vlan_op_entry e;
        if (ess_dev_index_list_get_next(&g_vlan_op_list, device, &e, sizeof e, prev) != 0) return 0;
        if (!pick(e.cfg)) {
            prev = e.h.index;
            continue;
        }
        int rc = ess_vlan_op_del(device, e.h.index);
        if (rc != 0) {
            if (stop_on_fail) return rc;
            // Steps past the entry that could not be deleted; otherwise the loop would fetch the
            // same one forever.
            prev = e.h.index;
        }
    }
}

// Fills the fields that identify a downstream rule. The add and the delete share it so that the
// delete presents the same values the rule was added with; the add then sets the enable, action
// and subscriber fields on top.
void dn_rule_fill(uint8_t *r, const ess_vlan_cross_cfg &c) {
    memset(r, 0, sub_dn_rule::size);
    put16(r, sub_dn_rule::port, c.dst_port);
    put16(r, sub_dn_rule::inner_vid, c.inner_vlan);
    put16(r, sub_dn_rule::top_vid, c.top_vlan);
    r[sub_dn_rule::vid_match] = 1;
    r[sub_dn_rule::type] = 2;
}

// The caller must hold g_vlan_mode_mutex and keep it for as long as it uses the returned entry.
// Returns null when no mode was recorded for this LLID.
ess_vlan_mode_entry *mode_find(uint16_t device, uint16_t port, uint16_t llid) {
    for (cs_node *n = cs_lst_first(&g_vlan_mode_list); n; n = cs_lst_next(n)) {
        auto *e = reinterpret_cast<ess_vlan_mode_entry *>(n);
        if (e->device == device && e->port == port && e->llid == llid) return e;
    }
    return nullptr;
}

// Updates the entry if the LLID already has one, so repeated calls do not create duplicates.
// Returns -1 before ess_vlan_init or when memory runs out. The list owns the allocated entries
// until ess_vlan_mode_destory frees them.
int ess_vlan_mode_add(uint16_t device, uint16_t port, uint16_t llid, uint16_t mode, uint16_t pvid,
                      uint16_t mode_arg) {
    if (!g_vlan_mode_ready) return -1;
    cs_mutex_lock(g_vlan_mode_mutex);
    ess_vlan_mode_entry *e = mode_find(device, port, llid);
    if (!e) {
        e = static_cast<ess_vlan_mode_entry *>(calloc(1, sizeof *e));
        if (!e) {
            cs_mutex_unlock(g_vlan_mode_mutex);
            return -1;
        }
        e->device = device;
        e->port = port;
        e->llid = llid;
        cs_lst_add(&g_vlan_mode_list, &e->node);
    }
    e->mode = mode;
    e->pvid = pvid;
    e->mode_arg = mode_arg;
    cs_mutex_unlock(g_vlan_mode_mutex);
    return 0;
}

} // namespace

extern "C" {

int ess_vlan_init(void) {
    // Keeps a repeated call from creating a second mutex or emptying a mode list that is in use.
    // The flag is set last, once both are usable.
    if (!g_vlan_mode_ready) {
        if (cs_mutex_init(&g_vlan_mode_mutex, "ess_vlan_mode", 0) != 0) return -1;
        cs_lst_init(&g_vlan_mode_list, nullptr);
        g_vlan_mode_ready = true;
    }
    ess_dev_index_list_init(&g_vlan_op_list, "ess_vlan_op");
    ess_dev_index_list_init(&g_vlan_cross_list, "ess_vlan_op");
    return 0;
}

int ess_vlan_add_device(uint16_t device) {
    ess_dev_index_list_add_device(&g_vlan_op_list, device);
    ess_dev_index_list_add_device(&g_vlan_cross_list, device);
    return 0;
}

int ess_vlan_remove_device(uint16_t device) {
    ess_dev_index_list_remove_device(&g_vlan_op_list, device);
    ess_dev_index_list_remove_device(&g_vlan_cross_list, device);
    return 0;
}

int ess_vlan_op_trans_add(uint16_t device, ess_vlan_op_cfg *cfg) {
    return op_add(device, cfg, false);
}

int ess_vlan_op_qinq_add(uint16_t device, ess_vlan_op_cfg *cfg) {
    return op_add(device, cfg, true);
}

// Clears only the type of this operation's key and writes the rule back, so the operation in the
// other slot keeps working. The list entry goes last: if a hardware access fails, the operation
// stays listed and the delete can be repeated.
int ess_vlan_op_del(uint16_t device, uint32_t index) {
    vlan_op_entry e;
    if (ess_dev_index_list_get(&g_vlan_op_list, device, &e, sizeof e, index) != 0)
        return ESS_NOT_FOUND;
    rule_ref ref;
    if (!op_rule(device, e.cfg, index, &ref)) return -1;
    uint8_t rule[cls_rule::size];
    int rc = rule_read(device, ref, rule);
    if (rc != 0) return rc;
    uint32_t s = index & 1;
    if (key_kind(rule, s ^ 1) != cls_key::T_HALF) key_kind(rule, s ^ 1) = cls_key::T_NONE;
    key_kind(rule, s) = cls_key::T_NONE;
    rc = rule_write(device, ref, rule);
    if (rc != 0) return rc;
    return ess_dev_index_list_del(&g_vlan_op_list, device, index);
}

// Returns the operation that follows index, not the one at index. Start with ESS_INDEX_NONE and
// pass back cfg->index each time to walk the list until ESS_NOT_FOUND.
int ess_vlan_op_get(uint16_t device, uint32_t index, ess_vlan_op_cfg *cfg) {
    if (!cfg) {
        ESS_ASSERT_FAIL("ess_vlan_op_get");
        return SDK_LINK_BAD_ARGUMENT;
    }
    vlan_op_entry e;
    int rc = ess_dev_index_list_get_next(&g_vlan_op_list, device, &e, sizeof e, index);
    if (rc != 0) return ESS_NOT_FOUND;
    *cfg = e.cfg;
    // Replaces the outdated index in the stored copy, which was taken before an index was
    // assigned.
    cfg->index = e.h.index;
    return 0;
}

// Deletes the operations that op_matches selects. Entries that cannot be deleted are skipped and
// the result is still 0, so success does not prove that all of them are gone.
int ess_vlan_op_flush(uint16_t device, uint32_t mask, const ess_vlan_op_cfg *match) {
    if (!match) {
        ESS_ASSERT_FAIL("ess_vlan_op_flush");
        return SDK_LINK_BAD_ARGUMENT;
    }
    op_walk_delete(device, false,
                   [&](const ess_vlan_op_cfg &c) { return op_matches(c, mask, *match); });
    return 0;
}

// Removes only the whole-port operations. Those bound to single LLIDs of the port remain, and the
// first failed deletion ends the flush with its code.
int ess_vlan_op_flush_port(uint16_t device, uint16_t port) {
    if (port_bad("ess_vlan_op_flush_port", "bind_port", port, 0, 7)) return SDK_LINK_BAD_ARGUMENT;
    return op_walk_delete(device, true, [&](const ess_vlan_op_cfg &c) {
        return c.port == port && c.llid == kWholePort;
    });
}

int ess_vlan_op_flush_llid(uint16_t device, uint16_t port, uint16_t llid) {
    const char *fn = "ess_vlan_op_flush_llid";
    if (port_bad(fn, "bind_port", port, 0, 3) || llid_arg_bad(fn, "bind_llid", llid))
        return SDK_LINK_BAD_ARGUMENT;
    if (llid == kWholePort) return ess_vlan_op_flush_port(device, port);
    return op_walk_delete(
        device, true, [&](const ess_vlan_op_cfg &c) { return c.port == port && c.llid == llid; });
}

// Installs the downstream rule, records the connection, then programs the upstream rule whose
// number is the list index. A failure at a later step undoes the earlier ones, so a failed add
// leaves neither a downstream rule nor a list entry behind.
int ess_vlan_cross_add(uint16_t device, ess_vlan_cross_cfg *c) {
    const char *fn = "ess_vlan_cross_add";
    if (!c) {
        ESS_ASSERT_FAIL(fn);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad(fn, "cfg->src_port", c->src_port, 0, 3) ||
        llid_arg_bad(fn, "cfg->src_llid", c->src_llid) ||
        port_bad(fn, "cfg->dst_port", c->dst_port, 4, 7) ||
        port_bad(fn, "cfg->top_vlan", c->top_vlan, 1, 4094))
        return SDK_LINK_BAD_ARGUMENT;
    uint16_t m = ess_max_llid_num_get(device, c->src_port);
    uint32_t lo = 0, hi = 0;
    ess_vlan_cross_rule_id_range_get(c->src_port, c->src_llid, m, &lo, &hi);
    // Connections without an inner VLAN go to zone 2 and then 3, those with one to zone 0 and then
    // 1. The second zone is tried when the first refuses the rule.
    uint32_t zones[2] = {c->inner_vlan == 0 ? 2u : 0u, c->inner_vlan == 0 ? 3u : 1u};
    // The subscriber number has the port above the low nine bits and the LLID within them: port 1
    // with LLID 5 gives 512 + 5 = 517.
    uint16_t sub = uint16_t((c->src_port << 9) + c->src_llid);
    uint8_t dn[sub_dn_rule::size];
    dn_rule_fill(dn, *c);
    dn[sub_dn_rule::enable] = 1;
    dn[sub_dn_rule::discard] = 0;
    memset(dn + sub_dn_rule::act, 1, sub_dn_rule::act_n);
    dn[sub_dn_rule::valid] = 1;
    put16(dn, sub_dn_rule::sub, sub);
    uint32_t zone = zones[0];
    int rc = olt_sub_dn_rule_add(device, zone, dn);
    if (rc != 0) {
        zone = zones[1];
        rc = olt_sub_dn_rule_add(device, zone, dn);
        if (rc != 0) return rc;
    }
    vlan_cross_entry e{};
    e.zone = uint16_t(zone);
    e.cfg = *c;
    if (ess_dev_index_list_add(&g_vlan_cross_list, device, lo, hi, &e, sizeof e) != 0) {
        olt_sub_dn_rule_del(device, zone, dn, 0);
        return -1;
    }
    c->index = e.h.index;
    uint8_t up[sub_up_rule::size];
    rc = olt_sub_up_rule_get(device, e.h.index, up);
    if (rc == 0) {
        // The match is longer when an inner VLAN takes part: 12 with one, 8 when inner_vlan is 0.
        up[sub_up_rule::match_len] = c->inner_vlan ? 12 : 8;
        put16(up, sub_up_rule::inner_vid, c->inner_vlan);
        up[sub_up_rule::inner_cmp] = 0;
        put16(up, sub_up_rule::top_vid, c->top_vlan);
        up[sub_up_rule::top_cmp] = 1;
        up[sub_up_rule::type] = 2;
        up[sub_up_rule::enable] = 1;
        up[sub_up_rule::discard] = 0;
        memset(up + sub_up_rule::act, 1, sub_up_rule::act_n);
        // Destination ports 4 to 7 are counted from 0 here, so port 5 gives 512 + 128 = 640. The
        // range check on dst_port keeps the subtraction from going negative.
        put16(up, sub_up_rule::dst_sub, uint16_t(((c->dst_port - 4) << 9) + 128));
        rc = olt_sub_up_rule_set(device, e.h.index, up, 0);
    }
    if (rc != 0) {
        ess_dev_index_list_del(&g_vlan_cross_list, device, e.h.index);
        olt_sub_dn_rule_del(device, zone, dn, 0);
    }
    return rc;
}

// Rebuilds the downstream key from the stored configuration and removes that rule from the
// recorded zone. The upstream rule is not removed but rewritten as disabled with discard set. The
// list entry is dropped only after both steps succeed.
int ess_vlan_cross_del(uint16_t device, uint32_t index) {
    vlan_cross_entry e;
    if (ess_dev_index_list_get(&g_vlan_cross_list, device, &e, sizeof e, index) != 0)
        return ESS_NOT_FOUND;
    uint8_t dn[sub_dn_rule::size];
    dn_rule_fill(dn, e.cfg);
    int rc = olt_sub_dn_rule_del(device, e.zone, dn, 0);
    if (rc != 0) return rc;
    uint8_t up[sub_up_rule::size];
    rc = olt_sub_up_rule_get(device, index, up);
    if (rc != 0) return rc;
    up[sub_up_rule::match_len] = e.cfg.inner_vlan ? 12 : 8;
    put16(up, sub_up_rule::inner_vid, e.cfg.inner_vlan);
    up[sub_up_rule::inner_cmp] = 1;
    put16(up, sub_up_rule::top_vid, e.cfg.top_vlan);
    up[sub_up_rule::top_cmp] = 1;
    up[sub_up_rule::type] = 2;
    up[sub_up_rule::enable] = 0;
    up[sub_up_rule::discard] = 1;
    up[sub_up_rule::act] = 0;
    rc = olt_sub_up_rule_set(device, index, up, 0);
    if (rc != 0) return rc;
    return ess_dev_index_list_del(&g_vlan_cross_list, device, index);
}

// Works as a cursor like ess_vlan_op_get: it returns the connection after index, and
// ESS_INDEX_NONE starts the walk.
int ess_vlan_cross_get(uint16_t device, uint32_t index, ess_vlan_cross_cfg *cfg) {
    if (!cfg) {
        ESS_ASSERT_FAIL("ess_vlan_cross_get");
        return SDK_LINK_BAD_ARGUMENT;
    }
    vlan_cross_entry e;
    if (ess_dev_index_list_get_next(&g_vlan_cross_list, device, &e, sizeof e, index) != 0)
        return ESS_NOT_FOUND;
    *cfg = e.cfg;
    cfg->index = e.h.index;
    return 0;
}

// match is an array in the order source port, source LLID, destination port, top VLAN, inner VLAN,
// and mask bit i selects element i. Mask 9 compares source port and top VLAN. Elements whose bit
// is clear are not read, and mask 0 deletes every connection it can.
int ess_vlan_cross_flush(uint16_t device, uint32_t mask, const uint16_t *match) {
    if (!match) {
        ESS_ASSERT_FAIL("ess_vlan_cross_flush");
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (mask != 0 && !(mask & 16) && !(mask & 0xF)) return 0;
    uint32_t prev = ESS_INDEX_NONE;
    for (;;) {
        vlan_cross_entry e;
        if (ess_dev_index_list_get_next(&g_vlan_cross_list, device, &e, sizeof e, prev) != 0)
            return 0;
        const uint16_t f[5] = {e.cfg.src_port, e.cfg.src_llid, e.cfg.dst_port, e.cfg.top_vlan,
                               e.cfg.inner_vlan};
        bool hit = true;
        for (int i = 0; i < 5; ++i)
            if ((mask & (1u << i)) && f[i] != match[i]) hit = false;
        // The cursor moves past entries that were kept or could not be deleted. After a deletion
        // it stays, as in op_walk_delete.
        if (!hit || ess_vlan_cross_del(device, e.h.index) != 0) prev = e.h.index;
    }
}

// Reads the table entry first so that fields not set here keep their values. Types 1 and 2 use the
// same pair of modes and differ in inner_en and inner_act, which is what ess_vlan_type_get relies
// on to tell them apart.
int ess_vlan_type_set(uint16_t device, uint16_t vid, uint16_t type) {
    if (port_bad("ess_vlan_type_set", "vid", vid, 1, 4094)) return SDK_LINK_BAD_ARGUMENT;
    if (type > 4) return SDK_LINK_BAD_ARGUMENT;
    uint8_t t[vlan_nni::size];
    int rc = olt_vlan_nni_table_get(device, vid, 1, t);
    if (rc != 0) return rc;
    using namespace vlan_nni;
    t[valid] = 1;
    t[member] = 3;
    put16(t, ports, 4);
    put16(t, vlan_nni::vid, vid);
    switch (type) {
    case 0: t[top_mode] = 0, t[inner_mode] = 0; break;
    case 1: t[top_mode] = 0, t[inner_mode] = 1, t[inner_en] = 0, t[inner_act] = 2; break;
    case 2: t[top_mode] = 0, t[inner_mode] = 1, t[inner_en] = 1, t[inner_act] = 3; break;
    case 3:
        t[top_mode] = 1, t[top_en] = 1, t[top_act] = 3;
        t[inner_mode] = 1, t[inner_en] = 1, t[inner_act] = 2;
        break;
    // Reached only for type 4, because larger values were rejected above.
    default: t[top_mode] = 1, t[top_en] = 1, t[top_act] = 3, t[inner_mode] = 0; break;
    }
    return olt_vlan_nni_table_set(device, vid, 1, kMaskAll, t);
}

int ess_vlan_type_get(uint16_t device, uint16_t vid, uint16_t *type) {
    if (!type) {
        ESS_ASSERT_FAIL("ess_vlan_type_get");
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (port_bad("ess_vlan_type_get", "vid", vid, 1, 4094)) return SDK_LINK_BAD_ARGUMENT;
    uint8_t t[vlan_nni::size];
    int rc = olt_vlan_nni_table_get(device, vid, 1, t);
    if (rc != 0) return rc;
    using vlan_nni::inner_act, vlan_nni::inner_mode, vlan_nni::top_mode;
    if (t[inner_mode] == 0 && t[top_mode] == 0)
        *type = 0;
    else if (t[inner_mode] == 1 && t[top_mode] == 1)
        *type = 3;
    else if (t[inner_mode] == 1 && t[top_mode] == 0) {
        // The modes alone cannot separate types 1 and 2, so the inner action decides: 2 means type
        // 1 and 3 means type 2.
        if (t[inner_act] == 2)
            *type = 1;
        else if (t[inner_act] == 3)
            *type = 2;
    } else
        *type = 4;
    return 0;
}

// Reads both ingress entries before writing either, so a failed read changes nothing. The mode is
// recorded in software only after both writes succeed, which keeps ess_vlan_llid_mode_get from
// reporting a mode the hardware refused.
int ess_vlan_llid_mode_set(uint16_t device, uint16_t port, uint16_t llid, uint16_t mode,
                           uint16_t pvid, uint16_t mode_arg) {
    const char *fn = "ess_vlan_llid_mode_set";
    if (port_bad(fn, "pon", port, 0, 3) || llid_arg_bad(fn, "llid", llid) ||
        port_bad(fn, "pvid", pvid, 1, 4094))
        return SDK_LINK_BAD_ARGUMENT;
    if (mode > 3) return -1;
    uint32_t sub = (uint32_t(port) << 9) + llid;
    uint8_t s[sub_ingress::size], l[llid_ingress::size];
    int rc = olt_sub_ingress_behavior_get(device, sub, s);
    if (rc != 0) return rc;
    rc = olt_llid_ingress_behavior_get(device, port, llid, l);
    if (rc != 0) return rc;
    using namespace sub_ingress;
    put16(s, sub_ingress::pvid, pvid);
    // These priority settings apply to modes 0 to 2; mode 3 clears pri_a, pri_b and pri_en again
    // below.
    s[pri_a] = s[pri_b] = 15;
    s[pri_c] = s[pri_d] = s[pri_e] = 0;
    s[pri_en] = 1;
    put16(l, llid_ingress::pvid, pvid);
    uint8_t &l_tag = l[llid_ingress::vlan_tag];
    switch (mode) {
    case 0:
    case 1:
        // Modes 0 and 1 differ only in the subscriber tag flag. The LLID flag follows mode_arg
        // instead: mode 1 with mode_arg 0 gives a subscriber flag of 0 and an LLID flag of 1.
        s[sub_ingress::vlan_tag] = mode == 0 ? 1 : 0;
        s[vlan_trunk_a] = s[vlan_trunk_b] = 0;
        l_tag = mode_arg == 0 ? 1 : 0;
        break;
    case 2:
        s[sub_ingress::vlan_tag] = 0;
        s[vlan_trunk_a] = s[vlan_trunk_b] = 1;
        l_tag = 1;
        break;
    default:
        s[sub_ingress::vlan_tag] = s[vlan_trunk_a] = s[vlan_trunk_b] = 0;
        s[pri_a] = s[pri_b] = s[pri_en] = 0;
        l_tag = 0;
        break;
    }
    rc = olt_sub_ingress_behavior_set(device, sub, kMaskAll, s);
    if (rc != 0) return rc;
    rc = olt_llid_ingress_behavior_set(device, port, llid, kMaskAll, l);
    if (rc != 0) return rc;
    ess_tls_vlan_table_set(device, port, llid, pvid, ess_max_llid_num_get(device, port));
    ess_vlan_mode_add(device, port, llid, mode, pvid, mode_arg);
    return 0;
}

// Answers from the software list without reading the device, so it knows only modes set through
// ess_vlan_llid_mode_set. For an unknown LLID it returns -1 and leaves the outputs untouched.
int ess_vlan_llid_mode_get(uint16_t device, uint16_t port, uint16_t llid, uint16_t *mode,
                           uint16_t *pvid, uint16_t *mode_arg) {
    if (!mode || !pvid || !mode_arg) {
        ESS_ASSERT_FAIL("ess_vlan_llid_mode_get");
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (!g_vlan_mode_ready) return -1;
    cs_mutex_lock(g_vlan_mode_mutex);
    ess_vlan_mode_entry *e = mode_find(device, port, llid);
    if (e) {
        *mode = e->mode;
        *pvid = e->pvid;
        *mode_arg = e->mode_arg;
    }
    cs_mutex_unlock(g_vlan_mode_mutex);
    // Outside the lock the pointer may only be compared with null; its fields were copied while
    // the mutex was held.
    return e ? 0 : -1;
}

} // extern "C"

namespace {

// Shared by the plain and the default variant; fn makes error reports name the public function
// that was called. Once the arguments pass, any table access failure is returned as -1.
int llid_range_set(const char *fn, uint16_t device, uint16_t port, uint16_t llid, uint32_t entry,
                   uint16_t start, uint16_t end, uint8_t p2p, uint8_t untag, bool dflt) {
    if (port_bad(fn, "pon", port, 0, 3) || llid_arg_bad(fn, "llid", llid) ||
        port_bad(fn, "start", start, 1, 4094) || port_bad(fn, "end", end, 1, 4094))
        return SDK_LINK_BAD_ARGUMENT;
    if (p2p > 1) {
        ESS_FLAG_FAIL(fn, "p2p_enable", p2p);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (untag > 1) {
        ESS_FLAG_FAIL(fn, "untag", untag);
        return SDK_LINK_BAD_ARGUMENT;
    }
    using namespace vlan_md;
    uint8_t match[match_size], act[act_size];
    // Loads the current entry because the write below covers all fields, and those not set here
    // must keep their values.
    if (olt_vlan_pon_md_table_get(device, port, llid, entry, match, act) != 0) return -1;
    match[m_valid] = 1;
    put16(match, m_vid_lo, start);
    put16(match, m_vid_hi, end);
    act[a_valid] = 1;
    act[a_enable] = 1;
    act[a_mode] = 3;
    put16(act, a_p2p, p2p);
    act[a_fwd_en] = 1;
    act[a_untag] = untag;
    act[a_untag_act] = untag == 1 ? 2 : 0;
    // Only the default variant writes these fields. The plain variant leaves them as they were
    // read.
    if (dflt) {
        act[a_dflt] = 1;
        act[a_dflt_mode] = 3;
        act[a_dflt_en] = 1;
        put16(act, a_vid, 100);
    }
    if (olt_vlan_pon_md_table_set(device, port, llid, entry, kMaskAll, match, act) != 0) return -1;
    return 0;
}

} // namespace

extern "C" {

int ess_vlan_llid_range_set(uint16_t device, uint16_t port, uint16_t llid, uint32_t entry,
                            uint16_t start, uint16_t end, uint8_t p2p_enable, uint8_t untag) {
    return llid_range_set("ess_vlan_llid_range_set", device, port, llid, entry, start, end,
                          p2p_enable, untag, false);
}

int ess_vlan_llid_range_default_set(uint16_t device, uint16_t port, uint16_t llid, uint32_t entry,
                                    uint16_t start, uint16_t end, uint8_t p2p_enable,
                                    uint8_t untag) {
    return llid_range_set("ess_vlan_llid_range_default_set", device, port, llid, entry, start, end,
                          p2p_enable, untag, true);
}

// An entry whose action is not valid counts as absent: the result is -1 and the outputs are not
// written. Both flags are returned as 0 or 1, with any nonzero stored p2p value read as 1.
int ess_vlan_llid_range_get(uint16_t device, uint16_t port, uint16_t llid, uint32_t entry,
                            uint16_t *start, uint16_t *end, uint8_t *p2p_enable, uint8_t *untag) {
    if (!start || !end || !p2p_enable || !untag) {
        ESS_ASSERT_FAIL("ess_vlan_llid_range_get");
        return SDK_LINK_BAD_ARGUMENT;
    }
    using namespace vlan_md;
    uint8_t match[match_size], act[act_size];
    if (olt_vlan_pon_md_table_get(device, port, llid, entry, match, act) != 0 || act[a_valid] == 0)
        return -1;
    *start = get16(match, m_vid_lo);
    *end = get16(match, m_vid_hi);
    *p2p_enable = get16(act, a_p2p) != 0;
    *untag = act[a_untag] == 1;
    return 0;
}

// Zeroes the whole match part but clears just the valid flag of the action, leaving its other
// fields in the table. ess_vlan_llid_range_get then reports the entry as absent.
int ess_vlan_llid_range_clr(uint16_t device, uint16_t port, uint16_t llid, uint32_t entry) {
    uint8_t match[vlan_md::match_size], act[vlan_md::act_size];
    if (olt_vlan_pon_md_table_get(device, port, llid, entry, match, act) != 0) return -1;
    memset(match, 0, sizeof match);
    act[vlan_md::a_valid] = 0;
    if (olt_vlan_pon_md_table_set(device, port, llid, entry, kMaskAll, match, act) != 0) return -1;
    return 0;
}

void vlan_vlan_op_list_dump(void) {
    cs_printf("Vlan Oper list dump\n");
    ess_dev_index_list_dump(&g_vlan_op_list);
    cs_printf("Vlan Cross list dump\n");
    ess_dev_index_list_dump(&g_vlan_cross_list);
}

void vlan_test(uint16_t device, uint16_t port, uint16_t llid) {
    ess_device_init(device);
    ess_llid_init(device, port, llid);
    ess_vlan_add_device(device);
}

void vlan_test_init(void) {
    ess_vlan_init();
}

// Frees the recorded modes and the mutex; the operation and cross connection lists are not
// touched. Afterwards mode lookups return -1 until ess_vlan_init is called again.
void ess_vlan_mode_destory(void) {
    if (!g_vlan_mode_ready) return;
    cs_mutex_lock(g_vlan_mode_mutex);
    while (cs_node *n = cs_lst_first(&g_vlan_mode_list)) {
        cs_lst_delete(&g_vlan_mode_list, n);
        free(n);
    }
    // Cleared while the lock is still held and before the mutex is destroyed, so later calls see
    // the flag and do not try to lock it.
    g_vlan_mode_ready = false;
    cs_mutex_unlock(g_vlan_mode_mutex);
    cs_mutex_destroy(g_vlan_mode_mutex);
}

} // extern "C"
