// Classifier programming: a classification request built from an ACL binding, the key type its
// matches need, and the chip rule that holds its class index.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "pon/acl.h"
#include "sdk/api/sc_api.h"
#include "sdk/api/sc_fields.h"
#include "core/eponDevError.h"

namespace {

// Turns an ACL binding into a rule on the chip's classifier. qel_epon_ess_cls_cfg_build fills a
// request from the binding and its ACL rule, the caller adds port and LLID, and
// qel_epon_ess_cls_add picks a key type, reserves class indexes and perhaps a policer flow, then
// edits and writes the chip rule. A Taken object holds those reservations and gives them back
// unless the whole sequence succeeds. qel_epon_acl_entry_programmable runs the same key-type
// choice without touching the chip.
constexpr uint32_t kBadArg = 2;
constexpr uint32_t kFull = 0xFFFFFFFFu;
constexpr uint16_t kWholePort = 65535;
constexpr uint8_t kNone = ACL_MATCH_NONE;
namespace rf = scf::cls_rule;
namespace kf = scf::cls_key;
namespace af = scf::cls_fib;
constexpr uint8_t kNoKey = kf::T_NONE;
constexpr uint32_t kRuleLen = rf::size;
constexpr uint32_t kKeyAt = rf::key, kKeyLen = rf::key_size, kActAt = rf::fib,
                   kActLen = rf::fib_size;
constexpr uint32_t kGlobalBase = 8192;
// Bits of a set of key types, so each match group can narrow the set with &=. The type judge maps
// T2 to T_HALF, T3 to T_WHOLE_A and T4 to T_WHOLE_B.
constexpr uint8_t T2 = 1, T3 = 2, T4 = 4;

// memcpy stores the value in host byte order and works at offsets that are not aligned.
void put16(uint8_t *p, uint32_t at, uint16_t v) {
    memcpy(p + at, &v, 2);
}
void put32(uint8_t *p, uint32_t at, uint32_t v) {
    memcpy(p + at, &v, 4);
}

// Where a request's class indexes lie and how an index names its chip rule.
struct Block {
    bool global = true;
    uint32_t base = kGlobalBase; // rule number = (index - base) / 2
    // Both bounds are inclusive.
    uint32_t lo = 0, hi = 0;
    uint32_t sub = 0; // subscriber id of an LLID's rules
};

// Fills b with the index range open to the request; false when the LLID has no block.
bool block_of(uint32_t device, const ess_cls_cfg &c, Block &b) {
    uint32_t p = c.bind_port;
    if (c.bind_llid == kWholePort) {
        b.global = true;
        b.base = kGlobalBase;
        // Ports below 4 start 32 indexes later: port 0 gets 8224 to 8243, port 4 gets 8448 to
        // 8499.
        b.lo = p >= 4 ? kGlobalBase + 64 * p : kGlobalBase + 32 + 64 * p;
        b.hi = kGlobalBase + 51 + 64 * p;
        return true;
    }
    uint16_t m = ess_max_llid_num_get(static_cast<uint16_t>(device), static_cast<uint16_t>(p));
    uint16_t len = 0;
    ess_cls_length_per_llid(m, &len);
    if (len == 0) return false; // an LLID count without a block length
    b.global = false;
    // Blocks of len indexes follow each other by port, then LLID. Direction 1 starts at the
    // block's first half and direction 0 at its second, each using a quarter of len. With m = 32
    // and len = 16, port 1 LLID 3 has base 560, so direction 1 gets 560 to 563 and direction 0
    // gets 568 to 571.
    b.base = p * m * len + uint32_t(c.bind_llid) * len;
    b.lo = c.direction == 1 ? b.base : b.base + len / 2;
    b.hi = b.lo + len / 4 - 1;
    b.sub = uint32_t(c.bind_llid) + 512 * p;
    return true;
}

int rule_get(uint32_t device, const Block &b, const ess_cls_cfg &c, uint32_t index, uint8_t *rule) {
    // An even index and its successor share one rule number: with base 8192, both 8224 and 8225
    // give 16.
    uint32_t n = (index - b.base) / 2;
    return b.global ? olt_cls_g_rule_get(device, n, rule)
                    : olt_cls_s_rule_get(device, b.sub, c.direction, n, rule);
}

int rule_set(uint32_t device, const Block &b, const ess_cls_cfg &c, uint32_t index,
             const uint8_t *rule) {
    uint32_t n = (index - b.base) / 2;
    return b.global ? olt_cls_g_rule_set(device, n, 0xFFFFFFFFu, rule)
                    : olt_cls_s_rule_set(device, b.sub, c.direction, n, 0xFFFFFFFFu, rule);
}

// The class indexes and the flow a request holds until it is programmed or given back.
struct Taken {
    uint16_t device;
    uint32_t idx[2] = {0, 0};
    int n = 0;
    bool flow_taken = false;
    uint16_t flow = 0;
    bool kept = false;
    // Runs on every return from qel_epon_ess_cls_add once the object exists, so its error paths
    // need no cleanup of their own. n and flow_taken limit the release to what was really
    // obtained.
    ~Taken() {
        if (kept) return;
        for (int i = 0; i < n; i++) ess_qos_cls_del(device, idx[i]);
        if (flow_taken) ess_qos_flow_del(device, flow);
    }
};

// Keeps the bit pattern, so a driver result of -1 would read the same as kFull.
uint32_t result_of(int rc) {
    return static_cast<uint32_t>(rc);
}

// A double-width key owns an even index and its successor: the lowest such free pair.
int take_pair(uint16_t device, ess_cls_cfg *c, const Block &b, Taken &t) {
    // Rounds an odd lower bound up to the next even index and stops while the successor is still
    // inside the range.
    for (uint32_t e = (b.lo + 1) & ~1u; e + 1 <= b.hi; e += 2) {
        // Each reservation works on a copy, because ess_qos_cls_add stores the index it took in
        // the record it is given. The caller's index is set once both halves are held.
        ess_cls_cfg first = *c;
        int rc = ess_qos_cls_add(device, &first, e, e);
        if (rc == -1) continue; // taken
        if (rc != 0) return rc;
        ess_cls_cfg second = *c;
        rc = ess_qos_cls_add(device, &second, e + 1, e + 1);
        if (rc != 0) {
            // Half a pair is useless to a double-width key, so the even index goes back before the
            // next pair is tried. Taken has not recorded it yet and would not release it.
            ess_qos_cls_del(device, e);
            if (rc == -1) continue;
            return rc;
        }
        t.idx[0] = e;
        t.idx[1] = e + 1;
        t.n = 2;
        c->index = e;
        return 0;
    }
    return -1;
}

void police_cfg(uint8_t *rec, uint32_t rate, uint32_t burst) {
    uint32_t units = 0, scale = 0;
    // A zero rate skips the calculation and is stored with units and scale 0.
    if (rate != 0) ess_te_calc_parameter(rate, &units, &scale);
    put16(rec, scf::police::scale, static_cast<uint16_t>(scale));
    put16(rec, scf::police::burst, static_cast<uint16_t>(burst * 4));
    put32(rec, scf::police::units, units);
}

// Writes each match group that is present and sets its bit in the mask, stored last. Bytes of an
// absent group keep what the rule held before, but their mask bit stays clear. The Ethertype is
// matched through its table slot, not its value, and addresses use the first four bytes of the
// 16-byte fields.
void fill_key(const ess_cls_cfg &c, uint8_t *key, uint8_t ethertype_slot) {
    uint32_t mask = 0;
    if (c.mac_match != kNone) {
        key[kf::mac_kind] = c.mac_match;
        memcpy(key + kf::mac1, c.mac_addr_a, 6);
        memcpy(key + kf::mac2, c.mac_addr_b, 6);
        mask |= kf::M_MAC;
    }
    if (c.tag_num != kNone) key[kf::tag_count] = c.tag_num, mask |= kf::M_TAGS;
    if (c.vlan_match != kNone) {
        key[kf::vlan_kind] = c.vlan_match;
        key[kf::vlan_flag1] = c.vlan_opt1;
        key[kf::vlan_flag2] = c.vlan_opt2;
        put16(key, kf::vid_top, c.vid_high);
        put16(key, kf::vid_inner, c.vid_low);
        mask |= kf::M_VLAN;
    }
    if (c.pri_match != kNone) {
        key[kf::pri_kind] = c.pri_match;
        key[kf::pri_top] = c.pri_high;
        key[kf::pri_inner] = c.pri_low;
        mask |= kf::M_PRI;
    }
    if (c.ethtype_flag != kNone) key[kf::ether_slot] = ethertype_slot, mask |= kf::M_ETHER;
    if (c.dscp_flag != kNone) key[kf::dscp] = c.dscp, mask |= kf::M_DSCP;
    if (c.proto_flag != kNone) key[kf::ip_proto] = c.proto, mask |= kf::M_PROTO;
    if (c.extra_match_1 != kNone) key[kf::extra1] = c.extra_match_1, mask |= kf::M_EXTRA1;
    if (c.ip_match != kNone) {
        key[kf::ip_kind] = c.ip_match;
        memcpy(key + kf::ip1, c.ip_addr_a, 4);
        key[kf::prefix1] = c.ip_prefix_a;
        key[kf::prefix2] = c.ip_prefix_b;
        memcpy(key + kf::ip2, c.ip_addr_b, 4);
        mask |= kf::M_IP;
    }
    if (c.extra_match_2 != kNone) key[kf::extra2] = c.extra_match_2 & 1, mask |= kf::M_EXTRA2;
    if (c.extra_match_3 != kNone) key[kf::extra3] = c.extra_match_3, mask |= kf::M_EXTRA3;
    if (c.l4_match != kNone) {
        key[kf::l4_kind] = c.l4_match;
        for (int i = 0; i < 4; i++) put16(key, kf::l4_ports + 2 * i, c.l4_ports[i]);
        mask |= kf::M_L4;
    }
    if (c.extra_match_4 != kNone) key[kf::extra4] = c.extra_match_4, mask |= kf::M_EXTRA4;
    put32(key, kf::mask, mask);
}

void fill_action(const ess_cls_cfg &c, uint8_t *act, uint8_t *key, uint16_t flow, bool policer) {
    // The action entry was read back from the chip, so enables left by an earlier rule are cleared
    // before this request's own are set.
    for (uint32_t at : {af::top_en, af::inner_en, af::pri_en, af::dscp_en, af::cos_en, af::fwd_en,
                        af::flow_en, af::flow_en2})
        act[at] = 0;
    key[kf::zero89] = 0;
    memset(key + kf::zero92, 0, 8);
    act[af::valid] = act[af::enable] = 1;
    act[af::pass] = 1;
    act[af::tail_a] = 3;
    act[af::tail_b] = 1;
    put16(act, af::set_vid, c.set_vlan_id);
    // Here and below, a value above the field's range means the action is not wanted; the defaults
    // of 255 and, for act_value, 256 rely on this.
    if (c.act_prio <= 7) act[af::cos] = c.act_prio, act[af::cos_en] = 1;
    if (c.set_8021p <= 7) act[af::pri] = c.set_8021p, act[af::pri_en] = 1;
    if (c.act_value <= 255) act[af::dscp] = static_cast<uint8_t>(c.act_value), act[af::dscp_en] = 1;
    if (c.vid_act_top <= 3) act[af::top_act] = c.vid_act_top, act[af::top_en] = 1;
    if (c.vid_act_inner <= 3) act[af::inner_act] = c.vid_act_inner, act[af::inner_en] = 1;
    if (c.act_code <= 10) {
        act[af::fwd_en] = 1;
        act[af::pass] = 1;
        // Codes 0 to 3 forward by act_arg, with 65535 stored as 32767; codes 4 to 10 are stored
        // themselves. Code 2 with act_arg 100 writes 100, while code 7 writes 7. Code 254 clears
        // pass, and other codes leave pass set without a forward action.
        if (c.act_code <= 3) {
            act[af::fwd_vlan] = 1;
            put16(act, af::fwd, c.act_arg == 65535 ? 32767 : c.act_arg);
        } else {
            act[af::fwd_vlan] = 0;
            put16(act, af::fwd, c.act_code);
        }
    } else if (c.act_code == 254) {
        act[af::pass] = 0;
    }
    if (policer) {
        act[af::flow_en] = act[af::flow_en2] = 1;
        put16(act, af::flow, flow);
    }
}

bool args_ok(const ess_cls_cfg *c) {
    const char *fn = "qel_epon_ess_cls_add";
    if (!c) {
        cs_printf("%s() _%d_: assert fail\n", fn, __LINE__);
        return false;
    }
    if (c->bind_port > 7) {
        cs_printf("%s()  check parameter %s failed, %s = %d, valid range(%d - %d)\n", fn,
                  "cfg->bind_port", "cfg->bind_port", c->bind_port, 0, 7);
        return false;
    }
    if (c->bind_llid > 127 && c->bind_llid != kWholePort) {
        cs_printf("%s() check parameter %s failed, %s = %d ,valid range (0 - %d) \n", fn,
                  "cfg->bind_llid", "cfg->bind_llid", c->bind_llid, 127);
        return false;
    }
    // Checked even when no VLAN action is requested, so the field must always hold a valid id.
    if (c->set_vlan_id < 1 || c->set_vlan_id > 4094) {
        cs_printf("%s()  check parameter %s failed, %s = %d, valid range(%d - %d)\n", fn,
                  "cfg->set_vlan_id", "cfg->set_vlan_id", c->set_vlan_id, 1, 4094);
        return false;
    }
    if (c->direction > 1) {
        cs_printf("%s() check parameter %s failed, %s = %d ,valid vlaue [%d, %d] \n", fn,
                  "cfg->direction", "cfg->direction", c->direction, 1, 0);
        return false;
    }
    return true;
}

} // namespace

