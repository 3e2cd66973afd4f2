// Encoders and decoders of the NSM link's messages. Every field goes through one bounded
// writer or reader, so no count or text length can reach past the real end of a message.
#include "platform/lyr/nsm_wire.h"

#include <cstddef>
#include <cstring>

// Translates between the message structs and frames whose numbers go high byte first. An encoder
// skips the eight header bytes, appends the payload field by field and writes the header last,
// when the length is known. Its decoder walks the payload in the same field order. Writer and
// Reader both remember the first failure and ignore later fields, so callers chain fields
// unchecked and take the verdict from finish() or done(). Nothing is kept between calls, and
// buffers belong to the caller.
static_assert(offsetof(nsm_msg_bridge, type) == 17);
static_assert(offsetof(nsm_msg_bridge_vlan, flags) == 4);
static_assert(offsetof(nsm_msg_bridge_vlan, vid) == 6);
static_assert(offsetof(nsm_msg_bridge_vlan, vlan_name) == 8);
static_assert(offsetof(nsm_msg_bridge_vlan, bridge_name) == 25);
static_assert(offsetof(nsm_msg_bridge_vlan_port, ifindex) == 4);
static_assert(offsetof(nsm_msg_bridge_vlan_port, num) == 8);
// num and reserved2 end at byte 12; a pointer with 8-byte alignment then moves to 16.
static_assert(offsetof(nsm_msg_bridge_vlan_port, vid_info) == (sizeof(void *) == 4 ? 12 : 16));
static_assert(sizeof(nsm_msg_epon) == 8 && offsetof(nsm_msg_epon, ifindex) == 4);
static_assert(sizeof(nsm_msg_epon_onu_reg_dereg) == 20);

namespace {

// While ok_ is true, pos_ never exceeds len_, so len_ - pos_ cannot wrap. A buffer shorter than
// the header starts out failed, which keeps that true.
class Writer {
  public:
    Writer(uint8_t *buf, size_t len)
        : buf_(buf), len_(len), pos_(NSM_HEADER_SIZE), ok_(len >= NSM_HEADER_SIZE) {}
    void u8(uint8_t v) { put(&v, 1); }
    void u16(uint16_t v) {
        // Shifting makes the result independent of the host's byte order: 300 (0x012C) goes out as
        // 01 2C.
        uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
        put(b, 2);
    }
    void u32(uint32_t v) {
        uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        put(b, 4);
    }
    void bytes(const void *p, size_t n) { put(p, n); }
    // Text: a length byte, then the characters without NUL; at most max characters.
    void text(const char *s, size_t max) {
        // Looking one character past max tells a full field from a longer one: with max 16, a
        // result of 17 is refused rather than cut short. A null pointer counts as empty text.
        size_t n = s ? strnlen(s, max + 1) : 0;
        if (n > max) {
            ok_ = false;
            return;
        }
        u8(uint8_t(n));
        put(s, n);
    }
    // The NSM_MSG_MAX check also keeps the cast to 16 bits lossless. A return of 0 may leave part
    // of a payload in the buffer.
    size_t finish(uint16_t type, uint32_t vr_id) {
        if (!ok_ || pos_ > NSM_MSG_MAX) return 0;
        nsm_encode_header(buf_, uint16_t(pos_), type, vr_id);
        return pos_;
    }

  private:
    void put(const void *p, size_t n) {
        // Comparing with the space left, instead of adding n to pos_, cannot overflow.
        if (!ok_ || n > len_ - pos_) {
            ok_ = false;
            return;
        }
        // Empty text may come with a null pointer, which must not reach memcpy.
        if (n) memcpy(buf_ + pos_, p, n);
        pos_ += n;
    }
    uint8_t *buf_;
    size_t len_, pos_;
    bool ok_;
};

// After a failure, numeric reads give 0, so a count read too late is 0 and its loop does not run.
// A null payload starts out failed.
class Reader {
  public:
    Reader(const uint8_t *p, size_t len) : p_(p), len_(p ? len : 0), ok_(p != nullptr) {}
    uint8_t u8() {
        uint8_t v = 0;
        get(&v, 1);
        return v;
    }
    uint16_t u16() {
        uint8_t b[2] = {};
        get(b, 2);
        return uint16_t(b[0] << 8 | b[1]);
    }
    uint32_t u32() {
        uint8_t b[4] = {};
        get(b, 4);
        // The casts come before the shifts because a byte promoted to int could overflow when
        // shifted by 24.
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    }
    void bytes(void *out, size_t n) { get(out, n); }
    // Text into out (room for max characters and the NUL); refuses a longer text and an
    // embedded NUL.
    void text(char *out, size_t max) {
        size_t n = u8();
        // Terminated before the checks, so refused text leaves an empty string.
        out[0] = '\0';
        // The length is checked before memchr scans that far: a length byte of 5 with 3 bytes left
        // is refused. An embedded NUL would make the string shorter than its stated length.
        if (!ok_ || n > max || n > len_ - pos_ || memchr(p_ + pos_, 0, n)) {
            ok_ = false;
            return;
        }
        memcpy(out, p_ + pos_, n);
        out[n] = '\0';
        pos_ += n;
    }
    // Gives 0 after a failure as well as at the end; done() tells the two apart.
    size_t remaining() const { return ok_ ? len_ - pos_ : 0; }
    // The whole payload was read and nothing was short.
    int done() const { return ok_ && pos_ == len_ ? 0 : -1; }
    void fail() { ok_ = false; }

