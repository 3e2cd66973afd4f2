# The ONU configuration and port facades against the real adapter, store and profile stores, and
# boardsim's ONUs through the OAM stack and the chip link (two chips in this process).
if(EXISTS ${PROJECT_SOURCE_DIR}/sim/boardsim/onu.h)
    pon_test(onu_cfg_facade_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onucfg_facade_test.cpp
        DEPS onu pon driver oam core profiles sdk_api sdk_link sdk_runtime board lyr boardsim_core
        TIMEOUT 240)
    # The daemon core's ONU events and alarm clears are recorded.
    target_link_options(onu_cfg_facade_test PRIVATE
                        "-Wl,--wrap=gax_onu_device_reset_event"
                        "-Wl,--wrap=gax_onu_eth_admin_disable_alarm")
endif()
