// The box under churn: 512 ONUs (64 on each PON port) come online and get their configuration,
// then for a set time random ONUs are detached and attached again, lose power after a dying
// gasp, are reset, lose their fibre, and a chip is reset several times in a burst while its
// ONUs register again, while operators type shows, change a profile and `write`. A storm closes
// the churn: ONUs of one chip answer nothing while being discovered, the chip is reset in a burst
// and takes no deregistration for a while, then all is lifted. At the end every
// attached ONU is online with its whole configuration, the running configuration is the expected
// one and comes back from the saved file after a restart, the daemon's resident memory has not
// grown, every worker still runs its jobs, no log holds a password, and tshark decodes every OAMPDU
// of boardsim's fibre capture without a malformed mark. A failed run keeps the box's root (soak.log
// with what the soak said, pon.log, boardsim's frames.log) and the fibre capture, and names them
// with its seed and the history of the ONU that was not done.
//
//   PON_SOAK_SECONDS  churn time (30 s; scripts/soak runs the long form)
//   PON_SOAK_SEED     seed of the churn (from the clock; printed)
#include <gtest/gtest.h>

#include <ctype.h>
#include <stdarg.h>
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "box_fixture.h"
#include "platform/lyr/lyr_sys.h"

namespace {

constexpr int kPorts = 8, kPerPort = 64;

struct Unit {
    int chip, pon, llid;
    bool attached = false;
    std::string where() const {
        return std::to_string(chip) + " " + std::to_string(pon) + " " + std::to_string(llid);
    }
    int port() const { return chip * 4 + pon; }
};

std::string mac_of(const Unit &u, bool dotted) {
    char b[32];
    snprintf(b, sizeof b, dotted ? "0011.22%02x.%02x%02x" : "00:11:22:%02x:%02x:%02x", u.chip,
             u.pon, u.llid);
    return b;
}

// The last ONU of each port authenticates by LOID and password; the rest by MAC address.
bool by_loid(const Unit &u) {
    return u.llid == kPerPort - 1;
}
std::string loid_of(const Unit &u) {
    return "soak-loid-" + std::to_string(u.port());
}
std::string password_of(const Unit &u) {
    return "Zq7pw" + std::to_string(u.port()) + "x";
}

std::string attach_line(const Unit &u) {
    std::string l = "attach " + u.where() + " " + mac_of(u, false) + " ge=2 fe=0";
    if (by_loid(u)) l += " loid=" + loid_of(u) + " password=" + password_of(u);
    return l;
}

std::string saved_config() {
    std::string c;
    for (int p = 0; p < kPorts; p++) {
        c += "interface pon0/" + std::to_string(p + 1) + "\n ont authmode adaptive\n";
        for (int l = 0; l < kPerPort; l++) {
            Unit u{p / 4, p % 4, l};
            c += " ont add " + std::to_string(l + 1);
            c += by_loid(u) ? " loid-auth " + loid_of(u) + " password-auth " + password_of(u)
                            : " mac-auth " + mac_of(u, true);
            c += "\n";
        }
        c += "!\n";
    }
    return c;
}

long env_long(const char *name, long dflt) {
    const char *v = getenv(name);
    return v && *v ? strtol(v, nullptr, 10) : dflt;
}

long rss_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return atol(line.c_str() + 6);
    return -1;
}

// The names of the daemon's threads, sorted.
std::vector<std::string> threads_of(pid_t pid) {
    std::vector<std::string> v;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream in(dir + "/" + e->d_name + "/comm");
            std::string n;
            std::getline(in, n);
            v.push_back(n);
        }
        closedir(d);
    }
    std::sort(v.begin(), v.end());
    return v;
}

// Frames to an ONU since a board time, as boardsim's "onuframes" gives them: time and summary.
std::vector<std::pair<long, std::string>> frames_to(e2e::Box &box, const Unit &u, long since) {
    std::string r = box.ctl("onuframes " + u.where() + " " + std::to_string(since));
    std::vector<std::pair<long, std::string>> v;
    size_t at = r.find(" | ");
    while (at != std::string::npos) {
        size_t next = r.find(" | ", at + 3);
        std::string f =
            r.substr(at + 3, next == std::string::npos ? std::string::npos : next - at - 3);
        size_t sp = f.find(' ');
        sp = f.find(' ', f.find(' ', sp + 1) + 1); // "<t> tx <n> "
        v.push_back({atol(f.c_str()), sp == std::string::npos ? "" : f.substr(sp + 1)});
        at = next;
    }
    return v;
}

