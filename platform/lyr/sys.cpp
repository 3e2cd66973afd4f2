// Real-time threads, the runtime root, the time scale and EINTR-safe waits.
#include "platform/lyr/lyr_sys.h"
#include "platform/lyr/lyr.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Wraps the system calls the platform code leans on: thread creation with a real-time policy,
// paths under a configurable root, clocks, and waits that resume after a signal. A new thread gets
// its name and function through a heap ThreadStart that thread_trampoline frees. The root and the
// time scale are each read from the environment once, on first use, so later changes of those
// variables have no effect. Waits and sleeps measure against the monotonic clock or the time left,
// so repeated signals do not lengthen them.
struct ThreadStart {
    void *(*fn)(void *);
    void *arg;
    char name[16];
};

void *thread_trampoline(void *p) {
    // Copied to the stack and freed before fn runs, since fn may never return.
    ThreadStart start = *static_cast<ThreadStart *>(p);
    delete static_cast<ThreadStart *>(p);
    if (start.name[0]) lyr_thread_set_name(start.name);
    return start.fn(start.arg);
}

// Shared by all creators; exchange lets just one of them log the refusal.
std::atomic<bool> g_rt_refused_logged{false};

const std::string &root_string() {
    // Never destroyed: threads that still run while the process exits go on asking for paths,
    // and lyr_root()'s callers keep its pointer.
    static const std::string &root = *new std::string([] {
        const char *r = getenv("PON_ROOT");
        std::string s = r ? r : "";
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        // A relative root is taken from the starting directory, so a later chdir (daemonizing)
        // does not move it.
        char cwd[4096];
        // If getcwd fails, the root stays relative. An empty root is left empty, so paths then
        // start at the real root.
        if (!s.empty() && s[0] != '/' && getcwd(cwd, sizeof cwd)) s = std::string(cwd) + "/" + s;
        return s;
    }());
    return root;
}

} // namespace

extern "C" {

void lyr_thread_set_name(const char *name) {
    char buf[16];
    // Linux keeps 15 characters and a terminator for a thread name; a longer one is cut here.
    snprintf(buf, sizeof buf, "%s", name);
    prctl(PR_SET_NAME, buf, 0, 0, 0);
}

// Returns 0 or a pthread error number, not -1 with errno. The priority is clamped to 1..99 and a
// stack_size of 0 keeps the default. On success the new thread owns start; on failure it is freed
// here.
int lyr_rt_thread_create(pthread_t *tid, const char *name, int priority, size_t stack_size,
                         void *(*fn)(void *), void *arg) {
    auto *start = new ThreadStart{fn, arg, {}};
    snprintf(start->name, sizeof start->name, "%s", name ? name : "");
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stack_size) pthread_attr_setstacksize(&attr, stack_size);
    if (priority < 1) priority = 1;
    if (priority > 99) priority = 99;
    sched_param sp{};
    sp.sched_priority = priority;
    // Without explicit scheduling the policy and priority set below would be ignored and the
    // creator's inherited.
    pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attr, SCHED_RR);
    pthread_attr_setschedparam(&attr, &sp);
    pthread_t t;
    int rc = pthread_create(&t, &attr, thread_trampoline, start);
    if (rc == EPERM || rc == EINVAL || rc == ENOTSUP) {
        // An ordinary user may not ask for SCHED_RR: run with the default policy instead.
        pthread_attr_setinheritsched(&attr, PTHREAD_INHERIT_SCHED);
        // The failed first attempt started no thread, so start is still unused and can be handed
        // over again.
        rc = pthread_create(&t, &attr, thread_trampoline, start);
        if (rc == 0 && !g_rt_refused_logged.exchange(true))
            zlog_warn(nullptr, "real-time scheduling refused; threads run with the default policy");
    }
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete start;
        return rc;
    }
    if (tid) *tid = t;
    return 0;
}

const char *lyr_root(void) {
    return root_string().c_str();
}

// Returns buf, or null when root and path do not fit with the terminator. A null path gives the
// root alone.
char *lyr_path(char *buf, size_t len, const char *path) {
    const std::string &root = root_string();
    int n = snprintf(buf, len, "%s%s", root.c_str(), path ? path : "");
    if (n < 0 || static_cast<size_t>(n) >= len) return nullptr;
    return buf;
}

