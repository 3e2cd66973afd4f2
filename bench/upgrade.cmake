pon_bench(upgrade SOURCES ${CMAKE_CURRENT_LIST_DIR}/upgrade_bench.cpp
          DEPS driver oam core profiles sdk_api sdk_link sdk_runtime board lyr boardsim_core)
