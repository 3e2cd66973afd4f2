// ONU-wide and UNI port settings sent as CTC, NSCRTV and private set requests: each builder
// turns its arguments into the variable's value and leaves the rest to the exchange.
#include <cstring>

#include "oam/oam_var.h"
#include "oam/olt_oam_internal.h"

namespace {

// Numeric setters end here with a bare 32-bit number. Nothing at this point narrows it, so a
// setter that needs a smaller range has to cut the value itself, as the MAC aging one does.
int32_t set_num(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id, uint32_t port,
                uint32_t v) {
    return oam_var_set_num(dev, pon, llid, id, port, v);
}

// n is the number of bytes that belong to the value and may be less than the array behind v: a
// policing setter that is switched off passes 1 out of its 7 or 10.
int32_t set_bytes(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id, uint32_t port,
                  const uint8_t *v, uint32_t n) {
    return oam_var_set_bytes(dev, pon, llid, id, port, v, n);
}

// Big-endian and only the low 24 bits: 0x01020304 is stored as 02 03 04, so a rate above 0xFFFFFF
// loses its top byte without an error.
void put24(uint8_t *p, uint32_t v) {
    p[0] = (uint8_t)(v >> 16);
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)v;
}

// A string right-aligned in its 32-byte field, zeros before it.
void put_right(uint8_t *field, const char *s) {
    // A null s gives an all-zero field. At most 32 characters are read, so a longer string keeps
    // its first 32 and fills the field with no zero before it. "public" has n = 6 and starts at
    // field + 26.
    size_t n = s ? strnlen(s, 32) : 0;
    memset(field, 0, 32);
    if (n) memcpy(field + 32 - n, s, n);
}

} // namespace

extern "C" {

int32_t qel_epon_onu_laser_control_set_v3(uint32_t dev, uint32_t pon, uint32_t llid,
                                          uint32_t action, const uint8_t *onu_mac,
                                          uint32_t transmitter) {
    // Action in 2 bytes, MAC in 6, transmitter in 4, which makes 12. The action is cut to 16 bits
    // here, and a null onu_mac leaves its six bytes zero.
    uint8_t v[12] = {};
    oam_put16(v, (uint16_t)action);
    if (onu_mac) memcpy(v + 2, onu_mac, 6);
    oam_put32(v + 8, transmitter);
    return set_bytes(dev, pon, llid, VAR_LASER_CONTROL_V3, 0, v, sizeof v);
}

int32_t qel_epon_onu_laser_control_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t action,
                                       const uint8_t *onu_mac, uint32_t transmitter) {
    // Same fields as the v3 request, but the action takes 4 bytes, so the MAC moves to offset 4,
    // the transmitter to 10 and the total to 14.
    uint8_t v[14] = {};
    oam_put32(v, action);
    if (onu_mac) memcpy(v + 4, onu_mac, 6);
    oam_put32(v + 10, transmitter);
    return set_bytes(dev, pon, llid, VAR_LASER_CONTROL, 0, v, sizeof v);
}

int32_t qel_epon_onu_eth_mc_tagstrip(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                     const struct onu_tag_strip_cfg *cfg) {
    if (!cfg) return -1;
    uint8_t v[2 + 4 * 16] = {cfg->mode};
    uint32_t n = 1;
    // Only mode 2 carries a list. Any other mode is sent as the single mode byte, and cfg->pairs
    // is not looked at.
    if (cfg->mode == 2) {
        // A null list counts as no pairs whatever pair_num says, and pairs past the sixteenth are
        // dropped silently because v has room for 16.
        uint32_t pairs = cfg->pairs ? (cfg->pair_num < 16 ? cfg->pair_num : 16) : 0;
        v[1] = (uint8_t)pairs;
        for (uint32_t i = 0; i < pairs; i++) {
            oam_put16(v + 2 + 4 * i, cfg->pairs[2 * i]);
            oam_put16(v + 4 + 4 * i, cfg->pairs[2 * i + 1]);
        }
        // Mode byte, count byte and 4 bytes a pair: 3 pairs give 14 bytes, none gives 2.
        n = 2 + 4 * pairs;
    }
    return set_bytes(dev, pon, llid, VAR_ETH_MC_TAGSTRIP, port, v, n);
}

