# The box under churn (soak_test.cpp): the short form runs here; scripts/soak runs it longer.
pon_test(soak_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/soak_test.cpp DEPS e2e_box TIMEOUT 900)
add_dependencies(soak_test pon_daemon boardsim nsmpeer)
