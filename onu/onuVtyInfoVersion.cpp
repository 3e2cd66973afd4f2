// The shows of what an ONU reported about itself (versions, capability) and of what its service
// profile gives it, and the match state that compares the two.
#include <cctype>
#include <cstddef>
#include <cstring>

#include "core/eponDevError.h"
#include "driver/epon_drv_onu_db.h"
#include "onu/onuVtyInfo.h"
#include "onu/onuVtyInternal.h"
#include "onu/onucfg.h"

using namespace onuinfo;
using onuvty::text_of;

// Equal size alone would still let two fields trade places, so the next assertion also pins the
// offset of service_sla. Any change to either structure that shifts the capability part stops the
// build here instead of giving shifted values at run time.
static_assert(sizeof(onu_reported_cap) == sizeof(ctc_onu_base_info) - CTC_BASE_INFO_CAP_OFFSET,
              "the reported capability is the tail of the base information");
static_assert(offsetof(onu_reported_cap, service_sla) ==
                  offsetof(ctc_onu_base_info, service_sla) - CTC_BASE_INFO_CAP_OFFSET,
              "service SLA");

namespace {

// The result code that the version list treats as an ONU worth a row with no version data. The
// other non-zero codes make it skip the id.
constexpr uint32_t kOffline = 18;

// The unsigned parameter matters: isprint is undefined for negative values other than EOF, which a
// plain char of 0x80 or above could become.
bool printable(uint8_t c) {
    return isprint(c) != 0;
}
bool all_printable(const uint8_t *b) {
    return printable(b[0]) && printable(b[1]) && printable(b[2]) && printable(b[3]);
}
// Four id bytes as text, up to the first zero.
std::string bytes_text(const uint8_t *b) {
    // The bound of 4 lets an id that fills all its bytes work without a terminator, and keeps the
    // scan inside the field.
    return std::string(reinterpret_cast<const char *>(b),
                       strnlen(reinterpret_cast<const char *>(b), 4));
}

// The vendor id of the version list.
std::string vendor_cell(const uint8_t *v) {
    // Room for the longest form, "0x" plus eight hex digits and the terminator, 11 bytes.
    char buf[16];
    if (all_printable(v)) {
        snprintf(buf, sizeof buf, "%c%c%c%c", v[0], v[1], v[2], v[3]);
        return buf;
    }
    // Reached only when some byte is not printable. Hex is used if the first byte is unprintable
    // or if none of the other three is zero, so the odd byte is not just padding. 'A','B','C',0
    // falls through and gives "ABC", while 'A',1,2,3 gives "0x41010203".
    if (!printable(v[0]) || (v[1] && v[2] && v[3])) {
        snprintf(buf, sizeof buf, "0x%02x%02x%02x%02x", v[0], v[1], v[2], v[3]);
        return buf;
    }
    return bytes_text(v);
}

// Reads the port counts and adaptive flags of the service profile for one ONU. The result is 0 on
// success, and callers use cap only then.
uint32_t port_cap(uint8_t port_id, uint8_t onu_id, onu_port_cap &cap) {
    return qel_epon_onucfg_onu_config_cap_get(onuvty::kSlot, port_id, onu_id, &cap);
}

} // namespace

// Each word is padded to six characters so that a table column keeps its width whatever the type.
// Types 3 to 7 share one word, and values above 8 give dashes.
const char *onuinfo::type_word(uint8_t type) {
    if (type == 0) return "SFU   ";
    if (type == 1) return "HGU   ";
    if (type == 2) return "SBU   ";
    if (type >= 3 && type <= 7) return "MDU   ";
    if (type == 8) return "MTU   ";
    return "--    ";
}

