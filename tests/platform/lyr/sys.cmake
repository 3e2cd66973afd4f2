pon_test(lyr_sys_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sys_test.cpp DEPS lyr)
