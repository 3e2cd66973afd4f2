// Settings of a whole ONU: MAC aging, UNI isolation, ring detection, encryption, FEC, DBA queue
// thresholds and its own upstream and downstream bandwidth, in the PON interface node, by number
// in the configuration node, and the bandwidth shows of the exec node.
#include <cstring>

#include "core/eponDevError.h"
#include "driver/eponDrvProfile.h"
#include "driver/epon_drv_onu_db.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"
#include "platform/lyr/lyr_if.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"

using namespace onuvty;

namespace {

// Each width equals the length of the labels that the shows in this file print by hand, so the
// colons line up with the head: "Line profile ID" padded to 19, "Max bandwidth(kbps)" padded to
// 21. Change a label there and its width here together.
constexpr int kNarrow = 19, kWide = 21; // label widths of the two show layouts
constexpr uint32_t kQueueSetOrder = 9;  // the driver's answer to a queue set out of order
// Returned by the configuration-node forms for FEC and for both bandwidths when the setting was
// refused. The same commands in the PON interface node return 0 after printing the error, so a
// caller can tell failure by the return value only in the configuration node.
constexpr int kFlatRefused = 6;

// Only the first letter is looked at, which is enough for the enable/disable pair the forms allow.
// Any other word counts as 0, so a form with a third choice needs its own mapping, as the
// auto-shutdown handler has.
uint32_t on_of(const char *word) {
    return word[0] == 'e' ? 1 : 0;
}
// Silent on success and 0 in either case. A handler that has to report failure to its caller must
// look at rc itself.
int print_error(cli_context *cli, uint32_t rc) {
    if (rc != 0) cli_out(cli, "ERROR: %s\r\n", text_of(rc));
    return 0;
}

// The ONU's own upstream bandwidth from the given fix, assure and max ("" when not given).
dba_bw_cfg upstream_of(const char *fix, const char *assure, const char *max) {
    // Works out the type from which values were given, not from their size, and fills in a missing
    // third value for type 5. The result is not checked here; sla_upstream does that before it
    // stores anything.
    dba_bw_cfg cfg{};
    // A slot left out on the command line arrives as an empty string, so its first character tells
    // whether it was given.
    bool f = fix[0], a = assure[0], m = max[0];
    cfg.fix = f ? cli_arg_num(fix) : 0;
    cfg.assure = a ? cli_arg_num(assure) : 0;
    cfg.max = m ? cli_arg_num(max) : 0;
    if (f && (a || m)) {
        // Fix together with anything else is type 5, which needs all three values. Fix 1000 and
        // assure 2000 give max 3000; fix 1000 and max 5000 give assure 1000. At least one of
        // assure and max is present here, so at most one of the two fills below runs and neither
        // works from a value the other made up.
        cfg.type = 5;
        // Fix and assure: the least maximum the chip takes with them (it grants fix + assure
        // within the maximum). Fix and max: assure as much as fix.
        if (!m) cfg.max = cfg.fix + cfg.assure;
        if (!a) cfg.assure = cfg.fix;
    } else {
        // Without that combination: assure and max give 3, fix alone 1, assure alone 2. Type 4 is
        // what remains, max alone, and values that were not given stay 0.
        cfg.type = a && m ? 3 : f ? 1 : a ? 2 : 4;
    }
    return cfg;
}

// What the ONU is granted now (fix + assure): its own setting, else its line profile's DBA
// profile's.
uint32_t granted(uint8_t port, uint8_t onu, uint32_t &bw) {
    // bw is written only on success, so callers must check the return code before using it. The
    // ONU number goes in through the same structure that brings the answer back, and must be set
    // before the get.
    llid_bw_info info{};
    info.onu_id = onu;
    uint32_t rc = qel_epon_onucfg_ont_dba_config_get(kSlot, port, &info);
    if (rc != 0) return rc;
    // With own_dba clear, the ONU runs on its line profile, so the figure is calculated from that
    // profile and info.dba is not used.
    if (!info.own_dba) return gax_gpon_lineprofile_calculate_bw(info.line_profile_id, nullptr, &bw);
    bw = info.dba.fix + info.dba.assure;
    return 0;
}

// Stores the ONU's own upstream bandwidth when it is consistent and, if it grants more than
// now, fits the PON port's budget. 0 once stored; otherwise the refusal has been printed.
uint32_t sla_upstream(cli_context *cli, uint8_t port, uint8_t onu, const char *fix,
                      const char *assure, const char *max) {
    constexpr uint32_t kInvalid = 4, kNoBandwidth = 28;
    // The order matters: consistency first, then the budget, then the store. A refusal at either
    // check leaves the stored setting as it was, and granted must run before the store because it
    // reads the setting being replaced.
    dba_bw_cfg cfg = upstream_of(fix, assure, max);
    // A maximum alone guarantees nothing, so it takes no share of the port's budget and skips that
    // check.
    bool max_only = cfg.assure == 0 && cfg.fix == 0;
    // A maximum below fix + assure would be stored and then refused by the chip at every push.
    bool over_max = cfg.type == 5 && cfg.fix + cfg.assure > cfg.max;
    // Zero means "not given", hence the tests for non-zero before comparing. Fix 1000, assure
    // 2000, max 2500 is refused because 3000 exceeds 2500. Fix 2000 with max 3000 is refused too:
    // assure has been filled in as 2000, which makes 4000.
    if ((cfg.max != 0 && cfg.assure > cfg.max) || (cfg.assure != 0 && cfg.assure < cfg.fix) ||
        over_max) {
        print_error(cli, kInvalid);
        return kInvalid;
    }
    if (!max_only) {
        uint32_t current = 0, want = cfg.fix + cfg.assure;
        if (uint32_t rc = granted(port, onu, current)) {
            print_error(cli, rc);
            return rc;
        }
        // Only an increase has to fit. Going from 3000 to 2000, or staying at 3000, is accepted
        // without asking, so an ONU can still be lowered on a port whose budget is used up.
        if (want > current && gax_gpon_dbaprofile_onu_bw_fits(port, current, want) != 0) {
            // The port is counted from 0 inside and from 1 for the user, hence the + 1.
            cli_out(cli, "Error: port %d/%d %d has no enought bandwidth.\r\n", 0, 0, port + 1);
            return kNoBandwidth;
        }
    }
    uint32_t rc = qel_epon_onucfg_ont_dba_config_set(kSlot, port, onu, &cfg);
    print_error(cli, rc);
    return rc;
}

// A queue set of the thresholds given for queues 1-8 ("" when not given).
dba_queue_set queue_set_of(char **q) {
    // The mask keeps "given as 0" apart from "not given": q3 500 sets bit 2 and threshold[2], and
    // q3 0 sets the same bit with a threshold of 0. The range in the form, up to 65535, is what
    // makes the cast to 16 bits lossless.
    dba_queue_set set{};
    for (int i = 0; i < 8; i++) {
        if (!q[i][0]) continue;
        set.queue_mask = static_cast<uint8_t>(set.queue_mask | (1u << i));
        set.threshold[i] = static_cast<uint16_t>(cli_arg_num(q[i]));
    }
    return set;
}

// The frame line and the ONU's place, with labels `width` wide.
void show_head(cli_context *cli, int width, int port, const char *onu) {
    // The namespace must be spelled out. Inside this function the plain name finds only the
    // function itself, which takes the ONU as text, and the call with a number would not compile.
    onuvty::show_head(cli, width, port, static_cast<int>(cli_arg_num(onu)));
}

// Prints a frame under the titles and another under the values, but none above, so the caller
// prints the upper one.
void bw_columns(cli_context *cli, uint32_t fix, uint32_t assure, uint32_t max) {
    cli_out(cli, "  %-15s %-15s %-15s\r\n", "Fix(kbps)", "Assure(kbps)", "Max(kbps)");
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  %-15d %-15d %-15d\r\n", static_cast<int>(fix), static_cast<int>(assure),
            static_cast<int>(max));
    cli_out(cli, "%s", kShowFrame);
}

} // namespace

