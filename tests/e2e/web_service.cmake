# The web data service through pon against boardsim, with a client of the socket's framing.
add_library(e2e_web_client STATIC ${CMAKE_CURRENT_LIST_DIR}/web_client.cpp)
target_include_directories(e2e_web_client PUBLIC ${CMAKE_CURRENT_LIST_DIR})
pon_test(web_service_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_service_test.cpp
         DEPS e2e_box e2e_web_client TIMEOUT 600)
add_dependencies(web_service_test pon_daemon boardsim nsmpeer)
