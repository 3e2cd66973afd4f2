// The ONU configuration facade's ONU-wide and OLT-level operations: the table of single calls
// (onucfgOps.h), the reboot with its event, the loops over a PON port's ONUs, the DBA threshold
// record, the VLAN pools, the load job and its selections.
#include <string.h>

#include "core/onuAlarm.h"
#include "core/utilities.h"
#include "driver/eponCmdId.h"
#include "driver/eponDrvDim.h"
#include "driver/eponDrvProfile.h"
#include "driver/hwAdapter.h"
#include "onu/onucfg.h"
#include "onu/onucfgCall.h"
#include "onu/vlanpool.h"
#include "pon/onura.h"

namespace onucfg {

// Turns slot and port into the adapter's single port number, slot * 8 + port, and leaves port_id
// unwritten when it returns false. The slot-and-port forms call this first and then work with
// port_id alone.
bool port_id_of(uint32_t slot, uint32_t port, uint8_t &port_id) {
    // Without this test slot 0, port 8 would give the same number as slot 1, port 0.
    if (port >= 8) return false;
    // The sum is made in 64 bits so that a huge slot cannot wrap: slot 0x20000000 times 8 is 0 in
    // 32 bits and would pass as port 0, while here it stays 0x100000000 and fails the next test.
    uint64_t id = uint64_t(slot) * 8 + port;
    if (id >= EPON_PORT_NUM) return false;
    port_id = static_cast<uint8_t>(id);
    return true;
}

bool port_id_ok(uint32_t port_id) {
    return port_id < EPON_PORT_NUM;
}

bool onu_ok(uint32_t onu_id) {
    return onu_id < EPON_PORT_ONU_NUM;
}

bool uni_ok(Kind kind, uint32_t uni) {
    switch (kind) {
    // Any Ethernet UNI number that fits the adapter's byte goes on: the adapter answers 29 for
    // one the ONU does not have, as the commands' 1-24 range needs.
    case ETH: return uni <= UINT8_MAX;
    case POTS: return uni < ONU_CFG_POTS_NUM;
    default: return uni < 1;
    }
}

// The slot-and-port form ends here too, so the ONU id is checked in one place for both. The buffer
// goes on unchecked, since operations without an argument pass null on purpose.
uint32_t onu_id_op(Call call, uint32_t cmd, uint32_t port_id, uint32_t onu_id, void *buf) {
    if (!port_id_ok(port_id) || !onu_ok(onu_id)) return kBadArg;
    // The narrowing must stay below the checks: an ONU id of 256 would become 0 and reach another
    // ONU.
    auto p = static_cast<uint8_t>(port_id), o = static_cast<uint8_t>(onu_id);
    // Whatever is not S is a read, so callers pass S or G here; PS would be taken for a read and
    // belongs to port_id_op.
    return call == S ? qel_epon_hw_onu_set(p, o, cmd, buf) : qel_epon_hw_onu_get(p, o, cmd, buf);
}

uint32_t onu_op(Call call, uint32_t cmd, uint32_t slot, uint32_t port, uint32_t onu_id, void *buf) {
    uint8_t port_id;
    if (!port_id_of(slot, port, port_id)) return kBadArg;
    return onu_id_op(call, cmd, port_id, onu_id, buf);
}

// The UNI form of onu_id_op: the same order of checks, then narrowing, with PS for a write and any
// other value for a read. The kind only picks the UNI range; it is not handed to the adapter, so
// cmd alone tells it which sort of port is meant.
uint32_t port_id_op(Call call, uint32_t cmd, Kind kind, uint32_t port_id, uint32_t onu_id,
                    uint32_t uni, void *buf) {
    if (!port_id_ok(port_id) || !onu_ok(onu_id) || !uni_ok(kind, uni)) return kBadArg;
    auto p = static_cast<uint8_t>(port_id), o = static_cast<uint8_t>(onu_id);
    auto u = static_cast<uint8_t>(uni);
    return call == PS ? qel_epon_hw_onu_port_set(p, o, u, cmd, buf)
                      : qel_epon_hw_onu_port_get(p, o, u, cmd, buf);
}

uint32_t port_op(Call call, uint32_t cmd, Kind kind, uint32_t slot, uint32_t port, uint32_t onu_id,
                 uint32_t uni, void *buf) {
    uint8_t port_id;
    if (!port_id_of(slot, port, port_id)) return kBadArg;
    return port_id_op(call, cmd, kind, port_id, onu_id, uni, buf);
}

} // namespace onucfg

