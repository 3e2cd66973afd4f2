/* PLACEHOLDER: the calls the ONU registry makes into pieces not written yet (the ONU
 * configuration push). Each definition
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

#ifdef __cplusplus
}
#endif

#endif
