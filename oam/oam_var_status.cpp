// Status and statistics of an ONU and its UNI ports: optical diagnostics, performance
// monitoring, port and PHY information, the learned-MAC table with its two fallbacks, multicast
// control, CATV admin state and the MxU management settings.
#include <cstdlib>
#include <cstring>

#include "core/ponStart.h"
#include "core/utilities.h"
#include "oam/oam_var.h"
#include "oam/olt_oam_internal.h"

namespace {

// Takes the number as it goes on the wire and adds nothing, so callers holding a port counted from
// 0 pass port + 1.
oam_var_call port_call(uint32_t wire_port) {
    oam_var_call c;
    c.inst_kind = INST_PORT;
    c.inst = wire_port;
    return c;
}

// Object 0 is the UNI port (number + 1 on the wire unless sent unchanged), any other the PON
// interface with the number itself.
oam_var_call pm_call(uint8_t object, uint32_t number, bool port_plus_one = true) {
    // Object 0 with number 0 becomes port instance 1, while object 1 with number 0 becomes PON
    // instance 0. With port_plus_one false the number stays as given for both.
    oam_var_call c;
    c.inst_kind = object == 0 ? INST_PORT : INST_PON;
    c.inst = object == 0 && port_plus_one ? number + 1 : number;
    return c;
}

// Reads what put24 in the settings code writes; the top byte of the result is always zero.
uint32_t be24(const uint8_t *p) {
    return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

} // namespace

extern "C" {

int32_t ctc_epon_onu_opm_diag_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                  struct onu_opm_diag *r) {
    if (!r) return -1;
    oam_var_call c;
    // The lambda holds r by reference, so it may run only while this function is still inside
    // oam_var_exchange. The same goes for the other decoders and for the body writers that
    // capture. A refusal gives 1, a value that is too short -1, and in both cases *r is not
    // written.
    c.decode = [&](const oam_answer &a) -> int32_t {
        if (a.refused()) return 1;
        if (!a.value_has(10)) return -1;
        const uint8_t *v = a.value();
        // The five readings are stored as an array that starts at temperature. They rely on five
        // uint32_t members lying next to each other in that order; a member put between them would
        // shift the values that follow.
        uint32_t *out = &r->temperature;
        for (int i = 0; i < 5; i++) out[i] = oam_get16(v + 2 * i);
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_OPM_DIAG, c);
}

int32_t ctc_epon_onu_snmp_config_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                     struct onu_snmp_cfg *r) {
    if (!r) return -1;
    oam_var_call c;
    c.decode = [&](const oam_answer &a) -> int32_t {
        if (a.refused()) return 1;
        if (!a.value_has(105)) return -1;
        const uint8_t *v = a.value();
        // The value's first byte is skipped and not handed to the caller.
        r->trap_host = oam_get32(v + 1);
        r->trap_port = oam_get16(v + 5);
        r->snmp_port = oam_get16(v + 7);
        // Each name is copied as its raw 32-byte field: the zeros before a right-aligned string
        // come along, and no terminator is added after it.
        memcpy(r->security_name, v + 9, 32);
        memcpy(r->read_community, v + 41, 32);
        memcpy(r->write_community, v + 73, 32);
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_SNMP_CONFIG_GET, c);
}

int32_t ctc_epon_onu_ipconfig_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                  struct onu_ctc_ip_cfg *r) {
    if (!r) return -1;
    oam_var_call c;
    c.decode = [&](const oam_answer &a) -> int32_t {
        if (a.refused()) return 1;
        // The whole record is asked for before the first field is stored, so a short answer cannot
        // leave *r half filled.
        if (!a.value_has(17)) return -1;
        const uint8_t *v = a.value();
        r->ip = oam_get32(v);
        r->mask = oam_get32(v + 4);
        r->gateway = oam_get32(v + 8);
        r->cvlan = oam_get16(v + 12);
        r->svlan = oam_get16(v + 14);
        r->priority = v[16];
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_IPCONFIG_GET, c);
}

