// Alarm profile commands, displays and running-configuration lines.
#include "profiles/alarmProfile.h"

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "profiles/profileHelp.h"
#include "profiles/profileStore.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns typed commands into calls on the alarm profile store, and stored profiles back into
// displays and configuration lines. One table of sixteen counters ties each keyword to its two
// setters; option parsing, grammar building and configuration writing all use it, so the words
// accepted and the words written agree. The handlers for changes check the profile's state, then
// apply the options one by one through the setters. The long grammar and help texts are built on
// first use and kept for the life of the program, because the installed commands point into them.
const char kSep[] = "=====================================================================\r\n";

using setter = app_return_code (*)(uint16_t, uint32_t, uint32_t);

// The counters in entry order (alarm entry i, warning entry i + 16).
struct counter {
    // Without the level; "-alarm" or "-warning" is added when writing and matched separately when
    // parsing.
    const char *keyword;
    setter alarm, warning;
};
// The position is the entry number, so rows must keep the order of the setters' entry numbers:
// rx-crcerrors at index 2 stands for entries 2 and 18. Even rows are received counters and odd
// rows transmitted, which the help texts use.
const counter kCounters[16] = {
    {"rx-dropevents", qel_epon_alarmprofile_modify_rx_drop_a,
     qel_epon_alarmprofile_modify_rx_drop_w},
    {"tx-dropevents", qel_epon_alarmprofile_modify_tx_drop_a,
     qel_epon_alarmprofile_modify_tx_drop_w},
    {"rx-crcerrors", qel_epon_alarmprofile_modify_rx_crcerr_a,
     qel_epon_alarmprofile_modify_rx_crcerr_w},
    {"tx-crcerrors", qel_epon_alarmprofile_modify_tx_crcerr_a,
     qel_epon_alarmprofile_modify_tx_crcerr_w},
    {"rx-undersizes", qel_epon_alarmprofile_modify_rx_undersize_a,
     qel_epon_alarmprofile_modify_rx_undersize_w},
    {"tx-undersizes", qel_epon_alarmprofile_modify_tx_undersize_a,
     qel_epon_alarmprofile_modify_tx_undersize_w},
    {"rx-oversizes", qel_epon_alarmprofile_modify_rx_oversize_a,
     qel_epon_alarmprofile_modify_rx_oversize_w},
    {"tx-oversizes", qel_epon_alarmprofile_modify_tx_oversize_a,
     qel_epon_alarmprofile_modify_tx_oversize_w},
    {"rx-fragments", qel_epon_alarmprofile_modify_rx_fragment_a,
     qel_epon_alarmprofile_modify_rx_fragment_w},
    {"tx-fragments", qel_epon_alarmprofile_modify_tx_fragment_a,
     qel_epon_alarmprofile_modify_tx_fragment_w},
    {"rx-jabbers", qel_epon_alarmprofile_modify_rx_jabber_a,
     qel_epon_alarmprofile_modify_rx_jabber_w},
    {"tx-jabbers", qel_epon_alarmprofile_modify_tx_jabber_a,
     qel_epon_alarmprofile_modify_tx_jabber_w},
    {"rx-discards", qel_epon_alarmprofile_modify_rx_discard_a,
     qel_epon_alarmprofile_modify_rx_discard_w},
    {"tx-discards", qel_epon_alarmprofile_modify_tx_discard_a,
     qel_epon_alarmprofile_modify_tx_discard_w},
    {"rx-errors", qel_epon_alarmprofile_modify_rx_error_a, qel_epon_alarmprofile_modify_rx_error_w},
    {"tx-errors", qel_epon_alarmprofile_modify_tx_error_a, qel_epon_alarmprofile_modify_tx_error_w},
};

// The setter of an option keyword such as "rx-dropevents-alarm", or none.
setter setter_of(const char *word) {
    for (const counter &c : kCounters) {
        size_t len = strlen(c.keyword);
        // Once the counter matches, what is left must be exactly a level: "tx-errors-warning"
        // leaves "-warning" and gives the warning setter, while a bare "tx-errors" leaves nothing
        // and ends in null.
        if (strncmp(word, c.keyword, len) != 0) continue;
        if (strcmp(word + len, "-alarm") == 0) return c.alarm;
        if (strcmp(word + len, "-warning") == 0) return c.warning;
    }
    return nullptr;
}

