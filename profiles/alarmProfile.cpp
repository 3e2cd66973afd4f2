// The alarm profile store.
#include "profiles/alarmProfile.h"

#include "profiles/profileStore.h"

using alarm_profile_record = profile_record<alarm_profile_thresholds>;

// Holds the alarm profiles in one table guarded by one semaphore, both given to a shared store
// object that does the generic work. The lookup, counting and deletion functions simply forward to
// it; the code here adds the making of profile 0, the rule for names and the threshold setters.
// The add, rename and threshold functions take the guard, check that it is held and only then use
// a record. Init must run first, as it sets up the store before creating profile 0.
sem_t alarm_profile_sem;
alarm_profile_record **ppAlarmProfileTable;

namespace {

// Positional, so the values must follow the member order of store_kind. They include the 72
// (absent) and 73 (bound) that the header promises for the setters.
const profile::store_kind kAlarm = {
    "alarm", ALARM_PROFILE_NUM, "alarm-profile_", 71, 72, 73, 74, 75, 0, 1, 72};
profile::store<alarm_profile_record> g_alarm(kAlarm, alarm_profile_sem, ppAlarmProfileTable);

void qel_epon_alarmprofile_init_profile_0(alarm_profile_record *r) {
    g_alarm.set_name(r, 0, nullptr);
    // Clears all 32 entries, the state qel_epon_alarmprofile0_alter later compares with.
    r->cfg = {};
}

app_return_code qel_epon_alarmprofile_create_profile_0() {
    profile::guard g(g_alarm.sem());
    app_return_code rc = g_alarm.create(0, nullptr);
    // create gives back only a code, so the record is fetched by number, still under the same
    // guard.
    if (rc == 0) qel_epon_alarmprofile_init_profile_0(g_alarm.at(0));
    return rc;
}

// A default-form name must name this number; any other must be free among all profiles, profile 0
// included, so that no two share a name.
app_return_code name_allowed(uint32_t number, const char *name) {
    if (!profile::name_ok(name) || !g_alarm.fits(name)) return kAlarm.name;
    // If the name's default slot is 5, only profile 5 may take it; profile 7 gets the name error.
    long d = g_alarm.default_slot(name);
    if (d >= 0) return d == static_cast<long>(number) ? 0 : kAlarm.name;
    // The search takes in the record being renamed, so giving a profile its present non-default
    // name again is refused.
    return g_alarm.find(name, 0) >= 0 ? kAlarm.name : 0;
}

// Shared body of all the threshold setters; entry is 0-15 for alarm, 16-31 for warning.
app_return_code set_entry(uint16_t number, int entry, uint32_t threshold, uint32_t restore) {
    if (!g_alarm.in_table(number)) return kAlarm.absent;
    profile::guard g(g_alarm.sem());
    if (!g.held()) return APP_INNER_ERROR;
    alarm_profile_record *r = g_alarm.at(number);
    if (!r) return kAlarm.absent;
    // Thresholds change only while nothing is bound to the profile.
    if (r->bind_count) return kAlarm.bound;
    // Replaces the whole entry and always enables it, so no setter can turn one off.
    r->cfg.entry[entry] = {1, threshold, restore};
    return 0;
}

} // namespace

