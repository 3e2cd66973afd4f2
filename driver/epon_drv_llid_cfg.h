/* The LLID setting operations: one configuration item of one ONU, addressed by chip (0-1), PON
 * within the chip (0-3) and LLID index (0-63), sent to the ONU through one OAM builder or to the
 * OLT chip on its behalf. They keep no state: the caller passes the value, the result is the
 * builder's or the chip's (0 success). An address out of range or a missing record gives 4 and
 * sends nothing (except where marked: no address check). UNI port and POTS indexes are 0-based. */
#ifndef PON_DRIVER_EPON_DRV_LLID_CFG_H
#define PON_DRIVER_EPON_DRV_LLID_CFG_H

#include <stdint.h>

#include "driver/epon_drv_onu_cfg.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The alarm switch record the push builds. */
struct llid_alarm_admin {
    uint32_t alarm_id; /* u16 alarm id */
    uint32_t state;    /* 0 off, other on */
    uint32_t reserved[2];
};

/* The record of the alarm threshold forms. */
struct llid_alarm_threshold {
    uint32_t alarm_id;
    uint32_t reserved;
    uint32_t raise;
    uint32_t clear;
};

/* The callers' records of the Wi-Fi and WAN operations (nothing calls them yet). */
struct llid_ssid_para {
    uint8_t admin;
    uint8_t broadcast;
    char name[33];
    uint8_t encryption;
    char key[129];
};
struct llid_wan_conn_para {
    char name[33];   /* up to 32 characters */
    uint8_t set_mtu; /* 1: the MTU follows the connection */
    uint16_t mtu;
    uint16_t vlan_id;
    uint8_t vlan_priority;
    uint8_t conn_mode;
    uint8_t addr_mode;
    uint8_t service_type;
    uint32_t bound_ifs;
    char pppoe_user[33];
    char pppoe_password[17];
    uint32_t ip, mask, gateway, dns, backup_dns;
};

/* VoIP and POTS */
uint32_t qel_epon_drv_llid_set_sip_digit_map(uint8_t dev, uint8_t pon, uint8_t llid,
                                             const char *map);
uint32_t qel_epon_drv_llid_set_sip_para(uint8_t dev, uint8_t pon, uint8_t llid,
                                        const struct voip_sip_cfg *cfg);
uint32_t qel_epon_drv_llid_set_global_para(uint8_t dev, uint8_t pon, uint8_t llid,
                                           const struct voip_global_cfg *cfg);
uint32_t qel_epon_drv_llid_set_h248_para(uint8_t dev, uint8_t pon, uint8_t llid,
                                         const struct voip_h248_cfg *cfg);
uint32_t qel_epon_drv_llid_set_h248_rtp_rid(uint8_t dev, uint8_t pon, uint8_t llid,
                                            const struct voip_rtp_tid_cfg *cfg);
uint32_t qel_epon_drv_llid_set_fax_modem(uint8_t dev, uint8_t pon, uint8_t llid,
                                         const struct voip_fax_modem_cfg *cfg);
uint32_t qel_epon_drv_llid_pots_set_op(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t pots,
                                       uint8_t state);
uint32_t qel_epon_drv_llid_pots_set_sip_user_para(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  uint8_t pots,
                                                  const struct voip_sip_user_cfg *user);
uint32_t qel_epon_drv_llid_pots_set_h248_user_tid(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  uint8_t pots, const char *tid);

/* UNI ports */
uint32_t qel_epon_drv_llid_port_set_catv_op_state(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  uint8_t uni, uint8_t state);
uint32_t qel_epon_drv_llid_port_set_pm_period(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                              uint32_t period);
uint32_t qel_epon_drv_llid_port_set_dn_policing(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                                const struct port_dn_policing_cfg *cfg);
uint32_t qel_epon_drv_llid_port_set_up_policing(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                                const struct port_up_policing_cfg *cfg);
uint32_t qel_epon_drv_llid_port_set_max_mac(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                            uint8_t count);
uint32_t qel_epon_drv_llid_port_set_max_group(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                              uint8_t count);
uint32_t qel_epon_drv_llid_port_set_storm_control(uint8_t dev, uint8_t pon, uint8_t llid,
                                                  uint8_t uni,
                                                  const struct port_storm_ctrl_cfg *cfg);
uint32_t qel_epon_drv_llid_port_set_op_state(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                             uint8_t state);
uint32_t qel_epon_drv_llid_port_set_flow_control(uint8_t dev, uint8_t pon, uint8_t llid,
                                                 uint8_t uni, uint8_t on);
uint32_t qel_epon_drv_llid_port_set_speed(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                          uint8_t code);
uint32_t qel_epon_drv_llid_port_set_vlan(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                         uint16_t native_vlan, const struct port_vlan_cfg *cfg);
uint32_t qel_epon_drv_llid_port_set_mc_tag_mode(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                                const struct port_mc_vlan_cfg *cfg);
/* Sends the UNI port's multicast VLANs to the ONU (op 1 add, 2 clear; list of four, 0 = empty):
 * 0, or the failure. */
uint32_t qel_epon_drv_llid_port_set_mvlan(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                          uint8_t op, const uint16_t *list);
uint32_t qel_epon_drv_llid_port_set_classif(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                            uint16_t rule_id, uint8_t rules);
uint32_t qel_epon_drv_llid_port_set_alarm(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                          const struct alarm_profile_thresholds *t);
uint32_t qel_epon_drv_llid_port_alarm_admin(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                            const struct llid_alarm_admin *a, uint8_t is_pon);
uint32_t qel_epon_drv_llid_port_alarm_threshold(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                                const struct llid_alarm_threshold *t,
                                                uint8_t is_pon);
