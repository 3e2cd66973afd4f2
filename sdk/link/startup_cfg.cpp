// The typed start-up configuration that can be appended to a chip image as one TLV: entries
// keyed by two 16-bit halves, serialised behind a 16-byte header with a running CRC.
#include <stdlib.h>

#include "sdk/link/link_internal.h"

using namespace sdk_link;

namespace {

// Holds configuration values in a heap-allocated list and flattens them into one contiguous block
// for a chip image. The typed add functions go through cs_startup_cfg_add_raw_entry, which keeps
// one entry per key pair and keeps entries_len equal to the serialised size of the entries.
// cs_startup_cfg_length turns that total into a buffer size, which matters because
// cs_startup_cfg_store is given no size of its own. cs_mif_add_startup_cfg runs the whole path:
// measure, allocate, store, attach. No function here takes a lock, so threads sharing a
// configuration must serialise their calls.
constexpr uint32_t kMagic = 0xFF938022u;
constexpr uint32_t kVersion = 0x01000000u;

struct key2 {
    uint16_t k1, k2;
};

// The cast needs the list node to be the first member of startup_cfg_entry. Zero means a match, as
// cs_lst_find expects.
int match_entry(cs_node *e, void *key) {
    auto *s = reinterpret_cast<startup_cfg_entry *>(e);
    auto *k = static_cast<key2 *>(key);
    return s->key1 == k->k1 && s->key2 == k->k2 ? 0 : 1;
}

} // namespace

