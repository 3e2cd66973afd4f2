# Driver dimensions and identifiers, the hardware adapter's table, handler slots and dispatchers,
# against the real authorisation table and a double of the store's capability read
# (drva_test.cpp).
pon_test(driver_drva_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/drva_test.cpp
    DEPS driver core profiles sdk_api lyr)
