// One front end waiting on the board holds up no other. With chip 0 silent for the first request
// of an optical measurement, a vty session's `show pon-port ddm-info` waits out its time-out
// while a second session, an SNMP manager through Debian's snmpd and the web server are served;
// the same while the web service's optical show makes its eight fresh readings. Only the order
// of what happened is checked, never how long it took.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "box_fixture.h"
#include "snmp_box.h"
#include "sim/pon2700/pon2700.h"
#include "tests/platform/lyr/snmp_master.h"
#include "web_client.h"

namespace {

const std::string kRoot = ".1.3.6.1.4.1.32473.2.3";
// The OLT's first property: a constant, answered without asking a chip.
const std::string kOltScalar = kRoot + ".1.2.1.1.1.1";
// The chip request that starts an optical measurement (its cancel).
constexpr int kMeasureOpcode = 193;
// The web service's requests: the optical show of every port (fresh readings), and the ONU
// totals (from the host's tables alone).
constexpr uint16_t kWebOptical = 663;
constexpr uint16_t kWebOnuTotals = 692;

using e2e::Events;

struct FrontEnds : ::testing::Test {
    pon2700::Server peer;
    e2e::Box box;
    snmptest::Master master;

    std::string web_path() const { return box.root() + "/tmp/pon_web"; }

    void SetUp() override {
        e2e::BoxOptions o;
        // The link's own time-outs: 3 s a send, three sends.
        o.time_scale = 1;
        o.pon_env = {{"PON_WEB_USER", std::to_string(getuid())}};
        e2e::start_snmp_box(box, peer, master, o);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(master.wait_for(kOltScalar, "INTEGER: 1", 90)) << master.get(kOltScalar);
        e2e::WebClient web(web_path());
        ASSERT_TRUE(e2e::eventually([&] { return web.connect(); }, 30000)) << box.diagnostics();
        // The port's module answers before the chip is made silent.
        std::string ddm;
        ASSERT_TRUE(e2e::eventually(
            [&] {
                auto r = box.cli({"show pon-port ddm-info pon0/1"});
                ddm = r.out.empty() ? r.transcript : r.out[0];
                return e2e::has(ddm, "Temperature(C)");
            },
            90000))
            << ddm << box.diagnostics();
    }
    void TearDown() override { master.stop(); }

    // Chip 0 made silent for the measurement; how many requests of it it had so far, -1 when
    // the board refused the policy.
    int silence_measurement() {
        if (box.ctl("policy 0 " + std::to_string(kMeasureOpcode) + " drop=-1") != "ok") return -1;
        return box.requests(0, kMeasureOpcode);
    }
    // Session A touches this file once its waiting command answered.
    std::string answered_mark() const { return box.root() + "/a-answered"; }
    bool answered_in_time() {
        const std::string mark = answered_mark();
        return e2e::eventually([&] { return access(mark.c_str(), F_OK) == 0; }, 60000);
    }

    // Waits until boardsim got another request of the measurement (after `before` of them).
    bool measuring(int before) {
        return e2e::eventually([&] { return box.requests(0, kMeasureOpcode) > before; }, 60000);
    }

    // A second vty session, an SNMP GET and a web request that need no chip, at once; each is
    // noted in `ev` when its answer came, and the answer is checked.
    void others(Events &ev) {
        std::vector<std::thread> t;
        t.emplace_back([&] {
            auto b = box.cli({"show board"});
            EXPECT_TRUE(b.ok && b.out.size() == 1 && e2e::has(b.out[0], "DARI_DOV_08"))
                << b.transcript;
            ev.note("vty B");
        });
        t.emplace_back([&] {
            std::string g = master.get(kOltScalar);
            EXPECT_TRUE(e2e::has(g, "INTEGER: 1")) << g;
            ev.note("snmp");
        });
        t.emplace_back([&] {
            e2e::WebClient w(web_path());
            EXPECT_TRUE(w.connect());
            e2e::WebReply r = w.request(kWebOnuTotals, {});
            EXPECT_TRUE(r.ok && r.status == 0) << r.status << r.text;
            ev.note("web");
        });
        for (auto &x : t) x.join();
    }

