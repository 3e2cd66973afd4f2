# Alarm catalogue, alarm processing through the alarm queue, ONU events and the up/down log,
# against doubles of the facades (alarm_doubles.cpp) and the driver's adapter.
pon_test(core_alarm_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/alarm_catalogue_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/alarm_process_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/alarm_updown_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/alarm_doubles.cpp
         DEPS core driver lyr)
# The facade and driver calls the doubles answer; keep in step with alarm_doubles.cpp.
foreach(sym qel_epon_onura_onu_auth_info_get qel_epon_onura_onu_info_get_first
            qel_epon_onura_onu_auth_deactive_set qel_epon_onura_blacklist_add
            qel_epon_onura_onu_auth_del qel_epon_onura_blacklist_get_first
            qel_epon_onura_autofind_get_by_llid qel_epon_onucfg_ring_deactivate_get_config
            qel_epon_onucfg_ipconfig_get qel_epon_onucfg_onu_config_cap_get
            gax_gpon_onucfg_alarm_eth_stat_get qel_epon_drv_debug_info_check
            qel_pon_drv_onu_db_onu_auth_info_tbl_set_offline_reason)
    target_link_options(core_alarm_test PRIVATE -Wl,--wrap=${sym})
endforeach()
