# Alarm catalogue, alarm processing through the alarm queue, ONU events and the up/down log,
# against doubles of the facades (alarm_doubles.cpp) and the driver's adapter.
pon_test(core_alarm_test
         SOURCES ${CMAKE_CURRENT_LIST_DIR}/alarm_catalogue_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/alarm_process_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/alarm_updown_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/alarm_doubles.cpp
         DEPS core driver lyr)
