// The NSM client: one connection to the NSM daemon, driven by the event loop. The socket is
// opened, read and closed on the loop's thread only; sends from other threads share the socket
// and the output buffer under one mutex, so a send never meets a half-closed connection.
#include "platform/lyr/nsm_client.h"

#include "platform/lyr/lyr_if.h"
#include "platform/lyr/lyr_sys.h"
#include "platform/lyr/nsm_wire.h"

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <vector>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Keeps a Unix stream connection to NSM alive through one-shot loop registrations.
// nsm_client_start arms a timer, on_connect opens the socket, sends the registration and arms
// on_read, which collects bytes that drain_frames cuts into frames for dispatch. Dispatch updates
// the library's virtual routers and interfaces itself and hands bridge messages to the callbacks.
// Outgoing frames pass through send_frame into a bounded buffer that flush_locked empties, with
// on_write taking over when the socket is full. A loss ends in connection_lost, which undoes what
// NSM announced and arms the timer again.
constexpr uint32_t kBackoffMinMs = 100;
constexpr uint32_t kBackoffMaxMs = 5000;
constexpr size_t kOutMax = 64 * 1024; // pending output beyond this fails the send
constexpr size_t kReadChunk = 8192;

// A few lines per second about a misbehaving peer, then a count of what was held back.
struct RateLimit {
    // Eight messages within one window give five log lines and held = 3; the 3 is reported by the
    // first call made 1000 ms or more after the window opened.
    uint64_t window_ms = 0;
    unsigned count = 0, held = 0;
    bool allow(lyr_ctx *lc) {
        uint64_t now = lyr_now_ms();
        if (now - window_ms >= 1000) {
            if (held) zlog_warn(lc, "NSM: %u more messages about malformed input held back", held);
            window_ms = now;
            count = held = 0;
        }
        if (count < 5) {
            count++;
            return true;
        }
        held++;
        return false;
    }
};

} // namespace

struct nsm_client {
    lyr_ctx *lc = nullptr;
    int debug = 0;
    uint16_t version = 0;
    uint32_t protocol = 0;
    std::bitset<NSM_MAX_SERVICES> services;
    // Indexed by message type. Dispatch calls only the slots of the bridge messages.
    nsm_msg_callback_t callbacks[NSM_TYPE_MAX] = {};
    nsm_disconnect_callback_t disconnect_cb = nullptr;

    // Event-loop side.
    struct thread *t_connect = nullptr, *t_read = nullptr;
    // Tells the first start, which connects without delay, from later ones, which wait for the
    // back-off.
    bool started = false;
    uint32_t backoff_ms = kBackoffMinMs;
    // Received bytes not yet taken as frames; between reads it may end in a partial frame.
    std::vector<uint8_t> in;
    // What NSM created here, kept by id and not by pointer, so an entry whose object has already
    // gone does no harm.
    std::set<uint32_t> announced_vrs, announced_ifs;
    RateLimit bad_input;

    // Shared with sending threads.
    std::mutex mu;
    // -1 means no connection. Only the loop's thread changes it, so that thread may read it
    // without mu; other threads need the lock.
    int fd = -1;
    std::vector<uint8_t> out;
    // Set while a write watch is pending, which keeps it to one; sending threads may arm it, hence
    // mu.
    struct thread *t_write = nullptr;
};

