// Field tables of the chip request records, their sub-records and the event payloads, and the
// named converters made from them.
#include "sdk/api/sdk_data_xlat.h"

#include "sdk/api/sc_fields.h"
#include "sdk/api/sdk_xlat_internal.h"

namespace sdk_xlat {
namespace {

using namespace scf;

// A record with a fixed layout, and one with no multi-byte field (it travels unchanged).
#define REC(n, size, ...)                                                                          \
    constexpr field F_##n[] = {__VA_ARGS__};                                                       \
    constexpr layout L_##n{F_##n};                                                                 \
    constexpr record R_##n{#n, size, &L_##n};
// Only the value is left alone here. The record keeps the default KEY_WORDS rule, so the u32 words
// of the key in front of it are still converted, and the size is still recorded for callers that
// look it up by id.
#define REC0(n, size)                                                                              \
    constexpr layout L_##n{};                                                                      \
    constexpr record R_##n{#n, size, &L_##n};
// For layouts used inside others, as keys or as event payloads, where no request record of that
// name is wanted. REC defines L_ and F_ names too, so one name cannot be given to both macros. A
// layout has to stand above the first sub() that names it.
#define LAYOUT(n, ...)                                                                             \
    constexpr field F_##n[] = {__VA_ARGS__};                                                       \
    constexpr layout L_##n{F_##n};

// Sub-records.
LAYOUT(olt_police_cfg, u16(police::scale), u16(police::burst), u32(police::units))
LAYOUT(cs_shaper_cfg, u16(shaper::scale), u16(shaper::burst), u32(shaper::units))
LAYOUT(cs_sched_sub_cfg, u16(0), sub(4, L_cs_shaper_cfg))
LAYOUT(olt_cs_police_stats, u64(0), u64(8))
LAYOUT(olt_cs_cls_vlan, u32(4), u16(10))
LAYOUT(olt_cs_cls_fib, u16(cls_fib::set_vid), u16(cls_fib::fwd), u16(cls_fib::flow))

// Classifier key: byte 0 chooses how the two 16-byte fields at 40 and 60 are read.
constexpr field F_cls_key_always[] = {u32(cls_key::mask),      u16(cls_key::vid_top),
                                      u16(cls_key::vid_inner), u16(cls_key::l4_ports, 4),
                                      u32(cls_key::zero92),    u32(cls_key::zero96)};
// Eight u16 swaps cover the 16 bytes of each field and keep the 2-byte groups in their places.
// Four u32 swaps would cover the same bytes but exchange neighbouring groups.
constexpr field F_cls_key_wide[] = {u16(cls_key::ip1, 8), u16(cls_key::ip2, 8)};
// Only the first 4 bytes of each 16-byte field are converted in this form. Bytes 44-55 and 64-75
// keep whatever they hold.
constexpr field F_cls_key_narrow[] = {u32(cls_key::ip1), u32(cls_key::ip2)};
// Value 1 picks the wide form. The -1 entry takes any other value, so 0 and 2 both read as narrow
// and no key is left with its address fields unconverted.
constexpr variant V_cls_key[] = {{1, F_cls_key_wide}, {-1, F_cls_key_narrow}};
// The selector is a single byte and is in none of the field lists, so it reads the same before and
// after conversion. That lets one table serve both directions.
constexpr layout L_olt_cs_cls_key{F_cls_key_always, cls_key::type, V_cls_key};

// Classifier rule: byte 1 is the kind and chooses the body at 4-203.
constexpr field F_cls_rule_always[] = {sub(cls_rule::fib_at(0), L_olt_cs_cls_fib),
                                       sub(cls_rule::fib_at(1), L_olt_cs_cls_fib)};
// Only the first key is converted. The place of the second key keeps its bytes as they are, so
// nothing in a one-key rule may rely on it being swapped.
constexpr field F_cls_rule_key[] = {sub(cls_rule::key_at(0), L_olt_cs_cls_key)};
// Each embedded key has its own selector at its own byte 0, so one rule can hold a wide key and a
// narrow one, and each is converted by its own form.
constexpr field F_cls_rule_two_keys[] = {sub(cls_rule::key_at(0), L_olt_cs_cls_key),
                                         sub(cls_rule::key_at(1), L_olt_cs_cls_key)};
// Entry i starts at 4 + 12 x i, with its u32 at +4 and its u16 at +10. The last one, entry 15,
// starts at 184 and has its u16 at 194-195, so the list ends inside the body. All 16 entries are
// converted, used or not, because no count is consulted.
constexpr field F_cls_rule_vlans[] = {sub(4, L_olt_cs_cls_vlan, 16, 12)};
// Kinds 0 and 3 share the one-key form. There is no -1 entry, so for kind 4 or more the body stays
// unconverted and only the two fields lists' common part, the fib entries, is swapped.
constexpr variant V_cls_rule[] = {
    {0, F_cls_rule_key}, {3, F_cls_rule_key}, {1, F_cls_rule_two_keys}, {2, F_cls_rule_vlans}};
// The two fib entries are converted for every kind, and the body by the kind byte. Three records
// below point at this layout, so a change here alters the set, get and mset forms together.
constexpr layout L_cls_rule{F_cls_rule_always, cls_rule::two_keys, V_cls_rule};

// Upstream subscriber rule: byte 12 is the type.
constexpr field F_up_always[] = {u16(sub_up_rule::dst_sub), u16(22)};
// Type 0 has a single u16 in front of the type byte, and bytes 2-11 are left as they are.
constexpr field F_up_0[] = {u16(0)};
// The u16 at 5 covers bytes 5-6, so it is not aligned. Bytes 4 and 7 beside it are single bytes
// and must stay in place, which rules out widening this to a u32 at 4.
constexpr field F_up_1[] = {u16(2), u16(5), u32(8)};
constexpr field F_up_2[] = {u16(sub_up_rule::inner_vid), u16(sub_up_rule::top_vid), u16(10)};
// Four u16 fields fill bytes 0-7, and bytes 8-11 stay unchanged. Type 1 holds a u32 at 8, so a
// wrong type byte converts a different set of bytes without any error.
constexpr field F_up_3[] = {u16(0), u16(2), u16(4), u16(6)};
// No catch-all entry: a type of 4 or more gets only the fields of F_up_always converted, and the
// rest of the rule travels as it is.
constexpr variant V_up[] = {{0, F_up_0}, {1, F_up_1}, {2, F_up_2}, {3, F_up_3}};
// The type byte has to be set before a rule is converted for sending, since it decides which of
// the preceding bytes are swapped.
constexpr layout L_up_rule{F_up_always, sub_up_rule::type, V_up};

// Downstream subscriber rule: byte 17 is the type of bytes 0-15; the u16 at 26 is converted
// in a value, not in a key.
constexpr field F_dn_0[] = {u16(0), u16(2), u16(4), u32(12)};
// Differs from type 0 in the middle: the u16 fields are at 6 and 8 instead of 4, so bytes 4-5 and
// 10-11 stay as they are. The u32 at 12 is common to both.
constexpr field F_dn_1[] = {u16(0), u16(2), u16(6), u16(8), u32(12)};
// Here the u16 at 14 stands where types 0 and 1 have the second half of a u32 at 12. With bytes C
// D at 14-15, this type gives D C in the same place, while type 0 would move them to 12-13.
constexpr field F_dn_2[] = {u16(0), u16(sub_dn_rule::port), u16(sub_dn_rule::inner_vid),
                            u16(sub_dn_rule::top_vid), u16(14)};
// Six u16 fields fill bytes 0-11. Unlike the other types, this one converts nothing in bytes
// 12-15.
constexpr field F_dn_3[] = {u16(0), u16(2), u16(4), u16(6), u16(8), u16(10)};
// A type of 4 or more matches no entry, so bytes 0-15 are then left unconverted.
constexpr variant V_dn[] = {{0, F_dn_0}, {1, F_dn_1}, {2, F_dn_2}, {3, F_dn_3}};
// The always-converted list is empty: this layout is only the part of the rule that depends on the
// type, kept apart so that the value layout and the key layout can both embed it.
constexpr layout L_dn_rule_body{{}, sub_dn_rule::type, V_dn};
// The body sits at offset 0, so its selector is byte 17 of the value itself. The subscriber field
// is added here, outside the shared body, which is what keeps it out of the key.
constexpr field F_dn_rule[] = {sub(0, L_dn_rule_body), u16(sub_dn_rule::sub)};
constexpr layout L_dn_rule{F_dn_rule};
// A u32 word comes first and moves the rule by 4 bytes: its type is at key byte 21, and the u32 of
// a type 0 rule at key byte 16. Offsets inside the body are relative to the embedded rule, so they
// need no change.
constexpr field F_dn_key[] = {u32(0), sub(4, L_dn_rule_body)};
constexpr layout L_dn_key{F_dn_key};
// Only the first 4 bytes are converted. As a key layout it leaves any bytes behind that word
// untouched.
constexpr field F_one_word[] = {u32(0)};
constexpr layout L_one_word{F_one_word};

// Serves as both value and key of the VLAN rule lookups, so the two copies are always converted
// alike. Bytes 0-1 and 6-7 are in no field and are not swapped.
LAYOUT(vlan_rule, u16(2), u16(4), u16(8), u16(10))
LAYOUT(fdb_entry, u16(fdb_entry::age), u16(fdb_entry::vid), u16(fdb_entry::key))

// Counted forwarding-table search list: u16, u16 count, then count entries from 4.
constexpr field F_srch_entry[] = {u16(0), u16(2)};
// The arguments after the empty variant list are the count offset 2, list offset 4 and stride 24.
// A count of 3 gives entries at 4, 28 and 52, ending at 76. The count is also one of the swapped
// fields, so its host value is there before a conversion to network order but only after one from
// it. Read at the wrong moment, 3 becomes 768.
constexpr layout L_srch_entry{F_srch_entry, -1, {}, 2, 4, 24, &L_fdb_entry};

// No fields, no selector and no list. As a key layout it also switches off the word conversion
// that the default key rule would do.
constexpr layout L_nothing{};

// Records.
REC(olt_sys_ptp_cfg, 36, u16(2, 17))
REC0(olt_sys_cfg, 12)
REC(olt_sys_mirr_ptn, 8, u16(2))
REC(olt_sys_mirr, 24, u16(0), u16(2), u16(8), u16(14), u16(18))
REC0(olt_sys_lag, 8)
REC(olt_sys_redirect, 2, u16(0))
REC0(olt_sys_log, 0)
REC0(olt_sys_clock_reset, 0)
REC0(olt_sys_clock_get, 4)
REC0(olt_sys_ptp_gps_trig, 0)
REC(olt_sys_ptp_adjust, 8, u32(0), u32(4))
REC(olt_sys_ctl, 4, u32(0))
REC(olt_mgmt_cfg, 0, u16(0), u16(2))
REC(olt_mgmt_pers, 32, u32(0), u32(12, 4))
REC0(olt_mgmt_sys_reset, 0)
REC0(olt_mgmt_gpio_cfg, 32)
REC0(olt_mgmt_gpio_data, 4)
REC0(olt_mgmt_gpio_int, 4)
REC(olt_mgmt_mem32, 1024, u32(0, 256))
REC0(olt_mgmt_state, 0)
REC0(olt_mgmt_download, 0)
REC(olt_mgmt_cfg_u32, 4, u32(0))
REC(olt_mgmt_cfg_raw, 0, u16(0))
REC0(olt_mgmt_i2c, 0)
REC(olt_mgmt_mdio_data, 2, u16(0))
REC0(olt_mgmt_sys_disable, 0)
REC0(olt_mgmt_sys_enable, 0)
REC(olt_mgmt_ddr_training_cfg_get, 8, u16(0), u16(6))
REC0(olt_app_cfg, 4)
REC0(olt_app_oam_loop, 0)
REC0(olt_app_oam_send, 0)
REC(olt_app_oam_info, 44, u16(38))
REC(olt_app_oam_stats, 136, u64(0, 17))
REC0(olt_app_oam_stats_clear, 0)
REC0(olt_app_ptp_gps_cfg, 4)
REC0(olt_app_oam_pon_giveup, 0)
REC(olt_app_oam_llid_giveup, 16, u32(0, 4))
REC0(olt_app_oam_pon_activate, 0)
REC(olt_app_crypto_cfg, 4, u16(2))
REC(olt_app_crypto_llid_enable, 4, u32(0))
REC(olt_app_ptp_8021as_trigger, 28, u16(0), u16(2), u32(4), u32(8), u16(12, 6), u32(24))
REC(olt_app_ptp_pon_cfg, 48, u32(0, 4), u16(24), u16(26), f64(32), u64(40))
REC(olt_mpcp_cfg, mpcp_cfg::size, u16(mpcp_cfg::timer_a), u16(mpcp_cfg::timer_b), u16(6), u16(8),
    u16(12), u16(14), u16(24), u16(30))
REC0(olt_mpcp_dereg_mac, 6)
REC0(olt_mpcp_dereg_llid, 0)
REC0(olt_mpcp_mac_llid, 6)
REC0(olt_mpcp_mac_llid_pon, 768)
REC0(olt_mpcp_mac_llid_flush, 0)
REC(olt_evt_cfg, 36, u16(0, 16))
REC0(olt_syslog_enable, 0)
REC(olt_psg_pon_cfg, psg_pon::size, u32(psg_pon::hold))
REC0(olt_psg_pon_giveup, 0)
REC0(olt_psg_pon_restore, 0)
REC0(olt_psg_pon_remote_sync, 0)
REC(olt_psg_llid_info, 12, u16(6))
REC0(olt_psg_pon_status, 4)
REC(olt_psg_llid_giveup, 16, u32(0, 4))
REC0(olt_psg_pon_activate, 0)
REC(psg_miss_report_enable, 16, u32(0, 4))
REC(olt_te_cfg, 40, u16(10), u16(12), u16(14), u16(20), u16(36), u16(38))
REC0(olt_te_wred_drop, 128)
REC(olt_te_port_rate, te_port_rate::size,
    sub(te_port_rate::police, L_olt_police_cfg, 21, police::size))
REC(olt_te_to_cpu_rate, 8, u16(0), u16(2), u32(4))
REC(olt_te_mirr_rate, 40, sub(0, L_olt_police_cfg, 5, 8))
REC(olt_te_grp_police, 8, u16(0), u16(2), u32(4))
REC(olt_te_isp_trtcm, 16, sub(0, L_olt_police_cfg), sub(8, L_olt_police_cfg))
REC(olt_te_flow_trtcm, trtcm::size, sub(trtcm::committed, L_olt_police_cfg),
    sub(trtcm::peak, L_olt_police_cfg))
REC0(olt_te_spec_cfg, 64)
REC0(olt_te_wred_stats, 0)
REC(olt_te_port_stats, 336, sub(0, L_olt_cs_police_stats, 21, 16))
REC(olt_te_to_cpu_stats, 16, u64(0), u64(8))
REC(olt_te_grp_stats, 16, u64(0), u64(8))
REC(olt_te_isp_stats, 32, u64(0), u64(8), u64(16), u32(24), u32(28))
REC(olt_te_flow_stats, 32, u64(0), u64(8), u64(16), u32(24), u32(28))
REC0(olt_qos_cfg, 3)
REC0(olt_qos_8021p, 0)
REC0(olt_qos_8021p_te_remark, 0)
REC0(olt_qos_dscp, 0)
REC0(olt_qos_dscp_te_remark, 0)
REC0(olt_qos_tc, 0)
REC0(olt_qos_tc_te_remark, 0)
REC0(olt_qos_te_remark_enable, 1)
REC0(olt_qos_cos_remap, 0)
REC0(olt_sched_cfg, 20)
REC(olt_sched_port_stats, 40, u32(16, 6))
REC(olt_sched_port_cfg, sched_port::size, u16(sched_port::word4), u16(sched_port::word6),
    sub(sched_port::shaper, L_cs_shaper_cfg), sub(sched_port::shaper_b, L_cs_shaper_cfg))
REC(olt_sched_onu_cfg, sched_onu::size, sub(sched_onu::shaper, L_cs_shaper_cfg),
    u16(sched_onu::queues_on),
    sub(sched_onu::sub, L_cs_sched_sub_cfg, sched_onu::sub_n, sched_onu::sub_size))
REC0(olt_voq_mode, 0)
REC(olt_voq_ibm_cfg, 0, u16(0, 6))
REC(olt_voq_imb_stats, 0, u16(0), u16(2), u16(4), u32(8, 12))
REC(olt_voq_ebm_cfg, 0, u16(6), u16(8), u16(12, 41))
REC0(olt_voq_ebm_max_buf, 0)
REC(olt_voq_ebm_stats, 0, u16(0, 4), u32(8, 6))
REC(olt_cls_cfg, cls_cfg::size, u16(cls_cfg::ether_types, cls_cfg::ether_types_n))
REC(olt_dba_upstream_sla_cfg, dba_sla::size, u32(dba_sla::fir), u32(dba_sla::cir),
    u32(dba_sla::pir), u16(dba_sla::weight), u16(dba_sla::word14))
REC(olt_dba_cfg, dba_cfg::size, u32(dba_cfg::cycle), u32(dba_cfg::grant))
REC(olt_llid_stats, 80, u64(0), u32(8, 6), u64(32), u32(40, 8))
REC(olt_llid_ingress_behavior, llid_ingress::size, u16(llid_ingress::pvid, 4, 4))
REC(olt_llid_ingress_behavior_mset, llid_ingress::size, u16(llid_ingress::pvid, 4, 4))
REC(olt_port_pon_stats, 152, u32(0, 6), u64(24), u32(32, 15), u64(92), u32(100, 13))
REC(olt_port_ingress_behavior, port_ingress::size, u16(port_ingress::word52))
REC0(olt_port_egress_behavior, 8)
REC(olt_port_pon_mac, pon_mac::size, u16(pon_mac::mtu), u16(pon_mac::word2), u16(pon_mac::word24),
    u16(pon_mac::word26))
REC0(olt_port_pon_phy, 12)
REC(olt_port_ge_mac, ge_mac::size, u16(ge_mac::mtu), u16(ge_mac::word14), u16(ge_mac::word16))
REC(olt_port_ge_phy, 20, u32(8), u32(12), u32(16))
REC(olt_port_ge_stats, 160, u32(0, 33), u64(136), u64(144), u64(152))
REC(olt_port_xaui_mac, xaui_mac::size, u16(xaui_mac::mtu), u16(xaui_mac::word16),
    u16(xaui_mac::word18), u16(xaui_mac::word22))
REC(olt_port_xaui_stats, 328, u64(0, 41))
REC0(olt_port_pon_laser, 4)
REC0(olt_port_xaui_phy, 12)
REC(olt_vlan_fib, vlan_fib::size, u16(vlan_fib::word0), u16(vlan_fib::members),
    u16(vlan_fib::word10), u16(vlan_fib::word20))
REC(olt_vlan_isp, 12, u16(0))
REC(olt_vlan_nni_table, vlan_nni::size, u16(vlan_nni::ports), u16(vlan_nni::vid),
    u16(vlan_nni::vid_b))
REC(olt_vlan_port_bmp, 4, u32(0))
REC(olt_vlan_qinq_nni_svid, 2, u16(0))
REC(olt_vlan_qinq_dn, 4, u32(0))
REC(olt_vlan_qinq_dn_range, 8, u16(0, 4))
REC(olt_vlan_qinq_up, 36, u16(2, 9, 4))
REC(olt_vlan_pon_sd_table, 28, u16(0), u16(6), u16(16), u16(18))
REC(olt_vlan_pon_md_table, vlan_md::match_size + vlan_md::act_size, u16(vlan_md::m_vid_lo),
    u16(vlan_md::m_vid_hi), u16(vlan_md::act_at(vlan_md::a_p2p)),
    u16(vlan_md::act_at(vlan_md::a_vid)), u16(vlan_md::act_at(vlan_md::a_vid_b)))
REC(olt_vlan_cfg, 48, u16(4, 7), u16(38), u16(40))
REC(olt_vlan_nni_mtable, vlan_nni::size, u16(vlan_nni::ports), u16(vlan_nni::vid),
    u16(vlan_nni::vid_b))
REC(olt_sub_cfg, 12, u16(2, 5))
REC(olt_sub_ingress_behavior, sub_ingress::size, u16(sub_ingress::up_cls_first),
    u16(sub_ingress::word14), u16(sub_ingress::nni_port), u16(sub_ingress::pvid))
REC(olt_sub_egress_behavior, sub_egress::size, u16(sub_egress::word0),
    u16(sub_egress::dn_cls_first))
REC(olt_sub_pon_def, 2, u16(0))
REC0(olt_sub_dn_rule_zone, 2)
// The key of a VLAN rule lookup is itself a rule.
constexpr record R_olt_sub_vlan_rule{"olt_sub_vlan_rule", 12, &L_vlan_rule, KEY_LAYOUT,
                                     &L_vlan_rule};
// Same value offsets as vlan_rule, but the key follows the default u32 word rule instead of being
// a rule itself. The offsets are written out again here, so a change to the rule's format has to
// be made in both places.
REC(olt_sub_vlan_rule_del, 12, u16(2), u16(4), u16(8), u16(10))
constexpr record R_olt_sub_vlan_rule_get_next{"olt_sub_vlan_rule_get_next", 12, &L_vlan_rule,
                                              KEY_LAYOUT, &L_vlan_rule};
REC0(olt_sub_dn_rule_clr, 0)
REC(olt_sub_egress_behavior_mset, sub_egress::size, u16(sub_egress::word0),
    u16(sub_egress::dn_cls_first))
REC(olt_sub_ingress_behavior_mset, sub_ingress::size, u16(sub_ingress::up_cls_first),
    u16(sub_ingress::word14), u16(sub_ingress::nni_port), u16(sub_ingress::pvid))
REC(olt_l2_fdb_cfg, fdb_cfg::size, u32(fdb_cfg::age, 5), u16(fdb_cfg::cap), u16(fdb_cfg::word42))
REC(olt_l2_fdb_port_limit, 4, u32(0))
REC(olt_l2_fdb_port_counter, 4, u32(0))
REC(olt_l2_fdb_sub_limit, 4, u32(0))
REC(olt_l2_fdb_sub_counter, 4, u32(0))
REC(olt_l2_fdb_flush, fdb_flush::size, u16(fdb_flush::port_last, 6))
REC(olt_l2_fdb_table, 26, u16(0), u16(10), u16(14), u16(24))
// Key: u32 words, then a MAC address.
constexpr record R_olt_l2_fdb_adv{"olt_l2_fdb_adv", fdb_entry::size, &L_fdb_entry,
                                  KEY_WORDS_BEFORE_MAC};
// The key is an entry too.
constexpr record R_olt_l2_fdb_entry{"olt_l2_fdb_entry", fdb_entry::size, &L_fdb_entry, KEY_LAYOUT,
                                    &L_fdb_entry};
// In the add and delete records the entry is the value and the key is plain u32 words. The lookup
// record above instead takes an entry as its key, which is why it cannot share the REC form.
REC(olt_l2_fdb_entry_add, 24, u16(8), u16(12), u16(22))
REC(olt_l2_fdb_entry_del, 24, u16(8), u16(12), u16(22))
REC(olt_l2_fdb_srch, fdb_srch::size, u16(fdb_srch::vid_lo, 8))
REC(olt_mcast_cfg, 0, u16(4), u16(12, 4))
REC(olt_mcast_pr_grp, 0, u16(10), u16(14), u32(20), u32(24))
REC(olt_mcast_fib, 0, u16(2), u16(4), u16(6))
REC(olt_mcast_def_id, 0, u16(4, 4, 6))
REC0(olt_mcast_v4_grp_add, 0)
REC0(olt_mcast_v4_grp_del, 0)
REC0(olt_mcast_v4_sa_add, 0)
REC0(olt_mcast_v4_sa_del, 0)
REC(olt_mcast_v6_grp_add, 0, u16(0, 8))
REC(olt_mcast_v6_grp_del, 0, u16(0, 8))
REC(olt_mcast_v6_sa_add, 0, u16(0, 8))
REC(olt_mcast_v6_sa_del, 0, u16(0, 8))
REC0(olt_mcast_grp_clr, 0)
REC(olt_mcast_v4_grp, 0, u32(0), u16(4), u16(6), u16(10), u32(12, 128), u16(524, 128))
REC(olt_mcast_v4_grp_get_next, 0, u32(0), u16(4), u16(6), u16(10), u32(12, 128), u16(524, 128))
REC(olt_mcast_v6_grp, 0, u16(0, 10), u16(22, 577))
REC(olt_mcast_v6_grp_get_next, 0, u16(0, 10), u16(22, 577))
REC0(olt_fec_pon_cfg, 0)
REC(olt_fec_pon_stats, 0, u32(0, 10))
REC(olt_fec_llid_enable, 0, u32(0))
REC0(olt_p2p_cfg, 10)
REC(olt_p2p_entry, 12, u16(10))
REC0(olt_auth_whitelist_mode, 1)
REC0(olt_auth_whitelist_add, 6)
REC0(olt_auth_whitelist_del, 6)
REC0(olt_auth_blacklist_add, 6)
REC0(olt_auth_blacklist_del, 6)
REC0(olt_auth_flush, 0)
REC0(olt_crypto_llid_enable, 2)
REC(olt_crypto_pon_dbg, 4, u32(0))
REC(olt_crypto_pon_cfg, crypto_pon::size, u32(crypto_pon::word4), u32(crypto_pon::rekey_ms))
REC0(olt_crypto_llid_key, 16)
REC(olt_crypto_llid_sw_enable, 4, u32(0))
REC0(olt_crypto_llid_key_active_id, 1)
REC(olt_pkt_cfg, 130, u16(12), u16(14), u16(40), u16(54), u16(56), u16(58), u16(70), u16(88),
    u16(92), u16(94), u16(98), u16(118, 6))
// Carried as it is, key included.
constexpr record R_olt_pkt_send{"olt_pkt_send", 0, &L_nothing, KEY_LAYOUT, &L_nothing};
// The window is a u32 between u16 fields and has to be swapped as one. Done as two u16 fields,
// 0x00010002 would arrive as 0x00020001.
REC(olt_om_opm_trigger, opm_trigger::size, u16(opm_trigger::llid), u16(opm_trigger::period),
    u16(opm_trigger::word6), u32(opm_trigger::window), u16(opm_trigger::start),
    u16(opm_trigger::length))
REC0(olt_om_opm_cancel, 0)
REC(olt_om_opm_status, opm_status::size, u16(opm_status::temperature, 18),
    u32(opm_status::rx_c4, 5))
REC(olt_om_lol_mode, 8, u16(0), u16(4), u16(6))
REC(olt_om_lao_mode, 16, u32(0), u16(6))

// Two 32-bit slots, each answered as a big-endian u16 in its first two bytes.
LAYOUT(olt_sys_ptp_latch, slot16(0), slot16(4))
constexpr record R_olt_sys_ptp_latch{"olt_sys_ptp_latch", 8, &L_olt_sys_ptp_latch};

// Written out instead of using REC, which would build a separate layout for each name. This and
// the next two records share L_cls_rule, and their keys are converted as plain u32 words.
constexpr record R_olt_cls_s_rule{"olt_cls_s_rule", cls_rule::size, &L_cls_rule};
constexpr record R_olt_cls_g_rule{"olt_cls_g_rule", cls_rule::size, &L_cls_rule};
constexpr record R_olt_cls_s_rule_mset{"olt_cls_s_rule_mset", cls_rule::size, &L_cls_rule};
// The key is plain u32 words, unlike the downstream rule records below, where a key can hold a
// rule.
constexpr record R_olt_sub_up_rule{"olt_sub_up_rule", sub_up_rule::size, &L_up_rule};
// The key layout stops after one word. Under KEY_WORDS every 4 bytes of the key would be reversed,
// so any bytes behind the first word would be changed too; here they travel as given.
constexpr record R_olt_sub_dn_rule_add_del{"olt_sub_dn_rule_add_del", sub_dn_rule::size, &L_dn_rule,
                                           KEY_LAYOUT, &L_one_word};
// The key holds a word and then a rule, so it cannot be swapped as words. Reversing key bytes
// 20-23 would move the rule's type from byte 21 to byte 22 and scramble its u16 fields.
constexpr record R_olt_sub_dn_rule{"olt_sub_dn_rule", sub_dn_rule::size, &L_dn_rule, KEY_LAYOUT,
                                   &L_dn_key};
// Uses the same key and value layouts as the plain lookup, so a rule can be passed on as the next
// key in the same format. The key layout ends with the rule, and bytes behind it in a longer key
// are not touched.
constexpr record R_olt_sub_dn_rule_get_next{"olt_sub_dn_rule_get_next", sub_dn_rule::size,
                                            &L_dn_rule, KEY_LAYOUT, &L_dn_key};
// The size is 0 because the length depends on the count: 4 + 24 x count bytes, so 244 for 10
// entries. The caller's value length has to cover them, as fields beyond it are not converted.
constexpr record R_olt_l2_fdb_srch_entry{"olt_l2_fdb_srch_entry", 0, &L_srch_entry};

// Event payloads.
LAYOUT(evt_sc_lnk, u32(0))
LAYOUT(evt_port_lnk, u16(0), u32(4))
LAYOUT(evt_fdb_chng, sub(0, L_fdb_entry), u32(24))
LAYOUT(evt_fdb_excd, sub(0, L_fdb_entry), u32(24), u32(28))
LAYOUT(evt_fdb_coll, sub(0, L_fdb_entry), sub(24, L_fdb_entry))
LAYOUT(evt_fdb_mv, sub(0, L_fdb_entry), sub(24, L_fdb_entry))
LAYOUT(evt_onu_reg, u16(0), u16(8), u16(10), u32(16), u32(20))
LAYOUT(evt_onu_oam, u16(0), u16(8), u32(12))
LAYOUT(evt_oam_alert, u16(0), u16(8), u16(10), u16(12), u16(16))
LAYOUT(evt_opm, u16(0), u16(4), u16(6), u32(8, 5))
LAYOUT(evt_lao, u16(0), u16(2))
LAYOUT(evt_lol, u16(0), u16(2))
LAYOUT(evt_ecc_err, u32(0, 6))
LAYOUT(evt_fiber_cut, u16(0))
LAYOUT(evt_miss_rpt, u16(0), u16(8), u32(12, 4))
LAYOUT(evt_psg_act, u16(0), u32(4, 4))
LAYOUT(evt_gpio, u32(0))
LAYOUT(evt_onu_key, u16(0), u16(2), u32(4))
LAYOUT(evt_frame_ddr, u32(0, 4))
LAYOUT(evt_loader_upgrade, u32(0))
LAYOUT(evt_flash_test, u32(0, 4))
LAYOUT(evt_sys_alter, u16(0), u16(2))
LAYOUT(evt_lock_change, u32(0), u32(4))
LAYOUT(evt_block_onu, u16(0), u16(2))
LAYOUT(evt_ddr_test, u32(0), u16(4), u16(10))

} // namespace

// Indexed by sdk_rec_id. The enum and this array expand the same list, so position and id agree
// without being kept in step by hand. The records have internal linkage, and this array is how
// other sources reach them. A listed name without an R_ record does not compile.
extern const record *const records[] = {
#define SDK_X(n) &R_##n,
    SDK_XLAT_RECORDS(SDK_X)
#undef SDK_X
};
// The array's length is known here, from its initialiser, but not from the header's declaration.
// An array edited by hand that no longer had one entry per id would stop the build instead of
// being read past its end.
static_assert(sizeof records / sizeof records[0] == SDK_REC_COUNT);

// In the order of the sub-record list. It has no end marker, so code that walks it has to take its
// bound from that same list.
extern const layout *const sub_layouts[] = {
#define SDK_X(n) &L_##n,
    SDK_XLAT_SUB_RECORDS(SDK_X)
#undef SDK_X
};

} // namespace sdk_xlat

