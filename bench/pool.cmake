pon_bench(pool SOURCES ${CMAKE_CURRENT_LIST_DIR}/pool_bench.cpp DEPS core)
