// The voice service of an ONU with POTS ports: the settings of its access device and of each
// POTS port, stored with the ONU's configuration and pushed by the driver, the two actions sent at
// once (IAD operation, digit-map restore), and the shows, which read the ONU live.
//
// Passwords go from the command line into the stored record and nowhere else: no message names
// them, the shows print them masked, and the handlers wipe their copies.
#include <string.h>

#include "core/eponDevError.h"
#include "oam/olt_oam.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"

using namespace onuvty;

namespace {

// The length is fixed, so the output doesn't give away how long the password is.
const char kMasked[] = "********";
const char kDefaultDigitMap[] =
    "X*.X.#|#X.*.X.##|#X.*.X.T|#X.*.X.#T|X*.X.T|**.X.*.X.*.X.##|**.X.*.X.*.X.#T|#X.*.X.*.X.##";
// The count leaves out the terminator. The restore command copies this many characters and sends
// the same number as the length, so an edit of the map has to change the figure here too.
static_assert(sizeof kDefaultDigitMap - 1 == 88, "default digit map");

// Returns 0 for a failure as well, so a handler that ends with it reports errors by text alone. It
// prints nothing on success.
int print_err(cli_context *cli, uint32_t rc) {
    if (rc != 0) cli_out(cli, "ERROR: %s\r\n", text_of(rc));
    return 0;
}

// Keeps the low 16 bits only, so 65536 would become 0. The ranges in the command forms, at most
// 65535 for a port and 4094 for a VLAN, keep the values typed there within the type.
uint16_t u16(const char *s) {
    return static_cast<uint16_t>(cli_arg_num(s));
}
bool is(const char *word, const char *what) {
    return strcmp(word, what) == 0;
}

// A text into its zero-padded field, which it may fill without a terminator.
void put_text(char *field, size_t size, const char *text) {
    // Clearing first leaves no old bytes behind a short text: "abc" in a 16-byte field is three
    // characters and 13 zeros. A text of exactly 16 characters leaves no zero at all, so whoever
    // reads the field must bound the length. Longer text would be cut silently, which is why the
    // callers that must refuse it compare the length beforehand.
    memset(field, 0, size);
    memcpy(field, text, strnlen(text, size));
}

// A password shown: never its characters.
const char *masked(const char *field, size_t size) {
    // An empty field stays empty in the output, so the operator can still see that no password is
    // set.
    return strnlen(field, size) == 0 ? "" : kMasked;
}

// An ordinary memset of a record that isn't read again may be dropped by the compiler;
// explicit_bzero may not. The size comes from the type of the argument, so pass the record itself:
// with a pointer only the pointer would be cleared.
template <typename T> void wipe(T &rec) {
    explicit_bzero(&rec, sizeof rec);
}

// The header lines of a show, with the label width of its group.
void header(cli_context *cli, int width, uint8_t port, uint8_t onu) {
    // Port and ONU are counted from 0 inside the handlers and from 1 on the screen.
    show_head(cli, width, port + 1, onu + 1);
}

// Label columns for the "%-*s" lines. The address lines carry labels padded by hand to the same
// column, so a change of kSipWidth or kH248Width needs those strings changed as well.
constexpr int kPotsWidth = 27, kUserWidth = 23, kSipWidth = 31, kH248Width = 32, kFaxWidth = 19;

// The index is a value read for the ONU, so it is checked against the table before use; a number
// past the end is shown as "unknown" and never read out of bounds.
const char *table(const char *const *texts, size_t n, uint32_t v) {
    return v < n ? texts[v] : "unknown";
}
// Takes the element count from the array itself. It has to be given a real array, since sizeof of
// a pointer would yield a wrong count.
#define TABLE(t, v) table(t, sizeof(t) / sizeof(t[0]), v)

// The position is the state number, so entries can't be reordered or left out: 1 is "Idle", 7 is
// "Connected", and 11 or more falls through to "unknown".
const char *const kLineStates[] = {"Registering", "Idle",       "Pickup",      "Dialing",
                                   "Ringing",     "Ringback",   "Connecting",  "Connected",
                                   "Releasing",   "Regfailure", "Notactivated"};
const char *const kServiceStates[] = {"Endlocal", "Endremote", "Endauto", "Normal"};
// Value 6 has an "unknown" entry of its own, and values from 7 on get the same word from the
// bounds check.
const char *const kCodecs[] = {"G711A", "G729", "G711U", "G723", "G726", "T38", "unknown"};
const char *const kIadStates[] = {"re-registration", "registed", "iad-fault",
                                  "log-off",         "reset",    "unknown"};

// Stacking is the fallback and isn't compared; the command forms admit only the three words. The
// show of the global settings maps 0, 1 and 2 back in the same way.
uint8_t tag_mode(const char *w) {
    return is(w, "transparent") ? 0 : is(w, "tag") ? 1 : 2;
}

// Tag mode, C-VLAN, S-VLAN and priority from argv[at] on.
void voice_tagging(voip_global_cfg &g, char **argv, int at) {
    // The four arguments are consecutive in every form that has them, but start at different
    // places: at 1 for DHCP, and at 4 for static and PPPoE, after their own three arguments.
    g.voice_tagging = tag_mode(argv[at]);
    g.voice_cvlan = u16(argv[at + 1]);
    g.voice_svlan = u16(argv[at + 2]);
    g.voice_priority = static_cast<uint8_t>(cli_arg_num(argv[at + 3]));
}

} // namespace

