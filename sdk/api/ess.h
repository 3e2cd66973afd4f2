/* Switch services over the chip request API: the per-chip index lists of programmed rules, the
 * device and LLID default programming with the resource partition, and the bridge and port,
 * QoS, VLAN, key-exchange and classification services. */
#ifndef PON_SDK_API_ESS_H
#define PON_SDK_API_ESS_H

#include <stdint.h>

#include "sdk/runtime/sdk_runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Declares the C-callable switch services that sit on top of the chip request API. Rule services
   keep a software record of what they have programmed. A rule is first given an index in a
   per-device list, and that index then decides where it lives in the chip, so deleting it needs
   the list entry as well. The lists must be initialised and the device added to them before any
   rule is added. Port and bridge settings are not mirrored in these lists; they are read from the
   chip, changed and written back. */
struct lyr_ctx;
struct pkt_descriptor;
struct ess_app_msg;

/* ---- index lists ------------------------------------------------------------------------- */

#define ESS_NAME_LEN   32
/* Doubles as the start marker of a walk: passed to a get_next call it yields the first entry, so
   no real entry may use this value as its index. */
#define ESS_INDEX_NONE 0xFFFFFFFFu
/* No such entry or device: the ESS layer's own result, beside the link's (sdk_link_result). */
#define ESS_NOT_FOUND 3

/* The list does not record how large its entries are, so each add or get call passes the size. Use
   the same record type for all calls on one list. */
typedef struct ess_index_list {
    cs_lst lst;
    uint32_t mutex;
} ess_index_list;

/* Head of every record kept in an index list; the caller's payload follows. */
typedef struct ess_index_entry {
    /* Keep this head at offset zero of the caller's record. Services such as ess_qos_cls_add pass
       the whole record as a plain pointer with its full size. */
    cs_node node;
    /* Assigned by a successful add, which reports the chosen index through the record it was
       given; ess_qos_cls_add reads it back from there. */
    uint32_t index;
} ess_index_entry;

/* Holds one index list per device, so the same index can be in use on two chips at once without a
   clash. */
typedef struct ess_dev_index_list {
    cs_lst lst;
    uint32_t mutex;
    char name[ESS_NAME_LEN];
} ess_dev_index_list;

/* The index list is embedded by value. A pointer to it is good only while this node exists and
   must not be kept after the device has been removed. */
typedef struct ess_dev_index_node {
    cs_node node;
    uint16_t device;
    ess_index_list list;
} ess_dev_index_node;

/* 0, 2 for a null argument or a name too long, -1 when the mutex cannot be made. */
int ess_index_list_init(ess_index_list *list, const char *name);
int ess_index_list_avail_index_get(ess_index_list *list, uint32_t lo, uint32_t hi, uint32_t *index);
/* Both bounds are inclusive: ess_qos_list_test fits four records into 101 to 104. The index chosen
   comes back in the head of the record. */
int ess_index_list_add(ess_index_list *list, uint32_t lo, uint32_t hi, void *record, uint32_t size);
/* An exact lookup: a nonzero result means the buffer holds no usable record. */
int ess_index_list_get(ess_index_list *list, void *buffer, uint32_t size, uint32_t index);
/* Finds the entry that follows the given index, which makes a walk possible without holding a
   position in the list. Start with ESS_INDEX_NONE, then pass the index just returned; callers
   treat a nonzero result as the end. */
int ess_index_list_get_next(ess_index_list *list, void *buffer, uint32_t size, uint32_t index);
int ess_index_list_del(ess_index_list *list, uint32_t index);
int ess_index_list_range_del(ess_index_list *list, uint32_t lo, uint32_t hi);
void ess_index_list_free(ess_index_list *list);
int ess_index_list_dump(ess_index_list *list);

/* Comes first, then ess_dev_index_list_add_device for each chip, and only then records for that
   chip. */
int ess_dev_index_list_init(ess_dev_index_list *dlist, const char *name);
int ess_dev_index_list_add_device(ess_dev_index_list *dlist, uint16_t device);
int ess_dev_index_list_remove_device(ess_dev_index_list *dlist, uint16_t device);
int ess_dev_index_list_get_list_by_device(ess_dev_index_list *dlist, uint16_t device,
                                          ess_index_list **out);
