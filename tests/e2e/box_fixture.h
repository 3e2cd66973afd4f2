// The box as an operator meets it: the NSM peer, boardsim with its two chips and `pon` in a
// private runtime root, with lines typed into the vty by Debian's telnet (driven by expect).
//
//   e2e::Box box;
//   box.start();                                  // everything up, the prompt answers
//   auto r = box.cli({"configure terminal", "interface pon0/1", "shutdown"});
//   r.out[2]                                      // what "shutdown" printed
//   box.cli({"write"}); box.restart_pon();        // pon again, on the configuration it wrote
//
// Or as steps, each line with what it must print, checked in order (see Step below):
//   box.steps({{"configure terminal"}, {"interface pon0/9", says("% Can't find interface pon0/9")},
//              {"show ont info pon0/1 1", {has("Online"), lacks("Offline")}}});
//
// Every stop of a program the box ran (pon at a stop or restart, everything at the end) fails
// the test when the program left a sanitizer report, was ended by a sanitizer or a signal, or
// did not end with status 0 in time.
//
// A line ending in '?' or '\t' is typed without Enter; its out[] holds what the vty printed in
// answer (the help list, or the completed word), and the line is then erased with ^U. A line
// with editing keys in it (^P, ^N, escape sequences) is not waited for as its echo.
// Four lines are directions to the session instead: "!touch PATH" makes the file PATH (so a
// test running the session on another thread knows how far it got), "!await PATH" waits until
// the file PATH exists, and "!expect TEXT" waits until the vty printed TEXT; their out[] holds
// what arrived meanwhile. "!crlf" makes telnet end every further line with CR LF (its "toggle
// crlf"), as some clients do, instead of CR NUL; its out[] is empty.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// The programs the tests start write their sanitizers' reports to files of their own,
// DIR/NAME.sanitizer.PID (the programs they start in turn too), and end with kSanitizerExit when
// a report stops them: neither can pass for the program's own output or exit status.
// sanitizer_env() gives the settings for that, to be set in the program's environment after
// `env` (settings of the program that may hold sanitizer options of their own).
constexpr int kSanitizerExit = 86;
std::vector<std::pair<std::string, std::string>>
sanitizer_env(const std::string &dir, const std::string &name,
              const std::vector<std::pair<std::string, std::string>> &env = {});

// The sanitizer reports under a directory that were not taken yet.
class SanitizerReports {
  public:
    void watch(const std::string &dir) { dir_ = dir; }
    // The new reports (of the program `name` and those it started, or all), each under its
    // file's name and trimmed to its errors, the first frames of its stacks and its summary;
    // empty when there is none.
    std::string take(const std::string &name = "");
    // The new undefined-behaviour reports in a program's standard error (that sanitizer may
    // write there whatever its settings), trimmed likewise.
    std::string take_from(const std::string &err_path);
    // All reports there, taken or not, trimmed likewise (for failure messages).
    std::string all() const;

  private:
    std::string dir_;
    std::set<std::string> taken_;
    std::map<std::string, size_t> read_; // how far each standard error was looked at
};

// What is wrong with how the program `name` ended, empty when nothing is: `wait_status` as
// waitpid() gives it, -1 when it did not end in time (and was killed); `expected` its exit
// status, -1 for any status of its own (not a sanitizer's). The text holds its new reports in
// `reports`, or the end of its standard error (err_path) when there is none. A new report is a
// fault even when the status is right (it may come from a child of the program).
std::string end_fault(SanitizerReports &reports, const std::string &name, int wait_status,
                      int expected, const std::string &err_path);
// Fails the current test (non-fatally) with that text when there is one.
void expect_clean_end(SanitizerReports &reports, const std::string &name, int wait_status,
                      int expected, const std::string &err_path);

// Ends the test's program `name` with SIGTERM (sent already when `signalled`) and fails the
// test unless it ends within 30 s with status 0 and without a new report in `reports`.
void expect_clean_stop(SanitizerReports &reports, const std::string &name, pid_t pid,
                       const std::string &err_path, bool signalled = false);

