// boardsim: the emulated board as a process, driven by its control socket or a script.
#include <errno.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/lyr/lyr_sys.h"
#include "sim/boardsim/boardsim.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void on_signal(int) {
    g_stop = 1;
}

void usage() {
    fprintf(stderr, "usage: boardsim [--hello-ms N] [--rrq-ms N] [--evt-ms N] [--seed N]\n"
                    "                [--log FILE] [--pcap FILE] [--pon-pcap FILE] [--script FILE]\n"
                    "                [--onus FILE] [--rereg-ms N] [--repeat-ms N] [--boot-ms N]\n"
                    "                [--watch-us N] [--log-cap N]\n"
                    "       boardsim ctl [COMMAND WORDS...]\n"
                    "control socket: $PON_ROOT/var/run/boardsim.ctl (one command a line)\n");
}

// A script line as it may be printed: password values hidden.
std::string without_secrets(std::string line) {
    for (size_t p = 0; (p = line.find("password=", p)) != std::string::npos;) {
        p += 9;
        size_t e = line.find_first_of(" \t", p);
        line.replace(p, (e == std::string::npos ? line.size() : e) - p, "***");
    }
    return line;
}

int listen_control() {
    char path[108];
    if (!lyr_path(path, sizeof(path), "/var/run/boardsim.ctl")) return -1;
    lyr_mkdir_root("/var/run");
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    memcpy(sa.sun_path, path, strlen(path) + 1);
    unlink(path);
    if (fd < 0 || bind(fd, (sockaddr *)&sa, sizeof(sa)) != 0 || listen(fd, 4) != 0) return -1;
    return fd;
}

// The board stands in for the chips, which the host's threads never take a processor from.
// The daemon's link threads are real-time and watch for their next frame before they sleep;
// an ordinary board thread that shares a processor with such a watcher waits out each watch,
// and the scheduler may leave the two together for hundreds of milliseconds. Above the
// daemon's highest priority (88), the board runs as soon as it has a frame, and a watcher it
// displaces moves to another processor. Where real-time scheduling is refused the board runs
// as an ordinary process.
constexpr int kBoardPriority = 90;

void run_above_the_host() {
    sched_param sp{};
    sp.sched_priority = kBoardPriority;
    sched_setscheduler(0, SCHED_FIFO, &sp);
}