int ess_dev_index_list_add(ess_dev_index_list *dlist, uint16_t device, uint32_t lo, uint32_t hi,
                           void *record, uint32_t size);
int ess_dev_index_list_get(ess_dev_index_list *dlist, uint16_t device, void *buffer, uint32_t size,
                           uint32_t index);
int ess_dev_index_list_get_next(ess_dev_index_list *dlist, uint16_t device, void *buffer,
                                uint32_t size, uint32_t index);
int ess_dev_index_list_del(ess_dev_index_list *dlist, uint16_t device, uint32_t index);
int ess_dev_index_list_range_del(ess_dev_index_list *dlist, uint16_t device, uint32_t lo,
                                 uint32_t hi);
int ess_dev_index_list_dump(ess_dev_index_list *dlist);
void test_list(void);

/* ---- services the EPON driver lends (registered at start-up) ----------------------------- */

typedef struct ess_drv_hooks {
    /* PON ports per chip from the OLT database. */
    uint8_t (*dev_max_pon_num_get)(void);
    /* 1 when the driver's debug switch of `kind` is on for the object. */
    uint32_t (*debug_info_check)(uint32_t kind, uint32_t id1, uint32_t id2, uint32_t id3);
    /* The daemon's library context for log lines. */
    struct lyr_ctx *lc;
} ess_drv_hooks;
/* Until the driver registers: 4 PON ports a chip, no debug switch on. */
void ess_drv_hooks_set(const ess_drv_hooks *hooks);

/* ---- device and LLID resource initialisation --------------------------------------------- */

int ess_add_device(uint16_t device);
void ess_remove_device(uint16_t device);
void ess_device_init(uint16_t device);
void ess_llid_init(uint16_t device, uint16_t port, uint16_t llid);
/* Feeds ess_cls_length_per_llid and the index arithmetic of per-LLID classifications. Add and
   delete each ask for it again, so the answer must not change while such classifications exist, or
   their index would lead to another rule. */
uint16_t ess_max_llid_num_get(uint16_t device, uint16_t port);
void ess_llid_up_cls_range_get(uint16_t port, uint16_t llid, uint16_t m, uint16_t *first,
                               uint8_t *count);
void ess_llid_domain_range_get(uint16_t port, uint16_t llid, uint16_t m, uint16_t *first,
                               uint8_t *count);
void ess_subid_up_cls_range_get(uint8_t mode, uint16_t port, uint16_t llid, uint16_t m,
                                uint16_t *first, uint8_t *count);
void ess_subid_dn_cls_range_get(uint8_t mode, uint16_t port, uint16_t llid, uint16_t m,
                                uint16_t *first, uint8_t *count);
void ess_vlan_cross_rule_id_range_get(uint16_t port, uint16_t llid, uint16_t m, uint32_t *first,
                                      uint32_t *last);
void ess_vlan_up_rule_id_range_get(uint16_t port, uint16_t llid, uint16_t m, uint32_t *first,
                                   uint32_t *last);
/* Callers preset the length to 0 and take a remaining 0 to mean that this LLID count has no
   per-LLID classifier space. */
void ess_cls_length_per_llid(uint16_t m, uint16_t *len);
/* Returns the slot that a classifier key stores in place of the EtherType itself. ess_cls_add
   treats 31 as failure. */
uint8_t ess_ether_type_id_get(uint16_t device, uint16_t ethertype);
void ess_tls_vlan_table_set(uint16_t device, uint16_t port, uint16_t llid, uint16_t vlan,
                            uint16_t m);
void ess_llid_up_cls_init(uint16_t device, uint16_t port, uint16_t llid, uint16_t m);
void ess_llid_dn_cls_init(uint16_t device, uint16_t port, uint16_t llid, uint16_t m);

/* ---- bridge and port --------------------------------------------------------------------- */

