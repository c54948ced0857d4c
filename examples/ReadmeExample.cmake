# cmake -DREADME=<README.md> -DEXAMPLE=<examples/FileLanguage.cpp> -P ReadmeExample.cmake
#
# The README shows the first example inline: fails when the code block after the line that names
# the example differs from the file, so that the README never shows code the tests do not run.
file(READ ${README} readme)
file(READ ${EXAMPLE} example)
get_filename_component(name ${EXAMPLE} NAME)
string(FIND "${readme}" "<!-- examples/${name}" marker)
if(marker EQUAL -1)
    message(FATAL_ERROR "${README} has no block marked <!-- examples/${name} -->")
endif()
string(SUBSTRING "${readme}" ${marker} -1 rest)
string(FIND "${rest}" "```cpp\n" open)
if(open EQUAL -1)
    message(FATAL_ERROR "${README}: no ```cpp block after the marker of ${name}")
endif()
math(EXPR open "${open} + 7")
string(SUBSTRING "${rest}" ${open} -1 rest)
string(FIND "${rest}" "```\n" close)
if(close EQUAL -1)
    message(FATAL_ERROR "${README}: the block of ${name} is not closed")
endif()
string(SUBSTRING "${rest}" 0 ${close} shown)
if(NOT shown STREQUAL example)
    message(FATAL_ERROR "${README} shows another ${name} than examples/${name}: copy the file "
                        "into the README again")
endif()
