# ONU authorisation table and LLID table, with the chip-side steps they trigger recorded.
pon_test(driver_onu_db_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_db_test.cpp
    DEPS driver core profiles sdk_api lyr TIMEOUT 180)
foreach(fn qel_pon_drv_onu_db_onu_silence_tbl_add qel_epon_drv_llid_do_dereg
        qel_epon_drv_llid_traffic_enable qel_epon_drv_llid_traffic_disable
        qel_epon_drv_llid_record_flush _qel_pon_onucfg_onu_auth_hook)
    target_link_options(driver_onu_db_test PRIVATE "-Wl,--wrap=${fn}")
endforeach()
# ONU admission operations over the real tables and profile stores; the bandwidth figures come
# through the linker's --wrap, and so do the silence table's entries and black list and the life-cycle hooks.
pon_test(driver_admission_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/admission_ops_test.cpp
    DEPS driver core profiles sdk_api lyr TIMEOUT 180)
foreach(fn gax_gpon_lineprofile_calculate_bw qel_epon_epon_port_bw_calculate_without_sem
        qel_pon_drv_onu_db_onu_silence_tbl_add qel_pon_drv_onu_db_onu_silence_tbl_is_static
        _qel_pon_onucfg_onu_auth_hook qel_epon_drv_llid_do_dereg)
    target_link_options(driver_admission_test PRIVATE "-Wl,--wrap=${fn}")
endforeach()
