/* The flat "epon port" commands of the configure node. */
#ifndef PON_PON_PONCLIFLAT_H
#define PON_PON_PONCLIFLAT_H

#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Gives node 119 the library's default commands and installs the flat commands into node 5. */
void pon_cli_init(struct lib_globals *zg);

#ifdef __cplusplus
}
#endif

#endif
