// Every setting an operator saves comes back: a configuration that touches every running-
// configuration writer is typed over telnet, written, and pon restarted on the file it wrote
// shows the same running configuration byte for byte. Refusals print what the operator reads.
#include <gtest/gtest.h>

#include <crypt.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "box_fixture.h"

namespace {

// What each writer must have written: proof that the settings were taken before the comparison.
const char *const kWritten[] = {
    "debug pon alarm\n",
    "traffic-profile profile-id 5 profile-name car5 cir 1000 pir 2000 cbs 2000 pbs 4000\n",
    "traffic-profile profile-id 6 profile-name car6 cir 5000 pir 6000 cbs 2000 pbs 9000\n",
    "dba-profile profile-id 3 profile-name gold\n type3 assure 1000 max 2000\n commit\n",
    "ont-slaprofile profile-id 2\n cycle-length 300\n services-num 1\n"
    " service 1 fix 64 256 guarante 512 best-effort 768 wrr-weight 0\n commit\n",
    "alarm-profile epon modify profile-id 0 profile-name base0 \n",
    "alarm-profile epon profile-id 4 profile-name al4 rx-crcerrors-alarm 10 5 \n",
    "optical-alarm-profile profile-id 6 profile-name opt6 ",
    "ont-lineprofile profile-id 7 profile-name line7\n",
    " llid 1 dba-profile-id 3 ont-car traffic-profile profile-id 5\n",
    "ont-srvprofile profile-id 8 profile-name srv8\n",
    "acl 8000\n vlan-id top-vid 100 \n",
    "ont auto-aging switch on\n"
    "ont auto-aging scan-interval 3\n"
    "ont auto-aging time 45\n"
    "ont moving-check enable\n"
    "ont autofind timeout 150\n"
    "ont policy-auth mode model-auth to mac-auth always\n"
    "ont policy-auth policy model-auth 0x11223344 ont-lineprofile-id 7 ont-srvprofile-id 8\n"
    "ont policy-auth enable\n",
    "interface pon0/1\n shutdown\n ont-isolate disable\n ont alarm dying-gasp disable\n"
    " port encrypt mode disable key-exchange-time 200\n ont autofind disable\n"
    " ont authmode adaptive\n ont optical-power limit -27\n!\n",
    "interface pon0/2\n ont predetermine ont-lineprofile-id 7 ont-srvprofile-id 8\n"
    " ont black-list add 0011.2233.4455\n!\n",
    "interface pon0/3\n ont policy-auth disable\n anti-rogueont auto-detect on\n"
    " vlan aggregation pon-port cvlan-range 10 20 1000 2\n!\n",
    "traffic-modify pon-port 0/0 2 upstream precedence 7 acl 8000 add-top-vlan 200",
};

// The lines of the saved configuration that pon answered with more than a success while it
// read them at start-up.
std::string complaints(const std::string &log, const std::string &path) {
    std::istringstream in(log);
    std::string line, out;
    const std::string tag = "config " + path + " line ";
    while (std::getline(in, line))
        // What a command prints on success is no complaint ("success", "success: 64, failed: 0").
        if (line.find(tag) != std::string::npos && line.substr(line.size() - 7) != "success" &&
            line.find(", failed: 0") == std::string::npos)
            out += line + "\n";
    return out;
}

TEST(ConfigRoundTrip, EveryWriterReadsBackByteForByte) {
    crypt_data data{};
    const char *hash = crypt_r("24681357", "$6$roundtrip$", &data);
    ASSERT_NE(hash, nullptr);
    e2e::Box box;
    e2e::BoxOptions opts;
    opts.pon_env = {{"PON_DEBUG_CODE_HASH", hash}, {"PON_ACL_COMMANDS", "1"}};
    opts.boot_ms = 240000;
    box.start(opts);
    ASSERT_FALSE(HasFatalFailure());

    const std::vector<std::string> setup = {
        "configure terminal",
        "traffic-profile profile-id 5 profile-name car5 cir 1000 pir 2000 cbs 2000 pbs 4000",
        "traffic-profile profile-id 6 profile-name car6 cir 64 pir 64 cbs 2000 pbs 2000",
        "traffic-profile modify profile-id 6 cir 5000 pir 6000 pbs 9000",
        "dba-profile profile-id 3 profile-name gold",
        "type3 assure 1000 max 2000",
        "commit",
        "exit",
        "ont-slaprofile profile-id 2",
        "cycle-length 300",
        "services-num 1",
        "service 1 fix 64 256 guarante 512 best-effort 768 wrr-weight 0",
        "commit",
        "exit",
        "alarm-profile epon modify profile-id 0 profile-name base0",
        "alarm-profile epon profile-id 4 profile-name al4 rx-crcerrors-alarm 10 5",
        "optical-alarm-profile profile-id 6 profile-name opt6 rx-power-high-alarm -10 -11",
        "ont-lineprofile profile-id 7 profile-name line7",
        "llid 1 dba-profile-id 3 ont-car traffic-profile profile-id 5",
        "commit",
        "exit",
        "ont-srvprofile profile-id 8 profile-name srv8",
        "ont-port eth 2 pots 1 catv 0",
        "commit",
        "exit",
        "acl 8000",
        "vlan-id top-vid 100",
        "exit",
        "ont auto-aging switch on",
        "ont auto-aging time 45",
        "ont auto-aging scan-interval 3",
        "ont moving-check enable",
        "ont autofind timeout 150",
        "ont policy-auth mode model-auth to mac-auth always",
        "ont policy-auth policy model-auth 0x11223344 ont-lineprofile-id 7 ont-srvprofile-id 8",
        "ont policy-auth enable",
        "interface pon0/1",
        "shutdown",
        "ont-isolate disable",
        "ont alarm dying-gasp disable",
        "port encrypt key-exchange-time 200",
        "ont authmode adaptive",
        "ont autofind disable",
        "ont optical-power limit -27",
        "exit",
        "interface pon0/2",
        "ont predetermine ont-lineprofile-id 7 ont-srvprofile-id 8",
        "ont black-list add 0011.2233.4455",
        "traffic-modify pon-port upstream precedence 7 acl 8000 add-top-vlan 200",
        "exit",
        "interface pon0/3",
        "anti-rogueont auto-detect on",
        "ont policy-auth disable",
        "vlan aggregation pon-port cvlan-range 10 20 1000 2",
        "end",
        "debug pon alarm",
    };
    auto s = box.cli(setup);
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.out.size(), setup.size()) << s.transcript;
    for (size_t i = 0; i < setup.size(); ++i) {
        SCOPED_TRACE(setup[i]);
        EXPECT_EQ(s.out[i].find("rror"), std::string::npos) << s.out[i];
        EXPECT_EQ(s.out[i].find('%'), std::string::npos) << s.out[i];
        EXPECT_NE(s.out[i], "failed\n");
    }

