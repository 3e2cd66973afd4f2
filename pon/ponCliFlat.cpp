// The flat "epon port" commands of the configure node: PON port settings over port lists and
// ONU admission, naming the PON port (and ONU) by number.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/eponDevError.h"
#include "core/utilities.h"
#include "onu/onucfg.h"
#include "pon/onura.h"
#include "pon/onuraVtyInternal.h"
#include "pon/ponCliFlat.h"
#include "pon/ponVtyInternal.h"
#include "pon/poncfg.h"
#include "sdk/link/link.h"

// Turns typed configure-node commands into calls on the PON port, ONU admission and ONU
// configuration functions. pon_cli_init hands two command tables to the command tree; a matched
// line reaches its handler, which finds the parameters as strings in argv, converts one-based
// port, ONU and UNI numbers to zero-based ones, fills a request and makes the call with slot 0
// where a slot is wanted. Failures are printed on the session, often with the text err() gives for
// the code. Between commands these handlers keep no state of their own but this debug flag, which
// cmd_debug_code_log sets.
uint32_t uc_debug_flag = 0;

namespace {

// Used by cmd_encrypt when neither the command nor the port's stored settings give a period, that
// is when both are 0.
constexpr uint32_t kDefaultKeyExchangeTime = 100;
// Handler result for a policy rule whose text fails the checks made here; a rule refused by the
// admission call itself goes through policy_error and ends in 0.
constexpr int kRefused = 6;

// Operators count ports, ONUs and UNIs from 1 and the calls below count from 0, so "8" becomes 7.
// A 0 would wrap to 255; the ranges in the grammars start at 1 and keep it out.
uint8_t port_of(const char *s) {
    return static_cast<uint8_t>(cli_arg_num(s) - 1);
}
const char *err(uint32_t rc) {
    return gax_gpon_errorcode_print(rc);
}

// Reads "AA:BB:CC:DD:EE:FF"; false after the command's own message for too few fields or a
// field above 255.
bool read_mac(cli_context *cli, const char *text, uint8_t mac[6], const char *name) {
    unsigned v[6];
    // sscanf returns the number of fields converted, or a negative value for empty text, so a
    // short address such as "00:11:22" and an empty one both fall below 6. v holds full unsigned
    // ints because that is what %x stores.
    if (sscanf(text, "%02x:%02x:%02x:%02x:%02x:%02x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) <
        6) {
        cli_out(cli, "  Error, input%s parameter error, aborting%s", name, "\r\n");
        return false;
    }
    for (int i = 0; i < 6; i++) {
        // Two hexadecimal digits cannot exceed 255, but %x also accepts a sign: a field typed "-1"
        // arrives as the largest unsigned value and is refused here rather than being cut to FF.
        if (v[i] > 255) {
            cli_out(cli, "  Error, check input%s parameter value error, aborting%s", name, "\r\n");
            return false;
        }
        // Bytes are stored one at a time as they pass, so after a refusal mac may already hold the
        // leading ones; callers must drop it on false.
        mac[i] = static_cast<uint8_t>(v[i]);
    }
    return true;
}

// PON ports of a port list in ascending order; false after the list error.
bool port_list(cli_context *cli, const char *text, uint32_t ids[8], uint32_t &count) {
    // The conversion is passed the same 8 that sizes ids, so the two must change together. The
    // numbers stored are one-based; callers take 1 off before using them as ports.
    if (gax_str_2_id_array(text, ids, 8, 1, 8, &count) != 0) {
        cli_out(cli, "  Error: Bad port list.\r\n");
        return false;
    }
    return true;
}

// Runs apply once for each listed port, handing it the zero-based port. A non-zero result is
// printed and the loop goes on, so one failing port does not hold back those after it. The result
// is 0 even then, and a list that cannot be parsed reaches no port.
template <typename F> int each_port(cli_context *cli, const char *list, F &&apply) {
    uint32_t ids[8], count = 0;
    if (!port_list(cli, list, ids, count)) return 0;
    for (uint32_t i = 0; i < count; i++)
        if (apply(static_cast<uint8_t>(ids[i] - 1), i + 1) != 0)
            cli_out(cli, "  Configure port %d error.\r\n", static_cast<int>(i + 1));
    return 0;
}

// The command speaks of traffic between ONUs and the setting of isolation, so the sense is turned
// round: "enable" gives isolate 0 and "disable" gives 1. The first letter is enough because the
// grammar offers just these two words.
int cmd_p2p(cli_context *cli, int, char **argv) {
    uint8_t isolate = argv[1][0] == 'e' ? 0 : 1;
    return each_port(cli, argv[0], [&](uint8_t port, uint32_t) {
        return qel_epon_poncfg_port_isolate_set(port, isolate);
    });
}

// No inversion here, unlike cmd_p2p: "disable" gives 0 and "enable" gives 1.
int cmd_dying_gasp(cli_context *cli, int, char **argv) {
    uint8_t on = argv[1][0] == 'd' ? 0 : 1;
    return each_port(cli, argv[0], [&](uint8_t port, uint32_t) {
        return qel_epon_poncfg_port_alarm_dg_set(port, on);
    });
}

// Switches encryption off by a read followed by a write, since mode and key exchange period are
// set in one call and the stored period would otherwise be overwritten.
int cmd_encrypt_disable(cli_context *cli, int, char **argv) {
    return each_port(cli, argv[0], [&](uint8_t port, uint32_t) -> uint32_t {
        uint8_t mode = 0;
        uint32_t time = 0;
        // Without the current period there is nothing to write back, so a failed read leaves the
        // port as it is and its code goes to each_port as the failure.
        if (uint32_t rc = qel_epon_poncfg_port_encrypt_get(port, &mode, &time)) return rc;
        return qel_epon_poncfg_port_encrypt_set(port, PON_ENCRYPT_DISABLE, time);
    });
}

// The group's words come in the order typed: "mode" and its word, "key-exchange-time" and its
// number.
int cmd_encrypt(cli_context *cli, int argc, char **argv) {
    // 0 stands for "not given" in both. The grammar's period starts at 1, and the two mode
    // constants assigned below must stay non-zero for this to hold.
    uint32_t mode = 0, time = 0;
    // Starts after the port list in argv[0] and steps over pairs of keyword and value; the bound
    // keeps argv[i + 1] inside the array. "key-exchange-time 60 mode aes-128" arrives with argc 5,
    // so its pairs begin at 1 and 3.
    for (int i = 1; i + 1 < argc; i += 2) {
        // 'm' can only be "mode", as the other keyword begins with 'k'; in the same way 'a' tells
        // aes-128 from triple-churning.
        if (argv[i][0] == 'm')
            mode = argv[i + 1][0] == 'a' ? PON_ENCRYPT_AES128 : PON_ENCRYPT_TRIPLE_CHURNING;
        else
            time = cli_arg_num(argv[i + 1]);
    }
    // Not run through each_port, which has one message for every failure, whereas a port with
    // encryption off gets a message of its own here.
    uint32_t ids[8], count = 0;
    if (!port_list(cli, argv[0], ids, count)) return 0;
    for (uint32_t i = 0; i < count; i++) {
        uint8_t port = static_cast<uint8_t>(ids[i] - 1);
        int pos = static_cast<int>(i + 1);
        uint8_t cur_mode = 0;
        uint32_t cur_time = 0;
        // Read before writing, because whatever the command leaves out is filled from the port's
        // stored settings. A port that cannot be read is passed over and the next one still gets
        // its turn.
        if (qel_epon_poncfg_port_encrypt_get(port, &cur_mode, &cur_time) != 0) {
            cli_out(cli, "  Configure port %d error.\r\n", pos);
            continue;
        }
        // A period alone cannot switch encryption on: with the stored mode at 0 there is no cipher
        // to keep, so the port is passed over. A command that names a mode does not meet this
        // test.
        if (mode == 0 && cur_mode == 0) {
            cli_out(cli, "  Error: PON %d current encrypt mode is disable.\r\n", pos);
            continue;
        }
        // The typed period comes first, then the stored one, then the default. "mode aes-128" on a
        // port with a stored period of 60 keeps 60, and on a port with 0 it writes 100.
        uint32_t t = time ? time : cur_time ? cur_time : kDefaultKeyExchangeTime;
        if (qel_epon_poncfg_port_encrypt_set(port, mode ? mode : cur_mode, t) != 0)
            cli_out(cli, "  Configure port %d error.\r\n", pos);
    }
    return 0;
}

int cmd_auto_detect(cli_context *cli, int, char **argv) {
    uint8_t port = port_of(argv[0]);
    // Two characters are enough, as "off" differs from "on" at the second one.
    uint8_t want = strncmp(argv[1], "on", 2) == 0 ? 1 : 0, cur = 0;
    // A request for the state already in force is answered with the text of code 8 and nothing is
    // written. If the read fails, the comparison is not reached and the switch is set anyway.
    if (gax_gpon_poncfg_auto_measure_switch_get(port, &cur) == 0 && cur == want) {
        cli_out_line(cli, "%s", err(8));
        return 0;
    }
    gax_gpon_poncfg_auto_measure_switch_set(port, want);
    return 0;
}

// Starts the routine for one port and returns 0 whatever came of it; nothing is printed here, so
// the session parameter stays unnamed.
int cmd_manual_detect(cli_context *, int, char **argv) {
    qel_epon_poncfg_manual_detect_routine(port_of(argv[0]));
    return 0;
}

// Changes OAM debugging alone. uc_debug_flag keeps its value, so the two can differ even after
// cmd_debug_code_log has set them together.
int cmd_debug_oam_log(cli_context *, int, char **argv) {
    cs_ctc_oam_debug_set(argv[0][0] == 'e' ? 1 : 0);
    return 0;
}

// The whole word against the whole code; the code is never printed or logged.
int cmd_debug_code_log(cli_context *cli, int, char **argv) {
    // Checked before anything is changed, so a wrong code leaves both debug switches as they were.
    if (!epon_debug_access_code_ok(argv[0])) {
        cli_out_line(cli, "Error: password error!!\r\n");
        return 0;
    }
    uint8_t on = argv[1][0] == 'e' ? 1 : 0;
    // One word drives both switches, so uc_debug_flag and the OAM debug setting agree when this
    // command is done.
    uc_debug_flag = on;
    cs_ctc_oam_debug_set(on);
    return 0;
}

// Admission.

int cmd_add_mac(cli_context *cli, int, char **argv) {
    onu_auth_add_req req{};
    // req is zeroed first, which leaves the fields a MAC entry does not fill at 0. A malformed
    // address ends the command with 0 before any call, whereas a refusal by the admission call
    // further down gives 1.
    if (!read_mac(cli, argv[2], req.mac, "mac")) return 0;
    req.onu_id = port_of(argv[1]);
    req.key_type = ONURA_KEY_MAC;
    if (uint32_t rc = qel_epon_onura_onu_auth_add(0, port_of(argv[0]), &req)) {
        cli_out(cli, "Error: %s", err(rc));
        return 1;
    }
    return 0;
}

// "add loid-auth LOID", with "password-auth PASSWORD" or the two profile ids.
int cmd_add_loid(cli_context *cli, int argc, char **argv) {
    // Serves three grammars that are told apart by argc: 3 is a bare LOID, 4 adds a password, 5
    // adds the line and service profile numbers. Fixed words such as "loid-auth" take no place in
    // argv.
    onu_auth_add_req req{};
    req.onu_id = port_of(argv[1]);
    req.key_type = ONURA_KEY_LOID;
    req.time_mode = ONURA_TIME_ALWAYS;
    // onura_copy_key prints its own refusal, so the handler just returns. The limit passed is the
    // size of the destination field, so it follows the structure if that changes.
    if (!onura_copy_key(cli, argv[2], req.loid, sizeof req.loid, "loid")) return 0;
    if (argc == 4) {
        // Replaces the key type set above, so that the password copied next goes with a key type
        // that includes it.
        req.key_type = ONURA_KEY_LOID_PWD;
        if (!onura_copy_key(cli, argv[3], req.password, sizeof req.password, "pwd")) return 0;
    } else if (argc >= 5) {
        // The grammar limits these to 1-512 and 0-512, so the 16-bit fields lose nothing. In the
        // other two forms both ids stay 0 from the zeroed request.
        req.line_profile_id = static_cast<uint16_t>(cli_arg_num(argv[3]));
        req.srv_profile_id = static_cast<uint16_t>(cli_arg_num(argv[4]));
    }
    if (uint32_t rc = qel_epon_onura_onu_auth_add(0, port_of(argv[0]), &req))
        cli_out(cli, "Error: %s", err(rc));
    return 0;
}

// Shared end of the two single-ONU confirm commands: they fill in the key, this makes the call and
// reports. Success and refusal both give 0, so the printed text is what tells them apart.
int confirm(cli_context *cli, uint8_t port, onu_auth_add_req &req) {
    if (uint32_t rc = qel_epon_onura_onu_auth_confirm(0, port, &req)) {
        cli_out(cli, "Error: %s", err(rc));
        return 0;
    }
    // Both callers leave onu_id at 0, so an ONU number above 1 in this message can only have been
    // put into req by the confirm call. Port and ONU are shown counted from 1 again.
    cli_out(cli, "  Add interface p%d ONU %d successfully.", port + 1, req.onu_id + 1);
    return 0;
}

int cmd_confirm_mac(cli_context *cli, int, char **argv) {
    onu_auth_add_req req{};
    // The last argument is just the name that read_mac puts into its messages, directly after the
    // word "input".
    if (!read_mac(cli, argv[1], req.mac, "auth_cfg_info.mac")) return 0;
    req.key_type = ONURA_KEY_MAC;
    return confirm(cli, port_of(argv[0]), req);
}

int cmd_confirm_loid(cli_context *cli, int argc, char **argv) {
    onu_auth_add_req req{};
    // argc is 2 for the LOID alone and 3 with a password. The password copy below repeats the test
    // before it touches argv[2], which the short form does not supply.
    req.key_type = argc >= 3 ? ONURA_KEY_LOID_PWD : ONURA_KEY_LOID;
    if (!onura_copy_key(cli, argv[1], req.loid, sizeof req.loid, "loid")) return 0;
    if (argc >= 3 && !onura_copy_key(cli, argv[2], req.password, sizeof req.password, "pwd"))
        return 0;
    return confirm(cli, port_of(argv[0]), req);
}

// One body for the three "confirm all" commands, which differ in key type alone. req works both
// ways: it takes the key type and time mode in and is read afterwards for the two counts.
int confirm_all(cli_context *cli, const char *port, uint8_t key) {
    onu_confirm_all_req req{};
    req.key_type = key;
    req.time_mode = ONURA_TIME_ALWAYS;
    if (uint32_t rc = qel_epon_onura_onu_auth_confirm_all(0, port_of(port), &req)) {
        cli_out(cli, "Error: %s", err(rc));
        return 0;
    }
    // The total is added up here from the two counts: 3 authorised and 2 left over print as 5 that
    // can be added and 3 successes.
    cli_out(cli, "  Number of ONTs that can be added: %d, success: %d",
            static_cast<int>(req.authorised + req.left_over), static_cast<int>(req.authorised));
    return 0;
}
// The words after "all" are fixed, so argv holds the port and nothing else; the key type has to
// come from which handler the grammar row names.
int cmd_confirm_all_mac(cli_context *cli, int, char **argv) {
    return confirm_all(cli, argv[0], ONURA_KEY_MAC);
}
int cmd_confirm_all_loid(cli_context *cli, int, char **argv) {
    return confirm_all(cli, argv[0], ONURA_KEY_LOID);
}
// No password is typed for this form either; it differs from cmd_confirm_all_loid in the key type
// it passes.
int cmd_confirm_all_loid_pwd(cli_context *cli, int, char **argv) {
    return confirm_all(cli, argv[0], ONURA_KEY_LOID_PWD);
}

// The call sets the deactivated state, so activating means passing flag 0. The ONU number goes
// through port_of as well: ONU 64 becomes 63.
int cmd_activate(cli_context *cli, int, char **argv) {
    if (uint32_t rc =
            qel_epon_onura_onu_auth_deactive_set(0, port_of(argv[0]), port_of(argv[1]), 0))
        cli_out(cli, "%s", err(rc));
    return 0;
}

int cmd_activate_all(cli_context *cli, int, char **argv) {
    uint32_t done = 0, failed = 0;
    // Flag 0 activates, as in cmd_activate. The report rests on the two counts, which start at 0:
    // 5 done and 1 failed print as 6 that can be activated and 5 successes.
    qel_epon_onura_onu_auth_deactive_set_all(0, port_of(argv[0]), 0, &done, &failed);
    cli_out(cli, "Number of ONTs that can be activated: %d, success: %d",
            static_cast<int>(done + failed), static_cast<int>(done));
    return 0;
}

int cmd_autofind(cli_context *cli, int, char **argv) {
    // Compared as a whole word; anything other than "enable" counts as off, which the grammar
    // limits to "disable".
    uint32_t on = strcmp(argv[1], "enable") == 0 ? 1 : 0;
    if (uint32_t rc = qel_epon_onura_autofind_port_sw_set(0, port_of(argv[0]), on))
        cli_out(cli, "%s", err(rc));
    return 0;
}

// The aging time belongs to the whole system, so no port is passed; the grammar holds the value to
// 100-300 seconds.
int cmd_autofind_timeout(cli_context *cli, int, char **argv) {
    if (uint32_t rc = qel_epon_onura_autofind_aging_set(cli_arg_num(argv[0])))
        cli_out(cli, "%s", err(rc));
    return 0;
}

int cmd_authmode(cli_context *cli, int, char **argv) {
    static const struct {
        const char *word;
        uint32_t mode;
    } words[] = {{"mac-or-loid-password", 2},
                 {"loid", 3},
                 {"mac-or-loid", 4},
                 {"mac", 5},
                 {"all", 6},
                 {"adaptive", 0},
                 {"loid-password", 1}};
    // Starts at the value of "all", which therefore also applies if no word matches. The words are
    // compared in full because "mac" and "loid" are also the beginnings of longer modes in the
    // table.
    uint32_t mode = 6;
    for (auto &w : words)
        if (strcmp(argv[1], w.word) == 0) mode = w.mode;
    uint32_t rc = qel_epon_onura_set_port_auth_mode(0, port_of(argv[0]), mode);
    // A command that came from the web gets no text here; on other sessions the reason is printed.
    // The result is 0 in both cases.
    if (rc != 0 && cli->origin != CLI_ORIGIN_WEB) cli_out(cli, "%s", err(rc));
    return 0;
}

// Any failure prints the same fixed sentence, whatever the code. Port and ONU are both converted
// from one-based numbers.
int cmd_description(cli_context *cli, int, char **argv) {
    if (qel_epon_onura_onu_auth_desc_set(0, port_of(argv[0]), port_of(argv[1]), argv[2]) != 0)
        cli_out(cli, "Error to set onu description\r\n");
    return 0;
}

int cmd_blacklist_add(cli_context *cli, int, char **argv) {
    uint8_t mac[6];
    // A malformed address ends the command here, after read_mac's own message, so the port's black
    // list is not touched.
    if (!read_mac(cli, argv[1], mac, "macVal")) return 0;
    if (uint32_t rc = qel_epon_onura_blacklist_add(0, port_of(argv[0]), mac))
        cli_out(cli, "%s", err(rc));
    return 0;
}

// Policy authorisation.

int policy_error(cli_context *cli, uint32_t rc) {
    // Success prints nothing. The result is 0 for any code, so the policy handlers can return this
    // call directly, and a refusal shows as text alone.
    if (rc != 0) cli_out(cli, "Error: %s\r\n", err(rc));
    return 0;
}

int cmd_autoauth(cli_context *cli, int, char **argv) {
    // Sets the system-wide switch and takes no port; each port has a switch of its own, set in
    // cmd_port_autoauth.
    return policy_error(cli, qel_epon_onura_autoauth_sw_set(argv[0][0] == 'e' ? 1 : 0));
}

int cmd_port_autoauth(cli_context *cli, int, char **argv) {
    uint8_t port = port_of(argv[0]);
    // Enabling ends here: the port's switch changes and its ONU entries are left alone.
    if (argv[1][0] == 'e')
        return policy_error(cli, qel_epon_onura_autoauth_port_sw_set(0, port, 1));
    // The switch goes off before the ONUs are deleted; deleting first would take entries away
    // while policy authorisation was still on for the port. If the switch cannot be cleared,
    // nothing is deleted.
    if (uint32_t rc = qel_epon_onura_autoauth_port_sw_set(0, port, 0)) return policy_error(cli, rc);
    uint32_t deleted = 0, failed = 0;
    // So "disable" does more than stop further admissions: it also runs the delete-all for the
    // port. The call wants places for its counts, which are not shown.
    qel_epon_onura_onu_auth_del_all(0, port, &deleted, &failed);
    return 0;
}

// Only the policy changes; the key type and time mode given to admitted ONUs stay as stored.
int cmd_autoauth_mode(cli_context *cli, int, char **argv) {
    static const char *const words[] = {"all", "model-auth", "vendor-auth", "model-swver-auth"};
    autoauth_mode mode{};
    // Read first, because the set call takes the whole structure and a freshly zeroed one would
    // overwrite the fields this command does not name.
    qel_epon_onura_autoauth_mode_get(&mode);
    // Policies count from 1 in the order of words, so "vendor-auth" at index 2 gives 3. The rule
    // commands below use the same numbers as rule types, so the array must not be reordered.
    for (uint8_t i = 0; i < 4; i++)
        if (strcmp(argv[0], words[i]) == 0) mode.policy = static_cast<uint8_t>(i + 1);
    return policy_error(cli, qel_epon_onura_autoauth_mode_set(&mode));
}

// "0x" and exactly eight hexadecimal digits, most significant byte first.
bool read_model(const char *text, uint8_t model[4]) {
    // The length is tested first, so text[0] to text[9] are known to exist when they are read.
    // "0x1234" is refused rather than padded.
    if (strlen(text) != 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    // strtoul alone would accept a sign or blanks and stop quietly at the first bad character;
    // this loop refuses "0x12G45678" instead. The cast is needed because isxdigit is undefined for
    // negative char values.
    for (int i = 2; i < 10; i++)
        if (!isxdigit(static_cast<unsigned char>(text[i]))) return false;
    // Conversion starts after the "0x", and eight digits fill 32 bits at most, so it cannot
    // overflow.
    uint32_t v = static_cast<uint32_t>(strtoul(text + 2, nullptr, 16));
    // The shifts are 24, 16, 8 and 0, so "0x12345678" is stored as 12 34 56 78 whatever the byte
    // order of the processor.
    for (int i = 0; i < 4; i++) model[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    return true;
}

int cmd_policy_all(cli_context *cli, int, char **) {
    autoauth_rule rule{};
    // Type 1 goes with "all" and needs no model, vendor or version, so the other fields stay zero.
    rule.type = 1;
    return policy_error(cli, qel_epon_onura_autoauth_rule_add(&rule));
}

int cmd_policy_model(cli_context *cli, int, char **argv) {
    autoauth_rule rule{};
    rule.type = 2;
    // read_model writes model_id only once the whole text has passed, and a refusal returns before
    // the rule is added.
    if (!read_model(argv[0], rule.model_id)) {
        cli_out(cli, "%s\r\n", "Error: Invalid model ID");
        return kRefused;
    }
    return policy_error(cli, qel_epon_onura_autoauth_rule_add(&rule));
}

int cmd_policy_vendor(cli_context *cli, int, char **argv) {
    autoauth_rule rule{};
    rule.type = 3;
    size_t len = strlen(argv[0]);
    // A text exactly as long as the field is accepted, since the copy below adds no terminator; a
    // shorter one stays zero-padded from rule{}. Code that reads vendor_id must therefore not
    // count on a closing zero.
    if (len > sizeof rule.vendor_id) {
        cli_out(cli, "%s\r\n", "Error: Invalid vendor ID");
        return kRefused;
    }
    memcpy(rule.vendor_id, argv[0], len);
    return policy_error(cli, qel_epon_onura_autoauth_rule_add(&rule));
}

int cmd_policy_model_swver(cli_context *cli, int, char **argv) {
    autoauth_rule rule{};
    rule.type = 4;
    if (!read_model(argv[0], rule.model_id)) {
        cli_out(cli, "%s\r\n", "Error: Invalid model ID");
        return kRefused;
    }
    size_t len = strlen(argv[1]);
    // Lengths up to 16 pass. The limit is a plain number and not taken from the field, so it has
    // to be kept in step with the size of sw_version.
    if (len >= 17) {
        cli_out(cli, "%s\r\n", "Error: The length of the software version is too long");
        return kRefused;
    }
    // Copies the characters without their terminator; the zeroed rule supplies the padding after a
    // shorter version. The rule is added only after both the model and the version have passed.
    memcpy(rule.sw_version, argv[1], len);
    return policy_error(cli, qel_epon_onura_autoauth_rule_add(&rule));
}

// Each row ties a grammar to its handler. argv carries the values and the chosen alternatives in
// grammar order and leaves out fixed words: in "epon port <1-8> onu autoauth (enable | disable)"
// the port is argv[0] and the switch argv[1]. A parameter added to a grammar thus shifts the
// indices its handler reads. A braced group passes its keywords too, which cmd_encrypt relies on.
// The help texts follow the order of the grammar's words, with one for each alternative of a
// choice.
const cli_decl kFlatDecls[] = {
    {.node = CONFIG_MODE,
     .grammar = "epon debug WORD log (enable | disable)",
     .handler = cmd_debug_code_log,
     .help = {"EPON configuration", "Debugging switches", "Debug access code", "Debug log",
              "Start the debug log", "Stop the debug log"}},
    {.node = CONFIG_MODE,
     .grammar = "epon debug oam log (enable | disable)",
     .handler = cmd_debug_oam_log,
     .help = {"EPON configuration", "Debugging switches", "OAM debugging", "Debug log",
              "Start the debug log", "Stop the debug log"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu-black-list add  AA:BB:CC:DD:EE:FF",
     .handler = cmd_blacklist_add,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8",
              "Black list of ONU MAC addresses", "Add a MAC address to the black list",
              "MAC address, HH:HH:HH:HH:HH:HH"}},
    {.node = CONFIG_MODE,
     .grammar = "epon onu autoauth (enable | disable)",
     .handler = cmd_autoauth,
     .help = {"EPON configuration", "ONU settings of the system",
              "Policy authorisation of auto-found ONUs", "Enable", "Disable"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu autoauth (enable | disable)",
     .handler = cmd_port_autoauth,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "Policy authorisation of auto-found ONUs", "Enable", "Disable"}},
    {.node = CONFIG_MODE,
     .grammar = "epon onu autoauth mode (all | model-auth | vendor-auth | model-swver-auth)",
     .handler = cmd_autoauth_mode,
     .help = {"EPON configuration", "ONU settings of the system",
              "Policy authorisation of auto-found ONUs", "Policy authorisation mode",
              "Every auto-found ONU", "By ONU model", "By ONU vendor",
              "By ONU model and software version"}},
    {.node = CONFIG_MODE,
     .grammar = "epon onu autoauth policy model-auth MODEL-ID",
     .handler = cmd_policy_model,
     .help = {"EPON configuration", "ONU settings of the system",
              "Policy authorisation of auto-found ONUs", "Policy authorisation rule",
              "By ONU model", "ONU model, 0x and 8 hexadecimal digits"}},
    {.node = CONFIG_MODE,
     .grammar = "epon onu autoauth policy vendor-auth VENDOR-ID",
     .handler = cmd_policy_vendor,
     .help = {"EPON configuration", "ONU settings of the system",
              "Policy authorisation of auto-found ONUs", "Policy authorisation rule",
              "By ONU vendor", "ONU vendor, up to 4 characters"}},
    {.node = CONFIG_MODE,
     .grammar = "epon onu autoauth policy model-swver-auth MODEL-ID SOFTWARE-VER",
     .handler = cmd_policy_model_swver,
     .help = {"EPON configuration", "ONU settings of the system",
              "Policy authorisation of auto-found ONUs", "Policy authorisation rule",
              "By ONU model and software version", "ONU model, 0x and 8 hexadecimal digits",
              "ONU software version, up to 16 characters"}},
    {.node = CONFIG_MODE,
     .grammar = "epon onu autoauth policy all",
     .handler = cmd_policy_all,
     .help = {"EPON configuration", "ONU settings of the system",
              "Policy authorisation of auto-found ONUs", "Policy authorisation rule",
              "Every auto-found ONU"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu confirm  mac-auth AA:BB:CC:DD:EE:FF",
     .handler = cmd_confirm_mac,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "Authorise an auto-found ONU", "Authenticate by MAC address",
              "MAC address, HH:HH:HH:HH:HH:HH"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu confirm loid-auth LOID",
     .handler = cmd_confirm_loid,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "Authorise an auto-found ONU", "Authenticate by LOID", "LOID, up to 24 characters"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu confirm loid-auth LOID password-auth PASSWORD",
     .handler = cmd_confirm_loid,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "Authorise an auto-found ONU", "Authenticate by LOID", "LOID, up to 24 characters",
              "Authenticate by LOID and password", "Password of the LOID, up to 12 characters"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu confirm all mac-auth",
     .handler = cmd_confirm_all_mac,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "Authorise an auto-found ONU", "Every auto-found ONU",
              "Authenticate by MAC address"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu confirm all loid-auth",
     .handler = cmd_confirm_all_loid,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "Authorise an auto-found ONU", "Every auto-found ONU", "Authenticate by LOID"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu confirm all loid-auth password-auth",
     .handler = cmd_confirm_all_loid_pwd,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "Authorise an auto-found ONU", "Every auto-found ONU", "Authenticate by LOID",
              "Authenticate by LOID and password"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu <1-64> add mac-auth AA:BB:CC:DD:EE:FF",
     .handler = cmd_add_mac,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "ONU ID, 1-64", "Add an authorised ONU", "Authenticate by MAC address",
              "MAC address, HH:HH:HH:HH:HH:HH"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu <1-64> add loid-auth LOID",
     .handler = cmd_add_loid,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "ONU ID, 1-64", "Add an authorised ONU", "Authenticate by LOID",
              "LOID, up to 24 characters"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu <1-64> add loid-auth LOID ont-lineprofile-id <1-512> "
                "ont-srvprofile-id "
                "<0-512>",
     .handler = cmd_add_loid,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "ONU ID, 1-64", "Add an authorised ONU", "Authenticate by LOID",
              "LOID, up to 24 characters", "Line profile given by number",
              "Line profile number, 1-512", "Service profile given by number",
              "Service profile number, 0-512"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu <1-64> add loid-auth LOID password-auth PASSWORD",
     .handler = cmd_add_loid,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "ONU ID, 1-64", "Add an authorised ONU", "Authenticate by LOID",
              "LOID, up to 24 characters", "Authenticate by LOID and password",
              "Password of the LOID, up to 12 characters"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu all activate",
     .handler = cmd_activate_all,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "Every authorised ONU of the port", "Activate the ONUs"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu <1-64> activate",
     .handler = cmd_activate,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "ONU ID, 1-64", "Activate the ONU"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu autofind (disable|enable)",
     .handler = cmd_autofind,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "Automatic discovery of ONUs", "Disable", "Enable"}},
    {.node = CONFIG_MODE,
     .grammar = "epon onu autofind timeout <100-300>",
     .handler = cmd_autofind_timeout,
     .help = {"EPON configuration", "ONU settings of the system", "Automatic discovery of ONUs",
              "Aging time of auto-found ONUs", "Aging time in seconds, 100-300"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu authmode (mac-or-loid-password|loid|mac-or-loid|mac|all)",
     .handler = cmd_authmode,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "Authentication mode of the PON port", "MAC address, or LOID and password",
              "LOID only", "MAC address or LOID", "MAC address only",
              "Automatic, the default mode"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> onu <1-64> description DESCRIPTION",
     .handler = cmd_description,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "ONU commands",
              "ONU ID, 1-64", "Description of the ONU", "Description, up to 64 characters"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port (<1-8>|PORT-LIST) onu-p2p (disable|enable)",
     .handler = cmd_p2p,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8",
              "PON port list, such as 1,3-4", "Traffic between the ONUs of the port", "Disable",
              "Enable"}},
    {.node = CONFIG_MODE,
     .grammar =
         "epon port (<1-8>|PORT-LIST) encrypt {mode (triple-churning|aes-128) | key-exchange-time "
         "<1-780>}",
     .handler = cmd_encrypt,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8",
              "PON port list, such as 1,3-4", "Link encryption", "Encryption mode",
              "Triple churning", "AES-128", "Key exchange period",
              "Key exchange period in seconds, 1-780"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port (<1-8>|PORT-LIST) encrypt mode disable",
     .handler = cmd_encrypt_disable,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8",
              "PON port list, such as 1,3-4", "Link encryption", "Encryption mode",
              "No encryption"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port (<1-8>|PORT-LIST) onu-all alarm dying-gasp (disable|enable)",
     .handler = cmd_dying_gasp,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8",
              "PON port list, such as 1,3-4", "Every ONU of the port", "Alarm switches",
              "Dying-gasp alarm", "Disable", "Enable"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> anti-rogueont auto-detect (on|off)",
     .handler = cmd_auto_detect,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "Rogue ONU detection",
              "Automatic rogue ONU detection", "Switch on", "Switch off"}},
    {.node = CONFIG_MODE,
     .grammar = "epon port <1-8> anti-rogueont manual-detect",
     .handler = cmd_manual_detect,
     .help = {"EPON configuration", "PON port", "PON port number, 1-8", "Rogue ONU detection",
              "Start a rogue ONU detection now"}},
};

// ---- ONU UNI ports and VLANs by number ----
// argv[0] the PON port, argv[1] the ONU, argv[2] the UNI (or UNI list); the same facade calls
// as the PON interface node's commands.

constexpr uint8_t kNoPriority = 255;
// The one result of the native VLAN call that cmd_onu_native answers with a sentence of its own
// instead of the code's text.
constexpr uint32_t kVlanModeConflict = 9;

// Zero-based address of one UNI. Commands that take a UNI list or no UNI number do not use it and
// convert the port and ONU themselves.
struct FlatUni {
    uint8_t port, onu, uni;
};
// Fits only grammars whose third parameter is a single UNI number. Port 3, ONU 12, UNI 2 gives {2,
// 11, 1}; the braces follow the order of the struct's fields.
FlatUni flat_uni(char **argv) {
    return {port_of(argv[0]), port_of(argv[1]), port_of(argv[2])};
}
// Gives 0 for every code, so the handlers below can return it directly; the text on the session is
// the sign of a failure.
int print_err(cli_context *cli, uint32_t rc) {
    if (rc != 0) cli_out(cli, "%s", err(rc));
    return 0;
}
// Builds the request for all the VLAN commands: mode 1 for translation and trunk, mode 0 for
// transparent, where both VLANs are passed as 0.
port_vlan_req flat_vlan(uint8_t mode, uint32_t vlan, uint32_t user_vlan) {
    port_vlan_req r{};
    r.mode = mode;
    r.svlan = static_cast<uint16_t>(vlan);
    r.user_vlan = static_cast<uint16_t>(user_vlan);
    // 255 lies outside the 0-7 that a VLAN priority can take, so in mode 1 it cannot be mistaken
    // for a real one. Mode 0 leaves both priorities at 0.
    r.svlan_priority = r.user_priority = mode == 1 ? kNoPriority : 0;
    return r;
}

int cmd_onu_native(cli_context *cli, int, char **argv) {
    FlatUni u = flat_uni(argv);
    // The mask keeps the low 16 bits; VLANs 1-4094 from the grammar pass through it unchanged.
    uint32_t rc = qel_epon_onucfg_port_native_vlan_config_set(0, u.port, u.onu, u.uni,
                                                              cli_arg_num(argv[3]) & 0xffff);
    // Caught before print_err, which would print the general text of the code as well if this
    // branch did not return.
    if (rc == kVlanModeConflict) {
        cli_out(cli, "Error: conflict with the port vlan mode!");
        return 0;
    }
    return print_err(cli, rc);
}
// Makes the same call as cmd_onu_native with the same arguments, but gives code 9 no sentence of
// its own and prints through cli_out_line.
int cmd_onu_vlan_tag(cli_context *cli, int, char **argv) {
    FlatUni u = flat_uni(argv);
    uint32_t rc = qel_epon_onucfg_port_native_vlan_config_set(0, u.port, u.onu, u.uni,
                                                              cli_arg_num(argv[3]) & 0xffff);
    if (rc != 0) cli_out_line(cli, "%s", err(rc));
    return 0;
}
int cmd_onu_vlan_tag_list(cli_context *cli, int, char **argv) {
    // Room for four UNIs, and the conversion is passed that same 4, so both have to change
    // together. The numbers stay one-based until the call takes 1 off.
    uint32_t ids[4], count = 0;
    if (gax_str_2_id_array(argv[2], ids, 4, 1, 4, &count) != 0) {
        cli_out(cli, "Error: Invalid port list.\r\n");
        return 0;
    }
    int rc = -1;
    for (uint32_t i = 0; i < count; i++)
        rc = static_cast<int>(qel_epon_onucfg_port_native_vlan_config_set(
            0, port_of(argv[0]), port_of(argv[1]), ids[i] - 1, cli_arg_num(argv[3]) & 0xffff));
    return rc;
}
// The single VLAN forms: " Port %d: %s" on failure, `failed` as the result then.
int flat_vlan_one(cli_context *cli, char **argv, port_vlan_req r, int failed) {
    // r was taken by value, so the call below works on this function's own copy and the caller's
    // request is not affected.
    FlatUni u = flat_uni(argv);
    uint32_t rc = qel_epon_onucfg_port_vlan_config(0, u.port, u.onu, u.uni, &r);
    if (rc == 0) return 0;
    // The number is read from argv[2] again because u.uni already counts from 0, and the message
    // shows the UNI as it was typed.
    cli_out(cli, " Port %d: %s", static_cast<int>(cli_arg_num(argv[2])), err(rc));
    // The caller chooses this result: cmd_onu_vlan_translation passes 1, while the transparent and
    // trunk forms pass 0 and leave the failure to the text.
    return failed;
}
int flat_vlan_list(cli_context *cli, char **argv, port_vlan_req r) {
    uint32_t ids[4], count = 0;
    // Refuses a bad list before any UNI is set, so such a command changes nothing.
    if (gax_str_2_id_array(argv[2], ids, 4, 1, 4, &count) != 0) {
        cli_out(cli, "Error: Invalid port list.\r\n");
        return 0;
    }
    for (uint32_t i = 0; i < count; i++) {
        // A fresh copy for each UNI: the call gets a pointer, and whatever it might write there
        // stays out of the next UNI's request.
        port_vlan_req each = r;
        uint32_t rc = qel_epon_onucfg_port_vlan_config(0, port_of(argv[0]), port_of(argv[1]),
                                                       ids[i] - 1, &each);
        // A failing UNI is printed with its one-based number and the loop goes on, so those after
        // it are still set.
        if (rc != 0) cli_out(cli, " Port %d: %s", static_cast<int>(ids[i]), err(rc));
    }
    return 0;
}
// argv[3] is the VLAN after "translation" and argv[4] the one after "user-vlan", in the order
// flat_vlan takes them; swapping them would exchange the two sides of the translation.
int cmd_onu_vlan_translation(cli_context *cli, int, char **argv) {
    return flat_vlan_one(cli, argv, flat_vlan(1, cli_arg_num(argv[3]), cli_arg_num(argv[4])), 1);
}
// The request is built once and copied for each UNI in flat_vlan_list. Unlike the single form, a
// refusal does not show in the result.
int cmd_onu_vlan_translation_list(cli_context *cli, int, char **argv) {
    return flat_vlan_list(cli, argv, flat_vlan(1, cli_arg_num(argv[3]), cli_arg_num(argv[4])));
}
// Mode 0 takes no VLAN, so argv ends with the UNI and nothing beyond argv[2] may be read.
int cmd_onu_vlan_transparent(cli_context *cli, int, char **argv) {
    return flat_vlan_one(cli, argv, flat_vlan(0, 0, 0), 0);
}
int cmd_onu_vlan_transparent_list(cli_context *cli, int, char **argv) {
    return flat_vlan_list(cli, argv, flat_vlan(0, 0, 0));
}
// A trunk is sent as a translation of a VLAN to itself: "trunk 100" gives mode 1 with svlan and
// user_vlan both 100.
int cmd_onu_vlan_trunk(cli_context *cli, int, char **argv) {
    return flat_vlan_one(cli, argv, flat_vlan(1, cli_arg_num(argv[3]), cli_arg_num(argv[3])), 0);
}
// Uses the same self-translation as cmd_onu_vlan_trunk, applied to every UNI of the list.
int cmd_onu_vlan_trunk_list(cli_context *cli, int, char **argv) {
    return flat_vlan_list(cli, argv, flat_vlan(1, cli_arg_num(argv[3]), cli_arg_num(argv[3])));
}
int cmd_onu_auto_neg(cli_context *cli, int, char **argv) {
    FlatUni u = flat_uni(argv);
    // In the speed/duplex code 0 stands for auto-negotiation on and 4 for off; the fixed
    // full-duplex speeds in cmd_onu_speed take the values 1 to 3 between them.
    uint32_t code = argv[3][0] == 'e' ? 0 : 4;
    return print_err(cli, qel_epon_onucfg_port_speed_duplex_config(0, u.port, u.onu, u.uni, code));
}
int cmd_onu_speed(cli_context *cli, int, char **argv) {
    FlatUni u = flat_uni(argv);
    uint32_t speed = cli_arg_num(argv[3]);
    // 10, 100 and 1000 give 1, 2 and 3. The grammar admits no other speed; the closing 0 is the
    // same code that cmd_onu_auto_neg sends for "enable".
    uint32_t code = speed == 10 ? 1 : speed == 100 ? 2 : speed == 1000 ? 3 : 0;
    // Half duplex adds 16 to the speed's code, so 100 full is 2 and 100 half is 18.
    if (argv[4][0] == 'h') code += 16;
    return print_err(cli, qel_epon_onucfg_port_speed_duplex_config(0, u.port, u.onu, u.uni, code));
}
int cmd_onu_flow_control(cli_context *cli, int, char **argv) {
    FlatUni u = flat_uni(argv);
    // The comparison itself yields the 1 or 0 that is passed as the switch; any word but "on"
    // counts as off.
    uint32_t on = strcmp(argv[3], "on") == 0;
    return print_err(cli, qel_epon_onucfg_port_flow_control_config(0, u.port, u.onu, u.uni, on));
}
int cmd_onu_op_state(cli_context *cli, int, char **argv) {
    FlatUni u = flat_uni(argv);
    uint32_t on = strcmp(argv[3], "on") == 0;
    // Ethernet and CATV ports have separate operational-state calls with the same argument order;
    // cmd_onu_catv_op_state uses the other one, so the two must not be mixed up.
    return print_err(cli, gax_gpon_onucfg_eth_op_state_config(0, u.port, u.onu, u.uni, on));
}
int cmd_onu_catv_op_state(cli_context *cli, int, char **argv) {
    FlatUni u = flat_uni(argv);
    uint32_t on = strcmp(argv[3], "on") == 0;
    return print_err(cli, gax_gpon_onucfg_catv_op_state_config(0, u.port, u.onu, u.uni, on));
}
// This grammar has no UNI number, so the switch sits in argv[2], where flat_uni would read it as a
// port. The UNI is fixed at 0, the same port that "catv 1" reaches in cmd_onu_catv_op_state.
int cmd_onu_catv(cli_context *cli, int, char **argv) {
    uint32_t on = strcmp(argv[2], "enable") == 0;
    return print_err(
        cli, gax_gpon_onucfg_catv_op_state_config(0, port_of(argv[0]), port_of(argv[1]), 0, on));
}
int cmd_onu_max_mac(cli_context *cli, int, char **argv) {
    FlatUni u = flat_uni(argv);
    // The two words take the values just outside the grammar's 1-254, "unlimited" 0 and
    // "no-learning" 255, so a typed count cannot be confused with either.
    uint32_t v = strcmp(argv[3], "unlimited") == 0     ? 0
                 : strcmp(argv[3], "no-learning") == 0 ? 255
                                                       : cli_arg_num(argv[3]);
    return print_err(cli, qel_epon_onucfg_eth_max_mac_set(0, u.port, u.onu, u.uni, v));
}
int cmd_onu_up_policing(cli_context *cli, int, char **argv) {
    FlatUni u = flat_uni(argv);
    port_up_policing_cfg r{};
    // 1 marks rates given in the command itself; cmd_onu_policing_profile sends 2 for a profile.
    // The three values after it are copied as typed.
    r.enable = 1;
    r.cir = cli_arg_num(argv[3]);
    r.cbs = cli_arg_num(argv[4]);
    r.ebs = cli_arg_num(argv[5]);
    return print_err(cli, qel_epon_ont_port_eth_up_policing(0, u.port, u.onu, u.uni, &r));
}
int cmd_onu_ds_policing(cli_context *cli, int, char **argv) {
    FlatUni u = flat_uni(argv);
    port_dn_policing_cfg r{};
    // Has the same meaning as in the upstream command. Downstream takes a peak rate where upstream
    // takes two burst sizes, hence the separate structure and call.
    r.enable = 1;
    r.cir = cli_arg_num(argv[3]);
    r.pir = cli_arg_num(argv[4]);
    return print_err(cli, qel_epon_ont_port_eth_dn_policing(0, u.port, u.onu, u.uni, &r));
}
// Traffic profiles per direction given, upstream first; one failing does not stop the other.
int cmd_onu_policing_profile(cli_context *cli, int, char **argv) {
    FlatUni u = flat_uni(argv);
    // A direction left out arrives as an empty string in its fixed place, so the first character
    // tells whether it was given: "ds-policing 5" alone leaves argv[3] empty and puts "5" in
    // argv[4]. This depends on CLI_GROUP_SLOTS in the command's table row.
    if (argv[3][0]) {
        port_up_policing_cfg r{};
        // With enable at 2, the cir field carries the profile number and not a rate, so
        // "up-policing 7" sends enable 2 and cir 7.
        r.enable = 2;
        r.cir = cli_arg_num(argv[3]);
        print_err(cli, qel_epon_ont_port_eth_up_policing(0, u.port, u.onu, u.uni, &r));
    }
    // Tested on its own and not as an else, because one command may name both directions.
    if (argv[4][0]) {
        port_dn_policing_cfg r{};
        r.enable = 2;
        r.cir = cli_arg_num(argv[4]);
        print_err(cli, qel_epon_ont_port_eth_dn_policing(0, u.port, u.onu, u.uni, &r));
    }
    return 0;
}

// Common start of the rows below, joined to the rest of each grammar as adjacent string literals.
// The closing blank keeps "<1-64>" apart from the word that follows. It also fixes argv[0] as the
// port and argv[1] as the ONU for the handlers in this table.
#define ONU_FLAT "epon port <1-8> onu <1-64> "
// Help from the words of the grammar (kFlatOnuHelp).
const cli_decl kFlatOnuDecls[] = {
    {CONFIG_MODE, ONU_FLAT "eth <1-24> native <1-4094>", cmd_onu_native, 0},
    {CONFIG_MODE, ONU_FLAT "eth PORT-LIST vlan tag <1-4094>", cmd_onu_vlan_tag_list, 0},
    {CONFIG_MODE, ONU_FLAT "eth <1-24> vlan tag <1-4094>", cmd_onu_vlan_tag, 0},
    {CONFIG_MODE, ONU_FLAT "eth PORT-LIST vlan translation <1-4094> user-vlan <1-4094>",
     cmd_onu_vlan_translation_list, 0},
    {CONFIG_MODE, ONU_FLAT "eth <1-24> vlan translation <1-4094> user-vlan <1-4094>",
     cmd_onu_vlan_translation, 0},
    {CONFIG_MODE, ONU_FLAT "eth PORT-LIST vlan transparent", cmd_onu_vlan_transparent_list, 0},
    {CONFIG_MODE, ONU_FLAT "eth <1-24> vlan transparent", cmd_onu_vlan_transparent, 0},
    {CONFIG_MODE, ONU_FLAT "eth PORT-LIST vlan trunk <1-4094>", cmd_onu_vlan_trunk_list, 0},
    {CONFIG_MODE, ONU_FLAT "eth <1-24> vlan trunk <1-4094>", cmd_onu_vlan_trunk, 0},
    {CONFIG_MODE, ONU_FLAT "eth <1-24> config auto-neg (enable|disable)", cmd_onu_auto_neg, 0},
    {CONFIG_MODE, ONU_FLAT "eth <1-24> config speed (10|100|1000) duplex (full|half)",
     cmd_onu_speed, 0},
    {CONFIG_MODE, ONU_FLAT "eth <1-24> config flow-control (on|off)", cmd_onu_flow_control, 0},
    {CONFIG_MODE, ONU_FLAT "eth <1-24> config operational-state (on|off)", cmd_onu_op_state, 0},
    {CONFIG_MODE, ONU_FLAT "catv <1-24> config operational-state (on|off)", cmd_onu_catv_op_state,
     0},
    {CONFIG_MODE, ONU_FLAT "eth <1-24> config max-mac-count (<1-254>|unlimited|no-learning)",
     cmd_onu_max_mac, 0},
    {CONFIG_MODE,
     ONU_FLAT "eth <1-24> config up-policing cir <64-1024000> cbs <64-1024000> ebs <2000-1024000>",
     cmd_onu_up_policing, 0},
    {CONFIG_MODE, ONU_FLAT "eth <1-24> config ds-policing cir <64-1024000> pir <64-1024000>",
     cmd_onu_ds_policing, 0},
    {CONFIG_MODE, ONU_FLAT "eth <1-24> config {up-policing <1-256> | ds-policing <1-256>}",
     cmd_onu_policing_profile, CLI_GROUP_SLOTS},
    {CONFIG_MODE, ONU_FLAT "catv (enable|disable)", cmd_onu_catv, 0},
};
#undef ONU_FLAT

// Help is found by the grammar word and not by position, so one entry serves each row that uses
// the word. Ranges are words too: "<1-8>" and "<1-64>" have separate entries. The pair of null
// pointers ends the list, so new entries go before it.
const cli_word_text kFlatOnuHelp[] = {{"epon", "EPON configuration"},
                                      {"port", "PON port"},
                                      {"<1-8>", "PON port number, 1-8"},
                                      {"onu", "ONU commands"},
                                      {"<1-64>", "ONU ID, 1-64"},
                                      {"eth", "Ethernet port"},
                                      {"<1-24>", "Port number, 1-24"},
                                      {"PORT-LIST", "Ethernet port list such as 1,3-4"},
                                      {"catv", "CATV port"},
                                      {"native", "Native VLAN of the port"},
                                      {"vlan", "Port VLAN"},
                                      {"tag", "Native VLAN of the port"},
                                      {"translation", "VLAN translation"},
                                      {"user-vlan", "User VLAN"},
                                      {"<1-4094>", "VLAN ID, 1-4094"},
                                      {"transparent", "Pass frames unchanged"},
                                      {"trunk", "VLAN passed with its tag"},
                                      {"config", "Port attributes"},
                                      {"auto-neg", "Auto-negotiation"},
                                      {"enable", "Enable"},
                                      {"disable", "Disable"},
                                      {"speed", "Port speed"},
                                      {"10", "10 Mbit/s"},
                                      {"100", "100 Mbit/s"},
                                      {"1000", "1000 Mbit/s"},
                                      {"duplex", "Duplex mode"},
                                      {"full", "Full duplex"},
                                      {"half", "Half duplex"},
                                      {"flow-control", "Flow control"},
                                      {"on", "Switch on"},
                                      {"off", "Switch off"},
                                      {"operational-state", "Operational state of the port"},
                                      {"max-mac-count", "Largest number of learned MAC addresses"},
                                      {"<1-254>", "Number of MAC addresses, 1-254"},
                                      {"unlimited", "No limit"},
                                      {"no-learning", "Learn no MAC address"},
                                      {"up-policing", "Upstream policing"},
                                      {"ds-policing", "Downstream policing"},
                                      {"cir", "Committed information rate"},
                                      {"cbs", "Committed burst size"},
                                      {"ebs", "Excess burst size"},
                                      {"pir", "Peak information rate"},
                                      {"<1-256>", "Traffic profile ID, 1-256"},
                                      {nullptr, nullptr}};

} // namespace

extern "C" void pon_cli_init(lyr_ctx *lc) {
    // A null context, or one without a command tree, ends the setup quietly with no command
    // installed; lc is tested before its ctree is read.
    cli_tree *t = lc ? lc->ctree : nullptr;
    if (!t) return;
    // The default commands are installed for EPON_MODE, while the rows of both tables belong to
    // CONFIG_MODE.
    cli_install_default(t, EPON_MODE);
    cli_install_decls(t, kFlatDecls);
    // These rows carry no help texts of their own, unlike those of kFlatDecls, so the word list
    // has to be passed along with them.
    cli_install_decls(t, kFlatOnuDecls, kFlatOnuHelp);
}
