// Reading a saved configuration on the daemon's own command tree with its real handlers: the
// settings of every kind are typed (profiles of every kind, eight PON ports of 64 ONUs each with
// the settings an operator gives an ONU), the daemon writes its running configuration, and that
// file is read back. Reports the time per line and the lines refused (0 expected).
#include "core/ponDaemon.h"
#include "core/ponStart.h"
#include "platform/lyr/cli.h"
#include "platform/lyr/cli_grammar.h"
#include "platform/lyr/cli_tree.h"
#include "platform/lyr/lyr.h"
#include "platform/lyr/lyr_if.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Settings of every kind the running configuration writes, as an operator types them.
std::vector<std::string> typed_settings() {
    std::vector<std::string> l = {
        "configure terminal",
        "dba-profile profile-id 3 profile-name gold",
        "type3 assure 1000 max 2000",
        "commit",
        "exit",
        "ont-slaprofile profile-id 2",
        "cycle-length 300",
        "services-num 1",
        "service 1 fix 64 256 guarante 512 best-effort 768 wrr-weight 0",
        "commit",
        "exit",
        "alarm-profile epon modify profile-id 0 profile-name base0",
        "ont auto-aging switch on",
        "ont auto-aging time 45",
        "ont auto-aging scan-interval 3",
        "ont moving-check enable",
        "ont autofind timeout 150",
        "ont policy-auth mode model-auth to mac-auth always",
    };
    // Many of the kinds that come in numbers: traffic, alarm, optical, line and service
    // profiles, ACLs.
    for (int i = 5; i < 105; i++)
        l.push_back("traffic-profile profile-id " + std::to_string(i) + " profile-name car" +
                    std::to_string(i) + " cir 1000 pir 2000 cbs 2000 pbs 4000");
    for (int i = 4; i < 24; i++)
        l.push_back("alarm-profile epon profile-id " + std::to_string(i) + " profile-name al" +
                    std::to_string(i) + " rx-crcerrors-alarm 10 5");
    for (int i = 6; i < 26; i++)
        l.push_back("optical-alarm-profile profile-id " + std::to_string(i) + " profile-name opt" +
                    std::to_string(i) + " rx-power-high-alarm -10 -11");
    for (int i = 7; i < 47; i++) {
        l.push_back("ont-lineprofile profile-id " + std::to_string(i) + " profile-name line" +
                    std::to_string(i));
        l.push_back("llid 1 dba-profile-id 3 ont-car traffic-profile profile-id 5");
        l.push_back("commit");
        l.push_back("exit");
    }
    for (int i = 8; i < 48; i++) {
        l.push_back("ont-srvprofile profile-id " + std::to_string(i) + " profile-name srv" +
                    std::to_string(i));
        l.push_back("ont-port eth 2 pots 1 catv 0");
        l.push_back("commit");
        l.push_back("exit");
    }
    for (int i = 8000; i < 8040; i++) {
        l.push_back("acl " + std::to_string(i));
        l.push_back("vlan-id top-vid " + std::to_string(100 + i - 8000));
        l.push_back("exit");
    }
    l.push_back("ont policy-auth policy model-auth 0x11223344 ont-lineprofile-id 7 "
                "ont-srvprofile-id 8");
    l.push_back("ont policy-auth enable");
    // Every PON interface with its settings, black-list, and its 64 ONUs admitted, each with
    // the settings an operator gives an ONU (its own, and profiles of each kind it may take).
    for (int p = 1; p <= 8; p++) {
        char mac[32];
        l.push_back("interface pon0/" + std::to_string(p));
        l.push_back("ont-isolate disable");
        l.push_back("ont alarm dying-gasp disable");
        l.push_back("port encrypt key-exchange-time 200");
        l.push_back("ont authmode adaptive");
        l.push_back("ont optical-power limit -27");
        l.push_back("anti-rogueont auto-detect on");
        l.push_back("vlan aggregation pon-port cvlan-range 10 20 1000 2");
        l.push_back("ont predetermine ont-lineprofile-id 7 ont-srvprofile-id 8");
        l.push_back("traffic-modify pon-port upstream precedence 7 acl 8000 add-top-vlan 200");
        for (int o = 1; o <= 16; o++) {
            snprintf(mac, sizeof mac, "00%02x.22%02x.4455", p, o);
            l.push_back(std::string("ont black-list add ") + mac);
        }
        for (int o = 1; o <= 64; o++) {
            std::string n = std::to_string(o), vlan = std::to_string(100 + o);
            snprintf(mac, sizeof mac, "00%02x.33%02x.6677", p, o);
            l.push_back("ont add " + n + " mac " + mac + " ont-lineprofile-id " +
                        std::to_string(7 + o % 40) + " ont-srvprofile-id " +
                        std::to_string(8 + o % 40));
            l.push_back("ont description " + n + " flat-" + std::to_string(p) + "-" + n);
            l.push_back("ont port native-vlan " + n + " eth 1 vlan " + vlan + " priority 0");
            l.push_back("ont port vlan " + n + " eth 2 translation " + vlan + " user-vlan 10");
            l.push_back("ont port attribute " + n + " eth 1 ds-policing cir 1000 pir 2000");
            l.push_back("ont port attribute " + n +
                        " eth 1 up-policing cir 1000 cbs 2000 ebs 4000");
            l.push_back("ont port attribute " + n + " eth 2 max-mac-count 32");
            l.push_back("ont service-sla " + n + " profile-id 2");
            l.push_back("ont alarm-config " + n + " alarm-profile profile-id " +
                        std::to_string(4 + o % 20));
            l.push_back("ont optical-alarm-profile " + n + " profile-id " +
                        std::to_string(6 + o % 20));
            l.push_back("ont sla " + n + " downstream max 20000");
            l.push_back("ont fec " + n + " enable");
            l.push_back("ont multicast-mode " + n + " igmp-snooping");
            l.push_back("ont mac-limit " + n + " 64");
            l.push_back("ont encrypt " + n + " enable");
        }
        l.push_back("exit");
    }
    l.push_back("end");
    l.push_back("debug pon alarm");
    return l;
}

