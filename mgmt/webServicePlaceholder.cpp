// PLACEHOLDER until the web data service lands: every request is refused as if none were given.
// Weak, so the real definition replaces it.
#include "mgmt/webServicePlaceholder.h"

extern "C" {

__attribute__((weak)) int pon_web_service_process(struct lyr_ctx *, struct web_request *, void *,
                                                  void *) {
    return -1;
}

} // extern "C"
