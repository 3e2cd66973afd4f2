// The log buffer keeps the latest records the log writes and shows them safe for a page; the
// syslog server setting takes address literals and ports only.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/lyr/log_services.h"

namespace {

// Checks two log services: the in-memory log buffer, by writing records through zlog and reading
// them back as web sample text, and the syslog server commands, by calling their handlers
// directly. sample() makes collect the cli's output function, so each formatted piece is appended
// to one string. The buffer outlives a single test, so the log tests clear it before they write.
__attribute__((format(printf, 2, 3))) int collect(void *out, const char *fmt, ...) {
    char b[2048];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(b, sizeof b, fmt, ap);
    va_end(ap);
    static_cast<std::string *>(out)->append(b);
    return n;
}

std::string sample() {
    std::string text;
    cli_context cli{};
    cli.out_func = collect;
    cli.out_val = &text;
    show_logging_web_sample(&cli, nullptr);
    return text;
}

int server(int (*f)(cli_context *, int, char **), const char *addr, const char *port) {
    char *argv[3] = {const_cast<char *>(addr), const_cast<char *>("portnum"),
                     const_cast<char *>(port)};
    return f(nullptr, 3, argv);
}

TEST(LogBuffer, KeepsTheLatestRecordsOfTheLog) {
    zlog_set_sink("/dev/null");
    clear_log_buf(nullptr, 0, nullptr);
    // Ten records more than the buffer holds push out 0 to 9, which leaves 10 as the oldest and
    // LOG_BUF_RECORDS + 9 as the newest.
    for (int i = 0; i < LOG_BUF_RECORDS + 10; ++i) zlog_info(nullptr, "record %d", i);
    std::string t = sample();
    // The newline in the pattern matters: without it, "record 9" would also match "record 90".
    EXPECT_EQ(std::string::npos, t.find("record 9\n"));
    EXPECT_NE(std::string::npos, t.find("INFO: record 10\n")) << "the oldest kept";
    EXPECT_NE(std::string::npos, t.find("record " + std::to_string(LOG_BUF_RECORDS + 9) + "\n"));
    int lines = 0;
    for (char c : t) lines += c == '\n';
    EXPECT_EQ(LOG_BUF_RECORDS, lines);
    clear_log_buf(nullptr, 0, nullptr);
    EXPECT_EQ("", sample());
}

TEST(LogBuffer, OutsideTextCannotLeaveItsPlaceInThePage) {
    clear_log_buf(nullptr, 0, nullptr);
    zlog_set_sink("/dev/null");
    zlog_warn(nullptr, "onu name <script>&\"'\tx");
    std::string t = sample();
    // Each unsafe character becomes one underscore, so the closing bracket, ampersand, two quotes
    // and tab give the five before the x.
    EXPECT_NE(std::string::npos, t.find("onu name _script_____x\n")) << t;
}

TEST(SyslogServer, TakesAddressLiteralsAndPortsOnly) {
    struct Case {
        const char *addr, *port;
        int rc;
    } cases[] = {
        {"192.0.2.1", "514", 0},
        {"2001:db8::1", "514", 0},
        {"host.example", "514", CLI_ERR_ADDRESS},
        {"192.0.2.1 ", "514", CLI_ERR_ADDRESS},
        {"192.0.2.1", "0", CLI_ERR_RANGE},
        {"192.0.2.1", "65536", CLI_ERR_RANGE},
        {"192.0.2.1", "51x", CLI_ERR_RANGE},
    };
    // The order of the rows matters: the refused ones after 2001:db8::1 must leave it in place for
    // the removal below.
    for (const Case &c : cases)
        EXPECT_EQ(c.rc, server(config_log_syslog_server, c.addr, c.port))
            << c.addr << " " << c.port;
    // The last one taken is the server; only it can be removed.
    EXPECT_EQ(CLI_ERR_NO_MATCH, server(no_config_log_syslog_server, "192.0.2.1", "514"));
    EXPECT_EQ(0, server(no_config_log_syslog_server, "2001:db8::1", "514"));
    EXPECT_EQ(CLI_ERR_NO_MATCH, server(no_config_log_syslog_server, "2001:db8::1", "514"));
}

} // namespace
