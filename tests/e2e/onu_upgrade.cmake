# ONU software loads through the adapter against boardsim's ONUs over the chip link.
pon_test(onu_upgrade_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_upgrade_test.cpp
         DEPS driver oam core profiles sdk_api sdk_link sdk_runtime board lyr boardsim_core
         TIMEOUT 300)
