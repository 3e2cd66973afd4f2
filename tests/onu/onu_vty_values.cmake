# The value texts of the ONU commands (CATV decimals, load model ids).
pon_test(onu_vty_values_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_vty_values_test.cpp
         DEPS onu pon profiles driver core lyr)
