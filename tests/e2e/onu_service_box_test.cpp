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
using e2e::lacks;
using e2e::prints;
using e2e::says;
using e2e::sets;

// A text right-aligned in a zero-padded field of n bytes, as hex.
std::string right(const std::string &s, size_t n) {
    // n must be at least the text's length, since the subtraction is unsigned and would wrap.
    // right("pp0", 32) gives 58 zeros, then 707030: 64 digits for 32 bytes.
    return std::string(2 * (n - s.size()), '0') + hex_of(s);
}

// ONUs of pon0/1 authorised by MAC and attached with their capabilities; waits until all are
// online.
void online(e2e::Box &box, const std::vector<std::pair<int, std::string>> &onus) {
    // This starts the box itself, so a test calls it once, before anything else that talks to pon
    // or boardsim.
    box.start();
    // A failed ASSERT leaves the function it stands in and nothing more, so a failure inside
    // start() has to be looked up here before the session is opened.
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    std::vector<std::string> lines = {"configure terminal", "interface pon0/1"};
    for (const auto &o : onus)
        lines.push_back("ont add " + std::to_string(o.first) + " mac-auth " +
                        e2e::onu_dotted_mac(o.first));
    auto s = box.cli(lines);
    ASSERT_TRUE(s.ok) << s.transcript;
    // The second part of each pair is the capability text handed to boardsim, such as "pots=2" or
    // "wlan=1"; an empty text adds no capability.
    for (const auto &o : onus) ASSERT_EQ(box.ctl(e2e::onu_attach(o.first, o.second)), "ok");
    // The comparison below is with the whole box's online count and is exact, so one ONU too many
    // fails the wait just as one missing does.
    int n = static_cast<int>(onus.size());
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == n; }, 60000))
        << box.diagnostics();
}

