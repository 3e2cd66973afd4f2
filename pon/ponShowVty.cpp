// The PON port shows of the exec node: port state, transceiver and per-ONU optical estimate,
// rogue-ONU detection and dying-gasp switches, learned MAC addresses and the board state. They
// only read; each value is read on its own, so a block is not a consistent snapshot.
#include "pon/ponShowVty.h"

#include <cmath>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

#include "core/eponDevError.h"
#include "driver/eponCmdId.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_link.h"
#include "driver/hwAdapter.h"
#include "onu/onucfg.h"
#include "platform/lyr/lyr_if.h"
#include "pon/onura.h"
#include "pon/poncfg.h"
#include "pon/ponVty.h"
#include "profiles/dbaProfile.h"

namespace {

// Answers the show commands for PON ports by reading current values and printing them as
// fixed-width text. A handler for a named port first turns the name into a port id with
// lookup_port, which prints its own message on failure, then passes the id to a block function or
// reads the value itself. The state block and the all-ports table share read_port and PortView, so
// both judge a port by the same reads. Port and ONU ids count from 0 inside and from 1 on the
// screen. epon_vty_port_show_install makes the commands available.
const char kRule[] = "=====================================================================\r\n";
constexpr uint32_t kPortBandwidth = 1000000; // kbit/s
// Printed by show_rogue as it stands; it is not read from the detection itself, so the two must be
// kept equal by hand.
constexpr int kRogueScanMinutes = 15;

const char *const kAuthModeWord[] = {
    "adaptive", "loid-password", "mac-or-loid-password", "loid", "mac-or-loid", "mac", "auto"};

// Seven words cover modes 0 to 6; a mode of 7 or more gives an empty string instead of reading
// past the table.
const char *auth_word(uint8_t mode) {
    return mode < sizeof kAuthModeWord / sizeof *kAuthModeWord ? kAuthModeWord[mode] : "";
}

const char *err(uint32_t rc) {
    return gax_gpon_errorcode_print(rc);
}

// The port id of a named interface; false after the not-found message (nl: its line end).
bool lookup_port(cli_context *cli, const char *name, uint8_t &port, const char *nl = "\n") {
    // A missing router context is treated like an unknown name. After a true result cli->vr is
    // therefore known to be non-null, and show_port_state relies on that.
    interface *ifp = cli->vr ? if_lookup_by_name(cli->vr->ifm, name) : nullptr;
    if (!ifp) {
        cli_out(cli, "%% Can't find interface %s%s", name, nl);
        return false;
    }
    // The index is folded to one byte, 139 to 0 and 140 to 1, with no range test here. Indexes 256
    // apart share an id, so a true result says that the interface exists, not that it is a PON
    // port.
    port = static_cast<uint8_t>((ifp->ifindex + 117) % 256);
    return true;
}

// What the port state block and the port table show of one port.
struct PortView {
    // The initial values are what is shown for anything that read_port does not fill in.
    uint8_t shut = 0, isolate = 0, autoauth = 0, autofind = 0, auth_mode = 0;
    uint8_t enc_mode = 0;
    uint32_t enc_time = 0;
    bool link = false, module = false;
    uint32_t module_rc = 0; // the chip read of the optical module failed with this code
    // Starts at the full port rate, so a port that was not read shows nothing as used.
    uint32_t available = kPortBandwidth;
};

// False when the encryption settings cannot be read.
bool read_port(uint8_t port, PortView &v) {
    // Comes first because it decides the result: if it fails, the remaining fields keep their
    // initial values. The result codes of the setting reads after it are not looked at.
    if (qel_epon_poncfg_port_encrypt_get(port, &v.enc_mode, &v.enc_time) != 0) return false;
    qel_epon_poncfg_port_state_get(port, &v.shut);
    qel_epon_poncfg_port_isolate_get(port, &v.isolate);
    qel_epon_poncfg_port_autoauth_sw_get(port, &v.autoauth);
    qel_epon_onura_autofind_port_sw_get(0, port, &v.autofind);
    onu_reg_statistics stats{};
    qel_epon_onura_onu_auth_get_statistics(0, port, &stats);
    // The link counts as up as soon as one ONU is online; a port with light but no online ONU
    // shows as down.
    v.link = stats.online > 0;
    qel_epon_onura_get_port_auth_mode(0, port, &v.auth_mode);
    // Begins at 0 so that a calculation that fills nothing leaves the full rate available. With
    // 250000 in use, 750000 remains.
    uint32_t used = 0;
    qel_epon_epon_port_bw_calculate_without_sem(port, &used);
    v.available = kPortBandwidth - used;
    pon_sfp_info sfp{};
    // The code is kept beside the presence flag because a failed read says nothing about the
    // module: the block then prints "Unknown", while "Absence" needs a successful read that found
    // no module.
    v.module_rc = qel_epon_hw_olt_get(port, OLT_GET_LINK_SFP_INFO, &sfp);
    v.module = v.module_rc == 0 && sfp.present;
    return true;
}

const char *enable_word(bool on) {
    return on ? "Enable" : "Disable";
}

void port_state_block(cli_context *cli, uint8_t port) {
    PortView v;
    // With unreadable encryption settings the whole block is left out, without a message.
    if (!read_port(port, v)) return;
    cli_out(cli, kRule);
    cli_out(cli, "  Frame/Slot                       : %d/%d\r\n", 0, 0);
    // Back to the number on the front: id 0 is shown as port 1.
    cli_out(cli, "  Port                             : %d\r\n", port + 1);
    cli_out(cli, "  Port Name                        : %s\r\n", "");
    cli_out(cli, "  Enable state                     : %s\r\n", v.shut ? "Disable" : "Enable");
    // Mode 0 is off and 1 is triple churning; whatever else is stored reads as AES-128.
    cli_out(cli, "  Encrpyt state                    : %s\r\n",
            v.enc_mode == 0   ? "Disable"
            : v.enc_mode == 1 ? "Triple-churning"
                              : "AES-128");
    // The interval means something only while encryption is on, so a dash replaces the stored
    // number when it is off.
    if (v.enc_mode != 0)
        cli_out(cli, "  Key exchange time                : %d(s)\r\n",
                static_cast<int>(v.enc_time));
    else
        cli_out(cli, "  Key exchange time                : -\r\n");
    cli_out(cli, "  ONT isolate state                : %s\r\n", enable_word(v.isolate));
    cli_out(cli, "  Optical Module status            : %s\r\n",
            v.module_rc ? "Unknown"
            : v.module  ? "Normal"
                        : "Absence");
    cli_out(cli, "  Link state                       : %s\r\n", v.link ? "Up" : "Down");
    cli_out(cli, "  Auto find                        : %s\r\n", enable_word(v.autofind));
    cli_out(cli, "  Auth Mode                        : %s\r\n", auth_word(v.auth_mode));
    cli_out(cli, "  Policy Auth                      : %s\r\n", enable_word(v.autoauth));
    cli_out(cli, "  Available bandwidth              : %d(Kbps)\r\n",
            static_cast<int>(v.available));
    cli_out(cli, "  ");
    // This line and the four after it are fixed text, not values read from the port.
    cli_out(cli, "  Native vlan                      : %d\r\n", 0);
    cli_out(cli, "  Maximum Transmit Unit            : %d\r\n", 0);
    cli_out(cli, "  Flow-control                     : %s\r\n", "Off");
    cli_out(cli, "  Port 15 minute statistics status : %s\r\n", "disable");
    cli_out(cli, "  Port 24 hour statistics status   : %s\r\n", "disable");
    cli_out(cli, kRule);
    // Placed after the closing rule so that the block keeps its shape; it gives the reason for the
    // "Unknown" module status above.
    if (v.module_rc)
        cli_out(cli, "  The chip did not answer for this port: %s\r\n", err(v.module_rc));
}

int show_port_state(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!lookup_port(cli, argv[0], port)) return 1;
    // Another kind of interface would read as some PON port, or as none and show nothing.
    interface *ifp = if_lookup_by_name(cli->vr->ifm, argv[0]);
    // ifp needs no null test: lookup_port has just found the same name in the same list.
    if (ifp->ifindex < EPON_PON_IFINDEX_FIRST || ifp->ifindex > EPON_PON_IFINDEX_LAST) {
        cli_out(cli, "%% %s is not a PON interface: only PON ports have a PON port state.\n",
                argv[0]);
        return 1;
    }
    port_state_block(cli, port);
    return 0;
}

