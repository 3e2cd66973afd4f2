// Helpers shared by the switch services: byte access to host-order chip records and the
// console lines of refused arguments.
#pragma once

#include <cstdint>
#include <cstring>

#include "sdk/api/ess.h"

namespace ess {

inline uint16_t get16(const uint8_t *r, uint32_t at) {
    uint16_t v;
    memcpy(&v, r + at, 2);
    return v;
}
inline uint32_t get32(const uint8_t *r, uint32_t at) {
    uint32_t v;
    memcpy(&v, r + at, 4);
    return v;
}
inline void put16(uint8_t *r, uint32_t at, uint16_t v) {
    memcpy(r + at, &v, 2);
}
inline void put32(uint8_t *r, uint32_t at, uint32_t v) {
    memcpy(r + at, &v, 4);
}

constexpr uint32_t kMaskAll = 0xFFFFFFFFu;
constexpr uint16_t kWholePort = 65535;

// An LLID argument of 128-65534 (65535 stands for the whole port).
inline bool llid_bad(uint32_t llid) {
    return llid > 127 && llid != kWholePort;
}

} // namespace ess

#define ESS_ASSERT_FAIL(fn) cs_printf("%s() _%d_: assert fail\n", fn, __LINE__)
#define ESS_RANGE_FAIL(fn, name, v, lo, hi)                                                        \
    cs_printf("%s()  check parameter %s failed, %s = %d, valid range(%d - %d)\n", fn, name, name,  \
              int(v), int(lo), int(hi))
#define ESS_LLID_FAIL(fn, name, v)                                                                 \
    cs_printf("%s() check parameter %s failed, %s = %d ,valid range (0 - %d) \n", fn, name, name,  \
              int(v), 127)
#define ESS_FLAG_FAIL(fn, name, v)                                                                 \
    cs_printf("%s() check parameter %s failed, %s = %d ,valid vlaue [%d, %d] \n", fn, name, name,  \
              int(v), 1, 0)
