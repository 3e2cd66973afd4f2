// The edge towards the chip link: the send hook, broadcasts, the receive hook with the parse of
// event notifications and answers, the debug selector and the hex dump.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "driver/hwAdapter.h"
#include "oam/oam_var.h"
#include "oam/olt_oam_internal.h"
#include "platform/lyr/lyr_sys.h"
#include "core/onuAlarm.h"

extern "C" {

// Moves OAM frames between the delivery queue and the chip link. Outgoing messages go to one
// registered hook; incoming frames are range-checked, mapped to a unit number and reduced to a key
// of code, opcode, branch and leaf. That key is offered to the unit's transmit queue, and only
// when the queue releases an entry is the requester's semaphore posted. Event notifications skip
// the queue and become alarm calls. The hook must be registered before anything is sent, since
// sending without one returns -1.
static std::atomic<oam_send_hook_t> oam_send_hook{nullptr};
static struct oam_debug_info dump_info;

// The two statics are shared by all LLIDs, so a flood from one of them also silences the others.
// Calls at 5000, 5200 and 5900 ms log once; the next at 6000 ms logs again and reports 2 more.
void oam_log_malformed(uint32_t dev, uint32_t pon, uint32_t llid, const char *why) {
    static std::atomic<uint64_t> last{0};
    static std::atomic<uint32_t> dropped{0};
    uint64_t now = lyr_now_ms(), prev = last.load();
    if (prev != 0 && now - prev < 1000) {
        dropped++;
        return;
    }
    // Of several threads that see the same old time only one wins the exchange and logs; the rest
    // count as dropped. Time 0 is stored as 1 because 0 means nothing was logged yet.
    if (!last.compare_exchange_strong(prev, now ? now : 1)) {
        dropped++;
        return;
    }
    zlog_err(ponm, "[OAM] llid(%u-%u-%u) malformed frame dropped: %s (%u more since)", dev, pon,
             llid, why, dropped.exchange(0));
}

// The slot is filled once: a second registration returns -1 and leaves the first hook in place.
int qel_olt_oam_send_packet_func_reg(oam_send_hook_t hook) {
    oam_send_hook_t none = nullptr;
    return oam_send_hook.compare_exchange_strong(none, hook) ? 0 : -1;
}

int qel_olt_oam_send_packet(struct oam_tx_entry *entry) {
    return qel_olt_oam_add_tx_packet_to_queue(entry);
}

int32_t qel_olt_oam_send_packet_physically(struct oam_tx_entry *entry) {
    if (!entry) return -1;
    return qel_olt_oam_send_frame_physically(entry->phy_unit, &entry->msg);
}

int32_t qel_olt_oam_send_frame_physically(uint32_t unit, const struct oam_send_msg *msg) {
    if (!msg) return -1;
    if (pon_debug & PON_DEBUG_OAM_PACKET) {
        char title[64];
        snprintf(title, sizeof title, "llid(%d-%d-%d): %s oam len %u", PHY_UNIT_2_DEV_ID(unit),
                 PHY_UNIT_2_PON_ID(unit), PHY_UNIT_2_LLID(unit), "[ OLT ==> ONU ]", msg->len);
        uint8_t copy[OAM_FRAME_MAX];
        uint32_t n = msg->len > OAM_FRAME_MAX ? OAM_FRAME_MAX : msg->len;
        memcpy(copy, msg->frame, n);
        oam_var_mask_secrets(copy, n);
        epon_dump_ctc_oam_packet(title, copy, n);
    }
    oam_send_hook_t hook = oam_send_hook.load();
    if (!hook) return -1;
    // The hook gets the whole message struct as bytes, not just the frame, so it finds PON, LLID
    // and length there.
    return hook(PHY_UNIT_2_DEV_ID(unit), reinterpret_cast<const uint8_t *>(msg));
}

int32_t qel_olt_oam_send_packet_broadcast(uint32_t dev, struct oam_send_msg *msg) {
    oam_send_hook_t hook = oam_send_hook.load();
    if (!hook || !msg) return -1;
    // Broadcasts bypass the queue: no answer is awaited and nothing is sent again.
    int32_t rc = hook((uint16_t)dev, reinterpret_cast<const uint8_t *>(msg));
    // Mirroring to the management socket is not offered; the console dump is.
    if (dump_info.enable && dump_info.console && (pon_debug & PON_DEBUG_OAM_PACKET))
        epon_dump_ctc_oam_packet("[ OLT ==> ONU ]", msg->frame, msg->len);
    return rc;
}

int qel_olt_oam_dump_info_set(const struct oam_debug_info *info) {
    if (info) dump_info = *info;
    return 0;
}

int qel_olt_oam_debug_check(uint32_t unit) {
    const oam_debug_info d = dump_info;
    if (!d.enable) return 0;
    if (d.dev != PHY_UNIT_2_DEV_ID(unit) || d.pon != PHY_UNIT_2_PON_ID(unit)) return 0;
    return d.llid == 0xFF || d.llid == PHY_UNIT_2_LLID(unit);
}

void epon_dump_ctc_oam_packet(const char *title, const uint8_t *frame, uint32_t len) {
    if (!frame) return;
    zlog_debug(ponm, " ");
    zlog_debug(ponm, "%s", title ? title : "");
    zlog_debug(ponm, "------------------------------------------------");
    uint32_t off = 0;
    // Leaves 1 to 16 bytes for the last row, so 32 bytes print as one full row here and 16 below.
    // The difference cannot wrap, as off grows only while more than 16 bytes remain.
    while (len - off > 16) {
        const uint8_t *p = frame + off;
        zlog_debug(ponm,
                   "%02x %02x %02x %02x %02x %02x %02x %02x  %02x %02x %02x %02x %02x %02x "
                   "%02x %02x",
                   p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12],
                   p[13], p[14], p[15]);
        off += 16;
    }
    char line[64];
    size_t n = 0;
    for (uint32_t i = 0; off + i < len; i++) {
        n += (size_t)snprintf(line + n, sizeof line - n, "%02x ", frame[off + i]);
        if (i == 7) n += (size_t)snprintf(line + n, sizeof line - n, " ");
    }
    // With len 0 no snprintf has run, so the buffer has no terminator until here.
    line[n] = 0;
    zlog_debug(ponm, "%s", line);
    zlog_debug(ponm, " ");
}

