// Port admission settings, auto-find and black-list commands, policy authorisation, the
// installer of the admission command group and its running-configuration writers.

#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <ctime>

#include "platform/lyr/lyr_sys.h"
#include "core/eponDevError.h"
#include "core/storedText.h"
#include "driver/hwAdapter.h"
#include "platform/lyr/lyr_if.h"
#include "pon/onura.h"
#include "pon/onuraVty.h"
#include "pon/onuraVtyInternal.h"
#include "pon/ponVty.h"

namespace {

// Slots of the policy rule table. Slot indexes run 0 to 19, while the commands and the rule list
// number the same slots 1 to 20.
constexpr int kRuleNum = 20;
const char kRule66[] = "==================================================================\r\n";
const char kRule68[] = "====================================================================\r\n";

// Port of the interface the session is configuring. The show commands run outside an interface
// node and resolve a typed name with show_port instead.
uint8_t port(cli_context *cli) {
    return epon_vty_port_id(cli);
}

// Compares the first six characters, so "disable", like any other word that does not begin with
// "enable", gives 0.
uint8_t on_if_enable(const char *w) {
    return strncmp(w, "enable", 6) == 0 ? 1 : 0;
}

// Code 0 is silent. The text goes out as gax_gpon_errorcode_print returns it, without the "Error:
// " prefix and line end that the policy commands put around the same text.
void print_code(cli_context *cli, uint32_t rc) {
    if (rc != 0) cli_out(cli, "%s", gax_gpon_errorcode_print(rc));
}

// ---- port settings (node 120) ----

const char *const kAuthModeWord[] = {
    "adaptive", "loid-password", "mac-or-loid-password", "loid", "mac-or-loid", "mac", "auto"};

// The position of a word in kAuthModeWord is the mode number handed to the setter: "adaptive" is
// 0, "loid" is 3, "auto" is 6. The table therefore has to keep its order, whatever order the
// grammar lists the words in. A word that matches nothing leaves the preset 6, the automatic mode.
int cmd_authmode(cli_context *cli, int, char **argv) {
    uint32_t mode = 6;
    for (uint32_t i = 0; i < 7; i++)
        if (strcmp(argv[0], kAuthModeWord[i]) == 0) mode = i;
    uint32_t rc = qel_epon_onura_set_port_auth_mode(0, port(cli), mode);
    // A session that comes from the web gets no error text here. The handler returns 0 whether or
    // not the mode was accepted.
    if (cli->origin != CLI_ORIGIN_WEB) print_code(cli, rc);
    return 0;
}

int cmd_autofind(cli_context *cli, int, char **argv) {
    print_code(cli, qel_epon_onura_autofind_port_sw_set(0, port(cli), on_if_enable(argv[0])));
    return 0;
}

// Two refusals share one message: text that does not parse as a MAC address, and an address that
// parses but fails the validity check. The bytes in mac are meant for use after a true result;
// cmd_black returns 1 on false and leaves the list alone.
bool mac_of(cli_context *cli, const char *text, uint8_t mac[6]) {
    if (l2_convert_ether_addr(text, mac) != 0 || !l2_is_valid_ether_addr(mac)) {
        cli_out(cli, "%% Unable to translate mac address \n");
        return false;
    }
    return true;
}

// One body serves both directions: Add is fixed at compile time by the command table, where
// cmd_black<true> is bound to "add" and cmd_black<false> to "del".
template <bool Add> int cmd_black(cli_context *cli, int, char **argv) {
    uint8_t mac[6];
    if (!mac_of(cli, argv[0], mac)) return 1;
    print_code(cli, Add ? qel_epon_onura_blacklist_add(0, port(cli), mac)
                        : qel_epon_onura_blacklist_del(0, port(cli), mac));
    return 0;
}

// The call hands back a single count, which fills both figures of the message. It starts at 0, so
// a call that leaves it untouched reports 0 and 0.
int cmd_black_del_all(cli_context *cli, int, char **) {
    uint32_t count = 0;
    qel_epon_onura_blacklist_del_all(0, port(cli), &count);
    cli_out(cli, "  Number of ONTs that can be delete: %d, success: %d", static_cast<int>(count),
            static_cast<int>(count));
    return 0;
}

// The grammar passes any WORD, so the whole check of the value happens here. "-27" is accepted.
// "-" is refused for having no second character, "27" for lying above -24, and "x27" because
// strtol reads it as 0, which is also above -24.
int cmd_power_limit(cli_context *cli, int, char **argv) {
    const char *w = argv[0];
    bool digits = w[0] != 0 && w[1] != 0;
    // Starts at the second character because the first may be the minus sign. A wrong first
    // character is caught later by the range test, not by this loop.
    for (const char *c = w + 1; digits && *c; c++)
        if (!isdigit(static_cast<unsigned char>(*c))) digits = false;
    // A number too long for a long is clamped by strtol to its limits, which the range test
    // refuses as well.
    long v = digits ? strtol(w, nullptr, 10) : 0;
    if (!digits || v < -30 || v > -24) {
        cli_out(cli, "illegal value!\n");
        return 1;
    }
    // The negative limit travels as its 32-bit two's complement: -27 is passed as 0xFFFFFFE5, so a
    // reader has to convert it back to a signed value.
    print_code(cli, qel_epon_onura_powerlimit_port_set(0, port(cli), static_cast<uint32_t>(v)));
    return 0;
}

// Stores 0 for "no limit". The value cannot collide with a real limit, because cmd_power_limit
// accepts just -30 to -24.
int cmd_no_power_limit(cli_context *cli, int, char **) {
    print_code(cli, qel_epon_onura_powerlimit_port_set(0, port(cli), 0));
    return 0;
}

// Sets the policy switch of one port. The same words typed in the configuration node reach
// cmd_sys_policy, which sets the system-wide switch and deletes nothing.
int cmd_port_policy(cli_context *cli, int, char **argv) {
    uint8_t on = on_if_enable(argv[0]);
    uint32_t rc = qel_epon_onura_autoauth_port_sw_set(0, port(cli), on);
    if (rc != 0 && cli->origin != CLI_ORIGIN_WEB) {
        cli_out(cli, "Error: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    // Switching the port off also calls for the deletion of the ONU authorisations on it;
    // switching it on deletes nothing. The two counts are there because the call takes them, and
    // they are not reported to the user.
    if (!on) {
        uint32_t deleted = 0, failed = 0;
        qel_epon_onura_onu_auth_del_all(0, port(cli), &deleted, &failed);
    }
    return 0;
}

// ---- system settings (node 5) ----

int cmd_autofind_timeout(cli_context *cli, int, char **argv) {
    // The grammar limits the number to 100-300, so 0, which stands for no aging, cannot be reached
    // through this command.
    print_code(cli, qel_epon_onura_autofind_aging_set(cli_arg_num(argv[0])));
    return 0;
}

// Uses the same setting as the timeout command with the reserved value 0. The show commands and
// the running-configuration writer test for that 0 and print "no-aging" or dashes instead of a
// time.
int cmd_autofind_no_aging(cli_context *cli, int, char **) {
    print_code(cli, qel_epon_onura_autofind_aging_set(0));
    return 0;
}

int cmd_moving_check(cli_context *cli, int, char **argv) {
    // The first letter is enough to tell the two words of the grammar apart: 'd' turns the check
    // off, anything else turns it on.
    print_code(cli, qel_epon_onura_onu_auth_conflict_check_set(argv[0][0] == 'd' ? 0 : 1));
    return 0;
}

int cmd_sys_policy(cli_context *cli, int, char **argv) {
    uint32_t rc = qel_epon_onura_autoauth_sw_set(on_if_enable(argv[0]));
    if (rc != 0) cli_out(cli, "Error: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

// The index is the stored policy number, so the words begin at 1 and "vendor-auth" is 3.
// cmd_policy_mode searches this table to store a number and cmd_show_policy indexes it to print
// one, so a changed order would change the meaning of modes already stored. The configuration
// writer has its own copy in the same order.
const char *const kPolicyWord[] = {
    "", "all", "model-auth", "vendor-auth", "model-swver-auth", "model-vendor-hwver-auth"};
// Indexed by key type: 0 for the MAC address, 1 for the LOID, 2 for the LOID with password. The
// same order is relied on when the mode is set, shown and written out.
const char *const kKeyWord[] = {"mac-auth", "loid-auth", "loid-password-auth"};

// argv holds the chosen words without the fixed ones, so "to" takes no place in it. For "ont
// policy-auth mode model-auth to loid-auth always" the arguments are "model-auth", "loid-auth" and
// "always", which become policy 2, key type 1 and ONURA_TIME_ALWAYS.
int cmd_policy_mode(cli_context *cli, int, char **argv) {
    autoauth_mode m{};
    for (uint8_t i = 1; i <= 5; i++)
        if (strcmp(argv[0], kPolicyWord[i]) == 0) m.policy = i;
    for (uint8_t i = 0; i < 3; i++)
        if (strcmp(argv[1], kKeyWord[i]) == 0) m.key_type = i;
    // The grammar offers two time words, so whatever is not "always" is taken as once-no-aging.
    // The once-aging mode that time_word can print has no word in this command.
    m.time_mode = strcmp(argv[2], "always") == 0 ? ONURA_TIME_ALWAYS : ONURA_TIME_ONCE_NO_AGE;
    uint32_t rc = qel_epon_onura_autoauth_mode_set(&m);
    if (rc != 0) cli_out(cli, "Error: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

// Accepts exactly ten characters: 0x or 0X and eight hexadecimal digits. Each digit is checked
// first because strtoul would also take leading spaces or a sign. On a refusal id is left as it
// was.
bool model_id_of(const char *text, uint8_t id[4]) {
    if (strlen(text) != 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    for (int i = 2; i < 10; i++)
        if (!isxdigit(static_cast<unsigned char>(text[i]))) return false;
    uint32_t v = static_cast<uint32_t>(strtoul(text + 2, nullptr, 16));
    // Stores the most significant byte first, with shifts of 24, 16, 8 and 0: "0x12345678" becomes
    // 12 34 56 78, so printing the bytes in order gives back the typed text.
    for (int i = 0; i < 4; i++) id[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    return true;
}

// Policy 1 all, 2 model, 3 vendor, 4 model and software version.
template <uint8_t Policy> int cmd_rule(cli_context *cli, int argc, char **argv) {
    // Starts zeroed, so the match fields a policy does not use stay zero; cmd_show_policy prints
    // those as "*".
    autoauth_rule r{};
    // The type must not be 0: the rule list and the configuration writer both skip a slot whose
    // type is 0 as empty.
    r.type = Policy;
    // Walks over the arguments as each policy consumes its own. Policy 4 takes the model from
    // argv[0] and the version from argv[1], leaving the profile groups at argv[2] to argv[5];
    // policy 1 takes nothing, and its groups start at argv[0].
    int i = 0;
    if (Policy == 2 || Policy == 4) {
        if (!model_id_of(argv[i], r.model_id)) {
            cli_out(cli, Policy == 2 ? "%s" : "%s\r\n", "Error: Invalid model ID");
            return 0;
        }
        i++;
    }
    if (Policy == 3) {
        size_t len = strlen(argv[i]);
        // A text that fills the field exactly is allowed and is then stored without a terminating
        // zero. Readers must therefore bound it, as "%.4s" in the configuration writer and the
        // five-byte buffer in cmd_show_policy do.
        if (len > sizeof(r.vendor_id)) {
            cli_out(cli, "%s\r\n", "Error: Invalid vendor ID");
            return 0;
        }
        memcpy(r.vendor_id, argv[i], len);
        i++;
    }
    if (Policy == 4) {
        size_t len = strlen(argv[i]);
        // The same rule as for the vendor: a version of full length has no terminating zero, so it
        // must not be read as an ordinary C string.
        if (len > sizeof(r.sw_version)) {
            cli_out(cli, "%s\r\n", "Error: The length of the software version is too long");
            return 0;
        }
        memcpy(r.sw_version, argv[i], len);
        i++;
    }
    // Two keyword and value pairs must still follow. With policy 4, i is 2 here and at least six
    // arguments are needed; with fewer the command ends without adding a rule.
    if (i + 3 >= argc) return 0;
    // The keyword goes along with its value because the group may give the profile by number or by
    // name. The flag says which kind is expected, true for line and false for service. A refusal
    // of either one ends the command before the rule is added.
    if (!onura_profile_group(cli, argv[i], argv[i + 1], true, &r.line_profile_id)) return 0;
    if (!onura_profile_group(cli, argv[i + 2], argv[i + 3], false, &r.srv_profile_id)) return 0;
    uint32_t rc = qel_epon_onura_autoauth_rule_add(&r);
    if (rc != 0) cli_out(cli, "Error: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

int cmd_rule_clear(cli_context *cli, int, char **) {
    uint32_t rc = qel_epon_onura_autoauth_rule_clear();
    if (rc != 0) cli_out(cli, "Error: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

int cmd_rule_del(cli_context *cli, int, char **argv) {
    // Turns the typed number 1-20 into slot 0-19. cmd_show_policy prints slot i as i + 1 and
    // leaves gaps for empty slots, so the number seen in the list is the one to type here.
    uint32_t rc = qel_epon_onura_autoauth_rule_del(cli_arg_num(argv[0]) - 1);
    if (rc != 0) cli_out(cli, "Error: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

// ---- shows (node 4) ----

int cmd_show_autofind_time(cli_context *cli, int, char **) {
    // Keeps three results apart: a failed read prints its error, 0 prints "no-aging", and any
    // other value is printed as seconds.
    uint16_t s = 0;
    uint32_t rc = qel_epon_onura_autofind_aging_get(&s);
    if (rc != 0)
        print_code(cli, rc);
    else if (s == 0)
        cli_out(cli, "Aging time of the automatically found ONTs : no-aging");
    else
        cli_out(cli, "Aging time of the automatically found ONTs : %ds", s);
    return 0;
}

int cmd_show_moving_check(cli_context *cli, int, char **) {
    uint8_t on = 0;
    uint32_t rc = qel_epon_onura_onu_auth_conflict_check_get(&on);
    if (rc != 0)
        print_code(cli, rc);
    else
        cli_out(cli, "ONT moving check : %s", on ? "enable" : "disable");
    return 0;
}

// The PON port of a show's IFNAME; 255 after the printed refusal.
uint8_t show_port(cli_context *cli, const char *name, const char *eol) {
    // The lookup needs the session's vr. Without one the name counts as not found, and the pointer
    // is not followed.
    interface *ifp = cli->vr ? if_lookup_by_name(cli->vr->ifm, name) : nullptr;
    // An existing interface outside the PON range gets the same refusal as an unknown name. The
    // null test has to stay first, since the range tests read ifp.
    if (!ifp || ifp->ifindex < EPON_PON_IFINDEX_FIRST || ifp->ifindex > EPON_PON_IFINDEX_LAST) {
        cli_out(cli, "%% Can't find interface %s%s", name, eol);
        return 0xFF;
    }
    // Ports count from 0: the interface at EPON_PON_IFINDEX_FIRST is port 0. The value 255 is
    // taken by the refusal, so no real port may reach it.
    return static_cast<uint8_t>(ifp->ifindex - EPON_PON_IFINDEX_FIRST);
}

int cmd_show_black(cli_context *cli, int, char **argv) {
    uint8_t p = show_port(cli, argv[0], "\r\n");
    if (p == 0xFF) return 1;
    blacklist_entry e{};
    int n = 0;
    // The position of the walk lives in the entry itself, so the same e is passed to each call and
    // its cursor is moved on by one after each hit. Any nonzero result ends the walk, an error as
    // well as the end of the list.
    for (e.cursor = 0; qel_epon_onura_blacklist_get_first(0, p, &e) == 0; e.cursor++) {
        // The heading waits for the first entry, so an empty list shows just the message below.
        // Since n is raised here, it serves as the row number counted from 1 and, after the loop,
        // as the total.
        if (n++ == 0)
            cli_out(cli, "  INDEX    PORT        MAC\r\n======     ===    ==============\r\n");
        cli_out(cli, "  %-5d  %-4s  %02X:%02X:%02X:%02X:%02X:%02X\r\n", n, argv[0], e.mac[0],
                e.mac[1], e.mac[2], e.mac[3], e.mac[4], e.mac[5]);
    }
    if (n == 0)
        cli_out(cli, "Error: There is no ONT exist in the blacklist.\r\n");
    else
        cli_out(cli, "  Total: %d\r\n", n);
    return 0;
}

// Plain ASCII from the space (0x20) up to 0x7E, whatever the locale. It decides whether identifier
// bytes reported by an ONU may go to the terminal as characters or have to be shown in
// hexadecimal.
bool printable(uint8_t c) {
    return c >= 0x20 && c < 0x7F;
}

// The auto-found ONU's password is a secret: shown masked, never in clear.
void render_autofind(cli_context *cli, const char *ifname, const autofind_entry &e) {
    cli_out(cli, "  Port                      : %s\r\n", ifname);
    cli_out(cli, "  LLID                      : %d\r\n", e.llid);
    cli_out(cli, "  ONT MAC                   : %02X%02X.%02X%02X.%02X%02X\r\n", e.mac[0], e.mac[1],
            e.mac[2], e.mac[3], e.mac[4], e.mac[5]);
    // The precision limits the output to 24 characters whatever the field holds, and a LOID whose
    // first byte is zero is shown as dashes. The fixed-width texts further down are bounded in the
    // same way.
    cli_out(cli, "  Loid                      : %.24s\r\n", e.loid[0] ? e.loid : "--");
    cli_out(cli, "  Password                  : %s\r\n", e.password[0] ? "******" : "--");
    // Vendor bytes are shown as text where they can be. Three printable leading bytes print as
    // characters. A shorter name padded with zeros, such as 'A' 'B' 0 0, prints up to its first
    // zero as "AB". Something like 01 02 03 04 falls through to "0x01020304".
    const uint8_t *v = e.vendor_id;
    if (printable(v[0]) && printable(v[1]) && printable(v[2]))
        cli_out(cli, "  Vendor ID                 : %c%c%c%c\r\n", v[0], v[1], v[2], v[3]);
    else if (printable(v[0]) && (v[1] == 0 || v[2] == 0 || v[3] == 0))
        cli_out(cli, "  Vendor ID                 : %.4s\r\n", reinterpret_cast<const char *>(v));
    else
        cli_out(cli, "  Vendor ID                 : 0x%02x%02x%02x%02x\r\n", v[0], v[1], v[2],
                v[3]);
    // Both halves of the version share one byte, the major number in the high four bits: 0x21
    // prints as "CTC2.1".
    cli_out(cli, "  OUI Version               : CTC%x.%x \r\n", e.ctc_oam_version >> 4,
            e.ctc_oam_version & 0xF);
    // The text form needs all four bytes printable and is followed by the hexadecimal value: 31 32
    // 33 34 prints as "1234(0x31323334)". Otherwise the hexadecimal value stands alone, in the
    // form that the model rules accept.
    const uint8_t *m = e.model;
    if (printable(m[0]) && printable(m[1]) && printable(m[2]) && printable(m[3]))
        cli_out(cli, "  ONT model                 : %c%c%c%c(0x%02x%02x%02x%02x)\r\n", m[0], m[1],
                m[2], m[3], m[0], m[1], m[2], m[3]);
    else
        cli_out(cli, "  ONT model                 : 0x%02X%02X%02X%02X\r\n", m[0], m[1], m[2],
                m[3]);
    cli_out(cli, "  Extended model            : %.32s\r\n", e.ext_model);
    cli_out(cli, "  Software Version          : %.16s\r\n", e.sw_version);
    cli_out(cli, "  Hardware Version          : %.8s\r\n", e.hw_version);
    // found_time counts seconds of uptime, so it is added to the boot time, which is the clock now
    // less the uptime. With the clock at 1000000, an uptime of 5000 and found_time 4000, the
    // result is 999000, or 1000 seconds ago. As the current clock is used, setting the clock moves
    // the time shown for entries found earlier.
    time_t found =
        time(nullptr) - static_cast<time_t>(lyr_uptime_s()) + static_cast<time_t>(e.found_time);
    // Empty at first, so that a failed localtime_r prints an empty time. The format used needs 19
    // characters and a zero for a four-digit year.
    char when[32] = "";
    struct tm tmv {};
    if (localtime_r(&found, &tmv)) strftime(when, sizeof when, "%F %T", &tmv);
    cli_out(cli, "  Ont last autofind time    : %s\r\n", when);
}

int cmd_show_autofind_all(cli_context *cli, int, char **argv) {
    uint8_t p = show_port(cli, argv[0], "\n");
    if (p == 0xFF) return 1;
    int n = 0;
    // The llid in e is where the search starts on entry and what was found on return, and the walk
    // goes on one past it. With ONUs at 3 and 7 the searches start at 0, 4 and 8, and the last
    // finds nothing and ends the loop. This relies on the call not returning an llid below the
    // start, which would repeat entries for ever.
    for (uint32_t cursor = 0; cursor < qel_epon_hw_pon_max_llid_num();) {
        // Built anew on each pass, so no field of the previous ONU can show up in the next one.
        autofind_entry e{};
        e.llid = static_cast<uint8_t>(cursor);
        if (qel_epon_onura_autofind_get_first(0, p, &e) != 0) break;
        cli_out(cli, "%s", kRule68);
        cli_out(cli, "  Number                    : %d\r\n", ++n);
        render_autofind(cli, argv[0], e);
        // The sum is kept in the 32-bit cursor: after LLID 255 it becomes 256 and the walk can
        // end, where an 8-bit cursor would wrap to 0 and start over.
        cursor = e.llid + 1u;
    }
    if (n == 0)
        cli_out(cli, "Error: The automatically found ONTs does not exist.\r\n");
    else
        cli_out(cli, "%s  Total: %d\r\n", kRule68, n);
    return 0;
}

int cmd_show_autofind_brief(cli_context *cli, int, char **argv) {
    uint8_t p = show_port(cli, argv[0], "\n");
    if (p == 0xFF) return 1;
    // The result of the read is not looked at. If it fails and leaves the variable alone, aging
    // stays 0 and the column shows dashes, as it does for no aging.
    uint16_t aging = 0;
    qel_epon_onura_autofind_aging_get(&aging);
    // Read once before the walk, so that the remaining times of all rows refer to the same moment.
    long now = lyr_uptime_s();
    int n = 0;
    for (uint32_t cursor = 0; cursor < qel_epon_hw_pon_max_llid_num();) {
        autofind_entry e{};
        e.llid = static_cast<uint8_t>(cursor);
        if (qel_epon_onura_autofind_get_first(0, p, &e) != 0) break;
        // Walks the port as cmd_show_autofind_all does, but prints one row per ONU, with the
        // column heading ahead of the first row.
        if (n++ == 0) {
            cli_out(cli, "  %-2s %-6s %-17s %-24s %-7s %-5s %s\r\n", "ID", "S/P/L", "MAC", "Loid",
                    "CTC-Ver", "Aging", "Ext-Mod");
            cli_out(cli, "====== === ============== ======== ======= ======= ======== ======\r\n");
        }
        cli_out(cli, "  %-2d %s/%-2d %02X%02X.%02X%02X.%02X%02X", n, argv[0], e.llid, e.mac[0],
                e.mac[1], e.mac[2], e.mac[3], e.mac[4], e.mac[5]);
        cli_out(cli, " %-24.24s", e.loid[0] ? e.loid : "--");
        cli_out(cli, " CTC%x.%x ", e.ctc_oam_version >> 4, e.ctc_oam_version & 0xF);
        // With aging on, the column shows the seconds left, counted in uptime: found at 4000 with
        // an aging time of 300 and an uptime of 4100 leaves 200. An entry still listed after its
        // time has passed would show zero or a negative number.
        if (aging == 0)
            cli_out(cli, " --    ");
        else
            cli_out(cli, " %-3d   ", static_cast<int>(e.found_time + aging - now));
        cli_out(cli, "\r\n");
        cursor = e.llid + 1u;
    }
    if (n == 0)
        cli_out(cli, "Error: The automatically found ONTs does not exist.\r\n");
    else
        cli_out(cli, "%s  Total: %d\r\n", kRule68, n);
    return 0;
}

template <bool ByMac> int cmd_show_autofind_one(cli_context *cli, int, char **argv) {
    uint8_t p = show_port(cli, argv[0], "\n");
    if (p == 0xFF) return 1;
    autofind_entry e{};
    uint32_t rc;
    // The entry is both key and result: the MAC address or the LLID is written into e, and the
    // lookup fills in the rest. ByMac is fixed by the command table, so argv[1] is read in the
    // form its grammar promised.
    if (ByMac) {
        // Checks just that the text parses; mac_of, used for the black list, also demands a valid
        // address. Text that does not parse returns 1, whereas a failed lookup prints its message
        // and returns 0.
        if (l2_convert_ether_addr(argv[1], e.mac) != 0) {
            cli_out(cli, "%% Unable to translate mac address \n");
            return 1;
        }
        rc = qel_epon_onura_autofind_get_by_mac(0, p, &e);
    } else {
        e.llid = static_cast<uint8_t>(cli_arg_num(argv[1]));
        rc = qel_epon_onura_autofind_get_by_llid(0, p, &e);
    }
    if (rc != 0) {
        cli_out(cli, "Error: The automatically found ONTs does not exist.\r\n");
        return 0;
    }
    cli_out(cli, "%s", kRule68);
    render_autofind(cli, argv[0], e);
    cli_out(cli, "%s", kRule68);
    return 0;
}

// Words for the stored time mode. Value 1 has a word here although cmd_policy_mode does not set
// it, and a number outside 0-2 prints "unknown".
const char *time_word(uint8_t t) {
    switch (t) {
    case 0: return "always";
    case 1: return "once-aging";
    case 2: return "once-no-aging";
    default: return "unknown";
    }
}

int cmd_show_policy(cli_context *cli, int, char **) {
    uint8_t sw = 0;
    autoauth_mode m{};
    uint32_t rc = qel_epon_onura_autoauth_sw_get(&sw);
    // The mode is read only after the switch was read without error, so one test below covers both
    // calls and nothing is printed from a half-read state.
    if (rc == 0) rc = qel_epon_onura_autoauth_mode_get(&m);
    if (rc != 0) {
        cli_out(cli, "Error: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    cli_out(cli, "%s", kRule66);
    cli_out(cli, "  Policy-auth Switch : %s\r\n", sw ? "enable" : "disable");
    // Both numbers are checked against the length of their table before they index it, because a
    // stored value need not be one that the command can set.
    cli_out(cli, "  Policy-auth Mode   : %s\r\n",
            m.policy <= 5 ? kPolicyWord[m.policy] : "unknown");
    cli_out(cli, "  Target auth Mode   : %s\r\n",
            m.key_type <= 2 ? kKeyWord[m.key_type] : "unknown");
    cli_out(cli, "  Time Mode          : %s\r\n", time_word(m.time_mode));
    bool first = true;
    // Visits each slot by its index and skips those that cannot be read or are empty. The table
    // heading is printed at the first rule found, so without rules the settings are followed
    // directly by the closing line.
    for (int i = 0; i < kRuleNum; i++) {
        autoauth_rule r{};
        r.index = static_cast<uint8_t>(i);
        if (qel_epon_onura_autoauth_rule_get(&r) != 0 || r.type == 0) continue;
        if (first) {
// One format for both heading lines keeps their columns aligned; a changed width must be carried
// over to the row formats below.
#define RULE_HEAD "  %-6s  %-6s  %-10s %-14s %-6s  %-6s\r\n"
            cli_out(cli, "%s", kRule66);
            cli_out(cli, RULE_HEAD, "Policy", "Vendor", "Model", "Software", "Line", "Srv");
            cli_out(cli, RULE_HEAD, "ID", "ID", "ID", "Version", "PID", "PID");
#undef RULE_HEAD
            cli_out(cli, "%s", kRule66);
            first = false;
        }
        // The stored fields may be filled to their last byte. The copies are one byte longer and
        // zeroed, which supplies the terminator that "%-6s" and "%-14s" need.
        char vendor[5] = {};
        memcpy(vendor, r.vendor_id, 4);
        char sw_ver[17] = {};
        memcpy(sw_ver, r.sw_version, 16);
        // The row goes on after the vendor, under the header's model column.
        cli_out(cli, "  %-6d  %-6s", i + 1, vendor[0] ? vendor : "*");
        const uint8_t *id = r.model_id;
        // Four zero bytes count as "no model given" and print "*", so the model column tells a
        // vendor rule from a model rule.
        if (id[0] || id[1] || id[2] || id[3])
            cli_out(cli, "  0x%02X%02X%02X%02X %-14s %-6d  %-6d\r\n", id[0], id[1], id[2], id[3],
                    sw_ver[0] ? sw_ver : "*", r.line_profile_id, r.srv_profile_id);
        else
            cli_out(cli, "  %-10s %-14s %-6d  %-6d\r\n", "*", sw_ver[0] ? sw_ver : "*",
                    r.line_profile_id, r.srv_profile_id);
    }
    cli_out(cli, "%s", kRule66);
    return 0;
}

// The command covers one port, so the row and the total line show the same three figures.
int cmd_show_reg_stats(cli_context *cli, int, char **argv) {
    uint8_t p = show_port(cli, argv[0], "\n");
    if (p == 0xFF) return 1;
    onu_reg_statistics s{};
    if (qel_epon_onura_onu_auth_get_statistics(0, p, &s) != 0) {
        cli_out(cli, "Error: Get onu register statistics information failed.\r\n");
        return 0;
    }
    cli_out(cli, "Autofind  Authenticated  Online\r\n========  =============  =======\r\n");
    cli_out(cli, "%-8d  %-13d  %-6d\r\n", s.autofind, s.authorised, s.online);
    cli_out(cli, "================================\r\n");
    cli_out(cli, "  Total:   %-8d  %-13d  %-6d\r\n", s.autofind, s.authorised, s.online);
    return 0;
}

// Pasted into a grammar by joining string literals, so the text before it must end with a space.
// Its choices yield four arguments, which cmd_rule reads as two keyword and value pairs, and a
// command that uses it must end its help list with the eight matching texts, line profile first.
#define PROF_GROUPS                                                                                \
    "(ont-lineprofile-id <0-1024> | ont-lineprofile-name PROFILE-NAME) (ont-srvprofile-id "        \
    "<0-512>| ont-srvprofile-name PROFILE-NAME)"

// The help texts follow the words of the grammar from left to right, each alternative with its own
// text. Reordering the alternatives means reordering the help too; in "ont authmode" the handler
// is not affected, since it looks the word up by name.
const cli_decl kDiscoveryDecls[] = {
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont autofind (disable|enable)",
     .handler = cmd_autofind,
     .help = {"ONT commands", "Automatic discovery of ONTs", "Disable", "Enable"}},
    {.node = CONFIG_MODE,
     .grammar = "ont autofind timeout <100-300>",
     .handler = cmd_autofind_timeout,
     .help = {"ONT commands", "Automatic discovery of ONTs", "Aging time of auto-found ONTs",
              "Aging time in seconds, 100-300"}},
    {.node = CONFIG_MODE,
     .grammar = "ont autofind no-aging",
     .handler = cmd_autofind_no_aging,
     .help = {"ONT commands", "Automatic discovery of ONTs", "Auto-found ONTs never age"}},
    {.node = EXEC_MODE,
     .grammar = "show ont autofind time",
     .handler = cmd_show_autofind_time,
     .help = {"Show running system information", "ONT information", "Auto-found ONTs",
              "Aging time of auto-found ONTs"}},
    {.node = CONFIG_MODE,
     .grammar = "ont moving-check (enable | disable)",
     .handler = cmd_moving_check,
     .help = {"ONT commands", "Check of ONTs that move between PON ports", "Enable", "Disable"}},
    {.node = EXEC_MODE,
     .grammar = "show ont moving-check",
     .handler = cmd_show_moving_check,
     .help = {"Show running system information", "ONT information",
              "Whether moving ONTs are checked"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar =
         "ont authmode (adaptive|mac-or-loid-password|loid|loid-password|mac-or-loid|mac|auto)",
     .handler = cmd_authmode,
     .help = {"ONT commands", "Authentication mode of the PON port",
              "Adaptive: every key is accepted", "MAC address, or LOID and password", "LOID only",
              "LOID and password", "MAC address or LOID", "MAC address only",
              "Automatic, the default mode"}},
};

// Deleting one address and deleting all are separate commands with separate handlers, so cmd_black
// does not have to recognise the word "all". The "add" form is also the line that
// vty_gpon_onu_black_cfg_write saves, so the two must change together.
const cli_decl kBlackListDecls[] = {
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont black-list add MAC",
     .handler = cmd_black<true>,
     .help = {"ONT commands", "Black list of ONT MAC addresses",
              "Add a MAC address to the black list", "MAC address, HHHH.HHHH.HHHH"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont black-list del MAC",
     .handler = cmd_black<false>,
     .help = {"ONT commands", "Black list of ONT MAC addresses",
              "Remove a MAC address from the black list", "MAC address, HHHH.HHHH.HHHH"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont black-list del all",
     .handler = cmd_black_del_all,
     .help = {"ONT commands", "Black list of ONT MAC addresses",
              "Remove a MAC address from the black list", "Every MAC address of the black list"}},
    {.node = EXEC_MODE,
     .grammar = "show ont black-list IFNAME all",
     .handler = cmd_show_black,
     .help = {"Show running system information", "ONT information", "Black list of the port",
              "Interface name, such as pon0/1", "Every MAC address of the black list"}},
};

// The limit is negative and is taken as a plain WORD, so the range named in the help is enforced
// by cmd_power_limit and not by the grammar.
const cli_decl kPowerLimitDecls[] = {
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont optical-power limit WORD",
     .handler = cmd_power_limit,
     .help = {"ONT commands", "ONT optical power", "Lower limit of the ONT receive power",
              "Limit in dBm, -30 to -24"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "no ont optical-power limit",
     .handler = cmd_no_power_limit,
     .help = {"Negate a command or set its defaults", "ONT commands", "ONT optical power",
              "Remove the limit of the ONT receive power"}},
};

// "ont policy-auth (enable | disable)" appears twice with identical words; the node decides
// whether it acts on one port or on the system. The four rule commands share cmd_rule, whose
// template number must be the position of the policy's word in kPolicyWord.
const cli_decl kPolicyDecls[] = {
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont policy-auth (enable | disable)",
     .handler = cmd_port_policy,
     .help = {"ONT commands", "Policy authorisation of auto-found ONTs", "Enable", "Disable"}},
    {.node = CONFIG_MODE,
     .grammar = "ont policy-auth (enable | disable)",
     .handler = cmd_sys_policy,
     .help = {"ONT commands", "Policy authorisation of auto-found ONTs", "Enable", "Disable"}},
    {.node = CONFIG_MODE,
     .grammar = "ont policy-auth mode (all | model-auth | vendor-auth | model-swver-auth | "
                "model-vendor-hwver-auth) to (mac-auth | loid-auth | loid-password-auth) (always | "
                "once-no-aging)",
     .handler = cmd_policy_mode,
     .help = {"ONT commands", "Policy authorisation of auto-found ONTs",
              "Policy authorisation mode", "Every auto-found ONT", "By ONT model", "By ONT vendor",
              "By ONT model and software version", "By ONT model, vendor and hardware version",
              "Authentication that matching ONTs get", "Authenticate by MAC address",
              "Authenticate by LOID", "Authenticate by LOID and password", "Authorise for good",
              "Authorise once, without aging"}},
    {.node = CONFIG_MODE,
     .grammar = "ont policy-auth policy model-auth MODEL-ID " PROF_GROUPS,
     .handler = cmd_rule<2>,
     .help = {"ONT commands", "Policy authorisation of auto-found ONTs",
              "Policy authorisation rule", "By ONT model", "ONT model, 0x and 8 hexadecimal digits",
              "Line profile given by number", "Line profile number, 0-1024",
              "Line profile given by name", "Line profile name, up to 16 characters",
              "Service profile given by number", "Service profile number, 0-512",
              "Service profile given by name", "Service profile name, up to 16 characters"}},
    {.node = CONFIG_MODE,
     .grammar = "ont policy-auth policy vendor-auth VENDOR-ID " PROF_GROUPS,
     .handler = cmd_rule<3>,
     .help = {"ONT commands", "Policy authorisation of auto-found ONTs",
              "Policy authorisation rule", "By ONT vendor", "ONT vendor, up to 4 characters",
              "Line profile given by number", "Line profile number, 0-1024",
              "Line profile given by name", "Line profile name, up to 16 characters",
              "Service profile given by number", "Service profile number, 0-512",
              "Service profile given by name", "Service profile name, up to 16 characters"}},
    {.node = CONFIG_MODE,
     .grammar = "ont policy-auth policy model-swver-auth MODEL-ID SOFTWARE-VER " PROF_GROUPS,
     .handler = cmd_rule<4>,
     .help = {"ONT commands", "Policy authorisation of auto-found ONTs",
              "Policy authorisation rule", "By ONT model and software version",
              "ONT model, 0x and 8 hexadecimal digits", "ONT software version, up to 16 characters",
              "Line profile given by number", "Line profile number, 0-1024",
              "Line profile given by name", "Line profile name, up to 16 characters",
              "Service profile given by number", "Service profile number, 0-512",
              "Service profile given by name", "Service profile name, up to 16 characters"}},
    {.node = CONFIG_MODE,
     .grammar = "ont policy-auth policy all " PROF_GROUPS,
     .handler = cmd_rule<1>,
     .help = {"ONT commands", "Policy authorisation of auto-found ONTs",
              "Policy authorisation rule", "Every auto-found ONT", "Line profile given by number",
              "Line profile number, 0-1024", "Line profile given by name",
              "Line profile name, up to 16 characters", "Service profile given by number",
              "Service profile number, 0-512", "Service profile given by name",
              "Service profile name, up to 16 characters"}},
    {.node = CONFIG_MODE,
     .grammar = "no ont policy-auth policy all",
     .handler = cmd_rule_clear,
     .help = {"Negate a command or set its defaults", "ONT commands",
              "Policy authorisation of auto-found ONTs", "Delete policy authorisation rules",
              "Every auto-found ONT"}},
    {.node = CONFIG_MODE,
     .grammar = "no ont policy-auth policy <1-20>",
     .handler = cmd_rule_del,
     .help = {"Negate a command or set its defaults", "ONT commands",
              "Policy authorisation of auto-found ONTs", "Delete policy authorisation rules",
              "Rule number, 1-20"}},
    {.node = EXEC_MODE,
     .grammar = "show ont policy-auth",
     .handler = cmd_show_policy,
     .help = {"Show running system information", "ONT information",
              "Policy authorisation settings and rules"}},
    {.node = EXEC_MODE,
     .grammar = "show ont autofind IFNAME all brief",
     .handler = cmd_show_autofind_brief,
     .help = {"Show running system information", "ONT information", "Auto-found ONTs",
              "Interface name, such as pon0/1", "Every auto-found ONT of the port",
              "One line per ONT"}},
    {.node = EXEC_MODE,
     .grammar = "show ont autofind IFNAME all",
     .handler = cmd_show_autofind_all,
     .help = {"Show running system information", "ONT information", "Auto-found ONTs",
              "Interface name, such as pon0/1", "Every auto-found ONT of the port"}},
    {.node = EXEC_MODE,
     .grammar = "show ont autofind IFNAME mac MAC",
     .handler = cmd_show_autofind_one<true>,
     .help = {"Show running system information", "ONT information", "Auto-found ONTs",
              "Interface name, such as pon0/1", "Auto-found ONT by MAC address",
              "MAC address, HHHH.HHHH.HHHH"}},
    {.node = EXEC_MODE,
     .grammar = "show ont autofind IFNAME llid <0-63>",
     .handler = cmd_show_autofind_one<false>,
     .help = {"Show running system information", "ONT information", "Auto-found ONTs",
              "Interface name, such as pon0/1", "Auto-found ONT by LLID", "LLID, 0-63"}},
    {.node = EXEC_MODE,
     .grammar = "show ont register-statistics IFNAME",
     .handler = cmd_show_reg_stats,
     .help = {"Show running system information", "ONT information",
              "Counts of auto-found, authorised and online ONTs",
              "Interface name, such as pon0/1"}},
};

} // namespace

extern "C" {

// Writes the lines that recreate one ONU's authorisation. It returns 1 when the ONU is passed
// over, for a failed read, a time mode other than always or an unusable key. A result of 0 does
// not prove that a line was written, since an unknown key type gives it too.
int vty_gpon_onu_auth_cfg_write(cli_context *cli, uint32_t slot, uint8_t port_id, uint8_t onu_id) {
    onu_auth_info info{};
    info.onu_id = onu_id;
    if (qel_epon_onura_onu_auth_info_get(slot, port_id, &info) != 0 ||
        info.time_mode != ONURA_TIME_ALWAYS)
        return 1;
    // Commands count ONUs from 1 while the ids start at 0, so id 0 is written as "ont add 1".
    const int n = onu_id + 1;
    // A key the add command would refuse makes no line: it would be lost at the next start all
    // the same, and take the lines of the ONU with it.
    bool loid = info.key_type == ONURA_KEY_LOID || info.key_type == ONURA_KEY_LOID_PWD;
    // Both LOID kinds need a usable LOID, whereas the password is tested just for the kind that
    // writes it, so a leftover password cannot suppress a plain LOID line.
    if (loid && !stored_text_ok(STORED_TEXT_LOID, info.loid)) return 1;
    if (info.key_type == ONURA_KEY_LOID_PWD && !stored_text_ok(STORED_TEXT_PASSWORD, info.password))
        return 1;
    // The saved line must give back the key the command reads, the password in clear included.
    switch (info.key_type) {
    // Each case opens the add line and leaves it unfinished; the profile part and the line end
    // follow after the switch. Nothing else may print in between, or the saved command would be
    // broken in two.
    case ONURA_KEY_MAC:
        cli_out(cli, " ont add %d mac-auth %02X%02X.%02X%02X.%02X%02X ", n, info.mac[0],
                info.mac[1], info.mac[2], info.mac[3], info.mac[4], info.mac[5]);
        break;
    case ONURA_KEY_LOID: cli_out(cli, " ont add %d loid-auth %.24s ", n, info.loid); break;
    case ONURA_KEY_LOID_PWD:
        cli_out(cli, " ont add %d loid-auth %.24s password-auth %.12s ", n, info.loid,
                info.password);
        break;
    default: return 0;
    }
    if (info.line_profile_id != 0 || info.srv_profile_id != 0)
        cli_out(cli, "ont-lineprofile-id %d ont-srvprofile-id %d ", info.line_profile_id,
                info.srv_profile_id);
    cli_out(cli, " \n");
    // These lines name the ONU by its number, so they have to come after the add line that creates
    // it when the configuration is read back.
    if (info.deactivated) cli_out(cli, " ont deactivate %d\n", n);
    // A description that fails the check loses just its own line; the ONU and its key are already
    // written.
    if (stored_text_ok(STORED_TEXT_DESCRIPTION, info.description))
        cli_out(cli, " ont description %d %.64s\n", n, info.description);
    return 0;
}

// Walks the list with the cursor inside the entry, as cmd_show_black does, but writes the
// addresses in the dotted form named in the command's help. The result is 0 whether or not lines
// were written.
int vty_gpon_onu_black_cfg_write(cli_context *cli, uint32_t slot, uint8_t port_id) {
    blacklist_entry e{};
    for (e.cursor = 0; qel_epon_onura_blacklist_get_first(slot, port_id, &e) == 0; e.cursor++)
        cli_out(cli, " ont black-list add %02X%02X.%02X%02X.%02X%02X\n", e.mac[0], e.mac[1],
                e.mac[2], e.mac[3], e.mac[4], e.mac[5]);
    return 0;
}

void GponVty_OnuRa_install(lyr_ctx *lc) {
    // Without a context or a command tree nothing is installed, and the caller gets no sign of it.
    cli_tree *t = lc ? lc->ctree : nullptr;
    if (!t) return;
    // The authorisation commands are installed in four parts, numbered 0 to 3, between the tables
    // of this group, so the sequence here is the order in which the tree receives the commands.
    onura_auth_cmd_install(t, 0);
    cli_install_decls(t, kDiscoveryDecls);
    onura_auth_cmd_install(t, 1);
    cli_install_decls(t, kBlackListDecls);
    onura_auth_cmd_install(t, 2);
    onura_auth_cmd_install(t, 3);
    cli_install_decls(t, kPowerLimitDecls);
    onura_modify_cmd_install(t);
    onura_predetermine_cmd_install(t);
    cli_install_decls(t, kPolicyDecls);
    // ONU auto-aging; its lines are written first by the writer of the system admission
    // settings.
    onura_auto_aging_cmd_install(t);
}

} // extern "C"
