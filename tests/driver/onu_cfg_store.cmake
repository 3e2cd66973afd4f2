# The ONU configuration store and the UNI port VLAN and multicast settings through the adapter's
# identifiers, against the real authorisation table and profile stores, with the VLAN pools, the
# LLID multicast VLAN operation and the record's restore recorded.
pon_test(driver_onu_cfg_store_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_cfg_store_test.cpp
    DEPS driver core profiles sdk_api lyr TIMEOUT 120)
