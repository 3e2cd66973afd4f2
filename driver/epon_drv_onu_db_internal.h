/* Inside the ONU registry: the control blocks of the authorisation and LLID tables and the clock
 * the registry's time stamps come from. */
#ifndef PON_DRIVER_EPON_DRV_ONU_DB_INTERNAL_H
#define PON_DRIVER_EPON_DRV_ONU_DB_INTERNAL_H

#include <pthread.h>
#include <semaphore.h>

#include "driver/epon_drv_onu_db.h"
#include "platform/lyr/checked_mutex.h"

extern "C" {

struct onu_auth_tbl {
    lyr::mutex sem;
    uint8_t ports;
    uint8_t port_onus;
    uint32_t entries;
    uint32_t buckets;
    uint32_t bucket_mask;
    uint8_t *authed_count; /* per port */
    uint8_t *online_count; /* per port */
    uint8_t port_scope;
    struct onu_auth_entry *pool;
    struct drv_queue *hash;
    struct onu_auth_entry **index; /* port x port_onus + ONU id */
    struct drv_queue free_queue;
};
extern struct onu_auth_tbl *p_auth_info_tbl;

struct llid_info_rec {
    lyr::mutex sem LYR_ACQUIRED_AFTER(p_auth_info_tbl->sem);
    struct llid_info info;
};
struct llid_info_tbl {
    uint8_t devs;
    uint8_t dev_pons;
    uint8_t pon_llids;
    struct llid_info_rec *recs; /* (dev x dev_pons + pon) x pon_llids + LLID */
};
extern struct llid_info_tbl *p_llid_info_tbl;

struct onu_model_cap_tbl_t {
    uint32_t count;
    struct onu_model_cap_entry *entries;
};
extern struct onu_model_cap_tbl_t onu_model_cap_tbl;

extern pthread_t onu_auto_aging_tid;
extern pthread_t onu_auto_update_tid;

/* System uptime in seconds; tests put a clock of their own here. */
extern uint32_t (*onu_db_uptime)(void);

} // extern "C"

#endif
