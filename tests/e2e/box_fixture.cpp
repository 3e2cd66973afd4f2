/*
 * Runs the programs of an end-to-end test as child processes under a temporary root and turns how
 * they end into gtest failures. Starting a box writes its files, launches the nsm peer and the
 * board simulator, connects to the simulator's control socket, then launches pon and waits for its
 * vty prompt. Tests then drive pon through telnet sessions scripted with expect, and the simulator
 * through one-line requests. The root directory ties the parts together: output, logs and
 * sanitizer files there are named after the program, and the end-of-process checks find them by
 * that name. Stopping expects the signal to be sent first, then waits, reaps and collects reports.
 */
#include "box_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/lyr/lyr_sys.h"
#include "sim/boardsim/boardsim.h"

namespace e2e {

// A file that cannot be opened reads as an empty string, so a caller cannot tell missing from
// empty. The report and diagnostics code leans on this for files that may not exist yet.
std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Without PON_BUILD_DIR the path is relative to the current directory, so tests then have to run
// from the build tree.
std::string build_path(const std::string &rel) {
    const char *b = getenv("PON_BUILD_DIR");
    return std::string(b ? b : ".") + "/" + rel;
}

namespace {

// Truncates first, so a short session script leaves nothing behind of a longer one written to the
// same path before.
void write_file(const std::string &path, const std::string &s) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(s.data(), std::streamsize(s.size()));
}

// Drops every CR, not just those before a LF, so telnet's line ends compare equal to plain "\n".
std::string without_cr(const std::string &s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s)
        if (c != '\r') r += c;
    return r;
}

