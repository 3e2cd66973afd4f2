/* PLACEHOLDER: the OAM stack's start, which chip bring-up calls. The declaration moves to the OAM
 * stack's own header when it lands. */
#ifndef PON_OAM_BOOTPLACEHOLDER_H
#define PON_OAM_BOOTPLACEHOLDER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Once per process, with the number of phy units: 0, or -1. */
int qel_olt_oam_init(uint32_t llid_num);

#ifdef __cplusplus
}
#endif

#endif
