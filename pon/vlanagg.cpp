// VLAN aggregation facade over the adapter, the record of aggregation VLANs per chip and the
// running-configuration writers.
#include "pon/vlanagg.h"

#include <cstring>

#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"

namespace {

constexpr uint32_t kVlanMax = 4095;
constexpr uint32_t kPorts = 8;
constexpr uint32_t kOnus = 64;

// Type the system has set for each S-VLAN on each chip. Main thread only.
uint32_t vlanType[VLAN_AGG_CHIPS][kVlanMax];

uint8_t port_id(uint32_t slot, uint32_t port) {
    return static_cast<uint8_t>(slot * 8 + port);
}

// The chip that carries the port; VLAN_AGG_CHIPS for a port id no chip carries.
uint32_t chip_of(uint32_t slot, uint32_t port) {
    uint32_t c = port_id(slot, port) / 4u;
    return c < VLAN_AGG_CHIPS ? c : VLAN_AGG_CHIPS;
}

int set_type(uint32_t slot, uint32_t port, uint16_t svlan, uint32_t type) {
    uint32_t c = chip_of(slot, port);
    if (c >= VLAN_AGG_CHIPS || svlan >= kVlanMax) return -1;
    if (vlanType[c][svlan] == type) return 0;
    vlan_type_req req{svlan, type};
    if (qel_epon_vlan_type_set(port_id(slot, port), &req) != 0) return -1;
    vlanType[c][svlan] = type;
    return 0;
}

bool uses(const vlan_agg_entry &e, uint32_t chip, uint16_t svlan) {
    return e.cfg.chip == chip && e.cfg.svlan == svlan;
}

void write_range(cli_context *cli, const vlan_agg_entry &e) {
    cli_out(cli, " %d %d %d", e.cfg.cvlan_start, e.cfg.cvlan_end, e.cfg.svlan);
    if (e.cfg.priority != 0) cli_out(cli, " %d", e.cfg.priority);
    cli_out(cli, "\r\n");
}

} // namespace

extern "C" {

uint32_t qel_epon_vlan_aggregation_init(void) {
    memset(vlanType, 0, sizeof vlanType);
    return 0;
}

uint32_t qel_epon_port_vlan_aggregation_bind(uint32_t slot, uint32_t port, vlan_agg_entry *entry) {
    return qel_epon_hw_olt_set(port_id(slot, port), OLT_SET_PORT_VLAN_AGG, entry);
}

uint32_t qel_epon_port_vlan_aggregation_unbind(uint32_t slot, uint32_t port,
                                               vlan_agg_entry *entry) {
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
    return qel_epon_hw_onu_set(port_id(slot, port), static_cast<uint8_t>(onu_id), ONU_SET_VLAN_AGG,
                               entry);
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

uint32_t qel_epon_vlan_aggregation_type_invalid(uint32_t slot, uint32_t port, uint16_t svlan) {
    uint32_t c = chip_of(slot, port);
    for (uint32_t p = 0; p < kPorts; p++)
        for (uint32_t i = 0; i < VLAN_AGG_PORT_ENTRIES; i++) {
            vlan_agg_entry e{};
            e.index = i;
            if (qel_epon_port_vlan_aggregation_binding_get(0, p, &e) == 0 && uses(e, c, svlan))
                return 0;
        }
    for (uint32_t p = 0; p < kPorts; p++)
        for (uint32_t o = 0; o < kOnus; o++)
            for (uint32_t i = 0; i < VLAN_AGG_ONU_ENTRIES; i++) {
                vlan_agg_entry e{};
                e.index = i;
                if (qel_epon_onu_vlan_aggregation_binding_get(0, p, o, &e) == 0 &&
                    uses(e, c, svlan))
                    return 0;
            }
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
        cli_out(cli, " vlan aggregation ont %d cvlan-range", static_cast<int>(onu_id + 1));
        write_range(cli, e);
    }
    return 0;
}

} // extern "C"
