// Service profiles through the commands: entry, editing, commit with its change notification and
// reference moves, deletion, the shows, the running configuration and its read-back, the web
// export.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/eponDrvSrvProfile.h"
#include "onu/classif.h"
#include "onu/vlanpool.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"
#include "tests/profiles/profile_cli_fixture.h"

// Stand-ins of the driver and the ONU configuration facade, recording what the store asks.
namespace {
// One change notification as the driver double received it: the service profile's number and a
// copy of the change bits, taken by value so that it can be inspected after the commit has
// returned.
struct mark {
    uint16_t number;
    srv_cfg_change_bits bits;
};
// The call logs only grow. A test clears a log just before the step it wants to look at, otherwise
// the calls of earlier commits would still be in it.
std::vector<mark> g_marks;
std::vector<std::string> g_pool_calls;
std::vector<std::string> g_classif_calls;
} // namespace

extern "C" {
// The __wrap_ prefix belongs to the linker's --wrap option: calls to the plain driver name land
// here instead. The answer is always 0, so a commit never fails because of the notification.
uint32_t __wrap_qel_pon_drv_onu_db_onu_auth_info_tbl_set_srv_profile_cfg_bit(
    uint16_t number, const srv_cfg_change_bits *bits) {
    g_marks.push_back({number, *bits});
    return 0;
}
// Pools are counted from 0 here and from 1 in the commands. "vlan-pool 3" reaches the double as 2,
// and "vlan-pool 11" as 10, the first number answered with 116, which the command reports as a
// missing pool.
uint32_t __wrap_qel_epon_poncfg_vlanpool_get(vlan_pool_entry *e) {
    return e->pool < 10 ? 0 : 116;
}
uint32_t __wrap_qel_epon_poncfg_vlanpool_bind(uint8_t pool) {
    g_pool_calls.push_back("bind " + std::to_string(pool));
    return 0;
}
uint32_t __wrap_qel_epon_poncfg_vlanpool_no_bind(uint8_t pool) {
    g_pool_calls.push_back("unbind " + std::to_string(pool));
    return 0;
}
// 9001 is the one classification that exists. A test uses another number, such as 9002, to provoke
// a refusal.
int qel_epon_classif_entry_check_exist(uint16_t id) {
    return id == 9001;
}
// The attempt is logged before the answer is chosen, so a refused 9002 leaves "+9002" in the log
// as well.
uint32_t qel_epon_classif_counter_plus(uint16_t id) {
    g_classif_calls.push_back("+" + std::to_string(id));
    return id == 9001 ? 0 : 109;
}
uint32_t qel_epon_classif_counter_minus(uint16_t id) {
    g_classif_calls.push_back("-" + std::to_string(id));
    return 0;
}
}