  private:
    void get(void *out, size_t n) {
        if (!ok_ || n > len_ - pos_) {
            ok_ = false;
            return;
        }
        memcpy(out, p_ + pos_, n);
        pos_ += n;
    }
    const uint8_t *p_;
    size_t len_, pos_ = 0;
    bool ok_;
};

} // namespace

extern "C" {

void nsm_encode_header(uint8_t *buf, uint16_t total, uint16_t type, uint32_t vr_id) {
    buf[0] = uint8_t(total >> 8);
    buf[1] = uint8_t(total);
    buf[2] = uint8_t(type >> 8);
    buf[3] = uint8_t(type);
    buf[4] = uint8_t(vr_id >> 24);
    buf[5] = uint8_t(vr_id >> 16);
    buf[6] = uint8_t(vr_id >> 8);
    buf[7] = uint8_t(vr_id);
}

// Needs eight readable bytes. The fields are filled in even when the length is refused; the lower
// bound lets a caller subtract the header size without wrapping.
int nsm_decode_header(const uint8_t *buf, struct nsm_msg_header *hdr) {
    Reader r(buf, NSM_HEADER_SIZE);
    hdr->length = r.u16();
    hdr->type = r.u16();
    hdr->vr_id = r.u32();
    if (hdr->length < NSM_HEADER_SIZE || hdr->length > NSM_MSG_MAX) return -1;
    return 0;
}

size_t nsm_encode_register(uint8_t *buf, size_t len, const struct nsm_msg_register *m) {
    Writer w(buf, len);
    // Keeps the loop below inside the services array.
    if (m->num_services > NSM_MAX_SERVICES) return 0;
    w.u16(m->version);
    w.u32(m->protocol);
    w.u16(m->num_services);
    for (unsigned i = 0; i < m->num_services; i++) w.u16(m->services[i]);
    return w.finish(NSM_MSG_REGISTER, 0);
}

int nsm_decode_register(const uint8_t *p, size_t len, struct nsm_msg_register *out) {
    Reader r(p, len);
    out->version = r.u16();
    out->protocol = r.u32();
    out->num_services = r.u16();
    // The first test protects the services array, the second the payload: 3 services need 6 bytes.
    // Surplus bytes are left for done() to refuse.
    if (out->num_services > NSM_MAX_SERVICES || out->num_services * 2u > r.remaining()) return -1;
    for (unsigned i = 0; i < out->num_services; i++) out->services[i] = r.u16();
    return r.done();
}

size_t nsm_encode_vr(uint8_t *buf, size_t len, uint16_t type, uint32_t vr_id,
                     const struct nsm_msg_vr *m) {
    Writer w(buf, len);
    w.text(m->name, NSM_VR_NAMSIZ);
    return w.finish(type, vr_id);
}

int nsm_decode_vr(const uint8_t *p, size_t len, struct nsm_msg_vr *out) {
    Reader r(p, len);
    r.text(out->name, NSM_VR_NAMSIZ);
    return r.done();
}

size_t nsm_encode_if(uint8_t *buf, size_t len, uint16_t type, uint32_t vr_id,
                     const struct nsm_msg_if *m) {
    Writer w(buf, len);
    w.u32(m->ifindex);
    // Any other type carries the index alone, a frame of 8 + 4 = 12 bytes.
    if (type == NSM_MSG_IF_ADD) {
        w.u32(m->flags);
        w.u32(m->mtu);
        w.bytes(m->hw_addr, 6);
        w.text(m->name, NSM_IF_NAMSIZ);
    }
    return w.finish(type, vr_id);
}

int nsm_decode_if(const uint8_t *p, size_t len, struct nsm_msg_if *out) {
    Reader r(p, len);
    memset(out, 0, sizeof *out);
    out->ifindex = r.u32();
    // A truncated index also arrives here with 0 remaining, and done() then returns -1.
    if (r.remaining() == 0) return r.done(); // an interface delete carries the index only
    out->flags = r.u32();
    out->mtu = r.u32();
    r.bytes(out->hw_addr, 6);
    r.text(out->name, NSM_IF_NAMSIZ);
    return r.done();
}

size_t nsm_encode_bridge(uint8_t *buf, size_t len, uint16_t type, uint32_t vr_id,
                         const struct nsm_msg_bridge *m) {
    Writer w(buf, len);
    w.text(m->bridge_name, NSM_BRIDGE_NAMSIZ);
    w.u8(m->type);
    return w.finish(type, vr_id);
}

int nsm_decode_bridge(const uint8_t *p, size_t len, struct nsm_msg_bridge *out) {
    Reader r(p, len);
    memset(out, 0, sizeof *out);
    r.text(out->bridge_name, NSM_BRIDGE_NAMSIZ);
    out->type = r.u8();
    return r.done();
}

size_t nsm_encode_bridge_vlan(uint8_t *buf, size_t len, uint16_t type, uint32_t vr_id,
                              const struct nsm_msg_bridge_vlan *m) {
    Writer w(buf, len);
    w.u16(m->flags);
    w.u16(m->vid);
    w.text(m->vlan_name, NSM_VLAN_NAMSIZ);
    w.text(m->bridge_name, NSM_BRIDGE_NAMSIZ);
    return w.finish(type, vr_id);
}

int nsm_decode_bridge_vlan(const uint8_t *p, size_t len, struct nsm_msg_bridge_vlan *out) {
    Reader r(p, len);
    // The reserved word does not travel, so this clearing is what gives it a value.
    memset(out, 0, sizeof *out);
    out->flags = r.u16();
    out->vid = r.u16();
    r.text(out->vlan_name, NSM_VLAN_NAMSIZ);
    r.text(out->bridge_name, NSM_BRIDGE_NAMSIZ);
    return r.done();
}

size_t nsm_encode_bridge_vlan_port(uint8_t *buf, size_t len, uint16_t type, uint32_t vr_id,
                                   const struct nsm_msg_bridge_vlan_port *m) {
    Writer w(buf, len);
    // A null list is accepted only with a count of 0.
    if (m->num && !m->vid_info) return 0;
    w.u32(m->ifindex);
    w.text(m->bridge_name, NSM_BRIDGE_NAMSIZ);
    w.u16(m->num);
    // The frame limit caps the list: with a 16-character bridge name, 31 bytes precede it, so 2032
    // entries make 4095 bytes and one more makes finish() return 0.
    for (unsigned i = 0; i < m->num; i++) w.u16(m->vid_info[i]);
    return w.finish(type, vr_id);
}

int nsm_decode_bridge_vlan_port(const uint8_t *p, size_t len, struct nsm_msg_bridge_vlan_port *out,
                                uint16_t *vids, size_t max_vids) {
    Reader r(p, len);
    memset(out, 0, sizeof *out);
    out->ifindex = r.u32();
    r.text(out->bridge_name, NSM_BRIDGE_NAMSIZ);
    out->num = r.u16();
    // The count is believed only as far as the bytes that are really there.
    if (out->num * 2u != r.remaining() || out->num > max_vids) return -1;
    // The byte count already matched exactly, so this loop uses up the payload. The decoded
    // message refers to the caller's array and is usable only as long as that array lives.
    for (unsigned i = 0; i < out->num; i++) vids[i] = r.u16();
    out->vid_info = vids;
    return r.done();
}

size_t nsm_encode_epon(uint8_t *buf, size_t len, const struct nsm_msg_epon *m) {
    Writer w(buf, len);
    w.u16(m->flags);
    // Unlike in the VLAN messages, the reserved field is sent here.
    w.u16(m->reserved);
    w.u32(m->ifindex);
    return w.finish(NSM_MSG_EPON_PORT_STATE, 0);
}

int nsm_decode_epon(const uint8_t *p, size_t len, struct nsm_msg_epon *out) {
    Reader r(p, len);
    out->flags = r.u16();
    out->reserved = r.u16();
    out->ifindex = r.u32();
    return r.done();
}

size_t nsm_encode_epon_onu_reg_dereg(uint8_t *buf, size_t len,
                                     const struct nsm_msg_epon_onu_reg_dereg *m) {
    Writer w(buf, len);
    w.u16(m->flags);
    w.u16(m->reserved);
    // Four words after two 16-bit fields give a fixed frame of 8 + 4 + 16 = 28 bytes.
    for (uint32_t v : m->value) w.u32(v);
    return w.finish(NSM_MSG_EPON_ONU_REG_DEREG, 0);
}

int nsm_decode_epon_onu_reg_dereg(const uint8_t *p, size_t len,
                                  struct nsm_msg_epon_onu_reg_dereg *out) {
    Reader r(p, len);
    out->flags = r.u16();
    out->reserved = r.u16();
    // Iterates by reference so that the words land in out; a short payload leaves the missing ones
    // 0 and done() refuses it.
    for (uint32_t &v : out->value) v = r.u32();
    return r.done();
}

} // extern "C"
