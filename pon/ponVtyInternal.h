// Shared between the PON port command files.
#pragma once

#include "platform/lyr/cli.h"

// The driver and OAM debug selectors of the exec node.
void epon_vty_debug_selector_install(cli_tree *t);

// The debug access code is a setting: PON_DEBUG_CODE_HASH holds the crypt(3) hash of the code
// (8 decimal digits), so the code itself is nowhere in the box. True when the whole word is the
// code; without the setting every word is refused. The hashes are compared in constant time.
bool epon_debug_access_code_ok(const char *word);
