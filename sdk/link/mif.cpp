// Chip image header check and the appended configuration TLV.
#include "sdk/link/link_internal.h"

using namespace sdk_link;

extern "C" {

int32_t cs_mif_check_header(const uint8_t *image, uint32_t size) {
    static const uint8_t magic[4] = {0x80, 0xFF, 0x75, 0x93};
    if (!image) return 1;
    if (size < 28) return -1;
    if (memcmp(image, magic, 4) != 0) {
        cs_diag("mif magic error!\n");
        return -1;
    }
    uint32_t len = be32(image + 20), cpl = be32(image + 24);
    // The complement must be exact: a word with bits in neither is as wrong as one in both.
    if ((len & cpl) != 0 || (len | cpl) != 0xFFFFFFFFu) {
        cs_diag("mif length xor error!\n");
        return -1;
    }
    if (28 + uint64_t(len) != size) return -1;
    return 0;
}

uint32_t cs_mif_add_tlv(uint8_t *image, uint32_t size, uint32_t id, uint32_t attr, uint32_t len,
                        const uint8_t *data) {
    if (cs_mif_check_header(image, size) != 0) return 0;
    uint64_t l = be32(image + 20);
    uint64_t nl = l + 24 + len;
    if (nl > 0xFFFFFFFFu - 28) return 0;
    uint8_t *t = image + 28 + l;
    if (len) memmove(t + 24, data, len);
    t[0] = 3;
    t[1] = 0;
    put16(t + 2, 0);
    put32(t + 4, id);
    put32(t + 8, cs_crc32(t + 24, int32_t(len)));
    put32(t + 12, attr);
    put32(t + 16, len);
    put32(t + 20, ~len);
    put32(image + 20, uint32_t(nl));
    put32(image + 24, ~uint32_t(nl));
    return uint32_t(nl);
}

} // extern "C"
