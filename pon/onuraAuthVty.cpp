// ONU authorisation commands of the PON interface node: add, confirm (one and all), modify,
// delete, cancel, description, deactivate and activate.
#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "core/eponDevError.h"
#include "core/storedText.h"
#include "platform/lyr/lyr_if.h"
#include "pon/onura.h"
#include "pon/onuraVtyInternal.h"
#include "pon/ponVty.h"
#include "profiles/lineProfile.h"
#include "profiles/srvProfile.h"

namespace {

constexpr uint32_t kWebCodeBase = 1200;

uint8_t port(cli_context *cli) {
    return epon_vty_port_id(cli);
}

enum Key { MAC, LOID, LOID_PWD };
enum Prof { NONE, FIXED, GROUPS };
enum Time { NO_TIME, TIME, OPT_TIME };

struct Parsed {
    uint16_t line = 0, srv = 0;
    uint8_t time_mode = ONURA_TIME_ALWAYS;
    uint32_t aging = 0;
};

// Profiles and time mode from argv[i..]; false after a printed refusal.
bool parse_tail(cli_context *cli, int argc, char **argv, int i, Prof prof, Parsed *p) {
    if (prof == FIXED && i + 1 < argc) {
        p->line = static_cast<uint16_t>(cli_arg_num(argv[i]));
        p->srv = static_cast<uint16_t>(cli_arg_num(argv[i + 1]));
        i += 2;
    } else if (prof == GROUPS && i + 3 < argc) {
        if (!onura_profile_group(cli, argv[i], argv[i + 1], true, &p->line)) return false;
        if (!onura_profile_group(cli, argv[i + 2], argv[i + 3], false, &p->srv)) return false;
        i += 4;
    }
    if (i < argc && argv[i][0]) {
        if (strcmp(argv[i], "once-aging") == 0 && i + 1 < argc) {
            p->time_mode = ONURA_TIME_ONCE_AGING;
            p->aging = cli_arg_num(argv[i + 1]) * 60;
        } else if (strcmp(argv[i], "once-no-aging") == 0) {
            p->time_mode = ONURA_TIME_ONCE_NO_AGE;
        }
    }
    return true;
}

// Key words from argv[i..] into the request; the next index, or -1 after a printed refusal.
int parse_key(cli_context *cli, char **argv, int i, Key key, bool check_mac, bool confirm,
              onu_auth_add_req *req) {
    if (key == MAC) {
        bool converted = l2_convert_ether_addr(argv[i], req->mac) == 0;
        if (check_mac && !converted) {
            cli_out(cli,
                    confirm ? "%% mac address invalid\n" : "%% Unable to translate mac address \n");
            return -1;
        }
        if (check_mac && !l2_is_valid_ether_addr(req->mac)) {
            cli_out(cli, confirm ? "%% Unable to translate mac address \n"
                                 : "%% Invalid mac address \n");
            return -1;
        }
        return i + 1;
    }
    if (!onura_copy_key(cli, argv[i], req->loid, sizeof(req->loid), "loid")) return -1;
    i++;
    if (key == LOID_PWD) {
        if (!onura_copy_key(cli, argv[i], req->password, sizeof(req->password), "pwd")) return -1;
        i++;
    }
    return i;
}

void print_error(cli_context *cli, uint32_t rc) {
    if (cli->origin == CLI_ORIGIN_WEB)
        cli_out(cli, "%d %s", static_cast<int>(rc + kWebCodeBase), gax_gpon_errorcode_print(rc));
    else
        cli_out(cli, "Error: %s", gax_gpon_errorcode_print(rc));
}

template <Key K, Prof P, Time T> int cmd_add(cli_context *cli, int argc, char **argv) {
    onu_auth_add_req req{};
    req.onu_id = static_cast<uint8_t>(cli_arg_num(argv[0]) - 1);
    req.key_type = static_cast<uint8_t>(K);
    int i = parse_key(cli, argv, 1, K, true, false, &req);
    // A refused key is a refused command, whichever front end typed it.
    if (i < 0) return 1;
    Parsed p;
    if (!parse_tail(cli, argc, argv, i, P, &p)) return 0;
    req.line_profile_id = p.line;
    req.srv_profile_id = p.srv;
    req.time_mode = p.time_mode;
    req.aging = p.aging;
    uint32_t rc = qel_epon_onura_onu_auth_add(0, port(cli), &req);
    if (rc != 0) print_error(cli, rc);
    return static_cast<int>(rc);
}

template <Key K, Prof P, Time T> int cmd_confirm(cli_context *cli, int argc, char **argv) {
    onu_auth_add_req req{};
    req.key_type = static_cast<uint8_t>(K);
    int i = parse_key(cli, argv, 0, K, true, true, &req);
    if (i < 0) return 1;
    Parsed p;
    if (!parse_tail(cli, argc, argv, i, P, &p)) return 0;
    req.line_profile_id = p.line;
    req.srv_profile_id = p.srv;
    req.time_mode = p.time_mode;
    req.aging = p.aging;
    uint8_t port_id = port(cli);
    uint32_t rc = qel_epon_onura_onu_auth_confirm(0, port_id, &req);
    if (rc != 0)
        cli_out(cli, "Error: %s", gax_gpon_errorcode_print(rc));
    else
        cli_out(cli, "  Add interface p%d ONU %d successfully.", port_id + 1, req.onu_id + 1);
    return 0;
}

template <Key K, Prof P, Time T> int cmd_confirm_all(cli_context *cli, int argc, char **argv) {
    onu_confirm_all_req req{};
    req.key_type = static_cast<uint8_t>(K);
    Parsed p;
    if (!parse_tail(cli, argc, argv, 0, P, &p)) return 0;
    req.line_profile_id = p.line;
    req.srv_profile_id = p.srv;
    req.time_mode = p.time_mode;
    req.aging = p.aging;
    uint32_t rc = qel_epon_onura_onu_auth_confirm_all(0, port(cli), &req);
    if (rc != 0)
        cli_out(cli, "Error: %s", gax_gpon_errorcode_print(rc));
    else
        cli_out(cli, "  Number of ONTs that can be added: %d, success: %d",
                static_cast<int>(req.authorised + req.left_over), static_cast<int>(req.authorised));
    return 0;
}

// The group's words come in the order typed; the keywords tell the two members apart.
int cmd_modify_profile(cli_context *cli, int argc, char **argv) {
    onu_auth_profile_req req{};
    req.onu_id = static_cast<uint8_t>(cli_arg_num(argv[0]) - 1);
    for (int i = 1; i + 1 < argc; i += 2) {
        bool line = strncmp(argv[i], "ont-line", 8) == 0;
        uint16_t id = 0;
        if (!onura_profile_group(cli, argv[i], argv[i + 1], line, &id)) return 0;
        if (line) {
            req.change_line = 1;
            req.line_profile_id = id;
        } else {
            req.change_srv = 1;
            req.srv_profile_id = id;
        }
    }
    uint32_t rc = qel_epon_onura_onu_auth_modify_profile(0, port(cli), &req);
    if (rc != 0) cli_out(cli, "Error: %s", gax_gpon_errorcode_print(rc));
    return 0;
}

// The choice gives its keyword and its key; the password form's keywords give no entry.
template <bool Pwd> int cmd_modify_key(cli_context *cli, int, char **argv) {
    onu_auth_add_req req{};
    req.onu_id = static_cast<uint8_t>(cli_arg_num(argv[0]) - 1);
    Key key = Pwd ? LOID_PWD : (argv[1][0] == 'm' ? MAC : LOID);
    req.key_type = static_cast<uint8_t>(key);
    if (parse_key(cli, argv, Pwd ? 1 : 2, key, true, false, &req) < 0) return 1;
    uint32_t rc = qel_epon_onura_onu_auth_modify_auth_key(0, port(cli), &req);
    if (rc != 0) cli_out(cli, "Error: %s", gax_gpon_errorcode_print(rc));
    return 0;
}

int cmd_delete(cli_context *cli, int, char **argv) {
    uint32_t rc =
        qel_epon_onura_onu_auth_del(0, port(cli), static_cast<uint8_t>(cli_arg_num(argv[0]) - 1));
    if (rc != 0) cli_out(cli, "%s", gax_gpon_errorcode_print(rc));
    return 0;
}

int cmd_delete_all(cli_context *cli, int, char **) {
    uint32_t deleted = 0, failed = 0;
    qel_epon_onura_onu_auth_del_all(0, port(cli), &deleted, &failed);
    cli_out(cli, "  Number of ONTs that can be delete: %d, success: %d",
            static_cast<int>(deleted + failed), static_cast<int>(deleted));
    return 0;
}

int cmd_cancel(cli_context *cli, int, char **argv) {
    uint8_t mac[6];
    if (l2_convert_ether_addr(argv[0], mac) != 0 || !l2_is_valid_ether_addr(mac)) {
        cli_out(cli, "%% Unable to translate mac address \n");
        return 1;
    }
    uint32_t rc = qel_epon_onura_autofind_del_by_mac(0, port(cli), mac);
    if (rc != 0) cli_out(cli, "%s", gax_gpon_errorcode_print(rc));
    return 0;
}

int cmd_cancel_all(cli_context *cli, int, char **) {
    uint32_t deleted = 0, failed = 0;
    qel_epon_onura_autofind_del_all(0, port(cli), &deleted, &failed);
    cli_out(cli, "  Number of ONTs that can be cancel: %d, success: %d",
            static_cast<int>(deleted + failed), static_cast<int>(deleted));
    return 0;
}

int cmd_description(cli_context *cli, int, char **argv) {
    size_t len = strlen(argv[1]);
    if (len >= 65) {
        cli_out(cli, "ErrorThe length of ont description is %d, exceed limit\n\r",
                static_cast<int>(len));
        return 1;
    }
    // The reader hands over one word without control bytes; other callers must do the same.
    if (!stored_text_ok(STORED_TEXT_DESCRIPTION, argv[1])) {
        cli_out(cli, "%% Invalid ont description.\n");
        return 1;
    }
    uint32_t rc = qel_epon_onura_onu_auth_desc_set(
        0, port(cli), static_cast<uint8_t>(cli_arg_num(argv[0]) - 1), argv[1]);
    if (rc != 0) cli_out(cli, "%s", gax_gpon_errorcode_print(rc));
    return 0;
}

template <uint32_t Flag> int cmd_deactivate(cli_context *cli, int, char **argv) {
    uint32_t rc =
        qel_epon_onura_onu_auth_deactive_set(0, port(cli), cli_arg_num(argv[0]) - 1, Flag);
    if (rc != 0) cli_out(cli, "%s", gax_gpon_errorcode_print(rc));
    return 0;
}

template <uint32_t Flag> int cmd_deactivate_all(cli_context *cli, int, char **) {
    uint32_t done = 0, failed = 0;
    qel_epon_onura_onu_auth_deactive_set_all(0, port(cli), Flag, &done, &failed);
    cli_out(cli,
            Flag ? "Number of ONTs that can be deactivated: %d, success: %d"
                 : "Number of ONTs that can be activated: %d, success: %d",
            static_cast<int>(done + failed), static_cast<int>(done));
    return 0;
}

#define TIME_GRAMMAR "(always | once-no-aging | once-aging <1-10080>)"
#define PROF_IDS     "ont-lineprofile-id <0-512> ont-srvprofile-id <0-512>"
#define PROF_GROUPS                                                                                \
    "(ont-lineprofile-id <0-512> | ont-lineprofile-name PROFILE-NAME) (ont-srvprofile-id "         \
    "<0-512>| ont-srvprofile-name PROFILE-NAME)"

// The help texts of the grammar pieces above, word for word.
#define TIME_HELP                                                                                  \
    "Authorise for good", "Authorise once, without aging", "Authorise once, aging after a time",   \
        "Aging time in minutes, 1-10080"
#define PROF_IDS_HELP                                                                              \
    "Line profile given by number", "Line profile number, 0-512",                                  \
        "Service profile given by number", "Service profile number, 0-512"
#define PROF_GROUPS_HELP                                                                           \
    "Line profile given by number", "Line profile number, 0-512", "Line profile given by name",    \
        "Line profile name, up to 16 characters", "Service profile given by number",               \
        "Service profile number, 0-512", "Service profile given by name",                          \
        "Service profile name, up to 16 characters"

const cli_decl kActivationDecls[] = {
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont activate all",
     .handler = cmd_deactivate_all<0>,
     .help = {"ONT commands", "Activate a deactivated ONT", "Every authorised ONT of the port"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont activate <1-64>",
     .handler = cmd_deactivate<0>,
     .help = {"ONT commands", "Activate a deactivated ONT", "ONT ID, 1-64"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont deactivate all",
     .handler = cmd_deactivate_all<1>,
     .help = {"ONT commands", "Deactivate an authorised ONT", "Every authorised ONT of the port"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont deactivate <1-64>",
     .handler = cmd_deactivate<1>,
     .help = {"ONT commands", "Deactivate an authorised ONT", "ONT ID, 1-64"}},
};

const cli_decl kAutoFindListDecls[] = {
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont cancel all",
     .handler = cmd_cancel_all,
     .help = {"ONT commands", "Remove an auto-found ONT from the auto-find list",
              "Every auto-found ONT of the port"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont cancel MAC",
     .handler = cmd_cancel,
     .help = {"ONT commands", "Remove an auto-found ONT from the auto-find list",
              "MAC address, HHHH.HHHH.HHHH"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont description <1-64> DESCRIPTION",
     .handler = cmd_description,
     .help = {"ONT commands", "Description of the ONT", "ONT ID, 1-64",
              "Description, up to 64 characters"}},
};

const cli_decl kAddDecls[] = {
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont delete all",
     .handler = cmd_delete_all,
     .help = {"ONT commands", "Delete an authorised ONT", "Every authorised ONT of the port"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont delete <1-64>",
     .handler = cmd_delete,
     .help = {"ONT commands", "Delete an authorised ONT", "ONT ID, 1-64"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont add <1-64> mac-auth MAC",
     .handler = cmd_add<MAC, NONE, NO_TIME>,
     .help = {"ONT commands", "Add an authorised ONT", "ONT ID, 1-64",
              "Authenticate by MAC address", "MAC address, HHHH.HHHH.HHHH"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont add <1-64> mac-auth MAC " PROF_IDS " " TIME_GRAMMAR,
     .handler = cmd_add<MAC, FIXED, TIME>,
     .help = {"ONT commands", "Add an authorised ONT", "ONT ID, 1-64",
              "Authenticate by MAC address", "MAC address, HHHH.HHHH.HHHH", PROF_IDS_HELP,
              TIME_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont add <1-64> loid-auth LOID",
     .handler = cmd_add<LOID, NONE, NO_TIME>,
     .help = {"ONT commands", "Add an authorised ONT", "ONT ID, 1-64", "Authenticate by LOID",
              "LOID, up to 24 characters"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont add <1-64> loid-auth LOID " PROF_IDS " " TIME_GRAMMAR,
     .handler = cmd_add<LOID, FIXED, TIME>,
     .help = {"ONT commands", "Add an authorised ONT", "ONT ID, 1-64", "Authenticate by LOID",
              "LOID, up to 24 characters", PROF_IDS_HELP, TIME_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont add <1-64> loid-auth LOID password-auth PASSWORD",
     .handler = cmd_add<LOID_PWD, NONE, NO_TIME>,
     .help = {"ONT commands", "Add an authorised ONT", "ONT ID, 1-64", "Authenticate by LOID",
              "LOID, up to 24 characters", "Authenticate by LOID and password",
              "Password of the LOID, up to 12 characters"}},
};

const cli_decl kConfirmDecls[] = {
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont add <1-64> loid-auth LOID password-auth PASSWORD " PROF_IDS
                " (always | once-no-aging | once-aging <1-10080>|)",
     .handler = cmd_add<LOID_PWD, FIXED, OPT_TIME>,
     .help = {"ONT commands", "Add an authorised ONT", "ONT ID, 1-64", "Authenticate by LOID",
              "LOID, up to 24 characters", "Authenticate by LOID and password",
              "Password of the LOID, up to 12 characters", PROF_IDS_HELP, TIME_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont add <1-64> mac-auth MAC " PROF_IDS,
     .handler = cmd_add<MAC, FIXED, NO_TIME>,
     .help = {"ONT commands", "Add an authorised ONT", "ONT ID, 1-64",
              "Authenticate by MAC address", "MAC address, HHHH.HHHH.HHHH", PROF_IDS_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont add <1-64> loid-auth LOID " PROF_IDS,
     .handler = cmd_add<LOID, FIXED, NO_TIME>,
     .help = {"ONT commands", "Add an authorised ONT", "ONT ID, 1-64", "Authenticate by LOID",
              "LOID, up to 24 characters", PROF_IDS_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm mac-auth MAC",
     .handler = cmd_confirm<MAC, NONE, NO_TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Authenticate by MAC address",
              "MAC address, HHHH.HHHH.HHHH"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm mac-auth MAC " PROF_IDS " " TIME_GRAMMAR,
     .handler = cmd_confirm<MAC, FIXED, TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Authenticate by MAC address",
              "MAC address, HHHH.HHHH.HHHH", PROF_IDS_HELP, TIME_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm loid-auth LOID",
     .handler = cmd_confirm<LOID, NONE, NO_TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Authenticate by LOID",
              "LOID, up to 24 characters"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm loid-auth LOID " PROF_GROUPS " " TIME_GRAMMAR,
     .handler = cmd_confirm<LOID, GROUPS, TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Authenticate by LOID",
              "LOID, up to 24 characters", PROF_GROUPS_HELP, TIME_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm loid-auth LOID password-auth PASSWORD",
     .handler = cmd_confirm<LOID_PWD, NONE, NO_TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Authenticate by LOID",
              "LOID, up to 24 characters", "Authenticate by LOID and password",
              "Password of the LOID, up to 12 characters"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm loid-auth LOID password-auth PASSWORD " PROF_GROUPS " " TIME_GRAMMAR,
     .handler = cmd_confirm<LOID_PWD, GROUPS, TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Authenticate by LOID",
              "LOID, up to 24 characters", "Authenticate by LOID and password",
              "Password of the LOID, up to 12 characters", PROF_GROUPS_HELP, TIME_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm mac-auth MAC " PROF_GROUPS,
     .handler = cmd_confirm<MAC, GROUPS, NO_TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Authenticate by MAC address",
              "MAC address, HHHH.HHHH.HHHH", PROF_GROUPS_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm loid-auth LOID " PROF_GROUPS,
     .handler = cmd_confirm<LOID, GROUPS, NO_TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Authenticate by LOID",
              "LOID, up to 24 characters", PROF_GROUPS_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm loid-auth LOID password-auth PASSWORD " PROF_GROUPS,
     .handler = cmd_confirm<LOID_PWD, GROUPS, NO_TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Authenticate by LOID",
              "LOID, up to 24 characters", "Authenticate by LOID and password",
              "Password of the LOID, up to 12 characters", PROF_GROUPS_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm all mac-auth",
     .handler = cmd_confirm_all<MAC, NONE, NO_TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Every auto-found ONT",
              "Authenticate by MAC address"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm all mac-auth " PROF_GROUPS " " TIME_GRAMMAR,
     .handler = cmd_confirm_all<MAC, GROUPS, TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Every auto-found ONT",
              "Authenticate by MAC address", PROF_GROUPS_HELP, TIME_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm all loid-auth",
     .handler = cmd_confirm_all<LOID, NONE, NO_TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Every auto-found ONT",
              "Authenticate by LOID"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm all loid-auth " PROF_GROUPS " " TIME_GRAMMAR,
     .handler = cmd_confirm_all<LOID, GROUPS, TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Every auto-found ONT",
              "Authenticate by LOID", PROF_GROUPS_HELP, TIME_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm all loid-auth password-auth",
     .handler = cmd_confirm_all<LOID_PWD, NONE, NO_TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Every auto-found ONT",
              "Authenticate by LOID", "Authenticate by LOID and password"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm all loid-auth password-auth " PROF_GROUPS "  " TIME_GRAMMAR,
     .handler = cmd_confirm_all<LOID_PWD, GROUPS, TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Every auto-found ONT",
              "Authenticate by LOID", "Authenticate by LOID and password", PROF_GROUPS_HELP,
              TIME_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm all mac-auth " PROF_GROUPS,
     .handler = cmd_confirm_all<MAC, GROUPS, NO_TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Every auto-found ONT",
              "Authenticate by MAC address", PROF_GROUPS_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm all loid-auth " PROF_GROUPS,
     .handler = cmd_confirm_all<LOID, GROUPS, NO_TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Every auto-found ONT",
              "Authenticate by LOID", PROF_GROUPS_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont confirm all loid-auth password-auth " PROF_GROUPS,
     .handler = cmd_confirm_all<LOID_PWD, GROUPS, NO_TIME>,
     .help = {"ONT commands", "Authorise an auto-found ONT", "Every auto-found ONT",
              "Authenticate by LOID", "Authenticate by LOID and password", PROF_GROUPS_HELP}},
};

const cli_decl kModifyDecls[] = {
    {.node = INTERFACE_EPON_MODE,
     .grammar =
         "ont modify <1-64> {(ont-lineprofile-id <0-512> | ont-lineprofile-name PROFILE-NAME) | "
         "(ont-srvprofile-id <0-512> | ont-srvprofile-name PROFILE-NAME)}",
     .handler = cmd_modify_profile,
     .help = {"ONT commands", "Change an authorised ONT", "ONT ID, 1-64", PROF_GROUPS_HELP}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont modify <1-64> auth-type (mac-auth MAC | loid-auth LOID)",
     .handler = cmd_modify_key<false>,
     .help = {"ONT commands", "Change an authorised ONT", "ONT ID, 1-64",
              "Authentication key of the ONT", "Authenticate by MAC address",
              "MAC address, HHHH.HHHH.HHHH", "Authenticate by LOID", "LOID, up to 24 characters"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont modify <1-64> auth-type loid-auth LOID password-auth PASSWORD",
     .handler = cmd_modify_key<true>,
     .help = {"ONT commands", "Change an authorised ONT", "ONT ID, 1-64",
              "Authentication key of the ONT", "Authenticate by LOID", "LOID, up to 24 characters",
              "Authenticate by LOID and password", "Password of the LOID, up to 12 characters"}},
};

} // namespace

bool onura_copy_key(cli_context *cli, const char *text, uint8_t *field, size_t size,
                    const char *what) {
    stored_text_kind kind = strcmp(what, "pwd") == 0 ? STORED_TEXT_PASSWORD : STORED_TEXT_LOID;
    size_t len = strlen(text);
    // The key is saved as one word of the add command: it must read back as typed.
    if (len > size || stored_text_check(kind, text, len) != STORED_TEXT_OK) {
        cli_out(cli, "  Error, check inputauth_cfg_info.%s parameter value error, aborting%s", what,
                "\r\n");
        return false;
    }
    memset(field, 0, size);
    memcpy(field, text, len);
    return true;
}

void onura_auth_cmd_install(cli_tree *t, int stage) {
    static const std::span<const cli_decl> kStages[] = {kActivationDecls, kAutoFindListDecls,
                                                        kAddDecls, kConfirmDecls};
    cli_install_decls(t, kStages[stage >= 0 && stage < 3 ? stage : 3]);
}

void onura_modify_cmd_install(cli_tree *t) {
    cli_install_decls(t, kModifyDecls);
}

bool onura_profile_group(cli_context *cli, const char *kw, const char *val, bool line,
                         uint16_t *id) {
    const char *kind = strstr(kw, "profile-");
    if (!kind || kind[8] != 'n') {
        *id = static_cast<uint16_t>(cli_arg_num(val));
        return true;
    }
    const char *what = line ? "line" : "service";
    if (strlen(val) >= 17) {
        cli_out(cli, "Error: The length of the %s profile name exceed limit.\n\r", what);
        return false;
    }
    // The stores answer a found name with their "already exists" code.
    const app_return_code found = line ? 59 : 53, absent = line ? 60 : 54;
    app_return_code rc = line ? gax_gpon_lineprofile_find_by_name(val, id)
                              : gax_gpon_srvprofile_find_by_name(val, id);
    if (rc == found) return true;
    if (rc == absent)
        cli_out(cli, "Error: The %s profile %s does not exist.%s", what, val, "\r\n");
    else
        cli_out(cli, "Error: %s", gax_gpon_errorcode_print(rc));
    return false;
}
