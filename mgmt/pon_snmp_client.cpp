// The TCP client through which the PON port table asks the local PON query service. It runs on
// the main thread, so every wait is bounded (1 s per exchange); a connection that timed out, ended
// or carried a malformed reply is dropped, so a late reply can never answer the next command.
#include "mgmt/pon_snmp_frame.h"
#include "platform/lyr/lyr_sys.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kExchangeMs = 1000;

int peer_port() {
    const char *s = getenv("PON_SNMP_PEER_PORT");
    if (s && *s) {
        char *end = nullptr;
        long v = strtol(s, &end, 10);
        if (*end == 0 && v > 0 && v < 65536) return static_cast<int>(v);
    }
    return PON_SNMP_PEER_PORT_DEFAULT;
}

void drop_connection() {
    if (sock_to_snmp >= 0) close(sock_to_snmp);
    sock_to_snmp = -1;
}

// Malformed replies from the peer: one log line per 10 s at most.
void malformed(const char *what) {
    static uint64_t last;
    static unsigned dropped;
    uint64_t now = lyr_now_ms();
    if (last && now - last < 10000) {
        ++dropped;
        return;
    }
    zlog_warn(pon_lc, "PON query service: %s (%u more since the last report)", what, dropped);
    last = now;
    dropped = 0;
}

// Waits for events on the socket until the deadline: 1 ready, 0 time-out, -1 error.
int wait_for(int fd, short events, uint64_t deadline) {
    for (;;) {
        uint64_t now = lyr_now_ms();
        if (now >= deadline) return 0;
        struct pollfd p = {fd, events, 0};
        int n = poll(&p, 1, static_cast<int>(deadline - now));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n;
        return (p.revents & (events | POLLHUP | POLLERR)) ? 1 : 0;
    }
}

} // namespace

extern "C" {

int sock_to_snmp = -1;

int connect_snmp_socket(void) {
    drop_connection();
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return -1;
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(peer_port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int rc = connect(s, reinterpret_cast<struct sockaddr *>(&a), sizeof a);
    if (rc < 0 && (errno == EINPROGRESS || errno == EINTR)) {
        int err = 0;
        socklen_t el = sizeof err;
        if (wait_for(s, POLLOUT, lyr_now_ms() + kExchangeMs) == 1 &&
            getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &el) == 0 && err == 0)
            rc = 0;
    }
    if (rc < 0) {
        close(s);
        return 0;
    }
    sock_to_snmp = s;
    return 0;
}

int send_cmd_rcv_snmp(const char *cmd, char *buf, int len) {
    // Anything readable between exchanges is a stray reply or the peer's end of file.
    if (sock_to_snmp >= 0 && wait_for(sock_to_snmp, POLLIN, lyr_now_ms() + 1) != 0)
        drop_connection();
    if (sock_to_snmp < 0) connect_snmp_socket();
    if (!cmd || !buf) return 255;
    if (len <= 3) {
        printf("\nbuf is too little!\r\n");
        return 255;
    }
    memset(buf, 0, static_cast<size_t>(len));
    uint64_t deadline = lyr_now_ms() + kExchangeMs;

    // The command goes with its terminating NUL.
    size_t n = strlen(cmd) + 1, sent = 0;
    while (sock_to_snmp >= 0 && sent < n) {
        ssize_t w = send(sock_to_snmp, cmd + sent, n - sent, MSG_NOSIGNAL);
        if (w > 0) {
            sent += static_cast<size_t>(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN && wait_for(sock_to_snmp, POLLOUT, deadline) == 1) {
            continue;
        } else {
            break;
        }
    }
    if (sent < n) {
        printf("\nwrite failed!cmd = [%s]\r\n", cmd);
        drop_connection();
        return 255;
    }

    // The reply is complete with the four bytes after the text's end.
    size_t got = 0, cap = static_cast<size_t>(len) - 1, frame = 0;
    for (;;) {
        const char *z = static_cast<const char *>(memchr(buf, 0, got));
        if (z && got >= static_cast<size_t>(z - buf) + 4) {
            frame = static_cast<size_t>(z - buf) + 4;
            break;
        }
        if (got == cap) {
            malformed("reply longer than the buffer, connection dropped");
            drop_connection();
            memset(buf, 0, static_cast<size_t>(len));
            return 255;
        }
        int ready = wait_for(sock_to_snmp, POLLIN, deadline);
        if (ready != 1) {
            printf("\nselect set failed!\r\n");
            drop_connection();
            memset(buf, 0, static_cast<size_t>(len));
            return 255;
        }
        ssize_t r = recv(sock_to_snmp, buf + got, cap - got, 0);
        if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (r <= 0) {
            // End of file or a broken connection: reconnect on the next exchange.
            drop_connection();
            memset(buf, 0, static_cast<size_t>(len));
            return 255;
        }
        got += static_cast<size_t>(r);
    }
    if (got > frame) {
        // Bytes beyond the reply would answer the next command: start afresh.
        malformed("bytes after the reply, connection dropped");
        drop_connection();
        memset(buf + frame, 0, got - frame);
    }
    if (strncmp(cmd, "show", 4) == 0 && frame == 4) return 2;
    const auto *t = reinterpret_cast<const unsigned char *>(buf + frame - 4);
    if (t[0] == 0 && t[1] == 0 && t[2] == 0) return t[3];
    return 0;
}

int snmp_pon_interface_lookup(int column, int pon, int exact, char *buf, int len) {
    if (!buf) return -1;
    char cmd[64];
    snprintf(cmd, sizeof cmd, "show snmp pon lookup %d %d %d", pon, exact, column);
    int rc = send_cmd_rcv_snmp(cmd, buf, len);
    if (rc != 0 && rc != 2) {
        printf("\nsend snmp rcv error,rc = %d\n", rc);
        if (len > 0) buf[0] = 0;
    }
    return 0;
}

int snmp_pon_interface_set(int column, int pon, int action, int value, char *buf, int len) {
    if (!buf) return -1;
    char cmd[80];
    snprintf(cmd, sizeof cmd, "set snmp pon information %d %d %d %d", pon, action, column, value);
    int rc = send_cmd_rcv_snmp(cmd, buf, len);
    if (rc != 0 && rc != 2) {
        printf("\nsend snmp rcv error,rc = %d\n", rc);
        if (len > 0) buf[0] = 0;
    }
    return 0;
}

} // extern "C"
