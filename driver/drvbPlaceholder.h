/* PLACEHOLDER: the calls the OLT configuration database and its dispatcher make into driver
 * pieces not written yet (chip bring-up, PON link monitoring, PON port operations, the ONU
 * authorisation table and admission). Each definition is weak so the real one replaces it; the
 * declarations move to those pieces' headers when they land. */
#ifndef PON_DRIVER_DRVBPLACEHOLDER_H
#define PON_DRIVER_DRVBPLACEHOLDER_H

#include <stdint.h>

#include "core/pon_thread_pool.h"
#include "driver/epon_drv_db.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Chip bring-up. */
extern thread_pool dev_key_thread_pool; /* one worker per chip, key = chip index */
void qel_epon_drv_olt_notify_slot_abnormal(uint8_t slot);
void qel_epon_drv_olt_status_change_proc(uint32_t dev, uint32_t status);

/* PON port operations: 0, or 2 when a chip request failed. */
uint32_t qel_epon_drv_link_enable_set(uint8_t dev, uint8_t pon, uint8_t shutdown, uint8_t report);
uint32_t qel_epon_drv_link_p2p_set(uint8_t dev, uint8_t pon, uint8_t isolate);
uint32_t qel_epon_drv_link_encrypt_set(uint8_t dev, uint8_t pon, uint8_t mode,
                                       uint32_t key_update_ms);
uint32_t qel_epon_drv_link_mac_table_set(uint8_t dev, uint8_t learning, uint32_t aging_time);

/* PON link monitoring. */
uint32_t qel_epon_dev_vlan_type_set(uint8_t dev, struct olt_dev_cfg *copy);
uint32_t qel_epon_drv_port_acl_sync(uint8_t dev, uint8_t pon, struct olt_port_cfg *copy);
uint32_t qel_epon_drv_port_vlan_agg_sync(uint8_t dev, uint8_t pon, struct olt_port_cfg *copy);
uint32_t qel_epon_drv_link_is_sfp_exist(uint8_t dev, uint8_t pon);
uint32_t qel_epon_drv_link_sfp_info_get(uint8_t dev, uint8_t pon, struct pon_sfp_info *info);
uint32_t _qel_epon_drv_link_ddm_info_get(uint8_t dev, uint8_t pon, struct pon_ddm_info *info);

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
