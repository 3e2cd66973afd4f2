/* Services of the EPON driver used outside it: the debug filter and the ONU authorisation
 * table's offline reason. */
#ifndef PON_DRIVER_EPONDRV_H
#define PON_DRIVER_EPONDRV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Debug filter kinds. */
#define DRV_DEBUG_SYSTEM 1
#define DRV_DEBUG_CHIP   2
#define DRV_DEBUG_PON    4
#define DRV_DEBUG_LLID   8
#define DRV_DEBUG_ONU    16

/* Offline reasons kept in the ONU authorisation table. */
#define ONU_OFFLINE_REASON_DYING_GASP 1
#define ONU_OFFLINE_REASON_LOSI       2

/* 1 when the driver's debug switch of `kind` is on for the identifiers, else 0. */
uint32_t qel_epon_drv_debug_info_check(uint32_t kind, uint32_t id1, uint32_t id2, uint32_t id3);
/* Stores the ONU's offline reason: 0, 19 when the ONU has no entry, 5 on a lock failure. */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_reason(uint32_t port_id, uint32_t onu_id,
                                                                 uint8_t reason);

#ifdef __cplusplus
}
#endif

#endif
