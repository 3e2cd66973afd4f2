/* PLACEHOLDER: the PON port administration's calls that start-up makes into pieces not written
 * yet (VLAN aggregation, ONU admission commands, the flat "epon port" commands). The
 * declarations move to those pieces' headers when they land. */
#ifndef PON_PON_BOOTPLACEHOLDER_H
#define PON_PON_BOOTPLACEHOLDER_H

#include <stdint.h>

#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Clears the VLAN aggregation table; 0. */
uint32_t qel_epon_vlan_aggregation_init(void);
void GponVty_OnuRa_install(struct lib_globals *zg);
void epon_vty_vlanagg_install(struct lib_globals *zg);
void pon_cli_init(struct lib_globals *zg);

#ifdef __cplusplus
}
#endif

#endif
