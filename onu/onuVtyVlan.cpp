// UNI VLAN commands of the PON interface node (each listed UNI gets one facade call) and the
// VLAN pool commands of the configure and exec nodes.
#include <cstring>

#include "core/eponDevError.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"
#include "onu/vlanpool.h"

using namespace onuvty;

namespace {

// Lies outside the 0-7 range of 802.1p, so the request can tell "no priority given" from priority
// 0.
constexpr uint8_t kNoPriority = 255;
// A result of the pool read that the listing of all pools takes as an empty slot and not as an
// error.
constexpr uint32_t kPoolMissing = 116;
constexpr uint32_t kVlanModeConflict = 9;

using UniOp = uint32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t, port_vlan_req *);

// Applies the request to every UNI of argv[1] of ONU argv[0]; each failure is reported and the
// loop goes on.
int each_uni(cli_context *cli, char **argv, UniOp op, port_vlan_req req) {
    // The listed UNI numbers count from 1 and the facade's from 0, hence the subtraction in the
    // call while the message keeps the typed number. If port_list returns false, no UNI is
    // touched.
    uint32_t ids[kPortListCap], count = 0;
    if (!port_list(cli, argv[1], ids, count)) return 0;
    uint8_t port = port_of(cli), onu = onu_of(argv[0]);
    for (uint32_t i = 0; i < count; i++) {
        // The operation gets a writable pointer, so each UNI starts from a fresh copy; a change
        // made during one call can't leak into the next.
        port_vlan_req r = req;
        uint32_t rc = op(kSlot, port, onu, ids[i] - 1, &r);
        if (rc != 0) cli_out(cli, " Port %d: %s", static_cast<int>(ids[i]), text_of(rc));
    }
    return 0;
}

// Builds the mode 1 request that the trunk, translation and single-VLAN delete commands share. The
// service pair comes first and the user pair second; all four are plain integers, so a swapped
// argument compiles without complaint.
port_vlan_req tagged(uint32_t vlan, uint32_t prio, uint32_t user_vlan, uint32_t user_prio) {
    port_vlan_req r{};
    r.mode = 1;
    r.svlan = static_cast<uint16_t>(vlan);
    r.svlan_priority = static_cast<uint8_t>(prio);
    r.user_vlan = static_cast<uint16_t>(user_vlan);
    r.user_priority = static_cast<uint8_t>(user_prio);
    return r;
}

// Pool numbers and VLAN IDs are both held from 0 here: "1 100 200" becomes pool 0 with the range
// 99 to 199, and pool_row adds the 1 back to all three.
vlan_pool_entry pool_of(char **argv) {
    vlan_pool_entry e{};
    e.pool = static_cast<uint8_t>(cli_arg_num(argv[0]) - 1);
    e.start_vid = static_cast<uint16_t>(cli_arg_num(argv[1]) - 1);
    e.end_vid = static_cast<uint16_t>(cli_arg_num(argv[2]) - 1);
    return e;
}

void pool_row(cli_context *cli, const vlan_pool_entry &e) {
    cli_out(cli, "  %-9d  %-9d  %-7d", e.pool + 1, e.start_vid + 1, e.end_vid + 1);
}
void pool_heading(cli_context *cli) {
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  %-9s  %-9s  %-7s", "VLAN-Pool", "Start-VID", "End-VID");
    cli_out(cli, "%s", kShowFrame);
}

} // namespace

