/* ONU configuration facade: the stored settings of one ONU. Results are app_return_code values
 * (0 success). */
#ifndef PON_ONU_ONUCFG_H
#define PON_ONU_ONUCFG_H

#include <stdint.h>

#include "driver/epon_drv_onu_cfg.h" /* onu_port_cap */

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

/* The ONU's optical diagnostics: temperature (1/256 degC), supply voltage (100 uV), laser bias
 * (2 uA), transmit and receive power (0.1 uW). */
struct onu_ddm_info {
    uint16_t temperature;
    uint16_t voltage;
    uint16_t bias;
    uint16_t tx_power;
    uint16_t rx_power;
    uint8_t reserved[14];
};

#ifdef __cplusplus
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
/* Copies the statistics alarm settings of Ethernet port 0-3 of the ONU. */
uint32_t gax_gpon_onucfg_alarm_eth_stat_get(uint32_t slot, uint32_t port, uint32_t onu_id,
                                            uint32_t eth_port, struct onu_eth_stat_alarm *block);
/* Reads the ONU's optical diagnostics over OAM; the ONU must be online. */
uint32_t qel_epon_onucfg_onu_config_ddm_get(uint32_t slot, uint32_t port, uint32_t onu_id,
                                            struct onu_ddm_info *info);

#ifdef __cplusplus
}
#endif

#endif
