# The OAM variable builders and their descriptor table against a scripted ONU behind the send
# hook; the chip link's send function, the driver's LLID, model-capability and authorisation
# lookups, the upward alarm path and the PON MAC read come in through the linker's --wrap.
pon_test(oam_var_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/oam_var_test.cpp
    DEPS oam driver core profiles sdk_api sdk_link lyr TIMEOUT 120)
foreach(fn qel_olt_app_oam_send qel_pon_drv_onu_db_llid_info_tbl_get_status
        qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver
        qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid qel_epon_hw_onu_alarm_process
        olt_pon_mac_get_by_mem qel_epon_drv_onu_db_onu_is_oam_support
        qel_epon_drv_onu_db_onu_set_oam_support)
    if(TARGET oam_var_test)
        target_link_options(oam_var_test PRIVATE "-Wl,--wrap=${fn}")
    endif()
endforeach()
