# Service and optical-alarm profiles through the real commands of the command engine.
pon_test(profiles_srv_profile_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/srv_profile_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/profile_cli_fixture.cpp
         DEPS profiles onu driver core lyr)
pon_test(profiles_optical_alarm_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/optical_alarm_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/profile_cli_fixture.cpp
         DEPS profiles onu driver core lyr)
# The commit's marking of bound ONUs is recorded by the service profile test instead of the
# authorisation table's.
target_link_options(profiles_srv_profile_test PRIVATE
                    -Wl,--wrap=qel_pon_drv_onu_db_onu_auth_info_tbl_set_srv_profile_cfg_bit
                    -Wl,--wrap=qel_epon_poncfg_vlanpool_get -Wl,--wrap=qel_epon_poncfg_vlanpool_bind
                    -Wl,--wrap=qel_epon_poncfg_vlanpool_no_bind)
