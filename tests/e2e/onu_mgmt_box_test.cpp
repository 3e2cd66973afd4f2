// The ONU management, statistics, CATV and software-load commands as the operator types them
// into pon, against boardsim's ONUs on pon0/1: what each form leaves on the ONU (boardsim's
// `sets`) or in the store, what the shows read back, the refusals, and software loads started
// from the CLI that end with the ONUs running the exact image (eight ONUs, seven at once).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "box_fixture.h"

namespace {

using e2e::has;
using e2e::hex_of;
using e2e::lacks;
using e2e::prints;
using e2e::says;
using e2e::sets;
using e2e::two_online;

// The instance part ("@hex", or "" for none) of the statistics period set with the value.
std::string period_instance(const std::string &sets, const std::string &value) {
    size_t at = sets.find("=" + value);
    if (at == std::string::npos) return "";
    size_t start = sets.rfind("ctc:C7/00B1", at);
    if (start == std::string::npos) return "";
    std::string inst = sets.substr(start + 11, at - start - 11);
    return inst.find_first_of(" |\n=") == std::string::npos ? inst : "";
}

const char kRead[] = "s3cretRead77";
const char kWrite[] = "wr1teSecret99";

TEST(OnuMgmtBox, ManagementAddressAndSnmpReachTheOnusAndTheCommunitiesStaySecret) {
    e2e::Box box;
    two_online(box);
    ASSERT_FALSE(HasFatalFailure());
    const std::string long_community(40, 'k');
    auto s = box.steps({
        {"drv debug llid 0 0 all"},
        {"oam debug llid 0 0 all"},
        {"debug oam packet"},
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont ipconfig 1 ip-address 192.168.1.10 mask 255.255.255.0 gateway 192.168.1.1 "
         "manage-vlan 100",
         prints("")},
        {"ont ipconfig 2 ip-address 10.1.2.3 mask 255.255.0.0 gateway 10.1.0.1 manage-vlan 4094 "
         "priority 3",
         prints("")},
        // A gateway outside the subnet is refused; an ONU that is not there too.
        {"ont ipconfig 1 ip-address 192.168.1.10 mask 255.255.255.0 gateway 192.168.2.1 "
         "manage-vlan 100",
         says("Invalid parameter")},
        {"ont ipconfig 9 ip-address 192.168.1.10 mask 255.255.255.0 gateway 192.168.1.1 "
         "manage-vlan 100",
         says("The ONT is not exist")},
        {std::string("ont snmp-config 1 v2c ") + kRead + " " + kWrite + " 10.0.0.5", prints("")},
        {"ont snmp-config 2 v2c " + long_community + " w 10.0.0.6 1161 1162 box-two", prints("")},
        {std::string("ont snmp-config 9 v2c ") + kRead + " " + kWrite + " 10.0.0.5",
         says("The ONT is not exist")},
    });
    ASSERT_TRUE(s.ok);

    // The ONUs are sent the address (priority 5 unless given) and the SNMP record: kind 2, the
    // manager, trap port then SNMP port, then the name and the communities.
    EXPECT_TRUE(e2e::eventually(
        [&] { return has(sets(box, 1), "ctc:C7/0009=c0a8010affffff00c0a801010064000005"); }, 20000))
        << sets(box, 1);
    EXPECT_TRUE(e2e::eventually(
        [&] { return has(sets(box, 2), "ctc:C7/0009=0a010203ffff00000a0100010ffe000003"); }, 20000))
        << sets(box, 2);
    EXPECT_TRUE(e2e::eventually(
        [&] {
            std::string one = sets(box, 1);
            return has(one, "ctc:C7/000A=020a00000500a200a1") && has(one, hex_of(kRead)) &&
                   has(one, hex_of(kWrite));
        },
        20000))
        << sets(box, 1);
    // The community beyond 32 characters is cut.
    EXPECT_TRUE(e2e::eventually(
        [&] {
            std::string two = sets(box, 2);
            return has(two, "ctc:C7/000A=020a000006048a0489") &&
                   has(two, hex_of(std::string(32, 'k'))) &&
                   !has(two, hex_of(std::string(33, 'k')));
        },
        20000))
        << sets(box, 2);