namespace {

const std::string R = "=====================================================================\r\n";

class SrvProfile : public profile_test {};

// Reads a copy of the stored block, not the session's working copy. The block is zeroed first, so
// a failed read gives zeros plus a test failure. EXPECT is used because ASSERT cannot return from
// a function that has a result.
srv_profile_cfg block(uint16_t n) {
    srv_profile_cfg c;
    memset(&c, 0, sizeof c);
    EXPECT_EQ(0u, gax_gpon_srvprofile_get(n, nullptr, nullptr, &c));
    return c;
}

// Number of references held on traffic profile n. The status of the read is ignored and count
// starts at 0, which lets the snapshot below ask for numbers that were never created.
uint32_t traffic_binds(uint16_t n) {
    uint32_t count = 0;
    gax_gpon_trafficprofile_get(n, nullptr, &count, nullptr);
    return count;
}

// Creates traffic profiles from..to inclusive, named t5, t6 and so on. They have to exist before a
// port names them, since the policing options refuse an unknown profile.
void traffic(profile_env &e, int from, int to) {
    for (int n = from; n <= to; ++n) {
        std::string line = "traffic-profile profile-id " + std::to_string(n) + " profile-name t" +
                           std::to_string(n) + " cir 1000 pir 2000 cbs 2000 pbs 4000";
        EXPECT_EQ("", e.run(line));
    }
}

// The steps build on each other: which number is free, which name is taken and the final listing
// all depend on the profiles created, refused or deleted before.
TEST_F(SrvProfile, EntryFormsCreateOrEditAndRefuseMismatchedNames) {
    isolated([](profile_env &e) {
        EXPECT_EQ("", e.run("ont-srvprofile profile-id 5"));
        EXPECT_EQ(SRV_PROFILE_MODE, e.cli->node);
        // A name has at most 16 characters, so the buffer needs 17 bytes with the terminator. The
        // name refused as too long further down has exactly 17 characters.
        char name[17];
        ASSERT_EQ(0u, gax_gpon_srvprofile_get(5, name, nullptr, nullptr));
        EXPECT_STREQ("srvprofile_5", name);
        e.run("exit");
        // A name of the form srvprofile_N belongs to number N, so profile 7 cannot take the one of
        // 9. The session must also stay in configuration mode, with no profile opened.
        EXPECT_EQ("ERROR: The service profile name is invalid\r\n",
                  e.run("ont-srvprofile profile-id 7 profile-name srvprofile_9"));
        EXPECT_EQ(CONFIG_MODE, e.cli->node);
        // Given alone, such a name picks its own number: srvprofile_9 creates profile 9 and not
        // the lowest free one.
        EXPECT_EQ("", e.run("ont-srvprofile profile-name srvprofile_9"));
        // The number of the profile being edited is kept in the session's index pointer itself, so
        // it is read back by a cast and never dereferenced.
        EXPECT_EQ(9u, reinterpret_cast<uintptr_t>(e.cli->index));
        e.run("exit");
        EXPECT_EQ("ERROR: The profile name is too long.\r\n",
                  e.run("ont-srvprofile profile-name abcdefghijklmnopq"));
        // A new name takes the lowest free number from 1 and edits it the second time.
        EXPECT_EQ("", e.run("ont-srvprofile profile-name video"));
        // Profiles 0, 5 and 9 exist at this point, so the search from 1 stops at 1 at once.
        EXPECT_EQ(1u, reinterpret_cast<uintptr_t>(e.cli->index));
        e.run("exit");
        EXPECT_EQ("", e.run("ont-srvprofile profile-name video"));
        EXPECT_EQ(1u, reinterpret_cast<uintptr_t>(e.cli->index));
        e.run("exit");
        EXPECT_EQ("ERROR: The service profile name is invalid\r\n",
                  e.run("ont-srvprofile profile-id 3 profile-name video"));
        // Profile 0's name is no other profile's either.
        EXPECT_EQ("", e.run("ont-srvprofile profile-id 0 profile-name base"));
        e.run("exit");
        EXPECT_EQ("ERROR: The service profile name is invalid\r\n",
                  e.run("ont-srvprofile profile-id 4 profile-name base"));
        EXPECT_EQ("", e.run("ont-srvprofile profile-name base"));
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(e.cli->index));
        e.run("exit");
        // 54 is the answer for a profile that does not exist. Number 2 has not been entered in
        // this test.
        EXPECT_EQ(54u, gax_gpon_srvprofile_is_exist(2));

        srv_profile_cap cap;
        // Profile 0 starts with a capability of its own: 1 CATV, 4 ETH and 2 POTS ports. A profile
        // created by command starts with zero ports instead, as the show test expects.
        ASSERT_EQ(0u, gax_gpon_srvprofile_get_cap(0, &cap));
        EXPECT_EQ((std::vector<int>{1, 1, 4, 1, 2, 1}),
                  (std::vector<int>{cap.catv_count, cap.catv_adaptive, cap.eth_count,
                                    cap.eth_adaptive, cap.pots_count, cap.pots_adaptive}));

        // Deletion: profile 0 never, a bound profile not, an unbound one yes.
        EXPECT_EQ(4u, gax_gpon_srvprofile_delete_by_id(0));
        // The counter is raised directly to act as a binding. It has to come down again before the
        // same command may delete the profile.
        ASSERT_EQ(0u, gax_gpon_srvprofile_counter_plus(5));
        EXPECT_EQ("ERROR: The service profile has been bound\r\n",
                  e.run("no ont-srvprofile profile-id 5"));
        ASSERT_EQ(0u, gax_gpon_srvprofile_counter_minus(5));
        EXPECT_EQ("", e.run("no ont-srvprofile profile-id 5"));
        EXPECT_EQ("ERROR: The service profile does not exist\r\n",
                  e.run("no ont-srvprofile profile-id 5"));

        // The listing runs in number order and proves the refusals as well: 3, 4 and 7 were turned
        // down without leaving an entry behind, and 5 is gone.
        EXPECT_EQ(R +
                      "  Profile-ID  Profile-name                                     Binding "
                      "times\r\n" +
                      R +
                      "  0           base                                             0\r\n"
                      "  1           video                                            0\r\n"
                      "  9           srvprofile_9                                     0\r\n" +
                      R + "  Total: 3\r\n",
                  e.run("show ont-srvprofile all"));
    });
}

