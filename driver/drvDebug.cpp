// The driver debug filter and its setter (OLT set 178).
#include "driver/eponDrvDim.h"
#include "core/eponDevError.h"

extern "C" {

// Written by the setter below and read by qel_epon_drv_debug_info_check, which looks at the
// switches and ids but not at `kinds`. A stored 255 in a group's last id matches every id.
struct drv_debug_filter drv_debug_info;

uint32_t qel_epon_drv_debug_info_set(const struct drv_debug_filter *req) {
    if (!req) return APP_INVALID_PARAM;
    drv_debug_filter &f = drv_debug_info;
    // Groups not named in req->kinds keep their earlier switch and ids.
    if (req->kinds & DRV_DEBUG_SYSTEM) f.sys_on = req->sys_on;
    if (req->kinds & DRV_DEBUG_CHIP) {
        f.dev_on = req->dev_on;
        f.dev_id = req->dev_id;
    }
    if (req->kinds & DRV_DEBUG_PON) {
        f.pon_on = req->pon_on;
        f.pon_dev_id = req->pon_dev_id;
        f.pon_id = req->pon_id;
    }
    if (req->kinds & DRV_DEBUG_LLID) {
        f.llid_on = req->llid_on;
        f.llid_dev_id = req->llid_dev_id;
        f.llid_pon_id = req->llid_pon_id;
        f.llid = req->llid;
    }
    if (req->kinds & DRV_DEBUG_ONU) {
        f.onu_on = req->onu_on;
        f.onu_port_id = req->onu_port_id;
        f.onu_id = req->onu_id;
    }
    // Bits accumulate: switching a group off clears its switch, not its bit here.
    f.kinds |= req->kinds & 0x1F;
    return 0;
}

} // extern "C"