int32_t ctc_epon_onu_mc_mode_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *mode) {
    if (!mode) return -1;
    oam_var_call c;
    c.decode = [&](const oam_answer &a) -> int32_t {
        if (a.refused()) return 1;
        if (!a.value_has(1)) return -1;
        *mode = a.value()[0];
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_MC_MODE_GET, c);
}

int32_t qel_epon_onu_catv_admin_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *r) {
    if (!r) return -1;
    oam_var_call c;
    c.decode = [&](const oam_answer &a) -> int32_t {
        if (a.refused()) return 1;
        if (!a.value_has(1)) return -1;
        // The sense is turned round: a 0 from the ONU gives 1, any other value gives 0. r needs
        // room for two bytes.
        r[0] = a.value()[0] == 0 ? 1 : 0;
        // The second byte only when the ONU sent one (a 1-byte answer leaves it as it was).
        if (a.value_has(2)) r[1] = a.value()[1];
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_CATV_ADMIN_GET, c);
}

// ---- performance monitoring ----

int32_t qel_epon_onu_ctc_pm_status_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *r) {
    if (!r) return -1;
    // r is input as well as output: r[0] is the number and r[1] the object, and both must be set
    // before the call. The result goes to r + 4, so the buffer needs at least 8 bytes.
    oam_var_call c = pm_call(r[1], r[0]);
    c.body = [](oam_writer &w) {
        // The width is written as 0 although six zero bytes follow, as many as the decoder asks of
        // the answer.
        w.container(0xC7, 0x00B1, 0);
        w.zeros(6);
    };
    c.decode = [&](const oam_answer &a) -> int32_t {
        if (a.refused()) return 1;
        if (!a.value_has(6)) return -1;
        // The first two value bytes are not returned. The period is stored in host byte order, by
        // memcpy because r is a plain byte buffer with no promised alignment.
        uint32_t period = oam_get32(a.value() + 2);
        memcpy(r + 4, &period, 4);
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_PM_STATUS_GET, c);
}

int32_t qel_epon_onu_ctc_pm_period_set(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t number,
                                       uint32_t period, uint8_t object) {
    // With false the number goes out unchanged, so for a port the caller gives the wire number:
    // wire port 1 is number 1 here, but number 0 in the status and data getters.
    oam_var_call c = pm_call(object, number, false);
    c.body = [&](oam_writer &w) {
        w.container(0xC7, 0x00B1, 6);
        // The first two of the six bytes follow from the period: 2 when it is nonzero, 1 when it
        // is zero.
        w.u16(period != 0 ? 2 : 1);
        w.u32(period);
    };
    return oam_var_exchange(dev, pon, llid, VAR_PM_PERIOD_SET, c);
}

// Spreads 34 words of 32 bits, 32 from the first container and 2 from the second, over the 64-bit
// counters. With 37 counters, four are copies and one word is skipped: 37 - 4 + 1 = 34.
static void pm_short_form(struct onu_pm_data *r, const uint8_t *first, const uint8_t *second) {
    uint32_t words[34];
    for (int i = 0; i < 32; i++) words[i] = oam_get32(first + 4 * i);
    words[32] = oam_get32(second);
    words[33] = oam_get32(second + 4);
    int wi = 0;
    for (int k = 0; k < ONU_PM_COUNTERS; k++) {
        // These four counters have no word of their own in the short form. They repeat the counter
        // before them and wi stays put, so counter 12 takes word 11.
        if (k == 11 || k == 17 || k == 19 || k == 35) {
            r->counters[k] = r->counters[k - 1];
            continue;
        }
        // Word 17 belongs to no counter: counter 18 takes word 16, 19 repeats it, and counter 20
        // goes on with word 18. The last one, counter 36, then takes word 33.
        if (wi == 17) wi++;
        r->counters[k] = words[wi++];
    }
}

