// The command forms of the vty test host, for the host program and the benchmark.
#ifndef PON_TESTS_PLATFORM_LYR_CLI_CLI_HOST_H
#define PON_TESTS_PLATFORM_LYR_CLI_CLI_HOST_H

#include "platform/lyr/lyr.h"

// Makes pon1-pon8 and eth0 and installs the host's commands and writers. 0 on success.
int cli_host_install(lyr_ctx *lc);

#endif
