pon_test(link_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_test.cpp
         DEPS sdk_link sdk_api sdk_runtime boardsim_core TIMEOUT 240)
pon_test(link_unit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_unit_test.cpp
         DEPS sdk_link sdk_api sdk_runtime)
pon_test(ctc_oam_sdk_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ctc_oam_sdk_test.cpp
         DEPS sdk_link sdk_api sdk_runtime boardsim_core TIMEOUT 240)
pon_test(startup_cfg_frame_check_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_cfg_frame_check_test.cpp
         DEPS sdk_link sdk_api sdk_runtime)
