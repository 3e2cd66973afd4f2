# The ONU information and record shows over telnet against boardsim ONUs (box_fixture.h).
pon_test(onu_show_box_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_show_box_test.cpp DEPS e2e_box
         TIMEOUT 600)
add_dependencies(onu_show_box_test pon_daemon boardsim nsmpeer)
