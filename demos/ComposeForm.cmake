# Script mode (cmake -DBASE=<form file> -DPART=<components> -DOUTPUT=<form file> -P ComposeForm.cmake):
# writes the form text of BASE with the component blocks of PART added at the end of its root,
# before the root's closing "end". A program's own components (its language source) join the
# shared main window this way.
if(NOT BASE OR NOT PART OR NOT OUTPUT)
    message(FATAL_ERROR "ComposeForm.cmake needs -DBASE, -DPART and -DOUTPUT")
endif()
file(READ ${BASE} base)
file(READ ${PART} part)
if(NOT base MATCHES "^(.*\n)end[ \t\r\n]*$")
    message(FATAL_ERROR "${BASE}: the root's closing \"end\" is not the last line")
endif()
set(text "${CMAKE_MATCH_1}${part}end\n")
# Rewritten only when it changes, so that the programs are not rebuilt for nothing.
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
    if(old STREQUAL text)
        return()
    endif()
endif()
file(WRITE ${OUTPUT} "${text}")
