/*
 * Answers the alarm core's facade and driver calls from the tables in fakes() and turns what the
 * core reports, registers and logs into strings that a test can compare. The __wrap functions look
 * things up under fakes().m, and those that stand for a change also append a line to calls. The
 * hooks set by install_report_recorder() fill two lists of their own under a second mutex.
 * take_reports(), take_registrations(), take_log() and Fakes::take_calls() hand out what is new
 * since their previous call, so a test has to drain them before the step it wants to check alone.
 */
#include "alarm_doubles.h"

#include "driver/eponCmdId.h"
#include "driver/eponDrv.h"
#include "driver/hwAdapter.h"
#include "platform/lyr/lyr.h"
#include "tests/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

namespace {

// Result of the per-ONU doubles when the ONU is not in the table or the slot is not 0.
constexpr uint32_t kNotExist = 19;

// Guards g_reports and g_registrations; the log path and offset below are used without it.
std::mutex g_rec_m;
std::vector<std::string> g_reports;
std::vector<std::string> g_registrations;
std::string g_log_path;
// Length of the log file at the last take_log(); text before it has already been handed out.
size_t g_log_offset;

std::string src_text(const alarm_source *s) {
    // Prints the bytes of the struct as they lie in memory, so one string comparison covers every
    // field along with its byte order.
    return hex(reinterpret_cast<const uint8_t *>(s), sizeof *s);
}

void push_report(std::string r) {
    std::lock_guard<std::mutex> lk(g_rec_m);
    g_reports.push_back(std::move(r));
}

void push_registration(std::string r) {
    std::lock_guard<std::mutex> lk(g_rec_m);
    g_registrations.push_back(std::move(r));
}

std::string code_text(uint32_t code) {
    // The longest text is "0x" with eight digits and the terminator, 11 bytes.
    char b[16];
    snprintf(b, sizeof b, "0x%x", code);
    return b;
}

// The PON port facade's dying-gasp switch read reaches the adapter, whose case answers here.
uint32_t dg_switch_case(const hw_olt_req *r) {
    std::lock_guard<std::mutex> lk(fakes().m);
    // dg_switch has eight entries, so a larger port must be refused before it is used as an index.
    if (r->port_id > 7) return 4;
    *static_cast<uint8_t *>(r->buf) = fakes().dg_switch[r->port_id];
    return 0;
}

FakeOnu *find_onu(uint32_t pon, uint32_t onu) {
    // The caller must hold fakes().m, and must go on holding it while it uses the pointer, which
    // leads into the map itself.
    auto it = fakes().onus.find({pon, onu});
    return it == fakes().onus.end() ? nullptr : &it->second;
}

} // namespace

std::string hex(const uint8_t *p, size_t n) {
    std::string s;
    // Two digits and the terminator take three bytes.
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s;
}

std::string make_private_root() {
    // The static initialiser runs once per process, so every caller gets the same directory, and a
    // failure to make it ends the process.
    static const std::string root = [] {
        std::string dir = make_test_dir("pon-alarm");
        if (dir.empty()) abort();
        setenv("PON_ROOT", dir.c_str(), 1);
        mkdir((dir + "/tmp").c_str(), 0755);
        return dir;
    }();
    return root;
}

Fakes &fakes() {
    static Fakes f;
    return f;
}

FakeOnu &Fakes::add_onu(uint32_t pon, uint32_t onu, bool online) {
    // An entry that exists already is reused: MAC, password and online flag are set again, while
    // result codes, IP data and thresholds keep their values. The map does not move its entries,
    // so the returned reference stays good while further ONUs are added.
    FakeOnu &o = onus[{pon, onu}];
    o.info.onu_id = uint8_t(onu);
    uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, uint8_t(pon), uint8_t(onu)};
    memcpy(o.info.mac, mac, 6);
    strcpy(o.info.password, "secret"); // never to be logged
    o.info.online = online ? 1 : 0;
    return o;
}

