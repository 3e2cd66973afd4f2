// SLA profile commands, displays and running-configuration lines.
#include "profiles/slaProfile.h"

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "profiles/profileHelp.h"
#include "profiles/profileStore.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Lets a CLI session edit an SLA profile in a working copy and store it in one step. Entering the
// profile node creates or opens the profile, loads its block into cli->scratch and notes its
// number; the editing commands then change only that copy. Commit checks the copy, derives the
// scheduling fields and passes it to the store. The displays by number and the configuration
// writer read the store instead, and kDecls ties the command grammar to the handlers.
const char kSep[] = "=====================================================================\r\n";

// Views the session's scratch bytes as the uncommitted block. The contents mean something only
// after vty_enter_sla_profile_node has loaded them, and the static_assert stops the build if the
// block outgrows the area.
sla_profile_cfg *work(cli_context *cli) {
    static_assert(sizeof(sla_profile_cfg) <= sizeof cli->scratch);
    return reinterpret_cast<sla_profile_cfg *>(cli->scratch);
}

// Services in use: the low byte of services_num, never past the table.
uint32_t services(const sla_profile_cfg &c) {
    // A stored 0x103 counts as 3 services and a stored 12 is cut to 8, so loops bounded by this
    // function stay inside service[].
    uint32_t n = c.services_num & 0xff;
    return n > SLA_SERVICES ? SLA_SERVICES : n;
}

// Shared by the stored-profile display and the display of the working copy. Services are numbered
// from 1 on screen and from 0 in the table; with no services in use, only the cycle length and the
// count appear.
void show_data(cli_context *cli, const sla_profile_cfg &c) {
    cli_out(cli, "%s", kSep);
    cli_out(cli, "  Cycle length (TQ)                            : %d\r\n",
            static_cast<int>(c.cycle_length));
    cli_out(cli, "  Number of services                           : %d\r\n",
            static_cast<int>(c.services_num));
    for (uint32_t i = 0; i < services(c); ++i) {
        const sla_service &s = c.service[i];
        int k = static_cast<int>(i + 1);
        cli_out(cli, "  Fixed packet size of service %d (Bytes)       : %d\r\n", k,
                static_cast<int>(s.packet_size));
        cli_out(cli, "  Fixed bandwidth of  service %d (kbps)         : %d\r\n", k,
                static_cast<int>(s.fix_bw));
        cli_out(cli, "  Guaranteed bandwidth of  service %d (kbps)    : %d\r\n", k,
                static_cast<int>(s.guarantee_bw));
        cli_out(cli, "  Best effort bandwidth of service %d (kbps)    : %d\r\n", k,
                static_cast<int>(s.best_effort_bw));
        cli_out(cli, "  WRR weight of  service %d                     : %d\r\n", k,
                static_cast<int>(s.wrr_weight));
    }
}

// The editing commands change nothing while an ONU is bound to the profile.
bool editable(cli_context *cli) {
    // The query answers with a code in every case, so only "not bound" lets the edit go on. A
    // profile deleted while its node is still open gives "absent" and is refused here as well.
    app_return_code rc = gax_gpon_slaprofile_is_used(profile::node_number(cli));
    if (rc == APP_SLA_PROFILE_NOT_BOUND) return true;
    cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return false;
}

int vty_enter_sla_profile_node(cli_context *cli, int, char **argv) {
    uint16_t n = static_cast<uint16_t>(cli_arg_num(argv[0]));
    app_return_code rc = qel_epon_slaprofile_enter(&n, nullptr);
    // Both outcomes are good: 0 means the profile was just created, APP_SLA_PROFILE_EXIST that it
    // was there already.
    if (rc != 0 && rc != APP_SLA_PROFILE_EXIST) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return 0;
    }
    // The whole area is cleared, not just the block, so nothing from its earlier use stays behind.
    memset(cli->scratch, 0, sizeof cli->scratch);
    qel_epon_slaprofile_get(n, nullptr, nullptr, work(cli));
    // The editing and commit handlers take the profile number from here, not from their arguments.
    profile::set_node_number(cli, n);
    cli->node = SLA_PROFILE_MODE;
    return 0;
}

// The limits 200-16777215 stand in the grammar in kDecls; the handler itself checks only that the
// profile may be edited.
int vty_sla_profile_cycle_length(cli_context *cli, int, char **argv) {
    if (editable(cli)) work(cli)->cycle_length = cli_arg_num(argv[0]);
    return 0;
}

