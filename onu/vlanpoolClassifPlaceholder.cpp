// Placeholder until the ONU configuration facade and the classification table land: the VLAN
// pool facade answers as the adapter does without a handler (6, "Not support"), and the
// classification table is empty (as it stays at run time, its commands not being installed).
#include "onu/classif.h"
#include "onu/vlanpool.h"

namespace {
constexpr uint32_t kNotSupported = 6;
constexpr uint32_t kClassifAbsent = 109;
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

int qel_epon_classif_entry_check_exist(uint16_t) {
    return 0;
}
uint32_t qel_epon_classif_counter_plus(uint16_t) {
    return kClassifAbsent;
}
uint32_t qel_epon_classif_counter_minus(uint16_t) {
    return kClassifAbsent;
}

} // extern "C"
