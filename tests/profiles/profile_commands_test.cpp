// DBA, line, SLA, traffic and alarm profiles as an operator meets them: real commands through the
// command tree, the bandwidth accounting over a stand-in of the driver's ONU table, the
// running-configuration lines and their read-back into fresh stores.
#include "driver/eponDrvProfile.h"
#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/trafficProfile.h"

#include <gtest/gtest.h>

#include "tests/own_process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The bound ONUs' marking after a commit is the authorisation table's; the test links it with
// --wrap (profile_commands.cmake) and has no ONUs to mark.
extern "C" {
uint32_t __wrap_qel_pon_drv_onu_db_onu_auth_info_tbl_set_dba_profile_cfg_bit(uint16_t) {
    return 0;
}
uint32_t __wrap_qel_pon_drv_onu_db_onu_auth_info_tbl_set_line_profile_cfg_bit(uint16_t, uint32_t) {
    return 0;
}
}

namespace {

// The driver's ONU table as the bandwidth walk sees it: port -> ONU id -> view.
std::map<uint32_t, std::map<uint8_t, llid_bw_info>> g_onus;

// Answers one ONU per call: info->onu_id holds the lowest id wanted, and the first ONU at or above
// it is copied out, its own id included. With ids 0 and 7 on a port, asking for 1 gives 7, and
// asking for 8 gives 19, since nothing is left. A command other than the bandwidth query is
// answered with 6.
uint32_t fake_olt_get(uint32_t port, uint32_t cmd, void *buf) {
    if (cmd != OLT_GET_ONU_BW_FIRST) return 6;
    auto *info = static_cast<llid_bw_info *>(buf);
    // The index operator makes an empty entry for a port that was not set up, so such a port reads
    // as one without ONUs.
    auto &onus = g_onus[port];
    auto it = onus.lower_bound(info->onu_id);
    if (it == onus.end()) return 19;
    *info = it->second;
    return 0;
}

// Puts an ONU on a port, replacing one with the same id. Unless own is true the two bandwidth
// arguments are ignored and the ONU has just its line profile to go by.
void add_onu(uint32_t port, uint8_t id, uint16_t line, uint32_t own_fix = 0,
             uint32_t own_assure = 0, bool own = false) {
    llid_bw_info i{};
    i.onu_id = id;
    i.own_dba = own ? 1 : 0;
    // The block is of type 5 with its maximum at exactly fix plus assure: 100000 and 50000 give
    // 150000.
    if (own) i.dba = {5, {}, own_fix, own_assure, own_fix + own_assure};
    i.line_profile_id = line;
    g_onus[port][id] = i;
}

// The writers put out a lone separator for numbers without a profile too, so the expected texts
// contain long runs of them.
std::string bangs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "!\n";
    return s;
}

// The stores and the command tree, made for one test. The stores are made once per process:
// each test runs in a child process of its own (PROFILE_TEST).
struct ProfileBench {
    void SetUp() {
        char tmpl[] = "/tmp/profile_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir_ = tmpl;
        // The last argument replaces a value inherited from the environment, and this comes before
        // start so that nothing started there sees the old one.
        setenv("PON_ROOT", dir_.c_str(), 1);
        start();
    }
    void TearDown() {
        cli_context_free(cli_);
        host_vty_free(lc_);
        // The thread master is reached through lc_, so lib_stop has to come after this line.
        thread_master_free(lc_->master);
        lib_stop(lc_);
        std::string cmd = "rm -rf " + dir_;
        EXPECT_EQ(0, system(cmd.c_str()));
    }
    // Stores and installers in start-up order.
    void start() {
        memory_init(30);
        lc_ = lib_start();
        ASSERT_NE(nullptr, lc_);
        lc_->master = thread_master_create();
        ASSERT_EQ(0, host_vty_init(lc_));
        ASSERT_EQ(0u, gax_gpon_dbaprofile_init());
        ASSERT_EQ(0u, qel_epon_slaprofile_module_init());
        // Made after the DBA store: line profile 0 refers to DBA profile 0 and counts as one bind
        // on it once start has returned.
        ASSERT_EQ(0u, gax_gpon_lineprofile_init());
        ASSERT_EQ(0u, gax_gpon_trafficprofile_init());
        ASSERT_EQ(0u, qel_epon_alarmprofile_init());
        epon_vty_dba_profile_install(lc_);
        epon_vty_sla_profile_install(lc_);
        GponVty_LineProfile_install(lc_);
        GponVty_TrafficProfile_install(lc_);
        eponVty_AlarmProfile_install(lc_);
        cli_ = cli_context_buf_new(lc_, CLI_ORIGIN_VTY);
        ASSERT_NE(nullptr, cli_);
        cli_->privilege = CLI_PRIVILEGE_MAX;
        // The bandwidth checks reach the driver through this table of function pointers; from here
        // on they see g_onus.
        gPonAlHwApiFunc.olt_get = fake_olt_get;
    }
    // The buffer is emptied first, so the text returned is the output of this line alone. The node
    // and index that a line sets stay for the next call, which is how the sub-commands of a
    // profile follow the line that entered it.
    std::string run(const std::string &line, int *rc = nullptr) {
        cli_context_buf_reset(cli_);
        int r = cli_execute(cli_, line.c_str());
        if (rc) *rc = r;
        return cli_context_buf(cli_, nullptr);
    }
    // For set-up lines that must print nothing. A failure names its line but the rest still run,
    // so a later mismatch may only follow from an earlier one.
    void lines(std::initializer_list<const char *> ls) {
        for (const char *l : ls) EXPECT_EQ("", run(l)) << l;
    }
    // Calls one store's writer directly, so the text holds no sections of the other stores.
    std::string written(int (*writer)(cli_context *)) {
        cli_context_buf_reset(cli_);
        writer(cli_);
        return cli_context_buf(cli_, nullptr);
    }
    // Asks for the bind count alone. A missing profile fails the check without ending the test,
    // and the count handed back is then whatever the get left in c, 0 if nothing was written.
    uint32_t dba_binds(uint16_t n) {
        uint32_t c = 0;
        EXPECT_EQ(0u, gax_gpon_dbaprofile_get(n, nullptr, &c, nullptr));
        return c;
    }
    uint32_t traffic_binds(uint16_t n) {
        uint32_t c = 0;
        EXPECT_EQ(0u, gax_gpon_trafficprofile_get(n, nullptr, &c, nullptr));
        return c;
    }

    std::string dir_;
    lyr_ctx *lc_ = nullptr;
    cli_context *cli_ = nullptr;
};

