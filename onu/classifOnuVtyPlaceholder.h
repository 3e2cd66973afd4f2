/* PLACEHOLDER: the ONU configuration's calls that start-up makes into pieces not written yet
 * (the classification table and the ONU configuration commands). The declarations move to those
 * pieces' headers when they land. */
#ifndef PON_ONU_BOOTPLACEHOLDER_H
#define PON_ONU_BOOTPLACEHOLDER_H

#include <stdint.h>

#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The classification rule table and its semaphore: 0, or 1 when they cannot be made. */
uint32_t qel_epon_classif_module_init(void);
void GponVty_OnuCfg_install(struct lyr_ctx *lc);

#ifdef __cplusplus
}
#endif

#endif
