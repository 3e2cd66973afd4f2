/* Hardware adapter: the door between the application layer and the EPON driver, and the upward
 * path through which the driver and the OAM stack report alarms and events. */
#ifndef PON_DRIVER_HWADAPTER_H
#define PON_DRIVER_HWADAPTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PON_MSG_HANDLER_SLOTS 8
#define PON_MSG_TYPE_ALARM    6 /* the daemon core's alarm and event handler (slot 4) */
#define PON_MSG_TYPE_OTHER    8 /* stored in slot 7, never called */
#define PON_PORTS_PER_SLOT    8

/* An alarm or event handler: (PON port id, ONU id or 255, onu_alarm_id, clear flag, sub-index,
 * value). Its result is ignored. */
typedef uint32_t (*pon_msg_handler)(uint32_t port_id, uint32_t onu_id, uint32_t alarm_id,
                                    uint32_t clear_flag, uint32_t sub_index, uint32_t value);

extern pon_msg_handler g_ponMsgHandler[PON_MSG_HANDLER_SLOTS];

/* Message type 6 keeps the handler in slot 4, type 8 in slot 7; other types change nothing. The
 * context and argument are not kept. Always 0. */
uint32_t qel_epon_hw_assign_msg_handle(void *context, pon_msg_handler handler, uint32_t msg_type,
                                       void *arg);
/* Hands one report to the handler of slot 4 on the caller's thread; dropped without one. */
void qel_epon_hw_onu_alarm_process(uint32_t port_id, uint32_t onu_id, uint32_t alarm_id,
                                   uint32_t clear_flag, uint32_t sub_index, uint32_t value);

/* Slot and PON port within the slot of a PON port id. */
uint8_t PORT_ID_TO_SLOT_ID(uint32_t port_id);
uint8_t PORT_ID_TO_SLOT_PORT(uint32_t port_id);

#ifdef __cplusplus
}
#endif

#endif
