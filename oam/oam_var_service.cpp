// Service settings of an ONU and its UNI ports: the port VLAN mode (read, and set with one
// wrapper per mode), the port's multicast VLANs, the service SLA and the DBA queue-set
// thresholds.
#include <cstring>

#include "driver/eponDrv.h"
#include "oam/oam_var.h"
#include "oam/olt_oam_internal.h"
#include "profiles/lineProfile.h"
#include "profiles/slaProfile.h"

namespace {

// Reads 16 bits in the machine's own byte order. It uses memcpy because the VLAN block keeps its
// values at odd offsets such as 5 and 7, where a direct uint16_t access could be misaligned.
uint16_t host16(const uint8_t *p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}

void put_host16(uint8_t *p, uint16_t v) {
    memcpy(p, &v, 2);
}

} // namespace

extern "C" {

// Fills r with the mode plus 13, the default tag, an entry count and then the entries. The caps of
// the three list modes all end at r[42], so r needs at least 43 words; raising a cap means
// enlarging ONU_PORT_VLAN_WORDS to match.
int32_t qel_epon_onu_port_vlan_ctc_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                       uint32_t *r) {
    if (!r) return -1;
    // Clearing first lets the early returns below leave a count of 0 and no stale entries.
    memset(r, 0, 4 * ONU_PORT_VLAN_WORDS);
    oam_var_call c;
    c.inst_kind = INST_PORT;
    // port counts from 0 here, while the instance sent to the ONU counts from 1.
    c.inst = port + 1;
    c.decode = [&](const oam_answer &a) -> int32_t {
        // A refusal is returned as success with r all zero. The caller can still tell it apart,
        // because a decoded mode makes r[0] at least 13.
        if (a.refused()) return 0;
        int w = a.width();
        if (w < 1 || w >= 0x80 || !a.has(a.var + 4, 1)) return -1;
        // Everything below is read inside the width and the frame.
        uint32_t end = a.var + 4 + (uint32_t)w;
        // The announced width may reach past the received bytes. With a.var 30 and a width of 40
        // the value would end at 74; in a 64-byte frame the end becomes 64.
        if (end > a.len) end = a.len;
        auto in = [&](uint32_t off, uint32_t n) { return off + n <= end; };
        uint8_t mode = a.rx[34];
        r[0] = (uint32_t)mode + 13;
        // Mode 0, and modes above 4, stop here with only r[0] set.
        if (mode < 1 || mode > 4) return 0;
        if (!in(35, 4)) return -1;
        r[1] = oam_get32(a.rx + 35);
        if (mode == 2) {
            // The mode byte and the default tag take 5 bytes and each pair takes 8, so a width of
            // 21 holds (21 - 5) / 8 = 2 pairs.
            uint32_t pairs = w >= 5 ? ((uint32_t)w - 5) / 8 : 0;
            if (pairs > 20) pairs = 20;
            uint32_t i = 0;
            for (; i < pairs && in(39 + 8 * i, 8); i++) {
                r[3 + 2 * i] = oam_get32(a.rx + 39 + 8 * i);
                r[4 + 2 * i] = oam_get32(a.rx + 43 + 8 * i);
            }
            // Counts the pairs actually read, which is fewer than the width promised if the frame
            // was cut.
            r[2] = i;
        } else if (mode == 3) {
            if (!in(39, 2)) return 0;
            uint32_t tables = oam_get16(a.rx + 39);
            if (tables > 4) tables = 4;
            uint32_t p = 41, t = 0;
            for (; t < tables && in(p, 6); t++) {
                uint32_t n = oam_get16(a.rx + p);
                // Each table gets a fixed 10 words in r: its count, its own tag and up to 8 member
                // tags. The count is stored as announced and can be above 8, so a reader has to
                // cap it before walking the members.
                r[3 + 10 * t] = n;
                r[4 + 10 * t] = oam_get32(a.rx + p + 2);
                for (uint32_t j = 0; j < n && j < 8 && in(p + 6 + 4 * j, 4); j++)
                    r[5 + 10 * t + j] = oam_get32(a.rx + p + 6 + 4 * j);
                // Moves by the announced count, not by the 8 kept, so the next table is still
                // found: a table of 10 members advances 46 bytes.
                p += 6 + 4 * n;
            }
            r[2] = t;
        } else if (mode == 4) {
            uint32_t max = w >= 5 ? ((uint32_t)w - 5) / 4 : 0;
            if (max > 40) max = 40;
            uint32_t k = 0;
            for (; k < max && in(39 + 4 * k, 4); k++) {
                uint32_t tag = oam_get32(a.rx + 39 + 4 * k);
                // A tag whose low 16 bits are zero ends the list, even if the width has room for
                // more.
                if ((tag & 0xFFFF) == 0) break;
                r[3 + k] = tag;
            }
            r[2] = k;
        }
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_PORT_VLAN_GET, c);
}

