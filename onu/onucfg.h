/* ONU configuration facade: what the front ends and the daemon core read or change of an ONU, of
 * one of its UNI ports, of the VLAN pools and of the ONU software-load job. Each operation is one
 * adapter call with a fixed identifier; its arguments are checked here first (slot 0, port 0-7,
 * ONU id 0-63, UNI port 0-255 Ethernet (the adapter answers 29 for a port the ONU does not
 * have), 0-1 POTS, 0 CATV, a value that fits its width: else 4),
 * then the adapter's result is returned unchanged. Results are app_return_code values (0
 * success). */
#ifndef PON_ONU_ONUCFG_H
#define PON_ONU_ONUCFG_H

#include <stdint.h>

#include "driver/epon_drv_onu_cfg.h"     /* onu_port_cap and the stored records */
#include "driver/epon_drv_onu_upgrade.h" /* onu_load_job */
#include "onu/onucfgOps.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ONU_ETH_PORT_NUM       4  /* Ethernet UNIs an ONU can have */
#define ONU_ETH_STAT_ALARM_NUM 32 /* 16 alarms, then 16 warnings */

/* The ONU's management address; addresses in host byte order. */
struct onu_ip_cfg {
    uint32_t ip;
    uint32_t mask;
    uint32_t gateway;
    uint16_t vlan;
    uint16_t reserved;
    uint8_t priority;
} __attribute__((packed));

/* Statistics alarm settings of one ONU Ethernet port. */
struct onu_eth_stat_alarm {
    uint32_t reserved;
    struct {
        uint32_t enabled;
        uint32_t threshold;
        uint32_t restore;
    } item[ONU_ETH_STAT_ALARM_NUM];
};

/* The ONU's optical diagnostics as the driver hands them out: temperature (two's complement,
 * 1/256 degC), supply voltage (100 uV), laser bias (2 uA), transmit and receive power (0.1 uW),
 * one word each, then four bytes that stay 0. */
struct onu_ddm_info {
    uint32_t temperature;
    uint32_t voltage;
    uint32_t bias;
    uint32_t tx_power;
    uint32_t rx_power;
    uint8_t reserved[4];
};

/* A UNI's VLAN setting as the ONU reports it: mode 13 transparent, 14 tag, 15 translation
 * (count pairs {C tag, S tag}), 16 aggregation (count groups {number of C tags, S tag, C tags[8]}),
 * 17 trunk (count tags); a tag word holds the TPID in bits 16-31, the priority in bits 13-15 and
 * the VLAN id in bits 0-11. */
#define ONU_VLAN_REMOTE_WORDS 40
struct onu_vlan_remote {
    uint8_t mode;
    uint8_t reserved[3];
    uint32_t default_tag;
    uint32_t count;
    uint32_t entry[ONU_VLAN_REMOTE_WORDS];
};

#ifdef __cplusplus
static_assert(sizeof(onu_vlan_remote) == 172, "onu_vlan_remote: the driver's 43 words");
static_assert(sizeof(onu_ddm_info) == 24, "onu_ddm_info");
static_assert(sizeof(onu_ip_cfg) == 17, "onu_ip_cfg");
static_assert(sizeof(onu_port_cap) == 7, "onu_port_cap");
static_assert(sizeof(onu_eth_stat_alarm) == 388, "statistics alarm block");
#endif

/* Reads the ONU's ring-check auto-deactivate switch (1 enabled) into *on. */
uint32_t qel_epon_onucfg_ring_deactivate_get_config(uint32_t slot, uint32_t port, uint32_t onu_id,
                                                    uint8_t *on);
/* Copies the ONU's management address; 10 when none is configured (cfg untouched). */
uint32_t qel_epon_onucfg_ipconfig_get(uint32_t slot, uint32_t port, uint32_t onu_id,
                                      struct onu_ip_cfg *cfg);
/* The ONU's configured capability from its service profile (cap untouched on failure). */
uint32_t qel_epon_onucfg_onu_config_cap_get(uint32_t slot, uint32_t port, uint32_t onu_id,
                                            struct onu_port_cap *cap);
/* Copies the statistics alarm settings of Ethernet port 0-3 of the ONU (4 beyond). */
uint32_t gax_gpon_onucfg_alarm_eth_stat_get(uint32_t slot, uint32_t port, uint32_t onu_id,
                                            uint32_t eth_port, struct onu_eth_stat_alarm *block);
/* Reads the ONU's optical diagnostics over OAM; the ONU must be online. */
uint32_t qel_epon_onucfg_onu_config_ddm_get(uint32_t slot, uint32_t port, uint32_t onu_id,
                                            struct onu_ddm_info *info);

/* ---- The operations of one adapter call each (onucfgOps.h). ---- */

#define ONUCFG_DECL_NONE(name, call, cmd)                                                          \
    uint32_t name(uint32_t slot, uint32_t port, uint32_t onu_id);
#define ONUCFG_DECL_VAL(name, call, cmd, type, max)                                                \
    uint32_t name(uint32_t slot, uint32_t port, uint32_t onu_id, uint32_t value);
#define ONUCFG_DECL_BUF(name, call, cmd, type)                                                     \
    uint32_t name(uint32_t slot, uint32_t port, uint32_t onu_id, type *buf);
#define ONUCFG_DECL_IDBUF(name, call, cmd, type)                                                   \
    uint32_t name(uint32_t port_id, uint32_t onu_id, type *buf);
