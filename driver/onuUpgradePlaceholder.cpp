// PLACEHOLDER until the ONU software upgrade lands: no load is ever in progress, and a request
// answers as an identifier without a handler does. Weak, so the real definitions replace these.
#include "driver/onuUpgradePlaceholder.h"

#include <string.h>

#define PON_PLACEHOLDER __attribute__((weak))

extern "C" {

PON_PLACEHOLDER uint32_t qel_epon_drv_onu_upgrade_handle(onu_load_job *) {
    return 6;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_onu_upgrade_status(onu_load_job *out) {
    if (!out) return 4;
    memset(out, 0, sizeof *out);
    return 0;
}

PON_PLACEHOLDER uint32_t qel_epon_drv_onu_upgrade_wait_commit_check(uint32_t, const uint8_t *) {
    return 1;
}

// No load is in progress, so no ONU waits for its commit.
PON_PLACEHOLDER void qel_epon_drv_onu_upgrade_commit_auto(uint8_t, uint8_t) {}

} // extern "C"
