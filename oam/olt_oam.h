/* The OAM stack: requests to each ONU's OAM channel with one request in flight per LLID,
 * retransmission, give-up and answer matching; the receive path for answers and event
 * notifications; the discovery requests (version negotiation, authentication, identity). */
#ifndef PON_OAM_OLT_OAM_H
#define PON_OAM_OLT_OAM_H

#include <semaphore.h>
#include <stdint.h>

#include "driver/epon_drv_onu_cfg.h"
#include "driver/epon_drv_onu_db.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OAM_FRAME_MAX  1518
#define OAM_WINDOW     1
#define OAM_RETX_TICKS 10
#define OAM_TIMER_MS   150

/* Request statuses besides 0. */
#define OAM_STATUS_LOST    0xFC
#define OAM_STATUS_TIMEOUT 0xFF

#define OAM_ALARM_RESPONSE_TIMEOUT 0x06010601u

struct oam_send_msg {
    uint32_t pon;  /* within the chip */
    uint32_t llid; /* 0xFFFF: every ONU of the PON port */
    uint32_t len;
    uint8_t frame[OAM_FRAME_MAX];
};

/* Compared as one unit against the key of a received frame. */
struct __attribute__((packed)) oam_match_key {
    uint8_t code;
    uint8_t opcode; /* the answer's extended opcode */
    uint8_t branch;
    uint16_t leaf; /* host order */
};

struct oam_tx_entry {
    struct oam_tx_entry *next;
    struct oam_tx_entry *prev;
    uint32_t phy_unit;
    struct oam_send_msg msg;
    struct oam_match_key key;
    uint8_t ar; /* answer awaited */
    uint8_t tick;
    uint8_t tx_count;
    uint8_t max_tx;
};

typedef struct ONU_OAM_CLASS {
    struct oam_tx_entry *head;
    struct oam_tx_entry *tail;
    uint32_t in_flight;
    uint8_t status;
    uint16_t rx_len;
    uint8_t rx[OAM_FRAME_MAX];
} ONU_OAM_CLASS;

struct olt_oam_module {
    sem_t tx_lock;
    sem_t *sem_table; /* per unit: request mutex, response semaphore */
    uint32_t unit_num;
    ONU_OAM_CLASS **units;
    uint8_t window;
    uint8_t retx_ticks;
};
extern struct olt_oam_module olt_oam;

struct oam_mem_pool {
    struct oam_tx_entry *head;
    struct oam_tx_entry *tail;
    struct oam_tx_entry *block;
    struct oam_tx_entry *first;
    struct oam_tx_entry *end; /* just past the last entry */
    sem_t sem;
};
extern struct oam_mem_pool oam_mem_pool;

/* Debug selector of the "[OAM] llid(..)" lines and broadcast dumps. */
struct oam_debug_info {
    uint8_t enable;
    uint8_t dev;
    uint8_t pon;
    uint8_t llid; /* 0xFF every LLID of that PON */
    uint8_t console;
    uint8_t detail;
};

extern const uint8_t oam_group_addr[6];
extern const uint8_t oam_oui_ctc[3];
extern const uint8_t oam_oui_nscrtv[3];
extern const uint8_t oam_oui_gax[3];
extern const uint8_t oam_oui_gax_2[3];

typedef int32_t (*oam_send_hook_t)(uint16_t chip, const uint8_t *msg);

/* ---- module and request operation ---- */
int qel_olt_oam_init(uint32_t llid_num);
void qel_epon_build_org_spec_ctc_oam_header(uint32_t dev, uint32_t pon, uint8_t opcode,
                                            uint8_t *frame);
struct oam_tx_entry *gax_oam_msg_create_and_init_header(uint32_t phy_unit, uint8_t code,
                                                        uint8_t opcode, uint8_t branch,
                                                        uint16_t leaf, uint8_t max_tx);
uint32_t qel_olt_oam_me_info_operate(uint32_t phy_unit, struct oam_tx_entry *entry);
int32_t qel_epon_onu_laser_control_set_all(uint32_t dev, uint32_t pon, int32_t action,
                                           int32_t transmitter);
