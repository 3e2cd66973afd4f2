// The PON port shows of the exec node, installed with the PON port commands.
#pragma once

#include "platform/lyr/cli.h"

void epon_vty_port_show_install(cli_tree *t);
