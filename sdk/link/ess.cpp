// SDK application threads and packet queues, per-chip start-up, PON MAC cache, PSG demo.
#include "platform/lyr/lyr_sys.h"
#include "sdk/link/link_internal.h"
#include "sdk/runtime/cs_spin.h"

using namespace sdk_link;

namespace {

// Moves received packets and chip events from the driver's callbacks to worker threads through
// three queues. A receive callback checks and tags the descriptor and queues it; events are copied
// into pool messages first. The thread that takes an item does the work and normally gives the
// memory back. Start-up creates each queue before the thread that reads it, and registers the
// callbacks after all of them. Apart from this, the code caches the PON MAC addresses of two chips
// and keeps a small table of paired PON ports for a switch-over demo.
constexpr uint32_t kItem = 30;
// Null until a hook is registered. The OAM threads read it without a lock, hence the atomic load
// and the compare-and-exchange.
oam_rx_hook_t g_oam_hook;

// The payload goes first, because its release function and address are stored in the descriptor
// that is freed next.
void release_and_free(pkt_descriptor *d) {
    if (d->buf[0].release) d->buf[0].release(d->buf[0].data);
    pool_free(d, __func__, __LINE__);
}

// False covers a failed read, an unexpected item length and a null pointer; the threads then
// simply read again.
bool get_msg(uint32_t q, void **item) {
    uint32_t len;
    if (queue_get_ptr(q, item, &len) != 0 || len != 4) return false;
    return *item != nullptr;
}

// Two threads run this loop on one queue, so the hook can be entered by both at once, and packets
// may finish in another order than they arrived.
void oam_handle_thread(void *) {
    lyr_thread_set_name("oam_handle");
    for (;;) {
        void *item;
        if (!get_msg(oam_msg_q, &item)) continue;
        auto *d = static_cast<pkt_descriptor *>(item);
        if (d->msg != ESS_MSG_OAM_PKT) {
            pool_free(d, __func__, __LINE__);
            continue;
        }
        // Without a hook the packet is dropped. The hook must copy what it wants to keep, since
        // the buffer is released as soon as it returns.
        oam_rx_hook_t hook = __atomic_load_n(&g_oam_hook, __ATOMIC_ACQUIRE);
        if (hook) hook(d->flag, d->port, d->llid, d->buf[0].data, d->buf[0].len);
        release_and_free(d);
    }
}

void spec_pkt_handle_thread(void *) {
    lyr_thread_set_name("spec_pkt_handle");
    for (;;) {
        void *item;
        if (!get_msg(spec_msg_g, &item)) continue;
        // special_packet_proc_all: nothing to do with them
        release_and_free(static_cast<pkt_descriptor *>(item));
    }
}

void app_ess_thread(void *) {
    lyr_thread_set_name("app_ess_thread");
    for (;;) {
        void *item;
        if (!get_msg(ess_msg_q, &item)) continue;
        auto *m = static_cast<ess_app_msg *>(item);
        cs_log_msg(1, CS_MOD_APP, "app_ess_thread recv message %d\n", m->type);
        // Ownership depends on the type: some messages are plain pool blocks, one is a packet with
        // a payload buffer, and the auth tick and the crypto poll are not freed here.
        switch (m->type) {
        case ESS_MSG_AUTH_TICK:
            olt_auth_timer();
            break; // the timer posts the same message again: not freed
        case ESS_MSG_PORT_DOWN: {
            uint16_t port;
            // The message data is a byte copy of the event, and its first two bytes are the port.
            memcpy(&port, m->data, 2);
            olt_pon_port_down(m->chip, port);
            pool_free(m, __func__, __LINE__);
            break;
        }
        case ESS_MSG_AUTH_CMD:
            olt_auth_cmd_process(m);
            pool_free(m, __func__, __LINE__);
            break;
        case ESS_MSG_IROS_PKT:
            ess_process_iros_msg(m);
            // This message is the received descriptor itself, tagged by queue_packet and read as
            // an application message. The type field must therefore sit at the same place in both
            // structures, and the payload has to be released too.
            release_and_free(reinterpret_cast<pkt_descriptor *>(m));
            break;
        case ESS_MSG_CRYPTO_POLL: ess_crypto_timer_polling(); break;
        // Also takes the OLT and ONU registration messages posted below: they are freed without
        // further work.
        default: pool_free(m, __func__, __LINE__); break;
        }
    }
}

// Turns a received descriptor into an application message on its queue.
int queue_packet(uint32_t q, uint16_t type, uint16_t device_id, pkt_descriptor *d) {
    // A device that is not found is treated as index 0. After a successful put the descriptor
    // belongs to the reading thread and may already be freed, so nothing may touch it afterwards.
    int32_t idx = epon_index_find_by_device_id(device_id);
    d->msg = type;
    d->flag = uint8_t(idx < 0 ? 0 : idx);
    d->buf[0].spare = d->flag;
    return queue_put_ptr(q, d, 0);
}

// Matches the Slow Protocols EtherType 0x8809 with subtype 3, which is OAM, in an untagged frame.
// Fifteen bytes are needed because the subtype is byte 14.
bool is_oam(const pkt_descriptor *d) {
    const uint8_t *p = d->buf[0].data;
    return d->buf[0].len >= 15 && p[12] == 0x88 && p[13] == 0x09 && p[14] == 3;
}

// Returns 1 when the descriptor has gone to the queue, where the thread frees it. 0 means that it
// was not taken, either as no OAM frame or because the put failed, and nothing here has released
// it.
int oam_packet_rx_handler(uint16_t dev, pkt_descriptor *d, uint32_t) {
    cs_log_msg(1, CS_MOD_OAM, "oam_packet_rx_handler recv packet dev %d length %d\n",
               epon_index_find_by_device_id(dev), d->len);
    if (!is_oam(d)) return 0;
    int rc = queue_packet(oam_msg_q, ESS_MSG_OAM_PKT, dev, d);
    if (rc != 0) {
        cs_diag("oam_packet_rx_handler cs_queue_put failed %d\n", rc);
        return 0;
    }
    cs_log_msg(1, CS_MOD_APP, "put ess_msg_q %s %d\n", "oam_packet_rx_handler", __LINE__);
    return 1;
}

// Queues whatever it is given without looking at the frame.
int special_packet_rx_handler(uint16_t dev, pkt_descriptor *d, uint32_t) {
    cs_log_msg(1, CS_MOD_OAM, "special_packet_rx_handler recv packet dev %d length %d\n", dev,
               d->len);
    int rc = queue_packet(spec_msg_g, ESS_MSG_SPEC_PKT, dev, d);
    if (rc != 0) {
        cs_diag("special_packet_rx_handler cs_queue_put failed %d\n", rc);
        return 0;
    }
    return 1;
}

int onu_iros_packet_rx_handler(uint16_t dev, pkt_descriptor *d, uint32_t) {
    cs_log_msg(1, CS_MOD_OAM, "%s recv packet dev %d length %d\n", "onu_iros_packet_rx_handler",
               dev, d->len);
    const uint8_t *p = d->buf[0].data;
    // Frames with 0xFFFF in the EtherType place are taken. The length test keeps the reads of
    // bytes 12 and 13 inside the buffer.
    if (d->buf[0].len < 14 || p[12] != 0xFF || p[13] != 0xFF) return 0;
    int rc = queue_packet(ess_msg_q, ESS_MSG_IROS_PKT, dev, d);
    if (rc != 0) {
        cs_diag("oam_packet_rx_handler cs_queue_put failed %d\n", rc);
        return 0;
    }
    return 1;
}

// Copies the payload, so the event's own buffer need not outlive the callback. The size n must fit
// the message's data area; the callers pass 8, 4 and 24. The chip field gets the device id as it
// is, while queue_packet stores an index.
void post_copy(uint16_t type, uint16_t device_id, const void *payload, uint32_t n,
               const char *name) {
    auto *m =
        static_cast<ess_app_msg *>(pool_alloc(CS_MOD_APP, sizeof(ess_app_msg), name, __LINE__));
    if (!m) {
        cs_log_msg(6, CS_MOD_OAM, "oam_evt_handler iros_malloc failed. \n");
        return;
    }
    memset(m, 0, sizeof(*m));
    m->type = type;
    m->chip = device_id;
    memcpy(m->data, payload, n);
    int rc = queue_put_ptr(ess_msg_q, m, 0);
    if (rc != 0) {
        cs_diag("oam_evt_handler cs_queue_put failed %d\n", rc);
        // The message was not handed over, so it is still owned here.
        pool_free(m, name, __LINE__);
        return;
    }
    cs_log_msg(1, CS_MOD_APP, "put ess_msg_q %s %d\n", name, __LINE__);
}

struct psg_grp_t {
    // The PON comes before the device in both pairs, which the brace initialisers below rely on.
    uint32_t in_use, pon_a, dev_a, pon_b, dev_b;
};
psg_grp_t psg_grp[2];
struct test_onu_t {
    uint8_t in_use;
    uint16_t dev;
    uint16_t pon;
};
test_onu_t test_onu_list[512];

} // namespace

