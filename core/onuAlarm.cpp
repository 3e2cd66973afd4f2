// ONU alarm and event processing: the driver's handler posts each report to the alarm queue;
// onu_extra runs Onu_Alarm_Adepter on it, which writes the log lines, calls the reporters of the
// catalogue and does the side actions.
#include "core/onuAlarm.h"
#include "core/eponAlarm.h"
#include "core/eponDevError.h"
#include "core/log.h"
#include "core/ponDaemon.h"
#include "core/utilities.h"
#include "driver/eponDrv.h"
#include "driver/hwAdapter.h"
#include "onu/onucfg.h"
#include "platform/lyr/lyr_sys.h"
#include "pon/onura.h"
#include "pon/poncfg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Highest PON index, counted from 0, so the range checks compare with greater-than. Together with
// kMaxOnu it bounds the index into p_alarm_status: the last mark is 7 * 64 + 63 = 511.
constexpr uint32_t kMaxPon = 7;
constexpr uint32_t kMaxOnu = 63;
// Stands for no particular ONU. It lies above kMaxOnu, so check_onu would refuse it; code that
// uses it sets or tests it directly.
constexpr uint32_t kNoOnu = 255;
// Module number handed to qellog. That interface writes nothing in this system, so a refused
// parameter shows only in the return value of the function that refused it.
constexpr uint32_t kQellogModule = 0x800;

bool alarm_debug() {
    return (pon_debug & PON_DEBUG_ALARM) != 0;
}

// Text of a report's clear flag, and of a reporter's raise flag.
const char *by_clear(uint32_t clear_flag) {
    // Reports from the driver carry a clear flag while the reporters take a raise flag, its
    // inverse. Passing one to the helper meant for the other prints the opposite word.
    return clear_flag ? "clear" : "raise";
}
const char *by_raise(uint32_t raise) {
    return raise ? "raise" : "clear";
}

// A macro, so that __func__ and __LINE__ are those of the place of use. Inside the check helpers
// that is the helper's own name, not the name of the reporter that called it.
#define PARAM_ERROR() qellog(kQellogModule, 0, "[%s:%d] parameter error!", __func__, __LINE__)

// Alarm sources number ports and ONUs from 1 while the code here counts from 0; the slot is passed
// on unchanged. Callers check the ranges first, so the casts to a byte lose nothing.
alarm_source pon_source(uint32_t slot, uint32_t pon) {
    return alarm_source{0, uint8_t(slot), uint8_t(pon + 1), 0, 0, 0, 0, ALARM_SOURCE_PON_PORT};
}
alarm_source onu_source(uint32_t slot, uint32_t pon, uint32_t onu) {
    return alarm_source{0, uint8_t(slot),   uint8_t(pon + 1), uint8_t(onu + 1), 0, 0,
                        0, ALARM_SOURCE_ONU};
}
// For slot 0, pon 0, onu 4 and port 1 the source names PON 1, ONU 5, Ethernet port 2.
alarm_source eth_source(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t port) {
    return alarm_source{
        0, uint8_t(slot),        uint8_t(pon + 1), uint8_t(onu + 1), 0, uint8_t(port + 1),
        0, ALARM_SOURCE_ETH_PORT};
}

// The ONU's MAC address; all zero when the ONU is not in the table.
void onu_mac(uint32_t slot, uint32_t pon, uint32_t onu, uint8_t mac[6]) {
    // The lookup's result is not examined, so info has to start zeroed: an entry that is not
    // filled in then gives a zero address instead of stack contents.
    onu_auth_info info{};
    info.onu_id = uint8_t(onu);
    qel_epon_onura_onu_auth_info_get(slot, pon, &info);
    memcpy(mac, info.mac, 6);
}

// -1 for an object out of range; 1 for a slot other than 0 (after the parameter-error line);
// 0 when the object can be reported.
int check_onu(uint32_t slot, uint32_t pon, uint32_t onu) {
    // The range test comes before the slot test, so an index out of range gives -1 whatever the
    // slot is: slot 1 with pon 9 gives -1, slot 1 with pon 2 gives 1.
    if (pon > kMaxPon || onu > kMaxOnu) return -1;
    if (slot != 0) {
        PARAM_ERROR();
        return 1;
    }
    return 0;
}

int check_pon(uint32_t slot, uint32_t pon) {
    if (pon > kMaxPon) return -1;
    if (slot != 0) {
        PARAM_ERROR();
        return 1;
    }
    return 0;
}

// The port is tested first and has no parameter-error line of its own. The remaining results are
// those of check_onu, including 1 for a slot other than 0.
int check_eth(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t port) {
    if (port >= ONU_ETH_PORT_NUM) return -1;
    return check_onu(slot, pon, onu);
}

// Common path of the per-ONU reporters. The check's 1 for another slot becomes 0 here, so a caller
// sees success although no alarm was sent; only an index out of range comes back as -1. With
// with_mac set, the ONU's six address bytes travel as the additional text.
int report_onu(uint32_t code, uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise,
               bool with_mac) {
    int rc = check_onu(slot, pon, onu);
    if (rc) return rc < 0 ? -1 : 0;
    alarm_source src = onu_source(slot, pon, onu);
    if (with_mac) {
        uint8_t mac[6];
        onu_mac(slot, pon, onu, mac);
        gax_alarm_additionText(code, raise, &src, mac, sizeof mac);
    } else {
        gax_alarm(code, raise, &src);
    }
    return 0;
}

int report_eth(uint32_t code, uint32_t slot, uint32_t pon, uint32_t onu, uint32_t port,
               uint32_t raise) {
    int rc = check_eth(slot, pon, onu, port);
    if (rc) return rc < 0 ? -1 : 0;
    alarm_source src = eth_source(slot, pon, onu, port);
    gax_alarm(code, raise, &src);
    return 0;
}

// Unlike report_onu and report_eth, an object out of range gives 0 here, after the parameter-error
// line, so callers cannot tell a refused crossing from a sent one. The additional text is a single
// byte holding the item number plus one: item 40 is sent as 41.
int report_crossing(uint32_t code, uint32_t slot, uint32_t pon, uint32_t onu, uint32_t port,
                    uint32_t raise, uint32_t item) {
    if (slot != 0 || pon > kMaxPon || onu > kMaxOnu || port >= ONU_ETH_PORT_NUM) {
        PARAM_ERROR();
        return 0;
    }
    alarm_source src = eth_source(slot, pon, onu, port);
    uint8_t text = uint8_t(item + 1);
    gax_alarm_additionText(code, raise, &src, &text, 1);
    return 0;
}

