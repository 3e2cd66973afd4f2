# The ONU life cycle over the real ONU tables, with chip requests, the optical read, the port's
# power limit, the LOID request and the worker pool recorded through the linker's --wrap.
pon_test(driver_onu_life_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_life_test.cpp
    DEPS driver core profiles sdk_api lyr TIMEOUT 120)
foreach(fn epon_device_id_find_by_index olt_mpcp_dereg_llid_set olt_llid_ingress_behavior_set
        olt_mpcp_mac_llid_set qel_pon_thread_pool_add_worker qel_pon_thread_pool_clear_worker
        ctc_epon_onu_opm_diag_get qel_epon_drv_db_port_powerlimit_get qel_epon_onu_ctc_auth_proc
        qel_epon_onu_ctc_ver_nego)
    target_link_options(driver_onu_life_test PRIVATE "-Wl,--wrap=${fn}")
endforeach()
