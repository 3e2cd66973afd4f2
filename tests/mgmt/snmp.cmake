pon_test(mgmt_snmp_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/snmp_client_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/snmp_index_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/snmp_agent_test.cpp
         DEPS mgmt pon2700_lib)
