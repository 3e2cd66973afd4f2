// A home-gateway ONU's WAN connections and Wi-Fi: every command asks or changes the ONU at once
// and nothing is stored here. A command for an ONU that reported no Wi-Fi stops before it sends.
//
// PPPoE and upgrade passwords and SSID keys go from the command line to the ONU and nowhere
// else: no message names them, the shows print them masked, and the handlers wipe their copies.
#include <string.h>

#include "core/eponDevError.h"
#include "core/utilities.h"
#include "driver/epon_drv_onu_db.h"
#include "oam/olt_oam.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"
#include "platform/lyr/lyr_if.h"

using namespace onuvty;

namespace {

// Resolves the ONU of a command, exchanges zero-initialised records with it through the
// qel_epon_onucfg calls and prints the outcome. Setting handlers start with setting_onu and shows
// with show_onu, and both go through wifi_ok before the command's own request. The four WAN forms
// meet in wan_config and the three SSID forms in ssid_config; the shows turn the numbers in the
// replies back into words with the text tables. The form table at the end ties each command line
// to its handler, and the order of the words there fixes the argv indexes the handlers read.
const char kMasked[] = "********";
// Also used in wan_config as the number of interfaces a connection can be bound to, which is the
// same eight: four SSIDs and four LAN ports.
constexpr uint32_t kMaxWans = 8;
// An error number like those the facade calls return, so that print_text finds its message through
// text_of.
constexpr uint32_t kNoWifi = 32;
// What reaches the ONU of an SSID key: the rest of its field never goes on the wire.
constexpr size_t kKeyOnWire = 64;

// Prints nothing on success and returns 0 in both cases, so a handler can end with it. Unlike
// print_err it adds neither a prefix nor a line end to the text.
int print_text(cli_context *cli, uint32_t rc) {
    if (rc != 0) cli_out(cli, "%s", text_of(rc));
    return 0;
}
int print_err(cli_context *cli, uint32_t rc) {
    if (rc != 0) cli_out(cli, "ERROR: %s\r\n", text_of(rc));
    return 0;
}
// A text of exactly max characters is accepted: with max 32, a user name of 32 passes and one of
// 33 is refused. The message carries the label in what and leaves out the text itself, which may
// be a password or a key.
bool too_long(cli_context *cli, const char *text, size_t max, const char *what) {
    if (strlen(text) <= max) return false;
    cli_out(cli, "ERROR: %s is too long\r\n", what);
    return true;
}

bool is(const char *word, const char *what) {
    return strcmp(word, what) == 0;
}
// Uses explicit_bzero because a plain memset on a record about to go out of scope may be optimised
// away. It must be given the record itself: with a pointer, sizeof would cover just the pointer
// and the secret would stay in memory.
template <typename T> void wipe(T &rec) {
    explicit_bzero(&rec, sizeof rec);
}
// An empty field gives an empty text, so a show still tells whether a secret is set, while the
// fixed eight stars hide its length. The length test is bounded by size because a full field has
// no terminator.
const char *masked(const char *field, size_t size) {
    return strnlen(field, size) == 0 ? "" : kMasked;
}

// A text into its zero-padded field; at most size characters, no terminator when it fills it.
void put_text(char *field, size_t size, const char *text) {
    // The whole field is cleared first, so no earlier bytes remain behind a short text. A longer
    // text would be cut here without a message, which is why the setting handlers call too_long
    // beforehand.
    memset(field, 0, size);
    memcpy(field, text, strnlen(text, size));
}
// A WAN name as the connection requests carry it: its last character in the field's last byte.
void put_name_right(char *field, const char *name) {
    // For a name of 4 characters the copy starts at ONU_WAN_NAME_LEN - 4 and the bytes before it
    // stay zero. A name of full length starts at offset 0, and the cap in strnlen keeps the offset
    // from going below that.
    size_t n = strnlen(name, ONU_WAN_NAME_LEN);
    memset(field, 0, ONU_WAN_NAME_LEN);
    memcpy(field + ONU_WAN_NAME_LEN - n, name, n);
}
// A name of the ONU's table without its zero bytes.
void name_of(char (&out)[ONU_WAN_NAME_LEN + 1], const char *field) {
    // Skipping zero bytes wherever they stand turns a right-aligned name into an ordinary string.
    // At most ONU_WAN_NAME_LEN characters are copied, so the extra byte of out has room for the
    // terminator.
    size_t k = 0;
    for (size_t i = 0; i < ONU_WAN_NAME_LEN; i++)
        if (field[i]) out[k++] = field[i];
    out[k] = 0;
}

// The ONU of the command in the port of the node, or of the interface a show names.
struct Onu {
    // Both count from 0, as the facade calls take them; header adds 1 to each for display, so port
    // 0 and onu 4 print as 1 and 5.
    uint8_t port, onu;
};

// The capability the ONU reported must count a Wi-Fi.
bool wifi_ok(cli_context *cli, Onu o) {
    // The reply holds the base information from CTC_BASE_INFO_CAP_OFFSET on, not the whole
    // structure, so the index of wlan_num is its offset less that start. The static_assert stops
    // the build if a change of the structure moves the count away from byte 5 or alters the 32
    // bytes.
    uint8_t cap[sizeof(ctc_onu_base_info) - CTC_BASE_INFO_CAP_OFFSET] = {};
    constexpr size_t kWlan = offsetof(ctc_onu_base_info, wlan_num) - CTC_BASE_INFO_CAP_OFFSET;
    static_assert(sizeof cap == 32 && kWlan == 5, "reported capability");
    if (uint32_t rc = qel_epon_onucfg_onu_cap_get(kSlot, o.port, o.onu, cap)) {
        print_text(cli, rc);
        return false;
    }
    // A failed query and a count of zero both end the command with false, but with different
    // messages. The message is already printed here, so callers just return.
    if (cap[kWlan] == 0) {
        print_text(cli, kNoWifi);
        return false;
    }
    return true;
}

// The setting commands: the node's port, the ONU of argv[0], its Wi-Fi checked.
bool setting_onu(cli_context *cli, char **argv, Onu &o) {
    // The port comes from the interface node the session is in, so these forms carry no port
    // argument and argv[0] is the ONU.
    o = {port_of(cli), onu_of(argv[0])};
    return wifi_ok(cli, o);
}
// The shows: the named interface's port, the ONU of argv[1]. -1 for an unknown interface.
int show_onu(cli_context *cli, char **argv, Onu &o) {
    // Three results: -1 when the interface name is not resolved, 0 when wifi_ok has refused and
    // printed why, 1 to go on. The shows turn -1 into a return value of 1 and 0 into 0. With -1
    // the ONU number is not set, so o must not be used.
    int number = 0;
    if (!show_port(cli, argv[0], o.port, number)) return -1;
    o.onu = onu_of(argv[1]);
    return wifi_ok(cli, o) ? 1 : 0;
}

// The width pads the label so that the colons line up. It must agree with the lines the caller
// prints below: kWanWidth is 21 because the fixed addr_line labels place their colon after 21
// characters.
void header(cli_context *cli, const char *indent, int width, Onu o) {
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "%s%-*s: %d/%d\r\n", indent, width, "Frame/Slot", 0, 0);
    cli_out(cli, "%s%-*s: %d\r\n", indent, width, "Port", o.port + 1);
    cli_out(cli, "%s%-*s: %d\r\n", indent, width, "ONT-ID", o.onu + 1);
}
constexpr int kWanWidth = 21, kWifiWidth = 19;