// `boardsim ctl WORDS...` sends one command to a running board and prints its answer; without
// words it sends every line of its standard input. Exits 1 when an answer is an error.
int control_client(int argc, char **argv) {
    char path[108];
    if (!lyr_path(path, sizeof(path), "/var/run/boardsim.ctl")) return 2;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    memcpy(sa.sun_path, path, strlen(path) + 1);
    if (fd < 0 || connect(fd, (sockaddr *)&sa, sizeof(sa)) != 0) {
        fprintf(stderr, "boardsim ctl: no board answers at %s: %s\n", path, strerror(errno));
        return 2;
    }
    std::vector<std::string> lines;
    if (argc > 0) {
        std::string line;
        for (int i = 0; i < argc; i++) {
            if (i) line += ' ';
            line += argv[i];
        }
        lines.push_back(line);
    } else {
        char buf[4096];
        while (fgets(buf, sizeof(buf), stdin)) {
            std::string line = buf;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            if (!line.empty() && line[0] != '#') lines.push_back(line);
        }
    }
    int rc = 0;
    for (const std::string &line : lines) {
        std::string l = line + "\n", answer;
        if (lyr_write_all(fd, l.data(), l.size()) != ssize_t(l.size())) return 2;
        char c;
        while (lyr_read(fd, &c, 1) == 1 && c != '\n') answer += c;
        printf("%s\n", answer.c_str());
        if (answer.rfind("ok", 0) != 0) rc = 1;
    }
    close(fd);
    return rc;
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 2 && strcmp(argv[1], "ctl") == 0) return control_client(argc - 2, argv + 2);
    boardsim::Options o;
    std::string script, onus;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto val = [&]() -> const char * {
            if (i + 1 >= argc) {
                usage();
                exit(1);
            }
            return argv[++i];
        };
        // Every count is a whole number the option can hold: a word that would read as 0, or a
        // number with something after it, is refused rather than run with.
        auto count = [&](uint64_t min, uint64_t max, const char *what) -> uint64_t {
            const char *v = val();
            bool ok = true;
            long n = boardsim::num(v, ok);
            if (!ok || n < 0 || uint64_t(n) < min || uint64_t(n) > max) {
                fprintf(stderr, "boardsim: %s wants %s, not \"%s\"\n", a.c_str(), what, v);
                exit(1);
            }
            return uint64_t(n);
        };
        // The options that set one 32-bit count of the board.
        static const struct {
            const char *name;
            uint32_t boardsim::Options::*field;
            const char *what;
        } counts[] = {
            {"--hello-ms", &boardsim::Options::hello_ms, "milliseconds"},
            {"--rrq-ms", &boardsim::Options::rrq_ms, "milliseconds"},
            {"--evt-ms", &boardsim::Options::evt_retx_ms, "milliseconds"},
            {"--seed", &boardsim::Options::seed, "a number"},
            {"--rereg-ms", &boardsim::Options::rereg_ms, "milliseconds"},
            {"--repeat-ms", &boardsim::Options::repeat_ms, "milliseconds"},
            {"--boot-ms", &boardsim::Options::boot_ms, "milliseconds"},
            {"--watch-us", &boardsim::Options::watch_us, "microseconds"},
        };
        auto c = std::find_if(std::begin(counts), std::end(counts),
                              [&](const auto &k) { return a == k.name; });
        if (c != std::end(counts))
            o.*(c->field) = uint32_t(count(0, UINT32_MAX, c->what));
        else if (a == "--log")
            o.log_path = val();
        else if (a == "--pcap")
            o.pcap_path = val();
        else if (a == "--script")
            script = val();
        else if (a == "--pon-pcap")
            o.pon_pcap_path = val();
        else if (a == "--onus")
            onus = val();
        else if (a == "--log-cap")
            o.log_cap = size_t(count(1, SIZE_MAX, "a count of frames"));
        else {
            usage();
            return 1;
        }
    }
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    run_above_the_host(); // before the board's thread starts, which takes the policy over
    boardsim::Board b(o);
    if (b.start() != 0) {
        fprintf(stderr, "boardsim: cannot open the board end of the link: %s\n", strerror(errno));
        return 1;
    }
    if (!onus.empty()) {
        // One ONU a line: CHIP PON LLID MAC [key=value ...] (the words of "attach").
        std::ifstream f(onus);
        if (!f) {
            fprintf(stderr, "boardsim: cannot read the ONU descriptions %s\n", onus.c_str());
            return 1;
        }
        int n = 0, line_no = 0;
        for (std::string line; std::getline(f, line);) {
            line_no++;
            if (line.empty() || line[0] == '#') continue;
            std::string rep = b.control("attach " + line);
            if (rep != "ok") {
                fprintf(stderr, "boardsim: ONU description line %d: %s\n", line_no, rep.c_str());
                return 1;
            }
            n++;
        }
        printf("boardsim: %d ONUs described\n", n);
    }
    if (!script.empty()) {
        std::ifstream f(script);
        for (std::string line; std::getline(f, line);) {
            if (line.empty() || line[0] == '#') continue;
            if (line.rfind("sleep ", 0) == 0) {
                lyr_sleep_ms(uint64_t(atol(line.c_str() + 6)));
                continue;
            }
            std::string rep = b.control(line);
            // Stored values may be secrets the OLT set (keys, passwords): only their count.
            if (line.rfind("sets ", 0) == 0) rep = rep.substr(0, rep.find(' ', 3));
            printf("%s -> %s\n", without_secrets(line).c_str(), rep.c_str());
        }
    }
    int lfd = listen_control();
    if (lfd < 0) {
        fprintf(stderr, "boardsim: cannot open the control socket: %s\n", strerror(errno));
        return 1;
    }
    printf("boardsim: ready\n");
    fflush(stdout);
    // Several clients at once: a test's own connection and an operator's control client.
    struct Client {
        int fd;
        std::string in;
    };
    std::vector<Client> clients;
    while (!g_stop) {
        std::vector<pollfd> p{{lfd, POLLIN, 0}};
        for (const Client &c : clients) p.push_back({c.fd, POLLIN, 0});
        if (poll(p.data(), p.size(), 200) <= 0) continue;
        for (size_t i = clients.size(); i-- > 0;) {
            if (!(p[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Client &cl = clients[i];
            char buf[4096];
            ssize_t r = lyr_read(cl.fd, buf, sizeof(buf));
            if (r <= 0) {
                close(cl.fd);
                clients.erase(clients.begin() + long(i));
                continue;
            }
            cl.in.append(buf, size_t(r));
            for (size_t nl; (nl = cl.in.find('\n')) != std::string::npos;) {
                std::string line = cl.in.substr(0, nl);
                cl.in.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                std::string rep = line == "quit" ? "ok bye" : b.control(line) + "\n";
                if (line == "quit") {
                    g_stop = 1;
                    rep += "\n";
                }
                lyr_write_all(cl.fd, rep.data(), rep.size());
            }
        }
        if (p[0].revents & POLLIN) {
            int n = accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
            if (n >= 0) clients.push_back({n, {}});
        }
    }
    for (const Client &c : clients) close(c.fd);
    b.stop();
    return 0;
}
