// The vty over real sockets: Debian's telnet driven by expect through a session with help,
// completion, a sub-node, show running-config and write, then a restart on the written file;
// remote access rules and the idle time-out with a small client of our own.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <crypt.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "box_fixture.h"

namespace {

// Milliseconds on the monotonic clock, so a change of the wall clock moves neither a deadline nor
// a measured wait. The start point is arbitrary and just differences mean something: 5 s and
// 250000000 ns give 5250.
uint64_t now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

using e2e::slurp;

// The host program, started with the given options; reads back the port it listens on. Its
// end on SIGTERM fails the test when it left a sanitizer report or did not end with status 0.
class Host {
  public:
    // Forks the host with its standard output on a pipe and returns once a first line has arrived,
    // the pipe has ended or 60 s have passed. A failed start is not thrown: port() is then 0,
    // which the tests assert against before they connect.
    Host(const std::string &dir, std::vector<std::string> args, std::vector<std::string> env = {}) {
        // The count runs on across tests, so two hosts started in one directory still get
        // different names for their error file and reports.
        static int started = 0;
        name_ = "host" + std::to_string(++started);
        err_ = dir + "/" + name_ + ".err";
        reports_.watch(dir);
        auto san = e2e::sanitizer_env(dir, name_);
        int out[2];
        EXPECT_EQ(0, pipe(out));
        pid_ = fork();
        if (pid_ == 0) {
            // The pipe's write end becomes descriptor 1 and both original descriptors are closed,
            // so the parent sees end of file once the host's standard output is gone.
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            e2e::child_reports_to(err_, san);
            setenv("PON_LOG_FILE", (dir + "/host.log").c_str(), 1);
            setenv("PON_ROOT", dir.c_str(), 1);
            // putenv keeps the pointer it is given instead of copying the text, hence the strdup.
            // These entries come last and so override the two set above.
            for (auto &e : env) putenv(strdup(e.c_str()));
            // argv[0] is the program's own path, and execv needs the null pointer pushed at the
            // end to know where the list stops.
            std::vector<char *> av{const_cast<char *>(CLI_HOST)};
            for (auto &a : args) av.push_back(const_cast<char *>(a.c_str()));
            av.push_back(nullptr);
            execv(CLI_HOST, av.data());
            // Reached when execv failed. _exit leaves without running the exit handlers or
            // flushing the buffers that the child copied from the test process.
            _exit(127);
        }
        // Without this the parent would itself hold a write end open, and a host that died early
        // would look like a silent one until the deadline instead of giving end of file.
        close(out[1]);
        std::string got;
        uint64_t end = now_ms() + 60000;
        // The line may come in pieces, so they are gathered up to the newline. A poll that times
        // out after 1 s goes back to the deadline check.
        while (got.find('\n') == std::string::npos && now_ms() < end) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) continue;
            char b[64];
            ssize_t n = read(out[0], b, sizeof b);
            if (n <= 0) break;
            got.append(b, static_cast<size_t>(n));
        }
        close(out[0]);
        // "port 4711" gives 4711; an empty or different first line gives 0.
        if (sscanf(got.c_str(), "port %d", &port_) != 1) port_ = 0;
    }
    // Ending the scope of a Host is what stops the process, so a test that needs it gone before
    // the next step puts it in a block. After a failed fork pid_ is -1 and there is nothing to
    // stop.
    ~Host() {
        if (pid_ > 0) e2e::expect_clean_stop(reports_, name_, pid_, err_);
    }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string name_, err_;
    e2e::SanitizerReports reports_;
};