void Fakes::reset() {
    // The adapter's OLT-get entry alone: filling the whole table would empty the handler slots.
    gPonAlHwApiFunc.olt_get = qel_epon_hw_olt_get_process;
    // dg_switch_case answers from dg_switch, which is zeroed below; a test that needs a switch on
    // must set it after reset().
    qel_epon_hw_olt_case_set(HW_OLT_GET, OLT_GET_PORT_ALARM_DG, dg_switch_case);
    // The processing thread may call the doubles, which take the same mutex. Clearing onus ends
    // the life of the entries, so references from add_onu() must not be kept across a reset.
    std::lock_guard<std::mutex> lk(m);
    onus.clear();
    autofind.clear();
    blacklist.clear();
    memset(dg_switch, 0, sizeof dg_switch);
    debug_check = 0;
    calls.clear();
}

std::vector<std::string> Fakes::take_calls() {
    std::lock_guard<std::mutex> lk(m);
    std::vector<std::string> out;
    // Swapping with an empty vector returns the lines and empties the list in one step under the
    // lock.
    out.swap(calls);
    return out;
}

void install_report_recorder() {
    // The hooks not assigned below stay null. The lambdas capture nothing, which lets them convert
    // to the plain function pointers of the table.
    gax_alarm_hooks h{};
    h.alarm_registration_create = [](uint32_t code, const char *raise, const char *clear,
                                     uint32_t sev, uint32_t num) {
        push_registration("alarm " + code_text(code) + " \"" + raise + "\" \"" + clear + "\" " +
                          std::to_string(sev) + " " + std::to_string(num));
        return 0;
    };
    h.event_registration_create = [](uint32_t code, const char *text, uint32_t sev, uint32_t num) {
        push_registration("event " + code_text(code) + " \"" + text + "\" " + std::to_string(sev) +
                          " " + std::to_string(num));
        return 0;
    };
    h.event_register_correlation_recover = [](uint32_t ev, uint32_t al) {
        push_registration("event-recovers " + code_text(ev) + " " + code_text(al));
        return 0;
    };
    h.alarm_register_correlation_recover = [](uint32_t a, uint32_t b) {
        push_registration("alarm-recovers " + code_text(a) + " " + code_text(b));
        return 0;
    };
    h.alarm_register_subordination_clear = [](uint32_t a) {
        push_registration("subordination " + code_text(a));
        return 0;
    };
    // The second number in the text is the raise argument: 1 for a raised alarm, 0 for a cleared
    // one. Events have no such number.
    h.alarm = [](uint32_t code, uint32_t raise, const alarm_source *s) {
        push_report("alarm " + code_text(code) + " " + std::to_string(raise) +
                    " src=" + src_text(s));
    };
    h.alarm_additionText = [](uint32_t code, uint32_t raise, const alarm_source *s,
                              const uint8_t *t, uint32_t len) {
        push_report("alarm " + code_text(code) + " " + std::to_string(raise) +
                    " src=" + src_text(s) + " txt=" + hex(t, len));
    };
    h.event = [](uint32_t code, const alarm_source *s) {
        push_report("event " + code_text(code) + " src=" + src_text(s));
    };
    h.event_additionText = [](uint32_t code, const alarm_source *s, const uint8_t *t,
                              uint32_t len) {
        push_report("event " + code_text(code) + " src=" + src_text(s) + " txt=" + hex(t, len));
    };
    // The table is replaced as a whole, so hooks from an earlier installation do not remain.
    gax_alarm_hook_table = h;
}

std::vector<std::string> take_reports() {
    std::lock_guard<std::mutex> lk(g_rec_m);
    std::vector<std::string> out;
    out.swap(g_reports);
    return out;
}

std::vector<std::string> take_registrations() {
    std::lock_guard<std::mutex> lk(g_rec_m);
    std::vector<std::string> out;
    out.swap(g_registrations);
    return out;
}

void log_capture_start(const std::string &path) {
    g_log_path = path;
    // Reading starts at the beginning, so text already in a file at this path would be returned by
    // the first take_log().
    g_log_offset = 0;
    zlog_set_sink(path.c_str());
}