    auto v = box.steps({
        {"show ont ipconfig pon0/1 1",
         has("  Frame/Slot          : 0/0\n  Port                : 1\n"
             "  ONT-ID              : 1\n  IP                  : 192.168.1.10\n"
             "  Subnet mask         : 255.255.255.0\n"
             "  Gateway             : 192.168.1.1\n"
             "  Manage VLAN         : 100\n  Manage priority     : 5\n")},
        {"show ont ipconfig pon0/1 2",
         has("  Manage VLAN         : 4094\n  Manage priority     : 3\n")},
        {"show ont snmp-config pon0/1 1",
         has("  Version             : v2c\n"
             "  Read group name     : ********\n"
             "  Write group name    : ********\n"
             "  Destination IP      : 10.0.0.5\n"
             "  Snmp port           : 161\n  Trap port           : 162\n")},
        // The mask tells nothing of a community's length (32 and 1 here).
        {"show ont snmp-config pon0/1 2",
         {has("  Read group name     : ********\n"
              "  Write group name    : ********\n"),
          has("  Snmp port           : 1161\n  Trap port           : 1162\n"
              "  SNMP body name      : box-two\n")}},
        {"show ont ipconfig pon0/9 1", says("% Can't find interface pon0/9")},
        {"show ont snmp-config pon0/1 3", says("The ONT is not exist")},
    });
    ASSERT_TRUE(v.ok);
    EXPECT_FALSE(has(v.transcript, kRead)) << v.transcript;
    EXPECT_FALSE(has(v.transcript, kWrite)) << v.transcript;

    // The flat forms of the configuration node, then the removals.
    auto f = box.steps({
        {"configure terminal"},
        {"epon port 1 onu 2 ipconfig ip-address 172.16.0.2 mask 255.255.255.0 gateway "
         "172.16.0.1 manage-vlan 7",
         prints("")},
        {"epon port 1 onu 2 snmp-config v2c public private 172.16.0.9", prints("")},
        {"epon port 1 onu 2 snmp-config v2c public private 172.16.0.9 2161", prints("")},
        {"epon port 1 onu 2 snmp-config v2c public private 172.16.0.9 2161 2162", prints("")},
        {"epon port 1 onu 2 snmp-config v2c public private 172.16.0.9 2161 2162 flat-name",
         prints("")},
        {"epon port 1 onu 7 ipconfig ip-address 172.16.0.2 mask 255.255.255.0 gateway "
         "172.16.0.1 manage-vlan 7",
         says("The ONT is not exist")},
        {"interface pon0/1"},
        {"no ont ipconfig 1", prints("")},
        {"no ont snmp-config 1", prints("")},
    });
    ASSERT_TRUE(f.ok);
    v = box.steps({
        {"show ont ipconfig pon0/1 2",
         {has("  IP                  : 172.16.0.2\n"),
          has("  Manage VLAN         : 7\n  Manage priority     : 5\n")}},
        {"show ont snmp-config pon0/1 2",
         has("  Read group name     : ********\n"
             "  Write group name    : ********\n"
             "  Destination IP      : 172.16.0.9\n"
             "  Snmp port           : 2161\n  Trap port           : 2162\n"
             "  SNMP body name      : flat-name\n")},
        {"show ont ipconfig pon0/1 1", says("The configuration does not exist")},
        {"show ont snmp-config pon0/1 1", says("The configuration does not exist")},
    });
    ASSERT_TRUE(v.ok);
    EXPECT_TRUE(
        e2e::eventually([&] { return has(sets(box, 2), "ctc:C7/000A=02ac10000908720871"); }, 20000))
        << sets(box, 2);

