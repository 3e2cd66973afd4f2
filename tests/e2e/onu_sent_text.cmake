# LOIDs and passwords that ONUs report, taken into the authorisation table and the saved file.
pon_test(onu_sent_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_sent_text_test.cpp
         DEPS e2e_box TIMEOUT 300)
add_dependencies(onu_sent_text_test pon_daemon boardsim nsmpeer)
