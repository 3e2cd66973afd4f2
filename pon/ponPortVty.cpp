// The PON interface node: entering it, the PON port commands and the node's running
// configuration.
#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "core/eponDevError.h"
#include "onu/onuVty.h"
#include "platform/lyr/lyr_table.h"
#include "pon/acl.h"
#include "pon/onuraVty.h"
#include "pon/ponShowVty.h"
#include "pon/ponVty.h"
#include "pon/ponVtyInternal.h"
#include "pon/poncfg.h"
#include "pon/vlanagg.h"

namespace {

// Turns the commands typed at a PON port into stored port settings, and the stored settings back
// into command lines. The interface command puts the chosen record in cli->index and selects the
// node; the port handlers then derive their port id from that record through epon_vty_port_id. The
// configuration writers take the other direction: they walk the interface list and print a port
// setting when it differs from its default. A changed default, keyword or word table therefore has
// to agree on both sides. epon_vty_port_install ties the handlers and the writers to their nodes.
constexpr uint32_t kDefaultKeyExchangeTime = 100;
constexpr uint8_t kDefaultAuthMode = 6;

// Indexed by the stored mode, so the order is part of the data: mode 3 prints "loid". The writer
// below stops short of index 6, which is the default.
const char *const kAuthModeWord[] = {
    "adaptive", "loid-password", "mac-or-loid-password", "loid", "mac-or-loid", "mac", "auto"};

// A mode other than the two named ones also comes out as "disable", so an unexpected stored value
// still gives a word that encrypt_mode_of can read.
const char *encrypt_word(uint8_t mode) {
    if (mode == PON_ENCRYPT_TRIPLE_CHURNING) return "triple-churning";
    if (mode == PON_ENCRYPT_AES128) return "aes-128";
    return "disable";
}

// One letter is enough because the grammar admits just three words, starting with t, a and d. A
// new mode word sharing one of these letters would need a longer comparison.
uint32_t encrypt_mode_of(const char *word) {
    if (word[0] == 't') return PON_ENCRYPT_TRIPLE_CHURNING;
    if (word[0] == 'a') return PON_ENCRYPT_AES128;
    return PON_ENCRYPT_DISABLE;
}

const char *enable_word(uint8_t on) {
    return on == 0 ? "disable" : "enable";
}

// Relies on the grammar offering only "disable" and "enable"; any word not starting with d counts
// as on.
uint8_t on_unless_disable(const char *word) {
    return word[0] == 'd' ? 0 : 1;
}

int cmd_interface(cli_context *cli, int, char **argv) {
    interface *ifp = cli->lc ? ifg_get_by_name(cli->lc->ifg, argv[0]) : nullptr;
    if (!ifp) {
        // The node's commands need a real interface record; stay where we are.
        cli_out(cli, "%% Can't find interface %s\n", argv[0]);
        return 1;
    }
    // The later port commands carry no port argument; this stored record is their only link to the
    // port, and it has to be set together with the node.
    cli->index = ifp;
    // Only the first letter decides which command set applies, the same test that
    // is_pon_interface_name makes for the running configuration.
    cli->node = argv[0][0] == 'p' ? INTERFACE_EPON_MODE : INTERFACE_MODE;
    return 0;
}

// The result goes back to the frame; a refusal (an unchanged value included) also says why.
int port_result(cli_context *cli, uint32_t rc) {
    if (rc != 0) cli_out(cli, "Error: %s", gax_gpon_errorcode_print(rc));
    return static_cast<int>(rc);
}

int cmd_shutdown(cli_context *cli, int, char **) {
    // The state passed is "enabled", so shutting down is 0 and cmd_no_shutdown passes 1;
    // info.shutdown in the configuration writer has the opposite sense.
    return port_result(cli, qel_epon_poncfg_port_state_set(epon_vty_port_id(cli), 0));
}

int cmd_no_shutdown(cli_context *cli, int, char **) {
    return port_result(cli, qel_epon_poncfg_port_state_set(epon_vty_port_id(cli), 1));
}

int cmd_isolate(cli_context *cli, int, char **argv) {
    return port_result(
        cli, qel_epon_poncfg_port_isolate_set(epon_vty_port_id(cli), on_unless_disable(argv[0])));
}

// The group's words come in the order typed: "mode" and its word, "key-exchange-time" and its
// number. The mode is taken too, so that the encryption line of the running configuration
// restores the mode it names; what is not given keeps its stored value.
int cmd_encrypt(cli_context *cli, int argc, char **argv) {
    bool have_mode = false, have_time = false;
    uint32_t mode = 0, time = 0;
    // Steps over keyword and value pairs. "mode aes-128 key-exchange-time 300" arrives as four
    // words, read at i = 0 and i = 2; the bound i + 1 < argc keeps argv[i + 1] inside the array.
    for (int i = 0; i + 1 < argc; i += 2) {
        if (argv[i][0] == 'm') {
            have_mode = true;
            mode = encrypt_mode_of(argv[i + 1]);
        } else {
            have_time = true;
            time = cli_arg_num(argv[i + 1]);
        }
    }
    if (!have_mode && !have_time) {
        cli_out(cli, "Error: Bad parameters.");
        return 0;
    }
    uint8_t port = epon_vty_port_id(cli);
    uint8_t cur_mode = 0;
    uint32_t cur_time = 0;
    // The setter takes mode and time together, so the stored pair is read first to fill in the
    // half that was not typed. Giving up on a failed read keeps the zero initial values from being
    // written as settings.
    if (qel_epon_poncfg_port_encrypt_get(port, &cur_mode, &cur_time) != 0) {
        cli_out(cli, "failed");
        return 0;
    }
    uint32_t rc = qel_epon_poncfg_port_encrypt_set(port, have_mode ? mode : cur_mode,
                                                   have_time ? time : cur_time);
    // The outcome is reported as text only; the handler returns 0 either way, unlike the handlers
    // that go through port_result.
    cli_out(cli, rc == 0 ? "success" : "failed");
    return 0;
}

int cmd_alarm_dg(cli_context *cli, int, char **argv) {
    uint32_t rc =
        qel_epon_poncfg_port_alarm_dg_set(epon_vty_port_id(cli), on_unless_disable(argv[0]));
    cli_out(cli, rc == 0 ? "success" : "failed");
    return 0;
}

int cmd_auto_detect(cli_context *cli, int, char **argv) {
    // Two letters are compared because "on" and "off" share the first one.
    uint8_t on = strncmp(argv[0], "on", 2) == 0 ? 1 : 0;
    uint32_t rc = gax_gpon_poncfg_auto_measure_switch_set(epon_vty_port_id(cli), on);
    if (rc != 0) cli_out(cli, "Error: %s", gax_gpon_errorcode_print(rc));
    return 0;
}

int cmd_manual_detect(cli_context *cli, int, char **) {
    uint32_t rc = qel_epon_poncfg_manual_detect_routine(epon_vty_port_id(cli));
    if (rc != 0) cli_out(cli, "Error: %s", gax_gpon_errorcode_print(rc));
    return 0;
}

// The VLAN pools, before the service profiles and the ONU UNIs that name them.
int write_vlan_pools(cli_context *cli) {
    return qel_epon_vlanpool_cfg_write(cli, 0, 0, 0);
}

// Any index but a PON interface's would wrap onto a real port; the driver refuses 255 for a
// port setting.
uint8_t port_of_interface(const interface *ifp) {
    // Also covers a missing record, as when no interface has been chosen yet.
    if (!ifp || ifp->ifindex < EPON_PON_IFINDEX_FIRST || ifp->ifindex > EPON_PON_IFINDEX_LAST)
        return 0xFF;
    // The sum is folded to one byte: index 139 gives 256 % 256 = 0 and 140 gives 1. Index 395
    // gives 512 % 256 = 0 as well, which is why the range test has to come first.
    return static_cast<uint8_t>((ifp->ifindex + 117) % 256);
}

bool is_pon_interface_name(const interface *ifp) {
    return ifp && ifp->name[0] == 'p';
}

// The same command in each node an interface is chosen from.
const cli_decl kInterfaceDecls[] = {
    {.node = CONFIG_MODE,
     .grammar = "interface IFNAME",
     .handler = cmd_interface,
     .help = {"Select an interface to configure", "Interface name"}},
    {.node = INTERFACE_MODE,
     .grammar = "interface IFNAME",
     .handler = cmd_interface,
     .help = {"Select an interface to configure", "Interface name"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "interface IFNAME",
     .handler = cmd_interface,
     .help = {"Select an interface to configure", "Interface name"}},
};

// Fixed words of a grammar do not reach argv, but chosen words, numbers and the keywords inside
// braces do. That is why cmd_isolate finds its choice in argv[0] while cmd_encrypt has to look at
// keywords.
const cli_decl kPortDecls[] = {
    {.node = INTERFACE_EPON_MODE,
     .grammar = "shutdown",
     .handler = cmd_shutdown,
     .help = {"Shut down the PON port"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "no shutdown",
     .handler = cmd_no_shutdown,
     .help = {"Negate a command or set its defaults", "Enable the PON port"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont-isolate (disable|enable)",
     .handler = cmd_isolate,
     .help = {"Isolation of the ONTs of the PON port from each other", "Forward between the ONTs",
              "Isolate the ONTs"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar =
         "port encrypt {mode (triple-churning | aes-128 | disable) | key-exchange-time <1-780>}",
     .handler = cmd_encrypt,
     .help = {"PON port settings", "Downstream encryption", "Encryption mode", "Triple churning",
              "AES-128", "No encryption", "Key exchange interval", "Seconds"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "ont alarm dying-gasp (disable|enable)",
     .handler = cmd_alarm_dg,
     .help = {"ONT settings", "ONT alarm", "Dying-gasp alarm", "Disable alarm",
              "Enable the alarm"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "anti-rogueont auto-detect (on|off)",
     .handler = cmd_auto_detect,
     .help = {"Rogue ONT detection", "Periodic automatic detection", "Switch on", "Switch off"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "anti-rogueont manual-detect",
     .handler = cmd_manual_detect,
     .help = {"Rogue ONT detection", "Run one detection now"}},
};

} // namespace

extern "C" {

// Accepts a null context and then yields 255, the same id as for an interface that is not a PON
// port.
uint8_t epon_vty_port_id(cli_context *cli) {
    return port_of_interface(static_cast<const interface *>(cli ? cli->index : nullptr));
}

int vty_epon_pon_config_write(cli_context *cli, uint32_t slot, uint32_t port) {
    // Ports are numbered eight to a slot, so slot 1, port 2 is id 10. The caller in this file
    // passes slot 0 with a complete port id, which comes through unchanged.
    uint8_t port_id = static_cast<uint8_t>(slot * 8 + port);
    pon_port_cfg_info info{};
    if (qel_epon_poncfg_cfg_info_get(port_id, &info) != 0) return 0;
    // The port's lines end in CR LF, as saved files have them (ARCHITECTURE.md).
    if (info.shutdown != 0) cli_out(cli, " shutdown\r\n");
    // p2p is the reverse of isolation: when it is set the ONTs may reach each other, so the line
    // says "disable". Isolated is the default and writes nothing.
    if (info.p2p != 0) cli_out(cli, " ont-isolate %s\r\n", "disable");
    if (info.alarm_dg != 1)
        cli_out(cli, " ont alarm dying-gasp %s\r\n", enable_word(info.alarm_dg));
    // Either value being off its default writes both, so a changed interval of 60 alone still
    // names the mode beside it.
    if (info.encrypt_mode != 0 || info.key_update_time != kDefaultKeyExchangeTime)
        cli_out(cli, " port encrypt mode %s key-exchange-time %d\r\n",
                encrypt_word(info.encrypt_mode), static_cast<int>(info.key_update_time));
    if (info.autofind != 1) cli_out(cli, " ont autofind %s\r\n", enable_word(info.autofind));
    // The default (6) is not written, and a mode without a word cannot be read back.
    if (info.auth_mode < kDefaultAuthMode)
        cli_out(cli, " ont authmode %s\r\n", kAuthModeWord[info.auth_mode]);
    if (info.autoauth != 1) cli_out(cli, " ont policy-auth %s\r\n", enable_word(info.autoauth));
    if (info.auto_measure != 0) cli_out(cli, " anti-rogueont auto-detect %s\r\n", "on");
    if (info.power_limit != 0)
        cli_out(cli, " ont optical-power limit %d\r\n", static_cast<int>(info.power_limit));
    return 0;
}

int vty_epon_port_config_write(cli_context *cli) {
    // The system admission settings: after the profiles their rules name, before the ports whose
    // admission they govern.
    vty_epon_onura_autoauth_cfg_write(cli);
    bool first = true;
    listnode *n;
    interface *ifp;
    LIST_LOOP(cli->vr ? cli->vr->ifm : nullptr, ifp, n) {
        // Also drops null entries, so ifp can be dereferenced below.
        if (!is_pon_interface_name(ifp)) continue;
        if (!first) cli_out(cli, "!\n");
        first = false;
        cli_out(cli, "interface %s\n", ifp->name);
        uint8_t port_id = port_of_interface(ifp);
        vty_epon_pon_config_write(cli, 0, port_id);
        vty_gpon_onu_predetermine_cfg_write(cli, 0, port_id);
        vty_gpon_onu_black_cfg_write(cli, 0, port_id);
        qel_epon_port_vlan_aggregation_cfg_write(cli, 0, port_id);
        for (uint8_t onu = 0; onu < 64; onu++) {
            // A nonzero result from either writer skips what is left for this ONU and goes on with
            // the next id, so VLAN aggregation lines appear only after both have returned 0.
            if (vty_gpon_onu_auth_cfg_write(cli, 0, port_id, onu) != 0) continue;
            if (vty_epon_onu_cfg_write(cli, 0, port_id, onu) != 0) continue;
            qel_epon_onu_vlan_aggregation_cfg_write(cli, 0, port_id, onu);
        }
        cli_out(cli, "!\n");
    }
    // Written once, after the sections of all ports, not inside the loop.
    qel_epon_acl_bind_cfg_write(cli);
    return 0;
}

// Lists every named interface, not just the PON ones, and returns how many it wrote. The separator
// goes between entries only, so the last one has none after it.
int pon_if_write(cli_context *cli) {
    int written = 0;
    listnode *n;
    interface *ifp;
    LIST_LOOP(cli->vr ? cli->vr->ifm : nullptr, ifp, n) {
        if (!ifp || !ifp->name[0]) continue;
        if (written) cli_out(cli, "!\n");
        cli_out(cli, "interface %s\n", ifp->name);
        written++;
    }
    return written;
}

int epon_bridge_config_write(cli_context *) {
    return 0;
}
int epon_defaut_cmd_init(cli_context *) {
    return 0;
}
int epon_interface_new_hook(interface *) {
    return 0;
}
int epon_interface_delete_hook(interface *) {
    return 0;
}

void epon_vty_port_install(lyr_ctx *lc) {
    cli_tree *t = lc ? lc->ctree : nullptr;
    // Without a command tree nothing at all is installed, neither commands nor writers.
    if (!t) return;
    cli_install_default(t, EPON_MODE);
    cli_install_config(t, EPON_MODE, write_vlan_pools);
    cli_install_config(t, INTERFACE_EPON_MODE, vty_epon_port_config_write);
    cli_install_default(t, INTERFACE_EPON_MODE);

    cli_install_decls(t, kInterfaceDecls);

    epon_vty_port_show_install(t);
    epon_vty_debug_selector_install(t);

    cli_install_decls(t, kPortDecls);
}

} // extern "C"
