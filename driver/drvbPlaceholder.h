/* PLACEHOLDER: the calls the OLT configuration database and its dispatcher make into driver
 * pieces not written yet (chip bring-up, the ONU authorisation table and admission). Each
 * definition is weak so the real one replaces it; the declarations move to those pieces' headers
 * when they land. */
#ifndef PON_DRIVER_DRVBPLACEHOLDER_H
#define PON_DRIVER_DRVBPLACEHOLDER_H

#include <stdint.h>

#include "core/pon_thread_pool.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_link.h" /* the link operations the dispatcher applies */

#ifdef __cplusplus
extern "C" {
#endif

/* Chip bring-up. */
extern thread_pool dev_key_thread_pool; /* one worker per chip, key = chip index */
void qel_epon_drv_olt_notify_slot_abnormal(uint8_t slot);
void qel_epon_drv_olt_status_change_proc(uint32_t dev, uint32_t status);

/* ONU authorisation table and admission. */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_flag_all(uint8_t port_id);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_spec_pkt_capture_cfg_bit(void);
/* Deletes the first entry at or after *onu_id whose key type equals (match 1) or differs from
 * (match 0) key_type, leaving *onu_id on it: 0, or 19 when there is none. */
uint32_t qel_epon_drv_onu_auth_del_first_by_auth_mode(uint8_t port_id, uint8_t match,
                                                      uint8_t key_type, uint8_t *onu_id);

#ifdef __cplusplus
}
#endif

#endif
