// The SLA profile store. No path stores a name of its own: every profile is "sla_<number>".
#include "profiles/slaProfile.h"

#include "profiles/profileStore.h"

using sla_profile_record = profile_record<sla_profile_cfg>;

// Keeps up to 257 SLA profiles in the generic store g_sla and offers them through a C interface.
// Lookups, use counters, comparison and deletion go straight to the store, while creation and
// changes add the SLA defaults and rules here. Module init has to run first, since it sets up the
// store and creates profile 0. Records are read and changed here under a guard on the store's
// semaphore.
sem_t sla_profile_sem;
sla_profile_record **ppSlaProfileTable;

namespace {

const profile::store_kind kSla = {"SLA", SLA_PROFILE_NUM, "sla_", 65, 66, 67, 68, 69, 70, 3, 4};
profile::store<sla_profile_record> g_sla(kSla, sla_profile_sem, ppSlaProfileTable);

// The creation step of every path: number, default name, cycle length.
void qel_epon_slaprofile_init(sla_profile_record *r, uint32_t n) {
    r->id = static_cast<uint16_t>(n);
    g_sla.set_name(r, n, nullptr);
    r->cfg.cycle_length = SLA_CYCLE_LENGTH;
}

// Called with the semaphore held. The defaults go in only after the store has made the record, so
// that at(n) has one to return.
app_return_code create(uint32_t n) {
    app_return_code rc = g_sla.create(n, nullptr);
    if (rc == 0) qel_epon_slaprofile_init(g_sla.at(n), n);
    return rc;
}

// Writes *number on success only; a full table or a failed creation leaves the caller's value
// alone.
app_return_code create_lowest(uint16_t *number) {
    long n = g_sla.first_free(0);
    if (n < 0) return kSla.full;
    app_return_code rc = create(static_cast<uint32_t>(n));
    if (rc == 0) *number = static_cast<uint16_t>(n);
    return rc;
}

} // namespace

extern "C" {

app_return_code qel_epon_slaprofile_module_init(void) {
    app_return_code rc = g_sla.init();
    if (rc) return rc;
    profile::guard g(g_sla.sem());
    create(0);
    return 0;
}

app_return_code qel_epon_slaprofile_is_exist(uint16_t number) {
    return g_sla.is_exist(number);
}

app_return_code qel_epon_slaprofile_get(uint16_t number, char *name, uint32_t *count,
                                        struct sla_profile_cfg *block) {
    return g_sla.get(number, name, count, block);
}

app_return_code qel_epon_slaprofile_find_by_name(const char *name, uint16_t *number) {
    return g_sla.find_by_name(name, number);
}

app_return_code gax_gpon_slaprofile_counter_plus(uint16_t number) {
    return g_sla.counter_plus(number);
}

app_return_code gax_gpon_slaprofile_counter_minus(uint16_t number) {
    return g_sla.counter_minus(number);
}

app_return_code gax_gpon_slaprofile_is_used(uint16_t number) {
    return g_sla.is_used(number);
}

app_return_code qel_epon_slaprofile_is_same(uint16_t number, const struct sla_profile_cfg *block) {
    return g_sla.is_same(number, block);
}

app_return_code qel_epon_slaprofile_delete_by_id(uint16_t number) {
    return g_sla.delete_by_id(number);
}

// Returns 1 when profile 0 differs from the defaults, which makes the configuration writer print
// it: a cycle length of 30000 is enough. An absent profile or a semaphore not held gives 0.
int qel_epon_slaprofile0_alter(void) {
    profile::guard g(g_sla.sem());
    const sla_profile_record *r = g_sla.at(0);
    if (!g.held() || !r) return 0;
    return !(g_sla.is_default_name(r, 0) && r->cfg.cycle_length == SLA_CYCLE_LENGTH &&
             r->cfg.services_num == 0 && r->cfg.sched_mode == 0);
}

app_return_code qel_epon_slaprofile_enter(uint16_t *number, const char *name) {
    if (!number) return APP_INVALID_PARAM;
    profile::guard g(g_sla.sem());
    if (!g.held()) return APP_INNER_ERROR;
    uint32_t n = *number;
    if (g_sla.in_table(n) && !name) return g_sla.at(n) ? kSla.exists : create(n);
    if (!name) return create_lowest(number);
    // With a number past the table the name decides: an existing profile is handed back through
    // number, otherwise the lowest free slot is created under its own default name, not the one
    // given.
    if (!g_sla.in_table(n)) {
        long d = g_sla.default_slot(name);
        if (d < 0) d = g_sla.find(name);
        if (d >= 0 && g_sla.at(d)) {
            *number = static_cast<uint16_t>(d);
            return 0;
        }
        return create_lowest(number);
    }
    sla_profile_record *r = g_sla.at(n);
    if (r && strcmp(r->name, name) == 0) return 0;
    long d = g_sla.default_slot(name);
    // The record's own name was ruled out above, so a hit here belongs to another profile: if
    // default_slot gives 5 and n is 7, the call is refused.
    if ((d >= 0 && d != static_cast<long>(n)) || g_sla.find(name, 0, n) >= 0) return kSla.name;
    if (!r) return create(n);
    qel_epon_slaprofile_init(r, n); // the other settings stay
    return 0;
}

app_return_code qel_epon_slaprofile_set(uint16_t number, const struct sla_profile_cfg *block) {
    if (!g_sla.in_table(number) || !block) return APP_INVALID_PARAM;
    profile::guard g(g_sla.sem());
    if (!g.held()) return APP_INNER_ERROR;
    sla_profile_record *r = g_sla.at(number);
    if (!r) return kSla.absent;
    // Compares the raw bytes of the whole block, the derived sched_mode and wrr_boundary included,
    // and has to come before the bind check.
    if (memcmp(&r->cfg, block, sizeof r->cfg) == 0) return 0;
    // The commit tells the driver nothing, so a bound profile must not change under its ONUs.
    if (r->bind_count) return kSla.bound;
    r->cfg = *block;
    return 0;
}

} // extern "C"
