// Placeholder until the ONU configuration facade lands: every call answers as the adapter does
// while it has no handler (6, "Not support") and fills nothing.
#include "onu/onucfg.h"

namespace {
constexpr uint32_t kNotSupported = 6;
}

extern "C" {

uint32_t qel_epon_onucfg_ring_deactivate_get_config(uint32_t, uint32_t, uint32_t, uint8_t *) {
    return kNotSupported;
}
uint32_t qel_epon_onucfg_ipconfig_get(uint32_t, uint32_t, uint32_t, onu_ip_cfg *) {
    return kNotSupported;
}
uint32_t qel_epon_onucfg_onu_config_cap_get(uint32_t, uint32_t, uint32_t, onu_port_cap *) {
    return kNotSupported;
}
uint32_t gax_gpon_onucfg_alarm_eth_stat_get(uint32_t, uint32_t, uint32_t, uint32_t,
                                            onu_eth_stat_alarm *) {
    return kNotSupported;
}

// Weak: the PON port shows' tests answer it.
__attribute__((weak)) uint32_t qel_epon_onucfg_onu_config_ddm_get(uint32_t, uint32_t, uint32_t,
                                                                  onu_ddm_info *) {
    return kNotSupported;
}

} // extern "C"