extern "C" {

int vty_interface_epon_ont_voip_sip_digit_map_restore(cli_context *cli, int, char **argv) {
    // This action builds the complete record itself: the map text at its offset and its length in
    // a separate field, with all other bytes zero. The set command below passes on bare text
    // instead, so the two buffers aren't interchangeable although they have the same size.
    uint8_t rec[ONU_DIGIT_MAP_RECORD] = {};
    memcpy(rec + ONU_DIGIT_MAP_OFFSET, kDefaultDigitMap, sizeof kDefaultDigitMap - 1);
    uint32_t len = sizeof kDefaultDigitMap - 1;
    // The length goes in as four bytes in the host's byte order; memcpy avoids any demand on the
    // alignment of the offset within the byte array.
    memcpy(rec + ONU_DIGIT_MAP_LEN_OFFSET, &len, sizeof len);
    return print_err(
        cli, qel_epon_onucfg_voip_sip_digit_map_restore(kSlot, port_of(cli), onu_of(argv[0]), rec));
}

// The map is stored as the text it is (cut to 1000 characters); the push makes the ONU's
// record of it.
int vty_interface_epon_ont_voip_sip_digit_map(cli_context *cli, int, char **argv) {
    // An overlong map isn't refused here, unlike the names and passwords below: strnlen stops at
    // the limit and the rest is dropped without a message. The zeroed buffer pads whatever the
    // text doesn't fill.
    char map[ONU_DIGIT_MAP_RECORD] = {};
    memcpy(map, argv[1], strnlen(argv[1], ONU_DIGIT_MAP_MAX));
    return print_err(
        cli, qel_epon_onucfg_voip_sip_digit_map_set(kSlot, port_of(cli), onu_of(argv[0]), map));
}

int vty_interface_epon_ont_voip_pots_sip_user_config(cli_context *cli, int, char **argv) {
    voip_sip_user_cfg user{};
    // All three lengths are checked before anything is copied, so the early returns leave no
    // password in the record and need no wipe. The comparison is "greater than" because a text may
    // fill its field completely.
    if (strlen(argv[2]) > sizeof user.account) {
        cli_out(cli, "ERROR: user account is too long\r\n");
        return 0;
    }
    if (strlen(argv[3]) > sizeof user.name) {
        cli_out(cli, "ERROR: username is too long\r\n");
        return 0;
    }
    if (strlen(argv[4]) > sizeof user.password) {
        cli_out(cli, "ERROR: passwd is too long\r\n");
        return 0;
    }
    put_text(user.account, sizeof user.account, argv[2]);
    put_text(user.name, sizeof user.name, argv[3]);
    put_text(user.password, sizeof user.password, argv[4]);
    uint32_t rc = qel_epon_onucfg_voip_pots_sip_user_config_set(
        kSlot, port_of(cli), onu_of(argv[0]), cli_arg_num(argv[1]) - 1, &user);
    // The result is kept in rc so that the record can be cleared right after the call, on success
    // and failure alike, before anything is printed.
    wipe(user);
    return print_err(cli, rc);
}

int vty_interface_epon_ont_voip_pots_h248_user_tid(cli_context *cli, int, char **argv) {
    // Needs no initialiser because put_text writes all 32 bytes. A 32-character ID leaves no
    // terminator, so this is a fixed-size field and not a C string.
    char tid[32];
    if (strlen(argv[2]) > sizeof tid) {
        cli_out(cli, "ERROR: user tid is too long\r\n");
        return 0;
    }
    put_text(tid, sizeof tid, argv[2]);
    return print_err(cli, qel_epon_onucfg_voip_pots_h248_user_tid_set(
                              kSlot, port_of(cli), onu_of(argv[0]), cli_arg_num(argv[1]) - 1, tid));
}

int vty_interface_epon_ont_voip_pots_admin(cli_context *cli, int, char **argv) {
    return print_err(cli, qel_epon_onucfg_voip_pots_admin_set(kSlot, port_of(cli), onu_of(argv[0]),
                                                              cli_arg_num(argv[1]) - 1,
                                                              is(argv[2], "enable") ? 1 : 0));
}

// 12, 13 or 16 arguments: the servers, then the registration interval, then the heartbeat.
int vty_interface_epon_ont_voip_sip_config_para(cli_context *cli, int argc, char **argv) {
    // Guards the reads up to argv[11]; a shorter call ends without a message and without a change.
    if (argc < 12) return 0;
    voip_sip_cfg c{};
    // Defaults for the two shorter forms: registration every 3600 seconds, and a heartbeat that is
    // on, with cycle 60 and count 3. They are set first so that the optional arguments can
    // overwrite them below. The whole record is sent each time, so a short form puts these values
    // back over earlier ones.
    c.reg_interval = 3600;
    c.heartbeat_switch = 0;
    c.heartbeat_cycle = 60;
    c.heartbeat_count = 3;
    c.mg_port = u16(argv[1]);
    // The addresses and ports follow in pairs: proxy, backup proxy, registrar, backup registrar,
    // outbound. The form shows them all alike as A.B.C.D and a port, so this order is the only
    // thing that tells them apart.
    c.proxy_ip = addr_of(argv[2]);
    c.proxy_port = u16(argv[3]);
    c.backup_proxy_ip = addr_of(argv[4]);
    c.backup_proxy_port = u16(argv[5]);
    c.registrar_ip = addr_of(argv[6]);
    c.registrar_port = u16(argv[7]);
    c.backup_registrar_ip = addr_of(argv[8]);
    c.backup_registrar_port = u16(argv[9]);
    c.outbound_ip = addr_of(argv[10]);
    c.outbound_port = u16(argv[11]);
    if (argc >= 13) c.reg_interval = cli_arg_num(argv[12]);
    if (argc >= 16) {
        // The switch is inverted: 1 turns the heartbeat off and 0 leaves it on. The show of the
        // SIP settings reads it the same way, so both places must change together.
        c.heartbeat_switch = is(argv[13], "disable") ? 1 : 0;
        c.heartbeat_cycle = u16(argv[14]);
        c.heartbeat_count = u16(argv[15]);
    }
    return print_err(
        cli, qel_epon_onucfg_voip_sip_config_para_set(kSlot, port_of(cli), onu_of(argv[0]), &c));
}

// 8 or 11 arguments: the heartbeat of the longer form replaces the defaults.
int vty_interface_epon_ont_voip_h248_config_parameter(cli_context *cli, int argc, char **argv) {
    if (argc < 8) return 0;
    voip_h248_cfg c{};
    // Checked before the copy because put_text would otherwise cut the identifier without a word;
    // a text of exactly the field size is accepted.
    if (strlen(argv[5]) > sizeof c.mid) {
        cli_out(cli, "ERROR: mid is too long\r\n");
        return 0;
    }
    c.mg_port = u16(argv[1]);
    c.mgc_ip = addr_of(argv[2]);
    c.mgc_port = u16(argv[3]);
    // Anything other than the first two words counts as 2, the device name; the form admits no
    // fourth word. The show translates the same three numbers back.
    c.reg_mode = is(argv[4], "ip-addr") ? 0 : is(argv[4], "domain-name") ? 1 : 2;
    put_text(c.mid, sizeof c.mid, argv[5]);
    c.backup_mgc_ip = addr_of(argv[6]);
    c.backup_mgc_port = u16(argv[7]);
    // Used by the 8-argument form, where mode 1 is what the word "china-ctc" gives in the longer
    // one. Unlike the SIP switch, 0 means closed here.
    c.heartbeat_mode = 1;
    c.heartbeat_cycle = 60;
    c.heartbeat_count = 3;
    if (argc >= 11) {
        c.heartbeat_mode = is(argv[8], "closed") ? 0 : 1;
        c.heartbeat_cycle = u16(argv[9]);
        c.heartbeat_count = static_cast<uint8_t>(cli_arg_num(argv[10]));
    }
    return print_err(cli, qel_epon_onucfg_voip_h248_config_parameter_set(kSlot, port_of(cli),
                                                                         onu_of(argv[0]), &c));
}

int vty_interface_epon_ont_voip_h248_rtp_tid(cli_context *cli, int, char **argv) {
    voip_rtp_tid_cfg c{};
    if (strlen(argv[2]) > sizeof c.prefix) {
        cli_out(cli, "ERROR: prefix is too long\r\n");
        return 0;
    }
    c.count = static_cast<uint8_t>(cli_arg_num(argv[1]));
    put_text(c.prefix, sizeof c.prefix, argv[2]);
    // The start number in the last four bytes, most significant first.
    uint32_t start = cli_arg_num(argv[3]);
    // Start number 1000, which is 0x3E8, gives the bytes 00 00 03 E8 at positions 4 to 7, while
    // positions 0 to 3 stay zero. The largest number the form admits, 99999999, fits in the four
    // bytes.
    for (int i = 0; i < 4; i++) c.digit_begin[4 + i] = static_cast<uint8_t>(start >> (24 - 8 * i));
    // The flag is set for "no-alignment", the reverse of what the field name suggests; the show
    // tests for 1 in the same sense.
    c.align = is(argv[4], "no-alignment") ? 1 : 0;
    c.digit_len = static_cast<uint8_t>(cli_arg_num(argv[5]));
    return print_err(cli, qel_epon_onucfg_voip_h248_rtp_tid_config_set(kSlot, port_of(cli),
                                                                       onu_of(argv[0]), &c));
}

int vty_interface_epon_ont_voip_global_config_dhcp_mode(cli_context *cli, int, char **argv) {
    // Only the mode and the voice tagging are filled in; the address and PPPoE fields go out as
    // zeros, because the record always carries the fields of all three modes.
    voip_global_cfg g{};
    g.ip_mode = 1;
    voice_tagging(g, argv, 1);
    return print_err(
        cli, qel_epon_onucfg_voip_global_config_set(kSlot, port_of(cli), onu_of(argv[0]), &g));
}

int vty_interface_epon_ont_voip_global_config_pppoe_mode(cli_context *cli, int, char **argv) {
    voip_global_cfg g{};
    // Both checks come before the first copy, so these returns happen while the record is still
    // all zero and there is nothing to wipe.
    if (strlen(argv[2]) > sizeof g.pppoe_user) {
        cli_out(cli, "ERROR: username is too long\r\n");
        return 0;
    }
    if (strlen(argv[3]) > sizeof g.pppoe_password) {
        cli_out(cli, "ERROR: passwd is too long\r\n");
        return 0;
    }
    g.ip_mode = 2;
    // PAP is the fallback value 2. The show prints the same three numbers as "auto", "CHAP" and
    // "PAP".
    g.pppoe_auth = is(argv[1], "auto") ? 0 : is(argv[1], "chap") ? 1 : 2;
    put_text(g.pppoe_user, sizeof g.pppoe_user, argv[2]);
    put_text(g.pppoe_password, sizeof g.pppoe_password, argv[3]);
    voice_tagging(g, argv, 4);
    uint32_t rc = qel_epon_onucfg_voip_global_config_set(kSlot, port_of(cli), onu_of(argv[0]), &g);
    // The record now holds the PPPoE password, so it is cleared before the result is reported. The
    // DHCP and static handlers put no password in and skip this step.
    wipe(g);
    return print_err(cli, rc);
}

int vty_interface_epon_ont_voip_global_config_static_mode(cli_context *cli, int, char **argv) {
    voip_global_cfg g{};
    // Zero is also what the initialiser leaves, so a record whose mode was never set would count
    // as static.
    g.ip_mode = 0;
    g.ip = addr_of(argv[1]);
    g.mask = addr_of(argv[2]);
    g.gateway = addr_of(argv[3]);
    voice_tagging(g, argv, 4);
    return print_err(
        cli, qel_epon_onucfg_voip_global_config_set(kSlot, port_of(cli), onu_of(argv[0]), &g));
}

int vty_interface_epon_ont_voip_fax_modem_config(cli_context *cli, int, char **argv) {
    voip_fax_modem_cfg c{};
    // Both fields are plain flags in which 0 stands for the first word of the form, t30 and
    // negotiation, and 1 for the second.
    c.fax_mode = is(argv[1], "t38") ? 1 : 0;
    c.modem = is(argv[2], "auto-vbd") ? 1 : 0;
    return print_err(cli,
                     qel_epon_onucfg_voip_fax_modem_set(kSlot, port_of(cli), onu_of(argv[0]), &c));
}

int vty_interface_epon_ont_voip_iad_operation(cli_context *cli, int, char **argv) {
    // The operation is a bare number: 0 registers again, 1 logs off, and any other word gives 2,
    // the reset. The form limits the words to these three; a new one would have to be compared
    // here, or it would reset the device.
    uint32_t op = is(argv[1], "re-registration") ? 0 : is(argv[1], "log-off") ? 1 : 2;
    return print_err(
        cli, qel_epon_onucfg_voip_iad_operation_set(kSlot, port_of(cli), onu_of(argv[0]), op));
}

// ---- shows ----

int vty_interface_epon_show_ont_voip_port_status(cli_context *cli, int, char **argv) {
    uint8_t port;
    // The shows belong to the exec node, so the PON port is looked up through context_port, while
    // the setting commands use port_of. The variable has no value until the call succeeds, hence
    // the immediate return.
    if (!context_port(cli, port)) return 0;
    uint8_t onu = onu_of(argv[0]);
    uint32_t pots = cli_arg_num(argv[1]) - 1;
    uint8_t admin = 0;
    onu_pots_status st{};
    // Both reads are done before the header is printed, so an error in either one gives only the
    // error line and no half-filled table.
    if (uint32_t rc = qel_epon_onucfg_voip_pots_admin_get(kSlot, port, onu, pots, &admin))
        return print_err(cli, rc);
    if (uint32_t rc = qel_epon_onucfg_voip_pots_status_get(kSlot, port, onu, pots, &st))
        return print_err(cli, rc);
    header(cli, kPotsWidth, port, onu);
    cli_out(cli, "  %-*s: %d\r\n", kPotsWidth, "POTS-ID", static_cast<int>(pots + 1));
    cli_out(cli, "  %-*s: %s\r\n", kPotsWidth, "Admin-State", admin == 1 ? "Enable" : "Disable");
    cli_out(cli, "  %-*s: %s\r\n", kPotsWidth, "IADPots-State", TABLE(kLineStates, st.port_status));
    cli_out(cli, "  %-*s: %s\r\n", kPotsWidth, "IADPots-ServiceState",
            TABLE(kServiceStates, st.service_state));
    cli_out(cli, "  %-*s: %s\r\n", kPotsWidth, "IADPots-CodeMode", TABLE(kCodecs, st.codec_mode));
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_voip_sip_user_config(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!context_port(cli, port)) return 0;
    uint8_t onu = onu_of(argv[0]);
    uint32_t pots = cli_arg_num(argv[1]) - 1;
    voip_sip_user_cfg user{};
    uint32_t rc = qel_epon_onucfg_voip_sip_user_config_get(kSlot, port, onu, pots, &user);
    if (rc != 0) {
        // A failed read may already have filled part of the record, so it is wiped on this path
        // too.
        wipe(user);
        return print_err(cli, rc);
    }
    header(cli, kUserWidth, port, onu);
    cli_out(cli, "  %-*s: %d\r\n", kUserWidth, "POTS-ID", static_cast<int>(pots + 1));
    // The precision bounds the read at 16 bytes, which matters because a full-length account has
    // no terminator. The same holds for the 32 bytes of the name.
    cli_out(cli, "  %-*s: %-16.16s\r\n", kUserWidth, "SipUser-account", user.account);
    cli_out(cli, "  %-*s: %-32.32s\r\n", kUserWidth, "SipUser-user", user.name);
    cli_out(cli, "  %-*s: %-16.16s\r\n", kUserWidth, "SipUser-password",
            masked(user.password, sizeof user.password));
    cli_out(cli, "%s", kShowFrame);
    // Has to come after the last line that prints from the record, since the account and name are
    // read straight out of it.
    wipe(user);
    return 0;
}

int vty_interface_epon_show_ont_voip_h248_user_tid(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!context_port(cli, port)) return 0;
    uint8_t onu = onu_of(argv[0]);
    uint32_t pots = cli_arg_num(argv[1]) - 1;
    // One byte more than the 32 of the ID, so that a full-length ID can still be printed with a
    // plain "%s".
    char tid[33] = {};
    if (uint32_t rc = qel_epon_onucfg_voip_h248_user_tid_get(kSlot, port, onu, pots, tid))
        return print_err(cli, rc);
    // Terminates the text whatever the read left in the last byte.
    tid[32] = 0;
    header(cli, kUserWidth, port, onu);
    cli_out(cli, "  %-*s: %d\r\n", kUserWidth, "POTS-ID", static_cast<int>(pots + 1));
    cli_out(cli, "  %-*s: %s\r\n", kUserWidth, "H248-UserTid", tid);
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_voip_h248_rtp_tid_info(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!context_port(cli, port)) return 0;
    uint8_t onu = onu_of(argv[0]);
    onu_rtp_tid_info info{};
    if (uint32_t rc = qel_epon_onucfg_voip_h248_rtp_tid_info_get(kSlot, port, onu, &info))
        return print_err(cli, rc);
    header(cli, kPotsWidth, port, onu);
    cli_out(cli, "  %-*s: %d\r\n", kPotsWidth, "H248RtpTid-num", info.count);
    // The name field may be full without a terminator, so its size is passed as the precision.
    cli_out(cli, "  %-*s: %.*s\r\n", kPotsWidth, "H248RtpTid-firstname",
            static_cast<int>(sizeof info.first_name), info.first_name);
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_voip_sip_config(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!context_port(cli, port)) return 0;
    uint8_t onu = onu_of(argv[0]);
    voip_sip_cfg c{};
    // One call fills the whole record, including active_proxy, which the set command never writes.
    if (uint32_t rc = qel_epon_onucfg_voip_sip_config_get(kSlot, port, onu, &c))
        return print_err(cli, rc);
    const int w = kSipWidth;
    header(cli, w, port, onu);
    cli_out(cli, "  %-*s: %d\r\n", w, "SipConfig-MGPortNo", c.mg_port);
    // addr_line takes the finished label instead of a width, so the blanks before the colon are
    // part of the string: 17 characters of name and 14 blanks make the 31 of kSipWidth.
    addr_line(cli, "  SipConfig-proxyIp              : ", c.proxy_ip);
    cli_out(cli, "  %-*s: %d\r\n", w, "SipConfig-proxyPortNo", c.proxy_port);
    addr_line(cli, "  SipConfig-activeSipProxyServer : ", c.active_proxy);
    addr_line(cli, "  SipConfig-outBoundIp           : ", c.outbound_ip);
    cli_out(cli, "  %-*s: %d\r\n", w, "SipConfig-outBoundPort", c.outbound_port);
    addr_line(cli, "  SipConfig-regIp                : ", c.registrar_ip);
    cli_out(cli, "  %-*s: %d\r\n", w, "SipConfig-regPortNo", c.registrar_port);
    // The format is "%u" followed by the letter s for seconds, so 3600 appears as "3600s".
    // Unsigned is needed because the form admits intervals up to 4294967295.
    cli_out(cli, "  %-*s: %us\r\n", w, "SipConfig-regInterval", c.reg_interval);
    addr_line(cli, "  SipConfig-backupProxyIp        : ", c.backup_proxy_ip);
    cli_out(cli, "  %-*s: %d\r\n", w, "SipConfig-backupProxyPort", c.backup_proxy_port);
    addr_line(cli, "  SipConfig-backupRegIp          : ", c.backup_registrar_ip);
    cli_out(cli, "  %-*s: %d\r\n", w, "SipConfig-backupRegPort", c.backup_registrar_port);
    cli_out(cli, "  %-*s: %s\r\n", w, "SipConfig-Heartbeatmode",
            c.heartbeat_switch == 1 ? "disable" : "enable");
    cli_out(cli, "  %-*s: %d\r\n", w, "SipConfig-Heartbeatcycle", c.heartbeat_cycle);
    cli_out(cli, "  %-*s: %d\r\n", w, "SipConfig-Heartbeatcount", c.heartbeat_count);
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_voip_h248_rtp_tid(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!context_port(cli, port)) return 0;
    uint8_t onu = onu_of(argv[0]);
    voip_rtp_tid_cfg c{};
    if (uint32_t rc = qel_epon_onucfg_voip_h248_rtp_tid_config_get(kSlot, port, onu, &c))
        return print_err(cli, rc);
    uint32_t start = 0;
    // Undoes the byte split of the set command, most significant byte first: 00 00 03 E8 becomes
    // 1000 again. The first four bytes of the field are left out.
    for (int i = 4; i < 8; i++) start = start << 8 | c.digit_begin[i];
    const int w = kSipWidth;
    header(cli, w, port, onu);
    cli_out(cli, "  %-*s: %d\r\n", w, "H248RtpTid-num", c.count);
    cli_out(cli, "  %-*s: %.*s\r\n", w, "H248RtpTid-prefix", static_cast<int>(sizeof c.prefix),
            c.prefix);
    cli_out(cli, "  %-*s: %u\r\n", w, "H248RtpTid-digit", start);
    cli_out(cli, "  %-*s: %s\r\n", w, "H248RtpTid-mode",
            c.align == 1 ? "no-alignment" : "alignment");
    cli_out(cli, "  %-*s: %d\r\n", w, "H248RtpTid-length", c.digit_len);
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_voip_h248_config(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!context_port(cli, port)) return 0;
    uint8_t onu = onu_of(argv[0]);
    voip_h248_cfg c{};
    if (uint32_t rc = qel_epon_onucfg_voip_h248_config_get(kSlot, port, onu, &c))
        return print_err(cli, rc);
    const int w = kH248Width;
    header(cli, w, port, onu);
    cli_out(cli, "  %-*s: %d\r\n", w, "H248Param-MGPortNum", c.mg_port);
    addr_line(cli, "  H248Param-MGCIP                 : ", c.mgc_ip);
    cli_out(cli, "  %-*s: %d\r\n", w, "H248Param-MgcComPortNo", c.mgc_port);
    // Only 1 is shown as "active"; every other value appears as "backup". The set command leaves
    // this field at 0, so what is shown here depends on the read.
    cli_out(cli, "  %-*s: %s\r\n", w, "H248Param-ActiveMGC",
            c.active_mgc == 1 ? "active" : "backup");
    cli_out(cli, "  %-*s: %s\r\n", w, "H248Param-regMode",
            c.reg_mode == 0   ? "ip Address"
            : c.reg_mode == 1 ? "domain-name"
                              : "device-name");
    cli_out(cli, "  %-*s: %.*s\r\n", w, "H248Param-mid", static_cast<int>(sizeof c.mid), c.mid);
    addr_line(cli, "  H248Param-MGCBackupIP           : ", c.backup_mgc_ip);
    cli_out(cli, "  %-*s: %d\r\n", w, "H248Param-MGCBackupComPortNo", c.backup_mgc_port);
    // A mode other than 0 or 1 leaves the value blank, while the registration mode above folds
    // unknown numbers into its last name.
    cli_out(cli, "  %-*s: %s\r\n", w, "H248Param-Heartbeatmode",
            c.heartbeat_mode == 1   ? "china-CTC"
            : c.heartbeat_mode == 0 ? "close"
                                    : "");
    cli_out(cli, "  %-*s: %d\r\n", w, "H248Param-Heartbeatcycle", c.heartbeat_cycle);
    cli_out(cli, "  %-*s: %d\r\n", w, "H248Param-Heartbeatcount", c.heartbeat_count);
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_voip_global_config(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!context_port(cli, port)) return 0;
    uint8_t onu = onu_of(argv[0]);
    voip_global_cfg g{};
    uint32_t rc = qel_epon_onu_voip_global_config_get(kSlot, port, onu, &g);
    if (rc != 0) {
        // The record may hold the PPPoE password even after a failed read, so both ways out of
        // this function past the read wipe it.
        wipe(g);
        return print_err(cli, rc);
    }
    const int w = kSipWidth;
    header(cli, w, port, onu);
    cli_out(cli, "  %-*s: %s\r\n", w, "Voice ip mode",
            g.ip_mode == 0   ? "static"
            : g.ip_mode == 1 ? "dhcp"
                             : "pppoe");
    // The mode decides which fields have a meaning: 2 shows the PPPoE account, 0 the fixed
    // address, and 1, DHCP, neither. Yet the line above prints any number beyond 1 as "pppoe",
    // while the details need exactly 2.
    if (g.ip_mode == 2) {
        cli_out(cli, "  %-*s: %s\r\n", w, "Pppoe mode",
                g.pppoe_auth == 0   ? "auto"
                : g.pppoe_auth == 1 ? "CHAP"
                                    : "PAP");
        cli_out(cli, "  %-*s: %-32.32s\r\n", w, "Pppoe username", g.pppoe_user);
        // The mask goes through the same 32-character format as the user name, so the line is
        // padded to the same width whether a password is set or not.
        cli_out(cli, "  %-*s: %-32.32s\r\n", w, "Pppoe password",
                masked(g.pppoe_password, sizeof g.pppoe_password));
    } else if (g.ip_mode == 0) {
        addr_line(cli, "  Ip address                     : ", g.ip);
        addr_line(cli, "  Netmask                        : ", g.mask);
        addr_line(cli, "  Default gateway                : ", g.gateway);
    }
    cli_out(cli, "  %-*s: %s\r\n", w, "Voice tag-mode",
            g.voice_tagging == 0   ? "transparent"
            : g.voice_tagging == 1 ? "tag"
                                   : "vlan-stacking");
    cli_out(cli, "  %-*s: %d\r\n", w, "Cvlan", g.voice_cvlan);
    cli_out(cli, "  %-*s: %d\r\n", w, "Svlan", g.voice_svlan);
    cli_out(cli, "  %-*s: %d\r\n", w, "Priority", g.voice_priority);
    cli_out(cli, "%s", kShowFrame);
    // The tagging lines above still read from the record, so the wipe stands after all output.
    wipe(g);
    return 0;
}

