// Lists, hash tables, bitmaps, CRC-32 and the SDK log.
#include "runtime_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks the SDK's intrusive lists, hash tables, bitmaps, CRC routines and log against fixed
// expected results. SetUp starts the runtime before each test through runtime_start(false). The
// list and hash tests link stack-allocated Items through their embedded nodes, so the containers
// hold pointers and do not own the elements. The log tests capture standard output and standard
// error to see which stream a message reaches, and the store test hands pool records to the log
// and checks by module byte count that they come back.
class SdkLst : public ::testing::Test {
  protected:
    void SetUp() override { runtime_start(false); }
};

// The node must stay the first member: the callbacks and keys() cast a cs_node pointer straight to
// Item.
struct Item {
    cs_node node;
    int key;
};

// Returns 0 for a match, as strcmp does, so find and remove stop at the first element giving 0.
int cmp_key(cs_node *e, void *key) {
    return reinterpret_cast<Item *>(e)->key == *static_cast<int *>(key) ? 0 : 1;
}

// Serves as a function pointer different from cmp_key, which is what makes cs_lst_concat refuse
// the list in the Concat test.
int other_cmp(cs_node *, void *) {
    return 1;
}

std::vector<int> keys(cs_lst *l) {
    std::vector<int> v;
    for (cs_node *e = cs_lst_first(l); e; e = cs_lst_next(e))
        v.push_back(reinterpret_cast<Item *>(e)->key);
    return v;
}

TEST_F(SdkLst, InsertGetAndNth) {
    Item it[5];
    cs_lst l;
    cs_lst_init(&l, cmp_key);
    for (int i = 0; i < 5; ++i) {
        it[i].key = i + 1;
        cs_lst_add(&l, &it[i].node);
    }
    // Positions count from 1, so 0 and 6 both lie outside a list of five and give null.
    struct {
        int n;
        Item *want;
    } cases[] = {{3, &it[2]}, {2, &it[1]}, {1, &it[0]}, {5, &it[4]}, {0, nullptr}, {6, nullptr}};
    for (auto &c : cases) EXPECT_EQ(cs_lst_nth(&l, c.n), c.want ? &c.want->node : nullptr) << c.n;
    Item front{{}, 0};
    // A null predecessor means the front. The next insert names it[1], key 2, as predecessor, so 9
    // lands between 2 and 3.
    cs_lst_insert(&l, nullptr, &front.node);
    Item mid{{}, 9};
    cs_lst_insert(&l, &it[1].node, &mid.node);
    EXPECT_EQ(keys(&l), (std::vector<int>{0, 1, 2, 9, 3, 4, 5}));
    int k = 9;
    EXPECT_EQ(cs_lst_remove(&l, &k), &mid.node);
    k = 42;
    EXPECT_EQ(cs_lst_find(&l, &k), nullptr);
    // Seven elements less the removed 9 and the deleted 5 leave five, with key 4 at the end.
    cs_lst_delete(&l, &it[4].node);
    EXPECT_EQ(cs_lst_last(&l), &it[3].node);
    EXPECT_EQ(cs_lst_count(&l), 5u);

    cs_lst one;
    cs_lst_init(&one, nullptr);
    // The front node is still linked in l, and this add rewrites its links, so l must not be
    // walked from here on.
    cs_lst_add(&one, &front.node);
    EXPECT_EQ(cs_lst_get(&one), &front.node);
    EXPECT_EQ(one.first, nullptr);
    EXPECT_EQ(one.last, nullptr);
    EXPECT_EQ(one.count, 0u);
    EXPECT_EQ(cs_lst_get(&one), nullptr);
    // Key 0 is what the front item holds, so a lookup that compared keys would find it; null comes
    // from the missing compare function.
    k = 0;
    cs_lst_add(&one, &front.node);
    EXPECT_EQ(cs_lst_find(&one, &k), nullptr); // no compare function
}

