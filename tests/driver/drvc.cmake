# The driver's link operations call the chip request API and the switch services: every binary
# that links the driver needs them (until driver/CMakeLists.txt names sdk_api among its DEPS).
if(TARGET sdk_api)
    target_link_libraries(driver PUBLIC sdk_api)
endif()

# PON link monitoring, PON port operations and LLID bandwidth, with the chip request functions
# recorded by a stand-in.
pon_test(drvc_link_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/drvc_link_test.cpp ${CMAKE_CURRENT_LIST_DIR}/drvc_chip_double.cpp
    DEPS driver core profiles TIMEOUT 180)
