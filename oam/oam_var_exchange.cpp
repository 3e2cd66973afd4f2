// The descriptor table of the OAM variables and the one exchange every variable builder runs.
#include <cstdio>
#include <cstring>

#include "oam/oam_var.h"
#include "oam/olt_oam_internal.h"

// Turns one row of a constant table plus a caller's oam_var_call into an OAM frame, sends it and
// maps the ONU's answer to a return code. The row fixes opcode, OUI, branch, leaf, instance kind
// and encoding, while the call brings the instance number, the value or a body callback, and
// optionally a decode callback. Frames are built by oam_writer, which latches an overflow in its
// ok flag, so the exchange tests once before sending instead of after each write. The unit's
// request lock is held from before the frame is built until the answer has been decoded, because
// the answer is read straight from the unit's receive buffer. Masking of secrets relies on the
// same frame layout, and the text helpers convert the fixed-width fields found inside values.
static constexpr uint8_t W_VAR = OAM_WIDTH_VAR;

// Rows in the order of oam_var_id; the builder name is the one the row serves.
#define ROW(id, name, op, oui, br, leaf, inst, w, enc, tx, ans)                                    \
    { id, name, op, oui, br, leaf, inst, w, enc, tx, ans }

// The exchange indexes this table by id, so a row's position matters as much as its content. For
// ENC_BYTES a fixed width is binding: a shorter value is padded and a longer one cut without an
// error, whereas W_VAR takes the width from the call's value_len. A body callback in the call
// overrides the row's encoding and width. The DHCP get rows go out with the set opcode, so without
// a decode callback their answer would be read as the verdict of a set.
constexpr oam_var_desc oam_var_table[VAR_COUNT] = {
    // ONU and UNI port settings (sets)
    ROW(VAR_LASER_CONTROL_V3, "qel_epon_onu_laser_control_set_v3", OAM_OP_SET, OUI_CTC, 0xC7,
        0x00A1, INST_NONE, 12, ENC_BYTES, 3, 0),
    ROW(VAR_LASER_CONTROL, "qel_epon_onu_laser_control_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x00A1,
        INST_NONE, 14, ENC_BYTES, 3, 0),
    ROW(VAR_ETH_MC_TAGSTRIP, "qel_epon_onu_eth_mc_tagstrip", OAM_OP_SET, OUI_CTC, 0xC7, 0x0042,
        INST_PORT, W_VAR, ENC_BYTES, 3, 1),
    ROW(VAR_ETH_DISABLE_LOOP_DETECT, "qel_epon_onu_disable_loop_detect", OAM_OP_SET, OUI_CTC, 0xC7,
        0x0018, INST_PORT, 4, ENC_NUM, 3, 1),
    ROW(VAR_ETH_LOOP_DETECT, "qel_epon_onu_loop_detect", OAM_OP_SET, OUI_CTC, 0xC7, 0x0017,
        INST_PORT, 4, ENC_NUM, 3, 1),
    ROW(VAR_ETH_DS_POLICING, "qel_epon_onu_eth_ds_policing", OAM_OP_SET, OUI_CTC, 0xC7, 0x0016,
        INST_PORT, W_VAR, ENC_BYTES, 3, 1),
    ROW(VAR_ETH_UP_POLICING, "qel_epon_onu_eth_up_policing", OAM_OP_SET, OUI_CTC, 0xC7, 0x0013,
        INST_PORT, W_VAR, ENC_BYTES, 3, 1),
    ROW(VAR_ETH_NSCRTV_LEARNED_MAC_CLEAR, "qel_epon_onu_eth_nscrtv_learned_mac_clear", OAM_OP_SET,
        OUI_NSCRTV, 0xC7, 0x2002, INST_NONE, 2, ENC_BYTES, 1, 1),
    ROW(VAR_ETH_STORM_CTRL, "qel_epon_onu_eth_storm_ctrl_config", OAM_OP_SET, OUI_GAX, 0xC7, 0x0013,
        INST_PORT, 5, ENC_BYTES, 1, 1),
    ROW(VAR_ETH_NSCRTV_MAX_MAC_COUNT, "qel_epon_onu_nscrtv_eth_max_mac_count", OAM_OP_SET,
        OUI_NSCRTV, 0xC7, 0x2003, INST_NONE, 2, ENC_BYTES, 1, 1),
    ROW(VAR_ETH_MAX_MAC_COUNT, "qel_epon_onu_eth_max_mac_count", OAM_OP_SET, OUI_CTC, 0xC7, 0x001C,
        INST_PORT, 1, ENC_NUM, 3, 1),
    ROW(VAR_ETH_SPEED_DUPLEX, "qel_epon_onu_eth_speed_duplex", OAM_OP_SET, OUI_GAX, 0xC7, 0x0104,
        INST_PORT, 1, ENC_NUM, 1, 1),
    ROW(VAR_ETH_NEG_RESTART, "qel_epon_onu_eth_neg_restart_set", OAM_OP_SET, OUI_CTC, 0x09, 0x000B,
        INST_PORT, 0, ENC_NONE, 3, 1),
    ROW(VAR_ETH_NEG_ADMIN, "qel_epon_onu_eth_neg_admin", OAM_OP_SET, OUI_CTC, 0x09, 0x000C,
        INST_PORT, 4, ENC_NUM, 3, 1),
    ROW(VAR_ETH_OP_STATE, "qel_epon_onu_eth_op_state_config", OAM_OP_SET, OUI_CTC, 0x09, 0x0005,
        INST_PORT, 4, ENC_NUM, 3, 1),
    ROW(VAR_ETH_MAXGRP, "qel_epon_onu_eth_maxgrp_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x0045, INST_PORT,
        1, ENC_NUM, 3, 1),
    ROW(VAR_ETH_FLOW_CTRL, "qel_epon_onu_eth_flow_ctrl", OAM_OP_SET, OUI_CTC, 0xC7, 0x0012,
        INST_PORT, 1, ENC_NUM, 3, 1),
    ROW(VAR_CATV_ADMIN, "qel_epon_onu_catv_admin", OAM_OP_SET, OUI_GAX, 0xC7, 0x0101, INST_NONE, 1,
        ENC_NUM, 1, 1),
    ROW(VAR_CTC_FEC, "qel_epon_onu_ctc_fec", OAM_OP_SET, OUI_CTC, 0x07, 0x013A, INST_NONE, 4,
        ENC_NUM, 3, 1),
    ROW(VAR_PORT_ISOLATE, "qel_epon_onu_port_isolate", OAM_OP_SET, OUI_GAX, 0xC7, 0x0102, INST_NONE,
        1, ENC_NUM, 1, 1),
    ROW(VAR_NSCRTV_PORT_ISOLATE, "qel_epon_onu_nscrtv_port_isolate", OAM_OP_SET, OUI_NSCRTV, 0xC7,
        0x2001, INST_NONE, 1, ENC_NUM, 1, 1),
    ROW(VAR_MC_FAST_LEAVE, "qel_epon_onu_ctc_mc_fast_leave", OAM_OP_SET, OUI_CTC, 0xC9, 0x0048,
        INST_NONE, 4, ENC_NUM, 3, 1),
    ROW(VAR_MC_MODE, "qel_epon_onu_ctc_mc_mode", OAM_OP_SET, OUI_CTC, 0xC7, 0x0043, INST_NONE, 1,
        ENC_NUM, 3, 1),
    ROW(VAR_SNMP_CONFIG, "qel_epon_onu_ctc_snmp_config", OAM_OP_SET, OUI_CTC, 0xC7, 0x000A,
        INST_NONE, 105, ENC_BYTES, 1, 1),
    ROW(VAR_MAC_AGING, "qel_epon_onu_ctc_mac_aging", OAM_OP_SET, OUI_CTC, 0xC7, 0x00A4, INST_NONE,
        4, ENC_NUM, 3, 1),
    ROW(VAR_IPCONFIG, "qel_epon_onu_ctc_ipconfig", OAM_OP_SET, OUI_CTC, 0xC7, 0x0009, INST_NONE, 17,
        ENC_BYTES, 3, 1),
    ROW(VAR_RESET, "qel_epon_onu_ctc_reset", OAM_OP_SET, OUI_CTC, 0xC9, 0x0001, INST_NONE, 0,
        ENC_NONE, 3, 0),
    // alarm switches and thresholds: CTC containers (width of the request container) and the
    // bulk format (no container)
    ROW(VAR_ALARM_STATE_GET, "qel_epon_onu_port_alarm_config_get_v21_all", OAM_OP_GET, OUI_CTC,
        0xC7, 0x0081, INST_PORT_OR_PON, 2, ENC_BUILT, 3, 1),
    ROW(VAR_ALARM_STATE_SET, "qel_epon_onu_ctc_alarm_config", OAM_OP_SET, OUI_CTC, 0xC7, 0x0081,
        INST_PORT_OR_PON, 6, ENC_BUILT, 3, 1),
    ROW(VAR_ALARM_THRESHOLD_GET, "qel_epon_onu_port_alarm_threshold_get_v21_all", OAM_OP_GET,
        OUI_CTC, 0xC7, 0x0082, INST_PORT_OR_PON, 2, ENC_BUILT, 3, 1),
    ROW(VAR_ALARM_THRESHOLD_SET, "qel_epon_onu_alarm_threshold_set", OAM_OP_SET, OUI_CTC, 0xC7,
        0x0082, INST_PORT_OR_PON, 10, ENC_BUILT, 3, 1),
    ROW(VAR_BULK_ALARM_STATE_GET, "qel_epon_onu_port_alarm_config_get_v3_all", OAM_OP_BULK, OUI_CTC,
        0, 0, INST_NONE, 0, ENC_BUILT, 3, 1),
    ROW(VAR_BULK_ALARM_STATE_SET, "qel_epon_onu_ctc_alarm_config_v3", OAM_OP_BULK, OUI_CTC, 0, 0,
        INST_NONE, 0, ENC_BUILT, 3, 1),
    ROW(VAR_BULK_ALARM_THRESHOLD_GET, "qel_epon_onu_port_alarm_threshold_get_v3_all", OAM_OP_BULK,
        OUI_CTC, 0, 0, INST_NONE, 0, ENC_BUILT, 3, 1),
    ROW(VAR_BULK_ALARM_THRESHOLD_SET, "qel_epon_onu_ctc_alarm_threshold_set_v3", OAM_OP_BULK,
        OUI_CTC, 0, 0, INST_NONE, 0, ENC_BUILT, 3, 1),
    // status and statistics
    ROW(VAR_MAC_TABLE_NORMAL, "qel_epon_onu_port_mac_table_get_by_normal", OAM_OP_GET, OUI_GAX,
        0xC7, 0x0103, INST_PORT, 0, ENC_NONE, 1, 1),
    ROW(VAR_MAC_TABLE_BODA, "qel_epon_onu_port_mac_table_get_by_boda", OAM_OP_GET, OUI_BODA, 0xC7,
        0x0001, INST_NONE, 15, ENC_BUILT, 1, 1),
    ROW(VAR_MAC_TABLE_PELUNA, "qel_epon_onu_port_mac_table_get_by_peluna", OAM_OP_GET, OUI_CTC,
        0xC7, 0x000C, INST_PORT, 0, ENC_NONE, 1, 1),
    ROW(VAR_CATV_ADMIN_GET, "qel_epon_onu_catv_admin_get", OAM_OP_GET, OUI_GAX, 0xC7, 0x0101,
        INST_NONE, 0, ENC_NONE, 1, 1),
    ROW(VAR_MC_CTRL_GET, "qel_epon_onu_mc_ctrl_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0044, INST_NONE,
        1, ENC_NUM, 3, 1),
    ROW(VAR_SNMP_CONFIG_GET, "ctc_epon_onu_snmp_config_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x000A,
        INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_IPCONFIG_GET, "ctc_epon_onu_ipconfig_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0009, INST_NONE,
        0, ENC_NONE, 3, 1),
    ROW(VAR_MC_MODE_GET, "ctc_epon_onu_mc_mode_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0043, INST_NONE,
        0, ENC_NONE, 3, 1),
    ROW(VAR_OPM_DIAG, "ctc_epon_onu_opm_diag_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0005, INST_NONE, 0,
        ENC_NONE, 3, 1),
    ROW(VAR_PM_STATUS_GET, "qel_epon_onu_ctc_pm_status_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x00B1,
        INST_PORT_OR_PON, 0, ENC_BUILT, 3, 1),
    ROW(VAR_PM_CURRENT_GET, "qel_epon_onu_ctc_pm_data_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x00B2,
        INST_PORT_OR_PON, 0, ENC_BUILT, 3, 1),
    ROW(VAR_PM_HISTORY_GET, "qel_epon_onu_ctc_pm_data_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x00B3,
        INST_PORT_OR_PON, 0, ENC_BUILT, 3, 1),
    ROW(VAR_PM_CURRENT_RESET, "qel_epon_onu_ctc_pm_reset", OAM_OP_SET, OUI_CTC, 0xC7, 0x00B2,
        INST_PORT_OR_PON, 0x80, ENC_BUILT, 3, 1),
    ROW(VAR_PM_HISTORY_RESET, "qel_epon_onu_ctc_pm_reset", OAM_OP_SET, OUI_CTC, 0xC7, 0x00B3,
        INST_PORT_OR_PON, 0x80, ENC_BUILT, 3, 1),
    ROW(VAR_PM_PERIOD_SET, "qel_epon_onu_ctc_pm_period_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x00B1,
        INST_PORT_OR_PON, 6, ENC_BUILT, 3, 1),
    ROW(VAR_PHY_INFO, "qel_epon_onu_phy_info_ctc_get", OAM_OP_GET, OUI_CTC, 0x07, 0x0025, INST_PORT,
        0, ENC_BUILT, 3, 1),
    ROW(VAR_PORT_INFO, "qel_epon_onu_port_info_ctc_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0011,
        INST_PORT, 0, ENC_BUILT, 3, 1),
    ROW(VAR_MC_CTRL_SET, "qel_epon_onu_mc_ctrl_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x0044, INST_NONE,
        W_VAR, ENC_BUILT, 3, 1),
    // port VLAN, SLA and DBA
    ROW(VAR_PORT_VLAN_GET, "qel_epon_onu_port_vlan_ctc_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0021,
        INST_PORT, 0, ENC_NONE, 3, 1),
    ROW(VAR_PORT_VLAN_SET, "qel_epon_onu_port_vlan_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x0021,
        INST_PORT, W_VAR, ENC_BUILT, 3, 1),
    ROW(VAR_PORT_MC_VLAN_SET, "qel_epon_onu_port_mc_vlan_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x0041,
        INST_PORT, W_VAR, ENC_BUILT, 3, 1),
    ROW(VAR_SLA_SET, "qel_epon_onu_ctc_sla_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x0006, INST_NONE,
        W_VAR, ENC_BUILT, 3, 1),
    ROW(VAR_DBA_GET, "qel_epon_onu_ctc_dba_get", OAM_OP_DBA, OUI_CTC, 0, 0, INST_NONE, 0, ENC_BUILT,
        3, 1),
    ROW(VAR_DBA_SET, "qel_epon_onu_ctc_dba_set", OAM_OP_DBA, OUI_CTC, 0, 0, INST_NONE, 0, ENC_BUILT,
        3, 1),
    // VoIP (CTC) and the DHCP server (the maker's second OUI)
    ROW(VAR_POTS_H248_USER_TID_GET, "qel_epon_onu_voip_pots_h248_user_tid_get", OAM_OP_GET, OUI_CTC,
        0xC7, 0x0064, INST_POTS, 0, ENC_NONE, 3, 1),
    ROW(VAR_POTS_H248_USER_TID_SET, "qel_epon_onu_voip_pots_h248_user_tid_set", OAM_OP_SET, OUI_CTC,
        0xC7, 0x0064, INST_POTS, 32, ENC_BYTES, 3, 1),
    ROW(VAR_POTS_SIP_USER_GET, "qel_epon_onu_voip_pots_sip_user_para_get", OAM_OP_GET, OUI_CTC,
        0xC7, 0x0068, INST_POTS, 0, ENC_NONE, 3, 1),
    ROW(VAR_POTS_SIP_USER_SET, "qel_epon_onu_voip_pots_sip_user_para", OAM_OP_SET, OUI_CTC, 0xC7,
        0x0068, INST_POTS, 64, ENC_BYTES, 3, 1),
    ROW(VAR_POTS_ADMIN_GET, "qel_epon_onu_voip_pots_admin_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0014,
        INST_POTS, 0, ENC_NONE, 3, 1),
    ROW(VAR_POTS_ADMIN_SET, "qel_epon_onu_voip_pots_admin", OAM_OP_SET, OUI_CTC, 0xC7, 0x0014,
        INST_POTS, 1, ENC_NUM, 3, 1),
    ROW(VAR_POTS_STATUS_GET, "qel_epon_onu_voip_pots_status_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x006B,
        INST_POTS, 0, ENC_NONE, 3, 1),
    ROW(VAR_H248_RTP_TID_SET, "qel_epon_onu_voip_h248_rip_tid_config", OAM_OP_SET, OUI_CTC, 0xC7,
        0x0065, INST_NONE, 27, ENC_BYTES, 3, 1),
    ROW(VAR_H248_RTP_TID_INFO_GET, "qel_epon_onu_voip_h248_rtp_tid_info_get", OAM_OP_GET, OUI_CTC,
        0xC7, 0x0066, INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_H248_PARA_GET, "qel_epon_onu_voip_h248_para_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0063,
        INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_H248_PARA_SET, "qel_epon_onu_voip_h248_para_config", OAM_OP_SET, OUI_CTC, 0xC7, 0x0063,
        INST_NONE, 84, ENC_BYTES, 3, 1),
    ROW(VAR_SIP_PARA_GET, "qel_epon_onu_voip_sip_para_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0067,
        INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_SIP_PARA_SET, "qel_epon_onu_voip_sip_para_config", OAM_OP_SET, OUI_CTC, 0xC7, 0x0067,
        INST_NONE, 45, ENC_BYTES, 3, 1),
    ROW(VAR_SIP_DIGIT_MAP, "qel_epon_onu_voip_sip_digit_map", OAM_OP_SET, OUI_CTC, 0xC9, 0x006D,
        INST_NONE, 127, ENC_BYTES, 3, 1),
    ROW(VAR_IAD_INFO_GET, "qel_epon_onu_voip_iad_info_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0061,
        INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_IAD_OP, "qel_epon_onu_voip_iad_op", OAM_OP_SET, OUI_CTC, 0xC9, 0x006C, INST_NONE, 4,
        ENC_NUM, 3, 1),
    ROW(VAR_IAD_OP_STATUS_GET, "qel_epon_onu_voip_h248_iad_op_get", OAM_OP_GET, OUI_CTC, 0xC7,
        0x006A, INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_VOIP_GLOBAL_GET, "qel_epon_onu_voip_global_para_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0062,
        INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_VOIP_GLOBAL_SET, "qel_epon_onu_voip_global_para", OAM_OP_SET, OUI_CTC, 0xC7, 0x0062,
        INST_NONE, 84, ENC_BYTES, 3, 1),
    ROW(VAR_FAX_MODEM_GET, "qel_epon_onu_voip_fax_modem_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0069,
        INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_FAX_MODEM_SET, "qel_epon_onu_voip_fax_modem", OAM_OP_SET, OUI_CTC, 0xC7, 0x0069,
        INST_NONE, 2, ENC_BYTES, 3, 1),
    ROW(VAR_DHCP_SERVER_SET, "qel_epon_onu_dhcp_server_info_set", OAM_OP_SET, OUI_GAX_2, 0xC7,
        0x0A02, INST_NONE, W_VAR, ENC_BYTES, 3, 1),
    ROW(VAR_DHCP_SERVER_GET, "qel_epon_onu_dhcp_server_info_get", OAM_OP_SET, OUI_GAX_2, 0xC7,
        0x0A02, INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_DHCP_LAN_SET, "qel_epon_onu_dhcp_server_lan_info_set", OAM_OP_SET, OUI_GAX_2, 0xC7,
        0x0A01, INST_NONE, 8, ENC_BYTES, 3, 1),
    ROW(VAR_DHCP_LAN_GET, "qel_epon_onu_dhcp_server_lan_info_get", OAM_OP_SET, OUI_GAX_2, 0xC7,
        0x0A01, INST_NONE, 0, ENC_NONE, 3, 1),
    // home gateway (NSCRTV): WAN connections by name, Wi-Fi and its SSIDs
    ROW(VAR_WAN_CONN_SET, "qel_epon_onu_wifi_nscrtv_wan_conn_config", OAM_OP_SET, OUI_NSCRTV, 0xC7,
        0x1001, INST_NONE, 110, ENC_BYTES, 1, 1),
    ROW(VAR_WAN_CONN_GET, "qel_epon_onu_wifi_nscrtv_wan_conn_get", OAM_OP_GET, OUI_NSCRTV, 0xC7,
        0x1001, INST_NONE, 32, ENC_BYTES, 3, 1),
    ROW(VAR_WAN_MTU_SET, "qel_epon_onu_wifi_nscrtv_wan_mtu_config", OAM_OP_SET, OUI_NSCRTV, 0xC7,
        0x1002, INST_NONE, 34, ENC_BYTES, 3, 1),
    ROW(VAR_WAN_MTU_GET, "qel_epon_onu_wifi_nscrtv_wan_mtu_get", OAM_OP_GET, OUI_NSCRTV, 0xC7,
        0x1002, INST_NONE, 32, ENC_BYTES, 1, 1),
    ROW(VAR_WAN_NAMES_GET, "qel_epon_onu_wifi_nscrtv_wan_conn_get_all", OAM_OP_GET, OUI_NSCRTV,
        0xC7, 0x1003, INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_WIFI_RESTORE, "qel_epon_onu_wifi_nscrtv_cfg_restore", OAM_OP_SET, OUI_NSCRTV, 0xC7,
        0x1004, INST_NONE, 0, ENC_NONE, 1, 1),
    ROW(VAR_WAN_DEL, "qel_epon_onu_wifi_nscrtv_wan_del_by_name", OAM_OP_SET, OUI_NSCRTV, 0xC7,
        0x1005, INST_NONE, 32, ENC_BYTES, 1, 1),
    ROW(VAR_WAN_UPGRADE, "qel_epon_onu_wifi_nscrtv_wan_upgrade", OAM_OP_SET, OUI_NSCRTV, 0xC7,
        0x1006, INST_NONE, 90, ENC_BYTES, 3, 1),
    ROW(VAR_WAN_CLEAR_ALL, "qel_epon_onu_wifi_nscrtv_wan_clear_all", OAM_OP_SET, OUI_NSCRTV, 0xC7,
        0x1008, INST_NONE, 0, ENC_NONE, 1, 1),
    ROW(VAR_WIFI_ADMIN_SET, "qel_epon_onu_wifi_nscrtv_admin", OAM_OP_SET, OUI_NSCRTV, 0xC7, 0x1009,
        INST_NONE, 1, ENC_NUM, 1, 1),
    ROW(VAR_WIFI_ADMIN_GET, "qel_epon_onu_wifi_nscrtv_admin_get", OAM_OP_GET, OUI_NSCRTV, 0xC7,
        0x1009, INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_WAN_STATUS_GET, "qel_epon_onu_wifi_nscrtv_wan_conn_status_get", OAM_OP_GET, OUI_NSCRTV,
        0xC7, 0x100A, INST_NONE, 32, ENC_BYTES, 1, 1),
    ROW(VAR_SSID_MAXSTA_SET, "qel_epon_onu_wifi_nscrtv_ssid_maxsta_set", OAM_OP_SET, OUI_NSCRTV,
        0xC7, 0x100B, INST_NONE, 13, ENC_BYTES, 3, 1),
    ROW(VAR_SSID_MAXSTA_GET, "qel_epon_onu_wifi_nscrtv_ssid_maxsta_get", OAM_OP_GET, OUI_NSCRTV,
        0xC7, 0x100B, INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_SSID_SET, "qel_epon_onu_wifi_nscrtv_ssid_config", OAM_OP_SET, OUI_NSCRTV, 0xC7, 0x100C,
        INST_NONE, 100, ENC_BYTES, 3, 1),
    ROW(VAR_SSID_GET, "qel_epon_onu_wifi_nscrtv_ssid_get", OAM_OP_GET, OUI_NSCRTV, 0xC7, 0x100C,
        INST_NONE, 1, ENC_NUM, 3, 1),
    ROW(VAR_WIFI_VER_GET, "qel_epon_onu_wifi_nscrtv_ver_get", OAM_OP_GET, OUI_NSCRTV, 0xC7, 0x100D,
        INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_WIFI_PARA_GET, "qel_epon_onu_wifi_nscrtv_para_get", OAM_OP_GET, OUI_NSCRTV, 0xC7,
        0x100E, INST_NONE, 0, ENC_NONE, 3, 1),
    ROW(VAR_WIFI_PARA_SET, "qel_epon_onu_wifi_nscrtv_para_set", OAM_OP_SET, OUI_NSCRTV, 0xC7,
        0x100E, INST_NONE, 4, ENC_BYTES, 1, 1),
    // CATV receiver (NSCRTV), port classification and customer variant 1's private variables
    ROW(VAR_NSCRTV_CATV_ADMIN_SET, "qel_epon_onu_nscrtv_catv_admin", OAM_OP_SET, OUI_NSCRTV, 0xC7,
        0x004B, INST_NONE, 1, ENC_NUM, 1, 1),
    ROW(VAR_NSCRTV_CATV_ADMIN_GET, "qel_epon_onu_nscrtv_catv_admin_get", OAM_OP_GET, OUI_NSCRTV,
        0xC7, 0x004B, INST_NONE, 0, ENC_NONE, 1, 1),
    ROW(VAR_NSCRTV_CATV_INFO_GET, "qel_epon_onu_nscrtv_catv_info_get", OAM_OP_GET, OUI_NSCRTV, 0xC7,
        0x004C, INST_NONE, 0, ENC_NONE, 1, 1),
    ROW(VAR_NSCRTV_CATV_GAIN_SET, "qel_epon_onu_nscrtv_catv_gain_ctrl", OAM_OP_SET, OUI_NSCRTV,
        0xC7, 0x0054, INST_NONE, 13, ENC_BYTES, 1, 1),
    ROW(VAR_NSCRTV_CATV_GAIN_GET, "qel_epon_onu_nscrtv_catv_gain_ctrl_get", OAM_OP_GET, OUI_NSCRTV,
        0xC7, 0x0054, INST_NONE, 0, ENC_NONE, 1, 1),
    ROW(VAR_NSCRTV_CATV_THRESH_SET, "qel_epon_onu_nscrtv_catv_alarm_threshold_set", OAM_OP_SET,
        OUI_NSCRTV, 0xC7, 0x0055, INST_NONE, 32, ENC_BYTES, 1, 1),
    ROW(VAR_NSCRTV_CATV_THRESH_GET, "qel_epon_onu_nscrtv_catv_alarm_threshold_get", OAM_OP_GET,
        OUI_NSCRTV, 0xC7, 0x0055, INST_NONE, 0, ENC_NONE, 1, 1),
    ROW(VAR_PORT_CLASSIF_SET, "qel_epon_onu_port_classif_set", OAM_OP_SET, OUI_CTC, 0xC7, 0x0031,
        INST_PORT, W_VAR, ENC_BUILT, 3, 1),
    ROW(VAR_PORT_CLASSIF_GET, "qel_epon_onu_port_classif_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x0031,
        INST_PORT, 1, ENC_NUM, 3, 1),
    ROW(VAR_PORT_SPEED_DUPLEX_V1, "ctc_epon_onu_port_kadrel_speed_duplex_set", OAM_OP_SET, OUI_CTC,
        0xC7, 0x8002, INST_NONE, 2, ENC_NUM, 3, 1),
    ROW(VAR_SYS_PERF_V1, "ctc_epon_onu_kadrel_sys_perf_get", OAM_OP_GET, OUI_CTC, 0xC7, 0x8001,
        INST_NONE, 0, ENC_NONE, 1, 1),
};
#undef ROW