/* Request mutex of a unit (taken before the transmit-queue lock). */
int qel_olt_oam_req_lock(uint32_t phy_unit);
void qel_olt_oam_req_unlock(uint32_t phy_unit);

/* ---- reliable delivery ---- */
int qel_olt_oam_mempool_init(uint32_t n);
struct oam_tx_entry *qel_olt_oam_malloc_tx_entry(void);
void qel_olt_oam_free_tx_entry(struct oam_tx_entry *entry);
/* Queues the entry and sends what the window allows; for an entry that awaits no answer and went
 * out at once, the send hook's result, else 0. */
int32_t qel_olt_oam_add_tx_packet_to_queue(struct oam_tx_entry *entry);
int qel_olt_oam_release_tx_packets_from_queue(uint32_t phy_unit, const struct oam_match_key *key,
                                              const uint8_t *frame, uint32_t len);
void *qel_olt_oam_timer_handelr(void *arg);
void qel_olt_oam_packet_clear(uint32_t phy_unit);

/* ---- send and receive ---- */
int qel_olt_oam_send_packet_func_reg(oam_send_hook_t hook);
int qel_olt_oam_send_packet(struct oam_tx_entry *entry);
int32_t qel_olt_oam_send_packet_physically(struct oam_tx_entry *entry);
int32_t qel_olt_oam_send_packet_broadcast(uint32_t dev, struct oam_send_msg *msg);
void qel_olt_oam_receive_packet_physically(uint16_t dev, uint16_t pon, uint16_t llid,
                                           uint8_t *frame, uint16_t len);
int qel_olt_oam_dump_info_set(const struct oam_debug_info *info);
int qel_olt_oam_debug_check(uint32_t phy_unit);
void epon_dump_ctc_oam_packet(const char *title, const uint8_t *frame, uint32_t len);

/* ---- discovery ---- */
int32_t qel_epon_onu_ctc_ver_nego(uint32_t dev, uint32_t pon, uint32_t llid,
                                  const uint8_t *versions, uint8_t count, uint8_t *out);
int32_t qel_epon_onu_ctc_auth_proc(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t type,
                                   uint8_t cause, struct onu_loid_info *out);
int32_t qel_epon_onu_ctc_onu_base_info_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                           struct ctc_onu_base_info *info);
/* `cap` is the capability part of ctc_onu_base_info (from its ONU type on). */
int32_t qel_epon_onu_ctc_onu_cap2_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *cap);
int32_t qel_epon_onu_ctc_onu_cap3_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *cap);
/* out: u32 count, then up to six u32 modes. */
int32_t qel_epon_onu_ctc_onu_fastleave_abt_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                               uint32_t *out);

/* ---- ONU and UNI port settings: port builders take the wire port number (index + 1) ---- */
struct onu_tag_strip_cfg {
    uint8_t mode;
    uint16_t pair_num;
    const uint16_t *pairs; /* two VLAN ids a pair */
};
struct onu_storm_cfg {
    uint8_t enable;
    uint8_t type;
    uint32_t rate; /* the low 24 bits are sent */
};
/* The SNMP record is the configuration store's onu_snmp_cfg. */
struct onu_ctc_ip_cfg {
    uint32_t ip;
    uint32_t mask;
    uint32_t gateway;
    uint16_t cvlan;
    uint16_t svlan;
    uint8_t priority;
};

int32_t qel_epon_onu_laser_control_set_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                          uint32_t action, const uint8_t *onu_mac,
                                          uint32_t transmitter);
int32_t qel_epon_onu_laser_control_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t action,
                                       const uint8_t *onu_mac, uint32_t transmitter);
int32_t qel_epon_onu_eth_mc_tagstrip(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                     const struct onu_tag_strip_cfg *cfg);
int32_t qel_epon_onu_disable_loop_detect(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                         uint32_t mode);
int32_t qel_epon_onu_loop_detect(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                 uint32_t on);
int32_t qel_epon_onu_eth_ds_policing(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                     uint8_t on, uint32_t cir, uint32_t pir);
int32_t qel_epon_onu_eth_up_policing(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                     uint8_t on, uint32_t cir, uint32_t cbs, uint32_t ebs);
int32_t qel_epon_onu_eth_nscrtv_learned_mac_clear(uint32_t dev, uint32_t pon, uint32_t llid,
                                                  uint32_t port, uint8_t flag);
