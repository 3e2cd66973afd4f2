// The key exchange's poll and response handling against a recording chip.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sdk/api/ess.h"
#include "sdk/api/ess_internal.h"
#include "sdk/api/sc_api.h"
#include "tests/sdk/api/ess_fake_chip.h"

namespace {

// Device id 1 is the one the fake chip's device lookups accept, at index 0.
constexpr uint16_t kDev = 1;
// The record is created with this address and response() copies it into the frame's source field,
// so playing a different ONU takes a changed byte in that frame.
const uint8_t kMac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

// Runs the poll n times and returns the ticks, counted from 1, at which a frame was captured. The
// numbers restart with each call but the service's countdown carries over: after two quiet ticks
// of a three-tick countdown, the next call reports {1}.
std::vector<int> ticks_with_requests(int n) {
    std::vector<int> out;
    for (int t = 1; t <= n; ++t) {
        size_t before = g_fake.frames.size();
        testing::internal::CaptureStdout();
        ess_crypto_timer_polling();
        testing::internal::GetCapturedStdout();
        if (g_fake.frames.size() > before) out.push_back(t);
    }
    return out;
}

// The buffer is static so that the descriptor still points at valid bytes after the return. A
// later call clears and refills it, which undoes a test's edits but also changes what an earlier
// descriptor shows. len is just the declared length and must stay within 64.
pkt_descriptor response(uint16_t len, uint8_t key0) {
    static uint8_t frame[64];
    memset(frame, 0, sizeof frame);
    memcpy(frame + 6, kMac, 6); // from the ONU
    frame[12] = frame[13] = 0xFF;
    frame[27] = 3;
    frame[30] = 0x0C;
    frame[31] = 0x02;
    frame[42] = key0;
    pkt_descriptor d{};
    d.flag = 0; // chip index
    d.port = 1;
    d.llid = 5;
    d.buf[0].data = frame;
    d.buf[0].len = len;
    return d;
}

class EssCrypto : public testing::Test {
  protected:
    void SetUp() override {
        static bool once = [] {
            ess_crypto_init(); // no timer service here: the poll is driven by hand
            return true;
        }();
        (void)once;
        g_fake.reset();
    }
    // The record lives in the service, not in g_fake, so reset() would not remove it and the next
    // test's add() would get -1.
    void TearDown() override { ess_crypto_del_onu(kDev, 1, 5); }
    void add(uint8_t mode) {
        // Planted before the record is created, because a reset chip reads back mode 0.
        g_fake.rec(186, {1}, 12)[0] = mode;
        ASSERT_EQ(ess_crypto_add_onu(kDev, 1, 5, kMac), 0);
    }
};

TEST_F(EssCrypto, RequestsAfterCreationAndAfterRekey) {
    add(7);
    EXPECT_TRUE(ticks_with_requests(5).empty()); // switched off
    ASSERT_EQ(ess_crypto_set_enable(kDev, 1, 5, 1), 0);
    // After the first request at tick 3 the gaps run 4, 3, 3 and repeat: 7, 10, 13, then 17, 20,
    // 23, then 27.
    EXPECT_EQ(ticks_with_requests(27), (std::vector<int>{3, 7, 10, 13, 17, 20, 23, 27}));
    const auto &f = g_fake.frames.back();
    ASSERT_EQ(f.size(), 40u);
    EXPECT_EQ(memcmp(f.data(), kMac, 6), 0);
    EXPECT_EQ(f[12], 0xFF);
    EXPECT_EQ(f[27], 3);
    EXPECT_EQ(f[31], 0x01);
    EXPECT_EQ(f[30], 0x0C);
    EXPECT_EQ(f[37], 1); // mode 7 flag
    EXPECT_EQ(f[39], 0);
    EXPECT_EQ(f[38], 0); // key slot 0
    // a response installs the key in slot 0 and reloads the re-key countdown (500 ms: 1 tick)
    ess::put32(g_fake.rec(186, {1}, 12).data(), 8, 500);
    pkt_descriptor d = response(58, 0xAB);
    ess_process_iros_msg(reinterpret_cast<ess_app_msg *>(&d));
    auto keys = g_fake.sets(277);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].keys, (std::vector<uint32_t>{1, 5, 0}));
    EXPECT_EQ(keys[0].value[0], 0xAB);
    ASSERT_EQ(g_fake.sets(279).size(), 1u);
    EXPECT_EQ(g_fake.sets(279)[0].value[0], 1);
    // Cleared so that frames[0] below is the first request after the re-key.
    g_fake.frames.clear();
    EXPECT_EQ(ticks_with_requests(10), (std::vector<int>{1, 4, 7, 10}));
    EXPECT_EQ(g_fake.frames[0][38], 1); // the next key goes to slot 1
}

