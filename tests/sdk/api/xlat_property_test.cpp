// Properties every converter must keep, over every opcode and every event: converting there
// and back gives the original bytes, nothing behind the lengths given is touched, and a value
// cut short is converted only where whole fields fit.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "sdk/api/sdk_data_xlat.h"
#include "sdk/api/sdk_op_table.h"
#include "xlat_test_util.h"

namespace {

constexpr uint32_t latch_opcode = 301; // the one record whose two directions differ
constexpr size_t guard = 32;

bytes random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    bytes b(n);
    for (auto &x : b) x = uint8_t(rng());
    return b;
}

// Key and value lengths a request of this opcode uses, with 3 for a scaling key word.
void lengths(const sdk_op_desc &op, uint32_t &key_len, uint32_t &value_len) {
    key_len = op.key_len;
    uint32_t words[SDK_OP_MAX_WORDS] = {3, 3, 3, 3, 3};
    value_len = sdk_op_value_len(&op, words);
    if (op.form == SDK_OP_NONE || op.form == SDK_OP_HOST) {
        // No request fixes the lengths: take two key words and the whole layout.
        key_len = 8;
        value_len = std::max(sdk_xlat_record_size(op.record), sdk_xlat_record_extent(op.record));
    }
    if (value_len == 0) value_len = sdk_xlat_record_size(op.record);
}

TEST(XlatProperty, EveryOpcodeRoundTripsAndStaysInsideItsLengths) {
    for (uint32_t opc = 0; opc <= SDK_OPCODE_MAX; opc++) {
        const sdk_op_desc &op = g_sdk_op_table[opc];
        uint32_t kl, vl;
        lengths(op, kl, vl);
        SCOPED_TRACE(testing::Message() << "opcode " << opc << " " << op.name);
        const bytes orig = random_bytes(kl + vl + guard, opc);
        const sdk_xlat_pair &p = g_sdk_xlat_table[opc];

        bytes b = orig;
        p.hton(b.data(), kl, vl);
        EXPECT_TRUE(std::equal(b.begin() + kl + vl, b.end(), orig.begin() + kl + vl));
        if (opc == latch_opcode) {
            // The request side leaves the value; only the answer is converted.
            EXPECT_TRUE(std::equal(b.begin() + kl, b.end(), orig.begin() + kl));
            continue;
        }
        p.ntoh(b.data(), kl, vl);
        EXPECT_EQ(dump(b), dump(orig));

        // The response path: value alone, key length 0.
        b = orig;
        p.ntoh(b.data(), 0, vl);
        EXPECT_TRUE(std::equal(b.begin() + vl, b.end(), orig.begin() + vl));
        p.hton(b.data(), 0, vl);
        EXPECT_EQ(dump(b), dump(orig));

        // Every shorter value: nothing at or behind the cut changes, and it still round-trips.
        for (uint32_t cut = 0; cut < vl; cut++) {
            b = orig;
            p.hton(b.data(), kl, cut);
            ASSERT_TRUE(std::equal(b.begin() + kl + cut, b.end(), orig.begin() + kl + cut))
                << "cut " << cut;
            p.ntoh(b.data(), kl, cut);
            ASSERT_TRUE(b == orig) << "cut " << cut;
        }
    }
}

TEST(XlatProperty, NoByteBeyondTheRecordChanges) {
    // A value length larger than the record: the bytes behind the record stay as they are.
    for (uint32_t rec = 0; rec < SDK_REC_COUNT; rec++) {
        uint32_t size = sdk_xlat_record_size(rec);
        if (size == 0 || rec == SDK_REC_olt_l2_fdb_srch_entry) continue;
        SCOPED_TRACE(sdk_xlat_record_name(rec));
        const bytes orig = random_bytes(size + guard, rec + 1000);
        bytes b = orig;
        sdk_xlat_record_hton(rec, b.data(), 0, size + guard);
        EXPECT_TRUE(std::equal(b.begin() + size, b.end(), orig.begin() + size));
        sdk_xlat_record_ntoh(rec, b.data(), 0, size + guard);
        if (rec != SDK_REC_olt_sys_ptp_latch) {
            EXPECT_EQ(dump(b), dump(orig));
        }
    }
}

TEST(XlatProperty, KeyWordsOnlyWhole) {
    // Plain key words: key length / 4 words, a trailing partial word untouched.
    for (uint32_t kl = 0; kl <= 21; kl++) {
        const bytes orig = pattern(kl, 0);
        bytes b = orig;
        b.resize(kl + guard, 0xEE);
        olt_mpcp_cfg_hton(b.data(), kl, 0);
        bytes want = orig;
        for (uint32_t w = 0; w < kl / 4; w++)
            std::reverse(want.begin() + 4 * w, want.begin() + 4 * w + 4);
        want.resize(kl + guard, 0xEE);
        EXPECT_EQ(dump(b), dump(want)) << "key length " << kl;
    }
}

TEST(XlatProperty, EventPayloadsRoundTripWithinTheirLength) {
    for (uint32_t id = 0; id < SDK_EVT_COUNT; id++) {
        SCOPED_TRACE(testing::Message() << "event " << id);
        const uint32_t size = g_evt_payload_size[id];
        ASSERT_GT(size, 0u);
        const bytes orig = random_bytes(size + guard, id + 7);
        const evt_xlat_pair &p = g_evt_xlat_table[id];
        for (uint32_t len = 0; len <= size + guard; len++) {
            bytes b = orig;
            p.ntoh(b.data(), len);
            ASSERT_TRUE(std::equal(b.begin() + std::min<size_t>(len, size), b.end(),
                                   orig.begin() + std::min<size_t>(len, size)))
                << "length " << len;
            p.ntoh(b.data(), len); // the same fields again: back to the start
            ASSERT_EQ(dump(b), dump(orig)) << "length " << len;
            p.hton(b.data(), len);
            p.ntoh(b.data(), len);
            ASSERT_EQ(dump(b), dump(orig)) << "length " << len;
        }
    }
}

} // namespace