    // The driver's trace of the push is in the log, without the communities.
    EXPECT_TRUE(has(box.pon_log(), "snmp trap host 0a000005")) << box.pon_log();
    // No log of the run holds a community, in text or as the bytes sent (the session's own
    // transcript and boardsim's captures of the fibre aside).
    for (const auto &e : std::filesystem::recursive_directory_iterator(box.root())) {
        std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name.rfind("session", 0) == 0 ||
            name.find(".pcap") != std::string::npos)
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const std::string &secret : {std::string(kRead), std::string(kWrite)}) {
            EXPECT_FALSE(has(text, secret)) << e.path();
            EXPECT_FALSE(has(text, hex_of(secret))) << e.path();
        }
    }
}

TEST(OnuMgmtBox, StatisticsPeriodsAndTheCountersOfThePreviousPeriod) {
    e2e::Box box;
    two_online(box, "ge=2 fe=0");
    ASSERT_FALSE(HasFatalFailure());
    auto s = box.steps({
        {"configure terminal"},
        {"epon port 1 onu 1 eth 2 statistics enable period 900", prints("")},
        {"epon port 1 onu 1 pon statistics enable period 60", prints("")},
        {"epon port 1 onu 1 eth 1 statistics enable period 30", prints("")},
        {"epon port 1 onu 9 eth 1 statistics enable period 30", says("The ONT is not exist")},
        {"epon port 1 onu 1 eth 7 statistics enable period 30", says("Invalid parameter")},
        {"interface pon0/1"},
        {"ont statistics 1 eth 1 disable", prints("")},
        {"ont statistics 1 eth 1 disable", says("Make configuration repeatedly")},
    });
    ASSERT_TRUE(s.ok);

    // The periods reach the ONU: UNI 2 on with 900 s, the PON interface on with 60 s (the
    // period record: 2 on or 1 off, the seconds).
    std::string uni2_inst, pon_inst;
    EXPECT_TRUE(e2e::eventually(
        [&] {
            std::string one = sets(box, 1);
            uni2_inst = period_instance(one, "000200000384");
            pon_inst = period_instance(one, "00020000003c");
            return !uni2_inst.empty() && !pon_inst.empty();
        },
        20000))
        << sets(box, 1);
    EXPECT_NE(uni2_inst, pon_inst);

    auto v = box.steps({
        {"show ont statistics pon0/1 1 eth 2 status",
         has("  ONU ID             : 1\n  Port ID            : UNI2\n"
             "  Statistics status  : Enable\n  Statistics period  : 900\n")},
        {"show ont statistics pon0/1 1 pon status",
         has("  Port ID            : PON1\n  Statistics status  : Enable\n"
             "  Statistics period  : 60\n")},
        {"show ont statistics pon0/1 1 eth 1 status",
         has("  Statistics status  : Disable\n  Statistics period  : 0\n")},
        {"show ont statistics pon0/1 1 eth 5 status", says("Invalid parameter")},
        {"show ont statistics pon0/9 1 pon status", says("% Can't find interface pon0/9")},
    });
    ASSERT_TRUE(v.ok);

    // The ONU's counters of the previous period on UNI 2: counter k holds k + 1, the last one
    // a value beyond 32 bits; sent in containers of 128, 128 and 40 bytes.
    ASSERT_FALSE(uni2_inst.empty());
    std::string counters;
    char b[17];
    for (int k = 0; k < 36; k++) {
        snprintf(b, sizeof b, "%016x", k + 1);
        counters += b;
    }
    counters += "0000000100000002";
    ASSERT_EQ(uni2_inst.rfind("@", 0), 0u) << uni2_inst;
    ASSERT_EQ(box.ctl("store 0 0 1 ctc 0xC7 0x00B3 " + uni2_inst.substr(1) + " " + counters), "ok");
    ASSERT_EQ(box.ctl("knob 0 0 1 op=get branch=0xC7 leaf=0x00B3 split=128"), "ok");
    v = box.steps({
        {"show statistics ont-eth pon0/1 1 eth 2 history",
         {has("  Downstream DropEvents                   : 1\n"
              "  Downstream Octets                       : 3\n"),
          has("  Downstream Jabbers                      : 19\n"
              "  Downstream Frames 64 octets             : 21\n"),
          has("  Downstream Frames 1024 to 1518 octets   : 26\n"
              "  Downstream Discard Frames               : 33\n"
              "  Downstream error Frames                 : 35\n \n"
              "  Upstream DropEvents                     : 2\n"),
          has("  Upstream Frames 64 octets               : 27\n"),
          has("  Upstream Frames 1024 to 1518 octets     : 32\n"
              "  Upstream Discard Frames                 : 34\n"
              "  Upstream error Frames                   : 36\n \n"
              "  Status Change times                     : 4294967298\n")}},
        // ONU 2 holds no counters: its refusal; ONU 9 is not there; pon0/8 holds no ONU 1.
        {"show statistics ont-eth pon0/1 2 eth 2 history", lacks("DropEvents")},
        {"show statistics ont-pon pon0/1 9 history", says("The ONT is not exist")},
        {"show statistics ont-pon pon0/8 1 history", says("The ONT is not exist")},
    });
    ASSERT_TRUE(v.ok);

    // Switching the PON interface's collection off sends period 0, and the show follows.
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont statistics 1 pon disable", prints("")},
    });
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(e2e::eventually(
        [&] { return has(sets(box, 1), "ctc:C7/00B1" + pon_inst + "=000100000000"); }, 20000))
        << sets(box, 1);
    box.steps({{"show ont statistics pon0/1 1 pon status",
                has("  Statistics status  : Disable\n  Statistics period  : 0\n")}});
}

