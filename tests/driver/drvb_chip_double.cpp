// Strong definitions that replace the driver's weak placeholders in the test binaries.
#include "drvb_chip_double.h"

#include "driver/drvbPlaceholder.h"

ChipDouble g_chip;

extern "C" {

void qel_epon_drv_olt_notify_slot_abnormal(uint8_t slot) {
    g_chip.record("slot_abnormal", 0, 0, slot, 0, 0);
}

uint32_t qel_epon_drv_link_enable_set(uint8_t dev, uint8_t pon, uint8_t shutdown, uint8_t report) {
    return g_chip.record("enable", dev, pon, shutdown, report, g_chip.enable_rc);
}

uint32_t qel_epon_drv_link_p2p_set(uint8_t dev, uint8_t pon, uint8_t isolate) {
    return g_chip.record("p2p", dev, pon, isolate, 0, g_chip.p2p_rc);
}

uint32_t qel_epon_drv_link_encrypt_set(uint8_t dev, uint8_t pon, uint8_t mode, uint32_t ms) {
    return g_chip.record("encrypt", dev, pon, mode, ms, g_chip.encrypt_rc);
}

uint32_t qel_epon_drv_link_mac_table_set(uint8_t dev, uint8_t learning, uint32_t aging) {
    return g_chip.record("mac", dev, 0, learning, aging, 0);
}

uint32_t qel_epon_drv_link_is_sfp_exist(uint8_t dev, uint8_t pon) {
    return g_chip.record("sfp_exist", dev, pon, 0, 0, g_chip.sfp_exist);
}

uint32_t _qel_epon_drv_link_ddm_info_get(uint8_t dev, uint8_t pon, struct pon_ddm_info *info) {
    info->temperature = 250 + pon;
    return g_chip.record("ddm", dev, pon, 0, 0, 0);
}

// Takes the first entry of onus that is not below *onu_id, writes it back and removes it, so
// repeated calls drain the list until 19 says nothing is left. With 2 and 5 stored, a call
// starting at 3 returns 0 with 5.
uint32_t qel_epon_drv_onu_auth_del_first_by_auth_mode(uint8_t port_id, uint8_t match,
                                                      uint8_t key_type, uint8_t *onu_id) {
    std::lock_guard<std::mutex> lk(g_chip.mu);
    // Logged before the search, because the search overwrites *onu_id.
    g_chip.calls.push_back({"purge", port_id, *onu_id, match, key_type});
    for (auto it = g_chip.onus.begin(); it != g_chip.onus.end(); ++it) {
        if (*it < *onu_id) continue;
        *onu_id = *it;
        g_chip.onus.erase(it);
        return 0;
    }
    return 19;
}

} // extern "C"