extern "C" {

// The value-initialised request is the whole setting: mode 0, with neither VLAN nor priority.
int vty_interface_epon_ont_eth_vlan_transparent(cli_context *cli, int, char **argv) {
    return each_uni(cli, argv, qel_epon_onucfg_port_vlan_config, port_vlan_req{});
}
// The same VLAN goes in on both sides, so the ID isn't translated. An optional fourth argument
// sets the service priority only: VLAN 100 with priority 3 gives service 100/3 and user 100/255.
int vty_interface_epon_ont_eth_vlan_trunk(cli_context *cli, int argc, char **argv) {
    uint32_t v = cli_arg_num(argv[2]);
    uint32_t prio = argc > 3 ? cli_arg_num(argv[3]) : kNoPriority;
    return each_uni(cli, argv, qel_epon_onucfg_port_vlan_config, tagged(v, prio, v, kNoPriority));
}
int vty_interface_epon_ont_eth_vlan_translation_nsp_ncp(cli_context *cli, int, char **argv) {
    return each_uni(cli, argv, qel_epon_onucfg_port_vlan_config,
                    tagged(cli_arg_num(argv[2]), kNoPriority, cli_arg_num(argv[3]), kNoPriority));
}
int vty_interface_epon_ont_eth_vlan_translation_nsp_cp(cli_context *cli, int, char **argv) {
    return each_uni(
        cli, argv, qel_epon_onucfg_port_vlan_config,
        tagged(cli_arg_num(argv[2]), kNoPriority, cli_arg_num(argv[3]), cli_arg_num(argv[4])));
}
// The service priority sits between the two VLANs here, which moves the user VLAN to argv[4]; in
// the two forms above it is argv[3].
int vty_interface_epon_ont_eth_vlan_translation_sp_ncp(cli_context *cli, int, char **argv) {
    return each_uni(
        cli, argv, qel_epon_onucfg_port_vlan_config,
        tagged(cli_arg_num(argv[2]), cli_arg_num(argv[3]), cli_arg_num(argv[4]), kNoPriority));
}
int vty_interface_epon_ont_eth_vlan_translation_sp_cp(cli_context *cli, int, char **argv) {
    return each_uni(cli, argv, qel_epon_onucfg_port_vlan_config,
                    tagged(cli_arg_num(argv[2]), cli_arg_num(argv[3]), cli_arg_num(argv[4]),
                           cli_arg_num(argv[5])));
}
int vty_interface_epon_ont_eth_vlan_vlan_pool(cli_context *cli, int, char **argv) {
    vlan_pool_entry e{};
    e.pool = static_cast<uint8_t>(cli_arg_num(argv[2]) - 1);
    // The pool is read first, so that a pool that can't be read ends the command with one error
    // before any UNI is changed.
    if (uint32_t rc = qel_epon_poncfg_vlanpool_get(&e)) {
        cli_out(cli, "Error: %s", text_of(rc));
        return 0;
    }
    port_vlan_req r{};
    r.mode = 2;
    r.pool_id = e.pool;
    return each_uni(cli, argv, qel_epon_onucfg_port_vlan_config, r);
}
// Sends the same request that the trunk command builds when it has no priority argument.
int vty_interface_epon_ont_eth_vlan_del_ncp(cli_context *cli, int, char **argv) {
    uint32_t v = cli_arg_num(argv[2]);
    return each_uni(cli, argv, qel_epon_onucfg_port_vlan_del,
                    tagged(v, kNoPriority, v, kNoPriority));
}
int vty_interface_epon_ont_eth_vlan_vlan_pool_del(cli_context *cli, int, char **argv) {
    port_vlan_req r{};
    r.mode = 2;
    return each_uni(cli, argv, qel_epon_onucfg_port_vlan_del, r);
}
// Has its own loop because the clear call takes no request and so doesn't fit UniOp. The closing
// text is printed once after the loop, also when single UNIs reported an error.
int vty_interface_epon_ont_eth_vlan_clear(cli_context *cli, int, char **argv) {
    uint32_t ids[kPortListCap], count = 0;
    if (!port_list(cli, argv[1], ids, count)) return 0;
    uint8_t port = port_of(cli), onu = onu_of(argv[0]);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t rc = qel_epon_onucfg_port_vlan_clear(kSlot, port, onu, ids[i] - 1);
        if (rc != 0) cli_out(cli, " Port %d: %s", static_cast<int>(ids[i]), text_of(rc));
    }
    cli_out(cli, "%s", kRestore);
    return 0;
}
int vty_interface_epon_ont_eth_native_vlan(cli_context *cli, int argc, char **argv) {
    uint32_t value = cli_arg_num(argv[2]);
    // Packs the value like an 802.1Q tag, with the priority in bits 13 to 15 above the VLAN ID:
    // VLAN 100 with priority 5 gives 40960 + 100 = 41060. Without the fourth argument the priority
    // bits stay 0.
    if (argc > 3) value |= cli_arg_num(argv[3]) << 13;
    uint32_t rc = qel_epon_onucfg_port_native_vlan_config_set(kSlot, port_of(cli), onu_of(argv[0]),
                                                              uni_of(argv[1]), value & 0xffff);
    if (rc == kVlanModeConflict) {
        cli_out(cli, "Error: conflict with the port vlan mode!");
        return 0;
    }
    return print_rc(cli, rc);
}

int vty_interface_epon_vlan_pool_add(cli_context *cli, int, char **argv) {
    vlan_pool_entry e = pool_of(argv);
    return print_rc(cli, qel_epon_poncfg_vlanpool_add(&e));
}
int vty_interface_epon_vlan_pool_mod(cli_context *cli, int, char **argv) {
    vlan_pool_entry e = pool_of(argv);
    return print_rc(cli, qel_epon_poncfg_vlanpool_modefy(&e));
}
int vty_interface_epon_vlan_pool_del(cli_context *cli, int, char **argv) {
    return print_rc(cli,
                    qel_epon_poncfg_vlanpool_del(static_cast<uint8_t>(cli_arg_num(argv[0]) - 1)));
}
int vty_interface_epon_vlan_pool_show(cli_context *cli, int, char **argv) {
    vlan_pool_entry e{};
    e.pool = static_cast<uint8_t>(cli_arg_num(argv[0]) - 1);
    // The entry carries the pool number in and the VLAN range out, so e.pool must be set before
    // the call.
    if (uint32_t rc = qel_epon_poncfg_vlanpool_get(&e)) return print_rc(cli, rc);
    pool_heading(cli);
    pool_row(cli, e);
    cli_out(cli, "%s", kShowFrame);
    return 0;
}
int vty_interface_epon_vlan_pool_show_all(cli_context *cli, int, char **) {
    bool first = true;
    for (uint32_t p = 0; p < 128; p++) {
        vlan_pool_entry e{};
        e.pool = static_cast<uint8_t>(p);
        uint32_t rc = qel_epon_poncfg_vlanpool_get(&e);
        // Pools may be defined with gaps, so a missing one is skipped; any other error ends the
        // listing with its text and a closing frame.
        if (rc == kPoolMissing) continue;
        if (rc != 0) {
            cli_out(cli, "%s", text_of(rc));
            cli_out(cli, "%s", kShowFrame);
            return 0;
        }
        // The heading waits for the first pool found; with no pools at all only the closing frame
        // line is printed.
        if (first) pool_heading(cli);
        first = false;
        pool_row(cli, e);
    }
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

} // extern "C"