    auto saved = box.cli({"write", "show running-config"});
    ASSERT_EQ(saved.out.size(), 2u) << saved.transcript;
    EXPECT_NE(saved.out[0].find("[OK]"), std::string::npos) << saved.out[0];
    const std::string before = saved.out[1], file = box.file("etc/pon.conf");
    EXPECT_EQ(before.rfind("Current configuration:\n!\n", 0), 0u) << before.substr(0, 200);
    for (const char *w : kWritten) EXPECT_NE(before.find(w), std::string::npos) << w << before;

    box.restart_pon();
    ASSERT_FALSE(HasFatalFailure());
    auto again = box.cli({"show running-config", "write"});
    ASSERT_EQ(again.out.size(), 2u) << again.transcript;
    EXPECT_EQ(again.out[0], before);
    EXPECT_EQ(box.file("etc/pon.conf"), file);
    EXPECT_EQ(complaints(box.pon_log(), box.config_path()), "");

    // The refusals, as the operator reads them.
    const struct {
        const char *line, *out;
    } refusals[] = {
        {"configure terminal", ""},
        {"traffic-profile profile-id 9 profile-name abcdefghijklmnopq cir 100 pir 500 cbs 2000 "
         "pbs 2000",
         "ERROR: The profile name is too long.\n"},
        {"traffic-profile modify profile-id 6 pir 100",
         "ERROR: The CIR can't be greater than the PIR.\n"},
        {"alarm-profile epon profile-id 9 profile-name base0",
         "ERROR: The alarm profile name is invalid\n"},
        {"optical-alarm-profile profile-id 9 profile-name abcdefghijklmnopqrstuvwx",
         "ERROR: The profile name is too long.\n"},
        {"ont-lineprofile profile-id 9 profile-name line7",
         "ERROR: The line profile name is invalid\n"},
        {"epon debug 13572468 log enable", "Error: password error!!\n"},
        {"epon debug 24681357 log enable", ""},
        {"interface pon0/1", ""},
        {"shutdown", "Error: Make configuration repeatedly"},
        {"ont-isolate disable", "Error: Make configuration repeatedly"},
        {"no shutdown", ""},
        {"no shutdown", "Error: Make configuration repeatedly"},
    };
    std::vector<std::string> lines;
    for (auto &r : refusals) lines.push_back(r.line);
    auto said = box.cli(lines);
    ASSERT_EQ(said.out.size(), lines.size()) << said.transcript;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::string out = said.out[i];
        // Texts without a line end of their own run into the next prompt's line.
        while (!out.empty() && out.back() == '\n' && refusals[i].out[0] &&
               std::string(refusals[i].out).back() != '\n')
            out.pop_back();
        EXPECT_EQ(out, refusals[i].out);
    }
}

