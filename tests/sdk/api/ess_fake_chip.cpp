/*
 * Plays the chip for the switch services, so tests can see what they send and choose what they
 * read back. A request is split into key words and value, logged, failed if a test asked for that,
 * and otherwise applied to a store that gets and sets share. Packets take a second path: the build
 * hook keeps a copy of the frame and hands back a one-byte buffer for the send hook to free. This
 * state sits in g_fake, which tests fill before a call and inspect after it.
 */
#include "tests/sdk/api/ess_fake_chip.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/lyr/checked_mutex.h"
#include "sdk/api/sc_api.h"
#include "sdk/api/sdk_op_table.h"

fake_chip g_fake;

// Drops the store as well as the log, frames and planned failures, so a reference obtained from
// rec() dangles afterwards.
void fake_chip::reset() {
    *this = fake_chip{};
}

std::vector<uint8_t> &fake_chip::rec(uint32_t get_opcode, std::vector<uint32_t> keys,
                                     uint32_t size) {
    auto &v = store[{sdk_op_find(get_opcode)->record, keys}];
    if (v.size() < size) v.resize(size);
    return v;
}

std::vector<fake_req> fake_chip::sets(uint32_t opcode) const {
    std::vector<fake_req> out;
    for (const auto &r : log)
        if (r.opcode == opcode) out.push_back(r);
    return out;
}

size_t fake_chip::count(uint32_t opcode) const {
    return sets(opcode).size();
}

namespace {
sc_olt_record g_chip;

// The OS abstraction and the pools the services use, once per test process.
struct sdk_env : testing::Environment {
    void SetUp() override {
        cs_osal_core_init();
        cs_mempool_init(30);
    }
};
const auto *g_env = testing::AddGlobalTestEnvironment(new sdk_env);
} // namespace

lyr::mutex g_info_mutex{"g_info_mutex"};

extern "C" {

uint32_t ess_msg_q;

sdk_link_result cs_ess_sdk_request_ex(const char *, uint32_t, uint32_t set, uint32_t opcode,
                                      uint32_t req_len, uint32_t val_len, void *buf) {
    auto *b = static_cast<uint8_t *>(buf);
    fake_req r{opcode, set, {}, {}};
    for (uint32_t i = 0; i + 4 <= req_len; i += 4) {
        uint32_t w;
        memcpy(&w, b + i, 4);
        r.keys.push_back(w);
    }
    if (set) r.value.assign(b + req_len, b + req_len + val_len);
    // Logged before the failure check, so refused requests count too.
    g_fake.log.push_back(r);
    auto f = g_fake.fail.find(opcode);
    if (f != g_fake.fail.end()) {
        auto t = g_fake.fail_times.find(opcode);
        // With a count of 1, the first request sees 1 > 0 and fails, and the next sees 0 and goes
        // through.
        if (t == g_fake.fail_times.end() || t->second-- > 0) return sdk_link_result(f->second);
    }
    const sdk_op_desc *op = sdk_op_find(opcode);
    std::vector<uint32_t> keys = r.keys;
    // The mask is no part of the address; left in, a later get would miss the value.
    if (op->form == SDK_OP_SET_MASK && !keys.empty()) keys.pop_back();
    auto &v = g_fake.store[{op->record, keys}];
    if (set) {
        // The whole value is stored whatever the mask selects.
        v = r.value;
    } else {
        if (v.size() < val_len) v.resize(val_len);
        memcpy(b + req_len, v.data(), val_len);
    }
    return SDK_LINK_OK;
}

int32_t cs_internal_pkt_build(uint32_t, pkt_descriptor *d, uint8_t **frame, uint32_t *len) {
    g_fake.frames.emplace_back(d->buf[0].data, d->buf[0].data + d->buf[0].len);
    // The copy above must come first, as the sender's buffer may be gone after this.
    if (d->buf[0].release) d->buf[0].release(d->buf[0].data);
    d->buf[0].release = nullptr;
    *frame = static_cast<uint8_t *>(malloc(1));
    *len = 1;
    return 0;
}
int32_t cs_pkt_ether_send(uint8_t *frame, uint32_t) {
    free(frame);
    return 0;
}
void epon_frame_free(uint8_t *frame) {
    free(frame);
}
void cs_mgmt_para_get(uint16_t *, uint16_t *) {}
void cs_mgmt_para_set(uint16_t, uint16_t) {}
void epon_l2ftp_image_ready(epon_l2ftp *, const uint8_t *, uint32_t, const uint8_t *) {}
int32_t epon_device_id_find_by_index(uint32_t index) {
    return index == 0 ? 1 : -1;
}
int32_t epon_index_find_by_device_id(uint32_t device) {
    return device == 1 ? 0 : -1;
}
sc_olt_record *epon_olt_record_find_by_device_id(uint32_t device) {
    if (device != 1) return nullptr;
    g_chip.in_use = 1;
    g_chip.device_id = 1;
    const uint8_t mac[6] = {0x00, 0x0c, 0xd5, 0x00, 0x00, 0x01};
    memcpy(g_chip.mac, mac, 6);
    return &g_chip;
}

} // extern "C"
