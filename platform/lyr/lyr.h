/* liblyr: the support library the daemon links. Library context, memory, logging, the event
 * loop, signals and process services. C-style API; implemented in C++.
 *
 * Threading: the event loop runs on one thread (the main thread). Logging is safe from any
 * thread. thread_add_* may be called from any thread (they wake the loop); thread_fetch and
 * thread_call only on the loop's thread, thread_cancel there and on the loop's handler threads.
 * Every handler runs holding the front-end turn (frontend_turn.h); the front ends' handlers run
 * on the loop's handler threads and give the turn up while they wait on a chip or an ONU. */
#ifndef PON_PLATFORM_LYR_LYR_H
#define PON_PLATFORM_LYR_LYR_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

struct zlog;
struct thread_master;
struct lyr_vr;
struct if_group;
struct cli_tree;

/* ---------------------------------------------------------------------------------------------
 * Library context */
struct lyr_ctx {
    int protocol;                 /* first word: the daemon's protocol number (30 for pon) */
    uint32_t instance;            /* the value handed to openzlog */
    struct zlog *log_default;     /* set by the daemon from openzlog */
    struct thread_master *master; /* set by the daemon from thread_master_create */
    struct lyr_vr *vr_privileged; /* virtual router 0, made by lib_start */
    struct if_group *ifg;         /* the interface group (every interface the library knows) */
    struct cli_tree *ctree;       /* the command tree (made by host_vty_init) */
    void *vty_master;             /* the vty server (made by host_vty_init) */
    void *nsm_client;             /* NSM client, when one was created */
    void *snmp;                   /* SNMP sub-agent state */
    void *web;                    /* web data service state */
    char progname[64];
    void *lyr_private; /* the library's own state (virtual routers, hooks) */
};

/* memory_init (protocol) prepares the allocator; lib_start makes the context, with the
 * privileged virtual router and an empty interface group. Starts no thread. */
int memory_init(int protocol);
struct lyr_ctx *lib_start(void);
/* Frees the context made by lib_start with its virtual routers and interfaces (tests; the
 * daemon never tears down). */
void lib_stop(struct lyr_ctx *lc);
/* Zeroed allocation; `type` is a memory-type number kept for accounting only. */
void *mfh_calloc(int type, size_t size);
void pal_mem_free(int type, void *ptr);

/* ---------------------------------------------------------------------------------------------
 * Logging. One record per call, never interleaved between threads. The sink is the file named by
 * PON_LOG_FILE, or standard error when that is empty or unset; zlog_set_sink overrides it (tests).
 * Debug records are written unconditionally: callers gate them. */
enum zlog_priority { ZLOG_ERR = 3, ZLOG_WARN = 4, ZLOG_NOTICE = 5, ZLOG_INFO = 6, ZLOG_DEBUG = 7 };

struct zlog *openzlog(struct lyr_ctx *lc, uint32_t instance, int protocol, int flags);
void closezlog(struct lyr_ctx *lc, struct zlog *zl);
void zlog_err(struct lyr_ctx *lc, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void zlog_warn(struct lyr_ctx *lc, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void zlog_notice(struct lyr_ctx *lc, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void zlog_info(struct lyr_ctx *lc, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void zlog_debug(struct lyr_ctx *lc, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void zlog_vlog(struct lyr_ctx *lc, int priority, const char *fmt, va_list ap)
    __attribute__((format(printf, 3, 0)));
/* Reopens the sink file (after an external rotation). 0 on success. */
int zlog_rotate(struct lyr_ctx *lc, struct zlog *zl);
/* path NULL or "" is standard error. 0 on success, -1 when the file cannot be opened. */
int zlog_set_sink(const char *path);

/* ---------------------------------------------------------------------------------------------
 * Event loop */
enum thread_type {
    THREAD_READ,
    THREAD_WRITE,
    THREAD_TIMER,
    THREAD_EVENT,
    THREAD_READY,
    THREAD_UNUSED
};

struct thread;
typedef int (*thread_func)(struct thread *);

struct thread {
    enum thread_type type;
    struct thread_master *master;
    thread_func func;
    void *arg;
    union {
        int fd;  /* read and write */
        int val; /* event */
    } u;
    uint64_t when_ms; /* timer: monotonic deadline */
    struct thread *next, *prev;
};

#define THREAD_ARG(t) ((t)->arg)
#define THREAD_FD(t)  ((t)->u.fd)
#define THREAD_VAL(t) ((t)->u.val)

struct thread_master *thread_master_create(void);
void thread_master_free(struct thread_master *m);
/* Every registration fires once; a handler that wants more registers again. */
struct thread *thread_add_read(struct thread_master *m, thread_func f, void *arg, int fd);
struct thread *thread_add_write(struct thread_master *m, thread_func f, void *arg, int fd);
struct thread *thread_add_timer(struct thread_master *m, thread_func f, void *arg, long sec);
struct thread *thread_add_timer_msec(struct thread_master *m, thread_func f, void *arg, long ms);
struct thread *thread_add_event(struct thread_master *m, thread_func f, void *arg, int val);
/* Cancels a registration that has not run yet (also one already fetched for this pass).
 * Cancelling the registration whose handler is running (or the handler's copy) does nothing. */
void thread_cancel(struct thread *t);
/* Cancels every registration whose argument is arg. */
void thread_cancel_arg(struct thread_master *m, void *arg);
/* Blocks until something is ready and copies it into *fetch; returns fetch, or NULL once
 * thread_master_stop was called or nothing at all is registered. */
struct thread *thread_fetch(struct thread_master *m, struct thread *fetch);
void thread_call(struct thread *t);
/* Makes thread_fetch return NULL; safe from any thread and from signal context. */
void thread_master_stop(struct thread_master *m);

/* ---------------------------------------------------------------------------------------------
 * Signals. pal_signal_set installs a handler that only records the signal; the function given
 * runs later on the event loop of the context passed to pal_signal_init (or, before the loop
 * exists, on the library's own dispatch thread), never in signal context. */
typedef void (*pal_sig_func)(int signo);
int pal_signal_init(struct lyr_ctx *lc);
int pal_signal_set(int signo, pal_sig_func func);
/* Crash handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT: writes the signal and a backtrace
 * to standard error with async-signal-safe calls, then re-raises with the default action. */
int pal_signal_segvcatch(void);

/* ---------------------------------------------------------------------------------------------
 * Process */
/* Detaches (fork, setsid); the parent exits 0. Open descriptors stay open. nochdir/noclose as in
 * daemon(3), except that no descriptor is ever closed: noclose == 0 points 0-2 at /dev/null. */
int pal_daemonize(int nochdir, int noclose);
void compile_info_init(const char *argv0, int protocol, const char *date, const char *time,
                       unsigned long datenum);
void print_version(const char *progname);

/* The host name the library keeps (first taken from the system; setting it changes only the
 * library's copy). get: 0, or -1 when buf is too small. set: 0, or -1 for an empty name, one
 * longer than 63 characters or one with a blank or control character. */
int host_name_get(char *buf, size_t len);
int host_name_set(const char *name);
/* As inet_pton: 1 for an address, 0 for text that is none, -1 for an unknown family. */
int pal_inet_pton(int family, const char *text, void *dst);

#ifdef __cplusplus
}
#endif

#endif
