// The ACL rule table, the bindings through the adapter with their use counts, and the text
// forms of rules and bindings.
#include <cstring>

#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "platform/lyr/checked_mutex.h"
#include "pon/acl.h"
#include "core/eponDevError.h"

namespace {

// Keeps a fixed table of match rules, found by id, and counts the driver bindings that name a
// rule, so that a bound rule can be neither changed nor cleared. Rules are copied in and out under
// one mutex, so callers work on their own copy. Bindings live in the driver: a bind or single
// unbind adjusts the count after the driver has answered 0, while unbind-all lowers the counts
// first and restores them on failure. The print functions turn rules and bindings into command
// text, used both for showing and for saving, with the rules written before the bindings that use
// them.
constexpr uint32_t kBadId = 95;
// The command handlers report a bound rule with the same number, written there as a plain 96, so
// the two must change together.
constexpr uint32_t kInUse = 96;
constexpr uint32_t kAbsent = 97;
constexpr uint32_t kPorts = 8;
constexpr uint32_t kOnus = 64;

// Static storage starts zeroed, so exists is 0 until a rule is stored. A zero match kind is a real
// kind, so a record must pass through the matching init before it is edited.
acl_entry eponAclProfileInfo[ACL_ID_COUNT];
// The commands change the table on the main thread while the driver's threads copy rules.
lyr::mutex table_mu{"acl table_mu"};

// Both ends are inclusive. It has to come before rec_of, which does no range check of its own.
bool id_ok(uint16_t id) {
    return id >= ACL_ID_MIN && id <= ACL_ID_MAX;
}

// Returns a reference into the table, so the caller must hold table_mu for as long as it uses it.
// The lowest id maps to element 0.
acl_entry &rec_of(uint16_t id) {
    return eponAclProfileInfo[id - ACL_ID_MIN];
}

// A rule counts as empty when none of its groups is set. A new match field has to join this list,
// or a rule using nothing else would be taken for empty and cleared on storing.
bool has_match(const acl_entry &e) {
    const uint8_t kinds[] = {e.mac_match,     e.tag_num,    e.vlan_match,   e.pri_match,
                             e.ethtype_match, e.dscp_match, e.proto_match,  e.extra_match1,
                             e.extra_match2,  e.ip_match,   e.extra_match3, e.l4_match,
                             e.extra_match4};
    for (uint8_t k : kinds)
        if (k != ACL_MATCH_NONE) return true;
    return false;
}

// Ids outside the table are ignored, because a binding may carry one. The exists flag is not
// consulted, so a binding to a rule not stored yet is counted too.
void count_up(uint16_t id) {
    if (!id_ok(id)) return;
    lyr::lock_guard g(table_mu);
    acl_entry &e = rec_of(id);
    // Stops at 65535 instead of wrapping to 0, which would make a bound rule look free.
    if (e.use_count < UINT16_MAX) e.use_count++;
}

void count_down(uint16_t id) {
    if (!id_ok(id)) return;
    lyr::lock_guard g(table_mu);
    acl_entry &e = rec_of(id);
    // Stops at 0, since wrapping to 65535 would lock the rule against editing.
    if (e.use_count > 0) e.use_count--;
}

// Flattens slot and zero-based port into the driver's single number: slot 0 port 3 gives 3, slot 1
// port 2 gives 10.
uint8_t port_id(uint32_t slot, uint32_t port) {
    return static_cast<uint8_t>(slot * 8 + port);
}

// Whether one of the slots of `direction` names `acl` (get is the slot reader).
template <typename Get> bool bound_in(uint32_t slots, uint8_t direction, uint16_t acl, Get get) {
    for (uint32_t i = 0; i < slots; i++) {
        // A fresh request for each slot keeps values from the previous read out of this one.
        acl_binding_req r{};
        r.index = i;
        if (get(r) != 0) continue;
        // Directions are compared as zero or non-zero, so a driver value other than 1 still counts
        // as downstream.
        if ((r.binding.direction != 0) == (direction != 0) && r.binding.acl_id == acl) return true;
    }
    return false;
}

// Unbind-all with its use counts: the counts of the bindings it removes drop first and are
// raised again when the removal fails. Kept bindings stay, so do their counts.
template <typename Get, typename Del>
uint32_t unbind_all(uint32_t slots, uint8_t direction, acl_binding_req *req, Get get, Del del) {
    if (!req) return APP_INVALID_PARAM;
    // Has room for ACL_PORT_SLOTS ids, so slots must not exceed that, also when the caller walks
    // ONU slots.
    uint16_t ids[ACL_PORT_SLOTS];
    uint32_t n = 0;
    for (uint32_t i = 0; i < slots; i++) {
        acl_binding_req r{};
        r.index = i;
        if (get(r) != 0) continue;
        if ((r.binding.direction != 0) != (direction != 0) || r.binding.keep) continue;
        ids[n++] = r.binding.acl_id;
        // The lock is taken per count and is free during the driver calls, so driver threads
        // copying rules are not held up by this walk.
        count_down(r.binding.acl_id);
    }
    req->binding.direction = direction;
    uint32_t rc = del(req);
    if (rc != 0)
        for (uint32_t i = 0; i < n; i++) count_up(ids[i]);
    return rc;
}

// Three dotted groups of four hex digits, such as 001a.2b3c.4d5e. That is 14 characters and the
// terminator, which fits the 24-byte buffers of print_rule.
void mac_text(char *out, size_t size, const uint8_t *m) {
    snprintf(out, size, "%02x%02x.%02x%02x.%02x%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
}

// The first four bytes hold a host-order number, so the octets come out by shifting: 0x0A000001
// prints as 10.0.0.1. The memcpy avoids a misaligned read from the byte array.
void ip_text(char *out, size_t size, const uint8_t *a) {
    uint32_t v;
    memcpy(&v, a, 4);
    snprintf(out, size, "%u.%u.%u.%u", v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// A range of one value prints as a single value: 100 and 100 give "100", 100 and 200 give "100 to
// 200".
void print_range(cli_context *cli, const char *head, int low, int high) {
    cli_out(cli, "%s %d", head, low);
    if (low != high) cli_out(cli, " to %d", high);
    cli_out(cli, " \r\n");
}

// The same text goes into the saved configuration through the config writer, so changing a word
// here changes what is saved. Groups whose kind matches no case print nothing.
void print_rule(cli_context *cli, uint16_t id, const acl_entry &e) {
    char a[24], b[24];
    cli_out(cli, "acl %d\r\n", id);
    // Kind 0 has the destination in mac1 and the source in mac2. Kinds 1 and 2 are ranges with the
    // low end in mac2 and the high end in mac1; equal ends print as one address.
    switch (e.mac_match) {
    case 0:
        mac_text(a, sizeof a, e.mac1);
        mac_text(b, sizeof b, e.mac2);
        cli_out(cli, " mac dst-mac %s src-mac %s\r\n", a, b);
        break;
    case 1:
    case 2:
        mac_text(a, sizeof a, e.mac2);
        cli_out(cli, e.mac_match == 1 ? " mac dst-mac %s" : " mac src-mac %s", a);
        if (memcmp(e.mac1, e.mac2, 6) != 0) {
            mac_text(b, sizeof b, e.mac1);
            cli_out(cli, " to %s", b);
        }
        cli_out(cli, " \r\n");
        break;
    case 3:
        mac_text(a, sizeof a, e.mac1);
        cli_out(cli, " mac dst-mac %s \r\n", a);
        break;
    case 4:
        mac_text(a, sizeof a, e.mac2);
        cli_out(cli, " mac src-mac %s \r\n", a);
        break;
    default: break;
    }
    static const char *const kTags[] = {" tag-num none \r\n", " tag-num single\r\n",
                                        " tag-num double\r\n", " tag-num triple-or-more\r\n"};
    // The bound keeps larger values, which have no text, from indexing past the four strings.
    if (e.tag_num <= 3) cli_out(cli, "%s", kTags[e.tag_num]);
    // As with MAC ranges, the second field is the low end and the first the high end, hence the
    // swapped arguments to print_range.
    switch (e.vlan_match) {
    case 0: cli_out(cli, " vlan-id top-vid %d inner-vid %d\r\n", e.vid1, e.vid2); break;
    case 1: print_range(cli, " vlan-id top-vid", e.vid2, e.vid1); break;
    case 2: print_range(cli, " vlan-id inner-vid", e.vid2, e.vid1); break;
    case 3: cli_out(cli, " vlan-id top-vid %d\r\n", e.vid1); break;
    default: break;
    }
    switch (e.pri_match) {
    case 0: cli_out(cli, " 8021p top-8021p %d inner-8021p %d\r\n", e.pri1, e.pri2); break;
    case 1: print_range(cli, " 8021p top-8021p", e.pri2, e.pri1); break;
    case 2: print_range(cli, " 8021p inner-8021p", e.pri2, e.pri1); break;
    case 3: cli_out(cli, " 8021p top-8021p %d\r\n", e.pri1); break;
    default: break;
    }
    // Four digits with leading zeros, because the eth-type command refuses any other length: 0x800
    // is written as 0800.
    if (e.ethtype_match != ACL_MATCH_NONE) cli_out(cli, " eth-type %04x\r\n", e.ethtype);
    // The value is stored multiplied by 4, in the place it has in the IP traffic class byte, so
    // 184 prints as 46.
    if (e.dscp_match != ACL_MATCH_NONE) cli_out(cli, " dscp %d\r\n", e.dscp / 4);
    if (e.proto_match != ACL_MATCH_NONE) cli_out(cli, " protocol %d\r\n", e.proto);
    ip_text(a, sizeof a, e.ip1);
    ip_text(b, sizeof b, e.ip2);
    // Kind 0 pairs destination ip1 with source ip2, kinds 1 and 2 run from ip2 up to ip1, and
    // kinds 5 and 6 are one address, taken from ip1 for a destination and ip2 for a source.
    switch (e.ip_match) {
    case 0:
        cli_out(cli, " ip dst-ip %s ", a);
        cli_out(cli, "src-ip %s\r\n", b);
        break;
    case 1:
        cli_out(cli, " ip dst-ip %s ", b);
        cli_out(cli, "to %s\r\n", a);
        break;
    case 2:
        cli_out(cli, "  ip src-ip %s ", b);
        cli_out(cli, "to %s\r\n", a);
        break;
    case 5: cli_out(cli, " ip dst-ip %s\r\n", a); break;
    case 6: cli_out(cli, " ip src-ip %s\r\n", b); break;
    default: break;
    }
    // Single ports are read from the high fields, so whoever stores one must fill those. Kinds 5
    // to 7 combine both sides, with a range on the source, the destination or both.
    switch (e.l4_match) {
    case 0: cli_out(cli, " port dst-port %d src-port %d\r\n", e.dport_high, e.sport_high); break;
    case 1:
        if (e.dport_low == e.dport_high)
            cli_out(cli, " port dst-port %d\r\n", e.dport_high);
        else
            cli_out(cli, " port dst-port %d to %d\r\n", e.dport_low, e.dport_high);
        break;
    case 2:
        if (e.sport_low == e.sport_high)
            cli_out(cli, " port src-port %d\r\n", e.sport_high);
        else
            cli_out(cli, " port src-port %d to %d\r\n", e.sport_low, e.sport_high);
        break;
    case 3: cli_out(cli, "  port dst-port %d\r\n", e.dport_high); break;
    case 4: cli_out(cli, " port src-port %d\r\n", e.sport_high); break;
    case 5:
        cli_out(cli, " port dst-port %d src-port %d to %d\r\n", e.dport_high, e.sport_low,
                e.sport_high);
        break;
    case 6:
        cli_out(cli, " port dst-port %d to %d src-port %d\r\n", e.dport_low, e.dport_high,
                e.sport_high);
        break;
    case 7:
        cli_out(cli, " port dst-port %d to %d src-port %d to %d\r\n", e.dport_low, e.dport_high,
                e.sport_low, e.sport_high);
        break;
    default: break;
    }
}

// The numbers match those set by read_actions: 1 adds, 2 strips, 3 swaps. The default 255 prints
// nothing, and the trailing space separates the next word.
void print_tag_action(cli_context *cli, uint8_t act, const char *where, uint16_t vlan) {
    if (act == 2) cli_out(cli, "strip-%s-vlan ", where);
    if (act == 3) cli_out(cli, "swap-%s-vlan %d ", where, vlan);
    if (act == 1) cli_out(cli, "add-%s-vlan %d ", where, vlan);
}

} // namespace

extern "C" {

uint32_t qel_epon_acl_module_init(void) {
    return 0;
}

void qel_epon_acl_entry_matching_init(struct acl_entry *e) {
    if (!e) return;
    // Saved before the wipe so that a record already in the table keeps its place and its
    // bindings. No lock is taken here; entry_init and entry_set call this with table_mu held.
    uint16_t used = e->use_count;
    uint8_t exists = e->exists;
    *e = acl_entry{};
    e->exists = exists;
    e->use_count = used;
    // Zeroing is not enough, because 0 means a real match, such as both MAC addresses or no tags.
    e->mac_match = e->tag_num = e->vlan_match = e->pri_match = ACL_MATCH_NONE;
    e->ethtype_match = e->dscp_match = e->proto_match = ACL_MATCH_NONE;
    e->extra_match1 = e->extra_match2 = e->ip_match = e->extra_match3 = ACL_MATCH_NONE;
    e->l4_match = e->extra_match4 = ACL_MATCH_NONE;
}

int qel_epon_acl_entry_check_exist(uint16_t id) {
    if (!id_ok(id)) return 0;
    lyr::lock_guard g(table_mu);
    return rec_of(id).exists ? 1 : 0;
}

int qel_epon_acl_entry_check_used(uint16_t id) {
    if (!id_ok(id)) return 0;
    lyr::lock_guard g(table_mu);
    return rec_of(id).use_count != 0 ? 1 : 0;
}

// A valid id with no stored rule still returns 0 with a copy, so callers must look at exists in
// the result.
uint32_t qel_epon_acl_entry_get(uint16_t id, struct acl_entry *out) {
    if (!id_ok(id)) return kBadId;
    if (!out) return APP_INVALID_PARAM;
    lyr::lock_guard g(table_mu);
    *out = rec_of(id);
    return 0;
}

// Serves both to prepare a new rule and to delete an old one. The record ends with exists at 0 and
// comes into being once entry_set stores a match.
uint32_t qel_epon_acl_entry_init(uint16_t id) {
    if (!id_ok(id)) return kBadId;
    lyr::lock_guard g(table_mu);
    acl_entry &e = rec_of(id);
    if (e.use_count != 0) return kInUse;
    // Wiped first because the matching init would otherwise carry the old exists flag over.
    e = acl_entry{};
    qel_epon_acl_entry_matching_init(&e);
    return 0;
}

uint32_t qel_epon_acl_entry_set(uint16_t id, const struct acl_entry *rec) {
    if (!id_ok(id)) return kBadId;
    if (!rec) return APP_INVALID_PARAM;
    lyr::unique_lock g(table_mu);
    acl_entry &e = rec_of(id);
    if (e.use_count != 0) return kInUse;
    // Storing a rule without matches deletes it and still returns 0, so removing the last match of
    // a rule makes it disappear.
    if (!has_match(*rec)) {
        e = acl_entry{};
        qel_epon_acl_entry_matching_init(&e);
        return 0;
    }
    // The use count is the table's own, not the caller's copy of it.
    uint16_t used = e.use_count;
    e = *rec;
    e.use_count = used;
    // Set here because the copy of a new rule still carries exists 0 from its init.
    e.exists = 1;
    return 0;
}

int qel_epon_acl_entry_check_validity(const struct acl_entry *e, uint8_t *types) {
    if (!e) return 0;
    constexpr uint8_t T2 = 1, T3 = 2, T4 = 4;
    // Starts with three candidate key types and strikes out those that a used group cannot share.
    // A destination MAC leaves 1, a port match of kind 1 needs 2, so together they leave 0 and the
    // rule is refused. VLAN kind 1 with IP kind 1 leaves 1 and 2, reported as 3.
    uint8_t s = T2 | T3 | T4;
    if (e->mac_match <= 2)
        s = T2;
    else if (e->mac_match == 3 || e->mac_match == 4)
        s = T4;
    if (e->vlan_match <= 2) s &= T2 | T3;
    if (e->vlan_match == 3) s &= T4;
    if (e->pri_match <= 2) s &= T2 | T3;
    if (e->pri_match == 3) s &= T4;
    if (e->l4_match <= 2) s &= T3;
    if (e->l4_match == 5 || e->l4_match == 6) s &= T4;
    if (e->ip_match <= 2) s &= T2 | T3;
    if (e->dscp_match != ACL_MATCH_NONE || e->proto_match != ACL_MATCH_NONE ||
        e->extra_match1 != ACL_MATCH_NONE || e->extra_match2 != ACL_MATCH_NONE ||
        e->extra_match3 != ACL_MATCH_NONE || e->extra_match4 != ACL_MATCH_NONE)
        s &= T4;
    if (types) *types = s;
    return s != 0 ? 1 : 0;
}

// The out-of-range values mean that an action is not requested: 255 for the byte-sized actions,
// 256 for DSCP. Printing tests against the same values, so they must stay in step.
void qel_epon_init_action_param(struct acl_binding *b) {
    if (!b) return;
    *b = acl_binding{};
    b->state = OLT_LIST_SLOT_STORED;
    b->cos = 255;
    b->remark_8021p = 255;
    b->remark_dscp = 256;
    b->forward = 255;
    b->top_tag_act = 255;
    b->inner_tag_act = 255;
    b->vlan_id = 1;
}

uint32_t qel_epon_acl_port_acl_bind(uint32_t slot, uint32_t port, acl_binding_req *req) {
    uint32_t rc = qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_PORT_ACL, req);
    // Raised after the driver has accepted the binding, so a refused one leaves the rule editable.
    if (rc == 0) count_up(req->binding.acl_id);
    return rc;
}

uint32_t qel_epon_acl_port_acl_binding_get(uint32_t slot, uint32_t port, acl_binding_req *req) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_PORT_ACL, req);
}

uint32_t qel_epon_acl_port_acl_unbind(uint32_t slot, uint32_t port, acl_binding_req *req) {
    // Passed on at once, because the slot search below would read the direction and id through the
    // pointer.
    if (!req) return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_PORT_ACL_DEL, req);
    // The driver answers 0 whether or not the binding was there: the count drops only for a
    // binding that was.
    bool bound = bound_in(
        ACL_PORT_SLOTS, req->binding.direction, req->binding.acl_id,
        [&](acl_binding_req &r) { return qel_epon_acl_port_acl_binding_get(slot, port, &r); });
    uint32_t rc = qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_PORT_ACL_DEL, req);
    if (rc == 0 && bound) count_down(req->binding.acl_id);
    return rc;
}

