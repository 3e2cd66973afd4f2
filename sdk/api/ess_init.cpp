// Device and LLID default programming, and the partition of a chip's classifier rules, VLAN
// rules and VLAN domains among the LLIDs of a PON port.
#include <sys/time.h>

#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/frontend_turn.h"
#include "platform/lyr/lyr.h"
#include "sdk/api/ess_internal.h"
#include "sdk/api/sc_fields.h"
#include "sdk/api/sc_api.h"
#include "sdk/api/sc_api_internal.h"

using namespace ess;

namespace {

// Programs a chip's default records when a device is added, and gives an LLID its share of the
// chip's tables when the LLID is initialised. ess_add_device writes the device-wide defaults and
// then calls the VLAN and QoS services; ess_llid_init starts from the port's LLID count m, read
// from the chip. The range functions turn m into a block starting at (m x port + llid) x count, so
// blocks stay apart while llid is below m and the ports share one m. Records are either read,
// changed and written back, or built afresh and written under a mask.
ess_drv_hooks g_drv_hooks;
lyr::wait_mutex g_ethtype_mutex{
    "g_ethtype_mutex"}; // one read-search-write of the slot table at a time

// Without the hook, four PON ports are assumed.
uint8_t max_pon_num() {
    return g_drv_hooks.dev_max_pon_num_get ? g_drv_hooks.dev_max_pon_num_get() : 4;
}

bool llid_debug(uint16_t device, uint16_t port, uint16_t llid) {
    return g_drv_hooks.debug_info_check && g_drv_hooks.debug_info_check(8, device, port, llid);
}

// Per-LLID count by the port's maximum LLID count.
uint8_t by_m(uint16_t m, uint8_t small, uint8_t mid, uint8_t large) {
    // Count falls as m grows, so that a port's total stays level: 32 x 8, 64 x 4 and 128 x 2 are
    // all 256. An m between the steps takes the next step's count, so 40 is treated like 64.
    return m <= 32 ? small : m <= 64 ? mid : large;
}

void ess_fib_init(uint16_t device) {
    for (uint32_t port = 0; port < 4; ++port)
        for (uint32_t k = 0; k < 3; ++k) {
            using namespace scf::vlan_fib;
            uint8_t fib[size];
            // A record that cannot be read is skipped and the loop goes on, since writing it back
            // would send an unfilled buffer.
            if (olt_vlan_fib_get(device, port, k, fib) != 0) continue;
            put16(fib, members, port < 2 ? 0x00FF : 0x00F0);
            fib[odd_port] = (port == 1 || port == 3) ? 1 : 0;
            fib[flag6] = 0;
            fib[enable] = 1;
            fib[flag8] = 1;
            olt_vlan_fib_set(device, port, k,
                             MB_MEMBERS | MB_ODD_PORT | MB_FLAG6 | MB_ENABLE | MB_FLAG8, fib);
        }
}

void ess_nni_port_fib_init(uint16_t device) {
    using namespace scf::vlan_fib;
    uint8_t fib[size] = {};
    put16(fib, members, 255);
    fib[enable] = 1;
    olt_vlan_fib_set(device, 4, 2, MB_WORD0 | MB_MEMBERS | MB_ENABLE, fib);
}

void ess_virtual_sub_id_init(uint16_t device) {
    for (uint16_t p = 0; p < 4; ++p) {
        using namespace scf::sub_ingress;
        uint8_t s[size] = {};
        memset(s + tag_acts, 2, tag_acts_n);
        s[tag_act_mask] = 15;
        memset(s + learn, 1, learn_n);
        s[learn_mode] = 2;
        s[cos] = 3;
        s[cos_level] = 15;
        s[dscp_level] = 15;
        s[pri_src] = 2;
        s[pri_en0] = s[pri_flag] = 1;
        s[pri_level] = 31;
        s[nni_en] = 1;
        put16(s, nni_port, uint16_t(4 + p));
        s[egress_en_a] = s[egress_en_b] = 1;
        put16(s, pvid, 1);
        // The index lies just past the port's highest LLID, 127, in its span of 512: ports 0 to 3
        // write 128, 640, 1152 and 1664. The mask leaves out two fields that are not prepared
        // here.
        olt_sub_ingress_behavior_set(device, (uint32_t(p) << 9) + 128, ~(MB_FIELD8 | MB_FIELD23),
                                     s);
    }
}

// Each port owns 32 port-level classifier rules from port x 32.
void ess_port_cls_init(uint16_t device) {
    for (uint32_t port = 0; port < 8; ++port) {
        using namespace scf::port_ingress;
        uint8_t r[size] = {};
        r[cls_en] = 1;
        r[cls_count] = 32;
        // Port 7 starts at 224, so eight blocks of 32 exactly fill the 256 values a byte can hold.
        // More ports or larger blocks would wrap. ess_qos_port_map_set places its rules at offsets
        // 26 to 29 of these blocks.
        r[cls_first] = uint8_t(port * 32);
        olt_port_ingress_behavior_set(device, port, M_CLS, r);
    }
}

void ess_zone_init(uint16_t device) {
    for (uint32_t zone = 0; zone < 4; ++zone) {
        uint8_t z[scf::dn_zone::size];
        z[scf::dn_zone::kind] = 2;
        z[scf::dn_zone::match_len] = uint8_t(zone < 2 ? 12 : 8);
        olt_sub_dn_rule_zone_set(device, zone, z, 0);
    }
}

void ess_p2p_cfg_init(uint16_t device) {
    using namespace scf::p2p_cfg;
    uint8_t c[size] = {};
    c[enable_a] = c[enable_b] = 1;
    olt_p2p_cfg_set(device, MB_ENABLE_A | MB_ENABLE_B, c);
}

// Takes scale, burst, units in that order, unlike the helper of the same name in ess_qos.cpp,
// which takes units, scale, burst.
void put_police(uint8_t *r, uint32_t at, uint16_t scale, uint16_t burst, uint32_t units) {
    put16(r, at + scf::police::scale, scale);
    put16(r, at + scf::police::burst, burst);
    put32(r, at + scf::police::units, units);
}

// The first refused write ends the whole loop, so later ports then keep what they had. The spec,
// which ties packet kinds to policers, is written before the rates of those policers.
void ess_port_rate_init(uint16_t device) {
    uint8_t n = max_pon_num();
    for (uint32_t port = 0; port < n; ++port) {
        namespace sf = scf::te_spec;
        namespace rf = scf::te_port_rate;
        // Packet kinds 13, 15 and 17 get the policers 8, 10 and 11.
        uint8_t spec[sf::size] = {};
        spec[sf::enable + 13] = spec[sf::enable + 15] = spec[sf::enable + 17] = 1;
        spec[sf::police + 13] = 8;
        spec[sf::police + 15] = 10;
        spec[sf::police + 17] = 11;
        if (olt_te_port_spec_set(device, port, sf::bit(13) | sf::bit(15) | sf::bit(17), spec) != 0)
            return;
        uint8_t rate[rf::size] = {};
        put_police(rate, rf::spec_police(8), 125, 10, 32);
        put_police(rate, rf::spec_police(10), 255, 100, 100);
        put_police(rate, rf::spec_police(11), 255, 100, 100);
        if (olt_te_port_rate_set(device, port,
                                 rf::spec_bit(8) | rf::spec_bit(10) | rf::spec_bit(11), rate) != 0)
            return;
    }
}

// Stores where the LLID's VLAN domains and upstream classifier rules start and how many there are.
// With port 1, llid 5 and m 64 the domains are 16 from 1104 and the rules 4 from 276. The record
// is read first because the write covers its whole mask, and the other fields must go back
// unchanged.
void ess_llid_ingress_behavior_init(uint16_t device, uint16_t port, uint16_t llid, uint16_t m) {
    using namespace scf::llid_ingress;
    uint8_t r[size];
    if (olt_llid_ingress_behavior_get(device, port, llid, r) != 0) return;
    uint16_t first = 0;
    uint8_t count = 0;
    ess_llid_domain_range_get(port, llid, m, &first, &count);
    r[domain_count] = count;
    put16(r, domain_first, first);
    ess_llid_up_cls_range_get(port, llid, m, &first, &count);
    r[up_cls_count] = count;
    put16(r, up_cls_first, first);
    olt_llid_ingress_behavior_set(device, port, llid, kMaskAll, r);
}

// The rule number and the destination are the same sub number, port x 512 + llid, so port 2, llid
// 3 uses rule 1027 and points it at 1027.
void ess_default_cls_rule_init(uint16_t device, uint16_t port, uint16_t llid) {
    uint16_t sub = uint16_t((port << 9) + llid);
    using namespace scf::sub_up_rule;
    uint8_t r[size];
    if (olt_sub_up_rule_get(device, sub, r) != 0) return;
    r[type] = 2;
    r[enable] = 1;
    // One fill sets the discard byte and the act_n bytes behind it, so it depends on their being
    // adjacent in the record.
    memset(r + discard, 1, 1 + act_n);
    put16(r, dst_sub, sub);
    olt_sub_up_rule_set(device, sub, r, 0);
}

} // namespace

