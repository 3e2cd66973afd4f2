// PON port configuration facade: one adapter call per function.
#include "pon/poncfg.h"

#include "core/log.h"
#include "core/pon_nsm.h"
#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"

namespace {

// Turns configuration calls into single hardware adapter commands: a function narrows the port id
// to eight bits, picks the command identifier and passes the caller's record or the address of a
// small local value. The adapter's code is returned, and nothing is remembered between calls. Two
// setters check their arguments and can refuse without reaching the adapter. One function goes
// another way: it carries a port state to NSM and writes a debug line.
constexpr uint32_t kLogModPoncfg = 6;
constexpr uint32_t kMaxKeyExchangeTime = 780;

// Keeps the low eight bits of the id, so callers must stay within 0-255: 261 would address port 5.
uint8_t port8(uint32_t port_id) {
    return static_cast<uint8_t>(port_id);
}
// A slot command is addressed through the slot's first port, eight ports to a slot, so slot 1
// gives port id 8.
uint8_t slot_port(uint32_t slot) {
    return static_cast<uint8_t>(slot * 8);
}

} // namespace

extern "C" {

uint32_t gax_gpon_poncfg_module_init(void) {
    return 0;
}

uint32_t qel_epon_poncfg_drv_debug_info_set(uint32_t port_id, drv_debug_filter *filter) {
    return qel_epon_hw_olt_set(port8(port_id), OLT_SET_DEBUG_INFO, filter);
}

uint32_t qel_epon_poncfg_oam_debug_info_set(oam_debug_info *selector) {
    // The adapter port is fixed at 0; the PON to dump is named by the chip and pon fields inside
    // the selector.
    return qel_epon_hw_olt_set(0, OLT_SET_OAM_DUMP_INFO, selector);
}

uint32_t qel_epon_poncfg_slot_operate_set(uint32_t slot, uint8_t operation) {
    return qel_epon_hw_olt_set(slot_port(slot), OLT_SET_SLOT_OPERATE, &operation);
}

uint32_t qel_epon_poncfg_manual_detect_routine(uint32_t port_id) {
    return qel_epon_hw_olt_set(port8(port_id), OLT_SET_ROGUE_MANUAL_DETECT, nullptr);
}

uint32_t gax_gpon_poncfg_auto_measure_switch_set(uint32_t port_id, uint8_t on) {
    return qel_epon_hw_olt_set(port8(port_id), OLT_SET_PORT_AUTO_MEASURE_SW, &on);
}

uint32_t qel_epon_poncfg_mac_addr_learning_set(uint8_t sw, uint32_t value) {
    // Two 32-bit words, the value first and the switch second, the reverse of the parameter order;
    // the switch is widened to fill its word.
    uint32_t buf[2] = {value, sw};
    return qel_epon_hw_olt_set(0, OLT_SET_SLOT_MAC_TBL_CFG, buf);
}

uint32_t qel_epon_poncfg_mac_addr_flush(void *request) {
    return qel_epon_hw_olt_set(0, OLT_SET_SLOT_MAC_TABLE_FLUSH, request);
}

uint32_t qel_epon_poncfg_port_alarm_dg_set(uint32_t port_id, uint8_t on) {
    return qel_epon_hw_olt_set(port8(port_id), OLT_SET_PORT_ALARM_DG, &on);
}

uint32_t qel_epon_poncfg_port_encrypt_set(uint32_t port_id, uint32_t mode, uint32_t time) {
    if (mode > PON_ENCRYPT_AES128 || time == 0 || time > kMaxKeyExchangeTime) return PONCFG_REFUSED;
    // Mode goes in the top byte and the time below it: mode 2 with 300 s gives 0x0200012C. The
    // check above keeps the time at 780 or less, so it cannot spill into the mode.
    uint32_t word = (mode << 24) | time;
    return qel_epon_hw_olt_set(port8(port_id), OLT_SET_PORT_ENCRYPT, &word);
}

uint32_t qel_epon_poncfg_laser_control_set(uint8_t value) {
    // Sent with port id 255, which is no PON port; the getter uses the same id, so change both
    // together.
    return qel_epon_hw_olt_set(255, OLT_SET_SYS_LASER_CONTROL, &value);
}

uint32_t qel_epon_poncfg_port_isolate_set(uint32_t port_id, uint8_t isolate) {
    // The buffer is the parameter itself, which is gone once this returns, so the driver has to
    // take the byte during the call.
    return qel_epon_hw_olt_set(port8(port_id), OLT_SET_PORT_P2P, &isolate);
}

uint32_t qel_epon_poncfg_port_state_set(uint32_t port_id, uint32_t state) {
    // Each state has its own command and needs no buffer. The getter reports the opposite sense:
    // state 0 set here reads back as shut 1.
    if (state == 0) return qel_epon_hw_olt_set(port8(port_id), OLT_SET_PORT_SHUTDOWN, nullptr);
    if (state == 1) return qel_epon_hw_olt_set(port8(port_id), OLT_SET_PORT_NO_SHUTDOWN, nullptr);
    return PONCFG_REFUSED;
}

uint32_t qel_epon_poncfg_slot_state_get(uint32_t slot, olt_slot_state *state) {
    return qel_epon_hw_olt_get(slot_port(slot), OLT_GET_SLOT_STATE, state);
}

uint32_t qel_epon_poncfg_slot_is_ready(uint32_t slot, uint8_t *ready) {
    return qel_epon_hw_olt_get(slot_port(slot), OLT_GET_SLOT_READY, ready);
}

uint32_t gax_gpon_poncfg_auto_measure_switch_get(uint32_t port_id, uint8_t *on) {
    return qel_epon_hw_olt_get(port8(port_id), OLT_GET_PORT_AUTO_MEASURE_SW, on) & 0xFF;
}

uint32_t qel_epon_poncfg_mac_addr_find(void *record) {
    return qel_epon_hw_olt_get(0, OLT_GET_LINK_MAC_TABLE_FIND, record);
}

uint32_t qel_epon_poncfg_mac_addr_get(uint32_t port_id, void *request) {
    return qel_epon_hw_olt_get(port8(port_id), OLT_GET_LINK_MAC_TABLE, request);
}

uint32_t qel_epon_poncfg_cfg_info_get(uint32_t port_id, pon_port_cfg_info *info) {
    return qel_epon_hw_olt_get(port8(port_id), OLT_GET_PORT_CFG, info);
}

uint32_t qel_epon_poncfg_port_olc4_stats_clear(uint32_t port_id) {
    return qel_epon_hw_olt_get(port8(port_id), OLT_GET_PORT_STATS_CLEAR, nullptr);
}

uint32_t qel_epon_poncfg_port_olc4_stats_get(uint32_t port_id, olc4_port_stats *stats) {
    return qel_epon_hw_olt_get(port8(port_id), OLT_GET_PORT_STATS, stats);
}

uint32_t qel_epon_poncfg_port_alarm_dg_get(uint32_t port_id, uint8_t *on) {
    return qel_epon_hw_olt_get(port8(port_id), OLT_GET_PORT_ALARM_DG, on);
}

// The driver answers in its own encryption record (mode first); the caller's words are written
// only on success.
uint32_t qel_epon_poncfg_port_encrypt_get(uint32_t port_id, uint8_t *mode, uint32_t *time) {
    olt_port_encrypt rec{};
    uint32_t rc = qel_epon_hw_olt_get(port8(port_id), OLT_GET_PORT_ENCRYPT, &rec);
    if (rc == 0) {
        if (mode) *mode = rec.mode;
        if (time) *time = rec.key_update_time;
    }
    return rc;
}

uint32_t qel_epon_poncfg_port_autoauth_sw_get(uint32_t port_id, uint8_t *on) {
    return qel_epon_hw_olt_get(port8(port_id), OLT_GET_PORT_AUTOAUTH_SW, on);
}

uint32_t qel_epon_poncfg_laser_control_get(uint8_t *value) {
    return qel_epon_hw_olt_get(255, OLT_GET_SYS_LASER_CONTROL, value);
}

uint32_t qel_epon_poncfg_port_isolate_get(uint32_t port_id, uint8_t *isolate) {
    return qel_epon_hw_olt_get(port8(port_id), OLT_GET_PORT_P2P, isolate);
}

uint32_t qel_epon_poncfg_port_state_get(uint32_t port_id, uint8_t *shut) {
    return qel_epon_hw_olt_get(port8(port_id), OLT_GET_PORT_SHUTDOWN, shut);
}

uint32_t qel_epon_poncfg_port_status_get(uint32_t port_id, uint8_t *link) {
    return qel_epon_hw_olt_get(port8(port_id), OLT_GET_LINK_STATUS, link);
}

void qel_epon_poncfg_led_set(uint32_t port_id, uint32_t state) {
    // The full port id is added to the base, without the eight-bit cut. The log counts ports from
    // 1, so port id 0 appears as pon 1.
    epon_send_port_state_to_nsm(port_id + EPON_NSM_PON_IFINDEX_BASE, static_cast<int>(state));
    qellog_debug(kLogModPoncfg, "[PCFG] Set pon %d led %d", static_cast<int>(port_id + 1),
                 static_cast<int>(state));
}

} // extern "C"
