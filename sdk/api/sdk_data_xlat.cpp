// The one interpreter behind every record, sub-record and event converter.
#include "sdk/api/sdk_data_xlat.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "sdk/api/sdk_xlat_internal.h"

namespace sdk_xlat {
namespace {

// Records are converted in place between host and network byte order by walking layout tables,
// with one code path for both directions. The entry points at the end pick a table entry or record
// by number; convert splits the buffer into key and value, and run handles a layout's fixed
// fields, then the variant its selector picks, then its counted list. Sub-records and list
// elements go back through run with the space that remains, so the limit holds at every depth.
constexpr bool host_is_net = std::endian::native == std::endian::big;

// Byte access only: the fields of chip records are not aligned.
void swap_bytes(uint8_t *p, size_t w) {
    if constexpr (!host_is_net) std::reverse(p, p + w);
}

uint16_t host_u16(const uint8_t *p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

size_t width(uint8_t kind) {
    switch (kind) {
    case F_U16: return 2;
    case F_U32: return 4;
    case F_SLOT16: return 4;
    default: return 8;
    }
}

// Offsets count from p, and lim is the number of bytes available there. Repeat i of a field lies
// at off + i * stride: off 4, stride 2 and n 3 give 4, 6 and 8.
void run_fields(std::span<const field> fs, uint8_t *p, size_t lim, bool to_net) {
    for (const field &f : fs) {
        for (size_t i = 0; i < f.n; i++) {
            size_t o = f.off + i * f.stride;
            if (f.kind == F_SUB) {
                // A sub-record that is cut short is still entered, and its own fields are then
                // checked against what is left.
                if (o < lim) run(*f.sub, p + o, lim - o, to_net);
                continue;
            }
            // A field that does not fit whole is skipped, never half swapped; the loop goes on
            // because a later table entry may have a lower offset.
            if (o + width(f.kind) > lim) continue;
            if (f.kind == F_SLOT16) {
                // Only the answer carries the slot; the request side leaves it alone.
                if (to_net) continue;
                // The slot arrives as two big-endian bytes and is widened over four: 12 34 becomes
                // the host u32 0x1234. Both bytes must be read before the copy overwrites them.
                uint32_t v = uint32_t(p[o]) << 8 | p[o + 1];
                std::memcpy(p + o, &v, sizeof v);
                continue;
            }
            swap_bytes(p + o, width(f.kind));
        }
    }
}

// The fields need not be in offset order, so the furthest end is kept, not the last one.
size_t fields_extent(std::span<const field> fs) {
    size_t end = 0;
    for (const field &f : fs) {
        if (f.n == 0) continue;
        size_t last = f.off + (f.n - 1) * size_t(f.stride);
        size_t w = f.kind == F_SUB ? extent(*f.sub) : width(f.kind);
        end = std::max(end, last + w);
    }
    return end;
}

} // namespace

void run(const layout &l, uint8_t *p, size_t lim, bool to_net) {
    bool counted = l.cnt_off >= 0 && size_t(l.cnt_off) + 2 <= lim;
    size_t count = 0;
    // The count is read in host order: before converting on the way out, after on the way in.
    if (counted && to_net) count = host_u16(p + l.cnt_off);
    run_fields(l.fields, p, lim, to_net);
    if (l.sel_off >= 0 && size_t(l.sel_off) < lim) {
        // The selector is a single byte, so it reads the same before and after conversion.
        int sel = p[l.sel_off];
        const variant *pick = nullptr;
        for (const variant &v : l.variants) {
            if (v.sel == sel) {
                pick = &v;
                break;
            }
            // A negative selector marks the fallback. It is only remembered, so an exact match
            // later in the table still wins.
            if (v.sel < 0) pick = &v;
        }
        if (pick) run_fields(pick->fields, p, lim, to_net);
    }
    if (counted) {
        // The layout's fields must include the count itself: left unswapped on a little-endian
        // host, a count of 3 would read as 768.
        if (!to_net) count = host_u16(p + l.cnt_off);
        // Caps the count at the elements that fit whole: 50 bytes left with a stride of 20 allow
        // 2, even if the count says 5.
        size_t fit = lim > l.list_off ? (lim - l.list_off) / l.list_stride : 0;
        size_t n = std::min(count, fit);
        for (size_t i = 0; i < n; i++) {
            size_t o = l.list_off + i * l.list_stride;
            run(*l.elem, p + o, lim - o, to_net);
        }
    }
}

// Gives the bytes a layout can reach, taking the longest variant and list_max elements, whatever a
// given buffer holds.
size_t extent(const layout &l, size_t list_max) {
    size_t end = fields_extent(l.fields);
    for (const variant &v : l.variants) end = std::max(end, fields_extent(v.fields));
    if (l.sel_off >= 0) end = std::max(end, size_t(l.sel_off) + 1);
    if (l.cnt_off >= 0) end = std::max(end, l.list_off + list_max * l.list_stride);
    return end;
}

void convert(const record &r, void *buf, uint32_t key_len, uint32_t value_len, bool to_net) {
    auto *b = static_cast<uint8_t *>(buf);
    if (key_len != 0) {
        switch (r.key_rule) {
        case KEY_WORDS:
            for (size_t i = 0; i < key_len / 4; i++) swap_bytes(b + 4 * i, 4);
            break;
        case KEY_WORDS_BEFORE_MAC:
            // The last 6 bytes are a MAC address and keep their order; a 10-byte key has one word
            // to swap. The check also keeps the unsigned key_len - 6 from wrapping.
            if (key_len >= 10)
                for (size_t i = 0; i < (key_len - 6) / 4; i++) swap_bytes(b + 4 * i, 4);
            break;
        case KEY_LAYOUT: run(*r.key, b, key_len, to_net); break;
        }
    }
    if (value_len != 0) run(*r.value, b + key_len, value_len, to_net);
}

} // namespace sdk_xlat

using namespace sdk_xlat;

double __cs_hton_double(double value) {
    uint8_t b[sizeof value];
    std::memcpy(b, &value, sizeof b);
    std::reverse(b, b + sizeof b);
    std::memcpy(&value, b, sizeof b);
    return value;
}

int sdk_xlat_request_hton(uint32_t opcode, void *buf, uint32_t key_len, uint32_t value_len) {
    // SDK_OPCODE_MAX is itself a valid opcode, unlike the event and record counts below, which are
    // one past the end.
    if (opcode > SDK_OPCODE_MAX) return -1;
    g_sdk_xlat_table[opcode].hton(buf, key_len, value_len);
    return 0;
}

int sdk_xlat_response_ntoh(uint32_t req_opcode, uint32_t rsp_opcode, void *value,
                           uint32_t value_len) {
    // The answer is decoded by its request's opcode, so a mismatch returns -1 with the value
    // unconverted. The key length passed on is 0, because value points straight at the value.
    if (req_opcode != rsp_opcode || req_opcode > SDK_OPCODE_MAX) return -1;
    g_sdk_xlat_table[req_opcode].ntoh(value, 0, value_len);
    return 0;
}

int sdk_xlat_event_ntoh(uint32_t event_id, void *payload, uint32_t len) {
    if (event_id >= SDK_EVT_COUNT) return -1;
    g_evt_xlat_table[event_id].ntoh(payload, len);
    return 0;
}

const char *sdk_xlat_record_name(uint32_t rec) {
    return rec < SDK_REC_COUNT ? records[rec]->name : nullptr;
}

uint32_t sdk_xlat_record_size(uint32_t rec) {
    return rec < SDK_REC_COUNT ? records[rec]->size : 0;
}

uint32_t sdk_xlat_record_extent(uint32_t rec) {
    return rec < SDK_REC_COUNT ? uint32_t(extent(*records[rec]->value)) : 0;
}

// An unknown record number leaves the buffer as it is, and the caller gets no sign of it.
void sdk_xlat_record_hton(uint32_t rec, void *buf, uint32_t key_len, uint32_t value_len) {
    if (rec < SDK_REC_COUNT) convert(*records[rec], buf, key_len, value_len, true);
}

void sdk_xlat_record_ntoh(uint32_t rec, void *buf, uint32_t key_len, uint32_t value_len) {
    if (rec < SDK_REC_COUNT) convert(*records[rec], buf, key_len, value_len, false);
}