// An ONU's authentication answer carries its password at 50-61: never dumped.
static void oam_dump_rx(uint8_t dev, uint8_t pon, uint8_t llid, const uint8_t *frame,
                        uint16_t len) {
    char title[64];
    snprintf(title, sizeof title, "llid(%d-%d-%d): %s oam len %d", dev, pon, llid,
             "[ OLT <== ONU ]", len);
    uint8_t copy[OAM_FRAME_MAX];
    uint16_t n = len > OAM_FRAME_MAX ? OAM_FRAME_MAX : len;
    // The caller parses the same frame next, so blanking must not touch it.
    memcpy(copy, frame, n);
    if (n > 22 && copy[17] == 0xFE && copy[21] == 0x05 && copy[22] == 0x02)
        for (uint16_t i = 50; i < 62 && i < n; i++) copy[i] = 0;
    oam_var_mask_secrets(copy, n);
    epon_dump_ctc_oam_packet(title, copy, n);
}

static void oam_event_parse(uint8_t dev, uint8_t pon, uint8_t llid, const uint8_t *f,
                            uint16_t len) {
    // Ports are numbered through all devices: with 8 PONs per device, device 1 PON 2 is port 10.
    uint8_t port = (uint8_t)(dev * g_drv_dim.llid_dev_pon_num + pon), onu = 0;
    if (qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(port, llid, &onu) != 0) return;
    uint32_t off = 20;
    // Each TLV must hold at least everything up to its alarm state (16 bytes); a shorter one,
    // or one of length 0, ends the walk.
    while (off + 16 <= len && f[off] == 0xFE && memcmp(f + off + 2, oam_oui_ctc, 3) == 0) {
        uint8_t tlv_len = f[off + 1];
        if (tlv_len < 16 || off + tlv_len > len) break;
        uint16_t a = oam_get16(f + off + 11);
        // Alarms in these ranges carry their value 4 bytes later. For id 0x0115 a TLV of 24 bytes
        // yields bytes 20 to 23, while one of 20 bytes yields 0.
        bool second = (a >= 0x0115 && a <= 0x0134) || (a >= 0x0306 && a <= 0x0327) ||
                      (a >= 0x03E1 && a <= 0x03E8);
        uint32_t voff = off + (second ? 20 : 16);
        // Alarms without (enough) information carry value 0.
        uint32_t value = voff + 4 <= off + tlv_len ? oam_get32(f + voff) : 0;
        qel_epon_hw_onu_alarm_process(port, onu, ONU_ALARM_CTC_BASE + a, f[off + 15],
                                      oam_get32(f + off + 7), value);
        off += tlv_len;
    }
}

