// The home-gateway service commands as the operator types them into pon's vty: the DHCP server
// and the MAC limit, the VoIP settings of an ONU with POTS ports, and the WAN connections and
// Wi-Fi of an ONU with a WLAN, each against boardsim's ONUs. What each command sent is read from
// boardsim's record of sets; the shows read back what the ONU holds. Every secret typed is looked
// for in every log of the run, in clear and as bytes of an OAM dump, and must be in none.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "box_fixture.h"

namespace {

using e2e::count;
using e2e::has;
using e2e::hex_of;
using e2e::said;
using e2e::sets;

// A text right-aligned in a zero-padded field of n bytes, as hex.
std::string right(const std::string &s, size_t n) {
    return std::string(2 * (n - s.size()), '0') + hex_of(s);
}

// ONUs of pon0/1 authorised by MAC and attached with their capabilities; waits until all are
// online.
void online(e2e::Box &box, const std::vector<std::pair<int, std::string>> &onus) {
    box.start();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    std::vector<std::string> lines = {"configure terminal", "interface pon0/1"};
    for (const auto &o : onus)
        lines.push_back("ont add " + std::to_string(o.first) + " mac-auth " +
                        e2e::onu_dotted_mac(o.first));
    auto s = box.cli(lines);
    ASSERT_TRUE(s.ok) << s.transcript;
    for (const auto &o : onus) ASSERT_EQ(box.ctl(e2e::onu_attach(o.first, o.second)), "ok");
    int n = static_cast<int>(onus.size());
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == n; }, 60000))
        << box.diagnostics();
}

// The bytes of the OAM dumps in a log: every blank-separated word of two hex digits, in order.
std::string dumped_bytes(const std::string &log) {
    std::string bytes;
    std::istringstream in(log);
    for (std::string w; in >> w;)
        if (w.size() == 2 && isxdigit(static_cast<unsigned char>(w[0])) &&
            isxdigit(static_cast<unsigned char>(w[1])))
            bytes += static_cast<char>(std::stoi(w, nullptr, 16));
    return bytes;
}

