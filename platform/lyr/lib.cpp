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

struct lyr_ctx *lib_start(void) {
    auto *lc = static_cast<struct lyr_ctx *>(calloc(1, sizeof(struct lyr_ctx)));
    if (!lc) return nullptr;
    lc->protocol = g_protocol;
    snprintf(lc->progname, sizeof lc->progname, "%s", lyr_progname());
    if (lyr_vr_state_init(lc) != 0) {
        free(lc);
        return nullptr;
    }
    lyr_signal_adopt_context(lc);
    return lc;
}

void lib_stop(struct lyr_ctx *lc) {
    if (!lc) return;
    // The NSM client first: its loss hooks still expect the virtual routers to exist.
    if (lc->nsm_client) {
        nsm_client_free(static_cast<struct nsm_client *>(lc->nsm_client));
        lc->nsm_client = nullptr;
    }
    host_vty_free(lc);
    lyr_signal_drop_context(lc);
    lyr_vr_state_free(lc);
    free(lc);
}

void *mfh_calloc(int type, size_t size) {
    // A zero-sized request still gets its own pointer, so callers never mistake it for failure.
    return calloc(1, size ? size : 1);
}

void pal_mem_free(int type, void *ptr) {
    free(ptr);
}

} // extern "C"
