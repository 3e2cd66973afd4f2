// The software-download requests to one ONU (CTC extended OAM, extended opcode 0x06), one
// exchange each on the OAM stack's per-LLID request path.
#include <string.h>

#include "core/log.h"
#include "core/ponDaemon.h"
#include "driver/eponDrvDim.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/epon_drv_onu_upgrade.h"
#include "oam/olt_oam.h"
#include "platform/lyr/lyr.h"

namespace {

constexpr uint8_t kSwdl = 0x06;
constexpr uint16_t kAck = 0x0004, kError = 0x0005;

// What the ONU answered: the opcode at 27 and the bytes from 29 on.
struct Answer {
    // Stays 0 when the reply is too short to hold an opcode. That matches no awaited opcode, so
    // the callers take it as an error.
    uint16_t opcode = 0;
    uint8_t body[64] = {};
    uint32_t body_len = 0;
    // High byte first: 0x01 0x02 gives 258.
    uint16_t u16() const { return uint16_t(body[0] << 8 | body[1]); }
};

void put16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// Builds the download part (data type, length, transfer id = LLID, opcode, content) behind the
// header and exchanges it. The status of the request, or -1.
int32_t exchange(uint32_t dev, uint32_t pon, uint32_t llid, uint8_t type, uint16_t opcode,
                 const uint8_t *content, uint32_t clen, uint16_t awaited, uint8_t max_tx,
                 Answer *a) {
    // The three numbers select the unit whose receive buffer is read below, so they are checked
    // before anything else.
    if (dev >= g_drv_dim.llid_dev_num || pon >= g_drv_dim.llid_dev_pon_num ||
        llid >= g_drv_dim.pon_llid_num)
        return -1;
    if (qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver((uint8_t)dev, (uint8_t)pon, (uint8_t)llid) ==
        0xFF) {
        zlog_err(ponm, "the onu cannot support ctc.\r\n");
        return -1;
    }
    uint32_t unit = LLID_2_PHY_UNIT(dev, pon, llid);
    // Held until the answer has been copied. The receive buffer belongs to the unit, and another
    // request on the same LLID could overwrite it earlier.
    if (qel_olt_oam_req_lock(unit) != 0) return -1;
    oam_tx_entry *e = gax_oam_msg_create_and_init_header(unit, 0xFE, kSwdl, 0, awaited, max_tx);
    if (!e) {
        qel_olt_oam_req_unlock(unit);
        return -1;
    }
    uint8_t *f = e->msg.frame;
    qel_epon_build_org_spec_ctc_oam_header(dev, pon, kSwdl, f);
    f[22] = type;
    // The length counts this part's own 7 fixed bytes (type 1, length 2, transfer id 2, opcode 2)
    // plus the content: a full block has 2 + 1400 bytes of content and gives 1409.
    put16(f + 23, uint16_t(7 + clen));
    put16(f + 25, uint16_t(llid));
    put16(f + 27, opcode);
    if (clen) memcpy(f + 29, content, clen);
    e->msg.len = 29 + clen;
    uint32_t st = qel_olt_oam_me_info_operate(unit, e);
    if (st == 0) {
        const ONU_OAM_CLASS *u = olt_oam.units[unit];
        // The received length is capped at the frame size, and the body below at 64 bytes, so a
        // long answer is cut rather than read or written past a buffer.
        uint32_t n = u->rx_len < OAM_FRAME_MAX ? u->rx_len : OAM_FRAME_MAX;
        if (n >= 29) {
            a->opcode = uint16_t(u->rx[27] << 8 | u->rx[28]);
            a->body_len = n - 29 < sizeof a->body ? n - 29 : sizeof a->body;
            memcpy(a->body, u->rx + 29, a->body_len);
        }
    }
    qel_olt_oam_req_unlock(unit);
    return (int32_t)st;
}

// An error answer: its code and text (bounded; the text need not be terminated).
void log_error_answer(const Answer &a) {
    // The first two bytes are the code, so at most 62 bytes of text reach the zeroed 64-byte
    // buffer.
    char text[sizeof a.body] = {};
    if (a.body_len > 2) memcpy(text, a.body + 2, a.body_len - 2);
    text[sizeof text - 1] = 0;
    qellog_debug(6, "[PCFG] ONU upgrade is not success with code %d msg %s.",
                 a.body_len >= 2 ? a.u16() : 0, text);
}

} // namespace

