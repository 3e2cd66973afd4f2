# The checked locks' held count at the wait sites (platform/lyr/checked_mutex.h).
pon_test(lyr_checked_mutex_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/checked_mutex_test.cpp DEPS lyr)
