/* PON port administration commands: the PON interface node (120) with its running-configuration
 * writer, and the debug switches of the exec node. Main thread only. */
#ifndef PON_PON_PONVTY_H
#define PON_PON_PONVTY_H

#include <stdint.h>

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_if.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Interface indexes of the PON interfaces: 5003 is PON port id 0, 5010 is 7. */
#define EPON_PON_IFINDEX_FIRST 5003
#define EPON_PON_IFINDEX_LAST  5010

/* Nodes 119 and 120, "interface IFNAME", the PON port commands and the driver and OAM debug
 * selectors of the exec node. The first installer the daemon calls. */
void epon_vty_port_install(struct lyr_ctx *lc);
/* The debug switch commands of the exec node and their writer. The last installer. */
void pon_debug_init(struct lyr_ctx *lc);

/* PON port id of the PON interface node the context is in: (ifindex + 117) mod 256 for the PON
 * interfaces; 255 (no port) when the context holds no PON interface. */
uint8_t epon_vty_port_id(struct cli_context *cli);

/* Node 120's writer: every PON interface with its port settings, black list, VLAN aggregation
 * and authorised ONUs, then the ACL bindings. 0. */
int vty_epon_port_config_write(struct cli_context *cli);
/* The settings lines of PON port id slot x 8 + port. 0. */
int vty_epon_pon_config_write(struct cli_context *cli, uint32_t slot, uint32_t port);
/* Node 4's writer: "debug pon alarm" when that switch is on. 0. */
int vty_epon_debug_config_write(struct cli_context *cli);

/* Registered nowhere, called by nothing. */
int pon_if_write(struct cli_context *cli);
int epon_bridge_config_write(struct cli_context *cli);
int epon_defaut_cmd_init(struct cli_context *cli);
int epon_interface_new_hook(struct interface *ifp);
int epon_interface_delete_hook(struct interface *ifp);

/* The log-module switch commands, never installed. */
extern struct cli_command debugging_epon_cmd;
extern struct cli_command no_debugging_epon_cmd;

#ifdef __cplusplus
}
#endif

#endif
