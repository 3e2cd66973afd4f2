# The pon daemon as a process against boardsim and the NSM peer.
pon_test(boot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/boot_test.cpp DEPS lyr boardsim_core
         TIMEOUT 300)
add_dependencies(boot_test pon_daemon boardsim nsmpeer)
