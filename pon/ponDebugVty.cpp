// Debug switches: the daemon's pon_debug bits, the driver's debug filter, the OAM stack's
// packet selector and the log facility's module switches.
#include <crypt.h>

#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <memory>

#include "core/eponDevError.h"
#include "core/log.h"
#include "core/ponDaemon.h"
#include "driver/eponDrv.h"
#include "pon/ponVty.h"
#include "pon/ponVtyInternal.h"
#include "pon/poncfg.h"

namespace {

// Stands for "all" in the chip, PON, LLID and ONU fields. It lies above every index the grammars
// here accept, the largest being 63, so it cannot be mistaken for a real one.
constexpr uint8_t kAny = 255;
constexpr size_t kAccessCodeLen = 8;

// Reads an argument past argc, or a null one, as the empty string, so the group handlers can test
// and convert a slot without checking bounds first.
const char *arg(int argc, char **argv, int i) {
    return i < argc && argv[i] ? argv[i] : "";
}

bool given(int argc, char **argv, int i) {
    return arg(argc, argv, i)[0] != '\0';
}

// Tests only the first letter, which is enough because the grammars allow just a number or "all"
// in these places: "all" gives 255, "12" gives 12.
uint8_t id_of(const char *word) {
    if (word[0] == 'a') return kAny;
    return static_cast<uint8_t>(cli_arg_num(word));
}

// Prints nothing when rc is 0. The handlers return 0 to the CLI either way, so a failed call shows
// up only as this text.
void print_failure(cli_context *cli, uint32_t rc) {
    if (rc != 0) cli_out(cli, "%s", gax_gpon_errorcode_print(rc));
}

// One entry per member value of the group, "" when the member is absent: sys; the chip of dev;
// chip and PON of pon; chip, PON and LLID of llid; port and ONU of onu.
int cmd_drv_debug(cli_context *cli, int argc, char **argv) {
    // Starts zeroed, so a kind that is not named keeps its bit in kinds and its on flag clear. The
    // ifs below are independent of each other, and several members can fill one filter.
    drv_debug_filter f{};
    if (given(argc, argv, 0)) {
        f.kinds |= DRV_DEBUG_SYSTEM;
        f.sys_on = 1;
    }
    if (given(argc, argv, 1)) {
        f.kinds |= DRV_DEBUG_CHIP;
        f.dev_on = 1;
        f.dev_id = id_of(argv[1]);
    }
    // Slot numbers follow the order of values in the grammar: 0 for sys, 1 for dev, 2 and 3 for
    // pon, 4 to 6 for llid, 7 and 8 for onu. For example "drv debug pon 2 all" puts "2" in slot 2
    // and "all" in slot 3, giving pon_dev_id 2 and pon_id 255. Adding a value to the grammar
    // shifts all the later slots.
    if (given(argc, argv, 2)) {
        f.kinds |= DRV_DEBUG_PON;
        f.pon_on = 1;
        f.pon_dev_id = id_of(argv[2]);
        f.pon_id = id_of(arg(argc, argv, 3));
    }
    if (given(argc, argv, 4)) {
        f.kinds |= DRV_DEBUG_LLID;
        f.llid_on = 1;
        f.llid_dev_id = id_of(argv[4]);
        f.llid_pon_id = id_of(arg(argc, argv, 5));
        f.llid = id_of(arg(argc, argv, 6));
    }
    if (given(argc, argv, 7)) {
        f.kinds |= DRV_DEBUG_ONU;
        f.onu_on = 1;
        f.onu_port_id = id_of(argv[7]);
        f.onu_id = id_of(arg(argc, argv, 8));
    }
    print_failure(cli, qel_epon_poncfg_drv_debug_info_set(0, &f));
    return 0;
}

// The presence of sys, dev, pon, llid, onu and all; the kinds named are switched off.
int cmd_no_drv_debug(cli_context *cli, int argc, char **argv) {
    // Has the same order as the members of the "no drv debug" grammar, since slot i selects
    // kinds[i].
    static const uint8_t kinds[] = {DRV_DEBUG_SYSTEM, DRV_DEBUG_CHIP, DRV_DEBUG_PON, DRV_DEBUG_LLID,
                                    DRV_DEBUG_ONU};
    // Only kinds is filled in. The on flags stay 0, and that is what makes this call switch the
    // named kinds off.
    drv_debug_filter f{};
    for (int i = 0; i < 5; i++)
        if (given(argc, argv, i)) f.kinds |= kinds[i];
    // Replaces whatever the loop collected, so "all" wins over any single members given with it.
    if (given(argc, argv, 5)) f.kinds = 31;
    print_failure(cli, qel_epon_poncfg_drv_debug_info_set(0, &f));
    return 0;
}

// Shared by all the "oam debug" forms. argv holds only the values, not the fixed words, so chip
// and PON are at 0 and 1 in each form; the caller supplies the rest.
int oam_select(cli_context *cli, char **argv, uint8_t llid, uint8_t console, uint8_t detail) {
    oam_debug_info sel{};
    sel.enable = 1;
    sel.chip = static_cast<uint8_t>(cli_arg_num(argv[0]));
    sel.pon = static_cast<uint8_t>(cli_arg_num(argv[1]));
    sel.llid = llid;
    sel.console = console;
    sel.detail = detail;
    print_failure(cli, qel_epon_poncfg_oam_debug_info_set(&sel));
    return 0;
}

// Valid only for the forms with a numeric LLID; the "all" forms pass kAny instead and do not read
// argv[2].
uint8_t llid_arg(char **argv) {
    return static_cast<uint8_t>(cli_arg_num(argv[2]));
}

int cmd_oam_llid(cli_context *cli, int, char **argv) {
    return oam_select(cli, argv, llid_arg(argv), 0, 0);
}
int cmd_oam_llid_console(cli_context *cli, int, char **argv) {
    return oam_select(cli, argv, llid_arg(argv), 1, 0);
}
// Detail is requested together with console output, as the grammar offers "detail" only after
// "console".
int cmd_oam_llid_detail(cli_context *cli, int, char **argv) {
    return oam_select(cli, argv, llid_arg(argv), 1, 1);
}
int cmd_oam_all(cli_context *cli, int, char **argv) {
    return oam_select(cli, argv, kAny, 0, 0);
}
int cmd_oam_all_console(cli_context *cli, int, char **argv) {
    return oam_select(cli, argv, kAny, 1, 0);
}
int cmd_no_oam(cli_context *cli, int, char **) {
    // An all-zero selector has enable at 0, which turns the selection off without naming a chip,
    // PON or LLID.
    oam_debug_info sel{};
    print_failure(cli, qel_epon_poncfg_oam_debug_info_set(&sel));
    return 0;
}

// The bit is a template parameter, so each switch gets its own plain function that fits the
// handler field of the table. Other bits of pon_debug are kept.
template <uint32_t Bit> int cmd_debug_on(cli_context *, int, char **) {
    pon_debug |= Bit;
    return 0;
}
template <uint32_t Bit> int cmd_debug_off(cli_context *, int, char **) {
    pon_debug &= ~Bit;
    return 0;
}

// The position in names is the module id handed to the log facility, so the order must not change:
// "oam" gives 2, "snmp" gives 8. The command grammar lists the words in another order, which does
// not matter here. A word that is not found gives 9, one past the last id.
int log_module_of(const char *word) {
    static const char *const names[] = {"driver", "hwal",   "oam",     "onura", "profile",
                                        "onucfg", "poncfg", "devctrl", "snmp"};
    for (int i = 0; i < 9; i++)
        if (strcmp(word, names[i]) == 0) return i;
    return 9;
}

int cmd_debugging(cli_context *, int, char **argv) {
    if (strcmp(argv[0], "all") == 0)
        for (int id = 0; id <= 7; id++) qellog_debug_mod_enable(id, 1);
    else
        qellog_debug_mod_enable(log_module_of(argv[0]), 1);
    return 0;
}

int cmd_no_debugging(cli_context *, int, char **argv) {
    if (strcmp(argv[0], "all") == 0)
        for (int id = 0; id <= 8; id++) qellog_debug_mod_enable(id, 0);
    else
        qellog_debug_mod_enable(log_module_of(argv[0]), 0);
    return 0;
}

// Each help list follows its grammar word by word, values included. The two commands with a braced
// group need CLI_GROUP_SLOTS, because their handlers find a member by its fixed position in argv.
const cli_decl kSelectorDecls[] = {
    {.node = EXEC_MODE,
     .grammar = "drv debug {sys | dev (<0-9> | all) | pon <0-9> (<0-3> | all) | llid "
                "<0-9> <0-3> (<0-63> | all) | onu <0-39> (<0-63> | all)}",
     .handler = cmd_drv_debug,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {"Driver", "Debugging functions", "System", "Chip", "Chip index", "All chips",
              "PON port", "Chip index", "PON index", "All PON ports of the chip", "LLID",
              "Chip index", "PON index", "LLID", "All LLIDs of the PON", "ONT", "PON port id",
              "ONT id", "All ONTs of the port"}},
    {.node = EXEC_MODE,
     .grammar = "no drv debug {sys | dev | pon | llid | onu | all}",
     .handler = cmd_no_drv_debug,
     .group_layout = CLI_GROUP_SLOTS,
     .help = {"Negate a command or set its defaults", "Driver", "Debugging functions", "System",
              "Chip", "PON port", "LLID", "ONT", "All kinds"}},
    {.node = EXEC_MODE,
     .grammar = "oam debug llid <0-9> <0-3> <0-63>",
     .handler = cmd_oam_llid,
     .help = {"OAM", "Debugging functions", "One LLID", "Chip index", "PON index", "LLID"}},
    {.node = EXEC_MODE,
     .grammar = "oam debug llid <0-9> <0-3> <0-63> console",
     .handler = cmd_oam_llid_console,
     .help = {"OAM", "Debugging functions", "One LLID", "Chip index", "PON index", "LLID",
              "Dump frames on the console"}},
    {.node = EXEC_MODE,
     .grammar = "oam debug llid <0-9> <0-3> <0-63> console detail",
     .handler = cmd_oam_llid_detail,
     .help = {"OAM", "Debugging functions", "One LLID", "Chip index", "PON index", "LLID",
              "Dump frames on the console", "With details"}},
    {.node = EXEC_MODE,
     .grammar = "oam debug llid <0-9> <0-3> all",
     .handler = cmd_oam_all,
     .help = {"OAM", "Debugging functions", "One LLID", "Chip index", "PON index",
              "All LLIDs of the PON"}},
    {.node = EXEC_MODE,
     .grammar = "oam debug llid <0-9> <0-3> all console",
     .handler = cmd_oam_all_console,
     .help = {"OAM", "Debugging functions", "One LLID", "Chip index", "PON index",
              "All LLIDs of the PON", "Dump frames on the console"}},
    {.node = EXEC_MODE,
     .grammar = "no oam debug",
     .handler = cmd_no_oam,
     .help = {"Negate a command or set its defaults", "OAM", "Debugging functions"}},
};

// The console forms add their words to the shorter ones; each form has its own array, one text
// per word.
#define OAM_LLID_HELP "OAM", "Debugging functions", "One LLID", "Chip index", "PON index"

#undef OAM_LLID_HELP

// Each bit has an on and an off entry built from the same template argument. Unlike the selector
// commands, these set a privilege level explicitly.
const cli_decl kDebugDecls[] = {
    {.node = EXEC_MODE,
     .grammar = "debug oam packet",
     .handler = cmd_debug_on<PON_DEBUG_OAM_PACKET>,
     .privilege = CLI_PRIVILEGE_MAX,
     .help = {"Debugging functions", "OAM", "OAM packets"}},
    {.node = EXEC_MODE,
     .grammar = "no debug oam packet",
     .handler = cmd_debug_off<PON_DEBUG_OAM_PACKET>,
     .privilege = CLI_PRIVILEGE_MAX,
     .help = {"Negate a command or set its defaults", "Debugging functions", "OAM", "OAM packets"}},
    {.node = EXEC_MODE,
     .grammar = "debug pon event",
     .handler = cmd_debug_on<PON_DEBUG_EVENT>,
     .privilege = CLI_PRIVILEGE_MAX,
     .help = {"Debugging functions", "PON", "PON events"}},
    {.node = EXEC_MODE,
     .grammar = "no debug pon event",
     .handler = cmd_debug_off<PON_DEBUG_EVENT>,
     .privilege = CLI_PRIVILEGE_MAX,
     .help = {"Negate a command or set its defaults", "Debugging functions", "PON", "PON events"}},
    {.node = EXEC_MODE,
     .grammar = "debug pon alarm",
     .handler = cmd_debug_on<PON_DEBUG_ALARM>,
     .privilege = CLI_PRIVILEGE_MAX,
     .help = {"Debugging functions", "PON", "PON alarms"}},
    {.node = EXEC_MODE,
     .grammar = "no debug pon alarm",
     .handler = cmd_debug_off<PON_DEBUG_ALARM>,
     .privilege = CLI_PRIVILEGE_MAX,
     .help = {"Negate a command or set its defaults", "Debugging functions", "PON", "PON alarms"}},
};

// Holds a text for each of the two fixed words, then a null pointer that ends the list.
const char *debugging_help[] = {"Log debugging switches", "EPON modules", nullptr};
const char *no_debugging_help[] = {"Negate a command or set its defaults", "Log debugging switches",
                                   "EPON modules", nullptr};

} // namespace

