// The SDK's CTC OAM request builders: the descriptor table and the one exchange.
#include "sdk/link/ctc_oam_requests.h"

#include <stdlib.h>

#include <initializer_list>

#include "sdk/api/sc_api.h"
#include "sdk/link/ctc_oam_internal.h"

namespace {

// Largest frame length that may be sent. Encoders with variable lists test against it before they
// copy, and epon_request_ctc tests the final length once more.
constexpr uint32_t kLimit = CTC_OAM_FRAME_MAX;

// Writes the low 24 bits, high byte first, and drops the bits above them: 0x01020304 becomes 02 03
// 04.
void put24(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 16);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v);
}

// An argument the caller left out reads as 0, so an encoder or layout may ask for more arguments
// than were passed without running past the array.
uint32_t arg_n(const ctc_arg *a, size_t n, size_t i) {
    return i < n ? a[i].n : 0;
}
// A left-out argument gives null here, the same as a null pointer passed by the caller, so
// encoders need only one test.
const uint8_t *arg_p(const ctc_arg *a, size_t n, size_t i) {
    return i < n ? static_cast<const uint8_t *>(a[i].p) : nullptr;
}
// The unit depends on the encoder: bytes for records and the digit map, but elements for the VLAN
// list, the tag strip pairs and the SLA services.
uint32_t arg_len(const ctc_arg *a, size_t n, size_t i) {
    return i < n ? a[i].len : 0;
}

// The PON comes from the LLID word and the ONU's port on it is the word's low byte. An ONU without
// a record yields version 0, which the index builders treat like any version up to 0x20.
uint8_t onu_version(uint16_t device, uint32_t llid_word) {
    sc_onu_record *o = epon_onu_record_find_by_olt_port(
        device, epon_get_pon_id_from_llid(llid_word), uint16_t(llid_word & 0xFF));
    return o ? o->ctc_ver : 0;
}

// Returns -1 so that an encoder can end with "return too_long(...)"; epon_request_ctc takes a
// negative length as a refusal.
int too_long(uint32_t len) {
    cs_printf("the length %d is over limit %d\n", len, kLimit);
    return -1;
}

// Writes the layout's fields from `at`; the number of bytes written.
uint32_t write_layout(const char *layout, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    uint32_t off = at;
    size_t i = 0;
    // An item is a letter with an optional decimal width. strtoul moves p past the digits itself,
    // and leaves p in place with width 0 when there are none, as after B or L.
    for (const char *p = layout; *p;) {
        // Spaces only separate items. They must not reach the i++ below, or the arguments would
        // slip out of step with the letters.
        if (*p == ' ') {
            p++;
            continue;
        }
        char k = *p++;
        uint32_t w = uint32_t(strtoul(p, const_cast<char **>(&p), 10));
        switch (k) {
        case 'B': f[off++] = uint8_t(arg_n(a, n, i)); break;
        case 'W':
            sdk_link::put16(f + off, uint16_t(arg_n(a, n, i)));
            off += 2;
            break;
        case 'T':
            put24(f + off, arg_n(a, n, i));
            off += 3;
            break;
        case 'L':
            sdk_link::put32(f + off, arg_n(a, n, i));
            off += 4;
            break;
        // Copies up to the terminator or the field width, whichever comes first, yet always moves
        // on by the full width so that later fields keep their place: "abc" in S32 copies 3 bytes
        // and advances 32.
        case 'S': {
            const char *s = reinterpret_cast<const char *>(arg_p(a, n, i));
            if (s) memcpy(f + off, s, strnlen(s, w));
            off += w;
            break;
        }
        // Copies exactly the width given in the layout and does not look at the argument's len, so
        // the caller's buffer must hold that many bytes.
        case 'R': {
            const uint8_t *s = arg_p(a, n, i);
            if (s) memcpy(f + off, s, w);
            off += w;
            break;
        }
        default: break;
        }
        i++;
    }
    return off - at;
}

// Gives the container's width byte before the fields are written, so its letters and sizes must
// stay in step with write_layout. "L R6 L" gives 4 + 6 + 4 = 14; a space adds 0.
uint32_t layout_width(const char *layout) {
    uint32_t w = 0;
    for (const char *p = layout; *p;) {
        char k = *p++;
        uint32_t n = uint32_t(strtoul(p, const_cast<char **>(&p), 10));
        w += k == 'B'                 ? 1
             : k == 'W'               ? 2
             : k == 'T'               ? 3
             : k == 'L'               ? 4
             : (k == 'S' || k == 'R') ? n
                                      : 0;
    }
    return w;
}

// Writes the four bytes before a value: branch, 16-bit leaf, width. The value starts at at + 4,
// and the width counts the value alone. Several encoders call this last because only then do they
// know the width.
void head(uint8_t *f, uint32_t at, uint8_t branch, uint16_t leaf, uint8_t width) {
    f[at] = branch;
    sdk_link::put16(f + at + 1, leaf);
    f[at + 3] = width;
}

// ---- encoders of the requests whose value has a layout of its own ----------------------------

// A get of the variable the caller names: args branch, leaf.
int enc_get(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    // A get names its variable in three bytes without a width. epon_request_ctc reads the same two
    // arguments to register the command, so their order must match there.
    f[at] = uint8_t(arg_n(a, n, 0));
    sdk_link::put16(f + at + 1, uint16_t(arg_n(a, n, 1)));
    return int(at + 3);
}

// Each descriptor packs the branch in bits 16 to 23 and the leaf in the low 16 bits, so 0xC70011
// goes out as C7 00 11. Returns the offset after the last one.
int put_descs(uint8_t *f, uint32_t at, std::initializer_list<uint32_t> descs) {
    for (uint32_t d : descs) {
        f[at] = uint8_t(d >> 16);
        sdk_link::put16(f + at + 1, uint16_t(d));
        at += 3;
    }
    return int(at);
}

// args: the ONU's CTC OAM version.
int enc_onuinfo(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    // The version is the caller's argument, not a lookup. Below 0x21 the fourth variable is leaf
    // 0x0004, otherwise 0x0007; a left-out version reads as 0 and so selects 0x0004.
    uint32_t last = arg_n(a, n, 0) < 0x21 ? 0xC70004 : 0xC70007;
    return put_descs(f, at, {0xC70001, 0xC70002, 0xC70003, last});
}
// One frame asks for four variables, while the table registers the command once, under the leaf of
// the first, 0x0025.
int enc_phyinfo(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *, size_t) {
    return put_descs(f, at, {0x070025, 0x07004F, 0x070052, 0x070053});
}
// As with the PHY request, the command is registered under the first of the five leaves, 0x0011.
int enc_portinfo_get(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *, size_t) {
    return put_descs(f, at, {0xC70011, 0xC70021, 0xC70012, 0xC70013, 0xC70016});
}

