/* The facade's operations that are one adapter call each, as one table: the operation, the
 * adapter call, its identifier, the buffer it hands on and, for a UNI port, the kind of port.
 * onucfg.h declares them from this table and the facade defines them from it.
 *
 *   ONU_NONE(name, call, cmd)                (slot, port, ONU id), no buffer
 *   ONU_VAL(name, call, cmd, type, max)      (slot, port, ONU id, value): the value, at most max,
 *                                            handed on as a copy of the given width
 *   ONU_BUF(name, call, cmd, type)           (slot, port, ONU id, type *buf)
 *   ONU_IDBUF(name, call, cmd, type)         (port id, ONU id, type *buf)
 *   PORT_NONE(name, call, cmd, kind)         (slot, port, ONU id, UNI port)
 *   PORT_VAL(name, call, cmd, kind, type)    (slot, port, ONU id, UNI port, value)
 *   PORT_BUF(name, call, cmd, kind, type)    (slot, port, ONU id, UNI port, type *buf)
 *   PORT_IDBUF(name, call, cmd, kind, type)  (port id, ONU id, UNI port, type *buf)
 *
 * call: S/G ONU set/get, PS/PG ONU-port set/get. kind: ETH (UNI ports 0-255, the adapter answers
 * 29 beyond the ONU's ports), POTS (0-1), CATV (0). Identifiers without a name in eponCmdId.h have
 * no case in the adapter. */
#ifndef PON_ONU_ONUCFGOPS_H
#define PON_ONU_ONUCFGOPS_H

/* Each row expands to whichever of the four macros the includer passes in, so one list can yield
   prototypes in one place and function bodies in another. Nothing separates the rows, so the
   passed macro must supply its own semicolon or body. This header includes nothing: the structs,
   integer types and identifiers must be visible where the list is expanded. A row of type void
   takes any object pointer, so the compiler can't catch a wrong buffer. The max column can be
   tighter than the type: qel_epon_onucfg_ring_shutdown_config takes a uint8_t but has 2 as its
   bound, so 3 fits the type yet exceeds the limit. */
