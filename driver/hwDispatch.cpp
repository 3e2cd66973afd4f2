// The adapter's six dispatchers: the checks every identifier of a direction shares, then the
// identifier's case from the case tables.
#include <array>
#include <initializer_list>

#include <stddef.h>

#include "core/ponDaemon.h"
#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/epon_drv_onu_cfg.h"
#include "platform/lyr/frontend_turn.h"
#include "platform/lyr/lyr_sys.h"

namespace {

// What the identifier lists say about each identifier of one table.
enum : uint8_t { HAS_CASE = 1, LIVE = 2, NO_BUF = 4 };

// Runs adapter commands: a request passes the checks shared by its direction and then reaches the
// function registered for its table and identifier. Constant attribute lists, built with this
// template, say which identifiers exist, which need the ONU online and which accept a null buffer;
// the case arrays hold the functions, filled at start-up through the two setters. ONU commands are
// range-checked, turned into a request, given their LLID by lookup and finished by onu_run, while
// OLT commands take the shorter olt_dispatch. An identifier needs both a mark and a function,
// otherwise the answer is APP_NOT_SUPPORT.
template <size_t N> struct cmd_attr {
    // The lists are constexpr, so an identifier of N or more stops the build instead of writing
    // past the array.
    std::array<uint8_t, N> bits{};
    constexpr cmd_attr &mark(std::initializer_list<uint16_t> ids, uint8_t b) {
        // HAS_CASE is always added, so identifiers listed with 0 still count as known; NO_BUF
        // gives 4 | 1 = 5. The OR keeps flags from an earlier listing.
        for (uint16_t id : ids) bits[id] |= static_cast<uint8_t>(b | HAS_CASE);
        return *this;
    }
    // Both ends are included: range(81, 85, 0) marks five identifiers.
    constexpr cmd_attr &range(uint16_t first, uint16_t last, uint8_t b) {
        for (uint16_t id = first; id <= last; id++) bits[id] |= static_cast<uint8_t>(b | HAS_CASE);
        return *this;
    }
};
using olt_attr = cmd_attr<OLT_CMD_NUM>;
using onu_attr = cmd_attr<ONU_CMD_NUM>;

// An identifier absent from its list can be neither registered nor run, so a new command starts
// with an entry here or in the matching list below.
constexpr olt_attr kOltSet =
    olt_attr{}
        .mark({0, 1, 142, 179}, NO_BUF)
        .mark({8,   11,  13,  27,  37,  40,  41,  68,  69,  70,  71,  73,  75,  77,  79,
               86,  88,  90,  92,  93,  94,  96,  97,  126, 128, 129, 130, 132, 134, 136,
               138, 140, 141, 144, 145, 146, 148, 149, 150, 152, 175, 176, 177, 178},
              0)
        .range(81, 85, 0)
        .range(119, 125, 0);

constexpr olt_attr kOltGet =
    olt_attr{}
        .mark({17}, NO_BUF)
        .mark({2,   3,   4,   5,   7,   9,   10,  12,  14,  15,  16,  28,  38,
               39,  59,  72,  74,  76,  78,  80,  87,  89,  91,  95,  127, 131,
               133, 135, 137, 139, 143, 147, 151, 153, 154, 155, 173, 174},
              0)
        .range(104, 118, 0);

constexpr onu_attr kOnuSet =
    onu_attr{}
        .mark({71, 72, 233, 235}, LIVE | NO_BUF)
        .mark({73, 102, 104, 107, 114, 118, 120, 123, 125, 128, 130, 133, 144}, NO_BUF)
        .mark({74, 111, 183, 237, 241, 245, 248, 252, 256, 258, 261, 278, 284, 288, 290}, LIVE)
        .mark({68,  70,  75,  103, 106, 109, 113, 116, 119, 122, 124, 127, 129, 132,
               134, 135, 137, 139, 141, 142, 143, 185, 187, 191, 207, 208, 209, 211,
               212, 213, 215, 217, 219, 274, 275, 276, 277, 279, 283, 285},
              0);

// NO_BUF would have no effect in the two ONU get lists, because their dispatchers refuse a null
// buffer before reading the attributes.
constexpr onu_attr kOnuGet =
    onu_attr{}
        .mark({22,  102, 103, 112, 131, 145, 184, 193, 203, 204, 206, 221, 239, 240, 243, 244,
               247, 250, 251, 253, 260, 262, 263, 264, 265, 266, 268, 269, 286, 287, 289},
              LIVE)
        .mark({3,   69,  105, 108, 110, 115, 117, 121, 126, 136, 138, 140,
               186, 192, 201, 202, 205, 210, 214, 216, 218, 220, 225, 267},
              0);

constexpr onu_attr kOnuPortSet =
    onu_attr{}
        .mark({155, 169}, LIVE | NO_BUF)
        .mark({151, 162, 166, 168, 171, 174, 196}, NO_BUF)
        .mark({227, 229, 231}, LIVE)
        .mark({146, 147, 149, 150, 153, 154, 156, 157, 158, 159, 160, 161,
               164, 167, 170, 173, 194, 195, 197, 222, 280, 281, 282},
              0);

// The identifiers that reported_cap_check handles must stay LIVE, as onu_run calls that check only
// for live commands.
constexpr onu_attr kOnuPortGet =
    onu_attr{}
        .mark({177, 180, 181, 182, 199, 224, 226, 228, 230, 232, 270, 271, 272, 273}, LIVE)
        .mark({148, 163, 165, 172, 175, 198, 200, 223}, 0);

// Indexed by table number, so the order must follow the HW_OLT_ and HW_ONU_ constants; the ONU
// array is indexed after subtracting HW_ONU_GET. The case arrays use the same order.
constexpr const olt_attr *kOltAttr[2] = {&kOltGet, &kOltSet};
constexpr const onu_attr *kOnuAttr[4] = {&kOnuGet, &kOnuSet, &kOnuPortGet, &kOnuPortSet};

// Cases the adapter answers itself.
uint32_t olt_get_by_desc(const hw_olt_req *) {
    return 0xFFFFFFFFu; // finding an ONU by its description is not supported
}
uint32_t olt_set_slot_operate(const hw_olt_req *r) {
    // The slot was derived from the port number, so any port of a slot selects it.
    return qel_epon_drv_db_slot_operate_set(r->slot_id, *static_cast<const uint8_t *>(r->buf));
}
uint32_t olt_set_debug_info(const hw_olt_req *r) {
    return qel_epon_drv_debug_info_set(static_cast<const drv_debug_filter *>(r->buf));
}
uint32_t onu_get_online(const hw_onu_req *r) {
    // The lookup has already answered the question: 0 for an ONU that is online, otherwise the
    // lookup's own error.
    return r->lookup;
}

// Zero-initialised before any constructor runs, so an unregistered command reads as a null pointer
// from the very start.
hw_olt_case olt_case[2][OLT_CMD_NUM] = {};
hw_onu_case onu_case[4][ONU_CMD_NUM] = {};

// Filled before any static initialiser of another file can dispatch: the built-in cases are
// constant data, not start-up work.
struct builtin_cases {
    // Writes the arrays directly; from then on the setters refuse to replace these four.
    builtin_cases() {
        olt_case[HW_OLT_GET][OLT_GET_ONU_BY_DESC] = olt_get_by_desc;
        olt_case[HW_OLT_SET][OLT_SET_SLOT_OPERATE] = olt_set_slot_operate;
        olt_case[HW_OLT_SET][OLT_SET_DEBUG_INFO] = olt_set_debug_info;
        onu_case[HW_ONU_GET - HW_ONU_GET][ONU_GET_ONLINE] = onu_get_online;
    }
} builtin;

uint8_t olt_bits(uint32_t table, uint32_t cmd) {
    // An identifier beyond the table yields 0 and so lacks HAS_CASE. Callers test that bit before
    // indexing the case array, which makes this their bounds check. The table number must already
    // be valid.
    return cmd < OLT_CMD_NUM ? kOltAttr[table]->bits[cmd] : 0;
}
uint8_t onu_bits(uint32_t table, uint32_t cmd) {
    return cmd < ONU_CMD_NUM ? kOnuAttr[table - HW_ONU_GET]->bits[cmd] : 0;
}

uint32_t olt_dispatch(uint32_t table, uint32_t port_id, uint32_t cmd, void *buf) {
    uint8_t bits = olt_bits(table, cmd);
    // Comes before the test for a case, so an unknown identifier gives APP_INVALID_PARAM with a
    // null buffer and APP_NOT_SUPPORT with a real one.
    if (!buf && !(bits & NO_BUF)) return APP_INVALID_PARAM;
    hw_olt_case fn = (bits & HAS_CASE) ? olt_case[table][cmd] : nullptr;
    if (!fn) return APP_NOT_SUPPORT;
    // The port number is not range-checked here, since 255 stands for the whole system; a case
    // that needs a real port has to check it.
    hw_olt_req r{cmd,
                 static_cast<uint8_t>(port_id),
                 PORT_ID_TO_SLOT_ID(port_id),
                 PORT_ID_TO_DEV_ID(port_id),
                 PORT_ID_TO_PON_ID(port_id),
                 buf};
    return fn(&r);
}

// Narrows the ids to bytes, so the caller must have range-checked them first. The zeroed lookup
// field would read as success, so lookup() has to run before onu_run.
hw_onu_req onu_req(uint32_t port_id, uint32_t onu_id, uint32_t uni, uint32_t cmd, void *buf) {
    hw_onu_req r{};
    r.cmd = cmd;
    r.port_id = static_cast<uint8_t>(port_id);
    r.onu_id = static_cast<uint8_t>(onu_id);
    r.uni = static_cast<uint8_t>(uni);
    r.dev_id = PORT_ID_TO_DEV_ID(port_id);
    r.pon_id = PORT_ID_TO_PON_ID(port_id);
    r.llid = EPON_LLID_NONE;
    r.buf = buf;
    return r;
}

void lookup(hw_onu_req &r) {
    // A failure is only recorded. Whether it matters is decided in onu_run, since commands that
    // are not live also work for an ONU that is offline.
    r.lookup = qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(r.port_id, r.onu_id, &r.llid);
}

// Live port reads that depend on what the ONU itself reported: its Ethernet, CATV or POTS port
// counts from its LLID record.
uint32_t reported_cap_check(const hw_onu_req &r) {
    enum { ETH, CATV, POTS, NONE } kind = NONE;
    switch (r.cmd) {
    case 177:
    case 182: kind = ETH; break;
    case 180:
    case 226:
    case 228:
    case 230:
    case 232: kind = CATV; break;
    case 270:
    case 271:
    case 272:
    case 273: kind = POTS; break;
    // Other commands skip the database read.
    default: return 0;
    }
    // Zero-filled, so a count that is not filled in reads as no ports.
    uint8_t cap[32] = {};
    if (uint32_t rc = qel_pon_drv_onu_db_llid_info_tbl_get_cap(r.dev_id, r.pon_id, r.llid, cap))
        return rc;
    // The array holds the part of ctc_onu_base_info that begins at CTC_BASE_INFO_CAP_OFFSET;
    // subtracting it turns a structure offset into an array index, so a field three bytes after
    // that point is cap[3].
    const size_t ge = offsetof(ctc_onu_base_info, ge_num) - CTC_BASE_INFO_CAP_OFFSET;
    const size_t fe = offsetof(ctc_onu_base_info, fe_num) - CTC_BASE_INFO_CAP_OFFSET;
    const size_t pots = offsetof(ctc_onu_base_info, pots_num) - CTC_BASE_INFO_CAP_OFFSET;
    const size_t catv = offsetof(ctc_onu_base_info, catv_num) - CTC_BASE_INFO_CAP_OFFSET;
    // The two counts add up as int and cannot wrap. With one GE and four FE ports, UNI 0 to 4 pass
    // and 5 is refused.
    if (kind == ETH && r.uni >= cap[ge] + cap[fe]) return APP_ONT_ETH_PORT_NOT_EXIST;
    if (kind == CATV && r.uni >= cap[catv]) return APP_ONT_CATV_NOT_EXIST;
    // Asks only for at least one POTS port and does not compare the UNI number.
    if (kind == POTS && cap[pots] == 0) return APP_ONT_VOIP_NOT_EXIST;
    return 0;
}

// The order fixes which error wins: a missing case first, then an ONU that is not online, then the
// live check, which needs the LLID that a successful lookup supplies.
uint32_t onu_run(uint32_t table, const hw_onu_req &r,
                 uint32_t (*live_check)(const hw_onu_req &) = nullptr) {
    uint8_t bits = onu_bits(table, r.cmd);
    hw_onu_case fn = (bits & HAS_CASE) ? onu_case[table - HW_ONU_GET][r.cmd] : nullptr;
    if (!fn) return APP_NOT_SUPPORT;
    if (bits & LIVE) {
        if (r.lookup) return r.lookup; // nothing is sent to an ONU not online
        if (live_check)
            if (uint32_t rc = live_check(r)) return rc;
    }
    return fn(&r);
}

bool onu_in_range(uint32_t port_id, uint32_t onu_id) {
    // Compares the full 32-bit values. Narrowed first, port 256 would become 0 and address another
    // port.
    return port_id < g_drv_dim.auth_port_num && onu_id < g_drv_dim.port_onu_num;
}

// Port checks against the ONU's configured capability, shared by both port directions; the
// ids are checked as the caller gave them, before they are narrowed to bytes.
uint32_t port_cap_check(uint32_t port_id, uint32_t onu_id, uint32_t uni, const hw_onu_req &r,
                        onu_port_cap &cap) {
    if (!onu_in_range(port_id, onu_id)) return APP_INVALID_PARAM;
    // The counts come from the stored configuration, so they are available while the ONU is
    // offline. If they cannot be read, the command ends here with that error.
    if (uint32_t rc = qel_epon_drv_onu_db_onu_cfg_get_cap(r.port_id, r.onu_id, &cap)) return rc;
    // Tested before the Ethernet count so that a CATV command gets the CATV error: with one CATV
    // port, UNI 0 passes and UNI 1 is refused here.
    if (r.cmd == ONU_PORT_SET_CATV_OP_STATE && uni >= cap.catv_num) return APP_ONT_CATV_NOT_EXIST;
    if (uni >= cap.eth_num) return APP_ONT_ETH_PORT_NOT_EXIST;
    return 0;
}

void port_debug_line(const hw_onu_req &r) {
    // An online ONU is traced by its LLID, any other by port and ONU id, each under its own debug
    // filter.
    if (r.lookup == 0) {
        if (qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, r.dev_id, r.pon_id, r.llid))
            zlog_debug(ponm, "[HWAL] llid(%d-%d-%d) onu %d port %d set cmd %d", r.dev_id, r.pon_id,
                       r.llid, r.onu_id, r.uni, static_cast<int>(r.cmd));
    } else if (qel_epon_drv_debug_info_check(DRV_DEBUG_ONU, r.port_id, r.onu_id, 0)) {
        zlog_debug(ponm, "[HWAL] onu(%d-%d) port %d set cmd %d", r.port_id, r.onu_id, r.uni,
                   static_cast<int>(r.cmd));
    }
}

} // namespace