extern "C" {

int32_t ctc_epon_onu_upgrade_start_request(uint32_t dev, uint32_t pon, uint32_t llid,
                                           const char *file) {
    uint8_t c[ONU_LOAD_FILE_LEN + 8] = {};
    // At most 127 characters, so name, "Octet" and two terminators take up to 134 of the 136
    // bytes. The zeroed array supplies both terminators: "a.bin" gives 5 + 7 = 12 bytes.
    size_t n = file ? strnlen(file, ONU_LOAD_FILE_LEN - 1) : 0;
    memcpy(c, file, n);
    memcpy(c + n + 1, "Octet", 5); // name, 0, "Octet", 0
    Answer a;
    int32_t rc = exchange(dev, pon, llid, 0x01, 0x0002, c, uint32_t(n + 7), kAck, 3, &a);
    if (rc != 0) return rc;
    if (a.opcode == kAck) {
        // The start request is accepted by an acknowledgement of block 0. Another block number is
        // a wrong answer, and any other opcode counts as an unfit image.
        if (a.u16() == 0) return 0;
        qellog_debug(6, "[PCFG] ONU response block %d.", a.u16());
        return 1;
    }
    if (a.opcode == kError) log_error_answer(a);
    return ONU_UPGRADE_IMAGE_UNFIT;
}

int32_t ctc_epon_onu_upgrade_send_data(uint32_t dev, uint32_t pon, uint32_t llid, uint16_t block,
                                       const uint8_t *data, uint16_t len) {
    // The buffer below holds the block number and 1400 bytes, so a longer block is refused before
    // the copy.
    if (len > ONU_LOAD_BLOCK_MAX) return ONU_UPGRADE_BLOCK_TOO_LONG;
    uint8_t c[2 + ONU_LOAD_BLOCK_MAX];
    put16(c, block);
    if (len) memcpy(c + 2, data, len);
    Answer a;
    int32_t rc = exchange(dev, pon, llid, 0x01, 0x0003, c, 2u + len, kAck, 3, &a);
    if (rc != 0) {
        qellog_debug(6, "[PCFG] ONU send block %d error ret %d.", block, rc);
        return rc;
    }
    if (a.opcode == kAck) {
        // The ONU must echo the number just sent. An acknowledgement of another block returns 1,
        // and the job sends the block again.
        if (a.u16() == block) return 0;
        qellog_debug(6, "[PCFG] ONU send block %d but response block %d.", block, a.u16());
        return 1;
    }
    if (a.opcode == kError) log_error_answer(a);
    return 1;
}

int32_t ctc_epon_onu_upgrade_end_request(uint32_t dev, uint32_t pon, uint32_t llid, uint32_t size) {
    // The image size, high byte first: 3000 becomes 00 00 0B B8.
    uint8_t c[4] = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    Answer a;
    // Passes a transmit limit of 1 where the other requests pass 3, as the end check repeats this
    // request itself every 30 s.
    int32_t rc = exchange(dev, pon, llid, 0x02, 0x0006, c, 4, 0x0007, 1, &a);
    if (rc != 0) {
        qellog_debug(6, "[PCFG] End Request OAM Response %d ar %d\n", rc, 1);
        return rc;
    }
    if (a.opcode == 0x0007) {
        if (a.body[0] == 0) return 0;
        // Only this answer, like a timeout, makes the end check try again. Any other non-zero
        // result is final for the ONU.
        if (a.body[0] == 1) return ONU_UPGRADE_STILL_WRITING;
        qellog_debug(6, "[PCFG] End Download Response received with bad parameters error code\n");
        return ONU_UPGRADE_IMAGE_UNFIT;
    }
    if (a.opcode == kError)
        log_error_answer(a);
    else
        qellog_debug(6, "[PCFG] ONU upgrade is not success with opcode %d\n", a.opcode);
    return 1;
}

int32_t ctc_epon_onu_upgrade_img_active(uint32_t dev, uint32_t pon, uint32_t llid) {
    uint8_t flag = 0;
    Answer a;
    // The end check sends this once and takes anything but 0 as no confirmation; it then looks at
    // whether the LLID has gone down.
    int32_t rc = exchange(dev, pon, llid, 0x03, 0x0008, &flag, 1, 0x0009, 3, &a);
    if (rc != 0) return rc;
    if (a.opcode == 0x0009) {
        if (a.body[0] == 0) return 0;
        qellog_debug(6,
                     "[PCFG] Activate image response received with bad parameters error code %d\n",
                     a.body[0]);
        return ONU_UPGRADE_IMAGE_UNFIT;
    }
    if (a.opcode == kError) log_error_answer(a);
    return 1;
}

int32_t ctc_epon_onu_upgrade_img_commit(uint32_t dev, uint32_t pon, uint32_t llid) {
    uint8_t flag = 0;
    Answer a;
    // Same shape as the activation, with its own type and opcodes. Only result byte 0 returns
    // success, on which the callers set the ONU's state to SUCCESS.
    int32_t rc = exchange(dev, pon, llid, 0x04, 0x000A, &flag, 1, 0x000B, 3, &a);
    if (rc != 0) return rc;
    if (a.opcode == 0x000B) {
        if (a.body[0] == 0) return 0;
        qellog_debug(6, "[PCFG] Commit image response received with bad parameters error code\n");
        return ONU_UPGRADE_IMAGE_UNFIT;
    }
    if (a.opcode == kError) log_error_answer(a);
    return 1;
}

} // extern "C"
