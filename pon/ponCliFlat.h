/* The flat "epon port" commands of the configure node. */
#ifndef PON_PON_PONCLIFLAT_H
#define PON_PON_PONCLIFLAT_H

#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Set by the access-code debug command together with the CTC OAM debug switch; nothing reads
 * it. */
extern uint32_t uc_debug_flag;

/* Gives node 119 the library's default commands and installs the flat commands into node 5. */
void pon_cli_init(struct lyr_ctx *lc);

#ifdef __cplusplus
}
#endif

#endif