// Everything is prepared before fork(): the child of a threaded test only opens, duplicates and
// executes.
pid_t spawn(const std::string &root, const std::string &out, std::vector<std::string> argv,
            std::vector<std::pair<std::string, std::string>> env) {
    // PON_ROOT goes to the front and the sanitizer options to the back: the loop below keeps the
    // last setting of a name, so a caller may replace PON_ROOT. The sanitizer options are built
    // from the caller's own values, so putting them last loses none of these.
    env.insert(env.begin(), {"PON_ROOT", root});
    for (auto &e : sanitizer_env(root, out, env)) env.push_back(e);
    std::vector<std::string> vars;
    for (char **e = environ; *e; e++) {
        std::string v = *e;
        bool replaced = false;
        // A prefix test. The "=" is part of it, so that setting PON_ROOT does not also remove an
        // inherited variable whose name merely begins with PON_ROOT.
        for (auto &o : env) replaced |= v.rfind(o.first + "=", 0) == 0;
        if (!replaced) vars.push_back(v);
    }
    // The last setting of a name holds.
    for (size_t i = 0; i < env.size(); i++) {
        bool later = false;
        for (size_t j = i + 1; j < env.size(); j++) later |= env[j].first == env[i].first;
        if (!later) vars.push_back(env[i].first + "=" + env[i].second);
    }
    std::vector<char *> envp, args;
    // These pointers refer into the strings of vars and argv, so neither vector may change from
    // here until execve.
    for (auto &v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    for (auto &a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::string out_path = root + "/" + out + ".out", err_path = root + "/" + out + ".err";
    pid_t pid = fork();
    if (pid == 0) {
        // Appending lets a restarted program add to the output of its earlier run.
        // SanitizerReports::take_from counts on it when it resumes at the offset it reached last
        // time.
        int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(o, 1);
        dup2(e, 2);
        execve(args[0], args.data(), envp.data());
        // Reached only if execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, and 127 is the shell's status for a command that could not be
        // found.
        _exit(127);
    }
    // A failed fork gives -1, which Box::stop and Box::check_running take as no process.
    return pid;
}

constexpr int kStopMs = 30000; // bound on a program's end after SIGTERM

// The last lines of a text.
std::string tail(const std::string &text, size_t lines) {
    size_t at = text.size();
    // A final line end closes the last line and does not start another. For "a\nb\nc\n" and 2
    // lines, at begins at 5, passes the line ends at 3 and 1, and the result is "b\nc\n".
    if (at > 0 && text[at - 1] == '\n') at--;
    while (at > 0 && lines > 0)
        if (text[--at] == '\n') lines--;
    return text.substr(at == 0 ? 0 : at + 1);
}

// A sanitizer report cut to what tells the fault: its error and summary lines and the first
// frames of each stack, without the shadow memory map, at most kReportLines lines.
std::string trimmed(const std::string &report) {
    constexpr int kFrames = 12, kReportLines = 150;
    std::istringstream in(report);
    std::string out, line;
    int lines = 0, dropped = 0;
    bool shadow = false, cut = false;
    while (std::getline(in, line)) {
        // The shadow map has no end mark of its own, so skipping goes on until a line that begins
        // with "==". That line is then handled like any other.
        if (line.rfind("Shadow bytes around", 0) == 0) shadow = true;
        if (shadow) {
            if (line.rfind("==", 0) != 0) continue;
            shadow = false;
        }
        int frame = -1;
        // Frames 0 to 11 are kept. A run of deeper frames becomes a single "..." line, and cut
        // remembers that it has been written until a line that is no deep frame follows.
        if (sscanf(line.c_str(), " #%d ", &frame) == 1 && frame >= kFrames) {
            if (!cut && lines < kReportLines) {
                out += "    ...\n";
                lines++;
            }
            cut = true;
            continue;
        }
        cut = false;
        // Reading goes on past the bound just to count, so the note at the end can say how many
        // lines were left out. Deep frames are not in that number.
        if (lines >= kReportLines) {
            dropped++;
            continue;
        }
        out += line + "\n";
        lines++;
    }
    if (dropped) out += "... " + std::to_string(dropped) + " more lines\n";
    return out;
}

// Whether a sanitizer's file holds a report (not only a warning).
bool is_report(const std::string &text) {
    // UBSan's messages say "runtime error" without the "ERROR: " of the other sanitizers, hence
    // the separate test.
    return text.find("ERROR: ") != std::string::npos ||
           text.find("runtime error") != std::string::npos ||
           text.find("SUMMARY: ") != std::string::npos;
}

} // namespace

// Returns 0 when no port can be had. A port that is returned stays locked for the life of this
// process, so a box can stop pon and start it again on the same port.
uint16_t free_tcp_port() {
    // Below the kernel's ephemeral range, so no client socket of another test takes the port as
    // its own end while pon is still starting; a lock held until this process ends keeps every
    // other test process (of any build tree) off it.
    int low = 32768, high = 60999;
    if (FILE *f = fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (fscanf(f, "%d %d", &low, &high) != 2) low = 32768;
        fclose(f);
    }
    // With low at 32768, first is 24576 and span 8192, giving ports 24576 to 32767. If the
    // ephemeral range begins at 1024 or below, nothing is left under it and the result is 0.
    const int first = std::max(1024, low - 8192), span = low - first;
    if (span <= 0) return 0;
    const std::string dir = "/tmp/pon-e2e-ports";
    mkdir(dir.c_str(), 0777);
    // The mode given to mkdir is cut by the umask, so it is set again here. The sticky bit lets
    // different users share the directory without removing each other's lock files.
    chmod(dir.c_str(), 01777);
    static std::vector<int> held; // released when the process ends
    // Starting at a place taken from the pid spreads parallel test processes over the range. With
    // a span of 8192, pid 10000 starts at offset 1808, and the search wraps round from there.
    const int start = static_cast<int>(getpid() % span);
    for (int i = 0; i < span; i++) {
        const int port = first + (start + i) % span;
        // A flock belongs to the open file, and a descriptor inherited by an executed program
        // would keep it alive after this process ends. O_CLOEXEC prevents that.
        int lock =
            open((dir + "/" + std::to_string(port)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock < 0) continue;
        // Without waiting: a taken lock means the next port is tried. It also conflicts with a
        // lock this same process holds through another descriptor, so two boxes in one test get
        // different ports.
        if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
            close(lock);
            continue;
        }
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(static_cast<uint16_t>(port));
        // Bindable and nobody listening there, as pon will bind it (with SO_REUSEADDR).
        bool free =
            bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0 && listen(fd, 1) == 0;
        // The probe socket has to go before pon can bind the port. From here on the lock alone
        // keeps other test processes away.
        close(fd);
        if (free) {
            held.push_back(lock);
            return static_cast<uint16_t>(port);
        }
        // Something else uses this port. Closing the file gives up its lock, so the port can be
        // tried again later.
        close(lock);
    }
    return 0;
}

namespace {

// True once the vty sends a prompt (it answers only once the event loop runs).
bool vty_prompts(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    std::string got;
    if (connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0) {
        // A read gives up after 100 ms, so a vty that accepts but stays silent cannot hold the
        // loop much beyond its 500 ms. A timed-out read returns -1 and the loop goes on; 0 means
        // the peer closed.
        timeval tv{0, 100000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        uint64_t end = lyr_now_ms() + 500;
        char b[256];
        while (lyr_now_ms() < end && got.find_first_of("#>") == std::string::npos) {
            ssize_t n = read(fd, b, sizeof b);
            if (n > 0) got.append(b, size_t(n));
            if (n == 0) break;
        }
    }
    close(fd);
    return got.find_first_of("#>") != std::string::npos;
}

// The session script: lines from a file, each answered by a prompt; what each line printed is
// appended to the output file behind a separator byte.
const char *kScript = R"EXP(
set port [lindex $argv 0]
set lines [lindex $argv 1]
set outs [lindex $argv 2]
set timeout [lindex $argv 3]
match_max -d 1000000
log_user 0
set prompt {(^|\n)[^\r\n]*[#>] $}
set of [open $outs w]
fconfigure $of -translation binary
proc fail {what} { global of; close $of; puts "FAILED: $what"; exit 1 }
spawn telnet 127.0.0.1 $port
log_file -a -noappend [lindex $argv 4]
expect timeout { fail "no prompt" } eof { fail "closed" } -re $prompt
set fh [open $lines]
fconfigure $fh -translation binary
while {[gets $fh line] >= 0} {
    if {[string match "!touch *" $line]} {
        close [open [string range $line 7 end] w]
        puts -nonewline $of "\x01"
        continue
    }
    if {[string match "!await *" $line]} {
        set p [string range $line 7 end]
        for {set i 0} {![file exists $p]} {incr i} {
            if {$i > $timeout * 20} { fail "no file $p" }
            after 50
        }
        puts -nonewline $of "\x01"
        continue
    }
    if {$line eq "!crlf"} {
        # From here on telnet ends each line with CR LF instead of CR NUL.
        send -- "\x1d"
        expect timeout { fail "no telnet command prompt" } eof { fail "closed: $line" } -ex "telnet> "
        send -- "toggle crlf\r"
        expect timeout { fail "crlf not toggled" } eof { fail "closed: $line" } -re {<CR><LF>[^\n]*\n}
        puts -nonewline $of "\x01"
        continue
    }
    if {[string match "!expect *" $line]} {
        expect timeout { fail "did not see: $line" } eof { fail "closed: $line" } -ex [string range $line 8 end]
        puts -nonewline $of "\x01$expect_out(buffer)"
        continue
    }
    set last [string index $line end]
    if {$last eq "?"} {
        send -- $line
        set tail [string range $line 0 end-1]
        expect timeout { fail "help: $line" } eof { fail "closed: $line" } -ex "# $tail" {} -ex "> $tail" {}
        puts -nonewline $of "\x01$expect_out(buffer)"
        send "\x15"
        continue
    }
    if {$last eq "\t"} {
        send -- $line
        expect -timeout 5 -re {[^\r\n]+$} {}
        expect -timeout 1 -re {.+} {}
        puts -nonewline $of "\x01$expect_out(buffer)"
        send "\x15"
        continue
    }
    send -- "$line\r"
    # The echo first: what was printed before it (a late message, a stale prompt) is not the
    # line's output. Editing keys (control characters) are not echoed as typed.
    if {$line ne "" && ![regexp {[\x01-\x1f]} $line]} {
        expect timeout { fail "no echo of: $line" } eof { fail "closed: $line" } -ex $line {}
    }
    expect {
        timeout { fail "no prompt after: $line" }
        eof { puts -nonewline $of "\x01$expect_out(buffer)"; close $of; exit 0 }
        -re $prompt { puts -nonewline $of "\x01$expect_out(buffer)" }
    }
}
close $of
close
wait
exit 0
)EXP";

} // namespace

// Builds the sanitizer variables for a program called name. For each variable the value in env
// replaces the inherited one, and the fixture's settings follow it, since the runtimes let a later
// option win. For example "detect_leaks=0" becomes
// "detect_leaks=0:log_path=DIR/NAME.sanitizer:exitcode=...". The runtime adds the pid to log_path,
// which gives the ".sanitizer.PID" names that sanitizer_files looks for.
std::vector<std::pair<std::string, std::string>>
sanitizer_env(const std::string &dir, const std::string &name,
              const std::vector<std::pair<std::string, std::string>> &env) {
    std::string own =
        "log_path=" + dir + "/" + name + ".sanitizer:exitcode=" + std::to_string(kSanitizerExit);
    std::vector<std::pair<std::string, std::string>> out;
    for (const char *var : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char *was = getenv(var);
        std::string v = was ? was : "";
        for (auto &e : env)
            if (e.first == var) v = e.second;
        v += (v.empty() ? "" : ":") + own;
        if (strcmp(var, "UBSAN_OPTIONS") == 0) v += ":print_stacktrace=1";
        if (strcmp(var, "LSAN_OPTIONS") == 0)
            v += std::string(":suppressions=") + PON_SOURCE_DIR + "/tests/e2e/lsan.supp";
        out.emplace_back(var, v);
    }
    return out;
}

namespace {

// The sanitizer files under dir, by name.
std::vector<std::string> sanitizer_files(const std::string &dir) {
    std::vector<std::string> files;
    std::error_code ec;
    // With an error code, a directory that cannot be opened gives an empty list instead of an
    // exception.
    for (auto &e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().filename().string().find(".sanitizer.") != std::string::npos)
            files.push_back(e.path().string());
    // Directory order is unspecified; sorting keeps the order of reports steady.
    std::sort(files.begin(), files.end());
    return files;
}

// Empty for a file without a report, so callers can join results and test the whole for emptiness.
std::string report_of(const std::string &file) {
    std::string text = slurp(file);
    return is_report(text) ? "--- " + file + "\n" + trimmed(text) : std::string();
}

} // namespace

// Hands out each report file once; an empty name asks for those of all programs. The name is
// tested before the insert, since the insert marks the file as taken: the other way round, asking
// for pon's reports would use up boardsim's.
std::string SanitizerReports::take(const std::string &name) {
    std::string out;
    if (dir_.empty()) return out;
    std::string own = dir_ + "/" + name + ".sanitizer.";
    for (auto &f : sanitizer_files(dir_))
        if ((name.empty() || f.rfind(own, 0) == 0) && taken_.insert(f).second) out += report_of(f);
    return out;
}

// Collects the runtime errors written to a program's stderr since the last call for the same path.
// The offset in read_ starts at 0 for a new path and moves to the end of the text read, so after a
// restart the errors of the earlier run are not reported again.
std::string SanitizerReports::take_from(const std::string &err_path) {
    std::string text = slurp(err_path);
    size_t &from = read_[err_path];
    if (from > text.size()) from = 0; // written anew
    std::istringstream in(text.substr(from));
    from = text.size();
    std::string found, line;
    bool in_report = false;
    while (std::getline(in, line)) {
        // A "runtime error" line opens a report, and the numbered stack frames right after it
        // belong to it. The first line that is neither closes it, which keeps the program's
        // ordinary messages out.
        int frame = -1;
        if (line.find(": runtime error: ") != std::string::npos)
            in_report = true;
        else if (!(in_report && sscanf(line.c_str(), " #%d ", &frame) == 1))
            in_report = false;
        if (in_report) found += line + "\n";
    }
    return found.empty() ? found : "--- " + err_path + "\n" + trimmed(found);
}

// Unlike take, this marks nothing as taken, so printing diagnostics does not hide a report from
// the check at the program's end.
std::string SanitizerReports::all() const {
    std::string out;
    if (!dir_.empty())
        for (auto &f : sanitizer_files(dir_)) out += report_of(f);
    return out;
}

namespace {

// The stacks of a process's threads, their first frames, as gdb gives them; empty without gdb.
std::string stacks_of(pid_t pid) {
    // Without gdb the command prints nothing and the result stays empty. The timeout bounds an
    // attach that hangs, and -nx keeps the user's gdb startup files out of it.
    std::string cmd = "command -v gdb >/dev/null && timeout 60 gdb -nx -batch -p " +
                      std::to_string(pid) + " -ex 'thread apply all bt 12' 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return "";
    std::string out;
    char b[1024];
    while (fgets(b, sizeof b, p))
        if (b[0] == '#' || strncmp(b, "Thread ", 7) == 0 || strncmp(b, "(More stack", 11) == 0)
            out += b;
    pclose(p);
    return out.empty() ? out : "--- the stacks of its threads\n" + out;
}

} // namespace

// Returns the raw status from waitpid, or -1 if the process had to be killed after ms
// milliseconds. It is reaped in both cases, so the caller must not signal that pid again. stacks
// is filled only on a timeout, and may be null.
int wait_status(pid_t pid, int ms, std::string *stacks) {
    uint64_t end = lyr_now_ms() + uint64_t(ms);
    int st = 0;
    while (lyr_now_ms() < end) {
        if (waitpid(pid, &st, WNOHANG) == pid) return st;
        lyr_sleep_ms(20);
    }
    // gdb needs a living process, so the stacks are taken before the kill.
    if (stacks) *stacks = stacks_of(pid);
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
    return -1;
}

// Describes what was wrong with a program's end, or returns an empty string. A negative expected
// accepts any exit status except the sanitizers' own. The -1 of wait_status is tested first
// because it is not a real status that the W macros could decode.
std::string end_fault(SanitizerReports &reports, const std::string &name, int wait_status,
                      int expected, const std::string &err_path) {
    std::string fault;
    if (wait_status == -1)
        fault = "did not end in time and was killed";
    else if (WIFSIGNALED(wait_status))
        fault = "died of signal " + std::to_string(WTERMSIG(wait_status)) + " (" +
                strsignal(WTERMSIG(wait_status)) + ")";
    else if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == kSanitizerExit)
        fault = "was ended by a sanitizer (status " + std::to_string(kSanitizerExit) + ")";
    else if (WIFEXITED(wait_status) && expected >= 0 && WEXITSTATUS(wait_status) != expected)
        fault = "ended with status " + std::to_string(WEXITSTATUS(wait_status)) + ", not " +
                std::to_string(expected);
    // Both sources are read even when the fault is already known. That marks their reports as
    // used, so a later check does not show them a second time.
    std::string found = reports.take(name) + reports.take_from(err_path);
    if (fault.empty() && found.empty()) return "";
    if (fault.empty()) fault = "ended, but a sanitizer reported";
    if (found.empty()) found = "--- " + err_path + " (end)\n" + tail(slurp(err_path), 30) + "\n";
    // A lock held at a wait is named before the crash handler's backtrace: show it too.
    std::string err = slurp(err_path);
    size_t held = err.find("lock check: ");
    if (held != std::string::npos) {
        size_t end = held;
        // Takes up to eight lines, the "lock check" line included. The loop must stop at npos,
        // because npos + 1 is 0 and the search would begin again at the start of the text; with
        // fewer line ends the rest of the file is taken.
        for (int i = 0; i < 8 && end != std::string::npos; i++) end = err.find('\n', end + 1);
        found =
            err.substr(held, end == std::string::npos ? std::string::npos : end - held + 1) + found;
    }
    return name + " " + fault + "\n" + found;
}

void expect_clean_end(SanitizerReports &reports, const std::string &name, int wait_status,
                      int expected, const std::string &err_path) {
    std::string fault = end_fault(reports, name, wait_status, expected, err_path);
    if (!fault.empty()) ADD_FAILURE() << fault;
}

// Needs exit status 0 within 30 seconds. With signalled set the caller has already asked the
// program to end, and no second SIGTERM is sent.
void expect_clean_stop(SanitizerReports &reports, const std::string &name, pid_t pid,
                       const std::string &err_path, bool signalled) {
    if (!signalled) kill(pid, SIGTERM);
    expect_clean_end(reports, name, wait_status(pid, 30000), 0, err_path);
}

// Changes the stderr and environment of the calling process itself, so it belongs in a child after
// fork. The copy made by dup2 survives an exec although the descriptor it came from is closed by
// one.
void child_reports_to(const std::string &err_path,
                      const std::vector<std::pair<std::string, std::string>> &env) {
    int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) dup2(fd, 2);
    for (auto &e : env) setenv(e.first.c_str(), e.second.c_str(), 1);
}

bool eventually(const std::function<bool()> &f, int ms) {
    uint64_t end = lyr_now_ms() + uint64_t(ms);
    while (lyr_now_ms() < end) {
        if (f()) return true;
        lyr_sleep_ms(50);
    }
    // One more try after the deadline: a condition that came true during the last sleep still
    // counts, and with ms at 0 the condition is tested once.
    return f();
}

void two_online(Box &box, const std::string &extra) {
    box.start();
    // A failed ASSERT inside start only returns from start, so it has to be looked for here before
    // the box is used. Callers of this function need the same check.
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // Both addresses are authorised before the units are attached. onu_dotted_mac and onu_attach
    // must therefore name the same address for an llid.
    auto s = box.cli({"configure terminal", "interface pon0/1",
                      "ont add 1 mac-auth " + onu_dotted_mac(1),
                      "ont add 2 mac-auth " + onu_dotted_mac(2)});
    ASSERT_TRUE(s.ok) << s.transcript;
    ASSERT_EQ(box.ctl(onu_attach(1, extra)), "ok");
    ASSERT_EQ(box.ctl(onu_attach(2)), "ok");
    ASSERT_TRUE(eventually([&] { return reg_stats(box).online == 2; }, 60000)) << box.diagnostics();
}

std::string sets(Box &box, int llid) {
    return box.ctl("sets 0 0 " + std::to_string(llid));
}
// Gives the words after the count, in order: "ok 2 a b" becomes "a" and "b".
std::vector<std::string> sets_of(Box &box, int llid) {
    std::istringstream in(sets(box, llid));
    std::vector<std::string> out;
    std::string w;
    in >> w >> w; // "ok", count
    while (in >> w) out.push_back(w);
    return out;
}

bool has(const std::string &text, const std::string &what) {
    return text.find(what) != std::string::npos;
}
// Overlapping matches count, as the search resumes one character further on: "aa" is found twice
// in "aaa".
size_t count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}
bool said(const std::string &out, const std::string &text) {
    return out == text || out == text + "\n";
}
std::string hex_of(const std::string &s) {
    std::string h;
    char b[3];
    // Unsigned, as a negative char would be widened and print as eight digits, of which b would
    // hold the wrong two.
    for (unsigned char c : s) {
        snprintf(b, sizeof b, "%02x", c);
        h += b;
    }
    return h;
}

