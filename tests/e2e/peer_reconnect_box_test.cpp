// pon's peers go away and come back while the box runs: the NSM peer killed and started again,
// Debian's snmpd (the AgentX master) stopped and started again. pon finds each again soon after
// it is back, at the pace it asks for, and the box serves on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "box_fixture.h"
#include "sim/pon2700/pon2700.h"
#include "tests/platform/lyr/snmp_master.h"

namespace {

using e2e::count;
using e2e::has;

// A bound generous for a loaded machine, well short of a reconnection that waits for a long
// timer of its own.
constexpr int kBackWithinMs = 30000;

TEST(PeerReconnectBox, AKilledNsmIsFoundAgainSoonAfterItIsBack) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    auto registrations = [&] { return count(box.file("nsm.record"), "register version="); };
    ASSERT_TRUE(e2e::eventually([&] { return registrations() >= 1; }, 60000))
        << box.file("nsm.record");
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        size_t before = registrations();
        size_t lost = count(box.pon_log(), "NSM: connection lost");
        box.kill_nsm();
        ASSERT_TRUE(e2e::eventually(
            [&] { return count(box.pon_log(), "NSM: connection lost") > lost; }, 60000))
            << box.diagnostics();
        // pon tries while the peer is away; the back-off must not have grown past its bound.
        usleep(8000 * 1000);
        box.start_nsm();
        EXPECT_TRUE(e2e::eventually([&] { return registrations() > before; }, kBackWithinMs))
            << box.file("nsm.record") << box.diagnostics();
    }
    auto s = box.cli({"show running-config"});
    EXPECT_EQ(s.out.size(), 1u) << s.transcript;
}

TEST(PeerReconnectBox, ARestartedAgentxMasterIsPingedAndFoundAtTheSubAgentsOwnPace) {
    pon2700::Server peer;
    ASSERT_TRUE(peer.start());
    e2e::Box box;
    e2e::BoxOptions o;
    o.pon_env = {{"PON_SNMP_PEER_PORT", std::to_string(peer.port())}};
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    const std::string dir = box.root() + "/var/agentx";
    std::filesystem::create_directories(dir);
    snmptest::Master master;
    ASSERT_TRUE(master.start(box.root(), dir + "/master"));
    // The OLT's host name, answered by pon once it is registered with the master.
    const std::string host = ".1.3.6.1.4.1.32473.2.3.1.2.1.1.2.1";
    ASSERT_TRUE(master.wait_for(host, "STRING:", 60)) << master.get(host) << box.diagnostics();

    size_t lost = count(box.pon_log(), "AgentX master disconnected us");
    master.stop();
    ASSERT_TRUE(e2e::eventually(
        [&] { return count(box.pon_log(), "AgentX master disconnected us") > lost; }, 60000))
        << box.diagnostics();
    // The sub-agent's own interval holds after a loss, not the library's default.
    EXPECT_TRUE(has(box.pon_log(), "AgentX master disconnected us, reconnecting in 5"))
        << box.pon_log();
    ASSERT_TRUE(master.restart());
    EXPECT_TRUE(master.wait_for(host, "STRING:", kBackWithinMs / 1000)) << master.get(host);
    master.stop();
}

} // namespace
