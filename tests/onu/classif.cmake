# The classification table: bounds and refusals, counters, and rule bindings of ONU Ethernet
# ports through the real adapter, whose port cases a small stand-in of the driver answers.
pon_test(onu_classif_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/classif_table_test.cpp
         DEPS onu pon profiles driver core lyr)
# The ONU's configured capability comes from the stand-in (four Ethernet ports).
target_link_options(onu_classif_test PRIVATE "-Wl,--wrap=qel_epon_drv_onu_db_onu_cfg_get_cap")
