# cmake -DMODE=<mode> -DWORK=<folder> -DXO_SOURCE_DIR=<checkout> [-DXO_BINARY_DIR=<build folder>]
#       [-DPREFIX=<install prefix>] [-DCOMPONENTS=<a,b>] [-DEVERY_TARGET=ON|OFF] [-DWITHOUT_QT=ON]
#       [-DRUNTIME=ON|OFF (the build made the runtime libraries)]
#       [-DGENERATOR=...] [-DCXX=...] [-DLAUNCHER=...] [-DCXX_FLAGS=...] [-DSANITIZE=ON|OFF]
#       -P RunConsumer.cmake
#
# The application in tests/package/consumer built against XoLocal as applications get it, in WORK
# (emptied first), and its programs run there (some write files where they run). The consumers
# reuse the libraries the build folder made; only the subproject compiles them again. WITHOUT_QT
# (package and deb) makes Qt 6 unfindable for the consumer, and first checks that asking for the
# component qt then fails at find_package, saying why.
#   install     installs the build folder once into PREFIX, for the modes that read it, and checks
#               its headers: none marked as not for applications, none including a missing one;
#   package     find_package from PREFIX, asking for COMPONENTS;
#   pkgconfig   the README's first example compiled with the flags of PREFIX's pkg-config files,
#               after every file there has resolved;
#   deb         the Debian packages cpack makes from the build folder, unpacked into WORK/root:
#               their names and dependencies, the tool from xolocal-tools, and the consumer built
#               from root/usr, asking for no component, as a console program does;
#   subproject  the source tree added with add_subdirectory, with GoogleTest and Google Benchmark
#               unfindable: the project must then configure its libraries only, and plan the
#               consumer's build (Ninja's dry run: every rule and input in place).

foreach(required MODE WORK XO_SOURCE_DIR)
    if(NOT ${required})
        message(FATAL_ERROR "RunConsumer.cmake needs -D${required}=...")
    endif()
endforeach()

# run(<command...>): runs in WORK; fails with the command's output. Its output is in run_output.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output WORKING_DIRECTORY ${WORK})
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "${command}\nfailed (${result}):\n${output}")
    endif()
    set(run_output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

if(MODE STREQUAL "install")
    run(${CMAKE_COMMAND} --install ${XO_BINARY_DIR} --prefix ${PREFIX})
    # Only headers for applications, and each complete: what it includes of the project is there.
    set(include_dir ${PREFIX}/include/XoLocal)
    file(GLOB_RECURSE headers RELATIVE ${include_dir} ${include_dir}/*.h)
    set(faults)
    foreach(header ${headers})
        file(STRINGS ${include_dir}/${header} lines REGEX "Not for applications|^#include \"")
        foreach(line ${lines})
            if(line MATCHES "Not for applications")
                list(APPEND faults "${header} is not for applications")
            elseif(line MATCHES "^#include \"([^\"]+)\"")
                if(NOT EXISTS ${include_dir}/${CMAKE_MATCH_1})
                    list(APPEND faults "${header} includes ${CMAKE_MATCH_1}, not installed")
                endif()
            endif()
        endforeach()
    endforeach()
    if(faults)
        list(JOIN faults "\n" faults)
        message(FATAL_ERROR "${faults}")
    endif()
    list(LENGTH headers count)
    message(STATUS "${count} headers installed")
    return()
endif()

set(consumer ${XO_SOURCE_DIR}/tests/package/consumer)
set(build ${WORK}/build)

# configure_consumer(<settings...>): the consumer configured in WORK/build with the toolchain given.
function(configure_consumer)
    set(configure ${CMAKE_COMMAND} -S ${consumer} -B ${build} ${ARGN})
    foreach(setting GENERATOR:-G CXX:-DCMAKE_CXX_COMPILER= LAUNCHER:-DCMAKE_CXX_COMPILER_LAUNCHER=)
        string(REPLACE ":" ";" setting ${setting})
        list(GET setting 0 variable)
        list(GET setting 1 option)
        if(${variable})
            list(APPEND configure "${option}${${variable}}")
        endif()
    endforeach()
    if(CXX_FLAGS)
        list(APPEND configure "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
    endif()
    run(${configure})
endfunction()

# build_and_run_consumer(): builds the consumer and runs each of its programs.
function(build_and_run_consumer)
    run(${CMAKE_COMMAND} --build ${build})
    file(READ ${build}/programs.txt programs)
    foreach(program ${programs})
        run(${build}/${program})
        string(STRIP "${run_output}" run_output)
        message(STATUS "${program}: ${run_output}")
    endforeach()
endfunction()

# without_qt_settings(<prefix>): when WITHOUT_QT is on, the settings that make Qt 6 unfindable, in
# without_qt; checks first that asking for the component qt then fails at find_package, saying why.
function(without_qt_settings prefix)
    set(without_qt "" PARENT_SCOPE)
    if(NOT WITHOUT_QT)
        return()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${consumer} -B ${WORK}/asking-for-qt
        -DCMAKE_PREFIX_PATH=${prefix} -DXO_CONSUMER_COMPONENTS=qt
        -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=TRUE
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(result EQUAL 0 OR NOT output MATCHES "XoLocal component qt needs Qt 6 Widgets")
        message(FATAL_ERROR "Asking for the component qt without Qt:\n${output}")
    endif()
    message(STATUS "without Qt, COMPONENTS qt fails: XoLocal component qt needs Qt 6 Widgets")
    set(without_qt -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=TRUE PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "package")
    without_qt_settings(${PREFIX})
    set(settings -DCMAKE_PREFIX_PATH=${PREFIX} "-DXO_CONSUMER_COMPONENTS=${COMPONENTS}"
        ${without_qt})
    if(DEFINED EVERY_TARGET)
        list(APPEND settings -DXO_CONSUMER_EVERY_TARGET=${EVERY_TARGET})
    endif()
    configure_consumer(${settings})
    build_and_run_consumer()

elseif(MODE STREQUAL "pkgconfig")
    find_program(PKG_CONFIG pkg-config REQUIRED)
    file(GLOB pc_files ${PREFIX}/lib*/pkgconfig/xolocal-*.pc)
    if(NOT pc_files)
        message(FATAL_ERROR "No xolocal-*.pc under ${PREFIX}")
    endif()
    list(GET pc_files 0 first)
    get_filename_component(pc_dir ${first} DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} ${pc_dir})
    foreach(file ${pc_files})
        get_filename_component(name ${file} NAME_WE)
        run(${PKG_CONFIG} --cflags --libs ${name})
    endforeach()
    separate_arguments(extra UNIX_COMMAND "${CXX_FLAGS}")
    if(NOT CXX)
        set(CXX c++)
    endif()
    # As a Makefile would: compile with --cflags, link with --libs.
    run(${PKG_CONFIG} --cflags xolocal-suite)
    separate_arguments(cflags UNIX_COMMAND "${run_output}")
    run(${PKG_CONFIG} --libs xolocal-suite)
    separate_arguments(libs UNIX_COMMAND "${run_output}")
    run(${LAUNCHER} ${CXX} -std=c++20 ${extra} -I${XO_SOURCE_DIR}/examples ${cflags}
        -c ${XO_SOURCE_DIR}/examples/FileLanguage.cpp -o ${WORK}/first_example.o)
    run(${CXX} ${extra} ${WORK}/first_example.o -o ${WORK}/first_example ${libs})
    run(${WORK}/first_example)
    message(STATUS "first_example (pkg-config xolocal-suite): ${run_output}")

