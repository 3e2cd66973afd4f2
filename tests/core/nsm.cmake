# The link and the mirror are built in directly, so that the test does not wait on the rest of
# the daemon core; mfh_calloc is wrapped to make allocations fail on demand.
pon_test(core_nsm_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/nsm_test.cpp ${PROJECT_SOURCE_DIR}/core/pon_main.cpp
                 ${PROJECT_SOURCE_DIR}/core/pon_nsm.cpp
         DEPS lyr nsmpeer_lib)
target_link_options(core_nsm_test PRIVATE -Wl,--wrap=mfh_calloc)
add_dependencies(core_nsm_test nsmpeer)
