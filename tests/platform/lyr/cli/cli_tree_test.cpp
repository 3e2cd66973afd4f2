// The command tree as handlers meet it: fall-back to parent nodes and where the context ends
// up, exact argc, privilege, the running-configuration order, saving and reading back.
#include "platform/lyr/cli.h"
#include "platform/lyr/cli_tree.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_if.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Shared by all the handlers and emptied in SetUp. The node in an entry is the one the context has
// when the handler starts, so a handler that enters another node still logs the node its command
// was found in. With no arguments there is no colon, as in "shutdown@120".
std::vector<std::string> g_calls; // "name@node:argv..."

// Builds the entry before any handler changes the context, so callers must call it first. The
// first argument follows a colon and the later ones a comma: "show@4:pon1,3". It returns 0, which
// lets plain handlers pass its result on as success.
int record(cli_context *cli, const char *name, int argc, char **argv) {
    std::string s = std::string(name) + "@" + std::to_string(cli->node);
    for (int i = 0; i < argc; ++i) s += std::string(i ? "," : ":") + argv[i];
    // The library has to end argv with a null pointer, so reading one element past the last
    // argument is allowed.
    EXPECT_EQ(nullptr, argv[argc]);
    g_calls.push_back(s);
    return 0;
}

// Stands in for a command that opens a section: on success it leaves the context in another node,
// on refusal it returns nonzero with the node untouched.
int h_interface(cli_context *cli, int argc, char **argv) {
    record(cli, "interface", argc, argv);
    // An unknown name leaves index null, yet only "pon99" is refused for it. "interface pon2"
    // therefore still enters its node, which the test of skipped sections relies on.
    cli->index = ifg_get_by_name(cli->lc->ifg, argv[0]);
    if (!cli->index && strcmp(argv[0], "pon99") == 0) {
        // refused as the daemon refuses an interface the NSM has not announced
        cli_out(cli, "%% Can't find interface %s\n", argv[0]);
        return 1;
    }
    // The first letter alone picks the node: "pon1" goes to INTERFACE_EPON_MODE, "eth0" to
    // INTERFACE_MODE.
    cli->node = argv[0][0] == 'p' ? INTERFACE_EPON_MODE : INTERFACE_MODE;
    return 0;
}
int h_shutdown(cli_context *cli, int argc, char **argv) {
    return record(cli, "shutdown", argc, argv);
}
int h_ont_add(cli_context *cli, int argc, char **argv) {
    return record(cli, "ont-add", argc, argv);
}
int h_show(cli_context *cli, int argc, char **argv) {
    cli_out(cli, "origin %d", cli->origin);
    return record(cli, "show", argc, argv);
}
int h_dba(cli_context *cli, int argc, char **argv) {
    record(cli, "dba", argc, argv);
    cli->node = DBA_PROFILE_MODE;
    // Keywords chosen from a choice are passed as arguments, so argv[0] is "profile-id" and
    // argv[1] the number. "dba-profile profile-id 7" stores 7 in the pointer itself; it is a
    // marker to compare and must not be dereferenced.
    cli->index = reinterpret_cast<void *>(static_cast<uintptr_t>(atoi(argv[1])));
    return 0;
}
int h_commit(cli_context *cli, int argc, char **argv) {
    return record(cli, "commit", argc, argv);
}
int h_debug(cli_context *cli, int argc, char **argv) {
    return record(cli, "debug", argc, argv);
}
int h_traffic(cli_context *cli, int argc, char **argv) {
    return record(cli, "traffic", argc, argv);
}

// Work left for the end of a saved configuration's read; "nested" work leaves more from there.
void deferred_work(void *arg) {
    // The deferred work owns the string it is given and frees it at its end.
    auto *word = static_cast<std::string *>(arg);
    g_calls.push_back("later:" + *word);
    // A nonzero result means the work was not taken and the caller has to do it. "nested" can pass
    // a null argument only because a request made from deferred work is expected to be turned
    // down; if it were taken, the line above would read through null.
    if (*word == "nested" && cli_config_read_defer(deferred_work, nullptr) != 0)
        g_calls.push_back("at once from the deferred work");
    delete word;
}
// Ownership of the string follows the result: on 0 it passes to deferred_work, otherwise it stays
// here and is freed here. Doing both would free it twice.
int h_defer(cli_context *cli, int argc, char **argv) {
    record(cli, "defer", argc, argv);
    auto *word = new std::string(argv[0]);
    if (cli_config_read_defer(deferred_work, word) != 0) {
        g_calls.push_back("at once:" + *word);
        delete word;
    }
    return 0;
}

