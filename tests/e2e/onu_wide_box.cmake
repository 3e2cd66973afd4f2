# The ONU multicast, ONU-wide, SLA and profile binding commands over telnet through pon against
# boardsim's ONUs, and the DBA commit of the web service (onu_wide_box_test.cpp).
pon_test(onu_wide_box_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_wide_box_test.cpp
         DEPS e2e_box e2e_web_client TIMEOUT 600)
add_dependencies(onu_wide_box_test pon_daemon boardsim nsmpeer)
