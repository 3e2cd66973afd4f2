// PLACEHOLDER until the admission commands, VLAN aggregation and the ACL table land: their
// running-configuration writers write nothing, and no ONU counts as authorised.
#include "pon/acl.h"
#include "pon/vlanagg.h"

extern "C" {

void qel_epon_acl_bind_cfg_write(cli_context *) {}

} // extern "C"
