// The ONU's own management address and SNMP settings: set, removed and shown in the PON
// interface node and the exec node, and set by the flat forms of the configuration node. The
// communities are secrets: shows mask them, nothing here logs them.
#include <cstring>

#include "core/eponDevError.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"

using namespace onuvty;

namespace {

// Used when the command gives no priority, which is always the case for the flat form.
constexpr uint8_t kDefaultPriority = 5;
// The standard UDP ports of SNMP, 161 for requests and 162 for traps, used unless the command
// names others.
constexpr uint16_t kSnmpPort = 161;
constexpr uint16_t kTrapPort = 162;
// Counts characters without the terminator, so each text field filled or ended through it needs at
// least 33 bytes.
constexpr size_t kTextMax = 32;
constexpr int kWidth = 20; // label width of the shows

// strncpy fills the rest with zeros but adds no terminator when the source has 32 characters or
// more, hence the explicit one. Longer text is cut without a message: of 40 characters the first
// 32 are kept.
void copy_text(char *dst, const char *src) {
    strncpy(dst, src, kTextMax);
    dst[kTextMax] = 0;
}

// addr points to three consecutive arguments, in the order address, mask, gateway. prio may be
// null and then means the default of 5. The structure goes to the driver complete, so leaving out
// the priority sets it to 5 and does not keep an earlier value.
uint32_t set_ip(uint8_t port, uint8_t onu, char **addr, const char *vlan, const char *prio) {
    onu_ip_cfg cfg{};
    cfg.ip = addr_of(addr[0]);
    cfg.mask = addr_of(addr[1]);
    cfg.gateway = addr_of(addr[2]);
    cfg.vlan = static_cast<uint16_t>(cli_arg_num(vlan));
    cfg.priority = prio ? static_cast<uint8_t>(cli_arg_num(prio)) : kDefaultPriority;
    return qel_epon_onucfg_ipconfig_set(kSlot, port, onu, &cfg);
}

// v: read community, write community, manager address, then optional SNMP port, trap port and
// name; n values in all.
uint32_t set_snmp(uint8_t port, uint8_t onu, char **v, int n) {
    onu_snmp_cfg cfg{};
    // The defaults go in first and are overwritten only by values that were given. With n = 4 the
    // SNMP port comes from the command, the trap port stays 162 and the name stays empty. The
    // first three values are read unconditionally, so n must be at least 3.
    cfg.snmp_port = kSnmpPort;
    cfg.trap_port = kTrapPort;
    copy_text(cfg.read_community, v[0]);
    copy_text(cfg.write_community, v[1]);
    cfg.trap_host = addr_of(v[2]);
    if (n >= 4) cfg.snmp_port = static_cast<uint16_t>(cli_arg_num(v[3]));
    if (n >= 5) cfg.trap_port = static_cast<uint16_t>(cli_arg_num(v[4]));
    if (n >= 6) copy_text(cfg.security_name, v[5]);
    uint32_t rc = qel_epon_onucfg_snmp_config_set(kSlot, port, onu, &cfg);
    // Clears the communities from the stack once the driver call is over. A plain memset could be
    // dropped by the compiler, because the structure is not read again.
    explicit_bzero(&cfg, sizeof cfg);
    return rc;
}

// One asterisk per character of the secret.
// A set secret shows as a mask of fixed width, which tells nothing of its length.
void out_masked(cli_context *cli, const char *label, const char *secret) {
    // An empty community prints nothing after the label, so the operator can still tell an unset
    // one from a set one.
    cli_out(cli, "%s%s\r\n", label, secret[0] ? "********" : "");
}

} // namespace