// The third field is the help array. It is null in the commands here, and such a command installs
// without its help being counted against its words.
cli_command interface_cmd = {"interface IFNAME", h_interface, nullptr, 0, 0, 0};
cli_command shutdown_cmd = {"shutdown", h_shutdown, nullptr, 0, 0, 0};
// Fixed keywords are not handed to the handler, only the values are: "ont add 2 loid-auth L
// password-auth P" arrives as 2, L, P.
cli_command ont_add_cmd = {
    "ont add <1-64> loid-auth LOID password-auth PASSWORD", h_ont_add, nullptr, 0, 0, 0};
cli_command show_cmd = {"show ont info IFNAME <1-64>", h_show, nullptr, 0, 0, 0};
cli_command dba_cmd = {"dba-profile (profile-id <0-128>|profile-name PROFILE-NAME|profile-id "
                       "<0-128> profile-name PROFILE-NAME)",
                       h_dba,
                       nullptr,
                       0,
                       0,
                       0};
cli_command commit_cmd = {"commit", h_commit, nullptr, 0, 0, 0};
cli_command defer_cmd = {"defer WORD", h_defer, nullptr, 0, 0, 0};
cli_command debug_cmd = {"debug pon alarm", h_debug, nullptr, 0, 0, 0};
// The lower bound of cir is what the saved-configuration test trips over: it gives 10, the seventh
// word of its line.
cli_command traffic_cmd = {"traffic-profile profile-id <1-256> profile-name WORD cir "
                           "<64-10240000> pir <64-10240000> cbs <2000-10240000> pbs "
                           "<2000-10240000>",
                           h_traffic,
                           nullptr,
                           0,
                           0,
                           0};

std::string g_written;
// A writer receives nothing but the context, so the number that tells which one ran has to be part
// of its type.
template <int N> int writer(cli_context *cli) {
    g_written += std::to_string(N) + " ";
    return 0;
}
// The carriage return in the middle line is deliberate: it shows that output reaches both the file
// and the screen unchanged.
int config_writer(cli_context *cli) {
    cli_out(cli, "interface pon1\n shutdown\r\n!\n");
    return 0;
}

class CliTree : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name into its argument, so this must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/lyr_cli_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir_ = tmpl;
        setenv("PON_ROOT", dir_.c_str(), 1);
        memory_init(30);
        lc_ = lib_start();
        ASSERT_NE(nullptr, lc_);
        lc_->master = thread_master_create();
        ASSERT_EQ(0, host_vty_init(lc_));
        if_create(lc_, 0, "pon1", 5003);
        if_create(lc_, 0, "eth0", 1);
        cli_tree *t = lc_->ctree;
        // The same command is placed in three nodes, so a test can tell from the logged node
        // whether the current node or a parent supplied it.
        for (int n : {CONFIG_MODE, INTERFACE_MODE, INTERFACE_EPON_MODE})
            ASSERT_EQ(0, cli_install(t, n, &interface_cmd));
        ASSERT_EQ(0, cli_install_default(t, INTERFACE_EPON_MODE));
        ASSERT_EQ(0, cli_install_default(t, DBA_PROFILE_MODE));
        ASSERT_EQ(0, cli_install(t, INTERFACE_EPON_MODE, &shutdown_cmd));
        ASSERT_EQ(0, cli_install(t, INTERFACE_EPON_MODE, &ont_add_cmd));
        ASSERT_EQ(0, cli_install(t, EXEC_MODE, &show_cmd));
        ASSERT_EQ(0, cli_install(t, CONFIG_MODE, &dba_cmd));
        ASSERT_EQ(0, cli_install(t, CONFIG_MODE, &traffic_cmd));
        ASSERT_EQ(0, cli_install(t, CONFIG_MODE, &defer_cmd));
        ASSERT_EQ(0, cli_install(t, DBA_PROFILE_MODE, &commit_cmd));
        // Installed at privilege 15, which the fixture's context does not have: the line is known
        // but denied until a test raises cli_->privilege.
        ASSERT_EQ(0, cli_install_gen(t, EXEC_MODE, 15, 0, &debug_cmd));
        // The globals outlive a test, so entries of the previous one would otherwise show up in
        // the comparisons.
        g_calls.clear();
        g_written.clear();
        cli_ = cli_context_buf_new(lc_, CLI_ORIGIN_WEB);
        ASSERT_NE(nullptr, cli_);
    }
    // Runs from the users to what they use: the context goes first, and the thread master is freed
    // before lib_stop because it is reached through lc_.
    void TearDown() override {
        cli_context_free(cli_);
        host_vty_free(lc_);
        thread_master_free(lc_->master);
        lib_stop(lc_);
        // Some tests log into a file under dir_, so the sink is detached before the directory is
        // removed.
        zlog_set_sink(nullptr);
        std::string cmd = "rm -rf " + dir_;
        EXPECT_EQ(0, system(cmd.c_str()));
    }
    // Clears the buffer first, so the returned text belongs to this line alone. Node, index and
    // privilege are kept from call to call, which is why the order of the run() calls in a test
    // matters.
    std::string run(const char *line, int *rc = nullptr) {
        cli_context_buf_reset(cli_);
        int r = cli_execute(cli_, line);
        if (rc) *rc = r;
        return cli_context_buf(cli_, nullptr);
    }
    // A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
    // search for an expected message.
    static std::string slurp(const std::string &p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string dir_;
    lyr_ctx *lc_ = nullptr;
    cli_context *cli_ = nullptr;
};

} // namespace

