// PLACEHOLDER until the CTC OAM code's debug switch lands: the switch is kept, nothing reads it.
// Weak, so the real definitions replace these.
#include "sdk/link/link.h"

extern "C" {

__attribute__((weak)) uint8_t g_ctc_oam_debug = 0;
__attribute__((weak)) void cs_ctc_oam_debug_set(uint8_t value) {
    g_ctc_oam_debug = value;
}

} // extern "C"
