// What the tests of the box with a snmpd master in front share: the master started on the
// box's AgentX socket, the peer the daemon's SNMP side talks to, and the order in which
// concurrent requests finished.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "box_fixture.h"
#include "sim/pon2700/pon2700.h"
#include "tests/platform/lyr/snmp_master.h"

namespace e2e {

// Starts snmpd as AgentX master on the box's socket (its directory made first).
inline bool start_snmp_master(const Box &box, snmptest::Master &master) {
    std::string dir = box.root() + "/var/agentx";
    std::filesystem::create_directories(dir);
    return master.start(box.root(), dir + "/master");
}

// Starts the peer, the box with pon pointed at it, and the master; callers check
// HasFatalFailure() afterwards.
inline void start_snmp_box(Box &box, pon2700::Server &peer, snmptest::Master &master,
                           BoxOptions o = {}) {
    ASSERT_TRUE(peer.start());
    o.pon_env.emplace_back("PON_SNMP_PEER_PORT", std::to_string(peer.port()));
    box.start(o);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(start_snmp_master(box, master));
}

// What finished, in the order it finished.
class Events {
  public:
    void note(const std::string &what) {
        std::lock_guard<std::mutex> g(mu_);
        order_.push_back(what);
    }
    std::vector<std::string> order() {
        std::lock_guard<std::mutex> g(mu_);
        return order_;
    }
    // Where `what` is in the order, -1 when it never finished.
    int at(const std::string &what) {
        std::lock_guard<std::mutex> g(mu_);
        for (size_t i = 0; i < order_.size(); i++)
            if (order_[i] == what) return int(i);
        return -1;
    }
    std::string text() {
        std::string s;
        for (const std::string &e : order()) s += (s.empty() ? "" : ", ") + e;
        return s;
    }

  private:
    std::mutex mu_;
    std::vector<std::string> order_;
};

} // namespace e2e