// Evaluated at compile time, because oam_var_exchange uses the id as a plain index and would
// otherwise send another variable's branch and leaf. A swapped pair fails on its ids, and a row
// dropped from the middle shifts all rows behind it by one place. The max_tx test also demands a
// non-zero value in each row.
static constexpr bool rows_in_order() {
    for (size_t i = 0; i < VAR_COUNT; i++)
        if (oam_var_table[i].id != i || oam_var_table[i].max_tx == 0) return false;
    return true;
}
static_assert(rows_in_order(), "one row per variable, in the order of oam_var_id");

// The other maker's OUI of the fallback MAC-table query.
static const uint8_t oam_oui_boda[3] = {0x00, 0xE0, 0x0F};

// Linear search by exact name; the first row wins where several rows share a builder. For example
// "qel_epon_onu_ctc_pm_data_get" stands in both the current and the history row and yields
// VAR_PM_CURRENT_GET. The name must not be null, as it goes to strcmp. The result points into the
// constant table, so it stays valid and must not be freed; an unknown name gives nullptr.
const oam_var_desc *oam_var_find(const char *builder) {
    for (const oam_var_desc &d : oam_var_table)
        if (d.builder && strcmp(d.builder, builder) == 0) return &d;
    return nullptr;
}

// All or nothing: if room(n) says no, neither the frame nor len changes. With n = 0 the pointer is
// not looked at, which the exchange relies on when a call has no value and p is null.
void oam_writer::bytes(const void *p, uint32_t n) {
    if (n && room(n)) {
        memcpy(f + len, p, n);
        len += n;
    }
}

