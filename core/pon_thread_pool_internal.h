/* Seams of the worker pool for tests of this folder. */
#ifndef PON_CORE_PON_THREAD_POOL_INTERNAL_H
#define PON_CORE_PON_THREAD_POOL_INTERNAL_H

#include <pthread.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* How workers are started (lyr_rt_thread_create). */
extern int (*thread_pool_thread_create)(pthread_t *tid, const char *name, int priority,
                                        size_t stack_size, void *(*fn)(void *), void *arg);

#ifdef __cplusplus
}
#endif

#endif
