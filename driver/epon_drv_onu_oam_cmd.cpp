// The adapter's ONU and ONU-port cases that ask the ONU at once over OAM: reset, laser
// control (of one ONU and of a whole PON port), fast-leave ability, optical diagnostics,
// performance counters, multicast control, alarm switches and thresholds, DBA thresholds, port
// information, CATV state, learned MACs and port VLAN; the home gateway's WAN connections and
// Wi-Fi, the VoIP reads and IAD operation, the digit map, the DHCP server, the CATV receiver,
// the port classification list and customer variant 1's system performance.
#include <string.h>

#include "core/ponStart.h"
#include "core/utilities.h"
#include "driver/eponCmdId.h"
#include "driver/epon_drv_onu_db.h"
#include "oam/olt_oam.h"
#include "platform/lyr/lyr_sys.h"

namespace {

using cap_part = uint8_t[sizeof(ctc_onu_base_info) - CTC_BASE_INFO_CAP_OFFSET];

// The capability the ONU reported: Ethernet ports are its GE and FE ports together.
uint32_t reported_cap(const hw_onu_req *r, ctc_onu_base_info &b) {
    // The table hands out only the tail of the base information, from CTC_BASE_INFO_CAP_OFFSET to
    // its end. Copying it back to the same offset lets the checks below read the port counts by
    // field name; the fields before the offset stay as the caller set them, here zero.
    cap_part cap{};
    uint32_t rc = qel_pon_drv_onu_db_llid_info_tbl_get_cap(r->dev_id, r->pon_id, r->llid, cap);
    if (rc == 0)
        memcpy(reinterpret_cast<uint8_t *>(&b) + CTC_BASE_INFO_CAP_OFFSET, cap, sizeof cap);
    // On a failure b is left untouched, and the checks pass the code on instead of judging the
    // port by zero counts.
    return rc;
}
// uni counts from 0 over both kinds of port. With one GE and four FE ports, 0 to 4 pass and 5
// gives APP_ONT_ETH_PORT_NOT_EXIST; an ONU that reported neither kind fails for every port.
uint32_t eth_check(const hw_onu_req *r) {
    ctc_onu_base_info b{};
    if (uint32_t rc = reported_cap(r, b)) return rc;
    return r->uni < (uint32_t)b.ge_num + b.fe_num ? 0 : APP_ONT_ETH_PORT_NOT_EXIST;
}
// Here uni counts from 0 among the CATV ports alone, so with one such port only 0 passes.
uint32_t catv_check(const hw_onu_req *r) {
    ctc_onu_base_info b{};
    if (uint32_t rc = reported_cap(r, b)) return rc;
    return r->uni < b.catv_num ? 0 : APP_ONT_CATV_NOT_EXIST;
}

// The ONU-wide voice reads need an ONU that reported POTS ports (the dispatcher checks the
// port reads itself).
uint32_t pots_check(const hw_onu_req *r) {
    // No port number is involved: one reported POTS port is enough. The count comes from the
    // stored capability, so an ONU without voice is turned away before any OAM request is sent.
    ctc_onu_base_info b{};
    if (uint32_t rc = reported_cap(r, b)) return rc;
    return b.pots_num != 0 ? 0 : APP_ONT_VOIP_NOT_EXIST;
}

// An unchecked cast: the command alone decides what the buffer holds, so T must be the record that
// the callers of that command pass, and a missing buffer goes on as a null pointer. A const T
// marks a buffer that the request only reads.
template <typename T> T *rec(const hw_onu_req *r) {
    return static_cast<T *>(r->buf);
}
// For commands whose whole argument is one byte. A missing buffer counts as 0, so the request
// still goes out, carrying that value.
uint8_t byte_arg(const hw_onu_req *r) {
    return r->buf ? *static_cast<const uint8_t *>(r->buf) : 0;
}

// CTC 3.0 ONUs take the bulk alarm format, the others the CTC containers. The switch read runs
// first; a failure stops there, and a refusal is not OR-ed into the threshold read's result.
using alarm_fn = int32_t (*)(uint32_t, uint32_t, uint32_t, uint32_t, void *);
// Takes a switch reader and a threshold reader for each of the two formats. Both reads of the
// chosen pair get the same buffer and the same arg, which is the port for a port command and 0 for
// the ONU-wide ones.
uint32_t alarm_cfg(const hw_onu_req *r, uint32_t arg, alarm_fn state3, alarm_fn thr3,
                   alarm_fn state21, alarm_fn thr21) {
    uint8_t ver = 0;
    // With no version on record neither format can be chosen: nothing is asked, the buffer stays
    // as the caller left it and the result is 0.
    if (qel_pon_drv_onu_db_llid_info_tbl_get_ctc_ver(r->dev_id, r->pon_id, r->llid, &ver) != 0)
        return 0;
    // Only exactly 0x30 selects the bulk format; any other value, 0x21 for instance, goes to the
    // second pair.
    bool v3 = ver == 0x30;
    int32_t rc = (v3 ? state3 : state21)(r->dev_id, r->pon_id, r->llid, arg, r->buf);
    // APP_ERROR is the one non-zero result that lets the threshold read go ahead.
    if (rc != 0 && rc != APP_ERROR) return (uint32_t)rc;
    int32_t rc2 = (v3 ? thr3 : thr21)(r->dev_id, r->pon_id, r->llid, arg, r->buf);
    // A refusal of the switch read outlives a good threshold read: APP_ERROR followed by 0 returns
    // APP_ERROR. When the first read gave 0, the second one decides.
    return (uint32_t)(rc != 0 ? rc : rc2);
}

// One row per command, keyed by table and command number. The lambdas capture nothing, which is
// what lets them convert to the plain function pointer hw_onu_case; everything they need comes
// from the request. Where a lambda has several returns they must all have the same type, hence the
// casts to uint32_t.
const struct {
    uint32_t table, cmd;
    hw_onu_case fn;
} kCases[] = {
    {HW_ONU_SET, ONU_SET_RESET,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_ctc_reset(r->dev_id, r->pon_id, r->llid);
     }},
    {HW_ONU_SET, ONU_SET_LASER_CONTROL,
     [](const hw_onu_req *r) {
         // The MAC address and the CTC version both come from the LLID table, and both must be
         // found before anything is sent. An ONU missing there gets the table's own code as the
         // result.
         uint8_t mac[6], ver = 0;
         if (uint32_t rc =
                 qel_pon_drv_onu_db_llid_info_tbl_get_mac(r->dev_id, r->pon_id, r->llid, mac))
             return rc;
         if (uint32_t rc =
                 qel_pon_drv_onu_db_llid_info_tbl_get_ctc_ver(r->dev_id, r->pon_id, r->llid, &ver))
             return rc;
         // The action is two bytes in host order. memcpy reads them at any alignment, but the
         // buffer must be present.
         uint16_t action;
         memcpy(&action, r->buf, 2);
         // The same version test as for the alarms: 0x30 takes the v3 request, all others the
         // older one. Both functions share one signature, so the call below serves either.
         auto fn = ver == 0x30 ? qel_epon_onu_laser_control_set_v3 : qel_epon_onu_laser_control_set;
         return (uint32_t)fn(r->dev_id, r->pon_id, r->llid, action, mac, 0);
     }},
    {HW_ONU_SET, ONU_SET_MC_CTRL,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_ctc_mc_ctrl_set(
             r->dev_id, r->pon_id, r->llid, static_cast<const onu_mc_ctrl_one *>(r->buf));
     }},
    {HW_ONU_SET, ONU_SET_PM_RESET,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_ctc_pm_reset(r->dev_id, r->pon_id, r->llid,
                                                    static_cast<onu_pm_data *>(r->buf));
     }},
    {HW_ONU_GET, ONU_GET_OPM_DIAG,
     [](const hw_onu_req *r) {
         // Read into a local first, so that a failed request changes neither the caller's buffer
         // nor the stored record.
         onu_opm_diag d{};
         int32_t rc = ctc_epon_onu_opm_diag_get(r->dev_id, r->pon_id, r->llid, &d);
         if (rc != 0) return (uint32_t)rc;
         memcpy(r->buf, &d, sizeof d);
         // The stored record is 24 bytes: the reading and four zero bytes.
         uint8_t stored[24] = {};
         memcpy(stored, &d, sizeof d);
         // The store is indexed by port and ONU id, whereas the request above was addressed by
         // chip, PON and LLID. A successful read thus also refreshes the record kept for this ONU.
         qel_pon_drv_onu_db_optical_store(r->port_id, r->onu_id, stored);
         // The u suffix matters: a plain 0 would be an int and clash with the return type deduced
         // from the cast above.
         return 0u;
     }},
    {HW_ONU_GET, ONU_GET_MC_CTRL,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_mc_ctrl_get(r->dev_id, r->pon_id, r->llid,
                                                   static_cast<onu_mc_ctrl_list *>(r->buf));
     }},
    {HW_ONU_GET, ONU_GET_DBA_THRESHOLD,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_get_dba_threshold(r->dev_id, r->pon_id, r->llid, r->buf);
     }},
    {HW_ONU_GET, ONU_GET_PM_DATA,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_ctc_pm_data_get(r->dev_id, r->pon_id, r->llid,
                                                       static_cast<onu_pm_data *>(r->buf));
     }},
    {HW_ONU_GET, ONU_GET_OPTICAL_ALARM_CFG,
     [](const hw_onu_req *r) {
         // The 0 stands where a port command passes its port, since these settings belong to the
         // whole ONU.
         return alarm_cfg(r, 0, qel_epon_onu_optical_alarm_config_get_v3_all,
                          qel_epon_onu_optical_alarm_threshold_get_v3_all,
                          qel_epon_onu_optical_alarm_config_get_v21_all,
                          qel_epon_onu_optical_alarm_threshold_get_v21_all);
     }},
    {HW_ONU_GET, ONU_GET_PON_ALARM_CFG,
     [](const hw_onu_req *r) {
         return alarm_cfg(r, 0, qel_epon_onu_pon_alarm_config_get_v3_all,
                          qel_epon_onu_pon_alarm_threshold_get_v3_all,
                          qel_epon_onu_pon_alarm_config_get_v21_all,
                          qel_epon_onu_pon_alarm_threshold_get_v21_all);
     }},
    {HW_ONU_PORT_SET, ONU_PORT_SET_NEG_RESTART,
     [](const hw_onu_req *r) {
         // uni starts at 0 while this request numbers ports from 1, so uni 0 is sent as port 1.
         // The port reads further down pass uni unchanged; do not copy the + 1 to them.
         return (uint32_t)qel_epon_onu_eth_neg_restart_set(r->dev_id, r->pon_id, r->llid,
                                                           r->uni + 1u);
     }},
    {HW_ONU_PORT_SET, ONU_PORT_SET_LEARNED_MAC_CLEAR,
     [](const hw_onu_req *r) {
         // Tested first, so in any customer mode but 2 the ONU is not asked at all. Ports count
         // from 1 here too.
         if (qel_epon_customer_mode() != 2) return app_return_code(APP_NOT_SUPPORT);
         return (uint32_t)qel_epon_onu_eth_nscrtv_learned_mac_clear(r->dev_id, r->pon_id, r->llid,
                                                                    r->uni + 1u, 1);
     }},
    {HW_ONU_PORT_GET, ONU_PORT_GET_PORT_INFO,
     [](const hw_onu_req *r) {
         // Refuses a port that the ONU did not report before spending two OAM requests on it.
         if (uint32_t rc = eth_check(r)) return rc;
         auto *info = static_cast<onu_port_phy_info *>(r->buf);
         // Two requests complete one record: the port information first, then the PHY information
         // into the same info. A failure of the first ends the command, and the second one's
         // result is otherwise the result of the whole.
         int32_t rc = qel_epon_onu_port_info_ctc_get(r->dev_id, r->pon_id, r->llid, r->uni, info);
         if (rc != 0) return (uint32_t)rc;
         return (uint32_t)qel_epon_onu_phy_info_ctc_get(r->dev_id, r->pon_id, r->llid, r->uni,
                                                        info);
     }},
    {HW_ONU_PORT_GET, ONU_PORT_GET_CATV_ADMIN_CTC,
     [](const hw_onu_req *r) {
         // Checked against the reported CATV count, because uni is not passed on: past this point
         // a wrong port number would go unnoticed.
         if (uint32_t rc = catv_check(r)) return rc;
         return (uint32_t)qel_epon_onu_catv_admin_get(r->dev_id, r->pon_id, r->llid,
                                                      static_cast<uint8_t *>(r->buf));
     }},
    {HW_ONU_PORT_GET, ONU_PORT_GET_MAC_TABLE,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_port_mac_table_get(r->dev_id, r->pon_id, r->llid, r->uni,
                                                          static_cast<uint8_t *>(r->buf));
     }},
    {HW_ONU_PORT_GET, ONU_PORT_GET_VLAN_CTC,
     [](const hw_onu_req *r) {
         // The same port check as for the port information. The buffer is an array of 32-bit
         // words, so it must be aligned for them.
         if (uint32_t rc = eth_check(r)) return rc;
         return (uint32_t)qel_epon_onu_port_vlan_ctc_get(r->dev_id, r->pon_id, r->llid, r->uni,
                                                         static_cast<uint32_t *>(r->buf));
     }},
    {HW_ONU_PORT_GET, ONU_PORT_GET_ALARM_CFG,
     [](const hw_onu_req *r) {
         // Here the arg is the port, handed to both reads as it came, counted from 0.
         return alarm_cfg(r, r->uni, qel_epon_onu_port_alarm_config_get_v3_all,
                          qel_epon_onu_port_alarm_threshold_get_v3_all,
                          qel_epon_onu_port_alarm_config_get_v21_all,
                          qel_epon_onu_port_alarm_threshold_get_v21_all);
     }},
    // home gateway: WAN connections and Wi-Fi
    {HW_ONU_SET, ONU_SET_WIFI_WAN_CLEAR_ALL,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_wifi_nscrtv_wan_clear_all(r->dev_id, r->pon_id, r->llid);
     }},
    {HW_ONU_SET, ONU_SET_WIFI_CFG_RESTORE,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_wifi_nscrtv_cfg_restore(r->dev_id, r->pon_id, r->llid);
     }},
    {HW_ONU_SET, ONU_SET_WIFI_ADMIN,
     [](const hw_onu_req *r) {
         // The state is a single byte, and without a buffer 0 is sent.
         return (uint32_t)qel_epon_onu_wifi_nscrtv_admin(r->dev_id, r->pon_id, r->llid,
                                                         byte_arg(r));
     }},
    {HW_ONU_SET, ONU_SET_WIFI_PARA,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_wifi_nscrtv_para_set(r->dev_id, r->pon_id, r->llid,
                                                            rec<onu_wifi_info>(r));
     }},
    {HW_ONU_SET, ONU_SET_WIFI_SSID,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_wifi_nscrtv_ssid_config(r->dev_id, r->pon_id, r->llid,
                                                               rec<onu_wifi_ssid_cfg>(r));
     }},
    {HW_ONU_SET, ONU_SET_WIFI_SSID_MAXSTA,
     [](const hw_onu_req *r) {
         // Sets one onu_ssid_maxsta record, while the matching read fills an onu_ssid_maxsta_list;
         // a buffer meant for the one does not fit the other.
         return (uint32_t)qel_epon_onu_wifi_nscrtv_ssid_maxsta_set(r->dev_id, r->pon_id, r->llid,
                                                                   rec<onu_ssid_maxsta>(r));
     }},
    {HW_ONU_SET, ONU_SET_WIFI_WAN_MTU,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_wifi_nscrtv_wan_mtu_config(r->dev_id, r->pon_id, r->llid,
                                                                  rec<onu_wan_mtu>(r));
     }},
    {HW_ONU_SET, ONU_SET_WIFI_WAN_CONN,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_wifi_nscrtv_wan_conn_config(r->dev_id, r->pon_id, r->llid,
                                                                   rec<onu_wan_conn_cfg>(r));
     }},
    {HW_ONU_SET, ONU_SET_WIFI_WAN_DEL_BY_NAME,
     [](const hw_onu_req *r) {
         // The buffer is the connection's name itself, not a record with a name in it.
         return (uint32_t)qel_epon_onu_wifi_nscrtv_wan_del_by_name(r->dev_id, r->pon_id, r->llid,
                                                                   rec<const char>(r));
     }},
    {HW_ONU_SET, ONU_SET_WIFI_WAN_UPGRADE,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_wifi_nscrtv_wan_upgrade(r->dev_id, r->pon_id, r->llid,
                                                               rec<onu_gw_upgrade>(r));
     }},
    {HW_ONU_GET, ONU_GET_WIFI_ADMIN,
     [](const hw_onu_req *r) {
         // The caller's buffer is the u8 state; the builder fills a whole Wi-Fi record.
         if (!r->buf) return (uint32_t)-1;
         // Starts zeroed, and only its admin field goes back to the caller.
         onu_wifi_info info{};
         int32_t rc = qel_epon_onu_wifi_nscrtv_admin_get(r->dev_id, r->pon_id, r->llid, &info);
         // Written on success alone, so after a failed read the caller's byte keeps its value.
         if (rc == 0) *rec<uint8_t>(r) = info.admin;
         return (uint32_t)rc;
     }},
    {HW_ONU_GET, ONU_GET_WIFI_VER,
     [](const hw_onu_req *r) {
         // Unlike the state read above, this one writes straight into the caller's buffer, which
         // must therefore be a whole onu_wifi_info. The parameter read below has the same need.
         return (uint32_t)qel_epon_onu_wifi_nscrtv_ver_get(r->dev_id, r->pon_id, r->llid,
                                                           rec<onu_wifi_info>(r));
     }},
    {HW_ONU_GET, ONU_GET_WIFI_PARA,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_wifi_nscrtv_para_get(r->dev_id, r->pon_id, r->llid,
                                                            rec<onu_wifi_info>(r));
     }},
    {HW_ONU_GET, ONU_GET_WIFI_SSID,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_wifi_nscrtv_ssid_get(r->dev_id, r->pon_id, r->llid,
                                                            rec<onu_wifi_ssid_cfg>(r));
     }},
    {HW_ONU_GET, ONU_GET_WIFI_SSID_MAXSTA,
     [](const hw_onu_req *r) {
         // Fills the list type, not the single record that the set command takes.
         return (uint32_t)qel_epon_onu_wifi_nscrtv_ssid_maxsta_get(r->dev_id, r->pon_id, r->llid,
                                                                   rec<onu_ssid_maxsta_list>(r));
     }},
    {HW_ONU_GET, ONU_GET_WIFI_WAN_CONN_ALL,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_wifi_nscrtv_wan_conn_get_all(r->dev_id, r->pon_id, r->llid,
                                                                    rec<onu_wan_name_list>(r));
     }},
    {HW_ONU_GET, ONU_GET_WIFI_WAN_MTU,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_wifi_nscrtv_wan_mtu_get(r->dev_id, r->pon_id, r->llid,
                                                               rec<onu_wan_mtu>(r));
     }},
    {HW_ONU_GET, ONU_GET_WIFI_WAN_CONN,
     [](const hw_onu_req *r) {
         // Uses the same record type as the set command, so a configuration that was read can be
         // changed and sent back in one buffer.
         return (uint32_t)qel_epon_onu_wifi_nscrtv_wan_conn_get(r->dev_id, r->pon_id, r->llid,
                                                                rec<onu_wan_conn_cfg>(r));
     }},
    {HW_ONU_GET, ONU_GET_WIFI_WAN_CONN_STATUS,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_wifi_nscrtv_wan_conn_status_get(
             r->dev_id, r->pon_id, r->llid, rec<onu_wan_status>(r));
     }},
    // VoIP and the DHCP server
    {HW_ONU_SET, ONU_SET_VOIP_IAD_OP,
     [](const hw_onu_req *r) {
         // The operation code is one byte; a missing buffer sends operation 0.
         return (uint32_t)qel_epon_onu_voip_iad_op(r->dev_id, r->pon_id, r->llid, byte_arg(r));
     }},
    {HW_ONU_SET, ONU_SET_SIP_DIGIT_MAP_RESTORE,
     [](const hw_onu_req *r) {
         // The digit map is passed as raw bytes without a length, so the called function has only
         // the buffer itself to go by.
         return (uint32_t)qel_epon_onu_voip_sip_digit_map(r->dev_id, r->pon_id, r->llid,
                                                          rec<const uint8_t>(r));
     }},
    {HW_ONU_SET, ONU_SET_DHCP_SERVER_LAN_INFO,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_dhcp_server_lan_info_set(r->dev_id, r->pon_id, r->llid,
                                                                rec<onu_dhcp_lan_cfg>(r));
     }},
    {HW_ONU_SET, ONU_SET_DHCP_SERVER_INFO,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_dhcp_server_info_set(r->dev_id, r->pon_id, r->llid,
                                                            rec<onu_dhcp_server_cfg>(r));
     }},
    {HW_ONU_GET, ONU_GET_VOIP_H248_IAD_OP,
     [](const hw_onu_req *r) {
         // The first of the ONU-wide voice reads. Each of them starts with this check, so an ONU
         // without POTS ports answers APP_ONT_VOIP_NOT_EXIST and its buffer is not touched. A new
         // ONU-wide voice read needs the same first line.
         if (uint32_t rc = pots_check(r)) return rc;
         return (uint32_t)qel_epon_onu_voip_h248_iad_op_get(r->dev_id, r->pon_id, r->llid,
                                                            rec<uint8_t>(r));
     }},
    {HW_ONU_GET, ONU_GET_VOIP_IAD_INFO,
     [](const hw_onu_req *r) {
         if (uint32_t rc = pots_check(r)) return rc;
         return (uint32_t)qel_epon_onu_voip_iad_info_get(r->dev_id, r->pon_id, r->llid,
                                                         rec<onu_iad_info>(r));
     }},
    {HW_ONU_GET, ONU_GET_VOIP_FAX_MODEM,
     [](const hw_onu_req *r) {
         if (uint32_t rc = pots_check(r)) return rc;
         return (uint32_t)qel_epon_onu_voip_fax_modem_get(r->dev_id, r->pon_id, r->llid,
                                                          rec<voip_fax_modem_cfg>(r));
     }},
    {HW_ONU_GET, ONU_GET_VOIP_GLOBAL_PARA,
     [](const hw_onu_req *r) {
         if (uint32_t rc = pots_check(r)) return rc;
         return (uint32_t)qel_epon_onu_voip_global_para_get(r->dev_id, r->pon_id, r->llid,
                                                            rec<voip_global_cfg>(r));
     }},
    {HW_ONU_GET, ONU_GET_VOIP_H248_PARA,
     [](const hw_onu_req *r) {
         if (uint32_t rc = pots_check(r)) return rc;
         return (uint32_t)qel_epon_onu_voip_h248_para_get(r->dev_id, r->pon_id, r->llid,
                                                          rec<voip_h248_cfg>(r));
     }},
    {HW_ONU_GET, ONU_GET_VOIP_H248_RTP_TID_INFO,
     [](const hw_onu_req *r) {
         if (uint32_t rc = pots_check(r)) return rc;
         return (uint32_t)qel_epon_onu_voip_h248_rtp_tid_info_get(r->dev_id, r->pon_id, r->llid,
                                                                  rec<onu_rtp_tid_info>(r));
     }},
    {HW_ONU_GET, ONU_GET_VOIP_SIP_PARA,
     [](const hw_onu_req *r) {
         if (uint32_t rc = pots_check(r)) return rc;
         return (uint32_t)qel_epon_onu_voip_sip_para_get(r->dev_id, r->pon_id, r->llid,
                                                         rec<voip_sip_cfg>(r));
     }},
    {HW_ONU_GET, ONU_GET_DHCP_SERVER_LAN_INFO,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_dhcp_server_lan_info_get(r->dev_id, r->pon_id, r->llid,
                                                                rec<onu_dhcp_lan_cfg>(r));
     }},
    {HW_ONU_GET, ONU_GET_DHCP_SERVER_INFO,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_dhcp_server_info_get(r->dev_id, r->pon_id, r->llid,
                                                            rec<onu_dhcp_server_cfg>(r));
     }},
    {HW_ONU_PORT_GET, ONU_PORT_GET_POTS_H248_USER_TID,
     [](const hw_onu_req *r) {
         // No POTS check here, as the dispatcher has already made it for port reads. The text goes
         // into a bare character buffer whose size is not passed, so the caller must provide room
         // for the longest value.
         return (uint32_t)qel_epon_onu_voip_pots_h248_user_tid_get(r->dev_id, r->pon_id, r->llid,
                                                                   r->uni, rec<char>(r));
     }},
    {HW_ONU_PORT_GET, ONU_PORT_GET_POTS_SIP_USER_PARA,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_voip_pots_sip_user_para_get(
             r->dev_id, r->pon_id, r->llid, r->uni, rec<voip_sip_user_cfg>(r));
     }},
    {HW_ONU_PORT_GET, ONU_PORT_GET_POTS_STATUS,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_voip_pots_status_get(r->dev_id, r->pon_id, r->llid, r->uni,
                                                            rec<onu_pots_status>(r));
     }},
    {HW_ONU_PORT_GET, ONU_PORT_GET_POTS_ADMIN,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_voip_pots_admin_get(r->dev_id, r->pon_id, r->llid, r->uni,
                                                           rec<uint8_t>(r));
     }},
    // CATV receiver, classification list, customer variant 1
    {HW_ONU_PORT_SET, ONU_PORT_SET_CATV_ADMIN,
     [](const hw_onu_req *r) {
         // The CATV receiver commands from here on address the ONU as a whole: although they sit
         // in the port tables, uni is neither checked nor sent.
         return (uint32_t)qel_epon_onu_nscrtv_catv_admin(r->dev_id, r->pon_id, r->llid,
                                                         byte_arg(r));
     }},
    {HW_ONU_PORT_SET, ONU_PORT_SET_CATV_GAIN_CTRL,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_nscrtv_catv_gain_ctrl(r->dev_id, r->pon_id, r->llid,
                                                             rec<onu_catv_gain_ctrl>(r));
     }},
    {HW_ONU_PORT_SET, ONU_PORT_SET_CATV_ALARM_THRESH,
     [](const hw_onu_req *r) {
         // The set and the read share the onu_catv_thresholds record, so thresholds can be read,
         // altered and written back in one buffer.
         return (uint32_t)qel_epon_onu_nscrtv_catv_alarm_threshold_set(
             r->dev_id, r->pon_id, r->llid, rec<onu_catv_thresholds>(r));
     }},
    {HW_ONU_PORT_GET, ONU_PORT_GET_CATV_INFO,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_nscrtv_catv_info_get(r->dev_id, r->pon_id, r->llid,
                                                            rec<onu_catv_info>(r));
     }},
    {HW_ONU_PORT_GET, ONU_PORT_GET_CATV_ADMIN,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_nscrtv_catv_admin_get(r->dev_id, r->pon_id, r->llid,
                                                             rec<uint8_t>(r));
     }},
    {HW_ONU_PORT_GET, ONU_PORT_GET_CATV_GAIN_CTRL,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_nscrtv_catv_gain_ctrl_get(r->dev_id, r->pon_id, r->llid,
                                                                 rec<onu_catv_gain_ctrl>(r));
     }},
    {HW_ONU_PORT_GET, ONU_PORT_GET_CATV_ALARM_THRESH,
     [](const hw_onu_req *r) {
         return (uint32_t)qel_epon_onu_nscrtv_catv_alarm_threshold_get(
             r->dev_id, r->pon_id, r->llid, rec<onu_catv_thresholds>(r));
     }},
    {HW_ONU_PORT_GET, ONU_PORT_GET_CLASSIF_LIVE,
     [](const hw_onu_req *r) {
         // The list goes through as an untyped buffer; its layout is a matter between the caller
         // and the called function.
         return (uint32_t)qel_epon_onu_port_classif_get(r->dev_id, r->pon_id, r->llid, r->uni,
                                                        r->buf);
     }},
    {HW_ONU_GET, ONU_GET_SYS_PERF,
     [](const hw_onu_req *r) {
         // With any other customer code the ONU is not asked: the lookup value that came with the
         // request becomes the result, and the buffer stays as it was.
         if (gax_customer_code != 1) return r->lookup;
         return (uint32_t)ctc_epon_onu_kadrel_sys_perf_get(r->dev_id, r->pon_id, r->llid,
                                                           rec<uint16_t>(r));
     }},
};

} // namespace

// Hands every row to the adapter, so a new command needs only a row in kCases. It must run before
// the first of these commands is dispatched, since until then the adapter has not been given their
// handlers.
extern "C" void qel_epon_drv_onu_oam_cmd_init(void) {
    for (const auto &c : kCases) qel_epon_hw_onu_case_set(c.table, c.cmd, c.fn);
}