TEST_F(SrvProfile, CommitTellsTheDriverOnlyWhatChangedAndMovesReferences) {
    isolated([](profile_env &e) {
        traffic(e, 5, 7);
        // Setting the port count resets the ports it counts, so it has to come before the per-port
        // settings. In the other order the policing would be wiped.
        e.quiet({"ont-srvprofile profile-id 2", "ont-port eth 4 pots 0 catv 0"});
        EXPECT_EQ("  Configure ONT port(s), success: 4, failed: 0\r\n",
                  e.run("port eth 1-4 up-policing 5 ds-policing 6"));
        e.quiet({"commit"});
        // Each port holds its own reference: four ports with up-policing 5 and ds-policing 6 make
        // four on each profile. They are counted by the commit, not by the port command.
        EXPECT_EQ(4u, traffic_binds(5));
        EXPECT_EQ(4u, traffic_binds(6));
        // One commit gives one notification, however many ports changed. Creating the profile and
        // editing its working copy gave none.
        ASSERT_EQ(1u, g_marks.size());
        EXPECT_EQ(4u, g_marks[0].bits.port_count);
        // 0xc02 is 0x800 + 0x400 + 0x2. The table below shows 0x400 alone for a change of
        // up-policing and 0x2 for a change of the VLAN policies.
        EXPECT_EQ(0xc02u, g_marks[0].bits.port_bits[3]); // reset port: VLAN, both policings

        // Each row holds the commands to run before a commit, then the profile-wide bits and the
        // bits of ports 1 to 4 it must report. An empty port_bits means that no notification is
        // expected. The rows run in one session, so each commit is compared with the store the row
        // before left behind.
        struct {
            std::vector<const char *> lines;
            uint32_t onu_bits;
            std::vector<uint32_t> port_bits;
        } cases[] = {
            {{}, 0, {}}, // unchanged: no mark at all
            {{"ring check auto-shutdown no-recovery"}, 0x200, {0, 0, 0, 0}},
            {{"multicast fast-leave enable"}, 0x1000, {0, 0, 0, 0}},
            {{"vlan-policy add ont-range 1 10 eth-range 1 4 vlan-range 100 200"}, 0, {2, 2, 2, 2}},
            {{"port eth 2 up-policing 7"}, 0, {0, 0x400, 0, 0}},
            {{"port multicast-vlan eth 3 300"}, 0, {0, 0, 0x40, 0}},
            {{"port eth 1 max-mac-count 8 group-num-max 10"}, 0, {0x300, 0, 0, 0}},
        };
        for (auto &c : cases) {
            g_marks.clear();
            for (const char *l : c.lines) EXPECT_EQ("", e.run(l)) << l;
            // The comma operator runs the commit first and then yields its return code, so the
            // code is checked and the printed text is ignored.
            EXPECT_EQ(0, (e.run("commit"), e.rc));
            if (c.port_bits.empty()) {
                EXPECT_TRUE(g_marks.empty());
                continue;
            }
            ASSERT_EQ(1u, g_marks.size()) << c.lines[0];
            EXPECT_EQ(2u, g_marks[0].number);
            EXPECT_EQ(c.onu_bits, g_marks[0].bits.onu_bits) << c.lines[0];
            std::vector<uint32_t> got(g_marks[0].bits.port_bits, g_marks[0].bits.port_bits + 4);
            EXPECT_EQ(c.port_bits, got) << c.lines[0];
        }
        // The table moved port 2 from profile 5 to 7. Ports 1, 3 and 4 remain on 5, which makes 3,
        // and port 2 is the single reference on 7.
        EXPECT_EQ(3u, traffic_binds(5));
        EXPECT_EQ(1u, traffic_binds(7));

        // Fewer ports give their policing back and tell the driver the new count.
        g_marks.clear();
        e.quiet({"ont-port eth 2 pots 0 catv 0", "commit"});
        EXPECT_EQ(2u, g_marks.at(0).bits.port_count);
        EXPECT_EQ(0u, traffic_binds(5)); // ports 1-2 reset, 3-4 dropped
        EXPECT_EQ(0u, traffic_binds(6));
        EXPECT_EQ(0u, traffic_binds(7));
        // A port counted again holds nothing from before: its stale entry is not released twice.
        e.quiet({"port eth 1 up-policing 6", "commit", "ont-port eth 4 pots 0 catv 0"});
        e.run("port eth 1-4 up-policing 6");
        e.quiet({"commit"});
        EXPECT_EQ(4u, traffic_binds(6));
        e.run("exit");
        // The references protect the traffic profile from deletion. Deleting the service profile
        // has to give back all four, after which the count is 0.
        EXPECT_EQ("ERROR: The traffic profile has been bound\r\n",
                  e.run("no traffic-profile profile-id 6"));
        EXPECT_EQ("", e.run("no ont-srvprofile profile-id 2"));
        EXPECT_EQ(0u, traffic_binds(6));
    });
}

