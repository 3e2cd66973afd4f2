// VLAN requests: VLAN configuration and forwarding entries, network-side tables, ISP VLANs,
// port bitmap, QinQ and the PON ports' single- and multi-domain tables.
#include "sdk/api/sc_api_internal.h"

using sc_api::request;

// VLAN calls are mapped to chip requests by opcode, through macros where the value is a single
// item. The functions below handle values made of several parts: they list each part with its byte
// length, and a get and its set list the same parts in the same order. Where a set takes a field
// mask, the mask travels as the last key word, not in the value.
SC_GET(2, olt_vlan_fib_get, 41, uint8_t)
SC_SET(3, olt_vlan_fib_set, 42, uint8_t)
SC_GET(1, olt_vlan_isp_get, 43, uint8_t)
SC_SET(2, olt_vlan_isp_set, 44, uint8_t)
SC_GET(2, olt_vlan_nni_table_get, 45, uint8_t)
SC_SET(3, olt_vlan_nni_table_set, 46, uint8_t)
SC_GET(1, olt_vlan_port_bmp_get, 47, uint32_t)
SC_SETV(1, olt_vlan_port_bmp_set, 48, uint32_t)
SC_GET(1, olt_vlan_qinq_nni_svid_get, 49, uint16_t)
SC_SETV(1, olt_vlan_qinq_nni_svid_set, 50, uint16_t)
SC_GET(2, olt_vlan_qinq_dn_get, 51, uint32_t)
SC_SETV(2, olt_vlan_qinq_dn_set, 52, uint32_t)
SC_GET(2, olt_vlan_qinq_up_get, 55, uint8_t)
SC_SET(3, olt_vlan_qinq_up_set, 56, uint8_t)
SC_GET(0, olt_vlan_cfg_get, 61, uint8_t)
SC_SET(1, olt_vlan_cfg_set, 62, uint8_t)
SC_SET(4, olt_vlan_nni_table_mset, 305, uint8_t)

extern "C" {

int32_t olt_vlan_qinq_dn_range_get(uint32_t device_id, uint32_t k1, uint16_t *v1, uint16_t *v2,
                                   uint16_t *v3, uint16_t *v4) {
    return request(53, device_id, {k1}, {{v1, 2}, {v2, 2}, {v3, 2}, {v4, 2}});
}

// The parts point at this function's own parameters, which live only until request returns. No
// mask is sent, so all four values go out on each call.
int32_t olt_vlan_qinq_dn_range_set(uint32_t device_id, uint32_t k1, uint16_t v1, uint16_t v2,
                                   uint16_t v3, uint16_t v4) {
    return request(54, device_id, {k1}, {{&v1, 2}, {&v2, 2}, {&v3, 2}, {&v4, 2}});
}

// The answer is split as 2 bytes to head and the next 26 to body, so body needs room for 26.
int32_t olt_vlan_pon_sd_table_get(uint32_t device_id, uint32_t k1, uint16_t *head, uint8_t *body) {
    return request(57, device_id, {k1}, {{head, 2}, {body, 26}});
}

int32_t olt_vlan_pon_sd_table_set(uint32_t device_id, uint32_t k1, uint16_t head, uint32_t mask,
                                  const uint8_t *body) {
    return request(58, device_id, {k1, mask}, {{&head, 2}, {body, 26}});
}

// Head and body are the two halves of the 34-byte scf::vlan_md record: 8 match bytes, then 26
// action bytes. An offset from act_at counts from the start of the joined record, so subtract 8
// before using it on body.
int32_t olt_vlan_pon_md_table_get(uint32_t device_id, uint32_t port, uint32_t llid, uint32_t index,
                                  uint8_t *head, uint8_t *body) {
    return request(59, device_id, {port, llid, index}, {{head, 8}, {body, 26}});
}

int32_t olt_vlan_pon_md_table_set(uint32_t device_id, uint32_t port, uint32_t llid, uint32_t index,
                                  uint32_t mask, const uint8_t *head, const uint8_t *body) {
    return request(60, device_id, {port, llid, index, mask}, {{head, 8}, {body, 26}});
}

} // extern "C"
