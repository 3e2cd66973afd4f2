// ONUs coming online and going offline on the box: boardsim's emulated ONUs register, negotiate
// and authenticate against what the operator admitted over telnet, show up online in the
// registration statistics, the daemon's log and the up/down log, and leave again by detach, dying
// gasp, fibre cut and chip reset; refused and silenced ONUs stay out for their silence.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

#include "box_fixture.h"

namespace {

using e2e::count;
using e2e::has;
using e2e::lacks;
using e2e::matches;
using e2e::prints;

// "ONU 0/<slot> <port> <onu> is online" of the daemon's log, ONU numbers 1-based.
std::string onu_line(int onu, const char *state) {
    char b[64];
    snprintf(b, sizeof b, " 1 %2d is %s", onu, state);
    return b;
}

bool online_count_is(e2e::Box &box, int n, int ms) {
    return e2e::eventually([&] { return e2e::reg_stats(box).online == n; }, ms);
}

TEST(BoxOnuLife, AuthorisedByMacLoidAndPasswordComeOnlineOthersAreRefused) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    auto s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont authmode adaptive", prints("")},
        {"ont add 1 mac-auth " + e2e::onu_dotted_mac(1), prints("")},
        {"ont add 2 loid-auth loid-two", prints("")},
        {"ont add 3 loid-auth loid-three password-auth pw3", prints("")},
    });
    ASSERT_TRUE(s.ok);

    EXPECT_EQ(box.ctl(e2e::onu_attach(1)), "ok");
    EXPECT_EQ(box.ctl(e2e::onu_attach(2, "loid=loid-two")), "ok");
    EXPECT_EQ(box.ctl(e2e::onu_attach(3, "loid=loid-three password=pw3")), "ok");
    EXPECT_EQ(box.ctl(e2e::onu_attach(4, "loid=loid-three password=wrong")), "ok");
    EXPECT_EQ(box.ctl(e2e::onu_attach(5)), "ok");
    ASSERT_TRUE(online_count_is(box, 3, 60000)) << box.diagnostics();
    for (int onu = 1; onu <= 3; onu++) {
        EXPECT_TRUE(has(box.pon_log(), onu_line(onu, "online"))) << onu;
        // The up/down log is written behind the alarm queue.
        std::string line = "0/1/" + std::to_string(onu) + " onu is online!";
        EXPECT_TRUE(
            e2e::eventually([&] { return has(box.file("tmp/onu_updown.log"), line); }, 20000))
            << box.file("tmp/onu_updown.log");
        EXPECT_TRUE(has(box.ctl("onustate 0 0 " + std::to_string(onu)), "auth 3 ")) << onu;
    }
    // The wrong password and the unknown MAC are told they failed, and land in the auto-find
    // list.
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).autofind == 2; }, 30000))
        << box.diagnostics();
    EXPECT_TRUE(has(box.ctl("onustate 0 0 4"), "auth 4 cause 1")) << box.ctl("onustate 0 0 4");
    EXPECT_TRUE(has(box.ctl("onustate 0 0 5"), "auth 4 cause 1")) << box.ctl("onustate 0 0 5");
    auto found = box.steps(
        {{"show ont autofind pon0/1 all", matches("0011\\.2233\\.4404|00:11:22:33:44:04")}});
    ASSERT_TRUE(found.ok);
    EXPECT_EQ(count(box.file("tmp/onu_updown.log"), "online"), 3u);

    // The unknown ONU confirmed from the auto-find list comes online under the first free id,
    // although it was silenced for its refusal.
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont confirm mac-auth " + e2e::onu_dotted_mac(5), has("ONU 4 successfully")},
    });
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(online_count_is(box, 4, 60000)) << box.diagnostics();
    EXPECT_TRUE(has(box.pon_log(), onu_line(4, "online"))) << box.pon_log();
    EXPECT_TRUE(has(box.ctl("onustate 0 0 5"), "auth 3 ")) << box.ctl("onustate 0 0 5");
    // The refused password registered again at once but, silenced, was not asked again: one
    // negotiation, one refusal.
    EXPECT_TRUE(has(box.ctl("onustate 0 0 4"), "registered 1 ")) << box.ctl("onustate 0 0 4");
    std::string frames = box.ctl("onuframes 0 0 4 0");
    EXPECT_EQ(count(frames, "pairs 3"), 1u) << frames;
    EXPECT_EQ(count(frames, "ctc auth code 4"), 1u) << frames;
    EXPECT_EQ(e2e::reg_stats(box).online, 4);
}