namespace {

int on_connect(struct thread *t);
int on_read(struct thread *t);
int on_write(struct thread *t);

// Returns the current delay and doubles it for the next call: 100, 200, 400, 800, 1600, 3200, then
// 5000 from there on, as 6400 is capped.
uint32_t next_delay(nsm_client *nc) {
    uint32_t d = nc->backoff_ms;
    nc->backoff_ms = std::min(nc->backoff_ms * 2, kBackoffMaxMs);
    return d;
}

void schedule_connect(nsm_client *nc, uint32_t delay_ms) {
    nc->t_connect = thread_add_timer_msec(nc->lc->master, on_connect, nc, long(delay_ms));
}

// Writes what the buffer holds; caller holds mu. Arms the write watch for a remainder. False
// when the connection is broken (what was pending is then dropped).
bool flush_locked(nsm_client *nc) {
    while (!nc->out.empty()) {
        // MSG_DONTWAIT keeps a slow peer from blocking everyone who waits for mu; MSG_NOSIGNAL
        // turns a closed peer into an error return instead of SIGPIPE.
        ssize_t n = send(nc->fd, nc->out.data(), nc->out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            // A send may take only part: of 100 pending bytes with 60 taken, 40 stay at the front
            // for the next turn.
            nc->out.erase(nc->out.begin(), nc->out.begin() + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!nc->t_write) nc->t_write = thread_add_write(nc->lc->master, on_write, nc, nc->fd);
            return true;
        }
        // The read side sees the loss and closes.
        nc->out.clear();
        return false;
    }
    return true;
}

// Appends the whole frame under mu, so frames of different threads never mix. 0 means accepted,
// not delivered: the bytes may still wait for on_write and are dropped if the connection breaks
// first.
int send_frame(nsm_client *nc, const uint8_t *frame, size_t len) {
    if (!nc || len == 0) return -1;
    std::lock_guard<std::mutex> lock(nc->mu);
    if (nc->fd < 0) return -1;
    // Checked before anything is appended, so a refused frame leaves no fragment: with 65000 bytes
    // pending, a frame of 600 would make 65600, above 65536, and fails.
    if (nc->out.size() + len > kOutMax) return -1;
    nc->out.insert(nc->out.end(), frame, frame + len);
    // A frame that died with the connection was not sent.
    return flush_locked(nc) ? 0 : -1;
}

int on_write(struct thread *t) {
    auto *nc = static_cast<nsm_client *>(THREAD_ARG(t));
    std::lock_guard<std::mutex> lock(nc->mu);
    // The registration has fired. Left set, the pointer would stop flush_locked from arming
    // another watch and a remainder would stay unsent.
    nc->t_write = nullptr;
    if (nc->fd >= 0) flush_locked(nc);
    return 0;
}

void send_register(nsm_client *nc) {
    nsm_msg_register reg{};
    reg.version = nc->version;
    reg.protocol = nc->protocol;
    // Packs the set bits in ascending order: services 0 and 2 become services[0] = 0, services[1]
    // = 2 and num_services = 2.
    for (unsigned s = 0; s < NSM_MAX_SERVICES; s++)
        if (nc->services.test(s)) reg.services[reg.num_services++] = uint16_t(s);
    uint8_t buf[NSM_MSG_MAX];
    size_t n = nsm_encode_register(buf, sizeof buf, &reg);
    if (send_frame(nc, buf, n) != 0) zlog_warn(nc->lc, "NSM: registration could not be sent");
}

// Forgets what the lost NSM announced: it announces it again on the next registration.
void drop_announced(nsm_client *nc) {
    // Interfaces go before the virtual routers that hold them.
    for (uint32_t ifindex : nc->announced_ifs) {
        struct interface *ifp = nc->lc->ifg ? ifg_lookup_by_index(nc->lc->ifg, ifindex) : nullptr;
        if (ifp) if_delete(nc->lc, ifp);
    }
    nc->announced_ifs.clear();
    for (uint32_t id : nc->announced_vrs) lyr_vr_delete(nc->lc, id);
    nc->announced_vrs.clear();
}

void connection_lost(nsm_client *nc, const char *why) {
    {
        // The lock ends with this block because the disconnect callback and nsm_client_start may
        // take mu again, and std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(nc->mu);
        if (nc->t_write) thread_cancel(nc->t_write);
        nc->t_write = nullptr;
        if (nc->fd >= 0) lyr_close(nc->fd);
        nc->fd = -1;
        // The rest of a half-sent frame must not open the next connection's stream.
        nc->out.clear();
    }
    if (nc->t_read) thread_cancel(nc->t_read);
    nc->t_read = nullptr;
    // A partial frame left here would be joined to the first bytes of the next connection.
    nc->in.clear();
    zlog_warn(nc->lc, "NSM: connection lost (%s)", why);
    drop_announced(nc);
    // The callback must not free the client, which is still used below.
    if (nc->disconnect_cb) nc->disconnect_cb(nc->lc);
    nsm_client_start(nc); // in case the callback did not
}

void malformed(nsm_client *nc, const nsm_msg_header &hdr, const char *what) {
    if (nc->bad_input.allow(nc->lc))
        zlog_warn(nc->lc, "NSM: %s message type %u length %u dropped", what, hdr.type, hdr.length);
}

// Names NSM gives end up in prompts, shows and the saved configuration: one printable word.
bool printable_word(const char *s) {
    if (!*s) return false;
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) <= ' ' || static_cast<unsigned char>(*s) >= 0x7f)
            return false;
    return true;
}

