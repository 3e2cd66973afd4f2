// Row indexes of the MIB tables: one part for the ONU tables, three for the PON port table.
#include "mgmt/pon_snmp_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fills in only the name and its length and leaves the rest of the entry zero, so an index
// function has just the column OID to work from. The name must fit vp.name, as the copy has no
// bound of its own.
snmp_variable_entry column(std::vector<oid> name) {
    snmp_variable_entry vp{};
    vp.namelen = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), vp.name);
    return vp;
}

struct Req {
    std::vector<oid> name;
    int exact;
};

TEST(SnmpIndex, OnePartIndexGetFollowsGetAndGetNextRules) {
    auto vp = column({1, 3, 7, 2});
    struct {
        Req req;
        int rc;
        uint32_t index;
        std::vector<oid> after; // request OID afterwards
    } cases[] = {
        {{{1, 3, 7, 2, 0x01000105}, 1}, 0, 0x01000105, {1, 3, 7, 2, 0x01000105}},
        {{{1, 3, 7, 2}, 1}, -1, 0, {1, 3, 7, 2}},
        {{{1, 3, 7, 2, 5, 1}, 1}, -1, 0, {1, 3, 7, 2, 5, 1}}, // two parts on a one-part table
        {{{1, 3, 7, 1, 9}, 1}, -1, 0, {1, 3, 7, 1, 9}},
        {{{1, 3}, 0}, 0, 0, {1, 3, 7, 2}}, // before the column: start there
        {{{1, 3, 7, 1, 99}, 0}, 0, 0, {1, 3, 7, 2}},
        {{{1, 3, 7, 2}, 0}, 0, 0, {1, 3, 7, 2}},
        {{{1, 3, 7, 2, 7, 4}, 0}, 0, 7, {1, 3, 7, 2, 7, 4}},
        {{{1, 3, 7, 3}, 0}, -1, 0, {1, 3, 7, 3}}, // after the column
    };
    // The index starts at 123, so a refused request that expects 0 shows that the function clears
    // the index even when it returns -1. The length goes in and out: GETNEXT on {1, 3} comes back
    // with length 4 and the column's OID, while {1, 3, 7, 2, 7, 4} keeps its OID and yields its
    // first part, 7.
    for (auto &c : cases) {
        oid name[LYR_SNMP_MAX_OID_LEN] = {};
        std::copy(c.req.name.begin(), c.req.name.end(), name);
        size_t len = c.req.name.size();
        uint32_t index = 123;
        EXPECT_EQ(pon_snmp_index_get(&vp, name, &len, &index, c.req.exact), c.rc);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(std::vector<oid>(name, name + len), c.after);
    }
    // The set starts from an unrelated OID of length 1 and must replace it whole: four column
    // parts plus the index give length 5.
    oid name[LYR_SNMP_MAX_OID_LEN] = {9};
    size_t len = 1;
    EXPECT_EQ(pon_snmp_index_set(&vp, name, &len, 0x01000840), 0);
    EXPECT_EQ(std::vector<oid>(name, name + len), (std::vector<oid>{1, 3, 7, 2, 0x01000840}));
    uint32_t index;
    EXPECT_EQ(pon_snmp_index_get(nullptr, name, &len, &index, 1), -1);
    EXPECT_EQ(pon_snmp_index_get(&vp, name, &len, nullptr, 1), -1);
}

TEST(SnmpIndex, ThreePartIndexGetAndSet) {
    auto vp = column({1, 3, 9});
    struct {
        Req req;
        int rc;
        std::vector<uint32_t> index;
    } cases[] = {
        {{{1, 3, 9, 1, 0, 4}, 1}, 0, {1, 0, 4}},
        {{{1, 3, 9, 1, 0}, 1}, -1, {0, 0, 0}},
        {{{1, 3, 9, 1, 0, 4, 2}, 1}, -1, {0, 0, 0}},
        {{{1, 3, 9, 1, 0, 4}, 0}, 0, {1, 0, 4}},
        {{{1, 3, 9, 1, 0}, 0}, 0, {0, 0, 0}}, // fewer than three: from the start
        {{{1, 3, 8}, 0}, 0, {0, 0, 0}},
        {{{1, 3, 10}, 0}, -1, {0, 0, 0}},
    };
    // The sevens must be overwritten in each case, with zeros when the request is refused. GETNEXT
    // takes no part of an incomplete index: {1, 3, 9, 1, 0} gives 0, 0, 0 and not 1, 0, 0.
    for (auto &c : cases) {
        oid name[LYR_SNMP_MAX_OID_LEN] = {};
        std::copy(c.req.name.begin(), c.req.name.end(), name);
        size_t len = c.req.name.size();
        uint32_t index[3] = {7, 7, 7};
        EXPECT_EQ(pon_snmp_three_index_get(&vp, name, &len, c.req.exact, index), c.rc);
        EXPECT_EQ(std::vector<uint32_t>(index, index + 3), c.index);
    }
    // Only the length is wrong beforehand: it goes from 2 to 6, three column parts and three index
    // parts.
    oid name[LYR_SNMP_MAX_OID_LEN] = {};
    size_t len = 2;
    uint32_t idx[3] = {1, 0, 8};
    EXPECT_EQ(pon_snmp_three_index_set(&vp, name, &len, idx), 0);
    EXPECT_EQ(std::vector<oid>(name, name + len), (std::vector<oid>{1, 3, 9, 1, 0, 8}));
    EXPECT_EQ(pon_snmp_three_index_get(&vp, nullptr, &len, 1, idx), -1);
    EXPECT_EQ(pon_snmp_three_index_set(&vp, name, &len, nullptr), -1);
}

} // namespace
