// The classification table with its semaphore, the use and bind counters, and the binding of
// rules to ONU Ethernet ports through the adapter. The semaphore is never held across an
// adapter call and is the last lock taken.
#include <errno.h>
#include <semaphore.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ponDaemon.h"
#include "driver/eponCmdId.h"
#include "driver/epon_drv_onu_cfg.h"
#include "driver/hwAdapter.h"
#include "onu/classif.h"

namespace {

// Keeps a fixed array of 500 classifications, found by id, and answers each change with a numeric
// code, 0 when it was done. Table access goes through Lock, which fails until
// qel_epon_classif_module_init has run, so that call must come first. The use count of an entry
// and the bind count of a rule protect them: adding or deleting a match is refused while either is
// above zero. What a port has bound is not stored here but read through the adapter as an id and
// an eight-bit rule mask, and the bind and no-bind calls keep the bind counts in step with it.
constexpr uint32_t kBadPort = 4;
// The semaphore could not be taken or the table does not exist yet; the two counter increments
// also return it for a count that is full.
constexpr uint32_t kLocked = 5;
// The port or rule already has what was asked for, so nothing was changed.
constexpr uint32_t kSame = 8;
constexpr uint32_t kBadId = 102;
// A use count above zero blocks the change; the plain rule init and destroy calls also answer it
// for a rule with bindings.
constexpr uint32_t kUsed = 103;
constexpr uint32_t kRuleBound = 104;
constexpr uint32_t kBadRule = 105;
constexpr uint32_t kBadMatch = 106;
constexpr uint32_t kPrecedenceTaken = 107;
constexpr uint32_t kMatchesFull = 108;
constexpr uint32_t kAbsent = 109;
constexpr uint32_t kRuleInvalid = 110;
constexpr uint32_t kMatchInvalid = 111;
// The port has no classification, or the rule's bit is not set in its mask.
constexpr uint32_t kNotBound = 113;

// Null until module init succeeds, and Lock takes that as the sign that there is no table to
// guard.
classif_entry *eponOnuClassifInfo = nullptr;
sem_t classifSem;

// Must pass before rec is called, which does no check of its own.
bool id_ok(uint16_t id) {
    return id >= CLASSIF_ID_MIN && id <= CLASSIF_ID_MAX;
}
// Rules are numbered from 1 here, while the rule array and the mask bits start at 0, hence the
// rule - 1 throughout.
bool rule_ok(uint8_t rule) {
    return rule >= 1 && rule <= CLASSIF_RULES;
}

// Id 9000 is index 0 and 9499 is index 499. The reference points into the shared table, so use it
// only while a Lock is held.
classif_entry &rec(uint16_t id) {
    return eponOnuClassifInfo[id - CLASSIF_ID_MIN];
}

// classifSem held for the scope; ok is false when it could not be taken.
struct Lock {
    bool ok = false;
    Lock() {
        // Without a table the semaphore has not been initialised either, so neither it nor the
        // entries may be touched.
        if (!eponOnuClassifInfo) return;
        int rc;
        // A signal can end sem_wait early with EINTR; that is no failure, so the wait starts
        // again.
        do rc = sem_wait(&classifSem);
        while (rc != 0 && errno == EINTR);
        ok = rc == 0;
    }
    ~Lock() {
        // Posts only what was taken; an extra post would let two holders into the table at once.
        if (ok) sem_post(&classifSem);
    }
    // A copy would post the semaphore a second time when it is destroyed.
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;
};

// A rule can be valid and still have no match, for instance after its last match was deleted, so
// the counters test this as well as the valid flag.
bool rule_has_match(const classif_rule &r) {
    for (const classif_match &m : r.match)
        if (m.valid) return true;
    return false;
}

bool any_rule_bound(const classif_entry &e) {
    for (const classif_rule &r : e.rule)
        if (r.bind_count != 0) return true;
    return false;
}

// The table functions with port arguments call this before the adapter. It also keeps port and onu
// small enough for the casts to uint8_t that follow.
bool port_ok(uint32_t slot, uint32_t port, uint32_t onu) {
    return slot == 0 && port < 8 && onu < 64;
}

uint8_t port_id(uint32_t slot, uint32_t port) {
    return static_cast<uint8_t>(slot * 8 + port);
}

// The port's Ethernet configuration (ONU-port get 200) with its binding.
uint32_t port_binding(uint32_t slot, uint32_t port, uint32_t onu, uint32_t eth, uint16_t &id,
                      uint8_t &mask) {
    // id and mask are written only when the read succeeds. An id of 0 means that the port has no
    // classification. Call it without a Lock, as it goes to the adapter.
    onu_eth_port_cfg cfg{};
    uint32_t rc = qel_epon_hw_onu_port_get(port_id(slot, port), static_cast<uint8_t>(onu),
                                           static_cast<uint8_t>(eth), ONU_PORT_GET_ETH_CFG, &cfg);
    if (rc != 0) return rc;
    id = cfg.classif_id;
    mask = cfg.classif_rules;
    return 0;
}

// The smallest precedence that no other valid rule of the port's mask has.
bool precedence_taken(const classif_entry &e, uint8_t rule, uint8_t mask, uint8_t precedence) {
    for (uint8_t r = 1; r <= CLASSIF_RULES; r++) {
        // The rule itself is skipped, so it may keep its own precedence, and so are rules outside
        // the mask. With mask 0x05 and rule 1, just rule 3 is compared.
        if (r == rule || !(mask & (1u << (r - 1)))) continue;
        const classif_rule &o = e.rule[r - 1];
        if (o.valid && o.precedence == precedence) return true;
    }
    return false;
}

// The checks every port operation starts with, then the port's binding.
uint32_t port_prologue(uint32_t slot, uint32_t port, uint32_t onu, uint32_t eth, uint16_t id,
                       uint8_t rule, uint16_t &bound_id, uint8_t &mask) {
    // The cheap range checks come before the adapter call, and their order decides which code is
    // returned when several arguments are bad.
    if (!port_ok(slot, port, onu)) return kBadPort;
    if (!id_ok(id)) return kBadId;
    if (!rule_ok(rule)) return kBadRule;
    return port_binding(slot, port, onu, eth, bound_id, mask);
}

// 103, 109, 110 for a treatment change of a rule.
uint32_t treatment_checks(const classif_entry &e, uint8_t rule) {
    // Needs the Lock held and a rule already checked to be 1-8. Use is tested first, so an entry
    // in use answers 103 whatever the state of the rule.
    if (e.use_count != 0) return kUsed;
    if (!e.valid) return kAbsent;
    if (!e.rule[rule - 1].valid) return kRuleInvalid;
    return 0;
}

// A treatment change of one rule the port has bound: the port checks, the table lock, the
// treatment checks and the binding, then apply(entry, rule, the port's rule mask).
template <typename F>
uint32_t with_bound_rule(uint32_t slot, uint32_t port, uint32_t onu, uint32_t eth, uint16_t id,
                         uint8_t rule, F apply) {
    uint16_t bound = 0;
    uint8_t mask = 0;
    // The binding is fetched before the Lock is taken, so the mask handed to apply is the port's
    // state at that earlier moment.
    if (uint32_t rc = port_prologue(slot, port, onu, eth, id, rule, bound, mask)) return rc;
    Lock lk;
    if (!lk.ok) return kLocked;
    classif_entry &e = rec(id);
    if (uint32_t rc = treatment_checks(e, rule)) return rc;
    if (!(mask & (1u << (rule - 1)))) return kNotBound;
    return apply(e, e.rule[rule - 1], mask);
}

} // namespace

