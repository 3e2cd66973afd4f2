// Mutated telnet byte streams (negotiation, subnegotiation, escape sequences, control keys,
// lines) into sessions of the vty host over TCP; the host must serve a normal session after
// every batch, and end cleanly (no sanitizer report, status 0) on SIGTERM. Bounds and settings:
// mutate.h.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "box_fixture.h"
#include "mutate.h"

namespace {

int connect_to(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads until `want` arrived or ms passed.
bool wait_for(int fd, const std::string &want, int ms, std::string *got_out = nullptr) {
    std::string got;
    bool found = true;
    while (got.find(want) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        char b[4096];
        ssize_t n = poll(&p, 1, ms) <= 0 ? -1 : read(fd, b, sizeof b);
        if (n <= 0) {
            found = false;
            break;
        }
        got.append(b, size_t(n));
    }
    if (got_out) *got_out = got;
    return found;
}

// A new session gets its prompt. Sessions of inputs sent before may still hold every place
// when the host runs behind the client (a loaded machine): a session refused for that is tried
// again once they are done; a session the host took must prompt.
void expect_prompt(int port, const std::string &after) {
    for (int attempt = 0;; attempt++) {
        int fd = connect_to(port);
        ASSERT_GE(fd, 0) << "the host is gone " << after;
        std::string got;
        bool prompted = wait_for(fd, "olt# ", 30000, &got);
        close(fd);
        if (prompted) return;
        bool full = got.find("% Too many sessions") != std::string::npos;
        ASSERT_TRUE(full && attempt < 600) << "no prompt " << after << ": " << got;
        usleep(100 * 1000);
    }
}

TEST(Fuzz, TelnetSessions) {
    char tmpl[] = "/tmp/fuzz_telnet_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    std::string dir = tmpl;
    // The host's sanitizer reports and standard error, for the check of how it ended.
    e2e::SanitizerReports reports;
    reports.watch(dir);
    auto san = e2e::sanitizer_env(dir, "host");
    const std::string err = dir + "/host.err";
    int out[2];
    ASSERT_EQ(0, pipe(out));
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        e2e::child_reports_to(err, san);
        setenv("PON_ROOT", dir.c_str(), 1);
        setenv("PON_LOG_FILE", (dir + "/host.log").c_str(), 1);
        setenv("PON_VTY_SESSIONS", "64", 1);
        execl(CLI_HOST, CLI_HOST, "-P", "0", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char line[64] = {};
    FILE *f = fdopen(out[0], "r");
    ASSERT_NE(nullptr, fgets(line, sizeof line, f));
    fclose(f);
    int port = 0;
    ASSERT_EQ(1, sscanf(line, "port %d", &port));

    std::vector<fuzz::Bytes> seeds{
        "\xff\xfa\x18" + std::string(256, 'A') + "show board\r\n\xff\xf0",
        std::string("\xff\xfd\x01\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", 15) +
            "configure terminal\r\n",
        "configure terminal\r\ninterface pon1\r\nont add 3 loid-auth L3 password-auth P3\r\n",
        "show ont info pon1 3\r\n\x1b[A\x1b[B\x1b[C\x1b[D\x01\x05\x0b\x15\x17\r\n",
        std::string("ont-isolate ?en\t\r\n\x1a\x03\x04\x08\x7f\x0c\x0e\x10\r\0\n", 26),
        "\xff\xff\xff\xf1\xff\xfe\x22\xff\xfc\x03"
        "exit\r\n"};
    signal(SIGPIPE, SIG_IGN);
    uint64_t batch = 0;
    uint64_t runs = fuzz::run(seeds, 4096, [&](const fuzz::Bytes &in) {
        int fd = connect_to(port);
        ASSERT_GE(fd, 0);
        ssize_t w = send(fd, in.data(), in.size(), MSG_NOSIGNAL);
        (void)w;
        close(fd);
        if (++batch % 100 == 0) expect_prompt(port, "after input " + std::to_string(batch));
    });
    EXPECT_GT(runs, seeds.size());
    expect_prompt(port, "after the last input");
    EXPECT_EQ(0, waitpid(pid, nullptr, WNOHANG)) << "the host ended";
    e2e::expect_clean_stop(reports, "host", pid, err);
    std::string cmd = "rm -rf " + dir;
    EXPECT_EQ(0, system(cmd.c_str()));
}

} // namespace