// Values count from 1, so 3 in kStatusModes gives "pppoe". Zero, which a record keeps when nothing
// was filled in, and values beyond the table give "unknown" instead of reading outside it.
const char *pick(const char *const *texts, size_t n, uint32_t v) {
    return v >= 1 && v <= n ? texts[v - 1] : "unknown";
}
// Needs a real array: on a pointer, sizeof would give a wrong number of entries.
#define PICK(t, v) pick(t, sizeof(t) / sizeof(t[0]), v)
// The address modes of a status reply, which are numbered differently from addr_mode in
// onu_wan_conn_cfg: DHCP is 2 here and 1 there, static is 4 here and 2 there. PPPoE is 3 in both.
const char *const kStatusModes[] = {"bridge", "dhcp", "pppoe", "static"};
const char *const kServices[] = {"Internet", "VoD", "VoIP", "Mgmt", "Tr069"};
// Indexed by bit number of bound_ifs: bit 0 is SSID-1 and bit 4 is LAN1, the order in which
// wan_config numbers them from 1.
const char *const kBound[] = {"SSID-1", "SSID-2", "SSID-3", "SSID-4",
                              "LAN1",   "LAN2",   "LAN3",   "LAN4"};
// These three tables must keep the order of the word lists in
// vty_interface_epon_ont_wifi_attribute_set, since both sides number the entries from 1. The
// fourth standard is entered as 802.11bg and shown as 802.11b/g.
const char *const kStandards[] = {"802.11b", "802.11g", "802.11n", "802.11b/g", "802.11b/g/n"};
const char *const kBandwidths[] = {"20MHz", "40MHz-", "40MHz+"};
const char *const kPowerModes[] = {"energy", "standard", "noclip"};
// Counts from 0, unlike the tables read through PICK, because 0 is a real value here: no
// encryption. The flag changes just the spelling of value 4, with an underscore in the table of
// all SSIDs and a hyphen in the show of one.
const char *encryption_text(uint8_t e, bool all) {
    static const char *const kNames[] = {"none", "wep", "wpa", "wpa2"};
    if (e < 4) return kNames[e];
    return e == 4 ? (all ? "wpa_wpa2" : "wpa-wpa2") : "unknown";
}

// What the four forms of "ont wan config" share after the mode's own words.
enum class WanMode { Static, Pppoe, Dhcp, Bridge };

