// The opcode table against the record layouts: every opcode's record, direction, key bytes and
// value length as the record layouts list them, agree with the request families' key words and
// value sizes; and the converter table made from it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "sdk/api/sdk_data_xlat.h"
#include "sdk/api/sdk_op_table.h"

namespace {

// One use of a record: opcode, direction (G get, S set, - no request), key bytes, value length
// ("count*4": that many bytes per count key word; "length": the length key word's bytes).
struct use {
    // Compared as text with the name the record id resolves to, so it has to match that spelling
    // exactly. Several rows may name the same record, as a get and its set do.
    const char *record;
    // Used directly as the index into the opcode table. Each opcode may stand in one row only, and
    // the rows are grouped by record, so the numbers do not run in order: 275 follows 11.
    uint32_t opcode;
    // A '-' row is checked for its record and its form only; the key and value columns of such a
    // row are not compared and just hold 0 and an empty string.
    char dir;
    // The whole key in bytes, with any count or length word included: opcode 257 has 8 bytes, two
    // words, and the second of them is the count.
    uint32_t key;
    // Kept as text because a length may be a plain decimal number or a formula. Besides the forms
    // above, a "+n" adds fixed bytes: "count*24+4" gives 50 * 24 + 4 = 1204 bytes for a count of
    // 50, and "length+6" gives 16 for a length of 10.
    const char *value;
};

// clang-format off
const use uses[] = {
    {"olt_sys_ptp_cfg", 0, 'G', 0, "36"},
    {"olt_sys_ptp_cfg", 1, 'S', 4, "36"},
    {"olt_sys_cfg", 2, 'G', 0, "12"},
    {"olt_sys_cfg", 3, 'S', 4, "12"},
    {"olt_sys_mirr_ptn", 4, 'G', 4, "8"},
    {"olt_sys_mirr_ptn", 5, 'S', 4, "8"},
    {"olt_sys_mirr", 6, 'G', 4, "24"},
    {"olt_sys_mirr", 7, 'S', 8, "24"},
    {"olt_sys_lag", 8, 'G', 0, "8"},
    {"olt_sys_lag", 9, 'S', 0, "8"},
    {"olt_sys_redirect", 10, 'G', 4, "2"},
    {"olt_sys_redirect", 11, 'S', 4, "2"},
    {"olt_sys_log", 275, 'G', 4, "0"},
    {"olt_sys_clock_reset", 295, 'S', 4, "0"},
    {"olt_sys_clock_get", 296, 'G', 0, "4"},
    {"olt_sys_ptp_gps_trig", 300, 'S', 0, "0"},
    {"olt_sys_ptp_latch", 301, 'G', 0, "8"},
    {"olt_sys_ptp_adjust", 302, 'S', 0, "8"},
    {"olt_sys_ctl", 303, 'G', 0, "4"},
    {"olt_sys_ctl", 304, 'S', 4, "0"},
    {"olt_mgmt_cfg", 222, '-', 0, ""},
    {"olt_mgmt_cfg", 223, '-', 0, ""},
    {"olt_mgmt_pers", 224, 'G', 0, "32"},
    {"olt_mgmt_sys_reset", 225, 'S', 4, "0"},
    {"olt_mgmt_gpio_cfg", 226, 'G', 0, "32"},
    {"olt_mgmt_gpio_cfg", 227, 'S', 4, "32"},
    {"olt_mgmt_gpio_data", 228, 'G', 0, "4"},
    {"olt_mgmt_gpio_data", 229, 'S', 8, "0"},
    {"olt_mgmt_gpio_int", 230, 'G', 0, "4"},
    {"olt_mgmt_gpio_int", 231, 'S', 4, "0"},
    {"olt_mgmt_mem32", 232, 'G', 8, "1024"},
    {"olt_mgmt_mem32", 233, 'S', 8, "1024"},
    {"olt_mgmt_mem32", 292, 'G', 8, "0"},
    {"olt_mgmt_state", 248, '-', 0, ""},
    {"olt_mgmt_download", 249, '-', 0, ""},
    {"olt_mgmt_cfg_u32", 250, 'G', 8, "4"},
    {"olt_mgmt_cfg_raw", 251, 'G', 16, "length+6"},
    {"olt_mgmt_i2c", 252, 'G', 16, "length"},
    {"olt_mgmt_i2c", 253, 'S', 16, "length"},
    {"olt_mgmt_mdio_data", 264, 'G', 8, "2"},
    {"olt_mgmt_mdio_data", 265, 'S', 8, "2"},
    {"olt_mgmt_sys_disable", 269, 'S', 0, "0"},
    {"olt_mgmt_sys_enable", 270, 'S', 0, "0"},
    {"olt_mgmt_sys_enable", 294, 'S', 0, "0"},
    {"olt_mgmt_sys_enable", 298, 'S', 0, "0"},
    {"olt_mgmt_ddr_training_cfg_get", 297, 'G', 0, "8"},
    {"olt_app_cfg", 16, 'G', 0, "4"},
    {"olt_app_cfg", 17, 'S', 4, "4"},
    {"olt_app_oam_loop", 18, 'S', 12, "0"},
    {"olt_app_oam_send", 19, 'S', 12, "length"},
    {"olt_app_oam_info", 243, 'G', 8, "44"},
    {"olt_app_oam_info", 254, 'S', 8, "44"},
    {"olt_app_oam_stats", 244, 'G', 8, "136"},
    {"olt_app_oam_stats_clear", 245, 'S', 12, "0"},
    {"olt_app_ptp_gps_cfg", 255, 'G', 0, "4"},
    {"olt_app_ptp_gps_cfg", 256, 'S', 0, "4"},
    {"olt_app_oam_pon_giveup", 271, 'S', 4, "0"},
    {"olt_app_oam_llid_giveup", 272, 'S', 4, "16"},
    {"olt_app_oam_pon_activate", 274, 'S', 4, "0"},
    {"olt_app_crypto_cfg", 280, 'G', 4, "4"},
    {"olt_app_crypto_cfg", 281, 'S', 4, "4"},
    {"olt_app_crypto_llid_enable", 282, 'G', 8, "4"},
    {"olt_app_crypto_llid_enable", 283, 'S', 8, "4"},
    {"olt_app_ptp_8021as_trigger", 285, 'S', 0, "28"},
    {"olt_app_ptp_pon_cfg", 286, 'G', 4, "48"},
    {"olt_app_ptp_pon_cfg", 287, 'S', 8, "48"},
    {"olt_mpcp_cfg", 12, 'S', 8, "32"},
    {"olt_mpcp_cfg", 13, 'G', 4, "32"},
    {"olt_mpcp_dereg_mac", 14, 'S', 8, "6"},
    {"olt_mpcp_dereg_llid", 15, 'S', 12, "0"},
    {"olt_mpcp_mac_llid", 288, 'G', 8, "6"},
    {"olt_mpcp_mac_llid", 289, 'S', 8, "6"},
    {"olt_mpcp_mac_llid_pon", 290, 'G', 4, "768"},
    {"olt_mpcp_mac_llid_flush", 291, 'S', 4, "0"},
    {"olt_evt_cfg", 262, 'G', 0, "36"},
    {"olt_evt_cfg", 263, 'S', 4, "36"},
    {"olt_syslog_enable", 293, 'S', 4, "0"},
    {"olt_psg_pon_cfg", 168, 'G', 4, "12"},
    {"olt_psg_pon_cfg", 169, 'S', 8, "12"},
    {"olt_psg_pon_giveup", 170, 'S', 4, "0"},
    {"olt_psg_pon_restore", 171, 'S', 4, "0"},
    {"olt_psg_pon_remote_sync", 172, 'S', 8, "0"},
    {"olt_psg_llid_info", 173, 'G', 8, "12"},
    {"olt_psg_llid_info", 174, 'S', 8, "12"},
    {"olt_psg_pon_status", 175, 'G', 4, "4"},
    {"olt_psg_llid_giveup", 176, 'S', 4, "16"},
    {"olt_psg_pon_activate", 273, 'S', 4, "0"},
    {"psg_miss_report_enable", 299, 'S', 4, "16"},
    {"olt_te_cfg", 20, 'G', 0, "40"},
    {"olt_te_cfg", 21, 'S', 4, "40"},
    {"olt_te_wred_drop", 22, 'G', 4, "128"},
    {"olt_te_wred_drop", 23, 'S', 4, "128"},
    {"olt_te_port_rate", 24, 'G', 4, "168"},
    {"olt_te_port_rate", 25, 'S', 8, "168"},
    {"olt_te_to_cpu_rate", 26, 'G', 8, "8"},
    {"olt_te_to_cpu_rate", 27, 'S', 8, "8"},
    {"olt_te_mirr_rate", 28, 'G', 0, "40"},
    {"olt_te_mirr_rate", 29, 'S', 4, "40"},
    {"olt_te_grp_police", 30, 'G', 4, "8"},
    {"olt_te_grp_police", 31, 'S', 4, "8"},
    {"olt_te_isp_trtcm", 32, 'G', 4, "16"},
    {"olt_te_isp_trtcm", 33, 'S', 4, "16"},
    {"olt_te_flow_trtcm", 34, 'G', 4, "16"},
    {"olt_te_flow_trtcm", 35, 'S', 4, "16"},
    {"olt_te_spec_cfg", 36, 'G', 4, "64"},
    {"olt_te_spec_cfg", 37, 'S', 8, "64"},
    {"olt_te_wred_stats", 237, 'G', 8, "count*2"},
    {"olt_te_port_stats", 238, 'G', 4, "336"},
    {"olt_te_to_cpu_stats", 239, 'G', 8, "16"},
    {"olt_te_grp_stats", 240, 'G', 4, "16"},
    {"olt_te_isp_stats", 241, 'G', 4, "32"},
    {"olt_te_flow_stats", 242, 'G', 4, "32"},
    {"olt_qos_cfg", 103, 'G', 0, "3"},
    {"olt_qos_cfg", 104, 'S', 4, "3"},
    {"olt_qos_8021p", 105, 'G', 12, "count*4"},
    {"olt_qos_8021p", 106, 'S', 12, "count*4"},
    {"olt_qos_8021p_te_remark", 107, 'G', 8, "count*4"},
    {"olt_qos_8021p_te_remark", 108, 'S', 8, "count*4"},
    {"olt_qos_dscp", 109, 'G', 12, "count*8"},
    {"olt_qos_dscp", 110, 'S', 12, "count*8"},
    {"olt_qos_dscp_te_remark", 111, 'G', 8, "count*4"},
    {"olt_qos_dscp_te_remark", 112, 'S', 8, "count*4"},
    {"olt_qos_tc", 113, 'G', 12, "count*8"},
    {"olt_qos_tc", 114, 'S', 12, "count*8"},
    {"olt_qos_tc_te_remark", 115, 'G', 8, "count*4"},
    {"olt_qos_tc_te_remark", 116, 'S', 8, "count*4"},
    {"olt_qos_te_remark_enable", 117, 'G', 4, "1"},
    {"olt_qos_te_remark_enable", 118, 'S', 4, "1"},
    {"olt_qos_cos_remap", 119, 'G', 8, "count*4"},
    {"olt_qos_cos_remap", 120, 'S', 8, "count*4"},
    {"olt_sched_cfg", 161, 'G', 0, "20"},
    {"olt_sched_cfg", 162, 'S', 4, "20"},
    {"olt_sched_port_stats", 163, 'G', 4, "40"},
    {"olt_sched_port_cfg", 164, 'G', 4, "32"},
    {"olt_sched_port_cfg", 165, 'S', 8, "32"},
    {"olt_sched_onu_cfg", 166, 'G', 8, "656"},
    {"olt_sched_onu_cfg", 167, 'S', 8, "656"},
    {"olt_voq_mode", 152, '-', 0, ""},
    {"olt_voq_ibm_cfg", 153, '-', 0, ""},
    {"olt_voq_ibm_cfg", 154, '-', 0, ""},
    {"olt_voq_imb_stats", 155, '-', 0, ""},
    {"olt_voq_ebm_cfg", 156, '-', 0, ""},
    {"olt_voq_ebm_cfg", 157, '-', 0, ""},
    {"olt_voq_ebm_max_buf", 158, '-', 0, ""},
    {"olt_voq_ebm_max_buf", 159, '-', 0, ""},
    {"olt_voq_ebm_stats", 160, '-', 0, ""},
    {"olt_cls_cfg", 177, 'G', 0, "64"},
    {"olt_cls_cfg", 178, 'S', 4, "64"},
    {"olt_cls_s_rule", 179, 'G', 12, "260"},
    {"olt_cls_s_rule", 180, 'S', 16, "260"},
    {"olt_cls_g_rule", 181, 'G', 4, "260"},
    {"olt_cls_g_rule", 182, 'S', 8, "260"},
    {"olt_cls_s_rule_mset", 259, 'S', 20, "260"},
    {"olt_dba_upstream_sla_cfg", 197, 'G', 8, "16"},
    {"olt_dba_upstream_sla_cfg", 198, 'S', 8, "16"},
    {"olt_dba_cfg", 234, 'G', 4, "12"},
    {"olt_dba_cfg", 235, 'S', 4, "12"},
    {"olt_llid_stats", 38, 'G', 8, "80"},
    {"olt_llid_ingress_behavior", 39, 'G', 8, "24"},
    {"olt_llid_ingress_behavior", 40, 'S', 12, "24"},
    {"olt_llid_ingress_behavior_mset", 258, 'S', 20, "24"},
    {"olt_port_pon_stats", 63, 'G', 4, "152"},
    {"olt_port_ingress_behavior", 64, 'G', 4, "54"},
    {"olt_port_ingress_behavior", 65, 'S', 8, "54"},
    {"olt_port_egress_behavior", 66, 'G', 4, "8"},
    {"olt_port_egress_behavior", 67, 'S', 8, "8"},
    {"olt_port_pon_mac", 68, 'G', 4, "36"},
    {"olt_port_pon_mac", 69, 'S', 8, "36"},
    {"olt_port_pon_phy", 70, 'G', 4, "12"},
    {"olt_port_pon_phy", 71, 'S', 8, "12"},
    {"olt_port_ge_mac", 72, 'G', 4, "22"},
    {"olt_port_ge_mac", 73, 'S', 8, "22"},
    {"olt_port_ge_phy", 74, 'G', 4, "20"},
    {"olt_port_ge_phy", 75, 'S', 8, "20"},
    {"olt_port_ge_stats", 76, 'G', 4, "160"},
    {"olt_port_xaui_mac", 77, 'G', 4, "28"},
    {"olt_port_xaui_mac", 78, 'S', 8, "28"},
    {"olt_port_xaui_stats", 79, 'G', 4, "328"},
    {"olt_port_pon_laser", 80, 'G', 4, "4"},
    {"olt_port_pon_laser", 81, 'S', 8, "4"},
    {"olt_port_xaui_phy", 220, 'G', 4, "12"},
    {"olt_port_xaui_phy", 221, 'S', 8, "12"},
    {"olt_vlan_fib", 41, 'G', 8, "24"},
    {"olt_vlan_fib", 42, 'S', 12, "24"},
    {"olt_vlan_isp", 43, 'G', 4, "12"},
    {"olt_vlan_isp", 44, 'S', 8, "12"},
    {"olt_vlan_nni_table", 45, 'G', 8, "26"},
    {"olt_vlan_nni_table", 46, 'S', 12, "26"},
    {"olt_vlan_port_bmp", 47, 'G', 4, "4"},
    {"olt_vlan_port_bmp", 48, 'S', 4, "4"},
    {"olt_vlan_qinq_nni_svid", 49, 'G', 4, "2"},
    {"olt_vlan_qinq_nni_svid", 50, 'S', 4, "2"},
    {"olt_vlan_qinq_dn", 51, 'G', 8, "4"},
    {"olt_vlan_qinq_dn", 52, 'S', 8, "4"},
    {"olt_vlan_qinq_dn_range", 53, 'G', 4, "8"},
    {"olt_vlan_qinq_dn_range", 54, 'S', 4, "8"},
    {"olt_vlan_qinq_up", 55, 'G', 8, "36"},
    {"olt_vlan_qinq_up", 56, 'S', 12, "36"},
    {"olt_vlan_pon_sd_table", 57, 'G', 4, "28"},
    {"olt_vlan_pon_sd_table", 58, 'S', 8, "28"},
    {"olt_vlan_pon_md_table", 59, 'G', 12, "34"},
    {"olt_vlan_pon_md_table", 60, 'S', 16, "34"},
    {"olt_vlan_cfg", 61, 'G', 0, "48"},
    {"olt_vlan_cfg", 62, 'S', 4, "48"},
    {"olt_vlan_nni_mtable", 305, 'S', 16, "26"},
    {"olt_sub_cfg", 199, 'G', 0, "12"},
    {"olt_sub_cfg", 200, 'S', 4, "12"},
    {"olt_sub_ingress_behavior", 201, 'G', 4, "52"},
    {"olt_sub_ingress_behavior", 202, 'S', 8, "52"},
    {"olt_sub_egress_behavior", 203, 'G', 4, "10"},
    {"olt_sub_egress_behavior", 204, 'S', 8, "10"},
    {"olt_sub_pon_def", 205, 'G', 4, "2"},
    {"olt_sub_pon_def", 206, 'S', 4, "2"},
    {"olt_sub_up_rule", 207, 'G', 4, "24"},
    {"olt_sub_up_rule", 208, 'S', 4, "24"},
    {"olt_sub_dn_rule_zone", 209, 'G', 4, "2"},
    {"olt_sub_dn_rule_zone", 210, 'S', 4, "2"},
    {"olt_sub_dn_rule_add_del", 211, 'S', 4, "28"},
    {"olt_sub_dn_rule_add_del", 212, 'S', 4, "28"},
    {"olt_sub_dn_rule", 213, 'G', 116, "28"},
    {"olt_sub_dn_rule_get_next", 214, 'G', 32, "28"},
    {"olt_sub_vlan_rule", 215, 'G', 48, "12"},
    {"olt_sub_vlan_rule", 216, 'S', 0, "12"},
    {"olt_sub_vlan_rule_del", 217, 'S', 0, "12"},
    {"olt_sub_vlan_rule_get_next", 218, 'G', 12, "12"},
    {"olt_sub_dn_rule_clr", 219, 'S', 4, "0"},
    {"olt_sub_egress_behavior_mset", 260, 'S', 16, "10"},
    {"olt_sub_ingress_behavior_mset", 261, 'S', 16, "52"},
    {"olt_l2_fdb_cfg", 127, 'G', 0, "44"},
    {"olt_l2_fdb_cfg", 128, 'S', 4, "44"},
    {"olt_l2_fdb_port_limit", 129, 'G', 4, "4"},
    {"olt_l2_fdb_port_limit", 130, 'S', 4, "4"},
    {"olt_l2_fdb_port_counter", 131, 'G', 4, "4"},
    {"olt_l2_fdb_port_counter", 132, 'S', 4, "4"},
    {"olt_l2_fdb_sub_limit", 133, 'G', 4, "4"},
    {"olt_l2_fdb_sub_limit", 134, 'S', 4, "4"},
    {"olt_l2_fdb_sub_counter", 135, 'G', 4, "4"},
    {"olt_l2_fdb_sub_counter", 136, 'S', 4, "4"},
    {"olt_l2_fdb_flush", 137, 'S', 4, "22"},
    {"olt_l2_fdb_table", 138, 'G', 4, "26"},
    {"olt_l2_fdb_adv", 139, 'G', 10, "24"},
    {"olt_l2_fdb_entry", 140, 'G', 24, "24"},
    {"olt_l2_fdb_entry_add", 141, 'S', 0, "24"},
    {"olt_l2_fdb_entry_del", 142, 'S', 0, "24"},
    {"olt_l2_fdb_srch", 246, 'G', 0, "24"},
    {"olt_l2_fdb_srch", 247, 'S', 0, "24"},
    {"olt_l2_fdb_srch_entry", 257, 'G', 8, "count*24+4"},
    {"olt_mcast_cfg", 82, '-', 0, ""},
    {"olt_mcast_cfg", 83, '-', 0, ""},
    {"olt_mcast_pr_grp", 84, '-', 0, ""},
    {"olt_mcast_pr_grp", 85, '-', 0, ""},
    {"olt_mcast_fib", 86, '-', 0, ""},
    {"olt_mcast_fib", 87, '-', 0, ""},
    {"olt_mcast_def_id", 88, '-', 0, ""},
    {"olt_mcast_def_id", 89, '-', 0, ""},
    {"olt_mcast_v4_grp_add", 90, '-', 0, ""},
    {"olt_mcast_v4_grp_del", 91, '-', 0, ""},
    {"olt_mcast_v4_sa_add", 92, '-', 0, ""},
    {"olt_mcast_v4_sa_del", 93, '-', 0, ""},
    {"olt_mcast_v6_grp_add", 94, '-', 0, ""},
    {"olt_mcast_v6_grp_del", 95, '-', 0, ""},
    {"olt_mcast_v6_sa_add", 96, '-', 0, ""},
    {"olt_mcast_v6_sa_del", 97, '-', 0, ""},
    {"olt_mcast_grp_clr", 98, '-', 0, ""},
    {"olt_mcast_v4_grp", 99, '-', 0, ""},
    {"olt_mcast_v4_grp_get_next", 100, '-', 0, ""},
    {"olt_mcast_v6_grp", 101, '-', 0, ""},
    {"olt_mcast_v6_grp_get_next", 102, '-', 0, ""},
    {"olt_fec_pon_cfg", 121, '-', 0, ""},
    {"olt_fec_pon_cfg", 122, '-', 0, ""},
    {"olt_fec_pon_stats", 123, '-', 0, ""},
    {"olt_fec_pon_stats", 124, '-', 0, ""},
    {"olt_fec_llid_enable", 125, '-', 0, ""},
    {"olt_fec_llid_enable", 126, '-', 0, ""},
    {"olt_p2p_cfg", 188, 'G', 0, "10"},
    {"olt_p2p_cfg", 189, 'S', 4, "10"},
    {"olt_p2p_entry", 190, 'G', 8, "12"},
    {"olt_p2p_entry", 191, 'S', 12, "12"},
    {"olt_auth_whitelist_mode", 145, 'G', 4, "1"},
    {"olt_auth_whitelist_mode", 146, 'S', 4, "1"},
    {"olt_auth_whitelist_add", 147, 'S', 4, "6"},
    {"olt_auth_whitelist_del", 148, 'S', 4, "6"},
    {"olt_auth_blacklist_add", 149, 'S', 4, "6"},
    {"olt_auth_blacklist_del", 150, 'S', 4, "6"},
    {"olt_auth_flush", 151, 'S', 8, "0"},
    {"olt_crypto_llid_enable", 183, 'G', 8, "2"},
    {"olt_crypto_llid_enable", 184, 'S', 12, "0"},
    {"olt_crypto_pon_dbg", 185, 'G', 4, "4"},
    {"olt_crypto_pon_cfg", 186, 'G', 4, "12"},
    {"olt_crypto_pon_cfg", 187, 'S', 8, "12"},
    {"olt_crypto_llid_key", 276, 'G', 12, "16"},
    {"olt_crypto_llid_key", 277, 'S', 12, "16"},
    {"olt_crypto_llid_sw_enable", 278, 'G', 8, "4"},
    {"olt_crypto_llid_sw_enable", 279, 'S', 8, "4"},
    {"olt_crypto_llid_key_active_id", 284, 'G', 8, "1"},
    {"olt_pkt_cfg", 143, 'G', 0, "130"},
    {"olt_pkt_cfg", 144, 'S', 4, "130"},
    {"olt_pkt_send", 236, '-', 0, ""},
    {"olt_om_opm_trigger", 192, 'S', 4, "24"},
    {"olt_om_opm_trigger", 266, 'G', 4, "24"},
    {"olt_om_opm_cancel", 193, 'S', 4, "0"},
    {"olt_om_opm_status", 194, 'G', 4, "56"},
    {"olt_om_lol_mode", 195, 'S', 12, "8"},
    {"olt_om_lol_mode", 268, 'G', 12, "8"},
    {"olt_om_lao_mode", 196, 'S', 4, "16"},
    {"olt_om_lao_mode", 267, '-', 0, ""},
};
// clang-format on

int word_of(const sdk_op_desc &op, uint8_t kind) {
    // Only the first nwords entries describe this opcode's key, so the search stops there. The
    // first match wins if a kind occurs twice.
    for (int i = 0; i < op.nwords; i++)
        if (op.words[i] == kind) return i;
    // The same -1 marks a fixed length in value_word, so a caller that compares the two must also
    // rule out -1 where a word is required.
    return -1;
}

// Walks the list above and holds each row against the opcode table, then checks that the list
// misses no opcode. A new opcode therefore needs a row in the list as well as an entry in the
// table.
TEST(XlatTable, EveryOpcodeAgreesWithItsRecordLayout) {
    // Opcodes met so far. It serves twice: a failed insert reveals a duplicate row, and the final
    // size shows whether the list is complete.
    std::set<uint32_t> seen;
    for (const use &u : uses) {
        SCOPED_TRACE(testing::Message() << "opcode " << u.opcode << " " << u.record);
        // Must abort the test rather than just report, because the opcode indexes the table a few
        // lines below and a larger one would read past its end.
        ASSERT_LE(u.opcode, uint32_t(SDK_OPCODE_MAX));
        // The second member of the result is false when the opcode was already in the set, so a
        // row copied without changing its number fails here.
        EXPECT_TRUE(seen.insert(u.opcode).second);
        const sdk_op_desc &op = g_sdk_op_table[u.opcode];
        // The table is reached by index, so every entry has to sit at the position of its own
        // opcode; an entry inserted or dropped in the middle would shift all those behind it.
        EXPECT_EQ(op.opcode, u.opcode);
        EXPECT_STREQ(sdk_xlat_record_name(op.record), u.record);
        // The lookup function and the table entry are two ways to the same record id, and they
        // have to give the same answer.
        EXPECT_EQ(sdk_xlat_opcode_record(u.opcode), op.record);
        // No request fixes a key or value length for these opcodes. Leaving the loop body here
        // also keeps the empty value string away from std::stoul below, which would throw on it.
        if (u.dir == '-') {
            EXPECT_TRUE(op.form == SDK_OP_NONE || op.form == SDK_OP_HOST);
            continue;
        }
        // A get that brings no value back still counts as a get, which is why rows such as 275 and
        // 292 are marked G although their value is "0".
        bool get = op.form == SDK_OP_GET || op.form == SDK_OP_GET_NODATA;
        EXPECT_EQ(get, u.dir == 'G');
        EXPECT_EQ(op.key_len, u.key);
        // Copied into a std::string so that the comparisons below look at the characters;
        // comparing the const char pointers would compare addresses.
        std::string v = u.value;
        if (v == "length") {
            // The three numbers checked in each branch form one rule: value length = value_len +
            // value_unit * words[value_word]. Here the length word counts bytes, so the unit is 1
            // and nothing is added: a length of 255 gives 255 bytes.
            EXPECT_EQ(op.value_word, word_of(op, SDK_KEY_LENGTH));
            EXPECT_EQ(op.value_unit, 1);
            EXPECT_EQ(op.value_len, 0);
        } else if (v == "length+6") {
            EXPECT_EQ(op.value_word, word_of(op, SDK_KEY_LENGTH));
            EXPECT_EQ(op.value_unit, 1);
            // The fixed part on top of the length word. It is not a complete value length, so
            // value_len may be read as one only when value_word is negative.
            EXPECT_EQ(op.value_len, 6);
        } else if (v.rfind("count*", 0) == 0) {
            // extra has to start at 0: for "count*4" the scan stores unit = 4 and then stops at
            // the missing plus sign, leaving extra as it was. For "count*24+4" it stores 24 and 4.
            unsigned unit = 0, extra = 0;
            std::sscanf(v.c_str(), "count*%u+%u", &unit, &extra);
            EXPECT_EQ(op.value_word, word_of(op, SDK_KEY_COUNT));
            // Without this check an opcode with no count word would pass the line above, since a
            // value_word of -1 equals the -1 that word_of returns when it finds nothing.
            EXPECT_GE(op.value_word, 0);
            EXPECT_EQ(op.value_unit, unit);
            EXPECT_EQ(op.value_len, extra);
        } else {
            // -1 says that no key word scales the value, so value_len alone is the length. This
            // also covers the rows with "0", which carry no value.
            EXPECT_EQ(op.value_word, -1);
            EXPECT_EQ(op.value_len, std::stoul(v));
        }
    }
    // Duplicates and numbers above the maximum are ruled out in the loop, so a matching count
    // means that every opcode has its row. A smaller count means that an opcode was added to the
    // table but not to the list.
    EXPECT_EQ(seen.size(), size_t(SDK_OPCODE_COUNT));
}

// Ties the form of each table entry to the rest of that entry. It needs no list of expected values
// and so covers a new opcode without any change here.
TEST(XlatTable, FormsMatchTheirKeys) {
    for (const sdk_op_desc &op : g_sdk_op_table) {
        SCOPED_TRACE(op.name);
        // The mask is looked for in the last key word only, so a masked set has to end its key
        // with it. The test for nwords comes first because a key without words would otherwise be
        // indexed at -1.
        bool masked = op.nwords > 0 && op.words[op.nwords - 1] == SDK_KEY_MASK;
        // Holds both ways: a masked set must end in a mask word, and no other form may do so.
        EXPECT_EQ(op.form == SDK_OP_SET_MASK, masked);
        // These two forms carry no value in either direction, so a nonzero fixed length would
        // describe bytes that do not exist.
        if (op.form == SDK_OP_ACTION || op.form == SDK_OP_GET_NODATA) {
            EXPECT_EQ(op.value_len, 0);
        }
        // The set forms are the only ones that send a value with the request. For gets, actions
        // and opcodes without a request the function has to answer false, so a new form that sends
        // a value must be added here too.
        EXPECT_EQ(sdk_op_sends_value(&op),
                  op.form == SDK_OP_SET || op.form == SDK_OP_SET_MASK || op.form == SDK_OP_MSET);
    }
}

// Compares three figures for a record: its stated size, its extent, which is where its last field
// ends, and the fixed value length of the requests that use it.
TEST(XlatTable, RecordSizesHoldTheirLayouts) {
    for (uint32_t rec = 0; rec < SDK_REC_COUNT; rec++) {
        uint32_t size = sdk_xlat_record_size(rec);
        // A size of 0 means that the record has no size of its own, so there is nothing to hold
        // the extent against.
        if (size) {
            // The extent may be smaller than the size but not larger, or a field would lie outside
            // the record. The scheduler record checked below ends its last field at 648 while its
            // requests carry 656 bytes, which leaves 8 bytes behind that field.
            EXPECT_LE(sdk_xlat_record_extent(rec), size) << sdk_xlat_record_name(rec);
        }
    }
    // A fixed value length of a request is its record's size.
    for (const sdk_op_desc &op : g_sdk_op_table) {
        // With a scaling word, value_len is only the added part, such as the 4 of opcode 257, and
        // says nothing about the record size. A length of 0 is skipped because a record can have a
        // value in one direction only: opcode 228 reads 4 bytes and opcode 229, on the same
        // record, sends none.
        if (op.value_word >= 0 || op.value_len == 0) continue;
        uint32_t size = sdk_xlat_record_size(op.record);
        // Scalars and split values of records that the layouts give without a size of their own.
        if (size) {
            EXPECT_EQ(size, op.value_len) << op.name;
        }
    }
    // The last sub-scheduler starts at 636; its shaper ends at 648.
    EXPECT_EQ(sdk_xlat_record_extent(SDK_REC_olt_sched_onu_cfg), 648u);
    // Equal to the value length of opcode 238, so the fields of this record run right to its end.
    EXPECT_EQ(sdk_xlat_record_extent(SDK_REC_olt_te_port_stats), 336u);
    // The opcodes of this record and the next have no request, so no value length in the list
    // would reveal a field that was lost or moved. The extents are therefore pinned as numbers.
    EXPECT_EQ(sdk_xlat_record_extent(SDK_REC_olt_mcast_v4_grp), 780u);
    EXPECT_EQ(sdk_xlat_record_extent(SDK_REC_olt_mcast_v6_grp), 1176u);
}

// The set keeps each function address once, so its size is the number of different hton converters
// behind all the opcodes.
TEST(XlatTable, ConverterTableHoldsOnePairPerRecord) {
    std::set<sdk_xlat_fn> pairs;
    for (uint32_t i = 0; i <= SDK_OPCODE_MAX; i++) {
        // The table is called through without a null check in the property tests, so each opcode
        // needs both functions, even one that has no request.
        ASSERT_NE(g_sdk_xlat_table[i].hton, nullptr);
        ASSERT_NE(g_sdk_xlat_table[i].ntoh, nullptr);
        // Only the hton side is collected. The ntoh side is checked for null above and by name for
        // a few opcodes below.
        pairs.insert(g_sdk_xlat_table[i].hton);
    }
    // Lower than the number of opcodes because opcodes on one record share a converter. Adding a
    // record with its own pair raises this number, adding an opcode to an existing record does
    // not. The count relies on different functions having different addresses, so a build that
    // folds identical functions would lower it.
    EXPECT_EQ(pairs.size(), 196u);
    // The table is one entry longer than the opcodes, and that last entry is a null pair. Reading
    // it here is valid only because of the extra entry.
    EXPECT_EQ(g_sdk_xlat_table[SDK_OPCODE_COUNT].hton, nullptr);
    EXPECT_EQ(g_sdk_xlat_table[SDK_OPCODE_COUNT].ntoh, nullptr);
    // Opcodes that share another record's pair.
    EXPECT_EQ(g_sdk_xlat_table[254].hton, olt_app_oam_info_hton);
    EXPECT_EQ(g_sdk_xlat_table[266].ntoh, olt_om_opm_trigger_ntoh);
    // This opcode has no request, yet it still holds the converters of its record.
    EXPECT_EQ(g_sdk_xlat_table[267].hton, olt_om_lao_mode_hton);
    EXPECT_EQ(g_sdk_xlat_table[292].hton, olt_mgmt_mem32_hton);
    // Opcodes 270, 294 and 298 all name this record, so the later two take the pair of the first.
    EXPECT_EQ(g_sdk_xlat_table[294].hton, olt_mgmt_sys_enable_hton);
    EXPECT_EQ(g_sdk_xlat_table[298].ntoh, olt_mgmt_sys_enable_ntoh);
    // Not the pair of opcodes 45 and 46: the value has the same 26 bytes, but this is a record of
    // its own and its key is 16 bytes long.
    EXPECT_EQ(g_sdk_xlat_table[305].hton, olt_vlan_nni_mtable_hton);
}

// Also pins a few single entries and the null pair at the end, since a shift by one in the event
// table would still leave most of the GPIO range correct.
TEST(XlatTable, EventTableSharesTheGpioPair) {
    // Both ends belong to the range, which makes 32 event ids on one pair.
    for (uint32_t id = 16; id <= 47; id++) {
        EXPECT_EQ(g_evt_xlat_table[id].hton, evt_gpio_hton);
        EXPECT_EQ(g_evt_xlat_table[id].ntoh, evt_gpio_ntoh);
    }
    EXPECT_EQ(g_evt_xlat_table[6].ntoh, evt_onu_reg_ntoh);
    // The last valid event: 56 is refused by the event conversion test at the end.
    EXPECT_EQ(g_evt_xlat_table[55].ntoh, evt_ddr_test_ntoh);
    EXPECT_EQ(g_evt_xlat_table[SDK_EVT_COUNT].hton, nullptr);
    EXPECT_EQ(g_evt_xlat_table[SDK_EVT_COUNT].ntoh, nullptr);
    // The property test takes these sizes as the bound behind which no byte may change, so two
    // neighbouring ones are pinned by value to show a shifted entry.
    EXPECT_EQ(g_evt_payload_size[6], 24);
    EXPECT_EQ(g_evt_payload_size[7], 48);
}

// Runs the length formula with real key words. The words are passed as plain numbers in host
// order, and only the one that scales the value matters to the result.
TEST(XlatTable, ValueFormulas) {
    uint32_t srch[] = {1, 50};
    // The count is the second word: 50 * 24 + 4 = 1204.
    EXPECT_EQ(sdk_op_value_len(sdk_op_find(257), srch), 1204u);
    uint32_t tc[] = {0, 0, 32};
    // The count is the third word: 32 * 8 = 256.
    EXPECT_EQ(sdk_op_value_len(sdk_op_find(113), tc), 256u);
    uint32_t raw[] = {0, 0, 10, 0};
    // The length is the third word: 10 + 6 = 16. The word behind it has no influence.
    EXPECT_EQ(sdk_op_value_len(sdk_op_find(251), raw), 16u);
    uint32_t i2c[] = {0, 0x50, 0, 255};
    EXPECT_EQ(sdk_op_value_len(sdk_op_find(252), i2c), 255u);
    // The first number behind the last opcode. A caller has to test for null before it uses the
    // result; the calls around this one skip that because their opcodes exist.
    EXPECT_EQ(sdk_op_find(306), nullptr);
    EXPECT_EQ(sdk_op_find(213)->key_len, 116);
    // Opcode 183 reads the same record with a key of 8 bytes, so the key length belongs to the
    // opcode and cannot be taken from the record.
    EXPECT_EQ(sdk_op_find(184)->key_len, 12);
}

// Each refused call has to return -1 and leave its buffer alone. The accepted calls expect
// reversed bytes, as conversion gives on a little-endian host.
TEST(XlatTable, ResponsesConvertOnlyWithTheOpcodeOfTheirRequest) {
    // 36 bytes is the value length of opcode 68. The bytes after the first two are zero, so
    // swapping a 2-byte field gives 34 12, while reversing four bytes would put 00 first.
    uint8_t v[36] = {0x12, 0x34};
    uint8_t before[36];
    std::memcpy(before, v, sizeof v);
    // Opcodes 68 and 69 get and set the same record with the same length, and still the call is
    // refused: the opcodes themselves must be equal, a matching layout is not enough.
    EXPECT_EQ(sdk_xlat_response_ntoh(68, 69, v, sizeof v), -1);
    EXPECT_EQ(std::memcmp(v, before, sizeof v), 0);
    // Equal opcodes are not enough either when the number is not in the table.
    EXPECT_EQ(sdk_xlat_response_ntoh(306, 306, v, sizeof v), -1);
    EXPECT_EQ(std::memcmp(v, before, sizeof v), 0);
    // Has to come after the refused calls, because it changes v and the comparisons with the saved
    // copy would fail from here on.
    EXPECT_EQ(sdk_xlat_response_ntoh(68, 68, v, sizeof v), 0);
    EXPECT_EQ(v[0], 0x34);
    EXPECT_EQ(v[1], 0x12);

    uint8_t k[4] = {1, 0, 0, 0};
    // The untouched first byte checked next matters twice: it shows the refusal had no effect, and
    // the accepted call below starts from the same key.
    EXPECT_EQ(sdk_xlat_request_hton(306, k, 4, 0), -1);
    EXPECT_EQ(k[0], 1);
    // One key word and no value: 01 00 00 00 becomes 00 00 00 01. The value length must be 0
    // because k has no room behind the key.
    EXPECT_EQ(sdk_xlat_request_hton(13, k, 4, 0), 0);
    EXPECT_EQ(k[3], 1);

    uint8_t e[4] = {0, 0, 0, 1};
    EXPECT_EQ(sdk_xlat_event_ntoh(56, e, 4), -1);
    EXPECT_EQ(e[3], 1);
    // The 4 bytes hold one whole field, which is reversed to 01 00 00 00.
    EXPECT_EQ(sdk_xlat_event_ntoh(0, e, 4), 0);
    EXPECT_EQ(e[0], 1);
}

} // namespace
