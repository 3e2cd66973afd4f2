// The web data service's server: a local stream socket on the event loop, one request at a time
// per connection, every descriptor non-blocking so that a slow or silent client only ever costs
// its own connection.
#include "platform/lyr/web_service.h"
#include "platform/lyr/cli.h"
#include "platform/lyr/lyr_priv.h"
#include "platform/lyr/lyr_sys.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Bounds per connection: an idle connection is closed after this, a reply the client does not
// take within kWriteTimeoutMs as well; at most kMaxConns connections at once.
constexpr uint64_t kIdleTimeoutMs = 30000;
constexpr uint64_t kWriteTimeoutMs = 5000;
constexpr size_t kMaxConns = 16;
constexpr uint64_t kRefusalLogIntervalMs = 10000;

struct Service;

struct Conn {
    Service *svc = nullptr;
    int fd = -1;
    std::vector<char> in;
    std::string out;
    size_t out_off = 0;
    struct thread *t_read = nullptr, *t_write = nullptr, *t_timer = nullptr;
    bool close_after_write = false;
    bool finished = false; // the current request has its reply
    // Its own reply text: a request that waits on a chip or an ONU shares it with no other.
    cli_context *cli = nullptr;
};

struct Service {
    lyr_ctx *lc = nullptr;
    int fd = -1;
    std::string path;
    web_service_func handler = nullptr;
    cli_context *cli = nullptr;
    struct thread *t_accept = nullptr;
    std::vector<std::unique_ptr<Conn>> conns;
    bool have_user = false;
    uid_t user = 0;
    uint64_t last_refusal_log = 0;
    unsigned refusals_unlogged = 0;
};

Service *svc_of(lyr_ctx *lc) {
    return lc ? static_cast<Service *>(lc->web) : nullptr;
}

// The connection whose request the handler on this thread serves (each runs on a handler thread
// of the loop).
thread_local Conn *t_current = nullptr;

// The reply text of the request served on this thread, else the service's own.
cli_context *cli_of(Service *s) {
    return t_current && t_current->svc == s ? t_current->cli : s->cli;
}

void conn_arm(Conn *c);
int on_read(struct thread *t);

void conn_close(Conn *c) {
    Service *s = c->svc;
    thread_cancel_arg(s->lc->master, c);
    lyr_loop_frontend(s->lc->master, c, 0);
    lyr_close(c->fd);
    cli_context_free(c->cli);
    for (auto it = s->conns.begin(); it != s->conns.end(); ++it) {
        if (it->get() == c) {
            s->conns.erase(it);
            break;
        }
    }
}

// The text goes along even when only the status counts: what a refused command printed.
void reply(Conn *c, int status, int text_flag, const char *text, size_t len) {
    web_reply_head h;
    h.status = status;
    h.text_flag = text_flag ? 1 : 0;
    h.length = static_cast<uint32_t>(len);
    c->out.append(reinterpret_cast<const char *>(&h), sizeof h);
    if (len) c->out.append(text, len);
}