// Same rule as bytes(): the zeros are written in full or not at all, and len moves only when they
// are.
void oam_writer::zeros(uint32_t n) {
    if (room(n)) {
        memset(f + len, 0, n);
        len += n;
    }
}

// Writes the container header: one branch byte, two leaf bytes and, unless width is negative, one
// width byte. The value bytes are left to the caller, who must write exactly as many as announced.
// The negative form serves requests that only name a variable and carry no value.
void oam_writer::container(uint8_t branch, uint16_t leaf, int width) {
    u8(branch);
    u16(leaf);
    if (width < 0) return;
    // Tested before the cast to one byte; otherwise a too large width would be cut to its low
    // eight bits and the ONU would parse the rest of the frame from the wrong place.
    if (width > OAM_WIDTH_MAX) {
        ok = false;
        return;
    }
    u8((uint8_t)width);
}

// Starts a container whose width is not known yet: a width of 0 is written as a placeholder and
// its index is returned for close(). Opened at offset 30, the branch takes byte 30, the leaf 31
// and 32 and the width 33, so 33 is returned and the value begins at 34.
uint32_t oam_writer::open(uint8_t branch, uint16_t leaf) {
    container(branch, leaf, 0);
    return len - 1;
}

// Fills in the placeholder left by open() with the number of bytes written since. With the width
// byte at 33 and len now 40, w = 40 - 33 - 1 = 6. If an earlier write failed, it returns at once,
// since the index from open() may then be meaningless. A value above OAM_WIDTH_MAX clears ok, so
// the whole frame is refused rather than sent with a cut width.
void oam_writer::close(uint32_t width_at) {
    if (!ok) return;
    uint32_t w = len - width_at - 1;
    if (w > OAM_WIDTH_MAX) {
        ok = false;
        return;
    }
    f[width_at] = (uint8_t)w;
}