extern "C" {

// Indexed by match field number, so the order must follow the CLASSIF_F_ values: 3 gives vlan-id
// and 12 gives ip-version. The last six have a name but no constant in the header.
const char *const classif_field_name[CLASSIF_F_COUNT] = {
    "dst-mac",  "src-mac",       "cos",           "vlan-id",       "eth-type",
    "dst-ip",   "src-ip",        "protocol",      "dscp-v4",       "dscp-v6",
    "src-port", "dst-port",      "ip-version",    "ipv6-flow-lbl", "ipv6-dst",
    "ipv6-src", "ipv6-dst-pref", "ipv6-src-pref", "ipv6-next-hd"};
// Indexed by the op of a match, 0 to 7; classif_op_symbol must keep the same order, as 4 is
// greater-or-equal here and >= there.
const char *const classif_op_name[8] = {"never-match",      "equal",  "not-equal", "less-or-equal",
                                        "greater-or-equal", "exists", "not-exist", "always-match"};
const char *const classif_op_symbol[8] = {"F", "==", "!=", "<=", ">=", "exists", "!exist", "T"};

uint32_t qel_epon_classif_module_init(void) {
    // A repeated call keeps the table and its contents.
    if (eponOnuClassifInfo) return 0;
    // calloc zeroes the entries, so each id starts out absent with its counts at zero.
    auto *t = static_cast<classif_entry *>(calloc(CLASSIF_ID_COUNT, sizeof(classif_entry)));
    // sem_init is not reached when the allocation failed, and free accepts the null pointer then.
    if (!t || sem_init(&classifSem, 0, 1) != 0) {
        free(t);
        zlog_err(ponm, "Create classifSem failed");
        return 1;
    }
    // Set last: once the pointer is visible, Lock will wait on the semaphore, which must be ready
    // by then.
    eponOnuClassifInfo = t;
    return 0;
}

// Makes an empty valid entry, for an absent id as well as for an existing one, whose rules are
// then wiped. It does not create rules; the first match added to a rule does that.
uint32_t qel_epon_classif_entry_init(uint16_t id) {
    if (!id_ok(id)) return kBadId;
    Lock lk;
    if (!lk.ok) return kLocked;
    classif_entry &e = rec(id);
    if (e.use_count != 0) return kUsed;
    e = classif_entry{};
    e.valid = 1;
    return 0;
}

// Returns the entry to its all-zero, absent state. An id in range that is already absent answers
// 102, not the 109 used by the rule functions.
uint32_t qel_epon_classif_entry_destroy(uint16_t id) {
    if (!id_ok(id)) return kBadId;
    Lock lk;
    if (!lk.ok) return kLocked;
    classif_entry &e = rec(id);
    if (!e.valid) return kBadId;
    if (e.use_count != 0) return kUsed;
    if (any_rule_bound(e)) return kRuleBound;
    e = classif_entry{};
    return 0;
}

// Also 0 for a bad id or an unavailable table. The Lock is gone when the answer arrives, so a
// caller that goes on to change the entry must still heed the code of that call.
int qel_epon_classif_entry_check_exist(uint16_t id) {
    if (!id_ok(id)) return 0;
    Lock lk;
    // lk.ok is tested first because rec must not run without a table.
    return lk.ok && rec(id).valid ? 1 : 0;
}

int qel_epon_classif_entry_check_used(uint16_t id) {
    if (!id_ok(id)) return 0;
    Lock lk;
    return lk.ok && rec(id).use_count != 0 ? 1 : 0;
}

// Looks at the rule's own flag and not at that of the entry.
int qel_epon_classif_rule_check_exist(uint16_t id, uint8_t rule) {
    if (!id_ok(id) || !rule_ok(rule)) return 0;
    Lock lk;
    return lk.ok && rec(id).rule[rule - 1].valid ? 1 : 0;
}

int qel_epon_classif_rule_check_used(uint16_t id, uint8_t rule) {
    if (!id_ok(id) || !rule_ok(rule)) return 0;
    Lock lk;
    return lk.ok && rec(id).rule[rule - 1].bind_count != 0 ? 1 : 0;
}

// Stores the match in the first free slot. Deleting leaves gaps, so after match 2 of 3 is deleted
// the next one added becomes match 2.
uint32_t qel_epon_classif_rule_match_add(uint16_t id, uint8_t rule, const struct classif_match *m) {
    if (!id_ok(id)) return kBadId;
    if (!rule_ok(rule)) return kBadRule;
    if (!m) return APP_INVALID_PARAM;
    Lock lk;
    if (!lk.ok) return kLocked;
    classif_entry &e = rec(id);
    classif_rule &r = e.rule[rule - 1];
    if (r.bind_count != 0) return kRuleBound;
    if (e.use_count != 0) return kUsed;
    if (!e.valid) return kAbsent;
    for (classif_match &slot : r.match) {
        if (slot.valid) continue;
        // Set only once a free slot is found. The first match thus brings the rule into being,
        // with queue, precedence and mark as they stand in the record.
        r.valid = 1;
        slot.field = m->field;
        memcpy(slot.value, m->value, sizeof slot.value);
        slot.op = m->op;
        slot.valid = 1;
        zlog_debug(ponm, "[OCFG] classification %d rule %d add match", id, rule);
        return 0;
    }
    return kMatchesFull;
}

// Clears one slot without moving the others, so several matches can be deleted by number one after
// another. The rule stays valid when its last match goes, but it can then not be bound.
uint32_t qel_epon_classif_rule_match_del(uint16_t id, uint8_t rule, uint8_t match) {
    if (!id_ok(id)) return kBadId;
    if (!rule_ok(rule)) return kBadRule;
    if (match < 1 || match > CLASSIF_MATCHES) return kBadMatch;
    Lock lk;
    if (!lk.ok) return kLocked;
    classif_entry &e = rec(id);
    classif_rule &r = e.rule[rule - 1];
    if (e.use_count != 0) return kUsed;
    if (!e.valid) return kAbsent;
    if (r.bind_count != 0) return kRuleBound;
    if (!r.valid) return kRuleInvalid;
    if (!r.match[match - 1].valid) return kMatchInvalid;
    r.match[match - 1] = classif_match{};
    zlog_debug(ponm, "[OCFG] classification %d rule %d del match", id, rule);
    return 0;
}

// The guarded way to remove a rule with its matches and treatment: entry in use, rule bound, entry
// absent and rule absent each have their own code. qel_epon_classif_rule_destroy checks the
// binding alone and succeeds on an empty rule.
uint32_t qel_epon_classif_rule_del(uint16_t id, uint8_t rule) {
    if (!id_ok(id)) return kBadId;
    if (!rule_ok(rule)) return kBadRule;
    Lock lk;
    if (!lk.ok) return kLocked;
    classif_entry &e = rec(id);
    classif_rule &r = e.rule[rule - 1];
    if (e.use_count != 0) return kUsed;
    if (r.bind_count != 0) return kRuleBound;
    if (!e.valid) return kAbsent;
    if (!r.valid) return kRuleInvalid;
    r = classif_rule{};
    return 0;
}

// Leaves a valid rule with no match, whatever it held before. It looks at the bind count but not
// at the entry's flag or use count.
uint32_t qel_epon_classif_rule_init(uint16_t id, uint8_t rule) {
    if (!id_ok(id)) return kBadId;
    if (!rule_ok(rule)) return kBadRule;
    Lock lk;
    if (!lk.ok) return kLocked;
    classif_rule &r = rec(id).rule[rule - 1];
    if (r.bind_count != 0) return kUsed;
    r = classif_rule{};
    r.valid = 1;
    printf("classification acl %d rule %d init\r\n", id, rule);
    return 0;
}

uint32_t qel_epon_classif_rule_destroy(uint16_t id, uint8_t rule) {
    if (!id_ok(id)) return kBadId;
    if (!rule_ok(rule)) return kBadRule;
    Lock lk;
    if (!lk.ok) return kLocked;
    classif_rule &r = rec(id).rule[rule - 1];
    if (r.bind_count != 0) return kUsed;
    r = classif_rule{};
    printf("classification acl %d rule %d destroy \r\n", id, rule);
    return 0;
}

// Copies the rule even when it is not valid, so the caller must look at the valid flag of the
// copy.
uint32_t qel_epon_classif_rule_get(uint16_t id, uint8_t rule, struct classif_rule *out) {
    if (!id_ok(id)) return kBadId;
    if (!rule_ok(rule)) return kBadRule;
    if (!out) return APP_INVALID_PARAM;
    Lock lk;
    if (!lk.ok) return kLocked;
    *out = rec(id).rule[rule - 1];
    return 0;
}

// Gives a copy made under the Lock, which lets callers print or send it without holding the
// semaphore. An absent entry also returns 0, with valid at 0.
uint32_t qel_epon_classif_entry_get(uint16_t id, struct classif_entry *out) {
    if (!id_ok(id)) return kBadId;
    if (!out) return APP_INVALID_PARAM;
    Lock lk;
    if (!lk.ok) return kLocked;
    *out = rec(id);
    return 0;
}

uint32_t qel_epon_classif_rule_entry_get(uint16_t id, uint8_t mask, struct classif_entry *out) {
    if (!id_ok(id)) return kBadId;
    if (!out) return APP_INVALID_PARAM;
    Lock lk;
    if (!lk.ok) return kLocked;
    // Stored and copied under one Lock, so the copy carries this caller's mask and not one from a
    // call in between.
    rec(id).port_rule_mask = mask;
    *out = rec(id);
    return 0;
}

uint32_t qel_epon_classif_counter_plus(uint16_t id) {
    if (!id_ok(id)) return kBadId;
    Lock lk;
    if (!lk.ok) return kLocked;
    classif_entry &e = rec(id);
    if (!e.valid) return kAbsent;
    bool usable = false;
    // One valid rule with one valid match is enough; empty rules beside it do no harm.
    for (const classif_rule &r : e.rule) usable = usable || (r.valid && rule_has_match(r));
    if (!usable) return kRuleInvalid;
    // A byte counts the uses; one more than it holds is refused, never wrapped.
    if (e.use_count == UINT8_MAX) return kLocked;
    e.use_count++;
    zlog_debug(ponm, "[OCFG] classification %d counter plus.", id);
    return 0;
}

uint32_t qel_epon_classif_counter_minus(uint16_t id) {
    if (!id_ok(id)) return kBadId;
    Lock lk;
    if (!lk.ok) return kLocked;
    classif_entry &e = rec(id);
    if (!e.valid) return kAbsent;
    // At zero it stays there and still reports success, as a byte would otherwise wrap to 255 and
    // lock the entry against edits.
    if (e.use_count > 0) e.use_count--;
    zlog_debug(ponm, "[OCFG] classification %d counter minus.", id);
    return 0;
}

// Counts one more port for the rule. While the count is above zero the match and rule deletions
// refuse, so a bound rule keeps the match that was required here.
uint32_t qel_epon_classif_rule_counter_plus(uint16_t id, uint8_t rule) {
    if (!id_ok(id)) return kBadId;
    if (!rule_ok(rule)) return kBadRule;
    Lock lk;
    if (!lk.ok) return kLocked;
    classif_entry &e = rec(id);
    if (!e.valid) return kAbsent;
    classif_rule &r = e.rule[rule - 1];
    if (!r.valid || !rule_has_match(r)) return kRuleInvalid;
    if (r.bind_count == UINT8_MAX) return kLocked;
    r.bind_count++;
    return 0;
}

uint32_t qel_epon_classif_rule_counter_minus(uint16_t id, uint8_t rule) {
    if (!id_ok(id)) return kBadId;
    if (!rule_ok(rule)) return kBadRule;
    Lock lk;
    if (!lk.ok) return kLocked;
    classif_entry &e = rec(id);
    if (!e.valid) return kAbsent;
    classif_rule &r = e.rule[rule - 1];
    // The same test as for counting up. Match and rule deletion refuse a bound rule, so they
    // cannot take away the match this test needs.
    if (!r.valid || !rule_has_match(r)) return kRuleInvalid;
    if (r.bind_count > 0) r.bind_count--;
    return 0;
}

uint32_t qel_epon_classif_bind_get(uint32_t slot, uint32_t port, uint32_t onu, uint32_t eth,
                                   uint16_t *id, uint8_t *mask) {
    if (!port_ok(slot, port, onu)) return kBadPort;
    uint16_t i = 0;
    uint8_t m = 0;
    uint32_t rc = port_binding(slot, port, onu, eth, i, m);
    if (rc != 0) return rc;
    // The adapter read succeeded, but the port has no classification; the outputs stay untouched.
    if (i == 0) return kNotBound;
    // Either output may be null when the caller needs just the other.
    if (id) *id = i;
    if (mask) *mask = m;
    return 0;
}

// Passes the adapter's answer on as it is; unlike qel_epon_classif_bind_get it does not turn an id
// of 0 into 113.
uint32_t qel_epon_onucfg_eth_classif_bind_get(uint32_t slot, uint32_t port, uint32_t onu,
                                              uint32_t eth, uint16_t *id) {
    if (!port_ok(slot, port, onu)) return kBadPort;
    return qel_epon_hw_onu_port_get(port_id(slot, port), static_cast<uint8_t>(onu),
                                    static_cast<uint8_t>(eth), ONU_PORT_GET_CLASSIFICATION, id);
}

uint32_t qel_epon_onucfg_eth_classif_bind_get_remote(uint32_t slot, uint32_t port, uint32_t onu,
                                                     uint32_t eth, struct classif_entry *out) {
    if (!port_ok(slot, port, onu)) return kBadPort;
    return qel_epon_hw_onu_port_get(port_id(slot, port), static_cast<uint8_t>(onu),
                                    static_cast<uint8_t>(eth), ONU_PORT_GET_CLASSIF_LIVE, out);
}

// Gives a rule its default treatment before it is bound: no priority mark, queue 0 and the lowest
// free precedence. It does not bind; qel_epon_classif_rule_bind does that afterwards.
uint32_t qel_epon_classif_bind_rule_init(uint32_t slot, uint32_t port, uint32_t onu, uint32_t eth,
                                         uint16_t id, uint8_t rule) {
    uint16_t bound = 0;
    uint8_t mask = 0;
    if (uint32_t rc = port_prologue(slot, port, onu, eth, id, rule, bound, mask)) return rc;
    Lock lk;
    if (!lk.ok) return kLocked;
    // Leaves the treatment of a rule that is already bound here alone instead of resetting it to
    // the defaults.
    if (bound == id && (mask & (1u << (rule - 1)))) return kSame;
    classif_entry &e = rec(id);
    classif_rule &r = e.rule[rule - 1];
    r.pri_mark = 255;
    r.queue = 0;
    // If the mask holds rules 1 and 2 with precedences 0 and 1, rule 3 gets 2. At most seven other
    // rules can take a value, so the search ends at 7 or below.
    uint32_t p = 0;
    while (p < 255 && precedence_taken(e, rule, mask, static_cast<uint8_t>(p))) p++;
    r.precedence = static_cast<uint8_t>(p);
    return 0;
}

uint32_t qel_epon_classif_rule_bind(uint32_t slot, uint32_t port, uint32_t onu, uint32_t eth,
                                    uint16_t id, uint8_t rule) {
    if (!port_ok(slot, port, onu)) return kBadPort;
    if (!id_ok(id)) return kBadId;
    if (!rule_ok(rule)) return kBadRule;
    // Counted before the adapter is asked, because no Lock is held during that call: the count
    // already keeps others from deleting the rule or its matches. Each later exit without a new
    // binding takes it back.
    if (uint32_t rc = qel_epon_classif_rule_counter_plus(id, rule)) return rc;
    uint16_t bound = 0;
    uint8_t mask = 0;
    uint32_t rc = port_binding(slot, port, onu, eth, bound, mask);
    // A binding that exists has been counted before, so the count just added must go or the rule
    // could never return to zero.
    if (rc == 0 && bound == id && (mask & (1u << (rule - 1)))) {
        qel_epon_classif_rule_counter_minus(id, rule);
        return kSame;
    }
    if (rc == 0) {
        classif_bind_req req{id, rule};
        rc = qel_epon_hw_onu_port_set(port_id(slot, port), static_cast<uint8_t>(onu),
                                      static_cast<uint8_t>(eth), ONU_PORT_SET_CLASSIF_RULE, &req);
    }
    if (rc != 0) {
        qel_epon_classif_rule_counter_minus(id, rule);
        return rc;
    }
    // The port now has another classification, so the old one loses a binding for each rule in the
    // mask read before the change. If 9001 was bound with mask 0x05, its rules 1 and 3 each count
    // one down.
    if (bound != 0 && bound != id)
        for (uint8_t r = 1; r <= CLASSIF_RULES; r++)
            if (mask & (1u << (r - 1))) qel_epon_classif_rule_counter_minus(bound, r);
    return 0;
}

uint32_t qel_epon_classif_rule_no_bind(uint32_t slot, uint32_t port, uint32_t onu, uint32_t eth,
                                       uint16_t id, uint8_t rule) {
    uint16_t bound = 0;
    uint8_t mask = 0;
    if (uint32_t rc = port_prologue(slot, port, onu, eth, id, rule, bound, mask)) return rc;
    if (bound != id || !(mask & (1u << (rule - 1)))) return kNotBound;
    classif_bind_req req{id, rule};
    uint32_t rc =
        qel_epon_hw_onu_port_set(port_id(slot, port), static_cast<uint8_t>(onu),
                                 static_cast<uint8_t>(eth), ONU_PORT_SET_CLASSIF_RULE_CLEAR, &req);
    // The count drops only after the adapter has cleared the binding; on failure the rule stays
    // counted as bound.
    if (rc != 0) return rc;
    // The port is already cleared here, so a refused count decides about the log line but not
    // about the result.
    if (qel_epon_classif_rule_counter_minus(id, rule) == 0)
        zlog_debug(ponm, "[OCFG] classification %d rule %d no bind.", id, rule);
    return 0;
}

uint32_t qel_epon_classif_rule_set(uint32_t slot, uint32_t port, uint32_t onu, uint32_t eth,
                                   uint16_t id, uint8_t rule, uint8_t precedence, uint8_t queue,
                                   uint8_t pri_mark) {
    uint16_t bound = 0;
    uint8_t mask = 0;
    if (uint32_t rc = port_prologue(slot, port, onu, eth, id, rule, bound, mask)) return rc;
    Lock lk;
    if (!lk.ok) return kLocked;
    classif_entry &e = rec(id);
    if (uint32_t rc = treatment_checks(e, rule)) return rc;
    classif_rule &r = e.rule[rule - 1];
    bool bound_here = bound == id && (mask & (1u << (rule - 1)));
    // Equal values count as no change only for a rule bound here. For one not bound yet the call
    // returns 0, so that the caller can go on and bind it.
    if (bound_here && r.precedence == precedence && r.queue == queue && r.pri_mark == pri_mark)
        return kSame;
    // Checked before the first field is written, so a refusal leaves all three as they were.
    if (precedence_taken(e, rule, mask, precedence)) return kPrecedenceTaken;
    r.precedence = precedence;
    r.queue = queue;
    r.pri_mark = pri_mark;
    return 0;
}

uint32_t qel_epon_classif_rule_precedence_set(uint32_t slot, uint32_t port, uint32_t onu,
                                              uint32_t eth, uint16_t id, uint8_t rule,
                                              uint8_t precedence) {
    return with_bound_rule(slot, port, onu, eth, id, rule,
                           [&](classif_entry &e, classif_rule &r, uint8_t mask) -> uint32_t {
                               // The rule's own value does not count as taken, so setting the same
                               // precedence again returns 0, where the mark and queue setters
                               // answer 8.
                               if (precedence_taken(e, rule, mask, precedence))
                                   return kPrecedenceTaken;
                               r.precedence = precedence;
                               return 0;
                           });
}

uint32_t qel_epon_classif_rule_pri_mark_set(uint32_t slot, uint32_t port, uint32_t onu,
                                            uint32_t eth, uint16_t id, uint8_t rule,
                                            uint8_t pri_mark) {
    return with_bound_rule(slot, port, onu, eth, id, rule,
                           [&](classif_entry &, classif_rule &r, uint8_t) -> uint32_t {
                               if (r.pri_mark == pri_mark) return kSame;
                               r.pri_mark = pri_mark;
                               return 0;
                           });
}

uint32_t qel_epon_classif_rule_q_mapped_set(uint32_t slot, uint32_t port, uint32_t onu,
                                            uint32_t eth, uint16_t id, uint8_t rule,
                                            uint8_t queue) {
    return with_bound_rule(slot, port, onu, eth, id, rule,
                           [&](classif_entry &, classif_rule &r, uint8_t) -> uint32_t {
                               if (r.queue == queue) return kSame;
                               r.queue = queue;
                               return 0;
                           });
}

} // extern "C"
