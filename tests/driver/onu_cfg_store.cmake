# The ONU configuration store and the UNI port VLAN and multicast settings through the adapter's
# identifiers, against the real authorisation table and profile stores, with the VLAN pools, the
# LLID multicast VLAN operation and the record's restore recorded.
pon_test(driver_onu_cfg_store_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_cfg_store_test.cpp
    DEPS driver core profiles sdk_api lyr TIMEOUT 120)
# The doubles come in through the linker's --wrap, so the real definitions are linked too.
foreach(fn qel_epon_drv_vlanpool_bind_plus qel_epon_drv_vlanpool_bind_minus
        qel_epon_drv_vlanpool_vid_request qel_epon_drv_vlanpool_vid_release
        qel_epon_drv_onu_db_onu_cfg_restore qel_epon_drv_llid_port_set_mvlan)
    target_link_options(driver_onu_cfg_store_test PRIVATE "-Wl,--wrap=${fn}")
endforeach()
