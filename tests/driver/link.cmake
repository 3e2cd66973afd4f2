# PON link monitoring, PON port operations and LLID bandwidth, with the chip request functions,
# switch services, ONU lookups, ACL builder and PON port facade they call recorded by a stand-in.
# The stand-in comes in through the linker's --wrap, so the real definitions may be linked too.
pon_test(driver_link_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_test.cpp ${CMAKE_CURRENT_LIST_DIR}/link_chip_double.cpp
    DEPS driver core profiles TIMEOUT 180)
set(link_wrapped
    epon_device_id_find_by_index
    olt_mgmt_i2c_read olt_port_pon_stats_get olt_port_pon_mac_get olt_port_pon_mac_set
    olt_port_pon_phy_get olt_port_pon_laser_set olt_psg_pon_cfg_set olt_p2p_cfg_get
    olt_p2p_cfg_set olt_om_opm_cancel_set olt_om_opm_trigger_set olt_om_opm_status_get
    olt_om_lao_mode_set olt_om_lol_mode_set olt_l2_fdb_cfg_get olt_l2_fdb_srch_set
    olt_l2_fdb_srch_entry_get olt_l2_fdb_flush_set olt_dba_upstream_sla_cfg_set
    olt_sched_onu_cfg_get olt_sched_onu_cfg_set
    ess_crypto_pon_cfg_set ess_bdg_mode_set ess_vlan_op_flush_port ess_vlan_op_trans_add
    ess_cls_flush_port ess_vlan_type_set ess_vlan_type_get
    qel_epon_poncfg_led_set
    qel_pon_drv_onu_db_onu_auth_info_tbl_get_first_online
    qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid
    qel_pon_drv_onu_db_onu_auth_info_tbl_get_llid
    qel_epon_ess_cls_cfg_build qel_epon_ess_cls_add)
foreach(fn ${link_wrapped})
    target_link_options(driver_link_test PRIVATE "-Wl,--wrap=${fn}")
endforeach()