int ess_port_mtu_get(uint16_t device, uint16_t port, uint16_t *mtu);
/* Accepts ports 0 to 7 and sizes from 1518 to 2047; anything else is refused before the chip is
   touched. */
int ess_port_mtu_set(uint16_t device, uint16_t port, uint16_t mtu);
int ess_port_lb_get(uint16_t device, uint16_t port, uint8_t *lb);
/* Loopback and flow control exist here for network ports 4 to 7 only; PON ports 0 to 3 are refused
   with a bad-argument result. */
int ess_port_lb_set(uint16_t device, uint16_t port, uint8_t lb);
int ess_port_fc_get(uint16_t device, uint16_t port, uint8_t *fc1, uint8_t *fc2);
int ess_port_fc_set(uint16_t device, uint16_t port, uint8_t fc1, uint8_t fc2);
/* Reports 1 only when all the switches behind the port are on, so a half-enabled port reads as 0. */
int ess_port_enable_get(uint16_t device, uint16_t port, uint8_t *enable);
int ess_port_enable_set(uint16_t device, uint16_t port, uint8_t enable);
/* Writes the state only if the ingress and egress records agree. Preset the variable to a value
   outside 0 to 3 to notice when they do not. */
int ess_port_stp_get(uint16_t device, uint16_t port, uint8_t *state);
int ess_port_stp_set(uint16_t device, uint16_t port, uint8_t state);
/* Also turns aging on, so there is no age value that means "never age": 0 is refused. */
int ess_bdg_mode_set(uint16_t device, uint8_t mac_move, uint8_t mac_learn, uint32_t age);
/* An age of 0 reports that aging is off. Such a result cannot be handed back to ess_bdg_mode_set,
   which takes 1 to 65535. */
int ess_bdg_mode_get(uint16_t device, uint8_t *sys_mode, uint8_t *mac_move, uint8_t *mac_learn,
                     uint32_t *age);

/* ---- QoS --------------------------------------------------------------------------------- */

typedef struct ess_llid_sla_cfg {
    uint32_t up_fir;
    uint32_t up_cir;
    uint32_t up_pir;
    uint16_t up_weight;
    uint16_t dn_weight;
    uint32_t dn_pir;
    uint32_t dn_pbs;
} ess_llid_sla_cfg;

/* The array lengths cover each possible key: 8 for the three-bit 802.1p priority, 64 for the
   six-bit DSCP and 256 for a one-byte traffic class. The struct comes to 1296 bytes, which matters
   on a small task stack. */
typedef struct ess_qos_map_cfg {
    uint8_t up_8021p[8];
    uint8_t dn_8021p[8];
    uint8_t up_dscp[64];
    uint8_t dn_dscp[64];
    uint8_t up_tc[256];
    uint8_t dn_tc[256];
    uint8_t up_dscp_remark[64];
    uint8_t dn_dscp_remark[64];
    uint8_t up_tc_remark[256];
    uint8_t dn_tc_remark[256];
} ess_qos_map_cfg;

/* Splits a rate into the units and scale pair that the policer records hold. The classification
   service does not call it for rate 0 and stores zero for both. */
void ess_te_calc_parameter(uint32_t rate, uint32_t *units, uint32_t *scale);
void gax_te_calc_parameter(uint32_t rate, uint32_t *units, uint32_t *scale);
int ess_llid_sla_set(uint16_t device, uint16_t port, uint16_t llid, const ess_llid_sla_cfg *cfg);
int ess_llid_sla_get(uint16_t device, uint16_t port, uint16_t llid, ess_llid_sla_cfg *cfg);
int ess_llid_sla_init(uint16_t device, uint16_t port, uint16_t llid);
int ess_port_rate_ingress_set(uint16_t device, uint16_t port, uint32_t rate, uint32_t burst);
int ess_port_rate_ingress_get(uint16_t device, uint16_t port, uint32_t *rate, uint32_t *burst);
int ess_port_rate_egress_set(uint16_t device, uint16_t port, uint32_t rate, uint32_t burst);
int ess_port_rate_egress_get(uint16_t device, uint16_t port, uint32_t *rate, uint32_t *burst);
int ess_port_sched_set(uint16_t device, uint16_t port, uint16_t llid, const uint8_t *weights);
int ess_port_sched_get(uint16_t device, uint16_t port, uint16_t llid, uint8_t *weights);
uint8_t ess_qos_weight_ratio_get(uint16_t device, uint32_t weight);
int ess_qos_port_map_set(uint16_t device, uint16_t port, const uint8_t *map);
int ess_qos_port_map_get(uint16_t device, uint16_t port, uint8_t *map);
int ess_qos_map_set(uint16_t device, const ess_qos_map_cfg *cfg);
int ess_qos_map_get(uint16_t device, ess_qos_map_cfg *cfg);
int ess_qos_map_global_init(uint16_t device);
int ess_qos_mode_set(uint16_t device, uint16_t port, uint16_t llid, uint16_t mode_cos,
                     uint16_t mode_8021p, uint16_t mode_dscp);