// A report whose sub-index names no Ethernet port of an ONU comes from a misbehaving ONU: it is
// dropped with a line, at most one a second.
void refuse_eth_port(const onu_queue_msg_body *b) {
    // One limit for all ports and ONUs together, not one for each. With reports at 5000, 5400,
    // 5900 and 6000 ms, the first is logged, the next two are only counted, and the fourth is
    // logged with "2 more". A last_ms of 0 means nothing was logged yet, so the first report
    // always gets its line. The statics have no lock, so calls must not overlap.
    static uint64_t last_ms;
    static unsigned dropped;
    uint64_t now = lyr_now_ms();
    if (last_ms && now - last_ms < 1000) {
        ++dropped;
        return;
    }
    zlog_err(ponm,
             "[OCFG] PON %d ONU %d CTC ALARM 0x%04x: Ethernet port %u out of range, dropped "
             "(%u more since the last such line)",
             b->pon + 1, b->onu_id + 1, b->alarm_id & 0xffff, b->sub_index, dropped);
    last_ms = now;
    dropped = 0;
}

// Ethernet port (0-based) of an Ethernet report, or -1 when the sub-index names none.
int eth_port_of(const onu_queue_msg_body *b) {
    // Only the low byte of the sub-index counts, and it numbers ports from 1. Sub-index 3 gives
    // port 2, and 0 wraps to 255, so one comparison covers both ends of the range.
    uint8_t port = uint8_t(b->sub_index - 1);
    if (port >= ONU_ETH_PORT_NUM) {
        refuse_eth_port(b);
        return -1;
    }
    return port;
}

// Arguments are slot, pon, onu and raise. The shared signature lets reporters stand in tables,
// which the optical processor and the port shutdown rely on.
typedef int (*onu_reporter)(uint32_t, uint32_t, uint32_t, uint32_t);

// Indexed by the distance from the first optical id. Entries 10 to 19 are the warnings for the
// same quantities, in the same order as alarms 0 to 9, so the index modulo 10 names the quantity.
const char *const kOpticalNames[20] = {
    "rx-power-high-alarm",      "rx-power-low-alarm",      "tx-power-high-alarm",
    "tx-power-low-alarm",       "bias-high-alarm",         "bias-low-alarm",
    "voltage-high-alarm",       "voltage-low-alarm",       "temperature-high-alarm",
    "temperature-low-alarm",    "rx-power-high-warning",   "rx-power-low-warning",
    "tx-power-high-warning",    "tx-power-low-warning",    "bias-high-warning",
    "bias-low-warning",         "voltage-high-warning",    "voltage-low-warning",
    "temperature-high-warning", "temperature-low-warning",
};

// Indexed by quantity, so an alarm and its warning share one reporter. The two bias entries are
// null: bias reports get a log line but raise nothing. The order must match the first ten entries
// of kOpticalNames.
const onu_reporter kOpticalReporters[10] = {
    gax_onu_dsReceive_sensitivity_high_alarm,
    gax_onu_dsReceive_sensitivity_low_alarm,
    gax_onu_usReceive_sensitivity_high_alarm,
    gax_onu_usReceive_sensitivity_low_alarm,
    nullptr,
    nullptr,
    gax_onu_vcc_high_alarm,
    gax_onu_vcc_low_alarm,
    gax_onu_temp_high_alarm,
    gax_onu_temp_low_alarm,
};

// Sixteen alarms followed by the sixteen warnings for the same counters, receive at even positions
// and transmit at odd ones. Both the PON and the Ethernet statistics processors index it.
const char *const kStatNames[32] = {
    "rx-dropevents-alarm",   "tx-dropevents-alarm",   "rx-crcerrors-alarm",
    "tx-crcerrors-alarm",    "rx-undersizes-alarm",   "tx-undersizes-alarm",
    "rx-oversizes-alarm",    "tx-oversizes-alarm",    "rx-fragments-alarm",
    "tx-fragments-alarm",    "rx-jabbers-alarm",      "tx-jabbers-alarm",
    "rx-discards-alarm",     "tx-discards-alarm",     "rx-errors-alarm",
    "tx-errors-alarm",       "rx-dropevents-warning", "tx-dropevents-warning",
    "rx-crcerrors-warning",  "tx-crcerrors-warning",  "rx-undersizes-warning",
    "tx-undersizes-warning", "rx-oversizes-warning",  "tx-oversizes-warning",
    "rx-fragments-warning",  "tx-fragments-warning",  "rx-jabbers-warning",
    "tx-jabbers-warning",    "rx-discards-warning",   "tx-discards-warning",
    "rx-errors-warning",     "tx-errors-warning",
};

// Item numbers of the counters in the threshold-crossing reports.
const uint8_t kStatItems[16] = {41, 19, 40, 18, 33, 11, 34, 12, 23, 1, 42, 20, 41, 19, 40, 18};

// High and low alternate, so half the index selects the quantity, and with it the unit in
// Onu_Catv_AlarmProc_Optical. Entries must be kept in pairs.
const char *const kCatvNames[8] = {
    "temperature-high-alarm", "temperature-low-alarm", "rx-power-high-alarm", "rx-power-low-alarm",
    "tx-voltage-high-alarm",  "tx-voltage-low-alarm",  "voltage-high-alarm",  "voltage-low-alarm",
};

// Indexed directly by the reported value. Entry 0 is null and must never reach a format string;
// the processor refuses values outside 1 to 7 before it looks here.
const char *const kWifiStates[8] = {
    nullptr,
    "update success",
    "update fail",
    "ftp invalid",
    "ftp download fail",
    "ftp write fail",
    "crc fail",
    "update success but version is lower",
};

// The MAC address of a MAC authentication failure: the value's four bytes, then the low 16 bits
// of the sub-index, most significant first.
void report_mac(const onu_queue_msg_body *b, uint8_t mac[6]) {
    // Value 0x00112233 with sub-index 0x4455 gives 00:11:22:33:44:55. In this report the sub-index
    // is part of an address, so it must not be put through eth_port_of.
    mac[0] = uint8_t(b->value >> 24);
    mac[1] = uint8_t(b->value >> 16);
    mac[2] = uint8_t(b->value >> 8);
    mac[3] = uint8_t(b->value);
    mac[4] = uint8_t(b->sub_index >> 8);
    mac[5] = uint8_t(b->sub_index);
}

} // namespace

