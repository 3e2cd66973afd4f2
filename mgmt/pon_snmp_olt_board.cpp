// The single-row OLT and board groups, and the groups that register their OIDs but answer no
// instance (power, fan, file transfer and the UNI groups), accepting writes by type and length.
#include <cstdio>
#include <cstring>

#include <string>

#include "core/storedText.h"
#include "mgmt/pon_snmp_groups.h"

using namespace snmpgrp;

namespace {

const char kNotInt[] = "write to powerObjects not ASN_INTEGER\n";
const char kBadLen[] = "write to powerObjects: bad length\n";

// The single row, index 1: GET takes any one-part index; GETNEXT answers it only from before it.
bool single_row(snmp_variable_entry *vp, oid *name, size_t *length, int exact) {
    uint32_t index = 0;
    if (pon_snmp_index_get(vp, name, length, &index, exact) != 0) return false;
    if (exact) return true;
    // GETNEXT on a name already inside the column with index 1 or more has passed the only row, so
    // the column ends here. A name no longer than the column OID, or one followed by index 0,
    // comes before the row and gets index 1.
    if (*length > vp->namelen && index >= 1) return false;
    return pon_snmp_index_set(vp, name, length, 1) == 0;
}

// Holds at most one entry, under column 2 and index 0, because the host name is the one value of
// this group that a SET applies.
UndoLog g_olt_undo;

// Checks run in both RESERVE1 and ACTION, but the host name is changed in ACTION alone, so a
// request with a bad variable is refused before anything is applied. The other phases just
// maintain g_olt_undo.
int write_oltPropertyTable(int action, uint8_t *var_val, uint8_t var_val_type, size_t var_val_len,
                           uint8_t *, oid *name, size_t name_len, snmp_variable_entry *vp) {
    // The key uses index 0 because the group has a single row. For a column that logged nothing,
    // undo answers no error.
    if (action == UNDO) return g_olt_undo.undo(vp->magic, 0);
    // A request starts with its first phase: what an unfinished one left is dropped.
    if (action == RESERVE1 || action == COMMIT || action == FREE) g_olt_undo.clear();
    if (action != RESERVE1 && action != ACTION) return SNMP_ERR_NOERROR;
    printf("\nname = ");
    for (size_t i = 0; i < name_len; ++i) printf("%d ", static_cast<int>(name[i]));
    printf("\nvp->name = ");
    for (size_t i = 0; i < vp->namelen; ++i) printf("%d ", static_cast<int>(vp->name[i]));
    printf("\n,name_len = %d,vp->namelen = %d \n", static_cast<int>(name_len), vp->namelen);
    printf("action = %d\n", action);
    uint32_t index = 0;
    // pon_snmp_index_get takes the length by pointer, so it works on a copy and name_len keeps the
    // length of the request.
    size_t len = name_len;
    if (pon_snmp_index_get(vp, name, &len, &index, 1) != 0) return SNMP_ERR_GENERR;
    printf("index = %d\n", static_cast<int>(index));
    if (!var_val) return SNMP_ERR_WRONGLENGTH;
    if (vp->magic == 2) {
        if (var_val_type != ASN_OCTET_STR) return SNMP_ERR_WRONGTYPE;
        // Refused whole rather than cut: an empty or a too long name is not set at all.
        switch (stored_text_check(STORED_TEXT_HOST_NAME, reinterpret_cast<const char *>(var_val),
                                  var_val_len)) {
        case STORED_TEXT_OK: break;
        case STORED_TEXT_BAD_LENGTH: return SNMP_ERR_WRONGLENGTH;
        default: return SNMP_ERR_WRONGVALUE;
        }
        if (action != ACTION) return SNMP_ERR_NOERROR;
        // host has room for 63 characters and the terminator. The copy below depends on
        // stored_text_check having refused any longer name, so a larger limit there needs a larger
        // buffer here.
        char host[64], was[256] = "";
        memcpy(host, var_val, var_val_len);
        host[var_val_len] = 0;
        // The old name must be read before host_name_set replaces it. If it cannot be read, the
        // set still goes ahead, but the entry gets no restore function and an undo answers
        // SNMP_ERR_UNDOFAILED.
        bool known = host_name_get(was, sizeof was) == 0;
        // Returning before the log is touched means that a name which was not set has nothing to
        // undo.
        if (host_name_set(host) != 0) return SNMP_ERR_COMMITFAILED;
        // The restore function runs in a later call, when the local buffer is gone, so it captures
        // its own copy of the text.
        std::string old = was;
        if (known)
            g_olt_undo.add(2, 0, [old] { return host_name_set(old.c_str()) == 0; });
        else
            g_olt_undo.add(2, 0, nullptr);
        return SNMP_ERR_NOERROR;
    }
    if (vp->magic == 4) {
        int32_t v = 0;
        int rc = integer_value(var_val, var_val_type, var_val_len, &v, kNotInt, kBadLen);
        if (rc) return rc;
        int low = v & 0xff;
        if (low < 1 || low > 3) {
            printf("write to powerObjects: bad value\n");
            return SNMP_ERR_WRONGVALUE;
        }
    }
    return SNMP_ERR_NOERROR;
}

// Seconds since boot, or no instance when the system does not say.
uint8_t *uptime_word(size_t *var_len) {
    uint32_t s = 0;
    if (!uptime_seconds(&s)) {
        printf("get running time falied.\n");
        return nullptr;
    }
    return word(static_cast<int32_t>(s), var_len);
}

// The row is settled first, then the column picks the value by its registration position. Every
// value passes through word() or text() into shared storage, so a returned pointer holds good just
// until the next answer is built. The write handler is handed out after the row check, for columns
// 2 and 4.
uint8_t *oltPropertyTable(snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                          size_t *var_len, WriteMethod *write_method) {
    if (!single_row(vp, name, length, exact)) return nullptr;
    switch (vp->magic) {
    case 1:
    case 9: return word(1, var_len);
    case 2: {
        *write_method = write_oltPropertyTable;
        // The buffer starts empty, so a failed read that writes nothing answers an empty string
        // rather than stack contents.
        char host[256] = "";
        host_name_get(host, sizeof host);
        return text(host, var_len);
    }
    case 3: return text("Box OLT", var_len);
    case 4: *write_method = write_oltPropertyTable; return word(1, var_len);
    case 5: return uptime_word(var_len);
    case 6:
    case 7:
    case 8: return word(0, var_len);
    case 10: return word(8, var_len);
    default: return nullptr;
    }
}

// Type and length are checked in the first phase and the value is then dropped, which leaves the
// later phases nothing to apply or undo.
int write_boardTable(int action, uint8_t *var_val, uint8_t var_val_type, size_t var_val_len,
                     uint8_t *, oid *, size_t, snmp_variable_entry *vp) {
    if (action != RESERVE1) return SNMP_ERR_NOERROR;
    if (!var_val) return SNMP_ERR_WRONGLENGTH;
    // These are the three columns that init_boardObjects registers as writable and for which
    // boardTable hands out this function. The three places have to change together.
    if (vp->magic == 6 || vp->magic == 13 || vp->magic == 17) {
        int32_t v;
        return integer_value(var_val, var_val_type, var_val_len, &v, kNotInt, kBadLen);
    }
    return SNMP_ERR_NOERROR;
}

// Row first, then column, as in oltPropertyTable. A registered column without a case, such as 11,
// reaches the default and answers no instance.
uint8_t *boardTable(snmp_variable_entry *vp, oid *name, size_t *length, int exact, size_t *var_len,
                    WriteMethod *write_method) {
    if (!single_row(vp, name, length, exact)) return nullptr;
    switch (vp->magic) {
    case 1:
    case 2: return word(0, var_len);
    case 3: return word(5, var_len);
    case 4:
    case 5:
    case 15:
    case 16: return word(1, var_len);
    case 6:
    case 13:
    case 17: *write_method = write_boardTable; return word(1, var_len);
    case 7:
    case 8: return text("V1.1.0", var_len);
    case 9: return text("V1.1.1", var_len);
    case 10: return uptime_word(var_len);
    case 12: return text("2018", var_len);
    case 14: return text("OLT", var_len);
    default: return nullptr;
    }
}

// Placeholder groups: the columns whose writes are checked as INTEGER, per group.
template <int... Checked> bool checked(int c) {
    // The fold joins one comparison per listed number: checked<2, 3>(c) is c == 2 || c == 3. An
    // empty list gives false.
    return ((c == Checked) || ...);
}

// Check is a template argument because a WriteMethod has no parameter for extra context. Each
// group so gets its own function with the plain handler signature. A column that Check does not
// list is accepted with whatever type it carries, as long as there is a value.
template <bool (*Check)(int)>
int write_placeholder(int action, uint8_t *var_val, uint8_t var_val_type, size_t var_val_len,
                      uint8_t *, oid *, size_t, snmp_variable_entry *vp) {
    if (action != RESERVE1) return SNMP_ERR_NOERROR;
    if (!var_val) return SNMP_ERR_WRONGLENGTH;
    if (!Check(vp->magic)) return SNMP_ERR_NOERROR;
    int32_t v;
    return integer_value(var_val, var_val_type, var_val_len, &v, kNotInt, kBadLen);
}

// No instance ever, but a write handler for the writable columns so SETs reach it.
template <WriteMethod W>
uint8_t *placeholder(snmp_variable_entry *vp, oid *, size_t *, int, size_t *,
                     WriteMethod *write_method) {
    // A write handler reaches the agent through the find handler, so it has to be set even though
    // the answer is no instance. Read-only columns leave *write_method as it was.
    if (vp->acl == RWRITE) *write_method = W;
    return nullptr;
}

template <WriteMethod W>
uint8_t *placeholder_scalar(snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                            size_t *var_len, WriteMethod *write_method) {
    // This call also receives write_method and may change it, so it must come before the
    // assignment below. Its result is not needed, as the answer is no instance for a match and a
    // mismatch alike.
    snmp_header_generic(vp, name, length, exact, var_len, write_method);
    if (vp->acl == RWRITE) *write_method = W;
    return nullptr;
}

// Fills the template argument of placeholder for the fan group. All six fan columns are registered
// read-only, so placeholder does not hand it out.
int write_fan_any(int, uint8_t *, uint8_t, size_t, uint8_t *, oid *, size_t,
                  snmp_variable_entry *) {
    return SNMP_ERR_NOERROR;
}

// Makes a pair for a group: name_checks, which tests the column number, and name_write, the
// handler built on it. The numbers are positions in the registration list, not sub-OIDs. For
// example, file_info 14 is the fourteenth row of fileTransferManagement, whose sub-OID is 2.1.5.
#define PH(name, ...)                                                                              \
    bool name##_checks(int c) {                                                                    \
        return checked<__VA_ARGS__>(c);                                                            \
    }                                                                                              \
    constexpr WriteMethod name##_write = write_placeholder<name##_checks>;