using namespace sdk_xlat;

// The named converters: each a call of the interpreter with its record's table.
#define SDK_X(n)                                                                                   \
    void n##_hton(void *buf, uint32_t key_len, uint32_t value_len) {                               \
        convert(R_##n, buf, key_len, value_len, true);                                             \
    }                                                                                              \
    void n##_ntoh(void *buf, uint32_t key_len, uint32_t value_len) {                               \
        convert(R_##n, buf, key_len, value_len, false);                                            \
    }
// Expands at global scope, outside sdk_xlat, so that the definitions match the header's
// declarations. Both functions of a pair use the same record and differ only in the last argument,
// true for host to network, so the two directions cannot drift apart.
SDK_XLAT_RECORDS(SDK_X)
#undef SDK_X

#define SDK_X(n)                                                                                   \
    void n##_hton(void *p) {                                                                       \
        run(L_##n, static_cast<uint8_t *>(p), extent(L_##n), true);                                \
    }                                                                                              \
    void n##_ntoh(void *p) {                                                                       \
        run(L_##n, static_cast<uint8_t *>(p), extent(L_##n), false);                               \
    }
SDK_XLAT_SUB_RECORDS(SDK_X)
#undef SDK_X

#define SDK_X(n)                                                                                   \
    void n##_hton(void *payload, uint32_t len) {                                                   \
        run(L_##n, static_cast<uint8_t *>(payload), len, true);                                    \
    }                                                                                              \
    void n##_ntoh(void *payload, uint32_t len) {                                                   \
        run(L_##n, static_cast<uint8_t *>(payload), len, false);                                   \
    }
