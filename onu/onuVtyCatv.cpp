// CATV output of an ONU: the alarm thresholds of its RF receiver and the gain control of its RF
// amplifier, set and read on the ONU at once (nothing is stored or saved here). Values with one
// decimal are carried as ten times the value.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/eponDevError.h"
#include "oam/olt_oam.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"

using namespace onuvty;

extern "C" {

// Accepts the text only as it prints itself: as an integer ("%d") or with one decimal
// ("%0.1f"); stores ten times the value. So 12, -3 and 12.5 pass, 12.50, +5 and 1e1 do not.
int parseFloatStrTo10xInt(const char *text, int32_t *out) {
    if (!text || !*text || !out) return -1;
    char buf[64];
    char *end = nullptr;
    long whole = strtol(text, &end, 10);
    snprintf(buf, sizeof buf, "%ld", whole);
    bool as_int = strcmp(buf, text) == 0;
    double v = strtod(text, &end);
    snprintf(buf, sizeof buf, "%0.1f", v);
    bool as_dec = strcmp(buf, text) == 0;
    if (!as_int && !as_dec) return -1;
    // The accepted texts have at most one decimal: ten times is a whole number; refuse what
    // does not fit the field.
    double tenfold = as_int ? static_cast<double>(whole) * 10.0 : std::round(v * 10.0);
    if (!(tenfold >= INT32_MIN && tenfold <= INT32_MAX)) return -1;
    *out = static_cast<int32_t>(tenfold);
    return 0;
}

} // extern "C"

namespace {

constexpr uint32_t kCatv = 0;
constexpr uint8_t kAgc = 1, kMgc = 2;
const char kParamError[] = "ERROR: input params error.\r\n";

double tenth(int32_t v) {
    return v / 10.0;
}
double utenth(uint32_t v) {
    return v / 10.0;
}

bool parse_u(const char *text, uint32_t &out) {
    int32_t v = 0;
    if (parseFloatStrTo10xInt(text, &v) != 0) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

} // namespace

extern "C" {

// argv: ONU, then high and low of each member in grammar order ("" when absent): received
// power, RF output level, supply voltage, temperature.
int vty_interface_epon_ont_catv_alarm_threshold(cli_context *cli, int argc, char **argv) {
    uint8_t port = port_of(cli), onu = onu_of(argv[0]);
    onu_catv_thresholds t{};
    uint32_t rc = qel_epon_onucfg_catv_alarm_thr_get(kSlot, port, onu, kCatv, &t);
    if (rc != 0) return print_rc(cli, rc);
    uint32_t *const fields[4][2] = {{&t.rx_power_high, &t.rx_power_low},
                                    {&t.tx_level_high, &t.tx_level_low},
                                    {&t.supply_high, &t.supply_low},
                                    {&t.temp_high, &t.temp_low}};
    for (int m = 0; m < 4 && 2 * m + 2 < argc; m++) {
        const char *high = argv[1 + 2 * m], *low = argv[2 + 2 * m];
        if (!*high && !*low) continue;
        uint32_t h = 0, l = 0;
        if (!parse_u(high, h) || !parse_u(low, l)) {
            cli_out(cli, "%s", kParamError);
            return 0;
        }
        *fields[m][0] = h;
        *fields[m][1] = l;
    }
    return print_rc(cli, qel_epon_onucfg_catv_alarm_thr_set(kSlot, port, onu, kCatv, &t));
}

// argv: ONU, agc with up value and range, or mgc with the attenuation.
int vty_interface_epon_ont_catv_gain_control(cli_context *cli, int, char **argv) {
    onu_catv_gain_ctrl g{};
    bool ok;
    if (argv[1][0] == 'a') {
        g.type = kAgc;
        int32_t up = 0;
        uint32_t range = 0;
        ok = parseFloatStrTo10xInt(argv[2], &up) == 0 && parse_u(argv[3], range);
        g.agc_upper = up;
        g.agc_range = range;
    } else {
        g.type = kMgc;
        uint32_t att = 0;
        ok = parse_u(argv[2], att);
        g.mgc_atten = att;
    }
    if (!ok) {
        cli_out(cli, "%s", kParamError);
        return 0;
    }
    return print_rc(cli, qel_epon_onucfg_catv_gain_control_set(kSlot, port_of(cli), onu_of(argv[0]),
                                                               kCatv, &g));
}

// The exec node holds no PON interface: the port is then none, which the facade refuses.
int vty_interface_epon_show_ont_catv_alarm_threshold(cli_context *cli, int, char **argv) {
    uint8_t port = port_of(cli), onu = onu_of(argv[0]);
    onu_catv_thresholds t{};
    uint32_t rc = qel_epon_onucfg_catv_alarm_thr_get(kSlot, port, onu, kCatv, &t);
    if (rc != 0) return print_rc(cli, rc);
    auto s = [](uint32_t v) { return tenth(static_cast<int32_t>(v)); };
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, " Frame/Slot             : %d/%d", 0, 0);
    cli_out(cli, " Port                   : %d", port + 1);
    cli_out(cli, " ONT-ID                 : %d", onu + 1);
    cli_out(cli, " Alarm Threshold \tLow  \tHigh");
    cli_out(cli, " Rx Power(dBm)   \t%.2f \t%.2f", s(t.rx_power_low), s(t.rx_power_high));
    cli_out(cli, " Tx Voltage(dBuV)\t%.2f \t%.2f", utenth(t.tx_level_low), utenth(t.tx_level_high));
    cli_out(cli, " Voltage(V)      \t%.2f \t%.2f", utenth(t.supply_low), utenth(t.supply_high));
    cli_out(cli, " Temperature(C)  \t%.2f \t%.2f", s(t.temp_low), s(t.temp_high));
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

int vty_interface_epon_show_ont_catv_gain_control(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    int number = 0;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]);
    onu_catv_gain_ctrl g{};
    uint32_t rc = qel_epon_onucfg_catv_gain_control_get(kSlot, port, onu, kCatv, &g);
    if (rc != 0) return print_rc(cli, rc);
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, " Frame/Slot           : %d/%d", 0, 0);
    cli_out(cli, " Port                 : %d", port + 1);
    cli_out(cli, " ONT-ID               : %d", onu + 1);
    cli_out(cli, " Gain Control Type    : %s", g.type == kAgc ? "AGC" : "MGC");
    if (g.type == kAgc) {
        cli_out(cli, " AGC Up Value         : %.2f(dBm)", tenth(g.agc_upper));
        cli_out(cli, " AGC Range            : %.2f(dBm)", utenth(g.agc_range));
    } else if (g.type == kMgc) {
        cli_out(cli, " MGC Tx Attenuation   : %.2f(dBm)", utenth(g.mgc_atten));
    }
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

} // extern "C"

