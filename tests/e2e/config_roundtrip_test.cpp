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

using e2e::sets_of;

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
    "dba-profile profile-id 10 profile-name d10\n type1 fix 1000\n commit\n",
    "dba-profile profile-id 11 profile-name d11\n type2 assure 1000\n commit\n",
    "dba-profile profile-id 12 profile-name d12\n type4 max 2000\n commit\n",
    "dba-profile profile-id 13 profile-name d13\n type5 fix 500 assure 500 max 2000\n commit\n",
    "alarm-profile epon modify profile-id 0 rx-dropevents-warning 30 20 \n",
    "alarm-profile epon profile-id 4 profile-name al4 rx-crcerrors-alarm 10 5 \n"
    "alarm-profile epon modify profile-id 4 rx-crcerrors-warning 8 4 \n",
    "alarm-profile epon profile-id 10 profile-name al10 tx-jabbers-warning 20 10 \n",
    "optical-alarm-profile modify profile-id 0 tx-power-high-alarm 5.00 4.00 \n",
    "optical-alarm-profile modify profile-id 6 rx-power-high-warning -12.00 -13.00 \n",
    "ont-lineprofile profile-id 11 profile-name line11\n fec enable\n dba-threshold 1 q1 100 q3 "
    "300 \n"
    " dba-threshold 2 q8 800 \n llid 1 dba-profile-id 10 encrypt enable\n commit\n",
    "ont-srvprofile profile-id 9 profile-name srv9\n ont-port eth 4 pots 0 catv 0 \n"
    " multicast fast-leave enable\n ring check disable\n  ring check auto-shutdown no-recovery\n"
    " vlan-policy add ont-range 1 8 eth-range 1 2 vlan-range 100 200 trunk eth-same\n"
    " port eth 1 up-policing 5 ds-policing 5 max-mac-count 10 group-num-max 8\n"
    " port eth 1 multicast-tagstrip translation 30 40\n port multicast-vlan eth 1 300\n"
    " port eth 4 multicast-tagstrip untag\n port vlan eth 2 translation 100 3 user-vlan 200 4\n"
    " port native-vlan eth 2 10 priority 5\n port vlan eth 3 vlan-pool 2\n commit\n",
    "ont-srvprofile profile-id 10 profile-name srv10\n ont-port auto\n commit\n",
    "interface pon0/4\n ont authmode mac-or-loid-password\n ont add 1 mac-auth 0011.2233.5501  \n"
    " ont description 1 first-onu\n vlan aggregation ont 1 cvlan-range 30 40 2000 3\n"
    " ont add 2 loid-auth loid-two password-auth pw2 ont-lineprofile-id 7 ont-srvprofile-id 8  \n"
    " ont deactivate 2\n!\n",
    "interface pon0/5\n ont authmode mac-or-loid\n"
    " ont add 3 loid-auth loid-three ont-lineprofile-id 7 ont-srvprofile-id 8  \n!\n",
    "traffic-modify ont 0/0 4 1 upstream precedence 4 acl 8000 swap-inner-vlan 30  ",
    "acl 8001\n mac src-mac 0000.1111.2222 \n tag-num single\n vlan-id top-vid 10 to 20 \n",
    "acl 8002\n 8021p inner-8021p 2 to 5 \n eth-type 0800\n",
    "acl 8003\n dscp 10\n protocol 6\n",
    "acl 8004\n ip dst-ip 10.0.0.1 to 10.0.0.9\n port dst-port 80 to 90\n",
    "traffic-modify pon-port 0/0 5 upstream precedence 5 acl 8002 add-inner-vlan 30  \n",
    "traffic-modify pon-port 0/0 5 upstream precedence 4 acl 8003 deny  \n",
    "traffic-modify pon-port 0/0 5 downstream precedence 6 acl 8001 8021p 3 strip-top-vlan  \n",
    "traffic-modify pon-port 0/0 5 downstream precedence 7 acl 8004 swap-top-vlan 40  \n",
};