#define ONUCFG_ONU_OPS(ONU_NONE, ONU_VAL, ONU_BUF, ONU_IDBUF)                                      \
    /* management, life cycle, software */                                                         \
    ONU_NONE(qel_epon_onucfg_reregister, S, ONU_SET_DEREG)                                         \
    ONU_NONE(qel_epon_onucfg_def_setting, S, ONU_SET_CFG_DEFAULT)                                  \
    ONU_VAL(qel_epon_onucfg_tx_power_supply, S, ONU_SET_LASER_CONTROL, uint16_t, UINT16_MAX)       \
    ONU_NONE(qel_epon_onu_load_commit, S, ONU_SET_UPGRADE_COMMIT)                                  \
    ONU_BUF(qel_epon_onucfg_ipconfig_set, S, ONU_SET_IPCONFIG, struct onu_ip_cfg)                  \
    ONU_NONE(qel_epon_onucfg_ipconfig_clear, S, ONU_SET_IPCONFIG_CLEAR)                            \
    ONU_BUF(qel_epon_onucfg_ipconfig_get, G, ONU_GET_IPCONFIG, struct onu_ip_cfg)                  \
    ONU_BUF(qel_epon_onucfg_snmp_config_set, S, ONU_SET_SNMP, struct onu_snmp_cfg)                 \
    ONU_NONE(qel_epon_onucfg_snmp_config_clear, S, ONU_SET_SNMP_CLEAR)                             \
    ONU_BUF(qel_epon_onucfg_snmp_config_get, G, ONU_GET_SNMP, struct onu_snmp_cfg)                 \
    /* switches, bandwidth, profiles, multicast */                                                 \
    ONU_VAL(gax_gpon_onucfg_mc_mode_set, S, ONU_SET_MC_MODE, uint8_t, UINT8_MAX)                   \
    ONU_BUF(qel_epon_onucfg_mc_mode_get, G, ONU_GET_MC_MODE, uint8_t)                              \
    ONU_IDBUF(qel_epon_onucfg_mc_ctrl_set, S, ONU_SET_MC_CTRL, void)                               \
    ONU_IDBUF(qel_epon_onucfg_mc_entry_get, G, ONU_GET_MC_CTRL, void)                              \
    ONU_VAL(gax_gpon_onucfg_service_sla_set, S, ONU_SET_SLA, uint16_t, UINT16_MAX)                 \
    ONU_NONE(gax_gpon_onucfg_service_sla_clear, S, ONU_SET_SLA_CLEAR)                              \
    ONU_BUF(gax_gpon_onucfg_service_sla_get, G, ONU_GET_SLA, uint16_t)                             \
    ONU_VAL(gax_gpon_onucfg_alarm_set, S, ONU_SET_ALARM, uint16_t, UINT16_MAX)                     \
    ONU_NONE(gax_gpon_onucfg_alarm_clear, S, ONU_SET_ALARM_CLEAR)                                  \
    ONU_BUF(gax_gpon_onucfg_alarm_get, G, ONU_GET_ALARM, uint16_t)                                 \
    ONU_VAL(gax_gpon_onucfg_optical_alarm_set, S, ONU_SET_OPTICAL_ALARM, uint16_t, UINT16_MAX)     \
    ONU_NONE(gax_gpon_onucfg_optical_alarm_clear, S, ONU_SET_OPTICAL_ALARM_CLEAR)                  \
    ONU_BUF(gax_gpon_onucfg_optical_alarm_get, G, ONU_GET_OPTICAL_ALARM, uint16_t)                 \
    ONU_BUF(qel_epon_onucfg_ont_dba_config_set, S, ONU_SET_DBA, struct dba_bw_cfg)                 \
    ONU_NONE(qel_epon_onucfg_ont_dba_config_clear, S, ONU_SET_DBA_CLEAR)                           \
    ONU_VAL(qel_epon_onucfg_ont_dn_bw_config, S, ONU_SET_DN_BW, uint32_t, UINT32_MAX)              \
    ONU_NONE(qel_epon_onucfg_ont_dn_bw_config_clear, S, ONU_SET_DN_BW_CLEAR)                       \
    ONU_BUF(qel_epon_onucfg_ont_dn_bw_config_get, G, ONU_GET_DN_BW, uint32_t)                      \
    ONU_VAL(qel_epon_onucfg_fec_config_set, S, ONU_SET_FEC_SW, uint8_t, UINT8_MAX)                 \
    ONU_NONE(qel_epon_onucfg_fec_config_clear, S, ONU_SET_FEC_SW_CLEAR)                            \
    ONU_NONE(qel_epon_onucfg_dba_threshold_config_clear, S, ONU_SET_DBA_THRESHOLD_CLEAR)           \
    ONU_BUF(qel_epon_onucfg_dba_threshold_config_get_remote, G, ONU_GET_DBA_THRESHOLD, void)       \
    ONU_VAL(qel_epon_onucfg_encrypt_config_set, S, ONU_SET_ENCRYPT_SW, uint8_t, UINT8_MAX)         \
    ONU_NONE(qel_epon_onucfg_encrypt_config_clear, S, ONU_SET_ENCRYPT_SW_CLEAR)                    \
    ONU_VAL(qel_epon_onucfg_encrypt_config_get, S, ONU_SET_ENCRYPT_SW_GET, uint32_t, UINT32_MAX)   \
    ONU_VAL(qel_epon_onucfg_ring_check_config, S, ONU_SET_RING_CHECK_SW, uint8_t, UINT8_MAX)       \
    ONU_VAL(qel_epon_onucfg_ring_shutdown_config, S, ONU_SET_RING_SHUTDOWN_SW, uint8_t, 2)         \
    ONU_VAL(qel_epon_onucfg_ring_deactivate_config, S, ONU_SET_RING_DEACTIVATE_SW, uint8_t,        \
            UINT8_MAX)                                                                             \
    ONU_BUF(qel_epon_onucfg_ring_check_config_get, S, 136, uint8_t)                                \
    ONU_BUF(qel_epon_onucfg_ring_shutdown_config_get, S, 138, uint8_t)                             \
    ONU_BUF(qel_epon_onucfg_ring_deactivate_get_config, G, ONU_GET_RING_DEACTIVATE_SW, uint8_t)    \
    ONU_VAL(qel_epon_onucfg_port_isolate_config, S, ONU_SET_PORT_ISOLATE_SW, uint8_t, UINT8_MAX)   \
    ONU_VAL(qel_epon_onucfg_mac_aging_config, S, ONU_SET_MAC_AGING, uint16_t, UINT16_MAX)          \
    ONU_VAL(qel_epon_onucfg_mc_fast_leave_config_set, S, ONU_SET_MC_FAST_LEAVE_SW, uint8_t,        \
            UINT8_MAX)                                                                             \
    ONU_NONE(qel_epon_onucfg_mc_fast_leave_config_clear, S, ONU_SET_MC_FAST_LEAVE_SW_CLEAR)        \
    ONU_BUF(qel_epon_onucfg_port_isolate_get, G, 188, void)                                        \
    ONU_IDBUF(qel_epon_onucfg_encrypt_mode_get, G, 189, void)                                      \
    ONU_BUF(qel_epon_onucfg_mac_aging_get, G, 190, void)                                           \
    ONU_BUF(qel_epon_onucfg_onu_fastleave_abt_get, G, ONU_GET_FASTLEAVE_ABILITY, void)             \
    ONU_BUF(qel_epon_onucfg_sys_perf_get, G, ONU_GET_SYS_PERF, void)                               \
    /* statistics and alarm thresholds */                                                          \
    ONU_BUF(qel_epon_onucfg_pm_data_reset, S, ONU_SET_PM_RESET, void)                              \
    ONU_BUF(qel_epon_onucfg_pm_data_get, G, ONU_GET_PM_DATA, void)                                 \
    ONU_BUF(qel_epon_onucfg_pm_status_set, S, ONU_SET_PM_CFG, struct pm_cfg_req)                   \
    ONU_BUF(qel_epon_onucfg_pm_status_get, G, ONU_GET_PM_CFG, struct pm_cfg_req)                   \
    ONU_BUF(qel_epon_onucfg_optical_alarm_set, S, ONU_SET_DISP_OPTICAL_ALARM,                      \
            struct optical_alarm_thresholds)                                                       \
    ONU_BUF(qel_epon_onucfg_optical_alarm_get, G, ONU_GET_DISP_OPTICAL_ALARM,                      \
            struct optical_alarm_thresholds)                                                       \
    ONU_BUF(qel_epon_onucfg_optical_alarm_get_remote, G, ONU_GET_OPTICAL_ALARM_CFG, void)          \
    ONU_BUF(gax_gpon_onucfg_alarm_pon_stat_set, S, ONU_SET_DISP_STAT_ALARM,                        \
            struct alarm_profile_thresholds)                                                       \
    ONU_BUF(gax_gpon_onucfg_alarm_pon_stat_get, G, ONU_GET_DISP_STAT_ALARM,                        \
            struct alarm_profile_thresholds)                                                       \
    ONU_BUF(gax_gpon_onucfg_alarm_pon_stat_get_remote, G, ONU_GET_PON_ALARM_CFG, void)             \
    /* identity and capability */                                                                  \
    ONU_BUF(qel_epon_onucfg_onu_config_ddm_get, G, ONU_GET_OPM_DIAG, struct onu_ddm_info)          \
    ONU_BUF(qel_epon_onucfg_onu_config_ddm_get2, G, ONU_GET_OPM_DIAG_STORED, struct onu_ddm_info)  \
    ONU_BUF(qel_epon_onucfg_onu_cfg_get, G, ONU_GET_CFG, void)                                     \
    ONU_BUF(qel_epon_onucfg_onu_config_cap_get, G, ONU_GET_CFG_CAP, struct onu_port_cap)           \
    ONU_BUF(qel_epon_onucfg_onu_cap_get, G, ONU_GET_REPORTED_CAP, void)                            \
    ONU_BUF(qel_epon_onucfg_onu_ver_info_get, G, ONU_GET_VER_INFO, void)                           \
    ONU_BUF(qel_epon_onucfg_onu_ext_model_get, G, ONU_GET_EXT_MODEL, char)                         \
    ONU_BUF(qel_epon_onucfg_get_profile_info, G, ONU_GET_PROFILE_BINDINGS, uint16_t)               \
    /* home-gateway services */                                                                    \
    ONU_BUF(qel_epon_onucfg_onu_dhcp_server_info_set, S, ONU_SET_DHCP_SERVER_INFO, void)           \
    ONU_BUF(qel_epon_onucfg_onu_dhcp_server_info_get, G, ONU_GET_DHCP_SERVER_INFO, void)           \
    ONU_BUF(qel_epon_onucfg_onu_dhcp_server_lan_info_set, S, ONU_SET_DHCP_SERVER_LAN_INFO, void)   \
    ONU_BUF(qel_epon_onucfg_onu_dhcp_server_lan_info_get, G, ONU_GET_DHCP_SERVER_LAN_INFO, void)   \
    ONU_VAL(qel_epon_onucfg_sys_mac_limit_set, S, ONU_SET_MAC_LIMIT, uint32_t, UINT32_MAX)         \
    ONU_BUF(qel_epon_onucfg_sys_mac_limit_get, G, ONU_GET_MAC_LIMIT, uint32_t)                     \
    ONU_BUF(qel_epon_onucfg_voip_sip_digit_map_set, S, ONU_SET_SIP_DIGIT_MAP, void)                \
    ONU_BUF(qel_epon_onucfg_voip_sip_digit_map_restore, S, ONU_SET_SIP_DIGIT_MAP_RESTORE, void)    \
    ONU_BUF(qel_epon_onucfg_voip_sip_config_para_set, S, ONU_SET_VOIP_SIP_PARA,                    \
            struct voip_sip_cfg)                                                                   \
    ONU_VAL(qel_epon_onucfg_voip_iad_operation_set, S, ONU_SET_VOIP_IAD_OP, uint8_t, UINT8_MAX)    \
    ONU_BUF(qel_epon_onucfg_voip_h248_rtp_tid_config_set, S, ONU_SET_VOIP_H248_RIP_TID,            \
            struct voip_rtp_tid_cfg)                                                               \
    ONU_BUF(qel_epon_onucfg_voip_h248_config_parameter_set, S, ONU_SET_VOIP_H248_PARA,             \
            struct voip_h248_cfg)                                                                  \
    ONU_BUF(qel_epon_onucfg_voip_global_config_set, S, ONU_SET_VOIP_GLOBAL_PARA,                   \
            struct voip_global_cfg)                                                                \
    ONU_BUF(qel_epon_onucfg_voip_fax_modem_set, S, ONU_SET_VOIP_FAX_MODEM,                         \
            struct voip_fax_modem_cfg)                                                             \
    ONU_BUF(qel_epon_onucfg_voip_iad_state_get, G, ONU_GET_VOIP_H248_IAD_OP, void)                 \
    ONU_BUF(qel_epon_onucfg_voip_iad_info_get, G, ONU_GET_VOIP_IAD_INFO, void)                     \
    ONU_BUF(qel_epon_onucfg_voip_fax_modem_get, G, ONU_GET_VOIP_FAX_MODEM, void)                   \
    ONU_BUF(qel_epon_onu_voip_global_config_get, G, ONU_GET_VOIP_GLOBAL_PARA, void)                \
    ONU_BUF(qel_epon_onucfg_voip_h248_config_get, G, ONU_GET_VOIP_H248_PARA, void)                 \
    ONU_BUF(qel_epon_onucfg_voip_h248_rtp_tid_config_get, G, ONU_GET_VOIP_H248_RIP_TID,            \
            struct voip_rtp_tid_cfg)                                                               \
    ONU_BUF(qel_epon_onucfg_voip_h248_rtp_tid_info_get, G, ONU_GET_VOIP_H248_RTP_TID_INFO, void)   \
    ONU_BUF(qel_epon_onucfg_voip_sip_config_get, G, ONU_GET_VOIP_SIP_PARA, void)                   \
    ONU_NONE(qel_epon_onucfg_wifi_all_wan_clear, S, ONU_SET_WIFI_WAN_CLEAR_ALL)                    \
    ONU_NONE(qel_epon_onucfg_wifi_cfg_restore, S, ONU_SET_WIFI_CFG_RESTORE)                        \
    ONU_VAL(qel_epon_onucfg_wifi_admin_set, S, ONU_SET_WIFI_ADMIN, uint8_t, UINT8_MAX)             \
    ONU_BUF(qel_epon_onucfg_wifi_para_set, S, ONU_SET_WIFI_PARA, void)                             \
    ONU_BUF(qel_epon_onucfg_wifi_ssid_para_set, S, ONU_SET_WIFI_SSID, void)                        \
    ONU_BUF(qel_epon_onucfg_wifi_ssid_max_num_set, S, ONU_SET_WIFI_SSID_MAXSTA, void)              \
    ONU_BUF(qel_epon_onucfg_wifi_wan_mtu_set, S, ONU_SET_WIFI_WAN_MTU, void)                       \
    ONU_BUF(qel_epon_onucfg_wifi_wan_conn_set, S, ONU_SET_WIFI_WAN_CONN, void)                     \
    ONU_BUF(qel_epon_onucfg_wifi_wan_conn_del_by_name, S, ONU_SET_WIFI_WAN_DEL_BY_NAME, void)      \
    ONU_BUF(qel_epon_onucfg_wifi_upgrade, S, ONU_SET_WIFI_WAN_UPGRADE, void)                       \
    ONU_BUF(qel_epon_onucfg_wifi_admin_get, G, ONU_GET_WIFI_ADMIN, uint8_t)                        \
    ONU_BUF(qel_epon_onucfg_wifi_version_get, G, ONU_GET_WIFI_VER, void)                           \
    ONU_BUF(qel_epon_onucfg_wifi_para_get, G, ONU_GET_WIFI_PARA, void)                             \
    ONU_BUF(qel_epon_onucfg_wifi_ssid_para_get, G, ONU_GET_WIFI_SSID, void)                        \
    ONU_BUF(qel_epon_onucfg_wifi_ssid_max_num_get, G, ONU_GET_WIFI_SSID_MAXSTA, void)              \
    ONU_BUF(qel_epon_onucfg_wifi_wan_name_table_get, G, ONU_GET_WIFI_WAN_CONN_ALL, void)           \
    ONU_BUF(qel_epon_onucfg_wifi_wan_mtu_get, G, ONU_GET_WIFI_WAN_MTU, void)                       \
    ONU_BUF(qel_epon_onucfg_wifi_wan_conn_get, G, ONU_GET_WIFI_WAN_CONN, void)                     \
    ONU_BUF(qel_epon_onucfg_wifi_wan_conn_status_get, G, ONU_GET_WIFI_WAN_CONN_STATUS, void)       \
    ONU_BUF(qel_epon_onucfg_wlan_admin_set, S, 238, void)                                          \
    ONU_BUF(cli_qel_epon_onucfg_wifi_para_set, S, 242, void)                                       \
    ONU_BUF(cli_qel_epon_onucfg_wifi_ssid_para_set, S, 246, void)                                  \
    ONU_BUF(cli_qel_epon_onucfg_wifi_ssid_max_num_set, S, 249, void)                               \
    ONU_BUF(cli_qel_epon_onucfg_wifi_wan_conn_set, S, 257, void)                                   \
    ONU_BUF(cli_qel_epon_onucfg_wifi_wan_conn_del_by_name, S, 259, void)                           \
    ONU_NONE(cli_qel_epon_onucfg_wifi_cfg_restore, S, 236)                                         \
    ONU_NONE(cli_qel_epon_onucfg_wifi_all_wan_clear, S, 234)                                       \
    ONU_BUF(qel_epon_onucfg_wifi_wan_index_get, G, 254, void)                                      \
    ONU_BUF(qel_epon_onucfg_wifi_wan_is_exist, G, 255, void)

