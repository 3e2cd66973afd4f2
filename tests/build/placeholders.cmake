# No placeholder outlives the real function it stands in for.
add_test(NAME placeholders COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-placeholders ${PROJECT_BINARY_DIR})
