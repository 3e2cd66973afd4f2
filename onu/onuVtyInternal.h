// What the ONU configuration command handlers share: argument conversion, the UNI and ONU list
// helpers, the error printer and the handlers the installer's table names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/lyr/cli.h"

struct onu_auth_info;

namespace onuvty {

constexpr uint32_t kSlot = 0;
constexpr uint32_t kPortListCap = 4;
constexpr uint32_t kOntListCap = 64;

// A dotted address, first octet in the most significant byte; 0 for a malformed text.
uint32_t addr_of(const char *text);
// ONU id of an ONU argument "<1-64>" (value - 1), UNI index of a UNI argument.
uint8_t onu_of(const char *s);
uint8_t uni_of(const char *s);
// PON port id of the context's PON interface.
uint8_t port_of(cli_context *cli);
// The same, false after its error for a session outside a PON interface.
bool context_port(cli_context *cli, uint8_t &port);
// The code's text with "%s"; 0 prints nothing. Always 0, the handler's result.
int print_rc(cli_context *cli, uint32_t rc);
// The restore message on success, else the code's text.
int print_restore(cli_context *cli, uint32_t rc);
// A UNI list parsed (capacity 4, 1-4) into ids; false after "Error: Invalid port list.".
bool port_list(cli_context *cli, const char *text, uint32_t *ids, uint32_t &count);
// The PON port id and number (1-8) of the interface a show names; false after its not-found text.
bool show_port(cli_context *cli, const char *name, uint8_t &port, int &number);
// The text of a result code, without the "%s" framing of print_rc.
const char *text_of(uint32_t rc);
// The frame line of the shows.
extern const char kShowFrame[];
// The frame line and the ONU's place (PON port number 1-8, ONU number 1-64), labels `width` wide.
void show_head(cli_context *cli, int width, int port, int onu);
// "<label>a.b.c.d", the address most significant byte first, as its own line.
void addr_line(cli_context *cli, const char *label, uint32_t a);

// The PON port and ONU of a flat `epon port <1-8> onu <1-64> ...` form: argv[0] and argv[1].
struct FlatOnu {
    uint8_t port, onu;
};
FlatOnu flat_onu(char **argv);

// Each authorised ONU of a port, in id order.
void each_onu(uint8_t port, const std::function<void(const onu_auth_info &)> &f);
// An ONU list parsed (capacity 64, 1-64); false after its error.
bool ont_list(cli_context *cli, const char *text, uint32_t *ids, uint32_t &count);

extern const char kRestore[];

// The commands of one group, declared as {node, grammar, handler, layout}: the PON interface
// node, the configuration node for the flat `epon port <1-8> onu <1-64> ...` forms, the exec
// node for shows. Their help texts are made from the words of each grammar by `help`; a word
// missing from it takes the common text of the set (kCommonHelp).
struct OnuFormSet {
    std::span<const cli_decl> forms;
    const cli_word_text *help;
};

constexpr OnuFormSet form_set(std::span<const cli_decl> forms, const cli_word_text *help) {
    return OnuFormSet{forms, help};
}

extern const cli_word_text kCommonHelp[];

// The groups the installer walks, in installation order; each lives in the file of its commands.
extern const OnuFormSet kUniFormSet;
// Multicast; ONU-wide settings and bandwidth; profile bindings.
extern const OnuFormSet kMcastFormSet, kWideFormSet, kProfileFormSet;
extern const OnuFormSet kDhcpFormSet;       // DHCP server, MAC limit
extern const OnuFormSet kVoipFormSet;       // VoIP
extern const OnuFormSet kHgwFormSet;        // home-gateway WAN and Wi-Fi
extern const OnuFormSet kMgmtFormSet;       // management address and SNMP
extern const OnuFormSet kLoadFormSet;       // software load
extern const OnuFormSet kStatsFormSet;      // performance statistics
extern const OnuFormSet kCatvFormSet;       // CATV
extern const OnuFormSet kInfoFormSet;       // ONU information and record shows
extern const OnuFormSet kFlatSwitchFormSet; // flat loopback, isolation and UNI-list VLAN pool

} // namespace onuvty

#define ONUVTY_HANDLER(name) int name(cli_context *cli, int argc, char **argv);

// Reboot, re-register, default setting and transmitter power.
#define ONUVTY_LIFE_HANDLERS(X)                                                                    \
    X(vty_interface_epon_ont_reboot_all)                                                           \
    X(vty_interface_epon_ont_reboot)                                                               \
    X(vty_interface_epon_ont_reregister_all)                                                       \
    X(vty_interface_epon_ont_reregister)                                                           \
    X(vty_interface_epon_ont_def_setting_all)                                                      \
    X(vty_interface_epon_ont_def_setting)                                                          \
    X(vty_interface_epon_ont_tx_supply_en)                                                         \
    X(vty_interface_epon_ont_tx_supply_en_all)                                                     \
    X(vty_interface_epon_ont_tx_supply_dis)                                                        \
    X(vty_interface_epon_ont_tx_supply_dis_all)                                                    \
    X(vty_interface_epon_ont_tx_supply_dis_tm)                                                     \
    X(vty_interface_epon_ont_tx_supply_dis_tm_all)

