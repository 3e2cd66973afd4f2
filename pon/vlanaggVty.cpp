// VLAN aggregation commands of the PON interface node and their shows in the exec node.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/eponDevError.h"
#include "platform/lyr/lyr_if.h"
#include "pon/ponVty.h"
#include "pon/vlanagg.h"

namespace {

// Implements the commands that bind and unbind VLAN aggregation entries and the shows that list
// them. A bind parses the range, stores the entry through the facade and then makes its S-VLAN an
// aggregation VLAN; if that fails, the entry is taken out again. An unbind removes the entry and
// then returns the S-VLAN to regular once nothing uses it. The shows read the driver's entries
// index by index and print them through a shared table helper. PON ports and ONUs count from 0
// inside and from 1 in commands and numbered columns.
constexpr uint32_t kPorts = 8;
constexpr uint32_t kOnus = 64;
const char kRule[] =
    "==================================================================================";

// C-VLAN start, end, S-VLAN and the optional priority from argv[first..].
bool read_range(cli_context *cli, int argc, char **argv, int first, vlan_agg_entry &e) {
    // Clears the whole entry first, so the index is 0 and the priority stays 0 when the command
    // has none.
    e = vlan_agg_entry{};
    e.cfg.cvlan_start = static_cast<uint16_t>(cli_arg_num(argv[first]));
    e.cfg.cvlan_end = static_cast<uint16_t>(cli_arg_num(argv[first + 1]));
    e.cfg.svlan = static_cast<uint16_t>(cli_arg_num(argv[first + 2]));
    // argc tells whether a priority was typed: a port command with one has 4 arguments and first
    // 0, so 4 > 3; an ONT command has 5 and first 1, because argv[0] is the ONT number, so 5 > 4.
    if (argc > first + 3) e.cfg.priority = static_cast<uint16_t>(cli_arg_num(argv[first + 3]));
    // Equal ends are allowed and mean a single C-VLAN; 200 100 is refused before anything reaches
    // the driver.
    if (e.cfg.cvlan_start > e.cfg.cvlan_end) {
        cli_out(cli, "Error: CVlan end must no less than CVlan start");
        return false;
    }
    return true;
}

// Unbinds one entry (onu < 0: a port entry) and makes its S-VLAN regular when nothing on the
// chip uses it any more; a type the chip refuses is the result.
uint32_t unbind(uint8_t port, int onu, vlan_agg_entry &e) {
    uint32_t rc = onu < 0 ? qel_epon_port_vlan_aggregation_unbind(0, port, &e)
                          : qel_epon_onu_vlan_aggregation_unbind(0, port, onu, &e);
    if (rc != 0) return rc;
    // Asked after the entry is gone, or it would count itself as a user and the S-VLAN would stay
    // an aggregation VLAN. If the type change fails, its code is returned and the entry stays
    // removed.
    if (qel_epon_vlan_aggregation_type_invalid(0, port, e.cfg.svlan) == 1)
        return static_cast<uint32_t>(qel_epon_vlan_regular_type_set(0, port, e.cfg.svlan));
    return 0;
}

// After a bind: the S-VLAN becomes an aggregation VLAN on the chip. When the chip refuses, the
// entry goes again, so that no entry stands on a VLAN the chip does not aggregate.
uint32_t mark_aggregate(uint8_t port, int onu, vlan_agg_entry &e) {
    // The facade returns 0 at once when the S-VLAN is already recorded as an aggregation VLAN, so
    // a further entry on it sends nothing to the chip.
    int rc = qel_epon_vlan_aggregation_type_set(0, port, e.cfg.svlan);
    if (rc == 0) return 0;
    if (onu < 0)
        qel_epon_port_vlan_aggregation_unbind(0, port, &e);
    else
        qel_epon_onu_vlan_aggregation_unbind(0, port, onu, &e);
    return static_cast<uint32_t>(rc);
}

// Reads each index and unbinds what it finds, so the S-VLAN needed for the type check comes from
// the driver. The first failure ends the walk; entries removed before it stay removed.
uint32_t unbind_port_entries(uint8_t port) {
    for (uint32_t i = 0; i < VLAN_AGG_PORT_ENTRIES; i++) {
        vlan_agg_entry e{};
        e.index = i;
        if (qel_epon_port_vlan_aggregation_binding_get(0, port, &e) != 0) continue;
        if (uint32_t rc = unbind(port, -1, e)) return rc;
    }
    return 0;
}

uint32_t unbind_onu_entries(uint8_t port, int onu) {
    for (uint32_t i = 0; i < VLAN_AGG_ONU_ENTRIES; i++) {
        vlan_agg_entry e{};
        e.index = i;
        if (qel_epon_onu_vlan_aggregation_binding_get(0, port, onu, &e) != 0) continue;
        if (uint32_t rc = unbind(port, onu, e)) return rc;
    }
    return 0;
}

// Returns 0 even after printing an error, so a failed setting is told by the message and not by
// the handler's result. Code 0 prints nothing.
int error(cli_context *cli, uint32_t rc) {
    if (rc != 0) cli_out(cli, "Error: %s", gax_gpon_errorcode_print(rc));
    return 0;
}

int cmd_port_bind(cli_context *cli, int argc, char **argv) {
    vlan_agg_entry e;
    if (!read_range(cli, argc, argv, 0, e)) return 0;
    uint8_t port = epon_vty_port_id(cli);
    uint32_t rc = qel_epon_port_vlan_aggregation_bind(0, port, &e);
    // The S-VLAN is marked after a successful bind; a refused bind leaves the chip's VLAN type
    // alone.
    if (rc == 0) rc = mark_aggregate(port, -1, e);
    return error(cli, rc);
}

int cmd_onu_bind(cli_context *cli, int argc, char **argv) {
    vlan_agg_entry e;
    if (!read_range(cli, argc, argv, 1, e)) return 0;
    uint8_t port = epon_vty_port_id(cli);
    // ONT numbers 1-64 become ONU ids 0-63.
    uint32_t onu = cli_arg_num(argv[0]) - 1;
    uint32_t rc = qel_epon_onu_vlan_aggregation_bind(0, port, onu, &e);
    if (rc == 0) rc = mark_aggregate(port, static_cast<int>(onu), e);
    return error(cli, rc);
}

int cmd_port_unbind(cli_context *cli, int argc, char **argv) {
    vlan_agg_entry e;
    if (!read_range(cli, argc, argv, 0, e)) return 0;
    // The no form takes no priority, so the entry goes out with index 0 and priority 0; -1 selects
    // the port's own entries.
    return error(cli, unbind(epon_vty_port_id(cli), -1, e));
}

int cmd_onu_unbind(cli_context *cli, int argc, char **argv) {
    vlan_agg_entry e;
    if (!read_range(cli, argc, argv, 1, e)) return 0;
    return error(cli, unbind(epon_vty_port_id(cli), static_cast<int>(cli_arg_num(argv[0]) - 1), e));
}

int cmd_port_unbind_all(cli_context *cli, int, char **) {
    return error(cli, unbind_port_entries(epon_vty_port_id(cli)));
}

int cmd_onu_unbind_all(cli_context *cli, int, char **argv) {
    return error(
        cli, unbind_onu_entries(epon_vty_port_id(cli), static_cast<int>(cli_arg_num(argv[0]) - 1)));
}

int cmd_unbind_everything(cli_context *cli, int, char **) {
    // Port entries go first, then ONU entries, over all 8 ports whatever interface the context is
    // in. A full pass reads 8 x 20 = 160 port indexes and 8 x 64 x 8 = 4096 ONU indexes. The first
    // error stops it, with earlier removals kept.
    for (uint8_t p = 0; p < kPorts; p++)
        if (uint32_t rc = unbind_port_entries(p)) return error(cli, rc);
    for (uint8_t p = 0; p < kPorts; p++)
        for (uint32_t o = 0; o < kOnus; o++)
            if (uint32_t rc = unbind_onu_entries(p, static_cast<int>(o))) return error(cli, rc);
    return 0;
}

// One show's table: rule, header and rule before the first row, a closing rule after the last.
struct Table {
    cli_context *cli;
    // Rows started so far, which is also the number printed in the index column, counting from 1.
    int rows = 0;

