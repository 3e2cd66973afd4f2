# ONU authorisation table and LLID table, with the chip-side steps they trigger recorded.
pon_test(driver_onu_db_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_db_test.cpp
    DEPS driver core profiles sdk_api lyr TIMEOUT 180)
target_link_options(driver_onu_db_test PRIVATE "-Wl,--wrap=qel_pon_drv_onu_db_onu_silence_tbl_add")
