/* PLACEHOLDER until the ONU configuration facade's reads and actions that the MIB tables use
 * land in onu/onucfg.h: same names and arguments. */
#ifndef PON_ONU_ONUCFGMIBPLACEHOLDER_H
#define PON_ONU_ONUCFGMIBPLACEHOLDER_H

#include <stdint.h>

#include "onu/onucfg.h"

#ifdef __cplusplus
extern "C" {
#endif

uint32_t qel_epon_onucfg_onu_ver_info_get(uint32_t slot, uint32_t port, uint32_t onu_id, void *buf);
uint32_t qel_epon_onucfg_onu_cap_get(uint32_t slot, uint32_t port, uint32_t onu_id, void *buf);
uint32_t qel_epon_onucfg_onu_config_ddm_get2(uint32_t slot, uint32_t port, uint32_t onu_id,
                                             struct onu_ddm_info *buf);
uint32_t qel_epon_onucfg_fec_config_set(uint32_t slot, uint32_t port, uint32_t onu_id,
                                        uint32_t value);
uint32_t qel_epon_onucfg_reboot(uint32_t slot, uint32_t port, uint32_t onu_id);

#ifdef __cplusplus
}
#endif

#endif
