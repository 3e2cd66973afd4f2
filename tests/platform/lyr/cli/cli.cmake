# The command tree and the vty of liblyr.
pon_test(lyr_cli_match_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_match_test.cpp DEPS lyr)
pon_test(lyr_cli_tree_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_tree_test.cpp DEPS lyr)
pon_program(lyr_cli_host SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_host.cpp DEPS lyr)
# Each host is stopped with the end check of the box fixture (e2e_box).
pon_test(lyr_cli_vty_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_vty_test.cpp DEPS crypt e2e_box
         TIMEOUT 300)
target_compile_definitions(lyr_cli_vty_test PRIVATE CLI_HOST="$<TARGET_FILE:lyr_cli_host>")
add_dependencies(lyr_cli_vty_test lyr_cli_host)
# The daemon's whole command tree, installed as start-up installs it.
pon_test(lyr_cli_daemon_tree_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/daemon_tree_help_test.cpp
         DEPS core profiles driver oam pon onu mgmt sdk_api sdk_link sdk_runtime board lyr m)