// False when the connection was closed.
bool flush(Conn *c) {
    while (c->out_off < c->out.size()) {
        ssize_t n =
            send(c->fd, c->out.data() + c->out_off, c->out.size() - c->out_off, MSG_NOSIGNAL);
        if (n > 0) {
            c->out_off += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        conn_close(c);
        return false;
    }
    c->out.clear();
    c->out_off = 0;
    if (c->close_after_write) {
        conn_close(c);
        return false;
    }
    return true;
}

void malformed(Conn *c) {
    c->in.clear();
    reply(c, WEB_STATUS_MALFORMED, 0, nullptr, 0);
    c->close_after_write = true;
}

// Total size of the request at the front of the input, 0 while its head is incomplete, or
// SIZE_MAX when it would exceed the bound.
size_t request_size(const std::vector<char> &in) {
    if (in.size() < WEB_REQUEST_HEAD) return 0;
    uint16_t len[WEB_REQUEST_ARGS];
    memcpy(len, in.data() + 2, sizeof len);
    size_t total = WEB_REQUEST_HEAD;
    for (uint16_t l : len) total += size_t(l) + 1;
    return total > WEB_REQUEST_MAX ? SIZE_MAX : total;
}

bool well_formed(const char *req) {
    uint16_t len[WEB_REQUEST_ARGS];
    memcpy(len, req + 2, sizeof len);
    const char *p = req + WEB_REQUEST_HEAD;
    for (uint16_t l : len) {
        if (memchr(p, '\0', l) != nullptr || p[l] != '\0') return false;
        p += l + 1;
    }
    return true;
}

void serve(Conn *c, size_t size) {
    Service *s = c->svc;
    // A copy with the alignment of the record, so the handler may keep pointers into it.
    std::vector<uint16_t> rec((size + 1) / 2 + 1);
    memcpy(rec.data(), c->in.data(), size);
    c->in.erase(c->in.begin(), c->in.begin() + static_cast<long>(size));
    auto *req = reinterpret_cast<web_request *>(rec.data());
    t_current = c;
    c->finished = false;
    web_service_buf_reset(s->lc);
    if (s->handler) s->handler(s->lc, req, c->cli, c);
    if (!c->finished) reply(c, WEB_STATUS_UNFINISHED, 0, nullptr, 0);
    t_current = nullptr;
}

// Works through the complete requests in the input, one reply at a time; false when the
// connection was closed.
bool work(Conn *c) {
    for (;;) {
        bool served = false;
        if (c->out.empty() && !c->close_after_write) {
            size_t size = request_size(c->in);
            if (size == SIZE_MAX) {
                malformed(c);
                served = true;
            } else if (size != 0 && c->in.size() >= size) {
                if (well_formed(c->in.data()))
                    serve(c, size);
                else
                    malformed(c);
                served = true;
            }
        }
        if (!flush(c)) return false;
        if (!served || !c->out.empty()) break;
    }
    conn_arm(c);
    return true;
}

int on_write(struct thread *t) {
    Conn *c = static_cast<Conn *>(THREAD_ARG(t));
    c->t_write = nullptr;
    if (flush(c)) work(c);
    return 0;
}

int on_timer(struct thread *t) {
    Conn *c = static_cast<Conn *>(THREAD_ARG(t));
    c->t_timer = nullptr;
    if (!c->out.empty() || c->in.empty()) {
        // The client does not take its reply, or says nothing at all.
        conn_close(c);
        return 0;
    }
    malformed(c); // a request that stopped half-way
    if (flush(c)) conn_arm(c);
    return 0;
}

void conn_arm(Conn *c) {
    Service *s = c->svc;
    if (c->t_timer) thread_cancel(c->t_timer);
    uint64_t ms = !c->out.empty() ? kWriteTimeoutMs
                  : c->in.empty() ? kIdleTimeoutMs
                                  : WEB_REQUEST_TIMEOUT_MS;
    c->t_timer = thread_add_timer_msec(s->lc->master, on_timer, c, long(ms));
    if (!c->out.empty()) {
        if (!c->t_write) c->t_write = thread_add_write(s->lc->master, on_write, c, c->fd);
    } else if (!c->close_after_write && !c->t_read) {
        c->t_read = thread_add_read(s->lc->master, on_read, c, c->fd);
    }
}

int on_read(struct thread *t) {
    Conn *c = static_cast<Conn *>(THREAD_ARG(t));
    c->t_read = nullptr;
    char buf[WEB_REQUEST_MAX];
    // Never more than one request's bound ahead of what has been served.
    size_t room = WEB_REQUEST_MAX + 1 > c->in.size() ? WEB_REQUEST_MAX + 1 - c->in.size() : 0;
    if (room > sizeof buf) room = sizeof buf;
    ssize_t n = room ? recv(c->fd, buf, room, 0) : 0;
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
        conn_arm(c);
        return 0;
    }
    if (n <= 0 && room) {
        // End of sending (or a broken connection): a request cut off gets its answer.
        if (n == 0 && !c->in.empty()) {
            malformed(c);
            if (flush(c)) conn_arm(c);
            return 0;
        }
        conn_close(c);
        return 0;
    }
    c->in.insert(c->in.end(), buf, buf + n);
    work(c);
    return 0;
}

bool peer_allowed(Service *s, int fd, uid_t *uid, pid_t *pid) {
    struct ucred cr;
    socklen_t len = sizeof cr;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cr, &len) != 0 || len != sizeof cr) return false;
    *uid = cr.uid;
    *pid = cr.pid;
    return cr.uid == 0 || (s->have_user && cr.uid == s->user);
}

void log_refusal(Service *s, uid_t uid, pid_t pid, const char *why) {
    uint64_t now = lyr_now_ms();
    if (s->last_refusal_log != 0 && now - s->last_refusal_log < kRefusalLogIntervalMs) {
        ++s->refusals_unlogged;
        return;
    }
    zlog_warn(s->lc, "web: connection from uid %u pid %d refused: %s (%u more refused before)",
              unsigned(uid), int(pid), why, s->refusals_unlogged);
    s->last_refusal_log = now;
    s->refusals_unlogged = 0;
}

