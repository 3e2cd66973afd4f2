// PLACEHOLDER until the ONU configuration writer lands: it writes nothing.
#include "onu/onuVty.h"

extern "C" int vty_epon_onu_cfg_write(cli_context *, uint32_t, uint8_t, uint8_t) {
    return 0;
}