int32_t qel_epon_onu_ctc_pm_data_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                     struct onu_pm_data *r) {
    if (!r) return -1;
    // When the version check gives 0xFF the caller's old counters are kept. Otherwise they start
    // from zero, and zeros are what the caller sees if the answer holds no usable counters.
    if (qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver((uint8_t)dev, (uint8_t)pon, (uint8_t)llid) !=
        0xFF)
        memset(r->counters, 0, sizeof r->counters);
    oam_var_id id = r->current ? VAR_PM_CURRENT_GET : VAR_PM_HISTORY_GET;
    // Both lambdas use this leaf: the body to ask, the decoder to recognise the containers that
    // come back.
    uint16_t leaf = oam_var_table[id].leaf;
    oam_var_call c = pm_call(r->object, r->number);
    c.body = [&](oam_writer &w) {
        w.container(0xC7, leaf);
        w.u8(0x00); // the 128-byte form of the counters
    };
    c.decode = [&](const oam_answer &a) -> int32_t {
        int v = a.width();
        if (v < 0) return -1;
        // The top bit alone is no refusal here, because 128 bytes may be announced as 0x80. So
        // 0x00 and 0x80 pass, while 0x86 leaves 6 and ends with 1.
        if (v & 0x7F) return 1;
        uint8_t lo = (uint8_t)leaf;
        // Compares only the low byte of the leaf, after checking that the 4-byte container header
        // arrived.
        auto same_leaf = [&](uint32_t at) { return a.has(at, 4) && a.rx[at + 2] == lo; };
        if (!same_leaf(a.var)) return 0;
        // A full container is a 4-byte header and 128 bytes of data, so the next ones start 132
        // and 264 bytes after the first.
        const uint32_t c2 = a.var + 132, c3 = a.var + 264;
        if (v == 0x00 && same_leaf(c2) && a.rx[c2 + 3] == 0x00 && same_leaf(c3) &&
            a.rx[c3 + 3] == 0x28 && a.has(c3 + 4, 40)) {
            // The long form is 128 + 128 + 40 = 296 bytes, that is 37 counters of 8 bytes, high
            // word first. ONU_PM_COUNTERS must not exceed 37, or the loop reads past this array.
            // Checking only the end of the third container is enough, since the other two lie
            // before it.
            uint8_t all[296];
            memcpy(all, a.rx + a.var + 4, 128);
            memcpy(all + 128, a.rx + c2 + 4, 128);
            memcpy(all + 256, a.rx + c3 + 4, 40);
            for (int k = 0; k < ONU_PM_COUNTERS; k++)
                r->counters[k] =
                    (uint64_t)oam_get32(all + 8 * k) << 32 | oam_get32(all + 8 * k + 4);
            return 0;
        }
        // The short form has 8 bytes in its second container. An answer that fits neither form
        // still ends with 0 and leaves the counters as they stood before the exchange.
        if (same_leaf(c2) && a.rx[c2 + 3] == 0x08 && a.has(c2 + 4, 8))
            pm_short_form(r, a.rx + a.var + 4, a.rx + c2 + 4);
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, id, c);
}

int32_t qel_epon_onu_ctc_pm_reset(uint32_t dev, uint32_t pon, uint32_t llid,
                                  struct onu_pm_data *r) {
    if (!r) return -1;
    if (qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver((uint8_t)dev, (uint8_t)pon, (uint8_t)llid) !=
        0xFF)
        memset(r->counters, 0, sizeof r->counters);
    oam_var_id id = r->current ? VAR_PM_CURRENT_RESET : VAR_PM_HISTORY_RESET;
    uint16_t leaf = oam_var_table[id].leaf;
    oam_var_call c = pm_call(r->object, r->number);
    c.body = [&](oam_writer &w) {
        // The counters' own encoding: 0x80 says 128 bytes, so no container writer here.
        static const uint8_t widths[3] = {0x80, 0x80, 0x28};
        // Sends the long form of the counters filled with zeros, 128 + 128 + 40 bytes under three
        // headers with the same leaf.
        for (uint8_t wb : widths) {
            w.container(0xC7, leaf);
            w.u8(wb);
            w.zeros(wb == 0x80 ? 128 : 40);
        }
    };
    return oam_var_exchange(dev, pon, llid, id, c);
}

