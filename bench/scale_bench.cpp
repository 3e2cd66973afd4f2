// 512 ONUs (64 on each of the eight PON ports) attach to boardsim at once, in front of the real
// daemon on its real timers (time scale 1). Reported: the time until every ONU is online and
// until every ONU's configuration push is complete, each against its floor, and the daemon's
// CPU and resident memory once all are online and idle.
//
// A single ramp varies a lot from one to the next, and so does the machine under it: the run
// makes several ramps (all attach, all online, all configured; the floors measured; all detach,
// the host falls quiet; again), each with its floors measured right after it, and reports the
// median and spread of the ramps and of the floors, and the ratio of the medians.
//
// The floors are what the protocol leaves no way around, at the fastest the machine carries a
// datagram and the board does its own part; nothing the daemon does raises them:
//  - all online: the requests one ONU needs to come online (counted in the capture of the probe
//    below: a single ONU of each port reset), for every ONU, each at the bare datagram round
//    trip between two processes (measured next to each ramp) plus the board's own time for it
//    (from the request to its answer in the board's capture, in the probe), 8 at a time (the
//    LLID worker pool; one request in flight an LLID); and each chip sends one sequenced event
//    at a time and the next once the host acknowledged it: two registration events an ONU, 256
//    ONUs a chip, each at the bare round trip plus the board's own time from an acknowledgement
//    to its next event, then the last ONU's own requests. The floor is the larger of the two;
//  - all configured: the dispatcher visits each port once every 2 s: a port's ONUs are pushed
//    at its first visit after the last of them came online, 8 at a time, each push as long as a
//    probe's.
// The probe: one ONU of each port reset at once (as many as the pool runs together) on the
// otherwise idle box. Each registers again, is discovered and is pushed at its port's next
// pass, which gives the dispatcher's visits of each port. Round trips of a request on the idle
// box are shown too, from the request to its requester's next: an OAM request's from one to the
// LLID's next, a chip request's from one to the next request about the same port (each port's
// ONU has its jobs run one at a time). A chip event's round trip is that of a run of events
// nobody handles. Each ramp line also splits a request's time, in the ramp and in the probe
// after it: the board's from an OAM request to the ONU's answer, the host's from the answer to
// the LLID's next request, and a chip request's to its answer on the management link; and it
// gives the share of the processors' time that the machine's host (of a virtual machine) took
// away meanwhile, which makes a ramp slow whatever the daemon does.
//
// A ramp whose processors' time was taken away by the machine's host (more than 2% of it from
// the attach to the end of its floors' measurement, until all were online, or while its floors
// were measured) measures the machine's neighbours as much as the daemon, and its floors were
// measured in another state of the machine than the ramp itself. Every ramp is shown and summed
// up; the goals are judged on the quiet ones alone. The run goes on past R ramps until it has 3
// quiet ones, up to 3R ramps in all. Each ramp also shows the daemon's own processors' time from
// the attach to all configured, so that a daemon that takes more of the machine than it should
// shows there too, and how much of one processor the board's thread took until all were online:
// a board at work nearly all of that time may have set the pace itself. The board keeps a short
// frame log (the bench reads its capture): the upkeep of a full one is a tenth or more of the
// board's time once it is filling.
//
//   bench_scale [--onus N] [--ramps R] [--idle-s S] [--keep] [--frames] [--hold]
//     N ONUs a PON (64); R ramps (7); S seconds of idle measurement after the last (20); --keep
//     leaves the runtime root with the logs and the capture; --frames adds boardsim's frame log;
//     --hold waits, once the box is ready and again once it is idle, for a file in the runtime
//     root (for a profiler).
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bare_round_trip.h"
#include "bench/bench_box.h"
#include "platform/lyr/lyr_sys.h"
#include "sim/boardsim/boardsim.h"

namespace {

std::string g_bin; // the build tree (the directory above bench/)
std::string g_root;
bool g_keep = false, g_frames = false;
std::vector<pid_t> g_pids;

[[noreturn]] void die(const std::string &why) {
    fprintf(stderr, "scale: %s\n", why.c_str());
    for (auto it = g_pids.rbegin(); it != g_pids.rend(); ++it) kill(*it, SIGTERM);
    if (!g_root.empty()) fprintf(stderr, "scale: runtime root kept in %s\n", g_root.c_str());
    exit(1);
}

void write_file(const std::string &path, const std::string &s) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(s.data(), std::streamsize(s.size()));
}

using benchbox::free_tcp_port;
using benchbox::slurp;

pid_t spawn(const std::string &name, std::vector<std::string> argv,
            const std::vector<std::pair<std::string, std::string>> &env) {
    return benchbox::spawn(g_root, g_pids, name, std::move(argv), env);
}

using benchbox::Ctl;
using benchbox::Vty;

struct Proc {
    double cpu_s = 0; // user + system
    long rss_kib = 0;
    long hwm_kib = 0;
};

Proc proc_of(pid_t pid) {
    Proc p;
    std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    size_t rp = stat.rfind(')');
    if (rp != std::string::npos) {
        std::istringstream in(stat.substr(rp + 2));
        std::string w;
        unsigned long long ut = 0, st = 0;
        for (int i = 3; i <= 15 && in >> w; i++) {
            if (i == 14) ut = strtoull(w.c_str(), nullptr, 10);
            if (i == 15) st = strtoull(w.c_str(), nullptr, 10);
        }
        p.cpu_s = double(ut + st) / double(sysconf(_SC_CLK_TCK));
    }
    std::istringstream st(slurp("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(st, line)) {
        if (line.rfind("VmRSS:", 0) == 0) p.rss_kib = atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) p.hwm_kib = atol(line.c_str() + 6);
    }
    return p;
}

