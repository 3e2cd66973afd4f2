// The private MIB as a manager meets it: Debian's snmpd is the AgentX master in the box's root,
// pon its sub-agent against boardsim with ONUs online; snmpwalk, snmpget and snmpset over UDP,
// and the operator's CLI showing what the writes changed.
#include <gtest/gtest.h>

#include <sstream>
#include <filesystem>
#include <set>

#include "box_fixture.h"
#include "snmp_box.h"
#include "sim/pon2700/pon2700.h"
#include "tests/platform/lyr/snmp_master.h"

namespace {

const std::string kRoot = ".1.3.6.1.4.1.32473.2.3";

bool has(const std::string &text, const std::string &what) {
    return text.find(what) != std::string::npos;
}

// What an snmpset answered: no error status.
bool accepted(const std::string &r) {
    return !has(r, "Error") && !has(r, "Timeout");
}
size_t count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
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
        e2e::start_snmp_box(box, peer, master);
        ASSERT_FALSE(HasFatalFailure());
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

    // A third ONU of pon0/1, authorised by MAC and attached with `extra`, online beside the two.
    void third_online(const std::string &extra) {
        auto s = box.cli(
            {"configure terminal", "interface pon0/1", "ont add 3 mac-auth 0011.2233.4403"});
        ASSERT_TRUE(s.ok) << s.transcript;
        EXPECT_EQ(box.ctl("attach 0 0 3 00:11:22:33:44:03 " + extra), "ok");
        ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 3; }, 60000))
            << box.diagnostics();
    }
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
    // The groups with instances: OLT, board, PON ports, ONU information, optics, capability, SLA
    // and authentication (the others answer none by design).
    for (const char *g : {"1.2", "1.3", "3.1", "4.1", "4.2", "4.3", "4.4", "4.5"})
        EXPECT_TRUE(groups.count(g)) << g << "\n" << walk;
    // Both online ONUs in the information table, the eight PON ports in theirs.
    EXPECT_TRUE(has(walk, kRoot + ".4.1.1.7." + onu1 + " = Hex-STRING: 00 11 22 33 44 01")) << walk;
    EXPECT_TRUE(has(walk, kRoot + ".4.1.1.2." + onu2 + " = STRING: \"onu:1/1:2\"")) << walk;
    for (int p = 1; p <= 8; ++p)
        EXPECT_TRUE(has(walk, kRoot + ".3.1.1.3.1.0." + std::to_string(p) +
                                  " = INTEGER: " + std::to_string(p)))
            << p;
    EXPECT_TRUE(has(walk, kRoot + ".1.2.1.1.3.1 = STRING: \"Box OLT\"")) << walk;
    // The ONU's identity as boardsim's ONU reports it, its LLID.
    const std::string info = kRoot + ".4.1.1.";
    for (const std::string &v :
         {"10." + onu1 + " = STRING: \"BSIM\"", "13." + onu1 + " = STRING: \"SW-1.0.0\"",
          "14." + onu1 + " = STRING: \"HW-1.0\"", "25." + onu1 + " = STRING: \"ONU1\"",
          "16." + onu2 + " = INTEGER: 2", "8." + onu2 + " = INTEGER: 1",
          "3." + onu1 + " = INTEGER: 1"})
        EXPECT_TRUE(has(walk, info + v)) << v << "\n" << walk;
    // The CLI's views of the same ONU.
    auto s = box.cli({"show ont version pon0/1 1", "show ont info pon0/1 2"});
    ASSERT_EQ(s.out.size(), 2u) << s.transcript;
    for (const char *shown :
         {"  Vendor-ID                  : BSIM(BSIM)\n", "  ONT hardware version       : HW-1.0\n",
          "  ONT software version       : SW-1.0.0\n", "  ONT chipset model          : 0001\n"})
        EXPECT_TRUE(has(s.out[0], shown)) << shown << s.out[0];
    EXPECT_TRUE(has(walk, info + "11." + onu1 + " = STRING: \"0001\"")) << walk;
    EXPECT_TRUE(has(s.out[1], "  LLID                 : 2\n")) << s.out[1];
    size_t at = s.out[1].find("  ONT distance         : ");
    ASSERT_NE(at, std::string::npos) << s.out[1];
    std::string metres = s.out[1].substr(at + 25, s.out[1].find('m', at + 25) - at - 25);
    EXPECT_TRUE(has(walk, info + "15." + onu2 + " = INTEGER: " + metres + "\n")) << metres;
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
    // What a refused request staged is dropped with it; what a committed one staged stays.
    const std::string info = kRoot + ".4.1.1.";
    r = master.set(info + "4." + onu1 + " a 192.0.2.7 " + info + "5." + onu1 + " a 255.0.0.0 " +
                   info + "6." + onu1 + " a 192.0.2.1 " + sla + "8." + onu1 + " i 21");
    EXPECT_TRUE(has(r, "wrongValue")) << r;
    EXPECT_TRUE(has(master.set(info + "19." + onu1 + " i 100"), "wrongValue"));
    EXPECT_TRUE(accepted(master.set(info + "4." + onu1 + " a 192.0.2.7 " + info + "5." + onu1 +
                                    " a 255.0.0.0 " + info + "6." + onu1 + " a 192.0.2.1")));
    EXPECT_TRUE(has(master.set(info + "19." + onu1 + " i 100 " + sla + "8." + onu1 + " i 21"),
                    "wrongValue"));
    EXPECT_TRUE(accepted(master.set(info + "19." + onu1 + " i 100")));
    // Staged upstream values stay after a failed application.
    EXPECT_TRUE(accepted(master.set(sla + "5." + onu1 + " i 0 " + sla + "6." + onu1 + " i 0")));
    EXPECT_TRUE(has(master.set(sla + "7." + onu1 + " i 0"), "commitFailed"));
    EXPECT_TRUE(accepted(master.set(sla + "6." + onu1 + " i 4000")));
    auto made =
        box.cli({"configure terminal", "dba-profile profile-id 1", "type4 max 2000", "commit"});
    ASSERT_TRUE(made.ok) << made.transcript;
    EXPECT_TRUE(accepted(master.set(sla + "7." + onu1 + " i 1000")));
    EXPECT_TRUE(has(master.get(sla + "6." + onu1), "INTEGER: 4000"));
    EXPECT_TRUE(has(master.get(sla + "5." + onu1), "INTEGER: 0"));
    // The same without the bad variable acts.
    r = master.set(pre + "5." + onu2 + " i 6");
    EXPECT_FALSE(has(r, "Error")) << r;
    EXPECT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).authorised == 1; }, 30000));
}

