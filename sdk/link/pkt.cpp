// Management-frame socket and the four packet threads.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/board/board.h"
#include "platform/lyr/lyr_sys.h"
#include "sdk/link/link_internal.h"
#include "sdk/runtime/cs_spin.h"

using namespace sdk_link;

namespace {

struct mport_entry {
    board_mgmt_link link;
    uint8_t mac[6];
};
mport_entry mport[1] = {{{-1, 0, -1}, {0}}};

cs_frame_hdl_t g_frame_hdl;
uint32_t sc_q_rx, sc_q_tx, sc_q_hello_rx;

constexpr uint32_t kItem = 4;

sc_mgmt_frame *block_of(void *item) {
    return static_cast<sc_mgmt_frame *>(item);
}

void dispatch_loop(uint32_t q) {
    for (;;) {
        void *item;
        uint32_t len;
        int rc = queue_get_ptr(q, &item, &len);
        if (rc != 0) {
            cs_diag("core get msg failed, 0x%x, len %d, real %d\n", rc, int(kItem), int(len));
            continue;
        }
        if (len == 0) continue; // an interrupted receive leaves nothing
        if (!item) {
            cs_diag("core got invalid msg == NULL, \n");
            continue;
        }
        if (len != kItem) {
            cs_diag("core got invalid msg, real_sz 0x%x\n", len);
            pool_free(item, __func__, __LINE__);
            continue;
        }
        if (g_frame_hdl)
            g_frame_hdl(block_of(item)->frame);
        else
            pool_free(item, __func__, __LINE__);
    }
}

void cs_hello_rx_thread_entry(void *) {
    lyr_thread_set_name("hello_rx_thread");
    dispatch_loop(sc_q_hello_rx);
}

void cs_sc_core_thread_entry(void *) {
    lyr_thread_set_name("sc_core_thread");
    dispatch_loop(sc_q_rx);
}

void cs_pkt_tx_thread_entry(void *) {
    lyr_thread_set_name("pkt_tx_thread");
    for (;;) {
        void *item;
        uint32_t len;
        int rc = queue_get_ptr(sc_q_tx, &item, &len);
        if (rc != 0) {
            cs_diag("pkt tx get msg failed, 0x%x\n", rc);
            continue;
        }
        if (!item || len != kItem) continue;
        sc_mgmt_frame *b = block_of(item);
        cs_pkt_send_out(b->frame, b->length, b->mgmt_port);
        pool_free(b, __func__, __LINE__);
    }
}

// Hands a received frame to its dispatch queue.
void rx_deliver(sc_mgmt_frame *b, ssize_t r, const board_mgmt_addr &a) {
    b->length = uint32_t(r);
    b->mgmt_port = 0;
    b->priority = 0;
    b->sock_port = a.port;
    uint16_t type = r >= 28 ? be16(b->frame + 26) : 0;
    uint32_t q = (type == EPON_FRAME_HELLO || type == EPON_FRAME_L2FTP) ? sc_q_hello_rx : sc_q_rx;
    int rc = queue_put_ptr(q, b, 0);
    if (rc != 0) {
        cs_diag("rx pkt put to queue failed, 0x%x\n", rc);
        pool_free(b, __func__, __LINE__);
    }
}

sc_mgmt_frame *rx_block() {
    return static_cast<sc_mgmt_frame *>(
        pool_alloc(CS_MOD_SC, SC_MGMT_BLOCK_SIZE, __func__, __LINE__));
}

void cs_pkt_rx_thread_entry(void *) {
    lyr_thread_set_name("pkt_rx_thread");
    const board_mgmt_link &link = mport[0].link;
    int fd = link.fd;
    auto readable = [fd](timeval *tv) {
        fd_set rd;
        FD_ZERO(&rd);
        FD_SET(fd, &rd);
        return select(fd + 1, &rd, nullptr, nullptr, tv);
    };
    // Taken before the watch, so the watch can read the datagram itself; a datagram is only
    // ever read into a block, so without one it stays in the socket until memory is free.
    sc_mgmt_frame *b = nullptr;
    for (;;) {
        if (!b) b = rx_block();
        if (b) {
            // One datagram into the block and on to its queue; false when none was there. One
            // taken but refused (a stranger's) also ends a watch.
            auto take = [&] {
                board_mgmt_addr a{};
                ssize_t r = board_mgmt_link_recv(&link, b->frame, SC_MGMT_FRAME_MAX, &a, 0);
                if (r < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
                rx_deliver(b, r, a);
                b = nullptr;
                return true;
            };
            // The next answer usually follows within a round trip: look for it that long before
            // sleeping, so the chip's send finds this side awake.
            static cs_spin_place watch(kCsSpinRoundTripUs);
            if (cs_spin_wait(watch, take)) continue;
            uint64_t from = cs_spin_clock_us();
            int n = readable(nullptr);
            cs_spin_waited(watch, from);
            if (n > 0) take();
            continue;
        }
        if (readable(nullptr) <= 0) continue;
        b = rx_block();
        if (!b) {
            cs_diag("rx pkt no mem on port 0x%x\n", 0u);
            // The datagram stays queued; wait one tick instead of spinning on select.
            cs_thread_delay(10);
        }
    }
}

} // namespace

extern "C" {

const uint8_t sc_host_macaddr[6] = {0x02, 0x13, 0x25, 0x00, 0x00, 0xFE};

void cs_pkt_frame_hdl_reg(cs_frame_hdl_t handler) {
    g_frame_hdl = handler;
}

void cs_pkt_init_port(uint32_t mgmt_port, uint32_t) {
    if (mgmt_port != 0) {
        cs_diag("Invalid mgmt port, 0x%x\n", mgmt_port);
        exit(8);
    }
    board_mgmt_link link;
    if (board_mgmt_link_open(&link) != 0) {
        perror("fd_ether: socket");
        exit(8);
    }
    int sz = 16384;
    if (setsockopt(link.fd, SOL_SOCKET, SO_RCVBUF, &sz, sizeof(sz)) != 0) {
        perror("setsockopt");
        exit(6);
    }
    mport[0].link = link;
    memcpy(mport[0].mac, sc_host_macaddr, 6);
}

int sc_mport_fd(void) {
    return mport[0].link.fd;
}
const uint8_t *sc_mport_mac(void) {
    return mport[0].mac;
}

uint32_t cs_pkt_init(uint32_t, uint32_t) {
    cs_pkt_init_port(0, 0);
    int rc;
    if ((rc = cs_queue_create(&sc_q_rx, "SC_Q_RX", 2048, kItem, 0)) != 0) {
        cs_diag("Rx q create failed, 0x%x\n", rc);
        return uint32_t(rc);
    }
    if ((rc = cs_queue_create(&sc_q_tx, "SC_Q_TX", 2048, kItem, 0)) != 0) {
        cs_diag("Tx q create failed, 0x%x\n", rc);
        return uint32_t(rc);
    }
    if ((rc = cs_queue_create(&sc_q_hello_rx, "SC_Q_HELLO_RX", 64, 8, 0)) != 0) {
        cs_diag("Rx q create failed, 0x%x\n", rc);
        return uint32_t(rc);
    }
    // A request goes out through SC_Q_TX and its answer comes back through SC_Q_RX: their
    // consumers watch a round trip long before sleeping. SC_Q_TX's has just sent a frame to the
    // chip's end, which may be a process of this machine.
    cs_queue_spin_set_passing_on(sc_q_tx, kCsSpinRoundTripUs);
    cs_queue_spin_set(sc_q_rx, kCsSpinRoundTripUs);
    uint32_t tid;
    if ((rc = cs_thread_create(&tid, "SC_CORE", cs_hello_rx_thread_entry, nullptr, 8192, 8)) != 0 ||
        (rc = cs_thread_create(&tid, "SC_CORE", cs_sc_core_thread_entry, nullptr, 8192, 8)) != 0) {
        cs_diag("SC core thread create failed, 0x%x\n", rc);
        return uint32_t(rc);
    }
    if ((rc = cs_thread_create(&tid, "SC_PKT_TX", cs_pkt_tx_thread_entry, nullptr, 8192, 6)) != 0) {
        cs_diag("SC packet TX thread create failed, 0x%x\n", rc);
        return uint32_t(rc);
    }
    if ((rc = cs_thread_create(&tid, "SC_PKT_RX", cs_pkt_rx_thread_entry, nullptr, 8192, 9)) != 0) {
        cs_diag("SC packet RX thread create failed, 0x%x\n", rc);
        return uint32_t(rc);
    }
    return 0;
}

int32_t cs_pkt_ether_send(uint8_t *frame, uint32_t length) {
    sc_mgmt_frame *b = epon_frame_block(frame);
    b->length = length;
    int rc = queue_put_ptr(sc_q_tx, b, 0);
    if (rc != 0) cs_diag("pkt send put to queue failed, 0x%x\n", rc);
    return rc;
}

void cs_pkt_send_out(uint8_t *frame, uint32_t length, uint16_t mgmt_port) {
    static const uint8_t chip0[6] = {0x02, 0x13, 0x25, 0x00, 0x00, 0x00};
    static const uint8_t chip1[6] = {0x02, 0x13, 0x25, 0x00, 0x01, 0x00};
    if (length < 14 || length > SC_MGMT_FRAME_MAX || mgmt_port != 0) return;
    board_mgmt_addr a{};
    memcpy(a.dst, frame, 6);
    memcpy(a.src, frame + 6, 6);
    uint16_t ports[2];
    int n = 0;
    if (memcmp(a.dst, chip0, 6) == 0) {
        ports[n++] = 5002;
    } else if (memcmp(a.dst, chip1, 6) == 0) {
        ports[n++] = 5001;
    } else {
        ports[n++] = 5002;
        ports[n++] = 5001;
    }
    for (int i = 0; i < n; i++) {
        a.port = ports[i];
        (void)board_mgmt_link_send(&mport[mgmt_port].link, frame + 14, length - 14, &a);
    }
}

} // extern "C"