// Every file of the run but the session's own transcript, the saved configuration (which keeps
// the values its commands read back) and the captures of the wire.
void expect_no_secret_logged(e2e::Box &box, const std::vector<std::string> &secrets) {
    int logs = 0;
    for (const auto &e : std::filesystem::recursive_directory_iterator(box.root())) {
        if (!e.is_regular_file()) continue;
        std::string name = e.path().filename().string(), path = e.path().string();
        if (name.rfind("session.", 0) == 0 || path == box.config_path() ||
            e.path().extension() == ".pcap" || e.path().extension() == ".mif" ||
            name == "cfg_ge64_320M" || e.path().extension() == ".sock" ||
            e.path().extension() == ".ctl")
            continue;
        std::ifstream f(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::string bytes = dumped_bytes(text);
        logs++;
        for (const std::string &s : secrets) {
            EXPECT_FALSE(has(text, s)) << s << " in " << path;
            EXPECT_FALSE(has(text, hex_of(s))) << s << " as hex in " << path;
            EXPECT_FALSE(has(bytes, s)) << s << " in an OAM dump of " << path;
        }
    }
    EXPECT_GE(logs, 3) << "pon's and boardsim's logs";
    EXPECT_TRUE(has(box.pon_log(), "OLT ==> ONU")) << "the OAM dumps were on";
}

const char kFrame[] = "==================================================================";

TEST(OnuServiceBox, DhcpServerAndMacLimit) {
    e2e::Box box;
    online(box, {{1, ""}});
    ASSERT_FALSE(HasFatalFailure());
    // The ONU's LAN and DHCP server as it holds them: 192.168.1.1/24, pool .100-.110.
    ASSERT_EQ(box.ctl("store 0 0 1 maker2 0xC7 0x0A01 - c0a80101ffffff00"), "ok");
    ASSERT_EQ(box.ctl("store 0 0 1 maker2 0xC7 0x0A02 - 0000010001518"
                      "0c0a80164c0a8016e080808080000000000000000"),
              "ok");
    auto s = box.cli({"configure terminal", "interface pon0/1",
                      "ont dhcp-server 1 lan-ip 10.0.0.1 mask 255.0.0.0",
                      "ont dhcp-server 1 lan-ip 192.168.1.254 mask 255.255.255.0",
                      "ont dhcp-server 1 dhcp-start-ip 192.168.1.100",
                      "ont dhcp-server 1 dhcp-start-ip 192.168.1.50 dhcp-end-ip 192.168.1.40",
                      "ont dhcp-server 1 dhcp-start-ip 192.168.1.100 dhcp-end-ip 192.168.1.110",
                      "ont dhcp-server 1 server enable lease-time 3600 dhcp-end-ip 192.168.1.200 "
                      "dns1 8.8.4.4",
                      "ont dhcp-server 2 lan-ip 192.168.1.2 mask 255.255.255.0",
                      "show ont dhcp-server 1", "end", "show ont dhcp-server 1"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 12u) << s.transcript;
    EXPECT_TRUE(said(s.out[2], "the set Addresses and onu's lan-ip are not in the same network "
                               "segment! "))
        << s.out[2];
    EXPECT_EQ(s.out[3], "");
    EXPECT_TRUE(said(s.out[4], "The dhcp ip pool must >= 20!")) << s.out[4];
    EXPECT_TRUE(said(s.out[5], "The start ip must less than end!")) << s.out[5];
    EXPECT_TRUE(said(s.out[6], "The total number of ips between the starting IP and the ending "
                               "IP must be greater than or equal to 20!"))
        << s.out[6];
    EXPECT_EQ(s.out[7], "");
    EXPECT_TRUE(said(s.out[8], "get dhcp_server error!")) << "ONU 2 does not exist";
    std::string one = sets(box, 1);
    // Only the LAN address in the segment went, and one server set: state, lease, end, DNS 1.
    EXPECT_EQ(count(one, "maker2:C7/0A01="), 1u) << one;
    EXPECT_TRUE(has(one, "maker2:C7/0A01=c0a801feffffff00")) << one;
    EXPECT_EQ(count(one, "maker2:C7/0A02="), 1u) << one;
    // The fields at their fixed places, the addresses in network order as typed.
    EXPECT_TRUE(has(one, "maker2:C7/0A02=00000100000e1000000000c0a801c8080804040000000000000000"))
        << one;
    // The show reads what the ONU holds now; it needs the PON interface of the session.
    const std::string &show = s.out[9];
    for (const char *line :
         {" Frame/Slot           : 0/0", " Port                 : 1", " ONT-ID               : 1",
          " Lan Ip               : 192.168.1.254", " mask                 : 255.255.255.0",
          " Server status        : enable", " Lease time           : 3600",
          " End Ip               : 192.168.1.200", " DNS1                 : 8.8.4.4",
          " DNS2                 : 0.0.0.0"})
        EXPECT_TRUE(has(show, std::string(line) + "\n")) << line << "\n" << show;
    EXPECT_EQ(count(show, kFrame), 3u) << show;
    EXPECT_TRUE(said(s.out[11], "Error: Enter a PON interface first.")) << s.out[11];

    // The MAC limit is stored and reaches the ONU's LLID on the chip; the show reads the chip.
    ASSERT_EQ(box.ctl(e2e::onu_attach(2)), "ok");
    s = box.cli({"configure terminal", "interface pon0/1",
                 "ont add 2 mac-auth " + e2e::onu_dotted_mac(2),
                 "ont add 3 mac-auth " + e2e::onu_dotted_mac(3), "ont mac-limit 1 100",
                 "ont mac-limit 2 0", "ont mac-limit 3 7", "ont mac-limit 9 5"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_EQ(s.out[4], "");
    EXPECT_EQ(s.out[6], "") << "an offline ONU keeps its limit";
    EXPECT_TRUE(said(s.out[7], "ERROR: The ONT is not exist")) << s.out[7];
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000))
        << box.diagnostics();
    std::string single, all;
    ASSERT_TRUE(e2e::eventually(
        [&] {
            auto r = box.cli({"show ont mac-limit pon0/1 1", "show ont mac-limit pon0/1 all"});
            if (r.out.size() != 2) return false;
            single = r.out[0], all = r.out[1];
            return has(single, "100") && has(all, "  0/0  1    2             0");
        },
        20000))
        << single << all;
    EXPECT_TRUE(has(single, "  F/S  P  ONT-ID    Mac-Limit\n")) << single;
    EXPECT_TRUE(has(single, "  0/0  1    1         100\n")) << single;
    EXPECT_TRUE(has(all, "  F/S  P  ONT-ID\tMac-Limit\n")) << all;
    EXPECT_TRUE(has(all, "  0/0  1    1             100\n")) << all;
    EXPECT_FALSE(has(all, "  0/0  1    3 ")) << "ONU 3 is offline: no row\n" << all;
    EXPECT_EQ(count(all, kFrame), 3u) << all;
    s = box.cli({"show ont mac-limit pon0/1 3", "show ont mac-limit xyz 1",
                 "show ont mac-limit pon0/9 1", "show ont mac-limit pon0/2 all"});
    ASSERT_EQ(s.out.size(), 4u) << s.transcript;
    EXPECT_TRUE(said(s.out[0], "ERROR: The ONT is offline")) << s.out[0];
    EXPECT_EQ(s.out[1], "") << "a name not of a PON interface prints nothing";
    EXPECT_TRUE(has(s.out[2], "% Can't find interface pon0/9")) << s.out[2];
    EXPECT_TRUE(said(s.out[3], "Error: There is no ONT available.")) << s.out[3];
}

TEST(OnuServiceBox, VoipSettingsAreStoredPushedAndShownWithPasswordsMasked) {
    const std::string sip_pw = "SipPw7Kq", ppp_pw = "VoPpp9Zx2";
    const std::string mid64(64, 'm'), map = "123X.T|#X.*.X.##";
    e2e::Box box;
    online(box, {{1, "pots=2"}, {2, "pots=0"}});
    ASSERT_FALSE(HasFatalFailure());
    auto s = box.cli(
        {"debug oam packet", "configure terminal", "interface pon0/1",
         "ont voip sip-user-config 1 pots 1 acct1001 alice " + sip_pw,
         "ont voip sip-user-config 1 pots 2 " + std::string(17, 'a') + " bob pw",
         "ont voip sip-user-config 1 pots 2 acct " + std::string(33, 'n') + " pw",
         "ont voip sip-user-config 1 pots 2 acct bob " + std::string(17, 'p'),
         "ont voip global-config pppoe-mode 1 chap voiceuser " + ppp_pw + " tag 100 0 5",
         "ont voip global-config pppoe-mode 1 pap " + std::string(33, 'u') +
             " pw "
             "tag 1 2 3",
         "ont voip sip-config 1 5060 10.1.2.3 5060 10.1.2.4 5061 10.1.2.5 5062 "
         "10.1.2.6 5063 10.1.2.7 5064",
         "ont voip h248-config 1 2944 10.2.0.1 2944 ip-addr " + std::string(65, 'm') +
             " 10.2.0.2 2945",
         "ont voip h248-config 1 2944 10.2.0.1 2944 domain-name " + mid64 + " 10.2.0.2 2945",
         "ont voip h248-rtp-tid 1 4 " + std::string(17, 'r') + " 100 alignment 4",
         "ont voip h248-rtp-tid 1 4 RTP/ 12345678 no-alignment 8",
         "ont voip fax-modem 1 t38 auto-vbd", "ont voip pots-admin 1 pots 2 enable",
         "ont voip h248-user-tid 1 pots 1 " + std::string(33, 't'),
         "ont voip h248-user-tid 1 pots 1 A0/1", "ont voip sip-digitmap 1 " + map});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 19u) << s.transcript;
    EXPECT_EQ(s.out[3], "") << s.transcript;
    EXPECT_TRUE(said(s.out[4], "ERROR: user account is too long")) << s.out[4];
    EXPECT_TRUE(said(s.out[5], "ERROR: username is too long")) << s.out[5];
    EXPECT_TRUE(said(s.out[6], "ERROR: passwd is too long")) << s.out[6];
    EXPECT_EQ(s.out[7], "") << s.out[7];
    EXPECT_TRUE(said(s.out[8], "ERROR: username is too long")) << s.out[8];
    EXPECT_EQ(s.out[9], "") << s.out[9];
    EXPECT_TRUE(said(s.out[10], "ERROR: mid is too long")) << s.out[10];
    EXPECT_EQ(s.out[11], "") << s.out[11];
    EXPECT_TRUE(said(s.out[12], "ERROR: prefix is too long")) << s.out[12];
    for (int i : {13, 14, 15, 17, 18}) EXPECT_EQ(s.out[i], "") << i << ": " << s.out[i];
    EXPECT_TRUE(said(s.out[16], "ERROR: user tid is too long")) << s.out[16];

    // What the driver pushed to the online ONU, each setting once; the refused lines sent nothing.
    const std::string sip =
        "ctc:C7/0067=13c40a01020313c40a01020413c5000000000a01020513c60a01020613c70a01020713c8"
        "00000e1000003c0003";
    const std::string global = "ctc:C7/0062=02" + std::string(24, '0') + "01" +
                               right("voiceuser", 32) + right(ppp_pw, 32) + "01006400000" + "5";
    const std::string h248 = "ctc:C7/0063=0b800a0200010b800a0200020b8100"
                             "01" +
                             hex_of(mid64) + "01003c03";
    const std::string rtp = "ctc:C7/0065=04" + right("RTP/", 16) + "0000000000bc614e0108";
    const std::string user = right("acct1001", 16) + right("alice", 32) + right(sip_pw, 16);
    const std::string digits =
        "ctc:C9/006D=0100" + hex_of(map) + std::string(2 * (125 - map.size()), '0');
    std::string one;
    ASSERT_TRUE(e2e::eventually(
        [&] {
            one = sets(box, 1);
            return has(one, sip) && has(one, global) && has(one, h248) && has(one, rtp) &&
                   has(one, "ctc:C7/0069=0101") && has(one, "=" + user) && has(one, digits) &&
                   has(one, "=" + right("A0/1", 32));
        },
        20000))
        << one;
    EXPECT_EQ(count(one, "ctc:C7/0062="), 1u) << one;
    EXPECT_EQ(count(one, "ctc:C7/0063="), 1u) << one;
    EXPECT_EQ(count(one, "ctc:C7/0065="), 1u) << one;
    EXPECT_EQ(count(one, "ctc:C7/0068"), 1u) << one;
    EXPECT_EQ(count(one, "ctc:C7/0064"), 1u) << one;
    EXPECT_TRUE(e2e::eventually([&] { return has(sets(box, 1), "ctc:C7/0014@"); }, 20000))
        << sets(box, 1);

    // The restore sends the default map at once; the IAD operation goes at once too.
    const std::string def =
        "X*.X.#|#X.*.X.##|#X.*.X.T|#X.*.X.#T|X*.X.T|**.X.*.X.*.X.##|**.X.*.X.*.X.#T|#X.*.X.*.X.##";
    ASSERT_EQ(box.ctl("store 0 0 1 ctc 0xC7 0x006A - 01"), "ok");
    ASSERT_EQ(box.ctl("store 0 0 1 ctc 0xC7 0x0061 - 0a0b0c0d0e0f00" + right("V1.2", 32) +
                      right("2026-12-19", 32) + "02"),
              "ok");
    ASSERT_EQ(box.ctl("store 0 0 1 ctc 0xC7 0x0066 - 04" + right("RTP/00001", 32)), "ok");
    s = box.cli({"configure terminal",
                 "interface pon0/1",
                 "ont voip sip-digitmap restore 1",
                 "ont voip iad-operation 1 reset",
                 "show ont voip sip-user-config 1 pots 1",
                 "show ont voip global-config 1",
                 "show ont voip sip-config 1",
                 "show ont voip h248-config 1",
                 "show ont voip h248-rtp-tid 1",
                 "show ont voip fax-modem 1",
                 "show ont voip iad-info 1",
                 "show ont voip iad-status 1",
                 "show ont voip h248-user-tid 1 pots 1",
                 "show ont voip h248-rtp-tid-info 1",
                 "ont add 3 mac-auth " + e2e::onu_dotted_mac(3),
                 "ont voip fax-modem 3 t30 negotiation",
                 "show ont voip fax-modem 3",
                 "show ont voip fax-modem 2",
                 "end",
                 "show ont voip fax-modem 1"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 20u) << s.transcript;
    // An offline ONU keeps what it is set; the reads need it online and with POTS ports.
    EXPECT_EQ(s.out[15], "") << s.out[15];
    EXPECT_TRUE(said(s.out[16], "ERROR: The ONT is offline")) << s.out[16];
    EXPECT_TRUE(said(s.out[17], "ERROR: The ONT voip does not exist")) << s.out[17];
    EXPECT_EQ(s.out[2], "");
    EXPECT_EQ(s.out[3], "");
    one = sets(box, 1);
    EXPECT_TRUE(has(one, "ctc:C9/006D=0100" + hex_of(def) + std::string(2 * 37, '0'))) << one;
    EXPECT_TRUE(has(one, "ctc:C9/006C=00000002")) << one;
    struct Show {
        int at;
        std::vector<std::string> lines;
    } shows[] = {
        {4,
         {"  POTS-ID                : 1", "  SipUser-account        : acct1001        ",
          "  SipUser-user           : alice", "  SipUser-password       : ********        "}},
        {5,
         {"  Voice ip mode                  : pppoe", "  Pppoe mode                     : CHAP",
          "  Pppoe username                 : voiceuser",
          "  Pppoe password                 : ********", "  Voice tag-mode                 : tag",
          "  Cvlan                          : 100", "  Priority                       : 5"}},
        {6,
         {"  Frame/Slot                     : 0/0", "  SipConfig-MGPortNo             : 5060",
          "  SipConfig-proxyIp              : 10.1.2.3",
          "  SipConfig-outBoundIp           : 10.1.2.7", "  SipConfig-regInterval          : 3600s",
          "  SipConfig-backupRegPort        : 5063", "  SipConfig-Heartbeatmode        : enable",
          "  SipConfig-Heartbeatcycle       : 60", "  SipConfig-Heartbeatcount       : 3"}},
        {7,
         {"  H248Param-MGCIP                 : 10.2.0.1",
          "  H248Param-regMode               : domain-name",
          "  H248Param-mid                   : " + mid64,
          "  H248Param-MGCBackupComPortNo    : 2945",
          "  H248Param-Heartbeatmode         : china-CTC",
          "  H248Param-Heartbeatcycle        : 60"}},
        {8,
         {"  H248RtpTid-num                 : 4", "  H248RtpTid-prefix              : RTP/",
          "  H248RtpTid-digit               : 12345678",
          "  H248RtpTid-mode                : no-alignment",
          "  H248RtpTid-length              : 8"}},
        {9, {"  FaxModem-Mode      : T38", "  FaxModem-Control   : Auto-VBD"}},
        {10,
         {"  iad mac-address    : 0A:0B:0C:0D:0E:0F", "  protocolSupported  : H248",
          "  software-version   : V1.2", "  voip-pots-num      : 2"}},
        {11, {"  iad state          : registed"}},
        {12, {"  H248-UserTid           : A0/1"}},
        {13, {"  H248RtpTid-num             : 4", "  H248RtpTid-firstname       : RTP/00001"}},
    };
    for (const Show &sh : shows) {
        const std::string &out = s.out[sh.at];
        EXPECT_EQ(count(out, kFrame), 2u) << out;
        EXPECT_TRUE(has(out, "  ONT-ID")) << out;
        for (const std::string &l : sh.lines) EXPECT_TRUE(has(out, l)) << l << "\n" << out;
        EXPECT_FALSE(has(out, sip_pw) || has(out, ppp_pw)) << out;
    }
    EXPECT_TRUE(said(s.out[19], "Error: Enter a PON interface first.")) << s.out[19];

    // Registering again, the ONU gets its stored map back.
    s = box.cli({"configure terminal", "interface pon0/1", "ont re-register 1"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_TRUE(e2e::eventually(
        [&] {
            one = sets(box, 1);
            return one.rfind(digits) != std::string::npos &&
                   one.rfind(digits) > one.rfind("ctc:C9/006D=0100" + hex_of(def));
        },
        30000))
        << one;

    // The other forms replace what is stored, and the ONU gets each of them.
    s = box.cli({"configure terminal", "interface pon0/1",
                 "ont voip global-config static-mode 1 10.5.0.2 255.255.0.0 10.5.0.1 stacking 10 "
                 "20 6",
                 "ont voip sip-config 1 5070 10.1.2.3 5060 10.1.2.4 5061 10.1.2.5 5062 10.1.2.6 "
                 "5063 10.1.2.7 5064 600 disable 30 5",
                 "ont voip h248-config 1 2944 10.2.0.1 2944 device-name mg1 10.2.0.2 2945 closed "
                 "120 4"});
    ASSERT_TRUE(s.ok) << s.transcript;
    for (int i : {2, 3, 4}) EXPECT_EQ(s.out[i], "") << s.out[i];
    const std::string global_static =
        "ctc:C7/0062=000a050002ffff00000a050001" + std::string(2 * 65, '0') + "02000a001406";
    const std::string sip_long =
        "ctc:C7/0067=13ce0a01020313c40a01020413c5000000000a01020513c60a01020613c70a01020713c8"
        "0000025801001e0005";
    const std::string h248_closed =
        "ctc:C7/0063=0b800a0200010b800a0200020b810002" + right("mg1", 64) + "00007804";
    ASSERT_TRUE(e2e::eventually(
        [&] {
            one = sets(box, 1);
            return has(one, global_static) && has(one, sip_long) && has(one, h248_closed);
        },
        20000))
        << one;
    // POTS 2's line as the ONU reports it, under the instance its admin state went with.
    size_t at = one.find("ctc:C7/0014@");
    ASSERT_NE(at, std::string::npos) << one;
    std::string inst = one.substr(at + 12, one.find('=', at) - at - 12);
    ASSERT_EQ(box.ctl("store 0 0 1 ctc 0xC7 0x006B " + inst + " 000000070000000300000001"), "ok");
    s = box.cli({"configure terminal", "interface pon0/1", "show ont voip global-config 1",
                 "show ont voip sip-config 1", "show ont voip h248-config 1",
                 "show ont voip pots-status 1 pots 2",
                 "ont voip global-config dhcp-mode 1 transparent 0 0 0"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 7u) << s.transcript;
    for (const char *l : {"  Voice ip mode                  : static",
                          "  Ip address                     : 10.5.0.2",
                          "  Netmask                        : 255.255.0.0",
                          "  Default gateway                : 10.5.0.1",
                          "  Voice tag-mode                 : vlan-stacking",
                          "  Svlan                          : 20"})
        EXPECT_TRUE(has(s.out[2], l)) << l << "\n" << s.out[2];
    EXPECT_FALSE(has(s.out[2], "Pppoe")) << s.out[2];
    for (const char *l :
         {"  SipConfig-MGPortNo             : 5070", "  SipConfig-regInterval          : 600s",
          "  SipConfig-Heartbeatmode        : disable", "  SipConfig-Heartbeatcycle       : 30",
          "  SipConfig-Heartbeatcount       : 5"})
        EXPECT_TRUE(has(s.out[3], l)) << l << "\n" << s.out[3];
    for (const char *l :
         {"  H248Param-regMode               : device-name",
          "  H248Param-mid                   : mg1", "  H248Param-Heartbeatmode         : close",
          "  H248Param-Heartbeatcycle        : 120", "  H248Param-Heartbeatcount        : 4"})
        EXPECT_TRUE(has(s.out[4], l)) << l << "\n" << s.out[4];
    for (const char *l :
         {"  POTS-ID                    : 2", "  Admin-State                : Enable",
          "  IADPots-State              : Connected", "  IADPots-ServiceState       : Normal",
          "  IADPots-CodeMode           : G729"})
        EXPECT_TRUE(has(s.out[5], l)) << l << "\n" << s.out[5];
    EXPECT_EQ(s.out[6], "");
    ASSERT_TRUE(e2e::eventually(
        [&] { return has(sets(box, 1), "ctc:C7/0062=01" + std::string(2 * 83, '0')); }, 20000))
        << sets(box, 1);
    s = box.cli({"configure terminal", "interface pon0/1", "show ont voip global-config 1"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_TRUE(has(s.out[2], "  Voice ip mode                  : dhcp")) << s.out[2];
    EXPECT_FALSE(has(s.out[2], "Ip address") || has(s.out[2], "Pppoe")) << s.out[2];

    // A map of 300 characters reaches the ONU whole, in three blocks.
    std::string longmap;
    for (int i = 0; i < 30; i++) longmap += "X.*" + std::to_string(10000000 + i).substr(1);
    ASSERT_EQ(longmap.size(), 300u);
    s = box.cli({"configure terminal", "interface pon0/1", "ont voip sip-digitmap 1 " + longmap});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_EQ(s.out[2], "");
    ASSERT_TRUE(e2e::eventually(
        [&] {
            one = sets(box, 1);
            return has(one, "ctc:C9/006D=0300" + hex_of(longmap.substr(0, 125))) &&
                   has(one, "ctc:C9/006D=0301" + hex_of(longmap.substr(125, 125))) &&
                   has(one,
                       "ctc:C9/006D=0302" + hex_of(longmap.substr(250)) + std::string(2 * 75, '0'));
        },
        20000))
        << one;

    // Saved: the configuration file is for its owner only.
    s = box.cli({"write"});
    ASSERT_TRUE(s.ok) << s.transcript;
    struct stat st {};
    ASSERT_EQ(stat(box.config_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    expect_no_secret_logged(box, {sip_pw, ppp_pw});
}

TEST(OnuServiceBox, WanAndWifiReachTheOnuAndShowsMaskTheirSecrets) {
    const std::string wan_pw = "WanPp4Rt", key = "WiKey8Mn3Lp", ftp_pw = "UpgPw5Hd";
    e2e::Box box;
    online(box, {{1, "wlan=1"}, {2, ""}});
    ASSERT_FALSE(HasFatalFailure());
    // The gateway as it leaves the factory, nothing stored by hand: no WAN connection yet, its
    // LAN at 192.168.1.1/24 and its DHCP server on.
    auto d = box.cli({"configure terminal", "interface pon0/1", "show ont dhcp-server 1",
                      "ont dhcp-server 1 lan-ip 192.168.1.254 mask 255.255.255.0",
                      "ont dhcp-server 1 dhcp-start-ip 192.168.1.100 dhcp-end-ip 192.168.1.200"});
    ASSERT_TRUE(d.ok) << d.transcript;
    ASSERT_EQ(d.out.size(), 5u) << d.transcript;
    for (const char *line :
         {" Lan Ip               : 192.168.1.1", " mask                 : 255.255.255.0",
          " Server status        : enable", " Lease time           : 86400",
          " Start Ip             : 192.168.1.2", " End Ip               : 192.168.1.254",
          " DNS1                 : 192.168.1.1"})
        EXPECT_TRUE(has(d.out[2], std::string(line) + "\n")) << line << "\n" << d.out[2];
    EXPECT_EQ(d.out[3], "");
    EXPECT_EQ(d.out[4], "");
    EXPECT_TRUE(has(sets(box, 1), "maker2:C7/0A01=c0a801feffffff00")) << sets(box, 1);
    EXPECT_TRUE(has(sets(box, 1), "maker2:C7/0A02=00000000000000c0a80164c0a801c8")) << sets(box, 1);
    const std::string head = "ont wan config 1 ";
    auto s = box.cli(
        {"debug oam packet",
         "configure terminal",
         "interface pon0/1",
         head + "br0 vlan disable connection-mode bridge service-type internet mtu 1500 bind-if "
                "not-bind",
         head + "dh0 vlan enable 100 3 connection-mode route service-type vod ip-mode dhcp mtu "
                "1400 bind-if 1,5",
         head +
             "pp0 vlan enable 200 0 connection-mode route service-type voip ip-mode pppoe "
             "wanuser " +
             wan_pw + " mtu 1492 bind-if 2-3,8",
         head + "st0 vlan disable connection-mode route service-type mgmt ip-mode static "
                "ip-address 10.9.8.7 mask 255.255.255.0 gateway 10.9.8.1 dns 1.1.1.1 backup-dns "
                "9.9.9.9 mtu 1500 bind-if 4",
         head + "xx0 vlan disable connection-mode bridge service-type tr069 mtu 1500 bind-if 9",
         "ont wan clear 1 dh0",
         "ont wan clear 1 all",
         "ont wifi 1 admin enable",
         "ont wifi attribute 1 channel-id 6 wlan-standard 802.11bgn channel-bandwidth "
         "forty-plus txpower-mode standard",
         "ont wifi 1 ssid 2 admin enable broadcast-admin disable home wpa2 " + key,
         "ont wifi 1 ssid 3 admin enable broadcast-admin enable guest none",
         "ont wifi 1 ssid 4 admin disable",
         "ont wifi 1 ssid 2 max-user-count 32",
         "ont wifi default-setting 1",
         "ont wifi upgrade 1 gw.bin file-type image server-ip 10.0.0.9 server-port 21 ftpuser " +
             ftp_pw + " clear-flag no",
         "ont wifi 2 admin enable",
         "ont wifi 3 admin enable"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 20u) << s.transcript;
    for (int i = 3; i <= 17; i++) {
        if (i == 7) continue;
        EXPECT_EQ(s.out[i], "") << i << ": " << s.out[i];
    }
    EXPECT_TRUE(said(s.out[7], "Error: Invalid port list.")) << s.out[7];
    EXPECT_TRUE(said(s.out[18], "The ONT wifi does not exist")) << s.out[18];
    EXPECT_TRUE(said(s.out[19], "The ONT is not exist")) << s.out[19];

    std::string one = sets(box, 1);
    // Each connection: the right-aligned name, VLAN, priority, modes, service, bound interfaces,
    // PPPoE user and password, the static addresses; then its MTU.
    auto conn = [&](const std::string &name, const std::string &body) {
        return "nscrtv:C7/1001@" + right(name, 32) + "=" + right(name, 32) + body;
    };
    auto mtu = [&](const std::string &name, const std::string &v) {
        return "nscrtv:C7/1002@" + right(name, 32) + "=" + right(name, 32) + v;
    };
    const std::string none(2 * 68, '0');
    EXPECT_TRUE(has(one, conn("br0", "000000020001"
                                     "00000000" +
                                         none)))
        << one;
    EXPECT_TRUE(has(one, conn("dh0", "006403010102"
                                     "00000011" +
                                         none)))
        << one;
    EXPECT_TRUE(
        has(one, conn("pp0", "00c800010303"
                             "00000086" +
                                 right("wanuser", 32) + right(wan_pw, 16) + std::string(40, '0'))))
        << one;
    EXPECT_TRUE(has(one, conn("st0", "000000010204"
                                     "00000008" +
                                         std::string(2 * 48, '0') +
                                         "0a090807ffffff000a0908010101010109090909")))
        << one;
    EXPECT_TRUE(has(one, mtu("br0", "05dc")) && has(one, mtu("dh0", "0578")) &&
                has(one, mtu("pp0", "05d4")) && has(one, mtu("st0", "05dc")))
        << one;
    EXPECT_FALSE(has(one, right("xx0", 32))) << "a bad bind list sends nothing";
    EXPECT_TRUE(has(one, "nscrtv:C7/1005=" + right("dh0", 32))) << one;
    EXPECT_TRUE(has(one, "nscrtv:C7/1008=")) << one;
    EXPECT_TRUE(has(one, "nscrtv:C7/1009=01")) << one;
    EXPECT_TRUE(has(one, "nscrtv:C7/100E=06050302")) << one;
    EXPECT_TRUE(has(one, "nscrtv:C7/100C@02=020100" + right("home", 32) + "03" + right(key, 64)))
        << one;
    EXPECT_TRUE(
        has(one, "nscrtv:C7/100C@03=030101" + right("guest", 32) + "00" + std::string(128, '0')))
        << one;
    EXPECT_TRUE(has(one, "nscrtv:C7/100C@04=04" + std::string(2 * 99, '0'))) << one;
    EXPECT_TRUE(has(one, "nscrtv:C7/100B=04000000020020000000000000")) << one;
    EXPECT_TRUE(has(one, "nscrtv:C7/1004=")) << one;
    EXPECT_TRUE(has(one, "nscrtv:C7/1006=0000" + right("gw.bin", 32) + "00000a0000090015" +
                             right("ftpuser", 32) + right(ftp_pw, 16)))
        << one;
    // The WAN and Wi-Fi variables (C7/1003-100E); the push gives every ONU its CATV ones too.
    EXPECT_EQ(sets(box, 2).find("nscrtv:C7/10"), std::string::npos) << "ONU 2 has no Wi-Fi";

    // The shows read the ONU: connections by name, the SSIDs, the radio, the versions, states.
    ASSERT_EQ(
        box.ctl("store 0 0 1 nscrtv 0xC7 0x100D - " + right("HW-3", 32) + right("SW-4.1", 32)),
        "ok");
    ASSERT_EQ(box.ctl("store 0 0 1 nscrtv 0xC7 0x100A - " + std::string(64, '0') +
                      "0301002a0a090807ffffff000a090801010101010909090"
                      "9"),
              "ok");
    s = box.cli({"show ont wan name pon0/1 1 pp0", "show ont wan name pon0/1 1 st0",
                 "show ont wifi pon0/1 1 ssid 2", "show ont wifi pon0/1 1 ssid all",
                 "show ont wifi info pon0/1 1", "show ont wifi version pon0/1 1",
                 "show ont wan status pon0/1 1 pp0", "show ont wifi version pon0/1 2",
                 "show ont wan name pon0/9 1 pp0"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(s.out.size(), 9u) << s.transcript;
    struct Show {
        int at;
        std::vector<std::string> lines;
    } shows[] = {
        {0,
         {" WAN-Name             : pp0", " Connection Mode      : route",
          " IP Mode              : Pppoe", " Pppoe User           : wanuser",
          " Pppoe Password       : ********", " Mtu                  : 1492",
          " VLAN ID              : 200", " 802.1P               : 0",
          " Service Type         : VoIP", " Bind Interface       : SSID-2 SSID-3 LAN4  "}},
        {1,
         {" IP Mode              : Static", " IP Addr              : 10.9.8.7",
          " Secondary DNS        : 9.9.9.9", " VLAN ID              : -",
          " Service Type         : Mgmt", " Bind Interface       : SSID-4  "}},
        {2,
         {" SSID-ID              : 2", " SSID-Name            : home",
          " SSID Admin           : enable", " Broadcast Admin      : disable",
          " Encrypt Mode         : wpa2", " Encrypt Key          : ********",
          " Max Users(0:unlimit) : 32"}},
        {3,
         {"  2    home               enable    disable    wpa2       ********                32",
          "  3    guest              enable    enable     none                               0",
          "  4                       disable   disable    none "}},
        {4,
         {"  Wifi state         : enable", "  Channel ID         : 6",
          "  Wlan Standard      : 802.11b/g/n", "  Channel Bandwidth  : 40MHz+",
          "  TxPower Mode       : standard"}},
        {5, {"  Wifi hardware Ver  : HW-3", "  Wifi software Ver  : SW-4.1"}},
        {6,
         {" WAN-Name             : pp0", " IP Mode              : pppoe", " Pppoe Error code : 42",
          " IP Addr              : 10.9.8.7", " Connect state        : Connect"}},
    };
    for (const Show &sh : shows) {
        const std::string &out = s.out[sh.at];
        for (const std::string &l : sh.lines) EXPECT_TRUE(has(out, l)) << l << "\n" << out;
        EXPECT_FALSE(has(out, wan_pw) || has(out, key) || has(out, ftp_pw)) << out;
    }
    EXPECT_TRUE(said(s.out[7], "The ONT wifi does not exist")) << s.out[7];
    EXPECT_TRUE(has(s.out[8], "% Can't find interface pon0/9")) << s.out[8];

    // Every connection of the ONU's table with its state.
    ASSERT_EQ(box.ctl("store 0 0 1 nscrtv 0xC7 0x1003 - 01" + right("pp0", 32)), "ok");
    s = box.cli({"show ont wan status pon0/1 1 all"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_TRUE(has(
        s.out[0], "  1    pp0                   pppoe           10.  9.  8.  7   255.255.255.  0"))
        << s.out[0];
    EXPECT_TRUE(
        has(s.out[0], "  1       10.  9.  8.  1      1.  1.  1.  1     9.  9.  9.  9   Connect"))
        << s.out[0];
    EXPECT_EQ(count(s.out[0], kFrame), 5u) << s.out[0];

    // Eight connections fill the ONU's table: a ninth and a change of one of the eight are both
    // refused, and nothing is sent.
    std::string table = "08";
    for (int i = 0; i < 8; i++) table += right("w" + std::to_string(i), 32);
    ASSERT_EQ(box.ctl("store 0 0 1 nscrtv 0xC7 0x1003 - " + table), "ok");
    size_t before = count(sets(box, 1), "nscrtv:C7/1001=");
    s = box.cli({"configure terminal", "interface pon0/1",
                 head + "w8 vlan disable connection-mode bridge service-type internet mtu 1500 "
                        "bind-if not-bind",
                 head + "w3 vlan disable connection-mode bridge service-type internet mtu 1400 "
                        "bind-if not-bind"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_TRUE(said(s.out[2], "ERROR: the wan num is full!")) << s.out[2];
    EXPECT_TRUE(said(s.out[3], "ERROR: the wan num is full!")) << s.out[3];
    EXPECT_EQ(count(sets(box, 1), "nscrtv:C7/1001="), before);
    ASSERT_EQ(box.ctl("store 0 0 1 nscrtv 0xC7 0x1003 - 00"), "ok");
    s = box.cli({"show ont wan status pon0/1 1 all"});
    EXPECT_TRUE(said(s.out[0], "ONT wan is not exist!")) << s.out[0];

    expect_no_secret_logged(box, {wan_pw, key, ftp_pw});
}

} // namespace
