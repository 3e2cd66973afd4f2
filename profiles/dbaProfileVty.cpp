// DBA profile commands, displays and running-configuration lines.
#include "profiles/dbaProfile.h"

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "profiles/profileHelp.h"
#include "profiles/profileStore.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

const char kSep[] = "=====================================================================\r\n";

// The block being edited lives in the session's scratch area. Entering the node loads it, the type
// commands overwrite it and commit hands it to the store, so other users of the profile see no
// change before commit. The assertion stops the build if the struct outgrows the area.
dba_bw_cfg *work(cli_context *cli) {
    static_assert(sizeof(dba_bw_cfg) <= sizeof cli->scratch);
    return reinterpret_cast<dba_bw_cfg *>(cli->scratch);
}

// Opens a profile for editing, creating it when needed, and moves the session into the profile
// node.
int vty_enter_dba_profile_node(cli_context *cli, int argc, char **argv) {
    uint16_t n;
    const char *name;
    if (!profile::enter_args(cli, argc, argv, &n, &name)) return 0;
    app_return_code rc = gax_gpon_dbaprofile_enter(&n, name);
    // The "exists" code is no failure here: it means that an existing profile was opened for
    // editing.
    if (rc != 0 && rc != APP_DBA_PROFILE_EXIST) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    // Clearing first drops whatever an earlier mode left in scratch. Loading the stored block then
    // means that a commit with no type command in between writes back the same values, which the
    // store treats as nothing to do.
    memset(cli->scratch, 0, sizeof cli->scratch);
    gax_gpon_dbaprofile_get(n, nullptr, nullptr, work(cli));
    profile::set_node_number(cli, n);
    // The mode changes last, once the number and the working copy that its commands depend on are
    // in place.
    cli->node = DBA_PROFILE_MODE;
    return 0;
}

// Raising the guaranteed bandwidth to `want` must fit every PON port with the stored profile's
// users. True when the working copy may be changed.
bool bandwidth_fits(cli_context *cli, uint32_t want) {
    // The number comes from the session, where entering the node put it.
    uint16_t n = profile::node_number(cli);
    uint32_t stored = 0;
    app_return_code rc = gax_gpon_dbaprofile_calculate_bw(n, &stored);
    if (rc) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return false;
    }
    // The comparison is with the stored profile, not the working copy. If 200000 is stored and the
    // session has already typed 300000, going on to 400000 is still judged as a raise from 200000.
    if (want <= stored) return true;
    uint32_t port = 0;
    // This gives the operator an early answer that names the port, counted from 1.
    // gax_gpon_dbaprofile_set checks again at commit, since other changes may have used the
    // bandwidth in the meantime.
    if (gax_gpon_dbaprofile_bw_fits(n, want, &port)) {
        cli_out(cli, "Error: port %d/%d %d has no enought bandwidth.\r\n", 0, 0,
                static_cast<int>(port));
        return false;
    }
    return true;
}

// Replaces the whole working copy, so fields of a previously typed type do not linger. The pad
// bytes become 0 as well, which the store's bytewise comparison relies on.
void set_work(cli_context *cli, uint8_t type, uint32_t fix, uint32_t assure, uint32_t max) {
    dba_bw_cfg *w = work(cli);
    *w = {};
    w->type = type;
    w->fix = fix;
    w->assure = assure;
    w->max = max;
}

// A refused value leaves the working copy as it was. The handler returns 0 either way, as the
// message has already been printed.
int vty_dba_profile_type1(cli_context *cli, int, char **argv) {
    uint32_t fix = cli_arg_num(argv[0]);
    if (bandwidth_fits(cli, fix)) set_work(cli, 1, fix, 0, 0);
    return 0;
}

int vty_dba_profile_type2(cli_context *cli, int, char **argv) {
    uint32_t assure = cli_arg_num(argv[0]);
    if (bandwidth_fits(cli, assure)) set_work(cli, 2, 0, assure, 0);
    return 0;
}

// Only assure is guaranteed, so only assure is tested against the ports. An assure equal to max is
// accepted.
int vty_dba_profile_type3(cli_context *cli, int, char **argv) {
    uint32_t assure = cli_arg_num(argv[0]), max = cli_arg_num(argv[1]);
    if (assure > max) {
        cli_out(cli, "Error: The max bandwidth is less than the assured bandwidth.\r\n");
        return 0;
    }
    if (bandwidth_fits(cli, assure)) set_work(cli, 3, 0, assure, max);
    return 0;
}

// No port check is needed: the guaranteed sum is 0, which is never above the stored one.
int vty_dba_profile_type4(cli_context *cli, int, char **argv) {
    set_work(cli, 4, 0, 0, cli_arg_num(argv[0]));
    return 0;
}

