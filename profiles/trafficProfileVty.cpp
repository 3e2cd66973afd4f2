// Traffic profile commands, displays and running-configuration lines.
#include "profiles/trafficProfile.h"

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "profiles/profileHelp.h"
#include "profiles/profileStore.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns the traffic profile commands into store calls and prints the results. kDecls ties command
// grammars to handlers, which read their arguments from argv by position and report a nonzero
// store code as text. A modify first asks whether the profile is unbound, then collects the typed
// options in modify_options and applies them together. The displays and the configuration writer
// walk the table by number through the store's get call, and some output takes another form when
// the command comes from the web.
const char kSep[] = "=====================================================================\r\n";
const char kHead[] = "  ID   Profile-name     CIR(kbps)  PIR(kbps)  CBS(bytes) PBS(bytes) Bind\r\n";

// The column widths match kHead. The casts suit the %d formats; the grammar's upper limit of
// 10240000 fits an int.
void row(cli_context *cli, uint16_t n, const char *name, const traffic_rate &r, uint32_t count) {
    cli_out(cli, "  %-3d  %-16s %-10d %-10d %-10d %-10d %d\r\n", n, name, static_cast<int>(r.cir),
            static_cast<int>(r.pir), static_cast<int>(r.cbs), static_cast<int>(r.pbs),
            static_cast<int>(count));
}

void refused(cli_context *cli, app_return_code rc) {
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
}

// The options of a modify, every one applied, each refusal reported. The rates are judged as a
// pair once all options are read, so "cir 5000 pir 6000" on a profile with pir 2000 is accepted.
struct modify_options {
    const char *name = nullptr;
    // Tells an option that was left out from one that was given, since value alone would be 0 for
    // both an omitted option and a typed 0.
    bool has[4] = {}; // cir, pir, cbs, pbs
    uint32_t value[4] = {};

    // Keeps the pointer to the name, not a copy, so argv must outlive apply. An unknown keyword is
    // ignored, and a repeated one overwrites the earlier value.
    void take(const char *key, const char *v) {
        static const char *const keys[] = {"cir", "pir", "cbs", "pbs"};
        if (strcmp(key, "profile-name") == 0) {
            name = v;
            return;
        }
        for (int i = 0; i < 4; ++i)
            if (strcmp(key, keys[i]) == 0) {
                has[i] = true;
                value[i] = cli_arg_num(v);
            }
    }

    // The name, the rate pair and the two burst sizes go to the store as separate calls. A refusal
    // of one doesn't undo or stop the others: with a taken name and a valid cbs, the name stays
    // and the cbs changes.
    void apply(cli_context *cli, uint16_t n) const {
        if (name && !profile::name_too_long(cli, name, PROFILE_NAME_SIZE))
            refused(cli, gax_gpon_trafficprofile_modify_name(n, name));
        if (has[0] || has[1]) {
            // A rate that wasn't typed is passed as null, which makes the store judge the new rate
            // against the stored one.
            app_return_code rc = gax_gpon_trafficprofile_modify_rates(
                n, has[0] ? &value[0] : nullptr, has[1] ? &value[1] : nullptr);
            // Both callers have already found the profile unbound by its number, so this code is
            // read as a failed comparison of the two rates.
            if (rc == APP_INVALID_PARAM)
                cli_out(cli, "ERROR: The CIR can't be greater than the PIR.\r\n");
            else
                refused(cli, rc);
        }
        if (has[2]) refused(cli, gax_gpon_trafficprofile_modify_cbs(n, value[2]));
        if (has[3]) refused(cli, gax_gpon_trafficprofile_modify_pbs(n, value[3]));
    }
};

int vty_traffic_profile_show(cli_context *cli, int, char **argv) {
    gax_gpon_trafficprofile_show(cli, static_cast<uint16_t>(cli_arg_num(argv[0])));
    return 0;
}

// Not installed. argv: the name, then one entry per member cir, pir, cbs, pbs ("" when absent).
[[maybe_unused]] int vty_modify_traffic_profile_by_name(cli_context *cli, int argc, char **argv) {
    uint16_t n = 0;
    app_return_code rc = gax_gpon_trafficprofile_find_by_name(argv[0], &n);
    // A successful search is reported by the "exists" code, not by 0.
    if (rc != APP_TRAFFIC_PROFILE_EXIST) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    rc = gax_gpon_trafficprofile_is_used(n);
    if (rc != APP_TRAFFIC_PROFILE_NOT_BOUND) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    static const char *const keys[] = {"cir", "pir", "cbs", "pbs"};
    modify_options o;
    for (int i = 0; i < 4 && i + 1 < argc; ++i)
        if (argv[i + 1][0]) o.take(keys[i], argv[i + 1]);
    o.apply(cli, n);
    return 0;
}

