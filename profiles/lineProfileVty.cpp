// Line profile commands, displays and running-configuration lines.
#include "profiles/lineProfile.h"

#include "core/utilities.h"
#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "profiles/dbaProfile.h"
#include "profiles/profileHelp.h"
#include "profiles/profileStore.h"
#include "profiles/trafficProfile.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

const char kSep[] = "=====================================================================\r\n";

// The draft that the commands of the profile node edit lives in the session's scratch buffer,
// viewed as a line_profile_cfg. The fec, dba-threshold and llid commands change only this draft;
// the store sees it when commit passes it on. The assertion stops the build if the struct outgrows
// the buffer.
line_profile_cfg *work(cli_context *cli) {
    static_assert(sizeof(line_profile_cfg) <= sizeof cli->scratch);
    return reinterpret_cast<line_profile_cfg *>(cli->scratch);
}

// The only LLID of a profile is 1.
bool llid_list_ok(cli_context *cli, const char *list) {
    // Room for one id is enough here. The parsed id and the count are not used afterwards; only
    // the success of the parse decides.
    uint32_t ids[1], count = 0;
    if (gax_str_2_id_array(list, ids, 1, 1, 1, &count) != 0) {
        cli_out(cli, "Error: Invalid port list.\r\n");
        return false;
    }
    return true;
}

// Prints the settings part for both a stored profile and the draft; the caller prints the heading
// with the number first. The current flag marks the draft display.
void show_block(cli_context *cli, const line_profile_cfg &c, bool current) {
    cli_out(cli, "  FEC switch          : %s\r\n", c.fec ? "Enable" : "Disable");
    cli_out(cli, "  Encrypt type        : %s\r\n", c.encrypt ? "Triple churning" : "Off");
    cli_out(cli, "  DBA Profile-ID      : %d\r\n", c.dba_profile_id);
    cli_out(cli, "  Traffic profile ID  : ");
    // 0 means that no traffic profile is named, so a dash is printed instead of a number.
    if (c.traffic_profile_id)
        cli_out(cli, "%d\r\n", c.traffic_profile_id);
    else
        cli_out(cli, "-\r\n");
    cli_out(cli, "  DBA-threshold       : \r\n");
    cli_out(cli, "%s", kSep);
    cli_out(cli, "    Queue-set-index    Q1    Q2    Q3    Q4    Q5    Q6    Q7    Q8\r\n");
    // This runs once, before the loop, so only the row of queue set 1 is shifted, by two spaces.
    if (current) cli_out(cli, "  ");
    for (int s = 0; s < LINE_QUEUE_SETS; ++s) {
        const line_queue_set &q = c.queue_set[s];
        // An empty mask means the set is not in use, whatever its thresholds hold.
        if (!q.queue_mask) {
            cli_out(cli, "    %-15d    -     -     -     -     -     -     -     -\r\n", s + 1);
            continue;
        }
        cli_out(cli, "    %-15d    ", s + 1);
        for (int i = 0; i < LINE_QUEUES_PER_SET; ++i) {
            // The mask decides and not the threshold, because 0 is a valid threshold. A mask of
            // 0x05 prints the values of Q1 and Q3 and dashes for the other six.
            if (q.queue_mask & (1u << i))
                cli_out(cli, "%-5d ", q.threshold[i]);
            else
                cli_out(cli, "-     ");
        }
        cli_out(cli, "\r\n");
    }
    cli_out(cli, "%s", kSep);
}

// Enters the profile node with an empty draft, even for a profile that already exists: its stored
// values are not loaded. Entering such a profile and committing at once therefore asks for FEC and
// encryption off, DBA profile 0, no traffic profile and no queue sets.
int vty_enter_line_profile_node(cli_context *cli, int argc, char **argv) {
    uint16_t n;
    const char *name;
    if (!profile::enter_args(cli, argc, argv, &n, &name)) return 0;
    // The number goes by pointer, and the value it holds after the call is the one the session
    // keeps.
    app_return_code rc = gax_gpon_lineprofile_enter(&n, name);
    // Both 0 and the exist code lead on into the node. Any other code is printed and the session
    // stays in the node it was in.
    if (rc != 0 && rc != APP_LINE_PROFILE_EXIST) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    // A commit states the whole profile: what was entered since entering the node.
    memset(cli->scratch, 0, sizeof cli->scratch);
    // Commit and the display of the current draft read this number back through node_number.
    profile::set_node_number(cli, n);
    cli->node = LINE_PROFILE_MODE;
    return 0;
}

