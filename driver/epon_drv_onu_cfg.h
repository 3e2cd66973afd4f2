/* The configuration image of one ONU (onu_cfg_record), embedded in its authorisation entry and
 * guarded by the authorisation table's semaphore, and the view records the store hands out.
 *
 * Every configurable item is one bit; four words per group say whether its value comes from a
 * profile, whether the ONU has its own value, whether it must be pushed and whether its last push
 * failed. The record is plain data: copied whole, no pointers, host byte order. */
#ifndef PON_DRIVER_EPON_DRV_ONU_CFG_H
#define PON_DRIVER_EPON_DRV_ONU_CFG_H

#include <stddef.h>
#include <stdint.h>

#include "driver/epon_drv_db.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/opticalAlarmProfile.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ONU_CFG_ETH_NUM      4
#define ONU_CFG_POTS_NUM     2
#define ONU_CFG_ACL_NUM      8 /* 0-3 upstream, 4-7 downstream */
#define ONU_CFG_VLAN_AGG_NUM 8
#define ONU_CFG_DBA_QSET_NUM 4
#define ONU_CFG_MVLAN_NUM    4
#define ONU_CFG_VLAN_NUM     4

/* ar_state */
enum { NANR = 0, NAR = 1, ANR = 2, AR = 3, AR_PENDING = 4, PROCESSING = 5 };

/* ONU-wide items. */
#define ONU_ITEM_ACL            0x1
#define ONU_ITEM_IP             0x2
#define ONU_ITEM_SNMP           0x4
#define ONU_ITEM_MC_MODE        0x8
#define ONU_ITEM_SLA            0x10
#define ONU_ITEM_DBA            0x20
#define ONU_ITEM_DN_BW          0x40
#define ONU_ITEM_FEC            0x80
#define ONU_ITEM_ENCRYPT        0x100
#define ONU_ITEM_RING_CHECK     0x200
#define ONU_ITEM_PORT_ISOLATE   0x400
#define ONU_ITEM_MAC_AGING      0x800
#define ONU_ITEM_MC_FAST_LEAVE  0x1000
#define ONU_ITEM_PM_PERIOD      0x2000
#define ONU_ITEM_STAT_ALARM     0x4000
#define ONU_ITEM_OPTICAL_ALARM  0x8000
#define ONU_ITEM_VLAN_AGG       0x10000
#define ONU_ITEM_VOIP_FAX_MODEM 0x20000
#define ONU_ITEM_VOIP_GLOBAL    0x40000
#define ONU_ITEM_VOIP_H248      0x80000
#define ONU_ITEM_VOIP_RTP_TID   0x100000
#define ONU_ITEM_VOIP_SIP       0x200000
#define ONU_ITEM_DBA_THRESHOLD  0x400000
#define ONU_ITEM_DIGIT_MAP      0x800000
#define ONU_ITEM_SPEC_PKT       0x1000000
#define ONU_ITEM_MAC_LIMIT      0x2000000
#define ONU_ITEM_VLAN_MODE      0x4000000
#define ONU_ITEM_VLAN_ACCESS    0x8000000
#define ONU_DEF_PROFILE_ITEMS   0x4011E0
#define ONU_DEF_OWN_ITEMS       0x1000C08

/* Items of an Ethernet UNI port block. */
#define PORT_ITEM_OP_STATE     0x1
#define PORT_ITEM_VLAN         0x2
#define PORT_ITEM_SPEED_DUPLEX 0x8
#define PORT_ITEM_FLOW_CTRL    0x10
#define PORT_ITEM_STORM_CTRL   0x20
#define PORT_ITEM_MVLAN        0x40
#define PORT_ITEM_MC_TAG       0x80
#define PORT_ITEM_MC_MAX_GROUP 0x100
#define PORT_ITEM_MAX_MAC      0x200
#define PORT_ITEM_UP_POLICING  0x400
#define PORT_ITEM_DN_POLICING  0x800
#define PORT_ITEM_PM_PERIOD    0x1000
#define PORT_ITEM_STAT_ALARM   0x2000
#define PORT_ITEM_CLASSIF      0x4000
#define PORT_ITEM_ALARM_ENABLE 0x8000
#define PORT_DEF_PROFILE_ITEMS 0x4FC2
#define PORT_DEF_OWN_ITEMS     0x8000