// In a child just forked to run a test's program: its standard error goes to err_path
// (appended), and the settings `env` (sanitizer_env()) are set.
void child_reports_to(const std::string &err_path,
                      const std::vector<std::pair<std::string, std::string>> &env);

// waitpid() for up to ms; -1 when the child did not end in time: it is then killed, after the
// stacks of its threads were put in *stacks (when gdb is there), to show where it hangs.
int wait_status(pid_t pid, int ms, std::string *stacks = nullptr);

struct BoxOptions {
    int time_scale = 4;  // PON_TIME_SCALE of pon and boardsim
    bool restore = true; // send the configuration-restored signal once the vty answers
    std::string config;  // the saved configuration pon starts from (empty: none)
    std::vector<std::string> boardsim_args;                   // extra boardsim options
    std::vector<std::pair<std::string, std::string>> pon_env; // extra settings of pon
    std::vector<std::string> board_lines; // boardsim control lines sent before pon starts
    int boot_ms = 120000;                 // bound on the wait for the vty prompt
    bool start_fails = false; // pon is to end during start-up: start() waits for its end
};

struct Session {
    std::vector<std::string> out; // per line typed: what the vty printed, CR removed, without
                                  // the echo of the line and the prompt that followed
    std::string transcript;       // everything the session printed, CR removed
    bool ok = false;              // every line got its prompt back
};

// What a line of a session must print (its Session::out), as the steps of a table give it.
class Expect {
  public:
    // All of these together, e.g. {has("Online"), lacks("Offline")}.
    Expect(std::initializer_list<Expect> all);
    explicit Expect(const std::vector<Expect> &all); // a list a test builds
    // A check of a test's own: `what` is how a failure names it ("three rows").
    static Expect that(const std::string &what, std::function<bool(const std::string &)> holds);
    // What the output misses, one line per check it fails; empty when it passes.
    std::string fault(const std::string &out) const;

  private:
    struct Check {
        std::string what;
        std::function<bool(const std::string &)> holds;
    };
    Expect() = default;
    std::vector<Check> checks_;
};

Expect prints(const std::string &text);   // exactly text ("" for a line that prints nothing)
Expect says(const std::string &text);     // text, with or without the line end (said())
Expect has(const std::string &part);      // part somewhere in it
Expect lacks(const std::string &part);    // part nowhere in it
Expect matches(const std::string &regex); // a match of the (ECMAScript) regex somewhere in it
Expect prints_something();                // anything but nothing
Expect anything();                        // not checked

// A line to type and what it must print (out); `why` goes with its failure.
//   {"exit"}                                          // typed, its output not checked
//   {"ont reboot 5", says("The ONT is not exist")}
//   {.line = "ont tx-power-supply 1 enable", .out = prints(""), .why = "one ONU listed"}
struct Step {
    std::string line;
    Expect out = anything();
    std::string why;
};

class Box {
  public:
    Box() = default;
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;
    ~Box();

    // Starts the NSM peer, boardsim and pon; fails the current test (ASSERT) when the vty does
    // not answer within the bound.
    void start(const BoxOptions &opts = {});

    // Types the lines into one telnet session and returns what each printed.
    Session cli(const std::vector<std::string> &lines, int timeout_s = 60);
    // The steps' lines typed as cli() types them; then each step's output checked in order,
    // every failure (non-fatal) naming the step's number and line. A step the session did not
    // reach fails too. The session is returned for what the steps do not check. The failures
    // point at the caller's file and line.
    Session steps(const std::vector<Step> &steps, int timeout_s = 60,
                  const char *file = __builtin_FILE(), int line = __builtin_LINE());

    // Stops pon (SIGTERM) and starts it again on its configuration file, while boardsim and the
    // NSM peer keep running; waits for the prompt and, with `restore`, signals the restore.
    // A stop fails the test when pon does not end with status 0 and without a sanitizer report,
    // or when boardsim or the NSM peer ended meanwhile.
    void restart_pon();
    void stop_pon();
    void start_pon();