// ---- port and PHY information ----

int32_t qel_epon_onu_port_info_ctc_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                       struct onu_port_phy_info *r) {
    if (!r) return -1;
    // Clears only the port part of the record. qel_epon_onu_phy_info_ctc_get clears the rest, so
    // both can fill the same record in either order.
    memset(r, 0, ONU_PORT_INFO_PORT_PART);
    oam_var_call c = port_call(port + 1);
    // Static, so that the body lambda can use it without a capture. The decoder tells the values
    // apart by position alone, so this order and its tests on i must stay in step.
    static const uint16_t leaves[4] = {0x0011, 0x0012, 0x0013, 0x0016};
    c.body = [](oam_writer &w) {
        for (uint16_t l : leaves) w.container(0xC7, l);
    };
    c.decode = [&](const oam_answer &a) -> int32_t {
        int32_t rc = 0;
        uint32_t cur = a.var;
        for (int i = 0; i < 4; i++) {
            if (!a.has(cur, 4)) return -1;
            uint8_t w = a.rx[cur + 3];
            // A width with its top bit set is a refusal of this one variable and has no value
            // bytes. Only the header is stepped over and the remaining variables are still read;
            // the result is 1 even though they were stored.
            if (w & 0x80) {
                rc = 1;
                cur += 4;
                continue;
            }
            if (!a.has(cur + 4, w)) return -1;
            const uint8_t *v = a.rx + cur + 4;
            if (w >= 1) {
                if (i == 0) r->link = v[0];
                if (i == 1) r->pause = v[0];
                if (i == 2) {
                    r->us_op = v[0];
                    // The rates are taken only from the full form, 1 + 3 * 3 = 10 bytes here and 1
                    // + 2 * 3 = 7 downstream. At another width the first byte is kept and the
                    // rates stay at the zeros set above.
                    if (w == 10)
                        r->us_cir = be24(v + 1), r->us_cbs = be24(v + 4), r->us_ebs = be24(v + 7);
                }
                if (i == 3) {
                    r->ds_op = v[0];
                    if (w == 7) r->ds_cir = be24(v + 1), r->ds_pir = be24(v + 4);
                }
            }
            // Steps over the header and the value, so 14 bytes for a 10-byte one. A value of
            // unexpected length thus does not shift the next variable.
            cur += 4u + w;
        }
        return rc;
    };
    return oam_var_exchange(dev, pon, llid, VAR_PORT_INFO, c);
}

int32_t qel_epon_onu_phy_info_ctc_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                      struct onu_port_phy_info *r) {
    if (!r) return -1;
    // Leaves the port part alone, as that belongs to qel_epon_onu_port_info_ctc_get.
    memset(reinterpret_cast<uint8_t *>(r) + ONU_PORT_INFO_PORT_PART, 0,
           sizeof *r - ONU_PORT_INFO_PORT_PART);
    oam_var_call c = port_call(port + 1);
    static const uint16_t leaves[4] = {0x0025, 0x004F, 0x0052, 0x0053};
    c.body = [](oam_writer &w) {
        for (uint16_t l : leaves) w.container(0x07, l);
    };
    c.decode = [&](const oam_answer &a) -> int32_t {
        int32_t rc = 0;
        uint32_t cur = a.var;
        for (int i = 0; i < 4; i++) {
            if (!a.has(cur, 4)) return -1;
            uint8_t w = a.rx[cur + 3];
            if (w & 0x80) {
                rc = 1;
                cur += 4;
                // If a refused header is followed by a 0x37 byte, eight more bytes are skipped
                // before the next header is looked for.
                if (a.has(cur, 1) && a.rx[cur] == 0x37) cur += 8;
                continue;
            }
            if (!a.has(cur + 4, w)) return -1;
            const uint8_t *v = a.rx + cur + 4;
            if (i < 2) {
                // On means a value of at least 4 bytes that reads 2; a 1 or a shorter value both
                // give 0.
                uint8_t on = w >= 4 && oam_get32(v) == 2;
                (i == 0 ? r->phy_admin : r->autoneg_admin) = on;
            } else if (w <= 3 || w % 4 != 0) {
                // A list is a 32-bit count and whole 32-bit entries, so a width of 6 is not
                // accepted. The result becomes 1, but the value is still stepped over and the
                // other list is read.
                rc = 1;
            } else {
                // The count the ONU claims is held to what its width can carry: w = 12 has room
                // for 2 entries, so a claimed 5 becomes 2. As w is below 128 here, that is never
                // more than 30.
                uint32_t n = oam_get32(v), cap = (w - 4u) / 4u;
                if (n > 64) n = 64;
                if (n > cap) n = cap;
                uint32_t *list = i == 2 ? r->local : r->advertised;
                (i == 2 ? r->local_num : r->advertised_num) = n;
                for (uint32_t k = 0; k < n; k++) list[k] = oam_get32(v + 4 + 4 * k);
            }
            cur += 4u + w;
        }
        return rc;
    };
    return oam_var_exchange(dev, pon, llid, VAR_PHY_INFO, c);
}

