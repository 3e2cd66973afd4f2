// The AgentX sub-agent against a real master: a small table and a scalar registered through
// agentx_register_mib, read and written with the net-snmp tools.
#include "platform/lyr/lyr.h"
#include "platform/lyr/snmp.h"
#include "snmp_master.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace {

// Group 1.3.6.1.4.1.32473.99.1: table .1.1.c (rows 2, 5, 9), scalar .2.
constexpr oid kGroup[] = {1, 3, 6, 1, 4, 1, 32473, 99, 1};
const std::string G = ".1.3.6.1.4.1.32473.99.1";

// name holds 32 bytes plus a terminator, the limit write_row enforces. addr is served as its four
// raw bytes, so {10, 0, 0, 2} reads back as 10.0.0.2.
struct Row {
    uint32_t index;
    char name[33];
    int32_t level;
    uint8_t addr[4];
};
// Keep the rows in ascending index order: find_row takes the first row that is large enough, so
// GETNEXT would skip a row placed after a larger one. The gaps give the tests an index, such as 3,
// that does not exist.
Row rows[] = {
    {2, "two", 1, {10, 0, 0, 2}}, {5, "five", 5, {10, 0, 0, 5}}, {9, "nine", 9, {10, 0, 0, 9}}};
int32_t scalar = 7;

// Lookups return pointers, so find_row copies numbers into these statics, which outlive the call.
// The next lookup of the same kind overwrites them.
uint32_t word;
int32_t iword;

// Writes the row named by the one index part after the column's OID; vp->magic 2 means the name,
// otherwise the level. Each check comes before the store, so a refused SET leaves the row as it
// was.
int write_row(int, uint8_t *val, uint8_t type, size_t len, uint8_t *, oid *name, size_t length,
              snmp_variable_entry *vp) {
    if (!val) return SNMP_ERR_WRONGLENGTH;
    Row *r = nullptr;
    for (auto &x : rows)
        if (length == vp->namelen + 1u && name[vp->namelen] == x.index) r = &x;
    if (!r) return SNMP_ERR_GENERR;
    if (vp->magic == 2) {
        if (type != ASN_OCTET_STR) return SNMP_ERR_WRONGTYPE;
        // 32 bytes still leave room for the terminator written below; the 34 characters the SET
        // test sends are refused.
        if (len > 32) return SNMP_ERR_WRONGLENGTH;
        memcpy(r->name, val, len);
        r->name[len] = 0;
        return 0;
    }
    if (type != ASN_INTEGER) return SNMP_ERR_WRONGTYPE;
    if (len > 4) return SNMP_ERR_WRONGLENGTH;
    int32_t v;
    memcpy(&v, val, 4);
    // Levels run from 1 to 10, so the SET test's 4 is stored and its 11 comes back as wrongValue.
    if (v < 1 || v > 10) return SNMP_ERR_WRONGVALUE;
    r->level = v;
    return 0;
}

// One-part index over the rows, as the MIB tables do it.
uint8_t *find_row(snmp_variable_entry *vp, oid *name, size_t *length, int exact, size_t *var_len,
                  WriteMethod *wm) {
    size_t cl = vp->namelen;
    // At most the column's own length is compared, so c is 0 for any request at or below the
    // column, negative for one before it (a shorter prefix included) and positive for one past it.
    int c = oid_compare(name, *length < cl ? *length : cl, vp->name, cl);
    uint32_t want = 0;
    if (exact) {
        // A GET must carry exactly one index part; .1.1.2.5.1 has two and finds nothing.
        if (c != 0 || *length != cl + 1) return nullptr;
        want = name[cl];
    } else {
        if (c > 0) return nullptr;
        // GETNEXT wants the first index above the one given: after 5 it looks for 6 or more and
        // finds 9, after 9 it finds nothing and the column ends. A request for the bare column
        // keeps 0 and gets row 2.
        if (c == 0 && *length > cl) want = name[cl] + 1;
        if (c < 0 || *length <= cl) want = 0;
    }
    Row *r = nullptr;
    for (auto &x : rows) {
        if (exact ? x.index == want : x.index >= want) {
            r = &x;
            break;
        }
    }
    if (!r) return nullptr;
    // GETNEXT must return the name of the instance it found, and the request may have been shorter
    // or under an earlier column, so the whole name is rewritten.
    memcpy(name, vp->name, cl * sizeof(oid));
    name[cl] = r->index;
    *length = cl + 1;
    if (vp->magic == 2 || vp->magic == 3) *wm = write_row;
    switch (vp->magic) {
    case 1:
        word = r->index;
        *var_len = 4;
        return reinterpret_cast<uint8_t *>(&word);
    // The length leaves out the terminator, so "two" is sent as 3 bytes.
    case 2: *var_len = strlen(r->name); return reinterpret_cast<uint8_t *>(r->name);
    case 3:
        iword = r->level;
        *var_len = 4;
        return reinterpret_cast<uint8_t *>(&iword);
    case 4: *var_len = 4; return r->addr;
    }
    return nullptr;
}

