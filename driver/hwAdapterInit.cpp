// Start-up of the driver behind the adapter.
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_link.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/hwAdapter.h"

extern "C" {

thread_pool phy_key_thread_pool;

void epon_adapter_init(void) {
    qel_pon_thread_pool_init(&phy_key_thread_pool, 8);
    qel_epon_drv_db_init(EPON_SLOT_NUM, EPON_DEV_NUM, EPON_PORT_NUM, 0);
    // The link's adapter cases go in before the authorisation table starts auto_measure, which
    // reads them; the database's and the ONU registry's own cases go in with their tables.
    qel_epon_drv_link_cmd_init();
    // The silence table starts here once it lands.
    qel_epon_drv_onu_db_llid_info_tbl_init(EPON_DEV_NUM, EPON_DEV_PON_NUM, EPON_PON_LLID_NUM);
    qel_epon_drv_onu_db_auth_info_tbl_init(EPON_PORT_NUM, EPON_PORT_ONU_NUM);
    qel_epon_drv_onu_db_cfg_cmd_init(); // the configuration store's cases
    // The VLAN pools, the ONU upgrade and the extended-model table start here as they land.
    qel_epon_drv_onu_db_onu_model_cap_init();
    qel_epon_drv_olc4_stats_init(EPON_PORT_NUM);
    qel_epon_hw_api_func_init();
}

} // extern "C"
