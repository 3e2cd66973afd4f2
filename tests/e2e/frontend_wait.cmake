# Front ends served while another one waits on the board: vty, SNMP through snmpd, web socket.
pon_test(frontend_wait_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/frontend_wait_test.cpp
         DEPS e2e_box e2e_web_client pon2700_lib TIMEOUT 600)
add_dependencies(frontend_wait_test pon_daemon boardsim nsmpeer)
