// The web data service's dispatch: each request code runs the CLI command that an operator would
// type, in the node where it lives, so the web gets the same grammar, range checks and handlers
// as the vty; the profile writes that have no single command edit the profile stores after the
// same range checks.
#include "mgmt/pon_web.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/lyr/log_services.h"
#include "platform/lyr/lyr_if.h"
#include "platform/lyr/lyr_sys.h"
#include "pon/ponVty.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/srvProfile.h"

namespace {

// Turns a web request code and its string arguments into a CLI operation and reports the result
// through web_service_finish. The entry point gathers the arguments into a Request, and dispatch
// looks the code up in the show table, then the command table, then a switch. Command templates
// are filled in and run by cli_execute, while profile edits check the numbers, read the stored
// configuration, change it and write it back. The operations share one CLI context, whose node,
// index and origin must be set before the command that depends on them.
constexpr int kArgs = 9; // the dispatch reads arguments 0-8
// A command result that status_of turns into 0, so setting a value that is already in place counts
// as success for the web.
constexpr int kValueUnchanged = 8;
// Shares its value with the plain -1 that ring_all and the image load return, so the number alone
// does not identify a missing interface.
constexpr int kNoInterface = -1;
// A request code the service does not serve: apart from every operation's own results.
constexpr int kUnknownCode = -9;

// Indexed by port from 0. Each flag holds the state last applied to all ONUs of that port by code
// 673 or 674, and starts at 0 when the process does.
int g_ring_check_all[8];
int g_ring_auto_down_all[8];

// Everything an operation needs, passed by reference down the call chain. The argument pointers
// come from web_request_arg and are not freed here.
struct Request {
    lyr_ctx *lc;
    cli_context *cli;
    const char *a[kArgs];
};

// One word of a command line: what an operator could type as a single word.
bool is_word(const char *s) {
    // Templates rely on this check: an argument with a space inside would become two words and
    // change the meaning of the command, and an empty one would drop out of it.
    if (!s || !*s) return false;
    // Bytes are read as unsigned so that those above 0x7f, as in UTF-8 names, pass; as signed
    // characters they would be negative and fail the comparison with the space.
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p)
        if (*p <= ' ' || *p == 0x7f) return false;
    return true;
}

