// PLACEHOLDER until chip bring-up and the ONU authorisation table land: no chip status change
// is handled, no ONU is authorised. Weak, so the real definitions replace these.
#include "driver/drvbPlaceholder.h"

#define PON_PLACEHOLDER __attribute__((weak))

extern "C" {

PON_PLACEHOLDER thread_pool dev_key_thread_pool;

PON_PLACEHOLDER void qel_epon_drv_olt_notify_slot_abnormal(uint8_t) {}

PON_PLACEHOLDER void qel_epon_drv_olt_status_change_proc(uint32_t, uint32_t) {}

PON_PLACEHOLDER uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_flag_all(uint8_t) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_spec_pkt_capture_cfg_bit(void) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_onu_auth_del_first_by_auth_mode(uint8_t, uint8_t, uint8_t,
                                                                      uint8_t *) {
    return 19; // no entry
}

} // extern "C"