struct Onu {
    int chip, pon, llid;
    std::string mac;    // boardsim's form
    std::string dotted; // the CLI's form
};

std::string where(const Onu &o) {
    return std::to_string(o.chip) + " " + std::to_string(o.pon) + " " + std::to_string(o.llid);
}

// One frame of boardsim's log of an ONU: board ms and summary.
struct Frame {
    long t;
    std::string s;
};
std::vector<Frame> frames(Ctl &ctl, const Onu &o, long since, bool from) {
    std::string r =
        ctl("onuframes " + where(o) + " " + std::to_string(since) + (from ? " from" : ""));
    std::vector<Frame> v;
    size_t at = r.find(" | ");
    while (at != std::string::npos) {
        size_t next = r.find(" | ", at + 3);
        std::string f =
            r.substr(at + 3, next == std::string::npos ? std::string::npos : next - at - 3);
        Frame fr{atol(f.c_str()), ""};
        size_t sp = f.find(' ');
        sp = f.find(' ', f.find(' ', sp + 1) + 1); // "<t> tx <n> "
        fr.s = sp == std::string::npos ? "" : f.substr(sp + 1);
        v.push_back(fr);
        at = next;
    }
    return v;
}

// An ONU's way online and through its push, in board ms, from its log since a moment: its first
// request (the discovery begins), the daemon telling it it is authenticated (online), the push's
// first request and the answer to its last (the push is the run of requests after the online
// that ends at a lull of 500 ms). -1 where it did not happen.
struct Life {
    long disc = -1, online = -1, push = -1, pushed = -1;
    int disc_requests = 0, push_requests = 0;
};
Life life_of(Ctl &ctl, const Onu &o, long since) {
    Life l;
    std::vector<Frame> to = frames(ctl, o, since, false), from = frames(ctl, o, since, true);
    long last = -1;
    for (const Frame &f : to) {
        if (l.online < 0) {
            if (l.disc < 0) l.disc = f.t;
            l.disc_requests++;
            if (f.s.find("auth code 3") != std::string::npos) l.online = f.t;
            continue;
        }
        if (last >= 0 && f.t - last > 500) break;
        if (l.push < 0) l.push = f.t;
        l.push_requests++;
        last = f.t;
    }
    for (const Frame &f : from)
        if (l.push >= 0 && f.t >= l.push && f.t <= last + 500) l.pushed = f.t;
    return l;
}

long now_board(Ctl &ctl) {
    std::string r = ctl("now");
    return r.rfind("ok ", 0) == 0 ? atol(r.c_str() + 3) : -1;
}

int sets_count(Ctl &ctl, const Onu &o) {
    std::string r = ctl("sets " + where(o));
    return r.rfind("ok ", 0) == 0 ? atoi(r.c_str() + 3) : -1;
}

// boardsim's capture of the management link: every datagram with its time.
struct Datagram {
    uint64_t us;
    bool up;  // from a chip
    int chip; // 0 or 1
    std::vector<uint8_t> f;
};
uint16_t be16(const uint8_t *p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint32_t be32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
// The capture read as it grows: each look parses the records written since the last one.
class Capture {
  public:
    explicit Capture(std::string path) : path_(std::move(path)) {}
    const std::vector<Datagram> &update() {
        FILE *f = fopen(path_.c_str(), "rb");
        if (!f) return all_;
        if (fseek(f, long(at_), SEEK_SET) == 0) {
            std::string more;
            char b[1 << 16];
            size_t n;
            while ((n = fread(b, 1, sizeof b, f)) > 0) more.append(b, n);
            size_t used = parse(more);
            at_ += used;
        }
        fclose(f);
        return all_;
    }
    const std::vector<Datagram> &all() const { return all_; }

  private:
    size_t parse(const std::string &s) {
        const uint8_t chip_mac[2][6] = {{0x02, 0x13, 0x25, 0, 0, 0}, {0x02, 0x13, 0x25, 0, 1, 0}};
        size_t p = 0;
        while (p + 16 <= s.size()) {
            uint32_t h[4];
            memcpy(h, s.data() + p, 16);
            if (p + 16 + h[2] > s.size()) break;
            Datagram d{uint64_t(h[0]) * 1000000 + h[1], false, -1, {}};
            d.f.assign(s.begin() + long(p + 16), s.begin() + long(p + 16 + h[2]));
            p += 16 + h[2];
            if (d.f.size() < 28) continue;
            for (int c = 0; c < 2; c++) {
                if (memcmp(d.f.data() + 6, chip_mac[c], 6) == 0) d.up = true, d.chip = c;
                if (memcmp(d.f.data(), chip_mac[c], 6) == 0) d.chip = c;
            }
            if (d.chip >= 0) all_.push_back(std::move(d));
        }
        return p;
    }
    std::string path_;
    size_t at_ = 24; // past the file header
    std::vector<Datagram> all_;
};
// A request of the host: an OAM frame to one LLID (packet frame) or a chip request.
bool is_request(const Datagram &d) {
    if (d.up) return false;
    uint16_t type = be16(&d.f[26]);
    if (type == 5) return d.f.size() >= 37 && be16(&d.f[32]) != 0xFFFF;
    return type == 3 && d.f.size() >= 32 && be32(&d.f[28]) == 0x04000001;
}
// The OAM frame of a packet frame to an LLID: (chip, PON, LLID) as one number, -1 otherwise.
long oam_to(const Datagram &d) {
    if (d.up || be16(&d.f[26]) != 5 || d.f.size() < 37 + 23) return -1;
    return long(d.chip) << 16 | long(be16(&d.f[30])) << 8 | be16(&d.f[32]);
}
bool tells_online(const Datagram &d) {
    const uint8_t *o = &d.f[37];
    return oam_to(d) >= 0 && o[17] == 0xFE && o[21] == 0x05 && o[22] == 3;
}
long key_of(const Onu &o) {
    return long(o.chip) << 16 | long(o.pon) << 8 | o.llid;
}
uint64_t epoch_us() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count());
}
// An ONU's OAM answer: (chip, PON, LLID) as one number, -1 otherwise.
long oam_from(const Datagram &d) {
    if (!d.up || be16(&d.f[26]) != 5 || d.f.size() < 37 + 23 || d.f[37 + 17] != 0xFE) return -1;
    return long(d.chip) << 16 | long(be16(&d.f[30])) << 8 | be16(&d.f[32]);
}
// A chip answer: its request's id, 0 otherwise.
uint32_t chip_answer(const Datagram &d) {
    return d.up && be16(&d.f[26]) == 3 && d.f.size() >= 36 && be32(&d.f[28]) == 0x04000002
               ? be32(&d.f[32])
               : 0;
}

