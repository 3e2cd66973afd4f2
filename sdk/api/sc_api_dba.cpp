// DBA requests: a PON port's bandwidth allocation configuration and each LLID's upstream SLA.
#include "sdk/api/sc_api_internal.h"

SC_GET(2, olt_dba_upstream_sla_cfg_get, 197, uint8_t)
SC_SET(2, olt_dba_upstream_sla_cfg_set, 198, uint8_t)
SC_GET(1, olt_dba_cfg_get, 234, uint8_t)
SC_SET(1, olt_dba_cfg_set, 235, uint8_t)
