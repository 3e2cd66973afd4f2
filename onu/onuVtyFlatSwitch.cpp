// The configure node's one-line forms that name the PON port and the ONU by number for the ONU's
// loopback detection and port isolation switches, and the VLAN pool of a list of its UNIs. The
// values go to the same facade calls as the PON interface commands, whose lines the
// running-configuration writer writes.
#include <cstring>

#include "core/eponDevError.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"
#include "onu/vlanpool.h"

using namespace onuvty;

namespace {

constexpr uint32_t kNotAuthorised = 19;
constexpr uint32_t kUnchanged = 8;

// argv[0] the PON port 1-8, argv[1] the ONU 1-64.
uint8_t port_arg(char **argv) {
    return static_cast<uint8_t>(cli_arg_num(argv[0]) - 1);
}
uint32_t on_of(const char *word) {
    return strcmp(word, "enable") == 0 ? 1 : 0;
}

using Setter = uint32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t);

int one(cli_context *cli, char **argv, Setter set, const char *word) {
    return print_rc(cli, set(kSlot, port_arg(argv), onu_of(argv[1]), on_of(word)));
}

// Every ONU id of the port: ids without an ONU and ONUs that already have the value are no
// failure; the first other failure is printed once.
int all(cli_context *cli, char **argv, Setter set, const char *word) {
    uint32_t first = 0;
    for (uint32_t onu = 0; onu < 64; onu++) {
        uint32_t rc = set(kSlot, port_arg(argv), onu, on_of(word));
        if (rc != 0 && rc != kNotAuthorised && rc != kUnchanged && first == 0) first = rc;
    }
    return print_rc(cli, first);
}

int flat_loopback(cli_context *cli, int, char **argv) {
    return one(cli, argv, qel_epon_onucfg_ring_check_config, argv[2]);
}
int flat_loopback_all(cli_context *cli, int, char **argv) {
    return all(cli, argv, qel_epon_onucfg_ring_check_config, argv[1]);
}
int flat_loopback_shutdown(cli_context *cli, int, char **argv) {
    return one(cli, argv, qel_epon_onucfg_ring_shutdown_config, argv[2]);
}
int flat_loopback_shutdown_all(cli_context *cli, int, char **argv) {
    return all(cli, argv, qel_epon_onucfg_ring_shutdown_config, argv[1]);
}
int flat_port_isolate(cli_context *cli, int, char **argv) {
    return one(cli, argv, qel_epon_onucfg_port_isolate_config, argv[2]);
}

int flat_vlan_pool(cli_context *cli, int, char **argv) {
    uint32_t ids[kPortListCap] = {}, count = 0;
    if (!port_list(cli, argv[2], ids, count)) return 0;
    vlan_pool_entry e{};
    e.pool = static_cast<uint8_t>(cli_arg_num(argv[3]) - 1);
    if (uint32_t rc = qel_epon_poncfg_vlanpool_get(&e)) {
        cli_out(cli, "Error: %s", text_of(rc));
        return 0;
    }
    for (uint32_t i = 0; i < count; i++) {
        port_vlan_req r{};
        r.mode = 2;
        r.pool_id = e.pool;
        uint32_t rc = qel_epon_onucfg_port_vlan_config(kSlot, port_arg(argv), onu_of(argv[1]),
                                                       ids[i] - 1, &r);
        if (rc != 0) cli_out(cli, " Port %d: %s", static_cast<int>(ids[i]), text_of(rc));
    }
    return 0;
}

#define FLAT "epon port <1-8> onu <1-64> "
constexpr int C = CONFIG_MODE;

const cli_decl kForms[] = {
    {C, FLAT "loopback detect (disable|enable)", flat_loopback, 0},
    {C, "epon port <1-8> onu all loopback detect (disable|enable)", flat_loopback_all, 0},
    {C, "epon port <1-8> onu all loopback detect auto-shutdown (disable|enable)",
     flat_loopback_shutdown_all, 0},
    {C, FLAT "loopback detect auto-shutdown (disable|enable)", flat_loopback_shutdown, 0},
    {C, FLAT "port-isolate (disable|enable)", flat_port_isolate, 0},
    {C, FLAT "eth PORT-LIST vlan-pool <1-24>", flat_vlan_pool, 0},
};
#undef FLAT

const cli_word_text kHelp[] = {{"epon", "EPON configuration"},
                               {"port", "PON port"},
                               {"<1-8>", "PON port number, 1-8"},
                               {"onu", "ONU commands"},
                               {"<1-64>", "ONU ID, 1-64"},
                               {"all", "Every ONU of the port"},
                               {"loopback", "Loopback of the ONU's ports"},
                               {"detect", "Loopback detection"},
                               {"auto-shutdown", "Shut a port down where a loop is found"},
                               {"port-isolate", "Isolation of the ONU's ports from each other"},
                               {"eth", "Ethernet port"},
                               {"PORT-LIST", "Ethernet port list such as 1,3-4"},
                               {"vlan-pool", "VLAN pool"},
                               {"<1-24>", "VLAN pool ID, 1-24"},
                               {nullptr, nullptr}};

} // namespace

const OnuFormSet onuvty::kFlatSwitchFormSet = form_set(kForms, kHelp);
