/* PLACEHOLDER: the ONU configuration's call that start-up makes into a piece not written yet
 * (the ONU configuration commands). The declaration moves to that piece's header when it
 * lands. */
#ifndef PON_ONU_BOOTPLACEHOLDER_H
#define PON_ONU_BOOTPLACEHOLDER_H

#include <stdint.h>

#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

void GponVty_OnuCfg_install(struct lyr_ctx *lc);

#ifdef __cplusplus
}
#endif

#endif