TEST(BoxOnuLife, DetachDyingGaspFibreCutAndChipResetTakeOnusOffline) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    // ONU n is the one at LLID n.
    auto s = box.cli({"debug pon alarm", "configure terminal", "interface pon0/1",
                      "ont alarm dying-gasp enable", "ont add 1 mac-auth " + e2e::onu_dotted_mac(1),
                      "ont add 2 mac-auth " + e2e::onu_dotted_mac(2),
                      "ont add 3 mac-auth " + e2e::onu_dotted_mac(3)});
    ASSERT_TRUE(s.ok) << s.transcript;
    for (int n = 1; n <= 3; n++) EXPECT_EQ(box.ctl(e2e::onu_attach(n)), "ok");
    ASSERT_TRUE(online_count_is(box, 3, 60000)) << box.diagnostics();
    auto updown = [&] { return box.file("tmp/onu_updown.log"); };

    // Dying gasp, then the power is gone: offline with the gasp alarm.
    EXPECT_EQ(box.ctl("gasp 0 0 1"), "ok");
    EXPECT_TRUE(e2e::eventually(
        [&] { return has(box.pon_log(), "[OCFG] PON 1 ONU 1 dying gasp!"); }, 20000))
        << box.pon_log();
    EXPECT_EQ(box.ctl("detach 0 0 1"), "ok");
    EXPECT_TRUE(e2e::eventually([&] { return has(updown(), "0/1/1 onu is offline!"); }, 20000))
        << updown();
    EXPECT_TRUE(has(box.pon_log(), onu_line(1, "offline")));

    // Detached without warning.
    EXPECT_EQ(box.ctl("detach 0 0 2"), "ok");
    EXPECT_TRUE(e2e::eventually([&] { return has(updown(), "0/1/2 onu is offline!"); }, 20000))
        << updown();
    EXPECT_EQ(e2e::reg_stats(box).online, 1);

    // Fibre cut: the PON's loss of signal, its ONU offline; back when the fibre is mended.
    EXPECT_EQ(box.ctl("fibrecut 0 0 on"), "ok");
    EXPECT_TRUE(e2e::eventually([&] { return has(updown(), "0/1/3 onu is offline!"); }, 20000))
        << updown();
    EXPECT_TRUE(
        e2e::eventually([&] { return has(box.pon_log(), "[OCFG] PON 1 LOS ALARM raise"); }, 20000))
        << box.pon_log();
    EXPECT_TRUE(online_count_is(box, 0, 20000));
    EXPECT_EQ(box.ctl("fibrecut 0 0 off"), "ok");
    EXPECT_TRUE(online_count_is(box, 1, 60000)) << box.diagnostics();
    EXPECT_TRUE(
        e2e::eventually([&] { return has(box.pon_log(), "[OCFG] PON 1 LOS ALARM clear"); }, 20000))
        << box.pon_log();

    // A chip reset with every ONU online: all offline, then all online again.
    EXPECT_EQ(box.ctl(e2e::onu_attach(1)), "ok");
    EXPECT_EQ(box.ctl(e2e::onu_attach(2)), "ok");
    ASSERT_TRUE(online_count_is(box, 3, 60000)) << box.diagnostics();
    // Three online lines at start, ONU 3 after the fibre, ONUs 1 and 2 attached again.
    ASSERT_TRUE(e2e::eventually([&] { return count(updown(), "online") == 6; }, 20000)) << updown();
    size_t online_before = 6;
    EXPECT_EQ(box.ctl("reset 0"), "ok");
    EXPECT_TRUE(
        e2e::eventually([&] { return count(updown(), "online") >= online_before + 3; }, 120000))
        << updown();
    EXPECT_TRUE(online_count_is(box, 3, 60000)) << box.diagnostics();
    for (int n = 1; n <= 3; n++) {
        std::string line = "0/1/" + std::to_string(n) + " onu is offline!";
        EXPECT_TRUE(e2e::eventually([&] { return count(updown(), line) == 2; }, 20000)) << updown();
    }
}

