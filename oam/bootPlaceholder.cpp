// PLACEHOLDER until the OAM stack lands: its start makes no tables, threads or hooks, so no OAM
// frame is taken from the link. Weak, so the real definition replaces it.
#include "oam/bootPlaceholder.h"

extern "C" {

__attribute__((weak)) int qel_olt_oam_init(uint32_t) {
    return 0;
}

} // extern "C"