extern "C" {

// One byte for each ONU at pon * 64 + onu, holding the last raise flag given to
// gax_onu_power_down_alarm: PON index 2, ONU index 5 is byte 133. It is null until initialisation,
// so users test it first.
uint8_t *p_alarm_status;

int qel_epon_onu_alarm_init(void) {
    // A repeated call keeps the existing buffer and its marks. If registering the handler below
    // fails, the buffer stays allocated and the next call only has to try the registration again.
    if (!p_alarm_status) p_alarm_status = static_cast<uint8_t *>(calloc(ONU_ALARM_STATUS_SIZE, 1));
    if (!p_alarm_status) return -1;
    if (qel_epon_hw_assign_msg_handle(nullptr, gax_onu_send_alarm_msg, PON_MSG_TYPE_ALARM,
                                      p_alarm_status) != 0) {
        zlog_err(ponm, "PonHwAdapterAssignMsgHandle is not ok!");
        return -1;
    }
    return 0;
}

// Runs in the driver's callback, so it only packs the report and posts it; logging, lookups and
// reporters are left to the thread that takes it from the queue. It returns 0 whether or not the
// queue kept the message.
uint32_t gax_onu_send_alarm_msg(uint32_t port_id, uint32_t onu_id, uint32_t alarm_id,
                                uint32_t clear_flag, uint32_t sub_index, uint32_t value) {
    onu_queue_msg msg;
    // Fields that are not assigned below then read as zero for whoever takes the message.
    memset(&msg, 0, sizeof msg);
    msg.mtype = 1;
    msg.body.kind = ONU_QUEUE_MSG_ALARM;
    msg.body.slot = PORT_ID_TO_SLOT_ID(port_id);
    msg.body.pon = PORT_ID_TO_SLOT_PORT(port_id);
    msg.body.onu_id = uint8_t(onu_id);
    msg.body.clear_flag = uint8_t(clear_flag);
    msg.body.sub_index = sub_index;
    msg.body.value = value;
    msg.body.alarm_id = alarm_id;
    // A full queue drops the least important report first, never an online or offline event;
    // the queue counts and logs what it dropped.
    gax_onu_extra_rx_handle_ranked(&msg, gax_onu_alarm_rank(alarm_id));
    return 0;
}

// The rank has to follow what Onu_Alarm_Adepter does with the id. An id newly handled there but
// not added here falls to the debug rank, and its reports then count as unimportant when the queue
// is full.
uint8_t gax_onu_alarm_rank(uint32_t alarm_id) {
    const uint32_t id = alarm_id;
    // The first range spans the optical and PON statistics ids, and the last runs from the first
    // CATV id through the WiFi upgrade id, so both depend on the order of those constants. The gap
    // id is left out, as in the dispatcher, and ends in the default case.
    if ((id >= ONU_ALARM_CTC_OPTICAL_FIRST && id <= ONU_ALARM_CTC_PONSTAT_LAST) ||
        (id >= ONU_ALARM_CTC_ETHSTAT_FIRST && id <= ONU_ALARM_CTC_ETHSTAT_LAST &&
         id != ONU_ALARM_CTC_ETHSTAT_GAP) ||
        (id >= ONU_ALARM_CTC_CATV_FIRST && id <= ONU_ALARM_CTC_WIFI_UPGRADE))
        return ONU_QUEUE_RANK_DEFAULT; // logged at error level
    switch (id) {
    case ONU_ALARM_ONLINE:
    case ONU_ALARM_OFFLINE:
    case ONU_ALARM_REGISTERED:
    case ONU_ALARM_DEREGISTERED: return ONU_QUEUE_RANK_KEEP;
    // These do more than write a line: for example, a loopback can deactivate and blacklist an
    // ONU, a shutdown clears the port's outstanding alarms, and a dying gasp sets the power-down
    // mark.
    case ONU_ALARM_DYING_GASP:
    case ONU_ALARM_PON_LOS:
    case ONU_ALARM_PON_LOS_CLEAR:
    case ONU_ALARM_PON_SHUTDOWN:
    case ONU_ALARM_CTC_ETH_LOOPBACK:
    case ONU_ALARM_MAC_AUTH_FAIL:
    case ONU_ALARM_ROGUE_ONU:
    case ONU_ALARM_LLID_EXCEEDED: return ONU_QUEUE_RANK_ACTION;
    case ONU_ALARM_CTC_ETH_AUTONEG:
    case ONU_ALARM_CTC_ETH_LOS:
    case ONU_ALARM_OAM_TIMEOUT:
    case ONU_ALARM_CRITICAL_EVENT: return ONU_QUEUE_RANK_DEFAULT;
    default: return ONU_QUEUE_RANK_DEBUG; // upgrade results, no-ops, unknown ids: debug lines
    }
}

/* ---- Reporters ------------------------------------------------------------------------- */

int gax_onu_dsReceive_sensitivity_high_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                             uint32_t raise) {
    // The optical power, supply voltage and temperature reporters attach the ONU's address. The ds
    // pair carries the receive-power codes and the us pair the transmit-power codes.
    return report_onu(GAX_ALARM_ONU_RX_POWER_HIGH, slot, pon, onu, raise, true);
}
int gax_onu_dsReceive_sensitivity_low_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                            uint32_t raise) {
    return report_onu(GAX_ALARM_ONU_RX_POWER_LOW, slot, pon, onu, raise, true);
}
int gax_onu_usReceive_sensitivity_high_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                             uint32_t raise) {
    return report_onu(GAX_ALARM_ONU_TX_POWER_HIGH, slot, pon, onu, raise, true);
}
int gax_onu_usReceive_sensitivity_low_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                            uint32_t raise) {
    return report_onu(GAX_ALARM_ONU_TX_POWER_LOW, slot, pon, onu, raise, true);
}
int gax_onu_vcc_high_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise) {
    return report_onu(GAX_ALARM_ONU_VCC_HIGH, slot, pon, onu, raise, true);
}
int gax_onu_vcc_low_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise) {
    return report_onu(GAX_ALARM_ONU_VCC_LOW, slot, pon, onu, raise, true);
}
int gax_onu_temp_high_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise) {
    return report_onu(GAX_ALARM_ONU_TEMP_HIGH, slot, pon, onu, raise, true);
}
int gax_onu_temp_low_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise) {
    return report_onu(GAX_ALARM_ONU_TEMP_LOW, slot, pon, onu, raise, true);
}
int gax_onu_criticalEvent_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise) {
    // From here on the reporters built on report_onu send no address; the source alone identifies
    // the ONU.
    return report_onu(GAX_ALARM_ONU_CRITICAL_EVENT, slot, pon, onu, raise, false);
}
int gax_onu_oam_response_timeout_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise) {
    return report_onu(GAX_ALARM_ONU_OAM_TIMEOUT, slot, pon, onu, raise, false);
}
int gax_downStreamBER_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise) {
    return report_onu(GAX_ALARM_ONU_DS_BER, slot, pon, onu, raise, false);
}
int gax_downStreamFER_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise) {
    return report_onu(GAX_ALARM_ONU_DS_FER, slot, pon, onu, raise, false);
}
int gax_upStreamBER_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise) {
    return report_onu(GAX_ALARM_ONU_US_BER, slot, pon, onu, raise, false);
}
int gax_upStreamFER_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise) {
    return report_onu(GAX_ALARM_ONU_US_FER, slot, pon, onu, raise, false);
}

