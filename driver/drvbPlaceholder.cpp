// PLACEHOLDER until chip bring-up, link monitoring, the PON port operations and the ONU
// authorisation table land: no chip is ever reached, no transceiver is seen, no ONU is
// authorised. Weak, so the real definitions replace these.
#include "driver/drvbPlaceholder.h"

#define PON_PLACEHOLDER __attribute__((weak))

extern "C" {

PON_PLACEHOLDER thread_pool dev_key_thread_pool;

PON_PLACEHOLDER void qel_epon_drv_olt_notify_slot_abnormal(uint8_t) {}

PON_PLACEHOLDER void qel_epon_drv_olt_status_change_proc(uint32_t, uint32_t) {}

PON_PLACEHOLDER uint32_t qel_epon_drv_link_enable_set(uint8_t, uint8_t, uint8_t, uint8_t) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_link_p2p_set(uint8_t, uint8_t, uint8_t) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_link_encrypt_set(uint8_t, uint8_t, uint8_t, uint32_t) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_link_mac_table_set(uint8_t, uint8_t, uint32_t) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_dev_vlan_type_set(uint8_t, struct olt_dev_cfg *) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_port_acl_sync(uint8_t, uint8_t, struct olt_port_cfg *) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_port_vlan_agg_sync(uint8_t, uint8_t, struct olt_port_cfg *) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_link_is_sfp_exist(uint8_t, uint8_t) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_link_sfp_info_get(uint8_t, uint8_t, struct pon_sfp_info *) {
    return 12; // chip not ready
}

PON_PLACEHOLDER uint32_t _qel_epon_drv_link_ddm_info_get(uint8_t, uint8_t, struct pon_ddm_info *) {
    return 12; // chip not ready
}

PON_PLACEHOLDER uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_flag_all(uint8_t) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_spec_pkt_capture_cfg_bit(void) {
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_onu_auth_del_first_by_auth_mode(uint8_t, uint8_t, uint8_t,
                                                                      uint8_t *) {
    return 19; // no entry
}

} // extern "C"