/* CATV and POTS items. */
#define CATV_ITEM_OP_STATE  0x1
#define POTS_ITEM_ADMIN     0x1
#define POTS_ITEM_H248_USER 0x2
#define POTS_ITEM_SIP_USER  0x4
#define ONU_POOL_NONE       255
#define ONU_POOL_VLAN_NONE  0xFFFF

struct dba_queue_set {
    uint8_t queue_mask; /* bit k-1: queue k has a threshold; 0 = set not in use */
    uint16_t threshold[8];
};

struct onu_snmp_cfg {
    uint32_t trap_host;
    uint16_t snmp_port;
    uint16_t trap_port;
    char security_name[33];
    char read_community[33];
    char write_community[33];
};

struct voip_fax_modem_cfg {
    uint8_t fax_mode;
    uint8_t modem;
};

struct voip_rtp_tid_cfg {
    uint8_t count;
    char prefix[16];
    uint8_t digit_begin[8]; /* unsigned, big-endian */
    uint8_t align;
    uint8_t digit_len;
};

struct voip_h248_cfg {
    uint16_t mg_port;
    uint32_t mgc_ip;
    uint16_t mgc_port;
    uint32_t backup_mgc_ip;
    uint16_t backup_mgc_port;
    uint8_t active_mgc;
    uint8_t reg_mode;
    char mid[64];
    uint8_t heartbeat_mode;
    uint16_t heartbeat_cycle;
    uint8_t heartbeat_count;
};

struct voip_global_cfg {
    uint8_t ip_mode;
    uint32_t ip;
    uint32_t mask;
    uint32_t gateway;
    uint8_t pppoe_auth;
    char pppoe_user[32];
    char pppoe_password[32];
    uint8_t voice_tagging;
    uint16_t voice_cvlan;
    uint16_t voice_svlan;
    uint8_t voice_priority;
};

struct voip_sip_cfg {
    uint16_t mg_port;
    uint32_t proxy_ip;
    uint16_t proxy_port;
    uint32_t backup_proxy_ip;
    uint16_t backup_proxy_port;
    uint32_t active_proxy;
    uint32_t registrar_ip;
    uint16_t registrar_port;
    uint32_t backup_registrar_ip;
    uint16_t backup_registrar_port;
    uint32_t outbound_ip;
    uint16_t outbound_port;
    uint32_t reg_interval;
    uint8_t heartbeat_switch;
    uint16_t heartbeat_cycle;
    uint16_t heartbeat_count;
};

struct voip_sip_user_cfg {
    char account[16];
    char name[32];
    char password[16];
};

struct port_storm_ctrl_cfg {
    uint8_t admin;
    uint8_t type;
    uint32_t rate; /* kbit/s */
};

struct port_mc_vlan_cfg {
    uint32_t mode; /* 0 keep, 1 strip, 2 translate */
    struct {
        uint16_t mc_vlan; /* 0 = empty */
        uint16_t user_vlan;
    } translation[ONU_CFG_MVLAN_NUM];
};

struct port_vlan_entry {
    uint16_t svlan;
    uint8_t svlan_priority; /* 8 or more: none */
    uint16_t user_vlan;     /* 0 = empty */
    uint8_t user_priority;
};

struct port_vlan_cfg {
    uint8_t mode; /* 0 transparent, 1 tagged, 2 VLAN pool */
    struct port_vlan_entry entry[ONU_CFG_VLAN_NUM];
    uint8_t pool_id;       /* 0-based */
    uint8_t alloc_pool_id; /* ONU_POOL_NONE: nothing allocated */
    uint16_t alloc_vlan;   /* ONU_POOL_VLAN_NONE: nothing allocated */
};

struct port_up_policing_cfg {
    uint8_t enable;
    uint32_t cir; /* kbit/s */
    uint32_t cbs; /* kbyte */
    uint32_t ebs; /* kbyte */
};

struct port_dn_policing_cfg {
    uint8_t enable;
    uint32_t cir;
    uint32_t pir;
};