TEST_F(SnmpBox, InformationColumnsReachTheOnuAndTheSavedConfiguration) {
    const std::string info = kRoot + ".4.1.1.";
    auto col = [&](int c, const std::string &onu) { return info + std::to_string(c) + "." + onu; };
    // The name is the ONU's description, saved with its authorisation.
    EXPECT_TRUE(accepted(master.set(col(2, onu1) + " s snmp-named")));
    EXPECT_TRUE(has(master.get(col(2, onu1)), "\"snmp-named\""));
    auto s = box.cli({"show running-config"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_TRUE(has(s.out[0], " ont description 1 snmp-named\n")) << s.out[0];
    s = box.cli({"show ont info pon0/1 1"});
    EXPECT_TRUE(has(s.out.at(0), "  Description          : snmp-named\n")) << s.out[0];
    EXPECT_TRUE(has(master.set(col(2, onu1) + " s " + std::string(65, 'n')), "wrongLength"));
    EXPECT_TRUE(has(master.set(col(2, onu1) + " i 1"), "wrongType"));
    EXPECT_TRUE(has(master.get(col(2, onu1)), "\"snmp-named\""));

    // Reboot: 1 resets the ONU, which drops and registers again; anything else is refused.
    EXPECT_TRUE(has(master.set(col(17, onu2) + " i 2"), "wrongValue"));
    EXPECT_EQ(count(box.ctl("sets 0 0 2"), "C9/0001="), 0u);
    EXPECT_TRUE(accepted(master.set(col(17, onu2) + " i 1")));
    EXPECT_TRUE(
        e2e::eventually([&] { return count(box.ctl("sets 0 0 2"), "C9/0001=") == 1; }, 20000))
        << box.ctl("sets 0 0 2");
    EXPECT_TRUE(e2e::eventually([&] { return has(box.pon_log(), " 1  2 is offline"); }, 20000))
        << box.pon_log();
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000))
        << box.diagnostics();
    EXPECT_TRUE(
        e2e::eventually([&] { return count(box.pon_log(), " 1  2 is online") == 2; }, 20000))
        << box.pon_log();
    EXPECT_EQ(count(box.ctl("sets 0 0 1"), "C9/0001="), 0u) << "the other ONU stays";

    // Management address: the VLAN columns need the address, mask and gateway staged first,
    // the S-VLAN and priority the C-VLAN too; applying changes nothing on this box.
    const std::string before = box.cli({"show running-config"}).out.at(0);
    EXPECT_TRUE(has(master.set(col(19, onu1) + " i 100"), "wrongValue"));
    EXPECT_TRUE(
        accepted(master.set(col(4, onu1) + " a 192.0.2.7 " + col(5, onu1) + " a 255.255.255.0")));
    EXPECT_TRUE(has(master.set(col(19, onu1) + " i 100"), "wrongValue")) << "no gateway yet";
    EXPECT_TRUE(accepted(master.set(col(6, onu1) + " a 192.0.2.1")));
    EXPECT_TRUE(has(master.set(col(20, onu1) + " i 200"), "wrongValue")) << "no C-VLAN yet";
    EXPECT_TRUE(has(master.set(col(19, onu1) + " i 4095"), "wrongValue"));
    EXPECT_TRUE(accepted(master.set(col(19, onu1) + " i 100")));
    // Applied: the staging is cleared.
    EXPECT_TRUE(has(master.set(col(20, onu1) + " i 200"), "wrongValue"));
    EXPECT_TRUE(
        accepted(master.set(col(4, onu1) + " a 192.0.2.7 " + col(5, onu1) + " a 255.255.255.0 " +
                            col(6, onu1) + " a 192.0.2.1 " + col(19, onu1) + " i 100 " +
                            col(20, onu1) + " i 200 " + col(21, onu1) + " i 7")));
    EXPECT_TRUE(has(master.set(col(4, onu1) + " s 192.0.2.7"), "wrongType"));
    EXPECT_TRUE(has(master.set(col(21, onu1) + " i 8"), "wrongValue"));
    // The ONU's SNMP settings: the trap address and both communities, the write community last.
    const std::string rd = "rdSecret42", wr = "wrSecret42";
    EXPECT_TRUE(has(master.set(col(24, onu1) + " s " + wr), "wrongValue"));
    EXPECT_TRUE(accepted(master.set(col(22, onu1) + " a 192.0.2.9 " + col(23, onu1) + " s " + rd +
                                    " " + col(24, onu1) + " s " + wr)));
    EXPECT_TRUE(has(master.set(col(23, onu1) + " s " + std::string(33, 'c')), "wrongLength"));
    EXPECT_TRUE(has(master.get(col(23, onu1)), "\"kovtal\""));
    EXPECT_TRUE(has(master.get(col(4, onu1)), "IpAddress: 0.0.0.0"));
    EXPECT_TRUE(accepted(master.set(col(9, onu1) + " i 1")));
    EXPECT_EQ(before, box.cli({"show running-config"}).out.at(0));
    s = box.cli({"show ont ipconfig pon0/1 1", "show ont snmp-config pon0/1 1"});
    ASSERT_EQ(s.out.size(), 2u) << s.transcript;
    for (auto &o : s.out) EXPECT_TRUE(has(o, "The configuration does not exist")) << o;
    // Community texts are never logged nor printed.
    std::string d = box.diagnostics();
    EXPECT_FALSE(has(d, rd)) << d;
    EXPECT_FALSE(has(d, wr)) << d;
    EXPECT_FALSE(has(d, "testrw")) << d;
    // A row that does not exist is not made by a write: refused, nothing sent.
    const std::string absent = std::to_string(0x01000000 | 1 << 8 | 9);
    EXPECT_TRUE(has(master.set(col(17, absent) + " i 1 " + col(2, absent) + " s x"), "noCreation"));
    EXPECT_EQ(count(box.ctl("sets 0 0 9"), "C9/0001="), 0u);
}