TEST_F(EssCrypto, ResponsesRefusedOrIgnored) {
    add(8);
    ess_crypto_set_enable(kDev, 1, 5, 1);
    // One byte short: the same frame is accepted at 58.
    pkt_descriptor d = response(57, 0x11);
    ess_process_iros_msg(reinterpret_cast<ess_app_msg *>(&d));
    d = response(58, 0x11);
    d.buf[0].data[27] = 4; // not a management frame of type 3
    ess_process_iros_msg(reinterpret_cast<ess_app_msg *>(&d));
    d = response(58, 0x11);
    d.buf[0].data[31] = 0x05; // another message code
    ess_process_iros_msg(reinterpret_cast<ess_app_msg *>(&d));
    d = response(58, 0x11);
    d.llid = 6; // no record
    ess_process_iros_msg(reinterpret_cast<ess_app_msg *>(&d));
    EXPECT_EQ(g_fake.count(277), 0u);
    g_fake.fail[277] = 7; // a failed key write leaves the request outstanding
    d = response(58, 0x11);
    ess_process_iros_msg(reinterpret_cast<ess_app_msg *>(&d));
    // No tick has run since the enable, so a request at tick 3 means that none of these responses
    // moved the initial countdown.
    EXPECT_EQ(ticks_with_requests(3), (std::vector<int>{3}));
    EXPECT_EQ(g_fake.frames.back()[39], 1); // mode 8 flag
}

TEST_F(EssCrypto, OnlyTheAskedOnuInstallsAKeyAndLongPeriodsKeepTheirLength) {
    add(7);
    ess_crypto_set_enable(kDev, 1, 5, 1);
    ess::put32(g_fake.rec(186, {1}, 12).data(), 8, 300000); // a 300 s period
    struct Case {
        const char *what;
        uint8_t mac_byte; // the response's last source MAC byte
        bool installed;
    } cases[] = {
        {"another ONU's MAC", 0x56, false},
        {"the ONU asked", 0x55, true},
        {"no request outstanding any more", 0x55, false},
    };
    // The order matters, since the cases share one record: the first leaves the request
    // outstanding, the second uses it up, and the third sends the same valid frame again with
    // nothing left to answer.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        size_t keys = g_fake.sets(277).size();
        pkt_descriptor d = response(58, 0xAB);
        d.buf[0].data[11] = c.mac_byte;
        testing::internal::CaptureStdout();
        ess_process_iros_msg(reinterpret_cast<ess_app_msg *>(&d));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(g_fake.sets(277).size(), keys + (c.installed ? 1 : 0));
        // 0xAB is the key's first byte, so neither spelling of it may show up in the console
        // output.
        EXPECT_EQ(out.find("ab"), std::string::npos) << out;
        EXPECT_EQ(out.find("AB"), std::string::npos) << out;
    }
    // The next request comes when the whole period has run.
    std::vector<int> t = ticks_with_requests(301);
    ASSERT_FALSE(t.empty());
    // 300 ticks do not fit in eight bits; a byte-wide countdown would fire at 300 - 256 = 44.
    EXPECT_EQ(t.front(), 300);
}

TEST_F(EssCrypto, ModeChangesAndRecords) {
    add(7);
    ess_crypto_set_enable(kDev, 1, 5, 1);
    ticks_with_requests(2);             // retry countdown 1
    ess_crypto_set_mode(kDev, 1, 5, 7); // same mode: countdowns stay
    EXPECT_EQ(ticks_with_requests(1), (std::vector<int>{1}));
    uint8_t cfg[12] = {8};
    ASSERT_EQ(ess_crypto_pon_cfg_set(kDev, 1, 0x2, cfg), 0); // mode byte not selected
    // The last request was the first of the cycle, so the normal gap of 4 follows, undisturbed by
    // the unselected mode byte.
    EXPECT_EQ(ticks_with_requests(4), (std::vector<int>{4}));
    ASSERT_EQ(ess_crypto_pon_cfg_set(kDev, 1, 0x1, cfg), 0); // to mode 8: outstanding, 3
    EXPECT_EQ(ticks_with_requests(3), (std::vector<int>{3}));
    EXPECT_EQ(ess_crypto_add_onu(kDev, 1, 5, kMac), -1);
    uint8_t en = 0;
    EXPECT_EQ(ess_crypto_get_enable(kDev, 1, 6, &en), -1);
    EXPECT_EQ(ess_crypto_del_onu(kDev, 1, 6), -1);
    // Accepted although no record has LLID 65535, while the unknown LLID 6 above is refused.
    ASSERT_EQ(ess_crypto_set_enable(kDev, 1, 65535, 0), 0);
    EXPECT_EQ(g_fake.sets(279).back().value[0], 0);
}

} // namespace
