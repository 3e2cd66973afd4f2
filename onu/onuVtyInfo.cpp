// The ONU information shows of the exec node: up/down history, optical readings, the one-line
// lists of a port's ONUs and the lookups of an ONU by MAC address or LOID over all ports; and the
// set of forms of every ONU information and record show.
#include "onu/onuVtyInfo.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "core/eponDevError.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"
#include "platform/lyr/lyr_if.h"
#include "platform/lyr/lyr_sys.h"
#include "pon/onura.h"

namespace onuinfo {

// These texts get external linkage only because onuVtyInfo.h, included above, declares them
// extern. A plain const at namespace scope is local to its file, and the record show could not
// link to it.
const char kRuleS[] = "==================================================================\r\n";
const char kRuleL[] = "=====================================================================\r\n";
const char kRuleU[] = "==========================================================\r\n";
// Stands in for both the heading and the totals when a list finds nothing, since the lists print
// their heading only with the first ONU.
const char kNoOnt[] = "Error: There is no ONT available.\r\n";

// Resolves the name and derives the port id from the interface index. On failure it has already
// printed the message and leaves port_id alone, so a handler only returns 1.
bool lookup(cli_context *cli, const char *name, uint8_t &port_id) {
    interface *ifp = cli->vr ? if_lookup_by_name(cli->vr->ifm, name) : nullptr;
    if (!ifp || ifp->ifindex == 0) {
        cli_out(cli, "%% Can't find interface %s\n", name);
        return false;
    }
    // Adding 117 modulo 256 equals subtracting 5003 in eight bits, so this gives the same id as
    // onuvty::ifname_port. Index 5003 gives 5120 % 256 = 0 and index 5010 gives 5127 % 256 = 7.
    port_id = static_cast<uint8_t>((ifp->ifindex + 117) % 256);
    return true;
}

namespace {
// Local time as "2024-01-31 08:05:09", always 19 characters for four-digit years, which is what
// the %-19s columns of the history count on. If the conversion fails, buf keeps its empty string.
std::string wall_text(time_t when) {
    struct tm tm {};
    char buf[32] = "";
    if (localtime_r(&when, &tm)) strftime(buf, sizeof buf, "%F %T", &tm);
    return buf;
}
} // namespace

// Wall time minus uptime is the moment of start, and t counts from there. With an uptime of 1000
// and t = 400 the result is the time 600 seconds ago. The sum is made anew on each call, so
// setting the system clock also moves the times shown for old events.
std::string time_text(uint32_t t) {
    // 0 means that the event never happened; without this test it would be shown as the moment of
    // start.
    if (t == 0) return "";
    return wall_text(time(nullptr) - static_cast<time_t>(lyr_uptime_s()) + static_cast<time_t>(t));
}
std::string now_text() {
    return wall_text(time(nullptr));
}

// The blank for 0 keeps the padded column in place. Codes above 2 share "unknown", so a new reason
// needs its own case here to show up in both the history and the record.
const char *reason_word(uint8_t reason) {
    return reason == 0 ? " " : reason == 1 ? "dying-gasp" : reason == 2 ? "losi" : "unknown";
}

// strnlen stops at the size of the field, so a description that fills it without a closing zero is
// not read past its end. "meeting-room-3" becomes "meeting-ro.", while a text of exactly 10
// characters stays whole.
std::string short_desc(const char *desc, size_t size) {
    std::string d(desc, strnlen(desc, size));
    return d.size() > 10 ? d.substr(0, 10) + "." : d;
}

// The stored flag is inverted: it marks a deactivated ONU, so 0 reads as "active" and any other
// value as "deactive".
const char *control_flag(uint8_t deactivated) {
    return deactivated ? "deactive" : "active";
}
// Callers pass info.online == 1, so every other value of that field is shown as offline.
const char *run_state(bool online) {
    return online ? "online" : "offline";
}
// Being offline outranks the stored state: an ONU whose last push succeeded still reads "initial"
// until it is back. Online, 2 and all values above 3 fall to "failed".
const char *config_state(bool online, uint8_t proc_state) {
    if (!online) return "initial";
    switch (proc_state) {
    case 0: return "initial";
    case 1: return "success";
    case 3: return "config";
    default: return "failed";
    }
}

} // namespace onuinfo

