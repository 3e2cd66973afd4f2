// Stand-ins for the calls the database makes into the chip bring-up and the ONU tables, and for
// the chip request functions and switch services below the link operations the dispatcher
// applies, recorded under the names of those operations. Each is __wrap_<name>, which the
// linker's --wrap puts in place of <name> (db.cmake), so the real ones may be linked too.
#include "db_chip_double.h"

#include "driver/epon_drv_onu_auth.h"
#include "sdk/api/ess.h"

#include <cstring>

ChipDouble g_chip;

namespace {

constexpr uint32_t kDeviceBase = 0x100; // device id of chip i

uint32_t chip(uint32_t device) {
    return device - kDeviceBase;
}

uint32_t u32_at(const uint8_t *p, size_t off) {
    uint32_t v;
    memcpy(&v, p + off, sizeof v);
    return v;
}

} // namespace

extern "C" {

void __wrap_qel_epon_drv_olt_notify_slot_abnormal(uint8_t slot) {
    g_chip.record("slot_abnormal", 0, 0, slot, 0, 0);
}

uint32_t __wrap_qel_epon_drv_onu_auth_del_first_by_auth_mode(uint8_t port_id, uint8_t match,
                                                             uint8_t key_type, uint8_t *onu_id) {
    std::lock_guard<std::mutex> lk(g_chip.mu);
    g_chip.calls.push_back({"purge", port_id, *onu_id, match, key_type});
    for (auto it = g_chip.onus.begin(); it != g_chip.onus.end(); ++it) {
        if (*it < *onu_id) continue;
        *onu_id = *it;
        g_chip.onus.erase(it);
        return 0;
    }
    return 19;
}

int32_t __wrap_epon_device_id_find_by_index(uint32_t index) {
    return static_cast<int32_t>(kDeviceBase + index);
}

// "encrypt": a = the on byte, b = the key update time in ms.
int __wrap_ess_crypto_pon_cfg_set(uint16_t d, uint16_t port, uint32_t, const uint8_t *cfg) {
    return static_cast<int>(
        g_chip.record("encrypt", chip(d), port, cfg[3], u32_at(cfg, 8), g_chip.encrypt_rc));
}

// "mac": a = learning, b = aging time.
int __wrap_ess_bdg_mode_set(uint16_t d, uint8_t, uint8_t mac_learn, uint32_t age) {
    return static_cast<int>(g_chip.record("mac", chip(d), 0, mac_learn, age, 0));
}

int32_t __wrap_olt_p2p_cfg_get(uint32_t, uint8_t *cfg) {
    memset(cfg, 0, 10);
    return 0;
}

// "p2p": a = the chip's isolation bits as written.
int32_t __wrap_olt_p2p_cfg_set(uint32_t d, uint32_t, const uint8_t *cfg) {
    return static_cast<int32_t>(g_chip.record("p2p", chip(d), 0, cfg[0], 0, g_chip.p2p_rc));
}

// "enable": a = shutdown, b = 1 once the shutdown was reported (the LED went off).
int32_t __wrap_olt_port_pon_mac_set(uint32_t d, uint32_t port, uint32_t mask, const uint8_t *rec) {
    if (mask != 0x10000) return 0;
    return static_cast<int32_t>(
        g_chip.record("enable", chip(d), port, rec[20] ? 0 : 1, 0, g_chip.enable_rc));
}

void __wrap_qel_epon_poncfg_led_set(uint32_t port_id, uint32_t state) {
    std::lock_guard<std::mutex> lk(g_chip.mu);
    for (auto it = g_chip.calls.rbegin(); it != g_chip.calls.rend(); ++it) {
        if (it->op == "enable" && it->dev * 4 + it->pon == port_id && state == 0) {
            it->b = 1;
            break;
        }
    }
}

int32_t __wrap_olt_port_pon_mac_get(uint32_t, uint32_t, uint8_t *rec) {
    memset(rec, 0, 36);
    return 0;
}

int32_t __wrap_olt_port_pon_laser_set(uint32_t, uint32_t, uint32_t, const uint8_t *) {
    return 0;
}

int32_t __wrap_olt_psg_pon_cfg_set(uint32_t, uint32_t, uint32_t, const uint8_t *) {
    return 0;
}

// "sfp_exist": one read of the transceiver's ID page; blank unless sfp_exist is set.
int32_t __wrap_olt_mgmt_i2c_read(uint32_t d, uint32_t pon, uint32_t, uint32_t, uint32_t length,
                                 uint8_t *data) {
    g_chip.record("sfp_exist", chip(d), pon, 0, 0, 0);
    memset(data, g_chip.sfp_exist ? 0 : 0xFF, length);
    return 0;
}

int32_t __wrap_olt_om_opm_cancel_set(uint32_t, uint32_t) {
    return 0;
}

int32_t __wrap_olt_om_opm_trigger_set(uint32_t, uint32_t, const uint8_t *) {
    return 0;
}

// "ddm": one optical status read, giving a temperature of 25.0 degC + PON / 10.
int32_t __wrap_olt_om_opm_status_get(uint32_t d, uint32_t pon, uint8_t *status) {
    memset(status, 0, 56);
    uint16_t raw = static_cast<uint16_t>(6400 + (256 * pon + 9) / 10);
    memcpy(status, &raw, 2);
    return static_cast<int32_t>(g_chip.record("ddm", chip(d), pon, 0, 0, 0));
}

int32_t __wrap_olt_port_pon_stats_get(uint32_t, uint32_t, uint8_t *stats) {
    memset(stats, 0, 152);
    return 0;
}

int32_t __wrap_olt_port_pon_phy_get(uint32_t, uint32_t, uint8_t *rec) {
    memset(rec, 0, 12);
    return 0;
}

int32_t __wrap_olt_om_lao_mode_set(uint32_t, uint32_t, uint32_t, const uint8_t *) {
    return 0;
}

int32_t __wrap_olt_om_lol_mode_set(uint32_t, uint32_t, uint32_t, uint32_t, const uint8_t *) {
    return 0;
}

int32_t __wrap_olt_l2_fdb_cfg_get(uint32_t, uint8_t *cfg) {
    memset(cfg, 0, 44);
    return 0;
}

int32_t __wrap_olt_l2_fdb_srch_set(uint32_t, const uint8_t *) {
    return 0;
}

int32_t __wrap_olt_l2_fdb_srch_entry_get(uint32_t, uint32_t start, uint32_t, uint16_t *head,
                                         uint16_t *count, uint8_t *) {
    *head = static_cast<uint16_t>(start);
    *count = 0;
    return 0;
}

int32_t __wrap_olt_l2_fdb_flush_set(uint32_t, uint32_t, const uint8_t *) {
    return 0;
}

int __wrap_ess_vlan_op_flush_port(uint16_t, uint16_t) {
    return 0;
}

int __wrap_ess_vlan_op_trans_add(uint16_t, ess_vlan_op_cfg *) {
    return 0;
}

int __wrap_ess_cls_flush_port(uint16_t, uint16_t) {
    return 0;
}

int __wrap_ess_vlan_type_set(uint16_t, uint16_t, uint16_t) {
    return 0;
}

int __wrap_ess_vlan_type_get(uint16_t, uint16_t, uint16_t *type) {
    *type = 0;
    return 0;
}

} // extern "C"
