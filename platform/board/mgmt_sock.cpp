// The management-frame socket: family 54, or the emulated link under the runtime root.
#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/board/board.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"

static_assert(sizeof(board_mgmt_addr) == BOARD_MGMT_ADDR_LEN);

namespace {

// The link's paths: each end receives on one and sends from the other.
constexpr const char *kLinkPaths[] = {BOARD_EMUL_BOARD_PATH, BOARD_EMUL_BOARD_TX_PATH,
                                      BOARD_EMUL_HOST_PATH, BOARD_EMUL_HOST_TX_PATH};
constexpr int kPaths = sizeof(kLinkPaths) / sizeof(kLinkPaths[0]);

// Their addresses under the runtime root, built once: plain arrays, so the sending threads
// never depend on anything that static destruction at exit could take away.
struct Addrs {
    sockaddr_un sa[kPaths];
    bool ok[kPaths];
};
const Addrs &addrs() {
    static const Addrs a = [] {
        Addrs r;
        for (int i = 0; i < kPaths; i++) {
            memset(&r.sa[i], 0, sizeof(r.sa[i]));
            r.sa[i].sun_family = AF_UNIX;
            r.ok[i] = lyr_path(r.sa[i].sun_path, sizeof(r.sa[i].sun_path), kLinkPaths[i]) &&
                      r.sa[i].sun_path[0];
        }
        return r;
    }();
    return a;
}

int path_index(const char *path) {
    for (int i = 0; i < kPaths; i++)
        if (strcmp(path, kLinkPaths[i]) == 0) return i;
    return -1;
}

// The address of one of the link paths; nullptr when it did not fit.
const sockaddr_un *unix_addr(const char *path) {
    int i = path_index(path);
    return i >= 0 && addrs().ok[i] ? &addrs().sa[i] : nullptr;
}

// The sending path of the end whose receiving path is `path` (it stands next in the list).
const char *tx_path_of(const char *path) {
    int i = path_index(path);
    return i >= 0 && i % 2 == 0 ? kLinkPaths[i + 1] : path;
}

int bind_unix(const char *path) {
    const sockaddr_un *where = unix_addr(path);
    if (!where) {
        errno = ENAMETOOLONG;
        return -1;
    }
    sockaddr_un sa = *where;
    if (lyr_mkdir_root(BOARD_EMUL_DIR) != 0) return -1;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    unlink(sa.sun_path);
    if (bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof(sa)) != 0 ||
        chmod(sa.sun_path, 0600) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

ssize_t send_iov(int fd, const char *to, const void *a, size_t alen, const void *buf, size_t len) {
    const sockaddr_un *sa = unix_addr(to);
    if (!sa) {
        errno = ENAMETOOLONG;
        return -1;
    }
    iovec iov[2] = {{const_cast<void *>(a), alen}, {const_cast<void *>(buf), len}};
    msghdr m{};
    m.msg_name = const_cast<sockaddr_un *>(sa);
    m.msg_namelen = sizeof(*sa);
    m.msg_iov = iov;
    m.msg_iovlen = alen ? 2 : 1;
    if (!alen) m.msg_iov = &iov[1];
    ssize_t n;
    do n = sendmsg(fd, &m, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
}

// Sends on tx, connected to `to`: connected first when it is not yet, or when the socket it was
// connected to has gone (the other end started anew and bound its path again). -2 when `to`
// cannot be reached through tx, so that the caller sends by name and reports what that gives.
ssize_t send_connected(int tx, const char *to, const void *a, size_t alen, const void *buf,
                       size_t len) {
    const sockaddr_un *sa = unix_addr(to);
    if (!sa) return -2;
    iovec iov[2] = {{const_cast<void *>(a), alen}, {const_cast<void *>(buf), len}};
    msghdr m{};
    m.msg_iov = alen ? iov : &iov[1];
    m.msg_iovlen = alen ? 2 : 1;
    for (int round = 0; round < 2; ++round) {
        ssize_t n;
        do n = sendmsg(tx, &m, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        if (n >= 0) return n;
        if (errno != ENOTCONN && errno != ECONNREFUSED && errno != ECONNRESET) return n;
        if (round > 0 || connect(tx, reinterpret_cast<const sockaddr *>(sa), sizeof(*sa)) != 0)
            break;
    }
    return -2;
}

ssize_t send_either(int tx, int fd, const char *to, const void *a, size_t alen, const void *buf,
                    size_t len) {
    if (tx >= 0) {
        ssize_t n = send_connected(tx, to, a, alen, buf, len);
        if (n != -2) return n;
    }
    return send_iov(fd, to, a, alen, buf, len);
}

// Only the emulated peer's own paths (the one it receives on, the one it sends from) may speak
// on the link.
ssize_t recv_iov(int fd, const char *from, board_mgmt_addr *a, void *buf, size_t len,
                 int flags = 0) {
    sockaddr_un sa{};
    board_mgmt_addr tmp;
    if (!a) a = &tmp;
    iovec iov[2] = {{a, sizeof(*a)}, {buf, len}};
    msghdr m{};
    m.msg_name = &sa;
    m.msg_namelen = sizeof(sa);
    m.msg_iov = iov;
    m.msg_iovlen = 2;
    ssize_t n;
    do n = recvmsg(fd, &m, flags);
    while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    const sockaddr_un *want = unix_addr(from), *want_tx = unix_addr(tx_path_of(from));
    auto is = [&sa](const sockaddr_un *w) {
        return w && strncmp(sa.sun_path, w->sun_path, sizeof(sa.sun_path)) == 0;
    };
    if (m.msg_namelen <= offsetof(sockaddr_un, sun_path) || !(is(want) || is(want_tx)) ||
        n < static_cast<ssize_t>(sizeof(*a))) {
        errno = EBADMSG;
        return -1;
    }
    return n - static_cast<ssize_t>(sizeof(*a));
}

// The host socket, and on the emulated link its sending socket when `with_tx`.
int open_link(board_mgmt_link *l, bool with_tx) {
    l->emulated = 0;
    l->fd = l->tx_fd = -1;
    int fd = socket(BOARD_MGMT_AF, SOCK_RAW, 0);
    if (fd < 0) {
        fd = bind_unix(BOARD_EMUL_HOST_PATH);
        if (fd < 0) return -1;
        l->emulated = 1;
        // Without it the link still works, sending by name.
        if (with_tx) l->tx_fd = bind_unix(BOARD_EMUL_HOST_TX_PATH);
    }
    l->fd = fd;
    return 0;
}

} // namespace

extern "C" {

int board_mgmt_socket(void) {
    board_mgmt_link l;
    // A bare descriptor sends by name: it has no sending socket.
    return open_link(&l, false) == 0 ? l.fd : -1;
}

int board_mgmt_is_emulated(int fd) {
    int dom = 0;
    socklen_t l = sizeof(dom);
    return getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &dom, &l) == 0 && dom == AF_UNIX;
}

ssize_t board_mgmt_sendto(int fd, const void *buf, size_t len, const board_mgmt_addr *a) {
    board_mgmt_link l{fd, board_mgmt_is_emulated(fd), -1};
    return board_mgmt_link_send(&l, buf, len, a);
}

ssize_t board_mgmt_recvfrom(int fd, void *buf, size_t len, board_mgmt_addr *a) {
    board_mgmt_link l{fd, board_mgmt_is_emulated(fd), -1};
    return board_mgmt_link_recv(&l, buf, len, a, 1);
}

int board_mgmt_link_open(board_mgmt_link *l) {
    return open_link(l, true);
}

void board_mgmt_link_close(board_mgmt_link *l) {
    if (l->fd >= 0) close(l->fd);
    if (l->emulated && l->tx_fd >= 0) close(l->tx_fd);
    l->fd = l->tx_fd = -1;
    l->emulated = 0;
}

ssize_t board_mgmt_link_send(const board_mgmt_link *l, const void *buf, size_t len,
                             const board_mgmt_addr *a) {
    if (l->fd < 0) {
        errno = EBADF;
        return -1;
    }
    if (l->emulated)
        return send_either(l->tx_fd, l->fd, BOARD_EMUL_BOARD_PATH, a, sizeof(*a), buf, len);
    ssize_t n;
    do n = sendto(l->fd, buf, len, 0, reinterpret_cast<const sockaddr *>(a), sizeof(*a));
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t board_mgmt_link_recv(const board_mgmt_link *l, void *buf, size_t len, board_mgmt_addr *a,
                             int wait) {
    if (l->fd < 0) {
        errno = EBADF;
        return -1;
    }
    int flags = wait ? 0 : MSG_DONTWAIT;
    if (l->emulated) return recv_iov(l->fd, BOARD_EMUL_BOARD_PATH, a, buf, len, flags);
    board_mgmt_addr tmp;
    socklen_t alen = sizeof(tmp);
    ssize_t n;
    do n = recvfrom(l->fd, buf, len, flags, reinterpret_cast<sockaddr *>(a ? a : &tmp), &alen);
    while (n < 0 && errno == EINTR);
    return n;
}

int board_emul_board_socket(void) {
    return bind_unix(BOARD_EMUL_BOARD_PATH);
}

int board_emul_board_tx_socket(void) {
    return bind_unix(BOARD_EMUL_BOARD_TX_PATH);
}

ssize_t board_emul_send(int fd, const board_mgmt_addr *a, const void *frame, size_t len) {
    return send_iov(fd, BOARD_EMUL_HOST_PATH, a, sizeof(*a), frame, len);
}

ssize_t board_emul_send_via(int tx_fd, int fd, const board_mgmt_addr *a, const void *frame,
                            size_t len) {
    return send_either(tx_fd, fd, BOARD_EMUL_HOST_PATH, a, sizeof(*a), frame, len);
}

ssize_t board_emul_send_raw(int fd, const void *buf, size_t len) {
    return send_iov(fd, BOARD_EMUL_HOST_PATH, nullptr, 0, buf, len);
}

ssize_t board_emul_recv(int fd, board_mgmt_addr *a, void *buf, size_t len) {
    return recv_iov(fd, BOARD_EMUL_HOST_PATH, a, buf, len);
}

ssize_t board_emul_try_recv(int fd, board_mgmt_addr *a, void *buf, size_t len) {
    return recv_iov(fd, BOARD_EMUL_HOST_PATH, a, buf, len, MSG_DONTWAIT);
}

char *board_hsl_debug_path(char *buf, size_t len) {
    return lyr_path(buf, len, BOARD_HSL_DEBUG_PATH);
}

} // extern "C"