int vty_dba_profile_type5(cli_context *cli, int, char **argv) {
    uint32_t fix = cli_arg_num(argv[0]), assure = cli_arg_num(argv[1]), max = cli_arg_num(argv[2]);
    // The grammar limits fix and assure to 1000000 each, so the 32-bit sum is at most 2000000 and
    // cannot wrap. Fix 300000 and assure 400000 need a max of at least 700000.
    if (max < fix + assure) {
        cli_out(cli, "Error: The max bandwidth is less than the sum of assured bandwidth and "
                     "fixed bandwidth.\r\n");
        return 0;
    }
    // Both parts are guaranteed, so their sum is what each port must be able to carry.
    if (bandwidth_fits(cli, fix + assure)) set_work(cli, 5, fix, assure, max);
    return 0;
}

// The session stays in the profile node and keeps its working copy, so after an error the operator
// can adjust the values and commit again.
int vty_dba_profile_commit(cli_context *cli, int, char **) {
    app_return_code rc = gax_gpon_dbaprofile_set(profile::node_number(cli), work(cli));
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

int vty_dba_profile_del_by_name(cli_context *cli, int, char **argv) {
    if (strlen(argv[0]) > PROFILE_NAME_MAX) {
        cli_out(cli, "ERROR: Profile name too long\r\n");
        return 0;
    }
    uint16_t n = 0;
    // The lookup reports a match as 48, not 0. Any other result is shown as error 49.
    if (gax_gpon_dbaprofile_find_by_name(argv[0], &n) != 48) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(49));
        return 0;
    }
    // Profile 0 can only be recognised once the name is resolved. The command by number needs no
    // such test, because its grammar starts at 1.
    if (n == 0) {
        cli_out(cli, "ERROR: Can not delete this profile.\r\n");
        return 0;
    }
    app_return_code rc = gax_gpon_dbaprofile_delete_by_id(n);
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

int vty_dba_profile_show_by_id(cli_context *cli, int, char **argv) {
    // The grammar admits 0-128 only, so narrowing to 16 bits loses nothing.
    gax_gpon_dbaprofile_show(cli, static_cast<uint16_t>(cli_arg_num(argv[0])));
    return 0;
}

int vty_dba_profile_show_bound_by_id(cli_context *cli, int, char **argv) {
    gax_gpon_dbaprofile_show_bound(cli, static_cast<uint16_t>(cli_arg_num(argv[0])));
    return 0;
}

// Not installed.
[[maybe_unused]] int vty_dba_profile_show_by_name(cli_context *cli, int, char **argv) {
    if (strlen(argv[0]) > PROFILE_NAME_MAX) {
        cli_out(cli, "ERROR: Profile name too long\r\n");
        return 0;
    }
    uint16_t n = 0;
    app_return_code rc = gax_gpon_dbaprofile_find_by_name(argv[0], &n);
    // As in deletion by name, success is the "exists" code, so a test against 0 would be wrong
    // here.
    if (rc != APP_DBA_PROFILE_EXIST)
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    else
        gax_gpon_dbaprofile_show(cli, n);
    return 0;
}

