/* Software timers of the chip SDK: one timer thread, a 10 ms tick; plain timers call a
 * function, message timers post a word to an OSAL queue, ex timers post their own handle. */
#ifndef PON_SDK_RUNTIME_CS_TIMER_H
#define PON_SDK_RUNTIME_CS_TIMER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CS_TIMER_MAX 512 /* timers at once */

/* A timer handle: record index and generation, 0 for none. A handle whose timer was released
 * (a once timer that fired) is void: the calls ignore it even when the record was reused. */
typedef uint32_t cs_timer_t;

typedef void (*cs_timer_app_func_t)(void *arg);
typedef void (*cs_timer_expiry_t)(cs_timer_t timer);
typedef void (*cs_timer_fail_func_t)(uint32_t arg);

extern uint32_t cs_timers_debug; /* 0, set by nothing */
extern uint32_t timer_pool_id;
extern uint32_t timer_count; /* passes since start */

int cs_timer_init(void);

cs_timer_t cs_timer_add(uint32_t timeout_ms, cs_timer_app_func_t fn, void *arg);
cs_timer_t cs_circle_timer_add(uint32_t period_ms, cs_timer_app_func_t fn, void *arg,
                               uint32_t unused);
cs_timer_t cs_msg_timer_add(uint32_t queue, uint32_t timeout_ms, uint32_t msg, uint32_t unused);
cs_timer_t cs_msg_circle_timer_add(uint32_t queue, uint32_t period_ms, uint32_t msg,
                                   uint32_t unused);
cs_timer_t cs_timer_create_ex(uint32_t queue, int32_t trigger, int32_t timeout_ms, uint32_t arg,
                              cs_timer_fail_func_t fail);
cs_timer_t cs_timer_create(cs_timer_expiry_t expiry, int32_t trigger, int32_t timeout_ms);

int cs_timer_start(cs_timer_t t);
int cs_start_timer(cs_timer_t t);
int cs_timer_restart(cs_timer_t t);
int cs_restart_timer(cs_timer_t t);
int cs_timer_stop(cs_timer_t t);
int cs_stop_timer(cs_timer_t t);
int cs_timer_del(cs_timer_t t);
int cs_destroy_timer(cs_timer_t t);
int cs_timer_count(void);
void cs_timer_show(void);
void cs_timer_process(void);

/* Seconds wrapper: the caller embeds this record; the callback gets the record back. The
 * seconds are divided by PON_TIME_SCALE. */
struct epon_timer;
typedef void (*epon_timer_cb_t)(struct epon_timer *record);
typedef struct epon_timer {
    epon_timer_cb_t callback;
    cs_timer_t timer;
} epon_timer;

cs_timer_t epon_timer_add(epon_timer *record, epon_timer_cb_t cb, uint32_t seconds);
cs_timer_t epon_timer_add_with_jitter(epon_timer *record, epon_timer_cb_t cb, uint32_t seconds,
                                      uint32_t jitter);
void iros_timer_callback(void *record);
int epon_timer_del(epon_timer *record);

#ifdef __cplusplus
}
#endif

#endif
