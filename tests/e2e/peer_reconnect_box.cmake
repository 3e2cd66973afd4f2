pon_test(peer_reconnect_box_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/peer_reconnect_box_test.cpp
         DEPS e2e_box pon2700_lib TIMEOUT 600)
add_dependencies(peer_reconnect_box_test pon_daemon boardsim nsmpeer)
