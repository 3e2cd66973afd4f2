// Every setting an operator saves comes back: a configuration that touches every running-
// configuration writer is typed over telnet, written, and pon restarted on the file it wrote
// shows the same running configuration byte for byte. Refusals print what the operator reads.
#include <gtest/gtest.h>

#include <crypt.h>

#include <sstream>
#include <string>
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

} // namespace