// The port of a chip request about one LLID, from its key (-1 when the key names no port and
// LLID, as for a request about the whole chip). The keys come in three forms: the port alone;
// the port and the LLID as two words; one 16-bit word holding the port above 9 bits of LLID.
// The probe's LLID is each port's last; with one ONU a port (LLID 0) a request about the whole
// chip whose key is zero is taken for one about port 0.
int chip_request_port(const Datagram &d, int llid) {
    if (d.f.size() < 64) return -1;
    uint32_t rlen = be32(&d.f[56]);
    if (rlen < 4 || d.f.size() < 64 + size_t(rlen)) return -1;
    uint32_t w0 = be32(&d.f[64]);
    if (rlen >= 8 && w0 < 4 && be32(&d.f[68]) == uint32_t(llid)) return int(w0);
    if (w0 >> 16 == 0 && (w0 & 0x1FF) == uint32_t(llid) && (w0 >> 9) < 4) return int(w0 >> 9);
    if (rlen == 4 && w0 < 4) return int(w0);
    return -1;
}

// The processors' time stolen by the machine's host (a virtual machine's), and all of it, in
// clock ticks, from /proc/stat.
struct CpuTicks {
    unsigned long long steal = 0, all = 0;
    unsigned long long board_ns = 0; // boardsim's threads on a processor, from schedstat
};
unsigned long long threads_ns(pid_t pid) {
    unsigned long long ns = 0;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                ns += strtoull(slurp(dir + "/" + e->d_name + "/schedstat").c_str(), nullptr, 10);
        closedir(d);
    }
    return ns;
}

CpuTicks cpu_ticks(pid_t board) {
    std::istringstream in(slurp("/proc/stat"));
    std::string cpu;
    in >> cpu;
    CpuTicks t;
    unsigned long long v;
    for (int i = 1; i <= 8 && in >> v; i++) {
        t.all += v;
        if (i == 8) t.steal = v;
    }
    t.board_ns = threads_ns(board);
    return t;
}

// The machine's /proc/stat and the board's processors' time every few milliseconds, in the
// background, so that the time taken away can be told for any stretch afterwards: the few
// hundred milliseconds until all are online are a small part of a ramp, and a burst there shows
// little in the whole ramp's share.
class StealLog {
  public:
    explicit StealLog(pid_t board) : board_(board), th_([this] { run(); }) {}
    ~StealLog() {
        stop_ = true;
        th_.join();
    }
    // The share of the processors' time taken away between two moments (epoch us).
    double share(uint64_t from_us, uint64_t to_us) {
        std::lock_guard<std::mutex> g(mu_);
        if (log_.empty()) return 0;
        Sample a = at(from_us), b = at(to_us);
        if (b.ticks.all <= a.ticks.all) return 0;
        return double(b.ticks.steal - a.ticks.steal) / double(b.ticks.all - a.ticks.all);
    }
    // The board's processors' time between two moments, as a share of one processor.
    double board_share(uint64_t from_us, uint64_t to_us) {
        std::lock_guard<std::mutex> g(mu_);
        if (log_.empty()) return 0;
        Sample a = at(from_us), b = at(to_us);
        if (b.us <= a.us) return 0;
        return double(b.ticks.board_ns - a.ticks.board_ns) / 1000.0 / double(b.us - a.us);
    }