// The lines of the saved configuration that pon answered with more than a success while it
// read them at start-up.
std::string complaints(const std::string &log, const std::string &path) {
    // A complaint is a log line that carries the file's own tag and ends in something other than
    // plain success. Such lines are collected whole and in log order, so comparing the result with
    // an empty string shows the offending configuration line in the failure message.
    std::istringstream in(log);
    std::string line, out;
    // The path is part of the tag, so lines the log holds about a configuration read from another
    // path are not counted.
    const std::string tag = "config " + path + " line ";
    // The tag test has to come first. A line that holds the tag is at least 13 characters long
    // even without the path, so taking its last seven characters cannot start before its
    // beginning; a shorter line, tested first, would make substr throw. "success: 64, failed: 0"
    // ends in "iled: 0", which is why the counted form needs a test of its own, and "success: 63,
    // failed: 1" passes both tests and is reported.
    while (std::getline(in, line))
        // What a command prints on success is no complaint ("success", "success: 64, failed: 0").
        if (line.find(tag) != std::string::npos && line.substr(line.size() - 7) != "success" &&
            line.find(", failed: 0") == std::string::npos)
            out += line + "\n";
    return out;
}

// The test runs in three stages on one box: type the settings and check that the writers put them
// down, restart pon and compare, then try the refusals. The refusals come last because they alter
// the state being compared: the first "no shutdown" among them undoes a setting that the round
// trip expects to find.
TEST(ConfigRoundTrip, EveryWriterReadsBackByteForByte) {
    // crypt_r needs its work area zeroed before the first call, and the hash it returns points
    // into that area, so the area has to outlive the use of the hash in the options below.
    crypt_data data{};
    // This hashes the debug code that the refusal table types later. pon gets the hash through its
    // environment, so of the two codes typed there the one hashed here is accepted and the other
    // gets the password error.
    const char *hash = crypt_r("24681357", "$6$roundtrip$", &data);
    ASSERT_NE(hash, nullptr);
    e2e::Box box;
    e2e::BoxOptions opts;
    // The second variable installs the ACL commands, which the setup needs for its acl blocks and
    // for the traffic-modify lines that refer to them.
    opts.pon_env = {{"PON_DEBUG_CODE_HASH", hash}, {"PON_ACL_COMMANDS", "1"}};
    opts.boot_ms = 240000;
    box.start(opts);
    // A fatal assertion inside a helper leaves only the helper, so the test has to ask for it and
    // stop here. Otherwise it would go on typing at a box that never came up.
    ASSERT_FALSE(HasFatalFailure());

    // The order matters twice over. A profile is made before another one names it: line profile 7
    // uses DBA profile 3 and traffic profile 5, and service profile 9 uses VLAN pool 2. Also, a
    // line is read in the node that the lines before it entered, so a dropped "exit" sends what
    // follows to the wrong node. Traffic profile 6 is changed on purpose after it is made: cir 64,
    // pir 64, pbs 2000 become 5000, 6000 and 9000 while cbs stays 2000, and the single merged line
    // is what kWritten expects.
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
        "dba-profile profile-id 10 profile-name d10",
        "type1 fix 1000",
        "commit",
        "exit",
        "dba-profile profile-id 11 profile-name d11",
        "type2 assure 1000",
        "commit",
        "exit",
        "dba-profile profile-id 12 profile-name d12",
        "type4 max 2000",
        "commit",
        "exit",
        "dba-profile profile-id 13 profile-name d13",
        "type5 fix 500 assure 500 max 2000",
        "commit",
        "exit",
        "alarm-profile epon modify profile-id 4 rx-crcerrors-warning 8 4",
        "alarm-profile epon profile-id 10 profile-name al10 tx-jabbers-warning 20 10",
        "alarm-profile epon modify profile-id 0 rx-dropevents-warning 30 20",
        "optical-alarm-profile modify profile-id 6 rx-power-high-warning -12 -13",
        "optical-alarm-profile modify profile-id 0 tx-power-high-alarm 5 4",
        "ont-lineprofile profile-id 11 profile-name line11",
        "fec enable",
        "dba-threshold 1 q1 100 q3 300",
        "dba-threshold 2 q8 800",
        "llid 1 dba-profile-id 10 encrypt enable",
        "commit",
        "exit",
        "vlan-pool add 2 start-vid 300 end-vid 400",
        "ont-srvprofile profile-id 9 profile-name srv9",
        "ont-port eth 4 pots 0 catv 0",
        "multicast fast-leave enable",
        "ring check disable",
        "ring check auto-shutdown no-recovery",
        "vlan-policy add ont-range 1 8 eth-range 1 2 vlan-range 100 200 trunk eth-same",
        "port eth 1 up-policing 5 ds-policing 5 max-mac-count 10 group-num-max 8",
        "port eth 4 multicast-tagstrip untag",
        "port eth 1 multicast-tagstrip translation 30 40",
        "port multicast-vlan eth 1 300",
        "port vlan eth 2 translation 100 3 user-vlan 200 4",
        "port native-vlan eth 2 10 priority 5",
        "port vlan eth 3 vlan-pool 2",
        "commit",
        "exit",
        "ont-srvprofile profile-id 10 profile-name srv10",
        "ont-port auto",
        "commit",
        "exit",
        "acl 8000",
        "vlan-id top-vid 100",
        "exit",
        "acl 8001",
        "mac src-mac 0000.1111.2222",
        "tag-num single",
        "vlan-id top-vid 10 to 20",
        "exit",
        "acl 8002",
        "8021p inner-8021p 2 to 5",
        "eth-type 0800",
        "exit",
        "acl 8003",
        "dscp 10",
        "protocol 6",
        "exit",
        "acl 8004",
        "ip dst-ip 10.0.0.1 to 10.0.0.9",
        "port dst-port 80 to 90",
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
        "exit",
        "interface pon0/4",
        "ont authmode mac-or-loid-password",
        "ont add 1 mac-auth 0011.2233.5501",
        "ont add 2 loid-auth loid-two password-auth pw2 ont-lineprofile-id 7 ont-srvprofile-id 8",
        "ont deactivate 2",
        "ont description 1 first-onu",
        "vlan aggregation ont 1 cvlan-range 30 40 2000 3",
        "traffic-modify ont 1 upstream precedence 4 acl 8000 swap-inner-vlan 30",
        "exit",
        "interface pon0/5",
        "ont authmode mac-or-loid",
        "ont add 3 loid-auth loid-three ont-lineprofile-id 7 ont-srvprofile-id 8",
        "traffic-modify pon-port downstream precedence 6 acl 8001 8021p 3 strip-top-vlan",
        "traffic-modify pon-port upstream precedence 5 acl 8002 add-inner-vlan 30",
        "traffic-modify pon-port upstream precedence 4 acl 8003 deny",
        "traffic-modify pon-port downstream precedence 7 acl 8004 swap-top-vlan 40",
        "end",
        "debug pon alarm",
    };
    // All lines go through one session, since the node a line is read in is state of that session.
    auto s = box.cli(setup);
    ASSERT_TRUE(s.ok);
    // One output per line is required before the loop uses the same index for both. A session that
    // ended early would otherwise be read past its end.
    ASSERT_EQ(s.out.size(), setup.size()) << s.transcript;
    // This pass looks for visible refusals, and the kWritten search after the save looks at what
    // was stored. The two complement each other, because a command can print nothing and still
    // leave no line in the configuration.
    for (size_t i = 0; i < setup.size(); ++i) {
        SCOPED_TRACE(setup[i]);
        // Leaving off the first letter lets one search match both "Error" and "error".
        EXPECT_EQ(s.out[i].find("rror"), std::string::npos) << s.out[i];
        // The vty's own messages, such as the one for an unknown command, begin with a percent
        // sign. No line of the setup is expected to print one, so a single character is enough to
        // look for.
        EXPECT_EQ(s.out[i].find('%'), std::string::npos) << s.out[i];
        // The whole output is compared here, not a part of it, because a successful command may
        // print a count such as "success: 64, failed: 0", which also holds the word.
        EXPECT_NE(s.out[i], "failed\n");
    }

    // The write comes first, so the text shown and the file saved describe the same settings.
    auto saved = box.cli({"write", "show running-config"});
    ASSERT_EQ(saved.out.size(), 2u) << saved.transcript;
    EXPECT_NE(saved.out[0].find("[OK]"), std::string::npos) << saved.out[0];
    // Both are kept as the reference for the time after the restart: the text as the operator
    // reads it, and the file byte for byte, including line ends that differ between writers.
    const std::string before = saved.out[1], file = box.file("etc/pon.conf");
    // rfind with position 0 asks whether the text begins with the header. A plain find would also
    // accept the header further down.
    EXPECT_EQ(before.rfind("Current configuration:\n!\n", 0), 0u) << before.substr(0, 200);
    // Each entry is searched for on its own, so the order of the entries in kWritten is free.
    // Within an entry the lines have to follow each other exactly, trailing blanks included, which
    // pins the order in which one writer puts out its settings.
    for (const char *w : kWritten) EXPECT_NE(before.find(w), std::string::npos) << w << before;
    // A pool comes before the service profile that names it.
    EXPECT_LT(before.find("vlan-pool add 2 start-vid 300 end-vid 400\n"),
              before.find("ont-srvprofile profile-id 9 "))
        << before;

    // From here on the running configuration can come only from the saved file, as the new process
    // has been typed nothing.
    box.restart_pon();
    ASSERT_FALSE(HasFatalFailure());
    // The order is the reverse of the one before the restart: the configuration is shown first and
    // is therefore output 0 here, where it was output 1 above. Writing afterwards saves what was
    // read back.
    auto again = box.cli({"show running-config", "write"});
    ASSERT_EQ(again.out.size(), 2u) << again.transcript;
    EXPECT_EQ(again.out[0], before);
    // Equality after the second write shows that saving is stable: reading the file and saving it
    // again changes no byte, so settings do not drift over repeated restarts.
    EXPECT_EQ(box.file("etc/pon.conf"), file);
    // A line may be refused at start-up while its setting has the right value by default, and the
    // comparisons above would then still hold. Searching the log catches that case.
    EXPECT_EQ(complaints(box.pon_log(), box.config_path()), "");

    // The refusals, as the operator reads them.
    const struct {
        // The rows form one session and lean on the setup. Traffic profile 6 has cir 5000, so
        // lowering pir to 100 puts the CIR above the PIR; base0 and line7 are names already taken
        // by alarm profile 0 and line profile 7. Port pon0/1 was shut down in the setup, so
        // "shutdown" repeats itself at once, while "no shutdown" is taken the first time and
        // refused the second. A row moved or removed can therefore change the answer of later
        // rows.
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
    // The command column is split off so that the whole table is typed in one session and the rows
    // keep their node and their effects on each other.
    std::vector<std::string> lines;
    for (auto &r : refusals) lines.push_back(r.line);
    auto said = box.cli(lines);
    // The outputs are matched to the rows by index, so a missing one has to stop the test before
    // the loop.
    ASSERT_EQ(said.out.size(), lines.size()) << said.transcript;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // A copy is trimmed, and only where the expected text is neither empty nor ends in a
        // newline. For "Error: Make configuration repeatedly" the newlines at the end are dropped
        // before the comparison. For an expected "" nothing is dropped, so a command that prints a
        // bare newline still fails, and the test for an empty text also keeps back() from being
        // called on one.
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
    // The written form is exact and often differs from the command. Lines are indented by one or
    // by four blanks depending on their writer, some keep a blank before the newline, and the SNMP
    // line of ONU 2, typed without ports, is written with 161 and 162. Rows for the same port can
    // add up: multicast VLANs 300 and 301 are both expected to stay.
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
    // ONU-wide settings, bandwidth and profile bindings
    {"ont ipconfig 1 ip-address 10.0.0.2 mask 255.255.255.0 gateway 10.0.0.1 manage-vlan 100 "
     "priority 3",
     " ont ipconfig 1 ip-address 10.0.0.2 mask 255.255.255.0 gateway 10.0.0.1 manage-vlan 100 "
     "priority 3\n"},
    {"ont port-isolate 1 enable", " ont port-isolate 1 enable\n"},
    {"ont mac-aging 1 aging-time 0", " ont mac-aging 1 aging-time 0\n"},
    {"ont snmp-config 1 v2c pub priv 10.0.0.9 1161 1162 body",
     "    ont snmp-config 1 v2c pub priv 10.0.0.9 1161 1162 body \n"},
    {"ont snmp-config 2 v2c pub2 priv2 10.0.0.10",
     "    ont snmp-config 2 v2c pub2 priv2 10.0.0.10 161 162 \n"},
    {"ont multicast-mode 1 igmp-snooping", "    ont multicast-mode 1 igmp-snooping\n"},
    {"ont multicast-mode 2 ctc", "    ont multicast-mode 2 ctc\n"},
    {"ont port multicast-vlan 1 eth 1 300", "    ont port multicast-vlan 1 eth 1 300\n"},
    {"ont port multicast-vlan 1 eth 1 301", "    ont port multicast-vlan 1 eth 1 301\n"},
    {"ont service-sla 1 profile-id 0", "    ont service-sla 1 profile-id 0\n"},
    {"ont alarm-config 1 alarm-profile profile-id 4",
     "    ont alarm-config 1 alarm-profile profile-id 4\n"},
    {"ont optical-alarm-profile 1 profile-id 6", "    ont optical-alarm-profile 1 profile-id 6\n"},
    {"ont sla 1 upstream fix 256 assure 512 max 1024",
     "    ont sla 1 upstream fix 256 assure 512 max 1024  \n"},
    {"ont sla 1 downstream max 2048", "    ont sla 1 downstream max 2048\n"},
    {"ont fec 1 enable", "    ont fec 1 enable\n"},
    {"ont fec 2 disable", "    ont fec 2 disable\n"},
    {"ont dba-threshold 1 1 q1 100 q3 300", "    ont dba-threshold 1 1 q1 100 q3 300 \n"},
    {"ont dba-threshold 1 2 q8 800", "    ont dba-threshold 1 2 q8 800 \n"},
    {"ont encrypt 1 enable", "    ont encrypt 1 enable\n"},
    {"ont multicast fast-leave 1 enable", "    ont multicast fast-leave 1 enable\n"},
    {"ont ring check 1 disable", "    ont ring check 1 disable\n"},
    {"ont ring check 1 auto-shutdown no-recovery",
     "    ont ring check 1 auto-shutdown no-recovery\n"},
    {"ont ring check 1 auto-deactivate enable", "    ont ring check 1 auto-deactivate enable\n"},
    {"ont mac-limit 1 100", "    ont mac-limit 1 100\n"},
    // VoIP
    {"ont voip fax-modem 1 t38 auto-vbd", "    ont voip fax-modem 1 t38 auto-vbd\n"},
    {"ont voip h248-rtp-tid 1 5 RTP 100 alignment 4",
     "    ont voip h248-rtp-tid 1 5 RTP 100 alignment 4\n"},
    {"ont voip global-config static-mode 1 10.0.0.5 255.255.255.0 10.0.0.1 tag 100 0 5",
     "    ont voip global-config static-mode 1 10.0.0.5 255.255.255.0 10.0.0.1 tag 100 0 5\n"},
    {"ont voip global-config dhcp-mode 2 stacking 10 20 6",
     "    ont voip global-config dhcp-mode 2 stacking 10 20 6\n"},
    {"ont voip h248-config 1 2944 10.0.0.7 2944 ip-addr mid1 10.0.0.8 2945 china-ctc 60 3",
     "    ont voip h248-config 1 2944 10.0.0.7 2944 ip-addr mid1 10.0.0.8 2945 china-ctc 60 3\n"},
    {"ont voip sip-config 1 5060 10.0.0.11 5060 10.0.0.12 5061 10.0.0.13 5062 10.0.0.14 5063 "
     "10.0.0.15 5064 3600 enable 60 3",
     "    ont voip sip-config 1 5060 10.0.0.11 5060 10.0.0.12 5061 10.0.0.13 5062 10.0.0.14 5063 "
     "10.0.0.15 5064 3600 enable 60 3\n"},
    {"ont voip sip-digitmap 1 x.T|[2-9]xxxxxxx", "    ont voip sip-digitmap 1 x.T|[2-9]xxxxxxx\n"},
    {"ont voip pots-admin 1 pots 1 disable", "    ont voip pots-admin 1 pots 1 disable\n"},
    {"ont voip h248-user-tid 1 pots 1 TID1", "    ont voip h248-user-tid 1 pots 1 TID1\n"},
    {"ont voip sip-user-config 1 pots 2 acc1 user1 pw1",
     "    ont voip sip-user-config 1 pots 2 acc1 user1 pw1\n"},
};

