# The driver's own rules of an LLID's classification block, with the chip's block reads and
# writes, the Ethertype slots and the console wrapped.
pon_test(driver_llid_cls_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/llid_cls_test.cpp
    DEPS driver core profiles sdk_api lyr)
foreach(fn olt_cls_s_rule_get olt_cls_s_rule_set ess_ether_type_id_get cs_printf)
    target_link_options(driver_llid_cls_test PRIVATE "-Wl,--wrap=${fn}")
endforeach()
