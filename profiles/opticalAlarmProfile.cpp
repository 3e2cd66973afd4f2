// The optical-alarm profile store and the decimal threshold input.
#include "profiles/opticalAlarmProfile.h"

#include <cstdint>
#include <cstring>

#include "profiles/opticalAlarmProfileInternal.h"
#include "profiles/profileStore.h"

using optical_record = profile_record<optical_alarm_thresholds, OPTICAL_PROFILE_NAME_SIZE>;

// The semaphore and the table have global linkage, but the functions below reach them only through
// g_store, which is bound to both.
sem_t optical_alarm_profile_sem;
optical_record **ppOpticalAlarmProfileTable;

namespace {

const profile::store_kind kOpticalKind = {"optical alarm",
                                          OPTICAL_ALARM_PROFILE_NUM,
                                          "optical-alarm-profile_",
                                          77,
                                          78,
                                          79,
                                          80,
                                          81,
                                          0,
                                          1,
                                          78};
profile::store<optical_record> g_store(kOpticalKind, optical_alarm_profile_sem,
                                       ppOpticalAlarmProfileTable);

// These repeat numbers given in kOpticalKind, so that checks made here report the same codes as
// the store. Change both places together.
constexpr app_return_code kExists = 77, kAbsent = 78, kBound = 79, kName = 81;

// The name rules of add and rename: 0 or 81. `self` takes part in the duplicate search of a
// rename.
app_return_code check_name(const char *name, uint32_t number) {
    if (!g_store.fits(name)) return kName;
    // A name of the default form belongs to one number: the default name of profile 5 passes for
    // profile 5 and gives 81 for profile 6. A negative result means an ordinary name. Both callers
    // hold the semaphore here, so the answer stays valid until they act on it.
    long n = g_store.default_slot(name);
    if (n >= 0) {
        if (n != static_cast<long>(number)) {
            qellog_err("The profile ID that specified by the profile name does not match the "
                       "profile ID.\r\n");
            return kName;
        }
        return 0;
    }
    long other = g_store.find(name, 0);
    if (other >= 0) {
        qellog_err("OpticalAlarm profile %s already exist as profile %ld.\r\n", name, other);
        return kName;
    }
    return 0;
}

} // namespace

namespace optical {

// Common path of all the threshold setters. Number and entry are checked before the semaphore is
// taken; the profile itself is looked up under it.
app_return_code set_threshold(uint16_t number, unsigned entry, int32_t threshold, int32_t restore) {
    if (!g_store.in_table(number) || entry >= OPTICAL_THRESHOLD_NUM) return APP_INVALID_PARAM;
    profile::guard g(g_store.sem());
    if (!g.held()) return APP_INNER_ERROR;
    optical_record *r = g_store.at(number);
    if (!r) return kAbsent;
    // A bound profile is refused with 79, so its thresholds stay fixed while it is in use. The
    // test shares the guard with the write below.
    if (r->bind_count) return kBound;
    // Threshold and restore value are replaced together, so nobody holding the semaphore sees a
    // new one beside an old one.
    r->cfg.entry[entry] = {1, threshold, restore};
    return 0;
}

} // namespace optical

extern "C" {

app_return_code qel_epon_optical_alarmprofile_create_profile_0(void) {
    profile::guard g(g_store.sem());
    if (!g.held()) return APP_INNER_ERROR;
    // An existing profile 0 is left as it is, so a second call does not reset it.
    if (g_store.at(0)) return kExists;
    return g_store.create(0, nullptr);
}

app_return_code qel_epon_optical_alarmprofile_init(void) {
    // The store must be set up before profile 0 is created, because that step takes the store's
    // semaphore. Whatever code the store gives, the caller sees APP_ERROR.
    app_return_code rc = g_store.init();
    if (rc) {
        qellog_err("Create optical alarm profile sem failed");
        return APP_ERROR;
    }
    qel_epon_optical_alarmprofile_create_profile_0();
    return 0;
}

app_return_code qel_epon_optical_alarmprofile_get(uint16_t number, char *name, uint32_t *count,
                                                  optical_alarm_thresholds *block) {
    return g_store.get(number, name, count, block);
}

app_return_code qel_epon_optical_alarmprofile_find_by_name(const char *name, uint16_t *number) {
    return g_store.find_by_name(name, number);
}

app_return_code qel_epon_optical_alarmprofile_is_exist(uint16_t number) {
    return g_store.is_exist(number);
}

app_return_code qel_epon_optical_alarmprofile_is_used(uint16_t number) {
    return g_store.is_used(number);
}

app_return_code gax_gpon_optical_alarmprofile_counter_plus(uint16_t number) {
    return g_store.counter_plus(number);
}

app_return_code gax_gpon_optical_alarmprofile_counter_minus(uint16_t number) {
    return g_store.counter_minus(number);
}

// A number already in use gives 77 even if the name is bad as well. One guard spans the name check
// and the creation, so the name cannot be taken in between.
app_return_code qel_epon_optical_alarmprofile_add_by_id_and_name(uint16_t number,
                                                                 const char *name) {
    if (!g_store.in_table(number) || !name) return APP_INVALID_PARAM;
    profile::guard g(g_store.sem());
    if (!g.held()) return APP_INNER_ERROR;
    if (g_store.at(number)) return kExists;
    app_return_code rc = check_name(name, number);
    if (rc) return rc;
    return g_store.create(number, name);
}

// Unlike the thresholds, the name may change while the profile is bound. Giving a profile the
// ordinary name it already has yields 81, since the search finds the profile itself; its own
// default name is accepted.
app_return_code qel_epon_optical_alarmprofile_modify_name(uint16_t number, const char *name) {
    if (!g_store.in_table(number) || !name) return APP_INVALID_PARAM;
    profile::guard g(g_store.sem());
    if (!g.held()) return APP_INNER_ERROR;
    optical_record *r = g_store.at(number);
    if (!r) return kAbsent;
    app_return_code rc = check_name(name, number);
    if (rc) return rc;
    g_store.set_name(r, number, name);
    return 0;
}

app_return_code qel_epon_optical_alarmprofile_delete_by_id(uint16_t number) {
    if (!g_store.in_table(number)) {
        qellog_err("ERROR: %s invalid param.\r\n", __func__);
        return APP_INVALID_PARAM;
    }
    // Profile 0 is created at start-up and must stay, so it is refused before the store is asked.
    if (number == 0) {
        qellog_err("ERROR: OpticalAlarm profile %d can't be deleted.\r\n", number);
        return APP_INVALID_PARAM;
    }
    return g_store.delete_by_id(number);
}

// Returns 1 when profile 0 differs in name or thresholds from its start-up state, and 0 when it
// matches or cannot be read.
int qel_epon_opprofile0_alter(void) {
    char name[OPTICAL_PROFILE_NAME_SIZE] = {};
    profile::default_name(name, sizeof name, kOpticalKind.default_prefix, 0);
    static const optical_alarm_thresholds kStart{};
    profile::guard g(g_store.sem());
    optical_record *r = g.held() ? g_store.at(0) : nullptr;
    if (!r) return 0;
    // The whole name buffer is compared, including the bytes after the terminator. That is why the
    // local buffer is zeroed before the default name is put in.
    return memcmp(r->name, name, sizeof name) != 0 || memcmp(&r->cfg, &kStart, sizeof kStart) != 0;
}

// Each use defines one exported setter tied to a fixed index of cfg.entry. Code that reads the
// thresholds depends on these indexes, so renumbering one changes which entry its setter writes.
#define OPTICAL_SETTER(name, entry)                                                                \
    app_return_code qel_epon_optical_alarmprofile_modify_##name(                                   \
        uint16_t number, int32_t threshold, int32_t restore) {                                     \
        return optical::set_threshold(number, entry, threshold, restore);                          \
    }