TEST_F(SrvProfile, VlanPoolsAndClassificationsAreBoundByTheCommit) {
    isolated([](profile_env &e) {
        e.quiet({"ont-srvprofile profile-id 3", "ont-port eth 2 pots 0 catv 0",
                 "port vlan eth 1 vlan-pool 3", "commit"});
        // The command's pool 3 is bound as 2. The log was not cleared before this check, so it
        // also shows that creating the profile bound nothing.
        EXPECT_EQ((std::vector<std::string>{"bind 2"}), g_pool_calls);
        EXPECT_EQ("Error: The VLAN pool does not exists", e.run("port vlan eth 1 vlan-pool 11"));
        g_pool_calls.clear();
        e.quiet({"port vlan eth 1 vlan-pool 5", "commit"});
        // The old pool is released before the new one is bound, and the vector comparison checks
        // this order too.
        EXPECT_EQ((std::vector<std::string>{"unbind 2", "bind 4"}), g_pool_calls);
        g_pool_calls.clear();
        e.quiet({"no port vlan eth 1 vlan-pool", "commit"});
        EXPECT_EQ((std::vector<std::string>{"unbind 4"}), g_pool_calls);

        // A classification that cannot be used refuses the commit and leaves the store.
        srv_profile_cfg c = block(3);
        c.eth_port[0].classification = 9002;
        g_marks.clear();
        // The 109 comes from the classification double and is passed on unchanged. The refusal
        // must leave no trace: the stored field stays 0 and the driver hears nothing.
        EXPECT_EQ(109u, gax_gpon_srvprofile_set(3, &c));
        EXPECT_EQ(0, block(3).eth_port[0].classification);
        EXPECT_TRUE(g_marks.empty());
        c.eth_port[0].classification = 9001;
        EXPECT_EQ(0u, gax_gpon_srvprofile_set(3, &c));
        // The same block is accepted with the existing 9001, and 0x4000 marks the changed
        // classification on port 1, index 0 in the array.
        EXPECT_EQ(0x4000u, g_marks.at(0).bits.port_bits[0]);
        // Deletion gives back every reference, the pool one after the store is left.
        c.eth_port[1].vlan_mode = SRV_VLAN_POOL;
        // Written straight into the block, the pool number is already the stored one, so 7 is
        // released as 7 with no shift by one.
        c.eth_port[1].vlan_pool = 7;
        ASSERT_EQ(0u, gax_gpon_srvprofile_set(3, &c));
        // The commit above logged the binding of pool 7. Clearing both logs leaves just the calls
        // made by the deletion.
        g_pool_calls.clear();
        g_classif_calls.clear();
        e.run("exit");
        EXPECT_EQ("", e.run("no ont-srvprofile profile-id 3"));
        // One release per reference: the pool of port 2 and the classification of port 1, each
        // exactly once.
        EXPECT_EQ((std::vector<std::string>{"unbind 7"}), g_pool_calls);
        EXPECT_EQ((std::vector<std::string>{"-9001"}), g_classif_calls);
    });
}

