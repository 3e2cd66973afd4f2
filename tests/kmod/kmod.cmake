# The board kernel modules: built with kbuild against the Debian 6.1 headers and proved in a
# qemu guest (scripts/kmod-test).
add_test(NAME kmod COMMAND ${PROJECT_SOURCE_DIR}/scripts/kmod-test)
set_tests_properties(kmod PROPERTIES TIMEOUT 600 LABELS kmod)
