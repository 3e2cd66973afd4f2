pon_test(sdk_runtime_osal_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/osal_test.cpp DEPS sdk_runtime TIMEOUT 120)
pon_test(sdk_runtime_pool_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pool_test.cpp DEPS sdk_runtime TIMEOUT 120)
pon_test(sdk_runtime_timer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/timer_test.cpp DEPS sdk_runtime TIMEOUT 120)
pon_test(sdk_runtime_lst_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/lst_test.cpp DEPS sdk_runtime TIMEOUT 120)
