# The silence table and its aging, ONU auto-aging and the automatic update on the real ONU
# tables, with the chip requests, the worker pool and the aging thread's body wrapped.
pon_test(driver_silence_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/silence_test.cpp
    DEPS driver core profiles sdk_api lyr TIMEOUT 180)
foreach(fn epon_device_id_find_by_index olt_auth_blacklist_add olt_auth_blacklist_del
        qel_pon_thread_pool_add_worker qel_pon_thread_pool_clear_worker
        qel_epon_drv_onu_db_aging_handle qel_epon_drv_llid_do_dereg_by_mac
        qel_epon_drv_llid_record_flush qel_epon_drv_onu_upgrade_status
        qel_epon_drv_onu_upgrade_handle)
    target_link_options(driver_silence_test PRIVATE "-Wl,--wrap=${fn}")
endforeach()
