// Classification service: the per-chip lists of classifications and policer flows, the
// translation of a classification into a classifier key and action, and the flushes.
#include "sdk/api/ess_internal.h"
#include "sdk/api/sc_fields.h"
#include "sdk/api/sc_api.h"

using namespace ess;

// Programs classifications and their policers into the chip and remembers them in two per-device
// lists. An add reserves an index first; the index fixes the chip rule and which half of it is
// used, after which the key, the action and an optional policer flow are filled in. A delete goes
// back from the stored binding to the same rule, disables that half, frees the flow and drops the
// list entry last. The flushes are walks over the list that call the same delete. ess_qos_init and
// ess_qos_add_device must run before any of this.
ess_dev_index_list g_qos_cls_list;
ess_dev_index_list g_qos_flow_list;

namespace {

// The head must come first, as the index lists expect. The index inside cfg is stale here, since
// the copy is made before an index is assigned; the head's index is the valid one.
struct cls_entry {
    ess_index_entry h;
    ess_cls_cfg cfg;
};

// Address of one chip rule. For a global rule only the rule number counts; sub and dir are used
// for per-LLID rules.
struct rule_ref {
    bool global;
    uint32_t sub, dir, rule;
};

// The rule that holds classification `index`; false when the port's LLID count has no
// per-LLID length.
bool cls_rule(uint16_t device, const ess_cls_cfg &c, uint32_t index, rule_ref *r) {
    r->global = c.bind_llid == kWholePort;
    // Each port takes 512 consecutive numbers: port 2 with LLID 5 gives 2 * 512 + 5 = 1029.
    r->sub = (uint32_t(c.bind_port) << 9) + c.bind_llid;
    r->dir = c.direction;
    if (r->global) {
        // Two neighbouring indexes share a rule. Global indexes start at 8192, so 8448 and 8449
        // both map to rule 128 and differ only in the half they use.
        r->rule = (index - 8192) / 2;
        return true;
    }
    uint16_t m = ess_max_llid_num_get(device, c.bind_port), len = 0;
    ess_cls_length_per_llid(m, &len);
    if (len == 0) return false;
    // Takes away the start of the LLID's block, the same base that ess_cls_add computes, and
    // halves the rest. Were m 128 and len 16, port 1 with LLID 3 would start at 2096, and index
    // 2105 would be rule 4. The two formulas must be changed together.
    r->rule = (index - uint32_t(c.bind_port) * m * len - uint32_t(c.bind_llid) * len) / 2;
    return true;
}

int rule_read(uint16_t device, const rule_ref &r, uint8_t *rule) {
    return r.global ? olt_cls_g_rule_get(device, r.rule, rule)
                    : olt_cls_s_rule_get(device, r.sub, r.dir, r.rule, rule);
}

// Writes both halves of the rule, so the buffer has to come from rule_read on the same rule or the
// neighbouring classification is lost.
int rule_write(uint16_t device, const rule_ref &r, const uint8_t *rule) {
    return r.global ? olt_cls_g_rule_set(device, r.rule, kMaskAll, rule)
                    : olt_cls_s_rule_set(device, r.sub, r.dir, r.rule, kMaskAll, rule);
}

void put_trtcm(uint8_t *rec, uint32_t at, uint32_t rate, uint32_t burst) {
    uint32_t units = 0, scale = 0;
    // Rate 0 skips the calculation and is stored as zero units and zero scale.
    if (rate != 0) ess_te_calc_parameter(rate, &units, &scale);
    put16(rec, at + scf::police::scale, uint16_t(scale));
    put16(rec, at + scf::police::burst, uint16_t(burst));
    put32(rec, at + scf::police::units, units);
}

// Deletes, walking once, the stored classifications `pick` selects; the first failing deletion
// ends the walk with its code.
template <typename Pick> int cls_walk_delete(uint16_t device, Pick pick) {
    // Remembers the last entry that was kept. After a deletion it stays put, because asking for
    // its successor again already yields the entry behind the deleted one.
    uint32_t prev = ESS_INDEX_NONE;
    for (;;) {
        ess_cls_cfg c;
        if (ess_qos_cls_get_next(device, prev, &c) != 0) return 0;
        if (!pick(c)) {
            prev = c.index;
            continue;
        }
        int rc = ess_cls_del(device, c.index);
        if (rc != 0) return rc;
    }
}

} // namespace