int show_port_state_all(cli_context *cli, int, char **) {
    const int slot = 0;
    cli_out(cli, kRule);
    // The two heading lines and the row format below use the same column widths, so a width has to
    // be changed in all three.
    cli_out(cli, "  F/S P  %-4s %-4s %-5s %-6s %-7s %-4s %-4s %-4s %-9s %s\r\n", "Pvid", "Flow",
            "MAC", "Enable", "ONT", "MTU", "Link", "Auto", "Bandwidth", "Auth");
    cli_out(cli, "         %-4s %-4s %-5s %-6s %-7s %-4s %-4s %-4s %-9s %s\r\n", "", "Ctrl",
            "Learn", "State", "Isolate", "  ", " ", "Find", "(Kbps)", "Mode");
    cli_out(cli, kRule);
    std::string failed;
    for (int n = 1; n <= 8; n++) {
        // Declared inside the loop so that each row starts from the initial values and nothing of
        // the previous port shows through.
        PortView v;
        read_port(static_cast<uint8_t>(slot * 8 + n - 1), v);
        // Collects the screen numbers, each with a leading space: ports 3 and 5 give " 3 5", which
        // fits straight after "port(s)" in the closing message.
        if (v.module_rc) failed += " " + std::to_string(n);
        // Pvid, flow control, MAC learning and MTU are constants here; the other columns come from
        // the view.
        cli_out(cli, "  %d/%d %-2d %-4d %-4s %-5s %-6s %-7s %-4d %-4s %-4s %-9d %s\r\n", 0, slot, n,
                0, "off", "dis", v.shut ? "dis" : "en", v.isolate ? "en" : "dis", 0,
                v.link ? "on" : "off", v.autofind ? "en" : "dis", static_cast<int>(v.available),
                auth_word(v.auth_mode));
    }
    cli_out(cli, kRule);
    if (!failed.empty())
        cli_out(cli, "  The chip did not answer for port(s)%s: their state is not known.\r\n",
                failed.c_str());
    return 0;
}

