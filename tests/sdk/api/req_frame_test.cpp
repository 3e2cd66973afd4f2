// Every request function against a recorder in the sender's place: the frame it asks for
// (label, set flag, opcode, key words, lengths), what it copies in and out, and its refusals.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "sdk/api/sc_api_internal.h"
#include "sdk/api/sdk_data_xlat.h"
#include "tests/sdk/api/req_table.h"

namespace {

using reqt::Entry;

struct Sent {
    std::string name;
    // set is 1 for requests that change something on the chip and 0 for gets; req_len counts the
    // key bytes and val_len the value bytes behind them.
    uint32_t dev, set, opcode, req_len, val_len;
    std::vector<uint8_t> buf; // as handed over, host order
};

struct Recorder {
    std::vector<Sent> sent;
    // Returned for each request until a test changes it, so a test that sets a failure code has to
    // put 0 back before it expects success again.
    int32_t result = 0;
    uint8_t fill = 0xA5;         // what a get's answer holds
    std::vector<uint8_t> answer; // a get's answer when not empty (else fill bytes)
};
// The sender is a plain function and cannot carry state of its own, so record() finds the running
// test's Recorder through this pointer.
Recorder *g_rec;

// Takes the sender's arguments, notes them and plays the chip's part. The buffer holds the key
// first and the value, or the room for the answer, right behind it.
sdk_link_result record(const char *name, uint32_t dev, uint32_t set, uint32_t opcode,
                       uint32_t req_len, uint32_t val_len, void *buf) {
    auto *b = static_cast<uint8_t *>(buf);
    uint32_t n = req_len + val_len;
    // The copy is made before an answer is written, so a Sent shows the buffer as the request
    // function handed it over. A null buffer is kept as an empty vector.
    g_rec->sent.push_back({name, dev, set, opcode, req_len, val_len,
                           b ? std::vector<uint8_t>(b, b + n) : std::vector<uint8_t>()});
    // The answer is filled in on 3 as well as on 0, because some lookups copy it out on 3 and the
    // other gets have to ignore it even though it is there. On other codes the buffer stays as it
    // was.
    if (!set && val_len && (g_rec->result == 0 || g_rec->result == 3)) {
        // An answer shorter than the value is padded with the fill byte; a longer one is cut at
        // val_len.
        for (uint32_t i = 0; i < val_len; i++)
            b[req_len + i] = i < g_rec->answer.size() ? g_rec->answer[i] : g_rec->fill;
    }
    return sdk_link_result(g_rec->result);
}

// googletest builds a new fixture for each test, so a test starts with nothing recorded, result 0
// and the fill byte 0xA5.
struct Fixture : ::testing::Test {
    Recorder rec;
    void SetUp() override {
        g_rec = &rec;
        sc_api::g_sender = record;
    }
    // The sender pointer outlives the test. Left on record(), a later request would write through
    // g_rec into a Recorder that no longer exists.
    void TearDown() override { sc_api::g_sender = cs_ess_sdk_request_ex; }
};

// Finds a table row by its function name, or null. The form is tested first, so the names of rows
// without a request function are not read at all.
const sdk_op_desc *row_of(const std::string &name) {
    for (const auto &r : g_sdk_op_table)
        if (r.form != SDK_OP_NONE && r.form != SDK_OP_HOST && name == r.name) return &r;
    return nullptr;
}

// Key words that name themselves: small ones where they size the value.
std::vector<uint32_t> words_of(const sdk_op_desc *op) {
    // An ordinary word has unequal bytes and its position at the end, such as 0x0A0B0C02 for the
    // second, so both swapped words and swapped bytes show. A count or length has to stay small, 5
    // for the third word, because it is multiplied into the value's size and a large one would be
    // refused.
    std::vector<uint32_t> w;
    for (uint32_t i = 0; i < op->nwords; i++) {
        uint8_t k = op->words[i];
        w.push_back(k == SDK_KEY_COUNT || k == SDK_KEY_LENGTH ? 3 + i
                    : k == SDK_KEY_ENABLE                     ? 1
                                                              : 0x0A0B0C00u | (i + 1));
    }
    return w;
}

// The value has a fixed part and, in some rows, a part that grows with one of the key words. A
// search batch is 4 bytes plus 24 for each entry asked for, so 1204 for 50. value_word is used
// only when there is a unit.
uint32_t value_len(const sdk_op_desc *op, const std::vector<uint32_t> &w) {
    return op->value_len + (op->value_unit ? op->value_unit * w[size_t(op->value_word)] : 0);
}

// Tells which forms go out with the set flag, actions among them. Whether a value travels is a
// separate question, answered by sdk_op_sends_value.
bool sets(const sdk_op_desc *op) {
    return op->form == SDK_OP_SET || op->form == SDK_OP_SET_MASK || op->form == SDK_OP_MSET ||
           op->form == SDK_OP_ACTION;
}

// Needs no chip behind it: the recorder just notes the id.
constexpr uint32_t kDev = 0x51;

TEST_F(Fixture, EveryOpcodeWithARequestFunctionHasOneAndNoOther) {
    std::set<std::string> names;
    for (const Entry &e : reqt::entries()) {
        // insert() reports false for a name that is already there, so a function listed twice
        // fails here.
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        EXPECT_NE(row_of(e.name), nullptr) << e.name;
    }
    for (const auto &r : g_sdk_op_table) {
        if (r.form == SDK_OP_NONE || r.form == SDK_OP_HOST) continue;
        if (r.opcode == 262 || r.opcode == 263) continue; // event configuration, with the link
        EXPECT_EQ(names.count(r.name), 1u) << r.opcode << " " << r.name;
    }
    // The exact count makes a function added to or dropped from the list show up here, so the
    // number has to change along with the list.
    EXPECT_EQ(names.size(), 262u); // and the two of the event configuration: 264
}

TEST_F(Fixture, EachFunctionAsksForItsOpcodesFrameWithItsKeyWordsInOrder) {
    for (const Entry &e : reqt::entries()) {
        SCOPED_TRACE(e.name);
        const sdk_op_desc *op = row_of(e.name);
        ASSERT_NE(op, nullptr);
        auto w = words_of(op);
        uint32_t vlen = value_len(op, w);
        std::vector<uint8_t> mine(2048);
        // Steps of 7 give 256 different bytes before the pattern repeats, so a value copied from a
        // slightly wrong offset does not match.
        for (size_t i = 0; i < mine.size(); i++) mine[i] = uint8_t(i * 7 + 1);
        auto before = mine;
        rec.sent.clear();
        rec.result = 0;
        EXPECT_EQ(e.call(kDev, w.data(), {mine.data()}), 0);
        // One call has to make exactly one request, with no extra read before a set.
        ASSERT_EQ(rec.sent.size(), 1u);
        const Sent &s = rec.sent[0];
        EXPECT_EQ(s.name, e.name); // the label is the function's own name
        EXPECT_EQ(s.dev, kDev);
        EXPECT_EQ(s.opcode, op->opcode);
        EXPECT_EQ(s.set, sets(op) ? 1u : 0u);
        EXPECT_EQ(s.req_len, op->key_len);
        EXPECT_EQ(s.val_len, vlen);
        // Neither key nor value: no buffer at all.
        EXPECT_EQ(s.buf.empty(), op->key_len + vlen == 0);
        // The buffer is still in host order at this point. Just the key words are compared; some
        // keys have further bytes behind them, such as the rule lookups'.
        for (uint32_t i = 0; i < op->nwords; i++) {
            uint32_t got;
            memcpy(&got, s.buf.data() + 4 * i, 4);
            EXPECT_EQ(got, w[i]) << "key word " << i;
        }
        // The sender's conversion turns the words into network order.
        if (op->nwords && g_sdk_xlat_table[op->opcode].hton) {
            auto wire = s.buf;
            // For a get the value length is passed as 0: its request carries the key alone, so
            // there is no value to convert.
            g_sdk_xlat_table[op->opcode].hton(wire.data(), s.req_len, s.set ? vlen : 0);
            for (uint32_t i = 0; i < op->nwords; i++) {
                // Built with shifts, so the expected bytes do not depend on the host's order:
                // 0x0A0B0C02 gives 0A 0B 0C 02.
                uint8_t be[4] = {uint8_t(w[i] >> 24), uint8_t(w[i] >> 16), uint8_t(w[i] >> 8),
                                 uint8_t(w[i])};
                EXPECT_EQ(0, memcmp(wire.data() + 4 * i, be, 4)) << "wire key word " << i;
            }
        }
        if (e.kind == reqt::REC && sdk_op_sends_value(op)) {
            EXPECT_EQ(0, memcmp(s.buf.data() + s.req_len, mine.data(), vlen));
            EXPECT_EQ(mine, before); // the caller's record is never touched
        }
        if (e.kind == reqt::SCALAR) {
            // Comparing from the address of v takes its first vlen bytes, which are the low ones
            // on a little-endian host.
            uint32_t v = reqt::kScalar;
            EXPECT_EQ(0, memcmp(s.buf.data() + s.req_len, &v, vlen)); // low bytes of the word
        }
        if (e.kind == reqt::REC && op->form == SDK_OP_GET) {
            // The recorder filled the answer with 0xA5, so each of the vlen bytes has to have been
            // copied out over the pattern.
            for (uint32_t i = 0; i < vlen; i++) ASSERT_EQ(mine[i], 0xA5) << i;
            EXPECT_EQ(mine[vlen], before[vlen]); // not a byte more
        }
    }
}

TEST_F(Fixture, AGetKeepsTheCallersRecordUnlessTheChipSaysDoneAndANullPointerSendsNothing) {
    for (const Entry &e : reqt::entries()) {
        if (e.kind != reqt::REC) continue;
        SCOPED_TRACE(e.name);
        const sdk_op_desc *op = row_of(e.name);
        auto w = words_of(op);
        rec.sent.clear();
        // The null pointer is refused with 2 by sets and gets alike, before the sender is reached.
        EXPECT_EQ(e.call(kDev, w.data(), {nullptr}), 2);
        EXPECT_TRUE(rec.sent.empty());
        if (op->form != SDK_OP_GET) continue;
        // Code 3 is the telling one: the recorder does put an answer into the request buffer then,
        // and the function has to drop it. A lookup that copies on 3 would fail in this loop, so
        // it cannot be listed as REC.
        for (int32_t chip : {3, 7, 5, -1}) {
            std::vector<uint8_t> mine(2048, 0x3C);
            rec.result = chip;
            EXPECT_EQ(e.call(kDev, w.data(), {mine.data()}), chip);
            EXPECT_EQ(mine, std::vector<uint8_t>(2048, 0x3C)) << chip;
        }
        rec.result = 0;
    }
}

// Runs one special call and gives back what was sent.
template <typename F> Sent one(Recorder &rec, F f, int32_t want = 0) {
    // Earlier requests are dropped first, so the count below belongs to this call alone.
    rec.sent.clear();
    EXPECT_EQ(f(), want);
    EXPECT_EQ(rec.sent.size(), 1u);
    return rec.sent.empty() ? Sent{} : rec.sent[0];
}

// Offsets count from the start of the key, so the value begins at req_len. The range has to lie
// within the buffer.
std::vector<uint8_t> bytes_at(const Sent &s, uint32_t off, uint32_t n) {
    return std::vector<uint8_t>(s.buf.begin() + off, s.buf.begin() + off + n);
}

TEST_F(Fixture, ValuesMadeOfPiecesAndScalarsGoInArgumentOrder) {
    uint8_t a[300], b[300];
    // Different fills for the two sources tell which argument a piece of the value came from.
    memset(a, 0x11, sizeof a);
    memset(b, 0x22, sizeof b);
    // Four u16 in argument order.
    Sent s = one(rec, [&] { return olt_vlan_qinq_dn_range_set(kDev, 1, 100, 200, 300, 400); });
    uint16_t v[4];
    memcpy(v, s.buf.data() + 4, 8);
    EXPECT_EQ(v[0], 100);
    EXPECT_EQ(v[3], 400);
    // u16 and 26 bytes; 8 and 26 bytes.
    s = one(rec, [&] { return olt_vlan_pon_sd_table_set(kDev, 4, 0xBEEF, 0xFFFFFFFF, a); });
    // The value starts at byte 8: the u16 takes bytes 8-9 and the 26-byte piece bytes 10-35.
    EXPECT_EQ(s.req_len, 8u);
    uint16_t h;
    memcpy(&h, s.buf.data() + 8, 2);
    EXPECT_EQ(h, 0xBEEF);
    EXPECT_EQ(bytes_at(s, 10, 26), std::vector<uint8_t>(26, 0x11));
    s = one(rec, [&] { return olt_vlan_pon_md_table_set(kDev, 1, 2, 3, 4, a, b); });
    // Four key words make 16 bytes, then come 8 and 26 bytes of value: 50 in all.
    EXPECT_EQ(s.buf.size(), 50u);
    EXPECT_EQ(bytes_at(s, 16, 8), std::vector<uint8_t>(8, 0x11));
    EXPECT_EQ(bytes_at(s, 24, 26), std::vector<uint8_t>(26, 0x22));
    // The PON default and the remark switch keep the low bytes only.
    s = one(rec, [&] { return olt_sub_pon_def_set(kDev, 2, 0x12345); });
    EXPECT_EQ(s.val_len, 2u);
    memcpy(&h, s.buf.data() + 4, 2);
    EXPECT_EQ(h, 0x2345);
    s = one(rec, [&] { return olt_qos_te_remark_enable_set(kDev, 0, 513); });
    // 513 is 0x0201, and its low byte 1 is what goes out.
    EXPECT_EQ(s.buf[4], 1);
    // Laser-always-on: the word, then the 12-byte record, behind the PON port alone.
    s = one(rec, [&] { return olt_om_lao_mode_set(kDev, 3, 1, a); });
    uint32_t u;
    memcpy(&u, s.buf.data(), 4);
    EXPECT_EQ(u, 3u);
    memcpy(&u, s.buf.data() + 4, 4);
    EXPECT_EQ(u, 1u);
    EXPECT_EQ(s.val_len, 16u);
    EXPECT_EQ(bytes_at(s, 8, 12), std::vector<uint8_t>(12, 0x11));
    // The MPCP deregistration by MAC: PON port and flag as key, the MAC unchanged as value.
    const uint8_t mac[6] = {0, 0x11, 0x22, 0x33, 0x44, 0x55};
    s = one(rec, [&] { return olt_mpcp_dereg_mac_set(kDev, 1, mac, 2); });
    uint32_t k[2];
    // In the call the MAC stands between port and flag, but in the frame the two words come
    // together, as the key, and the MAC follows at byte 8.
    memcpy(k, s.buf.data(), 8);
    EXPECT_EQ(k[0], 1u);
    EXPECT_EQ(k[1], 2u);
    EXPECT_EQ(0, memcmp(s.buf.data() + 8, mac, 6));
    // The forwarding-table sub limit: the fourth argument has no effect.
    s = one(rec, [&] { return olt_l2_fdb_sub_limit_set(kDev, (2 << 9) + 7, 64, 1); });
    memcpy(k, s.buf.data(), 8);
    // (2 << 9) + 7 is 1031, which goes into the key unsplit.
    EXPECT_EQ(k[0], 1031u);
    EXPECT_EQ(k[1], 64u);
    // PTP adjust: second, then third argument.
    s = one(rec, [&] { return olt_sys_ptp_adjust_set(kDev, 5, 6); });
    memcpy(k, s.buf.data(), 8);
    EXPECT_EQ(k[0], 5u);
    EXPECT_EQ(k[1], 6u);
    // The LLID encryption switch: a third key word, or a 4-byte value.
    s = one(rec, [&] { return olt_crypto_llid_enable_set(kDev, 1, 2, 1); });
    // This switch and the next both hand over 12 bytes. The lengths alone tell a third key word
    // (12 and 0) from a value (8 and 4).
    EXPECT_EQ(s.req_len, 12u);
    EXPECT_EQ(s.val_len, 0u);
    s = one(rec, [&] { return olt_crypto_llid_sw_enable_set(kDev, 1, 2, 1); });
    EXPECT_EQ(s.req_len, 8u);
    EXPECT_EQ(s.val_len, 4u);
    // A subscriber rule with mask -1.
    s = one(rec, [&] { return olt_cls_s_rule_set(kDev, (1 << 9) + 5, 1, 3, 0xFFFFFFFF, a); });
    uint32_t k4[4];
    memcpy(k4, s.buf.data(), 16);
    EXPECT_EQ(k4[0], 517u);
    EXPECT_EQ(k4[3], 0xFFFFFFFFu);
}

TEST_F(Fixture, GetsWithSeveralOutputsSplitTheAnswer) {
    rec.answer.resize(64);
    // Each answer byte holds its own offset, so what lands in an output says where in the answer
    // it was taken from.
    for (size_t i = 0; i < rec.answer.size(); i++) rec.answer[i] = uint8_t(i);
    uint32_t first = 0, second = 0;
    one(rec, [&] { return olt_sys_ptp_latch_get(kDev, &first, &second); });
    uint32_t A, B;
    memcpy(&A, rec.answer.data(), 4);
    memcpy(&B, rec.answer.data() + 4, 4);
    EXPECT_EQ(first, B); // words A then B: B to the first output
    EXPECT_EQ(second, A);
    uint32_t word;
    uint16_t half;
    uint8_t data[8] = {};
    Sent s = one(rec, [&] { return olt_mgmt_cfg_raw_get(kDev, 1, 2, 5, 4, &word, &half, data); });
    // 11 bytes are a word at 0-3, a u16 at 4-5 and the 5 data bytes asked for at 6-10. data[5] has
    // to stay 0, since a sixth byte would be beyond the request.
    EXPECT_EQ(s.val_len, 11u);
    EXPECT_EQ(s.req_len, 16u);
    memcpy(&A, rec.answer.data(), 4);
    EXPECT_EQ(word, A);
    EXPECT_EQ(half, uint16_t(4 | 5 << 8));
    EXPECT_EQ(data[0], 6);
    EXPECT_EQ(data[4], 10);
    EXPECT_EQ(data[5], 0);
    // One byte longer than the piece: the last one, 0xEE, shows whether the copy stops after 26.
    // The 8-byte piece takes answer bytes 0-7 and this one bytes 8-33.
    uint8_t h8[8], b26[27];
    memset(b26, 0xEE, sizeof b26);
    one(rec, [&] { return olt_vlan_pon_md_table_get(kDev, 1, 2, 3, h8, b26); });
    EXPECT_EQ(h8[7], 7);
    EXPECT_EQ(b26[0], 8);
    EXPECT_EQ(b26[25], 33);
    EXPECT_EQ(b26[26], 0xEE);
    uint16_t r4[4];
    one(rec, [&] { return olt_vlan_qinq_dn_range_get(kDev, 1, r4, r4 + 1, r4 + 2, r4 + 3); });
    EXPECT_EQ(r4[3], uint16_t(6 | 7 << 8));
    uint32_t gpio = 0, other = 0xCAFE;
    one(rec, [&] { return olt_mgmt_gpio_data_get(kDev, &gpio, &other); });
    EXPECT_EQ(other, 0xCAFEu); // required, never written
    // Cleared because the last call above did send. From here on a missing output or rule has to
    // be refused with 2 before a request goes out.
    rec.sent.clear();
    EXPECT_EQ(olt_mgmt_gpio_data_get(kDev, &gpio, nullptr), 2);
    EXPECT_EQ(olt_vlan_pon_md_table_get(kDev, 1, 2, 3, nullptr, b26), 2);
    EXPECT_EQ(olt_sys_ptp_latch_get(kDev, &first, nullptr), 2);
    EXPECT_EQ(olt_om_lol_mode_get(kDev, 1, 2, 3, nullptr), 2);
    EXPECT_EQ(olt_om_opm_trigger_get(kDev, 1, nullptr), 2);
    EXPECT_EQ(olt_l2_fdb_adv_get(kDev, 1, nullptr, data), 2);
    EXPECT_EQ(olt_sub_vlan_rule_get(kDev, nullptr, data), 2);
    EXPECT_TRUE(rec.sent.empty());
}

TEST_F(Fixture, RuleLookupsCarryTheRuleAsKeyAndWalksCopyAlsoOnThree) {
    uint8_t rule[200];
    memset(rule, 0x77, sizeof rule); // beyond the rule: must not reach the key
    uint8_t out[40];
    Sent s = one(rec, [&] { return olt_sub_vlan_rule_get(kDev, rule, out); });
    // The rule gives the first 12 bytes of the key and zeros fill the other 36. Copying 48 bytes
    // from the caller would read past the rule and show up as 0x77.
    EXPECT_EQ(s.req_len, 48u);
    EXPECT_EQ(bytes_at(s, 0, 12), std::vector<uint8_t>(12, 0x77));
    EXPECT_EQ(bytes_at(s, 12, 36), std::vector<uint8_t>(36, 0));
    s = one(rec, [&] { return olt_sub_dn_rule_get(kDev, 9, rule, out); });
    // 116 bytes are the word 9, the 28 bytes of the rule and 84 zeros.
    EXPECT_EQ(s.req_len, 116u);
    EXPECT_EQ(bytes_at(s, 4, 28), std::vector<uint8_t>(28, 0x77));
    EXPECT_EQ(bytes_at(s, 32, 84), std::vector<uint8_t>(84, 0));
    s = one(rec, [&] { return olt_l2_fdb_adv_get(kDev, 9, rule, out); });
    EXPECT_EQ(s.req_len, 10u);
    s = one(rec, [&] { return olt_l2_fdb_entry_get(kDev, rule, out); });
    EXPECT_EQ(s.req_len, 24u);
    EXPECT_EQ(s.val_len, 24u);

    struct Walk {
        const char *name;
        std::function<int32_t(uint8_t *)> call;
        // True where the output is written on code 3 as well as on 0.
        bool copies_on_3;
    } walks[] = {
        {"vlan_rule_get_next",
         [&](uint8_t *o) { return olt_sub_vlan_rule_get_next(kDev, rule, o); }, true},
        {"dn_rule_get_next", [&](uint8_t *o) { return olt_sub_dn_rule_get_next(kDev, 1, rule, o); },
         true},
        {"fdb_entry_get", [&](uint8_t *o) { return olt_l2_fdb_entry_get(kDev, rule, o); }, true},
        {"fdb_adv_get", [&](uint8_t *o) { return olt_l2_fdb_adv_get(kDev, 1, rule, o); }, true},
        {"fdb_table_get",
         [&](uint8_t *o) { return olt_l2_fdb_table_get(kDev, 1, (uint16_t *)o, o + 2); }, true},
        {"vlan_rule_get", [&](uint8_t *o) { return olt_sub_vlan_rule_get(kDev, rule, o); }, false},
        {"dn_rule_get", [&](uint8_t *o) { return olt_sub_dn_rule_get(kDev, 1, rule, o); }, false},
    };
    for (auto &w : walks) {
        // On 3 the recorder supplies an answer, so out[0] shows whether the function passes it on.
        // On 2 none is supplied and the output has to stay zero. The code itself comes back
        // unchanged in both cases.
        for (int32_t r : {3, 2}) {
            rec.result = r;
            memset(out, 0, sizeof out);
            EXPECT_EQ(w.call(out), r) << w.name;
            EXPECT_EQ(out[0], r == 3 && w.copies_on_3 ? 0xA5 : 0) << w.name << " " << r;
        }
    }
}

TEST_F(Fixture, SearchBatchesWriteOnlyTheEntriesThereIsRoomFor) {
    // n is the room the caller has and reported the number the chip claims; the smaller of the two
    // is what may be written. With room for 50 and 60 reported, 50 entries or 1200 bytes are
    // copied, yet count still says 60.
    struct Case {
        uint32_t n;
        uint16_t reported;
        uint32_t written;
    } cases[] = {{50, 7, 7}, {50, 60, 50}, {1, 0, 0}};
    for (auto &c : cases) {
        // Sized for 61 entries, the largest batch a frame takes. The first two bytes are the head,
        // low byte first for a little-endian host, the next two the count, and entries start at
        // byte 4.
        rec.answer.assign(4 + 61 * 24, 0xE1);
        rec.answer[0] = 0x34;
        rec.answer[1] = 0x12;
        memcpy(rec.answer.data() + 2, &c.reported, 2);
        // Longer than what any of the cases may write, so an entry too many lands inside the
        // vector and is caught by the byte check instead of corrupting memory.
        std::vector<uint8_t> ent(61 * 24 + 1, 0);
        uint16_t head = 0, count = 0;
        Sent s = one(rec, [&] {
            return olt_l2_fdb_srch_entry_get(kDev, 1, c.n, &head, &count, ent.data());
        });
        EXPECT_EQ(s.val_len, 4 + c.n * 24);
        EXPECT_EQ(head, 0x1234);
        EXPECT_EQ(count, c.reported);
        for (size_t i = 0; i < ent.size(); i++)
            ASSERT_EQ(ent[i], i < c.written * 24 ? 0xE1 : 0) << c.n << " byte " << i;
    }
}

TEST_F(Fixture, WhatOneFrameCannotCarryIsRefusedBeforeSending) {
    std::vector<uint8_t> big(4096);
    // The cases sit in pairs around a limit where there is one: 61 search entries make a value of
    // 4 + 61 * 24 = 1468 bytes and pass, 62 make 1492 and do not. The wrapping count is 2^29; at 8
    // bytes an entry that is 2^32, or 0 in 32 bits, so a size check made after the multiplication
    // would let it through.
    struct Case {
        const char *what;
        std::function<int32_t()> call;
        int32_t want;
    } cases[] = {
        {"dscp set 184", [&] { return olt_qos_dscp_set(kDev, 0, 0, 184, big.data()); }, 0},
        {"dscp set 185", [&] { return olt_qos_dscp_set(kDev, 0, 0, 185, big.data()); }, 2},
        {"dscp get count wraps",
         [&] { return olt_qos_dscp_get(kDev, 0, 0, 0x20000000, big.data()); }, 2},
        {"tc get 32", [&] { return olt_qos_tc_get(kDev, 0, 0, 32, big.data()); }, 0},
        {"count 0", [&] { return olt_qos_8021p_set(kDev, 0, 0, 0, big.data()); }, 0},
        {"oam 1474", [&] { return olt_app_oam_send(kDev, 0, 1, big.data(), 1474); }, 0},
        {"oam 1475", [&] { return olt_app_oam_send(kDev, 0, 1, big.data(), 1475); }, 2},
        {"oam 1537", [&] { return olt_app_oam_send(kDev, 0, 1, big.data(), 1537); }, 2},
        {"oam null", [&] { return olt_app_oam_send(kDev, 0, 1, nullptr, 60); }, 2},
        {"search 61",
         [&] {
             uint16_t a, b;
             return olt_l2_fdb_srch_entry_get(kDev, 0, 61, &a, &b, big.data());
         },
         0},
        {"search 62",
         [&] {
             // Real outputs are passed, so a missing pointer cannot be the cause of the 2 expected
             // here.
             uint16_t a, b;
             return olt_l2_fdb_srch_entry_get(kDev, 0, 62, &a, &b, big.data());
         },
         2},
        {"i2c 255", [&] { return olt_mgmt_i2c_read(kDev, 0, 0x50, 0, 255, big.data()); }, 0},
        {"i2c write 1471", [&] { return olt_mgmt_i2c_write(kDev, 0, 0x50, 0, 1471, big.data()); },
         2},
        {"syslog 2", [&] { return olt_mgmt_syslog_enable(kDev, 2); }, -1},
    };
    for (auto &c : cases) {
        rec.sent.clear();
        EXPECT_EQ(c.call(), c.want) << c.what;
        // A refusal has to come before the sender is called, while an accepted call sends once,
        // even with a count of 0.
        EXPECT_EQ(rec.sent.size(), c.want == 0 ? 1u : 0u) << c.what;
    }
    rec.sent.clear();
    EXPECT_EQ(olt_qos_tc_get(kDev, 0, 0, 32, big.data()), 0);
    EXPECT_EQ(rec.sent[0].val_len, 256u); // a get expects 256 bytes; the frame carries none
    EXPECT_EQ(rec.sent[0].set, 0u);
}

TEST_F(Fixture, PtpPonConfigurationTravelsInMicroUnits) {
    // The record's last 8 bytes are a double for the caller and a whole number of millionths in
    // the request. 1.5 becomes 1500000, 2.0000005 loses its last half unit, and a negative value
    // becomes 0, since converting one to an unsigned integer is undefined in C++.
    struct Case {
        double in;
        uint64_t wire;
    } cases[] = {{1.5, 1500000}, {2.0000005, 2000000}, {0, 0}, {-3, 0}};
    for (auto &c : cases) {
        uint8_t cfg[48];
        memset(cfg, 0x21, sizeof cfg);
        memcpy(cfg + 40, &c.in, 8);
        Sent s = one(rec, [&] { return olt_app_ptp_pon_cfg_set(kDev, 1, 0xFFFFFFFF, cfg); });
        uint64_t got;
        // The key takes 8 bytes, PON and mask, so the field at offset 40 of the record is at 48 in
        // the buffer.
        memcpy(&got, s.buf.data() + 8 + 40, 8);
        EXPECT_EQ(got, c.wire) << c.in;
        EXPECT_EQ(bytes_at(s, 8, 40), std::vector<uint8_t>(40, 0x21));
        double back;
        memcpy(&back, cfg + 40, 8);
        EXPECT_EQ(back, c.in); // the caller's record keeps its double
    }
    // The way back: 1500000 in the answer has to reach the caller as the double 1.5, which is
    // exact in binary and can be compared with EXPECT_EQ.
    rec.answer.assign(48, 0);
    uint64_t micro = 1500000;
    memcpy(rec.answer.data() + 40, &micro, 8);
    uint8_t out[48];
    one(rec, [&] { return olt_app_ptp_pon_cfg_get(kDev, 2, out); });
    double d;
    memcpy(&d, out + 40, 8);
    EXPECT_EQ(d, 1.5);
}

TEST_F(Fixture, HostOnlyOperationsSendNothing) {
    uint8_t p[4], q[4];
    // Two different numbers, so that exchanged fields would show in both ways of reading them
    // back: the record from olt_mgmt_cfg_get and the pair from cs_mgmt_para_get.
    uint16_t iv = 7, cnt = 9;
    memcpy(p, &iv, 2);
    memcpy(p + 2, &cnt, 2);
    EXPECT_EQ(olt_mgmt_cfg_set(0, p), 0);
    EXPECT_EQ(olt_mgmt_cfg_get(0, q), 0);
    EXPECT_EQ(0, memcmp(p, q, 4));
    uint16_t a, b;
    cs_mgmt_para_get(&a, &b);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 9);
    EXPECT_EQ(olt_mgmt_cfg_set(0, nullptr), 2);
    EXPECT_EQ(olt_mgmt_cfg_get(0, nullptr), 2);
    EXPECT_EQ(olt_mgmt_state_get(0, nullptr), 2);
    EXPECT_TRUE(rec.sent.empty());
}

} // namespace