// Typed after those, in the configure node and in the blocks of other ONUs: the flat forms of the
// configure node whose values the PON interface block keeps, and the first and last ONU of the
// first and the last PON port (admitted, offline). `block` names the interface whose block holds
// the written line; a null `written` is a move between nodes.
const struct {
    // The block is needed because the same text is expected in two places: "ont sla 64 downstream
    // max 4096" is typed under both pon0/1 and pon0/8, and a search of the whole configuration
    // would be content with either one. The rows are also ordered, since "exit" and "interface
    // pon0/8" decide the node for the rows after them. The flat forms typed after "exit" name port
    // and ONU themselves and are written back in the interface form.
    const char *block, *command, *written;
} kOtherForms[] = {
    {"pon0/1", "ont add 64 mac-auth 0011.2233.6401", " ont add 64 mac-auth 0011.2233.6401  \n"},
    {"pon0/1", "ont fec 64 enable", "    ont fec 64 enable\n"},
    {"pon0/1", "ont sla 64 downstream max 4096", "    ont sla 64 downstream max 4096\n"},
    {"pon0/1", "ont voip global-config pppoe-mode 64 chap user64 pw64 tag 100 0 5",
     "    ont voip global-config pppoe-mode 64 chap user64 pw64 tag 100 0 5\n"},
    {nullptr, "exit", nullptr},
    {"pon0/1", "epon port 1 onu 1 eth 1 statistics enable period 900",
     "    ont statistics 1 eth 1 enable period 900\n"},
    {"pon0/1", "epon port 1 onu 1 pon statistics enable period 600",
     "    ont statistics 1 pon enable period 600\n"},
    {nullptr, "interface pon0/8", nullptr},
    {"pon0/8", "ont add 1 mac-auth 0011.2233.0108", " ont add 1 mac-auth 0011.2233.0108  \n"},
    {"pon0/8", "ont fec 1 enable", "    ont fec 1 enable\n"},
    {"pon0/8", "ont add 64 mac-auth 0011.2233.6408", " ont add 64 mac-auth 0011.2233.6408  \n"},
    {"pon0/8", "ont statistics 64 pon enable period 60",
     "    ont statistics 64 pon enable period 60\n"},
    {"pon0/8", "ont sla 64 downstream max 4096", "    ont sla 64 downstream max 4096\n"},
};

