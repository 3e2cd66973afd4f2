// PLACEHOLDER until the MIB groups land: each initialiser registers nothing. Weak, so the groups'
// own definitions replace these.
#include "mgmt/pon_snmp_frame.h"

extern "C" {

__attribute__((weak)) void init_oltObjects(struct lib_globals *) {}
__attribute__((weak)) void init_boardObjects(struct lib_globals *) {}
__attribute__((weak)) void init_powerObjects(struct lib_globals *) {}
__attribute__((weak)) void init_fanObjects(struct lib_globals *) {}
__attribute__((weak)) void init_fileTransferManagement(struct lib_globals *) {}
__attribute__((weak)) void init_ponPortInfoTable(struct lib_globals *) {}
__attribute__((weak)) void init_onuInfoTable(struct lib_globals *) {}
__attribute__((weak)) void init_onuPonPortOpticalTransmissionPropertyTable(struct lib_globals *) {}
__attribute__((weak)) void init_onuCapabilityTable(struct lib_globals *) {}
__attribute__((weak)) void init_slaTable(struct lib_globals *) {}
__attribute__((weak)) void init_onuAuthenticationManagement(struct lib_globals *zg) {
    pon_zg = zg;
}
__attribute__((weak)) void init_uniAttributeTable(struct lib_globals *) {}
__attribute__((weak)) void init_uniMacAddressManagement(struct lib_globals *) {}
__attribute__((weak)) void init_uniTrunkManagement(struct lib_globals *) {}
__attribute__((weak)) void init_uniPortRateLimitTable(struct lib_globals *) {}
__attribute__((weak)) void init_uniMirrorTable(struct lib_globals *) {}
__attribute__((weak)) void init_uniBroadcastStormSuppressionTable(struct lib_globals *) {}
__attribute__((weak)) void init_uniExtAttributeTable(struct lib_globals *) {}

} // extern "C"
