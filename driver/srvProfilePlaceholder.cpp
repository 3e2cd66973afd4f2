// Placeholder until the driver lands: there is no authorisation table, so no ONU is bound to a
// service profile and nothing is marked.
#include "driver/eponDrvSrvProfile.h"

extern "C" {

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_srv_profile_cfg_bit(
    uint16_t, const struct srv_cfg_change_bits *bits) {
    return bits ? 0 : 4;
}

} // extern "C"