// Gives the three OUI bytes for a kind; OUI_CTC and any kind not listed end in the default. Both
// the frame builder and the masking use this mapping, so a new kind needs its case here to be sent
// and masked correctly.
static const uint8_t *oui_bytes(oam_oui_kind k) {
    switch (k) {
    case OUI_NSCRTV: return oam_oui_nscrtv;
    case OUI_GAX: return oam_oui_gax;
    case OUI_GAX_2: return oam_oui_gax_2;
    case OUI_BODA: return oam_oui_boda;
    default: return oam_oui_ctc;
    }
}

// The builders that print a trace line on standard output: the ONU's verdict of a set before
// it becomes the result, or the exchange's status and the answer-awaited flag.
enum : uint8_t { TRACE_VERDICT = 1, TRACE_STATUS = 2 };
// Picks the trace bits by variable id. The bits are independent: the status line is printed for
// failed exchanges too, while the verdict line needs a successful, awaited set without a decode
// callback.
static uint8_t oam_var_trace_of(oam_var_id id) {
    switch (id) {
    case VAR_POTS_ADMIN_SET:
    case VAR_POTS_SIP_USER_SET:
    case VAR_H248_PARA_SET:
    case VAR_SIP_PARA_SET:
    case VAR_IAD_OP:
    case VAR_WAN_CONN_SET:
    case VAR_WAN_MTU_SET:
    case VAR_WIFI_RESTORE:
    case VAR_WAN_DEL:
    case VAR_WAN_UPGRADE:
    case VAR_WAN_CLEAR_ALL:
    case VAR_WIFI_ADMIN_SET:
    case VAR_SSID_MAXSTA_SET:
    case VAR_SSID_SET:
    case VAR_WIFI_PARA_SET: return TRACE_VERDICT;
    // The DHCP sets stand here with the gets, so their trace shows the exchange's status and not
    // the ONU's verdict.
    case VAR_DHCP_SERVER_SET:
    case VAR_DHCP_SERVER_GET:
    case VAR_DHCP_LAN_SET:
    case VAR_DHCP_LAN_GET:
    case VAR_WAN_CONN_GET:
    case VAR_WAN_MTU_GET:
    case VAR_WAN_STATUS_GET:
    case VAR_SSID_GET:
    case VAR_WIFI_VER_GET:
    case VAR_WIFI_PARA_GET:
    case VAR_NSCRTV_CATV_GAIN_GET:
    case VAR_NSCRTV_CATV_THRESH_GET: return TRACE_STATUS;
    // These two sets print both lines, the status first and then, if an answer came, the verdict.
    case VAR_NSCRTV_CATV_GAIN_SET:
    case VAR_NSCRTV_CATV_THRESH_SET: return TRACE_STATUS | TRACE_VERDICT;
    default: return 0;
    }
}

