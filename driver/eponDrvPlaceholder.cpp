// Placeholder until the driver lands: no debug filter is on and there is no authorisation table.
#include "driver/eponDrv.h"

extern "C" {

uint32_t qel_epon_drv_debug_info_check(uint32_t kind, uint32_t id1, uint32_t id2, uint32_t id3) {
    return 0;
}

uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_reason(uint32_t port_id, uint32_t onu_id,
                                                                 uint8_t reason) {
    return 19; // no entry
}

} // extern "C"
