/* The ONU classification table (ids 9000-9499): classifications of up to eight rules of up to
 * four matches, their use and bind counts, the binding of rules to ONU Ethernet ports through
 * the adapter, and the command group (node 126), which start-up does not install. */
#ifndef PON_ONU_CLASSIF_H
#define PON_ONU_CLASSIF_H

#include <stdint.h>

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CLASSIF_ID_MIN   9000
#define CLASSIF_ID_MAX   9499
#define CLASSIF_ID_COUNT 500
#define CLASSIF_RULES    8
#define CLASSIF_MATCHES  4

/* Match fields (the CTC port classification's numbering). */
enum {
    CLASSIF_F_DST_MAC = 0,
    CLASSIF_F_SRC_MAC = 1,
    CLASSIF_F_COS = 2,
    CLASSIF_F_VLAN_ID = 3,
    CLASSIF_F_ETH_TYPE = 4,
    CLASSIF_F_DST_IP = 5,
    CLASSIF_F_SRC_IP = 6,
    CLASSIF_F_PROTOCOL = 7,
    CLASSIF_F_DSCP_V4 = 8,
    CLASSIF_F_DSCP_V6 = 9,
    CLASSIF_F_SRC_PORT = 10,
    CLASSIF_F_DST_PORT = 11,
    CLASSIF_F_IP_VERSION = 12,
    CLASSIF_F_COUNT = 19
};

struct classif_match {
    uint8_t valid;
    uint8_t field;
    uint8_t value[16];
    uint8_t op; /* 0 never-match ... 7 always-match */
};

struct classif_rule {
    uint8_t valid;
    uint8_t queue;      /* 0-7 */
    uint8_t pri_mark;   /* 0-7, 255 none */
    uint8_t precedence; /* 0-255 */
    uint8_t bind_count; /* ONU Ethernet ports with the rule bound */
    struct classif_match match[CLASSIF_MATCHES];
};

/* Bytes only, no gaps: the driver hands it whole to the OAM builder. */
struct classif_entry {
    uint8_t valid;
    uint8_t port_rule_mask; /* the mask the last rule_entry_get was given */
    uint8_t use_count;      /* service-profile Ethernet ports naming it */
    struct classif_rule rule[CLASSIF_RULES];
};

/* ONU-port set 195 and 197. */
struct classif_bind_req {
    uint16_t id;
    uint16_t rule;
};

/* Names and symbols of fields and operators, as commands and shows write them. */
extern const char *const classif_field_name[CLASSIF_F_COUNT];
extern const char *const classif_op_name[8];
extern const char *const classif_op_symbol[8];

/* ---- table (id 9000-9499 else 102; rule 1-8 else 105) ---- */
uint32_t qel_epon_classif_module_init(void);
uint32_t qel_epon_classif_entry_init(uint16_t id);
uint32_t qel_epon_classif_entry_destroy(uint16_t id);
int qel_epon_classif_entry_check_exist(uint16_t id);
int qel_epon_classif_entry_check_used(uint16_t id);
int qel_epon_classif_rule_check_exist(uint16_t id, uint8_t rule);
int qel_epon_classif_rule_check_used(uint16_t id, uint8_t rule);
uint32_t qel_epon_classif_rule_match_add(uint16_t id, uint8_t rule, const struct classif_match *m);
uint32_t qel_epon_classif_rule_match_del(uint16_t id, uint8_t rule, uint8_t match);
uint32_t qel_epon_classif_rule_del(uint16_t id, uint8_t rule);
uint32_t qel_epon_classif_rule_init(uint16_t id, uint8_t rule);
uint32_t qel_epon_classif_rule_destroy(uint16_t id, uint8_t rule);
uint32_t qel_epon_classif_rule_get(uint16_t id, uint8_t rule, struct classif_rule *out);
uint32_t qel_epon_classif_entry_get(uint16_t id, struct classif_entry *out);
uint32_t qel_epon_classif_rule_entry_get(uint16_t id, uint8_t port_rule_mask,
                                         struct classif_entry *out);

/* ---- counters ---- */
/* One use more: 0, 102 bad id, 109 absent, 110 no valid rule with a valid match. */
uint32_t qel_epon_classif_counter_plus(uint16_t id);
/* One use less: 0, 102, 109. */
uint32_t qel_epon_classif_counter_minus(uint16_t id);
uint32_t qel_epon_classif_rule_counter_plus(uint16_t id, uint8_t rule);
uint32_t qel_epon_classif_rule_counter_minus(uint16_t id, uint8_t rule);

/* ---- port bindings (slot 0, PON port 0-7, ONU 0-63, Ethernet port 0-based) ---- */
uint32_t qel_epon_classif_bind_get(uint32_t slot, uint32_t port, uint32_t onu, uint32_t eth,
                                   uint16_t *id, uint8_t *mask);
uint32_t qel_epon_onucfg_eth_classif_bind_get(uint32_t slot, uint32_t port, uint32_t onu,
                                              uint32_t eth, uint16_t *id);
uint32_t qel_epon_onucfg_eth_classif_bind_get_remote(uint32_t slot, uint32_t port, uint32_t onu,
                                                     uint32_t eth, struct classif_entry *out);
uint32_t qel_epon_classif_bind_rule_init(uint32_t slot, uint32_t port, uint32_t onu, uint32_t eth,
                                         uint16_t id, uint8_t rule);
uint32_t qel_epon_classif_rule_bind(uint32_t slot, uint32_t port, uint32_t onu, uint32_t eth,
                                    uint16_t id, uint8_t rule);
uint32_t qel_epon_classif_rule_no_bind(uint32_t slot, uint32_t port, uint32_t onu, uint32_t eth,
                                       uint16_t id, uint8_t rule);
uint32_t qel_epon_classif_rule_set(uint32_t slot, uint32_t port, uint32_t onu, uint32_t eth,
                                   uint16_t id, uint8_t rule, uint8_t precedence, uint8_t queue,
                                   uint8_t pri_mark);
uint32_t qel_epon_classif_rule_precedence_set(uint32_t slot, uint32_t port, uint32_t onu,
                                              uint32_t eth, uint16_t id, uint8_t rule,
                                              uint8_t precedence);
uint32_t qel_epon_classif_rule_pri_mark_set(uint32_t slot, uint32_t port, uint32_t onu,
                                            uint32_t eth, uint16_t id, uint8_t rule,
                                            uint8_t pri_mark);
uint32_t qel_epon_classif_rule_q_mapped_set(uint32_t slot, uint32_t port, uint32_t onu,
                                            uint32_t eth, uint16_t id, uint8_t rule, uint8_t queue);

/* ---- printers and the command group ---- */
uint32_t qel_epon_classif_print(struct cli_context *cli, uint16_t id);
uint32_t qel_epon_classif_rule_print(struct cli_context *cli, uint16_t id, uint8_t rule_index);
uint32_t qel_epon_classif_matching_show(struct cli_context *cli);
uint32_t qel_epon_classif_no_acl_all(struct cli_context *cli);
uint32_t qel_epon_classif_cfg_write(struct cli_context *cli);
/* Rule list text of a rule mask: "NONE", or "1-2,4". */
void gaxRuleFlag2RuleStr(uint8_t mask, char *out, uint32_t size);
void epon_vty_classif_install(struct lyr_ctx *lc);

#ifdef __cplusplus
}
#endif

#endif