// Runs one complete request. It returns -1 for an index out of range, an ONU without a CTC
// version, or a failed lock or entry allocation, and OAM_VAR_REFUSED if the frame could not be
// built. A failed send gives the status of qel_olt_oam_me_info_operate. After a good answer the
// result is that of c.decode, or else the verdict of a set, or 1 or 0 for a refused or accepted
// request of another opcode.
int32_t oam_var_exchange(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id,
                         const oam_var_call &c) {
    // Has to come first: id indexes the table, and dev, pon and llid are later narrowed to uint8_t
    // and turned into a unit number that indexes olt_oam.units.
    if (id >= VAR_COUNT || dev >= g_drv_dim.llid_dev_num || pon >= g_drv_dim.llid_dev_pon_num ||
        llid >= g_drv_dim.pon_llid_num)
        return -1;
    const oam_var_desc &d = oam_var_table[id];
    // A version of 0xFF means the ONU has no CTC support. This is checked before the lock is
    // taken, so the early return has nothing to release.
    if (qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver((uint8_t)dev, (uint8_t)pon, (uint8_t)llid) ==
        0xFF) {
        zlog_err(ponm, "the onu cannot support ctc.\r\n");
        return -1;
    }
    uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
    // With c.locked set the caller already holds the unit's lock, so it is neither taken here nor
    // released on return. That lets a caller run several exchanges under one lock.
    if (!c.locked && qel_olt_oam_req_lock(unit) != 0) return -1;
    // Each return below this point must call it first, otherwise later requests to the unit could
    // not get the lock.
    auto unlock = [&] {
        if (!c.locked) qel_olt_oam_req_unlock(unit);
    };
    // 0xFE is the OAM code for organization-specific frames. Branch and leaf go into the entry as
    // well as into the frame.
    oam_tx_entry *e =
        gax_oam_msg_create_and_init_header(unit, 0xFE, d.opcode, d.branch, d.leaf, d.max_tx);
    if (!e) {
        unlock();
        return -1;
    }
    uint8_t *f = e->msg.frame;
    qel_epon_build_org_spec_ctc_oam_header(dev, pon, d.opcode, f);
    // Follows the header builder so that the row's OUI is the one left in bytes 18 to 20,
    // whichever organization the header was prepared for.
    memcpy(f + 18, oui_bytes(d.oui), 3);
    // Offset 22 is the first byte behind the 14-byte Ethernet header, subtype, two flag bytes,
    // code, three OUI bytes and the opcode (14 + 1 + 2 + 1 + 3 + 1 = 22).
    oam_writer w{f, 22};
    // The call chooses the kind only for INST_PORT_OR_PON rows; for the others the row decides. A
    // caller may therefore set INST_PORT for a variable without an instance, and no instance
    // container is sent.
    oam_inst_kind ik = d.inst == INST_PORT_OR_PON ? c.inst_kind : d.inst;
    if (ik == INST_PORT) {
        // Port 3 becomes 37 00 01 04 01 00 00 03, eight bytes, so the variable then starts at
        // offset 30 instead of 22. The number is sent as the caller gave it, cut to 16 bits; any
        // conversion from a zero-based port is the caller's job.
        w.container(0x37, 0x0001, 4);
        w.u8(0x01);
        w.u8(0x00);
        w.u16((uint16_t)c.inst);
    } else if (ik == INST_POTS) {
        // Same container as for a UNI port; the type byte 0x02 instead of 0x01 tells the two
        // apart.
        w.container(0x37, 0x0001, 4);
        w.u8(0x02);
        w.u8(0x00);
        w.u16((uint16_t)c.inst);
    } else if (ik == INST_PON) {
        // The PON instance has its own leaf and carries one 32-bit number, again eight bytes in
        // all.
        w.container(0x37, 0x0004, 4);
        w.u32(c.inst);
    }
    // Remembers where the variable begins: 22 without an instance container, 30 with one. It
    // serves below to tell whether anything was written and as the default position in the answer.
    uint32_t var = w.len;
    // A body callback writes its containers itself and takes precedence over the row's encoding.
    // It may write several containers, or none if the call permits an instance alone.
    if (c.body) {
        c.body(w);
    } else if (d.enc == ENC_NONE) {
        w.container(d.branch, d.leaf);
    } else if (d.enc == ENC_NUM) {
        w.container(d.branch, d.leaf, d.width);
        // Most significant byte first: value 5 with width 4 goes out as 00 00 00 05. Value 0x105
        // with width 1 is cut to 05. The i < 4 test keeps widths above four from shifting a 32-bit
        // number by 32 bits or more, which is undefined; those leading bytes are zero.
        for (int i = d.width - 1; i >= 0; i--) w.u8((uint8_t)(i < 4 ? c.value_num >> (8 * i) : 0));
    } else {
        // For a fixed width the caller's length does not change the container: with width 32 and a
        // value of 10 bytes, 10 are copied and 22 zeros follow. A null value sends zeros over the
        // whole width.
        uint32_t n = d.width == OAM_WIDTH_VAR ? c.value_len : d.width;
        w.container(d.branch, d.leaf, (int)n);
        // A value shorter than its width is padded with zeros, never with stale bytes.
        uint32_t have = c.value && c.value_len < n ? c.value_len : (c.value ? n : 0);
        w.bytes(c.value, have);
        w.zeros(n - have);
    }
    // True when the body wrote nothing, the call allows that and an instance container is present
    // (var > 22). A frame with neither instance nor variable is thus still refused.
    bool instance_only = w.ok && w.len == var && c.instance_only_ok && var > 22;
    // The frame names no variable in this case, so the entry's key must not name one either.
    if (instance_only) e->key.branch = 0, e->key.leaf = 0;
    // The only check for overflow, which is why the writes above need none. Nothing has been sent,
    // so the entry still belongs to this function and is freed here, before the lock is released.
    if (!w.ok || (w.len <= var && !instance_only)) {
        OAM_LLID_DEBUG(unit, "%s refused before sending: value or frame too long",
                       d.builder ? d.builder : "oam variable");
        qel_olt_oam_free_tx_entry(e);
        unlock();
        return OAM_VAR_REFUSED;
    }
    e->msg.len = w.len;
    // A non-negative c.awaited overrides the row; a negative one leaves the choice to the row, as
    // with the laser and reset rows, which await no answer.
    bool awaited = c.awaited >= 0 ? c.awaited != 0 : d.answer != 0;
    if (!awaited) e->ar = 0;
    // From here on the entry is not touched or freed by this function.
    uint32_t st = qel_olt_oam_me_info_operate(unit, e);
    // Stands as the result when the send failed or no answer is awaited; a good answer replaces it
    // below.
    int32_t rc = (int32_t)st;
    uint8_t trace = oam_var_trace_of(id);
    if (trace & TRACE_STATUS)
        printf("[%s:%d]rc = %d, ar = %d\r\n", d.builder, (int)id, (int)st, awaited ? 1 : 0);
    if (st == 0 && awaited) {
        // The answer is a view into the unit's receive buffer and not a copy, so it is valid only
        // under the lock. A decode callback must copy what it wants to keep.
        const ONU_OAM_CLASS *u = olt_oam.units[unit];
        // The length is limited to OAM_FRAME_MAX so that the bounds checks of oam_answer cannot
        // reach past a full frame. An answer with a 4-byte instance container has its variable at
        // 26 + 4 = 30, one without at 22. For bulk and DBA frames the request's own position is
        // kept.
        oam_answer a{u->rx, u->rx_len < OAM_FRAME_MAX ? u->rx_len : (uint32_t)OAM_FRAME_MAX, var};
        // The variable's container follows the answer's own instance container, as the receive
        // path keyed it, whether or not the ONU echoed ours.
        if ((d.opcode == OAM_OP_GET || d.opcode == OAM_OP_SET) && a.has(22, 4))
            a.var = a.rx[22] == 0x36 || a.rx[22] == 0x37 ? 26u + a.rx[25] : 22u;
        // The callback's result is returned unchanged, and it has to deal with a refusal itself.
        // It takes precedence for sets too.
        if (c.decode) {
            rc = c.decode(a);
        } else if (d.opcode == OAM_OP_SET) {
            // In the answer to a set the width byte carries the ONU's verdict. 0x80 means success
            // and becomes 0; other values are returned as they are, for example 0x86 as 134, and
            // an unreadable width gives -1.
            int v = a.width();
            if (trace & TRACE_VERDICT) printf("[%s:%d]rc = %#x\r\n", d.builder, (int)id, v);
            rc = v < 0 ? -1 : v == 0x80 ? 0 : v;
        } else {
            rc = a.refused() ? 1 : 0;
        }
    }
    // Released only after decoding, since the next request to this unit may overwrite the receive
    // buffer.
    unlock();
    return rc;
}