// A transceiver's identity field as text: the module's bytes are not trusted to be printable,
// and a byte the terminal would act on (a CR, a byte above 0x7e) is left out.
template <size_t N> std::string module_text(const char (&field)[N]) {
    std::string out;
    // Stops at the field's end as well as at a zero byte, since a field filled to its last byte
    // has no terminator.
    for (size_t i = 0; i < N && field[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(field[i]);
        if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
    }
    return out;
}

// The ONU's optical diagnostics record: five readings, transmit and receive power in 0.1 uW.
double dbm_of(uint16_t tenth_uw) {
    // 10000 units of 0.1 uW are 1 mW, the reference of dBm, so 10000 gives 0 dBm and 1000 gives
    // -10 dBm. Zero is caught first because its logarithm is minus infinity.
    return tenth_uw == 0 ? 0.0 : 10.0 * log10(tenth_uw / 10000.0);
}

void transceiver_block(cli_context *cli, uint8_t port, bool detail) {
    pon_sfp_info sfp{};
    // Presence is settled before the diagnostics are asked for; a failed read, an absent module
    // and failed diagnostics each end the block with their own message, before any rule is
    // printed.
    if (uint32_t rc = qel_epon_hw_olt_get(port, OLT_GET_LINK_SFP_INFO, &sfp)) {
        cli_out(cli, "%s\r\n", err(rc));
        return;
    }
    if (!sfp.present) {
        cli_out(cli, "  Error: The optic module of port is absence!\r\n");
        return;
    }
    pon_ddm_info ddm{};
    if (uint32_t rc = qel_epon_hw_olt_get(port, OLT_GET_LINK_DDM_INFO_REMOTE, &ddm)) {
        cli_out(cli, "%s", err(rc));
        return;
    }
    cli_out(cli, kRule);
    // The readings are scaled integers: temperature in tenths, voltage and both powers in
    // hundredths. A temperature of 253 prints as 25.3 and a transmit power of 312 as 3.12 dBm.
    cli_out(cli, "  Temperature(C)                 : %0.1f\r\n", ddm.temperature / 10.0);
    cli_out(cli, "  Supply Voltage(V)              : %0.2f\r\n", ddm.voltage / 100.0);
    cli_out(cli, "  TX Bias current(mA)            : %d\r\n", ddm.bias);
    cli_out(cli, "  TX power(dBm)                  : %0.2f\r\n", ddm.tx_power / 100.0);
    // A receive power of 0 is taken as no reading and shown as a dash, not as 0.00 dBm.
    if (ddm.rx_power == 0)
        cli_out(cli, "  RX power(dBm)                  : -\r\n");
    else
        cli_out(cli, "  RX power(dBm)                  : %0.2f\r\n", ddm.rx_power / 100.0);
    cli_out(cli, kRule);
    cli_out(cli, "  Vendor                         : %s\r\n", module_text(sfp.vendor_name).c_str());
    cli_out(cli, "  Product name                   : %s\r\n", module_text(sfp.part_number).c_str());
    cli_out(cli, "  Version                        : %s\r\n", module_text(sfp.revision).c_str());
    cli_out(cli, "  Serial number                  : %s\r\n",
            module_text(sfp.serial_number).c_str());
    cli_out(cli, kRule);
    if (!detail) return;
    bool any = false;
    for (int n = 1; n <= 64; n++) {
        onu_auth_info info{};
        // The id goes into the record before the call, which receives it as part of its argument.
        info.onu_id = static_cast<uint8_t>(n - 1);
        // A failure here ends the whole list, whereas an offline ONU or a failed diagnostics read
        // below skips just that number.
        if (qel_epon_onura_onu_info_get_first(0, port, &info) != 0) break;
        onu_ddm_info onu{};
        if (info.online != 1 ||
            qel_epon_onucfg_onu_config_ddm_get(0, port, static_cast<uint32_t>(n - 1), &onu) != 0)
            continue;
        // Estimates what the port receives from this ONU. The port's transmit power minus the
        // ONU's receive power is the loss of the fibre, taken to be equal in both directions, and
        // it is subtracted from the ONU's transmit power. With p = 4, r = -18 and t = 2 the loss
        // is 22 and the estimate -20.00 dBm.
        double t = dbm_of(onu.tx_power), r = dbm_of(onu.rx_power), p = ddm.tx_power / 100.0;
        // The heading waits for the first ONU with data, so a port without any prints neither
        // heading nor closing rule.
        if (!any) cli_out(cli, "  ONT  RX power(dBm)\r\n");
        any = true;
        cli_out(cli, "  %-3d   %-7.2f\r\n", n, t - (p - r));
    }
    if (any) cli_out(cli, kRule);
}

int show_ddm(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!lookup_port(cli, argv[0], port)) return 1;
    // An interface that exists but does not start with p ends quietly with success; only an
    // unknown name gives a message.
    if (argv[0][0] != 'p') return 0;
    transceiver_block(cli, port, false);
    return 0;
}

