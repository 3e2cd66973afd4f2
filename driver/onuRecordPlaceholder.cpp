// PLACEHOLDER until the ONU configuration record's functions land: nothing is pended again.
// Weak, so the real definition replaces it.
#include "driver/onuRecordPlaceholder.h"

#define PON_PLACEHOLDER __attribute__((weak))

extern "C" {

PON_PLACEHOLDER void qel_epon_drv_onu_db_onu_cfg_restore(uint8_t, uint8_t) {}

} // extern "C"
