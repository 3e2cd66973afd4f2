// Placeholder until the ONU authorisation table lands: there is no entry to keep a reason in.
#include "driver/eponDrv.h"

extern "C" {

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_reason(uint32_t port_id, uint32_t onu_id,
                                                                 uint8_t reason) {
    return 19; // no entry
}

} // extern "C"
