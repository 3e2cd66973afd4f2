# The pon daemon as a process against boardsim and the NSM peer.
pon_test(boot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/boot_test.cpp DEPS lyr boardsim_core e2e_box
         TIMEOUT 300)
add_dependencies(boot_test pon_daemon boardsim nsmpeer)
target_compile_definitions(boot_test PRIVATE PON_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The chip image preparation of chip bring-up, in-process.
pon_test(boot_image_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/boot_image_test.cpp
         DEPS core profiles driver oam pon onu mgmt sdk_api sdk_link sdk_runtime board lyr
         boardsim_core)
