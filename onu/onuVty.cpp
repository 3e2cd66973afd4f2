// The ONU configuration command set: one table of forms (node, grammar, handler) that the
// installer walks, the helpers every handler shares, and the life-cycle commands (reboot,
// re-register, default setting, transmitter power).
#include "onu/onuVty.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

#include "core/eponDevError.h"
#include "core/utilities.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"
#include "platform/lyr/lyr_if.h"
#include "pon/onura.h"
#include "pon/ponVty.h"

namespace onuvty {

// Has no line end of its own; print_restore sends it as it stands.
const char kRestore[] = "Restore to the profile configuration successfully";
const char kShowFrame[] = "==================================================================\r\n";

// The command line counts ONTs from 1, the configuration calls from 0, so "1" becomes 0 and "64"
// becomes 63. The grammar word <1-64> keeps 0 out, which would wrap to 255 in the uint8_t.
uint8_t onu_of(const char *s) {
    return static_cast<uint8_t>(cli_arg_num(s) - 1);
}
// The same step from 1-based to 0-based for a UNI: with the grammar's <1-24> the result lies in
// 0-23.
uint8_t uni_of(const char *s) {
    return static_cast<uint8_t>(cli_arg_num(s) - 1);
}
uint32_t addr_of(const char *text) {
    in_addr a{};
    if (inet_pton(AF_INET, text, &a) != 1) return 0;
    return ntohl(a.s_addr);
}
// Hands on the port of the CLI context without a range check; context_port is the variant that
// checks it and tells the user.
uint8_t port_of(cli_context *cli) {
    return epon_vty_port_id(cli);
}
// Valid ports are 0-7. The port is written before the check, so it holds the rejected value when
// the result is false. The message has been printed by then, and a caller just returns.
bool context_port(cli_context *cli, uint8_t &port) {
    port = port_of(cli);
    if (port < 8) return true;
    cli_out(cli, "Error: Enter a PON interface first.\r\n");
    return false;
}
// Returns 0 whatever rc is: a failed operation is reported by its text, not by the handler's
// return value. Code 0 prints nothing, so a successful command stays silent. The text goes through
// "%s" so that a percent sign in it can't act as a format.
int print_rc(cli_context *cli, uint32_t rc) {
    if (rc != 0) cli_out(cli, "%s", text_of(rc));
    return 0;
}
const char *text_of(uint32_t rc) {
    return gax_gpon_errorcode_print(static_cast<app_return_code>(rc));
}
// Prints one text in either case: on 0 the restore message, after which print_rc adds nothing, and
// on any other code just the error text.
int print_restore(cli_context *cli, uint32_t rc) {
    if (rc == 0) cli_out(cli, "%s", kRestore);
    return print_rc(cli, rc);
}
// The caller's array must have room for kPortListCap entries. On false the error has been printed
// and the handler should just return; ids and count are then not to be used.
bool port_list(cli_context *cli, const char *text, uint32_t *ids, uint32_t &count) {
    // Zeroing the buffer and copying one byte less than its size keeps the text terminated, as
    // strncpy adds no terminator when the source fills the space.
    char buf[128] = {};
    strncpy(buf, text, sizeof buf - 1);
    if (gax_str_2_id_array(buf, ids, kPortListCap, 1, kPortListCap, &count) != 0) {
        cli_out(cli, "Error: Invalid port list.\r\n");
        return false;
    }
    return true;
}
// Yields the port in both countings: port from 0 for the configuration calls, number from 1 for
// the output. Interface index 5003 gives port 0 and number 1, index 5005 gives port 2 and number
// 3. When the interface isn't found, or the CLI has no vr to search, both outputs keep their old
// values and the message has been printed.
bool show_port(cli_context *cli, const char *name, uint8_t &port, int &number) {
    interface *ifp = cli->vr ? if_lookup_by_name(cli->vr->ifm, name) : nullptr;
    if (!ifp) {
        cli_out(cli, "%% Can't find interface %s\n", name);
        return false;
    }
    port = static_cast<uint8_t>(ifp->ifindex - 5003);
    number = ifp->ifindex - 5002;
    return true;
}
// The width is the column the labels are padded to, so the colons line up; rows a handler adds
// below need the same width. Port and ONU are printed as passed, with no 1 added, so a caller
// holding 0-based values must convert them first. Frame and slot are fixed at 0/0.
void show_head(cli_context *cli, int width, int port, int onu) {
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  %-*s: %d/%d\r\n", width, "Frame/Slot", 0, 0);
    cli_out(cli, "  %-*s: %d\r\n", width, "Port", port);
    cli_out(cli, "  %-*s: %d\r\n", width, "ONT-ID", onu);
}
// Takes the address in host byte order, as addr_of returns it: 0xC0A80102 prints as 192.168.1.2.
// The label is printed unchanged, so it has to bring its own separator and padding.
void addr_line(cli_context *cli, const char *label, uint32_t a) {
    cli_out(cli, "%s%d.%d.%d.%d\r\n", label, int(a >> 24 & 0xff), int(a >> 16 & 0xff),
            int(a >> 8 & 0xff), int(a & 0xff));
}
// For forms that name the port in the command instead of taking it from the context: argv[0] is
// the port and argv[1] the ONT, both counted from 1. The words "2" and "5" give port 1 and ONU 4.
FlatOnu flat_onu(char **argv) {
    return {static_cast<uint8_t>(cli_arg_num(argv[0]) - 1), onu_of(argv[1])};
}
// Calls f for one ONU after another on a 0-based port. The record lives on the stack for one
// round, so f must copy what it wants to keep. A nonzero code from the lookup ends the walk
// without a message, and with no ONU found f isn't called at all.
void each_onu(uint8_t port, const std::function<void(const onu_auth_info &)> &f) {
    // The cursor is the ID the next lookup starts from. With ONUs 3 and 7 the lookups start at 0,
    // 4 and 8, and the third ends the loop by its return code. After ONU 63 the cursor is 64 and
    // the loop ends without another lookup.
    for (uint32_t cursor = 0; cursor < 64;) {
        onu_auth_info info{};
        info.onu_id = static_cast<uint8_t>(cursor);
        if (qel_epon_onura_onu_info_get_first(kSlot, port, &info) != 0) break;
        f(info);
        // Steps past the ONU just found. The walk relies on the lookup returning an ID not below
        // the cursor; a lower one would repeat ONUs. The sum is made in 32 bits, so it can't wrap
        // to 0 as a uint8_t would.
        cursor = info.onu_id + 1u;
    }
}
// The caller's array needs kOntListCap entries. The IDs come out as typed, counted from 1, so
// tx_power_supply subtracts 1 before it uses them. On false the message has been printed.
bool ont_list(cli_context *cli, const char *text, uint32_t *ids, uint32_t &count) {
    if (strlen(text) > 255) {
        cli_out(cli, "Error: Invalid port list.\r\n");
        return false;
    }
    // The length check above leaves at most 255 characters, so the whole text and its terminator
    // fit.
    char buf[256] = {};
    strncpy(buf, text, sizeof buf - 1);
    if (gax_str_2_id_array(buf, ids, kOntListCap, 1, kOntListCap, &count) != 0) {
        cli_out(cli, "Error: Invalid ONT list.\r\n");
        return false;
    }
    return true;
}

} // namespace onuvty

