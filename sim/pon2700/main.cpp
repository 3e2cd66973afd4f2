// pon2700 [-p PORT] [-t TABLE]: the local PON query service stand-in (default port 2700).
#include "sim/pon2700/pon2700.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv) {
    int port = 2700, c;
    pon2700::Table table;
    // Repeated -t options load into the same table, so later files override earlier ones entry by
    // entry.
    while ((c = getopt(argc, argv, "p:t:")) != -1) {
        switch (c) {
        case 'p': port = atoi(optarg); break;
        case 't':
            if (!table.load(optarg)) {
                fprintf(stderr, "pon2700: cannot read table %s\n", optarg);
                return 1;
            }
            break;
        default: fprintf(stderr, "usage: pon2700 [-p PORT] [-t TABLE]\n"); return 2;
        }
    }
    pon2700::Server s(table);
    if (!s.start(port)) {
        perror("pon2700");
        return 1;
    }
    printf("pon2700 listening on 127.0.0.1:%d\n", s.port());
    // Output to a pipe is buffered, and pause() then blocks; without the flush a program waiting
    // for this line would not see it.
    fflush(stdout);
    pause();
    return 0;
}
