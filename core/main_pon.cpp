// The daemon's entry point: options, signals and the build information, then the start-up
// sequence, which returns only when the event loop ends.
#include <getopt.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ponDaemon.h"
#include "core/ponStart.h"
#include "platform/lyr/lyr.h"

#ifndef PON_SUPPORT_CONTACT
#define PON_SUPPORT_CONTACT "pon-support@localhost"
#endif

namespace {

[[noreturn]] void pon_usage(int status, const char *progname) {
    if (status == 0)
        printf("Usage : %s [OPTION...]\nDaemon which manages PON \n\n"
               "-d, --daemon       Runs in daemon mode\n"
               "-f, --config_file  Set configuration file name\n"
               "-P, --vty_port     Set vty's port number\n"
               "-v, --version      Print program version\n"
               "-h, --help         Display this help and exit\n\n"
               "Report bugs to %s\n",
               progname, PON_SUPPORT_CONTACT);
    else
        fprintf(stderr, "Try `%s --help' for more information.\n", progname);
    exit(status);
}

void sighup(int) {
    zlog_info(ponm, "SIGHUP received");
}

void sigint(int) {
    zlog_info(ponm, "Terminating on signal");
    // Until the event loop runs this is the signal layer's thread while start-up goes on in the
    // main thread: exit handlers run here would free what start-up still uses.
    if (gettid() != getpid()) {
        fflush(nullptr);
        _exit(0);
    }
    exit(0);
}

void sigusr1(int) {
    if (ponm) zlog_rotate(ponm, ponm->log_default);
}

void signal_init(void) {
    pal_signal_init(ponm);
    pal_signal_set(SIGHUP, sighup);
    pal_signal_set(SIGINT, sigint);
    pal_signal_set(SIGTERM, sigint);
    pal_signal_set(SIGUSR1, sigusr1);
}

// The leading decimal digits of text; 0 when it starts with none.
int leading_number(const char *text) {
    long v = 0;
    for (const char *p = text; *p >= '0' && *p <= '9' && v < 100000000; p++)
        v = v * 10 + (*p - '0');
    return int(v);
}

// __DATE__ ("Mmm dd yyyy") as YYYY-MM-DD and as the number YYYYMMDD.
unsigned long build_date(char *text, size_t len) {
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char *d = __DATE__;
    int month = 0;
    for (int i = 0; i < 12 && !month; i++)
        if (strncmp(months + 3 * i, d, 3) == 0) month = i + 1;
    int day = atoi(d + 4), year = atoi(d + 7);
    snprintf(text, len, "%04d-%02d-%02d", year, month, day);
    return (unsigned long)year * 10000 + (unsigned long)month * 100 + (unsigned long)day;
}

const struct option kLongOptions[] = {
    {"daemon", no_argument, nullptr, 'd'},  {"config_file", required_argument, nullptr, 'f'},
    {"help", no_argument, nullptr, 'h'},    {"vty_port", required_argument, nullptr, 'P'},
    {"version", no_argument, nullptr, 'v'}, {nullptr, 0, nullptr, 0},
};

} // namespace

int main(int argc, char **argv) {
    pal_signal_segvcatch();
    umask(027);
    const char *slash = strrchr(argv[0], '/');
    const char *progname = slash ? slash + 1 : argv[0];

    int daemon_mode = 0;
    const char *config_file = nullptr;
    int vty_port = PON_DEFAULT_VTY_PORT;
    for (;;) {
        int opt = getopt_long(argc, argv, "df:hP:rv", kLongOptions, nullptr);
        if (opt == -1) break;
        switch (opt) {
        case 0: break; // a long option that only sets a flag
        case 'd': daemon_mode = 1; break;
        case 'f': config_file = optarg; break;
        case 'h': pon_usage(0, progname);
        case 'P': vty_port = leading_number(optarg); break;
        case 'v': print_version(progname); exit(0);
        default: pon_usage(1, progname); // -r included
        }
    }

    signal_init();
    char date[16];
    unsigned long datenum = build_date(date, sizeof date);
    compile_info_init(argv[0], PON_PROTOCOL, date, __TIME__, datenum);

    // Start-up failures end the process themselves; the library not starting is one too.
    exit(pon_start(daemon_mode, config_file, vty_port, progname) == 0 ? 0 : 1);
}
