// Byte helpers shared by the converter tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

// "00 03 11 22" -> bytes
inline bytes hex(const char *s) {
    bytes out;
    while (*s) {
        if (*s == ' ') {
            s++;
            continue;
        }
        char b[3] = {s[0], s[1], 0};
        out.push_back(uint8_t(std::strtoul(b, nullptr, 16)));
        s += 2;
    }
    return out;
}

inline std::string dump(const bytes &b) {
    std::string s;
    char t[4];
    for (size_t i = 0; i < b.size(); i++) {
        std::snprintf(t, sizeof t, "%02X", b[i]);
        if (i) s += (i % 16 == 0) ? "\n" : " ";
        s += t;
    }
    return s;
}

// A field of width bytes at off, expected byte-reversed.
struct swap_at {
    size_t off;
    size_t width;
};

// n fields of width bytes, one every stride bytes from off.
inline std::vector<swap_at> every(size_t off, size_t width, size_t n, size_t stride) {
    std::vector<swap_at> v;
    for (size_t i = 0; i < n; i++) v.push_back({off + i * stride, width});
    return v;
}

inline std::vector<swap_at> join(std::initializer_list<std::vector<swap_at>> parts) {
    std::vector<swap_at> v;
    for (auto &p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// A copy of b with the listed fields (offsets from base) byte-reversed.
inline bytes reversed(bytes b, size_t base, const std::vector<swap_at> &sw) {
    for (const swap_at &s : sw)
        for (size_t i = 0; i < s.width / 2; i++)
            std::swap(b[base + s.off + i], b[base + s.off + s.width - 1 - i]);
    return b;
}

// Key bytes 0xA0 + i, value bytes i: every field of a record holds distinct bytes.
inline bytes pattern(size_t key_len, size_t value_len) {
    bytes b(key_len + value_len);
    for (size_t i = 0; i < key_len; i++) b[i] = uint8_t(0xA0 + i);
    for (size_t i = 0; i < value_len; i++) b[key_len + i] = uint8_t(i);
    return b;
}