// ---- the learned-MAC table ----

int32_t qel_epon_onu_port_mac_table_get_by_normal(uint32_t dev, uint32_t pon, uint32_t llid,
                                                  uint32_t port, uint8_t *record) {
    if (!record) return -1;
    oam_var_call c = port_call(port + 1);
    c.decode = [&](const oam_answer &a) -> int32_t {
        // Offsets count from the start of the frame: the count is at 35 and the 16-byte entries
        // follow from 36.
        if (!a.has(35, 1)) return -1;
        // Only whole entries that arrived are kept.
        uint32_t avail = a.len > 36 ? a.len - 36 : 0;
        // 1399 bytes hold 87 whole entries, so at most 2 + 87 * 16 = 1394 bytes of record are
        // used.
        if (avail > 1399) avail = 1399;
        uint32_t n = a.rx[35];
        if (n > avail / 16) n = avail / 16;
        // The count takes record[0] and the entries start at record + 2; record[1] is not written.
        record[0] = (uint8_t)n;
        memcpy(record + 2, a.rx + 36, 16 * n);
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_MAC_TABLE_NORMAL, c);
}

// Scratch: count byte, then 12-byte entries {MAC 6, VLAN be16, 3 bytes, port map}, 192 bytes a
// page.
int32_t qel_epon_onu_port_mac_table_get_by_boda(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t,
                                                uint8_t page, uint8_t *scratch) {
    // Page 20 ends at byte 1 + 192 * 21 = 4033, which still fits the 4100 bytes that
    // qel_epon_onu_port_mac_table_get allocates.
    if (!scratch || page > 20) return -1;
    oam_var_call c;
    c.body = [&](oam_writer &w) {
        // The width says 15 over 14 value bytes: the other maker's layout.
        w.container(0xC7, 0x0001, 15);
        w.u8(0x03);
        w.u8(0x01);
        w.u8(0x10);
        // Each request continues from a MAC: zeros for page 0, after that the one in the sixteenth
        // entry of the page before. Pages must therefore be fetched in order into the same
        // scratch, and only after a full page.
        if (page == 0)
            w.zeros(6);
        else
            w.bytes(scratch + 1 + 192 * (page - 1) + 12 * 15, 6);
        w.zeros(5);
    };
    c.decode = [&](const oam_answer &a) -> int32_t {
        int w = a.width();
        if (w < 0) return -1;
        // Only 0x86 is taken as a refusal. The top bit cannot decide it, because a full page has
        // width 195, which is 0xC3.
        if (w == 0x86) return 1;
        if (!a.has(28, 1)) return -1;
        // This maker's width byte counts up to 195 (16 entries of 12 bytes and 3).
        uint32_t n = w >= 3 ? (uint32_t)w - 3 : 0;
        if (n > 192) n = 192;
        // Cut to the bytes that arrived, so that the copy below stays inside the frame.
        if (29 + n > a.len) n = a.len > 29 ? a.len - 29 : 0;
        uint32_t got = a.rx[28];
        if (got > 16) got = 16;
        // Counts only whole entries: with n = 100 at most 8 are reported, although the copy takes
        // all 100 bytes.
        if (got > n / 12) got = n / 12;
        memcpy(scratch + 1 + 192 * page, a.rx + 29, n);
        // Holds the running total, not the count of this page: page 2 with 5 entries gives 37. The
        // total fits its byte up to page 14.
        scratch[0] = (uint8_t)(got + 16 * page);
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_MAC_TABLE_BODA, c);
}