// The secrets of the variables, by (OUI, branch, leaf): value offset and length. Sets and get
// answers carry the same value layout.
namespace {
// The offset counts from the first value byte, behind the four bytes of branch, leaf and width.
struct secret_span {
    oam_oui_kind oui;
    uint8_t branch;
    uint16_t leaf;
    uint8_t off, len;
};
// Must follow the value layouts of the builders: the SNMP span ends at 41 + 64 = 105 and the SIP
// user span at 48 + 16 = 64, just the widths of their table rows. A new variable with a password
// needs an entry here, or its value stays readable.
constexpr secret_span oam_secrets[] = {
    {OUI_CTC, 0xC7, 0x000A, 41, 64},    // SNMP read and write communities
    {OUI_CTC, 0xC7, 0x0064, 0, 32},     // H.248 user termination name
    {OUI_CTC, 0xC7, 0x0068, 48, 16},    // SIP user password
    {OUI_CTC, 0xC7, 0x0062, 46, 32},    // voice PPPoE password
    {OUI_NSCRTV, 0xC7, 0x1001, 74, 16}, // WAN PPPoE password
    {OUI_NSCRTV, 0xC7, 0x1006, 74, 16}, // gateway upgrade FTP password
    {OUI_NSCRTV, 0xC7, 0x100C, 36, 64}, // Wi-Fi key
};
} // namespace

