/* liblyr SNMP AgentX sub-agent: MIB groups registered as rows of columns with a find-var handler
 * each; the sub-agent runs on the context's event loop (no thread of its own).
 *
 * Settings: PON_AGENTX_SOCKET, the master agent's AgentX socket (default /var/agentx/master under
 * the runtime root; a path names a Unix socket, "tcp:HOST:PORT" a TCP one).
 *
 * Requests, as the handlers see them:
 * - GET: the handler of the row whose OID prefixes the request is called with exact = 1.
 * - GETNEXT: the rows of the group are asked in OID order with exact = 0, starting with the row
 *   the request falls in (or the first row after it); the first answer whose OID sorts after the
 *   request and lies inside the group is the reply. Nothing found: the master moves on.
 * - SET: the handler is called with exact = 1; when it offers a write handler (with or without a
 *   value), that handler runs per variable with action RESERVE1 (its result is the variable's
 *   error status); when every variable passed, once more per variable with ACTION (a failure
 *   there fails the request), then with COMMIT, or with UNDO after a failed action (a failure
 *   there, what was applied cannot be taken back, answers undoFailed); a request that failed its
 *   first phase ends with FREE. No write handler: notWritable. Access in the row
 *   is informative.
 * Integer values travel as 32-bit words (length 4; a value that needs more arrives with its
 * length, 8), IpAddress as 4 bytes in network order, OCTET STRING as its bytes. */
#ifndef PON_PLATFORM_LYR_SNMP_H
#define PON_PLATFORM_LYR_SNMP_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct lyr_ctx;

typedef uint32_t lyr_oid;
/* The implementation sees the agent library's own `oid`; everyone else gets ours. */
#ifndef LYR_SNMP_IMPL
typedef lyr_oid oid;
#endif

#define LYR_SNMP_MAX_OID_LEN 128

enum {
    LYR_ASN_INTEGER = 0x02,
    LYR_ASN_OCTET_STR = 0x04,
    LYR_ASN_IPADDRESS = 0x40,
    LYR_ASN_COUNTER = 0x41,
    LYR_ASN_GAUGE = 0x42,
    LYR_ASN_TIMETICKS = 0x43,
};
/* Row access. */
enum { LYR_RONLY = 1, LYR_RWRITE = 2 };
/* SET phases a write handler may be given. */
enum {
    LYR_RESERVE1 = 0,
    LYR_RESERVE2 = 1,
    LYR_ACTION = 2,
    LYR_COMMIT = 3,
    LYR_FREE = 4,
    LYR_UNDO = 5
};
/* Error statuses a write handler answers. */
enum {
    LYR_SNMP_ERR_NOERROR = 0,
    LYR_SNMP_ERR_BADVALUE = 3,
    LYR_SNMP_ERR_GENERR = 5,
    LYR_SNMP_ERR_WRONGTYPE = 7,
    LYR_SNMP_ERR_WRONGLENGTH = 8,
    LYR_SNMP_ERR_WRONGVALUE = 10,
    LYR_SNMP_ERR_NOCREATION = 11,
    LYR_SNMP_ERR_INCONSISTENTVALUE = 12,
    LYR_SNMP_ERR_COMMITFAILED = 14,
    LYR_SNMP_ERR_UNDOFAILED = 15,
    LYR_SNMP_ERR_NOTWRITABLE = 17
};
/* snmp_header_generic results. */
enum { LYR_MATCH_SUCCEEDED = 0, LYR_MATCH_FAILED = -1 };

#ifndef LYR_SNMP_IMPL
#define ASN_INTEGER           LYR_ASN_INTEGER
#define ASN_OCTET_STR         LYR_ASN_OCTET_STR
#define ASN_IPADDRESS         LYR_ASN_IPADDRESS
#define ASN_COUNTER           LYR_ASN_COUNTER
#define ASN_GAUGE             LYR_ASN_GAUGE
#define ASN_TIMETICKS         LYR_ASN_TIMETICKS
#define RONLY                 LYR_RONLY
#define RWRITE                LYR_RWRITE
#define RESERVE1              LYR_RESERVE1
#define RESERVE2              LYR_RESERVE2
#define ACTION                LYR_ACTION
#define COMMIT                LYR_COMMIT
#define FREE                  LYR_FREE
#define UNDO                  LYR_UNDO
#define SNMP_ERR_NOERROR      LYR_SNMP_ERR_NOERROR
#define SNMP_ERR_BADVALUE     LYR_SNMP_ERR_BADVALUE
#define SNMP_ERR_GENERR       LYR_SNMP_ERR_GENERR
#define SNMP_ERR_WRONGTYPE    LYR_SNMP_ERR_WRONGTYPE
#define SNMP_ERR_WRONGLENGTH  LYR_SNMP_ERR_WRONGLENGTH
#define SNMP_ERR_WRONGVALUE   LYR_SNMP_ERR_WRONGVALUE
#define SNMP_ERR_NOCREATION   LYR_SNMP_ERR_NOCREATION
#define SNMP_ERR_COMMITFAILED LYR_SNMP_ERR_COMMITFAILED
#define SNMP_ERR_UNDOFAILED   LYR_SNMP_ERR_UNDOFAILED
#define SNMP_ERR_NOTWRITABLE  LYR_SNMP_ERR_NOTWRITABLE
#define MATCH_SUCCEEDED       LYR_MATCH_SUCCEEDED
#define MATCH_FAILED          LYR_MATCH_FAILED
#endif

