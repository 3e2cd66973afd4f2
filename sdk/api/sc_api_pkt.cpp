// Packets to and from the PON ports: transmit, the receive-callback list ordered by precedence
// and the packet configuration requests.
#include "sdk/api/sc_api_internal.h"

// Sends packets by building a frame from a descriptor and passing it to the Ethernet sender, and
// hands received packets to registered callbacks. The callbacks sit in one global doubly linked
// list that registration keeps in descending precedence, so dispatch just walks from the head
// until one returns 1. The two transmit entry points share pkt_send and differ in the descriptor
// flag, the device lookup and the logging. The test callbacks print a packet, release its buffers
// and consume it.
SC_GET(0, olt_pkt_cfg_get, 143, uint8_t)
SC_SET(1, olt_pkt_cfg_set, 144, uint8_t)

namespace {

int32_t pkt_send(uint32_t device_id, pkt_descriptor *desc, bool log) {
    uint8_t *f = nullptr;
    uint32_t len = 0;
    int32_t rc = cs_internal_pkt_build(device_id, desc, &f, &len);
    if (rc != 0) {
        if (log) cs_log_msg(1, CS_MOD_PKT, "%s %d", "olt_pkt_tx", 42);
        return rc;
    }
    rc = cs_pkt_ether_send(f, len);
    if (rc != 0) {
        // The frame is freed here only when the send fails; after a successful send this function
        // must not touch it.
        epon_frame_free(f);
        if (log) cs_log_msg(1, CS_MOD_PKT, " %s %d \r\n", "olt_pkt_tx", 49);
    }
    return rc;
}

void print_packet(const pkt_descriptor *d) {
    cs_printf("\r\n type=%d, port=%d , llid=%d, length=%d, cos=%d, buf_num=%d \r\n", d->pkt_type,
              d->port, d->llid, d->len, d->cos, d->buf_num);
    // Counts across all buffers, so a 16-byte row runs on over a buffer boundary: a gap comes
    // before byte 8, a new row before byte 16.
    uint32_t at = 0;
    for (uint32_t b = 0; b < d->buf_num && b < 4; b++)
        for (uint32_t i = 0; d->buf[b].data && i < d->buf[b].len; i++, at++) {
            if (at % 16 == 0)
                cs_printf("\r\n");
            else if (at % 8 == 0)
                cs_printf("  ");
            cs_printf("%02x ", d->buf[b].data[i]);
        }
}

// The test callbacks release what they were given; a buffer without a release function has
// nothing to release.
int packet_test(pkt_descriptor *d, const char *name, int line) {
    print_packet(d);
    for (uint32_t b = 0; b < d->buf_num && b < 4; b++)
        if (d->buf[b].release) {
            d->buf[b].release(d->buf[b].data);
            // Cleared so that a later holder of the descriptor does not release the buffer again.
            d->buf[b].release = nullptr;
        }
    cs_log_msg(0, CS_MOD_PKT, "\r\n in %s %d  \r\n", name, line);
    return 1;
}

} // namespace

extern "C" {

olt_sc_rx_callback_list olt_sc_rx_callback_header;

int32_t olt_pkt_tx(uint16_t chip, pkt_descriptor *desc) {
    if (!desc) return SDK_LINK_BAD_ARGUMENT;
    desc->flag = 0;
    // chip is an index and must be looked up; olt_pkt_tx_ptp takes the device id itself.
    int32_t dev = epon_device_id_find_by_index(chip);
    return pkt_send(uint32_t(dev) & 0xFFFF, desc, true);
}

int32_t olt_pkt_tx_ptp(uint32_t device_id, pkt_descriptor *desc) {
    if (!desc) return SDK_LINK_BAD_ARGUMENT;
    desc->flag = 1;
    return pkt_send(device_id, desc, false);
}

// Callback and precedence together identify a node, so one callback may be registered at several
// precedences. A NULL node pointer just tests for presence.
int cs_pkt_reg_node_find(uint32_t, uint8_t precedence, olt_pkt_rx_cb_t cb, cs_pkt_reg_node **node) {
    for (cs_pkt_reg_node *n = olt_sc_rx_callback_header.first; n; n = n->next)
        if (n->cb == cb && n->precedence == precedence) {
            if (node) *node = n;
            return 0;
        }
    return -1;
}

int olt_pkt_rx_reg(uint32_t reserved, uint8_t precedence, olt_pkt_rx_cb_t cb, uint32_t cookie) {
    // Registering the same pair again succeeds without a change: the first cookie stays.
    if (cs_pkt_reg_node_find(reserved, precedence, cb, nullptr) == 0) return 0;
    auto *node = static_cast<cs_pkt_reg_node *>(
        cs_sys_pool_malloc(CS_MOD_APP, sizeof(cs_pkt_reg_node), "olt_pkt_rx_reg", __LINE__, 1));
    if (!node) {
        cs_log_msg(1, CS_MOD_PKT, "\r\n in %s %d  \r\n", "olt_pkt_rx_reg", 82);
        return -1;
    }
    node->cb = cb;
    node->precedence = precedence;
    node->cookie = cookie;
    // Descending precedence; a newcomer goes before the first node not above it, so among
    // equals the newest is first.
    cs_pkt_reg_node *prev = nullptr, *at = olt_sc_rx_callback_header.first;
    // Adding 5 to 7, 5, 3 passes 7 and stops at the old 5, giving 7, new 5, old 5, 3.
    while (at && at->precedence > precedence) {
        prev = at;
        at = at->next;
    }
    node->prev = prev;
    node->next = at;
    if (at) at->prev = node;
    if (prev)
        prev->next = node;
    else
        olt_sc_rx_callback_header.first = node;
    olt_sc_rx_callback_header.count++;
    return 0;
}

int olt_pkt_rx_unreg(uint32_t reserved, uint8_t precedence, olt_pkt_rx_cb_t cb) {
    cs_pkt_reg_node *n = nullptr;
    // Removing a pair that is not registered counts as success.
    if (cs_pkt_reg_node_find(reserved, precedence, cb, &n) != 0) return 0;
    if (n->prev)
        n->prev->next = n->next;
    else
        olt_sc_rx_callback_header.first = n->next;
    if (n->next) n->next->prev = n->prev;
    olt_sc_rx_callback_header.count--;
    cs_sys_pool_free(n, "olt_pkt_rx_unreg", __LINE__, 1);
    return 0;
}

void cs_pkt_reg_node_dump(void) {
    for (cs_pkt_reg_node *n = olt_sc_rx_callback_header.first; n; n = n->next)
        cs_printf("\r\n reg node precedence %d, cookie=%d \r\n", n->precedence, int(n->cookie));
}

int olt_pkt_rx_dispatch(uint16_t device_id, pkt_descriptor *desc) {
    for (cs_pkt_reg_node *n = olt_sc_rx_callback_header.first; n; n = n->next)
        if (n->cb(device_id, desc, 0) == 1) return 1;
    return 0;
}

int cs_app_handler_packet_test1(uint16_t, pkt_descriptor *desc, uint32_t) {
    return packet_test(desc, "cs_app_handler_packet_test1", __LINE__);
}

int cs_app_handler_packet_test2(uint16_t, pkt_descriptor *desc, uint32_t) {
    return packet_test(desc, "cs_app_handler_packet_test2", __LINE__);
}

int cs_app_handler_packet_test3(uint16_t, pkt_descriptor *desc, uint32_t) {
    return packet_test(desc, "cs_app_handler_packet_test3", __LINE__);
}

} // extern "C"