// Policing: enable, CIR, bucket depth, extra burst.
uint32_t put_policing(uint8_t *f, uint32_t at, const ctc_arg *a, size_t n, size_t i) {
    // i is the position of the enable argument: 0 for the single request, 1 inside the combined
    // port settings. Returns the bytes written, not an offset. Enabled, the value is 1 + 3 * 3 =
    // 10 bytes and the container 14.
    bool on = arg_n(a, n, i) != 0;
    head(f, at, 0xC7, 0x0013, on ? 10 : 1);
    f[at + 4] = uint8_t(arg_n(a, n, i));
    // When disabled, the container ends after the enable byte and the three rate arguments are
    // ignored.
    if (!on) return 5;
    put24(f + at + 5, arg_n(a, n, i + 1));
    put24(f + at + 8, arg_n(a, n, i + 2));
    put24(f + at + 11, arg_n(a, n, i + 3));
    return 14;
}
int enc_policy(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    return int(at + put_policing(f, at, a, n, 0));
}
// Downstream rate limit: enable, CIR, PIR.
int enc_ds_rate(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    // Enabled, the value is the enable byte and two 24-bit rates, 1 + 3 + 3 = 7; disabled, it is
    // the enable byte alone.
    bool on = arg_n(a, n, 0) != 0;
    head(f, at, 0xC7, 0x0016, on ? 7 : 1);
    f[at + 4] = uint8_t(arg_n(a, n, 0));
    if (!on) return int(at + 5);
    put24(f + at + 5, arg_n(a, n, 1));
    put24(f + at + 8, arg_n(a, n, 2));
    return int(at + 11);
}
// Port settings in one frame: pause, policing (4 args), tag strip, max groups, PHY admin,
// auto-negotiation admin.
int enc_portinfo_set(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    // Six containers follow each other and `at` moves past each one. Policing takes 14 bytes or 5,
    // so the later containers shift, but its four arguments keep positions 1 to 4 even when it is
    // off. In all 45 bytes are added with policing on and 36 with it off.
    head(f, at, 0xC7, 0x0012, 1);
    f[at + 4] = uint8_t(arg_n(a, n, 0));
    at += 5;
    at += put_policing(f, at, a, n, 1);
    head(f, at, 0xC7, 0x0042, 1);
    f[at + 4] = uint8_t(arg_n(a, n, 5));
    at += 5;
    head(f, at, 0xC7, 0x0045, 1);
    f[at + 4] = uint8_t(arg_n(a, n, 6));
    at += 5;
    head(f, at, 0x09, 0x0005, 4);
    sdk_link::put32(f + at + 4, arg_n(a, n, 7));
    at += 8;
    head(f, at, 0x09, 0x000C, 4);
    sdk_link::put32(f + at + 4, arg_n(a, n, 8));
    return int(at + 8);
}
// Multicast VLANs: operation, list of u16 VLANs (p, len = count).
int enc_mc_vlan(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    uint8_t op = uint8_t(arg_n(a, n, 0));
    f[at + 4] = op;
    // Operation 2 sends the operation byte alone; a list passed with it is ignored.
    if (op == 2) {
        head(f, at, 0xC7, 0x0041, 1);
        return int(at + 5);
    }
    const uint8_t *v = arg_p(a, n, 1);
    uint32_t cnt = v ? arg_len(a, n, 1) : 0;
    // The list is measured before the first VLAN is copied, so one that is too long is refused
    // whole rather than cut.
    if (at + 5 + 2 * cnt > kLimit) return too_long(at + 5 + 2 * cnt);
    for (uint32_t i = 0; i < cnt; i++) {
        // The list is in host order and may be unaligned, hence the memcpy; put16 then writes
        // network order.
        uint16_t x;
        memcpy(&x, v + 2 * i, 2);
        sdk_link::put16(f + at + 5 + 2 * i, x);
    }
    // The width counts the operation byte and two bytes per VLAN: three VLANs give 7, and the
    // container ends at at + 11.
    uint8_t w = uint8_t((2 * cnt + 1) & 0xFF);
    head(f, at, 0xC7, 0x0041, w);
    return int(at + 4 + w);
}
// Multicast tag strip: mode, pairs {u16 multicast VLAN, u16 user VLAN} (p, len = pairs).
int enc_tagstrip(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    uint8_t mode = uint8_t(arg_n(a, n, 0));
    const uint8_t *v = arg_p(a, n, 1);
    uint32_t cnt = v ? arg_len(a, n, 1) : 0;
    f[at + 4] = mode;
    f[at + 5] = uint8_t(cnt);
    // Only mode 2 carries the pair list. For other modes the container's width is 1, which covers
    // the mode byte alone.
    if (mode != 2) {
        head(f, at, 0xC7, 0x0042, 1);
        return int(at + 7);
    }
    if (at + 7 + 4 * cnt > kLimit) return too_long(at + 7 + 4 * cnt);
    head(f, at, 0xC7, 0x0042, uint8_t(4 * cnt + 2));
    for (uint32_t i = 0; i < cnt; i++) {
        uint16_t x, y;
        memcpy(&x, v + 4 * i, 2);
        memcpy(&y, v + 4 * i + 2, 2);
        // the first 16 pairs go out in network order, later ones as given
        if (i < 16) {
            sdk_link::put16(f + at + 6 + 4 * i, x);
            sdk_link::put16(f + at + 8 + 4 * i, y);
        } else {
            memcpy(f + at + 6 + 4 * i, v + 4 * i, 4);
        }
    }
    return int(at + 7 + 4 * cnt);
}

// Reads a host-order u16 at any alignment. There is no bounds check, so the caller must know that
// off + 2 lies within the record.
uint16_t rec16(const uint8_t *r, uint32_t off) {
    uint16_t v;
    memcpy(&v, r + off, 2);
    return v;
}

