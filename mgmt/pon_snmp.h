/* The SNMP sub-agent of the management front ends.
 *
 * Settings: PON_SNMP_ENTERPRISE, the private enterprise number E of the MIB root
 * 1.3.6.1.4.1.E.2.3 (default 32473); PON_SNMP_PEER_PORT, the loopback TCP port of the local PON
 * query service (default 2700); the AgentX socket is the support library's (PON_AGENTX_SOCKET). */
#ifndef PON_MGMT_PON_SNMP_H
#define PON_MGMT_PON_SNMP_H

#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Connects the PON query client, starts the AgentX sub-agent and registers the MIB groups.
 * Reports no failure: the client reconnects on its next exchange. */
void pon_snmp_init(struct lyr_ctx *lc);

#ifdef __cplusplus
}
#endif

#endif
