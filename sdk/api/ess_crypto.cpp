// Link-encryption key exchange: one record per ONU whose PON port encrypts in mode 7 or 8, a
// one-second poll that asks the ONU for its next key, and the installing of key responses.
#include "sdk/api/ess_internal.h"
#include "sdk/api/sc_fields.h"
#include "sdk/api/sc_api.h"

using namespace ess;

namespace {

// One static instance holds all state of the exchange. It starts zeroed, so ready is false until
// ess_crypto_init has made the mutex and the list, and functions that walk the list test ready
// before they take the mutex.
struct crypto_list {
    cs_lst lst;
    uint32_t mutex;
    bool ready;
} g_crypto_onu_list;

constexpr uint32_t kFrameMax = 1550;
// A retry_cnt of 255 means no request is outstanding and rekey_cnt is counting down. Any other
// value means a key is awaited.
constexpr uint8_t kIdle = 255;

// The cast works only while node is the first member of crypto_onu_entry. An empty list gives
// null, which ends the loops.
crypto_onu_entry *first_rec() {
    return reinterpret_cast<crypto_onu_entry *>(cs_lst_first(&g_crypto_onu_list.lst));
}
crypto_onu_entry *next_rec(crypto_onu_entry *e) {
    return reinterpret_cast<crypto_onu_entry *>(cs_lst_next(&e->node));
}

// The caller must hold the list mutex, and the result may be used only while it is held.
// ess_crypto_add_onu refuses duplicates, so at most one record matches.
crypto_onu_entry *find_rec(uint16_t device, uint16_t port, uint16_t llid) {
    for (crypto_onu_entry *e = first_rec(); e; e = next_rec(e))
        if (e->device == device && e->port == port && e->llid == llid) return e;
    return nullptr;
}

bool in_mode(const crypto_onu_entry *e) {
    return e->mode == 7 || e->mode == 8;
}

// Frames carry this as their release callback, so the block must come from frame_alloc.
int free_frame(void *data) {
    cs_sys_pool_free(data, "ess_crypto_frame", __LINE__, 1);
    return 0;
}

uint8_t *frame_alloc() {
    auto *f = static_cast<uint8_t *>(
        cs_sys_pool_malloc(CS_MOD_ESS, int32_t(kFrameMax), "ess_crypto_frame", __LINE__, 1));
    // The builders write only some of the bytes they send, so the rest must already be zero or old
    // pool contents would go out on the link.
    if (f) memset(f, 0, kFrameMax);
    return f;
}

// Bytes 0-27 of a management frame from the chip to the ONU.
void header_fill(uint8_t *f, const uint8_t *onu_mac, const uint8_t *chip_mac) {
    // The destination and source addresses are written twice, at 0 and 6 and again at 14 and 20.
    // Bytes 26 and 27 hold the 0, 3 pair that ess_process_iros_msg demands of incoming frames.
    memcpy(f, onu_mac, 6);
    memcpy(f + 14, onu_mac, 6);
    memcpy(f + 6, chip_mac, 6);
    memcpy(f + 20, chip_mac, 6);
    f[12] = f[13] = 0xFF;
    f[26] = 0;
    f[27] = 3;
}

// Writing byte by byte works at unaligned offsets such as f + 34. 0x0C01 becomes 00 00 0C 01.
void put_be32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Hands a built frame to the chip; a frame that never reached its release function is freed.
int32_t frame_send(uint16_t device, uint16_t port, uint16_t llid, uint8_t *f, uint16_t len) {
    pkt_descriptor d;
    memset(&d, 0, sizeof d);
    d.port = port;
    d.llid = llid;
    d.len = len;
    d.cos = 7;
    d.buf_num = 1;
    d.buf[0].data = f;
    d.buf[0].len = len;
    d.buf[0].release = free_frame;
    int32_t idx = epon_index_find_by_device_id(device);
    int32_t rc = olt_pkt_tx(uint16_t(idx < 0 ? 0 : idx), &d);
    // The frame belongs to the transmit path from here on, so callers must not touch or free it
    // after frame_send, even on an error. A release pointer still set after a failure is taken to
    // mean that the frame has not been released.
    if (rc != 0 && d.buf[0].release) free_frame(f);
    return rc;
}

// A message timer carries a 32-bit word, too narrow for the message's address here: the poll
// timer posts the message itself, as the application queues carry it.
void crypto_poll_post(void *msg) {
    cs_queue_msg m{};
    m.mtype = long(reinterpret_cast<intptr_t>(msg));
    cs_queue_put(ess_msg_q, &m, 4, 0);
}

// A record that exists but is not in use counts as no chip, so callers have a single null test.
sc_olt_record *chip_of(uint16_t device) {
    sc_olt_record *r = epon_olt_record_find_by_device_id(device);
    return r && r->in_use ? r : nullptr;
}

} // namespace

