# The front-end turn on the event loop (platform/lyr/frontend_turn.h).
pon_test(lyr_frontend_turn_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/frontend_turn_test.cpp DEPS lyr)
