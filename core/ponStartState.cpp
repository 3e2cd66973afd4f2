// Start-up state that other subsystems read; kept apart from the start-up sequence so that
// reading it links nothing else.
#include "core/ponStart.h"

extern "C" {

int pon_customer_mode;
volatile uint8_t g_ulapplication_init_complete;
volatile uint8_t g_ulapp_config_restore_complete;

int qel_epon_customer_mode(void) {
    return pon_customer_mode;
}

} // extern "C"