TEST_F(SnmpBox, CapabilityRowsAndTheFecColumn) {
    // A third ONU reporting two GE and four FE ports.
    third_online("ge=2 fe=4 type=5");
    if (HasFatalFailure()) return;
    const std::string cap = kRoot + ".4.3.1.";
    const std::string onu3 = std::to_string(0x01000000 | 1 << 8 | 3);
    std::string walk = master.walk(kRoot + ".4.3");
    EXPECT_FALSE(has(walk, "Error")) << walk;
    // Three rows per column, in index order.
    EXPECT_EQ(count(walk, cap + "1."), 3u) << walk;
    EXPECT_LT(walk.find(cap + "2." + onu1), walk.find(cap + "2." + onu2)) << walk;
    EXPECT_LT(walk.find(cap + "2." + onu2), walk.find(cap + "2." + onu3)) << walk;
    EXPECT_TRUE(has(walk, cap + "1." + onu3 + " = Gauge32: " + onu3)) << walk;
    EXPECT_TRUE(has(walk, cap + "2." + onu3 + " = INTEGER: 2")) << walk;
    EXPECT_TRUE(has(walk, cap + "3." + onu3 + " = Hex-STRING: 03 00 00 00 00 00 00 00")) << walk;
    EXPECT_TRUE(has(walk, cap + "4." + onu3 + " = INTEGER: 4")) << walk;
    EXPECT_TRUE(has(walk, cap + "5." + onu3 + " = Hex-STRING: 0F 00 00 00 00 00 00 00")) << walk;
    EXPECT_TRUE(has(walk, cap + "2." + onu1 + " = INTEGER: 1")) << walk;
    EXPECT_TRUE(has(walk, cap + "4." + onu1 + " = INTEGER: 0")) << walk;
    EXPECT_TRUE(has(walk, cap + "12." + onu3 + " = Timeticks: (300)")) << walk;
    // Type 5 is told apart in the information table.
    EXPECT_TRUE(has(master.get(kRoot + ".4.1.1.3." + onu3), "INTEGER: 2"));
    EXPECT_TRUE(has(master.get(kRoot + ".4.1.1.3." + onu1), "INTEGER: 1"));
    // The CLI's capability view of the ONU says the same.
    auto s = box.cli({"show ont capability pon0/1 3"});
    ASSERT_EQ(s.out.size(), 1u) << s.transcript;
    for (const char *line :
         {"  Type                           : MDU\n",
          "  Number of ETH ports            : 6(4FE+2GE)\n",
          "  Number of uplink queues        : 8\n", "  MAX number of downlink queues  : 8\n"})
        EXPECT_TRUE(has(s.out[0], line)) << line << s.out[0];
    EXPECT_TRUE(has(walk, cap + "9." + onu3 + " = INTEGER: 8")) << walk;

    // FEC: 1 switches it on, 2 off; the ONU's stored setting is what the column reads, and the
    // ONU is sent its FEC mode (2 enabled, 3 disabled).
    auto fec_sets = [&](const std::string &mode) {
        return count(box.ctl("sets 0 0 3"), "ctc:07/013A=0000000" + mode);
    };
    EXPECT_TRUE(has(master.get(cap + "10." + onu3), "INTEGER: 0"));
    EXPECT_EQ(fec_sets("2"), 0u);
    EXPECT_TRUE(accepted(master.set(cap + "10." + onu3 + " i 1")));
    EXPECT_TRUE(has(master.get(cap + "10." + onu3), "INTEGER: 1"));
    EXPECT_TRUE(e2e::eventually([&] { return fec_sets("2") == 1; }, 30000))
        << box.ctl("sets 0 0 3");
    auto fec_shown = [&] {
        auto v = box.cli({"show ont info pon0/1 3", "show running-config"});
        return v.out.size() == 2 ? v.out : std::vector<std::string>{v.transcript, ""};
    };
    auto shown = fec_shown();
    EXPECT_TRUE(has(shown[0], "  FEC switch           : enable *\n")) << shown[0];
    EXPECT_TRUE(has(shown[1], " ont fec 3 enable\n")) << shown[1];
    EXPECT_TRUE(has(master.get(cap + "10." + onu1), "INTEGER: 0")) << "only that ONU";
    for (const char *bad : {" i 0", " i 3"})
        EXPECT_TRUE(has(master.set(cap + "10." + onu3 + bad), "wrongValue")) << bad;
    EXPECT_TRUE(has(master.set(cap + "10." + onu3 + " s 1"), "wrongType"));
    EXPECT_TRUE(has(master.get(cap + "10." + onu3), "INTEGER: 1"));
    size_t off = fec_sets("3");
    EXPECT_TRUE(accepted(master.set(cap + "10." + onu3 + " i 2")));
    EXPECT_TRUE(has(master.get(cap + "10." + onu3), "INTEGER: 0"));
    EXPECT_TRUE(e2e::eventually([&] { return fec_sets("3") == off + 1; }, 30000))
        << box.ctl("sets 0 0 3");
    EXPECT_EQ(fec_sets("2"), 1u) << "refused writes sent nothing";
    shown = fec_shown();
    EXPECT_TRUE(has(shown[0], "  FEC switch           : disable *\n")) << shown[0];
    EXPECT_TRUE(has(shown[1], " ont fec 3 disable\n")) << shown[1];
    // The other columns are not writable.
    EXPECT_FALSE(accepted(master.set(cap + "2." + onu3 + " i 5")));
    EXPECT_TRUE(has(master.get(cap + "2." + onu3), "INTEGER: 2"));
}

