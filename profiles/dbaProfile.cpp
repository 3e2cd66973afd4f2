// The DBA profile store and the PON port bandwidth accounting.
#include "profiles/dbaProfile.h"

#include "driver/eponDrvProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/profileStore.h"

using dba_profile_record = profile_record<dba_bw_cfg>;

// The store g_dba is built over this semaphore and the table below, and both have external
// linkage. Code here that reaches a record directly through g_dba.at() does so under a guard on
// the semaphore.
sem_t dba_profile_sem;
dba_profile_record **ppDbaProfileTable;

namespace {

const profile::store_kind kDba = {"DBA", DBA_PROFILE_NUM, "dba-profile_", 48, 49, 50, 0, 51, 52, 3,
                                  4};
profile::store<dba_profile_record> g_dba(kDba, dba_profile_sem, ppDbaProfileTable);

// Fills a fresh record with type 4 and the whole port budget as its maximum. fix and assure stay
// 0, so a new profile guarantees nothing and takes nothing from a port.
void dba_initial(dba_profile_record *r, uint32_t) {
    r->cfg = {};
    r->cfg.type = 4;
    r->cfg.max = PON_PORT_BW_MAX;
}

// Bounds the port walks below to ONU ids 0-63.
constexpr uint32_t kOnusPerPort = 64;
constexpr app_return_code kNoBandwidth = 28;

} // namespace