// Handles one whole frame. A case that breaks leaves its decode result in rc for the common
// ending; one that returns has already logged its complaint and leaves the back-off as it was.
void dispatch(nsm_client *nc, nsm_msg_header &hdr, const uint8_t *p, size_t len) {
    lyr_ctx *lc = nc->lc;
    nsm_msg_callback_t cb = hdr.type < NSM_TYPE_MAX ? nc->callbacks[hdr.type] : nullptr;
    int rc = -1;
    switch (hdr.type) {
    case NSM_MSG_VR_ADD: {
        nsm_msg_vr m;
        // Virtual router 0 is the library's own, made by lib_start, so a well-formed message about
        // it changes nothing.
        if ((rc = nsm_decode_vr(p, len, &m)) == 0 && hdr.vr_id != 0) {
            if (m.name[0] && !printable_word(m.name)) {
                malformed(nc, hdr, "virtual router name not a printable word in");
                return;
            }
            if (lyr_vr_create(lc, hdr.vr_id, m.name))
                nc->announced_vrs.insert(hdr.vr_id);
            else
                malformed(nc, hdr, "virtual router beyond the library's bound in");
        }
        break;
    }
    case NSM_MSG_VR_DELETE: {
        nsm_msg_vr m;
        if ((rc = nsm_decode_vr(p, len, &m)) == 0 && hdr.vr_id != 0) {
            lyr_vr_delete(lc, hdr.vr_id);
            nc->announced_vrs.erase(hdr.vr_id);
        }
        break;
    }
    case NSM_MSG_IF_ADD: {
        nsm_msg_if m;
        if ((rc = nsm_decode_if(p, len, &m)) != 0 || m.name[0] == '\0') {
            // An empty name can come with a successful decode, so rc is forced to count the
            // message as malformed.
            rc = -1;
            break;
        }
        // if_create would refuse a name of 21 characters too, but only with NULL; testing here
        // gets the reason logged.
        if (!printable_word(m.name) || strlen(m.name) > INTERFACE_NAMSIZ) {
            malformed(nc, hdr, "interface name not a printable word within its length in");
            return;
        }
        if (!lyr_vr_lookup_by_id(lc, hdr.vr_id)) {
            malformed(nc, hdr, "interface of an unknown virtual router in");
            return;
        }
        struct interface *ifp = if_create(lc, hdr.vr_id, m.name, m.ifindex);
        if (ifp) {
            // Written on every announcement, so a repeated one refreshes the existing interface.
            ifp->flags = m.flags;
            ifp->mtu = m.mtu;
            memcpy(ifp->hw_addr, m.hw_addr, sizeof ifp->hw_addr);
            nc->announced_ifs.insert(m.ifindex);
        }
        break;
    }
    case NSM_MSG_IF_DELETE: {
        nsm_msg_if m;
        if ((rc = nsm_decode_if(p, len, &m)) == 0) {
            // The ifindex alone selects the interface; the name in the message is not compared.
            struct interface *ifp = lc->ifg ? ifg_lookup_by_index(lc->ifg, m.ifindex) : nullptr;
            if (ifp) if_delete(lc, ifp);
            nc->announced_ifs.erase(m.ifindex);
        }
        break;
    }
    case NSM_MSG_BRIDGE_ADD:
    case NSM_MSG_BRIDGE_DELETE: {
        nsm_msg_bridge m;
        if ((rc = nsm_decode_bridge(p, len, &m)) == 0 && cb) cb(&hdr, lc, &m);
        break;
    }
    case NSM_MSG_BRIDGE_ADD_VLAN:
    case NSM_MSG_BRIDGE_DELETE_VLAN: {
        nsm_msg_bridge_vlan m;
        if ((rc = nsm_decode_bridge_vlan(p, len, &m)) == 0 && cb) cb(&hdr, lc, &m);
        break;
    }
    case NSM_MSG_BRIDGE_VLAN_ADD_IF:
    case NSM_MSG_BRIDGE_VLAN_DELETE_IF: {
        nsm_msg_bridge_vlan_port m;
        // The decoded message and this array live on the stack, so a callback must copy whatever
        // it wants to keep.
        uint16_t vids[NSM_MSG_MAX / 2];
        if ((rc = nsm_decode_bridge_vlan_port(p, len, &m, vids, NSM_MSG_MAX / 2)) == 0 && cb)
            cb(&hdr, lc, &m);
        break;
    }
    default: malformed(nc, hdr, "unknown"); return;
    }
    if (rc != 0) {
        malformed(nc, hdr, "malformed");
        return;
    }
    // Reset here and not on connecting, so a peer that accepts and then hangs up at once still
    // meets growing delays.
    nc->backoff_ms = kBackoffMinMs; // this peer talks sense: a later loss reconnects soon
}