int vty_interface_epon_show_ont_voip_fax_modem(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!context_port(cli, port)) return 0;
    uint8_t onu = onu_of(argv[0]);
    voip_fax_modem_cfg c{};
    if (uint32_t rc = qel_epon_onucfg_voip_fax_modem_get(kSlot, port, onu, &c))
        return print_err(cli, rc);
    header(cli, kFaxWidth, port, onu);
    // Only 1 counts as T.38 here and as Auto-VBD below; every other value shows the word that the
    // set command stores as 0.
    cli_out(cli, "  %-*s: %s\r\n", kFaxWidth, "FaxModem-Mode", c.fax_mode == 1 ? "T38" : "T30");
    cli_out(cli, "  %-*s: %s\r\n", kFaxWidth, "FaxModem-Control",
            c.modem == 1 ? "Auto-VBD" : "Nego");
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_voip_iad_info(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!context_port(cli, port)) return 0;
    uint8_t onu = onu_of(argv[0]);
    onu_iad_info info{};
    if (uint32_t rc = qel_epon_onucfg_voip_iad_info_get(kSlot, port, onu, &info))
        return print_err(cli, rc);
    // The six bytes are printed in the order in which they are stored, each as two upper-case hex
    // digits.
    const uint8_t *m = info.mac;
    header(cli, kFaxWidth, port, onu);
    cli_out(cli, "  %-*s: %02X:%02X:%02X:%02X:%02X:%02X\r\n", kFaxWidth, "iad mac-address", m[0],
            m[1], m[2], m[3], m[4], m[5]);
    // Only 0 is taken as H.248; any other number is shown as SIP.
    cli_out(cli, "  %-*s: %s\r\n", kFaxWidth, "protocolSupported",
            info.protocol == 0 ? "H248" : "SIP");
    // Version and time are fixed-size fields that may lack a terminator, so each is printed with
    // its own size as the limit.
    cli_out(cli, "  %-*s: %.*s\r\n", kFaxWidth, "software-version",
            static_cast<int>(sizeof info.sw_version), info.sw_version);
    cli_out(cli, "  %-*s: %.*s\r\n", kFaxWidth, "software-time",
            static_cast<int>(sizeof info.sw_time), info.sw_time);
    cli_out(cli, "  %-*s: %d\r\n", kFaxWidth, "voip-pots-num", info.user_count);
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_voip_iad_status(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!context_port(cli, port)) return 0;
    uint8_t onu = onu_of(argv[0]);
    uint8_t state = 0;
    if (uint32_t rc = qel_epon_onucfg_voip_iad_state_get(kSlot, port, onu, &state))
        return print_err(cli, rc);
    header(cli, kFaxWidth, port, onu);
    // The numbers 0 to 4 have names; 5 has an "unknown" entry, and higher ones get that word from
    // the bounds check in table.
    cli_out(cli, "  %-*s: %s\r\n", kFaxWidth, "iad state", TABLE(kIadStates, state));
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

} // extern "C"

