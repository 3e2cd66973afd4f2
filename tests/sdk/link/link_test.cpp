// The chip link against two boardsim chips in this process: bring-up, requests, events,
// deregistration and malformed frames. Each test starts the board and the link with options
// of its own, so each runs in a process of its own.
#include <unistd.h>

#include <fstream>
#include <string>
#include <tuple>

#include "harness.h"
#include "platform/lyr/lyr.h"

using namespace harness;
using boardsim::AnswerPolicy;
using boardsim::be16;
using boardsim::be32;
using boardsim::Chip;
using boardsim::FrameRecord;
using boardsim::put16;
using boardsim::put32;

namespace {

Bench bench;
boardsim::Board &board() {
    return *bench.board;
}

boardsim::Options fast() {
    boardsim::Options o;
    o.hello_ms = 100;
    o.rrq_ms = 200;
    o.evt_retx_ms = 100;
    return o;
}

// mdio data: key (k1, k2), a u16 value; the chip keeps what a set wrote.
int32_t mdio_set(uint32_t dev, uint32_t k1, uint32_t k2, uint16_t v) {
    uint8_t buf[12];
    memcpy(buf, &k1, 4);
    memcpy(buf + 4, &k2, 4);
    memcpy(buf + 8, &v, 2);
    return cs_ess_sdk_request_ex("mdio_set", dev, 1, 265, 8, 2, buf);
}

int32_t mdio_get(uint32_t dev, uint32_t k1, uint32_t k2, uint16_t *v) {
    uint8_t buf[12] = {};
    memcpy(buf, &k1, 4);
    memcpy(buf + 4, &k2, 4);
    memset(buf + 8, 0xEE, 2);
    int32_t rc = cs_ess_sdk_request_ex("mdio_get", dev, 0, 264, 8, 2, buf);
    memcpy(v, buf + 8, 2);
    return rc;
}

uint32_t dev_of(int chip) {
    return uint32_t(epon_device_id_find_by_index(uint32_t(chip)));
}

LINK_TEST(LinkBringUp, TwoChipsComeUpEventsFlowAndASilentChipIsDeregisteredAndReturns) {
    bench.start(10, fast());
    bench.bring_up();

    // Read requests came first, each answered by a download of the whole image.
    auto rrq = board().frames(
        [](const FrameRecord &r) { return r.to_host && r.type == 2 && r.opcode == 1; });
    EXPECT_GE(rrq.size(), 2u);
    for (int c = 0; c < 2; c++) {
        EXPECT_EQ(board().with_chip(c, [](const Chip &x) { return x.last_image; }), g_drv->image);
        EXPECT_EQ(g_drv->count_status(uint32_t(c), 2), 1);
        // Registered twice: by the first hello, and by the first confirmed one.
        EXPECT_TRUE(g_drv->wait([c] { return g_drv->count_status(uint32_t(c), 1) >= 2; }));
        EXPECT_NE(cs_ctc_oam_find_device(uint16_t(dev_of(c))), nullptr);
    }
    EXPECT_EQ(dev_of(0), 1u);
    EXPECT_EQ(dev_of(1), 2u);

    // The per-chip start-up read every PON's MAC and wrote the event configuration.
    uint8_t mac[6];
    ASSERT_EQ(olt_pon_mac_get_by_mem(1, 3, mac), 0);
    const uint8_t want[6] = {0x02, 0x13, 0x25, 0x00, 0x01, 0x13};
    EXPECT_EQ(0, memcmp(mac, want, 6));
    EXPECT_GE(board().with_chip(0, [](const Chip &x) { return x.requests.at(263); }), 1);
    EXPECT_GE(board().with_chip(0, [](const Chip &x) { return x.requests.at(13); }), 4);
    // The control message was acknowledged before acknowledgements were enabled.
    EXPECT_TRUE(board().with_chip(
        0, [](const Chip &x) { return !x.acks.empty() && x.acks[0] == 0xFFFFFFFF; }));

    // Events: acknowledged 0, 1, 0 and dispatched converted.
    boardsim::Mac onu = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    board().attach_onu(0, 3, 5, onu, 500);
    board().dying_gasp(0, 3, 5);
    ASSERT_TRUE(g_drv->wait([] { return g_drv->alert.size() >= 1 && g_drv->oam.size() >= 1; }));
    {
        std::lock_guard<std::mutex> g(g_drv->mu);
        ASSERT_EQ(g_drv->reg.size(), 1u);
        const uint8_t *p = g_drv->reg[0].second.data();
        uint16_t port, llid, rtt;
        uint32_t st;
        memcpy(&port, p, 2);
        memcpy(&llid, p + 8, 2);
        memcpy(&rtt, p + 10, 2);
        memcpy(&st, p + 16, 4);
        EXPECT_EQ(g_drv->reg[0].first, 0);
        EXPECT_EQ(port, 3);
        EXPECT_EQ(llid, 5);
        EXPECT_EQ(rtt, 500);
        EXPECT_EQ(st, 1u);
        EXPECT_EQ(0, memcmp(p + 2, onu.data(), 6));
    }
    ASSERT_TRUE(board().wait_chip(
        0, [](const Chip &x) { return x.evq.empty(); }, 10000));
    auto acks = board().with_chip(0, [](const Chip &x) { return x.acks; });
    ASSERT_GE(acks.size(), 4u);
    EXPECT_EQ(std::vector<uint32_t>(acks.end() - 3, acks.end()), (std::vector<uint32_t>{0, 1, 0}));

    // A lost acknowledgement: the chip repeats, the host dispatches the repeat again and
    // acknowledges it with the last number it accepted.
    board().ignore_acks(0, 1);
    Bytes lao(4);
    put16(&lao[0], 2);
    put16(&lao[2], 255);
    board().emit_event(0, 10, lao);
    ASSERT_TRUE(g_drv->wait([] { return g_drv->lao.size() >= 2; }));
    EXPECT_GE(board().with_chip(0, [](const Chip &x) { return x.sends.at(10); }), 2);
    ASSERT_TRUE(board().wait_chip(
        0, [](const Chip &x) { return x.evq.empty(); }, 10000));
    acks = board().with_chip(0, [](const Chip &x) { return x.acks; });
    EXPECT_EQ(acks[acks.size() - 1], 1u);
    EXPECT_EQ(acks[acks.size() - 2], 1u);

    // Hello silence: Link-Down, CTC slot removed, record freed; the other chip stays.
    board().pause_hello(1, true);
    ASSERT_TRUE(g_drv->wait([] { return g_drv->count_status(1, 0) >= 1; }));
    // Link-Down is reported before the record is freed, a moment later.
    EXPECT_TRUE(eventually([] { return epon_device_id_find_by_index(1) == -1; }));
    EXPECT_TRUE(eventually([] { return cs_ctc_oam_find_device(2) == nullptr; }));
    EXPECT_EQ(dev_of(0), 1u);
    uint16_t v;
    EXPECT_EQ(mdio_get(2, 0, 0, &v), 2); // no record: refused without sending

    // Hellos again: the chip notices it is not listed, starts over and registers anew.
    board().pause_hello(1, false);
    ASSERT_TRUE(g_drv->wait([] { return g_drv->count_status(1, 1) >= 3; }));
    EXPECT_TRUE(eventually([] { return epon_device_id_find_by_index(1) == 2; }));
    EXPECT_NE(cs_ctc_oam_find_device(2), nullptr);
    ASSERT_TRUE(board().wait_chip(
        1, [](const Chip &x) { return x.registered && x.ctrl_done; }, 20000));
    EXPECT_EQ(mdio_set(2, 1, 2, 0x1234), 0);
    EXPECT_EQ(mdio_get(2, 1, 2, &v), 0);
    EXPECT_EQ(v, 0x1234);
}

// `threads` threads each set and read back `each` registers, alternating between the two chips;
// `reg(i, k)` names the k-th register of thread i. The number of wrong or failed answers.
template <typename Reg> int set_and_get_from_threads(int threads, int each, Reg reg) {
    std::atomic<int> bad{0};
    std::vector<std::thread> t;
    for (int i = 0; i < threads; i++)
        t.emplace_back([i, each, reg, &bad] {
            for (int k = 0; k < each; k++) {
                uint32_t dev = uint32_t(1 + (i + k) % 2);
                auto [a, b] = reg(i, k);
                uint16_t val = uint16_t(i * 1000 + k), got = 0;
                if (mdio_set(dev, a, b, val) != 0 || mdio_get(dev, a, b, &got) != 0 || got != val)
                    bad++;
            }
        });
    for (auto &x : t) x.join();
    return bad.load();
}

LINK_TEST(LinkRequests, ManyThreadsGetTheirOwnAnswersFromBothChips) {
    bench.start(10, fast());
    bench.bring_up();
    EXPECT_EQ(set_and_get_from_threads(24, 40,
                                       [](int i, int k) {
                                           return std::pair<uint32_t, uint32_t>(uint32_t(i),
                                                                                uint32_t(k));
                                       }),
              0);
}

// A board that watches its link after each frame (as the benchmarks run it) answers a stream
// of requests from several threads on both chips, each with its own value, and once the
// traffic ends it blocks again: over a quiet second its thread takes a small part of the
// second, where a watch that never ended would take nearly all of it.
LINK_TEST(LinkRequests, AWatchingBoardAnswersEveryRequestAndSleepsOnceTrafficEnds) {
    boardsim::Options o = fast();
    o.watch_us = boardsim::kWatchUs;
    bench.start(10, o);
    bench.bring_up();
    constexpr int kEach = 150;
    EXPECT_EQ(
        set_and_get_from_threads(
            4, kEach,
            [](int i, int k) { return std::pair<uint32_t, uint32_t>(9, uint32_t(i * kEach + k)); }),
        0);
    lyr_sleep_ms(100);
    uint64_t cpu0 = board().cpu_us(), wall0 = lyr_now_us();
    lyr_sleep_ms(1000);
    uint64_t cpu = board().cpu_us() - cpu0, wall = lyr_now_us() - wall0;
    EXPECT_LT(cpu * 5, wall) << "the board's thread took " << cpu << " us of " << wall;
}

// Answers that come as the requester's waits end: at the end of the first wait (taken in the
// second) and at the end of the last one (the request's result, or a time-out when it comes
// after the requester gave up). Each ends with its own answer or 5, and an answer's post never
// reaches a requester that has already returned.
LINK_TEST(LinkRequests, AnswersAsTheWaitEndsReachOnlyTheirOwnRequester) {
    bench.start(10, fast());
    bench.bring_up();
    constexpr int kThreads = 12;
    const int32_t wait = int32_t(cs_ess_sdk_req_wait_ms());
    for (int i = 0; i < kThreads; i++) ASSERT_EQ(mdio_set(1, 7, uint32_t(i), uint16_t(i + 1)), 0);
    for (int32_t delay : {wait - 3, wait, wait + 3, 3 * wait - 3, 3 * wait, 3 * wait + 3}) {
        board().set_policy(0, 264, AnswerPolicy{.delay_ms = uint32_t(delay)});
        std::atomic<int> bad{0}, answered{0};
        std::vector<std::thread> t;
        for (int i = 0; i < kThreads; i++)
            t.emplace_back([i, &bad, &answered] {
                uint16_t got = 0;
                int32_t rc = mdio_get(1, 7, uint32_t(i), &got);
                if (rc == 0 && got == uint16_t(i + 1))
                    answered++;
                else if (rc != 5)
                    bad++;
            });
        for (auto &x : t) x.join();
        EXPECT_EQ(bad.load(), 0) << delay;
        if (delay < 2 * wait) {
            EXPECT_EQ(answered.load(), kThreads) << delay;
        }
        board().clear_policies(0);
        EXPECT_TRUE(eventually([] { // a chip taken as silent is found again by a probe
            uint16_t x;
            return mdio_get(1, 7, 0, &x) == 0;
        })) << delay;
    }
}

LINK_TEST(LinkRequests, SilentChipCostsThreeSendsAndResultFive) {
    bench.start(10, fast());
    bench.bring_up();
    AnswerPolicy drop;
    drop.drop = -1;
    board().set_policy(0, 264, drop);
    uint16_t v = 0;
    uint64_t t0 = lyr_now_ms();
    EXPECT_EQ(mdio_get(1, 7, 7, &v), 5);
    uint64_t took = lyr_now_ms() - t0;
    auto sent = board().frames([](const FrameRecord &r) {
        return !r.to_host && r.msg == EPON_MSG_REQ && r.opcode == 264;
    });
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].seq, sent[1].seq); // the same request id each time
    EXPECT_EQ(sent[1].seq, sent[2].seq);
    EXPECT_GE(took, 3 * uint64_t(cs_ess_sdk_req_wait_ms()));
    EXPECT_EQ(v, 0xEEEE); // nothing copied

    // The chip is now taken as unreachable: further requests fail at once and go nowhere, but
    // for one probe a period; the first one answered makes the chip reachable again.
    t0 = lyr_now_ms();
    EXPECT_EQ(mdio_set(1, 1, 1, 1), 5);
    EXPECT_LT(lyr_now_ms() - t0, uint64_t(cs_ess_sdk_req_wait_ms()));
    auto sets = [] {
        return board()
            .frames([](const FrameRecord &r) {
                return !r.to_host && r.msg == EPON_MSG_REQ && r.opcode == 265;
            })
            .size();
    };
    EXPECT_EQ(sets(), 0u);
    EXPECT_TRUE(eventually([] { return mdio_set(1, 1, 1, 1) == 0; }));
    EXPECT_EQ(sets(), 1u);
    EXPECT_EQ(mdio_set(1, 1, 1, 1), 0);

    // A dead flash test gives 5 and leaves the channel free.
    board().set_policy(0, 294, drop);
    EXPECT_EQ(cs_ess_sdk_request_ex("flash", 1, 1, 294, 0, 0, nullptr), 5);
    EXPECT_TRUE(eventually([] { return mdio_set(1, 1, 1, 1) == 0; }));

    // A flash test that is accepted keeps the channel until its completion event.
    board().clear_policies(0);
    EXPECT_EQ(cs_ess_sdk_request_ex("flash", 1, 1, 294, 0, 0, nullptr), 0);
    EXPECT_TRUE(eventually([] { return mdio_set(1, 1, 1, 2) == 0; }));
    EXPECT_GE(
        board().with_chip(0, [](const Chip &x) { return x.sends.count(51) ? x.sends.at(51) : 0; }),
        1);
    // A refused one is released by its answer.
    AnswerPolicy fail;
    fail.result = 1;
    board().set_policy(0, 294, fail);
    EXPECT_EQ(cs_ess_sdk_request_ex("flash", 1, 1, 294, 0, 0, nullptr), 1);
    EXPECT_EQ(mdio_set(1, 1, 1, 3), 0);
}