// The grammar admits only "disable" and "enable", so the first letter is enough to tell them
// apart.
int vty_line_profile_fec_mode(cli_context *cli, int, char **argv) {
    work(cli)->fec = argv[0][0] == 'e' ? 1 : 0;
    return 0;
}

// argv: the set, then one entry per member q1-q8 ("" when absent).
int vty_line_profile_dba_threshold(cli_context *cli, int argc, char **argv) {
    uint32_t set = cli_arg_num(argv[0]);
    if (set < 1 || set > LINE_QUEUE_SETS) return 0;
    line_profile_cfg *w = work(cli);
    // Sets count from 1 and the array from 0, so the previous set is at set - 2: for set 3 this
    // looks at queue_set[1]. Sets must be filled without gaps, since the configuration writer
    // stops at the first empty one and would lose those behind a gap.
    if (set > 1 && !w->queue_set[set - 2].queue_mask) {
        cli_out(cli, "Error: The previous DBA queue set does not exist.\r\n");
        return 0;
    }
    line_queue_set &q = w->queue_set[set - 1];
    // Queues not named keep what an earlier command gave them, so repeated commands for one set
    // add up. The bound on argc covers a call with fewer than eight entries.
    for (int i = 0; i < LINE_QUEUES_PER_SET && i + 1 < argc; ++i) {
        if (!argv[i + 1][0]) continue;
        // The bit must be set along with the value, or the threshold would count as absent. For
        // q3, i is 2 and the bit is 0x04.
        q.queue_mask = static_cast<uint8_t>(q.queue_mask | (1u << i));
        q.threshold[i] = static_cast<uint16_t>(cli_arg_num(argv[i + 1]));
    }
    return 0;
}

int vty_line_profile_no_dba_threshold(cli_context *cli, int, char **argv) {
    uint32_t set = cli_arg_num(argv[0]);
    if (set < 1 || set > LINE_QUEUE_SETS) return 0;
    line_profile_cfg *w = work(cli);
    // With set counted from 1, queue_set[set] is the following set. Only the last set in use may
    // be removed, which keeps the sets free of gaps. The comparison with LINE_QUEUE_SETS comes
    // first because set 4 has no follower and the index would leave the array.
    if (set < LINE_QUEUE_SETS && w->queue_set[set].queue_mask) {
        cli_out(cli, "Error: The next DBA queue set already exists.\r\n");
        return 0;
    }
    // The thresholds are cleared together with the mask: commit compares the whole array, so a
    // leftover value would count as a change, and it would reappear in the web output.
    w->queue_set[set - 1] = {};
    return 0;
}

