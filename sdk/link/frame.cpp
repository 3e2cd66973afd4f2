// Management frames: allocation, packet frames and the two dispatchers.
#include "platform/lyr/lyr_sys.h"
#include "sdk/link/link_internal.h"

using namespace sdk_link;

namespace sdk_link {

// Prints at most about one line per second for all callers together and counts the rest. After a
// line at 5000 ms, drops at 5200 and 5999 are only counted, and one at 6000 prints with "2 more
// dropped".
void drop_log(const char *what, uint32_t a, uint32_t b) {
    static uint64_t last;
    static uint32_t suppressed;
    uint64_t now = lyr_now_ms();
    if (now - __atomic_load_n(&last, __ATOMIC_RELAXED) < 1000) {
        __atomic_add_fetch(&suppressed, 1, __ATOMIC_RELAXED);
        return;
    }
    __atomic_store_n(&last, now, __ATOMIC_RELAXED);
    cs_diag("drop %s (0x%x 0x%x), %u more dropped", what, a, b,
            __atomic_exchange_n(&suppressed, 0, __ATOMIC_RELAXED));
}

void *pool_alloc(uint32_t module, uint32_t size, const char *caller, uint32_t line) {
    return cs_sys_pool_malloc(module, int32_t(size), caller, line, 1);
}

void pool_free(void *p, const char *caller, uint32_t line) {
    cs_sys_pool_free(p, caller, line, 1);
}

} // namespace sdk_link

