/* PLACEHOLDER: the management front ends' calls that start-up makes (the SNMP sub-agent's start
 * and the web data service's request handler). The declarations move to the front ends' own
 * headers when they land. */
#ifndef PON_MGMT_BOOTPLACEHOLDER_H
#define PON_MGMT_BOOTPLACEHOLDER_H

#include "platform/lyr/lyr.h"
#include "platform/lyr/web_placeholder.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Connects to the port-2700 service, starts the AgentX sub-agent and registers the MIB. */
void pon_snmp_init(struct lib_globals *zg);
/* The web data service's request handler: -1 without a request, else 0. */
int pon_web_service_process(struct lib_globals *zg, struct web_request *req, void *arg3,
                            void *arg4);

#ifdef __cplusplus
}
#endif

#endif