// The llid is the last byte in hex: 10 gives 00:11:22:33:44:0a. Above 255 a third digit would
// appear and the text would no longer be a MAC address.
std::string onu_mac(int llid) {
    char b[32];
    snprintf(b, sizeof b, "00:11:22:33:44:%02x", llid);
    return b;
}

// The address of onu_mac in the form the command line takes: llid 10 gives 0011.2233.440a. Change
// the two together.
std::string onu_dotted_mac(int llid) {
    char b[32];
    snprintf(b, sizeof b, "0011.2233.44%02x", llid);
    return b;
}

std::string onu_attach(int llid, const std::string &extra) {
    return "attach 0 0 " + std::to_string(llid) + " " + onu_mac(llid) + (extra.empty() ? "" : " ") +
           extra;
}

RegStats reg_stats(Box &box, const std::string &ifname) {
    RegStats r;
    auto s = box.cli({"show ont register-statistics " + ifname});
    // One line was sent, so a session that worked has one output. Otherwise, or without a "Total:"
    // line, the result keeps its initial values, which lets two_online simply poll again.
    if (s.out.size() != 1) return r;
    size_t at = s.out[0].find("Total:");
    if (at != std::string::npos)
        sscanf(s.out[0].c_str() + at, "Total: %d %d %d", &r.autofind, &r.authorised, &r.online);
    return r;
}

