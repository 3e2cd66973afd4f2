/* PON port configuration facade: PON port settings, the slot state, the PON MAC address tables and
 * the debug selectors of the driver and the OAM stack. Every function hands one fixed command
 * identifier with the caller's buffer to the hardware adapter and returns its result unchanged
 * (an app_return_code: 0 success, 4 bad port id or missing buffer, 6 no handler, 8 the value was
 * already set). The facade keeps no state. */
#ifndef PON_PON_PONCFG_H
#define PON_PON_PONCFG_H

#include <stdint.h>

#include "driver/epon_drv_db.h"
#include "driver/eponDrvDim.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The OAM stack's packet debug selector (OLT set 177). Kept here until the OAM stack offers its
 * own header; its layout is the OAM stack's. */
struct oam_debug_info {
    uint8_t enable;
    uint8_t chip;
    uint8_t pon;
    uint8_t llid;    /* 255: every LLID of the PON */
    uint8_t console; /* 1 dump frames on the console, 0 mirror them */
    uint8_t detail;
};
#ifdef __cplusplus
static_assert(sizeof(oam_debug_info) == 6, "oam_debug_info");
#endif

/* Records the driver defines and the facade only passes on. */
struct olc4_port_stats;

/* Result the facade makes itself for arguments it refuses before any adapter call; shown as
 * "Unknown return code". */
#define PONCFG_REFUSED 0xFFFFFFFFu

/* Encryption modes. */
#define PON_ENCRYPT_DISABLE         0
#define PON_ENCRYPT_TRIPLE_CHURNING 1
#define PON_ENCRYPT_AES128          2

/* Does nothing; 0. */
uint32_t gax_gpon_poncfg_module_init(void);

/* Setters. */
uint32_t qel_epon_poncfg_drv_debug_info_set(uint32_t port_id, struct drv_debug_filter *filter);
uint32_t qel_epon_poncfg_oam_debug_info_set(struct oam_debug_info *selector);
uint32_t qel_epon_poncfg_slot_operate_set(uint32_t slot, uint8_t operation);
/* One manual rogue-ONU detection pass on the port, in the caller's thread (up to about 1.3 s). */
uint32_t qel_epon_poncfg_manual_detect_routine(uint32_t port_id);
uint32_t gax_gpon_poncfg_auto_measure_switch_set(uint32_t port_id, uint8_t on);
uint32_t qel_epon_poncfg_mac_addr_learning_set(uint8_t sw, uint32_t value);
/* Flush request: u8 mode (0 all, 1 PON port range, 2 dynamic, 3 static, 4 VLAN range), u16 first,
 * u16 last; the driver's layout. */
uint32_t qel_epon_poncfg_mac_addr_flush(void *request);
uint32_t qel_epon_poncfg_port_alarm_dg_set(uint32_t port_id, uint8_t on);
/* Mode 0-2 and time 1-780 s; anything else gives PONCFG_REFUSED without an adapter call. */
uint32_t qel_epon_poncfg_port_encrypt_set(uint32_t port_id, uint32_t mode, uint32_t time);
uint32_t qel_epon_poncfg_laser_control_set(uint8_t value);
/* The driver stores peer-to-peer forwarding as the inverse of isolate. */
uint32_t qel_epon_poncfg_port_isolate_set(uint32_t port_id, uint8_t isolate);
/* 0 shuts the port down, 1 enables it; any other state gives PONCFG_REFUSED. */
uint32_t qel_epon_poncfg_port_state_set(uint32_t port_id, uint32_t state);

/* Getters. */
uint32_t qel_epon_poncfg_slot_state_get(uint32_t slot, struct olt_slot_state *state);
uint32_t qel_epon_poncfg_slot_is_ready(uint32_t slot, uint8_t *ready);
/* The adapter's result reduced to 8 bits. */
uint32_t gax_gpon_poncfg_auto_measure_switch_get(uint32_t port_id, uint8_t *on);
/* Record beginning with the MAC address; the driver fills type, VLAN, age and ONU id (1: not
 * found). */
uint32_t qel_epon_poncfg_mac_addr_find(void *record);
/* MAC table request and answer record of the driver; the caller frees the entry array. */
uint32_t qel_epon_poncfg_mac_addr_get(uint32_t port_id, void *request);
uint32_t qel_epon_poncfg_cfg_info_get(uint32_t port_id, struct pon_port_cfg_info *info);
uint32_t qel_epon_poncfg_port_olc4_stats_clear(uint32_t port_id);
uint32_t qel_epon_poncfg_port_olc4_stats_get(uint32_t port_id, struct olc4_port_stats *stats);
/* Reads the PON port's dying-gasp alarm switch (1 on, 0 off) into *on. */
uint32_t qel_epon_poncfg_port_alarm_dg_get(uint32_t port_id, uint8_t *on);
/* On success copies mode and key-exchange time; on failure leaves them untouched. */
uint32_t qel_epon_poncfg_port_encrypt_get(uint32_t port_id, uint8_t *mode, uint32_t *time);
uint32_t qel_epon_poncfg_port_autoauth_sw_get(uint32_t port_id, uint8_t *on);
uint32_t qel_epon_poncfg_laser_control_get(uint8_t *value);
uint32_t qel_epon_poncfg_port_isolate_get(uint32_t port_id, uint8_t *isolate);
/* 1 shut down, 0 enabled. */
uint32_t qel_epon_poncfg_port_state_get(uint32_t port_id, uint8_t *shut);
uint32_t qel_epon_poncfg_port_status_get(uint32_t port_id, uint8_t *link);

/* Tells NSM the PON interface's state (1 up, 0 down); called by the driver from any thread. */
void qel_epon_poncfg_led_set(uint32_t port_id, uint32_t state);

#ifdef __cplusplus
}
#endif

#endif
