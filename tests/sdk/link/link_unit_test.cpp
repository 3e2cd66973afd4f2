// The link's logic beneath the sockets: image header and TLV, records, slots, frames.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "sdk/link/link.h"

namespace {

struct Runtime {
    Runtime() {
        cs_osal_core_init();
        cs_mempool_init(30);
        cs_timer_init();
        cs_log_init(1024);
    }
};
Runtime rt;

std::vector<uint8_t> image(uint32_t size, uint32_t len, uint32_t cpl, size_t room = 0) {
    std::vector<uint8_t> v(size + room);
    const uint8_t magic[4] = {0x80, 0xFF, 0x75, 0x93};
    memcpy(v.data(), magic, 4);
    for (int i = 0; i < 4; i++) {
        v[20 + i] = uint8_t(len >> (24 - 8 * i));
        v[24 + i] = uint8_t(cpl >> (24 - 8 * i));
    }
    return v;
}

TEST(MifHeader, ChecksInSixtyFourBits) {
    struct Case {
        uint32_t size, len, cpl;
        int32_t want;
    } cases[] = {
        {4124, 0x1000, 0xFFFFEFFF, 0},
        {4125, 0x1000, 0xFFFFEFFF, -1}, // size disagrees
        {4124, 0x1000, 0x1000, -1},     // not a complement
        {4124, 0x1000, 0x0000EFFF, -1}, // bits in neither: not exact either
        {27, 0, 0xFFFFFFFF, -1},        // shorter than the header
        {28, 0, 0xFFFFFFFF, 0},
        {28, 0xFFFFFFE4, 0x1B, -1}, // 28 + L wraps in 32 bits to 0: must not pass
    };
    for (auto &c : cases) {
        auto v = image(c.size < 28 ? 28 : c.size, c.len, c.cpl);
        EXPECT_EQ(cs_mif_check_header(v.data(), c.size), c.want) << c.size << " " << c.len;
    }
    EXPECT_EQ(cs_mif_check_header(nullptr, 28), 1);
    auto bad = image(4124, 0x1000, 0xFFFFEFFF);
    bad[0] = 0;
    EXPECT_EQ(cs_mif_check_header(bad.data(), 4124), -1);
}

TEST(MifHeader, AppendingTheConfigurationTlv) {
    auto v = image(4124, 0x1000, 0xFFFFEFFF, 124);
    std::vector<uint8_t> cfg(100);
    for (size_t i = 0; i < cfg.size(); i++) cfg[i] = uint8_t(i);
    EXPECT_EQ(cs_mif_add_tlv(v.data(), 4124, 0x80000, 0, 100, cfg.data()), 4220u);
    const uint8_t hdr[4] = {0x00, 0x00, 0x10, 0x7C};
    EXPECT_EQ(0, memcmp(&v[20], hdr, 4));
    EXPECT_EQ(cs_mif_check_header(v.data(), 4248), 0);
    const uint8_t *t = &v[4124];
    EXPECT_EQ(t[0], 3);
    EXPECT_EQ(t[19], 100);
    EXPECT_EQ(uint8_t(~t[23]), 100);
    EXPECT_EQ(0, memcmp(t + 24, cfg.data(), 100));
    uint32_t crc = uint32_t(t[8]) << 24 | uint32_t(t[9]) << 16 | uint32_t(t[10]) << 8 | t[11];
    EXPECT_EQ(crc, cs_crc32(cfg.data(), 100));
    // A bad header changes nothing.
    auto b = image(4125, 0x1000, 0xFFFFEFFF, 124);
    auto copy = b;
    EXPECT_EQ(cs_mif_add_tlv(b.data(), 4125, 0x80000, 0, 100, cfg.data()), 0u);
    EXPECT_EQ(b, copy);
}

TEST(CtcOamSlots, AddRemoveFind) {
    EXPECT_EQ(cs_ctc_oam_add_device(7), 0);
    EXPECT_EQ(cs_ctc_oam_add_device(7), -1);
    ASSERT_NE(cs_ctc_oam_find_device(7), nullptr);
    EXPECT_EQ(cs_ctc_oam_find_device(8), nullptr);
    EXPECT_EQ(cs_ctc_oam_remove_device(8), -1);
    EXPECT_EQ(cs_ctc_oam_remove_device(7), 0);
    EXPECT_EQ(cs_ctc_oam_find_device(7), nullptr);
    for (uint16_t d = 0; d < CTC_OAM_DEVICE_MAX; d++)
        ASSERT_EQ(cs_ctc_oam_add_device(uint16_t(100 + d)), 0);
    EXPECT_EQ(cs_ctc_oam_add_device(1), -1); // all 128 taken
    EXPECT_EQ(cs_ctc_oam_remove_device(150), 0);
    EXPECT_EQ(cs_ctc_oam_add_device(1), 0);
    cs_ctc_oam_init_device_list();
}

TEST(EventTable, RegisterUnregister) {
    cs_event_init();
    auto h1 = [](uint16_t, uint32_t, void *, uint32_t) {};
    auto h2 = [](uint16_t, uint32_t, void *, uint32_t) {};
    EXPECT_EQ(olt_evt_reg(6, h1, 0), 0);
    EXPECT_EQ(olt_evt_reg(6, h2, 0), 1);
    EXPECT_EQ(olt_evt_reg(56, h2, 0), 1);
    EXPECT_EQ(olt_evt_unreg(6, h1, 9), 0);
    EXPECT_EQ(g_event_cfg_list[6].handler, +h1);
    EXPECT_EQ(olt_evt_unreg(6, h1, 0), 0);
    EXPECT_EQ(g_event_cfg_list[6].handler, nullptr);
    cs_event_init();
    EXPECT_EQ(cs_event_register(), 0);
    EXPECT_EQ(g_event_cfg_list[7].handler, nullptr);
    EXPECT_NE(g_event_cfg_list[16].handler, nullptr);
    EXPECT_EQ(g_event_cfg_list[53].handler, nullptr);
}

TEST(Records, ChipAndRequestRecords) {
    cs_sdk_core_init(2, 3);
    sc_olt_record *a = epon_olt_record_alloc(), *b = epon_olt_record_alloc();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(epon_olt_record_alloc(), nullptr);
    a->device_id = 5;
    a->index = 1;
    b->device_id = 6;
    EXPECT_EQ(epon_device_id_find_by_index(1), 5);
    epon_olt_record_free(a);
    EXPECT_EQ(epon_device_id_find_by_index(1), -1);
    sc_olt_record *c = epon_olt_record_alloc();
    EXPECT_EQ(c, a);
    EXPECT_EQ(c->device_id, 0u);
    sc_req_record *r1 = epon_req_record_alloc(EPON_MSG_REQ, 0, 1, 2);
    uint32_t id1 = r1->req_id;
    epon_req_record_free(r1);
    sc_req_record *r2 = epon_req_record_alloc(EPON_MSG_REQ, 0, 1, 2);
    EXPECT_EQ(r2, r1);
    EXPECT_GT(r2->req_id, id1);
    EXPECT_EQ(epon_req_record_find(r2->req_id), r2);
    epon_req_record_free(r2);
    EXPECT_EQ(epon_req_record_find(r2->req_id), nullptr);

    // Frames: refusals, and packet frames up to 1518 bytes for a chip with a record.
    EXPECT_EQ(epon_frame_alloc(epon_macaddr_all_olt, epon_macaddr_all_olt, 1, 0, 3), nullptr);
    EXPECT_EQ(epon_frame_alloc(epon_macaddr_all_olt, epon_macaddr_all_olt, 1, 1, 0), nullptr);
    c->device_id = 9;
    static uint8_t data[1481];
    pkt_descriptor d{};
    d.buf_num = 2;
    d.buf[0] = {data, 1000, 0, nullptr, 0};
    d.buf[1] = {data, 482, 0, nullptr, 0};
    uint8_t *f = nullptr;
    uint32_t len = 0;
    EXPECT_EQ(cs_internal_pkt_build(9, &d, &f, &len), -1);
    EXPECT_EQ(len, 1519u);
    d.buf[1].len = 481;
    ASSERT_EQ(cs_internal_pkt_build(9, &d, &f, &len), 0);
    EXPECT_EQ(len, 1518u);
    EXPECT_EQ(f[34], 1481 >> 8);
    epon_frame_free(f);
    EXPECT_EQ(cs_internal_pkt_build(77, &d, &f, &len), 3);
    // Buffers whose lengths wrap a 16-bit sum to something small are still too long.
    struct Wrap {
        uint8_t count;
        uint16_t lens[4];
        uint32_t frame_len;
    } wraps[] = {
        {2, {65535, 2, 0, 0}, 65537u + 37},       // sums to 1 in 16 bits
        {4, {40000, 25536, 100, 1}, 65637u + 37}, // 101
        {4, {65535, 65535, 65535, 1490}, 198095u + 37},
    };
    for (const Wrap &w : wraps) {
        pkt_descriptor big{};
        big.buf_num = w.count;
        for (uint8_t i = 0; i < w.count; i++) big.buf[i] = {data, w.lens[i], 0, nullptr, 0};
        f = nullptr;
        EXPECT_EQ(cs_internal_pkt_build(9, &big, &f, &len), -1) << w.frame_len;
        EXPECT_EQ(len, w.frame_len);
        EXPECT_EQ(f, nullptr);
    }
}

// Every chip record back to free, so that each test starts from an empty table in any order.
void free_all_chip_records() {
    g_info_mutex.lock();
    for (auto &o : sc_node.olt)
        if (o.in_use) epon_olt_record_free(&o);
    g_info_mutex.unlock();
}

TEST(Records, AnEventAcknowledgementWaitsForAChipRecordBeingFreed) {
    cs_sdk_core_init(2, 3);
    free_all_chip_records();
    sc_olt_record *r = epon_olt_record_alloc();
    ASSERT_NE(r, nullptr);
    r->device_id = 7;
    // The hello time-out holds the table's lock while it frees the record: an acknowledgement
    // that started meanwhile must find no chip rather than send with the record's old MAC.
    g_info_mutex.lock();
    std::atomic<int> result{-1};
    std::thread ack([&] { result = epon_olt_seq_num_check(7, 0); });
    // Give the acknowledgement every chance to run past the lock before the record goes.
    for (int i = 0; i < 50 && result.load() < 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    epon_olt_record_free(r);
    g_info_mutex.unlock();
    ack.join();
    EXPECT_EQ(result.load(), 0) << "acknowledged for a record freed under the lock";
    free_all_chip_records();
}

} // namespace
