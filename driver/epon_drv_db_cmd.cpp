// The OLT set and get identifiers served by the OLT configuration database.
#include "driver/eponCmdId.h"
#include "driver/eponDrvDim.h"
#include "driver/epon_drv_db.h"

#include <string.h>

namespace {

// Reads a T out of the request buffer, offset counted in bytes. The copy goes through memcpy
// because a field may sit at an address not aligned for T. Nothing here checks length, so buf must
// be non-null and hold at least offset + sizeof(T) bytes, in host byte order.
template <typename T> T in(const hw_olt_req *r, size_t offset = 0) {
    T v;
    memcpy(&v, static_cast<const uint8_t *>(r->buf) + offset, sizeof v);
    return v;
}

uint8_t u8(const hw_olt_req *r) {
    return in<uint8_t>(r);
}

// Unlike in(), this copies nothing: the callee works directly on the caller's buffer, which must
// be aligned and large enough for T. Getters fill it in place, and the setters that take a
// structure read it from there.
template <typename T> T *out(const hw_olt_req *r) {
    return static_cast<T *>(r->buf);
}

// The application's isolation switch and the stored P2P flag are each other's opposite.
uint8_t flip(uint8_t v) {
    // 0 becomes 1, 1 becomes 0, and anything above 1 becomes 0, so a switch value of 5 is stored
    // just as 1 would be. The apply job inverts the stored flag once more: switch 1 is stored as 0
    // and reaches the chip call as 1.
    return v <= 1 ? static_cast<uint8_t>(1 - v) : 0;
}

// One row ties a table and an identifier in it to its handler. The handlers capture nothing, so
// everything they know about a request comes from the hw_olt_req.
struct OltCase {
    uint32_t table, cmd;
    hw_olt_case fn;
};

// Rows only unpack the request and pick the id that the database call is keyed by: port, slot,
// chip or none. Ids and values are passed on without range checks here, and apart from the rows
// that return a literal 0 the database's code is the caller's answer.
const OltCase kCases[] = {
    {HW_OLT_SET, OLT_SET_PORT_NO_SHUTDOWN,
     [](const hw_olt_req *r) { return qel_epon_drv_db_port_shutdown_set(r->port_id, 0); }},
    {HW_OLT_SET, OLT_SET_PORT_SHUTDOWN,
     [](const hw_olt_req *r) { return qel_epon_drv_db_port_shutdown_set(r->port_id, 1); }},
    {HW_OLT_SET, OLT_SET_PORT_P2P,
     [](const hw_olt_req *r) { return qel_epon_drv_db_port_p2p_set(r->port_id, flip(u8(r))); }},
    {HW_OLT_SET, OLT_SET_PORT_ENCRYPT,
     [](const hw_olt_req *r) {
         // Mode and key time share one 32-bit word: the mode is the top byte, the time in seconds
         // the low 24 bits. 0x0200003C therefore means mode 2 with 60 s.
         uint32_t v = in<uint32_t>(r);
         return qel_epon_drv_db_port_encrypt_set(r->port_id, static_cast<uint8_t>(v >> 24),
                                                 v & 0xFFFFFF);
     }},
    {HW_OLT_SET, OLT_SET_PORT_ALARM_DG,
     [](const hw_olt_req *r) { return qel_epon_drv_db_port_alarm_dg_set(r->port_id, u8(r)); }},
    {HW_OLT_SET, OLT_SET_PORT_AUTO_MEASURE_SW,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_auto_measure_switch_set(r->port_id, u8(r));
     }},
    {HW_OLT_SET, OLT_SET_SLOT_MAC_TBL_CFG,
     [](const hw_olt_req *r) {
         // The buffer order is the reverse of the argument order: the 32-bit aging time comes
         // first and the learning byte follows at offset 4, so at least 5 bytes are read.
         return qel_epon_drv_db_slot_mac_tbl_cfg_set(r->slot_id, in<uint8_t>(r, 4),
                                                     in<uint32_t>(r));
     }},
    {HW_OLT_SET, OLT_SET_PORT_AUTOFIND_SW,
     [](const hw_olt_req *r) { return qel_epon_drv_db_port_autofind_sw_set(r->port_id, u8(r)); }},
    {HW_OLT_SET, OLT_SET_PORT_PREDETERMINE_SW,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_predetermine_sw_set(r->port_id, u8(r));
     }},
    {HW_OLT_SET, OLT_SET_PORT_POWERLIMIT,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_powerlimit_set(r->port_id, in<uint32_t>(r));
     }},
    {HW_OLT_SET, OLT_SET_SYS_AUTOFIND_AGING,
     [](const hw_olt_req *r) { return qel_epon_drv_db_sys_autofind_aging_set(in<uint16_t>(r)); }},
    {HW_OLT_SET, OLT_SET_SYS_AGING_TIMER,
     [](const hw_olt_req *r) { return qel_epon_drv_db_sys_aging_timer_set(in<uint16_t>(r)); }},
    {HW_OLT_SET, OLT_SET_SYS_CONFLICT_CHECK,
     [](const hw_olt_req *r) { return qel_epon_drv_db_sys_conflict_check_set(u8(r)); }},
    {HW_OLT_SET, OLT_SET_SYS_LASER_CONTROL,
     [](const hw_olt_req *r) { return qel_epon_drv_db_sys_laser_control_set(u8(r)); }},
    {HW_OLT_SET, OLT_SET_PORT_AUTH_MODE,
     [](const hw_olt_req *r) { return qel_epon_drv_db_port_auth_mode_set(r->port_id, u8(r)); }},
    {HW_OLT_SET, OLT_SET_SYS_AUTOAUTH_SW,
     [](const hw_olt_req *r) { return qel_epon_drv_db_sys_autoauth_sw_set(u8(r)); }},
    {HW_OLT_SET, OLT_SET_PORT_AUTOAUTH_SW,
     [](const hw_olt_req *r) { return qel_epon_drv_db_port_autoauth_sw_set(r->port_id, u8(r)); }},
    {HW_OLT_SET, OLT_SET_SYS_AUTOAUTH_MODE,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_sys_autoauth_mode_set(out<autoauth_mode>(r));
     }},
    {HW_OLT_SET, OLT_SET_SYS_AUTOAUTH_RULE_ADD,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_sys_autoauth_rule_add(out<autoauth_rule>(r));
     }},
    {HW_OLT_SET, OLT_SET_SYS_AUTOAUTH_RULE_DEL,
     [](const hw_olt_req *r) { return qel_epon_drv_db_sys_autoauth_rule_del(in<uint16_t>(r)); }},
    {HW_OLT_SET, OLT_SET_SYS_AUTOAUTH_RULE_CLEAR,
     [](const hw_olt_req *) { return qel_epon_drv_db_sys_autoauth_rule_clear(); }},
    {HW_OLT_SET, OLT_SET_PORT_ACL,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_acl_set(r->port_id, out<olt_acl_req>(r));
     }},
    {HW_OLT_SET, OLT_SET_PORT_ACL_DEL,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_acl_del(r->port_id, out<olt_acl_req>(r));
     }},
    {HW_OLT_SET, OLT_SET_PORT_ACL_DEL_ALL,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_acl_del_all(r->port_id, out<olt_acl_req>(r));
     }},
    {HW_OLT_SET, OLT_SET_PORT_VLAN_AGG,
     [](const hw_olt_req *r) {
         // Setting an aggregation slot needs the chip index as well as the port, so the request
         // must carry both dev_id and port_id; the delete rows go by port alone.
         return qel_epon_drv_db_port_vlan_agg_set(r->dev_id, r->port_id, out<vlan_agg_entry>(r));
     }},
    {HW_OLT_SET, OLT_SET_PORT_VLAN_AGG_DEL,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_vlan_agg_del(r->port_id, out<vlan_agg_entry>(r));
     }},
    {HW_OLT_SET, OLT_SET_PORT_VLAN_AGG_DEL_ALL,
     [](const hw_olt_req *r) { return qel_epon_drv_db_port_vlan_agg_del_all(r->port_id, r->buf); }},
    {HW_OLT_SET, OLT_SET_SLOT_VLAN_TYPE_CFG,
     [](const hw_olt_req *r) {
         // Keyed by chip, not by slot_id. The VLAN id is read at offset 0 and the type at offset
         // 4, and bytes 2 and 3 are ignored: 100 and 2 in those places give VLAN 100 type 2.
         return qel_epon_drv_db_slot_vlan_type_cfg_set(r->dev_id, in<uint16_t>(r),
                                                       in<uint16_t>(r, 4));
     }},
    {HW_OLT_SET, OLT_SET_SLOT_PLUGGED_IN,
     [](const hw_olt_req *r) { return qel_epon_drv_db_slot_plugged_in_set(r->slot_id, u8(r)); }},

    {HW_OLT_GET, OLT_GET_PORT_SHUTDOWN,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_shutdown_get(r->port_id, out<uint8_t>(r));
     }},
    {HW_OLT_GET, OLT_GET_PORT_P2P,
     [](const hw_olt_req *r) {
         uint32_t rc = qel_epon_drv_db_port_p2p_get(r->port_id, out<uint8_t>(r));
         // Flipped in place only on success, since after an error the buffer may be null or
         // unfilled. This undoes the flip made by the set row: switch 1 is stored as 0 and reads
         // back as 1.
         if (rc == 0) *out<uint8_t>(r) = flip(*out<uint8_t>(r));
         return rc;
     }},
    {HW_OLT_GET, OLT_GET_PORT_AUTOAUTH_SW,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_autoauth_sw_get(r->port_id, out<uint8_t>(r));
     }},
    {HW_OLT_GET, OLT_GET_PORT_AUTOAUTH_SW_2,
     [](const hw_olt_req *r) {
         // Second identifier for the same switch; keep its answer the same as the row above.
         return qel_epon_drv_db_port_autoauth_sw_get(r->port_id, out<uint8_t>(r));
     }},
    {HW_OLT_GET, OLT_GET_PORT_ENCRYPT,
     [](const hw_olt_req *r) {
         // The reply is a structure with separate mode and time fields, not the packed word the
         // set row takes, so it cannot be sent back unchanged.
         return qel_epon_drv_db_port_encrypt_get(r->port_id, out<olt_port_encrypt>(r));
     }},
    {HW_OLT_GET, OLT_GET_PORT_ALARM_DG,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_alarm_dg_get(r->port_id, out<uint8_t>(r));
     }},
    {HW_OLT_GET, OLT_GET_PORT_CFG,
     [](const hw_olt_req *r) {
         // The flip of the P2P get row is not applied here; the structure goes out as the database
         // call fills it.
         return qel_epon_drv_db_port_cfg_get(r->port_id, out<pon_port_cfg_info>(r));
     }},
    {HW_OLT_GET, OLT_GET_PORT_AUTO_MEASURE_SW,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_auto_measure_switch_get(r->port_id, out<uint8_t>(r));
     }},
    {HW_OLT_GET, OLT_GET_SYS_AUTOFIND_AGING,
     [](const hw_olt_req *r) {
         qel_epon_drv_db_sys_autofind_aging_get(out<uint16_t>(r));
         // The getter's code is dropped, so the answer is 0 whatever it returned. The u suffix
         // keeps the lambda's result unsigned like the other rows; a plain 0 would make it int.
         return 0u;
     }},
    {HW_OLT_GET, OLT_GET_SYS_AGING_TIMER,
     [](const hw_olt_req *r) { return qel_epon_drv_db_sys_aging_timer_get(out<uint16_t>(r)); }},
    {HW_OLT_GET, OLT_GET_SYS_CONFLICT_CHECK,
     [](const hw_olt_req *r) { return qel_epon_drv_db_sys_conflict_check_get(out<uint8_t>(r)); }},
    {HW_OLT_GET, OLT_GET_SYS_LASER_CONTROL,
     [](const hw_olt_req *r) { return qel_epon_drv_db_sys_laser_control_get(out<uint8_t>(r)); }},
    {HW_OLT_GET, OLT_GET_PORT_AUTOFIND_SW,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_autofind_sw_get(r->port_id, out<uint8_t>(r));
     }},
    {HW_OLT_GET, OLT_GET_PORT_PREDETERMINE_SW,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_predetermine_sw_get(r->port_id, out<uint8_t>(r));
     }},
    {HW_OLT_GET, OLT_GET_PORT_POWERLIMIT,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_powerlimit_get(r->port_id, out<uint32_t>(r));
     }},
    {HW_OLT_GET, OLT_GET_PORT_AUTH_MODE,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_port_auth_mode_get(r->port_id, out<uint8_t>(r));
     }},
    {HW_OLT_GET, OLT_GET_SYS_AUTOAUTH_SW,
     [](const hw_olt_req *r) { return qel_epon_drv_db_sys_autoauth_sw_get(out<uint8_t>(r)); }},
    {HW_OLT_GET, OLT_GET_SYS_AUTOAUTH_MODE,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_sys_autoauth_mode_get(out<autoauth_mode>(r));
     }},
    {HW_OLT_GET, OLT_GET_SYS_AUTOAUTH_RULE,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_sys_autoauth_rule_get(out<autoauth_rule>(r));
     }},
    {HW_OLT_GET, OLT_GET_PORT_ACL,
     [](const hw_olt_req *r) {
         // The buffer is input as well as output: index must name the wanted slot before the call,
         // for example 20 for the first downstream binding.
         return qel_epon_drv_db_port_acl_get(r->port_id, out<olt_acl_req>(r));
     }},
    {HW_OLT_GET, OLT_GET_PORT_VLAN_AGG,
     [](const hw_olt_req *r) {
         // Here too index is read first, but this list has 20 slots, so index 20 gives 123
         // although it is valid for an ACL.
         return qel_epon_drv_db_port_vlan_agg_get(r->port_id, out<vlan_agg_entry>(r));
     }},
    {HW_OLT_GET, OLT_GET_SLOT_READY,
     [](const hw_olt_req *r) {
         *out<uint8_t>(r) = static_cast<uint8_t>(qel_epon_drv_db_slot_is_ready(r->slot_id));
         // Readiness is the byte just written, not the return code, so a slot that is not ready
         // also answers 0. The row itself writes through buf, which must not be null.
         return 0u;
     }},
    {HW_OLT_GET, OLT_GET_SLOT_STATE,
     [](const hw_olt_req *r) {
         return qel_epon_drv_db_slot_state_get(r->slot_id, out<olt_slot_state>(r));
     }},
};

} // namespace

// Requests reach the rows above only after this has run. Serving a further identifier takes just a
// new row, as the loop covers the whole table.
extern "C" void qel_epon_drv_db_cmd_init(void) {
    for (const auto &c : kCases) qel_epon_hw_olt_case_set(c.table, c.cmd, c.fn);
}
