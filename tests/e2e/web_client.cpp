#include "web_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace e2e {

namespace {

long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Reads exactly n bytes; 1 done, 0 the peer closed (or reset) first, -1 time-out.
int read_n(int fd, char *buf, size_t n, long deadline) {
    size_t got = 0;
    while (got < n) {
        long left = deadline - now_ms();
        if (left <= 0) return -1;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(left)) <= 0) continue;
        ssize_t r = ::read(fd, buf + got, n - got);
        if (r == 0 || (r < 0 && errno == ECONNRESET)) return 0;
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return 0;
        }
        got += size_t(r);
    }
    return 1;
}

} // namespace

WebClient::~WebClient() {
    close();
}

bool WebClient::connect() {
    close();
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    if (path_.size() >= sizeof sa.sun_path) return false;
    memcpy(sa.sun_path, path_.c_str(), path_.size());
    if (::connect(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        close();
        return false;
    }
    return true;
}

void WebClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::string WebClient::encode(uint16_t code, const std::vector<std::string> &args) {
    uint16_t len[12] = {};
    std::string body;
    for (size_t k = 0; k < 12; ++k) {
        std::string a = k < args.size() ? args[k] : "";
        len[k] = uint16_t(a.size());
        body += a;
        body += '\0';
    }
    std::string out(reinterpret_cast<const char *>(&code), 2);
    out.append(reinterpret_cast<const char *>(len), sizeof len);
    return out + body;
}

bool WebClient::send_raw(const std::string &bytes, bool shut_write) {
    if (fd_ < 0 && !connect()) return false;
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += size_t(n);
    }
    if (shut_write) shutdown(fd_, SHUT_WR);
    return true;
}

WebReply WebClient::read_reply(int timeout_ms) {
    WebReply r;
    if (fd_ < 0) return r;
    long deadline = now_ms() + timeout_ms;
    char head[12];
    int rc = read_n(fd_, head, sizeof head, deadline);
    if (rc <= 0) {
        r.closed = rc == 0;
        return r;
    }
    int32_t status;
    uint32_t flag, len;
    memcpy(&status, head, 4);
    memcpy(&flag, head + 4, 4);
    memcpy(&len, head + 8, 4);
    r.status = status;
    r.text_flag = flag != 0;
    r.text.resize(len);
    if (len && read_n(fd_, r.text.data(), len, deadline) != 1) return r;
    r.ok = true;
    return r;
}

WebReply WebClient::ask(uint16_t code, const std::vector<std::string> &args) {
    WebReply r = request(code, args);
    if (r.ok) return r;
    connect();
    return request(code, args);
}

WebReply WebClient::request(uint16_t code, const std::vector<std::string> &args, int timeout_ms) {
    if (!send_raw(encode(code, args))) return WebReply{};
    return read_reply(timeout_ms);
}

bool WebClient::closed_silently(int timeout_ms) {
    if (fd_ < 0) return false;
    char c;
    return read_n(fd_, &c, 1, now_ms() + timeout_ms) == 0;
}

} // namespace e2e