namespace {

// The settings and actions are installed in the PON interface node and the shows in the exec node,
// which is why the two groups find their port in different ways.
constexpr int N = INTERFACE_EPON_MODE;
constexpr int E = EXEC_MODE;

// The part that the three SIP forms share. It yields 12 arguments, the ONU, the local port and
// five address-port pairs; the longer forms append 1 or 4 more, giving the 13 and 16 that the
// handler tests for.
#define SIP_SERVERS                                                                                \
    "ont voip sip-config <1-64> <1024-65535> A.B.C.D <1024-65535> A.B.C.D <1024-65535> A.B.C.D "   \
    "<1024-65535> A.B.C.D <1024-65535> A.B.C.D <1024-65535>"
// Ends in a blank on purpose: adjacent string literals are joined as they stand, so the tail of
// each H.248 form follows directly.
#define H248    "ont voip h248-config <1-64> <1024-65535> A.B.C.D <1024-65535> "
// These are the four arguments voice_tagging reads, in its order; the three global-config forms
// put them last.
#define TAGGING "(transparent|tag|stacking) <0-4094> <0-4094> <0-7>"

// The handlers find their arguments by position, so a changed form needs its handler changed with
// it. Ranges, upper-case words and the chosen word of a bracketed group take a place in argv,
// while fixed words don't: in "sip-user-config 5 pots 1 ACCOUNT NAME PASSWD" the ONU is argv[0],
// the POTS port argv[1] and the account argv[2].
const cli_decl kForms[] = {
    {N, "ont voip fax-modem <1-64> (t30|t38) (negotiation|auto-vbd)",
     vty_interface_epon_ont_voip_fax_modem_config, 0},
    {N, "ont voip global-config static-mode <1-64> A.B.C.D A.B.C.D A.B.C.D " TAGGING,
     vty_interface_epon_ont_voip_global_config_static_mode, 0},
    {N, "ont voip global-config pppoe-mode <1-64> (auto|chap|pap) USERNAME PASSWORD " TAGGING,
     vty_interface_epon_ont_voip_global_config_pppoe_mode, 0},
    {N, "ont voip global-config dhcp-mode <1-64> " TAGGING,
     vty_interface_epon_ont_voip_global_config_dhcp_mode, 0},
    {N, H248 "(ip-addr|domain-name|device-name) MID A.B.C.D <1024-65535>",
     vty_interface_epon_ont_voip_h248_config_parameter, 0},
    {N,
     H248 "(ip-addr|domain-name|device-name) MID A.B.C.D <1024-65535> (closed|china-ctc) "
          "<10-600> <1-10>",
     vty_interface_epon_ont_voip_h248_config_parameter, 0},
    {N, "ont voip h248-rtp-tid <1-64> <1-10> PREFIX <0-99999999> (alignment|no-alignment) <1-8>",
     vty_interface_epon_ont_voip_h248_rtp_tid, 0},
    {N, "ont voip iad-operation <1-64> (re-registration|log-off|reset)",
     vty_interface_epon_ont_voip_iad_operation, 0},
    {N, SIP_SERVERS, vty_interface_epon_ont_voip_sip_config_para, 0},
    {N, SIP_SERVERS " <1-4294967295>", vty_interface_epon_ont_voip_sip_config_para, 0},
    {N, SIP_SERVERS " <1-4294967295> (enable|disable) <10-600> <1-10>",
     vty_interface_epon_ont_voip_sip_config_para, 0},
    {N, "ont voip pots-admin <1-64> pots <1-2> (enable|disable)",
     vty_interface_epon_ont_voip_pots_admin, 0},
    {N, "ont voip h248-user-tid <1-64> pots <1-2> USERTID",
     vty_interface_epon_ont_voip_pots_h248_user_tid, 0},
    {N, "ont voip sip-user-config <1-64> pots <1-2> ACCOUNT NAME PASSWD",
     vty_interface_epon_ont_voip_pots_sip_user_config, 0},
    {N, "ont voip sip-digitmap <1-64> DIGITMAPBLOCK ", vty_interface_epon_ont_voip_sip_digit_map,
     0},
    {N, "ont voip sip-digitmap restore <1-64>", vty_interface_epon_ont_voip_sip_digit_map_restore,
     0},
    {E, "show ont voip iad-status <1-64>", vty_interface_epon_show_ont_voip_iad_status, 0},
    {E, "show ont voip iad-info <1-64>", vty_interface_epon_show_ont_voip_iad_info, 0},
    {E, "show ont voip fax-modem <1-64>", vty_interface_epon_show_ont_voip_fax_modem, 0},
    {E, "show ont voip global-config <1-64>", vty_interface_epon_show_ont_voip_global_config, 0},
    {E, "show ont voip h248-config <1-64>", vty_interface_epon_show_ont_voip_h248_config, 0},
    {E, "show ont voip h248-rtp-tid <1-64>", vty_interface_epon_show_ont_voip_h248_rtp_tid, 0},
    {E, "show ont voip h248-rtp-tid-info <1-64>",
     vty_interface_epon_show_ont_voip_h248_rtp_tid_info, 0},
    {E, "show ont voip sip-config <1-64>", vty_interface_epon_show_ont_voip_sip_config, 0},
    {E, "show ont voip h248-user-tid <1-64> pots <1-2>",
     vty_interface_epon_show_ont_voip_h248_user_tid, 0},
    {E, "show ont voip sip-user-config <1-64> pots <1-2>",
     vty_interface_epon_show_ont_voip_sip_user_config, 0},
    {E, "show ont voip pots-status <1-64> pots <1-2>", vty_interface_epon_show_ont_voip_port_status,
     0},
};

#undef SIP_SERVERS
#undef H248
#undef TAGGING

// The keys must match the words of the forms letter for letter, brackets of the ranges included. A
// word used in several forms has a single entry, so its text has to suit them all. The character
// limits named here repeat those the handlers apply and need to change with them. The null pair
// marks the end.
const cli_word_text kHelp[] = {{"voip", "Voice service of the ONT"},
                               {"fax-modem", "Fax and modem handling"},
                               {"t30", "T.30 fax"},
                               {"t38", "T.38 fax"},
                               {"negotiation", "Negotiated control"},
                               {"auto-vbd", "Automatic voice-band data"},
                               {"global-config", "Voice IP settings of the ONT"},
                               {"static-mode", "Static voice address"},
                               {"pppoe-mode", "Voice address by PPPoE"},
                               {"dhcp-mode", "Voice address by DHCP"},
                               {"auto", "Automatic PPPoE authentication"},
                               {"chap", "CHAP authentication"},
                               {"pap", "PAP authentication"},
                               {"USERNAME", "PPPoE user name, up to 32 characters"},
                               {"PASSWORD", "PPPoE password, up to 32 characters"},
                               {"transparent", "Voice frames untagged"},
                               {"tag", "Voice frames tagged"},
                               {"stacking", "Voice frames double-tagged"},
                               {"<0-4094>", "VLAN ID, 0-4094"},
                               {"<0-7>", "802.1p priority, 0-7"},
                               {"h248-config", "H.248 settings"},
                               {"<1024-65535>", "Port number, 1024-65535"},
                               {"ip-addr", "Register by IP address"},
                               {"domain-name", "Register by domain name"},
                               {"device-name", "Register by device name"},
                               {"MID", "Message identifier, up to 64 characters"},
                               {"closed", "No heartbeat"},
                               {"china-ctc", "CTC heartbeat"},
                               {"<10-600>", "Heartbeat cycle in seconds, 10-600"},
                               {"<1-10>", "Heartbeat count, 1-10"},
                               {"h248-rtp-tid", "H.248 RTP terminations"},
                               {"PREFIX", "Termination name prefix, up to 16 characters"},
                               {"<0-99999999>", "First termination number"},
                               {"alignment", "Numbers aligned to the digit count"},
                               {"no-alignment", "Numbers not aligned"},
                               {"<1-8>", "Number of digits, 1-8"},
                               {"iad-operation", "Operation of the voice access device"},
                               {"re-registration", "Register again"},
                               {"log-off", "Log off"},
                               {"reset", "Reset the voice access device"},
                               {"sip-config", "SIP settings"},
                               {"<1-4294967295>", "Registration interval in seconds"},
                               {"pots-admin", "Administrative state of a POTS port"},
                               {"pots", "POTS port"},
                               {"<1-2>", "POTS port ID, 1-2"},
                               {"h248-user-tid", "H.248 user termination of a POTS port"},
                               {"USERTID", "User termination ID, up to 32 characters"},
                               {"sip-user-config", "SIP user account of a POTS port"},
                               {"ACCOUNT", "SIP account, up to 16 characters"},
                               {"NAME", "SIP user name, up to 32 characters"},
                               {"PASSWD", "SIP password, up to 16 characters"},
                               {"sip-digitmap", "SIP digit map"},
                               {"DIGITMAPBLOCK", "Digit map, up to 1000 characters"},
                               {"restore", "Send the default digit map to the ONT"},
                               {"iad-status", "State of the voice access device"},
                               {"iad-info", "Information of the voice access device"},
                               {"h248-rtp-tid-info", "RTP terminations the ONT reports"},
                               {"pots-status", "State of a POTS port"},
                               {nullptr, nullptr}};

} // namespace

// Both tables are private to this source file; this object is how the rest of the program gets at
// them.
const OnuFormSet onuvty::kVoipFormSet = form_set(kForms, kHelp);