[[maybe_unused]] int vty_dba_profile_show_bound_by_name(cli_context *cli, int, char **argv) {
    if (strlen(argv[0]) > PROFILE_NAME_MAX) {
        cli_out(cli, "ERROR: Profile name too long\r\n");
        return 0;
    }
    uint16_t n = 0;
    app_return_code rc = gax_gpon_dbaprofile_find_by_name(argv[0], &n);
    if (rc != APP_DBA_PROFILE_EXIST) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

using namespace profile::help;
const char *const kDba = "DBA profile";
const char *const kId = "Profile number 0-128";
const char *const kFix = "Fixed bandwidth 1-1000000 kbps";
const char *const kAssure = "Assured bandwidth 1-1000000 kbps";
const char *const kMax = "Maximum bandwidth 512-1000000 kbps";
// The ranges in these grammars are the limits the handlers above count on, as they do not test
// them again. Each help list has one text per grammar word in order, with repeated words in the
// alternatives counted again, which is why the first entry has nine. The type and commit lines
// must keep the form that gax_gpon_dba_profile_config_write prints, or a saved configuration would
// not read back.
const cli_decl kDecls[] = {
    {.node = CONFIG_MODE,
     .grammar = "dba-profile (profile-id <0-128>|profile-name PROFILE-NAME|profile-id "
                "<0-128> profile-name PROFILE-NAME)",
     .handler = vty_enter_dba_profile_node,
     .help = {kDba, kProfileId, kId, kProfileName, kName, kProfileId, kId, kProfileName, kName}},
    {.node = DBA_PROFILE_MODE,
     .grammar = "type1 fix <1-1000000>",
     .handler = vty_dba_profile_type1,
     .help = {"Type 1: fixed bandwidth only", "Fixed bandwidth", kFix}},
    {.node = DBA_PROFILE_MODE,
     .grammar = "type2 assure <1-1000000>",
     .handler = vty_dba_profile_type2,
     .help = {"Type 2: assured bandwidth only", "Assured bandwidth", kAssure}},
    {.node = DBA_PROFILE_MODE,
     .grammar = "type3 assure <1-1000000> max <512-1000000>",
     .handler = vty_dba_profile_type3,
     .help = {"Type 3: assured and maximum bandwidth", "Assured bandwidth", kAssure,
              "Maximum bandwidth", kMax}},
    {.node = DBA_PROFILE_MODE,
     .grammar = "type4 max <512-1000000>",
     .handler = vty_dba_profile_type4,
     .help = {"Type 4: maximum bandwidth only", "Maximum bandwidth", kMax}},
    {.node = DBA_PROFILE_MODE,
     .grammar = "type5 fix <1-1000000> assure <1-1000000> max <512-1000000>",
     .handler = vty_dba_profile_type5,
     .help = {"Type 5: fixed, assured and maximum bandwidth", "Fixed bandwidth", kFix,
              "Assured bandwidth", kAssure, "Maximum bandwidth", kMax}},
    {.node = DBA_PROFILE_MODE,
     .grammar = "commit",
     .handler = vty_dba_profile_commit,
     .help = {kCommit}},
    {.node = CONFIG_MODE,
     .grammar = "no dba-profile profile-id <1-128>",
     .handler = vty_dba_profile_del_by_id,
     .help = {kNo, kDba, kProfileId, "Profile number 1-128"}},
    {.node = CONFIG_MODE,
     .grammar = "no dba-profile profile-name WORD",
     .handler = vty_dba_profile_del_by_name,
     .help = {kNo, kDba, kProfileName, kName}},
    {.node = EXEC_MODE,
     .grammar = "show dba-profile profile-id <0-128>",
     .handler = vty_dba_profile_show_by_id,
     .help = {kShow, kDba, kProfileId, kId}},
    {.node = EXEC_MODE,
     .grammar = "show dba-profile all",
     .handler = vty_dba_profile_show_all,
     .help = {kShow, kDba, kAll}},
    {.node = EXEC_MODE,
     .grammar = "show dba-profile profile-id <0-128> bound-info",
     .handler = vty_dba_profile_show_bound_by_id,
     .help = {kShow, kDba, kProfileId, kId, kBound}},
};

} // namespace

