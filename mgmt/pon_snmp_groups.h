/* What the MIB group files share: registration of a group's rows and the checks every write
 * handler makes of an INTEGER value. Internal to mgmt/. */
#ifndef PON_MGMT_PON_SNMP_GROUPS_H
#define PON_MGMT_PON_SNMP_GROUPS_H

#include <initializer_list>

#include "mgmt/pon_snmp_frame.h"

namespace snmpgrp {

// One registration row: column id (its 1-based position), type, access, handler, sub-OID.
struct Col {
    uint8_t type;
    uint16_t acl;
    FindVarMethod find;
    std::initializer_list<oid> sub;
};

// Fills the group's rows from cols and registers them under root.a.b with the group's name.
void register_group(struct lyr_ctx *lc, const char *name, snmp_variable_entry *rows,
                    std::initializer_list<Col> cols, oid *group_oid, uint32_t a, uint32_t b);

// An INTEGER of at most 4 bytes: 0 with *v, or 7 / 8 after printing the given texts (either
// may be nullptr for none).
int integer_value(const uint8_t *val, uint8_t type, size_t len, int32_t *v, const char *not_int,
                  const char *bad_len);

// Value storage: each request's answer lives here until the next one.
extern int32_t g_word;
extern char g_text[256];
uint8_t *word(int32_t v, size_t *var_len);
uint8_t *text(const char *s, size_t *var_len);
uint8_t *bytes(const void *p, size_t n, size_t *var_len);

// Seconds since boot, false when the system does not say.
bool uptime_seconds(uint32_t *s);

} // namespace snmpgrp

#endif