// Takes every whole frame out of the input; false when the framing itself is broken.
bool drain_frames(nsm_client *nc) {
    size_t off = 0;
    bool ok = true;
    // With 60 bytes holding frames of 20 and 30, off moves to 20 and then 50, and the last 10
    // bytes wait for the next read.
    while (nc->fd >= 0 && nc->in.size() - off >= NSM_HEADER_SIZE) {
        nsm_msg_header hdr;
        // Without a valid length the start of the next frame cannot be found, so the caller drops
        // the connection. A bad payload costs only its own frame.
        if (nsm_decode_header(nc->in.data() + off, &hdr) != 0) {
            malformed(nc, hdr, "unframed");
            ok = false;
            break;
        }
        if (nc->in.size() - off < hdr.length) break;
        const uint8_t *payload = nc->in.data() + off + NSM_HEADER_SIZE;
        off += hdr.length;
        // hdr.length counts the header too; the subtraction relies on nsm_decode_header refusing
        // anything shorter than NSM_HEADER_SIZE.
        dispatch(nc, hdr, payload, hdr.length - NSM_HEADER_SIZE);
    }
    // Erased once after the loop, since payload points into this buffer while dispatch runs.
    nc->in.erase(nc->in.begin(), nc->in.begin() + std::min(off, nc->in.size()));
    return ok;
}

int on_read(struct thread *t) {
    auto *nc = static_cast<nsm_client *>(THREAD_ARG(t));
    nc->t_read = nullptr;
    uint8_t buf[kReadChunk];
    ssize_t n;
    do {
        // One chunk per pass; whatever remains in the socket makes the new read watch fire again.
        n = recv(nc->fd, buf, sizeof buf, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n == 0) {
        connection_lost(nc, "closed by NSM");
        return 0;
    }
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            connection_lost(nc, strerror(errno));
            return 0;
        }
    } else {
        nc->in.insert(nc->in.end(), buf, buf + n);
        if (!drain_frames(nc)) {
            connection_lost(nc, "framing lost");
            return 0;
        }
    }
    if (nc->fd >= 0) nc->t_read = thread_add_read(nc->lc->master, on_read, nc, nc->fd);
    return 0;
}

int open_socket() {
    // Sized like sun_path, so lyr_path refuses a path that the copy below could not hold with its
    // terminator.
    char path[sizeof(sockaddr_un::sun_path)];
    if (!lyr_path(path, sizeof path, NSM_SOCKET_PATH)) return -1;
    // Non-blocking, so connect cannot stall the loop; a full backlog fails at once and is retried
    // by timer.
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    memcpy(sa.sun_path, path, strlen(path) + 1);
    int rc;
    do {
        rc = connect(s, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        lyr_close(s);
        return -1;
    }
    return s;
}

int on_connect(struct thread *t) {
    auto *nc = static_cast<nsm_client *>(THREAD_ARG(t));
    nc->t_connect = nullptr;
    int s = open_socket();
    if (s < 0) {
        schedule_connect(nc, next_delay(nc));
        return 0;
    }
    {
        // Released before send_register, which takes mu again through send_frame.
        std::lock_guard<std::mutex> lock(nc->mu);
        nc->fd = s;
        nc->out.clear();
    }
    zlog_info(nc->lc, "NSM: connected");
    send_register(nc);
    nc->t_read = thread_add_read(nc->lc->master, on_read, nc, s);
    return 0;
}

} // namespace

