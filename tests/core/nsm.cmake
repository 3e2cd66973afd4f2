# mfh_calloc is wrapped to make allocations fail on demand.
pon_test(core_nsm_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/nsm_test.cpp DEPS core nsmpeer_lib)
target_link_options(core_nsm_test PRIVATE -Wl,--wrap=mfh_calloc)
add_dependencies(core_nsm_test nsmpeer)
# The script `make run` gives the nsmpeer program, checked against the box.
target_compile_definitions(core_nsm_test
                           PRIVATE NSM_BOX_SCRIPT="${PROJECT_SOURCE_DIR}/sim/nsmpeer/box.script")
