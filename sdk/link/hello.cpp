// Hello and chip registration.
#include "platform/lyr/lyr_sys.h"
#include "sdk/link/link_internal.h"

using namespace sdk_link;

namespace {

// Holds what a pass under g_info_mutex has decided until flush() can carry it out.
// epon_l2ftp_chip_up and sc_olt_record_retire take that mutex themselves, so neither may be called
// from inside the locked pass.
struct Pending {
    int n = 0;
    struct {
        uint16_t chip;
        uint32_t state;
    } ev[4];
    struct {
        sc_olt_record *r;
        // The allocation seen under the lock; a slot freed and reused before flush() no longer
        // matches and is left alone.
        uint32_t gen;
    } retire[2];
    int nretire = 0;
    // There is no bound check. epon_hello_proc raises at most one event per frame, and the hello
    // tick raises none.
    void raise(uint16_t chip, uint32_t state) { ev[n++] = {chip, state}; }
    // Raised only after g_info_mutex is released.
    void flush() {
        for (int i = 0; i < n; i++) {
            // State 1 clears the chip's load history before the event handlers run.
            if (ev[i].state == 1) epon_l2ftp_chip_up(ev[i].chip);
            raise_status(ev[i].chip, ev[i].state);
        }
        for (int i = 0; i < nretire; i++) sc_olt_record_retire(retire[i].r, retire[i].gen);
    }
};

void cs_tmfunc_thread_entry(void *) {
    lyr_thread_set_name("hello_thread");
    for (;;) {
        // The interval is read again each round, so a change counts from the next wait.
        cs_thread_delay(uint32_t(lyr_scaled(uint64_t(sc_node.hello_interval) * 1000, 10)));
        epon_tmfunc_hello();
    }
}

} // namespace

namespace sdk_link {

void raise_status(uint16_t chip, uint32_t state) {
    // The payload points to this call's own copy, because hello_evt is shared by both chips and
    // another thread may overwrite it.
    uint32_t evt = state;
    __atomic_store_n(&hello_evt, state, __ATOMIC_RELAXED);
    cs_sdk_event_local_proc(chip, 0, &evt);
}

} // namespace sdk_link

