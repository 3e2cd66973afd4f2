// Optical-alarm profile commands, shows and the running-configuration writer of node 131.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/eponDevError.h"
#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/opticalAlarmProfileInternal.h"
#include "profiles/profileHelp.h"
#include "profiles/profileStore.h"

namespace {

// Turns typed lines into profile settings, prints profiles, and writes them back as configuration
// lines; the records themselves sit behind the qel_epon_optical_alarmprofile calls. A handler maps
// each keyword to an entry number 0-19 through one member table, and values travel in hundredths
// from the parser to the store and back to the printing code. The writer takes its keywords from
// the same table, so the parser knows the words it writes. The install function builds grammars
// and help in objects of static lifetime before it registers them. A look-up that succeeds answers
// 77 and an unbound profile 80, so those results are not tested against 0.
constexpr app_return_code kExists = 77, kNotBound = 80;
const char *kRule = "=====================================================================\r\n";

// The threshold members: keyword and entry, in the writer's order.
struct member {
    const char *keyword;
    unsigned entry;
};
// An entry number is not the row index: row 2 holds entry 10, because the alarm and warning pairs
// of one quantity stand together here. Reordering rows changes the order of the written
// configuration, not the parsing. The spellings must equal those that group() puts into the
// grammar.
const member kMembers[OPTICAL_THRESHOLD_NUM] = {
    {"rx-power-high-alarm", 0},       {"rx-power-low-alarm", 1},
    {"rx-power-high-warning", 10},    {"rx-power-low-warning", 11},
    {"tx-power-high-alarm", 2},       {"tx-power-low-alarm", 3},
    {"tx-power-high-warning", 12},    {"tx-power-low-warning", 13},
    {"bias-high-alarm", 4},           {"bias-low-alarm", 5},
    {"bias-high-warning", 14},        {"bias-low-warning", 15},
    {"voltage-high-alarm", 6},        {"voltage-low-alarm", 7},
    {"voltage-high-warning", 16},     {"voltage-low-warning", 17},
    {"temperature-high-alarm", 8},    {"temperature-low-alarm", 9},
    {"temperature-high-warning", 18}, {"temperature-low-warning", 19},
};

// Needs an exact match. Entry 0 is valid, so a miss is -1, and callers must test for it before
// they use the result as an index.
int entry_of(const char *keyword) {
    for (const member &m : kMembers)
        if (strcmp(m.keyword, keyword) == 0) return static_cast<int>(m.entry);
    return -1;
}

bool is_alarm(unsigned entry) {
    return entry < OPTICAL_THRESHOLD_NUM / 2;
}

// The ranges the help states, in hundredths, for the received and transmitted power, the bias
// current, the supply voltage and the temperature.
constexpr int32_t kLowest[5] = {-9900, -9900, 0, 0, -9900};
// Indexed by quantity, not by entry. These limits must agree with the texts in kRange: 1000000
// hundredths is the 10000 mA stated there.
constexpr int32_t kHighest[5] = {10000, 10000, 1000000, 10000, 30000};

// Both limits are allowed. The modulo drops the kind and the division drops high or low: entry 17
// gives 17 % 10 = 7 and 7 / 2 = 3, the supply voltage, hence 0 to 10000. The entry must not be
// negative, since the cast would make it a huge number and pick an unrelated row.
bool in_range(int entry, int32_t v) {
    unsigned q = static_cast<unsigned>(entry) % (OPTICAL_THRESHOLD_NUM / 2) / 2;
    return v >= kLowest[q] && v <= kHighest[q];
}

// Applies "keyword THRESHOLD RESTORE" at argv[i]; false when a value is not accepted.
bool apply_threshold(uint16_t number, int entry, const char *t, const char *r) {
    int32_t tv, rv;
    if (parseFloatStrTo100xInt(t, &tv) != 0 || parseFloatStrTo100xInt(r, &rv) != 0) return false;
    // Both values are checked before the store is touched, so a bad restore value leaves the entry
    // as it was.
    if (!in_range(entry, tv) || !in_range(entry, rv)) return false;
    optical::set_threshold(number, static_cast<unsigned>(entry), tv, rv);
    return true;
}

} // namespace

