// The private MIB as a manager meets it: Debian's snmpd is the AgentX master in the box's root,
// pon its sub-agent against boardsim with ONUs online; snmpwalk, snmpget and snmpset over UDP,
// and the operator's CLI showing what the writes changed.
#include <gtest/gtest.h>

#include <sstream>
#include <filesystem>
#include <set>

#include "box_fixture.h"
#include "sim/pon2700/pon2700.h"
#include "tests/platform/lyr/snmp_master.h"

namespace {

const std::string kRoot = ".1.3.6.1.4.1.32473.2.3";

bool has(const std::string &text, const std::string &what) {
    return text.find(what) != std::string::npos;
}

std::vector<uint32_t> parse_oid(const std::string &s) {
    std::vector<uint32_t> v;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, '.'))
        if (!part.empty()) v.push_back(static_cast<uint32_t>(std::stoul(part)));
    return v;
}

struct SnmpBox : ::testing::Test {
    pon2700::Server peer;
    e2e::Box box;
    snmptest::Master master;
    const std::string onu1 = std::to_string(0x01000000 | 1 << 8 | 1);
    const std::string onu2 = std::to_string(0x01000000 | 1 << 8 | 2);

    void SetUp() override {
        ASSERT_TRUE(peer.start());
        e2e::BoxOptions o;
        o.pon_env = {{"PON_SNMP_PEER_PORT", std::to_string(peer.port())}};
        box.start(o);
        ASSERT_FALSE(HasFatalFailure());
        std::string dir = box.root() + "/var/agentx";
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(master.start(box.root(), dir + "/master"));
        auto s =
            box.cli({"configure terminal", "interface pon0/1", "ont authmode mac",
                     "ont add 1 mac-auth 0011.2233.4401", "ont add 2 mac-auth 0011.2233.4402"});
        ASSERT_TRUE(s.ok) << s.transcript;
        EXPECT_EQ(box.ctl("attach 0 0 1 00:11:22:33:44:01"), "ok");
        EXPECT_EQ(box.ctl("attach 0 0 2 00:11:22:33:44:02"), "ok");
        ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000))
            << box.diagnostics();
        // The sub-agent finds the master at its next attempt.
        ASSERT_TRUE(master.wait_for(kRoot + ".1.2.1.1.1.1", "INTEGER: 1", 60))
            << master.get(kRoot + ".1.2.1.1.1.1");
    }
    void TearDown() override { master.stop(); }
};

TEST_F(SnmpBox, WalkOfThePrivateTreeReturnsEveryGroupInOrder) {
    std::string walk = master.walk(kRoot);
    EXPECT_FALSE(has(walk, "Error")) << walk;
    EXPECT_FALSE(has(walk, "No Such")) << walk;
    EXPECT_FALSE(has(walk, "not increasing")) << walk;
    std::vector<uint32_t> last;
    std::set<std::string> groups;
    std::stringstream in(walk);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line)) {
        size_t eq = line.find(" = ");
        ASSERT_NE(eq, std::string::npos) << line;
        auto o = parse_oid(line.substr(0, eq));
        ASSERT_GE(o.size(), 12u) << line;
        EXPECT_TRUE(last < o) << line;
        last = o;
        groups.insert(std::to_string(o[9]) + "." + std::to_string(o[10]));
        ++n;
    }
    EXPECT_GT(n, 100u);
    // The groups with instances: OLT, board, PON ports, ONU information, optics, SLA and
    // authentication (the others answer none by design, the capability rows need the ONU's
    // reported capability).
    for (const char *g : {"1.2", "1.3", "3.1", "4.1", "4.2", "4.4", "4.5"})
        EXPECT_TRUE(groups.count(g)) << g << "\n" << walk;
    // Both online ONUs in the information table, the eight PON ports in theirs.
    EXPECT_TRUE(has(walk, kRoot + ".4.1.1.7." + onu1 + " = Hex-STRING: 00 11 22 33 44 01")) << walk;
    EXPECT_TRUE(has(walk, kRoot + ".4.1.1.2." + onu2 + " = STRING: \"onu:1/1:2\"")) << walk;
    for (int p = 1; p <= 8; ++p)
        EXPECT_TRUE(has(walk, kRoot + ".3.1.1.3.1.0." + std::to_string(p) +
                                  " = INTEGER: " + std::to_string(p)))
            << p;
    EXPECT_TRUE(has(walk, kRoot + ".1.2.1.1.3.1 = STRING: \"Box OLT\"")) << walk;
}

