pon_test(sdk_api_req_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/req_frame_test.cpp
         DEPS sdk_api sdk_link sdk_runtime)
pon_test(sdk_api_req_board_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/req_board_test.cpp
         DEPS sdk_api sdk_link sdk_runtime boardsim_core TIMEOUT 240)
pon_test(sdk_api_ess_board_golden_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ess_board_golden_test.cpp
         DEPS sdk_api sdk_link sdk_runtime boardsim_core TIMEOUT 240)
