# The home-gateway service commands (DHCP server, MAC limit, VoIP, WAN and Wi-Fi) over telnet
# through pon against boardsim's ONUs (onu_service_box_test.cpp).
pon_test(onu_service_box_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_service_box_test.cpp
         DEPS e2e_box TIMEOUT 600)
add_dependencies(onu_service_box_test pon_daemon boardsim nsmpeer)
