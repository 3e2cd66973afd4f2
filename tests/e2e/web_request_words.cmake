# Web requests whose arguments fill command lines, through pon against boardsim.
pon_test(web_request_words_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_request_words_test.cpp
         DEPS e2e_box e2e_web_client TIMEOUT 600)
add_dependencies(web_request_words_test pon_daemon boardsim nsmpeer)
