// Texts the ONU shows and the written configuration share.
#pragma once

#include <cstdint>

namespace onutext {

inline const char *enable_word(uint32_t v) {
    return v ? "enable" : "disable";
}

// The parts of an address, most significant byte first.
struct Ip {
    int a, b, c, d;
    explicit Ip(uint32_t v)
        : a(int(v >> 24 & 0xff)), b(int(v >> 16 & 0xff)), c(int(v >> 8 & 0xff)), d(int(v & 0xff)) {}
};

} // namespace onutext