TEST_F(SnmpBox, SlaColumns) {
    const std::string sla = kRoot + ".4.4.1.";
    auto col = [&](int c, const std::string &onu) { return sla + std::to_string(c) + "." + onu; };
    // Downstream: applied at once to the ONU's stored setting.
    EXPECT_TRUE(accepted(master.set(col(3, onu1) + " i 5000")));
    EXPECT_TRUE(has(master.get(col(3, onu1)), "INTEGER: 5000"));
    EXPECT_TRUE(has(master.get(col(3, onu2)), "INTEGER: 0"));
    auto down = [&](const std::string &ifname, int onu) {
        auto sh = box.cli({"show ont sla " + ifname + " " + std::to_string(onu) + " downstream"});
        return sh.out.size() == 1 ? sh.out[0] : sh.transcript;
    };
    EXPECT_TRUE(has(down("pon0/1", 1), "  Max bandwidth(kbps)  : 5000 *\n")) << down("pon0/1", 1);
    EXPECT_TRUE(has(down("pon0/1", 2), "  Traffic CAR ID       : --\n")) << down("pon0/1", 2);
    auto run = box.cli({"show running-config"});
    EXPECT_TRUE(has(run.out.at(0), " ont sla 1 downstream max 5000\n")) << run.out[0];
    EXPECT_TRUE(has(master.set(col(3, onu1) + " i 1000001"), "wrongValue"));
    EXPECT_TRUE(has(down("pon0/1", 1), "  Max bandwidth(kbps)  : 5000 *\n")) << down("pon0/1", 1);
    // Accepted and kept nowhere; the weight is checked.
    for (int c : {2, 4, 8}) EXPECT_TRUE(accepted(master.set(col(c, onu1) + " i 3"))) << c;
    EXPECT_TRUE(has(master.set(col(8, onu1) + " i 21"), "wrongValue"));
    EXPECT_TRUE(has(master.set(col(3, onu1) + " s 5"), "wrongType"));
    // Upstream: no bandwidth at all is no SLA; a peak of 300 is below the least.
    EXPECT_TRUE(
        has(master.set(col(5, onu1) + " i 0 " + col(6, onu1) + " i 0 " + col(7, onu1) + " i 0"),
            "commitFailed"));
    EXPECT_TRUE(has(master.set(col(6, onu1) + " i 300"), "wrongValue"));
    EXPECT_TRUE(accepted(master.set(col(6, onu1) + " i 0")));
    // The DBA type follows which of fixed, assured and peak bandwidth are given (0 for a
    // combination without one); the profile the CLI shows takes it.
    auto made =
        box.cli({"configure terminal", "dba-profile profile-id 1", "type4 max 2000", "commit"});
    ASSERT_TRUE(made.ok) << made.transcript;
    struct Combo {
        int fix, assure, peak, type;
    };
    for (Combo c : std::vector<Combo>{{3000, 0, 0, 1},
                                      {0, 3000, 0, 2},
                                      {0, 3000, 4000, 3},
                                      {0, 0, 4000, 4},
                                      {1000, 3000, 5000, 5},
                                      {1000, 3000, 0, 0},
                                      {1000, 0, 4000, 0}}) {
        std::string r = master.set(col(5, onu1) + " i " + std::to_string(c.fix) + " " +
                                   col(6, onu1) + " i " + std::to_string(c.peak) + " " +
                                   col(7, onu1) + " i " + std::to_string(c.assure));
        auto shown = box.cli({"show dba-profile profile-id 1"});
        ASSERT_EQ(shown.out.size(), 1u) << shown.transcript;
        if (c.type == 0) {
            EXPECT_TRUE(has(r, "commitFailed")) << c.fix << " " << c.assure << " " << c.peak;
            continue;
        }
        EXPECT_TRUE(accepted(r)) << r;
        EXPECT_TRUE(has(shown.out[0], "  Type          :  " + std::to_string(c.type) + "\r\n") ||
                    has(shown.out[0], "  Type          :  " + std::to_string(c.type) + "\n"))
            << c.type << "\n"
            << shown.out[0];
        EXPECT_TRUE(has(master.get(col(4, onu1)), "INTEGER: " + std::to_string(c.type)));
    }

    // The last ONU of pon0/2 has the last DBA profile, 128.
    auto s =
        box.cli({"configure terminal", "interface pon0/2", "ont add 64 mac-auth 0011.2233.4464",
                 "exit", "dba-profile profile-id 128", "type4 max 2000", "commit", "exit",
                 "interface pon0/3", "ont add 1 mac-auth 0011.2233.4465"});
    ASSERT_TRUE(s.ok) << s.transcript;
    const std::string last2 = std::to_string(0x01000000 | 2 << 8 | 64);
    EXPECT_TRUE(accepted(
        master.set(col(5, last2) + " i 3000 " + col(6, last2) + " i 0 " + col(7, last2) + " i 0")));
    s = box.cli({"show dba-profile profile-id 128"});
    ASSERT_EQ(s.out.size(), 1u) << s.transcript;
    EXPECT_TRUE(has(s.out[0], "3000")) << s.out[0];
    EXPECT_TRUE(has(master.get(col(5, last2)), "INTEGER: 3000"));
    // The ONUs of pon0/3 and beyond have no DBA profile of their own: the upstream write is
    // refused before anything of its request acts.
    const std::string first3 = std::to_string(0x01000000 | 3 << 8 | 1);
    EXPECT_TRUE(has(master.get(col(1, first3)), "Gauge32")) << "authorised, offline";
    std::string r = master.set(kRoot + ".4.1.1.2." + onu1 + " s renamed " + col(3, first3) +
                               " i 7000 " + col(5, first3) + " i 3000 " + col(6, first3) + " i 0 " +
                               col(7, first3) + " i 0");
    EXPECT_TRUE(has(r, "notWritable")) << r;
    EXPECT_TRUE(has(master.get(kRoot + ".4.1.1.2." + onu1), "\"onu:1/1:1\""));
    EXPECT_TRUE(has(master.get(col(3, first3)), "INTEGER: 0"));
    // Its downstream is its own and is taken.
    EXPECT_TRUE(accepted(master.set(col(3, first3) + " i 7000")));
    EXPECT_TRUE(has(master.get(col(3, first3)), "INTEGER: 7000"));
    EXPECT_TRUE(has(down("pon0/3", 1), "  Max bandwidth(kbps)  : 7000 *\n")) << down("pon0/3", 1);
}

