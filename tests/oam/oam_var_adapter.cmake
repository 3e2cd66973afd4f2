# The adapter's live ONU cases of the OAM variables after the driver's start-up, alone in its
# process (its threads run on).
pon_test(oam_var_adapter_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/oam_var_adapter_test.cpp
    DEPS driver oam core profiles sdk_api lyr TIMEOUT 120)
