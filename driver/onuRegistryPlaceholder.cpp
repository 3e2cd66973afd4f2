// PLACEHOLDER until the silence table, the configuration push, the VLAN pools, the ONU online
// and offline handling, the extended-model identification and the classification table land:
// nothing is silenced or aged, no chip is reached, no thread has work. Weak, so the real
// definitions replace these.
#include "driver/onuRegistryPlaceholder.h"

#define PON_PLACEHOLDER __attribute__((weak))

extern "C" {

PON_PLACEHOLDER uint8_t onu_auto_aging_switch = 0;
PON_PLACEHOLDER uint32_t onu_auto_aging_time = 30;

PON_PLACEHOLDER uint32_t qel_pon_drv_onu_auto_aging_check(uint8_t) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_pon_drv_onu_db_onu_silence_tbl_add(uint8_t, uint8_t, uint8_t,
                                                                const uint8_t *, uint32_t) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_pon_drv_onu_db_onu_silence_tbl_get_first_static(uint8_t, uint8_t,
                                                                             blacklist_entry *) {
    return 14; // no black-list entry
}

PON_PLACEHOLDER void *qel_pon_drv_onu_auto_aging_handle(void *) {
    return nullptr;
}

PON_PLACEHOLDER void *qel_pon_drv_onu_auto_update_handle(void *) {
    return nullptr;
}

PON_PLACEHOLDER void *qel_epon_drv_onu_db_aging_handle(void *) {
    return nullptr;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_onu_db_onu_cfg_entry_mem_pool_init(void) {
    return 0;
}

PON_PLACEHOLDER void *qel_epon_drv_onu_cfg_dispatch_handle(void *) {
    return nullptr;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_vlanpool_vid_release(uint8_t, uint8_t, uint16_t) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_vlanpool_bind_minus(uint8_t) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_llid_do_dereg(uint8_t, uint8_t, uint8_t, const char *,
                                                    uint32_t) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_llid_traffic_enable(uint8_t, uint8_t, uint8_t) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_llid_traffic_disable(uint8_t, uint8_t, uint8_t) {
    return 0;
}

PON_PLACEHOLDER void qel_epon_drv_llid_record_flush(uint8_t, uint8_t, uint8_t) {}

PON_PLACEHOLDER uint32_t _qel_pon_onucfg_onu_auth_hook(uint8_t, uint8_t, uint8_t) {
    return 0;
}

PON_PLACEHOLDER int qel_pon_drv_onu_ext_model_identify(const ctc_onu_base_info *info,
                                                       uint8_t *ext_model) {
    return info && ext_model ? 0 : -1;
}

} // extern "C"
