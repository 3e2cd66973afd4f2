/* LLID bandwidth: an ONU's DBA setting turned into the chip's upstream SLA of one LLID, and a
 * downstream rate into the LLID's shaping (tokens and ratio). No state is kept. */
#ifndef PON_DRIVER_EPON_DRV_DBA_H
#define PON_DRIVER_EPON_DRV_DBA_H

#include <stdint.h>

#include "profiles/dbaProfile.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0; 2 when the chip request fails; 4 for an unknown type or inconsistent rates (nothing
 * sent). */
uint32_t qel_epon_drv_dba_llid_us_dba_set(uint8_t dev, uint8_t pon, uint8_t llid,
                                          const struct dba_bw_cfg *cfg);
/* 0, or 2 when a chip request fails. */
uint32_t qel_epon_drv_dba_llid_ds_bw_set(uint8_t dev, uint8_t pon, uint8_t llid, uint32_t bw);
/* The downstream token and ratio of a rate; 0 and 0 for no rate and for the full line rate. */
void gaxCalcRatio(uint32_t bw, uint32_t *tokens, uint16_t *ratio);
uint32_t qel_epon_drv_dba_dynamic_set(uint8_t dev, uint8_t pon, uint32_t value, uint8_t online);
uint32_t qel_epon_drv_dba_llid_us_dba_get(void);
uint32_t qel_epon_drv_dba_link_ds_bw_get(void);

#ifdef __cplusplus
}
#endif

#endif