int show_ddm_detail(cli_context *cli, int, char **argv) {
    uint8_t port;
    // The same lookup as in show_ddm, except that its message ends in CR LF.
    if (!lookup_port(cli, argv[0], port, "\r\n")) return 1;
    if (argv[0][0] != 'p') return 0;
    transceiver_block(cli, port, true);
    return 0;
}

int show_rogue(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!lookup_port(cli, argv[0], port)) return 1;
    if (argv[0][0] != 'p') return 0;
    uint8_t on = 0;
    if (uint32_t rc = gax_gpon_poncfg_auto_measure_switch_get(port, &on)) {
        cli_out(cli, "Error: %s", err(rc));
        return 0;
    }
    cli_out(cli, kRule);
    cli_out(cli, "  Detetion switch    : %s\r\n", on ? "on" : "off");
    cli_out(cli, "  Detetion interval  : %d(min)\r\n", kRogueScanMinutes);
    cli_out(cli, kRule);
    return 0;
}

int show_dying_gasp(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!lookup_port(cli, argv[0], port)) return 1;
    uint8_t on = 0;
    if (uint32_t rc = qel_epon_poncfg_port_alarm_dg_get(port, &on)) {
        cli_out(cli, "%s", err(rc));
        return 0;
    }
    cli_out(cli, kRule);
    cli_out(cli, "  Dying gasp state               : %s", on ? "Enable" : "Disable");
    cli_out(cli, "\r\n");
    cli_out(cli, kRule);
    return 0;
}

int show_dying_gasp_all(cli_context *cli, int, char **) {
    cli_out(cli, kRule);
    cli_out(cli, "  PORT     State\r\n");
    cli_out(cli, kRule);
    for (int n = 1; n <= 8; n++) {
        cli_out(cli, "   pon%d", n);
        uint8_t on = 0;
        // Screen ports 1 to 8 are ids 0 to 7.
        if (qel_epon_poncfg_port_alarm_dg_get(static_cast<uint32_t>(n - 1), &on) == 0)
            cli_out(cli, "    %s\r\n", on ? "enable" : "disable");
        else
            cli_out(cli, " ");
    }
    cli_out(cli, kRule);
    return 0;
}