extern "C" {

uint32_t oam_msg_q, spec_msg_g, ess_msg_q;
// Indexed by chip index 0-1 and PON 0-3. An entry is all zero until ess_init_device has read the
// address.
uint8_t pon_mac_addr[2][4][6];

int cs_ess_init(void) {
    uint32_t tid;
    if (cs_queue_create(&oam_msg_q, "OAMMsgQ", 200, kItem, 0) != 0) {
        cs_diag("\r\n cs_ess_init create OAMMsgQ failed.");
        return -1;
    }
    // An ONU's OAM answer comes through here on its way to the request that waits for it.
    cs_queue_spin_set(oam_msg_q, kCsSpinRoundTripUs);
    if (cs_thread_create(&tid, "OAM_HANDLE", oam_handle_thread, nullptr, 8192, 7) != 0 ||
        cs_thread_create(&tid, "OAM_HANDLE1", oam_handle_thread, nullptr, 8192, 7) != 0) {
        cs_diag("\r\n cs_ess_init create oam_handle failed.");
        return -1;
    }
    if (cs_queue_create(&spec_msg_g, "SpecMsgQ", 200, kItem, 0) != 0) {
        cs_diag("\r\n cs_ess_init create SpecMsgQ failed.");
        return -1;
    }
    if (cs_thread_create(&tid, "SPEC_HANDLE", spec_pkt_handle_thread, nullptr, 8192, 7) != 0) {
        cs_diag("\r\n cs_ess_init create oam_handle failed.");
        return -1;
    }
    if (cs_queue_create(&ess_msg_q, "ESSMsgQ", 200, kItem, 0) != 0) {
        cs_diag("\r\n cs_ess_init create ESSMsgQ failed.");
        return -1;
    }
    if (cs_thread_create(&tid, "ESS_APP", app_ess_thread, nullptr, 8192, 7) != 0) {
        cs_diag("\r\n cs_ess_init create ess_app failed.");
        return -1;
    }
    // Registered after the queues and threads exist, as a packet may arrive at once and its
    // callback puts it straight on a queue.
    oam_ess_init();
    olt_auth_init();
    ess_vlan_init();
    ess_qos_init();
    ess_crypto_init();
    return 0;
}

int oam_ess_init(void) {
    if (olt_evt_reg(7, oam_evt_handler, 0) != 0) {
        cs_diag("\r\n oam_ess_init olt_evt_reg failed.");
        return -1;
    }
    if (olt_pkt_rx_reg(0, 90, oam_packet_rx_handler, 0) != 0 ||
        olt_pkt_rx_reg(0, 86, special_packet_rx_handler, 0) != 0) {
        cs_diag("\r\n oam_ess_init olt_pkt_rx_reg failed.");
        return -1;
    }
    if (olt_pkt_rx_reg(0, 85, onu_iros_packet_rx_handler, 0) != 0) {
        cs_diag("\r\n oam_ess_init olt_pkt_rx_reg failed for onu_iros_packet_rx_handler .");
        return -1;
    }
    return 0;
}

// The exchange succeeds only while no hook is set, so the first registration wins and a later one
// gets -1, even with the same function. Passing null while none is set returns 0 and leaves the
// place free.
int qel_olt_oam_receive_packet_func_reg(oam_rx_hook_t hook) {
    oam_rx_hook_t none = nullptr;
    return __atomic_compare_exchange_n(&g_oam_hook, &none, hook, false, __ATOMIC_ACQ_REL,
                                       __ATOMIC_ACQUIRE)
               ? 0
               : -1;
}

// Calls the driver hooks directly on the event's thread, without a queue.
void oam_evt_handler(uint16_t chip, uint32_t, void *payload, uint32_t) {
    if (!payload) {
        cs_diag("oam_evt_handler recv msg NULL.");
        return;
    }
    sdk_drv_hooks_call_oam(chip, payload);
}

// The payload must have at least 8 readable bytes; the port is handled later on the application
// thread.
void ess_port_evt_handler(uint16_t device_id, uint32_t, void *payload, uint32_t) {
    if (!payload) {
        cs_diag("\r\n oam_evt_handler recv msg NULL.");
        return;
    }
    post_copy(ESS_MSG_PORT_DOWN, device_id, payload, 8, "ess_port_evt_handler");
}

void ess_olt_reg_evt_handler(uint16_t device_id, uint32_t, void *payload, uint32_t) {
    if (!payload) {
        cs_diag("\r\n oam_evt_handler recv msg NULL.");
        return;
    }
    post_copy(ESS_MSG_OLT_REG, device_id, payload, 4, "ess_olt_reg_evt_handler");
}

void ess_onu_reg_evt_handler(uint16_t device_id, uint32_t, void *payload, uint32_t) {
    if (!payload) {
        cs_diag("\r\n oam_evt_handler recv msg NULL.");
        return;
    }
    post_copy(ESS_MSG_ONU_REG, device_id, payload, 24, "ess_onu_reg_evt_handler");
}

void ess_init_device(uint32_t device_id) {
    ess_add_device(uint16_t(device_id));
    uint8_t cfg[36] = {};
    // One more try follows after a delay. A second failure is logged and start-up goes on.
    if (olt_evt_cfg_set(device_id, 1, cfg) != 0) {
        cs_thread_delay(50);
        if (olt_evt_cfg_set(device_id, 1, cfg) != 0) cs_diag("olt_evt_cfg_set failed\r\n");
    }
    int32_t idx = epon_index_find_by_device_id(device_id);
    for (uint32_t pon = 0; pon < 4; pon++) {
        uint8_t mpcp[32];
        if (olt_mpcp_cfg_get(device_id, pon, mpcp) != 0) {
            cs_thread_delay(50);
            if (olt_mpcp_cfg_get(device_id, pon, mpcp) != 0) {
                cs_diag("Get OLT %d PON %d Mac address failed\r\n", device_id, pon);
                // The cached address of this PON stays as it was, and the remaining PONs are still
                // read.
                continue;
            }
        }
        // The address is the 6 bytes at offset 18 of the MPCP configuration. The cache has rows
        // for chip index 0 and 1, so other devices are not stored.
        if (idx >= 0 && idx < 2) memcpy(pon_mac_addr[idx][pon], mpcp + 18, 6);
    }
}

// Reads the cache and not the chip, so the result is zero for a PON whose address was not read.
// The caller provides 6 bytes.
int olt_pon_mac_get_by_mem(uint32_t chip, uint32_t pon, uint8_t *mac) {
    if (chip > 1 || pon > 3) return SDK_LINK_BAD_ARGUMENT;
    memcpy(mac, pon_mac_addr[chip][pon], 6);
    return 0;
}

int psg_demo_init(void) {
    for (auto &g : psg_grp) g = {0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    return 0;
}

int psg_demo_create(uint32_t dev_a, uint32_t pon_a, uint32_t dev_b, uint32_t pon_b) {
    // Compares both new ends with both ends of the groups in use, so a port belongs to at most one
    // group. With device 0 PON 1 paired to device 1 PON 1, a request for device 1 PON 1 and device
    // 0 PON 2 is refused.
    for (auto &g : psg_grp)
        if (g.in_use &&
            ((g.dev_a == dev_a && g.pon_a == pon_a) || (g.dev_b == dev_a && g.pon_b == pon_a) ||
             (g.dev_a == dev_b && g.pon_a == pon_b) || (g.dev_b == dev_b && g.pon_b == pon_b))) {
            cs_diag("\r\n Create failed, You specified PSG with wrong pon port and same dev.");
            return -1;
        }
    if (dev_a == dev_b && pon_a == pon_b) {
        cs_diag("\r\n Create failed, You specified PSG with the same pon port and same dev.");
        return -1;
    }
    // The result is the group number for psg_demo_delete, or -1 when both places are taken.
    for (int i = 0; i < 2; i++)
        if (!psg_grp[i].in_use) {
            psg_grp[i] = {1, pon_a, dev_a, pon_b, dev_b};
            return i;
        }
    return -1;
}

// Deleting a group that is not in use also returns 0. The ONU list is left alone.
int psg_demo_delete(uint32_t grp) {
    if (grp > 1) return -1;
    psg_grp[grp] = {0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    return 0;
}

void psg_demo_show(void) {
    for (int i = 0; i < 2; i++) {
        const auto &g = psg_grp[i];
        if (g.in_use)
            cs_diag("\r\n%5d %5d %5d %5d %5d", i, g.dev_a, g.pon_a, g.dev_b, g.pon_b);
        else
            cs_diag("\r\n%5d %5s %5s %5s %5s", i, "---", "---", "---", "---");
    }
    cs_diag("\r\n");
}

// Rewrites the location of the matching entries in the list; no call to a chip is made.
void psg_demo_switch(uint32_t from_dev, uint32_t from_pon, uint32_t to_dev, uint32_t to_pon) {
    for (auto &o : test_onu_list)
        if (o.in_use && o.dev == from_dev && o.pon == from_pon) {
            o.dev = uint16_t(to_dev);
            o.pon = uint16_t(to_pon);
        }
}

// Names the port that takes over, and the entries of its partner move to it. With device 0 PON 1
// paired to device 1 PON 1, activating device 1 PON 1 moves the entries of device 0 PON 1. Returns
// 0 even if no entry matched, so a repeated call does no harm.
int psg_demo_active(uint32_t dev, uint32_t pon) {
    for (auto &g : psg_grp) {
        if (!g.in_use) continue;
        if (g.dev_a == dev && g.pon_a == pon) {
            cs_diag("\r\nPSG switch : From(dev-%d pon-%d) To(dev-%d pon-%d)", g.dev_b, g.pon_b,
                    g.dev_a, g.pon_a);
            psg_demo_switch(g.dev_b, g.pon_b, g.dev_a, g.pon_a);
            return 0;
        }
        if (g.dev_b == dev && g.pon_b == pon) {
            cs_diag("\r\nPSG switch : From(dev-%d pon-%d) To(dev-%d pon-%d)", g.dev_a, g.pon_a,
                    g.dev_b, g.pon_b);
            psg_demo_switch(g.dev_a, g.pon_a, g.dev_b, g.pon_b);
            return 0;
        }
    }
    cs_diag("\r\n PSG switch failed(dev_id=%d , pon_port=%d)", dev, pon);
    return -1;
}

// 0xFFFFFFFF clears the whole list; another value clears the entries of that device.
void cs_onu_clean(uint32_t device_id) {
    for (auto &o : test_onu_list)
        if (device_id == 0xFFFFFFFF || o.dev == device_id) o = {};
}

} // extern "C"