#define ONUCFG_DECL_PORT_NONE(name, call, cmd, kind)                                               \
    uint32_t name(uint32_t slot, uint32_t port, uint32_t onu_id, uint32_t uni);
#define ONUCFG_DECL_PORT_VAL(name, call, cmd, kind, type)                                          \
    uint32_t name(uint32_t slot, uint32_t port, uint32_t onu_id, uint32_t uni, uint32_t value);
#define ONUCFG_DECL_PORT_BUF(name, call, cmd, kind, type)                                          \
    uint32_t name(uint32_t slot, uint32_t port, uint32_t onu_id, uint32_t uni, type *buf);
#define ONUCFG_DECL_PORT_IDBUF(name, call, cmd, kind, type)                                        \
    uint32_t name(uint32_t port_id, uint32_t onu_id, uint32_t uni, type *buf);

ONUCFG_ONU_OPS(ONUCFG_DECL_NONE, ONUCFG_DECL_VAL, ONUCFG_DECL_BUF, ONUCFG_DECL_IDBUF)
ONUCFG_PORT_OPS(ONUCFG_DECL_PORT_NONE, ONUCFG_DECL_PORT_VAL, ONUCFG_DECL_PORT_BUF,
                ONUCFG_DECL_PORT_IDBUF)

/* ---- Operations that are more than one call. ---- */

/* Resets the ONU over OAM; on success raises its device-reset event. */
uint32_t qel_epon_onucfg_reboot(uint32_t slot, uint32_t port, uint32_t onu_id);
/* Laser control broadcast to every ONU of the PON port (u16 value). */
uint32_t qel_epon_onucfg_tx_power_supply_all(uint32_t slot, uint32_t port, uint32_t value);
/* Statistics period of all Ethernet ports of every authorised ONU of the PON port. */
uint32_t qel_epon_onucfg_pm_status_all_set(uint32_t slot, uint32_t port, uint32_t value);
/* Thresholds of DBA queue set 0-3 (a block of zeros clears the set). */
uint32_t qel_epon_onucfg_dba_threshold_config_set(uint32_t slot, uint32_t port, uint32_t onu_id,
                                                  uint32_t queue_set,
                                                  const struct dba_queue_set *block);
/* Clears the Ethernet port's operation-disable, loopback and auto-negotiation alarms, then
 * stores its operational state. */
uint32_t gax_gpon_onucfg_eth_op_state_config(uint32_t slot, uint32_t port, uint32_t onu_id,
                                             uint32_t uni, uint32_t state);

/* Loops over ONU ids 0-63 of a PON port. The counters are zeroed first; a result of 19 (not
 * authorised) counts nowhere. Profile bindings count 0 and 8 as a success; the alarm forms
 * return 4 without a counter, else 0. Life-cycle actions count only 0 as a success. Without a
 * counter the void forms do nothing. */
void gax_gpon_onucfg_service_sla_set_all(uint32_t slot, uint32_t port, uint32_t sla_id,
                                         uint32_t *ok, uint32_t *failed);
void gax_gpon_onucfg_service_sla_clear_all(uint32_t slot, uint32_t port, uint32_t *ok,
                                           uint32_t *failed);
uint32_t gax_gpon_onucfg_alarm_set_all(uint32_t slot, uint32_t port, uint32_t alarm_id,
                                       uint32_t *ok, uint32_t *failed);
uint32_t gax_gpon_onucfg_alarm_clear_all(uint32_t slot, uint32_t port, uint32_t *ok,
                                         uint32_t *failed);
uint32_t gax_gpon_onucfg_optical_alarm_set_all(uint32_t slot, uint32_t port, uint32_t alarm_id,
                                               uint32_t *ok, uint32_t *failed);
uint32_t gax_gpon_onucfg_optical_alarm_clear_all(uint32_t slot, uint32_t port, uint32_t *ok,
                                                 uint32_t *failed);
void qel_epon_onucfg_def_setting_all(uint32_t slot, uint32_t port, uint32_t *ok, uint32_t *failed);
void qel_epon_onucfg_reregister_all(uint32_t slot, uint32_t port, uint32_t *ok, uint32_t *failed);
void qel_epon_onucfg_reboot_all(uint32_t slot, uint32_t port, uint32_t *ok, uint32_t *failed);

/* ---- OLT-level operations. ---- */

/* The driver takes the job as the new load job / copies the driver's load job. */
uint32_t qel_epon_onucfg_ont_load(struct onu_load_job *job);
uint32_t qel_epon_onucfg_ont_load_state_get(struct onu_load_job *job);
/* The bandwidth view of the ONU whose id is in info->onu_id. */
struct llid_bw_info;
uint32_t qel_epon_onucfg_ont_dba_config_get(uint32_t slot, uint32_t port,
                                            struct llid_bw_info *info);

/* Load selection, on the caller's copy of the job: 39 while the job runs (nothing changed).
 * select: the ONU's authorisation view's failure, 18 when it is not online, else selected.
 * no_select: 44 when not selected, 41 while it loads. The _all forms answer 0. */
uint32_t qel_epon_onu_load_select(struct onu_load_job *job, uint32_t slot, uint32_t port,
                                  uint32_t onu_id);
uint32_t qel_epon_onu_load_select_all(struct onu_load_job *job);
uint32_t qel_epon_onu_load_no_select(struct onu_load_job *job, uint32_t slot, uint32_t port,
                                     uint32_t onu_id);
uint32_t qel_epon_onu_load_no_select_all(struct onu_load_job *job);

#ifdef __cplusplus
}
#endif

#endif
