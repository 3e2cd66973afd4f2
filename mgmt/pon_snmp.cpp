// The sub-agent's start and the row-index functions of the MIB tables.
#include "mgmt/pon_snmp_frame.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" {

// Root of the MIB. Element 6 is only a default until pon_snmp_init overwrites it, so an OID copied
// from here earlier keeps the default enterprise number.
oid pon_oid[9] = {1, 3, 6, 1, 4, 1, PON_SNMP_ENTERPRISE_DEFAULT, 2, 3};
struct lyr_ctx *pon_lc;

uint32_t pon_snmp_enterprise(struct lyr_ctx *lc) {
    const char *s = getenv("PON_SNMP_ENTERPRISE");
    if (!s || !*s) return PON_SNMP_ENTERPRISE_DEFAULT;
    char *end = nullptr;
    // strtoull sets errno on overflow but never clears it, so a stale value would make a good
    // number look bad.
    errno = 0;
    unsigned long long v = strtoull(s, &end, 10);
    // The first character must be a digit because strtoull also takes leading blanks and signs:
    // "-1" would wrap to a huge value. "12x" is refused because end stops at the x.
    if (errno || *end || s[0] < '0' || s[0] > '9' || v == 0 || v > UINT32_MAX) {
        zlog_err(lc, "PON_SNMP_ENTERPRISE \"%s\" is not a number 1-4294967295; using %u", s,
                 PON_SNMP_ENTERPRISE_DEFAULT);
        return PON_SNMP_ENTERPRISE_DEFAULT;
    }
    return static_cast<uint32_t>(v);
}

// The caller's array needs room for 11 elements: the nine of the root, then a and b.
void pon_snmp_group_oid(oid *group_oid, uint32_t a, uint32_t b) {
    memcpy(group_oid, pon_oid, sizeof pon_oid);
    group_oid[9] = a;
    group_oid[10] = b;
}

void pon_snmp_init(struct lyr_ctx *lc) {
    // Must come before the init calls below, so that whatever they build from pon_oid carries the
    // configured number.
    pon_oid[6] = pon_snmp_enterprise(lc);
    // The result can be ignored: send_cmd_rcv_snmp connects again whenever there is no socket.
    connect_snmp_socket();
    // Nothing here stops the start-up; a sub-agent that cannot start is only logged.
    if (snmp_init(lc, pon_oid, 9) != 0) zlog_err(lc, "SNMP sub-agent cannot be prepared");
    init_oltObjects(lc);
    init_boardObjects(lc);
    init_powerObjects(lc);
    init_fanObjects(lc);
    init_fileTransferManagement(lc);
    init_ponPortInfoTable(lc);
    init_onuInfoTable(lc);
    init_onuPonPortOpticalTransmissionPropertyTable(lc);
    init_onuCapabilityTable(lc);
    init_slaTable(lc);
    init_onuAuthenticationManagement(lc);
    init_uniAttributeTable(lc);
    init_uniMacAddressManagement(lc);
    init_uniTrunkManagement(lc);
    init_uniPortRateLimitTable(lc);
    init_uniMirrorTable(lc);
    init_uniBroadcastStormSuppressionTable(lc);
    init_uniExtAttributeTable(lc);
    if (snmp_start(lc) != 0) zlog_err(lc, "SNMP sub-agent cannot be started");
}

} // extern "C"

namespace {

// n-part index: the common rules of the one-, two- and three-part forms.
int index_get(struct snmp_variable_entry *vp, oid *name, size_t *length, int exact, uint32_t *index,
              size_t n) {
    if (!vp || !name || !length || !index) return -1;
    // Zeroed first, so every later return leaves either a full index or all zeros, never a partial
    // one.
    for (size_t i = 0; i < n; ++i) index[i] = 0;
    size_t cl = vp->namelen;
    // Compares no more than the column's own length, so index parts after it do not affect c.
    int c = oid_compare(name, *length < cl ? *length : cl, vp->name, cl);
    if (exact) {
        // An exact request must name the column plus exactly n parts; with a 12-part column and n
        // = 2, only length 14 passes.
        if (c != 0 || *length != cl + n) return -1;
        for (size_t i = 0; i < n; ++i) index[i] = name[cl + i];
        return 0;
    }
    // The name already lies past this column, so no row here can follow it.
    if (c > 0) return -1;
    if (c < 0) {
        // A name before the column is moved to the column itself; the zero index then means
        // "before the first row".
        memcpy(name, vp->name, cl * sizeof(oid));
        *length = cl;
        return 0;
    }
    // Fewer parts than the index has: start before the first row.
    if (*length >= cl + n) {
        // Parts beyond the n-th are ignored here, unlike in the exact case.
        for (size_t i = 0; i < n; ++i) index[i] = name[cl + i];
    }
    return 0;
}

int index_set(struct snmp_variable_entry *vp, oid *name, size_t *length, const uint32_t *index,
              size_t n) {
    // The length is checked before anything is written, so a refused call leaves name untouched.
    if (!vp || !name || !length || !index || vp->namelen + n > LYR_SNMP_MAX_OID_LEN) return -1;
    memcpy(name, vp->name, vp->namelen * sizeof(oid));
    for (size_t i = 0; i < n; ++i) name[vp->namelen + i] = index[i];
    *length = vp->namelen + n;
    return 0;
}

} // namespace

extern "C" {

// Here index comes before exact; the two- and three-part forms take them the other way round.
int pon_snmp_index_get(struct snmp_variable_entry *vp, oid *name, size_t *length, uint32_t *index,
                       int exact) {
    return index_get(vp, name, length, exact, index, 1);
}

int pon_snmp_index_set(struct snmp_variable_entry *vp, oid *name, size_t *length, uint32_t index) {
    return index_set(vp, name, length, &index, 1);
}

int pon_snmp_two_index_get(struct snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                           uint32_t *index) {
    return index_get(vp, name, length, exact, index, 2);
}

int pon_snmp_two_index_set(struct snmp_variable_entry *vp, oid *name, size_t *length,
                           const uint32_t *index) {
    return index_set(vp, name, length, index, 2);
}

int pon_snmp_three_index_get(struct snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                             uint32_t *index) {
    return index_get(vp, name, length, exact, index, 3);
}

// index must point to three values, the most significant first, since they are appended in array
// order.
int pon_snmp_three_index_set(struct snmp_variable_entry *vp, oid *name, size_t *length,
                             const uint32_t *index) {
    return index_set(vp, name, length, index, 3);
}

} // extern "C"