    // Call it once per entry found, before printing the row: the header comes with the first row,
    // so an empty show prints no table at all.
    void row_start() {
        if (rows++ == 0) {
            cli_out(cli, "%s\n", kRule);
            cli_out(cli, " %-7s %-10s %-10s %-16s %-12s %-10s\n", "index", "port", "ontId", "cvlan",
                    "svlan", "priority");
            cli_out(cli, "%s\n", kRule);
        }
    }
    // False when no row was printed.
    bool close() {
        if (rows) cli_out(cli, "%s\n", kRule);
        return rows != 0;
    }
};

// A range of 100 to 100 prints as 100, and 100 to 200 as 100-200.
std::string cvlan_text(const vlan_agg_entry &e) {
    if (e.cfg.cvlan_start == e.cfg.cvlan_end) return std::to_string(e.cfg.cvlan_start);
    return std::to_string(e.cfg.cvlan_start) + "-" + std::to_string(e.cfg.cvlan_end);
}

// Priority 0 and an omitted priority are stored alike, so both show as dashes.
std::string prio_text(const vlan_agg_entry &e) {
    return e.cfg.priority == 0 ? "--" : std::to_string(e.cfg.priority);
}

// Port entries of every port in the device-wide row form.
void rows_of_ports(Table &t) {
    // The ids cover slot 0, so the port is printed as 0/0/1 for id 0 and 0/0/8 for id 7.
    for (uint32_t p = 0; p < kPorts; p++)
        for (uint32_t i = 0; i < VLAN_AGG_PORT_ENTRIES; i++) {
            vlan_agg_entry e{};
            e.index = i;
            if (qel_epon_port_vlan_aggregation_binding_get(0, p, &e) != 0) continue;
            t.row_start();
            cli_out(t.cli, " %-7d 0/%d/%-6d %-10s %-16s %-12d %-10s\n", t.rows, 0,
                    static_cast<int>(p + 1), "--", cvlan_text(e).c_str(), e.cfg.svlan,
                    prio_text(e).c_str());
        }
}

// ONU entries of the ports [first, last) and ONUs [onu_first, onu_last); with_port selects the
// device-wide row form.
void rows_of_onus(Table &t, uint32_t first, uint32_t last, uint32_t onu_first, uint32_t onu_last,
                  bool with_port) {
    // Upper bounds are exclusive, which lets the same loops serve the device, one port (port to
    // port + 1) or one ONU (ONT 5 is 4 to 5).
    for (uint32_t p = first; p < last; p++)
        for (uint32_t o = onu_first; o < onu_last; o++)
            for (uint32_t i = 0; i < VLAN_AGG_ONU_ENTRIES; i++) {
                vlan_agg_entry e{};
                e.index = i;
                if (qel_epon_onu_vlan_aggregation_binding_get(0, p, o, &e) != 0) continue;
                t.row_start();
                if (with_port)
                    cli_out(t.cli, " %-7d 0/%d/%-6d %-10d %-16s %-12d %-10s\n", t.rows, 0,
                            static_cast<int>(p + 1), static_cast<int>(o + 1), cvlan_text(e).c_str(),
                            e.cfg.svlan, prio_text(e).c_str());
                else
                    cli_out(t.cli, " %-7d %-10d %-16s %-12d %-10s\n", t.rows,
                            static_cast<int>(o + 1), cvlan_text(e).c_str(), e.cfg.svlan,
                            prio_text(e).c_str());
            }
}

const char kNoneDevice[] = "Error: There is no vlan aggregation configuration on the device";
const char kNonePort[] = "Error: There is no vlan aggregation configuration on the port";
const char kNoneOnu[] = "Error: There is no vlan aggregation configuration on the ont";

int show_all(cli_context *cli, int, char **) {
    // One table serves both passes: the header is printed once and the numbering runs on, so after
    // 3 port entries the first ONU row is 4. The message appears when both passes find nothing.
    Table t{cli};
    rows_of_ports(t);
    rows_of_onus(t, 0, kPorts, 0, kOnus, true);
    if (!t.close()) cli_out(cli, "%s", kNoneDevice);
    return 0;
}

int show_ports_all(cli_context *cli, int, char **) {
    Table t{cli};
    rows_of_ports(t);
    if (!t.close()) cli_out(cli, "%s", kNonePort);
    return 0;
}

// The PON port id of a named interface; false after the not-found message.
bool lookup_port(cli_context *cli, const char *name, uint8_t &port, const interface **found) {
    // A context without a vr is handled like an unknown name.
    interface *ifp = cli->vr ? if_lookup_by_name(cli->vr->ifm, name) : nullptr;
    if (!ifp) {
        cli_out(cli, "%% Can't find interface %s\n", name);
        return false;
    }
    // 5003 + 117 = 5120 = 20 x 256, so the first PON interface gives 0 and 5010 gives 7. Other
    // interfaces give a number too, so the result does not prove that the name is a PON interface.
    port = static_cast<uint8_t>((ifp->ifindex + 117) % 256);
    if (found) *found = ifp;
    return true;
}

int show_port(cli_context *cli, int, char **argv) {
    uint8_t port;
    // port is set on success alone, so leave before using it; the lookup has already printed the
    // message.
    if (!lookup_port(cli, argv[0], port, nullptr)) return 1;
    Table t{cli};
    for (uint32_t i = 0; i < VLAN_AGG_PORT_ENTRIES; i++) {
        vlan_agg_entry e{};
        e.index = i;
        if (qel_epon_port_vlan_aggregation_binding_get(0, port, &e) != 0) continue;
        t.row_start();
        cli_out(cli, " %-7d %-10s %-10s %-16s %-12d %-10s\n", t.rows, argv[0], "--",
                cvlan_text(e).c_str(), e.cfg.svlan, prio_text(e).c_str());
    }
    if (!t.close()) cli_out(cli, "%s", kNonePort);
    return 0;
}

int show_onus_all(cli_context *cli, int, char **) {
    Table t{cli};
    rows_of_onus(t, 0, kPorts, 0, kOnus, true);
    if (!t.close()) cli_out(cli, "%s", kNoneOnu);
    return 0;
}

int show_port_onus(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!lookup_port(cli, argv[0], port, nullptr)) return 1;
    Table t{cli};
    // Covers one port and its 64 ONUs. The sum is formed in 32 bits, so port id 255 gives 256 and
    // not 0.
    rows_of_onus(t, port, port + 1u, 0, kOnus, false);
    if (!t.close()) cli_out(cli, "%s", kNoneOnu);
    return 0;
}