TEST(OnuMgmtBox, CatvThresholdsAndGainControlAreSetAndReadOnTheOnu) {
    e2e::Box box;
    two_online(box, "catv=1");
    ASSERT_FALSE(HasFatalFailure());
    // The ONU's present thresholds: received power -8.0/2.0 dBm, RF level 70.0/90.0 dBuV,
    // supply 13.0/11.0 V, temperature 85.0/-20.0 C (high before low for the last two).
    ASSERT_EQ(box.ctl("store 0 0 1 nscrtv 0xC7 0x0055 - "
                      "ffffffb000000014000002bc00000384000000820000006e00000352ffffff38"),
              "ok")
        << "seed";
    const std::string params = "ERROR: input params error.";
    auto s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont catv alarm 1 temperature-alarm 70 -10", prints("")},
        {"ont catv alarm 1 rx-power-alarm 12.50 1", says(params)},
        {"ont catv alarm 1 voltage-alarm 12.5 +5", says(params)},
        {"ont catv gain-control 1 type agc -3.5 3", prints("")},
        {"ont catv gain-control 1 type mgc 1e1", says(params)},
        // ONU 2 reported no CATV port, which only the reads check; ONU 9 is not there.
        {"ont catv gain-control 2 type mgc 2.5", prints("")},
        {"ont catv alarm 9 temperature-alarm 70 -10", says("The ONT is not exist")},
        {"show ont catv alarm-threshold-info 1"},
    });
    ASSERT_TRUE(s.ok);

    // The temperature pair went with the ONU's other thresholds unchanged; the refused lines
    // sent nothing; AGC sends its type, -35 and 30, and no attenuation.
    std::string one = sets(box, 1);
    EXPECT_TRUE(has(one, "nscrtv:C7/0055=ffffffb000000014000002bc00000384000000820000006e000002bc"
                         "ffffff9c"))
        << one;
    size_t thresholds = 0;
    for (size_t at = one.find("C7/0055="); at != std::string::npos;
         at = one.find("C7/0055=", at + 1))
        thresholds++;
    EXPECT_EQ(thresholds, 1u) << one;
    EXPECT_TRUE(has(one, "C7/0054=01ffffffdd0000001e00000000")) << one;

    // The shows read the ONU: voltage and temperature low first.
    auto v = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"show ont catv alarm-threshold-info 1",
         has(" Frame/Slot             : 0/0 Port                   : 1 ONT-ID"
             "                 : 1 Alarm Threshold \tLow  \tHigh"
             " Rx Power(dBm)   \t-8.00 \t2.00 Tx Voltage(dBuV)\t70.00 \t90.00"
             " Voltage(V)      \t11.00 \t13.00 Temperature(C)  \t-10.00 "
             "\t70.00")},
        {"show ont catv gain-control-info pon0/1 1",
         has(" Gain Control Type    : AGC AGC Up Value         : -3.50(dBm)"
             " AGC Range            : 3.00(dBm)")},
        {"ont catv gain-control 1 type mgc 2.5", prints("")},
        {"show ont catv gain-control-info pon0/1 1",
         has(" Gain Control Type    : MGC MGC Tx Attenuation   : 2.50(dBm)")},
        {"show ont catv gain-control-info pon0/9 1", says("% Can't find interface pon0/9")},
        {"show ont catv gain-control-info pon0/1 2", says("The ONT catv port does not exist")},
    });
    ASSERT_TRUE(v.ok);
    // Outside a PON interface the threshold show has no port: an error, nothing sent.
    v = box.steps({{"show ont catv alarm-threshold-info 1", says("Invalid parameter")}});
    ASSERT_TRUE(v.ok);
}

