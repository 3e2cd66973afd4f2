# The saved configuration round trip through pon against boardsim over telnet (box_fixture.h).
pon_test(config_roundtrip_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_roundtrip_test.cpp
         DEPS e2e_box crypt TIMEOUT 900)
add_dependencies(config_roundtrip_test pon_daemon boardsim nsmpeer)