namespace {

using namespace onucfg;

constexpr uint8_t kAllOnus = 255; // the whole PON port
constexpr uint8_t kSystem = 255;  // a system-wide OLT setting

// The PON port's own calls (ONU id 255): only the port is the caller's.
uint32_t port_wide(uint32_t slot, uint32_t port, uint32_t cmd, void *buf) {
    // The adapter is called directly because onu_op would refuse ONU id 255 with 4.
    uint8_t port_id;
    if (!port_id_of(slot, port, port_id)) return kBadArg;
    return qel_epon_hw_onu_set(port_id, kAllOnus, cmd, buf);
}

// Profile bindings: 0 and 8 succeed, 19 counts nowhere, always 64 passes.
void binding_loop(uint32_t slot, uint32_t port, uint32_t cmd, const uint16_t *value, uint32_t *ok,
                  uint32_t *failed) {
    *ok = *failed = 0;
    for (uint32_t n = 0; n < EPON_PORT_ONU_NUM; n++) {
        // A new copy for each pass, since the adapter gets a writable pointer; whatever it does to
        // v, the next ONU still gets the caller's value. A null value means a clear command, which
        // is sent without a buffer.
        uint16_t v = value ? *value : 0;
        // A slot or port out of range is not caught before the loop: each pass then answers 4, so
        // the counters end as 0 successes and 64 failures.
        uint32_t rc = onu_op(S, cmd, slot, port, n, value ? &v : nullptr);
        if (rc == 0 || rc == APP_CONFIG_REPEATED) {
            ++*ok;
        } else if (rc != APP_ONT_NOT_EXIST) {
            ++*failed;
        }
    }
}

// Checks the counters and the id, then narrows the id to the 16 bits that the binding commands
// take. A null id selects the clear form. Both checks return before binding_loop zeroes the
// counters, so a result of 4 leaves them as the caller had them.
uint32_t binding_all(uint32_t slot, uint32_t port, uint32_t cmd, const uint32_t *id, uint32_t *ok,
                     uint32_t *failed) {
    if (!ok || !failed) return kBadArg;
    if (id && !fits(*id, UINT16_MAX)) return kBadArg;
    uint16_t v = id ? static_cast<uint16_t>(*id) : 0;
    binding_loop(slot, port, cmd, id ? &v : nullptr, ok, failed);
    return 0;
}

// Life-cycle actions: only 0 succeeds; the bound is read again before every pass.
void life_cycle_loop(uint32_t slot, uint32_t port, uint32_t cmd, uint32_t *ok, uint32_t *failed) {
    if (!ok || !failed) return;
    *ok = *failed = 0;
    // Should the bound ever exceed the ONU ids that onu_ok accepts, the extra passes answer 4 and
    // count as failures.
    for (uint32_t n = 0; n < qel_epon_hw_pon_max_llid_num(); n++) {
        uint32_t rc = onu_op(S, cmd, slot, port, n, nullptr);
        if (rc == 0) {
            ++*ok;
            // Each ONU that was reset raises its own event, as in qel_epon_onucfg_reboot; the
            // other commands that share this loop raise none.
            if (cmd == ONU_SET_RESET) gax_onu_device_reset_event(slot, port, n);
        } else if (rc != APP_ONT_NOT_EXIST) {
            ++*failed;
        }
    }
}

// The load job's selection map and state bytes of one ONU.
constexpr uint32_t kMapBytes = sizeof(onu_load_job::selection) / EPON_PORT_NUM;
// The selection bytes are split evenly between the PON ports; a port's part is a bit list indexed
// by ONU id.
uint8_t *selection_map(onu_load_job &job, uint8_t port_id) {
    return job.selection + port_id * kMapBytes;
}
// Index into the job's state and progress arrays, which hold one byte per ONU, port after port.
// With 64 ONUs on a port, port 2, ONU 5 is entry 2 * 64 + 5 = 133.
uint32_t job_index(uint8_t port_id, uint32_t onu_id) {
    return port_id * EPON_PORT_ONU_NUM + onu_id;
}
// The selecting functions write kSelected; kLoading is only tested here, to refuse taking an ONU
// out while it loads.
constexpr uint8_t kSelected = 1, kLoading = 2;

// The checks shared by selecting and deselecting one ONU. The null test comes first because the
// job is read next, and bad arguments answer 4 even while a job runs. On 0, port_id is filled in
// for the caller.
uint32_t job_check(const onu_load_job *job, uint32_t slot, uint32_t port, uint32_t onu_id,
                   uint8_t &port_id) {
    if (!job || !port_id_of(slot, port, port_id) || !onu_ok(onu_id)) return kBadArg;
    if (job->in_progress) return APP_LOAD_ALREADY_START;
    return 0;
}

} // namespace