uint32_t qel_epon_acl_port_acl_unbind_all(uint32_t slot, uint32_t port, acl_binding_req *req,
                                          uint8_t direction) {
    return unbind_all(
        ACL_PORT_SLOTS, direction, req,
        [&](acl_binding_req &r) { return qel_epon_acl_port_acl_binding_get(slot, port, &r); },
        [&](acl_binding_req *r) {
            return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_PORT_ACL_DEL_ALL, r);
        });
}

uint32_t qel_epon_acl_onu_acl_bind(uint32_t slot, uint32_t port, uint32_t onu,
                                   acl_binding_req *req) {
    uint32_t rc =
        qel_epon_hw_onu_set(port_id(slot, port), static_cast<uint8_t>(onu), ONU_SET_ACL, req);
    if (rc == 0) count_up(req->binding.acl_id);
    return rc;
}

uint32_t qel_epon_acl_onu_acl_binding_get(uint32_t slot, uint32_t port, uint32_t onu,
                                          acl_binding_req *req) {
    return qel_epon_hw_onu_get(port_id(slot, port), static_cast<uint8_t>(onu), ONU_GET_ACL, req);
}

// Follows the port version: the slots are searched before the delete, since afterwards nothing
// shows whether the binding was there.
uint32_t qel_epon_acl_onu_acl_unbind(uint32_t slot, uint32_t port, uint32_t onu,
                                     acl_binding_req *req) {
    uint8_t p = port_id(slot, port), o = static_cast<uint8_t>(onu);
    if (!req) return qel_epon_hw_onu_set(p, o, ONU_SET_ACL_DEL, req);
    bool bound = bound_in(
        ACL_ONU_SLOTS, req->binding.direction, req->binding.acl_id,
        [&](acl_binding_req &r) { return qel_epon_acl_onu_acl_binding_get(slot, port, onu, &r); });
    uint32_t rc = qel_epon_hw_onu_set(p, o, ONU_SET_ACL_DEL, req);
    if (rc == 0 && bound) count_down(req->binding.acl_id);
    return rc;
}