TEST_F(SrvProfile, EditingCommandsKeepToTheirPortsAndReportInText) {
    isolated([](profile_env &e) {
        e.quiet({"ont-srvprofile profile-id 4", "ont-port eth 2 pots 1 catv 0"});
        // The session's scratch area holds the working copy that the commands edit. The pointer
        // stays in use for the whole test, so the checks see each change without a commit.
        srv_profile_cfg *w = reinterpret_cast<srv_profile_cfg *>(e.cli->scratch);
        // Two different refusals: 5 is no valid port list at all, while 3 is a valid port number
        // above the two ports this profile counts.
        EXPECT_EQ("Error: Invalid port list.\r\n", e.run("port vlan eth 5 100"));
        EXPECT_EQ("Error: The eth port 3 does not exist.", e.run("port vlan eth 3 100"));
        EXPECT_EQ("  Configure ONT port(s) VLAN, success: 2, failed: 0\r\n",
                  e.run("port vlan eth 1-2 100"));
        // A VLAN without a user VLAN is stored as a translation to itself, 100 to 100. The
        // priority 255 means none was given, which the shows print as a dash.
        for (int p = 0; p < 2; ++p) {
            EXPECT_EQ(SRV_VLAN_LIST, w->eth_port[p].vlan_mode);
            const srv_vlan_entry &v = w->eth_port[p].vlan_entry[0];
            EXPECT_EQ((std::vector<int>{100, 255, 100, 255}),
                      (std::vector<int>{v.svlan, v.svlan_priority, v.user_vlan, v.user_priority}));
        }
        EXPECT_EQ("  Configure ONT port(s) VLAN, success: 2, failed: 0\r\n",
                  e.run("port vlan eth 1,2 200 3"));
        // A list is worked through port by port, so each failing port adds its own message and the
        // summary counts them. The messages carry no line break, hence the joined text.
        EXPECT_EQ("Error: Make configuration repeatedly on the ONT port 1."
                  "Error: Make configuration repeatedly on the ONT port 2."
                  "  Configure ONT port(s) VLAN, success: 0, failed: 2\r\n",
                  e.run("port vlan eth 1-2 100"));
        // A user VLAN may occur once per port. The plain entry 100 already uses 100 as user VLAN,
        // so a translation of it fails although its other VLAN, 50, is new.
        EXPECT_EQ("Error: The user VLAN is already configured on the ONT port 1.\r\n",
                  e.run("port vlan eth 1 translation 50 user-vlan 100 4"));
        EXPECT_EQ("", e.run("port native-vlan eth 1 200 priority 5"));
        // The priority sits above the VLAN in one 16-bit value, from bit 13 up: 200 + 5 * 8192 =
        // 41160. The web export prints this same number.
        EXPECT_EQ(200 + 5 * 8192, w->eth_port[0].native_vlan);
        // Removing the last entry turns the port back to transparent mode, and in that mode a
        // native VLAN is refused. The running configuration has to work around this rule.
        EXPECT_EQ("", e.run("no port vlan eth 2 100"));
        EXPECT_EQ("", e.run("no port vlan eth 2 200"));
        EXPECT_EQ(SRV_VLAN_TRANSPARENT, w->eth_port[1].vlan_mode);
        EXPECT_EQ("Error: The VLAN transparent transmission function is already configured on "
                  "the ONT port\r\n",
                  e.run("port native-vlan eth 2 300"));

        EXPECT_EQ("", e.run("port eth 2 multicast-tagstrip translation 500 600"));
        EXPECT_EQ(SRV_MC_TRANSLATION, w->eth_port[1].mc_tag_strip);
        // The translation is removed by its first VLAN alone, and the port falls back to plain
        // tagging.
        EXPECT_EQ("", e.run("no port eth 2 multicast-tagstrip translation 500"));
        EXPECT_EQ(SRV_MC_TAG, w->eth_port[1].mc_tag_strip);
        EXPECT_EQ("Error: The specified inbound traffic profile does not exists.",
                  e.run("port eth 1 up-policing 9"));

        e.quiet({"vlan-policy add ont-range 1 10 eth-range 1 4 vlan-range 10 20"});
        // The VLAN ranges 10-20 and 30-40 are apart, yet the entries conflict: ONTs 5-10 and port
        // 2 are covered by both.
        EXPECT_EQ("Error: Configuration conflict with current Configuration",
                  e.run("vlan-policy add ont-range 5 20 eth-range 2 2 vlan-range 30 40"));
        // "tag" is the mode used when none is given, so this is the existing entry once more and
        // is reported as a repeat, not as a conflict.
        EXPECT_EQ("Error: Make configuration repeatedly",
                  e.run("vlan-policy add ont-range 1 10 eth-range 1 4 vlan-range 10 20 tag"));
        EXPECT_EQ("Error: Invalid parameter",
                  e.run("vlan-policy add ont-range 9 2 eth-range 1 1 vlan-range 1 1"));
        // Seven entries for ONTs 12 to 18 join the first one, which stays clear of them with 1-10.
        // That makes eight, the limit, so the entry for ONT 40 is refused for the number alone.
        for (int i = 2; i <= 8; ++i) {
            std::string r = std::to_string(10 + i);
            EXPECT_EQ("", e.run("vlan-policy add ont-range " + r + " " + r +
                                " eth-range 1 1 vlan-range 1 1 trunk eth-same"));
        }
        EXPECT_EQ("Error: The VLAN policy entry number reaches the upper limit",
                  e.run("vlan-policy add ont-range 40 40 eth-range 1 1 vlan-range 1 1"));
        EXPECT_EQ("", e.run("no vlan-policy 2"));
        EXPECT_EQ("Error: The configuration does not exist", e.run("no vlan-policy 2"));
        // The spelling is that of the command itself. Entry 1 may grow to 1-11 over its own old
        // range, because it does not conflict with itself.
        EXPECT_EQ("", e.run("vlan-policy modefy 1 ont-range 1 11 eth-range 1 4 vlan-range 10 20"));

        // The capability resets the ports it counts, the others keep their entries.
        e.quiet({"port eth 2 max-mac-count 5", "ont-port eth 1 pots 0 catv 0"});
        EXPECT_EQ(SRV_VLAN_TRANSPARENT, w->eth_port[0].vlan_mode);
        EXPECT_EQ(1, w->eth_port[0].native_vlan);
        EXPECT_EQ(64, w->eth_port[0].group_num_max);
        EXPECT_EQ(5, w->eth_port[1].max_mac_count);
    });
}