// Brings the box up in dependency order. Its checks are ASSERTs, which only return from here, so a
// caller must test HasFatalFailure before going on. The destructor copes with a start that stopped
// halfway.
void Box::start(const BoxOptions &opts) {
    // A second start would leave the first box's programs running with nobody to stop them.
    ASSERT_TRUE(root_.empty()) << "the box in " << root_ << " is already started";
    // Kept because start_pon and wait_prompt use the same options again on a restart.
    opts_ = opts;
    // A writable array, since mkdtemp replaces the X characters in place.
    char t[] = "/tmp/pon_box.XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    root_ = t;
    for (const char *d : {"/mnt/app", "/var/run", "/tmp/onu", "/dev", "/etc"})
        std::filesystem::create_directories(root_ + d);
    boardsim::Bytes img = boardsim::Board::make_test_image(6000, 3);
    write_file(root_ + "/mnt/app/olc4_img_4.2.7.58.mif",
               std::string(reinterpret_cast<const char *>(img.data()), img.size()));
    std::string cfg(700, '\0');
    for (size_t i = 0; i < cfg.size(); i++) cfg[i] = char(i * 7);
    write_file(root_ + "/mnt/app/cfg_ge64_320M", cfg);
    // The saved configuration lives outside the paths the box itself rewrites.
    config_ = root_ + "/etc/pon.conf";
    reports_.watch(root_);
    write_file(config_, opts.config);

    std::string scale = std::to_string(opts.time_scale);
    start_nsm();
    std::vector<std::string> bargs{build_path("sim/boardsim/boardsim"),
                                   "--hello-ms",
                                   std::to_string(std::max(20, 1000 / opts.time_scale)),
                                   "--rrq-ms",
                                   "100",
                                   "--log",
                                   root_ + "/frames.log",
                                   "--pcap",
                                   root_ + "/frames.pcap"};
    bargs.insert(bargs.end(), opts.boardsim_args.begin(), opts.boardsim_args.end());
    board_ = spawn(root_, "boardsim", bargs, {{"PON_TIME_SCALE", scale}});
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // A Unix socket path has to fit in sun_path, 108 bytes on Linux. The short root under /tmp
    // brings this one to 40 characters.
    snprintf(sa.sun_path, sizeof sa.sun_path, "%s/var/run/boardsim.ctl", root_.c_str());
    ASSERT_TRUE(eventually(
        [&] {
            // Each attempt uses a new socket. The one that connects becomes ctl_ and stays open
            // until the box is destroyed.
            int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            if (connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0) {
                ctl_ = fd;
                return true;
            }
            close(fd);
            return false;
        },
        30000))
        << "boardsim did not open its control socket\n"
        << slurp(root_ + "/boardsim.err");
    // Sent before pon is launched, so pon meets the board already in the state the test asked for.
    for (const std::string &l : opts.board_lines) ASSERT_EQ(ctl(l), "ok") << l;
    port_ = free_tcp_port();
    ASSERT_NE(port_, 0);
    start_pon();
}

