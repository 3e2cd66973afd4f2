# DBA, line, SLA, traffic and alarm profiles driven through the command tree.
pon_test(profiles_profa_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profa_test.cpp
         DEPS profiles core driver lyr)