// VLAN mode: mode, record (p, len).
int enc_vlan(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    uint32_t mode = arg_n(a, n, 0);
    const uint8_t *r = arg_p(a, n, 1);
    uint32_t rlen = arg_len(a, n, 1);
    // The record is required even for mode 0, which takes nothing from it.
    if (!r) {
        cs_printf("invalid data\n");
        return -1;
    }
    if (mode >= 5) {
        cs_printf("invalid vlan mode %d\n", mode);
        return -1;
    }
    // Words beyond the record's end read as 0. Modes 2 and 4 stop at a zero word, so a short
    // record simply ends their list early.
    auto w16 = [&](uint32_t off) { return off + 2 <= rlen ? rec16(r, off) : uint16_t(0); };
    uint8_t *v = f + at + 4;
    v[0] = uint8_t(mode);
    uint32_t w = 1;
    // Mode 0 sends only the mode byte. The other modes begin with the two words at record offsets
    // 5 and 7, which brings the width to 5 before any list.
    if (mode >= 1) {
        sdk_link::put16(v + 1, w16(5));
        sdk_link::put16(v + 3, w16(7));
        w = 5;
    }
    if (mode == 2) {
        // Up to 16 entries of four words are packed until one has a zero second or fourth word.
        // Two valid entries give a width of 5 + 16 = 21.
        for (uint32_t i = 0; i < 16; i++) {
            uint32_t b = 9 + 8 * i;
            if (w16(b + 2) == 0 || w16(b + 6) == 0) break;
            for (uint32_t k = 0; k < 4; k++) sdk_link::put16(v + w + 2 * k, w16(b + 2 * k));
            w += 8;
        }
    } else if (mode == 3) {
        uint16_t tables = w16(9);
        sdk_link::put16(v + w, tables);
        w += 2;
        uint32_t off = 11;
        for (uint32_t t = 0; t < tables; t++) {
            uint16_t cnt = w16(off);
            // A table takes a count word and 1 + cnt pairs of 4 bytes, so 6 + 4 * cnt in both
            // record and container. It is tested before anything of it is written, so a table goes
            // in whole or not at all. With w at 7, a count of 28 ends at 125 and fits, while 30
            // would end at 133 and stops the loop.
            if (w + 6 + 4u * cnt > 127 || off + 6 + 4u * cnt > rlen) break; // one container
            sdk_link::put16(v + w, cnt);
            off += 2;
            w += 2;
            // One pair stands ahead of the counted ones, hence 1 + cnt rounds; a count of 0 still
            // sends one pair.
            for (uint32_t k = 0; k < 1u + cnt; k++) {
                sdk_link::put16(v + w, w16(off));
                sdk_link::put16(v + w + 2, w16(off + 2));
                w += 4;
                off += 4;
            }
        }
    } else if (mode == 4) {
        // Each 8-byte slot holds two pairs, and a zero second word in either half ends the list. A
        // full slot followed by a half-filled one gives a width of 5 + 8 + 4 = 17.
        for (uint32_t i = 0; i < 8; i++) {
            uint32_t b = 9 + 8 * i;
            if (w16(b + 2) == 0) break;
            sdk_link::put16(v + w, w16(b));
            sdk_link::put16(v + w + 2, w16(b + 2));
            w += 4;
            if (w16(b + 6) == 0) break;
            sdk_link::put16(v + w, w16(b + 4));
            sdk_link::put16(v + w + 2, w16(b + 6));
            w += 4;
        }
    }
    // Written last because the width depends on how many entries the loops accepted.
    head(f, at, 0xC7, 0x0021, uint8_t(w));
    return int(at + 4 + w);
}

// Classification: the caller's rule record (p, len), changed in place as it is converted.
int enc_classif_any(uint8_t *f, uint32_t at, const ctc_arg *a, size_t n, bool v6) {
    // The const is cast away because the record is also the work buffer: its first four bytes
    // become the container header, and IPv4 rule fields are put into network order in place. A
    // record that has been through here must be filled in again before it is sent again.
    uint8_t *r = const_cast<uint8_t *>(arg_p(a, n, 0));
    uint32_t rlen = arg_len(a, n, 0);
    // Six bytes are the least that can be read: four for the header, then the action and the rule
    // count.
    if (!r || rlen < 6) {
        cs_printf("invalid data\n");
        return -1;
    }
    // Record stride of a rule and size of one entry in it. A slot is 5 leading bytes and room for
    // four entries: 5 + 4 * 8 = 37, or 5 + 4 * 18 = 77 for IPv6.
    const uint32_t slot = v6 ? 77 : 37, entry = v6 ? 18 : 8;
    r[0] = 0xC7;
    sdk_link::put16(r + 1, 0x0031);
    uint8_t action = r[4], rules = r[5];
    uint32_t w;
    // Action 2 takes no rules: the container holds the action byte alone.
    if (action == 2) {
        r[3] = 1;
        memcpy(f + at, r, 5);
        return int(at + 5);
    }
    uint32_t out = at + 6;
    if (action == 0) {
        // For action 0 only the first byte of each rule goes out. Three rules give a width of 2 +
        // 3 = 5. The loop also ends where the record does, whatever the rule count says.
        for (uint32_t i = 0; i < rules && 6 + slot * i < rlen; i++) {
            if (out + 1 > kLimit) return too_long(out + 1);
            f[out++] = r[6 + slot * i];
        }
        w = 2 + (out - at - 6);
    } else {
        for (uint32_t i = 0; i < rules; i++) {
            uint8_t *rule = r + 6 + slot * i;
            // A rule whose slot is not wholly inside the record ends the loop, so nothing is read
            // past rlen.
            if (6 + slot * (i + 1) > rlen) break;
            uint32_t m = rule[4];
            // Limits the entries to those the slot can hold, which is four in both forms, so the
            // conversion and the copy stay inside this rule.
            if (5 + m * entry > slot) m = (slot - 5) / entry;
            // The rule's own length byte counts what follows it: three leading bytes and the
            // entries. Two IPv4 entries give 19, and size below adds the two bytes before that
            // point, making 21. Slots have a fixed stride in the record but are packed tightly in
            // the frame.
            rule[1] = uint8_t(m * entry + 3);
            // An IPv4 entry holds a u32 at byte 1 and a u16 at byte 5, both converted here through
            // unaligned copies. IPv6 entries go out as given.
            if (!v6)
                for (uint32_t e = 0; e < m; e++) {
                    uint8_t *en = rule + 5 + e * 8;
                    uint32_t x;
                    uint16_t y;
                    memcpy(&x, en + 1, 4);
                    memcpy(&y, en + 5, 2);
                    sdk_link::put32(en + 1, x);
                    sdk_link::put16(en + 5, y);
                }
            uint32_t size = uint32_t(rule[1]) + 2;
            if (out + size > kLimit) return too_long(out + size);
            memcpy(f + out, rule, size);
            out += size;
        }
        w = 2 + (out - at - 6);
    }
    r[3] = uint8_t(w);
    // The header goes into the frame only now, because r[3] could not be set before the rules were
    // counted.
    memcpy(f + at, r, 6);
    return int(at + 4 + w);
}
int enc_classif(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    return enc_classif_any(f, at, a, n, false);
}
int enc_classif_v6(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    return enc_classif_any(f, at, a, n, true);
}

// LLID queues: eight {u16 queue id, u16 weight} (p), written as given.
int enc_llid_queue(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    const uint8_t *q = arg_p(a, n, 0);
    if (!q) return -1;
    // All eight ids must be 0 to 7, and they are checked before anything is written. This is an
    // LLID request, so epon_request_ctc hands the -1 on to its caller.
    for (uint32_t i = 0; i < 8; i++)
        if (rec16(q, 4 * i) > 7) return -1;
    // The width is the count byte and eight 4-byte queues, 1 + 32 = 33.
    head(f, at, 0xC7, 0x0051, 33);
    f[at + 4] = 8;
    memcpy(f + at + 5, q, 32);
    return int(at + 37);
}

