// One SNMP manager waiting on the board holds up no other. With chip 0 silent for the read of
// the optical modules, a GET or a GETBULK that reads a port's module waits for the chip while a
// second manager's GET of a constant and a walk of the OLT's properties are answered; then the
// first gets its answer and SNMP goes on. (snmpd itself holds every request while a SET runs
// through it: a SET that waits is checked for its answers only.) Only the order of what
// happened is checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "box_fixture.h"
#include "snmp_box.h"
#include "sim/pon2700/pon2700.h"
#include "tests/platform/lyr/snmp_master.h"

namespace {

const std::string kRoot = ".1.3.6.1.4.1.32473.2.3";
// The OLT's first property: a constant, answered without asking a chip.
const std::string kOltScalar = kRoot + ".1.2.1.1.1.1";
const std::string kOltProperties = kRoot + ".1.2.1.1";
// Port 1's module temperature: its module is read from the chip first.
const std::string kPortTemperatureColumn = kRoot + ".3.1.1.25";
const std::string kPortTemperature = kPortTemperatureColumn + ".1.0.1";
// The chip request that reads a port's optical module.
constexpr int kModuleReadOpcode = 252;

using e2e::Events;

struct SnmpWait : ::testing::Test {
    pon2700::Server peer;
    e2e::Box box;
    snmptest::Master master;

    void SetUp() override {
        e2e::BoxOptions o;
        // The link's own time-outs: 3 s a send, three sends.
        o.time_scale = 1;
        e2e::start_snmp_box(box, peer, master, o);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(master.wait_for(kOltScalar, "INTEGER: 1", 90)) << master.get(kOltScalar);
        // The module answers before the chip is made silent.
        ASSERT_TRUE(master.wait_for(kPortTemperature, " C\"", 90))
            << master.get(kPortTemperature) << box.diagnostics();
    }
    void TearDown() override { master.stop(); }

    // A request that waits as long as the master lets the sub-agent take.
    std::string patient(const std::string &tool, const std::string &args) const {
        return snmptest::run(tool +
                             " -v2c -c testrw -On -r 0 -t 60 -M /nonexistent -m '' "
                             "udp:127.0.0.1:" +
                             std::to_string(master.port) + " " + args);
    }
    std::string patient_get(const std::string &oid) const { return patient("snmpget", oid); }

