// Start-up of the driver behind the adapter.
#include "driver/epon_drv_db.h"
#include "driver/epon_drv_link.h"
#include "driver/epon_drv_onu_cfg_record.h"
#include "driver/epon_drv_onu_db.h"
#include "driver/epon_drv_onu_db_silence.h"
#include "driver/epon_drv_onu_ext_model.h"
#include "driver/epon_drv_onu_upgrade.h"
#include "driver/epon_drv_vlanpool.h"
#include "driver/hwAdapter.h"

extern "C" {

thread_pool phy_key_thread_pool;

void epon_adapter_init(void) {
    qel_pon_thread_pool_init(&phy_key_thread_pool, 8);
    qel_epon_drv_db_init(EPON_SLOT_NUM, EPON_DEV_NUM, EPON_PORT_NUM, 0);
    // The link's adapter cases go in before the authorisation table starts auto_measure, which
    // reads them; the database's and the ONU registry's own cases go in with their tables.
    qel_epon_drv_link_cmd_init();
    qel_epon_drv_onu_db_onu_silence_tbl_init(EPON_PORT_NUM, EPON_PORT_ONU_NUM);
    qel_epon_drv_onu_db_llid_info_tbl_init(EPON_DEV_NUM, EPON_DEV_PON_NUM, EPON_PON_LLID_NUM);
    qel_epon_drv_onu_db_auth_info_tbl_init(EPON_PORT_NUM, EPON_PORT_ONU_NUM);
    qel_epon_hw_cases_init();
    qel_epon_drv_onu_db_cfg_cmd_init(); // the configuration store's cases
    qel_epon_drv_onu_cfg_record_cmd_init();
    qel_epon_drv_vlanpool_init();
    qel_epon_drv_onu_upgrade_init();
    qel_pon_drv_onu_ext_model_init();
    qel_epon_drv_onu_db_onu_model_cap_init();
    qel_epon_drv_olc4_stats_init(EPON_PORT_NUM);
    qel_epon_drv_onu_oam_cmd_init();
    qel_epon_hw_api_func_init();
}

} // extern "C"
