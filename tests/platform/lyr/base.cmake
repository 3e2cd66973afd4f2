pon_test(lyr_base_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/loop_test.cpp
         DEPS lyr)