extern "C" {

int vty_interface_epon_ont_mac_aging(cli_context *cli, int, char **argv) {
    return print_rc(cli, qel_epon_onucfg_mac_aging_config(kSlot, port_of(cli), onu_of(argv[0]),
                                                          cli_arg_num(argv[1]) & 0xffff));
}
int vty_interface_epon_ont_port_isolate(cli_context *cli, int, char **argv) {
    return print_rc(cli, qel_epon_onucfg_port_isolate_config(kSlot, port_of(cli), onu_of(argv[0]),
                                                             on_of(argv[1])));
}
// The web service shows its own result for the two ring-check switches.
int vty_interface_epon_ont_ring_check_mode(cli_context *cli, int, char **argv) {
    uint32_t rc =
        qel_epon_onucfg_ring_check_config(kSlot, port_of(cli), onu_of(argv[0]), on_of(argv[1]));
    return cli->origin == CLI_ORIGIN_WEB ? 0 : print_rc(cli, rc);
}
int vty_interface_epon_ont_ring_check_auto_down_mode(cli_context *cli, int, char **argv) {
    // Three words need a full comparison: on_of would turn "no-recovery" into 0, the same as
    // "disable".
    uint32_t mode = strcmp(argv[1], "enable") == 0        ? 1
                    : strcmp(argv[1], "no-recovery") == 0 ? 2
                                                          : 0;
    uint32_t rc = qel_epon_onucfg_ring_shutdown_config(kSlot, port_of(cli), onu_of(argv[0]), mode);
    return cli->origin == CLI_ORIGIN_WEB ? 0 : print_rc(cli, rc);
}
int vty_interface_epon_ont_loopback_auto_deactivate(cli_context *cli, int, char **argv) {
    return print_rc(cli, qel_epon_onucfg_ring_deactivate_config(kSlot, port_of(cli),
                                                                onu_of(argv[0]), on_of(argv[1])));
}
int vty_interface_epon_ont_encrypt(cli_context *cli, int, char **argv) {
    return print_rc(cli, qel_epon_onucfg_encrypt_config_set(kSlot, port_of(cli), onu_of(argv[0]),
                                                            on_of(argv[1])));
}
int vty_interface_epon_ont_encrypt_clear(cli_context *cli, int, char **argv) {
    return print_restore(
        cli, qel_epon_onucfg_encrypt_config_clear(kSlot, port_of(cli), onu_of(argv[0])));
}
int vty_interface_epon_ont_fec(cli_context *cli, int, char **argv) {
    return print_rc(
        cli, qel_epon_onucfg_fec_config_set(kSlot, port_of(cli), onu_of(argv[0]), on_of(argv[1])));
}
int vty_interface_epon_ont_fec_clear(cli_context *cli, int, char **argv) {
    return print_restore(cli,
                         qel_epon_onucfg_fec_config_clear(kSlot, port_of(cli), onu_of(argv[0])));
}
// argv: ONU, queue set, then q1-q8 in slots.
int vty_interface_epon_ont_dba_threshold(cli_context *cli, int, char **argv) {
    // Skips the ONU and the queue set, so that q1 is element 0 of the array passed on.
    dba_queue_set set = queue_set_of(argv + 2);
    // The user counts queue sets from 1 to 4, the driver from 0 to 3.
    uint32_t rc = qel_epon_onucfg_dba_threshold_config_set(kSlot, port_of(cli), onu_of(argv[0]),
                                                           cli_arg_num(argv[1]) - 1, &set);
    // Sets have to be filled without gaps, so set 3 is refused while set 2 is missing. The removal
    // below gets the same code for the opposite case, which is why each handler words it itself.
    if (rc == kQueueSetOrder) {
        cli_out(cli, "Error: The previous DBA queue set does not exist.\r\n");
        return 0;
    }
    return print_rc(cli, rc);
}
int vty_interface_epon_ont_no_dba_threshold(cli_context *cli, int, char **argv) {
    // An empty mask is how a single set is removed: the same driver call as for setting, with no
    // queue in it. Sets must go from the last one down, since one that still has a successor is
    // refused.
    dba_queue_set none{};
    uint32_t rc = qel_epon_onucfg_dba_threshold_config_set(kSlot, port_of(cli), onu_of(argv[0]),
                                                           cli_arg_num(argv[1]) - 1, &none);
    if (rc == kQueueSetOrder) {
        cli_out(cli, "Error: The next DBA queue set already exists.\r\n");
        return 0;
    }
    return print_rc(cli, rc);
}
int vty_interface_epon_ont_dba_threshold_clear(cli_context *cli, int, char **argv) {
    return print_restore(
        cli, qel_epon_onucfg_dba_threshold_config_clear(kSlot, port_of(cli), onu_of(argv[0])));
}
int vty_interface_epon_ont_sla_ds(cli_context *cli, int, char **argv) {
    return print_error(cli, qel_epon_onucfg_ont_dn_bw_config(kSlot, port_of(cli), onu_of(argv[0]),
                                                             cli_arg_num(argv[1])));
}
int vty_interface_epon_ont_sla_ds_clear(cli_context *cli, int, char **argv) {
    uint32_t rc = qel_epon_onucfg_ont_dn_bw_config_clear(kSlot, port_of(cli), onu_of(argv[0]));
    // Exactly one message appears: the restore text on success, or the error from print_error,
    // which prints nothing for 0.
    if (rc == 0) cli_out(cli, "%s", kRestore);
    return print_error(cli, rc);
}
// argv: ONU, then fix, assure and max in slots.
int vty_interface_epon_ont_sla_up(cli_context *cli, int, char **argv) {
    // The result can be dropped because sla_upstream has already printed any refusal.
    sla_upstream(cli, port_of(cli), onu_of(argv[0]), argv[1], argv[2], argv[3]);
    return 0;
}
int vty_interface_epon_ont_sla_up_clear(cli_context *cli, int, char **argv) {
    uint32_t rc = qel_epon_onucfg_ont_dba_config_clear(kSlot, port_of(cli), onu_of(argv[0]));
    if (rc == 0) cli_out(cli, "%s", kRestore);
    return print_error(cli, rc);
}

int vty_interface_epon_ont_sla_up_show(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    // One interface name gives two values: port goes to the driver calls, number into the printed
    // head.
    if (!show_port(cli, argv[0], port, number)) return 1;
    llid_bw_info info{};
    info.onu_id = onu_of(argv[1]);
    uint32_t rc = qel_epon_onucfg_ont_dba_config_get(kSlot, port, &info);
    if (rc != 0) return print_error(cli, rc);
    // The ONU's own setting wins and is shown without any profile lines. Otherwise the values come
    // from the DBA profile that its line profile names.
    if (info.own_dba) {
        show_head(cli, kNarrow, number, argv[1]);
        cli_out(cli, "%s", kShowFrame);
        bw_columns(cli, info.dba.fix, info.dba.assure, info.dba.max);
        return 0;
    }
    char line_name[17] = {}, dba_name[17] = {};
    line_profile_cfg line{};
    dba_bw_cfg dba{};
    // The DBA profile's ID is known only once the line profile has been read. Both reads come
    // before any printing, so a failure shows just the error and no half-finished table.
    rc = gax_gpon_lineprofile_get(info.line_profile_id, line_name, nullptr, &line);
    if (rc == 0) rc = gax_gpon_dbaprofile_get(line.dba_profile_id, dba_name, nullptr, &dba);
    if (rc != 0) return print_error(cli, rc);
    show_head(cli, kNarrow, number, argv[1]);
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  Line profile ID    : %d\r\n", info.line_profile_id);
    cli_out(cli, "  Line profile Name  : %s\r\n", line_name);
    cli_out(cli, "%s", kShowFrame);
    cli_out(cli, "  DBA profile ID     : %d\r\n", line.dba_profile_id);
    cli_out(cli, "  DBA profile Name   : %s\r\n", dba_name);
    cli_out(cli, "%s", kShowFrame);
    bw_columns(cli, dba.fix, dba.assure, dba.max);
    return 0;
}

int vty_interface_epon_ont_sla_ds_show(cli_context *cli, int, char **argv) {
    uint8_t port;
    int number;
    if (!show_port(cli, argv[0], port, number)) return 1;
    uint8_t onu = onu_of(argv[1]);
    uint32_t kbps = 0;
    uint32_t rc = qel_epon_onucfg_ont_dn_bw_config_get(kSlot, port, onu, &kbps);
    if (rc == 0) {
        show_head(cli, kWide, number, argv[1]);
        // The asterisk marks a value set on the ONU itself; the profile branch further down prints
        // none. A stored 0 is shown as dashes, not as a bandwidth of 0.
        if (kbps == 0)
            cli_out(cli, "  Max bandwidth(kbps)  : -- *\r\n");
        else
            cli_out(cli, "  Max bandwidth(kbps)  : %d *\r\n", static_cast<int>(kbps));
        cli_out(cli, "%s", kShowFrame);
        return 0;
    }
    constexpr uint32_t kNotOwn = 10;
    // This one code means that the ONU has no downstream value of its own and leads on to its
    // profile. Every other code is a real failure and ends the show.
    if (rc != kNotOwn) return print_error(cli, rc);
    // No value of its own: the downstream traffic profile of its line profile.
    onu_auth_profile_ids ids{};
    rc = qel_epon_onucfg_get_profile_info(kSlot, port, onu, &ids.line_profile_id);
    if (rc != 0) return print_rc(cli, rc);
    line_profile_cfg line{};
    rc = gax_gpon_lineprofile_get(ids.line_profile_id, nullptr, nullptr, &line);
    if (rc != 0) return print_error(cli, rc);
    show_head(cli, kWide, number, argv[1]);
    // ID 0 means that the line profile names no traffic profile.
    if (line.traffic_profile_id == 0)
        cli_out(cli, "  Traffic CAR ID       : --\r\n");
    else
        cli_out(cli, "  Traffic CAR ID       : %d\r\n", line.traffic_profile_id);
    cli_out(cli, "%s", kShowFrame);
    return 0;
}

} // extern "C"

