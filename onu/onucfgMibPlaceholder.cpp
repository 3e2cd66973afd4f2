// PLACEHOLDER until the ONU configuration facade lands: each call answers as the adapter does
// while it has no handler (6, "Not support") and fills nothing.
#include "onu/onucfgMibPlaceholder.h"

extern "C" {

uint32_t qel_epon_onucfg_onu_ver_info_get(uint32_t, uint32_t, uint32_t, void *) {
    return 6;
}
uint32_t qel_epon_onucfg_onu_cap_get(uint32_t, uint32_t, uint32_t, void *) {
    return 6;
}
uint32_t qel_epon_onucfg_onu_config_ddm_get2(uint32_t, uint32_t, uint32_t, onu_ddm_info *) {
    return 6;
}
uint32_t qel_epon_onucfg_fec_config_set(uint32_t, uint32_t, uint32_t, uint32_t) {
    return 6;
}
uint32_t qel_epon_onucfg_reboot(uint32_t, uint32_t, uint32_t) {
    return 6;
}

} // extern "C"
