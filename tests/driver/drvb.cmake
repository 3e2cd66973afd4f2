# OLT configuration database and dispatcher, with the chip operations recorded by a stand-in.
pon_test(drvb_db_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/drvb_db_test.cpp ${CMAKE_CURRENT_LIST_DIR}/drvb_chip_double.cpp
    DEPS driver core profiles TIMEOUT 180)
