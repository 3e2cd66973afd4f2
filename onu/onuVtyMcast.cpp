// Multicast of an ONU: its mode, fast leave and the multicast VLANs of its Ethernet UNIs, in the
// PON interface node and by number in the configuration node (with the UNI's multicast tag
// handling and group limit), and the shows of the mode, the UNI VLANs and the learned groups.
#include <cstring>

#include "core/eponDevError.h"
#include "oam/olt_oam.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"

using namespace onuvty;

namespace {

constexpr int kNarrow = 19, kWide = 21; // label widths of the two show layouts
// These values go to the driver and come back from it, so they cannot be renumbered here alone.
constexpr uint8_t kIgmpSnooping = 0, kCtc = 1, kTransparent = 127;

// The first letter is enough because the command forms admit only three words, each with its own
// initial. A new mode word starting with i, t or c would need a longer comparison.
uint8_t mode_of(const char *word) {
    return word[0] == 'i' ? kIgmpSnooping : word[0] == 't' ? kTransparent : kCtc;
}

using McVlanOp = uint32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);

// The multicast VLAN of each listed UNI, while the ONU snoops IGMP; " Port %d: %s" per failure.
int mc_vlan_list(cli_context *cli, uint8_t port, uint8_t onu, const char *list, const char *vlan,
                 McVlanOp op) {
    // The list is parsed before the driver is asked for the mode, so a malformed list ends the
    // command early.
    uint32_t ids[kPortListCap], count = 0;
    if (!port_list(cli, list, ids, count)) return 0;
    uint8_t mode = 0;
    uint32_t rc = qel_epon_onucfg_mc_mode_get(kSlot, port, onu, &mode);
    if (rc != 0) return print_rc(cli, rc);
    // One check covers the whole list, and it holds for removal as well as for setting. VLANs must
    // therefore be removed while the ONU is still in snooping mode; after a change of mode this
    // command refuses them.
    if (mode != kIgmpSnooping) {
        cli_out(cli, "Error: Currnet multicast mode is not igmp-snooping, can't configure the "
                     "multicast VLANs.\r\n");
        return 0;
    }
    for (uint32_t i = 0; i < count; i++) {
        // The typed UNI numbers start at one and the driver's at zero: UNIs 1 and 3 reach the
        // operation as 0 and 2, while the message keeps the typed number. A failure does not stop
        // the loop, and UNIs already changed stay changed.
        rc = op(kSlot, port, onu, ids[i] - 1, cli_arg_num(vlan) & 0xffff);
        if (rc != 0) cli_out(cli, " Port %d: %s", static_cast<int>(ids[i]), text_of(rc));
    }
    return 0;
}

// The frame line and the ONU's place, with labels `width` wide.
void head(cli_context *cli, int width, int port, const char *onu) {
    // The ONU number is printed as typed, counted from one, and so does not pass through onu_of,
    // which gives the driver's number counted from zero.
    show_head(cli, width, port, static_cast<int>(cli_arg_num(onu)));
}

} // namespace