// Writes an image file of the size; its FNV-1a sum in boardsim's " sum %08x" form.
std::string write_image(const std::string &path, size_t size) {
    std::ofstream f(path, std::ios::binary);
    uint32_t sum = 2166136261u;
    for (size_t i = 0; i < size; i++) {
        auto byte = static_cast<uint8_t>((i * 7 + i / 251) & 0xff);
        f.put(static_cast<char>(byte));
        sum = (sum ^ byte) * 16777619u;
    }
    char b[16];
    snprintf(b, sizeof b, " sum %08x", sum);
    return b;
}

// boardsim's view of the ONU's download: "sw NAME file NAME image N ... committed C".
std::string onustate(e2e::Box &box, int llid) {
    return box.ctl("onustate 0 0 " + std::to_string(llid));
}

TEST(OnuMgmtBox, SoftwareLoadStartedFromTheCliEndsWithTheOnusRunningTheImage) {
    e2e::Box box;
    two_online(box);
    ASSERT_FALSE(HasFatalFailure());
    const std::string dir = box.root() + "/tmp/onu";
    std::filesystem::create_directories(dir);
    const std::string v2_sum = write_image(dir + "/onu-v2.bin", 5000);
    const std::string v3_sum = write_image(dir + "/onu-v3.bin", 3000);
    write_image(box.root() + "/outside.bin", 3000);
    ASSERT_EQ(symlink("onu-v2.bin", (dir + "/link.bin").c_str()), 0);
    std::filesystem::create_directories(dir + "/sub");

    // ONU 3 is authorised but offline.
    const std::string bad_name = "  Error: Invalid parameters!",
                      bad_model = "Error: Invalid model ID";
    auto s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont add 3 mac-auth " + e2e::onu_dotted_mac(3)},
        {"show ont load select", says("  There is no ont in the loading list")},
        {"ont load select 3",
         says("Error: Add ONT to the loading list failed, The ONT is offline")},
        {"ont load select 9",
         says("Error: Add ONT to the loading list failed, The ONT is not exist")},
        {"ont load select 1-2,3", says("Number of ONTs that can be added: 3, success: 2")},
        {"no ont load select 3",
         says("Error: Delete ONT from the loading list failed, The ONT was not selected "
              "to be load")},
        {"ont load select 1-99", says("Error: Invalid ONT list.")},
        {"exit"},
        {"ont load select model 1234", says(bad_model)},
        {"ont load select model 0x0000123", says(bad_model)},
        {"ont load start missing.bin", says("missing.bin not exist!")},
        {"ont load start ../outside.bin", says(bad_name)},
        {"ont load start link.bin", says(bad_name)},
        {"ont load start sub", says(bad_name)},
        {"ont load start " + std::string(128, 'a'), says(bad_name)},
        {"show ont load select",
         has("  F/S P  ONT     State        Progress\n"
             "==================================================================\n"
             "  0/0 1  1       waiting      -\n"
             "  0/0 1  2       waiting      -\n"
             "==================================================================")},
    });
    ASSERT_TRUE(s.ok);
    // Nothing was sent to an ONU for the refused names.
    for (int llid : {1, 2}) EXPECT_TRUE(has(onustate(box, llid), " file  ")) << onustate(box, llid);

    s = box.steps({
        {"configure terminal"},
        {"ont load start onu-v2.bin", prints("")},
        {"show ont load info", has("  File name      : onu-v2.bin\n  Load state     : loading\n"
                                   "  Commit mode    : auto\n")},
        {"ont load start onu-v2.bin", says("onu load process already start")},
        {"interface pon0/1"},
        {"ont load select 1", says("onu load process already start")},
    });
    ASSERT_TRUE(s.ok);

    // Each ONU reassembles the image, restarts into it and is committed at its next push.
    for (int llid : {1, 2})
        EXPECT_TRUE(e2e::eventually(
            [&] {
                std::string st = onustate(box, llid);
                return has(st, " sw onu-v2.bin ") && has(st, " image 5000 ") && has(st, v2_sum) &&
                       has(st, " committed 1 ");
            },
            120000))
            << onustate(box, llid) << box.diagnostics();
    ASSERT_TRUE(e2e::eventually(
        [&] {
            auto i = box.cli({"show ont load info"});
            return i.out.size() == 1 && has(i.out[0], "  Load state     : stop\n");
        },
        60000));
    box.steps({{"show ont load select",
                has("  0/0 1  1       success      -\n  0/0 1  2       success      -\n")}});

    // Manual commit: the ONU waits with the new image until the commit of the CLI.
    s = box.steps({
        {"configure terminal"},
        {"no ont load select all", prints("")},
        {"interface pon0/1"},
        {"ont load select 2", says("Number of ONTs that can be added: 1, success: 1")},
        {"exit"},
        {"ont load start onu-v3.bin commit-mode manual", prints("")},
    });
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(e2e::eventually(
        [&] {
            auto i = box.cli({"show ont load select"});
            return i.out.size() == 1 && has(i.out[0], "  0/0 1  2       wait-commit   -\n");
        },
        120000))
        << box.cli({"show ont load select"}).transcript << onustate(box, 2);
    EXPECT_TRUE(has(onustate(box, 2), v3_sum)) << onustate(box, 2);
    EXPECT_TRUE(has(onustate(box, 2), " committed 0 ")) << onustate(box, 2);
    // It restarts into the image (a moment after its answer) and registers again, still waiting.
    ASSERT_TRUE(e2e::eventually(
        [&] {
            std::string st = onustate(box, 2);
            return has(st, "ok registered 1 ") && has(st, " sw onu-v3.bin ") &&
                   e2e::reg_stats(box).online == 2;
        },
        60000))
        << onustate(box, 2);
    EXPECT_TRUE(has(onustate(box, 2), " committed 0 ")) << onustate(box, 2);
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont load commit 1", says("Error: Send commit message to ONT failed, The ONT load was not "
                                   "waiting commit")},
        {"ont load commit 2", says("Number of ONTs that can be commit: 1, success: 1")},
        {"ont load commit all", says("Number of ONTs was commit success: 0")},
        {"show ont load info",
         {has("  File name      : onu-v3.bin\n"), has("  Commit mode    : manual\n")}},
    });
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(has(onustate(box, 2), " committed 1 ")) << onustate(box, 2);
    EXPECT_TRUE(has(onustate(box, 1), " sw onu-v2.bin ")) << onustate(box, 1);
}

