pon_test(link_boardsim_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_boardsim_test.cpp
         DEPS lyr e2e_box)
add_dependencies(link_boardsim_test boardsim)
