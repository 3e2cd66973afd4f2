// nsmpeer: stands in for the NSM daemon. Listens on the link's socket under the runtime root (or
// -s PATH), answers every registration with the frames of the script, and writes one line per
// received message to the record file (-r FILE, standard output by default). SIGUSR1 sends the
// frames of the script named by -u to every client (read when the signal arrives); SIGUSR2 drops
// every client's connection, as a restarting NSM does.
//
//   nsmpeer [-s SOCKET] [-r RECORD] [-u SCRIPT] [SCRIPT]
#include "sim/nsmpeer/nsmpeer.h"

#include "platform/lyr/lyr_sys.h"
#include "platform/lyr/nsm_wire.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

volatile sig_atomic_t stop_requested = 0, send_requested = 0, drop_requested = 0;

void on_signal(int) {
    stop_requested = 1;
}
void on_usr1(int) {
    send_requested = 1;
}
void on_usr2(int) {
    drop_requested = 1;
}

bool read_script(const std::string &path, std::vector<nsmpeer::Bytes> *frames) {
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "nsmpeer: cannot read %s\n", path.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string err;
    if (!nsmpeer::parse_script(text.str(), frames, &err)) {
        fprintf(stderr, "nsmpeer: %s: %s\n", path.c_str(), err.c_str());
        return false;
    }
    return true;
}

int usage() {
    fprintf(stderr, "usage: nsmpeer [-s SOCKET] [-r RECORD] [-u SCRIPT] [SCRIPT]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    std::string sock, record, on_usr1_script;
    int opt;
    while ((opt = getopt(argc, argv, "s:r:u:h")) != -1) {
        switch (opt) {
        case 's': sock = optarg; break;
        case 'r': record = optarg; break;
        case 'u': on_usr1_script = optarg; break;
        default: return usage();
        }
    }
    if (argc - optind > 1) return usage();

    std::vector<nsmpeer::Bytes> frames;
    if (optind < argc && !read_script(argv[optind], &frames)) return 1;
    if (sock.empty()) {
        char buf[256];
        if (lyr_mkdir_root("/var/run") != 0 || !lyr_path(buf, sizeof buf, NSM_SOCKET_PATH)) {
            fprintf(stderr, "nsmpeer: no socket path under the runtime root\n");
            return 1;
        }
        sock = buf;
    }
    FILE *out = stdout;
    if (!record.empty() && !(out = fopen(record.c_str(), "a"))) {
        fprintf(stderr, "nsmpeer: cannot open %s\n", record.c_str());
        return 1;
    }

    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    struct sigaction su = {};
    su.sa_handler = on_usr1;
    sigaction(SIGUSR1, &su, nullptr);
    su.sa_handler = on_usr2;
    sigaction(SIGUSR2, &su, nullptr);

    nsmpeer::Peer peer;
    peer.set_on_register(frames);
    peer.set_on_frame([out](const nsmpeer::Frame &f) {
        fprintf(out, "%s\n", nsmpeer::describe(f).c_str());
        fflush(out);
    });
    if (!peer.listen(sock)) {
        fprintf(stderr, "nsmpeer: cannot listen on %s\n", sock.c_str());
        return 1;
    }
    fprintf(stderr, "nsmpeer: listening on %s, %zu frames per registration\n", sock.c_str(),
            frames.size());
    while (!stop_requested) { // a signal before a pause() would be missed
        lyr_sleep_ms(50);
        if (send_requested) {
            send_requested = 0;
            std::vector<nsmpeer::Bytes> more;
            if (!on_usr1_script.empty() && read_script(on_usr1_script, &more))
                for (auto &f : more) peer.send(f);
        }
        if (drop_requested) {
            drop_requested = 0;
            peer.drop_clients();
        }
    }
    peer.stop();
    if (out != stdout) fclose(out);
    return 0;
}
