// PLACEHOLDER until the configuration push lands: no chip is reached, no thread has work. Weak, so
// the real definitions replace these.
#include "driver/onuRegistryPlaceholder.h"

#define PON_PLACEHOLDER __attribute__((weak))

extern "C" {

PON_PLACEHOLDER uint32_t qel_epon_drv_onu_db_onu_cfg_entry_mem_pool_init(void) {
    return 0;
}

PON_PLACEHOLDER void *qel_epon_drv_onu_cfg_dispatch_handle(void *) {
    return nullptr;
}

} // extern "C"
