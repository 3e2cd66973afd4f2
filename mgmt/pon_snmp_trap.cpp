// The alarm trap: index, the record's fields and the time it was built, under the alarm group.
#include "mgmt/pon_snmp_frame.h"

#include <cstring>
#include <ctime>

extern "C" {

// Sends one alarm as an AgentX trap carrying seven variables, most of them pointing straight into
// the caller's record. The index goes out as the first variable and advances only when
// agentx_trap2 returns 0, so a number whose send failed is used again by the next alarm.
uint32_t alarm_index = 1;

void pon_snmp_trap(const struct pon_snmp_alarm *alarm) {
    if (!alarm) return;
    oid trap_oid[13] = {1, 3, 6, 1, 4, 1, pon_oid[6], 2, 2, 11, 1, 1, 1};
    oid prefix[12] = {1, 3, 6, 1, 4, 1, pon_oid[6], 2, 2, 11, 1, 2};
    static const oid ids[7][1] = {{1}, {2}, {3}, {4}, {5}, {6}, {7}};
    char stamp[32];
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    // The returned length leaves out the terminating null, as an octet string needs.
    size_t stamp_len = strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tmv);
    uint32_t index = alarm_index;
    struct snmp_trap_var vars[7] = {
        {ids[0], 1, ASN_GAUGE, &index, 4},
        {ids[1], 1, ASN_OCTET_STR, alarm->text, strnlen(alarm->text, sizeof alarm->text)},
        {ids[2], 1, ASN_INTEGER, &alarm->alarm_id, 4},
        {ids[3], 1, ASN_INTEGER, &alarm->severity, 4},
        {ids[4], 1, ASN_INTEGER, &alarm->pon, 4},
        {ids[5], 1, ASN_INTEGER, &alarm->onu, 4},
        {ids[6], 1, ASN_OCTET_STR, stamp, stamp_len},
    };
    if (agentx_trap2(pon_lc, trap_oid, 13, prefix, 12, vars, 7) == 0) ++alarm_index;
}

} // extern "C"
