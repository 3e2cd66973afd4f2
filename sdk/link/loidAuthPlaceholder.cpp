// PLACEHOLDER until the SDK's LOID authentication lands: the entry points the application loop
// calls do nothing. Weak, so the real definitions replace these.
#include "sdk/link/link.h"

#define PON_PLACEHOLDER __attribute__((weak))

extern "C" {

PON_PLACEHOLDER int olt_auth_init(void) {
    return 0;
}
PON_PLACEHOLDER void olt_auth_timer(void) {}
PON_PLACEHOLDER void olt_pon_port_down(uint16_t, uint16_t) {}
PON_PLACEHOLDER void olt_auth_cmd_process(ess_app_msg *) {}

} // extern "C"
