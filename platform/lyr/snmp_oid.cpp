// OID order and the scalar instance match the MIB handlers share.
#include "platform/lyr/snmp.h"

#include <cstring>

extern "C" {

// Sorts OIDs element by element, where an OID that is a prefix of another comes first, and uses
// that order to match a request against one scalar. The match helper appends instance 0 to the
// variable's own OID, takes an exact request only when it is equal and any other only when it
// sorts before, then writes that instance back as the answer.
int oid_compare(const lyr_oid *a, size_t alen, const lyr_oid *b, size_t blen) {
    if (!a) alen = 0;
    if (!b) blen = 0;
    size_t n = alen < blen ? alen : blen;
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    if (alen == blen) return 0;
    return alen < blen ? -1 : 1;
}

int snmp_header_generic(struct snmp_variable_entry *vp, lyr_oid *name, size_t *length, int exact,
                        size_t *var_len, lyr_write_method *write_method) {
    // The strict bound leaves one free element in inst for the trailing 0.
    if (!vp || !name || !length || vp->namelen >= LYR_SNMP_MAX_OID_LEN) return LYR_MATCH_FAILED;
    lyr_oid inst[LYR_SNMP_MAX_OID_LEN];
    memcpy(inst, vp->name, vp->namelen * sizeof(lyr_oid));
    inst[vp->namelen] = 0;
    size_t ilen = vp->namelen + 1u;
    size_t rlen = *length > LYR_SNMP_MAX_OID_LEN ? LYR_SNMP_MAX_OID_LEN : *length;
    int c = oid_compare(name, rlen, inst, ilen);
    // A cut request still sorts as the longer one it was.
    if (c == 0 && *length > rlen) c = 1;
    // With instance 1.3.0, a non-exact request for 1.3 succeeds, while one for 1.3.0 fails because
    // the scalar has nothing after it.
    if ((exact && c != 0) || (!exact && c >= 0)) return LYR_MATCH_FAILED;
    memcpy(name, inst, ilen * sizeof(lyr_oid));
    *length = ilen;
    if (write_method) *write_method = nullptr;
    if (var_len) *var_len = 4;
    return LYR_MATCH_SUCCEEDED;
}

} // extern "C"