LINK_TEST(LinkRequests, ResultsAndAnswersThatMustNotReachTheCaller) {
    bench.start(10, fast());
    bench.bring_up();
    uint16_t v = 0;
    ASSERT_EQ(mdio_set(1, 4, 4, 0x4242), 0);
    struct Case {
        const char *name;
        AnswerPolicy p;
        int32_t want;
        uint16_t value;
    } cases[] = {
        {"result 3 still carries data", AnswerPolicy{.result = 3}, 3, 0x4242},
        {"result 7 carries nothing", AnswerPolicy{.result = 7}, 7, 0xEEEE},
        {"truncated value", AnswerPolicy{.truncate = 1}, 5, 0xEEEE},
        {"wrong device id", AnswerPolicy{.wrong_device = true}, 5, 0xEEEE},
        {"wrong request id", AnswerPolicy{.wrong_request_id = true}, 5, 0xEEEE},
        {"answer on the other port", AnswerPolicy{.other_port = true}, 5, 0xEEEE},
        {"duplicate answers", AnswerPolicy{.duplicate = 2}, 0, 0x4242},
    };
    for (auto &c : cases) {
        board().set_policy(0, 264, c.p);
        v = 0;
        EXPECT_EQ(mdio_get(1, 4, 4, &v), c.want) << c.name;
        EXPECT_EQ(v, c.value) << c.name;
        if (c.want == 5) { // unanswered: the chip is found again by a probe
            board().clear_policies(0);
            EXPECT_TRUE(eventually([] {
                uint16_t x;
                return mdio_get(1, 4, 4, &x) == 0;
            })) << c.name;
        }
    }
    board().clear_policies(0);
    // An opcode without a converter pair is refused before anything is sent, unconverted.
    for (uint32_t op : {306u, 0x80000108u}) {
        uint8_t buf[12] = {1, 2, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE};
        EXPECT_EQ(cs_ess_sdk_request_ex("bad_opcode", 1, 0, op, 8, 2, buf), 2) << op;
        EXPECT_EQ(buf[0], 1) << op; // not converted either
        EXPECT_EQ(buf[8], 0xEE) << op;
    }
    EXPECT_EQ(mdio_get(1, 4, 4, &v), 0);
    EXPECT_TRUE(board()
                    .frames([](const FrameRecord &r) {
                        return !r.to_host && r.msg == EPON_MSG_REQ && r.opcode >= 306;
                    })
                    .empty());
    // A late answer finds no request and changes nothing.
    AnswerPolicy late;
    late.delay_ms = 4 * cs_ess_sdk_req_wait_ms();
    board().set_policy(0, 264, late);
    EXPECT_EQ(mdio_get(1, 4, 4, &v), 5);
    board().clear_policies(0);
    lyr_sleep_ms(late.delay_ms);
    EXPECT_EQ(mdio_get(1, 4, 4, &v), 0);
    EXPECT_EQ(v, 0x4242);
}