TEST_F(CliTree, LinesFallBackToParentNodesAndMoveTheContext) {
    // Enters the PON interface section and keeps its index, to compare with after a command that
    // runs in another node.
    run("interface pon1");
    EXPECT_EQ(INTERFACE_EPON_MODE, cli_->node);
    void *pon1 = cli_->index;
    ASSERT_NE(nullptr, pon1);
    // An abbreviation is enough where a single keyword fits; the log still shows the full
    // command's handler.
    run("shut");
    // An exec command runs from the sub-node without leaving it.
    EXPECT_EQ("origin 4", run("show ont info pon1 3"));
    EXPECT_EQ(INTERFACE_EPON_MODE, cli_->node);
    EXPECT_EQ(pon1, cli_->index);
    run("interface eth0");
    EXPECT_EQ(INTERFACE_MODE, cli_->node);
    run("interface pon1");
    // A configure-node command moves the context there; its handler then enters its node.
    run("dba-profile profile-id 7");
    EXPECT_EQ(DBA_PROFILE_MODE, cli_->node);
    EXPECT_EQ(reinterpret_cast<void *>(7), cli_->index);
    int rc = 0;
    // "shutdown" belongs to the PON interface node, which is not a parent of the profile node, so
    // fall-back does not find it. The refused line must leave the context where it was.
    EXPECT_EQ("% Unknown command at word 1 \"shutdown\".\n", run("shutdown", &rc));
    EXPECT_EQ(CLI_ERR_NO_MATCH, rc);
    EXPECT_EQ(DBA_PROFILE_MODE, cli_->node);
    run("commit");
    // Leaving the section has to clear index together with node; otherwise the value 7 would stay
    // behind in the configure node.
    run("exit");
    EXPECT_EQ(CONFIG_MODE, cli_->node);
    EXPECT_EQ(nullptr, cli_->index);
    // The number after "@" tells where each line was found. "interface eth0" is logged at 120 and
    // not at 5 because the current node's own copy wins over the parent's. "show" is logged at 4
    // although the context is back at 120 afterwards. The refused "shutdown" and "exit" leave no
    // entry.
    std::vector<std::string> want = {
        "interface@5:pon1",  "shutdown@120",       "show@4:pon1,3", "interface@120:eth0",
        "interface@16:pon1", "dba@5:profile-id,7", "commit@121"};
    EXPECT_EQ(want, g_calls);
}

