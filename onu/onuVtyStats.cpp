// ONU performance statistics: the collection period of an Ethernet UNI or of the ONU's PON
// interface (switched on and off in the PON interface node, on also by the flat form of the
// configuration node), the show of that setting and of the counters of the previous period. The
// forms that switch it for all UNIs at once, show the current period or reset the counters are
// kept here but not installed.
#include <cstdio>
#include <cstring>

#include "core/eponDevError.h"
#include "oam/olt_oam.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"

using namespace onuvty;

namespace {

constexpr uint32_t kBadArg = 4;
constexpr uint8_t kEth = 0, kPon = 1;
constexpr uint8_t kHistory = 0, kCurrent = 1;

// The port choice "eth N" or "pon" at argv[at]; false for any other word.
bool port_choice(char **argv, int at, pm_cfg_req &sel) {
    sel = pm_cfg_req{};
    if (argv[at][0] == 'e') {
        sel.uni = uni_of(argv[at + 1]);
        return true;
    }
    if (argv[at][0] == 'p') {
        sel.onu_wide = kPon;
        return true;
    }
    return false;
}

uint32_t set_period(uint8_t port, char **argv, uint32_t period) {
    pm_cfg_req sel;
    if (!port_choice(argv, 1, sel)) return kBadArg;
    sel.period = period;
    return qel_epon_onucfg_pm_status_set(kSlot, port, onu_of(argv[0]), &sel);
}

void out_counters(cli_context *cli, const char *dir, const onu_pm_data &d, int up) {
    static const char *const kNames[] = {"DropEvents",
                                         "Octets",
                                         "Frames",
                                         "Broadcast Frames",
                                         "Multicast Frames",
                                         "CRC errored frames",
                                         "Undersize Frames",
                                         "Oversize Frames",
                                         "Fragments",
                                         "Jabbers",
                                         "Frames 64 octets",
                                         "Frames 65 to 127 octets",
                                         "Frames 128 to 255 octets",
                                         "Frames 256 to 511 octets",
                                         "Frames 512 to 1023 octets",
                                         "Frames 1024 to 1518 octets",
                                         "Discard Frames",
                                         "error Frames"};
    // Pairs down, up for the first ten; six buckets down then six up; two more pairs.
    for (int i = 0; i < 18; i++) {
        int k = i < 10 ? 2 * i + up : i < 16 ? 20 + 6 * up + (i - 10) : 32 + 2 * (i - 16) + up;
        char label[64];
        snprintf(label, sizeof label, "%s %s", dir, kNames[i]);
        cli_out(cli, "  %-40s: %llu\r\n", label, static_cast<unsigned long long>(d.counters[k]));
    }
}

} // namespace