// The variables an ONU was sent sets of since it was last told it is online ("ctc set inst
// 37/0001 C7/0021" ...); nothing when it never was or its discovery began again since (an
// Information OAMPDU).
std::set<std::string> pushed_since_online(e2e::Box &box, const Unit &u) {
    auto f = frames_to(box, u, 0);
    size_t from = f.size();
    for (size_t i = 0; i < f.size(); i++) {
        if (f[i].second.find("auth code 3") != std::string::npos) from = i;
        if (f[i].second.rfind("info", 0) == 0) from = f.size();
    }
    std::set<std::string> keys;
    for (size_t i = from; i < f.size(); i++) {
        const std::string &s = f[i].second;
        size_t at = s.find(" set ");
        if (at == std::string::npos) continue;
        size_t colon = s.find(':', at);
        keys.insert(s.substr(0, colon));
    }
    return keys;
}

// The last value boardsim's ONU stored for a key such as "ctc:07/013A", "" when none.
std::string last_value(e2e::Box &box, const Unit &u, const std::string &key) {
    std::istringstream in(box.ctl("sets " + u.where()));
    std::string w, v;
    in >> w >> w;
    while (in >> w)
        if (w.rfind(key + "=", 0) == 0) v = w.substr(key.size() + 1);
    return v;
}

bool registered_at_board(e2e::Box &box, const Unit &u) {
    return box.ctl("onustate " + u.where()).find("registered 1 ") != std::string::npos;
}

// Online counts of the eight ports as the daemon shows them, in one session.
std::vector<int> shown_online(e2e::Box &box) {
    std::vector<std::string> lines;
    for (int p = 1; p <= kPorts; p++)
        lines.push_back("show ont register-statistics pon0/" + std::to_string(p));
    auto s = box.cli(lines);
    std::vector<int> v;
    for (const std::string &o : s.out) {
        int a = -1, b = -1, c = -1;
        size_t at = o.find("Total:");
        if (at != std::string::npos) sscanf(o.c_str() + at, "Total: %d %d %d", &a, &b, &c);
        v.push_back(c);
    }
    return v;
}

// What an ONU went through, for a failure: boardsim's state of it, the daemon's online and
// offline lines of it, and the frames it was sent since the discovery before its last one.
std::string history(e2e::Box &box, const Unit &u) {
    std::string h = "ONU " + u.where() + ": " + box.ctl("onustate " + u.where()) + "\n";
    char tag[48];
    snprintf(tag, sizeof tag, "ONU 0/0 %d %2d is ", u.port() + 1, u.llid + 1);
    std::istringstream log(box.pon_log());
    std::vector<std::string> lines;
    for (std::string l; std::getline(log, l);)
        if (l.find(tag) != std::string::npos) lines.push_back(l);
    for (size_t i = lines.size() > 6 ? lines.size() - 6 : 0; i < lines.size(); i++)
        h += "  pon: " + lines[i] + "\n";
    auto f = frames_to(box, u, 0);
    std::vector<size_t> discoveries;
    for (size_t i = 0; i < f.size(); i++)
        if (f[i].second.rfind("info ext", 0) == 0 && (i == 0 || f[i - 1].second.rfind("info", 0)))
            discoveries.push_back(i);
    size_t from = discoveries.size() >= 2 ? discoveries[discoveries.size() - 2] : 0;
    if (f.size() - from > 80) from = f.size() - 80;
    for (size_t i = from; i < f.size(); i++)
        h += "  " + std::to_string(f[i].first) + " " + f[i].second + "\n";
    return h;
}

std::string running_config(e2e::Box &box) {
    auto s = box.cli({"show running-config"}, 120);
    return s.out.size() == 1 ? s.out[0] : "";
}