// A broken column that answers GETNEXT with the request itself: a walk must not loop on it.
uint8_t *find_stuck(snmp_variable_entry *, oid *, size_t *, int, size_t *var_len, WriteMethod *) {
    *var_len = 4;
    // The name and length stay as they came in, which is what makes this answer repeat the
    // request.
    return reinterpret_cast<uint8_t *>(&iword);
}

// Stores into the variable that find_scalar points at, so the next GET already returns the new
// value.
int write_scalar(int, uint8_t *val, uint8_t type, size_t len, uint8_t *, oid *, size_t,
                 snmp_variable_entry *) {
    if (type != ASN_INTEGER) return SNMP_ERR_WRONGTYPE;
    memcpy(&scalar, val, 4);
    return 0;
}

uint8_t *find_scalar(snmp_variable_entry *vp, oid *name, size_t *length, int exact, size_t *var_len,
                     WriteMethod *wm) {
    // On a match this call also sets *wm to null, so the write handler has to be assigned after
    // it.
    if (snmp_header_generic(vp, name, length, exact, var_len, wm) != MATCH_SUCCEEDED)
        return nullptr;
    *wm = write_scalar;
    return reinterpret_cast<uint8_t *>(&scalar);
}

// Each name is relative to kGroup: {1, 1, 2} with index 5 is G.1.1.2.5. The first number is the
// magic by which find_row and write_row tell columns apart; it need not equal the column number,
// as 5 at .1.1.6 shows. The registration passes the entry count as a literal 6, so a new entry
// must change that too.
snmp_variable_entry test_variables[] = {
    {1, ASN_GAUGE, RONLY, find_row, 3, {1, 1, 1}},
    {2, ASN_OCTET_STR, RWRITE, find_row, 3, {1, 1, 2}},
    {3, ASN_INTEGER, RWRITE, find_row, 3, {1, 1, 3}},
    {4, ASN_IPADDRESS, RONLY, find_row, 3, {1, 1, 4}},
    {5, ASN_INTEGER, RONLY, find_stuck, 3, {1, 1, 6}},
    {6, ASN_INTEGER, RWRITE, find_scalar, 1, {2}},
};

// One master and one sub-agent thread serve the whole suite, and rows and scalar keep what a test
// writes. The walk expects "nine", level 1 and 7, which the SET test replaces, so it has to run
// first, as it does in definition order.
class SnmpAgent : public ::testing::Test {
  protected:
    static inline snmptest::Master master;
    static inline std::thread loop;
    static inline struct thread_master *tm;
    static inline std::string dir;

    static void SetUpTestSuite() {
        char tmpl[] = "/tmp/snmpagentXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The sub-agent finds the master at its default path under the runtime root.
        setenv("PON_ROOT", dir.c_str(), 1);
        unsetenv("PON_AGENTX_SOCKET");
        // mkdir makes one level at a time, and snmpd needs the directory of its socket to exist.
        mkdir((dir + "/var").c_str(), 0700);
        mkdir((dir + "/var/agentx").c_str(), 0700);
        ASSERT_TRUE(master.start(dir, dir + "/var/agentx/master"));
        std::promise<int> ready;
        auto started = ready.get_future();
        // Capturing the promise by reference works because this function waits on the future
        // before it returns.
        loop = std::thread([&ready] {
            memory_init(30);
            lyr_ctx *lc = lib_start();
            lc->master = tm = thread_master_create();
            // Only the first 7 parts, 1.3.6.1.4.1.32473, are passed here; the registration below
            // uses all 9.
            int rc = snmp_init(lc, kGroup, 7);
            if (rc == 0)
                rc = agentx_register_mib(lc, "testObjects", test_variables,
                                         sizeof(snmp_variable_entry), 6, kGroup, 9, 0, 0, 0, 0, 0);
            if (rc == 0) rc = snmp_start(lc);
            // The result is handed over before the loop starts, since the loop does not return
            // until it is stopped. On failure the thread just ends and can still be joined.
            ready.set_value(rc);
            if (rc != 0) return;
            struct thread t;
            while (thread_fetch(tm, &t)) thread_call(&t);
        });
        ASSERT_EQ(started.get(), 0);
        // A zero result only says that the start calls succeeded; polling the scalar shows that
        // the master now routes requests to the sub-agent.
        ASSERT_TRUE(master.wait_for(G + ".2.0", "INTEGER: 7")) << master.get(G + ".2.0");
    }
    static void TearDownTestSuite() {
        // The stop has to precede the join, because the thread leaves its loop only when
        // thread_fetch returns zero. tm is still null if setup failed before the thread ran.
        if (tm) thread_master_stop(tm);
        if (loop.joinable()) loop.join();
        master.stop();
        std::filesystem::remove_all(dir);
    }
};