uint32_t qel_epon_acl_onu_acl_unbind_all(uint32_t slot, uint32_t port, uint32_t onu,
                                         acl_binding_req *req, uint8_t direction) {
    uint8_t p = port_id(slot, port), o = static_cast<uint8_t>(onu);
    return unbind_all(
        ACL_ONU_SLOTS, direction, req,
        [&](acl_binding_req &r) { return qel_epon_acl_onu_acl_binding_get(slot, port, onu, &r); },
        [&](acl_binding_req *r) { return qel_epon_hw_onu_set(p, o, ONU_SET_ACL_DEL_ALL, r); });
}

uint32_t qel_epon_acl_print(struct cli_context *cli, uint16_t id) {
    if (!id_ok(id)) return kBadId;
    // Printing from a copy keeps the table lock free while text is written to the session.
    acl_entry e;
    qel_epon_acl_entry_get(id, &e);
    if (!e.exists) return kAbsent;
    print_rule(cli, id, e);
    return 0;
}

uint32_t qel_epon_acl_matching_show(struct cli_context *cli) {
    // The result is dropped on purpose, so ids without a rule leave no line. ACL_ID_MAX must stay
    // below 65535, or the 16-bit counter would wrap and the loop would not end.
    for (uint16_t id = ACL_ID_MIN; id <= ACL_ID_MAX; id++) qel_epon_acl_print(cli, id);
    return 0;
}

