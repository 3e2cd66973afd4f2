// PLACEHOLDER until the VLAN pools land: no pool exists. Weak, so the real definitions replace
// these.
#include "driver/vlanPoolPlaceholder.h"

#define PON_PLACEHOLDER __attribute__((weak))

namespace {
constexpr uint32_t kNoPool = 116;
}

extern "C" {

PON_PLACEHOLDER uint32_t qel_epon_drv_vlanpool_bind_plus(uint8_t pool_id) {
    return pool_id >= 128 ? 4 : kNoPool;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_vlanpool_vid_request(uint8_t, uint8_t pool_id, uint16_t *) {
    return pool_id >= 128 ? 4 : kNoPool;
}

} // extern "C"
