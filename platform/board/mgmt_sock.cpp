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

// The two link paths, resolved once: plain arrays, so the sending threads never depend on
// anything that static destruction at exit could take away.
struct Paths {
    char board[sizeof(sockaddr_un::sun_path)];
    char host[sizeof(sockaddr_un::sun_path)];
};
const Paths &paths() {
    static const Paths p = [] {
        Paths r{};
        if (!lyr_path(r.board, sizeof(r.board), BOARD_EMUL_BOARD_PATH)) r.board[0] = 0;
        if (!lyr_path(r.host, sizeof(r.host), BOARD_EMUL_HOST_PATH)) r.host[0] = 0;
        return r;
    }();
    return p;
}

bool unix_addr(sockaddr_un *sa, const char *path) {
    memset(sa, 0, sizeof(*sa));
    sa->sun_family = AF_UNIX;
    const char *full = strcmp(path, BOARD_EMUL_BOARD_PATH) == 0  ? paths().board
                       : strcmp(path, BOARD_EMUL_HOST_PATH) == 0 ? paths().host
                                                                 : nullptr;
    if (!full || !full[0]) return false;
    memcpy(sa->sun_path, full, strlen(full) + 1);
    return true;
}

int bind_unix(const char *path) {
    sockaddr_un sa;
    if (!unix_addr(&sa, path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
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
    sockaddr_un sa;
    if (!unix_addr(&sa, to)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    iovec iov[2] = {{const_cast<void *>(a), alen}, {const_cast<void *>(buf), len}};
    msghdr m{};
    m.msg_name = &sa;
    m.msg_namelen = sizeof(sa);
    m.msg_iov = iov;
    m.msg_iovlen = alen ? 2 : 1;
    if (!alen) m.msg_iov = &iov[1];
    ssize_t n;
    do n = sendmsg(fd, &m, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
}

// Only the emulated peer's own path may speak on the link.
ssize_t recv_iov(int fd, const char *from, board_mgmt_addr *a, void *buf, size_t len,
                 int flags = 0) {
    sockaddr_un sa{}, want;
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
    if (!unix_addr(&want, from) || m.msg_namelen <= offsetof(sockaddr_un, sun_path) ||
        strncmp(sa.sun_path, want.sun_path, sizeof(sa.sun_path)) != 0 ||
        n < static_cast<ssize_t>(sizeof(*a))) {
        errno = EBADMSG;
        return -1;
    }
    return n - static_cast<ssize_t>(sizeof(*a));
}

} // namespace

extern "C" {

int board_mgmt_socket(void) {
    int fd = socket(BOARD_MGMT_AF, SOCK_RAW, 0);
    if (fd >= 0) return fd;
    return bind_unix(BOARD_EMUL_HOST_PATH);
}

int board_mgmt_is_emulated(int fd) {
    int dom = 0;
    socklen_t l = sizeof(dom);
    return getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &dom, &l) == 0 && dom == AF_UNIX;
}

ssize_t board_mgmt_sendto(int fd, const void *buf, size_t len, const board_mgmt_addr *a) {
    if (board_mgmt_is_emulated(fd))
        return send_iov(fd, BOARD_EMUL_BOARD_PATH, a, sizeof(*a), buf, len);
    ssize_t n;
    do n = sendto(fd, buf, len, 0, reinterpret_cast<const sockaddr *>(a), sizeof(*a));
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t board_mgmt_recvfrom(int fd, void *buf, size_t len, board_mgmt_addr *a) {
    if (board_mgmt_is_emulated(fd)) return recv_iov(fd, BOARD_EMUL_BOARD_PATH, a, buf, len);
    board_mgmt_addr tmp;
    socklen_t alen = sizeof(tmp);
    ssize_t n;
    do n = recvfrom(fd, buf, len, 0, reinterpret_cast<sockaddr *>(a ? a : &tmp), &alen);
    while (n < 0 && errno == EINTR);
    return n;
}

int board_emul_board_socket(void) {
    return bind_unix(BOARD_EMUL_BOARD_PATH);
}

ssize_t board_emul_send(int fd, const board_mgmt_addr *a, const void *frame, size_t len) {
    return send_iov(fd, BOARD_EMUL_HOST_PATH, a, sizeof(*a), frame, len);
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