int32_t qel_epon_onu_port_mac_table_get_by_peluna(uint32_t dev, uint32_t pon, uint32_t llid,
                                                  uint32_t port, uint8_t *record) {
    if (!record) return -1;
    oam_var_call c = port_call(port + 1);
    c.decode = [&](const oam_answer &a) -> int32_t {
        if (!a.has(35, 2)) return -1;
        // This layout has a 16-bit count and bare 6-byte entries. The record takes the same shape,
        // so its first two bytes are the count, where the normal layout uses one byte and 16-byte
        // entries.
        uint32_t n = oam_get16(a.rx + 35);
        // Cannot go below zero, since the check above makes sure that at least 37 bytes arrived.
        uint32_t avail = a.len - 37;
        if (6 * n > 1399) n = 1399 / 6;
        if (6 * n > avail) n = avail / 6;
        oam_put16(record, (uint16_t)n);
        memcpy(record + 2, a.rx + 37, 6 * n);
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_MAC_TABLE_PELUNA, c);
}

int32_t qel_epon_onu_port_mac_table_get(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t port,
                                        uint8_t *record) {
    if (!record) return APP_INVALID_PARAM;
    uint8_t supported = 1;
    // Only a lookup that succeeds and says 0 stops the call; if the lookup itself fails, the ONU
    // is asked anyway. The flag is written further down, so after one failed read later calls
    // return here at once, until the flag is set back to 1.
    if (qel_epon_drv_onu_db_onu_is_oam_support((uint8_t)dev, (uint8_t)pon, (uint8_t)llid, 0,
                                               &supported) == 0 &&
        supported == 0)
        return APP_NOT_SUPPORT;
    int32_t rc;
    // With customer code 4 only this layout is tried, with no fallback. The caller has to know
    // which layout the record then holds.
    if (gax_customer_code == 4) {
        rc = qel_epon_onu_port_mac_table_get_by_peluna(dev, pon, llid, port, record);
    } else {
        rc = qel_epon_onu_port_mac_table_get_by_normal(dev, pon, llid, port, record);
        if (rc == 0) {
            qel_epon_drv_onu_db_onu_set_oam_support((uint8_t)dev, (uint8_t)pon, (uint8_t)llid, 0,
                                                    1);
            return 0;
        }
        // Room for the count byte and 21 pages of 192 bytes. If the allocation fails, the call
        // returns without touching the support flag.
        auto *scratch = static_cast<uint8_t *>(calloc(1, 4100));
        if (!scratch) return 1;
        // The conversion below sets only some bytes of each 16-byte entry, so the others rely on
        // this clearing.
        memset(record, 0, ONU_MAC_TABLE_LEN);
        rc = qel_epon_onu_port_mac_table_get_by_boda(dev, pon, llid, port, 0, scratch);
        if (rc == 0) {
            // The gathered count is one byte: no page that could pass 255 entries.
            for (uint8_t page = 1; scratch[0] == 16 * page && 16 * page + 16 <= 255; page++) {
                // The loop goes on only while the page before was full, that is while the total is
                // 16 after page 0, 32 after page 1 and so on. Page 14 is the last, for at most 240
                // entries.
                rc = qel_epon_onu_port_mac_table_get_by_boda(dev, pon, llid, port, page, scratch);
                // A page that fails ends the paging, yet the entries gathered so far are still
                // filtered into the record, while its error code is what the caller gets.
                if (rc != 0) break;
            }
            // The port map has one bit for each port, shifted by one: port 0 is 0x02 and port 6 is
            // 0x80. The comparison is exact, so an entry with several bits set is passed over. The
            // test for 32 avoids a shift wider than the type.
            uint32_t want = port + 1 < 32 ? 1u << (port + 1) : 0;
            uint32_t n = 0;
            for (uint32_t i = 0; i < scratch[0]; i++) {
                // Entry 17 is the second one of page 1, at 1 + 192 + 12 = 205.
                const uint8_t *e = scratch + 1 + 192 * (i / 16) + 12 * (i % 16);
                if (want == 0 || e[11] != want) continue;
                // Brings the entry to 16 bytes: MAC at 4, VLAN at 10 in host byte order, port map
                // at 15. n counts matches only, so the output has no gaps.
                uint8_t *o = record + 2 + 16 * n++;
                memcpy(o + 4, e, 6);
                uint16_t vlan = oam_get16(e + 6);
                memcpy(o + 10, &vlan, 2);
                o[15] = e[11];
            }
            record[0] = (uint8_t)n;
        }
        free(scratch);
    }
    // Remembers the outcome for the check at the top. The normal path with a good answer has
    // already done so and returned.
    qel_epon_drv_onu_db_onu_set_oam_support((uint8_t)dev, (uint8_t)pon, (uint8_t)llid, 0,
                                            rc == 0 ? 1 : 0);
    return rc;
}