// Uses the port and configuration file chosen in start, so a restarted pon comes back at the same
// place with what was saved. The caller's pon_env goes last and so can override the two settings
// above it.
void Box::start_pon() {
    std::vector<std::pair<std::string, std::string>> env{
        {"PON_TIME_SCALE", std::to_string(opts_.time_scale)}, {"PON_LOG_FILE", root_ + "/pon.log"}};
    env.insert(env.end(), opts_.pon_env.begin(), opts_.pon_env.end());
    pon_ = spawn(root_, "pon", {build_path("core/pon"), "-P", std::to_string(port_), "-f", config_},
                 env);
    wait_prompt();
}

// Waits until pon prompts or ends, whichever comes first. Noticing the end lets a start that dies
// fail at once instead of after boot_ms. With start_fails set, the end is the awaited result and
// the vty is not tried.
void Box::wait_prompt() {
    pon_status_ = -1;
    bool up = eventually(
        [&] {
            int st;
            if (waitpid(pon_, &st, WNOHANG) == pon_) {
                pon_ = -1;
                // A death by signal is stored the way a shell shows it: signal 11 becomes 139.
                pon_status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                // Whether it was to end or not, a sanitizer or a signal did not end it.
                expect_clean_end(reports_, "pon", st, -1, root_ + "/pon.err");
                return true;
            }
            return !opts_.start_fails && vty_prompts(port_);
        },
        opts_.boot_ms);
    if (opts_.start_fails) {
        ASSERT_TRUE(up) << "pon did not end\n" << diagnostics();
        return;
    }
    // up is also true when pon has ended, so pon_ must be tested as well.
    ASSERT_TRUE(up && pon_ > 0) << "pon did not answer on its vty\n" << diagnostics();
    if (opts_.restore) {
        ASSERT_EQ(kill(pon_, SIGCONT), 0);
    }
}

