pon_test(saved_config_box_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/saved_config_box_test.cpp
         DEPS e2e_box TIMEOUT 600)
add_dependencies(saved_config_box_test pon_daemon boardsim nsmpeer)
