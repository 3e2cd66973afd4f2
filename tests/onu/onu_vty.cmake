# The shared helpers of the ONU configuration commands: UNI and ONU lists, the speed code.
pon_test(onu_vty_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_vty_test.cpp
         DEPS onu pon profiles driver core lyr)
# The running-configuration lines of one ONU from records made for each case.
pon_test(onu_writer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_writer_test.cpp
         DEPS onu pon profiles driver core lyr)