TEST_F(CliTree, RefusalsNameTheWordAndRunNoHandler) {
    run("interface pon1");
    g_calls.clear();
    // Words are counted from 1: in "ont add 65 ..." the number is word 3, and "extra" follows
    // seven valid words as word 8. "s" is ambiguous because "show" in a parent node counts beside
    // "shutdown" in this one.
    struct {
        const char *line;
        int rc;
        const char *text;
    } cases[] = {
        {"ont add 65 loid-auth L password-auth P", CLI_ERR_RANGE,
         "% Number out of range at word 3 \"65\", expected <1-64>.\n"},
        {"ont add 1 loid-auth L", CLI_ERR_INCOMPLETE, "% Incomplete command.\n"},
        {"ont add 1 loid-auth L password-auth P extra", CLI_ERR_NO_MATCH,
         "% Unknown command at word 8 \"extra\".\n"},
        {"show ont info pon1", CLI_ERR_INCOMPLETE, "% Incomplete command.\n"},
        {"s", CLI_ERR_AMBIGUOUS, "% Ambiguous command at word 1 \"s\".\n"},
        {"show\x01 ont", CLI_ERR_INVALID,
         "% Invalid command line (control character or too long).\n"},
        {"show ont\x1f", CLI_ERR_INVALID,
         "% Invalid command line (control character or too long).\n"},
        {"show\x7f ont", CLI_ERR_INVALID,
         "% Invalid command line (control character or too long).\n"},
        // A tab separates words like a blank.
        {"ont add\t65 loid-auth L password-auth P", CLI_ERR_RANGE,
         "% Number out of range at word 3 \"65\", expected <1-64>.\n"},
        {"debug pon alarm", CLI_ERR_PRIVILEGE, "% Permission denied.\n"},
    };
    // All lines run in one context, so a refusal that moved the node would also upset the cases
    // after it.
    for (auto &c : cases) {
        int rc = 0;
        EXPECT_EQ(c.text, run(c.line, &rc)) << c.line;
        EXPECT_EQ(c.rc, rc) << c.line;
    }
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(INTERFACE_EPON_MODE, cli_->node);
    // The same line that was denied above now runs, so the privilege is looked up on the context
    // at each execution and not fixed when it was created.
    cli_->privilege = CLI_PRIVILEGE_MAX;
    EXPECT_EQ("", run("debug pon alarm"));
    EXPECT_EQ(std::vector<std::string>{"debug@4"}, g_calls);
}

// The writers are installed in a mixed order, so the expected sequence can come neither from the
// order of installation nor from sorting the node numbers: 129 precedes 121, and 120 is last.
TEST_F(CliTree, WritersRunProfilesFirstAndPonInterfacesLast) {
    cli_tree *t = lc_->ctree;
    cli_install_config(t, INTERFACE_EPON_MODE, writer<120>);
    cli_install_config(t, SRV_PROFILE_MODE, writer<125>);
    cli_install_config(t, LINE_PROFILE_MODE, writer<123>);
    cli_install_config(t, DBA_PROFILE_MODE, writer<121>);
    cli_install_config(t, TRAFFIC_PROFILE_MODE, writer<129>);
    cli_install_config(t, EXEC_MODE, writer<4>);
    cli_install_config(t, SLA_PROFILE_MODE, writer<124>);
    cli_install_config(t, OPTICAL_ALARM_PROFILE_MODE, writer<131>);
    // A node may be registered without a writer. It has to be passed over, and adds nothing to
    // g_written.
    cli_install_config(t, EPON_MODE, nullptr);
    cli_running_config(cli_);
    EXPECT_EQ("4 129 121 124 131 123 125 120 ", g_written);
}

