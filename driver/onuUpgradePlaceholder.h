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
/* 0 when the ONU with the MAC on the phy unit waits for the commit of a new image (its queued
 * work is kept across the restart), else 1. */
uint32_t qel_epon_drv_onu_upgrade_wait_commit_check(uint32_t phy_unit, const uint8_t *mac);
/* A copy of the load's record; 0. */
uint32_t qel_epon_drv_onu_upgrade_status(struct onu_load_job *out);
/* Commits the new image of an ONU that waits for an automatic commit (run before its push). */
void qel_epon_drv_onu_upgrade_commit_auto(uint8_t port_id, uint8_t onu_id);

#ifdef __cplusplus
}
#endif

#endif