// Each test becomes a struct derived from ProfileBench, so its body uses cli_ and the helpers by
// their bare names, while the static run_all is a plain function that in_own_process can take. An
// ASSERT in SetUp returns from SetUp only, hence the check for a fatal failure before the body
// runs. The macro ends with the head of body(), so the braces written after PROFILE_TEST(...)
// become its definition.
#define PROFILE_TEST(name)                                                                         \
    struct ProfileCommands_##name##_Body : ProfileBench {                                          \
        void body();                                                                               \
        static void run_all() {                                                                    \
            ProfileCommands_##name##_Body t;                                                       \
            t.SetUp();                                                                             \
            if (!::testing::Test::HasFatalFailure()) t.body();                                     \
            t.TearDown();                                                                          \
        }                                                                                          \
    };                                                                                             \
    TEST(ProfileCommands, name) {                                                                  \
        in_own_process(ProfileCommands_##name##_Body::run_all, true);                              \
    }                                                                                              \
    void ProfileCommands_##name##_Body::body()

// Takes the wording from gax_gpon_errorcode_print, so an expectation built with it pins the code
// that a command reports; the cases that spell out their message pin the text.
std::string err(int code) {
    return std::string("ERROR: ") + gax_gpon_errorcode_print(code) + "\r\n";
}

// The cases build on one store, so their order matters. Number 3 is refused dba-profile_9 because
// profile 9 has just taken that name, and gold gets number 1 because only 0, 5 and 9 are in use by
// then. The second gold line must enter the same profile again and not make another.
PROFILE_TEST(DbaEnterRulesByNumberNameAndBoth) {
    char name[17];
    struct {
        const char *line;
        const char *out;
        int number; // edited afterwards, -1: context left where it was
    } cases[] = {
        {"dba-profile profile-id 5", "", 5},               // created
        {"dba-profile profile-id 5", "", 5},               // exists: edited
        {"dba-profile profile-name dba-profile_9", "", 9}, // default form picks 9
        {"dba-profile profile-id 3 profile-name dba-profile_9",
         "ERROR: The dba profile name is invalid\r\n", -1},
        {"dba-profile profile-name gold", "", 1}, // lowest free slot
        {"dba-profile profile-name gold", "", 1}, // found again by name
        {"dba-profile profile-id 7 profile-name gold", "ERROR: The dba profile name is invalid\r\n",
         -1},
        {"dba-profile profile-id 5 profile-name silver", "", 5}, // renamed
        {"dba-profile profile-name abcdefghijklmnopq", "ERROR: The profile name is too long.\r\n",
         -1},
    };
    for (auto &c : cases) {
        // A case that succeeded leaves the context inside a profile. Setting the node after the
        // exit gives every case the same start, wherever exit leads when the context was already
        // in the configuration node.
        run("exit");
        cli_->node = CONFIG_MODE;
        EXPECT_EQ(c.out, run(c.line)) << c.line;
        if (c.number < 0) {
            // A refused line must not enter a profile, or the lines after it would edit one that
            // nobody asked for.
            EXPECT_EQ(CONFIG_MODE, cli_->node) << c.line;
        } else {
            EXPECT_EQ(DBA_PROFILE_MODE, cli_->node) << c.line;
            // The context's index holds the profile number itself in a pointer-sized member, not
            // an address.
            EXPECT_EQ(c.number, static_cast<int>(reinterpret_cast<uintptr_t>(cli_->index)));
        }
    }
    ASSERT_EQ(0u, gax_gpon_dbaprofile_get(5, name, nullptr, nullptr));
    EXPECT_STREQ("silver", name);
    ASSERT_EQ(0u, gax_gpon_dbaprofile_get(1, name, nullptr, nullptr));
    EXPECT_STREQ("gold", name);
    // 49 is the code for a missing DBA profile: the refused line for number 3 left nothing behind.
    EXPECT_EQ(49u, gax_gpon_dbaprofile_is_exist(3));
}

PROFILE_TEST(DbaFullTableGivesTheFullCodeOnlyWhenFull) {
    for (int i = 1; i < 129; ++i) {
        // With 65535 enter picks the lowest free number and writes it back to n. Profile 0 exists
        // from the start, so the loop fills 1 to 128 in order and the table is then full.
        uint16_t n = 65535; // none
        ASSERT_EQ(0u, gax_gpon_dbaprofile_enter(&n, nullptr));
        ASSERT_EQ(i, n);
    }
    EXPECT_EQ(err(52), run("dba-profile profile-name another"));
    // Freeing a number in the middle shows that the table is searched for a gap: the next profile
    // given by name alone gets exactly 64.
    run("no dba-profile profile-id 64");
    EXPECT_EQ("", run("dba-profile profile-name another"));
    EXPECT_EQ(64, static_cast<int>(reinterpret_cast<uintptr_t>(cli_->index)));
}

PROFILE_TEST(DbaBindCountsFollowLineProfilesAndGuardDeletion) {
    EXPECT_EQ(1u, dba_binds(0)); // line profile 0
    // The type line edits the profile that the line before entered, and the llid line does the
    // same for line profile 1. The reference to DBA profile 5 counts once the line profile is
    // committed.
    lines({"dba-profile profile-id 5", "type1 fix 1000", "commit", "ont-lineprofile profile-id 1",
           "llid 1 dba-profile-id 5", "commit"});
    // Line profile 1 now points to DBA profile 5, so profile 0 keeps just the bind of line profile
    // 0.
    EXPECT_EQ(1u, dba_binds(0));
    EXPECT_EQ(1u, dba_binds(5));
    // 50 reports a bound profile; it has to go on existing as long as line profile 1 refers to it.
    EXPECT_EQ(err(50), run("no dba-profile profile-id 5"));
    EXPECT_EQ("ERROR: Can not delete this profile.\r\n",
              run("no dba-profile profile-name dba-profile_0"));
    // The name has 17 letters, one more than fits, and the delete command words this refusal
    // differently from the command that enters a profile.
    EXPECT_EQ("ERROR: Profile name too long\r\n",
              run("no dba-profile profile-name abcdefghijklmnopq"));
    EXPECT_EQ(err(49), run("no dba-profile profile-name nosuch"));
    // The store refuses to delete profile 0 by itself, answering 4, so the rule does not depend on
    // the command's own check.
    EXPECT_EQ(4u, gax_gpon_dbaprofile_delete_by_id(0));
    // Deleting the line profile gives its bind back, which is what makes the deletion of DBA
    // profile 5 possible two lines further on.
    EXPECT_EQ("", run("no ont-lineprofile epon profile-id 1"));
    EXPECT_EQ(0u, dba_binds(5));
    EXPECT_EQ("", run("no dba-profile profile-id 5"));
    EXPECT_EQ(49u, gax_gpon_dbaprofile_is_exist(5));
    // Releasing at 0 leaves 0.
    EXPECT_EQ(0u, gax_gpon_trafficprofile_add_by_id_and_name(3, "t3", 100, 200, 3000, 3000));
    EXPECT_EQ(0u, gax_gpon_trafficprofile_counter_minus(3));
    EXPECT_EQ(0u, traffic_binds(3));
}

PROFILE_TEST(DbaTypeChecksAndCommit) {
    run("dba-profile profile-id 2");
    EXPECT_EQ("Error: The max bandwidth is less than the assured bandwidth.\r\n",
              run("type3 assure 600 max 512"));
    EXPECT_EQ("Error: The max bandwidth is less than the sum of assured bandwidth and fixed "
              "bandwidth.\r\n",
              run("type5 fix 300 assure 300 max 512"));
    // Fix 100 and assure 100 make 200, above the maximum of 150. The set call is made directly
    // here, so the store has to judge the block without help from the command.
    dba_bw_cfg bad{5, {}, 100, 100, 150};
    EXPECT_EQ(4u, gax_gpon_dbaprofile_set(2, &bad));
    EXPECT_EQ("", run("type5 fix 100 assure 200 max 5000"));
    EXPECT_EQ("", run("commit"));
    EXPECT_EQ("", run("commit")); // unchanged: still fine
    std::string show = "=====================================================================\r\n"
                       "  Profile ID    :  2\r\n"
                       "  Profile Name  :  dba-profile_2\r\n"
                       "  Type          :  5\r\n"
                       "  Fix(kbps)     :  100\r\n"
                       "  Assure(kbps)  :  200\r\n"
                       "  Max(kbps)     :  5000\r\n"
                       "  Bind Times    :  0\r\n"
                       "=====================================================================\r\n";
    EXPECT_EQ(show, run("show dba-profile profile-id 2"));
    EXPECT_EQ(err(49), run("show dba-profile profile-id 3"));
    // The web origin gets one comma-separated line per profile in place of the framed text. The
    // last field is the bind count: 1 for profile 0, from line profile 0, and 0 for profile 2.
    cli_->origin = CLI_ORIGIN_WEB;
    EXPECT_EQ("0,dba-profile_0,4,0,0,1000000,1\n2,dba-profile_2,5,100,200,5000,0\n",
              run("show dba-profile all"));
}

PROFILE_TEST(DbaTypeFiveMayUseItsWholeMaximum) {
    // max = fix + assure is the least maximum type 5 allows; one below it is refused.
    struct Case {
        uint32_t fix, assure, max;
        bool taken;
    } cases[] = {
        {100, 412, 512, true},           {100, 413, 512, false},     {300000, 200000, 500000, true},
        {300000, 200001, 500000, false}, {1, 999999, 1000000, true}, {1, 1000000, 1000000, false},
    };
    const std::string refused = "Error: The max bandwidth is less than the sum of assured "
                                "bandwidth and fixed bandwidth.\r\n";
    run("dba-profile profile-id 4");
    // Holds the block that the store should contain. It starts as what the new profile was given
    // and moves on only when a case is taken.
    dba_bw_cfg last{};
    ASSERT_EQ(0u, gax_gpon_dbaprofile_get(4, nullptr, nullptr, &last));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fix << "+" << c.assure << " max " << c.max);
        char line[96];
        snprintf(line, sizeof line, "type5 fix %u assure %u max %u", c.fix, c.assure, c.max);
        // The same limits are tried by two ways: the line changes the working copy alone, as no
        // commit follows it, while the set below writes to the store.
        EXPECT_EQ(c.taken ? "" : refused, run(line));
        dba_bw_cfg block{5, {}, c.fix, c.assure, c.max};
        EXPECT_EQ(c.taken ? 0u : 4u, gax_gpon_dbaprofile_set(4, &block));
        if (c.taken) last = block;
        dba_bw_cfg stored{};
        ASSERT_EQ(0u, gax_gpon_dbaprofile_get(4, nullptr, nullptr, &stored));
        // The comparison takes in the filler bytes as well, which is why the blocks are
        // brace-initialised.
        EXPECT_EQ(0, memcmp(&stored, &last, sizeof last)) << "a refused block is not stored";
    }
}

