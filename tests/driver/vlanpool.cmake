# VLAN pools and their adapter cases.
pon_test(driver_vlanpool_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/vlanpool_test.cpp
    DEPS driver core profiles sdk_api lyr)
