/* The ONU configuration push: the dispatcher thread, the push job, the apply and the merge, and
 * the scratch entries they work in. */
#ifndef PON_DRIVER_EPON_DRV_ONU_CFG_DISP_H
#define PON_DRIVER_EPON_DRV_ONU_CFG_DISP_H

#include <stdint.h>

#include "driver/epon_drv_onu_cfg.h"
#include "profiles/alarmProfile.h"
#include "profiles/dbaProfile.h"
#include "profiles/lineProfile.h"
#include "profiles/opticalAlarmProfile.h"
#include "profiles/slaProfile.h"
#include "profiles/srvProfile.h"
#include "profiles/trafficProfile.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One scratch entry: allocated once, never freed. */
struct onu_cfg_entry {
    struct onu_cfg_record *copy;
    struct srv_profile_cfg *srv;
    struct dba_bw_cfg *dba;
    struct line_profile_cfg *line;
    struct sla_profile_cfg *sla;
    struct optical_alarm_thresholds *optical;
    struct alarm_profile_thresholds *alarm;
    struct port_up_policing_cfg *up_policing;
    struct port_dn_policing_cfg *dn_policing;
    struct traffic_rate *traffic;
};

/* One entry per worker of the LLID pool: 0, 3 out of memory, 5 no semaphore. */
uint32_t qel_epon_drv_onu_db_onu_cfg_entry_mem_pool_init(void);
/* A free entry, marked in use, or NULL. */
struct onu_cfg_entry *qel_epon_drv_onu_db_onu_cfg_entry_mem_pool_alloc(void);
/* Marks the entry free (an address that is no entry changes nothing); 0. */
uint32_t qel_epon_drv_onu_db_onu_cfg_entry_mem_pool_free(struct onu_cfg_entry *entry);

/* The routine of the thread onu_cfg_disp; never returns. */
void *qel_epon_drv_onu_cfg_dispatch_handle(void *arg);
/* One visit of the dispatcher to a PON port: queues a push job for every online, idle ONU
 * with pending items. */
void qel_epon_drv_onu_cfg_dispatch_pass(uint8_t port_id);
/* The push job (key: phy unit, argument: ONU unit). */
int qel_epon_drv_onu_cfg_process(uint32_t phy_unit, void *arg);
/* Applies the pending items of the entry's copy; the copy's pending words become this push's
 * failed words. 1 when a profile or the ONU's capability could not be read (nothing sent). */
uint32_t qel_epon_drv_onu_db_onu_cfg_handle(uint8_t port_id, uint8_t onu_id, uint8_t llid,
                                            struct onu_cfg_entry *entry);
/* Merges this push's failures into the stored record: pended again for the first two failures
 * in a row, then kept as failed only. */
void qel_epon_drv_onu_db_onu_cfg_merge(uint8_t port_id, uint8_t onu_id, uint32_t onu_taken,
                                       const uint32_t *eth_taken, uint8_t catv_taken,
                                       const uint8_t *pots_taken,
                                       const struct onu_cfg_record *copy);

#ifdef __cplusplus
}
#endif

#endif
