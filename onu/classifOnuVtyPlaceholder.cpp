// PLACEHOLDER until the classification table and the ONU configuration commands land: no table
// is made, no command installed. Weak, so the real definitions replace these.
#include "onu/classifOnuVtyPlaceholder.h"

extern "C" {

__attribute__((weak)) uint32_t qel_epon_classif_module_init(void) {
    return 0;
}
__attribute__((weak)) void GponVty_OnuCfg_install(struct lyr_ctx *) {}

} // extern "C"