// The bytes of the OAM dumps in a log: every blank-separated word of two hex digits, in order.
std::string dumped_bytes(const std::string &log) {
    // The words are joined across line ends, so a secret that a dump breaks over two lines is
    // still found. "53 69 70" becomes "Sip", while an offset of four digits or a word such as
    // "ONU" is passed over. Two-digit numbers in ordinary text get in as well, which does no harm
    // to a search for a longer secret.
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
    // Counts the files that were really searched, so that a run which left no logs can't pass by
    // finding no secret in them.
    int logs = 0;
    for (const auto &e : std::filesystem::recursive_directory_iterator(box.root())) {
        if (!e.is_regular_file()) continue;
        std::string name = e.path().filename().string(), path = e.path().string();
        // rfind with position 0 matches at the start of the name alone, so this is a prefix test.
        // The transcript has to be left out because it holds the command lines as typed, passwords
        // included.
        if (name.rfind("session.", 0) == 0 || path == box.config_path() ||
            e.path().extension() == ".pcap" || e.path().extension() == ".mif" ||
            name == "cfg_ge64_320M" || e.path().extension() == ".sock" ||
            e.path().extension() == ".ctl")
            continue;
        std::ifstream f(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // The dump bytes are decoded once per file and then searched for each secret, as a dump
        // with blanks between its bytes matches neither the clear text nor the unbroken hex.
        std::string bytes = dumped_bytes(text);
        logs++;
        for (const std::string &s : secrets) {
            // Three forms of the same secret are looked for: as typed, as one run of hex digits,
            // and as the bytes a blank-separated dump stands for.
            EXPECT_FALSE(has(text, s)) << s << " in " << path;
            EXPECT_FALSE(has(text, hex_of(s))) << s << " as hex in " << path;
            EXPECT_FALSE(has(bytes, s)) << s << " in an OAM dump of " << path;
        }
    }
    EXPECT_GE(logs, 3) << "pon's and boardsim's logs";
    // Without dumps the byte search above would have nothing to look through and would pass for no
    // reason. A test that calls this must therefore have typed "debug oam packet" before its
    // secrets.
    EXPECT_TRUE(has(box.pon_log(), "OLT ==> ONU")) << "the OAM dumps were on";
}

const char kFrame[] = "==================================================================";

// Each of the texts in what a line printed.
e2e::Expect has_each(const std::vector<std::string> &texts) {
    // Each text becomes its own condition and all must hold, but their order in the output is not
    // checked.
    std::vector<e2e::Expect> all;
    for (const std::string &t : texts) all.push_back(has(t));
    return e2e::Expect(all);
}
// The frame line n times.
e2e::Expect frames(size_t n) {
    // n is captured by value because the check runs later, when the line has printed, and frames
    // has returned by then. The count must be exact, so an extra table in the output fails too.
    return e2e::Expect::that(std::to_string(n) + " frame lines",
                             [n](const std::string &o) { return count(o, kFrame) == n; });
}

// The ONU's LAN and DHCP values are first planted in boardsim, so the limits the commands check
// have known values to work on. The second half adds two more ONUs, one of which stays offline, to
// see the MAC limit in each state.
TEST(OnuServiceBox, DhcpServerAndMacLimit) {
    e2e::Box box;
    online(box, {{1, ""}});
    // An ASSERT that failed inside online() ended that function but not this test, so the test has
    // to stop itself here.
    ASSERT_FALSE(HasFatalFailure());
    // The ONU's LAN and DHCP server as it holds them: 192.168.1.1/24, pool .100-.110.
    ASSERT_EQ(box.ctl("store 0 0 1 maker2 0xC7 0x0A01 - c0a80101ffffff00"), "ok");
    ASSERT_EQ(box.ctl("store 0 0 1 maker2 0xC7 0x0A02 - 0000010001518"
                      "0c0a80164c0a8016e080808080000000000000000"),
              "ok");
    std::vector<std::string> dhcp_show;
    for (const char *line :
         {" Frame/Slot           : 0/0", " Port                 : 1", " ONT-ID               : 1",
          " Lan Ip               : 192.168.1.254", " mask                 : 255.255.255.0",
          " Server status        : enable", " Lease time           : 3600",
          " End Ip               : 192.168.1.200", " DNS1                 : 8.8.4.4",
          " DNS2                 : 0.0.0.0"})
        dhcp_show.push_back(std::string(line) + "\n");
    auto s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont dhcp-server 1 lan-ip 10.0.0.1 mask 255.0.0.0",
         says("the set Addresses and onu's lan-ip are not in the same network "
              "segment! ")},
        {"ont dhcp-server 1 lan-ip 192.168.1.254 mask 255.255.255.0", prints("")},
        {"ont dhcp-server 1 dhcp-start-ip 192.168.1.100", says("The dhcp ip pool must >= 20!")},
        {"ont dhcp-server 1 dhcp-start-ip 192.168.1.50 dhcp-end-ip 192.168.1.40",
         says("The start ip must less than end!")},
        {"ont dhcp-server 1 dhcp-start-ip 192.168.1.100 dhcp-end-ip 192.168.1.110",
         says("The total number of ips between the starting IP and the ending "
              "IP must be greater than or equal to 20!")},
        {"ont dhcp-server 1 server enable lease-time 3600 dhcp-end-ip 192.168.1.200 "
         "dns1 8.8.4.4",
         prints("")},
        {.line = "ont dhcp-server 2 lan-ip 192.168.1.2 mask 255.255.255.0",
         .out = says("get dhcp_server error!"),
         .why = "ONU 2 does not exist"},
        // The show reads what the ONU holds now; it needs the PON interface of the session.
        {"show ont dhcp-server 1", {has_each(dhcp_show), frames(3)}},
        {"end"},
        {"show ont dhcp-server 1", says("Error: Enter a PON interface first.")},
    });
    ASSERT_TRUE(s.ok);
    // Read once after all the steps, so the counts below cover the refused lines as well: had one
    // of them sent something, its variable would be there twice.
    std::string one = sets(box, 1);
    // Only the LAN address in the segment went, and one server set: state, lease, end, DNS 1.
    EXPECT_EQ(count(one, "maker2:C7/0A01="), 1u) << one;
    EXPECT_TRUE(has(one, "maker2:C7/0A01=c0a801feffffff00")) << one;
    EXPECT_EQ(count(one, "maker2:C7/0A02="), 1u) << one;
    // The fields at their fixed places, the addresses in network order as typed.
    EXPECT_TRUE(has(one, "maker2:C7/0A02=00000100000e1000000000c0a801c8080804040000000000000000"))
        << one;

    // The MAC limit is stored and reaches the ONU's LLID on the chip; the show reads the chip.
    ASSERT_EQ(box.ctl(e2e::onu_attach(2)), "ok");
    // ONU 2 is attached before it is added and comes online; ONU 3 is added but never attached, so
    // it stays offline and yet takes a limit. ONU 9 is never added, which is a different case with
    // its own error.
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont add 2 mac-auth " + e2e::onu_dotted_mac(2)},
        {"ont add 3 mac-auth " + e2e::onu_dotted_mac(3)},
        {"ont mac-limit 1 100", prints("")},
        {"ont mac-limit 2 0"},
        {.line = "ont mac-limit 3 7", .out = prints(""), .why = "an offline ONU keeps its limit"},
        {"ont mac-limit 9 5", says("ERROR: The ONT is not exist")},
    });
    ASSERT_TRUE(s.ok);
    // Two are expected, not three: ONU 1 from the start and ONU 2. The shows below need both, as a
    // row is printed for an online ONU.
    ASSERT_TRUE(e2e::eventually([&] { return e2e::reg_stats(box).online == 2; }, 60000))
        << box.diagnostics();
    std::string single, all;
    // The limit reaches the chip some time after the command returns, so the shows are repeated
    // until both values are there. The last output stays in single and all, for the checks below
    // and for the message if the wait runs out.
    ASSERT_TRUE(e2e::eventually(
        [&] {
            auto r = box.cli({"show ont mac-limit pon0/1 1", "show ont mac-limit pon0/1 all"});
            // Guards the two index reads below; a session that gave fewer outputs counts as not
            // ready yet and is tried again.
            if (r.out.size() != 2) return false;
            single = r.out[0], all = r.out[1];
            return has(single, "100") && has(all, "  0/0  1    2             0");
        },
        20000))
        << single << all;
    // The two forms of the show are laid out differently: the single one has blanks before
    // Mac-Limit, the list a tab, and the value columns differ in width. Each is checked against
    // its own text.
    EXPECT_TRUE(has(single, "  F/S  P  ONT-ID    Mac-Limit\n")) << single;
    EXPECT_TRUE(has(single, "  0/0  1    1         100\n")) << single;
    EXPECT_TRUE(has(all, "  F/S  P  ONT-ID\tMac-Limit\n")) << all;
    EXPECT_TRUE(has(all, "  0/0  1    1             100\n")) << all;
    // The wait above already demanded ONU 2's row from this same output, so the missing row of ONU
    // 3 can't be put down to a list that was still empty.
    EXPECT_FALSE(has(all, "  0/0  1    3 ")) << "ONU 3 is offline: no row\n" << all;
    EXPECT_EQ(count(all, kFrame), 3u) << all;
    // Asked for by number, the offline ONU gives an error, whereas the list just leaves it out. A
    // malformed name, a port that doesn't exist and a port with no ONU each have an answer of
    // their own.
    s = box.steps({
        {"show ont mac-limit pon0/1 3", says("ERROR: The ONT is offline")},
        {.line = "show ont mac-limit xyz 1",
         .out = prints(""),
         .why = "a name not of a PON interface prints nothing"},
        {"show ont mac-limit pon0/9 1", has("% Can't find interface pon0/9")},
        {"show ont mac-limit pon0/2 all", says("Error: There is no ONT available.")},
    });
    ASSERT_TRUE(s.ok);
}