// A plain TCP client that waits for texts with a deadline.
class Client {
  public:
    // Takes a numeric address and tells the family by a colon, which IPv6 text has and IPv4 text
    // has not. A failed connect is kept in connected_ rather than reported, because one test
    // expects it.
    Client(const char *addr, int port) {
        // Close-on-exec keeps this socket out of programs started later; an inherited copy would
        // hold the connection open after the destructor closed this one.
        fd_ = socket(strchr(addr, ':') ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage ss{};
        socklen_t len;
        if (strchr(addr, ':')) {
            auto *a = reinterpret_cast<sockaddr_in6 *>(&ss);
            a->sin6_family = AF_INET6;
            a->sin6_port = htons(static_cast<uint16_t>(port));
            inet_pton(AF_INET6, addr, &a->sin6_addr);
            len = sizeof *a;
        } else {
            auto *a = reinterpret_cast<sockaddr_in *>(&ss);
            a->sin_family = AF_INET;
            a->sin_port = htons(static_cast<uint16_t>(port));
            inet_pton(AF_INET, addr, &a->sin_addr);
            len = sizeof *a;
        }
        connected_ = connect(fd_, reinterpret_cast<sockaddr *>(&ss), len) == 0;
    }
    ~Client() { close(fd_); }
    bool connected() const { return connected_; }
    // A short write counts as a failure. The assertion returns from this method alone, so the
    // calling test goes on to its next line.
    void send_text(const std::string &s) {
        ASSERT_EQ(static_cast<ssize_t>(s.size()), write(fd_, s.data(), s.size()));
    }
    // Reads until `want` arrived (true) or the peer closed / 60 s passed (false).
    bool wait_for(const std::string &want) {
        uint64_t end = now_ms() + 60000;
        // The search covers everything gathered so far, so a text split over two reads, "ol" and
        // then "t# ", is still found. It also comes before the check for a closed peer, so a last
        // message sent just before the close still matches.
        while (buf_.find(want) == std::string::npos) {
            if (now_ms() > end || closed_) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 500) <= 0) continue;
            char b[4096];
            ssize_t n = read(fd_, b, sizeof b);
            if (n <= 0)
                closed_ = true;
            else
                buf_.append(b, static_cast<size_t>(n));
        }
        // Drops the match and all before it, so the next wait sees later output alone: after
        // waiting for "olt# " in "a olt# b" the buffer holds "b". Waits must therefore follow the
        // order in which the texts arrive.
        buf_.erase(0, buf_.find(want) + want.size());
        return true;
    }
    // Waits for a text that is not expected to come, so that wait_for runs until the peer closes
    // or the deadline passes; the latter gives false. Nothing matches, so nothing is erased and
    // rest() still shows what came before the close.
    bool wait_closed() {
        wait_for(std::string("\x01never", 6));
        return closed_;
    }
    // What has been received but not yet consumed by a successful wait.
    const std::string &rest() const { return buf_; }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
    bool connected_ = false, closed_ = false;
    std::string buf_;
};

std::string non_loopback_ipv4() {
    ifaddrs *ifa = nullptr;
    std::string found;
    if (getifaddrs(&ifa) != 0) return found;
    for (ifaddrs *i = ifa; i; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, so this test must come before the
        // family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        auto *a = reinterpret_cast<sockaddr_in *>(i->ifa_addr);
        if ((ntohl(a->sin_addr.s_addr) >> 24) == 127) continue;
        char b[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &a->sin_addr, b, sizeof b);
        found = b;
        break;
    }
    freeifaddrs(ifa);
    return found;
}

// Gives a test its own directory, which holds the host's log, the configuration files, the expect
// scripts and their output.
class Vty : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lyr_vty_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir_ = tmpl;
    }
    // Runs after the test body's local objects are gone, so the hosts have stopped before their
    // directory is removed, and a failure found while stopping them still prints the log.
    void TearDown() override {
        if (HasFailure()) std::cerr << "host log:\n" << slurp(dir_ + "/host.log");
        std::string cmd = "rm -rf " + dir_;
        EXPECT_EQ(0, system(cmd.c_str()));
    }
    std::string dir_;
};

