pon_test(core_queue_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/queue_test.cpp DEPS core TIMEOUT 120)
