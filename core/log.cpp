// qellog. The level wrappers have empty back ends and nothing creates a handle, so the daemon
// writes nothing through here; the writer below serves a handle when one exists.
#include "core/log.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_sys.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Indexed by kind: vqellog puts the tag into each frame it hands to server_hook, so the order must
// follow the QELLOG_KIND_* numbers. The last kind has an empty tag and its frames start with
// "!</>".
const char *const kKindTags[QELLOG_KIND_COUNT] = {"oper", "alarm", "debug", ""};

// Bit n of a mask stands for priority n. With mask 0xFFF0000F, priority 3 is on and priority 4 is
// off. The range test comes first because shifting by a negative or too large count is undefined.
bool priority_on(int priority, uint32_t mask) {
    return priority >= 0 && priority <= 7 && (mask & (1u << priority));
}

// A signal can interrupt open before it completes; only that case is tried again, any other error
// goes back as a negative descriptor with errno set.
int open_retry(const char *path, int flags, mode_t mode) {
    int fd;
    while ((fd = open(path, flags, mode)) < 0 && errno == EINTR) {
    }
    return fd;
}

// Keeps the last QELLOG_ROTATE_KEEP bytes from a line boundary on; the rest of the file is
// replaced through a temporary file and a rename, so a failure never loses the log.
int rotate_locked(qellog_kind *k) {
    // O_NOFOLLOW refuses a path whose last part is a symbolic link, here as in reopen_locked.
    int in = open_retry(k->path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    FILE *f = in >= 0 ? fdopen(in, "rb") : nullptr;
    // Until fdopen succeeds the descriptor is still ours to close; afterwards it belongs to f and
    // fclose closes both.
    if (!f) {
        if (in >= 0) lyr_close(in);
        fprintf(stderr, "\r\n Open %s error...\r\n", k->path);
        return -1;
    }
    char *keep = static_cast<char *>(malloc(QELLOG_ROTATE_KEEP));
    if (keep) {
        // The seek fails when the file is shorter than the part to keep; reading then starts at
        // the beginning.
        if (fseek(f, -QELLOG_ROTATE_KEEP, SEEK_END) != 0) rewind(f);
        char first[100];
        size_t n = 0;
        // On an empty file fgets returns null with end-of-file set, which is not a read error.
        bool read_ok = fgets(first, sizeof first, f) != nullptr || feof(f);
        if (read_ok) n = fread(keep, 1, QELLOG_ROTATE_KEEP, f);
        // A short fread may be the end of the file or an error. Only ferror tells them apart, and
        // after an error the log must not be replaced by a partial copy.
        read_ok = read_ok && !ferror(f);
        std::string dir = k->path;
        size_t slash = dir.rfind('/');
        // The directory of the log: "/var/log/x" gives "/var/log", "/x" gives "/" and a bare "x"
        // gives ".". The temporary file has to be there because rename cannot cross file systems.
        dir = slash == std::string::npos ? "." : dir.substr(0, slash ? slash : 1);
        std::string tmpl = dir + "/.qellog_XXXXXX";
        int out = read_ok ? mkstemp(tmpl.data()) : -1;
        if (out >= 0) {
            // mkstemp creates the file for its owner alone; 0640 is the mode reopen_locked gives a
            // new log.
            bool ok = fchmod(out, 0640) == 0 && lyr_write_all(out, keep, n) == (ssize_t)n;
            // The close stands on the left so that it runs even after a failed write; its own
            // failure counts too, since it can report a late write error.
            ok = lyr_close(out) == 0 && ok;
            // The rename swaps the files in one step. If anything failed before it, the old log
            // stays as it was and only the temporary file is removed.
            if (!ok || rename(tmpl.c_str(), k->path) != 0) unlink(tmpl.c_str());
        }
        free(keep);
    }
    fclose(f);
    return 0;
}

// Called with the file lock held. Opens the path afresh, creating the file if needed, and records
// which file it got. On a failed open k->fd is left negative.
int reopen_locked(qellog_kind *k) {
    if (k->fd >= 0) lyr_close(k->fd);
    // O_APPEND puts each write at the current end of the file, also when another process has
    // written in between.
    k->fd = open_retry(k->path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (k->fd < 0) {
        int e = errno;
        fprintf(stderr, "open file[%s] fail, errno[%d]\r\n", k->path, e);
        zlog_err(nullptr, "can't open the log file %s: %s", k->path, strerror(e));
        return -1;
    }
    struct stat st;
    if (fstat(k->fd, &st) != 0) {
        fprintf(stderr, "stat fail on new file[%s], errno[%d]\r\n", k->path, errno);
        return -1;
    }
    // The identity of the open file. qellog_file_safe_write compares it with what the path names
    // now to notice that the log was replaced.
    k->dev = st.st_dev;
    k->ino = static_cast<uint32_t>(st.st_ino);
    return 0;
}

// Takes the lock itself, which is why qellog_file_safe_write releases it after a rotation before
// calling here.
int reopen(qellog_kind *k) {
    if (qellog_file_lock(k->lock_fd, &k->mutex) != 0) return -1;
    int rc = reopen_locked(k);
    qellog_file_unlock(k->lock_fd, &k->mutex);
    return rc;
}

// Appends without taking the lock. When the write fails, the text goes to standard error with the
// errno.
int write_text(qellog_kind *k, const char *text, size_t len) {
    if (lyr_write_all(k->fd, text, len) < 0) {
        fprintf(stderr, "write fail, errno[%d] msg:%.*s\r\n", errno, static_cast<int>(len), text);
        return -1;
    }
    return 0;
}

} // namespace

extern "C" {

const char *const qellog_priority[] = {"emergencies",   "alerts",    "critical",
                                       "errors",        "warnings",  "notifications",
                                       "informational", "debugging", nullptr};
const char *const qellog_pri[] = {"emerg",   "alert",  "crit", "err",
                                  "warning", "notice", "info", "debug"};

// While this is null the priority setters and getters return -1 and the qellog_oper_* calls return
// at once.
struct qellog_handle *qellog_default = nullptr;
// The datagram socket made by qellog_init; while it is negative qellog_send_to_server refuses to
// send.
int gax_log_fd = -1;

void openqellog(void) {}
void closeqellog(void) {}
// qellog, qellog_debug and qellog_raw all end here, so a body given to this function would turn on
// all three.
void vaqellog(uint32_t, const char *, va_list) {}
// The common end of the wrappers generated by QELLOG_LEVEL, which pass their fixed priority as the
// first argument.
void verrlog(int, const char *, va_list) {}
void snmp_operlog(void) {}
void qellog_oper(void) {}
void qellog_debug_term_enable(void) {}
int qellog_snmp(void) {
    return 0;
}

#define QELLOG_LEVEL(name, prio)                                                                   \
    void name(const char *fmt, ...) {                                                              \
        va_list ap;                                                                                \
        va_start(ap, fmt);                                                                         \
        verrlog(prio, fmt, ap);                                                                    \
        va_end(ap);                                                                                \
    }
QELLOG_LEVEL(qellog_crit, 2)
QELLOG_LEVEL(qellog_err, 3)
QELLOG_LEVEL(qellog_warn, 4)
QELLOG_LEVEL(qellog_notice, 5)
QELLOG_LEVEL(qellog_info, 6)
QELLOG_LEVEL(qellog_alarm_crit, 2)
QELLOG_LEVEL(qellog_alarm_err, 3)
QELLOG_LEVEL(qellog_alarm_warn, 4)
QELLOG_LEVEL(qellog_alarm_notice, 5)
QELLOG_LEVEL(qellog_alarm_info, 6)
#undef QELLOG_LEVEL

#define QELLOG_OPER(name, prio)                                                                    \
    void name(const char *fmt, ...) {                                                              \
        if (!qellog_default) return;                                                               \
        va_list ap;                                                                                \
        va_start(ap, fmt);                                                                         \
        vqellog(qellog_default, QELLOG_KIND_ALARM, prio, fmt, ap);                                 \
        va_end(ap);                                                                                \
    }
QELLOG_OPER(qellog_oper_crit, 2)
QELLOG_OPER(qellog_oper_err, 3)
QELLOG_OPER(qellog_oper_warn, 4)
QELLOG_OPER(qellog_oper_notice, 5)
QELLOG_OPER(qellog_oper_info, 6)
#undef QELLOG_OPER

void qellog(uint32_t module, uint32_t, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // Only the module number is passed on; the second argument is dropped.
    vaqellog(module, fmt, ap);
    va_end(ap);
}

void qellog_debug(uint32_t module, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vaqellog(module, fmt, ap);
    va_end(ap);
}

void qellog_raw(uint32_t module, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vaqellog(module, fmt, ap);
    va_end(ap);
}

void qellog_get_global_info(struct qellog_handle **out) {
    if (out) *out = qellog_default;
}

void qellog_set_debug_termout_times(uint16_t count) {
    if (qellog_default) qellog_default->debug_termout_times = count;
}

// Sets the bits of priorities 0 to level. Level 3 gives ~(0xFFFF << 4) = 0xFFF0000F, whose low
// byte has bits 0-3 set. Bits 20 and up are set as well at that level, but priority_on looks at
// the low eight only.
uint32_t qellog_priority_level_to_mask(int level) {
    if (level < 0) return 0; // no priority at all
    // The same value the formula gives for level 7, so larger levels act as 7.
    if (level > 7) return 0xFF0000FFu;
    return ~(0xFFFFu << (level + 1));
}

// The inverse of qellog_priority_level_to_mask: counts the unbroken run of set bits from bit 0.
// 0xFFF0000F gives 3, and 0 gives -1, the level that produced it. A mask with bit 0 clear also
// gives -1, whatever its higher bits are.
int priority_mask_to_int(uint32_t mask) {
    int n = -1;
    while (n < 7 && (mask & (1u << (n + 1)))) ++n;
    return n;
}

int qellog_err_priority_set(int level) {
    if (!qellog_default) return -1;
    qellog_default->err_priority_mask = qellog_priority_level_to_mask(level);
    return 0;
}

int qellog_debug_priority_set(int level) {
    if (!qellog_default) return -1;
    qellog_default->debug_priority_mask = qellog_priority_level_to_mask(level);
    return 0;
}

int qellog_alarm_priority_set(int level) {
    if (!qellog_default) return -1;
    qellog_default->kinds[QELLOG_KIND_ALARM].server_mask = qellog_priority_level_to_mask(level);
    return 0;
}

int qellog_syslog_priority_set(int level) {
    if (!qellog_default) return -1;
    for (auto &k : qellog_default->kinds) k.syslog_mask = qellog_priority_level_to_mask(level);
    return 0;
}

// -1 means either that there is no default handle or that the mask lets no priority through.
int qellog_alarm_priority_get(void) {
    if (!qellog_default) return -1;
    return priority_mask_to_int(qellog_default->kinds[QELLOG_KIND_ALARM].server_mask);
}

int qellog_syslog_priority_get(void) {
    if (!qellog_default) return -1;
    // One kind can answer for all, because qellog_syslog_priority_set gives every kind the same
    // mask.
    return priority_mask_to_int(qellog_default->kinds[QELLOG_KIND_ALARM].syslog_mask);
}

void qellog_debug_mod_enable(int module, int on) {
    qellog_handle *h = qellog_default;
    if (!h || !h->modules || module < 0 || module >= h->module_count) return;
    h->modules[module].enabled = on ? 1 : 0;
}

void qellog_debug_submod_enable(const char *module, int on) {
    qellog_handle *h = qellog_default;
    if (!h || !module) return;
    // A leading digit makes the text an index into the module table: "12" switches entry 12. A
    // module whose name starts with a digit therefore cannot be reached by name.
    if (*module >= '0' && *module <= '9') {
        qellog_debug_mod_enable(atoi(module), on);
        return;
    }
    // The loop does not stop at the first match, so entries sharing a name are switched together.
    for (int i = 0; h->modules && i < h->module_count; ++i)
        if (h->modules[i].name && strcmp(h->modules[i].name, module) == 0)
            h->modules[i].enabled = on ? 1 : 0;
}

void qellog_debug_submod_enable_all(int on) {
    qellog_handle *h = qellog_default;
    if (!h || !h->modules) return;
    for (int i = 0; i < h->module_count; ++i) h->modules[i].enabled = on ? 1 : 0;
}

// Follows the strcmp habit: 0 is a match, -1 is not. A leading digit compares with the handle's
// own number, not with its module table.
int qellog_is_module_match(const char *name_or_number) {
    qellog_handle *h = qellog_default;
    if (!h || !name_or_number) return -1;
    if (*name_or_number >= '0' && *name_or_number <= '9')
        return atoi(name_or_number) == h->module_number ? 0 : -1;
    return h->name && strcmp(h->name, name_or_number) == 0 ? 0 : -1;
}

// Formats one record and offers it to four outputs in turn: standard error, syslog, the kind's
// file and the server hook. Standard error depends on its flag alone; the others also need the
// priority in their own mask. The caller keeps ownership of ap and ends it.
void vqellog(struct qellog_handle *h, int kind, int priority, const char *fmt, va_list ap) {
    if (!h) h = qellog_default;
    if (!h || kind < 0 || kind >= QELLOG_KIND_COUNT || !fmt) return;
    qellog_kind *k = &h->kinds[kind];
    if (h->flags & QELLOG_OUT_STDERR) {
        // Each v*printf call uses up the list it is given, so every output works on a copy and ap
        // stays fresh for the next.
        va_list aq;
        va_copy(aq, ap);
        vfprintf(stderr, fmt, aq);
        va_end(aq);
    }
    if ((h->flags & QELLOG_OUT_SYSLOG) && priority_on(priority, k->syslog_mask)) {
        // The default handle's facility where there is one; a handle given without a default
        // uses its own rather than reading through a null pointer.
        uint32_t facility = qellog_default ? qellog_default->facility : h->facility;
        va_list aq;
        va_copy(aq, ap);
        // syslog takes both in one number, the priority in the low three bits: priority 3 with
        // facility 8 gives 11. The facility must therefore have those bits clear.
        vsyslog(static_cast<int>(static_cast<uint32_t>(priority) | facility), fmt, aq);
        va_end(aq);
    }
    char text[QELLOG_MSG_MAX];
    va_list aq;
    va_copy(aq, ap);
    int r = vsnprintf(text, sizeof text, fmt, aq);
    va_end(aq);
    // A formatting error or an empty text ends here; standard error and syslog have been served by
    // then.
    if (r <= 0) return;
    // Measured anew because r is the length the full text would have had, which is beyond the
    // buffer when the text was cut.
    size_t n = strlen(text);
    if (n == 0) return;
    // From here on the text ends in a newline, which the file record and the frames rely on. If
    // the buffer is full, the last character gives way to it.
    if (text[n - 1] != '\n') {
        if (n < sizeof text - 1) {
            text[n++] = '\n';
            text[n] = '\0';
        } else {
            text[n - 1] = '\n';
        }
    }
    if (priority_on(priority, k->file_mask) && k->fd != -1) {
        // Stays empty when the local time cannot be had; the record is then written without a
        // time.
        char stamp[32] = "";
        time_t now = time(nullptr);
        struct tm tm;
        if (localtime_r(&now, &tm)) strftime(stamp, sizeof stamp, "%Y/%m/%d %T ", &tm);
        std::string line = std::string(stamp) + text;
        // The stamp can push a long text over the limit again, so the joined line is cut a second
        // time.
        if (line.size() > QELLOG_MSG_MAX - 1) {
            line.resize(QELLOG_MSG_MAX - 1);
            line.back() = '\n'; // a cut record still ends its line
        }
        qellog_file_safe_write(k, line.c_str(), line.size());
    }
    if (h->server_hook && (h->flags & QELLOG_OUT_SERVER) && priority_on(priority, k->server_mask)) {
        const char *tag = kKindTags[kind];
        char frame[QELLOG_MSG_MAX];
        // One frame per line: for the alarm kind "a\nb\n" becomes "!</alarm>a\n" and
        // "!</alarm>b\n".
        for (const char *p = text; *p;) {
            const char *nl = strchr(p, '\n');
            size_t len = nl ? static_cast<size_t>(nl - p + 1) : strlen(p);
            int fl = snprintf(frame, sizeof frame, nl ? "!</%s>%.*s" : "!</%s>%.*s\n", tag,
                              static_cast<int>(len), p);
            // snprintf returns the length it wanted, so this detects a frame cut by the added tag.
            // The last byte is the terminator and the one before it becomes the newline.
            if (fl >= static_cast<int>(sizeof frame)) frame[sizeof frame - 2] = '\n';
            h->server_hook(frame);
            // Advances by the length of the source line, so what was cut from a frame is not sent
            // in another one.
            p += len;
        }
    }
}

// Looks at the path before each write, not at the open descriptor, because only the path shows
// that the log was deleted or replaced. Depending on that it recreates, rotates or reopens the
// file, then appends the text. Returns 0 or -1.
int qellog_file_safe_write(struct qellog_kind *k, const char *text, size_t len) {
    if (!k || !text) return -1;
    struct stat st;
    if (stat(k->path, &st) != 0) {
        if (errno != ENOENT) {
            fprintf(stderr, "stat fail on [%s], errno[%d]\r\n", k->path, errno);
            return -1;
        }
        if (reopen(k) != 0) return -1;
        return write_text(k, text, len);
    }
    // Tested before the write, so a record may carry the file past the limit and the next one
    // triggers the rotation.
    if (static_cast<uint64_t>(st.st_size) >= k->size_limit) {
        // If someone else holds the lock, the record is appended to the oversized file instead of
        // being lost; a later write tries the rotation again.
        if (qellog_file_lock(k->lock_fd, &k->mutex) != 0) return write_text(k, text, len);
        // The rename gives the path a new file; a descriptor kept open would go on writing to the
        // old, unlinked one.
        if (k->fd >= 0) lyr_close(k->fd);
        k->fd = -1;
        int rc = rotate_locked(k);
        qellog_file_unlock(k->lock_fd, &k->mutex);
        if (rc != 0) return -1;
        if (reopen(k) != 0) return -1;
        return write_text(k, text, len);
    }
    // The path now names another file, for example after another process rotated the log.
    if (st.st_ino != k->ino || st.st_dev != k->dev) {
        if (reopen(k) != 0) return -1;
    }
    return write_text(k, text, len);
}

// Takes the mutex against other threads, then the record lock against other processes, since fcntl
// locks do not exclude threads of one process. Neither step waits. Returns 0 with both held, -1
// with neither kept.
int qellog_file_lock(int lock_fd, pthread_mutex_t *mutex) {
    int rc = pthread_mutex_trylock(mutex);
    if (rc == EBUSY) {
        fprintf(stderr,
                "PID[%d] pthread_mutex_trylock fail, as lock_mutex is locked by other threads",
                static_cast<int>(getpid()));
        return -1;
    }
    if (rc != 0) {
        fprintf(stderr, "pthread_mutex_trylock fail, rc[%d]", rc);
        return -1;
    }
    struct flock fl;
    memset(&fl, 0, sizeof fl);
    // l_start and l_len stay 0 from the memset, which covers the whole file however far it grows.
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (fcntl(lock_fd, F_SETLK, &fl) == 0) return 0;
    if (errno == EAGAIN || errno == EACCES)
        fprintf(stderr, "fcntl lock fail, as file is lock by other process");
    else
        fprintf(stderr, "lock fd[%d] fail, errno[%d]", lock_fd, errno);
    // Gives the mutex back, as the caller will not unlock after a failure. pthread calls return
    // their error and do not set errno, hence rc.
    if ((rc = pthread_mutex_unlock(mutex)) != 0)
        fprintf(stderr, "pthread_mutex_unlock fail, errno[%d]", rc);
    return -1;
}

// Releases in the reverse order of qellog_file_lock, so no other thread here gets the mutex while
// the file lock is still held. Returns -1 if either release failed.
int qellog_file_unlock(int lock_fd, pthread_mutex_t *mutex) {
    int result = 0;
    struct flock fl;
    memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    if (fcntl(lock_fd, F_SETLK, &fl) != 0) {
        fprintf(stderr, "unlock fd[%d] fail, errno[%d]", lock_fd, errno);
        result = -1;
    }
    // The mutex is released even when the file lock was not: kept, it would stop every later
    // maintenance of this file.
    int rc = pthread_mutex_unlock(mutex);
    if (rc != 0) {
        fprintf(stderr, "pthread_mutext_unlock fail, errno[%d]", rc);
        result = -1;
    }
    return result;
}

int qellog_init(const char *name) {
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        printf("open socket error.%s %d\r\n", "qellog_init", 898);
        return -1;
    }
    gax_log_fd = fd;
    char rel[sizeof(sockaddr_un::sun_path)];
    snprintf(rel, sizeof rel, "/tmp/syglog_%s", name ? name : "");
    sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (!lyr_path(addr.sun_path, sizeof addr.sun_path, rel) ||
        bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        printf("bind error.%s %d\r\n", "qellog_init", 903);
        return -1;
    }
    return 0;
}

// Sends one datagram to the log server's socket. Needs a successful socket call in qellog_init
// first. Returns 0 or -1; a failure is printed on standard output.
int qellog_send_to_server(const char *text, size_t len) {
    if (gax_log_fd < 0 || !text) return -1;
    sockaddr_un to;
    memset(&to, 0, sizeof to);
    to.sun_family = AF_UNIX;
    // Stays -1 when lyr_path fails, which leads to the error branch without a send.
    ssize_t n = -1;
    if (lyr_path(to.sun_path, sizeof to.sun_path, "/tmp/syslogd")) {
        while ((n = sendto(gax_log_fd, text, len, 0, reinterpret_cast<sockaddr *>(&to),
                           sizeof to)) < 0 &&
               errno == EINTR) {
        }
    }
    if (n < 0) {
        // Saved first because getsockname below may overwrite errno.
        int err = errno;
        sockaddr_storage own;
        socklen_t own_len = sizeof own;
        memset(&own, 0, sizeof own);
        getsockname(gax_log_fd, reinterpret_cast<sockaddr *>(&own), &own_len);
        sockaddr_in as_in;
        memcpy(&as_in, &own, sizeof as_in);
        char ip[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &as_in.sin_addr, ip, sizeof ip);
        printf("sendto error.%s %d(%s) tid:%d gax_log_fd:%d %s:%d\r\n", "qellog_send_to_server",
               924, strerror(err), static_cast<int>(getpid()), gax_log_fd, ip,
               ntohs(as_in.sin_port));
        return -1;
    }
    return 0;
}

} // extern "C"
