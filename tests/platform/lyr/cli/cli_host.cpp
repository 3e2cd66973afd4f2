// A small host of the command tree for the vty tests and the benchmark: installs a few real
// command forms with their running-configuration writers, reads -f FILE and serves the vty on -P.
//
//   lyr_cli_host [-f FILE] [-P PORT] [-t IDLE-SECONDS]
// Prints "port N" on standard output once the vty listens. The host name is "olt". Ends with
// status 0 on SIGTERM.
#include "tests/platform/lyr/cli/cli_host.h"

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_if.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// Keeps a small configuration in memory and lets the command tree change it and print it back.
// cli_host_install creates the interfaces and hangs the commands and the w_ writers on their
// nodes; main then starts the vty and runs the event loop until SIGTERM. The handlers share the
// globals below, and cli->index carries the selection from the command that enters a node to the
// commands run inside it: an interface pointer in the interface nodes, a plain profile number in
// the DBA node. The writers print lines in the forms the commands read.
struct Port {
    bool shutdown = false;
    bool isolate = false;
    unsigned key_time = 100;
    std::map<int, std::pair<std::string, std::string>> onus; // ONU -> LOID, password
};
// Indexed by ifindex - 5003: pon1 (5003) is slot 0 and pon8 (5010) is slot 7.
Port g_ports[8];
// The default maximum is the upper bound that "type4 max" accepts, so a profile entered and left
// untouched is still written with a value its own command takes.
struct Dba {
    std::string name;
    unsigned max = 1000000;
};
std::map<int, Dba> g_dba;
std::map<int, std::string> g_traffic; // number -> the rest of its line
bool g_alarm_debug = false;

// Finds the port the session has selected, or nullptr when nothing is selected or the interface is
// not a PON port. It reads cli->index as an interface pointer, so call it only from commands of
// the interface nodes; in DBA_PROFILE_MODE the same field holds a number. The range check keeps
// the array index within 0 to 7: eth0, with ifindex 1, gives nullptr.
Port *port_of(cli_context *cli) {
    auto *ifp = static_cast<interface *>(cli->index);
    if (!ifp || ifp->ifindex < 5003 || ifp->ifindex > 5010) return nullptr;
    return &g_ports[ifp->ifindex - 5003];
}

// Selects the interface and changes node. An unknown name returns before index and node are
// touched, so the session stays where it was. The first letter decides the node: pon3 enters
// INTERFACE_EPON_MODE, eth0 enters INTERFACE_MODE.
int h_interface(cli_context *cli, int, char **argv) {
    interface *ifp = ifg_get_by_name(cli->lc->ifg, argv[0]);
    if (!ifp) {
        cli_out(cli, "%% Can't find interface %s\n", argv[0]);
        return 1;
    }
    cli->index = ifp;
    cli->node = argv[0][0] == 'p' ? INTERFACE_EPON_MODE : INTERFACE_MODE;
    return 0;
}

int h_shutdown(cli_context *cli, int, char **) {
    if (Port *p = port_of(cli)) p->shutdown = true;
    return 0;
}

int h_no_shutdown(cli_context *cli, int, char **) {
    if (Port *p = port_of(cli)) p->shutdown = false;
    return 0;
}

// The matcher hands over the chosen keyword in full even when it was abbreviated, so the first
// letter is enough to tell "disable" from "enable".
int h_isolate(cli_context *cli, int, char **argv) {
    if (Port *p = port_of(cli)) p->isolate = argv[0][0] != 'd';
    return 0;
}

// The arguments come in the order typed, each member led by its keyword: "port encrypt key 200"
// gives "key-exchange-time", "200". A bare "port encrypt" matches with no arguments, hence the
// argc test before argv[0] is read. Only the first member is looked at, and "mode" in that place
// is answered with the error text; the return value is 0 either way.
int h_encrypt(cli_context *cli, int argc, char **argv) {
    Port *p = port_of(cli);
    if (!p || argc < 2 || argv[0][0] == 'm') {
        cli_out(cli, "Error: Bad parameters.");
        return 0;
    }
    p->key_time = static_cast<unsigned>(atoi(argv[1]));
    cli_out(cli, "success");
    return 0;
}

int h_ont_add(cli_context *cli, int, char **argv) {
    Port *p = port_of(cli);
    if (!p) return 1;
    // Fixed keywords leave no entry in argv, so 0, 1 and 2 are the ONU number, LOID and password.
    // Adding a number that exists replaces its pair.
    p->onus[atoi(argv[0])] = {argv[1], argv[2]};
    return 0;
}