using namespace onuinfo;
using onuvty::each_onu;
using onuvty::text_of;

namespace {

// One up/down record, unpacked from the raw bytes in onu_auth_info. Both times are seconds of
// uptime as time_text takes them, and 0 marks a time that was not recorded.
struct History {
    uint32_t up, down;
    uint8_t reason;
};
// A record is laid out as 4 bytes of up time, 4 bytes of down time and the reason at offset 8. The
// times are copied with memcpy because the byte array gives no promise of alignment for a
// uint32_t; they are taken in the byte order of the host.
History history(const onu_auth_info &info, int k) {
    History h{};
    memcpy(&h.up, info.history[k], 4);
    memcpy(&h.down, info.history[k] + 4, 4);
    h.reason = info.history[k][8];
    return h;
}

// The rows of the ONU's up/down history: now (when online), then each complete record.
void history_rows(cli_context *cli, const onu_auth_info &info, const char *tail) {
    // An online ONU has an open session that is in no record yet, so it takes row 1, with blanks
    // for the down time and the reason.
    const bool online = info.online == 1;
    if (online && info.last_online != 0)
        cli_out(cli, "  %-3d  %-19s  %-19s  %-11s%s\r\n", 1, time_text(info.last_online).c_str(),
                " ", " ", tail);
    for (int k = 1; k <= 9; k++) {
        History h = history(info, k - 1);
        // A record with only one of its times is no full session and is passed over. Its number is
        // not reused, so the Seq column may have gaps.
        if (h.up == 0 || h.down == 0) continue;
        // The open session holds number 1 while the ONU is online, which moves the records down by
        // one: the first record is row 2 then, and row 1 when offline. The nine records thus end
        // at 10 or at 9.
        cli_out(cli, "  %-3d  %-19s  %-19s  %-11s%s\r\n", online ? k + 1 : k,
                time_text(h.up).c_str(), time_text(h.down).c_str(), reason_word(h.reason), tail);
    }
}

// The end of a list of a port's ONUs: its totals, or that there was none.
int totals(cli_context *cli, int total, int online) {
    // The callers print the heading with the first ONU, so with a total of 0 nothing stands above
    // this message. An empty port is a valid answer, hence the result 0 and not an error.
    if (total == 0) {
        cli_out(cli, "%s", kNoOnt);
        return 0;
    }
    cli_out(cli, "%s", kRuleS);
    cli_out(cli, "Total: %d, online %d\r\n", total, online);
    return 0;
}

const char kSeqHeading[] = "  Seq  Up Time              Down Time            Down Reason\r\n";

// The low 16 bits count ten-thousandths of a milliwatt, and dBm is ten times the base-10 logarithm
// of the milliwatts. 10000 is 1 mW and gives 0.00; 5000 is 0.5 mW and gives -3.01. A reading of 0
// is printed as 0.00 since log10(0) has no finite value.
std::string power_text(uint32_t v) {
    char buf[32];
    snprintf(buf, sizeof buf, "%.2f", v == 0 ? 0.0 : 10 * log10((v & 0xffff) / 10000.0));
    return buf;
}
// The readings converted for display. The powers are already texts, so that the list can pad them
// in the same %-10s columns as its dashes.
struct Optical {
    double voltage, bias, temperature;
    std::string tx, rx;
};
// Voltage counts 0.1 mV and bias counts 2 uA: 33000 becomes 3.30 V and 5000 becomes 10.00 mA.
// Temperature is signed in 1/256 degree, so the cast to int16_t must come before the division:
// 0x1900 is 25.00, but 0xFF00 is -1.00 and would read 255.00 unsigned. The values are listed in
// the order of Optical's fields.
Optical optical(const onu_ddm_info &d) {
    return {(d.voltage & 0xffff) / 10000.0, (d.bias & 0xffff) / 500.0,
            static_cast<int16_t>(d.temperature & 0xffff) / 256.0, power_text(d.tx_power),
            power_text(d.rx_power)};
}

// Gives the MAC of an ONU that is online or is authorised by its MAC; an offline ONU known by LOID
// gets dashes. The result is either buf or a literal, so use the returned pointer, not buf, and
// keep buf alive until it is printed. The text needs 16 bytes with its closing zero.
const char *mac_cell(const onu_auth_info &info, char *buf, size_t size) {
    if (info.online == 1 || info.key_type == ONURA_KEY_MAC) {
        const uint8_t *m = info.mac;
        snprintf(buf, size, "%02X%02X.%02X%02X.%02X%02X ", m[0], m[1], m[2], m[3], m[4], m[5]);
        return buf;
    }
    return "--                ";
}

} // namespace

