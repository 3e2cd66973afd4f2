// The request functions against two boardsim chips over the emulated link: the frames on the
// wire, records set and read back, the OAM send hook, the download and the chips' refusals.
#include <string.h>

#include <map>

#include "sdk/api/sc_api_internal.h"
#include "tests/sdk/api/req_table.h"
#include "tests/sdk/link/harness.h"

using namespace harness;
using namespace harness::shared;
using boardsim::AnswerPolicy;
using boardsim::be32;
using boardsim::Chip;
using boardsim::FrameRecord;
using boardsim::put32;

namespace {

uint32_t dev_of(int chip) {
    return uint32_t(epon_device_id_find_by_index(uint32_t(chip)));
}

const sdk_op_desc *row_of(const std::string &name) {
    for (const auto &r : g_sdk_op_table)
        if (r.form != SDK_OP_NONE && r.form != SDK_OP_HOST && name == r.name) return &r;
    return nullptr;
}

std::vector<FrameRecord> requests_to(int chip, uint32_t opcode) {
    uint16_t port = chip == 0 ? 5002 : 5001;
    return board().frames([&](const FrameRecord &r) {
        return !r.to_host && r.type == 3 && r.msg == 0x04000001 && r.opcode == opcode &&
               r.port == port;
    });
}

TEST(ReqBoard, EveryRequestFunctionPutsItsOpcodeKeyAndLengthsOnTheWire) {
    up();
    // The chip refuses everything with a code of its own: every get comes back at once.
    AnswerPolicy refuse;
    refuse.result = 7;
    board().set_policy(0, boardsim::kAnyOpcode, refuse);
    uint32_t dev = dev_of(0);
    std::vector<uint8_t> rec(2048, 0x5A);
    for (const reqt::Entry &e : reqt::entries()) {
        SCOPED_TRACE(e.name);
        const sdk_op_desc *op = row_of(e.name);
        ASSERT_NE(op, nullptr);
        if (op->opcode == 225) continue; // a chip reset would reboot the chip
        std::vector<uint32_t> w;
        for (uint32_t i = 0; i < op->nwords; i++) {
            uint8_t k = op->words[i];
            w.push_back(k == SDK_KEY_COUNT || k == SDK_KEY_LENGTH ? 2 + i
                        : k == SDK_KEY_ENABLE                     ? 1
                                                                  : 0x01020300u | (i + 1));
        }
        size_t before = requests_to(0, op->opcode).size();
        auto keep = rec;
        EXPECT_EQ(e.call(dev, w.data(), {rec.data()}), 7);
        EXPECT_EQ(rec, keep); // a refused get leaves the record, a set never touches it
        auto sent = requests_to(0, op->opcode);
        ASSERT_EQ(sent.size(), before + 1);
        const auto &f = sent.back().frame;
        uint32_t vlen = op->value_len + (op->value_unit ? op->value_unit * w[op->value_word] : 0);
        bool carries = sdk_op_sends_value(op);
        EXPECT_EQ(be32(&f[36]), dev);
        EXPECT_EQ(be32(&f[56]), op->key_len);
        EXPECT_EQ(be32(&f[60]), carries ? vlen : 0u);
        ASSERT_EQ(f.size(), 64u + op->key_len + (carries ? vlen : 0));
        for (uint32_t i = 0; i < op->nwords; i++) EXPECT_EQ(be32(&f[64 + 4 * i]), w[i]) << i;
    }
    board().clear_policies(0);
    // The channel locks of the tests were released by the refusals.
    uint8_t cfg[12];
    EXPECT_EQ(olt_sys_cfg_get(dev, cfg), 0);
}

TEST(ReqBoard, RecordsSetAreReadBackAndTheCallersRecordStaysInHostOrder) {
    up();
    uint32_t dev = dev_of(1);
    uint8_t cfg[12], back[12];
    for (int i = 0; i < 12; i++) cfg[i] = uint8_t(0x40 + i);
    auto keep = std::vector<uint8_t>(cfg, cfg + 12);
    EXPECT_EQ(olt_sys_cfg_set(dev, 0xFFFFFFFF, cfg), 0);
    EXPECT_EQ(std::vector<uint8_t>(cfg, cfg + 12), keep);
    EXPECT_EQ(olt_sys_cfg_get(dev, back), 0);
    EXPECT_EQ(0, memcmp(cfg, back, 12));
    // Mask -1 travels as FF FF FF FF.
    auto set = requests_to(1, 3).back().frame;
    EXPECT_EQ(be32(&set[64]), 0xFFFFFFFFu);

    uint16_t v = 0;
    EXPECT_EQ(olt_mgmt_mdio_data_set(dev, 3, 4, 0x1234A), 0);
    EXPECT_EQ(olt_mgmt_mdio_data_get(dev, 3, 4, &v), 0);
    EXPECT_EQ(v, 0x234A);
    EXPECT_EQ(olt_mgmt_mdio_data_get(dev, 3, 5, &v), 0);
    EXPECT_EQ(v, 0); // another key, another record

    std::vector<uint8_t> mem(1024), mem_back(1024);
    for (size_t i = 0; i < mem.size(); i++) mem[i] = uint8_t(i * 13);
    EXPECT_EQ(olt_mgmt_mem32_set(dev, 0x1000, 256, mem.data()), 0);
    EXPECT_EQ(olt_mgmt_mem32_get(dev, 0x1000, 256, mem_back.data()), 0);
    EXPECT_EQ(mem, mem_back);

    uint8_t mpcp[32];
    EXPECT_EQ(olt_mpcp_cfg_get(dev, 3, mpcp), 0);
    const uint8_t pon_mac[6] = {0x02, 0x13, 0x25, 0x00, 0x01, 0x13};
    EXPECT_EQ(0, memcmp(mpcp + 18, pon_mac, 6));

    uint8_t mode = 9;
    EXPECT_EQ(olt_auth_whitelist_mode_set(dev, 2, 0x101), 0);
    EXPECT_EQ(olt_auth_whitelist_mode_get(dev, 2, &mode), 0);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(board().with_chip(1, [](const Chip &c) { return c.whitelist_mode[2]; }), 1);
}

TEST(ReqBoard, ChipEnableAndTheOamPathsReachTheBoard) {
    up();
    uint32_t dev = dev_of(1);
    EXPECT_EQ(olt_mgmt_sys_disable(dev), 0);
    EXPECT_FALSE(board().with_chip(1, [](const Chip &c) { return c.sys_enabled; }));
    EXPECT_EQ(olt_mgmt_sys_enable(dev), 0);
    EXPECT_TRUE(board().with_chip(1, [](const Chip &c) { return c.sys_enabled; }));
    auto en = requests_to(1, 270).back().frame;
    EXPECT_EQ(en.size(), 64u); // request and value length 0

    const boardsim::Mac mac = {0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
    board().attach_onu(1, 2, 5, mac);
    auto onu_got = [](size_t n) {
        return board().wait_chip(
            1,
            [n](const Chip &c) {
                for (auto &o : c.onus)
                    if (o.pon == 2 && o.llid == 5) return o.received.size() >= n;
                return false;
            },
            20000);
    };
    // The hook: a packet frame, not a request.
    uint8_t msg[12 + 60];
    uint32_t hdr[3] = {2, 5, 60};
    memcpy(msg, hdr, 12);
    for (int i = 0; i < 60; i++) msg[12 + i] = uint8_t(0xC0 + i);
    EXPECT_EQ(qel_olt_app_oam_send(1, msg), 0);
    ASSERT_TRUE(onu_got(1));
    auto pk = board().frames([](const FrameRecord &r) { return !r.to_host && r.type == 5; });
    ASSERT_FALSE(pk.empty());
    const auto &f = pk.back().frame;
    ASSERT_EQ(f.size(), 97u);
    const uint8_t head[9] = {0, 0, 0, 2, 0, 5, 0, 0x3C, 7};
    EXPECT_EQ(0, memcmp(&f[28], head, 9));
    EXPECT_EQ(0, memcmp(&f[37], msg + 12, 60));
    EXPECT_EQ(qel_olt_app_oam_send(2, msg), 3); // no chip of index 2

    // A packet frame holds at most 1518 bytes: 37 of header and 1481 of data.
    std::vector<uint8_t> a(1000, 1), b(482, 2);
    pkt_descriptor d{};
    d.port = 2;
    d.llid = 5;
    d.buf_num = 2;
    d.buf[0] = {a.data(), 1000, 0, nullptr, 0};
    d.buf[1] = {b.data(), 482, 0, nullptr, 0};
    EXPECT_EQ(olt_pkt_tx(1, &d), -1);
    d.buf[1].len = 481;
    d.flag = 1;
    EXPECT_EQ(olt_pkt_tx(1, &d), 0);
    EXPECT_EQ(d.flag, 0);
    ASSERT_TRUE(onu_got(2));
    EXPECT_TRUE(board().wait_frames(
        [](const std::deque<FrameRecord> &l) {
            for (auto &r : l)
                if (!r.to_host && r.type == 5 && r.frame.size() == 1518) return true;
            return false;
        },
        20000));

    // The SDK's own OAM: request 19.
    EXPECT_EQ(olt_app_oam_send(dev, 2, 5, msg + 12, 60), 0);
    ASSERT_TRUE(onu_got(3));
    auto got = board().with_chip(1, [](const Chip &c) {
        for (auto &o : c.onus)
            if (o.pon == 2 && o.llid == 5) return o.received.back();
        return boardsim::Bytes();
    });
    EXPECT_EQ(got, boardsim::Bytes(msg + 12, msg + 72));
}

// The board finds an LLID's ONU through an index that attach and detach keep: a frame to one
// LLID reaches that ONU alone, after an ONU ahead of it in the chip's list went away and after
// one came back; a broadcast reaches every ONU of the PON.
TEST(ReqBoard, APacketReachesItsLlidsOnuAloneAndABroadcastTheWholePon) {
    up();
    constexpr int kChip = 1;
    constexpr uint16_t kPon = 3;
    const uint16_t llids[] = {1, 2, 3};
    for (uint16_t l : llids) {
        board().detach_onu(kChip, kPon, l);
        boardsim::Mac mac = {0x00, 0x0A, 0x0B, 0x0C, 0x3D, uint8_t(l)};
        ASSERT_EQ(board().attach_onu(kChip, kPon, l, mac), 0);
    }
    auto got = [](uint16_t llid) {
        size_t n = 0;
        board().with_onu(kChip, kPon, llid, [&](const boardsim::Onu &o) { n = o.received.size(); });
        return n;
    };
    uint8_t msg[12 + 60];
    for (int i = 0; i < 60; i++) msg[12 + i] = uint8_t(0x40 + i);
    auto send_to = [&](uint16_t llid) {
        uint32_t hdr[3] = {kPon, llid, 60};
        memcpy(msg, hdr, 12);
        return qel_olt_app_oam_send(kChip, msg);
    };
    auto all_got = [&](std::map<uint16_t, size_t> want) {
        return eventually([&] {
            for (auto &w : want)
                if (got(w.first) != w.second) return false;
            return true;
        });
    };
    // The first ONU of the PON leaves: the others move up in the chip's list.
    board().detach_onu(kChip, kPon, 1);
    size_t two = got(2), three = got(3);
    ASSERT_EQ(send_to(3), 0);
    EXPECT_TRUE(all_got({{2, two}, {3, three + 1}}));
    ASSERT_EQ(send_to(2), 0);
    EXPECT_TRUE(all_got({{2, two + 1}, {3, three + 1}}));
    // One to the LLID that left reaches nobody; its frame in the board's log says it was taken.
    auto taken_for = [](uint16_t llid) {
        return board()
            .frames([llid](const FrameRecord &r) {
                return !r.to_host && r.type == 5 && r.port == 5001 && r.frame.size() >= 34 &&
                       boardsim::be16(&r.frame[30]) == kPon && boardsim::be16(&r.frame[32]) == llid;
            })
            .size();
    };
    size_t taken = taken_for(1);
    ASSERT_EQ(send_to(1), 0);
    EXPECT_TRUE(eventually([&] { return taken_for(1) > taken; }));
    EXPECT_TRUE(all_got({{2, two + 1}, {3, three + 1}}));
    // It comes back at the end of the list, and a broadcast reaches all three.
    boardsim::Mac mac = {0x00, 0x0A, 0x0B, 0x0C, 0x3D, 1};
    ASSERT_EQ(board().attach_onu(kChip, kPon, 1, mac), 0);
    size_t one = got(1);
    ASSERT_EQ(send_to(1), 0);
    EXPECT_TRUE(all_got({{1, one + 1}, {2, two + 1}, {3, three + 1}}));
    ASSERT_EQ(send_to(0xFFFF), 0);
    EXPECT_TRUE(all_got({{1, one + 2}, {2, two + 2}, {3, three + 2}}));
    for (uint16_t l : llids) board().detach_onu(kChip, kPon, l);
}

// The chip keeps the answers of its last 1024 requests by request id: a request that comes
// again with an id among them is answered with the same bytes and not run again; one whose id
// is older than that runs afresh. The board builds a new answer where the oldest one was kept.
TEST(ReqBoard, ARepeatedRequestIdIsAnsweredAsBeforeUntil1024OthersCameAfterIt) {
    up();
    constexpr uint32_t kOpcode = 0x7A01; // no row of the table: stored under the key as it is
    constexpr uint32_t kFirst = 0x7F000000;
    const uint32_t dev = dev_of(0);
    const uint8_t chip0[6] = {0x02, 0x13, 0x25, 0x00, 0x00, 0x00};
    // A set of one key word and one value word, as the host's link sends it.
    auto send_set = [&](uint32_t id, uint32_t key, uint32_t value) {
        uint8_t *f = epon_frame_alloc(chip0, chip0, EPON_FRAME_MSG, 0, 0);
        ASSERT_NE(f, nullptr);
        put32(f + 28, 0x04000001);
        put32(f + 32, id);
        put32(f + 36, dev);
        memset(f + 40, 0, 12);
        put32(f + 52, kOpcode);
        put32(f + 56, 4);
        put32(f + 60, 4);
        put32(f + 64, key);
        put32(f + 68, value);
        ASSERT_EQ(cs_pkt_ether_send(f, 72), 0);
    };
    auto answers_to = [](uint32_t id) {
        return board().frames([id](const FrameRecord &r) {
            return r.to_host && r.type == 3 && r.msg == 0x04000002 && r.seq == id;
        });
    };
    auto stored = [&](uint32_t key) {
        uint32_t v = 0;
        Bytes name(4);
        put32(name.data(), key);
        board().wait_chip(
            0,
            [&](const Chip &c) {
                auto it = c.store.find({0x10000 | kOpcode, name});
                v = it == c.store.end() || it->second.size() < 4 ? 0 : be32(it->second.data());
                return true;
            },
            0);
        return v;
    };
    send_set(kFirst, 1, 0xA);
    ASSERT_TRUE(eventually([&] { return answers_to(kFirst).size() == 1; }));
    EXPECT_EQ(stored(1), 0xAu);
    // The same id again, with another value: the first answer, and the set not run again.
    send_set(kFirst, 1, 0xB);
    ASSERT_TRUE(eventually([&] { return answers_to(kFirst).size() == 2; }));
    auto two = answers_to(kFirst);
    EXPECT_EQ(two[0].frame, two[1].frame);
    EXPECT_EQ(stored(1), 0xAu);
    // 1023 newer requests keep it; the 1024th makes it the oldest one forgotten.
    for (uint32_t i = 1; i <= 1024; i++) {
        send_set(kFirst + i, 2, i);
        if (i % 32 == 0 || i == 1023) {
            ASSERT_TRUE(eventually([&] { return answers_to(kFirst + i).size() == 1; })) << i;
        }
        if (i == 1023) {
            send_set(kFirst, 1, 0xB);
            ASSERT_TRUE(eventually([&] { return answers_to(kFirst).size() == 3; }));
            EXPECT_EQ(stored(1), 0xAu);
        }
    }
    EXPECT_EQ(stored(2), 1024u);
    send_set(kFirst, 1, 0xC);
    ASSERT_TRUE(eventually([&] { return answers_to(kFirst).size() == 4; }));
    EXPECT_EQ(stored(1), 0xCu);
    // A later repeat of the one still kept is answered as it was.
    auto last = answers_to(kFirst + 1024);
    send_set(kFirst + 1024, 2, 7);
    ASSERT_TRUE(eventually([&] { return answers_to(kFirst + 1024).size() == 2; }));
    EXPECT_EQ(answers_to(kFirst + 1024)[1].frame, last[0].frame);
    EXPECT_EQ(stored(2), 1024u);
}

TEST(ReqBoard, ResultsOfTheSenderAndTheChipComeBackUnchanged) {
    up();
    uint32_t dev = dev_of(0);
    uint8_t cfg[12];
    memset(cfg, 0x99, sizeof cfg);
    EXPECT_EQ(olt_sys_cfg_get(0x7777, cfg), 2); // no such chip
    AnswerPolicy p;
    p.result = 0x1F;
    board().set_policy(0, 2, p);
    EXPECT_EQ(olt_sys_cfg_get(dev, cfg), 0x1F);
    EXPECT_EQ(cfg[0], 0x99);
    p = AnswerPolicy();
    p.drop = -1;
    board().set_policy(0, 2, p);
    EXPECT_EQ(olt_sys_cfg_get(dev, cfg), 5);
    EXPECT_EQ(cfg[0], 0x99);
    board().clear_policies(0);
    // Unanswered three times, the chip is found again by a probe.
    EXPECT_TRUE(eventually([&] { return olt_sys_cfg_get(dev, cfg) == 0; }));

    // A download to a registered chip that asked for no image is refused and leaves the
    // channel open; a locked channel refuses with 6.
    uint8_t img[4] = {};
    EXPECT_EQ(olt_mgmt_download(dev, img, 4), -1);
    EXPECT_EQ(olt_sys_cfg_get(dev, cfg), 0);
    sc_olt_record *r = epon_olt_record_find_by_device_id(dev);
    ASSERT_NE(r, nullptr);
    __atomic_store_n(&r->inusing, 1, __ATOMIC_RELEASE);
    EXPECT_EQ(olt_mgmt_download(dev, img, 4), 6);
    EXPECT_EQ(olt_sys_cfg_get(dev, cfg), 6);
    __atomic_store_n(&r->inusing, 0, __ATOMIC_RELEASE);
    uint32_t state = 9;
    EXPECT_EQ(olt_mgmt_state_get(dev, &state), 0);
    EXPECT_EQ(state, 1u);
    EXPECT_EQ(olt_mgmt_state_get(0x7777, &state), 0);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(olt_mgmt_download(0x7777, img, 4), -1);
}

} // namespace