int lyr_mkdir_root(const char *dir) {
    std::string full = root_string() + (dir ? dir : "");
    // Creates each level in turn: for /a/b it makes /a at i = 2 and /a/b at i = 4. Starting at 1
    // skips the leading slash, and levels that exist already are passed over.
    for (size_t i = 1; i <= full.size(); ++i) {
        if (i == full.size() || full[i] == '/') {
            std::string part = full.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return -1;
        }
    }
    return 0;
}

// The divisor for lyr_scaled: 1 when the variable is unset, empty, zero or followed by other text,
// and at most 100000.
unsigned lyr_time_scale(void) {
    static const unsigned scale = [] {
        const char *s = getenv("PON_TIME_SCALE");
        if (!s || !*s) return 1u;
        char *end = nullptr;
        unsigned long v = strtoul(s, &end, 10);
        if (*end != '\0' || v < 1) return 1u;
        return static_cast<unsigned>(v > 100000 ? 100000 : v);
    }();
    return scale;
}

uint64_t lyr_scaled(uint64_t value, uint64_t floor) {
    // With scale 10 and floor 50, 2000 becomes 200 but 300 becomes 50. The floor applies at scale
    // 1 too.
    uint64_t v = value / lyr_time_scale();
    return v < floor ? floor : v;
}

uint64_t lyr_now_ms(void) {
    return lyr_now_us() / 1000;
}

uint64_t lyr_now_us(void) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

uint32_t lyr_uptime_s(void) {
    // sysinfo() rounds a started second up; the same here so stamps taken either way agree.
    timespec ts;
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return 0;
    // 12 s and 1 ns gives 13, exactly 12 s gives 12.
    return static_cast<uint32_t>(ts.tv_sec) + (ts.tv_nsec != 0 ? 1u : 0u);
}

int lyr_sem_wait(sem_t *s) {
    int rc;
    while ((rc = sem_wait(s)) != 0 && errno == EINTR) {
    }
    return rc;
}

int lyr_sem_timedwait_ms(sem_t *s, uint64_t timeout_ms) {
    // Deadline on CLOCK_MONOTONIC so a change of the wall clock does not stretch the wait.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Carries the nanoseconds into seconds, as tv_nsec must stay below one billion: at 900 ms past
    // the second, a timeout of 2300 ms gives ns = 1200000000, so 3 s are added and 200000000 ns
    // remain.
    uint64_t ns = static_cast<uint64_t>(ts.tv_nsec) + (timeout_ms % 1000) * 1000000u;
    ts.tv_sec += static_cast<time_t>(timeout_ms / 1000 + ns / 1000000000u);
    ts.tv_nsec = static_cast<long>(ns % 1000000000u);
    int rc;
    // The deadline is absolute, so waiting again after a signal needs no new computation. On
    // timeout the result is -1 with errno ETIMEDOUT.
    while ((rc = sem_clockwait(s, CLOCK_MONOTONIC, &ts)) != 0 && errno == EINTR) {
    }
    return rc;
}

void lyr_sleep_ms(uint64_t ms) {
    timespec req{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000u)};
    // nanosleep writes the time left into req, so each retry sleeps only the rest.
    while (nanosleep(&req, &req) != 0 && errno == EINTR) {
    }
}

// Retries only on a signal: the result may be shorter than len, and 0 means end of file.
ssize_t lyr_read(int fd, void *buf, size_t len) {
    ssize_t n;
    while ((n = read(fd, buf, len)) < 0 && errno == EINTR) {
    }
    return n;
}

// Continues after short writes until len bytes are out. An error returns -1 even when part of the
// data was already written, so the caller can't tell how much went out.
ssize_t lyr_write_all(int fd, const void *buf, size_t len) {
    const char *p = static_cast<const char *>(buf);
    size_t done = 0;
    while (done < len) {
        ssize_t n = write(fd, p + done, len - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int lyr_close(int fd) {
    // Linux releases the descriptor even when close is interrupted: never retry.
    return close(fd);
}

} // extern "C"