struct onu_eth_port_cfg {
    uint32_t profile_items;
    uint32_t own_items;
    uint32_t pending_items;
    uint32_t failed_items;
    uint8_t retry_count;
    uint8_t speed_duplex;
    uint8_t flow_control;
    uint16_t native_vlan;
    uint8_t admin_off;
    uint8_t max_mac;
    uint32_t pm_period;
    uint16_t mvlan[ONU_CFG_MVLAN_NUM];
    uint8_t mc_max_group;
    struct port_storm_ctrl_cfg storm_ctrl;
    struct port_mc_vlan_cfg mc_vlan;
    struct port_vlan_cfg vlan;
    struct port_up_policing_cfg up_policing;
    struct port_dn_policing_cfg dn_policing;
    struct alarm_profile_thresholds stat_alarm;
    uint16_t classif_id;
    uint8_t classif_rules; /* bit n-1: rule n */
};

struct onu_catv_port_cfg {
    uint8_t own_items;
    uint8_t pending_items;
    uint8_t failed_items;
    uint8_t retry_count;
    uint8_t admin_off;
};

struct onu_pots_port_cfg {
    uint8_t own_items;
    uint8_t pending_items;
    uint8_t failed_items;
    uint8_t retry_count;
    uint8_t admin;
    char h248_user_tid[32];
    struct voip_sip_user_cfg sip_user;
};

/* An ONU's VLAN aggregation slot: the OLT's slot record without its index. */
typedef struct vlan_agg_cfg onu_vlan_agg_slot;

struct onu_cfg_record {
    uint8_t busy;
    uint8_t ar_state;
    uint16_t line_profile_id;
    uint16_t srv_profile_id;
    uint16_t sla_profile_id;           /* valid while own bit ONU_ITEM_SLA is set */
    uint16_t alarm_profile_id;         /* valid while profile bit ONU_ITEM_STAT_ALARM is set */
    uint16_t optical_alarm_profile_id; /* valid while profile bit ONU_ITEM_OPTICAL_ALARM is set */
    /* ONU-wide settings: profile_items through voip_digit_map */
    uint32_t profile_items;
    uint32_t own_items;
    uint32_t pending_items;
    uint32_t failed_items;
    uint8_t retry_count;
    uint16_t mac_aging;
    uint32_t dn_bw;
    uint8_t fec;
    uint8_t encrypt;
    uint8_t ring_check;
    uint8_t ring_auto_shutdown;
    uint8_t port_isolate;
    uint8_t mc_fast_leave;
    uint8_t mc_mode; /* 127: not configured */
    uint32_t pm_period;
    uint32_t mac_limit;
    uint8_t ring_auto_deactivate;
    struct dba_bw_cfg dba;
    struct acl_binding acl[ONU_CFG_ACL_NUM];
    uint32_t vlan_mode;
    uint32_t prev_vlan_mode;
    uint16_t vlan_access;
    onu_vlan_agg_slot vlan_agg[ONU_CFG_VLAN_AGG_NUM];
    struct dba_queue_set dba_threshold[ONU_CFG_DBA_QSET_NUM];
    struct onu_ip_cfg_rec {
        uint32_t ip;
        uint32_t mask;
        uint32_t gateway;
        uint16_t vlan;
        uint16_t reserved;
        uint8_t priority;
    } ip_cfg;
    struct onu_snmp_cfg snmp_cfg;
    struct optical_alarm_thresholds optical_alarm;
    struct alarm_profile_thresholds stat_alarm;
    struct voip_fax_modem_cfg voip_fax_modem;
    struct voip_rtp_tid_cfg voip_rtp_tid;
    struct voip_h248_cfg voip_h248;
    struct voip_global_cfg voip_global;
    struct voip_sip_cfg voip_sip;
    char voip_digit_map[1006];
    /* UNI ports */
    struct onu_eth_port_cfg eth[ONU_CFG_ETH_NUM];
    struct onu_catv_port_cfg catv;
    struct onu_pots_port_cfg pots[ONU_CFG_POTS_NUM];
};

/* The span of the ONU-wide settings, as the store's getter and the entry read copy it. */
#define ONU_CFG_GLOBAL_OFFSET offsetof(struct onu_cfg_record, profile_items)
#define ONU_CFG_GLOBAL_LEN                                                                         \
    (offsetof(struct onu_cfg_record, eth) - offsetof(struct onu_cfg_record, profile_items))