TEST_F(SrvProfile, ShowsPrintTheStoredAndTheWorkingCopy) {
    isolated([](profile_env &e) {
        e.quiet({"ont-srvprofile profile-id 6", "commit"});
        std::string head = R + "  Profile-ID    : 6\r\n  Profile-name  : srvprofile_6\r\n"
                               "  Binding times : 0\r\n";
        // With no ETH port the per-port tables are left out completely, and the empty policy table
        // shows a row of dashes.
        std::string cap0 = R + "  Port-type       Port-number\r\n" + R +
                           "  ETH             0\r\n  POTS            0\r\n  CATV            0\r\n" +
                           R +
                           "  Multicast fast leave switch         : Disable\r\n"
                           "  Ring check switch                   : Enable\r\n"
                           "  Ring check auto-shutdown            : Enable\r\n" +
                           R +
                           "  VLAN-policy  ONT    ETH    VLAN       VLAN   Mode\r\n"
                           "  ID           Range  Range  Range      Mode       \r\n"
                           "  --           --     --     --         --     --  \r\n";
        EXPECT_EQ(head + cap0 + R, e.run("show ont-srvprofile profile-id 6"));

        // None of these edits is committed, so the working copy and the stored profile differ and
        // the two shows can be told apart.
        e.quiet({"ont-port eth 1 pots 2 catv 1", "port eth 1 up-policing unconcern max-mac-count 9",
                 "port multicast-vlan eth 1 10", "port multicast-vlan eth 1 20",
                 "port vlan eth 1 translation 100 2 user-vlan 10", "port vlan eth 1 101",
                 "port native-vlan eth 1 7 priority 3",
                 "port eth 1 multicast-tagstrip translation 30 40",
                 "vlan-policy add ont-range 1 2 eth-range 3 4 vlan-range 5 6 trunk"});
        // The working copy is shown without name and binding times. The second VLAN entry of a
        // port leaves the type and native VLAN columns blank. The multicast list is written as
        // "10,20," followed by a backspace and a space, which wipes the last comma on a terminal.
        std::string want =
            R + "  Profile-ID    : 6\r\n" + R + "  Port-type       Port-number\r\n" + R +
            "  ETH             1\r\n  POTS            2\r\n  CATV            1\r\n" + R +
            "  Multicast fast leave switch         : Disable\r\n"
            "  Ring check switch                   : Enable\r\n"
            "  Ring check auto-shutdown            : Enable\r\n" +
            R +
            "  VLAN-policy  ONT    ETH    VLAN       VLAN   Mode\r\n"
            "  ID           Range  Range  Range      Mode       \r\n"
            "  1            1-2    3-4    5-6        trunk  eth-create\r\n" +
            R +
            "  Port  Port Up-traffic Down-traffic MAC-learn Classification\r\n"
            "  type  ID   CAR-ID     CAR-ID       count                   \r\n"
            "  ETH   1    Unconcern  Unconcern    9         None\r\n" +
            R +
            "  Port  Port Multicast  Multicast  Multicast   Multicast\r\n"
            "  type  ID   S-VLAN     C-VLAN     tag-strip   group-num\r\n"
            "  ETH   1    30         40         Translation 64       \r\n" +
            R +
            "  Port  Port Service-type Index N-VLAN N-PRI S-VLAN S-PRI C-VLAN C-PRI\r\n"
            "  type  ID \r\n"
            "  ETH   1    Translation  1     7      3     100    2     10     -  \r\n"
            "                          2                  101    -     101    -  \r\n" +
            R + "  Port  Port  Multicast-vlan\r\n  type  ID  \r\n  ETH   1     10,20,\b \r\n" + R;
        EXPECT_EQ(want, e.run("show ont-srvprofile current"));
        // The stored profile is unchanged until the commit.
        EXPECT_EQ(head + cap0 + R, e.run("show ont-srvprofile profile-id 6"));
        // A profile with no bindings prints nothing here, not even a heading.
        EXPECT_EQ("", e.run("show ont-srvprofile profile-id 6 bound-info"));
        // The VLANs are taken out from the front of the list, the middle and the end. The emptied
        // list must then show as "--".
        e.quiet({"port multicast-vlan eth 1 30", "no port multicast-vlan eth 1 10",
                 "no port multicast-vlan eth 1 20", "no port multicast-vlan eth 1 30"});
        std::string cur = e.run("show ont-srvprofile current");
        EXPECT_NE(std::string::npos, cur.find("  ETH   1     --\r\n")) << cur;
    });
}