int gax_onu_power_down_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise) {
    int rc = check_onu(slot, pon, onu);
    if (rc) return rc < 0 ? -1 : 0;
    // Checked first: the marks cover the eight PON ports of slot 0 only.
    if (p_alarm_status) p_alarm_status[pon * 64 + onu] = uint8_t(raise);
    alarm_source src = onu_source(slot, pon, onu);
    gax_alarm(GAX_ALARM_ONU_POWER_DOWN, raise, &src);
    return 0;
}

int gax_onu_optical_down_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise) {
    // A result of 0 also covers a slot other than 0, for which no alarm was sent, so the debug
    // line below shows that the call was accepted rather than that an alarm went out.
    int rc = report_onu(GAX_ALARM_ONU_OPTICAL_DOWN, slot, pon, onu, raise, false);
    if (rc == 0 && alarm_debug())
        zlog_debug(ponm, "[OCFG] PON %d ONU %d optical down alarm %s!\r\n", pon + 1, onu + 1,
                   by_raise(raise));
    return rc;
}

int gax_onu_macAuth_fail_alarm(uint32_t slot, uint32_t pon, uint32_t raise, const uint8_t *mac) {
    if (!mac) return -1;
    int rc = check_pon(slot, pon);
    if (rc) return rc < 0 ? -1 : 0;
    // Built as an ONU source so that the type is right, then the number is replaced. Without that,
    // index 0 would blame ONU 1 for the failure; the device is identified by the address in the
    // text instead.
    alarm_source src = onu_source(slot, pon, 0);
    src.onu = kNoOnu;
    gax_alarm_additionText(GAX_ALARM_ONU_MAC_AUTH_FAIL, raise, &src, mac, 6);
    return 0;
}

int gax_onu_eth_operation_disable_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t port,
                                        uint32_t raise) {
    return report_eth(GAX_ALARM_ETH_LINK_DOWN, slot, pon, onu, port, raise);
}

int gax_onu_eth_autoNegotiationFailure_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                             uint32_t port, uint32_t raise) {
    return report_eth(GAX_ALARM_ETH_AUTONEG_FAIL, slot, pon, onu, port, raise);
}

int gax_onu_eth_loopback_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t port,
                               uint32_t raise) {
    // Only an index out of range stops here. The alarm is sent before the ring check, so a failure
    // in the steps that follow cannot suppress it.
    if (report_eth(GAX_ALARM_ETH_LOOPBACK, slot, pon, onu, port, raise) < 0) return -1;

    // Ring check: a looped ONU with auto-deactivation on is shut out of the port.
    uint8_t on = 0;
    // The setting is read for a clear as well, so a failed read is logged in both cases. Nothing
    // is deactivated on a clear, and a clear does not undo an earlier deactivation or
    // blacklisting.
    uint32_t rc = qel_epon_onucfg_ring_deactivate_get_config(slot, pon, onu, &on);
    if (rc == 0 && raise == 1 && on == 1) {
        // Each step runs only when the one before succeeded. The address is fetched first because
        // the blacklist is keyed by it. Nothing is rolled back: if blacklisting fails, the ONU
        // stays deactivated.
        onu_auth_info info{};
        info.onu_id = uint8_t(onu);
        rc = qel_epon_onura_onu_auth_info_get(slot, pon, &info);
        if (rc == 0) rc = qel_epon_onura_onu_auth_deactive_set(slot, pon, onu, 1);
        if (rc == 0) rc = qel_epon_onura_blacklist_add(slot, pon, info.mac);
    }
    // Failures of the ring check are only logged. The result stays 0 because the loopback report
    // itself was handled.
    if (rc != 0) zlog_debug(ponm, "[OCFG] %s", gax_gpon_errorcode_print(rc));
    return 0;
}

int gax_onu_eth_stats_threshold_upper_crossed_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                                    uint32_t port, uint32_t raise, uint32_t item) {
    return report_crossing(GAX_ALARM_ETH_STAT_UPPER, slot, pon, onu, port, raise, item);
}

int gax_onu_eth_stats_threshold_lower_crossed_alarm(uint32_t slot, uint32_t pon, uint32_t onu,
                                                    uint32_t port, uint32_t raise, uint32_t item) {
    return report_crossing(GAX_ALARM_ETH_STAT_LOWER, slot, pon, onu, port, raise, item);
}

int qel_pon_los_alarm(uint32_t slot, uint32_t pon, uint32_t raise) {
    int rc = check_pon(slot, pon);
    if (rc) return rc < 0 ? -1 : 0;
    alarm_source src = pon_source(slot, pon);
    // With customer code 3, loss of signal is sent as one of two separate events, which take no
    // raise flag; otherwise one alarm code is raised and cleared.
    if (gax_customer_code == 3)
        gax_event(raise ? GAX_EVENT_PON_LOS_RAISE : GAX_EVENT_PON_LOS_CLEAR, &src);
    else
        gax_alarm(GAX_ALARM_PON_LOS, raise, &src);
    return 0;
}

