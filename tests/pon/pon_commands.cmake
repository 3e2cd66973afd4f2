# VLAN aggregation and the PON port shows through the real command engine, the real adapter and
# the driver's OLT database; recording cases stand in for what the driver does not serve here.
foreach(t vlanagg)
    pon_test(pon_${t}_test
             SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}_test.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/ponport_fixture.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/pon_cli_fixture.cpp
             DEPS pon onu driver core lyr)
endforeach()
pon_test(pon_show_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/show_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/ponport_fixture.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/pon_cli_fixture.cpp
         DEPS pon profiles onu driver core lyr)
target_link_options(pon_show_test PRIVATE -Wl,--wrap=qel_epon_onucfg_onu_config_ddm_get)
pon_test(pon_flat_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/flat_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/ponport_fixture.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/pon_cli_fixture.cpp
         DEPS pon profiles onu driver core lyr)
pon_test(pon_acl_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/acl_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/ponport_fixture.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/pon_cli_fixture.cpp
         DEPS pon profiles onu driver core lyr)