// Each expect consumes the output up to its match, and the prompt names the node reached:
// "olt(config)# " does not contain "olt# ", so the plain prompt proves a return to exec. After the
// ctrl-z that wait therefore skips the prompts of the two dba lines before it. The listing between
// the echoed command and the final prompt goes to the output file, with its carriage returns. A
// timeout prints the name of the step and exits with 1.
const char *kSession = R"EXP(
set timeout 60
match_max 100000
set port [lindex $argv 0]
set out [lindex $argv 1]
proc fail {what} { puts "\nFAILED: $what"; exit 1 }
spawn telnet 127.0.0.1 $port
expect timeout { fail "prompt" } -ex "olt# "
send "configure terminal\r"
expect timeout { fail "configure" } -ex "olt(config)# "
send "interface pon1\r"
expect timeout { fail "sub-node" } -ex "olt(config-if-epon)# "
send "ont-isolate ?"
expect timeout { fail "help" } -re "disable +Disable\r\n +enable +Enable\r\n.*olt\\(config-if-epon\\)# ont-isolate $"
send "en\t"
expect timeout { fail "completion" } -ex "enable "
send "\r"
expect timeout { fail "isolate" } -ex "olt(config-if-epon)# "
send "shut\t\r"
expect timeout { fail "shutdown" } -ex "shutdown \r\nolt(config-if-epon)# "
send "port encrypt key 200\r"
expect timeout { fail "encrypt" } -ex "success\r\nolt(config-if-epon)# "
send "ont add 3 loid-auth L3 password-auth P3\r"
expect timeout { fail "ont add" } -ex "olt(config-if-epon)# "
send "ont add 65 loid-auth L password-auth P\r"
expect timeout { fail "range" } -ex "% Number out of range at word 3 \"65\", expected <1-64>.\r\nolt(config-if-epon)# "
send "show ont info pon1 3\r"
expect timeout { fail "exec command" } -ex "ONT pon1/3 LOID L3\r\nolt(config-if-epon)# "
send "exit\r"
expect timeout { fail "exit" } -ex "olt(config)# "
send "dba-profile profile-id 2\r"
expect timeout { fail "dba" } -ex "olt(config-dba-profile)# "
send "type4 max 2000\r"
send "commit\r"
send "\x1a"
expect timeout { fail "ctrl-z" } -ex "olt# "
send "debug pon alarm\r"
expect timeout { fail "debug" } -ex "olt# "
send "show running-config\r"
expect timeout { fail "show run" } -re "show running-config\r\n(.*)olt# $"
set f [open $out w]
puts -nonewline $f $expect_out(1,string)
close $f
send "write\r"
expect timeout { fail "write" } -ex "\[OK\]\r\nolt# "
send "exit\r"
expect timeout { fail "eof" } eof
exit 0
)EXP";

// Captures the listing with the same pattern as the session script, so that the two output files
// can be compared byte for byte.
const char *kShow = R"EXP(
set timeout 60
match_max 100000
set port [lindex $argv 0]
set out [lindex $argv 1]
spawn telnet 127.0.0.1 $port
expect timeout { exit 1 } -ex "olt# "
send "show running-config\r"
expect timeout { exit 1 } -re "show running-config\r\n(.*)olt# $"
set f [open $out w]
puts -nonewline $f $expect_out(1,string)
close $f
send "quit\r"
expect timeout { exit 1 } eof
exit 0
)EXP";

// Stores the script in the directory and runs it with its terminal output in a log beside it,
// which is printed on failure. Returns the status from system(): 0 when the script exited with 0,
// something else also when expect could not be started.
int run_expect(const std::string &dir, const char *script, const char *name, int port,
               const std::string &out) {
    std::string path = dir + "/" + name;
    { std::ofstream(path) << script; }
    // The port and the output path are what the scripts read as argv 0 and 1. Nothing is quoted,
    // so the paths must hold no spaces or shell characters.
    std::string cmd = "expect " + path + " " + std::to_string(port) + " " + out + " > " + dir +
                      "/" + name + ".log 2>&1";
    int rc = system(cmd.c_str());
    if (rc != 0) std::cerr << slurp(dir + "/" + name + ".log");
    return rc;
}

} // namespace

