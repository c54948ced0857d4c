# One helper per kind of target. Every test, benchmark and fuzz target links the whole
# library stack (suite on platform); the linker drops what a target does not use.

set(XO_LIBS xo_suite xo_platform)

# xo_add_test(<source>): one GoogleTest program per test file, its cases registered with CTest.
function(xo_add_test source)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${XO_LIBS} GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE XO_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# xo_add_benchmark(<source>): one Google Benchmark program per file.
function(xo_add_benchmark source)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${XO_LIBS} benchmark::benchmark_main)
endfunction()

# xo_add_fuzzer(<source>): a libFuzzer target when XO_FUZZ is on (clang); always also a replay
# program that runs every file of fuzz/corpus/<name>/ through the target, registered as a test.
function(xo_add_fuzzer source)
    get_filename_component(name ${source} NAME_WE)
    set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    add_executable(${name}_replay ${source} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    target_link_libraries(${name}_replay PRIVATE ${XO_LIBS})
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${corpus})
    if(XO_FUZZ)
        add_executable(${name} ${source})
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${name} PRIVATE ${XO_LIBS})
    endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/XoEmbedForms.cmake)
