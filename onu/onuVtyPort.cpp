// UNI port attribute commands of the PON interface node: one facade call for one UNI each.
#include <string_view>

#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"

using namespace onuvty;

namespace {

// (port, ONU, UNI) of the ONU and UNI arguments.
struct Uni {
    // The ONU and the UNI are zero-based here; the show commands print them as onu + 1 and uni +
    // 1.
    uint8_t port, onu, uni;
};
// The port comes from the interface node the command runs in, the other two from argv[0] and
// argv[1]. The argument count is not looked at, so a form bound to one of these commands must put
// the ONU and the UNI first; a command's own values start at argv[2].
Uni uni_at(cli_context *cli, char **argv) {
    return {port_of(cli), onu_of(argv[0]), uni_of(argv[1])};
}

} // namespace

extern "C" {

// 100 gives 2, 1000 gives 3, 10 gives 1, any other 0; half duplex adds 0x10.
uint32_t speed_duplex_val_convert(uint32_t speed, uint32_t half) {
    uint32_t code = speed == 100 ? 2 : speed == 1000 ? 3 : speed == 10 ? 1 : 0;
    // The bit is added to whatever code was found: 100 with half duplex gives 0x12, and an
    // unlisted speed with half duplex gives 0x10.
    return half ? code | 0x10 : code;
}

int vty_interface_epon_ont_eth_mc_vlan_tag_strip(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    port_mc_vlan_req req{};
    // Only the first letter decides: a word starting with 'u' gives 1, any other gives 0.
    req.mode = argv[2][0] == 'u' ? 1 : 0;
    return print_rc(cli, qel_epon_onucfg_eth_mc_vlan(kSlot, u.port, u.onu, u.uni, &req));
}
int vty_interface_epon_ont_eth_mc_vlan_translation(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    port_mc_vlan_req req{};
    // Mode 2 travels in the same request and call as the tag strip modes 0 and 1, and is the one
    // that fills the VLAN pair.
    req.mode = 2;
    req.mc_vlan = static_cast<uint16_t>(cli_arg_num(argv[2]));
    req.user_vlan = static_cast<uint16_t>(cli_arg_num(argv[3]));
    return print_rc(cli, qel_epon_onucfg_eth_mc_vlan(kSlot, u.port, u.onu, u.uni, &req));
}
int vty_interface_epon_ont_eth_mc_vlan_translation_del(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    // Only the multicast VLAN is passed, without its user VLAN. The mask keeps the low 16 bits, so
    // 65537 would arrive as 1.
    return print_rc(cli, qel_epon_onucfg_eth_mc_vlan_del(kSlot, u.port, u.onu, u.uni,
                                                         cli_arg_num(argv[2]) & 0xffff));
}
int vty_interface_epon_ont_eth_mc_vlan_clear(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    return print_restore(cli, qel_epon_onucfg_eth_mc_vlan_clear(kSlot, u.port, u.onu, u.uni));
}
int vty_interface_epon_ont_eth_mc_max_group(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    return print_rc(cli, qel_epon_onucfg_eth_mc_max_group_set(kSlot, u.port, u.onu, u.uni,
                                                              cli_arg_num(argv[2]) & 0xff));
}
int vty_interface_epon_ont_eth_mc_max_group_clear(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    return print_restore(cli, qel_epon_onucfg_eth_mc_max_group_clear(kSlot, u.port, u.onu, u.uni));
}
int vty_interface_epon_ont_eth_auto_neg(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    // Auto-negotiation is code 0 of the call that also sets a fixed speed, so both commands go
    // through one facade function.
    return print_rc(cli, qel_epon_onucfg_port_speed_duplex_config(kSlot, u.port, u.onu, u.uni, 0));
}
int vty_interface_epon_ont_eth_auto_neg_restart(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    return print_rc(cli, qel_epon_onucfg_port_speed_duplex_restart(kSlot, u.port, u.onu, u.uni));
}
int vty_interface_epon_ont_eth_speed(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    // The duplex word counts as half when it starts with 'h': 1000 with half duplex is sent as 3 |
    // 0x10 = 0x13.
    uint32_t code = speed_duplex_val_convert(cli_arg_num(argv[2]), argv[3][0] == 'h');
    return print_rc(cli,
                    qel_epon_onucfg_port_speed_duplex_config(kSlot, u.port, u.onu, u.uni, code));
}
int vty_interface_epon_ont_eth_flow_ctrl(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    // The second letter tells "on" from "off", since both words start with 'o'.
    uint32_t on = argv[2][1] == 'n';
    return print_rc(cli, qel_epon_onucfg_port_flow_control_config(kSlot, u.port, u.onu, u.uni, on));
}
int vty_interface_epon_ont_eth_op_state(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    uint32_t on = argv[2][1] == 'n';
    return print_rc(cli, gax_gpon_onucfg_eth_op_state_config(kSlot, u.port, u.onu, u.uni, on));
}
int vty_interface_epon_ont_catv_op_state(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    uint32_t on = argv[2][1] == 'n';
    return print_rc(cli, gax_gpon_onucfg_catv_op_state_config(kSlot, u.port, u.onu, u.uni, on));
}
int vty_interface_epon_ont_eth_storm_ctrl_enable_set(cli_context *cli, int, char **argv) {
    // The position in this table plus one is the type number sent, from 1 for broadcast to 7 for
    // all, so moving an entry changes what gets configured.
    static const char *const kTypes[] = {"broadcast", "multicast", "bcmc", "unicast",
                                         "bcuc",      "mcuc",      "all"};
    Uni u = uni_at(cli, argv);
    port_storm_ctrl_cfg req{};
    req.admin = 1;
    // The string_view makes this a comparison of the text, not of pointers. A word that matches no
    // entry leaves the type at 0.
    for (uint8_t t = 0; t < 7; t++)
        if (std::string_view(argv[2]) == kTypes[t]) req.type = static_cast<uint8_t>(t + 1);
    req.rate = cli_arg_num(argv[3]);
    return print_rc(cli, qel_epon_onucfg_eth_storm_ctrl_config(kSlot, u.port, u.onu, u.uni, &req));
}
int vty_interface_epon_ont_eth_storm_ctrl_disable_set(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    // The zeroed request is the disable: admin 0, with no type and no rate.
    port_storm_ctrl_cfg req{};
    return print_rc(cli, qel_epon_onucfg_eth_storm_ctrl_config(kSlot, u.port, u.onu, u.uni, &req));
}
int vty_interface_epon_ont_eth_max_mac(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    // The two words map to the values that the show commands turn back into words: 0 prints as
    // unlimited and 255 as no-learning. A number is passed on as typed.
    uint32_t v = argv[2][0] == 'u' ? 0 : argv[2][0] == 'n' ? 255 : cli_arg_num(argv[2]);
    return print_rc(cli, qel_epon_onucfg_eth_max_mac_set(kSlot, u.port, u.onu, u.uni, v));
}
int vty_interface_epon_ont_eth_max_mac_clear(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    return print_restore(cli, qel_epon_onucfg_eth_max_mac_clear(kSlot, u.port, u.onu, u.uni));
}
int vty_interface_epon_ont_eth_mac_clear(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    return print_rc(cli, qel_epon_onucfg_eth_mac_clear(kSlot, u.port, u.onu, u.uni));
}
int vty_interface_epon_ont_eth_up_car_unconcern_set(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    // Enable 0 is still a setting of the UNI's own, which the policing show prints as a starred
    // unconcern. Clearing the setting goes through a separate call.
    port_up_policing_cfg req{};
    return print_rc(cli, qel_epon_ont_port_eth_up_policing(kSlot, u.port, u.onu, u.uni, &req));
}
int vty_interface_epon_ont_eth_up_car_concern_set(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    port_up_policing_cfg req{};
    req.enable = 1;
    req.cir = cli_arg_num(argv[2]);
    req.cbs = cli_arg_num(argv[3]);
    req.ebs = cli_arg_num(argv[4]);
    return print_rc(cli, qel_epon_ont_port_eth_up_policing(kSlot, u.port, u.onu, u.uni, &req));
}
int vty_interface_epon_ont_eth_up_car_clear(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    return print_restore(cli, qel_epon_ont_port_eth_up_policing_clear(kSlot, u.port, u.onu, u.uni));
}
int vty_interface_epon_ont_eth_ds_car_unconcern_set(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    port_dn_policing_cfg req{};
    return print_rc(cli, qel_epon_ont_port_eth_dn_policing(kSlot, u.port, u.onu, u.uni, &req));
}
int vty_interface_epon_ont_eth_ds_car_concern_set(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    port_dn_policing_cfg req{};
    req.enable = 1;
    // Downstream policing takes two rates, which the show prints in kbps, and no burst sizes; the
    // upstream request has one rate and two bursts.
    req.cir = cli_arg_num(argv[2]);
    req.pir = cli_arg_num(argv[3]);
    return print_rc(cli, qel_epon_ont_port_eth_dn_policing(kSlot, u.port, u.onu, u.uni, &req));
}
int vty_interface_epon_ont_eth_ds_car_clear(cli_context *cli, int, char **argv) {
    Uni u = uni_at(cli, argv);
    return print_restore(cli, qel_epon_ont_port_eth_dn_policing_clear(kSlot, u.port, u.onu, u.uni));
}

} // extern "C"
