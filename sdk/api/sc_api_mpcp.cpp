// MPCP requests: a PON port's MPCP configuration, LLID and MAC deregistration, MAC-to-LLID
// bindings.
#include "sdk/api/sc_api_internal.h"

using sc_api::request;

SC_SET(2, olt_mpcp_cfg_set, 12, uint8_t)
SC_GET(1, olt_mpcp_cfg_get, 13, uint8_t)
SC_ACT(3, olt_mpcp_dereg_llid_set, 15)
SC_GET(2, olt_mpcp_mac_llid_get, 288, uint8_t)
SC_SET(2, olt_mpcp_mac_llid_set, 289, uint8_t)
SC_GET(1, olt_mpcp_mac_llid_pon_get, 290, uint8_t)
SC_ACT(1, olt_mpcp_mac_llid_flush_set, 291)

extern "C" int32_t olt_mpcp_dereg_mac_set(uint32_t device_id, uint32_t pon, const uint8_t *mac,
                                          uint32_t flag) {
    // The MAC comes before the flag among the arguments, after it in the frame.
    return request(14, device_id, {pon, flag}, {{mac, sc_api::kWhole}});
}
