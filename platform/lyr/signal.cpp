// Signals. The installed handler only writes the signal number into a self-pipe; the
// daemon's function runs later, on the library's dispatch thread until the context's event
// loop runs, and from then on inside that loop.
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_priv.h"
#include "platform/lyr/lyr_sys.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <execinfo.h>
#include <fcntl.h>
#include <semaphore.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

enum Owner { OWNER_NONE, OWNER_THREAD, OWNER_LOOP };

std::mutex g_mu;
int g_pipe[2] = {-1, -1};
std::atomic<pal_sig_func> g_funcs[NSIG];
struct lyr_ctx *g_ctx;
Owner g_owner = OWNER_NONE;
std::atomic<bool> g_attach_wanted{false};
// Dispatch thread
pthread_t g_tid;
sem_t g_started;
int g_quit_fd = -1;
// Loop attachment
struct thread_master *g_master;
struct thread *g_reg;

void on_signal(int signo) {
    int saved = errno;
    unsigned char b = static_cast<unsigned char>(signo);
    // Non-blocking: with the pipe full the signal is already pending many times over.
    ssize_t n = write(g_pipe[1], &b, 1);
    (void)n;
    errno = saved;
}

// Reads what the pipe holds and runs the functions, in the order the signals came.
void drain_and_dispatch() {
    unsigned char buf[64];
    for (;;) {
        ssize_t n = read(g_pipe[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) {
            pal_sig_func f = buf[i] < NSIG ? g_funcs[buf[i]].load() : nullptr;
            if (f) f(buf[i]);
        }
    }
}

void *dispatch_main(void *) {
    lyr_thread_set_name("lyr_signal");
    sem_post(&g_started);
    pollfd fds[2] = {{g_pipe[0], POLLIN, 0}, {g_quit_fd, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return nullptr;
        }
        if (fds[1].revents) return nullptr;
        if (fds[0].revents) drain_and_dispatch();
    }
}

// Lock held.
int start_thread_locked() {
    g_quit_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (g_quit_fd < 0) return -1;
    // The thread keeps every signal blocked, so handlers never run on it.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    sem_init(&g_started, 0, 0);
    int rc = pthread_create(&g_tid, nullptr, dispatch_main, nullptr);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (rc != 0) {
        close(g_quit_fd);
        g_quit_fd = -1;
        return -1;
    }
    // Wait until the thread runs: a fork (daemonizing) while it is still being set up would
    // copy the thread library's half-taken locks into the child, whose own dispatch thread
    // could then never start.
    lyr_sem_wait(&g_started);
    g_owner = OWNER_THREAD;
    return 0;
}

// Lock held. The thread may be running a function: joining waits for it.
void stop_thread_locked() {
    if (g_owner != OWNER_THREAD) return;
    uint64_t one = 1;
    ssize_t n = write(g_quit_fd, &one, sizeof one);
    (void)n;
    pthread_join(g_tid, nullptr);
    close(g_quit_fd);
    g_quit_fd = -1;
    g_owner = OWNER_NONE;
}

void update_attach_wanted_locked() {
    g_attach_wanted.store(g_ctx && g_pipe[0] >= 0 && g_owner != OWNER_LOOP);
}

int loop_read(struct thread *t) {
    {
        std::lock_guard<std::mutex> lk(g_mu);
        if (g_owner != OWNER_LOOP || g_master != t->master) return 0;
        g_reg = thread_add_read(t->master, loop_read, nullptr, g_pipe[0]);
    }
    drain_and_dispatch();
    return 0;
}

// Lock held: hands dispatch back to the library's thread.
void detach_loop_locked(bool cancel) {
    if (g_owner != OWNER_LOOP) return;
    if (cancel && g_reg) thread_cancel(g_reg);
    g_reg = nullptr;
    g_master = nullptr;
    g_owner = OWNER_NONE;
    start_thread_locked();
    update_attach_wanted_locked();
}

int init_locked() {
    if (g_pipe[0] >= 0) return 0;
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    if (start_thread_locked() != 0) {
        close(g_pipe[0]);
        close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
        return -1;
    }
    return 0;
}

} // namespace

void lyr_signal_adopt_context(struct lyr_ctx *lc) {
    std::lock_guard<std::mutex> lk(g_mu);
    if (!g_ctx) g_ctx = lc;
    update_attach_wanted_locked();
}

