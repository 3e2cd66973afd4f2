// Chip requests and responses.
#include <errno.h>

#include "platform/lyr/checked_mutex.h"
#include "platform/lyr/frontend_turn.h"
#include "platform/lyr/lyr_sys.h"
#include "sdk/link/link_internal.h"
#include "sdk/runtime/cs_spin.h"

using namespace sdk_link;

namespace {

bool is_lock_opcode(uint32_t op) {
    return op == 292 || op == 294;
}

// How often a request to a chip taken as unreachable still goes out, once, to find it again.
uint64_t unreachable_probe_ms() {
    return lyr_scaled(3000, 20);
}

// A front-end handler gives its turn up while it sleeps on the chip: the other sessions go on.
int sleep_for_answer(sem_t *s, uint64_t timeout_ms) {
    int turn = frontend_turn_release();
    int rc = lyr_sem_timedwait_ms(s, timeout_ms);
    frontend_turn_reacquire(turn);
    return rc;
}

// The answer usually comes within a round trip: watch for it that long before sleeping, so the
// core thread's post finds no sleeper to wake and this side does not wait for a wake-up.
int wait_answer(sem_t *s, uint64_t timeout_ms) {
    lyr::assert_no_lock_held("a chip request");
    static cs_spin_place watch(kCsSpinRoundTripUs, true);
    return cs_spin_sem_wait(watch, s,
                            [timeout_ms](sem_t *t) { return sleep_for_answer(t, timeout_ms); });
}

// The wait context's result until an answer or the time-out sets it.
constexpr sdk_link_result kNoResultYet = sdk_link_result(-1);

void unlock_channel(uint32_t device_id) {
    sc_olt_record *r = epon_olt_record_find_by_device_id(device_id);
    if (r) __atomic_store_n(&r->inusing, 0, __ATOMIC_RELEASE);
}

} // namespace

