# Helpers shared by every folder's CMakeLists.txt.
#
#   pon_library(NAME [DEPS ...])        static library of every .c/.cpp file in the folder
#   pon_program(NAME SOURCES ... [DEPS ...])
#   pon_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT s])  GoogleTest binary, one ctest
#                                                   per test case
#   pon_bench(NAME SOURCES ... [DEPS ...])          Google Benchmark binary bench/bench_NAME

function(pon_library name)
    cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)
    # The layers call each other through a few named functions (driver and profiles, core and
    # driver): let the linker see each group of mutually dependent libraries often enough.
    set_target_properties(${name} PROPERTIES LINK_INTERFACE_MULTIPLICITY 4)
endfunction()

function(pon_program name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${A_DEPS} Threads::Threads)
endfunction()

function(pon_test name)
    cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 120)
    endif()
    # In a working tree shared by several developers a fragment may name a source that is not
    # written yet; only the strict build (make test, CI) treats that as an error.
    foreach(src ${A_SOURCES})
        if(NOT EXISTS ${src})
            if(PON_STRICT_SOURCES)
                message(SEND_ERROR "${name}: missing source ${src}")
            else()
                message(WARNING "${name}: skipped, missing source ${src}")
                return()
            endif()
        endif()
    endforeach()
    add_executable(${name} ${A_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
                          Threads::Threads)
    set(props TIMEOUT ${A_TIMEOUT}
        ENVIRONMENT "PON_BUILD_DIR=${PROJECT_BINARY_DIR}")
    if(A_LABELS)
        list(APPEND props LABELS "${A_LABELS}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

function(pon_bench name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(bench_${name} ${A_SOURCES})
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
    target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(bench_${name} PRIVATE ${A_DEPS} benchmark::benchmark Threads::Threads)
endfunction()
