pon_test(sdk_api_xlat_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/xlat_golden_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/xlat_property_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/xlat_table_test.cpp
    DEPS sdk_api)