extern "C" {

// One handler for both kinds of add form: a line without members matches both, and with one
// handler it is no tie.
int vty_add_optical_alarm_profile_alarm(cli_context *cli, int argc, char **argv) {
    uint16_t number = static_cast<uint16_t>(cli_arg_num(argv[0]));
    // Refused before the add, so there is no record to take back.
    if (profile::name_too_long(cli, argv[1], OPTICAL_PROFILE_NAME_SIZE)) return 0;
    app_return_code rc = qel_epon_optical_alarmprofile_add_by_id_and_name(number, argv[1]);
    if (rc) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    // Members come as triples from argv[2] on: with argc 8 the loop runs at i = 2 and i = 5. The
    // bound i + 2 keeps both values inside argv.
    for (int i = 2; i + 2 < argc; i += 3) {
        int entry = entry_of(argv[i]);
        if (entry < 0 || !apply_threshold(number, entry, argv[i + 1], argv[i + 2])) {
            cli_out(cli, "ERROR: input params error.\r\n");
            // This same command created the record, so a bad triple removes it along with the
            // triples already applied. The corrected line can then be entered again without
            // meeting the exists error.
            qel_epon_optical_alarmprofile_delete_by_id(number);
            return 0;
        }
    }
    return 0;
}

// Likewise for both kinds of modify form.
int vty_modify_optical_alarm_profile_alarm_by_id(cli_context *cli, int argc, char **argv) {
    uint16_t number = static_cast<uint16_t>(cli_arg_num(argv[0]));
    // One call answers two questions: an absent profile gives 78 and a bound one 79, and both are
    // printed as errors. Only 80 lets the command go on.
    app_return_code rc = qel_epon_optical_alarmprofile_is_used(number);
    if (rc != kNotBound) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    // A name that does not fit the field refuses the whole command, never stored cut short.
    for (int i = 1; i + 1 < argc; ++i)
        if (strcmp(argv[i], "profile-name") == 0 &&
            profile::name_too_long(cli, argv[i + 1], OPTICAL_PROFILE_NAME_SIZE))
            return 0;
    // The step depends on the word found, two for a name and three for a threshold member, so each
    // branch advances i itself.
    for (int i = 1; i < argc;) {
        if (strcmp(argv[i], "profile-name") == 0 && i + 1 < argc) {
            qel_epon_optical_alarmprofile_modify_name(number, argv[i + 1]);
            i += 2;
            continue;
        }
        int entry = entry_of(argv[i]);
        // The order of the tests matters: an unknown keyword (-1) and a member short of a value
        // must be caught before apply_threshold uses the entry and reads argv[i + 2].
        if (entry < 0 || i + 2 >= argc ||
            !apply_threshold(number, entry, argv[i + 1], argv[i + 2])) {
            // Members earlier on the line are already stored at this point; unlike the add form,
            // this one has no new record to remove.
            cli_out(cli, "ERROR: input params error.\r\n");
            return 0;
        }
        i += 3;
    }
    return 0;
}

int vty_del_optical_alarm_profile_by_id(cli_context *cli, int, char **argv) {
    uint16_t number = static_cast<uint16_t>(cli_arg_num(argv[0]));
    app_return_code rc = qel_epon_optical_alarmprofile_is_used(number);
    // The result of the deletion replaces the not-bound code, which is nonzero and would otherwise
    // be printed below as an error.
    if (rc == kNotBound) rc = qel_epon_optical_alarmprofile_delete_by_id(number);
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

} // extern "C"

namespace {

void show_thresholds(cli_context *cli, const optical_alarm_thresholds &b) {
    static const char *const quantity[] = {"Rx optical power", "Tx optical power", "Bias current",
                                           "Supply voltage", "Temperature"};
    static const char *const unit[] = {"(dBm)", "(dBm)", "(mA)", "(V)", "(C)"};
    static const char *const level[] = {"high alarm", "low alarm", "high warning", "low warning"};
    cli_out(cli, "%s", kRule);
    for (unsigned q = 0; q < 5; ++q) {
        for (unsigned l = 0; l < 4; ++l) {
            // The low bit of l picks high or low, and l of 2 or 3 picks the warnings: q = 3 with l
            // = 3 gives 6 + 1 + 10 = 17, the low voltage warning.
            unsigned entry = 2 * q + (l & 1) + (l >= 2 ? 10 : 0);
            const optical_threshold &t = b.entry[entry];
            std::string head = std::string(quantity[q]) + " " + level[l];
            // An entry not in force gets one line, and its stored values are not shown.
            if (!t.enabled) {
                cli_out(cli, "  %-54s: disable\r\n", head.c_str());
                continue;
            }
            // The temperature's high restore lines are spelt so on the box.
            const char *restore = q == 4 && (l & 1) == 0 ? "retore" : "restore";
            std::string a = head + " threshold " + unit[q];
            std::string r = head + " " + restore + " threshold " + unit[q];
            // Dividing by 100.0 rather than 100 keeps the decimals: -350 prints as -3.50.
            cli_out(cli, "  %-54s: %0.2f\r\n", a.c_str(), t.threshold / 100.0);
            cli_out(cli, "  %-54s: %0.2f\r\n", r.c_str(), t.restore / 100.0);
        }
    }
    cli_out(cli, "%s", kRule);
}

void show_one(cli_context *cli, uint16_t number) {
    if (number >= OPTICAL_ALARM_PROFILE_NUM) {
        cli_out(cli, "ERROR: The profile ID out of range.");
        return;
    }
    // Must be the full field size, since the get call expects room for 24 bytes whatever the
    // length of the name.
    char name[OPTICAL_PROFILE_NAME_SIZE];
    uint32_t count = 0;
    optical_alarm_thresholds b;
    app_return_code rc = qel_epon_optical_alarmprofile_get(number, name, &count, &b);
    if (rc) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return;
    }
    profile::show_head(cli, number, name, count);
    show_thresholds(cli, b);
    cli_out(cli, "%s", kRule);
}

// Pieces of one kind ("keyword T R "), in the writer's order; false when there is none.
bool write_pieces(cli_context *cli, const optical_alarm_thresholds &b, bool alarms) {
    bool any = false;
    for (const member &m : kMembers) {
        const optical_threshold &t = b.entry[m.entry];
        // Skips entries that are not in force and those of the other kind.
        if (!t.enabled || is_alarm(m.entry) != alarms) continue;
        // The trailing blank separates one piece from the next. Two decimals lose nothing and stay
        // within what parseFloatStrTo100xInt reads: -350 is written as -3.50 and comes back as
        // -350.
        cli_out(cli, "%s %0.2f %0.2f ", m.keyword, t.threshold / 100.0, t.restore / 100.0);
        any = true;
    }
    return any;
}

bool has_kind(const optical_alarm_thresholds &b, bool alarms) {
    for (unsigned e = 0; e < OPTICAL_THRESHOLD_NUM; ++e)
        if (b.entry[e].enabled && is_alarm(e) == alarms) return true;
    return false;
}

} // namespace

