// Optical-monitoring requests: power measurement and the LOL and laser-always-on detection.
#include "sdk/api/sc_api_internal.h"

// Hands optical-monitoring settings and readings to and from the chip, one request per call.
SC_SET(1, olt_om_opm_trigger_set, 192, uint8_t)
SC_ACT(1, olt_om_opm_cancel_set, 193)
SC_GET(1, olt_om_opm_status_get, 194, uint8_t)
SC_SET(3, olt_om_lol_mode_set, 195, uint8_t)
SC_GET(1, olt_om_opm_trigger_get, 266, uint8_t)
SC_GET(3, olt_om_lol_mode_get, 268, uint8_t)

extern "C" int32_t olt_om_lao_mode_set(uint32_t device_id, uint32_t pon, uint32_t word,
                                       const uint8_t *mode) {
    // word is the first 4 bytes of the value, not a key word; the 12 mode bytes follow it.
    return sc_api::request(196, device_id, {pon}, {{&word, 4}, {mode, 12}});
}
