// Shared by the SDK CTC OAM engine, its request builders, the ONU upgrade and the LOID
// authentication.
#ifndef PON_SDK_LINK_CTC_OAM_INTERNAL_H
#define PON_SDK_LINK_CTC_OAM_INTERNAL_H

#include "sdk/link/link_internal.h"

// Longest classification data of one instance; most multicast control entries of one answer,
// and of one container.
#define CTC_CLASSIF_MAX          127
#define CTC_MC_ENTRIES_MAX       128
#define CTC_MC_CONTAINER_ENTRIES 12

// Dumps a frame with its secrets (passwords, communities) zeroed.
void ctc_oam_dump(const char *title, const uint8_t *frame, uint32_t len);
// A host time-out in ms under the time scale.
uint32_t ctc_oam_scaled_ms(uint32_t ms);

void *ctc_upgrade_state_new();
void ctc_upgrade_state_free(void *state);

#endif