using namespace onuvty;

namespace {

// The largest uint16_t, used as the time for "disable forever". The timed forms accept 1-65534, so
// a typed time can't be mistaken for this value or for 0, which the enable forms pass.
constexpr uint16_t kTxForever = 65535;

// The six transmitter forms: "all" goes to the whole port at once, a list ONU by ONU.
int tx_power_supply(cli_context *cli, uint8_t port, const char *list, uint16_t time) {
    char buf[128] = {};
    strncpy(buf, list, sizeof buf - 1);
    // The "all" handlers pass the literal word, while an ID list starts with a digit, so the first
    // letter tells them apart.
    if (buf[0] == 'a') {
        // The whole port is one call with one return code, so the result is a single success or
        // failure and no count per ONT.
        uint32_t rc = qel_epon_onucfg_tx_power_supply_all(kSlot, port, time);
        cli_out(cli, rc == 0 ? "  Configure all ONT TX power supply success"
                             : "  Configure all ONT TX power supply failed");
        return 0;
    }
    // The array starts uninitialised; ont_list fills it, and just the first count entries may be
    // read.
    uint32_t ids[kOntListCap], count = 0;
    if (!ont_list(cli, buf, ids, count)) return 0;
    uint32_t ok = 0;
    // A failing ONT doesn't stop the loop, so the rest of the list is still configured. The typed
    // IDs are 1-based, hence the subtraction.
    for (uint32_t i = 0; i < count; i++)
        if (qel_epon_onucfg_tx_power_supply(kSlot, port, ids[i] - 1, time) == 0) ok++;
    // Failures are what is left of the count: for "1,3-5" count is 4, and with one call failing
    // the line says success: 3, failed: 1. The summary is for two or more ONTs.
    if (count > 1)
        cli_out(cli, "  Configure ONT TX power supply, success: %d, failed: %d\r\n",
                static_cast<int>(ok), static_cast<int>(count - ok));
    return 0;
}

using Bulk = void (*)(uint32_t, uint32_t, uint32_t *, uint32_t *);
// The port-wide operations return no code, just two counters, so the total is their sum: 5 done
// and 2 failed print 7 and success 5. Both start at 0, so an operation that leaves them alone
// reports 0 of 0. The verb is put into the sentence as it stands.
int bulk(cli_context *cli, Bulk op, const char *verb) {
    uint32_t ok = 0, failed = 0;
    op(kSlot, port_of(cli), &ok, &failed);
    cli_out(cli, "Number of ONTs that can be %s: %d, success: %d", verb,
            static_cast<int>(ok + failed), static_cast<int>(ok));
    return 0;
}

} // namespace

