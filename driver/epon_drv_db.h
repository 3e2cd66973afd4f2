/* OLT configuration database and its dispatcher: the wanted state of the system, the slots, the
 * OLT chips and their PON ports. Setters compare and store and mark the item pending; the
 * dispatcher thread applies pending items to ready chips on the per-chip worker pool. */
#ifndef PON_DRIVER_EPON_DRV_DB_H
#define PON_DRIVER_EPON_DRV_DB_H

#include <semaphore.h>
#include <stdint.h>

#ifdef __cplusplus
#include "platform/lyr/checked_mutex.h"

extern "C" {
#endif

/* Chip record item bits. */
#define OLT_DEV_ITEM_MAC_TBL   0x01 /* MAC learning and aging time */
#define OLT_DEV_ITEM_VLAN_TYPE 0x02 /* VLAN-type table */

/* Port record item bits. */
#define OLT_PORT_ITEM_ENABLE       0x01
#define OLT_PORT_ITEM_P2P          0x02
#define OLT_PORT_ITEM_ENCRYPT      0x04
#define OLT_PORT_ITEM_ALARM_DG     0x08
#define OLT_PORT_ITEM_AUTO_MEASURE 0x10
#define OLT_PORT_ITEM_ACL          0x20
#define OLT_PORT_ITEM_VLAN_AGG     0x40

/* Chip states. */
#define OLT_DEV_STATE_LINK_DOWN 0
#define OLT_DEV_STATE_LINK_UP   1
#define OLT_DEV_STATE_DOWNLOAD  2
#define OLT_DEV_STATE_READY     5

/* List sizes. */
#define OLT_AUTOAUTH_RULE_NUM 20
#define OLT_PORT_ACL_NUM      40 /* 0-19 upstream, 20-39 downstream */
#define OLT_PORT_ACL_DIR_NUM  20
#define OLT_PORT_VLAN_AGG_NUM 20
#define OLT_DEV_VLAN_TYPE_NUM 32

/* List slot states. */
#define OLT_LIST_SLOT_EMPTY     0
#define OLT_LIST_SLOT_STORED    1 /* stored, not yet on the chip */
#define OLT_LIST_SLOT_INSTALLED 3 /* programmed on the chip */

/* Automatic-authorisation policies (the mode's policy and a rule's type). */
#define AUTOAUTH_POLICY_ALL                1
#define AUTOAUTH_POLICY_MODEL              2
#define AUTOAUTH_POLICY_VENDOR             3
#define AUTOAUTH_POLICY_MODEL_SWVER        4
#define AUTOAUTH_POLICY_MODEL_VENDOR_HWVER 5

/* Port authentication modes. */
#define PORT_AUTH_MODE_ADAPTIVE        0
#define PORT_AUTH_MODE_LOID_PASSWORD   1
#define PORT_AUTH_MODE_MAC_OR_LOID_PWD 2
#define PORT_AUTH_MODE_LOID            3
#define PORT_AUTH_MODE_MAC_OR_LOID     4
#define PORT_AUTH_MODE_MAC             5
#define PORT_AUTH_MODE_AUTO            6

/* Authentication key types of ONU entries. */
#define AUTH_KEY_TYPE_MAC           0
#define AUTH_KEY_TYPE_LOID          1
#define AUTH_KEY_TYPE_LOID_PASSWORD 2

#define OLT_CHIP_IMAGE_VERSION 0x0402073Au /* 4.2.7.58 */

/* Held by GAX_OLT_DEF_MAC_AGING_TIME: 300, or 30 for customer code 1. */
#define OLT_DEF_MAC_AGING_TIME 300
extern uint32_t GAX_OLT_DEF_MAC_AGING_TIME;

/* Optical diagnostics of one PON transceiver. */
struct pon_ddm_info {
    int32_t temperature; /* 0.1 degC */
    int32_t voltage;     /* 0.01 V */
    int32_t bias;        /* mA */
    int32_t tx_power;    /* 0.01 dBm */
    int32_t rx_power;    /* 0.01 dBm */
    int32_t valid;       /* 1 when the fields above hold a measurement */
};

/* Identity of one PON transceiver (serial ID page), text fields zero-terminated. */
struct pon_sfp_info {
    uint8_t present;
    char vendor_name[17];
    uint8_t vendor_oui[3];
    char part_number[17];
    char revision[5];
    char serial_number[17];
    char date_code[8];
};

/* One ACL binding as the PON port administration passes it: the ACL with its direction,
 * precedence and actions. The driver reads state, keep, acl_id and direction and writes
 * rule_index; the rest is kept as given. */
struct acl_binding {
    uint8_t state;        /* OLT_LIST_SLOT_* */
    uint8_t keep;         /* nonzero: survives "delete all" */
    uint32_t rule_index;  /* class index, written back after programming */
    uint16_t acl_id;      /* 8000-8199 */
    uint8_t direction;    /* 0 upstream, nonzero downstream */
    uint8_t precedence;   /* 4-7 */
    uint8_t cos;          /* 0-7, 255 none */
    uint8_t remark_8021p; /* 0-7, 255 none */
    uint16_t remark_dscp; /* DSCP x 4, 256 none */
    uint8_t forward;      /* 255 none, 254 deny */
    uint8_t top_tag_act;  /* 255 none, 1 add, 2 strip, 3 swap */
    uint8_t inner_tag_act;
    uint16_t vlan_id; /* what add and swap use */
};

/* OLT set 144-146 and get 147: a slot index (not stored) and the binding. */
struct olt_acl_req {
    uint32_t index;
    struct acl_binding binding;
};

/* One VLAN aggregation slot. */
struct vlan_agg_cfg {
    uint32_t state; /* OLT_LIST_SLOT_* */
    uint8_t chip;
    uint16_t priority;
    uint16_t svlan;
    uint16_t cvlan_start;
    uint16_t cvlan_end;
    uint32_t rule; /* VLAN-translation rule id from the chip services */
};

/* OLT set 148-150 and get 151: the slot index, then the slot's fields. */
struct vlan_agg_entry {
    uint32_t index;
    struct vlan_agg_cfg cfg;
};

struct vlan_type_entry {
    uint8_t used;
    uint16_t vlan_id;
    uint32_t vlan_type; /* 0-4; the low 16 bits reach the chip */
};

struct autoauth_mode {
    uint8_t policy;    /* AUTOAUTH_POLICY_* */
    uint8_t key_type;  /* AUTH_KEY_TYPE_* given to ONUs admitted by a rule */
    uint8_t time_mode; /* 0 always, 2 once-no-aging */
};

struct autoauth_rule {
    uint8_t index;
    uint8_t type; /* policy the rule belongs to, 0 = empty slot */
    uint8_t model_id[4];
    uint8_t vendor_id[4];
    uint8_t sw_version[16];
    char hw_version[10];
    uint16_t line_profile_id;
    uint16_t srv_profile_id;
};

/* OLT get 174. */
struct olt_slot_state {
    uint32_t reserved;
    uint32_t image_version;
    uint8_t all_ready;
    uint8_t abnormal;
    uint8_t dev_state[2];
};

/* OLT get 15. */
struct pon_port_cfg_info {
    uint8_t shutdown;
    uint8_t p2p;
    uint8_t encrypt_mode;
    uint32_t key_update_time;
    uint8_t autofind;
    uint8_t autoauth;
    uint8_t alarm_dg;
    uint8_t auto_measure;
    uint8_t auth_mode;
    uint32_t link_up_time;
    uint32_t link_down_time;
    uint32_t power_limit;
};

/* OLT get 12. */
struct olt_port_encrypt {
    uint8_t mode;
    uint32_t key_update_time; /* s */
};

struct olt_port_cfg {
    uint8_t pending;
    uint8_t failed;
    uint8_t retry;
    uint8_t auth_mode;
    uint8_t shutdown;
    uint8_t p2p;
    uint8_t encrypt_mode;
    uint32_t key_update_time; /* s */
    uint8_t autofind;
    uint8_t autoauth;
    uint32_t power_limit; /* dBm, 0 = none */
    uint8_t laser_always_on;
    uint8_t alarm_dg;
    uint8_t auto_measure;
    uint32_t link_up_time;
    uint32_t link_down_time;
    struct acl_binding acl[OLT_PORT_ACL_NUM];
    struct vlan_agg_cfg vlan_agg[OLT_PORT_VLAN_AGG_NUM];
    struct pon_ddm_info ddm;
    struct pon_sfp_info sfp;
    uint32_t ready; /* 1 once start-up restored the port */
    uint32_t predetermine;
};

struct olt_dev_cfg {
    uint8_t pending;
    uint8_t failed;
    uint8_t retry;
    uint8_t busy;
    uint8_t state; /* OLT_DEV_STATE_* */
    uint8_t ddm_cursor;
    uint8_t ddm_tick;
    uint8_t mac_learning;
    uint32_t mac_aging_time; /* s */
    struct vlan_type_entry vlan_type[OLT_DEV_VLAN_TYPE_NUM];
    struct olt_port_cfg *ports;
};

struct olt_slot_cfg {
    uint32_t plug_in_time; /* uptime (s), 0 while not plugged in */
    uint8_t abnormal_count;
    struct olt_dev_cfg *devs;
};

struct olt_sys_cfg {
    lyr::mutex sem;
    uint8_t slots;
    uint8_t devs;
    uint8_t ports;
    uint8_t devs_per_slot;
    uint8_t ports_per_slot;
    uint8_t pons_per_dev;
    uint8_t visual_slot_offset;
    struct olt_port_cfg *port_cfg;
    struct olt_dev_cfg *dev_cfg;
    struct olt_slot_cfg *slot_cfg;
    uint16_t autofind_aging_time; /* s */
    uint16_t aging_timer;
    uint8_t conflict_check;
    uint8_t laser_control;
    uint8_t autoauth;
    uint8_t spec_pkt_capture;
    struct autoauth_mode autoauth_mode;
    struct autoauth_rule autoauth_rule[OLT_AUTOAUTH_RULE_NUM];
};

extern struct olt_sys_cfg *p_olt_cfg;

/* Start-up: creates the records and starts the dispatcher thread. 0; 4 for a zero dimension;
 * 3 when memory runs out; 5 when the thread cannot be started. */
uint32_t qel_epon_drv_db_init(uint8_t slots, uint8_t devs, uint8_t ports,
                              uint8_t visual_slot_offset);
/* Fills the adapter's OLT cases that the database serves (run by qel_epon_drv_db_init). */
void qel_epon_drv_db_cmd_init(void);
uint32_t qel_epon_drv_db_sys_cfg_default(void);
uint32_t qel_epon_drv_db_dev_cfg_default(uint8_t dev);
/* Re-marks what differs from a freshly programmed chip's start-up values. */
uint32_t qel_epon_drv_db_dev_cfg_restore(uint8_t dev);

/* Setters that mark an item pending: 0, 8 when unchanged, 4 for a bad id. */
uint32_t qel_epon_drv_db_port_shutdown_set(uint8_t port_id, uint8_t shutdown);
uint32_t qel_epon_drv_db_port_p2p_set(uint8_t port_id, uint8_t p2p);
uint32_t qel_epon_drv_db_port_encrypt_set(uint8_t port_id, uint8_t mode, uint32_t key_update_time);
uint32_t qel_epon_drv_db_port_alarm_dg_set(uint8_t port_id, uint8_t on);
uint32_t qel_epon_drv_db_port_auto_measure_switch_set(uint8_t port_id, uint8_t on);
uint32_t qel_epon_drv_db_slot_mac_tbl_cfg_set(uint8_t slot, uint8_t learning, uint32_t aging_time);

/* Setters that only store: 0, 8 when unchanged, 4 for a bad id. */
uint32_t qel_epon_drv_db_sys_autoauth_sw_set(uint8_t on);
uint32_t qel_epon_drv_db_sys_laser_control_set(uint8_t value);
uint32_t qel_epon_drv_db_sys_conflict_check_set(uint8_t on);
uint32_t qel_epon_drv_db_sys_aging_timer_set(uint16_t value);
uint32_t qel_epon_drv_db_sys_autofind_aging_set(uint16_t seconds);
uint32_t qel_epon_drv_db_port_autoauth_sw_set(uint8_t port_id, uint8_t on);
uint32_t qel_epon_drv_db_port_lao_detect_set(uint8_t port_id, uint8_t on);
uint32_t qel_epon_drv_db_port_predetermine_sw_set(uint8_t port_id, uint8_t on);
uint32_t qel_epon_drv_db_port_powerlimit_set(uint8_t port_id, uint32_t limit);
uint32_t qel_epon_drv_db_port_autofind_sw_set(uint8_t port_id, uint8_t on);

/* Getters: 0, or 4 for a bad id or a null buffer. */
uint32_t qel_epon_drv_db_sys_autoauth_sw_get(uint8_t *on);
uint32_t qel_epon_drv_db_sys_autofind_aging_get(uint16_t *seconds);
uint32_t qel_epon_drv_db_sys_autoauth_mode_get(struct autoauth_mode *mode);
uint32_t qel_epon_drv_db_sys_autoauth_rule_get(struct autoauth_rule *rule);
uint32_t qel_epon_drv_db_port_cfg_get(uint8_t port_id, struct pon_port_cfg_info *info);
uint32_t qel_epon_drv_db_port_auth_mode_get(uint8_t port_id, uint8_t *mode);
uint32_t qel_epon_drv_db_port_autoauth_sw_get(uint8_t port_id, uint8_t *on);
uint32_t qel_epon_drv_db_port_lao_detect_get(uint8_t port_id, uint8_t *on);
uint32_t qel_epon_drv_db_port_auto_measure_switch_get(uint8_t port_id, uint8_t *on);
uint32_t qel_epon_drv_db_port_alarm_dg_get(uint8_t port_id, uint8_t *on);
uint32_t qel_epon_drv_db_port_encrypt_get(uint8_t port_id, struct olt_port_encrypt *enc);
uint32_t qel_epon_drv_db_port_p2p_get(uint8_t port_id, uint8_t *p2p);
uint32_t qel_epon_drv_db_port_shutdown_get(uint8_t port_id, uint8_t *shutdown);
uint32_t qel_epon_drv_db_port_predetermine_sw_get(uint8_t port_id, uint8_t *on);
uint32_t qel_epon_drv_db_port_powerlimit_get(uint8_t port_id, uint32_t *limit);
uint32_t qel_epon_drv_db_port_autofind_sw_get(uint8_t port_id, uint8_t *on);
uint32_t qel_epon_drv_db_port_autofind_sw_get_by_dev_pon(uint8_t dev, uint8_t pon, uint8_t *on);
uint32_t qel_epon_drv_db_port_ddm_info_get(uint8_t port_id, struct pon_ddm_info *info);
/* 123 when the index is 20 or more or the slot is empty. */
uint32_t qel_epon_drv_db_port_vlan_agg_get(uint8_t port_id, struct vlan_agg_entry *entry);
/* 4 when the index is 40 or more, 100 when the slot is empty. */
uint32_t qel_epon_drv_db_port_acl_get(uint8_t port_id, struct olt_acl_req *req);

/* Chip and slot state. */
uint32_t qel_epon_drv_db_dev_state_set(uint8_t dev, uint8_t state);
uint32_t qel_epon_drv_db_dev_state_get(uint8_t dev, uint8_t *state);
uint32_t qel_epon_drv_db_dev_state_try_set_ready(uint8_t dev);
uint32_t qel_epon_drv_db_dev_state_is_ready(uint8_t dev);
uint32_t qel_epon_drv_db_slot_is_ready(uint8_t slot);
uint32_t qel_epon_drv_db_slot_state_get(uint8_t slot, struct olt_slot_state *state);
uint32_t qel_epon_drv_db_slot_plugged_in_set(uint8_t slot, uint8_t plugged);
void qel_epon_drv_db_port_ready_set(uint8_t dev, uint8_t pon, uint32_t value);

/* Link times and optical data. */
uint32_t qel_epon_drv_db_port_link_time_set(uint8_t port_id, uint8_t up);
uint32_t qel_epon_drv_db_port_ddm_info_set(uint8_t port_id, const struct pon_ddm_info *info);

/* Lists. */
uint32_t qel_epon_drv_db_port_vlan_agg_set(uint8_t dev, uint8_t port_id,
                                           const struct vlan_agg_entry *entry);
uint32_t qel_epon_drv_db_port_vlan_agg_del(uint8_t port_id, const struct vlan_agg_entry *entry);
uint32_t qel_epon_drv_db_port_vlan_agg_del_all(uint8_t port_id, const void *buf);
uint32_t qel_epon_drv_db_port_vlan_agg_set_entry(uint8_t port_id, uint32_t slot, uint32_t rule);
uint32_t qel_epon_drv_db_port_acl_set(uint8_t port_id, const struct olt_acl_req *req);
uint32_t qel_epon_drv_db_port_acl_del(uint8_t port_id, const struct olt_acl_req *req);
uint32_t qel_epon_drv_db_port_acl_del_all(uint8_t port_id, const struct olt_acl_req *req);
uint32_t qel_epon_drv_db_port_acl_set_entry(uint8_t port_id, uint32_t slot, uint32_t rule);
/* 0; 4 for a bad chip; 2 when the table already holds 32 waiting entries. */
uint32_t qel_epon_drv_db_slot_vlan_type_cfg_set(uint8_t dev, uint16_t vlan_id, uint16_t vlan_type);
uint32_t qel_epon_drv_db_slot_vlan_type_entry_set(uint8_t dev, const struct vlan_type_entry *entry);

/* Authentication and automatic authorisation. */
uint32_t qel_epon_drv_db_port_auth_mode_set(uint8_t port_id, uint8_t mode);
uint32_t qel_epon_drv_db_sys_autoauth_mode_set(const struct autoauth_mode *mode);
uint32_t qel_epon_drv_db_sys_autoauth_rule_add(const struct autoauth_rule *rule);
uint32_t qel_epon_drv_db_sys_autoauth_rule_del(uint16_t slot);
uint32_t qel_epon_drv_db_sys_autoauth_rule_clear(void);
/* 0 with the matching rule's profiles, 1 when nothing matches. */
uint32_t qel_epon_drv_db_sys_autoauth_check(const uint8_t *vendor_id, const uint8_t *model_id,
                                            const uint8_t *sw_version, const char *hw_version,
                                            uint16_t *line_profile_id, uint16_t *srv_profile_id);

uint32_t qel_epon_drv_db_sys_spec_pkt_capture_cfg_set(uint8_t kind, uint8_t on);

/* Dispatcher. */
void *qel_epon_drv_db_dev_cfg_dispatch(void *arg);
/* Pool work functions (key = chip index). */
int qel_epon_drv_db_dev_cfg_process(uint32_t dev, void *arg);
int qel_epon_drv_db_dev_opm_process(uint32_t dev, void *pon);
/* Copy the record out and take its pending byte (0 and *pending, 4 for bad ids, 5 when the wait
 * fails, *pending 0 then). */
uint32_t qel_epon_drv_db_dev_cfg_checkout(uint8_t dev, uint8_t *pending, struct olt_dev_cfg *copy);
uint32_t qel_epon_drv_db_port_cfg_checkout(uint8_t dev, uint8_t pon, uint8_t *pending,
                                           struct olt_port_cfg *copy);
/* Leave exactly the failed items in copy->pending. */
void qel_epon_drv_dev_cfg_handle(uint8_t dev, struct olt_dev_cfg *copy);
void qel_epon_drv_port_cfg_handle(uint8_t dev, uint8_t pon, struct olt_port_cfg *copy);
void qel_epon_drv_db_dev_cfg_merge(uint8_t dev, uint8_t pending, const struct olt_dev_cfg *copy);
void qel_epon_drv_db_port_cfg_merge(uint8_t dev, uint8_t pon, uint8_t pending,
                                    const struct olt_port_cfg *copy);
void pt_epon_drv_db_port_restore(uint8_t dev, uint8_t pon);
void qel_epon_drv_sfp_vender_verify(uint8_t dev, uint8_t pon, const struct pon_sfp_info *info);

#ifdef __cplusplus
}
#endif

#endif
