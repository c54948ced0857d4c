# One helper per kind of target. Every test, benchmark and fuzz target links the whole
# library stack (suite on platform); the linker takes from it only the object files a target uses.

include(GNUInstallDirs)

set(XO_LIBS xo_suite xo_platform)

# The releases of the class library that runtime libraries are built for, oldest first. The newest
# is also the one the static libraries are built for. Under the sanitizers, where compiling costs
# most, only the newest is built: the variants differ in two compile-time constants, and the normal
# build runs the tests that tell the oldest release from the newest.
set(XO_RUNTIME_VERSIONS 4 5 6 7)
if(XO_SANITIZE OR NOT XO_RUNTIME)
    set(XO_RUNTIME_VERSIONS 7)
endif()
list(GET XO_RUNTIME_VERSIONS -1 XO_NEWEST_RUNTIME_VERSION)

# Where the installed headers go: <prefix>/include/XoLocal/platform/Classes.h and so on, so that an
# installed program includes them as the project's own sources do ("platform/Classes.h").
set(XO_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/XoLocal)

# xo_package_library(<xo_name>): makes a library part of the package XoLocal, as XoLocal::<name>
# (installed and exported with the others when XO_INSTALL is on). xo_add_library calls it; a
# library made otherwise (the Qt libraries, the dataset engines) is passed to it. Its include
# directories must name the source tree as $<BUILD_INTERFACE:...> and ${XO_INSTALL_INCLUDEDIR} as
# $<INSTALL_INTERFACE:...>.
function(xo_package_library name)
    string(REGEX REPLACE "^xo_" "" short ${name})
    set_target_properties(${name} PROPERTIES EXPORT_NAME ${short})
    if(NOT TARGET XoLocal::${short})
        add_library(XoLocal::${short} ALIAS ${name})
    endif()
    set_property(GLOBAL APPEND PROPERTY XO_PACKAGE_LIBRARIES ${name})
endfunction()

# xo_add_library(<layer> [RUNTIME] SOURCES <sources...> [PUBLIC <libraries...>]): the static
# library xo_<layer>, known to applications as XoLocal::<layer>.
#
# Every source compiles once, into the object library xo_<layer>_objects, which the static library
# and (with RUNTIME) every runtime library are made of. Only a unit whose code differs between
# releases of the class library (one that reads XO_RUNTIME_VERSION) compiles once per release, into
# xo_<layer>_V<release>; the static library takes the newest release's. The split is decided when
# CMake runs: a unit that starts reading XO_RUNTIME_VERSION needs the build folder configured again
# (the RuntimeReleaseUnits test says so).
function(xo_add_library layer)
    cmake_parse_arguments(PARSE_ARGV 1 arg "RUNTIME" "" "SOURCES;PUBLIC")
    set(name xo_${layer})
    set(shared_units)
    set(release_units)
    foreach(source ${arg_SOURCES})
        file(STRINGS ${source} reads_release REGEX "XO_RUNTIME_VERSION" LIMIT_COUNT 1)
        if(reads_release)
            list(APPEND release_units ${source})
        else()
            list(APPEND shared_units ${source})
        endif()
    endforeach()

    set_property(GLOBAL APPEND PROPERTY XO_SHARED_UNITS ${shared_units})
    set_property(GLOBAL APPEND PROPERTY XO_RELEASE_UNITS ${release_units})

    set(object_libraries)
    if(shared_units)
        add_library(${name}_objects OBJECT ${shared_units})
        list(APPEND object_libraries ${name}_objects)
    endif()
    if(release_units)
        foreach(version ${XO_RUNTIME_VERSIONS})
            add_library(${name}_V${version} OBJECT ${release_units})
            target_compile_definitions(${name}_V${version} PRIVATE XO_RUNTIME_VERSION=${version})
            list(APPEND object_libraries ${name}_V${version})
        endforeach()
    endif()
    foreach(objects ${object_libraries})
        target_include_directories(${objects} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${objects} PUBLIC ${arg_PUBLIC})
    endforeach()

    set(static_objects)
    if(shared_units)
        list(APPEND static_objects $<TARGET_OBJECTS:${name}_objects>)
    endif()
    if(release_units)
        list(APPEND static_objects $<TARGET_OBJECTS:${name}_V${XO_NEWEST_RUNTIME_VERSION}>)
    endif()
    add_library(${name} STATIC ${static_objects})
    target_include_directories(${name} PUBLIC
        $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:${XO_INSTALL_INCLUDEDIR}>)
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC})
    xo_package_library(${name})
    if(arg_RUNTIME)
        set_property(GLOBAL APPEND PROPERTY XO_RUNTIME_LAYERS ${layer})
    endif()
endfunction()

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
    # Targets that write real files sync them, once per input: on a memory file system that costs
    # nothing, on a disk it takes minutes for a corpus.
    if(IS_DIRECTORY /dev/shm)
        set_tests_properties(${name}_replay PROPERTIES ENVIRONMENT TMPDIR=/dev/shm)
    endif()
    if(XO_FUZZ)
        add_executable(${name} ${source})
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${name} PRIVATE ${XO_LIBS})
    endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/XoEmbedForms.cmake)
