# The README's first hour, read from the README and typed into the box (first_hour_test.cpp).
pon_test(first_hour_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/first_hour_test.cpp DEPS e2e_box
         TIMEOUT 600)
target_compile_definitions(first_hour_test PRIVATE PON_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(first_hour_test pon_daemon boardsim nsmpeer webask pon2700)
