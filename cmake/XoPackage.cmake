# Installs the project as the CMake package XoLocal:
#
#     find_package(XoLocal REQUIRED)
#     target_link_libraries(app PRIVATE XoLocal::suite)      # or XoLocal::XoLocalRT_V7
#
# The static libraries (XoLocal::platform, XoLocal::suite and every other library made with
# xo_add_library, such as the dataset engines and the GUI binding), the runtime libraries, the
# headers under include/XoLocal, the programs, and xo_embed_forms for building form files into a
# program. Included last, once every target exists.

include(CMakePackageConfigHelpers)

set(XO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/XoLocal)

get_property(xo_package_libraries GLOBAL PROPERTY XO_PACKAGE_LIBRARIES)
get_property(xo_runtime_libraries GLOBAL PROPERTY XO_PACKAGE_RUNTIME_LIBRARIES)
get_property(xo_programs GLOBAL PROPERTY XO_PACKAGE_PROGRAMS)

install(TARGETS ${xo_package_libraries} ${xo_runtime_libraries}
    EXPORT XoLocalTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Each library's headers, from the folder that builds it (with its subfolders).
foreach(library ${xo_package_libraries})
    get_target_property(folder ${library} SOURCE_DIR)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
    install(DIRECTORY ${folder}/ DESTINATION ${XO_INSTALL_INCLUDEDIR}/${relative}
        FILES_MATCHING PATTERN "*.h")
endforeach()

if(xo_programs)
    install(TARGETS ${xo_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# What the installed libraries need found before their targets load.
set(XO_PACKAGE_FIND_DEPENDENCIES "")
if(TARGET xo_gui)
    set(XO_PACKAGE_FIND_DEPENDENCIES "find_dependency(Qt6 COMPONENTS Widgets)")
endif()

install(EXPORT XoLocalTargets NAMESPACE XoLocal:: DESTINATION ${XO_INSTALL_CMAKEDIR})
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
    DESTINATION ${XO_INSTALL_CMAKEDIR})