TEST_F(SnmpBox, AuthenticationSwitchOfTheFirstPort) {
    const std::string scalar = kRoot + ".4.5.1.0";
    const std::string pre = kRoot + ".4.5.2.1.";
    auto col = [&](int c, const std::string &onu) { return pre + std::to_string(c) + "." + onu; };
    auto s =
        box.cli({"configure terminal", "interface pon0/3", "ont add 5 mac-auth 0011.2233.4475"});
    ASSERT_TRUE(s.ok) << s.transcript;
    auto policy = [&](const std::string &ifname) {
        auto st = box.cli({"show pon-port state " + ifname});
        size_t at = st.out.empty() ? std::string::npos : st.out[0].find("Policy Auth");
        return at == std::string::npos ? std::string()
                                       : st.out[0].substr(at, st.out[0].find('\n', at) - at);
    };
    // The read is the system-wide switch, off by default; a write sets pon0/1's.
    EXPECT_TRUE(has(master.get(scalar), "INTEGER: 2"));
    EXPECT_TRUE(has(master.set(scalar + " i 3"), "wrongValue"));
    s = box.cli({"configure terminal", "interface pon0/1", "ont policy-auth disable"});
    ASSERT_TRUE(s.ok) << s.transcript;
    const std::string other = policy("pon0/3");
    ASSERT_TRUE(has(policy("pon0/1"), "Disable")) << policy("pon0/1");
    // The CLI's switch-off removed pon0/1's authorisations: make them again.
    s = box.cli({"configure terminal", "interface pon0/1", "ont add 1 mac-auth 0011.2233.4401",
                 "ont add 2 mac-auth 0011.2233.4402"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_TRUE(accepted(master.set(scalar + " i 1")));
    EXPECT_TRUE(has(policy("pon0/1"), "Enable")) << policy("pon0/1");
    EXPECT_EQ(e2e::reg_stats(box).authorised, 2);
    // 2 switches it off and removes the authorisations of that port only.
    EXPECT_TRUE(accepted(master.set(scalar + " i 2")));
    EXPECT_TRUE(has(policy("pon0/1"), "Disable")) << policy("pon0/1");
    EXPECT_EQ(other, policy("pon0/3"));
    EXPECT_TRUE(has(master.get(scalar), "INTEGER: 2")) << "the system switch is not the port's";
    EXPECT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).authorised == 0; }, 30000));
    EXPECT_EQ(e2e::reg_stats(box, "pon0/3").authorised, 1);
    EXPECT_TRUE(has(master.get(col(2, std::to_string(0x01000000 | 3 << 8 | 5))), "Gauge32"));
}