extern "C" {

int vty_interface_epon_ont_mc_mode(cli_context *cli, int, char **argv) {
    return print_rc(
        cli, gax_gpon_onucfg_mc_mode_set(kSlot, port_of(cli), onu_of(argv[0]), mode_of(argv[1])));
}
// The form allows only disable and enable, so the first letter decides.
int vty_interface_epon_ont_multicast_fast_leave(cli_context *cli, int, char **argv) {
    return print_rc(cli, qel_epon_onucfg_mc_fast_leave_config_set(
                             kSlot, port_of(cli), onu_of(argv[0]), argv[1][0] == 'e' ? 1 : 0));
}
// Drops the fast-leave setting instead of writing "disable", and reports through print_restore
// where the setting commands use print_rc.
int vty_interface_epon_ont_multicast_fast_leave_clear(cli_context *cli, int, char **argv) {
    return print_restore(
        cli, qel_epon_onucfg_mc_fast_leave_config_clear(kSlot, port_of(cli), onu_of(argv[0])));
}
// Setting and removing differ only in the driver function handed to mc_vlan_list, so the mode
// check and the messages per UNI are the same for both.
int vty_interface_epon_ont_port_multicast_vlan_set(cli_context *cli, int, char **argv) {
    return mc_vlan_list(cli, port_of(cli), onu_of(argv[0]), argv[1], argv[2],
                        qel_epon_onucfg_port_mc_vlan_config);
}
int vty_interface_epon_ont_port_multicast_vlan_del(cli_context *cli, int, char **argv) {
    return mc_vlan_list(cli, port_of(cli), onu_of(argv[0]), argv[1], argv[2],
                        qel_epon_onucfg_port_mc_vlan_del);
}

int vty_interface_epon_ont_mc_mode_show(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    // Gives two forms of the port: the driver's index in port and the one to print in number. A
    // failure here returns 1, whereas driver errors go through print_rc.
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t mode = 0;
    uint32_t rc = qel_epon_onucfg_mc_mode_get(kSlot, port, onu_of(argv[1]), &mode);
    if (rc != 0) return print_rc(cli, rc);
    head(cli, kNarrow, number, argv[1]);
    // Anything other than the first two values is shown as Transparent, not only 127.
    cli_out(cli, "  Multicast mode     : %s\r\n",
            mode == kIgmpSnooping ? "IGMP/MLD Snooping"
            : mode == kCtc        ? "CTC control"
                                  : "Transparent");
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_ont_port_multicast_vlan_show(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]), mode = 0;
    uint32_t rc = qel_epon_onucfg_mc_mode_get(kSlot, port, onu, &mode);
    if (rc != 0) return print_rc(cli, rc);
    // The VLANs are shown only in snooping mode, the same condition under which mc_vlan_list lets
    // them be changed.
    if (mode != kIgmpSnooping) {
        cli_out(cli, "Error: Currnet multicast mode is not igmp-snooping, can't show the "
                     "multicast VLAN(s).\r\n");
        return 0;
    }
    // A zero entry is an unused place and is skipped below, so the array starts zeroed and the
    // used entries need not be adjacent.
    uint16_t vlans[ONU_CFG_MVLAN_NUM] = {};
    rc = qel_epon_onucfg_port_mc_vlan_get(kSlot, port, onu, uni_of(argv[2]), vlans);
    if (rc != 0) return print_rc(cli, rc);
    // The heading is printed after the last driver call that can fail, so an error never follows a
    // half-printed table.
    head(cli, kWide, number, argv[1]);
    cli_out(cli, "  Port ID              : %d\r\n", static_cast<int>(cli_arg_num(argv[2])));
    cli_out(cli, "  Multicast vlan       : ");
    bool any = false;
    // Each VLAN is followed by a comma: entries 100, 0 and 200 print as "100,200," before the line
    // is closed. If no entry is used, the word none takes their place.
    for (uint16_t v : vlans)
        if (v != 0) {
            cli_out(cli, "%d,", v);
            any = true;
        }
    // The backspace takes the last comma back on a terminal.
    cli_out(cli, any ? "\b\r\n" : "none\r\n");
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_ont_mc_entry_show(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!show_port(cli, argv[0], port, number)) return 1;
    // The list lives on the heap, so each way out below has to delete it, the error and empty
    // cases included. The braces zero it, which makes the count 0 unless the driver fills it in.
    auto *list = new onu_mc_ctrl_list{};
    uint32_t rc = qel_epon_onucfg_mc_entry_get(port, onu_of(argv[1]), list);
    // An error code and an empty list are separate outcomes: the first prints the driver's reason,
    // the second a message that there are no groups.
    if (rc != 0) {
        delete list;
        return print_rc(cli, rc);
    }
    if (list->count == 0) {
        delete list;
        cli_out(cli, "  ERROR : There is not any onu group record");
        return 0;
    }
    cli_out(cli, "%s  Total Group : %d\r\n%s", kShowFrame, list->count, kShowFrame);
    cli_out(cli, "  ID  UNI   Multicast-Group-Mac   Vid\r\n%s", kShowFrame);
    for (int i = 0; i < list->count; i++) {
        const onu_mc_ctrl_entry &e = list->entry[i];
        cli_out(cli, "  %-3d %-2d    %02X:%02X:%02X:%02X:%02X:%02X     ", i + 1, e.user_id,
                e.mac[0], e.mac[1], e.mac[2], e.mac[3], e.mac[4], e.mac[5]);
        // VLAN 0 means that the entry has no VLAN to show, so dashes are printed in its place.
        if (e.vlan == 0)
            cli_out(cli, "--\r\n");
        else
            cli_out(cli, "%d\r\n", e.vlan);
    }
    cli_out(cli, "%s", kShowFrame);
    delete list;
    return 0;
}

} // extern "C"

