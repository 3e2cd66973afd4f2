// LLID requests: counters and ingress behaviour of an LLID.
#include "sdk/api/sc_api_internal.h"

SC_GET(2, olt_llid_stats_get, 38, uint8_t)
SC_GET(2, olt_llid_ingress_behavior_get, 39, uint8_t)
SC_SET(3, olt_llid_ingress_behavior_set, 40, uint8_t)
SC_SET(5, olt_llid_ingress_behavior_mset, 258, uint8_t)
