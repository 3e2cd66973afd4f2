pon_test(sdk_api_ess_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ess_test.cpp ${CMAKE_CURRENT_LIST_DIR}/ess_fake_chip.cpp
    DEPS sdk_api sdk_runtime)
pon_test(sdk_api_ess_crypto_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ess_crypto_test.cpp ${CMAKE_CURRENT_LIST_DIR}/ess_fake_chip.cpp
    DEPS sdk_api sdk_runtime)