extern "C" {

int ess_crypto_init(void) {
    if (cs_mutex_init(&g_crypto_onu_list.mutex, "ess_crypto_onu", 0) != 0) {
        cs_log_msg(6, CS_MOD_ESS, "%s(): init the mutex failed \n", "ess_crypto_init");
        return -1;
    }
    cs_lst_init(&g_crypto_onu_list.lst, nullptr);
    // Set after the mutex and list exist and before the timer starts, because the poll does
    // nothing while it is false.
    g_crypto_onu_list.ready = true;
    ess_crypto_peroid_timer_init();
    return 0;
}

// The message is allocated once and handed to the timer as its argument, so it has to stay
// allocated as long as the timer runs.
void ess_crypto_peroid_timer_init(void) {
    auto *m = static_cast<uint8_t *>(
        cs_sys_pool_malloc(CS_MOD_ESS, 12, "ess_crypto_peroid_timer_init", __LINE__, 1));
    if (!m) {
        cs_log_msg(6, CS_MOD_ESS, "%s(): iros_malloc failed.\n", "ess_crypto_peroid_timer_init");
        return;
    }
    memset(m, 0, 12);
    put16(m, 0, ESS_MSG_CRYPTO_POLL);
    put32(m, 4, 4);
    // A zero return means there is no timer to own the message, so it is freed here.
    if (!cs_circle_timer_add(1000, crypto_poll_post, m, 0))
        cs_sys_pool_free(m, "ess_crypto_peroid_timer_init", __LINE__, 1);
}

// Unlike the list functions, this does not test ready: the mutex exists only after ess_crypto_init
// has succeeded.
void ess_crypto_onu_list_mutex_lock(void) {
    cs_mutex_lock(g_crypto_onu_list.mutex);
}

void ess_crypto_onu_list_mutex_unlock(void) {
    cs_mutex_unlock(g_crypto_onu_list.mutex);
}

// Each record is a small state machine stepped once per poll. Idle records count rekey_cnt down
// and then send a request; waiting records count retry_cnt down and repeat it. Records that are
// disabled or in another mode are skipped with their counters frozen, so they resume where they
// stopped.
void ess_crypto_timer_polling(void) {
    if (!g_crypto_onu_list.ready) return;
    ess_crypto_onu_list_mutex_lock();
    for (crypto_onu_entry *e = first_rec(); e; e = next_rec(e)) {
        if (e->enable == 0 || !in_mode(e)) continue;
        if (e->retry_cnt == kIdle) {
            // The decrement comes before the test, so 1 fires on this poll. A stored 0 would step
            // past the test, which is why the response handler stores at least 1.
            if (--e->rekey_cnt == 0) {
                e->retry_cnt = 9;
                cs_printf("rekey_timer \n");
                // The result is not needed: retry_cnt is already 9, so a failed send is repeated
                // by the countdown like a lost one.
                ess_cypto_send_request(e);
            }
        } else if (e->retry_cnt == 0) {
            // This poll only restarts the round, without sending, so retries go on until a key
            // arrives.
            e->retry_cnt = 9;
        } else {
            // From 9, requests go out as the count reaches 6, 3 and 0, which is the third, sixth
            // and ninth poll. The next poll reloads 9, so the following request comes four polls
            // after the last.
            if (--e->retry_cnt % 3 == 0) {
                ess_cypto_send_request(e);
                cs_printf("req time out \n");
            }
        }
    }
    ess_crypto_onu_list_mutex_unlock();
}

// The poll calls this with the list mutex held, which keeps rec from being deleted meanwhile. The
// 40-byte frame has the code at 28, two bytes of the chip's value at 32, a mode 7 flag at 34, the
// key index at 38 and a mode 8 flag at 39.
int ess_cypto_send_request(crypto_onu_entry *rec) {
    if (!rec) {
        ESS_ASSERT_FAIL("ess_cypto_send_request");
        return SDK_LINK_BAD_ARGUMENT;
    }
    sc_olt_record *chip = chip_of(rec->device);
    if (!chip) return -1;
    uint8_t *f = frame_alloc();
    if (!f) return -1;
    header_fill(f, rec->mac, chip->mac);
    put_be32(f + 28, 0x0C01);
    put_be32(f + 34, rec->mode == 7 ? 1 : 0);
    f[38] = rec->key_index;
    f[39] = rec->mode == 8 ? 1 : 0;
    uint32_t dbg = 0;
    int32_t rc = olt_crypto_pon_dbg_get(rec->device, rec->port, &dbg);
    // The frame has not been handed over yet, so this path must free it itself.
    if (rc != 0) {
        free_frame(f);
        return rc;
    }
    // Only the low 16 bits travel, high byte first: 0x00012345 is sent as 23 45.
    f[32] = uint8_t(dbg >> 8);
    f[33] = uint8_t(dbg);
    return frame_send(rec->device, rec->port, rec->llid, f, 40);
}

// The message is really a packet descriptor. Frames without the 0, 3 pair, or with a code other
// than 0x0C02, are ignored without a log.
void ess_process_iros_msg(ess_app_msg *msg) {
    if (!msg) return;
    auto *d = reinterpret_cast<pkt_descriptor *>(msg);
    const uint8_t *p = d->buf[0].data;
    if (!p || d->buf[0].len < 32) return; // too short to carry a frame type and code
    if (p[26] != 0 || p[27] != 3) return;
    // The bytes are widened before shifting, since a first byte of 0x80 or more shifted by 24
    // would overflow a signed int.
    uint32_t code = uint32_t(p[28]) << 24 | uint32_t(p[29]) << 16 | uint32_t(p[30]) << 8 | p[31];
    if (code == 0x0C02) ess_crypto_process_response(msg);
}

void ess_crypto_process_response(ess_app_msg *msg) {
    const char *fn = "ess_crypto_process_response";
    auto *d = reinterpret_cast<pkt_descriptor *>(msg);
    // The key fills bytes 42 to 57, so at least 58 bytes are needed.
    if (!d || !d->buf[0].data || d->buf[0].len <= 57) {
        cs_log_msg(6, CS_MOD_ESS, "%s(): pkt len too short \n", fn);
        return;
    }
    if (!g_crypto_onu_list.ready) return;
    // The descriptor carries a chip index in flag, while records are keyed by device id.
    uint16_t device = uint16_t(epon_device_id_find_by_index(d->flag));
    // The mutex stays held through the chip calls, so the record can't be deleted or changed
    // between the lookup and the final update.
    ess_crypto_onu_list_mutex_lock();
    crypto_onu_entry *e = find_rec(device, d->port, d->llid);
    if (!e) {
        cs_log_msg(6, CS_MOD_ESS, "%s(): Can not found the ONU in the list \n", fn);
        ess_crypto_onu_list_mutex_unlock();
        return;
    }
    // A key is taken only as the answer to our own request, from the ONU asked: anything else
    // on the LLID could otherwise plant a key.
    if (e->retry_cnt == kIdle || memcmp(d->buf[0].data + 6, e->mac, 6) != 0) {
        cs_log_msg(6, CS_MOD_ESS, "%s(): key response not asked for, dropped \n", fn);
        ess_crypto_onu_list_mutex_unlock();
        return;
    }
    uint8_t cfg[scf::crypto_pon::size];
    // Read before the key is installed. On this or a later failure the record keeps waiting, so
    // the poll asks again for the same key index.
    if (olt_crypto_pon_cfg_get(device, e->port, cfg) != 0) {
        cs_log_msg(6, CS_MOD_ESS, "%s(): olt_crypto_pon_cfg_get get rekey timer failed \n", fn);
        ess_crypto_onu_list_mutex_unlock();
        return;
    }
    uint32_t rekey_ms = get32(cfg, scf::crypto_pon::rekey_ms);
    uint8_t key[16];
    memcpy(key, d->buf[0].data + 42, 16);
    // The key goes into the slot whose index the request named. Encryption is switched on only
    // afterwards, so it never starts here without a key just installed.
    if (olt_crypto_llid_key_set(device, e->port, e->llid, e->key_index, key) != 0) {
        cs_log_msg(6, CS_MOD_ESS, "%s(): olt_crypto_llid_key_set set key failed\n", fn);
        ess_crypto_onu_list_mutex_unlock();
        return;
    }
    if (olt_crypto_llid_sw_enable_set(device, e->port, e->llid, 1) != 0) {
        cs_log_msg(6, CS_MOD_ESS, "%s(): olt_crypto_llid_sw_enable_set  enable failed\n", fn);
        ess_crypto_onu_list_mutex_unlock();
        return;
    }
    e->retry_cnt = kIdle;
    // Polls come once a second, so milliseconds become whole seconds: 10500 gives 10, and anything
    // below 1000 gives 1.
    e->rekey_cnt = rekey_ms < 1000 ? 1 : rekey_ms / 1000;
    // The next key goes to the other slot: 0 becomes 1 and 1 becomes 0. A value above 1 falls back
    // to 0 instead of wrapping in the subtraction.
    e->key_index = e->key_index > 1 ? 0 : uint8_t(1 - e->key_index);
    ess_crypto_onu_list_mutex_unlock();
}

// A new record starts disabled, so no request is sent for it until ess_crypto_set_enable turns it
// on. The mutex is held from the duplicate check to the insertion, so two calls can't add the same
// ONU.
int ess_crypto_add_onu(uint16_t device, uint16_t port, uint16_t llid, const uint8_t *mac) {
    const char *fn = "ess_crypto_add_onu";
    if (!mac) {
        ESS_ASSERT_FAIL(fn);
        return -1;
    }
    if (!g_crypto_onu_list.ready) return -1;
    ess_crypto_onu_list_mutex_lock();
    if (find_rec(device, port, llid)) {
        cs_log_msg(6, CS_MOD_ESS, "%s(): ONU already exist\n", fn);
        ess_crypto_onu_list_mutex_unlock();
        return -1;
    }
    auto *e = static_cast<crypto_onu_entry *>(
        cs_sys_pool_malloc(CS_MOD_ESS, sizeof(crypto_onu_entry), fn, __LINE__, 1));
    if (!e) {
        cs_log_msg(6, CS_MOD_ESS, "%s(): not enough memory \n", fn);
        ess_crypto_onu_list_mutex_unlock();
        return -1;
    }
    uint8_t cfg[scf::crypto_pon::size];
    int32_t rc = olt_crypto_pon_cfg_get(device, port, cfg);
    // The record is not linked yet, so freeing it is all the undoing needed.
    if (rc != 0) {
        cs_log_msg(6, CS_MOD_ESS, "%s(): get pon crypto mode failed ,ret = %d \n", fn, rc);
        cs_sys_pool_free(e, fn, __LINE__, 1);
        ess_crypto_onu_list_mutex_unlock();
        return rc;
    }
    memset(e, 0, sizeof *e);
    e->device = device;
    e->port = port;
    e->llid = llid;
    e->enable = 0;
    e->mode = cfg[scf::crypto_pon::mode];
    e->key_index = 0;
    e->rekey_cnt = 10;
    // Not idle, so the first key is requested on the third poll after enabling: 3 goes to 2, 1,
    // then 0, which sends. The rekey_cnt of 10 plays no part until the record is idle.
    e->retry_cnt = 3;
    memcpy(e->mac, mac, 6);
    cs_log_msg(0, CS_MOD_ESS, "%s(): add the onu to the list \n", fn);
    cs_lst_add(&g_crypto_onu_list.lst, &e->node);
    ess_crypto_onu_list_mutex_unlock();
    return 0;
}

int ess_crypto_del_onu(uint16_t device, uint16_t port, uint16_t llid) {
    const char *fn = "ess_crypto_del_onu";
    if (!g_crypto_onu_list.ready) return -1;
    ess_crypto_onu_list_mutex_lock();
    crypto_onu_entry *e = find_rec(device, port, llid);
    // Once unlinked under the mutex, the record can no longer be found by the poll or the response
    // handler, so it can be freed after unlocking.
    if (e) cs_lst_delete(&g_crypto_onu_list.lst, &e->node);
    ess_crypto_onu_list_mutex_unlock();
    if (!e) {
        cs_log_msg(6, CS_MOD_ESS, "%s(): not found the onu\n", fn);
        return -1;
    }
    cs_sys_pool_free(e, fn, __LINE__, 1);
    return 0;
}

// kWholePort as the llid selects every record of the port. Matching no record still returns 0.
int ess_crypto_set_mode(uint16_t device, uint16_t port, uint16_t llid, uint32_t mode) {
    if (!g_crypto_onu_list.ready) return 0;
    ess_crypto_onu_list_mutex_lock();
    for (crypto_onu_entry *e = first_rec(); e; e = next_rec(e)) {
        if (e->device != device || e->port != port || (llid != kWholePort && e->llid != llid))
            continue;
        // Setting the same mode again must not restart an exchange or a running rekey countdown.
        if (e->mode == mode) continue;
        e->mode = mode;
        // Entering 7 or 8, or switching between them, makes the record wait for a new key, first
        // requested on the third poll if it is enabled. Other modes leave the counters alone,
        // since the poll skips them.
        if (mode == 7 || mode == 8) {
            e->rekey_cnt = 10;
            e->retry_cnt = 3;
        }
    }
    ess_crypto_onu_list_mutex_unlock();
    return 0;
}

// Enabling only sets the flag that lets the poll work; the chip's switch is turned on when a key
// response has been installed. Disabling turns the chip's switch off at once.
int ess_crypto_set_enable(uint16_t device, uint16_t port, uint16_t llid, uint8_t enable) {
    if (!g_crypto_onu_list.ready) return 0;
    ess_crypto_onu_list_mutex_lock();
    for (crypto_onu_entry *e = first_rec(); e; e = next_rec(e)) {
        if (e->device != device || e->port != port || (llid != kWholePort && e->llid != llid))
            continue;
        e->enable = enable;
        if (enable == 0) {
            int32_t rc = olt_crypto_llid_sw_enable_set(device, port, e->llid, 0);
            // The walk stops at the first chip error, so later records of the port keep their old
            // flag.
            if (rc != 0) {
                cs_log_msg(6, CS_MOD_ESS, "%s(): olt_crypto_llid_sw_enable_set  enable failed\n",
                           "ess_crypto_set_enable");
                ess_crypto_onu_list_mutex_unlock();
                return rc;
            }
        }
    }
    ess_crypto_onu_list_mutex_unlock();
    return 0;
}

int ess_crypto_get_enable(uint16_t device, uint16_t port, uint16_t llid, uint8_t *enable) {
    if (!enable) {
        ESS_ASSERT_FAIL("ess_crypto_get_enable");
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (!g_crypto_onu_list.ready) return -1;
    ess_crypto_onu_list_mutex_lock();
    crypto_onu_entry *e = find_rec(device, port, llid);
    // Written only when the record exists; otherwise the caller's value stays as it was.
    if (e) *enable = e->enable;
    ess_crypto_onu_list_mutex_unlock();
    return e ? 0 : -1;
}

int ess_crypto_pon_cfg_set(uint16_t device, uint16_t port, uint32_t mask, const uint8_t *cfg) {
    const char *fn = "ess_crypto_pon_cfg_set";
    if (!cfg) {
        ESS_ASSERT_FAIL(fn);
        return SDK_LINK_BAD_ARGUMENT;
    }
    // The chip goes first, so the records take a new mode only after the chip has accepted it.
    int32_t rc = olt_crypto_pon_cfg_set(device, port, mask, cfg);
    if (rc != 0) {
        cs_log_msg(6, CS_MOD_ESS, "%s(): set crypto pon config failed \n", fn);
        return rc;
    }
    // The mode byte of cfg counts only when its mask bit is set.
    if (mask & scf::crypto_pon::MB_MODE)
        ess_crypto_set_mode(device, port, kWholePort, cfg[scf::crypto_pon::mode]);
    return 0;
}

int ess_crypto_llid_enable_set(uint16_t device, uint16_t port, uint16_t llid, uint32_t enable) {
    ess_crypto_set_enable(device, port, llid, uint8_t(enable));
    return 0;
}

// The frame needs room for 28 bytes. An unknown ONU and a chip not in use both return -1 with the
// frame untouched.
int ess_build_onu_iros_frame_header(uint16_t device, uint16_t port, uint16_t llid, uint8_t *frame) {
    if (!frame) {
        ESS_ASSERT_FAIL("ess_build_onu_iros_frame_header");
        return SDK_LINK_BAD_ARGUMENT;
    }
    if (!g_crypto_onu_list.ready) return -1;
    ess_crypto_onu_list_mutex_lock();
    crypto_onu_entry *e = find_rec(device, port, llid);
    sc_olt_record *chip = e ? chip_of(device) : nullptr;
    if (chip) header_fill(frame, e->mac, chip->mac);
    ess_crypto_onu_list_mutex_unlock();
    return chip ? 0 : -1;
}

// Only a frame is sent: the record's own mode does not change. The ONU must be in the list, since
// its address comes from there.
int ess_crypt_llid_mode_set(uint16_t device, uint16_t port, uint16_t llid, uint8_t mode,
                            uint8_t value) {
    uint8_t *f = frame_alloc();
    if (!f) return -1;
    // This takes and releases the list mutex itself, so the send below runs without it.
    int rc = ess_build_onu_iros_frame_header(device, port, llid, f);
    if (rc != 0) {
        free_frame(f);
        return rc;
    }
    put_be32(f + 28, 0x0400);
    f[57] = 3;
    f[58] = 6;
    f[62] = 5;
    f[63] = mode;
    f[67] = value;
    return frame_send(device, port, llid, f, 69);
}

// Makes each record idle with ten polls to go, so enabled ones in mode 7 or 8 send a request on
// the tenth.
void ess_crypto_test(void) {
    if (!g_crypto_onu_list.ready) return;
    ess_crypto_onu_list_mutex_lock();
    for (crypto_onu_entry *e = first_rec(); e; e = next_rec(e)) {
        e->rekey_cnt = 10;
        e->retry_cnt = kIdle;
    }
    ess_crypto_onu_list_mutex_unlock();
}

// The value matters only to idle records; waiting ones get a fresh count when their key arrives.
void ess_crypto_test1(uint8_t n) {
    if (!g_crypto_onu_list.ready) return;
    ess_crypto_onu_list_mutex_lock();
    for (crypto_onu_entry *e = first_rec(); e; e = next_rec(e)) e->rekey_cnt = n;
    ess_crypto_onu_list_mutex_unlock();
}

// 255 makes the records idle, 1 causes a request on the next poll, and 0 reloads 9 there first.
void ess_crypto_test2(uint8_t n) {
    if (!g_crypto_onu_list.ready) return;
    ess_crypto_onu_list_mutex_lock();
    for (crypto_onu_entry *e = first_rec(); e; e = next_rec(e)) e->retry_cnt = n;
    ess_crypto_onu_list_mutex_unlock();
}

} // extern "C"
