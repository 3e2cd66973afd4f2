// Recording stand-in for the chip request functions and switch services the link monitoring,
// port operations and LLID bandwidth call, and for the ONU lookups, the ACL builder and the PON
// port facade: each is __wrap_<name>, which the linker's --wrap puts in place of <name>.
#include "link_chip_double.h"

#include "pon/acl.h"
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_onu_db.h"
#include "sdk/api/ess.h"

#include <cstring>

// Link-time replacements let the driver code under test run without a switch chip. A replaced
// request normally goes through rec, which logs the arguments and picks the result, and on success
// a read is answered from the fields of g_chip that the test has filled. The ONU lookups and the
// ACL builder are not logged and follow fixed arithmetic rules, so tests can work out the expected
// ids by hand.
ChipDouble g_chip;

// Logs one request with a copy of its record bytes, then chooses the result: the next queued value
// for op if there is one, otherwise the fixed value in rc, otherwise 0. The bytes are copied
// because the caller's buffer may be gone when the test looks at them.
int32_t ChipDouble::rec(const char *op, uint32_t device, uint32_t a, uint32_t b, uint32_t c,
                        const void *data, size_t len) {
    std::lock_guard<std::mutex> lk(mu);
    Call call{op, device, a, b, c, {}};
    if (data)
        call.rec.assign(static_cast<const uint8_t *>(data),
                        static_cast<const uint8_t *>(data) + len);
    // Logged before the result is chosen, so refused requests show up in the log too.
    calls.push_back(call);
    auto it = rc_seq.find(op);
    // With {0, 4, 0} queued, the second call fails with 4; from the fourth call on the queue is
    // empty and rc decides.
    if (it != rc_seq.end() && !it->second.empty()) {
        int32_t v = it->second.front();
        it->second.pop_front();
        return v;
    }
    auto r = rc.find(op);
    return r == rc.end() ? 0 : r->second;
}

