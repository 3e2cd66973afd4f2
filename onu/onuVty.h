/* ONU configuration commands: their installer and the per-ONU running-configuration writer. */
#ifndef PON_ONU_ONUVTY_H
#define PON_ONU_ONUVTY_H

#include <stdint.h>

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Installs the ONU configuration forms into nodes 120, 5 and 4. Start-up calls it once. */
void GponVty_OnuCfg_install(struct lyr_ctx *lc);

/* The configuration lines of one ONU. 0. */
int vty_epon_onu_cfg_write(struct cli_context *cli, uint32_t slot, uint8_t port_id, uint8_t onu_id);

/* The VLAN pools as "vlan-pool add" lines of the configure node; the other arguments are not
 * read. 0. */
int qel_epon_vlanpool_cfg_write(struct cli_context *cli, uint32_t a, uint32_t b, uint32_t c);

#ifdef __cplusplus
}
#endif

#endif