  private:
    struct Sample {
        uint64_t us;
        CpuTicks ticks;
    };
    // The first sample at or after a moment (the last one if none is).
    Sample at(uint64_t us) const {
        auto it = std::lower_bound(log_.begin(), log_.end(), us,
                                   [](const Sample &a, uint64_t t) { return a.us < t; });
        return it == log_.end() ? log_.back() : *it;
    }
    void run() {
        while (!stop_) {
            Sample s{epoch_us(), cpu_ticks(board_)};
            {
                std::lock_guard<std::mutex> g(mu_);
                log_.push_back(s);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    pid_t board_;
    std::atomic<bool> stop_{false};
    std::mutex mu_;
    std::vector<Sample> log_;
    std::thread th_;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Where the time of one request goes, over a stretch of the capture (ms, medians): the board
// from an OAM request to the ONU's answer, the host from an answer to the LLID's next request,
// and a chip request to its answer.
struct Split {
    double board = 0, host = 0, chip = 0;
};
Split split_of(const std::vector<Datagram> &cap, uint64_t from, uint64_t to) {
    std::map<long, uint64_t> asked, answered;
    std::map<std::pair<int, uint32_t>, uint64_t> chip_asked;
    std::vector<double> board, host, chip;
    for (const Datagram &d : cap) {
        if (d.us < from || d.us > to) continue;
        if (long k = oam_to(d); k >= 0) {
            auto a = answered.find(k);
            if (a != answered.end() && d.us - a->second < 5000)
                host.push_back(double(d.us - a->second) / 1000.0);
            answered.erase(k);
            asked[k] = d.us;
        } else if (long u = oam_from(d); u >= 0) {
            auto q = asked.find(u);
            if (q != asked.end() && d.us - q->second < 5000) {
                board.push_back(double(d.us - q->second) / 1000.0);
                answered[u] = d.us;
            }
            asked.erase(u);
        } else if (uint32_t id = chip_answer(d)) {
            auto q = chip_asked.find({d.chip, id});
            if (q != chip_asked.end()) {
                chip.push_back(double(d.us - q->second) / 1000.0);
                chip_asked.erase(q);
            }
        } else if (is_request(d)) {
            chip_asked[{d.chip, be32(&d.f[32])}] = d.us;
        }
    }
    return {median(board), median(host), median(chip)};
}

// The board's own time between the host's acknowledgement of a chip's event and that chip's
// next event (ms, median), over a stretch of the capture.
double event_board_ms(const std::vector<Datagram> &cap, uint64_t from, uint64_t to) {
    uint64_t acked[2] = {0, 0};
    std::vector<double> v;
    for (const Datagram &d : cap) {
        if (d.us < from || d.us > to || be16(&d.f[26]) != 3 || d.f.size() < 32) continue;
        uint32_t mt = be32(&d.f[28]);
        if (!d.up && mt == 0x04000004) acked[d.chip] = d.us;
        if (d.up && mt == 0x04000003 && acked[d.chip]) {
            v.push_back(double(d.us - acked[d.chip]) / 1000.0);
            acked[d.chip] = 0;
        }
    }
    return median(v);
}

// One ramp and the floors measured right after it.
struct Ramp {
    long online = 0, pushed = 0;
    double floor_online = 0, floor_pushed = 0;
    double rtt = 0, chip_rtt = 0, event_ms = 0, disc_ms = 0, push_ms = 0;
    size_t gaps = 0, chip_gaps = 0;
    // Shares of the processors' time taken away by the machine's host: attach to the floors
    // measured, attach to all online, and while the floors were measured.
    double stolen = 0, stolen_online = 0, stolen_probe = 0;
    double cpu_s = 0;       // the daemon's processors' time, attach to all configured
    double board_share = 0; // the board's, attach to all online, a share of one processor
    int disc_n = 0, push_n = 0;
    long ramp_oam = 0, ramp_chip = 0;
    long work_oam = 0, work_chip = 0; // from the attach to all configured: the ramp's whole work
    // The honest floor's parts: the requests one ONU needs (the probe's fewest), the bare
    // datagram round trip and the board's own time after an event's acknowledgement.
    long onu_oam = 0, onu_chip = 0;
    double bare_us = 0, event_board = 0;
    Split in_ramp, idle;
    double load = 0;
};

double load1() {
    return atof(slurp("/proc/loadavg").c_str());
}

} // namespace

int main(int argc, char **argv) {
    int per_pon = 64, idle_s = 20, ramps = 7;
    bool hold = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--onus" && i + 1 < argc)
            per_pon = std::clamp(atoi(argv[++i]), 1, 64);
        else if (a == "--idle-s" && i + 1 < argc)
            idle_s = std::max(2, atoi(argv[++i]));
        else if (a == "--ramps" && i + 1 < argc)
            ramps = std::clamp(atoi(argv[++i]), 1, 50);
        else if (a == "--keep")
            g_keep = true;
        else if (a == "--frames")
            g_frames = true;
        else if (a == "--hold")
            hold = true;
        else
            die("usage: bench_scale [--onus N] [--ramps R] [--idle-s S] [--keep] [--frames] "
                "[--hold]");
    }
    g_bin = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string();
    char t[] = "/tmp/pon_scale.XXXXXX";
    if (!mkdtemp(t)) die("no runtime root");
    g_root = t;
    for (const char *d : {"/mnt/app", "/var/run", "/tmp/onu", "/dev", "/etc"})
        std::filesystem::create_directories(g_root + d);
    boardsim::Bytes img = boardsim::Board::make_test_image(65536, 1);
    write_file(g_root + "/mnt/app/olc4_img_4.2.7.58.mif",
               std::string(reinterpret_cast<const char *>(img.data()), img.size()));
    write_file(g_root + "/mnt/app/cfg_ge64_320M", std::string(2048, '\x5a'));

    // Every ONU admitted by its MAC address in the saved configuration.
    std::vector<Onu> onus;
    std::string cfg;
    for (int port = 0; port < 8; port++) {
        cfg += "interface pon0/" + std::to_string(port + 1) + "\n";
        for (int l = 0; l < per_pon; l++) {
            Onu o{port / 4, port % 4, l, "", ""};
            char m[32], d[32];
            snprintf(m, sizeof m, "00:11:22:%02x:%02x:%02x", o.chip, o.pon, l);
            snprintf(d, sizeof d, "0011.22%02x.%02x%02x", o.chip, o.pon, l);
            o.mac = m;
            o.dotted = d;
            cfg += " ont add " + std::to_string(l + 1) + " mac-auth " + o.dotted + "\n";
            onus.push_back(o);
        }
        cfg += "!\n";
    }
    std::string config = g_root + "/etc/pon.conf";
    write_file(config, cfg);

    spawn("nsmpeer",
          {g_bin + "/sim/nsmpeer/nsmpeer", "-r", g_root + "/nsm.record",
           std::string(PON_SOURCE_DIR) + "/sim/nsmpeer/box.script"},
          {});
    std::vector<std::string> bargs{
        g_bin + "/sim/boardsim/boardsim", "--hello-ms", "1000", "--rrq-ms", "200", "--pcap",
        g_root + "/frames.pcap"};
    bargs.insert(bargs.end(), {"--log-cap", std::to_string(boardsim::kBenchLogCap)});
    if (g_frames) bargs.insert(bargs.end(), {"--log", g_root + "/frames.log"});
    pid_t board = spawn("boardsim", bargs, {});
    Ctl ctl;
    uint64_t end = lyr_now_ms() + 10000;
    while (!ctl.open_to(g_root + "/var/run/boardsim.ctl")) {
        if (lyr_now_ms() > end) die("boardsim did not open its control socket");
        lyr_sleep_ms(20);
    }
    uint16_t port = free_tcp_port();
    pid_t pon = spawn("pon", {g_bin + "/core/pon", "-P", std::to_string(port), "-f", config},
                      {{"PON_LOG_FILE", g_root + "/pon.log"}});
    Vty vty(3000, 10000);
    end = lyr_now_ms() + 120000;
    while (!vty.open_to(port)) {
        if (lyr_now_ms() > end || waitpid(pon, nullptr, WNOHANG) == pon)
            die("pon did not answer on its vty:\n" + slurp(g_root + "/pon.out"));
        lyr_sleep_ms(50);
    }
    kill(pon, SIGCONT);
    end = lyr_now_ms() + 120000;
    while (slurp(g_root + "/pon.log").find("Configuration restored: the chips") ==
           std::string::npos) {
        if (lyr_now_ms() > end) die("the chips were not enabled");
        lyr_sleep_ms(50);
    }
    // Both chips registered with nothing left in their event queues: the box is ready.
    auto queued = [&](int c) {
        std::string s = ctl("state " + std::to_string(c));
        if (s.find(" registered 1 ") == std::string::npos ||
            s.find(" enabled 1 ") == std::string::npos)
            return -1;
        size_t at = s.find(" events ");
        return at == std::string::npos ? -1 : atoi(s.c_str() + at + 8);
    };
    end = lyr_now_ms() + 60000;
    while (queued(0) != 0 || queued(1) != 0) {
        if (lyr_now_ms() > end)
            die("the chips are not ready: " + ctl("state 0") + " / " + ctl("state 1"));
        lyr_sleep_ms(50);
    }
    Capture capture(g_root + "/frames.pcap");
    auto online_shown = [&] {
        int n = 0;
        for (int p = 1; p <= 8; p++) {
            std::string r = vty.cmd("show ont register-statistics pon0/" + std::to_string(p));
            int af = 0, au = 0, on = 0;
            size_t at = r.find("Total:");
            if (at != std::string::npos &&
                sscanf(r.c_str() + at, "Total: %d %d %d", &af, &au, &on) == 3)
                n += on;
        }
        return n;
    };
    // Until the host has made no request for a second.
    auto host_quiet = [&](uint64_t within_ms) {
        uint64_t until = lyr_now_ms() + within_ms;
        for (;;) {
            const std::vector<Datagram> &cap = capture.update();
            uint64_t last = 0;
            for (auto it = cap.rbegin(); it != cap.rend(); ++it)
                if (is_request(*it)) {
                    last = it->us;
                    break;
                }
            if (epoch_us() - last > 1000000) return true;
            if (lyr_now_ms() > until) return false;
            lyr_sleep_ms(100);
        }
    };
    if (!host_quiet(30000)) die("the host did not fall quiet after start-up");
    if (hold) {
        printf("ready: pon %d; attaches once %s/attach exists\n", int(pon), g_root.c_str());
        fflush(stdout);
        while (access((g_root + "/attach").c_str(), F_OK) != 0) lyr_sleep_ms(20);
    }

    const double pool = 8;
    // The two GE ports on the default profiles make 19 stored sets.
    const int kPushSets = 19;
    std::vector<Ramp> runs;
    int shown = 0;
    // A ramp is quiet when the machine's host took at most this share of the processors' time;
    // the goals are judged on at least kQuietNeeded of them.
    const double kQuietStolen = 0.02;
    const size_t kQuietNeeded = 3;
    auto quiet = [&](const Ramp &r) {
        return std::max({r.stolen, r.stolen_online, r.stolen_probe}) <= kQuietStolen;
    };
    StealLog steal_log(board);
    for (int cycle = 0;; cycle++) {
        Ramp rp;
        rp.load = load1();
        double cpu0 = proc_of(pon).cpu_s;
        // All at once: the attach lines follow each other on the control socket.
        long t0 = now_board(ctl);
        uint64_t t0_us = epoch_us();
        std::vector<std::string> attach;
        for (const Onu &o : onus)
            attach.push_back("attach " + where(o) + " " + o.mac + " ge=2 fe=0");
        for (const std::string &r : ctl.batch(attach))
            if (r != "ok") die("attach: " + r);

        // Until every ONU has its configuration; one ONU asked at a time, so that the asking
        // hardly loads the board. The exact times come from the ONUs' logs afterwards.
        size_t n_done = 0;
        end = lyr_now_ms() + 300000;
        while (n_done < onus.size()) {
            if (lyr_now_ms() > end) die(std::to_string(n_done) + " ONUs configured after 300 s");
            if (sets_count(ctl, onus[n_done]) >= kPushSets)
                n_done++;
            else
                lyr_sleep_ms(100);
        }
        lyr_sleep_ms(600); // the lull that ends the last push
        rp.cpu_s = proc_of(pon).cpu_s - cpu0;
        std::vector<Life> lives;
        std::vector<long> port_online(8, 0); // per port: when its last ONU came online
        for (const Onu &o : onus) {
            Life l = life_of(ctl, o, t0);
            if (l.online < 0 || l.pushed < 0)
                die("no way online and through the push for " + o.mac);
            rp.online = std::max(rp.online, l.online - t0);
            rp.pushed = std::max(rp.pushed, l.pushed - t0);
            int p = o.chip * 4 + o.pon;
            port_online[size_t(p)] = std::max(port_online[size_t(p)], l.online);
            lives.push_back(l);
        }

        // The pace with nothing else to do, right after the ramp: one ONU of each port reset
        // at once (as many as the worker pool runs together). Each registers again, is
        // discovered and is pushed at its port's next pass, which gives the dispatcher's visits
        // of each port.
        long since = now_board(ctl);
        uint64_t since_us = epoch_us();
        std::vector<const Onu *> probes;
        for (int p = 0; p < 8; p++) probes.push_back(&onus[size_t(p * per_pon + per_pon - 1)]);
        for (const Onu *o : probes) ctl("onureset " + where(*o));
        std::vector<Life> pl(probes.size());
        end = lyr_now_ms() + 60000;
        for (size_t i = 0; i < probes.size();) {
            if (lyr_now_ms() > end) die("a reset ONU was not configured again");
            pl[i] = life_of(ctl, *probes[i], since);
            if (pl[i].pushed >= 0 && now_board(ctl) - pl[i].pushed > 600) {
                pl[i] = life_of(ctl, *probes[i], since);
                i++;
            } else {
                lyr_sleep_ms(100);
            }
        }
        uint64_t probed_us = epoch_us();
        std::vector<long> visit(8);
        for (size_t i = 0; i < probes.size(); i++) {
            rp.disc_ms += double(pl[i].online - pl[i].disc) / double(probes.size());
            rp.push_ms += double(pl[i].pushed - pl[i].push) / double(probes.size());
            rp.disc_n = std::max(rp.disc_n, pl[i].disc_requests);
            rp.push_n = std::max(rp.push_n, pl[i].push_requests);
            visit[i] = pl[i].push;
        }

        // The chips' event channel: one sequenced event outstanding per chip, the next sent
        // once the host acknowledged it. A run of events nobody handles gives its pace.
        const int kEvents = 256;
        std::vector<std::string> evs;
        for (int i = 0; i < kEvents; i++)
            evs.push_back("event 0 40 -"), evs.push_back("event 1 40 -");
        uint64_t e0 = lyr_now_us(), e0_epoch = epoch_us();
        ctl.batch(evs);
        end = lyr_now_ms() + 30000;
        while (queued(0) != 0 || queued(1) != 0) {
            if (lyr_now_ms() > end) die("the chips' events were not acknowledged");
            lyr_sleep_ms(1);
        }
        rp.event_ms = double(lyr_now_us() - e0) / 1000.0 / kEvents;
        uint64_t events_us = epoch_us();
        rp.bare_us = bare_round_trip::fastest_us();
        uint64_t measured_us = epoch_us();

        // From the capture: when each ONU was told it is online, the requests the host made
        // until the last was (discoveries, LLID set-ups, pushes of passes meanwhile), and the
        // round trip of one request on the idle box (the probes' OAM requests that follow each
        // other).
        const std::vector<Datagram> &cap = capture.update();
        std::map<long, uint64_t> told;
        for (const Datagram &d : cap)
            if (d.us >= t0_us && d.us < since_us && tells_online(d) && !told.count(oam_to(d)))
                told[oam_to(d)] = d.us;
        uint64_t last_us = 0;
        for (const Onu &o : onus) {
            if (!told.count(key_of(o))) die("the capture lacks the online of " + o.mac);
            last_us = std::max(last_us, told[key_of(o)]);
        }
        for (const Datagram &d : cap)
            if (d.us >= t0_us && d.us <= last_us && is_request(d))
                (be16(&d.f[26]) == 5 ? rp.ramp_oam : rp.ramp_chip)++;
        // The same work makes the same requests: counted over the whole ramp, a count that moves
        // between ramps shows a repeat (those until all are online depend on how many LLID
        // set-ups ran before the last discovery).
        for (const Datagram &d : cap)
            if (d.us >= t0_us && d.us < since_us && is_request(d))
                (be16(&d.f[26]) == 5 ? rp.work_oam : rp.work_chip)++;
        std::vector<double> gaps;
        for (const Onu *o : probes) {
            uint64_t prev = 0;
            for (const Datagram &d : cap) {
                if (d.us < since_us || d.us > probed_us || oam_to(d) != key_of(*o)) continue;
                if (prev && d.us - prev < 5000) gaps.push_back(double(d.us - prev) / 1000.0);
                prev = d.us;
            }
        }
        rp.gaps = gaps.size();
        rp.rtt = median(gaps);
        rp.stolen = steal_log.share(t0_us, measured_us);
        rp.stolen_online = steal_log.share(t0_us, last_us);
        rp.board_share = steal_log.board_share(t0_us, last_us);
        rp.stolen_probe = steal_log.share(since_us, measured_us);
        // A chip request's round trip the same way, from the request to its requester's next:
        // each port's reset ONU has its jobs run one at a time (they share its LLID's key), so
        // the requests about a port follow each other in one job. A gap over which a request
        // about no port went to that chip is left out: it may hold that request's time too.
        std::vector<double> chip_gaps;
        {
            const int llid = probes.front()->llid;
            struct Last {
                uint64_t us = 0;
                bool chip = false;
            };
            std::map<std::pair<int, int>, Last> last; // (chip, port)
            uint64_t unplaced[2] = {0, 0};            // the last request about no port, a chip
            for (const Datagram &d : cap) {
                if (d.us < since_us || d.us > probed_us || !is_request(d)) continue;
                int at = -1;
                bool chip = be16(&d.f[26]) == 3;
                if (chip) {
                    at = chip_request_port(d, llid);
                } else if (long k = oam_to(d); k >= 0 && (k & 0xFF) == llid) {
                    at = int(k >> 8 & 0xFF);
                }
                if (at < 0) {
                    if (chip) unplaced[d.chip] = d.us;
                    continue;
                }
                Last &l = last[{d.chip, at}];
                if (l.chip && l.us && d.us - l.us < 5000 && unplaced[d.chip] < l.us)
                    chip_gaps.push_back(double(d.us - l.us) / 1000.0);
                l.us = d.us;
                l.chip = chip;
            }
        }
        rp.chip_gaps = chip_gaps.size();
        rp.chip_rtt = median(chip_gaps);
        rp.in_ramp = split_of(cap, t0_us, last_us);
        rp.idle = split_of(cap, since_us, probed_us);
        rp.event_board = event_board_ms(cap, e0_epoch, events_us);
        // The requests one ONU needs to come online, from the probes: the fewest OAM requests
        // to a probe's LLID until it was told it is online, and the chip requests until the
        // last probe was, shared among the probes (many name no port, as those about a
        // subscriber index do; nothing else asks the idle box meanwhile).
        {
            rp.onu_oam = -1;
            uint64_t last_online = 0;
            for (const Onu *o : probes) {
                uint64_t online_us = 0;
                long n_oam = 0;
                for (const Datagram &d : cap) {
                    if (d.us < since_us || d.us > probed_us) continue;
                    if (tells_online(d) && oam_to(d) == key_of(*o)) {
                        online_us = d.us;
                        break;
                    }
                    n_oam += is_request(d) && oam_to(d) == key_of(*o);
                }
                if (!online_us) die("the capture lacks the online of probe " + o->mac);
                n_oam++; // the one that tells it
                last_online = std::max(last_online, online_us);
                if (rp.onu_oam < 0 || n_oam < rp.onu_oam) rp.onu_oam = n_oam;
            }
            long n_chip = 0;
            for (const Datagram &d : cap)
                if (d.us >= since_us && d.us <= last_online && is_request(d) && be16(&d.f[26]) == 3)
                    n_chip++;
            rp.onu_chip = n_chip / long(probes.size());
        }

        // Online: each chip's ONUs register by two sequenced events each, one after the other,
        // and the last one's own requests follow; and the 8 workers carry one request each at a
        // time, every ONU's requests at the bare round trip plus the board's time. Configured:
        // a port's ONUs are pushed at its first visit after the last of them came online (its
        // visits are 2 s apart), those that came online since the visit before, 8 at a time.
        double bare_ms = rp.bare_us / 1000.0;
        double one_onu = double(rp.onu_oam) * (bare_ms + rp.idle.board) +
                         double(rp.onu_chip) * (bare_ms + rp.idle.chip);
        double chain = 2.0 * double(onus.size() / 2) * (bare_ms + rp.event_board) + one_onu;
        rp.floor_online = std::max(chain, double(onus.size()) * one_onu / pool);
        for (int p = 0; p < 8; p++) {
            long v = visit[size_t(p)];
            while (v - 2000 >= port_online[size_t(p)]) v -= 2000;
            while (v < port_online[size_t(p)]) v += 2000;
            int late = 0;
            for (size_t i = 0; i < onus.size(); i++)
                if (onus[i].chip * 4 + onus[i].pon == p && lives[i].online > v - 2000) late++;
            rp.floor_pushed = std::max(
                rp.floor_pushed, double(v - t0) + std::ceil(double(late) / pool) * rp.push_ms);
        }
        printf(
            "ramp %d (load %.1f): all online %5ld ms, floor %5.0f ms, %.2f x; all configured "
            "%5ld ms, floor %5.0f ms, %.2f x; round trip %.3f ms (%zu), chip request %.3f ms "
            "(%zu), chip event %.3f ms, requests %ld OAM %ld chip (whole ramp %ld OAM %ld chip); "
            "board/host/chip ms: ramp "
            "%.3f/%.3f/%.3f, idle %.3f/%.3f/%.3f; daemon %.2f processor-s; board %.0f%% of a "
            "processor; stolen %.1f%% (online %.1f%%, probe %.1f%%); floor from %ld OAM + "
            "%ld chip requests an ONU, bare round trip %.1f us, board %.3f ms after an event's "
            "acknowledgement%s\n",
            cycle + 1, rp.load, rp.online, rp.floor_online, double(rp.online) / rp.floor_online,
            rp.pushed, rp.floor_pushed, double(rp.pushed) / rp.floor_pushed, rp.rtt, rp.gaps,
            rp.chip_rtt, rp.chip_gaps, rp.event_ms, rp.ramp_oam, rp.ramp_chip, rp.work_oam,
            rp.work_chip, rp.in_ramp.board, rp.in_ramp.host, rp.in_ramp.chip, rp.idle.board,
            rp.idle.host, rp.idle.chip, rp.cpu_s, 100.0 * rp.board_share, 100.0 * rp.stolen,
            100.0 * rp.stolen_online, 100.0 * rp.stolen_probe, rp.onu_oam, rp.onu_chip, rp.bare_us,
            rp.event_board, quiet(rp) ? "" : " (not quiet)");
        fflush(stdout);
        runs.push_back(rp);
        size_t n_quiet = size_t(std::count_if(runs.begin(), runs.end(), quiet));
        if ((cycle + 1 >= ramps && n_quiet >= kQuietNeeded) || cycle + 1 >= 3 * ramps) {
            shown = online_shown();
            break;
        }

        // All detached, the host done with them, before the next ramp.
        std::vector<std::string> detach;
        for (const Onu &o : onus) detach.push_back("detach " + where(o));
        for (const std::string &r : ctl.batch(detach))
            if (r != "ok") die("detach: " + r);
        end = lyr_now_ms() + 60000;
        while (queued(0) != 0 || queued(1) != 0 || online_shown() != 0) {
            if (lyr_now_ms() > end) die("the ONUs did not all go offline");
            lyr_sleep_ms(100);
        }
        if (!host_quiet(30000)) die("the host did not fall quiet after the detach");
    }

    // Idle: every ONU online with its configuration.
    lyr_sleep_ms(3000);
    Proc a = proc_of(pon);
    uint64_t w0 = lyr_now_ms();
    lyr_sleep_ms(uint64_t(idle_s) * 1000);
    Proc b = proc_of(pon);
    double idle_cpu = 100.0 * (b.cpu_s - a.cpu_s) / (double(lyr_now_ms() - w0) / 1000.0);
    if (hold) {
        printf("holding: root %s pon %d; goes on once %s/go exists\n", g_root.c_str(), int(pon),
               g_root.c_str());
        fflush(stdout);
        while (access((g_root + "/go").c_str(), F_OK) != 0) lyr_sleep_ms(200);
    }

    auto col = [&](const std::vector<Ramp> &rs, auto get) {
        std::vector<double> v;
        for (const Ramp &r : rs) v.push_back(double(get(r)));
        return v;
    };
    // "low-high" with that many decimals.
    auto spread = [](const std::vector<double> &v, int decimals = 0) {
        char s[64];
        snprintf(s, sizeof s, "%.*f-%.*f", decimals, *std::min_element(v.begin(), v.end()),
                 decimals, *std::max_element(v.begin(), v.end()));
        return std::string(s);
    };
    auto verdict = [](bool ok) { return ok ? "goal met" : "goal MISSED"; };
    std::vector<double> rtt = col(runs, [](const Ramp &r) { return r.rtt; }),
                        ev = col(runs, [](const Ramp &r) { return r.event_ms; }),
                        crtt = col(runs, [](const Ramp &r) { return r.chip_rtt; }),
                        st = col(runs, [](const Ramp &r) { return 100.0 * r.stolen; }),
                        cpu = col(runs, [](const Ramp &r) { return r.cpu_s; });
    std::vector<Ramp> calm;
    std::copy_if(runs.begin(), runs.end(), std::back_inserter(calm), quiet);
    printf("ONUs: %zu (%d a PON), %zu ramps, %zu of them quiet (the machine's host took at most "
           "%.0f%% of the processors' time); %d shown online after the last\n",
           onus.size(), per_pon, runs.size(), calm.size(), 100.0 * kQuietStolen, shown);
    printf("round trips right after each ramp: OAM request median %.3f ms (%s), chip request "
           "%.3f ms (%s), chip event %.3f ms (%s)\n",
           median(rtt), spread(rtt, 3).c_str(), median(crtt), spread(crtt, 3).c_str(), median(ev),
           spread(ev, 3).c_str());
    printf("processors' time stolen by the machine's host during the ramps: median %.0f%% (%s); "
           "the daemon's, attach to all configured: median %.2f s (%s)\n",
           median(st), spread(st).c_str(), median(cpu), spread(cpu, 2).c_str());
    // One line each for all online and all configured over a set of ramps, the medians of the
    // times against the medians of their floors; judged against the goal when asked.
    auto sum_up = [&](const char *what, const std::vector<Ramp> &rs, bool judge) {
        if (rs.empty()) return;
        for (bool pushed : {false, true}) {
            auto time_of = [&](const Ramp &r) { return double(pushed ? r.pushed : r.online); };
            auto floor_of = [&](const Ramp &r) { return pushed ? r.floor_pushed : r.floor_online; };
            std::vector<double> times = col(rs, time_of), f = col(rs, floor_of),
                                x = col(rs,
                                        [&](const Ramp &r) { return time_of(r) / floor_of(r); });
            double mt = median(times), mf = median(f);
            // All configured is held by the dispatcher's visits: little may come on top.
            double goal = pushed ? 1.2 : 2.0;
            printf("%s, %-14s median %6.0f ms (%s), floor median %6.0f ms (%s): %.2f x (%s); per "
                   "ramp %s x\n",
                   what, pushed ? "all configured:" : "all online:", mt, spread(times).c_str(), mf,
                   spread(f).c_str(), mt / mf, judge ? verdict(mt <= goal * mf) : "not judged",
                   spread(x, 2).c_str());
            if (judge || calm.size() < kQuietNeeded)
                printf("summary: %zu ONUs %s%s | %.0f ms | %.0f ms | %.2f x | <= %.1fx\n",
                       onus.size(), pushed ? "all configured" : "all online",
                       judge ? "" : " (all ramps, too few quiet)", mt, mf, mt / mf, goal);
        }
    };
    sum_up("all ramps  ", runs, false);
    if (calm.size() >= kQuietNeeded)
        sum_up("quiet ramps", calm, true);
    else
        printf("quiet ramps: only %zu of %zu, fewer than %zu: the goals of all online and all "
               "configured are not judged\n",
               calm.size(), runs.size(), kQuietNeeded);
    printf("idle: CPU %.2f%% of a core over %d s (%s: 2%%), resident %.1f MiB (%s: 64 MiB), "
           "peak %.1f MiB\n",
           idle_cpu, idle_s, verdict(idle_cpu < 2.0), double(b.rss_kib) / 1024.0,
           verdict(b.rss_kib < 64 * 1024), double(b.hwm_kib) / 1024.0);
    printf("summary: idle CPU, %zu ONUs online | %.2f %% | - | - | < 2 %%\n", onus.size(),
           idle_cpu);
    printf("summary: resident memory, %zu ONUs online | %.1f MiB | - | - | < 64 MiB\n", onus.size(),
           double(b.rss_kib) / 1024.0);

    for (auto it = g_pids.rbegin(); it != g_pids.rend(); ++it) kill(*it, SIGTERM);
    for (pid_t p : g_pids) waitpid(p, nullptr, 0);
    if (!g_keep)
        std::filesystem::remove_all(g_root);
    else
        printf("runtime root: %s\n", g_root.c_str());
    return 0;
}
