/* Whole-record operations on an ONU's configuration image (onu_cfg_record): a fresh record for a
 * newly authorised ONU, the return to the default configuration, and the restore that marks
 * every configured and profile-sourced item pending again. Each takes the authorisation table's
 * semaphore. Results are app_return_code values. */
#ifndef PON_DRIVER_EPON_DRV_ONU_CFG_RECORD_H
#define PON_DRIVER_EPON_DRV_ONU_CFG_RECORD_H

#include <stdint.h>

#include "driver/epon_drv_onu_cfg.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ONU_CFG_PROFILE_ITEMS_DEF  0x4011E0u
#define ONU_CFG_OWN_ITEMS_DEF      0x1000C08u
#define PORT_CFG_PROFILE_ITEMS_DEF 0x4FC2u
#define PORT_CFG_OWN_ITEMS_DEF     0x8000u

/* The defaults of a fresh record, applied to a record already zeroed from profile_items on. */
void qel_epon_drv_onu_cfg_record_apply_defaults(struct onu_cfg_record *record);
/* 0; 4 ids out of range; 5 the table's semaphore; 19 no entry or an expired one. */
uint32_t qel_epon_drv_onu_db_onu_cfg_init(uint8_t port_id, uint8_t onu_id);
/* Releases every binding of the old configuration, then a fresh record with profiles 0. */
uint32_t qel_epon_drv_onu_db_onu_cfg_default(uint8_t port_id, uint8_t onu_id);
void qel_epon_drv_onu_db_onu_cfg_restore(uint8_t port_id, uint8_t onu_id);
/* The adapter's case of the default (ONU set 73). */
void qel_epon_drv_onu_cfg_record_cmd_init(void);

#ifdef __cplusplus
}
#endif

#endif