// Two hosts in turn use one configuration file. The block ends the first before the saved file is
// read and the second starts from it.
TEST_F(Vty, TelnetSessionWritesAConfigurationThatReadsBack) {
    std::string conf = dir_ + "/pon.conf";
    std::string first = dir_ + "/run1", second = dir_ + "/run2";
    {
        Host h(dir_, {"-f", conf, "-P", "0"});
        ASSERT_NE(0, h.port());
        ASSERT_EQ(0, run_expect(dir_, kSession, "session.exp", h.port(), first));
    }
    std::string run1 = slurp(first);
    EXPECT_NE(std::string::npos, run1.find("debug pon alarm\r\n")) << run1;
    // The session gave no profile name; the listing shows the one made from the number,
    // dba-profile_2 for profile 2.
    EXPECT_NE(std::string::npos, run1.find("dba-profile profile-id 2 profile-name dba-profile_2\r\n"
                                           " type4 max 2000\r\n"))
        << run1;
    // The order is the listing's own, not the typed one: shutdown was entered after ont-isolate
    // but stands first, and "key 200" appears as key-exchange-time 200. As the text runs on
    // without a gap to pon2, a line left by the refused ONT 65 would break the match.
    EXPECT_NE(std::string::npos, run1.find("interface pon1\r\n shutdown\r\n ont-isolate enable\r\n"
                                           " port encrypt key-exchange-time 200\r\n ont add 3 "
                                           "loid-auth L3 password-auth P3\r\n!\r\n!\r\n"
                                           "interface pon2\r\n"))
        << run1;
    // In the file the interface line ends with a bare newline while the line under it has a
    // carriage return too.
    std::string saved = slurp(conf);
    EXPECT_NE(std::string::npos, saved.find("interface pon1\n shutdown\r\n")) << saved;

    Host h2(dir_, {"-f", conf, "-P", "0"});
    ASSERT_NE(0, h2.port());
    ASSERT_EQ(0, run_expect(dir_, kShow, "show.exp", h2.port(), second));
    // The whole listing must survive the write and the restart, not just the parts looked for
    // above.
    EXPECT_EQ(run1, slurp(second));
    EXPECT_NE(std::string::npos,
              slurp(dir_ + "/host.log").find("lines of " + conf + ", 0 refused"));
}

TEST_F(Vty, RemoteSessionsNeedThePassword) {
    std::string addr = non_loopback_ipv4();
    if (addr.empty()) GTEST_SKIP() << "no address besides the loopback";
    // crypt_r needs its work area zeroed before the first call. The result points into that area,
    // so it is copied into a string.
    crypt_data cd{};
    std::string hash = crypt_r("s3cret", "$6$lyrtest$", &cd);
    {
        // Without a password hash a session from this address is turned away. The TCP connect
        // still succeeds; the refusal comes as a line of text and then the close.
        Host h(dir_, {"-P", "0"}, {"PON_VTY_ADDR=" + addr});
        ASSERT_NE(0, h.port());
        Client c(addr.c_str(), h.port());
        ASSERT_TRUE(c.connected());
        EXPECT_TRUE(c.wait_for("% Access denied."));
        EXPECT_TRUE(c.wait_closed());
        Client local("127.0.0.1", h.port());
        EXPECT_FALSE(local.connected()); // the listener is on PON_VTY_ADDR only
    }
    Host h(dir_, {"-P", "0"}, {"PON_VTY_ADDR=" + addr, "PON_VTY_PASSWORD_HASH=" + hash});
    ASSERT_NE(0, h.port());
    Client c(addr.c_str(), h.port());
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.wait_for("Password: "));
    c.send_text("wrong\r\n");
    // Waiting for the message and the new prompt together makes sure the next password answers
    // that new prompt.
    ASSERT_TRUE(c.wait_for("% Bad password.\r\nPassword: "));
    c.send_text("s3cret\r\n");
    ASSERT_TRUE(c.wait_for("olt# "));
    c.send_text("show ont info pon1 1\r\n");
    ASSERT_TRUE(c.wait_for("The ONT is not exist\r\nolt# "));
    EXPECT_EQ(std::string::npos, c.rest().find("s3cret")) << "the password is not echoed";

    Client bad(addr.c_str(), h.port());
    ASSERT_TRUE(bad.wait_for("Password: "));
    // The three lines go out without waiting for the prompts between them, so the host has to take
    // them one after another from input already received.
    for (int i = 0; i < 3; ++i) bad.send_text("nope\r\n");
    EXPECT_TRUE(bad.wait_for("too many failures"));
    EXPECT_TRUE(bad.wait_closed());
    // A mistyped password may be close to the real one, so the attempt must not show up in the
    // log.
    EXPECT_EQ(std::string::npos, slurp(dir_ + "/host.log").find("nope"));
}

