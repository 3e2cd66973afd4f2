# OLT configuration database and dispatcher, with the chip operations recorded by a stand-in.
pon_test(driver_db_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/db_test.cpp ${CMAKE_CURRENT_LIST_DIR}/db_chip_double.cpp
    DEPS driver core profiles TIMEOUT 180)
# The stand-in comes in through the linker's --wrap, so the real definitions may be linked too.
foreach(fn qel_epon_drv_olt_notify_slot_abnormal qel_epon_drv_onu_auth_del_first_by_auth_mode
        epon_device_id_find_by_index ess_crypto_pon_cfg_set ess_bdg_mode_set olt_p2p_cfg_get
        olt_p2p_cfg_set olt_port_pon_mac_set qel_epon_poncfg_led_set olt_port_pon_mac_get
        olt_port_pon_laser_set olt_psg_pon_cfg_set olt_mgmt_i2c_read olt_om_opm_cancel_set
        olt_om_opm_trigger_set olt_om_opm_status_get olt_port_pon_stats_get olt_port_pon_phy_get
        olt_om_lao_mode_set olt_om_lol_mode_set olt_l2_fdb_cfg_get olt_l2_fdb_srch_set
        olt_l2_fdb_srch_entry_get olt_l2_fdb_flush_set ess_vlan_op_flush_port ess_vlan_op_trans_add
        ess_cls_flush_port ess_vlan_type_set ess_vlan_type_get)
    target_link_options(driver_db_test PRIVATE "-Wl,--wrap=${fn}")
endforeach()
# The chip status machine with the chip's requests and configuration steps recorded through the
# linker's --wrap.
pon_test(driver_chip_status_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/chip_status_test.cpp
    DEPS driver core profiles sdk_api lyr TIMEOUT 120)
foreach(fn epon_device_id_find_by_index olt_mgmt_download ess_init_device ess_remove_device
        olt_mgmt_sys_disable olt_mgmt_sys_enable olt_l2_fdb_cfg_set olt_p2p_cfg_set
        ess_bdg_mode_set ess_cls_flush_all olt_mpcp_cfg_set olt_auth_whitelist_mode_set
        olt_dba_cfg_set olt_psg_pon_cfg_set qel_epon_drv_link_enable_set
        qel_epon_drv_db_dev_cfg_restore qel_epon_drv_db_dev_cfg_process
        qel_epon_drv_db_dev_state_try_set_ready pt_epon_drv_db_port_restore
        qel_epon_drv_llid_do_dereg)
    target_link_options(driver_chip_status_test PRIVATE "-Wl,--wrap=${fn}")
endforeach()
