// Start-up of the driver behind the adapter.
#include "driver/epon_drv_db.h"
#include "driver/hwAdapter.h"

extern "C" {

thread_pool phy_key_thread_pool;

void epon_adapter_init(void) {
    qel_pon_thread_pool_init(&phy_key_thread_pool, 8);
    qel_epon_drv_db_init(EPON_SLOT_NUM, EPON_DEV_NUM, EPON_PORT_NUM, 0);
    // The silence, LLID and authorisation tables, the VLAN pools, the ONU upgrade, the model
    // tables and the port counters start here, in that order, as each of them lands.
    qel_epon_hw_api_func_init();
}

} // extern "C"