// Walks argv with the index i, because the VLAN and the address mode take a varying number of
// words. For a static connection with "enable 100 3" the service is argv[5], the five addresses
// argv[6] to argv[10], the MTU argv[11] and the binding argv[12], 13 arguments in all. With
// "disable" each of these comes two places earlier.
int wan_config(cli_context *cli, int argc, char **argv, WanMode mode) {
    Onu o;
    if (!setting_onu(cli, argv, o)) return 0;
    onu_wan_name_list names{};
    // The table is read for its count alone. If it can't be read, the command ends before a
    // connection is sent.
    if (uint32_t rc = qel_epon_onucfg_wifi_wan_name_table_get(kSlot, o.port, o.onu, &names))
        return print_text(cli, rc);
    // Eight connections fill the ONU's table: refused, also for the name of one of them.
    if (names.count >= kMaxWans) {
        cli_out(cli, "ERROR: %s\r\n", "the wan num is full!");
        return 0;
    }
    if (too_long(cli, argv[1], ONU_WAN_NAME_LEN, "the wan name")) return 0;
    onu_wan_conn_cfg c{};
    put_name_right(c.name, argv[1]);
    int i = 2;
    // With "enable" the word, the VLAN ID and the priority are consumed, three arguments; with
    // "disable" just the word. In that case vlan_id stays 0, which the show of the settings prints
    // as "-".
    if (i < argc && is(argv[i], "enable") && i + 2 < argc) {
        c.vlan_id = static_cast<uint16_t>(cli_arg_num(argv[i + 1]));
        c.vlan_priority = static_cast<uint8_t>(cli_arg_num(argv[i + 2]));
        i += 3;
    } else {
        i += 1;
    }
    // The position in the list plus one is the service number, so "voip" becomes 3, and kServices
    // must keep the same order for the show. A word that isn't in the list leaves 0.
    static const char *const kServiceWords[] = {"internet", "vod", "voip", "mgmt", "tr069"};
    for (uint8_t s = 0; s < 5 && i < argc; s++)
        if (is(argv[i], kServiceWords[s])) c.service_type = static_cast<uint8_t>(s + 1);
    i++;
    // Bridge leaves addr_mode at 0, while the three routed modes set it in the switch below. The
    // show relies on this and prints no IP mode line for a bridged connection.
    c.conn_mode = mode == WanMode::Bridge ? 2 : 1;
    switch (mode) {
    case WanMode::Dhcp: c.addr_mode = 1; break;
    case WanMode::Static:
        c.addr_mode = 2;
        // Makes sure argv[i + 4] exists before the addresses are read. No password is in the
        // record on this path, so it returns without a wipe.
        if (i + 5 > argc) return 0;
        c.ip = addr_of(argv[i]);
        c.mask = addr_of(argv[i + 1]);
        c.gateway = addr_of(argv[i + 2]);
        c.dns = addr_of(argv[i + 3]);
        c.backup_dns = addr_of(argv[i + 4]);
        i += 5;
        break;
    case WanMode::Pppoe:
        c.addr_mode = 3;
        if (i + 2 > argc) return 0;
        // Both lengths are checked before either text is copied, so this return leaves no password
        // in the record. Both fields may be filled completely and then have no terminator.
        if (too_long(cli, argv[i], 32, "username") || too_long(cli, argv[i + 1], 16, "passwd"))
            return 0;
        put_text(c.pppoe_user, 32, argv[i]);
        put_text(c.pppoe_password, 16, argv[i + 1]);
        i += 2;
        break;
    case WanMode::Bridge: break;
    }
    // The MTU and the binding must still follow. By now a PPPoE record holds the password, so this
    // exit and the one for an invalid list wipe it first.
    if (i + 2 > argc) {
        wipe(c);
        return 0;
    }
    c.mtu = static_cast<uint16_t>(cli_arg_num(argv[i]));
    const char *bind = argv[i + 1];
    if (!is(bind, "not-bind")) {
        // The list is parsed from a local copy of at most 127 characters; the zeroed last byte
        // keeps it terminated, which strncpy alone doesn't do for a longer text.
        char buf[128] = {};
        strncpy(buf, bind, sizeof buf - 1);
        uint32_t ids[kMaxWans], count = 0;
        if (gax_str_2_id_array(buf, ids, kMaxWans, 1, kMaxWans, &count) != 0) {
            cli_out(cli, "Error: Invalid port list.\r\n");
            wipe(c);
            return 0;
        }
        // Interface ids count from 1 and bits from 0: the list "1,5" sets bits 0 and 4, giving
        // 0x11, which the show prints as SSID-1 and LAN1. With "not-bind" the mask stays 0.
        for (uint32_t k = 0; k < count; k++) c.bound_ifs |= 1u << (ids[k] - 1);
    }
    // The results of this call and the next are printed separately, so one command can give two
    // messages. Both calls take the same record, so it can be wiped only after the second.
    print_text(cli, qel_epon_onucfg_wifi_wan_conn_set(kSlot, o.port, o.onu, &c));
    // The MTU goes whatever the connection's result was.
    print_text(cli, qel_epon_onucfg_wifi_wan_mtu_set(kSlot, o.port, o.onu, &c));
    wipe(c);
    return 0;
}

// The SSID forms: admin 0 (disable), or admin 1 with broadcast, name and encryption.
int ssid_config(cli_context *cli, char **argv, bool admin, uint8_t encryption, const char *key) {
    Onu o;
    if (!setting_onu(cli, argv, o)) return 0;
    onu_wifi_ssid_cfg c{};
    c.ssid = static_cast<uint8_t>(cli_arg_num(argv[1]));
    if (admin) {
        if (too_long(cli, argv[3], 32, "ssid name")) return 0;
        // The key field has room for 128 characters, but a key longer than kKeyOnWire is refused
        // here instead of reaching the ONU cut short.
        if (key && too_long(cli, key, kKeyOnWire, "key")) return 0;
        c.admin = 1;
        c.broadcast = argv[2][0] == 'e' ? 1 : 0;
        put_text(c.name, 32, argv[3]);
        c.encryption = encryption;
        if (key) put_text(c.key, 128, key);
    }
    // The result is held so that the record with the key is wiped before the message is printed.
    uint32_t rc = qel_epon_onucfg_wifi_ssid_para_set(kSlot, o.port, o.onu, &c);
    wipe(c);
    return print_err(cli, rc);
}

// The maximum number of users of SSID 1-4 from the ONU's list, 0 when the list lacks it.
uint16_t max_users(const onu_ssid_maxsta_list &l, uint32_t ssid) {
    // The SSID is used as a position in the list, counted from 1. The two bytes are the high and
    // the low half of the number: 0x00 and 0x80 give 128.
    if (ssid < 1 || ssid > l.count) return 0;
    const uint8_t *e = l.entry[ssid - 1];
    return static_cast<uint16_t>(e[1] << 8 | e[2]);
}

} // namespace

