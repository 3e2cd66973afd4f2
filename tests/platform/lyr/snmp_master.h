// Test fixture: Debian's snmpd as the AgentX master on a private Unix socket and a private UDP
// port, and the net-snmp command-line tools against it.
#ifndef PON_TESTS_PLATFORM_LYR_SNMP_MASTER_H
#define PON_TESTS_PLATFORM_LYR_SNMP_MASTER_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace snmptest {

// A UDP port that was free a moment ago (snmpd takes no descriptor from us).
inline int free_udp_port() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t l = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &l);
    close(s);
    return ntohs(a.sin_port);
}

// Runs a shell command, returns its standard output and error.
inline std::string run(const std::string &cmd) {
    std::string out;
    FILE *p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

struct Master {
    std::string dir, socket_path;
    int port = 0;
    pid_t pid = -1;
    std::string extra; // more configuration lines

    // Starts snmpd with its AgentX socket at socket_path (the directory must exist).
    bool start(const std::string &private_dir, const std::string &agentx_path) {
        dir = private_dir;
        socket_path = agentx_path;
        port = free_udp_port();
        return restart();
    }
    // Starts it again on the same socket and port.
    bool restart() {
        std::string conf = dir + "/snmpd.conf";
        std::ofstream f(conf);
        f << "agentaddress udp:127.0.0.1:" << port << "\n"
          << "master agentx\n"
          << "agentXSocket " << socket_path << "\n"
          << "agentXPerms 0600 0700\n"
          << "agentXTimeout 10\n"
          << "rwcommunity testrw 127.0.0.1\n"
          << extra;
        f.close();
        // snmpd and the tools keep their files here, not in /var/lib/snmp.
        setenv("SNMP_PERSISTENT_DIR", dir.c_str(), 1);
        pid = fork();
        if (pid == 0) {
            std::string log = dir + "/snmpd.log";
            execl("/usr/sbin/snmpd", "snmpd", "-f", "-C", "-c", conf.c_str(), "-Lf", log.c_str(),
                  "-M", "/nonexistent", "-m", "", static_cast<char *>(nullptr));
            _exit(127);
        }
        if (pid <= 0) return false;
        // Ready once its AgentX socket is there.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (access(socket_path.c_str(), F_OK) != 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int st;
            waitpid(pid, &st, 0);
            pid = -1;
        }
    }
    std::string tool(const std::string &prog, const std::string &args) const {
        return run(prog + " -v2c -c testrw -On -r 0 -t 5 -M /nonexistent -m '' udp:127.0.0.1:" +
                   std::to_string(port) + " " + args);
    }
    std::string get(const std::string &oid) const { return tool("snmpget", oid); }
    std::string walk(const std::string &oid) const { return tool("snmpwalk", oid); }
    std::string set(const std::string &args) const { return tool("snmpset", args); }
    // Polls a GET until its answer contains want; false at the deadline.
    bool wait_for(const std::string &oid, const std::string &want, int seconds = 30) const {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (get(oid).find(want) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }
};

} // namespace snmptest

#endif
