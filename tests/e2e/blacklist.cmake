# The black list and the ONU auto-aging settings through pon against boardsim.
pon_test(blacklist_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/blacklist_test.cpp DEPS e2e_box
         TIMEOUT 400)
add_dependencies(blacklist_test pon_daemon boardsim nsmpeer)
