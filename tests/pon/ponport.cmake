# PON port facade, the PON interface node and the debug switches through the real command engine
# and the real adapter, whose cases a recording stand-in of the driver answers.
foreach(t facade port debug driver)
    pon_test(ponport_${t}_test
             SOURCES ${CMAKE_CURRENT_LIST_DIR}/ponport_${t}_test.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/ponport_fixture.cpp
                     ${CMAKE_CURRENT_LIST_DIR}/pon_cli_fixture.cpp
             DEPS pon onu driver core lyr)
endforeach()