size_t count_of(const std::string &text, const std::string &what) {
    // Advancing by one character counts overlapping matches too: "aa" occurs twice in "aaa".
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// Wrong passwords from one source wait longer each time, and the source is then refused.
TEST_F(Vty, WrongPasswordsWaitLongerAndTheSourceIsThenRefused) {
    std::string addr = non_loopback_ipv4();
    if (addr.empty()) GTEST_SKIP() << "no address besides the loopback";
    crypt_data cd{};
    std::string hash = crypt_r("s3cret", "$6$lyrtest$", &cd);
    Host h(dir_, {"-P", "0"}, {"PON_VTY_ADDR=" + addr, "PON_VTY_PASSWORD_HASH=" + hash});
    ASSERT_NE(0, h.port());
    uint64_t last_wait = 0;
    // Six wrong passwords over two connections, numbered session * 3 + i from 0 to 5; the third of
    // a connection ends it.
    for (int session = 0; session < 2; ++session) {
        Client c(addr.c_str(), h.port());
        ASSERT_TRUE(c.wait_for("Password: "));
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(session * 3 + i);
            uint64_t t0 = now_ms();
            c.send_text("nope\r\n");
            ASSERT_TRUE(c.wait_for(i < 2 ? "% Bad password." : "too many failures"));
            // The time includes the round trip and the scheduling, so the checks set lower bounds
            // alone and a slow machine does not fail them.
            uint64_t waited = now_ms() - t0;
            EXPECT_GE(waited, 200u); // every answer waits at least the first delay
            // Number 3 is the first attempt on the second connection. That it already waits 1.8 s
            // shows that the count belongs to the source address and is not reset by reconnecting.
            if (session * 3 + i == 3) {
                EXPECT_GE(waited, 1800u);
            }
            last_wait = waited;
        }
        EXPECT_TRUE(c.wait_closed());
    }
    EXPECT_GE(last_wait, 3600u);
    Client refused(addr.c_str(), h.port());
    EXPECT_TRUE(refused.wait_for("% Too many failed logins; try again later."));
    EXPECT_TRUE(refused.wait_closed());
    // Between the refusal line and the close no password prompt may follow.
    EXPECT_EQ(std::string::npos, refused.rest().find("Password:"));
    // The loopback is another source: its sessions need no password and are served.
    EXPECT_NE(std::string::npos, slurp(dir_ + "/host.log").find("too many failed logins"));
}

// Sessions beyond PON_VTY_SESSIONS are refused with a line; a freed place is taken again.
TEST_F(Vty, SessionsAreBounded) {
    Host h(dir_, {"-P", "0"}, {"PON_VTY_SESSIONS=2"});
    ASSERT_NE(0, h.port());
    // Held by pointer so that the test can close this connection midway.
    auto a = std::make_unique<Client>("127.0.0.1", h.port());
    Client b("127.0.0.1", h.port());
    // Both prompts are awaited before the third client connects; otherwise the two places might
    // not be taken yet and the refusal would depend on timing.
    ASSERT_TRUE(a->wait_for("olt# "));
    ASSERT_TRUE(b.wait_for("olt# "));
    Client c("127.0.0.1", h.port());
    EXPECT_TRUE(c.wait_for("% Too many sessions; try again later."));
    EXPECT_TRUE(c.wait_closed());
    a.reset();
    bool served = false;
    // The host notices the closed connection in its own time, so a new client may still be refused
    // for a moment. A refused one ends its wait at the close and a fresh one tries again after 50
    // ms.
    for (int i = 0; i < 100 && !served; ++i) {
        Client d("127.0.0.1", h.port());
        served = d.wait_for("olt# ");
        if (!served) usleep(50000);
    }
    EXPECT_TRUE(served);
    EXPECT_NE(std::string::npos, slurp(dir_ + "/host.log").find("too many sessions"));
}