uint32_t qel_epon_print_action_param(struct cli_context *cli, const struct acl_binding *b) {
    if (!b) return APP_INVALID_PARAM;
    cli_out(cli, "%s precedence %d acl %d ", b->direction ? "downstream" : "upstream",
            b->precedence, b->acl_id);
    if (b->cos < 255) cli_out(cli, "cos %d ", b->cos);
    if (b->remark_8021p < 255) cli_out(cli, "8021p %d ", b->remark_8021p);
    if (b->remark_dscp != 256) cli_out(cli, "dscp %d ", b->remark_dscp / 4);
    // The deny commands store 254, and any value below the default 255 prints as deny.
    if (b->forward < 255) cli_out(cli, "deny ");
    print_tag_action(cli, b->top_tag_act, "top", b->vlan_id);
    print_tag_action(cli, b->inner_tag_act, "inner", b->vlan_id);
    cli_out(cli, " \r\n");
    return 0;
}

// Walks chassis slot 0, whose ports and ONUs are numbered from 0 in the driver and from 1 in the
// text. The configure node reads these lines back, so prefix and order of numbers must agree with
// its handlers.
uint32_t qel_epon_acl_bind_cfg_show(struct cli_context *cli, uint32_t *count) {
    uint32_t n = 0;
    for (uint32_t p = 0; p < kPorts; p++)
        for (uint32_t i = 0; i < ACL_PORT_SLOTS; i++) {
            acl_binding_req r{};
            r.index = i;
            if (qel_epon_acl_port_acl_binding_get(0, p, &r) != 0) continue;
            cli_out(cli, "traffic-modify pon-port 0/%d %d ", 0, static_cast<int>(p + 1));
            qel_epon_print_action_param(cli, &r.binding);
            n++;
        }
    for (uint32_t p = 0; p < kPorts; p++)
        for (uint32_t o = 0; o < kOnus; o++)
            for (uint32_t i = 0; i < ACL_ONU_SLOTS; i++) {
                acl_binding_req r{};
                r.index = i;
                uint32_t rc = qel_epon_acl_onu_acl_binding_get(0, p, o, &r);
                // An ONU that is not there, or a driver without ONU bindings, has no slots.
                if (rc == APP_ONT_NOT_EXIST || rc == APP_NOT_SUPPORT) break;
                // Another failure concerns just this slot, so later slots are still tried; the
                // break above gives up on this ONU and goes on to the next.
                if (rc != 0) continue;
                cli_out(cli, "traffic-modify ont 0/%d %d %d ", 0, static_cast<int>(p + 1),
                        static_cast<int>(o + 1));
                qel_epon_print_action_param(cli, &r.binding);
                n++;
            }
    if (count) *count = n;
    return 0;
}

void qel_epon_acl_bind_cfg_write(struct cli_context *cli) {
    // Rules go first: a restored binding raises the use count, after which the rule's own lines
    // would be refused as in use.
    qel_epon_acl_matching_show(cli);
    qel_epon_acl_bind_cfg_show(cli, nullptr);
}

} // extern "C"
