// PLACEHOLDER until the LLID setting operations land: nothing is sent, so the change waits in
// the record for the next restore. Weak, so the real definition replaces it.
#include "driver/llidSettingPlaceholder.h"

#define PON_PLACEHOLDER __attribute__((weak))

extern "C" {

PON_PLACEHOLDER uint32_t qel_epon_drv_llid_port_set_mvlan(uint8_t, uint8_t, uint8_t, uint8_t,
                                                          uint8_t, const uint16_t *) {
    return 0;
}

} // extern "C"
