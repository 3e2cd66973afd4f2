/* ONU admission commands: their installer and the running-configuration writers of the PON
 * interface node. Main thread only. */
#ifndef PON_PON_ONURAVTY_H
#define PON_PON_ONURAVTY_H

#include <stdint.h>

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The admission command group of nodes 120, 5 and 4. */
void GponVty_OnuRa_install(struct lyr_ctx *lc);

/* The authorisation lines of one ONU: 0 when written, 1 when the ONU is not authorised or is not
 * authorised for always. */
int vty_gpon_onu_auth_cfg_write(struct cli_context *cli, uint32_t slot, uint8_t port_id,
                                uint8_t onu_id);
/* The port's static black list. */
int vty_gpon_onu_black_cfg_write(struct cli_context *cli, uint32_t slot, uint8_t port_id);
/* The ONU auto-aging lines of the configure node (switch, scan interval, aging time), each with
 * its line end; the writer of the system admission settings runs it before its own lines. */
int vty_epon_onura_auto_aging_cfg_write(struct cli_context *cli);
/* The port's predetermined profiles (those of ONU id 0) while its predetermine switch is on. */
int vty_gpon_onu_predetermine_cfg_write(struct cli_context *cli, uint32_t slot, uint8_t port);
/* The system's admission settings (configure-node lines, each group in its own function): ONU
 * auto-aging, moving check, auto-find aging, policy-authorisation mode, rules and switch. Its rules
 * name line and service profiles, so it is written after the profiles, by the PON interface writer
 * before the first interface. The number of lines written. */
int vty_epon_onura_autoauth_cfg_write(struct cli_context *cli);

/* A UNI port's speed/duplex code as three columns (auto-negotiation, speed, duplex), and the same
 * words quoted for the web replies; codes without an entry give dashes. */
const char *speed_duplex_val_to_str(uint32_t code);
const char *speed_duplex_val_to_str_web(uint32_t code);

#ifdef __cplusplus
}
#endif

#endif
