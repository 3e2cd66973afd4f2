// Memory pools: which pool serves a request, exhaustion and fallback, refused returns, the
// accounting and the prints.
#include "runtime_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class SdkPool : public ::testing::Test {
  protected:
    void SetUp() override { runtime_start(false); }
};

pool_block_header *header(void *p) {
    return reinterpret_cast<pool_block_header *>(static_cast<char *>(p) -
                                                 sizeof(pool_block_header));
}

mempool_rec &pool(uint32_t id) {
    return sys_mem_pool[id - 1];
}

// The system pool of list position i (pool "sys_pool_<i+1>").
uint32_t sys_pool(int i) {
    return sys_pool_ex_list[i];
}

const char *const kCaller = "pool_test";

TEST_F(SdkPool, RequestGoesToTheSmallestFittingSystemPool) {
    struct Case {
        int32_t size;
        int pool; // list position, -1 for the system allocator
    } cases[] = {{1560, 5}, {64, 0}, {65, 1}, {1, 0}, {16384, 8}, {16385, -1}};
    for (const Case &c : cases) {
        void *p = cs_sys_pool_malloc(9, c.size, kCaller, __LINE__, 1);
        ASSERT_NE(p, nullptr) << c.size;
        uint32_t want = c.pool < 0 ? 0 : sys_pool(c.pool);
        EXPECT_EQ(header(p)->pool_id, want) << c.size;
        EXPECT_EQ(header(p)->module, 9) << c.size;
        memset(p, 0xab, static_cast<size_t>(c.size)); // the whole size is usable
        cs_sys_pool_free(p, kCaller, __LINE__, 1);
    }
    EXPECT_EQ(cs_sys_pool_malloc(22, 10, kCaller, __LINE__, 1), nullptr);
    EXPECT_EQ(cs_sys_pool_malloc(9, 0, kCaller, __LINE__, 1), nullptr);
    EXPECT_EQ(cs_sys_pool_malloc(9, -5, kCaller, __LINE__, 1), nullptr);
    for (int i = 0; i < CS_SYS_POOL_NUM; ++i)
        EXPECT_EQ(pool(sys_pool(i)).free_count, pool(sys_pool(i)).block_count) << i;
}

TEST_F(SdkPool, ExhaustedPoolPassesOnToLargerPoolsThenTheSystemAllocator) {
    std::vector<void *> held;
    for (int i = 0; i < 200; ++i) held.push_back(cs_sys_pool_malloc(9, 1560, kCaller, __LINE__, 1));
    EXPECT_EQ(pool(sys_pool(5)).free_count, 0u);
    std::vector<int> expect;
    for (int i = 0; i < 4; ++i) expect.push_back(6);
    for (int i = 0; i < 2; ++i) expect.push_back(7);
    for (int i = 0; i < 2; ++i) expect.push_back(8);
    expect.push_back(-1);
    for (int want : expect) {
        void *p = cs_sys_pool_malloc(9, 1560, kCaller, __LINE__, 1);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(header(p)->pool_id, want < 0 ? 0u : sys_pool(want));
        held.push_back(p);
    }
    // Without the fallback the request fails once every fitting pool is empty.
    sys_pool_ex_more_flag = 0;
    EXPECT_EQ(cs_sys_pool_malloc(9, 1560, kCaller, __LINE__, 1), nullptr);
    sys_pool_ex_more_flag = 1;
    for (void *p : held) cs_sys_pool_free(p, kCaller, __LINE__, 1);
    EXPECT_EQ(pool(sys_pool(5)).free_count, 200u);
    EXPECT_EQ(pool(sys_pool(5)).peak, 200u);
    EXPECT_EQ(cs_module_get_by_id(9)->bytes, 0u);
}