// The block of the interface `name` in a running configuration, empty when it has none.
std::string block_of(const std::string &config, const std::string &name) {
    // The newline belongs to the search text, so "pon0/1" does not match the head of an interface
    // such as "pon0/10".
    size_t at = config.find("interface " + name + "\n");
    if (at == std::string::npos) return "";
    // A block ends at a line holding nothing but "!". The search starts at the head of this block,
    // so the end of an earlier one is not taken for it.
    size_t end = config.find("\n!\n", at);
    // The one added to the length keeps the newline of the block's last line, which the expected
    // lines end with, and leaves out the "!" itself. For "interface pon0/8\n ont x\n!\n" the end
    // is found at 23 and 24 characters are returned. With no terminator the rest of the text
    // counts as the block.
    return config.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

// Settings whose lines the writer writes but no installed command reads back, so left out of the
// round trip. Each is the line's words before the ONU number.
const char *const kPending[] = {
    "ont port classification", // classifications are not saved
    "ont alarm port",          // own thresholds: no command sets them
    "ont alarm optical",       // likewise
};
// The running configuration's lines that begin with one of the pending commands.
std::string pending_lines(const std::string &config) {
    std::istringstream in(config);
    std::string line, out;
    while (std::getline(in, line)) {
        // On a blank line find_first_not_of gives npos, which substr would refuse with an
        // exception. Taking the smaller of that and the length gives an empty string instead,
        // which matches no command.
        std::string words = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        // The blank added to the prefix makes it end at a word boundary, so a longer keyword that
        // merely begins with the same letters is not counted.
        for (const char *p : kPending)
            if (words.rfind(std::string(p) + " ", 0) == 0) out += line + "\n";
    }
    // The lines are returned with their indentation, so a failed comparison shows them as they
    // stand in the configuration.
    return out;
}

// boardsim's stored sets of an ONU of pon0/1, oldest first.
// The sets once no more arrive for about three seconds (60 polls).
std::vector<std::string> settled_sets(e2e::Box &box, int llid, size_t at_least) {
    // The sets are read once before polling starts, so that the first poll already has something
    // to be compared with.
    std::vector<std::string> last = sets_of(box, llid);
    // This counts polls in a row without a change. One changed poll starts the count again.
    int quiet = 0;
    // The result of the wait is dropped on purpose of the loop's contract: when two minutes pass
    // without a quiet stretch, the caller gets the latest sets, which may be fewer than at_least.
    // Callers compare what they get and do not take the count for granted.
    e2e::eventually(
        [&] {
            std::vector<std::string> now = sets_of(box, llid);
            // The comparison has to come before last is replaced, or each poll would look quiet.
            // The lower bound keeps the silence before a push begins from passing for the silence
            // after it: with at_least one above the old count, the polls before the first new set
            // leave quiet at 0.
            quiet = now == last && now.size() >= at_least ? quiet + 1 : 0;
            last = now;
            return quiet >= 60;
        },
        120000);
    return last;
}

// Besides the text of the configuration, this test follows the settings to the simulated ONUs.
// boardsim keeps running while pon restarts and its record of sets goes on growing, so the sets
// that arrive after the restart can be told from the earlier ones by their position.
TEST(ConfigRoundTrip, OnuSettingsComeBackAndReachTheOnusAgain) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    // Both ONUs are entered by MAC address before they are attached, so the port already knows
    // them when they register.
    auto s = box.cli({"configure terminal", "interface pon0/1",
                      "ont add 1 mac-auth " + e2e::onu_dotted_mac(1),
                      "ont add 2 mac-auth " + e2e::onu_dotted_mac(2)});
    ASSERT_TRUE(s.ok) << s.transcript;
    // The port counts fit the settings table: its rows use eth 1 and eth 2 of ONU 1, but only eth
    // 1 and catv 1 of ONU 2.
    ASSERT_EQ(box.ctl(e2e::onu_attach(1, "ge=2 fe=0")), "ok");
    ASSERT_EQ(box.ctl(e2e::onu_attach(2, "ge=1 fe=0 catv=1")), "ok");
    // The settings are to be pushed to ONUs that are there to take them, so typing waits until
    // both are online.
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000))
        << box.diagnostics();
    // Registration alone already sends sets. Their settled number is the baseline: asking later
    // for one more than this makes the wait hold out until something from the typed settings has
    // arrived.
    const size_t fresh1 = settled_sets(box, 1, 1).size(), fresh2 = settled_sets(box, 2, 1).size();

    // The pool and the two alarm profiles are made first because rows of the table bind ONUs to
    // them by number: pool 3, alarm profile 4 and optical alarm profile 6. The list ends inside
    // pon0/1, where the table's commands belong.
    std::vector<std::string> lines = {
        "configure terminal", "vlan-pool add 3 start-vid 100 end-vid 200",
        "alarm-profile epon profile-id 4 profile-name al4 rx-crcerrors-alarm 10 5",
        "optical-alarm-profile profile-id 6 profile-name opt6 rx-power-high-alarm -10 -11",
        "interface pon0/1"};
    // The two tables have to be appended in this order. The second one begins with rows for pon0/1
    // and relies on the session still being in that node.
    for (auto &o : kOnuSettings) lines.push_back(o.command);
    for (auto &o : kOtherForms) lines.push_back(o.command);
    s = box.cli(lines);
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), lines.size()) << s.transcript;
    // The loop starts at 1 and so leaves out the output of "configure terminal". From the other
    // lines even a harmless note counts as a failure.
    for (size_t i = 1; i < lines.size(); i++) EXPECT_EQ(s.out[i], "") << lines[i];
    // What the ONUs hold once the settings were pushed.
    const std::vector<std::string> one = settled_sets(box, 1, fresh1 + 1),
                                   two = settled_sets(box, 2, fresh2 + 1);

    // Saving waits until the sets of both ONUs have settled, so the reference text and the record
    // of sets belong to the same state.
    auto saved = box.cli({"write", "show running-config"});
    ASSERT_EQ(saved.out.size(), 2u) << saved.transcript;
    const std::string before = saved.out[1], file = box.file("etc/pon.conf");
    // The pool comes before the interface block whose UNI names it.
    EXPECT_LT(before.find("vlan-pool add 3 start-vid 100 end-vid 200\n"),
              before.find("interface pon0/1\n"))
        << before;
    // These rows are searched for in the whole configuration, the later ones within their block.
    for (auto &o : kOnuSettings)
        EXPECT_NE(before.find(o.written), std::string::npos) << o.written << before;
    for (auto &o : kOtherForms) {
        // A move between nodes writes no line, and passing its null pointer to find would be
        // undefined behaviour.
        if (!o.written) continue;
        EXPECT_NE(block_of(before, o.block).find(o.written), std::string::npos)
            << o.written << before;
    }
    // This guards the round trip itself. A line that no command reads back would be lost at the
    // restart, and the comparison would then fail for a reason unrelated to the settings under
    // test.
    EXPECT_EQ(pending_lines(before), "");

    box.restart_pon();
    ASSERT_FALSE(HasFatalFailure());
    // The start-up log is searched right after the restart, before anything is typed, so what it
    // finds comes from reading the file.
    EXPECT_EQ(complaints(box.pon_log(), box.config_path()), "");
    auto again = box.cli({"show running-config", "write"});
    ASSERT_EQ(again.out.size(), 2u) << again.transcript;
    EXPECT_EQ(again.out[0], before);
    EXPECT_EQ(box.file("etc/pon.conf"), file);
    // The restarted pon has to bring both ONUs online anew before it can configure them. Without
    // this wait a registration that failed would show up below as missing sets, which is harder to
    // read.
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000))
        << box.diagnostics();
    // Each ONU gets its configuration once more: every variable it held before pon restarted gets
    // the value it last had again (the whole push may also send a profile's value that the
    // changes before did not need to).
    auto last = [](const std::vector<std::string> &v) {
        // The list is walked from the newest set to the oldest, so the first time a variable turns
        // up is its final value and older ones are skipped. From "a=1", "b=2", "a=3" comes "a=3",
        // "b=2". The result is newest first, which does no harm as it is only searched, not
        // compared in order.
        std::vector<std::string> keys, out;
        for (auto it = v.rbegin(); it != v.rend(); ++it) {
            // The variable is the text before the first "=". An entry without one is its own key,
            // since find then gives npos and substr takes the whole string.
            std::string key = it->substr(0, it->find('='));
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
            keys.push_back(key);
            out.push_back(*it);
        }
        return out;
    };
    for (int llid : {1, 2}) {
        SCOPED_TRACE(llid);
        const std::vector<std::string> &had = llid == 1 ? one : two;
        // This lives outside the lambda so that the failure message can name what the last full
        // comparison still lacked. It stays empty when no new set ever arrived, and the dump of
        // sets printed after it then tells the story.
        std::string missing;
        auto again_given = [&] {
            std::vector<std::string> now = sets_of(box, llid);
            // Two conditions come before any comparison. There must be more sets than before the
            // restart, and the old ones must still stand unchanged at the front, since the cut
            // below relies on their number. The size is tested first because std::equal reads as
            // many entries of now as had holds.
            if (now.size() <= had.size() || !std::equal(had.begin(), had.end(), now.begin()))
                return false;
            // Only what came after the old entries counts. Searching the full record would find
            // the old values at once and prove nothing about the restart.
            std::vector<std::string> got =
                last(std::vector<std::string>(now.begin() + long(had.size()), now.end()));
            // Each poll judges afresh, so values that have arrived in the meantime must not linger
            // from an earlier round.
            missing.clear();
            // Name and value are compared as one string, so a variable sent again with a different
            // final value is missing just like one not sent. Extra variables among the new sets
            // are ignored.
            for (const std::string &v : last(had))
                if (std::find(got.begin(), got.end(), v) == got.end()) missing += v + "\n";
            return missing.empty();
        };
        // The push takes time, so the comparison is repeated for up to a minute and ends as soon
        // as nothing is missing. Each ONU is judged by its own record, and a failure of the first
        // does not keep the second from being checked.
        EXPECT_TRUE(e2e::eventually(again_given, 60000))
            << "not given again:\n"
            << missing << box.ctl("sets 0 0 " + std::to_string(llid));
    }
}

} // namespace