// The run goes through the settings in stages: typed and pushed, read back with the passwords
// masked, the digit map restored and brought back by a new registration, then each setting
// replaced by its other form. The search of the logs comes last, so that it covers everything done
// before.
TEST(OnuServiceBox, VoipSettingsAreStoredPushedAndShownWithPasswordsMasked) {
    // Both are mixed letters and digits that no other text of the run is likely to hold, so a hit
    // in a log means a leak.
    const std::string sip_pw = "SipPw7Kq", ppp_pw = "VoPpp9Zx2";
    // 64 characters is the longest mid that is taken; the same step list tries 65 and expects a
    // refusal.
    const std::string mid64(64, 'm'), map = "123X.T|#X.*.X.##";
    e2e::Box box;
    // ONU 2 is online but has no POTS port, for the case in which a show is refused for want of
    // VoIP and not for being offline.
    online(box, {{1, "pots=2"}, {2, "pots=0"}});
    ASSERT_FALSE(HasFatalFailure());
    // The dumps are switched on before the first password is typed, so that the pushes of the
    // passwords are dumped too. Each refused text is one character over its limit: 17 for an
    // account, a SIP password or a prefix, 33 for a user name or user tid, 65 for a mid.
    auto s = box.steps({
        {"debug oam packet"},
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont voip sip-user-config 1 pots 1 acct1001 alice " + sip_pw, prints("")},
        {"ont voip sip-user-config 1 pots 2 " + std::string(17, 'a') + " bob pw",
         says("ERROR: user account is too long")},
        {"ont voip sip-user-config 1 pots 2 acct " + std::string(33, 'n') + " pw",
         says("ERROR: username is too long")},
        {"ont voip sip-user-config 1 pots 2 acct bob " + std::string(17, 'p'),
         says("ERROR: passwd is too long")},
        {"ont voip global-config pppoe-mode 1 chap voiceuser " + ppp_pw + " tag 100 0 5",
         prints("")},
        {"ont voip global-config pppoe-mode 1 pap " + std::string(33, 'u') +
             " pw "
             "tag 1 2 3",
         says("ERROR: username is too long")},
        {"ont voip sip-config 1 5060 10.1.2.3 5060 10.1.2.4 5061 10.1.2.5 5062 "
         "10.1.2.6 5063 10.1.2.7 5064",
         prints("")},
        {"ont voip h248-config 1 2944 10.2.0.1 2944 ip-addr " + std::string(65, 'm') +
             " 10.2.0.2 2945",
         says("ERROR: mid is too long")},
        {"ont voip h248-config 1 2944 10.2.0.1 2944 domain-name " + mid64 + " 10.2.0.2 2945",
         prints("")},
        {"ont voip h248-rtp-tid 1 4 " + std::string(17, 'r') + " 100 alignment 4",
         says("ERROR: prefix is too long")},
        {"ont voip h248-rtp-tid 1 4 RTP/ 12345678 no-alignment 8", prints("")},
        {"ont voip fax-modem 1 t38 auto-vbd", prints("")},
        {"ont voip pots-admin 1 pots 2 enable", prints("")},
        {"ont voip h248-user-tid 1 pots 1 " + std::string(33, 't'),
         says("ERROR: user tid is too long")},
        {"ont voip h248-user-tid 1 pots 1 A0/1", prints("")},
        {"ont voip sip-digitmap 1 " + map, prints("")},
    });
    ASSERT_TRUE(s.ok);

    // What the driver pushed to the online ONU, each setting once; the refused lines sent nothing.
    const std::string sip =
        "ctc:C7/0067=13c40a01020313c40a01020413c5000000000a01020513c60a01020613c70a01020713c8"
        "00000e1000003c0003";
    // 02 is PPPoE, followed by 12 zero bytes where the static form has address, mask and gateway.
    // 01 is CHAP, then come user and password in 32 bytes each. The end is 01 for tag, 0064 for
    // VLAN 100, 0000 for the second VLAN and 05 for the priority.
    const std::string global = "ctc:C7/0062=02" + std::string(24, '0') + "01" +
                               right("voiceuser", 32) + right(ppp_pw, 32) + "01006400000" + "5";
    // 0b80 is port 2944 and 0b81 is 2945, each by its address. The 01 before the mid is
    // domain-name. The last four bytes were not typed and are defaults: heartbeat mode 01, a cycle
    // of 003c, which is 60, and a count of 3.
    const std::string h248 = "ctc:C7/0063=0b800a0200010b800a0200020b8100"
                             "01" +
                             hex_of(mid64) + "01003c03";
    // 12345678 is bc614e in hex, right-aligned in eight bytes. Then come 01 for no-alignment and
    // 08 for the length.
    const std::string rtp = "ctc:C7/0065=04" + right("RTP/", 16) + "0000000000bc614e0108";
    // The password's field is 16 bytes here but 32 in the PPPoE setting, so the two limits differ.
    const std::string user = right("acct1001", 16) + right("alice", 32) + right(sip_pw, 16);
    // The map goes in blocks of 125 bytes, each led by the number of blocks and its own index: 01
    // and 00 for this single one. Unlike the names, the map is left-aligned, so its 16 characters
    // are followed by 109 zero bytes.
    const std::string digits =
        "ctc:C9/006D=0100" + hex_of(map) + std::string(2 * (125 - map.size()), '0');
    std::string one;
    // The pushes reach the ONU one after the other, so the record is read again until all are in
    // it. The user settings are matched from the "=" on, which leaves the port's instance in front
    // of it open.
    ASSERT_TRUE(e2e::eventually(
        [&] {
            one = sets(box, 1);
            return has(one, sip) && has(one, global) && has(one, h248) && has(one, rtp) &&
                   has(one, "ctc:C7/0069=0101") && has(one, "=" + user) && has(one, digits) &&
                   has(one, "=" + right("A0/1", 32));
        },
        20000))
        << one;
    // One push each shows that the refused lines left no trace, since they aimed at the same
    // variables as the accepted ones.
    EXPECT_EQ(count(one, "ctc:C7/0062="), 1u) << one;
    EXPECT_EQ(count(one, "ctc:C7/0063="), 1u) << one;
    EXPECT_EQ(count(one, "ctc:C7/0065="), 1u) << one;
    // This key and the next are left open after the number, so they match with or without an
    // instance behind it.
    EXPECT_EQ(count(one, "ctc:C7/0068"), 1u) << one;
    EXPECT_EQ(count(one, "ctc:C7/0064"), 1u) << one;
    EXPECT_TRUE(e2e::eventually([&] { return has(sets(box, 1), "ctc:C7/0014@"); }, 20000))
        << sets(box, 1);

    // The restore sends the default map at once; the IAD operation goes at once too.
    const std::string def =
        "X*.X.#|#X.*.X.##|#X.*.X.T|#X.*.X.#T|X*.X.T|**.X.*.X.*.X.##|**.X.*.X.*.X.#T|#X.*.X.*.X.##";
    // These are values the ONU reports about itself and no command sets, so boardsim has to be
    // given them. The 01 here is what the show of the IAD status prints as registed.
    ASSERT_EQ(box.ctl("store 0 0 1 ctc 0xC7 0x006A - 01"), "ok");
    // The MAC address comes first, then 00 for H248, two texts of 32 bytes and 02 for the number
    // of POTS ports.
    ASSERT_EQ(box.ctl("store 0 0 1 ctc 0xC7 0x0061 - 0a0b0c0d0e0f00" + right("V1.2", 32) +
                      right("2026-12-19", 32) + "02"),
              "ok");
    ASSERT_EQ(box.ctl("store 0 0 1 ctc 0xC7 0x0066 - 04" + right("RTP/00001", 32)), "ok");
    // A show of the ONU: in its frame, with its ONT-ID, the lines, no password.
    auto show = [&](const std::vector<std::string> &lines) {
        // Both passwords are looked for in every show made with this, not just in the two that
        // have a password line, and the two frame lines prove that a table was printed and not an
        // error.
        return e2e::Expect{frames(2), has("  ONT-ID"), has_each(lines), lacks(sip_pw),
                           lacks(ppp_pw)};
    };
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont voip sip-digitmap restore 1", prints("")},
        {"ont voip iad-operation 1 reset", prints("")},
        {"show ont voip sip-user-config 1 pots 1",
         show({"  POTS-ID                : 1", "  SipUser-account        : acct1001        ",
               "  SipUser-user           : alice", "  SipUser-password       : ********        "})},
        {"show ont voip global-config 1",
         show({"  Voice ip mode                  : pppoe",
               "  Pppoe mode                     : CHAP",
               "  Pppoe username                 : voiceuser",
               "  Pppoe password                 : ********",
               "  Voice tag-mode                 : tag", "  Cvlan                          : 100",
               "  Priority                       : 5"})},
        {"show ont voip sip-config 1",
         show({"  Frame/Slot                     : 0/0", "  SipConfig-MGPortNo             : 5060",
               "  SipConfig-proxyIp              : 10.1.2.3",
               "  SipConfig-outBoundIp           : 10.1.2.7",
               "  SipConfig-regInterval          : 3600s",
               "  SipConfig-backupRegPort        : 5063",
               "  SipConfig-Heartbeatmode        : enable", "  SipConfig-Heartbeatcycle       : 60",
               "  SipConfig-Heartbeatcount       : 3"})},
        {"show ont voip h248-config 1", show({"  H248Param-MGCIP                 : 10.2.0.1",
                                              "  H248Param-regMode               : domain-name",
                                              "  H248Param-mid                   : " + mid64,
                                              "  H248Param-MGCBackupComPortNo    : 2945",
                                              "  H248Param-Heartbeatmode         : china-CTC",
                                              "  H248Param-Heartbeatcycle        : 60"})},
        {"show ont voip h248-rtp-tid 1",
         show({"  H248RtpTid-num                 : 4", "  H248RtpTid-prefix              : RTP/",
               "  H248RtpTid-digit               : 12345678",
               "  H248RtpTid-mode                : no-alignment",
               "  H248RtpTid-length              : 8"})},
        {"show ont voip fax-modem 1",
         show({"  FaxModem-Mode      : T38", "  FaxModem-Control   : Auto-VBD"})},
        {"show ont voip iad-info 1",
         show({"  iad mac-address    : 0A:0B:0C:0D:0E:0F", "  protocolSupported  : H248",
               "  software-version   : V1.2", "  voip-pots-num      : 2"})},
        {"show ont voip iad-status 1", show({"  iad state          : registed"})},
        {"show ont voip h248-user-tid 1 pots 1", show({"  H248-UserTid           : A0/1"})},
        {"show ont voip h248-rtp-tid-info 1",
         show({"  H248RtpTid-num             : 4", "  H248RtpTid-firstname       : RTP/00001"})},
        // An offline ONU keeps what it is set; the reads need it online and with POTS ports.
        {"ont add 3 mac-auth " + e2e::onu_dotted_mac(3)},
        {"ont voip fax-modem 3 t30 negotiation", prints("")},
        {"show ont voip fax-modem 3", says("ERROR: The ONT is offline")},
        {"show ont voip fax-modem 2", says("ERROR: The ONT voip does not exist")},
        {"end"},
        {"show ont voip fax-modem 1", says("Error: Enter a PON interface first.")},
    });
    ASSERT_TRUE(s.ok);
    one = sets(box, 1);
    // The default map has 88 characters, so 37 zero bytes fill its block of 125. The record is
    // read without a wait, because this command has sent its set by the time it returns.
    EXPECT_TRUE(has(one, "ctc:C9/006D=0100" + hex_of(def) + std::string(2 * 37, '0'))) << one;
    EXPECT_TRUE(has(one, "ctc:C9/006C=00000002")) << one;

    // Registering again, the ONU gets its stored map back.
    s = box.cli({"configure terminal", "interface pon0/1", "ont re-register 1"});
    ASSERT_TRUE(s.ok) << s.transcript;
    // The record grows in order, so the last copy of the typed map must stand behind the last
    // default one. The restore therefore left the stored map as it was. The test for npos is
    // needed because npos is larger than any position and would pass the comparison with no map
    // there at all.
    ASSERT_TRUE(e2e::eventually(
        [&] {
            one = sets(box, 1);
            return one.rfind(digits) != std::string::npos &&
                   one.rfind(digits) > one.rfind("ctc:C9/006D=0100" + hex_of(def));
        },
        30000))
        << one;

    // The other forms replace what is stored, and the ONU gets each of them.
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont voip global-config static-mode 1 10.5.0.2 255.255.0.0 10.5.0.1 stacking 10 "
         "20 6",
         prints("")},
        {"ont voip sip-config 1 5070 10.1.2.3 5060 10.1.2.4 5061 10.1.2.5 5062 10.1.2.6 "
         "5063 10.1.2.7 5064 600 disable 30 5",
         prints("")},
        {"ont voip h248-config 1 2944 10.2.0.1 2944 device-name mg1 10.2.0.2 2945 closed "
         "120 4",
         prints("")},
    });
    ASSERT_TRUE(s.ok);
    // The layout is that of the PPPoE form, 84 bytes, with 00 for static and the three addresses
    // filled in. The 65 zero bytes are the mode, user and password of the old setting, which must
    // not linger. 02 is stacking, with VLANs 000a and 0014, 10 and 20, and priority 6.
    const std::string global_static =
        "ctc:C7/0062=000a050002ffff00000a050001" + std::string(2 * 65, '0') + "02000a001406";
    // The tail now holds what was typed instead of the defaults: 00000258 is 600, 01 turns the
    // heartbeat off, 001e is 30 and 0005 is 5. The port 13ce is 5070.
    const std::string sip_long =
        "ctc:C7/0067=13ce0a01020313c40a01020413c5000000000a01020513c60a01020613c70a01020713c8"
        "0000025801001e0005";
    // 02 stands for device-name and 00 for a closed heartbeat; 0078 is a cycle of 120. The shorter
    // mid is zero-filled from the left, so nothing of the 64 characters before it remains.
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
    // The key up to and with the "@" is 12 characters long, so the instance runs from there to the
    // next "=". Taking it from the record spares the test from knowing how a port is numbered.
    std::string inst = one.substr(at + 12, one.find('=', at) - at - 12);
    // Three values of four bytes, 7, 3 and 1, which the show below prints as Connected, Normal and
    // G729.
    ASSERT_EQ(box.ctl("store 0 0 1 ctc 0xC7 0x006B " + inst + " 000000070000000300000001"), "ok");
    // The shows must follow the new form: in static mode the PPPoE lines are gone, not just empty.
    // The last step moves on to DHCP, the third of the modes.
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"show ont voip global-config 1",
         {has_each({"  Voice ip mode                  : static",
                    "  Ip address                     : 10.5.0.2",
                    "  Netmask                        : 255.255.0.0",
                    "  Default gateway                : 10.5.0.1",
                    "  Voice tag-mode                 : vlan-stacking",
                    "  Svlan                          : 20"}),
          lacks("Pppoe")}},
        {"show ont voip sip-config 1",
         has_each(
             {"  SipConfig-MGPortNo             : 5070", "  SipConfig-regInterval          : 600s",
              "  SipConfig-Heartbeatmode        : disable", "  SipConfig-Heartbeatcycle       : 30",
              "  SipConfig-Heartbeatcount       : 5"})},
        {"show ont voip h248-config 1", has_each({"  H248Param-regMode               : device-name",
                                                  "  H248Param-mid                   : mg1",
                                                  "  H248Param-Heartbeatmode         : close",
                                                  "  H248Param-Heartbeatcycle        : 120",
                                                  "  H248Param-Heartbeatcount        : 4"})},
        {"show ont voip pots-status 1 pots 2",
         has_each({"  POTS-ID                    : 2", "  Admin-State                : Enable",
                   "  IADPots-State              : Connected",
                   "  IADPots-ServiceState       : Normal",
                   "  IADPots-CodeMode           : G729"})},
        {"ont voip global-config dhcp-mode 1 transparent 0 0 0", prints("")},
    });
    ASSERT_TRUE(s.ok);
    // 01 is DHCP and the other 83 bytes are zero, so neither the static addresses nor the VLANs of
    // the earlier form are carried over.
    ASSERT_TRUE(e2e::eventually(
        [&] { return has(sets(box, 1), "ctc:C7/0062=01" + std::string(2 * 83, '0')); }, 20000))
        << sets(box, 1);
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"show ont voip global-config 1",
         {has("  Voice ip mode                  : dhcp"), lacks("Ip address"), lacks("Pppoe")}},
    });
    ASSERT_TRUE(s.ok);

    // A map of 300 characters reaches the ONU whole, in three blocks.
    std::string longmap;
    // Adding 10000000 and cutting the leading 1 keeps seven digits, so each piece is ten
    // characters: i = 7 gives X.*0000007. The running number makes the blocks differ, so a swapped
    // or repeated block would be noticed.
    for (int i = 0; i < 30; i++) longmap += "X.*" + std::to_string(10000000 + i).substr(1);
    ASSERT_EQ(longmap.size(), 300u);
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"ont voip sip-digitmap 1 " + longmap, prints("")},
    });
    ASSERT_TRUE(s.ok);
    // 300 characters make blocks of 125, 125 and 50, the last filled up with 75 zero bytes. The
    // first byte is 03 in all of them and the second counts 00, 01, 02.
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
    // The mask drops the file-type bits. What is left must be read and write for the owner, with
    // nothing for group or others, because the saved commands hold the passwords.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    expect_no_secret_logged(box, {sip_pw, ppp_pw});
}

