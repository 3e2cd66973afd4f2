// ONU auto-aging commands: the switch, the aging time and the scan interval (configure node),
// their show (exec node) and their running-configuration lines.
#include <cstdlib>
#include <cstring>

#include "core/eponDevError.h"
#include "driver/eponCmdId.h"
#include "pon/onura.h"
#include "pon/onuraVty.h"
#include "pon/onuraVtyInternal.h"
#include "pon/ponVty.h"

namespace {

constexpr uint16_t kScanDefault = 7;  // days
constexpr uint16_t kTimeDefault = 30; // days

void print_code(cli_context *cli, uint32_t rc) {
    if (rc != 0) cli_out(cli, "%s", gax_gpon_errorcode_print(rc));
}

uint32_t days_of(const char *word, uint16_t dflt) {
    return strcmp(word, "default") == 0 ? dflt : cli_arg_num(word);
}

int cmd_switch(cli_context *cli, int, char **argv) {
    print_code(cli, qel_epon_onura_onu_auto_aging_set(OLT_SET_ONU_AUTO_AGING_1,
                                                      strcmp(argv[0], "on") == 0 ? 1 : 0));
    return 0;
}

int cmd_time(cli_context *cli, int, char **argv) {
    print_code(cli, qel_epon_onura_onu_auto_aging_set(OLT_SET_ONU_AUTO_AGING_3,
                                                      days_of(argv[0], kTimeDefault)));
    return 0;
}

int cmd_scan(cli_context *cli, int, char **argv) {
    print_code(cli, qel_epon_onura_onu_auto_aging_set(OLT_SET_ONU_AUTO_AGING_2,
                                                      days_of(argv[0], kScanDefault)));
    return 0;
}

int cmd_show(cli_context *cli, int, char **) {
    uint16_t on = 0, days = 0;
    if (qel_epon_onura_onu_auto_aging_get(OLT_GET_ONU_AUTO_AGING_1, &on) != 0) {
        cli_out(cli, " Ont auto-aging switch get failed!\r\n");
        return 0;
    }
    cli_out(cli, "\r\n Auto-aging switch: %s\r\n", on ? "ON" : "OFF");
    if (!on) return 0;
    if (qel_epon_onura_onu_auto_aging_get(OLT_GET_ONU_AUTO_AGING_3, &days) != 0) {
        cli_out(cli, " Ont auto-aging time get failed!\r\n");
        return 0;
    }
    cli_out(cli, " Auto-aging time: %d day(s)\r\n", days);
    if (qel_epon_onura_onu_auto_aging_get(OLT_GET_ONU_AUTO_AGING_2, &days) != 0) {
        cli_out(cli, " Ont auto-aging scan-interval get failed!\r\n");
        return 0;
    }
    cli_out(cli, " Auto-aging scan-interval: %d day(s)\r\n", days);
    return 0;
}

const char kOnt[] = "ONT settings";
const char kAging[] = "Deletion of authorisations of ONTs offline for long";
const char kDays[] = "Days, 1-180";

const cli_decl kDecls[] = {
    {.node = CONFIG_MODE,
     .grammar = "ont auto-aging switch (on|off)",
     .handler = cmd_switch,
     .help = {kOnt, kAging, "Switch auto-aging on or off", "On", "Off"}},
    {.node = CONFIG_MODE,
     .grammar = "ont auto-aging time (default | <1-180>)",
     .handler = cmd_time,
     .help = {kOnt, kAging, "Days offline after which an ONT's authorisation ages", "30 days",
              kDays}},
    {.node = CONFIG_MODE,
     .grammar = "ont auto-aging scan-interval (default | <1-180>)",
     .handler = cmd_scan,
     .help = {kOnt, kAging, "Days between two scans for aged authorisations", "7 days", kDays}},
    {.node = EXEC_MODE,
     .grammar = "show ont auto-aging info",
     .handler = cmd_show,
     .help = {"Show running system information", kOnt, kAging, "The auto-aging settings"}},
};

} // namespace

void onura_auto_aging_cmd_install(cli_tree *t) {
    cli_install_decls(t, kDecls);
}

extern "C" int vty_epon_onura_auto_aging_cfg_write(cli_context *cli) {
    uint16_t on = 0, scan = kScanDefault, days = kTimeDefault;
    if (qel_epon_onura_onu_auto_aging_get(OLT_GET_ONU_AUTO_AGING_1, &on) != 0 || !on) return 0;
    // The switch first: switching off resets the other two, switching on keeps them.
    cli_out(cli, "ont auto-aging switch on\n");
    if (qel_epon_onura_onu_auto_aging_get(OLT_GET_ONU_AUTO_AGING_2, &scan) == 0 &&
        scan != kScanDefault)
        cli_out(cli, "ont auto-aging scan-interval %d\n", scan);
    if (qel_epon_onura_onu_auto_aging_get(OLT_GET_ONU_AUTO_AGING_3, &days) == 0 &&
        days != kTimeDefault)
        cli_out(cli, "ont auto-aging time %d\n", days);
    return 0;
}