// A decimal number within [lo, hi].
bool number(const char *s, long lo, long hi, long *out) {
    if (!s || !*s) return false;
    char *end = nullptr;
    long v = strtol(s, &end, 10);
    // The whole string must be consumed, so "12x" and "abc" both fail. On overflow strtol returns
    // the largest or smallest long, which lies outside the ranges used here. *out is written only
    // on success.
    if (*end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

int status_of(int rc) {
    return rc == kValueUnchanged ? 0 : rc;
}

// Expands %0-%8 in tmpl with the request's arguments; false when one is not a single word.
bool expand(const Request &r, const char *tmpl, std::string &line) {
    // With "5" and "enable" as arguments 1 and 2, "ont fec %1 %2" becomes "ont fec 5 enable".
    // After a failure the line is left half built, so callers must not run it.
    line.clear();
    for (const char *p = tmpl; *p; ++p) {
        // A placeholder is one digit, and its range matches the kArgs entries of the request. A
        // percent sign followed by anything else is copied as it stands.
        if (p[0] == '%' && p[1] >= '0' && p[1] <= '8') {
            const char *v = r.a[p[1] - '0'];
            if (!is_word(v)) return false;
            line += v;
            ++p;
        } else {
            line += *p;
        }
    }
    return true;
}

int run_line(const Request &r, int node, const std::string &line) {
    // The node selects which commands the parser knows, so it is set before every run. It is not
    // restored afterwards; do not rely on the value a previous operation left.
    r.cli->node = node;
    return cli_execute(r.cli, line.c_str());
}

// Installs the PON interface named by argument 0; false when there is none of that name.
bool install_interface(const Request &r) {
    char name[INTERFACE_NAMSIZ + 1];
    memset(name, 0, sizeof name);
    // The copy is one byte shorter than the cleared buffer, so the name is always terminated; a
    // longer one is cut off.
    strncpy(name, r.a[0], sizeof name - 1);
    interface *ifp = r.lc->ifg ? ifg_get_by_name(r.lc->ifg, name) : nullptr;
    // The index range keeps other kinds of interface out and also guarantees that the subtraction
    // in installed_port cannot go below 0.
    if (!ifp || ifp->ifindex < EPON_PON_IFINDEX_FIRST || ifp->ifindex > EPON_PON_IFINDEX_LAST)
        return false;
    // Interface commands find their target through this pointer. When the function returns false
    // the old pointer is still in place, so the caller must stop.
    r.cli->index = ifp;
    return true;
}

// Valid only after install_interface has returned true; the first PON interface gives 0.
uint8_t installed_port(const Request &r) {
    auto *ifp = static_cast<interface *>(r.cli->index);
    return static_cast<uint8_t>(ifp->ifindex - EPON_PON_IFINDEX_FIRST);
}

// A command of the interface node; the status is the command's result.
int if_command(const Request &r, const char *tmpl) {
    // The interface is checked before the arguments, so a request with both wrong reports the
    // missing interface.
    if (!install_interface(r)) return kNoInterface;
    std::string line;
    if (!expand(r, tmpl, line)) return CLI_ERR_INVALID;
    return run_line(r, INTERFACE_EPON_MODE, line);
}

int node_command(const Request &r, int node, const char *tmpl) {
    std::string line;
    if (!expand(r, tmpl, line)) return CLI_ERR_INVALID;
    return run_line(r, node, line);
}

// 673 and 674: the command for every ONU number, then the port's all-ONU flag. The interface is
// looked up again for each command: one that waits lets other handlers run, and one of them may
// delete it.
int ring_all(const Request &r, const char *middle, int *flags) {
    if (strcmp(r.a[2], "all") != 0) return -1;
    if (!install_interface(r)) return kNoInterface;
    // The word is appended to the line directly, without expand, so it needs the same check here.
    if (!is_word(r.a[1])) return CLI_ERR_INVALID;
    for (int onu = 1; onu <= 64; ++onu) {
        if (!install_interface(r)) return kNoInterface;
        // For ONU 3 and "enable" this gives "ont ring check 3 enable" for code 673 and "ont ring
        // check 3 auto-shutdown enable" for code 674. A failing ONU does not end the loop.
        run_line(r, INTERFACE_EPON_MODE, "ont ring check " + std::to_string(onu) + middle + r.a[1]);
    }
    if (!install_interface(r)) return kNoInterface;
    // The last command may have waited too, hence the lookup just before this line. Only the first
    // letter counts: a word starting with "e" sets the flag and any other clears it.
    flags[installed_port(r)] = r.a[1][0] == 'e' ? 1 : 0;
    return 0;
}

// The image waiting in the ONU image directory: the first entry not starting with '.', when it
// is a regular file.
bool image_file(cli_context *cli, std::string &name) {
    char dir[512];
    if (!lyr_path(dir, sizeof dir, "/tmp/onu")) return false;
    DIR *d = opendir(dir);
    if (!d) return false;
    bool found = false;
    while (dirent *e = readdir(d)) {
        cli_out(cli, "d_name : %s\n", e->d_name);
        if (e->d_name[0] == '.') continue;
        struct stat st;
        std::string full = std::string(dir) + "/" + e->d_name;
        // lstat does not follow links, so a symbolic link is not a regular file here. The name
        // must be a single word because it becomes part of a command line.
        if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && is_word(e->d_name)) {
            name = e->d_name;
            found = true;
        }
        // Only the first entry without a leading dot is considered, in the order readdir gives
        // them. If that is a subdirectory, the result is false even when an image comes after it.
        break;
    }
    closedir(d);
    return found;
}

int dba_write(const Request &r) {
    long id;
    if (!number(r.a[0], 0, 128, &id)) return CLI_ERR_RANGE;
    // An empty name is allowed and is passed on as a null pointer; only a name that is present has
    // to be a single word.
    if (*r.a[1] && !is_word(r.a[1])) return CLI_ERR_INVALID;
    uint16_t n = uint16_t(id);
    app_return_code rc = gax_gpon_dbaprofile_enter(&n, *r.a[1] ? r.a[1] : nullptr);
    // An existing profile is not an error: the same code both creates a profile and edits one.
    if (rc != 0 && rc != APP_DBA_PROFILE_EXIST) return int(rc);
    dba_bw_cfg bw;
    memset(&bw, 0, sizeof bw);
    char name[64] = {0};
    uint32_t count = 0;
    // The stored bandwidth is read first, so a type word that matches none of the branches writes
    // back the values it had.
    rc = gax_gpon_dbaprofile_get(n, name, &count, &bw);
    if (rc != 0) return int(rc);
    long x = 0, y = 0, z = 0;
    const char *t = r.a[2];
    // Each type fills only its own members and zeroes the rest. For type5 with 100, 200 and 1024
    // the last three members become 100, 200 and 1024, while type4 with 1024 leaves 0, 0 and 1024.
    if (strcmp(t, "type1") == 0) {
        if (!number(r.a[3], 1, 1000000, &x)) return CLI_ERR_RANGE;
        bw = {1, {0, 0, 0}, uint32_t(x), 0, 0};
    } else if (strcmp(t, "type2") == 0) {
        if (!number(r.a[3], 1, 1000000, &x)) return CLI_ERR_RANGE;
        bw = {2, {0, 0, 0}, 0, uint32_t(x), 0};
    } else if (strcmp(t, "type3") == 0) {
        if (!number(r.a[3], 1, 1000000, &x) || !number(r.a[4], 512, 1000000, &y))
            return CLI_ERR_RANGE;
        bw = {3, {0, 0, 0}, 0, uint32_t(x), uint32_t(y)};
    } else if (strcmp(t, "type4") == 0) {
        if (!number(r.a[3], 512, 1000000, &x)) return CLI_ERR_RANGE;
        bw = {4, {0, 0, 0}, 0, 0, uint32_t(x)};
    } else if (strcmp(t, "type5") == 0) {
        if (!number(r.a[3], 1, 1000000, &x) || !number(r.a[4], 1, 1000000, &y) ||
            !number(r.a[5], 512, 1000000, &z))
            return CLI_ERR_RANGE;
        bw = {5, {0, 0, 0}, uint32_t(x), uint32_t(y), uint32_t(z)};
    }
    return int(gax_gpon_dbaprofile_set(n, &bw));
}

// Shared by the service and line profiles, which differ only in the enter function. The name is a
// separate parameter because code 753 carries it in argument 2 and the others in argument 1.
int profile_enter(const Request &r, app_return_code (*enter)(uint16_t *, const char *), long max,
                  const char *name) {
    long id;
    if (!number(r.a[0], 0, max, &id)) return CLI_ERR_RANGE;
    if (*name && !is_word(name)) return CLI_ERR_INVALID;
    uint16_t n = uint16_t(id);
    return int(enter(&n, *name ? name : nullptr));
}

int line_base_write(const Request &r) {
    long id, fec, enc, dba, traffic;
    // All numbers are checked before the profile is entered, so a bad one cannot leave a new
    // profile behind.
    if (!number(r.a[0], 0, 512, &id) || !number(r.a[2], 0, 1, &fec) ||
        !number(r.a[3], 0, 1, &enc) || !number(r.a[4], 0, 128, &dba) ||
        !number(r.a[5], 0, 256, &traffic))
        return CLI_ERR_RANGE;
    if (*r.a[1] && !is_word(r.a[1])) return CLI_ERR_INVALID;
    uint16_t n = uint16_t(id);
    app_return_code rc = gax_gpon_lineprofile_enter(&n, *r.a[1] ? r.a[1] : nullptr);
    if (rc != 0 && rc != APP_DBA_PROFILE_EXIST) return int(rc);
    line_profile_cfg cfg;
    memset(&cfg, 0, sizeof cfg);
    char name[64] = {0};
    uint32_t count = 0;
    // The set call takes the whole configuration, so the current one is read and only four fields
    // are replaced; the queue sets keep their thresholds.
    rc = gax_gpon_lineprofile_get(n, name, &count, &cfg);
    if (rc != 0) return int(rc);
    cfg.fec = uint8_t(fec);
    cfg.encrypt = uint8_t(enc);
    cfg.dba_profile_id = uint16_t(dba);
    cfg.traffic_profile_id = uint16_t(traffic);
    return int(gax_gpon_lineprofile_set_var_vty(n, &cfg));
}

int line_queue_write(const Request &r, int set) {
    long id, q[LINE_QUEUES_PER_SET];
    if (!number(r.a[0], 0, 512, &id)) return CLI_ERR_RANGE;
    // Thresholds start at argument 1, after the profile id, so queue i comes from argument i + 1.
    for (int i = 0; i < LINE_QUEUES_PER_SET; ++i)
        if (!number(r.a[i + 1], 0, 65535, &q[i])) return CLI_ERR_RANGE;
    line_profile_cfg cfg;
    memset(&cfg, 0, sizeof cfg);
    char name[64] = {0};
    uint32_t count = 0;
    app_return_code got = gax_gpon_lineprofile_get(uint16_t(id), name, &count, &cfg);
    if (got != 0) return int(got);
    line_queue_set &qs = cfg.queue_set[set];
    for (int i = 0; i < LINE_QUEUES_PER_SET; ++i) {
        // The mask marks queues whose threshold has been changed. A change to queue 2 turns mask 1
        // into 5; a value equal to the stored one leaves its bit alone, and no bit is cleared
        // here.
        if (qs.threshold[i] != uint16_t(q[i])) {
            qs.threshold[i] = uint16_t(q[i]);
            qs.queue_mask = uint8_t(qs.queue_mask | (1u << i));
        }
    }
    // got is 0 at this point, so the sum is simply the result of the set call.
    return int(got + gax_gpon_lineprofile_set_var_vty(uint16_t(id), &cfg));
}

// Changes one setting of a stored service profile. Nothing is written until the set call at the
// end, so a range error in any case leaves the stored profile as it was.
int srv_edit(const Request &r, int code) {
    long id;
    if (!number(r.a[0], 0, 512, &id)) return CLI_ERR_RANGE;
    srv_profile_cfg cfg;
    memset(&cfg, 0, sizeof cfg);
    char name[64] = {0};
    uint32_t count = 0;
    app_return_code rc = gax_gpon_srvprofile_get(uint16_t(id), name, &count, &cfg);
    if (rc != 0) return int(rc);
    long p = 0, x = 0, y = 0, z = 0;
    // These codes name an Ethernet port in argument 1 and their value from argument 2 on; the
    // profile-wide codes have their first value in argument 1.
    bool port_code = code >= 725 && code <= 732;
    if (port_code && !number(r.a[1], 1, SRV_ETH_PORT_NUM, &p)) return CLI_ERR_RANGE;
    // Ports are numbered from 1 in the request and from 0 in the array. A reference must be bound
    // to something, so the other codes get port 0 and do not use it.
    srv_eth_port &e = cfg.eth_port[port_code ? p - 1 : 0];
    switch (code) {
    case 725: e.vlan_mode = SRV_VLAN_TRANSPARENT; break;
    case 726:
        // The entry number counts from 0, unlike the port, and is used directly as the array index
        // below.
        if (!number(r.a[2], 0, SRV_VLAN_ENTRY_NUM - 1, &x) || !number(r.a[3], 1, 4094, &y) ||
            !number(r.a[4], 1, 4094, &z))
            return CLI_ERR_RANGE;
        e.vlan_mode = SRV_VLAN_LIST;
        e.vlan_entry[x].user_vlan = uint16_t(y);
        e.vlan_entry[x].svlan = uint16_t(z);
        break;
    case 727:
        if (!number(r.a[2], 0, 255, &x)) return CLI_ERR_RANGE;
        e.vlan_mode = SRV_VLAN_POOL;
        e.vlan_pool = uint8_t(x);
        break;
    case 729:
        if (!number(r.a[2], 0, 4094, &x)) return CLI_ERR_RANGE;
        e.native_vlan = uint16_t(x);
        break;
    case 730:
        if (!number(r.a[2], 0, 64, &x)) return CLI_ERR_RANGE;
        e.max_mac_count = uint8_t(x);
        break;
    case 731:
    case 732:
        if (!number(r.a[2], 0, 256, &x)) return CLI_ERR_RANGE;
        (code == 731 ? e.up_traffic_profile : e.down_traffic_profile) = uint16_t(x);
        break;
    case 734:
        if (!number(r.a[1], 0, 1, &x)) return CLI_ERR_RANGE;
        cfg.mc_fast_leave = uint8_t(x);
        break;
    case 735:
        if (!number(r.a[1], 0, 1, &x)) return CLI_ERR_RANGE;
        cfg.ring_check = uint8_t(x);
        break;
    case 736:
        if (!number(r.a[1], 0, 2, &x)) return CLI_ERR_RANGE;
        cfg.ring_auto_shutdown = uint8_t(x);
        break;
    case 737:
        if (!number(r.a[1], 0, SRV_ETH_PORT_NUM, &x) || !number(r.a[2], 0, 1, &y) ||
            !number(r.a[3], 0, 2, &z))
            return CLI_ERR_RANGE;
        cfg.cap.eth_count = uint8_t(x);
        cfg.cap.catv_count = uint8_t(y);
        cfg.cap.pots_count = uint8_t(z);
        break;
    default: return 0;
    }
    return int(gax_gpon_srvprofile_set(uint16_t(id), &cfg));
}

int show_port_attitute(const Request &r, uint16_t number_) {
    r.cli->node = EXEC_MODE;
    gax_gpon_srvprofile_show_port_attitute(r.cli, number_);
    return 0;
}

// A show formatter: argv are the request's first argc arguments.
int formatter(const Request &r, cli_handler f, int argc) {
    // Room for two arguments, so a table entry's argc must not exceed 2. The handler type takes
    // plain char pointers, hence the casts.
    char *argv[2] = {const_cast<char *>(r.a[0]), const_cast<char *>(r.a[1])};
    r.cli->node = EXEC_MODE;
    return f(r.cli, argc, argv);
}

// Ties a request code to a show handler. argc is how many leading request arguments it receives,
// and text says whether its output is the answer.
struct Show {
    int code;
    cli_handler f;
    int argc;
    int text;
};

const Show kShows[] = {
    {661, show_pon_port_info, 0, 1},
    {662, show_pon_statistics, 0, 1},
    {663, show_pon_optical, 0, 1},
    {664, show_pon_onu_list_base, 1, 1},
    {665, show_pon_onu_optical_base, 1, 1},
    {666, show_pon_onu_version_base, 1, 1},
    {667, show_pon_onu_registinfo_base, 1, 1},
    {668, show_pon_onu_cap_base, 1, 1},
    {669, show_pon_onu_vlan_base, 1, 1},
    {692, show_pon_onu_statics_base, 0, 1},
    {693, show_pon_onu_autofind_list, 1, 1},
    {694, show_pon_onu_black_list, 1, 1},
    {698, show_pon_onu_auth_list, 1, 1},
    {702, show_pon_onu_optical_one, 2, 1},
    {703, show_pon_onu_vlan_one, 2, 1},
    {704, show_pon_onu_vlan_config_one, 2, 1},
    {705, show_pon_onu_cap_one, 2, 1},
    {706, show_pon_onu_version_one, 2, 1},
    {707, show_pon_onu_vlan_one, 2, 1},
    {708, show_pon_onu_optical_all_refresh, 1, 0},
    {709, show_pon_onu_version_base2, 1, 1},
    {713, show_pon_onu_upgrade_info, 1, 1},
    {718, show_pon_onu_registinfo_detail, 2, 1},
};

// 203 and 215: the remote syslog server in argument 0, its port in argument 1.
int syslog_server(const Request &r, cli_handler f) {
    // The handlers are called directly, without the parser, so the keyword an operator would type
    // has to be placed between server and port here.
    char *argv[3] = {const_cast<char *>(r.a[0]), const_cast<char *>("portnum"),
                     const_cast<char *>(r.a[1])};
    return f(r.cli, 3, argv);
}

// Commands run as typed: the node, the line, whether the origin becomes the web's, whether the
// reply text is the answer.
struct Line {
    int code;
    int node; // 0: the PON interface named by argument 0
    const char *tmpl;
    bool web_origin;
    int text;
};

// Placeholders number the request's arguments from 0. With node 0, argument 0 is the interface
// name and the command's own words start at %1; in the other nodes %0 is the first word.
const Line kLines[] = {
    {262, 0, "no shutdown", false, 0},
    {263, 0, "shutdown", false, 0},
    {670, 0, "ont-isolate %1", false, 0},
    {671, 0, "ont policy-auth %1", true, 0},
    {672, 0, "ont authmode %1", true, 0},
    {695, 0, "ont autofind %1", false, 0},
    {696, 0, "ont black-list del %1", false, 0},
    {697, 0, "ont black-list add %1", false, 0},
    {675, 0, "ont port native-vlan %1 eth %2 vlan %3", false, 0},
    {677, 0, "ont port vlan %1 eth %2 transparent", false, 0},
    {678, 0, "ont port vlan %1 eth %2 translation %3 user-vlan %4", false, 0},
    {679, 0, "ont port vlan %1 eth %2 %3", false, 0},
    {680, 0, "ont reboot %1", false, 0},
    {681, 0, "ont activate %1", false, 0},
    {682, 0, "ont deactivate %1", false, 0},
    {683, 0, "ont encrypt %1 %2", false, 0},
    {684, 0, "ont fec %1 %2", false, 0},
    {685, 0, "ont re-register %1", false, 0},
    {687, 0, "ont description %1 %2", false, 0},
    {688, 0, "ont ring check %1 %2", false, 0},
    {689, 0, "ont ring check %1 auto-shutdown %2", false, 0},
    {690, 0, "ont delete %1", false, 0},
    {699, 0, "ont delete %1", false, 0},
    {700, 0, "ont add %1 mac-auth %2 ont-lineprofile-id %3 ont-srvprofile-id %4", false, 0},
    {701, 0, "ont add %1 loid-auth %2 password-auth %3 ont-lineprofile-id %4 ont-srvprofile-id %5",
     false, 0},
    {710, 0, "ont load select %1", false, 0},
    {714, 0, "ont confirm mac-auth %1", false, 0},
    {715, 0, "ont confirm loid-auth %1 password-auth %2", false, 0},
    {717, 0, "ont ring check %1 auto-deactivate %2", false, 0},
    {711, CONFIG_MODE, "ont load select model %0", false, 0},
    {719, EXEC_MODE, "show dba-profile all", true, 1},
    {721, CONFIG_MODE, "no dba-profile profile-id %0", false, 0},
    {723, EXEC_MODE, "show ont-srvprofile all", true, 1},
    {724, EXEC_MODE, "show ont-srvprofile profile-id %0", true, 1},
    {738, CONFIG_MODE, "no ont-srvprofile profile-id %0", false, 0},
    {739, EXEC_MODE, "show traffic-profile all", true, 1},
    {740, CONFIG_MODE, "traffic-profile profile-id %0 profile-name %1 cir %2 pir %3 cbs %4 pbs %5",
     false, 0},
    {741, CONFIG_MODE, "traffic-profile modify profile-id %0 %1 %2", false, 0},
    {742, CONFIG_MODE, "no traffic-profile profile-id %0", false, 0},
    {743, EXEC_MODE, "show ont-lineprofile epon all", true, 1},
    {744, EXEC_MODE, "show ont-lineprofile epon profile-id %0", true, 1},
    {752, CONFIG_MODE, "no ont-lineprofile epon profile-id %0", false, 0},
};

// Runs the code's operation; *text is set for the replies whose text is the answer. Returns the
// operation's result, or 0 for a code without one.
int dispatch(Request &r, int code, int *text) {
    *text = 0;
    // The show table is searched first and the first match returns, so a code listed here would
    // hide the same code in the command table or the switch.
    for (const Show &s : kShows) {
        if (s.code != code) continue;
        r.cli->origin = CLI_ORIGIN_WEB;
        *text = s.text;
        return formatter(r, s.f, s.argc);
    }
    for (const Line &l : kLines) {
        if (l.code != code) continue;
        if (l.web_origin) r.cli->origin = CLI_ORIGIN_WEB;
        *text = l.text;
        return l.node == 0 ? if_command(r, l.tmpl) : node_command(r, l.node, l.tmpl);
    }
    switch (code) {
    case 203: return syslog_server(r, config_log_syslog_server);
    case 204: return clear_log_buf(r.cli, 0, nullptr);
    case 215: return syslog_server(r, no_config_log_syslog_server);
    case 289:
        r.cli->origin = CLI_ORIGIN_WEB;
        *text = 1;
        return show_logging_web_sample(r.cli, r.lc->log_default);
    case 673: r.cli->origin = CLI_ORIGIN_WEB; return ring_all(r, " ", g_ring_check_all);
    case 674: return ring_all(r, " auto-shutdown ", g_ring_auto_down_all);
    case 676: {
        // With 3, 1 and 100 as arguments this runs "ont port vlan 3 eth 1 100" and then "ont port
        // native-vlan 3 eth 1 vlan 100". The status returned is that of the second command.
        if_command(r, "ont port vlan %1 eth %2 %3");
        return if_command(r, "ont port native-vlan %1 eth %2 vlan %3");
    }
    case 716: {
        r.cli->origin = CLI_ORIGIN_WEB;
        // The number only decides between the two forms: 0 or text without leading digits removes
        // the limit. Otherwise the argument goes in as received, so the command's own grammar
        // judges something like "5x".
        long v = strtol(r.a[1], nullptr, 10);
        return if_command(r, v != 0 ? "ont optical-power limit %1" : "no ont optical-power limit");
    }
    case 712: {
        std::string file;
        if (!image_file(r.cli, file)) return -1;
        // image_file has already checked the name as a single word, so it can be joined to the
        // command without expand.
        return run_line(r, CONFIG_MODE, "ont load start " + file);
    }
    case 720: return dba_write(r);
    case 722:
        r.cli->origin = CLI_ORIGIN_WEB;
        *text = 1;
        // 65535 lies outside the 0 to 512 that code 728 accepts, so it cannot be mistaken for a
        // profile id from a request.
        return show_port_attitute(r, 65535);
    case 728: {
        r.cli->origin = CLI_ORIGIN_WEB;
        *text = 1;
        long id;
        if (!number(r.a[0], 0, 512, &id)) return CLI_ERR_RANGE;
        return show_port_attitute(r, uint16_t(id));
    }
    case 733: return profile_enter(r, gax_gpon_srvprofile_enter, 512, r.a[1]);
    case 745: return profile_enter(r, gax_gpon_lineprofile_enter, 512, r.a[1]);
    case 746: return line_base_write(r);
    case 747:
    case 748:
    case 749:
    // Codes 747 to 750 select queue sets 0 to 3.
    case 750: return line_queue_write(r, code - 747);
    case 753: return profile_enter(r, gax_gpon_srvprofile_enter, 512, r.a[2]);
    default: break;
    }
    if ((code >= 725 && code <= 727) || (code >= 729 && code <= 732) ||
        (code >= 734 && code <= 737))
        return srv_edit(r, code);
    return 0;
}

} // namespace