void mac_table(cli_context *cli, uint8_t port, bool by_onu, uint8_t onu_id) {
    // Zeroed so that a query that fills nothing leaves count 0 and a null table, which takes the
    // "no record" path. Filter flags of 0 ask for the whole port.
    mac_table_query q{};
    if (by_onu) {
        q.filter.flags = MAC_FILTER_ONU;
        q.filter.onu_id = onu_id;
    }
    qel_epon_poncfg_mac_addr_get(port, &q);
    // The entry table belongs to this function once the query returns, so both ways out free it;
    // free accepts a null pointer.
    if (q.count == 0 || !q.entries) {
        cli_out(cli, " There is not any MAC address record!%s", "\r\n");
        free(q.entries);
        return;
    }
    cli_out(cli, kRule);
    cli_out(cli, " Total: %d %s", q.count, "\r\n");
    cli_out(cli, kRule);
    cli_out(cli, " MAC                 VLAN   Port          ONT-Id  MAC-Type %s", "\r\n");
    cli_out(cli, kRule);
    char port_name[32];
    // Ids 0 to 7 become pon0/0/1 to pon0/0/8, so id 3 is "pon0/0/4". The name is built once
    // because all entries belong to the queried port.
    if (port > 8)
        snprintf(port_name, sizeof port_name, "unknow");
    else
        snprintf(port_name, sizeof port_name, "pon%d/%d/%d", 0, port / 8, port % 8 + 1);
    for (uint16_t i = 0; i < q.count; i++) {
        const mac_table_entry &e = q.entries[i];
        char onu[16];
        // 255 cannot be an ONU number and prints as a word; other ids are raised by one, so id 0
        // is shown as 1.
        if (e.onu_id > 254)
            snprintf(onu, sizeof onu, "unknow");
        else
            snprintf(onu, sizeof onu, "%d", e.onu_id + 1);
        char line[128];
        snprintf(line, sizeof line, " %02X:%02X:%02X:%02X:%02X:%02X   %-4d   %-11s   %-6s  %s",
                 e.mac[0], e.mac[1], e.mac[2], e.mac[3], e.mac[4], e.mac[5], e.vlan, port_name, onu,
                 e.type ? "static" : "dynamic");
        cli_out(cli, "%s%s", line, "\r\n");
    }
    cli_out(cli, kRule);
    free(q.entries);
}

int show_mac_port(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!lookup_port(cli, argv[0], port)) return 1;
    mac_table(cli, port, false, 0);
    return 0;
}

int show_mac_onu(cli_context *cli, int, char **argv) {
    uint8_t port;
    if (!lookup_port(cli, argv[0], port)) return 1;
    // The grammar limits the number to 1-64, which gives ids 0 to 63. A 0 would wrap to 255 in the
    // cast, so the lower bound matters.
    mac_table(cli, port, true, static_cast<uint8_t>(cli_arg_num(argv[1]) - 1));
    return 0;
}

uint32_t uptime_seconds() {
    timespec ts{};
    // This clock counts from boot, includes time spent suspended and does not jump when the wall
    // clock is set, so differences between its readings stay meaningful.
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<uint32_t>(ts.tv_sec);
}

