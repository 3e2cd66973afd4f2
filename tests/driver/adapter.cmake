# Driver dimensions and identifiers, the hardware adapter's table, handler slots and dispatchers,
# against the real authorisation table and the configuration store's capability read
# (adapter_test.cpp).
pon_test(driver_adapter_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/adapter_test.cpp
    DEPS driver core profiles sdk_api lyr)
# The driver's start-up behind the adapter, alone in its process.
pon_test(driver_init_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/adapter_init_test.cpp
    DEPS driver core profiles sdk_api lyr TIMEOUT 120)
# The case tables after the real start-up against the operations the libraries define.
pon_test(driver_wiring_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/adapter_wiring_test.cpp
    DEPS driver core profiles sdk_api lyr TIMEOUT 120)
target_compile_definitions(driver_wiring_test PRIVATE PON_BINARY_DIR="${PROJECT_BINARY_DIR}")
