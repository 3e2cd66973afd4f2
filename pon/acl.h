/* PON-side ACLs: the running-configuration writer of the ACL bindings. */
#ifndef PON_PON_ACL_H
#define PON_PON_ACL_H

#include "platform/lyr/cli.h"

#ifdef __cplusplus
extern "C" {
#endif

void qel_epon_acl_bind_cfg_write(struct cli_context *cli);

#ifdef __cplusplus
}
#endif

#endif