int32_t qel_epon_onu_disable_loop_detect(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                         uint32_t mode) {
    // 0 and 1 pass unchanged; every other mode is sent as the one value 0xFFFF0001.
    uint32_t v = mode == 0 ? 0 : mode == 1 ? 1 : 0xFFFF0001u;
    return set_num(dev, pon, llid, VAR_ETH_DISABLE_LOOP_DETECT, port, v);
}

int32_t qel_epon_onu_loop_detect(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                 uint32_t on) {
    // Only exactly 1 switches detection on (sent as 2). Another nonzero argument counts as off,
    // unlike in the multicast fast-leave setter.
    return set_num(dev, pon, llid, VAR_ETH_LOOP_DETECT, port, on == 1 ? 2 : 1);
}

int32_t qel_epon_onu_eth_ds_policing(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                     uint8_t on, uint32_t cir, uint32_t pir) {
    uint8_t v[7] = {on};
    if (on) {
        put24(v + 1, cir);
        put24(v + 4, pir);
    }
    // Switched off, the value is the lone on byte: the rates are left out, not sent as zeros.
    return set_bytes(dev, pon, llid, VAR_ETH_DS_POLICING, port, v, on ? 7 : 1);
}

int32_t qel_epon_onu_eth_up_policing(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                     uint8_t on, uint32_t cir, uint32_t cbs, uint32_t ebs) {
    // The 24-bit fields sit at offsets 1, 4 and 7, the layout qel_epon_onu_port_info_ctc_get reads
    // back from a 10-byte upstream policing value.
    uint8_t v[10] = {on};
    if (on) {
        put24(v + 1, cir);
        put24(v + 4, cbs);
        put24(v + 7, ebs);
    }
    return set_bytes(dev, pon, llid, VAR_ETH_UP_POLICING, port, v, on ? 10 : 1);
}

int32_t qel_epon_onu_eth_nscrtv_learned_mac_clear(uint32_t dev, uint32_t pon, uint32_t llid,
                                                  uint32_t port, uint8_t flag) {
    // The port travels inside the value, as one byte and without adding 1, so the exchange itself
    // gets port 0.
    uint8_t v[2] = {(uint8_t)port, flag};
    return set_bytes(dev, pon, llid, VAR_ETH_NSCRTV_LEARNED_MAC_CLEAR, 0, v, 2);
}

int32_t qel_epon_onu_eth_storm_ctrl_config(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                           const struct onu_storm_cfg *cfg) {
    if (!cfg) return -1;
    // Multiplying by 64 moves enable into the top two bits of the byte, so 1 becomes 0x40; the
    // cast drops whatever lies above them.
    uint8_t v[5] = {(uint8_t)(cfg->enable * 64), cfg->type};
    put24(v + 2, cfg->rate);
    return set_bytes(dev, pon, llid, VAR_ETH_STORM_CTRL, port, v, 5);
}

int32_t qel_epon_onu_nscrtv_eth_max_mac_count(uint32_t dev, uint32_t pon, uint32_t llid,
                                              uint32_t port, uint8_t count) {
    uint8_t v[2] = {(uint8_t)port, count};
    return set_bytes(dev, pon, llid, VAR_ETH_NSCRTV_MAX_MAC_COUNT, 0, v, 2);
}

int32_t qel_epon_onu_eth_max_mac_count(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                       uint8_t count) {
    return set_num(dev, pon, llid, VAR_ETH_MAX_MAC_COUNT, port, count);
}

int32_t qel_epon_onu_eth_speed_duplex(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                      uint8_t mode) {
    return set_num(dev, pon, llid, VAR_ETH_SPEED_DUPLEX, port, mode);
}

int32_t qel_epon_onu_eth_neg_restart_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port) {
    return set_num(dev, pon, llid, VAR_ETH_NEG_RESTART, port, 0);
}

int32_t qel_epon_onu_eth_neg_admin(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                   uint32_t value) {
    return set_num(dev, pon, llid, VAR_ETH_NEG_ADMIN, port, value);
}