class Soak : public ::testing::Test {
  protected:
    e2e::Box box;
    std::vector<Unit> units;
    std::set<std::string> push_keys; // the variables one push sends a fresh ONU
    std::string fec_on, fec_off;     // the FEC variable's value for each state of the profile
    bool fec = false;

    void SetUp() override {
        e2e::BoxOptions o;
        o.config = saved_config();
        o.boardsim_args = {"--pon-pcap", "", "--rereg-ms", "500"};
        std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
        // A small quarantine, so that the resident size shows what the daemon keeps.
        o.pon_env = {{"ASAN_OPTIONS", asan + (asan.empty() ? "" : ":") + "quarantine_size_mb=4"}};
        char t[] = "/tmp/pon_soak_pcap.XXXXXX";
        int fd = mkstemp(t);
        ASSERT_GE(fd, 0);
        close(fd);
        pcap_ = t;
        o.boardsim_args[1] = pcap_;
        box.start(o);
        ASSERT_FALSE(HasFatalFailure());
        for (int p = 0; p < kPorts; p++)
            for (int l = 0; l < kPerPort; l++) units.push_back({p / 4, p % 4, l});
    }
    void TearDown() override {
        // The fixture keeps the box's root of a failed test; say where, with the seed.
        if (HasFailure())
            say("soak: failed with seed %u; kept %s (soak.log, pon.log, frames.log) and %s\n",
                seed_, box.root().c_str(), pcap_.c_str());
        else
            unlink(pcap_.c_str());
        if (log_) fclose(log_);
        log_ = nullptr;
    }

    void attach(Unit &u) {
        ASSERT_EQ(box.ctl(attach_line(u)), "ok") << u.where();
        u.attached = true;
    }
    void detach(Unit &u) {
        ASSERT_EQ(box.ctl("detach " + u.where()), "ok") << u.where();
        u.attached = false;
    }

    // Every attached ONU online at the board and in the daemon's counts, with every variable of
    // a push sent since it last came online and the profile's FEC state; the detached ones not
    // counted.
    std::string settled() {
        std::vector<int> want(kPorts, 0);
        for (const Unit &u : units)
            if (u.attached) want[size_t(u.port())]++;
        for (const Unit &u : units) {
            if (!u.attached) continue;
            if (!registered_at_board(box, u)) return u.where() + " not registered";
            std::set<std::string> got = pushed_since_online(box, u);
            if (got.empty()) return u.where() + " not online";
            for (const std::string &k : push_keys)
                if (!got.count(k)) return u.where() + " lacks " + k;
            if (last_value(box, u, "ctc:07/013A") != (fec ? fec_on : fec_off))
                return u.where() + " FEC " + last_value(box, u, "ctc:07/013A");
        }
        std::vector<int> shown = shown_online(box);
        if (shown.size() != want.size()) return "shown online: the shows did not answer";
        if (shown != want) {
            std::string s = "shown online";
            for (size_t p = 0; p < shown.size(); p++)
                if (shown[p] != want[p])
                    s += " pon0/" + std::to_string(p + 1) + " " + std::to_string(shown[p]) +
                         " of " + std::to_string(want[p]);
            return s;
        }
        return "";
    }
    void wait_settled(int ms, const char *when) {
        std::string why;
        uint64_t t0 = lyr_now_ms(), said = t0;
        // The ONU a reason names ("1 3 30 lacks ..."), if it names one.
        auto named = [&](Unit &u) {
            if (!isdigit((unsigned char)why[0])) return false;
            u = Unit{why[0] - '0', why[2] - '0', atoi(why.c_str() + 4)};
            return true;
        };
        bool ok = e2e::eventually(
            [&] {
                why = settled();
                if (!why.empty() && lyr_now_ms() - said >= 5000) {
                    said = lyr_now_ms();
                    say("soak: %s, %.0f s: %s\n", when, double(said - t0) / 1000.0, why.c_str());
                    Unit u{0, 0, 0};
                    if (named(u)) {
                        auto f = frames_to(box, u, 0);
                        say("  %s\n", box.ctl("onustate " + u.where()).c_str());
                        for (size_t i = f.size() > 8 ? f.size() - 8 : 0; i < f.size(); i++)
                            say("  %ld %s\n", f[i].first, f[i].second.c_str());
                    }
                }
                return why.empty();
            },
            ms);
        if (ok) return;
        // Everything a reader needs: the seed that replays the churn, where the run's files
        // stay (the box's root with pon's log and boardsim's frame log, the fibre capture) and
        // the history of the ONU that is not done.
        Unit u{0, 0, 0};
        std::string h = named(u) ? history(box, u) : "";
        say("soak: %s: %s\n%s", when, why.c_str(), h.c_str());
        FAIL() << when << ": " << why << "\nseed " << seed_ << " (PON_SOAK_SEED), files kept in "
               << box.root() << " and " << pcap_ << "\n"
               << h << box.diagnostics();
    }