extern "C" {

// Walks all 64 ONU ids of the port and prints a block for each that the driver knows, whether
// online or offline now. The current time comes first so that the reader can judge how old the
// entries are.
int vty_epon_show_ont_offline_list(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    if (!lookup(cli, argv[0], port)) return 1;
    cli_out(cli, "  The current time   : %s\r\n", now_text().c_str());
    cli_out(cli, "%s", kRuleU);
    for (uint8_t onu = 0; onu < 64; onu++) {
        // The struct carries the id into the call and the answer out of it, so a fresh, zeroed one
        // is made in each round and nothing is left over from the ONU before.
        onu_auth_info info{};
        info.onu_id = onu;
        // Ids without an answer are skipped silently: most gaps in the range are ordinary, and one
        // failed read must not end the list.
        if (qel_epon_onura_onu_auth_info_get(onuvty::kSlot, port, &info) != 0) continue;
        const uint8_t *m = info.mac;
        cli_out(cli, "  Ont  id : %d  Mac : %02X:%02X:%02X:%02X:%02X:%02X\r\n", onu + 1, m[0], m[1],
                m[2], m[3], m[4], m[5]);
        cli_out(cli, "%s", kSeqHeading);
        history_rows(cli, info, " ");
        cli_out(cli, "%s", kRuleU);
    }
    return 0;
}

// The same history rows as the offline list, for a single ONU. Only an unknown interface returns
// 1; a driver error is printed as text and returns 0, as in the other shows of one ONU.
int vty_epon_show_ont_up_down_log(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    if (!lookup(cli, argv[0], port)) return 1;
    onu_auth_info info{};
    info.onu_id = onuvty::onu_of(argv[1]);
    uint32_t rc = qel_epon_onura_onu_auth_info_get(onuvty::kSlot, port, &info);
    if (rc != 0) {
        cli_out(cli, "%s", text_of(rc));
        return 0;
    }
    cli_out(cli, "  The current time   : %s\r\n", now_text().c_str());
    cli_out(cli, "%s", kRuleU);
    cli_out(cli, "%s", kSeqHeading);
    history_rows(cli, info, "");
    return 0;
}

// One row for each ONU of the port, in one of three shapes: id and MAC alone when offline, full
// readings when online, and dashes when an online ONU's readings can't be had.
int vty_epon_show_ont_optical_info_all(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    if (!lookup(cli, argv[0], port)) return 1;
    int count = 0;
    each_onu(port, [&](const onu_auth_info &info) {
        // The heading waits for the first ONU, so an empty port shows only the no-ONT message. The
        // same count chooses between the closing rule and that message below.
        if (count++ == 0)
            cli_out(cli,
                    "ONT ONT              Voltage  Tx optical  Rx optical   Laser bias   "
                    "Temperature\r\n"
                    "ID  MAC              (V)      power(dBm)  power(dBm)   current(mA)  (C)\r\n"
                    "=== ================ ======== ==========  ==========   ===========  "
                    "==========\r\n");
        const uint8_t *m = info.mac;
        const int id = info.onu_id + 1;
        if (info.online != 1) {
            cli_out(cli, "%-3d  %02X%02X.%02X%02X.%02X%02X\r\n", id, m[0], m[1], m[2], m[3], m[4],
                    m[5]);
            // Leaves only the lambda, so the walk goes on to the next ONU. The readings of an
            // offline ONU are not asked for.
            return;
        }
        onu_ddm_info d{};
        if (qel_epon_onucfg_onu_config_ddm_get(onuvty::kSlot, port, info.onu_id, &d) == 0) {
            Optical o = optical(d);
            cli_out(
                cli,
                "%-3d  %02X%02X.%02X%02X.%02X%02X  %-8.2f  %-10s  %-10s   %-10.2f   %-10.2f\r\n",
                id, m[0], m[1], m[2], m[3], m[4], m[5], o.voltage, o.tx.c_str(), o.rx.c_str(),
                o.bias, o.temperature);
        } else {
            // Dashes set a failed read apart from a real reading of 0, which would be printed as
            // 0.00.
            cli_out(cli, "%-3d  %02X%02X.%02X%02X.%02X%02X %-8s %-10s  %-10s   %-10s  %-11s\r\n",
                    id, m[0], m[1], m[2], m[3], m[4], m[5], "--", "--", "--", "--", "--");
        }
    });
    cli_out(cli, "%s",
            count ? "=============================================================================="
                    "\r\n"
                  : kNoOnt);
    return 0;
}

// Needs two reads: the diagnostics for the values and the authorisation record for the MAC.
// Nothing is printed until both have succeeded, so an error never follows half a table.
int vty_epon_show_ont_optical_info(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    if (!lookup(cli, argv[0], port)) return 1;
    const uint8_t onu = onuvty::onu_of(argv[1]);
    onu_ddm_info d{};
    uint32_t rc = qel_epon_onucfg_onu_config_ddm_get(onuvty::kSlot, port, onu, &d);
    onu_auth_info info{};
    info.onu_id = onu;
    // Runs only when the first read succeeded, so rc keeps the first error and that is the one
    // shown.
    if (rc == 0) rc = qel_epon_onura_onu_auth_info_get(onuvty::kSlot, port, &info);
    if (rc != 0) {
        cli_out(cli, "%s", text_of(rc));
        return 0;
    }
    Optical o = optical(d);
    const uint8_t *m = info.mac;
    cli_out(cli, "%s", kRuleS);
    cli_out(cli, "  Port                       : %s\r\n", argv[0]);
    cli_out(cli, "  ONT-ID                     : %d\r\n", onu + 1);
    cli_out(cli, "  ONT-MAC                    : %02X%02X.%02X%02X.%02X%02X\r\n", m[0], m[1], m[2],
            m[3], m[4], m[5]);
    cli_out(cli, "  Voltage(V)                 : %.2f\r\n", o.voltage);
    cli_out(cli, "  Tx optical power(dBm)      : %s\r\n", o.tx.c_str());
    cli_out(cli, "  Rx optical power(dBm)      : %s\r\n", o.rx.c_str());
    cli_out(cli, "  Laser bias current(mA)     : %.2f\r\n", o.bias);
    cli_out(cli, "  Temperature(C)             : %.2f\r\n", o.temperature);
    cli_out(cli, "%s", kRuleS);
    return 0;
}

int vty_epon_show_ont_basic_info_all(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    if (!lookup(cli, argv[0], port)) return 1;
    int total = 0, online = 0;
    // Read once before the walk, so that every row measures its time online against the same
    // moment.
    const uint32_t now = lyr_uptime_s();
    each_onu(port, [&](const onu_auth_info &info) {
        if (total++ == 0)
            cli_out(cli, "ONT MAC            Type    Distance  Up          Extended\r\n"
                         "ID                         (m)       Time        Model   \r\n"
                         "=== ============== ======= ======== =========== ========\r\n");
        char mac[32];
        cli_out(cli, "%-3d ", info.onu_id + 1);
        cli_out(cli, "%s", mac_cell(info, mac, sizeof mac));
        if (info.online != 1) {
            cli_out(cli, "--");
            cli_out(cli, "\r\n");
            return;
        }
        online++;
        onu_reported_cap r{};
        // type_word turns the reported type into a padded word. If the capability can't be read,
        // the row goes on with dashes and the other columns are still shown.
        const char *type = qel_epon_onucfg_onu_cap_get(onuvty::kSlot, port, info.onu_id, &r) == 0
                               ? type_word(r.onu_type)
                               : "--    ";
        cli_out(cli, "%-8s", type);
        cli_out(cli, "%-8d ", static_cast<int>(info.distance));
        // An ONU may come up after now was read, which makes last_online the later of the two. The
        // unsigned difference would then wrap to a huge number, so such a row shows 0.
        const uint32_t up = now > info.last_online ? now - info.last_online : 0;
        char since[32];
        // Days, hours, minutes and seconds: 93784 seconds give 01:02:03:04. The days are not
        // reduced, so the first field grows past two digits after 99 days.
        snprintf(since, sizeof since, "%02d:%02d:%02d:%02d ", static_cast<int>(up / 86400),
                 static_cast<int>(up / 3600 % 24), static_cast<int>(up / 60 % 60),
                 static_cast<int>(up % 60));
        cli_out(cli, "%-11s ", since);
        char ext[33] = {};
        if (qel_epon_onucfg_onu_ext_model_get(onuvty::kSlot, port, info.onu_id, ext) != 0)
            strcpy(ext, "--");
        // The getter is given no size, so the last of the 33 bytes is set to zero whatever it
        // wrote; %s then always finds an end.
        ext[32] = 0;
        cli_out(cli, "%-s", ext);
        cli_out(cli, "\r\n");
    });
    return totals(cli, total, online);
}

// Like the basic list, but with the states of each ONU in place of its reported data. The Port
// column repeats the interface name just as it was typed.
int vty_epon_show_ont_info_all(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    if (!lookup(cli, argv[0], port)) return 1;
    int total = 0, online = 0;
    each_onu(port, [&](const onu_auth_info &info) {
        if (total++ == 0)
            cli_out(cli, "PORT   ONT MAC            Control  Run     Config  Match    Desc\r\n"
                         "       ID                 flag     state   state   state\r\n"
                         "====== === ============== ======== ======= ======= ======== ======\r\n");
        const bool on = info.online == 1;
        if (on) online++;
        char mac[32];
        cli_out(cli, "%-6s %-3d ", argv[0], info.onu_id + 1);
        cli_out(cli, "%s", mac_cell(info, mac, sizeof mac));
        cli_out(cli, "%-8s %-7s %-7s %-8s %s\r\n", control_flag(info.deactivated), run_state(on),
                config_state(on, info.proc_state), match_state(port, info.onu_id, on),
                short_desc(info.description, sizeof info.description).c_str());
    });
    return totals(cli, total, online);
}

} // extern "C"

