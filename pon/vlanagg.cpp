// VLAN aggregation facade over the adapter, the record of aggregation VLANs per chip and the
// running-configuration writers.
#include "pon/vlanagg.h"

#include <cstring>
#include <map>
#include <set>

#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "core/eponDevError.h"

namespace {

// Binds C-VLAN ranges to S-VLANs for PON ports and ONUs through the adapter and keeps two records
// beside the driver's entries: the type sent for each S-VLAN per chip, and who has bound entries
// with it. A successful bind adds its owner to the second record; an unbind leaves that record
// alone. Callers therefore unbind first, then ask whether the S-VLAN is still used, and set it
// back to regular when it is not. The configuration writers read the driver's entries, not these
// records.
constexpr uint32_t kVlanMax = 4095;

constexpr uint32_t kPortOwner = 0xFF; // the owner's ONU id for a port entry

// Type the system has set for each S-VLAN on each chip. Main thread only.
uint32_t vlanType[VLAN_AGG_CHIPS][kVlanMax];

// Index of who bound entries with each S-VLAN on each chip (chip x 4096 + S-VLAN -> port x 256 +
// ONU id), so that an unbind reads only their entries instead of every entry of the box. An
// owner whose entries went away by other means is dropped when it is next checked. Main thread
// only.
std::map<uint32_t, std::set<uint32_t>> g_users;

// The 4096 stride keeps the chips apart: S-VLAN 100 is key 100 on chip 0 and 4196 on chip 1.
uint32_t users_key(uint32_t chip, uint16_t svlan) {
    return chip * 4096u + svlan;
}

uint8_t port_id(uint32_t slot, uint32_t port) {
    return static_cast<uint8_t>(slot * 8 + port);
}

// The chip that carries the port; VLAN_AGG_CHIPS for a port id no chip carries.
uint32_t chip_of(uint32_t slot, uint32_t port) {
    // Four consecutive ports share a chip: port ids 0-3 give chip 0, 4-7 give chip 1, and id 8
    // gives 2, which is already out of range.
    uint32_t c = port_id(slot, port) / 4u;
    return c < VLAN_AGG_CHIPS ? c : VLAN_AGG_CHIPS;
}

int set_type(uint32_t slot, uint32_t port, uint16_t svlan, uint32_t type) {
    uint32_t c = chip_of(slot, port);
    if (c >= VLAN_AGG_CHIPS || svlan >= kVlanMax) return APP_INVALID_PARAM;
    // A type already recorded is not sent again, so a second entry on the same S-VLAN costs no
    // chip command.
    if (vlanType[c][svlan] == type) return 0;
    vlan_type_req req{svlan, type};
    uint32_t rc = qel_epon_vlan_type_set(port_id(slot, port), &req);
    if (rc != 0) return static_cast<int>(rc);
    // Recorded after the chip accepted it; recording earlier would make a retry after a failure
    // look done and skip the send.
    vlanType[c][svlan] = type;
    return 0;
}

bool uses(const vlan_agg_entry &e, uint32_t chip, uint16_t svlan) {
    return e.cfg.chip == chip && e.cfg.svlan == svlan;
}

// Whether any entry of the owner (a port, or one ONU of it) uses the S-VLAN on the chip.
bool owner_uses(uint32_t owner, uint32_t chip, uint16_t svlan) {
    // Undoes the packing done at bind time: 773 is port 3 with ONU id 5, and 1023 is port 3 with
    // 255, the port's own entries. The port is the full id, so the reads below pass slot 0.
    uint32_t p = owner / 256, o = owner % 256;
    uint32_t n = o == kPortOwner ? VLAN_AGG_PORT_ENTRIES : VLAN_AGG_ONU_ENTRIES;
    for (uint32_t i = 0; i < n; i++) {
        vlan_agg_entry e{};
        e.index = i;
        uint32_t rc = o == kPortOwner ? qel_epon_port_vlan_aggregation_binding_get(0, p, &e)
                                      : qel_epon_onu_vlan_aggregation_binding_get(0, p, o, &e);
        if (rc == 0 && uses(e, chip, svlan)) return true;
    }
    return false;
}

void add_user(uint32_t slot, uint32_t port, uint32_t onu, const vlan_agg_entry *entry) {
    uint32_t c = chip_of(slot, port);
    if (c >= VLAN_AGG_CHIPS || !entry) return;
    // Owners are kept in a set, so one with several entries on the same S-VLAN appears once.
    g_users[users_key(c, entry->cfg.svlan)].insert(port_id(slot, port) * 256u + onu);
}

void write_range(cli_context *cli, const vlan_agg_entry &e) {
    cli_out(cli, " %d %d %d", e.cfg.cvlan_start, e.cfg.cvlan_end, e.cfg.svlan);
    // Priority 0 is left out, giving the shorter form of the command: 100 200 300 without a
    // priority, 100 200 300 5 with one.
    if (e.cfg.priority != 0) cli_out(cli, " %d", e.cfg.priority);
    cli_out(cli, "\r\n");
}

} // namespace

