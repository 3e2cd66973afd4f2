// Every request function with the arguments that make its key words w[0..] in key order.
#pragma once

#include <stdint.h>

#include <vector>

#include "sdk/api/sc_api.h"

namespace reqt {

// Converts to whatever record pointer a function takes.
struct Rec {
    // The storage belongs to the caller and must outlive the call. It also has to be large and
    // aligned enough for the record type a function expects, because the cast below checks
    // neither. A null p turns into a null pointer of the target type.
    uint8_t *p;
    // T is deduced from the parameter that receives the Rec, so the same object passes as any
    // record pointer, const or not, and the table never has to name a record type. It yields
    // pointers only: passing a Rec where a function takes an integer does not compile, which
    // catches a record form used for a scalar set.
    template <typename T> operator T *() const { return reinterpret_cast<T *>(p); }
};

// The kind tells a test what value to expect in the frame; it does not change how the function is
// called. The compiler cannot check it. olt_app_ptp_pon_cfg_get is listed as SPECIAL with w[0], r,
// which is the same call RQ_REC(1, ...) would make, so choosing the wrong kind still compiles and
// only alters the expectation.
enum Kind {
    REC,    // one record pointer: a set sends it whole, a get receives it whole
    // The Rec handed to such an entry is ignored, so the call has no access to the caller's buffer
    // through it.
    NONE,   // no pointer (actions, gets without data)
    // The expected value is kScalar cut to the parameter's width, so a one-byte set carries 0x78
    // and a two-byte set 0x5678.
    SCALAR, // a set of the scalar kScalar stored with the value's width
    // Some pieces are literals written in the table, so the value cannot be derived from w and the
    // record alone.
    SPECIAL // value made of several pieces: only the frame shape is checked here
};

// All four bytes differ, so a swapped or truncated value shows: little-endian memory holds 78 56
// 34 12, network order 12 34 56 78. Being a namespace constant, it can be used inside the table's
// lambdas without a capture.
constexpr uint32_t kScalar = 0x12345678;

// A plain function pointer, so the lambdas converted to it may not capture anything and their
// deduced return type must be exactly int32_t. The number of words is not passed along: w must
// hold at least as many as the entry reads. Five are enough for every entry, since the highest
// index used is w[4].
typedef int32_t (*call_fn)(uint32_t dev, const uint32_t *w, Rec r);

// The macros below fill this by position, so the order of the fields has to match the order in
// their braces.
struct Entry {
    // The function's identifier turned into a string literal, so it stays valid for the whole run
    // and can label a failure.
    const char *name;
    Kind kind;
    // Calls the function with its own argument list and hands back its result unchanged.
    call_fn call;
};

#define RQ_W0
// Each RQ_Wn brings its own leading comma, so that RQ_W0 can be empty and fn(d RQ_W0) still
// becomes a valid fn(d). Each longer list extends the one before it, which keeps the words in key
// order.
#define RQ_W1 , w[0]
#define RQ_W2 RQ_W1, w[1]
#define RQ_W3 RQ_W2, w[2]
#define RQ_W4 RQ_W3, w[3]
// The longest list, needed by olt_llid_ingress_behavior_mset and olt_cls_s_rule_mset. A function
// with six leading key words needs another step here, and callers must then supply a sixth word.
#define RQ_W5 RQ_W4, w[4]
// For functions that take the device, then n key words, then one record pointer. RQ_REC(2,
// olt_sys_mirr_set) becomes olt_sys_mirr_set(d, w[0], w[1], r). The n is pasted onto RQ_W, so it
// must be a bare digit from 0 to 5, not an expression or a named constant. If the record comes
// before a key word, as in olt_mpcp_dereg_mac_set, use RQ_SPECIAL.
#define RQ_REC(n, fn)                                                                              \
    {                                                                                              \
#fn, REC, [](uint32_t d, const uint32_t *w, Rec r) { return fn(d RQ_W##n, r); }            \
    }
// Here every argument after the device is a key word, even when it reads like a setting:
// RQ_NONE(3, olt_crypto_llid_enable_set) passes w[0], w[1] and w[2].
#define RQ_NONE(n, fn)                                                                             \
    {                                                                                              \
#fn, NONE, [](uint32_t d, const uint32_t *w, Rec) { return fn(d RQ_W##n); }                \
    }
// The constant follows the n key words as an ordinary function argument, so it converts implicitly
// to a narrower integer parameter and keeps its low bytes.
#define RQ_SCALAR(n, fn)                                                                           \
    {                                                                                              \
#fn, SCALAR, [](uint32_t d, const uint32_t *w, Rec) { return fn(d RQ_W##n, kScalar); }     \
    }
// The arguments are pasted into the lambda body, so they can name w and r directly, and at least
// one is required after fn. The void casts cover entries that use neither, such as
// olt_sys_ptp_adjust_set with 1 and 2. Repeating r passes the same address for each pointer, so
// several outputs overlay one another and the buffer's contents afterwards say little. A cast such
// as uint16_t(w[2]) keeps only the low 16 bits: 0x00010203 is sent as 0x0203, so a key check needs
// a word that fits.
#define RQ_SPECIAL(fn, ...)                                                                        \
    {                                                                                              \
#fn, SPECIAL, [](uint32_t d, const uint32_t *w, Rec r) {                                     \
         (void)w;                                                                                  \
         (void)r;                                                                                  \
         return fn(d, __VA_ARGS__);                                                                \
     }     \
    }