    // The NSM peer sends the frames of a script (its syntax: sim/nsmpeer/nsmpeer.h) to pon, or
    // drops its connection as a restarting NSM does (pon reconnects and is announced again).
    void nsm_send(const std::string &script);
    void nsm_drop();
    // The NSM peer killed (SIGKILL, as a crash leaves it: its socket file stays), and started
    // again on the same socket, recording to the same file.
    void kill_nsm();
    void start_nsm();

    // boardsim's control socket: one line in, one line back.
    std::string ctl(const std::string &line);
    int requests(int chip, int opcode);            // requests of an opcode boardsim served
    long field(int chip, const std::string &name); // a field of boardsim's "state" line

    std::string pon_log() const;                    // the daemon's log file
    std::string file(const std::string &rel) const; // a file under the runtime root
    // pon's output and log and the sanitizer reports, for failure messages.
    std::string diagnostics() const;

    const std::string &root() const { return root_; }
    const std::string &config_path() const { return config_; }
    uint16_t port() const { return port_; }
    pid_t pon_pid() const { return pon_; }
    int pon_exit_status() const { return pon_status_; } // -1 while pon runs or was killed
    pid_t boardsim_pid() const { return board_; }

  private:
    void wait_prompt();
    void stop(pid_t &pid, const std::string &name);
    void check_running(pid_t &pid, const std::string &name);
    BoxOptions opts_;
    std::string root_, config_;
    pid_t nsm_ = -1, board_ = -1, pon_ = -1;
    int ctl_ = -1;
    uint16_t port_ = 0;
    int pon_status_ = -1;
    SanitizerReports reports_;
};

// boardsim's ONUs of chip 0, PON 0 (the box's pon0/1) that the tests attach: the one at LLID n
// has MAC 00:11:22:33:44:nn. Its MAC as boardsim and as the CLI write it, and the control line
// that attaches it (extra: further `attach` words, e.g. "loid=L password=P").
std::string onu_mac(int llid);
std::string onu_dotted_mac(int llid);
std::string onu_attach(int llid, const std::string &extra = "");

// The three totals of "show ont register-statistics IFNAME", -1 when the show did not answer.
struct RegStats {
    int autofind = -1, authorised = -1, online = -1;
};
RegStats reg_stats(Box &box, const std::string &ifname = "pon0/1");

// A TCP port for a program's listener that no other test process picks while this one runs;
// 0 when none is free.
uint16_t free_tcp_port();

// A whole file; empty when it cannot be read.
std::string slurp(const std::string &path);

// A file of the build tree (PON_BUILD_DIR).
std::string build_path(const std::string &rel);

// Polls f every 50 ms until it is true or ms have passed.
bool eventually(const std::function<bool()> &f, int ms);

// ONUs 1 and 2 of pon0/1 authorised by MAC, attached and online (extra: attach words of ONU 1).
// Fails the test (fatally) when they do not come online.
void two_online(Box &box, const std::string &extra = "");

// The stored sets of boardsim's ONU at LLID `llid` as boardsim's control answers them, and as
// words ("ns:BB/LLLL@instance=hex"), oldest first.
std::string sets(Box &box, int llid);
std::vector<std::string> sets_of(Box &box, int llid);

// `write`, then pon restarted on what it wrote: the running configuration before and after, and
// the saved lines the restarted daemon refused (its log lines naming them), empty when none.
// Fails the test (fatally) when a session does not answer.
struct SavedRestart {
    std::string before, after, refused;
};
SavedRestart write_and_restart(Box &box);

// Whether `text` holds `what`; how often it does (overlaps counted).
bool has(const std::string &text, const std::string &what);
size_t count(const std::string &text, const std::string &what);
// What a line printed: the text, with the line end the vty adds before its prompt.
bool said(const std::string &out, const std::string &text);
// The bytes of s as lowercase hex.
std::string hex_of(const std::string &s);

} // namespace e2e
