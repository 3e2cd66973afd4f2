pon_test(lyr_snmp_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/snmp_oid_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/snmp_agent_test.cpp
         DEPS lyr)
