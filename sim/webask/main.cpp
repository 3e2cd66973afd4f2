// webask CODE [ARG ...]: sends one request to pon's web data socket ($PON_ROOT/tmp/pon_web) as
// the box's web server does and prints the reply: its status, then its text.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/lyr/lyr_sys.h"
#include "web_client.h"

int main(int argc, char **argv) {
    char *end = nullptr;
    long code = argc >= 2 ? strtol(argv[1], &end, 10) : -1;
    if (argc < 2 || argc > 14 || *end != '\0' || code < 0 || code > 65535) {
        fprintf(stderr, "usage: webask CODE [ARG ...]   (at most 12 arguments)\n");
        return 2;
    }
    char path[108];
    if (!lyr_path(path, sizeof(path), "/tmp/pon_web")) return 2;
    e2e::WebClient web(path);
    if (!web.connect()) {
        fprintf(stderr, "webask: no web service answers at %s\n", path);
        return 2;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    e2e::WebReply r = web.request(uint16_t(code), args);
    if (!r.ok) {
        fprintf(stderr, "webask: no complete reply\n");
        return 1;
    }
    printf("status %d\n%s", r.status, r.text.c_str());
    if (!r.text.empty() && r.text.back() != '\n') printf("\n");
    return r.status == 0 ? 0 : 1;
}