extern "C" {

void sc_olt_record_answered(uint32_t device_id) {
    sc_olt_record *r = epon_olt_record_find_by_device_id(device_id);
    if (r && __atomic_exchange_n(&r->unreachable, 0, __ATOMIC_ACQ_REL))
        cs_log_msg(6, CS_MOD_SC, "OLT 0x%08x answers again\n", device_id);
}

uint32_t g_sdk_counter;

uint32_t cs_ess_sdk_req_wait_ms(void) {
    return uint32_t(lyr_scaled(3000, 20));
}

void cs_ess_sdk_req_timeout(sdk_wait_ctx *ctx) {
    ctx->result = SDK_LINK_NO_ANSWER;
    sem_post(&ctx->sem);
}

sdk_link_result cs_ess_sdk_request_ex(const char *name, uint32_t device_id, uint32_t set,
                                      uint32_t opcode, uint32_t req_len, uint32_t val_len,
                                      void *buf) {
    return __cs_ess_sdk_request_ex(name, device_id, set, opcode, req_len, val_len, buf);
}

sdk_link_result __cs_ess_sdk_request_ex(const char *name, uint32_t device_id, uint32_t set,
                                        uint32_t opcode, uint32_t req_len, uint32_t val_len,
                                        void *buf) {
    sc_olt_record *olt = epon_olt_record_find_by_device_id(device_id);
    if (!olt || !olt->in_use) {
        cs_diag("%s: Invalid OLT index %#x\r\n", name, device_id);
        return SDK_LINK_BAD_ARGUMENT;
    }
    uint32_t hdr_val = set ? val_len : 0;
    // An opcode without a converter pair would go out in host byte order: refuse it unsent.
    if (!xlat_has_opcode(opcode) || uint64_t(req_len) + hdr_val > SDK_REQ_DATA_MAX ||
        (!set && val_len > SDK_REQ_DATA_MAX) || (req_len + val_len && !buf))
        return SDK_LINK_BAD_ARGUMENT;
    // A chip the link knows is down answers nothing: fail at once instead of holding the caller
    // for three sends.
    if (__atomic_load_n(&olt->status, __ATOMIC_ACQUIRE) == SC_OLT_STATUS_DEREG)
        return SDK_LINK_NO_ANSWER;
    bool probe = false;
    if (__atomic_load_n(&olt->unreachable, __ATOMIC_ACQUIRE)) {
        uint64_t now = lyr_now_ms(), due = __atomic_load_n(&olt->probe_due_ms, __ATOMIC_ACQUIRE);
        if (now < due ||
            !__atomic_compare_exchange_n(&olt->probe_due_ms, &due, now + unreachable_probe_ms(),
                                         false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return SDK_LINK_NO_ANSWER;
        probe = true;
    }
    bool locked = false;
    if (is_lock_opcode(opcode)) {
        // Check and take the lock in one step: two callers never both get it.
        uint8_t free_ = 0;
        if (!__atomic_compare_exchange_n(&olt->inusing, &free_, 1, false, __ATOMIC_ACQ_REL,
                                         __ATOMIC_ACQUIRE)) {
            cs_log_msg(6, CS_MOD_SC, "OLT channel is inusing\n");
            return SDK_LINK_CHANNEL_LOCKED;
        }
        locked = true;
        cs_log_msg(6, CS_MOD_SC, "lock channel olt %p olt->inusing %d", (void *)olt, 1);
    } else if (__atomic_load_n(&olt->inusing, __ATOMIC_ACQUIRE)) {
        cs_log_msg(6, CS_MOD_SC, "OLT channel is inusing\n");
        return SDK_LINK_CHANNEL_LOCKED;
    }
    auto fail = [&](sdk_link_result rc) {
        if (locked) unlock_channel(device_id);
        return rc;
    };

    sdk_wait_ctx ctx;
    if (sem_init(&ctx.sem, 0, 0) != 0) return fail(SDK_LINK_NO_MEMORY);
    ctx.result = kNoResultYet;
    ctx.answered = 0;
    ctx.set = set;
    ctx.rsp_len = set ? 0 : val_len;
    ctx.rsp_dst = set ? nullptr : static_cast<uint8_t *>(buf) + req_len;
    uint32_t seq = __atomic_fetch_add(&g_sdk_counter, 1, __ATOMIC_RELAXED);

    sc_req_record *rec = epon_req_record_alloc(EPON_MSG_REQ, 0, seq, 0);
    if (!rec) {
        sem_destroy(&ctx.sem);
        return fail(SDK_LINK_NO_MEMORY);
    }
    g_sdk_req_mutex.lock();
    rec->cookie.handle = uint32_t(rec - sc_node.req);
    rec->ctx = &ctx;
    rec->device_id = device_id;
    rec->opcode = opcode;
    uint32_t req_id = rec->req_id;
    g_sdk_req_mutex.unlock();

    bool consumed = false; // the answer's post was taken by a wait
    auto finish = [&](sdk_link_result rc) {
        g_sdk_req_mutex.lock();
        // An answer that came between the last wait's end and here is the request's result.
        if (rc == SDK_LINK_NO_ANSWER && ctx.result != kNoResultYet) rc = ctx.result;
        bool post_due = ctx.answered && !consumed;
        rec->ctx = nullptr;
        rec->in_use = 0;
        g_sdk_req_mutex.unlock();
        // The core thread posts after releasing the mutex: the semaphore lives until it has.
        if (post_due)
            while (sem_wait(&ctx.sem) != 0 && errno == EINTR) {
            }
        sem_destroy(&ctx.sem);
        return rc;
    };
    if (xlat_req_hton(opcode, buf, req_len, hdr_val) != 0)
        return fail(finish(SDK_LINK_BAD_ARGUMENT));
    uint32_t data_len = req_len + hdr_val;
    uint32_t flen = 64 + data_len;
    auto build = [&]() -> uint8_t * {
        uint8_t *f = epon_frame_alloc(olt->mac, olt->mac, EPON_FRAME_MSG, olt->mgmt_port, 0);
        if (!f) return nullptr;
        put32(f + 28, EPON_MSG_REQ);
        put32(f + 32, req_id);
        put32(f + 36, device_id);
        memcpy(f + 40, &rec->cookie.seq, 4);
        memcpy(f + 44, &rec->cookie.handle, 4);
        put32(f + 48, 0);
        put32(f + 52, opcode);
        put32(f + 56, req_len);
        put32(f + 60, hdr_val);
        if (data_len) memcpy(f + 64, buf, data_len);
        return f;
    };

    sdk_link_result result = kNoResultYet;
    for (int attempt = 0; attempt < (probe ? 1 : 3); attempt++) {
        uint8_t *f = build();
        if (!f) return fail(finish(SDK_LINK_NO_MEMORY));
        if (cs_pkt_ether_send(f, flen) != 0) {
            epon_frame_free(f);
            return fail(finish(SDK_LINK_SEND_FAILED));
        }
        if (wait_answer(&ctx.sem, cs_ess_sdk_req_wait_ms()) == 0) {
            consumed = true;
            g_sdk_req_mutex.lock();
            result = ctx.result;
            g_sdk_req_mutex.unlock();
            break;
        }
        result = SDK_LINK_NO_ANSWER;
    }
    result = finish(result);
    if (result == SDK_LINK_NO_ANSWER) {
        if (!__atomic_exchange_n(&olt->unreachable, 1, __ATOMIC_ACQ_REL)) {
            __atomic_store_n(&olt->probe_due_ms, lyr_now_ms() + unreachable_probe_ms(),
                             __ATOMIC_RELEASE);
            cs_log_msg(6, CS_MOD_SC,
                       "OLT 0x%08x does not answer: its requests fail at once until it does\n",
                       device_id);
        }
        cs_diag(">>>>#### %s:%d timeout\r\n", "__cs_ess_sdk_request_ex", 189);
        // A dead 292 or 294 must not keep the chip's channel locked.
        if (locked) unlock_channel(device_id);
    }
    return result;
}

void cs_ess_sdk_rsp_proc(uint8_t *msg, uint32_t length, uint32_t device_id) {
    // msg is frame byte 28; the header runs to frame byte 63.
    if (length < 36) {
        drop_log("short response", length, 0);
        return;
    }
    uint32_t req_id = be32(msg + 4), dev = be32(msg + 8), result = be32(msg + 20),
             opcode = be32(msg + 24);
    sc_req_cookie ck;
    memcpy(&ck.seq, msg + 12, 4);
    memcpy(&ck.handle, msg + 16, 4);
    g_sdk_req_mutex.lock();
    sc_req_record *rec = nullptr;
    for (auto &q : sc_node.req)
        if (q.in_use && q.req_id == req_id) {
            rec = &q;
            break;
        }
    // The answer must come from the chip that was asked, for the request that was sent.
    if (!rec || !rec->ctx || rec->device_id != dev || dev != device_id ||
        rec->cookie.seq != ck.seq || rec->cookie.handle != ck.handle || rec->opcode != opcode) {
        g_sdk_req_mutex.unlock();
        if (!rec)
            cs_diag("found no req record!");
        else
            drop_log("response for another request", req_id, dev);
        return;
    }
    sdk_wait_ctx *ctx = rec->ctx;
    if (ctx->answered) {
        // The answer to a re-send of a request already answered: its waiter has its result.
        g_sdk_req_mutex.unlock();
        return;
    }
    sc_olt_record_answered(dev);
    if ((result == SDK_LINK_OK || result == SDK_LINK_MORE_DATA) && !ctx->set && ctx->rsp_len) {
        if (36 + uint64_t(ctx->rsp_len) > length) {
            // A short answer never reaches the caller: it waits on and sends again.
            g_sdk_req_mutex.unlock();
            drop_log("short response value", length, ctx->rsp_len);
            return;
        }
        // Converted in the frame first: a value that cannot be converted never reaches the
        // caller's buffer, and the request fails.
        if (xlat_rsp_ntoh(opcode, msg + 36, ctx->rsp_len) != 0) {
            drop_log("response value without converter", opcode, req_id);
            result = SDK_LINK_BAD_ARGUMENT;
        } else {
            memcpy(ctx->rsp_dst, msg + 36, ctx->rsp_len);
        }
    }
    ctx->result = sdk_link_result(result);
    if (is_lock_opcode(opcode) && result != SDK_LINK_OK) {
        sc_olt_record *olt = epon_olt_record_find_by_device_id(dev);
        if (olt && olt->in_use && __atomic_exchange_n(&olt->inusing, 0, __ATOMIC_ACQ_REL))
            cs_log_msg(6, CS_MOD_SC, "unlock channel return %d \n", result);
    }
    ctx->answered = 1;
    g_sdk_req_mutex.unlock();
    // Woken with no lock held: a sleeping requester that wakes finds the table free, and other
    // requests are not held up while the wake-up is delivered. The requester keeps the
    // semaphore until this post has come (see finish).
    sem_post(&ctx->sem);
}

} // extern "C"