// ---- The ONUs' own settings ----

// Every kind of ONU setting whose command exists, typed in the PON interface node for ONUs of
// boardsim online on pon0/1, and the line each writes into the running configuration.
const struct {
    const char *command, *written;
} kOnuSettings[] = {
    {"ont port vlan 1 eth 1 translation 100 3 user-vlan 200 4",
     "    ont port vlan 1 eth 1 translation 100 3 user-vlan 200 4 \n"},
    {"ont port vlan 1 eth 1 translation 101 user-vlan 201",
     "    ont port vlan 1 eth 1 translation 101 user-vlan 201 \n"},
    {"ont port native-vlan 1 eth 1 vlan 10 priority 5",
     "    ont port native-vlan 1 eth 1 vlan 10 priority 5\n"},
    {"ont port vlan 1 eth 2 transparent", "    ont port vlan 1 eth 2 transparent\n"},
    {"ont port attribute 1 eth 1 up-policing cir 640 cbs 640 ebs 2000",
     "    ont port attribute 1 eth 1 up-policing cir 640 cbs 640 ebs 2000\n"},
    {"ont port attribute 1 eth 2 up-policing unconcern",
     "    ont port attribute 1 eth 2 up-policing unconcern\n"},
    {"ont port attribute 1 eth 1 ds-policing cir 640 pir 1280",
     "    ont port attribute 1 eth 1 ds-policing cir 640 pir 1280\n"},
    {"ont port attribute 1 eth 2 ds-policing unconcern",
     "    ont port attribute 1 eth 2 ds-policing unconcern\n"},
    {"ont port attribute 1 eth 2 operational-state off",
     "    ont port attribute 1 eth 2 operational-state off\n"},
    {"ont port attribute 1 eth 1 flow-control on",
     "    ont port attribute 1 eth 1 flow-control on\n"},
    {"ont port attribute 1 eth 1 storm-ctrl admin enable type bcmc rate 800",
     "    ont port attribute 1 eth 1 storm-ctrl admin enable type bcmc rate 800\n"},
    {"ont port attribute 1 eth 1 speed 1000 duplex half",
     "    ont port attribute 1 eth 1 speed 1000 duplex half\n"},
    {"ont port attribute 1 eth 2 speed 100 duplex full",
     "    ont port attribute 1 eth 2 speed 100 duplex full\n"},
    {"ont port attribute 1 eth 1 multicast-max-group-num 8",
     "    ont port attribute 1 eth 1 multicast-max-group-num 8\n"},
    {"ont port attribute 1 eth 1 multicast-tagstrip translation 10 20",
     "    ont port attribute 1 eth 1 multicast-tagstrip translation 10 20\n"},
    {"ont port attribute 1 eth 2 multicast-tagstrip untag",
     "    ont port attribute 1 eth 2 multicast-tagstrip untag\n"},
    {"ont port attribute 2 eth 1 multicast-tagstrip tag",
     "    ont port attribute 2 eth 1 multicast-tagstrip tag\n"},
    {"ont port attribute 1 eth 1 max-mac-count 20",
     "    ont port attribute 1 eth 1 max-mac-count 20\n"},
    {"ont port attribute 1 eth 2 max-mac-count no-learning",
     "    ont port attribute 1 eth 2 max-mac-count no-learning\n"},
    {"ont port attribute 2 eth 1 max-mac-count unlimited",
     "    ont port attribute 2 eth 1 max-mac-count unlimited\n"},
    {"ont port attribute 2 catv 1 operational-state off",
     "    ont port attribute 2 catv 1 operational-state off\n"},
    {"ont port vlan 2 eth 1 vlan-pool 3", "    ont port vlan 2 eth 1 vlan-pool 3\n"},
};

// Settings whose commands are not built yet, so their lines cannot be read back: written by the
// writer, left out of the round trip until their commands exist. Each is the line's words
// before the ONU number.
const char *const kPending[] = {
    "ont ipconfig",
    "ont port-isolate",
    "ont mac-aging",
    "ont snmp-config",
    "ont multicast-mode",
    "ont service-sla",
    "ont alarm-config",
    "ont optical-alarm-profile",
    "ont sla",
    "ont fec",
    "ont dba-threshold",
    "ont encrypt",
    "ont multicast fast-leave",
    "ont ring check",
    "ont voip",
    "ont port multicast-vlan",
    "ont statistics",
    "ont mac-limit",
    "ont port classification",
    "ont alarm port",
    "ont alarm optical",
};
// The running configuration's lines that begin with one of the pending commands.
std::string pending_lines(const std::string &config) {
    std::istringstream in(config);
    std::string line, out;
    while (std::getline(in, line)) {
        std::string words = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        for (const char *p : kPending)
            if (words.rfind(std::string(p) + " ", 0) == 0) out += line + "\n";
    }
    return out;
}

