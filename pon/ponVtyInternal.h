// Shared between the PON port command files.
#pragma once

#include "platform/lyr/cli.h"

// The driver and OAM debug selectors of the exec node.
void epon_vty_debug_selector_install(cli_tree *t);
