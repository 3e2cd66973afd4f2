// PLACEHOLDER until the admission commands, VLAN aggregation and the ACL table land: their
// running-configuration writers write nothing, and no ONU counts as authorised.
#include "pon/acl.h"
#include "pon/onuraVty.h"
#include "pon/vlanagg.h"

extern "C" {

int vty_gpon_onu_auth_cfg_write(cli_context *, uint32_t, uint8_t, uint8_t) {
    return 1;
}
int vty_gpon_onu_black_cfg_write(cli_context *, uint32_t, uint8_t) {
    return 0;
}
void qel_epon_acl_bind_cfg_write(cli_context *) {}

} // extern "C"
