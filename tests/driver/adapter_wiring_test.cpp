// The adapter's case tables after the driver's start-up, against the build itself: every
// identifier whose operation is defined for real in one of our libraries has its case, and no
// case runs an operation that is only a weak placeholder.
#include <gtest/gtest.h>

#include <stdio.h>

#include <set>
#include <string>

#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"

namespace {

// One row ties a case slot to the operation behind it. The slot is the pair of table and cmd,
// since a number alone is ambiguous: 68 is the auto-find switch in HW_OLT_SET and the deactivate
// flag in HW_ONU_SET. The reverse also holds, as one operation may stand in several rows:
// HW_OLT_SET 0 and 1 both run the port shutdown setter. The test walks this list and not the
// adapter's tables, so a new case is covered once it has a row here.
struct Row {
    // table picks the lookup function in installed() and the label in table_name(). It follows
    // where the case is installed, not what the operation's name suggests: HW_ONU_SET 134 runs a
    // getter and HW_OLT_GET 17 clears statistics. cmd is passed to the lookup unchanged.
    uint32_t table, cmd;
    // Must point to a string and not be null, because the test reads its first character. The text
    // is compared whole with the names nm prints, so it has to be the exact linker symbol. nm runs
    // without demangling here, so a function needs C linkage to be found under its plain name.
    const char *op; // empty: the adapter answers it itself
};

// Every identifier that has a case, with the operation its case runs.
const Row kRows[] = {
    {HW_OLT_SET, 0, "qel_epon_drv_db_port_shutdown_set"},
    {HW_OLT_SET, 1, "qel_epon_drv_db_port_shutdown_set"},
    {HW_OLT_SET, 8, "qel_epon_drv_db_port_p2p_set"},
    {HW_OLT_SET, 11, "qel_epon_drv_db_port_encrypt_set"},
    {HW_OLT_SET, 13, "qel_epon_drv_db_port_alarm_dg_set"},
    {HW_OLT_SET, 27, "qel_epon_drv_db_port_auto_measure_switch_set"},
    {HW_OLT_SET, 37, "qel_epon_drv_db_slot_mac_tbl_cfg_set"},
    {HW_OLT_SET, 40, "qel_epon_drv_link_mac_table_flush"},
    {HW_OLT_SET, 41, "qel_epon_drv_slot_mac_table_flush"},
    {HW_OLT_SET, 68, "qel_epon_drv_db_port_autofind_sw_set"},
    {HW_OLT_SET, 69, "qel_epon_drv_db_port_predetermine_sw_set"},
    {HW_OLT_SET, 70, "qel_epon_drv_db_port_powerlimit_set"},
    {HW_OLT_SET, 71, "qel_epon_drv_db_sys_autofind_aging_set"},
    {HW_OLT_SET, 73, "qel_epon_drv_db_sys_aging_timer_set"},
    {HW_OLT_SET, 75, "qel_pon_drv_onu_db_onu_auto_aging_set"},
    {HW_OLT_SET, 77, "qel_pon_drv_onu_db_onu_auto_aging_set"},
    {HW_OLT_SET, 79, "qel_pon_drv_onu_db_onu_auto_aging_set"},
    {HW_OLT_SET, 81, "qel_pon_drv_onu_db_onu_auto_update_set"},
    {HW_OLT_SET, 82, "qel_pon_drv_onu_db_onu_auto_update_set"},
    {HW_OLT_SET, 83, "qel_pon_drv_onu_db_onu_auto_update_set"},
    {HW_OLT_SET, 84, "qel_pon_drv_onu_db_onu_auto_update_set"},
    {HW_OLT_SET, 85, "qel_pon_drv_onu_db_onu_auto_update_set"},
    {HW_OLT_SET, 86, "qel_epon_drv_db_sys_conflict_check_set"},
    {HW_OLT_SET, 88, "qel_epon_drv_db_sys_laser_control_set"},
    {HW_OLT_SET, 90, "qel_epon_drv_onu_upgrade_handle"},
    {HW_OLT_SET, 92, "qel_epon_drv_vlanpool_add"},
    {HW_OLT_SET, 93, "qel_epon_drv_vlanpool_del"},
    {HW_OLT_SET, 94, "qel_epon_drv_vlanpool_modefy"},
    {HW_OLT_SET, 96, "qel_epon_drv_vlanpool_bind_plus"},
    {HW_OLT_SET, 97, "qel_epon_drv_vlanpool_bind_minus"},
    {HW_OLT_SET, 119, "qel_epon_drv_onu_auth_add"},
    {HW_OLT_SET, 120, "qel_epon_drv_onu_auth_del"},
    {HW_OLT_SET, 121, "qel_epon_drv_onu_auth_del_first"},
    {HW_OLT_SET, 122, "qel_epon_drv_onu_auth_confirm"},
    {HW_OLT_SET, 123, "qel_epon_drv_onu_auth_confirm_all"},
    {HW_OLT_SET, 124, "qel_epon_drv_onu_auth_modify_profile"},
    {HW_OLT_SET, 125, "qel_epon_drv_onu_auth_modify_auth_key"},
    {HW_OLT_SET, 126, "qel_epon_drv_onu_db_onu_cfg_set_predetermine_profile"},
    {HW_OLT_SET, 128, "qel_pon_drv_onu_db_onu_silence_tbl_add"},
    {HW_OLT_SET, 129, "qel_pon_drv_onu_db_onu_silence_tbl_del_static"},
    {HW_OLT_SET, 130, "qel_pon_drv_onu_db_onu_silence_tbl_flush_static"},
    {HW_OLT_SET, 132, "qel_epon_drv_db_port_auth_mode_set"},
    {HW_OLT_SET, 134, "qel_epon_drv_db_sys_autoauth_sw_set"},
    {HW_OLT_SET, 136, "qel_epon_drv_db_port_autoauth_sw_set"},
    {HW_OLT_SET, 138, "qel_epon_drv_db_sys_autoauth_mode_set"},
    {HW_OLT_SET, 140, "qel_epon_drv_db_sys_autoauth_rule_add"},
    {HW_OLT_SET, 141, "qel_epon_drv_db_sys_autoauth_rule_del"},
    {HW_OLT_SET, 142, "qel_epon_drv_db_sys_autoauth_rule_clear"},
    {HW_OLT_SET, 144, "qel_epon_drv_db_port_acl_set"},
    {HW_OLT_SET, 145, "qel_epon_drv_db_port_acl_del"},
    {HW_OLT_SET, 146, "qel_epon_drv_db_port_acl_del_all"},
    {HW_OLT_SET, 148, "qel_epon_drv_db_port_vlan_agg_set"},
    {HW_OLT_SET, 149, "qel_epon_drv_db_port_vlan_agg_del"},
    {HW_OLT_SET, 150, "qel_epon_drv_db_port_vlan_agg_del_all"},
    {HW_OLT_SET, 152, "qel_epon_drv_db_slot_vlan_type_cfg_set"},
    {HW_OLT_SET, 175, "qel_epon_drv_db_slot_operate_set"},
    {HW_OLT_SET, 176, "qel_epon_drv_db_slot_plugged_in_set"},
    {HW_OLT_SET, 177, "qel_olt_oam_dump_info_set"},
    {HW_OLT_SET, 178, "qel_epon_drv_debug_info_set"},
    {HW_OLT_SET, 179, "qel_epon_drv_rogue_manual_detect"},
    {HW_OLT_GET, 2, "qel_epon_drv_link_status_get"},
    {HW_OLT_GET, 3, "qel_epon_drv_link_ddm_info_get"},
    {HW_OLT_GET, 4, "qel_epon_drv_link_ddm_info_remote_get"},
    {HW_OLT_GET, 5, "qel_epon_drv_link_sfp_info_get"},
    {HW_OLT_GET, 7, "qel_epon_drv_db_port_shutdown_get"},
    {HW_OLT_GET, 9, "qel_epon_drv_db_port_p2p_get"},
    {HW_OLT_GET, 10, "qel_epon_drv_db_port_autoauth_sw_get"},
    {HW_OLT_GET, 137, "qel_epon_drv_db_port_autoauth_sw_get"},
    {HW_OLT_GET, 12, "qel_epon_drv_db_port_encrypt_get"},
    {HW_OLT_GET, 14, "qel_epon_drv_db_port_alarm_dg_get"},
    {HW_OLT_GET, 15, "qel_epon_drv_db_port_cfg_get"},
    {HW_OLT_GET, 16, "qel_epon_drv_port_olc4_stats_get"},
    {HW_OLT_GET, 17, "qel_epon_drv_port_olc4_stats_clear"},
    {HW_OLT_GET, 28, "qel_epon_drv_db_port_auto_measure_switch_get"},
    {HW_OLT_GET, 38, "qel_epon_drv_link_mac_table_get"},
    {HW_OLT_GET, 39, "qel_epon_drv_link_mac_table_find"},
    {HW_OLT_GET, 59, "qel_epon_drv_link_trx_work_param_get"},
    {HW_OLT_GET, 72, "qel_epon_drv_db_sys_autofind_aging_get"},
    {HW_OLT_GET, 74, "qel_epon_drv_db_sys_aging_timer_get"},
    {HW_OLT_GET, 76, "qel_pon_drv_onu_db_onu_auto_aging_get"},
    {HW_OLT_GET, 78, "qel_pon_drv_onu_db_onu_auto_aging_get"},
    {HW_OLT_GET, 80, "qel_pon_drv_onu_db_onu_auto_aging_get"},
    {HW_OLT_GET, 87, "qel_epon_drv_db_sys_conflict_check_get"},
    {HW_OLT_GET, 89, "qel_epon_drv_db_sys_laser_control_get"},
    {HW_OLT_GET, 91, "qel_epon_drv_onu_upgrade_status"},
    {HW_OLT_GET, 95, "qel_epon_drv_vlanpool_get"},
    {HW_OLT_GET, 104, "qel_epon_drv_db_port_autofind_sw_get"},
    {HW_OLT_GET, 105, "qel_epon_drv_db_port_predetermine_sw_get"},
    {HW_OLT_GET, 106, "qel_epon_drv_db_port_powerlimit_get"},
    {HW_OLT_GET, 107, "qel_epon_drv_onu_autofind_get_first"},
    {HW_OLT_GET, 108, "qel_epon_drv_onu_autofind_get_by_mac"},
    {HW_OLT_GET, 109, "qel_epon_drv_onu_autofind_get_by_llid"},
    {HW_OLT_GET, 110, "qel_pon_drv_onu_db_llid_info_tbl_del_first_autofind"},
    {HW_OLT_GET, 111, "qel_pon_drv_onu_db_llid_info_tbl_del_autofind_by_llid"},
    {HW_OLT_GET, 112, "qel_pon_drv_onu_db_llid_info_tbl_del_autofind_by_mac"},
    {HW_OLT_GET, 113, "qel_epon_drv_onu_auth_get"},
    {HW_OLT_GET, 114, "qel_epon_drv_onu_auth_get_first"},
    {HW_OLT_GET, 115, "qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_mac"},
    {HW_OLT_GET, 116, "qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_loid"},
    {HW_OLT_GET, 117, ""},
    {HW_OLT_GET, 118, "qel_epon_drv_onu_auth_get_reg_statistics"},
    {HW_OLT_GET, 127, "qel_epon_drv_onu_db_onu_cfg_get_predetermine_profile"},
    {HW_OLT_GET, 131, "qel_pon_drv_onu_db_onu_silence_tbl_get_first_static"},
    {HW_OLT_GET, 133, "qel_epon_drv_db_port_auth_mode_get"},
    {HW_OLT_GET, 135, "qel_epon_drv_db_sys_autoauth_sw_get"},
    {HW_OLT_GET, 139, "qel_epon_drv_db_sys_autoauth_mode_get"},
    {HW_OLT_GET, 143, "qel_epon_drv_db_sys_autoauth_rule_get"},
    {HW_OLT_GET, 147, "qel_epon_drv_db_port_acl_get"},
    {HW_OLT_GET, 151, "qel_epon_drv_db_port_vlan_agg_get"},
    {HW_OLT_GET, 153, "qel_epon_dev_vlan_type_get"},
    {HW_OLT_GET, 154, "qel_epon_drv_onu_db_onu_cfg_get_bw_first"},
    {HW_OLT_GET, 155, "qel_epon_drv_onu_db_onu_cfg_get_bw"},
    {HW_OLT_GET, 173, "qel_epon_drv_db_slot_is_ready"},
    {HW_OLT_GET, 174, "qel_epon_drv_db_slot_state_get"},
    {HW_ONU_SET, 68, "qel_pon_drv_onu_db_onu_auth_info_tbl_set_deactive"},
    {HW_ONU_SET, 70, "qel_pon_drv_onu_db_onu_auth_info_tbl_set_desc"},
    {HW_ONU_SET, 71, "qel_epon_onu_ctc_reset"},
    {HW_ONU_SET, 72, "qel_epon_drv_llid_do_dereg"},
    {HW_ONU_SET, 73, "qel_epon_drv_onu_db_onu_cfg_default"},
    {HW_ONU_SET, 74, "qel_epon_onu_laser_control_set_v3"},
    {HW_ONU_SET, 75, "qel_epon_onu_laser_control_set_all"},
    {HW_ONU_SET, 102, "qel_epon_drv_onu_upgrade_commit"},
    {HW_ONU_SET, 103, "qel_epon_drv_onu_db_onu_cfg_set_ipconfig"},
    {HW_ONU_SET, 104, "qel_epon_drv_onu_db_onu_cfg_clear_ipconfig"},
    {HW_ONU_SET, 106, "qel_epon_drv_onu_db_onu_cfg_set_snmp"},
    {HW_ONU_SET, 107, "qel_epon_drv_onu_db_onu_cfg_clear_snmp"},
    {HW_ONU_SET, 109, "qel_epon_drv_onu_db_onu_cfg_set_mc_mode"},
    {HW_ONU_SET, 111, "qel_epon_onu_ctc_mc_ctrl_set"},
    {HW_ONU_SET, 113, "qel_epon_drv_onu_db_onu_cfg_set_sla"},
    {HW_ONU_SET, 114, "qel_epon_drv_onu_db_onu_cfg_clear_sla"},
    {HW_ONU_SET, 116, "qel_epon_drv_onu_db_onu_cfg_set_alarm"},
    {HW_ONU_SET, 118, "qel_epon_drv_onu_db_onu_cfg_clear_alarm"},
    {HW_ONU_SET, 119, "qel_epon_drv_onu_db_onu_cfg_set_optical_alarm"},
    {HW_ONU_SET, 120, "qel_epon_drv_onu_db_onu_cfg_clear_optical_alarm"},
    {HW_ONU_SET, 122, "qel_epon_drv_onu_db_onu_cfg_set_dba"},
    {HW_ONU_SET, 123, "qel_epon_drv_onu_db_onu_cfg_clear_dba"},
    {HW_ONU_SET, 124, "qel_epon_drv_onu_db_onu_cfg_set_dn_bw"},
    {HW_ONU_SET, 125, "qel_epon_drv_onu_db_onu_cfg_clear_dn_bw"},
    {HW_ONU_SET, 127, "qel_epon_drv_onu_db_onu_cfg_set_fec_sw"},
    {HW_ONU_SET, 128, "qel_epon_drv_onu_db_onu_cfg_clear_fec_sw"},
    {HW_ONU_SET, 129, "qel_epon_drv_onu_db_onu_cfg_set_dba_threshold"},
    {HW_ONU_SET, 130, "qel_epon_drv_onu_db_onu_cfg_clear_dba_threshold"},
    {HW_ONU_SET, 132, "qel_epon_drv_onu_db_onu_cfg_set_encrypt_sw"},
    {HW_ONU_SET, 133, "qel_epon_drv_onu_db_onu_cfg_clear_encrypt_sw"},
    {HW_ONU_SET, 134, "qel_epon_drv_onu_db_onu_cfg_get_encrypt_sw"},
    {HW_ONU_SET, 135, "qel_epon_drv_onu_db_onu_cfg_set_ring_check_sw"},
    {HW_ONU_SET, 137, "qel_epon_drv_onu_db_onu_cfg_set_ring_shutdown_sw"},
    {HW_ONU_SET, 139, "qel_epon_drv_onu_db_onu_cfg_set_ring_deactivate_sw"},
    {HW_ONU_SET, 141, "qel_epon_drv_onu_db_onu_cfg_set_port_isolate_sw"},
    {HW_ONU_SET, 142, "qel_epon_drv_onu_db_onu_cfg_set_mac_aging"},
    {HW_ONU_SET, 143, "qel_epon_drv_onu_db_onu_cfg_set_mc_fast_leave_sw"},
    {HW_ONU_SET, 144, "qel_epon_drv_onu_db_onu_cfg_clear_mc_fast_leave_sw"},
    {HW_ONU_SET, 183, "qel_epon_onu_ctc_pm_reset"},
    {HW_ONU_SET, 185, "qel_epon_drv_onu_db_onu_cfg_set_pm_cfg"},
    {HW_ONU_SET, 187, "qel_epon_drv_onu_db_onu_cfg_set_pm_all"},
    {HW_ONU_SET, 191, "qel_epon_drv_onu_db_onu_cfg_set_disp_optical_alarm"},
    {HW_ONU_SET, 207, "qel_epon_drv_onu_db_onu_cfg_set_acl"},
    {HW_ONU_SET, 208, "qel_epon_drv_onu_db_onu_cfg_del_acl"},
    {HW_ONU_SET, 209, "qel_epon_drv_onu_db_onu_cfg_del_all_acl"},
    {HW_ONU_SET, 211, "qel_epon_drv_onu_db_onu_cfg_set_vlan_agg"},
    {HW_ONU_SET, 212, "qel_epon_drv_onu_db_onu_cfg_del_vlan_agg"},
    {HW_ONU_SET, 213, "qel_epon_drv_onu_db_onu_cfg_del_all_vlan_agg"},
    {HW_ONU_SET, 215, "qel_epon_drv_onu_db_onu_cfg_set_vlan_mode"},
    {HW_ONU_SET, 217, "qel_epon_drv_onu_db_onu_cfg_set_vlan_access"},
    {HW_ONU_SET, 219, "qel_epon_drv_onu_db_onu_cfg_set_disp_stat_alarm"},
    {HW_ONU_SET, 233, "qel_epon_onu_wifi_nscrtv_wan_clear_all"},
    {HW_ONU_SET, 235, "qel_epon_onu_wifi_nscrtv_cfg_restore"},
    {HW_ONU_SET, 237, "qel_epon_onu_wifi_nscrtv_admin"},
    {HW_ONU_SET, 241, "qel_epon_onu_wifi_nscrtv_para_set"},
    {HW_ONU_SET, 245, "qel_epon_onu_wifi_nscrtv_ssid_config"},
    {HW_ONU_SET, 248, "qel_epon_onu_wifi_nscrtv_ssid_maxsta_set"},
    {HW_ONU_SET, 252, "qel_epon_onu_wifi_nscrtv_wan_mtu_config"},
    {HW_ONU_SET, 256, "qel_epon_onu_wifi_nscrtv_wan_conn_config"},
    {HW_ONU_SET, 258, "qel_epon_onu_wifi_nscrtv_wan_del_by_name"},
    {HW_ONU_SET, 261, "qel_epon_onu_wifi_nscrtv_wan_upgrade"},
    {HW_ONU_SET, 274, "qel_epon_drv_onu_db_onu_cfg_set_voip_fax_modem"},
    {HW_ONU_SET, 275, "qel_epon_drv_onu_db_onu_cfg_set_voip_global_para"},
    {HW_ONU_SET, 276, "qel_epon_drv_onu_db_onu_cfg_set_voip_h248_para"},
    {HW_ONU_SET, 277, "qel_epon_drv_onu_db_onu_cfg_set_voip_h248_rip_tid"},
    {HW_ONU_SET, 278, "qel_epon_onu_voip_iad_op"},
    {HW_ONU_SET, 279, "qel_epon_drv_onu_db_onu_cfg_set_voip_sip_para"},
    {HW_ONU_SET, 283, "qel_epon_drv_onu_db_onu_cfg_set_sip_digit_map"},
    {HW_ONU_SET, 284, "qel_epon_onu_voip_sip_digit_map"},
    {HW_ONU_SET, 285, "qel_epon_drv_onu_db_onu_cfg_set_mac_limit"},
    {HW_ONU_SET, 288, "qel_epon_onu_dhcp_server_lan_info_set"},
    {HW_ONU_SET, 290, "qel_epon_onu_dhcp_server_info_set"},
    {HW_ONU_GET, 3, ""},
    {HW_ONU_GET, 22, "qel_epon_onu_ctc_onu_fastleave_abt_get"},
    {HW_ONU_GET, 69, "qel_pon_drv_onu_db_onu_auth_info_tbl_get_deactive"},
    {HW_ONU_GET, 102, "ctc_epon_onu_opm_diag_get"},
    {HW_ONU_GET, 103, "ctc_epon_onu_opm_diag_get2"},
    {HW_ONU_GET, 105, "qel_epon_drv_onu_db_onu_cfg_get_ipconfig"},
    {HW_ONU_GET, 108, "qel_epon_drv_onu_db_onu_cfg_get_snmp"},
    {HW_ONU_GET, 110, "qel_epon_drv_onu_db_onu_cfg_get_mc_mode"},
    {HW_ONU_GET, 112, "qel_epon_onu_mc_ctrl_get"},
    {HW_ONU_GET, 115, "qel_epon_drv_onu_db_onu_cfg_get_sla"},
    {HW_ONU_GET, 117, "qel_epon_drv_onu_db_onu_cfg_get_alarm"},
    {HW_ONU_GET, 121, "qel_epon_drv_onu_db_onu_cfg_get_optical_alarm"},
    {HW_ONU_GET, 126, "qel_epon_drv_onu_db_onu_cfg_get_dn_bw"},
    {HW_ONU_GET, 131, "qel_epon_onu_get_dba_threshold"},
    {HW_ONU_GET, 136, "qel_epon_drv_onu_db_onu_cfg_set_ring_check_sw_get"},
    {HW_ONU_GET, 138, "qel_epon_drv_onu_db_onu_cfg_set_ring_shutdown_sw_get"},
    {HW_ONU_GET, 140, "qel_epon_drv_onu_db_onu_cfg_get_ring_deactivate_sw"},
    {HW_ONU_GET, 145, "ctc_epon_onu_kadrel_sys_perf_get"},
    {HW_ONU_GET, 184, "qel_epon_onu_ctc_pm_data_get"},
    {HW_ONU_GET, 186, "qel_epon_drv_onu_db_onu_cfg_get_pm_cfg"},
    {HW_ONU_GET, 192, "qel_epon_drv_onu_db_onu_cfg_get_disp_optical_alarm"},
    {HW_ONU_GET, 193, "qel_epon_onu_optical_alarm_config_get_v3_all"},
    {HW_ONU_GET, 201, "qel_epon_drv_onu_db_onu_cfg_get"},
    {HW_ONU_GET, 202, "qel_epon_drv_onu_db_onu_cfg_get_cap"},
    {HW_ONU_GET, 203, "qel_pon_drv_onu_db_llid_info_tbl_get_cap"},
    {HW_ONU_GET, 204, "qel_pon_drv_onu_db_llid_info_tbl_get_ver_info"},
    {HW_ONU_GET, 205, "qel_pon_drv_onu_db_onu_auth_info_tbl_get_cfg_info"},
    {HW_ONU_GET, 206, "qel_pon_drv_onu_db_llid_info_tbl_get_ext_model"},
    {HW_ONU_GET, 210, "qel_epon_drv_onu_db_onu_cfg_get_acl"},
    {HW_ONU_GET, 214, "qel_epon_drv_onu_db_onu_cfg_get_vlan_agg"},
    {HW_ONU_GET, 216, "qel_epon_drv_onu_db_onu_cfg_get_vlan_mode"},
    {HW_ONU_GET, 218, "qel_epon_drv_onu_db_onu_cfg_get_vlan_access"},
    {HW_ONU_GET, 220, "qel_epon_drv_onu_db_onu_cfg_get_disp_stat_alarm"},
    {HW_ONU_GET, 221, "qel_epon_onu_pon_alarm_config_get_v3_all"},
    {HW_ONU_GET, 225, "qel_pon_drv_onu_db_onu_auth_info_tbl_get"},
    {HW_ONU_GET, 239, "qel_epon_onu_wifi_nscrtv_admin_get"},
    {HW_ONU_GET, 240, "qel_epon_onu_wifi_nscrtv_ver_get"},
    {HW_ONU_GET, 243, "qel_epon_onu_wifi_nscrtv_para_get"},
    {HW_ONU_GET, 244, "qel_epon_onu_wifi_nscrtv_ssid_get"},
    {HW_ONU_GET, 247, "qel_epon_onu_wifi_nscrtv_ssid_maxsta_get"},
    {HW_ONU_GET, 250, "qel_epon_onu_wifi_nscrtv_wan_conn_get_all"},
    {HW_ONU_GET, 251, "qel_epon_onu_wifi_nscrtv_wan_mtu_get"},
    {HW_ONU_GET, 253, "qel_epon_onu_wifi_nscrtv_wan_conn_get"},
    {HW_ONU_GET, 260, "qel_epon_onu_wifi_nscrtv_wan_conn_status_get"},
    {HW_ONU_GET, 262, "qel_epon_onu_voip_h248_iad_op_get"},
    {HW_ONU_GET, 263, "qel_epon_onu_voip_iad_info_get"},
    {HW_ONU_GET, 264, "qel_epon_onu_voip_fax_modem_get"},
    {HW_ONU_GET, 265, "qel_epon_onu_voip_global_para_get"},
    {HW_ONU_GET, 266, "qel_epon_onu_voip_h248_para_get"},
    {HW_ONU_GET, 267, "qel_epon_onu_db_voip_h248_rip_tid_config_get"},
    {HW_ONU_GET, 268, "qel_epon_onu_voip_h248_rtp_tid_info_get"},
    {HW_ONU_GET, 269, "qel_epon_onu_voip_sip_para_get"},
    {HW_ONU_GET, 286, "qel_epon_drv_llid_mac_limit_get"},
    {HW_ONU_GET, 287, "qel_epon_onu_dhcp_server_lan_info_get"},
    {HW_ONU_GET, 289, "qel_epon_onu_dhcp_server_info_get"},
    {HW_ONU_PORT_SET, 146, "qel_epon_drv_onu_db_onu_port_cfg_set_mvlan"},
    {HW_ONU_PORT_SET, 147, "qel_epon_drv_onu_db_onu_port_cfg_del_mvlan"},
    {HW_ONU_PORT_SET, 149, "qel_epon_drv_onu_db_onu_port_cfg_set_vlan"},
    {HW_ONU_PORT_SET, 150, "qel_epon_drv_onu_db_onu_port_cfg_del_vlan"},
    {HW_ONU_PORT_SET, 151, "qel_epon_drv_onu_db_onu_port_cfg_clear_vlan"},
    {HW_ONU_PORT_SET, 153, "qel_epon_drv_onu_db_onu_port_cfg_set_native_vlan"},
    {HW_ONU_PORT_SET, 154, "qel_epon_drv_onu_db_onu_port_cfg_set_speed_duplex"},
    {HW_ONU_PORT_SET, 155, "qel_epon_onu_eth_neg_restart_set"},
    {HW_ONU_PORT_SET, 156, "qel_epon_drv_onu_db_onu_port_cfg_set_flow_control_sw"},
    {HW_ONU_PORT_SET, 157, "qel_epon_drv_onu_db_onu_port_cfg_set_eth_op_state"},
    {HW_ONU_PORT_SET, 158, "qel_epon_drv_onu_db_onu_port_cfg_set_catv_op_state"},
    {HW_ONU_PORT_SET, 159, "qel_epon_drv_onu_db_onu_port_cfg_set_storm_control"},
    {HW_ONU_PORT_SET, 160, "qel_epon_drv_onu_db_onu_port_cfg_set_mc_vlan"},
    {HW_ONU_PORT_SET, 161, "qel_epon_drv_onu_db_onu_port_cfg_del_mc_vlan"},
    {HW_ONU_PORT_SET, 162, "qel_epon_drv_onu_db_onu_port_cfg_clear_mc_vlan"},
    {HW_ONU_PORT_SET, 164, "qel_epon_drv_onu_db_onu_port_cfg_set_mc_max_group"},
    {HW_ONU_PORT_SET, 166, "qel_epon_drv_onu_db_onu_port_cfg_clear_mc_max_group"},
    {HW_ONU_PORT_SET, 167, "qel_epon_drv_onu_db_onu_port_cfg_set_max_mac"},
    {HW_ONU_PORT_SET, 168, "qel_epon_drv_onu_db_onu_port_cfg_clear_max_mac"},
    {HW_ONU_PORT_SET, 169, "qel_epon_onu_eth_nscrtv_learned_mac_clear"},
    {HW_ONU_PORT_SET, 170, "qel_epon_drv_onu_db_onu_port_cfg_set_up_policing"},
    {HW_ONU_PORT_SET, 171, "qel_epon_drv_onu_db_onu_port_cfg_clear_up_policing"},
    {HW_ONU_PORT_SET, 173, "qel_epon_drv_onu_db_onu_port_cfg_set_dn_policing"},
    {HW_ONU_PORT_SET, 174, "qel_epon_drv_onu_db_onu_port_cfg_clear_dn_policing"},
    {HW_ONU_PORT_SET, 194, "qel_epon_drv_onu_db_onu_port_cfg_set_classification"},
    {HW_ONU_PORT_SET, 195, "qel_epon_drv_onu_db_onu_port_cfg_set_classification_rule"},
    {HW_ONU_PORT_SET, 196, "qel_epon_drv_onu_db_onu_port_cfg_set_classification"},
    {HW_ONU_PORT_SET, 197, "qel_epon_drv_onu_db_onu_port_cfg_clear_classification_rule"},
    {HW_ONU_PORT_SET, 222, "qel_epon_drv_onu_db_onu_port_cfg_set_disp_stat_alarm"},
    {HW_ONU_PORT_SET, 227, "qel_epon_onu_nscrtv_catv_admin"},
    {HW_ONU_PORT_SET, 229, "qel_epon_onu_nscrtv_catv_gain_ctrl"},
    {HW_ONU_PORT_SET, 231, "qel_epon_onu_nscrtv_catv_alarm_threshold_set"},
    {HW_ONU_PORT_SET, 280, "qel_epon_drv_onu_db_onu_pots_cfg_set_admin"},
    {HW_ONU_PORT_SET, 281, "qel_epon_drv_onu_db_onu_pots_cfg_set_h248_user_tid"},
    {HW_ONU_PORT_SET, 282, "qel_epon_drv_onu_db_onu_pots_cfg_set_sip_user_para"},
    {HW_ONU_PORT_GET, 148, "qel_epon_drv_onu_db_onu_port_cfg_get_mvlan"},
    {HW_ONU_PORT_GET, 163, "qel_epon_drv_onu_db_onu_port_cfg_get_mc_vlan"},
    {HW_ONU_PORT_GET, 165, "qel_epon_drv_onu_db_onu_port_cfg_get_mc_max_group"},
    {HW_ONU_PORT_GET, 172, "qel_epon_drv_onu_db_onu_port_cfg_get_up_policing"},
    {HW_ONU_PORT_GET, 175, "qel_epon_drv_onu_db_onu_port_cfg_get_dn_policing"},
    {HW_ONU_PORT_GET, 177, "qel_epon_onu_port_info_ctc_get"},
    {HW_ONU_PORT_GET, 180, "qel_epon_onu_catv_admin_get"},
    {HW_ONU_PORT_GET, 181, "qel_epon_onu_port_mac_table_get"},
    {HW_ONU_PORT_GET, 182, "qel_epon_onu_port_vlan_ctc_get"},
    {HW_ONU_PORT_GET, 198, "qel_epon_drv_onu_db_onu_port_cfg_get_classification"},
    {HW_ONU_PORT_GET, 199, "qel_epon_onu_port_classif_get"},
    {HW_ONU_PORT_GET, 200, "qel_epon_drv_onu_db_onu_port_cfg_get_eth_cfg"},
    {HW_ONU_PORT_GET, 223, "qel_epon_drv_onu_db_onu_port_cfg_get_disp_stat_alarm"},
    {HW_ONU_PORT_GET, 224, "qel_epon_onu_port_alarm_config_get_v3_all"},
    {HW_ONU_PORT_GET, 226, "qel_epon_onu_nscrtv_catv_info_get"},
    {HW_ONU_PORT_GET, 228, "qel_epon_onu_nscrtv_catv_admin_get"},
    {HW_ONU_PORT_GET, 230, "qel_epon_onu_nscrtv_catv_gain_ctrl_get"},
    {HW_ONU_PORT_GET, 232, "qel_epon_onu_nscrtv_catv_alarm_threshold_get"},
    {HW_ONU_PORT_GET, 270, "qel_epon_onu_voip_pots_h248_user_tid_get"},
    {HW_ONU_PORT_GET, 271, "qel_epon_onu_voip_pots_sip_user_para_get"},
    {HW_ONU_PORT_GET, 272, "qel_epon_onu_voip_pots_status_get"},
    {HW_ONU_PORT_GET, 273, "qel_epon_onu_voip_pots_admin_get"},
};

// What the archives say about their functions, reduced to two questions the test asks by name: is
// there a real definition, and is there a weak one. Which library a name came from is not kept.
struct Symbols {
    // The sets may overlap. A weak placeholder in one archive and the real function in another put
    // the same name in both, and then the strong one counts, as it does for the linker when both
    // objects are linked. The test therefore looks in strong first. Sets also absorb a name that
    // several archives define.
    std::set<std::string> strong, weak;
};

// The functions our libraries define, read with nm as the placeholder check reads them.
Symbols library_symbols() {
    // Starts empty and is returned that way if the command can't be started, so the caller has to
    // tell an empty result from a real one.
    Symbols s;
    // PON_BINARY_DIR is a string macro from the build and names the tree to search. Paths under
    // _deps, where CMake's FetchContent puts fetched projects, are left out so that their
    // functions don't count as ours. The zero-separated list keeps a path with spaces in one
    // piece. xargs may start nm more than once for a long list, which does no harm as the output
    // is read line by line. Error text is dropped so that it can't mix with the symbol lines.
    std::string cmd = std::string("find '") + PON_BINARY_DIR +
                      "' -name 'lib*.a' -not -path '*/_deps/*' -print0 | "
                      "xargs -0 nm --defined-only 2>/dev/null";
    // The shell is needed for the pipe between find and xargs. The output is read as it arrives,
    // so nothing is written to disk.
    FILE *p = popen(cmd.c_str(), "r");
    // No test failure is raised here, because this is a plain helper. The empty sets make the
    // caller's check on a known function fail instead.
    if (!p) return s;
    // Long enough for an ordinary symbol line. A longer one arrives in pieces: the first still
    // gives address, type and the start of the name, and the rest of the name is a single word,
    // which the three-field test below skips.
    char line[512];
    // For an archive nm also prints blank lines and the name of each object file. These pass
    // through the loop as well and have to be told apart from symbols by their shape.
    while (fgets(line, sizeof line, p)) {
        // The sizes are tied to the widths in the sscanf format, each one byte larger to leave
        // room for the terminator: 63 in 64, 7 in 8, 399 in 400. Change them together.
        char addr[64], type[8], name[400];
        // A symbol line has three words, such as "0000000000000010 T some_function". An object
        // heading such as "file.o:" gives one and a blank line gives none, so both are skipped.
        if (sscanf(line, "%63s %7s %399s", addr, type, name) != 3) continue;
        // nm's letter says what kind of symbol it is. T is a global function in the text section
        // and W a weak symbol with a definition. A lower-case t is local to its object and can't
        // satisfy a call from elsewhere, and data symbols have other letters, so both are left
        // out. A static function with an operation's name thus doesn't make that operation count
        // as built.
        if (type[0] == 'T')
            s.strong.insert(name);
        else if (type[0] == 'W')
            s.weak.insert(name);
    }
    // Waits for the shell to end and frees the stream. The exit status isn't used, as the caller
    // judges the run by whether a known function was found.
    pclose(p);
    return s;
}

// Asks the adapter itself whether the slot is filled, by fetching the case and comparing it with
// null. The case isn't run, so the check needs no arguments for the operation and changes no
// driver state. The answer depends on the start-up having run, so call this after
// epon_adapter_init().
bool installed(const Row &r) {
    // The OLT and ONU tables have separate lookup functions. The comparison relies on the two OLT
    // tables having the lowest numbers, with HW_OLT_SET the higher of the two. A new table
    // numbered below it would be sent to the OLT lookup.
    if (r.table <= HW_OLT_SET) return qel_epon_hw_olt_case_get(r.table, r.cmd) != nullptr;
    // Takes the other four tables in use here, the ONU and the ONU-port ones. They share one
    // lookup, which tells them apart by the table number.
    return qel_epon_hw_onu_case_get(r.table, r.cmd) != nullptr;
}

// Serves only the failure messages, so that a broken row reads "ONU set 134" rather than two bare
// numbers.
const char *table_name(uint32_t t) {
    // Indexed by table number, so the order here has to follow the numbering of the HW_ constants:
    // get before set, and OLT, ONU, ONU port.
    static const char *names[] = {"OLT get", "OLT set",      "ONU get",
                                  "ONU set", "ONU-port get", "ONU-port set"};
    // The 6 is the number of names above and has to grow with them. A number outside the list
    // gives "?" instead of reading past the array, so a bad row can still be reported.
    return t < 6 ? names[t] : "?";
}

// Compares two independent sources: the symbols in the built archives and the cases present after
// start-up. The expectations run one way for each kind of row. A real operation must have its
// case, a purely weak one must not, and a name found in neither set is left unchecked. The result
// thus follows what has been built, and turning a placeholder into a real function makes its case
// compulsory without a change to this test.
TEST(AdapterWiring, EveryBuiltOperationHasACaseAndNoCaseRunsAStandIn) {
    // Read once and kept for the whole loop, since each call starts a shell and scans the archives
    // again.
    Symbols sym = library_symbols();
    // Guards against a scan that found nothing. With empty sets no named row would be strong or
    // weak, and the loop would pass without testing it. A function of the adapter's own library
    // serves as the probe. ASSERT ends the test here, since later results would mean nothing.
    ASSERT_TRUE(sym.strong.count("qel_epon_hw_olt_get_process")) << "the libraries were read";
    // Has to come before the first installed() call, because the test is about the tables as
    // start-up leaves them.
    epon_adapter_init();
    // Counts rows and not distinct functions. The auto-aging setter behind HW_OLT_SET 75, 77 and
    // 79 adds three.
    int built = 0;
    // The expectations in the loop are the non-fatal kind, so one run reports each row that is
    // wrong instead of stopping at the first.
    for (const Row &r : kRows) {
        // Holds for two rows, HW_OLT_GET 117 and HW_ONU_GET 3. They have no symbol to look up, so
        // they are settled here, before the sets are asked.
        bool own = r.op[0] == 0;
        // The adapter's own rows count as built without a search and so must have a case too. For
        // the others count() gives 0 or 1, which becomes the bool.
        bool strong = own || sym.strong.count(r.op);
        // Weak counts only when no real definition exists. Take a name listed as W in one archive
        // and T in another: strong is true, so this is false and the row must have its case. With
        // the W line alone strong is false, this is true and the case must be missing.
        bool stand_in = !own && !strong && sym.weak.count(r.op);
        // A bool adds 0 or 1, so this is the number of rows that take the first branch below.
        built += strong;
        // A case may also serve an identifier through code of its own (no function of the
        // operation's name), but never through a placeholder, and a built operation always has
        // its case.
        if (strong) {
            // For {HW_OLT_SET, 8, "qel_epon_drv_db_port_p2p_set"} with a T line in the archives,
            // the lookup for table HW_OLT_SET and cmd 8 must give a case. A null there means that
            // the function was built but can't be reached through the adapter.
            EXPECT_TRUE(installed(r))
                << table_name(r.table) << " " << r.cmd << " (" << (own ? "the adapter's own" : r.op)
                << ") is built but has no case";
        } else if (stand_in) {
            // A filled slot here would let a caller reach the weak body, which stands in for an
            // operation that isn't built. An empty slot lets the adapter see that it has nothing
            // to run.
            EXPECT_FALSE(installed(r)) << table_name(r.table) << " " << r.cmd << " (" << r.op
                                       << ") has a case that runs a placeholder";
        }
    }
    // A second guard against a hollow pass, this time for names that no longer match the symbols.
    // The adapter's own rows add 2 whatever the archives hold, so passing takes at least 49 rows
    // whose function was really found.
    EXPECT_GT(built, 50) << "the tables were read";
}

} // namespace