TEST_F(SnmpAgent, WalkAnswersEachColumnInOrderAndPassesOverABrokenColumn) {
    std::string out = master.walk(G);
    std::string want = G + ".1.1.1.2 = Gauge32: 2\n" + G + ".1.1.1.5 = Gauge32: 5\n" + G +
                       ".1.1.1.9 = Gauge32: 9\n" + G + ".1.1.2.2 = STRING: \"two\"\n" + G +
                       ".1.1.2.5 = STRING: \"five\"\n" + G + ".1.1.2.9 = STRING: \"nine\"\n" + G +
                       ".1.1.3.2 = INTEGER: 1\n" + G + ".1.1.3.5 = INTEGER: 5\n" + G +
                       ".1.1.3.9 = INTEGER: 9\n" + G + ".1.1.4.2 = IpAddress: 10.0.0.2\n" + G +
                       ".1.1.4.5 = IpAddress: 10.0.0.5\n" + G + ".1.1.4.9 = IpAddress: 10.0.0.9\n" +
                       G + ".2.0 = INTEGER: 7\n";
    EXPECT_EQ(out, want);
    EXPECT_EQ(master.tool("snmpbulkwalk", G), want);
    // GETNEXT from inside a column and from before the group.
    EXPECT_NE(master.tool("snmpgetnext", G + ".1.1.3.5").find(G + ".1.1.3.9 = INTEGER: 9"),
              std::string::npos);
    // The last row of the last working column: the search has to get past the stuck column .1.1.6
    // to reach the scalar.
    EXPECT_NE(master.tool("snmpgetnext", G + ".1.1.4.9").find(G + ".2.0 = INTEGER: 7"),
              std::string::npos);
    EXPECT_NE(master.tool("snmpgetnext", ".1.3.6.1.4.1.32473.99").find(G + ".1.1.1.2 = Gauge32: 2"),
              std::string::npos);
}

TEST_F(SnmpAgent, GetAnswersInstancesAndTellsMissingOnesApart) {
    // Index 3 is missing from a column that exists, so the instance is missing; .1.1.7 matches no
    // entry of test_variables, so the object is.
    struct {
        std::string oid, want;
    } cases[] = {
        {G + ".1.1.2.5", "STRING: \"five\""},
        {G + ".1.1.4.9", "IpAddress: 10.0.0.9"},
        {G + ".1.1.2.3", "No Such Instance"},
        {G + ".1.1.2.5.1", "No Such Instance"}, // two-part index on a one-part table
        {G + ".1.1.2", "No Such Instance"},
        {G + ".1.1.7.2", "No Such Object"},
        {G + ".2.1", "No Such Instance"},
    };
    for (auto &c : cases) {
        std::string out = master.get(c.oid);
        EXPECT_NE(out.find(c.want), std::string::npos) << c.oid << ": " << out;
    }
}

TEST_F(SnmpAgent, SetReachesTheWriteHandlerAndReportsItsStatus) {
    struct {
        std::string args, want;
    } cases[] = {
        {G + ".1.1.2.9 s renamed", "STRING: \"renamed\""},
        {G + ".1.1.3.2 i 4", "INTEGER: 4"},
        {G + ".1.1.3.2 i 11", "wrongValue"},
        {G + ".1.1.3.2 s x", "wrongType"},
        {G + ".1.1.2.9 s 0123456789012345678901234567890123", "wrongLength"},
        {G + ".1.1.1.2 u 3", "notWritable"},
        {G + ".2.0 i 42", "INTEGER: 42"},
    };
    for (auto &c : cases) {
        std::string out = master.set(c.args);
        EXPECT_NE(out.find(c.want), std::string::npos) << c.args << ": " << out;
    }
    // Reading back after all the cases shows that the refused writes changed nothing: the level is
    // still 4 after the attempts with 11 and a string.
    EXPECT_NE(master.get(G + ".1.1.2.9").find("STRING: \"renamed\""), std::string::npos);
    EXPECT_NE(master.get(G + ".1.1.3.2").find("INTEGER: 4"), std::string::npos);
    EXPECT_NE(master.get(G + ".2.0").find("INTEGER: 42"), std::string::npos);
}

TEST_F(SnmpAgent, ARestartedMasterGetsTheGroupsAgain) {
    master.stop();
    // The port and socket path stay the same. Row 5 is polled because no test writes to it.
    ASSERT_TRUE(master.restart());
    // The sub-agent notices at its next ping and registers everything again.
    EXPECT_TRUE(master.wait_for(G + ".1.1.2.5", "STRING: \"five\"", 60))
        << master.get(G + ".1.1.2.5");
}

} // namespace