// Turns a block in host byte order into the request. The block holds the default tag at 5 and 7
// and the list from 9 on; the mode comes from the argument. Unlike the get, port must already
// count from 1. Mode 0 sends the mode byte alone.
int32_t qel_epon_onu_port_vlan_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                   uint8_t mode, const uint8_t *block) {
    if (!block || mode > 4) return OAM_VAR_REFUSED;
    oam_var_call c;
    c.inst_kind = INST_PORT;
    c.inst = port;
    c.body = [&](oam_writer &w) {
        uint32_t at = w.open(0xC7, 0x0021);
        w.u8(mode);
        if (mode >= 1) {
            w.u16(host16(block + 5));
            w.u16(host16(block + 7));
        }
        const uint8_t *l = block + 9;
        if (mode == 2) {
            for (int i = 0; i < 16; i++) {
                const uint8_t *p = l + 8 * i;
                // A pair with a zero VLAN ID on either side ends the list, so pairs behind it are
                // not sent. Shorter lists therefore need zeros after their last pair.
                if (host16(p + 2) == 0 || host16(p + 6) == 0) break;
                for (int j = 0; j < 4; j++) w.u16(host16(p + 2 * j));
            }
        } else if (mode == 3) {
            uint16_t tables = host16(l);
            w.u16(tables);
            uint32_t off = 11;
            for (uint32_t t = 0; t < tables && w.ok; t++) {
                // The table counts come from the block itself, so the 6-byte header is checked
                // before its count is read, and the whole table before it is copied. Clearing w.ok
                // marks the body as failed and stops the loop.
                if (off + 6 > ONU_VLAN_BLOCK_LEN) {
                    w.ok = false;
                    break;
                }
                uint16_t n = host16(block + off);
                if (off + 6 + 4u * n > ONU_VLAN_BLOCK_LEN) {
                    w.ok = false;
                    break;
                }
                // A table of n members is 3 + 2n half-words: for n = 2 that is 7, or the 14 bytes
                // by which the offset moves.
                for (uint32_t j = 0; j < 3 + 2u * n; j++) w.u16(host16(block + off + 2 * j));
                off += 6 + 4u * n;
            }
        } else if (mode == 4) {
            for (int i = 0; i < 16; i++) {
                const uint8_t *p = l + 4 * i;
                if (host16(p + 2) == 0) break;
                w.u16(host16(p));
                w.u16(host16(p + 2));
            }
        }
        w.close(at);
    };
    return oam_var_exchange(dev, pon, llid, VAR_PORT_VLAN_SET, c);
}

// Prepares the common head of a block and returns the place where the list starts. Clearing the
// whole block is what ends the lists of modes 2 and 4, since the setter stops at the first zero
// VLAN ID.
static uint8_t *vlan_block(uint8_t *b, uint8_t mode, uint16_t vid) {
    memset(b, 0, ONU_VLAN_BLOCK_LEN);
    b[4] = mode;
    if (mode != 0) {
        put_host16(b + 5, 0x8100);
        put_host16(b + 7, vid);
    }
    return b + 9;
}

// Takes a port counted from 0 and adds the 1 the setter expects. The mode is read back from b[4],
// so b must come from vlan_block. Any error becomes 1.
static int32_t vlan_send(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                         const uint8_t *b) {
    return qel_epon_onu_port_vlan_set(dev, pon, llid, port + 1, b[4], b) == 0 ? 0 : 1;
}