static void _qel_olt_oam_packet_parse(uint32_t unit, uint8_t dev, uint8_t pon, uint8_t llid,
                                      const uint8_t *f, uint16_t len) {
    if (len < 18) {
        oam_log_malformed(dev, pon, llid, "shorter than an OAMPDU header");
        return;
    }
    // Fields a frame does not carry stay 0, and the queued request must hold the same zeros,
    // because the queue compares them too.
    oam_match_key key = {f[17], 0, 0, 0};
    if (f[17] == 0x01) {
        oam_event_parse(dev, pon, llid, f, len);
        return;
    }
    // ONUs send plain Information OAMPDUs as keep-alives; only one with the CTC organisation
    // TLV (type 0xFE, OUI 11-11-11) answers a version negotiation.
    if (f[17] == 0x00 &&
        (len < 55 || f[50] != 0xFE || f[52] != 0x11 || f[53] != 0x11 || f[54] != 0x11))
        return;
    if (f[17] == 0xFE) {
        if (len < 22) {
            oam_log_malformed(dev, pon, llid, "no extended opcode");
            return;
        }
        key.opcode = f[21];
        switch (key.opcode) {
        case 0x02:
        case 0x04: {
            uint32_t c = 22;
            if (len > 22 && (f[22] == 0x36 || f[22] == 0x37)) {
                if (len < 26) {
                    oam_log_malformed(dev, pon, llid, "instance container cut short");
                    return;
                }
                // An instance container takes 4 bytes plus its width at byte 25, and the variable
                // follows it. A width of 4 puts the branch at 30 and the leaf at 31.
                c = 26u + f[25];
            }
            if (c + 3 > len) {
                oam_log_malformed(dev, pon, llid, "variable container cut short");
                return;
            }
            // Only the first variable forms the key, so an answer to a request for several is
            // matched by the first one asked for.
            key.branch = f[c];
            key.leaf = oam_get16(f + c + 1);
            break;
        }
        case 0x06:
            if (len < 29) {
                oam_log_malformed(dev, pon, llid, "software download answer cut short");
                return;
            }
            key.leaf = oam_get16(f + 27);
            break;
        case 0x05:
        case 0x09:
        case 0x0A:
        case 0xFF: break;
        default: return;
        }
    }
    // The answer is already copied to the unit when the post happens. An unmatched frame must not
    // post, or the unit's next request would wake without its answer.
    if (qel_olt_oam_release_tx_packets_from_queue(unit, &key, f, len) == 0)
        sem_post(&olt_oam.sem_table[unit * 2 + 1]);
}

void qel_olt_oam_receive_packet_physically(uint16_t dev16, uint16_t pon16, uint16_t llid16,
                                           uint8_t *frame, uint16_t len) {
    if (!frame || !oam_module_ready()) return;
    // Checked at full width: a port of 256 must not pass as port 0 once narrowed.
    if (dev16 >= g_drv_dim.llid_dev_num || pon16 >= g_drv_dim.llid_dev_pon_num ||
        llid16 >= g_drv_dim.pon_llid_num) {
        oam_log_malformed(dev16, pon16, llid16, "no such LLID");
        return;
    }
    uint8_t dev = (uint8_t)dev16, pon = (uint8_t)pon16, llid = (uint8_t)llid16;
    uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
    if (unit >= olt_oam.unit_num) {
        zlog_err(ponm, "Param error: %s phy_uint %u.\r\n", "_qel_olt_oam_packet_parse", unit);
        return;
    }
    if (pon_debug & PON_DEBUG_OAM_PACKET) oam_dump_rx(dev, pon, llid, frame, len);
    _qel_olt_oam_packet_parse(unit, dev, pon, llid, frame, len);
}

} // extern "C"