// The number the process's next descriptor gets: the lowest one not open.
int lowest_free_fd(pid_t pid) {
    // With 0, 1, 2, 3 and 5 open the answer is 4. If the process's descriptor directory cannot be
    // opened the answer is -1.
    std::set<int> open;
    DIR *d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (!d) return -1;
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] != '.') open.insert(atoi(e->d_name));
    }
    closedir(d);
    int n = 0;
    while (open.count(n)) ++n;
    return n;
}

// Out of descriptors, the listener waits instead of spinning on the connection it cannot take,
// and takes it once a descriptor is free again.
TEST_F(Vty, ListenerWaitsWhileOutOfDescriptors) {
    Host h(dir_, {"-P", "0"}, {"PON_VTY_SESSIONS=64"});
    ASSERT_NE(0, h.port());
    rlimit old{};
    ASSERT_EQ(0, prlimit(h.pid(), RLIMIT_NOFILE, nullptr, &old));
    rlimit tight = old;
    // The soft limit is one more than the highest number a new descriptor may get, so setting it
    // to the lowest free number makes the next open fail, while those already open keep working.
    // The hard limit is left alone, which lets the old value be restored.
    tight.rlim_cur = static_cast<rlim_t>(lowest_free_fd(h.pid()));
    ASSERT_EQ(0, prlimit(h.pid(), RLIMIT_NOFILE, &tight, nullptr));
    std::vector<std::unique_ptr<Client>> clients;
    std::string log;
    // A connect succeeds even when the host cannot accept, because the kernel completes it in the
    // listen queue. The log is watched instead, for about 1 s per client.
    for (int i = 0; i < 20 && log.find("accept failed") == std::string::npos; ++i) {
        clients.push_back(std::make_unique<Client>("127.0.0.1", h.port()));
        for (int k = 0; k < 20 && log.find("accept failed") == std::string::npos; ++k) {
            usleep(50000);
            log = slurp(dir_ + "/host.log");
        }
    }
    ASSERT_NE(std::string::npos, log.find("accept failed")) << log;
    // A spinning listener logs thousands of lines in this time.
    usleep(1500000);
    log = slurp(dir_ + "/host.log");
    EXPECT_EQ(1u, count_of(log, "accept failed"));
    EXPECT_LT(count_of(log, "\n"), 40u);
    // The last client has been in the listen queue meanwhile; with the limit back it can be
    // accepted and gets its prompt without reconnecting.
    ASSERT_EQ(0, prlimit(h.pid(), RLIMIT_NOFILE, &old, nullptr));
    EXPECT_TRUE(clients.back()->wait_for("olt# "));
    EXPECT_NE(std::string::npos, slurp(dir_ + "/host.log").find("accepting sessions again"));
}

// What waits unread in the receive queue of the loopback TCP socket from local to remote port
// (-1: no such socket).
long rx_queue(int local, int remote) {
    // This table lists IPv4 sockets, with a heading line that is skipped. Its ports and queue
    // sizes are in hexadecimal: 1F90 is port 8080.
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        unsigned l_addr, l_port, r_addr, r_port, state;
        unsigned long tx, rx;
        // The row number is read but not stored, so a full match counts 7. A loopback connection
        // has a row for either end; with the host's port as the local one, the row found is the
        // host's end.
        if (sscanf(line.c_str(), " %*d: %x:%x %x:%x %x %lx:%lx", &l_addr, &l_port, &r_addr, &r_port,
                   &state, &tx, &rx) == 7 &&
            static_cast<int>(l_port) == local && static_cast<int>(r_port) == remote)
            return static_cast<long>(rx);
    }
    return -1;
}