extern "C" {

// The words "static", "pppoe", "dhcp" and "bridge" are fixed parts of their forms and don't appear
// in argv, so the mode is known just from which handler was called.
int vty_interface_epon_ont_wifi_wan_static_mode_config(cli_context *cli, int argc, char **argv) {
    return wan_config(cli, argc, argv, WanMode::Static);
}
int vty_interface_epon_ont_wifi_wan_pppoe_mode_config(cli_context *cli, int argc, char **argv) {
    return wan_config(cli, argc, argv, WanMode::Pppoe);
}
int vty_interface_epon_ont_wifi_wan_dhcp_mode_config(cli_context *cli, int argc, char **argv) {
    return wan_config(cli, argc, argv, WanMode::Dhcp);
}
int vty_interface_epon_ont_wifi_wan_bridge_mode_config(cli_context *cli, int argc, char **argv) {
    return wan_config(cli, argc, argv, WanMode::Bridge);
}

int vty_interface_epon_ont_wifi_clear_wan_config(cli_context *cli, int, char **argv) {
    Onu o;
    if (!setting_onu(cli, argv, o)) return 0;
    if (too_long(cli, argv[1], ONU_WAN_NAME_LEN, "the wan name")) return 0;
    onu_wan_conn_cfg c{};
    // The name must be right-aligned as in the request that created the connection. It is the one
    // field this request fills.
    put_name_right(c.name, argv[1]);
    return print_text(cli, qel_epon_onucfg_wifi_wan_conn_del_by_name(kSlot, o.port, o.onu, &c));
}

int vty_interface_epon_ont_wifi_clear_all_wan(cli_context *cli, int, char **argv) {
    Onu o;
    if (!setting_onu(cli, argv, o)) return 0;
    return print_err(cli, qel_epon_onucfg_wifi_all_wan_clear(kSlot, o.port, o.onu));
}

int vty_interface_epon_ont_wifi_admin(cli_context *cli, int, char **argv) {
    Onu o;
    if (!setting_onu(cli, argv, o)) return 0;
    // The form admits just "disable" and "enable", so the first letter is enough to tell them
    // apart.
    return print_err(
        cli, qel_epon_onucfg_wifi_admin_set(kSlot, o.port, o.onu, argv[1][0] == 'e' ? 1 : 0));
}

int vty_interface_epon_ont_wifi_attribute_set(cli_context *cli, int, char **argv) {
    static const char *const kStd[] = {"802.11b", "802.11g", "802.11n", "802.11bg", "802.11bgn"};
    static const char *const kBw[] = {"twenty", "forty-minus", "forty-plus"};
    static const char *const kPow[] = {"energy", "standard", "noclip"};
    Onu o;
    if (!setting_onu(cli, argv, o)) return 0;
    onu_wifi_info c{};
    c.channel = static_cast<uint8_t>(cli_arg_num(argv[1]));
    // Each word becomes its position plus one: "802.11n" gives 3 and "forty-minus" gives 2. A word
    // without a match would leave 0, which the show prints as "unknown".
    for (uint8_t k = 0; k < 5; k++)
        if (is(argv[2], kStd[k])) c.standard = static_cast<uint8_t>(k + 1);
    for (uint8_t k = 0; k < 3; k++) {
        if (is(argv[3], kBw[k])) c.bandwidth = static_cast<uint8_t>(k + 1);
        if (is(argv[4], kPow[k])) c.power_mode = static_cast<uint8_t>(k + 1);
    }
    return print_text(cli, qel_epon_onucfg_wifi_para_set(kSlot, o.port, o.onu, &c));
}

int vty_interface_epon_ont_wifi_ssid_config(cli_context *cli, int, char **argv) {
    // Numbers the methods as encryption_text reads them. The last value, 4, needs no comparison,
    // because "wpa-wpa2" is the one word left that the form admits.
    uint8_t enc = is(argv[4], "wep") ? 1 : is(argv[4], "wpa") ? 2 : is(argv[4], "wpa2") ? 3 : 4;
    return ssid_config(cli, argv, true, enc, argv[5]);
}
int vty_interface_epon_ont_wifi_ssid1_config(cli_context *cli, int, char **argv) {
    return ssid_config(cli, argv, true, 0, nullptr);
}
int vty_interface_epon_ont_wifi_ssid2_config(cli_context *cli, int, char **argv) {
    // This form has just the ONU and the SSID in argv, which is why admin is false and nothing
    // past argv[1] is read.
    return ssid_config(cli, argv, false, 0, nullptr);
}

int vty_interface_epon_ont_wifi_ssid_max_user(cli_context *cli, int, char **argv) {
    Onu o;
    if (!setting_onu(cli, argv, o)) return 0;
    onu_ssid_maxsta m{};
    m.ssid = static_cast<uint8_t>(cli_arg_num(argv[1]));
    m.max_sta = static_cast<uint16_t>(cli_arg_num(argv[2]) & 0xff);
    return print_err(cli, qel_epon_onucfg_wifi_ssid_max_num_set(kSlot, o.port, o.onu, &m));
}

int vty_interface_epon_ont_wifi_default(cli_context *cli, int, char **argv) {
    Onu o;
    if (!setting_onu(cli, argv, o)) return 0;
    return print_err(cli, qel_epon_onucfg_wifi_cfg_restore(kSlot, o.port, o.onu));
}

int vty_interface_epon_ont_wifi_upgrade_config(cli_context *cli, int, char **argv) {
    Onu o;
    if (!setting_onu(cli, argv, o)) return 0;
    // All three lengths are checked before the record exists, so a refusal leaves no copy of the
    // password to wipe.
    if (too_long(cli, argv[1], 32, "file name") || too_long(cli, argv[5], 32, "username") ||
        too_long(cli, argv[6], 16, "passwd"))
        return 0;
    onu_gw_upgrade up{};
    up.file_type = argv[2][0] == 'i' ? 0 : 1;
    // The clear flag counts for an image alone: "image" with "yes" gives 1, while "config" gives 0
    // whatever the flag says. The file type must therefore be set first.
    up.clear_cfg = up.file_type == 0 && argv[7][0] != 'n' ? 1 : 0;
    put_text(up.file_name, 32, argv[1]);
    up.server_ip = addr_of(argv[3]);
    up.server_port = static_cast<uint16_t>(cli_arg_num(argv[4]));
    put_text(up.ftp_user, 32, argv[5]);
    put_text(up.ftp_password, 16, argv[6]);
    uint32_t rc = qel_epon_onucfg_wifi_upgrade(kSlot, o.port, o.onu, &up);
    wipe(up);
    return print_text(cli, rc);
}

// ---- shows ----

int vty_interface_epon_show_ont_wifi_all_wan_status(cli_context *cli, int, char **argv) {
    Onu o;
    int got = show_onu(cli, argv, o);
    if (got <= 0) return got < 0 ? 1 : 0;
    onu_wan_name_list names{};
    // A failed read and an empty table give the same message, so it doesn't prove that the ONU has
    // no connections.
    if (qel_epon_onucfg_wifi_wan_name_table_get(kSlot, o.port, o.onu, &names) != 0 ||
        names.count == 0) {
        // The text is kept as given (ARCHITECTURE.md).
        cli_out(cli, "%s", "ONT wan is not exist!\r\n");
        return 0;
    }
    // The count comes from the ONU and is capped to the entries the record can hold, so a larger
    // number can't lead the loop past names.name.
    uint32_t count = names.count < ONU_WAN_NAMES_MAX ? names.count : ONU_WAN_NAMES_MAX;
    for (uint32_t n = 1; n <= count; n++) {
        char name[ONU_WAN_NAME_LEN + 1];
        name_of(name, names.name[n - 1]);
        // A new record for each connection keeps values of the previous one out of this reply. The
        // name goes in left-aligned, unlike in the connection requests, so name_of has to strip
        // the zero bytes first.
        onu_wan_status st{};
        put_text(st.name, sizeof st.name, name);
        // A connection whose status can't be read is left out and the rest still print. The index
        // is the place in the table, so the numbers shown can have gaps.
        if (qel_epon_onucfg_wifi_wan_conn_status_get(kSlot, o.port, o.onu, &st) != 0) continue;
        // Takes the address apart from its highest byte: 0xC0A8010A gives 192 for k = 0, where the
        // shift is 24, and 10 for k = 3, where it is 0.
        auto b = [](uint32_t a, int k) { return int(a >> (24 - 8 * k) & 0xff); };
        cli_out(cli, "%s", kShowFrame);
        cli_out(cli, "  Index wanName               IpMode          IPAddr            Mask\r\n");
        cli_out(cli, "%s", kShowFrame);
        cli_out(cli, "  %-4d %-16s      %-7s        %3d.%3d.%3d.%3d   %3d.%3d.%3d.%3d\r\n",
                static_cast<int>(n), name, PICK(kStatusModes, st.addr_mode), b(st.ip, 0),
                b(st.ip, 1), b(st.ip, 2), b(st.ip, 3), b(st.mask, 0), b(st.mask, 1), b(st.mask, 2),
                b(st.mask, 3));
        cli_out(cli, "%s", kShowFrame);
        cli_out(cli, "  Index  DefGw                PrimaryDNS      SecondaryDNS      Status\r\n");
        cli_out(cli, "%s", kShowFrame);
        cli_out(cli, "  %-4d   %3d.%3d.%3d.%3d    %3d.%3d.%3d.%3d   %3d.%3d.%3d.%3d   %-7s\r\n",
                static_cast<int>(n), b(st.gateway, 0), b(st.gateway, 1), b(st.gateway, 2),
                b(st.gateway, 3), b(st.dns1, 0), b(st.dns1, 1), b(st.dns1, 2), b(st.dns1, 3),
                b(st.dns2, 0), b(st.dns2, 1), b(st.dns2, 2), b(st.dns2, 3),
                st.connected ? "Connect" : "Disconnect");
    }
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_wifi_wan_status(cli_context *cli, int, char **argv) {
    Onu o;
    int got = show_onu(cli, argv, o);
    if (got <= 0) return got < 0 ? 1 : 0;
    onu_wan_status st{};
    put_text(st.name, sizeof st.name, argv[2]);
    if (uint32_t rc = qel_epon_onucfg_wifi_wan_conn_status_get(kSlot, o.port, o.onu, &st))
        return print_err(cli, rc);
    const int w = kWanWidth;
    header(cli, " ", w, o);
    // The precision bounds the read, since a name that fills the field has no terminator.
    cli_out(cli, " %-*s: %.*s\r\n", w, "WAN-Name", ONU_WAN_NAME_LEN, st.name);
    cli_out(cli, " %-*s: %s\r\n", w, "IP Mode", PICK(kStatusModes, st.addr_mode));
    // 3 is "pppoe" in kStatusModes; the error code is printed for that mode alone.
    if (st.addr_mode == 3) cli_out(cli, " Pppoe Error code : %d\r\n", st.pppoe_error);
    addr_line(cli, " IP Addr              : ", st.ip);
    addr_line(cli, " IP Mask              : ", st.mask);
    addr_line(cli, " Default IPGW         : ", st.gateway);
    addr_line(cli, " Primary DNS          : ", st.dns1);
    addr_line(cli, " Secondary DNS        : ", st.dns2);
    cli_out(cli, " %-*s: %s\r\n", w, "Connect state", st.connected ? "Connect" : "Disconnect");
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_wifi_wan_config(cli_context *cli, int, char **argv) {
    Onu o;
    int got = show_onu(cli, argv, o);
    if (got <= 0) return got < 0 ? 1 : 0;
    if (too_long(cli, argv[2], ONU_WAN_NAME_LEN, "the wan name")) return 0;
    onu_wan_mtu mtu{};
    put_name_right(mtu.name, argv[2]);
    // The MTU is a request of its own, apart from the connection's settings. Both are read before
    // the header is printed, so a failure of either gives an error and no partial show.
    if (uint32_t rc = qel_epon_onucfg_wifi_wan_mtu_get(kSlot, o.port, o.onu, &mtu))
        return print_err(cli, rc);
    onu_wan_conn_cfg c{};
    put_name_right(c.name, argv[2]);
    if (uint32_t rc = qel_epon_onucfg_wifi_wan_conn_get(kSlot, o.port, o.onu, &c)) {
        // Wiped on failure too, since the call may have written part of the record, PPPoE password
        // included, before it failed.
        wipe(c);
        return print_err(cli, rc);
    }
    const int w = kWanWidth;
    header(cli, " ", w, o);
    // Taken from the command line because the record holds the name right-aligned: a short one
    // begins with zero bytes and would print as an empty text.
    cli_out(cli, " %-*s: %s\r\n", w, "WAN-Name", argv[2]);
    cli_out(cli, " %-*s: %s\r\n", w, "Connection Mode", c.conn_mode == 1 ? "route" : "bridge");
    // The numbering wan_config sends: 1 DHCP, 2 static, 3 PPPoE. For DHCP the addresses aren't
    // printed here; the status show has those in use.
    if (c.addr_mode == 1) {
        cli_out(cli, " %-*s: %s\r\n", w, "IP Mode", "Dhcp");
    } else if (c.addr_mode == 2) {
        cli_out(cli, " %-*s: %s\r\n", w, "IP Mode", "Static");
        addr_line(cli, " IP Addr              : ", c.ip);
        addr_line(cli, " IP Mask              : ", c.mask);
        addr_line(cli, " Default IPGW         : ", c.gateway);
        addr_line(cli, " Primary DNS          : ", c.dns);
        addr_line(cli, " Secondary DNS        : ", c.backup_dns);
    } else if (c.addr_mode == 3) {
        cli_out(cli, " %-*s: %s\r\n", w, "IP Mode", "Pppoe");
        cli_out(cli, " %-*s: %.32s\r\n", w, "Pppoe User", c.pppoe_user);
        cli_out(cli, " %-*s: %s\r\n", w, "Pppoe Password",
                masked(c.pppoe_password, sizeof c.pppoe_password));
    }
    cli_out(cli, " %-*s: %d\r\n", w, "Mtu", mtu.mtu);
    // 0 stands for a connection without a VLAN, as wan_config leaves it for "vlan disable"; the
    // priority then has no meaning and is shown as "-" as well.
    if (c.vlan_id == 0) {
        cli_out(cli, " %-*s: %s\r\n", w, "VLAN ID", "-");
        cli_out(cli, " %-*s: %s\r\n", w, "802.1P", "-");
    } else {
        cli_out(cli, " %-*s: %d\r\n", w, "VLAN ID", c.vlan_id);
        cli_out(cli, " %-*s: %d\r\n", w, "802.1P", c.vlan_priority);
    }
    cli_out(cli, " %-*s: %s\r\n", w, "Service Type", PICK(kServices, c.service_type));
    if (c.bound_ifs == 0) {
        cli_out(cli, " %-*s: %s\r\n", w, "Bind Interface", "No_Bind");
    } else {
        cli_out(cli, " %-*s: ", w, "Bind Interface");
        for (int bit = 0; bit < 8; bit++)
            if (c.bound_ifs & (1u << bit)) cli_out(cli, "%s ", kBound[bit]);
        cli_out(cli, " \r\n");
    }
    cli_out(cli, "%s", kShowFrame);
    wipe(c);
    return 0;
}

int vty_interface_epon_show_ont_wifi_ssid_config_all(cli_context *cli, int, char **argv) {
    Onu o;
    int got = show_onu(cli, argv, o);
    if (got <= 0) return got < 0 ? 1 : 0;
    onu_ssid_maxsta_list users{};
    // One request returns the limits of all SSIDs, so it is made once before the loop. If it
    // fails, the command ends without a table.
    if (uint32_t rc = qel_epon_onucfg_wifi_ssid_max_num_get(kSlot, o.port, o.onu, &users))
        return print_err(cli, rc);
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  Ssid Name               Admin   BcastAdmin  EncryptMode  EncryptKey        "
                 "MaxUsers\r\n");
    cli_out(cli, "%s", kShowFrame);
    for (uint8_t ssid = 1; ssid <= 4; ssid++) {
        onu_wifi_ssid_cfg c{};
        c.ssid = ssid;
        // An SSID that can't be read is skipped and its row is missing from the table. The record
        // is new in each round and wiped on both paths, so no key stays behind or carries over to
        // the next row.
        if (qel_epon_onucfg_wifi_ssid_para_get(kSlot, o.port, o.onu, &c) != 0) {
            wipe(c);
            continue;
        }
        cli_out(cli, "  %-4d %-16.32s   %-7s   %-7s    %-7s    %-18s      %-4d\r\n", ssid, c.name,
                c.admin ? "enable" : "disable", c.broadcast ? "enable" : "disable",
                encryption_text(c.encryption, true), masked(c.key, sizeof c.key),
                max_users(users, ssid));
        wipe(c);
    }
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_wifi_ssid_config(cli_context *cli, int, char **argv) {
    Onu o;
    int got = show_onu(cli, argv, o);
    if (got <= 0) return got < 0 ? 1 : 0;
    onu_wifi_ssid_cfg c{};
    c.ssid = static_cast<uint8_t>(cli_arg_num(argv[2]));
    onu_ssid_maxsta_list users{};
    uint32_t rc = qel_epon_onucfg_wifi_ssid_para_get(kSlot, o.port, o.onu, &c);
    // The second request is made just when the first succeeded, so rc holds the first failure.
    // That exit wipes as well, because the key may already have been read.
    if (rc == 0) rc = qel_epon_onucfg_wifi_ssid_max_num_get(kSlot, o.port, o.onu, &users);
    if (rc != 0) {
        wipe(c);
        return print_err(cli, rc);
    }
    const int w = kWanWidth;
    header(cli, " ", w, o);
    cli_out(cli, " %-*s: %d\r\n", w, "SSID-ID", static_cast<int>(cli_arg_num(argv[2])));
    cli_out(cli, " %-*s: %.32s\r\n", w, "SSID-Name", c.name);
    cli_out(cli, " %-*s: %s\r\n", w, "SSID Admin", c.admin ? "enable" : "disable");
    cli_out(cli, " %-*s: %s\r\n", w, "Broadcast Admin", c.broadcast ? "enable" : "disable");
    cli_out(cli, " %-*s: %s\r\n", w, "Encrypt Mode", encryption_text(c.encryption, false));
    cli_out(cli, " %-*s: %s\r\n", w, "Encrypt Key", masked(c.key, sizeof c.key));
    cli_out(cli, " %-*s: %d\r\n", w, "Max Users(0:unlimit)",
            max_users(users, cli_arg_num(argv[2])));
    cli_out(cli, "%s", kShowFrame);
    wipe(c);
    return 0;
}

int vty_interface_epon_show_ont_wifi_info(cli_context *cli, int, char **argv) {
    Onu o;
    int got = show_onu(cli, argv, o);
    if (got <= 0) return got < 0 ? 1 : 0;
    onu_wifi_info c{};
    // Two requests fill one record: the admin state first, then the radio settings. Nothing is
    // printed until both have succeeded.
    uint32_t rc = qel_epon_onucfg_wifi_admin_get(kSlot, o.port, o.onu, &c.admin);
    if (rc == 0) rc = qel_epon_onucfg_wifi_para_get(kSlot, o.port, o.onu, &c);
    if (rc != 0) return print_err(cli, rc);
    const int w = kWifiWidth;
    header(cli, "  ", w, o);
    cli_out(cli, "  %-*s: %s\r\n", w, "Wifi state", c.admin ? "enable" : "disable");
    cli_out(cli, "  %-*s: %d\r\n", w, "Channel ID", c.channel);
    cli_out(cli, "  %-*s: %s\r\n", w, "Wlan Standard", PICK(kStandards, c.standard));
    cli_out(cli, "  %-*s: %s\r\n", w, "Channel Bandwidth", PICK(kBandwidths, c.bandwidth));
    cli_out(cli, "  %-*s: %s\r\n", w, "TxPower Mode", PICK(kPowerModes, c.power_mode));
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_wifi_version(cli_context *cli, int, char **argv) {
    Onu o;
    int got = show_onu(cli, argv, o);
    if (got <= 0) return got < 0 ? 1 : 0;
    onu_wifi_info c{};
    if (uint32_t rc = qel_epon_onucfg_wifi_version_get(kSlot, o.port, o.onu, &c))
        return print_err(cli, rc);
    const int w = kWifiWidth;
    header(cli, "  ", w, o);
    // The precision of 32 keeps the print inside a version field that has no terminator.
    cli_out(cli, "  %-*s: %.32s\r\n", w, "Wifi hardware Ver", c.ver_a);
    cli_out(cli, "  %-*s: %.32s\r\n", w, "Wifi software Ver", c.ver_b);
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

} // extern "C"

namespace {

// Setting forms belong to the interface node, whose port setting_onu takes from the session. The
// shows run in the exec node, which has no port, so their forms carry IFNAME and the ONU moves to
// argv[1].
constexpr int N = INTERFACE_EPON_MODE;
constexpr int E = EXEC_MODE;

// In these forms a choice in parentheses and a placeholder each take a place in argv, while fixed
// words such as "vlan" take none. So argv[0] is the ONU, argv[1] the name and argv[2] "disable" or
// "enable". Adding a choice or a placeholder here shifts what wan_config reads.
#define WAN    "ont wan config <1-64> WORD vlan (disable | enable <1-4094> <0-7>) connection-mode "
#define SVC    "service-type (internet | vod | voip | mgmt | tr069) "
// Ends all four WAN forms, so the MTU and the binding are the last two arguments whatever came
// before them.
#define TAIL   "mtu <64-1500> bind-if (not-bind | BIND-PORTLIST)"
#define SSID   "ont wifi <1-64> ssid <1-4> "
// Gives argv[0] to argv[3] as ssid_config reads them: ONU, SSID, broadcast and name. The encrypted
// form adds the method as argv[4] and the key as argv[5].
#define ENABLE SSID "admin enable broadcast-admin (disable|enable) WORD "

const cli_decl kForms[] = {
    {N, "ont wifi default-setting <1-64>", vty_interface_epon_ont_wifi_default, 0},
    {N, "ont wan clear <1-64> all", vty_interface_epon_ont_wifi_clear_all_wan, 0},
    {N, "ont wifi <1-64> admin (disable|enable)", vty_interface_epon_ont_wifi_admin, 0},
    {N,
     "ont wifi attribute <1-64> channel-id <0-13> wlan-standard "
     "(802.11b|802.11g|802.11n|802.11bg|802.11bgn) channel-bandwidth "
     "(twenty|forty-minus|forty-plus) txpower-mode (energy|standard|noclip)",
     vty_interface_epon_ont_wifi_attribute_set, 0},
    {N, SSID "max-user-count <0-128>", vty_interface_epon_ont_wifi_ssid_max_user, 0},
    {N, ENABLE "(wep|wpa|wpa2|wpa-wpa2) WORD", vty_interface_epon_ont_wifi_ssid_config, 0},
    {N, ENABLE "none", vty_interface_epon_ont_wifi_ssid1_config, 0},
    {N, SSID "admin disable", vty_interface_epon_ont_wifi_ssid2_config, 0},
    {N, WAN "bridge " SVC TAIL, vty_interface_epon_ont_wifi_wan_bridge_mode_config, 0},
    {N, WAN "route " SVC "ip-mode dhcp " TAIL, vty_interface_epon_ont_wifi_wan_dhcp_mode_config, 0},
    {N, WAN "route " SVC "ip-mode pppoe USERNAME PASSWORD " TAIL,
     vty_interface_epon_ont_wifi_wan_pppoe_mode_config, 0},
    {N,
     WAN "route " SVC "ip-mode static ip-address A.B.C.D mask A.B.C.D gateway A.B.C.D dns "
         "A.B.C.D backup-dns A.B.C.D " TAIL,
     vty_interface_epon_ont_wifi_wan_static_mode_config, 0},
    {N, "ont wan clear <1-64> WORD", vty_interface_epon_ont_wifi_clear_wan_config, 0},
    {N,
     "ont wifi upgrade <1-64> WORD file-type (image | config) server-ip A.B.C.D server-port "
     "<1-65535> WORD WORD clear-flag (no | yes)",
     vty_interface_epon_ont_wifi_upgrade_config, 0},
    {E, "show ont wifi version IFNAME <1-64>", vty_interface_epon_show_ont_wifi_version, 0},
    {E, "show ont wifi info IFNAME <1-64>", vty_interface_epon_show_ont_wifi_info, 0},
    {E, "show ont wifi IFNAME <1-64> ssid <1-4>", vty_interface_epon_show_ont_wifi_ssid_config, 0},
    {E, "show ont wifi IFNAME <1-64> ssid all", vty_interface_epon_show_ont_wifi_ssid_config_all,
     0},
    {E, "show ont wan name IFNAME <1-64> WORD", vty_interface_epon_show_ont_wifi_wan_config, 0},
    {E, "show ont wan status IFNAME <1-64> WORD", vty_interface_epon_show_ont_wifi_wan_status, 0},
    {E, "show ont wan status IFNAME <1-64> all", vty_interface_epon_show_ont_wifi_all_wan_status,
     0},
};

#undef WAN
#undef SVC
#undef TAIL
#undef SSID
#undef ENABLE

// One text for a word serves all the forms above that use it, so "all", "config" and "WORD" are
// worded to fit several commands. The null pair ends the list.
const cli_word_text kHelp[] = {
    {"wifi", "Wi-Fi of the ONT"},
    {"wan", "WAN connections of the ONT"},
    {"default-setting", "Restore the ONT's Wi-Fi defaults"},
    {"clear", "Delete WAN connections"},
    {"all", "All"},
    {"admin", "Administrative state"},
    {"attribute", "Radio settings"},
    {"channel-id", "Radio channel"},
    {"<0-13>", "Channel, 0-13 (0 automatic)"},
    {"wlan-standard", "WLAN standard"},
    {"802.11b", "802.11b"},
    {"802.11g", "802.11g"},
    {"802.11n", "802.11n"},
    {"802.11bg", "802.11b/g"},
    {"802.11bgn", "802.11b/g/n"},
    {"channel-bandwidth", "Channel bandwidth"},
    {"twenty", "20 MHz"},
    {"forty-minus", "40 MHz below"},
    {"forty-plus", "40 MHz above"},
    {"txpower-mode", "Transmit power mode"},
    {"energy", "Energy saving"},
    {"standard", "Standard power"},
    {"noclip", "Full power"},
    {"ssid", "SSID"},
    {"<1-4>", "SSID ID, 1-4"},
    {"max-user-count", "Largest number of users"},
    {"<0-128>", "Number of users, 0-128 (0 unlimited)"},
    {"broadcast-admin", "Broadcast of the SSID"},
    {"wep", "WEP"},
    {"wpa", "WPA"},
    {"wpa2", "WPA2"},
    {"wpa-wpa2", "WPA or WPA2"},
    {"none", "No encryption"},
    {"config", "Settings of a WAN connection, or a configuration file"},
    {"WORD", "WAN, SSID, file or user name, password or SSID key"},
    {"vlan", "VLAN of the connection"},
    {"connection-mode", "Connection mode"},
    {"bridge", "Bridged connection"},
    {"route", "Routed connection"},
    {"service-type", "Service of the connection"},
    {"internet", "Internet"},
    {"vod", "Video on demand"},
    {"voip", "Voice"},
    {"mgmt", "Management"},
    {"tr069", "TR-069"},
    {"ip-mode", "Address mode"},
    {"dhcp", "Address by DHCP"},
    {"pppoe", "Address by PPPoE"},
    {"static", "Static address"},
    {"USERNAME", "PPPoE user name, up to 32 characters"},
    {"PASSWORD", "PPPoE password, up to 16 characters"},
    {"ip-address", "Address"},
    {"mask", "Subnet mask"},
    {"gateway", "Default gateway"},
    {"dns", "Primary DNS server"},
    {"backup-dns", "Secondary DNS server"},
    {"mtu", "MTU"},
    {"<64-1500>", "MTU, 64-1500"},
    {"bind-if", "Interfaces bound to the connection"},
    {"not-bind", "No interface bound"},
    {"BIND-PORTLIST", "Interface list such as 1,5: 1-4 SSID-1 to SSID-4, 5-8 LAN1 to LAN4"},
    {"upgrade", "Upgrade the ONT's gateway software or configuration"},
    {"file-type", "Kind of file"},
    {"image", "Software image"},
    {"server-ip", "File server"},
    {"server-port", "File server port"},
    {"<1-65535>", "Port, 1-65535"},
    {"clear-flag", "Clear the configuration with an image"},
    {"no", "Keep the configuration"},
    {"yes", "Clear the configuration"},
    {"version", "Wi-Fi versions"},
    {"info", "Wi-Fi state and radio settings"},
    {"name", "Settings of a WAN connection"},
    {"status", "State of WAN connections"},
    {nullptr, nullptr}};

} // namespace

// Stands outside the unnamed namespace because it defines a variable declared in onuvty, through
// which the two private tables are reached from elsewhere.
const OnuFormSet onuvty::kHgwFormSet = form_set(kForms, kHelp);