int show_onu(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!lookup_port(cli, argv[0], port, nullptr)) return 1;
    // An interface that was found but whose name does not begin with p ends here with no output.
    if (argv[0][0] != 'p') return 0;
    uint32_t onu = cli_arg_num(argv[1]) - 1;
    Table t{cli};
    rows_of_onus(t, port, port + 1u, onu, onu + 1, false);
    if (!t.close()) cli_out(cli, "%s", kNoneOnu);
    return 0;
}

// Not installed.
const char *const kVlanTypeName[] = {"Regular Single", "Regular Double", "Aggregate Single",
                                     "Aggregate Double", "Aggregate Internal"};

int show_vlan_type(cli_context *cli, int, char **argv) {
    uint8_t port;
    const interface *ifp = nullptr;
    if (!lookup_port(cli, argv[0], port, &ifp)) return 1;
    // Needed because the lookup accepts interfaces of any kind; the index is what tells a PON
    // interface.
    if (ifp->ifindex < EPON_PON_IFINDEX_FIRST || ifp->ifindex > EPON_PON_IFINDEX_LAST) {
        cli_out(cli, " Info: Incorrect F/S/P parameters!");
        return 0;
    }
    vlan_type_req req{static_cast<uint16_t>(cli_arg_num(argv[1])), 0};
    qel_epon_vlan_type_get(0, &req);
    // The name table has five strings, 0 to 4, so a larger type must not index it.
    if (req.vlan_type > 4)
        cli_out(cli, " Vlan type get fail!");
    else
        cli_out(cli, "VLAN TYPE: %s", kVlanTypeName[req.vlan_type]);
    return 0;
}

