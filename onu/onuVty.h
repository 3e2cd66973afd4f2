/* ONU configuration commands: the per-ONU running-configuration writer. */
#ifndef PON_ONU_ONUVTY_H
#define PON_ONU_ONUVTY_H

#include <stdint.h>

#include "platform/lyr/cli.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The configuration lines of one ONU. 0. */
int vty_epon_onu_cfg_write(struct cli_context *cli, uint32_t slot, uint8_t port_id, uint8_t onu_id);

#ifdef __cplusplus
}
#endif

#endif
