# The CLI as an operator meets it over telnet (the shared box fixture of box.cmake).
pon_test(cli_help_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_help_test.cpp DEPS e2e_box
         TIMEOUT 300)
add_dependencies(cli_help_test pon_daemon boardsim nsmpeer)
