# The records of the ONU bring-up and configuration as a boardsim chip receives them.
pon_test(sdk_api_records_wire_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/records_wire_test.cpp
         DEPS sdk_api sdk_link sdk_runtime boardsim_core TIMEOUT 240)
