// The request builder: every request function is its opcode's row plus its arguments.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "sdk/api/sc_api_internal.h"

namespace sc_api {

sender_fn g_sender = cs_ess_sdk_request_ex;

namespace {

bool set_flag(uint8_t form) {
    return form == SDK_OP_SET || form == SDK_OP_SET_MASK || form == SDK_OP_MSET ||
           form == SDK_OP_ACTION;
}

// The key words that name a record: a set's mask word is not part of the name.
struct record_name {
    uint32_t device = 0;
    uint16_t record = 0;
    uint8_t n = 0;
    uint32_t w[SDK_OP_MAX_WORDS] = {};
    bool operator==(const record_name &o) const {
        return device == o.device && record == o.record && n == o.n &&
               memcmp(w, o.w, sizeof w) == 0;
    }
};

// The kinds of a row's naming words, for matching a get with the sets of its record.
struct name_kinds {
    uint8_t n = 0;
    uint8_t k[SDK_OP_MAX_WORDS] = {};
    bool operator==(const name_kinds &o) const { return n == o.n && memcmp(k, o.k, n) == 0; }
};
name_kinds kinds_of(const sdk_op_desc *op) {
    name_kinds r;
    for (uint32_t i = 0; i < op->nwords; i++)
        if (op->words[i] != SDK_KEY_MASK) r.k[r.n++] = op->words[i];
    return r;
}

// A get that can be answered from the scope: a fixed-length record without key bytes behind the
// words, that a set of the same record and the same naming words writes whole.
bool kept_get(const sdk_op_desc *op) {
    static const std::vector<bool> kept = [] {
        std::vector<bool> v(SDK_OPCODE_COUNT, false);
        for (const sdk_op_desc &g : g_sdk_op_table) {
            if (g.form != SDK_OP_GET || g.tail != SDK_TAIL_NONE || g.value_unit || !g.value_len ||
                g.opcode >= SDK_OPCODE_COUNT)
                continue;
            for (const sdk_op_desc &s : g_sdk_op_table)
                if ((s.form == SDK_OP_SET || s.form == SDK_OP_SET_MASK) && s.record == g.record &&
                    s.tail == SDK_TAIL_NONE && !s.value_unit && s.value_len == g.value_len &&
                    kinds_of(&s) == kinds_of(&g))
                    v[g.opcode] = true;
        }
        return v;
    }();
    return op->opcode < kept.size() && kept[op->opcode];
}

struct kept_record {
    record_name name;
    std::vector<uint8_t> value;
};

struct scope_state {
    std::vector<kept_record> kept;
    kept_record *find(const record_name &n) {
        for (kept_record &k : kept)
            if (k.name == n) return &k;
        return nullptr;
    }
    void keep(const record_name &n, const uint8_t *v, uint32_t len) {
        kept_record *k = find(n);
        if (!k) k = &kept.emplace_back(kept_record{n, {}});
        k->value.assign(v, v + len);
    }
    void forget_record(uint32_t device, uint16_t record) {
        std::erase_if(kept, [&](const kept_record &k) {
            return k.name.device == device && k.name.record == record;
        });
    }
};

thread_local scope_state *t_scope = nullptr;

record_name name_of(const sdk_op_desc *op, uint32_t device_id, const uint32_t *w) {
    record_name r;
    r.device = device_id;
    r.record = op->record;
    for (uint32_t i = 0; i < op->nwords; i++)
        if (op->words[i] != SDK_KEY_MASK) r.w[r.n++] = w[i];
    return r;
}

// A set that writes the whole record: no mask, or the mask of every field.
bool writes_whole(const sdk_op_desc *op, const uint32_t *w) {
    if (op->form == SDK_OP_SET) return true;
    if (op->form != SDK_OP_SET_MASK) return false;
    for (uint32_t i = 0; i < op->nwords; i++)
        if (op->words[i] == SDK_KEY_MASK) return w[i] == 0xFFFFFFFFu;
    return false;
}

} // namespace

read_scope::read_scope() : outer_(t_scope == nullptr) {
    if (outer_) t_scope = new scope_state;
}

read_scope::~read_scope() {
    if (!outer_) return;
    delete t_scope;
    t_scope = nullptr;
}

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

    scope_state *scope = t_scope;
    bool keeps = scope && kept_get(op) && !x.answer && !x.walk;
    if (keeps) {
        if (const kept_record *k = scope->find(name_of(op, device_id, w));
            k && k->value.size() == vlen) {
            memcpy(buf + klen, k->value.data(), vlen);
            walk_value([](const seg &s, uint8_t *at, uint32_t n) {
                memcpy(const_cast<void *>(s.p), at, n);
            });
            free(buf);
            return SDK_LINK_OK;
        }
    }
    // What a whole set writes, taken before the send turns it to network order.
    std::vector<uint8_t> written;
    if (scope && set && carries && writes_whole(op, w)) written.assign(buf + klen, buf + total);

    sdk_link_result rc = g_sender(op->name, device_id, set, opcode, klen, uint32_t(vlen), buf);

    if (scope && set) {
        scope->forget_record(device_id, op->record);
        if (rc == SDK_LINK_OK && !written.empty())
            scope->keep(name_of(op, device_id, w), written.data(), uint32_t(written.size()));
    } else if (keeps && rc == SDK_LINK_OK) {
        scope->keep(name_of(op, device_id, w), buf + klen, uint32_t(vlen));
    }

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