TEST_F(SdkLst, Concat) {
    Item it[5];
    cs_lst d, s;
    cs_lst_init(&d, cmp_key);
    cs_lst_init(&s, cmp_key);
    for (int i = 0; i < 3; ++i) {
        it[i].key = i;
        cs_lst_add(&s, &it[i].node);
    }
    // Concat moves the nodes and empties the source but leaves its compare function, so s can be
    // filled again below without another init.
    EXPECT_EQ(cs_lst_concat(&d, &s), &d);
    EXPECT_EQ(d.count, 3u);
    EXPECT_EQ(s.count, 0u);
    EXPECT_EQ(s.first, nullptr);
    EXPECT_EQ(s.cmp, cmp_key);
    for (int i = 3; i < 5; ++i) {
        it[i].key = i;
        cs_lst_add(&s, &it[i].node);
    }
    EXPECT_EQ(cs_lst_concat(&d, &s), &d);
    EXPECT_EQ(keys(&d), (std::vector<int>{0, 1, 2, 3, 4}));
    // The backward link across the seam is checked separately, because keys() follows forward
    // links alone.
    EXPECT_EQ(cs_lst_prev(&it[3].node), &it[2].node);
    cs_lst x;
    cs_lst_init(&x, other_cmp);
    cs_lst_add(&x, &it[0].node); // not used afterwards in d
    // Lists with different compare functions are not joined, and the refused source keeps its
    // element.
    EXPECT_EQ(cs_lst_concat(&d, &x), nullptr);
    EXPECT_EQ(x.count, 1u);
    EXPECT_EQ(cs_lst_concat(nullptr, &x), nullptr);
}

uint32_t hash_mod4(cs_node *e) {
    return static_cast<uint32_t>(reinterpret_cast<Item *>(e)->key % 4);
}
// With four buckets the valid indexes are 0 to 3, so 4 is the first value out of range.
uint32_t hash_bad(cs_node *) {
    return 4;
}

TEST_F(SdkLst, HashTable) {
    EXPECT_EQ(cs_hash_create(0, hash_mod4, cmp_key), nullptr);
    EXPECT_EQ(cs_hash_create(4, nullptr, cmp_key), nullptr);
    cs_hash_tbl *t = cs_hash_create(4, hash_mod4, cmp_key);
    ASSERT_NE(t, nullptr);
    Item it[6];
    for (int i = 0; i < 6; ++i) {
        it[i].key = 10 + i; // buckets 2 3 0 1 2 3
        ASSERT_EQ(cs_hash_add(t, &it[i].node), 0);
    }
    EXPECT_EQ(cs_hash_count(t), 6u);
    int k = 15;
    EXPECT_EQ(cs_hash_find(t, &k), &it[5].node);
    k = 99;
    EXPECT_EQ(cs_hash_find(t, &k), nullptr);
    // Walk: bucket order, then front to back.
    std::vector<int> walk;
    cs_node *e;
    uint32_t b;
    // The walk's position is the pair of node and bucket, passed in and overwritten by the same
    // call. At the end the node is set to null.
    for (int rc = cs_hash_first(t, &e, &b); rc == 0; rc = cs_hash_next(t, e, b, &e, &b))
        walk.push_back(reinterpret_cast<Item *>(e)->key);
    EXPECT_EQ(walk, (std::vector<int>{12, 13, 10, 14, 11, 15}));
    EXPECT_EQ(e, nullptr);

    cs_hash_tbl *bad = cs_hash_create(4, hash_bad, cmp_key);
    Item x{{}, 1};
    // The add fails on the bad bucket index and must leave the count untouched.
    EXPECT_EQ(cs_hash_add(bad, &x.node), -1);
    EXPECT_EQ(cs_hash_count(bad), 0u);
    EXPECT_EQ(cs_hash_destroy(bad), 0);

    // Key 12 was alone in bucket 0, so bucket 1 with key 13 becomes the first non-empty one.
    // cs_hash_get also unlinks what it returns, hence 6 - 1 - 1 = 4.
    EXPECT_EQ(cs_hash_del(t, &it[2].node), 0);
    EXPECT_EQ(cs_hash_get(t), &it[3].node); // first of the first non-empty bucket
    EXPECT_EQ(cs_hash_count(t), 4u);
    EXPECT_GT(cs_module_get_by_id(CS_MOD_SYSTEM)->bytes, 0u); // a block of module SYSTEM
    // Destroying works with four items still linked; they live on this stack, so just the table's
    // own memory goes back.
    EXPECT_EQ(cs_hash_destroy(t), 0);
    EXPECT_EQ(cs_hash_destroy(nullptr), -1);
    EXPECT_EQ(cs_module_get_by_id(CS_MOD_SYSTEM)->bytes, 0u);
}