namespace {

// The forms by number in the configuration node: argv[0] the PON port, argv[1] the ONU.

int flat_mac_aging(cli_context *cli, int, char **argv) {
    // flat_onu takes the port and the ONU from argv[0] and argv[1], so the setting's own arguments
    // start at argv[2], one place later than in the interface node's handlers.
    FlatOnu f = flat_onu(argv);
    return print_rc(
        cli, qel_epon_onucfg_mac_aging_config(kSlot, f.port, f.onu, cli_arg_num(argv[2]) & 0xffff));
}
int flat_encrypt(cli_context *cli, int, char **argv) {
    FlatOnu f = flat_onu(argv);
    return print_rc(cli, qel_epon_onucfg_encrypt_config_set(kSlot, f.port, f.onu, on_of(argv[2])));
}
int flat_fec(cli_context *cli, int, char **argv) {
    FlatOnu f = flat_onu(argv);
    uint32_t rc = qel_epon_onucfg_fec_config_set(kSlot, f.port, f.onu, on_of(argv[2]));
    print_rc(cli, rc);
    return rc == 0 ? 0 : kFlatRefused;
}
int flat_sla_ds(cli_context *cli, int, char **argv) {
    FlatOnu f = flat_onu(argv);
    uint32_t rc = qel_epon_onucfg_ont_dn_bw_config(kSlot, f.port, f.onu, cli_arg_num(argv[2]));
    print_error(cli, rc);
    return rc == 0 ? 0 : kFlatRefused;
}
// argv[2..4]: fix, assure and max in slots.
int flat_sla_up(cli_context *cli, int, char **argv) {
    FlatOnu f = flat_onu(argv);
    // Shares checks, messages and storing with the interface node's form; only the return value
    // differs.
    return sla_upstream(cli, f.port, f.onu, argv[2], argv[3], argv[4]) == 0 ? 0 : kFlatRefused;
}

constexpr int N = INTERFACE_EPON_MODE;
constexpr int C = CONFIG_MODE;
constexpr int E = EXEC_MODE;
constexpr int kSlots = CLI_GROUP_SLOTS;

// Joined to the next literal by the compiler, so the trailing space is needed to keep the words
// apart. Its two ranges supply argv[0] and argv[1], which flat_onu reads.
#define FLAT "epon port <1-8> onu <1-64> "
// The order q1 to q8 must stay: queue_set_of knows a queue only by its position in the slots, not
// by its word.
#define QUEUES                                                                                     \
    "{q1 <0-65535>|q2 <0-65535>|q3 <0-65535>|q4 <0-65535>|q5 <0-65535>|q6 <0-65535>|q7 "           \
    "<0-65535>|q8 <0-65535>}"

// The last field is kSlots for the forms with optional parts in braces. Each part then keeps a
// fixed place in argv and is empty when left out: "ont sla 5 upstream max 2000" arrives as "5",
// "", "", "2000". Without it the handlers, which index argv by position, would read the wrong
// values. Reordering the parts in a form means changing its handler too.
const cli_decl kForms[] = {
    {N, "ont port-isolate <1-64> (disable|enable)", vty_interface_epon_ont_port_isolate, 0},
    {N, "ont ring check <1-64> (disable|enable)", vty_interface_epon_ont_ring_check_mode, 0},
    {N, "ont ring check <1-64> auto-shutdown (disable|enable|no-recovery)",
     vty_interface_epon_ont_ring_check_auto_down_mode, 0},
    {N, "ont ring check <1-64> auto-deactivate (enable | disable) ",
     vty_interface_epon_ont_loopback_auto_deactivate, 0},
    {N, "ont sla <1-64> upstream {fix <1-1000000> | assure <1-1000000> | max <512-1000000>}",
     vty_interface_epon_ont_sla_up, kSlots},
    {N, "no ont sla <1-64> upstream", vty_interface_epon_ont_sla_up_clear, 0},
    {N, "ont sla <1-64> downstream max <64-1000000>", vty_interface_epon_ont_sla_ds, 0},
    {N, "no ont sla <1-64> downstream", vty_interface_epon_ont_sla_ds_clear, 0},
    {N, "ont fec <1-64> (disable|enable)", vty_interface_epon_ont_fec, 0},
    {N, "no ont fec <1-64>", vty_interface_epon_ont_fec_clear, 0},
    {N, "ont dba-threshold <1-64> <1-4> " QUEUES, vty_interface_epon_ont_dba_threshold, kSlots},
    {N, "no ont dba-threshold <1-64> <1-4>", vty_interface_epon_ont_no_dba_threshold, 0},
    {N, "no ont dba-threshold <1-64>", vty_interface_epon_ont_dba_threshold_clear, 0},
    {N, "ont encrypt <1-64> (disable|enable)", vty_interface_epon_ont_encrypt, 0},
    {N, "no ont encrypt <1-64>", vty_interface_epon_ont_encrypt_clear, 0},
    {N, "ont mac-aging <1-64> aging-time <0-36000>", vty_interface_epon_ont_mac_aging, 0},
    {E, "show ont sla IFNAME <1-64> upstream", vty_interface_epon_ont_sla_up_show, 0},
    {E, "show ont sla IFNAME <1-64> downstream", vty_interface_epon_ont_sla_ds_show, 0},
    {C, FLAT "sla upstream {fix <1-1000000> | assure <1-1000000> | max <512-1000000>}", flat_sla_up,
     kSlots},
    {C, FLAT "sla downstream max <64-1000000>", flat_sla_ds, 0},
    {C, FLAT "fec (disable|enable)", flat_fec, 0},
    {C, FLAT "encrypt (disable|enable)", flat_encrypt, 0},
    {C, FLAT "mac-aging aging-time <0-36000>", flat_mac_aging, 0},
};

#undef FLAT
#undef QUEUES

// Looked up by the word as written in the forms, so a range changed there needs the same change
// here. One entry serves every form that uses the word: "<1-1000000>" covers both fix and assure.
// The pair of null pointers ends the table.
const cli_word_text kHelp[] = {{"epon", "EPON configuration"},
                               {"<1-8>", "PON port number, 1-8"},
                               {"onu", "ONU commands"},
                               {"port-isolate", "Isolation between the ONT's ports"},
                               {"ring", "Loop detection"},
                               {"check", "Detect loops on the ONT's ports"},
                               {"auto-shutdown", "Shut a looped port down"},
                               {"no-recovery", "Shut it down and keep it down"},
                               {"auto-deactivate", "Deactivate a looped ONT"},
                               {"sla", "Bandwidth of the ONT"},
                               {"upstream", "Upstream bandwidth"},
                               {"downstream", "Downstream bandwidth"},
                               {"fix", "Fixed bandwidth"},
                               {"<1-1000000>", "Bandwidth in kbit/s, 1-1000000"},
                               {"assure", "Assured bandwidth"},
                               {"max", "Largest bandwidth"},
                               {"<512-1000000>", "Bandwidth in kbit/s, 512-1000000"},
                               {"<64-1000000>", "Bandwidth in kbit/s, 64-1000000"},
                               {"fec", "Forward error correction"},
                               {"dba-threshold", "Report thresholds of the upstream queues"},
                               {"<1-4>", "Queue set, 1-4"},
                               {"q1", "Queue 1"},
                               {"q2", "Queue 2"},
                               {"q3", "Queue 3"},
                               {"q4", "Queue 4"},
                               {"q5", "Queue 5"},
                               {"q6", "Queue 6"},
                               {"q7", "Queue 7"},
                               {"q8", "Queue 8"},
                               {"<0-65535>", "Threshold, 0-65535"},
                               {"encrypt", "Link encryption"},
                               {"mac-aging", "Aging of learned MAC addresses"},
                               {"aging-time", "Aging time"},
                               {"<0-36000>", "Seconds, 0-36000"},
                               {nullptr, nullptr}};

} // namespace

// The two tables are local to this file and reach the rest of the program through this object, so
// a new command needs only a handler, a row in kForms and help for any new word.
const OnuFormSet onuvty::kWideFormSet = form_set(kForms, kHelp);
