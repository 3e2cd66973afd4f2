/* SDK log and module table: messages of a module print when their level reaches the module's
 * print level (7 for every module); a bounded store of log records beside it. */
#ifndef PON_SDK_RUNTIME_CS_LOG_H
#define PON_SDK_RUNTIME_CS_LOG_H

#include "sdk/runtime/cs_lst.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* SDK module ids. */
#define CS_MOD_OSAL           0
#define CS_MOD_TIMER          1
#define CS_MOD_INTERRUPT      2
#define CS_MOD_CPU_LOAD       3
#define CS_MOD_MALLOC         4
#define CS_MOD_INIT           5
#define CS_MOD_AAL            6
#define CS_MOD_APP            7
#define CS_MOD_CLI            8
#define CS_MOD_SC             9
#define CS_MOD_OAM            10
#define CS_MOD_HELLO          11
#define CS_MOD_DBA            12
#define CS_MOD_PACKET_HEADER  13
#define CS_MOD_PACKET_CONTENT 14
#define CS_MOD_EVENT          15
#define CS_MOD_L2FTP          16
#define CS_MOD_PKT            17
#define CS_MOD_SYSTEM         18
#define CS_MOD_OTHERS         19
#define CS_MOD_ESS            20
#define CS_MOD_ESS_VLAN       21
#define CS_MOD_NUM            22
#define CS_LOG_LEVEL_MAX      7

typedef struct sys_mod_desc_t {
    uint32_t module_id;
    char name[16];
} sys_mod_desc_t;

extern sys_mod_desc_t sys_mod_desc[CS_MOD_NUM];
extern uint32_t sys_mod_number;

/* One kept record: a block of cs_sys_pool_malloc. */
typedef struct log_record {
    cs_node node;
    uint32_t timestamp;
    uint32_t level;
    uint32_t module;
    char text[1]; /* zero-terminated */
} log_record;

typedef struct sys_log_ctrl_t {
    uint32_t cap;
    uint32_t mutex_id;
    uint32_t queue_id;
    uint32_t print_level[CS_MOD_NUM];
    uint32_t record_level[CS_MOD_NUM];
    cs_lst records; /* oldest first */
} sys_log_ctrl_t;

extern sys_log_ctrl_t sys_log_ctrl;
extern uint32_t logger_count;

int cs_sys_mod_init(void);
const char *cs_sys_mod_desc_get(uint32_t module);

int cs_log_init(uint32_t cap);
/* A diagnostic about what a chip or an ONU sent, or about the link to them: one record of the
 * daemon's log, at most a burst of lines and then a few a second (the count of lines held back
 * is logged with the next one); control bytes are escaped. */
void cs_diag(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void cs_log_msg(uint32_t level, uint32_t module, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
void cs_log_print_level_set(uint32_t module, uint32_t level);
void cs_log_record_level_set(uint32_t module, uint32_t level);
void cs_log_print_level_set_all(uint32_t level);
void cs_log_record_level_set_all(uint32_t level);
int32_t cs_log_print_level_get(uint32_t module);
int32_t cs_log_record_level_get(uint32_t module);
void iros_log_level_proc(int32_t level, int32_t module);

void cs_log_process(log_record *rec);
void cs_log_entry(void);
void cs_log_show(log_record *rec);
uint32_t cs_log_count(void);
void cs_log_dump_all(void);
void cs_log_dump_oldest(uint32_t n);
void cs_log_dump_latest(uint32_t n);
void cs_log_dump_by_level(uint32_t level);
void cs_log_dump_by_modid(uint32_t module);
void cs_log_clear_all(void);
void cs_log_clear_by_level(uint32_t level);
void cs_log_clear_by_modid(uint32_t module);

void cs_buf_print(const void *buf, int32_t len);
void cs_buf_print_mem(uint32_t level, uint32_t module, const void *buf, int32_t len);
/* The SDK's system-log hook: does nothing. */
void cs_sys_log(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

#ifdef __cplusplus
}
#endif

#endif
