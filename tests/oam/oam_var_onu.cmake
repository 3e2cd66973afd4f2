# The OAM variable builders and the adapter's cases that use them, through the OAM stack and the
# chip link to boardsim's emulated ONUs (two chips in this process). They need boardsim's ONU
# responder with its variable store.
if(EXISTS ${PROJECT_SOURCE_DIR}/sim/boardsim/onu.h)
    pon_test(oam_var_onu_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/oam_var_onu_test.cpp
        DEPS oam driver core profiles sdk_api sdk_link sdk_runtime board lyr boardsim_core
        TIMEOUT 240)
    pon_test(oam_var_adapter_onu_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/oam_var_adapter_onu_test.cpp
        DEPS driver oam core profiles sdk_api sdk_link sdk_runtime board lyr boardsim_core
        TIMEOUT 240)
    target_link_options(oam_var_adapter_onu_test PRIVATE
                        "-Wl,--wrap=qel_epon_drv_onu_db_onu_cfg_get_cap")
endif()
