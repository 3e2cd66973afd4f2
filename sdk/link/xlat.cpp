// Byte-order conversion through the request API's converter tables.
#include "sdk/api/sdk_data_xlat.h"
#include "sdk/link/link_internal.h"

namespace sdk_link {

// Guards the converter tables by index: opcodes above SDK_OPCODE_MAX are refused before a request
// is converted, and event ids outside the size table report length zero.
bool xlat_has_opcode(uint32_t opcode) {
    return opcode <= SDK_OPCODE_MAX;
}

int xlat_req_hton(uint32_t opcode, void *buf, uint32_t key_len, uint32_t val_len) {
    if (!xlat_has_opcode(opcode)) return -1;
    // A request with neither key nor value succeeds without reaching the converter.
    return key_len + val_len ? sdk_xlat_request_hton(opcode, buf, key_len, val_len) : 0;
}

int xlat_rsp_ntoh(uint32_t opcode, void *val, uint32_t val_len) {
    return sdk_xlat_response_ntoh(opcode, opcode, val, val_len);
}

uint32_t xlat_evt_len(uint32_t event_id) {
    return event_id < SDK_EVT_COUNT ? g_evt_payload_size[event_id] : 0;
}

void xlat_evt_ntoh(uint32_t event_id, void *payload, uint32_t len) {
    sdk_xlat_event_ntoh(event_id, payload, len);
}

} // namespace sdk_link