// boardsim's stored sets of an ONU of pon0/1, oldest first.
std::vector<std::string> sets_of(e2e::Box &box, int llid) {
    std::istringstream in(box.ctl("sets 0 0 " + std::to_string(llid)));
    std::vector<std::string> out;
    std::string w;
    in >> w >> w; // "ok", count
    while (in >> w) out.push_back(w);
    return out;
}
// The sets once no more arrive for about three seconds (60 polls).
std::vector<std::string> settled_sets(e2e::Box &box, int llid, size_t at_least) {
    std::vector<std::string> last = sets_of(box, llid);
    int quiet = 0;
    e2e::eventually(
        [&] {
            std::vector<std::string> now = sets_of(box, llid);
            quiet = now == last && now.size() >= at_least ? quiet + 1 : 0;
            last = now;
            return quiet >= 60;
        },
        120000);
    return last;
}

TEST(ConfigRoundTrip, OnuSettingsComeBackAndReachTheOnusAgain) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    auto s = box.cli({"configure terminal", "interface pon0/1",
                      "ont add 1 mac-auth " + e2e::onu_dotted_mac(1),
                      "ont add 2 mac-auth " + e2e::onu_dotted_mac(2)});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(box.ctl(e2e::onu_attach(1, "ge=2 fe=0")), "ok");
    ASSERT_EQ(box.ctl(e2e::onu_attach(2, "ge=1 fe=0 catv=1")), "ok");
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000))
        << box.diagnostics();
    const size_t fresh1 = settled_sets(box, 1, 1).size(), fresh2 = settled_sets(box, 2, 1).size();

    std::vector<std::string> lines = {
        "configure terminal", "vlan-pool add 3 start-vid 100 end-vid 200", "interface pon0/1"};
    for (auto &o : kOnuSettings) lines.push_back(o.command);
    s = box.cli(lines);
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), lines.size()) << s.transcript;
    for (size_t i = 1; i < lines.size(); i++) EXPECT_EQ(s.out[i], "") << lines[i];
    // What the ONUs hold once the settings were pushed.
    const std::vector<std::string> one = settled_sets(box, 1, fresh1 + 1),
                                   two = settled_sets(box, 2, fresh2 + 1);

    auto saved = box.cli({"write", "show running-config"});
    ASSERT_EQ(saved.out.size(), 2u) << saved.transcript;
    const std::string before = saved.out[1], file = box.file("etc/pon.conf");
    // The pool comes before the interface block whose UNI names it.
    EXPECT_LT(before.find("vlan-pool add 3 start-vid 100 end-vid 200\n"),
              before.find("interface pon0/1\n"))
        << before;
    for (auto &o : kOnuSettings)
        EXPECT_NE(before.find(o.written), std::string::npos) << o.written << before;
    EXPECT_EQ(pending_lines(before), "");

    box.restart_pon();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(complaints(box.pon_log(), box.config_path()), "");
    auto again = box.cli({"show running-config", "write"});
    ASSERT_EQ(again.out.size(), 2u) << again.transcript;
    EXPECT_EQ(again.out[0], before);
    EXPECT_EQ(box.file("etc/pon.conf"), file);
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000))
        << box.diagnostics();
    // Each ONU gets its configuration once more: the value each variable last got is the one it
    // had before pon restarted.
    auto last = [](const std::vector<std::string> &v) {
        std::vector<std::string> keys, out;
        for (auto it = v.rbegin(); it != v.rend(); ++it) {
            std::string key = it->substr(0, it->find('='));
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
            keys.push_back(key);
            out.push_back(*it);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    for (int llid : {1, 2}) {
        SCOPED_TRACE(llid);
        const std::vector<std::string> &had = llid == 1 ? one : two;
        const size_t fresh = llid == 1 ? fresh1 : fresh2;
        std::vector<std::string> now = settled_sets(box, llid, had.size() + fresh);
        // The sets from before the restart come first; the push after it follows.
        ASSERT_GT(now.size(), had.size()) << box.ctl("sets 0 0 " + std::to_string(llid));
        ASSERT_TRUE(std::equal(had.begin(), had.end(), now.begin()));
        now.erase(now.begin(), now.begin() + long(had.size()));
        EXPECT_EQ(last(now), last(had)) << box.ctl("sets 0 0 " + std::to_string(llid));
    }
}

} // namespace
