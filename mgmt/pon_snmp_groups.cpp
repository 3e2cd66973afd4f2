// Registration rows and value storage shared by the MIB groups.
#include "mgmt/pon_snmp_groups.h"

#include "platform/lyr/lyr_sys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace snmpgrp {

int32_t g_word;
char g_text[256];

void register_group(struct lyr_ctx *lc, const char *name, snmp_variable_entry *rows,
                    std::initializer_list<Col> cols, oid *group_oid, uint32_t a, uint32_t b) {
    // The group OID is built before registration, from pon_oid, so pon_oid must already be filled
    // when this runs.
    pon_snmp_group_oid(group_oid, a, b);
    size_t i = 0;
    for (const Col &c : cols) {
        snmp_variable_entry &r = rows[i];
        r = {};
        // The id is the row's position in cols counted from 1, and the handlers switch on it.
        // Inserting a row in the middle renumbers the cases after it.
        r.magic = static_cast<uint8_t>(i + 1);
        r.type = c.type;
        r.acl = c.acl;
        r.findVar = c.find;
        r.namelen = static_cast<uint8_t>(c.sub.size());
        std::copy(c.sub.begin(), c.sub.end(), r.name);
        ++i;
    }
    agentx_register_mib(lc, name, rows, sizeof(snmp_variable_entry), i, group_oid, 11, 0, 0, 0, 0,
                        0);
}

int integer_value(const uint8_t *val, uint8_t type, size_t len, int32_t *v, const char *not_int,
                  const char *bad_len) {
    if (type != ASN_INTEGER) {
        if (not_int) printf("%s", not_int);
        return SNMP_ERR_WRONGTYPE;
    }
    if (len > 4 || !val) {
        if (bad_len) printf("%s", bad_len);
        return SNMP_ERR_WRONGLENGTH;
    }
    // Starting from zero lets short values work: a length of 0 gives 0, and a single byte 0xff
    // gives 255 on a little-endian host, as nothing extends the sign.
    uint32_t x = 0;
    memcpy(&x, val, len);
    *v = static_cast<int32_t>(x);
    return SNMP_ERR_NOERROR;
}

void UndoLog::add(int column, uint32_t index, std::function<bool()> restore) {
    auto key = std::make_pair(column, index);
    // A second write of the same variable in one request keeps the first old value.
    if (applied_.count(key)) return;
    if (!restore) restore = [] { return false; };
    applied_[key] = std::move(restore);
}

int UndoLog::undo(int column, uint32_t index) {
    auto it = applied_.find(std::make_pair(column, index));
    // No entry means the variable's action applied nothing, so there is nothing to take back.
    if (it == applied_.end()) return SNMP_ERR_NOERROR;
    bool ok = it->second();
    applied_.erase(it);
    return ok ? SNMP_ERR_NOERROR : SNMP_ERR_UNDOFAILED;
}

uint8_t *word(int32_t v, size_t *var_len) {
    g_word = v;
    *var_len = 4;
    return reinterpret_cast<uint8_t *>(&g_word);
}

uint8_t *text(const char *s, size_t *var_len) {
    snprintf(g_text, sizeof g_text, "%s", s);
    *var_len = strlen(g_text);
    return reinterpret_cast<uint8_t *>(g_text);
}

uint8_t *bytes(const void *p, size_t n, size_t *var_len) {
    // Longer input is cut to the 256 bytes of g_text rather than refused.
    n = std::min(n, sizeof g_text);
    memcpy(g_text, p, n);
    *var_len = n;
    return reinterpret_cast<uint8_t *>(g_text);
}

bool uptime_seconds(uint32_t *s) {
    *s = lyr_uptime_s();
    return *s != 0; // never 0 once booted: a started second counts
}

} // namespace snmpgrp