OPTICAL_SETTER(rx_power_ah, 0)
OPTICAL_SETTER(rx_power_al, 1)
OPTICAL_SETTER(tx_power_ah, 2)
OPTICAL_SETTER(tx_power_al, 3)
OPTICAL_SETTER(bias_ah, 4)
OPTICAL_SETTER(bias_al, 5)
OPTICAL_SETTER(voltage_ah, 6)
OPTICAL_SETTER(voltage_al, 7)
OPTICAL_SETTER(temp_ah, 8)
OPTICAL_SETTER(temp_al, 9)
OPTICAL_SETTER(rx_power_wh, 10)
OPTICAL_SETTER(rx_power_wl, 11)
OPTICAL_SETTER(tx_power_wh, 12)
OPTICAL_SETTER(tx_power_wl, 13)
OPTICAL_SETTER(bias_wh, 14)
OPTICAL_SETTER(bias_wl, 15)
OPTICAL_SETTER(voltage_wh, 16)
OPTICAL_SETTER(voltage_wl, 17)
OPTICAL_SETTER(temp_wh, 18)
OPTICAL_SETTER(temp_wl, 19)
#undef OPTICAL_SETTER

// Accepted are the texts that print back the same as an integer, or with one or two decimals:
// an optional '-', digits without a leading zero, and one or two decimals; "-0" is not (it
// prints as "0"). The value is taken from the digits, so it is exact.
int parseFloatStrTo100xInt(const char *text, int32_t *out) {
    if (!text || !out) return -1;
    const char *p = text;
    bool neg = *p == '-';
    if (neg) ++p;
    // The sign is kept apart from the digits because a whole part of 0 cannot carry it: "-0.05"
    // must give -5.
    const char *digits = p;
    int64_t whole = 0;
    while (*p >= '0' && *p <= '9') {
        whole = whole * 10 + (*p - '0');
        // Checking after each digit keeps whole small enough that the next step fits in 64 bits,
        // however long the text is.
        if (whole > INT32_MAX) return -1;
        ++p;
    }
    size_t n = static_cast<size_t>(p - digits);
    // Refuses ".5", which has no whole part, and "007"; "0" and "0.5" pass.
    if (n == 0 || (n > 1 && digits[0] == '0')) return -1;
    int64_t frac = 0;
    int decimals = 0;
    if (*p == '.') {
        ++p;
        // Reading a third decimal is enough to refuse the text, so the loop stops there and frac
        // stays below 1000.
        while (*p >= '0' && *p <= '9' && decimals < 3) {
            frac = frac * 10 + (*p - '0');
            ++decimals;
            ++p;
        }
        // Refuses "1." and "1.234".
        if (decimals == 0 || decimals > 2) return -1;
    }
    // Anything left over, a trailing space included, makes the text invalid.
    if (*p) return -1;
    if (neg && decimals == 0 && whole == 0) return -1;
    // A single decimal counts tenths and is scaled up: "12.5" gives 1200 + 50 = 1250, while
    // "12.05" gives 1205.
    int64_t v = whole * 100 + (decimals == 1 ? frac * 10 : frac);
    if (neg) v = -v;
    // The limit applies to the scaled value: "21474836.47" just fits and "21474836.48" fits only
    // with a minus sign. The output is written only after this check, so a failed parse leaves it
    // unchanged.
    if (v > INT32_MAX || v < INT32_MIN) return -1;
    *out = static_cast<int32_t>(v);
    return 0;
}

} // extern "C"
