// The daemon-wide state declared in ponDaemon.h.
#include "core/ponDaemon.h"

extern "C" {

struct lyr_ctx *ponm;
uint32_t pon_debug;

} // extern "C"