TEST_F(SnmpBox, WritableColumnsChangeWhatTheCliShows) {
    // Upstream SLA: fixed and peak are staged, the assured bandwidth applies them to the ONU's
    // DBA profile, which the CLI shows.
    const std::string sla = kRoot + ".4.4.1.";
    // ONU 1 of pon0/1 has DBA profile 1.
    auto made =
        box.cli({"configure terminal", "dba-profile profile-id 1", "type4 max 2000", "commit"});
    ASSERT_TRUE(made.ok) << made.transcript;
    std::string r = master.set(sla + "5." + onu1 + " i 0 " + sla + "6." + onu1 + " i 20000 " + sla +
                               "7." + onu1 + " i 10000");
    EXPECT_FALSE(has(r, "Error")) << r;
    auto s = box.cli({"show dba-profile profile-id 1"});
    ASSERT_EQ(s.out.size(), 1u);
    EXPECT_TRUE(has(s.out[0], "10000")) << s.out[0];
    EXPECT_TRUE(has(s.out[0], "20000")) << s.out[0];
    EXPECT_TRUE(has(master.get(sla + "7." + onu1), "INTEGER: 10000"));
    // Beyond the port's budget: refused by the store's check, the profile stays.
    r = master.set(sla + "5." + onu1 + " i 1000000 " + sla + "6." + onu1 + " i 1000000 " + sla +
                   "7." + onu1 + " i 1000000");
    EXPECT_TRUE(has(r, "commitFailed")) << r;
    EXPECT_TRUE(has(box.cli({"show dba-profile profile-id 1"}).out[0], "10000"));

    // The ONU's name.
    const std::string info = kRoot + ".4.1.1.";
    r = master.set(info + "2." + onu1 + " s snmp-named");
    EXPECT_FALSE(has(r, "Error")) << r;
    EXPECT_TRUE(has(master.get(info + "2." + onu1), "\"snmp-named\""));

    // Deactivation through the pre-configuration table.
    const std::string pre = kRoot + ".4.5.2.1.";
    EXPECT_TRUE(has(master.get(pre + "4." + onu2), "INTEGER: 1"));
    r = master.set(pre + "4." + onu2 + " i 2");
    EXPECT_FALSE(has(r, "Error")) << r;
    EXPECT_TRUE(has(master.get(pre + "4." + onu2), "INTEGER: 2"));
    // An ONU offline leaves the information table and stays in the SLA and pre-configuration
    // tables.
    EXPECT_EQ(box.ctl("detach 0 0 2"), "ok");
    EXPECT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 1; }, 60000))
        << box.diagnostics();
    EXPECT_TRUE(has(master.get(info + "7." + onu2), "No Such Instance"));
    EXPECT_TRUE(has(master.get(sla + "1." + onu2), "Gauge32"));
    EXPECT_TRUE(has(master.get(pre + "2." + onu2), "Gauge32"));

    // A PON port column the peer keeps: 1024 passes, 1025 is refused.
    const std::string port3 = kRoot + ".3.1.1.17.1.0.3";
    EXPECT_FALSE(has(master.set(port3 + " i 1024"), "Error"));
    EXPECT_TRUE(has(master.get(port3), "INTEGER: 1024"));
    EXPECT_TRUE(has(master.set(port3 + " i 1025"), "badValue"));
    // The host name.
    EXPECT_FALSE(has(master.set(kRoot + ".1.2.1.1.2.1 s snmpbox"), "Error"));
    EXPECT_TRUE(has(master.get(kRoot + ".1.2.1.1.2.1"), "\"snmpbox\""));
}

TEST_F(SnmpBox, SetWithOneBadVariableChangesNothing) {
    const std::string pre = kRoot + ".4.5.2.1.";
    const std::string sla = kRoot + ".4.4.1.";
    // Destroy ONU 2 and a peak bandwidth out of range in one request: refused as a whole.
    std::string r = master.set(pre + "5." + onu2 + " i 6 " + kRoot + ".4.1.1.2." + onu1 +
                               " s renamed " + sla + "6." + onu1 + " i 300");
    EXPECT_TRUE(has(r, "wrongValue")) << r;
    EXPECT_EQ(e2e::reg_stats(box).authorised, 2);
    EXPECT_TRUE(has(master.get(kRoot + ".4.1.1.2." + onu1), "\"onu:1/1:1\""));
    // The same without the bad variable acts.
    r = master.set(pre + "5." + onu2 + " i 6");
    EXPECT_FALSE(has(r, "Error")) << r;
    EXPECT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).authorised == 1; }, 30000));
}

} // namespace