extern "C" {

uint32_t qel_epon_vlan_aggregation_init(void) {
    // Zero is the regular type, so clearing the bytes records each S-VLAN as regular; no command
    // is sent to the chips.
    memset(vlanType, 0, sizeof vlanType);
    g_users.clear();
    return 0;
}

uint32_t qel_epon_port_vlan_aggregation_bind(uint32_t slot, uint32_t port, vlan_agg_entry *entry) {
    uint32_t rc = qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_PORT_VLAN_AGG, entry);
    if (rc == 0) add_user(slot, port, kPortOwner, entry);
    return rc;
}

uint32_t qel_epon_port_vlan_aggregation_unbind(uint32_t slot, uint32_t port,
                                               vlan_agg_entry *entry) {
    // The owner stays in the index, since it may have other entries with this S-VLAN; the usage
    // check drops it later.
    return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_PORT_VLAN_AGG_DEL, entry);
}

uint32_t qel_epon_port_vlan_aggregation_unbind_all(uint32_t slot, uint32_t port, void *buf) {
    return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_PORT_VLAN_AGG_DEL_ALL, buf);
}

uint32_t qel_epon_port_vlan_aggregation_binding_get(uint32_t slot, uint32_t port,
                                                    vlan_agg_entry *entry) {
    return qel_epon_hw_olt_get(port_id(slot, port), OLT_GET_PORT_VLAN_AGG, entry);
}

uint32_t qel_epon_vlan_type_set(uint32_t port, vlan_type_req *req) {
    return qel_epon_hw_olt_set(static_cast<uint8_t>(port), OLT_SET_SLOT_VLAN_TYPE_CFG, req);
}

uint32_t qel_epon_vlan_type_get(uint32_t port, vlan_type_req *req) {
    return qel_epon_hw_olt_get(static_cast<uint8_t>(port), OLT_GET_DEV_VLAN_TYPE, req);
}

uint32_t qel_epon_onu_vlan_aggregation_bind(uint32_t slot, uint32_t port, uint32_t onu_id,
                                            vlan_agg_entry *entry) {
    uint32_t rc = qel_epon_hw_onu_set(port_id(slot, port), static_cast<uint8_t>(onu_id),
                                      ONU_SET_VLAN_AGG, entry);
    // Cut to the same eight bits the adapter gets. Id 255 marks port entries in the index, so an
    // ONU id must stay below it.
    if (rc == 0) add_user(slot, port, onu_id & 0xFF, entry);
    return rc;
}

uint32_t qel_epon_onu_vlan_aggregation_unbind(uint32_t slot, uint32_t port, uint32_t onu_id,
                                              vlan_agg_entry *entry) {
    return qel_epon_hw_onu_set(port_id(slot, port), static_cast<uint8_t>(onu_id),
                               ONU_SET_VLAN_AGG_DEL, entry);
}

uint32_t qel_epon_onu_vlan_aggregation_unbind_all(uint32_t slot, uint32_t port, uint32_t onu_id,
                                                  void *buf) {
    return qel_epon_hw_onu_set(port_id(slot, port), static_cast<uint8_t>(onu_id),
                               ONU_SET_VLAN_AGG_DEL_ALL, buf);
}

uint32_t qel_epon_onu_vlan_aggregation_binding_get(uint32_t slot, uint32_t port, uint32_t onu_id,
                                                   vlan_agg_entry *entry) {
    return qel_epon_hw_onu_get(port_id(slot, port), static_cast<uint8_t>(onu_id), ONU_GET_VLAN_AGG,
                               entry);
}