namespace {

constexpr int N = INTERFACE_EPON_MODE;
constexpr int E = EXEC_MODE;

const cli_decl kForms[] = {
    {N, "ont catv gain-control <1-64> type (agc UPVALVE RANGE | mgc TX-ATTENUATION)",
     vty_interface_epon_ont_catv_gain_control, 0},
    {N,
     "ont catv alarm <1-64> {rx-power-alarm HIGH-THRESHOLD LOW-THRESHOLD | tx-voltage-alarm "
     "HIGH-THRESHOLD LOW-THRESHOLD | voltage-alarm HIGH-THRESHOLD LOW-THRESHOLD | "
     "temperature-alarm HIGH-THRESHOLD LOW-THRESHOLD }",
     vty_interface_epon_ont_catv_alarm_threshold, CLI_GROUP_SLOTS},
    {E, "show ont catv gain-control-info IFNAME <1-64>",
     vty_interface_epon_show_ont_catv_gain_control, 0},
    {E, "show ont catv alarm-threshold-info <1-64>",
     vty_interface_epon_show_ont_catv_alarm_threshold, 0},
};

const cli_word_text kHelp[] = {
    {"catv", "CATV output of the ONT"},
    {"gain-control", "Gain control of the RF amplifier"},
    {"type", "Kind of gain control"},
    {"agc", "Automatic gain control"},
    {"UPVALVE", "Upper value in dBm, one decimal such as -3.5"},
    {"RANGE", "Range in dBm, one decimal such as 3.5"},
    {"mgc", "Manual gain control"},
    {"TX-ATTENUATION", "Transmit attenuation in dBm, one decimal such as 2.5"},
    {"alarm", "Alarm thresholds of the RF receiver"},
    {"rx-power-alarm", "Received optical power (dBm)"},
    {"tx-voltage-alarm", "RF output level (dBuV)"},
    {"voltage-alarm", "Supply voltage (V)"},
    {"temperature-alarm", "Temperature (degrees Celsius)"},
    {"HIGH-THRESHOLD", "High threshold, one decimal such as 12.5"},
    {"LOW-THRESHOLD", "Low threshold, one decimal such as -3.5"},
    {"gain-control-info", "Gain control of the RF amplifier"},
    {"alarm-threshold-info", "Alarm thresholds of the RF receiver"},
    {nullptr, nullptr}};

} // namespace

const OnuFormSet onuvty::kCatvFormSet = form_set(kForms, kHelp);
