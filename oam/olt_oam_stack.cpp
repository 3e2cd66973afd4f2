// Discovery requests: the extended-OAM version negotiation, the CTC ONU authentication and the
// reads of the ONU's identity and capabilities.
#include <cctype>
#include <cstring>

#include "oam/olt_oam_internal.h"

namespace {

// Builds extended-OAM requests, waits for the answers and decodes them into the caller's
// structures. Each request checks its address, takes the unit's request lock, fills a transmit
// entry and hands it to qel_olt_oam_me_info_operate; the answer then lies in the unit's receive
// buffer. That buffer is shared by all requests of the unit, so decoding has to finish before the
// unlock. An entry that is not handed over is freed on the spot. Reads of a single variable share
// ctc_get_one, and all requests but the version negotiation first turn away an LLID whose CTC
// version is 0xFF.
const uint8_t kLocalInfo[16] = {0x01, 0x10, 0x01, 0x00, 0x00, 0x00, 0x0F, 0x05,
                                0xEE, 0x02, 0x13, 0x25, 0x00, 0x00, 0x00, 0x00};

bool refused(uint8_t width) {
    // These two values in the width byte mean that no value follows. They must be tested before
    // the byte serves as a length, where 0x86 would count as 134 bytes.
    return width == 0x86 || width == 0x87;
}

// Text an ONU reports may reach logs and shows: no control characters.
void sanitise(char *s, size_t max) {
    for (size_t i = 0; i < max && s[i]; i++)
        if (!isprint((unsigned char)s[i])) s[i] = '_';
}

bool ctc_capable(uint32_t dev, uint32_t pon, uint32_t llid) {
    if (qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver((uint8_t)dev, (uint8_t)pon, (uint8_t)llid) ==
        0xFF) {
        zlog_err(ponm, "the onu cannot support ctc.\r\n");
        return false;
    }
    return true;
}

// One get request of a single CTC variable; decode runs on the answer with the request mutex
// still held. Its result is the builder's.
template <typename F>
int32_t ctc_get_one(uint32_t dev, uint32_t pon, uint32_t llid, uint16_t leaf, F decode) {
    if (dev >= g_drv_dim.llid_dev_num || pon >= g_drv_dim.llid_dev_pon_num ||
        llid >= g_drv_dim.pon_llid_num)
        return -1;
    if (!ctc_capable(dev, pon, llid)) return -1;
    uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
    if (qel_olt_oam_req_lock(unit) != 0) return -1;
    int32_t rc = -1;
    // The branch and leaf given here are what the answer is matched by, so they must agree with
    // bytes 22 to 24 of the frame.
    oam_tx_entry *e = gax_oam_msg_create_and_init_header(unit, 0xFE, 0x01, 0xC7, leaf, 3);
    if (e) {
        uint8_t *f = e->msg.frame;
        qel_epon_build_org_spec_ctc_oam_header(dev, pon, 0x01, f);
        f[22] = 0xC7;
        oam_put16(f + 23, leaf);
        e->msg.len = 25;
        uint32_t st = qel_olt_oam_me_info_operate(unit, e);
        if (st != 0) {
            rc = (int32_t)st;
        } else {
            const ONU_OAM_CLASS *u = olt_oam.units[unit];
            rc = decode(u->rx, u->rx_len);
        }
    }
    qel_olt_oam_req_unlock(unit);
    return rc;
}

// Copies the printable text of src[0..n) that begins at its first printable byte.
void copy_text_field(char *dst, const uint8_t *src, size_t n) {
    // Leading padding is dropped, then text runs to the first zero byte: 00 00 41 42 00 gives AB.
    // With no padding and no zero all n bytes are used, so dst needs n + 1.
    size_t skip = 0;
    while (skip < n && (src[skip] == 0 || !isprint(src[skip]))) skip++;
    size_t k = 0;
    for (; skip + k < n && src[skip + k] != 0; k++) dst[k] = (char)src[skip + k];
    dst[k] = 0;
    sanitise(dst, k);
}

} // namespace

