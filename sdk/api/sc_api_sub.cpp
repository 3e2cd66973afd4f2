// Subscriber requests: subscriber configuration, ingress and egress behaviour, PON defaults,
// upstream and downstream rules, subscriber VLAN rules and their lookups and walks.
#include "sdk/api/sc_api_internal.h"

using sc_api::kWhole;
using sc_api::request;

// Each call here becomes one chip request under a fixed opcode. The macro lines cover the calls
// that fit a common shape, and the functions further down build their requests by hand. Calls that
// read a rule send the rule itself as part of the key and share rule_lookup, while calls that set
// or delete one send it as the value.
SC_GET(0, olt_sub_cfg_get, 199, uint8_t)
SC_SET(1, olt_sub_cfg_set, 200, uint8_t)
SC_GET(1, olt_sub_ingress_behavior_get, 201, uint8_t)
SC_SET(2, olt_sub_ingress_behavior_set, 202, uint8_t)
SC_GET(1, olt_sub_egress_behavior_get, 203, uint8_t)
SC_SET(2, olt_sub_egress_behavior_set, 204, uint8_t)
SC_GET(1, olt_sub_pon_def_get, 205, uint16_t)
SC_SETV(1, olt_sub_pon_def_set, 206, uint16_t)
SC_GET(1, olt_sub_up_rule_get, 207, uint8_t)
SC_GET(1, olt_sub_dn_rule_zone_get, 209, uint8_t)
SC_SET(1, olt_sub_dn_rule_add, 211, uint8_t)
SC_SET(0, olt_sub_vlan_rule_add, 216, uint8_t)
SC_SET(0, olt_sub_vlan_rule_del, 217, uint8_t)
SC_ACT(1, olt_sub_rule_clr, 219)
SC_SET(4, olt_sub_egress_behavior_mset, 260, uint8_t)
SC_SET(4, olt_sub_ingress_behavior_mset, 261, uint8_t)

namespace {

// Rule bytes that go into a lookup key; 28 is the whole downstream rule, as in
// scf::sub_dn_rule::size. The caller's buffer must hold at least this many, since the lookup calls
// take no length.
constexpr uint32_t kDnRule = 28, kVlanRule = 12;

// Sends the rule as the tail of the key, after the key words, and has the answer written to out. A
// null rule returns SDK_LINK_BAD_ARGUMENT before a request is made, so out stays as it was.
int32_t rule_lookup(uint32_t opcode, uint32_t device_id, std::initializer_list<uint32_t> words,
                    const uint8_t *rule, uint32_t rule_len, uint8_t *out, bool walk) {
    if (!rule) return SDK_LINK_BAD_ARGUMENT;
    sc_api::extra x;
    x.key_tail = rule;
    x.tail_len = rule_len; // the rest of the key stays zero
    x.walk = walk;
    return request(opcode, device_id, words, {{out, kWhole}}, x);
}

} // namespace

extern "C" {

int32_t olt_sub_up_rule_set(uint32_t device_id, uint32_t sub, const uint8_t *rule, uint32_t) {
    return request(208, device_id, {sub}, {{rule, kWhole}});
}

int32_t olt_sub_dn_rule_zone_set(uint32_t device_id, uint32_t zone, const uint8_t *value,
                                 uint32_t) {
    return request(210, device_id, {zone}, {{value, kWhole}});
}

int32_t olt_sub_dn_rule_del(uint32_t device_id, uint32_t k1, const uint8_t *rule, uint32_t) {
    return request(212, device_id, {k1}, {{rule, kWhole}});
}

int32_t olt_sub_dn_rule_get(uint32_t device_id, uint32_t k1, const uint8_t *rule, uint8_t *out) {
    return rule_lookup(213, device_id, {k1}, rule, kDnRule, out, false);
}

// Builds the same key as olt_sub_dn_rule_get; the opcode and the walk flag make the difference.
int32_t olt_sub_dn_rule_get_next(uint32_t device_id, uint32_t k1, const uint8_t *rule,
                                 uint8_t *next) {
    return rule_lookup(214, device_id, {k1}, rule, kDnRule, next, true);
}

// There are no key words here, so the 12 rule bytes alone select the entry.
int32_t olt_sub_vlan_rule_get(uint32_t device_id, const uint8_t *rule, uint8_t *out) {
    return rule_lookup(215, device_id, {}, rule, kVlanRule, out, false);
}

int32_t olt_sub_vlan_rule_get_next(uint32_t device_id, const uint8_t *rule, uint8_t *next) {
    return rule_lookup(218, device_id, {}, rule, kVlanRule, next, true);
}

} // extern "C"
