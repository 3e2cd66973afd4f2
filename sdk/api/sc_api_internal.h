// The one request builder behind every request function, and the shapes that repeat.
#pragma once

#include <initializer_list>

#include "sdk/api/sc_api.h"
#include "sdk/api/sdk_op_table.h"

namespace sc_api {

// The rest of the value, whatever the opcode's row makes its length.
constexpr uint32_t kWhole = 0xFFFFFFFF;

// One piece of the value, in order: a set copies it from p, a get copies the answer to p.
// Every piece's pointer must be non-NULL (a piece of length 0 only checks its pointer).
struct seg {
    const void *p;
    uint32_t len;
};

// A get's answer, whole, for requests that copy it out by its own rule.
typedef void (*answer_fn)(const uint8_t *value, uint32_t value_len, void *ctx);

struct extra {
    const void *key_tail = nullptr; // key bytes behind the words; the rest of the key is zero
    uint32_t tail_len = 0;
    bool walk = false; // a get that copies its answer also on result 3
    answer_fn answer = nullptr;
    void *ctx = nullptr;
};

// Builds the request of this opcode from its row (form, key length, value length), sends it and
// copies a get's answer out. words are the row's key words in key order.
int32_t request(uint32_t opcode, uint32_t device_id, std::initializer_list<uint32_t> words,
                std::initializer_list<seg> value = {}, const extra &x = extra());

// While one is open on a thread, the gets of that thread answer from what the same thread read
// or wrote whole in it: a job that sets a record up reads it back between its own writes, and
// those reads need not cross the link. A set that writes part of a record, or that fails, makes
// the next get of the record ask the chip again. Open only around work that nothing else
// changes the same records under (one LLID's set-up on its key). An inner scope is part of the
// one around it.
class read_scope {
  public:
    read_scope();
    ~read_scope();
    read_scope(const read_scope &) = delete;
    read_scope &operator=(const read_scope &) = delete;

  private:
    bool outer_;
};

// Where requests go: cs_ess_sdk_request_ex; tests put a recorder here.
typedef sdk_link_result (*sender_fn)(const char *name, uint32_t device_id, uint32_t set,
                                     uint32_t opcode, uint32_t req_len, uint32_t val_len,
                                     void *buf);
extern sender_fn g_sender;

} // namespace sc_api

// Request functions of the repeating shapes; n is the number of key words (named k1 ... in
// the definition, whatever the declaration calls them).
#define SC_P0
#define SC_P1 , uint32_t k1
#define SC_P2 SC_P1, uint32_t k2
#define SC_P3 SC_P2, uint32_t k3
#define SC_P4 SC_P3, uint32_t k4
#define SC_P5 SC_P4, uint32_t k5
#define SC_K0
#define SC_K1 k1
#define SC_K2 SC_K1, k2
#define SC_K3 SC_K2, k3
#define SC_K4 SC_K3, k4
#define SC_K5 SC_K4, k5

// get: (device, k1 ... kn, out) -> the whole value into out.
#define SC_GET(n, fn, op, T)                                                                       \
    extern "C" int32_t fn(uint32_t device_id SC_P##n, T *out) {                                    \
        return sc_api::request(op, device_id, {SC_K##n}, {{out, sc_api::kWhole}});                 \
    }
// set, set with mask, mset: (device, k1 ... kn, record).
#define SC_SET(n, fn, op, T)                                                                       \
    extern "C" int32_t fn(uint32_t device_id SC_P##n, const T *in) {                               \
        return sc_api::request(op, device_id, {SC_K##n}, {{in, sc_api::kWhole}});                  \
    }
// action or get without data: (device, k1 ... kn).
#define SC_ACT(n, fn, op)                                                                          \
    extern "C" int32_t fn(uint32_t device_id SC_P##n) {                                            \
        return sc_api::request(op, device_id, {SC_K##n});                                          \
    }
// set of a scalar stored with the width of T: (device, k1 ... kn, value).
#define SC_SETV(n, fn, op, T)                                                                      \
    extern "C" int32_t fn(uint32_t device_id SC_P##n, uint32_t value) {                            \
        T v = T(value);                                                                            \
        return sc_api::request(op, device_id, {SC_K##n}, {{&v, sizeof v}});                        \
    }