extern "C" {

int32_t qel_epon_onu_ctc_ver_nego(uint32_t dev, uint32_t pon, uint32_t llid,
                                  const uint8_t *versions, uint8_t count, uint8_t *out) {
    if (!versions || !out || count == 0 || 57u + 4u * count > OAM_FRAME_MAX ||
        dev >= g_drv_dim.llid_dev_num || pon >= g_drv_dim.llid_dev_pon_num ||
        llid >= g_drv_dim.pon_llid_num)
        return -1;
    uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
    if (qel_olt_oam_req_lock(unit) != 0) return -1;
    int32_t rc = -1;
    oam_tx_entry *e = gax_oam_msg_create_and_init_header(unit, 0x00, 0x00, 0, 0, 3);
    if (!e) {
        qel_olt_oam_req_unlock(unit);
        return -1;
    }
    uint8_t *f = e->msg.frame;
    qel_epon_build_org_spec_ctc_oam_header(dev, pon, 0x00, f);
    f[17] = 0x00;
    // Fixed local information fills 18 to 33 and the stored remote information 34 to 49, which
    // puts the organisation TLV at 50, where the receive path looks for it.
    memcpy(f + 18, kLocalInfo, 16);
    if (qel_pon_drv_onu_db_llid_info_tbl_get_remote_info((uint8_t)dev, (uint8_t)pon, (uint8_t)llid,
                                                         f + 34) != 0) {
        qel_olt_oam_free_tx_entry(e);
        qel_olt_oam_req_unlock(unit);
        return -3;
    }
    f[50] = 0xFE;
    // The length counts from byte 50. One version needs no list and gives 7; three versions give
    // 19, and the frame ends at 69.
    f[51] = count == 1 ? 7 : (uint8_t)(7 + 4 * count);
    memcpy(f + 52, oam_oui_ctc, 3);
    f[55] = 0x01;
    f[56] = versions[0];
    uint32_t len = 57;
    if (count > 1) {
        for (uint8_t i = 0; i < count; i++) {
            memcpy(f + len, oam_oui_ctc, 3);
            f[len + 3] = versions[i];
            len += 4;
        }
    }
    e->msg.len = len;
    uint32_t st = qel_olt_oam_me_info_operate(unit, e);
    const ONU_OAM_CLASS *u = olt_oam.units[unit];
    const uint8_t *r = u->rx;
    if (st == 0 && u->rx_len >= 57 && r[17] == 0x00 && r[50] == 0xFE && r[55] != 0) {
        // Converts the length byte to a number of 4-byte pairs: 19 gives 3. If only 65 bytes
        // arrived, the next step cuts that to 2.
        uint32_t m = r[51] > 7 ? (r[51] - 7u) / 4u : 0;
        // Only pairs that were received count.
        if (57u + 4u * m > u->rx_len) m = (u->rx_len - 57u) / 4u;
        // A usable answer counts as success even when no version matches; *out then keeps the
        // caller's value, so it has to be preset.
        rc = 0;
        if (m == 0 && r[56] != 0) {
            *out = r[56];
        } else {
            bool found = false;
            // The outer loop runs over our own list, so its order decides: offering 0x30 before
            // 0x21 picks 0x30 whichever the ONU names first.
            for (uint8_t i = 0; i < count && !found; i++)
                for (uint32_t j = 0; j < m && !found; j++) {
                    const uint8_t *p = r + 57 + 4 * j;
                    if (memcmp(p, oam_oui_ctc, 3) == 0 && p[3] == versions[i]) {
                        *out = versions[i];
                        found = true;
                    }
                }
        }
    } else if (st == 0) {
        oam_log_malformed(dev, pon, llid, "version negotiation answer unusable");
    }
    qel_olt_oam_req_unlock(unit);
    return rc;
}

int32_t qel_epon_onu_ctc_auth_proc(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t type,
                                   uint8_t cause, struct onu_loid_info *out) {
    if (dev >= g_drv_dim.llid_dev_num || pon >= g_drv_dim.llid_dev_pon_num ||
        llid >= g_drv_dim.pon_llid_num)
        return -1;
    if (!ctc_capable(dev, pon, llid)) return -1;
    uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
    if (qel_olt_oam_req_lock(unit) != 0) return -1;
    oam_tx_entry *e = gax_oam_msg_create_and_init_header(unit, 0xFE, 0x05, 0, 0, 3);
    if (!e) {
        qel_olt_oam_req_unlock(unit);
        return -1;
    }
    uint8_t *f = e->msg.frame;
    qel_epon_build_org_spec_ctc_oam_header(dev, pon, 0x05, f);
    f[22] = (uint8_t)type;
    if (type == 1 && out) {
        oam_put16(f + 23, 1);
        f[25] = 0x01;
        e->msg.len = 26;
    } else if (type == 3) {
        oam_put16(f + 23, 0);
        e->msg.len = 25;
        // No answer follows, so the queue drops the entry once it is sent instead of repeating it.
        e->ar = 0;
    } else if (type == 4) {
        oam_put16(f + 23, 1);
        f[25] = cause;
        e->msg.len = 26;
        e->ar = 0;
    } else {
        qel_olt_oam_free_tx_entry(e);
        qel_olt_oam_req_unlock(unit);
        return -2;
    }
    bool awaited = type == 1;
    uint32_t st = qel_olt_oam_me_info_operate(unit, e);
    int32_t rc = (int32_t)st;
    if (st == 0 && awaited) {
        const ONU_OAM_CLASS *u = olt_oam.units[unit];
        const uint8_t *r = u->rx;
        // The 37 bytes from 25 on are one byte not read here, 24 of LOID and 12 of password, which
        // end at 62.
        if (u->rx_len < 62 || r[22] != 0x02 || oam_get16(r + 23) != 37) {
            rc = -2;
        } else {
            memset(out->loid, 0, sizeof out->loid);
            memset(out->password, 0, sizeof out->password);
            copy_text_field(out->loid, r + 26, 24);
            copy_text_field(out->password, r + 50, 12);
        }
    }
    qel_olt_oam_req_unlock(unit);
    return rc;
}

static void decode_sn(struct ctc_onu_base_info *b, const uint8_t *val, uint32_t width) {
    uint8_t v[38] = {0};
    // The value is 4 bytes of vendor, 4 of model, 6 of MAC, 8 of hardware and 16 of software
    // version, 38 in all. Bytes a short answer lacks read as 0.
    memcpy(v, val, width < 38 ? width : 38);
    if (isprint(v[0])) {
        for (int i = 0; i < 4 && v[i]; i++) b->vendor_id[i] = v[i];
    } else if (v[0] == 0) {
        // Here 00 00 41 42 is moved to the front as 41 42. The bytes of vendor_id behind it are
        // not written, so the caller's structure should come in zeroed.
        int s = 0;
        while (s < 4 && v[s] == 0) s++;
        memcpy(b->vendor_id, v + s, (size_t)(4 - s));
    } else {
        memcpy(b->vendor_id, v, 4);
    }
    if (isprint(v[4])) {
        for (int i = 0; i < 4 && v[4 + i]; i++) b->onu_model[i] = v[4 + i];
    } else {
        memcpy(b->onu_model, v + 4, 4);
    }
    memcpy(b->mac, v + 8, 6);
    int s = 0;
    while (s < 8 && v[14 + s] == 0) s++;
    memcpy(b->hw_version, v + 14 + s, (size_t)(8 - s));
    b->hw_version[8 - s] = 0;
    sanitise(b->hw_version, 8);
    s = 0;
    while (s < 16 && v[22 + s] == 0) s++;
    memcpy(b->sw_version, v + 22 + s, (size_t)(16 - s));
    b->sw_version[16 - s] = 0;
    sanitise(b->sw_version, 16);
    static const uint8_t zero[4] = {0};
    // Without a model the two halves of the raw hardware version are combined, so if just one half
    // is filled, that half supplies it.
    if (memcmp(b->onu_model, zero, 4) == 0)
        for (int i = 0; i < 4; i++) b->onu_model[i] = (uint8_t)(v[14 + i] | v[18 + i]);
}

static void decode_cap1(struct ctc_onu_base_info *b, const uint8_t *val, uint32_t width) {
    uint8_t v[25] = {0};
    memcpy(v, val, width < 25 ? width : 25);
    b->ge_num = v[1];
    // The word that comes first on the wire goes to index 1, the second to index 0; the FE bitmap
    // follows the same order.
    b->ge_bitmap[1] = oam_get32(v + 2);
    b->ge_bitmap[0] = oam_get32(v + 6);
    b->fe_num = v[10];
    b->fe_bitmap[1] = oam_get32(v + 11);
    b->fe_bitmap[0] = oam_get32(v + 15);
    b->pots_num = v[19];
    b->us_queues = v[21];
    b->us_queues_per_port = v[22];
    b->ds_queues = v[23];
    b->ds_queues_per_port = v[24];
    b->llid_num = 1;
}

int32_t qel_epon_onu_ctc_onu_base_info_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                           struct ctc_onu_base_info *info) {
    if (!info || dev >= g_drv_dim.llid_dev_num || pon >= g_drv_dim.llid_dev_pon_num ||
        llid >= g_drv_dim.pon_llid_num)
        return -1;
    if (!ctc_capable(dev, pon, llid)) return -1;
    uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
    if (qel_olt_oam_req_lock(unit) != 0) return -1;
    int32_t rc = -1;
    oam_tx_entry *e = gax_oam_msg_create_and_init_header(unit, 0xFE, 0x01, 0xC7, 0x0001, 3);
    if (e) {
        uint8_t *f = e->msg.frame;
        qel_epon_build_org_spec_ctc_oam_header(dev, pon, 0x01, f);
        for (int i = 0; i < 4; i++) {
            f[22 + 3 * i] = 0xC7;
            oam_put16(f + 23 + 3 * i, (uint16_t)(i + 1));
        }
        e->msg.len = 34;
        uint32_t st = qel_olt_oam_me_info_operate(unit, e);
        rc = (int32_t)st;
        if (st == 0) {
            const ONU_OAM_CLASS *u = olt_oam.units[unit];
            uint32_t p = 22;
            // Values are told apart by position alone, so the answer must keep the order of the
            // request. Fields decoded before a malformed value stay written although the result is
            // -1.
            for (int i = 0; i < 4; i++) {
                if (p + 4 > u->rx_len) {
                    oam_log_malformed(dev, pon, llid, "base information cut short");
                    rc = -1;
                    break;
                }
                uint8_t w = u->rx[p + 3];
                if (refused(w)) {
                    // A refused variable is just its 4-byte head; its fields stay as they were and
                    // the read can still succeed.
                    p += 4;
                    continue;
                }
                if (p + 4 + w > u->rx_len) {
                    oam_log_malformed(dev, pon, llid, "base information value past the end");
                    rc = -1;
                    break;
                }
                const uint8_t *v = u->rx + p + 4;
                if (i == 0) {
                    decode_sn(info, v, w);
                } else if (i == 1) {
                    uint32_t n = w < 32 ? w : 32, k = 0;
                    for (; k < n && v[k]; k++) info->fw_version[k] = (char)v[k];
                    // A version of 32 or more characters fills the array without a terminator, so
                    // readers must stop at 32.
                    if (k < 32) info->fw_version[k] = 0;
                    for (uint32_t j = 0; j < k; j++)
                        if (!isprint((unsigned char)info->fw_version[j])) info->fw_version[j] = '_';
                } else if (i == 2) {
                    uint8_t c[8] = {0};
                    memcpy(c, v, w < 8 ? w : 8);
                    memcpy(info->chip_vendor_id, c, 2);
                    memcpy(info->chip_model, c + 2, 2);
                    info->chip_revision = c[4];
                    memcpy(info->chip_date, c + 5, 3);
                } else {
                    decode_cap1(info, v, w);
                }
                p += 4u + w;
            }
        }
    }
    qel_olt_oam_req_unlock(unit);
    return rc;
}