extern "C" {

// A later registration replaces an earlier one, and a null function empties the slot again.
uint32_t qel_epon_hw_olt_case_set(uint32_t table, uint32_t cmd, hw_olt_case fn) {
    // The table is tested first because olt_bits uses it as an array index; the HAS_CASE test then
    // also bounds cmd.
    if (table > HW_OLT_SET || !(olt_bits(table, cmd) & HAS_CASE)) return APP_INVALID_PARAM;
    hw_olt_case &slot = olt_case[table][cmd];
    if (slot == olt_get_by_desc || slot == olt_set_slot_operate || slot == olt_set_debug_info)
        return APP_INVALID_PARAM; // the adapter's own
    slot = fn;
    return 0;
}

uint32_t qel_epon_hw_onu_case_set(uint32_t table, uint32_t cmd, hw_onu_case fn) {
    // The lower limit matters as much as the upper: the values are unsigned, so a table below
    // HW_ONU_GET would wrap to a huge index in the subtraction.
    if (table < HW_ONU_GET || table > HW_ONU_PORT_SET || !(onu_bits(table, cmd) & HAS_CASE))
        return APP_INVALID_PARAM;
    hw_onu_case &slot = onu_case[table - HW_ONU_GET][cmd];
    if (slot == onu_get_online) return APP_INVALID_PARAM; // the adapter's own
    slot = fn;
    return 0;
}

// Null means either an unknown identifier or one whose function is not registered yet.
hw_olt_case qel_epon_hw_olt_case_get(uint32_t table, uint32_t cmd) {
    if (table > HW_OLT_SET || !(olt_bits(table, cmd) & HAS_CASE)) return nullptr;
    return olt_case[table][cmd];
}

hw_onu_case qel_epon_hw_onu_case_get(uint32_t table, uint32_t cmd) {
    if (table < HW_ONU_GET || table > HW_ONU_PORT_SET || !(onu_bits(table, cmd) & HAS_CASE))
        return nullptr;
    return onu_case[table - HW_ONU_GET][cmd];
}

uint32_t qel_epon_hw_olt_get_process(uint32_t port_id, uint32_t cmd, void *buf) {
    return olt_dispatch(HW_OLT_GET, port_id, cmd, buf);
}

uint32_t qel_epon_hw_olt_set_process(uint32_t port_id, uint32_t cmd, void *buf) {
    return olt_dispatch(HW_OLT_SET, port_id, cmd, buf);
}

uint32_t qel_epon_hw_onu_set_process(uint32_t port_id, uint32_t onu_id, uint32_t cmd, void *buf) {
    if (!buf && !(onu_bits(HW_ONU_SET, cmd) & NO_BUF)) return APP_INVALID_PARAM;
    // The statistics period and the laser control of every ONU of a port come with ONU id 255,
    // which they do not use.
    bool whole_port = cmd == ONU_SET_PM_ALL || cmd == ONU_SET_LASER_CONTROL_ALL;
    // Puts 0 in place of the ONU id for the two whole-port commands, so that 255 passes while the
    // port is still checked.
    if (!onu_in_range(port_id, whole_port ? 0 : onu_id)) return APP_INVALID_PARAM;
    hw_onu_req r = onu_req(port_id, onu_id, 0, cmd, buf);
    // The request keeps the caller's id, so for whole-port commands the result describes no single
    // ONU. Marking them LIVE would let a failed lookup stop them.
    lookup(r);
    // Traced before the case runs, so a command that onu_run then refuses still leaves a line.
    if (r.lookup == 0) {
        if (qel_epon_drv_debug_info_check(DRV_DEBUG_LLID, r.dev_id, r.pon_id, r.llid))
            zlog_debug(ponm, "[HWAL] llid(%d-%d-%d) onu %d set cmd %d", r.dev_id, r.pon_id, r.llid,
                       r.onu_id, static_cast<int>(cmd));
    } else if (qel_epon_drv_debug_info_check(DRV_DEBUG_ONU, r.port_id, r.onu_id, 0)) {
        zlog_debug(ponm, "[HWAL] onu(%d-%d) set cmd %d", r.port_id, r.onu_id,
                   static_cast<int>(cmd));
    }
    uint32_t rc = onu_run(HW_ONU_SET, r);
    // Only a successful reset or deregistration delays the return, by 15 ms.
    if (rc == 0 && (cmd == ONU_SET_RESET || cmd == ONU_SET_DEREG)) frontend_turn_sleep_ms(15);
    return rc;
}

uint32_t qel_epon_hw_onu_get_process(uint32_t port_id, uint32_t onu_id, uint32_t cmd, void *buf) {
    if (!buf) return APP_INVALID_PARAM;
    if (!onu_in_range(port_id, onu_id)) return APP_INVALID_PARAM;
    hw_onu_req r = onu_req(port_id, onu_id, 0, cmd, buf);
    lookup(r);
    return onu_run(HW_ONU_GET, r);
}

uint32_t qel_epon_hw_onu_port_set_process(uint32_t port_id, uint32_t onu_id, uint32_t uni,
                                          uint32_t cmd, void *buf) {
    if (!buf && !(onu_bits(HW_ONU_PORT_SET, cmd) & NO_BUF)) return APP_INVALID_PARAM;
    if (!onu_in_range(port_id, onu_id)) return APP_INVALID_PARAM;
    hw_onu_req r = onu_req(port_id, onu_id, uni, cmd, buf);
    onu_port_cap cap{};
    // Runs before the lookup, so a port that does not exist is reported as such even while the ONU
    // is offline.
    if (uint32_t rc = port_cap_check(port_id, onu_id, uni, r, cap)) return rc;
    // Relies on the POTS identifiers being consecutive: one added between these two gets the check
    // by itself, one placed elsewhere does not. With two POTS ports, UNI 0 and 1 pass.
    if (cmd >= ONU_PORT_SET_POTS_ADMIN && cmd <= ONU_PORT_SET_POTS_SIP_USER_PARA &&
        uni >= cap.pots_num)
        return APP_ONT_VOIP_NOT_EXIST;
    lookup(r);
    return onu_run(HW_ONU_PORT_SET, r);
}

uint32_t qel_epon_hw_onu_port_get_process(uint32_t port_id, uint32_t onu_id, uint32_t uni,
                                          uint32_t cmd, void *buf) {
    if (!buf) return APP_INVALID_PARAM;
    if (!onu_in_range(port_id, onu_id)) return APP_INVALID_PARAM;
    hw_onu_req r = onu_req(port_id, onu_id, uni, cmd, buf);
    onu_port_cap cap{};
    // Checks the configured port counts; the counts the ONU itself reported are checked later,
    // inside onu_run, once the LLID is known.
    if (uint32_t rc = port_cap_check(port_id, onu_id, uni, r, cap)) return rc;
    lookup(r);
    uint32_t rc = onu_run(HW_ONU_PORT_GET, r, reported_cap_check);
    // Written after the case has run and whatever its result; rc is kept so that tracing does not
    // alter the answer.
    port_debug_line(r);
    return rc;
}

} // extern "C"