PH(power, 5)
PH(file_transfer, 2, 3, 4, 5, 6, 7, 8)
PH(file_info, 14)
PH(uni_attribute, 4, 6, 8, 9)
PH(uni_mac, 5, 6, 7)
PH(uni_mac_scalar, 1, 2)
PH(trunk_config, 2, 3, 4, 5)
PH(trunk_group, 9)
PH(rate_limit, 4, 5, 6, 7, 8, 9, 10)
PH(mirror, 2, 3, 4, 5, 6)
PH(storm, 3, 4, 5, 6, 7, 8, 9, 10, 11)
PH(uni_ext, 3, 4, 6, 7, 8, 9)
#undef PH

constexpr auto I = LYR_ASN_INTEGER;
constexpr auto S = LYR_ASN_OCTET_STR;
constexpr auto G = LYR_ASN_GAUGE;
constexpr auto T = LYR_ASN_TIMETICKS;
constexpr auto IP = LYR_ASN_IPADDRESS;
constexpr auto C = LYR_ASN_COUNTER;
constexpr uint16_t R = RONLY, W = RWRITE;

} // namespace

extern "C" {

// The table function has internal linkage; this C-linkage wrapper is the name that init_oltObjects
// registers and that other files can refer to.
uint8_t *pon_snmp_oltPropertyTable(snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                                   size_t *var_len, WriteMethod *wm) {
    return oltPropertyTable(vp, name, length, exact, var_len, wm);
}
uint8_t *pon_snmp_ravin_boardTable(snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                                   size_t *var_len, WriteMethod *wm) {
    return boardTable(vp, name, length, exact, var_len, wm);
}

// register_group writes one entry per listed row without knowing the array's size, so the size
// here must grow with the list in the init function.
snmp_variable_entry oltObjects_variables[10];
// Eleven parts: the nine of pon_oid, then the two group numbers passed to register_group.
oid oltObjects_variables_oid[11];
// A column's full OID is pon_oid, the group numbers, the sub-OID and then the row index. The host
// name is therefore pon_oid.1.2.1.1.2.1: group 1.2, sub-OID 1.1.2, row 1.
void init_oltObjects(struct lyr_ctx *lc) {
    auto f = pon_snmp_oltPropertyTable;
    register_group(lc, "oltObjects", oltObjects_variables,
                   {{I, R, f, {1, 1, 1}},
                    {S, W, f, {1, 1, 2}},
                    {S, R, f, {1, 1, 3}},
                    {I, W, f, {1, 1, 4}},
                    {T, R, f, {1, 1, 5}},
                    {I, R, f, {1, 1, 6}},
                    {I, R, f, {1, 1, 7}},
                    {I, R, f, {1, 1, 8}},
                    {I, R, f, {1, 1, 9}},
                    {I, R, f, {1, 1, 10}}},
                   oltObjects_variables_oid, 1, 2);
}

snmp_variable_entry boardObjects_variables[17];
oid boardObjects_variables_oid[11];
// The order of the list matters more than the sub-OIDs, because boardTable switches on the
// position. Here both run from 1 to 17, so position and last sub-OID part agree.
void init_boardObjects(struct lyr_ctx *lc) {
    auto f = pon_snmp_ravin_boardTable;
    register_group(lc, "boardObjects", boardObjects_variables,
                   {{I, R, f, {1, 1, 1}},
                    {G, R, f, {1, 1, 2}},
                    {I, R, f, {1, 1, 3}},
                    {I, R, f, {1, 1, 4}},
                    {I, R, f, {1, 1, 5}},
                    {I, W, f, {1, 1, 6}},
                    {S, R, f, {1, 1, 7}},
                    {S, R, f, {1, 1, 8}},
                    {S, R, f, {1, 1, 9}},
                    {T, R, f, {1, 1, 10}},
                    {S, R, f, {1, 1, 11}},
                    {S, R, f, {1, 1, 12}},
                    {I, W, f, {1, 1, 13}},
                    {S, R, f, {1, 1, 14}},
                    {I, R, f, {1, 1, 15}},
                    {I, R, f, {1, 1, 16}},
                    {I, W, f, {1, 1, 17}}},
                   boardObjects_variables_oid, 1, 3);
}

snmp_variable_entry powerObjects_variables[8];
oid powerObjects_variables_oid[11];
// Column 5 is the one writable row and the one number given to PH(power). A column made writable
// here but not added there would take any type.
void init_powerObjects(struct lyr_ctx *lc) {
    auto f = placeholder<power_write>;
    register_group(lc, "powerObjects", powerObjects_variables,
                   {{I, R, f, {1, 1, 1}},
                    {I, R, f, {1, 1, 2}},
                    {I, R, f, {1, 1, 3}},
                    {I, R, f, {1, 1, 4}},
                    {I, W, f, {1, 1, 5}},
                    {I, R, f, {1, 1, 6}},
                    {I, R, f, {1, 1, 7}},
                    {I, R, f, {1, 1, 8}}},
                   powerObjects_variables_oid, 1, 4);
}

snmp_variable_entry fanObjects_variables[6];
oid fanObjects_variables_oid[11];
// With no writable row, the group offers neither instances nor a write handler; registering it
// just claims the OIDs.
void init_fanObjects(struct lyr_ctx *lc) {
    auto f = placeholder<write_fan_any>;
    register_group(lc, "fanObjects", fanObjects_variables,
                   {{I, R, f, {1, 1, 1}},
                    {I, R, f, {1, 1, 2}},
                    {I, R, f, {1, 1, 3}},
                    {I, R, f, {1, 1, 4}},
                    {I, R, f, {1, 1, 5}},
                    {I, R, f, {1, 1, 6}}},
                   fanObjects_variables_oid, 1, 5);
}

snmp_variable_entry fileTransferManagement_variables[15];
oid fileTransferManagement_variables_oid[11];
// Two tables share the group, and the column ids run on across them: 1 to 9 for sub-OIDs 1.1.x,
// then 10 to 15 for 2.1.x. Each table has its own handler, so each keeps its own list of checked
// columns.
void init_fileTransferManagement(struct lyr_ctx *lc) {
    auto t = placeholder<file_transfer_write>;
    auto i = placeholder<file_info_write>;
    register_group(lc, "fileTransferManagement", fileTransferManagement_variables,
                   {{I, R, t, {1, 1, 1}},
                    {I, W, t, {1, 1, 2}},
                    {IP, W, t, {1, 1, 3}},
                    {S, W, t, {1, 1, 4}},
                    {S, W, t, {1, 1, 5}},
                    {S, W, t, {1, 1, 6}},
                    {S, W, t, {1, 1, 7}},
                    {I, W, t, {1, 1, 8}},
                    {I, R, t, {1, 1, 9}},
                    {I, R, i, {2, 1, 1}},
                    {S, R, i, {2, 1, 2}},
                    {I, R, i, {2, 1, 3}},
                    {S, R, i, {2, 1, 4}},
                    {I, W, i, {2, 1, 5}},
                    {I, R, i, {2, 1, 6}}},
                   fileTransferManagement_variables_oid, 1, 6);
}

snmp_variable_entry uniAttributeTable_variables[9];
oid uniAttributeTable_variables_oid[11];
// The group numbers 5.1 already name the table, so the sub-OIDs have two parts, entry and column,
// instead of the three used by the groups above. Column 4 is pon_oid.5.1.1.4.
void init_uniAttributeTable(struct lyr_ctx *lc) {
    auto f = placeholder<uni_attribute_write>;
    register_group(lc, "uniAttributeTable", uniAttributeTable_variables,
                   {{G, R, f, {1, 1}},
                    {G, R, f, {1, 2}},
                    {I, R, f, {1, 3}},
                    {I, W, f, {1, 4}},
                    {I, R, f, {1, 5}},
                    {I, W, f, {1, 6}},
                    {I, R, f, {1, 7}},
                    {I, W, f, {1, 8}},
                    {I, W, f, {1, 9}}},
                   uniAttributeTable_variables_oid, 5, 1);
}

snmp_variable_entry uniMacAddressManagement_variables[7];
oid uniMacAddressManagement_variables_oid[11];
// The first two rows are scalars with a one-part sub-OID and go through placeholder_scalar, which
// matches names in the scalar way. The table below them starts at column id 3, so its writable
// columns 3.1.3 to 3.1.5 are ids 5 to 7 in PH(uni_mac).
void init_uniMacAddressManagement(struct lyr_ctx *lc) {
    auto s = placeholder_scalar<uni_mac_scalar_write>;
    auto f = placeholder<uni_mac_write>;
    register_group(lc, "uniMacAddressManagement", uniMacAddressManagement_variables,
                   {{I, W, s, {1}},
                    {I, W, s, {2}},
                    {G, R, f, {3, 1, 1}},
                    {G, R, f, {3, 1, 2}},
                    {S, W, f, {3, 1, 3}},
                    {I, W, f, {3, 1, 4}},
                    {I, W, f, {3, 1, 5}}},
                   uniMacAddressManagement_variables_oid, 5, 2);
}

snmp_variable_entry uniTrunkManagement_variables[9];
oid uniTrunkManagement_variables_oid[11];
// The column ids continue from the first table into the second: sub-OID 2.1.4 is the ninth row,
// which is why PH(trunk_group) lists 9.
void init_uniTrunkManagement(struct lyr_ctx *lc) {
    auto c = placeholder<trunk_config_write>;
    auto g = placeholder<trunk_group_write>;
    register_group(lc, "uniTrunkManagement", uniTrunkManagement_variables,
                   {{G, R, c, {1, 1, 1}},
                    {I, W, c, {1, 1, 2}},
                    {S, W, c, {1, 1, 3}},
                    {I, W, c, {1, 1, 4}},
                    {I, W, c, {1, 1, 5}},
                    {G, R, g, {2, 1, 1}},
                    {G, R, g, {2, 1, 2}},
                    {G, R, g, {2, 1, 3}},
                    {I, W, g, {2, 1, 4}}},
                   uniTrunkManagement_variables_oid, 5, 3);
}

snmp_variable_entry uniPortRateLimitTable_variables[10];
oid uniPortRateLimitTable_variables_oid[11];
// The first three columns are read-only; the writable ones, 4 to 10, are exactly the ids in
// PH(rate_limit).
void init_uniPortRateLimitTable(struct lyr_ctx *lc) {
    auto f = placeholder<rate_limit_write>;
    register_group(lc, "uniPortRateLimitTable", uniPortRateLimitTable_variables,
                   {{G, R, f, {1, 1}},
                    {G, R, f, {1, 2}},
                    {G, R, f, {1, 3}},
                    {I, W, f, {1, 4}},
                    {I, W, f, {1, 5}},
                    {I, W, f, {1, 6}},
                    {I, W, f, {1, 7}},
                    {I, W, f, {1, 8}},
                    {I, W, f, {1, 9}},
                    {I, W, f, {1, 10}}},
                   uniPortRateLimitTable_variables_oid, 5, 4);
}

snmp_variable_entry uniMirrorTable_variables[6];
oid uniMirrorTable_variables_oid[11];
// All columns but the first are writable, matching ids 2 to 6 in PH(mirror).
void init_uniMirrorTable(struct lyr_ctx *lc) {
    auto f = placeholder<mirror_write>;
    register_group(lc, "uniMirrorTable", uniMirrorTable_variables,
                   {{G, R, f, {1, 1}},
                    {I, W, f, {1, 2}},
                    {S, W, f, {1, 3}},
                    {S, W, f, {1, 4}},
                    {I, W, f, {1, 5}},
                    {I, W, f, {1, 6}}},
                   uniMirrorTable_variables_oid, 5, 5);
}

snmp_variable_entry uniBroadcastStormSuppressionTable_variables[11];
oid uniBroadcastStormSuppressionTable_variables_oid[11];
// Columns 1 and 2 are read-only, and the nine INTEGER columns after them match ids 3 to 11 in
// PH(storm).
void init_uniBroadcastStormSuppressionTable(struct lyr_ctx *lc) {
    auto f = placeholder<storm_write>;
    register_group(lc, "uniBroadcastStormSuppressionTable",
                   uniBroadcastStormSuppressionTable_variables,
                   {{G, R, f, {1, 1}},
                    {G, R, f, {1, 2}},
                    {I, W, f, {1, 3}},
                    {I, W, f, {1, 4}},
                    {I, W, f, {1, 5}},
                    {I, W, f, {1, 6}},
                    {I, W, f, {1, 7}},
                    {I, W, f, {1, 8}},
                    {I, W, f, {1, 9}},
                    {I, W, f, {1, 10}},
                    {I, W, f, {1, 11}}},
                   uniBroadcastStormSuppressionTable_variables_oid, 5, 6);
}

snmp_variable_entry uniExtAttributeTable_variables[9];
oid uniExtAttributeTable_variables_oid[11];
// Column 5 is a read-only counter in the middle of the writable columns, which explains the gap
// between 4 and 6 in PH(uni_ext).
void init_uniExtAttributeTable(struct lyr_ctx *lc) {
    auto f = placeholder<uni_ext_write>;
    register_group(lc, "uniExtAttributeTable", uniExtAttributeTable_variables,
                   {{G, R, f, {1, 1}},
                    {G, R, f, {1, 2}},
                    {I, W, f, {1, 3}},
                    {I, W, f, {1, 4}},
                    {C, R, f, {1, 5}},
                    {I, W, f, {1, 6}},
                    {S, W, f, {1, 7}},
                    {IP, W, f, {1, 8}},
                    {I, W, f, {1, 9}}},
                   uniExtAttributeTable_variables_oid, 5, 7);
}

} // extern "C"