extern "C" {

uint32_t hello_evt;

void hello_init(void) {
    uint32_t tid;
    int rc = cs_thread_create(&tid, "Tmfunc Thread", cs_tmfunc_thread_entry, nullptr, 8192, 4);
    if (rc != 0) cs_diag("Tmfunc thread create failed, 0x%x\n", rc);
}

void sc_olt_record_retire(sc_olt_record *r, uint32_t gen) {
    g_info_mutex.lock();
    bool live = r->in_use && r->gen == gen;
    // A deregistered record counts too, so its chip gets state 0 once more here.
    bool registered = live && r->status != SC_OLT_STATUS_BOOT;
    uint16_t chip = r->index;
    uint32_t dev = r->device_id;
    g_info_mutex.unlock();
    if (!live) return;
    if (registered) {
        raise_status(chip, 0);
        cs_ctc_oam_remove_device(uint16_t(dev));
    }
    g_info_mutex.lock();
    // The mutex was released for the event, so the record may have been freed or reused meanwhile;
    // gen is compared again.
    if (r->in_use && r->gen == gen) epon_olt_record_free(r);
    g_info_mutex.unlock();
}

void epon_tmfunc_hello(void) {
    cs_log_msg(1, CS_MOD_HELLO, "epon_tmfunc_hello.\n");
    uint8_t *f =
        epon_frame_alloc(epon_macaddr_all_olt, epon_macaddr_all_olt, EPON_FRAME_HELLO, 0, 0);
    // Without a frame the whole tick is skipped: no countdown moves and no chip times out.
    if (!f) return;
    put32(f + 28, uint32_t(lyr_scaled(uint64_t(sc_node.hello_interval) * 1000, 10)));
    put32(f + 32, sc_node.hello_count);
    uint16_t n = 0;
    Pending p;
    g_info_mutex.lock();
    for (auto &o : sc_node.olt) {
        if (!o.in_use || o.status == SC_OLT_STATUS_BOOT || o.mgmt_port != 0) continue;
        // With hello_count 3, a silent chip is still listed in three ticks (3, 2, 1) and retired
        // in the fourth.
        if (o.hello_countdown > 0) {
            o.hello_countdown--;
            // Entries are 6 bytes from offset 38, id then flags: the second chip's lie at 44 and
            // 48, and the frame is then 50 bytes long.
            put32(f + 38 + 6 * n, o.device_id);
            put16(f + 42 + 6 * n, o.hello_flags);
            n++;
        } else {
            cs_diag("Hello TO, OLT deregistration: Device ID 0x%08x\r\n", o.device_id);
            p.retire[p.nretire++] = {&o, o.gen};
        }
    }
    g_info_mutex.unlock();
    put16(f + 36, n);
    if (cs_pkt_ether_send(f, 38 + 6u * n) != 0) epon_frame_free(f);
    p.flush();
}

void epon_hello_proc(uint8_t *frame) {
    if (!__atomic_load_n(&sc_node.initialised, __ATOMIC_ACQUIRE)) return;
    sc_mgmt_frame *b = epon_frame_block(frame);
    if (b->mgmt_port != 0) {
        cs_diag("Invalid Hello packet: mgmt port 0x%08x\n", b->mgmt_port);
        return;
    }
    // The last field read is the 4-byte transfer id at offset 40, which ends at 44.
    if (b->length < 44) {
        drop_log("short hello", b->length, 0);
        return;
    }
    if (memcmp(frame + 34, sc_node.host_mac, 6) != 0) return;
    int idx = port_index(b->sock_port);
    if (idx < 0) return;
    uint32_t dev = be32(frame + 28);
    uint16_t flags = be16(frame + 32);
    Pending p;
    g_info_mutex.lock();
    sc_olt_record *r = epon_olt_record_find_by_device_id(dev);
    if (r) {
        // A known device id speaks only from its own MAC on its own port.
        if (memcmp(r->mac, frame + 6, 6) != 0 || r->index != idx) {
            g_info_mutex.unlock();
            drop_log("hello re-pointing a known device id", dev, b->sock_port);
            return;
        }
        // Only a change of bit 0 against the stored flags raises an event: 0 to 1 raises state 1,
        // 1 to 0 raises state 0, and a repeat just renews the countdown.
        if ((flags & 1) && !(r->hello_flags & 1)) {
            // Also a new chip's first confirming hello: its line and event come a second time.
            cs_diag("OLT registration: Device ID 0x%08x from port 0x%08x\r\n", dev,
                    unsigned(r->mgmt_port));
            p.raise(r->index, 1);
            r->status = SC_OLT_STATUS_REG;
            r->unreachable = 0;
        } else if (!(flags & 1) && (r->hello_flags & 1)) {
            cs_diag("OLT deregistration: Device ID 0x%08x\n", dev);
            cs_diag("%s %d\r\n", "epon_hello_proc", 104);
            p.raise(r->index, 0);
            // The record stays in use, so the chip can register again by setting bit 0.
            r->status = SC_OLT_STATUS_DEREG;
        }
    } else {
        // A chip without a record, such as one that timed out, must first send a hello with bit 0
        // clear to get one.
        if (flags & 1) {
            g_info_mutex.unlock();
            return;
        }
        r = epon_olt_record_alloc_locked();
        if (!r) {
            g_info_mutex.unlock();
            cs_diag("epon_hello_proc: no more olt record\n");
            return;
        }
        r->device_id = dev;
        r->transfer_id = be32(frame + 40);
        r->index = uint16_t(idx);
        r->mgmt_port = 0;
        r->status = SC_OLT_STATUS_REG;
        cs_diag("OLT registration: Device ID 0x%08x from port 0x%08x\r\n", dev, 0u);
        // Done before p.flush(), so the device is added by the time handlers see state 1;
        // sc_olt_record_retire removes it again.
        cs_ctc_oam_add_device(uint16_t(dev));
        p.raise(r->index, 1);
    }
    memcpy(r->mac, frame + 6, 6);
    r->hello_flags = flags;
    // Set before the mutex is released, or the next tick could find a new record at 0 and retire
    // it.
    r->hello_countdown = uint16_t(sc_node.hello_count);
    g_info_mutex.unlock();
    p.flush();
}

void sc_hello_restart(uint32_t device_id) {
    g_info_mutex.lock();
    sc_olt_record *r = epon_olt_record_find_by_device_id(device_id);
    // Grants the same full countdown as a received hello, leaving flags and status alone; an
    // unknown id changes nothing.
    if (r) r->hello_countdown = uint16_t(sc_node.hello_count);
    g_info_mutex.unlock();
}

} // extern "C"