int ess_qos_mode_get(uint16_t device, uint16_t port, uint16_t llid, uint16_t *mode_cos,
                     uint16_t *mode_8021p, uint16_t *mode_dscp);
void ess_port_qos_init(uint16_t device);
void qos_mode_get(uint16_t device, uint16_t port, uint16_t llid);
void bdg_mode_get(uint16_t device);
void qos_test(uint16_t device, uint16_t port, uint16_t llid);

/* ---- classification ---------------------------------------------------------------------- */

typedef struct ess_cls_cfg {
    /* Ports 0 to 3 may bind to one LLID or to the whole port. For ports 4 to 7 ess_cls_add
       overwrites bind_llid with the whole-port value. */
    uint16_t bind_port;
    uint16_t bind_llid;
    /* Must be 0 or 1. For a per-LLID classification it also picks the index range: 1 starts at the
       LLID's block, 0 at the middle of it. */
    uint8_t direction;
    uint8_t precedence;
    /* Here and in the match selectors below, a match is switched off by an out-of-range value such
       as 255, not by 0. A zero-filled struct therefore asks for many matches at once. Active
       values here are 0 to 2, and 2 cannot be combined with the IP-level matches. */
    uint8_t mac_match;
    uint8_t mac_addr_a[6];
    uint8_t mac_addr_b[6];
    uint8_t tag_num;
    /* Active from 0 to 3. Values 0 to 2 exclude the IP-level matches, while 3 may be used beside
       them; pri_match follows the same rule. */
    uint8_t vlan_match;
    uint8_t vlan_opt1;
    uint8_t vlan_opt2;
    uint16_t vid_high;
    uint16_t vid_low;
    uint8_t pri_match;
    uint8_t pri_high;
    uint8_t pri_low;
    /* Zero means that the EtherType is matched. The flags for dscp, proto and the policer flow
       work in the same sense. */
    uint8_t ethtype_flag;
    uint16_t ethtype;
    uint8_t dscp_flag;
    uint8_t dscp;
    uint8_t proto_flag;
    uint8_t proto;
    uint8_t extra_match_1;
    uint8_t extra_match_2;
    /* 0 matches ip_addr_a and 1 matches ip_addr_b, so one classification tests one address, not
       both. */
    uint8_t ip_match;
    uint8_t ip_addr_a[16];
    uint8_t ip_addr_b[16];
    uint8_t ip_prefix_a;
    uint8_t ip_prefix_b;
    uint8_t extra_match_3;
    uint8_t l4_match;
    uint16_t l4_ports[4];
    uint8_t extra_match_4;
    uint8_t act_prio;
    uint8_t set_8021p;
    uint16_t act_value;
    /* The low byte selects the forwarding action: 0 to 3 forward using act_arg, 4 to 10 are
       themselves the forwarding value, and 254 clears the pass bit. */
    uint16_t act_code;
    uint16_t act_arg;
    uint8_t flow_flag;
    uint32_t cir;
    uint32_t pir;
    /* Programmed at four times this value, as is pbs: a cbs of 100 reaches the chip as 400. */
    uint32_t cbs;
    uint32_t pbs;
    uint8_t vid_act_top;
    uint8_t vid_act_inner;
    /* Checked on each add, so it must lie between 1 and 4094 even when no tag action is requested. */
    uint16_t set_vlan_id;
    /* An output: a successful add fills it in, and later deletes and lookups need it. */
    uint32_t index;
} ess_cls_cfg;