// Multicast control: the input record (p): byte 4 action, 5 control type, 6 entries n, entries
// from 7.
int enc_mc_ctrl(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    const uint8_t *r = arg_p(a, n, 0);
    uint32_t rlen = arg_len(a, n, 0);
    if (!r || rlen < 7) {
        cs_printf("invalid data\n");
        return -1;
    }
    f[at + 4] = r[4];
    // Action 2 sends the action byte alone, so the type and the entries are not examined.
    if (r[4] == 2) {
        head(f, at, 0xC7, 0x0044, 1);
        return int(at + 5);
    }
    uint8_t type = r[5];
    if (type >= 5) {
        cs_printf("invalid mc type %d\n", type);
        return -1;
    }
    // Entries are 24 bytes for type 2, 20 for type 4 and 10 for types 0, 1 and 3. The stride is
    // the same in the record and in the frame.
    uint32_t size = type == 2 ? 24 : type == 4 ? 20 : 10;
    uint32_t cnt = r[6];
    // The constant 29 is 22 + 4 + 3: this request has ONU scope, so no index precedes the
    // container and `at` is 22. Three 10-byte entries give length 59 and width 33.
    uint32_t len = 29 + cnt * size;
    // Refuses a frame that would be too long and also a record too short for the entry count it
    // declares, before any entry is read.
    if (len > kLimit || 7 + cnt * size > rlen) return too_long(len);
    f[at + 5] = type;
    f[at + 6] = uint8_t(cnt);
    for (uint32_t i = 0; i < cnt; i++) {
        const uint8_t *e = r + 7 + i * size;
        uint8_t *o = f + at + 7 + i * size;
        sdk_link::put16(o, rec16(e, 0));
        // Type 2 converts only the first word and copies the other 22 bytes; the other types
        // convert the first two words and copy the rest.
        if (type == 2) {
            memcpy(o + 2, e + 2, 22);
        } else {
            sdk_link::put16(o + 2, rec16(e, 2));
            memcpy(o + 4, e + 4, size - 4);
        }
    }
    head(f, at, 0xC7, 0x0044, uint8_t(3 + cnt * size));
    return int(len);
}

// SLA: operation, scheme, cycle length (caller's order), services (p, len = n) of 10 bytes.
int enc_sla(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    const uint8_t *s = arg_p(a, n, 3);
    uint32_t cnt = s ? arg_len(a, n, 3) : 0;
    // 34 is the 22-byte start, the four header bytes and 8 fixed value bytes. The absolute offsets
    // below rely on this too, so the request must keep its ONU scope, which puts no index in
    // front.
    uint32_t len = 34 + 10 * cnt;
    if (len > kLimit) return too_long(len);
    head(f, at, 0xC7, 0x0006, uint8_t(8 + 10 * cnt));
    f[26] = uint8_t(arg_n(a, n, 0));
    f[27] = uint8_t(arg_n(a, n, 1));
    f[28] = 0;
    uint32_t cyc = arg_n(a, n, 2);
    memcpy(f + 29, &cyc, 4);
    f[33] = uint8_t(cnt);
    for (uint32_t i = 0; i < cnt; i++) {
        const uint8_t *e = s + 10 * i;
        uint8_t *o = f + 34 + 10 * i;
        o[0] = e[0];
        // A service is one byte, four unaligned u16 at offsets 1, 3, 5 and 7, and a last byte.
        // Only the four words are converted.
        for (uint32_t k = 0; k < 4; k++) sdk_link::put16(o + 1 + 2 * k, rec16(e, 1 + 2 * k));
        o[9] = e[9];
    }
    return int(len);
}

int enc_card_reset(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    // Builds its own 0x37 index container with a full 32-bit value. The table gives the request
    // ONU scope, so epon_request_ctc puts no index of its own in front.
    head(f, at, 0x37, 0x0002, 4);
    sdk_link::put32(f + at + 4, arg_n(a, n, 0));
    head(f, at + 8, 0xC9, 0x0401, 0);
    return 38;
}

// Digit map: number of blocks, block number, map (p, len); the frame is always 1052 bytes.
int enc_digit_map(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    const uint8_t *m = arg_p(a, n, 2);
    uint32_t len = m ? arg_len(a, n, 2) : 0;
    // Longer maps are cut to 125 bytes, without an error, so that the width with the two block
    // bytes is at most 127.
    if (len > 125) len = 125;
    head(f, at, 0xC9, 0x006D, uint8_t(len + 2));
    f[at + 4] = uint8_t(arg_n(a, n, 0));
    f[at + 5] = uint8_t(arg_n(a, n, 1));
    if (m) memcpy(f + at + 6, m, len);
    return 1052;
}

int enc_dba_get(const ctc_req_desc *, uint8_t *f, uint32_t, const ctc_arg *, size_t) {
    // The DBA requests have no branch and leaf: their payload starts directly at byte 22, here
    // with a single code byte.
    f[22] = 0;
    return 23;
}
// DBA queue sets: record (p): u8 n, n sets of {u8 bitmap, 8 x u16 threshold}.
int enc_dba_set(const ctc_req_desc *, uint8_t *f, uint32_t, const ctc_arg *a, size_t n) {
    const uint8_t *r = arg_p(a, n, 0);
    uint32_t rlen = arg_len(a, n, 0);
    // A null or empty record counts as zero sets, which still produces a frame.
    uint32_t sets = r && rlen ? r[0] : 0;
    f[22] = 2;
    f[23] = uint8_t(sets + 1);
    uint32_t w = 0;
    // A set takes 1 + 8 * 2 = 17 bytes in the record, whether or not all its thresholds are used.
    // The loop stops at the first set not wholly inside rlen.
    for (uint32_t s = 0; s < sets && 1 + 17 * (s + 1) <= rlen; s++) {
        const uint8_t *q = r + 1 + 17 * s;
        // Only thresholds whose bit is set go out, so a set's size varies: bitmap 0x05 sends the
        // bitmap and thresholds 0 and 2, 5 bytes.
        uint32_t need = 1 + 2 * uint32_t(__builtin_popcount(q[0]));
        if (w + need > 1376) return too_long(24 + w + need);
        f[24 + w++] = q[0];
        for (uint32_t b = 0; b < 8; b++)
            if (q[0] & (1u << b)) {
                sdk_link::put16(f + 24 + w, rec16(q, 1 + 2 * b));
                w += 2;
            }
    }
    return int(24 + w);
}
// Churning: code, key index, key (3 bytes, code 1).
int enc_churning(const ctc_req_desc *, uint8_t *f, uint32_t, const ctc_arg *a, size_t n) {
    f[22] = uint8_t(arg_n(a, n, 0));
    f[23] = uint8_t(arg_n(a, n, 1));
    // Only code 1 carries the key. The frame length is fixed for each case and differs by the
    // three key bytes, 48 against 51.
    if (f[22] != 1) return 48;
    if (const uint8_t *k = arg_p(a, n, 2)) memcpy(f + 24, k, 3);
    return 51;
}
// RTP TIDs: count, prefix (16), digit begin (two u32, converted in the caller's buffer), mode,
// digit length.
int enc_rtp_tid(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    // The width is 1 + 16 + 8 + 1 + 1 = 27. Every field has a fixed offset, so a prefix shorter
    // than 16 bytes does not move the ones after it.
    head(f, at, 0xC7, 0x0065, 27);
    f[at + 4] = uint8_t(arg_n(a, n, 0));
    if (const uint8_t *p = arg_p(a, n, 1)) memcpy(f + at + 5, p, strnlen((const char *)p, 16));
    // The two numbers are rewritten in network order in the caller's own buffer, so the caller
    // must set them again before reusing it for another request.
    if (uint8_t *d = const_cast<uint8_t *>(arg_p(a, n, 2))) {
        uint32_t x, y;
        memcpy(&x, d, 4);
        memcpy(&y, d + 4, 4);
        sdk_link::put32(d, x);
        sdk_link::put32(d + 4, y);
        memcpy(f + at + 21, d, 8);
    }
    f[at + 29] = uint8_t(arg_n(a, n, 3));
    f[at + 30] = uint8_t(arg_n(a, n, 4));
    return int(at + 31);
}
// Storm control: a, b, c, d, rate.
int enc_storm(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    head(f, at, 0xC7, 0x0013, 5);
    // Packs three values into one byte: the first in bits 6 and 7, the second in bits 3 to 5, the
    // third in bits 0 to 2. The values 1, 2, 3 give 64 + 16 + 3 = 0x53. Higher bits of each value
    // are lost.
    f[at + 4] =
        uint8_t((arg_n(a, n, 0) << 6) + ((arg_n(a, n, 1) * 8) & 0x38) + (arg_n(a, n, 2) & 7));
    f[at + 5] = uint8_t(arg_n(a, n, 3));
    put24(f + at + 6, arg_n(a, n, 4));
    return int(at + 9);
}