    void set_fec(bool on) {
        auto s = box.cli({"configure terminal", "ont-lineprofile profile-id 0",
                          on ? "fec enable" : "fec disable", "commit", "exit", "exit"});
        ASSERT_TRUE(s.ok) << s.transcript;
        fec = on;
    }

    // What the soak says goes to its output and to soak.log in the box's root, which a failed
    // run keeps.
    __attribute__((format(printf, 2, 3))) void say(const char *fmt, ...) {
        va_list a;
        va_start(a, fmt);
        vprintf(fmt, a);
        va_end(a);
        fflush(stdout);
        if (!log_ && !box.root().empty()) log_ = fopen((box.root() + "/soak.log").c_str(), "a");
        if (!log_) return;
        va_start(a, fmt);
        vfprintf(log_, fmt, a);
        va_end(a);
        fflush(log_);
    }

    std::string pcap_;
    unsigned seed_ = 0;
    FILE *log_ = nullptr;
};

TEST_F(Soak, FlappingOnusEndOnlineConfiguredAndTheBoxIntact) {
    const uint64_t t_begin = lyr_now_ms();
    auto phase = [&](const char *what) {
        say("soak: %6.1f s %s\n", double(lyr_now_ms() - t_begin) / 1000.0, what);
    };
    const long seconds = env_long("PON_SOAK_SECONDS", 30);
    const unsigned seed = unsigned(env_long("PON_SOAK_SEED", long(lyr_now_ms() % 1000000)));
    seed_ = seed;
    std::mt19937 rng(seed);
    RecordProperty("seed", int(seed));
    say("soak: %ld s, seed %u (PON_SOAK_SEED)\n", seconds, seed);

    for (Unit &u : units) attach(u);
    // The reference ONU's first push names the variables every push sends.
    Unit &ref = units[0];
    auto stored = [&](const Unit &u) { return atoi(box.ctl("sets " + u.where()).c_str() + 3); };
    ASSERT_TRUE(e2e::eventually([&] { return stored(ref) >= 19; }, 120000))
        << box.ctl("sets " + ref.where()) << box.diagnostics();
    lyr_sleep_ms(2000); // the rest of its push
    push_keys = pushed_since_online(box, ref);
    ASSERT_GE(push_keys.size(), 10u) << box.ctl("onuframes " + ref.where() + " 0");
    fec_off = last_value(box, ref, "ctc:07/013A");
    wait_settled(240000, "all attached");
    ASSERT_FALSE(HasFatalFailure());
    phase("all online and configured");
    // The line profile's two states as the running configuration shows them (once changed, the
    // profile is written with either).
    set_fec(true);
    ASSERT_TRUE(
        e2e::eventually([&] { return last_value(box, ref, "ctc:07/013A") != fec_off; }, 30000));
    fec_on = last_value(box, ref, "ctc:07/013A");
    const std::string config_on = running_config(box);
    set_fec(false);
    const std::string config_off = running_config(box);
    ASSERT_NE(config_on, config_off);
    wait_settled(120000, "FEC off");
    ASSERT_FALSE(HasFatalFailure());
    phase("profile changed twice");

    // A first round of churn warms the daemon's tables up; its resident size then is the mark.
    pid_t pon = box.pon_pid();
    const std::vector<std::string> threads = threads_of(pon);
    long rss_mark = -1;
    uint64_t start = lyr_now_ms(), end = start + uint64_t(seconds) * 1000;
    uint64_t mark_at = start + uint64_t(seconds) * 1000 / 3, next_op = start;
    // Chip resets come in bursts: one chip is reset several times while its ONUs register again
    // after the reset before.
    uint64_t last_burst = 0, next_burst_reset = 0;
    int burst_left = 0, burst_chip = 0, bursts = 0;
    // ONUs of the reset chip that were away while it rebooted, and when they come back.
    std::vector<std::pair<Unit *, uint64_t>> rejoin;
    std::map<int, uint64_t> cut; // port -> since when its fibre is cut
    int counts[8] = {};
    auto pick = [&](bool attached) -> Unit * {
        std::vector<Unit *> v;
        for (Unit &u : units)
            if (u.attached == attached && !cut.count(u.port())) v.push_back(&u);
        if (v.empty()) return nullptr;
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
    };
    while (lyr_now_ms() < end) {
        uint64_t now = lyr_now_ms();
        if (rss_mark < 0 && now >= mark_at) rss_mark = rss_kib(pon);
        int what = std::uniform_int_distribution<int>(0, 99)(rng);
        if (now >= next_op) {
            // An operator: shows, the profile changed, the configuration written.
            int port = std::uniform_int_distribution<int>(1, kPorts)(rng);
            auto s = box.cli({"show ont register-statistics pon0/" + std::to_string(port),
                              "show ont autofind pon0/" + std::to_string(port) + " all"});
            ASSERT_TRUE(s.ok) << s.transcript;
            set_fec(!fec);
            ASSERT_FALSE(HasFatalFailure());
            s = box.cli({"write"});
            ASSERT_TRUE(s.ok) << s.transcript;
            next_op = now + 4000;
            counts[0]++;
        } else if (what < 25) {
            if (Unit *u = pick(true)) detach(*u), counts[1]++;
        } else if (what < 50) {
            if (Unit *u = pick(false)) attach(*u), counts[2]++;
        } else if (what < 62) {
            if (Unit *u = pick(true)) { // dying gasp, then the power is gone
                ASSERT_EQ(box.ctl("gasp " + u->where()), "ok");
                detach(*u);
                counts[3]++;
            }
        } else if (what < 80) {
            if (Unit *u = pick(true)) {
                ASSERT_EQ(box.ctl("onureset " + u->where()), "ok");
                counts[4]++;
            }
        } else if (what < 90) {
            // A fibre is cut for a second or two, then mended.
            for (auto it = cut.begin(); it != cut.end();)
                if (now - it->second > 1500) {
                    ASSERT_EQ(box.ctl("fibrecut " + std::to_string(it->first / 4) + " " +
                                      std::to_string(it->first % 4) + " off"),
                              "ok");
                    it = cut.erase(it);
                } else {
                    ++it;
                }
            int port = std::uniform_int_distribution<int>(0, kPorts - 1)(rng);
            if (cut.empty()) {
                ASSERT_EQ(box.ctl("fibrecut " + std::to_string(port / 4) + " " +
                                  std::to_string(port % 4) + " on"),
                          "ok");
                cut[port] = now;
                counts[5]++;
            }
        }
        if (burst_left == 0 && end - now > 15000 && (bursts ? what == 90 : now - start > 3000) &&
            (!last_burst || now - last_burst > 20000)) {
            burst_left = std::uniform_int_distribution<int>(3, 6)(rng);
            burst_chip = bursts++ % 2;
            last_burst = next_burst_reset = now;
        }
        if (burst_left > 0 && now >= next_burst_reset) {
            ASSERT_EQ(box.ctl("reset " + std::to_string(burst_chip)), "ok");
            next_burst_reset = now + uint64_t(std::uniform_int_distribution<int>(300, 4000)(rng));
            burst_left--;
            counts[6]++;
            // A few of its ONUs drop while it reboots and come back a few seconds later: their
            // discovery of before the reset fails while they are away.
            for (int i = 0; i < 2; i++)
                if (Unit *u = pick(true); u && u->chip == burst_chip) {
                    detach(*u);
                    rejoin.push_back(
                        {u, now + uint64_t(std::uniform_int_distribution<int>(1500, 4000)(rng))});
                }
        }
        for (auto it = rejoin.begin(); it != rejoin.end();)
            if (now >= it->second || now + 2000 >= end) {
                if (!it->first->attached) attach(*it->first);
                it = rejoin.erase(it);
            } else {
                ++it;
            }
        lyr_sleep_ms(std::uniform_int_distribution<int>(20, 200)(rng));
    }
    for (auto &r : rejoin)
        if (!r.first->attached) attach(*r.first);
    for (auto &c : cut)
        ASSERT_EQ(box.ctl("fibrecut " + std::to_string(c.first / 4) + " " +
                          std::to_string(c.first % 4) + " off"),
                  "ok");
    say("soak: %d operator rounds, %d detaches, %d attaches, %d gasps, %d resets, %d fibre "
        "cuts, %d chip resets in %d bursts\n",
        counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], counts[6], bursts);

    // The storm: chip resets that land while ONUs are being discovered, and a chip that takes no
    // deregistration until their discoveries have failed and their silences have ended. Random
    // churn meets this only by chance; here it happens in every run. Some ONUs of one chip answer
    // nothing while their discovery runs, the chip is reset in a burst, the ONUs drop and come
    // back answering once their old discoveries gave up; then everything is lifted.
    phase("storm");
    const int storm_chip = int(seed % 2);
    std::vector<Unit *> storm;
    for (Unit &u : units)
        if (u.chip == storm_chip && !by_loid(u) && u.llid % 32 == 1) storm.push_back(&u);
    auto board_now = [&] { return atol(box.ctl("now").c_str() + 3); };
    auto refusals = [&] {
        const std::string log = box.pon_log(), what = "cannot support ctc";
        int n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) n++;
        return n;
    };
    ASSERT_EQ(box.ctl("policy " + std::to_string(storm_chip) + " 15 drop=-1"), "ok");
    const long storm_from = board_now();
    const int refused_before = refusals();
    for (Unit *u : storm) {
        if (u->attached) detach(*u);
        attach(*u);
        ASSERT_EQ(box.ctl("knob " + u->where() + " op=any silence"), "ok");
    }
    for (Unit *u : storm)
        ASSERT_TRUE(e2e::eventually(
            [&] {
                for (auto &f : frames_to(box, *u, storm_from))
                    if (f.second.rfind("info ext", 0) == 0) return true;
                return false;
            },
            60000))
            << u->where() << " never sent a discovery\n"
            << box.diagnostics();
    const int refused_early = refusals() - refused_before;
    const uint64_t reset_at = lyr_now_ms();
    ASSERT_EQ(box.ctl("reset " + std::to_string(storm_chip)), "ok");
    const long reset_board = board_now();
    for (Unit *u : storm) detach(*u);
    for (int i = 0; i < 2; i++) {
        lyr_sleep_ms(std::uniform_int_distribution<int>(200, 800)(rng));
        ASSERT_EQ(box.ctl("reset " + std::to_string(storm_chip)), "ok");
    }
    // The old discoveries give up (those the chip's loss cancelled before they ran never say so),
    // and the ONUs come back answering while the chip still drops deregistrations.
    e2e::eventually([&] { return refusals() - refused_before >= int(storm.size()); }, 20000);
    const uint64_t failed_at = lyr_now_ms();
    for (Unit *u : storm) attach(*u);
    // Past a failure's silence and the aging pass that ends it with a deregistration.
    const uint64_t held = lyr_now_ms() - failed_at;
    if (held < 14000) lyr_sleep_ms(14000 - held);
    ASSERT_EQ(box.ctl("policy " + std::to_string(storm_chip) + " clear"), "ok");
    say("soak: storm on chip %d, %zu ONUs silent in their discovery, reset %.1f s after their "
        "attach; %d discoveries gave up, %d of them before the reset, the last %.1f s after it\n",
        storm_chip, storm.size(), double(reset_board - storm_from) / 1000.0,
        refusals() - refused_before, refused_early, double(failed_at - reset_at) / 1000.0);

    // Quiet again: every attached ONU online with its configuration.
    phase("churn over");
    wait_settled(300000, "after the churn");
    ASSERT_FALSE(HasFatalFailure());
    phase("settled after the churn");
    EXPECT_EQ(running_config(box), fec ? config_on : config_off);

    // Memory: what the daemon holds after the churn, against the mark (a little slack for the
    // allocator's own caches).
    lyr_sleep_ms(2000);
    long rss_end = rss_kib(pon);
    say("soak: resident %ld KiB at the mark, %ld KiB at the end\n", rss_mark, rss_end);
    EXPECT_GT(rss_mark, 0);
    EXPECT_LE(rss_end, rss_mark + rss_mark / 10 + 4096);

    // Every worker still runs: the threads are those of the start, and a change reaches every
    // attached ONU (each push is a job of the worker pool keyed by its LLID).
    EXPECT_EQ(threads_of(pon), threads);
    set_fec(!fec);
    ASSERT_FALSE(HasFatalFailure());
    wait_settled(120000, "the last change");
    ASSERT_FALSE(HasFatalFailure());
    phase("the last change everywhere");

    // The saved configuration gives the same running configuration again, and the ONUs come
    // back online with their configuration.
    auto s = box.cli({"write"});
    ASSERT_TRUE(s.ok) << s.transcript;
    struct stat st {};
    ASSERT_EQ(stat(box.config_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    box.restart_pon();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(running_config(box), fec ? config_on : config_off);
    wait_settled(300000, "after the restart");
    ASSERT_FALSE(HasFatalFailure());
    phase("settled after the restart");

    // No password in any log or capture of the run: only the saved configuration (and the
    // sessions that showed it) hold them.
    std::vector<std::string> secrets;
    for (int p = 0; p < kPorts; p++) secrets.push_back(password_of({p / 4, p % 4, kPerPort - 1}));
    std::vector<std::string> files = {pcap_};
    std::vector<std::string> dirs = {box.root()};
    while (!dirs.empty()) {
        std::string d = dirs.back();
        dirs.pop_back();
        DIR *dp = opendir(d.c_str());
        if (!dp) continue;
        while (dirent *e = readdir(dp)) {
            std::string n = e->d_name, path = d + "/" + n;
            if (n == "." || n == "..") continue;
            struct stat fs {};
            if (lstat(path.c_str(), &fs) != 0) continue;
            if (S_ISDIR(fs.st_mode)) dirs.push_back(path);
            if (S_ISREG(fs.st_mode) && path != box.config_path() && n.rfind("session.", 0) != 0)
                files.push_back(path);
        }
        closedir(dp);
    }
    for (const std::string &f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        for (const std::string &secret : secrets)
            EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << f;
    }

    // tshark reads the fibre capture: every frame an OAMPDU, none marked malformed.
    std::string out = box.root() + "/tshark.txt";
    std::string cmd = "tshark -r '" + pcap_ +
                      "' -T fields -e frame.protocols -e _ws.malformed > '" + out + "' 2>/dev/null";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out);
    std::string line;
    long frames = 0, oampdus = 0;
    std::vector<std::string> bad;
    while (std::getline(in, line)) {
        frames++;
        size_t tab = line.find('\t');
        std::string protocols = line.substr(0, tab);
        bool malformed = protocols.find("malformed") != std::string::npos ||
                         (tab != std::string::npos && tab + 1 < line.size());
        if (protocols == "eth:ethertype:slow:oampdu") oampdus++;
        if ((malformed || protocols != "eth:ethertype:slow:oampdu") && bad.size() < 5)
            bad.push_back(std::to_string(frames) + ": " + line);
    }
    say("soak: tshark decoded %ld frames, %ld OAMPDUs\n", frames, oampdus);
    EXPECT_GT(frames, 512 * 20);
    EXPECT_EQ(oampdus, frames);
    for (const std::string &b : bad) ADD_FAILURE() << "tshark: " << b;
}

} // namespace