PROFILE_TEST(PortBandwidthSumsProfilesAndOwnSettings) {
    // Line profile 1 now grants 300000 through DBA profile 3. An ONU adds either what its line
    // profile grants or its own block, so one of each kind below makes 300000 + 100000 + 50000 =
    // 450000.
    lines({"dba-profile profile-id 3", "type1 fix 300000", "commit", "ont-lineprofile profile-id 1",
           "llid 1 dba-profile-id 3", "commit"});
    struct {
        const char *what;
        std::vector<std::pair<uint8_t, int>> onus; // id, line profile (-1: own 100000 + 50000)
        uint32_t sum;
    } cases[] = {
        {"empty port", {}, 0},
        {"profile and own settings", {{0, 1}, {7, -1}}, 450000},
        {"missing line profile adds nothing", {{0, 1}, {3, 77}}, 300000},
        {"last ONU id counts", {{63, 1}, {62, 0}}, 300000},
    };
    for (auto &c : cases) {
        // The table is a global that keeps the ONUs of the case before, which would otherwise be
        // added to this sum.
        g_onus.clear();
        for (auto &[id, line] : c.onus)
            if (line < 0)
                add_onu(2, id, 0, 100000, 50000, true);
            else
                add_onu(2, id, static_cast<uint16_t>(line));
        // No case expects this start value, so an empty port must have its 0 written and cannot
        // pass by leaving the variable alone.
        uint32_t bw = 12345;
        EXPECT_EQ(0u, qel_epon_epon_port_bw_calculate_without_sem(2, &bw));
        EXPECT_EQ(c.sum, bw) << c.what;
        // Port 3 has no ONUs; what was put on port 2 must not be counted there.
        EXPECT_EQ(0u, qel_epon_epon_port_bw_calculate_without_sem(3, &bw));
        EXPECT_EQ(0u, bw) << c.what;
    }
    // Split around profile 3: one ONU follows it, one on it has its own, one elsewhere.
    g_onus.clear();
    add_onu(2, 0, 1);
    add_onu(2, 1, 1, 1000, 2000, true);
    add_onu(2, 2, 0, 5000, 0, true);
    add_onu(2, 3, 99);
    uint32_t oth, pbc, pcc, wpc;
    // Traced: ONUs 0 and 1 are on line profile 1, which uses DBA profile 3, so pbc is 2; just one
    // of those two has settings of its own, and pcc is 1. The blocks of their own give 1000 + 2000
    // for ONU 1 and 5000 for ONU 2, together the 8000 in wpc. ONU 3 names a missing line profile
    // and adds nothing.
    qel_epon_epon_port_bw_calculate_by_dba_profile_without_sem(2, 3, &oth, &pbc, &pcc, &wpc);
    EXPECT_EQ(0u, oth); // profile 0 grants nothing
    EXPECT_EQ(2u, pbc);
    EXPECT_EQ(1u, pcc);
    EXPECT_EQ(3000u + 5000u, wpc);
}

