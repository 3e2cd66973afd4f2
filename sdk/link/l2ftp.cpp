// Chip image transfer (l2ftp): the host side, serialised per chip under g_info_mutex.
#include "platform/lyr/lyr_sys.h"
#include "sdk/link/link_internal.h"

#include <cstdio>
#include <thread>

using namespace sdk_link;

namespace {

constexpr uint16_t kRrq = 1, kData = 3, kAck = 4, kError = 5;
constexpr uint32_t kBlock = 1024;
constexpr uint64_t kFirstPauseMs = 1000, kMaxPauseMs = 60000;

// Image loads per chip port since the chip last came up. A load ends badly when the chip
// refuses it, stops taking it, or took all of it and asks again instead of coming up; the next
// load then waits longer each time. A request repeated while a load runs is no such end.
struct LoadTrack {
    uint32_t loads;
    uint32_t refusals;
    uint32_t stalls;
    uint32_t failed; // loads in a row that ended badly
    uint8_t ended;   // the last load ended badly or was taken whole
    uint8_t waiting; // a load is held back
    uint8_t reset;   // the box reset the chip: its next request starts afresh
};
LoadTrack g_load[2];

void load_now(void *arg) {
    uint16_t chip = uint16_t(reinterpret_cast<uintptr_t>(arg));
    g_info_mutex.lock();
    g_load[chip].waiting = 0;
    g_info_mutex.unlock();
    // The download runs on a thread of its own, never on the timer thread.
    std::thread([chip] { raise_status(chip, 2); }).detach();
}

sc_olt_record *owner_record(epon_l2ftp *t) {
    return t->owner;
}

// The pending timer names its record slot and its arming; an expiry of an older arming, or of
// a record freed meanwhile, is stale and does nothing.
void l2ftp_expiry(void *arg) {
    uintptr_t v = reinterpret_cast<uintptr_t>(arg);
    sc_olt_record *r = &sc_node.olt[v & 1];
    uint32_t gen = uint32_t(v >> 1);
    g_info_mutex.lock();
    if (r->in_use && r->l2ftp.tm_gen == gen && r->l2ftp.tm.timer) {
        r->l2ftp.tm.timer = 0; // a once timer is released when it has fired
        epon_tmfunc_l2ftp(&r->l2ftp);
    }
    g_info_mutex.unlock();
}

void cancel_timer(epon_l2ftp *t) {
    if (t->tm.timer) cs_timer_del(t->tm.timer);
    t->tm.timer = 0;
    t->tm_gen++;
}

void arm_timer(epon_l2ftp *t) {
    cancel_timer(t);
    sc_olt_record *r = owner_record(t);
    if (!r) return;
    uintptr_t arg = (uintptr_t(t->tm_gen) << 1) | uintptr_t(r - sc_node.olt);
    t->tm.timer =
        cs_timer_add(uint32_t(lyr_scaled(90000, 10)), l2ftp_expiry, reinterpret_cast<void *>(arg));
}

uint8_t *l2ftp_frame(sc_olt_record *r, uint16_t op) {
    uint8_t *f = epon_frame_alloc(r->mac, r->mac, EPON_FRAME_L2FTP, r->mgmt_port, 0);
    if (!f) return nullptr;
    put16(f + 28, op);
    put16(f + 30, uint16_t(r->device_id));
    put32(f + 34, r->transfer_id);
    return f;
}

} // namespace