// The daemon's modules and command tree in this process, on the runtime root `dir`.
lyr_ctx *start_daemon_tree(const std::string &dir) {
    setenv("PON_ROOT", dir.c_str(), 1);
    setenv("PON_LOG_FILE", (dir + "/pon.log").c_str(), 1);
    setenv("PON_ACL_COMMANDS", "1", 1);
    memory_init(PON_PROTOCOL);
    lyr_ctx *lc = lib_start();
    ponm = lc;
    lc->master = thread_master_create();
    host_vty_init(lc);
    for (uint32_t i = 0; i < 8; i++)
        if_create(lc, 0, ("pon0/" + std::to_string(i + 1)).c_str(), 5003 + i);
    // The modules as start-up brings them up; the chips stay down (no board here), so the
    // settings are those the daemon keeps for them.
    qel_epon_dev_init();
    qel_epon_cmd_init(lc);
    return lc;
}

// Types the settings and writes the running configuration to `path`; the lines refused.
int write_configuration(const std::string &dir, const std::string &path) {
    lyr_ctx *lc = start_daemon_tree(dir);
    cli_context *cli = cli_context_buf_new(lc, CLI_ORIGIN_VTY);
    cli->node = EXEC_MODE;
    cli->privilege = CLI_PRIVILEGE_MAX;
    int refused = 0;
    for (const std::string &s : typed_settings()) {
        cli_context_buf_reset(cli);
        int rc = cli_execute(cli, s.c_str());
        std::string out = cli_context_buf(cli, nullptr);
        if (rc != 0 || out.find('%') != std::string::npos) {
            refused++;
            fprintf(stderr, "typed and refused: %s: %s\n", s.c_str(), out.c_str());
        }
    }
    cli_context_buf_reset(cli);
    cli_running_config(cli);
    std::ofstream(path) << cli_context_buf(cli, nullptr);
    cli_context_free(cli);
    return refused;
}

// The refused count of the last read, from the read's own closing log line.
long last_refused(const std::string &log) {
    std::ifstream in(log);
    std::string line;
    long refused = -1;
    while (std::getline(in, line)) {
        if (line.find("vty: read ") == std::string::npos) continue;
        size_t c = line.rfind(", ");
        if (c != std::string::npos) refused = atol(line.c_str() + c + 2);
    }
    return refused;
}

