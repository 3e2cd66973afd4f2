// The alarm and event catalogue and its hooks.
#include "core/eponAlarm.h"
#include "core/utilities.h"

namespace {

// Holds the alarm and event catalogue as data and hands it, together with later reports, to
// whatever hooks are installed. qel_epon_alarm_init registers the entries that depend on
// gax_customer_code first, then the common table, then the links between events and alarms.
// Registrations and reports alike pass through thin wrappers that look up one pointer in
// gax_alarm_hook_table and do nothing when it is null, so hooks must be in place before the init
// call to see the catalogue. A separate linked list of caller-supplied entries can be extended and
// searched by id; it shares nothing with the hooks.
struct AlarmDef {
    uint32_t code;
    const char *raise_text;
    const char *clear_text;
    uint32_t severity;
    // Not unique: 315 and 316 are each used by an ONU entry and an Ethernet port entry, so only
    // the code tells those conditions apart.
    uint32_t report_number;
};

// Shared by the two alternative LOS codes, so the operator text is the same whichever one is
// registered.
const char kLosRaise[] = "Pon los alarm raise";
const char kLosClear[] = "Pon los alarm clear";
// The low and high alarms of one measurement share a recovery text, because both clear into the
// same normal range.
const char kTxRecover[] =
    "the TX output power of the epon optical port recovers to the normal range";
const char kRxRecover[] =
    "the RX received power of the epon optical port recovers to the normal range";
const char kTempRecover[] = "the temperature of the optical module recovers to the normal range";
const char kVccRecover[] = "the voltage of the optical module recovers to the normal range";
const char kStatRecover[] = "The performance statistics value recovers to the normal range";

// Registered in every variant, in this order, after the PON-port entries.
const AlarmDef kCommonAlarms[] = {
    {GAX_ALARM_PON_LLID_EXCEEDED, "The number of register llid is exceeded",
     "The number of register llid recovers to the normal range", 4, 205},
    {GAX_ALARM_PON_LONG_EMIT, "long luminescence", "long luminescence clear", 2, 206},
    {GAX_ALARM_ONU_CRITICAL_EVENT, "onu critical event", "onu critical event clear", 2, 301},
    {GAX_ALARM_ONU_KEY_EXCHANGE, "onu exchange key fails", "onu exchange key fails clear", 4, 302},
    {GAX_ALARM_ONU_OAM_TIMEOUT, "onu oam timeout", "onu oam recovers normal", 1, 303},
    {GAX_ALARM_ONU_MAC_AUTH_FAIL, "onu mac auth fails", "onu mac auth fails recovers", 2, 304},
    {GAX_ALARM_ONU_TX_POWER_LOW,
     "the TX output power of the epon optical port is lower than the lower threshold", kTxRecover,
     3, 305},
    {GAX_ALARM_ONU_TX_POWER_HIGH,
     "the TX output power of the epon optical port is higher than the higher threshold", kTxRecover,
     3, 306},
    {GAX_ALARM_ONU_RX_POWER_LOW,
     "the RX received power of the epon optical port is lower than the lower threshold", kRxRecover,
     3, 307},
    {GAX_ALARM_ONU_RX_POWER_HIGH,
     "the RX received power of the epon optical port is higher than the higher threshold",
     kRxRecover, 3, 308},
    {GAX_ALARM_ONU_POWER_DOWN, "onu power down", "onu power on", 4, 310},
    {GAX_ALARM_ONU_DS_BER, "the downstream BER is higher than threshold",
     "the downstream BER recovers to the normal range", 3, 311},
    {GAX_ALARM_ONU_DS_FER, "the downstream FER is higher than threshold",
     "the downstream FER recovers to the normal range", 3, 312},
    {GAX_ALARM_ONU_US_BER, "the upstream BER is higher than threshold",
     "the upstream BER recovers to the normal range", 3, 313},
    {GAX_ALARM_ONU_US_FER, "the upstream FER is higher than threshold",
     "the upstream FER recovers to the normal range", 3, 314},
    {GAX_ALARM_ONU_STAT_UPPER, "The performance statistics value exceeds the warning threshold",
     kStatRecover, 2, 315},
    {GAX_ALARM_ONU_STAT_LOWER, "The performance statistics value lower than the warning threshold",
     kStatRecover, 2, 316},
    {GAX_ALARM_ONU_TEMP_HIGH,
     "the temperature of the optical module is higher than the higher threshold", kTempRecover, 3,
     317},
    {GAX_ALARM_ONU_TEMP_LOW,
     "the temperature of the optical module is lower than the lower threshold", kTempRecover, 3,
     318},
    {GAX_ALARM_ONU_VCC_HIGH,
     "the voltage of the optical module is higher than the higher threshold", kVccRecover, 3, 319},
    {GAX_ALARM_ONU_VCC_LOW, "the voltage of the optical module is lower than the lower threshold",
     kVccRecover, 3, 320},
    {GAX_ALARM_ONU_OPTICAL_DOWN, "onu optical down", "onu optical on", 4, 321},
    {GAX_ALARM_ETH_LINK_DOWN, "uni link down", "uni link up", 4, 401},
    {GAX_ALARM_ETH_LOOPBACK, "loopback of onu port is detected", "loopback of onu port clear", 3,
     402},
    {GAX_ALARM_ETH_AUTONEG_FAIL, "Onu ethernet port autoNegotiation failure",
     "Onu ethernet port autoNegotiation failure clear", 1, 403},
    {GAX_ALARM_ETH_STAT_UPPER, "The performance statistics upper crossed",
     "The performance statistics upper canceled", 1, 315},
    {GAX_ALARM_ETH_STAT_LOWER, "The performance statistics lower crossed",
     "The performance statistics lower canceled", 1, 316},
};

// Alarms tied to the ONU online event: init registers one correlation for each entry, with the
// event as the recovering side.
const uint32_t kOnlineRecovers[] = {GAX_ALARM_ONU_POWER_DOWN, GAX_ALARM_ONU_OPTICAL_DOWN,
                                    GAX_ALARM_ONU_MAC_AUTH_FAIL};
// The same for the offline event. The two lists have no alarm in common, so each listed alarm is
// tied to just one of the two events.
const uint32_t kOfflineRecovers[] = {GAX_ALARM_ONU_OAM_TIMEOUT,  GAX_ALARM_ONU_DS_BER,
                                     GAX_ALARM_ONU_DS_FER,       GAX_ALARM_ONU_US_BER,
                                     GAX_ALARM_ONU_US_FER,       GAX_ALARM_ETH_LINK_DOWN,
                                     GAX_ALARM_ETH_AUTONEG_FAIL, GAX_ALARM_ETH_LOOPBACK};

} // namespace

