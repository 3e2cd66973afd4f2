// PLACEHOLDER until the configuration push, the ONU online and offline handling and the
// classification table land: no chip is reached, no thread has work. Weak, so the real
// definitions replace these.
#include "driver/onuRegistryPlaceholder.h"

#define PON_PLACEHOLDER __attribute__((weak))

extern "C" {

PON_PLACEHOLDER uint32_t qel_epon_drv_onu_db_onu_cfg_entry_mem_pool_init(void) {
    return 0;
}

PON_PLACEHOLDER void *qel_epon_drv_onu_cfg_dispatch_handle(void *) {
    return nullptr;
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

PON_PLACEHOLDER uint32_t qel_epon_drv_llid_do_dereg_by_mac(uint8_t, uint8_t, const uint8_t *,
                                                           const char *, uint32_t) {
    return 0;
}

PON_PLACEHOLDER int qel_epon_drv_llid_desilence_handle(uint32_t, void *) {
    return 0;
}

PON_PLACEHOLDER uint32_t _qel_pon_onucfg_onu_auth_hook(uint8_t, uint8_t, uint8_t) {
    return 0;
}

} // extern "C"
