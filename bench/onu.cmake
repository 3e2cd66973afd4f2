pon_bench(onu SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_bench.cpp
          DEPS sdk_link sdk_api sdk_runtime boardsim_core)
