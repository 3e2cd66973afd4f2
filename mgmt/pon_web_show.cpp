// The web pages' show formatters: one compact line per port or ONU, fields separated by commas
// (a few by semicolons), "ERROR" when there is nothing to show. Text that came from outside the
// box (descriptions, LOIDs) has every character that could end a field, a line or leave its
// place in the page replaced by '_'; passwords never leave the box.
#include "mgmt/pon_web.h"
#include "mgmt/pon_web_records.h"

#include <stdio.h>
#include <string.h>
#include "platform/lyr/lyr_sys.h"
#include <math.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu_auth.h"
#include "driver/epon_drv_onu_cfg.h"
#include "driver/hwAdapter.h"
#include "onu/onucfg.h"
#include "platform/lyr/lyr_if.h"
#include "pon/onura.h"
#include "pon/poncfg.h"
#include "pon/ponVty.h"
#include "profiles/srvProfile.h"

namespace {

// Loops, driver calls and array indexes use zero-based port and ONU numbers. Pages show ONU
// numbers plus one and mostly ports too, but the port information and autofind lines print the
// port zero-based.
constexpr uint8_t kPorts = 8;
constexpr uint8_t kOnus = 64;
constexpr const char *kPasswordMask = "******";
constexpr uint32_t kHwGetDdm = 4, kHwGetSfp = 5;

// Stops at the first NUL or after max bytes, so fixed-width fields without a terminator can be
// passed with their size. "a,b" becomes "a_b". A percent sign is kept, so the result must be
// printed through "%s" and never used as the format itself.
std::string page_text(const char *s, size_t max) {
    std::string out;
    for (size_t i = 0; i < max && s[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool unsafe = c < 0x20 || c == 0x7f || strchr(",;<>&\"'\\", c) != nullptr;
        out += unsafe ? '_' : char(c);
    }
    return out;
}

std::string mac_text(const uint8_t m[6]) {
    char b[16];
    snprintf(b, sizeof b, "%02X%02X.%02X%02X.%02X%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    return b;
}

// The description, else the "onu:<form>/port:onu" name.
std::string onu_name(const onu_auth_info &i, int form, uint8_t port) {
    if (i.description[0]) return page_text(i.description, sizeof i.description);
    // Reached only without a description. Form 0, port 2 and onu_id 4 give "onu:0/3:5".
    char b[32];
    snprintf(b, sizeof b, "onu:%d/%d:%d", form, port + 1, i.onu_id + 1);
    return b;
}

// The ONU's reported capability record (type first); false when it cannot be read.
struct Cap {
    // Besides the type in b[0], the Ethernet port views take b[1] + b[2] as the number of ports.
    uint8_t b[512];
};
// The record is cleared first, so bytes the driver leaves alone read as zero. Callers use it only
// after true; some put 0xFF in place of the type when the read fails.
bool reported_cap(uint8_t port, uint8_t onu, Cap *c) {
    memset(c, 0, sizeof *c);
    return qel_epon_onucfg_onu_cap_get(0, port, onu, c->b) == 0;
}

// Codes 3 to 7 share one name. 0xFF, which the list view passes for an unread capability, comes
// out as "unknown". The counters in show_pon_onu_statics_base group the codes the same way, so
// change both together.
const char *type_text(uint8_t t) {
    if (t == 0) return "SFU";
    if (t == 1) return "HGU";
    if (t == 2) return "SBU";
    if (t >= 3 && t <= 7) return "MDU";
    if (t == 8) return "MTU";
    return "unknown";
}

bool online(const onu_auth_info &i) {
    return i.online != 0;
}

// The PON port id (0-7) of the interface named argv[0]; false when there is none.
bool port_of(cli_context *cli, int argc, char **argv, uint8_t *port) {
    // Tested before argv[0] and the interface table are touched. On false *port is not written, so
    // a caller must not use it.
    if (argc < 1 || !cli->vr) return false;
    interface *ifp = if_lookup_by_name(cli->vr->ifm, argv[0]);
    // This range check is what keeps the port within the bounds that the driver calls and the p *
    // kOnus indexes rely on.
    if (!ifp || ifp->ifindex < EPON_PON_IFINDEX_FIRST || ifp->ifindex > EPON_PON_IFINDEX_LAST)
        return false;
    *port = uint8_t(ifp->ifindex - EPON_PON_IFINDEX_FIRST);
    return true;
}

// As port_of, telling the caller when there is no such interface.
bool port_or_complain(cli_context *cli, int argc, char **argv, uint8_t *port) {
    if (port_of(cli, argc, argv, port)) return true;
    // The name is echoed back to the page, so it is escaped like other outside text and cut at 64
    // characters.
    cli_out(cli, "%% Can't find interface %s\n", argc > 0 ? page_text(argv[0], 64).c_str() : "");
    return false;
}

// The list views' answer: "ERROR" when they listed nothing.
int listed(cli_context *cli, int n) {
    // An empty list is an answer and not a command failure, hence the 0 in both cases. The word
    // goes out without a newline.
    if (n == 0) cli_out(cli, "ERROR");
    return 0;
}

// The record is both request and answer: onu_id tells the driver which ONU to look up, so it has
// to be set after the clear and before the call. Callers treat false as an ONU that is not there
// and skip it.
bool auth_entry(uint8_t port, uint8_t onu, onu_auth_info *i) {
    memset(i, 0, sizeof *i);
    i->onu_id = onu;
    return qel_epon_onura_onu_auth_info_get(0, port, i) == 0;
}

// A stamp in seconds of uptime as local time.
std::string stamp_text(uint32_t t) {
    if (t == 0) return "";
    // Now minus uptime is the moment of start, and the stamp is added to that. With a clock of
    // 10000, an uptime of 600 and a stamp of 100, the event was 500 seconds ago, at 9500. The sum
    // uses the present clock, so setting the clock moves the times shown for older events.
    time_t when = time(nullptr) - time_t(lyr_uptime_s()) + time_t(t);
    struct tm tm {};
    if (!localtime_r(&when, &tm) || tm.tm_year < 0) return "N/A";
    char b[32];
    strftime(b, sizeof b, "%F %T", &tm);
    return b;
}

const char *reason_text(uint8_t r) {
    static const char *const names[] = {"N/A", "dying-gasp", "losi", "unknown"};
    // Codes from 3 up share the last name, which keeps the index inside the table.
    return names[r < 4 ? r : 3];
}

// A history slot is raw bytes: the up stamp in bytes 0 to 3, the down stamp in 4 to 7, the reason
// in byte 8. The stamps are copied out with memcpy because a byte array need not be aligned for a
// 32-bit read.
void history(const onu_auth_info &i, int k, uint32_t *up, uint32_t *down, uint8_t *reason) {
    memcpy(up, i.history[k], 4);
    memcpy(down, i.history[k] + 4, 4);
    *reason = i.history[k][8];
}

// Gives 1 to 64, or 0 for a missing, empty, malformed or out-of-range argument: "12" gives 12,
// "12x" and "65" give 0. Callers must reject 0 before subtracting one for the driver's number, or
// the index would wrap to 255.
int onu_number(int argc, char **argv) {
    if (argc < 2) return 0;
    char *end = nullptr;
    long v = strtol(argv[1], &end, 10);
    return (*argv[1] && *end == '\0' && v >= 1 && v <= kOnus) ? int(v) : 0;
}

bool printable(uint8_t c) {
    return c >= 0x20 && c < 0x7f;
}

// Characters from the ONU as page text: each one escaped like any outside text.
std::string chars(const uint8_t *b, size_t n) {
    char t[8] = {0};
    // At most 7 of the 8 zeroed bytes are filled, so the copy is always terminated.
    memcpy(t, b, n < 7 ? n : 7);
    return page_text(t, n);
}

std::string hex4(const uint8_t *b) {
    char t[16];
    snprintf(t, sizeof t, "0x%02x%02x%02x%02x", b[0], b[1], b[2], b[3]);
    return t;
}

// The fourth byte is not tested: a zero there just ends the text and a control character becomes
// '_'. Bytes 41 42 43 01 give "ABC_" here, while one_vendor gives hex for them.
std::string list_vendor(const uint8_t *v) {
    return printable(v[0]) && printable(v[1]) && printable(v[2]) ? chars(v, 4) : hex4(v);
}

std::string one_vendor(const uint8_t *v) {
    if (printable(v[0]) && printable(v[1]) && printable(v[2]) && printable(v[3]))
        return chars(v, 4);
    // Here at least one byte is unprintable. Text is still used when the first byte is printable
    // and a later one is zero, which is a short name: 41 42 00 00 gives "AB". With no zero among
    // the last three, as in 41 42 43 01, the result is 0x41424301.
    if (!printable(v[0]) || (v[1] && v[2] && v[3])) return hex4(v);
    return chars(v, 4);
}

// A readable model is shown both ways: 41 42 43 44 gives "ABCD(0x41424344)". Otherwise only the
// hex is shown, as the text could hide differing bytes.
std::string model_text(const uint8_t *m) {
    if (printable(m[0]) && printable(m[1]) && printable(m[2]) && printable(m[3]))
        return chars(m, 4) + "(" + hex4(m) + ")";
    return hex4(m);
}

// Apart from 1, the codes hold the major number in the high four bits and the minor in the low
// four: 33 is 0x21, hence 2.1. The list view passes 0 when the version cannot be read, which gives
// "--".
const char *ctc_text(uint8_t v) {
    switch (v) {
    case 48: return "CTC3.0";
    case 33: return "CTC2.1";
    case 32: return "CTC2.0";
    case 19: return "CTC1.3";
    case 1: return "CTC1.0";
    default: return "--";
    }
}

// The first byte is always printed, so an all-zero version gives "0x00". Later zero bytes are
// dropped: 01 00 02 gives "0x0102", so byte positions cannot be recovered from the text.
std::string fw_text(const char *fw) {
    const uint8_t *b = reinterpret_cast<const uint8_t *>(fw);
    char t[8];
    snprintf(t, sizeof t, "0x%02x", b[0]);
    std::string out = t;
    for (int k = 1; k < 32; ++k) {
        if (!b[k]) continue;
        snprintf(t, sizeof t, "%02x", b[k]);
        out += t;
    }
    return out;
}

// The name of the VLAN views: the description, else "onu:0/port/onu".
std::string vlan_name(const onu_auth_info &i, uint8_t port) {
    if (i.description[0]) return page_text(i.description, sizeof i.description);
    char b[32];
    snprintf(b, sizeof b, "onu:%d/%d/%d", 0, port + 1, i.onu_id + 1);
    return b;
}

// The ONUs' upgrade states; nullptr when they cannot be read.
const onu_load_job *load_job() {
    static onu_load_job job; // large; the event loop's thread is the only caller
    // Every call hands out this same buffer and overwrites what the previous one returned, so
    // finish with a result before asking again.
    memset(&job, 0, sizeof job);
    return qel_epon_onucfg_ont_load_state_get(&job) == 0 ? &job : nullptr;
}

// Covers the zero-based ids first to last, both included. The upgrade states of all ports come in
// one read before the loop; if that read fails the rows are still printed, with 0 as state. When
// no ONU qualifies nothing is printed, not even "ERROR".
void version_list(cli_context *cli, uint8_t p, uint8_t first, uint8_t last) {
    const onu_load_job *job = load_job();
    for (uint8_t id = first; id <= last; ++id) {
        onu_auth_info i;
        pon_web_version v;
        // The table lookup and the online test come first, so no version is asked of an ONU that
        // is absent or offline.
        if (!auth_entry(p, id, &i) || i.online != 1 || !pon_web_onu_version(p, id, &v)) continue;
        // The literal fields hold the places where show_pon_onu_version_one prints the extended
        // model and the chip's data, so both views share their first 14 columns. The upgrade state
        // is added as the fifteenth; port 2, id 5 reads state[133].
        cli_out(cli, "%d,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%d\n", id + 1,
                mac_text(i.mac).c_str(), onu_name(i, 0, p).c_str(),
                list_vendor(v.vendor_id).c_str(), ctc_text(v.ctc_ver), model_text(v.model).c_str(),
                "unknown", page_text(v.hw_version, 8).c_str(), page_text(v.sw_version, 16).c_str(),
                "0-0", "00", "0", "00", fw_text(v.fw_version).c_str(),
                job ? job->state[p * kOnus + id] : 0);
    }
}

} // namespace

extern "C" {

int show_pon_port_info(struct cli_context *cli, int, char **) {
    for (uint8_t p = 0; p < kPorts; ++p) {
        // The box names its PON interfaces pon0/1 to pon0/8.
        char name[16];
        snprintf(name, sizeof name, "pon0/%d", p + 1);
        if (!cli->vr || !if_lookup_by_name(cli->vr->ifm, name)) continue;
        // The statuses of the reads below are not tested; a read that fails without writing leaves
        // its 0, and the page shows that as the value.
        uint8_t status = 0, state = 0, isolate = 0, policy = 0, mode = 0, autofind = 0;
        uint32_t limit = 0;
        qel_epon_poncfg_port_status_get(p, &status);
        qel_epon_poncfg_port_state_get(p, &state);
        qel_epon_poncfg_port_isolate_get(p, &isolate);
        qel_epon_onura_autoauth_port_sw_get(0, p, &policy);
        qel_epon_onura_get_port_auth_mode(0, p, &mode);
        qel_epon_onura_autofind_port_sw_get(0, p, &autofind);
        qel_epon_onura_powerlimit_port_get(0, p, &limit);
        int ring = 0, ring_down = 0;
        pon_web_port_ring_flags(p, &ring, &ring_down);
        // State and isolate are printed inverted: a stored 0 comes out as 1 and anything else as
        // 0. The fields are separated by spaces.
        cli_out(cli, "pon%d %d %d %d %d %d %d %d %d ", p, status, state == 0 ? 1 : 0, autofind,
                isolate == 0 ? 1 : 0, policy, mode, ring, ring_down);
        if (limit == 0)
            cli_out(cli, "--\n");
        else
            cli_out(cli, "%d\n", int(limit));
    }
    return 0;
}

// The lines carry no port number, so the page can tell ports apart only by their order; a port
// must never be skipped. Five authorised ONUs with three online on a port that is up give
// "1:03:02".
int show_pon_statistics(struct cli_context *cli, int, char **) {
    for (uint8_t p = 0; p < kPorts; ++p) {
        onu_reg_statistics st{};
        uint8_t status = 0;
        qel_epon_onura_onu_auth_get_statistics(0, p, &st);
        qel_epon_poncfg_port_status_get(p, &status);
        cli_out(cli, "%s:%02d:%02d\n", status ? "1" : "0", st.online,
                int(st.authorised) - int(st.online));
    }
    return 0;
}

int show_pon_optical(struct cli_context *cli, int, char **) {
    for (uint8_t p = 0; p < kPorts; ++p) {
        pon_sfp_info sfp{};
        pon_ddm_info ddm{};
        // The order matters: the module's presence is known only after the first read, and its
        // diagnostics are not asked for when it is absent.
        if (qel_epon_hw_olt_get(p, kHwGetSfp, &sfp) != 0 || !sfp.present ||
            qel_epon_hw_olt_get(p, kHwGetDdm, &ddm) != 0) {
            cli_out(cli, "pon%d,--,--,--,--,--,--,--,--,--\n", p + 1);
            continue;
        }
        char oui[8];
        snprintf(oui, sizeof oui, "%02X%02X%02X", sfp.vendor_oui[0], sfp.vendor_oui[1],
                 sfp.vendor_oui[2]);
        // These are fixed-width fields, so the size bounds the copy when there is no terminator.
        // Padding spaces are kept.
        std::string vn = page_text(sfp.vendor_name, sizeof sfp.vendor_name);
        std::string pn = page_text(sfp.part_number, sizeof sfp.part_number);
        std::string rev = page_text(sfp.revision, sizeof sfp.revision);
        std::string sn = page_text(sfp.serial_number, sizeof sfp.serial_number);
        std::string dc = page_text(sfp.date_code, sizeof sfp.date_code);
        // The driver's values are whole numbers in tenths or hundredths: temperature 365 prints
        // 36.5, voltage 330 prints 3.30 and tx power 250 prints 2.50. Bias is printed unscaled.
        cli_out(cli, "pon%d,%.1f,%.2f,%d,%.2f,", p + 1, ddm.temperature / 10.0, ddm.voltage / 100.0,
                ddm.bias, ddm.tx_power / 100.0);
        // A raw 0 is shown as "-", so this column never reads 0.00 for it.
        if (ddm.rx_power == 0)
            cli_out(cli, "%s,", "-");
        else
            cli_out(cli, "%.2f,", ddm.rx_power / 100.0);
        cli_out(cli, "%s ,%s ,%s ,%s ,%s ,%s\n", vn.c_str(), oui, pn.c_str(), rev.c_str(),
                sn.c_str(), dc.c_str());
    }
    return 0;
}

int show_pon_onu_black_list(struct cli_context *cli, int, char **) {
    int n = 0;
    for (uint8_t p = 0; p < kPorts; ++p) {
        blacklist_entry e{};
        // The cursor lives in the record itself. Each round moves it one past its last value and
        // asks again, and the first non-zero status ends this port's list.
        for (e.cursor = 0; qel_epon_onura_blacklist_get_first(0, p, &e) == 0; e.cursor++) {
            cli_out(cli, "pon%d,%s\n", p + 1, mac_text(e.mac).c_str());
            ++n;
        }
    }
    return listed(cli, n);
}

int show_pon_onu_auth_list(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    if (!port_of(cli, argc, argv, &p)) return 0;
    int n = 0;
    for (uint8_t id = 0; id < kOnus; ++id) {
        onu_auth_info i;
        if (!auth_entry(p, id, &i)) continue;
        // Only key types 0 and 2 are listed, each with dashes in the other's columns so that a row
        // always has eight fields. Entries of another type are not counted either, so a port
        // holding nothing else answers "ERROR".
        if (i.key_type == 0) {
            cli_out(cli, "pon%d,%d,%d,%s,--,--,%d,%d\n", p + 1, id + 1, i.key_type,
                    mac_text(i.mac).c_str(), i.line_profile_id, i.srv_profile_id);
            ++n;
        } else if (i.key_type == 2) {
            // The mask is printed whether or not a password is stored.
            cli_out(cli, "pon%d,%d,%d,--,%s,%s,%d,%d\n", p + 1, id + 1, i.key_type,
                    page_text(i.loid, sizeof i.loid).c_str(), kPasswordMask, i.line_profile_id,
                    i.srv_profile_id);
            ++n;
        }
    }
    return listed(cli, n);
}

int show_pon_onu_autofind_list(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    if (!port_or_complain(cli, argc, argv, &p)) return 1;
    int n = 0;
    // The search resumes after the LLID just found: finding 5 from cursor 0 continues at 6. The
    // cursor is wider than the 8-bit LLID so that 255 + 1 becomes 256 and can end the loop, where
    // a byte would wrap to 0 and start over.
    for (uint32_t cursor = 0; cursor < qel_epon_hw_pon_max_llid_num();) {
        // A fresh record each round keeps an earlier entry's LOID or password from showing up in
        // the next row.
        autofind_entry e{};
        e.llid = uint8_t(cursor);
        if (qel_epon_onura_autofind_get_first(0, p, &e) != 0) break;
        cli_out(cli, "pon%d,%d,%s,%s,%s\n", p, e.llid, mac_text(e.mac).c_str(),
                e.loid[0] ? page_text(e.loid, sizeof e.loid).c_str() : "--",
                e.password[0] ? kPasswordMask : "--");
        ++n;
        cursor = e.llid + 1u;
    }
    return listed(cli, n);
}

int show_pon_onu_registinfo_base(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    if (!port_of(cli, argc, argv, &p)) return 0;
    int n = 0;
    for (uint8_t id = 0; id < kOnus; ++id) {
        onu_auth_info i;
        if (!auth_entry(p, id, &i)) continue;
        ++n;
        cli_out(cli, "%d,%s,%s,", id + 1, onu_name(i, 0, p).c_str(), mac_text(i.mac).c_str());
        uint32_t up, down;
        uint8_t reason;
        history(i, 0, &up, &down, &reason);
        // The leading 1 is fixed and does not tell the state; an online ONU is recognised by the
        // two dashes after its time. An offline ONU with no complete slot 0 gets nothing after the
        // MAC's comma.
        if (online(i))
            cli_out(cli, "%d,%s,-,-", 1, stamp_text(i.last_online).c_str());
        else if (up && down)
            cli_out(cli, "%d,%s,%s,%s", 1, stamp_text(up).c_str(), stamp_text(down).c_str(),
                    reason_text(reason));
        cli_out(cli, "\n");
    }
    return listed(cli, n);
}

int show_pon_onu_registinfo_detail(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    int onu = onu_number(argc, argv);
    onu_auth_info i;
    if (!port_of(cli, argc, argv, &p) || onu == 0 || !auth_entry(p, uint8_t(onu - 1), &i)) {
        cli_out(cli, "ERROR");
        return 0;
    }
    // The running session, if there is one, takes row 1 and pushes the history down by one.
    int pos = 1;
    if (online(i)) {
        cli_out(cli, "%d&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;%s  \n", 1,
                stamp_text(i.last_online).c_str());
        pos = 2;
    }
    for (int k = 0; k < 9; ++k) {
        uint32_t up, down;
        uint8_t reason;
        history(i, k, &up, &down, &reason);
        // A slot lacking either stamp is skipped but still uses up its number: offline, with slot
        // 1 empty, the rows are numbered 1, 3, 4 and so on.
        if (!up || !down) continue;
        cli_out(
            cli,
            "%d&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;%s&nbsp;&nbsp;%s&nbsp;&nbsp;%s\n",
            k + pos, stamp_text(up).c_str(), stamp_text(down).c_str(), reason_text(reason));
    }
    return 0;
}

// Optics of one ONU in SFF-8472 units as the web's fields.
static void ddm_line(cli_context *cli, int onu, const onu_auth_info &i, const std::string &name,
                     const onu_ddm_info &d) {
    // Raw power is in units of 0.1 microwatt, so dividing by 10000 gives milliwatts and the
    // logarithm dBm: 10000 gives 0.00, 5000 gives -3.01. Zero has no logarithm and is printed as
    // 0.00, the same text as exactly 1 mW.
    auto power = [](uint32_t raw) {
        char b[16];
        snprintf(b, sizeof b, "%.2f", raw ? 10.0 * log10(raw / 10000.0) : 0.0);
        return std::string(b);
    };
    // Voltage comes in units of 100 microvolts (33000 gives 3.30), bias in 2 microamperes (10000
    // gives 20.00 mA) and temperature in 1/256 degree (7680 gives 30.00). The cast to int32_t
    // keeps a sign-extended temperature below zero negative.
    cli_out(cli, "%d,%s,%s,%.2f,%s,%s,%.2f,%.2f,%d\n", onu, mac_text(i.mac).c_str(), name.c_str(),
            d.voltage / 10000.0, power(d.tx_power).c_str(), power(d.rx_power).c_str(),
            d.bias / 500.0, int32_t(d.temperature) / 256.0, int(i.distance));
}

int show_pon_onu_optical_one(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    int onu = onu_number(argc, argv);
    onu_auth_info i;
    if (!port_of(cli, argc, argv, &p) || onu == 0 || !auth_entry(p, uint8_t(onu - 1), &i) ||
        !online(i)) {
        cli_out(cli, "ERROR");
        return 0;
    }
    onu_ddm_info d{};
    // When the optics cannot be read, five dashes stand in for them, so the row keeps its nine
    // fields and the distance stays last.
    if (qel_epon_onucfg_onu_config_ddm_get(0, p, uint32_t(onu - 1), &d) == 0)
        ddm_line(cli, onu, i, onu_name(i, 1, p), d);
    else
        cli_out(cli, "%d,%s,%s,--,--,--,--,--,%d\n", onu, mac_text(i.mac).c_str(),
                onu_name(i, 0, p).c_str(), int(i.distance));
    return 0;
}

// Prints nothing. It makes the same optics read as the one-ONU view for each online ONU it walks
// over and drops the result, while show_pon_onu_optical_base reads through a different driver
// call.
int show_pon_onu_optical_all_refresh(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    if (!port_of(cli, argc, argv, &p)) return 0;
    onu_auth_info i{};
    // onu_id is both the loop counter and the key handed to the driver, so the body must not
    // change it. The first non-zero status ends the walk, unlike the auth_entry loops, which go on
    // past a missing ONU.
    for (i.onu_id = 0; i.onu_id < kOnus && qel_epon_onura_onu_info_get_first(0, p, &i) == 0;
         i.onu_id++) {
        if (!online(i)) continue;
        onu_ddm_info d{};
        qel_epon_onucfg_onu_config_ddm_get(0, p, i.onu_id, &d);
        // Pauses at least 5 microseconds after each online ONU; the calling thread is blocked
        // meanwhile.
        struct timespec ts = {0, 5000};
        nanosleep(&ts, nullptr);
    }
    return 0;
}

int show_pon_onu_statics_base(struct cli_context *cli, int, char **) {
    int on = 0, off = 0, by_type[6] = {0};
    for (uint8_t p = 0; p < kPorts; ++p) {
        for (uint8_t id = 0; id < kOnus; ++id) {
            onu_auth_info i;
            if (!auth_entry(p, id, &i)) continue;
            if (!online(i)) {
                ++off;
                continue;
            }
            ++on;
            Cap c;
            // An online ONU whose capability cannot be read lands in the last counter, so the six
            // type counts always add up to the online count. Offline ONUs are counted only in the
            // second field.
            uint8_t t = reported_cap(p, id, &c) ? c.b[0] : 0xFF;
            int k = t == 0 ? 0 : t == 1 ? 1 : t == 2 ? 2 : (t >= 3 && t <= 7) ? 3 : t == 8 ? 4 : 5;
            ++by_type[k];
        }
    }
    cli_out(cli, "%d,%d,%d,%d,%d,%d,%d,%d", on, off, by_type[0], by_type[1], by_type[2], by_type[3],
            by_type[4], by_type[5]);
    return 0;
}

int show_pon_onu_cap_base(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    if (!port_of(cli, argc, argv, &p)) return 0;
    int n = 0;
    for (uint8_t id = 0; id < kOnus; ++id) {
        onu_auth_info i;
        Cap c;
        // There is no online test: an offline ONU is listed too if the driver still returns a
        // capability for it.
        if (!auth_entry(p, id, &i) || !reported_cap(p, id, &c)) continue;
        cli_out(cli, "%d,%s,%s,%s,%d,%d,%d,%d\n", id + 1, mac_text(i.mac).c_str(),
                onu_name(i, 0, p).c_str(), type_text(c.b[0]), c.b[3], c.b[4], c.b[1], c.b[2]);
        ++n;
    }
    // This answer ends in a newline, which listed() would not print.
    if (n == 0) cli_out(cli, "ERROR\n");
    return 0;
}

int show_pon_onu_optical_base(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    if (!port_of(cli, argc, argv, &p)) return 0;
    int n = 0;
    onu_auth_info i{};
    for (i.onu_id = 0; i.onu_id < kOnus && qel_epon_onura_onu_info_get_first(0, p, &i) == 0;
         i.onu_id++) {
        if (!online(i)) continue;
        onu_ddm_info d{};
        int onu = i.onu_id + 1;
        if (qel_epon_onucfg_onu_config_ddm_get2(0, p, i.onu_id, &d) == 0)
            ddm_line(cli, onu, i, onu_name(i, 0, p), d);
        else
            cli_out(cli, "%d,%s,%s,--,--,--,--,--,%d\n", onu, mac_text(i.mac).c_str(),
                    onu_name(i, 1, p).c_str(), int(i.distance));
        // Counts ONUs whose optics could not be read as well, since they have a row; "ERROR"
        // therefore means no online ONU was found.
        ++n;
    }
    return listed(cli, n);
}

int show_pon_onu_cap_one(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    int onu = onu_number(argc, argv);
    onu_auth_info i;
    Cap c;
    if (!port_of(cli, argc, argv, &p) || onu == 0 || !auth_entry(p, uint8_t(onu - 1), &i) ||
        !reported_cap(p, uint8_t(onu - 1), &c)) {
        cli_out(cli, "ERROR");
        return 0;
    }
    const uint8_t *b = c.b;
    // The page knows the fields by position, and they do not follow the record's byte order. The
    // first eight match a row of show_pon_onu_cap_base.
    cli_out(cli, "%d,%s,%s,%s,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", onu,
            mac_text(i.mac).c_str(), onu_name(i, 0, p).c_str(), type_text(b[0]), b[3], b[4], b[1],
            b[2], b[8], b[10], b[11], b[7], b[5], b[6], b[9], b[12], b[13], b[14]);
    return 0;
}

int show_pon_onu_eth_num(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    if (!port_or_complain(cli, argc, argv, &p)) return 1;
    int onu = onu_number(argc, argv);
    onu_auth_info i;
    Cap c;
    // The port was checked before this, with its own message and status 1; the failures here
    // answer "ERROR" with status 0.
    if (onu == 0 || !auth_entry(p, uint8_t(onu - 1), &i) || !online(i) ||
        !reported_cap(p, uint8_t(onu - 1), &c)) {
        cli_out(cli, "ERROR");
        return 0;
    }
    cli_out(cli, "%d", c.b[1] + c.b[2]);
    return 0;
}

int show_pon_onu_upgrade_info(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    if (!port_of(cli, argc, argv, &p)) return 0;
    const onu_load_job *job = load_job();
    if (!job) {
        cli_out(cli, "ERROR");
        return 0;
    }
    // An entry's place is its ONU number, so all 64 are printed, registered or not. Each one ends
    // in a comma and there is no newline.
    for (int i = 0; i < kOnus; ++i) cli_out(cli, "%d,", job->state[p * kOnus + i]);
    return 0;
}

int show_pon_onu_version_base(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    // Ids 0 to 32, that is ONUs 1 to 33. show_pon_onu_version_base2 carries on at id 33, so the
    // two bounds must move together or ONUs are lost or listed twice.
    if (port_of(cli, argc, argv, &p)) version_list(cli, p, 0, 32);
    return 0;
}

int show_pon_onu_version_base2(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    if (port_of(cli, argc, argv, &p)) version_list(cli, p, 33, kOnus - 1);
    return 0;
}

int show_pon_onu_version_one(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    int onu = onu_number(argc, argv);
    onu_auth_info i;
    pon_web_version v;
    if (!port_of(cli, argc, argv, &p) || onu == 0 || !auth_entry(p, uint8_t(onu - 1), &i) ||
        !online(i) || !pon_web_onu_version(p, uint8_t(onu - 1), &v)) {
        cli_out(cli, "ERROR");
        return 0;
    }
    char ext[kPonWebExtModelLen + 1];
    // Without an extended model the row still appears, with "--" in that column.
    std::string ext_text =
        pon_web_ext_model(p, uint8_t(onu - 1), ext) ? page_text(ext, kPonWebExtModelLen) : "--";
    char ctc[16], chip_vendor[16], chip_model[8], chip_rev[4], chip_date[16];
    // Any code is split into its two halves here, 0x21 giving "CTC2.1", whereas the list views
    // name only the codes known to ctc_text.
    snprintf(ctc, sizeof ctc, "CTC%x.%x", v.ctc_ver >> 4, v.ctc_ver & 0xf);
    if (printable(v.chip_vendor[0]) && printable(v.chip_vendor[1]))
        snprintf(chip_vendor, sizeof chip_vendor, "%s", chars(v.chip_vendor, 2).c_str());
    else
        snprintf(chip_vendor, sizeof chip_vendor, "%02x%02x", v.chip_vendor[0], v.chip_vendor[1]);
    snprintf(chip_model, sizeof chip_model, "%02x%02x", v.chip_model[0], v.chip_model[1]);
    snprintf(chip_rev, sizeof chip_rev, "%02x", v.chip_revision);
    // The bytes are printed in decimal: 18, 5, 9 give "18.05.09".
    snprintf(chip_date, sizeof chip_date, "%02d.%02d.%02d", v.chip_date[0], v.chip_date[1],
             v.chip_date[2]);
    cli_out(cli, "%d,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", onu, mac_text(i.mac).c_str(),
            onu_name(i, 0, p).c_str(), one_vendor(v.vendor_id).c_str(), ctc,
            model_text(v.model).c_str(), ext_text.c_str(), page_text(v.hw_version, 8).c_str(),
            page_text(v.sw_version, 16).c_str(), chip_vendor, chip_model, chip_rev, chip_date,
            fw_text(v.fw_version).c_str());
    return 0;
}

int show_pon_onu_list_base(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    if (!port_of(cli, argc, argv, &p)) return 0;
    static onu_cfg_record rec; // large; the event loop's thread is the only caller
    int n = 0;
    for (uint8_t id = 0; id < kOnus; ++id) {
        onu_auth_info i;
        if (!auth_entry(p, id, &i)) continue;
        Cap c;
        // Offline ONUs are listed too, so a failed read must not drop the row: 0xFF becomes
        // "unknown" and a version of 0 becomes "--".
        uint8_t type = reported_cap(p, id, &c) ? c.b[0] : 0xFF;
        pon_web_version v;
        uint8_t ctc = pon_web_onu_version(p, id, &v) ? v.ctc_ver : 0;
        int ring = 0, ring_down = 0, ring_deact = 0;
        // The record is shared by all rounds and calls, so it is cleared before each ONU.
        memset(&rec, 0, sizeof rec);
        // The ring settings count only if the profile or the ONU itself carries the ring-check
        // item; otherwise the three columns show 0.
        if (qel_epon_onura_get_onu_cfg_info(0, p, id, &rec) == 0 &&
            ((rec.profile_items | rec.own_items) & ONU_ITEM_RING_CHECK)) {
            ring = rec.ring_check;
            ring_down = rec.ring_auto_shutdown;
            ring_deact = rec.ring_auto_deactivate;
        }
        uint8_t deact = 0;
        qel_epon_onura_onu_auth_deactive_get(0, p, id, &deact);
        // The service profile comes before the line profile here, the reverse of
        // show_pon_onu_auth_list.
        cli_out(cli, "%d,%s,%s,%s,%s,%s,%d,%d,%d,%d,%d,%d\n", id + 1, mac_text(i.mac).c_str(),
                online(i) ? "1" : "0", onu_name(i, 0, p).c_str(), type_text(type), ctc_text(ctc),
                ring, ring_down, deact, ring_deact, i.srv_profile_id, i.line_profile_id);
        ++n;
    }
    return listed(cli, n);
}

int show_pon_onu_vlan_base(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    if (!port_or_complain(cli, argc, argv, &p)) return 1;
    for (uint8_t id = 0; id < kOnus; ++id) {
        onu_auth_info i;
        Cap c;
        if (!auth_entry(p, id, &i) || !online(i) || !reported_cap(p, id, &c)) continue;
        // This total is printed as reported, even above ONU_ETH_PORT_NUM; only the loop over the
        // mode array is limited.
        int count = c.b[1] + c.b[2];
        int mode[ONU_ETH_PORT_NUM] = {0};
        for (int u = 0; u < ONU_ETH_PORT_NUM && u < count; ++u) {
            onu_eth_port_cfg e{};
            // A port that is missing or cannot be read keeps 0, which is also the value for
            // transparent.
            if (qel_epon_onucfg_eth_cfg_get(0, p, id, uint32_t(u), &e) == 0) mode[u] = e.vlan.mode;
        }
        const uint8_t *m = i.mac;
        // mac_text would not give the same text: the third byte is in lower case in this view.
        cli_out(cli, "%d;%02X%02X.%02x%02X.%02X%02X;%s;%d;%d;%d;%d;%d\n", id + 1, m[0], m[1], m[2],
                m[3], m[4], m[5], vlan_name(i, p).c_str(), count, mode[0], mode[1], mode[2],
                mode[3]);
    }
    return 0;
}

int show_pon_onu_vlan_one(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    if (!port_or_complain(cli, argc, argv, &p)) return 1;
    int onu = onu_number(argc, argv);
    onu_auth_info i;
    onu_port_cap cap{};
    if (onu == 0 || !auth_entry(p, uint8_t(onu - 1), &i) || !online(i) ||
        qel_epon_onucfg_onu_config_cap_get(0, p, uint32_t(onu - 1), &cap) != 0) {
        cli_out(cli, "ERROR");
        return 0;
    }
    char mac[16];
    const uint8_t *m = i.mac;
    snprintf(mac, sizeof mac, "%02x%02x.%02x%02x.%02x%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
    std::string name = vlan_name(i, p);
    for (int u = 0; u < ONU_ETH_PORT_NUM && u < cap.eth_num; ++u) {
        uint32_t r[kPonWebVlanWords];
        // Unlike the base view, which prints the configured modes, this asks the ONU itself. Its
        // mode numbers are a different set, and a port that fails to answer or reports a mode not
        // handled below simply gets no line.
        if (!pon_web_port_vlan(p, uint8_t(onu - 1), uint8_t(u), r)) continue;
        uint32_t mode = r[0];
        if (mode != 13 && mode != 14 && mode != 15 && mode != 17) continue;
        if (mode == 13) {
            cli_out(cli, "%d;%d;%s;%s;%d;0\n", 13, onu, mac, name.c_str(), u + 1);
            continue;
        }
        // The VLAN id is the low 12 bits of the word: 0x2064 gives 100.
        cli_out(cli, "%d;%d;%s;%s;%d;%d", int(mode), onu, mac, name.c_str(), u + 1,
                int(r[1] & 0xfff));
        if (mode == 15) {
            cli_out(cli, ";");
            // r[2] is the number of pairs and they start at r[3]. The limit of 20 guards against a
            // larger reported count: the last pair is r[41] and r[42], the end of the 43 words.
            for (uint32_t k = 0; k < r[2] && k < 20; ++k)
                cli_out(cli, "%-4d;%-3d;", int(r[3 + 2 * k] & 0xfff), int(r[4 + 2 * k] & 0xfff));
        } else if (mode == 17) {
            cli_out(cli, ";");
            // Single ids this time, so up to 40 fit: the last one is r[3 + 39], again word 42.
            for (uint32_t k = 0; k < r[2] && k < 40; ++k)
                cli_out(cli, "%-4d;", int(r[3 + k] & 0xfff));
        }
        cli_out(cli, "\n");
    }
    return 0;
}

namespace {
constexpr int kVlanViewFailed = 6;

// An entry whose user VLAN is 0 is unused and prints two dashes, so the entries after it keep
// their places.
void vlan_entries(cli_context *cli, const uint16_t *svlan, const uint16_t *user, int n) {
    for (int k = 0; k < n; ++k) {
        if (user[k] == 0)
            cli_out(cli, "-,-,");
        else
            cli_out(cli, "%d,%d,", svlan[k], user[k]);
    }
    cli_out(cli, "\n");
}
} // namespace

// Shows each Ethernet port's configured VLAN setting, taken from the ONU's own configuration where
// it has one and from its service profile otherwise. Lines are printed as the ports are read, so a
// failure can follow partial output, and from the profile lookup on it is told only by the status.
int show_pon_onu_vlan_config_one(struct cli_context *cli, int argc, char **argv) {
    uint8_t p;
    if (!port_of(cli, argc, argv, &p)) {
        cli_out(cli, "ERROR");
        return 1;
    }
    int onu = onu_number(argc, argv);
    Cap c;
    if (onu == 0 || !reported_cap(p, uint8_t(onu - 1), &c) || (c.b[1] == 0 && c.b[2] == 0)) {
        cli_out(cli, "ERROR");
        return kVlanViewFailed;
    }
    uint8_t id = uint8_t(onu - 1);
    uint16_t srv_id = 0;
    static srv_profile_cfg prof; // large; the event loop's thread is the only caller
    memset(&prof, 0, sizeof prof);
    // Sixteen characters of name and a terminator.
    char pname[17] = {0};
    if (!pon_web_srv_binding(p, id, &srv_id) ||
        gax_gpon_srvprofile_get(srv_id, pname, nullptr, &prof) != 0)
        return kVlanViewFailed;
    cli_out(cli, "%d,%s\n", srv_id, page_text(pname, 16).c_str());
    int count = c.b[1] + c.b[2];
    for (int u = 1; u <= count; ++u) {
        onu_eth_port_cfg e{};
        // The port's record must be readable and its mode within 0 to 2, even when the profile's
        // setting is the one shown.
        if (qel_epon_onucfg_eth_cfg_get(0, p, id, uint32_t(u - 1), &e) != 0 || e.vlan.mode > 2)
            return kVlanViewFailed;
        uint16_t sv[ONU_CFG_VLAN_NUM], uv[ONU_CFG_VLAN_NUM];
        int mode, pool;
        // The ONU's own VLAN item replaces the profile's setting for that port as a whole; the two
        // are never mixed.
        if (e.own_items & PORT_ITEM_VLAN) {
            mode = e.vlan.mode;
            pool = e.vlan.pool_id;
            for (int k = 0; k < ONU_CFG_VLAN_NUM; ++k) {
                sv[k] = e.vlan.entry[k].svlan;
                uv[k] = e.vlan.entry[k].user_vlan;
            }
        } else {
            // The port count comes from the ONU and may exceed the profile's table, so this must
            // precede the index.
            if (u > SRV_ETH_PORT_NUM) return kVlanViewFailed;
            const srv_eth_port &sp = prof.eth_port[u - 1];
            mode = sp.vlan_mode;
            pool = sp.vlan_pool;
            for (int k = 0; k < ONU_CFG_VLAN_NUM; ++k) {
                sv[k] = sp.vlan_entry[k].svlan;
                uv[k] = sp.vlan_entry[k].user_vlan;
            }
        }
        if (mode == 0) {
            cli_out(cli, "transparent,%d,%d\n", onu, u);
        } else if (mode == 2) {
            // Pools are stored from 0 and shown from 1: pool 4 prints as 5.
            cli_out(cli, "vlanpool,%d,%d,%d\n", onu, u, pool + 1);
        } else if (mode == 1) {
            // With the ONU's own setting the line names ONU and port before the native VLAN; with
            // the profile's it carries only the native VLAN. The entries follow on the same line
            // in both cases.
            if (e.own_items & PORT_ITEM_VLAN)
                cli_out(cli, "translation,%d,%d,%d,", onu, u, e.native_vlan & 0xfff);
            else
                cli_out(cli, "translation,%d,", prof.eth_port[u - 1].native_vlan & 0xfff);
            vlan_entries(cli, sv, uv, ONU_CFG_VLAN_NUM);
        }
    }
    return 0;
}

} // extern "C"
