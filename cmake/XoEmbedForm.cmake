# Script mode (cmake -DINPUT=<form file> -DOUTPUT=<source> -P XoEmbedForm.cmake): writes a C++
# source that registers the form text of INPUT under its root class name. Called by
# xo_embed_forms at build time.

if(NOT INPUT OR NOT OUTPUT)
    message(FATAL_ERROR "XoEmbedForm.cmake needs -DINPUT=<form file> -DOUTPUT=<source>")
endif()

# The root: "object Name: TClass" or an unnamed "object TClass", after blanks (and a byte-order
# mark, which is no part of the text).
file(READ ${INPUT} head LIMIT 3 HEX)
set(offset 0)
if(head STREQUAL "efbbbf")
    set(offset 3)
endif()
file(READ ${INPUT} text OFFSET ${offset})
set(ident "[A-Za-z_][A-Za-z0-9_]*")
if(text MATCHES "^[ \t\r\n]*[Oo][Bb][Jj][Ee][Cc][Tt][ \t]+(${ident})[ \t]*:[ \t]*(${ident})")
    set(class_name ${CMAKE_MATCH_2})
elseif(text MATCHES "^[ \t\r\n]*[Oo][Bb][Jj][Ee][Cc][Tt][ \t]+(${ident})")
    set(class_name ${CMAKE_MATCH_1})
else()
    message(FATAL_ERROR "${INPUT}: no root object (\"object Name: TClass\") at the start")
endif()

# The bytes as hexadecimal, 32 to a line; a zero byte closes the array so that it is never empty.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "(................................................................)" "\\1\n"
       hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
get_filename_component(source_name ${INPUT} NAME)

file(WRITE ${OUTPUT}
"// Generated from ${source_name} by xo_embed_forms; do not edit.
#include <string_view>

#include \"platform/FormFiles.h\"

namespace {

const unsigned char kForm[] = {
${bytes}
0x00};

[[maybe_unused]] const bool kRegistered = (::xo::RegisterFormResource(
    \"${class_name}\", std::string_view(reinterpret_cast<const char*>(kForm), sizeof kForm - 1),
    \"${source_name}\"), true);

} // namespace
")