// Overwrites the secrets in the given buffer, so a frame still to be sent or decoded has to be
// passed as a copy. The length test comes first and covers byte 25, the highest index read before
// the variable's position is known. Frames with another code or opcode are left unchanged.
void oam_var_mask_secrets(uint8_t *f, uint32_t n) {
    if (n < 26 || f[17] != 0xFE || (f[21] != OAM_OP_SET && f[21] != 0x02)) return;
    // Skips an instance container by its own width: a width of 4 puts the variable at 30, no
    // instance container at 22.
    uint32_t v = f[22] == 0x36 || f[22] == 0x37 ? 26u + f[25] : 22u;
    // The width comes from the frame and may point past its end, so the variable's header must fit
    // before it is read.
    if (v + 4 > n) return;
    uint16_t leaf = (uint16_t)(f[v + 1] << 8 | f[v + 2]);
    for (const secret_span &s : oam_secrets) {
        // The OUI is part of the match because leaves repeat between organizations: C7/0013 is
        // upstream policing under the CTC OUI and storm control under the GAX one.
        if (memcmp(f + 18, oui_bytes(s.oui), 3) != 0 || f[v] != s.branch || leaf != s.leaf)
            continue;
        // For a SIP user password behind an instance container the range starts at 30 + 4 + 48 =
        // 82 and ends at 97. The i < n test lets a shortened frame be masked as far as it goes.
        for (uint32_t i = v + 4 + s.off; i < v + 4 + s.off + s.len && i < n; i++) f[i] = 0;
    }
}

