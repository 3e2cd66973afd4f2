# The box when its chips stay dead, refuse to be enabled or are still booting at the reset, and
# when an ONU floods the alarm path (box_reliability_test.cpp).
pon_test(box_reliability_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/box_reliability_test.cpp
         DEPS e2e_box lyr TIMEOUT 600)
add_dependencies(box_reliability_test pon_daemon boardsim nsmpeer)
