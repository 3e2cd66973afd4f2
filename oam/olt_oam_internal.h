/* What the OAM stack's files share among themselves. */
#ifndef PON_OAM_OLT_OAM_INTERNAL_H
#define PON_OAM_OLT_OAM_INTERNAL_H

#include "core/ponDaemon.h"
#include "driver/eponDrvDim.h"
#include "oam/olt_oam.h"
#include "platform/lyr/lyr.h"

/* Debug lines of one LLID, written only when the selector picks its unit. */
#define OAM_LLID_DEBUG(unit, fmt, ...)                                                             \
    do {                                                                                           \
        if (qel_olt_oam_debug_check(unit))                                                         \
            zlog_debug(ponm, "[OAM] llid(%d-%d-%d) " fmt, PHY_UNIT_2_DEV_ID(unit),                 \
                       PHY_UNIT_2_PON_ID(unit), PHY_UNIT_2_LLID(unit), ##__VA_ARGS__);             \
    } while (0)

extern "C" {
/* A malformed frame from an ONU: logged at most once a second. */
void oam_log_malformed(uint32_t dev, uint32_t pon, uint32_t llid, const char *why);
int oam_module_ready(void);
void _qel_olt_oam_check_for_retransmit(void);
}

/* Response semaphore and request mutex of a unit. */
static inline sem_t *oam_req_sem(uint32_t unit) {
    return &olt_oam.sem_table[unit * 2];
}
static inline sem_t *oam_rsp_sem(uint32_t unit) {
    return &olt_oam.sem_table[unit * 2 + 1];
}

static inline uint16_t oam_get16(const uint8_t *p) {
    return (uint16_t)((p[0] << 8) | p[1]);
}
static inline uint32_t oam_get32(const uint8_t *p) {
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}
static inline void oam_put16(uint8_t *p, uint16_t v) {
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)v;
}
static inline void oam_put32(uint8_t *p, uint32_t v) {
    p[0] = (uint8_t)(v >> 24);
    p[1] = (uint8_t)(v >> 16);
    p[2] = (uint8_t)(v >> 8);
    p[3] = (uint8_t)v;
}

#endif