// Compares reported port counts with those of the service profile, and the order of the checks
// decides the answer. An offline ONU is "initial" without any query, a failed read of the report
// is "mismatch", and a failed read of the profile is "initial" again.
const char *onuinfo::match_state(uint8_t port_id, uint8_t onu_id, bool online) {
    if (!online) return "initial";
    onu_reported_cap r{};
    if (qel_epon_onucfg_onu_cap_get(onuvty::kSlot, port_id, onu_id, &r) != 0) return "mismatch";
    onu_port_cap c{};
    if (port_cap(port_id, onu_id, c) != 0) return "initial";
    // An adaptive flag accepts whatever count was reported. Otherwise the profile's Ethernet
    // number is held against FE and GE together: a profile of 4 matches 3 FE plus 1 GE.
    if (!c.eth_adaptive && c.eth_num != r.fe_num + r.ge_num) return "mismatch";
    if (!c.pots_adaptive && c.pots_num != r.pots_num) return "mismatch";
    // The || binds tighter than the ?:, so either an adaptive flag or equal counts yields "match".
    // Ethernet and POTS have already passed by this point.
    return c.catv_adaptive || c.catv_num == r.catv_num ? "match" : "mismatch";
}

extern "C" {

// Walks all 64 ONU ids of the port and prints a row for each one that answers or is offline. Only
// a failed port lookup returns 1; a port with no rows still returns 0.
int vty_epon_show_ont_version_all(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    if (!lookup(cli, argv[0], port)) return 1;
    int counted = 0;
    for (uint8_t onu = 0; onu < 64; onu++) {
        onu_ver_info v{};
        uint32_t rc = qel_epon_onucfg_onu_ver_info_get(onuvty::kSlot, port, onu, &v);
        if (rc != 0 && rc != kOffline) continue;
        // The heading is held back until the first row is certain, so an empty port shows just the
        // closing text. Offline ONUs count as rows too.
        if (counted++ == 0)
            cli_out(cli, "ONT MAC            Vendor   Model      Hardware  Software\r\n"
                         "ID                 ID       ID         version   version\r\n"
                         "=== ============== ======== ========== ======== ==========\r\n");
        if (rc == kOffline) {
            cli_out(cli, "%-3d %s", onu + 1, "--");
            cli_out(cli, "\r\n");
            continue;
        }
        const uint8_t *m = v.mac, *md = v.onu_model;
        // Ids are 0-based inside and shown from 1. The precisions .8 and .16 stop the reads at
        // those lengths even if a version string fills its field without a terminator.
        cli_out(cli, "%-3d %02X%02X.%02X%02X.%02X%02X %-8s 0x%02x%02x%02x%02x %-8.8s %-10.16s\r\n",
                onu + 1, m[0], m[1], m[2], m[3], m[4], m[5], vendor_cell(v.vendor_id).c_str(),
                md[0], md[1], md[2], md[3], v.hw_version, v.sw_version);
    }
    cli_out(cli, "%s", counted ? kRuleU : kNoOnt);
    return 0;
}

// Detailed form of one row of the version list. Here any non-zero result, offline included, prints
// its text in place of the table and still returns 0.
int vty_epon_show_ont_version(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    if (!lookup(cli, argv[0], port)) return 1;
    const uint8_t onu = onuvty::onu_of(argv[1]);
    onu_ver_info v{};
    uint32_t rc = qel_epon_onucfg_onu_ver_info_get(onuvty::kSlot, port, onu, &v);
    if (rc != 0) {
        cli_out(cli, "%s", text_of(rc));
        return 0;
    }
    const uint8_t *vd = v.vendor_id, *md = v.onu_model, *m = v.mac;
    cli_out(cli, "%s", kRuleS);
    cli_out(cli, "  Port                       : %s\r\n", argv[0]);
    cli_out(cli, "  ONT-ID                     : %d\r\n", onu + 1);
    // The same three cases as vendor_cell, with the tests in a different order: four printable
    // bytes are shown twice, as in "ABCD(ABCD)", a shorter zero-ended id as text, and the rest as
    // hex.
    if (all_printable(vd))
        cli_out(cli, "  Vendor-ID                  : %c%c%c%c(%c%c%c%c)\r\n", vd[0], vd[1], vd[2],
                vd[3], vd[0], vd[1], vd[2], vd[3]);
    else if (printable(vd[0]) && (!vd[1] || !vd[2] || !vd[3]))
        cli_out(cli, "  Vendor-ID                  : %s\r\n", bytes_text(vd).c_str());
    else
        cli_out(cli, "  Vendor-ID                  : 0x%02x%02x%02x%02x\r\n", vd[0], vd[1], vd[2],
                vd[3]);
    // The version byte holds major and minor in its high and low halves: 0x21 prints as CTC2.1.
    cli_out(cli, "  OUI Version                : CTC%x.%x\r\n", v.ctc_ver >> 4, v.ctc_ver & 0xf);
    if (all_printable(md))
        cli_out(cli, "  ONT model                  : %c%c%c%c(0x%02x%02x%02x%02x)\r\n", md[0],
                md[1], md[2], md[3], md[0], md[1], md[2], md[3]);
    else
        cli_out(cli, "  ONT model                  : 0x%02x%02x%02x%02x\r\n", md[0], md[1], md[2],
                md[3]);
    char ext[33] = {};
    // A failed read costs only this line, not the whole show. The buffer has 33 bytes, and the
    // last is zeroed afterwards so that a name of 32 characters still ends.
    if (qel_epon_onucfg_onu_ext_model_get(onuvty::kSlot, port, onu, ext) != 0) strcpy(ext, "--");
    ext[32] = 0;
    cli_out(cli, "  Extended model             : %s\r\n", ext);
    cli_out(cli, "  ONT mac address            : %02X%02X.%02X%02X.%02X%02X\r\n", m[0], m[1], m[2],
            m[3], m[4], m[5]);
    cli_out(cli, "  ONT hardware version       : %.8s\r\n", v.hw_version);
    cli_out(cli, "  ONT software version       : %.16s\r\n", v.sw_version);
    const uint8_t *cv = v.chip_vendor_id;
    if (printable(cv[0]) && printable(cv[1]))
        cli_out(cli, "  ONT chipset vendor ID      : %c%c\r\n", cv[0], cv[1]);
    else
        cli_out(cli, "  ONT chipset vendor ID      : %02x%02x\r\n", cv[0], cv[1]);
    cli_out(cli, "  ONT chipset model          : %02x%02x\r\n", v.chip_model[0], v.chip_model[1]);
    cli_out(cli, "  ONT chipset revision       : %02x\r\n", v.chip_revision);
    cli_out(cli, "  ONT chipset version/date   : %02d.%02d.%02d\r\n", v.chip_date[0],
            v.chip_date[1], v.chip_date[2]);
    cli_out(cli, "  ONT firmware version       : ");
    // Read as unsigned because a signed char of 0x80 or above would be sign-extended and print as
    // eight hex digits instead of two.
    const auto *fw = reinterpret_cast<const uint8_t *>(v.fw_version);
    // Stops at the first zero byte or at the end of the field. Only the first byte carries the
    // prefix, so 01 02 00 prints as 0x0102, and a leading zero leaves the value blank.
    for (size_t i = 0; i < sizeof v.fw_version && fw[i]; i++)
        cli_out(cli, i == 0 ? "0x%02x" : "%02x", fw[i]);
    cli_out(cli, "\r\n");
    cli_out(cli, "%s", kRuleS);
    return 0;
}

// Shows the profile side of what match_state compares, read through the same port_cap.
int vty_epon_show_ont_config_capability(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    if (!lookup(cli, argv[0], port)) return 1;
    const uint8_t onu = onuvty::onu_of(argv[1]);
    onu_port_cap c{};
    uint32_t rc = port_cap(port, onu, c);
    if (rc != 0) {
        cli_out(cli, "%s", text_of(rc));
        return 0;
    }
    cli_out(cli, "%s", kRuleS);
    cli_out(cli, "  Port                           : %s\r\n", argv[0]);
    cli_out(cli, "  ONT-ID                         : %d\r\n", onu + 1);
    const struct {
        const char *label;
        uint8_t adaptive, count;
    } rows[] = {{"  Number of ETH ports            : ", c.eth_adaptive, c.eth_num},
                {"  Number of POTS ports           : ", c.pots_adaptive, c.pots_num},
                {"  Number of CATV ports           : ", c.catv_adaptive, c.catv_num}};
    for (const auto &r : rows) {
        // With the adaptive flag set the count plays no part in matching, so the word replaces it.
        if (r.adaptive)
            cli_out(cli, "%sadaptive\r\n", r.label);
        else
            cli_out(cli, "%s%d\r\n", r.label, r.count);
    }
    cli_out(cli, "%s", kRuleS);
    return 0;
}

// Shows the reported side, from the same query match_state uses, together with fields that take no
// part in the match.
int vty_epon_show_ont_capability(cli_context *cli, int, char **argv) {
    uint8_t port = 0;
    if (!lookup(cli, argv[0], port)) return 1;
    const uint8_t onu = onuvty::onu_of(argv[1]);
    onu_reported_cap r{};
    uint32_t rc = qel_epon_onucfg_onu_cap_get(onuvty::kSlot, port, onu, &r);
    if (rc != 0) {
        cli_out(cli, "%s", text_of(rc));
        return 0;
    }
    // Indexed by the reported type, 0 to 8, with the same grouping as type_word but no padding.
    // The check against 9 below must follow the length of this table.
    static const char *const kType[] = {"SFU", "HGU", "SBU", "MDU", "MDU",
                                        "MDU", "MDU", "MDU", "MTU"};
    cli_out(cli, "%s", kRuleS);
    cli_out(cli, "  Port                           : %s\r\n", argv[0]);
    cli_out(cli, "  ONT-ID                         : %d\r\n", onu + 1);
    cli_out(cli, "  Type                           : %s\r\n",
            r.onu_type < 9 ? kType[r.onu_type] : "unknown");
    // A constant, not something the ONU reported.
    cli_out(cli, "  Number of uplink PON ports     : %d\r\n", 1);
    cli_out(cli, "  Number of ETH ports            : %d(%dFE+%dGE)\r\n", r.fe_num + r.ge_num,
            r.fe_num, r.ge_num);
    cli_out(cli, "  Number of POTS ports           : %d\r\n", r.pots_num);
    cli_out(cli, "  Number of CATV ports           : %d\r\n", r.catv_num);
    cli_out(cli, "  Number of wifi ports           : %d\r\n", r.wlan_num);
    cli_out(cli, "  Number of uplink queues        : %d\r\n", r.us_queues);
    cli_out(cli, "  MAX number of uplink queues    : %d\r\n", r.us_queues_max);
    cli_out(cli, "  Number of downlink queues      : %d\r\n", r.ds_queues);
    cli_out(cli, "  MAX number of downlink queues  : %d\r\n", r.ds_queues_max);
    cli_out(cli, "  Number of LLID                 : %d\r\n", r.llid_num);
    cli_out(cli, "  IPv6 Supported                 : %s\r\n", r.ipv6 ? "support" : "not support");
    cli_out(cli, "  Power supply control           : %s\r\n",
            r.power_ctrl == 1   ? "both TX/RX"
            : r.power_ctrl == 2 ? "TX only"
                                : "not support");
    // Zero and one are shown as words; from 2 upwards the value itself is printed.
    if (r.service_sla == 0)
        cli_out(cli, "  Service SLA                    : -\r\n");
    else if (r.service_sla == 1)
        cli_out(cli, "  Service SLA                    : not support\r\n");
    else
        cli_out(cli, "  Service SLA                    : %d\r\n", r.service_sla);
    // Fast-leave ability: a count, then up to six codes.
    uint32_t abt[7] = {};
    if (qel_epon_onucfg_onu_fastleave_abt_get(onuvty::kSlot, port, onu, abt) != 0) {
        cli_out(cli, "  Fast leave ability             : none\r\n");
    } else {
        // The count comes from the query result, so it is capped at 6 to keep abt[1 + i] within
        // the seven elements. A count of 0 prints no line.
        const uint32_t count = abt[0] < 6 ? abt[0] : 6;
        for (uint32_t i = 0; i < count; i++) {
            // A code outside the cases below keeps this empty word, and its line is still printed.
            const char *word = "";
            switch (abt[1 + i]) {
            case 0: word = "non-fast-leave in snooping mode"; break;
            case 1: word = "fast-leave in snooping mode"; break;
            case 2: word = "non-fast-leave in MLD snooping mode"; break;
            case 3: word = "fast-leave in MLD snooping mode"; break;
            case 16: word = "non-fast-leave in CTC mode"; break;
            case 17: word = "fast-leave in CTC mode"; break;
            default: break;
            }
            // Only the first entry carries the label; later ones are indented by the same 35
            // columns so the words line up.
            cli_out(cli, "%s%s\r\n",
                    i == 0 ? "  Fast leave ability             : "
                           : "                                   ",
                    word);
        }
    }
    cli_out(cli, "%s", kRuleS);
    return 0;
}

} // extern "C"
