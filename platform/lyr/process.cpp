// Process services: detaching from the terminal and the version text.
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_priv.h"
#include "platform/lyr/lyr_sys.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#define LYR_VERSION "1.0.0"

namespace {

struct CompileInfo {
    char progname[64];
    int protocol;
    char date[16];
    char time[16];
    unsigned long datenum;
} g_info;

} // namespace

const char *lyr_progname(void) {
    return g_info.progname;
}

extern "C" {

int pal_daemonize(int nochdir, int noclose) {
    // Pin the runtime root first: a relative PON_ROOT must keep meaning the starting directory.
    (void)lyr_root();
    fflush(nullptr); // buffered output is written once, not by both processes
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid > 0) _exit(0);
    lyr_signal_after_fork();
    if (setsid() < 0) return -1;
    if (!nochdir && chdir("/") != 0) return -1;
    if (!noclose) {
        // Standard streams go to /dev/null; every other descriptor stays open as it was.
        int fd = open("/dev/null", O_RDWR); // no O_CLOEXEC: it may itself land on 0-2
        if (fd < 0) return -1;
        for (int std_fd = 0; std_fd <= 2; ++std_fd)
            while (dup2(fd, std_fd) < 0 && errno == EINTR) {
            }
        if (fd > 2) close(fd);
    }
    return 0;
}

void compile_info_init(const char *argv0, int protocol, const char *date, const char *time,
                       unsigned long datenum) {
    const char *base = argv0 ? strrchr(argv0, '/') : nullptr;
    base = base ? base + 1 : (argv0 ? argv0 : "");
    snprintf(g_info.progname, sizeof g_info.progname, "%s", base);
    g_info.protocol = protocol;
    snprintf(g_info.date, sizeof g_info.date, "%s", date ? date : "");
    snprintf(g_info.time, sizeof g_info.time, "%s", time ? time : "");
    g_info.datenum = datenum;
}

void print_version(const char *progname) {
    const char *name = progname && *progname ? progname : g_info.progname;
    printf("%s version %s", name, LYR_VERSION);
    if (g_info.date[0]) printf(" (built %s %s)", g_info.date, g_info.time);
    printf("\n");
    fflush(stdout);
}

} // extern "C"