int32_t qel_epon_onu_eth_op_state_config(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                         uint32_t off) {
    // The argument says "off" while the wire value says the state: nonzero goes out as 1, zero as
    // 2.
    return set_num(dev, pon, llid, VAR_ETH_OP_STATE, port, off != 0 ? 1 : 2);
}

int32_t qel_epon_onu_eth_maxgrp_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                    uint8_t count) {
    return set_num(dev, pon, llid, VAR_ETH_MAXGRP, port, count);
}

int32_t qel_epon_onu_eth_flow_ctrl(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                   uint8_t value) {
    return set_num(dev, pon, llid, VAR_ETH_FLOW_CTRL, port, value);
}

int32_t qel_epon_onu_catv_admin(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t value) {
    return set_num(dev, pon, llid, VAR_CATV_ADMIN, 0, value);
}

int32_t qel_epon_onu_ctc_fec(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t mode) {
    // Mode 1 becomes 2 and everything else, 0 included, becomes 3.
    return set_num(dev, pon, llid, VAR_CTC_FEC, 0, mode == 1 ? 2 : 3);
}

int32_t qel_epon_onu_port_isolate(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t value) {
    return set_num(dev, pon, llid, VAR_PORT_ISOLATE, 0, value);
}

int32_t qel_epon_onu_nscrtv_port_isolate(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t value) {
    return set_num(dev, pon, llid, VAR_NSCRTV_PORT_ISOLATE, 0, value);
}

int32_t qel_epon_onu_ctc_mc_fast_leave(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t on) {
    return set_num(dev, pon, llid, VAR_MC_FAST_LEAVE, 0, on != 0 ? 2 : 1);
}

int32_t qel_epon_onu_ctc_mc_mode(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t mode) {
    // The call is filled here rather than through set_num because awaited has to be changed before
    // the exchange starts.
    oam_var_call c;
    c.value_num = mode;
    // Mode 127 is sent once and not answered.
    if (mode == 127) c.awaited = 0;
    return oam_var_exchange(dev, pon, llid, VAR_MC_MODE, c);
}

int32_t qel_epon_onu_ctc_snmp_config(uint32_t dev, uint32_t pon, uint32_t llid,
                                     const struct onu_snmp_cfg *cfg) {
    if (!cfg) return -1;
    // 1 + 4 + 2 + 2 + 3 * 32 = 105 bytes, with a fixed 2 in front. ctc_epon_onu_snmp_config_get
    // uses the same offsets, so the two must change together.
    uint8_t v[105] = {2};
    oam_put32(v + 1, cfg->trap_host);
    oam_put16(v + 5, cfg->trap_port);
    oam_put16(v + 7, cfg->snmp_port);
    put_right(v + 9, cfg->security_name);
    put_right(v + 41, cfg->read_community);
    put_right(v + 73, cfg->write_community);
    return set_bytes(dev, pon, llid, VAR_SNMP_CONFIG, 0, v, sizeof v);
}

int32_t qel_epon_onu_ctc_mac_aging(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t seconds) {
    // The mask wraps and does not clamp: 70000 seconds is sent as 4464.
    return set_num(dev, pon, llid, VAR_MAC_AGING, 0, seconds & 0xFFFF);
}

int32_t qel_epon_onu_ctc_ipconfig(uint32_t dev, uint32_t pon, uint32_t llid,
                                  const struct onu_ctc_ip_cfg *cfg) {
    if (!cfg) return -1;
    // No initialiser is needed, as the writes below cover all 17 bytes: three of 4, two of 2 and
    // the priority. ctc_epon_onu_ipconfig_get reads the same layout.
    uint8_t v[17];
    oam_put32(v, cfg->ip);
    oam_put32(v + 4, cfg->mask);
    oam_put32(v + 8, cfg->gateway);
    oam_put16(v + 12, cfg->cvlan);
    oam_put16(v + 14, cfg->svlan);
    v[16] = cfg->priority;
    return set_bytes(dev, pon, llid, VAR_IPCONFIG, 0, v, sizeof v);
}

int32_t qel_epon_onu_ctc_reset(uint32_t dev, uint32_t pon, uint32_t llid) {
    return set_num(dev, pon, llid, VAR_RESET, 0, 0);
}

} // extern "C"