extern "C" {

int vty_interface_epon_ont_ipconfig(cli_context *cli, int argc, char **argv) {
    // argv[0] is the ONU, argv[1] to argv[3] the addresses and argv[4] the VLAN. Only the form
    // with a priority has a sixth argument, so argv[5] may be read only after the count is
    // checked.
    return print_rc(cli, set_ip(port_of(cli), onu_of(argv[0]), argv + 1, argv[4],
                                argc >= 6 ? argv[5] : nullptr));
}
int vty_interface_epon_ont_no_ipconfig(cli_context *cli, int, char **argv) {
    return print_rc(cli, qel_epon_onucfg_ipconfig_clear(kSlot, port_of(cli), onu_of(argv[0])));
}
int vty_interface_epon_ont_snmp(cli_context *cli, int argc, char **argv) {
    // The ONU number is left out of both the pointer and the count: 4 arguments give n = 3, the
    // mandatory values, and 7 give n = 6, with both ports and the name.
    return print_rc(cli, set_snmp(port_of(cli), onu_of(argv[0]), argv + 1, argc - 1));
}
int vty_interface_epon_ont_snmp_del(cli_context *cli, int, char **argv) {
    return print_rc(cli, qel_epon_onucfg_snmp_config_clear(kSlot, port_of(cli), onu_of(argv[0])));
}

int vty_interface_epon_show_ont_ipconfig(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    int number = 0;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]);
    onu_ip_cfg cfg{};
    uint32_t rc = qel_epon_onucfg_ipconfig_get(kSlot, port, onu, &cfg);
    if (rc != 0) return print_rc(cli, rc);
    // onu counts from zero, so one is added to print the number the operator typed.
    show_head(cli, kWidth, number, onu + 1);
    addr_line(cli, "  IP                  : ", cfg.ip);
    addr_line(cli, "  Subnet mask         : ", cfg.mask);
    addr_line(cli, "  Gateway             : ", cfg.gateway);
    cli_out(cli, "  Manage VLAN         : %d\r\n", cfg.vlan);
    cli_out(cli, "  Manage priority     : %d\r\n", cfg.priority);
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_snmp(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    int number = 0;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]);
    onu_snmp_cfg cfg{};
    uint32_t rc = qel_epon_onucfg_snmp_config_get(kSlot, port, onu, &cfg);
    if (rc != 0) return print_rc(cli, rc);
    // The name is printed as text and so needs a certain terminator. The communities do not, since
    // out_masked looks only at their first character.
    cfg.security_name[kTextMax] = 0;
    show_head(cli, kWidth, number, onu + 1);
    // A fixed text, matching the only version word that the forms accept.
    cli_out(cli, "  Version             : v2c\r\n");
    out_masked(cli, "  Read group name     : ", cfg.read_community);
    out_masked(cli, "  Write group name    : ", cfg.write_community);
    addr_line(cli, "  Destination IP      : ", cfg.trap_host);
    cli_out(cli, "  Snmp port           : %d\r\n", cfg.snmp_port);
    cli_out(cli, "  Trap port           : %d\r\n", cfg.trap_port);
    cli_out(cli, "  SNMP body name      : %s\r\n", cfg.security_name);
    cli_out(cli, "%s", kShowFrame);
    // The driver returned the communities in clear, so the copy is wiped after the last line that
    // uses it.
    explicit_bzero(&cfg, sizeof cfg);
    return 0;
}

// Flat forms: port, ONU, then the values of the node forms.
int vty_epon_flat_onu_ipconfig(cli_context *cli, int, char **argv) {
    // The port is typed from one and passed from zero. The addresses start at argv[2] and the VLAN
    // is argv[5]; there is no priority in this form, so set_ip gets null.
    uint32_t rc = set_ip(static_cast<uint8_t>(cli_arg_num(argv[0]) - 1), onu_of(argv[1]), argv + 2,
                         argv[5], nullptr);
    if (rc != 0) cli_out_line(cli, "%s", text_of(rc));
    return 0;
}
int vty_epon_flat_onu_snmp(cli_context *cli, int argc, char **argv) {
    // Port and ONU are both left out of the count: 5 arguments give n = 3, and 8 give n = 6.
    return print_rc(cli, set_snmp(static_cast<uint8_t>(cli_arg_num(argv[0]) - 1), onu_of(argv[1]),
                                  argv + 2, argc - 2));
}

} // extern "C"