int on_accept(struct thread *t) {
    Service *s = static_cast<Service *>(THREAD_ARG(t));
    s->t_accept = nullptr;
    for (int i = 0; i < 16; ++i) {
        int fd = accept4(s->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        uid_t uid = uid_t(-1);
        pid_t pid = 0;
        if (!peer_allowed(s, fd, &uid, &pid)) {
            log_refusal(s, uid, pid, "not the web server's user");
            lyr_close(fd);
            continue;
        }
        if (s->conns.size() >= kMaxConns) {
            log_refusal(s, uid, pid, "too many connections");
            lyr_close(fd);
            continue;
        }
        auto c = std::make_unique<Conn>();
        c->svc = s;
        c->fd = fd;
        c->cli = cli_context_buf_new(s->lc, CLI_ORIGIN_WEB);
        if (!c->cli) {
            lyr_close(fd);
            continue;
        }
        Conn *raw = c.get();
        s->conns.push_back(std::move(c));
        lyr_loop_frontend(s->lc->master, raw, 1);
        conn_arm(raw);
    }
    s->t_accept = thread_add_read(s->lc->master, on_accept, s, s->fd);
    return 0;
}

void resolve_user(Service *s) {
    const char *u = getenv("PON_WEB_USER");
    if (!u || !*u) u = "www-data";
    char *end = nullptr;
    errno = 0;
    unsigned long v = strtoul(u, &end, 10);
    if (*u >= '0' && *u <= '9' && end && *end == '\0' && errno == 0) {
        s->have_user = true;
        s->user = uid_t(v);
        return;
    }
    struct passwd pw, *res = nullptr;
    char buf[4096];
    if (getpwnam_r(u, &pw, buf, sizeof buf, &res) == 0 && res) {
        s->have_user = true;
        s->user = res->pw_uid;
        // Root may hand the socket to the web server's group (the mode gives the group access).
        if (geteuid() == 0 && chown(s->path.c_str(), uid_t(-1), res->pw_gid) != 0)
            zlog_warn(s->lc, "web: %s cannot be given to group %u: %s", s->path.c_str(),
                      unsigned(res->pw_gid), strerror(errno));
        return;
    }
    zlog_warn(s->lc, "web: the web server's user %s is unknown; only root may connect", u);
}

} // namespace

extern "C" {

int web_service_server_init(struct lyr_ctx *lc, const char *path, web_service_func handler, int) {
    if (!lc || !lc->master || !path || svc_of(lc)) return -1;
    char full[sizeof(sockaddr_un::sun_path)];
    if (!lyr_path(full, sizeof full, path)) {
        zlog_err(lc, "web: the socket path %s is too long", path);
        return -1;
    }
    std::string dir(path);
    size_t slash = dir.find_last_of('/');
    dir.erase(slash == std::string::npos ? 0 : slash);
    if (!dir.empty()) lyr_mkdir_root(dir.c_str());

    // A socket left by an earlier run goes; anything else of that name stays and fails the bind.
    struct stat st;
    if (lstat(full, &st) == 0 && S_ISSOCK(st.st_mode)) unlink(full);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        zlog_err(lc, "web: socket: %s", strerror(errno));
        return -1;
    }
    sockaddr_un sa;
    memset(&sa, 0, sizeof sa);
    sa.sun_family = AF_UNIX;
    memcpy(sa.sun_path, full, strlen(full));
    // Nobody can connect before listen, so the mode is right before the first peer arrives.
    if (bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || chmod(full, 0660) != 0) {
        zlog_err(lc, "web: %s: %s", full, strerror(errno));
        lyr_close(fd);
        return -1;
    }
    auto *s = new Service;
    s->lc = lc;
    s->fd = fd;
    s->path = full;
    s->handler = handler;
    resolve_user(s);
    if (listen(fd, 16) != 0) {
        zlog_err(lc, "web: listen on %s: %s", full, strerror(errno));
        lyr_close(fd);
        unlink(full);
        delete s;
        return -1;
    }
    s->cli = cli_context_buf_new(lc, CLI_ORIGIN_WEB);
    if (!s->cli) {
        lyr_close(fd);
        unlink(full);
        delete s;
        return -1;
    }
    lc->web = s;
    s->t_accept = thread_add_read(lc->master, on_accept, s, fd);
    return 0;
}

void web_service_server_stop(struct lyr_ctx *lc) {
    Service *s = svc_of(lc);
    if (!s) return;
    while (!s->conns.empty()) conn_close(s->conns.back().get());
    thread_cancel_arg(lc->master, s);
    lyr_close(s->fd);
    unlink(s->path.c_str());
    cli_context_free(s->cli);
    lc->web = nullptr;
    delete s;
}

struct cli_context *web_service_cli(struct lyr_ctx *lc) {
    Service *s = svc_of(lc);
    return s ? cli_of(s) : nullptr;
}

void web_service_buf_reset(struct lyr_ctx *lc) {
    Service *s = svc_of(lc);
    if (s) cli_context_buf_reset(cli_of(s));
}

void web_service_finish(struct lyr_ctx *lc, int status, int text_flag, void *arg4) {
    Service *s = svc_of(lc);
    Conn *c = t_current;
    if (!s || !c || c->svc != s || arg4 != c || c->finished) return;
    size_t len = 0;
    const char *text = cli_context_buf(c->cli, &len);
    if (len > WEB_REPLY_MAX) len = WEB_REPLY_MAX;
    reply(c, status, text_flag, text, len);
    c->finished = true;
}

const char *web_request_arg(const struct web_request *req, int k) {
    if (!req || k < 0 || k >= WEB_REQUEST_ARGS) return "";
    const char *p = req->args;
    for (int i = 0; i < k; ++i) p += req->length[i] + 1;
    return p;
}

} // extern "C"
