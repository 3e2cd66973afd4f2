// The SDK's CTC ONU software upgrade: one stored image, one upgrade per LLID as a command
// record of the engine (type 8, leaf 6) carrying its state, last frame, lock and time-out.
#include <mutex>

#include "sdk/api/sc_api.h"
#include "sdk/link/ctc_oam_internal.h"

// Drives an ONU software download as a request and answer chain: write request, data blocks, end,
// activate, and later a commit that the caller asks for. The send routine builds the frame in the
// record, moves the state on and arms a timer; the answer handler checks the state, cancels the
// timer and sends the next step. The time-out repeats the stored frame until the retries are used
// up, then reports and frees the record. An image must be stored before an upgrade starts. Locks
// are taken in the order lifetime mutex, record lock, image mutex.
struct ctc_upgrade_state {
    // 0 write request sent, 1 data being sent, 2 end sent, 3 activate sent, 4 activate answered, 5
    // commit sent. Values up to 3 count as in progress and block a new upgrade on the same LLID as
    // well as a new image.
    uint32_t state;
    // Image bytes already put into frames, counted when a block is built and not when it is
    // acknowledged.
    uint32_t sent;
    // Block number the next acknowledgement must carry; 0 answers the write request, so the first
    // data block is number 1.
    uint16_t block;
    uint16_t opcode;
    // the time-out's addressing block
    uint32_t device;
    uint16_t pon;
    uint32_t llid;
    uint16_t timeout_s;
    uint8_t retries;
    // Last request as sent, kept whole so that the time-out can repeat it. Bytes 0 to 21 are the
    // header built when the upgrade starts; each request rewrites what follows.
    uint8_t frame[CTC_OAM_FRAME_MAX + 64];
    uint32_t frame_len;
    uint16_t arm; // which arming the pending timer belongs to
};

namespace {

enum : uint16_t {
    OP_WRITE = 2,
    OP_DATA = 3,
    OP_ACK = 4,
    OP_ERROR = 5,
    OP_END = 6,
    OP_END_RSP = 7,
    OP_ACTIVATE = 8,
    OP_ACTIVATE_RSP = 9,
    OP_COMMIT = 10,
    OP_COMMIT_RSP = 11,
};
constexpr uint32_t kBlock = 1400;
constexpr uint32_t kStatusCommitted = 0, kStatusActivated = 5, kStatusRefused = 134;

uint8_t ctc_onu_image[CTC_ONU_IMAGE_MAX];
std::mutex g_image_mu;
// The upgrade records' lifetime: every path finds its record and, where it ends the upgrade,
// frees it while holding this. The time-out and the final answer may race for the same record;
// whichever comes first owns it to the end, and the other then finds none.
std::recursive_mutex g_upgrade_mu;
using Life = std::lock_guard<std::recursive_mutex>;

// Null when no upgrade record exists. The result may be used only while the caller holds
// g_upgrade_mu, since another path could otherwise free it.
ctc_oam_cmd_record *find(uint16_t device, uint16_t pon, uint16_t llid) {
    return cs_ctc_record_find_with_cmd(device, llid, pon, CTC_CMD_SET_SW, CTC_LEAF_UPGRADE, 0);
}

ctc_upgrade_state *state_of(ctc_oam_cmd_record *r) {
    return static_cast<ctc_upgrade_state *>(r->upgrade);
}

// Runs the registered handler on the calling thread while the lifetime mutex and the record's lock
// are held, so a slow handler delays the other upgrades too. The data it gets is a snapshot on
// this stack frame and ends with the call.
void report(ctc_oam_cmd_record *r, uint32_t status) {
    ctc_upgrade_state *s = state_of(r);
    ctc_oam_handler_t h = cs_ctc_oam_get_handler(CTC_CMD_SET_SW, CTC_LEAF_UPGRADE);
    if (!h) return; // none is registered: the results are only printed
    uint32_t snap[4] = {s->state, s->sent, s->block, s->opcode};
    ctc_oam_handler_args a{};
    a.ctx[0] = r->ctx[0];
    a.ctx[1] = r->ctx[1];
    a.device = r->device;
    a.unit = r->llid;
    a.status = status;
    a.data = reinterpret_cast<const uint8_t *>(snap);
    a.data_len = sizeof snap;
    h(&a);
}

// Deleting the timer does not stop a callback that has already started and waits for the mutex.
// Raising the arm number makes that callback see a mismatch and leave.
void cancel(ctc_oam_cmd_record *r) {
    if (r->timer) cs_timer_del(r->timer);
    r->timer = 0;
    state_of(r)->arm++;
}

// Frees the record with its lock released first.
void finish(ctc_oam_cmd_record *r) {
    // The caller must hold the record's lock and g_upgrade_mu, and must not touch the record
    // afterwards.
    cancel(r);
    cs_mutex_unlock(r->lock);
    cs_ctc_record_free(r);
}

void *timer_arg(const ctc_upgrade_state *s) {
    // Packs the key of the record and not its address, so a late callback looks it up again
    // instead of following a freed pointer. Bits 0-15 hold the device, 16-23 the PON, 24-39 the
    // LLID and 40-55 the arm number: device 1, PON 2, LLID 3, arm 4 gives 0x40003020001. This
    // needs pointers of at least 56 bits.
    uint64_t v = uint64_t(s->device & 0xFFFF) | uint64_t(s->pon & 0xFF) << 16 |
                 uint64_t(s->llid & 0xFFFF) << 24 | uint64_t(s->arm) << 40;
    return reinterpret_cast<void *>(uintptr_t(v));
}

void upgrade_timeout(void *arg);

cs_timer_t arm(ctc_upgrade_state *s) {
    // The number must rise before timer_arg packs it, so that the new timer carries the current
    // value.
    s->arm++;
    return cs_timer_add(ctc_oam_scaled_ms(uint32_t(s->timeout_s) * 1000), upgrade_timeout,
                        timer_arg(s));
}

void upgrade_timeout(void *arg) {
    uint64_t v = uint64_t(uintptr_t(arg));
    uint16_t device = uint16_t(v), pon = uint16_t((v >> 16) & 0xFF);
    uint16_t llid = uint16_t((v >> 24) & 0xFFFF), gen = uint16_t(v >> 40);
    epon_ctc_onu_ugprade_timeout(device, pon, llid, gen);
}

// Length counted from frame byte 22. Seven bytes are common (type, length, LLID, opcode); a write
// adds the name, its terminator and "Octet" with its terminator, so 7 + n + 1 + 6 = 14 + n. End
// adds a 32-bit size, and activate and commit one zero byte. Data blocks set their own length
// later.
uint32_t body_len(uint16_t opcode, const char *name) {
    switch (opcode) {
    case OP_WRITE: return 14 + uint32_t(strlen(name));
    case OP_END: return 11;
    default: return 8;
    }
}

} // namespace

