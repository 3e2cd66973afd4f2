pon_test(lyr_nsm_client_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/nsm_client_test.cpp
         DEPS lyr nsmpeer_lib)