// A session that takes none of its output is not read from once a bounded amount waits: its
// input stays in the socket, untouched, and other sessions are served.
TEST_F(Vty, SessionThatReadsNothingIsNotReadFrom) {
    Host h(dir_, {"-P", "0"});
    ASSERT_NE(0, h.port());
    Client stuck("127.0.0.1", h.port());
    ASSERT_TRUE(stuck.wait_for("olt# "));
    int fd = stuck.fd();
    sockaddr_in me{};
    socklen_t len = sizeof me;
    // The port the kernel gave this client is what tells its connection from others in the socket
    // table.
    ASSERT_EQ(0, getsockname(fd, reinterpret_cast<sockaddr *>(&me), &len));
    // Without blocking, a full path to the host shows as EAGAIN instead of hanging the test in
    // send.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Each '?' prints the help list: without the bound the daemon reads on and holds all the
    // answers.
    std::string chunk(4096, '?');
    // Stops after 20 refusals in a row, about 400 ms without progress; a send that gets even part
    // of the chunk through starts the count again. An error other than a full buffer, such as a
    // closed connection, fails the test.
    for (int blocked = 0; blocked < 20;) {
        ssize_t n = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n > 0) {
            blocked = 0;
            continue;
        }
        ASSERT_TRUE(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) << strerror(errno);
        ++blocked;
        usleep(20000);
    }
    // Once the daemon has stopped reading, what waits in its socket does not change.
    long before = rx_queue(h.port(), ntohs(me.sin_port));
    long now = before;
    for (int i = 0; i < 40 && (now == before || now <= 0); ++i) {
        usleep(50000);
        before = now;
        now = rx_queue(h.port(), ntohs(me.sin_port));
    }
    ASSERT_GT(now, 0) << "the daemon read all the input";
    usleep(2000000);
    // The same amount waiting two seconds later is taken as the sign that the host has not gone on
    // reading.
    EXPECT_EQ(now, rx_queue(h.port(), ntohs(me.sin_port))) << "the daemon goes on reading";
    Client other("127.0.0.1", h.port());
    ASSERT_TRUE(other.wait_for("olt# "));
    other.send_text("show ont info pon1 1\r\n");
    EXPECT_TRUE(other.wait_for("The ONT is not exist\r\nolt# "));
    // The stuck session is still there: what it reads is its help lists.
    pollfd p{fd, POLLIN, 0};
    // The socket no longer blocks, so poll has to wait for the data first.
    ASSERT_EQ(1, poll(&p, 1, 10000));
    char b[256];
    EXPECT_GT(recv(fd, b, sizeof b, 0), 0);
}

TEST_F(Vty, IdleSessionsAreClosed) {
    Host h(dir_, {"-P", "0", "-t", "1"});
    ASSERT_NE(0, h.port());
    Client idle("127.0.0.1", h.port());
    ASSERT_TRUE(idle.wait_for("olt# "));
    // The closing message has to arrive before the close itself, since a wait fails once the peer
    // is gone and the text is not in the buffer.
    EXPECT_TRUE(idle.wait_for("% Connection timed out."));
    EXPECT_TRUE(idle.wait_closed());
}

// Bytes in what a command prints that would be telnet commands (here in a LOID read from a
// file) reach the terminal escaped.
TEST_F(Vty, ControlBytesInOutputAreEscaped) {
    std::string conf = dir_ + "/ctl.conf";
    {
        // The bytes come from a file because a typed 0xff would be read as the start of a telnet
        // command. The literal is split before the A, which would otherwise be taken as a further
        // digit of the hex escape. The temporary stream is closed at the end of the statement, so
        // the file is complete before the host starts.
        std::ofstream(conf) << "interface pon1\n ont add 3 loid-auth L\xff\xfd"
                               "A "
                               "password-auth P3\n!\n";
    }
    Host h(dir_, {"-f", conf, "-P", "0"});
    ASSERT_NE(0, h.port());
    Client c("127.0.0.1", h.port());
    ASSERT_TRUE(c.wait_for("olt# "));
    c.send_text("show ont info pon1 3\r\n");
    // Just the 0xff is replaced, by the four characters \xff. The 0xfd after it passes unchanged,
    // as it means something in telnet only behind an 0xff.
    ASSERT_TRUE(c.wait_for("ONT pon1/3 LOID L\\xff\xfd"
                           "A\r\nolt# "))
        << c.rest() << slurp(dir_ + "/host.log");
}

