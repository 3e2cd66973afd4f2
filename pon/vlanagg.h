/* VLAN aggregation of the PON ports and ONUs: running-configuration writers. */
#ifndef PON_PON_VLANAGG_H
#define PON_PON_VLANAGG_H

#include <stdint.h>

#include "platform/lyr/cli.h"

#ifdef __cplusplus
extern "C" {
#endif

int qel_epon_port_vlan_aggregation_cfg_write(struct cli_context *cli, uint32_t slot, uint32_t port);
int qel_epon_onu_vlan_aggregation_cfg_write(struct cli_context *cli, uint32_t slot, uint32_t port,
                                            uint32_t onu_id);

#ifdef __cplusplus
}
#endif

#endif
