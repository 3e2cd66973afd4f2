# The vty's line editing and line ends as an operator's telnet sends them, against pon.
pon_test(vty_line_edit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/vty_line_edit_test.cpp
         DEPS e2e_box TIMEOUT 300)
add_dependencies(vty_line_edit_test pon_daemon boardsim nsmpeer)
