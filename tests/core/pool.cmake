pon_test(core_pool_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pool_test.cpp DEPS core TIMEOUT 180)