// Sends no signal itself: the caller must have done so, or this waits out kStopMs and kills the
// program. pid is set to -1 once it is reaped, which makes a second call harmless.
void Box::stop(pid_t &pid, const std::string &name) {
    if (pid <= 0) return;
    std::string stacks;
    int st = wait_status(pid, kStopMs, &stacks);
    pid = -1;
    std::string fault = end_fault(reports_, name, st, 0, root_ + "/" + name + ".err") + stacks;
    // The stacks are empty unless the wait timed out. For pon the end of its own log is added to
    // any fault.
    if (!fault.empty() && name == "pon") fault += "--- pon.log (end)\n" + tail(pon_log(), 30);
    if (!fault.empty()) ADD_FAILURE() << fault;
}

// Does not wait: for a program still running waitpid returns 0 and nothing happens. Any end is a
// failure here, even with status 0, where end_fault may add no text and the heading stands alone.
void Box::check_running(pid_t &pid, const std::string &name) {
    int st = 0;
    if (pid <= 0 || waitpid(pid, &st, WNOHANG) != pid) return;
    pid = -1;
    ADD_FAILURE() << name << " ended while the box ran\n"
                  << end_fault(reports_, name, st, 0, root_ + "/" + name + ".err");
}

void Box::stop_pon() {
    if (pon_ > 0) kill(pon_, SIGTERM);
    stop(pon_, "pon");
    // The peers are meant to outlive pon, so one that ended meanwhile is reported now, close to
    // the cause.
    check_running(board_, "boardsim");
    check_running(nsm_, "nsmpeer");
}

void Box::restart_pon() {
    stop_pon();
    start_pon();
}

