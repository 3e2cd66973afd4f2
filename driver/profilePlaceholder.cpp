// Placeholder until the driver lands: the adapter table stays empty (every OLT get answers 6,
// as before the driver's start-up) and there are no ONUs whose items a commit could mark.
#include "driver/eponDrvProfile.h"

extern "C" {

struct pon_hw_api_func gPonAlHwApiFunc;

uint32_t qel_epon_hw_olt_get(uint8_t port_id, uint32_t cmd, void *buf) {
    if (!gPonAlHwApiFunc.olt_get) return 6;
    if (!buf && cmd != 17) return 4;
    return gPonAlHwApiFunc.olt_get(port_id, cmd, buf);
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_dba_profile_cfg_bit(uint16_t) {
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_line_profile_cfg_bit(uint16_t, uint32_t) {
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_srv_profile_cfg_bit(
    uint16_t, const struct srv_cfg_change_bits *bits) {
    return bits ? 0 : 4;
}

} // extern "C"
