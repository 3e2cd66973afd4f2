// Helpers shared by the link's files.
#ifndef PON_SDK_LINK_LINK_INTERNAL_H
#define PON_SDK_LINK_LINK_INTERNAL_H

#include <stdint.h>
#include <string.h>

#include "sdk/link/link.h"

extern "C" void sdk_drv_hooks_call_oam(uint16_t chip, void *payload);

namespace sdk_link {

using epon_wire::be16;
using epon_wire::be32;
using epon_wire::put16;
using epon_wire::put32;

// Received length of a frame, from its block header.
inline uint32_t frame_len(uint8_t *frame) {
    return epon_frame_block(frame)->length;
}

// Malformed input from a chip is logged at most once a second per kind.
void drop_log(const char *what, uint32_t a, uint32_t b);

// Index of a kernel module port: 5002 -> 0, 5001 -> 1, -1 for any other.
inline int port_index(uint16_t port) {
    return port == 5002 ? 0 : port == 5001 ? 1 : -1;
}

// Raises a chip status change (event 0) for the chip with no lock held.
void raise_status(uint16_t chip, uint32_t state);

// Byte-order conversion through the request API's tables.
// true when the opcode has a converter pair (0-305).
bool xlat_has_opcode(uint32_t opcode);
// 0 when converted, -1 for an opcode without a converter pair.
int xlat_req_hton(uint32_t opcode, void *buf, uint32_t key_len, uint32_t val_len);
int xlat_rsp_ntoh(uint32_t opcode, void *val, uint32_t val_len);
// 0 when the event has no converter; else the payload bytes its record needs.
uint32_t xlat_evt_len(uint32_t event_id);
void xlat_evt_ntoh(uint32_t event_id, void *payload, uint32_t len);

// Queue items are block pointers carried in the message's type word, with 4 text bytes as the
// queue's item size counts them.
inline int queue_put_ptr(uint32_t q, void *p, uint32_t wait) {
    cs_queue_msg m{};
    m.mtype = long(reinterpret_cast<intptr_t>(p));
    return cs_queue_put(q, &m, 4, wait);
}
inline int queue_get_ptr(uint32_t q, void **p, uint32_t *len) {
    cs_queue_msg m{};
    *len = 0;
    int rc = cs_queue_get(q, &m, 4, len, CS_OSAL_WAIT_FOREVER);
    *p = reinterpret_cast<void *>(intptr_t(m.mtype));
    return rc;
}

// Pool allocation under the SDK modules.
void *pool_alloc(uint32_t module, uint32_t size, const char *caller, uint32_t line);
void pool_free(void *p, const char *caller, uint32_t line);

} // namespace sdk_link

#endif