int32_t qel_epon_onu_eth_storm_ctrl_config(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                           const struct onu_storm_cfg *cfg);
int32_t qel_epon_onu_nscrtv_eth_max_mac_count(uint32_t dev, uint32_t pon, uint32_t llid,
                                              uint32_t port, uint8_t count);
int32_t qel_epon_onu_eth_max_mac_count(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                       uint8_t count);
int32_t qel_epon_onu_eth_speed_duplex(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                      uint8_t mode);
int32_t qel_epon_onu_eth_neg_restart_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port);
int32_t qel_epon_onu_eth_neg_admin(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                   uint32_t value);
int32_t qel_epon_onu_eth_op_state_config(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                         uint32_t off);
int32_t qel_epon_onu_eth_maxgrp_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                    uint8_t count);
int32_t qel_epon_onu_eth_flow_ctrl(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                   uint8_t value);
int32_t qel_epon_onu_catv_admin(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t value);
int32_t qel_epon_onu_ctc_fec(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t mode);
int32_t qel_epon_onu_port_isolate(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t value);
int32_t qel_epon_onu_nscrtv_port_isolate(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t value);
int32_t qel_epon_onu_ctc_mc_fast_leave(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t on);
int32_t qel_epon_onu_ctc_mc_mode(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t mode);
int32_t qel_epon_onu_ctc_snmp_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                     const struct onu_snmp_cfg *cfg);
int32_t qel_epon_onu_ctc_mac_aging(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t seconds);
int32_t qel_epon_onu_ctc_ipconfig(uint32_t dev, uint32_t pon, uint32_t llid,
                                  const struct onu_ctc_ip_cfg *cfg);
int32_t qel_epon_onu_ctc_reset(uint32_t dev, uint32_t pon, uint32_t llid);

/* ---- alarm switches and thresholds ----
 * Tables: one leading u32 the builders neither read nor write, then 12-byte entries {u32
 * enabled, u32 raise, u32 clear}: 32 port, 32 PON, 20 optical. Port tables take the 0-based UNI
 * port, PON and optical tables the instance (0). 0; 1 when some alarm was refused or not
 * echoed; -1, 0xFF, 0xFC. */
#define OAM_ALARM_PORT_NUM    32
#define OAM_ALARM_PON_NUM     32
#define OAM_ALARM_OPTICAL_NUM 20
#define OAM_ALARM_DECL(fam)                                                                        \
    int32_t qel_epon_onu_##fam##_alarm_config_get_v21_all(uint32_t, uint32_t, uint32_t, uint32_t,  \
                                                          void *);                                 \
    int32_t qel_epon_onu_##fam##_alarm_config_set_v21_all(uint32_t, uint32_t, uint32_t, uint32_t,  \
                                                          const void *);                           \
    int32_t qel_epon_onu_##fam##_alarm_threshold_get_v21_all(uint32_t, uint32_t, uint32_t,         \
                                                             uint32_t, void *);                    \
    int32_t qel_epon_onu_##fam##_alarm_threshold_set_v21_all(uint32_t, uint32_t, uint32_t,         \
                                                             uint32_t, const void *);              \
    int32_t qel_epon_onu_##fam##_alarm_config_get_v3_all(uint32_t, uint32_t, uint32_t, uint32_t,   \
                                                         void *);                                  \
    int32_t qel_epon_onu_##fam##_alarm_config_set_v3_all(uint32_t, uint32_t, uint32_t, uint32_t,   \
                                                         const void *);                            \
    int32_t qel_epon_onu_##fam##_alarm_threshold_get_v3_all(uint32_t, uint32_t, uint32_t,          \
                                                            uint32_t, void *);                     \
    int32_t qel_epon_onu_##fam##_alarm_threshold_set_v3_all(uint32_t, uint32_t, uint32_t,          \
                                                            uint32_t, const void *);
