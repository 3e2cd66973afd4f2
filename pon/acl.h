/* PON-side ACLs: the rule table (ids 8000-8199), the bindings of rules to PON ports and ONUs
 * through the hardware adapter, their printers and running-configuration writer, the command
 * group, and the classifier programming the driver uses to put bindings on the chip. */
#ifndef PON_PON_ACL_H
#define PON_PON_ACL_H

#include <stdint.h>

#include "driver/epon_drv_db.h"
#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "sdk/api/ess.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ACL_ID_MIN   8000
#define ACL_ID_MAX   8199
#define ACL_ID_COUNT 200

/* A match kind of 255: the group is absent. */
#define ACL_MATCH_NONE 255

/* One ACL rule. */
struct acl_entry {
    uint8_t exists;     /* 1 while at least one match group is set */
    uint16_t use_count; /* bindings naming the rule */
    uint8_t mac_match;  /* 0 dst (1) + src (2); 1 dst, 2 src: range 2 (low) to 1 (high); 3, 4 */
    uint8_t mac1[6];
    uint8_t mac2[6];
    uint8_t tag_num;    /* 0 untagged, 1 single, 2 double, 3 three or more */
    uint8_t vlan_match; /* 0 top (1) + inner (2); 1 top, 2 inner: range 2 to 1; 3 top exact */
    uint8_t vlan_flag1;
    uint8_t vlan_flag2;
    uint16_t vid1;
    uint16_t vid2;
    uint8_t pri_match; /* as vlan_match */
    uint8_t pri1;
    uint8_t pri2;
    uint8_t ethtype_match; /* 1 when set */
    uint16_t ethtype;
    uint8_t dscp_match; /* 1 when set */
    uint8_t dscp;       /* DSCP x 4 */
    uint8_t proto_match;
    uint8_t proto;
    uint8_t extra_match1; /* no command sets these */
    uint8_t extra_match2;
    uint8_t ip_match; /* 0 dst (1) + src (2); 1 dst, 2 src: range 2 to 1; 5 dst, 6 src */
    uint8_t ip1[16];  /* IPv4 in the first four bytes, a host-order u32 */
    uint8_t ip2[16];
    uint8_t prefix1;
    uint8_t prefix2;
    uint8_t extra_match3;
    uint8_t l4_match; /* 0 exact dst + src; 1 dst, 2 src ranges; 3-7 printer only */
    uint16_t dport_high;
    uint16_t dport_low;
    uint16_t sport_high;
    uint16_t sport_low;
    uint8_t extra_match4;
};

/* What the bind operations exchange with the adapter: the slot (read by the gets only) and the
 * binding. A PON port has 40 slots (0-19 upstream), an ONU 8 (0-3 upstream). */
typedef struct olt_acl_req acl_binding_req;
#define ACL_PORT_SLOTS 40
#define ACL_ONU_SLOTS  8

/* ---- rule table (ids outside 8000-8199 give 95) ---- */
uint32_t qel_epon_acl_module_init(void);
int qel_epon_acl_entry_check_exist(uint16_t id);
int qel_epon_acl_entry_check_used(uint16_t id);
uint32_t qel_epon_acl_entry_get(uint16_t id, struct acl_entry *out);
/* 96 while in use; a record without any match group resets the rule. */
uint32_t qel_epon_acl_entry_set(uint16_t id, const struct acl_entry *rec);
uint32_t qel_epon_acl_entry_init(uint16_t id);
/* The defaults of a rule's match part (every byte 0, every match kind 255). */
void qel_epon_acl_entry_matching_init(struct acl_entry *rec);
/* 1 when the record's groups can share one chip key; the allowed key types (bit 1 type 2, bit 2
 * type 3, bit 4 type 4) go to *types when given. */
int qel_epon_acl_entry_check_validity(const struct acl_entry *rec, uint8_t *types);

/* ---- bindings: frame slot (0), port 0-7, ONU 0-63; the adapter's result ---- */
void qel_epon_init_action_param(struct acl_binding *b);
uint32_t qel_epon_acl_port_acl_bind(uint32_t slot, uint32_t port, acl_binding_req *req);
uint32_t qel_epon_acl_port_acl_unbind(uint32_t slot, uint32_t port, acl_binding_req *req);
uint32_t qel_epon_acl_port_acl_unbind_all(uint32_t slot, uint32_t port, acl_binding_req *req,
                                          uint8_t direction);
uint32_t qel_epon_acl_port_acl_binding_get(uint32_t slot, uint32_t port, acl_binding_req *req);
uint32_t qel_epon_acl_onu_acl_bind(uint32_t slot, uint32_t port, uint32_t onu,
                                   acl_binding_req *req);
uint32_t qel_epon_acl_onu_acl_unbind(uint32_t slot, uint32_t port, uint32_t onu,
                                     acl_binding_req *req);
uint32_t qel_epon_acl_onu_acl_unbind_all(uint32_t slot, uint32_t port, uint32_t onu,
                                         acl_binding_req *req, uint8_t direction);
uint32_t qel_epon_acl_onu_acl_binding_get(uint32_t slot, uint32_t port, uint32_t onu,
                                          acl_binding_req *req);

/* ---- text forms ---- */
uint32_t qel_epon_acl_print(struct cli_context *cli, uint16_t id);
uint32_t qel_epon_acl_matching_show(struct cli_context *cli);
uint32_t qel_epon_print_action_param(struct cli_context *cli, const struct acl_binding *b);
uint32_t qel_epon_acl_bind_cfg_show(struct cli_context *cli, uint32_t *count);
/* The running-configuration writer: every rule, then every binding. */
void qel_epon_acl_bind_cfg_write(struct cli_context *cli);

/* ---- command group (node 128 and the binding commands); start-up does not install it ---- */
void epon_vty_acl_install(struct lyr_ctx *lc);

/* ---- classifier programming, called by the driver ---- */
void qel_epon_ess_cls_cfg_init(ess_cls_cfg *cfg);
/* 0, or 95 for an ACL id outside 8000-8199 (the record is then untouched). Bind port and LLID
 * are left 0 for the caller. */
uint32_t qel_epon_ess_cls_cfg_build(const struct acl_binding *binding, ess_cls_cfg *cfg);
/* 1 when a key type fits the record's matches; the type goes into key[0]. */
int qel_epon_acl_ess_cls_type_judge(const ess_cls_cfg *cfg, uint8_t *key);
/* 1 when the chip's classifier can hold the rule's match groups in one key (the key-type choice
 * of the programming, which differs from the validity test for IP and L4 port matches), else
 * 0. */
int qel_epon_acl_entry_programmable(const struct acl_entry *rec);
/* Programs the record on the chip; on 0 cfg->index holds its class index. 2 for bad fields or
 * matches no key type serves, 0xFFFFFFFF when the Ethertype table or the index range is full,
 * else the failing request's result. Nothing stays taken or written on a failure. */
uint32_t qel_epon_ess_cls_add(uint32_t device, ess_cls_cfg *cfg);

#ifdef __cplusplus
}
#endif

#endif