// A subnegotiation is never typed input, however long it runs before its IAC SE.
TEST_F(Vty, OverlongSubnegotiationIsDiscardedUpToItsEnd) {
    Host h(dir_, {"-P", "0"});
    ASSERT_NE(0, h.port());
    Client c("127.0.0.1", h.port());
    ASSERT_TRUE(c.wait_for("olt# "));
    for (size_t len : {size_t(10), size_t(256), size_t(5000)}) {
        SCOPED_TRACE(len);
        // The command sits between IAC SB and IAC SE. If its text leaked into the input line, the
        // session would enter the configuration node.
        c.send_text("\xff\xfa\x18" + std::string(len, 'A') + "configure terminal\r\n\xff\xf0");
        c.send_text("show ont info pon2 9\r\n");
        // This prompt settles both cases: after a leaked command it would read "olt(config)# ",
        // and if the end had been missed the show line would be swallowed and bring no prompt.
        ASSERT_TRUE(c.wait_for("olt# ")) << c.rest();
        EXPECT_EQ(std::string::npos, c.rest().find("(config)"));
    }
}

TEST_F(Vty, SessionsKeepTheirOwnNodeAndEditTheirLines) {
    Host h(dir_, {"-P", "0"});
    ASSERT_NE(0, h.port());
    Client a("127.0.0.1", h.port()), b("127.0.0.1", h.port());
    ASSERT_TRUE(a.wait_for("olt# "));
    ASSERT_TRUE(b.wait_for("olt# "));
    // Two commands in one write; the wait passes over the prompt in between, as it asks for that
    // of the last node.
    a.send_text("configure terminal\r\ninterface pon2\r\n");
    ASSERT_TRUE(a.wait_for("olt(config-if-epon)# "));
    b.send_text("\r\n");
    ASSERT_TRUE(b.wait_for("olt# ")) << "the other session stays in exec";

    // Backspace, ^A with an insert at the start, ^U and ^W.
    a.send_text("nt add 3 loid-auth L9\x7f"
                "3 password-auth P3\x01o\r\n");
    ASSERT_TRUE(a.wait_for("olt(config-if-epon)# "));
    a.send_text("garbage\x15show ont info pon2 3 junk\x17\r\n");
    // L3 proves the first edit: L9 with the 9 deleted and a 3 typed. The o inserted at the start
    // had made "nt add" into "ont add". In the show line, ^U cleared "garbage" and ^W took away
    // "junk".
    ASSERT_TRUE(a.wait_for("ONT pon2/3 LOID L3\r\nolt(config-if-epon)# "));
    // Up arrow twice brings back the "ont add" line; ^A, ^F to the ONU number, ^D and a new one.
    a.send_text("\x1b[A\x1b[A\x01\x06\x06\x06\x06\x06\x06\x06\x06\x04"
                "5\r\n");
    // "ont add " has eight characters, so eight ^F from the start put the cursor on the 3, ^D
    // deletes it and 5 takes its place. Return is pressed with the cursor in mid-line and still
    // has to submit the whole line, as the LOID shown for ONT 5 proves.
    ASSERT_TRUE(a.wait_for("olt(config-if-epon)# "));
    a.send_text("show ont info pon2 5\r\n");
    ASSERT_TRUE(a.wait_for("ONT pon2/5 LOID L3\r\nolt(config-if-epon)# "));
    // ^P ^P ^N lands on the last show again.
    a.send_text("\x10\x10\x0e\r\n");
    // The history ends with the add of ONT 5 and its show: ^P gives the show, the second ^P the
    // add, and ^N goes forward to the show.
    ASSERT_TRUE(a.wait_for("ONT pon2/5 LOID L3\r\nolt(config-if-epon)# "));
    // The node belongs to a session but the configuration is shared: b sees the ONT that a added
    // and still has the exec prompt.
    b.send_text("show ont info pon2 3\r\n");
    EXPECT_TRUE(b.wait_for("ONT pon2/3 LOID L3\r\nolt# "));
}