// An ONU that fails a discovery step is silenced for ten seconds and deregistered; it
// registers again at once but is not served until its silence ends, when it is deregistered
// once more and then discovered. An optical read that goes unanswered under a power limit is
// such a failed step, not a power of zero; a power truly below the limit black-lists the ONU.
// An ONU that refuses the optical read every time is never admitted, and the log says so once.
TEST(BoxOnuLife, SilencedOnusStayOutForTheirSilenceAndComeBack) {
    // The ONUs and their faults are in place before the chips run: LLID 1 leaves its LOID
    // request unanswered once, LLID 2 its optical diagnostics; LLID 3 receives 1.5 microwatts,
    // about -28.2 dBm; LLID 4 refuses every optical read. The saved configuration sets the
    // port's limit to -28 dBm.
    char script[] = "/tmp/onu_life_script.XXXXXX";
    int fd = mkstemp(script);
    ASSERT_GE(fd, 0);
    std::string lines =
        e2e::onu_attach(1) + "\n" + "knob 0 0 1 op=auth silence next=1\n" + e2e::onu_attach(2) +
        "\n" + "knob 0 0 2 op=get branch=0xC7 leaf=0x0005 silence next=1\n" +
        e2e::onu_attach(3, "optical=0x1900,0x8000,0x0BB8,0x3A98,15") + "\n" + e2e::onu_attach(4) +
        "\n" + "knob 0 0 4 op=get branch=0xC7 leaf=0x0005 refuse=0x86\n";
    ASSERT_EQ(write(fd, lines.data(), lines.size()), ssize_t(lines.size()));
    close(fd);
    e2e::BoxOptions opts;
    opts.boardsim_args = {"--script", script};
    opts.config = "interface pon0/1\n ont optical-power limit -28\n!\n";
    e2e::Box box;
    auto t0 = std::chrono::steady_clock::now();
    box.start(opts);
    unlink(script);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(online_count_is(box, 2, 120000)) << box.diagnostics();
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, std::chrono::seconds(10));
    for (int n = 1; n <= 2; n++) {
        std::string frames = box.ctl("onuframes 0 0 " + std::to_string(n) + " 0");
        // Negotiated on the first registration and after the silence, not in between.
        EXPECT_EQ(count(frames, "pairs 3"), 2u) << frames;
        EXPECT_TRUE(has(box.ctl("onustate 0 0 " + std::to_string(n)), "auth 3 ")) << n;
    }
    auto black = box.steps({
        {"show ont black-list pon0/1 all",
         {matches("0011\\.2233\\.4403|00:11:22:33:44:03"), lacks("4401"), lacks("4402"),
          lacks("4404")}},
    });
    ASSERT_TRUE(black.ok);
    // LLID 4 was asked three times (the third after the second's failure was logged) and
    // stays out, told once.
    EXPECT_TRUE(e2e::eventually(
        [&] { return count(box.ctl("onuframes 0 0 4 0"), "get C7/0005") >= 3; }, 120000))
        << box.ctl("onuframes 0 0 4 0");
    EXPECT_EQ(e2e::reg_stats(box).online, 2);
    const std::string told = "llid(0-0-4) ONU " + e2e::onu_dotted_mac(4) +
                             " not admitted: its optical power cannot be read and the port's "
                             "power limit is -28 dBm";
    EXPECT_EQ(count(box.pon_log(), told), 1u) << box.pon_log();
    EXPECT_TRUE(has(box.pon_log(), "NOTICE: " + told)) << box.pon_log();
}

TEST(BoxOnuLife, SixtyFourOnusOnOnePonComeOnline) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    for (int llid = 0; llid < 64; llid++) {
        char mac[32];
        snprintf(mac, sizeof mac, "00:11:22:33:45:%02x", llid);
        ASSERT_EQ(box.ctl("attach 0 0 " + std::to_string(llid) + " " + mac), "ok") << llid;
    }
    ASSERT_TRUE(online_count_is(box, 64, 300000)) << box.diagnostics();
    e2e::RegStats r = e2e::reg_stats(box);
    EXPECT_EQ(r.authorised, 64);
    EXPECT_EQ(r.autofind, 0);
    EXPECT_TRUE(e2e::eventually(
        [&] { return count(box.file("tmp/onu_updown.log"), "onu is online!") == 64; }, 30000))
        << box.file("tmp/onu_updown.log");
    EXPECT_EQ(count(box.pon_log(), " is online"), 64u);
}

} // namespace