// The commands are checked twice: by the bytes each one sent, and by what the shows make of those
// bytes when they read them back from boardsim. ONU 2 has no WLAN and ONU 3 is never added, for
// the two refusals.
TEST(OnuServiceBox, WanAndWifiReachTheOnuAndShowsMaskTheirSecrets) {
    const std::string wan_pw = "WanPp4Rt", key = "WiKey8Mn3Lp", ftp_pw = "UpgPw5Hd";
    e2e::Box box;
    online(box, {{1, "wlan=1"}, {2, ""}});
    ASSERT_FALSE(HasFatalFailure());
    // The gateway as it leaves the factory, nothing stored by hand: no WAN connection yet, its
    // LAN at 192.168.1.1/24 and its DHCP server on.
    std::vector<std::string> factory;
    for (const char *line :
         {" Lan Ip               : 192.168.1.1", " mask                 : 255.255.255.0",
          " Server status        : enable", " Lease time           : 86400",
          " Start Ip             : 192.168.1.2", " End Ip               : 192.168.1.254",
          " DNS1                 : 192.168.1.1"})
        factory.push_back(std::string(line) + "\n");
    // This goes first and without a store, so the checks of the DHCP commands run against
    // boardsim's own starting values.
    auto d = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {"show ont dhcp-server 1", has_each(factory)},
        {"ont dhcp-server 1 lan-ip 192.168.1.254 mask 255.255.255.0", prints("")},
        {"ont dhcp-server 1 dhcp-start-ip 192.168.1.100 dhcp-end-ip 192.168.1.200", prints("")},
    });
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(has(sets(box, 1), "maker2:C7/0A01=c0a801feffffff00")) << sets(box, 1);
    // Only the pool was typed, so the server state and the lease before it go as zero. c0a80164
    // and c0a801c8 are .100 and .200.
    EXPECT_TRUE(has(sets(box, 1), "maker2:C7/0A02=00000000000000c0a80164c0a801c8")) << sets(box, 1);
    const std::string head = "ont wan config 1 ";
    // In a bind list 1 to 4 are the SSIDs and 5 to 8 the LAN ports, so 9 is out of range and that
    // whole line is refused. The dumps are turned on first, ahead of the three secrets that
    // follow.
    auto s = box.steps({
        {"debug oam packet"},
        {"configure terminal"},
        {"interface pon0/1"},
        {head + "br0 vlan disable connection-mode bridge service-type internet mtu 1500 bind-if "
                "not-bind",
         prints("")},
        {head + "dh0 vlan enable 100 3 connection-mode route service-type vod ip-mode dhcp mtu "
                "1400 bind-if 1,5",
         prints("")},
        {head +
             "pp0 vlan enable 200 0 connection-mode route service-type voip ip-mode pppoe "
             "wanuser " +
             wan_pw + " mtu 1492 bind-if 2-3,8",
         prints("")},
        {head + "st0 vlan disable connection-mode route service-type mgmt ip-mode static "
                "ip-address 10.9.8.7 mask 255.255.255.0 gateway 10.9.8.1 dns 1.1.1.1 backup-dns "
                "9.9.9.9 mtu 1500 bind-if 4",
         prints("")},
        {head + "xx0 vlan disable connection-mode bridge service-type tr069 mtu 1500 bind-if 9",
         says("Error: Invalid port list.")},
        {"ont wan clear 1 dh0", prints("")},
        {"ont wan clear 1 all", prints("")},
        {"ont wifi 1 admin enable", prints("")},
        {"ont wifi attribute 1 channel-id 6 wlan-standard 802.11bgn channel-bandwidth "
         "forty-plus txpower-mode standard",
         prints("")},
        {"ont wifi 1 ssid 2 admin enable broadcast-admin disable home wpa2 " + key, prints("")},
        {"ont wifi 1 ssid 3 admin enable broadcast-admin enable guest none", prints("")},
        {"ont wifi 1 ssid 4 admin disable", prints("")},
        {"ont wifi 1 ssid 2 max-user-count 32", prints("")},
        {"ont wifi default-setting 1", prints("")},
        {"ont wifi upgrade 1 gw.bin file-type image server-ip 10.0.0.9 server-port 21 ftpuser " +
             ftp_pw + " clear-flag no",
         prints("")},
        {"ont wifi 2 admin enable", says("The ONT wifi does not exist")},
        {"ont wifi 3 admin enable", says("The ONT is not exist")},
    });
    ASSERT_TRUE(s.ok);

    // No wait is needed here, in contrast to the VoIP settings: these commands have sent their
    // sets when they return.
    std::string one = sets(box, 1);
    // Each connection: the right-aligned name, VLAN, priority, modes, service, bound interfaces,
    // PPPoE user and password, the static addresses; then its MTU.
    auto conn = [&](const std::string &name, const std::string &body) {
        // The name stands there twice, once as the instance that picks the connection and once as
        // the first field of the value.
        return "nscrtv:C7/1001@" + right(name, 32) + "=" + right(name, 32) + body;
    };
    auto mtu = [&](const std::string &name, const std::string &v) {
        return "nscrtv:C7/1002@" + right(name, 32) + "=" + right(name, 32) + v;
    };
    // 68 bytes: 32 for the user, 16 for the password and 20 for five addresses, all unused by a
    // bridge or a DHCP connection.
    const std::string none(2 * 68, '0');
    EXPECT_TRUE(has(one, conn("br0", "000000020001"
                                     "00000000" +
                                         none)))
        << one;
    // 0064 is VLAN 100 and 03 its priority; then 01 for route, 01 for DHCP and 02 for vod. The
    // bind list is a bit mask with number n at bit n-1, so 1,5 gives 01 + 10 = 11 in hex.
    EXPECT_TRUE(has(one, conn("dh0", "006403010102"
                                     "00000011" +
                                         none)))
        << one;
    // The list 2-3,8 sets bits 1, 2 and 7: 02 + 04 + 80 = 86 in hex. The 40 zeros at the end are
    // the 20 bytes of addresses, which PPPoE leaves empty.
    EXPECT_TRUE(
        has(one, conn("pp0", "00c800010303"
                             "00000086" +
                                 right("wanuser", 32) + right(wan_pw, 16) + std::string(40, '0'))))
        << one;
    // The 48 zero bytes are the empty user and password. Behind them come address, mask, gateway,
    // DNS and backup DNS in the order typed.
    EXPECT_TRUE(has(one, conn("st0", "000000010204"
                                     "00000008" +
                                         std::string(2 * 48, '0') +
                                         "0a090807ffffff000a0908010101010109090909")))
        << one;
    // In hex 05dc is 1500, 0578 is 1400 and 05d4 is 1492.
    EXPECT_TRUE(has(one, mtu("br0", "05dc")) && has(one, mtu("dh0", "0578")) &&
                has(one, mtu("pp0", "05d4")) && has(one, mtu("st0", "05dc")))
        << one;
    EXPECT_FALSE(has(one, right("xx0", 32))) << "a bad bind list sends nothing";
    EXPECT_TRUE(has(one, "nscrtv:C7/1005=" + right("dh0", 32))) << one;
    EXPECT_TRUE(has(one, "nscrtv:C7/1008=")) << one;
    EXPECT_TRUE(has(one, "nscrtv:C7/1009=01")) << one;
    // Channel 6, then one code each for 802.11bgn, forty-plus and standard power; the show further
    // down turns the same bytes back into words.
    EXPECT_TRUE(has(one, "nscrtv:C7/100E=06050302")) << one;
    // The SSID's number is both instance and first byte. Then come admin on, broadcast off, the
    // name, 03 for wpa2 and the key, right-aligned in 64 bytes.
    EXPECT_TRUE(has(one, "nscrtv:C7/100C@02=020100" + right("home", 32) + "03" + right(key, 64)))
        << one;
    EXPECT_TRUE(
        has(one, "nscrtv:C7/100C@03=030101" + right("guest", 32) + "00" + std::string(128, '0')))
        << one;
    // Turning an SSID off sends the full 100 bytes with all but the number zero, so its name and
    // key are cleared as well.
    EXPECT_TRUE(has(one, "nscrtv:C7/100C@04=04" + std::string(2 * 99, '0'))) << one;
    // A count of four, then three bytes for each SSID. The second entry carries 02 and the limit
    // 0020, which is 32; the other three are zero.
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
    // After 32 zero bytes for the name come 03 for PPPoE, 01 for connected and the error code
    // 002a, which is 42. The five addresses follow, from the ONU's own to the backup DNS server.
    ASSERT_EQ(box.ctl("store 0 0 1 nscrtv 0xC7 0x100A - " + std::string(64, '0') +
                      "0301002a0a090807ffffff000a090801010101010909090"
                      "9"),
              "ok");
    // A show of the ONU: the lines, no secret.
    auto show = [&](const std::vector<std::string> &lines) {
        return e2e::Expect{has_each(lines), lacks(wan_pw), lacks(key), lacks(ftp_pw)};
    };
    // These shows name the PON port in the line, so the session needs no interface entered first.
    // They still find pp0, st0 and the SSIDs although the clear and default-setting commands were
    // sent before, as boardsim goes on holding the values that were set.
    s = box.steps({
        {"show ont wan name pon0/1 1 pp0",
         show({" WAN-Name             : pp0", " Connection Mode      : route",
               " IP Mode              : Pppoe", " Pppoe User           : wanuser",
               " Pppoe Password       : ********", " Mtu                  : 1492",
               " VLAN ID              : 200", " 802.1P               : 0",
               " Service Type         : VoIP", " Bind Interface       : SSID-2 SSID-3 LAN4  "})},
        {"show ont wan name pon0/1 1 st0",
         show({" IP Mode              : Static", " IP Addr              : 10.9.8.7",
               " Secondary DNS        : 9.9.9.9", " VLAN ID              : -",
               " Service Type         : Mgmt", " Bind Interface       : SSID-4  "})},
        {"show ont wifi pon0/1 1 ssid 2",
         show({" SSID-ID              : 2", " SSID-Name            : home",
               " SSID Admin           : enable", " Broadcast Admin      : disable",
               " Encrypt Mode         : wpa2", " Encrypt Key          : ********",
               " Max Users(0:unlimit) : 32"})},
        {"show ont wifi pon0/1 1 ssid all",
         show(
             {"  2    home               enable    disable    wpa2       ********                "
              "32",
              "  3    guest              enable    enable     none                               0",
              "  4                       disable   disable    none "})},
        {"show ont wifi info pon0/1 1",
         show({"  Wifi state         : enable", "  Channel ID         : 6",
               "  Wlan Standard      : 802.11b/g/n", "  Channel Bandwidth  : 40MHz+",
               "  TxPower Mode       : standard"})},
        {"show ont wifi version pon0/1 1",
         show({"  Wifi hardware Ver  : HW-3", "  Wifi software Ver  : SW-4.1"})},
        {"show ont wan status pon0/1 1 pp0",
         show({" WAN-Name             : pp0", " IP Mode              : pppoe",
               " Pppoe Error code : 42", " IP Addr              : 10.9.8.7",
               " Connect state        : Connect"})},
        {"show ont wifi version pon0/1 2", says("The ONT wifi does not exist")},
        {"show ont wan name pon0/9 1 pp0", has("% Can't find interface pon0/9")},
    });
    ASSERT_TRUE(s.ok);

    // Every connection of the ONU's table with its state.
    ASSERT_EQ(box.ctl("store 0 0 1 nscrtv 0xC7 0x1003 - 01" + right("pp0", 32)), "ok");
    s = box.steps({
        {"show ont wan status pon0/1 1 all",
         {has("  1    pp0                   pppoe           10.  9.  8.  7   255.255.255.  0"),
          has("  1       10.  9.  8.  1      1.  1.  1.  1     9.  9.  9.  9   Connect"),
          frames(5)}},
    });
    ASSERT_TRUE(s.ok);

    // Eight connections fill the ONU's table: a ninth and a change of one of the eight are both
    // refused, and nothing is sent.
    std::string table = "08";
    for (int i = 0; i < 8; i++) table += right("w" + std::to_string(i), 32);
    ASSERT_EQ(box.ctl("store 0 0 1 nscrtv 0xC7 0x1003 - " + table), "ok");
    size_t before = count(sets(box, 1), "nscrtv:C7/1001=");
    s = box.steps({
        {"configure terminal"},
        {"interface pon0/1"},
        {head + "w8 vlan disable connection-mode bridge service-type internet mtu 1500 "
                "bind-if not-bind",
         says("ERROR: the wan num is full!")},
        {head + "w3 vlan disable connection-mode bridge service-type internet mtu 1400 "
                "bind-if not-bind",
         says("ERROR: the wan num is full!")},
    });
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(count(sets(box, 1), "nscrtv:C7/1001="), before);
    // With a count of zero the show must say that there is no connection instead of printing an
    // empty table.
    ASSERT_EQ(box.ctl("store 0 0 1 nscrtv 0xC7 0x1003 - 00"), "ok");
    box.steps({{"show ont wan status pon0/1 1 all", says("ONT wan is not exist!")}});

    // Comes after the last show, so that the logs of the reads are searched for the three secrets
    // too.
    expect_no_secret_logged(box, {wan_pw, key, ftp_pw});
}

} // namespace
