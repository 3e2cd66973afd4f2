// PLACEHOLDER until ONU admission lands: its purge by authentication mode goes straight to the
// authorisation table, as admission's own will. Weak, so the real definition replaces it.
#include "driver/admissionPlaceholder.h"

#include "driver/epon_drv_onu_db.h"

#define PON_PLACEHOLDER __attribute__((weak))

extern "C" {

PON_PLACEHOLDER uint32_t qel_epon_drv_onu_auth_del_first_by_auth_mode(uint8_t port_id,
                                                                      uint8_t match,
                                                                      uint8_t key_type,
                                                                      uint8_t *onu_id) {
    return qel_pon_drv_onu_db_onu_auth_info_tbl_del_first_by_auth_mode(port_id, match, key_type,
                                                                       onu_id);
}

} // extern "C"