TEST_F(SdkLst, BitmapSearches) {
    uint8_t map[16] = {};
    // Bits are numbered from the top of each byte: 0x80 in byte 5 is bit 5 * 8 + 0 = 40.
    map[5] = 0x80;
    EXPECT_EQ(cs_bit_get_1(map, 64), 40);
    EXPECT_EQ(cs_bit_get_1(map, 40), -1); // bit 40 outside the bits searched
    uint8_t m33[8] = {};
    cs_bit_set(m33, 32);
    // A length of 33 takes the search one bit past a 32-bit boundary.
    EXPECT_EQ(cs_bit_get_1(m33, 33), 32);
    EXPECT_EQ(cs_bit_tst(m33, 32), 1);
    EXPECT_EQ(m33[4], 0x80);
    cs_bit_clr(m33, 32);
    EXPECT_EQ(cs_bit_get_1(m33, 33), -1);
    uint8_t ones[8];
    memset(ones, 0xff, sizeof ones);
    EXPECT_EQ(cs_bit_tst_all(ones, 40), 1);
    cs_bit_clr(ones, 37);
    EXPECT_EQ(cs_bit_get_0(ones, 40), 37);
    EXPECT_EQ(cs_bit_tst_all(ones, 40), 0);
    // A length of 37 covers bits 0 to 36, so the cleared bit 37 does not count.
    EXPECT_EQ(cs_bit_tst_all(ones, 37), 1);
    cs_bit_clr(ones, 7);
    // Bits 7 and 37 are both clear now, and the lowest number wins.
    EXPECT_EQ(cs_bit_get_0(ones, 40), 7);
    EXPECT_EQ(ones[0], 0xfe);
}

TEST_F(SdkLst, Crc32KnownVectors) {
    const char *check = "123456789";
    struct {
        const char *data;
        int32_t len;
        uint32_t plain, ether;
    } cases[] = {
        {"abc", 3, 0xCA6598D0u, 0x352441C2u},
        {check, 9, 0x2DFD2D88u, 0xCBF43926u},
        {"", 0, 0, 0},
    };
    for (auto &c : cases) {
        EXPECT_EQ(cs_crc32(c.data, c.len), c.plain) << c.data;
        EXPECT_EQ(cs_ether_crc32(c.data, c.len), c.ether) << c.data;
    }
    // Continuing over pieces gives the same as one run.
    EXPECT_EQ(cs_crc32_accumulate(cs_crc32(check, 4), check + 4, 5), 0x2DFD2D88u);
    EXPECT_EQ(cs_ether_crc32_accumulate(cs_ether_crc32(check, 4), check + 4, 5), 0xCBF43926u);
    EXPECT_EQ(cs_crc32_accumulate(0x1234, check, 0), 0x1234u);
    // A zero or negative length returns the seed unchanged, whereas null data with a positive
    // length gives 0 in the Ethernet variant.
    EXPECT_EQ(cs_crc32_accumulate(0x1234, check, -3), 0x1234u);
    EXPECT_EQ(cs_ether_crc32_accumulate(0x1234, check, 0), 0x1234u);
    EXPECT_EQ(cs_ether_crc32_accumulate(0x1234, nullptr, 4), 0u);
}

TEST_F(SdkLst, LogPrintsOnlyAtTheModuleLevel) {
    struct {
        uint32_t level, module;
        const char *want;
    } cases[] = {
        {7, 16, "WARN: sdk: [L2FTP:7] block 3 lost\n"}, {6, 16, ""}, {8, 0, ""}, {7, 22, ""},
        {7, 9, "WARN: sdk: [SC:7] block 3 lost\n"},
    };
    // What is printed goes to the daemon's log (standard error here), one record a line.
    for (auto &c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        cs_log_msg(c.level, c.module, "block %d lost", 3);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        std::string tail = err.size() > 24 ? err.substr(24) : err; // after the time stamp
        EXPECT_EQ(tail, c.want) << c.level << "/" << c.module << ": " << err;
    }
    EXPECT_STREQ(cs_sys_mod_desc_get(22), "[Not Defined]");
    EXPECT_STREQ(cs_sys_mod_desc_get(13), "PACKET HEADER");
    cs_log_print_level_set(3, 8);
    // Level 8 is not taken as a print level: 7 is read back.
    EXPECT_EQ(cs_log_print_level_get(3), 7);
    EXPECT_EQ(cs_log_print_level_get(22), -1);
    EXPECT_EQ(cs_log_record_level_get(3), 4);
    testing::internal::CaptureStdout();
    iros_log_level_proc(9, 30);
    // The message names the module first, so the arguments appear in reverse order, and it goes to
    // standard output rather than the log.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "invalid mod id and level: 30 9\n");
}

