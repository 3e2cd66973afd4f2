// PLACEHOLDER until the MIB groups land: each initialiser registers nothing. Weak, so the groups'
// own definitions replace these.
#include "mgmt/pon_snmp_frame.h"

extern "C" {

// Gives the MIB group initialisers C-linkage bodies, so start-up code that calls them links while
// a group has no definition of its own. The context argument is ignored throughout, except that
// init_onuAuthenticationManagement stores it in pon_lc.
__attribute__((weak)) void init_oltObjects(struct lyr_ctx *) {}
__attribute__((weak)) void init_boardObjects(struct lyr_ctx *) {}
__attribute__((weak)) void init_powerObjects(struct lyr_ctx *) {}
__attribute__((weak)) void init_fanObjects(struct lyr_ctx *) {}
__attribute__((weak)) void init_fileTransferManagement(struct lyr_ctx *) {}
__attribute__((weak)) void init_ponPortInfoTable(struct lyr_ctx *) {}
__attribute__((weak)) void init_onuInfoTable(struct lyr_ctx *) {}
__attribute__((weak)) void init_onuPonPortOpticalTransmissionPropertyTable(struct lyr_ctx *) {}
__attribute__((weak)) void init_onuCapabilityTable(struct lyr_ctx *) {}
__attribute__((weak)) void init_slaTable(struct lyr_ctx *) {}
// The store is a side effect others may rely on: a strong definition replaces the whole body, so
// it has to set pon_lc itself. Just the pointer is kept, so the context must outlive its users.
__attribute__((weak)) void init_onuAuthenticationManagement(struct lyr_ctx *lc) {
    pon_lc = lc;
}
__attribute__((weak)) void init_uniAttributeTable(struct lyr_ctx *) {}
__attribute__((weak)) void init_uniMacAddressManagement(struct lyr_ctx *) {}
__attribute__((weak)) void init_uniTrunkManagement(struct lyr_ctx *) {}
__attribute__((weak)) void init_uniPortRateLimitTable(struct lyr_ctx *) {}
__attribute__((weak)) void init_uniMirrorTable(struct lyr_ctx *) {}
__attribute__((weak)) void init_uniBroadcastStormSuppressionTable(struct lyr_ctx *) {}
__attribute__((weak)) void init_uniExtAttributeTable(struct lyr_ctx *) {}

} // extern "C"
