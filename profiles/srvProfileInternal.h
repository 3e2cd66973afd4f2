// Inside the service profile store and its commands: helpers they share.
#ifndef PON_PROFILES_SRVPROFILEINTERNAL_H
#define PON_PROFILES_SRVPROFILEINTERNAL_H

#include "platform/lyr/cli.h"
#include "profiles/srvProfile.h"

extern "C" app_return_code gax_gpon_srvprofile_create_profile_0(void);

namespace srvprofile {

// The start-up state of profile 0, or that of any other profile created.
void init_block(srv_profile_cfg *c, bool profile0);
// A port newly counted by the capability: native VLAN 1, group limit 64, transparent.
void reset_port(srv_eth_port *p);

// The working copy of node 125.
inline srv_profile_cfg *working_copy(cli_context *cli) {
    return reinterpret_cast<srv_profile_cfg *>(cli->scratch);
}

inline constexpr const char *kRule =
    "=====================================================================\r\n";

} // namespace srvprofile

#endif
