// nsmpeer: stands in for the NSM daemon. Listens on the link's socket under the runtime root (or
// -s PATH), answers every registration with the frames of the script, and writes one line per
// received message to the record file (-r FILE, standard output by default).
//
//   nsmpeer [-s SOCKET] [-r RECORD] [SCRIPT]
#include "sim/nsmpeer/nsmpeer.h"

#include "platform/lyr/lyr_sys.h"
#include "platform/lyr/nsm_wire.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

volatile sig_atomic_t stop_requested = 0;

void on_signal(int) {
    stop_requested = 1;
}

int usage() {
    fprintf(stderr, "usage: nsmpeer [-s SOCKET] [-r RECORD] [SCRIPT]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    std::string sock, record;
    int opt;
    while ((opt = getopt(argc, argv, "s:r:h")) != -1) {
        switch (opt) {
        case 's': sock = optarg; break;
        case 'r': record = optarg; break;
        default: return usage();
        }
    }
    if (argc - optind > 1) return usage();

    std::vector<nsmpeer::Bytes> frames;
    if (optind < argc) {
        std::ifstream in(argv[optind]);
        if (!in) {
            fprintf(stderr, "nsmpeer: cannot read %s\n", argv[optind]);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string err;
        if (!nsmpeer::parse_script(text.str(), &frames, &err)) {
            fprintf(stderr, "nsmpeer: %s: %s\n", argv[optind], err.c_str());
            return 1;
        }
    }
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
    while (!stop_requested) lyr_sleep_ms(100); // a signal before a pause() would be missed
    peer.stop();
    if (out != stdout) fclose(out);
    return 0;
}