TEST_F(CliTree, SavedConfigurationIsReadLineByLineAndWrittenPrivately) {
    std::string log = dir_ + "/log", conf = dir_ + "/pon.conf", other = dir_ + "/other";
    ASSERT_EQ(0, zlog_set_sink(log.c_str()));
    {
        std::ofstream o(conf);
        o << "debug pon alarm\r\n"
             "!\n"
             "   \n"
             "  interface pon1  \r\n"
             " shutdown\n"
             " ont add 1 loid-auth L1 password-auth SECRET1 oops\n"
             " ont add 2 loid-auth L2 password-auth SECRET2\n";
        // A NUL would cut the line short into another valid command.
        o.write(" ont add 3 loid-auth L3 password-auth SECRET3\0 x\n", 49);
        o << "traffic-profile profile-id 1 profile-name t cir 10 pir 64 cbs 2000 pbs 2000\n"
             "dba-profile profile-id 3\n"
             " commit\n";
    }
    ASSERT_EQ(0, host_config_start(lc_, conf.c_str(), 0));
    EXPECT_NE(0, host_vty_port(lc_));
    std::vector<std::string> want = {"debug@4",
                                     "interface@5:pon1",
                                     "shutdown@120",
                                     "ont-add@120:2,L2,SECRET2",
                                     "dba@5:profile-id,3",
                                     "commit@121"};
    EXPECT_EQ(want, g_calls);
    std::string l = slurp(log);
    // Here the message gives only the position of the word, while the same refusal at the prompt
    // also quotes it. A quoted word could be a password.
    EXPECT_NE(std::string::npos, l.find("line 6: % Unknown command at word 8.")) << l;
    EXPECT_NE(std::string::npos, l.find("line 9: % Number out of range at word 7, expected "
                                        "<64-10240000>."))
        << l;
    EXPECT_NE(std::string::npos, l.find("line 8: % Invalid command line")) << l;
    // The earlier searches prove that the log was written, so this absence is not just that of an
    // empty file.
    EXPECT_EQ(std::string::npos, l.find("SECRET")) << l;

    // write replaces the file through a private temporary file; a link there is replaced, not
    // followed.
    { std::ofstream(other) << "keep\n"; }
    // Puts a symbolic link in place of the configuration, pointing at a file whose content must
    // survive the write.
    ASSERT_EQ(0, unlink(conf.c_str()));
    ASSERT_EQ(0, symlink(other.c_str(), conf.c_str()));
    cli_install_config(lc_->ctree, INTERFACE_EPON_MODE, config_writer);
    int rc = -1;
    // "write" goes to the path given to host_config_start earlier, so the read has to come first.
    EXPECT_EQ("[OK]\n", run("write", &rc));
    EXPECT_EQ(0, rc);
    struct stat st;
    // lstat looks at the entry itself; stat would follow a link that was still there and report a
    // regular file all the same.
    ASSERT_EQ(0, lstat(conf.c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ("interface pon1\n shutdown\r\n!\n", slurp(conf));
    EXPECT_EQ("keep\n", slurp(other));
    // The screen form has a heading and a "!" line that the saved file does not.
    EXPECT_EQ("Current configuration:\n!\ninterface pon1\n shutdown\r\n!\n",
              run("show running-config"));
}

TEST_F(CliTree, ASectionThatCannotBeEnteredIsSkippedAndEveryRefusalCounted) {
    std::string log = dir_ + "/log", conf = dir_ + "/pon.conf";
    ASSERT_EQ(0, zlog_set_sink(log.c_str()));
    {
        std::ofstream o(conf);
        o << "interface pon99\n"           // no such interface: refused by its result
             " shutdown\n"                 // would be unknown in the configure node
             " dba-profile profile-id 4\n" // would run in the configure node
             "interface pon2\n"
             " shutdown\n"
             " ont add 70 loid-auth L password-auth P\n"; // a "%" message
    }
    ASSERT_EQ(0, host_config_start(lc_, conf.c_str(), 0));
    // The skipped "dba-profile" would have been valid in the configure node, so its absence shows
    // that the section was really skipped and not merely refused line by line.
    for (const std::string &c : g_calls) EXPECT_EQ(std::string::npos, c.find("dba@")) << c;
    EXPECT_EQ(1, std::count(g_calls.begin(), g_calls.end(), std::string("shutdown@120")));
    std::string l = slurp(log);
    EXPECT_NE(std::string::npos, l.find("line 1: % Can't find interface pon99")) << l;
    EXPECT_NE(std::string::npos, l.find("line 2: % skipped")) << l;
    EXPECT_NE(std::string::npos, l.find("line 3: % skipped")) << l;
    EXPECT_NE(std::string::npos, l.find("line 6: %")) << l;
    EXPECT_NE(std::string::npos, l.find("read 6 lines of " + conf + ", 4 refused")) << l;
}

// Work a command leaves while the saved configuration is read runs after its last line, in the
// order left; a command typed outside a read does its work itself.
TEST_F(CliTree, WorkLeftDuringTheReadRunsAfterTheLastLineInOrder) {
    std::string conf = dir_ + "/pon.conf";
    {
        std::ofstream o(conf);
        // "defer b" comes after a section was entered, so the queue has to hold across changes of
        // node. It is logged at 5, found through the parent of the interface node.
        o << "defer a\n"
             "defer nested\n"
             "interface pon1\n"
             " shutdown\n"
             "defer b\n";
    }
    ASSERT_EQ(0, host_config_start(lc_, conf.c_str(), 0));
    // The "defer" entries come as the lines are read, the "later" ones after the last line. Work
    // asked for by "nested" is turned down at once, and the queue then goes on with "b".
    std::vector<std::string> want = {
        "defer@5:a", "defer@5:nested", "interface@5:pon1", "shutdown@120",
        "defer@5:b", "later:a",        "later:nested",     "at once from the deferred work",
        "later:b"};
    EXPECT_EQ(want, g_calls);
    g_calls.clear();
    // With no read in progress the request is turned down, so the handler does the work before it
    // returns.
    run("defer c");
    EXPECT_EQ((std::vector<std::string>{"defer@5:c", "at once:c"}), g_calls);
}

TEST_F(CliTree, WriteWithoutConfigurationFileFails) {
    // No configuration was started in this test, so there is no path to write to. The failure has
    // to show in the result as well as in the text.
    int rc = 0;
    EXPECT_EQ("% No configuration file to write to.\n", run("write", &rc));
    EXPECT_NE(0, rc);
}

namespace {
int h_car(cli_context *cli, int argc, char **argv) {
    return record(cli, "car", argc, argv);
}
int h_autofind(cli_context *cli, int argc, char **argv) {
    return record(cli, "autofind", argc, argv);
}
// "ont" is both a prefix of this keyword and a whole keyword of the next command, which is the
// clash the test below needs.
cli_command car_cmd = {"ont-car <1-9>", h_car, nullptr, 0, 0, 0};
cli_command autofind_cmd = {"ont autofind timeout <100-300>", h_autofind, nullptr, 0, 0, 0};
} // namespace

TEST_F(CliTree, ACompleteKeywordOfAParentNodeWinsOverAnAbbreviationHere) {
    // The two commands go into different nodes, the abbreviable one into the current node and the
    // whole keyword into its parent, so a search that stopped at the first node with a match would
    // pick the wrong one.
    ASSERT_EQ(0, cli_install(lc_->ctree, DBA_PROFILE_MODE, &car_cmd));
    ASSERT_EQ(0, cli_install(lc_->ctree, CONFIG_MODE, &autofind_cmd));
    run("dba-profile profile-id 7");
    ASSERT_EQ(DBA_PROFILE_MODE, cli_->node);
    int rc = 0;
    // No node has a keyword spelled "ont-c", so it is free to stand for "ont-car".
    EXPECT_EQ("", run("ont-c 5", &rc));
    EXPECT_EQ(0, rc);
    // Alone in this node "ont" would abbreviate ont-car; the configure node has "ont" itself.
    EXPECT_EQ("% Unknown command at word 2 \"5\".\n", run("ont 5", &rc));
    EXPECT_EQ(CLI_ERR_NO_MATCH, rc);
    EXPECT_EQ(DBA_PROFILE_MODE, cli_->node);
    // Found in the configure node, hence logged at 5 and with only the number as argument.
    run("ont autofind timeout 200");
    EXPECT_EQ((std::vector<std::string>{"dba@5:profile-id,7", "car@121:5", "autofind@5:200"}),
              g_calls);
}

TEST_F(CliTree, AKeywordOfAFormTheLineCannotSelectStillKeepsItFromAbbreviatingAnother) {
    // Static, so that it outlives the tree, which is freed in TearDown after the test body has
    // returned. It shares h_ont_add, so the log tells the two commands apart by their arguments
    // only.
    static cli_command car_del = {"ont-car del <1-9>", h_ont_add, nullptr, 0, 0, 0};
    ASSERT_EQ(0, cli_install(lc_->ctree, INTERFACE_EPON_MODE, &car_del));
    run("interface pon1");
    g_calls.clear();
    int rc = 0;
    // "ont" is the complete first keyword of "ont add ...", which "del" rules out; it still
    // does not read as an abbreviation of ont-car.
    EXPECT_EQ("% Unknown command at word 2 \"del\".\n", run("ont del 3", &rc));
    EXPECT_EQ(CLI_ERR_NO_MATCH, rc);
    // A refusal names the word where the forms of the first keyword part.
    EXPECT_EQ("% Unknown command at word 2 \"add\".\n", run("ont-c add 3", &rc));
    EXPECT_EQ(CLI_ERR_NO_MATCH, rc);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ("", run("ont-c del 3", &rc));
    EXPECT_EQ(0, rc);
    EXPECT_EQ("", run("ont add 2 loid-auth L password-auth P", &rc));
    EXPECT_EQ(0, rc);
    // The first entry is "ont-c del 3" with its single value, the second the real "ont add" with
    // three.
    EXPECT_EQ((std::vector<std::string>{"ont-add@120:3", "ont-add@120:2,L,P"}), g_calls);
}

TEST_F(CliTree, DeclarationsInstallInOrderWithTheirOwnHelpOrTheHelpOfTheirWords) {
    cli_tree *t = lc_->ctree;
    // The first declaration has three texts for three words and is installed. The second has one
    // text for two words and is refused.
    const cli_decl own[] = {
        {.node = CONFIG_MODE,
         .grammar = "hd-own (on|off)",
         .handler = h_ont_add,
         .help = {"Own", "On", "Off"}},
        {.node = CONFIG_MODE, .grammar = "hd-short word", .handler = h_shutdown, .help = {"Short"}},
        {.node = EXEC_MODE,
         .grammar = "hd-debug",
         .handler = h_shutdown,
         .privilege = CLI_PRIVILEGE_MAX,
         .help = {"Debug"}},
    };
    // The result reports that something was refused, not that nothing was installed: the entry
    // after the refused one is found in the exec node below.
    EXPECT_EQ(-1, cli_install_decls(t, own));
    EXPECT_EQ(1, cli_help_mismatches(t));
    // A grammar made at run time: the tree keeps its own copy. The table's last entry of a word
    // counts, the fallback's first; a value is named after the last word found.
    static const cli_word_text words[] = {{"hd-made", "Old"}, {"hd-made", "Made"}, {}};
    static const cli_word_text fallback[] = {{"WORD", "A word"}, {"WORD", "Not this"}, {}};
    std::string made = "hd-made <1-9> WORD";
    std::vector<cli_decl> built{{CONFIG_MODE, made.c_str(), h_ont_add}};
    EXPECT_EQ(0, cli_install_decls(t, built, words, fallback));
    // Overwrites the characters in place at the same length. If the tree still pointed at this
    // string, its grammar would now read as a row of "x".
    made.assign(made.size(), 'x');

    std::vector<std::string> grammars;
    std::vector<std::vector<std::string>> helps;
    // The node also holds the fixture's commands, so only grammars with the test's own prefix are
    // collected. Their help arrays end with a null pointer.
    for (const lyr_cli::Form *f : lyr_cli::node_forms(t, CONFIG_MODE, CLI_PRIVILEGE_MAX)) {
        if (strncmp(f->cmd->str, "hd-", 3) != 0) continue;
        grammars.push_back(f->cmd->str);
        helps.emplace_back();
        for (const char *const *h = f->cmd->help; *h; ++h) helps.back().push_back(*h);
    }
    // "hd-short" is missing since it was refused; the others keep the order in which they were
    // installed.
    EXPECT_EQ((std::vector<std::string>{"hd-own (on|off)", "hd-made <1-9> WORD"}), grammars);
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"Own", "On", "Off"},
                                                     {"Made", "Value of hd-made", "A word"}}),
              helps);
    // node_forms leaves out what the given privilege may not run, so the same form has to be
    // absent at one level and present at the other.
    auto has_debug = [&](int privilege) {
        for (const lyr_cli::Form *f : lyr_cli::node_forms(t, EXEC_MODE, privilege))
            if (strcmp(f->cmd->str, "hd-debug") == 0) return true;
        return false;
    };
    EXPECT_FALSE(has_debug(CLI_PRIVILEGE_NORMAL));
    EXPECT_TRUE(has_debug(CLI_PRIVILEGE_MAX));

    // Both values of "hd-made" reach the handler, and so does the branch picked in "hd-own".
    run("hd-made 5 w");
    run("hd-own on");
    EXPECT_EQ((std::vector<std::string>{"ont-add@5:5,w", "ont-add@5:on"}), g_calls);
}