extern "C" {

// One client per context: a second call returns the existing one and ignores its debug argument.
// Nothing connects until nsm_client_start.
struct nsm_client *nsm_client_create(struct lyr_ctx *lc, int debug) {
    if (!lc || !lc->master) return nullptr;
    if (lc->nsm_client) return static_cast<nsm_client *>(lc->nsm_client);
    auto *nc = new (std::nothrow) nsm_client;
    if (!nc) return nullptr;
    nc->lc = lc;
    nc->debug = debug;
    lc->nsm_client = nc;
    return nc;
}

// Version, protocol and services are read when a registration is sent, so a change made while
// connected takes effect at the next connection.
int nsm_client_set_version(struct nsm_client *nc, uint16_t version) {
    if (!nc) return -1;
    nc->version = version;
    return 0;
}

int nsm_client_set_protocol(struct nsm_client *nc, uint32_t protocol) {
    if (!nc) return -1;
    nc->protocol = protocol;
    return 0;
}

int nsm_client_set_service(struct nsm_client *nc, int service) {
    if (!nc || service < 0 || service >= NSM_MAX_SERVICES) return -1;
    nc->services.set(size_t(service));
    return 0;
}

int nsm_client_set_callback(struct nsm_client *nc, int msg_type, nsm_msg_callback_t cb) {
    if (!nc || msg_type < 0 || msg_type >= NSM_TYPE_MAX) return -1;
    nc->callbacks[msg_type] = cb;
    return 0;
}

int nsm_client_set_disconnect_callback(struct nsm_client *nc, nsm_disconnect_callback_t cb) {
    if (!nc) return -1;
    nc->disconnect_cb = cb;
    return 0;
}

// Does nothing when connected or when an attempt is already pending, so repeated calls are
// harmless. It uses the loop-side fields without a lock and belongs on the loop's thread.
int nsm_client_start(struct nsm_client *nc) {
    if (!nc) return -1;
    {
        std::lock_guard<std::mutex> lock(nc->mu);
        if (nc->fd >= 0) return 0;
    }
    if (nc->t_connect) return 0;
    schedule_connect(nc, nc->started ? next_delay(nc) : 0);
    nc->started = true;
    return nc->t_connect ? 0 : -1;
}

int nsm_client_send_epon_message(struct nsm_client *nc, struct nsm_msg_epon *msg) {
    if (!nc || !msg) return -1;
    uint8_t buf[NSM_HEADER_SIZE + sizeof *msg];
    return send_frame(nc, buf, nsm_encode_epon(buf, sizeof buf, msg));
}

int nsm_client_send_epon_onu_reg_dereg_message(struct nsm_client *nc,
                                               struct nsm_msg_epon_onu_reg_dereg *msg) {
    if (!nc || !msg) return -1;
    uint8_t buf[NSM_HEADER_SIZE + sizeof *msg];
    return send_frame(nc, buf, nsm_encode_epon_onu_reg_dereg(buf, sizeof buf, msg));
}

// Only a snapshot: the connection may go right after the lock is released, so senders must still
// check their result.
int nsm_client_connected(struct nsm_client *nc) {
    if (!nc) return 0;
    std::lock_guard<std::mutex> lock(nc->mu);
    return nc->fd >= 0;
}

// Leaves announced interfaces and virtual routers in place and does not call the disconnect
// callback. No other thread may still be using the client, as its mutex goes with it.
void nsm_client_free(struct nsm_client *nc) {
    if (!nc) return;
    {
        std::lock_guard<std::mutex> lock(nc->mu);
        if (nc->fd >= 0) lyr_close(nc->fd);
        nc->fd = -1;
    }
    // Timer, read and write registrations all carry nc as argument, so this removes each of them
    // before the memory is freed.
    thread_cancel_arg(nc->lc->master, nc);
    if (nc->lc->nsm_client == nc) nc->lc->nsm_client = nullptr;
    delete nc;
}

} // extern "C"
