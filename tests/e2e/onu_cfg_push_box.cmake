# The ONU configuration push through pon against boardsim (onu_cfg_push_box_test.cpp).
pon_test(onu_cfg_push_box_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_cfg_push_box_test.cpp
         DEPS e2e_box TIMEOUT 300)
add_dependencies(onu_cfg_push_box_test pon_daemon boardsim nsmpeer)
