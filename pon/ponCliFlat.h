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

/* Sets the debug access code (8 decimal digits); -1 for anything else. Until one is set the
 * access-code command refuses every word. */
int epon_debug_access_code_set(const char *code);

/* Gives node 119 the library's default commands and installs the flat commands into node 5. */
void pon_cli_init(struct lyr_ctx *lc);

#ifdef __cplusplus
}
#endif

#endif
