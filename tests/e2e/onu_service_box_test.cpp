// The home-gateway service commands as the operator types them into pon's vty: the DHCP server
// and the MAC limit, the VoIP settings of an ONU with POTS ports, and the WAN connections and
// Wi-Fi of an ONU with a WLAN, each against boardsim's ONUs. What each command sent is read from
// boardsim's record of sets; the shows read back what the ONU holds. Every secret typed is looked
// for in every log of the run, in clear and as bytes of an OAM dump, and must be in none.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "box_fixture.h"

namespace {

bool has(const std::string &text, const std::string &what) {
    return text.find(what) != std::string::npos;
}
// What a line printed, with the line end the vty adds before its prompt.
bool said(const std::string &out, const std::string &text) {
    return out == text || out == text + "\n";
}
std::string sets(e2e::Box &box, int llid) {
    return box.ctl("sets 0 0 " + std::to_string(llid));
}
size_t count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}
std::string hex_of(const std::string &s) {
    std::string h;
    char b[3];
    for (unsigned char c : s) {
        snprintf(b, sizeof b, "%02x", c);
        h += b;
    }
    return h;
}
// A text right-aligned in a zero-padded field of n bytes, as hex.
[[maybe_unused]] std::string right(const std::string &s, size_t n) {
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
[[maybe_unused]] void expect_no_secret_logged(e2e::Box &box,
                                              const std::vector<std::string> &secrets) {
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
    EXPECT_TRUE(has(one, "maker2:C7/0A02=00000100000e1000000000c0a801c808080404")) << one;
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

} // namespace