// ---- multicast control ----

int32_t qel_epon_onu_mc_ctrl_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                 struct onu_mc_ctrl_list *r) {
    if (!r) return -1;
    oam_var_call c;
    c.value_num = 0x03; // list
    c.decode = [&](const oam_answer &a) -> int32_t {
        if (a.refused()) return 1;
        if (!a.has(28, 1)) return -1;
        uint8_t type = a.rx[27];
        // Type 2 entries are 24 bytes long, the other known types 10. An unknown type ends the
        // decoding before *r is written, because entries of unknown size cannot be stepped
        // through.
        uint32_t size;
        if (type == 0 || type == 1 || type == 3)
            size = 10;
        else if (type == 2)
            size = 24;
        else {
            zlog_debug(ponm, "[DRV ] %s not support type %d now.", "qel_epon_onu_mc_ctrl_get",
                       type);
            return APP_TIMEOUT;
        }
        uint32_t total = a.rx[28];
        r->count = (uint8_t)total;
        // box is the offset of the current container's header, p that of the next entry, and left
        // the entries still to come when that container began. The first entry lies 7 bytes into
        // its container, after the 4-byte header, action, type and count.
        uint32_t box = 22, done = 0, in_box = 0, left = total, p = 29;
        while (done < total) {
            if (in_box == 12) {
                // A container holds at most 12 entries. With 10-byte entries the second one starts
                // at 22 + 7 + 120 = 149.
                uint32_t next = box + 7 + 12 * size;
                uint8_t nb = a.at(next), nc = a.at(next + 6);
                uint16_t nl = a.be16(next + 1);
                // Each container states how many entries remain from it onward: of 20 in all, the
                // first says 20 and the second 8. If this does not match, reading stops and the
                // entries already stored are kept.
                if (!a.has(next, 7) || nb != 0xC7 || nl != 0x0044 || nc != left - 12) {
                    zlog_debug(ponm, "[DRV ] %s mcControlTmp %#x-%#x, %#x-%#x.",
                               "qel_epon_onu_mc_ctrl_get", nb, nl, left, nc);
                    break;
                }
                box = next;
                left -= 12;
                in_box = 0;
                p = box + 7;
            }
            // Entries lie inside their container's width and the frame.
            if (!a.has(p, size) || p + size > box + 4u + (a.rx[box + 3] & 0x7F)) break;
            onu_mc_ctrl_entry &e = r->entry[done];
            e.user_id = oam_get16(a.rx + p);
            // The 10-byte entry has a VLAN between user id and MAC. The 24-byte one has none, so 0
            // is stored, and its last 16 bytes are not passed on.
            if (size == 10) {
                e.vlan = oam_get16(a.rx + p + 2);
                memcpy(e.mac, a.rx + p + 4, 6);
            } else {
                e.vlan = 0;
                memcpy(e.mac, a.rx + p + 2, 6);
            }
            p += size;
            done++;
            in_box++;
        }
        // Reports the entries really stored, which may be fewer than the ONU announced; a list cut
        // short still returns 0.
        r->count = (uint8_t)done;
        return 0;
    };
    return oam_var_exchange(dev, pon, llid, VAR_MC_CTRL_GET, c);
}

