// The PON interface that an exec-node show names, and the frame line of the ONU shows.
#pragma once

#include <cstdint>

#include "platform/lyr/cli.h"
#include "platform/lyr/lyr_if.h"

namespace onuvty {

inline constexpr char kShowFrame[] =
    "==================================================================\r\n";

// The PON port id and number (1-8) of the interface named; false after the not-found text.
inline bool ifname_port(cli_context *cli, const char *name, uint8_t &port, int &number) {
    interface *ifp = cli->vr ? if_lookup_by_name(cli->vr->ifm, name) : nullptr;
    if (!ifp) {
        cli_out(cli, "%% Can't find interface %s\n", name);
        return false;
    }
    port = static_cast<uint8_t>(ifp->ifindex - 5003);
    number = ifp->ifindex - 5002;
    return true;
}

} // namespace onuvty