extern "C" {

#define ONUCFG_DEF_NONE(name, call, cmd)                                                           \
    uint32_t name(uint32_t slot, uint32_t port, uint32_t onu_id) {                                 \
        return onu_op(call, cmd, slot, port, onu_id, nullptr);                                     \
    }
// The value is checked against the row's max before the cast, so nothing is cut off silently. The
// row's type also fixes how many bytes lie behind the pointer, so it must match what the adapter
// expects for that command.
#define ONUCFG_DEF_VAL(name, call, cmd, type, max)                                                 \
    uint32_t name(uint32_t slot, uint32_t port, uint32_t onu_id, uint32_t value) {                 \
        if (!fits(value, max)) return kBadArg;                                                     \
        type v = static_cast<type>(value);                                                         \
        return onu_op(call, cmd, slot, port, onu_id, &v);                                          \
    }
// The buffer serves reads and writes alike, depending on the row's call. It is passed on as it is,
// null included.
#define ONUCFG_DEF_BUF(name, call, cmd, type)                                                      \
    uint32_t name(uint32_t slot, uint32_t port, uint32_t onu_id, type *buf) {                      \
        return onu_op(call, cmd, slot, port, onu_id, buf);                                         \
    }
#define ONUCFG_DEF_IDBUF(name, call, cmd, type)                                                    \
    uint32_t name(uint32_t port_id, uint32_t onu_id, type *buf) {                                  \
        return onu_id_op(call, cmd, port_id, onu_id, buf);                                         \
    }

// Expands each row of the table into one definition. The header expands the same table into the
// declarations, so a new or changed row alters both together.
ONUCFG_ONU_OPS(ONUCFG_DEF_NONE, ONUCFG_DEF_VAL, ONUCFG_DEF_BUF, ONUCFG_DEF_IDBUF)

uint32_t qel_epon_onucfg_reboot(uint32_t slot, uint32_t port, uint32_t onu_id) {
    uint32_t rc = onu_op(S, ONU_SET_RESET, slot, port, onu_id, nullptr);
    // Raised only after the adapter has accepted the reset; by then onu_op has also checked the
    // three ids passed on here.
    if (rc == 0) gax_onu_device_reset_event(slot, port, onu_id);
    return rc;
}

uint32_t qel_epon_onucfg_tx_power_supply_all(uint32_t slot, uint32_t port, uint32_t value) {
    if (!fits(value, UINT16_MAX)) return kBadArg;
    uint16_t v = static_cast<uint16_t>(value);
    return port_wide(slot, port, ONU_SET_LASER_CONTROL_ALL, &v);
}

uint32_t qel_epon_onucfg_pm_status_all_set(uint32_t slot, uint32_t port, uint32_t value) {
    // All 32 bits of the value go to the adapter, so there is no width to check, unlike the 16-bit
    // laser value above.
    return port_wide(slot, port, ONU_SET_PM_ALL, &value);
}

uint32_t qel_epon_onucfg_dba_threshold_config_set(uint32_t slot, uint32_t port, uint32_t onu_id,
                                                  uint32_t queue_set,
                                                  const struct dba_queue_set *block) {
    if (!block || queue_set >= ONU_CFG_DBA_QSET_NUM) return kBadArg;
    // Zeroed first, so that whatever is not set below goes out as 0. The caller's block is copied
    // in and stays untouched.
    dba_threshold_req req{};
    req.index = static_cast<uint8_t>(queue_set);
    req.set = *block;
    return onu_op(S, ONU_SET_DBA_THRESHOLD, slot, port, onu_id, &req);
}

void gax_gpon_onucfg_service_sla_set_all(uint32_t slot, uint32_t port, uint32_t sla_id,
                                         uint32_t *ok, uint32_t *failed) {
    binding_all(slot, port, ONU_SET_SLA, &sla_id, ok, failed);
}
void gax_gpon_onucfg_service_sla_clear_all(uint32_t slot, uint32_t port, uint32_t *ok,
                                           uint32_t *failed) {
    binding_all(slot, port, ONU_SET_SLA_CLEAR, nullptr, ok, failed);
}
uint32_t gax_gpon_onucfg_alarm_set_all(uint32_t slot, uint32_t port, uint32_t alarm_id,
                                       uint32_t *ok, uint32_t *failed) {
    return binding_all(slot, port, ONU_SET_ALARM, &alarm_id, ok, failed);
}
uint32_t gax_gpon_onucfg_alarm_clear_all(uint32_t slot, uint32_t port, uint32_t *ok,
                                         uint32_t *failed) {
    return binding_all(slot, port, ONU_SET_ALARM_CLEAR, nullptr, ok, failed);
}
uint32_t gax_gpon_onucfg_optical_alarm_set_all(uint32_t slot, uint32_t port, uint32_t alarm_id,
                                               uint32_t *ok, uint32_t *failed) {
    return binding_all(slot, port, ONU_SET_OPTICAL_ALARM, &alarm_id, ok, failed);
}
uint32_t gax_gpon_onucfg_optical_alarm_clear_all(uint32_t slot, uint32_t port, uint32_t *ok,
                                                 uint32_t *failed) {
    return binding_all(slot, port, ONU_SET_OPTICAL_ALARM_CLEAR, nullptr, ok, failed);
}

void qel_epon_onucfg_def_setting_all(uint32_t slot, uint32_t port, uint32_t *ok, uint32_t *failed) {
    life_cycle_loop(slot, port, ONU_SET_CFG_DEFAULT, ok, failed);
}
void qel_epon_onucfg_reregister_all(uint32_t slot, uint32_t port, uint32_t *ok, uint32_t *failed) {
    life_cycle_loop(slot, port, ONU_SET_DEREG, ok, failed);
}
void qel_epon_onucfg_reboot_all(uint32_t slot, uint32_t port, uint32_t *ok, uint32_t *failed) {
    life_cycle_loop(slot, port, ONU_SET_RESET, ok, failed);
}

uint32_t qel_epon_onucfg_ont_load(struct onu_load_job *job) {
    return qel_epon_hw_olt_set(kSystem, OLT_SET_ONU_UPGRADE, job);
}
uint32_t qel_epon_onucfg_ont_load_state_get(struct onu_load_job *job) {
    return qel_epon_hw_olt_get(kSystem, OLT_GET_ONU_UPGRADE_STATUS, job);
}

uint32_t qel_epon_onucfg_ont_dba_config_get(uint32_t slot, uint32_t port,
                                            struct llid_bw_info *info) {
    uint8_t port_id;
    if (!port_id_of(slot, port, port_id)) return kBadArg;
    // The ONU id comes in through the record that is also the output, so it is checked there. A
    // null record skips this check and goes on to the adapter.
    if (info && !onu_ok(info->onu_id)) return kBadArg;
    return qel_epon_hw_olt_get(port_id, OLT_GET_ONU_BW, info);
}

uint32_t qel_epon_poncfg_vlanpool_add(struct vlan_pool_entry *entry) {
    return qel_epon_hw_olt_set(kSystem, OLT_SET_VLANPOOL_ADD, entry);
}
uint32_t qel_epon_poncfg_vlanpool_del(uint8_t pool) {
    return qel_epon_hw_olt_set(kSystem, OLT_SET_VLANPOOL_DEL, &pool);
}
uint32_t qel_epon_poncfg_vlanpool_modefy(struct vlan_pool_entry *entry) {
    return qel_epon_hw_olt_set(kSystem, OLT_SET_VLANPOOL_MODIFY, entry);
}
// The caller sets entry->pool before the call to say which pool it wants, as the
// running-configuration writer does for pools 0 to 127.
uint32_t qel_epon_poncfg_vlanpool_get(struct vlan_pool_entry *entry) {
    return qel_epon_hw_olt_get(kSystem, OLT_GET_VLANPOOL, entry);
}
uint32_t qel_epon_poncfg_vlanpool_bind(uint8_t pool) {
    return qel_epon_hw_olt_set(kSystem, OLT_SET_VLANPOOL_BIND_PLUS, &pool);
}
uint32_t qel_epon_poncfg_vlanpool_no_bind(uint8_t pool) {
    return qel_epon_hw_olt_set(kSystem, OLT_SET_VLANPOOL_BIND_MINUS, &pool);
}

uint32_t qel_epon_onu_load_select(struct onu_load_job *job, uint32_t slot, uint32_t port,
                                  uint32_t onu_id) {
    uint8_t port_id = 0;
    if (uint32_t rc = job_check(job, slot, port, onu_id, port_id)) return rc;
    onu_auth_info info{};
    // The id in the record is an input: it tells the authorisation view which ONU to look up.
    info.onu_id = static_cast<uint8_t>(onu_id);
    if (uint32_t rc = qel_epon_onura_onu_auth_info_get(slot, port, &info)) return rc;
    if (info.online != 1) return APP_ONT_OFFLINE;
    // Nothing in the job changes until all checks have passed, so a refused ONU keeps its earlier
    // entry. The progress goes back to 0 so that a new selection does not show that of an earlier
    // load.
    job->state[job_index(port_id, onu_id)] = kSelected;
    job->progress[job_index(port_id, onu_id)] = 0;
    bitListSet(selection_map(*job, port_id), onu_id);
    return 0;
}

uint32_t qel_epon_onu_load_select_all(struct onu_load_job *job) {
    if (!job) return kBadArg;
    // Tested here although each single selection tests it too, because the loop drops their
    // results and a running job would otherwise be answered with 0.
    if (job->in_progress) return APP_LOAD_ALREADY_START;
    for (uint32_t port = 0; port < EPON_PORT_NUM; port++)
        for (uint32_t n = 0; n < EPON_PORT_ONU_NUM; n++) qel_epon_onu_load_select(job, 0, port, n);
    return 0;
}

// The inverse of qel_epon_onu_load_select, without asking for the ONU's online state, so an ONU
// that has gone offline can still be taken out.
uint32_t qel_epon_onu_load_no_select(struct onu_load_job *job, uint32_t slot, uint32_t port,
                                     uint32_t onu_id) {
    uint8_t port_id = 0;
    if (uint32_t rc = job_check(job, slot, port, onu_id, port_id)) return rc;
    uint8_t *map = selection_map(*job, port_id);
    if (!bitListTst(map, onu_id)) return APP_LOAD_ONT_NOT_SELECTED;
    if (job->state[job_index(port_id, onu_id)] == kLoading) return APP_LOAD_IN_PROGRESS;
    // The state byte keeps its value; the bit in the map is what decides whether the ONU counts as
    // selected.
    job->progress[job_index(port_id, onu_id)] = 0;
    bitListClr(map, onu_id);
    return 0;
}

uint32_t qel_epon_onu_load_no_select_all(struct onu_load_job *job) {
    if (!job) return kBadArg;
    if (job->in_progress) return APP_LOAD_ALREADY_START;
    // Only the map is cleared; the state and progress bytes stay until an ONU is selected again.
    memset(job->selection, 0, sizeof job->selection);
    return 0;
}

} // extern "C"
