// PLACEHOLDER: the SDK's LOID authentication comes with a later issue. These are the entry
// points the application loop calls; until then they do nothing.
#include "sdk/link/link.h"

extern "C" {

int olt_auth_init(void) {
    return 0;
}
void olt_auth_timer(void) {}
void olt_pon_port_down(uint16_t, uint16_t) {}
void olt_auth_cmd_process(ess_app_msg *) {}

} // extern "C"
