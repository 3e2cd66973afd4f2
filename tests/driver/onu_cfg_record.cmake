# Init, default and restore of an ONU's configuration image on the real authorisation table.
pon_test(driver_onu_cfg_record_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_cfg_record_test.cpp
    DEPS driver core profiles sdk_api lyr)
