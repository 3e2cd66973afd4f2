// Placeholder until the admission facade lands: every call answers as the adapter
// does while it has no handler (6, "Not support") and fills nothing.
#include "pon/onura.h"

namespace {
constexpr uint32_t kNotSupported = 6;
}

extern "C" {

uint32_t qel_epon_onura_onu_auth_info_get(uint32_t, uint32_t, onu_auth_info *) {
    return kNotSupported;
}
uint32_t qel_epon_onura_onu_info_get_first(uint32_t, uint32_t, onu_auth_info *) {
    return kNotSupported;
}
uint32_t qel_epon_onura_onu_auth_deactive_set(uint32_t, uint32_t, uint32_t, uint32_t) {
    return kNotSupported;
}
uint32_t qel_epon_onura_onu_auth_del(uint32_t, uint32_t, uint8_t) {
    return kNotSupported;
}
uint32_t qel_epon_onura_blacklist_add(uint32_t, uint32_t, const uint8_t *) {
    return kNotSupported;
}
uint32_t qel_epon_onura_blacklist_get_first(uint32_t, uint32_t, blacklist_entry *) {
    return kNotSupported;
}
uint32_t qel_epon_onura_autofind_get_by_llid(uint32_t, uint32_t, onu_autofind_info *) {
    return kNotSupported;
}

} // extern "C"