// Runs in EXEC_MODE, where no port has been selected, so the port comes from the name in argv[0]
// instead of port_of, with the same ifindex range check before g_ports is indexed.
int h_show_ont(cli_context *cli, int argc, char **argv) {
    interface *ifp = ifg_get_by_name(cli->lc->ifg, argv[0]);
    if (!ifp || ifp->ifindex < 5003 || ifp->ifindex > 5010) {
        cli_out(cli, "%% Can't find interface %s\n", argv[0]);
        return 1;
    }
    Port &p = g_ports[ifp->ifindex - 5003];
    auto it = p.onus.find(atoi(argv[1]));
    if (it == p.onus.end())
        cli_out(cli, "Error: The ONT is not exist\r\n");
    else
        cli_out(cli, "  ONT %s/%s LOID %s\r\n", argv[0], argv[1], it->second.first.c_str());
    return 0;
}

// Creates the profile on first use, names it and enters its node. The form gives two arguments
// (number or name) or four (both). With a name alone the number is 0, so "dba-profile profile-name
// X" selects and names entry 0; "profile-id 5" alone gets the name "dba-profile_5" unless it
// already has one.
int h_dba(cli_context *cli, int argc, char **argv) {
    // Character 8 is the first one after "profile-", so it tells "profile-id" ('i') from
    // "profile-name" ('n').
    int id = argc >= 2 && argv[0][8] == 'i' ? atoi(argv[1]) : 0;
    std::string name = argc == 4 ? argv[3] : argc == 2 && argv[0][8] == 'n' ? argv[1] : "";
    Dba &d = g_dba[id];
    if (!name.empty()) d.name = name;
    if (d.name.empty()) d.name = "dba-profile_" + std::to_string(id);
    // The number itself is stored in the pointer, not an address; h_dba_max casts it back, and
    // nothing may dereference it.
    cli->index = reinterpret_cast<void *>(static_cast<uintptr_t>(id));
    cli->node = DBA_PROFILE_MODE;
    return 0;
}

// The entry exists by now, because h_dba creates it on the way into this node.
int h_dba_max(cli_context *cli, int, char **argv) {
    g_dba[static_cast<int>(reinterpret_cast<uintptr_t>(cli->index))].max =
        static_cast<unsigned>(atoi(argv[0]));
    return 0;
}

// Changes apply as soon as they are typed, so there is nothing left to do. The command has to
// exist because w_dba writes a "commit" line after each profile.
int h_commit(cli_context *, int, char **) {
    return 0;
}

// Keeps the line's tail as text, in the word order of traffic_cmd, so that w_traffic can print it
// back behind the number without knowing its parts.
int h_traffic(cli_context *, int, char **argv) {
    g_traffic[atoi(argv[0])] = std::string("profile-name ") + argv[1] + " cir " + argv[2] +
                               " pir " + argv[3] + " cbs " + argv[4] + " pbs " + argv[5];
    return 0;
}

int h_debug(cli_context *, int, char **) {
    g_alarm_debug = true;
    return 0;
}

int h_no_debug(cli_context *, int, char **) {
    g_alarm_debug = false;
    return 0;
}

int w_exec(cli_context *cli) {
    if (g_alarm_debug) cli_out(cli, "debug pon alarm\r\n");
    return 0;
}

int w_traffic(cli_context *cli) {
    for (auto &[id, rest] : g_traffic)
        cli_out(cli, "traffic-profile profile-id %d %s\r\n", id, rest.c_str());
    return 0;
}

// The leading space marks the lines that belong inside the profile's node, and "!" closes the
// block.
int w_dba(cli_context *cli) {
    for (auto &[id, d] : g_dba) {
        cli_out(cli, "dba-profile profile-id %d profile-name %s\r\n", id, d.name.c_str());
        cli_out(cli, " type4 max %u\r\n commit\r\n!\r\n", d.max);
    }
    return 0;
}

