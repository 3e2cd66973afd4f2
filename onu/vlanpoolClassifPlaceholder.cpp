// Placeholder until the ONU configuration facade lands: the VLAN pool facade answers as the
// adapter does without a handler (6, "Not support").
#include "onu/vlanpool.h"

namespace {
constexpr uint32_t kNotSupported = 6;
} // namespace

extern "C" {

uint32_t qel_epon_poncfg_vlanpool_get(vlan_pool_entry *) {
    return kNotSupported;
}
uint32_t qel_epon_poncfg_vlanpool_bind(uint8_t) {
    return kNotSupported;
}
uint32_t qel_epon_poncfg_vlanpool_no_bind(uint8_t) {
    return kNotSupported;
}

} // extern "C"