// Changes the count alone and leaves the service entries as they are: going from 4 to 2 and back
// to 4 brings services 3 and 4 back with their old values.
int vty_sla_profile_services_num(cli_context *cli, int, char **argv) {
    if (editable(cli)) work(cli)->services_num = cli_arg_num(argv[0]);
    return 0;
}

// Common body of the two service commands. Every check comes before the single assignment, so a
// refused command leaves the service entry as it was.
int service_config(cli_context *cli, uint32_t i, uint32_t size, uint32_t fix, uint32_t guar,
                   uint32_t be, uint32_t weight) {
    if (!editable(cli)) return 0;
    sla_profile_cfg *w = work(cli);
    // Service numbers start at 1. With services_num still 0 each number is refused, so
    // services-num has to be entered before the first service.
    if (i < 1 || i > SLA_SERVICES || i > services(*w)) {
        cli_out(cli, "ERROR: The service %d does not exist.\r\n", static_cast<int>(i));
        return 0;
    }
    // The order fix <= guarantee <= best effort is tested on the typed values. It still holds
    // after rounding, because rounding down never swaps two values: 300 and 500 both become 256.
    if (fix > guar) {
        cli_out(cli, "ERROR: The fix bandwidth can't be greater than guarante bandwidth.\r\n");
        return 0;
    }
    if (guar > be) {
        cli_out(cli,
                "ERROR: The guarante bandwidth can't be greater than best-effort bandwidth.\r\n");
        return 0;
    }
    if (fix > be) {
        cli_out(cli, "ERROR: The fix bandwidth can't be greater than best-effort bandwidth.\r\n");
        return 0;
    }
    // Clearing the low eight bits rounds down to a multiple of 256, so 1000 is stored as 768.
    // Packet size and weight are stored as typed.
    w->service[i - 1] = {size, fix & ~255u, guar & ~255u, be & ~255u, weight};
    // The granularity is 256 kbit/s: say what a typed value became.
    const struct {
        const char *what;
        uint32_t typed;
    } bw[] = {{"fix", fix}, {"guarante", guar}, {"best-effort", be}};
    // A value gets a note only if rounding changed it: 1000 is reported as 768, while 1024 passes
    // silently.
    for (const auto &b : bw)
        if (b.typed & 255u)
            cli_out(cli,
                    "Note: The %s bandwidth %u kbps is rounded down to %u kbps (a multiple of "
                    "256).\r\n",
                    b.what, b.typed, b.typed & ~255u);
    return 0;
}

int vty_sla_profile_service_config(cli_context *cli, int, char **argv) {
    return service_config(cli, cli_arg_num(argv[0]), cli_arg_num(argv[1]), cli_arg_num(argv[2]),
                          cli_arg_num(argv[3]), cli_arg_num(argv[4]), cli_arg_num(argv[5]));
}

// The literal 0 in this grammar takes no place in argv, so the bandwidths start at argv[1] and the
// packet size is passed as a constant 0.
int vty_sla_profile_service_config_fix0(cli_context *cli, int, char **argv) {
    return service_config(cli, cli_arg_num(argv[0]), 0, cli_arg_num(argv[1]), cli_arg_num(argv[2]),
                          cli_arg_num(argv[3]), cli_arg_num(argv[4]));
}