TEST_F(CliTree, ACommandWhoseHelpDoesNotMatchItsWordsIsRefusedLoggedAndCounted) {
    std::string log = dir_ + "/log";
    ASSERT_EQ(0, zlog_set_sink(log.c_str()));
    // One text per word: every branch of a choice and every member of a group has its own, an
    // empty branch none.
    struct Case {
        const char *grammar;
        int words;
    };
    // "hx-group" needs 7: its own name, fec, mac-limit, <0-64>, vlan, tag and untag. "hx-optional"
    // needs 4, since its second branch is empty.
    static const Case cases[] = {
        {"hx-plain word <1-9>", 3},
        {"hx-choice (enable|disable) WORD", 4},
        {"hx-optional (name WORD|) <1-9>", 4},
        {"hx-group {fec|mac-limit <0-64>|vlan (tag|untag)}", 7},
        {"hx-address A.B.C.D AA:BB:CC:DD:EE:FF", 3},
    };
    // A deque does not move its elements when one is added at the end, so the addresses handed to
    // the tree stay valid; a vector could reallocate and leave them dangling.
    static std::deque<std::vector<const char *>> helps;
    static std::deque<cli_command> cmds;
    int refused = 0;
    for (const Case &c : cases) {
        // Each grammar is tried with one text too few, the right number and one too many, so two
        // of its three attempts are refused: 10 in all for five grammars.
        for (int given : {c.words - 1, c.words, c.words + 1}) {
            std::vector<const char *> &h = helps.emplace_back(static_cast<size_t>(given), "text");
            // The terminator has to be added before data() is taken below, because growing the
            // vector can move its storage.
            h.push_back(nullptr);
            cli_command &cmd =
                cmds.emplace_back(cli_command{c.grammar, h_ont_add, h.data(), 0, 0, 0});
            int rc = cli_install(lc_->ctree, CONFIG_MODE, &cmd);
            EXPECT_EQ(given == c.words ? 0 : -1, rc) << c.grammar << " with " << given;
            if (rc) ++refused;
        }
    }
    EXPECT_EQ(refused, cli_help_mismatches(lc_->ctree));
    EXPECT_EQ(2 * static_cast<int>(std::size(cases)), refused);

    // The refused form takes no part in matching: only the sound one runs.
    static const char *short_help[] = {"text", nullptr};
    static cli_command only_short = {"hx-short word", h_shutdown, short_help, 0, 0, 0};
    EXPECT_EQ(-1, cli_install(lc_->ctree, CONFIG_MODE, &only_short));
    int rc = 0;
    EXPECT_EQ("% Unknown command at word 1 \"hx-short\".\n", run("hx-short word", &rc));
    EXPECT_EQ(CLI_ERR_NO_MATCH, rc);
    // Three commands with this grammar were offered and one was accepted, so exactly one entry is
    // expected.
    run("hx-plain word 5");
    EXPECT_EQ((std::vector<std::string>{"ont-add@5:5"}), g_calls);
    EXPECT_EQ(refused + 1, cli_help_mismatches(lc_->ctree));
    std::string l = slurp(log);
    EXPECT_NE(std::string::npos,
              l.find("cli: refused \"hx-short word\" in node 5: 1 help texts for 2 words"))
        << l;
}