// Writes one block per PON port, leaving out settings that still have their defaults. A block ends
// with "!" and the later ones open with another, so two such lines stand between neighbouring
// ports.
int w_pon(cli_context *cli) {
    bool first = true;
    listnode *n;
    interface *ifp;
    LIST_LOOP(cli->vr->ifm, ifp, n) {
        if (ifp->name[0] != 'p' || ifp->ifindex < 5003 || ifp->ifindex > 5010) continue;
        if (!first) cli_out(cli, "!\n");
        first = false;
        cli_out(cli, "interface %s\n", ifp->name);
        Port &p = g_ports[ifp->ifindex - 5003];
        if (p.shutdown) cli_out(cli, " shutdown\r\n");
        if (p.isolate) cli_out(cli, " ont-isolate enable\r\n");
        // 100 is the initial value of Port::key_time; change both together, or a changed default
        // will be left out of the output or written needlessly.
        if (p.key_time != 100) cli_out(cli, " port encrypt key-exchange-time %u\r\n", p.key_time);
        for (auto &[onu, a] : p.onus)
            cli_out(cli, " ont add %d loid-auth %s password-auth %s\r\n", onu, a.first.c_str(),
                    a.second.c_str());
        cli_out(cli, "!\n");
    }
    return 0;
}

// The help arrays hold one text per grammar word, in the order the words stand in the form, with
// the branches of groups included, and end with nullptr. A word added to a form needs its text at
// the same position.
const char *interface_help[] = {"Select an interface to configure", "Interface name", nullptr};
const char *shutdown_help[] = {"Shut the PON port down", nullptr};
const char *no_shutdown_help[] = {"Negate a command", "Enable the PON port", nullptr};
const char *isolate_help[] = {"Isolation of the port's ONUs", "Disable", "Enable", nullptr};
const char *encrypt_help[] = {"PON port",          "Encryption", "Encryption mode",
                              "Triple churning",   "AES-128",    "Disable",
                              "Key exchange time", "Seconds",    nullptr};
const char *ont_add_help[] = {
    "ONT",           "Add an ONT", "ONT number", "LOID", "LOID authorisation",
    "LOID password", "Password",   nullptr};
const char *show_ont_help[] = {"Show running system information",
                               "ONT",
                               "ONT information",
                               "Interface name",
                               "ONT number",
                               nullptr};
const char *dba_help[] = {"DBA profile", "Profile number", "Number", "Profile name",
                          "Name",        "Profile number", "Number", "Profile name",
                          "Name",        nullptr};
const char *max_help[] = {"Type 4", "Maximum bandwidth", "kbit/s", nullptr};
const char *commit_help[] = {"Commit the profile", nullptr};
const char *traffic_help[] = {"Traffic profile",
                              "Profile number",
                              "Number",
                              "Profile name",
                              "Name",
                              "CIR",
                              "kbit/s",
                              "PIR",
                              "kbit/s",
                              "CBS",
                              "bytes",
                              "PBS",
                              "bytes",
                              nullptr};
const char *debug_help[] = {"Debugging functions", "PON", "Alarm lines", nullptr};
const char *no_debug_help[] = {"Negate a command", "Debugging functions", "PON", "Alarm lines",
                               nullptr};

// The first 0 after the help array is the slot layout flag: groups hand over their members as
// typed, with keywords, which h_encrypt relies on.
cli_command interface_cmd = {"interface IFNAME", h_interface, interface_help, 0, 0, 0};
cli_command shutdown_cmd = {"shutdown", h_shutdown, shutdown_help, 0, 0, 0};
cli_command no_shutdown_cmd = {"no shutdown", h_no_shutdown, no_shutdown_help, 0, 0, 0};
cli_command isolate_cmd = {"ont-isolate (disable|enable)", h_isolate, isolate_help, 0, 0, 0};
cli_command encrypt_cmd = {
    "port encrypt {mode (triple-churning | aes-128 | disable) | key-exchange-time <1-780>}",
    h_encrypt,
    encrypt_help,
    0,
    0,
    0};
cli_command ont_add_cmd = {
    "ont add <1-64> loid-auth LOID password-auth PASSWORD", h_ont_add, ont_add_help, 0, 0, 0};
cli_command show_ont_cmd = {"show ont info IFNAME <1-64>", h_show_ont, show_ont_help, 0, 0, 0};
cli_command dba_cmd = {"dba-profile (profile-id <0-128>|profile-name PROFILE-NAME|profile-id "
                       "<0-128> profile-name PROFILE-NAME)",
                       h_dba,
                       dba_help,
                       0,
                       0,
                       0};
cli_command dba_max_cmd = {"type4 max <512-1000000>", h_dba_max, max_help, 0, 0, 0};
cli_command commit_cmd = {"commit", h_commit, commit_help, 0, 0, 0};
cli_command traffic_cmd = {"traffic-profile profile-id <1-256> profile-name WORD cir "
                           "<64-10240000> pir <64-10240000> cbs <2000-10240000> pbs "
                           "<2000-10240000>",
                           h_traffic,
                           traffic_help,
                           0,
                           0,
                           0};