/* The ONU's configured UNI capability (ONU get 202), reordered from the service profile's. */
struct onu_port_cap {
    uint8_t valid; /* always 1 */
    uint8_t eth_num;
    uint8_t eth_adaptive;
    uint8_t pots_num;
    uint8_t pots_adaptive;
    uint8_t catv_num;
    uint8_t catv_adaptive;
};

/* One entry of p_predetermine_profile (per PON port and ONU id). */
struct predetermine_profile_entry {
    uint16_t line_profile_id;
    uint16_t srv_profile_id;
    uint8_t bound; /* 1 once the entry holds a binding on both ids */
    uint8_t unused[5];
};
extern struct predetermine_profile_entry *p_predetermine_profile;

/* Request of OLT set 126 and get 127: an unflagged id keeps its stored value. */
struct predetermine_profile_req {
    uint8_t onu_id;
    uint8_t line_given;
    uint8_t srv_given;
    uint16_t line_profile_id;
    uint16_t srv_profile_id;
};

/* Request of ONU set 129: queue set index 0-3, a byte not read, the queue set. */
struct dba_threshold_req {
    uint8_t index;
    uint8_t unused;
    struct dba_queue_set set;
};

/* Request of ONU set 185 and get 186: the period of Ethernet port uni, or the ONU's own when
 * onu_wide is not 0. */
struct pm_cfg_req {
    uint8_t uni;
    uint8_t onu_wide;
    uint32_t period; /* get: filled in */
};

/* onu_cfg_proc_state */
enum { ONU_CFG_OFFLINE = 0, ONU_CFG_CONFIGURED = 1, ONU_CFG_FAILED = 2, ONU_CFG_CONFIGURING = 3 };

/* ---- The ONU configuration store. Results are app_return_code values; port id, ONU id and the
 * UNI port index are 0-based and checked before anything is locked (4). ---- */

/* The adapter's store identifiers: ONU set, ONU get, ONU-port set/get, OLT set 126, OLT get 127,
 * 154 and 155. Run by the authorisation table's start-up. */
void qel_epon_drv_onu_db_cfg_cmd_init(void);

/* Runs the store form behind an adapter identifier (table HW_ONU_* of eponCmdId.h) on the
 * caller's buffer: 6 for an identifier that is not a store form. The ACL forms (ONU set 207-209,
 * get 210) take an olt_acl_req and the VLAN aggregation forms (211-213, get 214) a
 * vlan_agg_entry, whose index word names the slot a get reads. */
uint32_t qel_epon_drv_onu_db_onu_cfg_run(uint32_t table, uint32_t cmd, uint8_t port_id,
                                         uint8_t onu_id, uint8_t uni, void *buf);

/* Downstream bandwidth, also set directly by the SNMP front end. */
uint32_t qel_epon_drv_onu_db_onu_cfg_set_dn_bw(uint8_t port_id, uint8_t onu_id, uint32_t kbps);

/* The configured UNI capability from the bound service profile; its failure code. */
uint32_t qel_epon_drv_onu_db_onu_cfg_get_cap(uint8_t port_id, uint8_t onu_id,
                                             struct onu_port_cap *cap);

/* Hands out and clears every pending word; retry counts above 2 start again at 0. 8 when nothing
 * is pending (nothing copied). */
uint32_t qel_epon_drv_onu_db_onu_cfg_checkout(uint8_t port_id, uint8_t onu_id,
                                              uint32_t *onu_pending, uint32_t *eth_pending,
                                              uint8_t *catv_pending, uint8_t *pots_pending,
                                              struct onu_cfg_record *copy);

/* onu_cfg_proc_state of the ONU (ONU_CFG_OFFLINE when it is not online). */
uint32_t qel_epon_drv_onu_db_onu_cfg_get_proc_state(uint8_t port_id, uint8_t onu_id,
                                                    uint8_t *state);

/* Bandwidth views (llid_bw_info, eponDrvProfile.h): the first live ONU from info->onu_id on, or
 * the given one; 19 when there is none. */
struct llid_bw_info;
uint32_t qel_epon_drv_onu_db_onu_cfg_get_bw_first(uint8_t port_id, struct llid_bw_info *info);
uint32_t qel_epon_drv_onu_db_onu_cfg_get_bw(uint8_t port_id, struct llid_bw_info *info);