extern "C" {

// Fixed words of the grammar take no place in argv, so the ONT ID of "ont reboot <1-64>" is
// argv[0].
int vty_interface_epon_ont_reboot(cli_context *cli, int, char **argv) {
    return print_rc(cli, qel_epon_onucfg_reboot(kSlot, port_of(cli), onu_of(argv[0])));
}
int vty_interface_epon_ont_reboot_all(cli_context *cli, int, char **) {
    return bulk(cli, qel_epon_onucfg_reboot_all, "reboot");
}
int vty_interface_epon_ont_reregister(cli_context *cli, int, char **argv) {
    return print_rc(cli, qel_epon_onucfg_reregister(kSlot, port_of(cli), onu_of(argv[0])));
}
int vty_interface_epon_ont_reregister_all(cli_context *cli, int, char **) {
    return bulk(cli, qel_epon_onucfg_reregister_all, "re-register");
}
int vty_interface_epon_ont_def_setting(cli_context *cli, int, char **argv) {
    return print_rc(cli, qel_epon_onucfg_def_setting(kSlot, port_of(cli), onu_of(argv[0])));
}
int vty_interface_epon_ont_def_setting_all(cli_context *cli, int, char **) {
    return bulk(cli, qel_epon_onucfg_def_setting_all, "restore default");
}
// Time 0 is the value that stands for enabling; there is no separate call for it.
int vty_interface_epon_ont_tx_supply_en(cli_context *cli, int, char **argv) {
    return tx_power_supply(cli, port_of(cli), argv[0], 0);
}
// "all" is a fixed word in this form and doesn't reach argv, so the handler supplies it.
int vty_interface_epon_ont_tx_supply_en_all(cli_context *cli, int, char **) {
    return tx_power_supply(cli, port_of(cli), "all", 0);
}
int vty_interface_epon_ont_tx_supply_dis(cli_context *cli, int, char **argv) {
    return tx_power_supply(cli, port_of(cli), argv[0], kTxForever);
}
int vty_interface_epon_ont_tx_supply_dis_all(cli_context *cli, int, char **) {
    return tx_power_supply(cli, port_of(cli), "all", kTxForever);
}
// The grammar's 1-65534 fits the uint16_t, so the cast loses nothing.
int vty_interface_epon_ont_tx_supply_dis_tm(cli_context *cli, int, char **argv) {
    return tx_power_supply(cli, port_of(cli), argv[0], static_cast<uint16_t>(cli_arg_num(argv[1])));
}
// Here the seconds are argv[0], not argv[1] as in the list form, because "all" takes no place in
// argv.
int vty_interface_epon_ont_tx_supply_dis_tm_all(cli_context *cli, int, char **argv) {
    return tx_power_supply(cli, port_of(cli), "all", static_cast<uint16_t>(cli_arg_num(argv[0])));
}

} // extern "C"