cli_command debug_cmd = {"debug pon alarm", h_debug, debug_help, 0, 0, 0};
cli_command no_debug_cmd = {"no debug pon alarm", h_no_debug, no_debug_help, 0, 0, 0};

} // namespace

// Creates the interfaces with the ifindex values port_of expects, then installs nodes, writers and
// commands. A change to 5003 or to the count of 8 has to be made in the range checks and in
// g_ports as well.
int cli_host_install(lyr_ctx *lc) {
    for (int i = 0; i < 8; ++i) {
        char name[8];
        snprintf(name, sizeof name, "pon%d", i + 1);
        if_create(lc, 0, name, 5003 + static_cast<uint32_t>(i));
    }
    if_create(lc, 0, "eth0", 1);
    cli_tree *t = lc->ctree;
    // Results are or-ed together, so a failed installation does not stop the later ones but still
    // turns the return value into -1.
    int rc = 0;
    rc |= cli_install_default(t, INTERFACE_EPON_MODE);
    rc |= cli_install_default(t, INTERFACE_MODE);
    rc |= cli_install_default(t, DBA_PROFILE_MODE);
    rc |= cli_install_config(t, EXEC_MODE, w_exec);
    rc |= cli_install_config(t, TRAFFIC_PROFILE_MODE, w_traffic);
    rc |= cli_install_config(t, DBA_PROFILE_MODE, w_dba);
    rc |= cli_install_config(t, INTERFACE_EPON_MODE, w_pon);
    // Installed in both interface nodes too, so a session can go from one interface straight to
    // another.
    for (int n : {CONFIG_MODE, INTERFACE_MODE, INTERFACE_EPON_MODE})
        rc |= cli_install(t, n, &interface_cmd);
    for (cli_command *c :
         {&shutdown_cmd, &no_shutdown_cmd, &isolate_cmd, &encrypt_cmd, &ont_add_cmd})
        rc |= cli_install(t, INTERFACE_EPON_MODE, c);
    rc |= cli_install(t, EXEC_MODE, &show_ont_cmd);
    rc |= cli_install(t, CONFIG_MODE, &dba_cmd);
    rc |= cli_install(t, CONFIG_MODE, &traffic_cmd);
    rc |= cli_install(t, DBA_PROFILE_MODE, &dba_max_cmd);
    rc |= cli_install(t, DBA_PROFILE_MODE, &commit_cmd);
    rc |= cli_install_gen(t, EXEC_MODE, 15, 0, &debug_cmd);
    rc |= cli_install_gen(t, EXEC_MODE, 15, 0, &no_debug_cmd);
    return rc ? -1 : 0;
}

#ifndef CLI_HOST_NO_MAIN
namespace {
lyr_ctx *g_host; // kept reachable until the end, where the leak check runs

// SIGTERM ends the loop (thread_master_stop is safe in signal context), and the host returns
// from main with status 0. A plain handler: the tests count the host's descriptors.
void on_term(int) {
    thread_master_stop(g_host->master);
}
} // namespace

int main(int argc, char **argv) {
    const char *file = nullptr;
    int port = 2628, idle = 600;
    int c;
    while ((c = getopt(argc, argv, "f:P:t:")) != -1) {
        if (c == 'f')
            file = optarg;
        else if (c == 'P')
            port = atoi(optarg);
        else if (c == 't')
            idle = atoi(optarg);
        else
            return 2;
    }
    memory_init(30);
    // g_host has to be set before the signal handler is installed, since on_term goes through it
    // to the master.
    lyr_ctx *lc = g_host = lib_start();
    if (!lc) return 1;
    lc->master = thread_master_create();
    host_name_set("olt");
    if (!lc->master || host_vty_init(lc) != 0 || cli_host_install(lc) != 0) return 1;
    struct sigaction sa {};
    sa.sa_handler = on_term;
    sigaction(SIGTERM, &sa, nullptr);
    host_vty_set_timeout(lc, static_cast<unsigned>(idle));
    if (host_config_start(lc, file, static_cast<uint16_t>(port)) != 0) return 1;
    printf("port %u\n", host_vty_port(lc));
    // Standard output is fully buffered when it is a pipe; without the flush a waiting parent
    // process would not see the port line while the loop runs.
    fflush(stdout);
    // thread_fetch fills this one object anew on each round, and the loop ends when it returns
    // null.
    thread t;
    while (thread_fetch(lc->master, &t)) thread_call(&t);
    return 0;
}
#endif