TEST_F(SnmpBox, PreConfigurationRows) {
    const std::string pre = kRoot + ".4.5.2.1.";
    auto col = [&](int c, const std::string &onu) { return pre + std::to_string(c) + "." + onu; };
    // An existing row: deactivation is saved with the authorisation.
    EXPECT_TRUE(has(master.get(col(3, onu2)), "Hex-STRING: 00 11 22 33 44 02"));
    EXPECT_TRUE(accepted(master.set(col(4, onu2) + " i 2")));
    auto s = box.cli({"show running-config"});
    EXPECT_TRUE(has(s.out.at(0), " ont deactivate 2\n")) << s.out[0];
    EXPECT_TRUE(has(master.get(col(4, onu2)), "INTEGER: 2"));
    EXPECT_TRUE(accepted(master.set(col(4, onu2) + " i 1")));
    EXPECT_FALSE(has(box.cli({"show running-config"}).out.at(0), " ont deactivate 2\n"));
    EXPECT_TRUE(has(master.set(col(4, onu2) + " i 3"), "wrongValue"));
    EXPECT_TRUE(accepted(master.set(col(3, onu2) + " x 001122334499")));
    EXPECT_TRUE(has(master.get(col(3, onu2)), "Hex-STRING: 00 11 22 33 44 02")) << "kept";
    for (const char *bad : {" i 0", " i 3", " i 7"})
        EXPECT_TRUE(has(master.set(col(5, onu2) + bad), "wrongValue")) << bad;

    // A new row: createAndGo needs a MAC; it creates no authorisation, and says so.
    const std::string row = std::to_string(0x01000000 | 1 << 8 | 10);
    EXPECT_TRUE(has(master.set(col(5, row) + " i 4"), "wrongValue")) << "no MAC staged";
    EXPECT_TRUE(has(master.set(col(3, row) + " s 00:11:22:33:44:zz"), "wrongValue"));
    EXPECT_TRUE(has(master.set(col(5, row) + " i 4"), "wrongValue"));
    EXPECT_TRUE(has(master.set(col(3, row) + " s " + std::string(18, '0')), "wrongLength"));
    EXPECT_TRUE(has(master.set(col(4, row) + " i 5"), "wrongValue"));
    EXPECT_TRUE(has(master.set(col(3, row) + " s 00:11:22:33:44:0a " + col(4, row) + " i 2 " +
                               col(5, row) + " i 4"),
                    "inconsistentValue"));
    EXPECT_EQ(e2e::reg_stats(box).authorised, 2);
    EXPECT_TRUE(has(master.get(col(2, row)), "No Such Instance"));
    // A port in loid mode (mode 3) refuses it.
    s = box.cli({"configure terminal", "interface pon0/1", "ont authmode loid"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_TRUE(has(master.set(col(3, row) + " s 00:11:22:33:44:0a " + col(5, row) + " i 4"),
                    "wrongValue"));
}

TEST_F(SnmpBox, PonPortOltBoardAndPlaceholderColumns) {
    // The port columns the query service keeps.
    const std::string port = kRoot + ".3.1.1.";
    auto col = [&](int c, int p) { return port + std::to_string(c) + ".1.0." + std::to_string(p); };
    EXPECT_TRUE(accepted(master.set(col(6, 2) + " i 2 " + col(15, 2) + " i 1 " + col(16, 2) +
                                    " i 1 " + col(11, 2) + " i 2")));
    EXPECT_TRUE(has(master.get(col(6, 2)), "INTEGER: 2"));
    EXPECT_TRUE(has(master.get(col(15, 2)), "INTEGER: 1"));
    EXPECT_TRUE(has(master.get(col(16, 2)), "INTEGER: 1"));
    EXPECT_TRUE(has(master.get(col(11, 2)), "INTEGER: 0")) << "2 is passed on as 0";
    EXPECT_TRUE(has(master.get(col(6, 3)), "INTEGER: 1")) << "only that port";
    for (int c : {6, 11, 15, 16}) EXPECT_TRUE(has(master.set(col(c, 2) + " i 3"), "badValue")) << c;
    // Encryption is not set from here.
    for (auto [c, v] : {std::pair{9, 1}, std::pair{10, 1}, std::pair{21, 2}})
        EXPECT_TRUE(has(master.set(col(c, 2) + " i " + std::to_string(v)), "wrongValue")) << c;
    EXPECT_TRUE(has(master.set(col(21, 2) + " i 1"), "badValue"));
    EXPECT_TRUE(has(master.set(col(10, 2) + " i 781"), "badValue"));
    EXPECT_TRUE(has(master.set(col(6, 2) + " s 1"), "wrongType"));
    // The two policy columns take their values and change nothing.
    EXPECT_TRUE(accepted(master.set(col(28, 2) + " i 2 " + col(29, 2) + " i 5")));
    EXPECT_TRUE(has(master.set(col(28, 2) + " i 3"), "badValue"));
    EXPECT_TRUE(has(master.set(col(29, 2) + " i 6"), "badValue"));
    EXPECT_TRUE(has(master.get(col(28, 2)), "INTEGER: 1"));

    // The host name is the one the CLI's prompt shows.
    const std::string olt = kRoot + ".1.2.1.1.";
    EXPECT_TRUE(accepted(master.set(olt + "2.1 s snmpbox")));
    auto s = box.cli({"show version"});
    EXPECT_TRUE(has(s.transcript, "snmpbox>") || has(s.transcript, "snmpbox#")) << s.transcript;
    EXPECT_TRUE(accepted(master.set(olt + "4.1 i 2")));
    EXPECT_TRUE(has(master.set(olt + "4.1 i 4"), "wrongValue"));
    EXPECT_TRUE(has(master.set(olt + "4.1 s 2"), "wrongType"));
    EXPECT_TRUE(has(master.get(olt + "4.1"), "INTEGER: 1"));

    // The board's writable columns take an integer and change nothing.
    const std::string board = kRoot + ".1.3.1.1.";
    for (int c : {6, 13, 17}) {
        EXPECT_TRUE(accepted(master.set(board + std::to_string(c) + ".1 i 2"))) << c;
        EXPECT_TRUE(has(master.set(board + std::to_string(c) + ".1 s 2"), "wrongType")) << c;
        EXPECT_TRUE(has(master.get(board + std::to_string(c) + ".1"), "INTEGER: 1")) << c;
    }
    // A placeholder group answers nothing and checks the type of what is written to it.
    EXPECT_TRUE(has(master.walk(kRoot + ".1.4"), "No more variables") ||
                !has(master.walk(kRoot + ".1.4"), kRoot + ".1.4."));
    EXPECT_TRUE(has(master.set(kRoot + ".1.4.1.1.5.1 s on"), "wrongType"));
    // Every checked column wants an integer, whatever type its row registers.
    for (const char *o :
         {".1.6.1.1.3.1", ".1.6.2.1.5.1", ".5.1.1.4.1", ".5.2.1.0", ".5.2.3.1.3.1", ".5.3.1.1.2.1",
          ".5.4.1.10.1", ".5.5.1.3.1", ".5.6.1.11.1", ".5.7.1.8.1"}) {
        EXPECT_TRUE(accepted(master.set(kRoot + o + " i 1"))) << o;
        EXPECT_TRUE(has(master.set(kRoot + o + " s 1"), "wrongType")) << o;
        EXPECT_TRUE(has(master.get(kRoot + o), "No Such")) << o;
    }
    EXPECT_TRUE(has(master.set(kRoot + ".1.5.1.1.1.1 i 1"), "notWritable"));
    std::string walk = master.walk(kRoot + ".5");
    EXPECT_FALSE(has(walk, kRoot + ".5.")) << walk;
}

TEST_F(SnmpBox, OpticalRowsAreTheOnusReadingConverted) {
    // Temperature 50 C, 3.3 V, 10 mA, 2 mW sent and 0.5 mW received, in the ONU's raw units.
    third_online("optical=12800,33000,5000,20000,5000");
    if (HasFatalFailure()) return;
    const std::string opt = kRoot + ".4.2.1.";
    const std::string onu3 = std::to_string(0x01000000 | 1 << 8 | 3);
    std::string walk = master.walk(kRoot + ".4.2");
    for (const std::string &v : {"1." + onu3 + " = Gauge32: " + onu3, "2." + onu3 + " = INTEGER: 0",
                                 "3." + onu3 + " = INTEGER: 1", "4." + onu3 + " = INTEGER: -301",
                                 "5." + onu3 + " = INTEGER: 301", "6." + onu3 + " = INTEGER: 1000",
                                 "7." + onu3 + " = INTEGER: 330", "8." + onu3 + " = INTEGER: 5000",
                                 // boardsim's default reading: 1 mW received, 25 C.
                                 "4." + onu1 + " = INTEGER: 0", "8." + onu1 + " = INTEGER: 2500"})
        EXPECT_TRUE(has(walk, opt + v)) << v << "\n" << walk;
    EXPECT_EQ(count(walk, opt + "1."), 3u) << walk;
    auto s2 = box.cli({"show ont optical-info pon0/1 3"});
    ASSERT_EQ(s2.out.size(), 1u) << s2.transcript;
    for (const char *line :
         {"  Voltage(V)                 : 3.30\n", "  Tx optical power(dBm)      : 3.01\n",
          "  Rx optical power(dBm)      : -3.01\n", "  Laser bias current(mA)     : 10.00\n",
          "  Temperature(C)             : 50.00\n"})
        EXPECT_TRUE(has(s2.out[0], line)) << line << s2.out[0];
    // An ONU offline has no optical row.
    EXPECT_EQ(box.ctl("detach 0 0 3"), "ok");
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000));
    EXPECT_TRUE(has(master.get(opt + "4." + onu3), "No Such Instance"));
    EXPECT_EQ(count(master.walk(kRoot + ".4.2"), opt + "1."), 2u);
}