extern ess_dev_index_list g_qos_cls_list;
extern ess_dev_index_list g_qos_flow_list;

int ess_qos_init(void);
int ess_qos_add_device(uint16_t device);
int ess_qos_remove_device(uint16_t device);
int ess_qos_cls_add(uint16_t device, ess_cls_cfg *cfg, uint32_t lo, uint32_t hi);
int ess_qos_flow_add(uint16_t device, uint16_t *flow, uint32_t lo, uint32_t hi);
int ess_qos_cls_del(uint16_t device, uint32_t index);
int ess_qos_flow_del(uint16_t device, uint32_t index);
int ess_qos_cls_get(uint16_t device, uint32_t index, ess_cls_cfg *cfg);
int ess_qos_cls_get_next(uint16_t device, uint32_t index, ess_cls_cfg *cfg);
/* Returns the classification after the given index, not the one at it; ess_qos_cls_get is the
   exact lookup. */
int ess_cls_get(uint16_t device, uint32_t index, ess_cls_cfg *cfg);
/* May change the caller's struct beyond the index, since it normalises bind_llid and unused
   selectors. Fill it in afresh before using it for another add. */
int ess_cls_add(uint16_t device, ess_cls_cfg *cfg);
int ess_cls_del(uint16_t device, uint32_t index);
int ess_cls_flush_all(uint16_t device);
/* Leaves classifications bound to a single LLID in place; those need ess_cls_flush_llid or
   ess_cls_flush_all. */
int ess_cls_flush_port(uint16_t device, uint16_t port);
int ess_cls_flush_llid(uint16_t device, uint16_t port, uint16_t llid);
void qos_qos_cls_dump(void);
void qos_test_init(uint16_t device);
void ess_qos_list_test(void);

/* ---- VLAN -------------------------------------------------------------------------------- */

typedef struct ess_vlan_op_cfg {
    uint16_t port;
    uint16_t llid;
    uint16_t op_code;
    uint16_t vid_start;
    uint16_t vid_end;
    uint16_t ether_type;
    uint8_t priority;
    uint8_t spare;
    uint16_t new_vid;
    uint16_t new_priority;
    uint32_t index;
} ess_vlan_op_cfg;

typedef struct ess_vlan_cross_cfg {
    uint16_t src_port;
    uint16_t src_llid;
    uint16_t dst_port;
    uint16_t top_vlan;
    uint16_t inner_vlan;
    uint32_t index;
} ess_vlan_cross_cfg;

extern ess_dev_index_list g_vlan_op_list;
extern ess_dev_index_list g_vlan_cross_list;

int ess_vlan_init(void);
int ess_vlan_add_device(uint16_t device);
int ess_vlan_remove_device(uint16_t device);
int ess_vlan_op_trans_add(uint16_t device, ess_vlan_op_cfg *cfg);
int ess_vlan_op_qinq_add(uint16_t device, ess_vlan_op_cfg *cfg);
int ess_vlan_op_del(uint16_t device, uint32_t index);
int ess_vlan_op_get(uint16_t device, uint32_t index, ess_vlan_op_cfg *cfg);
int ess_vlan_op_flush(uint16_t device, uint32_t mask, const ess_vlan_op_cfg *match);
int ess_vlan_op_flush_port(uint16_t device, uint16_t port);
int ess_vlan_op_flush_llid(uint16_t device, uint16_t port, uint16_t llid);
int ess_vlan_cross_add(uint16_t device, ess_vlan_cross_cfg *cfg);
int ess_vlan_cross_del(uint16_t device, uint32_t index);
int ess_vlan_cross_get(uint16_t device, uint32_t index, ess_vlan_cross_cfg *cfg);
int ess_vlan_cross_flush(uint16_t device, uint32_t mask, const uint16_t *match);
int ess_vlan_type_set(uint16_t device, uint16_t vid, uint16_t type);
int ess_vlan_type_get(uint16_t device, uint16_t vid, uint16_t *type);
int ess_vlan_llid_mode_set(uint16_t device, uint16_t port, uint16_t llid, uint16_t mode,
                           uint16_t pvid, uint16_t mode_arg);
