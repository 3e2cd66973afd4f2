// PLACEHOLDER until the ONU authorisation table and the PON port administration's
// classification builder land: no ONU is online or holds an LLID, no ACL can be built.
// Weak, so the real definitions replace these.
#include "driver/drvcPlaceholder.h"

#define PON_PLACEHOLDER __attribute__((weak))

extern "C" {

PON_PLACEHOLDER uint32_t
qel_pon_drv_onu_db_onu_auth_info_tbl_get_first_online(uint8_t, uint8_t *, struct onu_auth_ident *) {
    return 19; // none online
}

PON_PLACEHOLDER uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid(uint8_t, uint8_t,
                                                                                 uint8_t *) {
    return 19; // no ONU
}

PON_PLACEHOLDER uint32_t qel_epon_ess_cls_cfg_build(const struct acl_binding *, ess_cls_cfg *) {
    return 95; // no ACL entry
}

PON_PLACEHOLDER uint32_t qel_epon_ess_cls_add(uint32_t, ess_cls_cfg *, uint32_t) {
    return 2;
}

} // extern "C"