// UNI port attributes.
#define ONUVTY_PORT_HANDLERS(X)                                                                    \
    X(vty_interface_epon_ont_eth_mc_vlan_tag_strip)                                                \
    X(vty_interface_epon_ont_eth_mc_vlan_translation)                                              \
    X(vty_interface_epon_ont_eth_mc_vlan_translation_del)                                          \
    X(vty_interface_epon_ont_eth_mc_vlan_clear)                                                    \
    X(vty_interface_epon_ont_eth_mc_max_group)                                                     \
    X(vty_interface_epon_ont_eth_mc_max_group_clear)                                               \
    X(vty_interface_epon_ont_eth_auto_neg)                                                         \
    X(vty_interface_epon_ont_eth_auto_neg_restart)                                                 \
    X(vty_interface_epon_ont_eth_speed)                                                            \
    X(vty_interface_epon_ont_eth_flow_ctrl)                                                        \
    X(vty_interface_epon_ont_eth_op_state)                                                         \
    X(vty_interface_epon_ont_catv_op_state)                                                        \
    X(vty_interface_epon_ont_eth_storm_ctrl_enable_set)                                            \
    X(vty_interface_epon_ont_eth_storm_ctrl_disable_set)                                           \
    X(vty_interface_epon_ont_eth_max_mac)                                                          \
    X(vty_interface_epon_ont_eth_max_mac_clear)                                                    \
    X(vty_interface_epon_ont_eth_mac_clear)                                                        \
    X(vty_interface_epon_ont_eth_up_car_unconcern_set)                                             \
    X(vty_interface_epon_ont_eth_up_car_concern_set)                                               \
    X(vty_interface_epon_ont_eth_up_car_clear)                                                     \
    X(vty_interface_epon_ont_eth_ds_car_unconcern_set)                                             \
    X(vty_interface_epon_ont_eth_ds_car_concern_set)                                               \
    X(vty_interface_epon_ont_eth_ds_car_clear)

// UNI VLANs and VLAN pools.
#define ONUVTY_VLAN_HANDLERS(X)                                                                    \
    X(vty_interface_epon_ont_eth_vlan_translation_sp_cp)                                           \
    X(vty_interface_epon_ont_eth_vlan_translation_sp_ncp)                                          \
    X(vty_interface_epon_ont_eth_vlan_translation_nsp_cp)                                          \
    X(vty_interface_epon_ont_eth_vlan_translation_nsp_ncp)                                         \
    X(vty_interface_epon_ont_eth_vlan_transparent)                                                 \
    X(vty_interface_epon_ont_eth_vlan_trunk)                                                       \
    X(vty_interface_epon_ont_eth_vlan_del_ncp)                                                     \
    X(vty_interface_epon_ont_eth_vlan_clear)                                                       \
    X(vty_interface_epon_ont_eth_vlan_vlan_pool)                                                   \
    X(vty_interface_epon_ont_eth_vlan_vlan_pool_del)                                               \
    X(vty_interface_epon_ont_eth_native_vlan)                                                      \
    X(vty_interface_epon_vlan_pool_add)                                                            \
    X(vty_interface_epon_vlan_pool_mod)                                                            \
    X(vty_interface_epon_vlan_pool_del)                                                            \
    X(vty_interface_epon_vlan_pool_show)                                                           \
    X(vty_interface_epon_vlan_pool_show_all)

// Shows of what is stored for the UNIs and of what the ONU reports.
#define ONUVTY_SHOW_HANDLERS(X)                                                                    \
    X(vty_interface_epon_show_ont_eth_port_attr)                                                   \
    X(vty_interface_epon_show_ont_eth_port_vlan)                                                   \
    X(vty_interface_epon_ont_eth_car_show)                                                         \
    X(vty_interface_epon_ont_eth_mc_vlan_show)                                                     \
    X(vty_interface_epon_show_ont_eth_port_state)                                                  \
    X(vty_interface_epon_show_ont_eth_port_state_all)                                              \
    X(vty_interface_epon_show_ont_eth_port_mac)                                                    \
    X(vty_interface_epon_show_ont_catv_port_state)                                                 \
    X(vty_interface_epon_show_ont_eth_port_vlan_remote)

extern "C" {
ONUVTY_LIFE_HANDLERS(ONUVTY_HANDLER)
ONUVTY_PORT_HANDLERS(ONUVTY_HANDLER)
ONUVTY_VLAN_HANDLERS(ONUVTY_HANDLER)
ONUVTY_SHOW_HANDLERS(ONUVTY_HANDLER)
}
