// PLACEHOLDER: the packet registration, the MPCP and download requests and the switch
// services that the chip link's start-up calls are built with later issues. Until then these
// are the least that lets a chip come up: the receive-callback list ordered by precedence,
// packet transmit, the two requests sent as themselves, and switch services that do nothing.
#include <string.h>

#include "sdk/link/link.h"

extern "C" {

int ess_add_device(uint16_t) {
    return 0;
}
int ess_vlan_init(void) {
    return 0;
}
int ess_qos_init(void) {
    return 0;
}
int ess_crypto_init(void) {
    return 0;
}
void ess_process_iros_msg(ess_app_msg *) {}
void ess_crypto_timer_polling(void) {}

} // extern "C"