struct snmp_variable_entry;

/* action, value (NULL when the request has none), its ASN type and length, the find-var result
 * for the instance, the request OID and its length, the registration row. Result: error status. */
typedef int (*lyr_write_method)(int action, uint8_t *var_val, uint8_t var_val_type,
                                size_t var_val_len, uint8_t *statP, lyr_oid *name, size_t length,
                                struct snmp_variable_entry *vp);
/* The registration row (its name is the column's full OID), the request OID and its length
 * (updated for GETNEXT; room for LYR_SNMP_MAX_OID_LEN sub-identifiers), exact, out value length,
 * out write handler. Result: the value, or NULL for no such instance. */
typedef uint8_t *(*lyr_find_var_method)(struct snmp_variable_entry *vp, lyr_oid *name,
                                        size_t *length, int exact, size_t *var_len,
                                        lyr_write_method *write_method);
#ifndef LYR_SNMP_IMPL
typedef lyr_write_method WriteMethod;
typedef lyr_find_var_method FindVarMethod;
#endif

/* One registration row. In the rows given to agentx_register_mib, name is relative to the group;
 * in the rows handed to the handlers, it is the column's full OID. */
struct snmp_variable_entry {
    uint8_t magic; /* column id */
    uint8_t type;  /* ASN type */
    uint16_t acl;  /* LYR_RONLY or LYR_RWRITE */
    lyr_find_var_method findVar;
    uint8_t namelen;
    lyr_oid name[LYR_SNMP_MAX_OID_LEN];
};

/* Prepares the agent library as an AgentX sub-agent of the master agent; root is the sub-agent's
 * MIB root. 0, or -1 (no context or loop, called twice, bad root). */
int snmp_init(struct lyr_ctx *lc, const lyr_oid *root, size_t root_len);
/* Connects to the master (and keeps reconnecting while it is away) and serves requests on the
 * context's event loop. 0, or -1 before snmp_init. */
int snmp_start(struct lyr_ctx *lc);
/* Registers one group: count rows of varsize bytes each (at least the size of the row record) at
 * group_oid. The options are the AgentX registration's priority (0: default), range sub-identifier
 * and upper bound, time-out (0: default) and flags (must be 0). Rows are copied. 0, or -1 (before
 * snmp_init, bad arguments, an OID longer than LYR_SNMP_MAX_OID_LEN, a refused registration). */
int agentx_register_mib(struct lyr_ctx *lc, const char *name,
                        const struct snmp_variable_entry *vars, size_t varsize, size_t count,
                        const lyr_oid *group_oid, size_t oid_len, int priority, int range_subid,
                        lyr_oid range_ubound, int timeout, int flags);

/* One variable of a notification: its OID relative to the prefix, ASN type, value and length
 * (integer types as 32-bit words, length 4). */
struct snmp_trap_var {
    const lyr_oid *name;
    size_t namelen;
    uint8_t type;
    const void *val;
    size_t val_len;
};
/* Sends an SNMPv2 notification through the master agent: snmpTrapOID.0 is trap_oid, then each
 * variable as prefix followed by its name. 0, or -1 (not started, not connected, bad
 * arguments). */
int agentx_trap2(struct lyr_ctx *lc, const lyr_oid *trap_oid, size_t trap_oid_len,
                 const lyr_oid *prefix, size_t prefix_len, const struct snmp_trap_var *vars,
                 size_t count);

/* Lexicographic order of two OIDs: -1, 0 or 1 (a missing OID counts as empty). */
int oid_compare(const lyr_oid *a, size_t alen, const lyr_oid *b, size_t blen);
/* Scalar instance (column OID followed by 0): matches the request exactly (GET) or as the next
 * instance after it (GETNEXT, which then rewrites name and length); sets the value length to 4 and
 * clears the write handler. LYR_MATCH_SUCCEEDED or LYR_MATCH_FAILED. */
int snmp_header_generic(struct snmp_variable_entry *vp, lyr_oid *name, size_t *length, int exact,
                        size_t *var_len, lyr_write_method *write_method);

#ifdef __cplusplus
}
#endif

#endif
