// The line profile store. A line profile holds one bind of its DBA profile and, when it names
// one, of its traffic profile; the line semaphore is taken before theirs.
#include "profiles/lineProfile.h"

#include "driver/eponDrvProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/profileStore.h"
#include "profiles/trafficProfile.h"

using line_profile_record = profile_record_noid<line_profile_cfg>;

sem_t line_profile_sem;
line_profile_record **ppLineProfileTable;

namespace {

const profile::store_kind kLine = {
    "line", LINE_PROFILE_NUM, "lineprofile_", 59, 60, 61, 0, 63, 62, 1, 4};
profile::store<line_profile_record> g_line(kLine, line_profile_sem, ppLineProfileTable);

// A new profile refers to DBA profile 0 and has queue set 1 with queue 1.
void qel_epon_lineprofile_llid0_init(line_profile_record *r, uint32_t) {
    r->cfg.dba_profile_id = 0;
    gax_gpon_dbaprofile_counter_plus(0);
    r->cfg.queue_set[0].queue_mask = 1;
}

} // namespace

extern "C" {

app_return_code gax_gpon_lineprofile_init(void) {
    app_return_code rc = g_line.init();
    if (rc) return rc;
    profile::guard g(g_line.sem());
    rc = g_line.create(0, nullptr);
    if (rc == 0) qel_epon_lineprofile_llid0_init(g_line.at(0), 0);
    return rc;
}

app_return_code gax_gpon_lineprofile_is_exist(uint16_t number) {
    return g_line.is_exist(number);
}

app_return_code gax_gpon_lineprofile_get(uint16_t number, char *name, uint32_t *count,
                                         struct line_profile_cfg *block) {
    return g_line.get(number, name, count, block);
}

app_return_code gax_gpon_lineprofile_find_by_name(const char *name, uint16_t *number) {
    return g_line.find_by_name(name, number);
}

app_return_code gax_gpon_lineprofile_counter_plus(uint16_t number) {
    return g_line.counter_plus(number, 1);
}

app_return_code gax_gpon_lineprofile_counter_minus(uint16_t number) {
    return g_line.counter_minus(number, 1);
}

app_return_code gax_gpon_lineprofile_counter_plus_val(uint16_t number, uint32_t n) {
    return g_line.counter_plus(number, n);
}

app_return_code gax_gpon_lineprofile_counter_minus_val(uint16_t number, uint32_t n) {
    return g_line.counter_minus(number, n);
}

app_return_code gax_gpon_lineprofile_is_same(uint16_t number,
                                             const struct line_profile_cfg *block) {
    return g_line.is_same(number, block);
}

app_return_code gax_gpon_lineprofile_delete_by_id(uint16_t number) {
    return g_line.delete_by_id(number, [](line_profile_record *r) {
        gax_gpon_dbaprofile_counter_minus(r->cfg.dba_profile_id);
        if (r->cfg.traffic_profile_id)
            gax_gpon_trafficprofile_counter_minus(r->cfg.traffic_profile_id);
    });
}

int gax_gpon_lineprofile0_alter(void) {
    profile::guard g(g_line.sem());
    const line_profile_record *r = g_line.at(0);
    if (!g.held() || !r) return 0;
    // A profile 0 left out of the running configuration comes back at the next start as
    // start-up creates it, with queue set 1 holding queue 1. The state without any queue set,
    // which a commit without a DBA threshold gives, is not that one: it is written too, or the
    // saved configuration would not give it again. Start-up's own state is written as well.
    return 1;
}

app_return_code gax_gpon_lineprofile_enter(uint16_t *number, const char *name) {
    return g_line.enter(number, name, 1, qel_epon_lineprofile_llid0_init);
}

app_return_code gax_gpon_lineprofile_set_var_vty(uint16_t number,
                                                 const struct line_profile_cfg *block) {
    if (!g_line.in_table(number) || !block) return APP_INVALID_PARAM;
    uint32_t bits = 0;
    app_return_code refused = 0;
    {
        profile::guard g(g_line.sem());
        if (!g.held()) return APP_INNER_ERROR;
        line_profile_record *r = g_line.at(number);
        if (!r) return kLine.absent;
        line_profile_cfg &c = r->cfg;
        if (c.fec != block->fec) {
            c.fec = block->fec;
            bits |= LINE_CHG_FEC;
        }
        if (memcmp(c.queue_set, block->queue_set, sizeof c.queue_set) != 0) {
            memcpy(c.queue_set, block->queue_set, sizeof c.queue_set);
            bits |= LINE_CHG_DBA_QUEUE;
        }
        if (c.dba_profile_id != block->dba_profile_id) {
            // Take the new one first: a DBA profile deleted since it was chosen leaves the
            // profile on its old one, never on none.
            refused = gax_gpon_dbaprofile_counter_plus(block->dba_profile_id);
            if (refused == 0) {
                gax_gpon_dbaprofile_counter_minus(c.dba_profile_id);
                c.dba_profile_id = block->dba_profile_id;
                bits |= LINE_CHG_DBA;
            }
        }
        if (c.traffic_profile_id != block->traffic_profile_id) {
            uint16_t to = block->traffic_profile_id;
            if (to == 0 || gax_gpon_trafficprofile_counter_plus(to) == 0) {
                if (c.traffic_profile_id)
                    gax_gpon_trafficprofile_counter_minus(c.traffic_profile_id);
                c.traffic_profile_id = to;
                bits |= LINE_CHG_RATE_LIMIT;
            }
        }
        if (c.encrypt != block->encrypt) {
            c.encrypt = block->encrypt;
            bits |= LINE_CHG_ENCRYPT;
        }
    }
    // The driver's table lock comes before ours: called once ours is released.
    app_return_code rc =
        qel_pon_drv_onu_db_onu_auth_info_tbl_set_line_profile_cfg_bit(number, bits);
    return refused ? refused : rc;
}

app_return_code gax_gpon_lineprofile_calculate_bw(uint16_t number, uint16_t *dba, uint32_t *bw) {
    if (!g_line.in_table(number)) return APP_INVALID_PARAM;
    profile::guard g(g_line.sem());
    if (!g.held()) return APP_INNER_ERROR;
    const line_profile_record *r = g_line.at(number);
    if (!r) return kLine.absent;
    if (dba) *dba = r->cfg.dba_profile_id;
    return gax_gpon_dbaprofile_calculate_bw(r->cfg.dba_profile_id, bw);
}

app_return_code gax_gpon_lineprofile_get_dba_profile_id(uint16_t number, uint16_t *dba) {
    if (!g_line.in_table(number) || !dba) return APP_INVALID_PARAM;
    profile::guard g(g_line.sem());
    if (!g.held()) return APP_INNER_ERROR;
    const line_profile_record *r = g_line.at(number);
    if (!r) return kLine.absent;
    *dba = r->cfg.dba_profile_id;
    return 0;
}

} // extern "C"