// Checks the working copy service by service, then as a whole, and derives wrr_boundary and
// sched_mode from the weights. A failed check returns before the store is called, so the stored
// profile stays as it was and the session can correct its copy.
int vty_sla_profile_commit(cli_context *cli, int, char **) {
    sla_profile_cfg *w = work(cli);
    uint32_t n = services(*w), weights = 0;
    uint64_t sum = 0;
    // Stands when the weights never reach 100, as with strict priority throughout.
    w->wrr_boundary = static_cast<uint8_t>(n);
    bool reached = false;
    for (uint32_t i = 0; i < n; ++i) {
        const sla_service &s = w->service[i];
        // A zero weight may not fall between weighted services: 60, 0, 40 fails at service 2,
        // where the sum is 60, while 60, 40, 0 passes because the sum is already 100.
        if (s.wrr_weight == 0 && weights > 0 && weights < 100) {
            cli_out(cli, "ERROR: Not support the alternate configuration of PQ and WRR.\r\n");
            return 0;
        }
        weights += s.wrr_weight;
        // Only the first service that brings the sum to 100 sets the boundary. Zero weights after
        // it keep the sum at 100 and would otherwise move the boundary along.
        if (weights == 100 && !reached) {
            w->wrr_boundary = static_cast<uint8_t>(i + 1);
            reached = true;
        }
        // Added in 64 bits so that large values cannot wrap below the limit. For example 256000 +
        // 256000 + 512000 = 1024000 is refused.
        if (uint64_t{s.fix_bw} + s.guarantee_bw + s.best_effort_bw > SLA_BW_MAX) {
            cli_out(cli, "ERROR: The total bandwidth of service %d is over 999936.\r\n",
                    static_cast<int>(i + 1));
            return 0;
        }
        // Best effort is left out of the profile total. Three services with 384000 guaranteed and
        // 384000 best effort each pass their own check at 768000, but the total of 1152000 fails
        // after the loop.
        sum += uint64_t{s.fix_bw} + s.guarantee_bw;
    }
    if (weights == 0) {
        w->sched_mode = 0;
    } else if (weights == 100) {
        // Weights 60, 40 put the boundary at 2 of 2 services and give mode 1; 60, 40, 0 leave it
        // at 2 of 3 and give mode 2.
        w->sched_mode = w->wrr_boundary == n ? 1 : 2;
    } else {
        cli_out(cli, "ERROR: The sum of WRR weight must be 0 or 100.\r\n");
        return 0;
    }
    if (sum > SLA_BW_MAX) {
        cli_out(cli, "ERROR: The Sum of fixed bandwidth and guaranteed bandwidth for this profile "
                     "is over 999936.\r\n");
        return 0;
    }
    // The store tests the binding again, since an ONU may have been bound after the last edit.
    app_return_code rc = qel_epon_slaprofile_set(profile::node_number(cli), w);
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return static_cast<int>(rc);
}