// The PON port table's optical texts, from the port's module as the chip reads it, next to what
// the CLI's transceiver show prints for the same module.
TEST_F(SnmpBox, PonPortOpticalTextsFollowTheModule) {
    struct Case {
        int port;                            // 1-8: chip (port-1)/4, PON (port-1)%4
        const char *module;                  // boardsim's transceiver setting, "" = untouched
        const char *temp, *volt, *bias, *tx; // the CLI's numbers
        const char *rx_cli, *rx_snmp;
    };
    // Raw readings: 1/256 C, 100 uV, 2 uA, 0.1 uW; the receive power through the coefficients.
    const Case cases[] = {
        // Nothing set: the diagnostics read zeros and no light reads as no power.
        {2, "", "0.0", "0.00", "0", "0.00", "-", "-"},
        {3, "absent", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        // 25 C, 3.2768 V, 6 mA, 2 mW sent, 0.5 mW received.
        {4, "6400,32768,3000,20000,5000", "25.0", "3.27", "6", "3.01", "-3.01", "-3.01 dBm"},
        // -10 C; 0.501 uW received is -33.00 dBm, below what the table reports.
        {5, "62976,33100,5000,10000,0 rxcoef=0,0,0,0,5.01", "-10.0", "3.30", "10", "0.00", "-33.00",
         "-"},
        // 0.630 uW is -32.00 dBm, the last power the table still reports.
        {6, "6400,32768,3000,20000,0 rxcoef=0,0,0,0,6.30", "25.0", "3.27", "6", "3.01", "-32.00",
         "-32.00 dBm"},
    };
    for (const Case &c : cases) {
        if (!*c.module) continue;
        EXPECT_EQ(box.ctl("transceiver " + std::to_string((c.port - 1) / 4) + " " +
                          std::to_string((c.port - 1) % 4) + " " + c.module),
                  "ok")
            << c.module;
    }
    const std::string port = kRoot + ".3.1.1.";
    auto col = [&](int n, int p) { return port + std::to_string(n) + ".1.0." + std::to_string(p); };
    auto text = [](const std::string &t) { return "STRING: \"" + t + "\""; };
    for (const Case &c : cases) {
        SCOPED_TRACE("port " + std::to_string(c.port));
        std::vector<std::string> want;
        if (c.temp)
            want = {std::string(c.tx) + " dBm", c.rx_snmp, std::string(c.temp) + " C",
                    std::string(c.volt) + " V", std::string(c.bias) + " mA"};
        else
            want.assign(5, "-");
        // The driver measures the modules in the background: wait for this one's reading.
        ASSERT_TRUE(e2e::eventually(
            [&] {
                for (int n = 23; n <= 27; n++)
                    if (!has(master.get(col(n, c.port)), text(want[size_t(n - 23)]))) return false;
                return true;
            },
            90000))
            << master.walk(port + "23") << master.walk(port + "24") << master.walk(port + "25");
        std::string ifname = "pon0/" + std::to_string(c.port);
        auto s = box.cli(
            {"show pon-port ddm-info " + ifname, "show port ddm-info " + ifname + " detail"});
        ASSERT_EQ(s.out.size(), 2u) << s.transcript;
        if (!c.temp) {
            for (const std::string &o : s.out)
                EXPECT_EQ(o, "  Error: The optic module of port is absence!\n") << s.transcript;
            continue;
        }
        for (const std::string &line :
             {"  Temperature(C)                 : " + std::string(c.temp) + "\n",
              "  Supply Voltage(V)              : " + std::string(c.volt) + "\n",
              "  TX Bias current(mA)            : " + std::string(c.bias) + "\n",
              "  TX power(dBm)                  : " + std::string(c.tx) + "\n",
              "  RX power(dBm)                  : " + std::string(c.rx_cli) + "\n"})
            EXPECT_TRUE(has(s.out[0], line)) << line << s.out[0];
    }
    // The module taken out of port 4 and put back: the texts go to "-" and return.
    EXPECT_EQ(box.ctl("transceiver 0 3 absent"), "ok");
    ASSERT_TRUE(e2e::eventually([&] { return has(master.get(col(25, 4)), text("-")); }, 30000));
    EXPECT_TRUE(has(master.get(col(23, 4)), text("-")));
    EXPECT_EQ(box.ctl("transceiver 0 3 6400,32768,3000,20000,5000"), "ok");
    EXPECT_TRUE(e2e::eventually([&] { return has(master.get(col(25, 4)), text("25.0 C")); }, 90000))
        << master.get(col(25, 4));
    EXPECT_TRUE(has(box.ctl("transceiver 0 4 absent"), "err"));
    EXPECT_TRUE(has(box.ctl("transceiver 0 0 1,2,3"), "err"));
    EXPECT_TRUE(has(box.ctl("transceiver 0 0 1,2,3,4,70000"), "err"));
}

// An OCTET STRING value of snmpset that carries any bytes.
std::string octets(const std::string &s) {
    if (s.empty()) return "s ''";
    std::string out = "x '";
    for (unsigned char c : s) {
        char b[3];
        snprintf(b, sizeof b, "%02X", c);
        out += b;
    }
    return out + "'";
}

TEST_F(SnmpBox, TextsAreStoredOnlyWhenTheirSavedLineReadsBack) {
    const std::string name = kRoot + ".4.1.1.2." + onu1, host = kRoot + ".1.2.1.1.2.1";
    const struct {
        const std::string &oid;
        std::string value;
        const char *answer; // nullptr: taken
    } cases[] = {
        // A line break would put a command of its own into the saved file.
        {name, "a\n shutdown", "wrongValue"},
        {name, "a\r shutdown", "wrongValue"},
        // A blank would make the description two words, refused when the file is read.
        {name, "two words", "wrongValue"},
        {name, "tab\there", "wrongValue"},
        {name, "del\x7f", "wrongValue"},
        {name, "", "wrongLength"},
        {name, std::string(65, 'n'), "wrongLength"},
        {name, std::string(64, 'n'), nullptr},
        {name, "!bang?#", nullptr},
        {name, "!bang?#", nullptr}, // the same again is no failure
        {host, std::string(64, 'h'), "wrongLength"},
        {host, "", "wrongLength"},
        {host, "two words", "wrongValue"},
        {host, std::string(63, 'h'), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(e2e::hex_of(c.value));
        std::string before = master.get(c.oid);
        std::string r = master.set(c.oid + " " + octets(c.value));
        if (!c.answer) {
            EXPECT_TRUE(accepted(r)) << r;
            EXPECT_TRUE(has(master.get(c.oid), "\"" + c.value + "\"")) << master.get(c.oid);
        } else {
            EXPECT_TRUE(has(r, c.answer)) << r;
            EXPECT_EQ(master.get(c.oid), before);
        }
    }
    e2e::SavedRestart rt = e2e::write_and_restart(box);
    ASSERT_FALSE(HasFatalFailure());
    const std::string &before = rt.before;
    EXPECT_TRUE(has(before, " ont description 1 !bang?#\n")) << before;
    EXPECT_FALSE(has(before, "shutdown")) << before;
    EXPECT_EQ(rt.after, before);
    EXPECT_EQ(rt.refused, "");
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000))
        << box.diagnostics();
}