// Frames from the chips' side that must be dropped without effect.
LINK_TEST(LinkMalformed, ShortSpoofedAndStaleFramesAreDropped) {
    bench.start(10, fast());
    bench.bring_up();
    ASSERT_TRUE(board().wait_chip(
        0, [](const Chip &x) { return x.evq.empty(); }, 10000));
    const boardsim::Mac host = {0x02, 0x13, 0x25, 0x00, 0x00, 0xFE};
    const boardsim::Mac chip0 = {0x02, 0x13, 0x25, 0x00, 0x00, 0x00};
    const boardsim::Mac other = {0x02, 0x99, 0x99, 0x99, 0x99, 0x99};
    auto frame = [&](const boardsim::Mac &src, uint16_t type, size_t len) {
        Bytes f(std::max<size_t>(len, 28));
        epon_wire::put_header(f.data(), host.data(), src.data(), type);
        f.resize(len);
        return f;
    };
    auto event = [&](const boardsim::Mac &src, uint32_t dev, uint32_t id, uint32_t plen,
                     size_t len) {
        Bytes f = frame(src, 3, std::max<size_t>(len, 48));
        put32(&f[28], EPON_MSG_EVT);
        put32(&f[32], 0xFFFFFFFF);
        put32(&f[36], dev);
        put32(&f[40], id);
        put32(&f[44], plen);
        f.resize(len);
        return f;
    };
    auto response = [&](uint32_t req_id, size_t len) {
        Bytes f = frame(chip0, 3, std::max<size_t>(len, 64));
        put32(&f[28], EPON_MSG_RSP);
        put32(&f[32], req_id);
        put32(&f[36], 1);
        put32(&f[52], 264);
        put32(&f[60], 2);
        f.resize(len);
        return f;
    };
    Bytes hello_spoof = frame(other, 1, 44);
    put32(&hello_spoof[28], 1); // chip 0's device id from another MAC
    put16(&hello_spoof[32], 0);
    memcpy(&hello_spoof[34], host.data(), 6);
    Bytes third = frame(other, 1, 44); // a well-formed first hello: no record is left for it
    put32(&third[28], 3);
    memcpy(&third[34], host.data(), 6);
    Bytes ack_spoof = frame(other, 2, 42);
    ack_spoof[29] = 5; // an l2ftp error naming chip 0
    put16(&ack_spoof[30], 1);
    struct Case {
        const char *name;
        uint16_t port; // 0: raw datagram
        Bytes bytes;
    } cases[] = {
        {"datagram shorter than its address", 0, Bytes(9, 0x41)},
        {"frame shorter than its header", 5002, frame(chip0, 3, 20)},
        {"message shorter than its type word", 5002, frame(chip0, 3, 30)},
        {"event header past the end", 5002, event(chip0, 1, 6, 24, 40)},
        {"event payload past the end", 5002, event(chip0, 1, 6, 200, 72)},
        {"event payload shorter than its record", 5002, event(chip0, 1, 6, 10, 58)},
        {"event from an unknown source", 5002, event(other, 1, 6, 24, 72)},
        {"event naming the other chip", 5002, event(chip0, 2, 6, 24, 72)},
        {"event on the other chip's port", 5001, event(chip0, 1, 6, 24, 72)},
        {"event on an unknown port", 5003, event(chip0, 1, 6, 24, 72)},
        {"stale response", 5002, response(0x7FFFFFF0, 66)},
        {"response shorter than its header", 5002, response(1, 50)},
        {"packet longer than its frame", 5002,
         [&] {
             Bytes f = frame(chip0, 5, 60);
             put16(&f[34], 900);
             return f;
         }()},
        {"hello re-pointing chip 0", 5002, hello_spoof},
        {"hello shorter than its fields", 5002, frame(chip0, 1, 30)},
        {"l2ftp error from a stranger", 5002, ack_spoof},
        {"hello of a third chip", 5002, third},
    };
    for (auto &c : cases) {
        if (c.port == 0) {
            Bytes d = c.bytes;
            board().inject_raw(d);
        } else {
            board().inject_frame(c.port, c.bytes);
        }
    }
    // Everything is behind us once a request to each chip has gone through.
    uint16_t v;
    EXPECT_EQ(mdio_get(1, 9, 9, &v), 0);
    EXPECT_EQ(mdio_get(2, 9, 9, &v), 0);
    lyr_sleep_ms(300);
    std::lock_guard<std::mutex> g(g_drv->mu);
    EXPECT_TRUE(g_drv->reg.empty());
    EXPECT_EQ(g_drv->count_status(0, 0), 0);
    EXPECT_EQ(g_drv->count_status(1, 0), 0);
    EXPECT_EQ(dev_of(0), 1u);
    EXPECT_EQ(dev_of(1), 2u);
    EXPECT_EQ(epon_index_find_by_device_id(3), -1);
    // The re-pointing hello left chip 0's record on its own MAC and port.
    sc_olt_record *r0 = epon_olt_record_find_by_device_id(1);
    ASSERT_NE(r0, nullptr);
    EXPECT_EQ(0, memcmp(r0->mac, chip0.data(), 6));
    EXPECT_EQ(r0->index, 0);
}

