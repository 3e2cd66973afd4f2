// The PON query client against the stand-in service and against peers that misbehave: a silent
// one, one that closes, one that answers too much.
#include "mgmt/pon_snmp_frame.h"
#include "sim/pon2700/pon2700.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Makes the next exchange dial a given port. The tests share two pieces of process state,
// PON_SNMP_PEER_PORT and the client's global sock_to_snmp, so each peer has to be listening before
// its port is passed here. Changing the variable alone would leave an open connection in use;
// closing the socket and storing -1 forces a new connect. Tests that want the client to find out
// for itself that its connection is dead set the variable directly instead.
void use_port(int port) {
    setenv("PON_SNMP_PEER_PORT", std::to_string(port).c_str(), 1);
    if (sock_to_snmp >= 0) close(sock_to_snmp);
    sock_to_snmp = -1;
}

// A peer that accepts and then behaves as told for every command it reads.
struct RawPeer {
    // SILENT reads commands and drops them, CLOSE hangs up once a command has arrived rather than
    // at accept, FLOOD sends 300 bytes with no terminator, and TWO_REPLIES sends two complete
    // replies in one send.
    enum Mode { SILENT, CLOSE, FLOOD, TWO_REPLIES } mode;
    int fd = -1, port = 0;
    std::atomic<int> accepted{0};
    std::atomic<bool> stop{false};
    std::thread t;
    explicit RawPeer(Mode m) : mode(m) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t l = sizeof a;
        // Port 0 lets the kernel pick a free port, which getsockname then reads back.
        bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        listen(fd, 8);
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &l);
        port = ntohs(a.sin_port);
        // Started last, since the loop uses the listening descriptor straight away.
        t = std::thread([this] { loop(); });
    }
    ~RawPeer() {
        // The loop sees the flag within one 50 ms poll; joining before the close keeps the
        // descriptor valid for as long as the thread polls it.
        stop = true;
        t.join();
        close(fd);
    }
    void loop() {
        std::vector<int> conns;
        while (!stop) {
            // Rebuilt every round from conns. Entry 0 is the listener, and because p is a copy,
            // erasing from conns below does not disturb the walk over it. A connection accepted in
            // this round is first polled in the next.
            std::vector<pollfd> p{{fd, POLLIN, 0}};
            for (int c : conns) p.push_back({c, POLLIN, 0});
            if (poll(p.data(), p.size(), 50) <= 0) continue;
            if (p[0].revents) {
                conns.push_back(accept(fd, nullptr, nullptr));
                ++accepted;
            }
            for (size_t i = 1; i < p.size(); ++i) {
                if (!p[i].revents) continue;
                char buf[256];
                ssize_t n = read(p[i].fd, buf, sizeof buf);
                if (n <= 0 || mode == CLOSE) {
                    close(p[i].fd);
                    std::erase(conns, p[i].fd);
                    continue;
                }
                if (mode == FLOOD) {
                    std::string junk(300, 'x');
                    send(p[i].fd, junk.data(), junk.size(), MSG_NOSIGNAL);
                } else if (mode == TWO_REPLIES) {
                    // Each reply is its text followed by four zero bytes. The literal is split
                    // because \0 directly followed by 2 would be read as the single octal escape
                    // \02.
                    static const char two[] = "1\0\0\0\0"
                                              "2\0\0\0\0";
                    // The literal's own trailing zero is left out, so 10 bytes go out: two replies
                    // of 5.
                    send(p[i].fd, two, sizeof two - 1, MSG_NOSIGNAL);
                }
            }
        }
        for (int c : conns) close(c);
    }
};

long ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 t0)
        .count();
}

TEST(SnmpClient, AnswersTheTwoCommandsFromTheTable) {
    pon2700::Table t;
    t.ports[2].present = false; // port 3
    t.ports[4].columns[22] = "east";
    pon2700::Server s(t);
    ASSERT_TRUE(s.start());
    use_port(s.port());
    ASSERT_EQ(connect_snmp_socket(), 0);
    ASSERT_GE(sock_to_snmp, 0);

    char buf[64];
    struct {
        int column, pon, exact;
        // With exact 0 the lookup moves on to the next port present: 2 gives 4 because port 3 is
        // absent, 0 gives 1, and 8 gives "0" as none follows. With exact 1 the absent port 3 gives
        // "no". Column 22 finds ports[4] under pon 4, so there pon counts from 0, while in column
        // 0 it counts from 1.
        const char *want;
    } lookups[] = {
        {0, 1, 1, "1"}, {0, 3, 1, "no"},    {0, 2, 0, "4"},  {0, 0, 0, "1"},
        {0, 8, 0, "0"}, {22, 4, 1, "east"}, {15, 0, 1, "2"},
    };
    for (auto &l : lookups) {
        // The return value is 0 even for an absent port; only the text in buf tells the cases
        // apart.
        EXPECT_EQ(snmp_pon_interface_lookup(l.column, l.pon, l.exact, buf, sizeof buf), 0);
        EXPECT_STREQ(buf, l.want) << l.column << " " << l.pon << " " << l.exact;
    }
    EXPECT_EQ(snmp_pon_interface_set(17, 1, 2, 1024, buf, sizeof buf), 0);
    EXPECT_EQ(snmp_pon_interface_lookup(17, 1, 1, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "1024");

    // Exchange results: a "show" answered by the four bytes alone is 2; a status byte is passed on.
    EXPECT_EQ(send_cmd_rcv_snmp("show nothing", buf, sizeof buf), 2);
    EXPECT_EQ(send_cmd_rcv_snmp("set snmp pon information 9 1 6 1", buf, sizeof buf), 1);
    EXPECT_EQ(send_cmd_rcv_snmp("show snmp pon lookup 1 1 0", buf, sizeof buf), 0);
    EXPECT_EQ(s.connections(), 1); // one connection kept for every exchange
}

// No peer is set up here: the refusals must come without any answer. The lookup and set wrappers
// report -1, the raw exchange 255.
TEST(SnmpClient, RefusesMissingAndTooSmallBuffers) {
    testing::internal::CaptureStdout();
    char buf[8];
    EXPECT_EQ(snmp_pon_interface_lookup(0, 1, 1, nullptr, 8), -1);
    EXPECT_EQ(snmp_pon_interface_set(6, 1, 0, 1, nullptr, 8), -1);
    EXPECT_EQ(send_cmd_rcv_snmp(nullptr, buf, sizeof buf), 255);
    EXPECT_EQ(send_cmd_rcv_snmp("show snmp pon lookup 1 1 0", buf, 3), 255);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("\nbuf is too little!\r\n"),
              std::string::npos);
}

