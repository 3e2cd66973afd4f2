# DBA, line, SLA, traffic and alarm profiles driven through the command tree.
pon_test(profiles_commands_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_commands_test.cpp
         DEPS profiles core driver lyr)
foreach(sym qel_pon_drv_onu_db_onu_auth_info_tbl_set_dba_profile_cfg_bit
            qel_pon_drv_onu_db_onu_auth_info_tbl_set_line_profile_cfg_bit)
    target_link_options(profiles_commands_test PRIVATE -Wl,--wrap=${sym})
endforeach()
