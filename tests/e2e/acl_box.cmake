# PON-side ACLs as an operator meets them: rules and bindings typed over telnet, the classifier
# rules they program on boardsim's chips, and the saved configuration after a restart.
pon_test(acl_box_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/acl_box_test.cpp DEPS e2e_box TIMEOUT 480)
add_dependencies(acl_box_test pon_daemon boardsim nsmpeer)
pon_test(classif_box_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/classif_box_test.cpp DEPS e2e_box
         TIMEOUT 300)
add_dependencies(classif_box_test pon_daemon boardsim nsmpeer)
