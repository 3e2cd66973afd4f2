# Driver dimensions and identifiers, the hardware adapter's table, handler slots and dispatchers,
# against doubles of the two ONU lookups (drva_test.cpp).
pon_test(driver_drva_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/drva_test.cpp DEPS driver core lyr)