// When boardsim saw the ONU's download begin (the write request), its last data block and its
// activation, in ms of board time; -1 when not seen. A worker of the load holds the ONU from the
// write request to the last block.
struct Download {
    long start = -1, last_block = -1, activate = -1;
};
Download download_of(e2e::Box &box, int llid) {
    Download d;
    std::string frames = box.ctl("onuframes 0 0 " + std::to_string(llid) + " 0");
    for (size_t at = frames.find(" | "); at != std::string::npos; at = frames.find(" | ", at + 1)) {
        long t = 0;
        if (sscanf(frames.c_str() + at + 3, "%ld", &t) != 1) continue;
        size_t end = frames.find(" | ", at + 1);
        size_t sw = frames.find("swdl type ", at);
        if (sw == std::string::npos || (end != std::string::npos && sw > end)) continue;
        unsigned type = 0, op = 0;
        if (sscanf(frames.c_str() + sw, "swdl type %u op %u", &type, &op) != 2) continue;
        if (op == 2 && d.start < 0) d.start = t;
        if (op == 3) d.last_block = t;
        if (op == 8 && d.activate < 0) d.activate = t;
    }
    return d;
}

TEST(OnuMgmtBox, EightOnusSelectedFromTheCliLoadSevenAtOnce) {
    e2e::Box box;
    box.start();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> lines = {"configure terminal", "interface pon0/1"};
    for (int n = 1; n <= 8; n++)
        lines.push_back("ont add " + std::to_string(n) + " mac-auth " + e2e::onu_dotted_mac(n));
    auto s = box.cli(lines);
    ASSERT_TRUE(s.ok) << s.transcript;
    for (int n = 1; n <= 8; n++) ASSERT_EQ(box.ctl(e2e::onu_attach(n)), "ok");
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 8; }, 60000))
        << box.diagnostics();
    const std::string dir = box.root() + "/tmp/onu";
    std::filesystem::create_directories(dir);
    const std::string sum = write_image(dir + "/onu-big.bin", 1000000);

    s = box.steps({
        {"configure terminal"},
        {"ont load select all", prints("")},
        {"ont load start onu-big.bin", prints("")},
    });
    ASSERT_TRUE(s.ok);
    for (int n = 1; n <= 8; n++)
        EXPECT_TRUE(e2e::eventually(
            [&] {
                std::string st = onustate(box, n);
                return has(st, " sw onu-big.bin ") && has(st, sum) && has(st, " committed 1 ");
            },
            180000))
            << n << ": " << onustate(box, n);

    // No more than seven downloads ran at once, and seven did.
    std::vector<Download> d;
    for (int n = 1; n <= 8; n++) {
        d.push_back(download_of(box, n));
        ASSERT_GE(d.back().start, 0) << n;
        ASSERT_GT(d.back().last_block, d.back().start) << n;
        ASSERT_GT(d.back().activate, d.back().last_block) << n;
    }
    int most = 0;
    for (const Download &a : d) {
        int running = 0;
        for (const Download &b : d) running += b.start <= a.start && a.start < b.last_block;
        most = std::max(most, running);
    }
    std::string spans;
    for (const Download &a : d)
        spans += std::to_string(a.start) + "-" + std::to_string(a.last_block) + " ";
    EXPECT_EQ(most, 7) << spans;
    std::vector<e2e::Expect> rows;
    for (int n = 1; n <= 8; n++) {
        char row[64];
        snprintf(row, sizeof row, "  0/0 1  %-3d     success      -\n", n);
        rows.push_back(has(row));
    }
    box.steps({{"show ont load select", e2e::Expect(rows)}});

    // A load stopped midway ends the job; the ONUs then take the next load whole.
    write_image(dir + "/onu-stopped.bin", 1000000);
    const std::string next = write_image(dir + "/onu-next.bin", 2000);
    s = box.steps({
        {"configure terminal"},
        {"ont load select all"},
        {"ont load start onu-stopped.bin"},
        {"ont load stop", prints("")},
    });
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(e2e::eventually(
        [&] {
            auto i = box.cli({"show ont load info"});
            return i.out.size() == 1 && has(i.out[0], "  Load state     : stop\n");
        },
        60000));
    s = box.steps({
        {"configure terminal"},
        {"ont load stop", says("The ONT load process not start")},
        {"ont load select all"},
        {"ont load start onu-next.bin", prints("")},
    });
    ASSERT_TRUE(s.ok);
    for (int n = 1; n <= 8; n++)
        EXPECT_TRUE(e2e::eventually(
            [&] {
                std::string st = onustate(box, n);
                return has(st, " sw onu-next.bin ") && has(st, next) && has(st, " committed 1 ");
            },
            180000))
            << n << ": " << onustate(box, n);
}

} // namespace
