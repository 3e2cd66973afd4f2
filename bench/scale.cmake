# 512 ONUs attaching at once to boardsim in front of the daemon (scale_bench.cpp).
pon_bench(scale SOURCES ${CMAKE_CURRENT_LIST_DIR}/scale_bench.cpp DEPS boardsim_core lyr)
target_compile_definitions(bench_scale PRIVATE PON_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(bench_scale pon_daemon boardsim nsmpeer)
