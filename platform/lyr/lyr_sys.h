/* Helpers every part of the system uses: real-time threads, the runtime root, the time scale
 * and EINTR-safe waits. */
#ifndef PON_PLATFORM_LYR_LYR_SYS_H
#define PON_PLATFORM_LYR_LYR_SYS_H

#include <pthread.h>
#include <semaphore.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Starts a thread with SCHED_RR at `priority` (1-99) and names it `name` (at most 15
 * characters kept). Where real-time scheduling is refused the thread runs with the default
 * policy, and that is logged once per process. stack_size 0 keeps the default.
 * 0 on success, otherwise the pthread error number. */
int lyr_rt_thread_create(pthread_t *tid, const char *name, int priority, size_t stack_size,
                         void *(*fn)(void *), void *arg);
/* Names the calling thread (prctl PR_SET_NAME). */
void lyr_thread_set_name(const char *name);

/* The runtime root (PON_ROOT, empty by default) put before a fixed path of the box.
 * lyr_path writes root + path into buf and returns buf; a result that does not fit gives NULL. */
const char *lyr_root(void);
char *lyr_path(char *buf, size_t len, const char *path);
/* Makes every missing directory of root + dir (mode 0755). 0 on success. */
int lyr_mkdir_root(const char *dir);

/* PON_TIME_SCALE (1 by default, at least 1): long periods and time-outs are divided by it. */
unsigned lyr_time_scale(void);
/* value / scale, but never below `floor` (so a scaled period never becomes 0). */
uint64_t lyr_scaled(uint64_t value, uint64_t floor);

/* Monotonic clock in milliseconds and microseconds. */
uint64_t lyr_now_ms(void);
uint64_t lyr_now_us(void);
/* Seconds since boot, the value sysinfo() gives as uptime (a started second counts), read from
 * CLOCK_BOOTTIME without a system call. */
uint32_t lyr_uptime_s(void);

/* EINTR-safe waits and I/O. */
int lyr_sem_wait(sem_t *s);
/* Waits at most timeout_ms: 0 when taken, -1 with errno ETIMEDOUT on time-out. */
int lyr_sem_timedwait_ms(sem_t *s, uint64_t timeout_ms);
void lyr_sleep_ms(uint64_t ms);
ssize_t lyr_read(int fd, void *buf, size_t len);
ssize_t lyr_write_all(int fd, const void *buf, size_t len);
int lyr_close(int fd);

#ifdef __cplusplus
}
#endif

#endif
