/* qellog: the daemon's own logging interface. Its level wrappers have empty back ends and no
 * handle is ever created, so in this system it writes nothing; the daemon's live log is zlog.
 * The dormant writer (files per kind, log-server frames) is kept complete. */
#ifndef PON_CORE_LOG_H
#define PON_CORE_LOG_H

#include <pthread.h>
#include <stdarg.h>
#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QELLOG_PRINTF(f, a) __attribute__((format(printf, f, a)))

/* Log kinds. */
#define QELLOG_KIND_OPER  0
#define QELLOG_KIND_ALARM 1
#define QELLOG_KIND_DEBUG 2
#define QELLOG_KIND_COUNT 4

/* Output flags of a handle. */
#define QELLOG_OUT_SYSLOG 0x04
#define QELLOG_OUT_SERVER 0x08
#define QELLOG_OUT_STDERR 0x10

#define QELLOG_MSG_MAX     1024
#define QELLOG_ROTATE_KEEP 10000 /* bytes kept when a kind file reaches its limit */

extern const char *const qellog_priority[];
extern const char *const qellog_pri[];

struct qellog_module {
    const char *name;
    uint32_t enabled;
};

struct qellog_kind {
    int fd; /* -1 when no file is open */
    uint32_t unused0;
    uint64_t dev; /* identity of the open file */
    uint32_t ino;
    char path[32];
    uint32_t size_limit;
    pthread_mutex_t mutex; /* file maintenance within the process */
    uint32_t unused1;
    int lock_fd; /* lock file shared with other processes */
    uint32_t syslog_mask;
    uint32_t server_mask;
    uint32_t file_mask;
};

struct qellog_handle {
    const char *name;
    int32_t module_number;
    uint32_t flags;
    uint32_t unused0;
    uint32_t facility;
    int32_t module_count;
    uint16_t debug_termout_times;
    uint32_t debug_priority_mask;
    struct qellog_module *modules;
    void (*server_hook)(const char *frame);
    uint32_t unused1;
    uint32_t err_priority_mask;
    struct qellog_kind kinds[QELLOG_KIND_COUNT];
};

extern struct qellog_handle *qellog_default; /* null for the whole run */
extern int gax_log_fd;                       /* log-server socket, -1 until qellog_init */

/* Level wrappers: they write nothing. */
void qellog_crit(const char *fmt, ...) QELLOG_PRINTF(1, 2);
void qellog_err(const char *fmt, ...) QELLOG_PRINTF(1, 2);
void qellog_warn(const char *fmt, ...) QELLOG_PRINTF(1, 2);
void qellog_notice(const char *fmt, ...) QELLOG_PRINTF(1, 2);
void qellog_info(const char *fmt, ...) QELLOG_PRINTF(1, 2);
void qellog_alarm_crit(const char *fmt, ...) QELLOG_PRINTF(1, 2);
void qellog_alarm_err(const char *fmt, ...) QELLOG_PRINTF(1, 2);
void qellog_alarm_warn(const char *fmt, ...) QELLOG_PRINTF(1, 2);
void qellog_alarm_notice(const char *fmt, ...) QELLOG_PRINTF(1, 2);
void qellog_alarm_info(const char *fmt, ...) QELLOG_PRINTF(1, 2);
void qellog(uint32_t module, uint32_t unused, const char *fmt, ...) QELLOG_PRINTF(3, 4);
void qellog_debug(uint32_t module, const char *fmt, ...) QELLOG_PRINTF(2, 3);
void qellog_raw(uint32_t module, const char *fmt, ...) QELLOG_PRINTF(2, 3);
/* Operation log: reaches the writer only when qellog_default is set. */
void qellog_oper_crit(const char *fmt, ...) QELLOG_PRINTF(1, 2);
void qellog_oper_err(const char *fmt, ...) QELLOG_PRINTF(1, 2);
void qellog_oper_warn(const char *fmt, ...) QELLOG_PRINTF(1, 2);
void qellog_oper_notice(const char *fmt, ...) QELLOG_PRINTF(1, 2);
void qellog_oper_info(const char *fmt, ...) QELLOG_PRINTF(1, 2);

/* Empty back ends and hooks. */
void openqellog(void);
void closeqellog(void);
void vaqellog(uint32_t module, const char *fmt, va_list ap);
void verrlog(int priority, const char *fmt, va_list ap);
void snmp_operlog(void);
void qellog_oper(void);
void qellog_debug_term_enable(void);
int qellog_snmp(void);

/* Settings on the default handle; without one they do nothing (-1 where there is a result). */
void qellog_get_global_info(struct qellog_handle **out);
void qellog_set_debug_termout_times(uint16_t count);
int qellog_err_priority_set(int level);
int qellog_debug_priority_set(int level);
int qellog_alarm_priority_set(int level);
int qellog_syslog_priority_set(int level);
int qellog_alarm_priority_get(void);
int qellog_syslog_priority_get(void);
void qellog_debug_mod_enable(int module, int on);
void qellog_debug_submod_enable(const char *module, int on);
void qellog_debug_submod_enable_all(int on);
int qellog_is_module_match(const char *name_or_number);
/* Mask of priorities 0..level (all eight above 7), and back. */
uint32_t qellog_priority_level_to_mask(int level);
int priority_mask_to_int(uint32_t mask);

/* The writer and its file handling. */
void vqellog(struct qellog_handle *h, int kind, int priority, const char *fmt, va_list ap)
    __attribute__((format(printf, 4, 0)));
int qellog_file_safe_write(struct qellog_kind *k, const char *text, size_t len);
int qellog_file_lock(int lock_fd, pthread_mutex_t *mutex);
int qellog_file_unlock(int lock_fd, pthread_mutex_t *mutex);

/* Log server: a local datagram socket bound to /tmp/syglog_<name>, sending to /tmp/syslogd. */
int qellog_init(const char *name);
int qellog_send_to_server(const char *text, size_t len);

#ifdef __cplusplus
}
#endif

#endif