// Reads `path` once into a fresh daemon state, as start-up does; prints the read's time in
// nanoseconds and the lines refused.
int read_configuration(const std::string &dir, const std::string &path) {
    lyr_ctx *lc = start_daemon_tree(dir);
    auto cpu_ns = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    auto t0 = std::chrono::steady_clock::now();
    long long c0 = cpu_ns();
    lyr_cli::config_read(lc, path.c_str());
    long long cpu = cpu_ns() - c0;
    auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    printf("\nread %lld %ld %lld\n", static_cast<long long>(ns), last_refused(dir + "/pon.log"),
           cpu);
    return 0;
}

std::string g_self, g_dir, g_path;
size_t g_lines;

// A fresh process: the state a saved configuration is read into is the empty one of start-up.
bool run_self(const char *mode, const std::string &dir, std::string *out) {
    std::string cmd = "'" + g_self + "' " + mode + " '" + dir + "' '" + g_path + "'";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char buf[256];
    std::string text;
    while (fgets(buf, sizeof buf, p)) text += buf;
    int rc = pclose(p);
    if (out) *out = text;
    return rc == 0;
}

void BM_ReadSavedConfiguration(benchmark::State &state) {
    long refused = 0;
    double total_ns = 0;
    std::vector<double> cpu_us; // the reading thread's own processor time a line
    int n = 0;
    for (auto _ : state) {
        std::string dir = g_dir + "/read" + std::to_string(n++);
        mkdir(dir.c_str(), 0755);
        std::string out;
        if (!run_self("--read", dir, &out)) {
            state.SkipWithError("the read failed");
            break;
        }
        long long ns = 0, cpu = 0;
        long r = -1;
        size_t at = out.rfind("\nread ");
        if (at == std::string::npos ||
            sscanf(out.c_str() + at, "\nread %lld %ld %lld", &ns, &r, &cpu) != 3) {
            state.SkipWithError("the read reported nothing");
            break;
        }
        total_ns += double(ns);
        cpu_us.push_back(double(cpu) / 1000.0 / double(g_lines));
        refused = std::max(refused, r);
        state.SetIterationTime(double(ns) / 1e9);
    }
    state.counters["lines"] = double(g_lines);
    state.counters["refused"] = double(refused);
    state.counters["us_per_line"] = n ? total_ns / n / 1000.0 / double(g_lines) : 0;
    double us = n ? total_ns / n / 1000.0 / double(g_lines) : 0.0;
    std::sort(cpu_us.begin(), cpu_us.end());
    double cpu = cpu_us.empty() ? 0.0 : cpu_us[cpu_us.size() / 2];
    // On a loaded machine the reading thread waits for a processor between its lines: its own
    // processor time is the read's work, the time between start and end also what it waited.
    printf("configuration read: %zu lines written by the daemon, %.2f us per line (the reading "
           "thread's own processor time: median %.2f us per line), %ld refused\n",
           g_lines, us, cpu, refused);
    printf("summary: read of a saved configuration, %zu lines, 512 ONUs | %.2f us a line (%.2f "
           "on the processor), %ld refused | - | - | <= 2 us a line, 0 refused\n",
           g_lines, us, cpu, refused);
}
BENCHMARK(BM_ReadSavedConfiguration)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && strcmp(argv[1], "--write") == 0) return write_configuration(argv[2], argv[3]);
    if (argc == 4 && strcmp(argv[1], "--read") == 0) return read_configuration(argv[2], argv[3]);
    char self[4096];
    ssize_t k = readlink("/proc/self/exe", self, sizeof self - 1);
    if (k <= 0) return 1;
    self[k] = 0;
    g_self = self;
    char t[] = "/tmp/cli_bench.XXXXXX";
    g_dir = mkdtemp(t);
    g_path = g_dir + "/pon.conf";
    std::string wdir = g_dir + "/write";
    mkdir(wdir.c_str(), 0755);
    if (!run_self("--write", wdir, nullptr)) {
        fprintf(stderr, "cli bench: typed settings were refused\n");
        return 1;
    }
    std::ifstream in(g_path);
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find_first_not_of(' ');
        if (at != std::string::npos && line[at] != '!') g_lines++;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_dir);
    return 0;
}
