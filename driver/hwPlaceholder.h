/* PLACEHOLDER: the two ONU lookups the adapter's dispatchers make into the ONU authorisation
 * table and the ONU configuration store, which are not written yet. The declarations move to
 * those pieces' headers when they land (onu_port_cap with the ONU configuration record). */
#ifndef PON_DRIVER_HWPLACEHOLDER_H
#define PON_DRIVER_HWPLACEHOLDER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The ONU's configured UNI capability. */
struct onu_port_cap {
    uint8_t valid; /* always 1 */
    uint8_t eth_num;
    uint8_t eth_adaptive;
    uint8_t pots_num;
    uint8_t pots_adaptive;
    uint8_t catv_num;
    uint8_t catv_adaptive;
};

/* Live entry: copies its LLID, 0 below 64 else 18; no live entry: LLID 255 and 19; 5 when the
 * table's semaphore cannot be taken. */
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
