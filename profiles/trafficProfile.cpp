// The traffic profile store.
#include "profiles/trafficProfile.h"

#include "profiles/profileStore.h"

using traffic_profile_record = profile_record<traffic_rate>;

// Keeps the traffic profile table behind a C interface: g_traffic works on the semaphore and table
// defined here, and the gax_gpon_trafficprofile functions are the way in. Lookup, deletion and
// bind counting pass straight to the shared store template. Adding, changing and renaming add the
// rules of this profile kind under the guard: cir may not exceed pir, names go through
// name_allowed, and rates and burst sizes of a bound profile stay as they are.
sem_t traffic_profile_sem;
traffic_profile_record **ppTrafficProfileTable;

namespace {

// Of these codes, 90, 91 and 92 are the absent, bound and not bound results that callers compare
// against.
const profile::store_kind kTraffic = {
    "traffic", TRAFFIC_PROFILE_NUM, "traffic_", 89, 90, 91, 92, 93, 0, 1, 4};
profile::store<traffic_profile_record> g_traffic(kTraffic, traffic_profile_sem,
                                                 ppTrafficProfileTable);

// A default-form name must name this number; any other name must be free among 1-256 (the
// profile itself included, as for a rename to its own name). Under the semaphore.
app_return_code name_allowed(uint32_t number, const char *name) {
    // Unusable names and names already taken give the same code, so a caller can't tell the two
    // apart.
    if (!profile::name_ok(name) || !g_traffic.fits(name)) return kTraffic.name;
    long d = profile::default_name_number("traffic_", name);
    // For profile 7, "traffic_7" passes here without a table search and "traffic_8" is refused
    // even while 8 is free. A number of 257 or more, as in "traffic_300", is treated as an
    // ordinary name.
    if (d >= 0 && d < TRAFFIC_PROFILE_NUM)
        return d == static_cast<long>(number) ? 0 : kTraffic.name;
    return g_traffic.find(name, 1) >= 0 ? kTraffic.name : 0;
}

// cir and pir keep their order; bound profiles do not change.
template <class Change> app_return_code modify(uint16_t number, Change &&change) {
    if (!g_traffic.in_table(number)) return APP_INVALID_PARAM;
    profile::guard g(g_traffic.sem());
    if (!g.held()) return APP_INNER_ERROR;
    traffic_profile_record *r = g_traffic.at(number);
    if (!r) return kTraffic.absent;
    if (r->bind_count) return kTraffic.bound;
    return change(r);
}

} // namespace

extern "C" {

app_return_code gax_gpon_trafficprofile_init(void) {
    return g_traffic.init();
}

app_return_code gax_gpon_trafficprofile_is_exist(uint16_t number) {
    return g_traffic.is_exist(number);
}

app_return_code gax_gpon_trafficprofile_get(uint16_t number, char *name, uint32_t *count,
                                            struct traffic_rate *block) {
    return g_traffic.get(number, name, count, block);
}

app_return_code gax_gpon_trafficprofile_find_by_name(const char *name, uint16_t *number) {
    return g_traffic.find_by_name(name, number);
}

app_return_code gax_gpon_trafficprofile_is_used(uint16_t number) {
    return g_traffic.is_used(number);
}

app_return_code gax_gpon_trafficprofile_counter_plus(uint16_t number) {
    return g_traffic.counter_plus(number);
}

app_return_code gax_gpon_trafficprofile_counter_minus(uint16_t number) {
    return g_traffic.counter_minus(number);
}

app_return_code gax_gpon_trafficprofile_delete_by_id(uint16_t number) {
    return g_traffic.delete_by_id(number);
}

app_return_code gax_gpon_trafficprofile_add_by_id_and_name(uint16_t number, const char *name,
                                                           uint32_t cir, uint32_t pir, uint32_t cbs,
                                                           uint32_t pbs) {
    // Number 0 is refused separately because the table has 257 slots, counted from 0.
    if (number < 1 || !g_traffic.in_table(number) || !name) return APP_INVALID_PARAM;
    profile::guard g(g_traffic.sem());
    if (!g.held()) return APP_INNER_ERROR;
    if (g_traffic.at(number)) return kTraffic.exists;
    if (cir > pir) return APP_INVALID_PARAM;
    app_return_code rc = name_allowed(number, name);
    if (rc) return rc;
    rc = g_traffic.create(number, name);
    if (rc) return rc;
    // The rates are filled in before the guard goes out of scope, so the new record is complete
    // when the semaphore is released.
    g_traffic.at(number)->cfg = {cir, pir, cbs, pbs};
    return 0;
}

app_return_code gax_gpon_trafficprofile_modify_cir(uint16_t number, uint32_t value) {
    return modify(number, [&](traffic_profile_record *r) -> app_return_code {
        // Equal rates are allowed. Going from cir 1000, pir 2000 to 5000 and 6000 with the single
        // setters needs pir first; modify_rates takes both at once.
        if (value > r->cfg.pir) return APP_INVALID_PARAM;
        r->cfg.cir = value;
        return 0;
    });
}

app_return_code gax_gpon_trafficprofile_modify_pir(uint16_t number, uint32_t value) {
    return modify(number, [&](traffic_profile_record *r) -> app_return_code {
        if (value < r->cfg.cir) return APP_INVALID_PARAM;
        r->cfg.pir = value;
        return 0;
    });
}

app_return_code gax_gpon_trafficprofile_modify_rates(uint16_t number, const uint32_t *cir,
                                                     const uint32_t *pir) {
    return modify(number, [&](traffic_profile_record *r) -> app_return_code {
        // The resulting pair is worked out before anything is stored: with 1000 and 2000 stored, a
        // cir of 3000 and a null pir gives 3000 against 2000 and is refused.
        uint32_t c = cir ? *cir : r->cfg.cir, p = pir ? *pir : r->cfg.pir;
        if (c > p) return APP_INVALID_PARAM;
        r->cfg.cir = c;
        r->cfg.pir = p;
        return 0;
    });
}

app_return_code gax_gpon_trafficprofile_modify_cbs(uint16_t number, uint32_t value) {
    return modify(number, [&](traffic_profile_record *r) -> app_return_code {
        r->cfg.cbs = value;
        return 0;
    });
}

app_return_code gax_gpon_trafficprofile_modify_pbs(uint16_t number, uint32_t value) {
    return modify(number, [&](traffic_profile_record *r) -> app_return_code {
        r->cfg.pbs = value;
        return 0;
    });
}

// Doesn't go through modify, so bind_count plays no part and a bound profile can be renamed by
// this call.
app_return_code gax_gpon_trafficprofile_modify_name(uint16_t number, const char *name) {
    if (!g_traffic.in_table(number)) return APP_INVALID_PARAM;
    profile::guard g(g_traffic.sem());
    if (!g.held()) return APP_INNER_ERROR;
    traffic_profile_record *r = g_traffic.at(number);
    if (!r) return kTraffic.absent;
    app_return_code rc = name_allowed(number, name);
    if (rc) return rc;
    g_traffic.set_name(r, number, name);
    return 0;
}

} // extern "C"
