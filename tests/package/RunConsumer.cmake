# cmake -DMODE=<package|subproject> -DWORK=<folder> -DXO_SOURCE_DIR=<checkout>
#       [-DXO_BINARY_DIR=<build folder>] [-DGENERATOR=...] [-DCXX=...] [-DLAUNCHER=...]
#       [-DBUILD_TYPE=...] [-DCXX_FLAGS=...] [-DSANITIZE=ON|OFF] -P RunConsumer.cmake
#
# Builds the application in tests/package/consumer in WORK (emptied first) and runs its programs
# there (the first example writes its language file where it runs):
#   package     against the build folder's install, staged in WORK/prefix (find_package);
#   subproject  against the source tree added with add_subdirectory, with GoogleTest and Google
#               Benchmark made unfindable: the project must then build its libraries only.

foreach(required MODE WORK XO_SOURCE_DIR)
    if(NOT ${required})
        message(FATAL_ERROR "RunConsumer.cmake needs -D${required}=...")
    endif()
endforeach()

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
set(build ${WORK}/build)
set(configure ${CMAKE_COMMAND} -S ${XO_SOURCE_DIR}/tests/package/consumer -B ${build})
foreach(setting GENERATOR:-G CXX:-DCMAKE_CXX_COMPILER= LAUNCHER:-DCMAKE_CXX_COMPILER_LAUNCHER=
                BUILD_TYPE:-DCMAKE_BUILD_TYPE=)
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

if(MODE STREQUAL "package")
    if(NOT XO_BINARY_DIR)
        message(FATAL_ERROR "package mode needs -DXO_BINARY_DIR=<build folder>")
    endif()
    run(${CMAKE_COMMAND} --install ${XO_BINARY_DIR} --prefix ${WORK}/prefix)
    list(APPEND configure -DCMAKE_PREFIX_PATH=${WORK}/prefix)
elseif(MODE STREQUAL "subproject")
    list(APPEND configure -DXO_SOURCE_DIR=${XO_SOURCE_DIR} -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
         -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DXO_SANITIZE=${SANITIZE})
else()
    message(FATAL_ERROR "MODE is package or subproject, not ${MODE}")
endif()

run(${configure})
run(${CMAKE_COMMAND} --build ${build})
set(build_output "${run_output}")

set(programs consumer first_example)
if(MODE STREQUAL "package")
    # An installed package has the runtime libraries whenever the build folder made them.
    file(GLOB runtime_libraries ${WORK}/prefix/lib*/libXoLocalRT_V7.so)
    if(runtime_libraries)
        list(APPEND programs consumer_rt)
    endif()
else()
    # As a subproject: the libraries, and nothing of the tests, benchmarks, fuzzers, demonstrations,
    # examples, tools or runtime libraries.
    foreach(folder tests runtime bench fuzz demos examples tools)
        if(EXISTS ${build}/xolocal/${folder})
            message(FATAL_ERROR "the subproject build made ${folder}/")
        endif()
    endforeach()
    if(build_output MATCHES "\\[1/([0-9]+)\\]")
        message(STATUS "subproject build: ${CMAKE_MATCH_1} build steps")
    endif()
endif()

foreach(program ${programs})
    run(${build}/${program})
    message(STATUS "${program}: ${run_output}")
endforeach()
