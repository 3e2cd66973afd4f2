pon_test(lyr_log_services_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/log_services_test.cpp DEPS lyr)
