# The OAM stack over the real chip link against boardsim's emulated ONUs, in this process.
pon_test(onu_oam_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/onu_oam_test.cpp
         DEPS oam driver core profiles sdk_api sdk_link sdk_runtime boardsim_core lyr TIMEOUT 180)
