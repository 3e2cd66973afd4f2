// OID order and the scalar instance match.
#include "platform/lyr/snmp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the two matching steps that lookup functions build on: ordering two OIDs, and deciding
// whether a request selects a scalar's .0 instance. Both tests run independent cases from a table.
TEST(SnmpOid, CompareOrdersLexicographicallyWithPrefixesFirst) {
    struct {
        std::vector<oid> a, b;
        int want;
    } cases[] = {
        {{1, 3, 6}, {1, 3, 6}, 0},
        {{1, 3}, {1, 3, 6}, -1},
        {{1, 3, 6}, {1, 3}, 1},
        {{1, 3, 7}, {1, 3, 6, 9}, 1},
        {{1, 2, 9, 9}, {1, 3}, -1},
        {{}, {}, 0},
        {{}, {0}, -1},
        {{4294967295u}, {0}, 1},
    };
    // The first differing part decides before length does, so 1.3.7 sorts after 1.3.6.9. Parts
    // compare as unsigned: 4294967295 taken as a signed difference from 0 would come out as -1.
    for (auto &c : cases) {
        EXPECT_EQ(oid_compare(c.a.data(), c.a.size(), c.b.data(), c.b.size()), c.want);
    }
    oid one[] = {1};
    // A null OID counts as empty whatever length is given with it.
    EXPECT_EQ(oid_compare(nullptr, 3, one, 1), -1);
    EXPECT_EQ(oid_compare(nullptr, 0, nullptr, 5), 0);
}

TEST(SnmpOid, HeaderGenericMatchesTheScalarInstance) {
    snmp_variable_entry vp{};
    vp.namelen = 3;
    vp.name[0] = 1;
    vp.name[1] = 3;
    vp.name[2] = 5;
    struct {
        std::vector<oid> req;
        int exact, want;
    } cases[] = {
        {{1, 3, 5, 0}, 1, MATCH_SUCCEEDED}, {{1, 3, 5}, 1, MATCH_FAILED},
        {{1, 3, 5, 1}, 1, MATCH_FAILED},    {{1, 3, 5, 0, 0}, 1, MATCH_FAILED},
        {{1, 3, 5}, 0, MATCH_SUCCEEDED},    {{1, 3}, 0, MATCH_SUCCEEDED},
        {{1, 2, 9}, 0, MATCH_SUCCEEDED},    {{1, 3, 5, 0}, 0, MATCH_FAILED},
        {{1, 3, 6}, 0, MATCH_FAILED},
    };
    for (auto &c : cases) {
        oid name[LYR_SNMP_MAX_OID_LEN] = {};
        std::copy(c.req.begin(), c.req.end(), name);
        size_t len = c.req.size(), var_len = 0;
        // Starts non-null so that the check below proves the call cleared it.
        WriteMethod wm = reinterpret_cast<WriteMethod>(1);
        int rc = snmp_header_generic(&vp, name, &len, c.exact, &var_len, &wm);
        EXPECT_EQ(rc, c.want) << c.req.size() << " exact " << c.exact;
        if (rc == MATCH_SUCCEEDED) {
            EXPECT_EQ(std::vector<oid>(name, name + len), (std::vector<oid>{1, 3, 5, 0}));
            EXPECT_EQ(var_len, 4u);
            EXPECT_EQ(wm, nullptr);
        }
    }
}

} // namespace
