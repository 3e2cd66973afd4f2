# `show board` while other vty sessions wait on a silent chip, against the idle box
# (frontend_bench.cpp).
pon_bench(frontend SOURCES ${CMAKE_CURRENT_LIST_DIR}/frontend_bench.cpp DEPS boardsim_core lyr)
target_compile_definitions(bench_frontend PRIVATE PON_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(bench_frontend pon_daemon boardsim nsmpeer)