extern "C" {

// Static storage starts zeroed, so every hook is null until someone fills the table. The wrappers
// read it without a lock.
struct gax_alarm_hooks gax_alarm_hook_table;
// Newest entry first; null while the list is empty.
struct alarm_event_entry *alarm_event_head;

// The pointer is copied once, so the value tested is the value called. The hook's own result is
// passed back unchanged, and a 0 can therefore also mean that no hook was there.
int gax_alarm_registration_create(uint32_t code, const char *raise_text, const char *clear_text,
                                  uint32_t severity, uint32_t report_number) {
    auto hook = gax_alarm_hook_table.alarm_registration_create;
    return hook ? hook(code, raise_text, clear_text, severity, report_number) : 0;
}

// An event takes a single text, as it has no clear state; otherwise this works like the alarm
// registration.
int gax_event_registration_create(uint32_t code, const char *text, uint32_t severity,
                                  uint32_t report_number) {
    auto hook = gax_alarm_hook_table.event_registration_create;
    return hook ? hook(code, text, severity, report_number) : 0;
}

// The event comes first and the alarm it recovers second. Both are plain uint32_t, so the compiler
// will not notice a swap.
int gax_event_register_correlation_recover(uint32_t event_code, uint32_t alarm_code) {
    auto hook = gax_alarm_hook_table.event_register_correlation_recover;
    return hook ? hook(event_code, alarm_code) : 0;
}

// Both arguments are alarm codes here: the first is the alarm that acts, the second the one
// cleared by it.
int gax_alarm_register_correlation_recover(uint32_t alarm_code, uint32_t cleared_code) {
    auto hook = gax_alarm_hook_table.alarm_register_correlation_recover;
    return hook ? hook(alarm_code, cleared_code) : 0;
}

int gax_alarm_register_subordination_clear(uint32_t alarm_code) {
    auto hook = gax_alarm_hook_table.alarm_register_subordination_clear;
    return hook ? hook(alarm_code) : 0;
}

// Forwards the code, the raise flag and the source pointer as they are; nothing is checked against
// the catalogue or remembered, so repeated raises all reach the hook.
void gax_alarm(uint32_t code, uint32_t raise, const struct alarm_source *src) {
    if (gax_alarm_hook_table.alarm) gax_alarm_hook_table.alarm(code, raise, src);
}

// Uses its own hook, not the plain alarm one: with only the plain hook installed, reports with
// text go nowhere. text is passed with its length, and no terminator is added or looked for.
void gax_alarm_additionText(uint32_t code, uint32_t raise, const struct alarm_source *src,
                            const uint8_t *text, uint32_t len) {
    if (gax_alarm_hook_table.alarm_additionText)
        gax_alarm_hook_table.alarm_additionText(code, raise, src, text, len);
}

void gax_event(uint32_t code, const struct alarm_source *src) {
    if (gax_alarm_hook_table.event) gax_alarm_hook_table.event(code, src);
}

// The event counterpart, again with a separate hook from gax_event.
void gax_event_additionText(uint32_t code, const struct alarm_source *src, const uint8_t *text,
                            uint32_t len) {
    if (gax_alarm_hook_table.event_additionText)
        gax_alarm_hook_table.event_additionText(code, src, text, len);
}

// Results of the registrations are ignored, so a failing one does not stop the rest. Nothing
// guards against a second call, which would send the whole catalogue to the hooks again.
void qel_epon_alarm_init(void) {
    uint32_t c = gax_customer_code;
    // Exactly one LOS alarm, or none: code 1 gets OPTICAL_FAULTY, code 3 gets nothing here because
    // it has LOS events below, and any other value, such as 4, gets PON_LOS. Severity 2 and report
    // number 202 are the same for both.
    if (c == 1)
        gax_alarm_registration_create(GAX_ALARM_PON_OPTICAL_FAULTY, kLosRaise, kLosClear, 2, 202);
    else if (c != 3)
        gax_alarm_registration_create(GAX_ALARM_PON_LOS, kLosRaise, kLosClear, 2, 202);

    c = gax_customer_code;
    // Code 3 reports PON port changes as events. An event cannot be cleared, so each direction
    // needs its own entry: up and down, LOS raise and LOS clear, four in place of the two alarms.
    if (c != 3) {
        gax_alarm_registration_create(GAX_ALARM_PON_LINK_DOWN, "pon port link down",
                                      "pon port link up", 2, 204);
    } else {
        gax_event_registration_create(GAX_EVENT_PON_LINK_UP, "pon port link up", 4, 100001);
        gax_event_registration_create(GAX_EVENT_PON_LINK_DOWN, "pon port link down", 4, 100002);
        gax_event_registration_create(GAX_EVENT_PON_LOS_RAISE, "pon port los raise", 4, 100005);
        gax_event_registration_create(GAX_EVENT_PON_LOS_CLEAR, "pon port los clear", 4, 100006);
    }

    for (const AlarmDef &a : kCommonAlarms)
        gax_alarm_registration_create(a.code, a.raise_text, a.clear_text, a.severity,
                                      a.report_number);
    gax_event_registration_create(GAX_EVENT_ONU_DEVICE_RESET, "deviceReset", 4, 10001);

    c = gax_customer_code;
    // Only the wording depends on the customer code: 4 says registered and deregistered, the
    // others online and offline. Codes, severity and report numbers stay the same.
    gax_event_registration_create(GAX_EVENT_ONU_ONLINE,
                                  c == 4 ? "onu is registered" : "onu is online", 4, 13001);
    gax_event_registration_create(GAX_EVENT_ONU_OFFLINE,
                                  c == 4 ? "onu is deregistered" : "onu is offline", 4, 13002);

    // Correlations come after the registrations, so a hook already knows the online and offline
    // events and the alarms in both lists when they are linked: 3 calls for online, then 8 for
    // offline.
    for (uint32_t a : kOnlineRecovers)
        gax_event_register_correlation_recover(GAX_EVENT_ONU_ONLINE, a);
    for (uint32_t a : kOfflineRecovers)
        gax_event_register_correlation_recover(GAX_EVENT_ONU_OFFLINE, a);
    // These two calls are made for every customer code, while LINK_DOWN itself is registered as an
    // alarm only when the code is not 3.
    gax_alarm_register_correlation_recover(GAX_ALARM_PON_LINK_DOWN, GAX_ALARM_PON_LLID_EXCEEDED);
    gax_alarm_register_subordination_clear(GAX_ALARM_PON_LINK_DOWN);
}

// Links the caller's own struct in at the head without copying it, so it must stay alive while it
// is listed. Its next field is overwritten, so an entry must not be added twice: re-adding the
// head would make it point to itself and a search for an absent id would never end. There is no
// locking.
int alarm_event_reg(struct alarm_event_entry *entry) {
    entry->next = alarm_event_head;
    alarm_event_head = entry;
    return 0;
}

// A linear search from the newest entry. With duplicate ids the last one registered wins: add A
// and then B, both with id 5, and a lookup of 5 returns B. The result is the listed entry itself,
// or null if the id is absent.
struct alarm_event_entry *alarm_event_get_by_id(uint32_t id) {
    for (alarm_event_entry *e = alarm_event_head; e; e = e->next)
        if (e->id == id) return e;
    return nullptr;
}

} // extern "C"