PROFILE_TEST(RaisingAProfileMustFitEveryPort) {
    lines({"dba-profile profile-id 4", "type2 assure 200000", "commit", "dba-profile profile-id 6",
           "type1 fix 300000", "commit", "ont-lineprofile profile-id 1", "llid 1 dba-profile-id 4",
           "commit", "ont-lineprofile profile-id 2", "llid 1 dba-profile-id 6", "commit"});
    g_onus.clear();
    // Port 5 gets three ONUs on DBA profile 4 and, below, one on profile 6: 3 x 200000 + 300000 =
    // 900000 of the 1000000 that a port has. Raising profile 4 by any amount therefore counts
    // three times.
    for (uint8_t id = 0; id < 3; ++id) add_onu(5, id, 1);
    add_onu(5, 10, 2);
    run("dba-profile profile-id 4");
    // 3 x 400000 + 300000 = 1500000 is too much, while the 230000 tried next gives 990000 and
    // fits. The message counts ports from 1, so port 5 appears as 6.
    EXPECT_EQ("Error: port 0/0 6 has no enought bandwidth.\r\n", run("type2 assure 400000"));
    EXPECT_EQ(2u, cli_->scratch[0]); // working copy untouched
    EXPECT_EQ("", run("type2 assure 230000"));
    EXPECT_EQ("", run("type1 fix 100")); // lowering always passes
    EXPECT_EQ("", run("commit"));
    // The check reads the stored profile, not uncommitted changes.
    run("type2 assure 230000");
    EXPECT_EQ("", run("type2 assure 230000"));
}

// The commit is also called by SNMP and the web service, without the node's check: it makes the
// check itself. And an ONU's own bandwidth must fit its port beside the others'.
PROFILE_TEST(CommitAndOwnBandwidthKeepEachPortWithinItsBudget) {
    lines({"dba-profile profile-id 4", "type2 assure 200000", "commit",
           "ont-lineprofile profile-id 1", "llid 1 dba-profile-id 4", "commit"});
    g_onus.clear();
    for (uint8_t id = 0; id < 3; ++id) add_onu(5, id, 1);
    // This ONU has 300000 of its own, which belongs to the port's load although no change to
    // profile 4 alters it.
    add_onu(5, 10, 0, 300000, 0, true);
    dba_bw_cfg got{};
    struct {
        uint32_t assure;
        app_return_code rc;
        uint32_t stored;
    } commits[] = {
        {300000, 28, 200000}, // 3 x 300000 + 300000 of its own
        {233334, 28, 200000}, // 1000002
        {233333, 0, 233333},  // 999999
        {100000, 0, 100000},  // lowering
        {900000, 28, 100000},
    };
    // Each case meets the value that the one before it left: the refused 900000 must leave the
    // 100000 of the lowering in place. 28 is the answer when a port would go over its budget.
    for (auto &c : commits) {
        dba_bw_cfg bw{2, {}, 0, c.assure, 0};
        EXPECT_EQ(c.rc, gax_gpon_dbaprofile_set(4, &bw)) << c.assure;
        ASSERT_EQ(0u, gax_gpon_dbaprofile_get(4, nullptr, nullptr, &got));
        EXPECT_EQ(c.stored, got.assure) << c.assure;
    }
    // Port 5 now uses 3 x 100000 + 300000 = 600000.
    struct {
        // current is the ONU's present bandwidth, which is taken off the port's load before want
        // is added. On port 5 with current at 300000, 600000 - 300000 + 700000 = 1000000 just
        // fits, and one more does not. Port 6 has no ONUs, so the whole budget is free there.
        uint32_t port, current, want;
        // Despite the name of the call, 0 means that the bandwidth fits and 1 that it is too much.
        int over;
    } own[] = {
        {5, 0, 400000, 0},   {5, 0, 400001, 1},  {5, 300000, 700000, 0}, {5, 300000, 700001, 1},
        {5, 300000, 100, 0}, {6, 0, 1000000, 0}, {6, 0, 1000001, 1},     {5, 0, UINT32_MAX, 1},
    };
    // The UINT32_MAX case guards the sum against wrapping: in 32 bits 600000 + 4294967295 comes
    // out as 599999, which would seem to fit.
    for (auto &c : own)
        EXPECT_EQ(c.over, gax_gpon_dbaprofile_onu_bw_fits(c.port, c.current, c.want))
            << c.port << " " << c.current << " " << c.want;
}

PROFILE_TEST(LineProfileNodeRulesAndCommitMovesReferences) {
    lines({"traffic-profile profile-id 7 profile-name car7 cir 1000 pir 2000 cbs 2000 pbs 2000",
           "dba-profile profile-id 5", "commit", "ont-lineprofile profile-id 1"});
    // Queue sets form a run without gaps: set 2 needs set 1 before it, and set 1 cannot be removed
    // while set 2 is there.
    EXPECT_EQ("Error: The previous DBA queue set does not exist.\r\n", run("dba-threshold 2 q1 5"));
    EXPECT_EQ("", run("dba-threshold 1 q1 10 q3 30"));
    EXPECT_EQ("", run("dba-threshold 2 q8 80"));
    EXPECT_EQ("Error: The next DBA queue set already exists.\r\n", run("no dba-threshold 1"));
    EXPECT_EQ("Error: Invalid port list.\r\n", run("llid 2 dba-profile-id 5"));
    // The profiles named on an llid line are looked up when the line is entered, so a wrong number
    // is reported here and not first at the commit.
    EXPECT_EQ("Error: The DBA profile does not exist.\r\n",
              run("llid 1 dba-profile-id 9 encrypt enable"));
    EXPECT_EQ("Error: The specified inbound traffic profile does not exists.\n",
              run("llid 1 ont-car traffic-profile profile-id 8"));
    // The options come in a different order from the one in which the writer puts them out; their
    // order on the line is free.
    EXPECT_EQ("",
              run("llid 1 encrypt enable ont-car traffic-profile profile-id 7 dba-profile-id 5"));
    EXPECT_EQ("", run("fec enable"));
    int rc = -1;
    run("commit", &rc);
    EXPECT_EQ(0, rc);
    // The commit turns the references into bind counts: DBA profile 5 and traffic profile 7 get
    // one each, and DBA profile 0 is back to that of line profile 0 alone.
    EXPECT_EQ(1u, dba_binds(5));
    EXPECT_EQ(1u, dba_binds(0));
    EXPECT_EQ(1u, traffic_binds(7));
    // 91 reports a bound traffic profile; the commit above is what bound it.
    EXPECT_EQ(err(91), run("no traffic-profile profile-id 7"));
    std::string shown = run("show ont-lineprofile epon profile-id 1");
    EXPECT_NE(std::string::npos, shown.find("  Encrypt type        : Triple churning\r\n"));
    EXPECT_NE(
        std::string::npos,
        shown.find("    1                  10    -     30    -     -     -     -     -     \r\n"));
    // Entering again starts from nothing: only FEC on after this commit.
    lines({"ont-lineprofile profile-id 1", "fec enable", "commit"});
    // The second commit replaced the whole profile, so the settings of the first visit must read
    // as zero although no line switched them off.
    line_profile_cfg c;
    ASSERT_EQ(0u, gax_gpon_lineprofile_get(1, nullptr, nullptr, &c));
    EXPECT_EQ(1, c.fec);
    EXPECT_EQ(0, c.encrypt);
    EXPECT_EQ(0, c.dba_profile_id);
    EXPECT_EQ(0, c.traffic_profile_id);
    EXPECT_EQ(0, c.queue_set[0].queue_mask);
    // The counts follow the replacement: profiles 5 and 7 are released, and DBA profile 0 now has
    // two binds, from line profiles 0 and 1.
    EXPECT_EQ(0u, dba_binds(5));
    EXPECT_EQ(2u, dba_binds(0));
    EXPECT_EQ(0u, traffic_binds(7));
    // Bound line profiles stay.
    EXPECT_EQ(0u, gax_gpon_lineprofile_counter_plus(1));
    EXPECT_EQ(err(61), run("no ont-lineprofile epon profile-id 1"));
    // Taking 5 off a count of 1 stops at 0 and does not wrap; the deletion that follows would
    // otherwise still find the profile bound.
    EXPECT_EQ(0u, gax_gpon_lineprofile_counter_minus_val(1, 5));
    EXPECT_EQ("", run("no ont-lineprofile epon profile-id 1"));
    EXPECT_EQ(1u, dba_binds(0));
}

