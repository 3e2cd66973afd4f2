// The request builder: every request function is its opcode's row plus its arguments.
#include <stdlib.h>
#include <string.h>

#include "sdk/api/sc_api_internal.h"

namespace sc_api {

sender_fn g_sender = cs_ess_sdk_request_ex;

namespace {

bool set_flag(uint8_t form) {
    return form == SDK_OP_SET || form == SDK_OP_SET_MASK || form == SDK_OP_MSET ||
           form == SDK_OP_ACTION;
}

} // namespace

int32_t request(uint32_t opcode, uint32_t device_id, std::initializer_list<uint32_t> words,
                std::initializer_list<seg> value, const extra &x) {
    const sdk_op_desc *op = sdk_op_find(opcode);
    if (!op || words.size() != op->nwords) return SDK_LINK_BAD_ARGUMENT;
    for (const seg &s : value)
        if (!s.p) return SDK_LINK_BAD_ARGUMENT;
    const uint32_t *w = words.begin();
    uint64_t vlen = op->value_len;
    if (op->value_unit) vlen += uint64_t(op->value_unit) * w[op->value_word];
    bool set = set_flag(op->form);
    bool carries = sdk_op_sends_value(op) != 0;
    uint32_t klen = op->key_len;
    // What one frame cannot carry is refused before anything is allocated or sent.
    if (vlen > SDK_REQ_DATA_MAX || klen + (carries ? vlen : 0) > SDK_REQ_DATA_MAX)
        return SDK_LINK_BAD_ARGUMENT;

    uint8_t *buf = nullptr;
    uint32_t total = klen + uint32_t(vlen);
    if (total) {
        buf = static_cast<uint8_t *>(calloc(1, total));
        if (!buf) return SDK_LINK_NO_MEMORY;
        for (uint32_t i = 0; i < op->nwords; i++) memcpy(buf + 4 * i, &w[i], 4);
        if (x.key_tail)
            memcpy(buf + 4 * op->nwords, x.key_tail,
                   x.tail_len < klen - 4 * op->nwords ? x.tail_len : klen - 4 * op->nwords);
    }
    // Piece lengths: fixed ones as given, the kWhole piece takes what is left.
    uint32_t fixed = 0;
    for (const seg &s : value)
        if (s.len != kWhole) fixed += s.len;
    auto piece_len = [&](const seg &s) {
        return s.len == kWhole ? (fixed < vlen ? uint32_t(vlen) - fixed : 0) : s.len;
    };
    auto walk_value = [&](auto copy) {
        uint32_t off = 0;
        for (const seg &s : value) {
            uint32_t n = piece_len(s);
            if (n > vlen - off) n = uint32_t(vlen) - off;
            if (n) copy(s, buf + klen + off, n);
            off += n;
        }
    };
    if (carries) walk_value([](const seg &s, uint8_t *at, uint32_t n) { memcpy(at, s.p, n); });

    sdk_link_result rc = g_sender(op->name, device_id, set, opcode, klen, uint32_t(vlen), buf);

    if (!carries && vlen && (rc == SDK_LINK_OK || (rc == SDK_LINK_MORE_DATA && x.walk))) {
        if (x.answer)
            x.answer(buf + klen, uint32_t(vlen), x.ctx);
        else
            walk_value([](const seg &s, uint8_t *at, uint32_t n) {
                memcpy(const_cast<void *>(s.p), at, n);
            });
    }
    free(buf);
    return rc;
}

} // namespace sc_api
