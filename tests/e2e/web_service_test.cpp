// The web data service as the box's web server meets it: requests in the socket's framing sent
// to pon running against boardsim, answered through the same commands an operator types, and
// compared with what the vty shows for the same state. Broken requests get an error answer and
// leave the daemon serving; peers other than the web server's user are shut out.
#include <gtest/gtest.h>
#include <grp.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "box_fixture.h"
#include "web_box.h"

namespace {

constexpr int kMalformed = -22;

std::string no_cr(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

std::vector<std::string> lines_of(const std::string &t) {
    std::vector<std::string> out;
    for (size_t a = 0, b; a < t.size(); a = b + 1) {
        b = std::min(t.find('\n', a), t.size());
        out.push_back(t.substr(a, b - a));
    }
    return out;
}

std::vector<std::string> words(const std::string &t, char sep) {
    std::vector<std::string> out;
    for (size_t a = 0, b; a <= t.size(); a = b + 1) {
        b = std::min(t.find(sep, a), t.size());
        if (b > a || sep != ' ') out.push_back(t.substr(a, b - a));
    }
    return out;
}

std::string join(const std::vector<std::string> &w) {
    std::string out;
    for (auto &x : w) out += (out.empty() ? "" : ",") + x;
    return out;
}

std::string socket_path(const e2e::Box &box) {
    return box.root() + "/tmp/pon_web";
}

class WebService : public e2e::WebBoxTest {
  protected:
    void SetUp() override { start_web({"pon0/1", "pon0/8"}); }
    // The line of 661 for a PON port id.
    std::string port_line(int id) {
        std::string text = ask(661).text, key = "pon" + std::to_string(id) + " ";
        size_t at = text.find(key);
        if (at == std::string::npos || (at != 0 && text[at - 1] != '\n')) return "";
        return text.substr(at, text.find('\n', at) - at);
    }
};

TEST_F(WebService, SocketIsGroupOnly) {
    struct stat st {};
    ASSERT_EQ(0, stat(socket_path(box).c_str(), &st));
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(0660u, st.st_mode & 0777u);
}

TEST_F(WebService, PonPortGroupMatchesTheCli) {
    // pon0/2 is PON port id 1.
    auto r = ask(263, {"pon0/2"});
    EXPECT_EQ(0, r.status) << r.text;
    EXPECT_FALSE(r.text_flag);
    ASSERT_EQ(0, r.status) << r.text;
    EXPECT_EQ(0, ask(695, {"pon0/2", "disable"}).status);
    EXPECT_EQ(0, ask(672, {"pon0/2", "loid"}).status);
    EXPECT_EQ(0, ask(716, {"pon0/2", "-27"}).status);
    EXPECT_EQ(0, ask(697, {"pon0/2", "0011.2233.4455"}).status);

    auto s = box.cli(
        {"show pon-port state pon0/2", "show running-config", "show ont black-list pon0/2 all"});
    ASSERT_TRUE(s.ok) << s.transcript;
    const std::string &run = s.out[1];
    EXPECT_NE(std::string::npos, run.find("ont autofind disable")) << run;
    EXPECT_NE(std::string::npos, run.find("ont authmode loid")) << run;
    EXPECT_NE(std::string::npos, run.find("ont optical-power limit -27")) << run;
    EXPECT_NE(std::string::npos, s.out[2].find("00:11:22:33:44:55")) << s.out[2];

    // The web's port view says the same: id 1, shut (the third field is 1 - state), auto-find
    // off, authentication mode loid (3), power limit -27.
    std::string line = port_line(1);
    ASSERT_FALSE(line.empty()) << ask(661).text;
    std::vector<std::string> f;
    for (size_t a = 0, b; a <= line.size(); a = b + 1) {
        b = std::min(line.find(' ', a), line.size());
        f.push_back(line.substr(a, b - a));
    }
    ASSERT_EQ(10u, f.size()) << line;
    EXPECT_EQ("0", f[2]) << line;
    EXPECT_EQ("0", f[3]) << line;
    EXPECT_EQ("3", f[6]) << line;
    EXPECT_EQ("-27", f[9]) << line;
    EXPECT_EQ("--", port_line(2).substr(port_line(2).rfind(' ') + 1)) << "no limit on pon0/3";

    r = ask(694, {"pon0/2"});
    EXPECT_TRUE(r.text_flag);
    EXPECT_EQ("pon2,0011.2233.4455\n", r.text);

    // Back up again and the limit removed with "0".
    EXPECT_EQ(0, ask(262, {"pon0/2"}).status);
    EXPECT_EQ(0, ask(716, {"pon0/2", "0"}).status);
    EXPECT_EQ(0, ask(696, {"pon0/2", "0011.2233.4455"}).status);
    line = port_line(1);
    EXPECT_EQ("--", line.substr(line.rfind(' ') + 1)) << line;
    EXPECT_EQ("ERROR", ask(694, {"pon0/2"}).text);

    // What the CLI refuses the web is refused too, and an unknown interface runs nothing.
    EXPECT_NE(0, ask(695, {"pon0/2", "sometimes"}).status);
    EXPECT_NE(0, ask(697, {"pon0/2", "not-a-mac"}).status);
    EXPECT_EQ(-1, ask(263, {"pon9/9"}).status);
    EXPECT_EQ(-1, ask(263, {""}).status);
    // One statistics line per port, none with ONUs yet.
    r = ask(662);
    EXPECT_EQ(8, std::count(r.text.begin(), r.text.end(), '\n')) << r.text;
    EXPECT_NE(std::string::npos, r.text.find(":00:00\n")) << r.text;
}

TEST_F(WebService, OnuAdmissionRefusesOnuZeroAndMasksSecrets) {
    EXPECT_EQ(0, ask(672, {"pon0/1", "mac-or-loid-password"}).status);
    // ONU 0 and 65 are out of the CLI's range; ONU 1 is admitted.
    for (const char *onu : {"0", "65", "-1", "x"}) {
        auto r = ask(700, {"pon0/1", onu, "0011.2233.4401", "0", "0"});
        EXPECT_NE(0, r.status) << onu;
    }
    EXPECT_EQ(0, ask(700, {"pon0/1", "1", "0011.2233.4401", "0", "0"}).status);
    // A LOID carrying the web's field separators and page markup.
    auto r = ask(701, {"pon0/1", "2", "lo<i>d,1;x", "secret9", "0", "0"});
    EXPECT_EQ(0, r.status) << r.text;
    auto s = box.cli({"show running-config"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_NE(std::string::npos, s.out[0].find("ont add 1 mac-auth 0011.2233.4401")) << s.out[0];

    r = ask(698, {"pon0/1"});
    EXPECT_TRUE(r.text_flag);
    EXPECT_NE(std::string::npos, r.text.find("pon1,1,0,0011.2233.4401,--,--,0,0\n")) << r.text;
    EXPECT_NE(std::string::npos, r.text.find("pon1,2,2,--,lo_i_d_1_x,******,0,0\n")) << r.text;
    EXPECT_EQ(std::string::npos, r.text.find("secret9")) << r.text;
    EXPECT_EQ("ERROR", ask(698, {"pon0/3"}).text);
    EXPECT_EQ("ERROR", ask(667, {"pon0/3"}).text);
    // The registration list names an ONU without description by port and number.
    r = ask(667, {"pon0/1"});
    EXPECT_EQ(0u, r.text.find("1,onu:0/1:1,0011.2233.4401,")) << r.text;
    EXPECT_EQ("ERROR", ask(718, {"pon0/1", "0"}).text);
    EXPECT_EQ("ERROR", ask(702, {"pon0/1", "1"}).text) << "not online";

    // 673 only with "all"; every ONU number is tried and the port's flag is set.
    EXPECT_EQ(-1, ask(673, {"pon0/1", "enable", "1"}).status);
    EXPECT_EQ(0, ask(673, {"pon0/1", "enable", "all"}).status);
    std::string line = port_line(0);
    ASSERT_FALSE(line.empty());
    std::vector<std::string> f;
    for (size_t a = 0, b; a <= line.size(); a = b + 1) {
        b = std::min(line.find(' ', a), line.size());
        f.push_back(line.substr(a, b - a));
    }
    ASSERT_EQ(10u, f.size()) << line;
    EXPECT_EQ("1", f[7]) << line;
    EXPECT_EQ("0", f[8]) << line;
    // 674 likewise for the auto-shutdown flag; "disable" clears it.
    EXPECT_EQ(-1, ask(674, {"pon0/1", "enable", "64"}).status);
    EXPECT_EQ(0, ask(674, {"pon0/1", "enable", "all"}).status);
    EXPECT_EQ("1", words(port_line(0), ' ').at(8)) << port_line(0);
    EXPECT_EQ(0, ask(673, {"pon0/1", "disable", "all"}).status);
    EXPECT_EQ("0", words(port_line(0), ' ').at(7)) << port_line(0);
    EXPECT_EQ("0", words(port_line(1), ' ').at(8)) << "pon0/2 untouched: " << port_line(1);
    EXPECT_EQ(0, ask(690, {"pon0/1", "1"}).status);
}

TEST_F(WebService, OnlineOnuViewsMatchTheCli) {
    // boardsim's ONU at LLID n of chip 0, PON 0 (pon0/1) has MAC 00:11:22:33:44:nn.
    EXPECT_EQ(0, ask(700, {"pon0/1", "1", "0011.2233.4401", "0", "0"}).status);
    EXPECT_EQ("ok", box.ctl("attach 0 0 1 00:11:22:33:44:01"));
    EXPECT_EQ("ok", box.ctl("attach 0 0 2 00:11:22:33:44:02"));
    // The port's default mode admits the second one by itself.
    ASSERT_TRUE(e2e::eventually(
        [&] {
            std::string t = ask(662).text;
            return t.size() > 8 && t.compare(1, 7, ":02:00\n") == 0;
        },
        60000))
        << ask(662).text << box.diagnostics();
    auto s = box.cli({"show ont register-statistics pon0/1"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_NE(std::string::npos, s.out[0].find("Total:")) << s.out[0];
    int found = -1, authed = -1, on = -1;
    sscanf(s.out[0].c_str() + s.out[0].find("Total:"), "Total: %d %d %d", &found, &authed, &on);
    EXPECT_EQ(2, on) << s.out[0];
    EXPECT_EQ(2, authed) << s.out[0];

    auto r = ask(667, {"pon0/1"});
    EXPECT_EQ(0u, r.text.find("1,onu:0/1:1,0011.2233.4401,1,")) << r.text;
    EXPECT_NE(std::string::npos, r.text.find(",-,-\n")) << r.text;
    r = ask(718, {"pon0/1", "1"});
    EXPECT_EQ(0u, r.text.find("1&nbsp;")) << r.text;
    r = ask(702, {"pon0/1", "1"});
    EXPECT_EQ(0u, r.text.find("1,0011.2233.4401,onu:")) << r.text;
    EXPECT_EQ(0, ask(708, {"pon0/1"}).status);
    r = ask(665, {"pon0/1"});
    EXPECT_EQ(0u, r.text.find("1,0011.2233.4401,onu:")) << r.text;
    EXPECT_NE(std::string::npos, r.text.find("\n2,0011.2233.4402,onu:")) << r.text;
    r = ask(692);
    EXPECT_EQ(0u, r.text.find("2,0,")) << "two online, none offline: " << r.text;
    r = ask(668, {"pon0/1"});
    EXPECT_EQ(0u, r.text.find("1,0011.2233.4401,onu:0/1:1,")) << r.text;
    // One state per ONU of the port, or "ERROR" while the ONU upgrade keeps no load record.
    r = ask(713, {"pon0/1"});
    EXPECT_TRUE(r.text == "ERROR" || std::count(r.text.begin(), r.text.end(), ',') == 64) << r.text;
    r = ask(705, {"pon0/1", "2"});
    EXPECT_EQ(0u, r.text.find("2,0011.2233.4402,onu:0/1:2,")) << r.text;
    EXPECT_EQ(17, std::count(r.text.begin(), r.text.end(), ',')) << r.text;
    EXPECT_EQ("ERROR", ask(705, {"pon0/1", "0"}).text);
    EXPECT_EQ("ERROR", ask(705, {"pon0/1", "65"}).text);
    r = ask(698, {"pon0/1"});
    EXPECT_NE(std::string::npos, r.text.find("pon1,2,0,0011.2233.4402,")) << r.text;
    // Taken offline: the registration list shows the history entry instead.
    EXPECT_EQ("ok", box.ctl("detach 0 0 1"));
    std::string first;
    ASSERT_TRUE(e2e::eventually(
        [&] {
            // The offline time and its reason are written a moment apart.
            first = lines_of(ask(667, {"pon0/1"}).text).at(0);
            return first.find(",-,-") == std::string::npos &&
                   first.find(",losi") != std::string::npos;
        },
        60000))
        << first;
    EXPECT_EQ(0u, first.find("1,onu:0/1:1,0011.2233.4401,1,")) << first;
    EXPECT_EQ(6, std::count(first.begin(), first.end(), ',')) << "up, down, reason: " << first;
    EXPECT_NE(std::string::npos, first.find(",losi")) << "a detach is a loss of signal: " << first;
    r = ask(702, {"pon0/1", "1"});
    EXPECT_EQ("ERROR", r.text) << "offline";
}

TEST_F(WebService, ProfileGroupMatchesTheCli) {
    EXPECT_EQ(0, ask(720, {"10", "webdba", "type3", "1000", "2000"}).status);
    EXPECT_NE(0, ask(720, {"10", "webdba", "type3", "1000", "100"}).status) << "max below 512";
    EXPECT_NE(0, ask(720, {"129", "toobig", "type1", "1000"}).status);
    EXPECT_EQ(0, ask(740, {"7", "webtp", "1000", "2000", "3000", "4000"}).status);
    EXPECT_EQ(0, ask(745, {"5", "webline"}).status);
    EXPECT_EQ(0, ask(746, {"5", "webline", "1", "0", "10", "7"}).status);
    EXPECT_EQ(0, ask(747, {"5", "100", "0", "0", "0", "0", "0", "0", "300"}).status);
    EXPECT_EQ(0, ask(733, {"6", "websrv"}).status);
    EXPECT_EQ(0, ask(735, {"6", "1"}).status);
    EXPECT_EQ(0, ask(730, {"6", "2", "16"}).status);
    EXPECT_NE(0, ask(730, {"6", "5", "16"}).status) << "Ethernet port 5";

    auto s =
        box.cli({"show dba-profile all", "show traffic-profile all",
                 "show ont-lineprofile epon profile-id 5", "show ont-srvprofile profile-id 6"});
    ASSERT_TRUE(s.ok) << s.transcript;
    // The web's rows are the CLI's table rows with commas for the blanks.
    for (auto [code, cli] : {std::pair{719, 0}, std::pair{739, 1}}) {
        auto r = ask(uint16_t(code));
        EXPECT_TRUE(r.text_flag) << code;
        std::vector<std::string> web_rows = lines_of(no_cr(r.text)), cli_rows;
        for (auto &l : lines_of(s.out[size_t(cli)])) {
            auto w = words(l, ' ');
            if (!w.empty() && isdigit(static_cast<unsigned char>(w[0][0])))
                cli_rows.push_back(join(w));
        }
        EXPECT_EQ(cli_rows, web_rows) << code << "\n" << s.out[size_t(cli)] << r.text;
    }
    // The one-profile views: the values the CLI shows in its detail view.
    auto line = words(lines_of(no_cr(ask(744, {"5"}).text)).at(0), ',');
    ASSERT_GE(line.size(), 14u);
    EXPECT_EQ((std::vector<std::string>{"5", "webline", "1", "0", "10", "7", "100"}),
              std::vector<std::string>(line.begin(), line.begin() + 7));
    EXPECT_EQ("300", line[13]);
    EXPECT_NE(std::string::npos, s.out[2].find("FEC switch          : Enable")) << s.out[2];
    EXPECT_NE(std::string::npos, s.out[2].find("DBA Profile-ID      : 10")) << s.out[2];
    EXPECT_NE(std::string::npos, s.out[2].find("Traffic profile ID  : 7")) << s.out[2];
    EXPECT_NE(std::string::npos, s.out[2].find("100   -     -     -     -     -     -     300"));
    line = words(ask(724, {"6"}).text, ',');
    ASSERT_GE(line.size(), 8u);
    EXPECT_EQ("websrv", line[1]);
    EXPECT_EQ("1", line[7]) << "ring check";
    EXPECT_NE(std::string::npos, s.out[3].find("Ring check switch                   : Enable"));

    // Deletes through the CLI's own commands and ranges.
    EXPECT_NE(0, ask(721, {"0"}).status) << "profile 0 cannot be deleted";
    EXPECT_NE(0, ask(742, {"7"}).status) << "line profile 5 uses it";
    EXPECT_EQ(0, ask(752, {"5"}).status);
    EXPECT_EQ(0, ask(742, {"7"}).status);
    s = box.cli({"show traffic-profile all"});
    EXPECT_EQ(std::string::npos, s.out[0].find("webtp")) << s.out[0];
}

TEST_F(WebService, CodesWithoutOperationAndBrokenRequests) {
    // A code of the served range without an operation is done; one outside it is an error of
    // its own, not to be taken for a success.
    for (uint16_t code : {686, 691, 751}) {
        auto r = ask(code, {"pon0/1"});
        EXPECT_EQ(0, r.status) << code;
        EXPECT_EQ("", r.text) << code;
    }
    for (uint16_t code : {800, 0, 202, 754}) {
        auto r = ask(code, {"pon0/1"});
        EXPECT_EQ(-9, r.status) << code;
        EXPECT_EQ("", r.text) << code;
    }
    // Oversized: the lengths promise more than a request may hold.
    std::string big = e2e::WebClient::encode(661, {});
    uint16_t huge = 60000;
    memcpy(&big[2], &huge, 2);
    ASSERT_TRUE(web.send_raw(big));
    auto r = web.read_reply();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(kMalformed, r.status);
    EXPECT_TRUE(web.closed_silently()) << "the connection ends after a broken request";

    // An argument whose NUL is not where its length says.
    std::string bad = e2e::WebClient::encode(263, {"pon0/1"});
    bad[26 + 2] = '\0';
    ASSERT_TRUE(web.connect());
    ASSERT_TRUE(web.send_raw(bad));
    r = web.read_reply();
    EXPECT_EQ(kMalformed, r.status);

    // Truncated: the client stops sending half-way.
    std::string half = e2e::WebClient::encode(661, {"pon0/1"});
    half.resize(20);
    ASSERT_TRUE(web.connect());
    ASSERT_TRUE(web.send_raw(half, true));
    r = web.read_reply();
    EXPECT_EQ(kMalformed, r.status);

    // A client that stops in the middle and says nothing more does not hold up another one.
    e2e::WebClient slow(socket_path(box));
    ASSERT_TRUE(slow.connect());
    ASSERT_TRUE(slow.send_raw(e2e::WebClient::encode(661, {}).substr(0, 30)));
    e2e::WebClient other(socket_path(box));
    ASSERT_TRUE(other.connect());
    r = other.request(661, {});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(0, r.status);
    r = slow.read_reply();
    EXPECT_EQ(kMalformed, r.status) << "the stalled request is answered once its time is up";

    // Several requests on one connection, also sent in one piece, and the daemon still serving
    // the vty.
    ASSERT_TRUE(web.connect());
    EXPECT_EQ(0, web.request(661, {}).status);
    EXPECT_EQ(0, web.request(719, {}).status);
    ASSERT_TRUE(web.send_raw(e2e::WebClient::encode(686, {}) + e2e::WebClient::encode(719, {}) +
                             e2e::WebClient::encode(694, {})));
    r = web.read_reply();
    EXPECT_TRUE(r.ok && !r.text_flag);
    r = web.read_reply();
    EXPECT_TRUE(r.ok && r.text_flag && r.text.find("dba-profile_0") != std::string::npos) << r.text;
    r = web.read_reply();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ("ERROR", r.text);
    auto s = box.cli({"show dba-profile all"});
    EXPECT_TRUE(s.ok) << s.transcript;
}

// A peer that is neither root nor the web server's user: run as another user in a child (root
// drops to nobody in the socket's group, which the mode lets in), or, for an ordinary user, name
// another uid as the web server's. The child's exit status is the number of connections not closed
// at once.
int refused_peer_connections(const std::string &path, int tries) {
    pid_t pid = fork();
    if (pid == 0) {
        if (getuid() == 0) {
            struct stat st {};
            if (stat(path.c_str(), &st) != 0) _exit(99);
            gid_t g = st.st_gid;
            if (setgroups(1, &g) != 0 || setgid(g) != 0 || setuid(65534) != 0) _exit(100);
        }
        int bad = 0;
        for (int i = 0; i < tries; ++i) {
            e2e::WebClient c(path);
            if (!c.connect()) {
                fprintf(stderr, "connect %s: %s\n", path.c_str(), strerror(errno));
                _exit(101);
            }
            c.send_raw(e2e::WebClient::encode(661, {}));
            if (!c.closed_silently()) ++bad;
        }
        _exit(bad);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 102;
}

TEST(WebServicePeers, OtherUsersAreClosedAndLoggedOnce) {
    e2e::Box box;
    e2e::BoxOptions o;
    if (getuid() != 0) o.pon_env = {{"PON_WEB_USER", std::to_string(getuid() + 1)}};
    box.start(o);
    ASSERT_FALSE(HasFatalFailure());
    std::string path = socket_path(box);
    ASSERT_TRUE(e2e::eventually([&] { return access(path.c_str(), F_OK) == 0; }, 30000));
    // The private root is the test's own: let the other user reach the socket itself.
    ASSERT_EQ(0, chmod(box.root().c_str(), 0711));
    ASSERT_EQ(0, chmod((box.root() + "/tmp").c_str(), 0711));
    EXPECT_EQ(0, refused_peer_connections(path, 5));
    ASSERT_TRUE(e2e::eventually(
        [&] { return box.pon_log().find("web: connection from uid") != std::string::npos; }, 20000))
        << box.pon_log();
    std::string log = box.pon_log();
    size_t n = 0;
    for (size_t at = 0; (at = log.find("web: connection from uid", at)) != std::string::npos; ++at)
        ++n;
    EXPECT_EQ(1u, n) << "rate-limited\n" << log;
}

TEST_F(WebService, OnuListVersionAndVlanViews) {
    // boardsim's ONUs report vendor BSIM, model ONU1, HW-1.0, SW-1.0.0, firmware FW-1.0.0, CTC 3.0.
    EXPECT_EQ(0, ask(700, {"pon0/1", "1", "0011.2233.4401", "0", "0"}).status);
    EXPECT_EQ(0, ask(700, {"pon0/1", "34", "0011.2233.4422", "0", "0"}).status);
    EXPECT_EQ("ok", box.ctl("attach 0 0 1 00:11:22:33:44:01"));
    EXPECT_EQ("ok", box.ctl("attach 0 0 2 00:11:22:33:44:22"));
    ASSERT_TRUE(e2e::eventually(
        [&] {
            std::string t = ask(662).text;
            return t.size() > 8 && t.compare(1, 7, ":02:00\n") == 0;
        },
        60000))
        << ask(662).text << box.diagnostics();
    EXPECT_EQ(0, ask(687, {"pon0/1", "34", "a,b<c>&d"}).status);

    // The ONU list: the type of the capability view, the CTC version, the profiles.
    auto cap = words(lines_of(ask(705, {"pon0/1", "1"}).text).at(0), ',');
    ASSERT_EQ(18u, cap.size());
    auto list = lines_of(ask(664, {"pon0/1"}).text);
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ("1,0011.2233.4401,1,onu:0/1:1," + cap[3] + ",CTC3.0,0,0,0,0,0,0", list[0]);
    EXPECT_EQ(0u, list[1].find("34,0011.2233.4422,1,a_b_c__d,")) << "escaped: " << list[1];

    // The version list in two halves: ONU numbers 1-33 and 34-64.
    const std::string fw = "0x46572d312e302e30"; // "FW-1.0.0"
    auto half1 = lines_of(ask(666, {"pon0/1"}).text);
    auto half2 = lines_of(ask(709, {"pon0/1"}).text);
    ASSERT_EQ(1u, half1.size()) << ask(666, {"pon0/1"}).text;
    ASSERT_EQ(1u, half2.size()) << ask(709, {"pon0/1"}).text;
    EXPECT_EQ("1,0011.2233.4401,onu:0/1:1,BSIM,CTC3.0,ONU1(0x4f4e5531),unknown,HW-1.0,SW-1.0.0,"
              "0-0,00,0,00," +
                  fw + ",0",
              half1[0]);
    EXPECT_EQ(0u, half2[0].find("34,0011.2233.4422,a_b_c__d,BSIM,CTC3.0,")) << half2[0];
    auto one = words(lines_of(ask(706, {"pon0/1", "1"}).text).at(0), ',');
    ASSERT_EQ(14u, one.size());
    EXPECT_EQ("1,0011.2233.4401,onu:0/1:1,BSIM,CTC3.0,ONU1(0x4f4e5531)",
              join({one.begin(), one.begin() + 6}));
    EXPECT_EQ("HW-1.0,SW-1.0.0", one[7] + "," + one[8]);
    EXPECT_EQ(fw, one[13]);
    EXPECT_EQ("ERROR", ask(706, {"pon0/1", "2"}).text) << "not authorised";

    // VLAN views: the UNI count of the capability view, the modes of the stored port settings.
    int unis = atoi(cap[6].c_str()) + atoi(cap[7].c_str());
    auto vl = lines_of(ask(669, {"pon0/1"}).text);
    ASSERT_GE(vl.size(), 1u);
    EXPECT_EQ("1;0011.2233.4401;onu:0/1/1;" + std::to_string(unis) + ";0;0;0;0", vl[0]);
    auto cfg = lines_of(ask(704, {"pon0/1", "1"}).text);
    ASSERT_EQ(2u, cfg.size());
    EXPECT_EQ(0u, cfg[0].find("0,")) << cfg[0];
    EXPECT_NE(std::string::npos, ask(724, {"0"}).text.find(cfg[0].substr(2))) << "profile name";
    EXPECT_EQ("transparent,1,1", cfg[1]) << "from the service profile";
    EXPECT_EQ("ERROR", ask(704, {"pon0/9", "1"}).text);
    // The port lines are what the ONU answers for each UNI: transparent as it starts, then the
    // tag, translation and trunk settings it reports (C7/0021 on the port instance).
    const std::string head = ";1;0011.2233.4401;onu:0/1/1;1;";
    // Both views ask the ONU each time; on a loaded machine its answer can come after the
    // request's last retransmission, and the view then reports the failure: ask again, within a
    // bound, until the view holds what the ONU was given.
    auto web_view = [&](uint16_t code, const std::string &want) {
        std::string got;
        e2e::eventually(
            [&] {
                got = ask(code, {"pon0/1", "1"}).text;
                return got == want;
            },
            30000);
        return got;
    };
    auto onu_vlan = [&](const std::string &hex) {
        return box.ctl("store 0 0 1 ctc 0xC7 0x0021 01000001 " + hex);
    };
    // The CLI's view of what the ONU reports says the same (S-VLAN first where the web keeps the
    // ONU's order, user VLAN first): every wanted line is in it.
    auto remote = [&](const std::vector<std::string> &want) {
        std::string got;
        e2e::eventually(
            [&] {
                auto v = box.cli({"show ont port vlan remote pon0/1 1 eth 1"});
                got = v.out.size() == 1 ? v.out[0] : v.transcript;
                for (const std::string &w : want)
                    if (got.find(w) == std::string::npos) return false;
                return true;
            },
            30000);
        for (const std::string &w : want) EXPECT_NE(std::string::npos, got.find(w)) << got;
    };
    const std::string transparent = "  VLAN type              : Transparent\n";
    // The configuration push sets the port's VLAN too: what the ONU is made to report below
    // comes after it, or the push, late on a loaded machine, overwrites the first of them.
    ASSERT_TRUE(e2e::eventually(
        [&] { return e2e::has(e2e::sets(box, 1), "ctc:C7/0021@01000001="); }, 60000))
        << e2e::sets(box, 1);
    EXPECT_EQ("13" + head + "0\n", web_view(703, "13" + head + "0\n"));
    EXPECT_EQ("13" + head + "0\n", web_view(707, "13" + head + "0\n"));
    remote({transparent});
    // Each setting the ONU reports: what the web view and the CLI show then.
    struct VlanStep {
        std::string hex;
        uint16_t view;
        std::string web;
        std::vector<std::string> cli;
    };
    const VlanStep steps[] = {
        {"0181000064",
         703,
         "14" + head + "100\n",
         {"  VLAN type              : Tag\n", "  Default VLAN VID       : 100\n"}},
        {"02810000648100012c810000c8810001f481000190",
         703,
         "15" + head + "100;300 ;200;500 ;400;\n",
         {"  VLAN type              : Translation\n",
          "  1      0x8100 0    0    200     0x8100  0    0    300",
          "  2      0x8100 0    0    400     0x8100  0    0    500"}},
        {"04810000c8810000ca81000fa0",
         707,
         "17" + head + "200;202 ;4000;\n",
         {"  VLAN type              : Trunk\n", "  Default VLAN VID       : 200\n"}},
    };
    for (const VlanStep &st : steps) {
        SCOPED_TRACE(st.hex);
        ASSERT_EQ("ok", onu_vlan(st.hex));
        EXPECT_EQ(st.web, web_view(st.view, st.web));
        remote(st.cli);
    }
    // Aggregation has no line of its own.
    ASSERT_EQ("ok", onu_vlan("03810000640000"));
    EXPECT_EQ("", web_view(703, ""));
    EXPECT_EQ("ERROR", ask(703, {"pon0/1", "2"}).text);
    EXPECT_EQ("ERROR", ask(707, {"pon0/1", "0"}).text);
    EXPECT_EQ(0u, ask(703, {"pon0/9", "1"}).text.find("% Can't find interface pon0/9"));
}

TEST_F(WebService, LogBufferAndRemoteSyslog) {
    // The buffer holds the records of the log file.
    ASSERT_TRUE(e2e::eventually(
        [&] { return ask(289).text.find("vty: listening on") != std::string::npos; }, 30000))
        << ask(289).text;
    auto r = ask(289);
    EXPECT_EQ(0, r.status);
    std::string file = box.pon_log();
    for (const std::string &l : lines_of(r.text)) {
        if (l.empty()) continue;
        EXPECT_NE(std::string::npos, file.find(l)) << l;
    }
    EXPECT_EQ(0, ask(204).status);
    EXPECT_EQ(std::string::npos, ask(289).text.find("vty: listening on")) << "cleared";

    // Only an address and a port are taken.
    for (auto bad : std::vector<std::vector<std::string>>{{"localhost", "514"},
                                                          {"127.0.0.1;reboot", "514"},
                                                          {"", "514"},
                                                          {"127.0.0.1", "0"},
                                                          {"127.0.0.1", "65536"},
                                                          {"127.0.0.1", "x"}})
        EXPECT_NE(0, ask(203, bad).status) << bad[0] << " " << bad[1];

    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a));
    socklen_t alen = sizeof a;
    ASSERT_EQ(0, getsockname(fd, reinterpret_cast<sockaddr *>(&a), &alen));
    timeval tv{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string port = std::to_string(ntohs(a.sin_port));
    EXPECT_EQ(0, ask(203, {"127.0.0.1", port}).status);

    // A registration logs; its records reach the server.
    EXPECT_EQ("ok", box.ctl("attach 0 0 1 00:11:22:33:44:01"));
    std::string got;
    EXPECT_TRUE(e2e::eventually(
        [&] {
            char b[2048];
            ssize_t n = recv(fd, b, sizeof b, 0);
            if (n > 0) got.assign(b, size_t(n));
            return n > 0;
        },
        30000))
        << box.pon_log();
    EXPECT_EQ(0u, got.find("<")) << got;
    EXPECT_NE(std::string::npos, got.find(">pon: ")) << got;
    EXPECT_NE(std::string::npos, box.pon_log().find(got.substr(got.find(": ") + 2))) << got;

    EXPECT_NE(0, ask(215, {"127.0.0.2", port}).status) << "not the server set";
    EXPECT_EQ(0, ask(215, {"127.0.0.1", port}).status);
    EXPECT_NE(0, ask(215, {"127.0.0.1", port}).status) << "already removed";
    close(fd);
}

TEST_F(WebService, OnuCommandsMatchTheCli) {
    EXPECT_EQ(0, ask(700, {"pon0/1", "1", "0011.2233.4401", "0", "0"}).status);
    EXPECT_EQ("ok", box.ctl("attach 0 0 1 00:11:22:33:44:01 ge=2 fe=2"));
    auto online = [&](int n) {
        std::string t = ask(662).text;
        char want[16];
        snprintf(want, sizeof want, ":%02d:", n);
        return t.size() > 8 && t.compare(1, 4, want) == 0;
    };
    ASSERT_TRUE(e2e::eventually([&] { return online(1); }, 60000)) << box.diagnostics();

    // The VLANs of the four UNIs, set through the commands the vty runs: its port view and the
    // web's configuration view say the same.
    EXPECT_EQ(0, ask(678, {"pon0/1", "1", "2", "300", "30"}).status);
    EXPECT_EQ(0, ask(679, {"pon0/1", "1", "3", "400"}).status);
    EXPECT_EQ(0, ask(676, {"pon0/1", "1", "4", "500"}).status);
    EXPECT_EQ(0, ask(677, {"pon0/1", "1", "1"}).status);
    auto r = ask(675, {"pon0/1", "1", "1", "100"});
    EXPECT_EQ(0, r.status) << "the handler answers 0 and says why";
    auto s =
        box.cli({"configure terminal", "interface pon0/1", "ont port native-vlan 1 eth 1 vlan 100",
                 "show ont port vlan pon0/1 1 eth 1", "show ont port vlan pon0/1 1 eth 2",
                 "show ont port vlan pon0/1 1 eth 3", "show ont port vlan pon0/1 1 eth 4"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(7u, s.out.size()) << s.transcript;
    EXPECT_EQ(no_cr(s.out[2]), r.text + "\n") << s.transcript;
    EXPECT_NE(std::string::npos, s.out[3].find("  Transparent  -     -      -     -      -     -"));
    EXPECT_NE(std::string::npos,
              s.out[4].find("  Translation  1     1      0     300    -     30 "));
    EXPECT_NE(std::string::npos,
              s.out[5].find("  Translation  1     1      0     400    -     400 "));
    EXPECT_NE(std::string::npos,
              s.out[6].find("  Translation  1     500    0     500    -     500 "));
    auto cfg = lines_of(ask(704, {"pon0/1", "1"}).text);
    ASSERT_EQ(5u, cfg.size());
    EXPECT_EQ("transparent,1,1", cfg[1]);
    EXPECT_EQ(0u, cfg[2].find("translation,1,2,1,300,30,")) << cfg[2];
    EXPECT_EQ(0u, cfg[3].find("translation,1,3,1,400,400,")) << cfg[3];
    EXPECT_EQ(0u, cfg[4].find("translation,1,4,500,500,500,")) << cfg[4];
    // Ranges are the CLI's.
    EXPECT_NE(0, ask(679, {"pon0/1", "1", "3", "4095"}).status);
    EXPECT_NE(0, ask(675, {"pon0/1", "65", "1", "100"}).status);
    EXPECT_NE(0, ask(677, {"pon0/1", "1", "1 transparent"}).status) << "one word per argument";

    // Deactivation is saved with the authorisation; activation takes it back.
    EXPECT_EQ(0, ask(682, {"pon0/1", "1"}).status);
    s = box.cli({"show running-config"});
    EXPECT_NE(std::string::npos, s.out.at(0).find(" ont deactivate 1\n")) << s.out[0];
    EXPECT_EQ(0, ask(681, {"pon0/1", "1"}).status);
    s = box.cli({"show running-config"});
    EXPECT_EQ(std::string::npos, s.out.at(0).find(" ont deactivate 1\n")) << s.out[0];
    ASSERT_TRUE(e2e::eventually([&] { return online(1); }, 60000)) << box.diagnostics();

    // Reboot resets the ONU; re-registration drops it; it comes back each time (the ONU's up
    // and down lines in the log count them).
    auto times = [&](const std::string &what) {
        std::string log = box.pon_log(), line = " 1  1 is " + what;
        size_t n = 0;
        for (size_t at = 0; (at = log.find(line, at)) != std::string::npos; ++at) ++n;
        return n;
    };
    size_t up = times("online"), down = times("offline");
    EXPECT_NE(0, ask(680, {"pon0/1", "0"}).status);
    EXPECT_EQ(0, ask(680, {"pon0/1", "1"}).status);
    EXPECT_TRUE(e2e::eventually(
        [&] { return box.ctl("sets 0 0 1").find("C9/0001=") != std::string::npos; }, 20000))
        << box.ctl("sets 0 0 1");
    ASSERT_TRUE(e2e::eventually(
        [&] { return times("offline") == down + 1 && times("online") == up + 1 && online(1); },
        60000))
        << box.pon_log();
    EXPECT_EQ(0, ask(685, {"pon0/1", "1"}).status);
    ASSERT_TRUE(e2e::eventually(
        [&] { return times("offline") == down + 2 && times("online") == up + 2 && online(1); },
        60000))
        << box.pon_log();

    // Confirmation of an auto-found ONU by MAC, and of a LOID with its password (masked in the
    // web's list, kept in the saved configuration).
    EXPECT_EQ(0, ask(672, {"pon0/1", "mac-or-loid-password"}).status);
    EXPECT_EQ("ok", box.ctl("attach 0 0 3 00:11:22:33:44:03"));
    EXPECT_EQ("ok", box.ctl("attach 0 0 5 00:11:22:33:44:05 loid=loid5 password=pw5"));
    ASSERT_TRUE(e2e::eventually(
        [&] {
            std::string t = ask(693, {"pon0/1"}).text;
            return t.find("0011.2233.4403") != std::string::npos &&
                   t.find("0011.2233.4405") != std::string::npos;
        },
        30000))
        << ask(693, {"pon0/1"}).text;
    r = ask(714, {"pon0/1", "0011.2233.4403"});
    EXPECT_EQ(0, r.status);
    EXPECT_NE(std::string::npos, r.text.find("ONU 2 successfully")) << r.text;
    ASSERT_TRUE(e2e::eventually([&] { return online(2); }, 60000)) << box.diagnostics();
    r = ask(715, {"pon0/1", "loid5", "pw5"});
    EXPECT_EQ(0, r.status);
    EXPECT_NE(std::string::npos, r.text.find("ONU 3 successfully")) << r.text;
    r = ask(698, {"pon0/1"});
    EXPECT_NE(std::string::npos, r.text.find("pon1,3,2,--,loid5,******,")) << r.text;
    s = box.cli({"show running-config"});
    EXPECT_NE(std::string::npos, s.out.at(0).find(" ont add 3 loid-auth loid5 password-auth pw5"))
        << s.out[0];
    EXPECT_EQ(std::string::npos, box.diagnostics().find("pw5")) << "logged or printed";
    EXPECT_EQ(0, ask(699, {"pon0/1", "3"}).status);
    EXPECT_EQ(std::string::npos, ask(698, {"pon0/1"}).text.find("loid5"));
}

TEST_F(WebService, ServiceProfileEditsAndPortSwitchesMatchTheCli) {
    EXPECT_EQ(0, ask(733, {"6", "websrv"}).status);
    EXPECT_EQ(0, ask(753, {"7", "unused", "websrv7"}).status) << "the name is argument 2";
    for (auto &rq : std::vector<std::vector<std::string>>{{"725", "6", "1"},
                                                          {"726", "6", "2", "1", "100", "200"},
                                                          {"727", "6", "3", "4"},
                                                          {"729", "6", "4", "44"},
                                                          {"730", "6", "4", "12"},
                                                          {"734", "6", "1"},
                                                          {"736", "6", "2"},
                                                          {"737", "6", "4", "1", "2"}}) {
        auto r = ask(uint16_t(std::stoi(rq[0])), {rq.begin() + 1, rq.end()});
        EXPECT_EQ(0, r.status) << rq[0];
    }
    // Entry 4 and port 0 are outside the record.
    EXPECT_NE(0, ask(726, {"6", "2", "4", "100", "200"}).status);
    EXPECT_NE(0, ask(725, {"6", "0"}).status);
    auto s = box.cli({"show ont-srvprofile profile-id 6", "show ont-srvprofile profile-id 7"});
    ASSERT_TRUE(s.ok) << s.transcript;
    const std::string &cli = s.out[0];
    for (const char *line :
         {"  ETH             4\n", "  POTS            2\n", "  CATV            1\n",
          "  Multicast fast leave switch         : Enable\n",
          "  Ring check auto-shutdown            : No-recovery\n",
          "  ETH   4    Unconcern  Unconcern    12 ",
          "  ETH   1    Transparent  -     -      -     -      -     -      -\n",
          "  ETH   2    Translation  1     0      0     200    0     100    0",
          "  ETH   3    VlanPool(5)  -"})
        EXPECT_NE(std::string::npos, cli.find(line)) << line << "\n" << cli;
    EXPECT_NE(std::string::npos, s.out[1].find("  Profile-name  : websrv7\n")) << s.out[1];
    // The web's rows of the same profile: its list row, its port row with the native VLAN.
    auto r = ask(723);
    EXPECT_TRUE(r.text_flag);
    EXPECT_NE(std::string::npos, r.text.find("\n6,websrv,1,4,2,1,")) << r.text;
    EXPECT_NE(std::string::npos, r.text.find("\n7,websrv7,")) << r.text;
    r = ask(728, {"6"});
    EXPECT_TRUE(r.text_flag);
    auto f = words(lines_of(r.text).at(0), ',');
    ASSERT_GE(f.size(), 28u) << r.text;
    EXPECT_EQ("websrv", f[1]);
    EXPECT_EQ("44", f[27]) << r.text;
    EXPECT_EQ(3u, lines_of(no_cr(ask(722).text)).size()) << "profiles 0, 6 and 7";
    EXPECT_EQ(0, ask(738, {"7"}).status);
    EXPECT_EQ(std::string::npos, ask(723).text.find("websrv7"));

    // A line profile's second queue set; a traffic profile changed and listed.
    auto q = std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8"};
    EXPECT_EQ(0, ask(748, q).status);
    EXPECT_EQ(0, ask(740, {"9", "webtp", "1000", "2000", "3000", "4000"}).status);
    EXPECT_EQ(0, ask(741, {"9", "cir", "1500"}).status);
    EXPECT_NE(std::string::npos, ask(741, {"8", "cir", "1500"}).text.find("does not exist"));
    s = box.cli({"show ont-lineprofile epon profile-id 0", "show traffic-profile all"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_NE(std::string::npos,
              s.out[0].find("    2                  1     2     3     4     5     6     7     8"))
        << s.out[0];
    EXPECT_NE(std::string::npos, s.out[1].find("1500")) << s.out[1];
    EXPECT_NE(std::string::npos, ask(739).text.find("9,webtp,1500,")) << ask(739).text;
    EXPECT_EQ(0u, ask(743).text.find("0,lineprofile_0,")) << ask(743).text;

    // The port's isolation and policy switches, as the port view shows them.
    EXPECT_EQ(0, ask(670, {"pon0/1", "disable"}).status);
    EXPECT_EQ(0, ask(671, {"pon0/1", "enable"}).status);
    s = box.cli({"show pon-port state pon0/1"});
    EXPECT_NE(std::string::npos, s.out.at(0).find("  ONT isolate state                : Disable"))
        << s.out[0];
    EXPECT_NE(std::string::npos, s.out[0].find("  Policy Auth                      : Enable"))
        << s.out[0];
    r = ask(670, {"pon0/1", "disable"});
    EXPECT_EQ("Error: Make configuration repeatedly", r.text) << "the CLI's own refusal";
}

// boardsim's record of what an ONU was set, without the count in front.
std::string onu_sets(e2e::Box &box, int llid) {
    std::string r = box.ctl("sets 0 0 " + std::to_string(llid));
    size_t at = r.find(' ', r.find(' ') + 1);
    return at == std::string::npos ? "" : r.substr(at);
}

// What an ONU holds in the end: the last value set of each variable. The order and number of
// the sets are the push's own (a set retried after a lost answer is recorded again).
std::map<std::string, std::string> onu_holds(e2e::Box &box, int llid) {
    std::map<std::string, std::string> last;
    for (const std::string &w : e2e::sets_of(box, llid)) {
        size_t eq = w.find('=');
        last[w.substr(0, eq)] = eq == std::string::npos ? "" : w.substr(eq + 1);
    }
    return last;
}

std::string value_of(const std::map<std::string, std::string> &m, const std::string &key) {
    auto it = m.find(key);
    return it == m.end() ? "-" : it->second;
}

TEST_F(WebService, OnuWideAndLoadRequestsDoWhatTheirCommandsDo) {
    // Two ONUs alike but for their MAC: the web sets ONU 1, the vty ONU 2 the same way.
    auto s = box.cli({"configure terminal", "interface pon0/1", "ont add 1 mac-auth 0011.2233.4401",
                      "ont add 2 mac-auth 0011.2233.4402"});
    ASSERT_TRUE(s.ok) << s.transcript;
    EXPECT_EQ("ok", box.ctl("attach 0 0 1 00:11:22:33:44:01"));
    EXPECT_EQ("ok", box.ctl("attach 0 0 2 00:11:22:33:44:02"));
    const std::string fec = "ctc:07/013A", ring = "ctc:C7/0017@01000001",
                      ring_action = "ctc:C7/0018@01000001";
    // Alike once the push of each ONU got there, which it does in its own time for each.
    auto alike = [&](const std::function<bool(const std::map<std::string, std::string> &)> &got) {
        auto one = onu_holds(box, 1);
        return got(one) && one == onu_holds(box, 2);
    };
    ASSERT_TRUE(e2e::eventually(
        [&] { return alike([&](auto &one) { return one.size() > 5 && one.count(fec); }); }, 60000))
        << onu_sets(box, 1) << "\n"
        << onu_sets(box, 2);
    const std::string fec_before = value_of(onu_holds(box, 1), fec);
    for (auto &rq : std::vector<std::vector<std::string>>{{"683", "enable"},
                                                          {"684", "enable"},
                                                          {"688", "enable"},
                                                          {"689", "no-recovery"},
                                                          {"717", "enable"}}) {
        auto r = ask(uint16_t(std::stoi(rq[0])), {"pon0/1", "1", rq[1]});
        EXPECT_EQ(0, r.status) << rq[0] << " " << r.text;
    }
    s = box.cli({"configure terminal", "interface pon0/1", "ont encrypt 2 enable",
                 "ont fec 2 enable", "ont ring check 2 enable",
                 "ont ring check 2 auto-shutdown no-recovery",
                 "ont ring check 2 auto-deactivate enable"});
    ASSERT_TRUE(s.ok) << s.transcript;
    // FEC on, and the loop detection with its actions, set alike on both.
    EXPECT_TRUE(e2e::eventually(
        [&] {
            return alike([&](auto &one) {
                return value_of(one, fec) == "00000002" && one.count(ring) &&
                       one.count(ring_action);
            });
        },
        30000))
        << onu_sets(box, 1) << "\n"
        << onu_sets(box, 2);
    EXPECT_NE("00000002", fec_before) << "FEC was off";
    EXPECT_EQ("00000002", value_of(onu_holds(box, 1), fec)) << "FEC on";
    // Both saved alike.
    s = box.cli({"show running-config"});
    ASSERT_TRUE(s.ok) << s.transcript;
    for (const char *onu : {"1", "2"}) {
        for (std::string line :
             {"ont encrypt # enable", "ont fec # enable", "ont ring check # enable",
              "ont ring check # auto-shutdown no-recovery",
              "ont ring check # auto-deactivate enable"}) {
            line.replace(line.find('#'), 1, onu);
            EXPECT_NE(std::string::npos, s.out[0].find(" " + line + "\n")) << line << s.out[0];
        }
    }
    // The whole port: every ONU number is tried, both ONUs change alike.
    const std::string ring_before = value_of(onu_holds(box, 1), ring);
    EXPECT_EQ(0, ask(673, {"pon0/1", "disable", "all"}).status);
    EXPECT_TRUE(e2e::eventually(
        [&] { return alike([&](auto &one) { return value_of(one, ring) != ring_before; }); },
        30000))
        << onu_sets(box, 1) << "\n"
        << onu_sets(box, 2);
    // The CLI's range and words.
    EXPECT_NE(0, ask(684, {"pon0/1", "65", "enable"}).status);
    EXPECT_NE(0, ask(688, {"pon0/1", "1", "sometimes"}).status);

    // Software load: ONU 1 selected by number from the web, ONU 2 by model; the image is the
    // directory's first file.
    auto r = ask(710, {"pon0/1", "1"});
    EXPECT_EQ("Number of ONTs that can be added: 1, success: 1", r.text);
    EXPECT_EQ(-1, ask(712).status) << "no image yet";
    EXPECT_EQ("Error: Invalid model ID", ask(711, {"ONU1"}).text);
    r = ask(711, {"0x4f4e5531"});
    EXPECT_EQ("Number of ONTs that can be selected: 2, success: 2", r.text);
    s = box.cli({"show ont load select"});
    EXPECT_NE(std::string::npos, s.out.at(0).find("  0/0 1  1       waiting      -\n"
                                                  "  0/0 1  2       waiting      -\n"))
        << s.out[0];
    const std::string dir = box.root() + "/tmp/onu";
    std::filesystem::create_directories(dir);
    {
        std::ofstream img(dir + "/web-v2.bin", std::ios::binary);
        for (int i = 0; i < 4000; ++i) img.put(char(i * 7));
    }
    r = ask(712);
    EXPECT_EQ(0, r.status) << r.text;
    EXPECT_NE(std::string::npos, r.text.find("d_name : web-v2.bin\n")) << r.text;
    s = box.cli({"show ont load info"});
    EXPECT_NE(std::string::npos, s.out.at(0).find("  File name      : web-v2.bin\n")) << s.out[0];
    // Each ONU runs the image in the end, its version as the web reports it.
    for (int onu : {1, 2})
        EXPECT_TRUE(e2e::eventually(
            [&] {
                auto v = words(ask(706, {"pon0/1", std::to_string(onu)}).text, ',');
                return v.size() > 8 && v[8] == "web-v2.bin";
            },
            120000))
            << ask(706, {"pon0/1", std::to_string(onu)}).text << box.ctl("onustate 0 0 1");
    r = ask(713, {"pon0/1"});
    EXPECT_EQ(64, std::count(r.text.begin(), r.text.end(), ',')) << r.text;
}

// The value a CLI view gives a label ("  Label   : value").
std::string shown_value(const std::string &view, const std::string &label) {
    for (const std::string &l : lines_of(no_cr(view))) {
        size_t colon = l.find(" : ");
        if (colon == std::string::npos || l.compare(0, label.size() + 2, "  " + label) != 0)
            continue;
        return l.substr(colon + 3);
    }
    return "?";
}

TEST_F(WebService, OnuViewsMatchTheCliOnuShows) {
    EXPECT_EQ(0, ask(700, {"pon0/1", "1", "0011.2233.4401", "0", "0"}).status);
    EXPECT_EQ("ok", box.ctl("attach 0 0 1 00:11:22:33:44:01 ge=2 fe=4 "
                            "optical=12800,33000,5000,20000,5000"));
    ASSERT_TRUE(e2e::eventually(
        [&] {
            std::string t = ask(662).text;
            return t.size() > 8 && t.compare(1, 7, ":01:00\n") == 0;
        },
        60000))
        << box.diagnostics();
    auto s = box.cli({"show ont optical-info pon0/1 1", "show ont version pon0/1 1",
                      "show ont capability pon0/1 1", "show ont basic-info pon0/1 all"});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(4u, s.out.size()) << s.transcript;

    // Optics: the one-ONU view and the port's list.
    std::vector<std::string> optical;
    for (const char *l : {"Voltage(V)", "Tx optical power(dBm)", "Rx optical power(dBm)",
                          "Laser bias current(mA)", "Temperature(C)"})
        optical.push_back(shown_value(s.out[0], l));
    EXPECT_EQ((std::vector<std::string>{"3.30", "3.01", "-3.01", "10.00", "50.00"}), optical);
    for (auto [code, args] : {std::pair{702, std::vector<std::string>{"pon0/1", "1"}},
                              std::pair{665, std::vector<std::string>{"pon0/1"}}}) {
        auto f = words(lines_of(ask(uint16_t(code), args).text).at(0), ',');
        ASSERT_GE(f.size(), 9u) << code;
        EXPECT_EQ(optical, std::vector<std::string>(f.begin() + 3, f.begin() + 8)) << code;
    }

    // Version: every field of the web's row as the CLI shows it.
    auto v = words(lines_of(ask(706, {"pon0/1", "1"}).text).at(0), ',');
    ASSERT_EQ(14u, v.size());
    const std::string &ver = s.out[1];
    EXPECT_EQ(shown_value(ver, "Vendor-ID").substr(0, 4), v[3]);
    std::vector<std::pair<const char *, size_t>> fields = {{"OUI Version", 4},
                                                           {"ONT model", 5},
                                                           {"Extended model", 6},
                                                           {"ONT hardware version", 7},
                                                           {"ONT software version", 8},
                                                           {"ONT chipset vendor ID", 9},
                                                           {"ONT chipset model", 10},
                                                           {"ONT chipset revision", 11},
                                                           {"ONT chipset version/date", 12},
                                                           {"ONT firmware version", 13}};
    for (auto [label, at] : fields) EXPECT_EQ(shown_value(ver, label), v[at]) << label;

    // Capability: the port counts and queues of the web's row.
    auto c = words(lines_of(ask(705, {"pon0/1", "1"}).text).at(0), ',');
    ASSERT_EQ(18u, c.size());
    const std::string &cap = s.out[2];
    EXPECT_EQ(shown_value(cap, "Type"), c[3]);
    EXPECT_EQ(shown_value(cap, "Number of POTS ports"), c[4]);
    EXPECT_EQ(shown_value(cap, "Number of CATV ports"), c[5]);
    EXPECT_EQ(shown_value(cap, "Number of ETH ports"),
              std::to_string(std::stoi(c[6]) + std::stoi(c[7])) + "(" + c[7] + "FE+" + c[6] +
                  "GE)");
    EXPECT_EQ(shown_value(cap, "Number of uplink queues"), c[8]);
    EXPECT_EQ(shown_value(cap, "Number of downlink queues"), c[9]);
    EXPECT_EQ(shown_value(cap, "MAX number of downlink queues"), c[10]);
    EXPECT_EQ(shown_value(cap, "Number of LLID"), c[11]);
    EXPECT_EQ(shown_value(cap, "Number of wifi ports"), c[12]);
    EXPECT_EQ(shown_value(cap, "MAX number of uplink queues"), c[14]);
    auto base = words(lines_of(ask(668, {"pon0/1"}).text).at(0), ',');
    EXPECT_EQ(std::vector<std::string>(c.begin(), c.begin() + 8), base);

    // The list's distance and type.
    auto row = words(lines_of(s.out[3]).at(3), ' ');
    ASSERT_GE(row.size(), 4u) << s.out[3];
    auto list = words(lines_of(ask(665, {"pon0/1"}).text).at(0), ',');
    EXPECT_EQ(row[3], list.at(8)) << "distance";
    EXPECT_EQ(row[2], c[3]) << "type";
}

} // namespace

namespace {

TEST_F(WebService, TextsThatWouldNotReadBackAreRefused) {
    auto s = box.cli({"configure terminal", "interface pon0/1", "ont authmode adaptive",
                      "ont add 1 mac-auth 0011.2233.4401"});
    ASSERT_TRUE(s.ok) << s.transcript;
    const struct {
        uint16_t code;
        std::vector<std::string> args;
        bool taken;
    } cases[] = {
        // Descriptions: one word of at most 64 bytes, no control byte.
        {687, {"pon0/1", "1", "a\n shutdown"}, false},
        {687, {"pon0/1", "1", "two words"}, false},
        {687, {"pon0/1", "1", "cr\r"}, false},
        {687, {"pon0/1", "1", ""}, false},
        {687, {"pon0/1", "1", std::string(65, 'd')}, false},
        {687, {"pon0/1", "1", "web!desc?"}, true},
        {687, {"pon0/1", "1", "web!desc?"}, true},
        // LOIDs and passwords: no edge character at either end.
        {701, {"pon0/1", "3", "!loid", "pw", "0", "0"}, false},
        {701, {"pon0/1", "3", "loid?", "pw", "0", "0"}, false},
        {701, {"pon0/1", "3", "loid", ".pw", "0", "0"}, false},
        {701, {"pon0/1", "3", "lo\x01id", "pw", "0", "0"}, false},
        {715, {"pon0/1", "lo id", "pw"}, false},
        {715, {"pon0/1", "loid", "pw;"}, false},
        {701, {"pon0/1", "3", "in!si?de", "p@s#s", "0", "0"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + join(c.args));
        auto r = ask(c.code, c.args);
        if (c.taken)
            EXPECT_EQ(0, r.status) << r.text;
        else
            EXPECT_NE(0, r.status) << r.text;
    }
    e2e::SavedRestart rt = e2e::write_and_restart(box);
    ASSERT_FALSE(HasFatalFailure());
    const std::string &before = rt.before;
    EXPECT_NE(std::string::npos, before.find(" ont description 1 web!desc?\n")) << before;
    EXPECT_NE(std::string::npos, before.find(" ont add 3 loid-auth in!si?de password-auth p@s#s"))
        << before;
    EXPECT_EQ(std::string::npos, before.find("shutdown")) << before;
    EXPECT_EQ(rt.after, before);
    EXPECT_EQ(rt.refused, "");
}

} // namespace
