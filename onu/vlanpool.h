/* VLAN pools of the ONU configuration facade, as the service profiles use them. Pool ids are
 * 0-based (pool n is id n - 1). Results are app_return_code values. */
#ifndef PON_ONU_VLANPOOL_H
#define PON_ONU_VLANPOOL_H

#include <stdint.h>

#include "driver/epon_drv_vlanpool.h" /* vlan_pool_entry */

#ifdef __cplusplus
extern "C" {
#endif

/* Adds, changes or deletes a pool. */
uint32_t qel_epon_poncfg_vlanpool_add(struct vlan_pool_entry *entry);
uint32_t qel_epon_poncfg_vlanpool_modefy(struct vlan_pool_entry *entry);
uint32_t qel_epon_poncfg_vlanpool_del(uint8_t pool);
/* Copies the pool named by entry->pool. */
uint32_t qel_epon_poncfg_vlanpool_get(struct vlan_pool_entry *entry);
/* One binding more or less of the pool. */
uint32_t qel_epon_poncfg_vlanpool_bind(uint8_t pool);
uint32_t qel_epon_poncfg_vlanpool_no_bind(uint8_t pool);

#ifdef __cplusplus
}
#endif

#endif
