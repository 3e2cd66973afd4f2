// Helpers the ONU life cycle's two files share: id checks, the LLID debug line, reads of
// unaligned event payload words.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "core/ponDaemon.h"
#include "driver/eponDrvDim.h"
#include "driver/hwAdapter.h"
#include "platform/lyr/lyr.h"

namespace {

// The ids are compared as 32-bit values, so 256 is refused instead of wrapping to 0.
inline bool ids_ok(uint32_t dev, uint32_t pon, uint32_t llid) {
    return dev < g_drv_dim.llid_dev_num && pon < g_drv_dim.llid_dev_pon_num &&
           llid < g_drv_dim.pon_llid_num;
}

inline bool llid_dbg(uint8_t dev, uint8_t pon, uint8_t llid) {
    return qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, dev, pon, llid) != 0;
}

// Takes dev, pon and llid from the scope where it is used. The further arguments are evaluated
// only while debugging is on for that LLID, so they must have no side effects.
#define LLID_DEBUG(fmt, ...)                                                                       \
    do {                                                                                           \
        if (llid_dbg(dev, pon, llid))                                                              \
            zlog_debug(ponm, "[DRV ] llid(%d-%d-%d) " fmt, dev, pon, llid, ##__VA_ARGS__);         \
    } while (0)

// memcpy allows any alignment and keeps the host's byte order; the caller ensures that o + 2 bytes
// exist.
inline uint16_t u16_at(const uint8_t *p, size_t o) {
    uint16_t v;
    memcpy(&v, p + o, 2);
    return v;
}
// As u16_at, but needs o + 4 bytes.
inline uint32_t u32_at(const uint8_t *p, size_t o) {
    uint32_t v;
    memcpy(&v, p + o, 4);
    return v;
}

} // namespace
