/* What the EPON driver offers the profile stores: the bandwidth view of an ONU (through the
 * adapter's OLT get 154/155) and the marking of bound ONUs' items after a profile commit. */
#ifndef PON_DRIVER_EPONDRVPROFILE_H
#define PON_DRIVER_EPONDRVPROFILE_H

#include <stdint.h>

#include "driver/eponCmdId.h"
#include "driver/hwAdapter.h"
#include "profiles/dbaProfile.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Bandwidth view of one authorised ONU. */
struct llid_bw_info {
    uint8_t onu_id;        /* in: where to start (154) or which ONU (155); out: the ONU found */
    uint8_t own_dba;       /* 1 when the ONU has DBA settings of its own */
    struct dba_bw_cfg dba; /* the own settings, valid when own_dba is 1 */
    uint16_t line_profile_id;
};

/* Marking after a commit; callers hold no profile semaphore. 0, or 5 on a lock failure. */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_dba_profile_cfg_bit(uint16_t dba_profile);
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_line_profile_cfg_bit(uint16_t line_profile,
                                                                       uint32_t change_bits);
struct srv_cfg_change_bits;
/* 4 without a record. */
uint32_t qel_pon_drv_onu_db_onu_auth_info_tbl_set_srv_profile_cfg_bit(
    uint16_t srv_profile, const struct srv_cfg_change_bits *bits);

/* Line profile change bits. */
#define LINE_CHG_DBA        0x20
#define LINE_CHG_RATE_LIMIT 0x40
#define LINE_CHG_FEC        0x80
#define LINE_CHG_ENCRYPT    0x100
#define LINE_CHG_DBA_QUEUE  0x400000

#ifdef __cplusplus
}
#endif

#endif
