// The adapter's cases that the ONU registry serves directly.
#include <string.h>

#include "driver/eponCmdId.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/epon_drv_onu_db_silence.h"

namespace {

// OLT get 115/116: byte 0 in the port, out the ONU's port id; bytes 1-3 out displayed slot, port
// within the slot and ONU id; the MAC address at 5, the LOID at 11. Nothing is written on a
// failure.
uint32_t find_onu(const hw_olt_req *r) {
    auto *b = static_cast<uint8_t *>(r->buf);
    uint16_t unit = 0;
    // The command picks the key: both lookups read the port from byte 0, then the MAC address at
    // byte 5 or the LOID at byte 11. The unit goes into a local, so the request buffer is not
    // written before the lookup has succeeded.
    uint32_t rc =
        r->cmd == OLT_GET_ONU_BY_MAC
            ? qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_mac(b[0], b + 5, &unit)
            : qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_unit_by_loid(b[0], b + 11, &unit);
    if (rc != 0) return rc;
    // From here byte 0 changes from the searched port to the found one. The displayed slot is the
    // real slot plus an offset: slot 0 with an offset of 1 is shown as 1.
    uint8_t port = ONU_UNIT_2_PORT_ID(unit);
    b[0] = port;
    b[1] = static_cast<uint8_t>(PORT_ID_TO_SLOT_ID(port) + qel_epon_drv_db_visual_slot_id_offset());
    b[2] = PORT_ID_TO_SLOT_PORT(port);
    b[3] = ONU_UNIT_2_ONU_ID(unit);
    return 0;
}

const struct {
    uint32_t table, cmd;
    hw_olt_case fn;
} kOltCases[] = {
    {HW_OLT_GET, OLT_GET_ONU_BY_MAC, find_onu},
    {HW_OLT_GET, OLT_GET_ONU_BY_LOID, find_onu},
    {HW_OLT_GET, OLT_GET_BLACKLIST_FIRST,
     [](const hw_olt_req *r) {
         return qel_pon_drv_onu_db_onu_silence_tbl_get_first_static(
             r->dev_id, r->pon_id, static_cast<blacklist_entry *>(r->buf));
     }},
};

const struct {
    uint32_t table, cmd;
    hw_onu_case fn;
} kOnuCases[] = {
    {HW_ONU_SET, ONU_SET_DEACTIVE,
     [](const hw_onu_req *r) {
         return qel_pon_drv_onu_db_onu_auth_info_tbl_set_deactive(r->port_id, r->onu_id,
                                                                  *static_cast<uint8_t *>(r->buf));
     }},
    {HW_ONU_SET, ONU_SET_DESC,
     [](const hw_onu_req *r) {
         // The buffer is the caller's text; at most 64 characters are kept.
         char text[ONU_AUTH_DESC_LEN + 1] = {};
         // strncpy writes no terminator when the source fills the limit, so the array is one
         // longer and starts zeroed: of a text of 70 characters the first 64 are copied and
         // text[64] stays 0.
         strncpy(text, static_cast<const char *>(r->buf), ONU_AUTH_DESC_LEN);
         return qel_pon_drv_onu_db_onu_auth_info_tbl_set_desc(r->port_id, r->onu_id, text);
     }},
    {HW_ONU_GET, ONU_GET_DEACTIVE,
     [](const hw_onu_req *r) {
         return qel_pon_drv_onu_db_onu_auth_info_tbl_get_deactive(r->port_id, r->onu_id,
                                                                  static_cast<uint8_t *>(r->buf));
     }},
    {HW_ONU_GET, ONU_GET_VER_INFO,
     [](const hw_onu_req *r) {
         // Keyed by chip, PON and LLID, not by port and ONU id; an LLID that is not registered
         // gives an error and leaves the buffer untouched.
         return qel_pon_drv_onu_db_llid_info_tbl_get_ver_info(r->dev_id, r->pon_id, r->llid,
                                                              static_cast<onu_ver_info *>(r->buf));
     }},
    {HW_ONU_GET, ONU_GET_CFG_RECORD,
     [](const hw_onu_req *r) {
         return qel_pon_drv_onu_db_onu_auth_info_tbl_get_cfg_info(
             r->port_id, r->onu_id, static_cast<onu_cfg_record *>(r->buf));
     }},
    {HW_ONU_GET, ONU_GET_PROFILE_BINDINGS,
     [](const hw_onu_req *r) {
         return qel_pon_drv_onu_db_onu_auth_info_tbl_get(
             r->port_id, r->onu_id, nullptr, static_cast<onu_auth_profile_ids *>(r->buf), nullptr);
     }},
};

} // namespace

extern "C" void qel_epon_drv_onu_db_cmd_init(void) {
    // The adapter learns of the functions above through these registrations, so a new case needs
    // just a row in its table.
    for (const auto &c : kOltCases) qel_epon_hw_olt_case_set(c.table, c.cmd, c.fn);
    for (const auto &c : kOnuCases) qel_epon_hw_onu_case_set(c.table, c.cmd, c.fn);
}
