# ONU admission commands through the real command engine and the real adapter, whose admission
# cases a small stand-in of the driver answers.
foreach(t auth port)
    pon_test(admission_${t}_test
             SOURCES ${CMAKE_CURRENT_LIST_DIR}/admission_${t}_test.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/admission_fixture.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/pon_cli_fixture.cpp
             DEPS pon onu driver core lyr)
endforeach()
