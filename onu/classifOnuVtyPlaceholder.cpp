// PLACEHOLDER until the ONU configuration commands land: no command installed. Weak, so the
// real definition replaces it.
#include "onu/classifOnuVtyPlaceholder.h"

extern "C" {

__attribute__((weak)) void GponVty_OnuCfg_install(struct lyr_ctx *) {}

} // extern "C"
