# The ONU management address, SNMP, statistics, CATV and software-load commands over telnet
# through pon against boardsim's ONUs (onu_mgmt_box_test.cpp).
pon_test(onu_mgmt_box_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_mgmt_box_test.cpp DEPS e2e_box
         TIMEOUT 600)
add_dependencies(onu_mgmt_box_test pon_daemon boardsim nsmpeer)