uint32_t qel_epon_onu_vlan_mode_set(uint32_t slot, uint32_t port, uint32_t onu_id, void *buf) {
    return qel_epon_hw_onu_set(port_id(slot, port), static_cast<uint8_t>(onu_id), ONU_SET_VLAN_MODE,
                               buf);
}

uint32_t qel_epon_onu_vlan_mode_get(uint32_t slot, uint32_t port, uint32_t onu_id, void *buf) {
    return qel_epon_hw_onu_get(port_id(slot, port), static_cast<uint8_t>(onu_id), ONU_GET_VLAN_MODE,
                               buf);
}

uint32_t qel_epon_onu_vlan_access_set(uint32_t slot, uint32_t port, uint32_t onu_id, void *buf) {
    return qel_epon_hw_onu_set(port_id(slot, port), static_cast<uint8_t>(onu_id),
                               ONU_SET_VLAN_ACCESS, buf);
}

uint32_t qel_epon_onu_vlan_access_get(uint32_t slot, uint32_t port, uint32_t onu_id, void *buf) {
    return qel_epon_hw_onu_get(port_id(slot, port), static_cast<uint8_t>(onu_id),
                               ONU_GET_VLAN_ACCESS, buf);
}

// Call it after the unbind; before that, the entry being removed would still count as a user.
uint32_t qel_epon_vlan_aggregation_type_invalid(uint32_t slot, uint32_t port, uint16_t svlan) {
    uint32_t c = chip_of(slot, port);
    // A port no chip carries gives chip 2, for which no owner is ever added, so the answer is 1.
    auto it = g_users.find(users_key(c, svlan));
    if (it == g_users.end()) return 1;
    std::set<uint32_t> &owners = it->second;
    for (auto o = owners.begin(); o != owners.end();) {
        // One live owner settles the answer; the owners after it stay unchecked until a later
        // call.
        if (owner_uses(*o, c, svlan)) return 0;
        // Erasing returns the next owner, which is why the loop header has no step.
        o = owners.erase(o);
    }
    g_users.erase(it);
    return 1;
}

int qel_epon_vlan_aggregation_type_set(uint32_t slot, uint32_t port, uint16_t svlan) {
    return set_type(slot, port, svlan, VLAN_TYPE_AGGREGATE);
}

int qel_epon_vlan_regular_type_set(uint32_t slot, uint32_t port, uint16_t svlan) {
    return set_type(slot, port, svlan, VLAN_TYPE_REGULAR);
}

uint32_t qel_epon_vlan_aggregation_type_of(uint32_t chip, uint16_t svlan) {
    if (chip >= VLAN_AGG_CHIPS || svlan >= kVlanMax) return VLAN_TYPE_REGULAR;
    return vlanType[chip][svlan];
}

int qel_epon_port_vlan_aggregation_cfg_write(cli_context *cli, uint32_t slot, uint32_t port) {
    for (uint32_t i = 0; i < VLAN_AGG_PORT_ENTRIES; i++) {
        vlan_agg_entry e{};
        e.index = i;
        // Empty indexes can lie between used ones, so the walk goes on to the last index instead
        // of stopping at the first miss.
        if (qel_epon_port_vlan_aggregation_binding_get(slot, port, &e) != 0) continue;
        cli_out(cli, " vlan aggregation pon-port cvlan-range");
        write_range(cli, e);
    }
    return 0;
}

int qel_epon_onu_vlan_aggregation_cfg_write(cli_context *cli, uint32_t slot, uint32_t port,
                                            uint32_t onu_id) {
    for (uint32_t i = 0; i < VLAN_AGG_ONU_ENTRIES; i++) {
        vlan_agg_entry e{};
        e.index = i;
        if (qel_epon_onu_vlan_aggregation_binding_get(slot, port, onu_id, &e) != 0) continue;
        // Commands number ONUs from 1: id 0 is written as ont 1, which the bind command turns back
        // into 0.
        cli_out(cli, " vlan aggregation ont %d cvlan-range", static_cast<int>(onu_id + 1));
        write_range(cli, e);
    }
    return 0;
}

} // extern "C"
