# cmake -DRECORD=<file> -P check_release_units.cmake
#
# RECORD lists the libraries' units as CMake split them when it last ran: "release <source>" for a
# unit compiled once per runtime release, "shared <source>" for one compiled once for all. Fails
# when a unit reads XO_RUNTIME_VERSION now but is compiled once, or no longer does but is compiled
# per release: the build folder then needs CMake run again.
file(STRINGS ${RECORD} entries)
set(stale)
foreach(entry ${entries})
    string(REGEX MATCH "^(release|shared) (.*)$" matched "${entry}")
    set(kind ${CMAKE_MATCH_1})
    set(source ${CMAKE_MATCH_2})
    file(STRINGS ${source} reads_release REGEX "XO_RUNTIME_VERSION" LIMIT_COUNT 1)
    if(reads_release AND kind STREQUAL "shared")
        list(APPEND stale "${source} reads XO_RUNTIME_VERSION but is compiled once for all releases")
    elseif(NOT reads_release AND kind STREQUAL "release")
        list(APPEND stale "${source} no longer reads XO_RUNTIME_VERSION but is compiled per release")
    endif()
endforeach()
if(stale)
    string(REPLACE ";" "\n" stale "${stale}")
    message(FATAL_ERROR "${stale}\nRun CMake again on the build folder.")
endif()
list(FILTER entries INCLUDE REGEX "^release ")
list(LENGTH entries count)
message(STATUS "${count} unit(s) compiled per runtime release, the rest once")
