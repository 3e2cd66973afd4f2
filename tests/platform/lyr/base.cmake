pon_test(lyr_base_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/loop_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/table_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/vr_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/signal_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/process_test.cpp
         DEPS lyr)