extern "C" {

void qel_epon_ess_cls_cfg_init(ess_cls_cfg *c) {
    if (!c) return;
    *c = ess_cls_cfg{};
    c->mac_match = c->tag_num = c->vlan_match = c->pri_match = kNone;
    c->ethtype_flag = c->dscp_flag = c->proto_flag = kNone;
    c->extra_match_1 = c->extra_match_2 = c->extra_match_3 = c->extra_match_4 = kNone;
    c->ip_match = c->l4_match = kNone;
    c->act_prio = c->set_8021p = kNone;
    c->act_code = kNone;
    // A policer is set up only for flow_flag 0, so this default means none.
    c->flow_flag = kNone;
    c->vid_act_top = c->vid_act_inner = kNone;
    // Every value from 0 to 255 enables the action in fill_action, so "none" has to lie just above
    // them.
    c->act_value = 256;
    // The lowest id args_ok accepts; 0 would make every untouched request fail.
    c->set_vlan_id = 1;
}

namespace {

// The rule's match groups into a request.
void copy_matches(const acl_entry &e, ess_cls_cfg *c) {
    if (e.mac_match != kNone) {
        c->mac_match = e.mac_match;
        memcpy(c->mac_addr_a, e.mac1, 6);
        memcpy(c->mac_addr_b, e.mac2, 6);
    }
    if (e.tag_num != kNone) c->tag_num = e.tag_num;
    if (e.vlan_match != kNone) {
        c->vlan_match = e.vlan_match;
        c->vlan_opt1 = e.vlan_flag1;
        c->vlan_opt2 = e.vlan_flag2;
        c->vid_high = e.vid1;
        c->vid_low = e.vid2;
    }
    if (e.pri_match != kNone) {
        c->pri_match = e.pri_match;
        c->pri_high = e.pri1;
        c->pri_low = e.pri2;
    }
    if (e.ethtype_match != kNone) c->ethtype_flag = e.ethtype_match, c->ethtype = e.ethtype;
    if (e.dscp_match != kNone) c->dscp_flag = e.dscp_match, c->dscp = e.dscp;
    if (e.proto_match != kNone) c->proto_flag = e.proto_match, c->proto = e.proto;
    if (e.ip_match != kNone) {
        c->ip_match = e.ip_match;
        memcpy(c->ip_addr_a, e.ip1, 16);
        memcpy(c->ip_addr_b, e.ip2, 16);
        c->ip_prefix_a = e.prefix1;
        c->ip_prefix_b = e.prefix2;
    }
    if (e.l4_match != kNone) {
        c->l4_match = e.l4_match;
        // fill_key writes the four ports to the key in this same order.
        c->l4_ports[0] = e.dport_high;
        c->l4_ports[1] = e.dport_low;
        c->l4_ports[2] = e.sport_high;
        c->l4_ports[3] = e.sport_low;
    }
}

} // namespace

uint32_t qel_epon_ess_cls_cfg_build(const struct acl_binding *b, ess_cls_cfg *c) {
    if (!b || !c) return APP_INVALID_PARAM;
    if (b->acl_id < ACL_ID_MIN || b->acl_id > ACL_ID_MAX) return APP_ACL_ID_INVALID;
    acl_entry e;
    qel_epon_acl_entry_get(b->acl_id, &e);
    qel_epon_ess_cls_cfg_init(c);
    c->direction = b->direction;
    c->precedence = b->precedence;
    copy_matches(e, c);
    // Action values are copied unchecked; fill_action later skips those out of range. The policer
    // fields are not part of the binding and keep their defaults.
    c->act_prio = b->cos;
    c->set_8021p = b->remark_8021p;
    c->act_value = b->remark_dscp;
    c->act_code = b->forward;
    c->vid_act_top = b->top_tag_act;
    c->vid_act_inner = b->inner_tag_act;
    c->set_vlan_id = b->vlan_id;
    return 0;
}

int qel_epon_acl_ess_cls_type_judge(const ess_cls_cfg *c, uint8_t *key) {
    if (!c || !key) return 0;
    // Starts with all three key types and lets each present group strike out those that cannot
    // carry it. A MAC range with a VLAN range leaves T2, a VLAN range with an IP range leaves T3,
    // and a MAC range with an IP range leaves nothing, so the result is 0. The upper bounds also
    // keep the absent kind, 255, from narrowing the set.
    uint8_t s = T2 | T3 | T4;
    if (c->mac_match <= 2)
        s = T2;
    else if (c->mac_match == 3 || c->mac_match == 4)
        s = T4;
    if (c->vlan_match <= 2) s &= T2 | T3;
    if (c->vlan_match == 3) s &= T4;
    if (c->pri_match <= 2) s &= T2 | T3;
    if (c->pri_match == 3) s &= T4;
    if (c->ip_match <= 2) s &= T3;
    if (c->ip_match == 5 || c->ip_match == 6) s &= T4;
    if (c->l4_match <= 2) s &= T2 | T3;
    if (c->dscp_flag != kNone || c->proto_flag != kNone || c->extra_match_1 != kNone ||
        c->extra_match_2 != kNone || c->extra_match_3 != kNone || c->extra_match_4 != kNone)
        s &= T4;
    if (s == 0) return 0;
    // The key is not written here, so the caller must preset a type; both callers in this file
    // preset T_HALF. A rule matching just tag count or Ethertype ends up here.
    if (s == (T2 | T3 | T4)) return 1; // nothing narrowed the choice
    // The half-width type wins whenever it is possible, as it costs one class index instead of a
    // pair. Callers pass a one-byte array, so kf::type has to be offset 0.
    key[kf::type] = (s & T2) ? kf::T_HALF : (s & T3) ? kf::T_WHOLE_A : kf::T_WHOLE_B;
    return 1;
}

int qel_epon_acl_entry_programmable(const struct acl_entry *e) {
    if (!e) return 0;
    ess_cls_cfg c;
    // Going through the same copy and judge as a real request keeps this answer in step with
    // qel_epon_ess_cls_add. Free indexes and Ethertype slots are not considered.
    qel_epon_ess_cls_cfg_init(&c);
    copy_matches(*e, &c);
    uint8_t type[1] = {kf::T_HALF};
    return qel_epon_acl_ess_cls_type_judge(&c, type);
}

uint32_t qel_epon_ess_cls_add(uint32_t device, ess_cls_cfg *c) {
    if (!args_ok(c)) return kBadArg;
    // Ports 4 to 7 are programmed for the whole port; the change stays visible in the caller's
    // record.
    if (c->bind_port >= 4) c->bind_llid = kWholePort;
    uint16_t dev = static_cast<uint16_t>(device);

    // Everything the rule needs is chosen and reserved before the chip is asked anything: the
    // key type, the class indexes of the port's or LLID's range and the policer flow.
    uint8_t type[1] = {kf::T_HALF};
    if (!qel_epon_acl_ess_cls_type_judge(c, type)) return kBadArg;
    Block b;
    if (!block_of(device, *c, b)) return kFull;
    Taken t{dev};
    int rc;
    if (type[0] == kf::T_HALF) {
        rc = ess_qos_cls_add(dev, c, b.lo, b.hi);
        if (rc == 0) t.idx[t.n++] = c->index;
    } else {
        rc = take_pair(dev, c, b, t);
    }
    if (rc != 0) return rc == -1 ? kFull : result_of(rc);
    bool policer = c->flow_flag == 0;
    if (policer) {
        rc = ess_qos_flow_add(dev, &t.flow, 1, 2047);
        if (rc != 0) return rc == -1 ? kFull : result_of(rc);
        // Set after the flow is obtained, otherwise the destructor would delete flow 0.
        t.flow_taken = true;
    }

    // The low bit picks which of the rule's two keys and actions belongs to the index: 8225 is the
    // second key of rule 16. Pairs start at an even index, so a double-width key uses the first.
    uint32_t index = c->index, half = index & 1;
    uint8_t rule[kRuleLen], before[kRuleLen];
    // The rule is read, changed and written back because its other half may belong to another
    // class index, whose key and action must survive.
    rc = rule_get(device, b, *c, index, rule);
    if (rc != 0) return result_of(rc);
    memcpy(before, rule, kRuleLen);
    uint8_t *key = rule + kKeyAt + kKeyLen * half;
    uint8_t *other = rule + kKeyAt + kKeyLen * (half ^ 1);
    uint8_t *act = rule + kActAt + kActLen * half;
    rule[rf::valid] = 1;
    rule[rf::two_keys] = 1;
    rule[rf::zero2] = 0;
    key[kf::type] = type[0];
    key[kf::zero1] = 0;
    key[kf::precedence] = c->precedence;
    put32(key, kf::mask, 0);
    if (type[0] == kf::T_HALF) {
        // A half-width neighbour stays as it is. Any other type there is leftover, since a
        // double-width key would hold this index too.
        if (other[kf::type] != kf::T_HALF) other[kf::type] = kNoKey;
    } else {
        other[kf::type] = kNoKey;
        // The partner's action entry must not keep a policer of an earlier rule there: deleting
        // the partner would give back a flow it never had.
        uint8_t *pact = rule + kActAt + kActLen;
        pact[af::flow_en] = pact[af::flow_en2] = 0;
    }
    uint8_t slot = 0;
    if (c->ethtype_flag != kNone) {
        slot = ess_ether_type_id_get(dev, c->ethtype);
        // 31 means no Ethertype slot was available. The chip rule has not been written yet, so
        // releasing the reservations is enough.
        if (slot == 31) return kFull;
    }
    fill_key(*c, key, slot);
    fill_action(*c, act, key, t.flow, policer);
    rc = rule_set(device, b, *c, index, rule);
    if (rc != 0) return result_of(rc);
    if (policer) {
        uint8_t trtcm[scf::trtcm::size];
        police_cfg(trtcm + scf::trtcm::committed, c->cir, c->cbs);
        police_cfg(trtcm + scf::trtcm::peak, c->pir, c->pbs);
        rc = olt_te_flow_trtcm_set(device, t.flow, trtcm);
        if (rc != 0) {
            // The rule goes back to what the chip held, so no rule stays without its index.
            rule_set(device, b, *c, index, before);
            return result_of(rc);
        }
    }
    // From here the indexes and the flow belong to the programmed rule, and the destructor leaves
    // them alone.
    t.kept = true;
    return 0;
}

} // extern "C"
