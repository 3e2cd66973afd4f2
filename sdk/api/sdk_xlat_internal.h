// Field tables and the interpreter behind every converter of this folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace sdk_xlat {

enum field_kind : uint8_t {
    F_U16,
    F_U32,
    F_U64,
    F_F64,
    F_SLOT16, // a u32 slot whose host value is the big-endian u16 in its first two bytes
              // (network to host only)
    F_SUB,    // an embedded layout
};

struct layout;

// n fields (or sub-records) of one kind, one every stride bytes from off.
struct field {
    uint16_t off;
    uint8_t kind;
    uint16_t n;
    uint16_t stride;
    const layout *sub;
};

constexpr field u16(uint16_t off, uint16_t n = 1, uint16_t stride = 2) {
    return {off, F_U16, n, stride, nullptr};
}
constexpr field u32(uint16_t off, uint16_t n = 1, uint16_t stride = 4) {
    return {off, F_U32, n, stride, nullptr};
}
constexpr field u64(uint16_t off, uint16_t n = 1, uint16_t stride = 8) {
    return {off, F_U64, n, stride, nullptr};
}
constexpr field f64(uint16_t off) {
    return {off, F_F64, 1, 8, nullptr};
}
constexpr field slot16(uint16_t off) {
    return {off, F_SLOT16, 1, 4, nullptr};
}
constexpr field sub(uint16_t off, const layout &l, uint16_t n = 1, uint16_t stride = 0) {
    return {off, F_SUB, n, stride, &l};
}

// Fields converted when the selector byte holds sel (sel < 0: any value no other variant names).
struct variant {
    int16_t sel;
    std::span<const field> fields;
};

struct layout {
    std::span<const field> fields;     // converted whatever the selector
    int16_t sel_off = -1;              // selector byte, -1 for none
    std::span<const variant> variants; // chosen by the selector byte
    // Counted list: a u16 count at cnt_off, then count elements of elem from list_off.
    int16_t cnt_off = -1;
    uint16_t list_off = 0;
    uint16_t list_stride = 0;
    const layout *elem = nullptr;
};

enum key_rule : uint8_t {
    KEY_WORDS,            // key length / 4 u32 words
    KEY_WORDS_BEFORE_MAC, // u32 words followed by a 6-byte MAC address
    KEY_LAYOUT,           // the key is converted by its own layout
};

struct record {
    const char *name;
    uint16_t size; // nominal value bytes, 0 where the caller gives the length
    const layout *value;
    uint8_t key_rule = KEY_WORDS;
    const layout *key = nullptr;
};

// Convert a layout in place within the first lim bytes at p; to_net selects the direction.
void run(const layout &l, uint8_t *p, size_t lim, bool to_net);

// Bytes from the start of a layout that its fields can reach (the selector variants and a
// counted list at its largest count included).
size_t extent(const layout &l, size_t list_max = 0);

// Key and value of one request buffer by a record's rules.
void convert(const record &r, void *buf, uint32_t key_len, uint32_t value_len, bool to_net);

extern const record *const records[];
extern const layout *const sub_layouts[];
extern const layout *const evt_layouts[];

} // namespace sdk_xlat