extern "C" {

// The 37 counters in the order of the show.
void vty_out_pm_data(cli_context *cli, const onu_pm_data *d) {
    out_counters(cli, "Downstream", *d, 0);
    cli_out(cli, " \r\n");
    out_counters(cli, "Upstream", *d, 1);
    cli_out(cli, " \r\n");
    cli_out(cli, "  Status Change times                     : %llu\r\n",
            static_cast<unsigned long long>(d->counters[36]));
}

int vty_interface_epon_ont_stati_dis(cli_context *cli, int, char **argv) {
    return print_rc(cli, set_period(port_of(cli), argv, 0));
}
int vty_interface_epon_ont_stati_en(cli_context *cli, int argc, char **argv) {
    uint32_t rc = set_period(port_of(cli), argv, cli_arg_num(argv[argc - 1]));
    if (rc != 0) cli_out(cli, "%s\r\n", text_of(rc));
    return 0;
}
int vty_interface_epon_ont_stati_cfg_all(cli_context *cli, int, char **argv) {
    uint32_t period = strcmp(argv[0], "enable") == 0 ? cli_arg_num(argv[1]) : 0;
    return print_rc(cli, qel_epon_onucfg_pm_status_all_set(kSlot, port_of(cli), period));
}

int vty_interface_epon_show_ont_stati_status(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    int number = 0;
    if (!show_port(cli, argv[0], port, number)) return 1;
    pm_cfg_req sel;
    if (!port_choice(argv, 2, sel)) return print_rc(cli, kBadArg);
    uint8_t onu = onu_of(argv[1]);
    uint32_t rc = qel_epon_onucfg_pm_status_get(kSlot, port, onu, &sel);
    if (rc != 0) return print_rc(cli, rc);
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  ONU ID             : %d\r\n", onu + 1);
    cli_out(cli, "  Port ID            : %s%d\r\n", sel.onu_wide ? "PON" : "UNI",
            sel.onu_wide ? number : sel.uni + 1);
    cli_out(cli, "  Statistics status  : %s\r\n", sel.period != 0 ? "Enable" : "Disable");
    cli_out(cli, "  Statistics period  : %d\r\n", static_cast<int>(sel.period));
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

} // extern "C"

namespace {

// argv: ont-eth IFNAME ONU eth UNI, or ont-pon IFNAME ONU.
int show_data(cli_context *cli, int argc, char **argv, uint8_t period) {
    uint8_t port = 0;
    int number = 0;
    if (!show_port(cli, argv[1], port, number)) return 1;
    onu_pm_data d{};
    if (strlen(argv[0]) < 5 || (argv[0][4] != 'e' && argv[0][4] != 'p'))
        return print_rc(cli, kBadArg);
    bool eth = argv[0][4] == 'e';
    d.object = eth ? kEth : kPon;
    d.number = eth ? uni_of(argv[argc - 1]) : 0;
    d.current = period;
    uint32_t rc = qel_epon_onucfg_pm_data_get(kSlot, port, onu_of(argv[2]), &d);
    if (rc != 0) {
        cli_out(cli, "%s\r\n", text_of(rc));
        return 0;
    }
    vty_out_pm_data(cli, &d);
    return 0;
}

} // namespace

extern "C" {

int vty_interface_epon_show_ont_stati_his(cli_context *cli, int argc, char **argv) {
    return show_data(cli, argc, argv, kHistory);
}
int vty_interface_epon_show_ont_stati_cur(cli_context *cli, int argc, char **argv) {
    return show_data(cli, argc, argv, kCurrent);
}
// argv: ont-eth ONU eth UNI, or ont-pon ONU; the PON port is the interface's.
int vty_interface_epon_reset_ont_stati(cli_context *cli, int argc, char **argv) {
    onu_pm_data d{};
    bool eth = strlen(argv[0]) >= 5 && argv[0][4] == 'e';
    d.object = eth ? kEth : kPon;
    d.number = eth ? uni_of(argv[argc - 1]) : 0;
    d.current = kCurrent;
    uint32_t rc = qel_epon_onucfg_pm_data_reset(kSlot, port_of(cli), onu_of(argv[1]), &d);
    if (rc != 0) cli_out(cli, "%s\r\n", text_of(rc));
    return 0;
}

// Flat form: port, ONU, then "eth N" or "pon", then the period.
int vty_epon_flat_onu_statistics_enable(cli_context *cli, int argc, char **argv) {
    uint32_t rc = set_period(static_cast<uint8_t>(cli_arg_num(argv[0]) - 1), argv + 1,
                             cli_arg_num(argv[argc - 1]));
    if (rc == 0) return 0;
    cli_out(cli, "%s\r\n", text_of(rc));
    return 6;
}

} // extern "C"

namespace {

constexpr int N = INTERFACE_EPON_MODE;
constexpr int C = CONFIG_MODE;
constexpr int E = EXEC_MODE;

const cli_decl kForms[] = {
    {N, "ont statistics <1-64> (eth <1-24> | pon) disable", vty_interface_epon_ont_stati_dis, 0},
    // The saved configuration gives a collection period back through this form.
    {N, "ont statistics <1-64> (eth <1-24> | pon) enable period <1-864000>",
     vty_interface_epon_ont_stati_en, 0},
    {E, "show statistics (ont-eth IFNAME <1-64> eth <1-24>| ont-pon IFNAME <1-64>) history",
     vty_interface_epon_show_ont_stati_his, 0},
    {E, "show ont statistics IFNAME <1-64> (eth <1-24> | pon) status",
     vty_interface_epon_show_ont_stati_status, 0},
    {C, "epon port <1-8> onu <1-64> (eth <1-24> | pon) statistics enable period <1-864000>",
     vty_epon_flat_onu_statistics_enable, 0},
};

const cli_word_text kHelp[] = {{"statistics", "Performance statistics"},
                               {"pon", "PON interface of the ONT"},
                               {"ont-eth", "Ethernet port of an ONT"},
                               {"ont-pon", "PON interface of an ONT"},
                               {"history", "Counters of the previous period"},
                               {"status", "Whether statistics are collected"},
                               {"period", "Collection period"},
                               {"<1-864000>", "Period in seconds, 1-864000"},
                               {"epon", "EPON configuration"},
                               {"port", "PON port"},
                               {"<1-8>", "PON port number, 1-8"},
                               {"onu", "ONU"},
                               {nullptr, nullptr}};

} // namespace

const OnuFormSet onuvty::kStatsFormSet = form_set(kForms, kHelp);
