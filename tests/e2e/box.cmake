# The end-to-end fixture every test of the box as an operator meets it shares (box_fixture.h):
# link e2e_box and add_dependencies(<test> pon_daemon boardsim nsmpeer).
add_library(e2e_box STATIC ${CMAKE_CURRENT_LIST_DIR}/box_fixture.cpp)
target_include_directories(e2e_box PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(e2e_box PRIVATE PON_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(e2e_box PUBLIC lyr boardsim_core GTest::gtest Threads::Threads)
pon_test(box_session_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/box_session_test.cpp DEPS e2e_box
         TIMEOUT 300)
add_dependencies(box_session_test pon_daemon boardsim nsmpeer)
pon_test(interface_loss_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/interface_loss_test.cpp
         DEPS e2e_box TIMEOUT 300)
add_dependencies(interface_loss_test pon_daemon boardsim nsmpeer)
pon_test(silent_chip_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/silent_chip_test.cpp
         DEPS e2e_box TIMEOUT 300)
add_dependencies(silent_chip_test pon_daemon boardsim nsmpeer)
pon_test(box_admission_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/box_admission_test.cpp DEPS e2e_box
         TIMEOUT 300)
add_dependencies(box_admission_test pon_daemon boardsim nsmpeer)
pon_test(box_restart_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/box_restart_test.cpp DEPS e2e_box
         TIMEOUT 300)
add_dependencies(box_restart_test pon_daemon boardsim nsmpeer)
pon_test(box_onu_life_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/box_onu_life_test.cpp DEPS e2e_box
         TIMEOUT 600)
add_dependencies(box_onu_life_test pon_daemon boardsim nsmpeer)
pon_test(box_onu_facade_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/box_onu_facade_test.cpp
         DEPS e2e_box TIMEOUT 300)
add_dependencies(box_onu_facade_test pon_daemon boardsim nsmpeer)
pon_test(diagnostics_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/diagnostics_test.cpp DEPS e2e_box
         TIMEOUT 300)
add_dependencies(diagnostics_test pon_daemon boardsim nsmpeer)
# The end check of the programs the tests run (box_fixture.h), against a program with faults on
# demand (sanitizer_fault.cpp) and against the box.
add_executable(sanitizer_fault ${CMAKE_CURRENT_LIST_DIR}/sanitizer_fault.cpp)
set_target_properties(sanitizer_fault PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
pon_test(box_end_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/box_end_test.cpp DEPS e2e_box TIMEOUT 300)
add_dependencies(box_end_test pon_daemon boardsim nsmpeer sanitizer_fault)
