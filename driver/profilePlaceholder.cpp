// Placeholder until the driver's authorisation table lands: there are no ONUs whose items a
// profile commit could mark.
#include "driver/eponDrvProfile.h"

extern "C" {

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
