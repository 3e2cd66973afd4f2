// Named fields of the chip request records: byte offsets within a record's value (host order,
// as the request functions take it) and the bits of the records' field masks. The converter
// table (sdk_xlat_layouts.cpp) places its multi-byte fields by these same names; fields the
// system does not touch keep no name. Names follow what this system uses each field for.
#pragma once

#include <cstdint>

namespace scf {

// Classifier rule `olt_cls_rule` (260 bytes): two key halves and their two action entries.
namespace cls_rule {
constexpr uint32_t size = 260;
constexpr uint32_t valid = 0;    // 1 on every add
constexpr uint32_t two_keys = 1; // selector of the body: 1 two key halves
constexpr uint32_t zero2 = 2;
constexpr uint32_t key = 4, key_size = 100;
constexpr uint32_t fib = 204, fib_size = 28;
constexpr uint32_t key_at(uint32_t half) {
    return key + key_size * half;
}
constexpr uint32_t fib_at(uint32_t half) {
    return fib + fib_size * half;
}
} // namespace cls_rule

// Classifier key half `olt_cs_cls_key` (100 bytes).
namespace cls_key {
constexpr uint32_t type = 0; // 2 one half, 3 or 4 the whole rule, 5 a half without a key
constexpr uint32_t zero1 = 1;
constexpr uint32_t precedence = 2;
constexpr uint32_t mask = 4; // u32 of the M_ bits below
constexpr uint32_t mac_kind = 8, mac1 = 12, mac2 = 18;
constexpr uint32_t tag_count = 24;
constexpr uint32_t vlan_kind = 25, vlan_flag1 = 26, vlan_flag2 = 27;
constexpr uint32_t vid_top = 28, vid_inner = 30; // u16
constexpr uint32_t pri_kind = 32, pri_top = 33, pri_inner = 34;
constexpr uint32_t ether_slot = 35;
constexpr uint32_t dscp = 36, ip_proto = 37, extra1 = 38;
constexpr uint32_t ip_kind = 39, ip1 = 40, prefix1 = 56, prefix2 = 57, ip2 = 60; // ip: 16 bytes
constexpr uint32_t extra2 = 76, extra3 = 77;
constexpr uint32_t l4_kind = 78, l4_ports = 80; // four u16
constexpr uint32_t extra4 = 88, zero89 = 89;
constexpr uint32_t zero92 = 92, zero96 = 96; // u32

constexpr uint8_t T_HALF = 2, T_WHOLE_A = 3, T_WHOLE_B = 4, T_NONE = 5;

// Match mask bits.
constexpr uint32_t M_MAC = 0x1, M_TAGS = 0x2, M_VLAN = 0x4, M_PRI = 0x8, M_ETHER = 0x10,
                   M_DSCP = 0x20, M_PROTO = 0x40, M_EXTRA1 = 0x80, M_IP = 0x100, M_EXTRA2 = 0x200,
                   M_EXTRA3 = 0x400, M_L4 = 0x800, M_EXTRA4 = 0x1000;
} // namespace cls_key

// Classifier action entry `olt_cs_cls_fib` (28 bytes).
namespace cls_fib {
constexpr uint32_t valid = 0, enable = 1;
constexpr uint32_t set_vid = 2; // u16
constexpr uint32_t top_act = 4, top_en = 5, inner_act = 6, inner_en = 7;
constexpr uint32_t pri = 8, dscp = 9, cos = 10;
constexpr uint32_t pri_en = 11, dscp_en = 12, cos_en = 13;
constexpr uint32_t fwd_en = 14, fwd_vlan = 15;
constexpr uint32_t fwd = 16; // u16: forward VLAN id or forward mode
constexpr uint32_t flow_en = 18, flow_en2 = 19;
constexpr uint32_t flow = 20; // u16 flow index of the policer
constexpr uint32_t pass = 22; // 1 forward, 0 drop
constexpr uint32_t tail_a = 23, tail_b = 24, tail_c = 25;

constexpr uint8_t A_ADD = 1, A_STRIP = 2, A_SWAP = 3;
} // namespace cls_fib

// Downstream subscriber rule (28 bytes: `olt_sub_dn_rule`, `_get_next`, `_add_del`).
namespace sub_dn_rule {
constexpr uint32_t size = 28;
constexpr uint32_t port = 2;                    // u16
constexpr uint32_t inner_vid = 8, top_vid = 10; // u16
constexpr uint32_t vid_match = 12;
constexpr uint32_t enable = 16;
constexpr uint32_t type = 17; // selector
constexpr uint32_t discard = 18;
constexpr uint32_t act = 19, act_n = 4;
constexpr uint32_t valid = 24;
constexpr uint32_t sub = 26; // u16, value only
} // namespace sub_dn_rule

// Upstream subscriber rule `olt_sub_up_rule` (24 bytes).
namespace sub_up_rule {
constexpr uint32_t size = 24;
constexpr uint32_t match_len = 0;
constexpr uint32_t inner_vid = 2; // u16
constexpr uint32_t inner_cmp = 4;
constexpr uint32_t top_vid = 6; // u16
constexpr uint32_t top_cmp = 8;
constexpr uint32_t type = 12; // selector
constexpr uint32_t enable = 13;
constexpr uint32_t discard = 14;
constexpr uint32_t act = 15, act_n = 5;
constexpr uint32_t dst_sub = 20; // u16
} // namespace sub_up_rule

// Network-side VLAN entry `olt_vlan_nni_table` (26 bytes; also `olt_vlan_nni_mtable`).
namespace vlan_nni {
constexpr uint32_t size = 26;
constexpr uint32_t valid = 0;
constexpr uint32_t member = 3;
constexpr uint32_t ports = 4; // u16
constexpr uint32_t top_mode = 6, top_en = 7, top_act = 8;
constexpr uint32_t inner_mode = 9, inner_en = 10, inner_act = 11;
constexpr uint32_t vid = 14;   // u16
constexpr uint32_t vid_b = 16; // u16
} // namespace vlan_nni

// PON VLAN domain entry `olt_vlan_pon_md_table` (34 bytes: an 8-byte match part, then a
// 26-byte action part; the request takes the two parts apart).
namespace vlan_md {
constexpr uint32_t match_size = 8, act_size = 26;
constexpr uint32_t m_valid = 0;
constexpr uint32_t m_vid_lo = 4, m_vid_hi = 6; // u16
constexpr uint32_t a_valid = 0, a_enable = 1, a_mode = 3;
constexpr uint32_t a_p2p = 4; // u16
constexpr uint32_t a_dflt = 9, a_dflt_mode = 11, a_dflt_en = 12, a_fwd_en = 13;
constexpr uint32_t a_vid = 14;   // u16
constexpr uint32_t a_vid_b = 16; // u16
constexpr uint32_t a_untag = 20, a_untag_act = 21;
constexpr uint32_t act_at(uint32_t f) {
    return match_size + f;
}
} // namespace vlan_md

// Subscriber ingress record `olt_sub_ingress_behavior` (52 bytes).
namespace sub_ingress {
constexpr uint32_t size = 52;
constexpr uint32_t up_cls_first = 2; // u16
constexpr uint32_t up_cls_count = 4;
constexpr uint32_t tag_acts = 5, tag_acts_n = 8;
constexpr uint32_t tag_act_mask = 13;
constexpr uint32_t learn = 16, learn_n = 4;
constexpr uint32_t mac_move = 19; // the last of the learn bytes
constexpr uint32_t learn_mode = 20;
constexpr uint32_t spec_a = 6, spec_b = 7, spec_c = 10, spec_d = 11;
constexpr uint32_t word14 = 14; // u16
constexpr uint32_t cos = 23, cos_level = 24, dscp_code = 26, dscp_level = 27, pri_src = 29;
constexpr uint32_t pri_en0 = 30, pri_flag = 31, pri_level = 32;
constexpr uint32_t vlan_tag = 34, vlan_trunk_a = 35, vlan_trunk_b = 36;
constexpr uint32_t nni_en = 37;
constexpr uint32_t nni_port = 38; // u16
constexpr uint32_t pri_a = 41, pri_b = 42, pri_c = 43, pri_d = 44, pri_en = 45, pri_e = 46;
constexpr uint32_t egress_en_a = 47, egress_en_b = 48;
constexpr uint32_t pvid = 50; // u16

// Field mask bits of fields 8 and 23, which a virtual subscriber's record leaves as they are.
constexpr uint32_t MB_FIELD8 = 1u << 8, MB_FIELD23 = 1u << 23;
// Field mask: the five fields of the QoS mode (class of service to 802.1p level).
constexpr uint32_t M_QOS_MODE = 0x3E000;
} // namespace sub_ingress

// LLID ingress record `olt_llid_ingress_behavior` (24 bytes).
namespace llid_ingress {
constexpr uint32_t size = 24;
constexpr uint32_t vlan_tag = 4;
constexpr uint32_t pvid = 10; // u16, the first of four u16 one every 4 bytes
constexpr uint32_t up_cls_count = 13;
constexpr uint32_t up_cls_first = 14; // u16
constexpr uint32_t domain_count = 17;
constexpr uint32_t domain_first = 18; // u16
} // namespace llid_ingress

// Policer setting `olt_police_cfg` (8 bytes), and the two-rate records made of two of them
// (`olt_te_flow_trtcm`, `olt_te_isp_trtcm`: committed first, peak second).
namespace police {
constexpr uint32_t size = 8;
constexpr uint32_t scale = 0, burst = 2; // u16
constexpr uint32_t units = 4;            // u32
} // namespace police
namespace trtcm {
constexpr uint32_t size = 16;
constexpr uint32_t committed = 0, peak = 8; // olt_police_cfg
} // namespace trtcm

// Traffic-engineering setting `olt_te_cfg` (40 bytes).
namespace te_cfg {
constexpr uint32_t size = 40;
constexpr uint32_t mode = 0; // how a policer's scale and units give its rate
} // namespace te_cfg

// Port ingress rates `olt_te_port_rate` (168 bytes): 21 olt_police_cfg, the first the port's.
namespace te_port_rate {
constexpr uint32_t size = 168;
constexpr uint32_t police = 0;
constexpr uint32_t MB_POLICE = 0x1;
// The policer of special packet policer index k (olt_te_spec_cfg) and its mask bit.
constexpr uint32_t spec_police(uint32_t k) {
    return 40 + police::size * k;
}
constexpr uint32_t spec_bit(uint32_t k) {
    return 1u << (16 + k);
}
} // namespace te_port_rate

// Upstream SLA of an LLID `olt_dba_upstream_sla_cfg` (16 bytes).
namespace dba_sla {
constexpr uint32_t size = 16;
constexpr uint32_t fir = 0, cir = 4, pir = 8; // u32
constexpr uint32_t weight = 12;               // u16
constexpr uint32_t word14 = 14;               // u16
} // namespace dba_sla

// Scheduler setting `olt_sched_cfg` (20 bytes).
namespace sched_cfg {
constexpr uint32_t size = 20;
constexpr uint32_t weight_levels = 4; // 16 bytes, the weight of each ratio code
} // namespace sched_cfg

// Port scheduler `olt_sched_port_cfg` (32 bytes).
namespace sched_port {
constexpr uint32_t size = 32;
constexpr uint32_t shaper_en = 2;
constexpr uint32_t word4 = 4, word6 = 6;       // u16
constexpr uint32_t weights = 8;                // one byte a queue, 8 queues
constexpr uint32_t shaper = 16, shaper_b = 24; // cs_shaper_cfg

// Field mask bits.
constexpr uint32_t MB_SHAPER_EN = 0x4, MB_WEIGHTS = 0x20, MB_SHAPER = 0x40;
} // namespace sched_port

// LLID scheduler `olt_sched_onu_cfg` (656 bytes).
namespace sched_onu {
constexpr uint32_t size = 656;
constexpr uint32_t mode = 0;
constexpr uint32_t weight = 2;           // downstream weight - 1
constexpr uint32_t shaper = 4;           // cs_shaper_cfg
constexpr uint32_t queues_on = 14;       // u16
constexpr uint32_t sub = 16, sub_n = 32; // cs_sched_sub_cfg, one every sub_size bytes
constexpr uint32_t sub_size = 20;
constexpr uint32_t queue_codes = 28; // one byte a queue, 8 queues: ratio code, 0x80 off
} // namespace sched_onu

// Shaper setting `cs_shaper_cfg` (8 bytes), laid out as olt_police_cfg.
namespace shaper {
constexpr uint32_t size = 8;
constexpr uint32_t scale = 0, burst = 2; // u16
constexpr uint32_t units = 4;            // u32
} // namespace shaper

// QoS map entries of `olt_qos_8021p`, `olt_qos_dscp`, `olt_qos_tc` and their remark records.
namespace qos_map {
constexpr uint32_t up = 0, dn = 1;
constexpr uint32_t entry_8021p = 4, entry_dscp = 8, entry_tc = 8, entry_remark = 4;
} // namespace qos_map

// Port ingress record `olt_port_ingress_behavior` (54 bytes).
namespace port_ingress {
constexpr uint32_t size = 54;
constexpr uint32_t cos_level = 4, cos = 5, dscp_level = 7, dscp_code = 8, pri_src = 10;
constexpr uint32_t pri_level = 12, pri_flag = 13;
constexpr uint32_t cls_en = 16, cls_count = 17, cls_first = 18;
constexpr uint32_t stp_state = 34;
constexpr uint32_t M_CLS = 0x200; // the port's classifier rule block
constexpr uint32_t word52 = 52;   // u16

// Field mask: the five fields of the QoS mode (class-of-service level to 802.1p flag).
constexpr uint32_t M_QOS_MODE = 0x7C;
} // namespace port_ingress

// System setting `olt_sys_cfg` (12 bytes).
namespace sys_cfg {
constexpr uint32_t size = 12;
constexpr uint32_t bridge_mode = 0;
constexpr uint32_t nni_kind = 2; // 0 GE network ports, otherwise XAUI; also the bridge family
constexpr uint32_t bridge_sub = 5;
constexpr uint32_t cls_mode = 6; // how the classifier rules are shared out
} // namespace sys_cfg

// Subscriber egress record `olt_sub_egress_behavior` (10 bytes).
namespace sub_egress {
constexpr uint32_t size = 10;
constexpr uint32_t word0 = 0; // u16
constexpr uint32_t dn_cls_count = 3;
constexpr uint32_t dn_cls_first = 4; // u16
constexpr uint32_t p2p_a = 6, p2p_b = 7;
} // namespace sub_egress

// Point-to-point setting `olt_p2p_cfg` (10 bytes; the mask bit of a field is its offset).
namespace p2p_cfg {
constexpr uint32_t size = 10;
constexpr uint32_t isolate = 0; // one bit a PON port: its ONUs are isolated from each other
constexpr uint32_t enable_a = 6, enable_b = 7;
constexpr uint32_t MB_ISOLATE = 1u << isolate, MB_ENABLE_A = 1u << enable_a,
                   MB_ENABLE_B = 1u << enable_b;
} // namespace p2p_cfg

// Port VLAN forwarding entry `olt_vlan_fib` (24 bytes).
namespace vlan_fib {
constexpr uint32_t size = 24;
constexpr uint32_t word0 = 0;   // u16
constexpr uint32_t members = 2; // u16 port map
constexpr uint32_t odd_port = 5, flag6 = 6, enable = 7, flag8 = 8;
constexpr uint32_t word10 = 10, word20 = 20; // u16

// Field mask bits.
constexpr uint32_t MB_WORD0 = 0x1, MB_MEMBERS = 0x2, MB_ODD_PORT = 0x8, MB_FLAG6 = 0x10,
                   MB_ENABLE = 0x20, MB_FLAG8 = 0x40;
} // namespace vlan_fib

// Downstream rule zone `olt_sub_dn_rule_zone` (2 bytes).
namespace dn_zone {
constexpr uint32_t size = 2;
constexpr uint32_t kind = 0, match_len = 1;
} // namespace dn_zone

// Classifier setting `olt_cls_cfg` (64 bytes).
namespace cls_cfg {
constexpr uint32_t size = 64;
constexpr uint32_t ether_types = 0, ether_types_n = 31; // u16 a slot
constexpr uint32_t MB_ETHER_TYPES = 0x1;
} // namespace cls_cfg

// Special packet setting of a port `olt_te_spec_cfg` (64 bytes): per packet kind k an enable
// byte at k and the index of its policer at 32 + k; the mask bit of kind k is 1 << k.
namespace te_spec {
constexpr uint32_t size = 64;
constexpr uint32_t enable = 0, police = 32;
constexpr uint32_t bit(uint32_t kind) {
    return 1u << kind;
}
} // namespace te_spec

// MPCP setting of a PON port `olt_mpcp_cfg` (32 bytes).
namespace mpcp_cfg {
constexpr uint32_t size = 32;
constexpr uint32_t mode = 0;
constexpr uint32_t timer_a = 2, timer_b = 4;        // u16
constexpr uint32_t M_BASIC = 0x1;                   // mode and the two timers
constexpr uint32_t llid_last = 16, llid_first = 17; // the port's LLID range
constexpr uint32_t mac = 18;                        // 6 bytes, the PON MAC address
} // namespace mpcp_cfg

// Port egress record `olt_port_egress_behavior` (8 bytes).
namespace port_egress {
constexpr uint32_t size = 8;
constexpr uint32_t stp_block = 5;
} // namespace port_egress

// MAC records of the ports: `olt_port_pon_mac` (36 bytes), `olt_port_ge_mac` (22) and
// `olt_port_xaui_mac` (28); the MTU is at 0 in each.
namespace pon_mac {
constexpr uint32_t size = 36;
constexpr uint32_t mtu = 0; // u16
constexpr uint32_t enable = 20, rx_enable = 21;
constexpr uint32_t word2 = 2, word24 = 24, word26 = 26; // u16
// Field mask bits.
constexpr uint32_t MB_ENABLE = 0x10000, MB_CLEAR_COUNTERS = 0x400000;
} // namespace pon_mac
namespace ge_mac {
constexpr uint32_t size = 22;
constexpr uint32_t mtu = 0; // u16
constexpr uint32_t enable = 9, rx_enable = 10;
constexpr uint32_t word14 = 14, word16 = 16; // u16
constexpr uint32_t fc1 = 18, fc2 = 19;
constexpr uint32_t loopback = 20;
} // namespace ge_mac
namespace xaui_mac {
constexpr uint32_t size = 28;
constexpr uint32_t mtu = 0; // u16
constexpr uint32_t enable = 10, rx_enable = 11;
constexpr uint32_t word16 = 16, word18 = 18, word22 = 22; // u16
constexpr uint32_t fc1 = 20, fc2 = 21;
constexpr uint32_t loopback = 25;
} // namespace xaui_mac

// PON laser record `olt_port_pon_laser` (4 bytes).
namespace pon_laser {
constexpr uint32_t size = 4;
constexpr uint32_t tx = 0, rx = 1; // 3 on, 2 off
constexpr uint8_t ON = 3, OFF = 2;
constexpr uint32_t MB_TX = 0x1;
} // namespace pon_laser

// Forwarding-table setting `olt_l2_fdb_cfg` (44 bytes).
namespace fdb_cfg {
constexpr uint32_t size = 44;
constexpr uint32_t aging = 1;
constexpr uint32_t learn_off = 2;
constexpr uint32_t age = 16; // u32, the first of five
constexpr uint32_t cap = 36; // u16
constexpr uint32_t cap_en_a = 38, cap_en_b = 39;
constexpr uint32_t word42 = 42; // u16
constexpr uint32_t MB_CAP = 1u << 16, MB_CAP_EN_A = 1u << 17, MB_CAP_EN_B = 1u << 18;
} // namespace fdb_cfg

// Encryption setting of a PON port `olt_crypto_pon_cfg` (12 bytes).
namespace crypto_pon {
constexpr uint32_t size = 12;
constexpr uint32_t mode = 0;
constexpr uint32_t enable = 3;
constexpr uint32_t word4 = 4;    // u32
constexpr uint32_t rekey_ms = 8; // u32, key update time
constexpr uint32_t MB_MODE = 0x1, MB_ENABLE = 0x4, MB_REKEY = 0x10;
} // namespace crypto_pon

// Forwarding-table entry as a search returns it (24 bytes; `olt_l2_fdb_srch_entry`).
namespace fdb_entry {
constexpr uint32_t size = 24;
constexpr uint32_t gone = 5;  // 0 for an entry that counts
constexpr uint32_t type = 6;  // 0 dynamic, otherwise static
constexpr uint32_t valid = 7; // 1 for an entry that counts
constexpr uint32_t age = 8;   // u16 age counter
constexpr uint32_t vid = 12;  // u16
constexpr uint32_t mac = 14;  // 6 bytes
constexpr uint32_t key = 22;  // u16 search key: (PON << 9) + LLID
} // namespace fdb_entry

// Forwarding-table search criteria `olt_l2_fdb_srch` (24 bytes).
namespace fdb_srch {
constexpr uint32_t size = 24;
constexpr uint32_t by_type = 0, zero1 = 1, scope = 2;
constexpr uint32_t vid_lo = 4, vid_hi = 6, word8 = 8, port_map = 10;   // u16
constexpr uint32_t pon_lo = 12, pon_hi = 14, key_lo = 16, key_hi = 18; // u16
} // namespace fdb_srch

// Forwarding-table flush `olt_l2_fdb_flush` (22 bytes; zero but for the fields the mask selects).
namespace fdb_flush {
constexpr uint32_t size = 22;
constexpr uint32_t is_static = 3;
constexpr uint32_t port_last = 6, port_first = 8; // u16
constexpr uint32_t key_last = 10, key_first = 12; // u16
constexpr uint32_t vid_last = 14, vid_first = 16; // u16
constexpr uint32_t MB_STATIC = 0x08, MB_PORTS = 0x10, MB_KEYS = 0x20, MB_VIDS = 0x40;
} // namespace fdb_flush

// PON protection setting `olt_psg_pon_cfg` (12 bytes).
namespace psg_pon {
constexpr uint32_t size = 12;
constexpr uint32_t mode = 0, flag1 = 1, flag2 = 2, enable = 3;
constexpr uint32_t timer = 4;
constexpr uint32_t hold = 8; // u32
constexpr uint32_t MB_MODE = 0x1, MB_TIMER = 0x8;
constexpr uint32_t M_ENABLE = 0x2F; // mode to timer and the u32 at 8, as a PON is enabled
} // namespace psg_pon

// DBA setting of a PON port `olt_dba_cfg` (12 bytes).
namespace dba_cfg {
constexpr uint32_t size = 12;
constexpr uint32_t cycle = 4, grant = 8; // u32
} // namespace dba_cfg

// PON PHY record `olt_port_pon_phy` (12 bytes).
namespace pon_phy {
constexpr uint32_t size = 12;
constexpr uint32_t link = 5;
} // namespace pon_phy

// Optical measurement: trigger `olt_om_opm_trigger` (24 bytes) and status `olt_om_opm_status`
// (56 bytes).
namespace opm_trigger {
constexpr uint32_t size = 24;
constexpr uint32_t llid = 0;              // u16
constexpr uint32_t period = 4, word6 = 6; // u16
constexpr uint32_t mode = 8;
constexpr uint32_t window = 12;             // u32
constexpr uint32_t start = 16, length = 18; // u16
} // namespace opm_trigger
namespace opm_status {
constexpr uint32_t size = 56;
constexpr uint32_t temperature = 0, supply = 8, bias = 16, tx_power = 24, rx_power = 34; // u16
// The receive-power calibration coefficients c4, c3, c2, c1, c0 (floats).
constexpr uint32_t rx_c4 = 36, rx_c3 = 40, rx_c2 = 44, rx_c1 = 48, rx_c0 = 52;
} // namespace opm_status

// Laser-always-on detection `olt_om_lao_mode` (12 bytes).
namespace lao_mode {
constexpr uint32_t size = 12;
constexpr uint32_t on_count = 4, off_count = 5, window_a = 6, window_b = 7, threshold = 8;
} // namespace lao_mode

// Laser-overlap detection `olt_om_lol_mode`: up to three 8-byte LLID entries.
namespace lol_mode {
constexpr uint32_t entry = 8, entries_max = 3;
constexpr uint32_t llid = 0; // u16
} // namespace lol_mode

} // namespace scf
