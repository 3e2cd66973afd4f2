// PLACEHOLDER until the PON port administration's classification builder lands: no ACL can be
// built. Weak, so the real definitions replace these.
#include "driver/classifierPlaceholder.h"

#define PON_PLACEHOLDER __attribute__((weak))

extern "C" {

PON_PLACEHOLDER uint32_t qel_epon_ess_cls_cfg_build(const struct acl_binding *, ess_cls_cfg *) {
    return 95; // no ACL entry
}

PON_PLACEHOLDER uint32_t qel_epon_ess_cls_add(uint32_t, ess_cls_cfg *, uint32_t) {
    return 2;
}

} // extern "C"