namespace {

// The ONU that holds a key on each port 1-8, one row each.
int by_key(cli_context *cli, bool by_mac, const uint8_t *key, size_t len) {
    // A key may be held on several ports, so the search does not stop at the first hit, and the
    // totals count over all ports.
    int total = 0, online = 0;
    for (uint8_t port = 0; port < 8; port++) {
        // Zeroed for each port: the check writes its findings into the request, and a LOID shorter
        // than the field must be followed by zeros, not by remains of an earlier round.
        onu_locate_req req{};
        req.port_id = port;
        uint32_t rc;
        if (by_mac) {
            memcpy(req.mac, key, 6);
            rc = qel_epon_onura_onu_info_check_by_mac(&req);
        } else {
            // len must not exceed the loid field; the caller limits it to 24. The MAC branch does
            // not use len and always copies 6 bytes.
            memcpy(req.loid, key, len);
            rc = qel_epon_onura_onu_info_check_by_loid(&req);
        }
        // Any result but 0 means that this port has nothing to show, and the search moves on. An
        // error on one port is therefore not reported and does not hide hits on the others.
        if (rc != 0) continue;
        onu_auth_info info{};
        info.onu_id = req.onu_id;
        if (qel_epon_onura_onu_auth_info_get(onuvty::kSlot, req.port_id, &info) != 0) continue;
        if (total++ == 0) {
            if (by_mac)
                cli_out(cli, "PORT\t ONT MAC            Control\t Run \t Config\t Match\t Desc\r\n"
                             "\t     ID                 flag \t state\t state\t state\r\n"
                             "====== === ============== ======== ======= ======= ======== "
                             "======\r\n");
            else
                cli_out(cli, "  PORT  ONT MAC               Control   Run      Config   Match     "
                             "Desc\r\n"
                             "         ID                    flag      state    state    state\r\n"
                             " \r\n");
        }
        const bool on = info.online == 1;
        if (on) online++;
        char mac[32];
        // No interface was named in the command, so the port is written from its id: id 0 becomes
        // p1. The two searches keep different column layouts, here and in their headings.
        cli_out(cli, by_mac ? "p%-5d %-3d " : "   p%d %-3d ", req.port_id + 1, info.onu_id + 1);
        cli_out(cli, "%s", mac_cell(info, mac, sizeof mac));
        cli_out(cli, "%-8s  %-7s  %-7s  %-8s  %s\r\n", control_flag(info.deactivated),
                run_state(on), config_state(on, info.proc_state),
                match_state(req.port_id, info.onu_id, on),
                short_desc(info.description, sizeof info.description).c_str());
    }
    // Written out here and not left to totals() because the LOID layout indents its last line.
    if (total == 0) {
        cli_out(cli, "%s", kNoOnt);
        return 0;
    }
    cli_out(cli, "%s", kRuleS);
    cli_out(cli, by_mac ? "Total: %d, online %d\r\n" : "  Total: %d, online %d\r\n", total, online);
    return 0;
}

} // namespace

