// The PON port LEDs as the link sees them: nothing in this system calls it.
#include "pon/poncfg.h"
#include "sdk/link/link.h"

extern "C" void epon_disable_all_pon_port(void) {
    for (uint32_t port = 0; port < 4; port++) qel_epon_poncfg_led_set(port, 0);
}
