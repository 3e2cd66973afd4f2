// The ONU port facade: the Ethernet, POTS and CATV port operations of the table (onucfgOps.h)
// the Ethernet operational state, which clears the port's alarms first, and the statistics alarm
// read the alarm processing calls.
#include "core/onuAlarm.h"
#include "driver/eponCmdId.h"
#include "onu/onucfg.h"
#include "onu/onucfgCall.h"

using namespace onucfg;

extern "C" {

#define ONUCFG_DEF_PORT_NONE(name, call, cmd, kind)                                                \
    uint32_t name(uint32_t slot, uint32_t port, uint32_t onu_id, uint32_t uni) {                   \
        return port_op(call, cmd, kind, slot, port, onu_id, uni, nullptr);                         \
    }
#define ONUCFG_DEF_PORT_VAL(name, call, cmd, kind, type)                                           \
    uint32_t name(uint32_t slot, uint32_t port, uint32_t onu_id, uint32_t uni, uint32_t value) {   \
        if (!fits(value, static_cast<type>(~type{0}))) return kBadArg;                             \
        type v = static_cast<type>(value);                                                         \
        return port_op(call, cmd, kind, slot, port, onu_id, uni, &v);                              \
    }
#define ONUCFG_DEF_PORT_BUF(name, call, cmd, kind, type)                                           \
    uint32_t name(uint32_t slot, uint32_t port, uint32_t onu_id, uint32_t uni, type *buf) {        \
        return port_op(call, cmd, kind, slot, port, onu_id, uni, buf);                             \
    }
#define ONUCFG_DEF_PORT_IDBUF(name, call, cmd, kind, type)                                         \
    uint32_t name(uint32_t port_id, uint32_t onu_id, uint32_t uni, type *buf) {                    \
        return port_id_op(call, cmd, kind, port_id, onu_id, uni, buf);                             \
    }

ONUCFG_PORT_OPS(ONUCFG_DEF_PORT_NONE, ONUCFG_DEF_PORT_VAL, ONUCFG_DEF_PORT_BUF,
                ONUCFG_DEF_PORT_IDBUF)

uint32_t gax_gpon_onucfg_eth_op_state_config(uint32_t slot, uint32_t port, uint32_t onu_id,
                                             uint32_t uni, uint32_t state) {
    uint8_t port_id;
    if (!port_id_of(slot, port, port_id) || !onu_ok(onu_id) || !uni_ok(ETH, uni) ||
        !fits(state, UINT8_MAX))
        return kBadArg;
    // The alarms go for every state, also when the state stays.
    gax_onu_eth_admin_disable_alarm(slot, port, onu_id, uni);
    uint8_t v = static_cast<uint8_t>(state);
    return port_op(PS, ONU_PORT_SET_ETH_OP_STATE, ETH, slot, port, onu_id, uni, &v);
}

// The alarm processing reads at most the four blocks a record holds.
uint32_t gax_gpon_onucfg_alarm_eth_stat_get(uint32_t slot, uint32_t port, uint32_t onu_id,
                                            uint32_t eth_port, struct onu_eth_stat_alarm *block) {
    if (eth_port >= ONU_ETH_PORT_NUM) return kBadArg;
    return port_op(PG, ONU_PORT_GET_DISP_STAT_ALARM, ETH, slot, port, onu_id, eth_port, block);
}

} // extern "C"
