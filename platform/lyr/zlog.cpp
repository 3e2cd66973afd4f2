// Logging: one record per call, written with a single write(2) under a lock, so records of
// different threads never interleave.
#include "platform/lyr/lyr.h"
#include "platform/lyr/log_services.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

// Formats log messages into timestamped, escaped lines and appends them to one process-wide sink,
// a file or standard error. The zlog_* wrappers go through zlog_vlog, which hands the finished
// line to log_services_record and then writes it out under g_log_mu. The sink comes from
// PON_LOG_FILE on first use unless zlog_set_sink was called earlier, and zlog_rotate reopens it by
// name. The handles from openzlog just hold their three values; writing a record does not consult
// them.
struct zlog {
    uint32_t instance;
    int protocol;
    int flags;
};

namespace {

// Guards the three variables below; functions ending in _locked expect the caller to hold it.
std::mutex g_log_mu;
int g_log_fd = -1; // -1: standard error
// Kept so that zlog_rotate can reopen the file; empty while the log goes to standard error.
std::string g_log_path;
bool g_log_env_read = false;

void read_env_locked() {
    if (g_log_env_read) return;
    // Set before the open, so a path that cannot be opened is tried and reported once, not on
    // every record.
    g_log_env_read = true;
    const char *p = getenv("PON_LOG_FILE");
    if (p && *p) {
        int fd = open(p, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0640);
        if (fd >= 0) {
            g_log_fd = fd;
            g_log_path = p;
        } else {
            // The log is then standard error, so this line is in both.
            char line[1200];
            int n = snprintf(line, sizeof line,
                             "ERROR: can't open the log file %.1000s: %s; logging to standard "
                             "error\n",
                             p, strerror(errno));
            if (n > 0) {
                ssize_t w = write(STDERR_FILENO, line,
                                  static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n)
                                                                       : sizeof line - 1);
                (void)w;
            }
        }
    }
}

const char *prio_name(int prio) {
    switch (prio) {
    case ZLOG_ERR: return "ERROR";
    case ZLOG_WARN: return "WARN";
    case ZLOG_NOTICE: return "NOTICE";
    case ZLOG_INFO: return "INFO";
    default: return "DEBUG";
    }
}

} // namespace

extern "C" {

struct zlog *openzlog(struct lyr_ctx *lc, uint32_t instance, int protocol, int flags) {
    std::lock_guard<std::mutex> lk(g_log_mu);
    read_env_locked();
    auto *zl = static_cast<struct zlog *>(calloc(1, sizeof(struct zlog)));
    if (!zl) return nullptr;
    zl->instance = instance;
    zl->protocol = protocol;
    zl->flags = flags;
    return zl;
}

void closezlog(struct lyr_ctx *lc, struct zlog *zl) {
    // The context must not keep pointing at the handle freed below.
    if (lc && lc->log_default == zl) lc->log_default = nullptr;
    free(zl);
}

int zlog_set_sink(const char *path) {
    std::lock_guard<std::mutex> lk(g_log_mu);
    // Marks the environment as read so that a later record cannot replace this choice with
    // PON_LOG_FILE.
    g_log_env_read = true;
    int fd = -1;
    if (path && *path) {
        // The new file is opened before the old one is closed, so a failure leaves the current
        // sink working. A null or empty path skips this and selects standard error.
        fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0640);
        if (fd < 0) return -1;
    }
    if (g_log_fd >= 0) close(g_log_fd);
    g_log_fd = fd;
    g_log_path = path ? path : "";
    return 0;
}

int zlog_rotate(struct lyr_ctx *lc, struct zlog *zl) {
    std::lock_guard<std::mutex> lk(g_log_mu);
    read_env_locked();
    if (g_log_path.empty()) return 0;
    // Once the old file has been renamed, O_CREAT makes a fresh one under the same name; until the
    // swap below, records still go to the old descriptor.
    int fd = open(g_log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0640);
    if (fd < 0) return -1;
    if (g_log_fd >= 0) close(g_log_fd);
    g_log_fd = fd;
    return 0;
}

void zlog_vlog(struct lyr_ctx *lc, int priority, const char *fmt, va_list ap) {
    char buf[4096];
    timeval tv;
    gettimeofday(&tv, nullptr);
    tm tmv;
    localtime_r(&tv.tv_sec, &tmv);
    int n = static_cast<int>(strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tmv));
    // Microseconds are cut to milliseconds and zero-padded: 42999 gives ".042".
    n += snprintf(buf + n, sizeof buf - static_cast<size_t>(n),
                  ".%03ld %s: ", static_cast<long>(tv.tv_usec / 1000), prio_name(priority));
    char msg[sizeof buf];
    int m = vsnprintf(msg, sizeof msg, fmt, ap);
    // vsnprintf returns the length the full text would have had, so a 5000-byte message reports
    // 5000 and is clamped to the 4095 bytes held in msg. A formatting error counts as an empty
    // message.
    size_t mlen = m < 0 ? 0 : std::min(static_cast<size_t>(m), sizeof msg - 1);
    // Messages carry text from files and peers: control bytes other than the line ends of the
    // system's own texts, and bytes beyond ASCII, are written as \xHH.
    size_t len = static_cast<size_t>(n);
    // One byte can grow to four, as 0x1b becomes \x1b. Entering with len at most 4090 leaves it at
    // most 4094, so the newline added below still fits.
    for (size_t i = 0; i < mlen && len < sizeof buf - 5; ++i) {
        auto c = static_cast<unsigned char>(msg[i]);
        if ((c >= 0x20 && c < 0x7f) || c == '\t' || c == '\r' || c == '\n') {
            buf[len++] = char(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            buf[len++] = '\\';
            buf[len++] = 'x';
            buf[len++] = hex[c >> 4];
            buf[len++] = hex[c & 15];
        }
    }
    // A record is one line: a message that ends in its own newline does not get another.
    if (len == 0 || buf[len - 1] != '\n') buf[len++] = '\n';

    // Called before g_log_mu is taken, and given the record without its final newline.
    log_services_record(priority, buf, len - 1);

    std::lock_guard<std::mutex> lk(g_log_mu);
    read_env_locked();
    int fd = g_log_fd >= 0 ? g_log_fd : STDERR_FILENO;
    const char *p = buf;
    // A short write continues where it stopped, with the lock still held so no other thread's
    // record lands in between. Errors other than EINTR drop the rest of the record.
    while (len > 0) {
        ssize_t w = write(fd, p, len);
        if (w < 0) {
            if (errno == EINTR) continue;
            break;
        }
        p += w;
        len -= static_cast<size_t>(w);
    }
}

#define ZLOG_FN(name, prio)                                                                        \
    void name(struct lyr_ctx *lc, const char *fmt, ...) {                                          \
        va_list ap;                                                                                \
        va_start(ap, fmt);                                                                         \
        zlog_vlog(lc, prio, fmt, ap);                                                              \
        va_end(ap);                                                                                \
    }
ZLOG_FN(zlog_err, ZLOG_ERR)
ZLOG_FN(zlog_warn, ZLOG_WARN)
ZLOG_FN(zlog_notice, ZLOG_NOTICE)
ZLOG_FN(zlog_info, ZLOG_INFO)
ZLOG_FN(zlog_debug, ZLOG_DEBUG)

} // extern "C"
