// The adapter's upward path: message-handler slots and the alarm entry. Placeholder until the
// driver lands: the ports per slot are fixed here instead of read from the OLT database.
#include "driver/hwAdapter.h"

extern "C" {

pon_msg_handler g_ponMsgHandler[PON_MSG_HANDLER_SLOTS];

uint32_t qel_epon_hw_assign_msg_handle(void *context, pon_msg_handler handler, uint32_t msg_type,
                                       void *arg) {
    if (msg_type == PON_MSG_TYPE_ALARM)
        g_ponMsgHandler[4] = handler;
    else if (msg_type == PON_MSG_TYPE_OTHER)
        g_ponMsgHandler[7] = handler;
    return 0;
}

void qel_epon_hw_onu_alarm_process(uint32_t port_id, uint32_t onu_id, uint32_t alarm_id,
                                   uint32_t clear_flag, uint32_t sub_index, uint32_t value) {
    if (g_ponMsgHandler[4])
        g_ponMsgHandler[4](port_id, onu_id, alarm_id, clear_flag, sub_index, value);
}

uint8_t PORT_ID_TO_SLOT_ID(uint32_t port_id) {
    return static_cast<uint8_t>(port_id / PON_PORTS_PER_SLOT);
}

uint8_t PORT_ID_TO_SLOT_PORT(uint32_t port_id) {
    return static_cast<uint8_t>(port_id % PON_PORTS_PER_SLOT);
}

} // extern "C"
