# The command tree: reading a saved configuration and matching lines.
pon_bench(cli SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_bench.cpp
          DEPS core profiles driver oam pon onu mgmt sdk_api sdk_link sdk_runtime board lyr m)