int32_t qel_epon_onu_eth_vlan_tp(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port) {
    uint8_t b[ONU_VLAN_BLOCK_LEN];
    vlan_block(b, 0, 0);
    return vlan_send(dev, pon, llid, port, b);
}

int32_t qel_epon_onu_eth_vlan_tag(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                  uint16_t vid) {
    uint8_t b[ONU_VLAN_BLOCK_LEN];
    vlan_block(b, 1, vid);
    return vlan_send(dev, pon, llid, port, b);
}

// s holds a count and then pairs of VLAN IDs: {2, 10, 100, 20, 200} gives the pairs 10/100 and
// 20/200. Beyond 16 pairs the rest is dropped without an error.
int32_t qel_epon_onu_eth_vlan_tl(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                 uint16_t def_vid, const uint32_t *s) {
    if (!s) return 1;
    uint8_t b[ONU_VLAN_BLOCK_LEN];
    uint8_t *l = vlan_block(b, 2, def_vid);
    uint32_t n = s[0] < 16 ? s[0] : 16;
    for (uint32_t i = 0; i < n; i++) {
        uint8_t *p = l + 8 * i;
        put_host16(p, 0x8100);
        put_host16(p + 2, (uint16_t)s[1 + 2 * i]);
        put_host16(p + 4, 0x8100);
        put_host16(p + 6, (uint16_t)s[2 + 2 * i]);
    }
    return vlan_send(dev, pon, llid, port, b);
}

// s holds a count and then single VLAN IDs, of which at most 16 are used.
int32_t qel_epon_onu_eth_vlan_trunk(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                    uint16_t def_vid, const uint32_t *s) {
    if (!s) return 1;
    uint8_t b[ONU_VLAN_BLOCK_LEN];
    uint8_t *l = vlan_block(b, 4, def_vid);
    uint32_t n = s[0] < 16 ? s[0] : 16;
    for (uint32_t i = 0; i < n; i++) {
        put_host16(l + 4 * i, 0x8100);
        put_host16(l + 4 * i + 2, (uint16_t)s[1 + i]);
    }
    return vlan_send(dev, pon, llid, port, b);
}

int32_t qel_epon_onu_eth_vlan_ag(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                 uint16_t def_vid, const uint32_t *s) {
    if (!s) return 1;
    uint8_t b[ONU_VLAN_BLOCK_LEN];
    uint8_t *l = vlan_block(b, 3, def_vid);
    uint32_t tables = s[0] < 4 ? s[0] : 4;
    put_host16(l, (uint16_t)tables);
    uint8_t *p = l + 2;
    for (uint32_t t = 0; t < tables; t++) {
        // In s each table takes 10 words however few members it has, so table 1 starts at s[11].
        // In the block they are packed, 6 + 4n bytes each, as the setter walks them.
        const uint32_t *tb = s + 1 + 10 * t;
        uint32_t n = tb[0] < 8 ? tb[0] : 8;
        put_host16(p, (uint16_t)n);
        put_host16(p + 2, 0x8100);
        put_host16(p + 4, (uint16_t)tb[1]);
        for (uint32_t j = 0; j < n; j++) {
            put_host16(p + 6 + 4 * j, 0x8100);
            put_host16(p + 8 + 4 * j, (uint16_t)tb[2 + j]);
        }
        p += 6 + 4 * n;
    }
    return vlan_send(dev, pon, llid, port, b);
}

int32_t qel_epon_onu_port_mc_vlan_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                      uint8_t op, uint8_t count, const uint16_t *vlans) {
    // Operation 2 carries no list, so vlans may be null and count is ignored.
    if (op != 2 && count && !vlans) return -1;
    oam_var_call c;
    c.inst_kind = INST_PORT;
    // port goes out as given, so it must already be the instance number, unlike in the VLAN mode
    // get.
    c.inst = port;
    c.body = [&](oam_writer &w) {
        uint32_t at = w.open(0xC7, 0x0041);
        w.u8(op);
        if (op != 2)
            for (uint32_t i = 0; i < count; i++) w.u16(vlans[i]);
        w.close(at);
    };
    return oam_var_exchange(dev, pon, llid, VAR_PORT_MC_VLAN_SET, c);
}

