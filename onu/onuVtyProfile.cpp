// The profiles an ONU binds itself: its optical-alarm, alarm and service SLA profiles, for one
// ONU or every ONU of the port, in the PON interface node and by number in the configuration
// node, and the shows of each binding.
#include <cstring>

#include "core/eponDevError.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"
#include "profiles/alarmProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"

using namespace onuvty;

namespace {

// The longest profile name in characters, without the terminating zero, so a buffer for a name
// needs kNameMax + 1 bytes.
constexpr size_t kNameMax = 16;
// This answer is nonzero although it means success for a lookup, so the SLA lookups below compare
// with it instead of testing for 0 as the other calls do.
constexpr app_return_code kSlaExists = 65; // the SLA store's answer for a profile it holds

using All = uint32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t *, uint32_t *);
using ClearAll = uint32_t (*)(uint32_t, uint32_t, uint32_t *, uint32_t *);

// The total is derived from the two counters: 3 bound and 1 failed print as 4 that can be set,
// success 3. The casts match the %d conversions.
int summary(cli_context *cli, uint32_t ok, uint32_t failed) {
    cli_out(cli, "Number of ONTs that can be set: %d, success: %d", static_cast<int>(ok + failed),
            static_cast<int>(ok));
    return 0;
}
// The alarm bindings of the whole port: the refusal's text instead of the summary.
int bind_all(cli_context *cli, All op, const char *id) {
    uint32_t ok = 0, failed = 0;
    // The profile id is cut to 16 bits before the call. ONUs that fail one by one show up only in
    // the counters; a nonzero result replaces the summary altogether.
    uint32_t rc = op(kSlot, port_of(cli), cli_arg_num(id) & 0xffff, &ok, &failed);
    return rc != 0 ? print_rc(cli, rc) : summary(cli, ok, failed);
}
// Works as bind_all does, but clearing names no profile, hence the separate function pointer type.
int clear_all(cli_context *cli, ClearAll op) {
    uint32_t ok = 0, failed = 0;
    uint32_t rc = op(kSlot, port_of(cli), &ok, &failed);
    return rc != 0 ? print_rc(cli, rc) : summary(cli, ok, failed);
}

// A bound profile's id and name with the frame around them.
void binding(cli_context *cli, int port, const char *onu, uint16_t id, const char *name) {
    // The ONU number is parsed again from the argument text, so the heading shows it as the user
    // typed it and not as the zero-based index that onu_of gives.
    show_head(cli, 19, port, static_cast<int>(cli_arg_num(onu)));
    cli_out(cli, "  Profile-ID         : %d\r\n", id);
    cli_out(cli, "  Profile-name       : %s\r\n", name);
    cli_out(cli, "%s", kShowFrame);
}

} // namespace