/* The kind column reaches the passed macro as a bare token, so that macro can choose the port
   range per row. PORT_VAL has no max column, unlike ONU_VAL: the type is all a row says about the
   value, so a narrower limit can't be given here. A clear row takes no value and names just the
   port, while qel_epon_onucfg_eth_mc_vlan_del also carries a uint16_t. Every row but the last ends
   in a backslash, so a row added at the end needs one on the line before it. Notes between rows
   must be block comments, since a // comment would swallow the joined lines after it. */
#define ONUCFG_PORT_OPS(PORT_NONE, PORT_VAL, PORT_BUF, PORT_IDBUF)                                 \
    /* Ethernet ports */                                                                           \
    PORT_VAL(qel_epon_onucfg_port_mc_vlan_config, PS, ONU_PORT_SET_MVLAN, ETH, uint16_t)           \
    PORT_VAL(qel_epon_onucfg_port_mc_vlan_del, PS, ONU_PORT_SET_MVLAN_DEL, ETH, uint16_t)          \
    PORT_BUF(qel_epon_onucfg_port_mc_vlan_get, PG, ONU_PORT_GET_MVLAN, ETH, uint16_t)              \
    PORT_BUF(qel_epon_onucfg_port_vlan_config, PS, ONU_PORT_SET_VLAN, ETH, struct port_vlan_req)   \
    PORT_BUF(qel_epon_onucfg_port_vlan_del, PS, ONU_PORT_SET_VLAN_DEL, ETH, struct port_vlan_req)  \
    PORT_NONE(qel_epon_onucfg_port_vlan_clear, PS, ONU_PORT_SET_VLAN_CLEAR, ETH)                   \
    PORT_VAL(qel_epon_onucfg_port_native_vlan_config_set, PS, ONU_PORT_SET_NATIVE_VLAN, ETH,       \
             uint16_t)                                                                             \
    PORT_VAL(qel_epon_onucfg_port_speed_duplex_config, PS, ONU_PORT_SET_SPEED_DUPLEX, ETH,         \
             uint8_t)                                                                              \
    PORT_NONE(qel_epon_onucfg_port_speed_duplex_restart, PS, ONU_PORT_SET_NEG_RESTART, ETH)        \
    PORT_VAL(qel_epon_onucfg_port_flow_control_config, PS, ONU_PORT_SET_FLOW_CONTROL_SW, ETH,      \
             uint8_t)                                                                              \
    PORT_BUF(qel_epon_onucfg_eth_storm_ctrl_config, PS, ONU_PORT_SET_STORM_CONTROL, ETH,           \
             struct port_storm_ctrl_cfg)                                                           \
    PORT_BUF(qel_epon_onucfg_eth_mc_vlan, PS, ONU_PORT_SET_MC_VLAN, ETH, struct port_mc_vlan_req)  \
    PORT_VAL(qel_epon_onucfg_eth_mc_vlan_del, PS, ONU_PORT_SET_MC_VLAN_DEL, ETH, uint16_t)         \
    PORT_NONE(qel_epon_onucfg_eth_mc_vlan_clear, PS, ONU_PORT_SET_MC_VLAN_CLEAR, ETH)              \
    PORT_BUF(qel_epon_onucfg_eth_mc_vlan_get, PG, ONU_PORT_GET_MC_VLAN, ETH,                       \
             struct port_mc_vlan_cfg)                                                              \
    PORT_VAL(qel_epon_onucfg_eth_mc_max_group_set, PS, ONU_PORT_SET_MC_MAX_GROUP, ETH, uint8_t)    \
    PORT_BUF(qel_epon_onucfg_eth_mc_max_group_get, PG, ONU_PORT_GET_MC_MAX_GROUP, ETH, uint8_t)    \
    PORT_NONE(qel_epon_onucfg_eth_mc_max_group_clear, PS, ONU_PORT_SET_MC_MAX_GROUP_CLEAR, ETH)    \
    PORT_VAL(qel_epon_onucfg_eth_max_mac_set, PS, ONU_PORT_SET_MAX_MAC, ETH, uint8_t)              \
    PORT_NONE(qel_epon_onucfg_eth_max_mac_clear, PS, ONU_PORT_SET_MAX_MAC_CLEAR, ETH)              \
    PORT_NONE(qel_epon_onucfg_eth_mac_clear, PS, ONU_PORT_SET_LEARNED_MAC_CLEAR, ETH)              \
    PORT_BUF(qel_epon_ont_port_eth_up_policing, PS, ONU_PORT_SET_UP_POLICING, ETH,                 \
             struct port_up_policing_cfg)                                                          \
    PORT_NONE(qel_epon_ont_port_eth_up_policing_clear, PS, ONU_PORT_SET_UP_POLICING_CLEAR, ETH)    \
    PORT_BUF(qel_epon_ont_port_eth_up_policing_get, PG, ONU_PORT_GET_UP_POLICING, ETH,             \
             struct port_up_policing_cfg)                                                          \
    PORT_BUF(qel_epon_ont_port_eth_dn_policing, PS, ONU_PORT_SET_DN_POLICING, ETH,                 \
             struct port_dn_policing_cfg)                                                          \
    PORT_NONE(qel_epon_ont_port_eth_dn_policing_clear, PS, ONU_PORT_SET_DN_POLICING_CLEAR, ETH)    \
    PORT_BUF(qel_epon_ont_port_eth_dn_policing_get, PG, ONU_PORT_GET_DN_POLICING, ETH,             \
             struct port_dn_policing_cfg)                                                          \
    PORT_BUF(qel_epon_onucfg_eth_port_state_get, PG, ONU_PORT_GET_PORT_INFO, ETH, void)            \
    PORT_IDBUF(qel_epon_onucfg_eth_port_num_get, PG, 178, ETH, void)                               \
    PORT_IDBUF(qel_epon_onucfg_eth_port_state_info_get, PG, 179, ETH, void)                        \
    PORT_BUF(qel_epon_onucfg_learned_mac_get, PG, ONU_PORT_GET_MAC_TABLE, ETH, void)               \
    PORT_BUF(qel_epon_onucfg_eth_port_vlan_remote_get, PG, ONU_PORT_GET_VLAN_CTC, ETH, void)       \
    PORT_BUF(qel_epon_onucfg_eth_cfg_get, PG, ONU_PORT_GET_ETH_CFG, ETH, struct onu_eth_port_cfg)  \
    PORT_BUF(gax_gpon_onucfg_alarm_eth_stat_set, PS, ONU_PORT_SET_DISP_STAT_ALARM, ETH,            \
             struct onu_eth_stat_alarm)                                                            \
    PORT_BUF(gax_gpon_onucfg_alarm_eth_stat_get_remote, PG, ONU_PORT_GET_ALARM_CFG, ETH, void)     \
    /* CATV ports */                                                                               \
    PORT_VAL(gax_gpon_onucfg_catv_op_state_config, PS, ONU_PORT_SET_CATV_OP_STATE, CATV, uint8_t)  \
    PORT_BUF(qel_epon_onucfg_catv_op_state_get, PG, ONU_PORT_GET_CATV_ADMIN_CTC, CATV, uint8_t)    \
    PORT_BUF(qel_epon_onucfg_catv_info_get, PG, ONU_PORT_GET_CATV_INFO, CATV, void)                \
    PORT_BUF(qel_epon_onucfg_catv_admin_set, PS, ONU_PORT_SET_CATV_ADMIN, CATV, void)              \
    PORT_BUF(qel_epon_onucfg_catv_admin_get, PG, ONU_PORT_GET_CATV_ADMIN, CATV, uint8_t)           \
    PORT_BUF(qel_epon_onucfg_catv_gain_control_set, PS, ONU_PORT_SET_CATV_GAIN_CTRL, CATV, void)   \
    PORT_BUF(qel_epon_onucfg_catv_gain_control_get, PG, ONU_PORT_GET_CATV_GAIN_CTRL, CATV, void)   \
    PORT_BUF(qel_epon_onucfg_catv_alarm_thr_set, PS, ONU_PORT_SET_CATV_ALARM_THRESH, CATV, void)   \
    PORT_BUF(qel_epon_onucfg_catv_alarm_thr_get, PG, ONU_PORT_GET_CATV_ALARM_THRESH, CATV, void)   \
    /* POTS ports */                                                                               \
    PORT_BUF(qel_epon_onucfg_voip_h248_user_tid_get, PG, ONU_PORT_GET_POTS_H248_USER_TID, POTS,    \
             void)                                                                                 \
    PORT_BUF(qel_epon_onucfg_voip_sip_user_config_get, PG, ONU_PORT_GET_POTS_SIP_USER_PARA, POTS,  \
             void)                                                                                 \
    PORT_BUF(qel_epon_onucfg_voip_pots_status_get, PG, ONU_PORT_GET_POTS_STATUS, POTS, void)       \
    PORT_BUF(qel_epon_onucfg_voip_pots_admin_get, PG, ONU_PORT_GET_POTS_ADMIN, POTS, void)         \
    PORT_VAL(qel_epon_onucfg_voip_pots_admin_set, PS, ONU_PORT_SET_POTS_ADMIN, POTS, uint8_t)      \
    PORT_BUF(qel_epon_onucfg_voip_pots_h248_user_tid_set, PS, ONU_PORT_SET_POTS_H248_USER_TID,     \
             POTS, char)                                                                           \
    PORT_BUF(qel_epon_onucfg_voip_pots_sip_user_config_set, PS, ONU_PORT_SET_POTS_SIP_USER_PARA,   \
             POTS, struct voip_sip_user_cfg)

#endif