TEST_F(CliTree, AWholeKeywordOfAFormTheLineCannotReachStillLetsItAbbreviate) {
    // "ab" is the whole keyword of a form the number rules out: the line reads "abc" as before.
    static cli_command free_cmd = {
        "set <1-9> NAME",
        +[](cli_context *c, int n, char **v) { return record(c, "free", n, v); },
        nullptr,
        0,
        0,
        0};
    // The plus sign turns a lambda without captures into the plain function pointer that the field
    // needs.
    static cli_command ab_cmd = {
        "set <10-20> ab",
        +[](cli_context *c, int n, char **v) { return record(c, "ab", n, v); },
        nullptr,
        0,
        0,
        0};
    static cli_command abc_cmd = {
        "set <1-9> abc",
        +[](cli_context *c, int n, char **v) { return record(c, "abc", n, v); },
        nullptr,
        0,
        0,
        0};
    // Enough forms under "set" for the index to tell them apart word by word.
    static cli_command more[] = {{"set <1-9> x", h_shutdown, nullptr, 0, 0, 0},
                                 {"set <1-9> y", h_shutdown, nullptr, 0, 0, 0},
                                 {"set <1-9> z", h_shutdown, nullptr, 0, 0, 0}};
    for (cli_command *c : {&free_cmd, &ab_cmd, &abc_cmd, &more[0], &more[1], &more[2]})
        ASSERT_EQ(0, cli_install(lc_->ctree, CONFIG_MODE, c));
    // Starts at 1 so that the check for 0 proves the result was written.
    int rc = 1;
    EXPECT_EQ("", run("set 3 ab", &rc));
    EXPECT_EQ(0, rc);
    EXPECT_EQ("", run("set 12 ab", &rc));
    EXPECT_EQ("", run("set 4 abd", &rc));
    // With 3 the form "<10-20> ab" is out, so "ab" is read as "abc", ahead of the free NAME. With
    // 12 only "ab" itself is left. "abd" begins no keyword, so it falls to NAME and is passed as
    // an argument.
    EXPECT_EQ((std::vector<std::string>{"abc@5:3", "ab@5:12", "free@5:4,abd"}), g_calls);
}

TEST(CliArgNum, NumbersReadAsTheLibraryReadsThem) {
    // strtoul in base 10, cut to 32 bits, is the reference, odd input included: "0042" is 42 and
    // not octal, "12x" is 12, "" and "x" are 0, and "-1" wraps to 4294967295. Where unsigned long
    // has 64 bits, "4294967296" is cut to 0, while "18446744073709551616" overflows, is held at
    // the maximum and gives 4294967295.
    for (const char *w : {"0", "7", "0042", "4294967295", "4294967296", "18446744073709551615",
                          "18446744073709551616", "99999999999999999999", "1234567890123456789", "",
                          "x", "12x", " 5", "+5", "-1", "1 2"})
        EXPECT_EQ(static_cast<uint32_t>(strtoul(w, nullptr, 10)), cli_arg_num(w)) << w;
}
