// The admission facade's view of an ONU, which the load selection reads, from the driver's
// authorisation table (the driver has no case for OLT get 113 yet): 19 when not authorised,
// online while the ONU has an LLID. Apart from the facade test because the admission header
// and the driver's table header both declare the black-list record.
#include <stdint.h>

#include "pon/onura.h"

extern "C" uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(uint8_t port_id, uint8_t onu_id,
                                                                  uint8_t *llid);

extern "C" uint32_t __wrap_qel_epon_onura_onu_auth_info_get(uint32_t slot, uint32_t port,
                                                            onu_auth_info *info) {
    uint8_t llid = 0;
    uint32_t rc = qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid(uint8_t(slot * 8 + port),
                                                                info->onu_id, &llid);
    if (rc != 0 && rc != 18) return rc;
    info->online = rc == 0 ? 1 : 0;
    return 0;
}