// argv[from...]: options in the order typed, each keyword, threshold, restore ("profile-name"
// and a name where the command has it). Results are not shown.
void apply_options(uint16_t n, int from, int argc, char **argv) {
    // Each branch advances by the words it used. With from = 2 and "rx-dropevents-alarm 100 50
    // tx-errors-alarm 9 3", i goes 2, 5, 8 and the loop ends.
    for (int i = from; i < argc;) {
        if (strcmp(argv[i], "profile-name") == 0 && i + 1 < argc) {
            // A refused name does not stop the options after it from being applied.
            qel_epon_alarmprofile_modify_name(n, argv[i + 1]);
            i += 2;
        } else if (setter s = setter_of(argv[i]); s && i + 2 < argc) {
            s(n, cli_arg_num(argv[i + 1]), cli_arg_num(argv[i + 2]));
            i += 3;
        } else {
            // An unknown word, or a keyword short of its values, is passed over alone, so the loop
            // always moves on and never reads past argc.
            ++i;
        }
    }
}

// A name that does not fit the field is refused with the whole command, never stored cut short.
bool names_fit(cli_context *cli, int from, int argc, char **argv) {
    // Looks at every word that has one after it instead of stepping by option. Runs before
    // apply_options, so a name that is too long stops the command before any threshold has
    // changed.
    for (int i = from; i + 1 < argc; ++i)
        if (strcmp(argv[i], "profile-name") == 0 &&
            profile::name_too_long(cli, argv[i + 1], PROFILE_NAME_SIZE))
            return false;
    return true;
}

// Serves both the alarm and the warning form of add, since the option keyword itself selects the
// setter. argv holds the number, the name, then the options from index 2. Errors are printed and
// the handler still returns 0.
int vty_add_alarm_profile(cli_context *cli, int argc, char **argv) {
    uint16_t n = static_cast<uint16_t>(cli_arg_num(argv[0]));
    if (profile::name_too_long(cli, argv[1], PROFILE_NAME_SIZE)) return 0;
    // The grammar admits number 0, but init creates profile 0, so adding it normally ends in the
    // "exists" error; that profile is changed through modify.
    app_return_code rc = qel_epon_alarmprofile_add_by_id_and_name(n, argv[1]);
    if (rc) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    // Must follow a successful add, because the setters refuse a number that has no profile.
    apply_options(n, 2, argc, argv);
    return 0;
}

int vty_modify_alarm_profile_by_id(cli_context *cli, int argc, char **argv) {
    uint16_t n = static_cast<uint16_t>(cli_arg_num(argv[0]));
    app_return_code rc = qel_epon_alarmprofile_is_used(n);
    // "Not bound" is the only answer that permits a change. A missing or bound profile has to be
    // reported here, since apply_options drops the setters' results.
    if (rc != APP_ALARM_PROFILE_NOT_BOUND) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    // The name is optional in this command, so options start at index 1, right after the number.
    if (!names_fit(cli, 1, argc, argv)) return 0;
    apply_options(n, 1, argc, argv);
    return 0;
}