void lyr_signal_drop_context(struct lyr_ctx *lc) {
    std::lock_guard<std::mutex> lk(g_mu);
    if (g_ctx != lc) return;
    g_ctx = nullptr;
    detach_loop_locked(true);
    update_attach_wanted_locked();
}

void lyr_signal_loop_pass(struct thread_master *m) {
    if (!g_attach_wanted.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lk(g_mu);
    if (!g_ctx || g_ctx->master != m || g_owner == OWNER_LOOP || g_pipe[0] < 0) return;
    stop_thread_locked();
    g_reg = thread_add_read(m, loop_read, nullptr, g_pipe[0]);
    g_master = m;
    g_owner = OWNER_LOOP;
    update_attach_wanted_locked();
}

void lyr_signal_master_gone(struct thread_master *m) {
    std::lock_guard<std::mutex> lk(g_mu);
    if (g_owner == OWNER_LOOP && g_master == m) detach_loop_locked(false);
}

void lyr_signal_after_fork(void) {
    // Only the forking thread lives on in the child.
    std::lock_guard<std::mutex> lk(g_mu);
    // The pipe is shared with the parent, whose dispatch thread may still read it before the
    // parent exits and so take the child's signals: the child gets a pipe of its own, on the
    // same descriptor numbers, so a loop's registration on it stays valid.
    if (g_pipe[0] >= 0) {
        int fresh[2];
        if (pipe2(fresh, O_CLOEXEC | O_NONBLOCK) == 0) {
            for (int i = 0; i < 2; ++i) {
                while (dup3(fresh[i], g_pipe[i], O_CLOEXEC) < 0 && errno == EINTR) {
                }
                close(fresh[i]);
            }
        }
    }
    if (g_owner != OWNER_THREAD) return;
    close(g_quit_fd);
    g_quit_fd = -1;
    g_owner = OWNER_NONE;
    start_thread_locked();
}

extern "C" {

int pal_signal_init(struct lyr_ctx *lc) {
    std::lock_guard<std::mutex> lk(g_mu);
    if (lc && g_ctx != lc) {
        g_ctx = lc;
        detach_loop_locked(true);
    }
    int rc = init_locked();
    update_attach_wanted_locked();
    return rc;
}

int pal_signal_set(int signo, pal_sig_func func) {
    if (signo <= 0 || signo >= NSIG || signo == SIGKILL || signo == SIGSTOP) return -1;
    {
        std::lock_guard<std::mutex> lk(g_mu);
        if (init_locked() != 0) return -1;
        update_attach_wanted_locked();
    }
    g_funcs[signo].store(func);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = func ? on_signal : SIG_DFL;
    sigfillset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: blocking calls see EINTR and retry themselves
    return sigaction(signo, &sa, nullptr) == 0 ? 0 : -1;
}

} // extern "C"

/* ---------------------------------------------------------------------------------------------
 * Crash handler */

namespace {

void put(const char *s) {
    size_t len = strlen(s);
    while (len > 0) {
        ssize_t n = write(STDERR_FILENO, s, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        s += n;
        len -= static_cast<size_t>(n);
    }
}

const char *crash_name(int signo) {
    switch (signo) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void on_crash(int signo) {
    // Only async-signal-safe calls: write, backtrace (primed at install), raise.
    char num[12];
    int i = sizeof num - 1;
    num[i] = '\0';
    unsigned v = static_cast<unsigned>(signo);
    do {
        num[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && i > 0);
    put(lyr_progname()[0] ? lyr_progname() : "pon");
    put(": caught ");
    put(crash_name(signo));
    put(" (");
    put(num + i);
    put("), backtrace:\n");
    void *frames[64];
    int n = backtrace(frames, 64);
    backtrace_symbols_fd(frames, n, STDERR_FILENO);
    // SA_RESETHAND put back the default action; the signal is delivered again on return.
    raise(signo);
}

alignas(16) char g_alt_stack[64 * 1024];

} // namespace

extern "C" int pal_signal_segvcatch(void) {
    // Load the unwinder now: its first use may allocate, which a crash handler must not do.
    void *prime[2];
    backtrace(prime, 2);
    // An own stack, so that a stack overflow can still be reported.
    stack_t ss;
    memset(&ss, 0, sizeof ss);
    ss.ss_sp = g_alt_stack;
    ss.ss_size = sizeof g_alt_stack;
    sigaltstack(&ss, nullptr);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_crash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
    int rc = 0;
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        if (sigaction(s, &sa, nullptr) != 0) rc = -1;
    return rc;
}