int32_t qel_epon_onu_mc_ctrl_set(uint32_t dev, uint32_t pon, uint32_t llid, const uint8_t *buf) {
    if (!buf) return -1;
    // The list starts at buf + 7 and must hold n entries of the type's size; the first four bytes
    // are not read.
    uint8_t action = buf[4], type = buf[5], n = buf[6];
    // A size of 0 marks an unknown type. With three bytes for action, type and count, 12 entries
    // of 10 bytes make 123 and fit one container, while 13 make 133 and are refused.
    uint32_t size = type == 0 || type == 1 || type == 3 ? 10 : type == 2 ? 24 : type == 4 ? 20 : 0;
    if (action != 2 && size == 0) return OAM_VAR_REFUSED;
    // One container says at most 127 bytes; the list is not read beyond that.
    if (action != 2 && 3u + size * n > OAM_WIDTH_MAX) return OAM_VAR_REFUSED;
    oam_var_call c;
    c.body = [&](oam_writer &w) {
        // The length of the value depends on action and list, and action 2 sends its byte alone.
        // So the container is opened first and closed once the last byte is written.
        uint32_t at = w.open(0xC7, 0x0044);
        w.u8(action);
        if (action != 2) {
            w.u8(type);
            w.u8(n);
            for (uint32_t i = 0; i < n && w.ok; i++) {
                const uint8_t *e = buf + 7 + size * i;
                uint16_t v;
                // Copied rather than read through a cast pointer, because entries start at an odd
                // offset in buf. The id and the VLAN are held there in host byte order.
                memcpy(&v, e, 2);
                w.u16(v);
                if (size == 24) {
                    // After the user id this entry has no 16-bit field to convert, so its
                    // remaining 22 bytes go out as they are.
                    w.bytes(e + 2, 22);
                } else {
                    memcpy(&v, e + 2, 2);
                    w.u16(v);
                    w.bytes(e + 4, size - 4);
                }
            }
        }
        w.close(at);
    };
    return oam_var_exchange(dev, pon, llid, VAR_MC_CTRL_SET, c);
}

int32_t qel_epon_onu_ctc_mc_ctrl_set(uint32_t dev, uint32_t pon, uint32_t llid,
                                     const struct onu_mc_ctrl_one *one) {
    if (!one) return -1;
    zlog_debug(ponm, "[DRV ] llid(%d-%d-%d) mc ctrl set", dev, pon, llid);
    // Builds the buffer layout qel_epon_onu_mc_ctrl_set expects around a single entry. The zeroed
    // 1024 bytes cover all it can read, 7 plus at most 124, so a count beyond the copied entry
    // picks up zeros.
    auto *buf = static_cast<uint8_t *>(calloc(1, 1024));
    if (!buf) return -1;
    buf[4] = one->action;
    buf[5] = one->type;
    buf[6] = one->count;
    memcpy(buf + 7, &one->entry, sizeof one->entry);
    int32_t rc = qel_epon_onu_mc_ctrl_set(dev, pon, llid, buf);
    free(buf);
    return rc;
}

} // extern "C"