extern "C" {

int vty_optical_alarm_profile_show_by_id(cli_context *cli, int, char **argv) {
    show_one(cli, cli_arg_num(argv[0]));
    return 0;
}

int vty_optical_alarm_profile_show_all(cli_context *cli, int, char **) {
    int total = 0;
    for (uint16_t n = 0; n < OPTICAL_ALARM_PROFILE_NUM; ++n) {
        char name[OPTICAL_PROFILE_NAME_SIZE];
        uint32_t count = 0;
        // The list needs no thresholds, so the block is not asked for. A nonzero code, as for an
        // empty slot, just leaves the number out.
        if (qel_epon_optical_alarmprofile_get(n, name, &count, nullptr) != 0) continue;
        // The row gets the count before it is raised, so the first one passes 0 and makes list_row
        // print the head.
        profile::list_row(cli, total++, n, name, count);
    }
    profile::list_end(cli, total);
    return 0;
}

int vty_optical_alarm_profile_show_bound_by_id(cli_context *, int, char **) {
    return 0;
}

// ---- Forms by name (not installed) ----

int vty_optical_alarm_profile_show_by_name(cli_context *cli, int, char **argv) {
    if (strlen(argv[0]) >= OPTICAL_PROFILE_NAME_SIZE) {
        cli_out(cli, "ERROR: Profile name too long\r\n");
        return 0;
    }
    uint16_t n = 0;
    app_return_code rc = qel_epon_optical_alarmprofile_find_by_name(argv[0], &n);
    // A hit is reported as 77, so a test for zero would treat a found profile as a failure.
    if (rc != kExists) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    show_one(cli, n);
    return 0;
}

int vty_optical_alarm_profile_show_bound_by_name(cli_context *cli, int, char **argv) {
    if (strlen(argv[0]) >= OPTICAL_PROFILE_NAME_SIZE) {
        cli_out(cli, "ERROR: Profile name too long\r\n");
        return 0;
    }
    uint16_t n = 0;
    app_return_code rc = qel_epon_optical_alarmprofile_find_by_name(argv[0], &n);
    if (rc != kExists) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

int vty_del_optical_alarm_profile_by_name(cli_context *cli, int, char **argv) {
    uint16_t n = 0;
    app_return_code rc = qel_epon_optical_alarmprofile_find_by_name(argv[0], &n);
    if (rc != kExists) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    rc = qel_epon_optical_alarmprofile_is_used(n);
    if (rc == kNotBound) rc = qel_epon_optical_alarmprofile_delete_by_id(n);
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

// argv: the name, then one pair per member of the group (empty when absent); `first` is the
// entry of the group's first member.
static int modify_by_name(cli_context *cli, int argc, char **argv, unsigned first) {
    uint16_t n = 0;
    app_return_code rc = qel_epon_optical_alarmprofile_find_by_name(argv[0], &n);
    // The binding is asked for only after a hit, as n has no meaning otherwise. A missing name and
    // a bound profile then both leave through the error print below.
    if (rc == kExists) rc = qel_epon_optical_alarmprofile_is_used(n);
    if (rc != kNotBound) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    // Member m has its pair at argv[1 + 2m] and argv[2 + 2m]: m = 3 reads argv[7] and argv[8] and
    // so needs an argc of at least 9. The limit of 10 keeps first + m inside its kind.
    for (unsigned m = 0; 2 + 2 * m < static_cast<unsigned>(argc) && m < 10; ++m) {
        const char *t = argv[1 + 2 * m], *r = argv[2 + 2 * m];
        // An empty threshold marks a member that was not typed, which keeps its stored values.
        if (!*t) continue;
        if (!apply_threshold(n, static_cast<int>(first + m), t, r)) {
            cli_out(cli, "ERROR: input params error.\r\n");
            return 0;
        }
    }
    return 0;
}

int vty_modify_optical_alarm_profile_alarm_by_name(cli_context *cli, int argc, char **argv) {
    return modify_by_name(cli, argc, argv, 0);
}

int vty_modify_optical_alarm_profile_warning_by_name(cli_context *cli, int argc, char **argv) {
    // Warnings start at entry 10, so the fourth pair here (m = 3) sets entry 13, the low
    // transmit-power warning.
    return modify_by_name(cli, argc, argv, 10);
}

// Profiles that hold both kinds are written as the add line with the alarms and a modify line
// with the warnings, since each form takes one kind; profile 0 is written as modify lines, its
// name among them when it was changed.
int qel_epon_optical_alarm_profile_config_write(cli_context *cli) {
    int written = 0;
    for (uint16_t n = 0; n < OPTICAL_ALARM_PROFILE_NUM; ++n) {
        // Profile 0 is left out while it is still in its start-up state.
        if (n == 0 && !qel_epon_opprofile0_alter()) continue;
        char name[OPTICAL_PROFILE_NAME_SIZE];
        optical_alarm_thresholds b;
        if (qel_epon_optical_alarmprofile_get(n, name, nullptr, &b) != 0) continue;
        // Separates this profile from the one before it; the closing mark after the loop ends the
        // last. Two profiles give lines, mark, lines, mark.
        if (written) cli_out(cli, "!\n");
        const bool alarms = has_kind(b, true), warnings = has_kind(b, false);
        if (n == 0) {
            cli_out(cli, "optical-alarm-profile modify profile-id %d ", n);
            char want[OPTICAL_PROFILE_NAME_SIZE];
            // The prefix has 22 characters, so with the digit 0 and the terminator the name fills
            // the 24 bytes exactly. The text must equal the store's default name, or an unchanged
            // name would be written as a changed one.
            profile::default_name(want, sizeof want, "optical-alarm-profile_", 0);
            if (strcmp(name, want) != 0) cli_out(cli, "profile-name %s ", name);
        } else {
            cli_out(cli, "optical-alarm-profile profile-id %d profile-name %s ", n, name);
        }
        // The first line takes the alarms if there are any. With warnings only, the flag is false
        // and the warnings go here, so no second line is needed.
        write_pieces(cli, b, alarms);
        cli_out(cli, "\n");
        // Must follow the first line, because when the configuration is read back that line
        // creates the profile which this one modifies.
        if (alarms && warnings) {
            cli_out(cli, "optical-alarm-profile modify profile-id %d ", n);
            write_pieces(cli, b, false);
            cli_out(cli, "\n");
        }
        ++written;
    }
    if (written) cli_out(cli, "!\n");
    return written;
}

} // extern "C"

namespace {

// Help of a grammar's words: the leading words, then keyword, threshold and restore of each of
// the ten members of the group.
struct help_list {
    std::vector<std::string> text;
    std::vector<const char *> ptr;
    // Call this only when text is complete: adding a string can move the others and leave the
    // pointers collected here dangling. The null pointer marks the end of the list, and the result
    // is valid as long as this object stays unchanged.
    const char **build() {
        ptr.clear();
        for (const std::string &s : text) ptr.push_back(s.c_str());
        ptr.push_back(nullptr);
        return ptr.data();
    }
};

const char *const kQuantity[5] = {"received optical power", "transmitted optical power",
                                  "bias current", "supply voltage", "temperature"};
// Shown to the operator only; the check itself uses kLowest and kHighest, so a changed limit has
// to be changed in both places.
const char *const kRange[5] = {"-99.00 to 100.00 dBm", "-99.00 to 100.00 dBm", "0 to 10000 mA",
                               "0.00 to 100.00 V", "-99 to 300 degrees Celsius"};

// Adds three texts per member, 30 in all, in the order in which group() lists the members: by
// quantity, high before low. If the two orders differ, the help describes the wrong words.
void add_members(help_list &h, bool warnings) {
    for (unsigned q = 0; q < 5; ++q)
        for (unsigned l = 0; l < 2; ++l) {
            std::string what = std::string(kQuantity[q]) + (l ? " low " : " high ") +
                               (warnings ? "warning" : "alarm");
            h.text.push_back("The " + what);
            h.text.push_back(std::string("Threshold, ") + kRange[q]);
            h.text.push_back(std::string("Restore threshold, ") + kRange[q]);
        }
}

// Slots 0 and 1 serve the add forms, 2 and 3 the modify forms, alarms before warnings. They have
// static lifetime because g_add and g_modify hold raw pointers into them.
help_list g_help[4];

std::string group(bool warnings, bool with_name) {
    std::string s = "{";
    if (with_name) s += "profile-name WORD | ";
    for (unsigned q = 0; q < 5; ++q) {
        static const char *const key[5] = {"rx-power", "tx-power", "bias", "voltage",
                                           "temperature"};
        for (unsigned l = 0; l < 2; ++l) {
            // No bar goes before the first member: the brace stands there, or the name
            // alternative, which brings its own bar.
            if (q || l) s += " | ";
            s += std::string(key[q]) + (l ? "-low-" : "-high-") + (warnings ? "warning" : "alarm") +
                 " THRESHOLD RESTORE-THRESHOLD";
        }
    }
    return s + "}";
}

// The commands point at the characters of these strings, so they must not be assigned again once
// registered.
std::string g_grammar[4];
cli_command g_add[2], g_modify[2];
using namespace profile::help;
const char *const kOptical = "Optical alarm profile";
const char *const kOpticalId = "Profile number 0-50";
// The range of the no form starts at 1, so its grammar does not offer the deletion of profile 0.
const cli_decl kDecls[] = {
    {.node = CONFIG_MODE,
     .grammar = "no optical-alarm-profile profile-id <1-50>",
     .handler = vty_del_optical_alarm_profile_by_id,
     .help = {kNo, kOptical, kProfileId, "Profile number 1-50"}},
    {.node = EXEC_MODE,
     .grammar = "show optical-alarm-profile profile-id <0-50>",
     .handler = vty_optical_alarm_profile_show_by_id,
     .help = {kShow, kOptical, kProfileId, kOpticalId}},
    {.node = EXEC_MODE,
     .grammar = "show optical-alarm-profile all",
     .handler = vty_optical_alarm_profile_show_all,
     .help = {kShow, kOptical, kAll}},
    {.node = EXEC_MODE,
     .grammar = "show optical-alarm-profile profile-id <0-50> bound-info",
     .handler = vty_optical_alarm_profile_show_bound_by_id,
     .help = {kShow, kOptical, kProfileId, kOpticalId, kBound}},
};

} // namespace

extern "C" void eponVty_OpticalAlarmProfile_install(lyr_ctx *lc) {
    cli_tree *t = lc->ctree;
    cli_install_default(t, OPTICAL_ALARM_PROFILE_MODE);
    cli_install_config(t, OPTICAL_ALARM_PROFILE_MODE, qel_epon_optical_alarm_profile_config_write);
    // w is 0 for the alarm forms and 1 for the warning forms, and serves both as index and as the
    // warnings flag of add_members and group.
    for (int w = 0; w < 2; ++w) {
        help_list &ha = g_help[w];
        // One text for each of the five grammar words before the group, in their order; the 30
        // member texts follow.
        ha.text = {"Optical alarm profile", "Profile number", "Profile number 0-50", "Profile name",
                   "Profile name, at most 23 characters"};
        add_members(ha, w);
        g_grammar[w] =
            "optical-alarm-profile profile-id <0-50> profile-name WORD " + group(w, false);
        g_add[w] = {g_grammar[w].c_str(),
                    vty_add_optical_alarm_profile_alarm,
                    ha.build(),
                    CLI_GROUP_TYPED,
                    0,
                    0};

        help_list &hm = g_help[2 + w];
        // Four texts for the words before the group, then two for the name alternative, which
        // group() puts first inside the braces.
        hm.text = {"Optical alarm profile", "Modify a profile",
                   "Profile number",        "Profile number 0-50",
                   "Profile name",          "Profile name, at most 23 characters"};
        add_members(hm, w);
        g_grammar[2 + w] = "optical-alarm-profile modify profile-id <0-50> " + group(w, true);
        g_modify[w] = {g_grammar[2 + w].c_str(),
                       vty_modify_optical_alarm_profile_alarm_by_id,
                       hm.build(),
                       CLI_GROUP_TYPED,
                       0,
                       0};
    }
    cli_install(t, CONFIG_MODE, &g_add[0]);
    cli_install(t, CONFIG_MODE, &g_add[1]);
    cli_install(t, CONFIG_MODE, &g_modify[0]);
    cli_install(t, CONFIG_MODE, &g_modify[1]);
    cli_install_decls(t, kDecls);
}