TEST(SnmpClient, ASilentPeerCostsAtMostASecondAndIsReconnected) {
    RawPeer peer(RawPeer::SILENT);
    use_port(peer.port);
    // Filled beforehand so that the empty string checked below proves the failed lookup cleared
    // it.
    char buf[64] = "stale";
    testing::internal::CaptureStdout();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(snmp_pon_interface_lookup(0, 1, 1, buf, sizeof buf), 0);
    long took = ms_since(t0);
    std::string out = testing::internal::GetCapturedStdout();
    // A little under the one-second wait, to allow for timer rounding.
    EXPECT_GE(took, 900);
    EXPECT_LT(took, 5000); // bounded; generous for a loaded machine
    EXPECT_STREQ(buf, "");
    EXPECT_NE(out.find("\nselect set failed!\r\n"), std::string::npos);
    EXPECT_NE(out.find("\nsend snmp rcv error,rc = 255\n"), std::string::npos);
    EXPECT_EQ(sock_to_snmp, -1); // a late reply cannot answer the next command
    testing::internal::CaptureStdout();
    // Only the reconnect matters here, so the result is ignored. This lookup waits for a reply as
    // well, which gives the peer's thread time to count the second accept.
    snmp_pon_interface_lookup(0, 1, 1, buf, sizeof buf);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(peer.accepted, 2);
}

TEST(SnmpClient, EndOfFileEndsTheExchangeAndTheNextOneReconnects) {
    char buf[64];
    {
        RawPeer peer(RawPeer::CLOSE);
        use_port(peer.port);
        testing::internal::CaptureStdout();
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(send_cmd_rcv_snmp("show snmp pon lookup 1 1 0", buf, sizeof buf), 255);
        EXPECT_LT(ms_since(t0), 900); // ends at the close, not at the time-out
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(sock_to_snmp, -1);
    }
    pon2700::Server s;
    ASSERT_TRUE(s.start());
    // The socket is already -1 after the hang-up, so the variable is enough and the lookup has to
    // connect by itself.
    setenv("PON_SNMP_PEER_PORT", std::to_string(s.port()).c_str(), 1);
    EXPECT_EQ(snmp_pon_interface_lookup(0, 2, 1, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "2");
    // The service goes away between exchanges: the next one notices and connects again.
    s.stop();
    pon2700::Server s2;
    ASSERT_TRUE(s2.start());
    // use_port would reset the socket and hide what is tested: sock_to_snmp still refers to the
    // stopped service, and this one lookup must both detect that and fetch "5" from the new one.
    setenv("PON_SNMP_PEER_PORT", std::to_string(s2.port()).c_str(), 1);
    EXPECT_EQ(snmp_pon_interface_lookup(0, 5, 1, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "5");
}

TEST(SnmpClient, MalformedRepliesDropTheConnection) {
    char buf[64];
    {
        RawPeer peer(RawPeer::FLOOD);
        use_port(peer.port);
        // The 300 bytes overrun the 64-byte buffer without the four zero bytes that end a reply,
        // so the exchange fails and buf is left empty.
        EXPECT_EQ(send_cmd_rcv_snmp("show snmp pon lookup 1 1 0", buf, sizeof buf), 255);
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(sock_to_snmp, -1);
    }
    {
        // The second reply must not answer the next command.
        RawPeer peer(RawPeer::TWO_REPLIES);
        use_port(peer.port);
        // The first reply is complete, so the exchange succeeds with "1"; the surplus bytes cost
        // only the connection.
        EXPECT_EQ(send_cmd_rcv_snmp("show snmp pon lookup 1 1 0", buf, sizeof buf), 0);
        EXPECT_STREQ(buf, "1");
        EXPECT_EQ(sock_to_snmp, -1);
    }
}

TEST(SnmpClient, WithoutAPeerEveryLookupFindsNoRowAndTriesToConnect) {
    RawPeer gone(RawPeer::CLOSE);
    int port = gone.port;
    close(gone.fd); // nothing listens there any more
    gone.fd = socket(AF_INET, SOCK_STREAM, 0);
    use_port(port);
    char buf[64] = "x";
    testing::internal::CaptureStdout();
    // The second pass shows that a failed connect leaves the client in the same state, ready to
    // try again.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(snmp_pon_interface_lookup(0, 1, 0, buf, sizeof buf), 0);
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(sock_to_snmp, -1);
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\nwrite failed!cmd = [show snmp pon lookup 1 0 0]\r\n"), std::string::npos);
}

} // namespace