int32_t qel_epon_onu_ctc_sla_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                 const struct sla_profile_cfg *sla) {
    if (!sla) return -1;
    uint8_t n = (uint8_t)sla->services_num;
    if (n > SLA_SERVICES) return OAM_VAR_REFUSED;
    oam_var_call c;
    c.body = [&](oam_writer &w) {
        // The length is stated up front and must match what follows: 8 bytes of head and 10 per
        // service, so 3 services give 38. A field added below has to be added to this sum.
        w.container(0xC7, 0x0006, 8 + 10 * n);
        w.u8(0x01);
        w.u8(sla->sched_mode);
        w.u8(sla->wrr_boundary);
        w.u32(sla->cycle_length);
        w.u8(n);
        for (uint8_t i = 0; i < n; i++) {
            const sla_service &s = sla->service[i];
            w.u8(i);
            w.u16((uint16_t)s.packet_size);
            // Bandwidths are sent in units of 256, rounded down: 2560 becomes 10, and anything
            // below 256 becomes 0.
            w.u16((uint16_t)(s.fix_bw >> 8));
            w.u16((uint16_t)(s.guarantee_bw >> 8));
            w.u16((uint16_t)(s.best_effort_bw >> 8));
            w.u8((uint8_t)s.wrr_weight);
        }
    };
    return oam_var_exchange(dev, pon, llid, VAR_SLA_SET, c);
}

int32_t qel_epon_onu_ctc_dba_get(uint32_t dev, uint32_t pon, uint32_t llid) {
    oam_var_call c;
    c.body = [](oam_writer &w) { w.u8(0x00); };
    // Accepts any answer without reading it, so the thresholds themselves are not handed to the
    // caller.
    c.decode = [](const oam_answer &) -> int32_t { return 0; };
    return oam_var_exchange(dev, pon, llid, VAR_DBA_GET, c);
}

int32_t qel_epon_onu_ctc_dba_set(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t n,
                                 const struct line_queue_set *sets) {
    if (n && !sets) return -1;
    oam_var_call c;
    c.body = [&](oam_writer &w) {
        w.u8(0x02);
        w.u8((uint8_t)(n + 1)); // the last queue set carries no thresholds
        for (uint8_t s = 0; s < n; s++) {
            // The mask tells which thresholds follow, lowest queue first: mask 0x05 is followed by
            // those of queues 0 and 2 only.
            w.u8(sets[s].queue_mask);
            for (int q = 0; q < LINE_QUEUES_PER_SET; q++)
                if (sets[s].queue_mask & (1u << q)) w.u16(sets[s].threshold[q]);
        }
    };
    c.decode = [](const oam_answer &) -> int32_t { return 0; };
    return oam_var_exchange(dev, pon, llid, VAR_DBA_SET, c);
}

int32_t qel_epon_onu_get_dba_threshold(uint32_t dev, uint32_t pon, uint32_t llid, void *) {
    return qel_epon_onu_ctc_dba_get(dev, pon, llid);
}

// Sends the sets up to the first one with an empty mask; sets behind it are ignored. Masks 0xFF,
// 0x0F, 0 give n = 2, announced as 3 sets. Without an empty mask, all LINE_QUEUE_SETS entries are
// read, so the array must be that long.
int32_t qel_epon_onu_set_dba_threshold(uint32_t dev, uint32_t pon, uint32_t llid,
                                       const struct line_queue_set *sets) {
    if (dev >= qel_epon_drv_db_sys_max_dev_num_get() ||
        pon >= qel_epon_drv_db_dev_max_pon_num_get() ||
        llid >= qel_pon_drv_onu_db_pon_max_llid_num() || !sets)
        return APP_INVALID_PARAM;
    uint8_t n = 0;
    while (n < LINE_QUEUE_SETS && sets[n].queue_mask != 0) n++;
    int32_t rc = qel_epon_onu_ctc_dba_set(dev, pon, llid, n, sets);
    if (qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, dev, pon, llid))
        zlog_debug(ponm, "[DRV ] llid(%d-%d-%d) dba threshold, ret %d", dev, pon, llid, rc);
    return rc;
}

} // extern "C"