    // Manager A's request meets the silent chip; B's GET and walk are answered before A's
    // answer comes. Returns A's answer.
    std::string others_served_while(const std::string &tool, const std::string &args) {
        EXPECT_EQ(box.ctl("policy 0 " + std::to_string(kModuleReadOpcode) + " drop=-1"), "ok");
        int before = box.requests(0, kModuleReadOpcode);
        Events ev;
        std::string first;
        std::thread manager_a([&] {
            first = patient(tool, args);
            ev.note("snmp A");
        });
        bool asked =
            e2e::eventually([&] { return box.requests(0, kModuleReadOpcode) > before; }, 60000);
        std::string scalar = asked ? master.get(kOltScalar) : "";
        ev.note("get B");
        std::string walk = asked ? master.walk(kOltProperties) : "";
        ev.note("walk B");
        manager_a.join();
        EXPECT_TRUE(asked) << box.diagnostics();
        EXPECT_TRUE(e2e::has(scalar, kOltScalar + " = INTEGER: 1")) << scalar;
        EXPECT_TRUE(e2e::has(walk, kOltProperties + ".3.1 = STRING: ")) << walk;
        EXPECT_FALSE(e2e::has(walk, "No Such")) << walk;
        int a = ev.at("snmp A");
        EXPECT_LT(ev.at("get B"), a) << ev.text();
        EXPECT_LT(ev.at("walk B"), a) << ev.text();
        EXPECT_EQ(box.ctl("policy 0 clear"), "ok");
        return first;
    }
};

TEST_F(SnmpWait, AGetWaitingOnASilentChipHoldsUpNoOtherManager) {
    std::string first = others_served_while("snmpget", kPortTemperature);
    // The module could not be read: the port answers without its readings (or the master gave
    // up on the sub-agent first, and says so), never a reading made up.
    EXPECT_TRUE(e2e::has(first, kPortTemperature + " = STRING: \"-\"") ||
                e2e::has(first, "genError"))
        << first;
    // And SNMP goes on: the module is read again.
    EXPECT_TRUE(master.wait_for(kPortTemperature, " C\"", 90)) << master.get(kPortTemperature);
    EXPECT_TRUE(e2e::has(master.get(kOltScalar), "INTEGER: 1"));
}

// A GETBULK walks the module readings of every port: its first repetition already waits on the
// chip. Once the chip answers again, the same request gets every repetition it asked for.
TEST_F(SnmpWait, AGetBulkWaitingOnASilentChipHoldsUpNoOtherManager) {
    struct Case {
        const char *tool, *args;
    };
    const Case cases[] = {
        {"snmpbulkget", "-Cn0 -Cr4"},
        {"snmpbulkwalk", "-Cr3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        std::string args = std::string(c.args) + " " + kPortTemperatureColumn;
        std::string first = others_served_while(c.tool, args);
        // Never a reading made up while the module could not be read.
        EXPECT_TRUE(e2e::has(first, kPortTemperature + " = STRING: \"-\"") ||
                    e2e::has(first, "genError"))
            << first;
        ASSERT_TRUE(master.wait_for(kPortTemperature, " C\"", 90)) << master.get(kPortTemperature);
        std::string again = patient(c.tool, args);
        for (int port = 1; port <= 3; ++port)
            EXPECT_TRUE(e2e::has(again, kPortTemperatureColumn + ".1.0." + std::to_string(port) +
                                            " = STRING: "))
                << again;
    }
}

// A master that gives the sub-agent one second answers the waiting GET or SET itself (genErr);
// the answer the sub-agent makes later comes too late for it, and SNMP is served as before.
struct SnmpWaitImpatientMaster : SnmpWait {
    SnmpWaitImpatientMaster() { master.extra = "agentXTimeout 1\n"; }
};

TEST_F(SnmpWaitImpatientMaster, AnAnswerTheMasterGaveUpOnIsDroppedAndSnmpGoesOn) {
    struct Case {
        const char *tool;
        std::string args;
    };
    const Case cases[] = {
        {"snmpget", kPortTemperature},
        {"snmpset", kPortTemperature + " s 40"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        ASSERT_EQ(box.ctl("policy 0 " + std::to_string(kModuleReadOpcode) + " drop=-1"), "ok");
        int before = box.requests(0, kModuleReadOpcode);
        std::string first = patient(c.tool, c.args);
        EXPECT_TRUE(e2e::has(first, "genError")) << first;
        EXPECT_GT(box.requests(0, kModuleReadOpcode), before);
        // The chip's wait ends (three sends unanswered) before the module answers again.
        ASSERT_TRUE(e2e::eventually(
            [&] { return box.requests(0, kModuleReadOpcode) >= before + 3; }, 60000))
            << box.diagnostics();
        ASSERT_EQ(box.ctl("policy 0 clear"), "ok");
        EXPECT_TRUE(master.wait_for(kPortTemperature, " C\"", 90)) << master.get(kPortTemperature);
        EXPECT_TRUE(master.wait_for(kOltScalar, "INTEGER: 1", 90)) << master.get(kOltScalar);
    }
    // Nothing was freed under the late answers: pon ends cleanly, without a sanitizer report.
    box.stop_pon();
}

// A SET of a port's module temperature reads the module before it finds the column read-only.
// snmpd holds every other request while a SET runs through it; the GET it held is answered once
// the SET got its refusal, and both answers are the right ones.
TEST_F(SnmpWait, ASetWaitingOnASilentChipIsAnsweredAndSoIsTheGetHeldBehindIt) {
    ASSERT_EQ(box.ctl("policy 0 " + std::to_string(kModuleReadOpcode) + " drop=-1"), "ok");
    int before = box.requests(0, kModuleReadOpcode);
    Events ev;
    std::string set;
    std::thread manager_a([&] {
        set = patient("snmpset", kPortTemperature + " s 40");
        ev.note("set A");
    });
    bool asked =
        e2e::eventually([&] { return box.requests(0, kModuleReadOpcode) > before; }, 60000);
    std::string scalar = asked ? patient_get(kOltScalar) : "";
    ev.note("get B");
    manager_a.join();
    ASSERT_TRUE(asked) << box.diagnostics();
    EXPECT_TRUE(e2e::has(set, "notWritable") || e2e::has(set, "genError")) << set;
    EXPECT_TRUE(e2e::has(scalar, kOltScalar + " = INTEGER: 1")) << scalar;
    EXPECT_EQ(ev.order().size(), 2u) << ev.text();
    ASSERT_EQ(box.ctl("policy 0 clear"), "ok");
    // And SETs go on.
    EXPECT_TRUE(master.wait_for(kPortTemperature, " C\"", 90)) << master.get(kPortTemperature);
    std::string again = master.set(kPortTemperature + " s 40");
    EXPECT_TRUE(e2e::has(again, "notWritable")) << again;
}

} // namespace