TEST_F(SnmpBox, FailedRequestTakesBackWhatItApplied) {
    const std::string name = kRoot + ".4.1.1.2." + onu1, down = kRoot + ".4.4.1.3." + onu1;
    // The committed bandwidth with nothing else staged is no SLA: that variable fails when it
    // is applied, after the others of the request may have been.
    const std::string failing = kRoot + ".4.4.1.7." + onu1 + " i 0";
    ASSERT_TRUE(accepted(master.set(name + " s kept-name " + down + " i 3000")));
    const std::string config = box.cli({"show running-config"}).out.at(0);
    for (const std::string &request : {name + " s lost-name " + down + " i 9000 " + failing,
                                       failing + " " + down + " i 9000 " + name + " s lost-name",
                                       down + " i 9000 " + failing + " " + name + " s lost-name"}) {
        SCOPED_TRACE(request);
        std::string r = master.set(request);
        EXPECT_TRUE(has(r, "commitFailed")) << r;
        EXPECT_TRUE(has(master.get(name), "\"kept-name\"")) << master.get(name);
        EXPECT_TRUE(has(master.get(down), "INTEGER: 3000")) << master.get(down);
        EXPECT_EQ(box.cli({"show running-config"}).out.at(0), config);
    }
    // Settings already in place are set again without complaint.
    for (const std::string &request :
         {down + " i 3000", down + " i 3000", kRoot + ".4.3.1.10." + onu1 + " i 1",
          kRoot + ".4.3.1.10." + onu1 + " i 1", name + " s kept-name"}) {
        SCOPED_TRACE(request);
        EXPECT_TRUE(accepted(master.set(request))) << master.set(request);
    }
    // A reboot cannot be taken back: the request says so.
    std::string r = master.set(kRoot + ".4.1.1.17." + onu2 + " i 1 " + failing);
    EXPECT_TRUE(has(r, "undoFailed")) << r;
}

TEST_F(SnmpBox, WritesThatChangeNothingAnswerWhy) {
    const std::string absent = std::to_string(0x01000000 | 1 << 8 | 9);
    const std::string pre = kRoot + ".4.5.2.1.";
    const std::string config = box.cli({"show running-config"}).out.at(0);
    const struct {
        std::string request;
        const char *answer;
    } cases[] = {
        {kRoot + ".4.1.1.2." + absent + " s name", "noCreation"},
        {kRoot + ".4.1.1.17." + absent + " i 1", "noCreation"},
        {kRoot + ".4.3.1.10." + absent + " i 1", "noCreation"},
        {kRoot + ".4.4.1.3." + absent + " i 5000", "noCreation"},
        {pre + "3." + absent + " s 00:11:22:33:44", "wrongValue"},
        {pre + "3." + absent + " s zz:11:22:33:44:09", "wrongValue"},
        // createAndGo makes no authorisation entry.
        {pre + "3." + absent + " s 00:11:22:33:44:09 " + pre + "5." + absent + " i 4",
         "inconsistentValue"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request);
        std::string r = master.set(c.request);
        EXPECT_TRUE(has(r, c.answer)) << r;
    }
    EXPECT_TRUE(has(master.get(pre + "2." + absent), "No Such Instance"));
    EXPECT_EQ(e2e::reg_stats(box).authorised, 2);
    EXPECT_EQ(box.cli({"show running-config"}).out.at(0), config);
}

} // namespace
