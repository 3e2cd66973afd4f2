pon_bench(runtime SOURCES ${CMAKE_CURRENT_LIST_DIR}/runtime_bench.cpp DEPS sdk_runtime)