// Writes text right-aligned with zeros in front: "abc" in a field of 8 gives five zeros and then
// the letters. Text longer than the smaller of max and width keeps its first characters, and a
// full field has no terminator. A null or empty text clears the field. Since strnlen stops at the
// limit, text of that length need not be terminated.
void oam_text_put(uint8_t *field, uint32_t width, const char *text, uint32_t max) {
    uint32_t n = text ? (uint32_t)strnlen(text, max < width ? max : width) : 0;
    memset(field, 0, width);
    if (n) memcpy(field + width - n, text, n);
}

// Counterpart of oam_text_put that accepts either alignment: it drops zero bytes wherever they
// stand, so padding in front or behind disappears and zeros in the middle close up. The rest of
// out is cleared, but if the text fills out_size there is no terminator; a buffer of width + 1
// bytes always has one.
void oam_text_get(char *out, uint32_t out_size, const uint8_t *field, uint32_t width) {
    uint32_t k = 0;
    for (uint32_t i = 0; i < width && k < out_size; i++)
        if (field[i]) out[k++] = (char)field[i];
    if (k < out_size) memset(out + k, 0, out_size - k);
}

// Shorthand for a numeric variable of a UNI port. The port goes into the instance container
// without any offset, and is ignored for rows that have no instance. The row's width decides how
// many low bytes of value are sent.
int32_t oam_var_set_num(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id, uint32_t port,
                        uint32_t value) {
    oam_var_call c;
    c.inst_kind = INST_PORT;
    c.inst = port;
    c.value_num = value;
    return oam_var_exchange(dev, pon, llid, id, c);
}

// The same for a byte value. For a W_VAR row len becomes the container's width; for a fixed row it
// only says how many bytes may be read from value. The buffer is passed by pointer and must stay
// valid until the call returns.
int32_t oam_var_set_bytes(uint32_t dev, uint32_t pon, uint32_t llid, oam_var_id id, uint32_t port,
                          const uint8_t *value, uint32_t len) {
    oam_var_call c;
    c.inst_kind = INST_PORT;
    c.inst = port;
    c.value = value;
    c.value_len = len;
    return oam_var_exchange(dev, pon, llid, id, c);
}