int vty_sla_profile_del_by_id(cli_context *cli, int, char **argv) {
    uint32_t n = cli_arg_num(argv[0]);
    // Tested on the full 32-bit value, because the cast below would turn 65537 into profile 1.
    if (n >= SLA_PROFILE_NUM) {
        cli_out(cli, "ERROR: The profile ID out of range.");
        return 0;
    }
    app_return_code rc = qel_epon_slaprofile_delete_by_id(static_cast<uint16_t>(n));
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

// Prints the session's working copy, uncommitted edits included, and so shows neither a name nor a
// use count.
int vty_sla_profile_show_cur(cli_context *cli, int, char **) {
    cli_out(cli, "%s", kSep);
    cli_out(cli, "  Profile-ID    : %d\r\n", profile::node_number(cli));
    show_data(cli, *work(cli));
    cli_out(cli, "%s", kSep);
    return 0;
}

int vty_sla_profile_show_by_id(cli_context *cli, int, char **argv) {
    uint32_t n = cli_arg_num(argv[0]);
    // The range test has to precede the cast, which would turn 65536 into profile 0.
    if (n >= SLA_PROFILE_NUM) {
        cli_out(cli, "ERROR: The profile ID out of range.");
        return 0;
    }
    qel_epon_slaprofile_show(cli, static_cast<uint16_t>(n));
    return 0;
}

int vty_sla_profile_show_all(cli_context *cli, int, char **) {
    qel_epon_slaprofile_show_all(cli);
    return 0;
}

int vty_sla_profile_show_bound_by_id(cli_context *cli, int, char **argv) {
    qel_epon_slaprofile_show_bound(cli, static_cast<uint16_t>(cli_arg_num(argv[0])));
    return 0;
}

// Not installed.
[[maybe_unused]] int vty_sla_profile_show_by_name(cli_context *cli, int, char **argv) {
    if (strlen(argv[0]) > PROFILE_NAME_MAX) {
        cli_out(cli, "ERROR: Profile name too long\r\n");
        return 0;
    }
    uint16_t n = 0;
    app_return_code rc = qel_epon_slaprofile_find_by_name(argv[0], &n);
    // The lookup reports a found name as APP_SLA_PROFILE_EXIST, not as 0, and n is used only in
    // that case.
    if (rc != APP_SLA_PROFILE_EXIST)
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    else
        qel_epon_slaprofile_show(cli, n);
    return 0;
}

[[maybe_unused]] int vty_sla_profile_show_bound_by_name(cli_context *cli, int, char **argv) {
    if (strlen(argv[0]) > PROFILE_NAME_MAX) {
        cli_out(cli, "ERROR: Profile name too long\r\n");
        return 0;
    }
    uint16_t n = 0;
    app_return_code rc = qel_epon_slaprofile_find_by_name(argv[0], &n);
    if (rc != APP_SLA_PROFILE_EXIST) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

[[maybe_unused]] int vty_sla_profile_del_by_name(cli_context *cli, int, char **argv) {
    if (strlen(argv[0]) > PROFILE_NAME_MAX) {
        cli_out(cli, "ERROR: Profile name too long\r\n");
        return 0;
    }
    uint16_t n = 0;
    app_return_code rc = qel_epon_slaprofile_find_by_name(argv[0], &n);
    // On a hit the lookup's code is replaced by the result of the deletion, so the line below
    // prints real failures only.
    if (rc == APP_SLA_PROFILE_EXIST) rc = qel_epon_slaprofile_delete_by_id(n);
    if (rc) cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
    return 0;
}

using namespace profile::help;
const char *const kSla = "ONT SLA profile";
const char *const kId = "Profile number 0-256";
const char *const kService = "Service number 1-8";
const char *const kBw = "Bandwidth 0-999936 kbps, rounded down to a multiple of 256";
// Each entry gives one help text per grammar word, in the same order, and argv receives just the
// values typed for the <...> places. The service command has two entries because a packet size is
// either 0 or 64-2000, which one range cannot express.
const cli_decl kDecls[] = {
    {.node = CONFIG_MODE,
     .grammar = "ont-slaprofile profile-id <0-256>",
     .handler = vty_enter_sla_profile_node,
     .help = {kSla, kProfileId, kId}},
    {.node = SLA_PROFILE_MODE,
     .grammar = "cycle-length <200-16777215>",
     .handler = vty_sla_profile_cycle_length,
     .help = {"DBA cycle length", "Cycle length 200-16777215 TQ"}},
    {.node = SLA_PROFILE_MODE,
     .grammar = "services-num <1-8>",
     .handler = vty_sla_profile_services_num,
     .help = {"Number of services", "Number of services 1-8"}},
    {.node = SLA_PROFILE_MODE,
     .grammar = "service <1-8> fix <64-2000> <0-999936> guarante <0-999936> "
                "best-effort <0-999936> wrr-weight <0-100>",
     .handler = vty_sla_profile_service_config,
     .help = {"Service settings", kService, "Fixed packet size and bandwidth",
              "Fixed packet size 64-2000 bytes", kBw, "Guaranteed bandwidth", kBw,
              "Best-effort bandwidth", kBw, "WRR weight", "WRR weight 0-100"}},
    {.node = SLA_PROFILE_MODE,
     .grammar = "service <1-8> fix 0 <0-999936> guarante <0-999936> best-effort "
                "<0-999936> wrr-weight <0-100>",
     .handler = vty_sla_profile_service_config_fix0,
     .help = {"Service settings", kService, "Fixed packet size and bandwidth",
              "No fixed packet size", kBw, "Guaranteed bandwidth", kBw, "Best-effort bandwidth",
              kBw, "WRR weight", "WRR weight 0-100"}},
    {.node = SLA_PROFILE_MODE,
     .grammar = "commit",
     .handler = vty_sla_profile_commit,
     .help = {kCommit}},
    {.node = SLA_PROFILE_MODE,
     .grammar = "no ont-slaprofile profile-id <1-256>",
     .handler = vty_sla_profile_del_by_id,
     .help = {kNo, kSla, kProfileId, "Profile number 1-256"}},
    {.node = EXEC_MODE,
     .grammar = "show ont-slaprofile current",
     .handler = vty_sla_profile_show_cur,
     .help = {kShow, kSla, kCurrent}},
    {.node = EXEC_MODE,
     .grammar = "show ont-slaprofile profile-id <0-256>",
     .handler = vty_sla_profile_show_by_id,
     .help = {kShow, kSla, kProfileId, kId}},
    {.node = EXEC_MODE,
     .grammar = "show ont-slaprofile all",
     .handler = vty_sla_profile_show_all,
     .help = {kShow, kSla, kAll}},
    {.node = EXEC_MODE,
     .grammar = "show ont-slaprofile profile-id <0-256> bound-info",
     .handler = vty_sla_profile_show_bound_by_id,
     .help = {kShow, kSla, kProfileId, kId, kBound}},
};

} // namespace

extern "C" {

void qel_epon_slaprofile_show(cli_context *cli, uint16_t number) {
    char name[PROFILE_NAME_SIZE];
    uint32_t count = 0;
    sla_profile_cfg c;
    // On failure the function leaves before name and c are printed, as they have no initial value
    // of their own.
    app_return_code rc = qel_epon_slaprofile_get(number, name, &count, &c);
    if (rc) {
        cli_out(cli, "ERROR: %s\r\n", gax_gpon_errorcode_print(rc));
        return;
    }
    profile::show_head(cli, number, name, count);
    show_data(cli, c);
    cli_out(cli, "%s", kSep);
}

void qel_epon_slaprofile_show_all(cli_context *cli) {
    int total = 0;
    for (uint16_t n = 0; n < SLA_PROFILE_NUM; ++n) {
        char name[PROFILE_NAME_SIZE];
        uint32_t count = 0;
        // A nonzero code marks an empty slot, which is skipped. The block is not asked for, since
        // a row shows only number, name and count.
        if (qel_epon_slaprofile_get(n, name, &count, nullptr)) continue;
        // total serves as the row index, starting at 0, and after the loop as the number of
        // profiles listed.
        profile::list_row(cli, total++, n, name, count);
    }
    profile::list_end(cli, total);
}

void qel_epon_slaprofile_show_bound(cli_context *, uint16_t) {}

// Writes the profiles as commands that rebuild them when replayed, and returns how many were
// written. Profile 0 exists from module init on, so it appears only when it differs from the
// defaults; other profiles appear whenever they exist.
int qel_epon_sla_profile_config_write(cli_context *cli) {
    int written = 0;
    for (uint16_t n = 0; n < SLA_PROFILE_NUM; ++n) {
        sla_profile_cfg c;
        if (qel_epon_slaprofile_get(n, nullptr, nullptr, &c) == 0 &&
            (n != 0 || qel_epon_slaprofile0_alter())) {
            cli_out(cli, "ont-slaprofile profile-id %d\n", n);
            cli_out(cli, " cycle-length %d\n", static_cast<int>(c.cycle_length));
            // The grammar accepts services-num 1-8 only, so a count of 0 is expressed by leaving
            // the line out. The count comes before the service lines because a service beyond it
            // would be refused.
            if (services(c)) {
                cli_out(cli, " services-num %d\n", static_cast<int>(services(c)));
                for (uint32_t i = 0; i < services(c); ++i) {
                    const sla_service &s = c.service[i];
                    // A packet size of 0 gives "fix 0", which the second service grammar reads
                    // back.
                    cli_out(cli, " service %d fix %d %d guarante %d best-effort %d wrr-weight %d\n",
                            static_cast<int>(i + 1), static_cast<int>(s.packet_size),
                            static_cast<int>(s.fix_bw), static_cast<int>(s.guarantee_bw),
                            static_cast<int>(s.best_effort_bw), static_cast<int>(s.wrr_weight));
                }
            }
            // Replayed settings reach the store only through this line. The scheduling mode and
            // the boundary are not written, as commit derives them again from the weights.
            cli_out(cli, " commit\n");
            cli_out(cli, "!\n");
            // A nonzero count also turns on the lone separators below: if profile 3 is the first
            // one written, slots 3 to 255 add one each, 253 in all.
            ++written;
        }
        // A lone "!" after every later slot, empty ones too, as given (ARCHITECTURE.md).
        if (written && n < SLA_PROFILE_NUM - 1) cli_out(cli, "!\n");
    }
    return written;
}

void epon_vty_sla_profile_install(lyr_ctx *lc) {
    cli_tree *t = lc->ctree;
    // The profile node gets its writer and default commands before kDecls is installed, which also
    // adds commands to the configuration and exec nodes.
    cli_install_config(t, SLA_PROFILE_MODE, qel_epon_sla_profile_config_write);
    cli_install_default(t, SLA_PROFILE_MODE);
    cli_install_decls(t, kDecls);
}

} // extern "C"
