# SNMP managers served through snmpd while another manager's request waits on the board.
pon_test(snmp_wait_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/snmp_wait_test.cpp
         DEPS e2e_box pon2700_lib TIMEOUT 600)
add_dependencies(snmp_wait_test pon_daemon boardsim nsmpeer)