int ess_vlan_llid_mode_get(uint16_t device, uint16_t port, uint16_t llid, uint16_t *mode,
                           uint16_t *pvid, uint16_t *mode_arg);
/* The entry number picks one range of the LLID; the get and clr calls take the same number. */
int ess_vlan_llid_range_set(uint16_t device, uint16_t port, uint16_t llid, uint32_t entry,
                            uint16_t start, uint16_t end, uint8_t p2p_enable, uint8_t untag);
int ess_vlan_llid_range_default_set(uint16_t device, uint16_t port, uint16_t llid, uint32_t entry,
                                    uint16_t start, uint16_t end, uint8_t p2p_enable,
                                    uint8_t untag);
int ess_vlan_llid_range_get(uint16_t device, uint16_t port, uint16_t llid, uint32_t entry,
                            uint16_t *start, uint16_t *end, uint8_t *p2p_enable, uint8_t *untag);
int ess_vlan_llid_range_clr(uint16_t device, uint16_t port, uint16_t llid, uint32_t entry);
void vlan_vlan_op_list_dump(void);
void vlan_test(uint16_t device, uint16_t port, uint16_t llid);
void vlan_test_init(void);
void ess_vlan_mode_destory(void);

/* ---- link-encryption key exchange -------------------------------------------------------- */

typedef struct crypto_onu_entry {
    cs_node node;
    /* Device, port and LLID together identify a record: the delete, mode and enable calls are
       given nothing else. */
    uint16_t device;
    uint16_t port;
    uint16_t llid;
    uint8_t mac[6];
    uint8_t enable;
    uint32_t mode;
    uint8_t key_index;
    uint32_t rekey_cnt; /* seconds left of the re-key period, at its full width */
    uint8_t retry_cnt;  /* 255: no key request outstanding */
} crypto_onu_entry;

int ess_crypto_init(void);
void ess_crypto_peroid_timer_init(void);
void ess_crypto_timer_polling(void);
/* Hands a key response to its record; other ONU management frames are dropped. */
void ess_process_iros_msg(struct ess_app_msg *msg);
void ess_crypto_process_response(struct ess_app_msg *msg);
int ess_cypto_send_request(crypto_onu_entry *rec);
int ess_crypto_add_onu(uint16_t device, uint16_t port, uint16_t llid, const uint8_t *mac);
int ess_crypto_del_onu(uint16_t device, uint16_t port, uint16_t llid);
int ess_crypto_set_mode(uint16_t device, uint16_t port, uint16_t llid, uint32_t mode);
int ess_crypto_set_enable(uint16_t device, uint16_t port, uint16_t llid, uint8_t enable);
int ess_crypto_get_enable(uint16_t device, uint16_t port, uint16_t llid, uint8_t *enable);
int ess_crypto_pon_cfg_set(uint16_t device, uint16_t port, uint32_t mask, const uint8_t *cfg);
int ess_crypto_llid_enable_set(uint16_t device, uint16_t port, uint16_t llid, uint32_t enable);
int ess_crypt_llid_mode_set(uint16_t device, uint16_t port, uint16_t llid, uint8_t mode,
                            uint8_t value);
/* Takes no length, so the caller must supply a buffer large enough for the header. */
int ess_build_onu_iros_frame_header(uint16_t device, uint16_t port, uint16_t llid, uint8_t *frame);
void ess_crypto_onu_list_mutex_lock(void);
void ess_crypto_onu_list_mutex_unlock(void);
void ess_crypto_test(void);
void ess_crypto_test1(uint8_t n);
void ess_crypto_test2(uint8_t n);

#ifdef __cplusplus
}
#endif

#endif
