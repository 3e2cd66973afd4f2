/* PLACEHOLDER: the VLAN pool calls of the ONU configuration store that the registry's
 * placeholder does not hold; the pools are not written yet. The definitions are weak so the
 * real ones replace them; the declarations move to the pools' header when they land. */
#ifndef PON_DRIVER_VLANPOOLPLACEHOLDER_H
#define PON_DRIVER_VLANPOOLPLACEHOLDER_H

#include <stdint.h>

#include "driver/onuRegistryPlaceholder.h" /* vid_release, bind_minus */

#ifdef __cplusplus
extern "C" {
#endif

/* One binding more on the pool: 0; 4 for a pool id of 128 or more; 116 when it does not exist. */
uint32_t qel_epon_drv_vlanpool_bind_plus(uint8_t pool_id);
/* The lowest free VLAN index of the pool on the PON port: 0; 1 when none is free; 4; 116. */
uint32_t qel_epon_drv_vlanpool_vid_request(uint8_t port_id, uint8_t pool_id, uint16_t *vlan);

#ifdef __cplusplus
}
#endif

#endif
