#include "platform/lyr/log_services.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <mutex>
#include <string>

namespace {

constexpr size_t kMaxRecord = 1024; // longer records are cut in the buffer and on the wire
constexpr int kFacilityUser = 1;

// Never destroyed: threads still log while exit() runs the static destructors.
std::mutex &g_mu = *new std::mutex;
std::deque<std::string> &g_buf = *new std::deque<std::string>;
int g_sock = -1;
sockaddr_storage g_server{};
socklen_t g_server_len = 0;

// The address and port of argv; false when either is not what it must be.
int parse_server(int argc, char **argv, sockaddr_storage *ss, socklen_t *len) {
    if (argc < 3 || !argv[0] || !argv[2] || strcmp(argv[1], "portnum") != 0)
        return CLI_ERR_INCOMPLETE;
    char *end = nullptr;
    long port = strtol(argv[2], &end, 10);
    if (!*argv[2] || *end || port < 1 || port > 65535) return CLI_ERR_RANGE;
    memset(ss, 0, sizeof *ss);
    auto *v4 = reinterpret_cast<sockaddr_in *>(ss);
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(ss);
    if (inet_pton(AF_INET, argv[0], &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(uint16_t(port));
        *len = sizeof *v4;
    } else if (inet_pton(AF_INET6, argv[0], &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(uint16_t(port));
        *len = sizeof *v6;
    } else {
        return CLI_ERR_ADDRESS;
    }
    return 0;
}

int severity(int priority) {
    return priority >= 0 && priority <= 7 ? priority : 7;
}

} // namespace

extern "C" {

void log_services_record(int priority, const char *text, size_t len) {
    if (len > kMaxRecord) len = kMaxRecord;
    std::lock_guard<std::mutex> lk(g_mu);
    g_buf.emplace_back(text, len);
    while (g_buf.size() > LOG_BUF_RECORDS) g_buf.pop_front();
    if (g_sock < 0) return;
    char msg[kMaxRecord + 32];
    int n = snprintf(msg, sizeof msg, "<%d>pon: %.*s", kFacilityUser * 8 + severity(priority),
                     int(len), text);
    if (n <= 0) return;
    // Never waits: a record the socket cannot take now is lost, not the caller's time.
    ssize_t w =
        sendto(g_sock, msg, size_t(n) < sizeof msg ? size_t(n) : sizeof msg - 1,
               MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&g_server), g_server_len);
    (void)w;
}

int config_log_syslog_server(struct cli_context *cli, int argc, char **argv) {
    sockaddr_storage ss;
    socklen_t len = 0;
    if (int rc = parse_server(argc, argv, &ss, &len)) return rc;
    int fd = socket(ss.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    std::lock_guard<std::mutex> lk(g_mu);
    if (g_sock >= 0) close(g_sock);
    g_sock = fd;
    g_server = ss;
    g_server_len = len;
    return 0;
}

int no_config_log_syslog_server(struct cli_context *cli, int argc, char **argv) {
    sockaddr_storage ss;
    socklen_t len = 0;
    if (int rc = parse_server(argc, argv, &ss, &len)) return rc;
    std::lock_guard<std::mutex> lk(g_mu);
    if (g_sock < 0 || len != g_server_len || memcmp(&ss, &g_server, len) != 0)
        return CLI_ERR_NO_MATCH;
    close(g_sock);
    g_sock = -1;
    g_server_len = 0;
    return 0;
}

int clear_log_buf(struct cli_context *cli, int argc, char **argv) {
    std::lock_guard<std::mutex> lk(g_mu);
    g_buf.clear();
    return 0;
}

int show_logging_web_sample(struct cli_context *cli, struct zlog *zl) {
    std::deque<std::string> copy;
    {
        std::lock_guard<std::mutex> lk(g_mu);
        copy = g_buf;
    }
    // Printed outside the lock: the output may log. Records carry text from outside the box
    // (names, descriptions), so what could leave its place in a page is replaced.
    for (std::string &r : copy) {
        for (char &c : r) {
            unsigned char u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7f || strchr("<>&\"'", c)) c = '_';
        }
        cli_out(cli, "%s\n", r.c_str());
    }
    return 0;
}

} // extern "C"
