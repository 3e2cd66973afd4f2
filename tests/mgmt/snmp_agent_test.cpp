// The sub-agent frame against a real master: pon_snmp_init connects the PON query client, roots
// the MIB at the enterprise number of the setting and registers the groups through their
// initialisers (the single-row OLT group answers here).
#include "mgmt/pon_snmp_frame.h"
#include "sim/pon2700/pon2700.h"
#include "tests/platform/lyr/snmp_master.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>
#include <future>
#include <string>
#include <thread>
#include <poll.h>
#include <sys/stat.h>

namespace {

TEST(SnmpFrame, InitConnectsTheClientAndRegistersUnderTheEnterpriseRoot) {
    char tmpl[] = "/tmp/snmpframeXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::string sock = dir + "/agentx";
    setenv("PON_ROOT", dir.c_str(), 1);
    setenv("PON_AGENTX_SOCKET", sock.c_str(), 1);
    setenv("PON_SNMP_ENTERPRISE", "55555", 1);
    pon2700::Server peer;
    ASSERT_TRUE(peer.start());
    setenv("PON_SNMP_PEER_PORT", std::to_string(peer.port()).c_str(), 1);
    // Traps reach this socket through the master.
    int traps = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in ta{};
    ta.sin_family = AF_INET;
    ta.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tl = sizeof ta;
    ASSERT_EQ(bind(traps, reinterpret_cast<sockaddr *>(&ta), sizeof ta), 0);
    getsockname(traps, reinterpret_cast<sockaddr *>(&ta), &tl);
    snmptest::Master master;
    master.extra = "trap2sink udp:127.0.0.1:" + std::to_string(ntohs(ta.sin_port)) + " testrw\n";
    ASSERT_TRUE(master.start(dir, sock));

    struct thread_master *tm = nullptr;
    std::promise<void> ready;
    std::thread loop([&] {
        memory_init(30);
        lyr_ctx *lc = lib_start();
        lc->master = tm = thread_master_create();
        pon_snmp_init(lc);
        ready.set_value();
        struct thread t;
        while (thread_fetch(tm, &t)) thread_call(&t);
    });
    ready.get_future().get();
    EXPECT_GE(sock_to_snmp, 0);
    EXPECT_EQ(peer.connections(), 1);

    const std::string g = ".1.3.6.1.4.1.55555.2.3.1.2";
    EXPECT_TRUE(master.wait_for(g + ".1.1.1.1", "INTEGER: 1")) << master.get(g + ".1.1.1.1");
    // The OLT group: each column once, at index 1; any one-part index answers a GET.
    std::string walk = master.walk(g);
    for (int c = 1; c <= 10; ++c) {
        std::string at = g + ".1.1." + std::to_string(c) + ".1 = ";
        EXPECT_NE(walk.find(at), std::string::npos) << c << "\n" << walk;
        EXPECT_EQ(walk.find(at), walk.rfind(at)) << c;
    }
    EXPECT_NE(walk.find(g + ".1.1.3.1 = STRING: \"Box OLT\""), std::string::npos) << walk;
    EXPECT_NE(walk.find(g + ".1.1.10.1 = INTEGER: 8"), std::string::npos) << walk;
    EXPECT_NE(master.get(g + ".1.1.3.7").find("Box OLT"), std::string::npos);
    EXPECT_NE(master.get(g + ".1.1.3.1.2").find("No Such Instance"), std::string::npos);
    // A placeholder group has no instance; its checked column refuses a string.
    EXPECT_EQ(master.walk(".1.3.6.1.4.1.55555.2.3.1.4").find(".2.3.1.4.1"), std::string::npos);
    EXPECT_NE(master.set(".1.3.6.1.4.1.55555.2.3.1.4.1.1.5.1 s x").find("wrongType"),
              std::string::npos);

    // Two alarm traps: the record's fields under the alarm prefix, the index growing by one.
    thread_add_event(
        tm,
        [](struct thread *) {
            pon_snmp_alarm a{"fiber cut", 17, 2, 3, 0};
            pon_snmp_trap(&a);
            pon_snmp_trap(&a);
            pon_snmp_trap(nullptr); // nothing sent
            return 0;
        },
        nullptr, 0);
    const std::string trap_oid("\x2b\x06\x01\x04\x01\x83\xb2\x03\x02\x02\x0b\x01\x01\x01", 14);
    const std::string index_var("\x0b\x01\x02\x01\x42\x01", 6);
    // The master sends its own notifications too (a cold start): pick ours out.
    std::vector<std::string> ours;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ours.size() < 2 && std::chrono::steady_clock::now() < end) {
        struct pollfd p = {traps, POLLIN, 0};
        if (poll(&p, 1, 1000) != 1) continue;
        char buf[2048];
        ssize_t n = recv(traps, buf, sizeof buf, 0);
        std::string pdu(buf, n > 0 ? static_cast<size_t>(n) : 0);
        if (pdu.find(trap_oid) != std::string::npos) ours.push_back(pdu);
    }
    ASSERT_EQ(ours.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(ours[i].find(index_var + static_cast<char>(i + 1)), std::string::npos) << i;
        EXPECT_NE(ours[i].find("fiber cut"), std::string::npos);
    }
    close(traps);

    thread_master_stop(tm);
    loop.join();
    master.stop();
    std::filesystem::remove_all(dir);
}

} // namespace
