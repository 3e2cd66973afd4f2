/* PLACEHOLDER: the calls the ONU authorisation and LLID tables make into pieces not written yet
 * (silence table and aging, the ONU configuration push, VLAN pools, ONU online and offline
 * handling, extended-model identification, the classification table). Each definition is weak so
 * the real one replaces it; the declarations move to those pieces' headers when they land. */
#ifndef PON_DRIVER_DRVDPLACEHOLDER_H
#define PON_DRIVER_DRVDPLACEHOLDER_H

#include <stdint.h>

#include "driver/epon_drv_onu_db.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Silence table and aging. */
extern uint8_t onu_auto_aging_switch; /* 1 = auto-aging on; off at start */
extern uint32_t onu_auto_aging_time;  /* days, 30 */
uint32_t qel_pon_drv_onu_auto_aging_check(uint8_t port_id);
uint32_t qel_pon_drv_onu_db_onu_silence_tbl_add(uint8_t dev, uint8_t pon, uint8_t llid,
                                                const uint8_t *mac, uint32_t expire);
uint32_t qel_pon_drv_onu_db_onu_silence_tbl_get_first_static(uint8_t dev, uint8_t pon,
                                                             struct blacklist_entry *entry);
void *qel_pon_drv_onu_auto_aging_handle(void *arg);
void *qel_pon_drv_onu_auto_update_handle(void *arg);
void *qel_epon_drv_onu_db_aging_handle(void *arg);

/* ONU configuration dispatcher. */
uint32_t qel_epon_drv_onu_db_onu_cfg_entry_mem_pool_init(void);
void *qel_epon_drv_onu_cfg_dispatch_handle(void *arg);

/* VLAN pools. */
uint32_t qel_epon_drv_vlanpool_vid_release(uint8_t port_id, uint8_t pool_id, uint16_t vlan);
uint32_t qel_epon_drv_vlanpool_bind_minus(uint8_t pool_id);

/* ONU online, offline and chip events. */
uint32_t qel_epon_drv_llid_do_dereg(uint8_t dev, uint8_t pon, uint8_t llid, const char *origin,
                                    uint32_t line);
uint32_t qel_epon_drv_llid_traffic_enable(uint8_t dev, uint8_t pon, uint8_t llid);
uint32_t qel_epon_drv_llid_traffic_disable(uint8_t dev, uint8_t pon, uint8_t llid);
void qel_epon_drv_llid_record_flush(uint8_t dev, uint8_t pon, uint8_t llid);
uint32_t _qel_pon_onucfg_onu_auth_hook(uint8_t port_id, uint8_t onu_id, uint8_t llid);

/* Extended-model identification: 0, or -1 for a missing pointer. */
int qel_pon_drv_onu_ext_model_identify(const struct ctc_onu_base_info *info, uint8_t *ext_model);

#ifdef __cplusplus
}
#endif

#endif
