# The push's merge, retry rule, capability failure and scratch pool against the real
# authorisation table, configuration store and profile stores.
pon_test(driver_onu_cfg_push_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_cfg_push_test.cpp
    DEPS driver core profiles sdk_api lyr TIMEOUT 120)
