/* PLACEHOLDER: the calls the ONU registry makes into pieces not written yet (the ONU
 * configuration push, ONU online and offline handling, the classification table). Each definition
 * is weak so the real one replaces it; the declarations move to those pieces' headers when they
 * land. */
#ifndef PON_DRIVER_DRVDPLACEHOLDER_H
#define PON_DRIVER_DRVDPLACEHOLDER_H

#include <stdint.h>

#include "driver/epon_drv_onu_db.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ONU configuration dispatcher. */
uint32_t qel_epon_drv_onu_db_onu_cfg_entry_mem_pool_init(void);
void *qel_epon_drv_onu_cfg_dispatch_handle(void *arg);

/* ONU online, offline and chip events. */
uint32_t qel_epon_drv_llid_do_dereg(uint8_t dev, uint8_t pon, uint8_t llid, const char *origin,
                                    uint32_t line);
uint32_t qel_epon_drv_llid_traffic_enable(uint8_t dev, uint8_t pon, uint8_t llid);
uint32_t qel_epon_drv_llid_traffic_disable(uint8_t dev, uint8_t pon, uint8_t llid);
void qel_epon_drv_llid_record_flush(uint8_t dev, uint8_t pon, uint8_t llid);
uint32_t _qel_pon_onucfg_onu_auth_hook(uint8_t port_id, uint8_t onu_id, uint8_t llid);
uint32_t qel_epon_drv_llid_do_dereg_by_mac(uint8_t dev, uint8_t pon, const uint8_t *mac,
                                           const char *origin, uint32_t line);
/* The job the silence aging queues (key = phy unit). */
int qel_epon_drv_llid_desilence_handle(uint32_t phy_unit, void *arg);

#ifdef __cplusplus
}
#endif

#endif