namespace {

// The forms by number in the configuration node: argv[0] the PON port, argv[1] the ONU, argv[2]
// the UNI or UNI list where there is one.

int flat_mc_mode(cli_context *cli, int, char **argv) {
    // flat_onu takes the port and the ONU from the first two arguments, and the values of the
    // command itself start at argv[2].
    FlatOnu f = flat_onu(argv);
    return print_rc(cli, gax_gpon_onucfg_mc_mode_set(kSlot, f.port, f.onu, mode_of(argv[2])));
}
int flat_fast_leave(cli_context *cli, int, char **argv) {
    FlatOnu f = flat_onu(argv);
    return print_rc(cli, qel_epon_onucfg_mc_fast_leave_config_set(kSlot, f.port, f.onu,
                                                                  argv[2][0] == 'e' ? 1 : 0));
}
// The single-UNI form sets its UNI as the list form does: a list of one.
int flat_mc_vlan(cli_context *cli, int, char **argv) {
    FlatOnu f = flat_onu(argv);
    return mc_vlan_list(cli, f.port, f.onu, argv[2], argv[3], qel_epon_onucfg_port_mc_vlan_config);
}
// The UNI is a single number here, not a list, and unlike the multicast VLANs the limit is set
// without looking at the multicast mode. The mask keeps the value to one byte, which the range
// 0-255 of the form already fits.
int flat_mc_max_group(cli_context *cli, int, char **argv) {
    FlatOnu f = flat_onu(argv);
    return print_rc(cli, qel_epon_onucfg_eth_mc_max_group_set(kSlot, f.port, f.onu, uni_of(argv[2]),
                                                              cli_arg_num(argv[3]) & 0xff));
}
int flat_mc_tag_strip(cli_context *cli, int, char **argv) {
    FlatOnu f = flat_onu(argv);
    port_mc_vlan_req req{};
    // The request's mode is 0 for tag, 1 for untag and 2 for translation, the last set by
    // flat_mc_translation. The VLAN fields stay zero in the first two cases.
    req.mode = argv[3][0] == 'u' ? 1 : 0;
    return print_rc(cli, qel_epon_onucfg_eth_mc_vlan(kSlot, f.port, f.onu, uni_of(argv[2]), &req));
}
int flat_mc_translation(cli_context *cli, int, char **argv) {
    FlatOnu f = flat_onu(argv);
    port_mc_vlan_req req{};
    req.mode = 2;
    // The order of the two numbers matters: "translation 100 200" puts 100 in mc_vlan and 200 in
    // user_vlan.
    req.mc_vlan = static_cast<uint16_t>(cli_arg_num(argv[3]));
    req.user_vlan = static_cast<uint16_t>(cli_arg_num(argv[4]));
    return print_rc(cli, qel_epon_onucfg_eth_mc_vlan(kSlot, f.port, f.onu, uni_of(argv[2]), &req));
}

constexpr int N = INTERFACE_EPON_MODE;
constexpr int C = CONFIG_MODE;
constexpr int E = EXEC_MODE;

// The common start of the flat forms. Its two ranges become argv[0] and argv[1], so another
// placeholder here would shift the indexes in all the flat handlers.
#define FLAT "epon port <1-8> onu <1-64> "

// Ranges, capital placeholders and bracketed choices become arguments; fixed words do not. "epon
// port 2 onu 5 eth 3 multicast-vlan 100" reaches flat_mc_vlan as 2, 5, 3, 100. The list form and
// the single-UNI form share that handler.
const cli_decl kForms[] = {
    {N, "ont multicast-mode <1-64> (igmp-snooping|ctc|transparent)", vty_interface_epon_ont_mc_mode,
     0},
    {N, "ont multicast fast-leave <1-64> (disable|enable)",
     vty_interface_epon_ont_multicast_fast_leave, 0},
    {N, "no ont multicast fast-leave <1-64>", vty_interface_epon_ont_multicast_fast_leave_clear, 0},
    {N, "ont port multicast-vlan <1-64> eth PORT-LIST <1-4094>",
     vty_interface_epon_ont_port_multicast_vlan_set, 0},
    {N, "no ont port multicast-vlan <1-64> eth PORT-LIST <1-4094>",
     vty_interface_epon_ont_port_multicast_vlan_del, 0},
    {E, "show ont multicast-mode IFNAME <1-64>", vty_interface_epon_ont_mc_mode_show, 0},
    {E, "show ont multicast-group IFNAME <1-64>", vty_interface_epon_ont_mc_entry_show, 0},
    {E, "show ont port multicast-vlan IFNAME <1-64> eth <1-24>",
     vty_interface_epon_ont_port_multicast_vlan_show, 0},
    {C, FLAT "multicast-mode (igmp-snooping|ctc|transparent)", flat_mc_mode, 0},
    {C, FLAT "multicast fast-leave (disable|enable)", flat_fast_leave, 0},
    {C, FLAT "eth PORT-LIST multicast-vlan <1-4094>", flat_mc_vlan, 0},
    {C, FLAT "eth <1-24> multicast-vlan <1-4094>", flat_mc_vlan, 0},
    {C, FLAT "eth <1-24> config multicast-tagstrip (tag|untag)", flat_mc_tag_strip, 0},
    {C, FLAT "eth <1-24> config multicast-tagstrip translation <1-4094> <1-4094>",
     flat_mc_translation, 0},
    {C, FLAT "eth <1-24> config multicast-max-group-num <0-255>", flat_mc_max_group, 0},
};

#undef FLAT

// Ends with the null pair, so new words go before it.
const cli_word_text kHelp[] = {{"epon", "EPON configuration"},
                               {"<1-8>", "PON port number, 1-8"},
                               {"onu", "ONU commands"},
                               {"config", "Port attributes"},
                               {"multicast-mode", "Multicast mode of the ONT"},
                               {"igmp-snooping", "IGMP/MLD snooping"},
                               {"ctc", "Controlled by the OLT"},
                               {"transparent", "Pass multicast unchanged"},
                               {"multicast", "Multicast"},
                               {"fast-leave", "Leave a group at once"},
                               {"multicast-vlan", "Multicast VLAN of the port"},
                               {"multicast-group", "Multicast groups the ONT has learned"},
                               {nullptr, nullptr}};

} // namespace

const OnuFormSet onuvty::kMcastFormSet = form_set(kForms, kHelp);