namespace {

constexpr int N = INTERFACE_EPON_MODE;
constexpr int C = CONFIG_MODE;
constexpr int E = EXEC_MODE;

// The order of the placeholders in these texts fixes the argv indexes in the handlers, so a change
// here needs the same change there.
#define IPCFG "ipconfig <1-64> ip-address A.B.C.D mask A.B.C.D gateway A.B.C.D manage-vlan <1-4094>"
#define SNMP  "snmp-config <1-64> v2c READGROUP WRITEGROUP A.B.C.D"
#define FLAT  "epon port <1-8> onu <1-64> "
#define FSNMP FLAT "snmp-config v2c READGROUP WRITEGROUP A.B.C.D"

// Each optional value has a form of its own, and the forms of a group share a handler that goes by
// the argument count. Optional values are therefore positional: a trap port can be given only
// after an SNMP port, and a name only after both.
const cli_decl kForms[] = {
    {N, "ont " IPCFG, vty_interface_epon_ont_ipconfig, 0},
    {N, "ont " IPCFG " priority <0-7>", vty_interface_epon_ont_ipconfig, 0},
    {N, "no ont ipconfig <1-64>", vty_interface_epon_ont_no_ipconfig, 0},
    {N, "ont " SNMP, vty_interface_epon_ont_snmp, 0},
    {N, "ont " SNMP " <1-65535>", vty_interface_epon_ont_snmp, 0},
    {N, "ont " SNMP " <1-65535> <1-65535>", vty_interface_epon_ont_snmp, 0},
    {N, "ont " SNMP " <1-65535> <1-65535> NAME", vty_interface_epon_ont_snmp, 0},
    {N, "no ont snmp-config <1-64>", vty_interface_epon_ont_snmp_del, 0},
    {E, "show ont ipconfig IFNAME <1-64>", vty_interface_epon_show_ont_ipconfig, 0},
    {E, "show ont snmp-config IFNAME <1-64>", vty_interface_epon_show_ont_snmp, 0},
    {C, FLAT "ipconfig ip-address A.B.C.D mask A.B.C.D gateway A.B.C.D manage-vlan <1-4094>",
     vty_epon_flat_onu_ipconfig, 0},
    {C, FSNMP, vty_epon_flat_onu_snmp, 0},
    {C, FSNMP " <1-65535>", vty_epon_flat_onu_snmp, 0},
    {C, FSNMP " <1-65535> <1-65535>", vty_epon_flat_onu_snmp, 0},
    {C, FSNMP " <1-65535> <1-65535> NAME", vty_epon_flat_onu_snmp, 0},
};

#undef IPCFG
#undef SNMP
#undef FLAT
#undef FSNMP

// The help is looked up by word, so the single entry for <1-65535> has to describe both ports.
const cli_word_text kHelp[] = {{"ipconfig", "Management address of the ONT"},
                               {"ip-address", "IP address of the ONT"},
                               {"mask", "Subnet mask"},
                               {"gateway", "Default gateway"},
                               {"manage-vlan", "Management VLAN"},
                               {"A.B.C.D", "IPv4 address"},
                               {"priority", "802.1p priority of the management VLAN"},
                               {"<0-7>", "Priority, 0-7"},
                               {"snmp-config", "SNMP settings of the ONT"},
                               {"v2c", "SNMP version 2c"},
                               {"READGROUP", "Read community, up to 32 characters"},
                               {"WRITEGROUP", "Write community, up to 32 characters"},
                               {"<1-65535>", "UDP port: SNMP, then trap"},
                               {"NAME", "SNMP name of the ONT, up to 32 characters"},
                               {"epon", "EPON configuration"},
                               {"port", "PON port"},
                               {"<1-8>", "PON port number, 1-8"},
                               {"onu", "ONU"},
                               {nullptr, nullptr}};

} // namespace

const OnuFormSet onuvty::kMgmtFormSet = form_set(kForms, kHelp);