extern "C" {

int sc_startup_cfg_match_entry(cs_node *e, void *key) {
    return match_entry(e, key);
}

startup_cfg *cs_startup_cfg_create(void) {
    auto *c = static_cast<startup_cfg *>(calloc(1, sizeof(startup_cfg)));
    if (!c) return nullptr;
    // Without this comparator cs_lst_find would find nothing, and repeated adds of one key would
    // pile up duplicates.
    cs_lst_init(&c->entries, sc_startup_cfg_match_entry);
    c->crc = 0;
    c->magic = kMagic;
    c->entries_len = 0;
    c->version = kVersion;
    return c;
}

void cs_startup_cfg_destroy(startup_cfg *c) {
    if (!c) return;
    while (cs_node *n = cs_lst_get(&c->entries)) free(n);
    free(c);
}

startup_cfg_entry *cs_startup_cfg_find(startup_cfg *c, uint16_t k1, uint16_t k2) {
    if (!c) return nullptr;
    key2 k{k1, k2};
    return reinterpret_cast<startup_cfg_entry *>(cs_lst_find(&c->entries, &k));
}

int cs_startup_cfg_add_raw_entry(startup_cfg *c, uint16_t k1, uint16_t k2, uint32_t len,
                                 const uint8_t *value) {
    if (!c || (len && !value)) return -1;
    startup_cfg_entry *old = cs_startup_cfg_find(c, k1, k2);
    // An equal length is overwritten in place, so the entry keeps its position in the stored
    // bytes; a changed length moves it to the end.
    if (old && old->len == len) {
        memcpy(old->value, value, len);
        return 0;
    }
    // The new entry is made before the old one goes, so a shortage loses nothing.
    auto *e = static_cast<startup_cfg_entry *>(malloc(sizeof(startup_cfg_entry) + len));
    if (!e) return -1;
    memset(e, 0, sizeof *e);
    e->key1 = k1;
    e->key2 = k2;
    e->len = len;
    if (len) memcpy(e->value, value, len);
    if (old) {
        cs_lst_delete(&c->entries, &old->node);
        // Each entry costs 8 bytes besides its value: two 2-byte keys and a 4-byte length.
        // Replacing a 4-byte value with a 2-byte one takes off 12 and then adds 10.
        c->entries_len -= 8 + old->len;
        free(old);
    }
    cs_lst_add(&c->entries, &e->node);
    c->entries_len += 8 + len;
    return 0;
}

int cs_startup_cfg_add_int_entry(startup_cfg *c, uint16_t k1, uint16_t k2, uint32_t value) {
    uint8_t b[4];
    put32(b, value);
    return cs_startup_cfg_add_raw_entry(c, k1, k2, 4, b);
}

int cs_startup_cfg_add_short_entry(startup_cfg *c, uint16_t k1, uint16_t k2, uint16_t value) {
    uint8_t b[2];
    put16(b, value);
    return cs_startup_cfg_add_raw_entry(c, k1, k2, 2, b);
}

int cs_startup_cfg_add_byte_entry(startup_cfg *c, uint16_t k1, uint16_t k2, uint8_t value) {
    return cs_startup_cfg_add_raw_entry(c, k1, k2, 1, &value);
}

int cs_startup_cfg_del_entry(startup_cfg *c, uint16_t k1, uint16_t k2) {
    startup_cfg_entry *e = cs_startup_cfg_find(c, k1, k2);
    if (!e) return STARTUP_CFG_NO_ENTRY;
    cs_lst_delete(&c->entries, &e->node);
    c->entries_len -= 8 + e->len;
    free(e);
    return 0;
}

// The value pointer leads into the entry itself, so it is good only until that entry is deleted or
// replaced by one of another length.
int cs_startup_cfg_get_raw_entry(startup_cfg *c, uint16_t k1, uint16_t k2, uint32_t *len,
                                 const uint8_t **value) {
    startup_cfg_entry *e = cs_startup_cfg_find(c, k1, k2);
    if (!e) return STARTUP_CFG_NO_ENTRY;
    if (len) *len = e->len;
    if (value) *value = e->value;
    return 0;
}

int cs_startup_cfg_get_int_entry(startup_cfg *c, uint16_t k1, uint16_t k2, int32_t *value) {
    startup_cfg_entry *e = cs_startup_cfg_find(c, k1, k2);
    if (!e) return STARTUP_CFG_NO_ENTRY;
    int32_t v;
    // One byte is read as unsigned but two bytes as signed: a stored 0xFF gives 255, a stored
    // 0xFFFF gives -1.
    switch (e->len) {
    case 1: v = e->value[0]; break;
    case 2: v = int16_t(be16(e->value)); break;
    case 4: v = int32_t(be32(e->value)); break;
    default: return STARTUP_CFG_BAD_LENGTH;
    }
    if (value) *value = v;
    return 0;
}

uint32_t cs_startup_cfg_version(const startup_cfg *c) {
    return c ? c->version : 0;
}

uint32_t cs_startup_cfg_length(const startup_cfg *c) {
    return c ? 16 + c->entries_len : 0;
}

// dst must have room for cs_startup_cfg_length bytes. The CRC covers the 12 header bytes behind it
// and then the entries in list order, but not its own four bytes.
void cs_startup_cfg_store(startup_cfg *c, uint8_t *dst) {
    if (!c || !dst) return;
    // Each serialisation sums from the start: storing twice gives the same bytes.
    uint32_t crc = 0;
    uint8_t h[12];
    put32(h, c->magic);
    put32(h + 4, c->entries_len);
    put32(h + 8, c->version);
    crc = cs_crc32_accumulate(crc, h, 12);
    uint32_t off = 16;
    for (cs_node *n = c->entries.first; n; n = n->next) {
        auto *e = reinterpret_cast<startup_cfg_entry *>(n);
        put16(dst + off, e->key1);
        put16(dst + off + 2, e->key2);
        put32(dst + off + 4, e->len);
        memcpy(dst + off + 8, e->value, e->len);
        crc = cs_crc32_accumulate(crc, dst + off, int32_t(8 + e->len));
        off += 8 + e->len;
    }
    c->crc = crc;
    put32(dst, crc);
    memcpy(dst + 4, h, 12);
}

uint32_t cs_mif_add_startup_cfg(uint8_t *image, uint32_t size, uint32_t id, startup_cfg *c) {
    if (!c || cs_mif_check_header(image, size) != 0) return 0;
    uint32_t n = cs_startup_cfg_length(c);
    auto *data = static_cast<uint8_t *>(malloc(n));
    if (!data) return 0;
    cs_startup_cfg_store(c, data);
    uint32_t rc = cs_mif_add_tlv(image, size, id, c->version, n, data);
    free(data);
    return rc;
}

} // extern "C"