// Runs the lines in one telnet session and returns one output per line that was completed. A line
// must not contain a line end, as the script reads one line of its input file at a time. timeout_s
// bounds each wait in the script, not the whole session.
Session Box::cli(const std::vector<std::string> &lines, int timeout_s) {
    Session s;
    std::string script = root_ + "/session.exp", in = root_ + "/session.in",
                outs = root_ + "/session.out", log = root_ + "/session.log";
    write_file(script, kScript);
    std::string text;
    for (auto &l : lines) text += l + "\n";
    write_file(in, text);
    // stderr is joined to stdout so that expect's own errors show up in the failure below, beside
    // the script's "FAILED:" text.
    std::string cmd = "expect -f '" + script + "' " + std::to_string(port_) + " '" + in + "' '" +
                      outs + "' " + std::to_string(timeout_s) + " '" + log + "' 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    std::string said;
    if (p) {
        char b[512];
        size_t n;
        while ((n = fread(b, 1, sizeof b, p)) > 0) said.append(b, n);
        // The script also exits with 0 when the connection closes after a line was sent and
        // echoed, so a command that ends the session is no failure.
        s.ok = pclose(p) == 0;
    }
    s.transcript = without_cr(slurp(log));
    std::string all = slurp(outs);
    // Each completed line begins with the separator byte. One that prints nothing, such as
    // "!touch", still leaves an empty chunk, which keeps the outputs in step with the lines.
    size_t at = all.find('\x01');
    while (at != std::string::npos) {
        size_t next = all.find('\x01', at + 1);
        std::string chunk = without_cr(
            all.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        // Drop the echo of the line (up to its line end) and the prompt that closes the chunk.
        size_t nl = chunk.find('\n');
        // The script has mostly consumed the echo already, so a chunk is typically "\nfoo\npon# ".
        // The cut at the first line end leaves "foo\npon# ".
        std::string body = nl == std::string::npos ? chunk : chunk.substr(nl + 1);
        size_t last = body.rfind('\n');
        // The script's prompt pattern ends in a space, so a final space marks a prompt and the
        // last line goes: "foo\npon# " becomes "foo\n". Without any line end nothing but the
        // prompt was there, and the output is empty.
        bool prompt_end = !body.empty() && (body.back() == ' ');
        if (prompt_end) body = last == std::string::npos ? std::string() : body.substr(0, last + 1);
        s.out.push_back(body);
        at = next;
    }
    if (!s.ok) ADD_FAILURE() << "telnet session failed: " << said << "\n" << s.transcript;
    return s;
}

namespace {

// A text as a failure names it: in quotes, with its control characters escaped, on one line.
std::string escaped(const std::string &s) {
    std::string q = "\"";
    // Unsigned, so that bytes from 0x80 up are not taken for control characters; they pass through
    // unchanged.
    for (unsigned char c : s) {
        if (c == '\n')
            q += "\\n";
        else if (c == '\t')
            q += "\\t";
        else if (c == '"' || c == '\\')
            q += std::string("\\") + char(c);
        else if (c < 0x20 || c == 0x7f) {
            char b[8];
            snprintf(b, sizeof b, "\\x%02x", c);
            q += b;
        } else
            q += char(c);
    }
    return q + "\"";
}

} // namespace

// Joins the checks of its parts into one flat list, all of which must hold. Groups can thus be
// nested freely.
Expect::Expect(std::initializer_list<Expect> all) {
    for (const Expect &e : all) checks_.insert(checks_.end(), e.checks_.begin(), e.checks_.end());
}

Expect::Expect(const std::vector<Expect> &all) {
    for (const Expect &e : all) checks_.insert(checks_.end(), e.checks_.begin(), e.checks_.end());
}

// The text in what completes the sentence "wanted ..." that fault prints.
Expect Expect::that(const std::string &what, std::function<bool(const std::string &)> holds) {
    Expect e;
    e.checks_.push_back({what, std::move(holds)});
    return e;
}

// Lists every check that fails, not just the first. An empty result means all held, which is also
// the case when there are no checks.
std::string Expect::fault(const std::string &out) const {
    std::string f;
    for (const Check &c : checks_)
        if (!c.holds(out)) f += "  wanted " + c.what + "\n";
    return f;
}

Expect prints(const std::string &text) {
    // The text is captured by value, here and in the functions below, because the check runs after
    // the call has returned.
    return Expect::that("exactly " + escaped(text),
                        [text](const std::string &out) { return out == text; });
}
Expect says(const std::string &text) {
    return Expect::that(escaped(text) + " (its line end or not)",
                        [text](const std::string &out) { return said(out, text); });
}
Expect has(const std::string &part) {
    return Expect::that("it to hold " + escaped(part),
                        [part](const std::string &out) { return has(out, part); });
}
Expect lacks(const std::string &part) {
    return Expect::that("no " + escaped(part),
                        [part](const std::string &out) { return !has(out, part); });
}
Expect matches(const std::string &regex) {
    // Compiled once here, so a malformed pattern throws where the expectation is written and not
    // when the output is checked.
    std::regex re(regex);
    return Expect::that("a match of /" + regex + "/",
                        [re](const std::string &out) { return std::regex_search(out, re); });
}
Expect prints_something() {
    return Expect::that("some output", [](const std::string &out) { return !out.empty(); });
}
Expect anything() {
    return Expect::that("anything", [](const std::string &) { return true; });
}

// Sends all lines before checking any, so a wrong output does not keep later steps from running.
// Failures are reported at file and line, which point to the test and not to this function.
Session Box::steps(const std::vector<Step> &steps, int timeout_s, const char *file, int line) {
    std::vector<std::string> lines;
    for (const Step &st : steps) lines.push_back(st.line);
    Session s = cli(lines, timeout_s);
    for (size_t i = 0; i < steps.size(); i++) {
        const Step &st = steps[i];
        std::string head = "step " + std::to_string(i + 1) + " of " + std::to_string(steps.size()) +
                           ", " + escaped(st.line) + (st.why.empty() ? "" : " (" + st.why + ")");
        // With fewer outputs than steps the session broke off, and the steps after this one have
        // none either, so one failure is enough.
        if (i >= s.out.size()) {
            ADD_FAILURE_AT(file, line) << head << ": the session ended before it";
            break;
        }
        std::string fault = st.out.fault(s.out[i]);
        if (!fault.empty())
            ADD_FAILURE_AT(file, line) << head << ":\n"
                                       << fault << "  it printed " << escaped(s.out[i]);
    }
    return s;
}

void Box::nsm_send(const std::string &script) {
    // The file is in place before the signal goes out. Its path is the one start_nsm passes with
    // -u.
    write_file(root_ + "/nsm.send", script);
    kill(nsm_, SIGUSR1);
}

void Box::nsm_drop() {
    kill(nsm_, SIGUSR2);
}

void Box::start_nsm() {
    nsm_ = spawn(root_, "nsmpeer",
                 {build_path("sim/nsmpeer/nsmpeer"), "-r", root_ + "/nsm.record", "-u",
                  root_ + "/nsm.send", std::string(PON_SOURCE_DIR) + "/sim/nsmpeer/box.script"},
                 {});
}

// Unlike stop, this does not judge how the program ended, as the kill is intended. Setting the pid
// to -1 keeps stop_pon and the destructor from reporting it, and start_nsm can then launch a new
// peer.
void Box::kill_nsm() {
    if (nsm_ <= 0) return;
    kill(nsm_, SIGKILL);
    wait_status(nsm_, kStopMs);
    nsm_ = -1;
}

// One request, one reply line, returned without its line end. Reading stops right at the line end,
// so nothing of a later reply is consumed; if the connection closes, what has arrived so far is
// returned.
std::string Box::ctl(const std::string &line) {
    std::string l = line + "\n", out;
    lyr_write_all(ctl_, l.data(), l.size());
    char c;
    while (lyr_read(ctl_, &c, 1) == 1 && c != '\n') out += c;
    return out;
}

// Takes the number after "ok ": "ok 12" gives 12. Any other reply gives -1.
int Box::requests(int chip, int opcode) {
    std::string r = ctl("requests " + std::to_string(chip) + " " + std::to_string(opcode));
    return r.rfind("ok ", 0) == 0 ? atoi(r.c_str() + 3) : -1;
}

long Box::field(int chip, const std::string &name) {
    std::string s = ctl("state " + std::to_string(chip));
    // The spaces on both sides make it match a whole word, so "tx" is not found inside "tx_err".
    // In "ok rx 5 tx 7" the match is at 7, and 7 + 2 + 2 leads to the value at 11. A missing name
    // gives -1.
    size_t at = s.find(" " + name + " ");
    return at == std::string::npos ? -1 : atol(s.c_str() + at + name.size() + 2);
}

std::string Box::pon_log() const {
    return slurp(root_ + "/pon.log");
}

std::string Box::file(const std::string &rel) const {
    return slurp(root_ + "/" + rel);
}

std::string Box::diagnostics() const {
    return reports_.all() + "--- pon.err\n" + slurp(root_ + "/pon.err") + "--- pon.log (tail)\n" +
           [&] {
               std::string l = slurp(root_ + "/pon.log");
               return l.size() > 8000 ? l.substr(l.size() - 8000) : l;
           }();
}

// Also runs for a box that never started or stopped halfway, so each resource is tested before
// use.
Box::~Box() {
    if (ctl_ >= 0) close(ctl_);
    // pon first, as the box stops; then its peers together.
    if (pon_ > 0) kill(pon_, SIGTERM);
    // Waits for pon's end before the peers are signalled, so pon shuts down with both still there.
    // The peers are then signalled before either is waited for, so their shutdown times overlap.
    stop(pon_, "pon");
    for (pid_t p : {board_, nsm_})
        if (p > 0) kill(p, SIGTERM);
    stop(board_, "boardsim");
    stop(nsm_, "nsmpeer");
    // Picks up report files that no check by program name has taken.
    std::string rest = reports_.take();
    if (!rest.empty()) ADD_FAILURE() << "a program of the box left sanitizer reports\n" << rest;
    // After a failure the directory stays, with its logs and captures, for a look at what
    // happened.
    if (!root_.empty() && !::testing::Test::HasFailure()) std::filesystem::remove_all(root_);
}

// Saves the configuration, restarts pon and returns the configuration before and after, with the
// log lines that name a line of the saved file. It returns a value, so it cannot use ASSERT; each
// EXPECT is followed by its own test, and an early return leaves the remaining fields as they were
// initialised.
SavedRestart write_and_restart(Box &box) {
    SavedRestart r;
    auto saved = box.cli({"write", "show running-config"});
    EXPECT_EQ(saved.out.size(), 2u) << saved.transcript;
    if (saved.out.size() != 2u) return r;
    r.before = saved.out[1];
    box.restart_pon();
    // The ASSERTs inside the restart return only from there, and without pon the next session
    // could not connect.
    if (testing::Test::HasFatalFailure()) return r;
    auto again = box.cli({"show running-config"});
    EXPECT_EQ(again.out.size(), 1u) << again.transcript;
    if (again.out.size() == 1u) r.after = again.out[0];
    std::istringstream in(box.pon_log());
    for (std::string line; std::getline(in, line);)
        if (line.find("config " + box.config_path() + " line ") != std::string::npos)
            r.refused += line + "\n";
    return r;
}

} // namespace e2e