/* Moves the ONU's line and service profile bindings (an unflagged id stays); 8 when both stay,
 * else the profile stores' refusal, nothing moved. An online ONU's configuration is pended again.
 */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_profile(uint8_t port_id, uint8_t onu_id,
                                                          uint8_t line_given, uint16_t line_id,
                                                          uint8_t srv_given, uint16_t srv_id);

/* The predetermined profiles of (port, req->onu_id), bound like an ONU's own. */
uint32_t
qel_epon_drv_onu_db_onu_cfg_set_predetermine_profile(uint8_t port_id,
                                                     const struct predetermine_profile_req *req);
uint32_t qel_epon_drv_onu_db_onu_cfg_get_predetermine_profile(uint8_t port_id,
                                                              struct predetermine_profile_req *req);

/* What the LLID operations record once they installed a slot (no item bit). */
uint32_t qel_epon_drv_onu_db_onu_cfg_set_acl_entry(uint8_t port_id, uint8_t onu_id, uint8_t slot,
                                                   uint32_t rule);
uint32_t qel_epon_drv_onu_db_onu_cfg_set_vlan_agg_entry(uint8_t port_id, uint8_t onu_id,
                                                        uint8_t slot, uint32_t rule);
uint32_t qel_epon_drv_onu_db_onu_cfg_set_vlan_access_value(uint8_t port_id, uint8_t onu_id,
                                                           uint16_t value);

/* ---- UNI port VLAN and multicast settings (Ethernet ports 0-3) ---- */

/* Request of ONU-port set 149 and 150. */
struct port_vlan_req {
    uint8_t mode; /* 0 transparent, 1 tagged, 2 VLAN pool; anything else counts as 1 */
    uint16_t svlan;
    uint8_t svlan_priority;
    uint16_t user_vlan;
    uint8_t user_priority;
    uint8_t pool_id;
};

/* Request of ONU-port set 160. */
struct port_mc_vlan_req {
    uint32_t mode;
    uint16_t mc_vlan;
    uint16_t user_vlan;
};

uint32_t qel_epon_drv_onu_db_onu_port_cfg_set_vlan(uint8_t port_id, uint8_t onu_id, uint8_t uni,
                                                   const struct port_vlan_req *req);
uint32_t qel_epon_drv_onu_db_onu_port_cfg_del_vlan(uint8_t port_id, uint8_t onu_id, uint8_t uni,
                                                   const struct port_vlan_req *req);
uint32_t qel_epon_drv_onu_db_onu_port_cfg_clear_vlan(uint8_t port_id, uint8_t onu_id, uint8_t uni);
uint32_t qel_epon_drv_onu_db_onu_port_cfg_set_native_vlan(uint8_t port_id, uint8_t onu_id,
                                                          uint8_t uni, uint16_t vlan);
uint32_t qel_epon_drv_onu_db_onu_port_cfg_set_mvlan(uint8_t port_id, uint8_t onu_id, uint8_t uni,
                                                    uint16_t vlan);
uint32_t qel_epon_drv_onu_db_onu_port_cfg_del_mvlan(uint8_t port_id, uint8_t onu_id, uint8_t uni,
                                                    uint16_t vlan);
uint32_t qel_epon_drv_onu_db_onu_port_cfg_set_mc_vlan(uint8_t port_id, uint8_t onu_id, uint8_t uni,
                                                      const struct port_mc_vlan_req *req);
uint32_t qel_epon_drv_onu_db_onu_port_cfg_del_mc_vlan(uint8_t port_id, uint8_t onu_id, uint8_t uni,
                                                      uint16_t mc_vlan);

/* Keeps exactly one VLAN of the right pool on every Ethernet port whose VLAN item is pending;
 * run by the push before each checkout. scratch receives the service profile
 * (sizeof(struct srv_profile_cfg) bytes). 0, or the profile read's failure. */
uint32_t qel_epon_drv_onu_db_onu_cfg_vlanpool_adv(uint8_t port_id, uint8_t onu_id, void *scratch);

#ifdef __cplusplus
static_assert(sizeof(onu_port_cap) == 7, "onu_port_cap");
static_assert(sizeof(predetermine_profile_entry) == 10, "predetermined profile entry");
static_assert(sizeof(predetermine_profile_req) == 8, "predetermined profile request");
static_assert(sizeof(acl_binding) == 24, "acl_binding");
#endif

#ifdef __cplusplus
}
#endif

#endif