namespace {

// Returning 0 passes the descriptor on to the next callback in the list; this one and cb_b take
// nothing.
int cb_a(uint16_t, pkt_descriptor *, uint32_t) {
    return 0;
}
int cb_b(uint16_t, pkt_descriptor *, uint32_t) {
    return 0;
}
// Returning 1 takes the descriptor and ends the dispatch. The mark in msg tells the test which
// callback it was.
int cb_c(uint16_t, pkt_descriptor *d, uint32_t) {
    d->msg = 0xC;
    return 1;
}
int cb_d(uint16_t, pkt_descriptor *d, uint32_t) {
    d->msg = 0xD;
    return 1;
}

// Gives a snapshot of the list in dispatch order and checks its links on the way: each node's
// successor has to point back to it, and the header's count has to match the nodes found. A wrong
// insert or removal therefore fails here even if the order looks right.
std::vector<std::pair<int, olt_pkt_rx_cb_t>> rx_list() {
    std::vector<std::pair<int, olt_pkt_rx_cb_t>> v;
    for (cs_pkt_reg_node *n = olt_sc_rx_callback_header.first; n; n = n->next) {
        v.emplace_back(n->precedence, n->cb);
        if (n->next) {
            EXPECT_EQ(n->next->prev, n);
        }
    }
    EXPECT_EQ(v.size(), olt_sc_rx_callback_header.count);
    return v;
}

TEST(PacketRx, CallbacksKeepDescendingPrecedenceNewestFirstAmongEquals) {
    // Core and memory pool are set up before the first registration.
    cs_osal_core_init();
    cs_mempool_init(30);
    EXPECT_EQ(olt_pkt_rx_reg(0, 90, cb_a, 1), 0);
    EXPECT_EQ(olt_pkt_rx_reg(0, 86, cb_b, 2), 0);
    EXPECT_EQ(olt_pkt_rx_reg(0, 85, cb_c, 3), 0);
    EXPECT_EQ(olt_pkt_rx_reg(0, 86, cb_d, 4), 0);
    // The cookie differs from the one given before, but port, precedence and callback are the
    // same, and that is enough to count as already registered.
    EXPECT_EQ(olt_pkt_rx_reg(0, 86, cb_d, 5), 0); // already there: nothing added
    using V = std::vector<std::pair<int, olt_pkt_rx_cb_t>>;
    EXPECT_EQ(rx_list(), (V{{90, cb_a}, {86, cb_d}, {86, cb_b}, {85, cb_c}}));
    cs_pkt_reg_node *n = nullptr;
    EXPECT_EQ(cs_pkt_reg_node_find(0, 86, cb_b, &n), 0);
    // Cookie 2 was registered with cb_b, so the search passed over cb_d, which stands ahead of it
    // at the same precedence.
    EXPECT_EQ(n->cookie, 2u);
    EXPECT_EQ(cs_pkt_reg_node_find(0, 90, cb_b, &n), -1);
    // The first callback that takes the descriptor owns it.
    pkt_descriptor d{};
    // cb_a at 90 is asked first and declines, then cb_d at 86 takes the descriptor, so cb_b and
    // cb_c are not reached. With cb_d gone, cb_b declines as well and cb_c at 85 gets it.
    EXPECT_EQ(olt_pkt_rx_dispatch(1, &d), 1);
    EXPECT_EQ(d.msg, 0xD);
    EXPECT_EQ(olt_pkt_rx_unreg(0, 86, cb_d), 0);
    EXPECT_EQ(olt_pkt_rx_unreg(0, 86, cb_d), 0); // gone already: still 0
    EXPECT_EQ(olt_pkt_rx_dispatch(1, &d), 1);
    EXPECT_EQ(d.msg, 0xC);
    EXPECT_EQ(olt_pkt_rx_unreg(0, 90, cb_a), 0);
    EXPECT_EQ(olt_pkt_rx_unreg(0, 85, cb_c), 0);
    EXPECT_EQ(rx_list(), (V{{86, cb_b}}));
    // The remaining cb_b declines, so 0 tells the caller that nobody took the descriptor.
    EXPECT_EQ(olt_pkt_rx_dispatch(1, &d), 0);
    EXPECT_EQ(olt_pkt_rx_unreg(0, 86, cb_b), 0);
    // The list is global, so the test takes out the callbacks it put in.
    EXPECT_EQ(olt_sc_rx_callback_header.first, nullptr);
    EXPECT_EQ(olt_pkt_tx(0, nullptr), 2);
    EXPECT_EQ(olt_pkt_tx_ptp(1, nullptr), 2);
}

} // namespace

