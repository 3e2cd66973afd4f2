// The start-up sequence from the library's start to the event loop, the OLT chip reset and the
// configuration-restored work.
#include "core/ponStart.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "core/eponAlarm.h"
#include "core/eponDevError.h"
#include "core/log.h"
#include "core/ponDaemon.h"
#include "core/pon_main.h"
#include "core/utilities.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_olc4.h"
#include "driver/eponDrvDim.h"
#include "mgmt/pon_web.h"
#include "mgmt/pon_snmp.h"
#include "platform/lyr/cli.h"
#include "platform/lyr/lyr_if.h"
#include "platform/lyr/lyr_sys.h"
#include "platform/lyr/web_service.h"
#include "sdk/api/sc_api.h"
#include "sdk/link/link.h"

namespace {

constexpr int kFirstChipPolls = 150; // one a second, bounded only with debug=1

// SIGCONT is recorded here by the handler; the restore thread runs the work once per post.
sem_t g_restore_sem;

void restore_signal(int) {
    int saved = errno;
    sem_post(&g_restore_sem); // async-signal-safe
    errno = saved;
}

// One chip's share of a configuration-restored round: the restore thread waits for it, and
// the chip's worker says how it went. Both hold a reference; a job that a chip's reset cancelled
// never runs and keeps its reference (a few bytes per such reset).
struct RestoreShare {
    std::atomic<int> refs{2};
    sem_t done;
    int enable_rc = 0;
};

void share_release(RestoreShare *s) {
    if (s->refs.fetch_sub(1) == 1) {
        sem_destroy(&s->done);
        delete s;
    }
}

int restore_chip_job(uint32_t dev, void *arg) {
    auto *s = static_cast<RestoreShare *>(arg);
    s->enable_rc = qel_epon_drv_olc4_restore_job(dev, nullptr);
    sem_post(&s->done);
    share_release(s);
    return 0;
}

// How long the restore thread waits for one chip's work (its requests may each take three
// sends, and the enable is tried four times).
constexpr uint64_t kRestoreWaitMs = 120000;

bool wait_share(RestoreShare *s, uint64_t ms) {
    timespec dl;
    clock_gettime(CLOCK_REALTIME, &dl);
    dl.tv_sec += time_t(ms / 1000);
    dl.tv_nsec += long(ms % 1000) * 1000000L;
    if (dl.tv_nsec >= 1000000000L) dl.tv_sec++, dl.tv_nsec -= 1000000000L;
    for (;;) {
        if (sem_timedwait(&s->done, &dl) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Queues the work on each chip's key, so that it runs after any configuration of that chip
// already under way, and says in the log what was done once it is done.
void restore_round(void) {
    g_ulapp_config_restore_complete = 1; // a chip whose Link-Up runs from here on enables itself
    std::vector<std::pair<uint8_t, RestoreShare *>> shares;
    for (uint8_t dev = 0; dev < qel_epon_drv_db_slot_max_dev_num_get(); dev++) {
        auto *s = new RestoreShare;
        sem_init(&s->done, 0, 0);
        if (qel_pon_thread_pool_add_worker(&dev_key_thread_pool, restore_chip_job, 0, dev, s) !=
            0) {
            s->refs = 1;
            s->enable_rc = -1;
            sem_post(&s->done);
        }
        shares.emplace_back(dev, s);
    }
    std::string failed;
    for (auto &[dev, s] : shares) {
        int pons = qel_epon_drv_db_dev_max_pon_num_get();
        char what[160] = "";
        if (!wait_share(s, lyr_scaled(kRestoreWaitMs, 10)))
            snprintf(what, sizeof what,
                     "; chip %d (ports %d-%d) did not finish (reset meanwhile: restored when it "
                     "comes up)",
                     int(dev), dev * pons + 1, (dev + 1) * pons);
        else if (s->enable_rc != 0)
            snprintf(what, sizeof what, "; chip %d (ports %d-%d) not enabled (%d)", int(dev),
                     dev * pons + 1, (dev + 1) * pons, s->enable_rc);
        failed += what;
        share_release(s);
    }
    if (failed.empty())
        zlog_info(ponm, "Configuration restored: the chips are enabled and the PON ports "
                        "restored");
    else
        zlog_warn(ponm, "Configuration restored: the PON ports restored%s", failed.c_str());
}

void *restore_thread(void *) {
    lyr_thread_set_name("cfg_restore");
    for (;;) {
        if (lyr_sem_wait(&g_restore_sem) != 0) continue;
        // Logged here, not in the handler, where logging is not allowed.
        zlog_info(ponm, "Configuration restored signal received: enabling the chips and "
                        "restoring the PON ports");
        restore_round();
    }
    return nullptr;
}

// A start-up step that failed: the reason goes to the log and to standard error, and the
// process ends with a status that says so.
[[noreturn]] void startup_failed(const char *text) {
    qellog_err("%s", text);
    if (ponm) zlog_err(ponm, "%s", text);
    fprintf(stderr, "%s\n", text);
    exit(1);
}

void write_pid_file(void) {
    pid_t pid = getpid();
    char path[512];
    if (!lyr_path(path, sizeof path, PON_PID_FILE)) return;
    int fd;
    while ((fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644)) < 0 &&
           errno == EINTR) {
    }
    if (fd < 0) {
        // Start-up goes on without a pid file (a link there is refused, not followed).
        int e = errno;
        fprintf(stderr, "pon: can't write the pid file %s: %s\n", path, strerror(e));
        zlog_err(ponm, "can't write the pid file %s: %s", path, strerror(e));
        return;
    }
    fchmod(fd, 0644); // whatever the file-creation mask
    char line[32];
    int n = snprintf(line, sizeof line, "%d\n", int(pid));
    lyr_write_all(fd, line, size_t(n));
    lyr_close(fd);
}

constexpr uint64_t kWaitLogMs = 5000; // the wait for the first chip is logged this often
constexpr long kFirstChipTickMs = 20; // how often the served wait looks at the chips
// A box whose chips are up takes far less than this to start; past it the wait serves the vty.
constexpr uint64_t kServeAfterMs = 10000;

int first_chip_tick(struct thread *) {
    return 0;
}

// One step of the wait for the first chip: a plain wait at first, so that a box whose chips
// come up starts in the order it always had (the vty answers once a chip is configured); past
// the normal start-up time the event loop runs meanwhile, serving the vty, the NSM link and
// the SNMP sub-agent, so that an operator can log in to a box whose chips never come up.
// False when the event loop was stopped.
bool first_chip_wait_step(bool serve) {
    if (!serve) {
        pon_first_chip_wait_ms(kFirstChipTickMs * 5);
        return true;
    }
    struct thread *tick =
        thread_add_timer_msec(ponm->master, first_chip_tick, nullptr, kFirstChipTickMs);
    struct thread fetched;
    if (!thread_fetch(ponm->master, &fetched)) return false;
    thread_call(&fetched);
    if (fetched.func != first_chip_tick) thread_cancel(tick);
    return true;
}

// The one-second polls of the wait are counted by time: with debug=1 it ends after 150.
void wait_first_chip(int debug_level) {
    uint64_t poll_ms = lyr_scaled(1000, 10);
    uint64_t start = lyr_now_ms();
    uint64_t next_log = start + kWaitLogMs;
    bool serving = false;
    while (!epon_init_done) {
        uint64_t now = lyr_now_ms();
        if (debug_level == 1 && now - start >= kFirstChipPolls * poll_ms) {
            qellog_err("time out, maybe the device error!!");
            zlog_err(ponm, "time out, maybe the device error!!");
            return;
        }
        if (now >= next_log) {
            // Why no chip is up yet, so a box that never comes up says what it waits for.
            char a[160], b[160];
            sc_olt_chip_state_text(0, a, sizeof a);
            sc_olt_chip_state_text(1, b, sizeof b);
            zlog_warn(ponm, "waiting for the first chip: chip 0 %s; chip 1 %s", a, b);
            next_log = now + kWaitLogMs;
        }
        if (!serving && now - start >= kServeAfterMs) {
            serving = true;
            zlog_warn(ponm,
                      "no chip is up after %u s: the vty is served while the start waits "
                      "for the first chip",
                      unsigned(kServeAfterMs / 1000));
        }
        if (!first_chip_wait_step(serving)) return;
    }
}

// A parent whose program path holds "monitor" waits for SIGRTMIN.
void notify_parent(void) {
    pid_t ppid = getppid();
    char proc[64], path[512];
    snprintf(proc, sizeof proc, "/proc/%d/cmdline", int(ppid));
    if (!lyr_path(path, sizeof path, proc)) return;
    int fd;
    while ((fd = open(path, O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (fd < 0) return;
    char cmd[128];
    ssize_t n = lyr_read(fd, cmd, 127);
    lyr_close(fd);
    if (n <= 0) return;
    cmd[n] = '\0';
    if (strstr(cmd, "monitor")) kill(ppid, SIGRTMIN);
}

// How long the start waits for the interfaces the saved configuration names.
constexpr uint64_t kConfigInterfaceWaitMs = 10000;

// The interfaces the saved configuration has sections for.
std::vector<std::string> config_interfaces(const char *path) {
    std::vector<std::string> names;
    if (!path || !*path) return names;
    // Only a regular file is read (the library says what else it is): a FIFO without a writer
    // or a device would hold start-up here for ever.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return names;
    struct stat st;
    FILE *f = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "r") : nullptr;
    if (!f) {
        close(fd);
        return names;
    }
    char line[512];
    while (fgets(line, sizeof line, f)) {
        char name[64];
        if (sscanf(line, "interface %63s", name) == 1) names.emplace_back(name);
    }
    fclose(f);
    return names;
}

int wait_tick(struct thread *) {
    return 0;
}

// The NSM peer announces the interfaces on the event loop: run it, bounded, until every
// interface the saved configuration names exists, so that its sections have somewhere to go.
void wait_config_interfaces(const char *path) {
    std::vector<std::string> names = config_interfaces(path);
    auto all_there = [&] {
        for (const std::string &n : names)
            if (!ifg_get_by_name(ponm->ifg, n.c_str())) return false;
        return true;
    };
    uint64_t end = lyr_now_ms() + kConfigInterfaceWaitMs;
    while (!all_there()) {
        if (lyr_now_ms() >= end) {
            zlog_warn(ponm, "pon: not every interface of %s was announced; reading it anyway",
                      path);
            return;
        }
        struct thread *tick = thread_add_timer_msec(ponm->master, wait_tick, nullptr, 50);
        struct thread fetched;
        if (!thread_fetch(ponm->master, &fetched)) return;
        thread_call(&fetched);
        if (fetched.func != wait_tick) thread_cancel(tick);
    }
}

void reopen_console(void) {
    char path[512];
    if (!lyr_path(path, sizeof path, "/dev/console")) return;
    int fd;
    while ((fd = open(path, O_RDWR)) < 0 && errno == EINTR) {
    }
    if (fd < 0) return;
    for (int std_fd = 0; std_fd < 3; std_fd++) dup2(fd, std_fd);
    if (fd > 2) close(fd);
}

} // namespace

extern "C" {

int pon_kernel_debug_level(void) {
    char path[512];
    if (!lyr_path(path, sizeof path, "/proc/cmdline")) return 0;
    int fd;
    while ((fd = open(path, O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (fd < 0) return 0;
    char line[512];
    ssize_t n = lyr_read(fd, line, sizeof line - 1);
    lyr_close(fd);
    if (n <= 0) return 0;
    line[n] = '\0';
    line[strcspn(line, "\n")] = '\0';
    const char *d = strstr(line, "debug");
    int level = 0;
    if (!d || sscanf(d, "debug=%d", &level) != 1) return 0;
    return level;
}

int pon_restore_notifier_start(void) {
    pthread_t tid;
    if (pthread_create(&tid, nullptr, restore_thread, nullptr) != 0) return -1;
    pthread_detach(tid);
    return 0;
}

int pon_start(int daemon_mode, const char *config_file, int vty_port, const char *progname) {
    (void)progname;
    int debug_level = pon_kernel_debug_level();

    memory_init(PON_PROTOCOL);
    ponm = lib_start();
    if (!ponm) {
        fprintf(stderr, "pon: the support library did not start\n");
        return -1;
    }
    ponm->protocol = PON_PROTOCOL;
    ponm->log_default = openzlog(ponm, ponm->instance, PON_PROTOCOL, 1);
    ponm->master = thread_master_create();
    host_vty_init(ponm);

    epon_master_init(lyr_vr_get_privileged(ponm));
    epon_initialize(ponm);
    pon_snmp_init(ponm);

    if (daemon_mode) pal_daemonize(0, 0);
    write_pid_file();
    pon_customer_mode = 2;
    qel_epon_alarm_init();

    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGPIPE, &sa, nullptr) != 0) startup_failed("sigaction error");
    // A write beyond the file-size limit then fails with its error (a save says so) instead of
    // ending the process.
    if (sigaction(SIGXFSZ, &sa, nullptr) != 0) startup_failed("sigaction error");

    // SIGCONT may come at any time from here on: the handler only counts it, and the restore
    // thread (started once the modules exist) runs the work once per signal.
    if (sem_init(&g_restore_sem, 0, 0) != 0) startup_failed("sigaction error");
    if (gax_cfg_restore_notifier(restore_signal) != 0) startup_failed("sigaction error");

    if (qel_epon_dev_init() != 0) startup_failed("Init gpon device failed! Reboot the system!!!");
    if (pon_restore_notifier_start() != 0) startup_failed("sigaction error");

    qel_epon_cmd_init(ponm);
    cli_set_refusal_check(ponm->ctree, gax_gpon_errortext_refuses);
    wait_config_interfaces(config_file);
    if (host_config_start(ponm, config_file, uint16_t(vty_port)) != 0)
        startup_failed("The vty port cannot be opened");

    reset_olc4();
    wait_first_chip(debug_level);
    g_ulapplication_init_complete = 1;

    if (web_service_server_init(ponm, PON_WEB_SOCKET, pon_web_service_process, 1) != 0)
        startup_failed("The web data socket cannot be opened");
    notify_parent();
    reopen_console();

    struct thread fetched;
    while (thread_fetch(ponm->master, &fetched)) thread_call(&fetched);
    return 0;
}

int reset_olc4(void) {
    struct hsl_debug_cmd cmd;
    memset(&cmd, 0, sizeof cmd);
    cmd.command = HSL_DEBUG_CMD_RESET;
    snprintf(cmd.text, sizeof cmd.text, "%s", "reset_8pon_olc4");
    cmd.reserved = 0;

    char path[512];
    int fd = -1;
    if (lyr_path(path, sizeof path, PON_HSL_DEBUG_DEV)) {
        while ((fd = open(path, O_RDWR | O_CLOEXEC)) < 0 && errno == EINTR) {
        }
    }
    if (fd < 0) {
        printf("[%s:%d] error: open device fail!\r\n", "reset_olc4", __LINE__);
        fflush(stdout);
        return 1;
    }
    // A load this reset cuts short (a chip that took its image while the saved configuration
    // was read, and still boots) is no failure of the chip: its next load is not held back. Told
    // before the reset goes out, since the chip asks for its image again as soon as the board
    // has reset it, which can be before this thread runs again. Should the write fail, at most
    // one later load is not held back.
    epon_l2ftp_chips_reset();
    int rc = 0;
    if (lyr_write_all(fd, &cmd, sizeof cmd) < 0) {
        printf("[%s:%d] error: write fail!\r\n", "reset_olc4", __LINE__);
        fflush(stdout);
        rc = 1;
    } else {
        // A chip configured before this reset (one that came up while the saved configuration
        // was read) reboots now: the start waits for one configured after it.
        qel_epon_drv_olc4_reset_begun();
    }
    lyr_close(fd);
    return rc;
}

void qel_epon_restore_finish(void) {
    restore_round();
}

int host_config_start2(uint16_t *vty_port) {
    if (!vty_port) return -1;
    host_config_start(ponm, nullptr, *vty_port);
    return 0;
}

void qel_pon_hardware_reset(void) {
    int rc = system("killall -USR2 nsm >/dev/null 2>&1");
    (void)rc;
}

void pon_stop(void) {}
void fmc_pkt_module_init(void) {}
int igs_snooping_uninit(void) {
    return 0;
}
int epon_igmp_snooping_init(void) {
    return 0;
}

} // extern "C"
