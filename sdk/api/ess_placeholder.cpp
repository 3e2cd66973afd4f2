// PLACEHOLDER: the packet registration, the MPCP and download requests and the switch
// services that the chip link's start-up calls are built with later issues. Until then these
// are the least that lets a chip come up: the receive-callback list ordered by precedence,
// packet transmit, the two requests sent as themselves, and switch services that do nothing.
#include <string.h>

#include "sdk/link/link.h"

namespace {
struct cs_pkt_reg_node {
    olt_pkt_rx_cb_t cb;
    uint8_t precedence;
    uint32_t cookie;
    cs_pkt_reg_node *next;
};
cs_pkt_reg_node *olt_sc_rx_callback_header;
} // namespace

extern "C" {

int olt_pkt_rx_reg(uint32_t, uint8_t precedence, olt_pkt_rx_cb_t cb, uint32_t cookie) {
    for (auto *n = olt_sc_rx_callback_header; n; n = n->next)
        if (n->cb == cb && n->precedence == precedence) return 0;
    auto *node = new cs_pkt_reg_node{cb, precedence, cookie, nullptr};
    cs_pkt_reg_node **at = &olt_sc_rx_callback_header;
    while (*at && (*at)->precedence > precedence) at = &(*at)->next;
    node->next = *at;
    *at = node;
    return 0;
}

int olt_pkt_rx_dispatch(uint16_t device_id, pkt_descriptor *desc) {
    for (auto *n = olt_sc_rx_callback_header; n; n = n->next)
        if (n->cb(device_id, desc, 0) == 1) return 1;
    return 0;
}

int32_t olt_pkt_tx(uint16_t chip, pkt_descriptor *desc) {
    if (!desc) return 2;
    desc->flag = 0;
    int32_t dev = epon_device_id_find_by_index(chip);
    uint8_t *f;
    uint32_t len;
    int32_t rc = cs_internal_pkt_build(uint32_t(dev) & 0xFFFF, desc, &f, &len);
    if (rc != 0) return rc;
    rc = cs_pkt_ether_send(f, len);
    if (rc != 0) epon_frame_free(f);
    return rc;
}

int32_t olt_mpcp_cfg_get(uint32_t device_id, uint32_t pon, uint8_t *cfg) {
    uint8_t buf[36];
    memcpy(buf, &pon, 4);
    int32_t rc = cs_ess_sdk_request_ex("olt_mpcp_cfg_get", device_id, 0, 13, 4, 32, buf);
    if (rc == 0) memcpy(cfg, buf + 4, 32);
    return rc;
}

int32_t olt_mgmt_download(uint32_t device_id, const uint8_t *image, uint32_t len) {
    sc_olt_record *r = epon_olt_record_find_by_device_id(device_id);
    if (!r) return 2;
    uint8_t free_ = 0;
    if (!__atomic_compare_exchange_n(&r->inusing, &free_, 1, false, __ATOMIC_ACQ_REL,
                                     __ATOMIC_ACQUIRE))
        return 6;
    epon_l2ftp_image_ready(&r->l2ftp, image, len, nullptr);
    return 0;
}

int ess_add_device(uint16_t) {
    return 0;
}
int ess_vlan_init(void) {
    return 0;
}
int ess_qos_init(void) {
    return 0;
}
int ess_crypto_init(void) {
    return 0;
}
void ess_process_iros_msg(ess_app_msg *) {}
void ess_crypto_timer_polling(void) {}

} // extern "C"