OAM_ALARM_DECL(port)
OAM_ALARM_DECL(pon)
OAM_ALARM_DECL(optical)
#undef OAM_ALARM_DECL
int32_t qel_epon_onu_ctc_alarm_config(uint32_t dev, uint32_t pon, uint32_t llid, uint16_t alarm_id,
                                      uint32_t state);
int32_t qel_epon_onu_alarm_threshold_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                         uint16_t alarm_id, uint32_t raise, uint32_t clear);
int32_t qel_epon_onu_port_alarm_config(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                       uint16_t alarm_id, uint32_t state, uint8_t pon_flag);
int32_t qel_epon_onu_port_alarm_threshold_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                              uint32_t port, uint16_t alarm_id, uint32_t raise,
                                              uint32_t clear, uint8_t pon_flag);
int32_t qel_epon_onu_ctc_alarm_config_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                         uint16_t alarm_id, uint32_t state);
int32_t qel_epon_onu_ctc_alarm_threshold_set_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                                uint16_t alarm_id, uint32_t raise, uint32_t clear);
int32_t qel_epon_onu_port_alarm_config_set_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                              uint32_t port, uint16_t alarm_id, uint32_t state,
                                              uint8_t pon_flag);
int32_t qel_epon_onu_port_alarm_threshold_set_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                                 uint32_t port, uint16_t alarm_id, uint32_t raise,
                                                 uint32_t clear, uint8_t pon_flag);

/* ---- status and statistics: port arguments are 0-based UNI port indexes ---- */
/* Optical diagnostics: each u32 holds one 16-bit value as received. */
struct onu_opm_diag {
    uint32_t temperature; /* two's complement */
    uint32_t voltage;
    uint32_t bias;
    uint32_t tx_power;
    uint32_t rx_power;
};
#define ONU_PM_COUNTERS 37
struct __attribute__((packed)) onu_pm_data {
    uint8_t number;  /* 0-based UNI port, or the PON interface number */
    uint8_t object;  /* 0 UNI port, other PON interface */
    uint8_t current; /* other than 0: current data; 0: history */
    uint8_t reserved;
    uint64_t counters[ONU_PM_COUNTERS];
};
struct onu_port_phy_info {
    uint8_t link;
    uint8_t pause;
    uint8_t reserved1[2];
    uint8_t us_op;
    uint8_t reserved2[3];
    uint32_t us_cir, us_cbs, us_ebs;
    uint8_t ds_op;
    uint8_t reserved3[3];
    uint32_t ds_cir, ds_pir;
    /* the PHY read */
    uint8_t phy_admin;
    uint8_t autoneg_admin;
    uint8_t reserved4[2];
    uint32_t local_num;
    uint32_t local[64];
    uint32_t advertised_num;
    uint32_t advertised[64];
};
#define ONU_PORT_INFO_PORT_PART 32
struct __attribute__((packed)) onu_mc_ctrl_entry {
    uint16_t user_id;
    uint16_t vlan;
    uint8_t mac[6];
};
struct __attribute__((packed)) onu_mc_ctrl_list {
    uint8_t count;
    uint8_t reserved;
    struct onu_mc_ctrl_entry entry[255];
};
/* The one-entry form of the multicast control set. */
struct __attribute__((packed)) onu_mc_ctrl_one {
    uint8_t reserved[4];
    uint8_t action;
    uint8_t type;
    uint8_t count;
    uint8_t reserved2;
    struct onu_mc_ctrl_entry entry;
};
/* MAC table record: u8 count, u8 reserved, up to 255 entries of 16 bytes. */
#define ONU_MAC_TABLE_LEN 4082

int32_t qel_epon_onu_port_mac_table_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                        uint8_t *record);
int32_t qel_epon_onu_port_mac_table_get_by_normal(uint32_t dev, uint32_t pon, uint32_t llid,
                                                  uint32_t port, uint8_t *record);
int32_t qel_epon_onu_port_mac_table_get_by_boda(uint32_t dev, uint32_t pon, uint32_t llid,
                                                uint32_t port, uint8_t page, uint8_t *scratch);
int32_t qel_epon_onu_port_mac_table_get_by_peluna(uint32_t dev, uint32_t pon, uint32_t llid,
                                                  uint32_t port, uint8_t *record);
