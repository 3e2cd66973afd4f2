// The adapter's two tables, its entry functions and the upward path.
#include "driver/hwAdapter.h"
#include "core/eponDevError.h"

#include <string.h>

extern "C" {

// Forwards each front-end call through a table of function pointers to the driver's dispatcher,
// and carries alarms the other way to a registered handler. The init function fills the table and
// empties the handler slots, so it has to run before commands are sent and before a handler is
// assigned.
struct pon_hw_api_func gPonAlHwApiFunc;
pon_msg_handler g_ponMsgHandler[PON_MSG_HANDLER_SLOTS];

void qel_epon_hw_api_func_init(void) {
    memset(&gPonAlHwApiFunc, 0, sizeof gPonAlHwApiFunc);
    gPonAlHwApiFunc.olt_get = qel_epon_hw_olt_get_process;
    gPonAlHwApiFunc.olt_set = qel_epon_hw_olt_set_process;
    gPonAlHwApiFunc.onu_get = qel_epon_hw_onu_get_process;
    gPonAlHwApiFunc.onu_set = qel_epon_hw_onu_set_process;
    gPonAlHwApiFunc.onu_port_get = qel_epon_hw_onu_port_get_process;
    gPonAlHwApiFunc.onu_port_set = qel_epon_hw_onu_port_set_process;
    gPonAlHwApiFunc.assign_msg = qel_epon_hw_assign_msg_handle;
    // A handler assigned before this point is lost.
    memset(g_ponMsgHandler, 0, sizeof g_ponMsgHandler);
}

uint32_t qel_epon_hw_olt_get(uint8_t port_id, uint32_t cmd, void *buf) {
    // The table has static storage and starts zeroed, so a call made before init finds a null
    // pointer here and returns without a crash. The other entry functions rely on the same test.
    if (!gPonAlHwApiFunc.olt_get) return APP_NOT_SUPPORT;
    return gPonAlHwApiFunc.olt_get(port_id, cmd, buf);
}

uint32_t qel_epon_hw_olt_set(uint8_t port_id, uint32_t cmd, void *buf) {
    if (!gPonAlHwApiFunc.olt_set) return APP_NOT_SUPPORT;
    return gPonAlHwApiFunc.olt_set(port_id, cmd, buf);
}

uint32_t qel_epon_hw_onu_get(uint8_t port_id, uint8_t onu_id, uint32_t cmd, void *buf) {
    if (!gPonAlHwApiFunc.onu_get) return APP_NOT_SUPPORT;
    return gPonAlHwApiFunc.onu_get(port_id, onu_id, cmd, buf);
}

uint32_t qel_epon_hw_onu_set(uint8_t port_id, uint8_t onu_id, uint32_t cmd, void *buf) {
    if (!gPonAlHwApiFunc.onu_set) return APP_NOT_SUPPORT;
    return gPonAlHwApiFunc.onu_set(port_id, onu_id, cmd, buf);
}

uint32_t qel_epon_hw_onu_port_get(uint8_t port_id, uint8_t onu_id, uint8_t uni, uint32_t cmd,
                                  void *buf) {
    if (!gPonAlHwApiFunc.onu_port_get) return APP_NOT_SUPPORT;
    return gPonAlHwApiFunc.onu_port_get(port_id, onu_id, uni, cmd, buf);
}

uint32_t qel_epon_hw_onu_port_set(uint8_t port_id, uint8_t onu_id, uint8_t uni, uint32_t cmd,
                                  void *buf) {
    if (!gPonAlHwApiFunc.onu_port_set) return APP_NOT_SUPPORT;
    return gPonAlHwApiFunc.onu_port_set(port_id, onu_id, uni, cmd, buf);
}

// A later registration of the same type replaces the earlier one, and a null handler removes it.
// An unknown type also returns 0, so the result does not tell the caller whether anything was
// stored.
uint32_t qel_epon_hw_assign_msg_handle(void *, pon_msg_handler handler, uint32_t msg_type, void *) {
    if (msg_type == PON_MSG_TYPE_ALARM)
        g_ponMsgHandler[4] = handler;
    else if (msg_type == PON_MSG_TYPE_OTHER)
        g_ponMsgHandler[7] = handler;
    return 0;
}

void qel_epon_hw_onu_alarm_process(uint32_t port_id, uint32_t onu_id, uint32_t alarm_id,
                                   uint32_t clear_flag, uint32_t sub_index, uint32_t value) {
    // The slot is read once into h, so the null test and the call use the same pointer. The
    // handler runs before this function returns, so a slow one holds up the reporter.
    if (pon_msg_handler h = g_ponMsgHandler[4])
        h(port_id, onu_id, alarm_id, clear_flag, sub_index, value);
}

uint8_t qel_epon_hw_pon_max_llid_num(void) {
    return qel_pon_drv_onu_db_pon_max_llid_num();
}

} // extern "C"
