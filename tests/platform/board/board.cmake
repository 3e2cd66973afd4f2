pon_test(board_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/board_test.cpp DEPS board)
