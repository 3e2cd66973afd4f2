/* Hardware adapter: the one door between the application layer and the EPON driver (command
 * identifiers and caller-owned buffers, see eponCmdId.h), and the upward path through which the
 * driver and the OAM stack report alarms and events. Results are app_return_code values. */
#ifndef PON_DRIVER_HWADAPTER_H
#define PON_DRIVER_HWADAPTER_H

#include <stdint.h>

#include "core/pon_thread_pool.h"
#include "driver/eponDrvDim.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PON_MSG_HANDLER_SLOTS 8
#define PON_MSG_TYPE_ALARM    6 /* the daemon core's alarm and event handler (slot 4) */
#define PON_MSG_TYPE_OTHER    8 /* stored in slot 7, never called */

/* An alarm or event handler: (PON port id, ONU id or 255, onu_alarm_id, clear flag, sub-index,
 * value). Its result is ignored. */
typedef uint32_t (*pon_msg_handler)(uint32_t port_id, uint32_t onu_id, uint32_t alarm_id,
                                    uint32_t clear_flag, uint32_t sub_index, uint32_t value);

extern pon_msg_handler g_ponMsgHandler[PON_MSG_HANDLER_SLOTS];

/* The adapter's seven operations, in their fixed order; empty until the driver's start-up. */
struct pon_hw_api_func {
    uint32_t (*olt_get)(uint32_t port_id, uint32_t cmd, void *buf);
    uint32_t (*olt_set)(uint32_t port_id, uint32_t cmd, void *buf);
    uint32_t (*onu_get)(uint32_t port_id, uint32_t onu_id, uint32_t cmd, void *buf);
    uint32_t (*onu_set)(uint32_t port_id, uint32_t onu_id, uint32_t cmd, void *buf);
    uint32_t (*onu_port_get)(uint32_t port_id, uint32_t onu_id, uint32_t uni, uint32_t cmd,
                             void *buf);
    uint32_t (*onu_port_set)(uint32_t port_id, uint32_t onu_id, uint32_t uni, uint32_t cmd,
                             void *buf);
    uint32_t (*assign_msg)(void *context, pon_msg_handler handler, uint32_t msg_type, void *arg);
};
extern struct pon_hw_api_func gPonAlHwApiFunc;

/* The LLID and ONU worker pool: key = phy unit, 65535 for authorisation-state changes; worker
 * type 1 for ONU software upgrades. */
extern thread_pool phy_key_thread_pool;

/* Start-up of the driver's databases, tables and threads, then the adapter's two tables. Runs
 * to the end whatever fails; each step logs its own failures. */
void epon_adapter_init(void);
/* Its cases of ONU admission and of the operations the OAM stack and the LLID table serve. */
void qel_epon_hw_cases_init(void);
/* Its last two steps: fills the seven operations and empties the eight handler slots. */
void qel_epon_hw_api_func_init(void);
/* The live cases that ask the ONU over OAM (reset, laser control, diagnostics, counters, alarm
 * settings, port information ...). */
void qel_epon_drv_onu_oam_cmd_init(void);

/* Entry functions: port id = (slot x 8 + port within the slot) mod 256, or 255 for a
 * system-wide OLT setting or query; the UNI port number is 0-based. Each calls its slot of
 * gPonAlHwApiFunc and returns its result, or 6 while the slot is empty. */
uint32_t qel_epon_hw_olt_get(uint8_t port_id, uint32_t cmd, void *buf);
uint32_t qel_epon_hw_olt_set(uint8_t port_id, uint32_t cmd, void *buf);
uint32_t qel_epon_hw_onu_get(uint8_t port_id, uint8_t onu_id, uint32_t cmd, void *buf);
uint32_t qel_epon_hw_onu_set(uint8_t port_id, uint8_t onu_id, uint32_t cmd, void *buf);
uint32_t qel_epon_hw_onu_port_get(uint8_t port_id, uint8_t onu_id, uint8_t uni, uint32_t cmd,
                                  void *buf);
uint32_t qel_epon_hw_onu_port_set(uint8_t port_id, uint8_t onu_id, uint8_t uni, uint32_t cmd,
                                  void *buf);

/* The six dispatchers behind the entry functions: checks shared by all identifiers of a
 * direction, then the identifier's case (eponCmdId.h); 6 for an identifier without a case. */
uint32_t qel_epon_hw_olt_get_process(uint32_t port_id, uint32_t cmd, void *buf);
uint32_t qel_epon_hw_olt_set_process(uint32_t port_id, uint32_t cmd, void *buf);
uint32_t qel_epon_hw_onu_get_process(uint32_t port_id, uint32_t onu_id, uint32_t cmd, void *buf);
uint32_t qel_epon_hw_onu_set_process(uint32_t port_id, uint32_t onu_id, uint32_t cmd, void *buf);
uint32_t qel_epon_hw_onu_port_get_process(uint32_t port_id, uint32_t onu_id, uint32_t uni,
                                          uint32_t cmd, void *buf);
uint32_t qel_epon_hw_onu_port_set_process(uint32_t port_id, uint32_t onu_id, uint32_t uni,
                                          uint32_t cmd, void *buf);

/* Message type 6 keeps the handler in slot 4, type 8 in slot 7; other types change nothing. The
 * context and argument are not kept. Always 0. */
uint32_t qel_epon_hw_assign_msg_handle(void *context, pon_msg_handler handler, uint32_t msg_type,
                                       void *arg);
/* Hands one report to the handler of slot 4 on the caller's thread; dropped without one. */
void qel_epon_hw_onu_alarm_process(uint32_t port_id, uint32_t onu_id, uint32_t alarm_id,
                                   uint32_t clear_flag, uint32_t sub_index, uint32_t value);

/* LLIDs per PON port (64), which the front ends use as the number of ONU ids per port. */
uint8_t qel_epon_hw_pon_max_llid_num(void);

#ifdef __cplusplus
}
#endif

#endif
