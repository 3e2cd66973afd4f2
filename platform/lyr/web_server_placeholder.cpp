// PLACEHOLDER until the library's web data service lands: nothing listens, no request arrives.
// Weak, so the real definition replaces it.
#include "platform/lyr/web_server_placeholder.h"

extern "C" {

__attribute__((weak)) int web_service_server_init(struct lyr_ctx *, const char *, web_service_func,
                                                  int) {
    return 0;
}

} // extern "C"
