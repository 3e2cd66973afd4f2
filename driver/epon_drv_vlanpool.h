/* VLAN pools: 128 ranges of VLAN indexes (VLAN - 1, 0-4095) from which each PON port hands out
 * one index to each ONU UNI port in VLAN-pool mode. Allocation is kept per PON port. Results are
 * app_return_code values: 0, 1 exhausted, 4, 115 exists, 116 does not exist, 117 bound. */
#ifndef PON_DRIVER_EPON_DRV_VLANPOOL_H
#define PON_DRIVER_EPON_DRV_VLANPOOL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VLANPOOL_NUM      128
#define VLANPOOL_VID_NUM  4096
#define VLANPOOL_PORT_NUM 8

/* One pool; also the record add, modify and get exchange with their caller. */
struct vlan_pool_entry {
    uint8_t pool; /* 0-127 */
    uint8_t in_use;
    uint8_t reuse;      /* an exhausted pool starts again from its lowest VLAN */
    uint16_t start_vid; /* VLAN - 1 */
    uint16_t end_vid;   /* VLAN - 1, inclusive; start < end */
    uint32_t bind_count;
};

uint32_t qel_epon_drv_vlanpool_init(void);
uint32_t qel_epon_drv_vlanpool_add(const struct vlan_pool_entry *entry);
uint32_t qel_epon_drv_vlanpool_modefy(const struct vlan_pool_entry *entry);
uint32_t qel_epon_drv_vlanpool_del(uint8_t pool);
uint32_t qel_epon_drv_vlanpool_get(struct vlan_pool_entry *entry);
uint32_t qel_epon_drv_vlanpool_bind_plus(uint8_t pool);
uint32_t qel_epon_drv_vlanpool_bind_minus(uint8_t pool);
/* The lowest free index of the pool on the PON port (0-7; 4 for another). */
uint32_t qel_epon_drv_vlanpool_vid_request(uint8_t port_id, uint8_t pool, uint16_t *vid);
uint32_t qel_epon_drv_vlanpool_vid_release(uint8_t port_id, uint8_t pool, uint16_t vid);

#ifdef __cplusplus
}
#endif

#endif
