/* What the EPON driver offers the profile stores: the hardware adapter's OLT-get entry with the
 * bandwidth view of an ONU, and the marking of bound ONUs' items after a profile commit. */
#ifndef PON_DRIVER_EPONDRVPROFILE_H
#define PON_DRIVER_EPONDRVPROFILE_H

#include <stdint.h>

#include "profiles/dbaProfile.h"

#ifdef __cplusplus
extern "C" {
#endif

/* OLT-get identifiers of the ONU bandwidth views. */
#define OLT_GET_ONU_BW_FIRST 154 /* first live ONU at or after the id in the record */
#define OLT_GET_ONU_BW       155 /* the ONU of the id in the record */

/* Bandwidth view of one authorised ONU. */
struct llid_bw_info {
    uint8_t onu_id;        /* in: where to start (154) or which ONU (155); out: the ONU found */
    uint8_t own_dba;       /* 1 when the ONU has DBA settings of its own */
    struct dba_bw_cfg dba; /* the own settings, valid when own_dba is 1 */
    uint16_t line_profile_id;
};

/* The adapter's seven operations, filled by the driver at the end of its start-up. */
struct pon_hw_api_func {
    uint32_t (*olt_get)(uint32_t port_id, uint32_t cmd, void *buf);
    uint32_t (*olt_set)(uint32_t port_id, uint32_t cmd, void *buf);
    uint32_t (*onu_get)(uint32_t port_id, uint32_t onu_id, uint32_t cmd, void *buf);
    uint32_t (*onu_set)(uint32_t port_id, uint32_t onu_id, uint32_t cmd, void *buf);
    uint32_t (*onu_port_get)(uint32_t port_id, uint32_t onu_id, uint32_t uni, uint32_t cmd,
                             void *buf);
    uint32_t (*onu_port_set)(uint32_t port_id, uint32_t onu_id, uint32_t uni, uint32_t cmd,
                             void *buf);
    uint32_t (*assign_msg)(void *context, void *handler, uint32_t msg_type, void *arg);
};
extern struct pon_hw_api_func gPonAlHwApiFunc;

/* 6 while the table is empty, 4 without a buffer (but for 17), else the handler's result. */
uint32_t qel_epon_hw_olt_get(uint8_t port_id, uint32_t cmd, void *buf);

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
