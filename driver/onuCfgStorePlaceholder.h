/* PLACEHOLDER: the ONU configuration store's capability read the adapter's dispatchers make; the
 * store is not written yet and its declaration moves to the store's header then. */
#ifndef PON_DRIVER_HWPLACEHOLDER_H
#define PON_DRIVER_HWPLACEHOLDER_H

#include <stdint.h>

#include "driver/epon_drv_onu_cfg.h" /* onu_port_cap */

#ifdef __cplusplus
extern "C" {
#endif

/* The port counts of the bound service profile: 0; 4 for an id out of range; 19 for an unknown
 * ONU. */
uint32_t qel_epon_drv_onu_db_onu_cfg_get_cap(uint8_t port_id, uint8_t onu_id,
                                             struct onu_port_cap *cap);

#ifdef __cplusplus
}
#endif

#endif