extern "C" {

// The store must be initialised before its semaphore is used. Profile 0 is then created without a
// name and given the defaults that gax_gpon_dbaprofile0_alter later compares against.
app_return_code gax_gpon_dbaprofile_init(void) {
    app_return_code rc = g_dba.init();
    if (rc) return rc;
    profile::guard g(g_dba.sem());
    rc = g_dba.create(0, nullptr);
    if (rc == 0) dba_initial(g_dba.at(0), 0);
    return rc;
}

app_return_code gax_gpon_dbaprofile_is_exist(uint16_t number) {
    return g_dba.is_exist(number);
}

app_return_code gax_gpon_dbaprofile_get(uint16_t number, char *name, uint32_t *count,
                                        struct dba_bw_cfg *block) {
    return g_dba.get(number, name, count, block);
}

app_return_code gax_gpon_dbaprofile_find_by_name(const char *name, uint16_t *number) {
    return g_dba.find_by_name(name, number);
}

app_return_code gax_gpon_dbaprofile_counter_plus(uint16_t number) {
    return g_dba.counter_plus(number);
}

app_return_code gax_gpon_dbaprofile_counter_minus(uint16_t number) {
    return g_dba.counter_minus(number);
}

app_return_code gax_gpon_dbaprofile_is_same(uint16_t number, const struct dba_bw_cfg *block) {
    return g_dba.is_same(number, block);
}

app_return_code gax_gpon_dbaprofile_delete_by_id(uint16_t number) {
    return g_dba.delete_by_id(number);
}

int gax_gpon_dbaprofile0_alter(void) {
    profile::guard g(g_dba.sem());
    const dba_profile_record *r = g_dba.at(0);
    // An unobtainable semaphore or a missing record counts as unaltered.
    if (!g.held() || !r) return 0;
    return !g_dba.is_default_name(r, 0) || r->cfg.type != 4 || r->cfg.max != PON_PORT_BW_MAX;
}

app_return_code gax_gpon_dbaprofile_enter(uint16_t *number, const char *name) {
    return g_dba.enter(number, name, 0, dba_initial);
}

app_return_code gax_gpon_dbaprofile_set(uint16_t number, const struct dba_bw_cfg *block) {
    if (!g_dba.in_table(number) || !block) return APP_INVALID_PARAM;
    // Summed in 64 bits so that two large 32-bit values cannot wrap to a small total and pass the
    // checks. For type 5, fix 600000 plus assure 500000 is 1100000, refused under a max of
    // 1000000.
    uint64_t want = uint64_t{block->fix} + block->assure;
    if (block->type == 5 && want > block->max) return APP_INVALID_PARAM;
    // SNMP and the web service commit without the node's check: a raise must fit every port.
    // Checked before our semaphore is taken, as the walk takes the line store's first.
    uint32_t over = 0;
    if (gax_gpon_dbaprofile_bw_fits(number, want > UINT32_MAX ? UINT32_MAX : uint32_t(want), &over))
        return kNoBandwidth;
    {
        // The block ends the guard's scope before the driver call. The record is looked up afresh
        // because the profile may have gone since the fit check.
        profile::guard g(g_dba.sem());
        if (!g.held()) return APP_INNER_ERROR;
        dba_profile_record *r = g_dba.at(number);
        if (!r) return kDba.absent;
        // An unchanged block returns early, so the driver does not mark any ONU. The comparison
        // covers the pad bytes too, so they must be 0.
        if (memcmp(&r->cfg, block, sizeof r->cfg) == 0) return 0;
        r->cfg = *block;
    }
    // The driver takes its own table lock, which comes before ours.
    return qel_pon_drv_onu_db_onu_auth_info_tbl_set_dba_profile_cfg_bit(number);
}

app_return_code gax_gpon_dbaprofile_calculate_bw(uint16_t number, uint32_t *bw) {
    if (!bw) return APP_INVALID_PARAM;
    *bw = 0;
    dba_bw_cfg cfg;
    app_return_code rc = g_dba.get(number, nullptr, nullptr, &cfg);
    // max is never counted: fix 1000, assure 2000, max 5000 gives 3000, and a type 4 profile gives
    // 0.
    if (rc == 0) *bw = cfg.fix + cfg.assure;
    return rc;
}

int gax_gpon_dbaprofile_bw_fits(uint16_t number, uint32_t want, uint32_t *port) {
    uint32_t stored = 0;
    if (gax_gpon_dbaprofile_calculate_bw(number, &stored) == 0 && want <= stored) return 0;
    for (uint32_t p = 0; p < PON_PORT_BW_PORTS; ++p) {
        uint32_t oth = 0, pbc = 0, pcc = 0, wpc = 0;
        qel_epon_epon_port_bw_calculate_by_dba_profile_without_sem(p, number, &oth, &pbc, &pcc,
                                                                   &wpc);
        // Both sums must fit: every ONU taken at its profile's rate, and the port as granted now.
        // With oth 700000 and pbc 3, a want of 100000 makes exactly 1000000 and fits, while 100001
        // makes 1000003 and does not.
        if (oth + uint64_t{pbc} * want > PON_PORT_BW_MAX ||
            wpc + uint64_t{pcc} * want > PON_PORT_BW_MAX) {
            if (port) *port = p + 1;
            return 1;
        }
    }
    return 0;
}

int gax_gpon_dbaprofile_onu_bw_fits(uint32_t port_id, uint32_t current, uint32_t want) {
    if (want <= current) return 0;
    uint32_t used = 0;
    qel_epon_epon_port_bw_calculate_without_sem(port_id, &used);
    // The ONU's present share is swapped for the new one. With 900000 used and current 100000, a
    // want of 200000 just fits. The early return keeps want above current, so the subtraction
    // cannot go below zero.
    return uint64_t{used} + want - current > PON_PORT_BW_MAX ? 1 : 0;
}

app_return_code qel_epon_epon_port_bw_calculate_without_sem(uint32_t port_id, uint32_t *bw) {
    uint64_t total = 0;
    llid_bw_info info{};
    // pos is the lowest id still to be asked for. An answer of id 5 to a request for 0 moves it to
    // 6, and a failed call ends the walk. A port outside 0-7 skips the loop and reports 0.
    for (uint32_t pos = 0; port_id < PON_PORT_BW_PORTS && pos < kOnusPerPort;) {
        info = {};
        info.onu_id = static_cast<uint8_t>(pos);
        if (qel_epon_hw_olt_get(static_cast<uint8_t>(port_id), OLT_GET_ONU_BW_FIRST, &info)) break;
        // Bandwidth set on the ONU itself replaces what its line profile would give. A line
        // profile that cannot be resolved adds nothing.
        if (info.own_dba) {
            total += uint64_t{info.dba.fix} + info.dba.assure;
        } else {
            uint32_t one = 0;
            if (gax_gpon_lineprofile_calculate_bw(info.line_profile_id, nullptr, &one) == 0)
                total += one;
        }
        // Always forward, whatever id comes back.
        pos = (info.onu_id > pos ? info.onu_id : pos) + 1;
    }
    if (bw) *bw = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
    return 0;
}

// Walks the port as above but sorts each ONU by its DBA profile. Take profile 5 and three ONUs:
// one on profile 7 at 1000 with its own 4000, one following 5, one on 5 with its own 3000. The
// result is oth 1000, pbc 2, pcc 1 and wpc 7000.
app_return_code
qel_epon_epon_port_bw_calculate_by_dba_profile_without_sem(uint32_t port_id, uint16_t number,
                                                           uint32_t *oth_bw, uint32_t *pbc,
                                                           uint32_t *pcc, uint32_t *pbw_wpc) {
    uint64_t oth = 0, wpc = 0;
    uint32_t on = 0, follow = 0;
    llid_bw_info info{};
    for (uint32_t pos = 0; port_id < PON_PORT_BW_PORTS && pos < kOnusPerPort;) {
        info = {};
        info.onu_id = static_cast<uint8_t>(pos);
        if (qel_epon_hw_olt_get(static_cast<uint8_t>(port_id), OLT_GET_ONU_BW_FIRST, &info)) break;
        pos = (info.onu_id > pos ? info.onu_id : pos) + 1;
        uint16_t q = 0;
        uint32_t q_bw = 0;
        app_return_code rc = gax_gpon_lineprofile_calculate_bw(info.line_profile_id, &q, &q_bw);
        if (rc != 0 && rc != kDba.absent) continue; // no line profile: the ONU does not count
        uint64_t own = uint64_t{info.dba.fix} + info.dba.assure;
        if (q != number) {
            oth += q_bw;
            wpc += info.own_dba ? own : q_bw;
        } else {
            ++on;
            if (info.own_dba)
                wpc += own;
            else
                ++follow;
        }
    }
    // Saturates instead of wrapping, so an oversized sum still compares as over budget.
    auto clip = [](uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); };
    if (oth_bw) *oth_bw = clip(oth);
    if (pbc) *pbc = on;
    if (pcc) *pcc = follow;
    if (pbw_wpc) *pbw_wpc = clip(wpc);
    return 0;
}

} // extern "C"