// A profile of every kind of setting; read back in a fresh process it gives the same store.
TEST_F(SrvProfile, RunningConfigurationReadsBackToTheSameStore) {
    // Turns the store into one string: number, name and raw block of each existing service
    // profile, followed by the reference counts of traffic profiles 1 to 256. The raw bytes also
    // cover fields that no show prints, and the counts reveal a reference lost or doubled by the
    // read-back.
    auto snapshot = [] {
        std::string s;
        for (uint16_t n = 0; n < SRV_PROFILE_NUM; ++n) {
            char name[17];
            srv_profile_cfg c;
            if (gax_gpon_srvprofile_get(n, name, nullptr, &c) != 0) continue;
            s += std::to_string(n) + ":" + name + ":";
            s.append(reinterpret_cast<const char *>(&c), sizeof c);
        }
        for (uint16_t n = 1; n <= 256; ++n) s += std::to_string(traffic_binds(n)) + ",";
        return s;
    };
    round_trip(snapshot, [&](profile_env &e) {
        EXPECT_EQ("", e.running()); // profile 0 untouched is not written
        traffic(e, 5, 6);
        // Profile 0 gets zero ports, profile 12 carries the settings and profile 13 is committed
        // untouched, which covers the shortest possible section.
        e.quiet({"ont-srvprofile profile-id 0 profile-name base", "ont-port eth 0 pots 0 catv 0",
                 "commit", "exit", "ont-srvprofile profile-id 12 profile-name full",
                 "ont-port eth 4 pots 2 catv 1", "multicast fast-leave enable",
                 "ring check disable", "ring check auto-shutdown no-recovery",
                 "vlan-policy add ont-range 1 8 eth-range 1 2 vlan-range 100 200 trunk eth-same",
                 "vlan-policy add ont-range 9 9 eth-range 1 1 vlan-range 7 7",
                 "port eth 1 up-policing 5 ds-policing 6 multicast-tagstrip untag max-mac-count "
                 "10 group-num-max 20",
                 "port eth 2 ds-policing 6", "port eth 2 multicast-tagstrip translation 300 30",
                 "port multicast-vlan eth 2 400",
                 "port vlan eth 1 translation 100 3 user-vlan 10 4", "port vlan eth 1 11",
                 "port native-vlan eth 1 200 priority 5",
                 // native VLAN kept from VLAN-list mode in transparent and pool mode
                 "port vlan eth 3 50", "port native-vlan eth 3 60 priority 1",
                 "no port vlan eth 3 50", "port vlan eth 4 55", "port native-vlan eth 4 65",
                 "no port vlan eth 4 55", "port vlan eth 4 vlan-pool 2", "commit", "exit",
                 "ont-srvprofile profile-id 13", "commit"});
        // Traffic profiles are written first because the port lines refer to them. Defaults are
        // spelled out: "port vlan eth 1 11" returns as a translation of 11 to 11, and a policy
        // without a mode as "tag eth-create". Port 3 is transparent but has native VLAN 60, which
        // that mode refuses, so VLAN 1 is added, the native VLAN set and VLAN 1 removed again.
        // Port 4 does the same before it joins its pool.
        std::string text = e.running();
        EXPECT_EQ("traffic-profile profile-id 5 profile-name t5 cir 1000 pir 2000 cbs 2000 pbs "
                  "4000\n!\ntraffic-profile profile-id 6 profile-name t6 cir 1000 pir 2000 cbs "
                  "2000 pbs 4000\n!\n"
                  "ont-srvprofile profile-id 0 profile-name base\n"
                  " ont-port eth 0 pots 0 catv 0 \n"
                  " commit\n!\n"
                  "ont-srvprofile profile-id 12 profile-name full\n"
                  " ont-port eth 4 pots 2 catv 1 \n"
                  " multicast fast-leave enable\n"
                  " ring check disable\n"
                  "  ring check auto-shutdown no-recovery\n"
                  " vlan-policy add ont-range 1 8 eth-range 1 2 vlan-range 100 200 trunk "
                  "eth-same\n"
                  " vlan-policy add ont-range 9 9 eth-range 1 1 vlan-range 7 7 tag eth-create\n"
                  " port eth 1 up-policing 5 ds-policing 6 multicast-tagstrip untag max-mac-count "
                  "10 group-num-max 20\n"
                  " port eth 2 ds-policing 6\n"
                  " port eth 2 multicast-tagstrip translation 300 30\n"
                  " port multicast-vlan eth 2 400\n"
                  " port vlan eth 1 translation 100 3 user-vlan 10 4\n"
                  " port vlan eth 1 translation 11 user-vlan 11\n"
                  " port native-vlan eth 1 200 priority 5\n"
                  " port vlan eth 3 1\n"
                  " port native-vlan eth 3 60 priority 1\n"
                  " no port vlan eth 3 1\n"
                  " port vlan eth 4 1\n"
                  " port native-vlan eth 4 65\n"
                  " no port vlan eth 4 1\n"
                  " port vlan eth 4 vlan-pool 2\n"
                  " commit\n!\n"
                  "ont-srvprofile profile-id 13 profile-name srvprofile_13\n"
                  " commit\n!\n",
                  text);
        // The checked text is handed back to round_trip, which needs it for the read-back.
        return text;
    });
}