// The multicast control get asks with the value 3.
int enc_mc_ctrl_get(const ctc_req_desc *, uint8_t *f, uint32_t at, const ctc_arg *, size_t) {
    // Unlike the three-byte gets, this one sends a width and a value.
    head(f, at, 0xC7, 0x0044, 1);
    f[at + 4] = 3;
    return int(at + 5);
}

// Status checks that come after the registration.
int enc_loopdetect(const ctc_req_desc *d, uint8_t *f, uint32_t at, const ctc_arg *a, size_t n) {
    // Serves two table rows and tells them apart by the descriptor's leaf: 0x0018 accepts 0 or 1,
    // the other accepts 1 or 2. A left-out status reads as 0, so it passes only for 0x0018.
    uint32_t st = arg_n(a, n, 0);
    bool looped = d->leaf == 0x0018;
    if (looped ? st > 1 : (st < 1 || st > 2)) {
        cs_printf(looped ? "inv status %d (0/1)\n" : "inv status %d (1/2)\n", st);
        return -1;
    }
    head(f, at, 0xC7, d->leaf, 4);
    sdk_link::put32(f + at + 4, st);
    return int(at + 8 + 4);
}

} // namespace

extern "C" {

#define OC  CTC_REQ_OUI_CTC
#define ON  CTC_REQ_OUI_NSCRTV
#define OG  CTC_REQ_OUI_GAX
// Opcodes for the OAM header. epon_request_ctc also compares against GET to decide whether a
// request without a layout is a bare descriptor.
#define GET 0x01
#define SET 0x03

// Column order: name, OUI, opcode, registered type and leaf, scope, branch, leaf, layout, pad,
// encoder. With an encoder the layout and pad are not used, and branch and leaf matter only if
// that encoder reads them, as enc_loopdetect does with the leaf. Without one, the layout lists the
// arguments in the order the caller must pass them. An "R2" row takes a pointer to two bytes sent
// as they are, a "W" row takes a number.
const ctc_req_desc ctc_req_table[] = {
    // ONU-wide variables
    {"epon_request_nscrtv_onu_eth_max_mac_cnt_set", ON, SET, 12, 0x2003, CTC_SCOPE_ONU, 0xC7,
     0x2003, "R2", 0, nullptr},
    {"epon_request_nscrtv_onu_eth_mac_tbl_set", ON, SET, 12, 0x2002, CTC_SCOPE_ONU, 0xC7, 0x2002,
     "R2", 0, nullptr},
    {"epon_request_nscrtv_onu_isolate_mode_set", ON, SET, 12, 0x2001, CTC_SCOPE_ONU, 0xC7, 0x2001,
     "B", 0, nullptr},
    {"epon_request_nscrtv_onu_get", ON, GET, 13, CTC_LEAF_ASKED, CTC_SCOPE_ONU, 0, 0, "", 0,
     enc_get},
    {"epon_request_gax_onu_isolate_mode_set", OG, SET, 10, 0x0102, CTC_SCOPE_ONU, 0xC7, 0x0102, "B",
     0, nullptr},
    {"epon_request_gax_onu_catv_admin_ctrl_set", OG, SET, 10, 0x0101, CTC_SCOPE_ONU, 0xC7, 0x0101,
     "B", 0, nullptr},
    {"epon_request_gax_onu_get", OG, GET, 11, CTC_LEAF_ASKED, CTC_SCOPE_ONU, 0, 0, "", 0, enc_get},
    {"epon_request_ctc_onu_get", OC, GET, CTC_REG_BY_BRANCH, CTC_LEAF_ASKED, CTC_SCOPE_ONU, 0, 0,
     "", 0, enc_get},
    {"epon_request_ctc_onuinfo_get", OC, GET, 2, 0x0001, CTC_SCOPE_ONU, 0, 0, "", 0, enc_onuinfo},
    {"epon_request_ctc_onu_mac_aging_old_set", OC, SET, 1, 0x0019, CTC_SCOPE_ONU, 0xC7, 0x0019, "L",
     0, nullptr},
    {"epon_request_ctc_onu_mac_aging_set", OC, SET, 1, 0x00A4, CTC_SCOPE_ONU, 0xC7, 0x00A4, "L", 0,
     nullptr},
    {"epon_request_ctc_onu_active_pon_set", OC, SET, 1, 0x000B, CTC_SCOPE_ONU, 0xC7, 0x000B, "B", 0,
     nullptr},
    {"epon_request_ctc_onu_holdover_config_set", OC, SET, 1, 0x0008, CTC_SCOPE_ONU, 0xC7, 0x0008,
     "L L", 0, nullptr},
    {"epon_request_ctc_onu_laser_control_set", OC, SET, 1, 0x00A1, CTC_SCOPE_ONU, 0xC7, 0x00A1,
     "L R6 L", 0, nullptr},
    {"epon_request_ctc_onu_laser_control_set_v3", OC, SET, 1, 0x00A1, CTC_SCOPE_ONU, 0xC7, 0x00A1,
     "W R6 L", 0, nullptr},
    {"epon_request_ctc_onu_alarm_config_set", OC, SET, 1, 0x0081, CTC_SCOPE_ONU, 0xC7, 0x0081,
     "W L", 0, nullptr},
    {"epon_request_ctc_onu_alarm_config_get", OC, GET, 2, 0x0081, CTC_SCOPE_ONU, 0xC7, 0x0081, "W",
     0, nullptr},
    {"epon_request_ctc_onu_alarm_threshold_set", OC, SET, 1, 0x0082, CTC_SCOPE_ONU, 0xC7, 0x0082,
     "W L L", 0, nullptr},
    {"epon_request_ctc_onu_alarm_threshold_get", OC, GET, 2, 0x0082, CTC_SCOPE_ONU, 0xC7, 0x0082,
     "W", 0, nullptr},
    {"epon_request_ctc_onu_mc_switch_set", OC, SET, 1, 0x0043, CTC_SCOPE_ONU, 0xC7, 0x0043, "B", 0,
     nullptr},
    {"epon_request_ctc_onu_mc_ctrl_set", OC, SET, 1, 0x0044, CTC_SCOPE_ONU, 0, 0, "", 0,
     enc_mc_ctrl},
    {"epon_request_ctc_onu_mc_ctrl_get", OC, GET, 2, 0x0044, CTC_SCOPE_ONU, 0, 0, "", 0,
     enc_mc_ctrl_get},
    {"epon_request_ctc_onu_mdu_snmp_set", OC, SET, 1, 0x000A, CTC_SCOPE_ONU, 0xC7, 0x000A,
     "B L W W S32 S32 S32", 0, nullptr},
    {"epon_request_ctc_onu_mdu_snmp_set_v6", OC, SET, 1, 0x000A, CTC_SCOPE_ONU, 0xC7, 0x000A,
     "B R16 W W S32 S32 S32", 0, nullptr},
    {"epon_request_ctc_onu_glb_ip_param_set", OC, SET, 1, 0x0009, CTC_SCOPE_ONU, 0xC7, 0x0009,
     "L L L W W B", 0, nullptr},
    {"epon_request_ctc_onu_glb_ip_param_set_v6", OC, SET, 1, 0x0009, CTC_SCOPE_ONU, 0xC7, 0x0009,
     "R16 R16 R16 W W B", 0, nullptr},
    {"epon_request_ctc_onu_sla_set", OC, SET, 1, 0x0006, CTC_SCOPE_ONU, 0, 0, "", 0, enc_sla},
    {"epon_request_ctc_onu_fec_mode_set", OC, SET, 6, 0x013A, CTC_SCOPE_ONU, 0x07, 0x013A, "L", 0,
     nullptr},
    {"epon_request_ctc_onu_llid_ctrl", OC, SET, 3, 0x0202, CTC_SCOPE_ONU, 0xC9, 0x0202, "L", 0,
     nullptr},
    {"epon_request_ctc_onu_fast_leave_admin_ctrl", OC, SET, 3, 0x0048, CTC_SCOPE_ONU, 0xC9, 0x0048,
     "L", 0, nullptr},
    {"epon_request_ctc_onu_iad_oper_set", OC, SET, 3, 0x006C, CTC_SCOPE_ONU, 0xC9, 0x006C, "L", 0,
     nullptr},
    {"epon_request_ctc_mtu_mdu_card_reset", OC, SET, 3, 0x0401, CTC_SCOPE_ONU, 0, 0, "", 0,
     enc_card_reset},
    {"epon_request_ctc_onu_reset", OC, SET, CTC_REG_NONE, 0, CTC_SCOPE_ONU, 0xC9, 0x0001, "", 0,
     nullptr},
    {"epon_request_ctc_onu_voip_global_param_config_set", OC, SET, 1, 0x0062, CTC_SCOPE_ONU, 0xC7,
     0x0062, "B L L L B S32 S32 B W W B", 0, nullptr},
    {"epon_request_ctc_onu_h248_param_config_set", OC, SET, 1, 0x0063, CTC_SCOPE_ONU, 0xC7, 0x0063,
     "W L W L W B B S64 B W B", 0, nullptr},
    {"epon_request_ctc_onu_h248_rtp_tid_info_config_set", OC, SET, 1, 0x0065, CTC_SCOPE_ONU, 0, 0,
     "", 0, enc_rtp_tid},
    {"epon_request_ctc_onu_sip_param_config_set", OC, SET, 1, 0x0067, CTC_SCOPE_ONU, 0xC7, 0x0067,
     "W L W L W L L W L W L W L B W W", 0, nullptr},
    {"epon_request_ctc_onu_fax_modem_config_set", OC, SET, 1, 0x0069, CTC_SCOPE_ONU, 0xC7, 0x0069,
     "B B", 0, nullptr},
    {"epon_request_ctc_sip_digit_map_set", OC, SET, 3, 0x006D, CTC_SCOPE_ONU, 0, 0, "", 0,
     enc_digit_map},
    {"epon_request_ctc_onu_dba_get", OC, 0x0A, 7, 5, CTC_SCOPE_ONU, 0, 0, "", 0, enc_dba_get},
    {"epon_request_ctc_onu_dba_set", OC, 0x0A, 8, 5, CTC_SCOPE_ONU, 0, 0, "", 0, enc_dba_set},
    {"epon_request_ctc_onu_churning_set", OC, 0x09, 8, 0xFFFF, CTC_SCOPE_ONU, 0, 0, "", 0,
     enc_churning},
    // port, PON, LLID and voice-port variables
    {"epon_request_ctc_onu_port_get", OC, GET, CTC_REG_BY_BRANCH, CTC_LEAF_ASKED, CTC_SCOPE_PORT, 0,
     0, "", 0, enc_get},
    {"epon_request_nscrtv_onu_port_get", ON, GET, 13, CTC_LEAF_ASKED, CTC_SCOPE_PORT, 0, 0, "", 0,
     enc_get},
    {"epon_request_gax_onu_port_get", OG, GET, 11, CTC_LEAF_ASKED, CTC_SCOPE_PORT, 0, 0, "", 0,
     enc_get},
    {"epon_request_ctc_onu_voip_port_get", OC, GET, 2, CTC_LEAF_ASKED, CTC_SCOPE_VOIP, 0, 0, "", 0,
     enc_get},
    {"epon_request_ctc_onu_llid_get", OC, GET, 2, CTC_LEAF_ASKED, CTC_SCOPE_LLID, 0, 0, "", 0,
     enc_get},
    {"epon_request_ctc_onu_phyinfo_get", OC, GET, 5, 0x0025, CTC_SCOPE_PORT, 0, 0, "", 0,
     enc_phyinfo},
    {"epon_request_ctc_onu_portinfo_get", OC, GET, 2, 0x0011, CTC_SCOPE_PORT, 0, 0, "", 0,
     enc_portinfo_get},
    {"epon_request_ctc_onu_portinfo_set", OC, SET, 1, 0x0012, CTC_SCOPE_PORT, 0, 0, "", 0,
     enc_portinfo_set},
    {"epon_request_ctc_onu_eth_pause_set", OC, SET, 1, 0x0012, CTC_SCOPE_PORT, 0xC7, 0x0012, "B", 0,
     nullptr},
    {"epon_request_ctc_onu_eth_policy_set", OC, SET, 1, 0x0013, CTC_SCOPE_PORT, 0, 0, "", 0,
     enc_policy},
    {"epon_request_ctc_onu_eth_ds_rate_limit_set", OC, SET, 1, 0x0016, CTC_SCOPE_PORT, 0, 0, "", 0,
     enc_ds_rate},
    {"epon_request_ctc_onu_voip_set", OC, SET, 1, 0x0014, CTC_SCOPE_PORT, 0xC7, 0x0014, "B", 4,
     nullptr},
    {"epon_request_ctc_onu_e1_set", OC, SET, 1, 0x0015, CTC_SCOPE_PORT, 0xC7, 0x0015, "B", 4,
     nullptr},
    {"epon_request_ctc_onu_loopdetect_set", OC, SET, 1, 0x0017, CTC_SCOPE_PORT, 0xC7, 0x0017, "", 0,
     enc_loopdetect},
    {"epon_request_ctc_onu_disable_looped_set", OC, SET, 1, 0x0018, CTC_SCOPE_PORT, 0xC7, 0x0018,
     "", 0, enc_loopdetect},
    {"epon_request_ctc_onu_eth_max_mac_cnt_set", OC, SET, 1, 0x001C, CTC_SCOPE_PORT, 0xC7, 0x001C,
     "W", 0, nullptr},
    {"epon_request_gax_onu_eth_storm_ctrl_set", OG, SET, 10, 0x0013, CTC_SCOPE_PORT, 0, 0, "", 0,
     enc_storm},
    {"epon_request_ctc_onu_neg_restart_set", OC, SET, 4, 0x000B, CTC_SCOPE_PORT, 0x09, 0x000B, "",
     0, nullptr},
    {"epon_request_ctc_onu_neg_admin_ctrl_set", OC, SET, 4, 0x000C, CTC_SCOPE_PORT, 0x09, 0x000C,
     "L", 0, nullptr},
    {"epon_request_ctc_onu_phy_admin_ctrl_set", OC, SET, 4, 0x0005, CTC_SCOPE_PORT, 0x09, 0x0005,
     "L", 0, nullptr},
    {"epon_request_ctc_onu_port_alarm_config_set", OC, SET, 1, 0x0081, CTC_SCOPE_PORT_OR_PON, 0xC7,
     0x0081, "W L", 0, nullptr},
    {"epon_request_ctc_onu_port_alarm_config_get", OC, GET, 2, 0x0081, CTC_SCOPE_PORT_OR_PON, 0xC7,
     0x0081, "W", 0, nullptr},
    {"epon_request_ctc_onu_port_alarm_threshold_set", OC, SET, 1, 0x0082, CTC_SCOPE_PORT_OR_PON,
     0xC7, 0x0082, "W L L", 0, nullptr},
    {"epon_request_ctc_onu_port_alarm_threshold_get", OC, GET, 2, 0x0082, CTC_SCOPE_PORT_OR_PON,
     0xC7, 0x0082, "W", 0, nullptr},
    {"epon_request_ctc_onu_mc_vlan_set", OC, SET, 1, 0x0041, CTC_SCOPE_PORT, 0, 0, "", 0,
     enc_mc_vlan},
    {"epon_request_ctc_onu_mc_tagstrip_set", OC, SET, 1, 0x0042, CTC_SCOPE_PORT, 0, 0, "", 0,
     enc_tagstrip},
    {"epon_request_ctc_onu_mc_maxgrp_set", OC, SET, 1, 0x0045, CTC_SCOPE_PORT, 0xC7, 0x0045, "B", 0,
     nullptr},
    {"epon_request_ctc_onu_vlan_set", OC, SET, 1, 0x0021, CTC_SCOPE_PORT, 0, 0, "", 0, enc_vlan},
    {"epon_request_ctc_onu_classif_set", OC, SET, 1, 0x0031, CTC_SCOPE_PORT, 0, 0, "", 0,
     enc_classif},
    {"epon_request_ctc_onu_classif_set_v6", OC, SET, 1, 0x0031, CTC_SCOPE_PORT, 0, 0, "", 0,
     enc_classif_v6},
    {"epon_request_ctc_onu_llid_queue_config_set", OC, SET, 1, 0x0051, CTC_SCOPE_LLID, 0, 0, "", 0,
     enc_llid_queue},
    {"epon_request_ctc_onu_h248_user_tid_info_set", OC, SET, 1, 0x0064, CTC_SCOPE_VOIP, 0xC7,
     0x0064, "S32", 0, nullptr},
    {"epon_request_ctc_onu_sip_user_config_set", OC, SET, 1, 0x0068, CTC_SCOPE_VOIP, 0xC7, 0x0068,
     "S16 S32 S16", 0, nullptr},
};
// Derived from the table, so a new row needs no change here.
const size_t ctc_req_count = sizeof ctc_req_table / sizeof ctc_req_table[0];

// Matches the whole name, and the first row wins. An unknown name gives null, which
// epon_request_ctc turns into the result 1.
const ctc_req_desc *ctc_req_find(const char *name) {
    for (size_t i = 0; i < ctc_req_count; i++)
        if (strcmp(ctc_req_table[i].name, name) == 0) return &ctc_req_table[i];
    return nullptr;
}

// Writes the container that names the addressed port, PON or LLID and returns its size, 5 or 8.
// The short form ignores leaf and b0 and keeps 8 bits of the index. Port 3 is 36 00 01 01 03 in
// the short form and 37 00 01 04 01 00 00 03 in the long one.
static int index_tlv(uint8_t *buf, bool long_form, uint16_t leaf, uint8_t b0, uint32_t index,
                     bool whole) {
    if (!long_form) {
        buf[0] = 0x36;
        sdk_link::put16(buf + 1, 0x0001);
        buf[3] = 1;
        buf[4] = uint8_t(index);
        return 5;
    }
    buf[0] = 0x37;
    sdk_link::put16(buf + 1, leaf);
    buf[3] = 4;
    // Either the index fills all four bytes, or b0, a zero byte and a 16-bit index share them.
    if (whole) {
        sdk_link::put32(buf + 4, index);
    } else {
        buf[4] = b0;
        buf[5] = 0;
        sdk_link::put16(buf + 6, uint16_t(index));
    }
    return 8;
}

// Versions above 0x20 get the long form. An ONU without a record has version 0 and so gets the
// short form.
int epon_build_ctc_port_index(uint16_t device, uint8_t *buf, uint32_t llid_word, uint32_t port) {
    return index_tlv(buf, onu_version(device, llid_word) > 0x20, 0x0001, 0x01, port, false);
}
// Differs from the port index only by 0x02 in the long form; in the short form the two are
// identical.
int epon_build_ctc_voip_index(uint16_t device, uint8_t *buf, uint32_t llid_word, uint32_t port) {
    return index_tlv(buf, onu_version(device, llid_word) > 0x20, 0x0001, 0x02, port, false);
}
// In the long form the PON has a leaf of its own, 0x0004, and a full 32-bit index. In the short
// form it looks the same as a port index.
int epon_build_ctc_pon_index(uint16_t device, uint8_t *buf, uint32_t llid_word, uint32_t index) {
    return index_tlv(buf, onu_version(device, llid_word) > 0x20, 0x0004, 0, index, true);
}
// There is no short form for an LLID, so ONUs up to version 0x20, and those without a record, are
// refused with -1.
int epon_build_ctc_llid_index(uint16_t device, uint8_t *buf, uint32_t llid_word, uint32_t index) {
    if (onu_version(device, llid_word) <= 0x20) {
        cs_printf("inv CTC version \n");
        return -1;
    }
    return index_tlv(buf, true, 0x0003, 0x01, index, false);
}

// Registers the command, builds the header, adds the index container the scope asks for, then the
// body by encoder or layout, and sends. Returns 1 for most failures, -1 when the index cannot be
// built or an LLID encoder refuses, and otherwise the result of the send.
int epon_request_ctc(const ctc_req_desc *d, uint32_t ctx0, uint32_t ctx1, uint32_t device,
                     uint32_t llid_word, uint32_t index, const ctc_arg *args, size_t nargs) {
    if (!d) return 1;
    uint16_t dev = uint16_t(device);
    uint16_t pon = epon_get_pon_id_from_llid(llid_word);
    uint16_t llid = uint16_t(llid_word & 0xFF);
    bool pon_flag = false;
    const ctc_arg *a = args;
    size_t n = nargs;
    // The flag chooses between PON and port index and is not part of the value, so it is dropped
    // from the count before the layout runs: three arguments for "W L" become two. Without
    // arguments the request addresses a port.
    if (d->scope == CTC_SCOPE_PORT_OR_PON) { // the flag is the last argument
        pon_flag = n && a[n - 1].n;
        if (n) n--;
    }
    // The registered instance is the low 8 bits of the index, or 0 for ONU-wide requests, whose
    // index argument is ignored.
    uint8_t inst = d->scope == CTC_SCOPE_ONU ? 0 : uint8_t(index);
    uint8_t type = d->cmd_type;
    uint16_t leaf = d->reg_leaf;
    // For a plain get the caller names the variable, so the registered leaf must come from the
    // arguments. Rows marked by-branch also take their type from it: 5 for branch 0x07, 2 for any
    // other.
    if (d->enc == enc_get) {
        leaf = uint16_t(arg_n(a, n, 1));
        if (type == CTC_REG_BY_BRANCH) type = arg_n(a, n, 0) == 0x07 ? 5 : 2;
    }
    // Registration comes before the send, so the command is already listed when an answer can
    // arrive. If it fails, nothing is sent. CTC_REG_NONE, used by the ONU reset, skips it.
    if (type != CTC_REG_NONE &&
        cs_ctc_oam_add_cmd_into_list(dev, llid, pon, type, leaf, ctx0, ctx1, inst) != 0)
        return 1;
    uint8_t frame[CTC_OAM_FRAME_MAX + 64];
    if (epon_build_ctc_oam_header(dev, pon, d->opcode, frame) != 0) {
        cs_printf("Build ctc OAM header failed \n");
        return 1;
    }
    // Bytes 18 to 20 hold the OUI. The header builder has filled them already, so this must come
    // after it; rows with the CTC OUI keep what it wrote.
    if (d->oui == CTC_REQ_OUI_NSCRTV) memcpy(frame + 18, sdk_oui_nscrtv, 3);
    if (d->oui == CTC_REQ_OUI_GAX) memcpy(frame + 18, sdk_oui_gax, 3);
    int s = 0;
    switch (d->scope) {
    case CTC_SCOPE_PORT: s = epon_build_ctc_port_index(dev, frame + 22, llid_word, index); break;
    case CTC_SCOPE_VOIP: s = epon_build_ctc_voip_index(dev, frame + 22, llid_word, index); break;
    case CTC_SCOPE_PON: s = epon_build_ctc_pon_index(dev, frame + 22, llid_word, index); break;
    case CTC_SCOPE_LLID: s = epon_build_ctc_llid_index(dev, frame + 22, llid_word, index); break;
    case CTC_SCOPE_PORT_OR_PON:
        s = pon_flag ? epon_build_ctc_pon_index(dev, frame + 22, llid_word, index)
                     : epon_build_ctc_port_index(dev, frame + 22, llid_word, index);
        break;
    default: break;
    }
    if (s < 0) return -1; // the registered command expires after its second
    // The body starts at 22 without an index, at 27 after a short one and at 30 after a long one.
    uint32_t at = 22 + uint32_t(s);
    int len;
    if (d->enc) {
        len = d->enc(d, frame, at, a, n);
        if (len < 0) return d->scope == CTC_SCOPE_LLID ? -1 : 1;
    } else if (d->opcode == GET && !d->layout[0]) {
        frame[at] = d->branch;
        sdk_link::put16(frame + at + 1, d->leaf);
        len = int(at + 3);
    } else {
        uint32_t w = layout_width(d->layout);
        head(frame, at, d->branch, d->leaf, uint8_t(w));
        write_layout(d->layout, frame, at + 4, a, n);
        // The pad lengthens the frame but is not counted in the container's width. For a "B" row
        // with pad 4 after a long port index, the width is 1 and the length 30 + 4 + 1 + 4 = 39.
        len = int(at + 4 + w + d->pad);
    }
    if (uint32_t(len) > kLimit) {
        too_long(uint32_t(len));
        return 1;
    }
    return int(olt_app_oam_send(device, pon, llid, frame, uint16_t(len)));
}

// Sends a body made by the caller, without a descriptor and without registering a command. The
// body starts at byte 18, where the other requests have their OUI, so it must bring its own.
// Returns 1 for refused input, otherwise the result of the send.
int epon_request_iop_onu_ctrl(uint32_t device, uint32_t pon, uint32_t llid, const uint8_t *body,
                              uint32_t size) {
    if (!body || !size) {
        cs_printf("invalid oam ptr\n");
        return 1;
    }
    if (size > 1376) {
        cs_printf("invalid OAM size %d\n", size);
        return 1;
    }
    uint8_t frame[CTC_OAM_FRAME_MAX];
    // The header is set by hand here, so the clearing supplies the bytes that are not assigned
    // below, such as byte 15.
    memset(frame, 0, sizeof frame);
    memcpy(frame, sdk_oam_group_addr, 6);
    int32_t chip = epon_index_find_by_device_id(device);
    // The source address is filled in only for chip index 0 or 1 and PON 0 to 3, the range checked
    // before indexing the table; otherwise it stays zero.
    if (chip >= 0 && chip < 2 && pon < 4) memcpy(frame + 6, pon_mac_addr[chip][pon], 6);
    // 0x8809 is the Slow Protocols EtherType and subtype 3 is OAM; two flag bytes follow, then
    // code 0xFE for organization-specific OAM.
    frame[12] = 0x88;
    frame[13] = 0x09;
    frame[14] = 0x03;
    frame[16] = 0x50;
    frame[17] = 0xFE;
    memcpy(frame + 18, body, size);
    uint32_t len = size + 18;
    cs_log_msg(6, CS_MOD_OAM, "IOP OAM frame %d bytes.\n", len);
    for (uint32_t i = 0; i < len; i++) cs_printf(i % 16 == 15 ? "%02x \n" : "%02x ", frame[i]);
    cs_printf("\n");
    return int(olt_app_oam_send(device, pon, llid, frame, uint16_t(len)));
}

} // extern "C"