[[maybe_unused]] int vty_del_traffic_profile_by_name(cli_context *cli, int, char **argv) {
    uint16_t n = 0;
    app_return_code rc = gax_gpon_trafficprofile_find_by_name(argv[0], &n);
    // The delete result replaces the "exists" code; if the search failed, its own code stays in rc
    // and is printed below.
    if (rc == APP_TRAFFIC_PROFILE_EXIST) rc = gax_gpon_trafficprofile_delete_by_id(n);
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

using namespace profile::help;
// Unrelated to the kTraffic in trafficProfile.cpp; the unnamed namespaces keep the two apart.
const char *const kTraffic = "Traffic profile";
const char *const kId = "Profile number 1-256";
const char *const kCir = "Committed information rate";
const char *const kPir = "Peak information rate";
const char *const kCbs = "Committed burst size";
const char *const kPbs = "Peak burst size";
const char *const kRate = "Rate 64-10240000 kbps";
const char *const kBurst = "Burst size 2000-10240000 bytes";
// The order of values in a grammar is the order its handler reads from argv, so the two must
// change together. The help texts follow the grammar word by word, with one entry for a keyword
// and one for its value.
const cli_decl kDecls[] = {
    {.node = CONFIG_MODE,
     .grammar = "traffic-profile profile-id <1-256> profile-name WORD cir <64-10240000> "
                "pir <64-10240000> cbs <2000-10240000> pbs <2000-10240000>",
     .handler = vty_add_traffic_profile,
     .help = {kTraffic, kProfileId, kId, kProfileName, kName, kCir, kRate, kPir, kRate, kCbs,
              kBurst, kPbs, kBurst}},
    {.node = CONFIG_MODE,
     .grammar = "traffic-profile modify profile-id <1-256> {profile-name WORD | cir "
                "<64-10240000> | pir <64-10240000> | cbs <2000-10240000> | pbs "
                "<2000-10240000>}",
     .handler = vty_modify_traffic_profile_by_id,
     .help = {kTraffic, "Modify a profile", kProfileId, kId, kProfileName, kName, kCir, kRate, kPir,
              kRate, kCbs, kBurst, kPbs, kBurst}},
    {.node = CONFIG_MODE,
     .grammar = "no traffic-profile profile-id <1-256>",
     .handler = vty_del_traffic_profile_by_id,
     .help = {kNo, kTraffic, kProfileId, kId}},
    {.node = EXEC_MODE,
     .grammar = "show traffic-profile profile-id <1-256>",
     .handler = vty_traffic_profile_show,
     .help = {kShow, kTraffic, kProfileId, kId}},
    {.node = EXEC_MODE,
     .grammar = "show traffic-profile all",
     .handler = vty_traffic_profile_show_all,
     .help = {kShow, kTraffic, kAll}},
};

} // namespace

