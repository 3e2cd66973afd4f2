// System requests: PTP, system configuration, mirroring, link aggregation, redirection, the
// chip's log and clock, and the system control word.
#include "sdk/api/sc_api_internal.h"

using sc_api::request;

SC_GET(0, olt_sys_ptp_cfg_get, 0, uint8_t)
SC_SET(1, olt_sys_ptp_cfg_set, 1, uint8_t)
SC_GET(0, olt_sys_cfg_get, 2, uint8_t)
SC_SET(1, olt_sys_cfg_set, 3, uint8_t)
SC_GET(1, olt_sys_mirr_ptn_get, 4, uint8_t)
SC_SET(1, olt_sys_mirr_ptn_set, 5, uint8_t)
SC_GET(1, olt_sys_mirr_get, 6, uint8_t)
SC_SET(2, olt_sys_mirr_set, 7, uint8_t)
SC_GET(0, olt_sys_lag_get, 8, uint8_t)
SC_SET(0, olt_sys_lag_set, 9, uint8_t)
SC_GET(1, olt_sys_redirect_get, 10, uint16_t)
SC_SETV(1, olt_sys_redirect_set, 11, uint16_t)
SC_ACT(1, olt_sys_log_get, 275)
SC_ACT(1, olt_sys_clock_reset, 295)
SC_GET(0, olt_sys_clock_get, 296, uint32_t)
SC_ACT(0, olt_sys_ptp_gps_trigger_set, 300)
SC_GET(0, olt_sys_ctrl_get, 303, uint32_t)
SC_ACT(1, olt_sys_ctrl_set, 304)

extern "C" {

int32_t olt_sys_ptp_latch_get(uint32_t device_id, uint32_t *first, uint32_t *second) {
    // The chip answers the words the other way round.
    return request(301, device_id, {}, {{second, 4}, {first, 4}});
}

int32_t olt_sys_ptp_adjust_set(uint32_t device_id, uint32_t first, uint32_t second) {
    return request(302, device_id, {}, {{&first, 4}, {&second, 4}});
}

} // extern "C"