extern "C" {

int ess_qos_init(void) {
    // Both lists are needed from the start: a classification that uses a policer takes one entry
    // from each.
    ess_dev_index_list_init(&g_qos_cls_list, "ess_qos_cls");
    ess_dev_index_list_init(&g_qos_flow_list, "ess_qos_flow");
    return 0;
}

int ess_qos_add_device(uint16_t device) {
    ess_dev_index_list_add_device(&g_qos_cls_list, device);
    ess_dev_index_list_add_device(&g_qos_flow_list, device);
    return 0;
}

int ess_qos_remove_device(uint16_t device) {
    ess_dev_index_list_remove_device(&g_qos_cls_list, device);
    ess_dev_index_list_remove_device(&g_qos_flow_list, device);
    return 0;
}

int ess_qos_cls_add(uint16_t device, ess_cls_cfg *cfg, uint32_t lo, uint32_t hi) {
    if (!cfg) {
        ESS_ASSERT_FAIL("ess_qos_cls_add");
        return SDK_LINK_BAD_ARGUMENT;
    }
    cls_entry e{};
    // Copied before the index is known, and before ess_cls_add normalises the match selectors, so
    // lookups return the selectors as the caller gave them.
    e.cfg = *cfg;
    int rc = ess_dev_index_list_add(&g_qos_cls_list, device, lo, hi, &e, sizeof e);
    if (rc == 0) cfg->index = e.h.index;
    return rc;
}

int ess_qos_flow_add(uint16_t device, uint16_t *flow, uint32_t lo, uint32_t hi) {
    if (!flow) {
        ESS_ASSERT_FAIL("ess_qos_flow_add");
        return SDK_LINK_BAD_ARGUMENT;
    }
    // A bare head without payload: the flow list only tracks which numbers are taken.
    ess_index_entry e{};
    int rc = ess_dev_index_list_add(&g_qos_flow_list, device, lo, hi, &e, sizeof e);
    // Narrowing is harmless for the range ess_cls_add asks for, 1 to 2047. Keep the upper bound
    // below 65536 in any new call.
    if (rc == 0) *flow = uint16_t(e.index);
    return rc;
}

int ess_qos_cls_del(uint16_t device, uint32_t index) {
    return ess_dev_index_list_del(&g_qos_cls_list, device, index);
}

int ess_qos_flow_del(uint16_t device, uint32_t index) {
    return ess_dev_index_list_del(&g_qos_flow_list, device, index);
}

int ess_qos_cls_get(uint16_t device, uint32_t index, ess_cls_cfg *cfg) {
    if (!cfg) {
        ESS_ASSERT_FAIL("ess_qos_cls_get");
        return SDK_LINK_BAD_ARGUMENT;
    }
    cls_entry e;
    int rc = ess_dev_index_list_get(&g_qos_cls_list, device, &e, sizeof e, index);
    if (rc != 0) return rc;
    *cfg = e.cfg;
    // Replaces the stale index in the stored copy with the one from the head; the deletes and
    // walks rely on it.
    cfg->index = e.h.index;
    return 0;
}

int ess_qos_cls_get_next(uint16_t device, uint32_t index, ess_cls_cfg *cfg) {
    if (!cfg) {
        ESS_ASSERT_FAIL("ess_qos_cls_get_next");
        return SDK_LINK_BAD_ARGUMENT;
    }
    cls_entry e;
    int rc = ess_dev_index_list_get_next(&g_qos_cls_list, device, &e, sizeof e, index);
    if (rc != 0) return rc;
    *cfg = e.cfg;
    cfg->index = e.h.index;
    return 0;
}

int ess_cls_get(uint16_t device, uint32_t index, ess_cls_cfg *cfg) {
    // Steps to the next entry, so a caller can list all classifications by starting from
    // ESS_INDEX_NONE and feeding back each returned index.
    return ess_qos_cls_get_next(device, index, cfg);
}

int ess_cls_add(uint16_t device, ess_cls_cfg *c) {
    const char *fn = "ess_cls_add";
    if (!c) {
        ESS_ASSERT_FAIL(fn);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (c->bind_port > 7) {
        ESS_RANGE_FAIL(fn, "cfg->bind_port", c->bind_port, 0, 7);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (llid_bad(c->bind_llid)) {
        ESS_LLID_FAIL(fn, "cfg->bind_llid", c->bind_llid);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (c->set_vlan_id < 1 || c->set_vlan_id > 4094) {
        ESS_RANGE_FAIL(fn, "cfg->set_vlan_id", c->set_vlan_id, 1, 4094);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (c->direction > 1) {
        ESS_FLAG_FAIL(fn, "cfg->direction", c->direction);
        return SDK_LINK_BAD_ARGUMENT;
    }
    uint32_t p = c->bind_port, lo, hi;
    if (p >= 4) {
        // Has to happen before the entry is stored: ess_cls_del uses the stored bind_llid to tell
        // global from per-LLID rules, and ess_cls_flush_port selects by it.
        c->bind_llid = kWholePort;
        // The same as 8192 + 64 * p, so port 4 owns 8448 to 8499, which is 52 classifications.
        lo = (p + 128) * 64;
        hi = 8192 + 64 * p + 51;
    } else if (c->bind_llid == kWholePort) {
        // A whole PON port gets 20 indexes starting 32 into its block: port 1 owns 8288 to 8307.
        lo = 8192 + 64 * p + 32;
        hi = 8192 + 64 * p + 51;
    } else {
        uint16_t m = ess_max_llid_num_get(device, uint16_t(p)), len = 0;
        ess_cls_length_per_llid(m, &len);
        if (len == 0) return -1; // no per-LLID length for this LLID count
        uint32_t base = (p * m + c->bind_llid) * len;
        // Each direction uses a quarter of the LLID's block, one from the start and the other from
        // the middle. With a base of 2096 and a length of 16, direction 1 gets 2096 to 2099 and
        // direction 0 gets 2104 to 2107.
        lo = c->direction == 1 ? base : base + len / 2;
        hi = lo + len / 4 - 1;
    }
    // Reserving comes before any chip access because the index decides which rule to read. From
    // here on, error paths must leave through undo.
    int rc = ess_qos_cls_add(device, c, lo, hi);
    if (rc != 0) return rc;
    uint32_t index = c->index;
    bool flow_used = false;
    uint16_t flow = 0;
    // Gives back the list entry and, once one has been taken, the flow number. It captures by
    // reference, so it sees flow_used as it stands at the moment of failure.
    auto undo = [&](int code) {
        ess_qos_cls_del(device, index);
        if (flow_used) ess_qos_flow_del(device, flow);
        return code;
    };
    rule_ref ref;
    if (!cls_rule(device, *c, index, &ref)) return undo(-1);
    namespace rf = scf::cls_rule;
    namespace kf = scf::cls_key;
    namespace af = scf::cls_fib;
    uint8_t rule[rf::size];
    // The rule is read first because its other half may belong to another classification.
    rc = rule_read(device, ref, rule);
    if (rc != 0) return undo(rc);
    // An even index uses the first half of the rule, an odd one the second.
    uint32_t s = index & 1;
    uint8_t *key = rule + rf::key_at(s);
    uint8_t *act = rule + rf::fib_at(s);
    rule[rf::valid] = 1;
    rule[rf::two_keys] = 1;
    rule[rf::zero2] = 0;
    key[kf::type] = kf::T_HALF;
    key[kf::zero1] = 0;
    key[kf::precedence] = c->precedence;
    put32(key, kf::mask, 0);
    // True when at least one IP-level match is requested. The flags count as set at 0, the other
    // selectors when they are within their range.
    bool l3 = c->dscp_flag == 0 || c->proto_flag == 0 || c->extra_match_1 <= 1 ||
              c->extra_match_2 <= 1 || c->ip_match <= 1 || c->extra_match_3 <= 7 ||
              c->extra_match_4 <= 31;
    // These matches need the T_HALF key and cannot share it with an IP-level match, so the
    // combination is refused. The unused selectors are then forced to 255, which the tests further
    // down read as "off".
    if (c->mac_match == 2 || c->vlan_match <= 2 || c->pri_match <= 2) {
        if (l3) return undo(2);
        c->dscp_flag = c->proto_flag = c->extra_match_1 = c->extra_match_2 = 255;
        c->ip_match = c->extra_match_3 = c->extra_match_4 = 255;
    } else if (l3) {
        key[kf::type] = kf::T_WHOLE_B;
    }
    bool kind4 = key[kf::type] == kf::T_WHOLE_B;
    uint8_t &other = rule[rf::key_at(s ^ 1) + kf::type];
    if (other != kf::T_HALF) other = kf::T_NONE;
    // Collects one bit for each match that is filled in; the mask written at the end tells the
    // chip which key fields to compare.
    uint32_t items = 0;
    if (c->mac_match <= 2) {
        // Translates mac_match 0, 1, 2 into 1, 2, 0. With the T_WHOLE_B key the first two move up
        // by 2, so mac_match 0 becomes 3. Value 2 never meets that key, having been refused above.
        static const uint8_t code[3] = {1, 2, 0};
        key[kf::mac_kind] =
            kind4 && c->mac_match < 2 ? uint8_t(code[c->mac_match] + 2) : code[c->mac_match];
        memcpy(key + kf::mac1, c->mac_addr_a, 6);
        memcpy(key + kf::mac2, c->mac_addr_b, 6);
        items |= kf::M_MAC;
    }
    if (c->tag_num <= 3) {
        key[kf::tag_count] = c->tag_num;
        items |= kf::M_TAGS;
    }
    if (c->vlan_match <= 3) {
        key[kf::vlan_kind] = c->vlan_match;
        key[kf::vlan_flag1] = c->vlan_opt1;
        key[kf::vlan_flag2] = c->vlan_opt2;
        put16(key, kf::vid_top, c->vid_high);
        put16(key, kf::vid_inner, c->vid_low);
        items |= kf::M_VLAN;
    }
    if (c->pri_match <= 3) {
        key[kf::pri_kind] = c->pri_match;
        key[kf::pri_top] = c->pri_high;
        key[kf::pri_inner] = c->pri_low;
        items |= kf::M_PRI;
    }
    if (c->ethtype_flag == 0) {
        // The key holds a slot number, not the EtherType, so a slot must be found first; 31 means
        // there is none and the add is abandoned.
        uint8_t slot = ess_ether_type_id_get(device, c->ethtype);
        if (slot == 31) return undo(-1);
        key[kf::ether_slot] = slot;
        items |= kf::M_ETHER;
    }
    if (c->dscp_flag == 0) key[kf::dscp] = c->dscp, items |= kf::M_DSCP;
    if (c->proto_flag == 0) key[kf::ip_proto] = c->proto, items |= kf::M_PROTO;
    if (c->extra_match_1 <= 1) key[kf::extra1] = c->extra_match_1, items |= kf::M_EXTRA1;
    if (c->extra_match_2 <= 1) key[kf::extra2] = c->extra_match_2, items |= kf::M_EXTRA2;
    if (c->extra_match_3 <= 7) key[kf::extra3] = c->extra_match_3, items |= kf::M_EXTRA3;
    // Only the first four bytes of the address go into the key, and each address has its own field
    // and kind code.
    if (c->ip_match == 0) {
        key[kf::ip_kind] = 5;
        key[kf::prefix1] = 31;
        memcpy(key + kf::ip1, c->ip_addr_a, 4);
        items |= kf::M_IP;
    } else if (c->ip_match == 1) {
        key[kf::ip_kind] = 6;
        key[kf::prefix2] = 31;
        memcpy(key + kf::ip2, c->ip_addr_b, 4);
        items |= kf::M_IP;
    }
    if (c->l4_match <= 3) {
        // Values 0 to 2 pass through unchanged and 3 becomes 9. All four port numbers are copied
        // whichever kind is chosen.
        key[kf::l4_kind] = c->l4_match == 3 ? 9 : c->l4_match;
        for (int i = 0; i < 4; ++i) put16(key, kf::l4_ports + 2 * i, c->l4_ports[i]);
        items |= kf::M_L4;
    }
    if (c->extra_match_4 <= 31) key[kf::extra4] = c->extra_match_4, items |= kf::M_EXTRA4;
    put32(key, kf::mask, items);

    // Starts from an action that passes the frame and changes nothing. The buffer still holds what
    // the chip had in this slot, so each enable has to be cleared here before the requested ones
    // are set.
    act[af::valid] = act[af::enable] = 1;
    put16(act, af::set_vid, c->set_vlan_id);
    act[af::top_en] = act[af::inner_en] = 0;
    act[af::pri_en] = act[af::dscp_en] = act[af::cos_en] = act[af::fwd_en] = 0;
    act[af::flow_en] = act[af::flow_en2] = 0;
    act[af::pass] = 1;
    act[af::tail_a] = 3;
    act[af::tail_b] = 1;
    key[kf::zero89] = 0;
    put32(key, kf::zero92, 0);
    put32(key, kf::zero96, 0);
    if (c->act_prio <= 7) act[af::cos] = c->act_prio, act[af::cos_en] = 1;
    if (c->set_8021p <= 7) act[af::pri] = c->set_8021p, act[af::pri_en] = 1;
    if (c->act_value <= 255) act[af::dscp] = uint8_t(c->act_value), act[af::dscp_en] = 1;
    uint8_t code = uint8_t(c->act_code);
    if (code <= 10) {
        act[af::fwd_en] = act[af::pass] = 1;
        // Codes 0 to 3 forward by act_arg, where 65535 is stored as 32767. Codes 4 to 10 need no
        // argument, as the code itself is the forwarding value.
        if (code <= 3) {
            act[af::fwd_vlan] = 1;
            put16(act, af::fwd, c->act_arg == 65535 ? 32767 : c->act_arg);
        } else {
            act[af::fwd_vlan] = 0;
            put16(act, af::fwd, c->act_code);
        }
    } else if (code == 254) {
        act[af::pass] = 0;
    }
    if (c->flow_flag == 0) {
        // Starts at 1, so flow 0 is not handed out here. The number must be known before the rule
        // is written, because the action refers to it.
        rc = ess_qos_flow_add(device, &flow, 1, 2047);
        if (rc != 0) return undo(rc);
        flow_used = true;
        act[af::flow_en] = act[af::flow_en2] = 1;
        put16(act, af::flow, flow);
    }
    if (c->vid_act_top <= 3) act[af::top_act] = c->vid_act_top, act[af::top_en] = 1;
    if (c->vid_act_inner <= 3) act[af::inner_act] = c->vid_act_inner, act[af::inner_en] = 1;
    rc = rule_write(device, ref, rule);
    if (rc != 0) return undo(rc);
    if (flow_used) {
        uint8_t trtcm[scf::trtcm::size];
        put_trtcm(trtcm, scf::trtcm::committed, c->cir, c->cbs * 4);
        put_trtcm(trtcm, scf::trtcm::peak, c->pir, c->pbs * 4);
        // The rates live outside the rule, in a record addressed by the flow number.
        rc = olt_te_flow_trtcm_set(device, flow, trtcm);
        if (rc != 0) return undo(rc);
    }
    return 0;
}

int ess_cls_del(uint16_t device, uint32_t index) {
    ess_cls_cfg c;
    // The list supplies the port, LLID and direction without which the rule cannot be located, so
    // a classification missing from it ends here with ESS_NOT_FOUND.
    if (ess_qos_cls_get(device, index, &c) != 0) return ESS_NOT_FOUND;
    rule_ref ref;
    if (!cls_rule(device, c, index, &ref)) return -1;
    uint8_t rule[scf::cls_rule::size];
    int rc = rule_read(device, ref, rule);
    if (rc != 0) return rc;
    uint32_t s = index & 1;
    // Only this half's key is disabled. The action is left as it was, which is why the flow number
    // can still be read from it below.
    rule[scf::cls_rule::key_at(s) + scf::cls_key::type] = scf::cls_key::T_NONE;
    rc = rule_write(device, ref, rule);
    if (rc != 0) return rc;
    const uint8_t *act = rule + scf::cls_rule::fib_at(s);
    // The list entry does not record the flow, so the rule's action is the source. The rates are
    // cleared before the number is released, so the next user of the flow does not inherit them.
    if (act[scf::cls_fib::flow_en2] == 1) {
        uint16_t flow = get16(act, scf::cls_fib::flow);
        uint8_t zero[scf::trtcm::size] = {};
        rc = olt_te_flow_trtcm_set(device, flow, zero);
        if (rc != 0) return rc;
        rc = ess_qos_flow_del(device, flow);
        if (rc != 0) return rc;
    }
    // Comes last: if a chip call above fails, the classification stays listed and can still be
    // found for another attempt.
    return ess_qos_cls_del(device, index);
}

int ess_cls_flush_all(uint16_t device) {
    for (;;) {
        ess_cls_cfg c;
        // Asks for the first entry each time, since the previous one has been deleted. Returning
        // on a failed delete is essential, or the loop would meet the same entry forever.
        if (ess_qos_cls_get_next(device, ESS_INDEX_NONE, &c) != 0) return 0;
        int rc = ess_cls_del(device, c.index);
        if (rc != 0) return rc;
    }
}

int ess_cls_flush_port(uint16_t device, uint16_t port) {
    if (port > 7) {
        ESS_RANGE_FAIL("ess_cls_flush_port", "bind_port", port, 0, 7);
        return SDK_LINK_BAD_ARGUMENT;
    }
    return cls_walk_delete(device, [&](const ess_cls_cfg &c) {
        // For ports 4 to 7 this covers everything, because an add stores the whole-port value for
        // them.
        return c.bind_port == port && c.bind_llid == kWholePort;
    });
}

int ess_cls_flush_llid(uint16_t device, uint16_t port, uint16_t llid) {
    if (port > 3) {
        ESS_RANGE_FAIL("ess_cls_flush_llid", "bind_port", port, 0, 3);
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (llid_bad(llid)) {
        ESS_LLID_FAIL("ess_cls_flush_llid", "bind_llid", llid);
        return SDK_LINK_BAD_ARGUMENT;
    }
    // A whole-port request is passed on, so both flushes select the same entries for it.
    if (llid == kWholePort) return ess_cls_flush_port(device, port);
    return cls_walk_delete(
        device, [&](const ess_cls_cfg &c) { return c.bind_port == port && c.bind_llid == llid; });
}

void qos_qos_cls_dump(void) {
    cs_printf("Qos classificaton list dump\n");
    ess_dev_index_list_dump(&g_qos_cls_list);
    cs_printf("Qos flow list dump\n");
    ess_dev_index_list_dump(&g_qos_flow_list);
}

void qos_test_init(uint16_t device) {
    // The order matters: a device can be added only to lists that have been initialised.
    ess_qos_init();
    ess_qos_add_device(device);
}

void ess_qos_list_test(void) {
    static ess_index_list l;
    struct rec {
        ess_index_entry h;
        ess_cls_cfg cfg;
    } r{};
    ess_index_list_init(&l, "qoslist");
    for (int i = 1; i <= 4; ++i) {
        r.cfg.bind_port = uint16_t(i);
        // Four adds fill the range 101 to 104 completely.
        if (ess_index_list_add(&l, 101, 104, &r, 136) == 0) cs_printf("add %d \n", i);
    }
    // Makes a gap, so the exact lookup of 102 below is expected to print its failure line while
    // the one for 101 stays silent.
    ess_index_list_del(&l, 102);
    if (ess_index_list_get(&l, &r, 136, 101) != 0) cs_printf("get 201 failed \n");
    if (ess_index_list_get(&l, &r, 136, 102) != 0) cs_printf("get 202 failed \n");
    // Starts at the first entry, then steps from 101 across the gap to 103, and from 103 to 104.
    const uint32_t walk[3] = {ESS_INDEX_NONE, 101, 103};
    const char *fail[3] = {"get start failed \n", "get 2 next failed \n", "get 3 next failed \n"};
    for (int i = 0; i < 3; ++i) {
        if (ess_index_list_get_next(&l, &r, 136, walk[i]) != 0) {
            cs_printf("%s", fail[i]);
            continue;
        }
        cs_printf("port = %d llid = %d direction = %d precedence = %d \n", r.cfg.bind_port,
                  r.cfg.bind_llid, r.cfg.direction, r.cfg.precedence);
    }
    // Leaves entry 104 behind, so the free that follows has a non-empty list to deal with.
    ess_index_list_range_del(&l, 101, 103);
    ess_index_list_free(&l);
}

} // extern "C"
