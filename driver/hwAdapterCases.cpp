// The adapter's cases of ONU admission and of the operations other folders serve (OAM debug
// selector, laser control of a whole PON, the ONU's reported abilities), installed at the
// driver's start-up.
#include <string.h>

#include "driver/eponCmdId.h"
#include "driver/epon_drv_llid_cfg.h"
#include "driver/epon_drv_onu.h"
#include "driver/epon_drv_onu_auth.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/epon_drv_onu_upgrade.h"
#include "driver/hwAdapter.h"
#include "oam/olt_oam.h"

namespace {

// Connects adapter commands to the driver functions that carry them out. Each row names a case
// table, an identifier and a small lambda that unpacks the request and makes the call; the init
// function registers the rows, after which the dispatcher runs them. The buf helpers cast the
// untyped buffer without checking it, so the caller and the row must agree on the type behind each
// identifier. Results go back to the caller unchanged apart from a cast to uint32_t in some rows.
template <typename T> T *buf(const hw_olt_req *r) {
    return static_cast<T *>(r->buf);
}
template <typename T> T *buf(const hw_onu_req *r) {
    return static_cast<T *>(r->buf);
}

// A row takes effect only if the dispatcher's attribute list marks its identifier in the same
// table, so a new command needs an entry in both places.
const struct {
    uint32_t table, cmd;
    hw_olt_case fn;
} kOltCases[] = {
    // ONU admission
    {HW_OLT_SET, OLT_SET_ONU_AUTH_ADD,
     [](const hw_olt_req *r) {
         // Some functions take the combined port_id, others the dev_id and pon_id pair. The
         // dispatcher derives all three from one port number, so a new row uses whichever form its
         // function expects.
         return qel_epon_drv_onu_auth_add(r->port_id, buf<onu_auth_add_req>(r));
     }},
    {HW_OLT_SET, OLT_SET_ONU_AUTH_DEL,
     [](const hw_olt_req *r) { return qel_epon_drv_onu_auth_del(r->port_id, *buf<uint8_t>(r)); }},
    {HW_OLT_SET, OLT_SET_ONU_AUTH_DEL_FIRST,
     [](const hw_olt_req *r) {
         // Passes the pointer, where the plain delete above reads one byte from the buffer and
         // passes its value.
         return qel_epon_drv_onu_auth_del_first(r->port_id, buf<uint8_t>(r));
     }},
    {HW_OLT_SET, OLT_SET_ONU_AUTH_CONFIRM,
     [](const hw_olt_req *r) {
         return qel_epon_drv_onu_auth_confirm(r->port_id, buf<onu_auth_add_req>(r));
     }},
    {HW_OLT_SET, OLT_SET_ONU_AUTH_CONFIRM_ALL,
     [](const hw_olt_req *r) {
         return qel_epon_drv_onu_auth_confirm_all(r->port_id, buf<onu_auth_confirm_all_req>(r));
     }},
    {HW_OLT_SET, OLT_SET_ONU_AUTH_MODIFY_PROFILE,
     [](const hw_olt_req *r) {
         return qel_epon_drv_onu_auth_modify_profile(r->port_id, buf<onu_profile_modify_req>(r));
     }},
    {HW_OLT_SET, OLT_SET_ONU_AUTH_MODIFY_AUTH_KEY,
     [](const hw_olt_req *r) {
         return qel_epon_drv_onu_auth_modify_auth_key(r->port_id, buf<onu_auth_add_req>(r));
     }},
    {HW_OLT_GET, OLT_GET_AUTOFIND_FIRST,
     [](const hw_olt_req *r) {
         return qel_epon_drv_onu_autofind_get_first(r->dev_id, r->pon_id,
                                                    buf<onu_autofind_info>(r));
     }},
    {HW_OLT_GET, OLT_GET_AUTOFIND_BY_MAC,
     [](const hw_olt_req *r) {
         return qel_epon_drv_onu_autofind_get_by_mac(r->dev_id, r->pon_id,
                                                     buf<onu_autofind_info>(r));
     }},
    {HW_OLT_GET, OLT_GET_AUTOFIND_BY_LLID,
     [](const hw_olt_req *r) {
         return qel_epon_drv_onu_autofind_get_by_llid(r->dev_id, r->pon_id,
                                                      buf<onu_autofind_info>(r));
     }},
    {HW_OLT_GET, OLT_GET_AUTOFIND_DEL_FIRST,
     [](const hw_olt_req *r) {
         // The autofind deletions are registered under HW_OLT_GET, so callers reach them through
         // qel_epon_hw_olt_get and not through the set entry.
         return qel_pon_drv_onu_db_llid_info_tbl_del_first_autofind(r->dev_id, r->pon_id,
                                                                    buf<uint8_t>(r));
     }},
    {HW_OLT_GET, OLT_GET_AUTOFIND_DEL_BY_LLID,
     [](const hw_olt_req *r) {
         // The buffer supplies the LLID as a single byte, read here; the deletion by MAC below
         // hands over the buffer itself.
         return qel_pon_drv_onu_db_llid_info_tbl_del_autofind_by_llid(r->dev_id, r->pon_id,
                                                                      *buf<uint8_t>(r));
     }},
    {HW_OLT_GET, OLT_GET_AUTOFIND_DEL_BY_MAC,
     [](const hw_olt_req *r) {
         return qel_pon_drv_onu_db_llid_info_tbl_del_autofind_by_mac(r->dev_id, r->pon_id,
                                                                     buf<uint8_t>(r));
     }},
    {HW_OLT_GET, OLT_GET_ONU_AUTH,
     [](const hw_olt_req *r) {
         return qel_epon_drv_onu_auth_get(r->dev_id, r->pon_id, buf<onu_auth_info>(r));
     }},
    {HW_OLT_GET, OLT_GET_ONU_AUTH_FIRST,
     [](const hw_olt_req *r) {
         return qel_epon_drv_onu_auth_get_first(r->dev_id, r->pon_id, buf<onu_auth_info>(r));
     }},
    {HW_OLT_GET, OLT_GET_ONU_REG_STATISTICS,
     [](const hw_olt_req *r) {
         // Goes back to the combined port_id, unlike the two reads just above.
         return qel_epon_drv_onu_auth_get_reg_statistics(r->port_id, buf<onu_reg_statistics>(r));
     }},
    // ONU software upgrade
    {HW_OLT_SET, OLT_SET_ONU_UPGRADE,
     [](const hw_olt_req *r) { return qel_epon_drv_onu_upgrade_handle(buf<onu_load_job>(r)); }},
    {HW_OLT_GET, OLT_GET_ONU_UPGRADE_STATUS,
     [](const hw_olt_req *r) { return qel_epon_drv_onu_upgrade_status(buf<onu_load_job>(r)); }},
    // OAM stack
    {HW_OLT_SET, OLT_SET_OAM_DUMP_INFO,
     [](const hw_olt_req *r) {
         // The cast fits the result to the case type; a result of -1 would reach the caller as
         // 0xFFFFFFFF.
         return static_cast<uint32_t>(qel_olt_oam_dump_info_set(buf<oam_debug_info>(r)));
     }},
};

// ONU requests also carry the LLID and the result of looking it up. The dispatcher stops a command
// for an ONU that is not online only when its identifier is marked LIVE; a row without that mark
// runs whatever the lookup returned, so it must test r->lookup itself before relying on r->llid.
const struct {
    uint32_t table, cmd;
    hw_onu_case fn;
} kOnuCases[] = {
    // ONU software upgrade: the manual commit looks the ONU up itself
    {HW_ONU_SET, ONU_SET_UPGRADE_COMMIT,
     [](const hw_onu_req *r) { return qel_epon_drv_onu_upgrade_commit(r->port_id, r->onu_id); }},
    {HW_ONU_SET, ONU_SET_LASER_CONTROL_ALL,
     [](const hw_onu_req *r) {
         uint16_t action;
         // Copies two bytes in host order instead of casting, because the caller's buffer need not
         // be aligned for a uint16_t.
         memcpy(&action, r->buf, sizeof action);
         // Addresses the whole PON and ignores r->onu_id, which is why the dispatcher lets ONU id
         // 255 through for this command.
         return static_cast<uint32_t>(
             qel_epon_onu_laser_control_set_all(r->dev_id, r->pon_id, action, 0));
     }},
    {HW_ONU_SET, ONU_SET_DEREG,
     [](const hw_onu_req *r) {
         // Gives the text and the command number along with the LLID. After a result of 0 the
         // dispatcher waits 15 ms before it returns to the caller.
         return qel_epon_drv_llid_do_dereg(r->dev_id, r->pon_id, r->llid, "onu set", ONU_SET_DEREG);
     }},
    {HW_ONU_GET, ONU_GET_FASTLEAVE_ABILITY,
     [](const hw_onu_req *r) {
         return static_cast<uint32_t>(qel_epon_onu_ctc_onu_fastleave_abt_get(
             r->dev_id, r->pon_id, r->llid, buf<uint32_t>(r)));
     }},
    {HW_ONU_GET, ONU_GET_REPORTED_CAP,
     [](const hw_onu_req *r) {
         // The dispatcher calls the same function with a 32-byte array when it checks reported
         // port counts.
         return qel_pon_drv_onu_db_llid_info_tbl_get_cap(r->dev_id, r->pon_id, r->llid,
                                                         buf<uint8_t>(r));
     }},
    {HW_ONU_GET, ONU_GET_EXT_MODEL,
     [](const hw_onu_req *r) {
         return qel_pon_drv_onu_db_llid_info_tbl_get_ext_model(r->dev_id, r->pon_id, r->llid,
                                                               buf<uint8_t>(r));
     }},
    // The LLID setting operations.
    {HW_ONU_GET, ONU_GET_MAC_LIMIT,
     [](const hw_onu_req *r) {
         return qel_epon_drv_llid_mac_limit_get(r->dev_id, r->pon_id, r->llid, buf<uint32_t>(r));
     }},
};

} // namespace

// Until this has run, these commands answer APP_NOT_SUPPORT. Running it again only stores the same
// pointers.
extern "C" void qel_epon_hw_cases_init(void) {
    // The result of each registration is not looked at: a row with an unmarked identifier, or one
    // the dispatcher answers itself, is refused without a message and the command keeps its former
    // behaviour.
    for (const auto &c : kOltCases) qel_epon_hw_olt_case_set(c.table, c.cmd, c.fn);
    for (const auto &c : kOnuCases) qel_epon_hw_onu_case_set(c.table, c.cmd, c.fn);
}
