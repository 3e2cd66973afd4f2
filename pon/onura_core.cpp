// The admission calls the daemon core's alarm processing and ONU-delete queue make; kept in an
// object of their own so that the core's tests can stand in for exactly these.
#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "pon/onura.h"

namespace {
// Numbers a port across slots, eight to a slot: slot 0 port 3 is 3, slot 1 port 2 is 10. port must
// stay below 8, or it runs into the next slot's numbers, and the sum must fit in 8 bits.
uint8_t port_id(uint32_t slot, uint32_t port) {
    return static_cast<uint8_t>(slot * 8 + port);
}
} // namespace

extern "C" {

uint32_t qel_epon_onura_onu_auth_info_get(uint32_t slot, uint32_t port, onu_auth_info *info) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_ONU_AUTH, info);
}

uint32_t qel_epon_onura_onu_info_get_first(uint32_t slot, uint32_t port, onu_auth_info *info) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_ONU_AUTH_FIRST, info);
}

uint32_t qel_epon_onura_onu_auth_deactive_set(uint32_t slot, uint32_t port, uint32_t onu_id,
                                              uint32_t flag) {
    // The driver call takes the flag by address as a single byte, so it is narrowed into a local
    // first; 0 activates the ONU.
    uint8_t b = static_cast<uint8_t>(flag);
    return qel_epon_hw_onu_set(port_id(slot, port), static_cast<uint8_t>(onu_id), ONU_SET_DEACTIVE,
                               &b);
}

uint32_t qel_epon_onura_onu_auth_del(uint32_t slot, uint32_t port, uint8_t onu_id) {
    // The ONU goes in the payload of a port-level command, here as the address of the by-value
    // parameter.
    return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_ONU_AUTH_DEL, &onu_id);
}

uint32_t qel_epon_onura_blacklist_add(uint32_t slot, uint32_t port, const uint8_t mac[6]) {
    // The driver is given this copy, not the caller's const array.
    uint8_t buf[6];
    for (int i = 0; i < 6; i++) buf[i] = mac[i];
    return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_BLACKLIST_ADD, buf);
}

uint32_t qel_epon_onura_blacklist_get_first(uint32_t slot, uint32_t port, blacklist_entry *entry) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_BLACKLIST_FIRST, entry);
}

uint32_t qel_epon_onura_autofind_get_by_llid(uint32_t slot, uint32_t port, autofind_entry *entry) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_AUTOFIND_BY_LLID, entry);
}

} // extern "C"