std::vector<std::string> take_log() {
    std::ifstream in(g_log_path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string all = ss.str();
    // The offset is limited to the current size because substr() throws when it starts past the
    // end, as it would if the file had become shorter.
    std::string fresh = all.substr(std::min(g_log_offset, all.size()));
    g_log_offset = all.size();
    // A record starts where a stamp starts a line. Group 1 is the line end before it, group 2 the
    // priority word with which the returned text begins.
    static const std::regex stamp(
        R"((^|\n)\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3} (ERROR|WARN|INFO|DEBUG): )");
    std::vector<std::string> out;
    std::vector<std::pair<size_t, size_t>> marks; // record start, text start
    for (std::sregex_iterator it(fresh.begin(), fresh.end(), stamp), end; it != end; ++it) {
        // For a match at p that begins with a line end, the record starts at p + 1 and its text at
        // p + 25, after the 24 characters of the stamp.
        marks.push_back({size_t(it->position(0) + it->length(1)), size_t(it->position(2))});
    }
    for (size_t i = 0; i < marks.size(); ++i) {
        size_t prio_at = marks[i].second;
        // A record runs to the next stamp and not to the next line end, which keeps messages with
        // line breaks inside whole, such as the anti-rogue warning.
        size_t end = i + 1 < marks.size() ? marks[i + 1].first : fresh.size();
        std::string rec = fresh.substr(prio_at, end - prio_at);
        while (!rec.empty() && (rec.back() == '\n' || rec.back() == '\r')) rec.pop_back();
        // Whether this record appears depends on what the system allows the process, so it is left
        // out of the exact comparisons.
        if (rec.find("real-time scheduling refused") != std::string::npos) continue;
        out.push_back(rec);
    }
    return out;
}

/* ---- The doubles ----------------------------------------------------------------------
 * The test links with --wrap for each of these (alarm.cmake), so the core's calls reach the
 * doubles while the real facades and driver tables stay linked beside them. */

extern "C" {

uint32_t __wrap_qel_epon_onura_onu_auth_info_get(uint32_t slot, uint32_t port,
                                                 onu_auth_info *info) {
    std::lock_guard<std::mutex> lk(fakes().m);
    // info is both input and output: onu_id selects the ONU and has to be read before the whole
    // struct is overwritten.
    FakeOnu *o = slot == 0 ? find_onu(port, info->onu_id) : nullptr;
    if (!o) return kNotExist;
    if (o->info_rc) return o->info_rc;
    *info = o->info;
    return 0;
}

uint32_t __wrap_qel_epon_onura_onu_info_get_first(uint32_t slot, uint32_t port,
                                                  onu_auth_info *info) {
    std::lock_guard<std::mutex> lk(fakes().m);
    // The map is ordered by port and then ONU id, so the first match is the lowest id not below
    // info->onu_id. With ONUs 4 and 6 on the port, a start at 5 finds 6.
    for (auto &[key, o] : fakes().onus) {
        if (slot == 0 && key.first == port && key.second >= info->onu_id) {
            *info = o.info;
            return 0;
        }
    }
    return kNotExist;
}

uint32_t __wrap_qel_epon_onura_onu_auth_deactive_set(uint32_t slot, uint32_t port, uint32_t onu_id,
                                                     uint32_t flag) {
    std::lock_guard<std::mutex> lk(fakes().m);
    // The call is recorded before any check, so a test also sees the attempts that fail.
    fakes().calls.push_back("deactivate " + std::to_string(port) + "/" + std::to_string(onu_id) +
                            " " + std::to_string(flag));
    FakeOnu *o = slot == 0 ? find_onu(port, onu_id) : nullptr;
    if (!o) return kNotExist;
    // Setting the flag it already has is an error here. A second loopback on the same ONU
    // therefore gets 8 and not 0.
    if (o->info.deactivated == flag) return 8;
    o->info.deactivated = uint8_t(flag);
    return 0;
}

uint32_t __wrap_qel_epon_onura_blacklist_add(uint32_t slot, uint32_t port, const uint8_t mac[6]) {
    std::lock_guard<std::mutex> lk(fakes().m);
    // Neither the slot nor a MAC already in the list is checked; each call adds one entry.
    fakes().calls.push_back("blacklist-add " + std::to_string(port) + " " + hex(mac, 6));
    std::array<uint8_t, 6> m;
    memcpy(m.data(), mac, 6);
    fakes().blacklist[port].push_back(m);
    return 0;
}

uint32_t __wrap_qel_epon_onura_onu_auth_del(uint32_t slot, uint32_t port, uint8_t onu_id) {
    std::lock_guard<std::mutex> lk(fakes().m);
    // The ONU stays in the table; the call leaves only this line.
    fakes().calls.push_back("auth-del " + std::to_string(port) + "/" + std::to_string(onu_id));
    return 0;
}

uint32_t __wrap_qel_epon_onura_blacklist_get_first(uint32_t slot, uint32_t port,
                                                   blacklist_entry *e) {
    std::lock_guard<std::mutex> lk(fakes().m);
    auto &list = fakes().blacklist[port];
    // cursor is an index into the port's list and is not advanced here, so the caller has to step
    // it to reach the next entry. A port without a list gets an empty one from operator[] and ends
    // at once with 14.
    if (slot != 0 || e->cursor >= list.size()) return 14;
    memcpy(e->mac, list[e->cursor].data(), 6);
    e->expiry = 0;
    return 0;
}

uint32_t __wrap_qel_epon_onura_autofind_get_by_llid(uint32_t slot, uint32_t port,
                                                    onu_autofind_info *e) {
    std::lock_guard<std::mutex> lk(fakes().m);
    // The LLID to look up comes in through the struct that also receives the MAC.
    auto it = fakes().autofind.find({port, e->llid});
    if (slot != 0 || it == fakes().autofind.end()) return 16;
    memcpy(e->mac, it->second.data(), 6);
    return 0;
}

uint32_t __wrap_qel_epon_onucfg_ring_deactivate_get_config(uint32_t slot, uint32_t port,
                                                           uint32_t onu_id, uint8_t *on) {
    std::lock_guard<std::mutex> lk(fakes().m);
    FakeOnu *o = slot == 0 ? find_onu(port, onu_id) : nullptr;
    if (!o) return kNotExist;
    // A forced result leaves *on untouched, as a failed read would.
    if (o->ring_rc) return o->ring_rc;
    *on = o->ring_on;
    return 0;
}

uint32_t __wrap_qel_epon_onucfg_ipconfig_get(uint32_t slot, uint32_t port, uint32_t onu_id,
                                             onu_ip_cfg *cfg) {
    std::lock_guard<std::mutex> lk(fakes().m);
    FakeOnu *o = slot == 0 ? find_onu(port, onu_id) : nullptr;
    if (!o) return kNotExist;
    // An ONU without an address has a result of its own, distinct from that of an unknown ONU.
    if (!o->has_ip) return 10;
    cfg->ip = o->ip;
    return 0;
}

uint32_t __wrap_qel_epon_onucfg_onu_config_cap_get(uint32_t slot, uint32_t port, uint32_t onu_id,
                                                   onu_port_cap *cap) {
    std::lock_guard<std::mutex> lk(fakes().m);
    FakeOnu *o = slot == 0 ? find_onu(port, onu_id) : nullptr;
    if (!o) return kNotExist;
    if (o->cap_rc) return o->cap_rc;
    *cap = o->cap;
    return 0;
}

uint32_t __wrap_gax_gpon_onucfg_alarm_eth_stat_get(uint32_t slot, uint32_t port, uint32_t onu_id,
                                                   uint32_t eth_port, onu_eth_stat_alarm *block) {
    std::lock_guard<std::mutex> lk(fakes().m);
    // eth_port counts from 0 and indexes stat, so it is checked before the ONU is looked up.
    if (eth_port >= ONU_ETH_PORT_NUM) return 4;
    FakeOnu *o = slot == 0 ? find_onu(port, onu_id) : nullptr;
    if (!o) return kNotExist;
    if (o->stat_rc) return o->stat_rc;
    *block = o->stat[eth_port];
    return 0;
}

uint32_t __wrap_qel_epon_drv_debug_info_check(uint32_t kind, uint32_t id1, uint32_t id2,
                                              uint32_t id3) {
    std::lock_guard<std::mutex> lk(fakes().m);
    // The ids are ignored: debug_check answers for every port, but only for the PON kind.
    return kind == DRV_DEBUG_PON ? fakes().debug_check : 0;
}

uint32_t __wrap_qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_reason(uint32_t port_id,
                                                                        uint32_t onu_id,
                                                                        uint8_t reason) {
    std::lock_guard<std::mutex> lk(fakes().m);
    // Only the call is recorded; nothing in the tables changes, so the reason can be seen through
    // take_calls() alone.
    fakes().calls.push_back("offline-reason " + std::to_string(port_id) + "/" +
                            std::to_string(onu_id) + " " + std::to_string(reason));
    return 0;
}

} // extern "C"