// argv: LLID-LIST, then the options in the order typed, each as its words.
int cli_call_lineprofile_llid_info(cli_context *cli, int argc, char **argv) {
    // The options are gathered in locals and reach the draft only after all checks have passed, so
    // a refused option leaves the draft untouched.
    bool set_dba = false, set_enc = false, set_car = false;
    uint16_t dba = 0, car = 0;
    uint8_t enc = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "dba-profile-id") == 0 && i + 1 < argc) {
            dba = static_cast<uint16_t>(cli_arg_num(argv[++i]));
            // 48 is the result that stands for an existing DBA profile. This is only an early
            // check that takes no reference; commit takes it, and can still be refused if the
            // profile has been deleted meanwhile.
            if (gax_gpon_dbaprofile_is_exist(dba) != 48) {
                cli_out(cli, "Error: The DBA profile does not exist.\r\n");
                return 0;
            }
            set_dba = true;
        } else if (strcmp(argv[i], "encrypt") == 0 && i + 1 < argc) {
            enc = argv[++i][0] == 'e' ? 1 : 0;
            set_enc = true;
        } else if (strcmp(argv[i], "ont-car") == 0 && i + 3 < argc) {
            // With the words "1 ont-car traffic-profile profile-id 5", i goes from 1 to 4 and car
            // becomes 5; the loop's own step then moves past the number.
            i += 3; // traffic-profile profile-id N
            car = static_cast<uint16_t>(cli_arg_num(argv[i]));
            if (gax_gpon_trafficprofile_is_exist(car) != 89) {
                // The text is kept as given (ARCHITECTURE.md).
                cli_out(cli, "Error: The specified inbound traffic profile does not exists.\n");
                return 0;
            }
            set_car = true;
        }
    }
    // The list is checked after the options, so when both are wrong the user sees the error about
    // the option.
    if (!llid_list_ok(cli, argv[0])) return 0;
    line_profile_cfg *w = work(cli);
    // Only the options typed are copied. The other LLID settings of the draft stay, so several
    // llid commands can build it up.
    if (set_dba) w->dba_profile_id = dba;
    if (set_enc) w->encrypt = enc;
    if (set_car) w->traffic_profile_id = car;
    return 0;
}

int vty_line_profile_llid(cli_context *cli, int argc, char **argv) {
    return cli_call_lineprofile_llid_info(cli, argc, argv);
}

// A line profile always refers to a DBA profile, so removing the setting means going back to DBA
// profile 0, the one a new line profile starts with.
int vty_line_profile_llid_no_dba(cli_context *cli, int, char **argv) {
    if (llid_list_ok(cli, argv[0])) work(cli)->dba_profile_id = 0;
    return 0;
}

// Here 0 really means none: commit then drops the old traffic profile reference without taking a
// new one.
int vty_line_profile_llid_no_car(cli_context *cli, int, char **argv) {
    if (llid_list_ok(cli, argv[0])) work(cli)->traffic_profile_id = 0;
    return 0;
}

// Hands the draft to the store and returns the store's code instead of printing it. The draft is
// not cleared, so later edits build on it and can be committed again. If the chosen DBA profile is
// gone, its code comes back although the other changes have been stored.
int vty_line_profile_commit(cli_context *cli, int, char **) {
    return static_cast<int>(gax_gpon_lineprofile_set_var_vty(profile::node_number(cli), work(cli)));
}

// Shows the draft, including edits not yet committed. The stored profile is not read.
int vty_line_profile_show_cur(cli_context *cli, int, char **) {
    cli_out(cli, "%s", kSep);
    cli_out(cli, "  Profile-ID          : %d\r\n", profile::node_number(cli));
    cli_out(cli, "%s", kSep);
    show_block(cli, *work(cli), true);
    return 0;
}

int vty_line_profile_show_bound_by_id(cli_context *cli, int, char **argv) {
    gax_gpon_lineprofile_show_bound(cli, static_cast<uint16_t>(cli_arg_num(argv[0])));
    return 0;
}

