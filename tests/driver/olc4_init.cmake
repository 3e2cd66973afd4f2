# The chip link's start-up in the driver's bring-up, with the link's socket and core start
# recorded through the linker's --wrap.
pon_test(driver_olc4_init_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/olc4_init_test.cpp
    DEPS driver core profiles sdk_api lyr TIMEOUT 120)
foreach(fn cs_pkt_init cs_sdk_core_init)
    target_link_options(driver_olc4_init_test PRIVATE "-Wl,--wrap=${fn}")
endforeach()