// Each row gives the node, the word pattern, the handler and one help string per word in the same
// order. Handlers pick arguments by position, so a changed grammar needs its handler changed too.
// Each bind command has two rows, with and without the priority, that share a handler.
const cli_decl kDecls[] = {
    {.node = EXEC_MODE,
     .grammar = "show vlan aggregation ont IFNAME <1-64>",
     .handler = show_onu,
     .help = {"Show running system information", "VLAN settings", "VLAN aggregation", "ONT entries",
              "PON interface name", "ONT number"}},
    {.node = EXEC_MODE,
     .grammar = "show vlan aggregation ont IFNAME all",
     .handler = show_port_onus,
     .help = {"Show running system information", "VLAN settings", "VLAN aggregation", "ONT entries",
              "PON interface name", "Every ONT of the port"}},
    {.node = EXEC_MODE,
     .grammar = "show vlan aggregation ont all",
     .handler = show_onus_all,
     .help = {"Show running system information", "VLAN settings", "VLAN aggregation", "ONT entries",
              "Every ONT"}},
    {.node = EXEC_MODE,
     .grammar = "show vlan aggregation pon-port IFNAME",
     .handler = show_port,
     .help = {"Show running system information", "VLAN settings", "VLAN aggregation",
              "PON port entries", "PON interface name"}},
    {.node = EXEC_MODE,
     .grammar = "show vlan aggregation pon-port all",
     .handler = show_ports_all,
     .help = {"Show running system information", "VLAN settings", "VLAN aggregation",
              "PON port entries", "Every PON port"}},
    {.node = EXEC_MODE,
     .grammar = "show vlan aggregation all",
     .handler = show_all,
     .help = {"Show running system information", "VLAN settings", "VLAN aggregation",
              "Every entry"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "vlan aggregation ont <1-64> cvlan-range <1-4094> <1-4094> <1-4094> <0-7>",
     .handler = cmd_onu_bind,
     .help = {"VLAN settings", "VLAN aggregation", "ONT entry", "ONT number", "C-VLAN range",
              "C-VLAN start", "C-VLAN end", "S-VLAN", "Priority"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "vlan aggregation ont <1-64> cvlan-range <1-4094> <1-4094> <1-4094>",
     .handler = cmd_onu_bind,
     .help = {"VLAN settings", "VLAN aggregation", "ONT entry", "ONT number", "C-VLAN range",
              "C-VLAN start", "C-VLAN end", "S-VLAN"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "no vlan aggregation ont <1-64> cvlan-range <1-4094> <1-4094> <1-4094>",
     .handler = cmd_onu_unbind,
     .help = {"Negate a command", "VLAN settings", "VLAN aggregation", "ONT entry", "ONT number",
              "C-VLAN range", "C-VLAN start", "C-VLAN end", "S-VLAN"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "no vlan aggregation ont <1-64> all",
     .handler = cmd_onu_unbind_all,
     .help = {"Negate a command", "VLAN settings", "VLAN aggregation", "ONT entry", "ONT number",
              "Every entry of the ONT"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "vlan aggregation pon-port cvlan-range <1-4094> <1-4094> <1-4094> <0-7>",
     .handler = cmd_port_bind,
     .help = {"VLAN settings", "VLAN aggregation", "PON port entry", "C-VLAN range", "C-VLAN start",
              "C-VLAN end", "S-VLAN", "Priority"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "vlan aggregation pon-port cvlan-range <1-4094> <1-4094> <1-4094>",
     .handler = cmd_port_bind,
     .help = {"VLAN settings", "VLAN aggregation", "PON port entry", "C-VLAN range", "C-VLAN start",
              "C-VLAN end", "S-VLAN"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "no vlan aggregation pon-port cvlan-range <1-4094> <1-4094> <1-4094>",
     .handler = cmd_port_unbind,
     .help = {"Negate a command", "VLAN settings", "VLAN aggregation", "PON port entry",
              "C-VLAN range", "C-VLAN start", "C-VLAN end", "S-VLAN"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "no vlan aggregation pon-port all",
     .handler = cmd_port_unbind_all,
     .help = {"Negate a command", "VLAN settings", "VLAN aggregation", "PON port entry",
              "Every entry of the port"}},
    {.node = INTERFACE_EPON_MODE,
     .grammar = "no vlan aggregation all",
     .handler = cmd_unbind_everything,
     .help = {"Negate a command", "VLAN settings", "VLAN aggregation",
              "Every entry of the device"}},
};

// One string per word of the grammar, seven in all, closed by a null pointer.
const char *show_type_help[] = {"Show running system information",
                                "VLAN settings",
                                "VLAN type on the chip",
                                "EPON",
                                "PON interface name",
                                "VLAN",
                                "VLAN id",
                                nullptr};

cli_command show_type_cmd = {
    "show vlan type epon IFNAME vlan <1-4094>", show_vlan_type, show_type_help, 0, 0, 0};

} // namespace

extern "C" {

// Never installed by the start-up.
[[maybe_unused]] cli_command *const vlan_type_show_cmd = &show_type_cmd;

void epon_vty_vlanagg_install(lyr_ctx *lc) {
    cli_tree *t = lc ? lc->ctree : nullptr;
    // Without a context or a command tree nothing is installed and no error is raised.
    if (!t) return;
    // Each row carries its own node, so this one call fills the exec node with the shows and the
    // PON interface node with the settings.
    cli_install_decls(t, kDecls);
}

} // extern "C"
