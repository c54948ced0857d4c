# xo_embed_forms(<target> <files...>): builds form files into a program. For each file, a source
# generated at build time (and again whenever the file changes) registers the file's text under
# the class name of its root object, so that ReadComponentResource finds it. The generated sources
# register themselves during static initialization: add them to a program (or an object library),
# not to a static library, whose unreferenced objects the linker would drop.

function(xo_embed_forms target)
    # Found next to this file, wherever the function is called from (a project that added this
    # one as a subproject, or one that found the installed package).
    set(XO_EMBED_FORM_SCRIPT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/XoEmbedForm.cmake)
    foreach(file ${ARGN})
        get_filename_component(path ${file} ABSOLUTE)
        get_filename_component(name ${file} NAME_WE)
        set(output ${CMAKE_CURRENT_BINARY_DIR}/xo_forms/${target}/${name}_form.cpp)
        add_custom_command(
            OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -DINPUT=${path} -DOUTPUT=${output} -P ${XO_EMBED_FORM_SCRIPT}
            DEPENDS ${path} ${XO_EMBED_FORM_SCRIPT}
            COMMENT "Embedding form ${file}"
            VERBATIM)
        target_sources(${target} PRIVATE ${output})
    endforeach()
endfunction()