int qel_pon_optical_module_faulty_alarm(uint32_t slot, uint32_t pon, uint32_t raise) {
    int rc = check_pon(slot, pon);
    if (rc) return rc < 0 ? -1 : 0;
    alarm_source src = pon_source(slot, pon);
    gax_alarm(GAX_ALARM_PON_OPTICAL_FAULTY, raise, &src);
    return 0;
}

int qel_pon_operation_disable_alarm(uint32_t slot, uint32_t pon, uint32_t raise) {
    int rc = check_pon(slot, pon);
    if (rc < 0) return -1;
    // A slot other than 0 skips the report but does not return, unlike in the neighbouring
    // reporters. The links-exceeded call below then makes its own slot check and sends nothing
    // either.
    if (rc == 0) {
        alarm_source src = pon_source(slot, pon);
        if (gax_customer_code == 3)
            gax_event(raise ? GAX_EVENT_PON_LINK_DOWN : GAX_EVENT_PON_LINK_UP, &src);
        else
            gax_alarm(GAX_ALARM_PON_LINK_DOWN, raise, &src);
    }
    // When the link goes down, an outstanding too-many-links alarm is withdrawn with it. Link up
    // leaves that alarm alone.
    if (raise) gax_num_of_links_exceeded_alarm(slot, pon, 0);
    return 0;
}

int gax_num_of_links_exceeded_alarm(uint32_t slot, uint32_t pon, uint32_t raise) {
    if (pon > kMaxPon) return -1;
    // Debug output for this alarm is switched per port in the driver, not by alarm_debug. It comes
    // before the slot check, so the line can appear for a slot that is then refused.
    if (qel_epon_drv_debug_info_check(DRV_DEBUG_PON, slot, pon, 0))
        zlog_debug(ponm, "[OCFG] PON %d links exceeded alarm %s!\r\n", pon + 1, by_raise(raise));
    // The index was already checked above, so a nonzero result can only mean another slot here.
    if (check_pon(slot, pon)) return 0;
    alarm_source src = pon_source(slot, pon);
    gax_alarm(GAX_ALARM_PON_LLID_EXCEEDED, raise, &src);
    return 0;
}