TEST_F(SrvProfile, WebFormsAreCommaSeparated) {
    isolated([](profile_env &e) {
        traffic(e, 5, 5);
        e.quiet({"ont-srvprofile profile-id 2", "ont-port eth 2 pots 1 catv 0",
                 "port eth 2 up-policing 5 max-mac-count 3",
                 "port vlan eth 1 translation 100 "
                 "user-vlan 10",
                 "port native-vlan eth 1 200 priority 5", "commit", "exit"});
        // Raises the binding count to 1 so that the last field of each export line differs from
        // the 0 of an unbound profile.
        ASSERT_EQ(0u, gax_gpon_srvprofile_counter_plus(2));
        // A second context of web origin, with a buffer of its own. The test owns it and frees it
        // at the end.
        cli_context *web = cli_context_buf_new(e.lc, CLI_ORIGIN_WEB);
        // Copies the buffer and empties it, so each comparison sees the output of one call only.
        auto out = [&] {
            std::string s = cli_context_buf(web, nullptr);
            cli_context_buf_reset(web);
            return s;
        };
        // The per-port values come in groups of four, for ports 1 to 4 even though two are
        // counted: "0,3,0,0" are the MAC limits, "0,5,0,0" the up-policing, "41160,1,0,0" the
        // native VLANs. The last field is the binding count.
        gax_gpon_srvprofile_show_port_attitute(web, 2);
        EXPECT_EQ("2,srvprofile_2,0,2,1,0,1,1,0,3,0,0,64,64,64,64,0,5,0,0,0,0,0,0,41160,1,0,0,1",
                  out());
        // 65535 asks for all profiles. Each one then ends with a line feed, which the form for a
        // single profile does not have.
        gax_gpon_srvprofile_show_port_attitute(web, 65535);
        EXPECT_EQ("0,srvprofile_0,1,4,2,0,1,1,0,0,0,0,64,64,64,64,0,0,0,0,0,0,0,0,1,1,1,1,0\n"
                  "2,srvprofile_2,0,2,1,0,1,1,0,3,0,0,64,64,64,64,0,5,0,0,0,0,0,0,41160,1,0,0,1\n",
                  out());
        gax_gpon_srvprofile_show_port_attitute(web, 3);
        EXPECT_EQ("ERROR: The service profile does not exist\r\n", out());
        // Only the web data service gets it.
        gax_gpon_srvprofile_show_port_attitute(e.cli, 2);
        EXPECT_EQ("", std::string(cli_context_buf(e.cli, nullptr)));

        // The show command is run by the same web context, and its origin selects the comma form
        // in place of the tables.
        cli_context_buf_reset(web);
        web->node = EXEC_MODE;
        cli_execute(web, "show ont-srvprofile profile-id 2");
        // "10,100" is the translation of port 1 with the user VLAN first, the reverse of the order
        // in the command. The unused places are still written as zeros, so the line keeps its
        // length, and the binding count closes it.
        std::string web_one = "2,srvprofile_2,0,2,1,0,1,1,1,0,10,100,0,0,0,0,0,0";
        for (int i = 0; i < 30; ++i) web_one += ",0";
        EXPECT_EQ(web_one + ",1", out());
        cli_execute(web, "show ont-srvprofile all");
        EXPECT_EQ("0,srvprofile_0,1,4,2,0,1,1,0,0,0,0,0\n2,srvprofile_2,0,2,1,0,1,1,1,0,0,0,1\n",
                  out());
        cli_context_free(web);
    });
}

} // namespace