extern "C" {

// Not logged, so tests that compare the whole list of requests need not list id lookups.
int32_t __wrap_epon_device_id_find_by_index(uint32_t index) {
    return static_cast<int32_t>(kDeviceBase + index);
}

int32_t __wrap_olt_mgmt_i2c_read(uint32_t d, uint32_t pon, uint32_t address, uint32_t k3,
                                 uint32_t length, uint8_t *data) {
    int32_t rc = g_chip.rec("i2c_read", d, pon, address, length);
    // Copies at most 255 bytes, the size of page, whatever length is asked for.
    if (rc == 0) memcpy(data, g_chip.page, length < 255 ? length : 255);
    (void)k3;
    return rc;
}

int32_t __wrap_olt_port_pon_stats_get(uint32_t d, uint32_t port, uint8_t *stats) {
    int32_t rc = g_chip.rec("stats_get", d, port);
    if (rc == 0) {
        // stats is an array of 38 words, so the caller's buffer must hold 152 bytes.
        memcpy(stats, g_chip.stats, sizeof g_chip.stats);
    }
    return rc;
}

int32_t __wrap_olt_port_pon_mac_get(uint32_t d, uint32_t port, uint8_t *rec) {
    int32_t rc = g_chip.rec("pon_mac_get", d, port);
    // A recognisable fill: a test that finds 0x5A in a later pon_mac_set knows the record was read
    // first and then written back.
    if (rc == 0) memset(rec, 0x5A, 36);
    return rc;
}

int32_t __wrap_olt_port_pon_mac_set(uint32_t d, uint32_t port, uint32_t mask, const uint8_t *rec) {
    return g_chip.rec("pon_mac_set", d, port, mask, 0, rec, 36);
}

int32_t __wrap_olt_port_pon_phy_get(uint32_t d, uint32_t port, uint8_t *rec) {
    int32_t rc = g_chip.rec("pon_phy_get", d, port);
    if (rc == 0) {
        memset(rec, 0, 12);
        rec[5] = 1;
    }
    return rc;
}

int32_t __wrap_olt_port_pon_laser_set(uint32_t d, uint32_t port, uint32_t mask,
                                      const uint8_t *rec) {
    return g_chip.rec("laser_set", d, port, mask, 0, rec, 4);
}

int32_t __wrap_olt_psg_pon_cfg_set(uint32_t d, uint32_t pon, uint32_t mask, const uint8_t *cfg) {
    return g_chip.rec("psg_set", d, pon, mask, 0, cfg, 12);
}

// Together with the setter below this behaves like a real register: a successful set replaces the
// 10 bytes that the next get returns, so read-modify-write sequences can be checked by their
// effect.
int32_t __wrap_olt_p2p_cfg_get(uint32_t d, uint8_t *cfg) {
    int32_t rc = g_chip.rec("p2p_get", d);
    if (rc == 0) memcpy(cfg, g_chip.p2p, 10);
    return rc;
}

int32_t __wrap_olt_p2p_cfg_set(uint32_t d, uint32_t mask, const uint8_t *cfg) {
    int32_t rc = g_chip.rec("p2p_set", d, mask, 0, 0, cfg, 10);
    if (rc == 0) memcpy(g_chip.p2p, cfg, 10);
    return rc;
}

int32_t __wrap_olt_om_opm_cancel_set(uint32_t d, uint32_t pon) {
    return g_chip.rec("opm_cancel", d, pon);
}

int32_t __wrap_olt_om_opm_trigger_set(uint32_t d, uint32_t pon, const uint8_t *trigger) {
    return g_chip.rec("opm_trigger", d, pon, 0, 0, trigger, 24);
}

int32_t __wrap_olt_om_opm_status_get(uint32_t d, uint32_t pon, uint8_t *status) {
    int32_t rc = g_chip.rec("opm_status", d, pon);
    if (rc == 0) memcpy(status, g_chip.status, 56);
    return rc;
}

int32_t __wrap_olt_om_lao_mode_set(uint32_t d, uint32_t pon, uint32_t word, const uint8_t *mode) {
    int32_t rc = g_chip.rec("lao_set", d, pon, word, 0, mode, 12);
    // The chip's laser-always-on event, as its handler would record it.
    if (g_chip.lao_event) qel_epon_drv_db_port_lao_detect_set(g_chip.lao_event_port, 1);
    return rc;
}

int32_t __wrap_olt_om_lol_mode_set(uint32_t d, uint32_t pon, uint32_t k2, uint32_t k3,
                                   const uint8_t *mode) {
    return g_chip.rec("lol_set", d, pon, k2, k3, mode, 24);
}

int32_t __wrap_olt_l2_fdb_cfg_get(uint32_t d, uint8_t *cfg) {
    int32_t rc = g_chip.rec("fdb_cfg_get", d);
    if (rc == 0) {
        memset(cfg, 0, 44);
        // The aging time is the one field filled in; the driver finds it at offset 16 of a record
        // that is otherwise zero.
        memcpy(cfg + 16, &g_chip.aging, 4);
    }
    return rc;
}

int32_t __wrap_olt_l2_fdb_srch_set(uint32_t d, const uint8_t *srch) {
    return g_chip.rec("srch_set", d, 0, 0, 0, srch, 24);
}

// Returns one batch of the table in fdb. With 120 entries, start 100 and n 50, it copies 20
// entries, sets count to 20 and head to 120. On a refused request the outputs stay untouched.
int32_t __wrap_olt_l2_fdb_srch_entry_get(uint32_t d, uint32_t start, uint32_t n, uint16_t *head,
                                         uint16_t *count, uint8_t *entries) {
    int32_t rc = g_chip.rec("srch_get", d, start, n);
    if (rc != 0) return rc;
    uint32_t total = static_cast<uint32_t>(g_chip.fdb.size());
    uint32_t k = 0;
    for (; k < n && start + k < total; k++)
        memcpy(entries + 24 * k, g_chip.fdb[start + k].data(), 24);
    *count = static_cast<uint16_t>(k);
    *head = static_cast<uint16_t>(start + k);
    return 0;
}

int32_t __wrap_olt_l2_fdb_flush_set(uint32_t d, uint32_t mask, const uint8_t *flush) {
    return g_chip.rec("fdb_flush", d, mask, 0, 0, flush, 22);
}

int32_t __wrap_olt_dba_upstream_sla_cfg_set(uint32_t d, uint32_t pon, uint32_t llid,
                                            const uint8_t *cfg) {
    return g_chip.rec("sla_set", d, pon, llid, 0, cfg, 16);
}

int32_t __wrap_olt_sched_onu_cfg_get(uint32_t d, uint32_t pon, uint32_t llid, uint8_t *cfg) {
    int32_t rc = g_chip.rec("sched_get", d, pon, llid);
    if (rc == 0) memcpy(cfg, g_chip.sched, sizeof g_chip.sched);
    return rc;
}

int32_t __wrap_olt_sched_onu_cfg_set(uint32_t d, uint32_t pon, uint32_t llid, const uint8_t *cfg) {
    return g_chip.rec("sched_set", d, pon, llid, 0, cfg, 656);
}

int __wrap_ess_crypto_pon_cfg_set(uint16_t d, uint16_t port, uint32_t mask, const uint8_t *cfg) {
    return g_chip.rec("crypto_set", d, port, mask, 0, cfg, 12);
}

int __wrap_ess_bdg_mode_set(uint16_t d, uint8_t mac_move, uint8_t mac_learn, uint32_t age) {
    return g_chip.rec("bdg_set", d, mac_move, mac_learn, age);
}

int __wrap_ess_vlan_op_flush_port(uint16_t d, uint16_t port) {
    return g_chip.rec("vlan_op_flush", d, port);
}

int __wrap_ess_vlan_op_trans_add(uint16_t d, ess_vlan_op_cfg *cfg) {
    // The record is logged before index is filled in, so the log shows what the caller passed.
    int32_t rc = g_chip.rec("vlan_op_add", d, cfg->port, 0, 0, cfg, sizeof *cfg);
    // The rule index follows from the first VLAN, so a test can tell which entry got which rule: a
    // vid_start of 100 gives 1100.
    if (rc == 0) cfg->index = 1000 + cfg->vid_start;
    return rc;
}

int __wrap_ess_cls_flush_port(uint16_t d, uint16_t port) {
    return g_chip.rec("cls_flush", d, port);
}

int __wrap_ess_vlan_type_set(uint16_t d, uint16_t vid, uint16_t type) {
    return g_chip.rec("vlan_type_set", d, vid, type);
}

int __wrap_ess_vlan_type_get(uint16_t d, uint16_t vid, uint16_t *type) {
    int32_t rc = g_chip.rec("vlan_type_get", d, vid);
    if (rc == 0) *type = 3;
    return rc;
}

void __wrap_qel_epon_poncfg_led_set(uint32_t port_id, uint32_t state) {
    g_chip.rec("led", 0, port_id, state);
}

// Answers from online_llid: a negative value means no ONU is online and gives 19, anything else
// reports ONU 3 on that LLID, whatever the port.
uint32_t
__wrap_qel_pon_drv_onu_db_onu_auth_info_tbl_get_first_online(uint8_t port_id, uint8_t *onu_id,
                                                             struct onu_auth_ident *ident) {
    (void)port_id;
    if (g_chip.online_llid < 0) return 19;
    *onu_id = 3;
    ident->llid = static_cast<uint8_t>(g_chip.online_llid);
    return 0;
}

// LLID n belongs to ONU n + 1 on every port, since port_id is multiplied by 0. LLID 5 gives ONU 6.
uint32_t __wrap_qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(uint8_t port_id,
                                                                        uint8_t llid,
                                                                        uint8_t *onu_id) {
    if (llid >= 60) return 19; // LLIDs 60-63 have no ONU here
    *onu_id = static_cast<uint8_t>(port_id * 0 + llid + 1);
    return 0;
}

// The reverse of the lookup above: ONU 4 gives LLID 3. ONU 0 would give -1, so it is answered with
// 19.
uint32_t __wrap_qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(uint8_t, uint8_t onu_id,
                                                              uint8_t *llid) {
    if (onu_id == 0) return 19;
    *llid = static_cast<uint8_t>(onu_id - 1);
    return 0;
}

// Accepts ACL ids 8000 to 8199 and stores the offset from 8000 as precedence, which fits a byte.
// Other ids give 95 and leave cfg alone, which lets a test provoke an entry that cannot be built.
uint32_t __wrap_qel_epon_ess_cls_cfg_build(const struct acl_binding *binding, ess_cls_cfg *cfg) {
    if (binding->acl_id < 8000 || binding->acl_id > 8199) return 95;
    cfg->precedence = static_cast<uint8_t>(binding->acl_id - 8000);
    return 0;
}

uint32_t __wrap_qel_epon_ess_cls_add(uint32_t d, ess_cls_cfg *cfg) {
    int32_t rc = g_chip.rec("cls_add", d, cfg->bind_port, cfg->bind_llid);
    // Precedence carries the ACL number through to the rule index: ACL 8001 has precedence 1 and
    // gets index 501.
    if (rc == 0) cfg->index = 500u + cfg->precedence;
    return static_cast<uint32_t>(rc);
}

} // extern "C"
