# ONU extended-model identification and the type file, under a private runtime root.
pon_test(driver_ext_model_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ext_model_test.cpp
    DEPS driver core profiles sdk_api lyr)
