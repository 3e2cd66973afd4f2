/* What the EPON driver offers the service profile store: marking the bound ONUs' items after a
 * commit. */
#ifndef PON_DRIVER_EPONDRVSRVPROFILE_H
#define PON_DRIVER_EPONDRVSRVPROFILE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct srv_cfg_change_bits;

/* ORs the change bits, less the items each ONU set itself, into the pending items of every ONU
 * bound to the service profile. 0; 4 without bits; 5 when the table's semaphore cannot be taken.
 * The caller holds no profile semaphore. */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_srv_profile_cfg_bit(
    uint16_t number, const struct srv_cfg_change_bits *bits);

#ifdef __cplusplus
}
#endif

#endif