int32_t qel_epon_onu_ctc_onu_cap2_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *cap) {
    if (!cap) return -1;
    return ctc_get_one(dev, pon, llid, 0x0007, [&](const uint8_t *r, uint32_t len) -> int32_t {
        if (len < 26) return -1;
        if (refused(r[25])) return 0;
        // Port entries must lie within both the value and the received bytes. A width of 21 ends
        // at 47 and leaves room for two entries, at 35 and 41.
        uint32_t end = 26u + r[25] < len ? 26u + r[25] : len;
        if (end < 35) return -1;
        ctc_onu_base_info b;
        const size_t off = CTC_BASE_INFO_CAP_OFFSET, n = sizeof b - off;
        // cap points at the capability part of the structure, from the offset to its end. It is
        // loaded first and stored back whole, so fields this variable does not carry keep their
        // values.
        memcpy(reinterpret_cast<uint8_t *>(&b) + off, cap, n);
        b.onu_type = r[29];
        b.llid_num = r[30];
        // Of these four, a port type missing from the list reads as 0 rather than as an earlier
        // count.
        b.ge_num = b.fe_num = b.pots_num = b.catv_num = 0;
        for (uint32_t i = 0, p = 35; i < r[34] && p + 6 <= end; i++, p += 6) {
            uint8_t c = (uint8_t)oam_get16(r + p + 4);
            switch (oam_get32(r + p)) {
            case 0: b.ge_num = c; break;
            case 1: b.fe_num = c; break;
            case 2: b.pots_num = c; break;
            case 6: b.wlan_num = c; break;
            case 8: b.catv_num = c; break;
            default: break;
            }
        }
        memcpy(cap, reinterpret_cast<uint8_t *>(&b) + off, n);
        return 0;
    });
}