extern "C" {

void epon_l2ftp_onu_init(epon_l2ftp *t) {
    t->block = 1;
    t->image = nullptr;
    t->image_len = 0;
    t->last = 0;
}

uint32_t epon_l2ftp_image_read(epon_l2ftp *t, uint8_t *dst) {
    if (t->read_disabled || !t->image) return 0;
    uint64_t off = uint64_t(t->block - 1) * kBlock;
    if (off >= t->image_len) return 0;
    uint64_t n = t->image_len - off;
    if (n > kBlock) n = kBlock;
    memcpy(dst, t->image + off, size_t(n));
    return uint32_t(n);
}

void epon_l2ftp_send_data(epon_l2ftp *t) {
    if (!t->image) return;
    sc_olt_record *r = owner_record(t);
    uint8_t *f = r ? l2ftp_frame(r, kData) : nullptr;
    if (!f) {
        cs_log_msg(7, CS_MOD_L2FTP, "out of memory");
        return;
    }
    uint32_t n = epon_l2ftp_image_read(t, f + 42);
    if (n < kBlock) t->last = 1;
    put16(f + 38, t->block);
    put16(f + 40, uint16_t(n));
    if (cs_pkt_ether_send(f, 42 + n) != 0) epon_frame_free(f);
    arm_timer(t); // also after a failed send: the time-out sends the block again
}

void epon_l2ftp_send_error(epon_l2ftp *t, uint32_t reason) {
    cs_log_msg(7, CS_MOD_L2FTP, "epon_l2ftp_send_error: reason %d\n", reason);
    sc_olt_record *r = owner_record(t);
    if (!r) {
        epon_l2ftp_onu_init(t);
        return;
    }
    uint8_t *f = l2ftp_frame(r, kError);
    if (f) {
        put32(f + 38, reason);
        if (cs_pkt_ether_send(f, 42) != 0) epon_frame_free(f);
    }
    epon_olt_record_free(r);
}

void epon_tmfunc_l2ftp(epon_l2ftp *t) {
    sc_olt_record *r = t->owner;
    if (t->timeout_cnt > 4) {
        if (r && r->index < 2) {
            g_load[r->index].stalls++;
            g_load[r->index].ended = 1;
        }
        cs_diag("chip %u stopped taking its image at block %u; the transfer is given up",
                r ? unsigned(r->index) : 0u, unsigned(t->block));
        epon_l2ftp_send_error(t, 2);
        return;
    }
    if (t->timeout_cnt == 0)
        cs_diag("chip %u does not answer image block %u; sending it again",
                r ? unsigned(r->index) : 0u, unsigned(t->block));
    t->timeout_cnt++;
    if (t->owner) epon_l2ftp_send_data(t);
}

void epon_l2ftp_image_ready(epon_l2ftp *t, const uint8_t *image, uint32_t len,
                            const uint8_t *extra) {
    g_info_mutex.lock();
    if (t->owner) {
        t->image = image;
        t->image_len = len;
        if (extra) memcpy(t->extra, extra, sizeof(t->extra));
        epon_l2ftp_send_data(t);
    } else if (t->image) {
        cs_log_msg(7, CS_MOD_L2FTP, "onu update still in progress\n");
    } else {
        epon_l2ftp_onu_init(t);
        t->image = image;
        t->image_len = len;
    }
    g_info_mutex.unlock();
}

void epon_l2ftp_proc(uint8_t *frame) {
    if (!__atomic_load_n(&sc_node.initialised, __ATOMIC_ACQUIRE)) return;
    sc_mgmt_frame *b = epon_frame_block(frame);
    if (b->mgmt_port != 0) {
        cs_diag("Invalid l2ftp packet: mgmt port 0x%08x\n", b->mgmt_port);
        return;
    }
    if (b->length < 42) {
        drop_log("short l2ftp frame", b->length, 0);
        return;
    }
    int idx = port_index(b->sock_port);
    uint16_t op = be16(frame + 28);
    uint32_t dev = be16(frame + 30);
    if (op > 8) {
        cs_log_msg(7, CS_MOD_L2FTP, "l2ftp: unexpected opcode\n");
        return;
    }
    if (op == 6 || op == 7 || op == 8) {
        if (!epon_onu_record_find_by_device_id(frame + 20))
            cs_diag("l2ftp: cannot find onu record, opcode %d\n", op);
        else
            cs_log_msg(7, CS_MOD_L2FTP, "l2ftp: unexpected opcode\n");
        return;
    }
    if (op != kRrq && op != kAck && op != kError) {
        cs_log_msg(7, CS_MOD_L2FTP, "l2ftp: unexpected opcode\n");
        return;
    }
    g_info_mutex.lock();
    sc_olt_record *r = epon_olt_record_find_by_device_id(dev);
    if (op == kAck || op == kError) {
        if (!r && op == kError && idx >= 0) {
            // The record of a finished transfer is gone when the chip refuses the image it got.
            g_load[idx].refusals++;
            g_load[idx].ended = 1;
            g_info_mutex.unlock();
            cs_diag("chip %d refused its image (reason %u)", idx, be32(frame + 38));
            return;
        }
        if (!r) {
            g_info_mutex.unlock();
            cs_log_msg(7, CS_MOD_L2FTP, "l2ftp: cannot find olt record, opcode %d\n", op);
            return;
        }
        // Acks and errors come from the chip that asked, on its port, in its transfer.
        if (memcmp(r->mac, frame + 6, 6) != 0 || r->index != idx ||
            be32(frame + 34) != r->transfer_id) {
            g_info_mutex.unlock();
            drop_log("l2ftp frame from another source", dev, b->sock_port);
            return;
        }
        epon_l2ftp *t = &r->l2ftp;
        if (op == kAck) {
            if (t->owner != r || !t->image) {
                g_info_mutex.unlock();
                return;
            }
            if (be16(frame + 38) != t->block) {
                epon_l2ftp_send_data(t);
            } else {
                cancel_timer(t);
                if (!t->last) {
                    t->block++;
                    epon_l2ftp_send_data(t);
                } else {
                    if (r->index < 2) g_load[r->index].ended = 1; // taken whole
                    if (!t->olt_loader_donwload) epon_olt_record_free(r);
                }
            }
            g_info_mutex.unlock();
            return;
        }
        cancel_timer(t);
        if (r->index < 2) {
            g_load[r->index].refusals++;
            g_load[r->index].ended = 1;
        }
        uint32_t gen = r->gen;
        uint16_t chip = r->index;
        uint16_t block = t->block;
        g_info_mutex.unlock();
        cs_diag("chip %u refused its image at block %u (reason %u)", unsigned(chip),
                unsigned(block), be32(frame + 38));
        sc_olt_record_retire(r, gen);
        return;
    }
    // Read request.
    if (idx < 0) {
        g_info_mutex.unlock();
        return;
    }
    if (r && r->status == SC_OLT_STATUS_BOOT && !r->l2ftp.image) {
        if (memcmp(r->mac, frame + 6, 6) != 0) {
            const uint8_t *o = r->mac, *n = frame + 6;
            cs_log_msg(7, CS_MOD_L2FTP,
                       "l2ftp: MAC change:%02x%02x%02x%02x%02x%02x  %02x%02x%02x%02x%02x%02x\n",
                       o[0], o[1], o[2], o[3], o[4], o[5], n[0], n[1], n[2], n[3], n[4], n[5]);
            memcpy(r->mac, frame + 6, 6);
        }
        g_info_mutex.unlock();
        return;
    }
    if (r && r->status != SC_OLT_STATUS_BOOT &&
        (memcmp(r->mac, frame + 6, 6) != 0 || r->index != idx)) {
        // A registered chip restarts from its own MAC and port; anything else is a stranger.
        g_info_mutex.unlock();
        drop_log("read request naming a registered chip", dev, b->sock_port);
        return;
    }
    if (r) {
        if (r->status != SC_OLT_STATUS_BOOT)
            cs_log_msg(7, CS_MOD_L2FTP, "l2ftp: free olt with status %d\n", r->status);
        cancel_timer(&r->l2ftp);
        uint32_t gen = r->gen;
        g_info_mutex.unlock();
        sc_olt_record_retire(r, gen);
        g_info_mutex.lock();
    }
    // Taken and filled in one hold of the lock: the hello tick times out any record in use
    // that is not loading, and a bare one has a countdown of 0.
    r = epon_olt_record_alloc_locked();
    if (!r) {
        g_info_mutex.unlock();
        cs_log_msg(7, CS_MOD_L2FTP, "l2ftp: no more olt record\n");
        return;
    }
    memcpy(r->mac, frame + 6, 6);
    r->device_id = dev;
    r->mgmt_port = 0;
    r->status = SC_OLT_STATUS_BOOT;
    r->transfer_id = be32(frame + 34);
    r->index = uint16_t(idx);
    r->inusing = 0;
    r->l2ftp.block = 1;
    r->l2ftp.owner = r;
    r->l2ftp.image = nullptr;
    r->l2ftp.image_len = 0;
    uint16_t chip = r->index;
    if (chip >= 2) {
        g_info_mutex.unlock();
        raise_status(chip, 2);
        return;
    }
    LoadTrack &l = g_load[chip];
    if (l.waiting) {
        g_info_mutex.unlock();
        return; // the held-back load serves this request too
    }
    if (l.reset) {
        l.reset = 0;
        l.ended = 0;
        l.failed = 0;
    }
    l.loads++;
    if (l.ended) l.failed++;
    l.ended = 0;
    uint32_t failed = l.failed, loads = l.loads;
    if (failed) l.waiting = 1;
    g_info_mutex.unlock();
    if (!failed) {
        raise_status(chip, 2);
        return;
    }
    // Served, but later: a chip that keeps refusing its image is not loaded in a tight loop.
    uint64_t pause = kFirstPauseMs << (failed - 1 > 6 ? 6 : failed - 1);
    if (pause > kMaxPauseMs) pause = kMaxPauseMs;
    pause = lyr_scaled(pause, 10);
    cs_diag("chip %u asks for its image again without having come up (load %u); loading it in "
            "%u ms",
            unsigned(chip), unsigned(loads), unsigned(pause));
    if (!cs_timer_add(uint32_t(pause), load_now, reinterpret_cast<void *>(uintptr_t(chip)))) {
        g_info_mutex.lock();
        g_load[chip].waiting = 0;
        g_info_mutex.unlock();
        raise_status(chip, 2);
    }
}

void epon_l2ftp_chip_up(uint16_t chip) {
    if (chip >= 2) return;
    g_info_mutex.lock();
    g_load[chip].loads = 0;
    g_load[chip].failed = 0;
    g_load[chip].ended = 0;
    g_info_mutex.unlock();
}

void epon_l2ftp_chips_reset(void) {
    g_info_mutex.lock();
    for (LoadTrack &l : g_load) l.reset = 1;
    g_info_mutex.unlock();
}

void sc_olt_chip_state_text(uint16_t chip, char *buf, size_t size) {
    if (!buf || !size) return;
    if (chip >= 2) {
        snprintf(buf, size, "no such chip");
        return;
    }
    g_info_mutex.lock();
    const sc_olt_record *r = nullptr;
    for (auto &o : sc_node.olt)
        if (o.in_use && o.index == chip) r = &o;
    LoadTrack l = g_load[chip];
    char what[96];
    if (!r)
        snprintf(what, sizeof what, "not heard from");
    else if (r->status == SC_OLT_STATUS_BOOT && l.waiting)
        snprintf(what, sizeof what, "asked for its image, the load is held back");
    else if (r->status == SC_OLT_STATUS_BOOT && r->l2ftp.image)
        snprintf(what, sizeof what, "loading its image, block %u", unsigned(r->l2ftp.block));
    else if (r->status == SC_OLT_STATUS_BOOT)
        snprintf(what, sizeof what, "asked for its image");
    else if (r->status == SC_OLT_STATUS_REG)
        snprintf(what, sizeof what, "registered, being configured");
    else
        snprintf(what, sizeof what, "deregistered");
    g_info_mutex.unlock();
    snprintf(buf, size, "%s (%u loads, %u refused, %u stopped)", what, unsigned(l.loads),
             unsigned(l.refusals), unsigned(l.stalls));
}

} // extern "C"