PROFILE_TEST(LineCommitKeepsItsDbaProfileWhenTheNewOneWasDeleted) {
    lines({"dba-profile profile-id 5", "commit", "ont-lineprofile profile-id 1",
           "llid 1 dba-profile-id 5"});
    // The reference sits only in the uncommitted working copy and is not counted yet, so the store
    // lets profile 5 go.
    ASSERT_EQ(0u, gax_gpon_dbaprofile_delete_by_id(5));
    int rc = 0;
    run("commit", &rc);
    // The commit looks the DBA profile up once more and fails with 49, since the check made at the
    // llid line no longer holds.
    EXPECT_EQ(49, rc);
    uint16_t dba = 99;
    ASSERT_EQ(0u, gax_gpon_lineprofile_get_dba_profile_id(1, &dba));
    // The failed commit leaves line profile 1 on the DBA profile 0 that it got when it was
    // created, so profile 0 still has two binds and no count was moved halfway.
    EXPECT_EQ(0, dba);
    EXPECT_EQ(2u, dba_binds(0));
}

PROFILE_TEST(TrafficAddModifyDeleteAndLines) {
    struct {
        const char *line;
        const char *out;
    } cases[] = {
        {"traffic-profile profile-id 1 profile-name a cir 1000 pir 500 cbs 2000 pbs 2000",
         "Invalid parameter"},
        {"traffic-profile profile-id 8 profile-name traffic_7 cir 100 pir 500 cbs 2000 pbs 2000",
         "The traffic profile name is invalid"},
        {"traffic-profile profile-id 1 profile-name a cir 100 pir 500 cbs 2000 pbs 3000", ""},
        {"traffic-profile profile-id 1 profile-name b cir 100 pir 500 cbs 2000 pbs 3000",
         "The traffic profile already exists"},
        {"traffic-profile profile-id 2 profile-name a cir 100 pir 500 cbs 2000 pbs 3000",
         "The traffic profile name is invalid"},
        {"traffic-profile profile-id 2 profile-name traffic_2 cir 64 pir 64 cbs 2000 pbs 2000", ""},
        {"traffic-profile profile-id 9 profile-name c cir 200 pir 300 cbs 4000 pbs 5000", ""},
        {"traffic-profile modify profile-id 1 pir 80",
         "ERROR: The CIR can't be greater than the PIR.\r\n"},
        {"traffic-profile modify profile-id 1 cbs 9000", ""},
        {"traffic-profile modify profile-id 5 cbs 9000",
         "ERROR: The traffic profile does not exist\r\n"},
        // Every option is applied; the rates are judged as a pair after all are read.
        {"traffic-profile profile-id 3 profile-name d cir 1000 pir 2000 cbs 2000 pbs 2000", ""},
        {"traffic-profile modify profile-id 3 cir 5000 pir 6000 pbs 7000 profile-name dd", ""},
        {"traffic-profile modify profile-id 3 pir 4000 cir 3000", ""},
        // Each refusal is reported, the other options still apply.
        {"traffic-profile modify profile-id 3 cir 5000 profile-name a cbs 2500",
         "ERROR: The traffic profile name is invalid\r\n"
         "ERROR: The CIR can't be greater than the PIR.\r\n"},
        // Names longer than the field are refused, never stored cut short.
        {"traffic-profile profile-id 4 profile-name abcdefghijklmnopq cir 100 pir 500 cbs 2000 "
         "pbs 2000",
         "ERROR: The profile name is too long.\r\n"},
        {"traffic-profile modify profile-id 3 profile-name abcdefghijklmnopq pbs 8000",
         "ERROR: The profile name is too long.\r\n"},
        {"traffic-profile profile-id 4 profile-name abcdefghijklmnop cir 100 pir 500 cbs 2000 "
         "pbs 2000",
         ""},
    };
    // The lines run in order against one store. Profile 3 goes from 1000/2000 to 5000/6000 and
    // then to 3000/4000; the later cir 5000 is refused against pir 4000, yet cbs 2500 on the same
    // line is stored. The name of 17 letters is refused too, but the pbs 8000 beside it is kept.
    // The text written below shows the outcome of all of them.
    for (auto &c : cases) EXPECT_EQ(c.out, run(c.line)) << c.line;
    EXPECT_EQ(4u, gax_gpon_trafficprofile_delete_by_id(0));
    EXPECT_EQ(
        "traffic-profile profile-id 1 profile-name a cir 100 pir 500 cbs 9000 pbs 3000\n"
        "!\n"
        "traffic-profile profile-id 2 profile-name traffic_2 cir 64 pir 64 cbs 2000 pbs 2000\n"
        "traffic-profile profile-id 3 profile-name dd cir 3000 pir 4000 cbs 2500 pbs 8000\n"
        "traffic-profile profile-id 4 profile-name abcdefghijklmnop cir 100 pir 500 cbs 2000 "
        "pbs 2000\n"
        "traffic-profile profile-id 9 profile-name c cir 200 pir 300 cbs 4000 pbs 5000\n"
        "!\n",
        written(gax_gpon_traffic_profile_config_write));
    // Binding profile 9 blocks both changing and deleting it; the code 91 must come back as the
    // result of the line as well as in its text.
    EXPECT_EQ(0u, gax_gpon_trafficprofile_counter_plus(9));
    EXPECT_EQ(err(91), run("traffic-profile modify profile-id 9 cir 100"));
    int rc = 0;
    EXPECT_EQ(err(91), run("no traffic-profile profile-id 9", &rc));
    EXPECT_EQ(91, rc);
    // For the web origin the same refusal is a number and the bare text, with neither the ERROR
    // prefix nor a line end.
    cli_->origin = CLI_ORIGIN_WEB;
    EXPECT_EQ("1291 The traffic profile has been bound", run("no traffic-profile profile-id 9"));
    EXPECT_EQ("", run("no traffic-profile profile-id 2", &rc));
    EXPECT_EQ(0, rc);
}

