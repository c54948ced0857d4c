# Installs the project as the CMake package XoLocal, with a pkg-config file per library and the
# Debian packages cpack makes from the same install:
#
#     find_package(XoLocal REQUIRED)                    # XoLocal::platform, XoLocal::suite,
#     target_link_libraries(app PRIVATE XoLocal::suite) # XoLocal::XoLocalRT_V<release>
#     find_package(XoLocal REQUIRED COMPONENTS db qt)   # and XoLocal::db, XoLocal::qtview, ...
#
# A library joins a component by its target property XO_PACKAGE_COMPONENT (db: the dataset
# engines, which need SQLite and libpq; qt: the Qt libraries, which need Qt 6 Widgets); the others
# make the core, which needs {fmt} and ICU only. Each component has an export file of its own, so
# that a consumer finds only the dependencies of the components it asks for.
#
# The install is split for cpack into runtime (the shared runtime libraries), dev (static libraries,
# public headers, CMake and pkg-config files) and tools (the programs and their data). Included
# last, once every target exists.

include(CMakePackageConfigHelpers)

set(XO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/XoLocal)
set(XO_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

get_property(xo_package_libraries GLOBAL PROPERTY XO_PACKAGE_LIBRARIES)
get_property(xo_runtime_libraries GLOBAL PROPERTY XO_PACKAGE_RUNTIME_LIBRARIES)
get_property(xo_programs GLOBAL PROPERTY XO_PACKAGE_PROGRAMS)

# The libraries by component: xo_component_core, xo_component_db, xo_component_qt.
set(xo_component_core ${xo_runtime_libraries})
set(XO_PACKAGE_COMPONENTS)
foreach(library ${xo_package_libraries})
    get_target_property(component ${library} XO_PACKAGE_COMPONENT)
    if(NOT component)
        set(component core)
    elseif(NOT component IN_LIST XO_PACKAGE_COMPONENTS)
        list(APPEND XO_PACKAGE_COMPONENTS ${component})
    endif()
    list(APPEND xo_component_${component} ${library})
endforeach()

foreach(component core ${XO_PACKAGE_COMPONENTS})
    if(component STREQUAL "core")
        set(export XoLocalTargets)
    else()
        string(SUBSTRING ${component} 0 1 first)
        string(SUBSTRING ${component} 1 -1 rest)
        string(TOUPPER ${first} first)
        set(export XoLocal${first}${rest}Targets)
    endif()
    install(TARGETS ${xo_component_${component}}
        EXPORT ${export}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
        FILE_SET HEADERS DESTINATION ${XO_INSTALL_INCLUDEDIR} COMPONENT dev)
    install(EXPORT ${export} NAMESPACE XoLocal:: DESTINATION ${XO_INSTALL_CMAKEDIR} COMPONENT dev)
endforeach()

if(xo_programs)
    install(TARGETS ${xo_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
endif()

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/XoLocalConfig.cmake.in
    ${PROJECT_BINARY_DIR}/XoLocalConfig.cmake
    INSTALL_DESTINATION ${XO_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/XoLocalConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/XoLocalConfig.cmake
    ${PROJECT_BINARY_DIR}/XoLocalConfigVersion.cmake
    ${PROJECT_SOURCE_DIR}/cmake/XoEmbedForms.cmake
    ${PROJECT_SOURCE_DIR}/cmake/XoEmbedForm.cmake
    DESTINATION ${XO_INSTALL_CMAKEDIR} COMPONENT dev)

# pkg-config: xolocal-<name> for XoLocal::<name> (xolocal-suite, xolocal-qtview, ...) and
# xolocal-rt<release> for XoLocal::XoLocalRT_V<release>. What a library links becomes Requires:
# the other xolocal-* files and the system's own .pc files, named in this table. A static library
# needs everything it links; a shared one only what it links PUBLIC.
set(xo_pkg_config_names
    fmt::fmt=fmt ICU::uc=icu-uc ICU::i18n=icu-i18n PkgConfig::XO_SQLITE3=sqlite3
    PkgConfig::XO_LIBPQ=libpq Qt6::Widgets=Qt6Widgets)

# The name of a package library's .pc file, in <variable>.
function(xo_pkg_config_name library variable)
    if(library MATCHES "^XoLocalRT_V([0-9]+)$")
        set(${variable} xolocal-rt${CMAKE_MATCH_1} PARENT_SCOPE)
    else()
        string(REGEX REPLACE "^xo_" "xolocal-" name ${library})
        set(${variable} ${name} PARENT_SCOPE)
    endif()
endfunction()

# xo_pkg_config_file(<library>): writes and installs the library's .pc file.
function(xo_pkg_config_file library)
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
        get_target_property(links ${library} LINK_LIBRARIES)
    else()
        get_target_property(links ${library} INTERFACE_LINK_LIBRARIES)
    endif()
    set(requires)
    foreach(link ${links})
        if(link IN_LIST xo_package_libraries)
            xo_pkg_config_name(${link} name)
        else()
            set(found ${xo_pkg_config_names})
            list(FILTER found INCLUDE REGEX "^${link}=")
            if(NOT found)
                message(FATAL_ERROR "${library} links ${link}, which has no pkg-config name: "
                    "add it to xo_pkg_config_names in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
            endif()
            string(REGEX REPLACE "^.*=" "" name ${found})
        endif()
        list(APPEND requires ${name})
    endforeach()
    list(JOIN requires ", " XO_PC_REQUIRES)
    set(XO_PC_CFLAGS "-I\${includedir}")
    get_target_property(definitions ${library} INTERFACE_COMPILE_DEFINITIONS)
    if(definitions)
        foreach(definition ${definitions})
            string(APPEND XO_PC_CFLAGS " -D${definition}")
        endforeach()
    endif()
    get_target_property(XO_PC_LIBRARY ${library} OUTPUT_NAME)
    if(NOT XO_PC_LIBRARY)
        set(XO_PC_LIBRARY ${library})
    endif()
    xo_pkg_config_name(${library} XO_PC_NAME)
    # The prefix from the file's own place, so that the installed tree can be moved (or unpacked
    # from a Debian package into any folder) and still be found.
    file(RELATIVE_PATH XO_PC_TO_PREFIX /${XO_INSTALL_PKGCONFIGDIR} /)
    string(REGEX REPLACE "/$" "" XO_PC_TO_PREFIX "${XO_PC_TO_PREFIX}")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/xolocal.pc.in
        ${PROJECT_BINARY_DIR}/pkgconfig/${XO_PC_NAME}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${XO_PC_NAME}.pc
        DESTINATION ${XO_INSTALL_PKGCONFIGDIR} COMPONENT dev)
endfunction()

foreach(library ${xo_package_libraries} ${xo_runtime_libraries})
    xo_pkg_config_file(${library})
endforeach()

# Debian packages: cpack -G DEB in the build folder makes libxolocal<major> (the runtime libraries),
# libxolocal-dev and xolocal-tools. Not when XoLocal is installed as part of another project, which
# packages itself.
if(NOT PROJECT_IS_TOP_LEVEL)
    return()
endif()
set(CPACK_PACKAGE_NAME xolocal)
set(CPACK_PACKAGE_VENDOR "XoLocal")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Run-time localization of form-based desktop applications")
set(CPACK_PACKAGE_CONTACT "XoLocal developers <xolocal@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# The programs and shared libraries without their debug information, as Debian ships them.
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL dev)
set(xo_deb_version "${PROJECT_VERSION}")
set(xo_runtime_package libxolocal${PROJECT_VERSION_MAJOR})

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libxolocal-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "The static libraries an application links, their headers, and CMake and pkg-config files.")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libfmt-dev, libicu-dev")
if(xo_component_db)
    string(APPEND CPACK_DEBIAN_DEV_PACKAGE_DEPENDS ", libsqlite3-dev, libpq-dev")
endif()
if(xo_component_qt)
    set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "qt6-base-dev")
endif()
if(xo_runtime_libraries)
    list(APPEND CPACK_COMPONENTS_ALL runtime)
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${xo_runtime_package})
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
    set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
        "The runtime libraries XoLocalRT_V4 to XoLocalRT_V7 that applications load.")
    string(APPEND CPACK_DEBIAN_DEV_PACKAGE_DEPENDS ", ${xo_runtime_package} (= ${xo_deb_version})")
endif()
if(xo_programs)
    list(APPEND CPACK_COMPONENTS_ALL tools)
    set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME xolocal-tools)
    set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION devel)
    set(CPACK_DEBIAN_TOOLS_DESCRIPTION
        "xolocal, which extracts, converts and checks translations, and the console demonstration.")
endif()
include(CPack)
