// PLACEHOLDER: the packet registration, the MPCP and download requests and the switch
// services that the chip link's start-up calls are built with later issues. Until then these
// are the least that lets a chip come up: the receive-callback list ordered by precedence,
// packet transmit, the two requests sent as themselves, and switch services that do nothing.
#include <string.h>

#include "sdk/link/link.h"

extern "C" {} // extern "C"