void epon_vty_debug_selector_install(cli_tree *t) {
    cli_install_decls(t, kSelectorDecls);
}

// Accepts a code of exactly eight decimal digits whose crypt hash equals the one in the
// environment. With the variable unset or empty, every code is refused.
bool epon_debug_access_code_ok(const char *word) {
    const char *hash = getenv("PON_DEBUG_CODE_HASH");
    if (!hash || !*hash || !word || strlen(word) != kAccessCodeLen) return false;
    for (size_t i = 0; i < kAccessCodeLen; i++)
        if (!isdigit(static_cast<unsigned char>(word[i]))) return false;
    // Kept on the heap because crypt_data is a large structure, and released on every return path.
    auto data = std::make_unique<crypt_data>();
    memset(data.get(), 0, sizeof(crypt_data));
    // The stored hash doubles as the setting, so the word is hashed with the same method and salt.
    // Failure is reported as a null pointer or a string starting with '*', depending on the
    // library.
    const char *h = crypt_r(word, hash, data.get());
    if (!h || h[0] == '*') return false;
    size_t n = strlen(hash);
    // Equal lengths are required before the loop below, which indexes both strings up to n.
    if (strlen(h) != n) return false;
    unsigned char diff = 0;
    // Collects the differences of all bytes instead of stopping at the first, so the running time
    // does not reveal how much of the hash matched.
    for (size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(h[i] ^ hash[i]);
    return diff == 0;
}

extern "C" {

cli_command debugging_epon_cmd = {
    "debugging epon (all|snmp|devctrl|onucfg|onura|poncfg|profile|driver|hwal|oam)",
    cmd_debugging,
    debugging_help,
    0,
    0,
    0};
cli_command no_debugging_epon_cmd = {
    "no debugging epon (all|snmp|devctrl|onucfg|onura|poncfg|profile|driver|hwal|oam)",
    cmd_no_debugging,
    no_debugging_help,
    0,
    0,
    0};

// Writes the line in the form the "debug pon alarm" command accepts, so reading the configuration
// back sets the bit again. The other pon_debug bits produce no output here.
int vty_epon_debug_config_write(cli_context *cli) {
    if (pon_debug & PON_DEBUG_ALARM) cli_out(cli, "debug pon alarm\r\n");
    return 0;
}

// Installs the pon_debug switches and their configuration writer, and does nothing without a
// context or a command tree. The driver and OAM selector commands are installed separately,
// through epon_vty_debug_selector_install.
void pon_debug_init(lyr_ctx *lc) {
    cli_tree *t = lc ? lc->ctree : nullptr;
    if (!t) return;
    cli_install_config(t, EXEC_MODE, vty_epon_debug_config_write);
    cli_install_decls(t, kDebugDecls);
}

} // extern "C"