extern "C" {

int pon_web_service_process(struct lyr_ctx *lc, struct web_request *req, void *arg3, void *arg4) {
    if (!req) return -1;
    cli_context *cli = static_cast<cli_context *>(arg3);
    if (!cli) cli = web_service_cli(lc);
    if (!cli) return -1;
    // Cleared before anything runs, so the reply holds only this request's output.
    web_service_buf_reset(lc);
    Request r{lc, cli, {}};
    for (int k = 0; k < kArgs; ++k) r.a[k] = web_request_arg(req, k);
    int code = req->code;
    // The bounds are the lowest and highest codes dispatch serves; a new code outside them needs
    // this test widened too.
    if (code < 203 || code > 753) {
        web_service_finish(lc, kUnknownCode, 0, arg4);
        return 0;
    }
    int text = 0;
    int rc = dispatch(r, code, &text);
    web_service_finish(lc, status_of(rc), text, arg4);
    return 0;
}

// Reports what codes 673 and 674 last stored for the port. Commands for a single ONU, such as code
// 688, do not touch these flags, and a port of 8 or more reads as 0.
void pon_web_port_ring_flags(uint8_t port, int *check, int *auto_down) {
    *check = port < 8 ? g_ring_check_all[port] : 0;
    *auto_down = port < 8 ? g_ring_auto_down_all[port] : 0;
}

} // extern "C"
