// Forwarding-table requests: configuration, MAC limits and counters, flushing, single entries,
// walks and batches of search results.
#include <string.h>

#include "sdk/api/sc_api_internal.h"

using sc_api::kWhole;
using sc_api::request;

// Turns forwarding-table calls into chip requests. The macro-made functions pass their words and
// record straight to sc_api::request; the hand-written ones cover other shapes, such as key bytes
// behind the words or a batched answer. The walking gets also copy their record out on
// SDK_LINK_MORE_DATA, so their callers must treat that result as data.
SC_GET(0, olt_l2_fdb_cfg_get, 127, uint8_t)
SC_SET(1, olt_l2_fdb_cfg_set, 128, uint8_t)
SC_GET(1, olt_l2_fdb_port_limit_get, 129, uint32_t)
SC_SETV(1, olt_l2_fdb_port_limit_set, 130, uint32_t)
SC_GET(1, olt_l2_fdb_port_counter_get, 131, uint32_t)
SC_SETV(1, olt_l2_fdb_port_counter_set, 132, uint32_t)
SC_GET(1, olt_l2_fdb_sub_limit_get, 133, uint32_t)
SC_GET(1, olt_l2_fdb_sub_counter_get, 135, uint32_t)
SC_SETV(1, olt_l2_fdb_sub_counter_set, 136, uint32_t)
SC_SET(1, olt_l2_fdb_flush_set, 137, uint8_t)
SC_SET(0, olt_l2_fdb_entry_add, 141, uint8_t)
SC_SET(0, olt_l2_fdb_entry_del, 142, uint8_t)
SC_GET(0, olt_l2_fdb_srch_get, 246, uint8_t)
SC_SET(0, olt_l2_fdb_srch_set, 247, uint8_t)

namespace {

constexpr uint32_t kEntry = 24, kMac = 6;

struct batch {
    uint32_t n;
    uint16_t *head, *count;
    uint8_t *entries;
};

// Runs before request returns, so the batch can live on the caller's stack. The value starts with
// two 16-bit fields, head and count, and the entries follow from offset 4.
void batch_out(const uint8_t *v, uint32_t, void *ctx) {
    auto *b = static_cast<batch *>(ctx);
    uint16_t cnt;
    memcpy(b->head, v, 2);
    memcpy(&cnt, v + 2, 2);
    *b->count = cnt;
    // The chip may report more than was asked for; only n entries have room.
    uint32_t take = cnt < b->n ? cnt : b->n;
    // With n = 8 and a reported count of 10, take is 8 and 192 bytes are copied, while *count
    // still says 10.
    memcpy(b->entries, v + 4, size_t(take) * kEntry);
}

} // namespace

extern "C" {

// The last argument is not sent.
int32_t olt_l2_fdb_sub_limit_set(uint32_t device_id, uint32_t sub, uint32_t limit, uint32_t) {
    return request(134, device_id, {sub}, {{&limit, 4}});
}

int32_t olt_l2_fdb_table_get(uint32_t device_id, uint32_t k1, uint16_t *head, uint8_t *entry) {
    sc_api::extra x;
    x.walk = true;
    return request(138, device_id, {k1}, {{head, 2}, {entry, kEntry}}, x);
}

int32_t olt_l2_fdb_adv_get(uint32_t device_id, uint32_t k1, const uint8_t *mac, uint8_t *entry) {
    if (!mac) return SDK_LINK_BAD_ARGUMENT;
    sc_api::extra x;
    // The MAC lands in the key right behind k1, at byte 4.
    x.key_tail = mac;
    x.tail_len = kMac;
    x.walk = true;
    return request(139, device_id, {k1}, {{entry, kWhole}}, x);
}

int32_t olt_l2_fdb_entry_get(uint32_t device_id, const uint8_t *entry, uint8_t *out) {
    if (!entry) return SDK_LINK_BAD_ARGUMENT;
    sc_api::extra x;
    // There are no key words here, so the 24-byte entry starts at key offset 0.
    x.key_tail = entry;
    x.tail_len = kEntry;
    x.walk = true;
    return request(140, device_id, {}, {{out, kWhole}}, x);
}

int32_t olt_l2_fdb_srch_entry_get(uint32_t device_id, uint32_t k1, uint32_t n, uint16_t *head,
                                  uint16_t *count, uint8_t *entries) {
    // request checks only the pointers of value pieces, and this call passes none.
    if (!head || !count || !entries) return SDK_LINK_BAD_ARGUMENT;
    batch b{n, head, count, entries};
    sc_api::extra x;
    x.answer = batch_out;
    x.ctx = &b;
    return request(257, device_id, {k1, n}, {}, x);
}

} // extern "C"
