// The web data service of the daemon: the request handler the library's web service calls, and
// the comma-separated show formatters its show codes run.
#pragma once

#include <stdint.h>

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/web_service.h"

extern "C" {

/* -1 when no request is given (no reply is finished), else 0. */
int pon_web_service_process(struct lyr_ctx *lc, struct web_request *req, void *arg3, void *arg4);

/* The all-ONU ring-check and ring auto-shutdown flags of a PON port (0-7), as web codes 673 and
 * 674 left them. */
void pon_web_port_ring_flags(uint8_t port, int *check, int *auto_down);

/* Show formatters (the CLI handler form; argv[0] the PON interface, argv[1] the ONU number). */
int show_pon_port_info(struct cli_context *cli, int argc, char **argv);
int show_pon_statistics(struct cli_context *cli, int argc, char **argv);
int show_pon_optical(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_black_list(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_auth_list(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_autofind_list(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_registinfo_base(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_statics_base(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_cap_base(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_optical_base(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_cap_one(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_eth_num(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_upgrade_info(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_optical_all_refresh(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_optical_one(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_registinfo_detail(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_list_base(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_version_base(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_version_base2(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_version_one(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_vlan_base(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_vlan_one(struct cli_context *cli, int argc, char **argv);
int show_pon_onu_vlan_config_one(struct cli_context *cli, int argc, char **argv);

} // extern "C"