int32_t qel_epon_onu_catv_admin_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *record);
int32_t qel_epon_onu_mc_ctrl_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                 struct onu_mc_ctrl_list *record);
int32_t ctc_epon_onu_snmp_config_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                     struct onu_snmp_cfg *record);
int32_t ctc_epon_onu_ipconfig_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                  struct onu_ctc_ip_cfg *record);
int32_t ctc_epon_onu_mc_mode_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *mode);
int32_t ctc_epon_onu_opm_diag_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                  struct onu_opm_diag *record);
/* record: the first four bytes of onu_pm_data, then the u32 period. */
int32_t qel_epon_onu_ctc_pm_status_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *record);
int32_t qel_epon_onu_ctc_pm_data_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                     struct onu_pm_data *record);
int32_t qel_epon_onu_ctc_pm_reset(uint32_t dev, uint32_t pon, uint32_t llid,
                                  struct onu_pm_data *record);
int32_t qel_epon_onu_ctc_pm_period_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t number,
                                       uint32_t period, uint8_t object);
int32_t qel_epon_onu_phy_info_ctc_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                      struct onu_port_phy_info *record);
int32_t qel_epon_onu_port_info_ctc_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                       struct onu_port_phy_info *record);
/* buf: 4 reserved bytes, u8 action, u8 control type, u8 entry count, entries from byte 7. */
int32_t qel_epon_onu_mc_ctrl_set(uint32_t dev, uint32_t pon, uint32_t llid, const uint8_t *buf);
int32_t qel_epon_onu_ctc_mc_ctrl_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                     const struct onu_mc_ctrl_one *one);

/* ---- port VLAN, SLA and DBA ---- */
#define ONU_PORT_VLAN_WORDS 43
#define ONU_VLAN_BLOCK_LEN  1024
int32_t qel_epon_onu_port_vlan_ctc_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                       uint32_t *record);
/* block: 4 reserved bytes, u8 mode, u16 TPID, u16 VID, the mode's list from byte 9. */
int32_t qel_epon_onu_port_vlan_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                   uint8_t mode, const uint8_t *block);
int32_t qel_epon_onu_eth_vlan_tp(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port);
int32_t qel_epon_onu_eth_vlan_tag(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                  uint16_t vid);
/* setting: u32 pair count, then {u32 old VID, u32 new VID}. */
int32_t qel_epon_onu_eth_vlan_tl(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                 uint16_t def_vid, const uint32_t *setting);
/* setting: u32 VLAN count, then u32 VIDs. */
int32_t qel_epon_onu_eth_vlan_trunk(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                    uint16_t def_vid, const uint32_t *setting);
/* setting: u32 table count, then tables {u32 entry count, u32 target VID, u32 entries[8]}. */
int32_t qel_epon_onu_eth_vlan_ag(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                 uint16_t def_vid, const uint32_t *setting);
int32_t qel_epon_onu_port_mc_vlan_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                      uint8_t op, uint8_t count, const uint16_t *vlans);
struct sla_profile_cfg;
struct line_queue_set;
int32_t qel_epon_onu_ctc_sla_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                 const struct sla_profile_cfg *sla);
int32_t qel_epon_onu_ctc_dba_get(uint32_t dev, uint32_t pon, uint32_t llid);
/* sets: n queue sets {u8 report bitmap, u16 thresholds[8]}. */
int32_t qel_epon_onu_ctc_dba_set(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t n,
                                 const struct line_queue_set *sets);
int32_t qel_epon_onu_get_dba_threshold(uint32_t dev, uint32_t pon, uint32_t llid, void *buf);
/* sets: the four queue sets of a line profile. */
int32_t qel_epon_onu_set_dba_threshold(uint32_t dev, uint32_t pon, uint32_t llid,
                                       const struct line_queue_set *sets);

#ifdef __cplusplus
}
static_assert(sizeof(onu_pm_data) == 300, "performance-monitoring record");
static_assert(sizeof(onu_port_phy_info) == 556, "port information record");
static_assert(sizeof(onu_mc_ctrl_one) == 18, "one multicast control entry");
#endif

#endif