int32_t qel_epon_onu_ctc_onu_cap3_get(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t *cap) {
    if (!cap) return -1;
    return ctc_get_one(dev, pon, llid, 0x000C, [&](const uint8_t *r, uint32_t len) -> int32_t {
        if (len < 26) return -1;
        // A refusal is reported as success, with cap untouched.
        if (refused(r[25])) return 0;
        if (r[25] < 3 || len < 29) return -1;
        const size_t base = CTC_BASE_INFO_CAP_OFFSET;
        cap[offsetof(ctc_onu_base_info, ipv6) - base] = r[26];
        cap[offsetof(ctc_onu_base_info, power_ctrl) - base] = r[27];
        cap[offsetof(ctc_onu_base_info, service_sla) - base] = r[28];
        return 0;
    });
}

int32_t qel_epon_onu_ctc_onu_fastleave_abt_get(uint32_t dev, uint32_t pon, uint32_t llid,
                                               uint32_t *out) {
    if (!out) return -1;
    // Set before the request so that a failure reads as an empty list. The caller provides 7
    // words: the count and up to six entries.
    out[0] = 0;
    return ctc_get_one(dev, pon, llid, 0x0046, [&](const uint8_t *r, uint32_t len) -> int32_t {
        if (len < 30) return -1;
        uint8_t w = r[25];
        if (w <= 3 || w % 4 != 0 || refused(w) || 26u + w > len) return -1;
        uint32_t count = oam_get32(r + 26);
        if (count > 6) count = 6;
        // The count must also fit the value: width 12 holds the count and two entries, so a
        // claimed 5 becomes 2.
        if (count > (w - 4u) / 4u) count = (w - 4u) / 4u;
        out[0] = count;
        for (uint32_t i = 0; i < count; i++) out[1 + i] = oam_get32(r + 30 + 4 * i);
        return 0;
    });
}

} // extern "C"
