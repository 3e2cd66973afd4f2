// PLACEHOLDER until the ACL table lands: its binding writer writes nothing.
#include "pon/acl.h"

extern "C" {

void qel_epon_acl_bind_cfg_write(cli_context *) {}

} // extern "C"