extern "C" {

// The text must parse as a MAC address and pass the validity check before any port is asked. A bad
// address returns 1, while a good one that no ONU holds returns 0 with the no-ONT message.
int vty_epon_show_ont_info_by_mac(cli_context *cli, int, char **argv) {
    uint8_t mac[6] = {};
    if (l2_convert_ether_addr(argv[0], mac) != 0 || !l2_is_valid_ether_addr(mac)) {
        cli_out(cli, "%% Unable to translate mac address \n");
        return 1;
    }
    return by_key(cli, true, mac, sizeof mac);
}

// A LOID has at most 24 characters, so the length is capped there and by_key copies no more than
// that. The bytes go on with their length because the copy carries no closing zero.
int vty_epon_show_ont_info_by_loid(cli_context *cli, int, char **argv) {
    const size_t len = strnlen(argv[0], 24);
    return by_key(cli, false, reinterpret_cast<const uint8_t *>(argv[0]), len);
}

} // extern "C"

namespace {

constexpr int E = EXEC_MODE;

// Only the variable words reach a handler: IFNAME, MAC or LOID is argv[0] and <1-64> is argv[1]. A
// new form needs its handler in ONUINFO_HANDLERS of onuVtyInfo.h, which declares them, since
// several are defined outside this file.
const cli_decl kForms[] = {
    {E, "show ont info IFNAME <1-64>", vty_epon_show_ont_info, 0},
    {E, "show ont info IFNAME all", vty_epon_show_ont_info_all, 0},
    {E, "show ont info by-mac MAC", vty_epon_show_ont_info_by_mac, 0},
    {E, "show ont info by-loid LOID", vty_epon_show_ont_info_by_loid, 0},
    {E, "show ont basic-info IFNAME all", vty_epon_show_ont_basic_info_all, 0},
    {E, "show ont capability IFNAME <1-64>", vty_epon_show_ont_capability, 0},
    {E, "show ont config-capability IFNAME <1-64>", vty_epon_show_ont_config_capability, 0},
    {E, "show ont optical-info IFNAME <1-64>", vty_epon_show_ont_optical_info, 0},
    {E, "show ont optical-info IFNAME all", vty_epon_show_ont_optical_info_all, 0},
    {E, "show ont version IFNAME <1-64>", vty_epon_show_ont_version, 0},
    {E, "show ont version IFNAME all", vty_epon_show_ont_version_all, 0},
    {E, "show ont up-down-log IFNAME <1-64>", vty_epon_show_ont_up_down_log, 0},
    {E, "show ont offline-list IFNAME all", vty_epon_show_ont_offline_list, 0},
};

// Help for the words of the forms above, found by the word's exact spelling, so renaming a word in
// kForms means renaming it here. The null pair marks the end and must stay last.
const cli_word_text kHelp[] = {{"info", "ONT information"},
                               {"all", "Every ONT of the port"},
                               {"by-mac", "The ONTs authorised with a MAC address, on every port"},
                               {"MAC", "MAC address, HHHH.HHHH.HHHH"},
                               {"by-loid", "The ONTs authorised with a LOID, on every port"},
                               {"LOID", "LOID, up to 24 characters"},
                               {"basic-info", "Type, distance and time online of the ONTs"},
                               {"capability", "Capability the ONT reported"},
                               {"config-capability", "Capability the ONT's service profile gives"},
                               {"optical-info", "Optical diagnostics of the ONT"},
                               {"version", "Versions the ONT reported"},
                               {"up-down-log", "Up and down history of the ONT"},
                               {"offline-list", "Up and down history of the port's ONTs"},
                               {nullptr, nullptr}};

} // namespace

// Joins the forms with their help into the one object that other code sees; both tables are local
// to this file and must stand above this line.
const onuvty::OnuFormSet onuvty::kInfoFormSet = onuvty::form_set(kForms, kHelp);
