# The module initialisation of start-up, each step made to fail in turn by a preloaded library
# (step_fault_preload.c), against boardsim and the NSM peer.
add_library(step_fault_preload MODULE ${CMAKE_CURRENT_LIST_DIR}/step_fault_preload.c)
# Built without the sanitizers: it runs in front of their runtime, from the first allocation on.
set_target_properties(step_fault_preload PROPERTIES
    COMPILE_OPTIONS "-O1;-fno-omit-frame-pointer;-Wall;-Wextra;-Werror"
    LINK_OPTIONS "" PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
target_link_libraries(step_fault_preload PRIVATE ${CMAKE_DL_LIBS})
pon_test(startup_steps_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_steps_test.cpp
         DEPS e2e_box TIMEOUT 600)
add_dependencies(startup_steps_test pon_daemon boardsim nsmpeer step_fault_preload)