PROFILE_TEST(SlaCommitValidationAndBinding) {
    struct {
        std::vector<int> weights;
        const char *out;
        // -1 marks a case whose commit is refused; its stored block is then not looked at.
        int mode, boundary;
    } cases[] = {
        {{0, 50, 50}, "", 1, 3},
        {{50, 50, 0}, "", 2, 2},
        {{50, 0, 50}, "ERROR: Not support the alternate configuration of PQ and WRR.\r\n", -1, -1},
        {{30, 30}, "ERROR: The sum of WRR weight must be 0 or 100.\r\n", -1, -1},
        {{0, 0}, "", 0, 2},
    };
    // Services of weight 0 and weighted ones may change over once. 0, 50, 50 gives mode 1 with
    // boundary 3 and 50, 50, 0 gives mode 2 with boundary 2, but 50, 0, 50 changes over twice and
    // is refused. 30 + 30 is 60, neither 0 nor 100.
    for (auto &c : cases) {
        run("ont-slaprofile profile-id 3");
        run("services-num " + std::to_string(c.weights.size()));
        // 1000 is not a multiple of 256, so 3 x 256 = 768 is kept and the line prints a note. Each
        // of these lines is therefore expected to say something, unlike most set-up lines.
        for (size_t i = 0; i < c.weights.size(); ++i)
            ASSERT_EQ("Note: The best-effort bandwidth 1000 kbps is rounded down to 768 kbps (a "
                      "multiple of 256).\r\n",
                      run("service " + std::to_string(i + 1) +
                          " fix 0 256 guarante 512 best-effort 1000 wrr-weight " +
                          std::to_string(c.weights[i])));
        EXPECT_EQ(c.out, run("commit"));
        sla_profile_cfg s;
        ASSERT_EQ(0u, qel_epon_slaprofile_get(3, nullptr, nullptr, &s));
        if (c.mode >= 0) {
            EXPECT_EQ(c.mode, s.sched_mode);
            EXPECT_EQ(c.boundary, s.wrr_boundary);
            EXPECT_EQ(768u, s.service[0].best_effort_bw); // 1000 kept as a multiple of 256
        }
        run("exit");
        // Nothing is bound at this point: lowering a count of 0 succeeds and leaves profile 3 free
        // to be edited in the next round.
        ASSERT_EQ(0u, gax_gpon_slaprofile_counter_minus(3));
    }
    run("ont-slaprofile profile-id 4");
    run("services-num 2");
    // With services-num at 2 just services 1 and 2 can be set.
    EXPECT_EQ("ERROR: The service 3 does not exist.\r\n",
              run("service 3 fix 64 0 guarante 0 best-effort 0 wrr-weight 0"));
    // It is the second number after fix, 300, that is held against the guarante value of 200.
    EXPECT_EQ("ERROR: The fix bandwidth can't be greater than guarante bandwidth.\r\n",
              run("service 1 fix 64 300 guarante 200 best-effort 999 wrr-weight 0"));
    EXPECT_EQ("", run("commit"));
    EXPECT_EQ(0u, gax_gpon_slaprofile_counter_plus(4));
    // Once an ONU is bound, a change is refused at the line itself with 67, so the working copy
    // stays as it was stored and the commit below has nothing to change.
    EXPECT_EQ(err(67), run("cycle-length 300"));
    int rc = -1;
    EXPECT_EQ("", run("commit", &rc)); // unchanged: still succeeds
    EXPECT_EQ(0, rc);
    EXPECT_EQ(err(67), run("no ont-slaprofile profile-id 4"));
    // Changed before an ONU was bound, committed after: refused, the stored block stays.
    ASSERT_EQ(0u, gax_gpon_slaprofile_counter_minus(4));
    run("exit");
    run("ont-slaprofile profile-id 4");
    // The profile is free again here, so the line is accepted, but into the working copy only; the
    // bind added next comes between it and the commit.
    EXPECT_EQ("", run("cycle-length 400"));
    ASSERT_EQ(0u, gax_gpon_slaprofile_counter_plus(4));
    EXPECT_EQ(err(67), run("commit", &rc));
    EXPECT_EQ(67, rc);
    sla_profile_cfg s;
    ASSERT_EQ(0u, qel_epon_slaprofile_get(4, nullptr, nullptr, &s));
    // No cycle length reached the store: 300 was refused at its line and 400 at the commit. What
    // remains is the value that the profile was made with.
    EXPECT_EQ(25000u, s.cycle_length);
}