extern "C" {

// argv holds values without keywords: number, name, cir, pir, cbs, pbs.
int vty_add_traffic_profile(cli_context *cli, int, char **argv) {
    if (profile::name_too_long(cli, argv[1], PROFILE_NAME_SIZE)) return 0;
    app_return_code rc = gax_gpon_trafficprofile_add_by_id_and_name(
        static_cast<uint16_t>(cli_arg_num(argv[0])), argv[1], cli_arg_num(argv[2]),
        cli_arg_num(argv[3]), cli_arg_num(argv[4]), cli_arg_num(argv[5]));
    if (rc) cli_out(cli, "%s", gax_gpon_errorcode_print(rc));
    return 0;
}

// argv: the number, then the options typed, each as its keyword and value.
int vty_modify_traffic_profile_by_id(cli_context *cli, int argc, char **argv) {
    uint16_t n = static_cast<uint16_t>(cli_arg_num(argv[0]));
    // Stops absent and bound profiles before any option is applied. The rename call doesn't look
    // at bindings itself, so this check is what keeps a bound profile's name unchanged here. The
    // rate and burst calls test again under the semaphore, as a binding may be added in between.
    app_return_code rc = gax_gpon_trafficprofile_is_used(n);
    if (rc != APP_TRAFFIC_PROFILE_NOT_BOUND) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    modify_options o;
    // Steps over keyword and value pairs: for "5 cir 5000 pir 6000", i is 1 and then 3. A last
    // keyword without a value is not read.
    for (int i = 1; i + 1 < argc; i += 2) o.take(argv[i], argv[i + 1]);
    o.apply(cli, n);
    return 0;
}

int vty_del_traffic_profile_by_id(cli_context *cli, int, char **argv) {
    app_return_code rc =
        gax_gpon_trafficprofile_delete_by_id(static_cast<uint16_t>(cli_arg_num(argv[0])));
    if (rc) {
        // The web form puts a number before the text, the store code plus 1200: a bound profile,
        // code 91, gives 1291.
        if (cli->origin == CLI_ORIGIN_WEB)
            cli_out(cli, "%d %s", static_cast<int>(rc + 1200), gax_gpon_errorcode_print(rc));
        else
            cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    }
    // Unlike the other handlers here, this one hands the store code back to its caller.
    return static_cast<int>(rc);
}

int vty_traffic_profile_show_all(cli_context *cli, int, char **) {
    gax_gpon_trafficprofile_show_all(cli);
    return 0;
}

void gax_gpon_trafficprofile_show(cli_context *cli, uint16_t number) {
    char name[PROFILE_NAME_SIZE];
    uint32_t count = 0;
    traffic_rate r;
    // A nonzero result ends the display before name, count or r is read.
    app_return_code rc = gax_gpon_trafficprofile_get(number, name, &count, &r);
    if (rc) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return;
    }
    cli_out(cli, "%s%s%s", kSep, kHead, kSep);
    row(cli, number, name, r, count);
    cli_out(cli, "%s", kSep);
}

void gax_gpon_trafficprofile_show_all(cli_context *cli) {
    bool web = cli->origin == CLI_ORIGIN_WEB;
    int total = 0;
    for (uint16_t n = 1; n < TRAFFIC_PROFILE_NUM; ++n) {
        char name[PROFILE_NAME_SIZE];
        uint32_t count = 0;
        traffic_rate r;
        // A number without a profile is passed over silently, so gaps in the numbering don't end
        // the list.
        if (gax_gpon_trafficprofile_get(n, name, &count, &r)) continue;
        if (web) {
            cli_out(cli, "%d,%s,%d,%d,%d,%d,%d\n", n, name, static_cast<int>(r.cir),
                    static_cast<int>(r.pir), static_cast<int>(r.cbs), static_cast<int>(r.pbs),
                    static_cast<int>(count));
        } else {
            // The heading waits for the first profile found, so an empty table prints none.
            if (total == 0) cli_out(cli, "%s%s%s", kSep, kHead, kSep);
            row(cli, n, name, r, count);
        }
        ++total;
    }
    // The terminal listing is closed through list_end even when total is 0; the web gets plain
    // comma-separated lines, or "ERROR" when there are none.
    if (!web)
        profile::list_end(cli, total);
    else if (!total)
        cli_out(cli, "ERROR");
}

// Writes lines in the form of the add command and returns how many. Three profiles give line, "!",
// line, line, "!"; one gives a line and "!"; an empty table writes nothing and returns 0.
int gax_gpon_traffic_profile_config_write(cli_context *cli) {
    int written = 0;
    for (uint16_t n = 0; n < TRAFFIC_PROFILE_NUM; ++n) {
        char name[PROFILE_NAME_SIZE];
        traffic_rate r;
        // The bind count isn't part of the configuration, so null is passed for it.
        if (gax_gpon_trafficprofile_get(n, name, nullptr, &r)) continue;
        // One "!" after the first profile only, and one at the end, as given (ARCHITECTURE.md).
        if (written == 1) cli_out(cli, "!\n");
        cli_out(cli, "traffic-profile profile-id %d profile-name %s cir %d pir %d cbs %d pbs %d\n",
                n, name, static_cast<int>(r.cir), static_cast<int>(r.pir), static_cast<int>(r.cbs),
                static_cast<int>(r.pbs));
        ++written;
    }
    if (written) cli_out(cli, "!\n");
    return written;
}

void GponVty_TrafficProfile_install(lyr_ctx *lc) {
    cli_tree *t = lc->ctree;
    // The writer is attached to the profile mode, although the commands in kDecls belong to the
    // configuration and exec modes.
    cli_install_config(t, TRAFFIC_PROFILE_MODE, gax_gpon_traffic_profile_config_write);
    cli_install_default(t, TRAFFIC_PROFILE_MODE);
    cli_install_decls(t, kDecls);
}

} // extern "C"