// Not installed.
[[maybe_unused]] int vty_line_profile_del_by_name(cli_context *cli, int, char **argv) {
    if (strlen(argv[0]) > PROFILE_NAME_MAX) {
        cli_out(cli, "ERROR: Profile name too long\r\n");
        return 0;
    }
    uint16_t n = 0;
    app_return_code rc = gax_gpon_lineprofile_find_by_name(argv[0], &n);
    // A hit is reported by the exist code and not by 0. On a hit rc takes the result of the
    // deletion; otherwise the code of the search is kept and printed below.
    if (rc == APP_LINE_PROFILE_EXIST) rc = gax_gpon_lineprofile_delete_by_id(n);
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

[[maybe_unused]] int vty_line_profile_show_by_name(cli_context *cli, int, char **argv) {
    if (strlen(argv[0]) > PROFILE_NAME_MAX) {
        cli_out(cli, "ERROR: Profile name too long\r\n");
        return 0;
    }
    uint16_t n = 0;
    app_return_code rc = gax_gpon_lineprofile_find_by_name(argv[0], &n);
    // The exist code is the success case of the search, hence the inverted test.
    if (rc != APP_LINE_PROFILE_EXIST)
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    else
        gax_gpon_lineprofile_show(cli, n);
    return 0;
}

[[maybe_unused]] int vty_line_profile_show_bound_by_name(cli_context *cli, int, char **argv) {
    if (strlen(argv[0]) > PROFILE_NAME_MAX) {
        cli_out(cli, "ERROR: Profile name too long\r\n");
        return 0;
    }
    uint16_t n = 0;
    app_return_code rc = gax_gpon_lineprofile_find_by_name(argv[0], &n);
    if (rc != APP_LINE_PROFILE_EXIST) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

using namespace profile::help;
const char *const kLine = "ONT line profile";
const char *const kId = "Profile number 0-512";
const char *const kThreshold = "Queue threshold 0-65535";
const char *const kLlid = "Logical link settings";
const char *const kLlidList = "Logical link list";
// The help texts are matched to the grammar by position, one for each word or value, so "no
// dba-threshold <1-4>" has three; a word added to a grammar needs its text at the same place. The
// slot layout of dba-threshold matters too, because its handler takes the position of an entry as
// the queue number. The delete grammar starts at 1, which keeps profile 0 out of reach of that
// command.
const cli_decl kDecls[] = {
    {.node = CONFIG_MODE,
     .grammar = "ont-lineprofile (profile-id <0-512>|profile-name PROFILE-NAME|"
                "profile-id <0-512> profile-name PROFILE-NAME)",
     .handler = vty_enter_line_profile_node,
     .help = {kLine, kProfileId, kId, kProfileName, kName, kProfileId, kId, kProfileName, kName}},
    {.node = CONFIG_MODE,
     .grammar = "no ont-lineprofile epon profile-id <1-512>",
     .handler = vty_line_profile_del_by_id,
     .help = {kNo, kLine, kEpon, kProfileId, "Profile number 1-512"}},
    {.node = LINE_PROFILE_MODE,
     .grammar = "fec (disable|enable)",
     .handler = vty_line_profile_fec_mode,
     .help = {"Forward error correction", kDisable, kEnable}},
    {.node = LINE_PROFILE_MODE,
     .grammar = "dba-threshold <1-4> {q1 <0-65535>|q2 <0-65535>|q3 <0-65535>|q4 "
                "<0-65535>|q5 <0-65535>|q6 <0-65535>|q7 <0-65535>|q8 <0-65535>}",
     .handler = vty_line_profile_dba_threshold,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {"DBA queue thresholds", "Queue set 1-4", "Queue 1", kThreshold, "Queue 2", kThreshold,
              "Queue 3", kThreshold, "Queue 4", kThreshold, "Queue 5", kThreshold, "Queue 6",
              kThreshold, "Queue 7", kThreshold, "Queue 8", kThreshold}},
    {.node = LINE_PROFILE_MODE,
     .grammar = "no dba-threshold <1-4>",
     .handler = vty_line_profile_no_dba_threshold,
     .help = {kNo, "DBA queue thresholds", "Queue set 1-4"}},
    {.node = LINE_PROFILE_MODE,
     .grammar = "llid LLID-LIST {(dba-profile-id <0-128>) | encrypt (disable | enable) | "
                "ont-car traffic-profile profile-id <1-256>}",
     .handler = vty_line_profile_llid,
     .help = {kLlid, kLlidList, "DBA profile number", "DBA profile number 0-128", "Encryption",
              kDisable, kEnable, "ONT rate limit", "Traffic profile", "Traffic profile number",
              "Traffic profile number 1-256"}},
    {.node = LINE_PROFILE_MODE,
     .grammar = "no llid LLID-LIST dba-profile",
     .handler = vty_line_profile_llid_no_dba,
     .help = {kNo, kLlid, kLlidList, "DBA profile"}},
    {.node = LINE_PROFILE_MODE,
     .grammar = "no llid LLID-LIST ont-car",
     .handler = vty_line_profile_llid_no_car,
     .help = {kNo, kLlid, kLlidList, "ONT rate limit"}},
    {.node = LINE_PROFILE_MODE,
     .grammar = "commit",
     .handler = vty_line_profile_commit,
     .help = {kCommit}},
    {.node = EXEC_MODE,
     .grammar = "show ont-lineprofile epon profile-id <0-512>",
     .handler = vty_line_profile_show_by_id,
     .help = {kShow, kLine, kEpon, kProfileId, kId}},
    {.node = EXEC_MODE,
     .grammar = "show ont-lineprofile epon all",
     .handler = vty_line_profile_show_all,
     .help = {kShow, kLine, kEpon, kAll}},
    {.node = EXEC_MODE,
     .grammar = "show ont-lineprofile current",
     .handler = vty_line_profile_show_cur,
     .help = {kShow, kLine, kCurrent}},
    {.node = EXEC_MODE,
     .grammar = "show ont-lineprofile epon profile-id <0-512> bound-info",
     .handler = vty_line_profile_show_bound_by_id,
     .help = {kShow, kLine, kEpon, kProfileId, kId, kBound}},
};

} // namespace

extern "C" {

// The web data service also calls this handler directly, so the range in the grammar cannot be
// relied on. The number is checked while still 32 bits wide: narrowed first, 65537 would become 1
// and delete the wrong profile.
int vty_line_profile_del_by_id(cli_context *cli, int, char **argv) {
    uint32_t n = cli_arg_num(argv[0]);
    if (n >= LINE_PROFILE_NUM) {
        cli_out(cli, "ERROR: The profile ID out of range.");
        return 0;
    }
    app_return_code rc = gax_gpon_lineprofile_delete_by_id(static_cast<uint16_t>(n));
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

int vty_line_profile_show_by_id(cli_context *cli, int, char **argv) {
    uint32_t n = cli_arg_num(argv[0]);
    // As in the delete handler, the check has to come before the number is narrowed to 16 bits.
    if (n >= LINE_PROFILE_NUM) {
        cli_out(cli, "ERROR: The profile ID out of range.");
        return 0;
    }
    gax_gpon_lineprofile_show(cli, static_cast<uint16_t>(n));
    return 0;
}

int vty_line_profile_show_all(cli_context *cli, int, char **) {
    gax_gpon_lineprofile_show_all(cli);
    return 0;
}

// Prints one stored profile from local copies, in a form that depends on where the session comes
// from: a table for the console, one comma-separated line for the web.
void gax_gpon_lineprofile_show(cli_context *cli, uint16_t number) {
    char name[PROFILE_NAME_SIZE];
    uint32_t count = 0;
    line_profile_cfg c;
    app_return_code rc = gax_gpon_lineprofile_get(number, name, &count, &c);
    bool web = cli->origin == CLI_ORIGIN_WEB;
    if (rc) {
        if (web)
            cli_out(cli, "ERROR");
        else
            cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return;
    }
    if (web) {
        // The web line has 38 fields: these six, then 4 x 8 thresholds, set by set. The thresholds
        // are sent whether or not their mask bit is set. Field order and count are what a reader
        // of the line depends on.
        cli_out(cli, "%d,%s,%d,%d,%d,%d", number, name, c.fec, c.encrypt, c.dba_profile_id,
                c.traffic_profile_id);
        for (const line_queue_set &q : c.queue_set)
            for (uint16_t t : q.threshold) cli_out(cli, ",%d", t);
        cli_out(cli, "\n");
        return;
    }
    cli_out(cli, "%s", kSep);
    cli_out(cli, "  Profile-ID          : %d\r\n", number);
    cli_out(cli, "  Profile-name        : %s\r\n", name);
    cli_out(cli, "  Binding times       : %d\r\n", static_cast<int>(count));
    cli_out(cli, "%s", kSep);
    show_block(cli, c, false);
}

void gax_gpon_lineprofile_show_all(cli_context *cli) {
    bool web = cli->origin == CLI_ORIGIN_WEB;
    int total = 0;
    for (uint16_t n = 0; n < LINE_PROFILE_NUM; ++n) {
        char name[PROFILE_NAME_SIZE];
        uint32_t count = 0;
        line_profile_cfg c;
        // Any error skips the slot, so empty numbers leave no row.
        if (gax_gpon_lineprofile_get(n, name, &count, &c)) continue;
        if (web) {
            cli_out(cli, "%d,%s,%d,%d,%d,%d,%d\n", n, name, c.fec, c.encrypt, c.dba_profile_id,
                    c.traffic_profile_id, static_cast<int>(count));
        } else {
            // total still excludes this row here, so the first call gets 0.
            profile::list_row(cli, total, n, name, count);
        }
        ++total;
    }
    // The console gets its closing part even when nothing was listed, while an empty web list is
    // answered with ERROR.
    if (!web)
        profile::list_end(cli, total);
    else if (!total)
        cli_out(cli, "ERROR");
}

void gax_gpon_lineprofile_show_bound(cli_context *, uint16_t) {}

// Writes each profile as the commands that rebuild it. Entering the node starts from a zeroed
// draft, so FEC, encryption and traffic profile need a line only when they are set. A profile with
// FEC on, q1 at 100 and DBA profile 2 gives "fec enable", "dba-threshold 1 q1 100", "llid 1
// dba-profile-id 2" and "commit".
int gax_gpon_line_profile_config_write(cli_context *cli) {
    for (uint16_t n = 0; n < LINE_PROFILE_NUM; ++n) {
        char name[PROFILE_NAME_SIZE];
        line_profile_cfg c;
        if (gax_gpon_lineprofile_get(n, name, nullptr, &c) == 0 &&
            (n != 0 || gax_gpon_lineprofile0_alter())) {
            cli_out(cli, "ont-lineprofile profile-id %d profile-name %s\n", n, name);
            if (c.fec) cli_out(cli, " fec %s\n", "enable");
            // Ends at the first empty set, which relies on the threshold commands keeping the sets
            // in an unbroken run from set 1.
            for (int s = 0; s < LINE_QUEUE_SETS && c.queue_set[s].queue_mask; ++s) {
                cli_out(cli, " dba-threshold %d ", s + 1);
                for (int i = 0; i < LINE_QUEUES_PER_SET; ++i)
                    if (c.queue_set[s].queue_mask & (1u << i))
                        cli_out(cli, "q%d %d ", i + 1, c.queue_set[s].threshold[i]);
                cli_out(cli, "\n");
            }
            // The DBA profile is written even when it is 0.
            cli_out(cli, " llid %d dba-profile-id %d", 1, c.dba_profile_id);
            if (c.encrypt) cli_out(cli, " encrypt %s", "enable");
            if (c.traffic_profile_id)
                cli_out(cli, " ont-car traffic-profile profile-id %d", c.traffic_profile_id);
            cli_out(cli, "\n");
            // Without this line the commands above would only fill a draft when read back, and the
            // profile would stay as it was created.
            cli_out(cli, " commit\n");
            cli_out(cli, "!\n");
        }
        // A lone "!" after every slot but the last, empty ones too, as given (ARCHITECTURE.md).
        if (n < LINE_PROFILE_NUM - 1) cli_out(cli, "!\n");
    }
    return 0;
}

// kDecls also places commands in CONFIG_MODE and EXEC_MODE; only LINE_PROFILE_MODE is set up here.
void GponVty_LineProfile_install(lyr_ctx *lc) {
    cli_tree *t = lc->ctree;
    cli_install_config(t, LINE_PROFILE_MODE, gax_gpon_line_profile_config_write);
    cli_install_default(t, LINE_PROFILE_MODE);
    cli_install_decls(t, kDecls);
}

} // extern "C"
