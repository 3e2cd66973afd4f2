/* State of the daemon that every subsystem reads: the library context its log calls pass, and
 * the operator's debug switch bits. */
#ifndef PON_CORE_PONDAEMON_H
#define PON_CORE_PONDAEMON_H

#include <stdint.h>

#include "platform/lyr/lyr.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The library context from lib_start, kept for the life of the process (null before it). */
extern struct lyr_ctx *ponm;

/* pon_debug bits. */
#define PON_DEBUG_EVENT      0x1
#define PON_DEBUG_OAM_PACKET 0x4
#define PON_DEBUG_ALARM      0x10

extern uint32_t pon_debug;

#ifdef __cplusplus
}
#endif

#endif
