# The command tree: reading a saved configuration and matching lines.
pon_bench(cli SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_bench.cpp DEPS lyr)
