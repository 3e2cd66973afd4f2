// PLACEHOLDER until the management front ends land: no sub-agent is started and every web
// request is refused as if none were given. Weak, so the real definitions replace these.
#include "mgmt/bootPlaceholder.h"

extern "C" {

__attribute__((weak)) int pon_web_service_process(struct lib_globals *, struct web_request *,
                                                  void *, void *) {
    return -1;
}

} // extern "C"