// No two profiles of a kind share a name, profile 0 included, so a look-up by name finds the one
// profile that has it; names longer than the field are refused.
PROFILE_TEST(NamesAreUniqueAndFitTheirField) {
    char name[17];
    uint16_t n = 0;
    struct {
        const char *line;
        std::string out;
    } cases[] = {
        {"ont-lineprofile profile-id 0 profile-name base", ""},
        {"ont-lineprofile profile-id 3 profile-name base", err(63)},
        {"ont-lineprofile profile-name base", ""}, // profile 0 by its name, no second "base"
        {"dba-profile profile-id 0 profile-name d0", ""},
        {"dba-profile profile-id 4 profile-name d0", err(51)},
        {"dba-profile profile-name d0", ""},
        {"alarm-profile epon modify profile-id 0 profile-name a0", ""},
        {"alarm-profile epon profile-id 5 profile-name a0", err(75)},
        {"alarm-profile epon profile-id 5 profile-name a5", ""},
        {"alarm-profile epon modify profile-id 5 profile-name a0", ""}, // refused, not shown
        {"alarm-profile epon profile-id 6 profile-name abcdefghijklmnopq",
         "ERROR: The profile name is too long.\r\n"},
        {"alarm-profile epon modify profile-id 5 profile-name abcdefghijklmnopq rx-errors-alarm 5 "
         "1",
         "ERROR: The profile name is too long.\r\n"},
        {"ont-lineprofile profile-id 7 profile-name abcdefghijklmnopq",
         "ERROR: The profile name is too long.\r\n"},
    };
    // None of these cases commits, so a new name takes effect when the profile is entered. The
    // later cases rely on that: base, d0 and a0 have to be taken already when other numbers ask
    // for them.
    for (auto &c : cases) {
        // Some cases leave the context inside a profile; leaving it and setting the node gives
        // each line the same start.
        run("end");
        cli_->node = CONFIG_MODE;
        EXPECT_EQ(c.out, run(c.line)) << c.line;
    }
    // 1 is the lowest free number, the one a second base would have been given; 60 shows that no
    // such profile was made, and 3 was refused the name.
    EXPECT_EQ(60u, gax_gpon_lineprofile_get(1, nullptr, nullptr, nullptr));
    EXPECT_EQ(60u, gax_gpon_lineprofile_get(3, nullptr, nullptr, nullptr));
    // The look-up answers 59, not 0, when it finds the name, and puts the number into n.
    EXPECT_EQ(59u, gax_gpon_lineprofile_find_by_name("base", &n));
    EXPECT_EQ(0, n);
    EXPECT_EQ(49u, gax_gpon_dbaprofile_get(1, nullptr, nullptr, nullptr));
    EXPECT_EQ(49u, gax_gpon_dbaprofile_get(4, nullptr, nullptr, nullptr));
    ASSERT_EQ(0u, qel_epon_alarmprofile_get(5, name, nullptr, nullptr));
    EXPECT_STREQ("a5", name);
    alarm_profile_thresholds t;
    ASSERT_EQ(0u, qel_epon_alarmprofile_get(5, nullptr, nullptr, &t));
    EXPECT_EQ(0u, t.entry[14].enabled); // nothing of the refused line is applied
    EXPECT_EQ(72u, qel_epon_alarmprofile_get(6, nullptr, nullptr, nullptr));

    // A saved file from before holds a duplicate: the later line is refused and logged with its
    // line number; everything else is read.
    std::string conf = dir_ + "/dup.conf", log = dir_ + "/dup.log";
    FILE *f = fopen(conf.c_str(), "w");
    ASSERT_NE(nullptr, f);
    fputs("ont-lineprofile profile-id 2 profile-name dup\n"
          " commit\n"
          "!\n"
          "ont-lineprofile profile-id 9 profile-name dup\n"
          " commit\n"
          "alarm-profile epon profile-id 8 profile-name a0\n"
          "alarm-profile epon profile-id 9 profile-name a9\n",
          f);
    fclose(f);
    // What a line prints while a configuration file is read goes to the log, so the log is sent to
    // a file for that time. The sink is taken away again before the file is read.
    ASSERT_EQ(0, zlog_set_sink(log.c_str()));
    ASSERT_EQ(0, host_config_start(lc_, conf.c_str(), 0));
    zlog_set_sink(nullptr);
    std::string text;
    if (FILE *l = fopen(log.c_str(), "r")) {
        char buf[4096];
        size_t got;
        while ((got = fread(buf, 1, sizeof buf, l)) > 0) text.append(buf, got);
        fclose(l);
    }
    EXPECT_NE(std::string::npos, text.find("line 4: ERROR: The line profile name is invalid"))
        << text;
    EXPECT_NE(std::string::npos, text.find("line 6: ERROR: The alarm profile name is invalid"))
        << text;
    ASSERT_EQ(0u, gax_gpon_lineprofile_get(2, name, nullptr, nullptr));
    EXPECT_STREQ("dup", name);
    EXPECT_EQ(60u, gax_gpon_lineprofile_get(9, nullptr, nullptr, nullptr));
    EXPECT_EQ(72u, qel_epon_alarmprofile_get(8, nullptr, nullptr, nullptr));
    // This profile comes from the last line, after both refusals: a refused line does not end the
    // reading.
    EXPECT_EQ(0u, qel_epon_alarmprofile_get(9, nullptr, nullptr, nullptr));
}

PROFILE_TEST(AlarmAddModifyAndRefusals) {
    // Alarm profile 0 exists from the start, so it can be modified but not added.
    EXPECT_EQ(err(71), run("alarm-profile epon profile-id 0 profile-name x rx-errors-alarm 5 1"));
    EXPECT_EQ(
        err(75),
        run("alarm-profile epon profile-id 6 profile-name alarm-profile_5 rx-errors-alarm 5 1"));
    EXPECT_EQ("",
              run("alarm-profile epon profile-id 5 profile-name alarm-profile_5 tx-errors-alarm 9 "
                  "8 rx-dropevents-alarm 1 0 rx-jabbers-alarm 7 6"));
    alarm_profile_thresholds t;
    ASSERT_EQ(0u, qel_epon_alarmprofile_get(5, nullptr, nullptr, &t));
    int on = 0;
    // Adding up the flags shows that no entry beyond the three named on the line was switched on.
    for (auto &e : t.entry) on += e.enabled;
    EXPECT_EQ(3, on);
    // Entry 15 is tx-errors-alarm; the first number of a pair is the threshold, 9, and the second
    // the restore value, 8.
    EXPECT_EQ(1u, t.entry[15].enabled);
    EXPECT_EQ(9u, t.entry[15].threshold);
    EXPECT_EQ(8u, t.entry[15].restore);
    EXPECT_EQ(1u, t.entry[10].enabled);
    EXPECT_EQ(err(72), run("alarm-profile epon modify profile-id 7 rx-errors-warning 1 1"));
    EXPECT_EQ(0u, gax_gpon_alarmprofile_counter_plus(5));
    EXPECT_EQ(err(73), run("alarm-profile epon modify profile-id 5 rx-errors-warning 1 1"));
    EXPECT_EQ(err(73), run("no alarm-profile epon profile-id 5"));
    // The setter refuses a bound profile by itself, so a caller that does not use the command gets
    // 73 as well.
    EXPECT_EQ(73u, qel_epon_alarmprofile_modify_rx_error_w(5, 1, 1));
    ASSERT_EQ(0u, gax_gpon_alarmprofile_counter_minus(5));
    std::string shown = run("show alarm-profile epon profile-id 5");
    EXPECT_NE(
        std::string::npos,
        shown.find("    Transmitted errors alarm threshold:                             9\r\n"));
    // A restore value of 0 is a real setting and is shown as 0; an entry that was not set reads
    // disable, as the CRC line below does.
    EXPECT_NE(
        std::string::npos,
        shown.find("    Received drop events alarm restore threshold:                    0\r\n"));
    EXPECT_NE(
        std::string::npos,
        shown.find(
            "    Received CRC error frames warning:                              disable\r\n"));
    EXPECT_EQ("", run("no alarm-profile epon profile-id 5"));
    EXPECT_EQ(72u, qel_epon_alarmprofile_is_exist(5));
}

