pon_bench(link SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_bench.cpp
          DEPS sdk_link sdk_api sdk_runtime boardsim_core)
