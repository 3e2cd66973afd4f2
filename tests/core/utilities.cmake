pon_test(core_utilities_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/utilities_test.cpp ${CMAKE_CURRENT_LIST_DIR}/error_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/stored_text_test.cpp
         DEPS core)
