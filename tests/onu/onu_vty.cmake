# The shared helpers of the ONU configuration commands: UNI and ONU lists, the speed code.
pon_test(onu_vty_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_vty_test.cpp
         DEPS onu pon profiles driver core lyr)
