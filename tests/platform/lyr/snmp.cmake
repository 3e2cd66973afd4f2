# The sub-agent runs on Debian's agent library. Until platform/lyr/CMakeLists.txt names it, the
# link is made here.
target_link_libraries(lyr PUBLIC netsnmpagent netsnmp)
pon_test(lyr_snmp_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/snmp_oid_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/snmp_agent_test.cpp
         DEPS lyr)