extern "C" {

int vty_interface_epon_ont_op_alarm_profile(cli_context *cli, int, char **argv) {
    return print_rc(cli, gax_gpon_onucfg_optical_alarm_set(kSlot, port_of(cli), onu_of(argv[0]),
                                                           cli_arg_num(argv[1]) & 0xffff));
}
int vty_interface_epon_ont_op_alarm_profile_all(cli_context *cli, int, char **argv) {
    // The whole-port form has no ONU argument, so the profile id is the first one. Both alarm
    // kinds share bind_all and differ just in the facade function handed to it.
    return bind_all(cli, gax_gpon_onucfg_optical_alarm_set_all, argv[0]);
}
int vty_interface_epon_no_ont_op_alarm_profile(cli_context *cli, int, char **argv) {
    return print_rc(cli, gax_gpon_onucfg_optical_alarm_clear(kSlot, port_of(cli), onu_of(argv[0])));
}
int vty_interface_epon_no_ont_op_alarm_profile_all(cli_context *cli, int, char **) {
    return clear_all(cli, gax_gpon_onucfg_optical_alarm_clear_all);
}
int vty_interface_epon_ont_alarm_config(cli_context *cli, int, char **argv) {
    return print_rc(cli, gax_gpon_onucfg_alarm_set(kSlot, port_of(cli), onu_of(argv[0]),
                                                   cli_arg_num(argv[1]) & 0xffff));
}
int vty_interface_epon_ont_alarm_config_all(cli_context *cli, int, char **argv) {
    return bind_all(cli, gax_gpon_onucfg_alarm_set_all, argv[0]);
}
int vty_interface_epon_no_ont_alarm_config(cli_context *cli, int, char **argv) {
    return print_rc(cli, gax_gpon_onucfg_alarm_clear(kSlot, port_of(cli), onu_of(argv[0])));
}
int vty_interface_epon_no_ont_alarm_config_all(cli_context *cli, int, char **) {
    return clear_all(cli, gax_gpon_onucfg_alarm_clear_all);
}
// argv: ONU, "profile-id", the profile.
int vty_interface_epon_ont_service_sla(cli_context *cli, int, char **argv) {
    return print_rc(cli, gax_gpon_onucfg_service_sla_set(kSlot, port_of(cli), onu_of(argv[0]),
                                                         cli_arg_num(argv[2]) & 0xffff));
}
// The SLA bindings of the whole port print their summary whatever the result.
int vty_interface_epon_ont_service_sla_all(cli_context *cli, int, char **argv) {
    uint32_t ok = 0, failed = 0;
    // The word "profile-id" stands in parentheses in the form and therefore takes argv[0], which
    // puts the id in argv[1]. The alarm forms have it as a plain word that takes no slot.
    gax_gpon_onucfg_service_sla_set_all(kSlot, port_of(cli), cli_arg_num(argv[1]) & 0xffff, &ok,
                                        &failed);
    return summary(cli, ok, failed);
}
int vty_interface_epon_no_ont_service_sla(cli_context *cli, int, char **argv) {
    return print_rc(cli, gax_gpon_onucfg_service_sla_clear(kSlot, port_of(cli), onu_of(argv[0])));
}
int vty_interface_epon_no_ont_service_sla_all(cli_context *cli, int, char **) {
    uint32_t ok = 0, failed = 0;
    // Both counters start at 0, so a call that leaves them untouched is reported as 0 ONTs and 0
    // successes.
    gax_gpon_onucfg_service_sla_clear_all(kSlot, port_of(cli), &ok, &failed);
    return summary(cli, ok, failed);
}

int vty_interface_epon_show_ont_op_alarm_profile(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    // The exec node has no current port, so it is looked up from the interface name. This yields
    // two values: port for the facade calls and number for display.
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint16_t id = 0;
    // The show takes two steps: the binding gives the profile id, then the profile store gives the
    // name for that id. A failure of the first goes through print_rc, a failure of the second
    // prints its text after "ERROR:".
    uint32_t rc = gax_gpon_onucfg_optical_alarm_get(kSlot, port, onu_of(argv[1]), &id);
    if (rc != 0) return print_rc(cli, rc);
    char name[OPTICAL_PROFILE_NAME_SIZE] = {};
    // Only the name is wanted here, so the two remaining outputs are passed as null.
    rc = qel_epon_optical_alarmprofile_get(id, name, nullptr, nullptr);
    if (rc != 0) {
        cli_out(cli, "ERROR: %s\r\n", text_of(rc));
        return 0;
    }
    binding(cli, number, argv[1], id, name);
    return 0;
}
int vty_interface_epon_show_ont_service_sla(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint16_t id = 0;
    uint32_t rc = gax_gpon_onucfg_service_sla_get(kSlot, port, onu_of(argv[1]), &id);
    if (rc != 0) return print_rc(cli, rc);
    // The extra byte is for the terminating zero, and the buffer starts out zeroed.
    char name[kNameMax + 1] = {};
    rc = qel_epon_slaprofile_get(id, name, nullptr, nullptr);
    if (rc != 0) {
        cli_out(cli, "ERROR: %s\r\n", text_of(rc));
        return 0;
    }
    binding(cli, number, argv[1], id, name);
    return 0;
}
int vty_interface_epon_show_ont_alarm_config(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint16_t id = 0;
    uint32_t rc = gax_gpon_onucfg_alarm_get(kSlot, port, onu_of(argv[1]), &id);
    char name[kNameMax + 1] = {};
    // The name is looked up only once the binding was read, and one check then reports a failure
    // of either step through print_rc.
    if (rc == 0) rc = qel_epon_alarmprofile_get(id, name, nullptr, nullptr);
    if (rc != 0) return print_rc(cli, rc);
    cli_out(cli, "%s", kShowFrame);
    // This show prints its own rows instead of calling binding(): the port appears as the
    // interface name the user typed, not as a number.
    cli_out(cli, "  Port               : %s\r\n", argv[0]);
    cli_out(cli, "  ONT-ID             : %d\r\n", static_cast<int>(cli_arg_num(argv[1])));
    cli_out(cli, "  Profile-ID         : %d\r\n", id);
    cli_out(cli, "  Profile-name       : %s\r\n", name);
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

} // extern "C"

namespace {

// The SLA profile the flat forms name by id or by name; false after the refusal.
bool sla_profile(cli_context *cli, const char *value, uint16_t &id) {
    // A value that parses to 0 is taken as a name. The flat forms accept ids from 1 to 256, so 0
    // is free to serve as that signal. The keyword before the value is not consulted.
    id = static_cast<uint16_t>(cli_arg_num(value));
    if (id == 0) {
        // A name of 16 characters passes and one of 17 is refused before the store is asked.
        if (strlen(value) > kNameMax) {
            cli_out(cli, "ERROR: Profile name too long\r\n");
            return false;
        }
        // On kSlaExists the lookup has filled id; any other answer is printed as the refusal.
        app_return_code rc = qel_epon_slaprofile_find_by_name(value, &id);
        if (rc != kSlaExists) {
            cli_out(cli, "ERROR: %s\r\n", text_of(rc));
            return false;
        }
    }
    // For a typed number this is the only proof that the profile exists; an id found by name
    // passes through it as well.
    if (qel_epon_slaprofile_is_exist(id) != kSlaExists) {
        cli_out(cli, "Error: The SLA profile does not exist.\r\n");
        return false;
    }
    return true;
}

// argv: the PON port, the ONU, the word, the profile id or name.
int flat_service_sla(cli_context *cli, int, char **argv) {
    uint16_t id;
    // The id has no value until sla_profile returns true. On false the refusal is already printed,
    // so the command just ends.
    if (!sla_profile(cli, argv[3], id)) return 0;
    // The configuration node has no current port either, so it is taken from the command: <1-8>
    // becomes 0 to 7 by the subtraction, which relies on the form refusing 0.
    uint32_t rc =
        gax_gpon_onucfg_service_sla_set(kSlot, cli_arg_num(argv[0]) - 1, onu_of(argv[1]), id);
    // Success prints nothing.
    if (rc != 0) cli_out_line(cli, "%s", text_of(rc));
    return 0;
}
// argv: the PON port, the word, the profile id or name.
int flat_service_sla_all(cli_context *cli, int, char **argv) {
    uint16_t id;
    if (!sla_profile(cli, argv[2], id)) return 0;
    uint32_t ok = 0, failed = 0;
    gax_gpon_onucfg_service_sla_set_all(kSlot, cli_arg_num(argv[0]) - 1, id, &ok, &failed);
    // Prints successes and failures side by side, where summary() gives the total and the
    // successes. The result of the call is not used.
    cli_out(cli, "  Bind sla profile, success: %d, failed: %d", static_cast<int>(ok),
            static_cast<int>(failed));
    return 0;
}

// Handlers under N take the port from the node through port_of(cli); those under C and E get it as
// an argument. A handler therefore cannot simply be moved to another node.
constexpr int N = INTERFACE_EPON_MODE;
constexpr int C = CONFIG_MODE;
constexpr int E = EXEC_MODE;

// Each form fixes the argv layout that its handler reads by position, so a change to ranges,
// parentheses or argument order must be matched in the handler. The ranges are also what limits
// the numbers, as the handlers do not check them again.
const cli_decl kForms[] = {
    {N, "ont service-sla all (profile-id <0-256>)", vty_interface_epon_ont_service_sla_all, 0},
    {N, "ont service-sla <1-64> (profile-id <0-256>)", vty_interface_epon_ont_service_sla, 0},
    {N, "no ont service-sla all", vty_interface_epon_no_ont_service_sla_all, 0},
    {N, "no ont service-sla <1-64>", vty_interface_epon_no_ont_service_sla, 0},
    {N, "ont alarm-config all alarm-profile profile-id <1-50>",
     vty_interface_epon_ont_alarm_config_all, 0},
    {N, "ont alarm-config <1-64> alarm-profile profile-id <1-50>",
     vty_interface_epon_ont_alarm_config, 0},
    {N, "no ont alarm-config all", vty_interface_epon_no_ont_alarm_config_all, 0},
    {N, "no ont alarm-config <1-64>", vty_interface_epon_no_ont_alarm_config, 0},
    {N, "ont optical-alarm-profile all profile-id <1-50> ",
     vty_interface_epon_ont_op_alarm_profile_all, 0},
    {N, "ont optical-alarm-profile <1-64> profile-id <1-50>",
     vty_interface_epon_ont_op_alarm_profile, 0},
    {N, "no ont optical-alarm-profile all", vty_interface_epon_no_ont_op_alarm_profile_all, 0},
    {N, "no ont optical-alarm-profile <1-64>", vty_interface_epon_no_ont_op_alarm_profile, 0},
    {E, "show ont service-sla IFNAME <1-64>", vty_interface_epon_show_ont_service_sla, 0},
    {E, "show ont alarm-config IFNAME <1-64>", vty_interface_epon_show_ont_alarm_config, 0},
    {E, "show ont optical-alarm-profile IFNAME <1-64>",
     vty_interface_epon_show_ont_op_alarm_profile, 0},
    {C, "epon port <1-8> onu all service-sla (profile-id <1-256> | profile-name PROFILE-NAME)",
     flat_service_sla_all, 0},
    {C, "epon port <1-8> onu <1-64> service-sla (profile-id <1-256> | profile-name PROFILE-NAME)",
     flat_service_sla, 0},
};

// Entries are keyed by the word as it is spelled in the forms, ranges included, so a changed range
// needs its entry changed too. The null pair ends the list and must stay last.
const cli_word_text kHelp[] = {{"epon", "EPON configuration"},
                               {"<1-8>", "PON port number, 1-8"},
                               {"onu", "ONU commands"},
                               {"all", "Every ONT of the port"},
                               {"service-sla", "Service SLA profile of the ONT"},
                               {"profile-id", "Profile ID"},
                               {"<0-256>", "SLA profile ID, 0-256"},
                               {"<1-256>", "SLA profile ID, 1-256"},
                               {"profile-name", "Profile name"},
                               {"PROFILE-NAME", "Profile name, up to 16 characters"},
                               {"alarm-config", "Alarm settings of the ONT"},
                               {"alarm-profile", "Alarm profile"},
                               {"<1-50>", "Profile ID, 1-50"},
                               {"optical-alarm-profile", "Optical alarm profile of the ONT"},
                               {nullptr, nullptr}};

} // namespace

// The two tables are local to this source file; this object is the way the rest of the program
// reaches them.
const OnuFormSet onuvty::kProfileFormSet = form_set(kForms, kHelp);
