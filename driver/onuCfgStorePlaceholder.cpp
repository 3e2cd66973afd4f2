// PLACEHOLDER until the ONU configuration store lands: no ONU has a configured capability. Weak, so
// the real definitions replace these.
#include "driver/onuCfgStorePlaceholder.h"

#define PON_PLACEHOLDER __attribute__((weak))

extern "C" {

PON_PLACEHOLDER uint32_t qel_epon_drv_onu_db_onu_cfg_get_cap(uint8_t port_id, uint8_t onu_id,
                                                             struct onu_port_cap *) {
    return port_id >= 8 || onu_id >= 64 ? 4 : 19;
}

} // extern "C"