int vty_del_alarm_profile_by_id(cli_context *cli, int, char **argv) {
    uint16_t n = static_cast<uint16_t>(cli_arg_num(argv[0]));
    app_return_code rc = qel_epon_alarmprofile_is_used(n);
    // The delete result replaces the "not bound" code, so the single test below reports both a
    // refused check and a failed delete, and stays silent on 0.
    if (rc == APP_ALARM_PROFILE_NOT_BOUND) rc = qel_epon_alarmprofile_delete_by_id(n);
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

int vty_alarm_profile_show_by_id(cli_context *cli, int, char **argv) {
    // Kept at 32 bits until the range check; narrowed first, 65536 would become 0 and show profile
    // 0.
    uint32_t n = cli_arg_num(argv[0]);
    if (n >= ALARM_PROFILE_NUM) {
        cli_out(cli, "ERROR: The profile ID out of range.");
        return 0;
    }
    qel_epon_alarmprofile_show(cli, static_cast<uint16_t>(n));
    return 0;
}

int vty_alarm_profile_show_all(cli_context *cli, int, char **) {
    qel_epon_alarmprofile_show_all(cli);
    return 0;
}

int vty_alarm_profile_show_bound_by_id(cli_context *cli, int, char **argv) {
    qel_epon_alarmprofile_show_bound(cli, static_cast<uint16_t>(cli_arg_num(argv[0])));
    return 0;
}

// Not installed.
bool lookup(cli_context *cli, const char *name, uint16_t *n, bool length_check) {
    // The show handlers ask for this check; the delete and modify handlers go straight to the
    // search.
    if (length_check && strlen(name) > PROFILE_NAME_MAX) {
        cli_out(cli, "ERROR: Profile name too long\r\n");
        return false;
    }
    app_return_code rc = qel_epon_alarmprofile_find_by_name(name, n);
    // The search reports a hit with the "exists" code, not with 0, so success is tested against
    // that code.
    if (rc == APP_ALARM_PROFILE_EXIST) return true;
    cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return false;
}

[[maybe_unused]] int vty_del_alarm_profile_by_name(cli_context *cli, int, char **argv) {
    uint16_t n = 0;
    if (!lookup(cli, argv[0], &n, false)) return 0;
    // From here the steps are those of the delete by number.
    app_return_code rc = qel_epon_alarmprofile_is_used(n);
    if (rc == APP_ALARM_PROFILE_NOT_BOUND) rc = qel_epon_alarmprofile_delete_by_id(n);
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

[[maybe_unused]] int vty_alarm_profile_show_by_name(cli_context *cli, int, char **argv) {
    uint16_t n = 0;
    if (lookup(cli, argv[0], &n, true)) qel_epon_alarmprofile_show(cli, n);
    return 0;
}

[[maybe_unused]] int vty_alarm_profile_show_bound_by_name(cli_context *cli, int, char **argv) {
    uint16_t n = 0;
    if (lookup(cli, argv[0], &n, true)) qel_epon_alarmprofile_show_bound(cli, n);
    return 0;
}

// argv: the name, then threshold and restore per member in grammar order ("" when absent).
int modify_by_name(cli_context *cli, int argc, char **argv, bool warning) {
    // Unlike the commands by number, the level comes from the caller and the counter from the
    // position in argv, so no keywords are parsed.
    uint16_t n = 0;
    if (!lookup(cli, argv[0], &n, false)) return 0;
    app_return_code rc = qel_epon_alarmprofile_is_used(n);
    if (rc != APP_ALARM_PROFILE_NOT_BOUND) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    // Member i uses argv[1 + 2i] and argv[2 + 2i], and the bound makes sure that both exist: i = 3
    // reads 7 and 8 and needs argc of at least 9.
    for (int i = 0; i < 16 && 2 + 2 * i < argc; ++i) {
        const char *t = argv[1 + 2 * i], *r = argv[2 + 2 * i];
        // A member left out keeps its stored entry; converting the empty text would instead enable
        // it with some number.
        if (!t[0]) continue;
        (warning ? kCounters[i].warning : kCounters[i].alarm)(n, cli_arg_num(t), cli_arg_num(r));
    }
    return 0;
}

[[maybe_unused]] int vty_modify_alarm_profile_alarm_by_name(cli_context *cli, int argc,
                                                            char **argv) {
    return modify_by_name(cli, argc, argv, false);
}

[[maybe_unused]] int vty_modify_alarm_profile_warning_by_name(cli_context *cli, int argc,
                                                              char **argv) {
    return modify_by_name(cli, argc, argv, true);
}

// "rx-dropevents-alarm <0-4294967294> <0-4294967294> | ..." of one level.
std::string options(const char *level) {
    // Joins the sixteen alternatives with " | ", none before the first. The upper limit is one
    // below the largest uint32_t.
    std::string s;
    for (const counter &c : kCounters) {
        if (!s.empty()) s += " | ";
        s += std::string(c.keyword) + level + " <0-4294967294> <0-4294967294>";
    }
    return s;
}

using namespace profile::help;
const char *const kAlarm = "Alarm profile";
const char *const kId = "Profile number 0-50";

// Help of the counter words of one level, in grammar order: keyword, threshold, restore.
void option_help(std::vector<std::string> &h, const char *level) {
    // One text per pair of counters, in the order of kCounters.
    static const char *const what[8] = {
        "drop events", "CRC error frames", "undersize frames", "oversize frames",
        "fragments",   "jabbers",          "discards",         "errors"};
    for (size_t i = 0; i < 16; ++i) {
        // i / 2 picks the counter and the parity its direction: i = 5 gives "Transmitted undersize
        // frames". With three texts each, sixteen counters add 48.
        h.push_back(std::string(i % 2 ? "Transmitted " : "Received ") + what[i / 2] + " " + level);
        h.push_back("Threshold 0-4294967294");
        h.push_back("Restore threshold 0-4294967294");
    }
}

// Owns the texts that its cli_command members point into, so it must neither move nor be destroyed
// once those pointers are taken.
struct commands {
    std::string add_a, add_w, mod_a, mod_w;
    // Help of add alarm, add warning, modify alarm, modify warning.
    std::vector<std::string> help[4];
    // The same help texts as plain C strings, closed by a null entry.
    std::vector<const char *> help_ptr[4];
    cli_command add_alarm, add_warning, mod_alarm, mod_warning;
};

commands &grammar() {
    // A function-local static is built once, on the first call, and lives until the program ends.
    static commands c = [] {
        // Only texts are filled in here. Pointers wait until the static object exists, because
        // moving a short std::string can change where its characters lie.
        commands k;
        const std::string add = "alarm-profile epon profile-id <0-50> profile-name WORD ";
        const std::string mod = "alarm-profile epon modify profile-id <0-50> ";
        k.add_a = add + "{" + options("-alarm") + "}";
        k.add_w = add + "{" + options("-warning") + "}";
        k.mod_a = mod + "{profile-name WORD | " + options("-alarm") + "}";
        k.mod_w = mod + "{profile-name WORD | " + options("-warning") + "}";
        for (int i = 0; i < 4; ++i) {
            // Help texts follow the words of the grammar one for one. Add has 6 before the
            // counters and modify 7, for the extra "modify" word, which makes 54 and 55 in all.
            if (i < 2)
                k.help[i] = {kAlarm, kEpon, kProfileId, kId, kProfileName, kName};
            else
                k.help[i] = {kAlarm,       kEpon, "Modify a profile", kProfileId, kId,
                             kProfileName, kName};
            // Even indexes are alarm and odd ones warning, matching the order add_a, add_w, mod_a,
            // mod_w.
            option_help(k.help[i], i % 2 ? "warning" : "alarm");
        }
        return k;
    }();
    // The texts stay where they are from here on; point at them once.
    static const bool pointed = [] {
        for (int i = 0; i < 4; ++i) {
            // Appends, so it must run only once; a second pass would put another copy behind the
            // closing null.
            for (const std::string &h : c.help[i]) c.help_ptr[i].push_back(h.c_str());
            c.help_ptr[i].push_back(nullptr);
        }
        return true;
    }();
    (void)pointed;
    // Both add commands share one handler and both modify commands another. apply_options needs
    // each keyword together with its values in the order typed, hence CLI_GROUP_TYPED.
    c.add_alarm = {
        c.add_a.c_str(), vty_add_alarm_profile, c.help_ptr[0].data(), CLI_GROUP_TYPED, 0, 0};
    c.add_warning = {
        c.add_w.c_str(), vty_add_alarm_profile, c.help_ptr[1].data(), CLI_GROUP_TYPED, 0, 0};
    c.mod_alarm = {c.mod_a.c_str(),
                   vty_modify_alarm_profile_by_id,
                   c.help_ptr[2].data(),
                   CLI_GROUP_TYPED,
                   0,
                   0};
    c.mod_warning = {c.mod_w.c_str(),
                     vty_modify_alarm_profile_by_id,
                     c.help_ptr[3].data(),
                     CLI_GROUP_TYPED,
                     0,
                     0};
    return c;
}

// The delete range starts at 1, so profile 0 cannot be removed by command, while the show commands
// accept it. Each help list follows the words of its grammar.
const cli_decl kDecls[] = {
    {.node = CONFIG_MODE,
     .grammar = "no alarm-profile epon profile-id <1-50>",
     .handler = vty_del_alarm_profile_by_id,
     .help = {kNo, kAlarm, kEpon, kProfileId, "Profile number 1-50"}},
    {.node = EXEC_MODE,
     .grammar = "show alarm-profile epon profile-id <0-50>",
     .handler = vty_alarm_profile_show_by_id,
     .help = {kShow, kAlarm, kEpon, kProfileId, kId}},
    {.node = EXEC_MODE,
     .grammar = "show alarm-profile epon all",
     .handler = vty_alarm_profile_show_all,
     .help = {kShow, kAlarm, kEpon, kAll}},
    {.node = EXEC_MODE,
     .grammar = "show alarm-profile epon profile-id <0-50> bound-info",
     .handler = vty_alarm_profile_show_bound_by_id,
     .help = {kShow, kAlarm, kEpon, kProfileId, kId, kBound}},
};

// Writes the enabled entries of one level, counters in order.
void write_level(cli_context *cli, const alarm_profile_thresholds &t, bool warning) {
    // Disabled entries are left out. Every item ends in a space so that the next can follow on the
    // same line.
    for (int i = 0; i < 16; ++i) {
        const alarm_threshold_entry &e = t.entry[warning ? i + 16 : i];
        if (e.enabled)
            cli_out(cli, "%s-%s %u %u ", kCounters[i].keyword, warning ? "warning" : "alarm",
                    e.threshold, e.restore);
    }
}

// Tells the configuration writer whether a level needs writing at all.
bool has_level(const alarm_profile_thresholds &t, bool warning) {
    for (int i = 0; i < 16; ++i)
        if (t.entry[warning ? i + 16 : i].enabled) return true;
    return false;
}

void show_entry(cli_context *cli, const alarm_threshold_entry &e, const char *dir, const char *what,
                const char *level, int column) {
    // Common start of the labels; the endings are added below. An enabled entry takes two lines,
    // threshold and restore, a disabled one a single "disable" line.
    std::string base = std::string("    ") + dir + " " + what + " " + level;
    if (e.enabled) {
        // The width comes from column: shorter labels are padded so the values line up, longer
        // ones are not cut.
        cli_out(cli, "%-*s%d\r\n", column, (base + " threshold:").c_str(),
                static_cast<int>(e.threshold));
        cli_out(cli, "%-*s%d\r\n", column, (base + " restore threshold:").c_str(),
                static_cast<int>(e.restore));
    } else {
        cli_out(cli, "%-*sdisable\r\n", column, (base + ":").c_str());
    }
}

} // namespace

extern "C" {

void qel_epon_alarmprofile_show_data(cli_context *cli, const alarm_profile_thresholds *t) {
    static const char *const heads[8] = {
        "  <Drop events alarm/warning>:\r\n",      "  <CRC error alarm/warning>:\r\n",
        "  <Undersize frames alarm/warning>:\r\n", "  <Oversize frames alarm/warning>:\r\n",
        "  <Fragments alarm/warning>:\r\n",        "  <Jabbers alarm/warning>:\r\n",
        "  <Discards alarm/warning>:\r\n",         "  <Errors alarm/warning>\r\n"};
    static const char *const what[8] = {
        "drop events", "CRC error frames", "undersize frames", "oversize frames",
        "fragments",   "jabbers",          "discards",         "errors"};
    // Only the opening rule is printed here; qel_epon_alarmprofile_show adds the closing one.
    cli_out(cli, "%s", kSep);
    for (int k = 0; k < 8; ++k) {
        // The first group is laid out one column wider than the others.
        int col = k == 0 ? 69 : 68;
        cli_out(cli, "%s", heads[k]);
        // Transmitted comes before received although it has the higher entry number. For k = 2 the
        // entries shown are 5, 21, 4 and 20.
        show_entry(cli, t->entry[2 * k + 1], "Transmitted", what[k], "alarm", col);
        show_entry(cli, t->entry[2 * k + 17], "Transmitted", what[k], "warning", col);
        show_entry(cli, t->entry[2 * k], "Received", what[k], "alarm", col);
        show_entry(cli, t->entry[2 * k + 16], "Received", what[k], "warning", col);
    }
}

void qel_epon_alarmprofile_show(cli_context *cli, uint16_t number) {
    char name[PROFILE_NAME_SIZE];
    uint32_t count = 0;
    alarm_profile_thresholds t;
    app_return_code rc = qel_epon_alarmprofile_get(number, name, &count, &t);
    // The local buffers are used only after a 0 result; otherwise the error is the whole output.
    if (rc) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return;
    }
    profile::show_head(cli, number, name, count);
    qel_epon_alarmprofile_show_data(cli, &t);
    cli_out(cli, "%s", kSep);
}

void qel_epon_alarmprofile_show_all(cli_context *cli) {
    int total = 0;
    for (uint16_t n = 0; n < ALARM_PROFILE_NUM; ++n) {
        char name[PROFILE_NAME_SIZE];
        uint32_t count = 0;
        // Numbers without a profile are skipped, so the rows can have gaps in their profile
        // numbers.
        if (qel_epon_alarmprofile_get(n, name, &count, nullptr)) continue;
        // total is the row's index from 0 before the increment and the number of rows after it.
        profile::list_row(cli, total++, n, name, count);
    }
    profile::list_end(cli, total);
}

void qel_epon_alarmprofile_show_bound(cli_context *, uint16_t) {}

// One line per profile where one command can state it: the add command takes one level only and
// profile 0's name only through modify, so the warning level (and a renamed profile 0) follow
// on a modify line of their own.
int qel_epon_alarm_profile_config_write(cli_context *cli) {
    int written = 0;
    for (uint16_t n = 0; n < ALARM_PROFILE_NUM; ++n) {
        char name[PROFILE_NAME_SIZE];
        alarm_profile_thresholds t;
        if (qel_epon_alarmprofile_get(n, name, nullptr, &t)) continue;
        // An unchanged profile 0 needs no line, because init creates it again in the same state.
        if (n == 0 && !qel_epon_alarmprofile0_alter()) continue;
        // One "!" after the first profile only, and one at the end, as given (ARCHITECTURE.md).
        if (written == 1) cli_out(cli, "!\n");
        bool alarm = has_level(t, false), warning = has_level(t, true);
        if (n != 0) {
            cli_out(cli, "alarm-profile epon profile-id %d profile-name %s ", n, name);
            // Picks the level for the add line: alarm if it has entries, warning if only that one
            // does. With neither, nothing is written after the name.
            write_level(cli, t, !alarm && warning);
            cli_out(cli, "\n");
            // Reached with both levels in use, when the add line has carried the alarm entries and
            // the warning entries are still to be written.
            if (alarm && warning) {
                cli_out(cli, "alarm-profile epon modify profile-id %d ", n);
                write_level(cli, t, true);
                cli_out(cli, "\n");
            }
        } else {
            // Profile 0 always exists, so an add line would be refused when read back. Its name is
            // written only if it differs from the default built here.
            char def[PROFILE_NAME_SIZE];
            profile::default_name(def, sizeof def, "alarm-profile_", 0);
            bool renamed = strcmp(name, def) != 0;
            // A rename alone is enough for this line, which then carries the name and no
            // thresholds.
            if (renamed || alarm) {
                cli_out(cli, "alarm-profile epon modify profile-id %d ", n);
                if (renamed) cli_out(cli, "profile-name %s ", name);
                write_level(cli, t, false);
                cli_out(cli, "\n");
            }
            // Separate from the line above, since each modify command takes one level. With only
            // warning entries and the default name, this is the only line for profile 0.
            if (warning) {
                cli_out(cli, "alarm-profile epon modify profile-id %d ", n);
                write_level(cli, t, true);
                cli_out(cli, "\n");
            }
        }
        // Counts profiles, not lines; skipped ones do not count, and the total is returned.
        ++written;
    }
    if (written) cli_out(cli, "!\n");
    return written;
}

void eponVty_AlarmProfile_install(lyr_ctx *lc) {
    cli_tree *t = lc->ctree;
    // A reference to the static object, not a copy, so the command addresses passed on below stay
    // valid after this function returns.
    commands &c = grammar();
    cli_install_config(t, ALARM_PROFILE_MODE, qel_epon_alarm_profile_config_write);
    cli_install_default(t, ALARM_PROFILE_MODE);
    cli_install(t, CONFIG_MODE, &c.add_alarm);
    cli_install(t, CONFIG_MODE, &c.add_warning);
    cli_install(t, CONFIG_MODE, &c.mod_alarm);
    cli_install(t, CONFIG_MODE, &c.mod_warning);
    cli_install_decls(t, kDecls);
}

} // extern "C"
