// The library context and memory.
#include "platform/lyr/lyr.h"
#include "platform/lyr/cli.h"
#include "platform/lyr/lyr_priv.h"
#include "platform/lyr/nsm_client.h"

#include <cstdio>
#include <cstdlib>

namespace {
int g_protocol;
}

extern "C" {

int memory_init(int protocol) {
    g_protocol = protocol;
    return 0;
}

struct lib_globals *lib_start(void) {
    auto *zg = static_cast<struct lib_globals *>(calloc(1, sizeof(struct lib_globals)));
    if (!zg) return nullptr;
    zg->protocol = g_protocol;
    snprintf(zg->progname, sizeof zg->progname, "%s", lyr_progname());
    if (lyr_vr_state_init(zg) != 0) {
        free(zg);
        return nullptr;
    }
    lyr_signal_adopt_context(zg);
    return zg;
}

void lib_stop(struct lib_globals *zg) {
    if (!zg) return;
    // The NSM client first: its loss hooks still expect the virtual routers to exist.
    if (zg->nsm_client) {
        nsm_client_free(static_cast<struct nsm_client *>(zg->nsm_client));
        zg->nsm_client = nullptr;
    }
    host_vty_free(zg);
    lyr_signal_drop_context(zg);
    lyr_vr_state_free(zg);
    free(zg);
}

void *mfh_calloc(int type, size_t size) {
    // A zero-sized request still gets its own pointer, so callers never mistake it for failure.
    return calloc(1, size ? size : 1);
}

void pal_mem_free(int type, void *ptr) {
    free(ptr);
}

} // extern "C"
