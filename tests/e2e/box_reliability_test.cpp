// The box when its surroundings misbehave: chips that never come up, a chip that refuses to be
// enabled, chips still booting when the box resets them, and an alarm path flooded by an ONU.
// The operator can log in all the same, the log says what was done once it is done, and the
// ONUs' online and offline events are never lost.
#include <gtest/gtest.h>

#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

#include "box_fixture.h"
#include "platform/lyr/lyr_sys.h"

namespace {

using e2e::count;
using e2e::eventually;
using e2e::has;

// Lines of the daemon's log that hold `what`, in order.
std::vector<std::string> log_lines(e2e::Box &box, const std::string &what) {
    std::vector<std::string> v;
    std::istringstream in(box.pon_log());
    for (std::string l; std::getline(in, l);)
        if (l.find(what) != std::string::npos) v.push_back(l);
    return v;
}

// A saved configuration of 512 ONUs, 64 on each port, authorised by MAC address.
std::string config_of_512() {
    std::string cfg;
    for (int p = 1; p <= 8; p++) {
        cfg += "interface pon0/" + std::to_string(p) + "\n";
        for (int n = 1; n <= 64; n++) {
            char mac[32];
            snprintf(mac, sizeof mac, "0011.22%02x.%02x%02x", (p - 1) / 4, (p - 1) % 4, n - 1);
            cfg += " ont add " + std::to_string(n) + " mac-auth " + mac + "\n";
        }
        cfg += "!\n";
    }
    return cfg;
}

// Neither chip takes its image, before the box resets them and after: once the normal start-up
// time has passed the vty comes up all the same, and the operator is told that the ports' chip
// does not answer.
TEST(DeadChips, VtyServesAndChipCommandsSayTheChipIsAbsent) {
    e2e::Box box;
    e2e::BoxOptions o;
    o.board_lines = {"loader 0 stopacks", "loader 1 stopacks"};
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    auto s = box.steps({
        {"show pon-port state pon0/1", has("did not answer")},
        {.line = "show ont register-statistics pon0/1",
         .out = has("Total:"),
         .why = "the databases answer without a chip"},
    });
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(box.field(0, "registered"), 0);
    EXPECT_EQ(box.field(1, "registered"), 0);
    // Still waiting for the first chip, and saying so.
    EXPECT_TRUE(has(box.pon_log(), "the vty is served while the start waits")) << box.pon_log();
    EXPECT_TRUE(eventually([&] { return has(box.pon_log(), "waiting for the first chip"); }, 30000))
        << box.pon_log();
}

// Chip 1 refuses to enable its system: the line that ends the configuration-restored work
// comes after that answer and names the chip; chip 0 is enabled.
TEST(RestoreSignal, ItsLastLineComesWhenTheWorkIsDoneAndSaysWhatFailed) {
    e2e::Box box;
    e2e::BoxOptions o;
    o.restore = false;
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(eventually(
        [&] { return box.field(0, "registered") == 1 && box.field(1, "registered") == 1; }, 60000));
    ASSERT_EQ(box.ctl("policy 1 270 result=3"), "ok");
    ASSERT_EQ(kill(box.pon_pid(), SIGCONT), 0);
    ASSERT_TRUE(
        eventually([&] { return !log_lines(box, "Configuration restored:").empty(); }, 60000))
        << box.pon_log();
    std::string log = box.pon_log();
    size_t refused = log.find("Enable PON 5-8 error");
    size_t done = log.find("Configuration restored:");
    ASSERT_NE(refused, std::string::npos) << log;
    EXPECT_LT(refused, done) << log;
    std::string last = log_lines(box, "Configuration restored:").front();
    EXPECT_TRUE(has(last, "chip 1 (ports 5-8) not enabled")) << last;
    EXPECT_FALSE(has(last, "the chips are enabled")) << last;
    EXPECT_TRUE(eventually([&] { return box.field(0, "enabled") == 1; }, 30000));
}

// The saved configuration of 512 ONUs takes a while to read, and the chips, which took their
// images at once, are still booting when the box resets them after the read: the load that
// reset cut short is no failed load, and the next one is not held back.
TEST(StartUp, TheBoxsOwnResetIsNoFailedLoad) {
    e2e::Box box;
    e2e::BoxOptions o;
    o.config = config_of_512();
    o.boardsim_args = {"--boot-ms", "3000"};
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(eventually(
        [&] { return box.field(0, "registered") == 1 && box.field(1, "registered") == 1; }, 60000))
        << box.pon_log();
    EXPECT_FALSE(has(box.pon_log(), "asks for its image again")) << box.pon_log();
    auto r = e2e::reg_stats(box, "pon0/8");
    EXPECT_EQ(r.authorised, 64);
}

// The chips come up while a long saved configuration is read; the box then resets them, and
// the start waits for a chip configured after that reset: the configuration-restored signal
// sent as soon as the vty answers finds the chips there and enables both.
TEST(StartUp, TheWaitIsForAChipConfiguredAfterTheBoxsReset) {
    e2e::Box box;
    e2e::BoxOptions o;
    o.config = config_of_512();
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(
        eventually([&] { return !log_lines(box, "Configuration restored:").empty(); }, 60000))
        << box.pon_log();
    std::string done = log_lines(box, "Configuration restored:").front();
    EXPECT_TRUE(has(done, "the chips are enabled")) << box.pon_log();
}

// An ONU floods the alarm path with Ethernet alarms until the queue is full; meanwhile another
// ONU goes offline and comes back. Both events reach the up/down log, and the drops are logged
// as counts, not a line each.
TEST(AlarmFlood, OnlineAndOfflineEventsAreNeverDropped) {
    e2e::Box box;
    e2e::two_online(box);
    ASSERT_FALSE(HasFatalFailure());
    const std::string drop_line = "Fail to send the alarm message to the queue!";
    uint64_t t0 = lyr_now_ms();
    int sent = 0;
    auto flood = [&](int n) {
        for (int i = 0; i < n; i++, sent++)
            ASSERT_EQ(box.ctl("onuevent 0 0 1 1 0x01000001 0x0302 " + std::to_string(sent & 1) +
                              " 00000000"),
                      "ok");
    };
    // Until the queue refuses: 8,192 messages, drained at 200 a second.
    while (!has(box.pon_log(), drop_line) && lyr_now_ms() - t0 < 240000) {
        flood(1000);
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(has(box.pon_log(), drop_line)) << sent << " alarms sent";
    // The flood goes on while ONU 2 leaves and while it comes back (its authentication at the
    // board marks the moment the daemon takes it online).
    ASSERT_EQ(box.ctl("detach 0 0 2"), "ok");
    flood(2000);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(box.ctl(e2e::onu_attach(2)), "ok");
    for (int i = 0; i < 200 && !has(box.ctl("onustate 0 0 2"), " auth 3 "); i++) {
        flood(100);
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(has(box.ctl("onustate 0 0 2"), " auth 3 ")) << box.ctl("onustate 0 0 2");
    flood(2000);
    ASSERT_FALSE(HasFatalFailure());
    uint64_t flood_ms = lyr_now_ms() - t0;

    // Once the queue has drained, ONU 2 went offline and came back in the up/down log.
    auto updown = [&] { return box.file("tmp/onu_updown.log"); };
    EXPECT_TRUE(eventually(
        [&] {
            std::string u = updown();
            size_t off = u.find("0/1/2 onu is offline");
            return off != std::string::npos &&
                   u.find("0/1/2 onu is online", off) != std::string::npos;
        },
        180000))
        << updown();
    // At most a line a second while reports were dropped, and what went is counted.
    EXPECT_EQ(e2e::reg_stats(box).online, 2);
    auto lines = log_lines(box, drop_line);
    EXPECT_LE(lines.size(), 2 + flood_ms / 1000) << lines.size() << " lines";
    EXPECT_TRUE(has(box.pon_log(), "reports dropped, the least important first")) << lines.front();
}

// An ONU is being discovered when its chip is reset, and is away until that discovery has
// given up. Once back it comes online in the chip's new session at once: its registration there
// is no repeat of the old one, and the old discovery's failure silences nothing. (The chip takes
// no deregistration here, as when it is down again at the moment a silence ends.)
TEST(ChipReset, AnOnuBeingDiscoveredComesOnlineInTheChipsNewSession) {
    e2e::Box box;
    e2e::BoxOptions o;
    o.config = "interface pon0/1\n ont add 1 mac-auth " + e2e::onu_dotted_mac(1) + "\n!\n";
    // In place before the chips run: the ONU answers nothing for now.
    o.board_lines = {"policy 0 15 drop=-1", e2e::onu_attach(1), "knob 0 0 1 op=any silence"};
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(eventually([&] { return has(box.ctl("onuframes 0 0 1 0"), "info ext"); }, 60000))
        << box.ctl("onuframes 0 0 1 0");
    ASSERT_EQ(box.ctl("reset 0"), "ok");
    ASSERT_EQ(box.ctl("detach 0 0 1"), "ok");
    // The old discovery gives up (unless the chip's loss cancelled it before it ran).
    eventually([&] { return has(box.pon_log(), "cannot support ctc"); }, 30000);
    ASSERT_EQ(box.ctl(e2e::onu_attach(1)), "ok");
    EXPECT_TRUE(eventually([&] { return e2e::reg_stats(box).online == 1; }, 30000))
        << box.ctl("onustate 0 0 1") << "\n"
        << box.diagnostics();
}

} // namespace
