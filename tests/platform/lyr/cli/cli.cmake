# The command tree and the vty of liblyr.
pon_test(lyr_cli_match_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_match_test.cpp DEPS lyr)
