// Mutated management frames from a chip's port into the link's dispatcher: hellos, image
// transfer frames, control messages, responses, events and packet frames, one after another, so
// that frames meet the records earlier frames made. Bounds and settings: mutate.h.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mutate.h"
#include "sdk/link/link.h"

namespace {

using epon_wire::put16;
using epon_wire::put32;

const uint8_t kChip[6] = {0x00, 0x13, 0x25, 0x00, 0x00, 0x10};

fuzz::Bytes frame(uint16_t type, const std::vector<std::pair<uint32_t, uint32_t>> &words,
                  size_t len) {
    uint8_t f[256] = {};
    memcpy(f, sc_node.host_mac, 6);
    memcpy(f + 6, kChip, 6);
    f[12] = 0x88;
    f[13] = 0x99;
    memcpy(f + 14, sc_node.host_mac, 6);
    memcpy(f + 20, kChip, 6);
    put16(f + 26, type);
    for (auto &w : words) put32(f + w.first, w.second);
    return fuzz::Bytes(reinterpret_cast<char *>(f), len);
}

TEST(Fuzz, ManagementFrames) {
    cs_osal_core_init();
    cs_mempool_init(30);
    cs_timer_init();
    cs_log_init(1024);
    cs_sdk_core_init(2, 3);
    cs_event_init();
    std::vector<fuzz::Bytes> seeds;
    // A hello naming the host (the chip is then registered), one listing it, its loss.
    {
        fuzz::Bytes h = frame(EPON_FRAME_HELLO, {{28, 0x10}, {40, 7}}, 60);
        memcpy(&h[34], sc_node.host_mac, 6);
        seeds.push_back(h);
        h[32] = 0;
        h[33] = 1;
        seeds.push_back(h);
    }
    seeds.push_back(frame(EPON_FRAME_L2FTP, {{28, 0x00010010}, {34, 9}}, 60));
    seeds.push_back(frame(EPON_FRAME_L2FTP, {{28, 0x00040010}, {34, 9}, {38, 0x00010000}}, 60));
    seeds.push_back(frame(EPON_FRAME_L2FTP, {{28, 0x00050010}, {34, 9}, {38, 1}}, 60));
    seeds.push_back(frame(EPON_FRAME_MSG, {{28, EPON_MSG_CONTROL}, {32, 0xFFFFFFFF}}, 60));
    seeds.push_back(frame(EPON_FRAME_MSG,
                          {{28, EPON_MSG_RSP}, {32, 1}, {36, 0x10}, {44, 12}, {48, 0}, {52, 8}},
                          120));
    seeds.push_back(
        frame(EPON_FRAME_MSG, {{28, EPON_MSG_EVT}, {32, 0}, {36, 0x10}, {40, 5}, {44, 24}}, 120));
    seeds.push_back(frame(EPON_FRAME_PKT, {{28, 0x01000001}, {32, 0x00010010}}, 90));
    uint64_t runs = fuzz::run(seeds, SC_MGMT_FRAME_MAX, [](const fuzz::Bytes &in) {
        uint8_t *f = epon_frame_alloc(epon_macaddr_all_olt, epon_macaddr_all_olt, 1, 0, 0);
        ASSERT_NE(f, nullptr);
        memcpy(f, in.data(), in.size());
        sc_mgmt_frame *b = epon_frame_block(f);
        b->length = uint32_t(in.size());
        b->sock_port = in.size() % 7 == 0 ? 5001 : 5002;
        cs_ess_frame_proc(f); // takes the frame
    });
    EXPECT_GT(runs, seeds.size());
}

} // namespace
