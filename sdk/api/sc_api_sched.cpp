// Scheduler requests: the scheduling configuration, per-port and per-LLID schedulers.
#include "sdk/api/sc_api_internal.h"

SC_GET(0, olt_sched_cfg_get, 161, uint8_t)
SC_SET(1, olt_sched_cfg_set, 162, uint8_t)
SC_GET(1, olt_sched_port_stats_get, 163, uint8_t)
SC_GET(1, olt_sched_port_cfg_get, 164, uint8_t)
SC_SET(2, olt_sched_port_cfg_set, 165, uint8_t)
SC_GET(2, olt_sched_onu_cfg_get, 166, uint8_t)
SC_SET(2, olt_sched_onu_cfg_set, 167, uint8_t)