// Packets: OAM frames from an ONU reach the OAM hook with their chip, port and LLID; the
// host's packets reach the ONU on their PON and LLID.
struct OamSeen {
    std::mutex mu;
    std::vector<std::tuple<uint16_t, uint16_t, uint16_t, Bytes>> v;
} oam_seen;

LINK_TEST(LinkPackets, OamFramesReachTheHookAndHostPacketsTheOnu) {
    bench.start(10, fast());
    ASSERT_EQ(qel_olt_oam_receive_packet_func_reg(
                  [](uint16_t chip, uint16_t port, uint16_t llid, uint8_t *data, uint16_t len) {
                      std::lock_guard<std::mutex> g(oam_seen.mu);
                      oam_seen.v.emplace_back(chip, port, llid, Bytes(data, data + len));
                  }),
              0);
    EXPECT_EQ(qel_olt_oam_receive_packet_func_reg(
                  [](uint16_t, uint16_t, uint16_t, uint8_t *, uint16_t) {}),
              -1);
    bench.bring_up();
    Bytes oam(60, 0);
    oam[12] = 0x88;
    oam[13] = 0x09;
    oam[14] = 3;
    oam[59] = 0x5C;
    Bytes slow1 = oam;
    slow1[14] = 1; // a slow-protocols frame of another subtype: not for the OAM stack
    board().send_packet(1, 2, 9, slow1);
    board().send_packet(1, 2, 7, oam);
    ASSERT_TRUE(eventually([] {
        std::lock_guard<std::mutex> g(oam_seen.mu);
        return !oam_seen.v.empty();
    }));
    lyr_sleep_ms(100);
    {
        std::lock_guard<std::mutex> g(oam_seen.mu);
        ASSERT_EQ(oam_seen.v.size(), 1u);
        auto &[chip, port, llid, data] = oam_seen.v[0];
        EXPECT_EQ(chip, 1);
        EXPECT_EQ(port, 2);
        EXPECT_EQ(llid, 7);
        EXPECT_EQ(data, oam);
    }
    board().attach_onu(0, 1, 4, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    pkt_descriptor d{};
    d.port = 1;
    d.llid = 4;
    d.cos = 7;
    d.buf_num = 2;
    uint8_t a[20], b[30];
    memset(a, 0xA1, sizeof(a));
    memset(b, 0xB2, sizeof(b));
    d.buf[0] = {a, sizeof(a), 0, nullptr, 0};
    d.buf[1] = {b, sizeof(b), 0, nullptr, 0};
    EXPECT_EQ(olt_pkt_tx(0, &d), 0);
    ASSERT_TRUE(board().wait_chip(
        0, [](const Chip &x) { return !x.onus.empty() && !x.onus[0].received.empty(); }, 10000));
    Bytes got = board().with_chip(0, [](const Chip &x) { return x.onus[0].received[0]; });
    ASSERT_EQ(got.size(), 50u);
    EXPECT_EQ(got[0], 0xA1);
    EXPECT_EQ(got[49], 0xB2);
    EXPECT_EQ(olt_pkt_tx(0, nullptr), 2);
}

// The log of a chip's life: its registration said when its record is made and again when its
// first confirming hello comes; its own deregistration in two lines; the next hello registers
// it again.
LINK_TEST(LinkBringUp, RegistrationAndDeregistrationLinesOfAChip) {
    char log_path[] = "/tmp/link_test_log.XXXXXX";
    int fd = mkstemp(log_path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(zlog_set_sink(log_path), 0);
    auto log = [&] {
        std::ifstream f(log_path);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    auto count = [](const std::string &text, const std::string &what) {
        size_t n = 0;
        for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
        return n;
    };
    const std::string reg = "OLT registration: Device ID 0x00000001 from port 0x00000000";
    bench.start(10, fast());
    bench.bring_up();
    ASSERT_TRUE(g_drv->wait([] { return g_drv->count_status(0, 1) >= 2; }));
    EXPECT_TRUE(eventually([&] { return count(log(), reg) == 2; })) << log();

    // Chip 0 says it is no longer registered.
    const boardsim::Mac host = {0x02, 0x13, 0x25, 0x00, 0x00, 0xFE};
    const boardsim::Mac chip0 = {0x02, 0x13, 0x25, 0x00, 0x00, 0x00};
    Bytes hello(44);
    epon_wire::put_header(hello.data(), host.data(), chip0.data(), 1);
    put32(&hello[28], 1);
    put16(&hello[32], 0);
    memcpy(&hello[34], host.data(), 6);
    board().inject_frame(5002, hello);
    ASSERT_TRUE(g_drv->wait([] { return g_drv->count_status(0, 0) >= 1; }));
    std::string text = log();
    size_t dereg = text.find("OLT deregistration: Device ID 0x00000001");
    ASSERT_NE(dereg, std::string::npos) << text;
    size_t line2 = text.find('\n', dereg);
    ASSERT_NE(line2, std::string::npos);
    EXPECT_NE(text.find("epon_hello_proc 104", line2), std::string::npos) << text;
    EXPECT_NE(epon_olt_record_find_by_device_id(1), nullptr) << "the record is kept";

    // Its next own hello (bit 0 set) registers it again.
    ASSERT_TRUE(g_drv->wait([] { return g_drv->count_status(0, 1) >= 3; }));
    EXPECT_TRUE(eventually([&] { return count(log(), reg) >= 3; })) << log();
    zlog_set_sink(nullptr);
    unlink(log_path);
}

// Chip MACs the host does not route by: every frame goes to both ports and each chip keeps
// only its own.
LINK_TEST(LinkBringUp, OtherChipMacsStillWork) {
    boardsim::Options o = fast();
    o.autostart = false;
    bench.start(10, o);
    board().set_identity(0, 0x11, {0x02, 0x55, 0x00, 0x00, 0x00, 0x01}, 0);
    board().set_identity(1, 0x22, {0x02, 0x55, 0x00, 0x00, 0x00, 0x02}, 0);
    board().reset(0);
    board().reset(1);
    bench.bring_up();
    EXPECT_EQ(dev_of(0), 0x11u);
    EXPECT_EQ(dev_of(1), 0x22u);
    uint16_t v;
    EXPECT_EQ(mdio_set(0x22, 3, 3, 0x77), 0);
    EXPECT_EQ(mdio_get(0x22, 3, 3, &v), 0);
    EXPECT_EQ(v, 0x77);
    EXPECT_EQ(board().with_chip(0, [](const Chip &x) { return x.requests.count(265) ? 1 : 0; }), 0);
}

// Image transfer faults: a wrong-block ack is answered at once, a chip that stops
// acknowledging gets the block six times and then the error.
LINK_TEST(LinkL2ftp, AckFaultsAndTheTimeOutLadder) {
    boardsim::Options o = fast();
    o.autostart = false;
    bench.start(100, o, 3000);
    boardsim::LoaderKnobs k;
    k.wrong_ack_block = 2;
    k.duplicate_acks = true;
    board().set_loader_knobs(0, k);
    boardsim::LoaderKnobs stop;
    stop.stop_acking = true;
    board().set_loader_knobs(1, stop);
    board().reset(0);
    board().reset(1);
    ASSERT_TRUE(board().wait_chip(
        0, [](const Chip &x) { return x.state == boardsim::ChipState::Running; }, 30000));
    EXPECT_EQ(board().with_chip(0, [](const Chip &x) { return x.last_image; }), g_drv->image);
    // Chip 1 saw block 1 six times, then error reason 2.
    ASSERT_TRUE(board().wait_frames(
        [](const std::deque<FrameRecord> &v) {
            for (auto &r : v)
                if (!r.to_host && r.port == 5001 && r.type == 2 && r.opcode == 5) return true;
            return false;
        },
        60000));
    auto f = board().frames(
        [](const FrameRecord &r) { return !r.to_host && r.port == 5001 && r.type == 2; });
    int data = 0;
    for (auto &r : f)
        if (r.opcode == 3) {
            EXPECT_EQ(r.seq, 1u);
            data++;
        } else if (r.opcode == 5) {
            EXPECT_EQ(be32(&r.frame[38]), 2u);
            break;
        }
    EXPECT_EQ(data, 6);
}

} // namespace