elseif(MODE STREQUAL "deb")
    # Neither compressed nor with the dependencies dpkg-shlibdeps finds: both cost more than the
    # rest of the test, and neither changes what is packaged.
    run(${CMAKE_CPACK_COMMAND} -G DEB --config ${XO_BINARY_DIR}/CPackConfig.cmake -B ${WORK}/debs
        -D CPACK_DEBIAN_COMPRESSION_TYPE=none -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF)
    file(GLOB debs ${WORK}/debs/*.deb)
    set(packages)
    foreach(deb ${debs})
        run(dpkg-deb --field ${deb} Package Depends)
        message(STATUS "${run_output}")
        string(REGEX MATCH "Package: ([^\n]*)" found "${run_output}")
        list(APPEND packages ${CMAKE_MATCH_1})
        if(RUNTIME AND CMAKE_MATCH_1 STREQUAL "libxolocal-dev"
           AND NOT run_output MATCHES "Depends:[^\n]*libxolocal0 \\(= ")
            message(FATAL_ERROR "libxolocal-dev does not depend on its runtime libraries")
        endif()
        run(dpkg-deb -x ${deb} ${WORK}/root)
    endforeach()
    set(expected libxolocal-dev xolocal-tools)
    if(RUNTIME)
        list(APPEND expected libxolocal0)
    endif()
    list(SORT packages)
    list(SORT expected)
    if(NOT packages STREQUAL expected)
        message(FATAL_ERROR "cpack made the packages ${packages}")
    endif()
    run(${WORK}/root/usr/bin/xolocal --help)
    message(STATUS "xolocal from xolocal-tools answers --help")
    without_qt_settings(${WORK}/root/usr)
    configure_consumer(-DCMAKE_PREFIX_PATH=${WORK}/root/usr -DXO_CONSUMER_COMPONENTS=
                       -DXO_CONSUMER_EVERY_TARGET=OFF ${without_qt})
    build_and_run_consumer()

elseif(MODE STREQUAL "subproject")
    configure_consumer(-DXO_SOURCE_DIR=${XO_SOURCE_DIR} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
                       -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DXO_SANITIZE=${SANITIZE})
    # Nothing of the tests, benchmarks, fuzzers, demonstrations, examples, tools, Qt libraries or
    # runtime libraries.
    foreach(folder tests runtime bench fuzz demos examples tools gui)
        if(EXISTS ${build}/xolocal/${folder})
            message(FATAL_ERROR "the subproject build made ${folder}/")
        endif()
    endforeach()
    # The build of the program planned to the end (every rule and every input there) but not run:
    # compiling the libraries again would cost minutes and show nothing new, as the main build
    # compiles the same targets, and its examples link them through the same XoLocal:: names and
    # embed their forms with the same xo_embed_forms.
    run(${CMAKE_COMMAND} --build ${build} --target consumer -- -n)
    string(REGEX MATCHALL "\\[[0-9]+/[0-9]+\\]" steps "${run_output}")
    list(LENGTH steps count)
    if(count EQUAL 0)
        message(FATAL_ERROR "No build step planned for the consumer:\n${run_output}")
    endif()
    message(STATUS "subproject build of the consumer: ${count} steps planned")

else()
    message(FATAL_ERROR "MODE is install, package, pkgconfig, deb or subproject, not ${MODE}")
endif()
