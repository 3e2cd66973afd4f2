# Mutation loops over the parsers of outside input (bounds: mutate.h; a few seconds each here).
pon_test(fuzz_inputs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_inputs_test.cpp
         ${PROJECT_SOURCE_DIR}/tests/platform/lyr/cli/cli_host.cpp DEPS sdk_api lyr TIMEOUT 120)
target_compile_definitions(fuzz_inputs_test PRIVATE CLI_HOST_NO_MAIN)
# The host is stopped with the end check of the box fixture (e2e_box).
pon_test(fuzz_telnet_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_telnet_test.cpp DEPS e2e_box
         TIMEOUT 120)
target_compile_definitions(fuzz_telnet_test PRIVATE CLI_HOST="$<TARGET_FILE:lyr_cli_host>")
add_dependencies(fuzz_telnet_test lyr_cli_host)
pon_test(fuzz_frames_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_frames_test.cpp
         DEPS sdk_link sdk_api sdk_runtime TIMEOUT 120)
pon_test(fuzz_oam_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_oam_test.cpp
         DEPS oam driver core profiles sdk_api sdk_link lyr TIMEOUT 120)
foreach(fn qel_olt_app_oam_send qel_pon_drv_onu_db_llid_info_tbl_get_status
        qel_pon_drv_onu_db_llid_info_tbl_check_ctc_ver
        qel_pon_drv_onu_db_llid_info_tbl_get_remote_info
        qel_pon_drv_onu_db_onu_auth_info_tbl_get_onu_id_by_llid qel_epon_hw_onu_alarm_process
        olt_pon_mac_get_by_mem)
    if(TARGET fuzz_oam_test)
        target_link_options(fuzz_oam_test PRIVATE "-Wl,--wrap=${fn}")
    endif()
endforeach()