namespace {

// The node a form is installed in. The forms in interface mode take their port from the context,
// which is why they name no interface; the "show ont" forms in exec mode have no such port and
// carry IFNAME instead.
constexpr int N = INTERFACE_EPON_MODE;
constexpr int C = CONFIG_MODE;
constexpr int E = EXEC_MODE;

// Joined with its neighbours as adjacent string literals, so the space at the end is needed to
// separate the next word: "no " ATTR "up-policing" becomes "no ont port attribute <1-64> eth
// <1-24> up-policing".
#define ATTR  "ont port attribute <1-64> eth <1-24> "
// Works like ATTR, but takes a list of ports where ATTR takes a single one.
#define PVLAN "ont port vlan <1-64> eth PORT-LIST "

// Every form of the set, in installation order.
const cli_decl kForms[] = {
    // UNI port attributes
    {N, ATTR "multicast-tagstrip (tag|untag)", vty_interface_epon_ont_eth_mc_vlan_tag_strip, 0},
    {N, ATTR "multicast-tagstrip translation <1-4094> <1-4094>",
     vty_interface_epon_ont_eth_mc_vlan_translation, 0},
    {N, "no " ATTR "multicast-tagstrip translation <1-4094>",
     vty_interface_epon_ont_eth_mc_vlan_translation_del, 0},
    {N, "no " ATTR "multicast-tagstrip", vty_interface_epon_ont_eth_mc_vlan_clear, 0},
    {N, ATTR "multicast-max-group-num <0-255>", vty_interface_epon_ont_eth_mc_max_group, 0},
    {N, "no " ATTR "multicast-max-group-num", vty_interface_epon_ont_eth_mc_max_group_clear, 0},
    {N, ATTR "auto-neg", vty_interface_epon_ont_eth_auto_neg, 0},
    {N, ATTR "auto-neg restart", vty_interface_epon_ont_eth_auto_neg_restart, 0},
    {N, ATTR "speed (10|100|1000) duplex (full|half)", vty_interface_epon_ont_eth_speed, 0},
    {N, ATTR "flow-control (on|off)", vty_interface_epon_ont_eth_flow_ctrl, 0},
    {N, ATTR "operational-state (on|off)", vty_interface_epon_ont_eth_op_state, 0},
    {N, "ont port attribute <1-64> catv <1-1> operational-state (on|off)",
     vty_interface_epon_ont_catv_op_state, 0},
    {N,
     ATTR "storm-ctrl admin enable type (broadcast|multicast|bcmc|unicast|bcuc|mcuc|all) rate "
          "<8-16777215>",
     vty_interface_epon_ont_eth_storm_ctrl_enable_set, 0},
    {N, ATTR "storm-ctrl admin disable", vty_interface_epon_ont_eth_storm_ctrl_disable_set, 0},
    {N, ATTR "max-mac-count (<1-254>|unlimited|no-learning)", vty_interface_epon_ont_eth_max_mac,
     0},
    {N, "no " ATTR "max-mac-count", vty_interface_epon_ont_eth_max_mac_clear, 0},
    {N, "ont port learned-mac-clear <1-64> eth <1-24> ", vty_interface_epon_ont_eth_mac_clear, 0},
    {N, ATTR "up-policing unconcern", vty_interface_epon_ont_eth_up_car_unconcern_set, 0},
    {N, ATTR "up-policing cir <64-1024000> cbs <64-1024000> ebs <2000-1024000>",
     vty_interface_epon_ont_eth_up_car_concern_set, 0},
    {N, "no " ATTR "up-policing", vty_interface_epon_ont_eth_up_car_clear, 0},
    {N, ATTR "ds-policing unconcern", vty_interface_epon_ont_eth_ds_car_unconcern_set, 0},
    {N, ATTR "ds-policing cir <64-1024000> pir <64-1024000>",
     vty_interface_epon_ont_eth_ds_car_concern_set, 0},
    {N, "no " ATTR "ds-policing", vty_interface_epon_ont_eth_ds_car_clear, 0},
    // UNI VLANs
    {N, PVLAN "translation <1-4094> <0-7> user-vlan <1-4094> <0-7>",
     vty_interface_epon_ont_eth_vlan_translation_sp_cp, 0},
    {N, PVLAN "translation <1-4094> <0-7> user-vlan <1-4094>",
     vty_interface_epon_ont_eth_vlan_translation_sp_ncp, 0},
    {N, PVLAN "translation <1-4094> user-vlan <1-4094> <0-7>",
     vty_interface_epon_ont_eth_vlan_translation_nsp_cp, 0},
    {N, PVLAN "translation <1-4094> user-vlan <1-4094>",
     vty_interface_epon_ont_eth_vlan_translation_nsp_ncp, 0},
    {N, PVLAN "transparent", vty_interface_epon_ont_eth_vlan_transparent, 0},
    {N, PVLAN "<1-4094>", vty_interface_epon_ont_eth_vlan_trunk, 0},
    {N, PVLAN "<1-4094> <0-7>", vty_interface_epon_ont_eth_vlan_trunk, 0},
    {N, "no " PVLAN "<1-4094>", vty_interface_epon_ont_eth_vlan_del_ncp, 0},
    {N, "no " PVLAN, vty_interface_epon_ont_eth_vlan_clear, 0},
    {N, PVLAN "vlan-pool <1-128>", vty_interface_epon_ont_eth_vlan_vlan_pool, 0},
    {N, "no " PVLAN "vlan-pool", vty_interface_epon_ont_eth_vlan_vlan_pool_del, 0},
    {N, "ont port native-vlan <1-64> eth <1-24> vlan <1-4094>",
     vty_interface_epon_ont_eth_native_vlan, 0},
    {N, "ont port native-vlan <1-64> eth <1-24> vlan <1-4094> priority <0-7>",
     vty_interface_epon_ont_eth_native_vlan, 0},
    // reboot, re-register, default setting, transmitter power
    {N, "ont reboot all", vty_interface_epon_ont_reboot_all, 0},
    {N, "ont reboot <1-64>", vty_interface_epon_ont_reboot, 0},
    {N, "ont re-register all", vty_interface_epon_ont_reregister_all, 0},
    {N, "ont re-register <1-64>", vty_interface_epon_ont_reregister, 0},
    {N, "ont default-setting all", vty_interface_epon_ont_def_setting_all, 0},
    {N, "ont default-setting <1-64>", vty_interface_epon_ont_def_setting, 0},
    {N, "ont tx-power-supply ONT-LIST enable", vty_interface_epon_ont_tx_supply_en, 0},
    {N, "ont tx-power-supply all enable", vty_interface_epon_ont_tx_supply_en_all, 0},
    {N, "ont tx-power-supply ONT-LIST disable forever", vty_interface_epon_ont_tx_supply_dis, 0},
    {N, "ont tx-power-supply all disable forever", vty_interface_epon_ont_tx_supply_dis_all, 0},
    {N, "ont tx-power-supply ONT-LIST disable <1-65534>", vty_interface_epon_ont_tx_supply_dis_tm,
     0},
    {N, "ont tx-power-supply all disable <1-65534>", vty_interface_epon_ont_tx_supply_dis_tm_all,
     0},
    // VLAN pools
    {C, "vlan-pool add <1-128> start-vid <1-4094> end-vid <1-4094>",
     vty_interface_epon_vlan_pool_add, 0},
    {C, "vlan-pool add <1-128> start-vid <1-4094> end-vid <1-4094> (reused | no-reused)",
     vty_interface_epon_vlan_pool_add, 0},
    {C, "vlan-pool modify <1-128> start-vid <1-4094> end-vid <1-4094>",
     vty_interface_epon_vlan_pool_mod, 0},
    {C, "vlan-pool modify <1-128> start-vid <1-4094> end-vid <1-4094> (reused | no-reused)",
     vty_interface_epon_vlan_pool_mod, 0},
    {C, "no vlan-pool <1-128>", vty_interface_epon_vlan_pool_del, 0},
    {E, "show vlan-pool <1-128>", vty_interface_epon_vlan_pool_show, 0},
    {E, "show vlan-pool all", vty_interface_epon_vlan_pool_show_all, 0},
    {E, "show ont port attribute IFNAME <1-64> eth <1-24> multicast-tagstrip",
     vty_interface_epon_ont_eth_mc_vlan_show, 0},
    {E, "show ont port attribute IFNAME <1-64> eth <1-24> policing",
     vty_interface_epon_ont_eth_car_show, 0},
    {E, "show ont port attribute IFNAME <1-64> eth all", vty_interface_epon_show_ont_eth_port_attr,
     0},
    {E, "show ont port state IFNAME <1-64> eth <1-24>", vty_interface_epon_show_ont_eth_port_state,
     0},
    {E, "show ont port state IFNAME <1-64> eth all", vty_interface_epon_show_ont_eth_port_state_all,
     0},
    {E, "show ont port learned-mac IFNAME <1-64> eth <1-24>",
     vty_interface_epon_show_ont_eth_port_mac, 0},
    {E, "show ont port state IFNAME <1-64> catv <1-1>", vty_interface_epon_show_ont_catv_port_state,
     0},
    {E, "show ont port vlan IFNAME <1-64> eth <1-24>", vty_interface_epon_show_ont_eth_port_vlan,
     0},
    {E, "show ont port vlan remote IFNAME <1-64> eth <1-24>",
     vty_interface_epon_show_ont_eth_port_vlan_remote, 0},
};

#undef ATTR
#undef PVLAN

} // namespace