SDK_EVT_STEMS(SDK_X)
#undef SDK_X

#define EVT(n)                                                                                     \
    { n##_hton, n##_ntoh }
#define GPIO4 EVT(evt_gpio), EVT(evt_gpio), EVT(evt_gpio), EVT(evt_gpio)
extern const evt_xlat_pair g_evt_xlat_table[SDK_EVT_COUNT + 1] = {
    EVT(evt_sc_lnk),
    EVT(evt_port_lnk),
    EVT(evt_fdb_chng),
    EVT(evt_fdb_excd),
    EVT(evt_fdb_coll),
    EVT(evt_fdb_mv),
    EVT(evt_onu_reg),
    EVT(evt_onu_oam),
    EVT(evt_oam_alert),
    EVT(evt_opm),
    EVT(evt_lao),
    EVT(evt_lol),
    EVT(evt_ecc_err),
    EVT(evt_fiber_cut),
    EVT(evt_miss_rpt),
    EVT(evt_psg_act),
    GPIO4,
    GPIO4,
    GPIO4,
    GPIO4,
    GPIO4,
    GPIO4,
    GPIO4,
    GPIO4, // 16-47
    EVT(evt_onu_key),
    EVT(evt_frame_ddr),
    EVT(evt_loader_upgrade),
    EVT(evt_flash_test),
    EVT(evt_sys_alter),
    EVT(evt_lock_change),
    EVT(evt_block_onu),
    EVT(evt_ddr_test),
    {nullptr, nullptr},
};
#undef GPIO4
#undef EVT

// Payload bytes up to the last field each event carries (byte fields and addresses included).
extern const uint16_t g_evt_payload_size[SDK_EVT_COUNT] = {
    4, 8,  28, 32, 48, 48, 24, 48, 18, 28, 4, 4, 24, 3, 28, 20, // 0-15
    4, 4,  4,  4,  4,  4,  4,  4,  4,  4,  4, 4, 4,  4, 4,  4,  // 16-31
    4, 4,  4,  4,  4,  4,  4,  4,  4,  4,  4, 4, 4,  4, 4,  4,  // 32-47
    8, 16, 4,  16, 4,  8,  12, 12,                              // 48-55
};