int show_board(cli_context *cli, int, char **) {
    cli_out(cli, kRule);
    cli_out(cli, "  %-8s %-16s %-14s %-10s %s\r\n", "Slot-ID", "Name", "Plugged-Time", "Status",
            "Reason");
    cli_out(cli, kRule);
    olt_slot_state s{};
    if (qel_epon_poncfg_slot_state_get(0, &s) != 0) {
        cli_out(cli, "  %-8d", 0);
        cli_out(cli, kRule);
        return 0;
    }
    // The stored value is used as the uptime at which the board was plugged in, so it must be in
    // seconds on the same clock; the difference is the time since then.
    uint32_t t = uptime_seconds() - s.reserved;
    char plugged[64];
    // Days, hours, minutes and seconds: 93784 seconds print as 1:02:03:04.
    snprintf(plugged, sizeof plugged, "%d:%02d:%02d:%02d", static_cast<int>(t / 86400),
             static_cast<int>(t / 3600 % 24), static_cast<int>(t / 60 % 60),
             static_cast<int>(t % 60));
    // Leaves the row open; one of the branches below adds status and reason and ends the line.
    cli_out(cli, "  %-8d %-16s %-14s ", 0, "DARI_DOV_08", plugged);
    // Tested first, so a board with everything ready is "Normal" whatever the abnormal flag says.
    // The flag in turn replaces the list per chip with one fixed reason.
    if (s.all_ready) {
        cli_out(cli, "%-10s --\r\n", "Normal");
    } else if (!s.abnormal) {
        // Each chip that is not ready as "1-4:OFF", joined by commas: what the box's own
        // backspaces over the trailing dash and comma left on the operator's screen.
        std::string reason;
        for (int c = 0; c < 2; c++) {
            uint8_t st = s.dev_state[c];
            // 5 is the value of a chip that is ready, so it adds nothing to the reason.
            if (st == 5) continue;
            if (!reason.empty()) reason += ',';
            // Each chip serves four ports: c = 0 gives "1-4" and c = 1 gives "5-8".
            reason += std::to_string(c * 4 + 1) + "-" + std::to_string(c * 4 + 4) + ":";
            // Bit 1 is tested before bit 0, so a state of 3 is "DL". States 2 and 1 together give
            // "1-4:DL,5-8:ON"; states 5 and 0 give just "5-8:OFF".
            reason += (st & 2) ? "DL" : (st & 1) ? "ON" : "OFF";
        }
        cli_out(cli, "%-10s %s\r\n", "Abnormal", reason.c_str());
    } else {
        cli_out(cli, "%-10s %s\r\n", "Abnormal", "Plugged-Abnormal");
    }
    cli_out(cli, kRule);
    return 0;
}

// Only names and numbers reach the handlers: for "show mac-address ont IFNAME <1-64>" the
// interface is argv[0] and the ONT number argv[1].
const cli_decl kShowDecls[] = {
    {.node = EXEC_MODE,
     .grammar = "show pon-port state IFNAME",
     .handler = show_port_state,
     .help = {"Show running system information", "PON port", "Port state", "PON interface name"}},
    {.node = EXEC_MODE,
     .grammar = "show pon-port state all",
     .handler = show_port_state_all,
     .help = {"Show running system information", "PON port", "Port state",
              "Every PON port of the slot"}},
    {.node = EXEC_MODE,
     .grammar = "show pon-port ddm-info IFNAME",
     .handler = show_ddm,
     .help = {"Show running system information", "PON port", "Optical module data",
              "PON interface name"}},
    {.node = EXEC_MODE,
     .grammar = "show port ddm-info IFNAME detail",
     .handler = show_ddm_detail,
     .help = {"Show running system information", "Port", "Optical module data",
              "PON interface name", "With the estimate per ONT"}},
    {.node = EXEC_MODE,
     .grammar = "show anti-rogueont auto-detect IFNAME status",
     .handler = show_rogue,
     .help = {"Show running system information", "Rogue ONT detection",
              "Periodic automatic detection", "PON interface name", "Detection switch"}},
    {.node = EXEC_MODE,
     .grammar = "show ont alarm dying-gasp IFNAME",
     .handler = show_dying_gasp,
     .help = {"Show running system information", "ONT settings", "ONT alarm", "Dying-gasp alarm",
              "PON interface name"}},
    {.node = EXEC_MODE,
     .grammar = "show ont alarm dying-gasp all",
     .handler = show_dying_gasp_all,
     .help = {"Show running system information", "ONT settings", "ONT alarm", "Dying-gasp alarm",
              "Every PON port"}},
    {.node = EXEC_MODE,
     .grammar = "show mac-address port epon IFNAME with-ont-location",
     .handler = show_mac_port,
     .help = {"Show running system information", "Learned MAC addresses", "Port", "EPON",
              "PON interface name", "With the ONT of each address"}},
    {.node = EXEC_MODE,
     .grammar = "show mac-address ont IFNAME <1-64>",
     .handler = show_mac_onu,
     .help = {"Show running system information", "Learned MAC addresses", "ONT",
              "PON interface name", "ONT number"}},
    {.node = EXEC_MODE,
     .grammar = "show board",
     .handler = show_board,
     .help = {"Show running system information", "Board state"}},
};

} // namespace

// The table is private to this file, so this is the way in for epon_vty_port_install, which calls
// it with a tree already checked for null.
void epon_vty_port_show_install(cli_tree *t) {
    cli_install_decls(t, kShowDecls);
}
