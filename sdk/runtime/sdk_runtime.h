/* The chip SDK runtime: OS abstraction, memory pools, software timers, SDK log and the
 * containers. */
#ifndef PON_SDK_RUNTIME_SDK_RUNTIME_H
#define PON_SDK_RUNTIME_SDK_RUNTIME_H

#include "sdk/runtime/cs_osal.h"
#include "sdk/runtime/cs_lst.h"
#include "sdk/runtime/cs_mempool.h"
#include "sdk/runtime/cs_timer.h"
#include "sdk/runtime/cs_log.h"

#endif