extern "C" {

const uint8_t epon_macaddr_all_olt[6] = {0x03, 0x13, 0x25, 0x00, 0x00, 0x01};
const uint8_t epon_macaddr_all_sc[6] = {0x03, 0x13, 0x25, 0x00, 0x00, 0x02};
const uint8_t epon_macaddr_all_onu[6] = {0x03, 0x13, 0x25, 0x00, 0x00, 0x03};

sc_mgmt_frame *epon_frame_block(uint8_t *frame) {
    // Steps back from the frame bytes to the block that contains them, so it is valid only for a
    // pointer to the very start of a block's frame, as epon_frame_alloc returns.
    return reinterpret_cast<sc_mgmt_frame *>(frame - offsetof(sc_mgmt_frame, frame));
}

uint8_t *epon_frame_alloc(const uint8_t *dst, const uint8_t *inner_dst, uint16_t type,
                          uint16_t mgmt_port, uint16_t priority) {
    // Only management port 0 and priorities 0 to 2 are accepted; anything else gives null, just
    // like a lack of memory, so callers need a single test.
    if (priority > 2 || mgmt_port != 0) {
        cs_log_msg(6, CS_MOD_SC, "invalid mgmt_port %d or priority %d\n", mgmt_port, priority);
        return nullptr;
    }
    auto *b =
        static_cast<sc_mgmt_frame *>(pool_alloc(CS_MOD_SC, SC_MGMT_BLOCK_SIZE, __func__, __LINE__));
    if (!b) {
        cs_log_msg(0, CS_MOD_PKT, "run out of memory\n");
        return nullptr;
    }
    b->length = 0;
    b->mgmt_port = 0;
    b->priority = priority;
    b->sock_port = 0;
    // Clearing covers the frame bytes only, which is why the block's own fields are set one by one
    // above. The result points inside the block and must go back through epon_frame_free, not
    // pool_free.
    memset(b->frame, 0, sizeof(b->frame));
    epon_wire::put_header(b->frame, dst, sc_node.host_mac, type);
    memcpy(b->frame + epon_wire::kInnerDst, inner_dst, 6);
    return b->frame;
}

void epon_frame_free(uint8_t *frame) {
    if (frame) pool_free(epon_frame_block(frame), __func__, __LINE__);
}

int epon_handle_frame_free(void *pkt_data) {
    if (!pkt_data) return -1;
    // The packet data begins 37 bytes into the frame, so this undoes the offset set in
    // cs_port_packet_receive. A data pointer that has been moved forward would free the wrong
    // address.
    epon_frame_free(static_cast<uint8_t *>(pkt_data) - 37);
    return 0;
}

int32_t cs_internal_pkt_build(uint32_t device_id, pkt_descriptor *d, uint8_t **frame,
                              uint32_t *frame_len) {
    *frame_len = 0;
    uint32_t n = 0; // a 16-bit sum would wrap past the frame bound
    uint8_t cnt = d->buf_num > 4 ? 4 : d->buf_num;
    for (uint8_t i = 0; i < cnt; i++) n += d->buf[i].len;
    sc_olt_record *r = epon_olt_record_find_by_device_id(device_id);
    if (!r || !r->in_use) return SC_PKT_BUILD_NO_CHIP;
    *frame_len = n + 37;
    // On this failure the caller still sees the length that was needed. The buffers are not
    // released on any error return, so they remain the caller's.
    if (*frame_len > SC_PKT_FRAME_MAX) return -1;
    uint8_t *f = epon_frame_alloc(r->mac, r->mac, EPON_FRAME_PKT, r->mgmt_port, 0);
    if (!f) return -1;
    f[28] = d->flag;
    f[29] = d->pkt_type;
    put16(f + 30, d->port);
    put16(f + 32, d->llid);
    put16(f + 34, uint16_t(n));
    f[36] = d->cos;
    // Buffers are joined without gaps: lengths 10 and 20 go to offsets 37 and 47 of a 67-byte
    // frame. A buffer with a length but no data leaves zeros in its place.
    uint32_t off = 37;
    for (uint8_t i = 0; i < cnt; i++) {
        if (d->buf[i].len && d->buf[i].data) memcpy(f + off, d->buf[i].data, d->buf[i].len);
        off += d->buf[i].len;
        if (d->buf[i].release) {
            d->buf[i].release(d->buf[i].data);
            // Cleared so that the buffer cannot be released a second time through this descriptor.
            d->buf[i].release = nullptr;
        }
    }
    *frame = f;
    return 0;
}

int32_t cs_port_packet_receive(uint32_t device_id, uint8_t *frame) {
    if (!frame) return -1;
    uint32_t flen = frame_len(frame);
    // The length field is read only when the 37-byte header is complete. In a 60-byte frame it may
    // be at most 23; a smaller value is fine and the bytes behind it are ignored.
    uint16_t n = flen >= 37 ? be16(frame + 34) : 0;
    if (flen < 37 || 37u + n > flen) {
        drop_log("packet frame length", flen, n);
        epon_frame_free(frame);
        return -1;
    }
    auto *d = static_cast<pkt_descriptor *>(
        pool_alloc(CS_MOD_APP, sizeof(pkt_descriptor), __func__, __LINE__));
    if (!d) {
        epon_frame_free(frame);
        return -1;
    }
    memset(d, 0, sizeof(*d));
    d->pkt_type = frame[29];
    d->port = be16(frame + 30);
    d->llid = be16(frame + 32);
    d->len = n;
    d->cos = frame[36];
    d->buf_num = 1;
    // The data is not copied, so the frame must live as long as the descriptor's buffer; the
    // release callback frees it later.
    d->buf[0].data = frame + 37;
    d->buf[0].len = n;
    d->buf[0].release = epon_handle_frame_free;
    // A nonzero result hands over both descriptor and frame. Otherwise both are freed here, so the
    // caller must not touch the frame after this function in either case.
    if (olt_pkt_rx_dispatch(uint16_t(device_id), d)) return 0;
    pool_free(d, __func__, __LINE__);
    epon_frame_free(frame);
    return -1;
}

void cs_ess_frame_proc(uint8_t *frame) {
    sc_mgmt_frame *b = epon_frame_block(frame);
    int idx = port_index(b->sock_port);
    if (idx < 0) {
        drop_log("frame on unknown port", b->sock_port, 0);
        epon_frame_free(frame);
        return;
    }
    // The type field occupies bytes 26 and 27, so a shorter frame cannot be sorted at all.
    if (b->length < 28) {
        drop_log("short frame", b->length, b->sock_port);
        epon_frame_free(frame);
        return;
    }
    sc_olt_record *r = epon_olt_record_find_by_macaddr(frame + 6);
    uint16_t type = be16(frame + 26);
    switch (type) {
    case EPON_FRAME_HELLO: epon_hello_proc(frame); break;
    case EPON_FRAME_L2FTP: epon_l2ftp_proc(frame); break;
    case EPON_FRAME_MSG:
    case EPON_FRAME_PKT:
        // Messages and packets come only from a registered chip's MAC on its own port.
        if (!r || r->index != idx) {
            drop_log("frame from unknown source", type, b->sock_port);
            break;
        }
        if (type == EPON_FRAME_PKT) {
            cs_port_packet_receive(uint16_t(r->device_id), frame);
            // Returns past the common free at the end, since cs_port_packet_receive has taken over
            // the frame.
            return;
        }
        if (b->length < 32) {
            drop_log("short message", b->length, 0);
            break;
        }
        {
            uint32_t mt = be32(frame + 28);
            // Only this word is converted; the message handlers read the words after it in network
            // order themselves.
            memcpy(frame + 28, &mt, 4); // the message type word in host order, in place
            cs_ess_msg_proc(frame + 28, b->length - 28, r->device_id);
        }
        break;
    default: break;
    }
    epon_frame_free(frame);
}

void cs_ess_msg_proc(uint8_t *msg, uint32_t length, uint32_t device_id) {
    uint32_t mt;
    // Expects the type already in host order, as cs_ess_frame_proc leaves it, and at least 4
    // readable bytes.
    memcpy(&mt, msg, 4);
    switch (mt) {
    case EPON_MSG_CONTROL: epon_event_msg_proc_control(msg, length, device_id); break;
    case EPON_MSG_REQ: break;
    case EPON_MSG_RSP: cs_ess_sdk_rsp_proc(msg, length, device_id); break;
    case EPON_MSG_EVT: cs_ess_sdk_event_proc(msg, length, device_id); break;
    default: epon_iros_msg_proc(msg); break;
    }
}

// Does nothing, so message types that cs_ess_msg_proc does not know end here without a log line.
void epon_iros_msg_proc(uint8_t *) {}

} // extern "C"