// Laid out for cli_word_help, which compares whole words, ranges included: a form with a new range
// such as <1-32> needs its own row, or its help falls back to "Value of" and the keyword before
// it. A word has one text here for every form that uses it, so texts such as that of "all" stay
// general. The null row ends the lookup loop and must stay last.
const cli_word_text onuvty::kCommonHelp[] = {
    {"ont", "<Group> ont command group"},
    {"<1-64>", "ONT ID. <U><1-64>"},
    {"no", "Negate a command or set its defaults"},
    {"show", "Show running system information"},
    {"IFNAME", "PON interface name such as pon0/1"},
    {"port", "ONT port"},
    {"attribute", "ONT port attributes"},
    {"eth", "Ethernet port"},
    {"<1-24>", "Ethernet port ID, 1-24"},
    {"catv", "CATV port"},
    {"<1-1>", "CATV port ID, 1"},
    {"PORT-LIST", "Ethernet port list such as 1,3-4, up to 127 characters"},
    {"ONT-LIST", "ONT ID list such as 1,3-5, up to 255 characters"},
    {"multicast-tagstrip", "Multicast VLAN tag handling"},
    {"tag", "Keep the multicast VLAN tag"},
    {"untag", "Strip the multicast VLAN tag"},
    {"translation", "VLAN translation"},
    {"multicast-max-group-num", "Largest number of multicast groups"},
    {"<0-255>", "Number of multicast groups, 0-255"},
    {"auto-neg", "Auto-negotiation"},
    {"restart", "Restart auto-negotiation"},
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
    {"storm-ctrl", "Storm control"},
    {"admin", "Administrative switch"},
    {"enable", "Enable"},
    {"disable", "Disable"},
    {"type", "Kind of traffic controlled"},
    {"broadcast", "Broadcast"},
    {"multicast", "Multicast"},
    {"bcmc", "Broadcast and multicast"},
    {"unicast", "Unknown unicast"},
    {"bcuc", "Broadcast and unknown unicast"},
    {"mcuc", "Multicast and unknown unicast"},
    {"all", "All"},
    {"rate", "Rate limit"},
    {"<8-16777215>", "Rate in kbit/s, 8-16777215"},
    {"max-mac-count", "Largest number of learned MAC addresses"},
    {"<1-254>", "Number of MAC addresses, 1-254"},
    {"unlimited", "No limit"},
    {"no-learning", "Learn no MAC address"},
    {"learned-mac-clear", "Clear the learned MAC addresses"},
    {"up-policing", "Upstream policing"},
    {"ds-policing", "Downstream policing"},
    {"policing", "Policing in both directions"},
    {"state", "State of the port as the ONT reports it"},
    {"learned-mac", "MAC addresses the ONT learned on the port"},
    {"remote", "VLAN setting as the ONT reports it"},
    {"unconcern", "No policing"},
    {"cir", "Committed information rate"},
    {"cbs", "Committed burst size"},
    {"ebs", "Excess burst size"},
    {"pir", "Peak information rate"},
    {"vlan", "VLAN"},
    {"user-vlan", "User VLAN"},
    {"<1-4094>", "VLAN ID, 1-4094"},
    {"<0-7>", "802.1p priority, 0-7"},
    {"transparent", "Pass frames unchanged"},
    {"vlan-pool", "VLAN pool"},
    {"<1-128>", "VLAN pool ID, 1-128"},
    {"native-vlan", "Native VLAN of the port"},
    {"priority", "802.1p priority"},
    {"reboot", "Reboot ONTs"},
    {"re-register", "Make ONTs register again"},
    {"default-setting", "Restore the default settings of ONTs"},
    {"tx-power-supply", "Optical transmitter of ONTs"},
    {"forever", "Until enabled again"},
    {"<1-65534>", "Seconds the transmitter stays off, 1-65534"},
    {"add", "Add a VLAN pool"},
    {"modify", "Change a VLAN pool"},
    {"start-vid", "First VLAN of the pool"},
    {"end-vid", "Last VLAN of the pool"},
    {"reused", "VLANs of the pool may be reused"},
    {"no-reused", "VLANs of the pool are not reused"},
    {nullptr, nullptr}};

// Covers the whole of kForms, so the life-cycle and VLAN pool forms are installed with this set
// too, not just the UNI ones. Its own help table is kCommonHelp, which the installer also passes
// as the common table for every set.
const OnuFormSet onuvty::kUniFormSet = form_set(kForms, kCommonHelp);

namespace {

// Every group of the command set, in installation order.
const OnuFormSet *const kFormSets[] = {
    &kUniFormSet,  &kMcastFormSet, &kWideFormSet,       &kProfileFormSet, &kDhcpFormSet,
    &kVoipFormSet, &kHgwFormSet,   &kMgmtFormSet,       &kLoadFormSet,    &kStatsFormSet,
    &kCatvFormSet, &kInfoFormSet,  &kFlatSwitchFormSet,
};

} // namespace

// Without a context or a command tree nothing is installed and nothing is reported, so the tree
// has to exist before this call. The sets go in as kFormSets lists them, with kCommonHelp handed
// over beside each set's own table; a new group becomes available by adding its set to that list.
extern "C" void GponVty_OnuCfg_install(lyr_ctx *lc) {
    if (!lc || !lc->ctree) return;
    for (const OnuFormSet *set : kFormSets)
        cli_install_decls(lc->ctree, set->forms, set->help, kCommonHelp);
}