void *ctc_upgrade_state_new() {
    return calloc(1, sizeof(ctc_upgrade_state));
}
void ctc_upgrade_state_free(void *state) {
    free(state);
}

extern "C" {

// Zero means that no image is stored, and an upgrade request is then refused.
uint32_t ctc_onu_image_len;

// The mutex is recursive, so this may also be called by a path that already holds it. Records in
// state 4 or 5 do not count: they read no more image data.
int cs_ctc_oam_has_any_exist_upgrade(void) {
    Life life(g_upgrade_mu);
    for (auto &slot : g_ctc_oam_cmd_list) {
        if (!slot.in_use) continue;
        for (auto &c : slot.cmd)
            if (c.in_use && c.cmd_type == CTC_CMD_SET_SW && c.leaf == CTC_LEAF_UPGRADE &&
                c.upgrade && state_of(&c)->state <= 3)
                return 1;
    }
    return 0;
}

int ctc_upgrade_state_of(uint16_t device, uint16_t pon, uint16_t llid) {
    Life life(g_upgrade_mu);
    ctc_oam_cmd_record *r = find(device, pon, llid);
    return r && r->upgrade ? int(state_of(r)->state) : -1;
}

// Replaces the image for all LLIDs, hence the refusal while a download runs: its later blocks
// would come from the new image. A size of 0 is accepted and leaves no image stored.
int epon_request_ctc_onu_upgrade_image_set(const uint8_t *image, uint32_t size) {
    if (!image) return CTC_UPGRADE_BAD_IMAGE;
    if (size > CTC_ONU_IMAGE_MAX) {
        cs_printf("Image size too large..should be less than %d\n", CTC_ONU_IMAGE_MAX);
        return CTC_UPGRADE_BAD_IMAGE;
    }
    if (cs_ctc_oam_has_any_exist_upgrade()) {
        cs_printf("CTC upgrade in progress..please arrange the image when it completed\n");
        return 1;
    }
    std::lock_guard<std::mutex> g(g_image_mu);
    memset(ctc_onu_image, 0, sizeof ctc_onu_image);
    memcpy(ctc_onu_image, image, size);
    ctc_onu_image_len = size;
    return 0;
}

int epon_request_ctc_onu_upgrade(uint32_t ctx0, uint32_t ctx1, uint32_t device, uint32_t llid_word,
                                 const char *file_name) {
    if (!file_name) return CTC_UPGRADE_BAD_IMAGE;
    Life life(g_upgrade_mu);
    uint16_t dev = uint16_t(device), pon = epon_get_pon_id_from_llid(llid_word);
    uint16_t llid = uint16_t(llid_word & 0xFF);
    ctc_oam_cmd_record *r = find(dev, pon, llid);
    if (r && r->upgrade && state_of(r)->state <= 3) {
        cs_printf("LLID 0x%x CTC upgrade in progress..\n", llid);
        return 1;
    }
    if (!ctc_onu_image_len) {
        cs_printf("Please arrange upgrade image first..\n");
        return 1;
    }
    // A name that does not fit one frame beside the body cannot be sent.
    if (strlen(file_name) > CTC_OAM_FRAME_MAX - 22 - 14) return 1;
    if (!r) {
        const uint32_t ctx[2] = {ctx0, ctx1};
        r = cs_ctc_record_alloc(dev, llid, pon, CTC_CMD_SET_SW, CTC_LEAF_UPGRADE, ctx, 0);
        if (!r) return 1;
    }
    cs_mutex_lock(r->lock);
    ctc_upgrade_state *s = state_of(r);
    // The arm number survives the clearing below. If it restarted at 0, a callback left from an
    // earlier upgrade on this record could match a new timer.
    cancel(r);
    uint16_t keep = s->arm;
    memset(s, 0, sizeof *s);
    s->arm = keep;
    if (epon_build_ctc_oam_header(dev, pon, 0x06, s->frame) != 0) {
        cs_printf("Build ctc OAM header failed \n");
        cs_mutex_unlock(r->lock);
        return 1;
    }
    // The send routine takes the record's lock itself, so it is released here; the lifetime mutex
    // stays held and keeps the record from being freed in between.
    cs_mutex_unlock(r->lock);
    return epon_ctc_handle_onu_upgrade_tx(dev, pon, llid, OP_WRITE, file_name) == 0 ? 0 : 1;
}

int epon_request_ctc_onu_upgrade_commit(uint32_t ctx0, uint32_t ctx1, uint32_t device,
                                        uint32_t llid_word) {
    Life life(g_upgrade_mu);
    uint16_t dev = uint16_t(device), pon = epon_get_pon_id_from_llid(llid_word);
    uint16_t llid = uint16_t(llid_word & 0xFF);
    ctc_oam_cmd_record *r = find(dev, pon, llid);
    if (!r) {
        cs_printf("CTC upgrade record not found (llid 0x%x)\n", llid);
        return 1;
    }
    if (epon_ctc_handle_onu_upgrade_tx(dev, pon, llid, OP_COMMIT, nullptr) != 0) return 1;
    // Set after the send, so a refused commit leaves the earlier context in place. The answer
    // cannot overtake this, because its handler waits for g_upgrade_mu.
    r->ctx[0] = ctx0;
    r->ctx[1] = ctx1;
    return 0;
}

// Builds and sends one request with the record's lock held by the caller or taken here.
static int upgrade_tx_locked(ctc_oam_cmd_record *r, uint16_t device, uint16_t pon, uint16_t llid,
                             uint16_t opcode, const char *file_name) {
    ctc_upgrade_state *s = state_of(r);
    uint8_t *f = s->frame;
    // Keeps the 22 header bytes and zeroes the rest, which supplies the string terminators of the
    // write request and the zero byte of activate and commit.
    memset(f + 22, 0, sizeof s->frame - 22);
    sdk_link::put16(f + 25, llid);
    sdk_link::put16(f + 27, opcode);
    uint32_t blen = body_len(opcode, file_name ? file_name : "");
    switch (opcode) {
    case OP_WRITE: {
        f[22] = 1;
        size_t n = strlen(file_name);
        memcpy(f + 29, file_name, n);
        memcpy(f + 29 + n + 1, "Octet", 5);
        s->state = 0;
        cs_printf("CTC ONU(0x%x) upgrade start... Wait.\n", llid);
        break;
    }
    case OP_DATA: {
        f[22] = 1;
        sdk_link::put16(f + 29, s->block);
        // An image of 3000 bytes goes out as 1400, 1400 and 200 bytes. The last body is 9 + 200 =
        // 209 bytes long and its frame 231.
        uint32_t n = ctc_onu_image_len - s->sent;
        if (n > kBlock) n = kBlock;
        {
            std::lock_guard<std::mutex> g(g_image_mu);
            memcpy(f + 31, ctc_onu_image + s->sent, n);
        }
        s->sent += n;
        blen = 9 + n;
        s->state = 1;
        break;
    }
    case OP_END:
        f[22] = 2;
        sdk_link::put32(f + 29, ctc_onu_image_len);
        s->state = 2;
        s->block = 0;
        cs_printf("CTC_OAM_ONU_UPGRADE_END_DOWNLOAD_REQ\n");
        break;
    case OP_ACTIVATE:
        f[22] = 3;
        s->state = 3;
        cs_printf("CTC_OAM_ONU_UPGRADE_ACTIVATE_IMG_REQ\n");
        break;
    case OP_COMMIT:
        // A commit is accepted once the activate answer has come, and not a second time while one
        // is pending.
        if (s->state != 4) {
            cs_printf("epon_ctc_handle_onu_upgrade_tx recv commit req in status %d\n", s->state);
            return 1;
        }
        f[22] = 4;
        s->state = 5;
        cs_printf("CTC_OAM_ONU_UPGRADE_COMMIT_IMG_REQ\n");
        break;
    default: cs_printf("epon_ctc_handle_onu_upgrade_tx unknown opcode 0x%x\n", opcode); return 1;
    }
    s->opcode = opcode;
    s->device = device;
    s->pon = pon;
    s->llid = llid;
    s->timeout_s = 3;
    // With 3 retries the request is sent four times in all and given up at the fourth expiry,
    // after 4 x 3 = 12 s before scaling. End gets 6, so 7 x 3 = 21 s, because the ONU may still be
    // writing its flash.
    s->retries = opcode == OP_END ? 6 : 3;
    cancel(r);
    // Armed before the send, so a frame that fails to go out is repeated by the time-out.
    r->timer = arm(s);
    if (!r->timer) return 1;
    s->frame_len = blen + 22;
    sdk_link::put16(f + 23, uint16_t(blen));
    pkt_descriptor d;
    memset(&d, 0, sizeof d);
    d.port = pon;
    d.llid = llid;
    d.len = uint16_t(s->frame_len);
    d.cos = 7;
    d.buf_num = 1;
    d.buf[0].data = f;
    d.buf[0].len = uint16_t(s->frame_len);
    int32_t chip = epon_index_find_by_device_id(device);
    return int(olt_pkt_tx(uint16_t(chip < 0 ? 0 : chip), &d));
}

int epon_ctc_handle_onu_upgrade_tx(uint16_t device, uint16_t pon, uint16_t llid, uint16_t opcode,
                                   const char *file_name) {
    Life life(g_upgrade_mu);
    ctc_oam_cmd_record *r = find(device, pon, llid);
    if (!r || !r->upgrade) return 1;
    if (opcode == OP_WRITE && !file_name) return 1;
    cs_mutex_lock(r->lock);
    int rc = upgrade_tx_locked(r, device, pon, llid, opcode, file_name);
    cs_mutex_unlock(r->lock);
    return rc;
}

void epon_ctc_onu_ugprade_timeout(uint16_t device, uint16_t pon, uint16_t llid, uint16_t gen) {
    Life life(g_upgrade_mu);
    ctc_oam_cmd_record *r = find(device, pon, llid);
    if (!r || !r->upgrade) return;
    cs_mutex_lock(r->lock);
    ctc_upgrade_state *s = state_of(r);
    // A matching number proves that no answer and no new request came between the expiry and this
    // lock.
    if (s->arm != gen) { // cancelled or re-armed while this one fired
        cs_mutex_unlock(r->lock);
        return;
    }
    r->timer = 0;
    if (s->retries) {
        cs_printf("epon_ctc_onu_ugprade_timeout: count=%d upgrade status=%d block=%d opcode=%d\n",
                  s->retries, s->state, s->block, s->opcode);
        s->retries--;
        // Repeats the stored bytes instead of building the request again, which would advance the
        // sent count and skip a block.
        olt_app_oam_send(s->device, s->pon, s->llid, s->frame, uint16_t(s->frame_len));
        r->timer = arm(s);
        cs_mutex_unlock(r->lock);
        return;
    }
    cs_printf("free record \n");
    report(r, CTC_STATUS_TIMEOUT);
    finish(r);
}

void cs_ctc_oam_proc_upgrade_rsp(uint16_t device, uint16_t pon, uint16_t llid, const uint8_t *f,
                                 uint32_t len) {
    Life life(g_upgrade_mu);
    ctc_oam_cmd_record *r = find(device, pon, llid);
    if (!r || !r->upgrade) {
        cs_printf("epon_ctc_oam_proc_upgrade_rsp epon_ctc_record_find_with_cmd find NULL llid "
                  "0x%x\n",
                  llid);
        return;
    }
    if (len < 31) return; // no opcode data: nothing to act on, the time-out repeats the request
    cs_mutex_lock(r->lock);
    ctc_upgrade_state *s = state_of(r);
    // Bytes 27-28 hold the opcode. What follows depends on it: a 16-bit block number or error
    // code, or a one-byte result in the end, activate and commit answers.
    uint16_t op = uint16_t(f[27] << 8 | f[28]);
    uint16_t v = uint16_t(f[29] << 8 | f[30]);
    uint8_t code = f[29];
    switch (op) {
    case OP_ACK:
        if (s->state > 1) {
            cs_printf("epon_ctc_oam_proc_upgrade_rsp recv llid 0x%x transfer rsp in status %d\n",
                      llid, s->state);
            break;
        }
        // A repeated request can be acknowledged twice. The second answer carries the old number
        // and is dropped here; otherwise it would push out a further block too early.
        if (v != s->block) {
            cs_printf("epon_ctc_oam_proc_upgrade_rsp recv block %d in %d\n", v, s->block);
            break;
        }
        cancel(r);
        s->block++;
        // For 3000 bytes, acknowledgements 0, 1 and 2 each release a data block, and number 3
        // finds all bytes sent and releases the end request. An image of exactly 2800 bytes ends
        // after block 2, with no empty block.
        upgrade_tx_locked(r, device, pon, llid, s->sent >= ctc_onu_image_len ? OP_END : OP_DATA,
                          nullptr);
        break;
    case OP_ERROR: {
        char text[64] = {};
        uint32_t n = len > 31 ? len - 31 : 0;
        // The text may come without a terminator, so at most 63 bytes are copied and the zeroed
        // array ends it.
        if (n >= sizeof text) n = sizeof text - 1;
        memcpy(text, f + 31, n);
        cs_printf("Error message received with code %d msg %s\n", v, text);
        report(r, kStatusRefused);
        finish(r);
        return;
    }
    case OP_END_RSP:
        if (s->state != 2) {
            cs_printf("epon_ctc_oam_proc_upgrade_rsp recv llid 0x%x end rsp in status %d\n", llid,
                      s->state);
            break;
        }
        // The timer keeps running on this answer, so its expiry repeats the end request and
        // thereby asks the ONU again.
        if (code == 1) {
            cs_printf("ONU is still writing to flash\n");
        } else if (code == 0) {
            cs_printf("ONU has completed writing to flash\n");
            cancel(r);
            upgrade_tx_locked(r, device, pon, llid, OP_ACTIVATE, nullptr);
        } else {
            cs_printf("End Download Response received with bad parameters error code\n");
            report(r, kStatusRefused);
            finish(r);
            return;
        }
        break;
    case OP_ACTIVATE_RSP:
        if (s->state != 3) {
            cs_printf("epon_ctc_oam_proc_upgrade_rsp recv llid 0x%x activate rsp in status %d\n",
                      llid, s->state);
            break;
        }
        if (code == 0)
            cs_printf("Activate image request/response successful\n");
        else
            cs_printf("Activate image response received with bad parameters error code\n");
        // The record stays without a timer until a commit or a new upgrade picks it up.
        s->state = 4;
        cancel(r);
        report(r, code == 0 ? kStatusActivated : kStatusRefused);
        break;
    case OP_COMMIT_RSP:
        if (s->state != 5) {
            cs_printf("epon_ctc_oam_proc_upgrade_rsp recv llid 0x%x commit rsp in status %d\n",
                      llid, s->state);
            break;
        }
        if (code == 0)
            cs_printf("Commit image request/response successful\n");
        else
            cs_printf("Commit image response received with bad parameters error code\n");
        report(r, code == 0 ? kStatusCommitted : kStatusRefused);
        finish(r);
        return;
    default: cs_printf("epon_ctc_oam_proc_upgrade_rsp recv unknown msg %d\n", op); break;
    }
    // Reached by the cases that keep the record. Those that call finish return directly, since the
    // lock is already released and the record gone.
    cs_mutex_unlock(r->lock);
}

} // extern "C"