extern "C" {

// Copies the struct, so the caller need not keep it. Null clears the hooks, which brings back four
// PON ports and no debug output.
void ess_drv_hooks_set(const ess_drv_hooks *hooks) {
    g_drv_hooks = hooks ? *hooks : ess_drv_hooks{};
}

// Both ends of the chip's LLID range count: first 0 and last 63 give 64. A failed read gives 0. A
// last below first - 1 wraps to a large number, for example 5 and 10 give 65532, so callers must
// check the result before they partition by it.
uint16_t ess_max_llid_num_get(uint16_t device, uint16_t port) {
    uint8_t cfg[scf::mpcp_cfg::size];
    if (olt_mpcp_cfg_get(device, port, cfg) != 0) return 0;
    return uint16_t(cfg[scf::mpcp_cfg::llid_last] + 1 - cfg[scf::mpcp_cfg::llid_first]);
}

void ess_llid_up_cls_range_get(uint16_t port, uint16_t llid, uint16_t m, uint16_t *first,
                               uint8_t *count) {
    // On refusal the outputs keep the caller's values, which is why callers here preset them to 0.
    // Port and llid are not checked; they must already be in range.
    if (!first || !count || m > 128) {
        ESS_ASSERT_FAIL("ess_llid_up_cls_range_get");
        return;
    }
    *count = by_m(m, 8, 4, 2);
    *first = uint16_t((uint32_t(m) * port + llid) * *count);
}

// A port gets 1024 domains at m 32, 64 or 128, so four ports use 4096. At m 128, port 3, llid 127
// starts at 4088 and ends at 4095.
void ess_llid_domain_range_get(uint16_t port, uint16_t llid, uint16_t m, uint16_t *first,
                               uint8_t *count) {
    if (!first || !count || m > 128) {
        ESS_ASSERT_FAIL("ess_llid_domain_range_get");
        return;
    }
    *count = by_m(m, 32, 16, 8);
    *first = uint16_t((uint32_t(m) * port + llid) * *count);
}

// Splits a table of the mode's size over four ports and m LLIDs. For 4096 rules and m 64 the count
// is 4096 / 64 / 4 = 16, and port 1, llid 5 starts at 69 x 16 = 1104.
static void subid_range(const char *fn, const uint16_t *totals, uint8_t mode, uint16_t port,
                        uint16_t llid, uint16_t m, uint16_t *first, uint8_t *count) {
    if (!first || !count || m > 128 || port > 3) {
        cs_printf("%s() _%d_: assert fail\n", fn, __LINE__);
        return;
    }
    // Guards the division below and hands back an empty range.
    if (m == 0) {
        *first = 0;
        *count = 0;
        return;
    }
    // An unknown mode counts as a table of size 0, so first and count both come out 0.
    uint32_t total = mode <= 8 ? totals[mode] : 0;
    *count = uint8_t((total / m) / 4);
    *first = uint16_t((uint32_t(m) * port + llid) * *count);
}

void ess_subid_up_cls_range_get(uint8_t mode, uint16_t port, uint16_t llid, uint16_t m,
                                uint16_t *first, uint8_t *count) {
    // Read together with the table in ess_subid_dn_cls_range_get: modes 0 to 4 share 4096 rules
    // between the directions, modes 5 to 8 share 3072. Change both tables together, or the two
    // directions no longer add up.
    static const uint16_t up[9] = {4096, 3072, 2048, 1024, 0, 0, 1024, 2048, 3072};
    subid_range("ess_subid_up_cls_range_get", up, mode, port, llid, m, first, count);
}

void ess_subid_dn_cls_range_get(uint8_t mode, uint16_t port, uint16_t llid, uint16_t m,
                                uint16_t *first, uint8_t *count) {
    static const uint16_t dn[9] = {0, 1024, 2048, 3072, 4096, 3072, 2048, 1024, 0};
    subid_range("ess_subid_dn_cls_range_get", dn, mode, port, llid, m, first, count);
}

void ess_vlan_cross_rule_id_range_get(uint16_t port, uint16_t llid, uint16_t m, uint32_t *first,
                                      uint32_t *last) {
    if (!first || !last || m > 128) {
        ESS_ASSERT_FAIL("ess_vlan_cross_rule_id_range_get");
        return;
    }
    // The range is inclusive at both ends. With m 64, port 1, llid 5 the count is 3 and the rules
    // are 207 to 209.
    uint32_t count = by_m(m, 7, 3, 1);
    *first = (uint32_t(m) * port + llid) * count;
    *last = *first + count - 1;
}

void ess_vlan_up_rule_id_range_get(uint16_t port, uint16_t llid, uint16_t m, uint32_t *first,
                                   uint32_t *last) {
    if (!first || !last || m > 128) {
        ESS_ASSERT_FAIL("ess_vlan_up_rule_id_range_get");
        return;
    }
    // Same block sizes as ess_llid_domain_range_get, but returned as first and last: port 1, llid
    // 5, m 64 gives 1104 to 1119.
    uint32_t count = by_m(m, 32, 16, 8);
    *first = (uint32_t(m) * port + llid) * count;
    *last = *first + count - 1;
}

// Sets a length for exactly 32, 64 and 128, where m x length is 2048. Another m leaves *len as the
// caller set it.
void ess_cls_length_per_llid(uint16_t m, uint16_t *len) {
    if (!len) return;
    if (m == 32) *len = 64;
    if (m == 64) *len = 32;
    if (m == 128) *len = 16;
}

// Finds the slot that holds the ethertype or claims the first empty one, and returns its index.
// The result 31 means no slot: a chip access failed or the table is full.
uint8_t ess_ether_type_id_get(uint16_t device, uint16_t ethertype) {
    lyr::frontend_turn_guard<lyr::wait_mutex> g(g_ethtype_mutex);
    using namespace scf::cls_cfg;
    uint8_t cfg[size];
    if (olt_cls_cfg_get(device, cfg) != 0) return 31;
    int free_slot = -1;
    for (int i = 0; i < int(ether_types_n); ++i) {
        uint16_t v = get16(cfg, uint32_t(ether_types + 2 * i));
        // The search goes on after an empty slot, since the ethertype may sit in a later one and
        // must not be entered twice.
        if (v == 0 && free_slot < 0) free_slot = i;
        if (v == ethertype) return uint8_t(i);
    }
    if (free_slot < 0) return 31;
    put16(cfg, uint32_t(ether_types + 2 * free_slot), ethertype);
    if (olt_cls_cfg_set(device, MB_ETHER_TYPES, cfg) != 0) return 31;
    return uint8_t(free_slot);
}

void ess_tls_vlan_table_set(uint16_t device, uint16_t port, uint16_t llid, uint16_t vlan,
                            uint16_t m) {
    uint16_t first = 0;
    uint8_t count = 0;
    // Only the count is used: the table call takes port and llid itself, so the index counts
    // within the LLID's block. The entry written is the block's last, 15 for m 64.
    ess_llid_domain_range_get(port, llid, m, &first, &count);
    // A refused m leaves count at 0, and count - 1 would then wrap to a huge index.
    if (count == 0) return;
    uint32_t index = count - 1u;
    using namespace scf::vlan_md;
    uint8_t match[match_size], act[act_size];
    if (olt_vlan_pon_md_table_get(device, port, llid, index, match, act) != 0) return;
    match[m_valid] = 1;
    // 0 to 4095 spans the whole 12-bit VLAN ID range, so the entry matches any VLAN ID.
    put16(match, m_vid_lo, 0);
    put16(match, m_vid_hi, 4095);
    act[a_valid] = 0;
    act[a_enable] = 1;
    act[a_mode] = 3;
    put16(act, a_p2p, 2);
    act[a_dflt] = act[a_dflt_mode] = act[a_fwd_en] = 1;
    put16(act, a_vid, vlan);
    olt_vlan_pon_md_table_set(device, port, llid, index, kMaskAll, match, act);
}

void ess_llid_up_cls_init(uint16_t device, uint16_t port, uint16_t llid, uint16_t m) {
    uint32_t sub = (uint32_t(port) << 9) + llid;
    using namespace scf::sub_ingress;
    uint8_t s[size], sys[scf::sys_cfg::size];
    if (olt_sub_ingress_behavior_get(device, sub, s) != 0 || olt_sys_cfg_get(device, sys) != 0)
        return;
    uint16_t first = 0;
    uint8_t count = 0;
    // The chip's classifier mode decides how many rules go upstream, so the same LLID gets a
    // different block after a mode change until this runs again.
    ess_subid_up_cls_range_get(sys[scf::sys_cfg::cls_mode], port, llid, m, &first, &count);
    put16(s, up_cls_first, first);
    s[up_cls_count] = count;
    // The OR sets bits 0, 2 and 3 and keeps the others as read.
    s[pri_a] |= 0x0D;
    s[pri_b] |= 0x0D;
    olt_sub_ingress_behavior_set(device, sub, kMaskAll, s);
}

// Downstream twin of ess_llid_up_cls_init, on the egress record. In mode 0 there are no downstream
// rules, so the stored count is 0.
void ess_llid_dn_cls_init(uint16_t device, uint16_t port, uint16_t llid, uint16_t m) {
    uint32_t sub = (uint32_t(port) << 9) + llid;
    using namespace scf::sub_egress;
    uint8_t e[size], sys[scf::sys_cfg::size];
    if (olt_sub_egress_behavior_get(device, sub, e) != 0 || olt_sys_cfg_get(device, sys) != 0)
        return;
    uint16_t first = 0;
    uint8_t count = 0;
    ess_subid_dn_cls_range_get(sys[scf::sys_cfg::cls_mode], port, llid, m, &first, &count);
    put16(e, dn_cls_first, first);
    e[dn_cls_count] = count;
    olt_sub_egress_behavior_set(device, sub, kMaskAll, e);
}

void ess_device_init(uint16_t device) {
    ess_fib_init(device);
    ess_nni_port_fib_init(device);
    ess_virtual_sub_id_init(device);
    ess_port_cls_init(device);
    ess_zone_init(device);
    // Sets the port's main policer, while ess_port_rate_init below sets policers 8, 10 and 11 of
    // the same rate record. Their masks name different fields.
    ess_port_qos_init(device);
    ess_p2p_cfg_init(device);
    ess_port_rate_init(device);
}

int ess_add_device(uint16_t device) {
    ess_device_init(device);
    ess_vlan_add_device(device);
    ess_qos_add_device(device);
    // The set-up steps return nothing that is checked, so 0 means that they ran and not that the
    // chip took each write.
    return 0;
}

void ess_remove_device(uint16_t device) {
    ess_vlan_remove_device(device);
    ess_qos_remove_device(device);
}

void ess_llid_init(uint16_t device, uint16_t port, uint16_t llid) {
    struct timeval start, end;
    gettimeofday(&start, nullptr);
    bool dbg = llid_debug(device, port, llid);
    if (dbg) zlog_debug(g_drv_hooks.lc, "[DRV ] llid(%d-%d-%d) init start", device, port, llid);
    // The set-up reads back records it has just written, and the port's count and the chip's
    // classifier mode twice. It runs on the LLID's key: no other job writes this LLID's records
    // meanwhile.
    sc_api::read_scope reads;
    uint16_t m = ess_max_llid_num_get(device, port);
    if (m == 0 || m > 128 || llid >= m) {
        // Without the port's LLID count the blocks computed from it would be another port's; a
        // count the partition does not know (a chip whose last LLID lies before its first)
        // would give every block a count of 0.
        zlog_err(g_drv_hooks.lc, "[DRV ] llid(%d-%d-%d) init refused, port has %d llids", device,
                 port, llid, m);
        return;
    }
    ess_llid_ingress_behavior_init(device, port, llid, m);
    ess_tls_vlan_table_set(device, port, llid, 0, m);
    ess_vlan_llid_mode_set(device, port, llid, 3, 1, 0);
    // Writes back the whole ingress record, whereas ess_qos_mode_set further down touches the same
    // record under its QoS mask.
    ess_llid_up_cls_init(device, port, llid, m);
    ess_llid_dn_cls_init(device, port, llid, m);
    ess_default_cls_rule_init(device, port, llid);
    ess_qos_mode_set(device, port, llid, 0, 0, 3);
    ess_llid_sla_init(device, port, llid);
    if (dbg) {
        gettimeofday(&end, nullptr);
        // The microsecond part may be negative and the seconds make up for it: 4.9 s to 5.1 s
        // gives 1000000 - 800000 = 200000.
        long cost = (end.tv_sec - start.tv_sec) * 1000000L + (end.tv_usec - start.tv_usec);
        zlog_debug(g_drv_hooks.lc, "[DRV ] llid(%d-%d-%d) init done, cost %ld", device, port, llid,
                   cost);
    }
}

} // extern "C"