int qel_pon_long_emit_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t raise) {
    if (pon > kMaxPon) return -1;
    uint8_t mac[6] = {0};
    if (raise && onu != kNoOnu) {
        // The lookup's result is not examined. Because info starts zeroed, an entry that is not
        // filled in reads as offline, and the raise is refused with -1 just like that of an ONU
        // that has left.
        onu_auth_info info{};
        info.onu_id = uint8_t(onu);
        qel_epon_onura_onu_auth_info_get(slot, pon, &info);
        if (!info.online) return -1;
        memcpy(mac, info.mac, sizeof mac);
    }
    static const uint8_t kZero[6] = {0};
    // The alarm goes out only with a nonzero address, since its source names just the port and the
    // address in the text is what points to the ONU.
    if (memcmp(mac, kZero, sizeof mac) == 0) return -1;
    if (check_pon(slot, pon)) return 0;
    alarm_source src = pon_source(slot, pon);
    gax_alarm_additionText(GAX_ALARM_PON_LONG_EMIT, raise, &src, mac, sizeof mac);
    zlog_warn(ponm, "\r\npon%d onu %d %02x%02x.%02x%02x.%02x%02x anti rogue! ", pon + 1, onu + 1,
              mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return 0;
}

int qel_pon_admin_disable_alarm(uint32_t slot, uint32_t pon) {
    if (pon > kMaxPon) return -1;
    // Left out for customer code 3, where a raise flag of 0 would send the link-up event for a
    // port that is being shut down.
    if (gax_customer_code != 3) qel_pon_operation_disable_alarm(slot, pon, 0);
    gax_num_of_links_exceeded_alarm(slot, pon, 0);

    // Per-ONU alarms that end with the port; one that must not outlive a shutdown needs an entry
    // here. The power-down entry also resets the ONU's byte in p_alarm_status.
    static const onu_reporter kCleared[] = {
        gax_onu_criticalEvent_alarm,
        gax_onu_oam_response_timeout_alarm,
        gax_onu_usReceive_sensitivity_low_alarm,
        gax_onu_usReceive_sensitivity_high_alarm,
        gax_onu_dsReceive_sensitivity_low_alarm,
        gax_onu_dsReceive_sensitivity_high_alarm,
        gax_onu_power_down_alarm,
        gax_downStreamBER_alarm,
        gax_downStreamFER_alarm,
        gax_upStreamBER_alarm,
        gax_upStreamFER_alarm,
    };
    // Every index is cleared whether or not an ONU is there or an alarm was raised, so one
    // shutdown makes 64 * 11 = 704 calls through the table alone, besides those for Ethernet ports
    // and addresses. Results are ignored, so one refusal does not stop the rest.
    for (uint32_t i = 0; i <= kMaxOnu; ++i) {
        // MAC authentication failures are identified by address, not by ONU number, so they can
        // only be cleared for addresses that can still be found: here the discovered ONUs, and
        // after the loop the blacklisted ones.
        onu_autofind_info found{};
        found.llid = uint8_t(i);
        if (qel_epon_onura_autofind_get_by_llid(slot, pon, &found) == 0)
            gax_onu_macAuth_fail_alarm(slot, pon, 0, found.mac);
        for (onu_reporter clear : kCleared) clear(slot, pon, i, 0);
        // Zeroed beforehand because the result is not checked: if the capabilities are not filled
        // in, eth_num is 0 and the port loop does nothing.
        onu_port_cap cap{};
        qel_epon_onucfg_onu_config_cap_get(slot, pon, i, &cap);
        for (uint32_t p = 0; p < cap.eth_num; ++p) {
            gax_onu_eth_operation_disable_alarm(slot, pon, i, p, 0);
            gax_onu_eth_loopback_alarm(slot, pon, i, p, 0);
            gax_onu_eth_autoNegotiationFailure_alarm(slot, pon, i, p, 0);
        }
    }

    blacklist_entry entry{};
    // The cursor is raised past the entry just handled before each new search, and the first
    // nonzero result ends the walk. Without the increment the same entry could be found again
    // without end.
    for (entry.cursor = 0; qel_epon_onura_blacklist_get_first(slot, pon, &entry) == 0;
         ++entry.cursor)
        gax_onu_macAuth_fail_alarm(slot, pon, 0, entry.mac);
    return 0;
}

// Withdraws the three Ethernet alarms of one port and stops at the first that fails. A bad PON or
// ONU index gives -1, but a bad port index gives 1, because it is noticed only inside the
// reporters.
int gax_onu_eth_admin_disable_alarm(uint32_t slot, uint32_t pon, uint32_t onu, uint32_t port) {
    if (pon > kMaxPon || onu > kMaxOnu) return -1;
    if (gax_onu_eth_operation_disable_alarm(slot, pon, onu, port, 0) != 0) return 1;
    if (gax_onu_eth_loopback_alarm(slot, pon, onu, port, 0) != 0) return 1;
    if (gax_onu_eth_autoNegotiationFailure_alarm(slot, pon, onu, port, 0) != 0) return 1;
    return 0;
}

/* ---- CTC family processors ------------------------------------------------------------- */

int Onu_AlarmProc_Optical(struct onu_queue_msg_body *b) {
    // Checked again although the dispatcher has already chosen by range: the function can be
    // called from elsewhere, and an id below the first would wrap the subtraction into a huge
    // table index.
    if (b->alarm_id < ONU_ALARM_CTC_OPTICAL_FIRST || b->alarm_id > ONU_ALARM_CTC_OPTICAL_LAST)
        return -1;
    uint32_t n = b->alarm_id - ONU_ALARM_CTC_OPTICAL_FIRST; // 0-19; warnings from 10
    uint32_t quantity = n % 10;
    uint32_t raise = b->clear_flag ? 0 : 1;
    // Id offset 13, tx-power-low-warning, gives quantity 3 and so uses the same reporter as offset
    // 3, the matching alarm. The log line still tells the two apart, because it is named by n.
    if (kOpticalReporters[quantity]) kOpticalReporters[quantity](b->slot, b->pon, b->onu_id, raise);

    uint32_t v = b->value;
    char status[32] = "unknown";
    // Zero stays "unknown", above all because the logarithm of 0 has no finite value. Worked
    // readings: optical power 5000 is 10 * log10(0.5), or -3.01 dBm; bias 15000 is 30 mA; voltage
    // 33000 is 3.30 V; temperature 0xF600 is -2560 as a signed 16-bit number, or -10 C.
    if (v != 0) {
        if (quantity < 4)
            snprintf(status, sizeof status, "%3.2f(dBm)", 10 * log10(v / 10000.0));
        else if (quantity < 6)
            snprintf(status, sizeof status, "%3.0f(mA)", v / 500.0);
        else if (quantity < 8)
            snprintf(status, sizeof status, "%1.2f(V)", v / 10000.0);
        else // a signed 16-bit reading: modules also run below 0 degrees
            snprintf(status, sizeof status, "%3.0f(C)", int16_t(v & 0xffff) / 256.0);
    }
    zlog_err(ponm, " [ID:0x%04x]SLOT %d PON %d ONU %d ONT-PON %d [%s] %s, Current status: %s!\r\n",
             b->alarm_id & 0xffff, b->slot, b->pon + 1, b->onu_id + 1, b->sub_index & 0xff,
             kOpticalNames[n], by_clear(b->clear_flag), status);
    return 0;
}

int Onu_AlarmProc_PonStat(struct onu_queue_msg_body *b) {
    if (b->alarm_id < ONU_ALARM_CTC_PONSTAT_FIRST || b->alarm_id > ONU_ALARM_CTC_PONSTAT_LAST)
        return -1;
    // The offset indexes kStatNames directly, so the range accepted above must not grow beyond
    // that table. PON statistics end in the log line; no reporter is called for them.
    uint32_t k = b->alarm_id - ONU_ALARM_CTC_PONSTAT_FIRST;
    zlog_err(ponm,
             " [ID:0x%04x]SLOT %d PON %d ONU %d ONT-PON %d [%s] %s, Current statisitcs: %d!\r\n",
             b->alarm_id & 0xffff, b->slot, b->pon + 1, b->onu_id + 1, b->sub_index & 0xff,
             kStatNames[k], by_clear(b->clear_flag), int32_t(b->value));
    return 0;
}

int Onu_AlarmProc_EthStat(struct onu_queue_msg_body *b) {
    uint32_t id = b->alarm_id;
    if (id < ONU_ALARM_CTC_ETHSTAT_FIRST || id > ONU_ALARM_CTC_ETHSTAT_LAST ||
        id == ONU_ALARM_CTC_ETHSTAT_GAP)
        return -1;
    // One id inside the range belongs to no counter. Ids above it are moved down by one so that
    // the names and thresholds stay contiguous: if the gap sits at offset g, id offset g + 1 gives
    // k = g.
    uint32_t k = id < ONU_ALARM_CTC_ETHSTAT_GAP ? id - ONU_ALARM_CTC_ETHSTAT_FIRST
                                                : id - ONU_ALARM_CTC_ETHSTAT_FIRST - 1;
    // The port has to be valid before it is used to fetch thresholds. A refused sub-index ends the
    // processing without the statistics line; refuse_eth_port accounts for it.
    int port = eth_port_of(b);
    if (port < 0) return -1;

    onu_eth_stat_alarm block;
    // The log line is written even when the thresholds cannot be read, so the block must hold
    // defined contents by then; if left unfilled, it prints a threshold of 0.
    memset(&block, 0, sizeof block);
    uint32_t rc =
        gax_gpon_onucfg_alarm_eth_stat_get(b->slot, b->pon, b->onu_id, uint32_t(port), &block);
    uint32_t t = block.item[k].threshold;
    zlog_err(ponm,
             " [ID:0x%04x]SLOT %d PON %d ONU %d ONT-PORT %d [%s] %s, Current statisitcs: %d, "
             "Threshold: %d!\r\n",
             id & 0xffff, b->slot, b->pon + 1, b->onu_id + 1, b->sub_index & 0xff, kStatNames[k],
             by_clear(b->clear_flag), int32_t(b->value), int32_t(t));
    if (rc != 0) return 0; // no threshold known: no crossing to judge

    uint32_t v = b->value;
    // The table covers the sixteen counters once, so a warning is folded onto its alarm: k = 18,
    // rx-crcerrors-warning, uses entry 2, item 40.
    uint32_t item = kStatItems[k % 16];
    // The report does not say which limit was crossed, so that is judged from the value. With a
    // threshold of 100, a raise at 150 raises the upper crossing and a raise at 40 the lower one;
    // a clear at 60 clears the upper and a clear at 130 the lower. A value equal to the threshold
    // reports neither. The comparison is unsigned, although the log line prints signed numbers.
    if (b->clear_flag == 0) {
        if (v > t)
            gax_onu_eth_stats_threshold_upper_crossed_alarm(b->slot, b->pon, b->onu_id, port, 1,
                                                            item);
        else if (v < t)
            gax_onu_eth_stats_threshold_lower_crossed_alarm(b->slot, b->pon, b->onu_id, port, 1,
                                                            item);
    } else {
        if (v < t)
            gax_onu_eth_stats_threshold_upper_crossed_alarm(b->slot, b->pon, b->onu_id, port, 0,
                                                            item);
        else if (v > t)
            gax_onu_eth_stats_threshold_lower_crossed_alarm(b->slot, b->pon, b->onu_id, port, 0,
                                                            item);
    }
    return 0;
}

int Onu_Catv_AlarmProc_Optical(struct onu_queue_msg_body *b) {
    if (b->alarm_id < ONU_ALARM_CTC_CATV_FIRST || b->alarm_id > ONU_ALARM_CTC_CATV_LAST) return -1;
    uint32_t n = b->alarm_id - ONU_ALARM_CTC_CATV_FIRST;
    static const char *const kUnits[4] = {"C", "dBm", "dBuV", "V"};
    // Readings come in tenths. Temperature and received power can be negative, so the first four
    // are taken as signed: 0xFFFFFFCE is -50 and prints as -5.0. The two voltages are taken as
    // unsigned.
    double v = n < 4 ? int32_t(b->value) / 10.0 : b->value / 10.0;
    char status[32];
    snprintf(status, sizeof status, "%3.1f(%s)", v, kUnits[n / 2]);
    zlog_err(ponm, " [ID:0x%04x]SLOT %d PON %d ONU %d ONT-CATV %d [%s] %s, Current status: %s!\r\n",
             b->alarm_id & 0xffff, b->slot, b->pon + 1, b->onu_id + 1, b->sub_index & 0xff,
             kCatvNames[n], by_clear(b->clear_flag), status);
    return 0;
}

int Onu_Wifi_AlarmProc_Upgrade(struct onu_queue_msg_body *b) {
    // The value test also protects the table lookup below, where entry 0 is null and 7 is the
    // last.
    if (b->alarm_id != ONU_ALARM_CTC_WIFI_UPGRADE || b->value < 1 || b->value > 7) return -1;
    zlog_err(ponm,
             " [ID:0x%04x]SLOT %d PON %d ONU %d ONT-WIFI Upgrade Info, Current status: %s!\r\n",
             b->alarm_id & 0xffff, b->slot, b->pon + 1, b->onu_id + 1, kWifiStates[b->value]);
    return 0;
}

/* ---- Dispatch -------------------------------------------------------------------------- */

int Onu_Alarm_Adepter(struct onu_queue_msg_body *b) {
    // Only the eight PON ports of slot 0 exist; the sum is taken whole so that slots 32, 64 and
    // so on cannot wrap into range.
    if (uint32_t(b->slot) * 8 + b->pon > kMaxPon) return -1;
    const uint32_t id = b->alarm_id;
    // Past the check above the slot can only be 0 and the PON index at most 7. The ONU number is
    // not checked here; the per-ONU reporters of this file refuse one above 63 themselves.
    const uint32_t slot = b->slot, pon = b->pon, onu = b->onu_id;
    const uint32_t raise = b->clear_flag ? 0 : 1;
    const int pon_no = int(pon) + 1, onu_no = int(onu) + 1;
    const char *cr = by_clear(b->clear_flag);
    // Read once so that one report is treated alike throughout. In the branches below it controls
    // debug lines only; alarms, events and side actions do not depend on it.
    const bool debug = alarm_debug();
    const uint32_t variant = gax_customer_code;

    // The families are tested by range before the switch handles single ids. Their return values
    // are dropped, so a report that a processor refuses still counts as handled.
    if (id >= ONU_ALARM_CTC_OPTICAL_FIRST && id <= ONU_ALARM_CTC_OPTICAL_LAST) {
        Onu_AlarmProc_Optical(b);
    } else if (id >= ONU_ALARM_CTC_PONSTAT_FIRST && id <= ONU_ALARM_CTC_PONSTAT_LAST) {
        Onu_AlarmProc_PonStat(b);
    } else if (id >= ONU_ALARM_CTC_ETHSTAT_FIRST && id <= ONU_ALARM_CTC_ETHSTAT_LAST &&
               id != ONU_ALARM_CTC_ETHSTAT_GAP) {
        Onu_AlarmProc_EthStat(b);
    } else if (id >= ONU_ALARM_CTC_CATV_FIRST && id <= ONU_ALARM_CTC_CATV_LAST) {
        Onu_Catv_AlarmProc_Optical(b);
    } else if (id == ONU_ALARM_CTC_WIFI_UPGRADE) {
        Onu_Wifi_AlarmProc_Upgrade(b);
    } else {
        switch (id) {
        case ONU_ALARM_PON_LOS:
        case ONU_ALARM_PON_LOS_CLEAR: {
            // The id itself says whether the signal was lost or came back; the clear flag of the
            // report is not used for this pair.
            uint32_t los = id == ONU_ALARM_PON_LOS ? 1 : 0;
            if (debug) zlog_debug(ponm, "[OCFG] PON %d LOS ALARM %s\n", pon_no, by_raise(los));
            // For customer code 1 the loss is reported as a faulty optical module instead, with
            // the same raise flag.
            if (variant == 1)
                qel_pon_optical_module_faulty_alarm(slot, pon, los);
            else
                qel_pon_los_alarm(slot, pon, los);
            break;
        }
        case ONU_ALARM_DYING_GASP: {
            // Raised whatever the clear flag says. In this file the alarm is withdrawn when the
            // PON port is shut down. The port's dying-gasp setting read below affects only the
            // debug line, not the alarm.
            gax_onu_power_down_alarm(slot, pon, onu, 1);
            uint8_t on = 0;
            qel_epon_poncfg_port_alarm_dg_get(slot * 8 + pon, &on);
            if (on && debug)
                zlog_debug(ponm, "[OCFG] PON %d ONU %d dying gasp!\r\n", pon_no, onu_no);
            break;
        }
        case ONU_ALARM_CTC_ETH_AUTONEG:
        case ONU_ALARM_CTC_ETH_LOS:
        case ONU_ALARM_CTC_ETH_LOOPBACK: {
            // Two numberings are in use: the reporters take the port counted from 0, the log text
            // the number as reported. Sub-index 3 means port 2 for the reporters and "ETH 3" in
            // the line.
            int port = eth_port_of(b);
            if (port < 0) break;
            int eth = int(b->sub_index & 0xff);
            if (id == ONU_ALARM_CTC_ETH_AUTONEG) {
                gax_onu_eth_autoNegotiationFailure_alarm(slot, pon, onu, port, raise);
                if (debug)
                    zlog_debug(ponm, "[OCFG] PON %d ONU %d ETH %d auto-neg failed %s!\r\n", pon_no,
                               onu_no, eth, cr);
            } else if (id == ONU_ALARM_CTC_ETH_LOS) {
                gax_onu_eth_operation_disable_alarm(slot, pon, onu, port, raise);
                if (debug)
                    zlog_debug(ponm, "[OCFG] PON %d ONU %d ETH %d los %s!\r\n", pon_no, onu_no, eth,
                               cr);
            } else {
                gax_onu_eth_loopback_alarm(slot, pon, onu, port, raise);
                if (debug)
                    zlog_err(ponm, "PON %d ONU %d ETH %d loopback %s!\r\n", pon_no, onu_no, eth,
                             cr);
            }
            break;
        }
        case ONU_ALARM_OAM_TIMEOUT:
            // Under any other customer code the report is dropped without a line, even with
            // debugging on.
            if (variant == 1) {
                if (debug)
                    zlog_debug(ponm, "[OCFG] PON %d ONU %d oam response timeout!\r\n", pon_no,
                               onu_no);
                gax_onu_oam_response_timeout_alarm(slot, pon, onu, raise);
            }
            break;
        case ONU_ALARM_FW_UPGRADE_FAIL:
            if (debug) zlog_err(ponm, "PON %d ONU %d FW upgrade failed!\r\n", pon_no, onu_no);
            break;
        case ONU_ALARM_FW_UPGRADE_OK:
            if (debug) zlog_err(ponm, "PON %d ONU %d FW upgrade success!\r\n", pon_no, onu_no);
            break;
        case ONU_ALARM_FW_COMMIT_FAIL:
            if (debug) zlog_err(ponm, "PON %d ONU %d FW commit failed!\r\n", pon_no, onu_no);
            break;
        case ONU_ALARM_MAC_AUTH_FAIL: {
            uint8_t mac[6];
            report_mac(b, mac);
            gax_onu_macAuth_fail_alarm(slot, pon, raise, mac);
            break;
        }
        case ONU_ALARM_ONLINE:
            if (debug) zlog_debug(ponm, "[OCFG] PON %d ONU %d auth success!\r\n", pon_no, onu_no);
            // Online and offline events are sent for every customer code, whereas the registered
            // and deregistered reports below are passed on only for code 4.
            gax_onu_registered_event(slot, pon, onu);
            break;
        case ONU_ALARM_OFFLINE:
            if (debug) zlog_debug(ponm, "[OCFG] PON %d ONU %d leave!\r\n", pon_no, onu_no);
            gax_onu_deregistered_event(slot, pon, onu);
            break;
        case ONU_ALARM_REGISTERED:
            if (variant == 4) {
                if (debug) zlog_debug(ponm, "[OCFG] PON %d ONU %d register!\r\n", pon_no, onu_no);
                gax_onu_registered_event_by_peluna(slot, pon, onu);
            }
            break;
        case ONU_ALARM_DEREGISTERED:
            if (variant == 4) {
                if (debug) zlog_debug(ponm, "[OCFG] PON %d ONU %d deregister!\r\n", pon_no, onu_no);
                gax_onu_deregistered_event_by_peluna(slot, pon, onu);
            }
            break;
        case ONU_ALARM_NOTHING: break;
        // Not an alarm in itself: it withdraws what is still raised on the port and its ONUs,
        // which can take hundreds of reporter calls within this one report.
        case ONU_ALARM_PON_SHUTDOWN: qel_pon_admin_disable_alarm(slot, pon); break;
        case ONU_ALARM_CRITICAL_EVENT: gax_onu_criticalEvent_alarm(slot, pon, onu, raise); break;
        case ONU_ALARM_LLID_EXCEEDED: gax_num_of_links_exceeded_alarm(slot, pon, raise); break;
        case ONU_ALARM_ROGUE_ONU: qel_pon_long_emit_alarm(slot, pon, onu, raise); break;
        case ONU_ALARM_VLAN_POOL_EXHAUST:
            if (debug)
                zlog_debug(ponm, "[OCFG] PON %d ONU %d ETH %d VLAN pool %d exhaust alarm %s!\r\n",
                           pon_no, onu_no, int(b->sub_index & 0xff), int(b->value), cr);
            break;
        default:
            if (!debug) break;
            // A sub-index of all ones means that the report names no sub-object, so the line
            // leaves it out. Otherwise a line is written only for ids whose second byte is 0x01,
            // such as 0x0123, where the sub-index is printed as a PON number; other unknown ids
            // pass silently.
            if (b->sub_index == 0xFFFFFFFFu)
                zlog_debug(ponm, "[OCFG] PON %d ONU %d CTC ALARM 0x%04x %s!\r\n", pon_no, onu_no,
                           id & 0xffff, cr);
            else if (((id >> 8) & 0xff) == 0x01)
                zlog_debug(ponm, "[OCFG] PON %d ONU %d PON %d CTC ALARM 0x%04x %s!\r\n", pon_no,
                           onu_no, int(b->sub_index & 0xff), id & 0xffff, cr);
            break;
        }
    }
    // Unknown ids and refused reports also end here with 0; -1 is kept for a slot and PON that do
    // not exist.
    return 0;
}

} // extern "C"
