/* Seams of the deferred queues for tests of this folder. */
#ifndef PON_CORE_EPONDEVQUEUE_INTERNAL_H
#define PON_CORE_EPONDEVQUEUE_INTERNAL_H

#include "core/eponDevQueue.h"

#include <pthread.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The pause between two tries of a timed get (lyr_sleep_ms). */
extern void (*gax_queue_poll_sleep)(uint64_t ms);
/* What onu_extra hands kind-1 bodies to (Onu_Alarm_Adepter). */
extern int (*gax_onu_extra_process)(struct onu_queue_msg_body *body);
/* What onu_core hands kind-2 messages to (qel_epon_onura_onu_auth_del). */
extern uint32_t (*gax_onu_core_delete)(uint8_t slot, uint8_t pon, uint8_t onu_id);

/* How onu_extra and onu_core are started (lyr_rt_thread_create). */
extern int (*gax_queue_thread_create)(pthread_t *tid, const char *name, int priority,
                                      size_t stack_size, void *(*fn)(void *), void *arg);

#ifdef __cplusplus
}
#endif

#endif