TEST_F(SdkPool, LowestFreeBlockComesFirst) {
    uint32_t id;
    ASSERT_EQ(cs_mempool_create(&id, "twenty_characters_xx", 10, 8), 0);
    EXPECT_STREQ(cs_pool_name_get(id), "twenty_characte");
    EXPECT_EQ(cs_pool_element_size_get(id), 10u);
    EXPECT_EQ(pool(id).data_size, 12u);
    std::vector<void *> b;
    for (int i = 0; i < 8; ++i) b.push_back(cs_mem_malloc_imp(id, kCaller, __LINE__));
    EXPECT_EQ(cs_mem_malloc_imp(id, kCaller, __LINE__), nullptr);
    cs_mem_free_imp(b[5], kCaller, __LINE__);
    EXPECT_EQ(cs_mem_malloc_imp(id, kCaller, __LINE__), b[5]);
    EXPECT_EQ(cs_mempool_destroy(id), -1); // blocks in use: the pool stays
    EXPECT_EQ(pool(id).in_use, 1);
    for (void *p : b) cs_mem_free_imp(p, kCaller, __LINE__);
    EXPECT_EQ(cs_mempool_destroy(id), 0);
    EXPECT_EQ(cs_pool_element_size_get(id), 0u);
    EXPECT_EQ(cs_mempool_destroy(id), 0); // no longer there: nothing happens
    EXPECT_EQ(cs_mempool_destroy(0), -1);
    EXPECT_EQ(cs_mempool_destroy(31), -1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(cs_mem_malloc_imp(id, kCaller, 7), nullptr);
    EXPECT_EQ(cs_mem_malloc_imp(0, kCaller, 8), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\r\n memory pool which id is pool_id is free pool_test 7\n"),
              std::string::npos);
    EXPECT_NE(out.find("\r\n mem alloc failed, cause pool_id is invalid(0) pool_test 8"),
              std::string::npos);
}

// Each bad return is reported and refused: the block is not put back, the free count never
// passes the block count and a later allocation never hands the block out twice.
TEST_F(SdkPool, BadReturnsAreRefused) {
    uint32_t id;
    ASSERT_EQ(cs_mempool_create(&id, "victims", 16, 4), 0);
    uint32_t other;
    ASSERT_EQ(cs_mempool_create(&other, "other", 16, 4), 0);
    struct Case {
        const char *what;
        void (*spoil)(void *block, uint32_t other);
        const char *message;
    } cases[] = {
        {"head guard", [](void *p, uint32_t) { header(p)->head_guard = 0xdeadbeef; },
         "Memory Block head maybe be wrong func[pool_test] Line[1]\n"},
        {"index out of range", [](void *p, uint32_t) { header(p)->index = 4; },
         "free a block that is not of pool"},
        {"address of another pool's block",
         [](void *p, uint32_t o) { header(p)->pool_id = static_cast<uint16_t>(o); },
         "free a block that is not of pool"},
        {"pool id out of range", [](void *p, uint32_t) { header(p)->pool_id = 31; },
         "\r\n pool_test 1 free a invalid pool(31)"},
    };
    for (const Case &c : cases) {
        void *p = cs_mem_malloc_imp(id, kCaller, __LINE__);
        ASSERT_NE(p, nullptr) << c.what;
        pool_block_header saved = *header(p);
        c.spoil(p, other);
        uint32_t free_before = pool(id).free_count, other_free = pool(other).free_count;
        testing::internal::CaptureStdout();
        cs_mem_free_imp(p, kCaller, 1);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        EXPECT_EQ(pool(id).free_count, free_before) << c.what;
        EXPECT_EQ(pool(other).free_count, other_free) << c.what;
        *header(p) = saved;
        cs_mem_free_imp(p, kCaller, __LINE__); // mended, it goes back
    }
    void *p = cs_mem_malloc_imp(id, kCaller, __LINE__);
    cs_mem_free_imp(p, kCaller, __LINE__);
    testing::internal::CaptureStdout();
    cs_mem_free_imp(p, kCaller, 2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("free a free block of pool"), std::string::npos) << out;
    EXPECT_EQ(pool(id).free_count, pool(id).block_count);
    std::vector<void *> all;
    while (void *q = cs_mem_malloc_imp(id, kCaller, __LINE__)) all.push_back(q);
    EXPECT_EQ(all.size(), 4u);
    for (void *q : all) cs_mem_free_imp(q, kCaller, __LINE__);

    testing::internal::CaptureStdout();
    cs_mem_free_imp(nullptr, kCaller, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\r\n pool_test 3 try tofree a NULL pointer \n");
}

TEST_F(SdkPool, RefusedGeneralReturnLeavesTheAccountingAlone) {
    void *p = cs_sys_pool_malloc(7, 100, kCaller, 11, 1);
    module_mem_cfg *m = cs_module_get_by_id(7);
    EXPECT_EQ(m->bytes, 100u);
    cs_sys_pool_free(p, kCaller, __LINE__, 1);
    testing::internal::CaptureStdout();
    cs_sys_pool_free(p, kCaller, __LINE__, 1); // second return
    EXPECT_NE(testing::internal::GetCapturedStdout().find("free a free block"), std::string::npos);
    EXPECT_EQ(m->bytes, 0u);
    EXPECT_EQ(m->size_class[1], 0u);
    EXPECT_EQ(cs_module_pool_counter(m, sys_pool(1)), 0u);
}

TEST_F(SdkPool, TailOverrunIsReportedAndTheBlockStillReturns) {
    uint32_t id;
    ASSERT_EQ(cs_mempool_create(&id, "tail", 8, 2), 0);
    auto *p = static_cast<uint8_t *>(cs_mem_malloc_imp(id, kCaller, __LINE__));
    p[8] = 0; // one byte past the data
    testing::internal::CaptureStdout();
    cs_mem_free_imp(p, kCaller, 5);
    char want[128];
    snprintf(want, sizeof want,
             "Memory Block tail maybe be wrong pool id %u func [pool_test] line [5]\n", id);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
    EXPECT_EQ(pool(id).free_count, 2u);

    // A corrupted block of the system allocator is reported in five lines and released.
    auto *big = static_cast<uint8_t *>(cs_sys_pool_malloc(4, 20000, "big_caller", 9, 1));
    ASSERT_EQ(header(big)->pool_id, 0);
    big[20000] = 0;
    testing::internal::CaptureStdout();
    cs_sys_pool_free(big, kCaller, 6, 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("***malloc block maybe corrupted***\n  malloc caller : module 4 "
                       "big_caller:9\n  act ptr/size  : "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  free   caller : pool_test 6\n    ptr         : "), std::string::npos);
    EXPECT_EQ(cs_module_get_by_id(4)->bytes, 0u);
}

TEST_F(SdkPool, ModuleAccountingFollowsAllocationsAndReturns) {
    module_mem_cfg *m = cs_module_get_by_id(7);
    ASSERT_NE(m, nullptr);
    std::vector<void *> held;
    for (int i = 0; i < 10; ++i) held.push_back(cs_sys_pool_malloc(7, 100, kCaller, 21, 1));
    EXPECT_EQ(m->size_class[1], 10u);
    EXPECT_EQ(m->bytes, 1000u);
    EXPECT_EQ(cs_module_pool_counter(m, sys_pool(1)), 10u);
    int entries = 0;
    for (auto &e : mem_stat)
        if (e.in_use && e.module == 7) {
            ++entries;
            EXPECT_EQ(e.blocks, 10u);
            EXPECT_EQ(e.line, 21);
            EXPECT_EQ(e.caller, kCaller);
        }
    EXPECT_EQ(entries, 1);
    for (void *p : held) cs_sys_pool_free(p, kCaller, __LINE__, 1);
    EXPECT_EQ(m->size_class[1], 0u);
    EXPECT_EQ(m->bytes, 0u);
    for (auto &e : mem_stat) EXPECT_FALSE(e.in_use && e.module == 7);

    // A block of the system allocator counts with its whole size.
    void *big = cs_sys_pool_malloc(7, 20000, kCaller, 22, 1);
    uint32_t whole = 20000 + sizeof(pool_block_header) + 4;
    EXPECT_EQ(m->size_class[8], 1u);
    EXPECT_EQ(m->bytes, whole);
    cs_sys_pool_free(big, kCaller, 23, 1);
    EXPECT_EQ(m->bytes, 0u);

    // The account values must match: a return with 1 of a block taken with 0 only lowers the
    // module counters.
    void *a = cs_sys_pool_malloc(7, 100, kCaller, 24, 0);
    EXPECT_EQ(m->bytes, 0u);
    cs_sys_pool_free(a, kCaller, 24, 1);
    EXPECT_EQ(m->bytes, static_cast<uint32_t>(-100));
    m->bytes = 0;
    m->size_class[1] = 0;
}

TEST_F(SdkPool, FullStatisticsTableStillCountsTheModule) {
    std::vector<void *> held;
    for (uint32_t line = 1; line <= CS_MEM_STAT_ENTRIES; ++line)
        held.push_back(cs_sys_pool_malloc(19, 8, kCaller, line, 1));
    for (auto &e : mem_stat) EXPECT_TRUE(e.in_use);
    static const char *const kOther = "other_site";
    void *extra = cs_sys_pool_malloc(19, 8, kOther, 1, 1);
    module_mem_cfg *m = cs_module_get_by_id(19);
    EXPECT_EQ(m->bytes, 8u * (CS_MEM_STAT_ENTRIES + 1));
    for (auto &e : mem_stat) EXPECT_NE(e.caller, kOther);
    cs_sys_pool_free(extra, kOther, 1, 1);
    for (void *p : held) cs_sys_pool_free(p, kCaller, header(p)->line, 1);
    EXPECT_EQ(m->bytes, 0u);
    for (auto &e : mem_stat) EXPECT_FALSE(e.in_use);
}

// Call sites come and go in any order: every return finds its own entry, and a new site takes
// the lowest free entry.
TEST_F(SdkPool, CallSiteEntriesFollowSitesInAnyOrder) {
    std::vector<void *> held;
    for (uint32_t line = 1; line <= 600; ++line) {
        held.push_back(cs_sys_pool_malloc(19, 8, kCaller, line, 1));
        held.push_back(cs_sys_pool_malloc(19, 8, kCaller, line, 1));
    }
    for (size_t i = 0; i < held.size(); i += 4) { // both blocks of every odd line
        cs_sys_pool_free(held[i], kCaller, header(held[i])->line, 1);
        cs_sys_pool_free(held[i + 1], kCaller, header(held[i + 1])->line, 1);
        held[i] = held[i + 1] = nullptr;
    }
    EXPECT_FALSE(mem_stat[0].in_use);
    void *fresh = cs_sys_pool_malloc(19, 8, kCaller, 5000, 1);
    EXPECT_TRUE(mem_stat[0].in_use);
    EXPECT_EQ(mem_stat[0].line, 5000);
    for (auto &e : mem_stat)
        if (e.in_use && e.line <= 600) {
            EXPECT_EQ(e.line % 2, 0) << e.line;
            EXPECT_EQ(e.blocks, 2u) << e.line;
        }
    cs_sys_pool_free(fresh, kCaller, 5000, 1);
    for (size_t i = held.size(); i-- > 0;)
        if (held[i]) cs_sys_pool_free(held[i], kCaller, header(held[i])->line, 1);
    for (auto &e : mem_stat) EXPECT_FALSE(e.in_use);
    EXPECT_EQ(cs_module_get_by_id(19)->bytes, 0u);
}

TEST_F(SdkPool, ModuleReportWithNothingHeldIsItsHeaderOnly) {
    testing::internal::CaptureStdout();
    cs_sys_module_show(0xFFFF);
    const char *eq =
        "\r\n===============================================================================";
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(eq) + "\r\n system module memory information" + eq);
}

TEST_F(SdkPool, ReportsPrintPoolsModulesAndCallSites) {
    void *a = cs_sys_pool_malloc(9, 1560, "sc_frame_alloc", 42, 1);
    void *b = cs_sys_pool_malloc(9, 1560, "sc_frame_alloc", 42, 1);
    testing::internal::CaptureStdout();
    cs_pool_show(0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\r\n Pid  Name            E-s     E-n   Free  Used  Peek  Addr-B       "
                       "Addr-E       "),
              std::string::npos)
        << out;
    char row[64];
    snprintf(row, sizeof row, "\r\n %-5d%-16s%-8d%-6d%-6d%-6d", sys_pool(5), "sys_pool_6", 1600,
             200, 198, 2);
    EXPECT_NE(out.find(row), std::string::npos) << out;
    EXPECT_NE(out.find("Timer-pool"), std::string::npos);

    testing::internal::CaptureStdout();
    cs_sys_pool_show(sys_pool(5));
    out = testing::internal::GetCapturedStdout();
    char line[128];
    snprintf(line, sizeof line, "\r\n --> sys_pool_6 (id:%d elem_size:1600 elem_num:200)",
             sys_pool(5));
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_NE(out.find("\r\n                    SC( 9) : 2         "), std::string::npos) << out;

    testing::internal::CaptureStdout();
    cs_sys_module_show(9);
    out = testing::internal::GetCapturedStdout();
    for (const char *want :
         {"\r\n [SC(9)Totally used 3120 bytes]", "\r\n  1. Allocation in SYS-POOL Overview",
          "\r\n             sys_pool_6(      1600 bytes) : 2                   ",
          "\r\n  2. Allocation Length Details (bytes)", "\r\n      [1k  ~       2k] : 2",
          "\r\n  3. Allocation Details -  function(line) : count",
          "\r\n                     sc_frame_alloc(42   ) : 2        0       "})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
    cs_sys_pool_free(a, "x", 1, 1);
    cs_sys_pool_free(b, "x", 1, 1);
}

} // namespace
