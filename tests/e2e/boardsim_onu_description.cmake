pon_test(boardsim_onu_description_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/boardsim_onu_description_test.cpp DEPS lyr e2e_box)
add_dependencies(boardsim_onu_description_test boardsim)