// Within a read scope a get is answered from what the scope read or wrote whole; anything else
// asks the chip again. Each case: the calls made (g get, f whole set, p partial set, x failed
// whole set, e failed get, o get of another LLID), and which of them reach the chip.
TEST_F(Fixture, AReadScopeAnswersGetsFromWholeWritesAndForgetsOnAnyOtherWrite) {
    struct Case {
        const char *what;
        const char *calls;
        const char *sent; // 1 for each call that reaches the chip
        // False runs the same calls without a scope, where a get after a whole set still has to
        // ask the chip.
        bool scoped;
    } cases[] = {
        {"a second get", "gg", "10", true},
        {"a get after a whole set", "gfg", "110", true},
        {"a whole set alone answers the get", "fg", "10", true},
        {"a get after a partial set", "gpg", "111", true},
        {"a get after a failed set", "gxg", "111", true},
        {"a get after a failed get", "eg", "11", true},
        {"another LLID's record", "go", "11", true},
        {"no scope", "gfg", "111", false},
    };
    auto get = [](uint32_t llid, uint8_t *out) {
        return olt_llid_ingress_behavior_get(kDev, 2, llid, out);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rec.sent.clear();
        // What is written (0x11) differs from what the chip answers (0x22), so the bytes a get
        // returns show which of the two it was answered from.
        std::vector<uint8_t> written(24, 0x11), got(24, 0);
        rec.answer.assign(24, 0x22);
        // An optional lets a case go without a scope and ends the scope with the loop pass, so
        // nothing remembered in one case can answer a get in the next.
        std::optional<sc_api::read_scope> scope;
        if (c.scoped) scope.emplace();
        std::string sent;
        for (const char *k = c.calls; *k; ++k) {
            size_t before = rec.sent.size();
            // Calls x and e differ from f and g by this code alone; the calls made are the same.
            rec.result = *k == 'x' || *k == 'e' ? 5 : 0;
            // Cleared so that a get answered by the scope has to copy the record out again to
            // pass.
            std::fill(got.begin(), got.end(), 0);
            switch (*k) {
            case 'g':
            case 'e': get(5, got.data()); break;
            case 'o': get(6, got.data()); break;
            case 'f':
            // A mask of all ones makes the set whole, so the scope may keep the record. The mask
            // 0x420 below covers part of it, and the chip's resulting record is then unknown to
            // the host: in gpg the last get has to ask again.
            case 'x': olt_llid_ingress_behavior_set(kDev, 2, 5, 0xFFFFFFFFu, written.data()); break;
            case 'p': olt_llid_ingress_behavior_set(kDev, 2, 5, 0x420, written.data()); break;
            }
            // A request that reached the sender shows as growth of the recorder's list, whether it
            // succeeded or failed.
            bool asked = rec.sent.size() > before;
            sent += asked ? '1' : '0';
            // An answer from the scope is what the last whole write or read held.
            if (*k == 'g' && !asked) {
                // In gfg the last get comes after the f and has to return the written bytes; in gg
                // there is no f, so the first get's answer is expected.
                bool after_write = strchr(c.calls, 'f') && strchr(c.calls, 'f') < k;
                EXPECT_EQ(got, after_write ? written : rec.answer);
            }
        }
        EXPECT_EQ(sent, c.sent);
        rec.result = 0;
    }
    // Once the scope is gone, every get asks the chip.
    rec.sent.clear();
    std::vector<uint8_t> got(24);
    {
        // The get inside asks because a new scope holds nothing yet, and the one after it asks
        // because the scope has ended. A record kept beyond the scope would leave the count at 1.
        sc_api::read_scope scope;
        get(5, got.data());
    }
    get(5, got.data());
    EXPECT_EQ(rec.sent.size(), 2u);
}