extern "C" {

// The output format is chosen further down from the session's origin, so the same handler serves
// both the terminal and the web.
int vty_dba_profile_show_all(cli_context *cli, int, char **) {
    gax_gpon_dbaprofile_show_all(cli);
    return 0;
}

int vty_dba_profile_del_by_id(cli_context *cli, int, char **argv) {
    app_return_code rc =
        gax_gpon_dbaprofile_delete_by_id(static_cast<uint16_t>(cli_arg_num(argv[0])));
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

void gax_gpon_dbaprofile_show(cli_context *cli, uint16_t number) {
    char name[PROFILE_NAME_SIZE];
    uint32_t count = 0;
    dba_bw_cfg c;
    // name, count and the block are read only after a successful get; on an error nothing but the
    // message is printed.
    app_return_code rc = gax_gpon_dbaprofile_get(number, name, &count, &c);
    if (rc) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return;
    }
    cli_out(cli, "%s", kSep);
    cli_out(cli, "  Profile ID    :  %d\r\n", number);
    cli_out(cli, "  Profile Name  :  %s\r\n", name);
    cli_out(cli, "  Type          :  %d\r\n", c.type);
    cli_out(cli, "  Fix(kbps)     :  %d\r\n", static_cast<int>(c.fix));
    cli_out(cli, "  Assure(kbps)  :  %d\r\n", static_cast<int>(c.assure));
    cli_out(cli, "  Max(kbps)     :  %d\r\n", static_cast<int>(c.max));
    cli_out(cli, "  Bind Times    :  %d\r\n", static_cast<int>(count));
    cli_out(cli, "%s", kSep);
}

// Lists the profiles in number order in one of two formats. A web session gets bare
// comma-separated lines, a terminal gets a table with a heading and a total.
void gax_gpon_dbaprofile_show_all(cli_context *cli) {
    bool web = cli->origin == CLI_ORIGIN_WEB;
    int total = 0;
    for (uint16_t n = 0; n < DBA_PROFILE_NUM; ++n) {
        char name[PROFILE_NAME_SIZE];
        uint32_t count = 0;
        dba_bw_cfg c;
        // A slot that cannot be read, such as an empty one, is skipped. Every profile is fetched
        // by a call of its own into local copies, so the listing is not one snapshot of the table.
        if (gax_gpon_dbaprofile_get(n, name, &count, &c)) continue;
        if (web) {
            // The field order is number, name, type, fix, assure, max, use count. Profile 5 named
            // gold, type 5 with 1000, 2000 and 5000, used twice, gives
            // "5,gold,5,1000,2000,5000,2".
            cli_out(cli, "%d,%s,%d,%d,%d,%d,%d\n", n, name, c.type, static_cast<int>(c.fix),
                    static_cast<int>(c.assure), static_cast<int>(c.max), static_cast<int>(count));
        } else {
            // The heading waits for the first profile found, so an empty table prints only the
            // error below.
            if (total == 0) {
                cli_out(cli, "%s", kSep);
                cli_out(cli, "  Profile  Profile           Type  Fix         Assure      Max    "
                             "     Bind\r\n");
                cli_out(cli, "  ID       Name                    (kbps)      (kbps)     (kbps)  "
                             "     times\r\n");
                cli_out(cli, "%s", kSep);
            }
            cli_out(cli, "  %-3d      %-16s  %-4d  %-10d  %-10d  %-10d  %d\r\n", n, name, c.type,
                    static_cast<int>(c.fix), static_cast<int>(c.assure), static_cast<int>(c.max),
                    static_cast<int>(count));
        }
        ++total;
    }
    if (web) {
        if (!total) cli_out(cli, "ERROR\n");
    } else if (!total) {
        cli_out(cli, "Error: There is no profile available.\r\n");
    } else {
        cli_out(cli, "%s", kSep);
        cli_out(cli, "  Total: %d\r\n", total);
    }
}

void gax_gpon_dbaprofile_show_bound(cli_context *, uint16_t) {}

// Writes the profiles as commands that rebuild them when replayed: enter the profile, set its
// type, commit.
int gax_gpon_dba_profile_config_write(cli_context *cli) {
    bool started = false;
    for (uint16_t n = 0; n < DBA_PROFILE_NUM; ++n) {
        char name[PROFILE_NAME_SIZE];
        dba_bw_cfg c;
        // Profile 0 exists from start-up, so it is written only when it differs from its defaults.
        // The other profiles are written whenever they exist.
        if (gax_gpon_dbaprofile_get(n, name, nullptr, &c) == 0 &&
            (n != 0 || gax_gpon_dbaprofile0_alter())) {
            cli_out(cli, "dba-profile profile-id %d profile-name %s\n", n, name);
            int fix = static_cast<int>(c.fix), assure = static_cast<int>(c.assure),
                max = static_cast<int>(c.max);
            // Only the fields that belong to the type are printed: type 3 with assure 2000 and max
            // 5000 becomes " type3 assure 2000 max 5000".
            switch (c.type) {
            case 1: cli_out(cli, " type1 fix %d\n", fix); break;
            case 2: cli_out(cli, " type2 assure %d\n", assure); break;
            case 3: cli_out(cli, " type3 assure %d max %d\n", assure, max); break;
            case 4: cli_out(cli, " type4 max %d\n", max); break;
            case 5: cli_out(cli, " type5 fix %d assure %d max %d\n", fix, assure, max); break;
            default: break;
            }
            // Without this line a replay would fill the working copy but never store it.
            cli_out(cli, " commit\n");
            cli_out(cli, "!\n");
            // Stays set for the rest of the loop. If 126 is the only profile written, its block
            // ends in "!", then one more follows for slot 126 and one for 127, and none for 128,
            // the last slot.
            started = true;
        }
        // A lone "!" after every later slot, empty ones too, as given (ARCHITECTURE.md).
        if (started && n < DBA_PROFILE_NUM - 1) cli_out(cli, "!\n");
    }
    return 0;
}

// Ties the configuration writer to the profile node, then adds the default commands and the table
// above to the command tree.
void epon_vty_dba_profile_install(lyr_ctx *lc) {
    cli_tree *t = lc->ctree;
    cli_install_config(t, DBA_PROFILE_MODE, gax_gpon_dba_profile_config_write);
    cli_install_default(t, DBA_PROFILE_MODE);
    cli_install_decls(t, kDecls);
}

} // extern "C"
