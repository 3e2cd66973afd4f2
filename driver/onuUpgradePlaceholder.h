/* PLACEHOLDER: the ONU software upgrade, not written yet. The definitions are weak so the real
 * ones replace them; the record and the declarations move to the upgrade's header when it
 * lands. */
#ifndef PON_DRIVER_ONUUPGRADEPLACEHOLDER_H
#define PON_DRIVER_ONUUPGRADEPLACEHOLDER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The ONU software load: the request of OLT set 90 and the answer of OLT get 91. */
struct onu_load_job {
    uint8_t operation;   /* 0 select, 1 start, 2 stop */
    uint8_t commit_mode; /* 1 manual, else automatic */
    uint8_t in_progress;
    char file[128];
    uint8_t selection[64];
    uint8_t state[512];
    uint8_t progress[512];
};

uint32_t qel_epon_drv_onu_upgrade_handle(struct onu_load_job *req);
/* A copy of the load's record; 0. */
uint32_t qel_epon_drv_onu_upgrade_status(struct onu_load_job *out);

#ifdef __cplusplus
}
#endif

#endif
