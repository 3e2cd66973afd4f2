/* The frame the MIB groups share: the root OID, the row-index functions, the local PON query
 * client and the group initialisers. Internal to mgmt/. */
#ifndef PON_MGMT_PON_SNMP_FRAME_H
#define PON_MGMT_PON_SNMP_FRAME_H

#include "mgmt/pon_snmp.h"
#include "platform/lyr/snmp.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PON_SNMP_ENTERPRISE_DEFAULT 32473u
#define PON_SNMP_PEER_PORT_DEFAULT  2700

/* 1.3.6.1.4.1.E.2.3, filled by pon_snmp_init before the groups register. */
extern oid pon_oid[9];
/* The context handed to the group initialisers (kept by init_onuAuthenticationManagement). */
extern struct lyr_ctx *pon_lc;
/* The enterprise number from PON_SNMP_ENTERPRISE (an unusable value is logged and the default
 * taken). */
uint32_t pon_snmp_enterprise(struct lyr_ctx *lc);
/* A group's eleven-part OID: pon_oid followed by a and b. */
void pon_snmp_group_oid(oid *group_oid, uint32_t a, uint32_t b);

/* Row indexes. The get functions answer 0 with the index (0 for "before the first row" on
 * GETNEXT) or -1 for no instance; the set functions write the index after the column OID. */
int pon_snmp_index_get(struct snmp_variable_entry *vp, oid *name, size_t *length, uint32_t *index,
                       int exact);
int pon_snmp_index_set(struct snmp_variable_entry *vp, oid *name, size_t *length, uint32_t index);
int pon_snmp_two_index_get(struct snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                           uint32_t *index);
int pon_snmp_two_index_set(struct snmp_variable_entry *vp, oid *name, size_t *length,
                           const uint32_t *index);
int pon_snmp_three_index_get(struct snmp_variable_entry *vp, oid *name, size_t *length, int exact,
                             uint32_t *index);
int pon_snmp_three_index_set(struct snmp_variable_entry *vp, oid *name, size_t *length,
                             const uint32_t *index);

/* The local PON query client. A reply is its text, then the four bytes 00 00 00 s (s the
 * status); one exchange waits at most 1 s, and a connection that timed out, hit end of file or
 * carried a malformed reply is closed and made again on the next exchange. */
extern int sock_to_snmp;
int connect_snmp_socket(void);
int send_cmd_rcv_snmp(const char *cmd, char *buf, int len);
int snmp_pon_interface_lookup(int column, int pon, int exact, char *buf, int len);
int snmp_pon_interface_set(int column, int pon, int action, int value, char *buf, int len);

/* The alarm record a trap carries. */
struct pon_snmp_alarm {
    char text[64];    /* the alarm's text */
    int32_t alarm_id; /* catalogue id */
    int32_t severity;
    int32_t pon; /* PON port number 1-8, 0 for the OLT */
    int32_t onu; /* ONU number 1-64, 0 for none */
};
/* The number the next trap carries; starts at 1. */
extern uint32_t alarm_index;
/* Sends one trap for the record (nothing without one) through the sub-agent of pon_lc. */
void pon_snmp_trap(const struct pon_snmp_alarm *alarm);

/* The MIB groups, in registration order. */
void init_oltObjects(struct lyr_ctx *lc);
void init_boardObjects(struct lyr_ctx *lc);
void init_powerObjects(struct lyr_ctx *lc);
void init_fanObjects(struct lyr_ctx *lc);
void init_fileTransferManagement(struct lyr_ctx *lc);
void init_ponPortInfoTable(struct lyr_ctx *lc);
void init_onuInfoTable(struct lyr_ctx *lc);
void init_onuPonPortOpticalTransmissionPropertyTable(struct lyr_ctx *lc);
void init_onuCapabilityTable(struct lyr_ctx *lc);
void init_slaTable(struct lyr_ctx *lc);
void init_onuAuthenticationManagement(struct lyr_ctx *lc);
void init_uniAttributeTable(struct lyr_ctx *lc);
void init_uniMacAddressManagement(struct lyr_ctx *lc);
void init_uniTrunkManagement(struct lyr_ctx *lc);
void init_uniPortRateLimitTable(struct lyr_ctx *lc);
void init_uniMirrorTable(struct lyr_ctx *lc);
void init_uniBroadcastStormSuppressionTable(struct lyr_ctx *lc);
void init_uniExtAttributeTable(struct lyr_ctx *lc);

#ifdef __cplusplus
}
#endif

#endif