    void served_before(Events &ev, const std::string &waiter) {
        int w = ev.at(waiter);
        ASSERT_GE(w, 0) << ev.text();
        for (const char *o : {"vty B", "snmp", "web"}) {
            EXPECT_GE(ev.at(o), 0) << o << ": " << ev.text();
            EXPECT_LT(ev.at(o), w) << o << " after " << waiter << ": " << ev.text();
        }
    }
};

TEST_F(FrontEnds, ASessionWaitingOnASilentChipHoldsUpNoOther) {
    int before = silence_measurement();
    ASSERT_GE(before, 0);
    Events ev;
    e2e::Session a;
    const std::string answered = answered_mark();
    std::thread session_a([&] {
        // The session goes on afterwards: its next command is read and answered as usual.
        a = box.cli({"show pon-port ddm-info pon0/1", "!touch " + answered, "show board"});
    });
    ASSERT_TRUE(measuring(before)) << box.diagnostics();
    others(ev);
    ASSERT_TRUE(answered_in_time());
    ev.note("vty A");
    session_a.join();
    served_before(ev, "vty A");
    ASSERT_EQ(a.out.size(), 3u) << a.transcript;
    EXPECT_TRUE(e2e::said(a.out[0], "General error")) << a.out[0];
    EXPECT_TRUE(a.ok) << a.transcript;
    EXPECT_TRUE(e2e::has(a.out[2], "DARI_DOV_08")) << a.transcript;
    ASSERT_EQ(box.ctl("policy 0 clear"), "ok");
}

TEST_F(FrontEnds, AnInterfaceDeletedWhileItsSessionWaitsIsToldAfterTheCommandsAnswer) {
    int before = silence_measurement();
    ASSERT_GE(before, 0);
    Events ev;
    e2e::Session a;
    const std::string answered = answered_mark();
    std::thread session_a([&] {
        a = box.cli({"configure terminal", "interface pon0/1", "show pon-port ddm-info pon0/1",
                     "!touch " + answered, "shutdown"});
    });
    ASSERT_TRUE(measuring(before)) << box.diagnostics();
    box.nsm_send("if-delete 0 5003\n");
    // Another session finds the interface gone while A still waits.
    bool gone = e2e::eventually(
        [&] {
            auto r = box.cli({"configure terminal", "interface pon0/1"});
            return r.out.size() == 2 && e2e::has(r.out[1], "% ");
        },
        60000);
    ev.note(gone ? "gone" : "still there");
    ASSERT_TRUE(answered_in_time());
    ev.note("vty A");
    session_a.join();
    EXPECT_EQ(ev.order(), (std::vector<std::string>{"gone", "vty A"}));
    ASSERT_EQ(a.out.size(), 5u) << a.transcript;
    // The answer first, then what happened meanwhile; "shutdown" then runs in the configuration
    // node, where there is none.
    size_t answer = a.out[2].find("General error"),
           told = a.out[2].find("% Interface pon0/1 was deleted; back to the configuration node.");
    EXPECT_NE(answer, std::string::npos) << a.out[2];
    EXPECT_NE(told, std::string::npos) << a.out[2];
    EXPECT_LT(answer, told) << a.out[2];
    EXPECT_TRUE(e2e::has(a.out[4], "% ")) << a.transcript;
    ASSERT_EQ(box.ctl("policy 0 clear"), "ok");
}

TEST_F(FrontEnds, TheWebOpticalShowHoldsUpNoOther) {
    int before = box.requests(0, kMeasureOpcode);
    Events ev;
    e2e::WebReply optical;
    e2e::WebClient w(web_path());
    ASSERT_TRUE(w.connect());
    std::thread web_a([&] {
        optical = w.request(kWebOptical, {}, 120000);
        ev.note("web optical");
    });
    ASSERT_TRUE(measuring(before)) << box.diagnostics();
    others(ev);
    web_a.join();
    served_before(ev, "web optical");
    EXPECT_TRUE(optical.ok && optical.status == 0) << optical.status << optical.text;
    EXPECT_TRUE(e2e::has(optical.text, "pon1,")) << optical.text;
    // And the connection that asked is served again.
    EXPECT_EQ(w.request(kWebOnuTotals, {}).status, 0);
}

} // namespace
