/* What the MIB group files share: registration of a group's rows and the checks every write
 * handler makes of an INTEGER value. Internal to mgmt/. */
#ifndef PON_MGMT_PON_SNMP_GROUPS_H
#define PON_MGMT_PON_SNMP_GROUPS_H

#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

#include "core/eponDevError.h"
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

// What the action phase of a SET applied, per variable (column, row index): a failure of another
// variable of the request takes it back in the undo phase. Commit and free forget it.
class UndoLog {
  public:
    // restore() puts the old value back and answers whether it could; nullptr: it cannot.
    void add(int column, uint32_t index, std::function<bool()> restore);
    // The undo phase of one variable: SNMP_ERR_NOERROR, or SNMP_ERR_UNDOFAILED when what its
    // action applied stays.
    int undo(int column, uint32_t index);
    void clear() { applied_.clear(); }

  private:
    std::map<std::pair<int, uint32_t>, std::function<bool()>> applied_;
};

// A driver result that counts as done: 0, or 8 (the value was already set).
inline bool drv_done(uint32_t rc) {
    return rc == 0 || rc == APP_CONFIG_REPEATED;
}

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