// clang-format off
inline const std::vector<Entry> &entries() {
    // Built on the first call and shared by every source file that includes this header, as the
    // function is inline. That also makes it usable while other static objects are being
    // initialised, for instance when tests are generated from it. Nothing detects a function that
    // is left out or listed twice. In RQ_SPECIAL entries the index of w follows the key order, not
    // the argument position: olt_vlan_pon_sd_table_set passes w[0], 7, w[1], r, so its third
    // argument is the second key word and the 7 is not a key word.
    static const std::vector<Entry> t = {
        // system
        RQ_REC(0, olt_sys_ptp_cfg_get), RQ_REC(1, olt_sys_ptp_cfg_set), RQ_REC(0, olt_sys_cfg_get),
        RQ_REC(1, olt_sys_cfg_set), RQ_REC(1, olt_sys_mirr_ptn_get), RQ_REC(1, olt_sys_mirr_ptn_set),
        RQ_REC(1, olt_sys_mirr_get), RQ_REC(2, olt_sys_mirr_set), RQ_REC(0, olt_sys_lag_get),
        RQ_REC(0, olt_sys_lag_set), RQ_REC(1, olt_sys_redirect_get), RQ_SCALAR(1, olt_sys_redirect_set),
        RQ_NONE(1, olt_sys_log_get), RQ_NONE(1, olt_sys_clock_reset), RQ_REC(0, olt_sys_clock_get),
        RQ_NONE(0, olt_sys_ptp_gps_trigger_set),
        RQ_SPECIAL(olt_sys_ptp_latch_get, r, r), RQ_SPECIAL(olt_sys_ptp_adjust_set, 1, 2),
        RQ_REC(0, olt_sys_ctrl_get), RQ_NONE(1, olt_sys_ctrl_set),
        // management
        RQ_REC(0, olt_mgmt_pers_get), RQ_NONE(1, olt_mgmt_sys_reset), RQ_REC(0, olt_mgmt_gpio_cfg_get),
        RQ_REC(1, olt_mgmt_gpio_cfg_set), RQ_SPECIAL(olt_mgmt_gpio_data_get, r, r),
        RQ_NONE(2, olt_mgmt_gpio_data_set), RQ_REC(0, olt_mgmt_gpio_int_get),
        RQ_NONE(1, olt_mgmt_gpio_int_set), RQ_REC(2, olt_mgmt_mem32_get), RQ_REC(2, olt_mgmt_mem32_set),
        RQ_REC(2, olt_mgmt_cfg_u32_get),
        RQ_SPECIAL(olt_mgmt_cfg_raw_get, w[0], w[1], w[2], w[3], r, r, r),
        RQ_REC(4, olt_mgmt_i2c_read), RQ_REC(4, olt_mgmt_i2c_write), RQ_REC(2, olt_mgmt_mdio_data_get),
        RQ_SCALAR(2, olt_mgmt_mdio_data_set), RQ_NONE(0, olt_mgmt_sys_disable),
        RQ_NONE(0, olt_mgmt_sys_enable), RQ_NONE(2, olt_mgmt_frame_ddr_test),
        RQ_SPECIAL(olt_mgmt_syslog_enable, w[0]), RQ_NONE(0, olt_mgmt_flash_test),
        RQ_REC(0, olt_mgmt_ddr_training_cfg_get), RQ_NONE(0, olt_mgmt_frame_ddr_loopback_test),
        // application
        RQ_REC(0, olt_app_cfg_get), RQ_REC(1, olt_app_cfg_set), RQ_NONE(3, olt_app_oam_loop_set),
        RQ_SPECIAL(olt_app_oam_send, w[0], w[1], r, uint16_t(w[2])), RQ_REC(2, olt_app_oam_info_get),
        RQ_REC(2, olt_app_oam_stats_get), RQ_NONE(3, olt_app_oam_stats_clear),
        RQ_REC(2, olt_app_oam_info_set), RQ_REC(0, olt_app_ptp_gps_cfg_get),
        RQ_REC(0, olt_app_ptp_gps_cfg_set), RQ_NONE(1, olt_app_oam_pon_giveup),
        RQ_REC(1, olt_app_oam_llid_giveup), RQ_NONE(1, olt_app_oam_pon_activate),
        RQ_REC(1, olt_app_crypto_cfg_get), RQ_REC(1, olt_app_crypto_cfg_set),
        RQ_REC(2, olt_app_crypto_llid_enable_get), RQ_SCALAR(2, olt_app_crypto_llid_enable_set),
        RQ_REC(0, olt_app_ptp_8021as_trigger_set), RQ_SPECIAL(olt_app_ptp_pon_cfg_get, w[0], r),
        RQ_SPECIAL(olt_app_ptp_pon_cfg_set, w[0], w[1], r),
        // MPCP
        RQ_REC(2, olt_mpcp_cfg_set), RQ_REC(1, olt_mpcp_cfg_get),
        RQ_SPECIAL(olt_mpcp_dereg_mac_set, w[0], r, w[1]), RQ_NONE(3, olt_mpcp_dereg_llid_set),
        RQ_REC(2, olt_mpcp_mac_llid_get), RQ_REC(2, olt_mpcp_mac_llid_set),
        RQ_REC(1, olt_mpcp_mac_llid_pon_get), RQ_NONE(1, olt_mpcp_mac_llid_flush_set),
        // port
        RQ_REC(1, olt_port_pon_stats_get), RQ_REC(1, olt_port_ingress_behavior_get),
        RQ_REC(2, olt_port_ingress_behavior_set), RQ_REC(1, olt_port_egress_behavior_get),
        RQ_REC(2, olt_port_egress_behavior_set), RQ_REC(1, olt_port_pon_mac_get),
        RQ_REC(2, olt_port_pon_mac_set), RQ_REC(1, olt_port_pon_phy_get), RQ_REC(2, olt_port_pon_phy_set),
        RQ_REC(1, olt_port_ge_mac_get), RQ_REC(2, olt_port_ge_mac_set), RQ_REC(1, olt_port_ge_phy_get),
        RQ_REC(2, olt_port_ge_phy_set), RQ_REC(1, olt_port_ge_stats_get), RQ_REC(1, olt_port_xaui_mac_get),
        RQ_REC(2, olt_port_xaui_mac_set), RQ_REC(1, olt_port_xaui_stats_get),
        RQ_REC(1, olt_port_pon_laser_get), RQ_REC(2, olt_port_pon_laser_set),
        RQ_REC(1, olt_port_xaui_phy_get), RQ_REC(2, olt_port_xaui_phy_set),
        // LLID
        RQ_REC(2, olt_llid_stats_get), RQ_REC(2, olt_llid_ingress_behavior_get),
        RQ_REC(3, olt_llid_ingress_behavior_set), RQ_REC(5, olt_llid_ingress_behavior_mset),
        // traffic engineering
        RQ_REC(0, olt_te_cfg_get), RQ_REC(1, olt_te_cfg_set), RQ_REC(1, olt_te_wred_drop_get),
        RQ_REC(1, olt_te_wred_drop_set), RQ_REC(1, olt_te_port_rate_get), RQ_REC(2, olt_te_port_rate_set),
        RQ_REC(2, olt_te_to_cpu_rate_get), RQ_REC(2, olt_te_to_cpu_rate_set), RQ_REC(0, olt_te_mirr_rate_get),
        RQ_REC(1, olt_te_mirr_rate_set), RQ_REC(1, olt_te_grp_police_get), RQ_REC(1, olt_te_grp_police_set),
        RQ_REC(1, olt_te_isp_trtcm_get), RQ_REC(1, olt_te_isp_trtcm_set), RQ_REC(1, olt_te_flow_trtcm_get),
        RQ_REC(1, olt_te_flow_trtcm_set), RQ_REC(1, olt_te_port_spec_get), RQ_REC(2, olt_te_port_spec_set),
        RQ_REC(2, olt_te_wred_stats_get), RQ_REC(1, olt_te_port_stats_get),
        RQ_REC(2, olt_te_to_cpu_stats_get), RQ_REC(1, olt_te_grp_stats_get), RQ_REC(1, olt_te_isp_stats_get),
        RQ_REC(1, olt_te_flow_stats_get),
        // QoS
        RQ_REC(0, olt_qos_cfg_get), RQ_REC(1, olt_qos_cfg_set), RQ_REC(3, olt_qos_8021p_get),
        RQ_REC(3, olt_qos_8021p_set), RQ_REC(2, olt_qos_8021p_te_remark_get),
        RQ_REC(2, olt_qos_8021p_te_remark_set), RQ_REC(3, olt_qos_dscp_get), RQ_REC(3, olt_qos_dscp_set),
        RQ_REC(2, olt_qos_dscp_te_remark_get), RQ_REC(2, olt_qos_dscp_te_remark_set),
        RQ_REC(3, olt_qos_tc_get), RQ_REC(3, olt_qos_tc_set), RQ_REC(2, olt_qos_tc_te_remark_get),
        RQ_REC(2, olt_qos_tc_te_remark_set), RQ_REC(1, olt_qos_te_remark_enable_get),
        RQ_SCALAR(1, olt_qos_te_remark_enable_set), RQ_REC(2, olt_qos_cos_remap_get),
        RQ_REC(2, olt_qos_cos_remap_set),
        // scheduler
        RQ_REC(0, olt_sched_cfg_get), RQ_REC(1, olt_sched_cfg_set), RQ_REC(1, olt_sched_port_stats_get),
        RQ_REC(1, olt_sched_port_cfg_get), RQ_REC(2, olt_sched_port_cfg_set),
        RQ_REC(2, olt_sched_onu_cfg_get), RQ_REC(2, olt_sched_onu_cfg_set),
        // classification
        RQ_REC(0, olt_cls_cfg_get), RQ_REC(1, olt_cls_cfg_set), RQ_REC(3, olt_cls_s_rule_get),
        RQ_REC(4, olt_cls_s_rule_set), RQ_REC(1, olt_cls_g_rule_get), RQ_REC(2, olt_cls_g_rule_set),
        RQ_REC(5, olt_cls_s_rule_mset),
        // subscriber
        RQ_REC(0, olt_sub_cfg_get), RQ_REC(1, olt_sub_cfg_set), RQ_REC(1, olt_sub_ingress_behavior_get),
        RQ_REC(2, olt_sub_ingress_behavior_set), RQ_REC(1, olt_sub_egress_behavior_get),
        RQ_REC(2, olt_sub_egress_behavior_set), RQ_REC(1, olt_sub_pon_def_get),
        RQ_SCALAR(1, olt_sub_pon_def_set), RQ_REC(1, olt_sub_up_rule_get),
        RQ_SPECIAL(olt_sub_up_rule_set, w[0], r, 9), RQ_REC(1, olt_sub_dn_rule_zone_get),
        RQ_SPECIAL(olt_sub_dn_rule_zone_set, w[0], r, 9), RQ_REC(1, olt_sub_dn_rule_add),
        RQ_SPECIAL(olt_sub_dn_rule_del, w[0], r, 9), RQ_SPECIAL(olt_sub_dn_rule_get, w[0], r, r),
        RQ_SPECIAL(olt_sub_dn_rule_get_next, w[0], r, r), RQ_SPECIAL(olt_sub_vlan_rule_get, r, r),
        RQ_REC(0, olt_sub_vlan_rule_add), RQ_REC(0, olt_sub_vlan_rule_del),
        RQ_SPECIAL(olt_sub_vlan_rule_get_next, r, r), RQ_NONE(1, olt_sub_rule_clr),
        RQ_REC(4, olt_sub_egress_behavior_mset), RQ_REC(4, olt_sub_ingress_behavior_mset),
        // VLAN
        RQ_REC(2, olt_vlan_fib_get), RQ_REC(3, olt_vlan_fib_set), RQ_REC(1, olt_vlan_isp_get),
        RQ_REC(2, olt_vlan_isp_set), RQ_REC(2, olt_vlan_nni_table_get), RQ_REC(3, olt_vlan_nni_table_set),
        RQ_REC(1, olt_vlan_port_bmp_get), RQ_SCALAR(1, olt_vlan_port_bmp_set),
        RQ_REC(1, olt_vlan_qinq_nni_svid_get), RQ_SCALAR(1, olt_vlan_qinq_nni_svid_set),
        RQ_REC(2, olt_vlan_qinq_dn_get), RQ_SCALAR(2, olt_vlan_qinq_dn_set),
        RQ_SPECIAL(olt_vlan_qinq_dn_range_get, w[0], r, r, r, r),
        RQ_SPECIAL(olt_vlan_qinq_dn_range_set, w[0], 1, 2, 3, 4), RQ_REC(2, olt_vlan_qinq_up_get),
        RQ_REC(3, olt_vlan_qinq_up_set), RQ_SPECIAL(olt_vlan_pon_sd_table_get, w[0], r, r),
        RQ_SPECIAL(olt_vlan_pon_sd_table_set, w[0], 7, w[1], r),
        RQ_SPECIAL(olt_vlan_pon_md_table_get, w[0], w[1], w[2], r, r),
        RQ_SPECIAL(olt_vlan_pon_md_table_set, w[0], w[1], w[2], w[3], r, r),
        RQ_REC(0, olt_vlan_cfg_get), RQ_REC(1, olt_vlan_cfg_set), RQ_REC(4, olt_vlan_nni_table_mset),
        // forwarding table
        RQ_REC(0, olt_l2_fdb_cfg_get), RQ_REC(1, olt_l2_fdb_cfg_set), RQ_REC(1, olt_l2_fdb_port_limit_get),
        RQ_SCALAR(1, olt_l2_fdb_port_limit_set), RQ_REC(1, olt_l2_fdb_port_counter_get),
        RQ_SCALAR(1, olt_l2_fdb_port_counter_set), RQ_REC(1, olt_l2_fdb_sub_limit_get),
        RQ_SPECIAL(olt_l2_fdb_sub_limit_set, w[0], kScalar, 9), RQ_REC(1, olt_l2_fdb_sub_counter_get),
        RQ_SCALAR(1, olt_l2_fdb_sub_counter_set), RQ_REC(1, olt_l2_fdb_flush_set),
        RQ_SPECIAL(olt_l2_fdb_table_get, w[0], r, r), RQ_SPECIAL(olt_l2_fdb_adv_get, w[0], r, r),
        RQ_SPECIAL(olt_l2_fdb_entry_get, r, r), RQ_REC(0, olt_l2_fdb_entry_add),
        RQ_REC(0, olt_l2_fdb_entry_del), RQ_REC(0, olt_l2_fdb_srch_get), RQ_REC(0, olt_l2_fdb_srch_set),
        RQ_SPECIAL(olt_l2_fdb_srch_entry_get, w[0], w[1], r, r, r),
        // point-to-point
        RQ_REC(0, olt_p2p_cfg_get), RQ_REC(1, olt_p2p_cfg_set), RQ_REC(2, olt_p2p_entry_get),
        RQ_REC(3, olt_p2p_entry_set),
        // authorisation lists
        RQ_REC(1, olt_auth_whitelist_mode_get), RQ_SCALAR(1, olt_auth_whitelist_mode_set),
        RQ_REC(1, olt_auth_whitelist_add), RQ_REC(1, olt_auth_whitelist_del),
        RQ_REC(1, olt_auth_blacklist_add), RQ_REC(1, olt_auth_blacklist_del), RQ_NONE(2, olt_auth_flush_set),
        // encryption
        RQ_REC(2, olt_crypto_llid_enable_get), RQ_NONE(3, olt_crypto_llid_enable_set),
        RQ_REC(1, olt_crypto_pon_dbg_get), RQ_REC(1, olt_crypto_pon_cfg_get), RQ_REC(2, olt_crypto_pon_cfg_set),
        RQ_REC(3, olt_crypto_llid_key_get), RQ_REC(3, olt_crypto_llid_key_set),
        RQ_REC(2, olt_crypto_llid_sw_enable_get), RQ_SCALAR(2, olt_crypto_llid_sw_enable_set),
        RQ_REC(2, olt_crypto_llid_key_active_id_get),
        // DBA
        RQ_REC(2, olt_dba_upstream_sla_cfg_get), RQ_REC(2, olt_dba_upstream_sla_cfg_set),
        RQ_REC(1, olt_dba_cfg_get), RQ_REC(1, olt_dba_cfg_set),
        // optical monitoring
        RQ_REC(1, olt_om_opm_trigger_set), RQ_NONE(1, olt_om_opm_cancel_set), RQ_REC(1, olt_om_opm_status_get),
        RQ_REC(3, olt_om_lol_mode_set), RQ_SPECIAL(olt_om_lao_mode_set, w[0], 1, r),
        RQ_REC(1, olt_om_opm_trigger_get), RQ_REC(3, olt_om_lol_mode_get),
        // protection switching
        RQ_REC(1, olt_psg_pon_cfg_get), RQ_REC(2, olt_psg_pon_cfg_set), RQ_NONE(1, olt_psg_pon_giveup),
        RQ_NONE(1, olt_psg_pon_restore), RQ_NONE(2, olt_psg_pon_remote_sync), RQ_REC(2, olt_psg_llid_info_get),
        RQ_REC(2, olt_psg_llid_info_set), RQ_REC(1, olt_psg_pon_status_get), RQ_REC(1, olt_psg_llid_giveup),
        RQ_NONE(1, olt_psg_pon_activate), RQ_REC(1, olt_psg_miss_report_enable),
        // packets
        RQ_REC(1, olt_pkt_cfg_set), RQ_REC(0, olt_pkt_cfg_get),
    };
    // The reference stays valid until static objects are destroyed at exit, so callers may keep
    // pointers to entries; the table is const and never grows.
    return t;
}
// clang-format on

} // namespace reqt