// The writers' exact lines for a small set, and their read-back into fresh stores in a child
// process giving the same lines and bind counts.
// A commit states the whole profile, so profile 0 committed without a DBA threshold has no
// queue set, unlike the profile 0 that start-up makes: it is written all the same, since left
// out it would come back with queue set 1 at the next start.
PROFILE_TEST(LineProfileZeroWithoutAQueueSetIsWritten) {
    const std::string fresh = "ont-lineprofile profile-id 0 profile-name lineprofile_0\n"
                              " dba-threshold 1 q1 0 \n llid 1 dba-profile-id 0\n commit\n!\n";
    // Only the beginning is compared, since the writer goes on with the other numbers after
    // profile 0.
    EXPECT_EQ(fresh, written(gax_gpon_line_profile_config_write).substr(0, fresh.size()));
    // Two commits, with FEC on and then off again, leave FEC as it was. The one difference from
    // the fresh text is then the missing dba-threshold line, because neither visit gave a queue
    // set.
    for (const char *fec : {"fec enable", "fec disable"})
        lines({"ont-lineprofile profile-id 0", fec, "commit", "exit"});
    const std::string edited = "ont-lineprofile profile-id 0 profile-name lineprofile_0\n"
                               " llid 1 dba-profile-id 0\n commit\n!\n";
    EXPECT_EQ(edited, written(gax_gpon_line_profile_config_write).substr(0, edited.size()));
}

PROFILE_TEST(RunningConfigurationReadsBackToTheSameStores) {
    // The traffic and DBA profiles are made before line profile 2 refers to them, since an llid
    // line refuses a number that does not exist. The running configuration has to keep the same
    // order, or its own llid line would be refused when it is read back.
    lines({"traffic-profile profile-id 4 profile-name car cir 64 pir 128 cbs 2000 pbs 4000",
           "dba-profile profile-id 0 profile-name dba0",
           "type3 assure 1000 max 2000",
           "commit",
           "dba-profile profile-id 7",
           "type1 fix 300",
           "commit",
           "ont-lineprofile profile-id 2 profile-name gold",
           "fec enable",
           "dba-threshold 1 q2 20",
           "llid 1 dba-profile-id 7 encrypt enable ont-car traffic-profile profile-id 4",
           "commit",
           "ont-slaprofile profile-id 2",
           "cycle-length 300",
           "services-num 2",
           "service 1 fix 64 256 guarante 512 best-effort 768 wrr-weight 100",
           "service 2 fix 0 0 guarante 0 best-effort 256 wrr-weight 0",
           "commit",
           "exit",
           "alarm-profile epon profile-id 3 profile-name al3 rx-crcerrors-alarm 10 5",
           "alarm-profile epon modify profile-id 3 tx-discards-warning 4 2",
           "alarm-profile epon profile-id 4 profile-name al4 rx-errors-warning 1 0",
           "alarm-profile epon modify profile-id 0 profile-name a0",
           "alarm-profile epon profile-id 9 profile-name n9"});
    // The 121 separators after profile 7 match the empty numbers 8 to 128, so the run at the end
    // depends on the size of the table.
    EXPECT_EQ(
        "dba-profile profile-id 0 profile-name dba0\n type3 assure 1000 max 2000\n commit\n!\n" +
            bangs(7) +
            "dba-profile profile-id 7 profile-name dba-profile_7\n type1 fix 300\n commit\n!\n" +
            bangs(121),
        written(gax_gpon_dba_profile_config_write));
    EXPECT_EQ(
        "ont-lineprofile profile-id 0 profile-name lineprofile_0\n dba-threshold 1 q1 0 \n"
        " llid 1 dba-profile-id 0\n commit\n!\n!\n!\n"
        "ont-lineprofile profile-id 2 profile-name gold\n fec enable\n dba-threshold 1 q2 20 \n"
        " llid 1 dba-profile-id 7 encrypt enable ont-car traffic-profile profile-id 4\n"
        " commit\n!\n" +
            bangs(1022),
        written(gax_gpon_line_profile_config_write));
    EXPECT_EQ("ont-slaprofile profile-id 2\n cycle-length 300\n services-num 2\n"
              " service 1 fix 64 256 guarante 512 best-effort 768 wrr-weight 100\n"
              " service 2 fix 0 0 guarante 0 best-effort 256 wrr-weight 0\n commit\n!\n" +
                  bangs(254),
              written(qel_epon_sla_profile_config_write));
    // Profile 0 is written with modify because it exists at every start. Profile 3 has its alarm
    // on the line that adds it and its warning on a modify line, while profile 4, with a warning
    // only, needs just the one line.
    EXPECT_EQ("alarm-profile epon modify profile-id 0 profile-name a0 \n!\n"
              "alarm-profile epon profile-id 3 profile-name al3 rx-crcerrors-alarm 10 5 \n"
              "alarm-profile epon modify profile-id 3 tx-discards-warning 4 2 \n"
              "alarm-profile epon profile-id 4 profile-name al4 rx-errors-warning 1 0 \n"
              "alarm-profile epon profile-id 9 profile-name n9 \n!\n",
              written(qel_epon_alarm_profile_config_write));

    // Joins the running configuration with several shows, which add what the configuration lines
    // do not contain, such as how often a DBA profile is bound. The parent and the child both use
    // it, so their texts can be compared directly.
    auto state = [this] {
        cli_context_buf_reset(cli_);
        cli_running_config(cli_);
        std::string s = cli_context_buf(cli_, nullptr);
        for (const char *show :
             {"show dba-profile all", "show traffic-profile all", "show ont-lineprofile epon all",
              "show ont-slaprofile profile-id 2", "show alarm-profile epon profile-id 3"})
            s += run(show);
        return s;
    };
    std::string want = state();

    cli_context_buf_reset(cli_);
    cli_running_config(cli_);
    // Kept apart from want because only the configuration is fed to the child; the shows are
    // output and could not be read as commands. The child gets the string through the fork's copy
    // of memory.
    std::string config = cli_context_buf(cli_, nullptr);
    int out[2];
    // The pipe has to exist before the fork so that both processes hold its ends.
    ASSERT_EQ(0, pipe(out));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Fresh stores and command tree (the parent's are left behind, the child never returns):
        // only the saved lines fill them, read the way the library reads a saved configuration.
        close(out[0]);
        // lc_ and cli_ are overwritten in the child's copy of the bench alone; the parent's
        // pointers stay as they are.
        start();
        cli_->origin = CLI_ORIGIN_CONFIG;
        std::istringstream in(config);
        std::string line, refused;
        cli_->node = CONFIG_MODE;
        while (std::getline(in, line)) {
            std::string said = run(line);
            // Lines that print something are put in front of the state, so a single refusal makes
            // the comparison fail and appears in its message.
            if (!said.empty()) refused += line + " -> " + said + "\n";
        }
        // The shows take their form from the origin, as the web cases demonstrate, so it goes back
        // to the one that the parent used for want.
        cli_->origin = CLI_ORIGIN_VTY;
        std::string got = refused + state();
        (void)!write(out[1], got.data(), got.size());
        // Leaves without returning into the test, so neither TearDown, which removes the
        // directory, nor the rest of the body runs a second time.
        _exit(0);
    }
    // The parent must give up its own write end: while that is open, the read loop below would not
    // see the end of the data and would wait for ever.
    close(out[1]);
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    // The child is waited for after the pipe has been drained. In the other order, a text larger
    // than the pipe can hold would block the child in write while the parent waited for it to end.
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(want, got);
}

} // namespace