extern "C" {

app_return_code qel_epon_alarmprofile_init(void) {
    app_return_code rc = g_alarm.init();
    if (rc) return rc;
    qel_epon_alarmprofile_create_profile_0();
    return 0;
}

app_return_code qel_epon_alarmprofile_is_exist(uint16_t number) {
    return g_alarm.is_exist(number);
}

// The list display passes a null block and the configuration writer a null count.
app_return_code qel_epon_alarmprofile_get(uint16_t number, char *name, uint32_t *count,
                                          struct alarm_profile_thresholds *block) {
    return g_alarm.get(number, name, count, block);
}

app_return_code qel_epon_alarmprofile_find_by_name(const char *name, uint16_t *number) {
    return g_alarm.find_by_name(name, number);
}

app_return_code qel_epon_alarmprofile_is_used(uint16_t number) {
    return g_alarm.is_used(number);
}

app_return_code gax_gpon_alarmprofile_counter_plus(uint16_t number) {
    return g_alarm.counter_plus(number);
}

app_return_code gax_gpon_alarmprofile_counter_minus(uint16_t number) {
    return g_alarm.counter_minus(number);
}

app_return_code qel_epon_alarmprofile_delete_by_id(uint16_t number) {
    return g_alarm.delete_by_id(number);
}

int qel_epon_alarmprofile0_alter(void) {
    profile::guard g(g_alarm.sem());
    const alarm_profile_record *r = g_alarm.at(0);
    if (!g.held() || !r) return 0;
    const alarm_profile_thresholds off{};
    // Every field is a uint32_t, so there is no padding and comparing the 388 bytes (4 + 32 * 12)
    // equals comparing the fields.
    return !g_alarm.is_default_name(r, 0) || memcmp(&r->cfg, &off, sizeof off) != 0;
}

app_return_code qel_epon_alarmprofile_add_by_id_and_name(uint16_t number, const char *name) {
    if (!g_alarm.in_table(number) || !name) return APP_INVALID_PARAM;
    profile::guard g(g_alarm.sem());
    if (!g.held()) return APP_INNER_ERROR;
    if (g_alarm.at(number)) return kAlarm.exists;
    // name_allowed takes no lock itself. Checking and creating under one guard keeps the name from
    // being taken in between.
    app_return_code rc = name_allowed(number, name);
    if (rc) return rc;
    rc = g_alarm.create(number, name);
    if (rc == 0) g_alarm.at(number)->id = 0; // this store keeps no number in the record
    return rc;
}

// Does not look at the bind count, so a bound profile can be renamed here.
app_return_code qel_epon_alarmprofile_modify_name(uint16_t number, const char *name) {
    if (!g_alarm.in_table(number)) return kAlarm.absent;
    profile::guard g(g_alarm.sem());
    if (!g.held()) return APP_INNER_ERROR;
    alarm_profile_record *r = g_alarm.at(number);
    if (!r) return kAlarm.absent;
    app_return_code rc = name_allowed(number, name);
    if (rc) return rc;
    g_alarm.set_name(r, number, name);
    return 0;
}

// Makes the alarm and warning setter of one counter: rx_oversize, 6, writes entries 6 and 22.
#define ALARM_PROFILE_SETTER(x, e)                                                                 \
    app_return_code qel_epon_alarmprofile_modify_##x##_a(uint16_t number, uint32_t threshold,      \
                                                         uint32_t restore) {                       \
        return set_entry(number, e, threshold, restore);                                           \
    }                                                                                              \
    app_return_code qel_epon_alarmprofile_modify_##x##_w(uint16_t number, uint32_t threshold,      \
                                                         uint32_t restore) {                       \
        return set_entry(number, (e) + 16, threshold, restore);                                    \
    }
// Even numbers are received counters, odd ones transmitted; the displays and kCounters rely on
// this order.
ALARM_PROFILE_SETTER(rx_drop, 0)
ALARM_PROFILE_SETTER(tx_drop, 1)
ALARM_PROFILE_SETTER(rx_crcerr, 2)
ALARM_PROFILE_SETTER(tx_crcerr, 3)
ALARM_PROFILE_SETTER(rx_undersize, 4)
ALARM_PROFILE_SETTER(tx_undersize, 5)
ALARM_PROFILE_SETTER(rx_oversize, 6)
ALARM_PROFILE_SETTER(tx_oversize, 7)
ALARM_PROFILE_SETTER(rx_fragment, 8)
ALARM_PROFILE_SETTER(tx_fragment, 9)
ALARM_PROFILE_SETTER(rx_jabber, 10)
ALARM_PROFILE_SETTER(tx_jabber, 11)
ALARM_PROFILE_SETTER(rx_discard, 12)
ALARM_PROFILE_SETTER(tx_discard, 13)
ALARM_PROFILE_SETTER(rx_error, 14)
ALARM_PROFILE_SETTER(tx_error, 15)
#undef ALARM_PROFILE_SETTER

} // extern "C"