uint32_t qel_epon_drv_llid_set_ring_check(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni,
                                          uint8_t ring_check, uint8_t ring_shutdown);
uint32_t qel_epon_drv_llid_port_set_pvlan(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t uni);

/* ONU-wide */
uint32_t qel_epon_drv_llid_set_pm_period(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t period);
uint32_t qel_epon_drv_llid_pon_set_alarm(uint8_t dev, uint8_t pon, uint8_t llid,
                                         const struct alarm_profile_thresholds *t);
/* Converts the record in place to the ONU's units before sending. */
uint32_t qel_epon_drv_llid_set_optical_alarm(uint8_t dev, uint8_t pon, uint8_t llid,
                                             struct optical_alarm_thresholds *t);
uint32_t qel_epon_drv_llid_alarm_admin(uint8_t dev, uint8_t pon, uint8_t llid,
                                       const struct llid_alarm_admin *a);
uint32_t qel_epon_drv_llid_alarm_threshold(uint8_t dev, uint8_t pon, uint8_t llid,
                                           const struct llid_alarm_threshold *t);
uint32_t qel_epon_drv_llid_set_mc_fast_leave(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t on);
uint32_t qel_epon_drv_llid_set_mac_aging(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t seconds);
uint32_t qel_epon_drv_llid_set_port_isolate(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t on);
uint32_t qel_epon_drv_llid_set_encrypt(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t on);
uint32_t qel_epon_drv_llid_set_fec(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t on);
uint32_t qel_epon_drv_llid_set_dn_bw(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t bw);
uint32_t qel_epon_drv_llid_set_dba(uint8_t dev, uint8_t pon, uint8_t llid,
                                   const struct dba_bw_cfg *dba);
uint32_t qel_epon_drv_llid_set_sla(uint8_t dev, uint8_t pon, uint8_t llid,
                                   const struct sla_profile_cfg *sla);
uint32_t qel_epon_drv_llid_set_mc_mode(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t mode);
uint32_t qel_epon_drv_llid_set_snmp(uint8_t dev, uint8_t pon, uint8_t llid,
                                    const struct onu_snmp_cfg *cfg);
uint32_t qel_epon_drv_llid_set_ipconfig(uint8_t dev, uint8_t pon, uint8_t llid,
                                        const struct onu_cfg_record::onu_ip_cfg_rec *cfg);
uint32_t qel_epon_drv_llid_do_reset(uint8_t dev, uint8_t pon, uint8_t llid);

/* Forwarding-table limit of the LLID (no address check on set). */
uint32_t qel_epon_drv_llid_mac_limit_set(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t limit);
uint32_t qel_epon_drv_llid_mac_limit_get(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t *limit);

/* Home gateway: SSID index 0-3. */
uint32_t qel_epon_drv_llid_ssid_set_ssid_para(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t ssid,
                                              const struct llid_ssid_para *p);
uint32_t qel_epon_drv_llid_ssid_set_max_user(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t ssid,
                                             uint16_t count);
uint32_t qel_epon_drv_llid_set_wifi_para(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t channel,
                                         uint8_t standard, uint8_t bandwidth, uint8_t power_mode);
uint32_t qel_epon_drv_llid_set_wlan_sw(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t on);
uint32_t qel_epon_drv_llid_set_wan_conn_para(uint8_t dev, uint8_t pon, uint8_t llid,
                                             const struct llid_wan_conn_para *p);

/* Chip-side classification and VLAN rules (no address check). */
uint32_t qel_epon_drv_llid_set_acl(uint8_t dev, uint8_t pon, uint8_t llid,
                                   const struct acl_binding *slots);
uint32_t qel_epon_drv_llid_set_spec_pkt_capture(uint8_t dev, uint8_t pon, uint8_t llid);
uint32_t qel_epon_drv_llid_set_vlan_agg(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t onu_id,
                                        const onu_vlan_agg_slot *slots);
uint32_t qel_epon_drv_llid_set_vlan_access(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t onu_id,
                                           uint16_t vlan);
uint32_t qel_epon_drv_llid_set_vlan_mode(uint8_t dev, uint8_t pon, uint8_t llid, uint8_t onu_id,
                                         uint32_t mode, uint32_t prev_mode);
uint32_t qel_epon_drv_onu_db_onu_cfg_set_vlan_mode_release_cls(uint32_t device_id, uint8_t pon,
                                                               uint8_t llid);

/* The driver's own rules of an LLID's subscriber classification block (nothing calls them):
 * add programs rule slot 0 or 1 of block `index` from cfg (2 for a refused cfg, -1 when the
 * block cannot be read or no Ethertype slot is free, else the chip's result); delete marks the
 * slot unused; type_judge gives the key type the cfg's matches need (2 one half, 3 or 4 the whole
 * rule), 0 when no type fits them all. */
struct ess_cls_cfg;
int32_t qel_epon_drv_llid_cls_add(uint32_t device_id, uint32_t index, uint32_t slot,
                                  struct ess_cls_cfg *cfg);
int32_t qel_epon_drv_llid_cls_delete(uint32_t device_id, uint32_t pon, uint32_t llid,
                                     uint32_t direction, uint32_t index, uint32_t slot);
int qel_epon_drv_llid_cls_type_judge(const struct ess_cls_cfg *cfg, uint8_t *type);

#ifdef __cplusplus
}
#endif

#endif
