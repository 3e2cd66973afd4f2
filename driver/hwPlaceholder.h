/* The two ONU lookups the adapter's dispatchers make. PLACEHOLDER for the second: the ONU
 * configuration store is not written yet; its declaration moves to the store's header then. */
#ifndef PON_DRIVER_HWPLACEHOLDER_H
#define PON_DRIVER_HWPLACEHOLDER_H

#include <stdint.h>

#include "driver/epon_drv_onu_cfg.h" /* onu_port_cap */

#ifdef __cplusplus
extern "C" {
#endif

/* The authorisation table's LLID lookup (declared with the table in epon_drv_onu_db.h as well):
 * live entry: its LLID, 0 below 64 else 18; no live entry: LLID 255 and 19. */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(uint8_t port_id, uint8_t onu_id,
                                                       uint8_t *llid);
/* The port counts of the bound service profile: 0; 4 for an id out of range; 19 for an unknown
 * ONU. */
uint32_t qel_epon_drv_onu_db_onu_cfg_get_cap(uint8_t port_id, uint8_t onu_id,
                                             struct onu_port_cap *cap);

#ifdef __cplusplus
}
#endif

#endif