// A flood of diagnostics (a chip or ONU sending garbage) gives a burst of lines and then a few;
// control bytes from the peer are escaped.
TEST_F(SdkLst, DiagnosticsAreLimitedAndEscaped) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < 500; ++i) cs_diag("frame %d from \x1b[2Jthe chip\r\n", i);
    std::string err = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (char ch : err) lines += ch == '\n';
    // The exact number depends on timing, so the test brackets it: a burst must pass, yet far
    // fewer than 500 lines.
    EXPECT_GE(lines, 10u);
    EXPECT_LE(lines, 60u) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
    EXPECT_NE(err.find("frame 0 from \\x1b[2Jthe chip\n"), std::string::npos) << err;
}

log_record *make_record(uint32_t level, const char *text) {
    // The size adds strlen without the terminator, whose byte has to come from the struct's own
    // size. The log takes over the record, so callers do not free it.
    auto *r = static_cast<log_record *>(
        cs_sys_pool_malloc(CS_MOD_OTHERS, static_cast<int32_t>(sizeof(log_record) + strlen(text)),
                           "make_record", 1, 1));
    memset(r, 0, sizeof *r);
    r->level = level;
    r->module = CS_MOD_APP;
    r->timestamp = 0xab;
    strcpy(r->text, text);
    return r;
}

TEST_F(SdkLst, RecordStoreKeepsTheNewestUpToItsCap) {
    cs_log_init(3);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 5; ++i) {
        char t[16];
        snprintf(t, sizeof t, "r%d", i);
        cs_log_process(make_record(5, t));
    }
    cs_log_process(make_record(1, "below the record level"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // below the print level
    // Of r0 to r4 the cap of three keeps r2, r3 and r4; the level 1 record is not stored.
    EXPECT_EQ(cs_log_count(), 3u);
    testing::internal::CaptureStdout();
    cs_log_process(make_record(7, "\r\nloud"));
    // Line breaks leading the text are moved in front of the tag. Storing this record pushes out
    // r2, which makes r3 the oldest.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\r\n[000000ab:APP:7] loud");
    testing::internal::CaptureStdout();
    cs_log_dump_oldest(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[000000ab:APP:5] r3");
    cs_log_clear_by_level(5);
    EXPECT_EQ(cs_log_count(), 1u);
    cs_log_clear_all();
    EXPECT_EQ(cs_log_count(), 0u);
    // Zero bytes shows that pushed-out, refused and cleared records were all freed.
    EXPECT_EQ(cs_module_get_by_id(CS_MOD_OTHERS)->bytes, 0u);
    cs_log_init(1024);
}

TEST_F(SdkLst, HexDumpPadsTheLastLine) {
    uint8_t buf[20];
    for (int i = 0; i < 20; ++i) buf[i] = static_cast<uint8_t>('A' + i);
    buf[1] = 0x01;
    testing::internal::CaptureStdout();
    cs_buf_print(buf, 20);
    std::string out = testing::internal::GetCapturedStdout();
    char a0[32], a1[32];
    snprintf(a0, sizeof a0,
             "\r\n%08lx: ", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(buf)));
    snprintf(a1, sizeof a1,
             "\r\n%08lx: ", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(buf + 16)));
    std::string want =
        "\r\n==============================================================================";
    want += a0;
    want += "41 01 43 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f 50 ; A.CDEFGHIJKLMNOP";
    want += a1;
    // Four missing bytes fill the left half at three columns each, then come the middle gap and
    // eight more, after the space following 54: 1 + 12 + 1 + 24 = 38. The text column shows dots
    // for the missing bytes.
    want += "51 52 53 54" + std::string(1 + 4 * 3 + 1 + 8 * 3, ' ') + "; QRST............";
    want += "\r\n";
    EXPECT_EQ(out, want);
    testing::internal::CaptureStdout();
    cs_buf_print(buf, 0);
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "\r\n==============================================================================\r\n");
}

} // namespace
