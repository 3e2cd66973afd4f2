// The driver debug filter's check. On its own so that a test program can bring its own check
// while the filter's setter stays the driver's.
#include "driver/eponDrvDim.h"

extern "C" {

static bool last_matches(uint8_t stored, uint32_t id) {
    return stored == 255 || stored == id;
}

uint32_t qel_epon_drv_debug_info_check(uint32_t kind, uint32_t id1, uint32_t id2, uint32_t id3) {
    const drv_debug_filter &f = drv_debug_info;
    switch (kind) {
    case DRV_DEBUG_SYSTEM: return f.sys_on != 0;
    case DRV_DEBUG_CHIP: return f.dev_on && last_matches(f.dev_id, id1);
    case DRV_DEBUG_PON: return f.pon_on && f.pon_dev_id == id1 && last_matches(f.pon_id, id2);
    case DRV_DEBUG_LLID:
        return f.llid_on && f.llid_dev_id == id1 && f.llid_pon_id == id2 &&
               last_matches(f.llid, id3);
    case DRV_DEBUG_ONU: return f.onu_on && f.onu_port_id == id1 && last_matches(f.onu_id, id2);
    default: return 0;
    }
}

} // extern "C"
